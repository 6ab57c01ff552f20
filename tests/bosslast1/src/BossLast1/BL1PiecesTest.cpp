// The fight pieces around the boss: the tree copy and its release, the
// motion pairs and node numbering, the camera controller's request table and
// its one follow camera, the orb's arming, the watchers, the rising liquid
// and its floating objects, the breath puffs, the tube sparks and ENESPARK.
#include "tests/bosslast1/src/BossLast1/BossLast1TestSupport.h"

#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using odytest::BL1BossFixture;

// Counts the blocks the motion drawing takes and gives back, and refuses
// its allocations after the first `limit` (negative: never).
struct DrawBlocks {
    // The counters are static because the allocator table takes plain functions, which cannot
    // carry state of their own. They keep their values after Run returns, until the next Run
    // resets them.
    static inline int taken = 0, given = 0, limit = -1;
    static void Run(int refuseAfter, const std::function<void()>& body) {
        taken = given = 0;
        limit = refuseAfter;
        // Starting from a copy of the game's table leaves its other entries as they are; only
        // allocate and free are replaced, and both still pass the work on to the real table.
        AllocatorTable counting = GameAllocatorTable;
        counting.allocate = [](std::size_t bytes, const char* from, int line) -> void* {
            if (from && std::strstr(from, "bl1_drawmotion")) {
                // A refused request is not counted. With a limit of 5, five blocks are given out,
                // the sixth request gets null, and taken stays at 5.
                if (limit >= 0 && taken >= limit) return nullptr;
                ++taken;
            }
            return GameAllocatorTable.allocate(bytes, from, line);
        };
        counting.free = [](void* block, const char* from, int line) {
            if (from && std::strstr(from, "bl1_drawmotion")) ++given;
            GameAllocatorTable.free(block, from, line);
        };
        // The pointer refers to a local table, so it must be set back before Run returns. A fatal
        // assertion in the body only returns from the body, so the restore below still runs.
        GameAllocator = &counting;
        body();
        GameAllocator = &GameAllocatorTable;
    }
};

// Loops over siblings and recurses into children, so the siblings of the node passed in are
// counted too. A null node gives 0.
int CountNodes(const KwObject* n) {
    int count = 0;
    for (; n; n = n->sibling) count += 1 + CountNodes(n->child);
    return count;
}

TEST(BL1Tree, ACopyIsDeepClearsTheTwoTransformSwitchesAndIsFreedWhole) {
    KwObject leaf{}, mid{}, root{};
    leaf.flags = kKwObjectNoTranslate | kKwObjectHidden;
    leaf.position = {1, 2, 3};
    mid.flags = kKwObjectNoRotate | kKwObjectNoScale;
    mid.child = &leaf;
    // The middle node hangs on the root as a sibling and the leaf on the middle node as a child,
    // so a copy that missed either kind of link would come out short.
    root.sibling = &mid;
    root.angles[1] = 0x1234;
    DrawBlocks::Run(-1, [&] {
        KwObject* copy = BL1TreeCopy(&root);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->sibling, nullptr);
        ASSERT_NE(copy->sibling->child, nullptr);
        EXPECT_NE(copy->sibling, &mid);
        EXPECT_EQ(copy->angles[1], 0x1234);
        // The no-rotate switch is cleared and the no-scale switch stays. In the leaf below,
        // no-translate is cleared and hidden stays.
        EXPECT_EQ(copy->sibling->flags, kKwObjectNoScale);
        EXPECT_EQ(copy->sibling->child->flags, kKwObjectHidden);
        EXPECT_EQ(copy->sibling->child->position.z, 3.0f);
        EXPECT_EQ(leaf.flags, kKwObjectNoTranslate | kKwObjectHidden) << "the source is untouched";
        BL1TreeFree(copy);
        EXPECT_EQ(DrawBlocks::taken, 3);
        EXPECT_EQ(DrawBlocks::given, 3);
        // The body: 33 nodes.
        copy = BL1TreeCopy(BL1BodyTree());
        EXPECT_EQ(CountNodes(copy), 33);
        BL1TreeFree(copy);
    });
    // The counters were not reset between the two copies, so this covers the small tree and the
    // body together.
    EXPECT_EQ(DrawBlocks::taken, DrawBlocks::given);
}

TEST(BL1Tree, AFailedCopyFreesWhatItMadeAndReportsIt) {
    // The body has 33 nodes: 0 refuses the very first block, 32 refuses only the last one, and 1
    // and 5 stop the copy part of the way.
    for (int limit : {0, 1, 5, 32}) {
        const unsigned before = RuntimeDiagnosticCount();
        DrawBlocks::Run(limit, [] { EXPECT_EQ(BL1TreeCopy(BL1BodyTree()), nullptr); });
        EXPECT_EQ(DrawBlocks::taken, limit);
        EXPECT_EQ(DrawBlocks::given, limit) << "nothing left over";
        // One report for the whole failed copy, however many nodes had been made by then.
        EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    }
    EXPECT_EQ(BL1TreeCopy(nullptr), nullptr);
}

TEST(BL1Draw, PairsAndNumbers) {
    // The partners and node numbers checked below need this set-up; BL1DrawRelease at the end
    // undoes it.
    ASSERT_TRUE(BL1DrawSetUpBody());
    EXPECT_EQ(BL1MotionPartner(BL1BodyMotion(0)), BL1BodyMotion(1));
    EXPECT_EQ(BL1MotionPartner(BL1BodyMotion(1)), BL1BodyMotion(0));
    KwMotion other{};
    EXPECT_EQ(BL1MotionPartner(&other), nullptr);
    EXPECT_EQ(BL1MotionPartner(nullptr), nullptr);
    // The walk counts the trunk as 0; limb n is the (n + 1)-th node.
    for (int i = 0; i < BL1TaggedNodeCount; ++i) EXPECT_EQ(BL1Draw.tagNumbers[i], i + 1) << i;
    BL1DrawRelease();
    EXPECT_EQ(BL1Draw.draw, nullptr);
}

// ---- Camera ----

class BL1Camera : public BL1BossFixture {
protected:
    void SetUp() override {
        BL1BossFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on with no boss.
        if (HasFatalFailure()) return;
        BL1BodyPoints[0] = {10.0f, 50.0f, 0.0f};
        BL1BodyPoints[1] = {-10.0f, 50.0f, 0.0f};
        BL1BodyPoints[2] = {0.0f, 90.0f, 5.0f};
        // Point 5 lies toward +z and sets which way the boss faces: a player at z = 200 is in
        // front, one at z = -200 is behind.
        BL1BodyPoints[5] = {0.0f, 40.0f, 30.0f};
        // The controller works through these two pointers: it reads the request byte and writes
        // the viewed point on each update. Both must outlive it, so output_ is a member and not a
        // local.
        camera_ = BL1CameraCreate(boss_, &ext_->cameraRequest, &output_);
        ASSERT_NE(camera_, nullptr);
        w_ = BL1CameraWorkOf(camera_);
    }
    // The request is only noticed in an update, and only when it differs from the one before.
    void Request(std::uint8_t r) {
        ext_->cameraRequest = r;
        Frames(1);
    }
    Task* camera_ = nullptr;
    BL1CameraWork* w_ = nullptr;
    KwVector output_{};
};

TEST_F(BL1Camera, RequestsChooseViewsOnceAndElevenIsIgnored) {
    PlacePlayer(0.0f, 0.0f, 200.0f);  // on the side of point 5
    Request(4);
    EXPECT_EQ(w_->state, 2) << "boss view A";
    EXPECT_EQ(w_->flags & (BL1CamFollow | BL1CamHeight), BL1CamFollow | BL1CamHeight);
    EXPECT_FLOAT_EQ(output_.x, 10.0f) << "point 0 with its offset";
    // Point 0 itself is at height 50; the override replaces that y and leaves x alone.
    EXPECT_FLOAT_EQ(output_.y, 20.0f) << "the height override";
    // The same request again changes nothing, even when the state moved on.
    w_->state = 0;
    Request(4);
    EXPECT_EQ(w_->state, 0);
    Request(7);
    EXPECT_EQ(w_->state, 4) << "boss view C";
    Request(11);
    EXPECT_EQ(w_->state, 4) << "to 11: ignored";
    // The change from 11 to 8 is used up here, so the low view is not entered. Asking for 8 has an
    // effect again only after some other request, as further down.
    Request(8);
    EXPECT_EQ(w_->state, 4) << "from 11: ignored";
    Request(0);
    EXPECT_EQ(w_->state, 0);
    // Behind the boss (more than a quarter turn from point 5): view B.
    PlacePlayer(0.0f, 0.0f, -200.0f);
    // The same number as before gives another view, because the side player 1 stands on is looked
    // at when the request is taken up.
    Request(4);
    EXPECT_EQ(w_->state, 3);
    EXPECT_FLOAT_EQ(output_.x, -10.0f);
    Request(8);
    EXPECT_EQ(w_->state, 8) << "low view";
    // Player 1 rises above 60: the high view over point 2, at 160.
    PlacePlayer(0.0f, 70.0f, -200.0f);
    // No new request is made: state 8 watches the player's height and moves on to 9 by itself.
    Frames(1);
    EXPECT_EQ(w_->state, 9);
    EXPECT_FLOAT_EQ(output_.y, 160.0f);
    Request(10);  // the first of its 30 updates
    EXPECT_EQ(w_->state, 10);
    Frames(28);
    EXPECT_EQ(w_->state, 10);
    Frames(1);
    // View A comes whatever side player 1 is on: the player is still behind the boss, where
    // request 4 gave view B.
    EXPECT_EQ(w_->state, 2) << "after 30 updates, view A";
}

TEST_F(BL1Camera, ReleaseViewPushesAwayFromThePlayer) {
    PlacePlayer(0.0f, 0.0f, 200.0f);
    BL1CameraReleaseView(camera_, 7);
    EXPECT_EQ(w_->state, 6);
    EXPECT_EQ(BL1FollowCamera.height, 20.0f);
    EXPECT_EQ(BL1FollowCamera.ease, 0.5f);
    Frames(1);
    // 30 beyond point 2, away from player 1, at the height 150.
    EXPECT_NEAR(output_.z, 5.0f - 30.0f * 195.0f / std::hypot(195.0f, 90.0f), 0.01f);
    EXPECT_FLOAT_EQ(output_.y, 150.0f);
    // The push is used once: the flag is cleared by the update that applies it.
    EXPECT_EQ(w_->flags & BL1CamPushAway, 0);
}

TEST_F(BL1Camera, OnlyOneFollowCameraExists) {
    // This camera was made along with the controller in SetUp, and the global holds it.
    Task* point = BL1PointCamera;
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->name, "BL2BossPointCameraExec");
    KwVector other{};
    EXPECT_EQ(BL1PointCameraCreate(&other), point);
    Task* second = BL1CameraCreate(boss_, &ext_->cameraRequest, &other);
    // A second controller is allowed, but it shares the follow camera that is already there.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BL1PointCamera, point);
    // Freeing the camera also clears the global, which lets a later create call make a new one.
    TaskFree(point);
    EXPECT_EQ(BL1PointCamera, nullptr);
}

// Request 1 plays the first event motion round the arena centre, held on its
// last frame; the next request ends it and goes back to view A.
TEST_F(BL1Camera, RequestOnePlaysTheFirstEventMotionUntilTheRequestMovesOn) {
    PlacePlayer(0.0f, 0.0f, 200.0f);
    Request(1);
    EXPECT_EQ(w_->state, 1);
    // The follow and height flags are off while an event motion has the view.
    EXPECT_EQ(w_->flags & (BL1CamFollow | BL1CamHeight), 0);
    EXPECT_EQ(CameraMotionPlaying(0), BL1CameraEventMotionRecord(1));
    EXPECT_EQ(CameraTopLevel(0), 13);
    Frames(5);
    EXPECT_EQ(CameraMotionPlaying(0), BL1CameraEventMotionRecord(1)) << "the same request keeps it";
    Request(4);
    EXPECT_EQ(CameraMotionPlaying(0), nullptr);
    EXPECT_EQ(w_->state, 2) << "boss view A";
    // Event motions 2 and 3 (the boss's own calls) and nothing for other numbers.
    for (const int which : {2, 3}) {
        // These calls go straight to the controller, with no request; each motion takes the place
        // of the one playing.
        BL1CameraEventMotion(camera_, which);
        EXPECT_EQ(CameraMotionPlaying(0), BL1CameraEventMotionRecord(which)) << which;
        EXPECT_EQ(w_->state, which == 2 ? 5 : 11);
    }
    BL1CameraEventMotion(camera_, 4);
    EXPECT_EQ(w_->state, 11) << "no fourth";
    EXPECT_EQ(BL1CameraEventMotionRecord(4), nullptr);
    // The controller's end ends its event motion.
    TaskFree(camera_);
    // Motion 3 was still playing here, so it is the freeing that stopped it.
    EXPECT_EQ(CameraMotionPlaying(0), nullptr);
}

// A new follow camera starts from the view it takes over and comes over to
// its own place in a straight line through 60 updates.
TEST_F(BL1Camera, TheFollowCameraBlendsFromTheViewItTakesOver) {
    // The camera from SetUp has to go first, or the create call below would just return it.
    TaskFree(BL1PointCamera);
    ASSERT_EQ(BL1PointCamera, nullptr);
    PlacePlayer(0.0f, 0.0f, 200.0f);
    // CameraBlocks is global, so the view is put back at the end for the tests that follow.
    const CameraView saved = CameraBlocks[0].view;
    CameraBlocks[0].view.pos = {500.0f, 300.0f, -500.0f};
    Task* point = BL1PointCameraCreate(&output_);
    ASSERT_NE(point, nullptr);
    // Only level 1 is run, where the follow camera lives. This first update still shows the old
    // view, and the 60 after it make the blend.
    TaskRunLevel(1);
    EXPECT_FLOAT_EQ(point->work->position.x, 500.0f) << "the view it took over";
    EXPECT_FLOAT_EQ(point->work->position.y, 300.0f);
    for (int i = 0; i < 60; ++i) TaskRunLevel(1);
    // Blended out: behind the player, away from the centre, raised by the height.
    EXPECT_NEAR(point->work->position.x, 0.0f, 0.01f);
    // The place is 40 beyond the player's 200, on the line out from the centre.
    EXPECT_NEAR(point->work->position.z, 240.0f, 0.01f);
    EXPECT_NEAR(point->work->position.y, 15.0f, 0.01f);
    CameraBlocks[0].view = saved;
}

// ---- Orb, watchers ----

TEST_F(BL1Camera, TheOrbIsHarmlessWhileTheCueIsSevenAndRearmsWhenTheBossLeavesItsHurtModes) {
    const KwVector at = {0.0f, 100.0f, 0.0f};
    Task* orb = BL1OrbCreate(boss_, &at);
    ASSERT_NE(orb, nullptr);
    // This must be fatal, because the next line takes a reference through the pointer.
    ASSERT_NE(orb->work->collision, nullptr);
    CollisionShape& shape = orb->work->collision->shapes[0];
    EXPECT_EQ(orb->work->collision->kind, 3);
    EXPECT_EQ(shape.attack, 0x21);
    ext_->attackCode = 7;
    Frames(1);
    // The two lowest bits make the orb's attack live: code 7 clears them, and with another code
    // the next update sets them to 1 again.
    EXPECT_EQ(shape.attack & 3, 0);
    ext_->attackCode = 2;
    Frames(1);
    EXPECT_EQ(shape.attack & 3, 1);
    // This is the orb's second update, so the cycle of 2, 4, 6 stands at its second step.
    EXPECT_FLOAT_EQ(orb->work->scale.y, 4.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(orb->work->scale.y, 6.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(orb->work->scale.y, 2.0f) << "frames 2, 4, 6 repeating";
    // Struck: stays struck while the boss is in mode 10 or 12.
    orb->work->mode = 1;
    shape.attack = 0x2C;
    for (std::uint8_t mode : {10, 12}) {
        boss_->work->mode = mode;
        Frames(1);
        EXPECT_EQ(orb->work->mode, 1);
    }
    boss_->work->mode = 3;
    Frames(1);
    EXPECT_EQ(orb->work->mode, 0);
    // Rearming replaces all four low bits: the 0xC put in above becomes 1.
    EXPECT_EQ(shape.attack & 0xF, 0x1);
    EXPECT_EQ(BL1OrbCreate(nullptr, &at), nullptr);
}

TEST_F(BL1Camera, TheSplashWatcherFiresOnceBelowOneAndRearmsAboveFour) {
    // The watcher keeps a pointer to this point, so the test moves the arm just by writing y.
    KwVector arm = {100.0f, 10.0f, 0.0f};
    Task* watch = BL1SplashWatchCreate(boss_, &arm, 0.0f);
    ASSERT_NE(watch, nullptr);
    // Bit 1 set means disarmed. At height 10 the first update clears it.
    EXPECT_EQ(watch->work->flags & 1, 1) << "starts disarmed";
    Frames(1);
    EXPECT_EQ(watch->work->flags & 1, 0);
    arm.y = 0.5f;
    Frames(1);
    EXPECT_EQ(watch->work->flags & 1, 1) << "fired";
    // Between 1 and 4 nothing changes, so an arm hovering near the surface cannot splash again and
    // again.
    arm.y = 3.0f;
    Frames(1);
    EXPECT_EQ(watch->work->flags & 1, 1);
    arm.y = 4.5f;
    Frames(1);
    EXPECT_EQ(watch->work->flags & 1, 0);
}

TEST_F(BL1Camera, ThePassWatcherArmsOnASignChangeAndSoundsPastHalfAWidth) {
    const KwVector reference = {0.0f, 0.0f, 100.0f};
    KwVector tail = {-10.0f, 0.0f, 100.0f};
    Task* watch = BL1PassSoundCreate(boss_, &reference, &tail);
    ASSERT_NE(watch, nullptr);
    // No update has run since creation, so the side the tail started on, x = -10, was noted when
    // the watcher was made.
    tail.x = 1.0f;  // crosses the reference's heading by a hair
    Frames(1);
    EXPECT_TRUE(watch->work->flags & 0x100);
    tail.x = 30.0f;  // now well past: the sound, and the flag clears
    Frames(1);
    EXPECT_FALSE(watch->work->flags & 0x100);
    // Height has a flag of its own, 0x200, set with the tail at 120 and cleared when it is down at
    // 2.
    tail.y = 120.0f;
    Frames(1);
    EXPECT_TRUE(watch->work->flags & 0x200);
    tail.y = 2.0f;
    Frames(1);
    EXPECT_FALSE(watch->work->flags & 0x200);
}

TEST(BL1Arena, AngleDeltaIsTheFirstHeadingLessTheSecond) {
    const KwVector east = {100.0f, -3.0f, 0.0f}, south = {0.0f, -3.0f, 100.0f}, west = {-100.0f, 0.0f, 0.0f};
    // With z pointing south, east has heading 0 and south -0x4000, so east less south is 0x4000.
    // The y values differ and do not matter.
    EXPECT_EQ(BL1ArenaAngleDelta(&east, &south), 0x4000);
    EXPECT_EQ(BL1ArenaAngleDelta(&south, &east), -0x4000);
    // Half a turn is 0x8000, which does not fit in a signed 16-bit value and comes out as -0x8000.
    EXPECT_EQ(BL1ArenaAngleDelta(&west, &east), -0x8000) << "wrapped to 16 signed bits";
}

// ---- Liquid ----

TEST_F(BL1Camera, TheLiquidRisesByTwoToItsTopAndEndsWhenTheBossLeavesItsModes) {
    boss_->work->mode = 9;
    Task* liquid = BL1LiquidCreate(boss_);
    ASSERT_EQ(BL1Liquid, liquid);
    Frames(74);
    // It starts from 0, so 74 updates of 2 make 148, and the 75th reaches the top at 150.
    EXPECT_FLOAT_EQ(liquid->work->scale.x, 148.0f);
    EXPECT_EQ(liquid->work->mode, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(liquid->work->scale.x, 150.0f);
    EXPECT_EQ(liquid->work->mode, 1);
    // Mode 11 keeps the liquid just as mode 9 does.
    boss_->work->mode = 11;
    Frames(5);
    EXPECT_EQ(liquid->work->mode, 1);
    boss_->work->mode = 4;
    Frames(1);
    EXPECT_EQ(liquid->work->mode, 2);
    Frames(2);
    // The check reads the global, because the task behind liquid no longer exists.
    EXPECT_EQ(BL1Liquid, nullptr) << "freed, and the slot cleared";
}

TEST_F(BL1Camera, FloatingObjectsTakeTheKickOfTheirDepth) {
    KwVector p = {0.0f, 90.0f, 0.0f};
    float v = 0.0f;
    std::int16_t counter = 0;
    BL1LiquidFloat(&p, &v, &counter);
    EXPECT_EQ(v, 0.0f) << "nothing without a liquid";
    boss_->work->mode = 9;
    Task* liquid = BL1LiquidCreate(boss_);
    ASSERT_NE(liquid, nullptr);
    // Mode and height are set by hand to give a still surface at 100, past the rising stage.
    liquid->work->mode = 1;
    liquid->work->scale.x = 100.0f;
    // A kick is given only below the surface and with the counter at 0; it sets the counter to 3,
    // which then drops by one a call. At 97 the kick is 3 x 0.4 = 1.2. At 99.99 it would be 0.004
    // and is raised to 0.005. At 90 it is 1.8: on top of a speed of 1.9 that makes 3.7, held to
    // 2.0. The 0.01 of gravity comes off last in every row.
    const struct {
        float y, v;
        std::int16_t counter;
        float expectedV;
        std::int16_t expectedCounter;
    } cases[] = {
        {90.0f, 0.0f, 0, 1.8f - 0.01f, 3},            // deep: the deep kick
        {97.0f, 0.0f, 0, 3.0f * 0.4f - 0.01f, 3},     // near the top: (d + 4) x 0.4
        {99.99f, 0.0f, 0, 0.005f - 0.01f, 3},         // the smallest kick
        {90.0f, 1.9f, 0, 2.0f - 0.01f, 3},            // at most 2.0 before gravity
        {90.0f, 0.0f, 2, -0.01f, 1},                  // between kicks
        {101.0f, 0.0f, 0, -0.01f, 0},                 // above: gravity only
    };
    for (const auto& c : cases) {
        KwVector q = {0.0f, c.y, 0.0f};
        float speed = c.v;
        std::int16_t n = c.counter;
        BL1LiquidFloat(&q, &speed, &n);
        EXPECT_NEAR(speed, c.expectedV, 1e-4f) << c.y << " " << c.v;
        EXPECT_EQ(n, c.expectedCounter) << c.y;
        // The object moves by the new speed, after the kick and gravity.
        EXPECT_NEAR(q.y, c.y + speed, 1e-4f);
    }
    // While rising, an object under the surface is lifted onto it.
    liquid->work->mode = 0;
    KwVector q = {0.0f, 50.0f, 0.0f};
    float speed = 0.0f;
    // A counter of 1 rules out a kick, so the jump from 50 to the surface comes from the lift
    // alone.
    std::int16_t n = 1;
    BL1LiquidFloat(&q, &speed, &n);
    // The margin leaves room for one step of gravity.
    EXPECT_GE(q.y, 100.0f - 0.01f);
    EXPECT_LT(q.y, 101.0f);
}

// ---- Breath ----

TEST_F(BL1Camera, APuffFliesToItsLimitDriftsAndLivesFortyEightUpdates) {
    const KwVector at = {0.0f, 10.0f, 0.0f}, v = {1.0f, 0.0f, 0.0f};
    Task* puff = BL1BreathCreate(&at, 5.0f, 1, &v);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->work->scale.x, 14.0f);
    TaskRunLevel(2);
    // With the run above this makes five updates at speed 1, which reaches the limit of 5 given at
    // creation.
    for (int i = 0; i < 4; ++i) TaskRunLevel(2);
    EXPECT_EQ(puff->work->subMode, 1) << "five along: at the limit";
    EXPECT_FLOAT_EQ(puff->work->position.x, 5.0f);
    TaskRunLevel(2);
    EXPECT_FLOAT_EQ(puff->work->scale.x, 14.0f - 0.075f) << "drifting: narrower";
    EXPECT_FLOAT_EQ(puff->work->scale.y, 14.0f + 0.075f);
    // Six updates have run so far. The 41 here bring the total to 47, and the one after the loop
    // is the 48th.
    for (int i = 6; i < 47; ++i) {
        TaskRunLevel(2);
        ASSERT_FALSE(TaskIsDying(puff)) << i;
    }
    TaskRunLevel(2);
    EXPECT_TRUE(TaskIsDying(puff)) << "the eighth frame ends it";
}

TEST_F(BL1Camera, EmittersStartPuffsBesideTheSourceAlongTheDirection) {
    const KwVector dir = {0.0f, 0.0f, 1.0f}, source = {0.0f, 50.0f, 0.0f};
    BL1BreathEmitLight(&dir, &source, 100.0f);
    // The tasks of a level form a ring, so the one before the head is the last in the list, the
    // puff just added. The name check below confirms it.
    Task* puff = TaskLevelHeads[2] ? TaskLevelHeads[2]->prev : nullptr;
    ASSERT_NE(puff, nullptr);
    ASSERT_STREQ(puff->name, "BL1BreathExec");
    const TaskVector& p = puff->work->position;
    const float d = std::hypot(p.x, p.z);
    EXPECT_GE(d, 5.0f - 1e-3f);
    EXPECT_LE(d, 10.0f);
    EXPECT_GT(p.z, 0.0f) << "ahead, within the spread";
    // The source is at height 50, so a puff starts 10 to 20 above it.
    EXPECT_GE(p.y, 60.0f);
    EXPECT_LE(p.y, 70.0f);
    EXPECT_EQ(puff->work->scale.x, 11.2f);
}

// ---- Tube ----

class BL1Tube : public BL1BossFixture {
protected:
    // The third number of a point is the length of the segment to the next one: 10 along x, then
    // 20 along z, 30 in all as path_ states.
    PathPoint1 points_[3] = {{0, 0, 10.0f, 0, 0, 0}, {0, 0, 20.0f, 10, 0, 0}, {0, 0, 0.0f, 10, 0, 20}};
    PathData path_ = {1, 3, 30.0f, points_, nullptr};
};

TEST_F(BL1Tube, ASparkRunsThePathToItsEnd) {
    Task* spark = BL1TubeSparkCreate(boss_, points_, 3);
    ASSERT_NE(spark, nullptr);
    Frames(3);
    EXPECT_FLOAT_EQ(spark->work->position.x, 9.0f);
    Frames(1);  // 12 is past the first segment's 10: 2 along the second
    EXPECT_FLOAT_EQ(spark->work->position.x, 10.0f);
    EXPECT_FLOAT_EQ(spark->work->position.z, 2.0f);
    // The spark turns by 0x1000 an update.
    EXPECT_EQ(spark->work->rotation[0], 4 * 0x1000);
    int updates = 4;
    float lastZ = 0.0f;
    while (!TaskIsDying(spark) && updates < 50) {
        // Read before the update, so that it holds the last place reached and not one from the
        // update that ends the spark.
        lastZ = spark->work->position.z;
        Frames(1);
        ++updates;
    }
    // Ten updates cover the 30 and the eleventh finds the path used up. The bound of 50 stops the
    // loop if it never ends.
    EXPECT_EQ(updates, 11) << "the whole 30 at 3 an update";
    EXPECT_FLOAT_EQ(lastZ, 20.0f);
}

TEST_F(BL1Tube, TheEmitterSendsASparkEveryElevenUpdatesOnPathsOfTwoTo127Points) {
    Task* emitter = BL1TubeEmitterCreate(boss_, &path_);
    ASSERT_NE(emitter, nullptr);
    auto sparks = [&] {
        int n = 0;
        // Children form a ring, so the walk stops on meeting the first one again. A dying spark
        // can still be linked, and is left out of the count.
        for (Task* t = emitter->child; t;) {
            if (!TaskIsDying(t)) ++n;
            t = t->next;
            if (t == emitter->child) break;
        }
        return n;
    };
    Frames(10);
    EXPECT_EQ(sparks(), 0);
    Frames(1);
    EXPECT_EQ(sparks(), 1);
    Frames(11);
    // At update 22 the second spark starts, while the first has had its eleven updates and is
    // dying.
    EXPECT_EQ(sparks(), 1) << "the first has run its 30 by now";
    for (int count : {0, 1, 128, 300}) {
        PathData bad = path_;
        // Only the count is changed and the array still has three points, so the refusal must come
        // before any point is read.
        bad.pointCount = static_cast<std::int16_t>(count);
        const unsigned before = RuntimeDiagnosticCount();
        EXPECT_EQ(BL1TubeEmitterCreate(boss_, &bad), nullptr) << count;
        EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    }
}

TEST_F(BL1Tube, ThePlacedTubeStaysWhilePlayersAreNearAndDraws) {
    Task* tube = TaskCreateWithWork(2, "ENESPARK", ENESPARK, TaskWithWork);
    ASSERT_NE(tube, nullptr);
    PlacePlayer(0.0f, 0.0f, 10.0f);
    Frames(1);
    EXPECT_NE(tube->display, nullptr);
    // The first update puts another function in place of ENESPARK, so the set-up runs only once.
    EXPECT_NE(tube->exec, ENESPARK);
}

} // namespace
