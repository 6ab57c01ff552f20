#pragma once
// The path enemy: a flying machine hidden until a player comes within its
// trigger sphere, then flying one of twelve fixed paths laid out around its
// placement, banking with the path, firing over a stretch the placement
// chooses, and at the end flying straight on or hovering. Four kinds: a
// gunner and a bomber on the hovering body, two jets (one flying backward).
//
// The flight itself (the twelve paths, the placement's path fields, the
// trigger, the path step, the hover and the body transforms) serves the other
// path-flying enemies as well.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

struct PathData;

// Modes.
enum : std::uint8_t {
    PathEnemySetUp = 0,
    PathEnemyHidden = 1,
    PathEnemyOnPath = 2,
    PathEnemyStraightOn = 3,
    PathEnemyHovering = 4,
    PathEnemyHit = 5,
    PathEnemyRemove = 6,
};
// Option bits of the TaskWork id byte (placement rotation X bits 4..11).
inline constexpr std::uint8_t PathEnemyStopAtEnd = 0x01;
inline constexpr std::uint8_t PathEnemyShade = 0x02;
inline constexpr std::uint8_t PathEnemyShotsThroughLand = 0x04;
inline constexpr std::uint8_t PathEnemyMirror = 0x10;
// TaskWork flag: not drawn.
inline constexpr std::uint16_t PathEnemyNoDraw = 0x1000;
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t PathEnemyPoints = 500;

inline constexpr int PathEnemyPathCount = 12;
// The flight path `index` (0..11; any other index gives path 0).
const PathData* PathEnemyPath(int index);

// The flight's words of the common record (scratch).
struct PathEnemyData {
    float fireStart;      // firing stretch, as distances along the path
    float fireEnd;
    Angle heading;        // of the whole path
    Angle bob;            // hover bob angle
    float travelled;      // distance along the path
    float triggerRadius;
    float speed;          // path speed of kinds that carry their own
};
inline PathEnemyData* PathEnemyDataOf(EnemyWork* e) { return EnemyKindView<PathEnemyData>(e->scratch); }

// The path of a path-flying task (its kind record), or null.
const PathData* PathEnemyPathOf(const Task* task);

// The placement's path fields: path index (rotation X bits 12..15, into
// kindByte0), option byte (bits 4..11, into the id byte), firing stretch
// (rotation Z high and low byte), start point (scale Y), trigger radius
// (scale X), heading (rotation Y high byte); the kind record holding the
// path; home = the position; rotations X and Z cleared. False when the kind
// record cannot be had (the task is then freed).
bool PathEnemySetUpPath(Task* task, EnemyWork* e);

// Mode 1: true (mode 2, the placement never spawns it again) when player 0
// or 1 is within the trigger radius.
bool PathEnemyTriggered(Task* task, EnemyWork* e);

enum class PathEnemyFacing : std::uint8_t { Movement, Backward, Player };
struct PathEnemyFlight {
    float speed;
    bool bank;
    PathEnemyFacing facing;
    float bob;  // height of the bob while on the path (0: none)
};
// One step of modes 2 and 3 (nothing while time is stopped): along the path,
// or, once it ended (mode 3 or, with the stop option, 4), straight on.
void PathEnemyFly(Task* task, EnemyWork* e, const PathEnemyFlight& flight);
// The hover at the path end: bobs, levels out and faces the nearest player.
void PathEnemyHover(TaskWork* work, EnemyWork* e);

// A point of the body's frame in the world: translate(position) x rotate
// Z x rotate X x rotate Y of the rotations.
void PathEnemyLocalToWorld(const TaskWork* work, const KwVector* local, KwVector* out);
// A direction of the body's frame in the world (the same without the translation).
void PathEnemyTurnVector(const TaskWork* work, const KwVector* local, KwVector* out);

// The kind of a placement's rotation X word (4..15 read as 0).
std::uint8_t PathEnemyKind(std::int32_t rotationX);

void PathEnemyExec(Task* task);
void PathEnemyDisplay(Task* task);

inline constexpr ObjectListRow PathEnemyObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, PathEnemyExec, "E PATH"},
};

// The texture keepers of "E_PATHYOLMTEX" and "E_PATHZUVEKTEX" while loaded, else null.
extern Task* PathEnemyYolmTexKeeper;
extern Task* PathEnemyZuvekTexKeeper;
