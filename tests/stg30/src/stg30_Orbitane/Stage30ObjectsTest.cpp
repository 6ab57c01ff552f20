// Stage 30's objects: meteors, bursts, rails, light bars, platforms and rings.
#include "tests/stg30/src/stg30_Orbitane/Stage30TestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/stg40_Pursane/MeteorTumble.h"

#include <cmath>

namespace {

using stage30test::Player;
using stage30test::Stage30World;

// Only creates the task and fills in its work; the init itself first runs on the caller's next
// TaskRunLevel(2). That is why the tests run the level once before they look at exec, collision or
// children. Returns null when the task can't be created.
Task* Placed(TaskFunc init, const TaskVector& at, const TaskVector& scale = {0, 0, 0},
             std::int32_t rx = 0, std::int32_t ry = 0, std::int32_t rz = 0) {
    Task* task = TaskCreateWithWork(2, "placed", init, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    task->work->position = at;
    task->work->scale = scale;
    task->work->rotation[0] = rx;
    task->work->rotation[1] = ry;
    task->work->rotation[2] = rz;
    return task;
}

TEST_F(Stage30World, ASpinningRockTurnsEvenWithoutSpinAndStopsInTheTimeStop) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* rock = Placed(MeteorMoveInit, {50, 0, 0});
    // This run is the init, which swaps exec to the spin. The rotations are read only after it, so
    // the differences below cover updates alone.
    TaskRunLevel(2);
    ASSERT_EQ(rock->exec, MeteorSpinExec);
    ASSERT_NE(rock->work->collision, nullptr);
    const std::int32_t x = rock->work->rotation[0], y = rock->work->rotation[1];
    TaskRunLevel(2);
    // An angle unit is 1/65536 of a turn, so 0.36 degrees is 65.5 units and 0.45 degrees is 81.9.
    // Both are cut down, not rounded.
    EXPECT_EQ(rock->work->rotation[0] - x, 65) << "0.36 degrees";
    EXPECT_EQ(rock->work->rotation[1] - y, 81) << "0.45 degrees";
    GameFreeze = 1;
    const int registered = ColliListCount[4];
    TaskRunLevel(2);
    EXPECT_EQ(rock->work->rotation[0] - x, 65);
    // The count was taken just before the frozen update, so one more entry shows that the rock
    // still registers its collision while its rotation stands still.
    EXPECT_EQ(ColliListCount[4], registered + 1) << "its collision stays";
    GameFreeze = 0;
    // The placed spin speeds add to the fixed ones.
    rock->work->scale = {0.0f, 1.0f, 2.0f};
    TaskRunLevel(2);
    EXPECT_EQ(rock->work->rotation[0] - x, 65 + 247);
    // The speeds are summed in degrees before the conversion: 0.45 + 2 gives 446.01 units, cut to
    // 446. Converting each part on its own would give 81 + 364 = 445. About x, 0.36 + 1 gives 247.
    EXPECT_EQ(rock->work->rotation[1] - y, 81 + 446);
}

TEST_F(Stage30World, ARockSetInPlaceKeepsItsPlacementsTurn) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* rock = Placed(MeteorSetInit, {50, 0, 0}, {3, 0, 0}, 0x100, 0x200, 0x300);
    TaskRunLevel(2);
    TaskRunLevel(2);
    // The second run is already an update, so an unchanged x shows that this kind of rock doesn't
    // take the fixed spin of the moving one.
    EXPECT_EQ(rock->work->rotation[0], 0x100);
    ASSERT_NE(rock->work->collision, nullptr);
    EXPECT_GT(rock->work->collision->shapes[0].a, 10.0f) << "kind 3 adds 10 to its radius";
}

TEST(Stage30Meteors, FallingPuffsTurnFromBlueToVioletInTheSecondHalf) {
    struct Case {
        int age;
        std::uint32_t colour;
    };
    // The halfway age still has the full first colour: 50 of 100 is the last point before the
    // blend starts, and the second colour is reached only at the full age.
    for (const Case c : {Case{0, 0xff0070ffu}, Case{50, 0xff0070ffu}, Case{100, 0xff3020ffu}})
        EXPECT_EQ(MeteorFallPuffColour(c.age, 100), c.colour) << c.age;
    // At 75 the blend is under way, so the colour must equal neither end. The exact mix is left
    // open here.
    EXPECT_NE(MeteorFallPuffColour(75, 100), 0xff0070ffu);
    EXPECT_NE(MeteorFallPuffColour(75, 100), 0xff3020ffu);
}

TEST_F(Stage30World, AFallingMeteorRunsOneHundredAndTwoUpdates) {
    Task* meteor = TaskCreateWithWork(2, "ObjectMeteoFall_stg30", MeteorFallInit, TaskWithWork);
    ASSERT_NE(meteor, nullptr);
    meteor->work->rotation[2] = 100;
    meteor->work->scale = {0.0f, -50.0f, 0.0f};
    TaskRunLevel(2);  // the init
    int updates = 0;
    // The meteor is looked up by name because it ends itself, after which the pointer may no
    // longer be used. The limit of 200 turns a meteor that never ends into a failed count instead
    // of a hang.
    while (!stage42test::TasksNamed(2, "ObjectMeteoFall_stg30").empty() && updates < 200) {
        TaskRunLevel(2);
        ++updates;
    }
    EXPECT_EQ(updates, 102);
}

TEST(Stage30Bursts, AThrowFromWherePlayerOneStandsKeepsItsOwnVelocity) {
    const KwVector at = {5, 5, 5}, base = {1, 2, 3}, jitter = {0.5f, 0, 0};
    // Start and target coincide, so there is no direction to normalise. What remains is base plus
    // jitter: 1 + 0.5 = 1.5 in x, with 2 and 3 unchanged.
    const KwVector same = BurstThrowVelocity(at, at, base, jitter, 6.0f);
    EXPECT_FLOAT_EQ(same.x, 1.5f);
    EXPECT_FLOAT_EQ(same.y, 2.0f);
    EXPECT_FLOAT_EQ(same.z, 3.0f);
    // The target lies 10 away along +z, so the unit direction is (0, 0, 1) and the speed of 6
    // comes on top of the base: 3 + 6 = 9.
    const KwVector toward = BurstThrowVelocity(at, {5, 5, 15}, base, jitter, 6.0f);
    EXPECT_FLOAT_EQ(toward.z, 9.0f);
}

TEST_F(Stage30World, AThrownSmallBurstBlinksOutAtTheEndOfItsLife) {
    ASSERT_NE(Player(0, {0, 0, 9000}), nullptr);
    Task* burst = TaskCreateWithWork(2, "ObjectBurst", ObjectBurst, TaskWithWork);
    burst->work->position = {0, 50, 9100};
    burst->work->scale = {1.0f, 0.0f, 0.0f};
    burst->work->timer = 40;
    // The init is called directly instead of through a level run, so position, scale and timer
    // must be in the work before this line. The mode is set after it, as a thrower would.
    ASSERT_EQ(BurstInit(burst), 1);
    burst->work->mode = 1;
    EXPECT_EQ(Stage30BurstCount, 1);
    // The timer drops by one a call: 39 calls take it from 40 to 1, and the fortieth ends the
    // burst.
    for (int i = 0; i < 39; ++i) BurstExec(burst);
    EXPECT_EQ(burst->work->timer, 1);
    BurstExec(burst);
    // The task list and the burst count are read only after one more level run, once the ended
    // burst has left the list.
    TaskRunLevel(2);
    EXPECT_TRUE(stage42test::TasksNamed(2, "ObjectBurst").empty());
    EXPECT_EQ(Stage30BurstCount, 0);
}

TEST_F(Stage30World, ABurstCastsItsSilhouetteAsAProjectedLightAndLetsItsTargetGo) {
    ASSERT_NE(Player(0, {0, 0, 9000}), nullptr);
    Task* burst = TaskCreateWithWork(2, "ObjectBurst", ObjectBurst, TaskWithWork);
    burst->work->position = {10, 50, 9100};
    ASSERT_EQ(BurstInit(burst), 1);
    const BurstRecord* b = BurstRecordOf(burst);
    EXPECT_EQ(burst->displayShade, BurstSilhouetteDisplay);
    ASSERT_NE(b->silhouette.target, nullptr) << "its render target";
    // The light's texture must be the very target the silhouette is drawn into, hence a comparison
    // of pointers.
    EXPECT_EQ(b->silhouette.light.texture, b->silhouette.target);
    PointLightListClear();
    BurstSilhouetteDisplay(burst);
    ASSERT_EQ(PointLightCount, 1);
    const PointLight& light = PointLightList[0];
    EXPECT_EQ(light.kind, 2u);
    EXPECT_FLOAT_EQ(light.position.x, 10.0f);
    EXPECT_FLOAT_EQ(light.position.z, 9100.0f);
    EXPECT_GT(light.range, 10.0f) << "the model's radius and 10";
    // The list entry points into the burst's own record for both texture and matrix, so it is
    // valid only as long as the burst lives.
    EXPECT_EQ(light.texture, &b->silhouette.light);
    EXPECT_EQ(light.matrix, &b->silhouette.projection);
    // Blinking out at the end of a limited life, it casts nothing either.
    PointLightListClear();
    burst->work->timer = 5;
    ClockFrameCount = 4;
    BurstSilhouetteDisplay(burst);
    EXPECT_EQ(PointLightCount, 0);
    // The list is emptied before the burst is freed, since its entries can point into the burst's
    // record.
    PointLightListClear();
    TaskFree(burst);
}

TEST_F(Stage30World, EveryBurstGoesWhenPlayerOneLeavesTheField) {
    Task* p1 = Player(0, {0, 0, 9000});
    for (int i = 0; i < 3; ++i) {
        Task* b = TaskCreateWithWork(2, "ObjectBurst", ObjectBurst, TaskWithWork);
        b->work->position = {0, 50, 9100.0f + i};
        b->work->scale = {static_cast<float>(i), 0.0f, 0.0f};
        TaskRunLevel(2);
        // The mode is set only after the level run that carries out the init, for each burst in
        // turn, so that all three are in flight when the player leaves.
        b->work->mode = 1;
    }
    EXPECT_EQ(Stage30BurstCount, 3);
    p1->work->position.z = 7499.0f;
    // A single update has to take the count from 3 to 0. A count that missed one of the removals
    // would carry over into later bursts.
    TaskRunLevel(2);
    EXPECT_EQ(Stage30BurstCount, 0);
}

// The largest step between consecutive points of a world path, in angle x and z.
int LargestStep(const PathData* path) {
    const auto* p = static_cast<const PathPoint1*>(path->points);
    int largest = 0;
    for (int i = 1; i < path->pointCount; ++i) {
        // The cast to 16 bits makes the difference wrap: from 0xFF00 to 0x0100 is a step of 0x200,
        // not of nearly a full turn. Without it, a smooth path crossing zero would look broken.
        const int dx = std::abs(static_cast<std::int16_t>(p[i].angleX - p[i - 1].angleX));
        // The second angle of a path point is stored in angleY, though it is the turn about z that
        // is compared here.
        const int dz = std::abs(static_cast<std::int16_t>(p[i].angleY - p[i - 1].angleY));
        largest = std::max({largest, dx, dz});
    }
    return largest;
}

TEST(Stage30Rails, ACurvedRailStaysContinuousHoweverItIsPlaced) {
    const KwVector at = {100, 200, 300};
    const std::int32_t turns[][3] = {{0, 0, 0}, {0x8000, 0, 0}, {0x7F00, 0x2000, 0}, {0x8000, 0x4000, 0x1000},
                                     {0, 0x8000, 0x8000}, {0x4000, 0, 0}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn[0]);
        PathData* path = RailPathBuild(&at, turn);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->pointCount, 13);
        // Turning and moving a rail can't change its length, so the same total holds for every
        // row.
        EXPECT_FLOAT_EQ(path->totalLength, 116.62f);
        // 0x3000 is 67.5 degrees, room enough for the bend between neighbouring points. Angles
        // that flipped to their other form halfway along would jump by about 0x8000 and fail.
        EXPECT_LE(LargestStep(path), 0x3000);
        RailPathFree(path);
    }
}

TEST(Stage30Rails, StraightRailsOfThreeLengthsCentredOnTheirPlace) {
    const KwVector at = {10, 20, 30};
    const std::int32_t turn[3] = {0, 0x4000, 0};
    for (int kind = 0; kind < 3; ++kind) {
        PathData* path = RailBPathBuild(&at, turn, GlindRbTemplate(kind));
        ASSERT_NE(path, nullptr);
        const auto* p = static_cast<const PathPoint1*>(path->points);
        const float dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, dz = p[1].z - p[0].z;
        // The length is measured between the two world points, so it also shows that turning the
        // rail doesn't stretch it: 100, 150 and 200 for kinds 0, 1 and 2.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0f + 50.0f * kind, 0.01f);
        // The place is the middle of the rail, not its start: kind 1 reaches 75 to either side of
        // it.
        EXPECT_NEAR((p[0].x + p[1].x) * 0.5f, 10.0f, 0.01f);
        EXPECT_NEAR((p[0].z + p[1].z) * 0.5f, 30.0f, 0.01f);
        EXPECT_FLOAT_EQ(path->totalLength, 100.0f + 50.0f * kind);
        RailBPathFree(path);
    }
}

TEST_F(Stage30World, ARailHandsItsWorldPathToAPathControlChild) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    for (TaskFunc init : {GlindInit, GlindBInit, GlindRbInit}) {
        Task* rail = Placed(init, {20, 0, 0}, {1, 1, 0});
        TaskRunLevel(2);
        PathData* path = RailWorldPathOf(rail);
        ASSERT_NE(path, nullptr);
        ASSERT_NE(rail->child, nullptr);
        // The children form a ring whose last next leads back to rail->child. The walk stops there
        // with null, so a rail without a path control child fails the check below instead of
        // looping forever.
        Task* control = rail->child;
        while (control && PathCtrlWorkOf(control) == nullptr) control = control->next != rail->child ? control->next : nullptr;
        ASSERT_NE(control, nullptr);
        // The child holds the rail's own path, not a copy, so the path has to stay in place while
        // the child uses it.
        EXPECT_EQ(PathCtrlWorkOf(control)->path, path);
        // The child was made during the rail's init; after this further run it must have moved on
        // to its own exec.
        TaskRunLevel(2);
        EXPECT_EQ(control->exec, PathCtrlOriented);
        TaskFree(rail);
    }
}

TEST(Stage30Scenery, TheLightBarsChaseAdvancesEverySixteenFrames) {
    const std::uint32_t dark = 0xff303030u, white = 0xffffffffu;
    struct Case {
        std::uint32_t frame;
        int lamp;
        bool reversed;
        std::uint32_t colour;
    };
    // The lit lamp is frame / 16, modulo 7. It fades from white to dark over the first 8 frames of
    // its step, so frame 4 is halfway, while the lamp after it stays white. Reversed, lamp n
    // behaves like lamp 6 - n: at frame 0, lamps 6 and 5 take the parts of 0 and 1.
    const Case cases[] = {
        {0, 0, false, white},            // the lit lamp starts full
        {0, 1, false, white},            // the next one is drawn as it is
        {0, 2, false, dark},
        {4, 0, false, ColorLerp(dark, white, 0.5f)},
        {8, 0, false, dark},             // dark for the second half of the step
        {16, 1, false, white},
        {16, 2, false, white},
        {16, 0, false, dark},
        {7 * 16, 0, false, white},       // round again after seven steps
        {0, 6, true, white},             // reversed: the chase runs the other way
        {0, 5, true, white},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightBarLampColour(c.frame, c.lamp, c.reversed), c.colour) << c.frame << " lamp " << c.lamp;
}

TEST(Stage30Scenery, APlatformsAttachmentsComeFromItsRotationNibbles) {
    EXPECT_EQ(ObStageAttachments(0x1001), 0x9);
    EXPECT_EQ(ObStageAttachments(0), 0);
    // Each hex digit that isn't zero sets one bit, the highest digit bit 3: F, 0, F, 0 becomes
    // binary 1010. The digit's size doesn't matter, as 0x1001 gives 1001 in the same way.
    EXPECT_EQ(ObStageAttachments(0xF0F0), 0xA);
}

TEST_F(Stage30World, ASpinningRingCountsAPlayerInsideOncePerEntry) {
    Task* p1 = Player(0, {0, 0, 0});
    Task* ring = Placed(RingKazInit, {0, 0, 0});
    TaskRunLevel(2);
    ASSERT_EQ(ring->exec, RingKazExec);
    TaskRunLevel(2);
    // With the player inside, id is held at 3; the three updates outside then bring it to 0.
    EXPECT_EQ(ring->work->id, 3);
    p1->work->position = {0, 0, 100};
    for (int frames = 0; frames < 3; ++frames) TaskRunLevel(2);
    EXPECT_EQ(ring->work->id, 0) << "out for three frames: entering again sounds again";
    // The first level run was the init and adds nothing to the timer. One update inside and three
    // outside make four steps of 0x90, or 576.
    EXPECT_EQ(ring->work->timer, 4 * 0x90) << "it spun on each of its four updates";
}

} // namespace

namespace {

// ---- Rocket pads ------------------------------------------------------------------------------

class RocketPads : public Stage30World {
protected:
    void SetUp() override {
        Stage30World::SetUp();
        LandBuffersAlloc();
    }
    // The switch byte is global, so it is cleared for the tests that follow. The world is reset
    // while the land buffers still exist, the reverse of the order in SetUp.
    void TearDown() override {
        SwitchTable[5] = 0;
        Stage30World::TearDown();
        LandBuffersFree();
    }
    // The target travels in the placement's scale, a nonzero x rotation makes the pad wait for a
    // switch, and the z rotation carries the switch number. Null means that the init left no pad
    // record.
    static Task* Pad(const TaskVector& target, std::int32_t rx = 0, std::int32_t rz = 0) {
        Task* pad = Placed(StRocketInit, {0, 0, 0}, target, rx, 0, rz);
        TaskRunLevel(2);
        return StRocketPadOf(pad) ? pad : nullptr;
    }
    // The pad's rocket in flight, or null.
    static Task* Flying(Task* pad) {
        Task* head = pad->child;
        // The children form a ring, so the walk ends when next comes back to the head. Dying
        // children are passed over, so a rocket that has just burst no longer counts as flying.
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
            if (!TaskIsDying(c) && c->work && c->work->mode == StRocketFlying) return c;
        return nullptr;
    }
};

TEST_F(RocketPads, APadWaitingForASwitchArmsOnlyOnceTheSwitchIsOn) {
    ASSERT_NE(Player(0, {200, 0, 0}), nullptr);
    const struct {
        const char* what;
        std::int32_t rx;
        std::uint8_t switchByte;
        std::uint8_t mode;
    } cases[] = {
        {"no switch: armed at once", 0, 0, StRocketArmed},
        {"its switch off: idle", 1, 0, StRocketIdle},
        {"another bit of its switch: idle", 1, SwitchChanged, StRocketIdle},
        {"its switch on: armed", 1, SwitchOn, StRocketArmed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchTable[5] = c.switchByte;
        // 0x25 is 37; its low five bits leave 5, the entry of SwitchTable set just above.
        Task* pad = Pad({300, 0, 0}, c.rx, 0x25);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->work->rotation[2], 5) << "the switch number keeps five bits";
        // Arming is decided in the update, not in the init that Pad has already run.
        TaskRunLevel(2);
        EXPECT_EQ(pad->work->mode, c.mode);
        EXPECT_NE(StRocketPadOf(pad)->rocket, nullptr) << "a rocket stands on the pad";
        TaskFree(pad);
    }
}

TEST_F(RocketPads, ATargetHighAboveMountsTheRocketSideways) {
    ASSERT_NE(Player(0, {200, 0, 0}), nullptr);
    const struct {
        const char* what;
        TaskVector target;
        bool steep;
    } cases[] = {
        {"level", {300, 0, 0}, false},
        {"just under 45 degrees", {300, 290, 0}, false},
        {"steeply above", {100, 300, 0}, true},
        // The elevation is compared as a signed angle: a target below is no climb.
        {"steeply below", {100, -300, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* pad = Pad(c.target);
        ASSERT_NE(pad, nullptr);
        // The pad stands at the origin, so the target gives the elevation directly: 290 over 300
        // is 44 degrees, 300 over 100 about 72. Read as unsigned, the target below would be about
        // 288 degrees and pass for a climb.
        EXPECT_EQ(pad->work->subMode == StRocketSteep, c.steep);
        TaskFree(pad);
    }
}

TEST(Stage30Rockets, AFlightStepIsNineOrNothing) {
    const struct {
        KwVector d;
        KwVector step;
    } cases[] = {
        {{30, 40, 0}, {5.4f, 7.2f, 0}}, {{0, 0, -9}, {0, 0, -9}}, {{8.9f, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& c : cases) {
        // The first offset is 50 long, so the step is 9 times (0.6, 0.8). A distance of exactly 9
        // is still a full step; 8.9 gives none, and neither does a zero offset, which has no
        // direction.
        const KwVector s = StRocketStep(c.d);
        EXPECT_NEAR(s.x, c.step.x, 1e-4f);
        EXPECT_NEAR(s.y, c.step.y, 1e-4f);
        EXPECT_NEAR(s.z, c.step.z, 1e-4f);
    }
}

TEST_F(RocketPads, APlayerByThePadIsLaunchedAndCarriedToTheTargetWithoutOvershooting) {
    Task* player = Player(0, {5, 0, 0});
    ASSERT_NE(player, nullptr);
    const TaskVector target = {400, 60, 30};
    Task* pad = Pad(target);
    ASSERT_NE(pad, nullptr);
    StRocketPad* record = StRocketPadOf(pad);
    int frame = 0;
    // The frame count runs on into the flight loop below, so its limit of 600 includes the frames
    // spent waiting for the launch.
    for (; frame < 200 && record->launches == 0; ++frame) TaskRunLevel(2);
    ASSERT_EQ(record->launches, 1) << "launched within " << frame << " frames";
    EXPECT_EQ(pad->work->mode, StRocketAiming);
    // Aimed, fired, then exactly 9 a frame until it bursts short of the target.
    float last = -1.0f;
    int flights = 0;
    bool burst = false;
    for (; frame < 600 && !burst; ++frame) {
        TaskRunLevel(2);
        Task* rocket = Flying(pad);
        // A negative last means that no flight has been seen yet, so a missing rocket is still
        // being aimed. Once a distance has been recorded, a missing rocket means that it has
        // burst.
        if (!rocket) {
            burst = last >= 0.0f;
            continue;
        }
        const TaskWork* r = rocket->work;
        const float d = std::sqrt((target.x - r->position.x) * (target.x - r->position.x) +
                                  (target.y - r->position.y) * (target.y - r->position.y) +
                                  (target.z - r->position.z) * (target.z - r->position.z));
        if (last >= 0.0f) {
            // The distance to the target shrinks by the full 9 only if the rocket flies straight
            // at it, so this checks direction and speed together.
            EXPECT_NEAR(last - d, 9.0f, 1e-2f) << "frame " << frame;
        }
        last = d;
        ++flights;
        EXPECT_NEAR(player->work->position.x, r->position.x, 1.0f) << "the rider hangs under it";
    }
    EXPECT_TRUE(burst) << "the rocket burst at its target";
    // The target is about 406 from the pad, some 45 steps of 9, so more than 30 rules out a rocket
    // that bursts early.
    EXPECT_GT(flights, 30);
    // Less than one step was left, which is where StRocketStep returns nothing: another 9 would
    // have carried the rocket past the target.
    EXPECT_LT(last, 9.0f);
    // Launched once, the pad stays though every player leaves its range.
    player->work->position = {5000, 0, 0};
    TaskRunLevel(2);
    EXPECT_EQ(StRocketPadOf(pad), record);
    EXPECT_NE(record->rocket, nullptr) << "and it has loaded the next rocket";
}

TEST_F(RocketPads, APadThatNeverLaunchedGoesWithTheRangeCheck) {
    Task* player = Player(0, {200, 0, 0});
    ASSERT_NE(player, nullptr);
    Task* pad = Pad({300, 0, 0});
    ASSERT_NE(pad, nullptr);
    player->work->position = {5000, 0, 0};
    TaskRunLevel(2);
    // Looked up by the name that Placed gives, since the pad may no longer be touched once it has
    // gone. Moving the player out of range is enough here because the pad hasn't launched.
    EXPECT_TRUE(stage42test::TasksNamed(2, "placed").empty());
}

} // namespace
