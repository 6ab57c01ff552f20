// Triggered ring groups: up to eight ordinary rings in a line or on a circle
// that appear only once their trigger fires (a flute pedestal's link for the
// pedestal groups, a switch for the switch groups), one after another in a
// wave running away from the trigger point. The group keeps the rings it made
// linked to its slots, remembers collected ones across despawns, and glows a
// little sprite over every ring of it that exists.
#include "src/OBJECT/StageHuntObjects.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "platform/texlist/TexList.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

const char PedestalRingSourceFile[] = "o_gd_ring";
const char SwitchRingSourceFile[] = "o_sw_ring";

constexpr std::uint8_t RingsWaiting = 0, RingsAppearing = 1, RingsPresent = 2;
// Above the largest delay TriggeredRingDelay can return, 10000, so a ring's turn comes before the
// timer stops.
constexpr std::uint16_t RingWaveTimerCap = 20000;

KwTexName RingGlowNames[8] = {{"ring01", 0, nullptr}, {"ring02", 0, nullptr}, {"ring03", 0, nullptr},
                              {"ring04", 0, nullptr}, {"ring05", 0, nullptr}, {"ring06", 0, nullptr},
                              {"ring07", 0, nullptr}, {"ring08", 0, nullptr}};
KwTexList RingGlowTexList = {RingGlowNames, 8};
bool RingGlowLoaded = false;

bool TriggeredByPedestal(TriggeredRingKind k) {
    return k == TriggeredRingKind::PedestalLine || k == TriggeredRingKind::PedestalCircle;
}
bool TriggeredCircle(TriggeredRingKind k) {
    return k == TriggeredRingKind::PedestalCircle || k == TriggeredRingKind::SwitchCircle;
}
const char* TriggeredSourceFile(TriggeredRingKind k) {
    return TriggeredByPedestal(k) ? PedestalRingSourceFile : SwitchRingSourceFile;
}

void TriggeredRingSetUp(Task* task, TriggeredRingKind kind) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* g = StageRecordMake<TriggeredRingWork>(task, TriggeredSourceFile(kind));
    if (!g) return;
    g->kind = kind;
    RingGroupRestore(task, g->slots);
    task->exec = TriggeredRingExec;
    task->display = TriggeredRingDisplay;
    task->destructor = TriggeredRingDestruct;
    // The layout turns by rotation y, then x; rotation z is the trigger id.
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0] & 0xFFFF));
    // Scale y is an offset from a full circle: 0 gives about 65536 units, a whole turn, and -0.5
    // half a turn. Values below -1 are held at 0, because a negative arc is what a line passes to
    // RingGroupLayOut.
    const auto arc = static_cast<std::int32_t>((w->scale.y + 1.0f) * 360.0f * 182.04444f);
    RingGroupLayOut(m, w, TriggeredCircle(kind) ? std::max(arc, 0) : -1, g->points);
}

// Tests the trigger and, when it has fired, stores the point the wave runs from. TriggeredRingExec
// asks only while the group waits, so the source stays fixed for the whole wave.
bool TriggeredRingFired(Task* task, TriggeredRingWork* g) {
    const TaskWork* w = task->work;
    if (TriggeredByPedestal(g->kind)) {
        // Rotation z picks the trigger by its low bits: 27 is pedestal 3 here and switch 11 below.
        const auto id = static_cast<std::uint32_t>(w->rotation[2] & 7);
        return PedestalIsActive(id) == 1 && PedestalPosition(id, &g->source);
    }
    if (!(SwitchTable[w->rotation[2] & 15] & 1)) return false;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The wave of a switch group starts at the player nearest the group, or at the group itself
    // when that player has no work.
    const int p = PlayerNearest(&at);
    if (const TaskWork* pw = PlayerTaskWorkAt(p)) g->source = {pw->position.x, pw->position.y, pw->position.z};
    else g->source = at;
    return true;
}

} // namespace

TriggeredRingWork* TriggeredRingWorkOf(Task* task) { return StageRecordOf<TriggeredRingWork>(task); }

// The timer value at which a ring appears, growing with distance. At 100 units a pedestal group
// waits 80 calls and a switch group 20; a pedestal line stops growing at 160, reached at 200
// units, and has no delay in stage 34. The caps also keep the result within 16 bits.
std::uint16_t TriggeredRingDelay(TriggeredRingKind kind, float distance) {
    float delay;
    switch (kind) {
    case TriggeredRingKind::PedestalLine: delay = StageNumber == 34 ? 0.0f : std::min(0.8f * distance, 160.0f); break;
    case TriggeredRingKind::PedestalCircle: delay = std::min(0.8f * distance, 10000.0f); break;
    default: delay = std::min(0.2f * distance, 10000.0f); break;
    }
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(delay));
}

void GdRingLineInit(Task* task) { TriggeredRingSetUp(task, TriggeredRingKind::PedestalLine); }
void GdRingCircleInit(Task* task) { TriggeredRingSetUp(task, TriggeredRingKind::PedestalCircle); }
void SwRingLineInit(Task* task) { TriggeredRingSetUp(task, TriggeredRingKind::SwitchLine); }
void SwRingCircleInit(Task* task) { TriggeredRingSetUp(task, TriggeredRingKind::SwitchCircle); }

void TriggeredRingExec(Task* task) {
    TriggeredRingWork* g = TriggeredRingWorkOf(task);
    if (!g) return;
    TaskWork* w = task->work;
    const int count = w->id;
    const bool anyRing = std::any_of(g->slots, g->slots + count, [](const RingGroupSlot& s) { return s.ring; });
    // While a ring still exists the range check is skipped, so the group is not removed under its
    // rings.
    if (!anyRing && ObjectRangeCheckDefault(task)) return;
    if (w->mode == RingsWaiting && TriggeredRingFired(task, g)) w->mode = RingsAppearing;
    // Counts from the call in which the trigger fires, so rings with delay 0 appear in that same
    // call.
    if (w->mode == RingsAppearing && w->timer < RingWaveTimerCap) ++w->timer;
    int pending = 0, remaining = 0;
    for (int i = 0; i < count; ++i) {
        RingGroupSlot& slot = g->slots[i];
        // A slot with state value 2 set is done with: it gets no ring and does not count as
        // remaining.
        if (slot.state & 2) continue;
        if (!slot.ring) {
            if (w->mode == RingsPresent) {
                RingGroupMakeRing(slot, g->points[i]);
            } else if (w->mode == RingsAppearing) {
                const KwVector& p = g->points[i];
                const float dx = p.x - g->source.x, dy = p.y - g->source.y, dz = p.z - g->source.z;
                const std::uint16_t delay = TriggeredRingDelay(g->kind, std::sqrt(dx * dx + dy * dy + dz * dz));
                // The sound is asked for from two calls before the ring is due: with delay 80, at
                // timer 78, 79 and 80, the ring being made in the last of these. It comes from the
                // group's position, not the ring's.
                if (g->kind == TriggeredRingKind::PedestalCircle && w->timer + 3 > delay) {
                    const float at[3] = {w->position.x, w->position.y, w->position.z};
                    SeRequestAtTimed(0x100F, at, w, 1, 127, 80);
                }
                // A ring that is due does not count as pending even if no ring came of it; the
                // slot is then tried again on the next call.
                if (w->timer >= delay) RingGroupMakeRing(slot, p);
                else ++pending;
            }
        }
        if (!(slot.state & 2)) ++remaining;
    }
    if (w->mode == RingsAppearing && pending == 0) w->mode = RingsPresent;
    // Reached once all slots are done with, and also by a group of zero rings.
    if (remaining == 0) ObjectDeletePermanent(task);
}

void TriggeredRingDisplay(Task* task) {
    TriggeredRingWork* g = TriggeredRingWorkOf(task);
    if (!g) return;
    if (!RingGlowLoaded) {
        RingGlowLoaded = true;
        TexListLoadByNames(&RingGlowTexList);
    }
    // Returns before fog and blending are touched, so this path has nothing to put back.
    if (!RingGlowTexList.textures || !RingGlowTexList.textures[4].memEntry) return;
    kwSetTextureList(&RingGlowTexList);
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);  // additive
    const TaskWork* camera = CameraTaskWorkPtr;
    for (int i = 0; i < task->work->id; ++i) {
        if (!g->slots[i].ring) continue;
        KwVector p = {g->points[i].x, g->points[i].y + 2.0f, g->points[i].z};
        if (camera) {
            const KwVector c = {camera->position.x, camera->position.y, camera->position.z};
            const KwVector d = {p.x - c.x, p.y - c.y, p.z - c.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Pulled 12 units toward the camera, so the ring does not hide it.
            if (length > 15.0f) {
                // A ring 60 units away gives k = 0.8 and a sprite 48 units from the camera. The
                // limit of 15 keeps k above 0.2, so the sprite cannot be pulled onto or behind the
                // camera.
                const float k = (length - 12.0f) / length;
                p = {c.x + d.x * k, c.y + d.y * k, c.z + d.z * k};
            }
        }
        kwSetTextureIndex(4);
        SpriteRenderStateSet(1);
        SpriteBillboardDraw(&p, 0.0f, 3.0f, 3.0f, 0, 0xFFFFFFFFu, 1);
    }
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void TriggeredRingDestruct(Task* task) {
    TriggeredRingWork* g = TriggeredRingWorkOf(task);
    if (!g) return;
    // Worked out before the record is freed, since kind lives in it; the free gets the same name
    // as the make.
    const char* file = TriggeredSourceFile(g->kind);
    RingGroupRelease(task, g->slots);
    StageRecordFree(task, file);
}
