#pragma once
// Ground queries on top of the land polygon collision: the ground height under a
// point, the nearest surfaces in the six axis directions, and the ground probe
// records that players keep under their body and ahead of them.
#include "src/land/LandCollision.h"

// A ground probe record (32 bytes).
struct GroundProbe {
    Angle angleX;
    Angle angleZ;
    std::uint32_t flagsAbove;      // 0: none
    std::uint32_t flagsBelow;      // 0: none
    float heightAbove;             // 1,000,000 when none
    float heightBelow;             // -1,000,000 when none
    std::uint32_t flagsAbovePrev;
    std::uint32_t flagsBelowPrev;
};
static_assert(sizeof(GroundProbe) == 32);

inline constexpr float LandNoGround = -1000000.0f;
inline constexpr float LandNoCeiling = 1000000.0f;

// Height of the highest non-water ground at or below y near the point, or
// -1,000,000; angles gets {angle X, (unchanged), angle Z} of that ground (zeros when none).
float LandGroundHeight(float x, float y, float z, std::int32_t* angles);
int LandRaySixDir(GroundQuery* q);
int LandRaySixDirAll(GroundQuery* q);
// Fills a probe from the current candidate list (gather first).
void LandProbePoint(const KwVector* p, GroundProbe* probe);
float VectorLengthSquared(float x, float y, float z);
struct CharacterWork;
namespace Runix::RenderCore {
class Texture;
}
// Built-in shade model `index` (callers use 4, the disc, 2 and 1) at a position with
// optional angles {x, y, z} and scale, drawn flat dark (alpha 0.5, grey 0.2).
void DrawShadeModel(const KwVector* position, const Angle* angles, const KwVector* scale, std::int32_t index);
// Begins rendering into a square shade texture (size 128 or 256) seen from high
// above position; projectionOut receives the matrix that projects world points
// onto the texture (u, v = x / z, y / z of the result). The caller draws the
// character, then ends the render (kwEndRenderToTexture) and pops the matrix
// pushed here. The texture is a render target of the library (kwCreateTexture).
void ShadeTextureRender(std::uint32_t size, const KwVector* position, KwMatrix* projectionOut, const Angle* angleX,
                        const Angle* angleY, Runix::RenderCore::Texture* texture);
// Each update for each player: the probe under the body and the probe ahead.
void PlayerGroundProbe(TaskWork* work, CharacterWork* character);
