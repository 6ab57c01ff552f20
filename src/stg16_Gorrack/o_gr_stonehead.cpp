// The stone head: a heavy carved head that slides along a straight groove
// when a player grabs and pushes it. The placement task draws the groove and
// keeps the track; its child is the head, a solid, pushable land object with
// gravity, grinding sound and dust. Where the head was left is saved as a
// byte 1..255 in the placement status, so it comes back there.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Owned by the groove task. The head pointer is a link to the child, not ownership; HeadDestruct
// clears it, so the groove never follows a pointer to a head that is gone.
struct StoneHeadWork {
    StoneHeadTrack track;
    Task* head;
};

// Owned by the head task: its claimed land slot and the size factor k, which scales model, land,
// hit shapes and dust alike.
struct HeadWork {
    MovableLandSlot* slot;
    float k;
};

StoneHeadWork* TrackOf(const Task* task) { return task ? static_cast<StoneHeadWork*>(task->userData.pointer) : nullptr; }
HeadWork* HeadOf(const Task* task) { return task ? static_cast<HeadWork*>(task->userData.pointer) : nullptr; }
float HeadSize(const TaskWork* w) { return w->scale.x + 1.0f; }

// The task position lies in front of the stone, where the pusher stands; this gives the stone's
// own foot, 12 * k back along the heading. With k = 1 and heading 0 that is z - 12.
KwVector BasePoint(const TaskWork* w, float k) {
    const Angle h = static_cast<Angle>(w->rotation[1]);
    return {w->position.x - 12.0f * k * kwGetSine(h), w->position.y, w->position.z - 12.0f * k * kwGetCosine(h)};
}

// The land slot is given back before the block that holds it is freed. The parent is updated only
// if it still has its work, as GrooveDestruct clears that pointer.
void HeadDestruct(Task* task) {
    if (HeadWork* hw = HeadOf(task)) {
        LandObjectTaskRelease(task, hw->slot);
        MemFree(hw, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
    if (StoneHeadWork* sw = TrackOf(task->parent))
        if (sw->head == task) sw->head = nullptr;
}

// Order matters here: clamp to the track, line up the pusher, apply the physics, then move the
// land and measure how far the stone went for sound and dust.
void HeadExec(Task* task) {
    TaskWork* w = task->work;
    HeadWork* hw = HeadOf(task);
    const StoneHeadWork* sw = TrackOf(task->parent);
    if (!hw || !sw) return;
    // Taken before the track and gravity act, so the move measured below covers both of them.
    const KwVector b0 = BasePoint(w, hw->k);
    const KwVector held = StoneHeadConstrain(sw->track, {w->position.x, w->position.y, w->position.z});
    w->position = {held.x, held.y, held.z};
    if (ColliWasHit(task) && ColliFindPlayerHit(task)) {
        int carrier = -1;
        // The loop does not stop at the first match, so if both players hold the head, player 2 is
        // taken.
        for (int p = 0; p < 2; ++p)
            if (PlayerCharacterWorks[p] && PlayerCharacterWorks[p]->heldObject == task) carrier = p;
        // Nobody holds it: player 2, when there is one.
        if (carrier < 0 && PlayerTaskWorks[1]) carrier = 1;
        if (carrier >= 0 && PlayerTaskWorks[carrier]) {
            const Angle h = static_cast<Angle>(w->rotation[1]);
            // Converts the head's heading to the player's angle convention. A heading of 0 gives
            // 0x4000 - 0x8000, which wraps to 0xC000; 0x4000 gives 0x8000.
            const Angle facing = static_cast<Angle>((0x4000 - (h ^ 0x8000)) & 0xFFFF);
            TaskWork* pw = PlayerTaskWorks[carrier];
            pw->rotation[0] = pw->rotation[2] = 0;
            pw->rotation[1] = facing;
            // The player's facing is kept in two places, the task rotation and the velocity work;
            // both are set so that they agree.
            if (VelocityWork* v = PlayerVelocityWorks[carrier]) PlayerVelocityOf(v)->angles[1] = facing;
            PlayerSetPosition(carrier, w->position.x + kwGetSine(h), w->position.y, w->position.z + kwGetCosine(h));
        }
    }
    ObjectMoveWithGravityHeavy(task);
    const KwVector b1 = BasePoint(w, hw->k);
    const KwVector move = {b1.x - b0.x, b1.y - b0.y, b1.z - b0.z};
    // The solid land follows the stone after the physics, at the same foot point HeadDisp draws
    // it, so what players see and what they bump into stay together.
    GorrackLandPlace(hw->slot, b1);
    GorrackNearFlag(w, b1, 38.3f);
    // The squared length is compared, so movement under about 0.03 units counts as standing still
    // and the grinding sound stops.
    if (move.x * move.x + move.y * move.y + move.z * move.z > 0.001f) {
        SeRequest(5, task, 0, 0);
        SeSetVolume(task, -1, 127);
        if (GorrackRandom() < 0.05f) {
            const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
            DustPtclBoxRingBrown(&b1, 11.0f * hw->k, 11.0f * hw->k, angles, 4.0f, 1.0f, 0.1f);
        }
    } else {
        SeStopByOwner(task);
    }
}

void HeadDisp(Task* task) {
    const TaskWork* w = task->work;
    const HeadWork* hw = HeadOf(task);
    if (!hw) return;
    const KwVector b = BasePoint(w, hw->k);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), b.x, b.y, b.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(GorrackObjTexList());
    GorrackDrawScaled(GorrackModels().head.model(), hw->k);
    kwPopMatrixStack();
}

// Builds the head from its parent's placement. It needs the parent's track to be ready; without
// it, or without memory, the task gets no functions and does nothing.
void HeadInit(Task* task) {
    Task* parent = task->parent;
    StoneHeadWork* sw = TrackOf(parent);
    if (!sw || !parent->work) return;
    auto* hw = static_cast<HeadWork*>(MemCalloc(1, sizeof(HeadWork), __FILE__, __LINE__));
    if (!hw) return;
    task->userData.pointer = hw;
    task->exec = HeadExec;
    task->display = HeadDisp;
    task->destructor = HeadDestruct;
    TaskWork* w = task->work;
    const TaskWork* pw = parent->work;
    for (int i = 0; i < 3; ++i) w->rotation[i] = pw->rotation[i];
    w->scale = pw->scale;
    hw->k = HeadSize(pw);
    const std::uint8_t saved = parent->setStatus ? parent->setStatus->state : 0;
    // A saved byte of 0 means nothing was saved, so the start comes from the low byte of the
    // placement's z rotation: 0x0180 gives place 128.
    const int place = saved ? saved : (pw->rotation[2] & 0xFF);
    const KwVector at = StoneHeadPlace(sw->track, place);
    w->position = {at.x, at.y, at.z};
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    hw->slot = GorrackLandClaim(task, GorrackModels().headLand, {hw->k, hw->k, hw->k}, angles, 0x48000081u, "stone head");
    GorrackLandPlace(hw->slot, BasePoint(w, hw->k));
    const float k = hw->k;
    // The cylinder surrounds the task position and the box covers the stone behind it. At k = 1
    // the box centre is 12 back, the same as BasePoint, and its sides are 0.1 short of the full
    // half size of 10.
    const CollisionShape shapes[2] = {
        {15, ColliFormCylinder, 0x70, 0xE0, 0, {0.0f, 10.0f * k, 0.0f}, 6.66667f * k, 10.0f * k, 0.0f, 0, 0, 0, 0},
        {14, ColliFormBox, 0x77, 0xE0, 0x2000, {0.0f, 10.0f * k - 0.1f, -10.0f * k - 2.0f}, 10.0f * k - 0.1f,
         10.0f * k - 0.1f, 10.0f * k - 0.1f, 0, 0, 0, 0}};
    ColliInit(task, shapes, 2, 4);
    w->objectClass = 11;
    w->flags |= 0x40;
}

void GrooveDisp(Task* task) {
    const TaskWork* w = task->work;
    const float k = HeadSize(w);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // Width follows the size while length also follows scale.y, and depth stays as modelled: size
    // 2 with a scale.y of 3 gives 2, 1 and 8.
    kwScaleCurrentMatrix(k, 1.0f, k * (1.0f + w->scale.y));
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().groove.model());
    kwPopMatrixStack();
}

// The head's place is saved from here, which works only while the child is alive; if it has gone
// already, the status keeps its former byte.
void GrooveDestruct(Task* task) {
    StoneHeadWork* sw = TrackOf(task);
    if (!sw) return;
    if (sw->head && sw->head->work && task->setStatus)
        task->setStatus->state = StoneHeadSave(sw->track, sw->head->work->position.x, sw->head->work->position.z);
    MemFree(sw, __FILE__, __LINE__);
    task->userData.pointer = nullptr;
}

} // namespace

void ObjectGrStoneHead(Task* task) {
    TaskWork* w = task->work;
    if (GorrackOtherHalf(&w->position)) {
        TaskMarkFree(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    auto* sw = static_cast<StoneHeadWork*>(MemCalloc(1, sizeof(StoneHeadWork), __FILE__, __LINE__));
    if (!sw) {
        TaskMarkFree(task);
        return;
    }
    task->userData.pointer = sw;
    // Filled in before the child is created, because HeadInit reads the track to place the head.
    sw->track = StoneHeadTrackOf({w->position.x, w->position.y, w->position.z}, static_cast<Angle>(w->rotation[1]),
                                 HeadSize(w), w->scale.y);
    Task* head = TaskCreateChild(TaskWithWork | TaskWithVelocityWork | TaskWithExtraWork, HeadInit, task);
    if (!head) {
        // The destructor is not installed yet at this point, so the block has to be freed by hand.
        MemFree(sw, __FILE__, __LINE__);
        task->userData.pointer = nullptr;
        TaskMarkFree(task);
        return;
    }
    sw->head = head;
    task->exec = GorrackPlainExec;
    task->display = GrooveDisp;
    task->destructor = GrooveDestruct;
}

// Null is accepted, and the result is also null for a placement without its work or one whose head
// has gone.
Task* GorrackStoneHeadOf(const Task* placement) {
    const StoneHeadWork* sw = TrackOf(placement);
    return sw ? sw->head : nullptr;
}
