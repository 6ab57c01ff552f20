// The small tasks the boss carries: the orb that hurts on touch and reacts
// when struck, the fixed cylinder above the arena centre, the splash and
// pass-sound watchers, and the rising liquid with its floating objects.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// Runs small child tasks around the boss. The create functions for the orb and the two watchers
// keep a pointer to a position owned by the caller, which must outlive the task; their exec
// functions read it again on each unfrozen frame and then register a collision or request effects
// and sounds. The orb switches between idle and struck from its collision result and the boss's
// mode. The liquid is reached through one global task pointer: its exec moves the level and pushes
// the player, and BL1LiquidFloat reads that level to bob other objects.
const BL1LiquidTuning BL1LiquidTune = {2.0f, 150.0f, 0.22f, 0.4f, 0.005f, 0.01f, 2.0f, 1.8f, 1.8f, 0.01f, 3, 3};
Task* BL1Liquid = nullptr;

namespace {

// The orb: attack level 1, defence 0; struck, attack 0 and defence 3.
const CollisionShape BL1OrbShape = {0, ColliFormSphere, 0x71, 0x21, 0x8400, {0.0f, -10.0f, 0.0f}, 25.0f,
                                    0, 0,               0,    0,    0,      0};
constexpr std::uint8_t BL1AttackStruck = 0x2C;
const CollisionShape BL1CentreShape = {0,     ColliFormCylinder, 0x77, 0xEC, 0x100400, {0.0f, 0.0f, 0.0f},
                                       65.0f, 8.0f,              65.0f, 0,   0,        0,
                                       0};


// Gives 0 when there is no boss. The callers treat that as any other unlisted mode, so a struck
// orb goes back to idle and the liquid ends.
std::uint8_t BL1BossMode() {
    return BL1BossTask && BL1BossTask->work ? BL1BossTask->work->mode : 0;
}

// Changes only the low two bits of the first shape's attack byte: level 0 turns 0x21 into 0x20.
// The mask keeps a larger level from spilling into the defence bits.
void BL1SetAttackLevel(CollisionRecord* record, int level) {
    if (!record || record->shapeCount < 1) return;
    CollisionShape& s = record->shapes[0];
    s.attack = static_cast<std::uint8_t>((s.attack & ~0x3u) | static_cast<unsigned>(level & 3));
}

void BL1OrbDisp(Task* task) {
    const TaskWork* w = task->work;
    // The push is tested last, so it happens only when there is work to draw, and a failed one
    // needs no pop.
    if (!w || !kwPushMatrixStack()) return;
    kwSetTextureList(BL1BossTexList());
    SaveDrawControlFlags();
    SetDrawControlFlags(0x20);
    // The scale fields are not sizes here: x holds the sine used as brightness and y the frame of
    // the shell's motion.
    const float pulse = w->scale.x;
    SetConstantMaterialColor(pulse, pulse, pulse, pulse);
    LightSelect(6);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The model is drawn 11 below the task's position, close to the hit sphere, whose centre is 10
    // below.
    kwTranslateMatrix(m, 0.0f, -11.0f, 0.0f);
    const Angle turn = BL1BossTask && BL1BossTask->work ? BL1BossTask->work->rotation[1] : 0;
    if (turn) kwRotateMatrixY(m, turn);
    kwResetChunkDrawState();
    kwDrawChunkObject(BL1OrbStaticTree());
    kwDrawMotion(BL1OrbMotion(), BL1OrbAnimatedTree(), w->scale.y);
    // Colour, control flags and light are put back before leaving, or later drawing would inherit
    // them.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreDrawControlFlags();
    LightSelect(0);
    kwPopMatrixStack();
}

// The cylinder never moves, so registering it again on each unfrozen frame is all it needs.
void BL1CentreColliExec(Task* task) {
    if (!BL1Frozen()) ColliRegister(task);
}

// Flag 0x0001 means the point counts as under the surface. It is set below height 1 and cleared
// only above 4, so heights 5, 0.5, 2, 0.5 splash once; the gap stops a point hovering at the
// surface from splashing again and again.
void BL1SplashWatchExec(Task* task) {
    TaskWork* w = task->work;
    const KwVector* f = BL1Followed(task);
    if (!w || !f || BL1Frozen()) return;
    w->position = {f->x, f->y + w->scale.x, f->z};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!(w->flags & 0x0001) && at.y < 1.0f) {
        SplashEffect(&at, nullptr, 5.8f, 1.2f);
        SeRequestAt(4, &at.x, task, 0, 25);
        SeRequestAt(5, &at.x, task, 0, 30);
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            const float d = EffLength(EffSub({p->position.x, p->position.y, p->position.z}, at));
            // Within 150 of the player both requests are made; from 150 up to 250 only the second
            // is.
            if (d < 150.0f) VibRequest(0, 1, 5, 3);
            if (d < 250.0f) VibRequest(0, 0, 5, 1);
        }
        w->flags |= 0x0001;
    } else if ((w->flags & 0x0001) && at.y > 4.0f) {
        w->flags &= static_cast<std::uint16_t>(~0x0001u);
    }
}

// Both pointers are borrowed. The last field keeps the previous frame's angle difference for the
// sign test.
struct BL1PassWork {
    const KwVector* reference;
    const KwVector* followed;
    std::int32_t last;
};

void BL1PassSoundExec(Task* task) {
    TaskWork* w = task->work;
    BL1PassWork* p = BL1Record<BL1PassWork>(task);
    if (!w || !p || BL1Frozen()) return;
    w->position = {p->followed->x, p->followed->y, p->followed->z};
    const std::int32_t a = BL1ArenaAngleDelta(p->followed, p->reference);
    // A change of sign only arms the sound. From -100 to 50 nothing plays yet; it plays once the
    // difference goes beyond 512 either way, so jitter around zero stays silent. Zero counts as
    // positive.
    if ((a < 0) != (p->last < 0)) w->flags |= 0x0100;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if ((w->flags & 0x0100) && (a > 512 || a < -512)) {
        SeRequestAt(6, at, task, 0, 60);
        w->flags &= static_cast<std::uint16_t>(~0x0100u);
    }
    // Stored on each unfrozen frame, sound or not, or the same crossing would arm the flag again.
    p->last = a;
    const float h = p->followed->y - p->reference->y;
    // A second, independent trigger: being more than 100 above the reference arms it, and dropping
    // to less than 5 above plays the sound once.
    if (h > 100.0f) w->flags |= 0x0200;
    if ((w->flags & 0x0200) && h < 5.0f) {
        SeRequestAt(6, at, task, 0, 60);
        w->flags &= static_cast<std::uint16_t>(~0x0200u);
    }
}

// Player 1, when the liquid acts on it: not held off (flag 0x2000), at
// least 40 from the arena's axis and not in its climbing-out motion.
CharacterWork* BL1LiquidPlayer() {
    const TaskWork* w = PlayerTaskWorks[0];
    CharacterWork* cw = PlayerCharacterWorks[0];
    if (!w || !cw || (w->flags & 0x2000)) return nullptr;
    // Compares squares to avoid a root. The point (24, 32) gives exactly 1600 and is still
    // accepted.
    if (w->position.x * w->position.x + w->position.z * w->position.z < 40.0f * 40.0f) return nullptr;
    // Mode 57 is the 0x39 that the arena's boundary rule also exempts, with the same motion row
    // 202.
    if (w->mode == 57 && cw->motion.currentRow == 202) return nullptr;
    return cw;
}

// Clears the global only if it still names this task, so a newer liquid isn't lost and
// BL1LiquidFloat never follows a freed one.
void BL1LiquidDestruct(Task* task) {
    if (BL1Liquid == task) BL1Liquid = nullptr;
}

// The liquid lasts only while the boss is in mode 9 or 11. Mode 2 is acted on at the next unfrozen
// exec, as the switch has already been entered.
void BL1LiquidBossCheck(TaskWork* w) {
    const std::uint8_t mode = BL1BossMode();
    if (mode != 9 && mode != 11) w->mode = 2;
}

} // namespace

// Mode 0 is idle and pulsing, mode 1 struck. Both paths then follow the point, advance the shell
// and register the collision, in that order, so the collision uses this frame's position and
// attack byte.
void BL1OrbExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || BL1Frozen()) return;
    CollisionRecord* record = w->collision;
    if (w->mode == 0) {
        if (record && (record->flags & ColliRecDamaged)) {
            const CollisionHit* hit = ColliFindPlayerHit(task);
            if (hit && hit->other) {
                // The low four bits hold attack level and defence, so 0x21 becomes 0x2C: attack 0,
                // defence 3. The upper bits are kept.
                if (record->shapeCount > 0)
                    record->shapes[0].attack = static_cast<std::uint8_t>((record->shapes[0].attack & ~0xFu) | 0xC);
                w->mode = 1;
            } else {
                w->flags &= static_cast<std::uint16_t>(~0x0004u);
            }
        }
        // Tested again because the hit above may just have changed the mode; setting level 1 then
        // would turn 0x2C into 0x2D and let a struck orb hurt. Attack code 7 gives level 0 even
        // while idle.
        if (w->mode == 0) {
            const BL1BossWork* boss = BL1BossWorkOf(BL1BossTask);
            BL1SetAttackLevel(record, boss && boss->attackCode == 7 ? 0 : 1);
        }
        // A full turn is 0x10000, so steps of 0x200 make one pulse last 128 unfrozen frames.
        w->rotation[0] = (w->rotation[0] + 0x200) & 0xFFFF;
        w->scale.x = kwGetSine(w->rotation[0]);
    } else {
        const std::uint8_t mode = BL1BossMode();
        // The struck state holds only in boss modes 10 and 12. Leaving them restores 0x2C to 0x21
        // and goes back to idle, even without a collision record.
        if (mode != 10 && mode != 12) {
            if (record && record->shapeCount > 0)
                record->shapes[0].attack = static_cast<std::uint8_t>((record->shapes[0].attack & ~0xFu) | 0x1);
            w->flags &= static_cast<std::uint16_t>(~0x0004u);
            w->mode = 0;
        } else {
            // Lets the pulse run on until the sine is at or below -0.2, then holds it there. From
            // angle 0 that takes 69 steps; an orb struck when already that low stops at once.
            if (w->scale.x > -0.2f) {
                w->rotation[0] = (w->rotation[0] + 0x200) & 0xFFFF;
                w->scale.x = kwGetSine(w->rotation[0]);
            }
            // Makes a particle on four frames out of five.
            if (GameFrameCount % 5 != 0) {
                // A random value of 0 gives offsets of 30, 10 and 30, while 0.5 gives 0, 2.5 and
                // 0, so the cloud centres slightly above the position.
                const KwVector at = {w->position.x + 30.0f - 60.0f * BL1Random(),
                                     w->position.y + 10.0f - 15.0f * BL1Random(),
                                     w->position.z + 30.0f - 60.0f * BL1Random()};
                const KwVector up = {0.0f, 0.2f, 0.0f};
                BombPtclCreate(&at, &up, 8.0f);
            }
        }
    }
    if (const KwVector* f = BL1Followed(task)) w->position = {f->x, f->y, f->z};
    w->scale.y += 2.0f;
    // The frame runs 2, 4, 6, 2 and so on, since 8 wraps to 2. Frame 0 doesn't return, but its
    // keys match those of frame 6.
    if (w->scale.y > 6.0f) w->scale.y -= 6.0f;
    ColliRegister(task);
}

Task* BL1OrbCreate(Task* boss, const KwVector* followed) {
    if (!boss || !followed) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1OrbExec, boss);
    if (!task) return nullptr;
    task->name = "BL1OrbExec";
    task->display = BL1OrbDisp;
    task->destructor = EmptyFunc;
    task->userData.pointer = const_cast<KwVector*>(followed);
    TaskWork* w = task->work;
    // Placed at once, so the orb is not at the origin before its first exec.
    w->position = {followed->x, followed->y, followed->z};
    w->scale = {0.0f, 0.0f, 0.0f};
    // A failed collision setup is tolerated: the orb still follows and draws, and its exec checks
    // for a missing record.
    if (ColliInit(task, &BL1OrbShape, 1, 3) && w->collision) w->collision->radius = 200.0f;
    return task;
}

Task* BL1CentreColliCreate(Task* parent) {
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1CentreColliExec, parent);
    if (!task) return nullptr;
    task->name = "BL1CentreColliExec";
    task->destructor = EmptyFunc;
    task->work->position = {0.0f, 147.0f, 0.0f};
    if (ColliInit(task, &BL1CentreShape, 1, 4) && task->work->collision) {
        task->work->collision->radius = 200.0f;
        // The flag can be cleared only after ColliInit has made the record.
        task->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
    return task;
}

Task* BL1SplashWatchCreate(Task* parent, const KwVector* followed, float heightOffset) {
    if (!parent || !followed) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1SplashWatchExec, parent);
    if (!task) return nullptr;
    task->name = "BL1SplashWatchExec";
    task->destructor = EmptyFunc;
    task->userData.pointer = const_cast<KwVector*>(followed);
    task->work->scale.x = heightOffset;
    // Starts as already under, so a point created below the surface makes no splash until it has
    // risen above 4.
    task->work->flags = 0x0001;
    return task;
}

Task* BL1PassSoundCreate(Task* parent, const KwVector* reference, const KwVector* followed) {
    if (!parent || !reference || !followed) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1PassSoundExec, parent);
    if (!task) return nullptr;
    task->name = "BL1PassSoundExec";
    auto* p = static_cast<BL1PassWork*>(BL1RecordAlloc(task, sizeof(BL1PassWork), BL1IkuraSource, 1290));
    // BL1RecordAlloc has already freed the task when it fails, so the task must not be touched
    // here.
    if (!p) return nullptr;
    task->destructor = EmptyFunc;
    p->reference = reference;
    p->followed = followed;
    // Starts from the real difference. A zeroed value counts as positive, so a negative first
    // difference would arm a sound for a crossing that never happened.
    p->last = BL1ArenaAngleDelta(followed, reference);
    task->work->position = {followed->x, followed->y, followed->z};
    return task;
}

// Makes the new task the shared liquid, replacing any earlier pointer without freeing that task.
Task* BL1LiquidCreate(Task* boss) {
    if (!boss) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1LiquidExec, boss);
    if (!task) return nullptr;
    task->name = "BL1LiquidExec";
    task->destructor = BL1LiquidDestruct;
    task->work->scale.x = 0.0f;
    BL1Liquid = task;
    return task;
}

// Mode 0 raises the level, 1 keeps it at the top, 2 frees the task and 3 waits before rising
// again. The level lives in scale.x.
void BL1LiquidExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || BL1Frozen()) return;
    const BL1LiquidTuning& t = BL1LiquidTune;
    CharacterWork* cw = BL1LiquidPlayer();
    const TaskWork* pw = PlayerTaskWorks[0];
    switch (w->mode) {
    case 0:
        if (w->scale.x < t.topLevel) w->scale.x += t.riseStep;
        if (w->scale.x >= t.topLevel) {
            w->scale.x = t.topLevel;
            w->mode = 1;
        }
        // Runs after the level step, so an end asked for by the boss isn't overwritten by the
        // switch to mode 1.
        BL1LiquidBossCheck(w);
        if (cw && cw->localVelocity.y <= 0.0f) {
            const KwVector push = {0.0f, 4.0f, 0.0f};
            PlayerWindAction(0, &push);
        }
        break;
    case 1:
        BL1LiquidBossCheck(w);
        if (cw && pw) {
            // Being under the level without a fast upward speed restarts the countdown. The push
            // starts on this same frame and goes on for boostLength frames after the last restart,
            // even once the player is above the level.
            if (pw->position.y < w->scale.x && cw->localVelocity.y <= 1.0f) {
                VibRequest(0, 0, 5, 1);
                w->timer = static_cast<std::uint16_t>(t.boostLength);
            }
            if (w->timer) {
                const KwVector push = {0.0f, t.boostPush, 0.0f};
                PlayerWindAction(0, &push);
                --w->timer;
            }
        }
        break;
    case 2:
        TaskMarkFree(task);
        break;
    case 3:
        // Set by the ikura launch: after its countdown the liquid rises again.
        if (w->timer) --w->timer;
        // A timer of 1 runs out and returns to mode 0 on the same frame, and 0 does so at once.
        // The boss's mode is not checked while waiting.
        if (!w->timer) w->mode = 0;
        break;
    default:
        break;
    }
}

// Bobs one object per call, using the caller's position, speed and counter. Does nothing without a
// liquid or when a pointer is null.
void BL1LiquidFloat(KwVector* position, float* verticalSpeed, std::int16_t* counter) {
    if (!BL1Liquid || !BL1Liquid->work || !position || !verticalSpeed || !counter) return;
    const BL1LiquidTuning& t = BL1LiquidTune;
    const float level = BL1Liquid->work->scale.x;
    float v = *verticalSpeed;
    // While the liquid rises, an object left below is lifted straight to the surface, with a small
    // random offset so that a group doesn't line up.
    if (BL1Liquid->work->mode == 0 && position->y < level) position->y = level + BL1Random();
    if (std::fabs(v) > 0.05f) v *= 0.99f + t.randomDamping * BL1Random();
    if (*counter == 0 && position->y < level) {
        const float d = (level - 4.0f) - position->y;
        // d + 4 is the depth below the surface. With the level at 100, height 98 gives a depth of
        // 2 times depthFactor, while height 95 is more than 4 deep and gets deepKick; both are
        // then clamped.
        float kick = d > 0.0f ? t.deepKick : (d + 4.0f) * t.depthFactor;
        kick = kick < t.smallestKick ? t.smallestKick : (kick > t.largestKick ? t.largestKick : kick);
        v += kick;
        *counter = t.kickPeriod;
    } else if (*counter != 0) {
        // Spaces the kicks out: after a counter of 3, three calls count down and the fourth can
        // kick again.
        --*counter;
    }
    // Only the upward speed is capped. Gravity comes off after the cap, so even a capped speed
    // ends up slightly below it.
    v = (v < t.largestSpeed ? v : t.largestSpeed) - t.gravity;
    position->y += v;
    *verticalSpeed = v;
}
