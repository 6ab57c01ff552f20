// The yes/no box the garden shows under a question in the warning window: the
// upper row holds the area's first answer text, the lower its second; the player
// moves the cursor and confirms (there is no cancel). One task serves the four
// box records; every caller uses box 0 and polls it until it has closed.
#include "src/Lumo/Lumo.h"

#include "src/main_gc/PadRecords.h"
#include "src/sound/SeSlot.h"

YesNoBox YesNoBoxes[4] = {};
const AL_MsgTable* FExecMessages = nullptr;
std::int32_t FExecUseCount = 0;
Task* FExecTask = nullptr;

namespace {

constexpr float BoxHeight = 112.0f;

void FExecDestructor(Task* task) {
    if (FExecTask == task) FExecTask = nullptr;
}

// A flat bar across the box: the highlighted or the plain image.
void YesNoRow(float x, float y0, float width, bool selected) {
    AL_DrawRectColor(selected ? 0xF0C040FEu : 0x304870FEu, x + 8.0f, y0, x + width - 8.0f, y0 + 32.0f, 0.98f);
}

void YesNoText(const char* text, float x, float y, float width) {
    if (!text) return;
    AL_MsgString string{};
    AL_MsgFontMakeStr(&string, text, TextLanguage == 0, 9999);
    AL_MsgFontDraw(&string, x + (width - string.width) * 0.5f, y, -1.0f);
    AL_MsgFontFree(&string);
}

} // namespace

Task* FExecCreate() {
    if (FExecUseCount++ > 0) return FExecTask;
    FExecTask = TaskCreate(2, FExecYesNo, "FExec");
    // The lobby loads no area file of its own: its answers are the warning file's.
    FExecMessages = AL_MsgCurrentTable ? AL_MsgCurrentTable : AL_MsgWarnFile;
    for (YesNoBox& box : YesNoBoxes) box = {};
    return FExecTask;
}

void FExecRelease() {
    if (FExecUseCount <= 0) return;
    if (--FExecUseCount > 0) return;
    if (FExecTask) {
        FExecTask->exec = TaskMarkFree;
        FExecTask->displayOverFade = nullptr;
        FExecTask->destructor = nullptr;
    }
    FExecTask = nullptr;
    FExecMessages = nullptr;
    for (YesNoBox& box : YesNoBoxes) box = {};
}

void FExecOpen(float x, float y, float width) {
    YesNoBox& box = YesNoBoxes[0];
    box = {1, 1, 1, 0, x, y, width};
}

void FExecYesNo(Task* task) {
    if (task->destructor != FExecDestructor) {
        task->destructor = FExecDestructor;
        task->displayOverFade = FExecDisplayer;
    }
    const std::uint32_t pressed = MenuPressed[0];
    for (YesNoBox& box : YesNoBoxes) {
        if (!box.active || !box.listening) continue;
        if ((pressed & PadUp) && box.cursor > 0) {
            --box.cursor;
            SeRequest(0x8000, nullptr, 0, 0);
        } else if ((pressed & PadDown) && box.cursor < 1) {
            ++box.cursor;
            SeRequest(0x8000, nullptr, 0, 0);
        }
        if (pressed & PadA) {
            box.active = 0;
            SeRequest(0x1007, nullptr, 0, 0);
        }
    }
}

void FExecDisplayer(Task*) {
    for (const YesNoBox& box : YesNoBoxes) {
        if (!box.active || !box.visible) continue;
        // The frame: a light rim of 8 around a dark panel.
        AL_DrawRectColor(0xC0E0E0FEu, box.x, box.y, box.x + box.width, box.y + BoxHeight, 0.99f);
        AL_DrawRectColor(0x182858FEu, box.x + 8.0f, box.y + 8.0f, box.x + box.width - 8.0f, box.y + BoxHeight - 8.0f,
                         0.99f);
        YesNoRow(box.x, box.y + 16.0f, box.width, box.cursor == 0);
        YesNoRow(box.x, box.y + 64.0f, box.width, box.cursor == 1);
        YesNoText(AL_MsgTableText(FExecMessages, 1), box.x, box.y + 20.0f, box.width);
        YesNoText(AL_MsgTableText(FExecMessages, 2), box.x, box.y + 68.0f, box.width);
    }
}

Task* AL_LobbyMenuCreate() { return FExecCreate(); }
