/*
 * Runs sound effects through a fixed array of slots, each driving the cue player of the same
 * index. A request checks that its id may play, finds the owner's slot or picks one by priority,
 * and writes volume, position, flags and a frame count into it. Once per frame SeUpdate starts
 * pending cues, follows moving owners, refreshes volume, pan and pitch, counts down and frees
 * slots that are done. The change functions mostly leave marks for that update, so their effect
 * comes with the next frame. SeWorkData and its tables must be set first; until then requests
 * return -1.
 */
#include "src/sound/SeSlot.h"

#include "src/adx/Bgm.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/EventSeq.h"
#include "src/sound/SoundCue.h"
#include "src/sound/SoundHooks.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SeWork* SeWorkData = nullptr;
bool SoundPaused = false;

namespace {

constexpr int SeShortFirst = 0, SeShortCount = 32;
// Short effects use slots 0 to 31, short ones requested while paused 32 to 36, and long ones 38 to
// 42. Loops here that stop at 37 cover the side below the long group.
constexpr int SePausedFirst = 32, SePausedLast = 36;
constexpr int SeLongFirst = 38, SeLongLast = 42;
constexpr float SeDefaultMaxDistance = 600.0f;

bool SeIsPauseMenuId(int id) { return id == 0x8000 || id == 0x8001 || id == 0x8002; }

bool SeIsLongGroup(const SeDescriptor& d) {
    // The descriptor's own flags decide first, and long wins if both are set. Without them, sheet
    // 6 below stage 90 and cues from 50 up count as long.
    if (d.flags & SeDescLong) return true;
    if (d.flags & SeDescShort) return false;
    return (d.cueSheet == 6 && StageNumber < 90) || d.cue >= 50;
}

SeSlot* SeSlotAt(int s) { return SeWorkData && s >= 0 && s < SeSlotCount ? &SeWorkData->slots[s] : nullptr; }

void SeCopy3(float* to, const float* from) {
    if (from) std::memcpy(to, from, 3 * sizeof(float));
    else to[0] = to[1] = to[2] = 0.0f;
}

float SeLength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The listener of a slot's pan and Doppler: the nearer view in two-player games,
// view 0 otherwise. False when that view does not exist.
bool SeListenerFor(const float* point, SeListener& out) {
    int view = 0;
    if (TwoPlayerMode) {
        float d = 0.0f;
        view = SeNearestView(point, &d);
        if (view < 0) return false;
    }
    return SeListenerViewHook(view, &out);
}

// What every new or found slot takes from a request.
void SeSlotFill(SeSlot& slot, int id, SeOwner owner, int volume, int frames, std::uint16_t flags) {
    slot.id = id;
    slot.owner = owner;
    slot.requestedVolume = std::int8_t(volume);
    // SeSetVolume later changes requestedVolume alone, so this cap keeps distance-based volume
    // from rising above the volume of the last request.
    slot.volumeCap = std::int8_t(volume);
    slot.framesLeft = std::int16_t(frames);
    slot.flags = flags;
}

bool SeTaskUsable(Task* task) {
    return task && task->work && task->exec && !TaskIsDying(task);
}

// A request that first looks for the owner's slot. `newFlags` go to a new slot;
// a found slot keeps its flags plus `foundFlags` (or gets exactly `foundFlags` when
// `foundReplaces`). Frames: `frames` for both unless `keepFoundFrames`.
struct SeOwnedRequest {
    int id;
    SeOwner owner;
    int priority;
    int volume;
    int frames;
    std::uint16_t newFlags;
    std::uint16_t foundFlags;
    bool foundReplaces = false;
    bool keepFoundFrames = false;
    const float* position = nullptr;  // copied
    bool gate = false;                // the position goes to the distance refusal
    const float* source = nullptr;    // the followed position
    int repeatPeriod = -1;            // >= 0: written
};

// Asked again by the same owner for the same id, this renews the running slot rather than starting
// a second one. The distance refusal applies just to a new slot; a sound already running is
// renewed however far away it is.
int SeOwnedRequestRun(const SeOwnedRequest& r) {
    if (!SeIsAllowed(r.id)) return -1;
    int s = SeFindSlot(r.owner, r.id);
    SeSlot* slot = SeSlotAt(s);
    if (slot) {
        const std::uint16_t flags = r.foundReplaces ? r.foundFlags : std::uint16_t(slot->flags | r.foundFlags);
        const int frames = r.keepFoundFrames ? slot->framesLeft : r.frames;
        SeSlotFill(*slot, r.id, r.owner, r.volume, frames, flags);
    } else {
        s = SeSlotAssign(r.gate ? r.position : nullptr, r.id, r.priority);
        slot = SeSlotAt(s);
        if (!slot) return -1;
        SeSlotFill(*slot, r.id, r.owner, r.volume, r.frames, r.newFlags);
        // Zero means no distance measured yet, so the first Doppler result is 0 instead of a jump.
        slot->previousDistance = 0.0f;
        slot->positionSource = nullptr;
        SeCopy3(slot->position, nullptr);
    }
    if (r.position) SeCopy3(slot->position, r.position);
    if (r.source) slot->positionSource = r.source;
    if (r.repeatPeriod >= 0) slot->repeatPeriod = std::int16_t(r.repeatPeriod);
    return s;
}

// A request that always takes a new slot.
int SeNewRequest(int id, const float* position, bool gate, SeOwner owner, int priority, int volume, int frames,
                 std::uint16_t flags) {
    if (!SeIsAllowed(id)) return -1;
    const int s = SeSlotAssign(gate ? position : nullptr, id, priority);
    SeSlot* slot = SeSlotAt(s);
    if (!slot) return -1;
    SeSlotFill(*slot, id, owner, volume, frames, flags);
    slot->positionSource = nullptr;
    slot->previousDistance = 0.0f;
    SeCopy3(slot->position, position);
    return s;
}

template <class F>
void SeForMatching(SeOwner owner, int id, F f) {
    if (!SeWorkData) return;
    // Free slots also carry id -1, so they are ruled out before -1 is taken as a wildcard for the
    // owner's sounds.
    for (auto& slot : SeWorkData->slots)
        if (slot.id != -1 && slot.owner == owner && (id == -1 || slot.id == id)) f(slot);
}

void SeSlotStopMark(SeSlot& slot) {
    // The player is not stopped here: a count of 0 lets SeUpdate go on to its ending steps, where
    // the stop mark is looked at. The follow flag goes so that the owner is no longer read.
    slot.framesLeft = 0;
    slot.flags = std::uint16_t((slot.flags & ~SeFlagFollowTask) | SeFlagStopWhenCounted);
}

void SeSlotFree(SeSlot& slot) {
    slot.flags = 0;
    slot.owner = nullptr;
    slot.id = -1;
    slot.framesLeft = 0;
}

void SeManagerLevel(int level) {
    if (SoundCueManagerInstance) SoundCueManagerInstance->level = float(level + 128) / 256.0f;
}

} // namespace

// ---- lookups ---------------------------------------------------------------

const SeDescriptor* SeDescriptorLookup(int id) {
    if (!SeWorkData || id < 0) return nullptr;
    static const int tableOf[16] = {5, 1, 2, 3, 4, -1, 6, 7, 0, -1, -1, -1, -1, -1, -1, -1};
    // Bits 12 to 15 choose the table and the low byte the row: 0x8005 is row 5 of table 0, and
    // plain 19 is row 19 of table 5. Groups mapped to -1 have no table, so their ids find no
    // descriptor.
    const int t = tableOf[(id >> 12) & 0xF];
    if (t < 0) return nullptr;
    const SeTable* table = SeWorkData->tables[t];
    const std::uint32_t row = std::uint32_t(id) & 0xFF;
    if (!table || !table->rows || row >= table->count) return nullptr;
    return &table->rows[row];
}

bool SeIsAllowed(int id) {
    // While paused the three menu ids pass without a table lookup; SeSlotAssign still refuses them
    // if they have no descriptor.
    if (SoundPaused) return SeIsPauseMenuId(id);
    const SeDescriptor* d = SeDescriptorLookup(id);
    if (!d) return false;
    return !StageCleared || (d->flags & SeDescAfterClear);
}

int SeFindSlot(SeOwner owner, int id) {
    if (!SeWorkData) return -1;
    for (int s = 0; s < SeSlotCount; ++s)
        if (SeWorkData->slots[s].owner == owner && SeWorkData->slots[s].id == id) return s;
    return -1;
}

float SeViewDistance(int view, const float* point) {
    SeListener l;
    if (!point || !SeListenerViewHook(view, &l)) return -1.0f;
    const float d[3] = {point[0] - l.position[0], point[1] - l.position[1], point[2] - l.position[2]};
    return SeLength(d);
}

int SeNearestView(const float* point, float* distance) {
    const float d0 = SeViewDistance(0, point);
    const float d1 = SeViewDistance(1, point);
    int view = -1;
    float d = -1.0f;
    // A missing view never wins, and a tie goes to view 0. With neither view both the result and
    // the distance are -1.
    if (d0 >= 0.0f && (d1 < 0.0f || d0 <= d1)) {
        view = 0;
        d = d0;
    } else if (d1 >= 0.0f) {
        view = 1;
        d = d1;
    }
    if (distance) *distance = d;
    return view;
}

// ---- slot choice -----------------------------------------------------------

int SeSlotChoose(int p, int id) {
    SeWork* w = SeWorkData;
    const SeDescriptor* d = SeDescriptorLookup(id);
    if (!w || !d) return -1;
    if (SeIsLongGroup(*d)) {
        if (w->longCursor < SeLongFirst || w->longCursor > SeLongLast) w->longCursor = SeLongFirst;
        int a = -1, b = -1;
        std::uint8_t t = 0;
        int taken = -1;
        for (int k = 0; k < 5 && taken < 0; ++k) {
            // Goes once round the five slots from the cursor: cursor 41 visits 41, 42, 38, 39, 40.
            const int s = SeLongFirst + (w->longCursor - SeLongFirst + k) % 5;
            const SeSlot& slot = w->slots[s];
            if (slot.id == -1) {
                taken = s;
            } else if (slot.priority < p) {
                a = s;
            } else if (slot.priority == p && a < 0) {
                a = s;
                t = std::uint8_t(slot.framesLeft);
            } else if (slot.priority == p && std::int8_t(t) >= slot.framesLeft) {
                b = s;
                t = std::uint8_t(slot.framesLeft);
            }
        }
        // If the five slots all hold higher priorities, a and b are both still -1 and the request
        // fails.
        if (taken < 0) taken = b >= 0 ? b : a;
        if (taken < 0) return -1;
        w->longCursor = std::uint8_t(taken + 1 > SeLongLast ? SeLongFirst : taken + 1);
        return taken;
    }
    int taken = -1;
    if (SoundPaused) {
        // Prefers a free slot or one whose count has run out; otherwise the one with the fewest
        // frames left gives way, whatever its priority.
        for (int s = SePausedFirst; s <= SePausedLast && taken < 0; ++s)
            if (w->slots[s].id == -1 || w->slots[s].framesLeft == 0) taken = s;
        if (taken < 0) {
            taken = SePausedFirst;
            for (int s = SePausedFirst + 1; s <= SePausedLast; ++s)
                if (w->slots[s].framesLeft < w->slots[taken].framesLeft) taken = s;
        }
    } else {
        if (w->shortCursor >= SeShortCount) w->shortCursor = 0;
        int equal = -1;
        for (int k = 0; k < SeShortCount; ++k) {
            const int s = SeShortFirst + (w->shortCursor + k) % SeShortCount;
            const SeSlot& slot = w->slots[s];
            // The first free or lower-priority slot from the cursor on wins; an equal-priority one
            // is kept in reserve and used just when the round finds neither.
            if (slot.id == -1 || slot.priority < p) {
                taken = s;
                break;
            }
            if (slot.priority == p && equal < 0) equal = s;
        }
        if (taken < 0) taken = equal;
        if (taken < 0) {
            w->shortCursor = 0;
            return -1;
        }
        w->shortCursor = std::uint8_t(taken + 1 >= SeShortCount ? 0 : taken + 1);
    }
    // The old sound on this player is cut off here. The long group returned earlier and does not
    // get this stop.
    SoundCueStopNow(taken);
    return taken;
}

// Refusals come before the choice of a slot, because choosing one may cut off a sound that is
// playing. The slot's id, owner and flags are not written here: a caller must follow with
// SeSlotFill, or the slot keeps its old ones.
int SeSlotAssign(const float* position, int id, int priority) {
    const SeDescriptor* d = SeDescriptorLookup(id);
    if (!d || d->cue < 0) return -1;
    const float limit = d->maxDistance ? float(d->maxDistance) : SeDefaultMaxDistance;
    if ((d->flags & SeDescDistanceGate) && position) {
        float distance = -1.0f;
        if (SeNearestView(position, &distance) < 0 || distance > limit) return -1;
    }
    // A positive priority in the descriptor overrides the caller's; 0 or less leaves the caller's
    // in force.
    const int p = d->priority > 0 ? d->priority : priority;
    const int s = SeSlotChoose(p, id);
    SeSlot* slot = SeSlotAt(s);
    if (!slot) return -1;
    slot->cueSheet = d->cueSheet;
    slot->cue = std::uint8_t(d->cue);
    slot->priority = std::int8_t(p);
    slot->pan = 0;
    slot->pitch = 0;
    slot->maxDistance = limit;
    return s;
}

// ---- requests --------------------------------------------------------------

int SeRequest(int id, SeOwner owner, int priority, int volume) {
    return SeNewRequest(id, nullptr, false, owner, priority, volume, 120, 0x0005);
}

int SeRequestAt(int id, const float* position, SeOwner owner, int priority, int volume) {
    return SeNewRequest(id, position, true, owner, priority, volume, 120, 0x0015);
}

int SeLoop(int id, SeOwner owner, int volume) {
    // A count of -1 is not counted down, so the loop lasts until it is stopped, its slot is taken
    // over, or the stage is cleared and the effect is not meant to go on.
    return SeOwnedRequestRun({id, owner, 1, volume, -1, 0x0001, 0, true});
}

int SeLoopAt(int id, const float* position, SeOwner owner, int volume) {
    SeOwnedRequest r{id, owner, 1, volume, -1, 0x0019, 0x0018};
    r.position = position;
    r.gate = true;
    return SeOwnedRequestRun(r);
}

int SeRequestTimed(int id, SeOwner owner, int priority, int volume, int frames) {
    // The extra frame pays for the start, which SeUpdate also counts: 30 frames are stored as 31,
    // become 30 when the cue starts and reach 0 thirty updates later.
    return SeOwnedRequestRun({id, owner, priority, volume, frames + 1, 0x0005, 0x0004});
}

int SeRequestAtTimed(int id, const float* position, SeOwner owner, int priority, int volume, int frames) {
    SeOwnedRequest r{id, owner, priority, volume, frames + 1, 0x001D, 0x001C};
    r.position = position;
    r.gate = true;
    return SeOwnedRequestRun(r);
}

int SeRequestOwnedBank19(SeOwner owner, int period) {
    SeOwnedRequest r{19, owner, 1, 0, period + 1, 0x4001, 0x4000};
    // Keeping the running count lets the owner call this each frame; resetting it would push the
    // next repeat back again and again.
    r.keepFoundFrames = true;
    r.repeatPeriod = period + 1;
    return SeOwnedRequestRun(r);
}

int SeRepeatAt(int id, const float* position, SeOwner owner, int priority, int volume, int period) {
    SeOwnedRequest r{id, owner, priority, volume, period + 1, 0x4019, 0x4018};
    r.keepFoundFrames = true;
    r.position = position;
    r.gate = true;
    r.repeatPeriod = period + 1;
    return SeOwnedRequestRun(r);
}

int SeLoopOnTask(Task* task, int id, int volume) {
    if (!SeTaskUsable(task)) return -1;
    SeOwnedRequest r{id, task, 0, volume, -1, 0x1019, 0x1018};
    // The address of the position is kept along with a copy, so SeUpdate can follow the task; it
    // lets go of the address once the task is dying.
    r.position = r.source = &task->work->position.x;
    r.gate = true;
    return SeOwnedRequestRun(r);
}

int SeSustainOnTask(Task* task, int id, int volume) {
    if (!SeTaskUsable(task)) return -1;
    // Each call sets the count back to 16, so the sound goes on while the task keeps asking and
    // its count runs out soon after the last call.
    return SeOwnedRequestRun({id, task, 0, volume, 16, 0x1005, 0x1004});
}

int SeRequestOnTaskTimed(Task* task, int id, int volume, int frames) {
    if (!SeTaskUsable(task)) return -1;
    SeOwnedRequest r{id, task, 0, volume, frames + 1, 0x101D, 0x101C};
    r.position = r.source = &task->work->position.x;
    r.gate = true;
    return SeOwnedRequestRun(r);
}

int SeRequestIfIdle(int id, SeOwner owner, int frames) {
    if (!SeIsAllowed(id)) return -1;
    const int found = SeFindSlot(owner, id);
    // A sound already held by this owner is left untouched, so repeated calls neither restart nor
    // lengthen it.
    if (found >= 0) return found;
    return SeNewRequest(id, nullptr, false, owner, 0, 0, frames + 1, 0x0005);
}

int SeRequestAtOrMove(int id, const float* position, SeOwner owner, int volume, int frames) {
    if (!SeIsAllowed(id)) return -1;
    const int found = SeFindSlot(owner, id);
    if (found >= 0) {
        SeCopy3(SeWorkData->slots[found].position, position);
        return found;
    }
    return SeNewRequest(id, position, false, owner, 1, volume, frames + 1, 0x001D);
}

int SeRequestRing(int player) {
    constexpr int id = 0x8005;
    if (SoundPaused || !SeWorkData) return -1;
    const SeTable* t = SeWorkData->tables[0];
    if (!t || !t->rows || t->count <= 5) return -1;
    if (StageCleared && !(t->rows[5].flags & SeDescAfterClear)) return -1;
    // At the player (the origin while it is absent).
    float position[3] = {0.0f, 0.0f, 0.0f};
    if (const TaskWork* work = PlayerTaskWorkAt(player)) {
        position[0] = work->position.x;
        position[1] = work->position.y;
        position[2] = work->position.z;
    }
    const int s = SeNewRequest(id, position, false, nullptr, 0, 0, 120, 0x2085);
    SeSlot* slot = SeSlotAt(s);
    if (!slot) return -1;
    // Two players get fixed opposite sides. One player's rings alternate with the ring count: 7 is
    // odd and gives -64, 8 gives 64.
    if (TwoPlayerMode) slot->pan = std::int8_t(player == 0 ? -64 : 64);
    else slot->pan = std::int8_t((Rings[player & 1] & 1) ? -64 : 64);
    return s;
}

int SePlayToEnd(int id) {
    if (!SeIsAllowed(id)) return -1;
    const SeDescriptor* d = SeDescriptorLookup(id);
    // Short-group effects are refused: this path uses the long slots, with a fixed priority of 2
    // and neither the descriptor's priority nor its distance gate.
    if (!d || d->cue < 0 || !SeIsLongGroup(*d)) return -1;
    const int s = SeSlotChoose(2, id);
    SeSlot* slot = SeSlotAt(s);
    if (!slot) return -1;
    slot->cueSheet = d->cueSheet;
    slot->cue = std::uint8_t(d->cue);
    slot->priority = 2;
    SeSlotFill(*slot, id, nullptr, 0, 10, 0x0401);
    slot->pan = 0;
    slot->pitch = 0;
    slot->positionSource = nullptr;
    slot->previousDistance = 0.0f;
    SeCopy3(slot->position, nullptr);
    slot->maxDistance = d->maxDistance ? float(d->maxDistance) : SeDefaultMaxDistance;
    return s;
}

// ---- changes ---------------------------------------------------------------

void SeStopById(int id) {
    if (!SeWorkData) return;
    for (auto& slot : SeWorkData->slots)
        if (slot.id != -1 && slot.id == id) SeSlotStopMark(slot);
}

void SeStopByOwner(SeOwner owner) { SeForMatching(owner, -1, SeSlotStopMark); }

void SeStop(SeOwner owner, int id) { SeForMatching(owner, id, SeSlotStopMark); }

void SeSetVolume(SeOwner owner, int id, int volume) {
    SeForMatching(owner, id, [volume](SeSlot& slot) {
        if (slot.requestedVolume == std::int8_t(volume)) return;
        slot.requestedVolume = std::int8_t(volume);
        // Distance volume has to go, or the next refresh would overwrite the volume set here.
        slot.flags = std::uint16_t((slot.flags & ~SeFlagDistanceVolume) | SeFlagApplyVolumeOnce);
    });
}

void SeHoldAtTop(SeOwner owner, int id) {
    if (!SeWorkData) return;
    for (auto& slot : SeWorkData->slots) {
        // Priority 127, the top of its signed byte, also marks a slot as already held, so later
        // calls pass it over.
        if (slot.id != id || slot.owner != owner || slot.priority == 127) continue;
        slot.priority = 127;
        slot.flags = std::uint16_t((slot.flags & ~SeFlagDistanceVolume) | SeFlagApplyVolumeOnce);
        return;
    }
}

void SeSetPan(SeOwner owner, int id, int pan) {
    SeForMatching(owner, id, [pan](SeSlot& slot) {
        slot.pan = std::int8_t(pan);
        slot.flags = std::uint16_t((slot.flags & ~SeFlagAutoPan) | SeFlagApplyPanOnce);
    });
}

void SeSetPitch(SeOwner owner, int id, int pitch) {
    SeForMatching(owner, id, [pitch](SeSlot& slot) {
        slot.pitch = std::int16_t(pitch);
        slot.flags = std::uint16_t((slot.flags & ~SeFlagDoppler) | SeFlagApplyPitchOnce);
    });
}

void SeAutoPan(SeOwner owner, int id) {
    SeForMatching(owner, id, [](SeSlot& slot) {
        slot.flags = std::uint16_t((slot.flags & ~SeFlagApplyPanOnce) | SeFlagAutoPan);
    });
}

void SeSetPosition(SeOwner owner, int id, const float* position) {
    SeForMatching(owner, id, [position](SeSlot& slot) {
        if (position) SeCopy3(slot.position, position);
        // Giving a position switches to Doppler pitch and cancels a fixed pitch still waiting; a
        // null position does that too, without moving the slot.
        slot.flags = std::uint16_t((slot.flags & ~SeFlagApplyPitchOnce) | SeFlagDoppler);
    });
}

void SeStopAll() {
    SeWork* w = SeWorkData;
    if (w) {
        for (int s = 0; s < SeSlotCount; ++s) {
            SeSlot& slot = w->slots[s];
            slot.framesLeft = 0;
            // The slot is free at once and SeUpdate skips it from now on, so the player has to be
            // stopped right here.
            slot.id = -1;
            slot.flags = std::uint16_t((slot.flags & ~SeFlagFollowTask) | SeFlagStopWhenCounted);
            SoundCueStopNow(s);
        }
        w->shortCursor = 0;
        w->longCursor = SeLongFirst;
        if (w->levelFlags & 1) SeManagerLevel(w->pausedLevel);
    }
    SeqStopAllPlayers();
    SeqActive = 0;
    SeqHoldMask = 0;
    SeqClear();
}

void SeSlotsClear() {
    if (!SeWorkData) return;
    for (auto& slot : SeWorkData->slots) {
        std::memset(&slot, 0, sizeof slot);
        slot.cueSheet = 255;
        slot.cue = 255;
        slot.priority = -1;
        // Zero would be a valid id, row 0 of table 5, so a cleared slot needs -1 to count as free.
        slot.id = -1;
        slot.owner = nullptr;
        slot.positionSource = nullptr;
    }
}

void SeReset() {
    SeSlotsClear();
    if (SeWorkData)
        for (auto& t : SeWorkData->tables) t = nullptr;
}

// ---- formulas --------------------------------------------------------------

int SeDistanceVolume(const SeSlot& slot) {
    const float limit = slot.maxDistance > 0.0f ? slot.maxDistance : SeDefaultMaxDistance;
    float d = 0.0f;
    bool haveView = true;
    if (TwoPlayerMode) SeNearestView(slot.position, &d);
    else {
        d = SeViewDistance(0, slot.position);
        haveView = d >= 0.0f;
    }
    int attenuation = 0;
    if (haveView && d >= 20.0f) {
        if (limit <= 20.0f) {
            // No room to fade in: anything at 20 units or more is beyond the limit.
            attenuation = -255;
        } else {
            // Fades from 20 units to the limit: with limit 600 and distance 310, r is 0.5 and the
            // attenuation -63.
            float r = (d - 20.0f) / (limit - 20.0f);
            if (r < 0.0f) r = 0.0f;
            const float a = std::trunc(-127.0f * r);
            // Very large distances are cut off before the cast, since a float outside the range of
            // int has no defined conversion.
            attenuation = a < -100000.0f ? -100000 : int(a);
        }
    }
    const int v = slot.requestedVolume + attenuation;
    return std::min(std::max(v, -127), int(slot.volumeCap));
}

int SeAutoPanValue(const SeSlot& slot) {
    if (SoundCueManagerInstance && SoundCueManagerInstance->mono) return 0;
    SeListener l;
    if (!SeListenerFor(slot.position, l)) return 0;
    float u[3] = {slot.position[0] - l.position[0], slot.position[1] - l.position[1], slot.position[2] - l.position[2]};
    float f[3] = {l.direction[0], l.direction[1], l.direction[2]};
    const float lu = SeLength(u), lf = SeLength(f);
    if (lu <= 0.0f || lf <= 0.0f) return 0;
    for (int i = 0; i < 3; ++i) {
        u[i] /= lu;
        f[i] /= lf;
    }
    const float dot = f[0] * u[0] + f[1] * u[1] + f[2] * u[2];
    int a;
    // Angles here are 65536 to a full turn, so 0x8000 is straight behind. The limits are tested
    // first because rounding can push dot past 1, where acos gives NaN.
    if (dot <= -1.0f) a = 0x8000;
    else if (dot >= 1.0f) a = 0;
    else a = int(std::acos(dot) * 65536.0 / (2.0 * M_PI));
    // The cross product's dot with the up vector (0, 1, 0) is its y part.
    const float crossY = f[2] * u[0] - f[0] * u[2];
    // acos cannot tell the two sides apart; a negative cross product mirrors the angle, turning
    // 16384 into 49152.
    if (crossY < 0.0f) a = 0x10000 - a;
    const double s = std::sin(double(a - 0x8000) * 2.0 * M_PI / 65536.0);
    constexpr double kEdge = 0.42261;
    constexpr double kScale = 219.9553;
    // Within about 25 degrees of straight ahead or behind, the sound stays in the middle. Past
    // that the value grows from 0: facing +z with the sound at +x, s is -1 and the pan -126.
    if (std::fabs(s) < kEdge) return 0;
    const double pan = s > 0 ? (s - kEdge) * kScale : (s + kEdge) * kScale;
    return std::clamp(int(std::trunc(pan)), -127, 127);
}

int SeDopplerPitch(SeSlot& slot) {
    SeListener l;
    if (!SeListenerFor(slot.position, l)) return slot.pitch;
    const float v[3] = {slot.position[0] - l.position[0], slot.position[1] - l.position[1],
                        slot.position[2] - l.position[2]};
    const float d = SeLength(v);
    const float p = slot.previousDistance;
    if (p == 0.0f && d != 0.0f) {
        slot.previousDistance = d;
        return 0;
    }
    int pitch = slot.pitch;
    // Works on the change since the last call, so it belongs in the update once per frame: going
    // from 110 to 100 units gives 200, positive for an approaching sound. Beyond 800 units the
    // last pitch stays, but the distance is still recorded so that coming back in range makes no
    // leap.
    if (d <= 800.0f) pitch = std::clamp(int(20.0f * (p - d)), -6144, 6144);
    slot.previousDistance = d;
    return pitch;
}

// ---- the frame -------------------------------------------------------------

void SeUpdate() {
    SeWork* w = SeWorkData;
    if (!w) return;
    for (int i = 0; i < SeSlotCount; ++i) {
        SeSlot& slot = w->slots[i];
        if (slot.id == -1) continue;
        // Paused slots are passed over whole, so their frame counts stand still and pick up again
        // on resume.
        if (SoundPaused && !SeIsPauseMenuId(slot.id)) continue;

        // After the stage is cleared, effects not meant for the result die out.
        if (StageCleared) {
            const SeDescriptor* d = SeDescriptorLookup(slot.id);
            if (d && !(d->flags & SeDescAfterClear)) {
                // An endless slot would never reach its ending steps, so it gets ten more frames;
                // others keep the count they have.
                if (slot.framesLeft == -1) slot.framesLeft = 10;
                slot.flags = std::uint16_t((slot.flags & ~(SeFlagStartPending | SeFlagFollowTask | SeFlagRepeat)) | SeFlagStopWhenCounted);
            }
        }

        if (slot.flags & SeFlagStartPending) {
            slot.previousDistance = 0.0f;
            if (i <= 37) SoundCueSet(slot.cueSheet, i, slot.cue);
            int volume;
            if (slot.flags & SeFlagDistanceVolume) {
                volume = SeDistanceVolume(slot);
            } else {
                volume = slot.requestedVolume;
                slot.flags &= std::uint16_t(~SeFlagApplyVolumeOnce);
            }
            // Volume, pan and pitch are sent before the start so that the cue does not begin with
            // what the last sound on this player left behind.
            SoundCueVolume(i, volume);
            slot.appliedVolume = std::int8_t(volume);
            if (slot.flags & SeFlagAutoPan) slot.pan = std::int8_t(SeAutoPanValue(slot));
            SoundCuePan(slot.pan, i);
            slot.flags &= std::uint16_t(~SeFlagApplyPanOnce);
            if (slot.flags & SeFlagDoppler) slot.pitch = std::int16_t(SeDopplerPitch(slot));
            SoundCuePitchLimited(slot.pitch, i);
            slot.flags &= std::uint16_t(~SeFlagApplyPitchOnce);
            SoundCueStart(i, slot.cueSheet, slot.cue);
            slot.flags &= std::uint16_t(~SeFlagStartPending);
            if (slot.framesLeft > 0) --slot.framesLeft;
            continue;
        }

        if (slot.flags & SeFlagFollowTask) {
            // The owner is read as a task just under this flag; owners given to the other requests
            // may point to something else.
            Task* task = const_cast<Task*>(static_cast<const Task*>(slot.owner));
            if (task && (!task->exec || TaskIsDying(task))) { // freed, or freeing itself
                slot.flags = std::uint16_t((slot.flags & ~SeFlagFollowTask) | SeFlagStopWhenCounted);
                slot.framesLeft = 0;
                slot.positionSource = nullptr;
            } else if ((slot.flags & (SeFlagRefreshDistanceOnce | SeFlagPositioned)) && slot.positionSource) {
                SeCopy3(slot.position, slot.positionSource);
            }
        }

        if (slot.framesLeft != 0) {
            if (slot.flags & (SeFlagRefreshDistanceOnce | SeFlagPositioned)) {
                if (slot.flags & SeFlagDistanceVolume) {
                    const int v = SeDistanceVolume(slot);
                    if (v != slot.appliedVolume) {
                        SoundCueVolume(i, v);
                        slot.appliedVolume = std::int8_t(v);
                    }
                }
                slot.flags &= std::uint16_t(~SeFlagRefreshDistanceOnce);
            }
            if (slot.flags & SeFlagApplyVolumeOnce) {
                if (slot.requestedVolume != slot.appliedVolume) SoundCueVolume(i, slot.requestedVolume);
                slot.appliedVolume = slot.requestedVolume;
                slot.flags &= std::uint16_t(~SeFlagApplyVolumeOnce);
            }
            if (slot.flags & SeFlagAutoPan) {
                const int pan = SeAutoPanValue(slot);
                if (pan != slot.pan) {
                    SoundCuePan(pan, i);
                    slot.pan = std::int8_t(pan);
                }
            }
            if (slot.flags & SeFlagApplyPanOnce) {
                SoundCuePan(slot.pan, i);
                slot.flags &= std::uint16_t(~SeFlagApplyPanOnce);
            }
            if (slot.flags & SeFlagDoppler) {
                const int pitch = SeDopplerPitch(slot);
                if (pitch != slot.pitch) {
                    SoundCuePitchLimited(pitch, i);
                    slot.pitch = std::int16_t(pitch);
                }
            }
            if (slot.flags & SeFlagApplyPitchOnce) {
                SoundCuePitchLimited(slot.pitch, i);
                slot.flags &= std::uint16_t(~SeFlagApplyPitchOnce);
            }
            if (slot.framesLeft != -1) --slot.framesLeft;
            // A count reaching 0 here falls through, so the ending steps run in this same update;
            // -1 is left alone and always continues.
            if (slot.framesLeft != 0) continue;
        }

        // With this flag and no stop mark or repeat, a slot stays at count 0 and asks the player
        // again each update until the cue has finished.
        if ((slot.flags & SeFlagStopWhenFinished) && SoundCueFinished(i)) slot.flags |= SeFlagStopWhenCounted;
        if (slot.flags & SeFlagRepeat) {
            // The repeat flag is spent by one replay and the stop mark takes its place: unless the
            // flag is set again, the sound ends when this period is over.
            slot.flags = std::uint16_t((slot.flags & ~SeFlagRepeat) | SeFlagStartPending | SeFlagStopWhenCounted);
            slot.framesLeft = slot.repeatPeriod;
        } else if (slot.flags & SeFlagStopWhenCounted) {
            SoundCueStop(i);
            // Back to neutral, so the next sound on this player inherits nothing.
            if (slot.pan != 0) {
                SoundCuePan(0, i);
                slot.pan = 0;
            }
            if (slot.pitch != 0) {
                SoundCuePitch(0, i);
                slot.pitch = 0;
            }
            SeSlotFree(slot);
        }
    }
    SeqStep();
    SoundCueFrame();
}

// ---- pause and resume ------------------------------------------------------

void SoundPause() {
    SoundPaused = true;
    BgmPause();
    VoicePause();
    SeWork* w = SeWorkData;
    if (!w) return;
    if ((w->levelFlags & 3) == 3) SeManagerLevel(w->pausedLevel);
    // The volume is sent without changing appliedVolume, which SoundResume needs to put it back.
    // The long slots are paused instead.
    for (int i = 0; i <= 37; ++i)
        if (w->slots[i].id != -1 && !SeIsPauseMenuId(w->slots[i].id)) SoundCueVolume(i, -128);
    for (int i = SeLongFirst; i <= SeLongLast; ++i)
        if (w->slots[i].id != -1) SoundCuePauseNow(i, true);
}

void SoundResume() {
    SoundPaused = false;
    BgmResume();
    VoiceResume();
    SeWork* w = SeWorkData;
    if (!w) return;
    if ((w->levelFlags & 3) == 3) SeManagerLevel(w->normalLevel);
    for (int i = 0; i <= 37; ++i)
        if (w->slots[i].id != -1 && !SeIsPauseMenuId(w->slots[i].id)) SoundCueVolume(i, w->slots[i].appliedVolume);
    for (int i = SeLongFirst; i <= SeLongLast; ++i) {
        const SeSlot& slot = w->slots[i];
        if (slot.id == -1) continue;
        // A long slot whose player is not paused is started over from its cue, unless it is meant
        // to end with that cue.
        if (SoundCueIsPaused(i)) SoundCuePauseNow(i, false);
        else if (!(slot.flags & SeFlagStopWhenFinished)) SoundCueStart(i, slot.cueSheet, slot.cue);
    }
}

void SoundActivate() {
    if (SoundGameStateHook() == 17) return;
    if (SoundHowToPlayOpenHook()) {
        StreamResumeChannel(1);
        BgmSetState(1);
        return;
    }
    SoundResume();
}

void SoundResumeOnFocus() { SoundActivate(); }

SeEchoSettingsRecord SeEchoSettings = {0, 0x81, 1.0f / 256.0f};

void SeEchoSet(bool inside) {
    // Both cases set bit 0 and clear bit 1, so the starting value of 0 becomes 1 on the first
    // call.
    SeEchoSettings.flags = static_cast<std::uint8_t>((SeEchoSettings.flags | 1u) & ~2u);
    SeEchoSettings.mode = inside ? 0 : 0x81;
    SeEchoSettings.level = inside ? 0.5f : 1.0f / 256.0f;
}
