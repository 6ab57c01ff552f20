#pragma once
// The third set's enemies on the sample stage, placed from the tool-built set
// file set0003_e3 by their own placement list (rows "E PATH", "E ORPEL",
// "E QEV", "E GOLD").
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/qev/Qev.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemy3stage {

inline constexpr ObjectListRow Enemy3Rows[] = {
    PathEnemyObjectRows[0],
    OrpelObjectRows[0],
    QevObjectRows[0],
    GoldObjectRows[0],
};

struct Enemy3Objects {
    static constexpr ObjectList list = {sizeof(Enemy3Rows) / sizeof(Enemy3Rows[0]), Enemy3Rows};
    static inline SetFile* file = nullptr;
    static bool Start() { return odytest::PlaceSetFile(file, "set0003_e3", list); }
    static void End() { odytest::RemoveSetFile(file); }
};

} // namespace enemy3stage
