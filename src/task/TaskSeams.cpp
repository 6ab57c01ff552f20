// STAND-INS for services of other subsystems (see TaskSeams.h).
#include "src/task/TaskSeams.h"

#include "src/task/Task.h"

namespace rtseam {

namespace {
std::uint32_t SeamMeshListMask = 3;
std::uint8_t SeamFogEnable = 1;
int SeamCurrentScreen = 0;
} // namespace

void SetOpaqueDepthState() {}
void EnableColourWrites() {}
void FrameFlip() {}
void ShadeStateBegin() {}
void ShadeStateEnd() {}

void SetMeshListMask(std::uint32_t mask) { SeamMeshListMask = mask; }
std::uint32_t GetMeshListMask() { return SeamMeshListMask; }

float ViewDepthOf(const TaskVector& position) { return position.z; }

void SetFogEnable(std::uint8_t enable) { SeamFogEnable = enable; }
bool FogLocked() { return false; }
void RefreshFog() {}

void SetBlendSourceAlpha() {}

void DrawPolygon2D(bool, int, const Vertex2D*) {}
float WindowWidth() { return 640.0f; }
float WindowHeight() { return 480.0f; }

std::uint32_t DrawQueueCapacity() { return 0; }
void DrawQueueAddTask(Task*, float) {}
void DrawQueueDraw() {}

int CameraScreenCount() { return 2; }
int CameraCurrentScreen() { return SeamCurrentScreen; }
void CameraBeginScreen(int screen) { SeamCurrentScreen = screen; }

bool DebugDisplaySwitch1() { return false; }
void SetPlayer1Rings(int) {}

} // namespace rtseam
