// Stage 06's objects: the propeller pad's bounce, the land pieces' size
// classes and walk-through parts, the drum broken by its link, the fire
// statue's puffs and stop, the swarm's size and the two-player music cue.
#include "src/stg06_Craveny/Stage06.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "src/stg05_Gravick/Stage05.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using stage42test::Stage42World;
using stage42test::TasksNamed;

// A clean world with the land's buffers (the pieces enter dynamic land) and
// player 1 at the origin, so that objects near it stay in range.
class Stage06World : public Stage42World {
protected:
    // The land buffers and the empty link table have to be ready before a test places objects,
    // since the pieces enter the land and the drums join the table.
    void SetUp() override {
        Stage42World::SetUp();
        LandBuffersAlloc();
        ObjLinkClear();
        player_ = stage42test::Player(0, {0, 0, 0});
        ASSERT_NE(player_, nullptr);
    }
    // The land buffers are freed last, after the base class has taken its world down.
    void TearDown() override {
        ObjLinkClear();
        Stage42World::TearDown();
        LandBuffersFree();
    }
    Task* player_ = nullptr;
};

// Creates a task at level 2 with the init as its function but, unlike a direct init call, does not
// run it. The first TaskRunLevel(2) runs the init, and it is the next one that runs the object's
// own update. Scale and rotation carry the object's settings, such as a drum's link group in
// rotation z.
Task* Placed(TaskFunc init, const TaskVector& at, const TaskVector& scale = {0, 0, 0}, std::int32_t rx = 0,
             std::int32_t ry = 0, std::int32_t rz = 0) {
    Task* task = TaskCreateWithWork(2, "placed", init, TaskWithWork);
    if (!task) return nullptr;
    task->work->position = at;
    task->work->scale = scale;
    task->work->rotation[0] = rx;
    task->work->rotation[1] = ry;
    task->work->rotation[2] = rz;
    return task;
}

// The upward speed is 0.7 of the whole incoming speed, at least 1, plus 0.1. A drop of (3, -4, 0)
// has length 5, so it leaves at 3.6 upwards, and its 3 across is turned round and cut to 0.4.
TEST(PropellerPad, ThrowsOnlyFallingPlayersAndLimitsFastDrops) {
    const struct {
        const char* what;
        KwVector v;
        bool thrown, turned;
        KwVector out;
    } cases[] = {
        {"rising: not thrown", {0.3f, 1.5f, 0.0f}, false, false, {0, 0, 0}},
        {"slow drop: heading kept, horizontal reversed", {0.3f, -1.0f, 0.4f}, true, false, {-0.3f, 0.0f, -0.4f}},
        {"fast drop, fast across: 0.4 away", {3.0f, -4.0f, 0.0f}, true, true, {-0.4f, 3.6f, 0.0f}},
        {"fast drop, slow across: 0.2 away", {0.0f, -3.0f, 0.3f}, true, true, {0.0f, 0.0f, -0.2f}},
        {"fast drop, straight down: nothing across", {0.0f, -3.0f, 0.005f}, true, true, {0.0f, 2.2f, -0.005f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PadBounce b = PropellerPadBounce(c.v);
        EXPECT_EQ(b.thrown, c.thrown);
        const float l = std::sqrt(c.v.x * c.v.x + c.v.y * c.v.y + c.v.z * c.v.z);
        // The spin is set even when the player is rising and is not thrown.
        EXPECT_NEAR(b.spin, 0.7f * l, 1e-5f);
        if (!c.thrown) continue;
        EXPECT_EQ(b.turned, c.turned);
        EXPECT_NEAR(b.velocity.x, c.out.x, 1e-4f);
        // The expected height speed is worked out here, not read from the table. For the slow
        // drop, 0.7 times 1.118 is below 1, so the result is 1.1.
        EXPECT_NEAR(b.velocity.y, std::max(0.7f * l, 1.0f) + 0.1f, 1e-4f) << "at least 1.1 up";
        EXPECT_NEAR(b.velocity.z, c.out.z, 1e-4f);
    }
}

// The pad rests 19 above its base, and its scale x of 20 raises the ceiling to 70.
TEST_F(Stage06World, APadRestsOnItsBaseAndStandsStillInTheTimeStop) {
    Task* pad = Placed(PNP, {0, 0, 0}, {20.0f, 0, 0});
    TaskRunLevel(2);
    ASSERT_EQ(pad->exec, PropellerPadExec);
    PropellerPadWork* p = PropellerPadWorkOf(pad);
    ASSERT_NE(p, nullptr);
    // Gives the pad 120 updates to settle before its height is read.
    for (int i = 0; i < 120; ++i) TaskRunLevel(2);
    EXPECT_NEAR(pad->work->position.y, 19.0f, 1e-3f) << "at rest on base + 19";
    // The speed is set just before the freeze. It must have no effect while GameFreeze is set, and
    // afterwards it may lift the pad no higher than the ceiling.
    p->verticalSpeed = 3.0f;
    GameFreeze = 1;
    TaskRunLevel(2);
    EXPECT_NEAR(pad->work->position.y, 19.0f, 1e-3f) << "no touch, no motion in the time stop";
    GameFreeze = 0;
    for (int i = 0; i < 30; ++i) TaskRunLevel(2);
    EXPECT_LE(pad->work->position.y, 50.0f + 20.0f + 1e-3f) << "never above the ceiling";
    EXPECT_NE(p->spin, 0) << "its own motion spins the propeller";
}

// The argument has 15 added before it is classed, so 4 counts as 19. The cases show class limits
// between 19 and 21, between 9 and 19, and between 2 and 9, with bit 0 set in each class.
TEST(CravenyLand, SizeClassesFromTheRadiusPlusFifteen) {
    EXPECT_EQ(CravenyLandFlags(4.0f), 1u | 0x20000000u) << "r 19";
    EXPECT_EQ(CravenyLandFlags(6.0f), 1u) << "r 21";
    EXPECT_EQ(CravenyLandFlags(-6.0f), 1u | 0x40000000u) << "r 9";
    EXPECT_EQ(CravenyLandFlags(-13.0f), 1u | 0x60000000u) << "r 2";
}

// Solid pieces get an entry in the dynamic land, with flag 0x100 telling whether a player is near
// enough for it to count. The turning parts get neither a land entry nor collision.
TEST_F(Stage06World, SolidPiecesEnterLandWhileTheWalkThroughPartsHaveNone) {
    Task* solid = Placed(RAILOBJA, {20, 0, 0});
    Task* turning = Placed(RAILOBJBL, {-50, 0, 0}, {3.0f, 0, 0});
    TaskRunLevel(2);
    EXPECT_TRUE(CravenyLandHasEntry(solid));
    EXPECT_NE(solid->work->flags & 0x100, 0) << "a player is near";
    EXPECT_FALSE(CravenyLandHasEntry(turning));
    EXPECT_EQ(turning->work->collision, nullptr) << "walked through";
    // Scale x is in degrees, and 182.04445 is 65536 / 360. Three degrees come to 546.13, cut to
    // 546 units.
    const auto step = static_cast<std::uint16_t>(static_cast<int>(3.0f * 182.04445f));
    EXPECT_EQ(turning->work->timer, 0) << "the init turns nothing";
    TaskRunLevel(2);
    EXPECT_EQ(turning->work->timer, step) << "three degrees an update";
    GameFreeze = 1;
    TaskRunLevel(2);
    EXPECT_EQ(turning->work->timer, step)
        << "the turning parts stand still in the time stop";
    GameFreeze = 0;
    Task* far = Placed(MOASIBA, {300, 0, 0});
    // The first run is the piece's init and the second its update.
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_TRUE(CravenyLandHasEntry(far));
    EXPECT_EQ(far->work->flags & 0x100, 0) << "nobody near: its entry does not count";
    TaskFree(far);
    TaskFree(solid);
    // The turning piece is still alive here, but it has no land entry, so the count falls to 0.
    EXPECT_EQ(DynamicLandCount, 0) << "its land entry leaves with it";
}

// Rotation z is the link group, 5 for one drum and 6 for the other, so that breaking the first can
// be shown to leave the second alone.
TEST_F(Stage06World, ADrumBreaksByItsLinkWithoutATouchAndGivesPoints) {
    Task* drum = Placed(DRMCN, {0, 0, 0}, {0, 0, 0}, 0, 0, 5);
    Task* other = Placed(DRMCN, {40, 0, 0}, {0, 0, 0}, 0, 0, 6);
    TaskRunLevel(2);
    ASSERT_EQ(drum->exec, CravenyDrumExec);
    const std::uint32_t before = Score;
    // Player 1 walks into it without attacking: it stays.
    player_->work->position = {0, 0, 8.0f};
    // The player is registered first, the drum's update comes next, and ColliUpdate then matches
    // what was registered. A hit can therefore be read by the drum on its next update at the
    // earliest.
    for (int i = 0; i < 3; ++i) {
        ColliRegister(player_);
        TaskRunLevel(2);
        ColliUpdate();
    }
    // Proves that the contact took place; without it, an intact drum could simply mean a miss.
    ASSERT_NE(ColliGetPlayerHitTask(drum), nullptr) << "the touch reached the drum";
    TaskRunLevel(2);
    EXPECT_EQ(drum->work->id, 0) << "touched without an attack: intact";
    player_->work->position = {0, 0, 0};
    // A firing object of group 5 hands every word of its group its position.
    static const KwVector burst = {0, 9, 0};
    for (ObjLinkRow& row : ObjLinkTable)
        if (row.word && row.key == 5) *row.word = &burst;
    TaskRunLevel(2);
    EXPECT_EQ(drum->work->id, 1) << "broken by the link";
    EXPECT_EQ(other->work->id, 0) << "another group's drum stays";
    EXPECT_EQ(Score, before + 20u);
    for (int i = 0; i < 5; ++i) TaskRunLevel(2);
    // The end may show as a dying task or as TaskFree waiting in exec for the next run, so either
    // is accepted.
    EXPECT_TRUE(TaskIsDying(drum) || drum->exec == TaskFree) << "ended after its fragments";
}

// Rotation z sets the interval: 0 puffs on each update, while 3 gives three puffs in twelve, one
// in four. Rotation x of 1 keeps the statue stopped.
TEST_F(Stage06World, AStatuePuffsAtItsIntervalAndAStoppedOneStaysQuiet) {
    const struct {
        std::int32_t rz;
        int puffs;  // in 12 firing updates
    } cases[] = {{0, 12}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rz);
        // This also frees the player made by the fixture, so a new one has to follow.
        TaskFreeAll();
        player_ = stage42test::Player(0, {0, 0, 0});
        Task* statue = Placed(FIRZIZ, {0, 0, 0}, {0, 0, 0}, 0, 0, c.rz);
        TaskRunLevel(2);
        ASSERT_EQ(statue->exec, CravenyStatueExec);
        // Opening (44 updates) and the wait (30), then it fires.
        for (int i = 0; i < 74; ++i) TaskRunLevel(2);
        EXPECT_EQ(statue->work->mode, CravenyStatueFiring);
        EXPECT_EQ(CravenyStatueWorkOf(statue)->lid, CravenyLidOpen);
        int puffs = 0;
        for (int i = 0; i < 12; ++i) {
            // The clock is set by hand from 0 to 11, which gives each case the same frames to puff
            // on.
            ClockFrameCount = static_cast<std::uint32_t>(i);
            const auto before = TasksNamed(3, "JizooFireExec").size();
            TaskRunLevel(2);
            // The puffs are level 3 tasks and only level 2 is run, so none of them ends in between
            // and the difference is the number newly made.
            puffs += static_cast<int>(TasksNamed(3, "JizooFireExec").size() - before);
        }
        EXPECT_EQ(puffs, c.puffs);
    }
    TaskFreeAll();
    player_ = stage42test::Player(0, {0, 0, 0});
    Task* stopped = Placed(FIRZIZ, {0, 0, 0}, {0, 0, 0}, 1, 0, 0);
    // Far more than the 74 updates a free statue needs before firing, so the silence comes from
    // the stop.
    for (int i = 0; i < 200; ++i) TaskRunLevel(2);
    const CravenyStatueWork* s = CravenyStatueWorkOf(stopped);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->stopper, CravenyStopperOut);
    EXPECT_EQ(s->lid, 0);
    EXPECT_EQ(s->quiet, CravenyStatueQuiet);
    EXPECT_TRUE(TasksNamed(3, "JizooFireExec").empty());
    // Released: 300 quiet updates, the stopper slides out over 30, then it opens.
    stopped->work->rotation[0] = 0;
    for (int i = 0; i < 300; ++i) TaskRunLevel(2);
    EXPECT_FLOAT_EQ(s->stopper, CravenyStopperOut);
    // One update more than the 30 of the slide, so that the stopper has fully arrived at 0.
    for (int i = 0; i < 31; ++i) TaskRunLevel(2);
    EXPECT_EQ(s->stopper, 0.0f);
    EXPECT_EQ(stopped->work->mode, CravenyStatueFiring);
}

// A setting of 0x3FF yields 256 members. After five updates no member may move faster than 3,
// measured over all three axes, with a little room for rounding.
TEST_F(Stage06World, ASwarmOfTheLargestCountHas256Members) {
    Task* swarm = Placed(CravenySwarmInit, {0, 0, 0}, {50, 20, 50}, 0x3FF);
    TaskRunLevel(2);
    const SwarmWork* s = SwarmWorkOf(swarm);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 256);
    for (int i = 0; i < 5; ++i) TaskRunLevel(2);
    for (int i = 0; i < s->count; ++i) {
        const SwarmMember& m = s->members[i];
        const float v = std::sqrt(m.velocity[0] * m.velocity[0] + m.velocity[1] * m.velocity[1] +
                                  m.velocity[2] * m.velocity[2]);
        // ASSERT stops at the first member that is too fast, instead of reporting up to 256
        // failures.
        ASSERT_LE(v, 3.0f + 1e-4f);
    }
    TaskFree(swarm);
}

class Stage06Music : public Stage42World {
protected:
    // The hook is a global function pointer, so the old one is kept for TearDown. The deferred
    // name starts empty because the test reads a filled name as a start of the music.
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        TwoPlayerStartCountdown = 0;
        Stage42World::TearDown();
    }
    int (*saved_)() = nullptr;
};

// Runs the countdown from 244 to 150 with both players in mode 54. The music must be asked for at
// 198 and not again below it.
TEST_F(Stage06Music, TwoPlayersHearTheMusicOnceTheCountdownShows198) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    Task* task = StageMusicTaskCreate(&Stage06MusicRule);
    ASSERT_NE(task, nullptr);
    p0->work->mode = p1->work->mode = 54;
    GameState = StatePlay;
    int starts = 0;
    for (std::int32_t count = 244; count >= 150; --count) {
        TwoPlayerStartCountdown = count;
        BgmStartExec(task);
        if (BgmDeferredName[0]) {
            ++starts;
            EXPECT_EQ(count, 198);
            EXPECT_EQ(std::string(BgmDeferredName), "c_rave.adx");
            // Cleared after each start, so that a second request would be seen and counted.
            BgmDeferredName[0] = '\0';
        }
    }
    EXPECT_EQ(starts, 1);
    TaskFree(task);
}

} // namespace

namespace {

// The height comes from the player of the given screen, and the camera's height passed in is the
// fallback when that screen has no player. Player 1 standing at 12 therefore changes screen 0 but
// not screen 1.
TEST_F(Stage42World, TheBackdropStandsOnTheScreensPlayerOrItsCamera) {
    EXPECT_FLOAT_EQ(Stage06BackdropHeight(0, 75.0f), 75.0f) << "no player yet: the camera's height";
    EXPECT_FLOAT_EQ(Stage06BackdropHeight(1, -20.0f), -20.0f);
    ASSERT_NE(stage42test::Player(0, {0, 12.0f, 0}), nullptr);
    EXPECT_FLOAT_EQ(Stage06BackdropHeight(0, 75.0f), 12.0f);
    EXPECT_FLOAT_EQ(Stage06BackdropHeight(1, -20.0f), -20.0f) << "screen 2 has no player";
}

// The scroll is the frame count times one or two, wrapped at 512: 600 on the first layer and 300
// doubled on the second both leave 88.
TEST(Stage06Layers, TheSecondLayerScrollsTwiceAsFastAndBothWrapAt512) {
    EXPECT_EQ(Stage06LayerScroll(0, 100), 100);
    EXPECT_EQ(Stage06LayerScroll(1, 100), 200);
    EXPECT_EQ(Stage06LayerScroll(0, 600), 88);
    EXPECT_EQ(Stage06LayerScroll(1, 300), 88);
}

} // namespace

namespace {

TEST(Stage06List, TheRowsTheSampleTreePlacesNameTheirObjects) {
    // The highest row read below is 84, so a shorter list has to stop the test before the
    // indexing.
    ASSERT_EQ(Stage06ObjectList.count, 85u);
    const struct {
        std::uint16_t row;
        const char* name;
        TaskFunc init;
    } rows[] = {{38, "PNP", PNP},        {42, "DRMCN", DRMCN},   {43, "FIRZIZ", FIRZIZ}, {51, "RAILOBJA", RAILOBJA},
                {59, "MOVENTF", MOVENT}, {61, "MOASIBAF", MOASIBA}, {84, "KAZANI", CravenySwarmInit}};
    for (const auto& r : rows) {
        // The name and the init are checked separately because they can differ: row 59 is named
        // MOVENTF but uses MOVENT.
        EXPECT_STREQ(Stage06ObjectList.rows[r.row].name, r.name);
        EXPECT_EQ(Stage06ObjectList.rows[r.row].init, r.init) << r.name;
    }
    // The distance is stored squared: 1690000 is 1300 times 1300.
    EXPECT_FLOAT_EQ(Stage06ObjectList.rows[84].spawnDistSq, 1690000.0f);
    EXPECT_EQ(Stage06ObjectList.rows[84].clipFlags, 0x5);
}

} // namespace
