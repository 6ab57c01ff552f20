// The real game, headless, plays the sample stage with its effect slots: the
// bare player drops into the pool lane's water and splashes (the stage's
// splash slot: a column, drops and ripples), then a crate explodes beside the
// runner: the flash with its spray of sparks, the explosion puffs, the crate's
// fragments bouncing to rest, and an earth shake of the screen's camera.
#include <gtest/gtest.h>

#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/player/PlayerCore.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/land/TestLandCourse.h"

#include <filesystem>
#include <string>
#include <vector>

namespace headlesseffects {

using namespace testland;

// Frame runs inside the stage each frame and gathers what it sees into these statics; the test
// body reads them once play is over. Effects come and go, so the fields keep peaks, sums or flags
// that stay set rather than the latest state.
struct EffectsRun {
    static inline int frame = 0;
    static inline int splashColumns = 0;
    static inline int ripples = 0;
    static inline int particlesAfterSplash = 0;
    static inline int explodedAt = -1;
    static inline int sparksMost = 0;
    static inline bool flashSeen = false;
    static inline int fragmentsMost = 0;
    static inline int fragmentsResting = 0;
    static inline float shakeMost = 0.0f;
    static inline bool shakeEnded = false;
    static inline bool done = false;
    static inline bool texturesLoaded = false;

    // The crate: four pieces of one model around its centre.
    static inline EfCrash3DPart parts[4] = {};

    // Counts the tasks of level 3 alone that bear this name and are not dying. The list is
    // circular, so the walk ends when next is the head again; an empty list gives 0.
    static int Named(const char* name) {
        int n = 0;
        for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
            if (t->name && std::string(t->name) == name && !TaskIsDying(t)) ++n;
        return n;
    }
    static void Explode(const KwVector& at) {
        KwModel* piece = BombFireSphereModel();
        const KwVector offsets[4] = {{3, 3, 0}, {-3, 3, 0}, {0, 3, 3}, {0, 3, -3}};
        for (int i = 0; i < 4; ++i) parts[i] = {nullptr, piece, offsets[i], {0, 0, 0}};
        EfCrash3DObject(0, &at, parts, 4, 1.0f, 0.5f, at.y, nullptr, EfCrashDust | EfCrashPuffOnFloor);
        const KwVector still = {0, 0, 0};
        BombPtclCreate(&at, &still, 8.0f);
        // The flash goes through a stage hook that may be unset, in which case the other effects
        // still run.
        if (StageHooks.flash) StageHooks.flash(at.x, at.y + 5.0f, at.z, 10.0f, 3, 0.0f);
        EsShakeRadCreate(&at, 300.0f, 5.0f);
    }
    static void Frame() {
        ++frame;
        // Stays true once both packs have been seen loaded, even if they are released later.
        texturesLoaded = texturesLoaded || (BombTexList && BombTexList->textures[0].memEntry && SplashTexList &&
                                            SplashTexList->textures[0].memEntry);
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        // The frame count has already advanced here, so a player missing at exactly frame 3 or 90
        // would lose that step for good.
        if (!w || !cw) return;
        if (frame == 3) {
            // Over the pool's water, moving on: it falls in.
            w->position = {(PoolX0 + PoolX1) * 0.5f, 12.0f, (PoolZ0 + PoolZ1) * 0.5f};
            w->flags = 0;
            w->mode = 10;
            cw->localVelocity = {2.0f, 0.0f, 0.0f};
            PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {2.0f, 0.0f, 0.0f};
        }
        // A sum over frames: one column alive for five frames adds five, so only zero or more than
        // zero means anything. Ripples instead keep the most alive at one time.
        splashColumns += Named("Exec");
        ripples = std::max(ripples, Named("ObjectWaterripple"));
        // Sampled before the blast at frame 90, so the blast's own particles cannot be counted as
        // splash drops.
        if (frame == 60) particlesAfterSplash = ParticleLiveCount();
        if (frame == 90) {
            PlayerPlace(0, samplestage::Stage::playerStart, 0);
            const TaskVector& p = w->position;
            Explode({p.x + 20.0f, p.y, p.z});
            explodedAt = frame;
        }
        if (explodedAt < 0) return;
        flashSeen = flashSeen || Named("FlashManager") > 0;
        sparksMost = std::max(sparksMost, SpSparkState().live);
        fragmentsMost = std::max(fragmentsMost, EfCrash3DCount());
        int resting = 0;
        // Both tests are needed: a piece at the top of a bounce can have no vertical speed, and
        // one just touching the floor is still moving.
        for (const EfCrash3DFragment* f = EfCrash3DList; f; f = f->next)
            if (f->velocity.y == 0.0f && f->position.y == f->floor) ++resting;
        fragmentsResting = std::max(fragmentsResting, resting);
        const KwVector& o = CameraBlocks[0].shakeOffset;
        shakeMost = std::max(shakeMost, o.y);
        // The offset may still be zero just after the blast, so the first ten frames do not count:
        // with the blast at 90, the check begins at frame 101.
        if (frame > explodedAt + 10 && !EarthShakeManager && o.x == 0.0f && o.y == 0.0f) shakeEnded = true;
        // With the blast at 90 this is set at frame 351, which gives the pieces time to settle and
        // disappear.
        if (frame > explodedAt + 260) done = true;
    }
};

class HeadlessEffectsRun : public odytest::DemoStageRun {
protected:
    // The statics outlive each fixture, so they are cleared before Frame is hooked in.
    void SetUp() override {
        DemoStageRun::SetUp();
        EffectsRun::frame = 0;
        EffectsRun::splashColumns = EffectsRun::ripples = EffectsRun::particlesAfterSplash = 0;
        EffectsRun::explodedAt = -1;
        EffectsRun::sparksMost = EffectsRun::fragmentsMost = EffectsRun::fragmentsResting = 0;
        EffectsRun::flashSeen = EffectsRun::shakeEnded = EffectsRun::done = EffectsRun::texturesLoaded = false;
        EffectsRun::shakeMost = 0.0f;
        samplestage::Stage::effects = true;
        samplestage::Stage::everyFrame = EffectsRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        // Hooks are global and would otherwise carry over into a later test.
        StageHooks = {};
    }
};

TEST_F(HeadlessEffectsRun, SplashExplosionAndShake) {
    std::vector<DemoRecord> records(700);
    WriteDemo(records);
    // The stage's effect and splash textures.
    std::filesystem::create_directories(dir.path() / "resource" / "gd_PC" / "prs");
    // The packs must be in place before Play starts the stage that loads them.
    for (const char* pack : {"efftex_common.pak", "BSPLASH.pak"})
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / "prs" / pack,
                                   dir.path() / "resource" / "gd_PC" / "prs" / pack);
    ASSERT_TRUE(Play([] { return EffectsRun::done; }, 1200));
    EXPECT_TRUE(EffectsRun::texturesLoaded) << "the stage linked the effect and splash textures";
    EXPECT_GT(EffectsRun::splashColumns, 0) << "the water's splash column";
    // The splash's three rings; a player wading on may add one of its own
    // (a random ripple while moving in the water).
    EXPECT_GE(EffectsRun::ripples, 3) << "three ripples spread from the splash";
    EXPECT_LE(EffectsRun::ripples, 4);
    EXPECT_GT(EffectsRun::particlesAfterSplash, 0) << "drops fly";
    ASSERT_GE(EffectsRun::explodedAt, 0);
    EXPECT_TRUE(EffectsRun::flashSeen);
    EXPECT_EQ(EffectsRun::sparksMost, 51) << "the flash's spray";
    // One fragment for each entry of parts.
    EXPECT_EQ(EffectsRun::fragmentsMost, 4);
    EXPECT_GT(EffectsRun::fragmentsResting, 0) << "the pieces come to rest";
    EXPECT_GT(EffectsRun::shakeMost, 0.0f) << "the camera shook";
    EXPECT_TRUE(EffectsRun::shakeEnded) << "and stopped, its offset back at zero";
    // The pieces and their manager are gone by the end, which is why the counts above are peaks.
    EXPECT_EQ(EfCrash3DManager, nullptr);
}

} // namespace headlesseffects
