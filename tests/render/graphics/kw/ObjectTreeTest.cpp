// The object-tree walk: order, matrices, flags, culling and limits.
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace object_tree_test {

struct Drawn {
    int id;
    KwMatrix matrix;
};

std::vector<Drawn> gDrawn;
std::vector<int> gCulledIds;  // models the callback reports as culled

// Models are told apart by their radius.
int RecordDraw(KwModel* model) {
    const int id = static_cast<int>(model->radius);
    gDrawn.push_back({id, *kwGetCurrentMatrix()});
    for (int culled : gCulledIds)
        if (culled == id) return -1;
    return 0;
}

class ObjectTree : public ::testing::Test {
protected:
    void SetUp() override {
        kwResetMatrixStack();
        gDrawn.clear();
        gCulledIds.clear();
        for (int i = 0; i < 8; ++i) models[i] = {nullptr, nullptr, {0, 0, 0}, static_cast<float>(i)};
    }
    KwObject Node(int model, std::uint32_t flags, KwVector position) {
        KwObject node = {};
        node.flags = flags;
        node.model = model >= 0 ? &models[model] : nullptr;
        node.position = position;
        node.scale = {1, 1, 1};
        return node;
    }
    std::vector<int> Order() const {
        std::vector<int> ids;
        for (const Drawn& d : gDrawn) ids.push_back(d.id);
        return ids;
    }
    static KwVector Translation(const KwMatrix& m) { return {m.m[3], m.m[7], m.m[11]}; }

    KwModel models[8];
};

TEST_F(ObjectTree, VisitsDepthFirstWithEachNodesMatrix) {
    // root(1) -> a(2) -> c(3); a's sibling b(4) has no transform (flags 7).
    KwObject root = Node(1, 0, {1, 0, 0});
    KwObject a = Node(2, kKwObjectNoRotate | kKwObjectNoScale, {0, 2, 0});
    KwObject c = Node(3, 0, {0, 0, 5});
    KwObject b = Node(4, 7, {100, 100, 100});
    root.child = &a;
    a.child = &c;
    a.sibling = &b;

    EXPECT_EQ(kwWalkObjectTree(&root, RecordDraw), 0);
    ASSERT_EQ(Order(), (std::vector<int>{1, 2, 3, 4}));
    const KwVector expected[] = {{1, 0, 0}, {1, 2, 0}, {1, 2, 5}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const KwVector t = Translation(gDrawn[i].matrix);
        EXPECT_FLOAT_EQ(t.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(t.y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(t.z, expected[i].z) << i;
    }
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(ObjectTree, RotationOrderScaleAndQuaternion) {
    // A quarter turn about Y carries the child's +X offset to -Z.
    KwObject parent = Node(1, 0, {0, 0, 0});
    parent.angles[1] = 0x4000;
    KwObject child = Node(2, 0, {1, 0, 0});
    parent.child = &child;
    kwWalkObjectTree(&parent, RecordDraw);
    KwVector t = Translation(gDrawn[1].matrix);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.z, -1.0f, 1e-5f);

    // The same turn as a quaternion node.
    gDrawn.clear();
    parent.flags = kKwObjectQuaternion;
    const float xyz[3] = {0.0f, std::sqrt(0.5f), 0.0f};
    std::memcpy(parent.angles, xyz, sizeof xyz);
    parent.w = std::sqrt(0.5f);
    kwWalkObjectTree(&parent, RecordDraw);
    t = Translation(gDrawn[1].matrix);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(t.z), 1.0f, 1e-5f);

    // Order flag: X then Y differs from Z, Y, X only when both turn.
    gDrawn.clear();
    parent.flags = kKwObjectOrderYXZ;
    parent.angles[0] = 0x4000;
    parent.angles[1] = 0x4000;
    parent.angles[2] = 0;
    parent.scale = {2, 2, 2};
    kwWalkObjectTree(&parent, RecordDraw);
    KwMatrix expected = kwIdentityMatrix();
    kwRotateMatrixY(&expected, 0x4000);
    kwRotateMatrixX(&expected, 0x4000);
    t = Translation(gDrawn[1].matrix);
    EXPECT_NEAR(t.x, expected.m[0] * 2, 1e-5f);
    EXPECT_NEAR(t.y, expected.m[4] * 2, 1e-5f);
    EXPECT_NEAR(t.z, expected.m[8] * 2, 1e-5f);
}

TEST_F(ObjectTree, FlagsHideSkipAndCull) {
    struct Case {
        const char* name;
        std::uint32_t parentFlags;
        bool parentCulled;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"plain", 0, false, {1, 2}},
        {"hidden model, children still drawn", kKwObjectHidden, false, {2}},
        {"children skipped", kKwObjectSkipChildren, false, {1}},
        {"culled with bit 8 skips children", kKwObjectCullChildren, true, {1}},
        {"culled without bit 8 keeps children", 0, true, {1, 2}},
        {"hidden counts as not culled", kKwObjectCullChildren | kKwObjectHidden, true, {2}},
        {"no transform, culled with bit 8", 7 | kKwObjectCullChildren, true, {1}},
    };
    for (const Case& c : cases) {
        gDrawn.clear();
        gCulledIds = c.parentCulled ? std::vector<int>{1} : std::vector<int>{};
        KwObject parent = Node(1, c.parentFlags, {0, 0, 0});
        KwObject child = Node(2, 0, {0, 0, 0});
        parent.child = &child;
        kwWalkObjectTree(&parent, RecordDraw);
        EXPECT_EQ(Order(), c.drawn) << c.name;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0) << c.name;
    }
}

TEST_F(ObjectTree, BaseMatrixIsSavedAndItsRotationTaken) {
    // Root turns a quarter about Z and saves the base below its own transform;
    // the grandchild takes the base rotation instead of its own angles.
    KwObject root = Node(-1, kKwObjectNoTranslate | kKwObjectNoScale, {0, 0, 0});
    root.angles[2] = 0x4000;
    KwObject saver = Node(-1, kKwObjectSaveBase | 7, {0, 0, 0});
    KwObject mid = Node(-1, kKwObjectNoScale, {0, 0, 0});
    mid.angles[0] = 0x2000;
    KwObject user = Node(1, kKwObjectUseBase | kKwObjectNoScale, {3, 0, 0});
    user.angles[1] = 0x1234;
    root.child = &saver;
    saver.child = &mid;
    mid.child = &user;
    kwWalkObjectTree(&root, RecordDraw);
    ASSERT_EQ(gDrawn.size(), 1u);
    const KwMatrix& base = kwGetChunkBaseMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_FLOAT_EQ(gDrawn[0].matrix.m[row * 4 + column], base.m[row * 4 + column]);
    // The translation went through the quarter turn about Z and the X turn.
    const KwVector t = Translation(gDrawn[0].matrix);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.y, 3.0f, 1e-5f);
}

TEST_F(ObjectTree, DeepTreesAndStackLimit) {
    // Deeper than the matrix stack: the pushes that do not fit are skipped
    // and the transforms pile up on the top; the stack ends balanced.
    std::vector<KwObject> chain(40);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        chain[i] = Node(i + 1 == chain.size() ? 1 : -1, kKwObjectNoRotate | kKwObjectNoScale, {1, 0, 0});
        if (i) chain[i - 1].child = &chain[i];
    }
    EXPECT_EQ(kwWalkObjectTree(&chain[0], RecordDraw), 0);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_FLOAT_EQ(Translation(gDrawn[0].matrix).x, 40.0f);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);

    // A tree nested beyond the walk's limit stops with one diagnostic.
    std::vector<KwObject> deep(kKwObjectTreeDepthLimit + 10);
    for (std::size_t i = 0; i < deep.size(); ++i) {
        deep[i] = Node(-1, 7, {0, 0, 0});
        if (i) deep[i - 1].child = &deep[i];
    }
    const std::uint32_t before = kwModelDiagnosticCount();
    EXPECT_EQ(kwWalkObjectTree(&deep[0], RecordDraw), -1);
    EXPECT_EQ(kwModelDiagnosticCount(), before + 1);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST(ObjectTreeView, SphereAgainstTheViewLimits) {
    const KwChunkViewValues view = {1.0f, 1000.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    struct Case {
        const char* name;
        KwVector centre;
        float radius;
        int outside;
    };
    // At depth 9 with radius 1, d = 10: the right edge is at x - 1 = 10.
    const Case cases[] = {
        {"centre of the view", {0, 0, -9}, 1, 0},
        {"touching the right edge", {11, 0, -9}, 1, 0},
        {"beyond the right edge", {11.5f, 0, -9}, 1, 1},
        {"beyond the left edge", {-11.5f, 0, -9}, 1, 1},
        {"touching the left edge", {-11, 0, -9}, 1, 0},
        {"below the bottom (fy negative)", {0, -11.5f, -9}, 1, 1},
        {"above the top", {0, 11.5f, -9}, 1, 1},
        {"nearer than near", {0, 0, 0}, 1, 1},
        {"just past near", {0, 0, -0.5f}, 1, 0},
        {"beyond far", {0, 0, -1002}, 1, 1},
        {"straddling far", {0, 0, -1000.5f}, 1, 0},
        {"behind the eye", {0, 0, 50}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kwIsSphereOutsideView(nullptr, &c.centre, c.radius, view), c.outside) << c.name;

    // The matrix moves the centre first.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, 0, 0, -9);
    const KwVector origin = {0, 0, 0};
    EXPECT_EQ(kwIsSphereOutsideView(&m, &origin, 1, view), 0);
}

TEST(ObjectTreeView, CulledNodeDrawReportsCullsOnlyWhileCullingIsOn) {
    kwResetMatrixStack();
    KwModel behind = {nullptr, nullptr, {0, 0, 50}, 1.0f};
    KwModel flat = {nullptr, nullptr, {0, 0, 50}, 0.0f};
    KwModel ahead = {nullptr, nullptr, {0, 0, -100}, 1.0f};
    SaveDrawControlFlags();
    ClearDrawControlFlags(1u << 8);
    EXPECT_EQ(kwDrawChunkNodeCulled(&behind), 0);
    EXPECT_EQ(kwDrawChunkModelResetCulled(&behind), 0);
    SetDrawControlFlags(1u << 8);
    // The node draw reports a cull as -1 (for flag bit 8 of the walk), the
    // reset draw passes the view test's 1 on.
    EXPECT_EQ(kwDrawChunkNodeCulled(&behind), -1);
    EXPECT_EQ(kwDrawChunkModelResetCulled(&behind), 1);
    for (KwModel* drawn : {&flat, &ahead}) {  // radius 0: never culled
        EXPECT_EQ(kwDrawChunkNodeCulled(drawn), 0);
        EXPECT_EQ(kwDrawChunkModelResetCulled(drawn), 0);
    }
    RestoreDrawControlFlags();
}

TEST(ObjectTreeHelpers, ColourConversionsClampAndRoundTrip) {
    const float colour[4] = {1.5f, 0.5f, -1.0f, 1.0f};
    std::uint8_t bytes[4];
    kwColorFloatsToArgb(colour, bytes);
    EXPECT_EQ(bytes[3], 255);  // alpha, clamped
    EXPECT_EQ(bytes[0], 127);  // truncated
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 255);
    float back[4];
    kwArgbToColorFloats(back, 0x80FF4000u);
    EXPECT_FLOAT_EQ(back[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(back[1], 0.0f);
    EXPECT_FLOAT_EQ(back[2], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(back[3], 1.0f);
}

} // namespace object_tree_test
