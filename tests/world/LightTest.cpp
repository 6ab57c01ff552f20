/*
 * Checks light selection and point light picking through the values that the land seam records. A
 * test fills the global light tables or the point light list, makes a select or pick call, then
 * reads the record back. For point lights the order is add, pick, apply, end. These globals
 * outlive a single test, so the fixture clears them before each one.
 */
#include "graphics/kw/KwDrawState.h"
#include "src/land/LandSeams.h"
#include "src/land/Light.h"

#include <gtest/gtest.h>

namespace {

class LightTest : public ::testing::Test {
protected:
    void SetUp() override {
        landseam::ResetRecord();
        for (auto& row : LightTableEx) row = {};
        PointLightListClear();
        PointLightPickedCount = 0;
        kwResetMatrixStack();
    }
};

TEST_F(LightTest, OverrideRowReplacesTheEntryWhileFlagged) {
    const LightEntry entry = {{0, -1, 0}, 0.5f, 0.25f, 1.0f, 0.8f, 0.4f};
    LightSetEntry(2, &entry);
    // The row's numbers differ from the entry's, so the results show which was used: ambient y is
    // 0.5 here, but 0.25 x 0.8 = 0.2 from the entry.
    LightTableEx[2] = {{1, 0, 0}, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, 1u, {}};

    LightSelect(2);
    // A reference, so the checks below see the record as it stands after each later call.
    const auto& r = landseam::Recorded();
    EXPECT_FLOAT_EQ(r.ambient.y, 0.5f);
    EXPECT_FLOAT_EQ(r.lightColour.z, 0.3f);
    EXPECT_FLOAT_EQ(r.lightPosition.x, -100000.0f); // far away where the light comes from
    EXPECT_FLOAT_EQ(r.lightParameters[3], 90.0f);
    EXPECT_FLOAT_EQ(r.lightParameters[6], -3.0f);
    EXPECT_EQ(r.specular, 0xFFFFFFFFu);
    EXPECT_TRUE(r.lightEnable & 1u);

    // Without the flag the entry counts again, as intensity times colour: ambient z is 0.25 x 0.4
    // = 0.1, light y is 0.5 x 0.8 = 0.4.
    LightTableEx[2].flags = 0;
    LightSelect(2);
    EXPECT_FLOAT_EQ(r.ambient.x, 0.25f);
    EXPECT_FLOAT_EQ(r.ambient.z, 0.1f);
    EXPECT_FLOAT_EQ(r.lightColour.y, 0.4f);
    EXPECT_FLOAT_EQ(r.lightPosition.y, 100000.0f);

    LightSetAmbientIntensity(2, 1.0f);
    LightSetPlayerLight(3, 2);
    LightSelectForPlayer(1);
    EXPECT_FLOAT_EQ(r.ambient.x, 1.0f);

    landseam::SetLightEnableBits(0x1F);
    LightReset();
    EXPECT_EQ(LightObject, 2);
    EXPECT_EQ(LightPlayer[1], 0);
    EXPECT_EQ(landseam::LightEnableBits(), 1u);
}

TEST_F(LightTest, PickTakesLightsThatReachTheSphereUpToFive) {
    // Texture descriptions without a picture (nothing is bound on the device).
    static KwTexDesc textures[8];
    for (KwTexDesc& t : textures) t = KwTexDesc{nullptr, 0, 0, 0, 0, 0, -1};
    KwMatrix m = kwIdentityMatrix();
    const KwVector centre = {0, 0, 0};
    // Exactly range + radius away: lit.
    const KwVector edge = {7, 0, 0};
    PointLightAdd(&edge, 1, 5.0f, &textures[0], 0, &m);
    const KwVector beyond = {7.1f, 0, 0};
    PointLightAdd(&beyond, 2, 5.0f, &textures[1], 0, &m);
    const KwVector inactive = {0, 0, 0};
    // Sits at the centre, so only its 0x100 kind can keep it out.
    PointLightAdd(&inactive, 0x100, 5.0f, &textures[2], 0, &m);
    // With the edge light this makes six candidates for five places; the last one, with
    // textures[7], is dropped.
    for (int i = 0; i < 5; ++i) PointLightAdd(&centre, 4, 1.0f, &textures[3 + i], 0, &m);

    PointLightPick(&centre, 2.0f);
    ASSERT_EQ(PointLightPickedCount, 5);
    EXPECT_FLOAT_EQ(PointLightPicked[0].position.x, 7.0f);
    const auto& r = landseam::Recorded();
    EXPECT_TRUE(r.pointLightFlag);
    EXPECT_TRUE(r.pointLightFeature);
    EXPECT_EQ(r.pointLightCount, 5);
    // The first pick is bound at slot 5 and the fifth at slot 4.
    EXPECT_EQ(r.boundTextures[5], &textures[0]);
    EXPECT_EQ(r.boundTextures[4], &textures[6]);

    const KwVector where = {1, 2, 3};
    PointLightApply(&where, nullptr);
    EXPECT_FLOAT_EQ(r.pointLightMatrix[5].m[12], 1.0f);
    EXPECT_FLOAT_EQ(r.pointLightMatrix[5].m[14], 3.0f);

    PointLightEnd();
    EXPECT_EQ(PointLightPickedCount, 0);
    EXPECT_FALSE(r.pointLightFlag);
    EXPECT_FALSE(r.pointLightFeature);

    // Heights outside top + 1 / bottom - 1 are left out.
    PointLightPickInHeight(&centre, 2.0f, -1.0f, -5.0f);
    EXPECT_EQ(PointLightPickedCount, 5); // y = 0 lies within -6 .. 0
    PointLightEnd();
    // Now the window is -6 .. -1, so the lights at y = 0 fall outside.
    PointLightPickInHeight(&centre, 2.0f, -2.0f, -5.0f);
    EXPECT_EQ(PointLightPickedCount, 0);
}

TEST_F(LightTest, EndAfterAnEmptyPickChangesNothing) {
    const KwVector far = {100, 0, 0};
    PointLightAdd(&far, 1, 1.0f, nullptr, 0, nullptr);
    landseam::SetPointLightFeature(true); // someone else's state
    const KwVector centre = {0, 0, 0};
    PointLightPick(&centre, 1.0f);
    EXPECT_EQ(PointLightPickedCount, 0);
    PointLightEnd();
    EXPECT_TRUE(landseam::Recorded().pointLightFeature);

    // One light is already listed, so 71 adds in total must stop at PointLightMax.
    for (int i = 0; i < 70; ++i) PointLightAdd(&centre, 1, 1.0f, nullptr, 0, nullptr);
    EXPECT_EQ(PointLightCount, PointLightMax);
}

} // namespace
