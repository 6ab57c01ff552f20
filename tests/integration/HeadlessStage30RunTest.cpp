// The real start-up enters stage 30 from the sample tree with the lead as player
// 1 and holds the stick right for up to 20 seconds along the sample course: the
// straight rail catches the player, the rocket pad carries it to its target,
// the player is set down in the debris field far below (the fog blends over to
// the field's record and bursts tumble in), set back on the course, where the
// bursts go and the fog clears, and the goal ring clears the stage. The spinning
// rocks, platform and light bar stay placed meanwhile.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <string>

namespace headlessstage30 {
namespace {

class HeadlessStage30Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        EfCrash3DTuning = EfCrashDefaultTuning;
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    void ThroughTheField();
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(const char* name) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name) return t;
    return nullptr;
}

int Launches(Task* pad) {
    const StRocketPad* record = StRocketPadOf(pad);
    return record ? record->launches : 0;
}

bool FlyingRocket() {
    Task* pad = FirstNamed("STROCKET");
    Task* head = pad ? pad->child : nullptr;
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (!TaskIsDying(c) && c->work && c->work->mode == StRocketFlying) return true;
    return false;
}

// Set down in the middle of the debris field, the player stands there until the
// fog has blended over to the field's record and bursts tumble in; set back on
// the course, the bursts go and the fog clears at once.
void HeadlessStage30Run::ThroughTheField() {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    const KwVector course = {PlayerTaskWorks[0]->position.x, PlayerTaskWorks[0]->position.y + 5.0f,
                             PlayerTaskWorks[0]->position.z};
    PlayerSetPosition(0, 2532.0f, -23950.0f, 9721.5f);
    int most = 0;
    const bool blended = FramesUntil([&most] {
        most = std::max(most, Stage30BurstCount);
        return FogCurrent.blend >= 1.0f && Stage30BurstCount > 0;
    }, 120);
    EXPECT_TRUE(blended) << "fog blend " << FogCurrent.blend << ", bursts " << Stage30BurstCount;
    EXPECT_EQ(FogCurrent.a, &Stage30FogA);
    EXPECT_EQ(FogCurrent.b, &Stage30FogB);
    EXPECT_LE(most, Stage30BurstCap);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_LT(PlayerTaskWorks[0]->position.y, -23000.0f) << "standing on the field's floor";
    PlayerSetPosition(0, course.x, course.y, course.z);
    Frame();
    Frame();
    EXPECT_EQ(Stage30BurstCount, 0) << "the bursts go once player 1 leaves the field";
    EXPECT_FLOAT_EQ(FogCurrent.blend, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
}

TEST_F(HeadlessStage30Run, TheLeadGrindsRidesTheRocketAndReachesTheGoal) {
    HeadlessControls controls;
    controls.stage = 30;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage30Record);
    ASSERT_NE(Stage30BgTask, nullptr);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 4000.0f);
    EXPECT_EQ(EfCrash3DTuning.life, 90);

    bool railed = false, rode = false, spun = false, waited = false, fielded = false;
    int clearedAt = -1;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    for (int frame = 0; frame < 1200 && clearedAt < 0; ++frame) {
        Frame();
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (!p1) break;
        // Up to the rocket pad, slowly onto it, and wait there until its rocket
        // stands ready and takes the player.
        if (!waited && p1->position.x > 1800.0f) {
            waited = true;
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
            FramesUntil([] { return false; }, 90);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f);
            FramesUntil([] {
                Task* pad = FirstNamed("STROCKET");
                return PlayerTaskWorks[0]->position.x > 1994.0f || Launches(pad) > 0;
            }, 300);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
            FramesUntil([] {
                return Launches(FirstNamed("STROCKET")) > 0;
            }, 300);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
        }
        if ((p1->flags & PlayerStatusPath) && p1->position.x > 650.0f && p1->position.x < 950.0f) railed = true;
        if (Task* pad = FirstNamed("STROCKET")) rode = rode || Launches(pad) > 0;
        // Carried to the target and let go: down into the debris field and back.
        if (rode && !fielded && p1->position.x > 2380.0f && !FlyingRocket()) {
            fielded = true;
            ASSERT_NO_FATAL_FAILURE(ThroughTheField());
        }
        if (Task* rock = FirstNamed("METEO_MOVE")) spun = spun || rock->work->rotation[0] != 0;
        if (StageCleared) clearedAt = frame;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(railed) << "caught by the rail";
    EXPECT_TRUE(rode) << "carried by the rocket";
    EXPECT_TRUE(spun) << "a placed rock spins";
    EXPECT_TRUE(fielded) << "through the debris field";
    EXPECT_GE(clearedAt, 0) << "the goal ring cleared the stage; player 1 at x "
                            << (PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.x : 0.0f);
}

} // namespace
} // namespace headlessstage30
