#include <gtest/gtest.h>

#include "src/main_gc/GameMemory.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <vector>

namespace {

// The counters ask the game's sound for the extra-life effect and the voices: the
// effect slots with the common table of the effect, and the music work's voice channels.
class Counters : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        SoundInit();
        SeWorkData->tables[1] = &SeCommonTable1;
        ASSERT_EQ(BgmTaskCreate(), 1);
        Reset();
    }
    void TearDown() override {
        Reset();
        BgmTaskEnd();
        TaskFreeAll();
        SoundShutdown();
    }
    // Slots playing the extra-life effect.
    static int LifeEffects() {
        int n = 0;
        for (const SeSlot& slot : SeWorkData->slots) n += slot.id == 0x1008;
        return n;
    }
    // Voices waiting on the voice channels, by number.
    static std::vector<int> VoicesRequested() {
        std::vector<int> voices;
        for (const VoiceChannel& v : MusicWork->voices)
            if (v.requested >= 0) voices.push_back(v.requested);
        return voices;
    }
    static void Reset() {
        StageNumber = 10;
        TwoPlayerMode = 0;
        CatchUpSetting = 0;
        GameFreeze = 0;
        ClockStopped = 0;
        MiniEventRunning = 0;
        FreePlayers();
        SeSlotsClear();
        if (MusicWork)
            for (VoiceChannel& v : MusicWork->voices) v.requested = v.lastStatus = -1;
        SpecialAttackClear();
        SpecialAttackNotice[0] = SpecialAttackNotice[1] = 0;
        CountersInit();
    }
    static void FreePlayers() {
        for (Task* task : {PlayerTasks[0], PlayerTasks[1]})
            if (task) TaskFree(task);
    }
    // Players 0 and 1 playing these characters.
    static void SetPlayers(const PlayerModel& first, const PlayerModel& second) {
        FreePlayers();
        const PlayerModel models[2] = {first, second};
        for (int p = 0; p < 2; ++p) {
            ASSERT_NE(odytest::MakePlayer(p, models[p].characterId, models[p].modelKind), nullptr);
            PlayerCharacterWorks[p]->costume = static_cast<std::int8_t>(models[p].variant);
        }
    }
};

TEST_F(Counters, RingsGiveALifePerHundredAndStayWithinTheirRange) {
    struct Case {
        std::int16_t start, amount, rings;
        int lives, effects;
    } cases[] = {
        {80, 150, 230, 6, 1},  // two hundreds crossed: one LivesAdd of two, one sound
        {990, 50, 999, 4, 0},  // capped at 999, no hundred crossed
        {10, -30, 0, 4, 0},    // never below zero
        {99, 1, 100, 5, 1},
        {150, -60, 90, 4, 0},  // losing rings takes no life
        {0, 999, 999, 13, 1},
    };
    for (const Case& c : cases) {
        Reset();
        Rings[0] = c.start;
        RingsAdd(0, c.amount);
        EXPECT_EQ(Rings[0], c.rings) << c.start << " + " << c.amount;
        EXPECT_EQ(Lives[0], c.lives) << c.start << " + " << c.amount;
        EXPECT_EQ(LifeEffects(), c.effects) << c.start << " + " << c.amount;
        EXPECT_EQ(CounterMirrorRecord.rings[0], c.rings);
        EXPECT_EQ(CounterMirrorRecord.lives[0], c.lives);
    }
    // Only bit 0 of the player counts; two-player mode gives no lives for rings.
    Reset();
    TwoPlayerMode = 1;
    StageNumber = 70; // no special-attack part on the kart stages
    RingsAdd(3, 150);
    EXPECT_EQ(Rings[1], 150);
    EXPECT_EQ(Lives[1], 4);
}

TEST_F(Counters, LivesAreCappedAt99AndMayGoNegative) {
    struct Case {
        std::int16_t start, amount, lives;
        int effects;
    } cases[] = {
        {97, 5, 99, 1},
        {0, -1, -1, 0},
        {32767, 1, 99, 1}, // a 16-bit overflow of a gain ends at 99
        {50, 0, 50, 0},
    };
    for (const Case& c : cases) {
        Reset();
        Lives[1] = c.start;
        LivesAdd(1, c.amount);
        EXPECT_EQ(Lives[1], c.lives) << c.start << " + " << c.amount;
        EXPECT_EQ(LifeEffects(), c.effects) << c.start << " + " << c.amount;
    }
}

TEST_F(Counters, ScoreDoublesAndStopsAtItsCap) {
    ScoreAdd(100);
    EXPECT_EQ(Score, 100u);
    SetPlayers({0, 0, 0}, {0, 0, 0});
    ScoreAdd(100);
    EXPECT_EQ(Score, 200u) << "doubling is off";
    *PlayerStatusWord(0) |= 0x8000;
    ScoreAdd(100);
    EXPECT_EQ(Score, 400u);
    FreePlayers();
    Score = ScoreMax - 5;
    ScoreAdd(0xFFFFFFF0u); // an unsigned sum that would wrap still ends at the cap
    EXPECT_EQ(Score, ScoreMax);
    EXPECT_EQ(CounterMirrorRecord.score, ScoreMax);
}

TEST_F(Counters, ClockStopsAt99_59_59AndRespectsTheStopFlags) {
    PlayTime = {99, 59, 58};
    TimerTick();
    EXPECT_EQ(PlayTime.frames, 59);
    TimerTick(); // the hundredth minute: the time stands at 99:59:59
    EXPECT_EQ(PlayTime.minutes, 99);
    EXPECT_EQ(PlayTime.seconds, 59);
    EXPECT_EQ(PlayTime.frames, 59);
    for (int i = 0; i < 200; ++i) TimerTick();
    EXPECT_EQ(PlayTime.minutes, 99);
    EXPECT_EQ(PlayTime.seconds, 59);
    EXPECT_EQ(PlayTime.frames, 59);

    Reset();
    PlayTime = {0, 59, 59};
    TimerTick();
    EXPECT_EQ(PlayTime.minutes, 1);
    EXPECT_EQ(PlayTime.seconds, 0);
    EXPECT_EQ(PlayTime.frames, 0);
    EXPECT_EQ(CounterMirrorRecord.minutes, 1);

    // Stopped: the frame count goes on, the time does not. Frozen: neither.
    const std::uint32_t count = ClockFrameCount;
    ClockStopped = 1;
    TimerTick();
    EXPECT_EQ(ClockFrameCount, count + 1);
    EXPECT_EQ(PlayTime.frames, 0);
    ClockStopped = 0;
    MiniEventRunning = 1;
    TimerTick();
    EXPECT_EQ(PlayTime.frames, 0);
    MiniEventRunning = 0;
    GameFreeze = 1;
    TimerTick();
    EXPECT_EQ(ClockFrameCount, count + 2);
}

TEST_F(Counters, CheckpointAndRestartValues) {
    TimerSet(3, -1, 20);
    EXPECT_EQ(PlayTime.minutes, 3);
    EXPECT_EQ(PlayTime.seconds, 0);
    EXPECT_EQ(PlayTime.frames, 20);
    Rings[0] = 42;
    Score = 1234;
    StageRingTotal = 80;
    CountersCarryOver();
    EXPECT_EQ(RestartRings, 42);
    EXPECT_EQ(RestartScore, 1234u);
    EXPECT_EQ(RestartRingTotal, 80);
    EXPECT_EQ(CheckpointTime.minutes, 3);
    PlayTime = {5, 5, 5};
    Rings[0] = 7;
    Rings[1] = 9;
    Score = 9999;
    ClockFrameCount = 77;
    CountersRestore();
    EXPECT_EQ(PlayTime.minutes, 3);
    EXPECT_EQ(PlayTime.frames, 20);
    EXPECT_EQ(ClockFrameCount, 0u);
    EXPECT_EQ(Rings[0], 42);
    EXPECT_EQ(Rings[1], 0);
    EXPECT_EQ(Score, 1234u);
    StageNumber = 66; // the boss series starts with fifty rings
    RingsRestore();
    EXPECT_EQ(Rings[0], 50);
    CountersStageInit();
    EXPECT_EQ(RestartRings, 0);
    EXPECT_EQ(RestartScore, 0u);
    EXPECT_EQ(CheckpointTime.minutes, 0);
    Lives[0] = 0;
    KartLifeLost(0);
    EXPECT_EQ(Lives[0], -1);
    EXPECT_EQ(CounterMirrorRecord.lives[0], -1);
}

TEST_F(Counters, SpecialAttackLevelsInTwoPlayerMode) {
    TwoPlayerMode = 1;
    SetPlayers({0, 0, 0}, {4, 0, 4}); // a runner and a hunter
    struct Case {
        std::int16_t start, amount;
        int level;
    } cases[] = {
        {18, 4, 1},  // m = 18 < 20 <= 22
        {38, 4, 2},
        {58, 4, 3},  // s = 62 >= 60
        {60, 4, 0},  // the next cycle starts at 60: m = 0
        {62, 18, 1}, // m = 2, s = 20
        {21, 10, 0},
    };
    for (const Case& c : cases) {
        SpecialAttackClear();
        SpecialAttackNotice[0] = 0;
        for (VoiceChannel& v : MusicWork->voices) v.requested = -1;
        Rings[0] = c.start;
        RingsAdd(0, c.amount);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SpecialAttackLevel[0][i], c.level == i + 1 ? 1 : 0) << c.start << " + " << c.amount;
        EXPECT_EQ(SpecialAttackNotice[0], c.level ? 60 : 0);
        EXPECT_EQ(VoicesRequested(), c.level ? std::vector<int>{1519} : std::vector<int>{});
    }
    // The notice counts down with the clock.
    SpecialAttackNotice[0] = 60;
    TimerTick();
    EXPECT_EQ(SpecialAttackNotice[0], 59);
}

TEST_F(Counters, SpecialAttackTablesAndAdjustments) {
    struct Marks {
        int kind, variant, catchUp, t1, t2, t3;
    } marks[] = {
        {4, 0, 0, 20, 40, 60}, {4, 0, 3, 10, 20, 30}, {4, 0, 5, 20, 40, 60}, {6, 0, 5, 5, 10, 15},
        {6, 0, 2, 10, 20, 30}, {7, 1, 0, 10, 20, 30}, {7, 0, 0, 20, 40, 60}, {8, 0, 0, 10, 20, 30},
        {13, 0, 0, 15, 30, 45}, {13, 0, 6, 5, 10, 15}, {0, 0, 1, 20, 40, 60}, {0, 0, 2, 10, 20, 30},
    };
    for (const Marks& m : marks) {
        const RingMarks r = SpecialAttackRingMarks(m.kind, m.variant, m.catchUp);
        EXPECT_EQ(r.t1, m.t1) << m.kind << "/" << m.catchUp;
        EXPECT_EQ(r.t2, m.t2) << m.kind << "/" << m.catchUp;
        EXPECT_EQ(r.t3, m.t3) << m.kind << "/" << m.catchUp;
    }
    struct Adjust {
        int level, id, kind, variant, catchUp, result;
    } adjusts[] = {
        {1, 0, 0, 1, 0, 2}, {1, 1, 1, 1, 0, 3}, {1, 0, 0, 0, 3, 3}, {3, 0, 0, 0, 5, 2}, {1, 0, 0, 0, 1, 2},
        {2, 0, 0, 0, 2, 3}, {1, 0, 0, 0, 0, 1}, {1, 4, 4, 0, 7, 3}, {1, 4, 4, 0, 1, 1}, {1, 5, 5, 0, 2, 2},
        {2, 6, 6, 1, 0, 0}, {1, 7, 7, 1, 0, 3}, {1, 6, 6, 0, 2, 2}, {1, 2, 2, 0, 6, 1},
    };
    for (const Adjust& a : adjusts) {
        EXPECT_EQ(SpecialAttackLevelAdjust(a.level, a.id, a.kind, a.variant, a.catchUp), a.result)
            << a.level << " id " << a.id << " L " << a.catchUp;
    }
}

TEST_F(Counters, CatchUpLevels) {
    // Off in one-player mode and with the setting off, whatever the distances.
    EXPECT_EQ(CatchUpLevel2P(0), 0);
    TwoPlayerMode = 1;
    SetPlayers({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(CatchUpLevel2P(0), 0);
    CatchUpSetting = 2; // raised by 3, or by 4 for the hunters
    EXPECT_EQ(CatchUpLevel2P(0), 3);
    SetPlayers({4, 0, 4}, {0, 0, 0});
    EXPECT_EQ(CatchUpLevel2P(0), 4);

    CatchUpInputs in{};
    in.goal[2] = 100.0f;
    in.player[2] = 70.0f;
    in.other[2] = 95.0f; // r = -0.25
    EXPECT_EQ(CatchUpBaseLevel(0, 0, in), 3);
    in.other[2] = 82.0f; // r = -0.12
    EXPECT_EQ(CatchUpBaseLevel(0, 1, in), 2);
    in.other[2] = 76.0f;
    EXPECT_EQ(CatchUpBaseLevel(0, 0, in), 1);
    in.other[2] = 70.0f;
    EXPECT_EQ(CatchUpBaseLevel(0, 0, in), 0);
    // The hunters: the player nearer the next piece (a higher band) is not
    // helped; else only more pieces found by the other player help.
    HuntManagerWork record{};
    record.targets[0] = {HuntSlotFound, 1, {}};
    record.targets[1] = {HuntSlotFound, 1, {}};
    record.targets[2] = {HuntSlotFound, 0, {}};
    CurrentHunt = &record;
    EXPECT_EQ(CatchUpBaseLevel(0, 4, in), 2);
    EXPECT_EQ(CatchUpBaseLevel(1, 5, in), 0);
    record.band[0] = 2;
    record.band[1] = 1;
    EXPECT_EQ(CatchUpBaseLevel(0, 4, in), 0);
    CurrentHunt = nullptr;
    EXPECT_EQ(CatchUpBaseLevel(1, 5, in), 0);
    CatchUpInputs walk{};
    walk.otherGauge = 8.0f;
    EXPECT_EQ(CatchUpBaseLevel(0, 6, walk), 3);
    walk.otherGauge = 5.0f;
    EXPECT_EQ(CatchUpBaseLevel(0, 7, walk), 2);
    walk.otherGauge = 2.5f;
    EXPECT_EQ(CatchUpBaseLevel(0, 7, walk), 1);
    EXPECT_EQ(CatchUpBaseLevel(0, 2, walk), 0);
}

} // namespace
