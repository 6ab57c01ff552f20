// The walkers' gun: bullets and bazooka shells as collision objects, the
// glowing tracer segments of the laser shots, ricochets off class-8 targets
// and the thin sight line of a walker taking aim.
#include "src/OBJECT/WalkerFx.h"

#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cstring>

// ---- Tracer segments ----

std::uint32_t WalkerTracerColour(int kind, int entry) {
    // Alpha drops by 16 per entry: entry 0 gives 255, entry 14 gives 31. An entry outside 0 to 14
    // gives alpha 0, while the colour part stays the same.
    const std::uint32_t alpha = entry >= 0 && entry < 15 ? 255u - 16u * static_cast<std::uint32_t>(entry) : 0u;
    return (alpha << 24) | (kind ? 0xEFFFFFu : 0xCF9F76u);
}

void WalkerTracerStep(Task* task) {
    WalkerTracerWork* w = WalkerEffOf<WalkerTracerWork>(task);
    // The timer is raised first, so a segment started at 0 is freed on its 14th update and the
    // draw sees timers 0 to 13 at most. That keeps the highest entry asked of the colour table,
    // timer + 1, at 14.
    if (!w || ++w->timer >= 14) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

namespace {

void WalkerTracerDraw(Task* task) {
    const WalkerTracerWork* w = WalkerEffOf<WalkerTracerWork>(task);
    // A failed push returns before the fog or the blend has been touched, so nothing needs putting
    // back.
    if (!w || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->start.x, w->start.y, w->start.z);
    kwRotateMatrixY(m, w->angleY);
    kwRotateMatrixX(m, w->angleX);
    // The tube is one unit long on z, so scaling z alone stretches it to the segment's length and
    // keeps its radius.
    kwScaleCurrentMatrix(1.0f, 1.0f, w->length);
    // The start is one entry fainter than the end: at timer 0 the alphas are 255 and 239. In a
    // trail that gains one segment per update, the older neighbour is one timer step ahead, so its
    // end has the same entry as the newer one's start and the joint shows no jump in brightness.
    const std::uint32_t far = WalkerTracerColour(w->colourKind, w->timer);
    const std::uint32_t near = WalkerTracerColour(w->colourKind, w->timer + 1);
    // A triangular tube of radius 0.5; z = 1 is the far end.
    const KwColorVertex tube[8] = {{0.0f, 0.5f, 1.0f, far},      {0.0f, 0.5f, 0.0f, near},
                                   {0.43f, -0.25f, 1.0f, far},   {0.43f, -0.25f, 0.0f, near},
                                   {-0.43f, -0.25f, 1.0f, far},  {-0.43f, -0.25f, 0.0f, near},
                                   {0.0f, 0.5f, 1.0f, far},      {0.0f, 0.5f, 0.0f, near}};
    // The first edge is repeated as the last pair, so the eight vertices close the strip around
    // all three sides.
    kwBeginColoredPolygons(1);
    kwDrawColoredStrip(tube, 8);
    kwPopMatrixStack();
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

bool WalkerLaserUpgrade(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    return cw && (cw->upgradeBits & (WalkerRuskoBlast | WalkerVorbexBlast));
}

void WalkerTracerEffect(const KwVector* end, const KwVector* start, int player) {
    if (!end || !start) return;
    Task* task = WalkerEffTaskCreate();
    if (!task) return;
    WalkerTracerWork* w = WalkerEffOf<WalkerTracerWork>(task);
    w->colourKind = WalkerLaserUpgrade(player) ? 1 : 0;
    w->player = static_cast<std::uint8_t>(player);
    w->timer = 0;
    w->start = *start;
    // The angles and the length both come from the start-to-end difference, and the draw sets out
    // from the start, so swapping the two points would reverse the fade.
    const KwVector d = EffSub(*end, *start);
    KwAngles a = {0, 0, 0};
    DirectionToAngles(&d, &a);
    w->angleX = a.x;
    w->angleY = a.y;
    w->length = EffLength(d);
    task->displayLate = WalkerTracerDraw;
}

// ---- Bullets and shells ----
// TaskWork: mode 0 flying, 1 hit; class 6; timer the frames flown; rotation x
// and y the flight direction; scale the velocity. The land probe's record
// sits in the second work slot.

constexpr std::uint32_t WalkerShotIgnoredByPlayers = 0x40000u;

// The radius of 2 is only a starting value, which WalkerShotSetUp replaces by one that grows with
// the speed. The ignored-by-players flag is set at birth and cleared by WalkerShotFly.
const CollisionShape WalkerShotShape = {0, ColliFormSphere, 7, 0xE1, 0x00800400u | WalkerShotIgnoredByPlayers,
                                        {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0};


KwVector WalkerShotVelocity(const TaskWork* w) { return {w->scale.x, w->scale.y, w->scale.z}; }

// The owner of a shot made under a player's task; player 0 without one.
int WalkerShotOwner(const Task* task) {
    const int p = task && task->parent ? PlayerIndexOfTask(task->parent) : -1;
    return p >= 0 ? p : 0;
}

void WalkerShotSetUp(Task* task, const KwVector& position, const KwVector& velocity) {
    TaskWork* w = task->work;
    w->objectClass = 6;
    w->mode = 0;
    w->timer = 0;
    w->position = {position.x, position.y, position.z};
    w->scale = {velocity.x, velocity.y, velocity.z};
    // A shot whose collision setup fails still flies and can still hit the land, which is why
    // later code tests the record before using it.
    if (ColliInit(task, &WalkerShotShape, 1, 1) && w->collision) {
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        // The sphere reaches further than one update's travel, so a fast shot cannot step over a
        // target between two positions: a speed of 10 gives a radius of 12.
        ColliSetRadius(task, EffLength(velocity) + 2.0f);
    }
    const float speed = EffLength(velocity);
    // Rounding could push the quotient just past 1, where asin has no answer, hence the clamp. A
    // shot with no speed gets pitch 0 instead of a division by zero. Angles count 65536 to the
    // full turn, so a shot straight down has ratio 1 and pitch 16384, a quarter turn.
    const float ratio = speed > 0.0f ? std::clamp(-velocity.y / speed, -1.0f, 1.0f) : 0.0f;
    w->rotation[0] = static_cast<Angle>(std::asin(ratio) * 65536.0f / 6.2831855f);
    // With almost no z movement the yaw is set to a quarter turn to the side that x points to; a
    // purely vertical shot, with x = 0, takes the positive one.
    if (std::fabs(velocity.z) < 0.00001f) w->rotation[1] = velocity.x >= 0.0f ? 0x4000 : -0x4000;
    else w->rotation[1] = static_cast<Angle>(std::atan2(velocity.x, velocity.z) * 65536.0f / 6.2831855f);
    // The land sees the shot through the enemies' probe and its responses.
    if (EnemyWork* e = EnemyWorkOf(task)) {
        // This copy of the velocity is for the land code; WalkerShotFly moves the shot by the one
        // kept in scale, so a change of speed must reach both.
        e->velocity[0] = velocity.x, e->velocity[1] = velocity.y, e->velocity[2] = velocity.z;
        e->probeOffset[0] = e->probeOffset[1] = e->probeOffset[2] = 0.0f;
        e->probeTop = 3.0f;
        e->wallRadius = 3.0f;
        e->probeBottom = -3.0f;
        e->ledgeDrop = 0.8f;
        e->wallBounce = 0.8f;
        e->floorBounce = 1.0f;
        e->floorFriction = 0.8f;
        e->shadeSize = 2.0f;
    }
}

Task* WalkerShotTask(Task* parent, const char* name, TaskFunc exec) {
    constexpr std::uint8_t records = TaskWithWork;
    Task* task = parent ? TaskCreateChild(records, exec, parent) : TaskCreateWithWork(3, name, exec, records);
    // The flight step needs both the task work and the enemy record, so a shot lacking either is
    // freed here and the caller gets null. EnemyDestructor is attached only after that record
    // exists.
    if (task && (!task->work || !EnemyWorkInit(task))) {
        TaskFree(task);
        return nullptr;
    }
    if (task) task->destructor = EnemyDestructor;
    return task;
}

// The shared flight step; true when the shot has hit something.
bool WalkerShotFly(Task* task) {
    TaskWork* w = task->work;
    CollisionRecord* rec = w->collision;
    // Hits are looked for before the move, so the shot stops where the hit was found instead of
    // going one step further.
    if ((w->flags & 0xC) || (rec && (rec->flags & 0x10))) return true;
    if (CollisionHit* hit = ColliFindHitByCode(task, 8); hit && hit->other) return true;
    const KwVector v = WalkerShotVelocity(w);
    w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
    EnemyWork* e = EnemyWorkOf(task);
    // The probe runs on the new position and before the three responses. A floor or a wall then
    // ends the flight; the ceiling response alone does not.
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    if (e->flags & (EW_ON_FLOOR | EW_HIT_WALL)) return true;
    // The old timer value is compared, so the flag goes on the third flying update, just before
    // the shot is registered: two registrations carry it and the later ones do not.
    if (w->timer++ == 2 && rec && rec->shapeCount) rec->shapes[0].flags &= ~WalkerShotIgnoredByPlayers;
    ColliRegister(task);
    return false;
}

void WalkerShotHitMark(TaskWork* w) {
    // The burst follows on the next update, when the executor finds mode 1. Disabling the shape
    // keeps the shot from striking anything else in between.
    w->mode = 1;
    if (w->collision && w->collision->shapeCount) w->collision->shapes[0].flags |= ColliShapeDisabled;
}

// The common first steps; false when the shot has nothing more to do this frame.
bool WalkerShotAlive(Task* task) {
    if (ObjectRangeCheck(task, 168100.0f)) return false;
    if (WalkerFxStageOver() || GameFrameCount <= 1) {
        TaskMarkFree(task);
        return false;
    }
    return true;
}

void WalkerShotBurst(Task* task, float powder) {
    TaskWork* w = task->work;
    const int owner = WalkerShotOwner(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector v = EffScale(WalkerShotVelocity(w), powder);
    PowderCreate(16, &at, &v, owner);
    // The powder factor also tells the kinds apart: bullets pass 0.2 and get the small gunfire,
    // shells pass 0.4 and get the explosion sprite. A new factor must stay on the right side of
    // 0.3.
    if (powder < 0.3f) GunfireBulletCreate(&at);
    else WalkerExplosionSpriteCreate(&at, owner);
    SeRequest(0x200B, w, 1, 0);
    // Bullets draw through displayLate and shells through display, so this shared end clears both.
    task->display = nullptr;
    task->displayLate = nullptr;
    TaskMarkFree(task);
}

void WalkerShotModelDraw(Task* task, int model) {
    const TaskWork* w = task->work;
    KwTexList* list = WalkerFxModelTextures(WalkerShotOwner(task));
    KwObject* object = WalkerFxPlayerModel(model);
    // The push is tested last, so a missing texture list or model returns without leaving a matrix
    // on the stack.
    if (!w || !list || !object || !kwPushMatrixStack()) return;
    kwSetTextureList(list);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1] + 0x4000);
    kwRotateMatrixX(m, w->rotation[0]);
    WalkerFxDrawModel(object);
    kwPopMatrixStack();
}

void WalkerBulletDraw(Task* task) { WalkerShotModelDraw(task, 267); }

void WalkerShellDraw(Task* task) {
    const WalkerWork* ww = WalkerFxWalkerAt(WalkerShotOwner(task));
    if (ww) WalkerShotModelDraw(task, ww->characterId == 7 ? 272 : 327);
}

} // namespace

void WalkerBulletExecutor(Task* task) {
    if (!task->work || !WalkerShotAlive(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        if (WalkerShotFly(task)) WalkerShotHitMark(w);
        return;
    }
    if (w->mode == 1) return WalkerShotBurst(task, 0.2f);
    TaskMarkFree(task);
}

void WalkerBazookaExecutor(Task* task) {
    if (!task->work || !WalkerShotAlive(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        // A shell that hits returns before the small gunfire below, which is left only at
        // positions where it flies on.
        if (WalkerShotFly(task)) return WalkerShotHitMark(w);
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector v = WalkerShotVelocity(w);
        GunfireSmallCreate(&at, &v);
        return;
    }
    if (w->mode == 1) return WalkerShotBurst(task, 0.4f);
    TaskMarkFree(task);
}

namespace {

Task* WalkerBulletEffect(Task* parent, const KwVector* velocity, const KwVector* position) {
    if (!velocity || !position) return nullptr;
    Task* task = WalkerShotTask(parent, "WalkerBulletExecutor", WalkerBulletExecutor);
    if (task) {
        // The set-up takes position first and velocity second, the reverse of this function's own
        // parameters.
        WalkerShotSetUp(task, *position, *velocity);
        task->displayLate = WalkerBulletDraw;
    }
    // The muzzle fire is made even when no shot task could be created.
    GunfireCreate(position, velocity);
    return task;
}

Task* WalkerBazookaEffect(Task* parent, const KwVector* position, const KwVector* velocity) {
    if (!velocity || !position) return nullptr;
    Task* task = WalkerShotTask(parent, "WalkerBazookaExecutor", WalkerBazookaExecutor);
    if (task) {
        WalkerShotSetUp(task, *position, *velocity);
        task->display = WalkerShellDraw;
    }
    return task;
}

// ---- Ricochets ----
// TaskWork position; the effect work keeps the player, the velocity and the
// previous position.

void WalkerRicochetDraw(Task* task) {
    const WalkerEffWork* w = WalkerEffOf(task);
    const WalkerWork* ww = w ? WalkerFxWalkerAt(w->player) : nullptr;
    KwTexList* list = w ? WalkerFxEffectTextures(w->player) : nullptr;
    if (!list || !ww) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(list);
    // Without a laser upgrade both walkers use texture 3; with one, character 7 uses 51 and the
    // other walker 4.
    const int texture = WalkerLaserUpgrade(w->player) ? (ww->characterId == 7 ? 51 : 4) : 3;
    kwSetTextureIndex(texture);
    const TaskVector& p = task->work->position;
    WalkerFxBillboard({p.x, p.y, p.z}, 0.5f);
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void WalkerRicochetExec(Task* task) {
    WalkerEffWork* w = WalkerEffOf(task);
    TaskWork* tw = task->work;
    // The player number indexes the table unchecked here, because WalkerRicochetEffect refuses
    // numbers out of range before it makes the task.
    if (w && tw && PlayerCharacterWorks[w->player] && !WalkerFxStageOver()) {
        const KwVector from = {tw->position.x, tw->position.y, tw->position.z};
        w->position = from;
        const KwVector to = EffAdd(from, w->velocity);
        tw->position = {to.x, to.y, to.z};
        // Each update leaves one tracer from the old place to the new, and those segments fade by
        // themselves, so the trail outlives the ricochet. The call goes through the hook table and
        // needs the tracer slot filled.
        WalkerTracerCreate(&to, &from, w->player);
        // Only the range check, the stage's end or the loss of the player's character work ends a
        // ricochet; the timer is counted but sets no limit.
        if (!ObjectRangeCheck(task, 160000.0f)) {
            ++w->timer;
            return;
        }
    }
    task->displayLate = nullptr;
    TaskMarkFree(task);
}

void WalkerRicochetEffect(int player, const KwVector* direction, const KwVector* hitPoint) {
    if (!direction || !hitPoint || player < 0 || player >= PlayerArraySize) return;
    Task* task = EffTaskNew(3, "exec", WalkerRicochetExec);
    if (!task) return;
    // The zeroed memory also starts the timer at 0. If the allocation fails, the task is freed
    // before it has anything to draw.
    auto* w = static_cast<WalkerEffWork*>(MemCalloc(1, sizeof(WalkerEffWork), "WalkerShots.cpp", 260));
    if (!w) return TaskFree(task);
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    w->player = static_cast<std::uint8_t>(player);
    w->position = *hitPoint;
    task->work->position = {hitPoint->x, hitPoint->y, hitPoint->z};
    KwMatrix m = kwIdentityMatrix();
    // The yaw lies a little past half a turn, so the ricochet flies back from the target. An
    // EffRandom of 0.5 gives 38912, about 214 degrees, and turns of 0 on x and z.
    const auto turnY = static_cast<Angle>(40960.0f - 4096.0f * EffRandom());
    const auto turnX = static_cast<Angle>(4096.0f - 8192.0f * EffRandom());
    const auto turnZ = static_cast<Angle>(4096.0f - 8192.0f * EffRandom());
    if (turnY) kwRotateMatrixY(&m, turnY);
    if (turnX) kwRotateMatrixX(&m, turnX);
    if (turnZ) kwRotateMatrixZ(&m, turnZ);
    KwVector out;
    kwTransformPoint(&m, &out, direction, 1);
    // The direction is not normalised, so the speed is three times its length: a unit vector gives
    // 3 units per update.
    w->velocity = EffScale(out, 3.0f);
    task->destructor = EmptyFunc;
    task->displayLate = WalkerRicochetDraw;
}

// ---- The sight line ----

struct WalkerSightWork {
    std::int32_t life;
    KwVector start, end;
    // These two must stay next to each other in this order, since the draw passes the address of
    // the first as an array of two colours.
    std::uint32_t colourStart, colourEnd;
};

void WalkerSightDraw(Task* task) {
    const WalkerSightWork* w = WalkerEffOf<WalkerSightWork>(task);
    if (!w) return;
    const KwVector points[2] = {w->start, w->end};
    AddLine3DPoint(points, &w->colourStart, 2);
}

void WalkerSightExec(Task* task) {
    WalkerSightWork* w = WalkerEffOf<WalkerSightWork>(task);
    // Life is tested before it is lowered, so a life of 5 gives five fading updates and the sixth
    // frees the line.
    if (!w || WalkerFxStageOver() || GameFrameCount <= 1 || w->life-- <= 0) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    w->colourStart = WalkerSightFade(w->colourStart);
    w->colourEnd = w->colourStart;
}

void WalkerSightLineEffect(Task* walker, const KwVector* start, const KwVector* end) {
    if (!walker || !start || !end) return;
    const CharacterWork* cw = CharacterWorkOf(walker);
    const WalkerWork* ww = cw ? WalkerFxWalkerAt(cw->playerNumber) : nullptr;
    if (!ww) return;
    // The task is asked for with no records, so its exec and draw use only the block hung on
    // auxWork below.
    Task* task = TaskCreateChild(0, WalkerSightExec, walker);
    if (!task) return;
    // The block has the size of the common effect work, which WalkerEffOf checks at compile time
    // to be large enough for this layout.
    auto* w = static_cast<WalkerSightWork*>(MemCalloc(1, sizeof(WalkerEffWork), "WalkerShots.cpp", 300));
    if (!w) return TaskFree(task);
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    w->life = 5;
    w->start = *start;
    w->end = *end;
    // The lock time is read once, at creation; from then on the line only fades and does not
    // follow the lock.
    w->colourStart = w->colourEnd = WalkerSightColour(ww->lockOnTime);
    task->displayLate = WalkerSightDraw;
}

} // namespace

std::uint32_t WalkerSightColour(int lockTimeLeft) {
    // The limits are tested from the highest down, so each return covers the range up to the limit
    // above it: 90 falls into 61 to 120. Anything below 16, negative values too, gets the darkest
    // colour.
    if (lockTimeLeft >= 121) return 0xFF401010u;
    if (lockTimeLeft >= 61) return 0xFF180818u;
    if (lockTimeLeft >= 31) return 0xFF080418u;
    if (lockTimeLeft >= 16) return 0xFF040414u;
    return 0xFF020210u;
}

std::uint32_t WalkerSightFade(std::uint32_t colour) {
    std::uint32_t out = colour & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        // Each channel is cut to a whole number after the scaling, so it really reaches 0 in the
        // end, while alpha is kept: 0xFF401010 becomes 0xFF390E0E.
        const auto c = static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * 0.9f);
        out |= c << shift;
    }
    return out;
}

void WalkerShotsConnect() {
    // Only the five slots served by this unit are set; the others are left as they are for the
    // other fillers.
    WalkerEffectHooks.tracer = WalkerTracerEffect;
    WalkerEffectHooks.bullet = WalkerBulletEffect;
    WalkerEffectHooks.bazooka = WalkerBazookaEffect;
    WalkerEffectHooks.ricochet = WalkerRicochetEffect;
    WalkerEffectHooks.sightLine = WalkerSightLineEffect;
}
