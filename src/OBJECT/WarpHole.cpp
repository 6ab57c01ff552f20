// The warp-hole swirl (254 glowing points spiralling into or out of a centre,
// with two turning glow sprites at the centre), its rising glow particle, and
// the force-field source list.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/set/SetObject.h"

#include <algorithm>

// Both lists start out null and are read at the time of use, so they must be set before a swirl or
// glow is drawn.
KwTexList* WpHolePointTexList = nullptr;
KwTexList* WpHoleCentreTexList = nullptr;
// Mirrors the source of the first link in the list below and is null when the list is empty.
// Adding and removing must both keep it in step.
Task* ForceFieldHead = nullptr;

namespace {

const char WpHoleSourceFile[] = "ef_wphole";

// Not const, because its texture list is filled in each time a particle is made.
ParticleKind WpHoleGlowKind = {ParticleModeAdditive, nullptr, 0, 1, 0.0f, 0.975f, 0.0018f, -0.002f, WpHolePtclUpdate,
                               75000.0f, nullptr, 0, nullptr, nullptr};

// Gives null for a task whose swirl was not attached or is already freed; the callbacks test for
// that.
WpHoleSwirl* SwirlOf(Task* task) { return static_cast<WpHoleSwirl*>(task->userData.pointer); }

// The update's step matrix: a small turn and the shrink (inward) or growth (outward).
KwMatrix WpHoleStepMatrix(int direction) {
    KwMatrix m = kwIdentityMatrix();
    // Outward reverses the sign of each turn as well as the scaling.
    const int s = direction ? -1 : 1;
    kwRotateMatrixZ(&m, 345 * s);
    kwRotateMatrixX(&m, 91 * s);
    kwRotateMatrixY(&m, -182 * s);
    // The outward factor is 1 / 0.96, so one outward step grows a point by what one inward step
    // takes off.
    const float scale = direction ? 1.0416667f : 0.96f;
    // Scales the 3 by 3 part alone; the fourth entry of each row is left as it is.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * r + c] *= scale;
    return m;
}


} // namespace

void WpHolePointSpawn(KwVector* point, std::uint16_t* timer, float outerRadius, int flags) {
    const float inner = 0.07f * outerRadius;
    // Bit 2 marks the first filling, which scatters points over the whole radius so the swirl
    // looks already running. Later points start in the outer fifth. For an outer radius of 100,
    // inner is 7 and a later length lies between 87 and 107.
    const float t = (flags & 2) ? EffRandom() : 0.8f + 0.2f * EffRandom();
    const float length = t * outerRadius + inner;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, AngleFromDegrees(360.0f * EffRandom()));
    kwRotateMatrixX(&m, AngleFromDegrees(360.0f * EffRandom()));
    const KwVector up = {0.0f, length, 0.0f};
    kwTransformPoint(&m, point, &up, 1);
    // With R or L at 0 (or below) there is no spiral to follow: the point
    // rests at the centre and is placed again on the next update.
    if (!(inner > 0.0f) || !(length > 0.0f)) {
        *point = {0.0f, 0.0f, 0.0f};
        *timer = 1;
        return;
    }
    const float ratio = inner / length;
    // The number of 0.96 steps from length down to inner. For 107 and 7 that is ln(7 / 107) /
    // ln(0.96) = 66.8, cut to 66. The clamp keeps the result inside the 16-bit timer and at least
    // 1.
    const float n = std::clamp(std::log(ratio) / std::log(0.96f), 1.0f, 65000.0f);
    *timer = static_cast<std::uint16_t>(n);
    // An outward point begins on the inner radius along the same direction, and the same timer
    // then carries it out to about its drawn length.
    if (flags & 1) *point = EffScale(*point, ratio);
}

Task* WpHoleCreate(int direction, const KwVector* position, float outerRadius, float pointSize, Task** ownerSlot) {
    Task* task = EffTaskNew(3, "WpHoleExec", WpHoleExec);
    if (!task) return nullptr;
    // Must be set before the range check, which works from the task's position.
    task->work->position = {position->x, position->y, position->z};
    if (ObjectRangeCheckDefault(task)) return nullptr;  // ends at its next update
    auto* swirl = static_cast<WpHoleSwirl*>(MemCalloc(1, sizeof(WpHoleSwirl), WpHoleSourceFile, 1));
    KwVector* points = static_cast<KwVector*>(MemCalloc(WpHolePointCount, sizeof(KwVector), WpHoleSourceFile, 2));
    auto* timers = static_cast<std::uint16_t*>(MemCalloc(WpHolePointCount, sizeof(std::uint16_t), WpHoleSourceFile, 3));
    // Whatever was allocated is given back by hand, because the destructor is not yet set and the
    // swirl not yet attached. From the moment both are, the destructor owns all three blocks.
    if (!swirl || !points || !timers) {
        if (swirl) MemFree(swirl, WpHoleSourceFile, 4);
        if (points) MemFree(points, WpHoleSourceFile, 5);
        if (timers) MemFree(timers, WpHoleSourceFile, 6);
        TaskFree(task);
        return nullptr;
    }
    swirl->points = points;
    swirl->timers = timers;
    swirl->count = WpHolePointCount;
    swirl->outerRadius = outerRadius;
    swirl->pointSize = pointSize;
    task->userData.pointer = swirl;
    task->displaySorted = WpHoleDisplay;
    task->destructor = WpHoleDestruct;
    task->work->mode = direction ? 1 : 0;
    for (int i = 0; i < WpHolePointCount; ++i) WpHolePointSpawn(&points[i], &timers[i], outerRadius, task->work->mode | 2);
    // The slot is kept so that the destructor can clear it, which means it has to outlive the
    // task.
    swirl->ownerSlot = ownerSlot;
    if (ownerSlot) *ownerSlot = task;
    return task;
}

void WpHoleExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    WpHoleSwirl* swirl = SwirlOf(task);
    if (!swirl) return;
    const KwMatrix step = WpHoleStepMatrix(task->work->mode);
    for (int i = 0; i < swirl->count; ++i) {
        // Copied first because the transform writes its result into the same element.
        const KwVector p = swirl->points[i];
        kwTransformPoint(&step, &swirl->points[i], &p, 1);
        const std::uint16_t before = swirl->timers[i];
        swirl->timers[i] = static_cast<std::uint16_t>(before - 1);
        // Tests the value from before the subtraction. At 0 the lowered timer has wrapped to
        // 65535, but the spawn writes a new one at once. The mode goes in without bit 2, so the
        // point starts at the edge of the swirl and not somewhere along its path.
        if (before == 0) WpHolePointSpawn(&swirl->points[i], &swirl->timers[i], swirl->outerRadius, task->work->mode);
    }
}

void WpHoleDisplay(Task* task) {
    WpHoleSwirl* swirl = SwirlOf(task);
    if (!swirl) return;
    const TaskVector& c = task->work->position;
    EffFogSwitch(false);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, c.x, c.y, c.z);
        // Turns the whole cloud with the camera's heading, without its tilt.
        kwRotateMatrixY(m, EffCameraAngles().y);
        kwSetAlphaBlend(1, 4, 1);
        // Added light through the material's blend field, which the sprites read.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        kwSetTextureList(WpHolePointTexList);
        kwSetTextureIndex(0);
        // Each point is drawn twice: smaller and dimmer where it is, then at full size one step
        // further along the spiral. The pair reads as a short streak along the motion.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                const KwMatrix step = WpHoleStepMatrix(task->work->mode);
                kwMultiplyMatrix(m, m, &step);
            }
            const float h = pass == 0 ? swirl->pointSize * 0.75f : swirl->pointSize;
            SpriteRenderStateSet(1);
            SpriteChainDraw(swirl->points, swirl->count, 0.0f, h, h, pass == 0 ? 0xFFDFDFDFu : 0xFFFFFFFFu);
        }
        kwPopMatrixStack();
    }
    // The swirl is allocated as zeros and creation does not set the strength, so the centre
    // sprites stay hidden until other code raises it.
    const float s = swirl->strength;
    if (s > 0.01f) {
        const std::uint32_t frame = GameFrameCount;
        const std::uint32_t a = std::min(static_cast<std::uint32_t>(255.0f * s), 255u);
        // The sine runs through a full turn in 65536 / 256 = 256 frames, and its absolute value
        // repeats every 128. The second sprite's alpha therefore dips to 70 percent and back; at
        // strength 1 the lowest value is 178.
        const float wobble = std::fabs(kwGetSine(AngleFromUnits(static_cast<double>(frame) * 256.0)));
        const std::uint32_t b = std::min(static_cast<std::uint32_t>((1.0f - 0.3f * wobble) * 255.0f * s), 255u);
        const int sense = task->work->subMode ? -1 : 1;
        const KwVector centre = {c.x, c.y, c.z};
        kwSetTextureList(WpHoleCentreTexList);
        // The two sprites turn opposite ways at different speeds, so their pattern keeps changing.
        // The subMode swaps both directions.
        SpriteDrawTex(0, &centre, AngleFromUnits(static_cast<double>(frame) * 768.0 * sense), 10.0f * s, 10.0f * s,
                      (a << 24) | 0xFFFFFFu, 0x01, 0.0f);
        SpriteDrawTex(0, &centre, AngleFromUnits(static_cast<double>(frame) * -592.0 * sense), 10.0f * s, 10.0f * s,
                      (b << 24) | 0xFFFFFFu, 0x11, 0.0f);
    }
    // Takes back the blend field and the alpha mode set for the points, so that what is drawn
    // afterwards does not inherit the added light.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void WpHoleDestruct(Task* task) {
    WpHoleSwirl* swirl = SwirlOf(task);
    if (!swirl) return;
    // The owner may have put another task in the slot since, and that pointer must be left alone.
    if (swirl->ownerSlot && *swirl->ownerSlot == task) *swirl->ownerSlot = nullptr;
    MemFree(swirl->points, WpHoleSourceFile, 7);
    MemFree(swirl->timers, WpHoleSourceFile, 8);
    MemFree(swirl, WpHoleSourceFile, 9);
    // Later lookups on this task then find no swirl instead of freed memory.
    task->userData.pointer = nullptr;
}

WpHoleSwirl* WpHoleSwirlOf(Task* task) { return task ? SwirlOf(task) : nullptr; }

Particle* WpHolePtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    // Set on every call because the list may have been loaded or replaced since the last particle.
    WpHoleGlowKind.texList = WpHolePointTexList;
    const float roll = 360.0f * EffRandom();
    const float turn = 3.0f * EffRandom() - 1.5f;
    return EffSpawn(&WpHoleGlowKind, position, velocity, size, roll, turn, 0.0f);
}

std::int32_t WpHolePtclUpdate(ParticleKind* kind, Particle* p) {
    p->angle += p->rollSpeed;
    p->size += kind->sizeGrowth;
    p->position = EffAdd(p->position, p->velocity);
    // About three updates in a hundred give a sideways push of up to 0.1 on x and z, so the rising
    // glow wanders instead of going straight up.
    if (EffRandom() < 0.03f) {
        p->velocity.x += (EffRandom() - 0.5f) * 0.2f;
        p->velocity.z += (EffRandom() - 0.5f) * 0.2f;
    }
    p->velocity.x *= kind->damping;
    p->velocity.z *= kind->damping;
    p->velocity.y = p->velocity.y * kind->damping + kind->verticalAccel;
    // Alpha falls by 2 per update and the particle ends below 10: from 255 it reaches 9 after 123
    // updates and the next one returns 0. A size that has shrunk below zero ends it sooner.
    const std::uint32_t alpha = p->colour >> 24;
    if (alpha >= 10 && p->size >= 0.0f) {
        p->colour = (p->colour & 0x00FFFFFFu) | ((alpha - 2) << 24);
        return 1;
    }
    return 0;
}

// ---- Force fields ----------------------------------------------------------------------------------
// The sources in registration order, newest first, each with its function;
// kept beside the tasks, so a task that is no source carries nothing.

namespace {
struct ForceFieldLink {
    // A bare pointer that the list does not own. A source has to be removed before its task goes
    // away, or the sum would call its function with a dead task.
    Task* source;
    ForceFieldFunc function;
    ForceFieldLink* next;
};
ForceFieldLink* ForceFieldLinks = nullptr;
} // namespace

void ForceFieldAdd(Task* source, ForceFieldFunc function) {
    if (!source || !function) return;
    // A second call for the same source is ignored, so its first function stays; to change it,
    // remove the source first.
    for (ForceFieldLink* l = ForceFieldLinks; l; l = l->next)
        if (l->source == source) return;  // never twice
    auto* link = static_cast<ForceFieldLink*>(MemCalloc(1, sizeof(ForceFieldLink), WpHoleSourceFile, 10));
    if (!link) return;
    *link = {source, function, ForceFieldLinks};
    ForceFieldLinks = link;
    ForceFieldHead = source;
}

void ForceFieldRemove(Task* source) {
    // Walks the address of each link pointer, so taking out the first link needs no case of its
    // own. An unknown source leaves the list unchanged.
    for (ForceFieldLink** at = &ForceFieldLinks; *at; at = &(*at)->next) {
        if ((*at)->source != source) continue;
        ForceFieldLink* gone = *at;
        *at = gone->next;
        MemFree(gone, WpHoleSourceFile, 11);
        break;
    }
    ForceFieldHead = ForceFieldLinks ? ForceFieldLinks->source : nullptr;
}

void ForceFieldSum(const KwVector* point, ForceFieldResult* result) {
    *result = {};
    // The functions share one result, cleared above, and each may add to what earlier ones wrote.
    // Newer sources run first.
    for (ForceFieldLink* l = ForceFieldLinks; l;) {
        ForceFieldLink* next = l->next;  // a source may remove itself
        l->function(l->source, point, result);
        l = next;
    }
    // The direction is made unit just when a function has set bit 1, so (0, 3, 4) becomes (0, 0.6,
    // 0.8). A nearly zero sum, as when sources cancel out, is left as it is to avoid dividing by
    // almost nothing.
    if (result->flags & 1) {
        const float length = EffLength(result->direction);
        if (length > 0.0001f) result->direction = EffScale(result->direction, 1.0f / length);
    }
}
