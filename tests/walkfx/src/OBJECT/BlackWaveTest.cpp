// The black waves: eleven rings, 14 frames apart, 32 frames each, drawn
// smaller with distance and at half size in two-player play; and the time
// stop's rings around their owner.
#include "graphics/kw/KwGcModel.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

#include "graphics/kw/KwViewport.h"
#include "src/OBJECT/TwoPlayerVisuals.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"
#include "tests/support/HunterPlayer.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/SolidTexture.h"

#include <set>
#include <vector>

namespace blackwavetest {
namespace {

// The factor drops with depth, but more slowly than the depth grows: from 25 to 100 units it only
// halves. The cases at -3 and -0.5 both give 2.0, the upper limit, and -1000 gives 0.2. Depth
// -25.9 must give the same factor as -25, so the fraction of a unit makes no difference there.
TEST(BlackWaveDepth, TheSizeFactorByDepthInFrontOfTheCamera) {
    struct Case {
        float viewZ, scale;
    };
    const Case cases[] = {
        {-25.0f, 1.0f}, {-100.0f, 0.5f}, {-3.0f, 2.0f}, {-1000.0f, 0.2f}, {-0.5f, 2.0f}, {-25.9f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(BlackWaveDepthScale(c.viewZ), c.scale, 1e-5f) << c.viewZ;
}

// Tasks, player slots and effect hooks are globals, so each test starts from empty task lists and
// puts the hooks and the play mode back afterwards.
class BlackWaves : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        PlayerSystemInit();
        WalkerEffectsConnect();
    }
    void TearDown() override {
        TaskFreeAll();
        TwoPlayerEffectHooks = {};
        TwoPlayerMode = 0;
    }
    // Children form a ring, so the walk stops when the next link is the first child again. A
    // generator without children gives an empty list.
    static std::vector<Task*> Waves(Task* generator) {
        std::vector<Task*> out;
        for (Task* c = generator->child; c; c = c->next == generator->child ? nullptr : c->next) out.push_back(c);
        return out;
    }
};

TEST_F(BlackWaves, ElevenWavesFourteenFramesApartThenTheGeneratorEnds) {
    ASSERT_NE(odytest::MakePlayer(1), nullptr);
    Task* generator = BlackWaveCreate();
    ASSERT_NE(generator, nullptr);
    BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->wavesLeft, 0) << "the work comes zeroed";
    // The fields are filled in before the first run of level 3, because the generator starts with
    // no waves left.
    g->attacker = 0, g->victim = 1, g->wavesLeft = 11, g->position = {1.0f, 2.0f, 3.0f};
    std::set<Task*> seen;
    std::vector<int> births;
    int frame = 0, lastAlive = 0;
    // A task that has ended keeps its memory until its next run, when TaskFree is what runs.
    // Leaving the loop at that moment keeps the generator readable for the checks below; the limit
    // of 400 stops a generator that never ends.
    while (generator->exec != TaskFree && frame < 400) {
        ++frame;
        TaskRunLevel(3);
        for (Task* w : Waves(generator)) {
            if (w->exec == TaskFree) {
                // An ended wave is forgotten because a later wave may be allocated at the same
                // address and must still count as a birth.
                seen.erase(w);
                continue;
            }
            lastAlive = frame;
            if (seen.insert(w).second) {
                births.push_back(frame);
                EXPECT_NE(w->displayOverFade, nullptr) << "drawn over the fade";
            }
        }
    }
    ASSERT_EQ(births.size(), 11u);
    EXPECT_LE(births[0], 2) << "the first wave comes at once";
    for (std::size_t i = 1; i < births.size(); ++i) EXPECT_EQ(births[i] - births[i - 1], 14) << i;
    EXPECT_EQ(generator->exec, TaskFree) << "the generator ends after its last wave";
    // The last wave has to live out its own frames, and the generator may outlast it by 3 frames
    // at most.
    EXPECT_GE(lastAlive, births.back() + 30);
    EXPECT_LE(frame - lastAlive, 3);
}

TEST_F(BlackWaves, AWaveGrowsForThirtyTwoUpdates) {
    ASSERT_NE(odytest::MakePlayer(1), nullptr);
    Task* generator = BlackWaveCreate();
    BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
    ASSERT_NE(g, nullptr);
    g->victim = 1, g->wavesLeft = 1;
    g->countdown = -1;  // the wave comes on the next update
    // The step is called directly instead of running the level, so the new wave has had no update
    // yet and the loop below counts all of them.
    BlackWaveGeneratorStep(generator);
    Task* wave = generator->child;
    ASSERT_NE(wave, nullptr);
    int updates = 0;
    while (wave->exec == BlackWaveStep && updates < 100) BlackWaveStep(wave), ++updates;
    EXPECT_EQ(updates, 32);
    EXPECT_EQ(wave->displayOverFade, nullptr) << "no longer drawn";
}

TEST_F(BlackWaves, TheGeneratorAndItsWavesGoWithTheVictim) {
    Task* victim = odytest::MakePlayer(1);
    ASSERT_NE(victim, nullptr);
    Task* generator = BlackWaveCreate();
    BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
    ASSERT_NE(g, nullptr);
    g->attacker = 0, g->victim = 1, g->wavesLeft = 11;
    // With births 14 frames apart and the first by frame 2, the second comes by frame 16 and the
    // third is not due within 20. The first wave, living 32 frames, is still there, which makes
    // two.
    for (int i = 0; i < 20; ++i) TaskRunLevel(3);
    EXPECT_EQ(Waves(generator).size(), 2u);
    TaskFree(victim);
    // The first run makes the generator notice that its victim is gone and mark itself; the second
    // run frees it together with its waves.
    TaskRunLevel(3);
    EXPECT_EQ(generator->exec, TaskFree);
    TaskRunLevel(3);
    EXPECT_EQ(TaskLevelHeads[3], nullptr) << "generator and waves freed";
}

TEST_F(BlackWaves, TheTimeStopSpreadsElevenRingsFromItsOwner) {
    Task* owner = odytest::MakePlayer(0);
    ASSERT_NE(owner, nullptr);
    CharacterWorkOf(owner)->bodyPoints[6] = {4.0f, 5.0f, 6.0f};
    TimeStopEffectCreate(0);
    // Level 3 was empty before the call, so its head is the generator just made.
    Task* generator = TaskLevelHeads[3];
    ASSERT_NE(generator, nullptr);
    const BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
    EXPECT_EQ(g->attacker, 0);
    EXPECT_EQ(g->victim, 0);
    EXPECT_EQ(g->wavesLeft, 11);
    EXPECT_FLOAT_EQ(g->position.x, 4.0f);
    EXPECT_FLOAT_EQ(g->position.z, 6.0f);
    // Without an owner there is nothing to spread from.
    TaskFreeAll();
    TimeStopEffectCreate(1);
    EXPECT_EQ(TaskLevelHeads[3], nullptr);
}

class BlackWavePixels : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the device is used.
        if (IsSkipped()) return;
        PlayerSystemInit();
        WalkerEffectsConnect();
        // The library's defaults, as the game starts with them (the blend of
        // translucent sprites: source alpha over inverse source alpha).
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        ResetViewport();
        kwResetMatrixStack();
        KwTexSurface* surface = odytest::SolidTextureSurface(94, 0xFFFFFFFFu);
        ASSERT_NE(surface, nullptr);
        names_[0] = {"wave", 0, kwAllocTextureMemEntry(surface)};
        ASSERT_NE(names_[0].memEntry, nullptr);
        GrumbolsWork* hunter = odytest::MakeHunterPlayer(0, 5, ZirraKind);
        ASSERT_NE(hunter, nullptr);
        // The hunter in slot 0, the attacker of the waves below, gets a plain white texture, so a
        // drawn ring shows as bright pixels on the black clear.
        hunter->effectTextures = &list_;
        ASSERT_NE(odytest::MakePlayer(1), nullptr);
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        TwoPlayerEffectHooks = {};
        ObjectPixelTest::TearDown();
    }
    // The white pixels of one wave at the view-space point after a clear.
    int WhitePixels(const KwVector& at) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        Task* generator = BlackWaveCreate();
        BlackWaveGenerator* g = BlackWaveGeneratorOf(generator);
        // A count of -1 marks a wave that could not be made, which no real picture gives, so the
        // checks on the counts fail.
        if (!g) return -1;
        g->attacker = 0, g->victim = 1, g->wavesLeft = 1, g->position = at;
        TaskRunLevel(3);
        TaskRunLevel(3);
        Task* wave = generator->child;
        if (!wave || !wave->displayOverFade) return -1;
        wave->displayOverFade(wave);
        // Freeing the generator takes its wave along, so the next call starts afresh; the pixels
        // already drawn stay readable.
        TaskFree(generator);
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) n += ctx_.Pixel(x, y)[0] > 200 ? 1 : 0;
        return n;
    }

    KwTexName names_[1] = {};
    TexList list_{{names_, 1}};
};

TEST_F(BlackWavePixels, NearerWavesAreLargerAndTwoPlayerWavesHalfSizeAndNoneBehindTheCamera) {
    // One update grew the ring by 0.3 to 1.3: at 25 units 83 x 83 of the
    // 640 x 480 screen, at 3 units (clamped to double) 166 x 166.
    const int far = WhitePixels({0.0f, 0.0f, -25.0f});
    const int near = WhitePixels({0.0f, 0.0f, -3.0f});
    // Over 64 x 64 pixels, 83 of 640 by 83 of 480 is about 8 x 11, or some 92 pixels. Double the
    // size covers four times the area, hence the bounds of 3 and 5 times.
    EXPECT_GT(far, 40);
    EXPECT_GT(near, 3 * far) << "twice as wide and high";
    EXPECT_LT(near, 5 * far);
    EXPECT_EQ(WhitePixels({0.0f, 0.0f, 25.0f}), 0) << "behind the camera";
    TwoPlayerMode = 1;
    const float colour = kwConstantMaterialColour[0];
    const int half = WhitePixels({0.0f, 0.0f, -3.0f});
    // Half of the doubled size is the size at 25 units again, so the count should be near the far
    // one; the wide bounds allow for edge pixels.
    EXPECT_GT(half * 3, far) << "the size of the far one";
    EXPECT_LT(half, 2 * far);
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[0], colour) << "the material colour put back";
}

} // namespace
} // namespace blackwavetest
