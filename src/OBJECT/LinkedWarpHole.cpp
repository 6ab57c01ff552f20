// The linked warp hole: two swirls that open once the flute pedestal of the
// link is played, then carry a player who steps into one end to the other:
// drawn in spinning and shrinking, then growing out of the far end. The
// cooldown keeps a player who arrives standing in the exit from being carried
// straight back. Once open, the holes stay open for the rest of the stage.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// LinkedWarpHoleExec waits for the link, grows the swirls, and from then on runs capture, travel
// in both directions and the cooldown in each frame. The work's fields have uses of their own
// here: mode is the state of the hole, id the cooldown, and subMode and timer the phase and spin
// of the traveller. Both ends share that phase and spin, which works because the cooldown lets in
// one traveller at a time. The record keeps who is travelling from which end, and the swirl tasks.
const char WarpHoleSourceFile[] = "o_gd_warphole";

constexpr std::uint8_t HoleWaiting = 0, HoleOpening = 1, HoleOpen = 2;
constexpr std::uint8_t DrawnIn = 0, Arriving = 1;
constexpr std::uint8_t CarryRequest = 9, StandRequest = 15;

KwVector HoleEndA(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
// The placement's scale holds the position of the second end, not a size.
KwVector HoleEndB(const TaskWork* w) { return {w->scale.x, w->scale.y, w->scale.z}; }

void HoleSound(int id, const KwVector& at, const TaskWork* w) {
    const float p[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(id, p, w, 0, 0, 30);
}

void HolePlayerScale(int p, float s) {
    if (TaskWork* pw = PlayerTaskWorkAt(p)) pw->scale = {s, s, s};
}

// Makes a swirl where its slot is empty and otherwise feeds it the current size, so it has to be
// called every frame. At radius 10 the outer radius is 40 and the point size 0.4, the value it was
// created with.
void HoleSwirls(Task* task, WarpHoleRecord* r) {
    const TaskWork* w = task->work;
    const KwVector ends[2] = {HoleEndA(w), HoleEndB(w)};
    Task** slots[2] = {&r->swirlA, &r->swirlB};
    for (int e = 0; e < 2; ++e) {
        if (!*slots[e]) {
            Task* swirl = WpHoleCreate(e, &ends[e], r->radius * 4.0f, 0.4f, slots[e]);
            if (e == 1 && swirl && swirl->work) swirl->work->subMode = 1;  // the exit's centre spins
        } else if (WpHoleSwirl* s = WpHoleSwirlOf(*slots[e])) {
            s->outerRadius = r->radius * 4.0f;
            s->pointSize = r->radius / 10.0f * 0.4f;
            s->strength = r->size;
        }
    }
}

void HoleCapture(TaskWork* w, WarpHoleRecord* r) {
    const KwVector ends[2] = {HoleEndA(w), HoleEndB(w)};
    std::int16_t* travellers[2] = {&r->travellerA, &r->travellerB};
    for (int e = 0; e < 2; ++e) {
        // Counts players from 1, with 0 for nobody, hence the p - 1 below.
        const int p = PlayerInSphere(&ends[e], WarpHoleCapture);
        if (!p) continue;
        if (w->id == 0 && *travellers[e] < 0) {
            *travellers[e] = static_cast<std::int16_t>(p - 1);
            w->timer = 0;
            w->subMode = DrawnIn;
            PlayerForceAction(p - 1, CarryRequest, 15);
        }
        // Restarted while anyone stands in either end, captured or not. A capture at the first end
        // therefore also blocks the second end in the same frame.
        w->id = WarpHoleCooldown;
    }
}

// Turned to the camera's yaw while the same spin runs about x and z.
void HolePose(TaskWork* pw, Angle spin) {
    pw->rotation[1] = CameraTaskWorkPtr ? CameraTaskWorkPtr->rotation[1] : 0;
    pw->rotation[0] = pw->rotation[2] = spin;
}

void HoleTravel(TaskWork* w, std::int16_t& slot, const KwVector& entry, const KwVector& exit, bool fromA) {
    const int p = slot;
    if (p < 0) return;
    TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) {
        slot = -1;
        return;
    }
    // The trip is broken off here, so the player must get full size back and the slot must be
    // freed, or the player would stay shrunk and the hole busy.
    if (StageCleared == 1 || pw->mode == 15 || StagePlayerDead(p)) {
        HolePlayerScale(p, 1.0f);
        PlayerForceAction(p, StandRequest, 0);
        slot = -1;
        return;
    }
    if (w->subMode == DrawnIn) {
        // 0x222 is three degrees, a full turn in 120 frames.
        w->timer = static_cast<std::uint16_t>(w->timer + 0x222);
        // Each frame keeps 96 percent of the offset, so the pull slows near the centre: from 10
        // units down to half a unit takes about 74 frames.
        const KwVector v = {0.96f * (pw->position.x - entry.x), 0.96f * (pw->position.y - entry.y),
                            0.96f * (pw->position.z - entry.z)};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        HolePose(pw, w->timer);
        if (length < 0.5f) {
            w->subMode = Arriving;
            if (fromA) w->timer = 0;
        } else {
            // Within 10 units the size follows the distance: 5 units away is half size. The
            // arrival starts from the last size set here, about 0.05.
            if (length < 10.0f) HolePlayerScale(p, length / 10.0f);
            PlayerSetPosition(p, entry.x + v.x, entry.y + v.y, entry.z + v.z);
            HoleSound(0x1017, entry, w);
        }
        return;
    }
    // The player's own scale is the progress counter of the arrival; there is no other.
    float s = pw->scale.x;
    if (s < 1.0f) {
        // The spin runs down as the player grows: near size 0 it is about 3 degrees a frame, at
        // half size 1.5. 182.04444 is the number of angle units in a degree.
        w->timer = static_cast<std::uint16_t>(w->timer + static_cast<std::int32_t>((1.0f - s) * 3.0f * 182.04444f));
        // From size 0.05 this takes 114 frames.
        s = std::min(s + 1.0f / 120.0f, 1.0f);
        HolePose(pw, w->timer);
        PlayerSetPosition(p, exit.x, exit.y, exit.z);
        HolePlayerScale(p, s);
        HoleSound(0x1018, exit, w);
    } else {
        PlayerSetPosition(p, exit.x, exit.y, exit.z);
        HolePlayerScale(p, s);
        PlayerForceAction(p, StandRequest, 0);
        slot = -1;
    }
}

} // namespace

WarpHoleRecord* WarpHoleRecordOf(Task* task) { return StageRecordOf<WarpHoleRecord>(task); }

void LinkedWarpHoleInit(Task* task) {
    TaskWork* w = task->work;
    // Must come before the range test, which an open hole skips; LinkedWarpHoleExec likewise tests
    // range just while waiting.
    if (ObjectSetState(task) != 0) w->mode = HoleOpen;  // opened before: no range test
    else if (w->mode != HoleOpen && ObjectRangeCheckDefault(task)) return;
    WarpHoleRecord* r = StageRecordMake<WarpHoleRecord>(task, WarpHoleSourceFile);
    if (!r) return;
    if (w->mode == HoleOpen) {
        r->radius = 10.0f;
        r->size = 1.0f;
    }
    task->display = nullptr;
    task->exec = LinkedWarpHoleExec;
    task->destructor = LinkedWarpHoleDestruct;
    r->swirlA = r->swirlB = nullptr;
    w->id = 0;
    // -1 means nobody, since 0 is the first player.
    r->travellerA = r->travellerB = -1;
}

void LinkedWarpHoleExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == HoleWaiting && ObjectRangeCheckDefault(task)) return;
    WarpHoleRecord* r = WarpHoleRecordOf(task);
    if (!r) return;
    if (w->mode == HoleWaiting) {
        const auto id = static_cast<std::uint32_t>(w->rotation[0] & 7);
        KwVector source;
        if (PedestalIsActive(id) == 1 && PedestalPosition(id, &source)) {
            r->size = r->radius = 0.0f;
            w->mode = HoleOpening;
            if (task->setStatus) task->setStatus->state = 1;
        }
        return;
    }
    if (w->mode == HoleOpening) {
        // Both reach their end together: 80 steps of 0.0125 make 1 and 80 of 0.125 make 10. The
        // values are then set exactly, so rounding does not stay in them.
        r->size += 0.0125f;
        r->radius += 0.125f;
        if (r->size >= 1.0f) {
            r->size = 1.0f;
            r->radius = 10.0f;
            w->mode = HoleOpen;
        }
        HoleSound(0x101F, HoleEndA(w), w);
        HoleSwirls(task, r);
        // Nobody is captured while the hole is still growing.
        return;
    }
    HoleSwirls(task, r);
    HoleCapture(w, r);
    const KwVector a = HoleEndA(w), b = HoleEndB(w);
    HoleTravel(w, r->travellerA, a, b, true);
    HoleTravel(w, r->travellerB, b, a, false);
    // Runs down just when no one is travelling. As a capture needs it at 0, a second trip cannot
    // start during the first.
    if (r->travellerA < 0 && r->travellerB < 0 && w->id > 0) --w->id;
}

void LinkedWarpHoleDestruct(Task* task) {
    if (WarpHoleRecord* r = WarpHoleRecordOf(task)) {
        // A player caught in mid-trip would otherwise keep the shrunken size after the hole is
        // gone.
        for (const std::int16_t p : {r->travellerA, r->travellerB})
            if (p >= 0) HolePlayerScale(p, 1.0f);
        if (r->swirlA) TaskFree(r->swirlA);
        if (r->swirlB) TaskFree(r->swirlB);
        r->swirlA = r->swirlB = nullptr;
    }
    StageRecordFree(task, WarpHoleSourceFile);
}
