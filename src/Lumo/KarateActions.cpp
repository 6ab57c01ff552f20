// The fighter's actions: each plays one row of the pet's motion table, sets
// the pet's face and tells the fighter about its hit window, its impact and its
// end. One small step function per kind of action.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {
// Marks an unused event slot. ActAtEvent refuses times below 0, so a slot with this value cannot
// fire and the events after it stay out of reach.
constexpr float ActNone = -1.0f;
#define EV(...) {__VA_ARGS__}
}

// Indexed by row number, which is also the action number for actions that play their own row.
// Others pick different rows: 43 and 44 play row 1, 12 plays 32 or 33. Event times are motion
// frames. Row 4, for example, blends over 15 frames, keeps the pet's own face and has events at
// frames 4 and 6. Inserting or moving a row breaks the action numbers used throughout the code
// below.
const KarateActionRow KarateActionTable[KarateActionRows] = {
    {25, 597, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {25, 577, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {25, 576, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {20, 578, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {15, 579, -1, -1, EV(4, 6, ActNone, ActNone, ActNone)},  {15, 580, -1, -1, EV(0, 6.3f, 9, ActNone, ActNone)},
    {15, 581, 1, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},    {15, 582, -1, -1, EV(2.5f, 5.5f, ActNone, ActNone, ActNone)},
    {15, 583, -1, -1, EV(0, 10.5f, 14, ActNone, ActNone)}, {1, 585, 5, 10, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 586, 5, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},     {1, 587, 6, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 588, 1, 1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},     {1, 589, 4, 3, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 590, 4, 5, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},     {1, 620, 4, 3, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {20, 591, 1, 11, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},   {20, 592, 3, 6, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {20, 594, 9, 10, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},   {20, 593, 5, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {10, 577, 9, 10, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},   {30, 595, 7, 0, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {30, 573, 4, 5, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},    {30, 391, 1, 3, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {30, 385, 1, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},    {40, 311, 2, 4, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {40, 621, 5, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},    {30, 397, 4, 5, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {30, 596, -1, -1, EV(4.5f, 15.5f, ActNone, ActNone, ActNone)}, {1, 598, 5, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 599, 5, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},     {1, 600, 6, 2, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {2, 601, 1, 1, EV(2, 4, 6, ActNone, ActNone)},     {2, 602, 1, 1, EV(2, 4, 6, ActNone, ActNone)},
    {10, 603, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {10, 604, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {25, 606, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {10, 605, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {10, 607, 6, 9, EV(2, 4, 6, ActNone, ActNone)},    {10, 608, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {10, 609, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {5, 612, 4, 5, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {5, 613, 4, 5, EV(12, 39, ActNone, ActNone, ActNone)},   {10, 516, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {10, 480, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {10, 610, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 611, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},   {10, 400, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 617, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},   {1, 619, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {10, 516, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},  {1, 614, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
    {1, 615, -1, -1, EV(ActNone, ActNone, ActNone, ActNone, ActNone)},
};
#undef EV

namespace {

// Scales the draw by 1/32768, so 16384 becomes 0.5, the limit of the coin flips below.
float ActRand() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

// Built afresh for each call of KarateLumoActionStep, so what has to last between calls lives in
// the action block. Both m and move can be null, and the helpers test them before use.
struct ActCtx {
    Task* task;
    KarateLumoWork* w;
    KarateLumoActionBlock* b;
    MotionCtrl* m;
    MoveWork* move;
    // The row being played, which can differ from the requested action. A number outside the table
    // falls back to row 0, so face and event lookups stay within bounds.
    const KarateActionRow& row() const {
        const int r = b->currentRow >= 0 && b->currentRow < KarateActionRows ? b->currentRow : 0;
        return KarateActionTable[r];
    }
};

// A negative value means the pet's own eye or mouth, taken from its PetWork. With the keep-face
// flag set nothing happens at all, and the block's eyes and mouth hold their old values too.
void ActFace(ActCtx& c, int eyes, int mouth) {
    if (c.b->flags & ActKeepFace) return;
    PetWork* pw = AL_PetWorkOf(c.w->pet);
    if (eyes < 0 && pw) eyes = pw->face.eye;
    if (mouth < 0 && pw) mouth = pw->face.mouth;
    c.b->eyes = static_cast<std::int8_t>(eyes);
    c.b->mouth = static_cast<std::int8_t>(mouth);
    AL_SetEye(c.w->pet, -1, eyes);
    AL_SetMouth(c.w->pet, -1, mouth);
}
void ActRowFace(ActCtx& c) { ActFace(c, c.row().eyes, c.row().mouth); }
void ActOwnFace(ActCtx& c) { ActFace(c, -1, -1); }

// Records the row even without a motion, because later face and event lookups go by currentRow. It
// leaves `requested` alone, which is how an action plays a row other than its own.
void ActBlendTo(ActCtx& c, int row, int frames) {
    c.b->currentRow = row;
    if (c.m) RequestMotionCtrlChangeOver(c.m, KarateActionTable[row].motion, static_cast<std::uint16_t>(frames));
}
// Uses `requested` as a table index without a test; KarateLumoSetAction has already refused
// numbers outside the table. Actions that call ActBlendTo directly must clear the done flag
// themselves if they need it cleared.
void ActStartRow(ActCtx& c) {
    ActBlendTo(c, c.b->requested, KarateActionTable[c.b->requested].blend);
    c.task->work->flags &= ~FtActionDone;
}
// A missing motion counts as blended, and likewise as ended in the two tests below, so an action
// without one runs on instead of waiting forever.
bool ActBlended(const ActCtx& c) { return !c.m || !(c.m->flags & kMotionCtrlBlending); }
// "Moved on" is the held end of a hold row (flag 0x8).
bool ActMovedOn(const ActCtx& c) { return !c.m || (c.m->flags & kMotionCtrlHeld); }
// Accepts the end flag as well as the hold, where ActMovedOn needs the hold.
bool ActWrapped(const ActCtx& c) { return !c.m || (c.m->flags & (kMotionCtrlEnd | kMotionCtrlHeld)); }
// Fires each event once and in order: event k waits until eventIndex has reached k. The frame is
// compared with "at or past", so a motion that jumps from frame 3.8 to 4.3 still fires an event at
// 4.
bool ActAtEvent(ActCtx& c, int k) {
    const float at = c.row().events[k];
    if (at < 0.0f || c.b->eventIndex != k || c.b->frame < at) return false;
    ++c.b->eventIndex;
    return true;
}
void ActFinish(ActCtx& c) { c.task->work->flags |= FtActionDone; }
// Clears only the ground axes; the vertical movement goes on, so a fighter in the air still comes
// down.
void ActStopXZ(ActCtx& c) {
    if (!c.move) return;
    c.move->velocity.x = c.move->velocity.z = 0.0f;
    c.move->acceleration.x = c.move->acceleration.z = 0.0f;
}
// Snaps small speeds to zero so that a slide really ends: 0.058 x 0.85 is 0.0493, which becomes 0.
void ActDamp(float& v, float f) {
    v *= f;
    if (std::fabs(v) < 0.05f) v = 0.0f;
}

// Holds a pose with no end of its own: the done flag stays clear until another action is
// requested. The face waits for the blend to finish.
void ActHold(ActCtx& c) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->step = 1;
    } else if (c.b->step == 1 && ActBlended(c)) {
        ActRowFace(c);
        c.b->step = 2;
    }
}

void ActPlayOnce(ActCtx& c) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->step = 1;
        return;
    }
    if (c.b->step == 1 && ActBlended(c)) {
        ActRowFace(c);
        c.b->step = 2;
        return;
    }
    if (c.b->step == 2 && ActMovedOn(c)) {
        ActFinish(c);
        // The down mark changes only when the motion has reached its end: 40 puts the fighter
        // down, 39 gets it up. If either is replaced earlier, the mark keeps its old value.
        if (c.b->requested == 40) c.w->flags |= FighterDown;
        if (c.b->requested == 39) c.w->flags &= ~FighterDown;
        c.b->step = 3;
    }
}

// Blends back into whatever row was playing, since KarateLumoSetAction leaves currentRow alone.
// The table row numbered like this action is not used here.
void ActReplay(ActCtx& c) {
    if (c.b->step == 0) {
        ActBlendTo(c, c.b->currentRow, c.row().blend);
        c.b->step = 1;
    } else if (c.b->step == 1 && ActBlended(c)) {
        ActOwnFace(c);
        c.b->step = 2;
    }
}

void ActApproach(ActCtx& c, float push, int sound, int soundFrames, bool toddle) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->step = 1;
    }
    SeRequestIfIdle(sound, c.task, soundFrames);
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        ActRowFace(c);
        // A minimum length for the walk. The count runs on through steps 2 and 3, so a fighter
        // that starts within reach still takes about 20 calls before it reports the end.
        c.b->timer = 20;
        c.b->step = 2;
    }
    if (c.b->step == 2) {
        if (c.move) {
            MoveTurnToTarget(c.task, 0x100);
            const std::int32_t facing = c.task->work->rotation[1];
            // Pushes along the current facing. The push adds up from call to call while the 0.95
            // damping takes speed off, which keeps the walk from speeding up without limit.
            c.move->acceleration.x += push * kwGetSine(facing);
            c.move->acceleration.z += push * kwGetCosine(facing);
            c.move->velocity.x *= 0.95f;
            c.move->velocity.z *= 0.95f;
        }
        // 3.5 is the distance between the two fighters, so an approach by either one can end the
        // walk.
        if (KarateFighterDistance() < 3.5f) {
            ActStopXZ(c);
            c.b->step = 3;
        }
        if (c.b->timer) --c.b->timer;
        return;
    }
    if (c.b->step == 3) {
        ActStopXZ(c);
        if (c.b->timer) {
            --c.b->timer;
            return;
        }
        // The toddling walk also waits for its motion to reach an end, so that action 39 does not
        // cut in halfway through a step.
        if (toddle && !(ActBlended(c) && ActWrapped(c))) return;
        SeStopById(sound);
        ActFinish(c);
        c.b->step = 4;
        if (toddle) KarateLumoSetAction(c.task, 39);
        // KarateLumoSetAction has just cleared the done flag, so it is raised again here. After a
        // toddle it lasts until action 39 starts its row on the next call.
        c.task->work->flags |= FtActionDone;
    }
}

// The hit window opens as soon as the blend is over. Event 0 turns it into the impact and event 1
// ends the impact. For row 4 that means window up to frame 4 and impact from 4 to 6.
void ActStrike(ActCtx& c) {
    ActStopXZ(c);
    switch (c.b->step) {
    case 0: ActStartRow(c); c.b->step = 1; return;
    case 1:
        if (!ActBlended(c)) return;
        ActFace(c, 1, 4);
        c.b->flags |= ActHitWindow;
        c.b->step = 2;
        return;
    default: break;
    }
    if (ActAtEvent(c, 0)) {
        c.b->flags = static_cast<std::uint8_t>((c.b->flags & ~ActHitWindow) | ActImpact);
        SeRequest(0x6070, c.task, 0, 0);
    } else if (ActAtEvent(c, 1)) {
        c.b->flags &= ~ActImpact;
        ActOwnFace(c);
    }
    if (c.b->step == 2 && ActMovedOn(c)) {
        ActFinish(c);
        c.b->step = 3;
    }
}

// Differs from ActStrike in that event 0 opens the hit window, event 1 starts the impact and event
// 2 ends it. Row 5 has them at 0, 6.3 and 9, so its window opens in the same call that finds the
// blend finished.
void ActHeavyStrike(ActCtx& c) {
    ActStopXZ(c);
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->flags &= ~ActImpact;
        c.b->step = 1;
    }
    // A keen fighter's motion runs at 1.1 until the third event has passed. The factor belongs to
    // the motion and not to the action, so the end of the strike sets it back to 1.
    if ((c.w->flags & FighterKeen) && c.b->eventIndex < 3 && c.m) c.m->factor = 1.1f;
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        c.b->step = 2;
    }
    if (ActAtEvent(c, 0)) {
        ActFace(c, 1, 4);
        c.b->flags |= ActHitWindow;
    } else if (ActAtEvent(c, 1)) {
        c.b->flags = static_cast<std::uint8_t>((c.b->flags & ~ActHitWindow) | ActImpact);
        SeRequest(0x6071, c.task, 0, 0);
    } else if (ActAtEvent(c, 2)) {
        c.b->flags &= ~ActImpact;
        ActOwnFace(c);
    }
    if (c.b->step == 2 && ActMovedOn(c)) {
        // Action 5 goes straight to the motion of row 1 without a blend; action 8 stays on its
        // held last frame. currentRow follows so that lookups match the motion.
        if (c.b->requested == 5 && c.m) {
            SetMotionCtrlRow(c.m, KarateActionTable[1].motion);
            c.b->currentRow = 1;
        }
        if (c.m) c.m->factor = 1.0f;
        ActFinish(c);
        c.b->step = 3;
    }
}

// Row 6 has no events, so a count of calls takes their place. The window opens with the timer at
// 15, the impact starts at 13 and ends at 7, where the action hands over to 43.
void ActJab(ActCtx& c) {
    ActStopXZ(c);
    if (c.b->step == 0) {
        ActRowFace(c);
        ActStartRow(c);
        c.b->step = 1;
        return;
    }
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        ActFace(c, 1, 4);
        c.b->flags |= ActHitWindow;
        c.b->timer = 15;
        c.b->step = 2;
        return;
    }
    if (c.b->step == 2) {
        if (c.b->timer) --c.b->timer;
        if (c.b->timer < 14 && (c.b->flags & ActHitWindow)) {
            c.b->flags = static_cast<std::uint8_t>((c.b->flags & ~ActHitWindow) | ActImpact);
            SeRequest(0x606F, c.task, 0, 0);
        }
        if (c.b->timer < 8) {
            c.b->flags &= ~ActImpact;
            ActOwnFace(c);
            ActFinish(c);
            KarateLumoSetAction(c.task, 43);
            // Raised again because KarateLumoSetAction clears it. Action 43 does not touch the
            // flag, so the fighter can still see that the jab is over.
            c.task->work->flags |= FtActionDone;
        }
    }
}

void ActKnockback(ActCtx& c) {
    const int a = c.b->requested;
    if (c.b->step == 0) {
        // Unlike most actions the face changes before the blend, so the hurt look shows at once.
        ActRowFace(c);
        ActStartRow(c);
        if (c.move) c.move->velocity = {0.0f, 0.0f, 0.0f};
        c.b->timer = 5;
        c.b->step = 1;
        return;
    }
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        c.b->step = 2;
        c.b->timer = 6;
    }
    if (c.b->step == 2) {
        // Fades the push over six calls: the timer runs 6 to 1, so t is 1, 0.8, 0.6, 0.4, 0.2 and
        // 0. For action 9 the push goes 0.2, 0.16, 0.12, 0.08, 0.04, 0. It acts along the block's
        // direction, which has to be set beforehand.
        const float t = static_cast<float>(c.b->timer - 1) / 5.0f;
        float rise = 0.16f * t, push = 0.2f * t;
        int cry = 0x6023;
        if (a == 10 || a == 30) rise = 0.2f * t, push = 0.35f * t, cry = 0x602A;
        if (a == 11 || a == 31) rise = 0.2f * t, push = 0.55f * t, cry = 0x606D;
        SeRequestTimed(cry, c.task, 0, 0, 120);
        if (c.move) {
            c.move->acceleration.x += push * c.b->direction[0];
            c.move->acceleration.y += rise;
            c.move->acceleration.z += push * c.b->direction[2];
            ActDamp(c.move->velocity.x, 0.85f);
            ActDamp(c.move->velocity.z, 0.85f);
        }
        if (--c.b->timer == 0) c.b->step = 3;
        return;
    }
    if (c.move) {
        ActDamp(c.move->velocity.x, 0.75f);
        ActDamp(c.move->velocity.z, 0.75f);
    }
    if (c.b->step == 3) {
        if (!ActWrapped(c)) return;
        ActOwnFace(c);
        if (c.move) c.move->velocity.x = c.move->velocity.z = 0.0f;
        // A fighter that has lost stays as it fell: no follow-up row is played and the done flag
        // is not raised.
        if (c.task->work->flags & FtLost) {
            c.b->step = 5;
            return;
        }
        // A novice falls over instead of recovering; action 40 then sets the down mark and reports
        // the end.
        if (c.w->flags & FighterNovice) {
            KarateLumoSetAction(c.task, 40);
            return;
        }
        // The recovery row by kind of blow: 9 goes to row 1, 29 to 19, 10 and 30 to 34, 11 and 31
        // to 35. The final wait differs too: rows 1 and 19 need only reach an end, 34 and 35 must
        // be held.
        const int follow = (a == 9) ? 1 : (a == 29) ? 19 : (a == 10 || a == 30) ? 34 : 35;
        ActBlendTo(c, follow, 20);
        c.b->step = 4;
        return;
    }
    if (c.b->step == 4 && ActBlended(c) && (c.b->currentRow == 1 || c.b->currentRow == 19 ? ActWrapped(c) : ActMovedOn(c))) {
        ActFinish(c);
        c.b->step = 5;
    }
}

void ActDodge(ActCtx& c) {
    if (c.b->step == 0) {
        const std::int32_t ring = c.w->side == 0 ? -0x4000 : 0x4000;
        // The 16-bit cast wraps the angle to one full turn of 0x10000, so the half turn 0x8000
        // splits the two sides. On side 0 with rotation 0 the difference is 0xC000, which clears
        // the left flag; on side 1 it is 0x4000, which sets it.
        const std::uint16_t diff = static_cast<std::uint16_t>(ring - c.task->work->rotation[1]);
        if (diff <= 0x8000)
            c.b->flags |= ActDodgeLeft;
        else
            c.b->flags &= ~ActDodgeLeft;
        const int row = c.b->requested == 38 ? 38 : (c.b->flags & ActDodgeLeft) ? 33 : 32;
        // Set before the face is shown, because ActRowFace reads the row from currentRow. Action
        // 38 keeps its own row but still leaps to the side the flag gives.
        c.b->currentRow = row;
        ActRowFace(c);
        ActBlendTo(c, row, KarateActionTable[row].blend);
        c.task->work->flags &= ~FtActionDone;
        if (c.move) c.move->velocity = {0.0f, 0.0f, 0.0f};
        c.b->step = 1;
        return;
    }
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        c.b->step = 2;
    }
    if (ActAtEvent(c, 0)) {
        ActRowFace(c);
        // 0x5800 is more than the quarter turn 0x4000, about 124 degrees from the facing, so the
        // leap goes sideways and somewhat backwards.
        const std::int32_t f = c.task->work->rotation[1] + ((c.b->flags & ActDodgeLeft) ? 0x5800 : -0x5800);
        c.b->direction[0] = kwGetSine(f);
        c.b->direction[1] = 0.0f;
        c.b->direction[2] = kwGetCosine(f);
        if (c.move) {
            c.move->acceleration.x = 0.17f * c.b->direction[0];
            c.move->acceleration.y = 0.35f;
            c.move->acceleration.z = 0.17f * c.b->direction[2];
        }
        SeRequest(ActRand() < 0.5f ? 0x6031 : 0x6069, c.task, 0, 0);
    } else if (c.b->eventIndex == 1 && c.move) {
        c.move->acceleration.x = 0.17f * c.b->direction[0];
        c.move->acceleration.z = 0.17f * c.b->direction[2];
        ActDamp(c.move->velocity.x, 0.85f);
        ActDamp(c.move->velocity.z, 0.85f);
    } else if (c.b->eventIndex == 2 && c.move) {
        ActDamp(c.move->velocity.x, 0.85f);
        ActDamp(c.move->velocity.z, 0.85f);
    }
    if (ActAtEvent(c, 2) && c.move) c.move->velocity.x = c.move->velocity.z = 0.0f;
    if (c.b->step == 2 && ActMovedOn(c)) {
        ActFinish(c);
        c.b->step = 3;
    }
}

void ActSitDown(ActCtx& c) {
    if (c.b->step == 0) {
        // A fighter already down skips the sitting motion and blends into row 21, in 25 frames
        // instead of that row's 30.
        if (c.w->flags & FighterDown)
            ActBlendTo(c, 21, 25);
        else
            ActBlendTo(c, 20, KarateActionTable[20].blend);
        c.task->work->flags &= ~FtActionDone;
        c.b->step = 1;
    } else if (c.b->step == 1 && ActBlended(c)) {
        ActFace(c, 9, 10);
        // In the resting actions this bit means that the fighter may be cheered. Here it waits
        // until the fighter is seated, while the other resting actions set it on their first call.
        c.b->flags |= ActImpact;
        c.b->step = 2;
    }
}

void ActRestPose(ActCtx& c) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->flags |= ActImpact;
        c.b->step = 1;
    } else if (c.b->step == 1 && ActBlended(c)) {
        ActRowFace(c);
        c.b->step = 2;
    }
}

void ActRestLoop(ActCtx& c) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->flags |= ActImpact;
        c.b->step = 1;
    } else if (c.b->step == 1 && ActBlended(c)) {
        ActRowFace(c);
        SeRequest(0x6091, c.task, 0, 0);
        c.b->step = 2;
    } else if (c.b->step == 2 && ActMovedOn(c)) {
        c.b->timer = 30;
        c.b->step = 3;
    } else if (c.b->step == 3 && (!c.b->timer || --c.b->timer == 0)) {
        c.b->step = 0;
    }
}

void ActSnooze(ActCtx& c) {
    if (c.b->step == 0) {
        ActStartRow(c);
        c.b->flags |= ActImpact;
        c.b->step = 1;
    }
    // Does not wait for the blend. This step is also the restart point of each round, resetting
    // the events and the face.
    if (c.b->step == 1) {
        c.b->currentRow = 28;
        c.b->eventIndex = 0;
        ActFace(c, 9, 0);
        c.b->step = 2;
        return;
    }
    if (ActAtEvent(c, 0)) {
        ActFace(c, 9, 2);
        SeRequest(0x6005, c.task, 0, 0);
    } else if (ActAtEvent(c, 1)) {
        ActFace(c, 9, 0);
    } else if (c.b->eventIndex >= 2 && c.b->frame <= 1.0f) {
        c.b->step = 1;
    }
}

void ActCheerChild(ActCtx& c) {
    if (c.b->step == 0) {
        ActBlendTo(c, 42, 5);
        c.task->work->flags &= ~FtActionDone;
        c.b->step = 1;
        return;
    }
    if (c.b->step == 1) {
        if (!ActBlended(c)) return;
        ActFace(c, 4, 5);
        c.b->step = 2;
    }
    // The faces change at frames 12 and 39 of row 42. The event count is not reset, so they change
    // once per request even if the motion repeats.
    if (ActAtEvent(c, 0)) ActFace(c, 5, 2);
    else if (ActAtEvent(c, 1)) ActFace(c, 1, 2);
}

// Works once per request and leaves the done flag as it was, which lets a jab's end remain
// visible. Action 44 gets its face from the caller.
void ActStand(ActCtx& c, int blend) {
    if (c.b->step != 0) return;
    c.b->currentRow = 1;
    if (c.b->requested == 43)
        ActOwnFace(c);
    ActBlendTo(c, 1, blend);
    c.b->step = 1;
}

} // namespace

// Only files the request; the motion and face change at the next KarateLumoActionStep. Clearing
// the hit window and impact stops an interrupted strike from leaving them set. The timer,
// direction and currentRow stay, and asking for the running action again restarts it.
void KarateLumoSetAction(Task* fighter, int action) {
    KarateLumoWork* w = KarateLumoWorkOf(fighter);
    if (!w || !w->action || action < 0 || action >= KarateActionRows) return;
    fighter->work->flags &= ~FtActionDone;
    w->action->flags &= ~(ActHitWindow | ActImpact);
    w->action->requested = static_cast<std::int8_t>(action);
    w->action->step = 0;
    w->action->eventIndex = 0;
}

void KarateLumoActionInit(Task* fighter) {
    KarateLumoWork* w = KarateLumoWorkOf(fighter);
    PetWork* pw = w ? AL_PetWorkOf(w->pet) : nullptr;
    if (!pw || !w->action) return;
    const std::uint8_t type = pw->record[PetOff::Type];
    // For these pets ActFace does nothing for as long as the flag stands; KarateLumoSetAction does
    // not clear it.
    if (type == 20 || type == 21 || type == 22 || pw->record[213] != 0) w->action->flags |= ActKeepFace;
    // Points into the pet's own work and is not owned here, so it is valid only while the pet
    // exists.
    w->action->motion = &pw->mind.motion;
}

void KarateLumoActionStep(Task* fighter) {
    KarateLumoWork* w = KarateLumoWorkOf(fighter);
    if (!w || !w->action) return;
    ActCtx c{fighter, w, w->action, w->action->motion, MoveWorkOf(fighter)};
    // A motion without a table is treated as none, so the waits pass at once and no motion call is
    // made on it.
    if (c.m && !c.m->table) c.m = nullptr;
    // Copied before the action runs, because the event tests read the block's frame. Without a
    // motion the last value stays.
    if (c.m) c.b->frame = c.m->frame;
    // Numbers without a case do nothing when requested. Rows 32 to 35 are among them: the dodge
    // and the knock-back play them as parts of other actions.
    switch (c.b->requested) {
    case 0: case 1: case 2: case 13: case 14: case 15: case 16: case 17: case 36: case 41: ActHold(c); break;
    case 18: case 19: case 39: case 40: ActPlayOnce(c); break;
    case 45: ActReplay(c); break;
    case 3: ActApproach(c, 0.05f, 0x6082, 60, false); break;
    case 37: ActApproach(c, 0.03f, 0x6015, 80, true); break;
    case 4: case 7: ActStrike(c); break;
    case 5: case 8: ActHeavyStrike(c); break;
    case 6: ActJab(c); break;
    case 9: case 10: case 11: case 29: case 30: case 31: ActKnockback(c); break;
    case 12: case 38: ActDodge(c); break;
    case 20: ActSitDown(c); break;
    case 21: case 22: case 23: case 24: case 25: case 26: ActRestPose(c); break;
    case 27: ActRestLoop(c); break;
    case 28: ActSnooze(c); break;
    case 42: ActCheerChild(c); break;
    case 43: ActStand(c, 30); break;
    case 44:
        // Drawn once per request, as ActStand moves the step on in the same call. The second
        // choice keeps the mouth last set by ActFace.
        if (c.b->step == 0) {
            if (ActRand() < 0.5f)
                ActFace(c, 6, 9);
            else
                ActFace(c, 10, c.b->mouth);
        }
        ActStand(c, 1);
        break;
    default: break;
    }
}
