#pragma once
// Where stage 44's and stage 50's sample files put things: the planetoids,
// the gravity sources and the placed pieces, for the builders and the tests.
#include <cstdint>

namespace mksample::stage44 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowGem = 15, RowGravSw = 68, RowShut = 72, RowFireBall = 73, RowDmk = 74,
                               RowOre = 75, RowSl = 76, RowAshiba = 77, RowStage = 78, RowFb2 = 80, RowPole = 82,
                               RowPlanter = 83, RowLine = 86, RowContWood = 87, RowFence = 88;

// The start planetoid: a cube of half size 200 whose top is at y 0, pulled
// toward its centre; the bar planetoid along x, pulled toward its axis.
inline constexpr float CubeHalf = 200.0f, CubeCentreY = -200.0f, CubePull = 300.0f;
inline constexpr float BarX0 = 600.0f, BarX1 = 1400.0f, BarHalf = 50.0f, BarCentreY = -50.0f, BarPull = 250.0f;
// A straight-down source round the box platform's ring.
inline constexpr float DownX = -600.0f, DownPull = 260.0f;

// The placed pieces on the cube's top.
inline constexpr float OreX = 100.0f, OreZ = -100.0f;          // large: two hits
inline constexpr float SmallOreX = 40.0f, SmallOreZ = -160.0f; // small: one hit
inline constexpr float ShutX = -100.0f, ShutZ = -120.0f;
inline constexpr float FireX = 150.0f, FireY = 40.0f, FireZ = 150.0f, FireReach = 20.0f;
inline constexpr float Fb2X = 0.0f, Fb2Y = 150.0f, Fb2Z = -150.0f;

// Stage 50's arena: a square of half size 250 at y 0.
inline constexpr float ArenaHalf = 250.0f;

} // namespace mksample::stage44
