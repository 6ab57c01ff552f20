// What the task system's display and the screen fade leave in the graphics
// library's state, on the null device.
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "tests/support/DrawStateFixture.h"

#include <gtest/gtest.h>

namespace {

namespace rc = Runix::RenderCore;

// Gives each test enabled fog with known values and an empty task system on top of the null
// device. The base fixture is set up first and torn down last, because its device and renderer are
// what the tests draw with.
class TaskDrawState : public drawstatetest::NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        savedFog_ = kwFogSettings();
        kwFogSettings() = {0xFF102030u, 10.0f, 900.0f, 1, 1, 0};
        TaskFreeAll();
        // Freed tasks are only queued, so the queue is emptied as well.
        MemDeferredRelease(1);
    }
    void TearDown() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        kwFogSettings() = savedFog_;
        // The fade colour is global and the fade test overwrites it, so it goes back to opaque
        // black here.
        FadeColor = 0xFF000000u;
        NullLibrary::TearDown();
    }
    KwFogSettings savedFog_{};
};

// What the shade pass's display function saw.
struct TdsShadeSeen {
    std::int32_t depthState;
    std::uint32_t blend, colourWrites, lightMask;
    std::int8_t fogEnable;
    std::uint8_t shaderForce;
    std::int32_t shaderMode;
    float materialAlpha, materialRed, ambientRed;
};
// Global because the display callback is a plain function that receives nothing but the task.
TdsShadeSeen TdsSeen{};

// Runs inside TaskDisplayAll as the shade callback, so it samples state that the pass undoes
// before returning. Colour index 2 is red and index 3 alpha: 0xFF336699 puts 0x33 at index 2.
void TdsRecordShadeState(Task*) {
    const KwRenderer& r = *KwRendererInstance;
    uint32_t blend = 0, writes = 0;
    kwDrawDevice()->GetRenderState(rc::kRsAlphaBlendEnable, &blend);
    kwDrawDevice()->GetRenderState(rc::kRsColorWriteEnable, &writes);
    TdsSeen = {kwDepthState,        blend,           writes,
            kwLightTable().mask, kwFogSettings().enable, KwShaderModeForce,
            KwShaderModeCurrent, r.materialColours[0][3], r.materialColours[0][2], r.ambientColour[2]};
}

TEST_F(TaskDrawState, ShadePassDrawsFlatTranslucentBlackAndPutsTheStateBack) {
    kwLightTable().mask = 0x5;
    kwSetMaterialColor(0, 0xFF336699u);
    kwSetColorConstant(0xFF404040u);
    // Starts with the alpha write bit 0x8 off. The pass has to turn it on, giving 0xF, and clear
    // it again afterwards; starting from 0xF would hide a missing restore.
    device_->SetRenderState(rc::kRsColorWriteEnable, 0x7);
    Task* t = TaskCreate(0, nullptr, "shaded");
    t->displayShade = TdsRecordShadeState;

    TaskDisplayAll();

    EXPECT_EQ(TdsSeen.depthState, kKwDepthTranslucent);
    EXPECT_EQ(TdsSeen.blend, 1u);
    EXPECT_EQ(TdsSeen.colourWrites, 0xFu);
    EXPECT_EQ(TdsSeen.lightMask, 0u);
    EXPECT_EQ(TdsSeen.fogEnable, 0);
    EXPECT_EQ(TdsSeen.shaderForce, 1);
    EXPECT_EQ(TdsSeen.shaderMode, 4);
    // The flat colour is black at alpha 0xC0, about 0.75, while the ambient colour goes to full so
    // that it does not scale the material.
    EXPECT_FLOAT_EQ(TdsSeen.materialAlpha, 0xC0 / 255.0f);
    EXPECT_FLOAT_EQ(TdsSeen.materialRed, 0.0f);
    EXPECT_FLOAT_EQ(TdsSeen.ambientRed, 1.0f);

    // Afterwards: alpha writes, lights, colours and shader choice as they were.
    EXPECT_EQ(State(rc::kRsColorWriteEnable) & 0x8u, 0u);
    EXPECT_EQ(kwLightTable().mask, 0x5u);
    EXPECT_EQ(KwShaderModeForce, 0);
    EXPECT_FLOAT_EQ(renderer_->materialColours[0][2], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(renderer_->materialColours[0][3], 1.0f);
    EXPECT_FLOAT_EQ(renderer_->ambientColour[2], 0x40 / 255.0f);
}

// The blend word keeps its low half, 0xABCD, and gets 0x9400 in the high half. Fog mode 7 is a
// marker: unlocked, the stored mode 1 replaces it, and locked, it survives. Fog counts as enabled
// in both cases.
TEST_F(TaskDrawState, OneScreenEndsWithSourceAlphaBlendAndTheStoredFogUnlessLocked) {
    for (std::uint8_t lock : {0, 1}) {
        kwFogSettings().lock = lock;
        kwMaterialBlendWord = 0x0000ABCDu;
        renderer_->fogMode = 7;
        TaskDisplayAll();
        EXPECT_EQ(kwMaterialBlendWord, 0x9400ABCDu) << "lock " << int(lock);
        EXPECT_EQ(kwFogSettings().enable, 1) << "lock " << int(lock);
        EXPECT_EQ(renderer_->fogMode, lock ? 7 : 1) << "lock " << int(lock);
        EXPECT_EQ(kwGcDrawParts, 3u);
    }
}

TEST_F(TaskDrawState, FadeQuadIsOneSourceAlphaStripTranslucentBelowFullLevel) {
    struct Case {
        std::uint32_t colour;
        std::size_t draws;
        std::uint32_t blend;
    };
    // The top byte of the colour is the fade level: 0x00 draws nothing, 0x80 draws one blended
    // quad, and 0xFF draws one quad with blending off, since it covers the screen completely.
    const Case cases[] = {{0x00FFFFFFu, 0, 0}, {0x80000000u, 1, 1}, {0xFF000000u, 1, 0}};
    for (const Case& c : cases) {
        FadeColor = c.colour;
        kwMaterialBlendWord = 0;
        device_->SetRenderState(rc::kRsAlphaBlendEnable, 0);
        renderer_->fogMode = 7;
        // Drops the calls recorded for the previous row, so the draw count belongs to this colour
        // alone.
        Null()->ClearCalls();
        FadeQuadDraw();
        EXPECT_EQ(CallsStarting("DrawFromMemory").size(), c.draws) << std::hex << c.colour;
        EXPECT_EQ(State(rc::kRsAlphaBlendEnable), c.blend) << std::hex << c.colour;
        // With no draw there is no first call to look at, and indexing the empty list would be
        // undefined.
        if (c.draws == 0) continue;
        EXPECT_EQ(CallsStarting("DrawFromMemory")[0], "DrawFromMemory 4 2 16");
        EXPECT_EQ(kwMaterialBlendWord, 0x94000000u);
        // Fog was off for the quad and is back on with the stored mode.
        EXPECT_EQ(kwFogSettings().enable, 1);
        EXPECT_EQ(renderer_->fogMode, 1);
    }
}

} // namespace
