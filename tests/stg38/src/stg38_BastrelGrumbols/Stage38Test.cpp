// Stage 38's rules: the block clip, the fog zones at the surface, the beam
// fences' cut and the pad, the currents' strengths, cone and knock.
#include "src/stg38_BastrelGrumbols/Stage38.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cstring>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

TEST(Stage38Blocks, TheFirstOfTheSevenRulesWins) {
    const struct {
        float y, z;
        std::uint32_t mask;
    } cases[] = {{300, -500, 0x800}, {150, -500, 0x4},   {150, -700.01f, 0x8}, {150, -350, 0x2},
                 {150, -350.01f, 0x4}, {900, -1100.01f, 0x1000}, {0, -1100.01f, 0x1000}, {399, -450, 0x2},
                 {400, -450, 0x200000}, {559, 0, 0x200000}, {560, 0, 0x400000}, {900, -450.01f, 0x800}};
    for (const auto& c : cases) EXPECT_EQ(Stage38BlockBits(c.y, c.z), c.mask) << c.y << " " << c.z;
}

// Zone 0 takes its zone from the height alone: 620 gives 1 and 620.01 gives 2. Once in a zone, a
// height of 622 is decided by the crossing flag, so the zone can differ from what the height alone
// would give. From z 360 on the old zone is returned, even 0.
TEST(Stage38FogZones, TheSurfaceAt620AndTheLineAtZ360) {
    const struct {
        std::uint8_t zone;
        float y, z;
        bool crosses;
        std::uint8_t next;
    } cases[] = {
        {0, 620.0f, 0.0f, false, 1},    {0, 620.01f, 0.0f, false, 2}, {2, 620.0f, 0.0f, false, 1},
        {2, 622.0f, 0.0f, true, 1},     // hovering within 3, looking down: below
        {1, 622.0f, 0.0f, true, 1},     {1, 622.0f, 0.0f, false, 2},  {1, 100.0f, 0.0f, false, 1},
        {2, 900.0f, 0.0f, false, 2},    {2, 600.0f, 360.0f, false, 2}, // at z 360 or more the zone stays
        {0, 600.0f, 360.0f, false, 0},  {1, 600.0f, 360.0f, false, 1}, {2, 600.0f, 359.9f, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stage38FogZoneStep(c.zone, c.y, c.z, c.crosses), c.next)
            << +c.zone << " " << c.y << " " << c.z << " " << c.crosses;
}

TEST(Stage38Ambience, TheUpperLoopOnlyInTheThreeOpenBlocks) {
    for (std::uint32_t m : {0x2u, 0x200000u, 0x400000u}) EXPECT_TRUE(Stage38UpperAmbience(m)) << m;
    // 0x200002 joins two masks that pass on their own and must still fail, so the mask is compared
    // as a whole and not bit by bit.
    for (std::uint32_t m : {0x4u, 0x800u, 0x1000u, 0x200002u}) EXPECT_FALSE(Stage38UpperAmbience(m)) << m;
}

class Stage38World : public stagesharedtest::SharedWorld {
protected:
    // The global camera table points at this member during a test, so the pointer has to be put
    // back before the fixture is destroyed.
    CameraView view{};
    CameraView* viewWas = nullptr;
    CameraBlock blockWas{};
    void SetUp() override {
        SharedWorld::SetUp();
        viewWas = CameraViews[0];
        // The height of 300 is what the fence test looks for when the cut hands the saved view
        // back.
        view.pos = {0.0f, 300.0f, -100.0f};
        view.target = {0.0f, 280.0f, -150.0f};
        CameraViews[0] = &view;
        std::memcpy(&blockWas, &CameraBlocks[0], sizeof blockWas);
        std::memset(&CameraBlocks[0], 0, sizeof CameraBlocks[0]);
        // A switch left on by an earlier test would start a cut on a fence's first update.
        std::memset(SwitchTable, 0, sizeof SwitchTable);
        PlayerControl[0] = 1;
    }
    void TearDown() override {
        CameraViews[0] = viewWas;
        SharedWorld::TearDown();
        // Restored after the base teardown, so camera changes made during that teardown are
        // overwritten too.
        std::memcpy(&CameraBlocks[0], &blockWas, sizeof blockWas);
        std::memset(SwitchTable, 0, sizeof SwitchTable);
        PlayerControl[0] = 1;
        VibrationOn = 0;
    }
};

TEST_F(Stage38World, FenceOneHoldsThePadForItsCutAndGivesBackOnlyItsOwnLevel) {
    Stage38FencesCreate();
    Task* fence = Stage38Fences[0];
    ASSERT_NE(fence, nullptr);
    ASSERT_NE(Stage38Fences[1], nullptr);
    // With its switch off the fence settles in the closed state, which makes the next update the
    // first one of the cut.
    TaskRunLevel(2);
    EXPECT_EQ(fence->work->subMode, FenceClosed);
    SwitchTable[1] = 1;
    TaskRunLevel(2);
    EXPECT_EQ(fence->work->subMode, FenceCut);
    EXPECT_EQ(PlayerControl[0], 0) << "switch 1 freezes the pad";
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet));
    EXPECT_FLOAT_EQ(CameraEasySet[0].pos.x, 50.0f);
    // Read while the cut is running, so the level includes the one the cut pushed and the later
    // comparison can show that it is gone.
    const int level = CameraTopLevel(0);
    // The update that started the cut counts as the first, so these 119 bring it to 120 with the
    // pad still held. The 121st gives back pad and view, and by the 122nd the fence is open.
    for (int i = 0; i < 119; ++i) TaskRunLevel(2);
    EXPECT_EQ(fence->work->subMode, FenceCut);
    EXPECT_EQ(PlayerControl[0], 0);
    TaskRunLevel(2);
    EXPECT_EQ(PlayerControl[0], 1) << "after 120 updates";
    EXPECT_FLOAT_EQ(CameraEasySet[0].pos.y, 300.0f) << "the saved view back";
    TaskRunLevel(2);
    EXPECT_EQ(fence->work->subMode, FenceOpen);
    EXPECT_LT(CameraTopLevel(0), level) << "its level released";
    // Switch 1 belongs to the first fence, so its neighbour has to stay closed throughout.
    EXPECT_EQ(Stage38Fences[1]->work->subMode, FenceClosed);
}

TEST_F(Stage38World, FenceTwoDoesNotFreezeAndAFullCameraKeepsItsTop) {
    // Fifteen levels in use: the cut pushes nothing and must release nothing.
    for (int l = 1; l <= 15; ++l) CameraSetMode(0, l, 1);
    // Taken before the cut, so that a cut which overwrote or released the top level would show up
    // at the end.
    const std::uint32_t topMode = CameraGetMode(0, 15);
    Stage38FencesCreate();
    SwitchTable[3] = 1;
    // The switch is on before the first update, so the cut starts there. At the first fence's
    // timing it is open by update 122, which leaves three to spare.
    for (int i = 0; i < 125; ++i) {
        TaskRunLevel(2);
        EXPECT_EQ(PlayerControl[0], 1) << "update " << i;
    }
    EXPECT_EQ(Stage38Fences[1]->work->subMode, FenceOpen);
    EXPECT_EQ(Stage38Fences[0]->work->subMode, FenceClosed);
    EXPECT_EQ(CameraTopLevel(0), 15);
    EXPECT_EQ(CameraGetMode(0, 15), topMode);
}

// A freed fence gets no more updates to end its cut, so freeing it must itself return the pad and
// clear its slot in the fence table.
TEST_F(Stage38World, AFenceFreedInItsCutGivesThePadBack) {
    Stage38FencesCreate();
    SwitchTable[1] = 1;
    TaskRunLevel(2);
    ASSERT_EQ(PlayerControl[0], 0);
    TaskFree(Stage38Fences[0]);
    EXPECT_EQ(Stage38Fences[0], nullptr);
    EXPECT_EQ(PlayerControl[0], 1);
}

TEST(Stage38Fences, TheBeamsFadeOverSixtyUpdates) {
    EXPECT_EQ(Stage38FenceFade(0), 0xFFFFFFFFu);
    EXPECT_EQ(Stage38FenceFade(30), 0x7F7F7F7Fu);
    EXPECT_EQ(Stage38FenceFade(59) & 0xFFu, 4u);
}

TEST_F(Stage38World, TheStreamWeakensAlongItsLength) {
    Task* p = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    // No update is run here; the stream serves as a place and a size, with 200 as the length along
    // which the strength drops to a third.
    Task* stream = Placed(EmptyFunc, {0.0f, 0.0f, 0.0f}, {30.0f, 200.0f, 0.0f});
    // The pulse between 0.75 and 1 of each strength.
    const struct {
        float z, strength;
    } cases[] = {{0.0f, 0.45f}, {-200.0f, 0.15f}};
    for (const auto& c : cases) {
        p->work->position = {0.0f, 0.0f, c.z};
        const float s = SideWindStrength(stream);
        // The pulse makes the exact value vary, so a band is checked: 0.3375 to 0.45 at the start
        // and 0.1125 to 0.15 at the far end. The bands do not overlap, so the weakening is proved
        // at any phase.
        EXPECT_GE(s, c.strength * 0.75f - 1e-5f) << c.z;
        EXPECT_LE(s, c.strength + 1e-5f) << c.z;
    }
}

TEST(Stage38Currents, ConesNarrowThroughTheirBaseCircleAndDegenerateOnesAreCylinders) {
    const KwVector base = {0.0f, 200.0f, 0.0f};
    // Base radius 40, top 20, height 100: the apex 200 above the base.
    EXPECT_TRUE(UpstreamContains(base, 40.0f, 100.0f, 20.0f, {39.0f, 200.0f, 0.0f}));
    // Halfway up, the radius is 40 - 20 x 50 / 100 = 30, so 31 is outside and 29 inside.
    EXPECT_FALSE(UpstreamContains(base, 40.0f, 100.0f, 20.0f, {31.0f, 250.0f, 0.0f}));
    EXPECT_TRUE(UpstreamContains(base, 40.0f, 100.0f, 20.0f, {29.0f, 250.0f, 0.0f}));
    EXPECT_FALSE(UpstreamContains(base, 40.0f, 100.0f, 20.0f, {0.0f, 302.01f, 0.0f}));
    // A cylinder pushes straight up; a cone also toward its axis.
    const KwVector up = UpstreamPush(base, 40.0f, 100.0f, 40.0f, {10.0f, 220.0f, 0.0f}, 0.2f);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.y, 0.2f);
    const KwVector in = UpstreamPush(base, 40.0f, 100.0f, 20.0f, {10.0f, 300.0f, 0.0f}, 0.2f);
    EXPECT_LT(in.x, 0.0f);
    // The pull grows with the distance from the axis: 2.5 x 0.2 / 100 x 10 = 0.05, pointing back
    // toward it.
    EXPECT_FLOAT_EQ(in.x, 2.5f * 0.2f / 100.0f * -10.0f);
    // No height: a cylinder, never a division by zero.
    EXPECT_FLOAT_EQ(UpstreamPush(base, 40.0f, 0.0f, 20.0f, {10.0f, 200.0f, 0.0f}, 0.2f).x, 0.0f);
    // An exact comparison also fails on NaN, so zero divided by zero would be caught.
    EXPECT_EQ(UpstreamStrength(0.0f, 0.0f, 10.0f, 0), 0.0f);
}

TEST(Stage38Currents, ParticleCountsAndTheSoundRamp) {
    EXPECT_EQ(StreamParticleCount(30.0f, 250.0f), 202);
    EXPECT_EQ(StreamParticleCount(1.0f, 1.0f), 1);
    EXPECT_EQ(BubbleColumnCount(40.0f, 240.0f), 192);
    std::int32_t v = 0;
    EXPECT_FALSE(CurrentSoundVolume(75.01f, v));
    // The volume is read after a true result, because v would otherwise still hold an earlier
    // value. It climbs from -75 at distance 75 to 20 at distance 0.
    ASSERT_TRUE(CurrentSoundVolume(75.0f, v));
    EXPECT_EQ(v, -75);
    ASSERT_TRUE(CurrentSoundVolume(0.0f, v));
    EXPECT_EQ(v, 20);
}

// A request starts the port's vibration task over (counter 0): count the
// fresh starts and mark each seen.
int Knocks() {
    Task* vib = VibPortTasks[0];
    // A start shows just while its counter is 0, so this has to be called right after the update
    // that may have made it.
    if (!vib || !vib->auxWork || vib->auxWork->words[1] != 0) return 0;
    vib->auxWork->words[1] = 99;
    return 1;
}

TEST_F(Stage38World, EnteringAnUpstreamKnocksOnceUntilThePlayerLeaves) {
    Task* p = Player(0, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    VibrationOn = 1;
    SaveStatus = 0;
    TwoPlayerMode = 0;
    // Ties the first player to port 0, the port whose task Knocks looks at.
    PlayerControllerId[0] = 0;
    Task* up = Placed(ObjectBzUpstream, {0.0f, 0.0f, 0.0f}, {40.0f, 100.0f, 40.0f});
    TaskRunLevel(2);  // the init
    ASSERT_EQ(up->exec, UpstreamExec);
    int knocks = 0;
    for (int i = 0; i < 5; ++i) {
        TaskRunLevel(2);
        knocks += Knocks();
    }
    EXPECT_EQ(knocks, 1);
    // The lift is still there after the fifth update, although the knock came once.
    EXPECT_GT(PlayerVelocityOf(p->velocityWork)->push.y, 0.0f);
    // 100 is well outside the radius of 40. An update has to run out here, or the current would
    // not notice that the player left.
    p->work->position.x = 100.0f;
    TaskRunLevel(2);
    p->work->position.x = 0.0f;
    TaskRunLevel(2);
    EXPECT_EQ(Knocks(), 1) << "out and in again";
    ASSERT_NE(CurrentParticlesOf(up), nullptr) << "its bubble column";
    TaskFree(up);
}

} // namespace
