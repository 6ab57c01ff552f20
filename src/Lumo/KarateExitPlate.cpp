// The exit plate: beside the versus selection of a visit that came from the
// front end, a small plate with the top menu's back label at the lower left
// says that backing out leaves the hall. It fades in, pulses while the
// selection's cursor stands on the selection's back item and fades out at the
// flow's next signal.
#include "src/Lumo/Karate.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwSprite.h"

#include <algorithm>

namespace {

// The exit plate's rows, laid out as the menu lists' rows: plate frame, label
// frame, row id (255 the back row), plate size, label place, plate centre.
struct KarateExitRow {
    std::int8_t plateFrame, labelFrame;
    std::uint8_t id;
    std::int16_t plateWidth, plateHeight;
    float labelX, labelY, centreX, centreY;
};
static_assert(sizeof(KarateExitRow) == 24);
constexpr KarateExitRow KarateExitPlateRows[2] = {
    {31, 34, 255, 100, 32, 132.0f, 382.0f, 168.0f, 392.0f},
    {21, 20, 255, 120, 36, 124.0f, 380.0f, 168.0f, 392.0f},
};

// Frames 20 to 23 and 31 to 34 of the karate menu sheet: the back labels and
// the small and back plates (the plates carry the sprite colour flag).
constexpr std::uint32_t KarateExitTranslucent = kKwSpriteTranslucent | kKwSpriteTranslucent2D;
KwTexAnim KarateExitFrames[35] = {};
bool KarateExitFramesMade = false;

void KarateExitMakeFrames() {
    if (KarateExitFramesMade) return;
    KarateExitFramesMade = true;
    // Texture windows on the menu sheet (texture 1 of the list), in 1/256.
    KarateExitFrames[20] = {88, 24, 0, 0, 0, 160, 88, 184, 1, 0};
    KarateExitFrames[21] = {12, 36, 0, 0, 0, 192, 12, 228, 1, 0};
    KarateExitFrames[22] = {96, 36, 0, 0, 12, 192, 108, 228, 1, 0};
    KarateExitFrames[23] = {12, 36, 0, 0, 108, 192, 120, 228, 1, 0};
    KarateExitFrames[31] = {12, 32, 0, 0, 128, 192, 140, 224, 1, 0};
    KarateExitFrames[32] = {68, 32, 0, 0, 140, 192, 208, 224, 1, 0};
    KarateExitFrames[33] = {12, 32, 0, 0, 208, 192, 220, 224, 1, 0};
    KarateExitFrames[34] = {72, 20, 0, 0, 128, 160, 200, 180, 1, 0};
}

bool KarateExitColoured(int frame) { return (frame >= 21 && frame <= 23) || (frame >= 31 && frame <= 33); }

void KarateExitDraw(int frame, float x, float y, float scale, float depth, float colour) {
    KwSprite sprite = {};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = sprite.scaleY = scale;
    sprite.texList = KarateScreenTexList();
    sprite.anim = KarateExitFrames;
    std::uint32_t flags = KarateExitTranslucent;
    if (KarateExitColoured(frame)) {
        flags |= kKwSpriteMaterialColour;
        for (float& c : kwConstantMaterialColour) c = colour;
    }
    kwDrawSprite2D(frame, &sprite, depth, flags);
    for (float& c : kwConstantMaterialColour) c = 0.0f;
}

} // namespace

Task* KarateExitPlateCreate(Task* flow) {
    if (!flow) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, KarateExitPlateExec, flow);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->displayOverFade = KarateExitPlateDisplay;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
    task->work->id = 1;
    task->work->flags = 0;
    return task;
}

void KarateExitPlateExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || !KarateMain || !KarateMainTask || !KarateMainTask->work) return;
    const std::uint8_t state = w->mode;
    switch (state) {
    case 0:
        w->scale.z = 0.0f;
        w->scale.x = 1.0f;
        w->mode = 1;
        break;
    case 1:
        w->scale.z += 0.05f;
        if (w->scale.z > 1.0f) {
            w->scale.z = 1.0f;
            w->mode = 2;
        }
        break;
    case 2:
        if (KarateMainTask->work->flags & KarateCursorOnBack) {
            w->flags |= KarateExitPulsing;
            w->rotation[1] += 0x600;
            w->scale.x = 1.0f + 0.02f * (kwGetSine(w->rotation[1]) + 1.0f);
        } else {
            w->rotation[1] = 0;
            w->scale.x = 1.0f;
            w->flags &= ~KarateExitPulsing;
        }
        if (KarateMain->signal != 0) w->mode = 3;
        break;
    case 3:
        w->scale.z -= 0.05f;
        if (w->scale.z < 0.0f) {
            task->exec = TaskFree;
            return;
        }
        break;
    default: break;
    }
    if (state != 2) KarateMain->busy = 1;
}

float KarateExitPlateColour(const TaskWork* w) {
    const bool pulsing = (w->flags & KarateExitPulsing) != 0;
    switch (w->mode) {
    case 1: return w->scale.z;
    case 2: return pulsing ? 1.0f : 0.7f;
    case 3: return pulsing ? w->scale.z : std::min(0.7f, w->scale.z);
    default: return 0.7f;
    }
}

void KarateExitPlateDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w || w->id > 1) return;
    KarateExitMakeFrames();
    const KarateExitRow& row = KarateExitPlateRows[w->id];
    const float s = w->scale.x, colour = KarateExitPlateColour(w);
    float x = row.centreX - row.plateWidth * s * 0.5f;
    const float y = row.centreY - 0.96f * row.plateHeight * s * 0.5f;
    for (int piece = 0; piece < 3; ++piece) {
        const int frame = row.plateFrame + piece;
        KarateExitDraw(frame, x, y, s, -5.02f, colour);
        x += KarateExitFrames[frame].width * s;
    }
    KarateExitDraw(row.labelFrame, row.labelX, row.labelY, 1.0f, -5.0f, 1.0f);
}
