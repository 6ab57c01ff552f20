#pragma once
// Where stage 18's sample files put things: the lagoon's ground heights by
// area and the placed winds, warp and flare, for the builders and the tests.
#include <cstdint>

namespace mksample::stage18 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowGemF = 94, RowFlare = 53, RowWind = 62, RowSideWind = 63,
                               RowWarp = 69, RowPalm = 71;
inline constexpr std::uint16_t RowKame = 61, RowPlant2 = 66, RowPlant3 = 67, RowPool = 68, RowCanoe = 70, RowSasa = 72,
                               RowLeaf = 73, RowFlower = 74, RowChin = 75, RowChin2 = 76, RowChin3 = 77, RowTsubo = 78,
                               RowMiniTsubo = 80, RowFish = 81, RowButterfly = 82, RowStake = 85, RowShelf = 86,
                               RowSmCont = 87;

// Ground heights: the shore round the start (y 0) with the sea basin A sunk
// in it, the reef, the deep basin's floor, the inner basin's floor, the
// terraces, basin B, the west and east heights.
inline constexpr float ShoreY = 0.0f, BasinAY = -60.0f, DeepY = 20.0f, InnerY = 130.0f, TerraceY = 190.0f,
                       BasinBY = 175.0f, WestY = 260.0f, EastY = 230.0f;

// The updraft on the shore: base, radius, height (a cylinder, visible).
inline constexpr float WindX = -100.0f, WindZ = 200.0f, WindRadius = 40.0f, WindHeight = 150.0f;
// A cone updraft on the terrace: base radius 40, top radius 10.
inline constexpr float ConeX = 500.0f, ConeZ = 1300.0f, ConeRadius = 40.0f, ConeTop = 10.0f, ConeHeight = 120.0f;
// The side wind in the deep basin: blowing toward -x (y rotation 0x4000).
inline constexpr float SideX = 60.0f, SideY = 60.0f, SideZ = 800.0f, SideRadius = 40.0f, SideLength = 200.0f;
inline constexpr std::int16_t SideHeading = 0x4000;
// The warp hole on the shore (set a little above the sand, so that its box
// takes in the body of a hunter digging there) and its destination on the terrace.
inline constexpr float WarpLift = 6.0f;
inline constexpr float WarpX = 300.0f, WarpZ = 300.0f, WarpToX = 500.0f, WarpToY = 190.0f, WarpToZ = 900.0f;
inline constexpr std::int16_t WarpHeading = 0x2000;

// The lagoon's creatures and scenery: the ferry turtle at landing point A
// (its swimmer circles the lower basin), a fish school and a water plant in
// the lower basin, a butterfly swarm and three plants on the shore, a stack
// of three crates, both pots, a well and each land piece.
inline constexpr float FerryX = 200.0f, FerryY = -6.0f, FerryZ = -70.0f;
inline constexpr float FishX = 150.0f, FishY = -30.0f, FishZ = -200.0f;
inline constexpr float CrateX = 60.0f, CrateZ = -20.0f;
inline constexpr float TsuboX = 100.0f, TsuboZ = 40.0f, MiniTsuboX = 120.0f, MiniTsuboZ = 40.0f;
inline constexpr float BushX = 20.0f, BushZ = 100.0f;
inline constexpr float ButterflyX = -40.0f, ButterflyZ = 60.0f;
inline constexpr float PoolX = -150.0f, PoolZ = -50.0f;

} // namespace mksample::stage18

// Stage 46 on the same lagoon: its own rows of the object list and where its
// sample hunt piece lies.
namespace mksample::stage46 {
inline constexpr std::uint16_t RowGem = 15, RowButterfly = 82, RowLighting = 98, RowButterflyF = 99;
// One piece of each of the hunt's three lists (kind in rotation x bits 8-15),
// spread over the shore.
struct PieceRow {
    int kind;
    float x, z;
};
inline constexpr PieceRow Pieces[3] = {{1, -60.0f, -120.0f}, {0, -150.0f, 300.0f}, {4, 450.0f, 300.0f}};
} // namespace mksample::stage46
