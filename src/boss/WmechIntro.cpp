// The guard robot's intro overlay (its name typed letter by letter, the
// title pieces fading in, the data sheet revealed by a scan line), the
// take-off roar, and the camera helpers around the robots' attacks.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwSprite.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/boss/WmechInternal.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs the intro overlay and the lift roar as small tasks under a robot, and sets a few camera
// values directly. An idle root task holds the screen position, and up to three children placed
// relative to it each pair an update that moves a counter with a late display that draws from it.
// The roar is a separate task: WmechLiftRoarTask points to the one alive, is set on creation and
// cleared by the destructor, and WmechLiftRoarRelease switches it from its first phase to its
// second.
Task* WmechLiftRoarTask = nullptr;

namespace {

constexpr std::uint8_t GlyphSpace = 0x13;
constexpr std::uint8_t GlyphEnd = 0x14;

// The letters of "wmech_title_mojitex", in archive order.
enum : std::uint8_t { GS, GT, GO, GM, GP, GR, GC, GH, GE, GL, GV, GA, GK };
// Letter widths in screen units (the 19 letters; the last ones are spares).
const std::uint8_t GlyphWidths[WmechMojiTextures] = {12, 12, 13, 15, 12, 12, 12, 13, 11, 11,
                                                     13, 13, 13, 12, 12, 12, 12, 12, 12};
// Name strings: (glyph, frames to the next letter) pairs, ended by GlyphEnd.
const std::uint8_t NameStompor[] = {GS, 4, GT, 4, GO, 4, GM, 4, GP, 4, GO, 4, GR, 4, GlyphEnd, 0};
const std::uint8_t NameScorchel[] = {GS, 4, GC, 4, GO, 4, GR, 4, GC, 4, GH, 4, GE, 4, GL, 4, GlyphEnd, 0};
const std::uint8_t NameMorvask[] = {GM, 4, GO, 4, GR, 4, GV, 4, GA, 4, GS, 4, GK, 4, GlyphEnd, 0};
const std::uint8_t* const Names[3] = {NameStompor, NameScorchel, NameMorvask};

// The updates stop for a freeze or a mini event, but the displays test only the mini event, so a
// frozen overlay stays on screen unchanged.
bool OverlayHeld() { return GameFreeze || MiniEventRunning; }

void Sprite2D(KwTexList* list, int texture, float x, float y, float width, float height, float z, float v1,
              std::uint32_t flags) {
    KwTexAnim frame = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), 0, 0, 0, 0, 255,
                       static_cast<std::int16_t>(255.0f * v1), static_cast<std::int16_t>(texture), 0};
    KwSprite sprite = {{x, y, 0.0f}, 1.0f, 1.0f, 0, list, &frame};
    kwDrawSprite2D(0, &sprite, z, flags);
}

// ---- Name line: subMode the letters shown, timer, id the kind; the current
// entry hangs from the user word.

void NameExec(Task* task) {
    if (OverlayHeld()) return;
    TaskWork* w = task->work;
    const auto* entry = static_cast<const std::uint8_t*>(task->userData.pointer);
    // The pointer is never moved past the end entry, so once its wait has run out each update
    // leaves here.
    if (!entry || (entry[0] == GlyphEnd && w->timer == 0)) return;
    if (w->timer > 0) --w->timer;
    if (w->timer != 0 || entry[0] == GlyphEnd) return;
    if (entry[0] != GlyphSpace) {
        SeRequest(2, nullptr, 0, 0);
        SeSetVolume(nullptr, 2, -10);
        SeSetPan(nullptr, 2, 30);
    }
    ++w->subMode;
    // With waits of 4 the letters come on running updates 1, 5, 9 and so on, so a seven-letter
    // name is complete on update 25.
    w->timer = entry[1];
    task->userData.pointer = const_cast<std::uint8_t*>(entry + 2);
}

void NameDisp(Task* task) {
    if (MiniEventRunning) return;
    const TaskWork* w = task->work;
    const std::uint8_t* name = Names[w->id];
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    float x = w->position.x;
    for (int i = 0; i < w->subMode && name[2 * i] != GlyphEnd; ++i) {
        const std::uint8_t g = name[2 * i];
        // A glyph without a texture, such as the space, draws nothing and moves on by 8 + 2 units.
        const float width = g < WmechMojiTextures ? GlyphWidths[g] : 8.0f;
        if (g < WmechMojiTextures)
            Sprite2D(&WmechMojiTexList, g, x, w->position.y, 16.0f, 16.0f, w->position.z + 0.01f * static_cast<float>(i),
                     1.0f, kKwSpriteTranslucent);
        x += width + 2.0f;
    }
    EffFogSwitch(true);
}

// ---- Title strip: scale x the alpha, scale y its step, id the kind.

void StripExec(Task* task) {
    if (OverlayHeld()) return;
    TaskWork* w = task->work;
    w->scale.x = std::min(1.0f, w->scale.x + w->scale.y);
}

void StripDisp(Task* task) {
    if (MiniEventRunning) return;
    const TaskWork* w = task->work;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    SetConstantMaterialColor(w->scale.x, 1.0f, 1.0f, 1.0f);
    // Texture 0 of the list is the data sheet, so the eight pieces, 256 units wide together, start
    // at 1.
    for (int i = 0; i < 8; ++i)
        Sprite2D(&WmechTitleTexLists[w->id], 1 + i, w->position.x + 32.0f * static_cast<float>(i), w->position.y, 32.0f,
                 18.0f, w->position.z, 1.0f, kKwSpriteTranslucent | kKwSpriteMaterialColour);
    // The constant colour is shared drawing state; left as it was, the strip's fade would carry
    // over to later users of it.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EffFogSwitch(true);
}

// ---- Data sheet: scale x the scan value, scale y the second counter, id the kind.

void SheetExec(Task* task) {
    if (OverlayHeld()) return;
    TaskWork* w = task->work;
    w->scale.x += 1.0f;
    w->scale.y += 1.0f;
    // From -78 and by 1 per update the value passes 256 on update 335; TaskFree then takes this
    // function's place for the next update.
    if (w->scale.x > 256.0f) {
        task->exec = TaskFree;
        return;
    }
    SeRequestTimed(3, task, 1, 0, 2);
    SeSetVolume(task, 3, -60);
    SeSetPan(task, 3, 60);
}

void SheetDisp(Task* task) {
    if (MiniEventRunning) return;
    const TaskWork* w = task->work;
    // The rows above the scan line show; the line moves down a row a frame.
    const float rows = std::clamp(w->scale.x, 0.0f, 78.0f);
    if (rows <= 0.0f) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    // Height and v1 grow together, so the picture is cropped and not squeezed: 39 rows show the
    // upper half of the texture.
    Sprite2D(&WmechTitleTexLists[w->id], 0, w->position.x, w->position.y, 256.0f, rows, w->position.z, rows / 78.0f,
             kKwSpriteTranslucent);
    EffFogSwitch(true);
}

// The scan sound is requested with the task as its owner, which lets it be stopped here by that
// owner alone.
void SheetDestruct(Task* task) { SeStopByOwner(task); }

// The offset is added to the root's position once, so moving the root later does not carry the
// child along. Null means this piece is missing, and the caller goes on with the others.
Task* OverlayChild(Task* root, TaskFunc exec, TaskFunc disp, float dx, float dy, int kind) {
    Task* t = TaskCreateChild(TaskWithWork, exec, root);
    if (!t) return nullptr;
    if (!t->work) {
        t->exec = TaskFree;
        return nullptr;
    }
    TaskWork* w = t->work;
    w->position = {root->work->position.x + dx, root->work->position.y + dy, root->work->position.z};
    w->id = static_cast<std::uint8_t>(kind);
    t->displayLate = disp;
    t->destructor = EmptyFunc;
    return t;
}

// ---- Roar: mode 0 crouch, 1 lift; timer; the pitch word in rotation[0];
// scale x the volume.

void RoarDestruct(Task* task) {
    // Without this, WmechLiftRoarCreate would refuse every later roar and WmechLiftRoarRelease
    // would write to a freed task.
    if (WmechLiftRoarTask == task) WmechLiftRoarTask = nullptr;
}

void RoarExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        // The pitch word climbs from -0x600 and reaches 0 after 48 updates; the volume follows it
        // from about -3.8 up to 0.
        if (w->rotation[0] < 0) w->rotation[0] += 0x20;
        w->scale.x = static_cast<float>(w->rotation[0]) * 0.0025f;
    } else {
        w->scale.x -= 0.4f;
    }
    SeRequestTimed(5, task, 1, 0, 5);
    SeSetVolume(task, 5, static_cast<int>(w->scale.x));
    SeSetPitch(task, 5, w->rotation[0]);
    if (w->timer > 0) --w->timer;
    // The count runs through both phases and the release does not restart it, so the roar lasts
    // 240 unfrozen updates, released or not.
    if (w->timer == 0) task->exec = TaskFree;
}

} // namespace

Task* WmechIntroOverlayCreate(Task* robot, int kind, const KwVector* screen) {
    // The kind indexes Names and WmechTitleTexLists in the children, which do not check it again.
    if (!robot || !screen || kind < 0 || kind > 2) return nullptr;
    Task* root = TaskCreateChild(TaskWithWork, EmptyFunc, robot);
    if (!root) return nullptr;
    if (!root->work) {
        root->exec = TaskFree;
        return nullptr;
    }
    root->destructor = EmptyFunc;
    root->work->position = WmechTv(*screen);
    if (Task* name = OverlayChild(root, NameExec, NameDisp, 0.0f, 16.0f, kind)) {
        name->userData.pointer = const_cast<std::uint8_t*>(Names[kind]);
        name->work->timer = 1;
    }
    if (Task* strip = OverlayChild(root, StripExec, StripDisp, -8.0f, 32.0f, kind)) {
        // From 0 by 0.008 per update the strip is fully opaque after about 125 updates.
        strip->work->scale = {0.0f, 0.008f, 0.0f};
    }
    if (Task* sheet = OverlayChild(root, SheetExec, SheetDisp, 0.0f, 55.0f, kind)) {
        // The negative start is a delay: the first row shows on update 79.
        sheet->work->scale = {-78.0f, 0.0f, 0.0f};
        sheet->destructor = SheetDestruct;
    }
    return root;
}

void WmechLiftRoarCreate(Task* robot) {
    // One roar serves all robots; while it lives, a further call does nothing.
    if (WmechLiftRoarTask || !robot) return;
    Task* task = TaskCreateChild(TaskWithWork, RoarExec, robot);
    if (!task) return;
    if (!task->work) {
        task->exec = TaskFree;
        return;
    }
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 240;
    w->rotation[0] = -0x600;
    w->scale.x = static_cast<float>(-0x600) * 0.0025f;
    task->destructor = RoarDestruct;
    WmechLiftRoarTask = task;
}

void WmechLiftRoarRelease() {
    if (!WmechLiftRoarTask || !WmechLiftRoarTask->work) return;
    TaskWork* w = WmechLiftRoarTask->work;
    // Mode 1 no longer derives the volume from the pitch, so both are set here: the volume starts
    // at 30 and falls by 0.4 per update while the pitch holds at 0x100.
    w->scale.x = 30.0f;
    w->rotation[0] = 0x100;
    w->mode = 1;
}

void WmechLandingShake(const KwVector* point) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!point || !p1) return;
    const KwVector d = EffSub(WmechKw(p1->position), *point);
    CameraBlocks[0].shakeMode = 1;
    CameraBlocks[0].shakeTimer = 5;
    // A distance of 100 units gives an amplitude of 0.5.
    CameraBlocks[0].shakeAmplitude = EffLength(d) / 200.0f;
}

void WmechCamFrameWide() {
    CameraSetBossPointGoals(0, 100.0f, 100.0f, 0.2f);
    if (CameraBossPointWork[0]) CameraBossPointWork[0]->record.trackPlayer = 0;
}

void WmechCamFrameNormal() { CameraSetBossPointGoals(0, 15.0f, 30.0f, 0.5f); }
