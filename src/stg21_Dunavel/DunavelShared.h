#pragma once
// Stage 21's small helpers that objects of other stages call too: a turn of an
// (x, z) pair by a 16-bit angle, a tinted copy of a coloured vertex block, the
// camera shake of a blast by its distance from player 1, and the scaled draws
// of the platforms' ground shade and of the light shaft. They keep no state.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel;

// out x = x cos a + z sin a; out z = z cos a - x sin a. Both inputs are read
// before either output is written, so the outputs may alias the inputs.
void Rotate2DByAngle(Angle a, float x, float z, float* outX, float* outZ);

// The room of a tinted copy, in words.
inline constexpr std::uint32_t CnkVListTintWords = 768;
// Copies a kind-35 block (header, position and ARGB colour per vertex, end
// word) into the buffer of CnkVListTintWords words with every colour
// multiplied by the tint. A block that would not fit (its size plus four words
// beyond the room), is of another kind or does not end with the end word is
// not copied: 0 (one diagnostic), else 1.
int CnkVListTintCopy(const std::uint32_t* source, std::uint32_t* buffer, std::uint32_t tint);
// Draws a chunk model from a tinted copy of its vertex block (the block is
// swapped in for the draw and put back); a block the copy refuses is drawn
// plainly.
void CnkModelDrawTintCopy(KwModel* model, std::uint32_t tint);

// The shake of a blast at the point: strength S / d beyond one unit from
// player 1 (else S), three frames, and a pad vibration of 18 / (d / 10) beyond
// ten units (else 18); a stronger shake still running is kept.
void ShakeByDistance(const KwVector* point, float strength);
// The strength and vibration value ShakeByDistance takes for a distance.
void ShakeByDistanceValues(float distance, float strength, float* outStrength, int* outVibration);

// The ground shade of the swaying platforms, scaled by the three factors
// (its radius by the largest) at the current matrix.
void AshibaShadeDraw(const KwVector* scale);
// The light shaft scaled uniformly by f, drawn from a copy tinted ARGB
// (40, 40, 40, 40); its radius and vertex block hold their values again after.
void LightShaftDraw(float f);

// The models those two draw (data of the program).
KwModel* AshibaShadeModel();
KwModel* LightShaftModel();
