#pragma once
// The fifth band of enemy kinds on the sample stage, placed from the
// tool-built set file set0002_e5 by their own placement list: row 0 "E 1000",
// 1 "E SARU", 2 "E UNI", 3 "E BATABATA", 4 "E BEETON", 5 "E SW OLVRAN",
// 6 "E OLVRAN", 7 "E AKAHIGE".
#include "src/Enemy/akahige/Akahige.h"
#include "src/Enemy/batabata/Batabata.h"
#include "src/Enemy/beeton/Beeton.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/uni/Uni.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemy5stage {

struct Enemy5Objects {
    static constexpr ObjectListRow rows[8] = {E1000ObjectRows[0],     SaruObjectRows[0],   UniObjectRows[0],
                                              BatabataObjectRows[0], BeetonObjectRows[0], OlvranSwitchObjectRows[0],
                                              OlvranObjectRows[0],   AkahigeObjectRows[0]};
    static constexpr ObjectList list = {8, rows};
    static inline SetFile* file = nullptr;
    static bool Start() { return odytest::PlaceSetFile(file, "set0002_e5", list); }
    static void End() { odytest::RemoveSetFile(file); }
};

} // namespace enemy5stage
