// The garden places' own rules: the object helpers, the normal camera, the ring
// counter, the yes/no box, the dark gate's grace, the surprise box's field, the
// horse's rider, the stadium menu's windows and the gardens' object lists.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace lumotest {
namespace {

// Counts the living tasks of a name over all task levels. Tasks already marked as dying are left
// out, since they stay linked for a while after being freed.
int CountTasks(const char* name) {
    int n = 0;
    for (Task* head : TaskLevelHeads) {
        if (!head) continue;
        Task* t = head;
        // The walk ends at a null link or back at the head, so it handles an open list as well as
        // a ring. The test comes last because the first task is the head itself.
        do {
            n += t->name && std::strcmp(t->name, name) == 0 && !TaskIsDying(t);
            t = t->next;
        } while (t && t != head);
    }
    return n;
}

TEST(GardenHelpers, AnglesBlendTheShortWayRound) {
    // A full turn is 65536. The cast drops the fraction, hence the tolerance of 2 in the checks.
    const auto deg = [](float d) { return static_cast<std::int32_t>(d * 65536.0f / 360.0f); };
    const std::int32_t from[3] = {deg(170), deg(10), 0}, to[3] = {deg(-170), deg(50), deg(-90)};
    std::int32_t out[3];
    AL_InterpolateAngles(from, to, out, 0.5f);
    EXPECT_NEAR(out[0], 32768, 2) << "170 to -170 passes 180, not 0";
    EXPECT_NEAR(out[1], deg(30), 2);
    EXPECT_NEAR(out[2], deg(-45), 2);
    // 350 degrees is 63715 and 0x0E38 is 3640, or 20 degrees. The short way runs up through 65536
    // to 69176, and its middle is about 66446. The result is 32 bits wide and keeps that value
    // above a full turn.
    const std::uint16_t from16[3] = {static_cast<std::uint16_t>(deg(350)), 0, 0}, to16[3] = {0x0E38, 0, 0};
    AL_InterpolateAngles16(from16, to16, out, 0.5f);
    EXPECT_NEAR(out[0], deg(365), 2) << "unsigned 16-bit angles: 350 to 20 the short way, not wrapped";
}

TEST(GardenHelpers, ScreenBoundsWidenWithTheDisplay) {
    // 2 / 1.5 = 4/3: the display is a third wider than the 640 x 480 layout the bounds are given
    // in.
    const float ratio = (1280.0f / 640.0f) / (720.0f / 480.0f);
    // A projected radius of 5: the left bound lies at 320 x (1 - 4/3) = -106.7.
    EXPECT_EQ(ALO_ScreenBoundsVisible(100.0f, -100.0f, 240.0f, 1.0f, 1.0f, ratio), 1);
    // The right edge of the object is at -115 + 5 = -110, still left of the bound at -106.7. With
    // a ratio of 1 the bound is 0.
    EXPECT_EQ(ALO_ScreenBoundsVisible(100.0f, -115.0f, 240.0f, 1.0f, 1.0f, ratio), 0);
    EXPECT_EQ(ALO_ScreenBoundsVisible(100.0f, -115.0f, 240.0f, 1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(ALO_ScreenBoundsVisible(100.0f, 320.0f, -10.0f, 1.0f, 1.0f, 1.0f), 0) << "above the screen";
}

TEST(GardenHelpers, RunMotionRowsTripleOutsideTheKindergartenAndKarate) {
    EXPECT_EQ(AL_RunMotionRow(149, AreaKinder), 115);
    EXPECT_EQ(AL_RunMotionRow(149, AreaNeut), 100);
    // The same input of 1400 gives row 100 here and 102 in the next line, so the area alone
    // decides the difference.
    EXPECT_EQ(AL_RunMotionRow(1400, AreaKarateInside), 100);
    EXPECT_EQ(AL_RunMotionRow(1400, AreaNeut), 102);
    EXPECT_EQ(AL_RunMotionRow(1000, AreaNeut), 101);
}

// Stands a bare TaskWork at the origin in for player 1, with no character behind it, and clears
// the pads. The tests then press buttons by writing the pad globals and move the player by writing
// player_.position.
class GardenPlaces : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        std::memset(PadStates, 0, sizeof PadStates);
        std::memset(MenuPressed, 0, sizeof MenuPressed);
        savedPlayer_ = PlayerTaskWorks[0];
        savedCharacter_ = PlayerCharacterWorks[0];
        player_ = {};
        PlayerTaskWorks[0] = &player_;
        PlayerCharacterWorks[0] = nullptr;
    }
    void TearDown() override {
        // Drops a use of the yes/no box that a test may have left, then zeroes the count so the
        // next test starts from none.
        FExecRelease();
        FExecUseCount = 0;
        Garden::TearDown();
        // player_ belongs to the fixture and dies with it, so the global must stop pointing at it.
        // This follows the base TearDown, which still runs with the player in place.
        PlayerTaskWorks[0] = savedPlayer_;
        PlayerCharacterWorks[0] = savedCharacter_;
        std::memset(PadStates, 0, sizeof PadStates);
        std::memset(MenuPressed, 0, sizeof MenuPressed);
        GameRingTotal = 0;
    }
    TaskWork player_{};
    TaskWork* savedPlayer_ = nullptr;
    CharacterWork* savedCharacter_ = nullptr;
};

TEST_F(GardenPlaces, AnObjectAtTheCameraIsSeenWithoutDividingByItsDistance) {
    Task* thing = Thing();
    thing->work->position = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(ALO_IsOnScreen(thing, 2.0f, 2.0f, 0.0f), 1);
}

TEST_F(GardenPlaces, WaterFloatsByDepthFollowsPushesAndDrags) {
    Task* thing = Thing();
    MoveWork* move = MoveWorkAlloc(thing);
    ASSERT_NE(move, nullptr);
    move->gravity = -0.05f;
    move->waterHeight = 0.0f;
    thing->work->position = {0.0f, -2.0f, 0.0f};
    // The lift is gravity times depth over height: 2 / 1 x 0.05 = 0.1. At a depth of 0.01 it is
    // 0.01 x 0.05 = 0.0005.
    ALO_WaterFloat(thing, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(move->acceleration.y, 0.1f) << "two gravities at 2h";
    // Cleared so that the next check sees the lift of one call only.
    move->acceleration = {};
    thing->work->position.y = -0.01f;
    move->velocity = {1.0f, 1.0f, 1.0f};
    ALO_WaterFloat(thing, 1.0f, nullptr);
    EXPECT_NEAR(move->acceleration.y, 0.0005f, 1e-6f) << "almost nothing just below the surface";
    EXPECT_FLOAT_EQ(move->velocity.x, 0.975f);
    EXPECT_FLOAT_EQ(move->velocity.y, 0.93f);
    move->acceleration = {};
    thing->work->position.y = 0.5f;
    ALO_WaterFloat(thing, 1.0f, nullptr);
    EXPECT_EQ(move->acceleration.y, 0.0f) << "above the water nothing changes";
    // Still the value left by the call before; a second drag would have made it 0.975 x 0.975 =
    // 0.951.
    EXPECT_FLOAT_EQ(move->velocity.x, 0.975f);
}

TEST_F(GardenPlaces, AMorphOfMismatchedTreesDrawsTheFirst) {
    KwVector pa[2] = {{0, 0, 0}, {2, 0, 0}}, pb[2] = {{0, 2, 0}, {2, 2, 0}}, pd[2] = {}, p3[3] = {};
    KwBasicModel a{pa, nullptr, 2, nullptr, nullptr, 0, 0, {}, 0}, b{pb, nullptr, 2, nullptr, nullptr, 0, 0, {}, 0},
        d{pd, nullptr, 2, nullptr, nullptr, 0, 0, {}, 0}, odd{p3, nullptr, 3, nullptr, nullptr, 0, 0, {}, 0};
    auto node = [](KwBasicModel* m) {
        KwObject o{};
        o.model = m;
        o.form = KwModelForm::Basic;
        return o;
    };
    KwObject ta = node(&a), tb = node(&b), td = node(&d), tOdd = node(&odd);
    // A quarter of the way from a to b: x stays 2 and y becomes 0 + 0.25 x 2 = 0.5. The result
    // goes into the third tree, which is also what is returned.
    EXPECT_EQ(AL_MorphObject(&ta, &tb, &td, 0.25f), &td);
    EXPECT_FLOAT_EQ(pd[1].x, 2.0f);
    EXPECT_FLOAT_EQ(pd[1].y, 0.5f);
    EXPECT_EQ(AL_MorphObject(&ta, &tb, &tOdd, 0.25f), &ta) << "point counts differ";
    EXPECT_FLOAT_EQ(p3[0].y, 0.0f) << "and nothing is written";
    // Now only the target has a child, so the trees differ in shape although the point counts of
    // their top nodes agree.
    td.child = &tOdd;
    EXPECT_EQ(AL_MorphObject(&ta, &tb, &td, 0.5f), &ta) << "nodes differ";
}

// The normal camera around player 1 at the origin, heading 0.
struct CameraRun {
    Task* task = AL_NormalCameraCreate();
    NormalCameraWork* w = AL_NormalCameraWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) AL_NormalCameraExecutor(task);
    }
};

TEST_F(GardenPlaces, TheCameraTurnsWithEitherShoulderButtonAndBothCancel) {
    // The first run takes the only camera, so the second starts with a null task. It must not be
    // stepped before it is replaced further down.
    CameraRun plain, both;
    ASSERT_NE(plain.w, nullptr);
    EXPECT_EQ(AL_NormalCameraCreate(), nullptr) << "one normal camera at a time";
    EXPECT_FLOAT_EQ(plain.w->eyeHeight, 5.0f);
    EXPECT_FLOAT_EQ(plain.w->lookAtHeight, 4.5f);
    plain.Step(40);
    const TaskVector rest = plain.w->head.position;
    // A second camera (the first forgotten) run the same frames with both buttons held.
    AL_NormalCameraTask = nullptr;
    both = CameraRun{};
    ASSERT_NE(both.w, nullptr);
    // Held, not pressed: the state stays as written over all 40 frames because nothing reads the
    // pads anew.
    PadStates[0].held = PadL | PadR;
    both.Step(40);
    EXPECT_NEAR(both.w->head.position.x, rest.x, 1e-3f);
    EXPECT_NEAR(both.w->head.position.z, rest.z, 1e-3f);
    PadStates[0].held = PadL;
    both.Step(60);
    // The player is at the origin, so atan2 of x and z is the camera's bearing around him. 0.3
    // radians is about 17 degrees.
    EXPECT_GT(std::fabs(std::atan2(both.w->head.position.x, both.w->head.position.z) -
                        std::atan2(rest.x, rest.z)),
              0.3f)
        << "one button turns it";
}

TEST_F(GardenPlaces, TheCameraStepsAtMostThreeUnitsAndClimbsBackFromAWall) {
    CameraRun c;
    ASSERT_NE(c.w, nullptr);
    c.Step();
    // A jump of 200 units asks for a far longer step than the limit, so the camera must move by
    // exactly 3.
    player_.position = {200.0f, 0.0f, 0.0f};
    const TaskVector before = c.w->head.position;
    c.Step();
    const TaskVector after = c.w->head.position;
    EXPECT_NEAR(std::sqrt((after.x - before.x) * (after.x - before.x) + (after.y - before.y) * (after.y - before.y) +
                          (after.z - before.z) * (after.z - before.z)),
                3.0f, 1e-3f);
    c.move->flags |= MoveAtWall;
    // The wall flag is set by hand. It drops the rate to 0.02, from where each free frame adds
    // 0.01: 0.12 after ten frames and 0.13 after the eleventh.
    c.w->approachRate = 0.13f;
    c.Step();
    EXPECT_FLOAT_EQ(c.w->approachRate, 0.02f);
    // Left set, the flag would push the rate down to 0.02 again in the next frame.
    c.move->flags &= static_cast<std::uint16_t>(~MoveAtWall);
    c.Step(10);
    EXPECT_NEAR(c.w->approachRate, 0.12f, 1e-5f);
    c.Step();
    EXPECT_NEAR(c.w->approachRate, 0.13f, 1e-5f) << "eleven frames back to 0.13";
}

TEST_F(GardenPlaces, ARestingCameraRunsNoLandStep) {
    CameraRun c;
    ASSERT_NE(c.w, nullptr);
    c.Step(400);
    ASSERT_EQ(c.w->resting, 1u) << "come to rest";
    // MoveLandCollide clears the on-ground bit of the TaskWork: it stays while no land step runs.
    c.w->head.flags |= 1;
    c.Step();
    EXPECT_EQ(c.w->head.flags & 1, 1);
    player_.position = {30.0f, 0.0f, 0.0f};
    c.Step();
    EXPECT_EQ(c.w->resting, 0u) << "a long step wakes it";
    EXPECT_EQ(c.w->head.flags & 1, 1) << "and on that frame still no land step";
    // The camera was awake when this frame began, so the land step runs again and clears the
    // planted bit.
    c.Step();
    EXPECT_EQ(c.w->head.flags & 1, 0);
}

// Shown values at each roll's start from one value to another.
std::vector<int> Rolls(int from, int to) {
    GameRingTotal = static_cast<std::uint32_t>(from);
    Task* t = FTaskCreate(10.0f, 10.0f);
    // Lets the counter take up the starting total before the new one is set; otherwise there would
    // be nothing to roll from.
    FTaskExec(t);
    AL_SetRingTotal(to);
    std::vector<int> shown;
    // The limit of 200 rolls ends the loop if the counter does not arrive.
    for (int i = 0; i < 200 && RingCounter.shown != RingCounter.target; ++i) {
        FTaskExec(t);
        EXPECT_TRUE(RingCounter.phase == 1 || RingCounter.phase == 2);
        shown.push_back(RingCounter.shown);
        FTaskExec(t);
        FTaskExec(t);
        EXPECT_TRUE(RingCounter.phase == 0 || RingCounter.phase == 3) << "three steps a roll";
    }
    return shown;
}

TEST_F(GardenPlaces, TheRingCounterRollsWheelByWheel) {
    // Ones and tens turn together while both have to move: four steps of 11 lead to 144. Another
    // would overshoot to 155, so the last six are single steps.
    EXPECT_EQ(Rolls(100, 150), (std::vector<int>{111, 122, 133, 144, 145, 146, 147, 148, 149, 150}));
    FTaskDelete();
    EXPECT_EQ(Rolls(10, 9), std::vector<int>{9});
    // Digits are stored with the ones first, and -1 is a blank wheel. Going from 10 to 9 must
    // leave the tens blank instead of showing 09.
    const std::int8_t nine[7] = {9, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(std::memcmp(RingCounter.currentDigits, nine, 7), 0) << "the tens wheel goes blank";
    std::int8_t zero[7];
    AL_RingDigits(0, zero);
    // Zero keeps its ones digit, so the counter does not go entirely blank.
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], -1);
    AL_SetRingTotal(-5);
    EXPECT_EQ(GameRingTotal, 0u);
    // Eight digits for seven wheels, so the total stops at 9999999.
    AL_SetRingTotal(12345678);
    EXPECT_EQ(GameRingTotal, 9999999u);
    // A total beyond the wheels when the counter starts is kept within them.
    GameRingTotal = 12345678;
    Task* t = FTaskCreate(0.0f, 0.0f);
    FTaskExec(t);
    EXPECT_EQ(RingCounter.target, 9999999);
    FTaskDelete();
    // Creates and deletes are balanced: these two match the create in the second Rolls call and
    // the one just above.
    FTaskDelete();
    EXPECT_EQ(RingCounterTask, nullptr);
}

TEST_F(GardenPlaces, TheYesNoBoxMovesWithoutWrappingAndClosesOnConfirm) {
    Task* box = FExecCreate();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FExecCreate(), box) << "one task for every use";
    EXPECT_EQ(FExecUseCount, 2);
    FExecOpen(120.0f, 240.0f, 120.0f);
    MenuPressed[0] = PadUp;
    FExecYesNo(box);
    EXPECT_EQ(YesNoBoxes[0].cursor, 0);
    MenuPressed[0] = PadDown;
    // The press stays in MenuPressed until it is overwritten, so both calls see Down. The first
    // moves the cursor to 1 and the second must leave it there.
    FExecYesNo(box);
    FExecYesNo(box);
    EXPECT_EQ(YesNoBoxes[0].cursor, 1);
    MenuPressed[0] = PadB;
    FExecYesNo(box);
    EXPECT_EQ(YesNoBoxes[0].active, 1) << "no cancel";
    MenuPressed[0] = PadA;
    FExecYesNo(box);
    EXPECT_EQ(YesNoBoxes[0].active, 0);
    // The choice outlives the closing, so the caller can read the cursor once active has become 0.
    EXPECT_EQ(YesNoBoxes[0].cursor, 1);
    // Two creates made two uses: the first release only lowers the count, the second removes the
    // task.
    FExecRelease();
    EXPECT_EQ(FExecTask, box);
    FExecRelease();
    EXPECT_EQ(FExecTask, nullptr);
}

TEST_F(GardenPlaces, TheDarkGateWaitsElevenFramesBeforeItCanBeEntered) {
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Task* gate = ALO_LobbyGateDarkCreate(at);
    ASSERT_NE(gate, nullptr);
    ColliListsClear();
    for (int i = 0; i < 11; ++i) {
        // Plants a hit in each frame, as if something already stood in the gate. An otherShape of
        // -1 marks the slot as empty.
        gate->work->collision->hits[0] = {0, 0, 1, gate};
        gate->exec(gate);
        EXPECT_EQ(gate->work->collision->hits[0].otherShape, -1) << "hits cleared in frame " << i;
    }
    EXPECT_EQ(ColliListCount[4], 0) << "not registered in its first 11 frames";
    EXPECT_EQ(gate->work->timer, 11);
    // The twelfth frame is the first in which the gate enters itself in collision list 4 and can
    // be touched.
    gate->exec(gate);
    EXPECT_EQ(ColliListCount[4], 1);
    ColliListsClear();
}

TEST_F(GardenPlaces, ABoxWithoutItsPopUpMakesNoField) {
    const float at[3] = {9.0f, 0.0f, -116.0f};
    for (const bool armed : {false, true}) {
        Task* box = ALO_BoxCreate(at);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ALO_BoxCreate(at), nullptr) << "one box at a time";
        TaskWork* w = box->work;
        // Puts the box straight into its opening state without a trigger. Only the armed round
        // also sets the sub mode and the small starting height that the pop-up springs from.
        w->mode = 1;
        w->timer = 1;
        if (armed) {
            w->subMode = 1;
            w->scale.y = 0.01f;
        }
        int fields = 0;
        float highest = 0.0f;
        for (int i = 0; i < 600 && !(i > 0 && w->mode == 0); ++i) {
            box->exec(box);
            // Keeps the maximum because the field may be gone again by the time the box has
            // closed.
            fields = std::max(fields, CountTasks("AL_FieldExecutor"));
            highest = std::max(highest, w->scale.y);
        }
        EXPECT_EQ(w->mode, 0) << "opened and closed";
        EXPECT_EQ(fields, armed ? 1 : 0);
        EXPECT_EQ(highest > 1.0f, armed) << "the pop-up springs only when armed";
        // Only one box may exist, so without this the create in the second round would return
        // null.
        TaskFree(box);
        TaskFreeAll();
        ColliListsClear();
    }
}

TEST_F(GardenPlaces, TheHorseStopsWhenItsRiderLetsGo) {
    const float at[3] = {-82.0f, 0.0f, 35.0f};
    Task* horse = ALO_HorseCreate(at);
    ASSERT_NE(horse, nullptr);
    // The first frame enters the horse in the registry, which the link to the rider below depends
    // on.
    horse->exec(horse);
    ASSERT_NE(ALW_EntryOf(horse), nullptr);
    EXPECT_EQ(ALW_EntryOf(horse)->kind, 7);
    Task* rider = Thing();
    ALW_Register(rider, ALW_Pet, 0, 0);
    ALW_Link(horse, rider);
    horse->work->mode = 1;
    // Plenty of counter is left, so when the horse stops it is because of the missing rider and
    // not because its time ran out.
    horse->work->timer = 1800;
    horse->work->subMode = 5;
    horse->exec(horse);
    EXPECT_EQ(horse->work->mode, 1) << "rocks while ridden";
    ALW_Unlink(rider);
    horse->exec(horse);
    EXPECT_EQ(horse->work->mode, 0) << "stops with counter left";
    EXPECT_EQ(horse->work->subMode, 4);
    ColliListsClear();
}

TEST_F(GardenPlaces, ASecondStadiumMenuMakesNoSecondWindows) {
    Task* master = AL_CaveMenuMasterCreate();
    ASSERT_NE(master, nullptr);
    // The second create hands back the first menu, and the counts below show that no further
    // arrows or back button came with it.
    EXPECT_EQ(AL_CaveMenuMasterCreate(), master);
    EXPECT_EQ(CountTasks("AL_CaveMenuMaster"), 1);
    EXPECT_EQ(CountTasks("CaveArrowExecutor"), 2);
    EXPECT_EQ(CountTasks("BackButtonExecutor"), 1);
    // Up on the race item keeps the cursor; cancel jumps to the back item first.
    MenuPressed[0] = PadUp;
    AL_CaveMenuMaster(master);
    EXPECT_EQ(CaveMenuWorkPtr->cursor, 0);
    // Clears Up so that the next call sees the cancel alone. Cancel is read from the pad's pressed
    // bits and not from MenuPressed.
    MenuPressed[0] = 0;
    PadStates[0].pressed = PadB;
    AL_CaveMenuMaster(master);
    EXPECT_EQ(CaveMenuWorkPtr->cursor, 2);
    // Freeing the master also clears the global work pointer, so nothing is left pointing at the
    // freed menu.
    TaskFree(master);
    EXPECT_EQ(CaveMenuWorkPtr, nullptr);
}

TEST(GardenLists, OnlyTheHeroGardensKusaCKeepsItsOwnDistance) {
    for (const ObjectList* list : {&AL_NeutObjectList, &AL_HeroObjectList, &AL_DarkObjectList})
        for (std::uint32_t i = 0; i < list->count; ++i) {
            const ObjectListRow& row = list->rows[i];
            // The list is compared as well as the name, so a row called KUSA C in another garden
            // must have no distance of its own.
            const bool own = list == &AL_HeroObjectList && std::string(row.name) == "KUSA C";
            EXPECT_EQ(row.clipFlags, own ? 1 : 0) << row.name;
            // Distances are stored squared: 250000 is 500 x 500. The other rows hold zero with the
            // clip flag unset.
            EXPECT_EQ(row.spawnDistSq, own ? 250000.0f : 0.0f) << row.name;
        }
    EXPECT_EQ(AL_NeutObjectList.count, 12u);
    EXPECT_EQ(AL_DarkObjectList.count, 18u);
    EXPECT_EQ(AL_HeroObjectList.count, 14u);
}

} // namespace
} // namespace lumotest
