#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace walkertest {
namespace {

using WalkerActionsTest = WalkerFixture;

TEST_F(WalkerActionsTest, ItStandsWalksAndJumpsOnTheTestLand) {
    Load(vwalker::RuskoWalkerLoad);
    Settle();
    ASSERT_TRUE(w_->flags & 0x3) << "stands on the land";
    EXPECT_EQ(w_->mode, 0);
    const float x0 = w_->position.x;
    for (int i = 0; i < 40; ++i) Update(1.0f, 0);
    EXPECT_EQ(w_->mode, 1);
    EXPECT_GT(w_->position.x - x0, 5.0f) << "walks along the stick";
    for (int i = 0; i < 60; ++i) Update();
    ASSERT_EQ(w_->mode, 0);
    JumpPressed[0] = 1;
    Update();
    EXPECT_EQ(w_->mode, 6);
    EXPECT_EQ(ww_->motion.requestedRow == 65 || ww_->motion.currentRow == 65, true);
    Settle(200);
    EXPECT_EQ(w_->mode, 0) << "lands and stands";
}

// The hover: a new jump press in the air with the upgrade, held as long as
// the button is, ended at once by its release; without the upgrade nothing.
TEST_F(WalkerActionsTest, TheHoverLastsWhileJumpIsHeldAndNeedsItsUpgrade) {
    for (const bool upgraded : {true, false}) {
        SCOPED_TRACE(upgraded ? "with the hover" : "without");
        FreePlayers();
        Load(vwalker::VorbexWalkerLoad);
        Settle();
        ww_->upgradeBits = upgraded ? std::uint32_t{WalkerVorbexHover} : 0u;
        ASSERT_EQ(w_->mode, 0) << "flags " << w_->flags << " y " << w_->position.y;
        JumpPressed[0] = 1;
        JumpHeld[0] = 1;
        Update();
        ASSERT_EQ(w_->mode, 6);
        Update();
        JumpPressed[0] = 1;
        Update();
        EXPECT_EQ(w_->mode, upgraded ? 60 : 6);
        if (!upgraded) continue;
        EXPECT_EQ(ww_->motion.requestedRow, 127);
        // High up, it hovers as long as the button is held (no time limit).
        w_->position.y += 300.0f;
        for (int i = 0; i < 120; ++i) Update();
        EXPECT_EQ(w_->mode, 60);
        JumpHeld[0] = 0;
        Update();
        EXPECT_EQ(w_->mode, 10) << "releasing jump ends the hover";
        JumpHeld[0] = 0;
    }
}

// On stages 43 and 53 a hover begun from a jump lifts up to 120 above its
// start; one begun from a fall gets no lift.
TEST_F(WalkerActionsTest, TheStageLiftOnlyFollowsAJumpAndStopsAt120) {
    SetStageNumber(43);
    Load(vwalker::RuskoWalkerLoad);
    Settle();
    ww_->upgradeBits = WalkerRuskoHover;
    JumpPressed[0] = JumpHeld[0] = 1;
    Update();
    Update();
    JumpPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 60);
    const float base = ww_->hoverBaseHeight;
    EXPECT_GT(base, -1000.0f) << "a hover from a jump keeps its start height";
    float top = w_->position.y;
    for (int i = 0; i < 400 && w_->mode == 60; ++i) {
        Update();
        top = std::fmax(top, w_->position.y);
    }
    EXPECT_GT(top - base, 30.0f) << "lifted";
    EXPECT_LT(top - base, 140.0f) << "not much above 120";
    EXPECT_FLOAT_EQ(ww_->hoverBaseHeight, -1000000.0f) << "no more lift in this hover";
    JumpHeld[0] = 0;
    // A fall's hover: the start height is not kept.
    Settle();
    w_->mode = 10;
    w_->flags &= static_cast<std::uint16_t>(~0x3u);
    w_->position.y += 40.0f;
    JumpPressed[0] = JumpHeld[0] = 1;
    Update();
    EXPECT_EQ(w_->mode, 60);
    EXPECT_FLOAT_EQ(ww_->hoverBaseHeight, -1000000.0f);
    JumpHeld[0] = 0;
}

// Forced requests: 17 is served without changing the action; numbers outside
// the table leave the walker alone; 24 knocks it over.
TEST_F(WalkerActionsTest, ForcedRequestsFollowTheirTable) {
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    struct Case {
        int action, request, wantAction;
    };
    const Case cases[] = {{0, 3, 0}, {0, 24, 16}, {0, 27, 55}, {0, 37, 57}, {0, 5, 10}, {12, 17, 12}};
    for (const Case& c : cases) {
        w_->mode = static_cast<std::uint8_t>(c.action);
        ww_->motion.requestedRow = 18;
        w_->subMode = static_cast<std::uint8_t>(c.request);
        w_->flags |= PlayerStatusForced;
        WalkerActionCheck(w_, task_->velocityWork, ww_);
        EXPECT_EQ(w_->mode, c.wantAction) << "action " << c.action << " request " << c.request;
        w_->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
        w_->mode = 0;
    }
    // Request 1 rides the path from where the path action put the walker.
    ww_->pathDistance = 37.0f;
    w_->subMode = PlayerForcePathRide;
    w_->flags |= PlayerStatusForced;
    WalkerActionCheck(w_, task_->velocityWork, ww_);
    EXPECT_EQ(w_->mode, 2);
    EXPECT_FLOAT_EQ(ww_->pathDistance, 37.0f);
    w_->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
    w_->mode = 0;
    Settle();
    // Request 17 while walking: served (the path bit), the walk goes on.
    for (int i = 0; i < 40; ++i) Update(1.0f, 0);
    ASSERT_EQ(w_->mode, 1);
    PlayerForceAction(0, PlayerForcePathFollow, 0);
    StickStrength[0] = 1.0f;
    WalkerActionCheck(w_, task_->velocityWork, ww_);
    EXPECT_EQ(w_->mode, 1);
    EXPECT_TRUE(w_->flags & PlayerStatusPath);
}

// While lock-on is active a walker lands softly whatever its speed (not the dark walker).
TEST_F(WalkerActionsTest, ALockingWalkerLandsSoftly) {
    using Loader = void (*)(int);
    for (const Loader loader : {Loader{vwalker::VorbexWalkerLoad}, Loader{DarkLumoWalkerLoad}}) {
        FreePlayers();
        Load(loader);
        Settle();
        w_->mode = 6;
        ww_->lockOnActive = 1;
        v_->velocity = {5.0f, 0.0f, 0.0f};
        ww_->localVelocity = {0.1f, 0.0f, 0.0f};
        WalkerActionCheck(w_, task_->velocityWork, ww_);
        if (w_->mode == 0) {
            EXPECT_EQ(ww_->motion.requestedRow, loader == DarkLumoWalkerLoad ? 17 : 16) << "kind " << int(ww_->modelKind);
        }
    }
}

// Pressing the action button with only the stand icon fires the gun; a press
// is an edge; the cooldown is by kind; a melee press fires nothing.
TEST_F(WalkerActionsTest, TheGunFiresOnAPressEdgeWithItsCooldown) {
    struct Case {
        void (*loader)(int);
        std::uint8_t twoPlayer, variant;
        int cooldown;
    };
    const Case cases[] = {{vwalker::VorbexWalkerLoad, 0, 0, 13}, {vwalker::RuskoWalkerLoad, 0, 0, 13},
                          {vwalker::RuskoWalkerLoad, 1, 1, 8}, {vwalker::VorbexWalkerLoad, 1, 1, 20}};
    for (const Case& c : cases) {
        FreePlayers();
        TwoPlayerMode = c.twoPlayer;
        CharacterVariant[0] = c.variant;
        Load(c.loader);
        Settle();
        SCOPED_TRACE(int(ww_->modelKind));
        EXPECT_EQ(WalkerShotCooldown(ww_->modelKind), c.cooldown);
        WalkerCalls = {};
        ActionPressed[0] = ActionHeld[0] = 1;
        Update();
        EXPECT_EQ(WalkerCalls.bullets, 1);
        EXPECT_EQ(ww_->lockOnTime, 359) << "firing restores the lock-on budget (one update used)";
        // Held: no new press, no shot.
        for (int i = 0; i < 30; ++i) Update();
        EXPECT_EQ(WalkerCalls.bullets, 1);
        ActionHeld[0] = 0;
        Update();
        // Presses every update: one shot per cooldown.
        WalkerCalls = {};
        for (int i = 0; i < 3 * c.cooldown + 3; ++i) {
            ActionPressed[0] = 1;
            Update();
        }
        EXPECT_EQ(WalkerCalls.bullets, 3) << "every " << c.cooldown + 1 << " updates";
        TwoPlayerMode = 0;
        CharacterVariant[0] = 0;
    }
    // A press in the update a melee blow starts fires nothing.
    Update();
    for (int i = 0; i < 30; ++i) Update();
    w_->mode = 61;
    WalkerCalls = {};
    ActionPressed[0] = 1;
    ww_->shotCooldown = 0;
    WalkerGunStep(task_, w_, ww_);
    EXPECT_EQ(WalkerCalls.bullets, 0);
}

// In a battle, firing on the ground drops a fast walker to the next speed band.
TEST_F(WalkerActionsTest, FiringSlowsAWalkerOnlyInBattles) {
    for (const bool battle : {false, true}) {
        FreePlayers();
        TwoPlayerMode = battle ? 1 : 0;
        Load(vwalker::VorbexWalkerLoad);
        Settle();
        ww_->localVelocity.x = ww_->physics.rushSpeed + 1.0f;
        ww_->shotCooldown = 0;
        ActionPressed[0] = 1;
        WalkerGunStep(task_, w_, ww_);
        EXPECT_FLOAT_EQ(ww_->localVelocity.x, battle ? ww_->physics.rushSpeed : ww_->physics.rushSpeed + 1.0f);
        TwoPlayerMode = 0;
    }
}

// Only one special is offered, the highest ready level first.
TEST_F(WalkerActionsTest, TheHighestReadySpecialIsTheOneOffered) {
    TwoPlayerMode = 1;
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    struct Case {
        std::uint8_t l1, l2, l3;
        int icon;
    };
    const Case cases[] = {{1, 0, 0, 63}, {1, 1, 0, 64}, {1, 1, 1, 65}, {0, 0, 1, 65}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SpecialAttackLevel[0][0] = c.l1;
        SpecialAttackLevel[0][1] = c.l2;
        SpecialAttackLevel[0][2] = c.l3;
        ww_->actionQueueCount = 0;
        WalkerOfferSpecials(w_, ww_);
        int offered = 0, count = 0;
        for (int i = 0; i < ww_->actionQueueCount && i < 8; ++i)
            if (ww_->actionQueue[i] >= 63 && ww_->actionQueue[i] <= 65) offered = ww_->actionQueue[i], ++count;
        EXPECT_EQ(offered, c.icon);
        EXPECT_LE(count, 1);
    }
    std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
    TwoPlayerMode = 0;
}

// The dark walker's first special bursts twice: after its delay and when its manager ends.
TEST_F(WalkerActionsTest, TheDarkWalkersBurstComesTwice) {
    using Loader = void (*)(int);
    for (const auto& [variantLoader, bursts] : {std::pair<Loader, int>{vwalker::VorbexWalkerLoad, 1},
                                                std::pair<Loader, int>{DarkLumoWalkerLoad, 2}}) {
        FreePlayers();
        Load(variantLoader);
        Settle();
        WalkerCalls = {};
        WalkerSpecialStart(w_, task_->velocityWork, ww_, 1);
        ASSERT_NE(FindTask(2, "VWalker2PSpecialMan"), nullptr);
        for (int i = 0; i < 200; ++i) Update();
        EXPECT_EQ(FindTask(2, "VWalker2PSpecialMan"), nullptr);
        EXPECT_EQ(WalkerCalls.bursts, bursts);
    }
}

// A laser ordered just before its owner dies is never fired.
TEST_F(WalkerActionsTest, ALaserOfADeadWalkerIsNeverFired) {
    TwoPlayerMode = 1;
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    WalkerSpecialStart(w_, task_->velocityWork, ww_, 3);
    VictoryPoseMask = 0;
    ww_->powerFlags |= PlayerPowerDead;
    for (int i = 0; i < 100; ++i) TaskRunLevels();
    EXPECT_EQ(WalkerCalls.beams, 0);
    EXPECT_EQ(FindTask(2, "VWalker2PLaserMan"), nullptr);
    TwoPlayerMode = 0;
}

} // namespace
} // namespace walkertest
