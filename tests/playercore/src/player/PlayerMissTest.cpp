// Losing a life: the drowning countdown, the kill, the miss task in one- and
// two-player play, the fall-out watcher over the kill zones with its metrics
// event, the fall death and the slowed fall.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwViewport.h"
#include "platform/app/MetricsAgent.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/score/Score.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/LandTestModels.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace playertest;

// Counts the tasks running a function across every level, at three depths: the level's own ring,
// its children and their children. Deeper tasks are not counted. The third depth matters because
// the kill zone tasks hang two below the watcher.
int TasksRunning(TaskFunc exec) {
    int n = 0;
    for (Task* head : TaskLevelHeads) {
        Task* t = head;
        // A level without tasks has a null head, and the do loop below would dereference it.
        if (!t) continue;
        do {
            if (t->exec == exec) ++n;
            for (Task* c = t->child; c;) {
                if (c->exec == exec) ++n;
                for (Task* g = c->child; g;) {
                    if (g->exec == exec) ++n;
                    // Siblings form a ring, so coming back to the first child is turned into null
                    // to end the loop. Following next until null would never stop.
                    g = g->next == c->child ? nullptr : g->next;
                }
                c = c->next == t->child ? nullptr : c->next;
            }
            t = t->next;
        } while (t && t != head);
    }
    return n;
}

// Stage requests, pause and clock locks and rings are globals that outlive a test, so each test
// starts them from zero. Two-player mode is put back in TearDown because some tests switch it on.
class PlayerMissTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        StageEndRequest = 0;
        PauseForbidden = 0;
        ClockStopped = 0;
        Rings[0] = Rings[1] = 0;
        // Class 1 gives the ordinary miss, which ends in StageEndRequest. The test of the
        // game-controlled player overrides it with 3 and gets StageCleared instead.
        w_->objectClass = 1;
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        OnePlayerTest::TearDown();
    }
    // Makes the countdown on level 2, so only RunLevel(2, ...) advances it. Byte 0 of the aux work
    // ties it to player 0; the update count lies four bytes in.
    Task* Countdown() {
        Task* t = TaskCreateWithWork(2, "BreathCounterP", BreathCounterP, TaskWithAuxWork);
        reinterpret_cast<std::uint8_t*>(t->auxWork)[0] = 0;
        return t;
    }
    // Runs the countdown's level until `count` updates have gone by.
    void RunLevel(int level, int updates) {
        for (int i = 0; i < updates; ++i) TaskRunLevel(level);
    }
};

// Each digit lasts 60 counts from 360 on: 419 is 59 counts in and still shows 5, while 420 shows
// 4. The cases sit on both sides of the edges, and 0 means no digit.
TEST_F(PlayerMissTest, TheCountdownShowsFiveToOneFrom360To659) {
    const struct {
        std::uint32_t count;
        int digit;
    } cases[] = {{0, 0}, {359, 0}, {360, 5}, {419, 5}, {420, 4}, {479, 4}, {480, 3},
                 {540, 2}, {600, 1}, {659, 1}, {660, 0}, {719, 0}, {900, 0}};
    for (const auto& c : cases) EXPECT_EQ(BreathCountdownDigit(c.count), c.digit) << c.count;
}

// The scale starts at 2.0 with each new digit and has reached 2.6 by 18 counts in (378), where it
// stays (400 is 40 in). The narrower size 44 follows the width alone: 1280x800 gets it, 1279x800
// does not. The digit stands 96 above the given point at either scale and size.
TEST_F(PlayerMissTest, TheCountdownDigitGrowsAndIsNarrowerOnWideScreens) {
    const struct {
        std::uint32_t count;
        float width, height;
        std::uint32_t value;
        float scale;
        int digitSize;
    } cases[] = {
        {360, 640, 480, 5, 2.0f, 48},   {378, 640, 480, 5, 2.6f, 48},  {400, 640, 480, 5, 2.6f, 48},
        {420, 1280, 720, 4, 2.0f, 44},  {659, 1280, 800, 1, 2.6f, 44}, {600, 1279, 800, 1, 2.0f, 48},
        {600, 0, 0, 1, 2.0f, 48},       {359, 640, 480, 0, 0.0f, 0},   {660, 1280, 720, 0, 0.0f, 0},
    };
    for (const auto& c : cases) {
        const NumberDesc d = BreathCountdownNumber(c.count, 300.0f, 200.0f, c.width, c.height);
        EXPECT_EQ(d.value, c.value) << c.count;
        EXPECT_NEAR(d.scale, c.scale, 1e-5f) << c.count;
        EXPECT_EQ(d.digitSize, c.digitSize) << c.count << " " << c.width << "x" << c.height;
        // Outside 360 to 659 the value, scale and size are all 0, so there is no number whose
        // placement could be checked.
        if (!c.value) continue;
        EXPECT_EQ(d.flags, 0x01) << c.count;
        EXPECT_EQ(d.blend, 0x94000000u) << c.count;
        EXPECT_FLOAT_EQ(d.x, 300.0f) << c.count;
        EXPECT_FLOAT_EQ(d.y, 200.0f - 96.0f) << c.count;
    }
}

TEST_F(PlayerMissTest, TheCountdownDrawsItsDigitOnlyOnItsPlayersScreenAndKeepsTheView) {
    odytest::DrawRecording recording;
    const float savedWidth = ::ScreenWidth, savedHeight = ::ScreenHeight;
    const std::int32_t savedScreen = CameraCurrentScreen;
    const std::int8_t savedFog = kwFogSettings().enable;
    ::ScreenWidth = 1280.0f;
    ::ScreenHeight = 720.0f;
    // Fog starts switched on, so a draw that turns it off and forgets to restore it shows up as 0
    // below.
    kwFogSettings().enable = 1;
    Task* t = Countdown();
    // Writing the count straight into the aux work picks a moment of the countdown without running
    // hundreds of updates first.
    auto* count = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(t->auxWork) + 4);
    const struct {
        int twoPlayer;
        int screen;
        std::uint32_t count;
        int glyph; // -1: nothing drawn
    } cases[] = {{0, 0, 360, 5}, {1, 0, 600, 1}, {1, 1, 600, -1}, {0, 0, 300, -1}};
    for (const auto& c : cases) {
        TwoPlayerMode = static_cast<std::uint8_t>(c.twoPlayer);
        CameraCurrentScreen = c.screen;
        *count = c.count;
        // This is a copy, taken before the draw, so the byte comparison below sees any change the
        // draw leaves in the stored viewport.
        const KwStoredViewport before = StoredViewport();
        // The log is emptied for each case, so exactly one entry means one draw by this call.
        huddraw::DrawLogClear();
        BreathCountdownDisp(t);
        const auto& log = huddraw::DrawLog;
        if (c.glyph < 0) {
            EXPECT_TRUE(log.empty()) << c.count << " screen " << c.screen;
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << c.count;
        EXPECT_EQ(log[0].texture, c.glyph);
        EXPECT_EQ(log[0].blend, 0x94000000u);
        EXPECT_EQ(std::memcmp(&before, &StoredViewport(), sizeof before), 0) << "viewport restored";
        EXPECT_EQ(kwFogSettings().enable, 1) << "fog back on";
        EXPECT_EQ(kwFogSettings().lock, 0) << "the stage's fog is not locked";
    }
    TaskFree(t);
    kwFogSettings().enable = savedFog;
    CameraCurrentScreen = savedScreen;
    ::ScreenWidth = savedWidth;
    ::ScreenHeight = savedHeight;
}

// Two countdowns, one on each side of 720. In the first, the player surfaces after 700 updates and
// the task ends with the life kept. In the second, 721 updates pass the limit, and surfacing no
// longer helps.
TEST_F(PlayerMissTest, SurfacingBefore720EndsTheCountdownAfterItTheLifeIsLostAt900) {
    cw_->breathCounter = 1200;
    Countdown();
    RunLevel(2, 700);
    EXPECT_EQ(TasksRunning(BreathCounterP), 1);
    cw_->breathCounter = 0;  // surfaced at count 700
    RunLevel(2, 2);
    EXPECT_EQ(TasksRunning(BreathCounterP), 0);
    EXPECT_FALSE(cw_->powerFlags & PlayerPowerDead);

    cw_->breathCounter = 1200;
    Countdown();
    RunLevel(2, 721);
    EXPECT_TRUE(cw_->powerFlags & PlayerPowerDead) << "drowned at 720";
    EXPECT_EQ(w_->subMode, 27);
    EXPECT_TRUE(w_->flags & PlayerStatusForced);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_EQ(ClockStopped, 1);
    cw_->breathCounter = 0;  // surfaced at 730: too late
    // 721 + 170 makes 891 updates, still short of 900. The next ten carry the count past it, and
    // only then is the stage end requested.
    RunLevel(2, 170);
    EXPECT_EQ(StageEndRequest, 0);
    RunLevel(2, 10);
    EXPECT_EQ(StageEndRequest, 2) << "the life is over at 900";
    EXPECT_EQ(TasksRunning(BreathCounterP), 0);
}

TEST_F(PlayerMissTest, InTwoPlayerPlayTheDrownedPlayerRestartsWithoutRings) {
    TwoPlayerMode = 1;
    Rings[0] = 42;
    SpecialAttackLevel[0][1] = 1;
    // A marker position far from the start. The test does not need to know the restart point, only
    // that the player no longer stands here.
    w_->position = {5000.0f, 5000.0f, 5000.0f};
    cw_->breathCounter = 1200;
    Countdown();
    // 901 updates take the countdown past both the drowning at 720 and the end at 900, where
    // two-player play restarts the player instead of ending the stage.
    RunLevel(2, 901);
    EXPECT_EQ(StageEndRequest, 0) << "the game goes on";
    EXPECT_EQ(Rings[0], 0);
    EXPECT_EQ(SpecialAttackLevel[0][1], 0);
    EXPECT_NE(w_->position.x, 5000.0f) << "back at the restart point";
    EXPECT_EQ(TasksRunning(BreathCounterP), 0);
}

TEST_F(PlayerMissTest, ACountdownWhosePlayerIsFreedEnds) {
    cw_->breathCounter = 1200;
    Countdown();
    RunLevel(2, 5);
    TaskFree(task_);
    // The player is gone, so the fixture must not reach it through task_ again. w_ and cw_ came
    // from the same task, and the rest of the test leaves them alone.
    task_ = nullptr;
    RunLevel(2, 2);
    EXPECT_EQ(TasksRunning(BreathCounterP), 0);
}

// Remaining health makes PlayerKill start no miss task. With none left, the task runs on level 0:
// nothing is requested after 121 updates, the 122nd sets the request, and one update later the
// task is gone.
TEST_F(PlayerMissTest, AKilledPlayerMissesAfter122UpdatesUnlessItStillHasHealth) {
    cw_->health = 1.0f;
    PlayerKill(0);
    EXPECT_EQ(TasksRunning(GamePlayerMissed), 0);

    cw_->health = 0.0f;
    PlayerKill(0);
    EXPECT_EQ(w_->subMode, 37);
    EXPECT_TRUE(cw_->powerFlags & PlayerPowerDead);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_EQ(ClockStopped, 1);
    RunLevel(0, 121);
    EXPECT_EQ(StageEndRequest, 0);
    RunLevel(0, 1);
    EXPECT_EQ(StageEndRequest, 2) << "the miss request of the in-game state machine";
    RunLevel(0, 1);
    EXPECT_EQ(TasksRunning(GamePlayerMissed), 0);
}

// An allocator that has nothing left.
void* NoMemory(std::size_t, const char*, int) { return nullptr; }
void* NoZeroedMemory(std::size_t, std::size_t) { return nullptr; }

// Pause and clock locks belong to a pending miss. If its task cannot be allocated, nothing would
// ever finish the miss, so neither lock may be left set.
TEST_F(PlayerMissTest, AMissWhoseTaskCannotBeHadLeavesTheGameUnlocked) {
    // A copy of the real table with just the two allocating entries replaced; its other entries
    // still work as before.
    AllocatorTable full = *GameAllocator;
    full.allocate = NoMemory;
    full.zeroedAllocate = NoZeroedMemory;
    AllocatorTable* saved = GameAllocator;
    const struct {
        const char* what;
        void (*miss)(int);
    } cases[] = {{"kill", PlayerKill}, {"fall-out", PlayerFallOutMiss}};
    for (const auto& c : cases) {
        // The first case may leave its marks on the player and the locks, so each case starts
        // again from a living player and an unlocked game.
        cw_->health = 0.0f;
        cw_->powerFlags = 0;
        PauseForbidden = ClockStopped = 0;
        // The failing table is in place for the one call only. The checks need no part in it, and
        // the pointer must not outlast this local table.
        GameAllocator = &full;
        c.miss(0);
        GameAllocator = saved;
        EXPECT_EQ(TasksRunning(GamePlayerMissed), 0) << c.what;
        EXPECT_EQ(PauseForbidden, 0) << c.what << ": no miss pending, no pause lock";
        EXPECT_EQ(ClockStopped, 0) << c.what;
    }
}

// When the class 3 player falls out, the other player has won: after the same 122 updates the
// stage counts as cleared, and no stage end is requested.
TEST_F(PlayerMissTest, AMissOfTheGameControlledPlayerClearsTheStageForTheOther) {
    Task* other = odytest::MakePlayer(1, 1, 1);
    ASSERT_NE(other, nullptr);
    other->work->objectClass = 1;
    w_->objectClass = 3;
    PlayerFallOutMiss(0);
    RunLevel(0, 122);
    EXPECT_EQ(StageCleared, 1);
    EXPECT_EQ(StageEndRequest, 0);
}

TEST_F(PlayerMissTest, ATwoPlayerMissRestartsThePlayerAndSetsItsStanding) {
    TwoPlayerMode = 1;
    Task* other = odytest::MakePlayer(1, 1, 1);
    ASSERT_NE(other, nullptr);
    Rings[0] = 10;
    PlayerFallOutMiss(0);
    EXPECT_EQ(PauseForbidden, 0) << "two-player play keeps the pause";
    // With the other player at the origin, the distance between the two is simply the length of
    // the restarted player's position.
    other->work->position = {0.0f, 0.0f, 0.0f};
    RunLevel(0, 122);
    EXPECT_EQ(Rings[0], 0);
    const float dx = w_->position.x, dy = w_->position.y, dz = w_->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The standing comes from that distance: below 1000 gives 0, from 1000 up to 2500 gives 1, and
    // 2500 or more gives 2. Exactly one of the three flags may be set.
    const int expected = d >= 2500.0f ? 2 : d < 1000.0f ? 0 : 1;
    for (int f = 0; f < 3; ++f) EXPECT_EQ(TwoPlayerStanding[0].flags[f], f == expected ? 1 : 0) << f;
    EXPECT_EQ(TwoPlayerStanding[0].timer, 60);
    EXPECT_EQ(StageEndRequest, 0);
}

TEST_F(PlayerMissTest, TheMissCameraLeavesAndEachModelKindSaysItsOwnWord) {
    CameraRestart(0);  // the levels earlier tests of this process pushed go
    const int top = CameraTopLevel(0);
    PlayerMissCameraVoice(0);
    // The miss adds a camera level above the current top. This stops the test before it reads a
    // level number of 16 or more.
    ASSERT_LT(top + 1, 16);
    EXPECT_EQ(CameraGetMode(0, top + 1), 11u);
    const struct {
        int kind;
        bool forced;
    } cases[] = {{0, false}, {4, true}, {8, false}, {15, true}, {11, false}};
    for (const auto& c : cases) {
        cw_->modelKind = static_cast<std::int8_t>(c.kind);
        // Cleared for each kind, so a 15 left by the kind before cannot pass for this one's. Kinds
        // 4 and 15 force sub-mode 15; the others tried here leave it alone.
        w_->subMode = 0;
        PlayerMissCameraVoice(0);
        EXPECT_EQ(w_->subMode == 15, c.forced) << c.kind;
    }
}

// A pit for every character a little below the origin, and a row for character 0 only.
class KillZoneTest : public PlayerMissTest {
protected:
    void SetUp() override {
        PlayerMissTest::SetUp();
        // The edges run along +z and then +x, so the quad faces up. It covers -50 to 50 in x and z
        // at height -20; its half diagonal of about 71 fits the radius of 80 given below.
        pitModel_.Quad({-50.0f, -20.0f, -50.0f}, {0.0f, 0.0f, 100.0f}, {100.0f, 0.0f, 0.0f});
        pit_ = pitModel_.Finish({0.0f, -20.0f, 0.0f}, 80.0f);
        rows_[0] = {0x040000FFu, pit_};  // any character, a zone polygon below at any height
        // The table is handed over without a count, so this empty row marks its end.
        rows_[1] = {0, nullptr};
    }
    // What the family does with the forced death fall.
    void TakeDeathFall(int action) {
        // The character's own code does not run in these tests, so this takes its part: it drops
        // the forced bit, clears the sub-mode and enters the given action.
        w_->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
        w_->subMode = 0;
        w_->mode = static_cast<std::uint8_t>(action);
    }
    landtest::Model pitModel_;
    KwObject* pit_ = nullptr;
    // KillZoneTable points at this very array, so it has to live as long as the watcher. Tests
    // change the first row's flags before creating the watcher.
    KillZoneRow rows_[3] = {};
};

TEST_F(KillZoneTest, TheWatcherCatchesAPlayerOverThePitAndLogsWhereItDied) {
    odytest::TempDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The old value is copied into a string because a later setenv may invalidate the pointer
    // getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const std::string log = MetricsAgent::LogPath();
    MetricsAgent::GetInstance()->Initialize("test", 1);

    ASSERT_EQ(CreateKillPlayerFallingDownStageP(rows_), 1);
    EXPECT_EQ(KillZoneTable, rows_);
    w_->position = {1.234f, 5.0f, -2.5f};
    RunLevel(0, 1);
    EXPECT_EQ(TasksRunning(GamePlayerMissed), 1) << "a miss task under the watcher";
    RunLevel(0, 3);
    EXPECT_EQ(TasksRunning(GamePlayerMissed), 1) << "one miss at a time";
    // With the four updates already run this makes 129, enough for the miss task's 122.
    RunLevel(0, 125);
    EXPECT_EQ(StageEndRequest, 2);

    // The agent is shut down before the log is read back, so no writer still holds it. The path
    // was taken while the variable pointed at the temporary directory.
    MetricsAgent::CleanInstance();
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Player died Player location=1.23, 5.00, -2.50\n"), std::string::npos) << text.str();

    TaskFree(KillZoneWatcherTask);
    EXPECT_EQ(KillZoneWatcherTask, nullptr);
    EXPECT_EQ(KillZoneTable, nullptr);
}

// The low bits choose characters, bit 0 being character 0. Bit 26 catches over a polygon below,
// and bit 27 under one at any height. Without them the polygon must be at most 30 above: at y -40
// the pit is 20 above and catches, at -60 it is 40 above and does not. Bit 31 marks a drawn row,
// which is skipped, and bit 24 starts the death fall instead of a plain miss.
TEST_F(KillZoneTest, RowsCatchByCharacterHeightAndKind) {
    const struct {
        const char* what;
        std::uint32_t flags;
        float playerY;
        int misses, fallDeaths;
    } cases[] = {
        {"another character's row", 0x04000002u, 5.0f, 0, 0},
        {"a polygon below without bit 26", 0x00000001u, 5.0f, 0, 0},
        {"a polygon above within 30", 0x00000001u, -40.0f, 1, 0},
        {"a polygon above further than 30", 0x00000001u, -60.0f, 0, 0},
        {"a polygon above at any height", 0x08000001u, -60.0f, 1, 0},
        {"a drawn row", 0x84000001u, 5.0f, 0, 0},
        {"the fall-death kind", 0x05000001u, 5.0f, 0, 1},
    };
    for (const auto& c : cases) {
        // Frees the last case's player and watcher together, so the player pointers used below
        // must be taken again from a new player.
        TaskFreeAll();
        task_ = odytest::MakePlayer(0, 0, 0);
        w_ = task_->work;
        cw_ = CharacterWorkOf(task_);
        rows_[0].flags = c.flags;
        ASSERT_EQ(CreateKillPlayerFallingDownStageP(rows_), 1);
        w_->position = {0.0f, c.playerY, 0.0f};
        RunLevel(0, 1);
        EXPECT_EQ(TasksRunning(GamePlayerMissed), c.misses) << c.what;
        EXPECT_EQ(TasksRunning(PlayerFallDeathWatch), c.fallDeaths) << c.what;
        EXPECT_EQ(w_->subMode == 28, c.fallDeaths == 1) << c.what;
    }
}

// The watch first waits, without a limit in these updates, for the player to enter the death fall.
// Once it has, leaving that action before the time is up ends the watch with the life kept;
// staying in it costs the life.
TEST_F(KillZoneTest, AnInterruptedDeathFallKeepsTheLife) {
    rows_[0].flags = 0x05000001u;
    ASSERT_EQ(CreateKillPlayerFallingDownStageP(rows_), 1);
    RunLevel(0, 1);
    ASSERT_EQ(TasksRunning(PlayerFallDeathWatch), 1);
    RunLevel(0, 5);
    EXPECT_EQ(TasksRunning(PlayerFallDeathWatch), 1) << "waits for the family to take the death fall";
    TakeDeathFall(56);
    RunLevel(0, 30);
    EXPECT_EQ(TasksRunning(PlayerFallDeathWatch), 1);
    // Action 0 is not one of the death fall actions 56 and 57, which is how the watch sees that
    // the player got out.
    w_->mode = 0;  // rescued
    RunLevel(0, 1);
    EXPECT_EQ(TasksRunning(PlayerFallDeathWatch), 0);
    EXPECT_FALSE(cw_->powerFlags & PlayerPowerDead);

    // Held in the death fall, the life ends after 122 updates.
    w_->position = {0.0f, 5.0f, 0.0f};
    RunLevel(0, 2);
    ASSERT_EQ(TasksRunning(PlayerFallDeathWatch), 1);
    TakeDeathFall(57);
    const float startY = w_->position.y;
    RunLevel(0, 125);
    EXPECT_TRUE(cw_->powerFlags & PlayerPowerDead);
    EXPECT_EQ(StageEndRequest, 2);
    EXPECT_LT(w_->position.y, startY) << "the body sank along gravity";
}

TEST_F(KillZoneTest, TheSlowedFallBrakesAFastFallAndEndsWithTheLife) {
    // Bit 25 picks the slowed fall, and bit 26 lets the row catch over the pit below.
    rows_[0].flags = 0x06000001u;
    ASSERT_EQ(CreateKillPlayerFallingDownStageP(rows_), 1);
    RunLevel(0, 1);
    ASSERT_EQ(TasksRunning(PlayerSlowFallExec), 1);
    // A fall faster than 2 is cut to 2 without a push: -5 becomes -2. A slower one gets a push,
    // and -1 also eases to -0.95, while -0.1 keeps its speed. A rising player at 0.5 is left
    // alone.
    const struct {
        float before, after;
        bool force;
    } cases[] = {{-5.0f, -2.0f, false}, {-1.0f, -0.95f, true}, {-0.1f, -0.1f, true}, {0.5f, 0.5f, false}};
    for (const auto& c : cases) {
        v_->velocity = {0.0f, c.before, 0.0f};
        v_->push = {};
        // The slow fall task is the watcher's grandchild. Calling it directly applies a single
        // step to the chosen speed, with no other task of the level moving the player.
        PlayerSlowFallExec(KillZoneWatcherTask->child->child);
        EXPECT_NEAR(v_->velocity.y, c.after, 1e-5f) << c.before;
        EXPECT_EQ(v_->push.y != 0.0f, c.force) << c.before;
    }
}

} // namespace

namespace {

// A stage opponent (class 3) lying defeated for more than 120 frames is beaten
// and the stage is cleared for the other player; an ordinary player is not.
TEST_F(PlayerTest, TheDefeatWatcherClearsTheStageForTheOtherPlayerAfter120Frames) {
    // The player control settings are globals, so they are copied here and put back once both
    // rounds are done.
    const std::uint8_t control[2] = {PlayerControl[0], PlayerControl[1]};
    for (const std::uint8_t objectClass : {std::uint8_t{3}, std::uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(objectClass));
        // The first round clears the stage, so both flags must be reset or the second round would
        // begin with the stage already won.
        StageCleared = 0;
        ResultRunning = 0;
        Task* lead = MakePlayer(0);
        Task* opponent = MakePlayer(1);
        ASSERT_NE(lead, nullptr);
        ASSERT_NE(opponent, nullptr);
        opponent->work->objectClass = objectClass;
        opponent->work->mode = 56;
        Task* watcher = PlayerDefeatTaskCreate();
        ASSERT_NE(watcher, nullptr);
        // The watcher runs on level 1. 120 updates are not enough; the 121st, in the loop's
        // follow-up below, decides.
        for (int frame = 0; frame < 120; ++frame) TaskRunLevel(1);
        EXPECT_EQ(StageCleared, 0) << "still lying after 120 frames";
        // Changing from 56 to 57 does not restart the count: both actions count as lying defeated.
        opponent->work->mode = 57;
        TaskRunLevel(1);
        const bool beaten = objectClass == 3;
        EXPECT_EQ(StageCleared, beaten ? 1 : 0);
        EXPECT_EQ((CharacterWorkOf(opponent)->powerFlags & PlayerPowerDead) != 0, beaten);
        // The watcher goes before the players it watches, and the next round makes all three anew.
        TaskFree(watcher);
        TaskFree(opponent);
        TaskFree(lead);
    }
    // The clear locked the game and started the result: none of it outlives the test.
    StageCleared = 0;
    ResultRunning = 0;
    StageEndRequest = 0;
    PauseForbidden = 0;
    ClockStopped = 0;
    PlayerControl[0] = control[0];
    PlayerControl[1] = control[1];
}

} // namespace
