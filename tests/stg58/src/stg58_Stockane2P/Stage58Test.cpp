// Stage 58: the battle track's cue in the start pose, and the barrier laser:
// its ends and capsule by scale x, the sweep by scale y and z, one flash at
// the first touch and dust for 33 updates after it, and beams of lasers made
// one after the other on alternate frames.
#include "src/stg58_Stockane2P/Stage58.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/StageModule/BgmStart.h"
#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "src/stg08_Vaultrin/Stage08.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests drive the laser by hand instead of through the task system: Laser creates and
// initialises one, and Update writes a touch into its child's collision record, runs its exec and
// wipes the touch again. What the laser does in return is read from its work and from the flashes
// that the replaced LightBombHook collects in Flashes. SetUp swaps two global hooks that TearDown
// must put back, since they outlive the fixture. The music test needs no laser; it writes the game
// state and start counters itself and reads the queued track name.
class Stage58World : public stage42test::Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
        hook_ = LightBombHook;
        // The list is a function static and outlives each test, so without this a flash from an
        // earlier test would be counted in the next.
        Flashes().clear();
        // The hook is a plain function pointer, so the lambda can't capture the fixture; it
        // reaches its storage through the static Flashes instead.
        LightBombHook = [](const KwVector* at, const KwVector*, float size, float) {
            Flashes().push_back({at->x, at->y, at->z, size});
        };
    }
    void TearDown() override {
        LightBombHook = hook_;
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        // The music test leaves its last phase and frame in these globals; -1 keeps them from
        // reaching a later test.
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
    }
    struct Flash {
        float x, y, z, size;
    };
    static std::vector<Flash>& Flashes() {
        static std::vector<Flash> flashes;
        return flashes;
    }
    // A laser at the point (no placement status: the player beside it keeps it in range).
    static Task* Laser(const TaskVector& at, const TaskVector& scale) {
        Task* t = TaskCreateWithWork(2, "LAZER", LAZER, TaskWithWork);
        if (!t) return nullptr;
        t->work->position = at;
        t->work->scale = scale;
        // Position and scale are written before this first run, so the laser's initialisation
        // already sees its final placement.
        LAZER(t);
        return t;
    }
    // One update of the laser, its beam touched by the task this update or not.
    static void Update(Task* laser, Task* toucher) {
        LazerWork* l = BarrierLazerOf(laser);
        // The child appears only with the first update, so rec is null before that and a touch
        // asked for then is silently dropped. A test that needs a touch must first run one
        // untouched update.
        CollisionRecord* rec = l && l->child && l->child->work ? l->child->work->collision : nullptr;
        if (toucher && rec) {
            rec->flags |= ColliRecTouched;
            // Index 2 is the beam's capsule, the shape whose reach the scale test reads from
            // shapes[2].
            rec->lastMyShape = 2;
            rec->hits[0].other = toucher;
        }
        laser->exec(laser);
        if (rec) {
            // The touch must not outlast this update, or a later call with a null toucher would
            // still count as touched. The cast brings the int that ~ yields back to the width of
            // the flags.
            rec->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
            rec->lastMyShape = -1;
            rec->hits[0].other = nullptr;
        }
    }
    int (*saved_)() = nullptr;
    void (*hook_)(const KwVector*, const KwVector*, float, float) = nullptr;
};

// One row meets all the conditions: StatePlay, phase 1, frame 26. The others miss by a single
// condition, such as frame 25 or 27, phase 2 or 0, or StateFadeIn, so a rule that dropped one of
// them would fail here.
TEST_F(Stage58World, TheTrackStartsOnlyAtStateOneFrame26) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    Task* task = StageMusicTaskCreate(&Stage58MusicRule);
    ASSERT_NE(task, nullptr);
    const struct {
        int state, phase, frame;
        bool starts;
    } steps[] = {
        {StatePlay, 1, 25, false}, {StatePlay, 1, 26, true},    {StatePlay, 1, 27, false},
        {StatePlay, 2, 26, false}, {StatePlay, 0, 26, false},   {StateFadeIn, 1, 26, false},
    };
    for (const auto& s : steps) {
        GameState = s.state;
        p0->work->mode = p1->work->mode = 54;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        // Clearing the name before each call means that a row sees only what its own call queued,
        // not the track left by the row that started it.
        BgmDeferredName[0] = '\0';
        BgmStartExec(task);
        EXPECT_EQ(std::string(BgmDeferredName), s.starts ? "btl_bo.adx" : "")
            << "state " << s.state << " phase " << s.phase << " frame " << s.frame;
    }
    TaskFree(task);
}

// In these rows the half length is 10 * (1 + scale x): 0 gives 10, 1 gives 20 and 4 gives 50. The
// sweep needs both y and z, as {4, 0, 3} and {1, 20, 0} stay still.
TEST_F(Stage58World, TheEndsAndCapsuleFollowScaleXAndTheSweepScaleYAndZ) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 30}), nullptr);
    const struct {
        TaskVector scale;
        float half;
        bool sweeps;
    } cases[] = {{{0, 0, 0}, 10.0f, false}, {{4, 0, 3}, 50.0f, false}, {{1, 20, 0}, 20.0f, false},
                 {{1, 20, 3}, 20.0f, true}};
    for (const auto& c : cases) {
        Task* laser = Laser({0, 10, 0}, c.scale);
        ASSERT_NE(laser, nullptr);
        float most = 0.0f;
        for (int i = 0; i < 40; ++i) {
            ++GameFrameCount;
            Update(laser, nullptr);
            // The largest swing over 40 frames is kept because the sweep at one single frame may
            // be close to zero even for a moving beam.
            most = std::fmax(most, std::fabs(BarrierLazerOf(laser)->sweep));
        }
        const LazerWork* l = BarrierLazerOf(laser);
        EXPECT_FLOAT_EQ(l->endALocal.x, c.half);
        EXPECT_FLOAT_EQ(l->endBLocal.x, -c.half);
        ASSERT_NE(l->child, nullptr) << "the collision child from the first update";
        EXPECT_FLOAT_EQ(l->shapes[2].b, c.half) << "the capsule reaches both ends";
        EXPECT_EQ(most > 1.0f, c.sweeps) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        // Scale y bounds the swing: 20 for the last row, and practically nothing where y is 0.
        EXPECT_LE(most, c.scale.y + 0.001f);
        TaskFree(laser);
    }
}

TEST_F(Stage58World, OneFlashAtTheFirstTouchAndDustFor33UpdatesAfterIt) {
    Task* player = stage42test::Player(0, {0, 10, 2});
    Task* laser = Laser({0, 10, 0}, {2, 0, 0});
    ASSERT_TRUE(player && laser);
    // This untouched update creates the collision child, without which the touches below would
    // have no record to be written to.
    Update(laser, nullptr);
    // Touched for five updates, then let go: the cool-down holds at 38, then
    // counts down; the dust rises while it is above 5.
    std::vector<int> cooldowns;
    for (int i = 0; i < 5; ++i) {
        Update(laser, player);
        cooldowns.push_back(laser->work->id);
    }
    EXPECT_EQ(cooldowns, (std::vector<int>{38, 38, 38, 38, 38}));
    ASSERT_EQ(Flashes().size(), 1u) << "one flash, at the first touch";
    EXPECT_FLOAT_EQ(Flashes()[0].size, 8.0f);
    EXPECT_FLOAT_EQ(Flashes()[0].z, 2.0f) << "where the player touched";
    int dusty = 0;
    for (int i = 0; i < 60; ++i) {
        const int before = laser->work->id;
        Update(laser, nullptr);
        // The value before the update runs 38, 37, ... down to 6, which is 33 updates above 5.
        // Five more bring it to 0, and the remaining 22 show that it stays there.
        if (before > 5) ++dusty;
    }
    EXPECT_EQ(dusty, 33);
    EXPECT_EQ(laser->work->id, 0);
    Update(laser, player);
    EXPECT_EQ(Flashes().size(), 2u) << "a new touch after the cool-down flashes again";
}

TEST_F(Stage58World, LasersMadeOneAfterTheOtherShowTheirBeamsOnAlternateFrames) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 30}), nullptr);
    Task* a = Laser({0, 10, 0}, {0, 0, 0});
    Task* b = Laser({0, 10, 50}, {0, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->work->mode, b->work->mode);
    for (std::uint32_t frame : {0u, 1u, 2u, 7u}) {
        EXPECT_NE(BarrierLazerBeamShown(a->work->mode, frame), BarrierLazerBeamShown(b->work->mode, frame)) << frame;
    }
    // The loop would also pass with the two modes swapped; these two lines fix which one shows on
    // an odd frame.
    EXPECT_TRUE(BarrierLazerBeamShown(0, 1));
    EXPECT_FALSE(BarrierLazerBeamShown(1, 1));
}

} // namespace
