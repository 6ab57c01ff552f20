// The real start-up enters stage 42, the duel course, as the front end enters a
// chosen stage, with the lead as player 1 and the rival loaded as the opponent.
// The virtual pad holds the stick right for 15 seconds: the generator lays
// pedestals ahead, placed rings fall behind and come round again, and the duel
// goes through its intro into pace and chase. Then player 1 stands still on a
// pedestal until it crumbles and sinks, which gives the miss.
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/set/SetObject.h"
#include "src/stg42_tavikvsnoctel2/Stage42.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <set>
#include <string>

namespace headlessstage42 {
namespace {

class HeadlessStage42Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

float FurthestPedestal() {
    float furthest = -1e9f;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == "ObjectTN2Dodai") furthest = std::max(furthest, t->work->position.x);
    return furthest;
}

TEST_F(HeadlessStage42Run, TheDuelCourseIsLaidRecycledAndRunUntilAStandingPlayerFalls) {
    HeadlessControls controls;
    controls.stage = 42;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage42Record);
    ASSERT_NE(PlayerTaskWorks[1], nullptr) << "the opponent";
    EXPECT_EQ(PlayerTaskWorks[1]->objectClass, 3);
    ASSERT_NE(DuelTask, nullptr);
    ASSERT_NE(SetFileCurrent, nullptr);

    // The first ring's placement x, to see it come round.
    int ring = -1;
    for (int i = 0; i < SetStatusCount; ++i)
        if ((SetStatusTable[i].entry->id & 0x7FFF) == 2) {
            ring = i;
            break;
        }
    ASSERT_GE(ring, 0);
    const float ringX = SetStatusTable[ring].entry->pos[0];

    std::set<int> states;
    float aheadMost = 0.0f;
    // The opponent's title card during the intro: its letters, their textures.
    int cardFrames = 0;
    std::size_t mostLetters = 0;
    bool lettersLoaded = true;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    for (int i = 0; i < 900; ++i) {
        Frame();
        if (const DuelRecord* d = DuelRecordOf(DuelTask)) states.insert(d->state);
        if (const Task* card = BossTitleTask) {
            ++cardFrames;
            EXPECT_EQ(DuelRecordOf(DuelTask)->state, 1) << "the card belongs to the intro";
            std::size_t letters = 0;
            for (const Task* t = card->child; t; t = t->next == card->child ? nullptr : t->next) ++letters;
            mostLetters = std::max(mostLetters, letters);
            for (std::uint32_t k = 0; BossTitleTexList && k < BossTitleTexList->count; ++k)
                lettersLoaded = lettersLoaded && BossTitleTexList->textures[k].memEntry;
        }
        const float leader = std::max(PlayerTaskWorks[0]->position.x, PlayerTaskWorks[1]->position.x);
        aheadMost = std::max(aheadMost, FurthestPedestal() - leader);
    }
    const TaskWork* p1 = PlayerTaskWorks[0];
    EXPECT_GT(p1->position.x, 2000.0f) << "player 1 ran along +x";
    EXPECT_LE(aheadMost, 2100.0f) << "never more than 2100 ahead of the leading player";
    EXPECT_GT(FurthestPedestal(), p1->position.x + 1500.0f) << "pedestals laid ahead";
    EXPECT_NE(SetStatusTable[ring].entry->pos[0], ringX) << "the ring came round";
    EXPECT_TRUE(states.count(1)) << "intro";
    EXPECT_TRUE(states.count(5)) << "pace";
    EXPECT_TRUE(states.count(2) || states.count(12)) << "chase";
    // The opponent's health gauge watches him under the duel and has filled, its
    // textures loaded with the stage's archives.
    const Task* gauge = DuelTask->child;
    ASSERT_NE(gauge, nullptr) << "the opponent's gauge";
    EXPECT_EQ(gauge->exec, BossPowerGuageExec);
    EXPECT_EQ(gauge->work->mode, 2) << "filled and following";
    EXPECT_EQ(BossWatchValue(static_cast<std::int32_t>(gauge->userData.word)), &PlayerCharacterWorks[1]->health);
    EXPECT_NE(BossPowerGuageTexList.textures[0].memEntry, nullptr);
    // The rival's name, six letters, spelled out and gone after its 360 frames.
    EXPECT_EQ(cardFrames, 360) << "shown for its lifetime from the intro's first frame";
    EXPECT_EQ(mostLetters, 6u);
    EXPECT_TRUE(lettersLoaded);
    EXPECT_EQ(BossTitleTask, nullptr);

    // Standing still: the pedestal under player 1 crumbles and sinks, and the
    // fall below the course is a miss.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    const bool missed = FramesUntil(
        [] { return GameState == StateMiss || (KillZoneWatcherTask && KillZoneWatcherTask->child); }, 1800);
    EXPECT_TRUE(missed);
}

} // namespace
} // namespace headlessstage42
