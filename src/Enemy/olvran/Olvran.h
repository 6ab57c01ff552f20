#pragma once
// What the OLVRAN aircraft uses: the invisible trigger switch that starts every
// OLVRAN of its trigger number when a player touches it, the gunship's short
// yellow line bullets, and the bombers' bombs that fall in a straight line to
// the ground and burst there.
#include "src/Enemy/Enemy.h"
#include "src/land/Land.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Bomb modes.
enum : std::uint8_t { OlvranBombFalling = 0, OlvranBombLanded = 1, OlvranBombBlasting = 2, OlvranBombFinished = 4 };
// Bullet modes.
enum : std::uint8_t { OlvranBulletFlying = 0, OlvranBulletSpent = 1 };

// The switch: object-list init of "E SW OLVRAN" and "E SW OLVRANC"; then its step.
void OlvranSwitchExec(Task* task);
void OlvranSwitchStep(Task* task);

void OlvranBulletCreate(Task* parent, const float* muzzle, const float* velocity);
void EnemyOlvranBulletExecutor(Task* task);
void OlvranBulletDisplay(Task* task);
// The bullet's front point (kept in its rotation words).
KwVector OlvranBulletFront(const TaskWork* work);

void OlvranBombCreate(Task* parent, const float* start, const float* target, float spread, int drop);
void EnemyOlvranBombExecutor(Task* task);
void OlvranBombDisplayFall(Task* task);
void OlvranBombDisplay(Task* task);
// Where drop 0, 1 or 2 aims: 0.75 x spread short of the target along the
// horizontal approach, on it, or beyond it.
KwVector OlvranBombAimPoint(const KwVector& start, const KwVector& target, float spread, int drop);
// Explosions the bombs have thrown, by explosion kind (0 and 1); for tests.
extern int OlvranBombExplosions[2];

inline constexpr ObjectListRow OlvranSwitchObjectRows[2] = {
    {TaskWithWork, 2, 0, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {TaskWithWork, 2, 0, 0.0f, OlvranSwitchExec, "E SW OLVRANC"},
};

// ---- The aircraft ------------------------------------------------------------------------------
// Modes.
enum : std::uint8_t {
    OlvranInit = 0,
    OlvranWaiting = 1,
    OlvranFlyingPath = 2,
    OlvranFlyingOn = 3,
    OlvranBraking = 4,
    OlvranApproach = 5,
    OlvranHovering = 6,
    OlvranDefeated = 7,
    OlvranRemove = 8,
};
// Kinds.
enum : std::uint8_t { OlvranGunship = 0, OlvranBomberThree = 1, OlvranBomberTwo = 2, OlvranBomberOne = 3 };
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t OlvranPoints = 500;

// The kind's words of the common record.
struct OlvranData {
    std::uint32_t unused[3];
    float flown;        // distance flown along the path
    float spread;       // bomb spread
    float firstDrop;    // path distance of the first drop point
};
inline OlvranData* OlvranDataOf(EnemyWork* e) { return EnemyKindView<OlvranData>(e->kindData); }
// The path record in the task's fourth work slot.
struct OlvranPathWork {
    const PathData* path;
};

// One of the two built-in paths (0 or 1), laid out from the ship's start.
const PathData* OlvranPath(int choice);
// Whether kind `kind` drops a bomb at drop point k (0, 1, 2).
bool OlvranDropsAt(int kind, int k);
// The placement's kind, path choice and first drop point from rotation X.
std::uint8_t OlvranKindOf(std::int32_t rotationX);
std::uint8_t OlvranPathChoiceOf(std::int32_t rotationX);

void OlvranExec(Task* task);
void OlvranDisplay(Task* task);

inline constexpr ObjectListRow OlvranObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 4000000.0f, OlvranExec, "E OLVRAN"},
};

// The "E_OLVTEX" list the ship and its bombs draw with.
extern KwTexList OlvranTexList;
extern Task* OlvranTexKeeper;
// Loads "E_OLVTEX" once, kept until the stage ends.
void OlvranTexLoad();
