// Stage 05's own objects: the scenery's sway and its cooldown, the fire
// statue's puffs and put-out, the ornament's animal, the barrel's and shed's
// break, and the walls' land.
#include "tests/stg05/src/stg05_Gravick/Stage05TestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/stg28_Tombrel/Pyramid.h"

namespace {

using stage05test::Stage05World;
using stage42test::TasksNamed;

// Row numbers in Stage05ObjectList, which MakeObject and the placement entries use to pick the
// object. They have to follow any change in the order of that list.
constexpr int KakasiRow = 53, KusaRow = 54, StatueRow = 37, OrnamentRow = 52, DrumRow = 35, ShedRow = 40,
              SasiRow = 48, WallRow = 49;

// A kakasi with one player beside it as the possible hitter. Make chooses who the player is and
// what it is doing; Frame then plays single frames with or without a blow from it.
class Scenery : public Stage05World {
protected:
    Task* hitter = nullptr;
    Task* kakasi = nullptr;
    void Make(int character, std::uint8_t action) {
        hitter = stage42test::Player(0, {0.0f, 0.0f, 10.0f}, character);
        ASSERT_NE(hitter, nullptr);
        hitter->work->mode = action;
        kakasi = stage05test::MakeObject(KakasiRow, {0, 0, 0});
        ASSERT_NE(SceneryRecordOf(kakasi), nullptr);
    }
    // One frame of the scenery, struck by the player or not.
    void Frame(bool struck) {
        CollisionRecord* rec = kakasi->work->collision;
        // The hit list is emptied before the new hit goes in, so each frame is judged by its own
        // blow and not by one from the frame before.
        ColliResetHits(kakasi);
        if (struck) {
            // A blow takes both parts: the flag says the object was struck, and the hit entry says
            // by whom, which the scenery needs to tell one character and action from another.
            kakasi->work->flags |= 0x4;
            rec->hits[0] = {0, 0, 0, hitter};
        }
        SceneryExec(kakasi);
    }
};

TEST_F(Scenery, OnlyATreasureHunterStrikingSwaysIt) {
    // Characters 4 and 5 sway it with actions 71 to 76. The cases 70 and 77 lie just outside that
    // range, and characters 0 and 6 fail even with an action inside it.
    const struct {
        int character;
        std::uint8_t action;
        bool sways;
    } cases[] = {{4, 71, true}, {5, 76, true}, {4, 70, false}, {4, 77, false}, {0, 72, false}, {6, 72, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " action " << int(c.action));
        Make(c.character, c.action);
        Frame(true);
        EXPECT_EQ(SceneryRecordOf(kakasi)->swaySpeed != 0.0f, c.sways);
        TaskFree(kakasi);
        TaskFree(hitter);
    }
}

TEST_F(Scenery, HitsOnFollowingFramesDoNotRestartTheSwayUntilThirtyHitFreeFrames) {
    Make(4, 72);
    SceneryRecord* r = SceneryRecordOf(kakasi);
    // From rest, a kick shows as the offset of 0.07 after the frame's spring step.
    auto frameKicked = [&](bool struck) {
        // Puts the spring back to rest before each frame. Otherwise the sway left from the first
        // kick would still move the offset, and a new kick could not be told from the old motion.
        r->swaySpeed = r->swayOffset = 0.0f;
        Frame(struck);
        return r->swayOffset == 0.07f;
    };
    int kicks = frameKicked(true);
    EXPECT_EQ(kicks, 1);
    // Five more blows in a row add nothing, as each one only fills the cooldown again; work->id,
    // which holds it, is still full afterwards.
    for (int f = 0; f < 5; ++f) kicks += frameKicked(true);
    EXPECT_EQ(kicks, 1);
    EXPECT_EQ(kakasi->work->id, ScenerySwayCooldown);
    for (int f = 0; f < 29; ++f) kicks += frameKicked(false);
    // This blow comes one frame too early, so it gives no kick and also starts the wait over. That
    // is why the next loop runs all 30 frames instead of the one that was missing.
    kicks += frameKicked(true);
    EXPECT_EQ(kicks, 1) << "29 hit-free frames are not enough";
    for (int f = 0; f < 30; ++f) kicks += frameKicked(false);
    kicks += frameKicked(true);
    EXPECT_EQ(kicks, 2);
}

TEST_F(Scenery, TheSwaySwingsBothWaysAndFades) {
    Make(4, 72);
    Frame(true);
    // Both start at zero, so a sway that went only one way would leave one of them there and fail.
    float low = 0.0f, high = 0.0f;
    for (int f = 0; f < 400; ++f) {
        Frame(false);
        low = std::min(low, SceneryRecordOf(kakasi)->swayOffset);
        high = std::max(high, SceneryRecordOf(kakasi)->swayOffset);
    }
    EXPECT_LT(low, 0.0f);
    EXPECT_GT(high, 0.0f);
    // After 400 frames without a blow the spring has to be back within 0.001 of rest, which shows
    // the swing loses speed rather than going on for good.
    EXPECT_NEAR(SceneryRecordOf(kakasi)->swayOffset, 0.0f, 1e-3f);
}

TEST_F(Scenery, GrassNeverBlocksNorSways) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 10}, 4), nullptr);
    Task* kusa = stage05test::MakeObject(KusaRow, {0, 0, 0});
    ASSERT_NE(SceneryRecordOf(kusa), nullptr);
    EXPECT_EQ(kusa->work->collision, nullptr);
    // Grass has no collision record, so the flag is set by hand. SceneryExec must cope with a
    // struck flag and no hit list to look in.
    kusa->work->flags |= 0x4;
    SceneryExec(kusa);
    EXPECT_EQ(SceneryRecordOf(kusa)->swaySpeed, 0.0f);
    EXPECT_EQ(kusa->work->subMode, 3) << "turned about all three axes when drawn";
}

class Statues : public Stage05World {
protected:
    void SetUp() override {
        Stage05World::SetUp();
        ASSERT_NE(stage42test::Player(0, {0, 0, 100}), nullptr);
    }
    static int Puffs() { return static_cast<int>(TasksNamed(3, "JizooFireExec").size()); }
    // Frames of the statue until it burns with its lid open and its delay done.
    static void UntilPuffing(Task* statue) {
        // All three must hold before puffs can be counted: mode 1, burning; the lid fully open;
        // and the delay in work->id run out. After 200 frames it gives up, so callers check the
        // lid themselves.
        for (int f = 0; f < 200 && !(statue->work->mode == 1 && FireStatueRecordOf(statue)->opening == FireStatueOpen &&
                                     statue->work->id == 0);
             ++f) {
            ++ClockFrameCount;
            FireStatueExec(statue);
        }
    }
};

TEST_F(Statues, ABurningStatuePuffsEveryIntervalPlusOneFrames) {
    const struct {
        // The interval is the number of frames skipped between puffs. With 0 there is one in each
        // of the 40 frames; with 3 there is one in every four, so 10.
        int interval, puffs;
    } cases[] = {{0, 40}, {3, 10}};
    for (const auto& c : cases) {
        Task* statue = stage05test::MakeObject(StatueRow, {0, 0, 0}, 0, 0, c.interval);
        UntilPuffing(statue);
        ASSERT_EQ(FireStatueRecordOf(statue)->opening, FireStatueOpen);
        // Puffs from the warm-up or an earlier case may still be alive, so only the difference is
        // compared.
        const int before = Puffs();
        // The puffs follow the global frame clock, so it starts from a fixed value and is stepped
        // by hand once for each frame.
        ClockFrameCount = 1000;
        for (int f = 0; f < 40; ++f) {
            FireStatueExec(statue);
            ++ClockFrameCount;
        }
        EXPECT_EQ(Puffs() - before, c.puffs) << c.interval;
        TaskFree(statue);
    }
}

TEST_F(Statues, ADisabledStatueNeverOpens) {
    // The 1 in the first angle word is what disables the statue. 400 frames is twice the limit
    // UntilPuffing allows a working one.
    Task* statue = stage05test::MakeObject(StatueRow, {0, 0, 0}, 1, 0, 0);
    for (int f = 0; f < 400; ++f) {
        ++ClockFrameCount;
        FireStatueExec(statue);
    }
    EXPECT_EQ(FireStatueRecordOf(statue)->opening, 0);
    EXPECT_EQ(Puffs(), 0);
}

TEST_F(Statues, AStrikeStopsThePuffsAtOnceAndBurningResumesThreeHundredTenFramesLater) {
    Task* statue = stage05test::MakeObject(StatueRow, {0, 0, 0}, 0, 0, 0);
    UntilPuffing(statue);
    statue->work->flags |= 0x4;
    // The frame of the blow only changes the mode. The lid starts to close in the next one, by
    // 0xb6 a frame, which is why its opening is read between the two.
    FireStatueExec(statue);
    EXPECT_EQ(statue->work->mode, 2);
    const int closing = FireStatueRecordOf(statue)->opening;
    FireStatueExec(statue);
    EXPECT_EQ(FireStatueRecordOf(statue)->opening, closing - 0xb6);
    // Starts at 1 for the closing frame already run above, so the count begins just after the
    // blow.
    int frames = 1;
    while (statue->work->mode != 1 && frames < 1000) {
        FireStatueExec(statue);
        ++frames;
    }
    EXPECT_EQ(frames, 310);
}

TEST_F(Statues, APuffTouchingAnythingVanishes) {
    const KwVector at = {0, 10, 0}, v = {0, 0, 1};
    Task* puff = JizooFireCreate(&at, &v, 2.0f);
    ASSERT_NE(puff, nullptr);
    // The first frame has no touch and the puff must survive it; only then is the record marked as
    // touched.
    JizooFireExec(puff);
    ASSERT_EQ(Puffs(), 1);
    puff->work->collision->flags |= ColliRecTouched;
    JizooFireExec(puff);
    // Freed tasks are released late, so the count is taken once that has been done.
    MemDeferredRelease(1);
    EXPECT_EQ(Puffs(), 0);
}

class Ornament : public Stage05World {
protected:
    // Animals freed by the first lift of `placements` ornaments of that byte.
    int AnimalsFreed(std::int16_t byte, int placements, int lifts) {
        std::vector<SetEntry> rows(placements, SetEntry{OrnamentRow, 0, 0, byte, {0, 0, 0}, {0, 0, 0}});
        stage05test::Placed set;
        EXPECT_TRUE(set.Start(rows));
        int animals = 0;
        for (int i = 0; i < placements; ++i) {
            Task* t = TaskCreateWithWork(2, "PICKOR1", OrnamentInit, TaskWithWork | TaskWithVelocityWork);
            t->setStatus = &SetStatusTable[i];
            t->work->rotation[2] = byte;
            // Called by hand once the status entry and the chance byte are in place, because the
            // init reads what creation alone had not yet set.
            OrnamentInit(t);
            for (int l = 0; l < lifts; ++l) {
                t->work->flags |= ComObjCarried;
                // Animals already freed stay in the task list, so each lift counts only what it
                // added.
                const std::size_t before = TasksNamed(3, "Minimal_Exec").size();
                PyramidExec(t);
                animals += static_cast<int>(TasksNamed(3, "Minimal_Exec").size() - before);
                // One frame without the carried flag puts the ornament down. Without it the next
                // pass would be the same lift going on, not a new one.
                t->work->flags &= static_cast<std::uint16_t>(~ComObjCarried);
                PyramidExec(t);
            }
            TaskFree(t);
        }
        SetObjectKill();
        return animals;
    }
};

TEST_F(Ornament, TheFirstLiftFreesAnAnimalByItsChance) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 10}), nullptr);
    // A fixed seed makes the draws the same in every run, so the 95 percent case cannot fail by
    // chance.
    GameRandSeed(5);
    EXPECT_EQ(AnimalsFreed(0x0F, 20, 1), 0) << "no chance in the high nibble";
    EXPECT_EQ(AnimalsFreed(0xA0, 20, 1), 20) << "1.05: always";
    EXPECT_EQ(AnimalsFreed(0xA0, 5, 3), 5) << "only the first lift of a placement";
    // The high nibble sets the chance in steps of 0.1: A gives 1.05 and 9 gives 0.95. Of 200
    // ornaments about 190 should free an animal, and the bounds leave room around that while still
    // ruling out every one of them.
    const int freed = AnimalsFreed(0x90, 200, 1);
    EXPECT_GT(freed, 175) << "95 percent";
    EXPECT_LT(freed, 200);
}

TEST_F(Stage05World, ABarrelBreaksForAHundredPointsOnceAShedForNone) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 10}), nullptr);
    const struct {
        int row;
        std::uint32_t points;
    } cases[] = {{DrumRow, 100}, {ShedRow, 0}};
    for (const auto& c : cases) {
        // Placed with a nonzero link word: broken in its first frame.
        stage05test::Placed set;
        ASSERT_TRUE(set.Start({SetEntry{static_cast<std::uint16_t>(c.row), 0, 0, 3, {0, 0, 0}, {1.0f, 0, 0}}}));
        Score = 0;
        // Twenty frames leave time for the placement to spawn again if it were not marked as gone;
        // a second barrel would raise the score to 200.
        for (int f = 0; f < 20; ++f) {
            SetObjectExec(SetObjectTask);
            // The tasks are copied into a vector first, since a breaking prop may leave the task
            // list while the loop is running.
            const std::vector<Task*> props = TasksNamed(2, Stage05ObjectList.rows[c.row].name);
            for (Task* t : props) t->exec(t);
            MemDeferredRelease(1);
        }
        EXPECT_EQ(Score, c.points) << c.row;
        EXPECT_TRUE(TasksNamed(2, Stage05ObjectList.rows[c.row].name).empty()) << "gone for good";
        EXPECT_EQ(SetStatusTable[0].flags & (SetStatusActive | SetStatusAlive), 0);
        SetObjectKill();
    }
}

TEST_F(Stage05World, ABarrelBreaksOnlyOnAnAttack) {
    Task* player = stage42test::Player(0, {0, 0, 6});
    Task* drum = stage05test::MakeObject(DrumRow, {0, 0, 0});
    ASSERT_NE(drum->work->collision, nullptr);
    ColliResetHits(drum);
    drum->work->collision->flags |= ColliRecTouched;
    // The player is in the hit list but the struck flag 0x4 is not set, so the barrel sees contact
    // without an attack and its state in work->id stays 0.
    drum->work->collision->hits[0] = {0, 0, 0, player};
    drum->exec(drum);
    EXPECT_EQ(drum->work->id, 0) << "a plain touch";
    Task* shed = stage05test::MakeObject(ShedRow, {0, 0, 0});
    // Here it is the other way round: the flag alone, with no hitter named, is enough for the shed
    // to go to state 1.
    shed->work->flags |= 0x4;
    shed->exec(shed);
    EXPECT_EQ(shed->work->id, 1) << "a shed breaks on any hit";
}

TEST_F(Stage05World, WallsStandInTheLandWhileTheyLive) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 300}), nullptr);
    const int before = DynamicLandCount;
    Task* wall = stage05test::MakeObject(WallRow, {0, 0, 0});
    ASSERT_NE(KorWallLandNode(wall), nullptr);
    // The wall enters the moving land as soon as it is made, but flag 0x100, which makes it solid,
    // follows the nearest player: clear at 300 units, set once the player stands 20 away.
    EXPECT_EQ(DynamicLandCount, before + 1);
    KorWallExec(wall);
    EXPECT_EQ(wall->work->flags & 0x100, 0) << "far from every player: not solid";
    PlayerTaskWorks[0]->position = {0, 10, 20};
    KorWallExec(wall);
    EXPECT_NE(wall->work->flags & 0x100, 0);
    // Freeing the wall has to take its land entry out too, or the land would keep pointing at
    // freed memory.
    TaskFree(wall);
    EXPECT_EQ(DynamicLandCount, before);
}

TEST_F(Stage05World, KorsasiSpawnsItsChildOnce) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 10}), nullptr);
    const int before = DynamicLandCount;
    Task* sasi = stage05test::MakeObject(SasiRow, {0, 0, 0});
    ASSERT_NE(sasi->child, nullptr);
    // One entry for the object itself and one for its child.
    EXPECT_EQ(DynamicLandCount, before + 2);
    // The main task set up again (a respawn) while its child lives.
    KwObject* node = KorWallLandNode(sasi);
    // Undoes by hand what the first init made, the land entry before the memory it belongs to, so
    // the second init does not register or allocate on top of it. The child is left alone on
    // purpose.
    DynamicLandRemove(sasi, node);
    MemFree(sasi->userData.pointer, "o_gk_korwall", 1);
    sasi->userData.pointer = nullptr;
    KorSasiInit(sasi);
    int children = 0;
    // Stops at a null link or on coming back to the first child, so it counts correctly whether
    // the siblings form a ring or a plain list.
    for (Task* c = sasi->child; c; c = c->next == sasi->child ? nullptr : c->next) ++children;
    EXPECT_EQ(children, 1);
    TaskFree(sasi);
    // Freeing the parent takes the child along, and with it both land entries.
    EXPECT_EQ(DynamicLandCount, before);
}

TEST_F(Stage05World, GravestonesStandSolidAndSwingOutOfStep) {
    ASSERT_NE(stage42test::Player(0, {0, 0, 10}), nullptr);
    GameRandSeed(3);
    const int before = DynamicLandCount;
    Task* a = stage05test::MakeObject(41, {-10, 0, 0});
    Task* b = stage05test::MakeObject(41, {10, 0, 0}, 1);
    EXPECT_EQ(DynamicLandCount, before + 2);
    // The start phase is drawn at random below 60, so neighbouring stones do not swing together;
    // the fixed seed keeps these two draws different in every run.
    EXPECT_NE(a->work->timer, b->work->timer) << "their phases";
    EXPECT_LT(a->work->timer, 60);
    // The player at (0, 0, 10) is about 14.1 units from this stone at (-10, 0, 0), near enough to
    // make it solid.
    a->exec(a);
    EXPECT_NE(a->work->flags & 0x100, 0) << "a player within its radius + 5";
    TaskFree(a);
    TaskFree(b);
    EXPECT_EQ(DynamicLandCount, before);
}

} // namespace
