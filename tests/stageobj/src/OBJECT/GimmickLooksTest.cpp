// The gimmicks' looks without a screen: the texture lists name the pictures
// the silo and the key draw with, the motions pose the doors, fins and grips
// (read in the motion walks' node hooks), and every display gives the draw
// state back as it found it.
#include "tests/stageobj/src/OBJECT/GimmickTestSupport.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/misc/GameGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace stageobjtest;

// These tests check the gimmicks by reading data instead of pixels. The first compares the picture
// names in the texture lists. The pose tests walk a model tree through its motion at a chosen
// frame while a node hook collects each node's matrix in the shared PosedNodes, where they then
// look up single nodes. The draw state tests run objects for some frames, snapshot the global draw
// settings, call the display functions directly and compare a second snapshot with the first.
TEST(GimmickLooks, ListsNameThePicturesTheirDrawsSelect) {
    const struct {
        GimTex list;
        std::vector<std::string> names;
    } cases[] = {
        {GimTex::SiloBase, {"sikake_02_128", "sikake_03_64"}},
        {GimTex::SiloPlate, {"sikake_04_64", "sikake_15_64"}},
        {GimTex::Missile, {"sikake_01_128", "sikake_02_128", "sikake_03_64"}},
        {GimTex::MissileFlame, {"sikake_01_128"}},
        {GimTex::Key, {"sikake_36_32", "sikake_40_64", "sikake_42_32"}},
    };
    for (const auto& c : cases) {
        const KwTexList* list = GimTexList(c.list);
        ASSERT_NE(list, nullptr);
        // The count must match before the loop below, or a shorter list would be indexed past its
        // end.
        ASSERT_EQ(list->count, c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(list->textures[i].name, c.names[i]);
    }
    // The balls take the hub's two pictures.
    for (int i = 0; i < 2; ++i)
        EXPECT_STREQ(GimTexList(GimTex::IronBall)->textures[i].name, GimTexList(GimTex::IronHub)->textures[i].name);
    GimmickTexturesRelease();
}

// Where each node of a posed tree stands (the translation of its matrix).
std::vector<std::pair<const KwObject*, KwMatrix>> PosedNodes;
// The matrix is copied, since the current one changes as the walk moves on to other nodes.
void RecordNode(KwObject* node) { PosedNodes.push_back({node, *kwGetCurrentMatrix()}); }

// Returns the first entry for the node, or null when the walk did not reach it. The pointer leads
// into PosedNodes, so it is good only until the next Pose clears the list; look the node up again
// after each Pose.
const KwMatrix* PosedAt(const KwObject* node) {
    for (const auto& [n, m] : PosedNodes)
        if (n == node) return &m;
    return nullptr;
}

class GimmickPoses : public ::testing::Test {
protected:
    void SetUp() override {
        kwResetMatrixStack();
        // The two kinds of walk have a hook each. Both are set, so Pose may take either path.
        kwSetGcNodeHook(RecordNode);
        kwSetNodeHook(RecordNode);
    }
    void TearDown() override {
        // The hooks are global: left in place, they would go on recording nodes in later tests.
        kwSetGcNodeHook(nullptr);
        kwSetNodeHook(nullptr);
        PosedNodes.clear();
        // The console models cached their lists on the null device: a later
        // device must not draw those.
        kwClearPrimitiveCaches();
    }
    void Pose(GimTree tree, float frame, bool console) {
        // PosedAt takes the first match, so entries left from an earlier frame would hide the new
        // pose.
        PosedNodes.clear();
        kwResetMatrixStack();
        if (console) kwDrawGcMotion(GimTreeMotion(tree), GimTreeRoot(tree), frame);
        else kwDrawMotion(GimTreeMotion(tree), GimTreeRoot(tree), frame);
    }
};

TEST_F(GimmickPoses, BasesSlideTheirDoorsOpenOverTheDoorFrame) {
    const struct {
        GimTree tree;
        float open;
    } cases[] = {{GimTree::SiloBase, 12.0f}, {GimTree::Launcher, 10.0f}};
    for (const auto& c : cases) {
        const KwObject* door = GimTreeRoot(c.tree)->child;
        ASSERT_NE(door, nullptr);
        ASSERT_NE(door->sibling, nullptr);
        for (float frame : {0.0f, 0.5f, 1.0f}) {
            Pose(c.tree, frame, true);
            const KwMatrix* a = PosedAt(door);
            const KwMatrix* b = PosedAt(door->sibling);
            ASSERT_TRUE(a && b) << "both doors walked";
            // m[3] is the x translation. The two doors mirror each other: at frame 0.5 the silo's
            // stand at 6 and -6, the launcher's at 5 and -5. The half frame shows that the motion
            // is interpolated between its ends.
            EXPECT_NEAR(a->m[3], c.open * frame, 1e-3f) << "frame " << frame;
            EXPECT_NEAR(b->m[3], -c.open * frame, 1e-3f) << "frame " << frame;
        }
    }
}

TEST_F(GimmickPoses, MissileSpreadsItsFinsAndTheRocketItsGrips) {
    const KwObject* fin = GimTreeRoot(GimTree::Missile)->child;
    Pose(GimTree::Missile, 0.0f, false);
    ASSERT_NE(PosedAt(fin), nullptr);
    // m[0] is the x part of the node's own x axis: near 0 when the fin is turned away from x, 1
    // when it lies along it. The absolute value lets the fin fold to either side.
    EXPECT_LT(std::fabs(PosedAt(fin)->m[0]), 0.3f) << "folded along the body";
    Pose(GimTree::Missile, 7.0f, false);
    ASSERT_NE(PosedAt(fin), nullptr);
    EXPECT_NEAR(PosedAt(fin)->m[0], 1.0f, 1e-3f) << "spread";
    EXPECT_NEAR(PosedAt(fin)->m[3], -4.5f, 1e-3f) << "at the tail";

    const KwObject* grip = GimTreeRoot(GimTree::Rocket)->child;
    for (const auto& [frame, z] : {std::pair{0.0f, 0.5f}, std::pair{7.0f, 2.5f}}) {
        Pose(GimTree::Rocket, frame, false);
        ASSERT_NE(PosedAt(grip), nullptr);
        // m[11] is the z translation: the grips move from 0.5 to 2.5 in seven frames.
        EXPECT_NEAR(PosedAt(grip)->m[11], z, 1e-3f) << "frame " << frame;
    }
}

// ---- Draw state -----------------------------------------------------------------------------------

struct DrawState {
    std::uint32_t control, andMask, orMask, blend;
    float colour[4];
    // The colour is compared byte for byte, so a display has to put back exactly the same floats;
    // even -0 in place of 0 counts as a change.
    bool operator==(const DrawState& o) const {
        return control == o.control && andMask == o.andMask && orMask == o.orMask && blend == o.blend &&
               std::memcmp(colour, o.colour, sizeof colour) == 0;
    }
};
// Lets a failed EXPECT_EQ print both states as readable fields.
std::ostream& operator<<(std::ostream& o, const DrawState& s) {
    return o << std::hex << "control " << s.control << ", masks " << s.andMask << "/" << s.orMask << ", blend " << s.blend
              << std::dec << ", colour " << s.colour[0] << " " << s.colour[1] << " " << s.colour[2] << " " << s.colour[3];
}
// The draw-control bits a display sets, without bit 20 (the library's note
// that the environment matrix is built, which its draws keep for themselves).
DrawState DrawStateNow() {
    // Only the top six bits of the blend word are compared: 0x94000123 and 0x94000000 count as
    // equal.
    DrawState s{kwDrawControlFlags & ~kKwDrawEnvBuilt, kwConstantAttrAndMask, kwConstantAttrOrMask, kwMaterialBlendWord & 0xFC000000u, {}};
    std::memcpy(s.colour, kwConstantMaterialColour, sizeof s.colour);
    return s;
}

class GimmickDrawState : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        camera_ = {};
        CameraTaskWorkPtr = &camera_;
        kwDrawControlFlags = 0;
        kwConstantAttrAndMask = 0xFFFFFFFFu;
        kwConstantAttrOrMask = 0;
        // Replaces just the six bits that the snapshot compares and keeps the rest of the word.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        ResetWorld();
        ObjLinkClear();
        GimmickTexturesRelease();
        LumoKeyTaken = 0;
        kwClearPrimitiveCaches();
    }
    TaskWork camera_{};
};

TEST_F(GimmickDrawState, EveryDisplayLeavesTheDrawStateAsItFoundIt) {
    const struct {
        const char* what;
        TaskFunc init;
        TaskVector scale;
        std::int32_t rx;
    } objects[] = {
        {"dynamite", ObjectDynamite, {0, 0, 0}, 0},     {"balloon", ObjectItemBalloon, {3, 0, 0}, 0},
        {"crusher", ObjectCrusher, {0, 0, 0}, 0},       {"spinner", ObjectIronBall, {0, 0, 0}, 0},
        {"cage", ObjectCage, {0, 0, 0}, 0},             {"iron container", ObjectIronContainer, {0, 0, 0}, 0},
        {"pet container", ObjectPetContainer, {0, 0, 0}, 0}, {"static skull", ObjectSkullStatic, {0.5f, 0, 0}, 0},
        {"silo", RocketMissileInit, {0, 100, 0}, 0},   {"launcher", ObjectRocketLauncher, {100, 20, 0}, 0},
    };
    const KwVector* word = nullptr;
    ASSERT_NE(ObjLinkAdd(0, &word), nullptr);  // the silo's missile rises and is drawn
    for (const auto& o : objects) {
        Task* t = Place(o.init, {0, 0, 0}, o.scale, o.rx);
        ASSERT_NE(t, nullptr);
        // The display pointers are read after these frames, so the ones called belong to the state
        // the object has reached by then.
        Frames(40);
        // Fading and flashing forms too.
        if (o.init == ObjectSkullStatic) {
            const float alpha = 0.5f;
            // Copies the float's bits into the word, where SkullAlpha reads them back as a float.
            std::memcpy(&t->userData.word, &alpha, sizeof alpha);
        }
        if (o.init == ObjectDynamite) t->work->id = 5;
        // Taken anew for each object, so a change left by one is not blamed on the next.
        const DrawState before = DrawStateNow();
        for (TaskFunc draw : {t->display, t->displaySorted, t->displayLate})
            if (draw) draw(t);
        // Children form a ring, so the walk ends when next leads back to the first child; a null
        // next ends it too.
        for (Task* c = t->child; c; c = c->next == t->child ? nullptr : c->next)
            if (c->display) c->display(c);
        EXPECT_EQ(DrawStateNow(), before) << o.what;
        TaskFree(t);
        TaskRunLevel(2);
    }
    // The vent's bubble, a bubble field, the glints and a ripple (drawn after the levels).
    Task* vent = Place(ObjectBubbleVent, {0, 0, 0});
    Task* field = Place(ObjectBubbleField, {0, 0, 0}, {10.0f, 2.0f, 20.0f});
    // A fixed water height of 100 for the bubbles. The hook is global and is cleared below; only
    // EXPECTs stand between, so a failure cannot skip that.
    WaterHeightHook = [](const KwVector*) { return 100.0f; };
    Frames(3);
    const KwVector spot = {0, 10, 0};
    BubbleCrushCreate(&spot, 100.0f);
    BubbleRippleCreate(&spot, 0.05f, 0.5f, 2.0f);
    int late = 0;
    const DrawState beforeBubbles = DrawStateNow();
    for (int level : {2, 3})
        if (Task* head = TaskLevelHeads[level]) {
            Task* t = head;
            // The tasks of a level form a ring as well. The body has to run before the test,
            // because t starts out equal to head.
            do {
                if (t->displayLate) {
                    t->displayLate(t);
                    // Counted so that the comparison cannot pass merely because nothing was drawn.
                    ++late;
                }
                for (Task* c = t->child; c; c = c->next == t->child ? nullptr : c->next)
                    if (c->displayLate) c->displayLate(c), ++late;
                t = t->next;
            } while (t && t != head);
        }
    EXPECT_GE(late, 3) << "the field, the glints and the ripple drew";
    EXPECT_EQ(DrawStateNow(), beforeBubbles) << "bubbles";
    WaterHeightHook = nullptr;
    TaskFree(vent);
    TaskFree(field);
    // The key, resting and in flight.
    const KwVector at = {0, 0, 0};
    Task* key = ObjectLumoKeyCreate(&at, 0.0f, 0.0f);
    ASSERT_NE(key, nullptr);
    // One snapshot serves both the resting key and its flight.
    const DrawState before = DrawStateNow();
    key->display(key);
    key->displaySorted(key);
    Task* flight = LumoKeyTaskStart(nullptr);
    ASSERT_NE(flight, nullptr);
    flight->display(flight);
    EXPECT_EQ(DrawStateNow(), before) << "key";
    TaskFree(key);
    TaskFree(flight);
    // The row was added with the address of the local word, so it is removed by that address while
    // word still exists.
    ObjLinkRemove(&word);
}

} // namespace
