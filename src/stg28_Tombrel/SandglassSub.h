#pragma once
// What the sandglasses of stages 28 and 25 share: the registry their doors
// find them through, the rule that picks the sandglass a door follows, the
// idle and flip states both kinds run, the tick rhythm, the lead character's
// attack tests and the small draw and screen helpers the doors and the key
// use.
//
// Each kind keeps its own typed work record (stage 25's has a hold offset);
// both begin with the request and the counter, the two words the shared
// states and the doors read.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct KwModel;

inline constexpr int SandglassSlots = 32;
inline constexpr std::int32_t SandglassNoRequest = -1;
// The TaskWork mode byte of a sandglass whose sand runs.
inline constexpr std::uint8_t SandglassStateRunning = 3;

// The first two words of every sandglass work record.
struct SandglassHead {
    std::int32_t request;  // state to enter at the next exec, -1 none
    std::int32_t counter;  // frames the sand has run (state 3), else 0
};

// The sandglass's speeds, in its VelocityWork.
struct SandglassMotion {
    float vx, vy, vz;
    std::int32_t turnSpeed;  // 16-bit angle units per frame
};
SandglassMotion* SandglassMotionOf(Task* task);
// The record behind the task's fourth work slot (null when none).
SandglassHead* SandglassHeadOf(const Task* task);

// ---- Registry -----------------------------------------------------------------------------
// A table of 32 task slots and a count, allocated (zeroed) on the first
// registration and freed whenever the count drops to 0.
struct SandglassRegistryTable {
    Task* slots[SandglassSlots];
};
extern SandglassRegistryTable* SandglassRegistry;
extern std::int32_t SandglassRegistryCount;
// The slot that now holds the task, or null (a null task, or all 32 taken:
// the sandglass then runs unseen by its doors; one diagnostic says so).
Task** SandglassRegister(Task* task);
void SandglassUnregister(Task* task);
// The sandglass a door of the id follows: the first registered with the id,
// replaced by a running one when the pick is not running, or by a running one
// with a smaller counter (the one turned last). Null when none.
Task* SandglassGoverning(int id);
// The sandglass's id: the low 8 bits of its Z angle.
int SandglassId(const Task* task);

// ---- Shared states ------------------------------------------------------------------------
// State 0: counter = 0.
void StateWordClear(Task* task);
// State 1: the jump and half turn; on landing (strictly below the rest
// height) it stands again facing 0 and asks for state 3. `lowerCap` is the
// kind's lower-cap offset, set to -0.285 on landing.
void SandglassFlip(Task* task, float restHeight, std::int32_t* turnDirection, float* lowerCap);
// Stage 25's thrown state: the flip with the throw's drift in x and z.
void SandglassThrownStep(Task* task, float restHeight, std::int32_t* turnDirection, float* lowerCap,
                         std::int32_t* tickCountdown);
// The tick rhythm: frames to the next tick for a run time and counter.
std::int32_t SandglassTickFrames(float runTime, std::int32_t counter);
// The sand frame (0..59) of the heaps: 59 idle, counter / run time x 59 running.
float SandglassSandFrame(int state, std::int32_t counter, float runTime);
// The stream's width factor for a sand frame.
float SandglassStreamWidth(float frame);
// The sand of a standing sandglass at sand frame `frame`: the upper heap
// (hung upside down) while it is not idle, the lower heap, and the stream
// while it runs; drawn in the glass's current matrix.
void SandglassSandDraw(int state, float frame);

// ---- Lead character's attacks -------------------------------------------------------------
// 1 when the task stands for a player whose character is the lead (id 0) in
// action 61 to 69 (A) or 61 to 68 (B, the ones that stop the player).
int IsLeadAttackA(const Task* task);
int IsLeadAttackB(const Task* task);
bool LeadAttackAction(int character, int action, bool stopping);

// ---- Draw and screen helpers --------------------------------------------------------------
inline constexpr std::uint32_t SeeThroughTint = 0x65FFFFFFu;
// The current matrix scaled by s; the model drawn with its radius times s,
// its kind-35 vertex colours tinted see-through (plainly without colours).
void DrawModelScaledTinted(KwModel* model, float s);
// The model drawn see-through at the current matrix (no scale).
void SeeThroughDraw(KwModel* model);
// The model in one constant colour (override alpha, red, green, blue).
void DrawModelConstColor(KwModel* model, float a, float r, float g, float b);
// 1 when the point, moved by the current matrix, lies in front of the camera
// within 320 x 240 of the screen's centre.
int PointOnScreen(const KwVector* point);
float DistanceXZ(const KwVector* a, const KwVector* b);
