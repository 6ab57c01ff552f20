// The physics table: 19 rows of movement constants indexed by model kind.
// Several kinds share a row; the table below lists each distinct row once
// (one column per row) and the kinds that use it.
#include "src/player/PlayerCore.h"

#include <array>

namespace {

// Builds the movement constants for each model kind at compile time from a compact grid whose rows
// are words and whose columns are distinct sets of values. A second table maps a kind to its
// column, and PhysicsRow turns that column on its side into one PlayerPhysics. The results are
// expanded in kind order and copied into PlayerPhysicsTable. Editing a column changes every kind
// mapped to it, so giving one kind its own values takes a new column, a larger PhysicsColumnCount
// and a new map entry.
constexpr int PhysicsColumnCount = 11;

// Word 0 is an integer count; words 1 to 32 are f32. Columns: kinds 0/1/9/10/11,
// 2, 3, 4/5, 6/7, 8, 12/17/18, 13, 14, 15, 16.
constexpr double PhysicsColumns[33][PhysicsColumnCount] = {
    {60, 40, 0, 60, 16, 60, 60, 16, 16, 60, 60},
    {2, 1.5, 3, 2, 3, 2, 2, 3, 3, 2, 2},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {3, 0.6, 3, 2.5, 1, 1.3, 3, 1.4, 0.7, 2.5, 1},
    {0.6, 0.6, 1, 0.6, 1, 0.6, 0.6, 1, 1, 0.6, 0.6},
    {1.66, 1.66, 1.66, 1.66, 2.6, 1.3, 2.52, 2.6, 2.6, 1.66, 1.66},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {0.23, 0.23, 0.23, 0.23, 0.23, 0.23, 0.23, 0.23, 0.23, 0.23, 0.23},
    {0.46, 0.46, 0.46, 0.46, 0.46, 0.46, 0.46, 0.46, 0.46, 0.46, 0.46},
    {1.39, 1.39, 1.39, 1.39, 1.39, 1.39, 1.39, 1.39, 1.39, 1.39, 1.39},
    {2.3, 2.3, 2.3, 3.1, 1.8, 2.3, 2.3, 1.8, 1.8, 3.1, 3.1},
    {3.7, 3.7, 3.7, 3.7, 2, 3.7, 3.7, 2, 2, 3.7, 3.7},
    {5.09, 4, 5.09, 5.09, 3, 5.09, 5.09, 3, 3, 5.09, 5.09},
    {0.076, 0.076, 0.076, 0.076, 0.19, 0.076, 0.076, 0.19, 0.19, 0.076, 0.076},
    {0.05, 0.048, 0.06, 0.05, 0.1, 0.048, 0.2, 0.2, 0.07, 0.06, 0.05},
    {0.031, 0.031, 0.031, 0.031, 0.031, 0.031, 0.05, 0.046, 0.025, 0.031, 0.031},
    {-0.06, -0.06, -0.06, -0.06, -0.1, -0.06, -0.01, -0.1, -0.1, -0.06, -0.06},
    {-0.18, -0.18, -0.18, -0.18, -0.18, -0.18, -0.02, -0.18, -0.18, -0.2, -0.18},
    {-0.17, -0.17, -0.17, -0.17, -0.17, -0.17, -0.03, -0.17, -0.17, -0.17, -0.17},
    {-0.028, -0.028, -0.028, -0.028, -0.028, -0.028, -0.028, -0.028, -0.028, -0.028, -0.028},
    {-0.008, -0.01, -0.008, -0.008, -0.014, -0.008, -0.008, -0.014, -0.014, -0.008, -0.008},
    {-0.01, -0.01, -0.01, -0.01, -0.02, -0.01, -0.01, -0.02, -0.02, -0.01, -0.01},
    {-0.4, -0.4, -0.4, -0.4, -0.4, -0.4, -0.4, -0.4, -0.4, -0.4, -0.4},
    {-0.1, -0.1, -0.1, -0.1, -0.1, -0.1, -0.4, -0.4, -0.07, -0.3, -0.09},
    {-0.6, -0.6, -0.6, -0.6, -0.6, -0.6, -0.6, -0.6, -0.6, -0.6, -0.6},
    {-0.2825, -0.3375, -0.3375, -0.3375, -0.3375, -0.2825, -0.2825, -0.3375, -0.3375, -0.45, -0.3375},
    {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3},
    {4, 3.5, 8.5, 4, 8, 4, 4, 8, 8, 4, 4},
    {10, 9, 15.5, 11.4, 21, 10, 10, 21, 21, 11.4, 11.4},
    {0.08, 0.08, 0.08, 0.08, 0.2, 0.08, 0.08, 0.2, 0.2, 0.08, 0.08},
    {7, 6, 14.5, 9, 20, 7, 7, 20, 20, 9, 9},
    {5.4, 4.5, 10, 5.7, 15, 5.4, 5.4, 15, 15, 5.7, 5.7},
};

// The column of each model kind.
constexpr int PhysicsColumnOfKind[PlayerPhysicsRowCount] = {0, 0, 1, 2, 3, 3, 4, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 6, 6};

// Gathers one column top to bottom. Kind 8 maps to column 5, so its row starts with the integer
// 60, then 2, 16, 16, 1.3.
constexpr PlayerPhysics PhysicsRow(int column) {
    std::array<float, 32> f{};
    // Word 0 is left out because it stays an integer, so word w lands in f[w - 1] and word 32 in
    // f[31].
    for (int w = 1; w < 33; ++w) f[w - 1] = static_cast<float>(PhysicsColumns[w][column]);
    // The values are matched to members by position alone. Reordering the float members of
    // PlayerPhysics would still compile but give them each other's constants.
    return PlayerPhysics{static_cast<std::int32_t>(PhysicsColumns[0][column]),
                         f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                         f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21],
                         f[22], f[23], f[24], f[25], f[26], f[27], f[28], f[29], f[30], f[31]};
}

// K runs over the model kinds from 0, so element K of the result is the row for kind K. Kinds 4
// and 5 both map to column 3 and get equal but separate copies.
template <std::size_t... K>
constexpr std::array<PlayerPhysics, sizeof...(K)> PhysicsRows(std::index_sequence<K...>) {
    return {PhysicsRow(PhysicsColumnOfKind[K])...};
}

// Being constexpr, this forces the whole build into the compiler, where a column index outside the
// grid is an error instead of a bad read.
constexpr auto PhysicsRowsBuilt = PhysicsRows(std::make_index_sequence<PlayerPhysicsRowCount>{});

} // namespace

// The elements are listed by hand, so this list must grow with PlayerPhysicsRowCount: entries left
// out would be zeroed without an error, and kinds left out of PhysicsColumnOfKind would fall to
// column 0.
const PlayerPhysics PlayerPhysicsTable[PlayerPhysicsRowCount] = {
    PhysicsRowsBuilt[0],  PhysicsRowsBuilt[1],  PhysicsRowsBuilt[2],  PhysicsRowsBuilt[3],  PhysicsRowsBuilt[4],
    PhysicsRowsBuilt[5],  PhysicsRowsBuilt[6],  PhysicsRowsBuilt[7],  PhysicsRowsBuilt[8],  PhysicsRowsBuilt[9],
    PhysicsRowsBuilt[10], PhysicsRowsBuilt[11], PhysicsRowsBuilt[12], PhysicsRowsBuilt[13], PhysicsRowsBuilt[14],
    PhysicsRowsBuilt[15], PhysicsRowsBuilt[16], PhysicsRowsBuilt[17], PhysicsRowsBuilt[18],
};
