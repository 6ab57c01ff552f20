/*
 * Puts the globals shared by the cut-scene code into a known state before each test and releases
 * what the test left behind. Derived fixtures call this SetUp before their own steps and this
 * TearDown after them, so their code runs with memory, device and folder in place. Tests drive the
 * loader by hand through LoadUntilResult and can swap the sample tree for a folder of their own
 * with UseFolder.
 */
#pragma once
// The cut-scene player's tests: the game's memory and tasks at their start, a
// null render device, the working folder the sample tree (or a test's own).
#include "src/Event/Event.h"
#include "src/Event/EventInternal.h"

#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/memory/DeferredFree.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace eventtest {

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        TaskFreeAll();
        device_ = Runix::RenderCore::CreateNullRenderDevice(640, 480);
        Runix::RenderCore::SetRenderDevice(device_);
        cwd_ = std::make_unique<odytest::ScopedCwd>(odytest::SampleRoot());
        StoryReset();
        for (std::int16_t& e : StoryCutScenes) e = -1;
        TextLanguage = 1;
        VoiceLanguage = 1;
        EventQueueIndex = 0;
        EventLoaderState = 0;
        EventChooserCursor = 0;
        EventInterruptRequest = 0;
        SaveStatus = 0;
        SaveSlotSelected = -1;
        SaveBlockLive.awardFlags[6] = SaveBlockLive.awardFlags[7] = 0;
        for (std::uint32_t& p : MenuPressed) p = 0;
        PadStates[0] = PadStates[1] = PadState{};
    }
    void TearDown() override {
        if (CurrentModuleRecord) ModuleUnload();
        EventPlayerSeamsSet(nullptr);
        // The event and the tasks are released while the render device still exists. The global
        // device pointer is cleared before the device is deleted, and the deferred frees run after
        // that to collect what was queued.
        EventLoaded.reset();
        TaskFreeAll();
        cwd_.reset();
        Runix::RenderCore::SetRenderDevice(nullptr);
        delete device_;
        DeferredFreeUpdate(1);
        MemDeferredRelease(1);
        StoryReset();
        for (std::int16_t& e : StoryCutScenes) e = -1;
        std::fill(std::begin(EventWatchCounts), std::end(EventWatchCounts), 0);
        std::fill(std::begin(EventFlags), std::end(EventFlags), 0);
    }
    // Assigning directly would build the new ScopedCwd before the old one is destroyed, and the
    // old one would then move the folder back.
    void UseFolder(const std::filesystem::path& root) {
        cwd_.reset();  // back to the start folder first, so the new one stays
        cwd_ = std::make_unique<odytest::ScopedCwd>(root);
    }
    // Loader steps until a result (at most `limit`).
    std::int32_t LoadUntilResult(int limit = 20) {
        // A step result of -1 means the loader is still busy, so a -1 from here means the limit
        // ran out first.
        for (int i = 0; i < limit; ++i) {
            const std::int32_t r = EventLoadStep();
            if (r != -1) return r;
        }
        return -1;
    }

    // Owned by the fixture and deleted in TearDown; the renderer only gets the raw pointer.
    Runix::RenderCore::RenderDevice* device_ = nullptr;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

} // namespace eventtest
