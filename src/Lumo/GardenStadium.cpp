// The stadium lobby: a menu of three choices (the pet race, pet karate, back to
// the neutral garden) under a welcome banner, with the guide robot beside them.
// A choice changes the area.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// The windows watch this pointer: once it is null, each of them marks itself free on its next run,
// so the master does not have to keep their handles.
CaveMenuWork* CaveMenuWorkPtr = nullptr;

namespace {

constexpr const char* CaveSource = "..\\..\\src\\Lumo\\stg_stadium\\al_cave_menu.c";
constexpr std::uint16_t WindowDelay = 20;

// A window's own fields: kind 0 banner, 1 back button, 2 item arrow.
struct CaveWindow {
    std::int32_t kind, item;
    float width, alpha, pulse, highlight, unfold;
};
// CaveWindowOf lays this struct over the task's extraWork, so a field added here must still fit in
// that block.
static_assert(sizeof(CaveWindow) <= sizeof(ExtraWork));

CaveWindow* CaveWindowOf(Task* task) { return TaskWorkView<CaveWindow>(task->extraWork); }

void AL_CaveMenuMasterDestructor(Task*) {
    MemFree(CaveMenuWorkPtr, CaveSource, 80);
    CaveMenuWorkPtr = nullptr;
}

// The modes run 0 waiting, 1 opening, then 2 for the banner, which rests there, or 3 and 4 for the
// two choice kinds, which switch between unselected and selected for as long as the menu lives.
void CaveWindowExec(Task* task) {
    if (!CaveMenuWorkPtr) {
        task->exec = TaskMarkFree;
        return;
    }
    TaskWork* w = task->work;
    CaveWindow* c = CaveWindowOf(task);
    switch (w->mode) {
    case 0:
        // The timer counts before the test, so the window opens on its 21st run.
        if (++w->timer > WindowDelay) w->mode = 1;
        break;
    case 1: {
        // Banner and button grow in width by 32 and 16 a frame, taking 14 and 7 frames; an arrow
        // counts unfold up to 13 by ones. The min keeps the last step from passing the full size,
        // which the display code compares against.
        const float full = c->kind == 0 ? 432.0f : c->kind == 1 ? 112.0f : 13.0f;
        if (c->kind == 2 ? c->unfold < full : c->width < full) {
            if (c->kind == 2) c->unfold = std::min(c->unfold + 1.0f, full);
            else c->width = std::min(c->width + (c->kind == 0 ? 32.0f : 16.0f), full);
        } else if (c->alpha < 1.0f) {
            // Fading starts only once the window has its full size, and takes about 20 frames.
            c->alpha = std::min(c->alpha + 0.05f, 1.0f);
        } else {
            w->mode = c->kind == 0 ? 2 : 3;
        }
        break;
    }
    case 3:
    case 4: {
        const bool selected = CaveMenuWorkPtr->cursor == c->item;
        w->mode = selected ? 4 : 3;
        // 0x700 is added to an angle with 0x10000 to the turn, so one pulse lasts about 37 frames.
        c->pulse += static_cast<float>(0x700);
        // The highlight moves by 0.05 a frame, so a change of cursor fades over about 20 frames
        // instead of jumping.
        c->highlight = std::clamp(c->highlight + (selected ? 0.05f : -0.05f), 0.0f, 1.0f);
        break;
    }
    default: break;
    }
}

// Colours here are laid out with alpha in the low byte. An alpha of 0.5 gives 127, and the upper
// three bytes stay as passed.
std::uint32_t CaveAlpha(std::uint32_t rgb, float alpha) {
    return (rgb & 0xFFFFFF00u) | static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// The string is built and freed within one call, so the glyph cache uses it takes are given back
// at once. The width of 9999 keeps a label on one line, and half of the measured width is taken
// off x to centre it.
void CaveLabel(int message, float x, float y, float alpha) {
    const char* text = AL_MsgGetStr(message);
    if (!text || alpha <= 0.0f) return;
    AL_MsgString string{};
    AL_MsgFontMakeStr(&string, text, TextLanguage == 0, 9999);
    AL_MsgFontDraw(&string, x - string.width * 0.5f, y, -1.0f);
    AL_MsgFontFree(&string);
}

void CaveWindowDisplay(Task* task) {
    const TaskWork* w = task->work;
    const CaveWindow* c = CaveWindowOf(task);
    const float x = w->position.x, y = w->position.y;
    if (w->mode == 0) return;
    if (c->kind == 0) {
        const float half = c->width * 0.5f;
        AL_DrawRectColor(0x2040A0FEu, x - half, y - 20.0f, x + half, y + 20.0f, 0.98f);
        if (c->width >= 432.0f) {
            const float s = 1.0f + 0.1f * std::sin(static_cast<float>(w->timer) * 0.1f);
            for (float side : {-196.0f, 196.0f})
                AL_DrawRectColor(CaveAlpha(0xF0D040FFu, c->alpha), x + side - 8.0f * s, y - 8.0f * s, x + side + 8.0f * s,
                                 y + 8.0f * s, 0.97f);
            for (float side : {-207.0f, 207.0f})
                AL_DrawRectColor(0x80A0F0FEu, x + side - 9.0f, y - 20.0f, x + side + 9.0f, y + 20.0f, 0.98f);
        }
        if (c->alpha > 0.0f) CaveLabel(0, x, y - 12.0f, c->alpha);
        return;
    }
    const float h = c->highlight;
    const std::uint32_t bar = h > 0.5f ? 0xF0C040FEu : 0x304870FEu;
    // The arrow's bar opens from the middle: unfold 13 gives a half width of 120, so the finished
    // bar is 240 wide.
    const float half = c->kind == 1 ? c->width * 0.5f : 120.0f * c->unfold / 13.0f;
    AL_DrawRectColor(bar, x - half, y - 20.0f, x + half, y + 20.0f, 0.98f);
    if (c->alpha > 0.0f) {
        // The marker's half size swings between 4 and 8 at full highlight and stays at 6 without
        // any, since the swing is scaled by h.
        const float s = 6.0f + 2.0f * h * std::sin(c->pulse * (6.2831853f / 65536.0f));
        AL_DrawRectColor(CaveAlpha(0xFFFFFFFFu, c->alpha), x - half + 10.0f, y - s, x - half + 10.0f + 2.0f * s, y + s,
                         0.97f);
        // Message 0 is the banner's, so the items use 1 to 3, the back button with item 2 taking
        // message 3.
        CaveLabel(1 + c->item, x, y - 12.0f, c->alpha);
    }
}

Task* CaveWindowCreate(int kind, int item, float x, float y, const char* name) {
    Task* task = TaskCreateWithWork(3, name, CaveWindowExec, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    // The task can exist without its work blocks. It is freed here, before anything is written
    // through them.
    if (!task->work || !task->extraWork) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {x, y, 0.0f};
    *CaveWindowOf(task) = {kind, item, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    task->displayOverFade = CaveWindowDisplay;
    return task;
}

// The guide robot: its model beside the menu.
void CaveKibbitoExec(Task* task) { ++task->work->timer; }

void CaveKibbitoDisplay(Task* task) {
    // The model is looked up on each draw and no pointer is kept, so the robot is simply left out
    // while the lookup finds nothing.
    KwObject* robot = DataDllLookupBasicObject("object_al_cave_kibbito");
    if (!robot) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    kwDrawBasicTree(robot);
    kwPopMatrixStack();
}

} // namespace

Task* WelcomeCreate(float x, float y) { return CaveWindowCreate(0, -1, x, y, "WelcomeExecutor"); }
// Item 2 is the cursor's last position, which makes the button light up like the arrows 0 and 1.
// The banner's -1 matches no cursor position.
Task* BackButtonCreate(float x, float y) { return CaveWindowCreate(1, 2, x, y, "BackButtonExecutor"); }
Task* CaveArrowCreate(int index, float x, float y) { return CaveWindowCreate(2, index, x, y, "CaveArrowExecutor"); }

Task* AL_CaveMenuMasterCreate() {
    // The windows come with the record: a second call makes neither a second
    // master nor a second set of windows.
    if (CaveMenuWorkPtr) return CaveMenuWorkPtr->master;
    // The record is made before the task and given back if the task fails. The shared pointer is
    // set only when both exist, so it never refers to a menu without a master.
    auto* work = static_cast<CaveMenuWork*>(MemCalloc(1, sizeof(CaveMenuWork), CaveSource, 60));
    if (!work) return nullptr;
    Task* task = TaskCreate(2, AL_CaveMenuMaster, "AL_CaveMenuMaster");
    if (!task) {
        MemFree(work, CaveSource, 64);
        return nullptr;
    }
    // This has to be set before the windows first run, or they would take the menu for gone and
    // free themselves.
    CaveMenuWorkPtr = work;
    work->master = task;
    task->display = EmptyFunc;
    task->destructor = AL_CaveMenuMasterDestructor;
    BackButtonCreate(320.0f, 400.0f);
    WelcomeCreate(320.0f, 56.0f);
    CaveArrowCreate(0, 320.0f, 128.0f);
    CaveArrowCreate(1, 320.0f, 184.0f);
    return task;
}

// One choice is taken per menu record: words[0] is set with it and is not cleared here, so later
// frames ignore the pad. The cursor stops at 0 and 2 without wrapping, though the move sound plays
// at the ends too.
void AL_CaveMenuMaster(Task*) {
    CaveMenuWork* menu = CaveMenuWorkPtr;
    // words[0]: a choice was made; the area change is under way.
    if (!menu || menu->words[0]) return;
    const std::uint32_t pressed = MenuPressed[0];
    if (pressed & PadUp) {
        if (menu->cursor > 0) --menu->cursor;
        SeRequest(0x8000, nullptr, 0, 0);
    }
    if (pressed & PadDown) {
        if (menu->cursor < 2) ++menu->cursor;
        SeRequest(0x8000, nullptr, 0, 0);
    }
    if (pressed & PadA) {
        menu->words[0] = 1;
        switch (menu->cursor) {
        case 0:
            AL_ChangeStage(AreaEntranceInside);
            SeRequest(0x100E, nullptr, 0, 0);
            break;
        case 1:
            AL_ChangeStage(AreaKarateInside);
            SeRequest(0x100E, nullptr, 0, 0);
            break;
        default:
            AL_ChangeStage(AreaNeut);
            SeRequest(0x8013, nullptr, 0, 0);
            break;
        }
        // Returning here lets A win when A and B are pressed in the same frame.
        return;
    }
    if (PadStates[0].pressed & PadB) {
        // The first B only moves the cursor to the back entry; B pressed while it is already there
        // leaves for the neutral garden.
        if (menu->cursor != 2) {
            menu->cursor = 2;
            SeRequest(0x8000, nullptr, 0, 0);
            return;
        }
        menu->words[0] = 1;
        AL_ChangeStage(AreaNeut);
        SeRequest(0x8013, nullptr, 0, 0);
    }
}

Task* CaveKibbitoCreate(float x, float y, float z) {
    Task* task = TaskCreateWithWork(3, "CaveKibbitoExec", CaveKibbitoExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {x, y, z};
    task->work->rotation[1] = 0;
    task->display = CaveKibbitoDisplay;
    return task;
}
