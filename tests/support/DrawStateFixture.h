/*
 * Each test gets its own null device, made current for the render core, with a renderer on top and
 * the library started last. Code under test then draws through the globals, and the accessors read
 * back what reached the device: call strings, render states and shader registers. The screen size
 * is global too, so it is saved at the start and put back at the end.
 */
#pragma once
// A renderer over the null device (1280 x 720 unless asked otherwise) with the
// library started, for draw-state and batch tests that read the device's
// recorded calls and registers.
#include <gtest/gtest.h>

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/CachedRenderDevice.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/NullRenderDevice.h"
#include "platform/app/AppGlobals.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace drawstatetest {

namespace rc = Runix::RenderCore;

class NullLibrary : public ::testing::Test {
protected:
    // Runs once per test: a second call would save the already replaced screen size and overwrite
    // device_ without deleting it. A derived fixture wanting another size calls this from its own
    // SetUp in place of the base one.
    void Start(float width, float height) {
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = width;
        ScreenHeight = height;
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
        KwShaderModeCurrent = 0;
        device_ = rc::CreateNullRenderDevice(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        rc::SetRenderDevice(device_);
        renderer_ = std::make_unique<KwRenderer>(device_, false);
        kwResetDrawState();
        // A new device holds none of the depth states the library last sent.
        kwDepthState = kKwDepthResend;
        kwInitGraphicsLibrary();
        // Drops the calls recorded during start-up, so a test sees only its own.
        Null()->ClearCalls();
    }
    void SetUp() override { Start(1280.0f, 720.0f); }
    void TearDown() override {
        // Undoes Start in reverse: the library and renderer go while the device still exists, and
        // the global device pointer is cleared before the delete so it never dangles.
        kwShutdownGraphicsLibrary();
        renderer_.reset();
        rc::SetRenderDevice(nullptr);
        delete device_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        KwShaderFeatures = 0;
        KwShaderModeCurrent = 0;
    }
    rc::NullRenderDevice* Null() const { return dynamic_cast<rc::NullRenderDevice*>(device_); }
    const float* Vs(uint32_t reg) const { return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(0).floats[reg]; }
    const float* Ps(uint32_t reg) const { return dynamic_cast<rc::CachedRenderDevice*>(device_)->Registers(1).floats[reg]; }
    uint32_t State(uint32_t s) const {
        // Stays 0xDEAD if the device writes no value.
        uint32_t v = 0xDEAD;
        device_->GetRenderState(s, &v);
        return v;
    }
    // Recorded calls starting with the prefix.
    std::vector<std::string> CallsStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : Null()->Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    rc::RenderDevice* device_ = nullptr;
    std::unique_ptr<KwRenderer> renderer_;
    float savedWidth_ = 0, savedHeight_ = 0;
};

} // namespace drawstatetest
