#pragma once
// The front end on the tool-built sample tree (the working folder) with a null
// render device: the sample data library loaded, the menu queues' draws
// recorded instead of drawn, and every word the front end reads at its start value.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/loading/Loading.h"
#include "platform/memory/DeferredFree.h"
#include "platform/resource/Resource.h"
#include "src/FrontEndInternal.h"
#include "src/Kwutil/KwController.h"
#include "src/card/Card.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace fetest {

// One recorded sprite or quad of the menu queues.
struct Drawn {
    bool quad = false;
    int texIndex = -1;  // the frame's texture (a glyph's number in the sample data)
    float x = 0, y = 0, depth = 0, scaleX = 0, scaleY = 0;
    std::uint32_t flags = 0;
    float colour[4] = {};  // the material colour at the draw
    float width = 0, height = 0;
};
inline std::vector<Drawn>& DrawnLog() {
    static std::vector<Drawn> log;
    return log;
}
inline void RecordSprite(int frame, const KwSprite* sprite, float depth, std::uint32_t flags) {
    Drawn d;
    d.texIndex = sprite->anim[frame].texIndex;
    d.x = sprite->position.x;
    d.y = sprite->position.y;
    d.depth = depth;
    d.scaleX = sprite->scaleX;
    d.scaleY = sprite->scaleY;
    d.flags = flags;
    for (int i = 0; i < 4; ++i) d.colour[i] = kwConstantMaterialColour[i];
    DrawnLog().push_back(d);
}
inline void RecordQuad(TextureHolder*, float x, float y, float width, float height, float depth, float, float, float,
                       float, std::uint32_t) {
    Drawn d;
    d.quad = true;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.depth = depth;
    DrawnLog().push_back(d);
}

class FrontEndTest : public ::testing::Test {
protected:
    FrontEndTest() : cwd_(odytest::SampleRoot()) {}
    void SetUp() override {
        ResetLoadingHooks();
        SetResourceDataFolder(kResourceDefaultDataFolder);
        device_ = Runix::RenderCore::CreateNullRenderDevice(640, 480);
        Runix::RenderCore::SetRenderDevice(device_);
        GameMemoryInstall();
        TaskFreeAll();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        if (!DataDllHandle) {
            ASSERT_EQ(DataDllLoad(), 1);
        }
        FrontEndRegister();
        MenuSetRenderFunctions(RecordSprite, RecordQuad);
        MenuSpriteFlushDiscard();
        DrawnLog().clear();
        TextLanguage = 1;
        MenuTheme = 0;
        MenuReturnReason = 0;
        TitleIntroPending = 0;
        ProgressByte = 0;
        AttractIndex = 0;
        AfterDemoFlag = 0;
        FrontEndFrameCounter = 0;
        FadeManagerLevel = 0;
        FadeManagerHold = 0;
        SaveSlotSelected = -1;
        Lives[0] = Lives[1] = 4;
        for (std::uint32_t& pressed : MenuPressed) pressed = 0;
    }
    void TearDown() override {
        if (CurrentModuleRecord == &AdvertiseRecord) ModuleUnload();
        TaskFreeAll();
        MenuSetRenderFunctions(nullptr, nullptr);
        // The pictures the screens loaded go before the device they were made on.
        const int noModules[] = {-1};
        MenuModuleSetActivate(noModules, 1);
        ScreenEffectFreeBackdrop();
        kwResetTextureTables();
        Runix::RenderCore::SetRenderDevice(nullptr);
        delete device_;
        ResetLoadingHooks();
        DeferredFreeUpdate(1);
    }
    // The front end started as the mode machine starts it.
    void Enter() {
        ASSERT_EQ(ModuleLoad(ModuleFixedArea, "ADVERTISE"), 1);
        CurrentModuleRecord->start();
    }
    // One front-end frame.
    std::int32_t Frame() { return CurrentModuleRecord->exec(); }
    // One frame with player 1's buttons newly pressed: no input device serves the
    // test, so the port record is written as the controller reader would.
    std::int32_t Press(std::uint32_t buttons) {
        KwControllerRecord* record = kwGetControllerRecord(0);
        record->support = 0x001F07FE;
        record->previous = 0;
        record->held = buttons;
        record->notHeld = ~buttons;
        record->pressed = buttons;
        const std::int32_t result = Frame();
        record->held = record->pressed = 0;
        record->notHeld = ~0u;
        return result;
    }
    // Frames until done() (true) or the limit (false).
    template <class Done>
    bool FramesUntil(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Frame() != 0) return done();
            if (done()) return true;
        }
        return false;
    }

    odytest::ScopedCwd cwd_;
    Runix::RenderCore::RenderDevice* device_ = nullptr;
};

} // namespace fetest
