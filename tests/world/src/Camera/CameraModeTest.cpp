// Each camera mode driven by a stand-in target.
#include "tests/world/src/Camera/CameraTestSupport.h"
#include "src/OBJECT/Object.h"
#include "tools/camera/CameraFileBuilder.h"

namespace {

using camtest::CameraTest;
using camtest::Dist;
using camtest::HDist;

CameraSetRow RowWith(std::initializer_list<std::pair<int, float>> floats) {
    CameraSetRow r{};
    for (const auto& [word, value] : floats) r.SetF(word, value);
    return r;
}

class CameraModeTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        StageNumber = 60; // no start camera, no jitter breaker
        CameraInit(1);
        player_ = AddPlayer(0, {0, 0, 0});
        Update(); // the task's first run installs CARMEL at level 0
    }
    CameraEntry* Top(std::uint32_t mode) { return CameraPushMode(0, mode); }
    Task* player_ = nullptr;
};

TEST_F(CameraModeTest, GrumolsSnapsBehindThePlayerThenEasesAndKeepsItsDistance) {
    CameraSetMode(0, 0, CamGrumols);
    Update();
    // Start: 42.5 behind the player (facing +x at yaw 0 means along the turned -z).
    EXPECT_NEAR(HDist(B().view.pos, {0, 0, 0}), 42.5f, 2.0f);
    EXPECT_NEAR(B().view.target.y, 10.0f, 1e-3f);
    // The player runs along x; the camera follows within 20..70 and never closer than 30
    // horizontally.
    for (int i = 0; i < 200; ++i) {
        Move(player_, {static_cast<float>(i), 0, 0});
        Update();
        const float h = HDist(B().view.pos, {static_cast<float>(i), 0, 0});
        ASSERT_GE(h, 30.0f - 1e-3f) << i;
        ASSERT_LE(Dist(B().view.pos, {static_cast<float>(i), 0, 0}), 70.0f + 1e-3f) << i;
    }
    // Standing still for more than 60 updates freezes the target.
    for (int i = 0; i < 70; ++i) Update();
    const KwVector frozen = B().view.target;
    Move(player_, {200.5f, 0, 0});
    Update();
    EXPECT_NEAR(Dist(B().view.target, frozen), 0.0f, 1e-3f);
}

TEST_F(CameraModeTest, GrumolsRotatesWithLAndRUnlessLocked) {
    CameraSetMode(0, 0, CamGrumols);
    Update(10);
    const KwVector before = B().view.pos;
    PadStates[0].held = PadL;
    Update(20);
    EXPECT_GT(Dist(B().view.pos, before), 5.0f);
    PadStates[0].held = 0;
    Update(5);
    const KwVector still = B().view.pos;
    PadStates[0].held = PadL;
    Update(5);
    const float turned = Dist(B().view.pos, still);
    EXPECT_GT(turned, 8.0f);
    const KwVector before2 = B().view.pos;
    CameraRotationLock[0] = 1;
    CameraNoCollision = 1; // keep the lock set (the collision step clears it)
    Update(5);
    EXPECT_LT(Dist(B().view.pos, before2), turned * 0.5f);
}

TEST_F(CameraModeTest, WideCharactersUseGrumbolsDistances) {
    PlayerCharacter[0] = 4;
    player_->work->mode = 65;
    CameraSetMode(0, 0, CamGrumols);
    Update();
    EXPECT_NEAR(HDist(B().view.pos, {0, 0, 0}), 85.0f, 2.0f);
    Update(20);
    EXPECT_GE(HDist(B().view.pos, {0, 0, 0}), 40.0f - 1e-3f);
}

TEST_F(CameraModeTest, Action40HandsTheLevelToItsOwnCameraAndBack) {
    CameraSetMode(0, 0, CamGrumols);
    Update(5);
    player_->work->mode = 40;
    Update();
    EXPECT_EQ(CameraGetMode(0, 0), CamUser);
    Update(70); // RELATIVE1 blends into the action camera over 60 updates
    EXPECT_NEAR(B().view.dist, 35.0f, 0.5f);
    player_->work->mode = 0;
    Update();
    EXPECT_EQ(CameraGetMode(0, 0), CamGrumols);
}

TEST_F(CameraModeTest, CarmelFollowsAndInitRemovesItself) {
    StageNumber = 1;
    CameraInit(1);
    ASSERT_EQ(CameraTopLevel(0), 14);
    Update(7);
    EXPECT_EQ(CameraTopLevel(0), 0); // INIT gone after its seventh update
    EXPECT_EQ(CameraGetMode(0, 0), CamCarmel);
    for (int i = 0; i < 30; ++i) {
        Move(player_, {static_cast<float>(i), 0, 0});
        Update();
    }
    EXPECT_GE(HDist(B().view.pos, {29, 0, 0}), 30.0f - 1e-3f);
}

// The trail's sample counter starts again with each stage's camera, as the
// blocks' recovery records do: otherwise the first blocked view of a stage
// would rewind along a trail that holds nothing of it.
TEST_F(CameraModeTest, AStageCameraStartsItsTrailCountAgain) {
    for (int i = 0; i < 80; ++i) {
        Move(player_, {static_cast<float>(i) * 5.0f, 0, 0});
        Update();
    }
    ASSERT_GT(CameraTrailSamples, 50);
    CameraInit(1);
    EXPECT_EQ(CameraTrailSamples, 0);
    EXPECT_EQ(CameraTrailIndex[0], 0);
}

TEST_F(CameraModeTest, FixLeaveAndEditorsPlaceTheCameraAsTold) {
    CameraSetRow row = RowWith({{13, 1}, {14, 2}, {15, 3}, {19, 4}, {20, 5}, {21, 6}});
    CameraEntry* e = Top(CamFix);
    e->param = &row;
    Update();
    EXPECT_FLOAT_EQ(B().view.pos.y, 2.0f);
    EXPECT_FLOAT_EQ(B().view.target.z, 6.0f);

    CameraPushMode(0, CamLeave);
    Move(player_, {50, 0, 0});
    Update(3);
    EXPECT_FLOAT_EQ(B().view.pos.x, 1.0f); // stays where it was
    EXPECT_FLOAT_EQ(B().view.target.x, 50.0f);

    CameraEditor = {{7, 8, 9}, {0, 0, 0}, 0};
    CameraPushMode(0, CamEditor2);
    Update();
    EXPECT_FLOAT_EQ(B().view.pos.z, 9.0f);
    CameraPushMode(0, CamEditor);
    Update();
    EXPECT_GE(B().view.dist, 5.0f);

    // FIX2 leaves the camera as it was.
    const KwVector at = B().view.pos;
    CameraPushMode(0, CamFix2);
    Update(3);
    EXPECT_LT(Dist(B().view.pos, at), 1e-4f);
}

TEST_F(CameraModeTest, AshlandSetsItsOwnFieldOfViewAndRepairsTheRow) {
    CameraSetRow row = RowWith({{13, 0}, {14, 20}, {15, 40}});
    row.words[22] = 3; // below 10: repaired to 70
    row.words[23] = 0; // speed 0: at once
    CameraEntry* e = Top(CamAshland);
    e->param = &row;
    Update();
    EXPECT_EQ(row.words[22], 70u);
    EXPECT_EQ(B().fovTarget, static_cast<std::uint32_t>(70 * 182.044f));
    EXPECT_EQ(B().fov, B().fovTarget);
    row.words[22] = 90;
    row.words[23] = 1;
    Update();
    EXPECT_EQ(B().fovStep, 182u);
}

TEST_F(CameraModeTest, PivotCamerasKeepThePlayerBetweenThemAndTheAxis) {
    // POINT: the camera lies on the line from the reference through the player.
    CameraSetRow point = RowWith({{19, 0}, {20, 0}, {21, 0}, {30, 40}, {31, 5}});
    Move(player_, {30, 0, 0});
    CameraEntry* e = Top(CamPoint);
    e->param = &point;
    Update();
    EXPECT_NEAR(B().view.pos.x, 70.0f, 1e-3f);
    EXPECT_NEAR(B().view.target.y, 15.0f, 1e-3f);

    // KLAMATH: at distance d from the axis the target rises by h x d / (d + distance).
    CameraSetRow kl = RowWith({{19, 0}, {21, 0}, {30, 40}, {31, 0}});
    e = CameraPushMode(0, CamKlamath);
    e->param = &kl;
    Update();
    const float h = 20.0f, d = 30.0f;
    EXPECT_NEAR(B().view.pos.x, 70.0f, 1e-3f);
    EXPECT_NEAR(B().view.pos.y, 20.0f, 1e-3f);
    EXPECT_NEAR(B().view.target.y, h * d / (d + 40.0f), 1e-3f);

    // BOSSKLAMATH: the pivot between two points; the record is copied at the push.
    KwVector a{0, 0, 0}, b{0, 0, 100};
    BossKlamathRecord rec{&b, &a, 40.0f, 10.0f, AdjNone, 1, 0, 1.0f};
    ASSERT_EQ(CameraPushBossKlamath(0, rec), 1);
    rec.distance = 999.0f;
    Update();
    EXPECT_NEAR(B().view.pos.x, 70.0f, 1e-3f);
    // A player standing on the pivot axis does not produce a broken camera.
    Move(player_, {0, 0, 0});
    Update();
    EXPECT_TRUE(std::isfinite(B().view.pos.x));
}

TEST_F(CameraModeTest, TwoPlayerCamerasFrameBothPlayers) {
    Task* second = AddPlayer(1, {100, 0, 0});
    CameraSetRow row = RowWith({{13, 50}, {14, 50}, {15, 100}, {19, 50}, {20, 0}, {21, 0}});
    CameraEntry* e = Top(CamPstone);
    e->param = &row;
    Update(20);
    EXPECT_NEAR(B().view.target.x, 50.0f, 1e-3f);
    EXPECT_GT(B().view.pos.z, 0.0f);
    EXPECT_GE(B().view.pos.y, 40.0f - 1e-3f);
    // PSTONE2 releases itself when the camera is far from the players.
    Move(second, {400, 0, 0});
    CameraPushMode(0, CamPstone2);
    const int top = CameraTopLevel(0);
    Update();
    EXPECT_EQ(CameraTopLevel(0), top - 1);
}

TEST_F(CameraModeTest, FollowAndSnapshotOrbitTheTarget) {
    CameraSetMode(0, 0, CamFollow);
    B().view.dist = 1.0f;
    Update();
    EXPECT_NEAR(B().view.dist, 5.0f, 1e-3f); // at least 5
    EXPECT_NEAR(B().view.target.y, 10.0f, 1e-3f);
    CameraSetMode(0, 0, CamSnapshot);
    Move(player_, {5, 0, 5});
    Update();
    EXPECT_NEAR(B().view.target.x, 5.0f, 1e-3f);
    EXPECT_NEAR(Dist(B().view.pos, B().view.target), B().view.dist, 1e-2f);
    // The screen's own controller moves the snapshot point: down alone moves along
    // the view's heading, L raises it; with Start held nothing moves.
    PadState screenPad{};
    PadState* const keptRecord = PadPortRecord[0];
    PadPortRecord[0] = &screenPad;
    PadState* pad = &screenPad;
    B().view.ang[1] = 0;
    KwVector point{0, 0, 0};
    pad->held = PadDown | PadL;
    CameraMoveByPad(&point, 1.0f, 0);
    EXPECT_NEAR(point.z, 1.0f, 1e-4f);
    EXPECT_NEAR(point.y, 1.0f, 1e-4f);
    pad->held = PadDown | PadStart;
    CameraMoveByPad(&point, 1.0f, 0);
    EXPECT_NEAR(point.z, 1.0f, 1e-4f);
    PadPortRecord[0] = keptRecord;
}

TEST_F(CameraModeTest, SpaceRunsAlongTheCameraLines) {
    const auto bytes = camfile::EncodeLines(camfile::SampleStageLines());
    CameraLineCount[0] = CameraLineDecode(bytes.data(), bytes.size(), CameraLines[0], CameraLineRecords);
    CameraSetRow row{};
    B().view.pos = {-80, 40, -40};
    CameraEntry* e = Top(CamSpace);
    e->param = &row;
    Move(player_, {-30, 0, 50});
    Update();
    // SPACE blends in with RELATIVE3 over 600 updates; take the filter away to see
    // where the lines put the camera.
    CameraSetAdjust(0, CameraTopLevel(0), AdjNone);
    Update(60);
    // On the line the camera sits near the camera points (x -80, y 40) and the row
    // carries the position the camera was given.
    EXPECT_NEAR(B().view.pos.x, -80.0f, 5.0f);
    EXPECT_NEAR(B().view.pos.y, 40.0f, 5.0f);
    EXPECT_NEAR(row.F(13), B().view.pos.x, 5.0f);
    // Without a row SPACE hands the level to GRUMOLS.
    e = CameraPushMode(0, CamSpace);
    Update();
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), CamGrumols);
}

TEST_F(CameraModeTest, LineChainsWithBadIndicesOrCyclesStayBounded) {
    auto lines = camfile::SampleStageLines();
    lines[0].neighbour[2] = 300; // outside the list
    lines[2].next = 0;           // a cycle
    lines[1].neighbour[3] = -7;
    const auto bytes = camfile::EncodeLines(lines);
    CameraLineCount[0] = CameraLineDecode(bytes.data(), bytes.size(), CameraLines[0], CameraLineRecords);
    CameraSetRow row{};
    CameraEntry* e = Top(CamSpace);
    e->param = &row;
    for (int i = 0; i < 40; ++i) {
        Move(player_, {-40, 0, static_cast<float>(5 * i)});
        Update();
        ASSERT_TRUE(std::isfinite(B().view.pos.x)) << i;
    }
}

TEST_F(CameraModeTest, MotionPlaysAndReturnsToTheSavedView) {
    static const int motionTag = 0;
    const auto* motion = reinterpret_cast<const KwMotion*>(&motionTag);
    CameraScriptMotion(motion, {10, {0, 50, 0}, {1, 0, 0}, {0, -1, 1}});
    CameraSetMode(0, 0, CamFix2);
    B().view.pos = {5, 5, 5};
    B().view.target = {0, 0, 0};
    CameraMotionRecord rec{1.0f, 0, motion, nullptr, 0, nullptr};
    CameraStartMotion(0, rec);
    EXPECT_EQ(CameraTopLevel(0), 13);
    EXPECT_EQ(CameraMotionFlag, 1);
    Update();
    EXPECT_NEAR(B().view.pos.x, 1.0f, 1e-4f);
    int updates = 1;
    while (CameraTopLevel(0) == 13 && updates < 50) {
        Update();
        ++updates;
    }
    // Frame + speed passes the last frame (9) on the ninth update.
    EXPECT_EQ(updates, 9);
    EXPECT_EQ(CameraMotionFlag, 0);
    EXPECT_NEAR(B().view.pos.x, 5.0f, 1e-4f);

    // With an origin and bit 0 the motion holds its last frame, offset by the origin.
    KwVector origin{100, 0, 0};
    CameraMotionRecord hold{1.0f, 0, motion, &origin, 1u, nullptr};
    CameraStartMotion(0, hold);
    Update(20);
    EXPECT_EQ(CameraTopLevel(0), 13);
    EXPECT_NEAR(B().view.pos.x, 109.0f, 1e-3f);
    CameraEndMotion(0);
    EXPECT_EQ(CameraTopLevel(0), 0);
}

TEST_F(CameraModeTest, BossInitSweepsAndEndsItself) {
    KwVector point{0, 0, 0};
    BossInitRecord rec{1.0f, 0, &point, 100.0f, 50.0f, 16384};
    ASSERT_EQ(CameraPushBossInit(0, rec), 1);
    Update();
    EXPECT_NEAR(Dist(B().view.pos, point), 100.0f - 50.0f / 60.0f, 0.5f);
    Update(100);
    EXPECT_NEAR(Dist(B().view.pos, point), 50.0f, 1e-2f);
    Update(300);
    EXPECT_EQ(CameraTopLevel(0), 0);
}

TEST_F(CameraModeTest, BossPointFramesTheBossAndKeepsTheLastOffsetUpClose) {
    KwVector boss{0, 0, 100};
    BossPointRecord rec{};
    rec.point = &boss;
    rec.distance = 50.0f;
    rec.height = 20.0f;
    rec.approach = 0.5f;
    rec.collide = 0;
    ASSERT_EQ(CameraPushBossPoint(0, rec), 1);
    Update();
    EXPECT_NEAR(B().view.pos.z, -50.0f, 1e-3f);
    EXPECT_NEAR(B().view.pos.y, 20.0f, 1e-3f);
    EXPECT_NEAR(B().view.target.z, 50.0f, 1e-3f); // halfway at full framing
    CameraSetBossPointGoals(0, 0.0f, 80.0f, 0.5f);
    Update(100);
    EXPECT_NEAR(B().view.pos.z, -80.0f, 0.5f);
    // Within 10 of the boss point the target keeps the stored offset.
    Move(player_, {0, 0, 95});
    Update(30);
    EXPECT_TRUE(std::isfinite(B().view.target.z));
}

TEST_F(CameraModeTest, TnLooksBetweenTwoPoints) {
    KwVector a{0, 0, 0}, b{100, 0, 0};
    ASSERT_EQ(CameraPushTN({AdjNone, &a, &b, 0.5f}), 1);
    B().view.pos = {50, 0, 200};
    B().view.target = {50, 0, 0};
    Update(60);
    EXPECT_NEAR(B().view.target.x, 50.0f, 1e-3f);
    EXPECT_NEAR(Dist(B().view.pos, B().view.target), 100.0f, 1.0f);
}

TEST_F(CameraModeTest, JitterBreakerReleaseRules) {
    StageNumber = 1;
    CameraInit(1);
    CameraReleaseMode(0, 14);
    CameraSetMode(0, 0, CamFix2);
    CameraPushMode(0, CamLeave); // level 1
    // Jitter and a trigger held: GAKUGAKU stays.
    B().playerStill = 1;
    CameraJitterCountdown[0] = 0;
    PadStates[0].triggerL = 100;
    CameraEntry* g = CameraPushMode(0, CamGakugaku);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 10; ++i) CameraJitterCheck(0); // fill the ring with one position
    CameraCurrentScreen = 0;
    g->function(&B(), g);
    EXPECT_EQ(CameraTopLevel(0), 2);
    // Jitter gone and no trigger: GAKUGAKU and the level below go (level 0 stays).
    PadStates[0].triggerL = 0;
    B().playerStill = 0;
    g->function(&B(), g);
    EXPECT_EQ(CameraTopLevel(0), 0);
    // Jitter still reported and no trigger: only GAKUGAKU goes.
    CameraPushMode(0, CamLeave);
    g = CameraPushMode(0, CamGakugaku);
    B().playerStill = 1;
    g->function(&B(), g);
    EXPECT_EQ(CameraTopLevel(0), 1);
}

} // namespace
