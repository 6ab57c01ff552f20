// Stage 43's drill ring: the pursuer a riding cart starts in a ring zone. After
// its start delay it sets six pods on its hexagon rim and chases the cart along
// the same rail, spinning; every pod shot off or a player's touch slows it for
// a while, and a ring with five pods gone is weaker. At the rail's end it creeps.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Both the MemCalloc in DrillRingInit and the MemFree in DrillRingDestructor pass this name.
constexpr const char* RingSource = "o_zv_pathcart";
// A full turn is 65536 angle units, so a quarter turn of pi/2 radians comes out as 16384.
constexpr double RingUnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

CollisionShape RingShape = {0, ColliFormSphere, 0x77, 0xF2, 0x400, {0, 0, 0}, 185.0f, 0, 0, 0, 0, 0, 0};
CollisionShape PodShape = {8, ColliFormSphere, 0x70, 0xE0, 0x400, {0, 0, 0}, 90.0f, 0, 0, 0, 0, 0, 0};

// The spin is read from the global clock instead of being stored, so placing, moving and drawing
// the pods agree within one frame. At 512 units a frame a turn takes 65536 / 512 = 128 frames.
Angle RingSpin() { return static_cast<Angle>(ClockFrameCount * 512u); }

// Turns in the order Z, X, Y, the same as DrillRingDisplay, so points worked out here line up with
// the drawn ring.
KwMatrix RingMatrix(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, w->rotation[1]);
    return m;
}

// A set bit stands for a pod that is gone. Only the low six bits count: a mask of 0x2D has bits 0,
// 2, 3 and 5 set and gives 4.
int PodCount(std::uint8_t mask) { return std::popcount(static_cast<unsigned>(mask & 0x3Fu)); }

// The player contacts of the ring's record from an explicit index on (the
// shared lookup only ever returns the first); the index of the one found, or -1.
int RingPlayerHit(Task* task, int from) {
    const CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (!rec) return -1;
    for (int i = std::max(from, 0); i < ColliHitSlots; ++i) {
        const CollisionHit& hit = rec->hits[i];
        // An otherShape of -1 marks the end of the filled slots, so nothing behind it is looked
        // at.
        if (hit.otherShape == -1) return -1;
        const Task* other = hit.other;
        if (other && other->work && other->work->collision && other->work->collision->kind == 0) return i;
    }
    return -1;
}

// Runs on the update in which the start delay reaches zero. The spin enters twice: the matrix
// turns the frame, and HexRimPoint changes the distance to match, so a pod follows a hexagon that
// itself does not turn.
void RingPodsCreate(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    KwMatrix m = RingMatrix(w);
    kwTranslateMatrix(&m, models.ringBasePlace.x, models.ringBasePlace.y, models.ringBasePlace.z);
    kwRotateMatrixZ(&m, RingSpin());
    for (int i = 0; i < 6; ++i) {
        const KwVector rim = HexRimPoint(models.podPlaces[i], RingSpin());
        KwVector at = {};
        kwTransformPoint(&m, &at, &rim, 0);
        DrillPodCreate(task, &at, i);
    }
}

} // namespace

// Keeps the direction of v and changes its length so that the point lies on a hexagon whose sides
// are 140 from the centre. With v along +y and spin 0 the turn w is -5461, about -30 degrees, and
// the length is 140 / 0.866, about 161.7, a corner. At spin 5461 w is 0 and the length is 140, the
// middle of a side.
KwVector HexRimPoint(const KwVector& v, Angle spin) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction, and the division by len further down would fail; the negated
    // test catches a NaN length as well.
    if (!(len > 0.0f)) return {0.0f, 0.0f, 0.0f};
    const auto a = static_cast<std::int32_t>(-std::atan2(v.x, v.y) * RingUnitsPerRadian);
    // The turn from the corner taken as an unsigned 16-bit angle: a C remainder
    // of a negative difference would reach -16383 and throw the point far out.
    const std::int32_t w =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(spin) - static_cast<std::uint32_t>(a)) & 0xFFFFu) % 10922 - 5461;
    // w stays within about 30 degrees of zero, so the cosine does not fall below roughly 0.866 and
    // the division is well defined.
    const float k = 140.0f / kwGetCosine(static_cast<Angle>(w)) / len;
    return {v.x * k, v.y * k, v.z * k};
}

// Gives the speed its final bounds and is also the place where the hit timer counts down, so it
// must run once per update. While the timer runs the normal limits are bypassed: a speed of 10
// falls through 8, 6.4, 5.12, 4.1 and 3.28 to 2.62, where the braking stops because it is no
// longer above 3.
float DrillRingLimit(float speed, std::int32_t* hitTimer, std::int32_t destroyed) {
    if (*hitTimer != 0) {
        --*hitTimer;
        if (speed > 3.0f) speed *= 0.8f;
        if (speed < 2.0f) speed = 2.0f;
        return speed;
    }
    return destroyed >= 5 ? std::clamp(speed, 1.0f, 10.0f) : std::clamp(speed, 2.5f, 16.0f);
}

// The caller must have put the path into userData.pointer first. Index and fraction come from the
// cart's own cursor, so the ring starts where the cart is. A return of 0 means no memory was had
// and no handler was set; the caller then frees the task.
int DrillRingInit(Task* task, std::int32_t index, float fraction, float speed) {
    auto* r = static_cast<ZvRailWork*>(MemCalloc(1, sizeof(ZvRailWork), RingSource, 1201));
    if (!r) return 0;
    r->path = static_cast<const PathData*>(task->userData.pointer);
    // The rail work is kept in the velocityWork slot under a cast, and ZvRailWorkOf casts it back.
    task->velocityWork = reinterpret_cast<VelocityWork*>(r);
    task->exec = DrillRingExec;
    task->display = DrillRingDisplay;
    task->destructor = DrillRingDestructor;
    r->fraction = fraction;
    r->index = index;
    r->speed = speed;
    ColliInit(task, &RingShape, 1, 4);
    // A step of zero makes CartPathPlace write the angles outright instead of easing towards them.
    // It needs path, index and fraction to be set already.
    CartPathPlace(task, 0.0f, nullptr);
    return 1;
}

void DrillRingExec(Task* task) {
    if (StageCleared) return;
    TaskWork* w = task->work;
    ZvRailWork* r = ZvRailWorkOf(task);
    if (!r) return;
    // During the delay the ring neither moves nor registers its collision. On the update that ends
    // it the pods are made, and movement begins one update later.
    if (w->timer != 0) {
        --w->timer;
        if (w->timer == 0) RingPodsCreate(task);
        return;
    }
    // The old count is kept because a difference from the new one tells the contact code below
    // that a pod was lost since the last update.
    const std::int32_t prev = r->podsDestroyed;
    const std::int32_t count = PodCount(w->subMode);
    r->podsDestroyed = count;
    Stage43ModelSet& models = Stage43Models();
    if (task->child) {
        // Built before the ring moves, so pods and debris are placed from the position that the
        // previous update left.
        KwMatrix m = RingMatrix(w);
        kwRotateMatrixZ(&m, RingSpin());
        if (r->speed >= 2.0f) {
            const KwVector a = {20.0f, -20.0f, 180.0f}, b = {20.0f, 20.0f, 180.0f};
            KwVector pa = {}, pb = {};
            kwTransformPoint(&m, &pa, &a, 0);
            kwTransformPoint(&m, &pb, &b, 0);
            const float fa[3] = {pa.x, pa.y, pa.z}, fb[3] = {pb.x, pb.y, pb.z};
            SeRequestAtTimed(6, fa, task, 1, 30, 15);
            SeRequestAtTimed(7, fb, w, 1, 30, 15);
        }
        // The children form a closed loop through next, so the walk ends when it comes back to the
        // first child.
        for (Task* pod = task->child; pod; pod = pod->next == task->child ? nullptr : pod->next) {
            if (!pod->work || TaskIsDying(pod)) continue;
            const int i = pod->work->id % 6;
            KwVector rim = HexRimPoint(models.podPlaces[i], RingSpin());
            // The collision spheres do not sit on the drawn rim: x and y are scaled to a distance
            // of 90 from the axis, and z is set to 170 in front. A rim point 140 out is multiplied
            // by about 0.64.
            const float rl = std::sqrt(rim.x * rim.x + rim.y * rim.y);
            if (rl > 0.0f) {
                rim.x *= 90.0f / rl;
                rim.y *= 90.0f / rl;
            }
            rim.z = 170.0f;
            KwVector at = {};
            kwTransformPoint(&m, &at, &rim, 0);
            pod->work->position = {at.x, at.y, at.z};
            pod->work->subMode = r->hitTimer != 0 ? 1 : 0;
        }
        // id holds the mask as it stood at the end of the previous update, so the XOR leaves just
        // the pods lost since. With id 0x01 and subMode 0x05 the result is 0x04, and only pod 2
        // bursts.
        if (w->subMode != w->id) {
            SeRequest(8, nullptr, 0, 0);
            const std::uint8_t changed = static_cast<std::uint8_t>(w->subMode ^ w->id);
            for (int i = 0; i < 6; ++i) {
                if (!(changed & (1u << i))) continue;
                KwVector local = HexRimPoint(models.podPlaces[i], RingSpin());
                local.z = 150.0f;
                KwVector p = {}, v = {};
                kwTransformPoint(&m, &p, &local, 0);
                // The debris gets the ring's own speed plus 12 along z, so it flies ahead of the
                // ring instead of being overrun.
                const KwVector lv = {2.0f, 8.0f, r->speed + 12.0f};
                kwTransformPoint(&m, &v, &lv, 1);
                FlashManagerCreateEx(p.x, p.y, p.z, 55.0f + 15.0f * static_cast<float>(GameRand()) / 32768.0f, 1, 120.0f);
                Angle angles[3] = {};
                MatrixToAnglesZYX(&m, &angles[0], &angles[1], &angles[2]);
                EfCrash3DModelPiece(&p, angles, -100000.0f, &v, nullptr, &models.ringPod.model, nullptr,
                                    0x80010u | EfCrashGcModel);
            }
        }
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    Task* zone = DrillcolFindNear(&at);
    // Past the rail's end the speed is reset before each step, so the ring moves 0.1 per update
    // whatever the lines below add to it.
    if (w->mode == CartLaunched) r->speed = 0.1f;
    KwVector tangent = {0.0f, 0.0f, 1.0f};
    const int past = CartPathPlace(task, r->speed, &tangent);
    // The tangent has length 1, so a vertical drop adds 0.28 per update and a climb of 30 degrees
    // takes away 0.14.
    r->speed += -tangent.y * 0.28f;
    // On level track both pairs of gain and drag settle above the cap that DrillRingLimit sets:
    // about 12.5 against 10 with five pods gone, about 16.6 against 16 otherwise. The ring
    // therefore reaches its cap if nothing slows it.
    if (count >= 5) {
        r->speed += 0.025f;
        r->speed *= 0.998f;
    } else {
        r->speed += 0.03f;
        r->speed *= 0.9982f;
    }
    // Close to the player the extra 3 percent loss outweighs the gain. On level track the speed
    // would settle near 0.9, so the lower limit is what keeps the ring coming.
    if (PlayerInSphere(&at, 335.0f)) r->speed *= 0.97f;
    if (zone && zone->work && (zone->work->rotation[0] & 1)) r->speed += (zone->work->scale.z - r->speed) * 0.05f;
    // A lost pod counts as a hit without any contact, hence the fixed 0. The second search then
    // decides the length: one cause adds 13 updates, while two contacts, or a lost pod together
    // with a contact, add 30.
    const int first = count == prev ? RingPlayerHit(task, 0) : 0;
    if (first >= 0) {
        const int next = RingPlayerHit(task, count == prev ? first + 1 : 0);
        // The time is added, not set, so contacts on successive updates pile up.
        r->hitTimer += next >= 0 ? 30 : 13;
        r->speed *= 0.8f;
    }
    r->speed = DrillRingLimit(r->speed, &r->hitTimer, count);
    // Must follow the comparison above. It also reopens the ring for the next pod, since
    // DrillPodExec accepts a loss only while subMode and id are equal.
    w->id = w->subMode;
    // CartPathPlace also reports 1 when it runs off the front of the rail, so the index test keeps
    // a ring near the start from being taken as finished.
    if (r->index > 1 && past == 1) {
        w->mode = CartLaunched;
        // Unregistered from now on: the contacts of its last pass must not count again.
        ColliResetHits(task);
        return;
    }
    ColliRegister(task);
}

void DrillRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (w->timer != 0 || !CameraDistCheck(&at, 4000000.0f)) return;
    Stage43ModelSet& models = Stage43Models();
    LightSelect(4);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    // The base is drawn before the spin is applied and so stands still, while the body and pods
    // below it turn.
    kwTranslateCurrentMatrixByVector(&models.ringBasePlace);
    EpDrawModel(&models.ringBase.model);
    kwRotateMatrixZOrCurrent(RingSpin(), nullptr);
    // The body's offset gets its own matrix level, because the pod positions are measured without
    // it.
    kwPushMatrixStack();
    kwTranslateCurrentMatrixByVector(&models.ringBodyPlace);
    EpDrawModel(&models.ringBody.model);
    kwPopMatrixStack();
    // Only live pods: a pod that failed to be made has no bit and is not drawn.
    std::uint8_t live = 0;
    for (Task* pod = task->child; pod; pod = pod->next == task->child ? nullptr : pod->next)
        if (pod->work && !TaskIsDying(pod)) live = static_cast<std::uint8_t>(live | (1u << (pod->work->id % 6)));
    for (int i = 0; i < 6; ++i) {
        if ((w->subMode & (1u << i)) || !(live & (1u << i))) continue;
        const KwVector rim = HexRimPoint(models.podPlaces[i], RingSpin());
        kwPushMatrixStack();
        kwTranslateCurrentMatrixByVector(&rim);
        EpDrawModel(&models.ringPod.model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    LightSelect(LightObject);
}

void DrillRingDestructor(Task* task) {
    if (ZvRailWork* r = ZvRailWorkOf(task)) {
        MemFree(r, RingSource, 1227);
        // Once this is null, ZvRailWorkOf returns null and a pod that still runs takes the hit
        // timer as zero.
        task->velocityWork = nullptr;
    }
}

// Returns null if either the task or its work is missing, and the ring then goes without that pod.
// The index kept in id later picks the pod's bit in the ring's mask.
Task* DrillPodCreate(Task* ring, const KwVector* position, int index) {
    Task* pod = TaskCreateChild(TaskWithWork, DrillPodExec, ring);
    if (!pod) return nullptr;
    if (!pod->work) {
        TaskFree(pod);
        return nullptr;
    }
    pod->work->position = {position->x, position->y, position->z};
    pod->work->id = static_cast<std::uint8_t>(index);
    pod->destructor = EnemyWorkRelease;
    ColliInit(pod, &PodShape, 1, 2);
    EnemyWorkInit(pod);
    return pod;
}

// The pod does not move itself; DrillRingExec sets its position. Here it only answers flag 0x4 by
// reporting its loss to the ring, or else offers its collision sphere.
void DrillPodExec(Task* task) {
    TaskWork* w = task->work;
    Task* ring = task->parent;
    if (!w || !ring || !ring->work) return;
    TaskWork* rw = ring->work;
    const ZvRailWork* r = ZvRailWorkOf(ring);
    const std::int32_t hitTimer = r ? r->hitTimer : 0;
    if (w->flags & 0x4) {
        // Only one loss is taken per ring update, and none while the ring is still slowed. A pod
        // that comes too late has its flag cleared and stays in place.
        if (rw->subMode == rw->id && hitTimer == 0) {
            rw->subMode = static_cast<std::uint8_t>(rw->subMode | (1u << (w->id % 6)));
            task->exec = TaskFree;
        } else {
            w->flags &= static_cast<std::uint16_t>(~0x4u);
        }
        return;
    }
    if (hitTimer == 0) ColliRegister(task);
}
