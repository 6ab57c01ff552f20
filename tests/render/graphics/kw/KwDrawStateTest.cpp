// Console-code tables and their fallbacks, blending, fog, viewport and
// scissor in 640 x 480 units, lights, samplers and the small states.
#include "tests/support/DrawStateFixture.h"

#include <cmath>

namespace drawstatetest {
namespace {

TEST(KwDrawStateTables, CodesMapToEngineValuesAndUnknownCodesFallBack) {
    // The index is the console code: code 2 gives 9 and code 9 gives 2, while the others map to
    // themselves.
    const std::uint32_t blend[10] = {0, 1, 9, 3, 4, 5, 6, 7, 8, 2};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(kwBlendFactorFromCode(c), blend[c]) << c;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(kwCullModeFromCode(c), std::uint32_t(c));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(kwCompareFromCode(c), std::uint32_t(c));
    EXPECT_EQ(kwTextureAddressFromCode(0), rc::kAddressClamp);
    EXPECT_EQ(kwTextureAddressFromCode(1), rc::kAddressWrap);
    EXPECT_EQ(kwTextureAddressFromCode(2), rc::kAddressMirror);
    EXPECT_EQ(kwTextureFilterFromCode(0), rc::kFilterPoint);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(kwTextureFilterFromCode(c), rc::kFilterLinear);
    // Outside the tables.
    for (int bad : {-1, 10, 12, 255, 1 << 30}) {
        SCOPED_TRACE(bad);
        // Each table has its own fallback, and for addressing it is wrap, the value of code 1, not
        // that of code 0.
        EXPECT_EQ(kwBlendFactorFromCode(bad), rc::kBlendZero);
        EXPECT_EQ(kwCullModeFromCode(bad), rc::kCullNone);
        EXPECT_EQ(kwCompareFromCode(bad), rc::kCmpNever);
        EXPECT_EQ(kwTextureAddressFromCode(bad), rc::kAddressWrap);
        EXPECT_EQ(kwTextureFilterFromCode(bad), rc::kFilterNone);
    }
}

using KwDrawState = NullLibrary;

TEST_F(KwDrawState, AlphaBlendSetsTheDeviceStates) {
    struct Case {
        int enable, src, dst;
        uint32_t on, srcValue, dstValue;
    };
    // Code 2 as source and code 9 as destination cover the two blend codes that do not map to
    // themselves. In the last case 12 lies outside the table, so both factors become zero, and
    // they are checked although blending is off.
    for (const Case& c : {Case{1, 4, 5, 1, rc::kBlendSrcAlpha, rc::kBlendInvSrcAlpha},
                          Case{1, 2, 9, 1, rc::kBlendInvDestColor, rc::kBlendSrcColor},
                          Case{0, 12, 12, 0, rc::kBlendZero, rc::kBlendZero}}) {
        kwSetAlphaBlend(c.enable, c.src, c.dst);
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.on);
        EXPECT_EQ(State(rc::kRsSrcBlend), c.srcValue);
        EXPECT_EQ(State(rc::kRsDestBlend), c.dstValue);
    }
    kwSetCullMode(2);
    EXPECT_EQ(State(rc::kRsCullMode), rc::kCullCounterClockwise);
    kwSetCullMode(7);
    EXPECT_EQ(State(rc::kRsCullMode), rc::kCullNone);
}

TEST_F(KwDrawState, BlendFactorEditsTheMaterialWordWhichTheMaterialBlendApplies) {
    // Only bits below 26 are set, so a factor edit that spills out of the two 3-bit fields at the
    // top would show in the low bits.
    kwMaterialBlendWord = 0x12345;
    // Code 0 fills both fields whatever the second argument says: 5 in the source (bits 29 to 31)
    // and 4 in the destination (bits 26 to 28).
    kwSetBlendFactor(0, 1);
    EXPECT_EQ(kwMaterialBlendWord >> 29, 5u);
    EXPECT_EQ((kwMaterialBlendWord >> 26) & 7u, 4u);
    EXPECT_EQ(kwMaterialBlendWord & 0x3FFFFFFu, 0x12345u);
    kwSetBlendFactor(6, 0);  // value 5 into the source
    kwSetBlendFactor(8, 1);  // value 4 into the destination
    kwApplyMaterialBlend(1);
    EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 1u);
    EXPECT_EQ(State(rc::kRsSrcBlend), rc::kBlendInvSrcAlpha);
    EXPECT_EQ(State(rc::kRsDestBlend), rc::kBlendSrcAlpha);
    // Code 1 also writes both fields: 7 and 7 give 0x3F in the top six bits.
    kwSetBlendFactor(1, 1);
    EXPECT_EQ(kwMaterialBlendWord >> 26, 0x3Fu);
    const uint32_t before = kwMaterialBlendWord;
    // An unknown code leaves the word alone here, unlike kwBlendFactorFromCode, which falls back
    // to zero.
    kwSetBlendFactor(12, 0);
    EXPECT_EQ(kwMaterialBlendWord, before);
    kwApplyMaterialBlend(0);
    EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 0u);
}

TEST_F(KwDrawState, FogOffUploadsTheFarDefaultsAndFogOnItsColour) {
    // With mode 0 the given range of 10 to 500 is not used; 0 and 100000 are uploaded instead.
    kwSetFog(0, 10, 500, 0xFF000000u);
    EXPECT_EQ(KwShaderFeatures & kKwFeatureFog, 0u);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsFog)[1], 0.0f);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsFog)[2], 100000.0f);
    kwSetFog(5, 10, 500, 0xFF804020u);
    EXPECT_NE(KwShaderFeatures & kKwFeatureFog, 0u);
    // The register takes the colour from its lowest byte up: 0xFF804020 gives 0x20, 0x40, 0x80 and
    // then the alpha 0xFF.
    const float* c = Ps(kwreg::kPsFogColour);
    EXPECT_NEAR(c[0], 32 / 255.0f, 1e-6f);
    EXPECT_NEAR(c[1], 64 / 255.0f, 1e-6f);
    EXPECT_NEAR(c[2], 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(c[3], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsFog)[0], 5.0f);
    EXPECT_FLOAT_EQ(Ps(kwreg::kPsFog)[2], 500.0f);
}

TEST_F(KwDrawState, ViewportAndScissorScaleTheVirtualScreen) {
    // The 640 x 480 screen maps to 1280 x 720, so x scales by 2 and y by 1.5. The depth range 0.2
    // to 0.8 is not kept: it reads back as 0 to 1.
    kwSetViewport(0, 0, 640, 480, 0.2f, 0.8f);
    float px[4];
    device_->GetViewport(px);
    EXPECT_EQ(px[2], 1280.0f);
    EXPECT_EQ(px[3], 720.0f);
    float v[6];
    kwGetViewport(v);
    EXPECT_FLOAT_EQ(v[2], 640.0f);
    EXPECT_FLOAT_EQ(v[3], 480.0f);
    EXPECT_FLOAT_EQ(v[4], 0.0f);
    EXPECT_FLOAT_EQ(v[5], 1.0f);
    // The right half of a split screen is kept centred on its side.
    device_->SetViewport(640, 0, 640, 720);
    kwGetViewport(v);
    // In virtual units of 1.5 pixels the half is 640 / 1.5 = 426.667 wide, which is 106.667 more
    // than 320. Half of that excess, 53.333, is added to 320 and gives 373.333.
    EXPECT_NEAR(v[0], 320.0f + (640.0f / 1.5f - 320.0f) / 2.0f, 1e-3f);
    float rect[4];
    kwGetViewportRect(rect);
    EXPECT_NEAR(rect[0], 373.333f, 1e-2f);

    kwSetScissorRect(10, 20, 320, 240);
    float s[4];
    kwGetScissorRect(s);
    EXPECT_FLOAT_EQ(s[0], 20.0f);
    EXPECT_FLOAT_EQ(s[1], 30.0f);
    EXPECT_FLOAT_EQ(s[2], 640.0f);
    EXPECT_FLOAT_EQ(s[3], 360.0f);
}

TEST(KwDrawStateWide, ScissorWiderThan1280IsKeptAsItIs) {
    // The screen size is global, so it is saved here and put back at the end for the tests that
    // follow.
    const float w = ScreenWidth, h = ScreenHeight;
    ScreenWidth = 2560.0f;
    ScreenHeight = 1080.0f;
    rc::RenderDevice* d = rc::CreateNullRenderDevice(2560, 1080);
    rc::SetRenderDevice(d);
    kwSetScissorRect(0, 0, 640, 480);
    float s[4];
    kwGetScissorRect(s);
    EXPECT_FLOAT_EQ(s[2], 2560.0f);
    EXPECT_FLOAT_EQ(s[3], 1080.0f);
    // The device is unregistered before it is deleted, so the global pointer never refers to a
    // freed object.
    rc::SetRenderDevice(nullptr);
    delete d;
    ScreenWidth = w;
    ScreenHeight = h;
}

TEST(KwDrawStateLights, SpotAngleCoefficientsAndColour) {
    KwLightRecord r{};
    kwSetLightSpotAngle(&r, 2, 95.0f);
    // Past 90 degrees the coefficients are 1, 0, 0: a constant with no falloff.
    EXPECT_FLOAT_EQ(r.f[10], 1.0f);
    EXPECT_FLOAT_EQ(r.f[11], 0.0f);
    EXPECT_FLOAT_EQ(r.f[12], 0.0f);
    // cos 60 = 0.5 is the cutoff c, stored in f[13]. The line -1 + 2x is 0 at x = 0.5 and 1 at x =
    // 1, so the light fades from its axis to the cutoff.
    kwSetLightSpotAngle(&r, 2, 60.0f);
    EXPECT_NEAR(r.f[13], 0.5f, 1e-6f);
    EXPECT_NEAR(r.f[10], -1.0f, 1e-5f);  // -c / (1 - c)
    EXPECT_NEAR(r.f[11], 2.0f, 1e-5f);
    // Here d is (1 - c) squared. Read as a quadratic, -8 + 24x - 16x² is 0 at both x = 0.5 and x =
    // 1 and peaks at 1 for x = 0.75, so the brightest part is a ring and not the axis.
    kwSetLightSpotAngle(&r, 5, 60.0f);   // d = 0.25
    EXPECT_NEAR(r.f[10], -8.0f, 1e-4f);
    EXPECT_NEAR(r.f[11], 24.0f, 1e-4f);
    EXPECT_NEAR(r.f[12], -16.0f, 1e-4f);
    kwSetLightRecordColor(&r, 0x80FF4000u);
    EXPECT_FLOAT_EQ(r.f[6], 0.0f);
    EXPECT_NEAR(r.f[7], 64 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r.f[8], 1.0f);
    EXPECT_NEAR(r.f[9], 128 / 255.0f, 1e-6f);
}

TEST_F(KwDrawState, MaterialColourOneKeepsItsAlpha) {
    renderer_->materialColours[1][3] = 0.25f;
    // The alpha 0xFF passed in is dropped in favour of the 0.25 already stored for colour 1.
    // Element 2 comes from bits 16 to 23, here 0x10.
    kwSetMaterialColor(1, 0xFF102030u);
    EXPECT_NEAR(Vs(kwreg::kVsMaterial1)[3], 0.25f, 1e-6f);
    EXPECT_NEAR(Vs(kwreg::kVsMaterial1)[2], 0x10 / 255.0f, 1e-6f);
}

TEST_F(KwDrawState, SamplerFromDescriptionOverrideAndBorderAboveSamplerOne) {
    KwTexDesc desc;
    kwInitTextureDesc(&desc, nullptr, 1, 2, 5);
    EXPECT_EQ(desc.mipmap, 1);
    EXPECT_EQ(desc.paletteBank, -1);
    // Filter code 0 gives point for magnification; 9 is outside the filter table, so minification
    // falls back to none.
    kwSetTextureDescFilter(&desc, 0, 9);
    rc::SamplerDesc s = kwMakeSamplerDesc(&desc, 0);
    EXPECT_EQ(s.addressU, rc::kAddressWrap);
    EXPECT_EQ(s.addressV, rc::kAddressMirror);
    EXPECT_EQ(s.magFilter, rc::kFilterPoint);
    EXPECT_EQ(s.minFilter, rc::kFilterNone);
    // With its flags set, the override's code 0 (clamp) replaces the wrap and mirror of the
    // description.
    kwSamplerOverride.flags[0] = kwSamplerOverride.flags[1] = 1;
    kwSamplerOverride.values[0] = kwSamplerOverride.values[1] = 0;
    s = kwMakeSamplerDesc(&desc, 0);
    EXPECT_EQ(s.addressU, rc::kAddressClamp);
    EXPECT_EQ(s.addressV, rc::kAddressClamp);
    kwSamplerOverride.flags[0] = kwSamplerOverride.flags[1] = 0;
    // Sampler 2 gets border addressing on both axes although the description still asks for wrap
    // and mirror.
    s = kwMakeSamplerDesc(&desc, 2);
    EXPECT_EQ(s.addressU, rc::kAddressBorder);
    EXPECT_EQ(s.addressV, rc::kAddressBorder);
}

TEST_F(KwDrawState, PaletteBankSetsThePaletteFeatureAndNoBankClearsIt) {
    // Only two colours are given; the other 14 entries are zero by initialisation.
    const std::uint16_t colours[16] = {0xF800, 0x07E0};
    kwPaletteSource = KwPaletteSource{colours, 0, 16};
    ASSERT_TRUE(kwUploadPaletteBank(3));
    KwTexDesc desc;
    kwInitTextureDesc(&desc, nullptr, 0, 0, 0);
    desc.paletteBank = 3;
    kwBindTextureSampler(&desc, 0);
    EXPECT_NE(KwShaderFeatures & kKwFeaturePalette, 0u);
    desc.paletteBank = -1;
    kwBindTextureSampler(&desc, 0);
    EXPECT_EQ(KwShaderFeatures & kKwFeaturePalette, 0u);
    // A bank without a texture binds nothing and clears the bit.
    desc.paletteBank = 9;
    kwBindTextureSampler(&desc, 0);
    EXPECT_EQ(KwShaderFeatures & kKwFeaturePalette, 0u);
    // Entries past the count are 0.
    rc::Texture* bank = kwPaletteBankTexture(3);
    ASSERT_NE(bank, nullptr);
    rc::TextureLock lock;
    ASSERT_TRUE(bank->Lock(0, &lock, rc::kLockReadOnly));
    const std::uint8_t* first = bank->GetTexelAddress(lock, 0, 0);
    // Texels are 16 bits wide with the low byte first, so the two bytes are joined before
    // comparing.
    EXPECT_EQ(first[0] | first[1] << 8, 0xF800);
    for (std::uint32_t x = 16; x < 256; ++x) {
        const std::uint8_t* t = bank->GetTexelAddress(lock, x, 0);
        ASSERT_EQ(t[0] | t[1] << 8, 0) << x;
    }
    bank->Unlock();
    // The source points at the local colours array, so it must be cleared before the test returns.
    kwPaletteSource = KwPaletteSource{nullptr, 0, 0};
}

TEST(KwDrawStateOther, PackRgb565ClearColourDataFolderAndPointSize) {
    EXPECT_EQ(kwPackRgb565(255, 255, 255), 0xFFFF);
    // The second argument lands in the top five bits: 255 >> 3 = 31, and 31 << 11 = 0xF800.
    EXPECT_EQ(kwPackRgb565(0, 255, 0), 0xF800);
    kwResetDrawState();
    kwSetBackgroundColor(0xFFFFFFFFu, 0, 0);
    EXPECT_EQ(kwClearColor.word, 0u);  // flag off: nothing
    kwEnableBackgroundColor();
    // The result is the per-channel average of the three colours, rounded down: 0x30 / 3 = 0x10, 3
    // / 3 = 1 and 5 / 3 = 1.
    kwSetBackgroundColor(0x00300000u, 0x00000300u, 0x00000005u);
    EXPECT_EQ(kwClearColor.word, 0x00100101u);
    kwDisableBackgroundColor();
    kwSetClearColor(1, 2, 3);
    EXPECT_EQ(kwClearColor.word, 0x00010203u);
    EXPECT_EQ(kwSetDataFolder("stage01"), 0);
    EXPECT_EQ(kwDataFolder(), "gd_PC/stage01/");
    // The parent folder name takes the path back to the base folder and is not appended to it.
    kwSetDataFolder("..");
    EXPECT_EQ(kwDataFolder(), "gd_PC/");
}

TEST_F(KwDrawState, PointSizeAndFullScreenRectOnAWideScreen) {
    kwSetPointSize(100);
    // The device keeps the point size as a float's bits.
    const uint32_t bits = State(rc::kRsPointSize);
    float size = 0;
    std::memcpy(&size, &bits, 4);
    // The requested size of 100 reaches the device as 30.
    EXPECT_FLOAT_EQ(size, 30.0f);
    float r[4];
    kwFullScreenTextureRect(r);
    // At 16:9 a height of 480 units is 853.333 wide, 213.333 more than 640, so the rectangle
    // starts half of that to the left of 0. The third value is the width; the right edge would be
    // 746.667.
    EXPECT_NEAR(r[0], -106.667f, 1e-2f);
    EXPECT_NEAR(r[2], 853.333f, 1e-2f);
}

} // namespace
} // namespace drawstatetest
