// The display-rate setting (screen 7) and its panel, menu module tvSetting:
// three buttons (a five-second test picture, the 50 Hz and the 60 Hz rate);
// a rate sets the game's logic rate and the options come back.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <string>

// The screen's steps write the shown flags here, tvSettingExec moves the values in TvSettingAnim
// towards them and reports back through head.busy, and TvSettingDisplay draws from both.
TvSettingBlock TvSettingState = {};
TvSettingValues TvSettingAnim = {};

namespace {

// The help lines of each button (first message, line count): three for the
// test, two for each rate, the last line at y 400 and the upper ones above it.
const int TvSettingHelpLines[3][2] = {{760, 3}, {763, 2}, {765, 2}};

KwTexName TvSettingNames[22] = {};
KwTexList TvSettingTexList = {TvSettingNames, 22};
KwTexAnim TvSettingFrames[TvSettingFrameCount] = {};

void TvSettingNamesBuild() {
    // Static because TvSettingNames keeps pointers into these strings for as long as the texture
    // list is used.
    static std::string names[22];
    // The positions in this array are the texture numbers that TvSettingFramesBuild uses, so a
    // name can't move without its frames.
    for (int i = 0; i < 8; ++i) {
        names[i] = "disptest_bg" + std::to_string(i);
        names[10 + i] = "tvset_bg0" + std::to_string(i);
    }
    names[8] = "disptest_spr";
    names[9] = "disptest_spr_add";
    names[18] = "tvset_button_all";
    names[19] = "tvset_button_maru";
    names[20] = "tvset_button_maru_i";
    names[21] = "tvset_title";
    // Taken last: assigning to a string after this could move its characters and leave a dead
    // pointer in the list.
    for (int i = 0; i < 22; ++i) TvSettingNames[i] = {names[i].c_str(), 0, nullptr};
}

// Frames: 0..2 the buttons under the cursor, 3..5 the others, 6 the test
// picture, 7 the background, 8..12 the countdown's digits, 13..15 the labels.
void TvSettingFramesBuild() {
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        TvSettingFrames[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    for (int i = 0; i < 3; ++i) frame(i, 120, 120, 20);
    for (int i = 3; i < 6; ++i) frame(i, 110, 110, 19);
    frame(6, 640, 480, 0);
    frame(7, 640, 480, 10);
    auto texels = [](int index, int u1, int v1, int u2, int v2) {
        // Changes just the texture coordinates, so frame() must have run for the index first, as
        // it rewrites the whole record.
        KwTexAnim& f = TvSettingFrames[index];
        f.tu1 = static_cast<std::int16_t>(u1);
        f.tv1 = static_cast<std::int16_t>(v1);
        f.tu2 = static_cast<std::int16_t>(u2);
        f.tv2 = static_cast<std::int16_t>(v2);
    };
    // The digits 1 to 5 in 64-texel cells, four to a row; the labels on
    // 32-texel rows.
    for (int i = 8; i <= 12; ++i) {
        frame(i, 64, 64, 8);
        // Frame 11 is the fourth cell, at (192, 0); frame 12 starts the second row, at (0, 64).
        const int u = (i - 8) % 4 * 64, v = (i - 8) / 4 * 64;
        texels(i, u, v, u + 64, v + 64);
    }
    for (int i = 13; i <= 15; ++i) {
        frame(i, 100, 24, 18);
        // The third label, frame 15, takes rows 64 to 88.
        texels(i, 0, 32 * (i - 13), 100, 32 * (i - 13) + 24);
    }
    MenuFramesCentre(TvSettingFrames, 0, TvSettingFrameCount - 1);
}

const TvSettingButtonPlace TvSettingButtons[3] = {{160, 160, 10922}, {320, 260, 21845}, {480, 160, -16384}};

void TvSettingDraw(int frame, float x, float y, float depth, float scale = 1.0f) {
    const float at[3] = {x, y, depth};
    MenuFrameDraw({&TvSettingTexList, TvSettingFrames, TvSettingFrameCount}, frame, at, scale, scale, 0, 0x22u);
}

// The full-screen pictures (background and test picture) go down at once,
// under the help lines that are drawn straight away too.
void TvSettingBackdropDraw(int frame) {
    const float at[3] = {320.0f, 240.0f, -9000.0f};
    MenuFrameDraw({&TvSettingTexList, TvSettingFrames, TvSettingFrameCount}, frame, at, 1.0f, 1.0f, 0, 0x02u);
}

} // namespace

const TvSettingButtonPlace* TvSettingButtonPlaces() { return TvSettingButtons; }

// A countdown of 299 gives 4 and frame 12, the digit 5; 59 gives 0 and frame 8, the digit 1. The
// clamp keeps 300 and more on the 5, and values below zero on the 1.
int TvSettingCountdownFrame(std::int32_t countdown) { return 8 + std::min(4, std::max(0, countdown / 60)); }

void TvSettingCreate() {
    MenuBlockClear(TvSettingState);
    TvSettingAnim = {};
    TvSettingNamesBuild();
    TvSettingFramesBuild();
    // The task's destructor releases the textures, so they don't outlast the module.
    MenuTaskCreate("tvSettingExec", tvSettingExec, TvSettingDisplay, [](Task*) { TvSettingUnload(); });
}

void TvSettingLoad() {
    if (TvSettingState.head.loaded) return;
    TexArchiveLoad("tvSetting", &TvSettingTexList);
    TvSettingState.head.loaded = 1;
}

void TvSettingUnload() {
    // Makes a second call harmless, as when the task ends after an explicit unload.
    if (!TvSettingState.head.loaded) return;
    kwReleaseTextureList(&TvSettingTexList);
    TvSettingState.head.loaded = 0;
}

// Moves the three parts, background, buttons and test panel, towards their shown flags and sets
// busy while one of them is still moving. The screen's steps wait on that, which is what puts the
// movements in sequence.
void tvSettingExec(Task*) {
    TvSettingBlock& s = TvSettingState;
    TvSettingValues& a = TvSettingAnim;
    // Hiding the module withdraws all three parts, so the steps need to clear just head.shown to
    // close it.
    if (!s.head.shown) s.backgroundShown = s.buttonsShown = s.panelShown = 0;
    // Each part takes 30 runs for a full change: 1.0 in steps of 1/30, or 180 in steps of 6.
    s.backgroundMoved = ApproachValue(&a.backgroundBrightness, s.backgroundShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    s.buttonsMoved = ApproachValue(&a.progress, s.buttonsShown ? 180.0f : 0.0f, 6.0f);
    // At rest the places last worked out stay in use.
    if (s.buttonsMoved) {
        for (int i = 0; i < 3; ++i) {
            const MenuArc arc = {TvSettingButtons[i].x, TvSettingButtons[i].y, 0,
                                 static_cast<Angle>(TvSettingButtons[i].angle), -6.0f, 3.0f};
            MenuArcPoint(&arc, a.progress, a.buttons[i]);
        }
    }
    s.panelMoved = ApproachValue(&a.panelBrightness, s.panelShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    s.head.busy = s.backgroundMoved | s.buttonsMoved | s.panelMoved;
}

void TvSettingDisplay(Task*) {
    const TvSettingBlock& s = TvSettingState;
    const TvSettingValues& a = TvSettingAnim;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (a.backgroundBrightness != 0.0f) {
        MenuMaterialScope::Set(a.backgroundBrightness);
        TvSettingBackdropDraw(7);
    }
    if (a.progress != 0.0f) {
        // The buttons brighten along their way: at progress 90 they have half brightness.
        MenuMaterialScope::Set(a.progress / 180.0f);
        for (int i = 0; i < 3; ++i) {
            // The button under the cursor uses the larger frame of its pair, i, and the others i +
            // 3. The label shares the button's place one unit nearer.
            TvSettingDraw(i == s.cursor ? i : i + 3, a.buttons[i][0], a.buttons[i][1], -20.0f);
            TvSettingDraw(13 + i, a.buttons[i][0], a.buttons[i][1], -19.0f);
        }
        if (s.help) {
            MenuMaterialScope::Set(1.0f);
            // The cursor indexes the help table, so it is held to the three rows.
            const int cursor = std::clamp<int>(s.cursor, 0, 2);
            const int lines = TvSettingHelpLines[cursor][1];
            for (int line = 0; line < lines; ++line) {
                // The three lines of the test stand at 336, 368 and 400, a rate's two lines at 368
                // and 400.
                const float at[3] = {0.0f, 400.0f - 32.0f * static_cast<float>(lines - 1 - line), -12.0f};
                MenuMessageDraw(TvSettingHelpLines[cursor][0] + line, at, 1.0f);
            }
        }
    }
    if (a.panelBrightness != 0.0f) {
        MenuMaterialScope::Set(a.panelBrightness);
        TvSettingBackdropDraw(6);
        // The remainder falls from 59 to 0 for each digit. Down to 30 the value is 1.0 or more,
        // and from there it drops to 0, so the digit fades before the next one comes.
        MenuMaterialScope::Set(static_cast<float>(s.countdown % 60) / 30.0f);
        TvSettingDraw(TvSettingCountdownFrame(s.countdown), 320.0f, 240.0f, -30.0f);
    }
}

// ---- the screen ------------------------------------------------------------------------------

namespace {

// Withdraws the panel without waiting: the fade runs in tvSettingExec over the following frames,
// which is why the steps after a call first wait for busy to clear.
void TvSettingHide() {
    TvSettingState.head.shown = 0;
    TvSettingState.head.inputOn = 0;
    TvSettingState.help = 0;
}

} // namespace

// Steps 0 to 2 bring in the background, then the buttons, then input and help; 3 takes the choice;
// 4 to 6 run the test picture and go back to 0; 7 and 8 leave for the options. Buttons are read in
// step 3 alone, so the test can't be cut short.
std::int32_t TvSettingScreenUpdate() {
    TvSettingBlock& s = TvSettingState;
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        s.head.shown = 1;
        s.backgroundShown = 1;
        // The cursor starts on the rate in use: HalfRateMode 2 is the 50 Hz button, other values
        // the 60 Hz one. It is set again after a test, so the cursor doesn't return to the test
        // button.
        s.cursor = static_cast<std::int8_t>(HalfRateMode == 2 ? 1 : 2);
        MenuSubState = 1;
        break;
    case 1:
        if (s.head.busy) break;
        s.buttonsShown = 1;
        MenuSubState = 2;
        break;
    case 2:
        if (s.head.busy) break;
        s.head.inputOn = 1;
        s.help = 1;
        MenuSubState = 3;
        break;
    case 3:
        // One action a frame, in this order: B wins over a direction, and a direction over accept.
        if (pressed & PadB) {
            TvSettingHide();
            MenuSubState = 7;
            MenuSound(MenuSeBack);
        } else if (pressed & PadLeft) {
            if (s.cursor > 0) {
                --s.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadRight) {
            if (s.cursor < 2) {
                ++s.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & MenuPressAccept) {
            if (s.cursor == 0) {
                MenuSubState = 4;
                TvSettingHide();
                MenuSound(MenuSeAccept);
            } else {
                // Button 1 stores 2 and button 2 stores 1, the reverse of the choice made in step
                // 0.
                HalfRateMode = static_cast<std::int8_t>(s.cursor == 1 ? 2 : 1);
                TvSettingHide();
                MenuSubState = 8;
            }
        }
        break;
    case 4:
        if (s.head.busy) break;
        // Needed along with panelShown, which tvSettingExec would clear on its next run while the
        // module is hidden.
        s.head.shown = 1;
        s.panelShown = 1;
        s.countdown = TvSettingTestFrames;
        MenuSubState = 5;
        break;
    case 5:
        // The count waits until the panel has faded in, so that fade takes nothing from the test
        // time.
        if (s.head.busy) break;
        --s.countdown;
        // Sounds once per digit: counting down from 300 that is at 299, 239, 179, 119 and 59.
        if (s.countdown % 60 == 59) MenuSound(MenuSeBack);
        if (s.countdown <= 0) {
            s.head.shown = 0;
            MenuSubState = 6;
        }
        break;
    case 6:
        // Waits for the panel to fade out, then opens the menu again from its first step.
        if (!s.head.busy) MenuSubState = 0;
        break;
    case 7:
    case 8:
        // The options take over once the panel has faded out, whether or not a rate was chosen.
        if (s.head.busy) break;
        OptionsModulesActivate();
        MenuScreenId = 6;
        break;
    default: break;
    }
    return 0;
}
