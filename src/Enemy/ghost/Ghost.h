#pragma once
// GHOST: a translucent floating enemy drawn from up to three wobbling parts,
// in seven variants: a circler that scares the player on sight, a hidden
// scarer, a chaser, a grabber that clings to the player, a big ghost that
// shrinks in two steps before it can be destroyed, a turner and a trap.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

struct VertexDeformerWork;

// Modes.
enum : std::uint8_t {
    GhostSetUp = 0,
    GhostFloat = 1,
    GhostChase = 2,
    GhostCircle = 3,
    GhostHide = 4,
    GhostScaredRush = 5,
    GhostFloatHome = 6,
    GhostGrabChase = 7,
    GhostHold = 8,
    GhostReleased = 9,
    GhostTurner = 10,
    GhostBigFloat = 11,
    GhostMediumFloat = 12,
    GhostSmallChase = 13,
    GhostTrap = 14,
    GhostSpent = 15,
    GhostFadeOut = 16,
    GhostRemove = 17,
};
// Variants.
enum : std::uint8_t {
    GhostCircler = 0,
    GhostHidden = 1,
    GhostChaser = 2,
    GhostGrabber = 3,
    GhostBig = 4,
    GhostTurning = 5,
    GhostTrapper = 6,
};
// TaskWork flags.
inline constexpr std::uint16_t GhostOutside = 0x1000;
inline constexpr std::uint16_t GhostSeen = 0x2000;
// Frames between the big ghost's hits.
inline constexpr std::int16_t GhostShrinkGuard = 60;

struct GhostPart {
    std::uint8_t expression;
    KwObject* object;  // the deformer's private copy (or the set's node without one)
};
// The kind record in the task's fourth work slot.
struct GhostWork {
    GhostPart parts[3];
    VertexDeformerWork* deformers[3];
};
inline GhostWork* GhostWorkOf(Task* task) { return task ? reinterpret_cast<GhostWork*>(task->auxWork) : nullptr; }

// The kind's words of the common record (scratch).
struct GhostData {
    float acceleration;      // word 0
    std::uint32_t spare[3];
    Angle orbit;             // word 4
    std::uint32_t spare2[2];
    Angle orbitSpeed;        // word 7
};
inline GhostData* GhostDataOf(EnemyWork* e) { return EnemyKindView<GhostData>(e->scratch); }
// Alpha offset: 0 opaque, -1 invisible.
inline float& GhostAlpha(EnemyWork* e) { return *reinterpret_cast<float*>(&e->kindData2[0]); }

std::uint8_t GhostVariant(float scaleX);

void GhostExec(Task* task);
void GhostDisplay(Task* task);
void GhostDestructor(Task* task);

// The model sets.
enum : int { GhostSetA = 0, GhostSetB, GhostSetC, GhostSetD, GhostSetBig, GhostSetCount };
KwObject* GhostPartNode(int set, int part);
// The texture list of a blink stage (0 first, 1 second, 2 third).
KwTexList* GhostTexList(int which);

// Loads the three eye lists once (shared with the path ghost).
void GhostTexLoad();
// Their keepers while loaded, else null.
extern Task* GhostTexKeepers[3];

inline constexpr ObjectListRow GhostObjectRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, GhostExec, "E GHOST"};

// PATHGHOST: a ghost that waits unseen until a player enters its trigger
// sphere, then flies one of the path enemy's twelve paths around its
// placement; a moving target worth points, never placed again once triggered.
enum : std::uint8_t {
    PathGhostSetUp = 0,
    PathGhostWait = 1,
    PathGhostOnPath = 2,
    PathGhostDrift = 3,
    PathGhostHover = 4,
    PathGhostFade = 5,
    PathGhostRemove = 6,
};
inline constexpr std::uint32_t PathGhostPoints = 200;
// The ghost parts of a path ghost (held in the task's spare word).
inline GhostWork* PathGhostWorkOf(Task* task) { return task ? static_cast<GhostWork*>(task->userData.pointer) : nullptr; }
void PathGhostExec(Task* task);
void PathGhostDisplay(Task* task);
void PathGhostDestructor(Task* task);
inline constexpr ObjectListRow PathGhostObjectRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, PathGhostExec,
                                                     "E PATHGHOST"};
