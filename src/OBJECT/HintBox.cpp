/*
 * Runs a readable box as one task. ObjectHintBox allocates the HintBoxWork, installs the exec,
 * display and destructor callbacks and leaves the box in mode 0. HintBoxExec then steps it through
 * mode 1 (offer the read), mode 2 (wait for a free message window) and mode 3 (text on screen),
 * and back to 0. The open level ties the parts together: it rises while a player is near, gates
 * the text and the turning, and lights the panel. Models and texture lists are shared between
 * boxes, the lists under a user count.
 */
#include "src/OBJECT/HintBox.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

const char HintBoxSource[] = "..\\..\\src\\OBJECT\\o_hintbox.c";
constexpr std::int8_t HintBoxReadCode = 50;
constexpr float HintBoxReach = 50.0f;

// "むふふぅ（解説：" then a colour code, "テキスト", the colour reset and "がないじぇ）".
const unsigned char HintBoxFallbackBytes[] = {
    0x82, 0xDE, 0x82, 0xD3, 0x82, 0xD3, 0x82, 0xA3, 0x81, 0x69, 0x89, 0xF0, 0x90, 0xE0, 0x81, 0x46, 0x08, '8',
    '0',  'f',  'f',  'f',  'f',  0x83, 0x65, 0x83, 0x4C, 0x83, 0x58, 0x83, 0x67, 0x08, 'r',  0x82, 0xAA, 0x82,
    0xC8, 0x82, 0xA2, 0x82, 0xB6, 0x82, 0xA5, 0x81, 0x6A, 0x00};

CollisionShape HintBoxShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 8.0f, 0, 0, 0, 0, 0, 0};

// The 16-bit step of `from` toward `to` by at most `limit`.
int HintBoxTurn(int from, int to, int limit) {
    // The 16-bit cast picks the shorter way round: from 0xF000 to 0x1000 the difference wraps to
    // +0x2000, so a limit of 0x200 gives 0xF200. The result itself is not wrapped and may leave
    // the 16-bit range.
    const int diff = static_cast<std::int16_t>(to - from);
    return from + (diff > limit ? limit : diff < -limit ? -limit : diff);
}

KwVector HintBoxPosition(const Task* task) {
    return {task->work->position.x, task->work->position.y, task->work->position.z};
}

// The box's own models: a post with a reading board on top, and the board's
// panel, whose colour the display sets from the open level each frame.
GcColourModel HintBoxPost, HintBoxBoard, HintBoxPanel;
bool HintBoxModelsBuilt = false;

void HintBoxModelsBuild() {
    if (HintBoxModelsBuilt) return;
    HintBoxPost.Box(-1.0f, 0.0f, -1.0f, 1.0f, 9.0f, 1.0f, 0x806040FFu);
    HintBoxBoard.Box(-6.0f, 9.0f, -1.2f, 6.0f, 17.0f, 1.2f, 0x604830FFu);
    HintBoxPanel.Box(-5.0f, 10.0f, 1.2f, 5.0f, 16.0f, 1.6f, 0x000000FFu);
    HintBoxModelsBuilt = true;
}

// The body's five textures and the panel's one, from the stage's object textures.
KwTexName HintBoxBodyNames[5] = {{"sikake_02_128", 0, nullptr}, {"sikake_03_64", 0, nullptr},
                                 {"sikake_04_64", 0, nullptr},  {"sikake_11_64", 0, nullptr},
                                 {"sikake_12_64", 0, nullptr}};
KwTexName HintBoxPanelNames[1] = {{"sikake_12_64", 0, nullptr}};
KwTexList HintBoxLists[2] = {{HintBoxBodyNames, 5}, {HintBoxPanelNames, 1}};
int HintBoxListUsers = 0;  // boxes set up and not yet gone: the lists live while one does

void HintBoxDisplay(Task* task) {
    const auto* w = static_cast<const HintBoxWork*>(task->userData.pointer);
    if (!w || !task->work) return;
    HintBoxModelsBuild();
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    const TaskWork* tw = task->work;
    // The bob moves only the drawing; the task's position, which the reach test uses, stays put.
    kwTranslateMatrix(m, tw->position.x, tw->position.y + w->bob, tw->position.z);
    if (w->facing) kwRotateMatrixY(m, static_cast<Angle>(w->facing & 0xFFFF));
    kwSetTextureList(&HintBoxLists[0]);
    kwDrawGcModel(&HintBoxPost.model);
    kwDrawGcModel(&HintBoxBoard.model);
    kwSetTextureList(&HintBoxLists[1]);
    // The model keeps RGBA: the panel's grey as the display's ARGB asks.
    const std::uint32_t argb = HintBoxPanelColour(w);
    // 0xFF7F7F7F becomes 0x7F7F7FFF. One panel model serves each box in turn, so the colour has to
    // be written just before the draw.
    HintBoxPanel.colours[0] = argb << 8 | argb >> 24;
    kwDrawGcModel(&HintBoxPanel.model);
    kwPopMatrixStack();
}

void HintBoxDestruct(Task* task) {
    auto* w = static_cast<HintBoxWork*>(task->userData.pointer);
    if (!w) return;
    // The window goes before the record is freed, because it was created with the address of
    // w->window and clears that field when it ends.
    if (w->window) TaskFree(w->window);
    if (HintBoxListUsers > 0 && --HintBoxListUsers == 0)
        for (KwTexList& list : HintBoxLists) kwReleaseTextureList(&list);
    // A box that goes while its text holds the reader gives the controller back.
    if (task->work && task->work->mode == 3) ControllerEnable(task->work->id);
    MemFree(w, HintBoxSource, 60);
    task->userData.pointer = nullptr;
}

void HintBoxOpen(Task* task, HintBoxWork* w) {
    TaskWork* tw = task->work;
    w->open = 1.0f;
    if (w->window) TaskFree(w->window);
    // The sign and the fraction of the scale are dropped: -3.7 selects text 3. A number past the
    // table leaves text null and brings up the fallback, which is shown with language 0.
    const int n = static_cast<int>(std::fabs(tw->scale.x));
    const char* text = HintTextCount >= 0 && n < HintTextCount ? MsgTableText(HintTextTable, n) : nullptr;
    const bool fallback = !text;
    // Mode 3 and the disabled controller belong together: HintBoxDestruct gives the controller
    // back only when it finds mode 3.
    tw->mode = 3;
    ControllerDisable(tw->id);
    EfMsgWnd0CreateEx(1, fallback ? HintBoxFallbackText : text, 180, fallback ? 0 : TextLanguage, &w->window, 0);
    SeRequest(0x8013, task, 0, 0);
}

void HintBoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* tw = task->work;
    auto* w = static_cast<HintBoxWork*>(task->userData.pointer);
    if (!w) return;
    w->bob = std::sin(static_cast<float>(w->bobPhase) * 6.2831853f / 65536.0f) * 0.7f;
    const KwVector at = HintBoxPosition(task);
    switch (tw->mode) {
    case 0: tw->mode = 1; break;
    case 1: {
        // PlayerInSphere yields 0 for nobody, otherwise the player's index plus one.
        int inside = PlayerInSphere(&at, HintBoxReach);
        if (inside) {
            CharacterWork* cw = PlayerCharacterWorks[inside - 1];
            // Until the player has taken the read action, the box only renews the offer and drops
            // him for this frame, so the code below sees a reader only after the action was taken.
            if (cw && cw->takenIcon != HintBoxReadCode) {
                cw->actionIcon = HintBoxReadCode;
                inside = 0;
            }
        }
        if (tw->timer == 0 && inside && PlayerControl[inside - 1] != 0) {
            CharacterWork* cw = PlayerCharacterWorks[inside - 1];
            // Taking the action is used up here, so one press cannot open the text again after the
            // wait.
            if (cw) cw->takenIcon = 0;
            tw->id = static_cast<std::uint8_t>(inside - 1);
            tw->mode = 2;
        }
        break;
    }
    case 2:
        // With a player in reach the shared code below adds another 0.05, so the level climbs by
        // 0.1 a frame in this mode. While another message window is up the box stays here and does
        // not open its own.
        w->open += 0.05f;
        if (EfMsgWndCurrent) {
            w->bobPhase += 0x300;
        } else if (w->open >= 1.0f) {
            HintBoxOpen(task, w);
            w->bobPhase += 0x300;
        } else {
            w->bobPhase += 0x300;
        }
        break;
    case 3:
        if (EfMsgWndCurrent) {
            w->bobPhase += 0x300;
        } else {
            ControllerEnable(tw->id);
            // The next read is refused until this has run down to 0, though mode 1 already offers
            // the icon again.
            tw->timer = 30;
            tw->mode = 0;
        }
        break;
    default: break;
    }
    // Asked again because the result in mode 1 is zeroed there while the read is merely offered;
    // light and turning depend on nearness alone.
    const int inside = PlayerInSphere(&at, HintBoxReach);
    if (inside) {
        w->open = std::min(1.0f, w->open + 0.05f);
        if (w->open >= 1.0f) {
            if (CharacterWork* cw = PlayerCharacterWorks[inside - 1]) PlayerSetLookAt(cw, task, nullptr, 1);
            if (const TaskWork* reader = PlayerTaskWorks[tw->id]) {
                const float dx = reader->position.x - at.x, dz = reader->position.z - at.z;
                // Radians to 65536 units a turn, measured from +z toward +x: a reader straight
                // along +x gives about 0x4000.
                const int target = static_cast<int>(std::atan2(dx, dz) * 65536.0f / 6.2831853f);
                w->facing = HintBoxTurn(w->facing, target, 0x200);
            }
        }
    } else if (w->open > 0.0f) {
        w->open = std::max(0.0f, w->open - 0.05f);
    } else {
        // The box turns back to its placed angle only once the light is fully out. At 0x200 a
        // frame a half turn takes 64 frames.
        w->facing = HintBoxTurn(w->facing, tw->rotation[1], 0x200);
    }
    // The wait counts down only in frames where bit 0 of the collision flags is clear.
    if (tw->timer > 0 && tw->collision && !(tw->collision->flags & 1)) --tw->timer;
    ColliRegister(task);
}

} // namespace

const char* const HintBoxFallbackText = reinterpret_cast<const char*>(HintBoxFallbackBytes);

std::uint32_t HintBoxPanelColour(const HintBoxWork* w) {
    // The clamp matters because mode 2 can push the level above 1. A level of 0.5 gives 127, which
    // the multiplication copies into all three colour bytes: 0xFF7F7F7F.
    const int a = w ? std::clamp(static_cast<int>(w->open * 255.0f), 0, 255) : 0;
    return 0xFF000000u + static_cast<std::uint32_t>(a) * 0x010101u;
}

KwTexList* HintBoxTexList(int which) { return which == 0 || which == 1 ? &HintBoxLists[which] : nullptr; }

// The exec pointer identifies a box, so a task still waiting for its set-up, or one of another
// kind, gives null.
HintBoxWork* HintBoxOf(Task* task) {
    return task && task->exec == HintBoxExec ? static_cast<HintBoxWork*>(task->userData.pointer) : nullptr;
}

void ObjectHintBox(Task* task) {
    if (!task->work || ObjectRangeCheckDefault(task)) return;
    // The window pointer and the bob phase are not assigned below; they rely on the zeroed
    // allocation.
    auto* w = static_cast<HintBoxWork*>(MemCalloc(1, sizeof(HintBoxWork), HintBoxSource, 120));
    if (!w) return;  // tried again next frame
    task->userData.pointer = w;
    task->exec = HintBoxExec;
    task->destructor = HintBoxDestruct;
    task->display = HintBoxDisplay;
    // The first user loads both lists; the matching count down is in HintBoxDestruct.
    if (HintBoxListUsers++ == 0)
        for (KwTexList& list : HintBoxLists) TexListLoadByNames(&list);
    TaskWork* tw = task->work;
    tw->mode = 0;
    tw->subMode = 0;
    tw->timer = 0;
    ColliInit(task, &HintBoxShape, 1, 4);
    w->open = 0.0f;
    w->facing = tw->rotation[1];
}
