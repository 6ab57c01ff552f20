// Stage 17's objects: the lanes against their controller's clock, the slab's
// states (bound to dynamite or to blasts), the road objects' kinds and what
// comes back after a despawn, the cars' kinds, the quake and the lights.
#include "src/stg17_Dorvick/Stage17.h"

#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/stg17_Dorvick/Stage17Internal.h"
#include "src/Kwutil/KwMotion.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

class Stage17World : public stagesharedtest::SharedWorld {
protected:
    void SetUp() override {
        SharedWorld::SetUp();
        LandBuffersAlloc();
        DorvickModelsBind();
    }
    void TearDown() override {
        SharedWorld::TearDown();
        LandBuffersFree();
        ShakeLaneLookSet = nullptr;
        BlastTestHook = nullptr;
        DynamiteTableReady = 0;
        for (DynamiteRow& row : DynamiteTable) row = {};
    }
};

Task* Lane(int kind, float depth, const TaskVector& at) {
    Task* lane = Placed(SLANE, at, {0.0f, depth, 0.0f}, kind);
    lane->work->rotation[0] = 1;
    return lane;
}

// The lanes follow the controller's count: bursts while it runs 57 to 65,
// lit at 70, falling from 120 and landing exactly their fall below; a
// swinging lane rests once the count passes 150; kind 5 never starts.
TEST_F(Stage17World, LanesFollowTheControllerClock) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* controller = Placed(SCOL, {0.0f, 0.0f, 0.0f}, {150.0f, 0.0f, 0.0f});
    controller->work->rotation[0] = 1;
    Task* falls = Lane(0, -100.0f, {60.0f, 0.0f, 0.0f});
    Task* swings = Lane(2, 40.0f, {-60.0f, 0.0f, 0.0f});
    Task* rocks = Lane(3, 40.0f, {0.0f, 0.0f, 60.0f});
    Task* never = Lane(5, -100.0f, {0.0f, 0.0f, -60.0f});
    TaskRunLevel(2);
    ASSERT_EQ(ShakeColliderAt(1), controller);
    struct Seen {
        int litAt = -1, fallAt = -1, landAt = -1, restAt = -1;
    } seen;
    for (int frame = 0; frame < 400 && !TaskIsDying(falls); ++frame) {
        TaskRunLevel(2);
        const int c = controller->work->timer;
        if (seen.litAt < 0 && (falls->userData.word & LaneBitLit)) seen.litAt = c;
        if (seen.fallAt < 0 && falls->work->mode == LaneFalling) seen.fallAt = c;
        if (seen.landAt < 0 && falls->work->mode == LaneFading) {
            seen.landAt = c;
            EXPECT_EQ(falls->work->position.y, -100.0f) << "start - |scale y|";
            EXPECT_EQ(LaneWorkOf(falls)->depth, 0.0f);
        }
        if (seen.restAt < 0 && swings->work->mode == LaneSettled) seen.restAt = c;
        EXPECT_EQ(never->work->mode, LaneIdle);
    }
    // The controller runs first: its lanes read the count it reached this update.
    EXPECT_EQ(seen.litAt, 70);
    EXPECT_EQ(seen.fallAt, 120);
    EXPECT_GT(seen.landAt, seen.fallAt);
    EXPECT_EQ(seen.restAt, 151) << "past 150";
    EXPECT_EQ(rocks->work->mode, LaneRocking) << "rocks while the player stays inside";
    EXPECT_EQ(controller->work->subMode, 1) << "triggered";
}

TEST_F(Stage17World, AFallenLaneComesBackLowered) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    SetStatus status{};
    status.rangeSq = 1000000.0f;
    status.state = 1;
    for (const float depth : {-80.0f, 80.0f}) {
        Task* lane = Lane(0, depth, {60.0f, 10.0f, 0.0f});
        lane->setStatus = &status;
        TaskRunLevel(2);
        EXPECT_EQ(lane->work->position.y, 10.0f - 80.0f);
        EXPECT_EQ(lane->work->mode, depth > 0.0f ? LaneResting : LaneFading);
        lane->setStatus = nullptr;
        TaskFree(lane);
    }
}

// A slab of a dynamite group waits for the group's last dynamite and ignores
// blasts; one without a group tips in a blast. Tipping starts at 326 a frame,
// lands, rocks and rests, and marks its placement fallen.
TEST_F(Stage17World, TheSlabTipsWhenItsDynamiteGoesOrInABlast) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    BlastTestHook = [](const KwVector*) -> std::int32_t { return 1; };
    static const SetEntry key{};
    DynamiteTableReady = 1;
    DynamiteTable[0] = {&key, 4, {0.0f, 0.0f, 0.0f}};
    SetStatus status{};
    status.rangeSq = 1000000.0f;
    Task* bound = Placed(HAMMER3, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 4);
    bound->setStatus = &status;
    Task* blasted = Placed(HAMMER3, {-100.0f, 0.0f, 0.0f});
    TaskRunLevel(2);
    ASSERT_NE(SlabRecordOf(bound), nullptr);
    for (int i = 0; i < 3; ++i) TaskRunLevel(2);
    EXPECT_EQ(bound->work->mode, SlabWaiting) << "blasts do not move a bound slab";
    EXPECT_EQ(blasted->work->mode, SlabTipping);
    DynamiteTable[0] = {};
    TaskRunLevel(2);
    TaskRunLevel(2);
    ASSERT_EQ(bound->work->mode, SlabTipping) << "its group's last dynamite is gone";
    EXPECT_EQ(SlabRecordOf(bound)->motion.tip, 326) << "the first step";
    std::int32_t fastest = 0;
    int frames = 0;
    while (bound->work->mode == SlabTipping && frames++ < 400) {
        fastest = std::max(fastest, SlabRecordOf(bound)->motion.tipSpeed);
        TaskRunLevel(2);
    }
    EXPECT_EQ(bound->work->mode, SlabRocking) << "landed";
    EXPECT_LE(fastest, 350) << "never faster than its fallen height gives";
    EXPECT_GE(fastest, 340);
    EXPECT_EQ(status.state, 1) << "fallen";
    // It rocks on its edges and comes to rest lying flat, its yaw still.
    frames = 0;
    while (bound->work->mode == SlabRocking && frames++ < 2000) TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_EQ(bound->work->mode, SlabResting) << "rests after " << frames << " frames of rocking";
    EXPECT_EQ(SlabRecordOf(bound)->motion.tip, 0x4000);
    EXPECT_EQ(SlabRecordOf(bound)->motion.yaw, 0);
    bound->setStatus = nullptr;
    // Spawned again it lies where it fell.
    Task* again = Placed(HAMMER3, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 4);
    again->setStatus = &status;
    TaskRunLevel(2);
    EXPECT_EQ(again->work->mode, SlabResting);
    EXPECT_EQ(SlabRecordOf(again)->motion.slideOffset, -9.0f);
    again->setStatus = nullptr;
}

TEST(Stage17Slab, TheQuakeWeakensWithDistance) {
    struct Case {
        float d, strength;
        int power;
    };
    const Case cases[] = {{0.0f, 16.0f, 2}, {8.0f, 16.0f, 2}, {16.0f, 8.0f, 2}, {160.0f, 0.8f, 2},
                          {320.0f, 0.4f, 1}, {330.0f, 16.0f / 41.25f, 0}};
    for (const Case& c : cases) {
        float s = 0.0f;
        int p = -1;
        Hammer3QuakeOf(c.d, &s, &p);
        EXPECT_FLOAT_EQ(s, c.strength) << c.d;
        EXPECT_EQ(p, c.power) << c.d;
    }
}

TEST(Stage17Press, TheShaftBitsLeaveTheCycleAloneAndHalfACycleMirrors) {
    TaskWork plain{}, shaft{}, opposite{}, still{};
    for (TaskWork* w : {&plain, &shaft, &opposite, &still}) w->scale.z = 60.0f;
    plain.rotation[2] = 0x200;
    shaft.rotation[2] = 0x1200;
    opposite.rotation[2] = 0x200;
    opposite.rotation[1] = 128;  // phase: half a cycle on
    still.rotation[0] = 5;
    for (std::uint32_t f = 0; f < 300; f += 7) {
        const float a = DvHammerOffset(&plain, f);
        EXPECT_EQ(DvHammerOffset(&shaft, f), a) << f;
        EXPECT_NEAR(a + DvHammerOffset(&opposite, f), -60.0f, 1e-3f) << "opposite ways at " << f;
        EXPECT_NEAR(DvHammerOffset(&still, f), -60.0f, 1e-3f) << "step 0 never moves";
    }
}

TEST_F(Stage17World, CarsTakeTheirKindsAndPoliceCarsCarryASiren) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* police = Placed(CARKAZ17, {60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 7.0f});
    Task* random = Placed(CARKAZ17, {-60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Task* parked = Placed(CARKAZ17, {0.0f, 0.0f, 60.0f}, {0.0f, 1.0f, 3.0f});
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_EQ(police->exec, DvCarExec);
    ASSERT_NE(police->child, nullptr) << "the siren rides along";
    EXPECT_EQ(police->child->exec, ObjectCarSirenExec);
    EXPECT_EQ(police->work->subMode & 0x01, 0) << "it pushes";
    EXPECT_EQ(random->work->subMode & 0x20, 0x20);
    EXPECT_GE(random->work->scale.z, 2.0f);
    EXPECT_LE(random->work->scale.z, 8.0f);
    EXPECT_EQ(parked->work->subMode & 0x01, 0x01) << "scale y set: no push";
    EXPECT_EQ(parked->child, nullptr);
    ASSERT_NE(police->work->collision, nullptr);
    // The body spheres sit in the world along the car's length.
    const KwVector c = police->work->collision->shapes[0].centre;
    EXPECT_NEAR(c.x, 60.0f, 1e-3f);
    EXPECT_NEAR(c.z, 20.0f, 1e-3f);
}

TEST(Stage17RoadObjects, KindFromScaleXIsClampedAndStoredBack) {
    struct Case {
        float scale;
        int kind;
    };
    for (const Case& c : {Case{25.7f, 20}, Case{-1.0f, 0}, Case{3.9f, 3}, Case{20.0f, 20}, Case{1e30f, 20},
                          Case{std::nanf(""), 0}}) {
        TaskWork w{};
        w.scale.x = c.scale;
        EXPECT_EQ(RoadObjKindOf(&w, 21), c.kind) << c.scale;
        EXPECT_EQ(static_cast<int>(w.scale.x), c.kind);
    }
    TaskWork w{};
    w.scale.x = 25.7f;
    RoadObjKindOf(&w, 21);
    EXPECT_EQ(w.scale.x, 20.0f);
}

TEST(Stage17RoadObjects, SignalLampsLightInTurn) {
    // Lamps light 2, 1, 0 for 30 frames each; dark at s 0, full from s 8.
    EXPECT_EQ(RoadObjSignalBrightness(0, 2), 0.0f);
    EXPECT_EQ(RoadObjSignalBrightness(4, 2), 0.5f);
    EXPECT_EQ(RoadObjSignalBrightness(8, 2), 1.0f);
    EXPECT_EQ(RoadObjSignalBrightness(29, 2), 1.0f);
    EXPECT_EQ(RoadObjSignalBrightness(30, 1), 0.0f);
    EXPECT_EQ(RoadObjSignalBrightness(30, 2), 1.0f) << "the one before fades out";
    EXPECT_EQ(RoadObjSignalBrightness(38, 2), 0.0f);
    EXPECT_EQ(RoadObjSignalBrightness(70, 0), 1.0f);
    EXPECT_EQ(RoadObjSignalBrightness(70, 1), 0.0f);
}

// What survives a despawn: a knocked-over post tilts over again without score
// or dust; a broken object with a wreck comes back as the wreck; kind 14,
// with none, never comes back.
TEST_F(Stage17World, BrokenAndKnockedOverObjectsComeBackAsTheyWere) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    SetStatus post{}, wreck{}, gone{};
    for (SetStatus* s : {&post, &wreck, &gone}) {
        s->rangeSq = 1000000.0f;
        s->flags = SetStatusActive | SetStatusAlive;
    }
    post.state = 60;
    wreck.state = RoadObjHit | RoadObjBroken | RoadObjWreck;
    gone.state = RoadObjHit | RoadObjBroken;
    const std::uint32_t score = Score;
    Task* p = Placed(ROBJ, {50.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    Task* w = Placed(ROBJ, {-50.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f});
    Task* g = Placed(ROBJ, {0.0f, 0.0f, 50.0f}, {14.0f, 0.0f, 0.0f});
    p->setStatus = &post;
    w->setStatus = &wreck;
    g->setStatus = &gone;
    for (int i = 0; i < 12; ++i) TaskRunLevel(2);
    EXPECT_EQ(p->work->subMode, 60) << "no new dust count";
    EXPECT_GT(RoadObjRecordOf(p)->swing, 0.0f) << "tilting over again";
    EXPECT_EQ(w->work->subMode & RoadObjWreck, RoadObjWreck);
    EXPECT_EQ(w->display, RoadObjDisplayBreakable);
    EXPECT_EQ(gone.flags & SetStatusActive, 0) << "kind 14 leaves for good";
    EXPECT_EQ(Score, score) << "no points for what was broken before";
    for (Task* t : {p, w}) t->setStatus = nullptr;
}

TEST(Stage17Cars, KindsComeFromScaleZAsNonNegativeRemainders) {
    struct Case {
        float z;
        int kind;
    };
    for (const Case& c : {Case{0.95f, 1}, Case{7.0f, 7}, Case{16.0f, 0}, Case{17.2f, 1}, Case{-3.0f, 14},
                          Case{1e30f, 0}, Case{std::nanf(""), 0}})
        EXPECT_EQ(DvCarKindOf(c.z), c.kind) << c.z;
    for (int i = 0; i < 200; ++i) {
        const int k = CarRandomKind();
        EXPECT_GE(k, 2);
        EXPECT_LE(k, 8);
    }
}

TEST(Stage17Lights, CulledBehindOneHundredAndColouredByScale) {
    EXPECT_TRUE(GlowLightShown(100.0f));
    EXPECT_FALSE(GlowLightShown(100.1f));
    EXPECT_TRUE(GlowLightShown(-900.0f)) << "in front of the camera";
    EXPECT_EQ(GlowLight2Colour(1.0f, 0.5f, 0.0f, 0xFF), 0xFFFF7F00u);
    EXPECT_EQ(GlowLight2Colour(1.0f, 0.5f, 0.0f, 0x50), 0x50FF7F00u);
    EXPECT_EQ(GlowLight2Colour(3.0f, -1.0f, 0.0f, 0xFF), 0xFFFF0000u) << "saturates";
    EXPECT_EQ(SignBoardFace(0x103), 5);
    EXPECT_EQ(SignBoardFace(0x2), 7);
}

// The shared sign model's texture word takes the face (5, 6 or 7) and keeps
// its top two bits.
TEST(Stage17Signs, TheBoardsTextureWordTakesTheFace) {
    const struct {
        std::uint16_t word;
        std::int32_t rotationX;
        std::uint16_t shown;
    } cases[] = {{0x0005, 0x103, 0x0005}, {0xC006, 0x2, 0xC007}, {0x4007, 0x0, 0x4005}, {0x8005, 0xFF04, 0x8006}};
    for (const auto& c : cases) EXPECT_EQ(SignBoardTextureNumber(c.word, c.rotationX), c.shown) << c.rotationX;
    DorvickModelsBind();
    std::uint16_t* word = dorvick::SignBoardTextureWord();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(*word & 0x3FFF, 5) << "the board's one texture run starts on face 5";
    ShakeLaneLookSet = nullptr;
}

// The mound's morph frame follows the cloud's size (fast at first), and the
// shape motion raises it from a flat patch to the full mound.
TEST(Stage17Sand, TheMoundRisesByItsShapeMotion) {
    const struct {
        float size, frame;
    } cases[] = {{0.0f, 0.0f}, {3.5f, 2.05f}, {7.0f, 7.0f}};
    for (const auto& c : cases) EXPECT_NEAR(SandMorphFrame(c.size), c.frame, 0.01f) << c.size;
    DorvickModelsBind();
    KwModel* mound = dorvick::SandModel();
    auto topAt = [&](float frame) {
        kwCurrentShapeContext = kwFirstShapeContext();
        kwSetShapeMotionContext(dorvick::SandShape(), frame);
        const std::uint32_t* list = kwMorphModelVertices(mound, 0);
        float y = 0.0f;
        if (list) std::memcpy(&y, &list[2 + 8 * 4 + 1], sizeof y);  // the ninth point, the top
        return y;
    };
    const float flat = topAt(0.0f), half = topAt(SandMorphFrame(3.5f)), full = topAt(7.0f);
    EXPECT_LT(flat, 0.5f);
    EXPECT_GT(half, flat);
    EXPECT_GT(full, half);
    EXPECT_FLOAT_EQ(full, 6.0f);
    ShakeLaneLookSet = nullptr;
}

// The thinning cloud draws blended and gives the draw flags, the blend word
// and the constant alpha back as it found them.
TEST(Stage17Sand, TheThinningCloudPutsTheDrawStateBack) {
    DorvickModelsBind();
    Task* sand = TaskCreateWithWork(2, "ObjectSand", EmptyFunc, TaskWithWork);
    ASSERT_NE(sand, nullptr);
    sand->work->mode = 1;
    sand->work->timer = 10;
    KwGlowState& glow = kwGlowState();
    const std::uint32_t flags = kwDrawControlFlags, blend = glow.blendMode;
    const std::uint8_t alpha = glow.constantAlpha;
    glow.constantAlpha = 40;
    ObjectSandDisplay(sand);
    EXPECT_EQ(kwDrawControlFlags, flags);
    EXPECT_EQ(glow.blendMode, blend);
    EXPECT_EQ(glow.constantAlpha, 40);
    glow.constantAlpha = alpha;
    TaskFree(sand);
    ShakeLaneLookSet = nullptr;
}

// The shade box: the top corners turned with the car, the bottom ones drawn
// in toward (0, -200, 0) and moved 70 along x and z.
TEST(Stage17Cars, TheShadeBoxFollowsTheCarsTurn) {
    const std::int32_t still[3] = {0, 0, 0};
    CarShadeBuild(15.0f, 30.0f, 100.0f, still);
    const struct {
        int vertex;
        KwVector at;
    } upright[] = {{7, {15.0f, 100.0f, 30.0f}}, {2, {-15.0f, 100.0f, -30.0f}},
                   {5, {71.8f, -200.0f, 73.6f}}, {0, {68.2f, -200.0f, 66.4f}}};
    for (const auto& c : upright) {
        EXPECT_NEAR(CarShadeVertices[c.vertex].x, c.at.x, 1e-3f) << c.vertex;
        EXPECT_NEAR(CarShadeVertices[c.vertex].y, c.at.y, 1e-3f) << c.vertex;
        EXPECT_NEAR(CarShadeVertices[c.vertex].z, c.at.z, 1e-3f) << c.vertex;
    }
    const std::int32_t turned[3] = {0, 0x4000, 0};
    CarShadeBuild(15.0f, 30.0f, 100.0f, turned);
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, 0x4000);
    const KwVector corner = {15.0f, 100.0f, 30.0f};
    KwVector expect;
    kwTransformPoint(&m, &expect, &corner, 1);
    EXPECT_NEAR(CarShadeVertices[7].x, expect.x, 1e-3f);
    EXPECT_NEAR(CarShadeVertices[7].z, expect.z, 1e-3f);
    EXPECT_NEAR(std::fabs(CarShadeVertices[7].x), 30.0f, 1e-3f) << "a quarter turn swaps the sides";
    EXPECT_NEAR(CarShadeVertices[5].x, expect.x * 0.12f + 70.0f, 1e-3f);
}

} // namespace
