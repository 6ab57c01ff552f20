// Stage 10's gulls (KAMOME): one task keeps a flock of 1 to 256 gull records
// circling inside a box round the placement. Each gull flies toward a random
// target point of the box, flaps in bursts and glides between them, banks into
// its turns and is drawn posed by the flap motion; the flock cries now and then.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* GullSource = "o_fq_kazani";
// Angles run 65536 units to a full turn, so this factor turns radians into them: 65536 / 2π is
// about 10430.38.
constexpr float GullRadianUnits = 10430.38f;
// The turn limit is 9102 units, about 50 degrees; the rate below it is 1456 units, about 8 degrees
// for each step.
constexpr std::int32_t TurnLimit = 0x238E;
constexpr std::int32_t AngleRate = 0x5B0;
constexpr float TopSpeed = 2.5f;

float GullRand01() { return static_cast<float>(GameRand()) / 32768.0f; }
// Wraps an angle difference into -32768 to 32767, which makes it the shorter way round: 0xFF00
// becomes -256.
std::int32_t GullSigned16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
float GullLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
KwVector GullSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A positive angle swings +z toward +x, so it adds to a bearing taken as atan2(x, z). KamomeSteer
// depends on that sense when it rotates a direction by a bearing difference.
KwVector GullTurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The difference is wrapped before it is clamped, so easing crosses the half-turn seam the short
// way: from 0x7F00 toward -0x7F00 the gap is 512, giving 0x8100, not a long swing back through
// zero.
std::int32_t Toward(std::int32_t kept, std::int32_t wanted) {
    return kept + std::clamp(GullSigned16(wanted - kept), -AngleRate, AngleRate);
}

void Retarget(const Task* task, KamomeBird* b) {
    KamomePickTarget(task, b);
    b->flapCount = static_cast<std::int32_t>(GullRand01() * 10.0f);
}

void KamomeExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    KamomeFlock* f = KamomeFlockOf(task);
    if (!f) return;
    const TaskWork* w = task->work;
    // A three per cent chance per call gives about one cry in 33 calls. The cry comes from a
    // random point of the turned box and not from a particular gull.
    if (GullRand01() < 0.03f) {
        const KwVector local = {(GullRand01() - 0.5f) * 2.0f * w->scale.x, (GullRand01() - 0.5f) * 2.0f * w->scale.y,
                                (GullRand01() - 0.5f) * 2.0f * w->scale.z};
        const KwVector t = GullTurnY(local, w->rotation[1]);
        const float at[3] = {w->position.x + t.x, w->position.y + t.y, w->position.z + t.z};
        SeRequestAt(12, at, nullptr, 0, 0);
    }
    for (int i = 0; i < f->count; ++i) KamomeStep(task, &f->birds[i]);
}

void KamomeDisp(Task* task) {
    const KamomeFlock* f = KamomeFlockOf(task);
    if (!f) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    for (int i = 0; i < f->count; ++i) {
        const KamomeBird& b = f->birds[i];
        KwVector view{};
        // Gull positions are relative to the placement, so the matrix set up above carries them
        // into the space of this depth test. Culling here saves the posing and drawing below.
        kwTransformPoint(kwGetCurrentMatrix(), &view, &b.position, 0);
        if (view.z > 25.0f) continue;
        KwMatrix* g = kwGetCurrentMatrix();
        // The flock matrix is copied and put back after each gull; without that, one gull's move
        // and turns would add to the next one's.
        const KwMatrix flock = *g;
        kwTranslateMatrix(g, b.position.x, b.position.y, b.position.z);
        if (b.yaw) kwRotateMatrixY(g, static_cast<Angle>(b.yaw));
        // Pitch is positive in a climb, hence the negation. The constant 0x200 tilts the model by
        // a further 2.8 degrees or so, and a sum of zero skips the rotation.
        if (-0x200 - b.pitch) kwRotateMatrixX(g, static_cast<Angle>(-0x200 - b.pitch));
        if (b.roll) kwRotateMatrixZ(g, static_cast<Angle>(b.roll));
        kwDrawGcMotion(FenquayGullFlap(), FenquayGullTree(), b.flapFrame);
        *kwGetCurrentMatrix() = flock;
    }
    kwPopMatrixStack();
    kwPopMatrixStack();
}

void KamomeDestruct(Task* task) {
    if (KamomeFlock* f = KamomeFlockOf(task)) {
        // The records go first because their pointer lives in the flock block.
        MemFree(f->birds, GullSource, 2);
        MemFree(f, GullSource, 1);
    }
    task->userData.pointer = nullptr;
}

} // namespace

KamomeFlock* KamomeFlockOf(const Task* task) {
    return task ? static_cast<KamomeFlock*>(task->userData.pointer) : nullptr;
}

// Quarter turns of a point with x at zero put the target on the box's local x or z axis, at a
// random height. With a = 0.5 and k = 1 it lies at half of scale.x and z near zero. Power is added
// to, not set, so a gull keeps its momentum across targets; the time limit is 120 steps or more.
void KamomePickTarget(const Task* task, KamomeBird* b) {
    const TaskWork* w = task->work;
    const float a = (GullRand01() - 0.5f) * 1.9f;
    const float bb = (GullRand01() - 0.5f) * 2.0f;
    const int k = static_cast<int>(GullRand01() * 16.0f);
    const KwVector t = GullTurnY({0.0f, bb, a}, k * 0x4000);
    b->target = {t.x * w->scale.x, t.y * w->scale.y, t.z * w->scale.z};
    b->power += 0.003f + GullRand01() * 0.003f;
    b->retarget = 120 + static_cast<std::int32_t>(GullRand01() * 1000.0f);
}

void KamomeSteer(KamomeBird* b) {
    KwVector d = GullSub(b->target, b->position);
    const KwVector& v = b->velocity;
    if (v.x * v.x + v.z * v.z > 0.0001f) {
        const auto bearing = static_cast<std::int32_t>(std::atan2(d.x, d.z) * GullRadianUnits);
        const auto heading = static_cast<std::int32_t>(std::atan2(v.x, v.z) * GullRadianUnits);
        std::int32_t turn = GullSigned16(bearing - heading);
        // A target too far to the side is replaced by a direction at the limit. With heading 0 and
        // bearing 0x4000, the turn is cut to 9102 and d is rotated by -7282, which leaves it 50
        // degrees off the heading.
        if (turn > TurnLimit || turn < -TurnLimit) {
            turn = std::clamp(turn, -TurnLimit, TurnLimit);
            d = GullTurnY(d, turn - bearing + heading);
        }
        b->roll = -turn;
    } else {
        b->roll = static_cast<std::int32_t>(static_cast<float>(b->roll) * 0.97f);
    }
    const float l = GullLength(d);
    // On top of the target there is no direction to take, and dividing by the length would blow
    // up.
    if (l <= 0.0001f) return;
    const float k = b->power / l;
    b->velocity.x += d.x * k;
    b->velocity.z += d.z * k;
    // Thrust has the length of power before this scaling; half of it counts when climbing and 0.7
    // when descending.
    b->velocity.y += d.y * k * (d.y * k > 0.0f ? 0.5f : 0.7f);
}

void KamomeStep(const Task* task, KamomeBird* b) {
    // The old roll must be kept here because KamomeSteer overwrites b->roll with the wanted bank,
    // which the last line then eases toward.
    const std::int32_t pitch = b->pitch, yaw = b->yaw, roll = b->roll;
    float step = b->power * 5.0f;
    // A gull with little power still creeps through the rest of its flap, then comes to rest once
    // the frame has wrapped to 1 or below.
    if (step < 0.01f && b->flapFrame > 1.0f) step = 0.01f;
    b->flapFrame += step;
    while (b->flapFrame > 9.0f) b->flapFrame -= 9.0f;
    const KwVector ahead = {b->position.x + b->velocity.x, b->position.y + b->velocity.y, b->position.z + b->velocity.z};
    // This is how much nearer the target one step at the present velocity would bring the gull; a
    // low value lets a new burst of flapping start.
    const float closing = GullLength(GullSub(b->target, b->position)) - GullLength(GullSub(b->target, ahead));
    if (b->flapCount != 0) {
        --b->flapCount;
        // Set against the 0.965 decay below, a long burst levels off near a power of 0.193.
        b->power += 0.007f;
    }
    if (closing < 0.2f && GullRand01() < 0.1f && b->flapCount == 0) {
        b->flapCount = 6 + static_cast<std::int32_t>(GullRand01() * 12.0f);
    } else {
        b->velocity = {b->velocity.x * 0.993f, b->velocity.y * 0.993f, b->velocity.z * 0.993f};
    }
    b->velocity.y -= 0.001f;
    KamomeSteer(b);
    b->power *= 0.965f;
    // The move uses the velocity before the cap, so the speed limit takes effect from the next
    // step.
    b->position = {b->position.x + b->velocity.x, b->position.y + b->velocity.y, b->position.z + b->velocity.z};
    const float speed = GullLength(b->velocity);
    if (speed > TopSpeed) {
        const float s = TopSpeed / speed;
        b->velocity = {b->velocity.x * s, b->velocity.y * s, b->velocity.z * s};
    }
    if (GullLength(GullSub(b->target, b->position)) < 70.0f) {
        Retarget(task, b);
    } else {
        // The count is compared before the decrement, and Retarget then writes a fresh one over
        // it.
        const std::int32_t before = b->retarget--;
        if (before <= 0) Retarget(task, b);
    }
    std::int32_t newPitch = pitch, newYaw = yaw;
    const KwVector& v = b->velocity;
    // Almost at rest the velocity has no usable direction, so the old pitch and yaw stay.
    if (GullLength(v) > 0.001f) {
        newPitch = std::clamp(static_cast<std::int32_t>(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * GullRadianUnits),
                              -0x2AAA, 0x2AAA);
        newYaw = static_cast<std::int32_t>(std::atan2(v.x, v.z) * GullRadianUnits);
    }
    b->pitch = Toward(pitch, newPitch);
    b->yaw = Toward(yaw, newYaw);
    b->roll = Toward(roll, b->roll);
}

void ObjectKamome(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* f = static_cast<KamomeFlock*>(MemCalloc(1, sizeof(KamomeFlock), GullSource, 1));
    if (!f) return;
    const TaskWork* w = task->work;
    // The low byte of the placement's x rotation holds the flock size less one: 0 gives one gull,
    // 0xFF gives 256.
    const int count = (w->rotation[0] & 0xFF) + 1;
    f->birds = static_cast<KamomeBird*>(MemCalloc(static_cast<std::size_t>(count), sizeof(KamomeBird), GullSource, 2));
    if (!f->birds) {
        MemFree(f, GullSource, 1);
        return;
    }
    f->count = count;
    // The flock is attached once both blocks exist, so the handlers find either a complete flock
    // or null.
    task->userData.pointer = f;
    for (int i = 0; i < count; ++i) {
        KamomeBird& b = f->birds[i];
        // This adds to power, so it relies on the records starting out cleared.
        KamomePickTarget(task, &b);
        // Gulls start within 1.25 times the box's half size and may therefore begin outside it,
        // then fly in toward their targets.
        b.position = {(GullRand01() - 0.5f) * 2.5f * w->scale.x, (GullRand01() - 0.5f) * 2.5f * w->scale.y,
                      (GullRand01() - 0.5f) * 2.5f * w->scale.z};
        b.velocity = {(GullRand01() - 0.5f) * 0.4f, (GullRand01() - 0.5f) * 0.4f, (GullRand01() - 0.5f) * 0.4f};
        b.flapCount = 20;
        b.power += GullRand01() * 0.1f;
    }
    task->display = KamomeDisp;
    task->exec = KamomeExec;
    task->destructor = KamomeDestruct;
    task->work->timer = 0;
}
