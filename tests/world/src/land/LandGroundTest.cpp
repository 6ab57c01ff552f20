#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/Object.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "tests/support/DrawStateFixture.h"
#include "tests/support/LandTestModels.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using landtest::LandFixture;
using landtest::Model;

class LandGround : public LandFixture {
protected:
    void TearDown() override {
        StageNumber = 0;
        LandFixture::TearDown();
    }
    // A square at height h over x, z in [-10, 10], facing up.
    KwObject* Square(float h) {
        Model& m = NewModel();
        m.Quad({-10, h, -10}, {0, 0, 20}, {20, 0, 0});
        return m.Finish({0, h, 0}, 15.0f);
    }
};

// Floor at 0, water at 5, a solid floor above at 10.
class LandGroundLayers : public LandGround {
protected:
    void SetUp() override {
        LandGround::SetUp();
        AddEntry(Square(0.0f));
        AddEntry(Square(5.0f), LandFlagDrawn | LandFlagWater);
        AddEntry(Square(10.0f));
        UseEntries();
        Build(0, 5, 0);
    }
};

TEST_F(LandGroundLayers, GroundHeightTakesTheHighestSolidGroundAtOrBelow) {
    std::int32_t angles[3] = {9, 9, 9};
    EXPECT_FLOAT_EQ(LandGroundHeight(2, 7, 3, angles), 0.0f);  // water and ceiling ignored
    EXPECT_FLOAT_EQ(LandGroundHeight(2, 12, 3, angles), 10.0f);
    EXPECT_FLOAT_EQ(LandGroundHeight(2, 10, 3, angles), 10.0f); // exactly on it counts
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[1], 9);
    EXPECT_FLOAT_EQ(LandGroundHeight(2, -3, 3, angles), LandNoGround);
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[2], 0);
}

TEST_F(LandGroundLayers, SixDirectionSearchesWithAndWithoutWater) {
    GroundQuery q = {};
    q.point = {2, 7, 3};
    EXPECT_EQ(LandRaySixDir(&q), 1);
    EXPECT_FLOAT_EQ(q.side[GroundMinusY].coordinate, 0.0f);
    EXPECT_FLOAT_EQ(q.side[GroundPlusY].coordinate, 10.0f);

    q = {};
    q.point = {2, 7, 3};
    EXPECT_EQ(LandRaySixDirAll(&q), 1);
    EXPECT_FLOAT_EQ(q.side[GroundMinusY].coordinate, 5.0f);
    EXPECT_EQ(q.side[GroundMinusY].flags, LandFlagDrawn | LandFlagWater);

    // Water was the best ground for a moment; the floor tested later replaces it.
    q = {};
    q.point = {2, 12, 3};
    EXPECT_EQ(LandRaySixDirAll(&q), 1);
    EXPECT_FLOAT_EQ(q.side[GroundMinusY].coordinate, 10.0f);

    // Nothing below: water never became the ground.
    q = {};
    q.point = {2, -2, 3};
    EXPECT_EQ(LandRaySixDirAll(&q), 0);
    EXPECT_FLOAT_EQ(q.side[GroundPlusY].coordinate, 0.0f);
}

TEST_F(LandGroundLayers, ProbeTakesWaterAboveMoreThanOneUnitUp) {
    GroundProbe probe = {};
    KwVector p = {2, 3.9f, 3};
    LandGatherNear(p.x, p.y, p.z, 200.0f);
    LandProbePoint(&p, &probe);
    EXPECT_FLOAT_EQ(probe.heightAbove, 5.0f);
    EXPECT_EQ(probe.flagsAbove, LandFlagDrawn | LandFlagWater);
    EXPECT_FLOAT_EQ(probe.heightBelow, 0.0f);
    EXPECT_EQ(probe.flagsBelow, LandFlagDrawn | LandFlagSolid);

    // Less than a unit below the surface: the water is below the threshold.
    p.y = 4.1f;
    LandProbePoint(&p, &probe);
    EXPECT_EQ(probe.flagsAbovePrev, LandFlagDrawn | LandFlagWater);
    EXPECT_FLOAT_EQ(probe.heightAbove, 10.0f);
    EXPECT_FLOAT_EQ(probe.heightBelow, 5.0f);
}

// The water effects the probe asks of the player, counted.
struct ProbeWaterSeen {
    int ripples = 0;
    int splashes = 0;
    KwVector lastRipple = {};
    const CharacterWork* lastCharacter = nullptr;
};
ProbeWaterSeen ProbeWater;
void ProbeWaterRipple(CharacterWork* character, const KwVector& at) {
    ++ProbeWater.ripples;
    ProbeWater.lastRipple = at;
    ProbeWater.lastCharacter = character;
}
void ProbeWaterSplash(CharacterWork* character, const KwVector&) {
    ++ProbeWater.splashes;
    ProbeWater.lastCharacter = character;
}
void ProbeStageRipple(const KwVector*, const KwVector*, float) {}

TEST_F(LandGroundLayers, PlayerProbesUnderTheBodyAndAheadWithRipplesAndASplash) {
    Task* task = odytest::MakePlayer(0);
    ASSERT_NE(task, nullptr);
    const PlayerHookTable savedHooks = PlayerHooks;
    PlayerHooks.waterRipple = ProbeWaterRipple;
    PlayerHooks.splash = ProbeWaterSplash;
    CharacterWork* cw = CharacterWorkOf(task);
    cw->physics.collisionRadius = 3.0f;  // the probe ahead lies 3 + 2 before the body
    cw->physics.height = 0.0f;
    const GroundProbe& body = cw->groundProbe;
    const GroundProbe& ahead = cw->groundProbeAhead;
    TaskWork& player = *task->work;
    player.position = {8, 3, 0};
    StageHooks.waterRipple = ProbeStageRipple;
    ProbeWater = {};
    StickStrength[0] = 0.0f;

    PlayerGroundProbe(&player, cw);
    EXPECT_FLOAT_EQ(body.heightAbove, 5.0f);
    EXPECT_FLOAT_EQ(body.heightBelow, 0.0f);
    // Ahead: (3 + 2, 0 + 2, 0) from the body: x 13 lies off the land.
    EXPECT_FLOAT_EQ(ahead.heightBelow, LandNoGround);
    EXPECT_EQ(ProbeWater.ripples, 0);

    // Under the water now: a ripple at the surface and, the first time, a splash.
    StickStrength[0] = 1.0f;
    StickAngle[0] = 0x4000; // the offset turns onto +z: (8, 5, 5)
    PlayerGroundProbe(&player, cw);
    EXPECT_EQ(ProbeWater.ripples, 1);
    EXPECT_EQ(ProbeWater.splashes, 1);
    EXPECT_EQ(ProbeWater.lastCharacter, cw);
    EXPECT_FLOAT_EQ(ProbeWater.lastRipple.y, 5.0f);
    EXPECT_FLOAT_EQ(ahead.heightBelow, 5.0f);
    EXPECT_FLOAT_EQ(ahead.heightAbove, 10.0f);
    PlayerGroundProbe(&player, cw);
    EXPECT_EQ(ProbeWater.ripples, 2);
    EXPECT_EQ(ProbeWater.splashes, 1);

    StageHooks.waterRipple = nullptr;
    PlayerGroundProbe(&player, cw);
    EXPECT_EQ(ProbeWater.ripples, 2);
    StickStrength[0] = 0.0f;
    StickAngle[0] = 0;
    TaskFree(task);
    PlayerHooks = savedHooks;
}

// What the chunk drawing met when it set the lighting of the shade model's strips.
struct ShadeDrawSeen {
    int strips = 0;
    std::uint32_t drawControl = 0;
    std::uint32_t attrOrMask = 0;
    float colour[4] = {};
};
ShadeDrawSeen ShadeSeen;

TEST_F(LandGround, ShadeModelDrawsTheBuiltInDiscInTheConstantMaterialModeAndRestoresIt) {
    kwResetMatrixStack();
    // The caller's bit 19 hands the strips' lighting set-up to a hook: it sees
    // the library's state at the real draw of the built-in disc.
    ShadeSeen = {};
    kwChunkLightingHook = [](std::uint32_t) {
        ++ShadeSeen.strips;
        ShadeSeen.drawControl = kwDrawControlFlags;
        ShadeSeen.attrOrMask = kwConstantAttrOrMask;
        for (int i = 0; i < 4; ++i) ShadeSeen.colour[i] = kwConstantMaterialColour[i];
    };
    kwDrawControlFlags = 0x220u | 0x80000u;
    kwConstantAttrOrMask = 0x40u;
    SetConstantMaterialColor(1.0f, 0.0f, 0.0f, 0.0f);
    const KwVector position = {1, 2, 3};
    const Angle angles[3] = {0, 0x4000, 0};
    const KwVector scale = {2, 2, 2};
    DrawShadeModel(&position, angles, &scale, 4);
    kwChunkLightingHook = nullptr;
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    // The disc's first rim point (1, 0, 0), scaled by 2 and turned a quarter
    // about y, lands at the position plus (0, 0, -2).
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 1u);
    const KwVector rim = kwChunkVertexBuffer()[0].position;
    EXPECT_NEAR(rim.x, 1.0f, 1e-5);
    EXPECT_NEAR(rim.y, 2.0f, 1e-5);
    EXPECT_NEAR(rim.z, 1.0f, 1e-5);
    // Constant colour in place of the materials, through the masks; unlit and
    // translucent; the caller's other flags stay.
    ASSERT_EQ(ShadeSeen.strips, 1);
    EXPECT_EQ(ShadeSeen.drawControl & ~(1u << 20), 0x810u | 0x80000u);
    EXPECT_EQ(ShadeSeen.attrOrMask, 0x40u | 0x81u);
    EXPECT_FLOAT_EQ(ShadeSeen.colour[0], 0.5f);
    for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(ShadeSeen.colour[i], 0.2f);
    // Everything as it was found.
    EXPECT_EQ(kwDrawControlFlags, 0x220u | 0x80000u);
    EXPECT_EQ(kwConstantAttrOrMask, 0x40u);
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[0], 1.0f);
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[1], 0.0f);
    kwDrawControlFlags = 0;
    kwConstantAttrOrMask = 0;

    // Indices outside the table draw nothing; the empty slots have no model.
    kwChunkDrawCounters() = {};
    DrawShadeModel(&position, nullptr, nullptr, 8);
    DrawShadeModel(&position, nullptr, nullptr, -1);
    DrawShadeModel(&position, nullptr, nullptr, 3);
    EXPECT_EQ(kwChunkDrawCounters().stripChunks, 0u);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

// The shade texture on a renderer over the null device (1280 x 720).
class ShadeTextureRenderTest : public drawstatetest::NullLibrary {};

TEST_F(ShadeTextureRenderTest, RendersIntoTheTextureFromHighAboveWithItsProjection) {
    // The texture covers 52 units across at size 256 and 32 at size 128, centred on
    // the position: u, v = x / z, y / z of the projected point.
    struct Case {
        std::uint32_t size;
        float half;
    };
    Runix::RenderCore::Texture* target = kwCreateTextureKind(2, 256, 256);
    for (const Case c : {Case{256, 26.0f}, Case{128, 16.0f}}) {
        SCOPED_TRACE(c.size);
        kwResetMatrixStack();
        Null()->ClearCalls();
        KwMatrix projection;
        const KwVector centre = {10, 2, -5};
        ShadeTextureRender(c.size, &centre, &projection, nullptr, nullptr, target);
        // Viewport (0, 0, size, size) in 640 x 480 units; the drawing takes the whole
        // target (the projection below maps onto all of it), and the scissor asked
        // for in screen units comes back when the target is left.
        float viewport[4], scissor[4];
        device_->GetViewport(viewport);
        device_->GetScissorRect(scissor);
        EXPECT_FLOAT_EQ(viewport[2], c.size * 2.0f);
        EXPECT_FLOAT_EQ(viewport[3], c.size * 1.5f);
        EXPECT_FLOAT_EQ(scissor[2], static_cast<float>(target->GetWidth()));
        EXPECT_FLOAT_EQ(scissor[3], static_cast<float>(target->GetHeight()));
        // The frustum (near 500, far 15000) is the projection; the texture the target.
        KwMatrix44 frustum;
        kwMakeFrustumMatrix(&frustum, 1.0f, -1.0f, -1.0f, 1.0f, 500.0f, 15000.0f);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(renderer_->projection.m[i], frustum.m[i]) << i;
        EXPECT_EQ(kwRenderToTexture, 1);
        EXPECT_EQ(CallsStarting("SetRenderTarget 0"), std::vector<std::string>{"SetRenderTarget 0"});
        kwEndRenderToTexture();
        device_->GetScissorRect(scissor);
        EXPECT_FLOAT_EQ(scissor[2], c.size * 2.0f);
        EXPECT_FLOAT_EQ(scissor[3], c.size * 1.5f);
        EXPECT_EQ(kwGetMatrixStackDepth(), 1);
        kwPopMatrixStack();
        auto uv = [&](KwVector p) {
            KwVector out;
            kwTransformPoint(&projection, &out, &p, 0);
            return std::pair<float, float>(out.x / out.z, out.y / out.z);
        };
        const auto mid = uv(centre);
        EXPECT_NEAR(mid.first, 0.5f, 1e-4);
        EXPECT_NEAR(mid.second, 0.5f, 1e-4);
        const auto alongZ = uv({centre.x, centre.y, centre.z + c.half});
        EXPECT_NEAR(std::fabs(alongZ.first - 0.5f) + std::fabs(alongZ.second - 0.5f), 0.5f, 1e-3);
        const auto alongX = uv({centre.x + c.half, centre.y, centre.z});
        EXPECT_NEAR(std::fabs(alongX.first - 0.5f) + std::fabs(alongX.second - 0.5f), 0.5f, 1e-3);
    }
    kwDeleteObject(target);
}

TEST_F(LandGround, LowerCeilingAfterWaterReplacesItOnlyInStage34) {
    AddEntry(Square(5.0f), LandFlagDrawn | LandFlagWater);
    AddEntry(Square(4.5f));
    UseEntries();
    Build(0, 3, 0);
    for (int stage : {1, 34}) {
        StageNumber = static_cast<std::uint16_t>(stage);
        GroundProbe probe = {};
        const KwVector p = {2, 3, 3};
        LandGatherNear(p.x, p.y, p.z, 200.0f);
        LandProbePoint(&p, &probe);
        EXPECT_FLOAT_EQ(probe.heightAbove, stage == 34 ? 4.5f : 5.0f) << stage;
        EXPECT_FLOAT_EQ(probe.heightBelow, LandNoGround);
    }
    EXPECT_FLOAT_EQ(VectorLengthSquared(1, 2, 3), 14.0f);
}

TEST_F(LandGround, DynamicLandRegistryAndSlots) {
    // Rotated only with the centre 15 units or more away and an angle bit within 0xFFF0.
    struct Case {
        KwVector centre;
        Angle y;
        bool rotated;
    };
    for (const Case c : {Case{{0, 14, 0}, 0x1000, false}, Case{{0, 15, 0}, 0x0010, true},
                         Case{{9, 12, 0}, 0x000F, false}}) {
        Model& m = NewModel();
        KwObject* node = m.Finish(c.centre, 20.0f);
        node->angles[1] = c.y;
        DynamicLandCount = 0;
        DynamicLandAdd(LandFlagSolid, node, nullptr);
        ASSERT_EQ(DynamicLandCount, 1);
        EXPECT_EQ((DynamicLandList[0].flags & LandFlagRotated) != 0, c.rotated) << c.centre.y << " " << c.y;
    }

    // 256 entries; a 257th is dropped; removing the first keeps the others in order.
    DynamicLandCount = 0;
    std::vector<Task> owners(257);
    Model& m = NewModel();
    KwObject* node = m.Finish({0, 0, 0}, 1.0f);
    for (Task& t : owners) DynamicLandAdd(LandFlagSolid, node, &t);
    ASSERT_EQ(DynamicLandCount, 256);
    DynamicLandRemove(&owners[0], node);
    ASSERT_EQ(DynamicLandCount, 255);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(DynamicLandList[i].owner, &owners[i + 1]);

    // Two entries of one owner: one removal takes the later one.
    DynamicLandCount = 0;
    Model& a = NewModel();
    Model& b = NewModel();
    KwObject* first = a.Finish({0, 0, 0}, 1.0f);
    KwObject* second = b.Finish({0, 0, 0}, 1.0f);
    DynamicLandAdd(LandFlagSolid, first, &owners[0]);
    DynamicLandAdd(LandFlagSolid, second, &owners[0]);
    DynamicLandRemove(&owners[0], second);
    ASSERT_EQ(DynamicLandCount, 1);
    EXPECT_EQ(DynamicLandList[0].root, first);

    // Slots go from 255 down; a foreign address is ignored when freed.
    MovableLandSlot* s255 = LandObjectAlloc();
    MovableLandSlot* s254 = LandObjectAlloc();
    EXPECT_EQ(s255, &MovableLandSlots[255]);
    EXPECT_EQ(s254, &MovableLandSlots[254]);
    MovableLandSlot stranger{};
    LandObjectFree(&stranger);
    LandObjectFree(s255);
    EXPECT_EQ(LandObjectAlloc(), s255);
    for (int i = 0; i < 254; ++i) ASSERT_NE(LandObjectAlloc(), nullptr);
    EXPECT_EQ(LandObjectAlloc(), nullptr);
}

} // namespace
