#pragma once
// STAND-INS: services of the graphics library, the world and the object framework
// that the task system and the screen fade call.
//
// Their owners have not built them yet. Each function here is a stand-in with the
// behaviour the runtime relies on, and is replaced by a call to the owner's real
// service when that lands (then this file goes away). They live in their own
// namespace so they never collide with the real names.
#include <cstdint>

struct Task;
struct TaskVector;

namespace rtseam {

// Graphics library: depth and colour-write state, buffer flip, shade-pass state.
void SetOpaqueDepthState();
void EnableColourWrites();
void FrameFlip();
void ShadeStateBegin();
void ShadeStateEnd();

// Graphics library: the mesh-list mask read by model drawing (1 opaque, 2 translucent, 3 both).
void SetMeshListMask(std::uint32_t mask);
std::uint32_t GetMeshListMask();

// Graphics library: view-space z of a point under the current matrix (the stand-in's
// current matrix is the identity).
float ViewDepthOf(const TaskVector& position);

// Graphics library: fog-enable byte, fog lock and re-applying the stored fog.
void SetFogEnable(std::uint8_t enable);
bool FogLocked();
void RefreshFog();

// Graphics library: source alpha / inverse source alpha in the current material.
void SetBlendSourceAlpha();

// Graphics library: an untextured screen-space triangle strip (x, y, z, ARGB per vertex).
struct Vertex2D {
    float x, y, z;
    std::uint32_t argb;
};
void DrawPolygon2D(bool translucent, int count, const Vertex2D* vertices);
// The window size in pixels.
float WindowWidth();
float WindowHeight();

// Object framework: the depth-sorted draw queue (capacity 0: no queue).
std::uint32_t DrawQueueCapacity();
void DrawQueueAddTask(Task* task, float radius);
void DrawQueueDraw();

// World: the camera's screens and current screen; BeginScreen sets up screen n's view.
int CameraScreenCount();
int CameraCurrentScreen();
void CameraBeginScreen(int screen);

// Play frame: the first debug display switch; counters: player 1's rings.
bool DebugDisplaySwitch1();
void SetPlayer1Rings(int rings);

} // namespace rtseam
