// The hunter's per-frame task on the test land: the push back from a
// fall-out zone (and where it does not act), the hang below a carrier with
// its hand-driven swing, and the second player's own gravity on stage 44.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "src/figure/grumbols/GrumbolsInternal.h"
#include "src/main_gc/Game.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/land/TestLandCourse.h"

#include <memory>

namespace grumbolstest {
namespace {

// A fall-out zone over the shallow drop's lane, past the floor's end, for the
// hunter (character 4) only.
struct ShallowDropZone {
    std::unique_ptr<basicbuild::BasicModelData> model;
    KwObject node = {};
    KillZoneRow rows[2] = {};

    ShallowDropZone() {
        basicbuild::ModelDesc desc;
        desc.materials.push_back({});
        const float x0 = testland::DropX + 1.0f, x1 = testland::CourseX1, y = -40.0f;
        const float z0 = testland::DropZ0, z1 = testland::DropZ1;
        desc.points = {{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, {x1, y, z1}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        desc.meshSets.push_back(quads);
        desc.centre = {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f};
        desc.radius = x1 - x0;
        model = basicbuild::Build(desc);
        node = basicbuild::Node(&model->model);
        rows[0] = {1u << 4, &node};
        rows[1] = {0, nullptr};
    }
};

class GrumbolTaskTest : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
    }
    void TearDown() override {
        KillZoneTable = nullptr;
        GameMode = 0;
        GrumbolsFixture::TearDown();
    }
    // Runs toward +x along the lane at z from 40 before the floor's end; the
    // furthest x reached and the lowest y.
    struct RunResult {
        float furthestX = -1e9f, lowestY = 1e9f;
        bool everOverZone = false;
    };
    RunResult RunAtTheEdge(float z, int frames) {
        PutAt({testland::DropX - 40.0f, 0.5f, z}, 1, 0.0f, true);
        RunResult r;
        for (int i = 0; i < frames; ++i) {
            Update(1.0f, 0);
            r.furthestX = std::max(r.furthestX, w_->position.x);
            r.lowestY = std::min(r.lowestY, w_->position.y);
            r.everOverZone = r.everOverZone || (KillZoneTable && GrumbolOverKillZone(w_, gw_));
        }
        return r;
    }
    ShallowDropZone zone_;
};

// In play a hunter running at the zone is put back at its edge every frame he
// reaches it; out of play (a cut scene, the menus) nothing holds him back.
TEST_F(GrumbolTaskTest, AHunterRunningOverTheZonesEdgeIsPutBackOnTheFloor) {
    const float midZ = (testland::DropZ0 + testland::DropZ1) * 0.5f;
    KillZoneTable = zone_.rows;
    GameMode = ModeStagePlay;
    const RunResult held = RunAtTheEdge(midZ, 120);
    EXPECT_FALSE(held.everOverZone) << "never left over the zone at the end of a frame";
    EXPECT_GT(held.furthestX, testland::DropX - 10.0f) << "he did reach the edge";
    EXPECT_LE(held.furthestX, testland::DropX + 1.0f);
    EXPECT_GT(held.lowestY, -1.0f) << "and stayed on the floor";

    GameMode = ModeCutScene;
    const RunResult free = RunAtTheEdge(midZ, 120);
    EXPECT_GT(free.furthestX, testland::DropX + 20.0f);
    EXPECT_LT(free.lowestY, -20.0f) << "off the edge and down";
}

// Beside the zone (the deep drop's lane) he is not over it: he runs off the
// floor's end as he would without a zone.
TEST_F(GrumbolTaskTest, AHunterAwayFromTheZoneIsNotPushed) {
    KillZoneTable = zone_.rows;
    GameMode = ModeStagePlay;
    const RunResult r = RunAtTheEdge((testland::DeepDropZ0 + testland::DeepDropZ1) * 0.5f, 120);
    EXPECT_FALSE(r.everOverZone);
    EXPECT_GT(r.furthestX, testland::DropX + 20.0f);
    EXPECT_LT(r.lowestY, -20.0f);
}

// The hand-driven swing below a carrier: steps of 2 by the speed's sign,
// wrapping at 32 (forward) and to 30 (backward), and the hang comes to rest
// (action 36, no speed) at 16 or 30 when the stick is let go or control is
// taken.
TEST_F(GrumbolTaskTest, TheHangSwingStepsWrapsAndRestsAtSixteenOrThirty) {
    struct Case {
        const char* what;
        float frame, speed;
        bool stick, carrierMoved;
        std::uint16_t flags;
        std::int16_t lock;
        float frameAfter;
        int action;
        float speedAfter;
    };
    constexpr std::uint16_t Carried = 0x2000, NoControl = 0x4000;
    const Case cases[] = {
        {"forward up to the rest pose, stick let go", 14, 0.375f, false, false, Carried, 0, 16, 36, 0.0f},
        {"forward up to the rest pose, stick held", 14, 0.375f, true, false, Carried, 0, 16, 37, 0.375f},
        {"forward on past the rest pose", 16, 0.375f, true, false, Carried, 0, 18, 37, 0.375f},
        {"forward wraps at 32", 30, 0.375f, true, false, Carried, 0, 0, 37, 0.375f},
        {"backward down to the rest pose", 20, -0.375f, false, false, Carried, 0, 18, 37, -0.375f},
        {"backward onto the rest pose", 18, -0.375f, false, false, Carried, 0, 16, 36, 0.0f},
        {"backward past 0 wraps to 30", 0, -0.375f, false, false, Carried, 0, 30, 36, 0.0f},
        {"backward below 16 runs down", 16, -0.375f, true, false, Carried, 0, 14, 37, -0.375f},
        {"control taken at the rest pose", 14, 0.375f, true, false, Carried | NoControl, 0, 16, 36, 0.0f},
        {"not carried, locked, at the rest pose", 14, 0.375f, true, false, 0, 5, 16, 36, 0.0f},
        {"still, between rest poses", 10, 0.0f, false, false, Carried, 0, 10, 37, 0.0f},
        {"still, at a rest pose", 30, 0.0f, false, false, Carried, 0, 30, 36, 0.0f},
        {"still but carried along, at a rest pose, stick held", 16, 0.0f, true, true, Carried, 0, 16, 37, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w_->mode = 37;
        w_->flags = c.flags;
        gw_->controlLockTimer = c.lock;
        gw_->motion.frame = c.frame;
        gw_->localVelocity = {c.speed, 0.0f, 0.0f};
        StickAngle[0] = 0;
        StickStrength[0] = c.stick ? 1.0f : 0.0f;
        GrumbolHangSwing(w_, gw_, false);
        GrumbolHangRest(w_, gw_, c.carrierMoved);
        EXPECT_EQ(gw_->motion.frame, c.frameAfter);
        EXPECT_EQ(w_->mode, c.action);
        EXPECT_EQ(gw_->localVelocity.x, c.speedAfter);
    }
    gw_->controlLockTimer = 0;
    StickStrength[0] = 0.0f;
}

// Carried along a path: he hangs his height below it, the stick sets him
// moving along it and back, and when the carrier lets go he falls.
TEST_F(GrumbolTaskTest, HangingBelowACarrierMovesAlongItAndFallsWhenLetGo) {
    static const PathPoint1 points[] = {
        {0, 0, 100.0f, 0.0f, 80.0f, 0.0f},
        {0, 0, 100.0f, 100.0f, 80.0f, 0.0f},
        {0, 0, 0.0f, 200.0f, 80.0f, 0.0f},
    };
    static const PathData path = {1, 3, 200.0f, points, nullptr};
    PutAt({50.0f, 80.0f, 0.0f}, 36, 0.0f, false);
    w_->flags = 0x2000;
    gw_->carrierObject = const_cast<PathData*>(&path);
    gw_->pathDistance = 50.0f;
    Update();
    EXPECT_EQ(w_->mode, 36);
    EXPECT_NEAR(w_->position.x, 50.0f, 1e-3f);
    EXPECT_NEAR(w_->position.y, 80.0f - gw_->physics.height, 1e-3f);

    Update(1.0f, 0);  // the stick along his heading
    EXPECT_EQ(w_->mode, 37);
    EXPECT_FLOAT_EQ(gw_->localVelocity.x, 0.375f);
    for (int i = 0; i < 10; ++i) Update(1.0f, 0);
    EXPECT_GT(w_->position.x, 52.0f);
    EXPECT_NEAR(w_->position.y, 80.0f - gw_->physics.height, 1e-3f);

    w_->flags &= static_cast<std::uint16_t>(~0x2000u);
    Update();
    EXPECT_EQ(w_->mode, 10);
    EXPECT_EQ(gw_->motion.requestedRow, 15);
    EXPECT_EQ(gw_->actionTimer, 0);
    gw_->carrierObject = nullptr;
}

// On stage 44 the second player falls along the second gravity, and the
// first gravity is back in place once his update is over.
TEST_F(GrumbolTaskTest, OnStage44TheSecondPlayerFallsAlongTheSecondGravity) {
    const GravityRecord savedFirst = Gravity, savedSecond = Gravity2;
    const auto savedStage = StageNumber;
    SetStageNumber(44);
    Task* second = nullptr;
    {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        grumbols::GrumbolLoad(1);
        second = PlayerTasks[1];
    }
    ASSERT_NE(second, nullptr);
    // Sideways for the first player, down for the second.
    Gravity = {{1.0f, 0.0f, 0.0f}, 0, 0x4000};
    Gravity2 = {{0.0f, -1.0f, 0.0f}, 0, 0};
    second->work->position = {w_->position.x + 30.0f, w_->position.y + 300.0f, w_->position.z};
    second->work->flags = 0;
    second->work->mode = 10;
    const float startY = second->work->position.y;
    const float startX = second->work->position.x;
    for (int i = 0; i < 20; ++i) {
        second->exec(second);
        EXPECT_EQ(Gravity.direction.x, 1.0f) << "the first set back after his update";
        EXPECT_EQ(Gravity.angleZ, 0x4000);
    }
    EXPECT_LT(second->work->position.y, startY - 1.0f);
    EXPECT_NEAR(second->work->position.x, startX, 0.5f);
    Gravity = savedFirst;
    Gravity2 = savedSecond;
    SetStageNumber(static_cast<std::uint16_t>(savedStage));
}

} // namespace
} // namespace grumbolstest
