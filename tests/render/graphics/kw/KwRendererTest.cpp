// The renderer's program choice and constant-register map, on the device
// without pixels (its registers are read back from the device's cache).
#include <gtest/gtest.h>

#include "graphics/kw/KwRenderer.h"
#include "src/Kwutil/KwTint.h"
#include "graphics/kw/KwShaderSources.h"
#include "graphics/rendercore/CachedRenderDevice.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/DeviceLost.h"
#include "platform/app/AppGlobals.h"
#include "platform/loading/Loading.h"
#include "platform/runix/base/IniFile.h"
#include "tests/support/TestSupport.h"
#include "tools/pak/PakBuild.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <memory>

namespace {

namespace rc = Runix::RenderCore;

// Each test gets a fresh pixel-less device and a renderer built on it. The free kw functions take
// no renderer argument, so the tests drive them directly and then read the result back through Vs,
// Ps and BoundProgram.
class KwRendererRegisters : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size and shader globals outlive a test, so they are set before the renderer
        // is made. Its constructor already uploads the screen constant from ScreenWidth and
        // ScreenHeight, and leftover feature bits or a forced mode would change which program gets
        // bound.
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = 1280.0f;
        ScreenHeight = 720.0f;
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
        KwShaderModeCurrent = 0;
        device_ = rc::CreateNullRenderDevice(1280, 720);
        rc::SetRenderDevice(device_);
        renderer_ = std::make_unique<KwRenderer>(device_, false);
    }
    void TearDown() override {
        // The renderer goes while its device is still alive. The global device pointer is cleared
        // before the delete so that it never points at a freed device.
        renderer_.reset();
        rc::SetRenderDevice(nullptr);
        delete device_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
    }
    // Points into the device's live register cache (set 0, vertex shader), so a kept pointer shows
    // later writes and is good only until the device is deleted. The cast needs device_ to be a
    // CachedRenderDevice.
    const float* Vs(uint32_t reg) const {
        return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(0).floats[reg];
    }
    // Same view for set 1, the pixel shader registers.
    const float* Ps(uint32_t reg) const {
        return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(1).floats[reg];
    }
    // Program whose pixel shader is bound now; -1 for none of the renderer's.
    int BoundProgram() const {
        // Both shaders have to match one program, so a pair taken from two different programs
        // counts as -1 and not as either of them.
        for (int i = 0; i < kKwProgramCount; ++i)
            if (renderer_->programs[i]->GetPixelShader() == device_->GetPixelShader() &&
                renderer_->programs[i]->GetVertexShader() == device_->GetVertexShader())
                return i;
        return -1;
    }

    // Owned by the fixture through a plain pointer. One test deletes it and puts a new device
    // here, which TearDown then deletes.
    rc::RenderDevice* device_ = nullptr;
    std::unique_ptr<KwRenderer> renderer_;
    float savedWidth_ = 0, savedHeight_ = 0;
};

// Compares the four floats of one register with an absolute tolerance of 1e-5, enough for rounding
// in quotients such as 32 / 255. The text names the register when a check fails.
void KwExpectRegister(const float* actual, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(actual[0], x, 1e-5f) << what;
    EXPECT_NEAR(actual[1], y, 1e-5f) << what;
    EXPECT_NEAR(actual[2], z, 1e-5f) << what;
    EXPECT_NEAR(actual[3], w, 1e-5f) << what;
}

TEST_F(KwRendererRegisters, EveryProgramIsMadeFromItsFilePair) {
    const KwShaderProgramRow* rows = kwShaderProgramTable();
    for (int i = 0; i < kKwProgramCount; ++i) {
        // The assert ends the test before a null program is dereferenced below.
        ASSERT_NE(renderer_->programs[i], nullptr);
        EXPECT_TRUE(renderer_->programs[i]->GetVertexShader()->IsValid()) << rows[i].vertexFile;
        EXPECT_TRUE(renderer_->programs[i]->GetPixelShader()->IsValid()) << rows[i].pixelFile;
        EXPECT_EQ(renderer_->programs[i]->GetPixelShader()->GetName(), rows[i].pixelFile);
    }
    EXPECT_EQ(renderer_->shaderFolder, "/shader/win32/");
    EXPECT_EQ(KwRendererInstance, renderer_.get());
}

TEST_F(KwRendererRegisters, ModeAndFeatureBitsPickTheProgram) {
    struct Case {
        int32_t mode;
        uint32_t features;
        int program;
    };
    // Only mode 1 looks at the feature word: its program is 1 + features, so features 5 gives 6.
    // Mode 0 gives program 0 and modes 2 to 5 give mode + 7, whatever the features: mode 2 with
    // features 7 is 9, mode 5 with features 3 is 12.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 6}, {1, 6, 7},
        {1, 7, 8}, {2, 7, 9}, {3, 0, 10}, {4, 0, 11}, {5, 3, 12},
    };
    for (const Case& c : cases) {
        KwShaderFeatures = c.features;
        kwSetShaderMode(c.mode);
        EXPECT_EQ(BoundProgram(), c.program) << "mode " << c.mode << " features " << c.features;
        EXPECT_EQ(KwShaderModeCurrent, c.mode);
    }
    // Binds program 1 + 5 = 6, the one that must survive the two refused requests below.
    KwShaderFeatures = 5;
    kwSetShaderMode(1);
    EXPECT_EQ(device_->GetPixelShader()->GetName(), "obj/TavikPS_s_p.wpu");
    // Unknown modes and feature words above 7 change nothing; the mode is remembered.
    kwSetShaderMode(6);
    EXPECT_EQ(BoundProgram(), 6);
    EXPECT_EQ(KwShaderModeCurrent, 6);
    // Taken as an offset, 8 would give 1 + 8 = 9, which is mode 2's program. The word is refused
    // instead and program 6 stays bound.
    KwShaderFeatures = 8;
    kwSetShaderMode(1);
    EXPECT_EQ(BoundProgram(), 6);
}

TEST_F(KwRendererRegisters, ForceByteKeepsTheRememberedMode) {
    // The forced pass binds program 11, the one for mode 4, and raises the forced-pass register.
    // Until the pass ends, mode requests are remembered but do not change the bound program.
    kwBeginForcedShadePass();
    EXPECT_EQ(BoundProgram(), 11);
    EXPECT_EQ(Vs(kwreg::kVsForcedPass)[0], 1.0f);
    kwSetShaderMode(0);
    EXPECT_EQ(BoundProgram(), 11);
    EXPECT_TRUE(kwSetShaderFeatureBits(kKwFeatureFog, true)); // mode 1 asked, 4 kept
    EXPECT_EQ(BoundProgram(), 11);
    kwEndForcedShadePass();
    EXPECT_EQ(Vs(kwreg::kVsForcedPass)[0], 0.0f);
    // The last mode asked for wins. Mode 0 was replaced by the mode 1 that came with the fog bit,
    // and fog adds 2, so the program is 1 + 2 = 3.
    EXPECT_EQ(BoundProgram(), 3);
}

TEST_F(KwRendererRegisters, ScreenConstantFollowsTheScreenSize) {
    // The third value fits width / 640, here 1280 / 640 = 2. The fourth fits 4/3 divided by the
    // aspect ratio, here (4/3) / (16/9) = 0.75. At 640 x 480 both are 1, as the device reset test
    // expects.
    KwExpectRegister(Vs(kwreg::kVsScreen), 1280.0f, 720.0f, 2.0f, 0.75f, "VS 104");
    EXPECT_EQ(renderer_->viewport.width, 1280u);
    EXPECT_EQ(renderer_->viewport.height, 720u);
}

TEST_F(KwRendererRegisters, WorldMatrixGoesTransposedWithItsNormalMatrix) {
    // Row-vector layout: scale (2, 4, 1) and translation (5, 6, 7) in elements 12..14.
    KwMatrix44 w = {{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    kwUploadWorldMatrix(&w);
    // Transposing moves the translation from elements 12, 13 and 14 into the fourth component of
    // registers 0, 1 and 2. The pixel shader gets the same four rows from register 100 on.
    KwExpectRegister(Vs(0), 2, 0, 0, 5, "VS 0");
    KwExpectRegister(Vs(1), 0, 4, 0, 6, "VS 1");
    KwExpectRegister(Vs(2), 0, 0, 1, 7, "VS 2");
    KwExpectRegister(Vs(3), 0, 0, 0, 1, "VS 3");
    KwExpectRegister(Ps(100), 2, 0, 0, 5, "PS 100");
    KwExpectRegister(Ps(103), 0, 0, 0, 1, "PS 103");
    // Normals scale by the inverse: (1/2, 1/4, 1), no translation in the rotation part.
    KwExpectRegister(Vs(12), 0.5f, 0, 0, 0, "VS 12");
    KwExpectRegister(Vs(13), 0, 0.25f, 0, 0, "VS 13");
    KwExpectRegister(Vs(14), 0, 0, 1, 0, "VS 14");
    // The renderer's own copy stays in the row-vector layout, bit for bit as it was passed in.
    // Only the registers hold the transposed form.
    EXPECT_EQ(std::memcmp(renderer_->worldMatrix.m, w.m, sizeof w.m), 0);

    // The determinant is 1e-3 * 1e-3 * 1e-2 = 1e-8. An inverse exists on paper, with entries up to
    // 1000, but the renderer treats a matrix this small as singular.
    KwMatrix44 singular = {{1e-3f, 0, 0, 0, 0, 1e-3f, 0, 0, 0, 0, 1e-2f, 0, 0, 0, 0, 1}};
    kwUploadWorldMatrix(&singular);
    // Registers 12 to 14 held the normal matrix of the previous world, so the zeros show that they
    // were overwritten and not just skipped.
    for (uint32_t r = 12; r < 16; ++r) KwExpectRegister(Vs(r), 0, 0, 0, 0, "normal matrix of a singular world");
}

TEST_F(KwRendererRegisters, ShaderLightUploadsTheRestOnlyWhenEnabled) {
    // Each channel has one register per value, at a base plus the channel number: material source
    // 40, ambient source 44, attenuation 48, enable 52, diffuse function 56. The mask takes four
    // registers from 70 + 4 * channel, so channel 1 has 74 to 77.
    const float mask[4] = {1, 0, 1, 0};
    kwSetShaderLight(1, 1.0f, 1.0f, 0.0f, mask, 1.0f, 0.5f);
    EXPECT_EQ(Vs(53)[0], 1.0f);
    EXPECT_EQ(Vs(45)[0], 1.0f);
    EXPECT_EQ(Vs(49)[0], 1.0f);
    EXPECT_EQ(Vs(57)[0], 0.5f);
    EXPECT_EQ(Vs(74)[0], 1.0f);
    EXPECT_EQ(Vs(76)[0], 1.0f);
    const float other[4] = {0, 1, 0, 1};
    // An enable of 0.5 does not count as on. The enable and the material source are still sent,
    // while the other values asked for here are held back: the mask asks for 0 in register 74 and
    // 1 in 75, and both keep their old values.
    kwSetShaderLight(1, 0.5f, 0.0f, 1.0f, other, 0.0f, 0.0f);
    EXPECT_EQ(Vs(53)[0], 0.5f);  // enable
    EXPECT_EQ(Vs(41)[0], 1.0f);  // material source
    EXPECT_EQ(Vs(45)[0], 1.0f);  // ambient source kept
    EXPECT_EQ(Vs(57)[0], 0.5f);  // diffuse function kept
    EXPECT_EQ(Vs(74)[0], 1.0f);  // light mask kept
    EXPECT_EQ(Vs(75)[0], 0.0f);
    // The console channel control: channel 4 sets slots 0 and 2.
    kwSetChannelControl(4, 2, 1, 0, 1, 0x1, 2);
    // The console's source codes run opposite to the register values: source 0 is stored as 1 and
    // source 1 as 0. Bit 0 of the light mask lands in the first mask register of each slot, 70 for
    // slot 0 and 78 for slot 2.
    for (uint32_t k : {0u, 2u}) {
        EXPECT_EQ(Vs(52 + k)[0], 1.0f);
        EXPECT_EQ(Vs(44 + k)[0], 1.0f); // ambient source 0 -> register
        EXPECT_EQ(Vs(40 + k)[0], 0.0f); // material source 1 -> vertex colour
        EXPECT_EQ(Vs(56 + k)[0], 1.0f);
        EXPECT_EQ(Vs(70 + 4 * k)[0], 1.0f);
    }
}

// The world's forms are kept for the last world and for the identity apart:
// a world, the identity a model draw puts back, and the same world again
// leave the registers as the first upload did.
TEST_F(KwRendererRegisters, AWorldAgainAfterTheIdentityGoesUpAsBefore) {
    const KwMatrix44 a = {{0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    const KwMatrix44 b = {{1, 0, 0, 0, 0, 0, 3, 0, 0, -3, 0, 0, -1, 2, -3, 1}};
    const KwMatrix44 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Copies every register a world upload touches: the matrix and the normal matrix for the
    // vertex shader and the matrix for the pixel shader, 48 floats in all. The snapshots are
    // compared without tolerance, so a kept form has to equal the first upload exactly.
    auto snapshot = [&] {
        std::vector<float> v;
        for (uint32_t r : {0u, 1u, 2u, 3u, 12u, 13u, 14u, 15u}) v.insert(v.end(), Vs(r), Vs(r) + 4);
        for (uint32_t r = 100; r < 104; ++r) v.insert(v.end(), Ps(r), Ps(r) + 4);
        return v;
    };
    kwUploadWorldMatrix(&a);
    const std::vector<float> first = snapshot();
    // The identity waits for a draw: a world right after it is all the device sees.
    kwUploadWorldMatrix(&identity);
    // While the identity waits, the renderer's worldMatrix already holds it but the registers
    // still hold a. Code that reads one of them must not assume that the other agrees.
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(std::memcmp(renderer_->worldMatrix.m, identity.m, sizeof identity.m), 0);
    kwUploadWorldMatrix(&a);
    EXPECT_EQ(snapshot(), first);
    kwUploadWorldMatrix(&identity);
    // Sends the waiting identity. Without this call the registers would still show a.
    kwFlushWorldMatrix();
    KwExpectRegister(Vs(0), 1, 0, 0, 0, "VS 0 identity");
    KwExpectRegister(Vs(14), 0, 0, 1, 0, "VS 14 identity");
    kwUploadWorldMatrix(&a);
    EXPECT_EQ(snapshot(), first);
    // A second real world takes the place of a as the last one, so the next upload of a must come
    // out the same without relying on the forms kept for it.
    kwUploadWorldMatrix(&b);
    // Register 1 is column 1 of b, its elements 1, 5, 9 and 13: 0, 0, -3, 2.
    KwExpectRegister(Vs(1), 0, 0, -3, 2, "VS 1 of b");
    kwUploadWorldMatrix(&a);
    EXPECT_EQ(snapshot(), first);
}

// A channel's lighting set again sends nothing; a change in any one of its
// values is sent, and a disabled channel's other values wait for it to be on.
TEST_F(KwRendererRegisters, RepeatedChannelLightingSendsNothing) {
    // The generation counter rises when registers are written, so an unchanged count shows that
    // nothing was sent. This is a reference and follows the device as the test goes on.
    const rc::ConstantRegisters& vs = dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(0);
    struct Values {
        float enable, ambient, material, mask[4], attenuation, diffuse;
    };
    const Values base = {1, 1, 0, {1, 0, 1, 0}, 1, 0.5f};
    auto set = [](const Values& v) {
        kwSetShaderLight(2, v.enable, v.ambient, v.material, v.mask, v.attenuation, v.diffuse);
    };
    // One round for each of the nine values: enable, two sources, four mask entries, attenuation
    // and diffuse function. Each round starts again from base, so exactly one value differs when
    // the change is sent.
    for (int changed = 0; changed < 9; ++changed) {
        set(base);
        const uint64_t before = vs.generation;
        set(base);
        EXPECT_EQ(vs.generation, before) << "repeat " << changed;
        Values v = base;
        // The replacement value 0.25 occurs nowhere in base, so each of the last eight rounds
        // makes a real change. The enable goes from 1 to 0.75.
        float* fields[9] = {&v.enable, &v.ambient, &v.material, &v.mask[0], &v.mask[1],
                            &v.mask[2], &v.mask[3], &v.attenuation, &v.diffuse};
        *fields[changed] = changed == 0 ? 0.75f : 0.25f;
        set(v);
        EXPECT_GT(vs.generation, before) << "value " << changed;
        EXPECT_EQ(Vs(52 + 2)[0], v.enable);
        EXPECT_EQ(Vs(40 + 2)[0], v.material);
        EXPECT_EQ(Vs(44 + 2)[0], v.ambient);
        EXPECT_EQ(Vs(48 + 2)[0], v.attenuation);
        EXPECT_EQ(Vs(56 + 2)[0], v.diffuse);
        // Channel 2's mask starts at 70 + 4 * 2 = 78.
        for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(Vs(70 + 8 + j)[0], v.mask[j]) << changed;
    }
    Values off = base;
    off.enable = 0;
    set(off);
    Values offOther = off;
    offOther.ambient = 0;
    const uint64_t before = vs.generation;
    set(offOther);
    EXPECT_EQ(vs.generation, before) << "a disabled channel's ambient source is not sent";
    // This differs from the previous call in the enable alone, yet the ambient source must go up
    // too. The comparison therefore has to be with what was last sent (ambient 1) and not with
    // what was last asked for (ambient 0), or the change would be lost.
    Values on = offOther;
    on.enable = 1;
    set(on);
    EXPECT_EQ(Vs(52 + 2)[0], 1.0f);
    EXPECT_EQ(Vs(44 + 2)[0], 0.0f) << "sent once the channel is on";
}

TEST_F(KwRendererRegisters, TextureMatrixKindsAndSlots) {
    kwSetTextureMatrix(4, 60);
    // The register depends on the kind and not on the matrix code: kind 4 gives 2.5 and kind 1
    // gives 1.5, with code 60 as well as 42.
    EXPECT_NEAR(Vs(kwreg::kVsTexGenKind)[0], 2.5f, 1e-6f);
    KwExpectRegister(Vs(160), 1, 0, 0, 0, "VS 160");
    KwExpectRegister(Ps(163), 0, 0, 0, 1, "PS 163");

    // Matrix code 42: a translation (0.5, 0.25, 0) in the row-vector layout.
    KwMatrix44* slot = kwGetMatrixTableSlot(42);
    ASSERT_NE(slot, nullptr);
    *slot = kwIdentityMatrix4x4();
    slot->m[12] = 0.5f;
    slot->m[13] = 0.25f;
    kwSetTextureMatrix(1, 42);
    EXPECT_NEAR(Vs(kwreg::kVsTexGenKind)[0], 1.5f, 1e-6f);
    KwExpectRegister(Vs(160), 1, 0, 0, 0.5f, "VS 160 after code 42");
    KwExpectRegister(Vs(161), 0, 1, 0, 0.25f, "VS 161 after code 42");
    kwSetTextureMatrix(4, 42);
    EXPECT_NEAR(Vs(kwreg::kVsTexGenKind)[0], 2.5f, 1e-6f);

    kwSetTextureMatrix(3, 42); // not a kind the library uses: nothing
    EXPECT_NEAR(Vs(kwreg::kVsTexGenKind)[0], 2.5f, 1e-6f);
    // Codes without a table slot give a null pointer, so a caller has to check before writing
    // through the result.
    EXPECT_EQ(kwGetMatrixTableSlot(61), nullptr);
    EXPECT_EQ(kwGetMatrixTableSlot(63), nullptr);

    KwMatrix44 scroll = kwIdentityMatrix4x4();
    scroll.m[12] = 0.75f;
    kwUploadTextureMatrix(&scroll, 3, 0);
    // Each texture matrix slot takes four registers from 160 on in both shaders, so slot 3 starts
    // at 160 + 4 * 3 = 172.
    KwExpectRegister(Vs(172), 1, 0, 0, 0.75f, "VS 172");
    KwExpectRegister(Ps(172), 1, 0, 0, 0.75f, "PS 172");
    EXPECT_NEAR(Vs(kwreg::kVsTexGenKind)[0], 2.5f, 1e-6f); // only slot 0 sets the kind
}

TEST_F(KwRendererRegisters, LightSlotsOutsideTheTableAreIgnored) {
    KwLightRecord record;
    // Float i holds i + 1, so a register's contents tell which part of the record it was read
    // from.
    for (int i = 0; i < kKwLightRecordFloats; ++i) record.f[i] = static_cast<float>(i + 1);
    kwUploadLight(&record, 4, 2);
    // Slot s uses registers 20, 24, 28, 32 and 36 plus s. They are read from floats 0, 3, 6, 10
    // and 14, four at a time, so the fourth component of the first two repeats the first float of
    // the next: register 22 ends with 4 and register 26 starts with it.
    KwExpectRegister(Vs(22), 1, 2, 3, 4, "VS 22");
    KwExpectRegister(Vs(26), 4, 5, 6, 7, "VS 26");
    KwExpectRegister(Vs(30), 7, 8, 9, 10, "VS 30");
    KwExpectRegister(Vs(34), 11, 12, 13, 14, "VS 34");
    KwExpectRegister(Vs(38), 15, 16, 17, 18, "VS 38");
    EXPECT_EQ(renderer_->lights[2].f[16], 17.0f);

    // The fifth light's kind gives slot -1: nothing is written anywhere.
    KwLightRecord other;
    // The value -9 appears nowhere in the first record, so finding it in a register would give
    // away a stray write.
    for (float& f : other.f) f = -9.0f;
    kwUploadLight(&other, 16, -1);
    kwUploadLight(&other, 16, 8);
    // The range covers where unchecked slots would land: slot -1 would start at register 19 and
    // slot 8 at register 28.
    for (uint32_t r = 16; r < 40; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NE(Vs(r)[c], -9.0f) << "VS " << r;
    // Slots 4..7 are kept without registers (their windows would overlap 0..3).
    kwUploadLight(&other, 0, 5);
    EXPECT_EQ(renderer_->lights[5].f[0], -9.0f);
    // Slot 5 would have started at 20 + 5 = 25, which is slot 1's second register. It still holds
    // its initial 0.
    EXPECT_EQ(Vs(25)[0], 0.0f);
}

TEST_F(KwRendererRegisters, FogAndColoursReachTheirRegisters) {
    kwSetShaderMode(1);
    kwSetFog(5, 10.0f, 500.0f, 0xFF804020u);
    KwExpectRegister(Ps(50), 5, 10, 500, 0, "PS 50");
    // Colours go up as blue, green, red, alpha: 0xFF804020 gives 0x20, 0x40, 0x80 and 0xFF, each
    // divided by 255.
    KwExpectRegister(Ps(51), 32 / 255.0f, 64 / 255.0f, 128 / 255.0f, 1.0f, "PS 51");
    EXPECT_EQ(KwShaderFeatures, kKwFeatureFog);
    EXPECT_EQ(BoundProgram(), 3);
    kwSetFog(0, 10.0f, 500.0f, 0xFF804020u);
    // With mode 0 the register gets a range of 0 to 100000 in place of the one passed in, and the
    // fog feature bit is cleared. The renderer's own fogNear keeps the 10 that was asked for.
    KwExpectRegister(Ps(50), 0, 0, 100000, 0, "PS 50 off");
    EXPECT_EQ(KwShaderFeatures, 0u);
    EXPECT_EQ(BoundProgram(), 1);
    EXPECT_EQ(renderer_->fogNear, 10.0f);
    // The same fog again through a renderer made anew on a new device reaches
    // that device: what was sent before went to the old one.
    renderer_.reset();
    delete device_;
    device_ = rc::CreateNullRenderDevice(1280, 720);
    rc::SetRenderDevice(device_);
    renderer_ = std::make_unique<KwRenderer>(device_, false);
    kwSetFog(0, 10.0f, 500.0f, 0xFF804020u);
    KwExpectRegister(Ps(50), 0, 0, 100000, 0, "PS 50 on the new device");
    KwExpectRegister(Ps(51), 32 / 255.0f, 64 / 255.0f, 128 / 255.0f, 1.0f, "PS 51 on the new device");
    // A light written between two equal fogs leaves the fog held: a stage
    // that relights its models between draws sends no fog again. The marker
    // left in the register shows nothing was sent; a changed fog is.
    const float marker[4] = {-7, -7, -7, -7};
    // Written straight to the device, so the renderer does not know that the register has changed.
    device_->SetConstantVector(1, kwreg::kPsFog, marker);
    const float mask[4] = {1, 0, 0, 0};
    const uint32_t writes = kwShaderLightWrites;
    kwSetShaderLight(1, 1.0f, 0.0f, 1.0f, mask, 0.0f, 0.5f);
    // The counter must have moved. A light call that was dropped as a repeat would leave the fog
    // held anyway and prove nothing.
    ASSERT_NE(kwShaderLightWrites, writes) << "a real light write";
    kwSetFog(0, 10.0f, 500.0f, 0xFF804020u);
    KwExpectRegister(Ps(50), -7, -7, -7, -7, "PS 50 held across the light");
    kwSetFog(5, 10.0f, 500.0f, 0xFF804020u);
    KwExpectRegister(Ps(50), 5, 10, 500, 0, "PS 50 changed");

    kwSetMaterialColor(4, 0x80102030u);
    // Slot 4 takes all four components, alpha included, unlike slot 1 below.
    KwExpectRegister(Vs(66), 0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x80 / 255.0f, "VS 66");
    // Slot 1 takes blue, green and red only and keeps its previous alpha (0 at start).
    kwSetMaterialColor(1, 0x40FFFFFFu);
    KwExpectRegister(Vs(67), 1, 1, 1, 0, "VS 67");
    // Changes the stored alpha directly. The next colour call sends this 0.5 and drops the 0xFF in
    // its argument.
    renderer_->materialColours[1][3] = 0.5f;
    kwSetMaterialColor(1, 0xFF000000u);
    KwExpectRegister(Vs(67), 0, 0, 0, 0.5f, "VS 67 keeps alpha");
    kwSetColorConstant(0xFF0000FFu);
    KwExpectRegister(Vs(68), 1, 0, 0, 1, "VS 68");
    kwSetPixelShaderInt(3, 7);
    EXPECT_EQ(Ps(3)[0], 7.0f);
    kwSetVertexSwitch(1);
    EXPECT_EQ(Vs(155)[0], 1.0f);
    kwSetScreenBrightness(0.5f);
    // Brightness scales the three colour components and leaves alpha at 1.
    KwExpectRegister(Ps(70), 0.5f, 0.5f, 0.5f, 1.0f, "PS 70");
}

TEST_F(KwRendererRegisters, FrameEndRunsTheLoadingOverlayForFiveFrames) {
    ResetLoadingHooks();
    LoadingActive = 1;
    LoadingFrames = 0;
    const int32_t savedMode = NowLoadingMode;
    NowLoadingMode = 1;
    // The count goes up by one per frame end, and the fifth one switches the overlay off and sets
    // the count back to 0.
    for (int i = 0; i < 4; ++i) kwEndFrame();
    EXPECT_EQ(LoadingActive, 1);
    EXPECT_EQ(LoadingFrames, 4);
    kwEndFrame();
    EXPECT_EQ(LoadingActive, 0);
    EXPECT_EQ(LoadingFrames, 0);
    // Keeping the current frame: the overlay stays on and the count restarts.
    NowLoadingMode = 0;
    LoadingActive = 1;
    for (int i = 0; i < 5; ++i) kwEndFrame();
    EXPECT_EQ(LoadingActive, 1);
    EXPECT_EQ(LoadingFrames, 0);
    // The fixture does not restore the loading globals, so the test puts them back itself.
    LoadingActive = 0;
    NowLoadingMode = savedMode;
    // The request serves one frame: the next frame end clears it.
    KwBlankFrameRequest = 1;
    kwEndFrame();
    EXPECT_EQ(KwBlankFrameRequest, 0);
}

TEST_F(KwRendererRegisters, DeviceResetRebuildsScreenStateAndShaderMode) {
    EXPECT_NE(rc::GetDeviceResetClient(), nullptr);
    ScreenWidth = 640.0f;
    ScreenHeight = 480.0f;
    // Mode 3 binds program 10, so finding program 1 after the reset shows that the reset selects
    // mode 1 and does not bring back the last mode.
    kwSetShaderMode(3);
    // The new size is read from the screen globals at this point. The device itself was created at
    // 1280 x 720.
    DeviceResetFuncInstance().OnReset();
    KwExpectRegister(Vs(kwreg::kVsScreen), 640, 480, 1, 1, "VS 104 after reset");
    EXPECT_EQ(BoundProgram(), 1);
    // Destroying the renderer also withdraws it as the reset client and as the global instance.
    // TearDown's own reset then finds an empty pointer and does nothing.
    renderer_.reset();
    EXPECT_EQ(rc::GetDeviceResetClient(), nullptr);
    EXPECT_EQ(KwRendererInstance, nullptr);
}

TEST_F(KwRendererRegisters, LoadingHooksReachTheDevice) {
    ResetLoadingHooks();
    kwConnectLoadingHooks();
    LoadingHooks& hooks = GetLoadingHooks();
    // Stops the test before an empty hook could be called.
    ASSERT_TRUE(hooks.drainMainThreadQueue && hooks.clear && hooks.present && hooks.setOverlayConstant);
    // A brightness other than 1, so that the ones read back must come from the overlay hook.
    kwSetScreenBrightness(0.25f);
    hooks.setOverlayConstant();
    KwExpectRegister(Ps(kwreg::kPsBrightness), 1, 1, 1, 1, "PS 70 for the overlay");
    hooks.drainMainThreadQueue();
    hooks.clear();
    hooks.present();
    // The hooks are global and would otherwise stay connected after this test's renderer is gone.
    ResetLoadingHooks();
}

TEST(KwRendererShaderFiles, GlslInTheArchiveReplacesTheBuiltInText) {
    odytest::TempDir dir;
    const std::string glsl = "#version 330 core\nout vec4 o_Colour;\nvoid main() { o_Colour = vec4(1.0); }\n";
    // The length is given because the first byte is zero. Without it the string would end there
    // and be empty.
    const std::string byteCode("\x00\x02\xFF\xFF\xFE\xFF", 6);
    const std::string image = pakbuild::BuildPakImage({
        // Archive keys are stored lower-cased, as lookups make them.
        {"\\shader\\win32\\obj\\tavikps.wpu", "\\shader\\win32\\obj\\tavikps.wpu", glsl, {}, {}},
        {"\\shader\\win32\\obj\\tavikuips.wpu", "\\shader\\win32\\obj\\tavikuips.wpu", byteCode, {}, {}},
    });
    dir.write("resource/shader/win32/obj.pak", image);
    // The archive is found relative to the working directory, so this has to come before the
    // renderer is made, which loads its shaders in the constructor.
    odytest::ScopedCwd cwd(dir.path());
    rc::RenderDevice* device = rc::CreateNullRenderDevice(640, 480);
    rc::SetRenderDevice(device);
    {
        // The inner scope destroys the renderer before its device is deleted.
        KwRenderer renderer(device, false);
        // The size serves as a fingerprint: a match with the length of the archive text shows
        // which source was loaded.
        EXPECT_EQ(renderer.programs[1]->GetPixelShader()->GetByteCodeSize(), glsl.size());
        // Byte code cannot run here: the built-in program of that name is used.
        EXPECT_EQ(renderer.programs[0]->GetPixelShader()->GetByteCodeSize(),
                  kwBuiltInShaderSource("obj/TavikUIPS.wpu").size());
        // The archive has no entry for this program, so the built-in text is used.
        EXPECT_EQ(renderer.programs[2]->GetPixelShader()->GetByteCodeSize(),
                  kwBuiltInShaderSource("obj/TavikPS_s.wpu").size());
    }
    rc::SetRenderDevice(nullptr);
    delete device;
}

TEST(KwRendererServices, SoundSystemHoldsOneManagerUntilShutdown) {
    SoundSystem* sound = SoundSystem::GetInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(SoundSystem::GetInstance(), sound);
    EXPECT_NE(sound->soundManager, nullptr);
    EXPECT_EQ(sound->moviePlayer, nullptr);
    // Ends the shared instance, so the pointer taken above is not used past this point.
    SoundSystem::Shutdown();
    EXPECT_FALSE(SoundSystem::Exists());
    SoundSystem::Shutdown(); // nothing left: nothing happens
}

TEST(KwRendererServices, IniFileLoadNormalisesThePath) {
    odytest::TempDir dir;
    dir.write("Config/StageSelectConfig.ini", "[in_game_debug]\ndebug=3\n");
    odytest::ScopedCwd cwd(dir.path());
    Runix::Base::IniFile ini;
    // The path has a leading dot and backslashes, while the file was written as
    // Config/StageSelectConfig.ini. A return value of 4 means that the file was loaded.
    ASSERT_EQ(IniFileLoad(".\\Config\\StageSelectConfig.ini", &ini), 4);
    int debug = 0;
    // The default passed in and the starting value are both 0, so the 3 can only have come from
    // the file.
    EXPECT_EQ(ini.GetInt("in_game_debug", "debug", 0, debug), Runix::Base::IniFile::kOk);
    EXPECT_EQ(debug, 3);
    Runix::Base::IniFile missing;
    // A missing file is reported through the return value, so callers have to compare it with 4
    // before they use the contents.
    EXPECT_NE(IniFileLoad(".\\Config\\Missing.ini", &missing), 4);
}

} // namespace
