#pragma once
// The doors a sandglass holds open, shared by stages 25 and 28: one timing
// rule with each stage's constants (how many counts the panel takes to open,
// when it starts to close, how it sinks in sixteen eased steps), the sight
// tests that draw a panel see-through when the camera looks at the player
// through it, the collision child's exec, the camera shake of a slamming door
// and the distance loudness of stage 25's door sounds.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct Task;

struct SandglassDoorTiming {
    std::int32_t openCounts;  // counts of the sand the panel takes to open
    std::int32_t openStep;    // 16-bit angle per count of the opening ease
};
inline constexpr SandglassDoorTiming CryptelDoorTiming = {20, 0x333};
inline constexpr SandglassDoorTiming TombrelDoorTiming = {12, 0x555};

// The open offset while opening at a count: (1 - cos(count x step)) x 48 s.
float SandglassDoorOpening(const SandglassDoorTiming& t, std::int32_t counter, float s);
// The count from which the door closes: run time x 0.0667 + open counts.
float SandglassDoorCloseStart(const SandglassDoorTiming& t, float runTime);

// One frame of the closing: the panel sinks by 3 s per step of
// trunc(run time - start) / 16 counts, each step eased in.
struct SandglassDoorClosing {
    float step;          // counts per step (0 or less: the door is shut)
    std::int32_t into;   // counts into the closing
    std::int32_t steps;  // whole counts of a step
    float drop;          // how far the panel has sunk
    float offset;        // 48 s - drop, not below 0
    bool dust;           // a dust ring on this count
};
SandglassDoorClosing SandglassDoorClose(const SandglassDoorTiming& t, std::int32_t counter, float runTime, float s);

// The open door's rattle: 48 s + cos((count - open counts) x 0x8000) x amplitude.
float SandglassDoorRattle(const SandglassDoorTiming& t, std::int32_t counter, float s, float amplitude);

// ---- Sight tests ----------------------------------------------------------------------------
// P (the player) and C (the camera) in the door's frame (door at the origin,
// facing +z). Upright: the segment crosses z = 0 within the opening
// |x| < 25 s + 5, -10 < y < 50 s. Flat: crosses y = 0 with |x|, |z| < 25 s + 5.
int DoorSightCrossesUprightLocal(const KwVector& p, const KwVector& c, float s);
int DoorSightCrossesFlatLocal(const KwVector& p, const KwVector& c, float s);
// The key door's: crosses z = 0 within -30 < x < 30, -10 < y < 50.
int KeyDoorSightLocal(const KwVector& p, const KwVector& c);
// The same for the door task (position, Y angle, size in scale x) with the
// player and camera of the screen being drawn.
int DoorSightCrossesUpright(Task* door);
int DoorSightCrossesFlat(Task* door);
int KeyDoorSeeThrough(Task* door);
// A world point in the frame of an object at `at` turned by `yaw`.
KwVector DoorLocalPoint(const KwVector& world, const KwVector& at, std::int32_t yaw);

// ---- Collision child, shake, loudness -------------------------------------------------------
// Copies the parent's position and Y angle into the child and registers its collision.
void DoorChildExec(Task* child);
// The shake strength at a distance: 8 / d beyond 1, else 8.
float DoorShakeStrength(float d);
// Stage 25's door: the nearer player's camera shakes (one-player play only is
// the caller's test). Stage 28's: player 0's.
void DoorShake(Task* door);
void KeyDoorShake(Task* door);
// The louder volume of the players within R of the task (player 1 only in
// two-player play): trunc((R - d) x 150 / R - 90). 0 when nobody is near.
int NearestPlayerLoudness(const Task* task, float range, int* volume);
void LoudnessSe(Task* owner, float range);
void LoudnessSeTimed(Task* owner, const void* token, int frames, float range);

// ---- The door itself ------------------------------------------------------------------------
// Both stages' doors are one object told apart by a style: kind k from the X
// angle (k mod `kinds`); kinds 0 and 3 are upright panels that rise, 1, 2
// and 4 hatches that slide; the even kinds stand in a frame. The door's
// record lives in its VelocityWork.
struct CollisionShape;
struct MovableLandSlot;
struct SandglassDoorRecord {
    KwVector frame;   // where the frame stands
    KwVector closed;  // the panel's closed position
    float offset;     // how far open
    MovableLandSlot* land;
};
struct SandglassDoorStyle {
    const char* name;             // for the diagnostic: "Stage 28 DOOR"
    SandglassDoorTiming timing;
    int kinds;
    void (*thud)(Task* door);                  // the panel stops (opened or slammed)
    void (*sinking)(Task* door, int steps);    // each frame of the closing
    void (*shake)(Task* door);                 // the camera shake of a hard stop
    // The collision child's shapes (unscaled) for a kind; 0: no child.
    int (*shapes)(int kind, CollisionShape out[2]);
};
SandglassDoorRecord* SandglassDoorRecordOf(const Task* task);
int SandglassDoorKind(const TaskWork* w, const SandglassDoorStyle& style);
bool SandglassDoorUpright(int kind);
// The init after the range test (the child, the land, the closed position).
void SandglassDoorSetUp(Task* task, const SandglassDoorStyle& style, TaskFunc exec, TaskFunc display,
                        TaskFunc late);
// The exec after the range test: the mode of the governing sandglass's sand,
// the panel moved, its land carried and woken near a player.
void SandglassDoorStep(Task* task, const SandglassDoorStyle& style);
// The dust ring of a sinking step (how far the panel has dropped).
void SandglassDoorDustRing(Task* door, float drop, const SandglassDoorStyle& style);
void SandglassDoorDraw(Task* task, const SandglassDoorStyle& style);
void SandglassDoorLateDraw(Task* task, const SandglassDoorStyle& style);
void SandglassDoorFree(Task* door);
