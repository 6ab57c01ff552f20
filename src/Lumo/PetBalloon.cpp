// The status balloon "ParamFukidasiExecutor": at most one at a time, at the
// side of the screen away from its pet, with the pet's name and its first
// five skills. A skill that changes while it is open counts its bar up a
// tenth at a time with a tick; a level-up plays a jingle (at most one every
// 240 frames) and a small rising marker.
#include "src/Lumo/PetMindInternal.h"

#include "src/Kwutil/KwGeometry.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/GameMemory.h"

using namespace petmind;

// Runs a status balloon as a task with a small state machine: it opens, fades in, stays, fades
// out, closes and frees itself. AL_ParamFukidasiCreate copies the pet's skills into rows, and each
// frame the executor steps those rows towards the live record while the display draws them.
// AL_ParamFukidasiCurrent names the one balloon that can still be held or closed; it is cleared as
// soon as fading starts, so a new balloon may open while the old one fades. LiveBalloons also
// keeps the fading ones, and AL_ParamFukidasiForget uses it to cut their links to a pet.
Task* AL_ParamFukidasiCurrent = nullptr;

namespace {
// Every balloon still running (a closed one fades out by itself), so that a pet
// that goes first leaves none of them pointing at it.
Task* LiveBalloons[4] = {};
} // namespace

namespace {

const char BalloonSource[] = "Lumo\\al_parameter_fukidasi";
constexpr int Rows = 5;
constexpr float LeftX = 120.0f, RightX = 520.0f;

// The state byte's values.
enum : std::uint8_t { Start = 0, Opening = 1, FadingIn = 3, Shown = 4, ShownTimedA = 5, ShownTimed = 6,
                      // The numeric order matters: AL_ParamFukidasiForget takes any state below
                      // FadingOut as still open.
                      FadingOut = 7, Closing = 9, End = 10 };

std::uint8_t* RecordOf(FukidasiWork* w) { return w->record; }

// Rounds progress to the nearest tenth: 44 gives 4, 45 gives 5 and 99 gives 10, so a bar can look
// full before the level changes.
int TargetTenths(const std::uint8_t* r, int i) { return (r[PetOff::SkillProgress + i] + 5) / 10; }
int RecordLevel(const std::uint8_t* r, int i) { return r[PetOff::SkillLevel + i]; }
int RecordPoints(const std::uint8_t* r, int i) { return PetGet16(r, PetOff::SkillPoints + 2 * i); }

// The pet's screen x (false when it cannot be projected).
bool PetScreenX(Task* pet, float* sx) {
    // On failure sx is left untouched. A null pet is expected here, since a forgotten balloon has
    // lost its own.
    if (!pet || !pet->work) return false;
    const KwVector p = {pet->work->position.x, pet->work->position.y, pet->work->position.z};
    float out[2] = {0.0f, 0.0f};
    if (!kwProjectToScreen(&p, out)) return false;
    *sx = out[0];
    return true;
}

// The timer restarts with every change, so a timed state gets its full time even when it is set
// again.
void SetState(FukidasiWork* w, std::uint8_t state) {
    w->state = state;
    w->timer = 0;
}

// Works in two phases: a difference from the record first starts a wait of 60 frames, then the
// rows move one step at a time until a pass moves nothing. A row at level 4 with 8 tenths, against
// level 5 with 2 tenths, takes three steps to fill and roll over and two more to reach 2.
void StepUpdate(FukidasiWork* w, const std::uint8_t* r) {
    if (!w->updatePending) {
        for (int i = 0; i < Rows; ++i) {
            const FukidasiRow& row = w->rows[i];
            if (row.level != RecordLevel(r, i) || row.tenths != TargetTenths(r, i)) {
                w->updatePending = 1;
                w->updateCountdown = 60;
                break;
            }
        }
        return;
    }
    if (--w->updateCountdown > 0) return;
    bool moved = false;
    for (int i = 0; i < Rows; ++i) {
        FukidasiRow& row = w->rows[i];
        if (row.level < RecordLevel(r, i)) {
            moved = true;
            // A full bar of 10 stays visible for one step; the next step rolls over to the new
            // level with an empty bar.
            if (++row.tenths >= 11) {
                ++row.level;
                row.tenths = 0;
                row.effect = 1;
                row.effectSide = w->side;
                // Points still to be counted up; the executor moves row.points while the effect
                // runs.
                row.gained = static_cast<std::uint16_t>(RecordPoints(r, i) - row.points);
                // During the cooldown a level-up still gets its marker, only without the jingle.
                if (w->jingleCooldown == 0) {
                    JinglePlay("lumo_k_net_fine.adx");
                    ++w->jingles;
                    w->jingleCooldown = 240;
                }
            }
        } else if (row.tenths != TargetTenths(r, i)) {
            moved = true;
            row.tenths = static_cast<std::uint8_t>(row.tenths + (row.tenths < TargetTenths(r, i) ? 1 : -1));
        }
    }
    if (moved) {
        // One tick sounds per step, however many rows moved, and the next step follows 20 frames
        // later.
        SeRequest(0x4006, 0, 0, 0);
        ++w->ticks;
        w->updateCountdown = 20;
    } else {
        w->updatePending = 0;
    }
}

} // namespace

FukidasiWork* AL_FukidasiWorkOf(Task* task) {
    // The destructor serves as the type check: only a task carrying this one has a FukidasiWork
    // behind auxWork. Anything else, null included, gives null, which the callers rely on.
    return task && task->destructor == AL_ParamFukidasiDestruct && task->auxWork
               ? reinterpret_cast<FukidasiWork*>(task->auxWork)
               : nullptr;
}

void ParamFukidasiExecutor(Task* task) {
    FukidasiWork* w = AL_FukidasiWorkOf(task);
    if (!w) return;
    switch (w->state) {
    case Start: SetState(w, Opening); [[fallthrough]];
    case Opening:
        // The frame grows by one stage per frame and reaches 5 on the fifth.
        if (++w->openStage > 4) {
            w->openStage = 5;
            SetState(w, FadingIn);
        }
        break;
    case FadingIn:
        w->alpha += 0.1f;
        if (w->alpha > 1.0f) {
            w->alpha = 1.0f;
            SetState(w, Shown);
        }
        break;
    case ShownTimedA:
    case ShownTimed:
        // Only the timed states run out; Shown stays until it is held, closed or its pet leaves
        // the screen.
        if (w->timer++ > 180) {
            SetState(w, FadingOut);
            if (AL_ParamFukidasiCurrent == task) AL_ParamFukidasiCurrent = nullptr;
        }
        break;
    case FadingOut:
        w->alpha -= 0.1f;
        if (w->alpha < 0.0f) {
            w->alpha = 0.0f;
            SetState(w, Closing);
        }
        break;
    case Closing:
        // Shrinks from the stage that was reached, so a balloon closed while still opening goes
        // back from there.
        if (--w->openStage < 1) {
            w->openStage = 0;
            SetState(w, End);
        }
        break;
    // Only the executor is replaced, so the work is still valid for the rest of this call.
    case End: task->exec = TaskMarkFree; break;
    default: break;
    }
    w->wobble[0] += 0x260;
    w->wobble[1] += 0x180;
    if (w->state == Shown || w->state == ShownTimed) {
        float sx = 0.0f;
        // More than 100 frames must pass between side changes. The unused band from 190 to 450
        // keeps a pet near the middle from sending the balloon back and forth.
        if (w->sideCounter++ > 100 && PetScreenX(w->pet, &sx)) {
            if (sx > 450.0f && sx < 640.0f && w->side == 1) {
                w->targetX = LeftX;
                w->side = 0;
                w->sideCounter = 0;
            } else if (sx > 0.0f && sx < 190.0f && w->side == 0) {
                w->targetX = RightX;
                w->side = 1;
                w->sideCounter = 0;
            } else if (sx < 0.0f || sx > 640.0f) {
                SetState(w, FadingOut);
                if (AL_ParamFukidasiCurrent == task) AL_ParamFukidasiCurrent = nullptr;
            }
        }
        // Covers 4 percent of the remaining way each frame: from 520 towards 120 the first step is
        // 16, and later ones get smaller.
        w->x += (w->targetX - w->x) * 0.04f;
        if (w->jingleCooldown > 0) --w->jingleCooldown;
    }
    const std::uint8_t* r = RecordOf(w);
    // A forgotten balloon has no record, but the states above still carry it to its end.
    if (!r) return;
    for (int i = 0; i < Rows; ++i) {
        FukidasiRow& row = w->rows[i];
        if (row.effect) {
            if (++row.effect >= 1024) row.effect = 0;
            // While the effect runs, up to frame 1023, the points rise by one every 8 frames, so a
            // gain of 20 takes 160 frames. Without an effect they do not rise.
            if (row.effect % 8 == 0 && row.points < RecordPoints(r, i)) ++row.points;
        }
        if (row.points > RecordPoints(r, i)) --row.points;
    }
    StepUpdate(w, r);
}

void AL_ParamFukidasiDisplay(Task* task) {
    FukidasiWork* w = AL_FukidasiWorkOf(task);
    const std::uint8_t* r = w ? RecordOf(w) : nullptr;
    if (!w || !r || w->state == Start) return;
    // The frame: a translucent panel as tall as its open stage.
    const float half = static_cast<float>(w->openStage / 2) * 40.0f + (w->openStage % 2 ? 20.0f : 0.0f) + 8.0f;
    // Half the height is 20 per stage plus 8: stage 5 gives 108, so the panel reaches from y 84 to
    // 348.
    AL_DrawRectColor(0xF8F0E066u, w->x - 84.0f, w->y - half - 24.0f, w->x + 84.0f, w->y + half + 24.0f, -1.5f);
    if (w->alpha <= 0.01f) return;
    // The executor holds alpha to 0..1, so the product fits a byte.
    const auto opacity = static_cast<std::uint8_t>(w->alpha * 255.0f);
    static const std::uint32_t icons[Rows] = {0x3060F0FFu, 0x60C0F0FFu, 0xF0D030FFu, 0xE04030FFu, 0x40C060FFu};
    for (int i = 0; i < Rows; ++i) {
        const FukidasiRow& row = w->rows[i];
        const float top = w->y - 96.0f + 40.0f * static_cast<float>(i), left = w->x - 72.0f;
        AL_DrawRectColor((icons[i] & 0xFFFFFF00u) | opacity, left, top, left + 16.0f, top + 16.0f, -1.5f);
        // The level as two digits (tens and units) beside its label.
        const int level = std::clamp(static_cast<int>(row.level), 0, 99);
        AL_DrawDigit(level / 10, left + 24.0f, top + 20.0f, 12.0f, opacity);
        AL_DrawDigit(level % 10, left + 36.0f, top + 20.0f, 12.0f, opacity);
        AL_DrawNumber4(row.points, w->x + 14.0f, top + 5.0f, opacity);
        AL_DrawGauge(row.points, w->x - 23.0f, top + 20.0f, 92.0f, 8.0f, opacity);
        // While a level is still owed the target is the full bar, as in StepUpdate, because the
        // record's tenths already belong to the next level.
        const int now = row.level < RecordLevel(r, i) ? 10 : TargetTenths(r, i);
        for (int s = 0; s < 10; ++s) {
            const float bx = w->x - 23.0f + 9.0f * static_cast<float>(s);
            const std::uint32_t argb = AL_LevelBarColor(s, row.tenths, now, opacity);
            // The bar colour comes with its opacity in the top byte, while the rectangle takes it
            // in the lowest, so the bytes are rotated: 0x80FF0000 becomes 0xFF000080.
            AL_DrawRectColor((argb << 8) | (argb >> 24), bx, top + 26.0f, bx + 7.0f, top + 34.0f, -1.5f);
        }
        if (row.effect > 0 && row.effect <= 60) {
            // The marker rises half a pixel per frame, 30 in all, on the side noted at the
            // level-up. Its fade starts after frame 30: at frame 45 it is at one half.
            const float ex = left + (row.effectSide == 0 ? 231.0f : -66.0f), ey = top - 0.5f * row.effect;
            const float fade = row.effect > 30 ? static_cast<float>(60 - row.effect) / 30.0f : 1.0f;
            AL_DrawRectColor(0xFFF06000u | static_cast<std::uint32_t>(fade * w->alpha * 255.0f), ex, ey, ex + 10.0f,
                             ey + 10.0f, -1.5f);
        } else if (row.effect > 60 && row.effect <= 120) {
            // Three sparkles 12 apart where the marker ended, fading over the last 30 frames.
            const float ex = left + (row.effectSide == 0 ? 231.0f : -66.0f), ey = top - 30.0f;
            const float fade = row.effect > 90 ? static_cast<float>(120 - row.effect) / 30.0f : 1.0f;
            for (int k = 0; k < 3; ++k)
                AL_DrawRectColor(0xFFFFA000u | static_cast<std::uint32_t>(fade * w->alpha * 255.0f),
                                 ex + 12.0f * static_cast<float>(k), ey, ex + 12.0f * static_cast<float>(k) + 6.0f,
                                 ey + 6.0f, -1.5f);
        }
    }
    AL_DrawNameStr(-1, r + PetOff::Name, w->x - 72.0f, w->y - 124.0f, 21.0f,
                   0x00FFFFFFu | (static_cast<std::uint32_t>(opacity) << 24), 0);
}

void AL_ParamFukidasiDestruct(Task* task) {
    // Both kinds of pointer to the task are cleared before its work is freed, so no later call
    // finds it through them.
    if (AL_ParamFukidasiCurrent == task) AL_ParamFukidasiCurrent = nullptr;
    for (Task*& live : LiveBalloons)
        if (live == task) live = nullptr;
    if (task->auxWork) {
        MemFree(task->auxWork, BalloonSource, 427);
        task->auxWork = nullptr;
    }
}

Task* AL_ParamFukidasiCreate(Task* pet) {
    std::uint8_t* r = AL_PetRecordOf(pet);
    if (!r) return nullptr;
    // Closes whichever balloon is current, even the same pet's, before the new one takes its
    // place.
    AL_ParamFukidasiClose(nullptr);
    Task* task = TaskCreateWithWork(3, "ParamFukidasiExecutor", ParamFukidasiExecutor, 0);
    if (!task) return nullptr;
    // The work must start zeroed: state Start, stage 0, alpha 0 and no running effects all depend
    // on it.
    auto* w = static_cast<FukidasiWork*>(MemCalloc(1, sizeof(FukidasiWork), BalloonSource, 427));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    for (Task*& live : LiveBalloons)
        if (!live) {
            live = task;
            break;
        }
    task->displayOverFade = AL_ParamFukidasiDisplay;
    task->destructor = AL_ParamFukidasiDestruct;
    w->timer = 10;
    w->pet = pet;
    w->record = r;
    float sx = 0.0f;
    // A pet in the left half, or one that cannot be projected, puts the balloon on the right.
    const bool right = !PetScreenX(pet, &sx) || sx <= 320.0f;
    w->side = right ? 1 : 0;
    w->x = w->targetX = right ? RightX : LeftX;
    w->y = w->targetY = 216.0f;
    for (int i = 0; i < Rows; ++i) {
        // The rows start at the record's present values, so only changes made after opening are
        // animated.
        w->rows[i].level = static_cast<std::uint8_t>(RecordLevel(r, i));
        w->rows[i].tenths = static_cast<std::uint8_t>(TargetTenths(r, i));
        w->rows[i].points = static_cast<std::uint16_t>(RecordPoints(r, i));
    }
    AL_ParamFukidasiCurrent = task;
    return task;
}

// Works only in the areas from AreaNeut to AreaDark and always uses the left side. Setting x along
// with targetX makes the balloon start there instead of gliding over.
void AL_ParamFukidasiOpenHeld(Task* pet) {
    if (GardenCurrentArea < AreaNeut || GardenCurrentArea > AreaDark) return;
    Task* task = AL_ParamFukidasiCreate(pet);
    if (FukidasiWork* w = AL_FukidasiWorkOf(task)) {
        w->x = w->targetX = LeftX;
        w->side = 0;
    }
}

void AL_ParamFukidasiClose(Task* pet) {
    FukidasiWork* w = AL_FukidasiWorkOf(AL_ParamFukidasiCurrent);
    // A null pet closes any current balloon; otherwise only that pet's own is closed.
    if (!w || (pet && w->pet != pet)) return;
    SetState(w, FadingOut);
    AL_ParamFukidasiCurrent = nullptr;
}

// Each call restarts the countdown, so repeated calls keep the balloon open and it fades some 180
// frames after the last one.
void AL_ParamFukidasiHold(Task* pet) {
    FukidasiWork* w = AL_FukidasiWorkOf(AL_ParamFukidasiCurrent);
    if (!w || w->pet != pet) return;
    SetState(w, ShownTimed);
}

void AL_ParamFukidasiForget(Task* pet) {
    // Walks the live list because a fading balloon is no longer the current one but still points
    // at the pet. This has to run before the pet's record goes away.
    for (Task* live : LiveBalloons) {
        FukidasiWork* w = AL_FukidasiWorkOf(live);
        if (!w || w->pet != pet) continue;
        w->pet = nullptr;
        w->record = nullptr;
        // A balloon already fading or closing keeps its state, so its exit does not start over.
        if (w->state < FadingOut) SetState(w, FadingOut);
        if (AL_ParamFukidasiCurrent == live) AL_ParamFukidasiCurrent = nullptr;
    }
}
