#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/land/Land.h"
#include "src/task/Task.h"
#include "tests/support/DrawStateFixture.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <gtest/gtest.h>

namespace {

// The lights over a renderer on the null device: what LightSelect and the
// point-light calls leave in the library's light table and the renderer.
class LightTest : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        kwPointLightDraw = KwPointLightDraw{};
        for (float& p : kwLightTable().kindParameters) p = 0.0f;
        for (auto& row : LightTableEx) row = {};
        PointLightListClear();
        PointLightPickedCount = 0;
        kwResetMatrixStack();
        kwLightTable().mask = 0;
        kwDrawControlFlags = 0;
    }
    void TearDown() override {
        kwLightTable().mask = 0;
        kwDrawControlFlags = 0;
        NullLibrary::TearDown();
    }
    // Colours reach the renderer as bytes (blue, green, red, alpha) / 255.
    static void ExpectRgb(const float* bgra, float r, float g, float b) {
        EXPECT_NEAR(bgra[2], r, 1.0f / 255.0f);
        EXPECT_NEAR(bgra[1], g, 1.0f / 255.0f);
        EXPECT_NEAR(bgra[0], b, 1.0f / 255.0f);
    }
    const KwLightRecord& Light0() const { return renderer_->lights[0]; }
};

TEST_F(LightTest, OverrideRowReplacesTheEntryWhileFlagged) {
    const LightEntry entry = {{0, -1, 0}, 0.5f, 0.25f, 1.0f, 0.8f, 0.4f};
    LightSetEntry(2, &entry);
    LightTableEx[2] = {{1, 0, 0}, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, 1u, {}};

    LightSelect(2);
    ExpectRgb(renderer_->ambientColour, 0.4f, 0.5f, 0.6f);
    ExpectRgb(Light0().f + KwLightRecord::kColour, 0.1f, 0.2f, 0.3f);
    // Far away where the light comes from, uploaded to light 0's slot.
    EXPECT_FLOAT_EQ(Light0().f[KwLightRecord::kPosition], -100000.0f);
    EXPECT_FLOAT_EQ(Vs(kwreg::kVsLightWindow0)[0], -100000.0f);
    ExpectRgb(renderer_->materialColours[1], 1.0f, 1.0f, 1.0f); // specular white
    EXPECT_EQ(kwLightTable().mask, 1u);
    // The seven kind parameters go to the library's light 0 beside its record: the
    // record's spot and distance coefficients stay zero (no attenuation).
    EXPECT_FLOAT_EQ(kwLightTable().kindParameters[2], 1.0f);
    EXPECT_FLOAT_EQ(kwLightTable().kindParameters[3], 90.0f);
    EXPECT_FLOAT_EQ(kwLightTable().kindParameters[6], -3.0f);
    for (int i = KwLightRecord::kAngleCoef; i < KwLightRecord::kDistCoef + 3; ++i)
        EXPECT_FLOAT_EQ(Light0().f[i], 0.0f) << "word " << i;

    LightTableEx[2].flags = 0;
    LightSelect(2);
    ExpectRgb(renderer_->ambientColour, 0.25f, 0.2f, 0.1f);
    ExpectRgb(Light0().f + KwLightRecord::kColour, 0.5f, 0.4f, 0.2f);
    EXPECT_FLOAT_EQ(Light0().f[KwLightRecord::kPosition + 1], 100000.0f);

    LightSetAmbientIntensity(2, 1.0f);
    LightSetPlayerLight(3, 2);
    LightSelectForPlayer(1);
    ExpectRgb(renderer_->ambientColour, 1.0f, 0.8f, 0.4f);

    kwLightTable().mask = 0x1F;
    LightReset();
    EXPECT_EQ(LightObject, 2);
    EXPECT_EQ(LightPlayer[1], 0);
    EXPECT_EQ(kwLightTable().mask, 1u);
}

// A display hands the screen light to the player drawn by the stage's light
// mode: 1 on screen 0, 2 on screen 1, 3 always; otherwise his own light.
TEST_F(LightTest, TheLightModeHandsTheScreenLightToThePlayerDrawn) {
    const struct {
        std::uint8_t mode;
        std::int32_t screen;
        std::uint8_t expected;
    } cases[] = {{0, 0, 1}, {1, 0, 3}, {1, 1, 1}, {2, 0, 1}, {2, 1, 3}, {3, 1, 3}};
    for (const auto& c : cases) {
        LightReset();
        LightScreen = 3;
        LightPlayer[1] = 1;
        LightMode = c.mode;
        LightSelectForDisplay(3, c.screen);
        EXPECT_EQ(LightPlayer[1], c.expected) << int(c.mode) << " on screen " << c.screen;
        EXPECT_EQ(LightPlayer[0], 0);
    }
    LightReset();
    EXPECT_EQ(LightMode, 0);
}

TEST_F(LightTest, PickTakesLightsThatReachTheSphereUpToFive) {
    static KwTexDesc textures[8];
    for (KwTexDesc& t : textures) t = KwTexDesc{kwCreateTexture(4, 4, 0, 1), 0, 0, 0, 0, 0, -1};
    KwMatrix m = kwIdentityMatrix();
    const KwVector centre = {0, 0, 0};
    // Exactly range + radius away: lit.
    const KwVector edge = {7, 0, 0};
    PointLightAdd(&edge, 1, 5.0f, &textures[0], 0, &m);
    const KwVector beyond = {7.1f, 0, 0};
    PointLightAdd(&beyond, 2, 5.0f, &textures[1], 0, &m);
    const KwVector inactive = {0, 0, 0};
    PointLightAdd(&inactive, 0x100, 5.0f, &textures[2], 0, &m);
    for (int i = 0; i < 5; ++i) PointLightAdd(&centre, 4, 1.0f, &textures[3 + i], 0, &m);

    Null()->ClearCalls();
    PointLightPick(&centre, 2.0f);
    ASSERT_EQ(PointLightPickedCount, 5);
    EXPECT_FLOAT_EQ(PointLightPicked[0].position.x, 7.0f);
    EXPECT_EQ(PointLightPicked[4].texture, &textures[6]);
    EXPECT_TRUE(kwDrawControlFlags & kKwDrawGcHooks);
    EXPECT_TRUE(KwShaderFeatures & kKwFeaturePointLights);
    EXPECT_EQ(kwPointLightDraw.coordinateSets, 5);
    EXPECT_EQ(kwPointLightDraw.stages, 5);
    EXPECT_NE(kwPointLightDraw.matrices, nullptr);
    // The picked lights' textures go to stages 5, 6, 7, 3 and 4 in pick order.
    EXPECT_EQ(CallsStarting("BindTexture"),
              (std::vector<std::string>{"BindTexture 5", "BindTexture 6", "BindTexture 7", "BindTexture 3",
                                        "BindTexture 4"}));

    // Brought into the model's frame, the lights' matrices reach the renderer as the
    // model is drawn: texture matrix 5 (the first pick) moves by the model's
    // position, matrix 3 (the fourth) too.
    const KwVector where = {1, 2, 3};
    PointLightApply(&where, nullptr);
    EXPECT_FLOAT_EQ(renderer_->textureMatrices[5].m[3], 0.0f);
    auto cube = gcbuild::CubeModel();
    kwDrawGcModel(&cube->model);
    for (int stage : {5, 3}) {
        EXPECT_FLOAT_EQ(renderer_->textureMatrices[stage].m[3], 1.0f) << stage;
        EXPECT_FLOAT_EQ(renderer_->textureMatrices[stage].m[11], 3.0f) << stage;
    }

    PointLightEnd();
    EXPECT_EQ(PointLightPickedCount, 0);
    EXPECT_FALSE(kwDrawControlFlags & kKwDrawGcHooks);
    EXPECT_FALSE(KwShaderFeatures & kKwFeaturePointLights);
    EXPECT_EQ(kwPointLightDraw.stages, 0);
    EXPECT_EQ(kwPointLightDraw.matrices, nullptr);

    // Heights outside top + 1 / bottom - 1 are left out.
    PointLightPickInHeight(&centre, 2.0f, -1.0f, -5.0f);
    EXPECT_EQ(PointLightPickedCount, 5); // y = 0 lies within -6 .. 0
    PointLightEnd();
    PointLightPickInHeight(&centre, 2.0f, -2.0f, -5.0f);
    EXPECT_EQ(PointLightPickedCount, 0);
    for (KwTexDesc& t : textures) kwDeleteObject(t.texture);
}

TEST_F(LightTest, EndAfterAnEmptyPickChangesNothing) {
    const KwVector far = {100, 0, 0};
    PointLightAdd(&far, 1, 1.0f, nullptr, 0, nullptr);
    kwSetShaderFeatureBits(kKwFeaturePointLights, true); // someone else's state
    const KwVector centre = {0, 0, 0};
    PointLightPick(&centre, 1.0f);
    EXPECT_EQ(PointLightPickedCount, 0);
    PointLightEnd();
    EXPECT_TRUE(KwShaderFeatures & kKwFeaturePointLights);

    for (int i = 0; i < 70; ++i) PointLightAdd(&centre, 1, 1.0f, nullptr, 0, nullptr);
    EXPECT_EQ(PointLightCount, PointLightMax);
}

// The list holds one frame's lights: a drawn frame empties it, so no light of an
// object gone since (and no texture it pointed at) reaches a later pick.
TEST_F(LightTest, ADrawnFrameEmptiesTheList) {
    WorldConnect();
    const KwVector centre = {0, 0, 0};
    for (int i = 0; i < 3; ++i) PointLightAdd(&centre, 1, 1.0f, nullptr, 0, nullptr);
    ASSERT_EQ(PointLightCount, 3);
    TaskDisplayAll();
    EXPECT_EQ(PointLightCount, 0);
    PointLightAdd(&centre, 1, 1.0f, nullptr, 0, nullptr);
    TaskDisplayAll2P();
    EXPECT_EQ(PointLightCount, 0);
}

} // namespace
