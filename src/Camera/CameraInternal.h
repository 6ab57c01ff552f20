#pragma once
// Helpers shared by the camera's own files.
#include "graphics/kw/KwVectorMath.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraLibraryInternal.h"
#include "src/player/Player.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstdint>


constexpr float CamRadToAngle = 10430.38f;

inline float CamHorizontalDistance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
inline std::int32_t CamSigned16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
inline std::uint32_t CamAngle16(std::int64_t v) { return static_cast<std::uint32_t>(v) & 0xFFFFu; }
inline float CamSin(std::int64_t a) { return kwGetSine(static_cast<Angle>(a & 0xFFFF)); }
inline float CamCos(std::int64_t a) { return kwGetCosine(static_cast<Angle>(a & 0xFFFF)); }
inline std::int32_t CamAngleOf(float radians) { return static_cast<std::int32_t>(radians * CamRadToAngle); }

inline KwVector CamToKw(const TaskVector& v) { return {v.x, v.y, v.z}; }
inline TaskWork* CamPlayer(int player) { return PlayerTaskWorkAt(player); }
inline bool CamPlayerPos(int player, KwVector* out) {
    const TaskWork* w = CamPlayer(player);
    if (!w) return false;
    *out = CamToKw(w->position);
    return true;
}
inline int CamPlayerAction(int player) {
    const TaskWork* w = CamPlayer(player);
    return w ? static_cast<std::int8_t>(w->mode) : 0;
}
inline int CamPlayerCharacterId(int player) { return player >= 0 && player < 2 ? PlayerCharacter[player] : -1; }
inline const PadState* CamPlayerPad(int player) { return player >= 0 && player < 2 ? &PadStates[player] : nullptr; }
inline std::uint32_t CamPlayerHeld(int player) {
    const PadState* p = CamPlayerPad(player);
    return p ? p->held : 0u;
}
inline bool CamTriggerAbove30(int player) {
    const PadState* p = CamPlayerPad(player);
    return p && (p->triggerL > 30 || p->triggerR > 30);
}
// The player's position `back` camera updates ago from the camera's own player ring
// (players 0 and 1; others: the current position).
KwVector CamPlayerRingBack(int player, int back);

// Turns (x, y, z) by rotations about z, then x, then y.
KwVector CamRotateZXY(const KwVector& v, std::int32_t ax, std::int32_t ay, std::int32_t az);
// Moves a world point into a frame centred at `centre`, rotated by z, x, then y (the inverse).
KwVector CamIntoFrame(const KwVector& p, const KwVector& centre, const std::int32_t rot[3]);
KwVector CamOutOfFrame(const KwVector& local, const KwVector& centre, const std::int32_t rot[3]);

// Cut of line a -> b with plane (point, normal): false when parallel.
bool CamIntersectLinePlane(const KwVector& a, const KwVector& b, const KwVector& planePoint, const KwVector& normal,
                        KwVector* out);

// The unit z axis of the frame whose z axis is the camera's line of sight.
KwVector CamAnglesToUnitFromDir(const CameraWork& w);

// The dispatcher's screen-index view of the current block.
inline int CamScreen() { return CameraCurrentScreen; }


// The game frame count (the action ring's index).
std::uint32_t GameFrameCountForCamera();
