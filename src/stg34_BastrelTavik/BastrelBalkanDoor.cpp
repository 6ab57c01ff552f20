// "GOALDOOR": the heavy door at the end of the walker stages. Three series of
// four hits by the walker's shots bring it down through two damage states;
// each series throws debris, the last one explodes, and 120 frames after the
// fall the stage is cleared. The damage state lives in the placement status,
// so a door spawned again keeps it.
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/BossTitanox.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Runs a door that takes counted hits, breaks in steps and ends the stage. BalkanDoorExec feeds
// each frame's collision to BalkanDoorHitStep; a finished series throws debris and leaves the next
// mode in the work's id, which the following exec moves into mode and the placement status. The
// task's user word is the hit cooldown while the door stands and the frame count once it has
// fallen, and BalkanDoorDisplay reads it for the hit flash. Each burst is a child task with its
// own array of pieces, moved by DoorDebrisExec and drawn by DoorDebrisDisplay until none is left.
constexpr const char* DoorSource = "o_bz_balkandoor";
constexpr int DoorDebrisMax = 32;
const KwVector DoorNoVelocity = {0.0f, 0.0f, 0.0f};

const CollisionShape DoorShape = {0, ColliFormBox, 0x77, 0x04, 0x400, {0.0f, 25.0f, 0.0f}, 25.1f, 25.1f, 7.0f, 0, 0, 0, 0};

struct DoorEmitter {
    float side, height;
    std::uint32_t period;
};
// The order matters: the first damaged state uses only the first three emitters and the second
// adds the last. The periods differ, so the spark bursts drift against each other and do not fire
// in step.
constexpr DoorEmitter DoorEmitters[4] = {{10.0f, 10.0f, 62}, {-10.0f, 33.0f, 50}, {-5.0f, 15.0f, 73}, {12.5f, 38.0f, 86}};

// The damage trees' top-level children (program data: where the door's pieces
// sit in its frame). Trees 0 and 1 break off at the first series, 2 and 3 at
// the second, 4 and 5 are the small chips of single hits, 6 the break-up.
struct DoorTreePiece {
    float x, y, z;
};
constexpr DoorTreePiece TreeA[] = {{-18, 40, 0}, {-6, 44, 0}, {8, 42, 0}, {20, 38, 0}};
constexpr DoorTreePiece TreeB[] = {{-20, 12, 0}, {20, 14, 0}, {0, 48, 2}};
constexpr DoorTreePiece TreeC[] = {{-15, 30, 0}, {15, 28, 0}, {-4, 20, 1}, {6, 34, 1}};
constexpr DoorTreePiece TreeD[] = {{-22, 6, 0}, {22, 6, 0}};
constexpr DoorTreePiece TreeSmall1[] = {{-10, 25, 6}, {-8, 28, 6}};
constexpr DoorTreePiece TreeSmall2[] = {{10, 22, 6}, {12, 26, 6}};
constexpr DoorTreePiece TreeBreak[] = {{-20, 5, 0}, {-10, 5, 0}, {0, 5, 0},  {10, 5, 0},  {20, 5, 0},
                                   {-15, 18, 0}, {-5, 18, 0}, {5, 18, 0}, {15, 18, 0}, {-10, 28, 0},
                                   {0, 28, 0},  {10, 28, 0}, {-5, 38, 0}, {5, 38, 0}};
// A view of one of the constant tables above; it owns nothing.
struct DoorTree {
    const DoorTreePiece* pieces;
    int count;
};
// Takes the count from the array type, so adding a piece to a table needs no second edit.
template <int N>
constexpr DoorTree DoorTreeOf(const DoorTreePiece (&p)[N]) {
    return {p, N};
}

// The work is allocated zeroed, and zero means an empty slot, no scaling and no rotation. A burst
// that sets active must also set life, because the display divides by it.
struct DoorPiece {
    BzModel model;
    std::int32_t active;
    std::int32_t scaled;
    KwVector position;
    std::int32_t rotation[3];
    KwVector scale;
    KwVector velocity;
    std::int32_t spin[3];
    std::int32_t age;
    std::int32_t life;
    // Fraction of the life at which the alpha starts to fall: 0 fades from birth, while 1 draws
    // the piece without a tint and so also avoids dividing by 1 - fadeStart.
    float fadeStart;
    std::uint32_t tint;
    std::int32_t trail;
};
struct DoorDebrisWork {
    DoorPiece pieces[DoorDebrisMax];
};


DoorDebrisWork* DoorDebrisOf(const Task* task) { return reinterpret_cast<DoorDebrisWork*>(task->auxWork); }

void DoorDebrisDisplay(Task* task) {
    const DoorDebrisWork* d = DoorDebrisOf(task);
    if (!d) return;
    for (const DoorPiece& p : d->pieces) {
        if (!p.active) continue;
        // Stays below 1 for a drawn piece, since the exec clears active as soon as the age reaches
        // the life.
        const float f = static_cast<float>(p.age) / static_cast<float>(p.life);
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, p.position.x, p.position.y, p.position.z);
        if (p.rotation[2]) kwRotateMatrixZ(m, p.rotation[2]);
        if (p.rotation[1]) kwRotateMatrixY(m, p.rotation[1]);
        if (p.rotation[0]) kwRotateMatrixX(m, p.rotation[0]);
        if (p.scaled) kwScaleCurrentMatrix(p.scale.x, p.scale.y, p.scale.z);
        if (p.fadeStart != 1.0f) {
            // With fadeStart 0 and life 60, a piece of age 30 has f = 0.5 and alpha 127. The
            // colour channels below fade with f from birth, whatever fadeStart says, so a white
            // piece has 127 in each of them too.
            const int alpha = f < p.fadeStart ? 255 : static_cast<int>(255.0f * (1.0f - f) / (1.0f - p.fadeStart));
            const auto ch = [&](int shift) {
                return static_cast<std::uint32_t>(static_cast<float>((p.tint >> shift) & 0xFF) * (1.0f - f)) << shift;
            };
            const std::uint32_t tint = (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | ch(16) | ch(8) | ch(0);
            BzModelDrawTint(p.model, tint);
        } else {
            BzModelDraw(p.model);
        }
        kwPopMatrixStack();
    }
}

void DoorDebrisFree(Task* task) {
    if (DoorDebrisWork* d = DoorDebrisOf(task)) MemFree(d, DoorSource, 1593);
    task->auxWork = nullptr;
}

// A burst task under the door; null when it or its work cannot be made.
DoorDebrisWork* DoorDebrisTask(Task* door) {
    Task* t = TaskCreateChild(TaskWithWork, DoorDebrisExec, door);
    if (!t) return nullptr;
    auto* d = static_cast<DoorDebrisWork*>(MemCalloc(1, sizeof(DoorDebrisWork), DoorSource, 1214));
    // Frees the bare task by hand; the display and destructor are attached only after the record
    // exists, so neither meets a half-made burst.
    if (!d) {
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(d);
    t->display = DoorDebrisDisplay;
    t->destructor = DoorDebrisFree;
    t->name = "DoorDebris";
    return d;
}

// Yaw and pitch of a piece from its place in the door (x across, y up).
void DoorPieceDirection(float x, float y, std::int32_t& yaw, std::int32_t& pitch) {
    // At 65536 units to the turn, flipping bit 0x8000 adds half a turn. For x = 20 the base is
    // 3276 units, about 18 degrees, and the result 36044 before the spread of 5 percent either
    // way. The edge, x = 25, gives 4096, a sixteenth of a turn.
    yaw = static_cast<std::int32_t>((0.95f + 0.1f * BzRand01()) * std::trunc(x / 25.0f * 4096.0f)) ^ 0x8000;
    // The top of the door, y = 50, gives 4096 units as well, so higher pieces are pitched further.
    // The random factor is a new draw, independent of the yaw's.
    pitch = static_cast<std::int32_t>((0.95f + 0.1f * BzRand01()) * std::trunc(y / 50.0f * 4096.0f));
}

KwVector DoorPieceFrame(const KwVector& v, std::int32_t doorAngle, std::int32_t yaw, std::int32_t pitch) {
    // Pitch comes first and yaw second, so the tilt is taken in the piece's own heading. Swapping
    // them would tilt pieces about one fixed axis, whichever way the door stands.
    return BzTurnY(BzTurnX(v, static_cast<Angle>(pitch)), static_cast<Angle>(doorAngle + yaw));
}

void DoorParticle(const KwVector& at, const KwVector& v) {
    // Each axis gets its own factor from 0.9 to 1.1, so direction varies as well as speed, and a
    // zero velocity stays exactly zero.
    const KwVector jitter = {v.x * (0.9f + 0.2f * BzRand01()), v.y * (0.9f + 0.2f * BzRand01()), v.z * (0.9f + 0.2f * BzRand01())};
    SpawnRandomDirParticle(&at, &jitter, 0.0f, 3.0f);
}

void DoorTreeBurst(Task* door, DoorTree tree, bool small) {
    DoorDebrisWork* d = DoorDebrisTask(door);
    if (!d) return;
    const TaskWork* w = door->work;
    // The cap keeps a longer table from writing past the fixed slots; entries beyond it would
    // simply not be thrown.
    const int n = tree.count < DoorDebrisMax ? tree.count : DoorDebrisMax;
    for (int i = 0; i < n; ++i) {
        const DoorTreePiece& tp = tree.pieces[i];
        DoorPiece& p = d->pieces[i];
        // Only x and z go through the door's yaw. The height is added untouched below, since a
        // turn about the vertical leaves it alone.
        const KwVector off = BzTurnY({tp.x, 0.0f, tp.z}, w->rotation[1]);
        p.model = BzModel::DoorDebris;
        p.active = 1;
        p.position = {w->position.x + off.x, w->position.y + tp.y, w->position.z + off.z};
        p.rotation[1] = w->rotation[1];
        std::int32_t yaw = 0, pitch = 0;
        DoorPieceDirection(tp.x, tp.y, yaw, pitch);
        // The launch speed lies between 0.6 and 0.9 units a frame, before the exec's drag and
        // gravity.
        p.velocity = DoorPieceFrame({0.0f, 0.0f, -0.75f * (0.8f + 0.4f * BzRand01())}, w->rotation[1], yaw, pitch);
        for (std::int32_t& s : p.spin) {
            s = static_cast<std::int32_t>((0.9f + 0.2f * BzRand01()) * 384.0f);
            if (GameRand() & 1) s = -s;
        }
        p.life = 60;
        // Fades from the first frame, unlike the scatter pieces, which keep their full look until
        // their life ends.
        p.fadeStart = 0.0f;
        p.tint = small ? 0xFFFF4040u : 0xFFFFFFFFu;
        if (small || BzRand01() < 0.5f)
            DoorParticle(p.position, DoorPieceFrame({0.0f, 0.0f, -0.25f * (0.9f + 0.2f * BzRand01())}, w->rotation[1], yaw, pitch));
    }
}

void DoorScatterBurst(Task* door) {
    DoorDebrisWork* d = DoorDebrisTask(door);
    if (!d) return;
    const TaskWork* w = door->work;
    for (int i = 0; i < 10; ++i) {
        DoorPiece& p = d->pieces[i];
        const float s = -25.0f + 50.0f * BzRand01(), v = 10.0f + 40.0f * BzRand01();
        const KwVector off = BzTurnY({s, 0.0f, 0.0f}, w->rotation[1]);
        p.model = BzModel::DoorDebris;
        p.active = 1;
        p.position = {w->position.x + off.x, w->position.y + v, w->position.z + off.z};
        for (std::int32_t& r : p.rotation) r = GameRand() * 2;
        std::int32_t yaw = 0, pitch = 0;
        DoorPieceDirection(s, v, yaw, pitch);
        p.velocity = DoorPieceFrame({0.0f, 0.0f, -1.2f * (0.8f + 0.4f * BzRand01())}, w->rotation[1], yaw, pitch);
        const float r = BzRand01();
        // Half the pieces are rescaled: a quarter around 0.3 and a quarter around 0.6. Each axis
        // has its own factor from 0.75 to 1.25, so the small ones range from 0.225 to 0.375 and no
        // longer look alike.
        if (r < 0.5f) {
            const float k = r < 0.25f ? 0.3f : 0.6f;
            p.scaled = 1;
            p.scale = {k * (0.75f + 0.5f * BzRand01()), k * (0.75f + 0.5f * BzRand01()), k * (0.75f + 0.5f * BzRand01())};
        }
        p.life = 60;
        p.fadeStart = 1.0f;
        p.tint = 0xFFFFFFFFu;
        if (BzRand01() < 0.5f) DoorParticle(p.position, {0.0f, 0.0f, 0.0f});
    }
}

// Each burst call makes its own task, so no burst competes for another's slots. The first series
// throws 4 + 3 + 10 + 10 = 27 pieces and the second 26, as far as tasks and memory allow.
void DoorSeries(Task* door, const KwVector& shooter, DoorTree a, DoorTree b) {
    DustPtclSink(&shooter, &DoorNoVelocity, 12.0f);
    SeRequest(0x8015, door, 1, 125);
    DoorTreeBurst(door, a, false);
    DoorTreeBurst(door, b, false);
    DoorScatterBurst(door);
    DoorScatterBurst(door);
}

void DoorDamageEffects(const TaskWork* w, int emitters) {
    for (int i = 0; i < emitters; ++i) {
        const DoorEmitter& e = DoorEmitters[i];
        const KwVector side = BzTurnY({e.side, 0.0f, 0.0f}, w->rotation[1]);
        const KwVector at = {w->position.x + side.x, w->position.y + e.height, w->position.z + side.z};
        const auto spread = [&](KwVector v) {
            // Swings the direction by up to 4096 units, 22.5 degrees, to either side of the door's
            // facing before the axes are varied one by one.
            const std::int32_t turn = w->rotation[1] + static_cast<std::int32_t>((BzRand01() * 2.0f - 1.0f) * 4096.0f);
            v = BzTurnY(v, static_cast<Angle>(turn));
            return KwVector{v.x * (0.8f + 0.4f * BzRand01()), v.y * (0.8f + 0.4f * BzRand01()), v.z * (0.8f + 0.4f * BzRand01())};
        };
        if (BzRand01() < 0.07f) {
            const KwVector v = spread({0.0f, 0.15f, 0.2f});
            DustPtclPuff(&at, &v, 3.0f + BzRand01());
        }
        // Sparks come in windows: the emitter with period 62 may fire in the first 12 of every 62
        // frames, and in those it skips about one frame in seven.
        if (ClockFrameCount % e.period < 12 && BzRand01() < 0.85f) {
            const KwVector v = spread({0.0f, 0.125f, 0.25f});
            LnSparkCreate(&at, &v, 0.333f, w->position.y - 20.0f);
        }
    }
}

void BalkanDoorExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    std::int32_t cooldown = static_cast<std::int32_t>(task->userData.word);
    // 0xFF means that no change is pending. A change asked for at the end of one exec is taken
    // here in the next, so the whole frame of the hit still runs in the old mode. The status is
    // written at the same moment, which is what a door spawned again reads.
    if (w->id != 0xFF) {
        w->mode = w->id;
        if (task->setStatus) task->setStatus->state = w->mode;
        w->id = 0xFF;
    }
    const KwVector at = BzPosition(w);
    if (w->mode <= 2) {
        CollisionRecord* rec = w->collision;
        const bool hit = rec && (rec->flags & ColliRecTouched);
        const Task* partner = rec && rec->lastOther ? rec->lastOther->owner : nullptr;
        // Without a partner the class is -1, which cannot match the class the hit step accepts,
        // and the shooter's place below falls back to the door's own.
        const int partnerClass = partner && partner->work ? partner->work->objectClass : -1;
        const std::uint8_t result = BalkanDoorHitStep(cooldown, w->timer, hit, partnerClass);
        const KwVector shooter = partner && partner->work ? BzPosition(partner->work) : at;
        if (result == DoorHitSeries) {
            if (w->mode == 0) {
                DoorSeries(task, shooter, DoorTreeOf(TreeA), DoorTreeOf(TreeB));
                w->id = 1;
            } else if (w->mode == 1) {
                DoorSeries(task, shooter, DoorTreeOf(TreeC), DoorTreeOf(TreeD));
                w->id = 2;
            } else {
                DustPtclSink(&shooter, &DoorNoVelocity, 12.0f);
                SeRequest(0xb, nullptr, 1, 125);
                // From the next exec on this word counts frames since the fall, so it must start
                // from 0 and not from the cooldown the hit has just set.
                cooldown = 0;
                DoorTreeBurst(task, DoorTreeOf(TreeBreak), false);
                DoorScatterBurst(task);
                DoorScatterBurst(task);
                const KwVector puff = {at.x, at.y + 25.0f, at.z};
                BombPtclCreate(&puff, &DoorNoVelocity, 25.0f);
                w->id = 3;
            }
            // The hit step never resets its count. Without this, each later hit would finish a
            // series at once.
            w->timer = 0;
        } else if (result == DoorHitCounted && w->mode >= 1) {
            // The timer already includes this hit, so the first and third hits of a series chip
            // the side at positive x and the second the side at negative x. An intact door, mode
            // 0, throws no chips.
            DoorTreeBurst(task, w->timer % 2 == 0 ? DoorTreeOf(TreeSmall1) : DoorTreeOf(TreeSmall2), true);
        }
        if (!GameFreeze && w->mode >= 1) DoorDamageEffects(w, w->mode == 1 ? 3 : 4);
        ColliRegister(task);
    } else {
        // Two late puffs while the fallen door waits: a larger one high on one side at frame 10, a
        // smaller one low on the other at frame 20.
        if (cooldown == 10 || cooldown == 20) {
            const KwVector off = BzTurnY(cooldown == 10 ? KwVector{-15.0f, 35.0f, 0.0f} : KwVector{10.0f, 10.0f, 0.0f},
                                         w->rotation[1]);
            const KwVector puff = {at.x + off.x, at.y + off.y, at.z + off.z};
            BombPtclCreate(&puff, &DoorNoVelocity, cooldown == 10 ? 15.0f : 10.0f);
            SeRequest(0x100c, nullptr, 1, 125);
        }
        ++cooldown;
        if (cooldown >= BalkanDoorClearDelay) StageClear(0);
        ColliRegister(task);
    }
    // The branches above work on a local copy; leaving the function before this line would lose
    // the frame's count.
    task->userData.word = cooldown;
}

void BalkanDoorDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode >= 3) return;
    const std::int32_t cooldown = static_cast<std::int32_t>(task->userData.word);
    const bool flash = cooldown >= 11 && cooldown <= 15;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.01f, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    // The cooldown runs downwards, so the weight of the red falls from 1 at 15 through 0.5 at 13
    // to 0 at 11. Outside that range the value is not used, because flash is false.
    const std::uint32_t hitTint = ColorLerp(0xFFFFFFFFu, 0xFFFF4040u, static_cast<float>(cooldown - 11) * 0.25f);
    if (w->mode == 0) {
        if (flash) BzModelDrawTint(BzModel::DoorIntact, hitTint);
        else BzModelDraw(BzModel::DoorIntact);
        const std::uint32_t t = ClockFrameCount % 60u;
        // The lamp rises in 15 frames and falls in 45. It is 0 at t = 0, 127 at 7, 255 at both 14
        // and 15, 127 again at 37 and 0 at 59, so the loop closes without a jump.
        const std::uint32_t a = t < 15 ? 255u * t / 14u : 255u * (59u - t) / 44u;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 25.0f, 0.01f);
        kwScaleCurrentMatrix(1.33f, 1.33f, 1.0f);
        BzModelDrawTint(BzModel::DoorLamp, (a << 24) | (a << 16) | (a << 8) | a);
        kwPopMatrixStack();
    } else {
        // 768 units a frame make a full swing in about 85 frames, and k stays between 0 and 1. The
        // hit tint replaces this pulse while a flash lasts.
        const float k = (1.0f + kwGetCosine(static_cast<Angle>((768u * ClockFrameCount) & 0xFFFFu))) * 0.5f;
        const std::uint32_t tint = flash ? hitTint : ColorLerp(0xFFFFFFFFu, 0xFFFF6060u, k);
        BzModelDrawTint(w->mode == 1 ? BzModel::DoorDamaged : BzModel::DoorBroken, tint);
    }
    kwPopMatrixStack();
}

} // namespace

// Returns what this frame's contact amounted to and updates both counters. A frame that lowers the
// cooldown ignores its contact, even when it reaches 0, so after a hit with cooldown N the next
// can count N + 1 frames later. The count is left at 4 for the caller to clear.
std::uint8_t BalkanDoorHitStep(std::int32_t& cooldown, std::uint16_t& count, bool hit, int partnerClass) {
    if (cooldown > 0) {
        --cooldown;
        return DoorHitNone;
    }
    if (!hit || partnerClass != 6) return DoorHitNone;
    cooldown = BalkanDoorCooldown;
    ++count;
    return count >= 4 ? DoorHitSeries : DoorHitCounted;
}

void DoorDebrisExec(Task* task) {
    DoorDebrisWork* d = DoorDebrisOf(task);
    if (!d) {
        task->exec = TaskFree;
        return;
    }
    int live = 0;
    for (DoorPiece& p : d->pieces) {
        if (!p.active) continue;
        for (int i = 0; i < 3; ++i) p.rotation[i] += p.spin[i];
        // Moves with the present velocity first and damps afterwards, so the first step has the
        // full launch speed.
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        p.velocity.x *= 0.9775f;
        p.velocity.z *= 0.9775f;
        // Gravity and drag together settle at about -2.6 units a frame, so falling pieces do not
        // speed up without end.
        p.velocity.y = (p.velocity.y - 0.06f) * 0.9775f;
        // The cast truncates toward zero, so a spin of 384 goes to 375 and small spins die out
        // completely.
        for (std::int32_t& s : p.spin) s = static_cast<std::int32_t>(static_cast<float>(s) * 0.9775f);
        if (p.trail && BzRand01() < 0.1f) DoorParticle(p.position, {0.0f, 0.0f, 0.0f});
        if (++p.age >= p.life) p.active = 0;
        else ++live;
    }
    task->userData.word = live;
    // Hands the freeing to the task's next run and does not free it here, in the middle of its own
    // exec.
    if (live == 0) task->exec = TaskFree;
}

void BalkanDoorInit(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    task->exec = BalkanDoorExec;
    task->display = BalkanDoorDisplay;
    task->destructor = EmptyFunc;
    const std::uint8_t s = task->setStatus ? task->setStatus->state : 0;
    if (s != 3) ColliInit(task, &DoorShape, 1, 4);
    // A stored state above 3 is treated as fallen. Such a door starts with the user word at 0, so
    // it goes through both puffs and the whole delay again before the stage is cleared.
    w->mode = s > 3 ? 3 : s;
    w->id = 0xFF;
    w->timer = 0;
    task->userData.word = 0;
}
