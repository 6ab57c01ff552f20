#pragma once
// YOLM: a floating, bobbing orb. What other kinds share of it: the appear
// step that spins a hidden body into sight while it widens, fades in and
// loses its colour override.
#include "src/Enemy/Enemy.h"

#include <cstdint>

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
