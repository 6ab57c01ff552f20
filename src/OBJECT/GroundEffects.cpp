// The per-player ground-effect tasks of some stages: mud and sand rings under
// a runner's feet, landing dust, and the splash rings of shallow water. Each
// watches its player's landings and strides (a stride ends when the motion
// wraps) and throws a ring of puffs or droplets at the player's feet.
#include "src/OBJECT/EffectCommon.h"

#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

// Runs effect tasks that follow one player each and turn the player's movement into dust, splashes
// or smoke. The create functions keep at most one task per player and effect in these slot arrays,
// and the destructors empty the slot again. On each update a ground task compares the player's
// present state with the one saved in its TaskWork, throws a ring if a landing or a stride is
// found, and saves the new state last, since the next comparison depends on it. The damaged-walker
// task works differently: it watches health and starts short-lived generators that emit the puffs.
Task* MuddyTasks[PlayerArraySize] = {};
Task* SandyTasks[PlayerArraySize] = {};
Task* SmokeTasks[PlayerArraySize] = {};
Task* SplashTasks[PlayerArraySize] = {};

namespace {

// The task's work: id the player; flags the player's flags of the last
// update; timer the updates since the last emission; scale x the motion frame
// and scale y |vertical speed| of the last update.
struct GroundEffectPlayer {
    TaskWork* work;
    CharacterWork* cw;
    // A copy taken when the struct is filled, unlike the two pointers above.
    KwVector velocity;
};

bool GroundEffectPlayerOf(const Task* task, GroundEffectPlayer* out);

// The task's player, or the task ends (false) when its player is gone.
bool GroundEffectPlayerOrEnd(Task* task, GroundEffectPlayer* out) {
    // Marking the task free does not stop the running function, so callers must return at once on
    // false and leave the unfilled struct alone.
    if (GroundEffectPlayerOf(task, out)) return true;
    TaskMarkFree(task);
    return false;
}

bool GroundEffectPlayerOf(const Task* task, GroundEffectPlayer* out) {
    const int p = task->work->id;
    // All three works must exist, because the line that fills the struct reads through the
    // velocity work and the callers use the other two unchecked.
    if (p >= PlayerArraySize || !PlayerTaskWorks[p] || !PlayerCharacterWorks[p] || !PlayerVelocityWorks[p])
        return false;
    *out = {PlayerTaskWorks[p], PlayerCharacterWorks[p], PlayerVelocityOf(PlayerVelocityWorks[p])->velocity};
    return true;
}

// True only on the update where the ground flag appears, as the saved flags still lack it. The
// timer test swallows a landing within 12 updates of the last emission.
bool Landed(const TaskWork* w, const GroundEffectPlayer& p) {
    return (p.work->flags & PlayerStatusGround) && !(w->flags & PlayerStatusGround) && w->timer > 12;
}

// A stride ended: the motion wrapped round since the last update.
bool StrideEnded(const TaskWork* w, float s, int after) { return s >= 0.0f && w->scale.x > s && w->timer > after; }

// Call it after all tests of the update: it overwrites the values that Landed and StrideEnded
// compare against. It also makes timer 1 after an emission, so a test for more than 12 passes 13
// updates later at the earliest.
void GroundEffectSave(TaskWork* w, const GroundEffectPlayer& p, float s) {
    w->flags = p.work->flags;
    ++w->timer;
    w->scale.y = std::fabs(p.velocity.y);
    w->scale.x = s;
}

using GroundRing = void (*)(int count, const KwVector* centre, const KwVector* velocity, float size);

// What sets mud, sand and dust apart. Landings are not in the table: GroundEffectRun uses 7 puffs
// of size 2.1 for all three.
struct GroundRule {
    GroundRing ring;
    int strideCount;
    float strideSize;
    int brakeCount;
    // Share of the player's horizontal velocity given to the puffs in the last branch of
    // GroundEffectRun; landings and strides use 0.3.
    float brakeFactor;
    bool anyAction;   // the landing dust: any action strides
};

// These adapters give the ring functions, whose parameters come in different orders, the one
// signature that GroundRule can hold.
void SinkRing(int count, const KwVector* c, const KwVector* v, float size) { DustPtclSinkRing(c, v, 1.1f, size, count); }
void DarkRing(int count, const KwVector* c, const KwVector* v, float size) { DustPtclRingDark(count, c, v, 1.1f, size); }
void BrownRing(int count, const KwVector* c, const KwVector* v, float size) {
    DustPtclRingBrown(count, c, v, 1.1f, size);
}

constexpr GroundRule MudRule = {SinkRing, 7, 2.1f, 10, 0.6f, false};
constexpr GroundRule SandRule = {DarkRing, 3, 2.2f, 5, 0.6f, false};
constexpr GroundRule DustRule = {BrownRing, 3, 2.2f, 4, 1.3f, true};

void GroundEffectRun(Task* task, const GroundRule& rule, bool wet) {
    GroundEffectPlayer p;
    if (!GroundEffectPlayerOrEnd(task, &p)) return;
    TaskWork* w = task->work;
    const float s = p.cw->motion.frame;
    const GroundProbe& ahead = p.cw->groundProbeAhead;
    const bool water = (ahead.flagsAbove & 0x2002u) != 0;
    // The ground must carry bit 0x20, and water must be present for mud and sand but absent for
    // dust, so dust never rises where the other two do.
    if ((ahead.flagsBelow & 0x20u) && water == wet) {
        const KwVector at = {p.work->position.x, p.work->position.y, p.work->position.z};
        auto emit = [&](int count, float size, float fx) {
            // scale y still holds the vertical speed of the update before, so a landing is
            // measured by the fall that led to it: a speed of 2 sends the puffs up at 0.2.
            const KwVector v = {fx * p.velocity.x, 0.1f * w->scale.y, fx * p.velocity.z};
            rule.ring(count, &at, &v, size);
            w->timer = 0;
        };
        const bool onGround = (p.work->flags & PlayerStatusGround) != 0;
        const int action = p.work->mode;
        const bool moving = p.cw->localVelocity.x >= 0.1f;
        // One chain, so an update emits at most one ring, and a landing wins over a stride.
        if (Landed(w, p)) {
            emit(7, 2.1f, 0.3f);
        } else if (onGround && moving && (rule.anyAction || action == 1) && StrideEnded(w, s, 12)) {
            emit(rule.strideCount, rule.strideSize, 0.3f);
        } else if (onGround && StrideEnded(w, s, 12) &&
                   (action == 12 || (rule.anyAction && action == 64 && p.cw->characterId <= 1))) {
            emit(rule.brakeCount, rule.strideSize, rule.brakeFactor);
        }
    }
}

void GroundEffectDestruct(Task* task, Task** slots) {
    // A task without work gets an index just past the end, which the next line rejects. That line
    // also compares the task, so a slot now held by another task is left alone.
    const int p = task->work ? task->work->id : PlayerArraySize;
    if (p < PlayerArraySize && slots[p] == task) slots[p] = nullptr;
}

Task* GroundEffectCreate(int player, Task** slots, TaskFunc exec, TaskFunc destructor, const char* name) {
    // A null result can mean a bad index, an occupied slot or, below, a failed task creation;
    // callers cannot tell them apart.
    if (player < 0 || player >= PlayerArraySize || slots[player]) return nullptr;
    Task* task = EffTaskNew(1, name, exec);
    if (!task) return nullptr;
    task->work->id = static_cast<std::uint8_t>(player);
    task->destructor = destructor;
    slots[player] = task;
    return task;
}

void MuddyDestruct(Task* task) { GroundEffectDestruct(task, MuddyTasks); }
void SandyDestruct(Task* task) { GroundEffectDestruct(task, SandyTasks); }
void SmokeDestruct(Task* task) { GroundEffectDestruct(task, SmokeTasks); }
void SplashDestruct(Task* task) { GroundEffectDestruct(task, SplashTasks); }

void SmokeStamp(Task* task, const GroundEffectPlayer& p);

void SplashRingAt(TaskWork* w, const KwVector& at, const KwVector& velocity, float radius, int count) {
    SplashRing(&at, &velocity, radius, 2.1f, count);
    w->timer = 0;
    const float position[3] = {at.x, at.y, at.z};
    SeRequestAt(0x7000, position, nullptr, 0, 0);
}

} // namespace

namespace {
void GroundEffectUpdate(Task* task, const GroundRule& rule, bool wet) {
    GroundEffectRun(task, rule, wet);
    GroundEffectPlayer p;
    // GroundEffectRun may just have ended the task because the player is gone, so both are checked
    // again before anything is saved.
    if (!TaskIsDying(task) && GroundEffectPlayerOf(task, &p)) GroundEffectSave(task->work, p, p.cw->motion.frame);
}
} // namespace

void MuddyExec(Task* task) { GroundEffectUpdate(task, MudRule, true); }
void SandyExec(Task* task) { GroundEffectUpdate(task, SandRule, true); }

void SmokeExec(Task* task) {
    GroundEffectRun(task, DustRule, false);
    GroundEffectPlayer p;
    if (TaskIsDying(task) || !GroundEffectPlayerOf(task, &p)) return;
    TaskWork* w = task->work;
    // Has to run before the save, which would advance the timer that the stamp's rhythm is taken
    // from.
    SmokeStamp(task, p);
    GroundEffectSave(w, p, p.cw->motion.frame);
}

namespace {
// The heavy stamps of a few characters' motions and the death fall raise dust
// rings whatever the ground.
void SmokeStamp(Task* task, const GroundEffectPlayer& p) {
    TaskWork* w = task->work;
    const int id = p.cw->characterId, motion = p.cw->motion.currentRow;
    // Each motion number counts only for its own character, while mode 56 counts for all of them.
    const bool stamping = (id == 0 && motion == 199) || (id == 7 && motion == 138) || (id == 6 && motion == 189) ||
                          p.work->mode == 56;
    // A ring on every eighth update while the stamping lasts.
    if (!stamping || w->timer % 8 != 0) return;
    const KwVector at = {p.work->position.x, p.work->position.y, p.work->position.z};
    const KwVector up = {0.0f, 0.4f, 0.0f};
    DustPtclRingBrown(4, &at, &up, p.cw->physics.collisionRadius, 4.0f);
    const int stage = static_cast<std::int16_t>(StageNumber);
    // Only these four stages have a rumble sound; -1 keeps the others silent.
    const int sound = stage == 21 ? 6 : stage == 23 ? 7 : stage == 64 ? 13 : stage == 67 ? 15 : -1;
    // The rumble sounds from the stamping player's feet.
    const float position[3] = {at.x, at.y, at.z};
    if (sound >= 0) SeRequestAtTimed(sound, position, task, 1, 127, 9);
    // Reached only at multiples of eight, so 72 is the first value to pass. Steady stamping thus
    // shakes the pad once in 72 updates.
    if (w->timer > 64) {
        VibRequest(p.cw->playerNumber, 0, 7, 3);
        w->timer = 0;
    }
}
} // namespace

void SplashExec(Task* task) {
    GroundEffectPlayer p;
    if (!GroundEffectPlayerOrEnd(task, &p)) return;
    TaskWork* w = task->work;
    const float s = p.cw->motion.frame;
    const GroundProbe& body = p.cw->groundProbe;
    // Splashes need water whose surface lies less than 3 above the ground below; in deeper water
    // nothing is thrown.
    if ((body.flagsAbove & 0x2002u) && body.heightAbove - body.heightBelow < 3.0f) {
        // The ring is placed at the water surface, not at the player's feet.
        const KwVector at = {p.work->position.x, body.heightAbove, p.work->position.z};
        const float vx = 0.3f * p.velocity.x, vz = 0.3f * p.velocity.z;
        const bool onGround = (p.work->flags & PlayerStatusGround) != 0;
        const int action = p.work->mode;
        // StrideEnded without its timer test, because splashes use a shorter wait of more than 4
        // updates.
        const bool wrapped = s >= 0.0f && w->scale.x > s;
        if (Landed(w, p)) {
            // A harder fall gives a wider and higher ring, with the upward speed capped at 0.25: a
            // fall at 2 gives radius 2.0, and 0.3 upward is cut to 0.25.
            SplashRingAt(w, at, {vx, std::min(0.15f * w->scale.y, 0.25f), vz}, 0.3f * w->scale.y + 1.4f, 12);
        } else if (onGround && (action == 1 || action == 14 || action == 25 || action == 32) &&
                   p.cw->localVelocity.x >= 0.1f &&
                   (wrapped || (s >= 15.0f && w->scale.x < 15.0f && w->scale.x < s)) && w->timer > 4) {
            SplashRingAt(w, at, {vx, 0.15f + 0.002f * (9.0f + EffRandom()), vz}, 1.4f, 5);
        } else if (onGround && (action == 12 || action == 27) && wrapped && w->timer > 4) {
            SplashRingAt(w, at, {vx, 0.1f, vz}, 1.4f, 6);
        }
    }
    // Saved even when out of the water, so that stepping in does not compare against an old frame
    // or old flags.
    GroundEffectSave(w, p, s);
}

Task* MuddyCreate(int player) { return GroundEffectCreate(player, MuddyTasks, MuddyExec, MuddyDestruct, "MuddyExec"); }
Task* SandyCreate(int player) { return GroundEffectCreate(player, SandyTasks, SandyExec, SandyDestruct, "SandyExec"); }
Task* SmokeCreate(int player) { return GroundEffectCreate(player, SmokeTasks, SmokeExec, SmokeDestruct, "SmokeExec"); }

Task* SplashCreate(int player) {
    Task* task = GroundEffectCreate(player, SplashTasks, SplashExec, SplashDestruct, "SplashExec");
    // Runs only when a task was really created; a refused call leaves the splash colour as it was.
    if (task) SplashColourForStage(static_cast<std::int16_t>(StageNumber));
    return task;
}

// ---- Smoke of a damaged walker ------------------------------------------------------------------

Task* BrokenDownSmokeTasks[PlayerArraySize] = {};

namespace {

void BrokenDownSmokeDestruct(Task* task) { GroundEffectDestruct(task, BrokenDownSmokeTasks); }

// The emission point of a smoke generator by index: the walker's node points
// (the nine of the first list at bodyPoints 0..8, the second list's two at
// 9 and 10), or the body point beside the hull plus the generator's offset.
KwVector BlackSmokePoint(const CharacterWork* cw, int index, const TaskVector& offset) {
    // Indices without a case of their own, such as 1, 2, 5, 6 and 12 upward, use the default, the
    // only branch where the offset matters.
    switch (index) {
    case 0: return cw->bodyPoints[4];
    case 3: return cw->bodyPoints[0];
    case 4: return cw->bodyPoints[1];
    case 7: return cw->bodyPoints[5];
    case 8: return cw->bodyPoints[6];
    case 9: return cw->bodyPoints[7];
    case 10: return cw->bodyPoints[9];
    case 11: return cw->bodyPoints[10];
    default: {
        const KwVector& p = cw->bodyPoints[2];
        return {p.x + offset.x, p.y + offset.y, p.z + offset.z};
    }
    }
}

// TaskWork: mode the countdown (signed), subMode the player, id the puffs
// left, position the emission point, scale the offset.
std::int8_t& BlackSmokeCountdown(TaskWork* w) { return *reinterpret_cast<std::int8_t*>(&w->mode); }

} // namespace

void BlackSmokeGeneratorExec(Task* task) {
    TaskWork* w = task->work;
    // Checked before the freeze test, so a generator whose player has gone ends even while the
    // game is frozen.
    const CharacterWork* cw = w->subMode < PlayerArraySize ? PlayerCharacterWorks[w->subMode] : nullptr;
    if (!cw) {
        TaskMarkFree(task);
        return;
    }
    if (GameFreeze) return;
    std::int8_t& countdown = BlackSmokeCountdown(w);
    if (countdown > 0) {
        --countdown;
        return;
    }
    // The point is looked up anew for each puff, so the smoke follows the walker as it moves.
    const KwVector at = BlackSmokePoint(cw, countdown, w->scale);
    w->position = {at.x, at.y, at.z};
    const KwVector up = {0.0f, 0.45f, 0.0f};
    DustPtclSink(&at, &up, 0.2f);
    // A generator starts with two puffs, so it waits, puffs, waits once more, puffs and ends.
    if (--w->id == 0) {
        TaskMarkFree(task);
        return;
    }
    // Sets the wait before the next puff: a draw of 0.5 gives 24 * 0.5 + 8 = 20 updates.
    countdown = static_cast<std::int8_t>(24.0f * EffRandom() + 8.0f);
}

Task* BlackSmokeGeneratorCreate(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw) return nullptr;
    Task* task = EffTaskNew(5, "BlackSmokeGeneratorExec", BlackSmokeGeneratorExec);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->subMode = static_cast<std::uint8_t>(player);
    w->id = 2;
    // The same random number serves as the wait before the first puff and, two lines on, as the
    // index of the starting point.
    BlackSmokeCountdown(w) = static_cast<std::int8_t>(16.0f * EffRandom());
    w->scale = {2.0f * EffRandom(), 0.0f, 2.0f * EffRandom()};
    const KwVector at = BlackSmokePoint(cw, BlackSmokeCountdown(w), w->scale);
    w->position = {at.x, at.y, at.z};
    // A draw of 0.9 or more adds a burst of powder at the starting point, so few generators have
    // one.
    if (EffRandom() >= 0.9f) {
        const KwVector up = {0.0f, 0.5f, 0.0f};
        PowderCreate(8, &at, &up, player);
    }
    return task;
}

void BrokenDownSmokeExec(Task* task) {
    const int p = task->work->id;
    const CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!cw) {
        TaskMarkFree(task);
        return;
    }
    if (GameFreeze) return;
    // Smoke grows as health falls below 10: health 9 gives 1, health 5 gives 8 and health 0 gives
    // 16. From 10 upward n is not positive and nothing is made.
    const int n = static_cast<int>((10.0f - cw->health) * 1.6f);
    // Time is cut into 16 slots of 16 frames, and a generator starts in the first n of them. With
    // n at 8 they start at frames 0, 16 and so on to 112, then none until frame 256.
    if (n > 0 && GameFrameCount % 16 == 0 && static_cast<int>((GameFrameCount / 16) % 16) < n)
        BlackSmokeGeneratorCreate(p);
}

Task* BrokenDownSmokeCreate(int player) {
    return GroundEffectCreate(player, BrokenDownSmokeTasks, BrokenDownSmokeExec, BrokenDownSmokeDestruct,
                              "BrokenDownSmokeExec");
}
