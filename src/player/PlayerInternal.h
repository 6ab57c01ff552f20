#pragma once
// Shared inside the player core only.
#include "src/player/PlayerCore.h"

#include "graphics/kw/KwVectorMath.h"

// Source name handed to the game allocator with the player's records.
inline constexpr const char* PlayerSourceFile = "..\\..\\src\\player\\player.c";

// atan2(y, x) as an Angle, truncated toward zero.
Angle PlayerAtan2(float y, float x);

// Fills the empty table slots a decoded file's entries name (first file wins).
void PlayerFileRegister(const PlayerFile* file);

// ---- Vectors of the movement code -------------------------------------------------------

inline bool VecIsZero(const KwVector& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

// The task's position as a vector, and back.
inline KwVector PlayerPosition(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
inline void PlayerSetPosition(TaskWork* work, const KwVector& p) { work->position = {p.x, p.y, p.z}; }

// The player's own axes in world terms (its angles as CalcVectorLocalToWorld turns them).
KwVector PlayerAxisToWorld(const TaskWork* work, KwVector local);
// World gravity x weight plus the extra acceleration, in the own frame.
KwVector PlayerGravityAccelLocal(const TaskWork* work, const VelocityWork* velocity, const CharacterWork* cw);
// The turn, in heading units, that brings direction `from` onto `to` seen
// about `axis` (for level vectors and an upward axis: the heading of `to`
// minus the heading of `from`).
Angle PlayerTurnBetween(const KwVector& from, const KwVector& to, const KwVector& axis);
// The unit direction of the line where two planes through the origin meet,
// turned to follow `along`; zero when the planes are parallel.
KwVector PlayerPlanesLine(const KwVector& normalA, const KwVector& normalB, const KwVector& along);
// Moves `value` toward 0 by `step` (>= 0) without crossing it.
float PlayerTowardZero(float value, float step);
// The stick's world heading and magnitude or, without input, the current
// heading and 0; returns whether there was input.
bool PlayerStickHeading(TaskWork* work, CharacterWork* cw, Angle* heading, float* magnitude);
// Either on-ground bit (on the ground, or following it).
inline bool PlayerOnGround(const TaskWork* work) {
    return (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0;
}
// Faster than walkSpeed and moving within about 30 degrees of straight down.
bool PlayerSlidingStraightDown(const CharacterWork* cw, const VelocityWork* velocity);

// Frees what PlayerSetup made for a character work (the land query, the
// landing spots, the shade texture) and releases its motion blend.
void PlayerReleaseRecords(CharacterWork* cw);
