#pragma once
// YOLM: a floating, bobbing orb in eight variants: plain and drifting
// floaters, electric orbs that charge up and discharge a shock for a while,
// a hidden orb that shows itself when a player comes near, a gunner, a
// spring orb that launches a player upward and a bomber that circles its
// placement point dropping bombs. What other kinds share of it: the appear
// step that spins a hidden body into sight while it widens, fades in and
// loses its colour override, and the faded draw.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    YolmInit = 0,
    YolmFloat = 1,
    YolmHidden = 2,
    YolmAppearing = 3,
    YolmDischarge = 5,
    YolmBomber = 6,
    YolmGunner = 7,
    YolmDefeated = 8,
    YolmRemove = 9,
};
// Variants.
enum : std::uint8_t {
    YolmPlain = 0,
    YolmDrifter = 1,
    YolmElectric = 2,
    YolmElectricDrifter = 3,
    YolmGun = 4,
    YolmHiddenOrb = 5,
    YolmSpring = 6,
    YolmBombOrb = 7,
};
// TaskWork flags.
inline constexpr std::uint16_t YolmOutside = 0x1000;
inline constexpr std::uint16_t YolmPlayerNear = 0x2000;
inline constexpr std::uint16_t YolmShotsIgnoreLand = 0x8000;
inline constexpr std::uint32_t YolmPoints = 100;
// Frames an electric orb discharges before it calms down again.
inline constexpr int YolmDischargeFrames = 300;

// The variant of a placement's parameter x (integer part; outside 0..7 read as 0).
std::uint8_t YolmVariant(float parameterX);
// The start of an electric orb's cycle: (low byte of rotation X + the play
// clock) mod (calm time + 302).
int YolmElectricStartPhase(std::int32_t rotationX, std::uint32_t clock, int calm);

void YolmExec(Task* task);
void YolmDisplay(Task* task);
// The shock of a discharging orb, drawn in the depth-sorted pass.
void YolmDisplayShock(Task* task);

inline constexpr ObjectListRow YolmObjectRows[3] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, YolmExec, "E YOLM"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 360000.0f, YolmExec, "E YOLM_F"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 40000.0f, YolmExec, "E YOLM_N"},
};

// The keepers of "E_YOLMTEX", "E_G_YOLMTEX", "E_B_YOLMTEX", "E_S_YOLMTEX" and
// "E_E_YOLMTEX" while loaded, else null.
extern Task* YolmTexKeepers[5];

// The appearing body's width (kindData word 1) and colour offset (kindData2:
// alpha -1 invisible .. 0 opaque, then red, green, blue 1 full override .. 0 none).
struct YolmLook {
    float alpha, red, green, blue;
};
inline YolmLook* YolmLookOf(EnemyWork* e) { return EnemyKindView<YolmLook>(e->kindData2); }
float YolmWidth(const EnemyWork* e);
void YolmSetWidth(EnemyWork* e, float width);

// One appear step: the heading spins by -alpha x 8192, the width steps
// toward 1 by 0.1 (shade size 12 x width); alpha steps toward 0 by 0.05, then
// the colour toward 0 by 0.1; then mode 1, timer 0 and collision shape 0 on.
void YolmAppearStep(TaskWork* work, EnemyWork* e);
// A value moved toward `to` by `step` (reaching it exactly).
float YolmStepToward(float value, float to, float step);

// The faded look around a draw: the colour offset added to every material of
// the model drawn between the two calls, whatever their count.
void YolmFadeBegin(const EnemyWork* e);
void YolmFadeEnd();
