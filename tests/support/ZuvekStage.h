#pragma once
// The ZUVEKs of the sample stage, placed from the tool-built set file
// set0002_zuv (variants 0, 1, 3 and 4 on the test land's open floor) by their
// own placement list, whose row 0 is "E ZUVEK".
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace zuvekstage {

struct ZuvekObjects {
    static constexpr ObjectList list = {1, ZuvekObjectRows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        return odytest::PlaceSetFile(file, "set0002_zuv", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

} // namespace zuvekstage
