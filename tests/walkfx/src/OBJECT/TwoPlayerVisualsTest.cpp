// Thunder bolts and the ectoplasm aura of the two-player specials.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/TwoPlayerVisuals.h"
#include "src/OBJECT/WalkerEffects.h"

#include <vector>

namespace walkertest {
namespace {

// Drives the thunder, ectoplasm, heart, spear and wind effects by hand: a test creates an effect,
// finds its tasks by name in a level's list and calls their step functions itself, counting
// updates. A step that ends its task sets exec to TaskFree but leaves the task readable, so a test
// can still inspect it and then free it with a direct call. The fixture swaps the stage's flash
// hook for one that checks its arguments and records the positions in Flashes, which is emptied
// before each test.
std::vector<KwVector> Flashes;

class TwoPlayerVisuals : public WalkerFixture {
protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        WalkerEffectsConnect();
        Flashes.clear();
        // Kept so that TearDown can put the stage's own hook back; otherwise the recorder would
        // stay installed for later tests.
        savedFlash_ = StageHooks.flash;
        StageHooks.flash = [](float x, float y, float z, float size, int sparks, float depth) {
            EXPECT_FLOAT_EQ(size, 9.0f);
            EXPECT_EQ(sparks, 32);
            EXPECT_FLOAT_EQ(depth, 6.0f);
            Flashes.push_back({x, y, z});
        };
    }
    void TearDown() override {
        StageHooks.flash = savedFlash_;
        TwoPlayerEffectHooks = {};
        FrozenPlayersMask = 0;
        WalkerFixture::TearDown();
    }
    // Walks the level's circular list once, stopping when next comes back to the head. Tasks that
    // have ended but are still linked are left out, so a count covers running ones only.
    static std::vector<Task*> Named(int level, const char* name) {
        std::vector<Task*> out;
        Task* const head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, name) == 0 && t->exec != TaskFree) out.push_back(t);
        return out;
    }
    decltype(StageHooks.flash) savedFlash_ = nullptr;
};

TEST_F(TwoPlayerVisuals, ABranchWithNoCountdownEndsInAFlashAtOnce) {
    const KwVector a = {0, 100, 0}, b = {10, 100, 0};
    // 1 >> 1 is 0, so the bolt starts with no countdown left and its first step has to end it.
    Task* bolt = ThunderBoltCreate(&a, &b, 1 >> 1);
    ASSERT_NE(bolt, nullptr);
    ThunderBoltStep(bolt);
    EXPECT_EQ(bolt->exec, TaskFree);
    ASSERT_EQ(Flashes.size(), 1u);
    // The flash is at x 0, the start point a, and not at x 10, the end point b.
    EXPECT_FLOAT_EQ(Flashes[0].x, 0.0f);
    TaskFree(bolt);
}

TEST_F(TwoPlayerVisuals, ABoltGrowsToItsEndAndFlashesThereUntilItsCountdownRunsOut) {
    const KwVector a = {0, 200, 0}, b = {0, 105, 0};
    Task* bolt = ThunderBoltCreate(&a, &b, 5);
    int updates = 0, firstFlash = 0;
    while (bolt->exec == ThunderBoltStep && updates < 20) {
        ThunderBoltStep(bolt);
        ++updates;
        // Updates are numbered from 1, so 0 can stand for no flash yet.
        if (!firstFlash && !Flashes.empty()) firstFlash = updates;
    }
    EXPECT_GE(firstFlash, 3);
    EXPECT_LE(firstFlash, 4);
    EXPECT_EQ(updates, 6) << "five updates of countdown, the sixth ends it";
    // One flash per update from the first one to the sixth, both included: a first flash at update
    // 3 makes 6 - 3 + 1 = 4.
    EXPECT_EQ(Flashes.size(), std::size_t(6 - firstFlash + 1));
    for (const KwVector& f : Flashes) EXPECT_LT(f.y, 106.0f) << "at the end";
    // The ended bolt has TaskFree as its exec, so Named passes over it and it is left for the
    // direct call below.
    for (Task* t : Named(3, "EffectThunderExecutor")) TaskFree(t);
    for (Task* t : Named(1, "EffectThunderLightExecutor")) TaskFree(t);
    TaskFree(bolt);
}

TEST_F(TwoPlayerVisuals, SegmentsFadeFromBlueToBlackAndBoltsHoldInTheTimeStop) {
    // Blue starts at 0xE0, which is 224, and takes 56 fades to reach 0, so about 4 a step. Red and
    // green start lower and must be 0 by then too, while alpha stays at 0xFF.
    std::uint32_t c = 0xFFA0C0E0u;
    int updates = 0;
    while ((c & 0xFF) != 0) c = ThunderLightFade(c), ++updates;
    EXPECT_EQ(updates + 1, 57) << "56 fades, then the update that frees it";
    EXPECT_EQ(c, 0xFF000000u);
    const KwVector a = {0, 200, 0}, b = {0, 100, 0};
    Task* bolt = ThunderBoltCreate(&a, &b, 5);
    FrozenPlayersMask = 2;
    // Taken before the steps, so the differences show what each step adds: nothing while the mask
    // is set, 32 segments once it is cleared.
    const auto lights = Named(1, "EffectThunderLightExecutor").size();
    ThunderBoltStep(bolt);
    EXPECT_EQ(Named(1, "EffectThunderLightExecutor").size(), lights);
    FrozenPlayersMask = 0;
    ThunderBoltStep(bolt);
    EXPECT_EQ(Named(1, "EffectThunderLightExecutor").size(), lights + 32);
    for (Task* t : Named(1, "EffectThunderLightExecutor")) TaskFree(t);
    TaskFree(bolt);
}

TEST_F(TwoPlayerVisuals, ThunderCallsFiveBoltsDownOnTheVictim) {
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    const auto before = Named(3, "EffectThunderExecutor").size();
    ThunderCreate(0);
    EXPECT_EQ(Named(3, "EffectThunderExecutor").size(), before + 5);
}

TEST_F(TwoPlayerVisuals, EctoplasmGlowsSpreadByCharacterAndFade) {
    // 0.98 to the 29th is about 0.557; times 0.6 it is 0.334, and times 255 about 85.2, hence 85
    // in the green byte.
    EXPECT_EQ((EctoplasmColour(0.5f, 0.6f * std::pow(0.98f, 29.0f), 0.7f) >> 8) & 0xFF, 85u);
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    KwVector centre;
    EffectTargetCentre(0, &centre);
    EXPECT_FLOAT_EQ(centre.y, WalkerPoint(ww_, 4).y) << "a walker's body centre";
    EctoplasmAuraCreate(0);
    const auto emitters = Named(2, "PlayerEffectEctoplasmExecutor");
    ASSERT_EQ(emitters.size(), 1u);
    for (int i = 0; i < 40; ++i) EctoplasmEmitterStep(emitters[0]);
    const auto glows = Named(3, "EffectEctoplasmExecutor");
    EXPECT_EQ(glows.size(), 40u);
    const float spread = 0.5f * 15.0f * w_->scale.x;
    for (Task* g : glows) {
        // Reads the position straight from byte 16 of the glow's work, so this offset has to
        // follow any change in that record's layout.
        const KwVector& p = *reinterpret_cast<const KwVector*>(reinterpret_cast<const char*>(g->auxWork) + 16);
        EXPECT_LE(std::fabs(p.x - centre.x), spread + 1e-3f);
        EXPECT_LE(std::fabs(p.z - centre.z), spread + 1e-3f);
    }
}

TEST_F(TwoPlayerVisuals, StormingHeartsComeAtTheirRateForTwoSeconds) {
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    StormingHeartCreate(1, 0, 0.72f);
    const auto generators = Named(2, "EffectGeneratorStormingHeartExecutor");
    ASSERT_EQ(generators.size(), 1u);
    Task* g = generators[0];
    std::size_t hearts = 0;
    int frames = 0;
    while (g->exec == StormingHeartGeneratorStep) {
        const auto before = Named(3, "EffectStormingHeartExecutor").size();
        StormingHeartGeneratorStep(g);
        // No heart is stepped in this loop, so none can end and the difference is exactly what
        // this frame made.
        const auto made = Named(3, "EffectStormingHeartExecutor").size() - before;
        EXPECT_LE(made, 1u);
        hearts += made;
        ++frames;
    }
    // 0.72 hearts a frame over 120 frames is 86.4, which leaves 86 whole hearts.
    EXPECT_EQ(hearts, 86u);
    EXPECT_EQ(frames, 121) << "120 frames of hearts, then the generator ends";
    // A heart lives 20 frames after its delay, then fades from 0.9 to -1 in 38.
    Task* heart = Named(3, "EffectStormingHeartExecutor").front();
    int life = 0;
    while (heart->exec == StormingHeartStep && life < 200) StormingHeartStep(heart), ++life;
    // The bounds are 59 and 69 updates, which leaves up to ten frames for the heart's own delay.
    EXPECT_GE(life, 21 + 38);
    EXPECT_LE(life, 21 + 38 + 10);
}

TEST_F(TwoPlayerVisuals, SpearsComeInTwoWavesAndRestOnTheVictim) {
    // The samples fit three frames per index plus 12 more from index 5 on: 4 gives 12, 5 gives 15
    // + 12 = 27 and 11 gives 33 + 12 = 45.
    const std::pair<int, int> delays[] = {{0, 0}, {1, 3}, {4, 12}, {5, 27}, {11, 45}};
    for (const auto& [index, delay] : delays) EXPECT_EQ(VorraSpearDelay(index), delay) << index;
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    VorraSpearCreate(1, 0);
    const auto spears = Named(3, "EffectVorraSpearExecutor");
    ASSERT_EQ(spears.size(), 12u);
    KwVector centre;
    EffectTargetCentre(0, &centre);
    for (Task* spear : spears) {
        EXPECT_NEAR(EffLength(EffSub(ModelEffectPosition(spear), centre)), 48.0f, 1e-3f) << "48 units out";
    }
    // The first spear (created last) flies in 8 frames and rests on the centre.
    Task* first = spears.front();
    // Picks the spear with no delay by its timer, so the test does not depend on the list order.
    for (Task* s : spears)
        if (ModelEffectTimer(s) == 0) first = s;
    for (int i = 0; i < 8; ++i) VorraSpearStep(first);
    EXPECT_NEAR(EffLength(EffSub(ModelEffectPosition(first), centre)), 0.0f, 1e-3f);
}

TEST_F(TwoPlayerVisuals, TheWindCutterSwirlsSixBladesAndFourRings) {
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    WindCutterEffectCreate(0, 1);
    const auto parts = Named(3, "EffectWindCutterExecutor");
    ASSERT_EQ(parts.size(), 10u);
    int rings = 0;
    for (Task* t : parts) {
        // Blades and rings share one task name and differ only in exec. It has to be read before
        // the loop below, which runs until exec has become TaskFree.
        const bool ring = t->exec == WindCutterRingStep;
        rings += ring;
        int life = 0;
        while (t->exec != TaskFree && life < 300) t->exec(t), ++life;
        // A ring lasts 120 updates; a blade up to 14 + 20 and then fades.
        if (ring) EXPECT_EQ(life, 121);
        else EXPECT_LE(life, 15 + 21 + 16);
    }
    EXPECT_EQ(rings, 4);
}

TEST(EctoplasmSquare, NothingAtOrBehindTheCameraPlane) {
    // With an identity matrix the points below are already in camera space, where the view runs
    // toward negative z.
    kwResetMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    EctoplasmScreenQuad q;
    EXPECT_FALSE(EctoplasmProject({0, 0, 0}, false, &q));
    EXPECT_FALSE(EctoplasmProject({0, 0, 10}, false, &q));
    ASSERT_TRUE(EctoplasmProject({0, 0, -25}, false, &q));
    EXPECT_FLOAT_EQ(0.5f * (q.x0 + q.x1), 320.0f);
    EXPECT_FLOAT_EQ(0.5f * (q.y0 + q.y1), 240.0f);
    EctoplasmScreenQuad split;
    ASSERT_TRUE(EctoplasmProject({0, 0, -25}, true, &split));
    // Twice as wide, up to the rounding of the screen values an earlier test may have set.
    EXPECT_NEAR(split.x1 - split.x0, 2.0f * (q.x1 - q.x0), 1e-3f) << "twice as wide on a half screen";
}

} // namespace
} // namespace walkertest
