// The library's screen set-up, projection, fog and light table on the device
// without pixels (constant registers read back from the device's cache), and
// the start sequence through a recording service table.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwLibrarySeams.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/CachedRenderDevice.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderCore.h"
#include "platform/app/AppGlobals.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace rc = Runix::RenderCore;

// A device and renderer of a given back-buffer size; the screen values of a
// 640 x 480 screen.
class KwLibraryRegisters : public ::testing::Test {
protected:
    void Open(int width, int height) {
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = static_cast<float>(width);
        ScreenHeight = static_cast<float>(height);
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
        device_ = rc::CreateNullRenderDevice(width, height);
        rc::SetRenderDevice(device_);
        renderer_ = std::make_unique<KwRenderer>(device_, false);
        KwScreenValues record = kwScreenValues();
        record.width = 640.0f;
        record.height = 480.0f;
        kwSetScreenParameters(&record);
    }
    void SetUp() override { Open(640, 480); }
    void TearDown() override {
        renderer_.reset();
        rc::SetRenderDevice(nullptr);
        delete device_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        KwShaderFeatures = 0;
        kwFogSettings() = KwFogSettings{0, 0.0f, 0.0f, 0, 0, 0};
    }
    void Reopen(int width, int height) {
        TearDown();
        Open(width, height);
    }
    const float* Vs(std::uint32_t reg) const {
        return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(0).floats[reg];
    }
    const float* Ps(std::uint32_t reg) const {
        return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(1).floats[reg];
    }
    static void ExpectVec4(const float* r, float x, float y, float z, float w) {
        EXPECT_NEAR(r[0], x, 1e-5f);
        EXPECT_NEAR(r[1], y, 1e-5f);
        EXPECT_NEAR(r[2], z, 1e-5f);
        EXPECT_NEAR(r[3], w, 1e-5f);
    }

    rc::RenderDevice* device_ = nullptr;
    std::unique_ptr<KwRenderer> renderer_;
    float savedWidth_ = 0.0f, savedHeight_ = 0.0f;
};

// atan(0.75) x 10430.38043493439 = 6711.96...: the vertical angle is 13422.
TEST_F(KwLibraryRegisters, QuarterTurnProjectionOnA640x480Screen) {
    kwSetProjection(4.0f / 3.0f, 1.0f, 1000.0f, 16384);
    const KwProjectionState& p = kwProjectionState();
    EXPECT_EQ(p.fieldOfView, 16384);
    EXPECT_EQ(p.verticalAngle, 13422);

    // tan(13422 x 2 pi / 65536 / 2) = 0.74988...: yScale 1.33354, xScale = yScale / (4/3).
    const double t = std::tan(13422 * 9.587378e-5 / 2.0);
    const float y = static_cast<float>(1.0 / t);
    const float x = static_cast<float>(1.0 / (t * 4.0 / 3.0));
    const float z = -1000.0f / 999.0f;
    ExpectVec4(Vs(kwreg::kVsProjection + 0), x, 0, 0, 0);
    ExpectVec4(Vs(kwreg::kVsProjection + 1), 0, y, 0, 0);
    ExpectVec4(Vs(kwreg::kVsProjection + 2), 0, 0, z, z);
    ExpectVec4(Vs(kwreg::kVsProjection + 3), 0, 0, -1, 0);
    EXPECT_NEAR(p.focalLength, 480.0f * y * 0.5f, 1e-3f);
    EXPECT_NEAR(p.inverseFocalLength * p.focalLength, 1.0f, 1e-6f);

    const KwScreenValues& sv = kwScreenValues();
    EXPECT_FLOAT_EQ(sv.aspectX, 1.0f);
    EXPECT_FLOAT_EQ(sv.aspectY, 1.0f);
    EXPECT_FLOAT_EQ(sv.aspectThird, 0.75f);
    EXPECT_NEAR(sv.focalDistance, 320.0f, 1e-3f);
    EXPECT_NEAR(sv.focalX, 320.0f, 1e-3f);
    EXPECT_NEAR(sv.focalY, -320.0f, 1e-3f);
    EXPECT_NEAR(sv.inverseFocalY, -1.0f / 320.0f, 1e-7f);
    EXPECT_FLOAT_EQ(kwViewLimits().nearClip, 1.0f);
    EXPECT_FLOAT_EQ(kwViewLimits().farClip, 1000.0f);

    float a = 0, n = 0, f = 0;
    kwGetPerspectiveParameters(&a, &n, &f);
    EXPECT_FLOAT_EQ(a, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(n, 1.0f);
    EXPECT_FLOAT_EQ(f, 1000.0f);
}

// A 1280 x 720 back buffer widens the aspect by (1280/640)/(720/480) = 4/3:
// the horizontal scale drops to 3/4 of the 640 x 480 one, the vertical stays.
TEST_F(KwLibraryRegisters, WideBackBufferWidensTheHorizontalView) {
    Reopen(1280, 720);
    kwSetProjection(4.0f / 3.0f, 1.0f, 1000.0f, 16384);
    const double t = std::tan(13422 * 9.587378e-5 / 2.0);
    EXPECT_NEAR(Vs(kwreg::kVsProjection + 0)[0], static_cast<float>(1.0 / (t * 16.0 / 9.0)), 1e-5f);
    EXPECT_NEAR(Vs(kwreg::kVsProjection + 1)[1], static_cast<float>(1.0 / t), 1e-5f);
    // The screen values follow the 640 x 480 screen, not the back buffer.
    EXPECT_NEAR(kwScreenValues().focalDistance, 320.0f, 1e-3f);
    EXPECT_EQ(kwProjectionState().verticalAngle, 13422);

    // A closed field of view keeps the last focal distance instead of dividing by zero.
    kwSetProjection(4.0f / 3.0f, 1.0f, 1000.0f, 0);
    EXPECT_NEAR(kwScreenValues().focalDistance, 320.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(kwScreenValues().inverseFocalX));
}

// The camera rebuilds the projection for its own field of view once a
// perspective has been stored.
TEST_F(KwLibraryRegisters, CameraRebuildsTheProjectionAfterAPerspectiveIsStored) {
    kwSetFieldOfView(12743);
    kwSetPerspective(4.0f / 3.0f, 1.0f, 100000.0f);
    KwCamera camera;
    kwInitCamera(&camera);
    camera.viewAngle = 16384;
    kwSetViewFromCamera(&camera);
    EXPECT_EQ(kwProjectionState().fieldOfView, 16384);
    EXPECT_EQ(kwProjectionState().verticalAngle, 13422);
    EXPECT_NEAR(kwScreenValues().focalDistance, 320.0f, 1e-3f);
    EXPECT_FLOAT_EQ(kwViewLimits().farClip, 100000.0f);
}

TEST_F(KwLibraryRegisters, FogSuspendAndRefreshFollowLockAndEnable) {
    KwFogSettings& fog = kwFogSettings();
    fog = KwFogSettings{0xFF102030u, 10.0f, 500.0f, 2, 1, 0};
    const float blue = 0x30 / 255.0f, green = 0x20 / 255.0f, red = 0x10 / 255.0f;

    kwRefreshFog();
    ExpectVec4(Ps(kwreg::kPsFog), 2, 10, 500, 0);
    ExpectVec4(Ps(kwreg::kPsFogColour), blue, green, red, 1);
    EXPECT_TRUE(KwShaderFeatures & kKwFeatureFog);

    kwSuspendFog();
    EXPECT_EQ(fog.lock, 1);
    ExpectVec4(Ps(kwreg::kPsFog), 0, 0, 100000, 0);
    EXPECT_FALSE(KwShaderFeatures & kKwFeatureFog);

    // Locked: nothing changes, even with new settings.
    fog.mode = 4;
    kwRefreshFog();
    ExpectVec4(Ps(kwreg::kPsFog), 0, 0, 100000, 0);

    struct Case {
        std::int8_t enable;
        float expectedMode;
    };
    const Case cases[] = {{1, 4}, {0, 0}, {-1, 0}, {1, 4}};
    fog.lock = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.enable));
        fog.enable = c.enable;
        kwRefreshFog();
        EXPECT_FLOAT_EQ(Ps(kwreg::kPsFog)[0], c.expectedMode);
        EXPECT_EQ(renderer_->fogNear, 10.0f);
        EXPECT_EQ(renderer_->fogFar, 500.0f);
    }
}

TEST_F(KwLibraryRegisters, LightsUploadToTheSlotOfTheirKind) {
    KwLightTable& table = kwLightTable();
    kwInitMaterialDefaults();
    EXPECT_FLOAT_EQ(table.distanceScale, 100000000.0f);
    const float* v0 = table.records[0]->f + KwLightRecord::kVector;
    EXPECT_EQ(v0[0], 1.0f);
    EXPECT_EQ(table.mask, 0u);

    // Light 0 is directional: placed far away against its direction.
    kwSetLightVector(0, 0.0f, -1.0f, 0.0f);
    const float* p0 = table.records[0]->f + KwLightRecord::kPosition;
    EXPECT_EQ(p0[0], 0.0f);
    EXPECT_EQ(p0[1], 100000000.0f);
    EXPECT_EQ(p0[2], 0.0f);
    // Other lights take the vector as given.
    kwSetLightVector(3, 0.5f, 0.25f, -1.0f);
    const float* v3 = table.records[3]->f + KwLightRecord::kVector;
    EXPECT_EQ(v3[0], 0.5f);
    EXPECT_EQ(v3[2], -1.0f);

    for (int light = 1; light < kKwLightCount; ++light) {
        float* p = table.records[light]->f + KwLightRecord::kPosition;
        p[0] = static_cast<float>(10 * light);
        p[1] = 1.0f;
        p[2] = 2.0f;
    }
    kwSetLightColor(2, 1.0f, 0.5f, 0.25f);
    const float* c2 = table.records[2]->f + KwLightRecord::kColour;
    EXPECT_FLOAT_EQ(c2[0], 63 / 255.0f);  // blue
    EXPECT_FLOAT_EQ(c2[1], 127 / 255.0f); // green
    EXPECT_FLOAT_EQ(c2[2], 1.0f);         // red
    EXPECT_FLOAT_EQ(c2[3], 1.0f);

    for (int light = 0; light < 4; ++light) kwApplyLight(light);
    ExpectVec4(Vs(kwreg::kVsLightWindow0 + 0), 0, 100000000, 0, v0[0]);
    for (int light = 1; light < 4; ++light) {
        SCOPED_TRACE(light);
        EXPECT_EQ(Vs(kwreg::kVsLightWindow0 + light)[0], 10.0f * light);
    }
    ExpectVec4(Vs(kwreg::kVsLightWindow0 + 8 + 2), 63 / 255.0f, 127 / 255.0f, 1.0f, 1.0f);

    // The fifth light's kind has no slot: no register changes.
    float before[4][4];
    for (int s = 0; s < 4; ++s) std::memcpy(before[s], Vs(kwreg::kVsLightWindow0 + s), sizeof before[s]);
    kwApplyLight(4);
    kwApplyLight(5);
    kwApplyLight(-1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(std::memcmp(before[s], Vs(kwreg::kVsLightWindow0 + s), 16), 0);

    // A light of kind 4 goes to slot 2, whichever light it is.
    table.kinds[1] = 4;
    kwApplyLight(1);
    EXPECT_EQ(Vs(kwreg::kVsLightWindow0 + 2)[0], 10.0f);
    table.kinds[1] = 2;

    struct KindCase {
        std::int32_t kind;
        int slot;
    };
    const KindCase kinds[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, -1}, {0, -1}, {3, -1}};
    for (const KindCase& k : kinds) EXPECT_EQ(kwLightSlotOfKind(k.kind), k.slot) << k.kind;
}

// The ambient constant is read by the programs as (blue, green, red): a red
// ambient must land in the red place of the register.
TEST_F(KwLibraryRegisters, AmbientColourKeepsRedAsRed) {
    kwSetAmbientColor(1.0f, 0.0f, 0.0f);
    ExpectVec4(Vs(kwreg::kVsAmbient), 0, 0, 1, 1);
    kwSetAmbientColor(0.0f, 0.0f, 1.0f);
    ExpectVec4(Vs(kwreg::kVsAmbient), 1, 0, 0, 1);

    struct Case {
        float r, g, b;
        std::uint32_t word;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.25f, 0xFFFF7F3Fu},
        {2.0f, -1.0f, NAN, 0xFFFF0000u}, // out of range: clamped, never spilling into the next byte
        {0.0f, 0.0f, 0.0f, 0xFF000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(kwColorWordFromFractions(c.r, c.g, c.b), c.word);
}

TEST_F(KwLibraryRegisters, LibraryDefaultsFollowTheBackBuffer) {
    // What the defaults overwrite goes back afterwards: later tests start from the same library state.
    struct Kept {
        KwScreenValues screen = kwScreenValues();
        KwViewLimits limits = kwViewLimits();
        std::uint32_t flags = kwDrawControlFlags;
        KwTextureContext* current = kwCurrentTextureContext;
        std::vector<KwTextureContext> contexts{std::begin(kwTextureContexts), std::end(kwTextureContexts)};
        ~Kept() {
            kwScreenValues() = screen;
            kwViewLimits() = limits;
            kwDrawControlFlags = flags;
            kwCurrentTextureContext = current;
            std::copy(contexts.begin(), contexts.end(), std::begin(kwTextureContexts));
        }
    } kept;
    Reopen(1280, 720);
    kwDrawControlFlags = 0x100;
    kwInitLibraryDefaults();
    const KwScreenValues& sv = kwScreenValues();
    EXPECT_EQ(sv.focalDistance, 500.0f);
    EXPECT_EQ(sv.focalX, 500.0f);
    EXPECT_EQ(sv.focalY, -500.0f);
    EXPECT_FLOAT_EQ(sv.inverseFocalY, -0.002f);
    EXPECT_EQ(sv.width, 1280.0f);
    EXPECT_EQ(sv.height, 720.0f);
    EXPECT_EQ(kwViewLimits().screenRight, 1279.0f);
    EXPECT_EQ(kwViewLimits().screenBottom, 719.0f);
    EXPECT_EQ(kwViewLimits().farClip, 60000.0f);
    EXPECT_EQ(kwDrawControlFlags, 0u);
    EXPECT_EQ(kwCurrentTextureContext, &kwTextureContexts[0]);
    for (const KwTextureContext& c : kwTextureContexts) {
        EXPECT_EQ(c.word0, 0x808C0000u);
        EXPECT_EQ(c.attributes, 0x949004C0u);
        EXPECT_EQ(c.word4, 0x00080012u);
        EXPECT_EQ(c.globalIndex, -1);
        EXPECT_EQ(c.paletteBank, -1);
        EXPECT_EQ(c.word7, 0x20000000u);
        EXPECT_EQ(c.textureIndex, 0u);
    }
}

// ---- The start sequence through a recording service table -------------------------

std::vector<std::string> KwLibStartLog;

std::string KwLibStartRect(const char* name, float x, float y, float w, float h) {
    return std::string(name) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
           "," + std::to_string(static_cast<int>(w)) + "," + std::to_string(static_cast<int>(h));
}

const KwLibraryServices KwLibStartRecorder = {
    [] { KwLibStartLog.push_back("init"); return 0; },
    [](float x, float y, float w, float h, float, float) { KwLibStartLog.push_back(KwLibStartRect("viewport", x, y, w, h)); },
    [](float x, float y, float w, float h) { KwLibStartLog.push_back(KwLibStartRect("scissor", x, y, w, h)); },
    [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        KwLibStartLog.push_back("clear " + std::to_string(r + g + b));
    },
    [](KwLightRecord*, std::uint32_t) { KwLibStartLog.push_back("lightcolour"); },
    [] { KwLibStartLog.push_back("opaque"); return 0; },
    [] { KwLibStartLog.push_back("colourwrite"); },
};

class KwLibraryStart : public ::testing::Test {
protected:
    void SetUp() override {
        KwLibStartLog.clear();
        kwSetLibraryServices(&KwLibStartRecorder);
    }
    void TearDown() override { kwSetLibraryServices(nullptr); }
    // "init" first when the library has not started in this process yet.
    static std::vector<std::string> WithInit(bool wasReady, std::vector<std::string> rest) {
        if (!wasReady) rest.insert(rest.begin(), "init");
        return rest;
    }
};

TEST_F(KwLibraryStart, ScreenSystemRunsTheLibraryInitOnceThenViewportScissorClearDepth) {
    KwRenderMode mode = kwDefaultRenderMode();
    mode.frameWidth = 600;
    mode.embeddedFrameHeight = 400;
    mode.externalFrameHeight = 450;
    const bool wasReady = kwGraphicsLibraryReady();
    const KwScreenSystemParams params = {&mode, 7, 0x100, 0x200};
    kwInitScreenSystem(&params);
    EXPECT_EQ(KwLibStartLog, WithInit(wasReady, {"viewport 0,0,600,450", "scissor 0,0,600,400", "clear 0", "opaque"}));
    EXPECT_TRUE(kwGraphicsLibraryReady());
    EXPECT_EQ(kwRenderModeFlag(), 7u);

    // The frame-buffer words: the second is current, each flip exchanges them.
    EXPECT_EQ(kwCurrentFrameBuffer(), 0x200u);
    kwFrameFlipPending = 1;
    kwFlipFrameBuffer();
    EXPECT_EQ(kwFrameFlipPending, 0);
    EXPECT_EQ(kwCurrentFrameBuffer(), 0x100u);
    kwFlipFrameBuffer();
    EXPECT_EQ(kwCurrentFrameBuffer(), 0x200u);

    // A later viewport reset does not initialise the library again; a null
    // render mode selects the default record with flag 1.
    KwLibStartLog.clear();
    kwSetRenderMode(nullptr, 0);
    EXPECT_EQ(kwRenderModeFlag(), 1u);
    kwSetScreenViewport();
    EXPECT_EQ(KwLibStartLog, (std::vector<std::string>{"viewport 0,0,640,480", "scissor 0,0,640,480", "clear 0"}));

    KwLibStartLog.clear();
    kwEnableColorWrite();
    EXPECT_EQ(KwLibStartLog, (std::vector<std::string>{"opaque", "colourwrite"}));
}

TEST_F(KwLibraryStart, StartSetsThe640x480ScreenThenTheScreenSystem) {
    const float savedW = ScreenWidth, savedH = ScreenHeight;
    ScreenWidth = 1280.0f;
    ScreenHeight = 720.0f;
    kwInitLibraryDefaults();
    EXPECT_EQ(kwScreenValues().width, 1280.0f);
    const bool wasReady = kwGraphicsLibraryReady();
    kwStartGraphicsLibrary(0x10, 0x20);
    ScreenWidth = savedW;
    ScreenHeight = savedH;

    // The game's own screen record: 640 x 480 around the library's centre.
    EXPECT_EQ(kwScreenValues().width, 640.0f);
    EXPECT_EQ(kwScreenValues().height, 480.0f);
    // 640 wide around whatever centre the screen record holds (an earlier test may have moved it).
    EXPECT_EQ(kwViewLimits().screenRight - kwViewLimits().screenLeft, 639.0f);
    EXPECT_EQ(kwViewLimits().screenRight, kwScreenValues().centreX + 319.0f);
    EXPECT_EQ(kwRenderModeFlag(), 1u);
    EXPECT_EQ(kwCurrentFrameBuffer(), 0x20u);
    EXPECT_EQ(KwLibStartLog,
              WithInit(wasReady, {"viewport 0,0,640,480", "scissor 0,0,640,480", "clear 0", "opaque"}));
}

} // namespace
