#pragma once
// The Vorras and ghosts of the sample stage, placed from the tool-built set
// file set0003_e4 by their own placement list (row 0 "E VORRA").
#include "src/Enemy/vorra/Vorra.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemy4stage {

struct Enemy4Objects {
    static constexpr ObjectListRow rows[1] = {VorraObjectRow};
    static constexpr ObjectList list = {1, rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        return odytest::PlaceSetFile(file, "set0003_e4", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

} // namespace enemy4stage
