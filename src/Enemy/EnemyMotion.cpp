// The enemies' own motion player: one entry of the kind's table at a time in
// one of eleven play modes, follow-ups by itself, cross-fades between two
// frozen poses on a change of entry.
#include "src/Enemy/Enemy.h"

#include "src/Kwutil/KwMotion.h"
#include "src/misc/Diagnostic.h"

#include <cmath>

namespace {

// Advances an animation by one step per call of EnemyMotionStep and leaves the result for
// EnemyMotionDraw to pose. EnemyMotionSetup comes first and leaves the start mode, from which the
// steps lead through a fade into the entry's own mode. A `request` that differs from `current`
// opens another fade. `frame` has two meanings: the motion's frame during play, and the blend
// weight from 0 to 1 during a fade. Events are cleared at the start of a step, so they must be
// read before the next one.
const EnemyMotionEntry& EnemyMotionEntryAt(const EnemyMotion* m, int index) { return m->table[index]; }

float EnemyMotionFrames(const EnemyMotion* m, int index) {
    const KwMotion* motion = EnemyMotionEntryAt(m, index).motion;
    return motion ? static_cast<float>(motion->frameCount) : 0.0f;
}

// Into 0 .. F by the remainder; a motion without frames (refused at set-up)
// stays at frame 0 instead of looping for ever.
void EnemyMotionWrap(EnemyMotion* m) {
    const float frames = EnemyMotionFrames(m, m->current);
    // Written as a negation so that a NaN also lands here; the remainder by zero below would give
    // NaN.
    if (!(frames > 0.0f) || !std::isfinite(m->frame)) {
        m->frame = 0.0f;
        return;
    }
    if (m->frame >= frames || m->frame < 0.0f) {
        // Handles jumps of more than one length, both ways: of 30 frames, 65 becomes 5 and -5
        // becomes 25.
        m->frame = std::fmod(m->frame, frames);
        if (m->frame < 0.0f) m->frame += frames;
        // A tiny negative value plus `frames` can round up to `frames` itself.
        if (m->frame >= frames) m->frame = 0.0f;
    }
}

// Picks the first frame of a newly entered mode: backward modes start at the end, looping ones at
// `nextFrame`, the rest at 0. `nextFrame` is used up here, so a later loop starts at 0 unless a
// new phase is stored.
void EnemyMotionEnter(EnemyMotion* m) {
    const std::uint8_t mode = m->mode;
    if (mode == EnemyMotionBackNext || mode == EnemyMotionBackHold) {
        m->frame = EnemyMotionFrames(m, m->current) - 1.0f;
    } else if (mode == EnemyMotionLoop || mode == EnemyMotionLoopRate || mode == EnemyMotionWrapOnly) {
        m->frame = m->nextFrame;
        m->nextFrame = 0.0f;
    } else {
        m->frame = 0.0f;
    }
}

// Goes to the follow-up without a fade. `request` is set along with `current`, or the next step
// would take the difference for a wish to change. `next` is used as an index at once, so entries
// in follow-up modes need a valid one.
void EnemyMotionMoveOn(EnemyMotion* m) {
    const std::int8_t next = EnemyMotionEntryAt(m, m->current).next;
    m->current = m->request = next;
    const EnemyMotionEntry& entry = EnemyMotionEntryAt(m, next);
    m->mode = static_cast<std::uint8_t>(entry.mode & 0xFF);
    m->nextOfNext = static_cast<std::uint8_t>(entry.next);
    m->events |= EnemyMotionEventEnd;
    EnemyMotionEnter(m);
}

} // namespace

bool EnemyMotionSetup(EnemyMotion* m, const EnemyMotionEntry* table, int entries, KwObject* object, int first) {
    if (!m) return false;
    // Replaced by the start mode only after every check has passed, so a refused table leaves the
    // player idle.
    m->mode = EnemyMotionIdle;
    m->table = table;
    m->object = object;
    m->current = m->request = static_cast<std::int8_t>(first);
    if (!table || first < 0 || first >= entries) {
        RuntimeDiagnostic("enemy motion: no entry %d in a table of %d\n", first, entries);
        return false;
    }
    // Checks the whole table, because requests and follow-ups can reach entries other than the
    // first.
    for (int i = 0; i < entries; ++i) {
        const KwMotion* motion = table[i].motion;
        if (!motion || motion->frameCount == 0) {
            RuntimeDiagnostic("enemy motion: entry %d has no frames; the model stays unposed\n", i);
            return false;
        }
    }
    m->mode = EnemyMotionStart;
    return true;
}

void EnemyMotionStep(EnemyMotion* m) {
    if (!m || !m->table) return;
    m->previous = static_cast<std::uint8_t>(m->current);
    m->events = 0;
    // A request made during a fade waits: the fade runs to its end and the next step sees the
    // difference.
    if (m->current != m->request && m->mode != EnemyMotionStart && m->mode != EnemyMotionFading &&
        m->mode < EnemyMotionIdle) {
        m->sinceChange = 0;
        m->mode = EnemyMotionBeginFade;
        const EnemyMotionEntry& now = EnemyMotionEntryAt(m, m->current);
        const EnemyMotionEntry& want = EnemyMotionEntryAt(m, m->request);
        if (now.mode == EnemyMotionLoopRate && want.mode == EnemyMotionLoopRate) {
            // Two looping gaits: the new one starts at the same phase.
            const float fNow = EnemyMotionFrames(m, m->current);
            const float fWant = EnemyMotionFrames(m, m->request);
            // The part of the old gait still to play, scaled to the new length, plus a tenth: from
            // frame 5 of 20 into 40 frames this gives 15 * 40 / 20 + 4 = 34. From frame 0 it gives
            // 44, which the next line brings to 4.
            float next = (fNow - m->frame) * fWant / fNow + 0.1f * fWant;
            if (next >= fWant) next -= fWant;
            m->nextFrame = next;
        }
    } else {
        ++m->sinceChange;
    }
    // Still the old entry when a fade begins, since `current` changes only inside the switch.
    const EnemyMotionEntry& entry = EnemyMotionEntryAt(m, m->current);
    const float last = EnemyMotionFrames(m, m->current) - 1.0f;
    const float speed = entry.speed;
    switch (m->mode) {
    case EnemyMotionStart:
        m->current = m->request;
        m->mode = EnemyMotionBeginFade;
        m->nextFrame = 0.0f;
        m->frame = 0.0f;
        return;
    case EnemyMotionBeginFade: {
        const EnemyMotionEntry& want = EnemyMotionEntryAt(m, m->request);
        // A step of exactly 1 means a cut: the fall through makes `frame` 2, and the new mode
        // starts in this same call.
        if (want.blendStep == 1.0f) {
            m->frame = 1.0f;
        } else {
            m->blendFrom = entry.motion;
            m->blendTo = want.motion;
            // The old frame must be saved before `frame` is reused as the blend weight.
            m->blendFromFrame = m->frame;
            m->blendToFrame = m->nextFrame;
            m->frame = 0.0f;
        }
        m->current = m->request;
        m->mode = EnemyMotionFading;
        [[fallthrough]];
    }
    case EnemyMotionFading: {
        const EnemyMotionEntry& into = EnemyMotionEntryAt(m, m->current);
        // With a step of 0.25 the weights 0.25, 0.5 and 0.75 are drawn and the fourth call enters
        // the mode. The step must be positive for the fade to end.
        m->frame += into.blendStep;
        if (m->frame < 1.0f) return;
        m->blendFromFrame = m->blendToFrame = 0.0f;
        m->mode = static_cast<std::uint8_t>(into.mode & 0xFF);
        m->blendFrom = m->blendTo = nullptr;
        EnemyMotionEnter(m);
        return;
    }
    case EnemyMotionLoop:
        m->frame += speed;
        // Tested before the wrap: with 30 frames at speed 1 the event comes on frames 28 and 29
        // and on the step that wraps to 0.
        if (m->frame + speed >= last) m->events = EnemyMotionEventNearEnd;
        EnemyMotionWrap(m);
        return;
    case EnemyMotionOnceNext: {
        const float f = m->frame + speed;
        m->frame = f;
        if (f >= last) return EnemyMotionMoveOn(m);
        if (f + speed >= last) m->events = EnemyMotionEventNearEnd;
        return;
    }
    case EnemyMotionOnceHold: {
        const float f = m->frame + speed;
        if (f >= last) {
            m->frame = last;
            // Raised again on each further step while the last frame is held.
            m->events = EnemyMotionEventEnd;
        } else {
            m->frame = f;
            if (f + speed >= last) m->events = EnemyMotionEventNearEnd;
        }
        return;
    }
    case EnemyMotionBackNext:
        m->frame -= speed;
        if (m->frame < 0.0f) EnemyMotionMoveOn(m);
        return;
    case EnemyMotionBackHold:
        m->frame -= speed;
        if (m->frame < 0.0f) {
            m->frame = 0.0f;
            m->events = EnemyMotionEventEnd;
        }
        return;
    case EnemyMotionLoopRate:
        // A negative rate plays backward; the wrap brings the frame in again from the end.
        m->frame += speed * m->rate;
        EnemyMotionWrap(m);
        return;
    case EnemyMotionRateNext:
        // The entry's own speed plays no part in this mode.
        m->frame += m->rate;
        if (m->frame >= last) EnemyMotionMoveOn(m);
        return;
    case EnemyMotionWrapOnly:
        // Does not advance the frame, only brings its present value into range.
        EnemyMotionWrap(m);
        return;
    default:
        m->blendFrom = m->blendTo = nullptr;
        m->blendFromFrame = m->blendToFrame = 0.0f;
        return;
    }
}

void EnemyMotionDraw(const EnemyMotion* m) {
    if (!m || !m->table || !m->object) return;
    // During a fade `frame` is passed as the weight between two fixed poses; in other modes it is
    // the frame to draw.
    if (m->mode == EnemyMotionFading && m->blendFrom && m->blendTo) {
        const KwMotionPair pair{m->blendFrom, m->blendTo, m->blendFromFrame, m->blendToFrame};
        kwDrawBlendedMotion(&pair, m->object, m->frame, kwDrawChunkModelCallback);
        return;
    }
    kwDrawMotion(m->table[m->current].motion, m->object, m->frame);
}
