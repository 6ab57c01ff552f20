// The warp hole: a hole in the ground that takes a hunter who digs into it to
// another basin. The screen fades to black, the hunter is put down at the
// destination facing the placed heading, earth clods fly up round him, and the
// screen fades in again. The HUD is hidden and the pause locked meanwhile.
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

namespace {

// The hole's own record (the fourth work record): the warp counter and the
// heading at the destination, in a view of their own rather than in spare
// words of the task.
struct WarpView {
    std::int32_t counter;
    std::int32_t heading;
    std::int32_t look;
    std::int32_t spare;
};
WarpView* WarpViewOf(Task* task) { return task && task->auxWork ? TaskWorkView<WarpView>(task->auxWork) : nullptr; }
const WarpView* WarpViewOf(const Task* task) {
    return task && task->auxWork ? TaskWorkView<const WarpView>(task->auxWork) : nullptr;
}

constexpr int WarpMoveFrame = 75;
constexpr int WarpEndFrame = 116;

// A ring of 32 clods round the point through the stage's dust slot.
void WarpClodRing(const KwVector& at) {
    if (!StageHooks.dust) return;
    for (std::int32_t a = static_cast<std::int32_t>(SaltmereRandom() * 2048.0f); a < 65536; a += 2048) {
        const float r1 = SaltmereRandom(), r2 = SaltmereRandom(), r3 = SaltmereRandom();
        const KwVector v = {kwGetSine(a) * r1, r2, kwGetCosine(a) * r3};
        StageHooks.dust(&at, &v, 1.0f);
    }
}

void WarpRestore() {
    HudVisible = 1;
    PauseForbidden = 0;
}

// A hole freed in the middle of a warp gives the HUD and the pause back.
void WarpDestruct(Task* task) {
    const WarpView* v = WarpViewOf(task);
    if (v && v->counter > 0) WarpRestore();
}

void WarpMove(const TaskWork* w, const WarpView* v) {
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector to = {w->scale.x, w->scale.y, w->scale.z};
    PlayerSetPosition(0, to.x, to.y, to.z);
    CameraResetToPlayer(0, to);
    PlayerForceAction(0, 15, 0);
    const Angle heading = static_cast<Angle>((0x4000 - v->heading) & 0xFFFF);
    p->rotation[0] = p->rotation[2] = 0;
    p->rotation[1] = heading;
    if (VelocityWork* vel = PlayerVelocityWorks[0]) PlayerVelocityOf(vel)->angles[1] = heading;
    for (int i = 0; i < 2; ++i)
        if (PlayerTaskWorks[i]) LightSetPlayerLight(i, LightScreen);
    FadeColor = 0xFF000000u;
    if (!StageHooks.dust) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    WarpClodRing(at);
    KwVector up = {0.0f, 1.0f, 0.0f};
    CalcVectorLocalToWorld(p, &up);
    StageHooks.dust(&at, &up, 1.0f);
}

} // namespace

int WarpSize(std::int32_t rotationX) {
    static constexpr int sizes[3] = {60, 50, 40};
    return sizes[(rotationX & 15) % 3];
}

int WarpCounter(const Task* task) {
    const WarpView* v = WarpViewOf(task);
    return v ? v->counter : 0;
}

bool WarpDigTrigger(int action, float depth) { return action >= 65 && action <= 67 && depth >= 10.0f; }

void ObjectSmWarp(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!task->auxWork) task->auxWork = TaskAllocWork4();
    WarpView* v = WarpViewOf(task);
    if (!v) {
        TaskFree(task);
        return;
    }
    *v = {};
    task->display = WarpDisp;
    task->exec = WarpExec;
    task->destructor = WarpDestruct;
    v->heading = w->rotation[2];
    w->rotation[2] = 0;
    const int size = WarpSize(w->rotation[0]);
    w->rotation[0] &= 0x1F;
    v->look = (w->rotation[0] >> 4) & 1;
    w->id = static_cast<std::uint8_t>(size);
    const float f = static_cast<float>(size) / 60.0f;
    const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, -10.0f * f, 0.0f},
                                  10.0f * f, 10.0f * f, 10.0f * f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
}

void WarpExec(Task* task) {
    WarpView* v = WarpViewOf(task);
    if (!v) return;
    TaskWork* w = task->work;
    if (v->counter == 0 && ObjectRangeCheckDefault(task)) return;
    if (v->counter >= 1) {
        const int c = ++v->counter;
        if (c < 76) {
            FadeOutStep();
            if ((c == 59 || c == 67) && StageHooks.dust) WarpClodRing({w->scale.x, w->scale.y, w->scale.z});
        } else {
            FadeInStep();
        }
        if (c == WarpMoveFrame) WarpMove(w, v);
        if (c == WarpEndFrame) {
            WarpRestore();
            v->counter = 0;
        }
    } else if (ColliWasHit(task)) {
        // Player 1 may be gone (a miss): then nothing digs. The hunter's dig
        // depth counts downward from 0 at the surface.
        const CollisionHit* hit = ColliFindPlayerHit(task);
        const TaskWork* p = PlayerTaskWorks[0];
        const CharacterWork* cw = PlayerCharacterWorks[0];
        const bool hunter = p && cw && (cw->characterId == 4 || cw->characterId == 5);
        const GrumbolsWork* gw = hunter ? static_cast<const GrumbolsWork*>(cw) : nullptr;
        if (hit && hit->other && gw && WarpDigTrigger(p->mode, -gw->digDepth)) {
            HudVisible = 0;
            PauseForbidden = 1;
            v->counter = 1;
        }
    }
    ColliRegister(task);
}

void WarpDisp(Task* task) {
    const TaskWork* w = task->work;
    const WarpView* v = WarpViewOf(task);
    const float f = static_cast<float>(w->id) / 60.0f;
    const int look = v ? v->look : 0;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + 0.3f, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(f, f, 1.0f);
    kwSetTextureList(SaltmereWarpTexList(look));
    kwDrawChunkModel(SaltmereWarpModel(look));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}
