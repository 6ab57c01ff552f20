// The kiln whose door only a treasure hunter's strike opens: after a short
// delay the door swings open to 0x4200 and stops blocking; it never closes.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

namespace {

// The door box first: its flag word turns 0x10 when the door opens.
const CollisionShape SvKilnShapes[3] = {
    {0x20, ColliFormBox, 0x77, 0x00, 0x400, {0, 6, 18}, 11, 6, 1, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 37.5f, 4}, 5, 10.5f, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 26, 4}, 14, 0, 0, 0, 0, 0, 0},
};

constexpr KwVector SvKilnDoorNode = {0.0f, 15.691f, 19.994f};

// A strike of a treasure hunter (characters 4 and 5) in one of the actions 72 to 76.
bool SvKilnStruck(Task* task) {
    ColliHitCursorReset();
    while (CollisionHit* hit = ColliFindPlayerHit(task)) {
        if (!hit->other) break;
        const int player = PlayerIndexOfTask(hit->other);
        const int character = PlayerCharacterOfTask(hit->other);
        const TaskWork* pw = PlayerTaskWorkAt(player);
        if ((character == 4 || character == 5) && pw && pw->mode >= 72 && pw->mode <= 76) return true;
    }
    return false;
}

void SvKilnExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    SulvaneLandRetry(&work->land, task);
    if (w->subMode == 1) {
        if (w->timer == 0) {
            w->subMode = 2;
            w->timer = 0;
            if (w->collision && w->collision->shapes) w->collision->shapes[0].flags |= 0x10u;
        } else {
            --w->timer;
        }
    } else if (w->subMode == 2) {
        w->timer = static_cast<std::uint16_t>(w->timer + 0x100 > 0x4200 ? 0x4200 : w->timer + 0x100);
    } else if (w->flags & 0x4u) {
        w->flags &= static_cast<std::uint16_t>(~0x4u);
        if (SvKilnStruck(task)) {
            w->subMode = 1;
            w->timer = 8;
        }
    }
    ColliRegister(task);
    SulvaneLandNearFlag(task, &work->land);
}

void SvKilnDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::int32_t yOnly[3] = {0, w->rotation[1], 0};
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, yOnly);
    EpDrawModel(SulvaneModel(SvKiln).drawn);
    kwTranslateMatrix(kwGetCurrentMatrix(), SvKilnDoorNode.x, SvKilnDoorNode.y, SvKilnDoorNode.z);
    if (w->timer != 0) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->timer));
    EpDrawModel(SulvaneModel(SvKilnDoor).drawn);
    kwPopMatrixStack();
}

} // namespace

void ObjectSvMikiln(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    const std::int32_t yOnly[3] = {0, w->rotation[1], 0};
    if (!SulvaneWorkCreate(task, SvKiln, yOnly)) return;
    task->display = SvKilnDisplay;
    task->exec = SvKilnExec;
    w->subMode = 0;
    w->timer = 0;
    // The record keeps its own copy of the shapes: the door's flag word changes when it opens.
    ColliInit(task, SvKilnShapes, 3, 4);
}
