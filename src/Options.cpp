// The options (menu module 8, screen 6): a ring of six option icons (win
// record, save data, vibration, sound output, voice language, menu theme) with
// a panel per setting. The same screen runs inside a stage from the pause menu:
// then the task is not the front end's, the music keeps playing and the
// options that make no sense in play are greyed and refused.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwDrawState.h"
#include "platform/input/Controllers.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/mcwarnlib/McWarn.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SoundCue.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Runs the options as a state machine on MenuSubState, with drawing and fading kept apart from
// input. OptionsScreenUpdate reads the pads and sets which parts are shown; optionsExec moves
// brightness and ring angles toward that and reports movement in head.busy; OptionsDisplay draws
// the result. Opening states wait for busy to clear before they accept input. Panels change the
// global setting directly and keep the old value in Options for the back button. In the front end
// optionsExec and OptionsDisplay belong to a task, while in the pause OptionsPauseStep calls
// everything in order.
OptionsBlock OptionsState = {};
OptionsValues Options = {};
KwTexAnim OptionsFrames[OptionsFrameCount] = {};
// Indexed by theme number, not by position in the list of available themes.
const std::int16_t OptionsThemeVoices[MenuThemeCount] = {892, 1010, 1008, 1005, 1007, 1011, 1003, 1002, 1014, 1006, 1013};

namespace {

static_assert(sizeof(OptionsBlock) == 54 * 4, "the options' block has its word count");
static_assert(offsetof(OptionsBlock, textLanguage) == 21 * 4, "the language copy is word 21");

// The frames refer to these by position: 0 to 5 the icons, 6 the normal rows, 7 the highlight, 8
// the themes, 9 the title, 10 the panel back and 11 the chosen rows. Reordering them means
// changing OptionsFramesBuild.
KwTexName OptionsNames[12] = {
    {"option_icon_0", 0, nullptr}, {"option_icon_1", 0, nullptr},   {"option_icon_2", 0, nullptr},
    {"option_icon_3", 0, nullptr}, {"option_icon_4", 0, nullptr},   {"option_icon_5", 0, nullptr},
    {"option_rows", 0, nullptr},   {"option_highlight", 0, nullptr}, {"option_theme", 0, nullptr},
    {"option_title", 0, nullptr},  {"option_panel", 0, nullptr},    {"option_row_on", 0, nullptr},
};

TextureHolder* OptionsTitlePicture = nullptr;
TextureHolder* OptionsRowsPicture = nullptr;

// Frames of the options' table.
constexpr int OptionsFrameIcon = 0;        // 0..5 the ring's icons
constexpr int OptionsFrameRows = 18;       // 18..37 the panels' rows, {chosen, normal} pairs
constexpr int OptionsFramePanel = 38;      // 38..40 panel backs
constexpr int OptionsFrameHighlight = 41;
constexpr int OptionsFrameTheme = 42;      // 42..52 the themes' icons
constexpr int OptionsFrameTitle = 73;

// Rows {chosen, normal} of each panel: sound (stereo, mono), vibration for
// Japanese and for the other languages (on, off), voice (Japanese, English),
// win record (yes, no).
const std::int32_t OptionsSoundRows[2][2] = {{18, 19}, {20, 21}};
const std::int32_t OptionsVibrationRows[2][2][2] = {{{22, 23}, {24, 25}}, {{26, 27}, {28, 29}}};
const std::int32_t OptionsVoiceRows[2][2] = {{30, 31}, {32, 33}};
const std::int32_t OptionsWinRows[2][2] = {{34, 35}, {36, 37}};
// The ring's description messages by item.
constexpr int OptionsDescriptionFirst = 40;

// Fills the whole table with a plain row frame first, so that indices no later loop sets still
// name a valid texture. Centring comes last because it works on the finished frames.
void OptionsFramesBuild() {
    // Each frame a whole picture, but the panels' rows: 16 texels of their
    // pictures' 256 each, one row a choice.
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture, std::int16_t row = -1) {
        if (row < 0)
            OptionsFrames[index] = {w, h, 0, 0, 0, 0, 256, 256, texture, 0};
        else
            OptionsFrames[index] = {w, h, 0, 0, 0, static_cast<std::int16_t>(row * 16), 256,
                                    static_cast<std::int16_t>(row * 16 + 16), texture, 0};
    };
    for (int i = 0; i < OptionsFrameCount; ++i) frame(i, 160, 28, 6);
    for (int i = 0; i < OptionsItemCount; ++i) frame(OptionsFrameIcon + i, 72, 72, static_cast<std::int16_t>(i));
    // Even offsets take the chosen picture and odd ones the normal picture, and each pair shares a
    // row. Frame 23 has offset 5, so it uses texture 6 and row 2, texels 32 to 48.
    for (int i = OptionsFrameRows; i < OptionsFramePanel; ++i)
        frame(i, 160, 28, static_cast<std::int16_t>((i - OptionsFrameRows) % 2 == 0 ? 11 : 6),
              static_cast<std::int16_t>((i - OptionsFrameRows) / 2));
    for (int i = OptionsFramePanel; i < OptionsFrameHighlight; ++i) frame(i, 220, 110, 10);
    frame(OptionsFrameHighlight, 88, 88, 7);
    for (int i = 0; i < MenuThemeCount; ++i) frame(OptionsFrameTheme + i, 56, 56, 8);
    frame(OptionsFrameTitle, 256, 48, 9);
    MenuFramesCentre(OptionsFrames, 0, OptionsFrameCount - 1);
}

MenuFrameSet OptionsFrameSet() { return {&OptionsTexList, OptionsFrames, OptionsFrameCount}; }

void OptionsFrameDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(OptionsFrameSet(), frame, position, scale, scale, 0, flags);
}

// The additive blend pattern of the title and the icons' glow.
std::uint32_t OptionsAdditive(std::uint32_t blend) { return (blend & 0x03FFFFFFu) | 0x84000000u; }

bool OptionsInPause() { return PauseSettingsOpenFlag != 0; }

// Player 1 plays with a pad (the vibration's panel needs one).
bool OptionsPlayerHasPad() { return KeyboardPrompts != 0; }

// Items the pause menu refuses: win record, save data, voice language, theme.
bool OptionsItemRefused(int item) {
    if (OptionsInPause() && (item == 0 || item == 1 || item == 4 || item == 5)) return true;
    return item == 2 && !OptionsPlayerHasPad();
}

void OptionsPanelsOff() {
    for (int i = 0; i < OptionsPanelCount; ++i) OptionsState.panelShown[i] = OptionsState.panelActive[i] = 0;
}

// Clearing highlight makes optionsExec dim the ring to half brightness behind the panel. The
// caller sets MenuSubState, since each panel has its own states.
void OptionsPanelOpen(int panel) {
    OptionsState.panelShown[panel] = 1;
    OptionsState.panelActive[panel] = 1;
    OptionsState.highlight = 0;
}

// State 1 waits for the fades to finish before state 3 takes input again, so the press that closed
// the panel cannot also act on the ring.
void OptionsPanelClose() {
    OptionsPanelsOff();
    OptionsState.highlight = 1;
    MenuSubState = 1;
}

void OptionsMusicRestart() {
    // In the pause the stage's own music must go on, so every caller may use this without
    // checking.
    if (OptionsInPause()) return;
    BgmTaskCreate();
    BgmSetName("advsng_3.adx");
    BgmPlay();
}

void OptionsVibrationStop() { PadVibrate(0, 0, 0, 0); }

// Turns an angle (degrees) toward a target along the shorter arc by `step`,
// snapping to it when the rest would change side.
std::int32_t OptionsAngleStep(std::int32_t angle, std::int32_t target, std::int32_t step) {
    // Adding 540 before the second remainder keeps the sum positive for any input. From 350 to 60
    // the difference is -290, giving 250 and then 70, so the angle rises through 0. A rest of
    // exactly half a turn comes out as -180 and turns downward.
    int rest = ((target - angle) % 360 + 540) % 360 - 180; // -180..179
    if (rest == 0) return target;
    // Within one step the target itself is returned, so the angle ends exactly on it;
    // OptionsDisplay compares for equality to know that the ring has stopped.
    if (std::abs(rest) <= step) return target;
    return ((angle + (rest > 0 ? step : -step)) % 360 + 360) % 360;
}

// The shared ring placement: an item at `angle` degrees of a ring in front of
// the screen's centre; the item at angle 0 is largest and nearest.
void OptionsRingPlace(float* out, int angle, float radius, float centreY) {
    const float a = static_cast<float>(angle) * 3.14159265f / 180.0f;
    const float scale = 0.8f + 0.2f * (1.0f + std::cos(a)) / 2.0f;
    out[0] = 320.0f + radius * std::sin(a);
    out[1] = centreY + 60.0f * std::cos(a) + 180.0f - 180.0f;
    out[2] = scale * 100.0f - 1000.0f;
    out[3] = scale;
}

std::uint32_t OptionsMenuPresses() {
    std::uint32_t pressed = MenuPressed[0];
    // The second player may turn the ring but not accept or go back, and the panels read only the
    // first pad.
    if (TwoPlayerMode) pressed |= MenuPressed[1] & (PadLeft | PadRight);
    return pressed;
}

// The setting of an open panel: the save is due when leaving.
void OptionsChanged() { Options.changed = 1; }

// A failed save marks the slot unusable and starts the storage warning.
void OptionsSaveFailed() {
    // A negative slot also keeps OptionsLeave from trying another save; state 19 raises it to 0
    // again for the retry.
    SaveSlotSelected = -2;
    StorageWarningCode = 8;
    SaveStatus = -2;
    MCWarnMultiCreate();
}

// Hiding the head makes optionsExec switch off every part, and OptionsLeaveWait then waits for
// that fade. The save is built here, before the wait, and only if something changed and a slot is
// selected.
void OptionsLeave() {
    OptionsPromptsOff();
    ScreenEffectState.head.shown = 0;
    MenuSound(MenuSeBack);
    OptionsState.head.shown = 0;
    if (Options.changed && SaveSlotSelected >= 0) {
        if (SaveGameBuild() == 0) OptionsSaveFailed();
    }
    // The sound output once more in the chosen mode through the toggle, which
    // centres every cue pan when it turns mono on; the mode ends unchanged.
    const std::uint8_t mode = MonoSound;
    SoundMonoToggle();
    if (MonoSound != mode) SoundMonoToggle();
    MonoSound = mode;
    // Negative means that the wait has not been timed yet; OptionsLeaveWait puts the clock in on
    // its first busy frame.
    Options.saveStartMs = -1.0;
    // If a storage warning is open, state 24 holds until it closes and then goes on to 18.
    MenuSubState = MCWarnWindowOpen ? 24 : 18;
    if (!OptionsInPause()) OptionsMusicRestart();
}

// Each accepted item opens its panel and enters that panel's first state, except save data, which
// hides the ring and moves to another screen.
void OptionsRingAccept() {
    OptionsBlock& s = OptionsState;
    const int item = s.cursor;
    if (OptionsItemRefused(item)) {
        MenuSound(MenuSeRefused);
        return;
    }
    MenuSound(MenuSeAccept);
    switch (item) {
    case 0:
        // The panel starts on the "no" row, so accepting twice in a row does not erase the win
        // record.
        s.winChoice = 1;
        OptionsPanelOpen(OptionsPanelWins);
        MenuSubState = 21;
        break;
    case 1:
        s.ringShown = 0;
        s.ringActive = 0;
        s.backgroundShown = 0;
        // 6 is this screen's own number, and OptionsReturnFromSaveData brings the hidden parts
        // back.
        SaveData.openedFrom = 6;
        SaveDataScreenEnter();
        MenuScreenId = 24;
        break;
    case 2:
        OptionsPanelOpen(OptionsPanelVibration);
        MenuSubState = 6;
        break;
    case 3:
        OptionsPanelOpen(OptionsPanelSound);
        MenuSubState = 4;
        break;
    case 4:
        s.textLanguage = TextLanguage;
        OptionsPanelOpen(OptionsPanelVoice);
        MenuSubState = 10;
        break;
    case 5:
        OptionsPanelOpen(OptionsPanelTheme);
        MenuSubState = 12;
        break;
    default: break;
    }
}

void OptionsRing() {
    OptionsBlock& s = OptionsState;
    if (OptionsInPause()) OptionsVibrationStop();
    const std::uint32_t pressed = OptionsMenuPresses();
    if (pressed & (PadRight | PadLeft)) {
        const int step = (pressed & PadRight) ? 1 : -1;
        // Adding the count before the remainder keeps a step left from item 0 positive: 0 - 1 + 6
        // gives 5.
        int cursor = (s.cursor + step + OptionsItemCount) % OptionsItemCount;
        // In the pause the ring alternates between the two items it allows.
        if (OptionsInPause()) cursor = s.cursor == 2 ? 3 : 2;
        s.cursor = static_cast<std::int8_t>(cursor);
        MenuSound(MenuSeMove);
    } else if (pressed & PadB) {
        OptionsLeave();
    } else if (pressed & MenuPressAccept) {
        OptionsRingAccept();
    }
}

// A two-row panel: up chooses `up`, down `down`; back restores; accept keeps.
// Returns 1 on accept.
int OptionsTwoRows(std::uint8_t& value, std::uint8_t up, std::uint8_t down) {
    const std::uint32_t pressed = MenuPressed[0];
    if ((pressed & PadUp) && value != up) {
        value = up;
        MenuSound(MenuSeMove);
    } else if ((pressed & PadDown) && value != down) {
        value = down;
        MenuSound(MenuSeMove);
    } else if (pressed & PadB) {
        value = static_cast<std::uint8_t>(Options.kept);
        MenuSound(MenuSeBack);
        OptionsPanelClose();
    } else if (pressed & MenuPressAccept) {
        MenuSound(MenuSeAccept);
        return 1;
    }
    return 0;
}

void OptionsSoundPanel() {
    // State 4 waits until the panel has faded in and then remembers the setting; state 5 takes
    // input. The vibration and voice panels follow the same pattern with 6 and 7, and 10 and 11.
    if (MenuSubState == 4) {
        if (OptionsState.head.busy) return;
        Options.kept = MonoSound;
        MenuSubState = 5;
        return;
    }
    const std::uint8_t before = MonoSound;
    if (OptionsTwoRows(MonoSound, 0, 1)) {
        OptionsChanged();
        SoundMonoApply();
        OptionsMusicRestart();
        // Row 0 is stereo and row 1 mono, so up writes 0 and down 1. Accepting marks the save as
        // due even if the value is the same as before.
        OptionsPanelClose();
    } else if (MonoSound != before && MenuSubState == 5) {
        // The choice is heard at once.
        SoundMonoApply();
    }
}

void OptionsVibrationPanel() {
    if (MenuSubState == 6) {
        if (OptionsState.head.busy) return;
        Options.kept = VibrationOn;
        MenuSubState = 7;
        return;
    }
    // Up is the "on" row here, so the values run the other way from the sound panel.
    if (!OptionsTwoRows(VibrationOn, 1, 0)) return;
    OptionsChanged();
    // Accepting "on" answers with a short vibration. In the pause the motor is switched on
    // directly and OptionsScreenUpdate switches it off when vibrationTest has counted down from
    // 10.
    if (VibrationOn) {
        if (OptionsInPause()) {
            PadVibrate(0, 1, 32767, 32767);
            Options.vibrationTest = 10;
        } else {
            VibRequest(0, 0, 59, 7);
        }
    }
    OptionsPanelClose();
}

void OptionsVoicePanel() {
    if (MenuSubState == 10) {
        if (OptionsState.head.busy) return;
        Options.kept = VoiceLanguage;
        MenuSubState = 11;
        return;
    }
    if (!OptionsTwoRows(VoiceLanguage, 0, 1)) return;
    // Any text language above 0 is stored as 1.
    OptionsState.textLanguage = TextLanguage > 0 ? 1 : 0;
    BgmStop();
    OptionsMusicRestart();
    OptionsChanged();
    OptionsPanelClose();
}

void OptionsThemePanel() {
    OptionsBlock& s = OptionsState;
    if (MenuSubState == 12) {
        if (s.head.busy) return;
        Options.keptTheme = MenuTheme;
        // Finds the current theme's place among the available ones; if it is not available the
        // cursor stays at 0.
        s.themeCursor = 0;
        for (int i = 0; i < s.themeCount; ++i)
            if (MenuThemeByIndex(i) == MenuTheme) s.themeCursor = i;
        MenuSubState = 13;
        return;
    }
    const std::uint32_t pressed = MenuPressed[0];
    // With a single theme there is nothing to turn to. The new theme goes straight into MenuTheme,
    // and keptTheme is what back restores.
    if ((pressed & (PadLeft | PadRight)) && s.themeCount >= 2) {
        const int step = (pressed & PadRight) ? 1 : -1;
        s.themeCursor = (s.themeCursor + step + s.themeCount) % s.themeCount;
        MenuTheme = static_cast<std::int8_t>(MenuThemeByIndex(s.themeCursor));
        MenuSound(MenuSeMove);
    } else if (pressed & PadB) {
        MenuTheme = static_cast<std::int8_t>(Options.keptTheme);
        MenuSound(MenuSeBack);
        OptionsPanelClose();
    } else if (pressed & MenuPressAccept) {
        MenuSound(MenuSeAccept);
        // Keeping the same theme needs no save and no new backdrop.
        if (MenuTheme == Options.keptTheme) {
            OptionsPanelClose();
            return;
        }
        OptionsChanged();
        // OptionsPanelClose is not used because it would set state 1; state 23 must first wait for
        // the old backdrop to fade before loading the new one.
        OptionsPanelsOff();
        s.highlight = 1;
        ScreenEffectState.head.shown = 0;
        MenuSubState = 23;
    }
}

// Needs no opening state, since winChoice is only a cursor and back has no setting to restore.
void OptionsWinPanel() {
    OptionsBlock& s = OptionsState;
    const std::uint32_t pressed = MenuPressed[0];
    if ((pressed & PadUp) && s.winChoice != 0) {
        s.winChoice = 0;
        MenuSound(MenuSeMove);
    } else if ((pressed & PadDown) && s.winChoice != 1) {
        s.winChoice = 1;
        MenuSound(MenuSeMove);
    } else if (pressed & PadB) {
        MenuSound(MenuSeBack);
        OptionsPanelClose();
    } else if (pressed & MenuPressAccept) {
        MenuSound(MenuSeAccept);
        OptionsChanged();
        // The running counters and the save block are cleared together, so that the two hold the
        // same values.
        if (s.winChoice == 0) {
            TwoPlayerMatchWins[0] = TwoPlayerMatchWins[1] = 0;
            SaveBlockLive.twoPlayerWins[0] = SaveBlockLive.twoPlayerWins[1] = 0;
        }
        OptionsPanelClose();
    }
}

// Leaves for the main menu only after the fade and, if a setting changed, at least a second after
// the first busy frame, with the card indicator shown meanwhile. With no change saveStartMs stays
// negative and the second is skipped.
void OptionsLeaveWait() {
    if (OptionsState.head.busy) {
        if (Options.changed && Options.saveStartMs < 0.0) Options.saveStartMs = FrontEndClockMs();
        return;
    }
    if (Options.saveStartMs >= 0.0 && FrontEndClockMs() - Options.saveStartMs < 1000.0) {
        if (MusicWork && MusicWork->player) StreamStop(0);
        CardIndicatorShow(1);
        return;
    }
    if (OptionsInPause()) return; // the pause menu closes the options when it sees this state
    Options.changed = 0;
    Options.saveStartMs = -1.0;
    MainMenuModulesActivate();
    NewMenuSetReturnState(3);
    MenuScreenId = 1;
}

// One stick condition of the unlock's sequences: 0 right, 1 down, 2 left, 3 up.
bool OptionsStickAt(int condition) {
    const PadState* pad = PadPortRecord[0];
    if (!pad) return false;
    switch (condition) {
    case 0: return pad->stickX > 120;
    case 1: return pad->stickY > 120;
    case 2: return pad->stickX < -120;
    default: return pad->stickY < -120;
    }
}

} // namespace

std::uint8_t DisplayRateAsk = 0;

KwTexList OptionsTexList = {OptionsNames, 12};

// Call it before OptionsLoad: the reset clears the block, head.loaded included, and OptionsUnload
// does nothing without that flag. In the pause no task is made, as OptionsPauseStep does its work.
void OptionsCreate() {
    MenuBlockClear(OptionsState);
    OptionsReset();
    OptionsFramesBuild();
    if (!OptionsInPause()) MenuTaskCreate("optionsExec", optionsExec, OptionsDisplay, OptionsDestroy);
}

void OptionsReset() {
    MenuBlockClear(OptionsState);
    Options = {};
    // Zero would count as a valid start time in OptionsLeaveWait, so the cleared value has to be
    // replaced.
    Options.saveStartMs = -1.0;
    MenuThemeListRefresh();
}

// The flag makes repeated calls harmless: the textures load once and OptionsUnload releases them
// once.
void OptionsLoad() {
    if (OptionsState.head.loaded) return;
    TexArchiveLoad("options", &OptionsTexList);
    MenuLanguagePictureLoad(OptionsTitlePicture, "VKC\\titlemenu\\title_%d.dds");
    MenuLanguagePictureLoad(OptionsRowsPicture, "VKC\\optionmenu_0%d\\optionmenu_0%d.dds");
    OptionsState.head.loaded = 1;
}

void OptionsUnload() {
    if (!OptionsState.head.loaded) return;
    kwReleaseTextureList(&OptionsTexList);
    TextureHolderDelete(OptionsTitlePicture);
    TextureHolderDelete(OptionsRowsPicture);
    OptionsTitlePicture = OptionsRowsPicture = nullptr;
    OptionsState.head.loaded = 0;
}

void OptionsDestroy(Task*) { OptionsUnload(); }

// Starts a visit to the screen. The unlock's steps and counts are cleared, so turns of the stick
// do not add up over several visits, and state 0 makes the next OptionsScreenUpdate run the
// opening.
void OptionsModulesActivate() {
    static const int rows[] = {0, 8, 11, 12, 17};
    OptionsBlock& s = OptionsState;
    if (!OptionsInPause()) {
        MenuModuleSetActivate(rows, 5);
        BgmPlayIfNew("advsng_3.adx");
    }
    s.textLanguage = TextLanguage > 0 ? 1 : 0;
    Options.vibrationTest = 0;
    Options.stickStep[0] = Options.stickStep[1] = 0;
    Options.stickCount[0] = Options.stickCount[1] = 0;
    ScreenEffectState.head.shown = 1;
    MenuThemeListRefresh();
    ButtonPromptsOn = 1;
    if (OptionsInPause()) ScreenEffectState.word5 = 0;
    MenuSubState = 0;
}

void OptionsPromptsOff() {
    ButtonPromptsOn = 0;
    if (OptionsInPause()) ScreenEffectState.word5 = 0;
}

// Themes 4 to 7 depend on progress flags and the rest are always available. It must run again
// after any of those flags changes, because the theme panel and its ring rely on themeCount.
void MenuThemeListRefresh() {
    OptionsBlock& s = OptionsState;
    for (std::int32_t& available : s.themeAvailable) available = 1;
    s.themeAvailable[7] = ProgressFlagByte(ProgressTheme7) ? 1 : 0;
    s.themeAvailable[4] = ProgressFlagByte(ProgressTheme4) ? 1 : 0;
    s.themeAvailable[5] = ProgressFlagByte(ProgressTheme5) ? 1 : 0;
    s.themeAvailable[6] = ProgressFlagByte(ProgressTheme6) ? 1 : 0;
    s.themeCount = 0;
    for (std::int32_t available : s.themeAvailable) s.themeCount += available ? 1 : 0;
}

// Counts only available themes. With 4 and 5 locked, index 4 gives theme 6. An index outside the
// list gives theme 0.
int MenuThemeByIndex(int index) {
    for (int theme = 0; theme < MenuThemeCount; ++theme) {
        if (!OptionsState.themeAvailable[theme]) continue;
        if (index-- == 0) return theme;
    }
    return 0;
}

// Theme 5 is unlocked by 20 full turns of the stick in one direction. Both sequences are followed
// at once, and a direction that is not the next one expected is ignored rather than starting the
// lap again.
void MenuThemeStickUnlock() {
    if (ProgressFlagByte(ProgressTheme5)) return;
    // Turns of the stick: the first sequence turns clockwise, the second the other way.
    static const int orders[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};
    for (int sequence = 0; sequence < 2; ++sequence) {
        std::int32_t& step = Options.stickStep[sequence];
        if (!OptionsStickAt(orders[sequence][step])) continue;
        // Four directions make a lap, and the step goes back to 0 before the lap is counted, so it
        // never indexes past the order table.
        if (++step < 4) continue;
        step = 0;
        if (++Options.stickCount[sequence] < 20) continue;
        ProgressFlagByte(ProgressTheme5) = 1;
        MenuSound(MenuSeAccept);
        MenuThemeListRefresh();
        return;
    }
}

void OptionsRingTurn() {
    // Item i stands i * 60 degrees on from the ring's angle, so the chosen item reaches 0, the
    // front, at this target. For cursor 2 that is 240, as 240 + 120 is a full turn. One item's
    // turn takes 20 calls at 3 degrees. OptionsDisplay repeats this expression, so change both
    // together.
    const int target = (360 - OptionsState.cursor * 60) % 360;
    Options.ringAngle = OptionsAngleStep(Options.ringAngle, target, 3);
    for (int i = 0; i < OptionsItemCount; ++i)
        OptionsRingPlace(Options.items[i], (Options.ringAngle + i * 60) % 360, 200.0f, 240.0f);
}

void OptionsThemeRingTurn() {
    const OptionsBlock& s = OptionsState;
    // At least 1, so that the division below is defined.
    const int count = std::max<int>(1, s.themeCount);
    // Whole degrees only: 11 themes stand 32 apart and leave a gap of 40 between the last and the
    // first. The chosen one still comes exactly to the front, as the target uses the same spacing.
    const int spacing = 360 / count;
    const int target = (360 - s.themeCursor * spacing) % 360;
    Options.themeRingAngle = OptionsAngleStep(Options.themeRingAngle, target, 3);
    for (int i = 0; i < count && i < MenuThemeCount; ++i)
        OptionsRingPlace(Options.themeItems[i], (Options.themeRingAngle + i * spacing) % 360, 140.0f, 250.0f);
}

void optionsExec(Task*) {
    OptionsBlock& s = OptionsState;
    s.head.busy = 0;
    // Leaving only has to clear head.shown; every part then heads for brightness 0 from here.
    if (!s.head.shown) {
        s.backgroundShown = s.ringShown = s.ringActive = 0;
        OptionsPanelsOff();
    }
    constexpr float step = 1.0f / 30.0f;
    // Shown parts are at full brightness while the ring has the highlight and at half behind an
    // open panel. The background uses only whether this is above 0, so it does not dim.
    auto level = [&s](std::int32_t shown) { return shown ? (s.highlight ? 1.0f : 0.5f) : 0.0f; };
    std::int32_t moved = 0;
    s.brightnessMoved[0] = ApproachValue(&Options.backgroundBrightness, level(s.backgroundShown) > 0 ? 1.0f : 0.0f, step);
    s.brightnessMoved[1] = ApproachValue(&Options.ringBrightness, level(s.ringShown), step);
    if (s.ringShown) OptionsRingTurn();
    s.brightnessMoved[2] = 0;
    for (int panel = 0; panel < OptionsPanelCount; ++panel)
        s.brightnessMoved[2] |= ApproachValue(&Options.panelBrightness[panel], s.panelShown[panel] ? 1.0f : 0.0f, step);
    if (s.panelShown[OptionsPanelTheme]) OptionsThemeRingTurn();
    for (std::int32_t m : s.brightnessMoved) moved |= m;
    // Set while any brightness still moves; the ring's turning does not count. A fade over the
    // full range takes about 30 calls, and the states that test busy wait that long.
    s.head.busy = moved ? 1 : 0;
}

void OptionsDisplay(Task*) {
    const OptionsBlock& s = OptionsState;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (Options.backgroundBrightness != 0.0f) {
        MenuMaterialScope::Set(Options.backgroundBrightness);
        const float at[3] = {320.0f, 60.0f, -20.0f};
        // Text languages from 2 on use the language's own title picture if it is loaded; the
        // others use the title in the texture list, drawn additively.
        if (OptionsTitlePicture && TextLanguage >= 2) {
            MenuAlphaQuadDraw(OptionsTitlePicture, 192.0f, 36.0f, 256.0f, 48.0f, -1.0f / 21.0f, 0, 0, 1, 1,
                              Options.backgroundBrightness * 255.0f);
        } else {
            const std::uint32_t blend = kwMaterialBlendWord;
            kwMaterialBlendWord = OptionsAdditive(blend);
            OptionsFrameDraw(OptionsFrameTitle, 1.0f, at, 0x22u);
            kwMaterialBlendWord = blend;
        }
    }
    if (Options.ringBrightness != 0.0f) {
        // The highlight and the description appear only once the ring has come to rest on the
        // cursor.
        const bool stopped = Options.ringAngle == (360 - s.cursor * 60) % 360;
        for (int i = 0; i < OptionsItemCount; ++i) {
            const float* item = Options.items[i];
            const float brightness = Options.ringBrightness * (OptionsItemRefused(i) ? 0.5f : 1.0f);
            MenuMaterialScope::Set(brightness);
            const float at[3] = {item[0], item[1], item[2]};
            OptionsFrameDraw(OptionsFrameIcon + i, item[3], at, 0x22u);
            // The icon is drawn a second time, additively and 0.1 nearer, so that it glows; the
            // highlight goes 0.2 nearer to lie over both.
            const float glow[3] = {item[0], item[1], item[2] + 0.1f};
            const std::uint32_t blend = kwMaterialBlendWord;
            kwMaterialBlendWord = OptionsAdditive(blend);
            OptionsFrameDraw(OptionsFrameIcon + i, item[3], glow, 0x22u);
            kwMaterialBlendWord = blend;
            if (i == s.cursor && stopped) {
                const float over[3] = {item[0], item[1], item[2] + 0.2f};
                OptionsFrameDraw(OptionsFrameHighlight, item[3], over, 0x22u);
                // An open panel clears highlight, so the description is hidden while one is up.
                if (s.highlight) OptionsCaptionDraw(OptionsDescriptionFirst + i, 1.0f);
            }
        }
    }
    // The panels: two rows each, the current one chosen.
    auto panel = [](int which, const std::int32_t (*rows)[2], int current) {
        const float brightness = Options.panelBrightness[which];
        if (brightness == 0.0f) return;
        MenuMaterialScope::Set(brightness);
        const float back[3] = {320.0f, 330.0f, -40.0f};
        OptionsFrameDraw(OptionsFramePanel, 1.0f, back, 0x22u);
        std::int32_t top = 0, row = current;
        const MenuListWindow window = {&top, &row, current, 2};
        const MenuListDef list = {rows, 2, -1, -1, 0, {320.0f, 312.0f, -30.0f}, {0.0f, 36.0f, 0.0f},
                                  OptionsFrameDraw, 0, nullptr, {}, 512.0f, 512.0f, 0xFFFFFFFFu};
        DrawMenuList(&list, &window, 1.1f);
    };
    panel(OptionsPanelSound, OptionsSoundRows, MonoSound ? 1 : 0);
    // Row 0 is "on", so the setting is turned round to get the row. Text language 0 has its own
    // pair of row pictures.
    panel(OptionsPanelVibration, OptionsVibrationRows[TextLanguage == 0 ? 0 : 1], VibrationOn ? 0 : 1);
    panel(OptionsPanelVoice, OptionsVoiceRows, VoiceLanguage ? 1 : 0);
    panel(OptionsPanelWins, OptionsWinRows, s.winChoice ? 1 : 0);
    if (Options.panelBrightness[OptionsPanelTheme] != 0.0f) {
        MenuMaterialScope::Set(Options.panelBrightness[OptionsPanelTheme]);
        const int count = std::min<int>(s.themeCount, MenuThemeCount);
        for (int i = 0; i < count; ++i) {
            const float* item = Options.themeItems[i];
            const float at[3] = {item[0], item[1], item[2]};
            OptionsFrameDraw(OptionsFrameTheme + std::clamp(MenuThemeByIndex(i), 0, MenuThemeCount - 1), item[3], at,
                             0x22u);
        }
    }
}

std::int32_t OptionsScreenUpdate() {
    OptionsBlock& s = OptionsState;
    // Runs in every state, so the pause's test vibration ends even if the panel has already
    // closed. The first test keeps a counter at 0 from sending the stop again.
    if (Options.vibrationTest > 0 && --Options.vibrationTest == 0) OptionsVibrationStop();
    Options.started = 1;
    MenuThemeStickUnlock();
    switch (MenuSubState) {
    case 0:
        // Asked at start-up (a display that refreshes at 50 Hz), the display
        // rate is chosen once before the ring shows; that screen comes back
        // here with the question answered.
        if (DisplayRateAsk && !OptionsInPause()) {
            DisplayRateAsk = 0;
            OptionsTvModulesActivate();
            MenuScreenId = 7;
            break;
        }
        s.head.shown = 1;
        s.backgroundShown = 1;
        s.ringShown = 1;
        s.highlight = 1;
        if (OptionsInPause()) {
            // The pause starts on vibration, one of the two items it allows, because the cursor
            // may not rest on a refused one.
            s.cursor = 2;
            VoicePlay(OptionsThemeVoices[std::clamp<int>(MenuTheme, 0, MenuThemeCount - 1)]);
        } else {
            MenuVoicePlay(4);
        }
        MenuSubState = 1;
        break;
    case 1:
    case 2:
        // No input is read until the fades have finished.
        if (s.head.busy) break;
        s.ringShown = 1;
        s.ringActive = 1;
        MenuSubState = 3;
        break;
    case 3: OptionsRing(); break;
    case 4:
    case 5: OptionsSoundPanel(); break;
    case 6:
    case 7: OptionsVibrationPanel(); break;
    case 10:
    case 11: OptionsVoicePanel(); break;
    case 12:
    case 13: OptionsThemePanel(); break;
    case 18: OptionsLeaveWait(); break;
    case 19:
        // A retried save after a storage warning.
        if (MCWarnWindowOpen) break;
        // Lifts the -2 left by OptionsSaveFailed to slot 0, while a valid slot stays as it is.
        SaveSlotSelected = std::max<std::int32_t>(SaveSlotSelected, 0);
        if (SaveGameBuild() == 0) {
            OptionsSaveFailed();
            // Another failure opens the warning again; state 24 waits for it and then leaves
            // without a further try.
            MenuSubState = 24;
        } else {
            CardIndicatorShow(1);
            MenuSubState = 18;
        }
        break;
    case 20:
        if (!MCWarnWindowOpen) MenuSubState = 3;
        break;
    case 21:
    case 22: OptionsWinPanel(); break;
    case 23:
        // The backdrop is exchanged only once the screen effect has stopped moving, so the change
        // of picture is not seen.
        if (ScreenEffectState.head.busy) break;
        ScreenEffectLoadBackdrop(2);
        ScreenEffectState.head.shown = 1;
        MenuSubState = 1;
        break;
    case 24:
        if (!MCWarnWindowOpen) MenuSubState = 18;
        break;
    default: break;
    }
    return 0;
}

// Undoes the hiding done when save data was accepted and puts the cursor back on that item. The
// ring comes back at half brightness because highlight is 0.
void OptionsReturnFromSaveData() {
    OptionsBlock& s = OptionsState;
    s.head.shown = 1;
    s.backgroundShown = 1;
    s.highlight = 0;
    s.ringActive = 0;
    s.ringShown = 1;
    s.cursor = 1;
    MenuThemeListRefresh();
    ScreenEffectLoadBackdrop(2);
    ScreenEffectState.head.shown = 1;
}

// PauseSettingsOpenFlag must be set before this call; otherwise OptionsCreate would start the
// front end's task and OptionsModulesActivate would switch menu modules and music.
void OptionsPauseOpen() {
    OptionsCreate();
    OptionsLoad();
    ScreenEffectLoadBackdrop(2);
    OptionsModulesActivate();
}

// One frame of the screen in the pause. optionsExec comes before OptionsDisplay so that positions
// and brightness are current when drawn, and the two flushes come last to send out the sprites and
// quads queued by the drawing.
std::int32_t OptionsPauseStep() {
    PadStateRefreshLite();
    // No task runs while the pause holds the stage: the storage warning is stepped here.
    if (MCWarnWindowOpen) MCWarnWindowStep();
    screenEffectExec(nullptr);
    ScreenEffectDrawBackdrop(nullptr);
    optionsExec(nullptr);
    OptionsDisplay(nullptr);
    OptionsScreenUpdate();
    MenuSpriteFlush();
    MenuQuadFlush();
    // This can be 1 in the same frame in which back is pressed, before the fade out has run.
    return MenuSubState == 18 ? 1 : 0;
}

void OptionsPauseClose() {
    // The panel's test vibration may still be running, and its countdown stops with the screen.
    OptionsVibrationStop();
    if (Options.changed) CardIndicatorShow(1);
    Options.changed = 0;
    StorageWarningCode = 0;
    OptionsUnload();
    ScreenEffectFreeBackdrop();
    ButtonPromptsOn = 0;
}
