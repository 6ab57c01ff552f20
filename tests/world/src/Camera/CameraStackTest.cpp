// Mode stacks, completion rules, field of view, shake and the adjust filters.
#include "graphics/kw/KwViewport.h"
#include "src/misc/GameRand.h"
#include "tests/world/src/Camera/CameraTestSupport.h"

namespace {

using camtest::CameraTest;

TEST_F(CameraTest, InitPutsCarmelAtLevelZeroAndInitAtFourteen) {
    CameraInit(1);
    EXPECT_EQ(CameraGetMode(0, 0), CamCarmel);
    EXPECT_EQ(CameraGetMode(0, 14), CamInit);
    EXPECT_EQ(CameraTopLevel(0), 14);
    EXPECT_EQ(CameraViews[0], &B(0).view);
    EXPECT_EQ(CameraViews[1], nullptr);
    EXPECT_EQ(B(0).fov, CameraFov70);

    // One screen asks for no black frame; two screens ask the frame end for one.
    EXPECT_EQ(KwBlankFrameRequest, 0);
    StageNumber = 60; // no start camera from stage 60 on
    TwoPlayerMode = 1;
    CameraInit(2);
    EXPECT_EQ(KwBlankFrameRequest, 1);
    EXPECT_EQ(CameraTopLevel(0), 0);
    EXPECT_NE(CameraViews[1], nullptr);
}

TEST_F(CameraTest, StackRules) {
    StageNumber = 60;
    CameraInit(1);
    // Raising the top copies the old top's adjust; the levels between stay empty.
    ASSERT_EQ(CameraSetAdjust(0, 0, AdjRelative2), 1);
    ASSERT_NE(CameraSetMode(0, 5, CamFix), nullptr);
    EXPECT_EQ(CameraTopLevel(0), 5);
    EXPECT_EQ(B().adjusts[5].mode, AdjRelative2);
    EXPECT_EQ(CameraGetMode(0, 3), 0u);
    EXPECT_EQ(CameraFindTopLevel(0), 0);
    // An adjust above the top is refused.
    EXPECT_EQ(CameraSetAdjust(0, 6, AdjHalf), 0);
    // Push to level 15, then the push at 16 fails and changes nothing.
    for (int level = 6; level <= 15; ++level) ASSERT_NE(CameraPushMode(0, CamLeave), nullptr) << level;
    EXPECT_EQ(CameraPushMode(0, CamFix), nullptr);
    EXPECT_EQ(CameraPushUserFunc(0, CameraEmptyMode), nullptr);
    EXPECT_EQ(CameraSetAreaMode(0, 16, CamFix, 1), nullptr);
    EXPECT_EQ(CameraTopLevel(0), 15);
    // Releasing below the top only empties that level.
    CameraReleaseMode(0, 10);
    EXPECT_EQ(CameraGetMode(0, 10), 0u);
    EXPECT_EQ(CameraTopLevel(0), 15);
    // Releasing the top drops to the highest occupied level and restarts its count.
    B().modes[14].frames = 9;
    CameraReleaseMode(0, 15);
    EXPECT_EQ(CameraTopLevel(0), 14);
    EXPECT_EQ(B().modes[14].frames, 0u);
    // Level 0 is never released; with nothing else left the top is 0.
    for (int level = 14; level >= 0; --level) CameraReleaseMode(0, level);
    EXPECT_EQ(CameraTopLevel(0), 0);
    EXPECT_EQ(CameraGetMode(0, 0), CamCarmel);
    EXPECT_EQ(CameraFindTopLevel(0), -1);
    // A user function at a level sets mode USER with the caller's function.
    CameraEntry* e = CameraSetUserFunc(0, 3, CameraEmptyMode);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mode, CamUser);
    EXPECT_EQ(e->function, &CameraEmptyMode);
    EXPECT_EQ(CameraTopLevel(0), 3);
    CameraPopMode(0);
    EXPECT_EQ(CameraTopLevel(0), 0);
    EXPECT_EQ(B().adjusts[0].mode, AdjNone);
}

TEST_F(CameraTest, RestartEmptiesTheStackAndPutsTheStartCameraBack) {
    CameraInit(1);
    CameraSetMode(0, 7, CamFix);
    B().shakeMode = 1;
    CameraRestart(0);
    EXPECT_EQ(CameraTopLevel(0), 14);
    EXPECT_EQ(CameraGetMode(0, 7), 0u);
    EXPECT_EQ(B().shakeMode, 0u);
    CameraSkipStart = 1;
    CameraRestart(0);
    EXPECT_EQ(CameraTopLevel(0), 0);
    EXPECT_EQ(CameraSkipStart, 0u);
}

TEST_F(CameraTest, CompletionRulesAgree) {
    // Camera at (0, 10, 20) looking at the origin.
    const KwVector pos{0, 10, 20}, target{0, 0, 0};
    CameraWork w{};
    w.calc = 0;
    w.pos = pos;
    w.target = target;
    CameraComplete(&w);
    const CameraWork base = w;
    EXPECT_NEAR(w.dist, std::sqrt(500.0f), 1e-3f);
    EXPECT_EQ(w.ang[1], 0u); // looking along -z
    for (std::uint32_t calc = 1; calc <= 4; ++calc) {
        CameraWork c{};
        c.calc = calc;
        c.pos = base.pos;
        c.target = base.target;
        c.dir = base.dir;
        c.dist = base.dist;
        std::memcpy(c.ang, base.ang, sizeof c.ang);
        if (calc == 1 || calc == 2) c.target = {99, 99, 99};
        else c.pos = {99, 99, 99};
        CameraComplete(&c);
        EXPECT_LT(camtest::Dist(c.pos, pos), 0.05f) << calc;
        EXPECT_LT(camtest::Dist(c.target, target), 0.05f) << calc;
    }
}

TEST_F(CameraTest, FieldOfViewEasesAndSplitScreenNarrowsIt) {
    StageNumber = 60;
    CameraInit(2);
    AddPlayer(0, {0, 0, 0});
    AddPlayer(1, {50, 0, 0});
    CameraSetMode(0, 0, CamFix2);
    CameraSetMode(1, 0, CamFix2);
    Update();
    EXPECT_EQ(B(0).fovTarget, 7024u);
    Update();
    EXPECT_EQ(B(0).fov, 7024u); // within one step of 16,384
    FullScreenFlag = 1;
    Update();
    EXPECT_EQ(B(0).fovTarget, CameraFov70);
    // A small step moves along the shorter arc.
    B(0).fovStep = 1000;
    B(0).fov = 60000;
    B(0).fovTarget = 2000;
    CameraSetMode(0, 0, CamNone); // no function: the targets stay as written
    Update();
    EXPECT_EQ(B(0).fov, 61000u);
}

TEST_F(CameraTest, ShakeOfTimerZeroShakesOnceThenFadesOverSixtyUpdates) {
    StageNumber = 60;
    CameraInit(1);
    CameraSetMode(0, 0, CamFix2);
    GameRandSeed(1);
    B().shakeMode = 1;
    B().shakeTimer = 0;
    B().shakeAmplitude = 4.0f;
    Update();
    EXPECT_EQ(B().shakeMode, 2u);
    EXPECT_EQ(B().shakeTimer, 60);
    EXPECT_LE(std::fabs(B().shakeOffset.x), 2.0f);
    EXPECT_NE(B().shakeOffset.x, 0.0f);
    int updates = 0;
    while (B().shakeMode != 0 && updates < 100) {
        Update();
        ++updates;
    }
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(B().shakeOffset.x, 0.0f);
    // The drawn camera carries the shake; a zero direction is drawn along x.
    B().shakeOffset = {1, 2, 3};
    B().view.pos = {10, 10, 10};
    B().view.dir = {0, 0, 0};
    CameraCurrentScreen = 0;
    CameraApplyView();
    const CameraDrawRecord d = CameraLastDrawView();
    EXPECT_FLOAT_EQ(d.pos.x, 11.0f);
    EXPECT_FLOAT_EQ(d.dir.x, 0.01f);
}

TEST_F(CameraTest, ViewportsFollowTheLayout) {
    StageNumber = 60;
    CameraInit(2);
    CameraCurrentScreen = 1;
    CameraApplyView();
    // The library's stored viewport: left and top edges in 32-unit tiles.
    EXPECT_FLOAT_EQ(StoredViewport().leftTile * 32.0f, 320.0f);
    EXPECT_FLOAT_EQ(StoredViewport().restCentreX, 160.0f);
    EXPECT_FLOAT_EQ(kwScreenValues().centreX, 480.0f);
    EXPECT_FLOAT_EQ(kwScreenValues().width, 320.0f);
    CameraLayoutFlag = 1;
    CameraApplyView();
    EXPECT_FLOAT_EQ(StoredViewport().topTile * 32.0f, 240.0f);
    EXPECT_FLOAT_EQ(kwScreenValues().height, 240.0f);
    CameraInit(4);
    CameraCurrentScreen = 3;
    CameraApplyView();
    EXPECT_FLOAT_EQ(StoredViewport().leftTile * 32.0f, 320.0f);
    EXPECT_FLOAT_EQ(StoredViewport().topTile * 32.0f, 256.0f);
    CameraInit(1);
    CameraApplyView();
    EXPECT_FLOAT_EQ(StoredViewport().width, 640.0f);
    EXPECT_FLOAT_EQ(kwScreenValues().centreX, 320.0f);
}

TEST_F(CameraTest, AdjustFiltersBlendFromTheLastView) {
    StageNumber = 60;
    CameraInit(1);
    Task* player = AddPlayer(0, {0, 0, 0});
    CameraSetMode(0, 0, CamFix2);
    Update(); // update count becomes nonzero
    B().view.pos = {0, 0, 0};
    B().view.target = {0, 0, -10};
    CameraEasySet[0] = CameraWork{};
    CameraEasySet[0].pos = {100, 0, 0};
    CameraEasySet[0].target = {100, 0, -10};
    CameraSetMode(0, 0, CamEasySet);
    ASSERT_EQ(CameraSetAdjust(0, 0, AdjThree1), 1);
    Update();
    EXPECT_NEAR(B().view.pos.x, 0.0f, 1e-4f); // t = 0 at the first update
    Update(); // each update blends from the last view by frames / 60
    EXPECT_NEAR(B().view.pos.x, 100.0f / 60.0f, 1e-3f);
    Update(70);
    EXPECT_NEAR(B().view.pos.x, 100.0f, 1e-3f); // t = 1 afterwards

    // HALF halves the gap each update.
    B().view.pos = {0, 0, 0};
    CameraSetAdjust(0, 0, AdjHalf);
    Update();
    EXPECT_NEAR(B().view.pos.x, 50.0f, 1e-3f);

    // RELATIVE keeps the camera's offset from a running player while it blends.
    CameraEasySet[0].pos = {0, 0, 0};
    CameraEasySet[0].target = {0, 0, -10};
    CameraSetMode(0, 0, CamFix2);
    Update();
    B().view.pos = {5, 0, 20};
    B().view.target = {5, 0, 0};
    CameraSetMode(0, 0, CamEasySet);
    CameraSetAdjust(0, 0, AdjRelative3);
    for (int i = 1; i <= 20; ++i) {
        Move(player, {static_cast<float>(10 * i), 0, 0});
        CameraEasySet[0].pos = {static_cast<float>(10 * i), 0, 20};
        CameraEasySet[0].target = {static_cast<float>(10 * i), 0, 0};
        Update();
    }
    // Without the player's motion taken out the camera would trail 190 behind.
    const float offset = B().view.pos.x - player->work->position.x;
    EXPECT_GT(offset, 2.0f);
    EXPECT_LE(offset, 5.0f);
}

} // namespace
