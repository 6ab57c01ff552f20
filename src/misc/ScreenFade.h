#pragma once
// The screen fade: one colour over the whole screen whose alpha is the fade level
// (0 invisible .. 255 opaque). Game code steps it toward a goal and tests the result;
// the task display passes draw the quad between the late and the over-fade pass.
#include <cstdint>

// ARGB: bytes from the lowest address blue, green, red, alpha. Starts opaque black.
extern std::uint32_t FadeColor;

inline std::uint8_t FadeLevel() { return static_cast<std::uint8_t>(FadeColor >> 24); }

// Each returns 1 when the goal was already reached before the call, else 0.
int FadeInStep();
int FadeOutStep();
int FadeToLevelStep(int target);
int FadeToColorStep(int alpha, int red, int green, int blue);

// Draws the quad (called only by the task display body).
void FadeQuadDraw();
