#pragma once
// Where the sample placement of stage 05 puts its objects (rows of the stage's
// object list), shared by the sample builder and the tests that play it.
#include <cstdint>

namespace stage05layout {

struct Placement {
    std::uint16_t row;
    std::int16_t rot[3];
    float pos[3];
    float param[3];
};

// Rows of the stage's object list.
enum : std::uint16_t {
    RowRing = 0, RowSwitch = 5, RowZuvek = 11, RowGem = 15, RowQev = 29, RowDrum = 35, RowTrain = 36,
    RowStatue = 37, RowSmall = 38, RowBig = 39, RowShed = 40, RowStone = 41, RowTerminal = 42, RowTim = 43,
    RowWoodead = 44, RowFence = 45, RowFences = 46, RowSasi = 48, RowWall = 49, RowOrnament = 52, RowKakasi = 53,
    RowKusa = 54, RowCat = 80, RowGate = 84, RowWallS = 85,
};

// The pit's opening (the land of the sample data library) and the start.
inline constexpr float PitX0 = 300.0f, PitX1 = 500.0f, PitZ0 = -100.0f, PitZ1 = 100.0f, PitFloor = -1700.0f;

inline constexpr float TrainAt[3] = {0.0f, 0.0f, 900.0f};
inline constexpr float TerminalAt[3] = {-400.0f, 0.0f, -500.0f};
inline constexpr float StatueAt[3] = {120.0f, 0.0f, 80.0f};
inline constexpr float DrumAt[3] = {60.0f, 0.0f, -60.0f};
inline constexpr float KakasiAt[3] = {-80.0f, 0.0f, -80.0f};

inline constexpr Placement Placements[] = {
    // Three hunt pieces (kind in rotation x's high byte, id in its low byte).
    {RowGem, {0x100, 0, 0}, {-300.0f, 10.0f, 300.0f}, {0, 0, 0}},
    {RowGem, {0x101, 0, 0}, {600.0f, 10.0f, 500.0f}, {0, 0, 0}},
    {RowGem, {0x300, 0, 0}, {-500.0f, 10.0f, -200.0f}, {0, 0, 0}},
    // A free train on the 27-point loop carrying gem piece 2, with a mist gate on its way.
    {RowTrain, {1, 0, 0}, {TrainAt[0], TrainAt[1], TrainAt[2]}, {0.0f, 3.0f, 50.0f}},
    {RowGate, {0, 0x4000, 0}, {220.0f, 10.0f, 680.0f}, {0.0f, 0.0f, 40.0f}},
    // The turntable (lines at 0, 90 and -90 degrees) and switches 1 to 3.
    {RowTerminal, {0, 0x4000, -0x4000}, {TerminalAt[0], TerminalAt[1], TerminalAt[2]}, {2.0f, 2.0f, 2.0f}},
    {RowSwitch, {0, 0, 0}, {-250.0f, 0.0f, -420.0f}, {0.0f, 1.0f, 0.0f}},
    {RowSwitch, {0, 0, 0}, {-250.0f, 0.0f, -460.0f}, {0.0f, 2.0f, 0.0f}},
    {RowSwitch, {0, 0, 0}, {-250.0f, 0.0f, -500.0f}, {0.0f, 3.0f, 0.0f}},
    // Fire statues: one breathing a puff every fourth frame, one disabled.
    {RowStatue, {0, 0, 3}, {StatueAt[0], StatueAt[1], StatueAt[2]}, {0, 0, 0}},
    {RowStatue, {1, 0, 0}, {160.0f, 0.0f, 80.0f}, {0, 0, 0}},
    // Walls.
    {RowWall, {0, 0, 0}, {-700.0f, 0.0f, 300.0f}, {0, 0, 0}},
    {RowSasi, {0, 0x2000, 0}, {-700.0f, 0.0f, -300.0f}, {0, 0, 0}},
    {RowWallS, {0, 0x4000, 0}, {700.0f, 0.0f, -500.0f}, {0, 0, 0}},
    // Props: a barrel, a shed, two gravestones side by side, the ornament.
    {RowDrum, {0, 0, 1}, {DrumAt[0], DrumAt[1], DrumAt[2]}, {0, 0, 0}},
    {RowShed, {0, 0, 2}, {-150.0f, 0.0f, 150.0f}, {0, 0, 0}},
    {RowStone, {0, 0, 0}, {-200.0f, 0.0f, -150.0f}, {0, 0, 0}},
    {RowStone, {1, 0, 0}, {-180.0f, 0.0f, -150.0f}, {0, 0, 0}},
    {RowOrnament, {0, 0, 0x90}, {-60.0f, 0.0f, 120.0f}, {0, 0, 0}},
    // Scenery.
    {RowKakasi, {0, 0, 0}, {KakasiAt[0], KakasiAt[1], KakasiAt[2]}, {0, 0, 0}},
    {RowTim, {0, 0, 0}, {-250.0f, 0.0f, 60.0f}, {0, 0, 0}},
    {RowKusa, {0, 0, 0}, {30.0f, 0.0f, 150.0f}, {0, 0, 0}},
    {RowFence, {0, 0, 0}, {0.0f, 0.0f, -300.0f}, {0, 0, 0}},
    {RowFences, {0, 0, 0}, {40.0f, 0.0f, -300.0f}, {0, 0, 0}},
    {RowWoodead, {0, 0, 0}, {-350.0f, 0.0f, 250.0f}, {0, 0, 0}},
    {RowSmall, {0, 0, 0}, {200.0f, 0.0f, -250.0f}, {0, 0, 0}},
    {RowBig, {0, 0, 0}, {250.0f, 0.0f, -300.0f}, {0, 0, 0}},
    // Rings by the start, a few enemies and the cat further out.
    {RowRing, {0, 0, 0}, {0.0f, 10.0f, 40.0f}, {0, 0, 0}},
    {RowRing, {0, 0, 0}, {0.0f, 10.0f, 60.0f}, {0, 0, 0}},
    {RowZuvek, {0, 0, 0}, {-600.0f, 0.0f, 600.0f}, {0, 0, 0}},
    {RowQev, {0, 0, 0}, {600.0f, 20.0f, -700.0f}, {0, 0, 0}},
    {RowCat, {0, 0, 0}, {-500.0f, 0.0f, 700.0f}, {5.0f, 0, 0}},
};

} // namespace stage05layout
