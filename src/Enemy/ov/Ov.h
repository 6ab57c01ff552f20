#pragma once
// OV: a placed gun robot in ten variants. Walkers sleep crouched and stand
// up when a player comes near, then fire bullets, lasers or capturing
// bullets; flyers bob on jets, wander and fire; three variants wait out of
// sight and drop in; a shielded laser walker throws back a touching player
// while its shield is up; a passive one, once destroyed, never comes back.
// A glow burns at a node of its model while a player is near.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    OvInit = 0,
    OvSleep = 1,
    OvWalk = 2,
    OvFlyIdle = 3,
    OvFlyAttack = 5,
    OvWaitHigh = 6,
    OvDrop = 7,
    OvRecoil = 8,
    OvPassive = 9,
    OvDefeated = 10,
    OvRemove = 11,
};
// TaskWork flags.
inline constexpr std::uint16_t OvOutside = 0x1000;
inline constexpr std::uint16_t OvPlayerNear = 0x2000;
// The shield is up while the class byte holds this.
inline constexpr std::uint8_t OvShieldClass = 8;
// Placement status flag: the passive variant was destroyed and never spawns again.
inline constexpr std::uint16_t OvGoneForGood = 0x20;
inline constexpr std::uint8_t OvShielded = 5;
inline constexpr std::uint8_t OvPassiveVariant = 9;
// Points of a defeat (doubled for an attack action); the shielded one is worth twice.
inline constexpr std::uint32_t OvPoints = 100;

// The kind's words of the common record (kindData): the shot speed and the
// world position of the glow, which the display's node hook writes.
struct OvData {
    float shotSpeed;
    float glow[3];
};
inline OvData* OvDataOf(EnemyWork* e) { return EnemyKindView<OvData>(e->kindData); }

// The variant of a placement's parameter x (integer part; outside 0..9 read as 0).
std::uint8_t OvVariant(float parameterX);

void OvExec(Task* task);
void OvDisplay(Task* task);
// The node-draw hook installed while an OV is drawn: at the model's light
// node it records the glow origin in world space.
void OvLightNodeHook(KwObject* node);

inline constexpr ObjectListRow OvObjectRows[3] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, OvExec, "E OV"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 360000.0f, OvExec, "E OV_F"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 40000.0f, OvExec, "E OV_N"},
};

// The keeper of "E_OVTEX" while loaded, else null.
extern Task* OvTexKeeper;
