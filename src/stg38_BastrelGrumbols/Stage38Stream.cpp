// Stage 38's water currents. "STREAM" is a lying cylinder that carries player
// 1 along it (the lagoon's side-wind test and strength), "UPSTREAM" an
// upright cylinder or cone that lifts him, drawing him toward its axis in a
// cone; both knock on the pad and hum as the camera nears them. Their
// particles drift along the flow: specks down a stream, bubbles up a column.
#include "src/stg38_BastrelGrumbols/Stage38.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "src/stg34_BastrelTavik/VibSlight.h"
#include "src/stg38_BastrelGrumbols/CylinderRandomPoint.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds and runs the two current objects and their drifting particles. The placing functions go
// through CurrentInit, hand the task over to StreamExec or UpstreamExec, and start a particle
// child if player 1 exists; from then on each update tests player 1, pushes him and sets the sound
// by the camera's distance. The sizes come from the task's scale: x is the radius (an upstream's
// base), y the length or height, and z an upstream's top radius. Current and child point at each
// other, the child through a slot inside the current's record, so each clears the other's link
// when it goes.
constexpr const char* StreamSource = "ef_bz_mizugomi";

KwVector V(const TaskVector& t) { return {t.x, t.y, t.z}; }

float Random() { return static_cast<float>(GameRand()) / 32768.0f; }

// The current's record: its particle child (the child's owner slot) and, for
// an upstream, player 1's height when it was placed.
struct CurrentWork {
    Task* particles;
    // UpstreamExec compares player 1's height with this before it asks for the slight vibration.
    float placedY;
};
CurrentWork* CurrentOf(const Task* task) { return task ? static_cast<CurrentWork*>(task->userData.pointer) : nullptr; }

// The particle child's record.
struct Particles {
    KwVector* points;
    // Signed distance along the flow, at or below zero, because the flow runs against (sin yaw,
    // cos yaw).
    float* travelled;  // stream particles only
    std::int32_t count;
    // Address of the owner's particles field, or null once the owner is gone.
    Task** slot;
    float length;      // the stream's length, the column's height
    float radius;
};
Particles* ParticlesOf(Task* task) { return task ? static_cast<Particles*>(task->userData.pointer) : nullptr; }

// Also serves a half-built child: the record comes zeroed, so buffers that were not allocated are
// null and skipped.
void ParticlesFree(Task* task) {
    Particles* r = ParticlesOf(task);
    if (!r) return;
    if (r->slot && *r->slot == task) *r->slot = nullptr;
    if (r->points) MemFree(r->points, StreamSource, 383);
    if (r->travelled) MemFree(r->travelled, StreamSource, 387);
    MemFree(r, StreamSource, 380);
    task->userData.pointer = nullptr;
}

void ParticlesDisplay(Task* task) {
    Particles* r = ParticlesOf(task);
    if (!r || !r->points || task->work->mode != 0) return;
    Stage38ParticlesDraw(task->work, r->points, r->count, 0.15f);
}

// One speck: a point of the cross-section within 0.8 R, turned by the yaw and
// moved back along the flow by up to the length.
void SwirlSeed(Particles* r, int i, Angle yaw) {
    // The same angle feeds the cosine and the sine, so u and v together stay within 0.8 R. The yaw
    // is worked into the point because Stage38ParticlesDraw only translates. At yaw 0 the speck
    // lies at (u, v, t).
    const Angle a = static_cast<Angle>(static_cast<std::int32_t>(Random() * 65536.0f));
    const float u = Random() * kwGetCosine(a) * r->radius * 0.8f;
    const float v = Random() * kwGetSine(a) * r->radius * 0.8f;
    const float t = -Random() * r->length;
    const float s = kwGetSine(yaw), c = kwGetCosine(yaw);
    r->points[i] = {u * c + t * s, v, -u * s + t * c};
    r->travelled[i] = t;
}

void StreamParticlesExec(Task* task) {
    Particles* r = ParticlesOf(task);
    if (!r || GameFreeze) return;
    const Angle yaw = static_cast<Angle>(task->work->rotation[1]);
    const float s = kwGetSine(yaw), c = kwGetCosine(yaw);
    for (int i = 0; i < r->count; ++i) {
        // Between 1 and 2 units an update, negative to match the flow.
        const float step = -(1.0f + Random());
        float& t = r->travelled[i];
        KwVector& p = r->points[i];
        t += step;
        p.x += s * step;
        p.z += c * step;
        const float far = std::fabs(t);
        // Past the end a speck has one chance in twenty of returning on each update, and must
        // return 25 units further on. This scatters the returns instead of ending the stream at a
        // sharp edge.
        if ((far > r->length && Random() < 0.05f) || far > r->length + 25.0f) {
            // Taking off the whole distance travelled puts the speck back at the start with its
            // place in the cross-section kept: at yaw 0 and t = -210, z rises by 210.
            p.x -= s * t;
            p.z -= c * t;
            t = 0.0f;
        }
    }
}

void BubbleColumnExec(Task* task) {
    Particles* r = ParticlesOf(task);
    if (!r || GameFreeze) return;
    for (int i = 0; i < r->count; ++i) {
        KwVector& b = r->points[i];
        // Heights are relative to the column's base. A bubble rises 0.6 to 1.2 an update and goes
        // back to 0 at the same x and z, under the same scattered rule as the specks.
        b.y += 0.6f + 0.6f * Random();
        if ((b.y > r->length && Random() < 0.05f) || b.y > r->length + 25.0f) b.y = 0.0f;
    }
}

// A child of the current; on any failure whatever was had goes and the
// current runs without particles.
Task* ParticlesCreate(Task* owner, int count, Task** slot, bool stream) {
    if (!owner || !owner->work || count <= 0) return nullptr;
    Task* child = TaskCreateChild(TaskWithWork, stream ? StreamParticlesExec : BubbleColumnExec, owner);
    if (!child) return nullptr;
    auto* r = child->work ? static_cast<Particles*>(MemCalloc(1, sizeof(Particles), StreamSource, 380)) : nullptr;
    if (!r) {
        TaskFree(child);
        return nullptr;
    }
    child->userData.pointer = r;
    // Set before the buffers are allocated, so that TaskFree on the failure path below releases
    // the record and whichever buffer was had.
    child->destructor = ParticlesFree;
    r->points = static_cast<KwVector*>(MemCalloc(count, sizeof(KwVector), StreamSource, 383));
    if (stream) r->travelled = static_cast<float*>(MemCalloc(count, sizeof(float), StreamSource, 387));
    if (!r->points || (stream && !r->travelled)) {
        TaskFree(child);
        return nullptr;
    }
    const TaskWork* ow = owner->work;
    child->work->position = ow->position;
    child->work->rotation[1] = stream ? ow->rotation[1] : 0;
    child->work->mode = 0;
    child->displayLate = ParticlesDisplay;
    r->count = count;
    r->length = ow->scale.y;
    // A column's bubbles are spread by the top radius, the same one that BubbleColumnCount uses.
    r->radius = stream ? ow->scale.x : ow->scale.z;
    for (int i = 0; i < count; ++i) {
        if (stream) SwirlSeed(r, i, static_cast<Angle>(ow->rotation[1]));
        else CylinderRandomPoint(&r->points[i], r->length, r->radius);
    }
    // Linked last, so the owner does not see a child that failed halfway.
    r->slot = slot;
    if (slot) *slot = child;
    return child;
}

// The particle child frees itself on its next update, no longer pointing back.
void CurrentFree(Task* task) {
    CurrentWork* c = CurrentOf(task);
    if (!c) return;
    if (Task* child = c->particles) {
        child->exec = TaskFree;
        // The slot lies inside the record freed just below; without this the child's destructor
        // would later touch freed memory.
        if (Particles* r = ParticlesOf(child)) r->slot = nullptr;
    }
    MemFree(c, StreamSource, 1);
    task->userData.pointer = nullptr;
}

// Falling free at the turn of a rise near the surface.
bool AtSurfaceTurn() {
    const TaskWork* w = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return w && cw && w->mode == 10 && cw->localVelocity.y > 0.0f && cw->localVelocity.z <= 0.0f;
}

void CurrentSound(Task* task, const KwLine& axis, float radius) {
    const CameraView* view = CameraViews[0];
    if (!view) return;
    const KwVector eye = view->pos;
    std::int32_t volume = 0;
    // Taking the radius off the distance to the axis gives the distance to the surface, which is
    // negative when the camera is inside the current.
    if (!CurrentSoundVolume(std::sqrt(SegmentPointDistSq(&eye, &axis)) - radius, volume)) return;
    SeRequestTimed(5, task, 1, 0, 10);
    SeSetVolume(task, 5, volume);
}

// Callers may touch the record or set exec only when this returns true. If the allocation fails,
// exec is already TaskFree and must stay so.
bool CurrentInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return false;
    auto* c = static_cast<CurrentWork*>(MemCalloc(1, sizeof(CurrentWork), StreamSource, 1));
    if (!c) {
        task->exec = TaskFree;
        return false;
    }
    task->userData.pointer = c;
    task->display = EmptyFunc;
    task->destructor = CurrentFree;
    return true;
}

} // namespace

// R 50 and L 110 give 0.9 x 25 x 11 = 247.5, so 247 specks. A tiny stream still gets one, so the
// count is fit for ParticlesCreate, which refuses zero.
int StreamParticleCount(float radius, float length) {
    const float r = radius / 10.0f;
    return std::max(1, static_cast<int>(0.9f * r * r * (length / 10.0f)));
}

// Rt 30 and H 150 give 0.5 x 9 x 15 = 67.5, so 67 bubbles.
int BubbleColumnCount(float topRadius, float height) {
    const float r = topRadius / 10.0f;
    return std::max(1, static_cast<int>(0.5f * r * r * (height / 10.0f)));
}

bool CurrentSoundVolume(float distance, std::int32_t& volume) {
    if (!(distance <= 75.0f)) return false;
    // Rises as the camera comes closer: -75 at distance 75, -24 at 35 and 20 at the surface.
    volume = static_cast<std::int8_t>(static_cast<std::int32_t>((75.0f - distance) * 1.2667f - 75.0f));
    return true;
}

Task* CurrentParticlesOf(const Task* task) {
    const CurrentWork* c = CurrentOf(task);
    return c ? c->particles : nullptr;
}

bool UpstreamContains(const KwVector& o, float radius, float height, float topRadius, const KwVector& p) {
    // Two units of slack at both ends keep player 1 inside when he stands at the base or bobs at
    // the top.
    if (p.y < o.y - 2.0f || p.y > o.y + height + 2.0f) return false;
    const float dx = p.x - o.x, dz = p.z - o.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    float r = radius;
    const float k = radius - topRadius;
    if (k != 0.0f && height > 0.0f) {
        // The cone through the base circle and the apex a above the base.
        const float a = height / k * radius;
        // With R 40, Rt 20 and H 100 the apex is 200 above the base, and 50 up the radius is 40 /
        // 200 x 150 = 30. A cone that widens upward has its apex below the base; both signs turn
        // and the result is still positive.
        r = radius / a * ((o.y + a) - p.y);
    }
    return d < r;
}

KwVector UpstreamPush(const KwVector& o, float radius, float height, float topRadius, const KwVector& p, float s) {
    const float k = radius - topRadius;
    if (k == 0.0f || !(height > 0.0f)) return {0.0f, s, 0.0f};
    const float a = height / k * radius;
    const float below = (o.y + a) - p.y;
    // Level with the apex the division below would be by zero, so the push is straight up.
    if (below == 0.0f) return {0.0f, s, 0.0f};
    const float pull = s / below;
    // The sideways part grows with the offset from the axis and toward the apex: 15 units out and
    // 150 below the apex it is 0.25 s inward. When the cone widens upward, below is negative and
    // the push goes outward instead.
    return {2.5f * pull * (o.x - p.x), s, 2.5f * pull * (o.z - p.z)};
}

float UpstreamStrength(float baseY, float height, float playerY, std::uint32_t frame) {
    if (!(height != 0.0f)) return 0.0f;
    // 1024 angle units a frame make a full turn of 65536 in 64 frames, and the pulse swings
    // between 0.5 and 1.
    const float pulse = (kwGetCosine(static_cast<Angle>(frame * 1024u)) + 1.0f) * 0.25f + 0.5f;
    // At full pulse the strength falls from 0.2625 at the base to 0.0875 at the top, so the lift
    // weakens as he rises.
    return (1.5f - (playerY - baseY) / height) * 0.175f * pulse;
}

void ObjectBzStream(Task* task) {
    if (!CurrentInit(task)) return;
    task->exec = StreamExec;
    const TaskWork* w = task->work;
    if (PlayerTaskWorks[0])
        ParticlesCreate(task, StreamParticleCount(w->scale.x, w->scale.y), &CurrentOf(task)->particles, true);
}

void StreamExec(Task* task) {
    if (ObjectRangeCheckDefault(task) || GameFreeze) return;
    const TaskWork* w = task->work;
    const Angle yaw = static_cast<Angle>(w->rotation[1]);
    TaskWork* p = PlayerTaskWorks[0];
    if (p && SideWindInside(task)) {
        const float s = SideWindStrength(task);
        // Straight into the wind action, without the checks of PlayerWindAction.
        PlayerForceAction(0, PlayerForceWind, 0);
        if (VelocityWork* v = PlayerVelocityWorks[0]) {
            KwVector& push = PlayerVelocityOf(v)->push;
            // Same direction as the specks and the sound axis. The push is added to what is
            // already there, so other pushes on player 1 in the same update are kept.
            push.x += -s * kwGetSine(yaw);
            push.y += 0.067f;
            push.z += -s * kwGetCosine(yaw);
        }
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity.y = 0.0f;
        if (AtSurfaceTurn()) VibSlightCreate(0);
        if (GameFreeze) return;
    }
    const KwLine axis = {V(w->position), {-kwGetSine(yaw) * w->scale.y, 0.0f, -kwGetCosine(yaw) * w->scale.y}};
    CurrentSound(task, axis, w->scale.x);
}

void ObjectBzUpstream(Task* task) {
    if (!CurrentInit(task)) return;
    task->exec = UpstreamExec;
    TaskWork* w = task->work;
    // rotation[2] is not used as an angle here; it remembers whether player 1 was inside on the
    // last update.
    w->rotation[2] = 0;
    CurrentOf(task)->placedY = PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.y : 0.0f;
    if (PlayerTaskWorks[0])
        ParticlesCreate(task, BubbleColumnCount(w->scale.z, w->scale.y), &CurrentOf(task)->particles, false);
}

void UpstreamExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const CurrentWork* c = CurrentOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    const KwVector o = V(w->position);
    if (p && c && UpstreamContains(o, w->scale.x, w->scale.y, w->scale.z, V(p->position))) {
        // The knock comes once on each entry; leaving the column clears the flag and arms it
        // again.
        if (w->rotation[2] == 0) {
            VibRequest(0, 0, 10, 6);
            w->rotation[2] = 1;
        }
        const float s = UpstreamStrength(o.y, w->scale.y, p->position.y, ClockFrameCount);
        const KwVector push = UpstreamPush(o, w->scale.x, w->scale.y, w->scale.z, V(p->position), s);
        // Unlike the stream, this goes through PlayerWindAction and its checks.
        PlayerWindAction(0, &push);
        if (AtSurfaceTurn() && p->position.y - c->placedY < 2.0f) VibSlightCreate(0);
    } else {
        w->rotation[2] = 0;
    }
    // Bit 0 of rotation[0] turns the hum on for this column. A freeze stops only the sound here;
    // the push above has already been given.
    if (GameFreeze || !(w->rotation[0] & 1)) return;
    const KwLine axis = {o, {0.0f, w->scale.y, 0.0f}};
    CurrentSound(task, axis, w->scale.z);
}
