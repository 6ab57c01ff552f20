/*
 * Runs one frame of stage play: one or two logic updates, then a single drawing pass. Each update
 * reads the pads first, because the pause and demo-end tests look at the button bits of that
 * update. Their results are gathered over the loop and acted on only after it. A nonzero
 * LonePlayerIndex diverts the frame to a reduced loop, and a held display shares the drawing code
 * without running any tasks.
 */
#include "src/main_gc/Game.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "graphics/kw/KwViewport.h"
#include "platform/runix/base/FrameSplit.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/land/Land.h"
#include "src/card/Card.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

std::int16_t TwoPlayerBannerCounter = 0;
namespace {
KwTexName PlayFrameBannerEntries[TwoPlayerBannerListCapacity] = {};
KwTexName PlayFramePressStartEntries[PressStartListCapacity] = {};

// The loaded surface of a list's first picture, or null.
const KwTexSurface* PlayFrameFirstSurface(const KwTexList& list) {
    // The count is tested before the entry is read, so an empty list gives null and the callers
    // draw nothing.
    const KwTexName* entry = list.count > 0 ? &list.textures[0] : nullptr;
    return entry && entry->memEntry ? entry->memEntry->surface : nullptr;
}
}
KwTexList TwoPlayerBannerList = {PlayFrameBannerEntries, 0};
KwTexList PressStartList = {PlayFramePressStartEntries, 0};
std::uint8_t PressStartPromptEnabled = 1;
std::int32_t LonePlayerIndex = 0;
PressStartPictureHooks PressStartPictureFunctions = {};

namespace {

void PlayUpdateCount() {
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    // The counter moves only in mode 2. Four frames run one update and the fifth runs two, so 50
    // frames make 60 updates.
    if (HalfRateMode == 2 && ++HalfRateCounter >= 5) {
        LogicUpdateCount = 2;
        HalfRateCounter = 0;
    }
}

bool PlayerRestartBit(int slot) {
    const Task* task = PlayerTaskAt(slot);
    return task && task->work && (task->work->flags & 0x4000);
}

bool PlayDemoEndTest() {
    if (!DemoMode) return false;
    return (PadPortRecord[0]->pressed & PadStart) || (PadStates[0].pressed & PadStart) || PlayerRestartBit(0) ||
           PlayerRestartBit(1);
}

void PlayDebugToggles() {
    if (DebugSwitch != 1) return;
    const PadState& raw = *PadPortRecord[0];
    // The shoulder button is tested as held and the other as pressed, so keeping both down does
    // not flip a switch in every update.
    if (raw.held & PadL) {
        if (raw.pressed & PadA) DebugDisplaySwitch1 ^= 1;
        if (raw.pressed & PadX) DebugCompleteSwitch ^= 1;
    }
    if ((raw.held & PadR) && (raw.pressed & PadY)) StageEndRequest = EndCleared;
}

std::int32_t PlayPauseRequest() {
    if (DemoMode) return 0; // in demo play Start ends the demo instead
    if (PauseForbidden || MiniEventRunning || StageCleared) return 0;
    // Port 0 is tested first: when both players press Start in the same update, the answer is 1.
    if (PadPortRecord[0]->pressed & PadStart) return 1;
    if ((TwoPlayerMode || GardenFromMenu) && (PadPortRecord[1]->pressed & PadStart)) return 2;
    return 0;
}

void PlayDisplay() {
    const Runix::Base::FrameDrawSpan drawing;
    if (SplitScreen) {
        TaskDisplayAll2P();
        ResetViewport();
    } else {
        TaskDisplayAll();
        if (kwGetMatrixStackDepth() > 0) kwPopMatrixStack();
    }
}

void PlayHud() {
    const Runix::Base::FrameDrawSpan drawing;
    HudDraw();
    // Counts drawn frames, not logic updates, so a frame with two updates still takes only one
    // off.
    if (TwoPlayerMode && TwoPlayerBannerCounter > 0) {
        TwoPlayerBannerDraw();
        --TwoPlayerBannerCounter;
    }
}

// The demo's press-start prompt; true when the demo ended this frame.
bool PlayDemoPrompt(bool ended) {
    // Outside StatePlay an end found by the updates is dropped here, and no stage end is
    // requested.
    if (!DemoMode || GameState != StatePlay) return false;
    // Bit 0x40 makes the prompt blink: hidden for frame counts 0 to 63, shown for 64 to 127, and
    // so on.
    if ((GameFrameCount & 0x40) && PressStartPromptEnabled) {
        if (TextLanguage <= 1) PressStartDraw();
        else if (PressStartPictureFunctions.draw) PressStartPictureFunctions.draw();
    }
    if (ended) StageEndRequest = EndCleared;
    return ended;
}

} // namespace

std::int32_t GameFrame() {
    if (LonePlayerIndex != 0) {
        LonePlayerFrame();
        return 0;
    }
    PlayUpdateCount();
    if (!TwoPlayerMode && StageHasMissions(static_cast<std::int16_t>(StageNumber)) && MissionNumber == 1 &&
        Rings[0] >= 100 && !StageCleared) {
        StageClear(0);
    }
    std::int32_t result = 0;
    bool demoEnded = false;
    for (int update = 0; update < LogicUpdateCount; ++update) {
        PadStateRefresh();
        TaskRunLevels();
        ColliUpdate();
        LandPolyBuild();
        TimerTick();
        PlayDebugToggles();
        // The first request is kept: a 1 from the first update is not overwritten by a 2 from the
        // second.
        if (const std::int32_t pause = PlayPauseRequest(); pause != 0 && result == 0) result = pause;
        if (PlayDemoEndTest()) demoEnded = true;
        ++LogicUpdateIndex;
    }
    PlayDisplay();
    PlayHud();
    if (PlayDemoPrompt(demoEnded)) {
        ExtraReset();
        result = 0;
    }
    PlayTimeAdd();
    return result;
}

void LonePlayerFrame() {
    PlayUpdateCount();
    bool demoEnded = false;
    const int slot = LonePlayerIndex - 1;
    for (int update = 0; update < LogicUpdateCount; ++update) {
        PadStateRefresh();
        TaskRunLevel(0);
        // Index 1 runs slot 0 and index 2 runs slot 1; any other value falls back to slot 0, so 5
        // gives slot 4 and then 0.
        if (Task* lone = PlayerTasks[slot >= 0 && slot < 2 ? slot : 0]; lone && lone->exec) lone->exec(lone);
        LandPolyBuild();
        if (PlayDemoEndTest()) demoEnded = true;
        ++LogicUpdateIndex;
    }
    PlayDisplay();
    PlayHud();
    PlayDemoPrompt(demoEnded);
}

void PausedDisplay() {
    PadStateRefresh();
    LogicUpdateIndex = 0;
    PlayDisplay();
    // Calls HudDraw directly instead of PlayHud, so the banner is neither drawn nor counted down
    // while the logic is held.
    HudDraw();
}

void DisplayOnlyFrame() { PausedDisplay(); }

void PressStartDraw() {
    const KwTexSurface* surface = PlayFrameFirstSurface(PressStartList);
    if (!surface) return;
    const float w = static_cast<float>(surface->width), h = static_cast<float>(surface->height);
    // Named so that it lives until the function returns; an unnamed temporary would end before the
    // picture is drawn.
    const dressdraw::FogOff fog;
    dressdraw::Picture("demo.pressStart", &PressStartList, 0, dressdraw::kWholeTexture, 320.0f - w / 2.0f, 272.0f,
                       320.0f + w / 2.0f, 272.0f + h, 0xFFFFFFFFu, 0.0f, true);
}

void TwoPlayerBannerDraw() {
    const KwTexSurface* surface = PlayFrameFirstSurface(TwoPlayerBannerList);
    if (!surface) return;
    const float w = static_cast<float>(surface->width), h = static_cast<float>(surface->height);
    const dressdraw::FogOff fog;
    // Half the size goes to each side of (320, 240): a 256 by 64 picture spans x 192 to 448 and y
    // 208 to 272.
    dressdraw::Picture("twoPlayer.banner", &TwoPlayerBannerList, 0, dressdraw::kWholeTexture, 320.0f - w / 2.0f,
                       240.0f - h / 2.0f, 320.0f + w / 2.0f, 240.0f + h / 2.0f, 0xFFFFFFFFu, 0.9993f, true);
}

EfMsgTex* SaveMessagePicture = nullptr;

void SaveMessageDraw() {
    // Tested before the fog object is made, so without a picture the fog is not touched.
    if (!SaveMessagePicture) return;
    const dressdraw::FogOff fog;
    EfMsgWndFrameDraw(SaveMessagePicture);
}
