// The real start-up enters the kart race. Stage 71: the camera flies in and
// counts down, the karts stand until the count's end, then a scripted pad
// drives the first kart round the course against five course-driven karts,
// drifting through the turns and firing the booster once its rings are
// gathered; the race ends after three laps and the game leaves the stage.
// Stage 70: the story run starts with its demo run and its HUD counts lives,
// the time gates add time, and the closing vehicle is caught at the end of
// the course.
#include "src/Camera/Camera.h"
#include "src/Cart/Cart.h"
#include "graphics/kw/KwBasicModel.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LayoutPixels.h"
#include "tests/support/TaskSearch.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace headlesskart {
namespace {

class HeadlessKartRun : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        KartMenuResults = {};
        MissionNumber = 0;
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    // The scripted driver: steers the first kart toward the middle of the way a
    // few points ahead, keeps the accelerator down, and (when asked) lifts it
    // for one frame in a turn to start a drift, and fires a ready booster.
    void Drive(bool drift) {
        const KartWork* k = KartWorkOf(CartKarts[0]);
        const int n = CartCourse.pointCount;
        if (!k || n <= 0) return;
        const TaskWork* w = CartKarts[0]->work;
        // The first point of the middle line more than 200 ahead.
        float dx = 0.0f, dz = 0.0f;
        for (int ahead = 1; ahead <= 8; ++ahead) {
            const CoursePathPoint& p = CartCourse.points[(k->coursePoint + ahead) % n];
            dx = (p.lane[1][0] + p.lane[2][0]) * 0.5f - w->position.x;
            dz = (p.lane[1][1] + p.lane[2][1]) * 0.5f - w->position.z;
            if (dx * dx + dz * dz > 200.0f * 200.0f) break;
        }
        // On the first straight of the race the driver keeps right, where
        // the balloon floats beyond the rivals' lanes.
        if (drift && k->laps == 0 && w->position.z > -560.0f && w->position.z < -150.0f)
            dx = 80.0f - w->position.x;
        const int want = static_cast<int>(std::atan2(-dx, -dz) * 10430.378f);
        // In a drift the stick turns the body, which the way of the kart follows.
        const bool drifting = k->state == KartDriftStarting || k->state == KartDrifting;
        const int error = static_cast<std::int16_t>(want - w->rotation[1] - (drifting ? k->driftAngle : 0));
        float stick = static_cast<float>(-error) / (drifting ? 600.0f : 1200.0f);
        stick = stick > 1.0f ? 1.0f : stick < -1.0f ? -1.0f : stick;
        const int kind = CartCourse.parts[KartCoursePart(k)].kind;
        const bool turn = kind == 1 || kind == 3;
        const float speed = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.z * k->velocity.z);
        const bool lift = drift && turn && speed > 9.0f && k->state == KartDriving && (++lift_ % 90) == 0;
        if (drift && turn && (lift_ % 90) <= 1 && k->state == KartDriving) stick = kind == 1 ? -1.0f : 1.0f;
        SetAxis(stick);
        SetButton(SDL_CONTROLLER_BUTTON_A, !lift, accelerate_);
        const bool boost = KartBoosterReady[0] != 0 && !boost_;
        SetButton(SDL_CONTROLLER_BUTTON_Y, boost, boost_);
    }
    // The controller changes only when the driver's hands do.
    void SetAxis(float stick) {
        const int at = static_cast<int>(stick * 16.0f);
        if (at != stick_) Axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<float>(at) / 16.0f);
        stick_ = at;
    }
    void SetButton(SDL_GameControllerButton button, bool down, bool& held) {
        if (down != held) Button(button, down);
        held = down;
    }
    // Puts the first kart on the middle line of a path point, heading along
    // the path, as the stage tests set a player down further on.
    static void KartSetDown(int point, int laps) {
        KartWork* k = KartWorkOf(CartKarts[0]);
        const int n = CartCourse.pointCount;
        const CoursePathPoint& p = CartCourse.points[point % n];
        const CoursePathPoint& q = CartCourse.points[(point + 1) % n];
        TaskWork* w = CartKarts[0]->work;
        const float x = (p.lane[1][0] + p.lane[2][0]) * 0.5f, z = (p.lane[1][1] + p.lane[2][1]) * 0.5f;
        const float fx = (q.lane[1][0] + q.lane[2][0]) * 0.5f - x, fz = (q.lane[1][1] + q.lane[2][1]) * 0.5f - z;
        w->position = {x, 6.0f, z};
        w->rotation[1] = static_cast<std::int16_t>(std::atan2(-fx, -fz) * 10430.378f);
        k->previous = *w;
        k->coursePoint = point;
        k->laps = laps;
    }
    // The texture the time gate's plate (tag 0x49) shows; -1: none.
    static int TimeGatePlate() {
        const KwObject* gate = DataDllLookupBasicObject("object_check_gate_gate");
        for (const DataMaterialTagRow* row = DataDllLookupMaterialTags("PlistTblData"); row && row->object; ++row)
            for (std::uint32_t i = 0; row->object == gate && i < row->count; ++i)
                if (row->entries[i].tag == 0x49) {
                    const auto* basic = static_cast<const KwBasicModel*>(row->entries[i].node->model);
                    return static_cast<int>(basic->materials[row->entries[i].material].texture &
                                            kKwBasicTextureIndexMask);
                }
        return -1;
    }
    int lift_ = 0;
    int stick_ = 0;
    bool accelerate_ = false;
    bool boost_ = false;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    odytest::TempDir dir_;
};

TEST_F(HeadlessKartRun, ARaceIsCountedDownDrivenDriftedBoostedAndFinished) {
    HeadlessControls controls;
    controls.stage = 71;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &CartRecord);
    EXPECT_EQ(CartVariant, 2);
    EXPECT_EQ(CartCourse.partCount, 88);
    EXPECT_EQ(KartPreStart, 1);
    for (Task* kart : CartKarts) ASSERT_NE(kart, nullptr);

    // Held until the countdown's end: no kart moves meanwhile.
    const TaskVector start = CartKarts[1]->work->position;
    SetButton(SDL_CONTROLLER_BUTTON_A, true, accelerate_);
    int counted = 0, countedTwo = 0;
    ASSERT_TRUE(FramesUntil([&] {
        if (KartCountdown == 1) ++counted;
        if (KartCountdown == 2) ++countedTwo;
        return KartPreStart == 0;
    }, 700));
    EXPECT_EQ(KartCountdown, 0);
    EXPECT_EQ(counted, 60) << "the count of one stands for 60 frames";
    EXPECT_EQ(countedTwo, 60) << "the count of two from camera frame 360 to 420, the release at 480";
    // One screen follows its kart from 40 units at a pitch of -1820.
    FramesUntil([] { return false; }, 2);
    EXPECT_FLOAT_EQ(CameraBlocks[0].view.dist, 40.0f);
    EXPECT_EQ(CameraBlocks[0].view.ang[0] & 0xFFFFu, 0x10000u - 1820u);
    EXPECT_NEAR(CartKarts[1]->work->position.z, start.z, 1.0f);

    // Through the first corner with a drift and a boost; then the kart is set
    // down before the line of its last lap (the pad drives on over it).
    bool drifted = false, boosted = false, spunOrDrove = false, setDown = false;
    int laps = 0;
    for (int frame = 0; frame < 6000 && !RaceOver; ++frame) {
        if (!setDown && KartWorkOf(CartKarts[0])->coursePoint > 45 && drifted && boosted) {
            setDown = true;
            KartSetDown(CartCourse.pointCount - 6, 2);
        }
        Drive(true);
        Frame();
        const KartWork* k = KartWorkOf(CartKarts[0]);
        ASSERT_NE(k, nullptr);
        drifted = drifted || k->state == KartDrifting;
        boosted = boosted || k->boostFrames > 0;
        spunOrDrove = spunOrDrove || k->coursePoint > 10;
        laps = k->laps > laps ? k->laps : laps;
    }
    EXPECT_TRUE(spunOrDrove);
    EXPECT_TRUE(setDown) << "through the first corner, drifted and boosted: laps " << laps << " drift " << drifted << " boost " << boosted << " point " << KartWorkOf(CartKarts[0])->coursePoint << " rings " << Rings[0];
    EXPECT_TRUE(drifted) << "a drift in the turns";
    EXPECT_TRUE(boosted) << "the booster fired; rings " << Rings[0];
    ASSERT_EQ(RaceOver, 1) << "laps " << laps << ", leading " << LeadingLaps();
    Frame();
    EXPECT_EQ(LeadingLaps(), 3);
    EXPECT_EQ(KartWorkOf(CartKarts[0])->laps, 3) << "the player's kart finished";
    const KartWork* k0 = KartWorkOf(CartKarts[0]);
    ASSERT_NE(k0, nullptr);
    EXPECT_EQ(k0->state, KartFollowing) << "the course follower takes the finished player's kart";
    EXPECT_GE(k0->rank, 1);
    EXPECT_LE(k0->rank, 6);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(FramesUntil([] { return CurrentModuleRecord != &CartRecord; }, 900)) << "the race leaves the stage";
}

TEST_F(HeadlessKartRun, TheStoryRunPassesTimeGatesAndCatchesTheClosingVehicle) {
    HeadlessControls controls;
    controls.stage = 70;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &CartRecord);
    EXPECT_EQ(CartStory, 1);
    EXPECT_EQ(CartKarts[1], nullptr) << "one kart in the story";
    EXPECT_EQ(KartWorkOf(CartKarts[0])->state, KartDemoRun);
    {
        // The story runs count lives: the HUD's lives counter shows an icon.
        odytest::DrawRecording recording;
        Frame();
        int icons = 0;
        for (const huddraw::DrawRecord& r : huddraw::DrawLog) icons += r.list == huddraw::DrawList::LifeIcon;
        EXPECT_EQ(icons, 1) << "the lives counter";
    }
    const std::int32_t timeAtStart = RaceTimeLeft;
    bool caught = false;
    int gatesAt = -1;
    bool plateSeen = false;
    int lastPoint = 0, lastState = -1;
    float lastY = 0.0f;
    for (int frame = 0; frame < 4000 && !caught; ++frame) {
        Drive(false);
        Frame();
        if (!CartKarts[0]) {
            ADD_FAILURE() << "kart gone at frame " << frame << " point " << lastPoint << " of " << CartCourse.pointCount
                          << " state " << lastState << " y " << lastY << " time " << RaceTimeLeft << " request "
                          << StageEndRequest;
            break;
        }
        lastPoint = KartWorkOf(CartKarts[0])->coursePoint;
        lastState = KartWorkOf(CartKarts[0])->state;
        lastY = CartKarts[0]->work->position.y;
        if (KartTimeGates == 1 && !plateSeen) {
            // Passing the first gate: its plate shows the gate's look, dark or lit.
            plateSeen = true;
            const std::vector<Task*> gates = odytest::TasksNamed("GATE2");
            ASSERT_FALSE(gates.empty());
            EXPECT_EQ(TimeGatePlate(), gates[0]->work->subMode ? 0x49 : 0x45);
        }
        if (KartTimeGates >= 2 && gatesAt < 0) {
            gatesAt = frame;
            // Past the gates, set down on the course's last straight.
            KartSetDown(CartCourse.pointCount - 60, 0);
        }
        caught = RaceGoal != 0;
    }
    EXPECT_EQ(KartTimeGates, 2) << "both time gates passed once";
    for (Task* gate : odytest::TasksNamed("GATE2")) EXPECT_EQ(gate->work->timer, 1) << "passed, counted once";
    EXPECT_GT(RaceTimeLeft + gatesAt, timeAtStart) << "the gates added time";
    EXPECT_TRUE(caught) << "the closing vehicle caught";
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(FramesUntil([] { return CurrentModuleRecord != &CartRecord; }, 900)) << "the run leaves the stage";
}

// The start as the waiting player sees it: the lamp on the left post of the
// start gate before the grid shows 3, 2 and 1 in red up to camera frames
// 360, 420 and 480, then "GO" in green as the karts are let go, under the
// HUD's clock. The lamp keeps "GO" for the start sign's 600 frames, then
// leaves it for the checkpoint's blinking.
TEST_F(HeadlessKartRun, TheStartGateLampCountsTheStartDownInFrontOfTheGrid) {
    HeadlessControls controls;
    controls.stage = 71;
    controls.nullDevice = false;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    const CameraEntry& camera = CameraBlocks[0].modes[0];
    ASSERT_EQ(camera.function, &KartCamera);
    const std::vector<Task*> gates = odytest::TasksNamed("GATE");
    ASSERT_EQ(gates.size(), 1u);
    // The lamp on the screen (layout units), against the dark sky.
    const float left = 145.0f, top = 68.0f, right = 175.0f, bottom = 95.0f;
    const auto red = [](odytest::Pixel p) { return p.r > 170 && p.g < 90 && p.b < 90; };
    const auto green = [](odytest::Pixel p) { return p.g > 160 && p.r < 100 && p.b < 130; };
    const auto white = [](odytest::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const char* names[3] = {"kart-count-3.png", "kart-count-2.png", "kart-count-1.png"};
    const std::uint32_t ends[3] = {360, 420, 480};
    // Where the lamp shows white (its digit), point by point.
    std::vector<bool> digits[3];
    for (int i = 0; i < 3; ++i) {
        // The count's last frame.
        ASSERT_TRUE(FramesUntil([&] { return camera.frames + 1 >= ends[i]; }, 600));
        const odytest::LayoutPicture shot(Shot(dir_.path(), names[i]));
        ASSERT_TRUE(shot.Loaded());
        EXPECT_EQ(KartCountdown, 3 - i);
        EXPECT_EQ(KartPreStart, 1);
        EXPECT_GT(shot.CountIn(left, top, right, bottom, red), 30) << names[i];
        EXPECT_EQ(shot.CountIn(left, top, right, bottom, green), 0) << names[i];
        EXPECT_GT(shot.CountIn(left, top, right, bottom, white), 20) << "the count's digit on the lamp: " << names[i];
        for (float y = top; y < bottom; y += 1.0f)
            for (float x = left; x < right; x += 1.0f) digits[i].push_back(white(shot.At(x, y)));
        EXPECT_TRUE(shot.AnyIn(92.0f, 44.0f, 200.0f, 64.0f, white)) << "the HUD's clock over it";
    }
    // Each count shows a digit of its own.
    for (int i = 0; i < 3; ++i) {
        int differ = 0;
        for (std::size_t at = 0; at < digits[i].size(); ++at) differ += digits[i][at] != digits[(i + 1) % 3][at];
        EXPECT_GT(differ, 10) << names[i] << " against " << names[(i + 1) % 3];
    }

    // The count's end: the lamp says "GO" at once, and the karts go the next frame.
    const odytest::LayoutPicture go(Shot(dir_.path(), "kart-count-go.png"));
    ASSERT_TRUE(go.Loaded());
    EXPECT_EQ(KartCountdown, 0);
    EXPECT_GT(go.CountIn(left, top, right, bottom, green), 30) << "GO in green";
    EXPECT_EQ(go.CountIn(left, top, right, bottom, red), 0) << "no count left";
    Frame();
    EXPECT_EQ(KartPreStart, 0);

    // The player waits at the start: "GO" stays until the sign's timer has run
    // from 600 to below 0.
    int held = 0;
    ASSERT_TRUE(FramesUntil([&] {
        ++held;
        return gates[0]->work->subMode != 3;
    }, 700));
    EXPECT_EQ(held, 601);
    const odytest::LayoutPicture after(Shot(dir_.path(), "kart-count-after.png"));
    ASSERT_TRUE(after.Loaded());
    EXPECT_EQ(after.CountIn(left, top, right, bottom, green), 0) << "GO is gone";
    EXPECT_EQ(after.CountIn(left, top, right, bottom, red), 0) << "and no count came back";
}

} // namespace
} // namespace headlesskart
