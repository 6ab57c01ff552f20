// The action window and its kart variant (see ActionWindow.h).
#include "src/a_window/ActionWindow.h"

#include "graphics/kw/KwViewport.h"
#include "src/OBJECT/Object.h"
#include "src/Text/Message.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* AWindowSource = "..\\..\\src\\a_window\\a_window.c";
// Updates during which the button icon stands alone before the frame and text begin to open.
constexpr int AWindowDelay = 40;
constexpr float AWindowTextScale = 0.7f;
// The action button's picture in the HUD's console list.
constexpr int AWindowButtonIcon = 12;

// Pairs an action icon with the number of its message in the main texts.
struct AWindowEntry {
    std::int8_t icon;
    std::int8_t message;
};

// Used for icons below 59, whatever the model kind. Icons from 59 up are looked up in the table of
// the player's model kind instead, where the same icon can have a different text.
constexpr AWindowEntry AWindowCommon[] = {{19, 5},  {22, 6},  {23, 7},  {26, 8},  {33, 9},  {44, 10},
                                          {20, 12}, {24, 13}, {42, 14}, {41, 5},  {50, 15}, {45, 16},
                                          {46, 16}, {48, 15}, {49, 17}, {43, 11}};
constexpr AWindowEntry AWindowKind0[] = {{60, 18}, {59, 19}, {71, 42}, {74, 40}, {84, 20},
                                         {85, 21}, {86, 22}, {78, 34}, {83, 43}};
constexpr AWindowEntry AWindowKind1[] = {{60, 18}, {59, 19}, {71, 42}, {84, 20}, {85, 47}, {86, 23}, {78, 34}};
constexpr AWindowEntry AWindowKind2[] = {{60, 41}};
constexpr AWindowEntry AWindowKind4[] = {{78, 24}, {71, 25}, {77, 26}, {61, 27}, {64, 27}, {65, 27},
                                         {68, 27}, {82, 28}, {83, 29}, {84, 30}, {85, 31}};
constexpr AWindowEntry AWindowKind5[] = {{78, 48}, {71, 49}, {77, 50}, {61, 27}, {64, 27}, {65, 27}, {68, 27},
                                         {82, 71}, {83, 45}, {84, 46}, {85, 44}, {86, 38}, {87, 39}};
constexpr AWindowEntry AWindowKind6[] = {{66, 32}, {62, 33}, {63, 35}, {64, 36}, {65, 37}};
constexpr AWindowEntry AWindowKind7[] = {{66, 32}, {61, 25}, {63, 35}, {64, 36}, {65, 37}};
constexpr AWindowEntry AWindowKind8[] = {{60, 18}, {59, 19}, {71, 42}, {84, 20},
                                         {85, 53}, {86, 54}, {78, 34}, {83, 43}};
constexpr AWindowEntry AWindowKind13[] = {{66, 32}, {62, 52}, {63, 61}, {64, 62}, {65, 63}};
constexpr AWindowEntry AWindowKind14[] = {{66, 32}, {62, 69}, {63, 64}, {64, 65}, {65, 66}};
constexpr AWindowEntry AWindowKind15[] = {{78, 24}, {71, 25}, {77, 67}, {61, 27}, {64, 27},
                                          {65, 27}, {68, 27}, {83, 55}, {84, 56}, {85, 57}};
constexpr AWindowEntry AWindowKind16[] = {{78, 48}, {71, 25}, {77, 68}, {61, 27}, {64, 27},
                                          {65, 27}, {68, 27}, {83, 58}, {84, 59}, {85, 60}};

// Takes the table by reference so that its length comes with it. The first match wins, and -1
// means that the icon has no text.
template <std::size_t N>
int AWindowFind(const AWindowEntry (&table)[N], int icon) {
    for (const AWindowEntry& e : table)
        if (e.icon == icon) return e.message;
    return -1;
}

int AWindowStage() { return static_cast<std::int16_t>(StageNumber); }

// In the garden the window runs only while the garden's window hook is absent or
// answers 1, 2 or 3 (its areas where actions are offered).
bool AWindowGardenAllows() {
    if (AWindowStage() != 90) return true;
    const ModuleHook hook = ModuleHookTable[ActionWindowGardenHookSlot];
    if (!hook) return true;
    const std::intptr_t answer = hook(0);
    return answer >= 1 && answer <= 3;
}

bool AWindowKartStage(int stage) { return stage >= 70 && stage <= 79; }

bool AWindowBattleStage(int stage) {
    return stage == 19 || stage == 20 || stage == 29 || stage == 33 || stage == 42;
}

// Null for a player number outside the array as well as for an empty place, so callers need one
// test.
CharacterWork* AWindowPlayerWork(const ActionWindowWork* w) {
    return w->player >= 0 && w->player < PlayerArraySize ? PlayerCharacterWorks[w->player] : nullptr;
}

// A player whose task is gone or has no exec function is offered no actions.
bool AWindowSuspended(const ActionWindowWork* w) {
    const Task* player = w->player >= 0 && w->player < PlayerArraySize ? PlayerTasks[w->player] : nullptr;
    return !player || !player->exec;
}

bool AWindowQueued(const CharacterWork* cw, int icon) {
    // The count is capped so that the search stays within eight queue entries.
    const int n = std::min<int>(cw->actionQueueCount, 8);
    for (int i = 0; i < n; ++i)
        if (cw->actionQueue[i] == icon) return true;
    return false;
}

// Closes the window but keeps the picture, so the same text can come back without being made
// again; it then waits through the full delay.
void AWindowHide(ActionWindowWork* w) {
    w->timer = 0;
    w->openWidth = 0;
}

void AWindowFreePicture(ActionWindowWork* w) {
    if (w->picture) EfMsgTexFree(w->picture);
    // The null lets the display make a new picture and keeps the destructor from freeing this one
    // again.
    w->picture = nullptr;
}

// The timer and the opening frame of one update.
void AWindowOpenStep(ActionWindowWork* w) {
    // The width grows by 8 an update once the timer is past 40, and stops at the scaled text
    // width. A text 205 wide gives 143.5, cut to 143, and needs 18 updates to open fully.
    ++w->timer;
    if (w->timer > AWindowDelay) {
        const auto full = static_cast<std::int16_t>(w->textWidth * AWindowTextScale);
        w->openWidth = static_cast<std::int16_t>(std::min<int>(w->openWidth + 8, full));
    }
}

// The button icon: the HUD's console picture, or on the kart stages the
// picture and texture coordinates the kart module's hook gives.
void AWindowDrawIcon(float left, float top, int alpha) {
    const ModuleHook kartStyle = ModuleHookTable[ActionWindowKartHookSlot];
    if (AWindowKartStage(AWindowStage()) && kartStyle) {
        ActionWindowIconStyle style{};
        kartStyle(reinterpret_cast<std::intptr_t>(&style));
        // The opacity goes into the top byte of the colour: 128 gives 0x80FFFFFF. It must not
        // exceed 255, which the caller's cap ensures.
        const auto a = static_cast<std::uint32_t>(alpha) << 24;
        dressdraw::Picture("awindow.kartIcon", style.list, 0, {style.u0, style.v0, style.u1, style.v1}, left, top,
                           left + 32.0f, top + 32.0f, a | 0x00FFFFFFu, 0.0f, true);
        return;
    }
    // Placed by its centre, 16 units in from the corner, so it covers the same 32-unit square as
    // the kart picture.
    huddraw::DrawSprite(huddraw::DrawList::Console, AWindowButtonIcon, left + 16.0f, top + 16.0f, 1.0f,
                        -1.0f + alpha / 1024.0f);
}

// The two text passes; in two-player play inside the player's own screen so the
// opening text never spills into the other half.
void AWindowDrawText(const ActionWindowWork* w, float left, float top) {
    const bool split = TwoPlayerMode != 0;
    if (split) {
        SaveViewport();
        ApplyViewport(kKwViewportRect);
    }
    // The black copy goes first, two units right and down, so the grey text lies over its own
    // shadow.
    EfMsgTexDrawAs("awindow.shade", w->picture, left + 2.0f, top + 2.0f, 0xFF000000u, 0.0f);
    EfMsgTexDrawAs("awindow.text", w->picture, left, top, 0xFFC0C0C0u, 0.0f);
    if (split) RestoreViewport();
}

// Frame, text and button icon with the icon's right edge at `right`; the frame
// and text only once the delay has passed.
void AWindowDraw(const ActionWindowWork* w, float right, float top) {
    // Leaves before the fog is switched off, as the switch back on stands at the end of the
    // function.
    if (DemoMode || !OverlayVisible) return;
    huddraw::FogSet(false);
    const float iconLeft = ActionWindowScreenX(right, dressdraw::AspectK(), TwoPlayerMode != 0) - 32.0f;
    if (w->timer > AWindowDelay && w->picture) {
        const float textRight = iconLeft - 6.0f;
        // The right edge stays beside the icon and the left edge moves out as openWidth grows.
        const float textLeft = textRight - w->openWidth;
        const float textTop = top + 8.0f;
        const float textBottom = textTop + w->textHeight * AWindowTextScale;
        huddraw::DrawBar(textLeft - 24.0f, textTop - 3.0f, iconLeft, textBottom + 3.0f, 0x80000000u);
        AWindowDrawText(w, textLeft, textTop);
    }
    // The icon fades in by 16 an update: 240 at timer 15, and the full 255 from timer 16.
    AWindowDrawIcon(iconLeft, top, std::min(16 * w->timer, 255));
    huddraw::FogSet(true);
}

// Picks the height for the stage: 47, or 39 in two-player play, and 32 lower on the stages listed.
// Stage 4 gives 79 for one player; stage 3 is lowered for one player and stays at 39 for two.
float AWindowTop(int stage) {
    float top = TwoPlayerMode ? 39.0f : 47.0f;
    const bool lower = (stage >= 60 && stage <= 68) || AWindowBattleStage(stage) || stage == 4 || stage == 8 ||
                       (stage == 3 && !TwoPlayerMode);
    return lower ? top + 32.0f : top;
}

// Chooses which queued action is current. The result goes into the player's actionIcon, which
// AWindowDisplay reads; with an empty queue or a suspended player it is cleared to 0.
void AWindowExec(Task* task) {
    ActionWindowWork* w = ActionWindowWorkOf(task);
    CharacterWork* cw = w ? AWindowPlayerWork(w) : nullptr;
    if (!cw || !AWindowGardenAllows()) return;
    const int count = std::min<int>(cw->actionQueueCount, 8);
    if (count == 0 || AWindowSuspended(w)) {
        cw->actionIcon = 0;
        return;
    }
    // The mask keeps the index to the two pads whatever the player number.
    const PadState& pad = PadStates[w->player & 1];
    const bool switchPressed = (pad.pressed & 0x0200u) && !(pad.held & 0x0402u);
    // Without a press the choice stands, except that icon 3 is moved on by itself.
    if (!switchPressed && cw->actionIcon != 3) return;
    int at = 0;
    while (at < count && cw->actionQueue[at] != cw->actionIcon) ++at;
    // With 60, 71 and 84 queued, 84 leads back to 60. An icon not in the queue leaves at equal to
    // count and gives the second entry, which follows the first entry that the display shows in
    // that case.
    cw->actionIcon = cw->actionQueue[(at + 1) % count];
    // Tells the display to open the next text without the usual delay.
    if (switchPressed) w->switched = 1;
}

// Draws the current action and also advances its animation, so the timer moves just in the passes
// that reach the open step. An early return either hides the window, which restarts the delay, or
// leaves its state as it was.
void AWindowDisplay(Task* task) {
    ActionWindowWork* w = ActionWindowWorkOf(task);
    CharacterWork* cw = w ? AWindowPlayerWork(w) : nullptr;
    // Nothing is reset here: after a pause the window goes on from where it stood.
    if (!cw || !HudVisible || PauseOwner) return;
    // With a split screen the pass for the other player's screen is skipped, which also keeps the
    // timer from advancing twice in a frame.
    if (SplitScreen && TaskHooks.currentScreen && TaskHooks.currentScreen() != w->player) return;
    if (!AWindowGardenAllows()) return;
    if (cw->actionQueueCount == 0 || AWindowSuspended(w)) {
        AWindowHide(w);
        return;
    }
    int icon = cw->actionIcon;
    // When the current icon has left the queue, the first queued action stands in for it, except
    // for certain characters and icons that then get no window.
    if (!AWindowQueued(cw, icon)) {
        icon = cw->actionQueue[0];
        const bool hunter = cw->characterId == 4 || cw->characterId == 5;
        if ((hunter && icon == 71) || (hunter && icon == 77 && static_cast<std::int16_t>(StageNumber) == 90) ||
            ((cw->characterId == 2 || cw->characterId == 3) && icon == 60))
            return;
    }
    const PadState& pad = PadStates[w->player & 1];
    // For these character and icon pairs the window stays up while the buttons tested below are
    // held; for others holding them closes it.
    const bool exempt = ((cw->characterId == 0 || cw->characterId == 1) && icon == 60) ||
                        ((cw->characterId == 6 || cw->characterId == 7) && icon == 66);
    if ((pad.held & 0x0402u) && !exempt) {
        AWindowHide(w);
        return;
    }
    const int message = ActionWindowMessage(icon, cw->modelKind);
    if (message < 0) {
        AWindowHide(w);
        return;
    }
    if (w->picture && w->message != message) {
        // A new text: the delay starts again, so a text that keeps changing never opens.
        AWindowFreePicture(w);
        AWindowHide(w);
        return;
    }
    // The picture is made once for a text and kept over the following updates. If making it fails,
    // nothing is drawn and the next pass tries again.
    if (!w->picture) {
        w->picture = EfMsgTexCreate(MessageMainText(message), TextLanguage);
        if (!w->picture) return;
        EfMsgTextMeasure(w->picture->text, w->picture, TextLanguage, &w->textWidth, &w->textHeight);
        w->message = message;
        if (w->switched) {
            // The open step below raises this to 41, past the delay, so a text the player switched
            // to starts opening in this same pass.
            w->timer = AWindowDelay;
            w->switched = 0;
        }
    }
    AWindowOpenStep(w);
    // Player 0's window ends 320 units further left in two-player play, inside the left half.
    const float right = TwoPlayerMode && w->player == 0 ? 272.0f : 592.0f;
    AWindowDraw(w, right, AWindowTop(AWindowStage()));
}

void AWindowDestruct(Task* task) {
    ActionWindowWork* w = ActionWindowWorkOf(task);
    if (!w) return;
    AWindowFreePicture(w);
    MemFree(w, AWindowSource, 120);
    task->userData.pointer = nullptr;
}

// Draws at the place stored in the work record, since the kart window's position is not worked out
// from the stage or the player.
void CartAWindowDisplay(Task* task) {
    const ActionWindowWork* w = static_cast<const ActionWindowWork*>(task->userData.pointer);
    if (w) AWindowDraw(w, w->x, w->y - 7.0f);
}

// Drops the pointer without freeing, because the work record was handed in by the creator and not
// allocated here.
void CartAWindowDestruct(Task* task) { task->userData.pointer = nullptr; }

// Here switched is the open signal, read on every run: while it is set the window opens, and
// clearing it closes the window and restarts the delay.
void CartAWindowRun(Task* task) {
    auto* w = static_cast<ActionWindowWork*>(task->userData.pointer);
    if (!w) return;
    if (!w->switched) AWindowHide(w);
    else AWindowOpenStep(w);
}

} // namespace

// Moves an x of the 640-wide layout out to the edge of a wider screen, stretching about the centre
// at 320 and then taking off a margin. With aspectK 4/3, x 592 becomes 592 + 272 / 3 - 32, about
// 650.7, for one player. In two-player play x 272 becomes 272 - 16 - 16 = 240.
float ActionWindowScreenX(float x, float aspectK, bool twoPlayer) {
    if (std::fabs(aspectK - 1.0f) < 0.001f) return x;
    // Wider than 1.6 the single screen keeps a wider margin from the edge; a
    // 16 : 10 screen (1.6 itself, give or take rounding) is not wider.
    const float margin = aspectK * (4.0f / 3.0f) > 1.601f && !twoPlayer ? 32.0f : 16.0f;
    return x + (x - 320.0f) * (aspectK - 1.0f) - margin;
}

// Finds the text for an icon, or -1 for none, on which the display hides the window. Icon 78 shows
// how the kinds differ: message 34 for kind 0, 24 for kind 4 and 48 for kind 5. Kinds without a
// case, such as 9, have texts for the common icons alone.
int ActionWindowMessage(int icon, int modelKind) {
    if (icon < 59) return AWindowFind(AWindowCommon, icon);
    switch (modelKind) {
    case 0: return AWindowFind(AWindowKind0, icon);
    case 1: case 12: return AWindowFind(AWindowKind1, icon);
    case 2: case 3: return AWindowFind(AWindowKind2, icon);
    case 4: return AWindowFind(AWindowKind4, icon);
    case 5: return AWindowFind(AWindowKind5, icon);
    case 6: return AWindowFind(AWindowKind6, icon);
    case 7: return AWindowFind(AWindowKind7, icon);
    case 8: return AWindowFind(AWindowKind8, icon);
    case 13: return AWindowFind(AWindowKind13, icon);
    case 14: return AWindowFind(AWindowKind14, icon);
    case 15: return AWindowFind(AWindowKind15, icon);
    case 16: return AWindowFind(AWindowKind16, icon);
    default: return -1;
    }
}

// Knows a window by its exec function, so a new exec for either variant must be added here.
// AWindowDestruct finds the work through this too and frees nothing when the answer is null.
ActionWindowWork* ActionWindowWorkOf(Task* task) {
    if (!task || (task->exec != AWindowExec && task->exec != cartAWindowExec && task->exec != CartAWindowRun))
        return nullptr;
    return static_cast<ActionWindowWork*>(task->userData.pointer);
}

Task* CreateActionWindow(int player) {
    // On the battle stages just the first player gets a window.
    if (player == 1 && AWindowBattleStage(static_cast<std::int16_t>(StageNumber))) return nullptr;
    Task* parent = player >= 0 && player < PlayerArraySize ? PlayerTasks[player] : nullptr;
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(0, AWindowExec, parent);
    if (!task) return nullptr;
    // The zeroed record is a valid start: no picture, timer 0 and nothing switched.
    auto* w = static_cast<ActionWindowWork*>(MemCalloc(1, sizeof(ActionWindowWork), AWindowSource, 80));
    if (!w) {
        // The destructor isn't set yet, so freeing the task here doesn't reach AWindowDestruct
        // without a work record.
        TaskFree(task);
        return nullptr;
    }
    w->player = static_cast<std::int8_t>(player);
    task->userData.pointer = w;
    task->displayTop = AWindowDisplay;
    task->destructor = AWindowDestruct;
    task->name = "ActionWindow";
    return task;
}

// Makes the kart window over a work record that stays the caller's and must live as long as the
// task, which reads it on every run and draw. Mode 1 places it at y 200, modes 0 and 2 at 400, and
// other modes leave y alone; x is set on the first run.
Task* CreateCartActionWindow(int mode, ActionWindowWork* work) {
    Task* task = TaskCreateWithWork(2, "cartAWindowExec", cartAWindowExec, TaskWithWork);
    if (!task) return nullptr;
    task->userData.pointer = work;
    task->displayTop = CartAWindowDisplay;
    task->destructor = CartAWindowDestruct;
    if (work && mode == 1) work->y = 200.0f;
    else if (work && (mode == 0 || mode == 2)) work->y = 400.0f;
    return task;
}

// Runs once to set the starting state and then hands over to CartAWindowRun. A switched flag set
// before this first run is lost, so the owner has to set it afterwards.
void cartAWindowExec(Task* task) {
    auto* w = static_cast<ActionWindowWork*>(task->userData.pointer);
    if (w) {
        w->timer = 0;
        w->openWidth = 0;
        w->switched = 0;
        w->x = 580.0f;
    }
    task->exec = CartAWindowRun;
}
