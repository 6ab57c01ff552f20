// The door's see-through panels go in the translucent pass, where the tint's
// alpha blends them over what lies behind; the solid panels stay opaque.
#include "src/stg27_Driftel/Stage27.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage27DoorGlass, TheSeeThroughPanelsBlendAndTheSolidOnesDoNot) {
    struct Case {
        DriftelModelId id;
        bool blended;
    };
    for (const Case c : {Case{DfShutterLeftGlass, true}, Case{DfShutterRightGlass, true},
                         Case{DfShutterLeft, false}, Case{DfShutterRight, false}}) {
        const KwGcModel* m = DriftelModel(c.id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->translucentCount == 1 && m->translucentMeshes, c.blended) << c.id;
        EXPECT_EQ(m->opaqueCount == 1 && m->opaqueMeshes, !c.blended) << c.id;
    }
}

} // namespace
