#pragma once
// The Vorras and ghosts of the sample stage, placed from the tool-built set
// file set0003_e4 by their own placement lists: rows 0 to 2 are "E VORRA",
// "E GHOST" and "E PATHGHOST"; a run of one family leaves the others' rows
// inert (placed once, then gone for good).
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemy4stage {

inline constexpr ObjectListRow InertRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, ObjectDeletePermanent, "INERT"};

template <const ObjectListRow (&Rows)[3]>
struct Enemy4Placement {
    static constexpr ObjectList list = {3, Rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        return odytest::PlaceSetFile(file, "set0003_e4", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

inline constexpr ObjectListRow VorraRows[3] = {VorraObjectRow, InertRow, InertRow};
inline constexpr ObjectListRow GhostRows[3] = {InertRow, GhostObjectRow, PathGhostObjectRow};
using VorraObjects = Enemy4Placement<VorraRows>;
using GhostObjects = Enemy4Placement<GhostRows>;

} // namespace enemy4stage
