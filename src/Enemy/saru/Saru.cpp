// The E SARU monkey.
#include "src/Enemy/saru/Saru.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

Task* SaruTexKeeper = nullptr;

namespace {

KwTexName SaruTexNames[2] = {{"saru_body", 0, nullptr}, {"saru_face", 0, nullptr}};
} // namespace

KwTexList SaruTexList = {SaruTexNames, 2};

namespace {

// The shapes differ only in the solid mask, so the rest is written once.
CollisionShape SaruShape(std::uint8_t solid) {
    return {0, ColliFormSphere, solid, 0x21, 0x400u, {0.0f, 3.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
}
// Kind 2 uses the second one; kinds 0 and 1 use the first.
const CollisionShape SaruShapes[2] = {SaruShape(0x77), SaruShape(0x71)};

// The body faces +z; the hand sits up and to the side of it.
struct SaruModels {
    EnemyChunkModel body, hand, parts[2];
    KwObject root{}, handNode{};
    // The last slot stays null, since the break-up call is given no count.
    KwModel* pieces[3] = {};
    KwMotion motions[8]{};
    EnemyMotionEntry table[9]{};
};

SaruModels& SaruModel() {
    static SaruModels m;
    // The body is built first, so its vertex list tells whether the shared models exist already.
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {3.0f, 3.5f, 3.0f}, {0.0f, 3.5f, 0.0f});
    EnemyBoxModelBuild(m.hand, {1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {1.0f + i, 1.0f, 1.0f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.handNode;
    m.handNode.model = &m.hand.model;
    m.handNode.scale = {1.0f, 1.0f, 1.0f};
    m.handNode.position = {-2.5f, 7.0f, 1.0f};
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    // Hop A, hop B (thrown once as the throw), after a throw, the turn, the
    // big bomb held, the wind-up, too late; the throw's release falls in
    // frames 3.87 .. 4.0 and the wind-up's in 5.86 .. 6.0.
    const std::uint32_t frames[8] = {3, 5, 3, 2, 2, 7, 2, 1};
    for (int i = 0; i < 8; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    // A row holds the motion, how it plays, the row that follows, a blend value and the frames per
    // step. The last row, the throw, leads to row 2 and from there to hop A. The release windows
    // are one step wide, 0.13 for the throw and 0.14 for the wind-up in row 6, so a changed speed
    // needs a changed window.
    const EnemyMotionEntry rows[9] = {
        {&m.motions[0], EnemyMotionLoop, 0, 0.25f, 0.14f},
        {&m.motions[1], EnemyMotionLoop, 1, 0.25f, 0.14f},
        {&m.motions[2], EnemyMotionOnceNext, 0, 0.25f, 0.13f},
        {&m.motions[3], EnemyMotionOnceNext, 0, 1.0f, 0.1f},
        {&m.motions[3], EnemyMotionBackNext, 1, 1.0f, 0.1f},
        {&m.motions[4], EnemyMotionLoop, 5, 0.25f, 0.08f},
        {&m.motions[5], EnemyMotionOnceNext, 0, 1.0f, 0.14f},
        {&m.motions[6], EnemyMotionOnceHold, 7, 1.0f, 0.14f},
        {&m.motions[1], EnemyMotionOnceNext, 2, 0.25f, 0.13f},
    };
    std::copy(rows, rows + 9, m.table);
    return m;
}

bool SaruFrozen() { return GameFreeze != 0; }

void SaruSetFlag(TaskWork* w, std::uint16_t flag, bool on) {
    if (on)
        w->flags |= flag;
    else
        w->flags &= static_cast<std::uint16_t>(~flag);
}

float SaruRandom() { return EnemyRandomUnit(); }

// True when `bomb` is still linked in the ring that starts at `head`.
bool SaruRingHolds(Task* head, const Task* bomb) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t == bomb) return true;
    return false;
}

// Walks the monkey on a ring around home, now and then choosing a new direction or a rest.
// turnStep is the ring speed it wants, ringSpeed the one it has, and ringAngle its place on the
// ring. uvU counts down to the next choice.
void SaruHopStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (SaruFrozen()) return;
    SaruData* d = SaruDataOf(e);
    const float r = SaruRingRadius(w);
    const std::int8_t entry = e->motion.current;
    const bool hopEnds = (e->motion.events & EnemyMotionEventNearEnd) != 0;
    // A new choice waits for the end of a hop, so the monkey doesn't change direction in mid-air.
    if (e->uvU <= 0 && hopEnds) {
        e->uvU = static_cast<std::int16_t>(300 + static_cast<int>(SaruRandom() * 10.0f));
        // Three about equal chances: one way round, the other way, or standing.
        const int c = static_cast<int>(SaruRandom() * 3.0f);
        const Angle speed = SaruRingSpeed(r);
        if (c == 0) {
            e->turnStep = speed;
            if (entry == SaruEntryHopB) e->motion.request = SaruEntryTurnToA;
        } else if (c == 1) {
            e->turnStep = -speed;
            if (entry == SaruEntryHopA) e->motion.request = SaruEntryTurnToB;
        } else {
            e->turnStep = 0;
            e->motion.request = SaruRandom() > 0.5f ? SaruEntryTurnToA : SaruEntryTurnToB;
        }
    } else if (e->uvU > 0) {
        --e->uvU;
        // Between choices about one hop end in ten swaps the hop side without changing the walk.
        if (hopEnds && (entry == SaruEntryHopA || entry == SaruEntryHopB) && SaruRandom() > 0.9f)
            e->motion.request = entry == SaruEntryHopB ? SaruEntryTurnToA : SaruEntryTurnToB;
    }
    // Eases into the new speed by at most 0x40 a step: from 93 to -93 takes three steps.
    d->ringSpeed = StepAngleToward(e->turnStep, 0x40, d->ringSpeed);
    // A quarter turn ahead of or behind the ring angle looks along the walk; a half turn looks at
    // the centre while standing.
    const Angle face = e->turnStep > 0 ? 0x4000 : e->turnStep < 0 ? 0xC000 : 0x8000;
    w->rotation[1] = StepAngleToward(d->ringAngle + face, 0x400, w->rotation[1]);
    d->ringAngle += d->ringSpeed;
    // Worked out from home each time, so rounding errors don't pile up and the ring stays closed.
    w->position.x = e->home[0] + kwGetCosine(d->ringAngle) * r;
    w->position.z = e->home[2] - kwGetSine(d->ringAngle) * r;
}

// Checks for a damaging hit and, if there is one, breaks the monkey apart, scores it and returns
// true. The task itself is deleted by SaruExec on the next step, when it sees the mode SaruHit.
bool SaruDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    w->mode = SaruHit;
    // The shape goes off at once so that the defeated monkey can't be hit again.
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    SaruModels& m = SaruModel();
    EnemyBreakApart(w, m.pieces, &SaruTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? 200 : 100);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.55f, 0.55f, 0.55f};
        const KwVector offset = {0.0f, -3.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &SaruTexList, &scale, &offset);
    }
    return true;
}

// Serials of the bombs monkeys make; 0 is never handed out.
std::uint32_t SaruSerialNext = 0;
constexpr int SaruSerialShift = 16;

// Keeps `bomb` (or nothing) in the thrown-bomb word, with a fresh serial on
// both the bomb and the monkey so the word can be checked later.
void SaruKeepBomb(Task* task, EnemyWork* e, Task* bomb) {
    task->userData.pointer = bomb;
    SaruDataOf(e)->bombSerial = 0;
    if (!bomb) return;
    SaruSerialNext = (SaruSerialNext + 1) & 0xFFFFu;
    // After 65535 the count wraps to 0, which means no bomb, so it moves on to 1.
    if (SaruSerialNext == 0) SaruSerialNext = 1;
    // The low 16 bits are the bomb's own flags and stay; the serial goes above them. A word of
    // 0x0002 with serial 5 becomes 0x00050002.
    const auto low = static_cast<std::uintptr_t>(bomb->userData.word) & ((1u << SaruSerialShift) - 1);
    const auto serial = static_cast<std::uintptr_t>(SaruSerialNext) << SaruSerialShift;
    bomb->userData.word = static_cast<std::intptr_t>(low | serial);
    SaruDataOf(e)->bombSerial = SaruSerialNext;
}

// Puts one bomb in the hand; the flag stops a second from being made on following steps. The flag
// goes up even if no bomb could be created, and SaruRelease then works from the monkey's own place
// and bomb kind.
void SaruTakeBomb(Task* task, EnemyWork* e, int kind) {
    TaskWork* w = task->work;
    if (w->flags & SaruHolding) return;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SaruKeepBomb(task, e, EnemyBombCreate(task, at, kind, EnemyBombHold));
    w->flags |= SaruHolding;
}

// Lets go of the held bomb (the first child) and makes what flies in its
// place: `mode` a throw or an at-once blast. A held ring is thrown as a
// scattered ring.
void SaruRelease(Task* task, EnemyWork* e, int forcedKind, int mode) {
    TaskWork* w = task->work;
    float at[3] = {w->position.x, w->position.y, w->position.z};
    int kind = static_cast<std::uint8_t>(e->kindByte1);
    bool heldRing = false;
    if (Task* held = task->child) {
        if (held->work) {
            // Place and kind are taken from the held bomb before its task is told to end, so the
            // flying bomb starts where the held one was seen.
            at[0] = held->work->position.x;
            at[1] = held->work->position.y;
            at[2] = held->work->position.z;
            kind = held->work->subMode;
            heldRing = kind == 4;
            held->work->flags &= static_cast<std::uint16_t>(~EnemyBombHeldFlag);
        }
        // The held task frees itself when its exec next runs.
        held->exec = TaskFree;
    }
    // A kind of zero or more overrides the held one; -1 keeps it.
    if (forcedKind >= 0) kind = forcedKind;
    Task* ring = heldRing && mode == EnemyBombThrow ? EnemyBombDropRing(at) : nullptr;
    // Without a task for the ring a plain bomb flies instead.
    SaruKeepBomb(task, e, ring ? nullptr : EnemyBombCreate(nullptr, at, heldRing ? 0 : kind, mode));
    w->flags &= static_cast<std::uint16_t>(~SaruHolding);
    // The wait for the next bomb starts over at the release.
    w->timer = 0;
}

bool SaruInWindow(const EnemyWork* e, float from, float to) { return e->motion.frame >= from && e->motion.frame < to; }

// Moves the held bomb to the hand's place in the current motion. Without a bomb, or in motions
// where the bomb isn't carried this way, it changes nothing.
void SaruHeldFollowsHand(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    Task* held = task->child;
    const std::int8_t entry = e->motion.current;
    if (!(w->flags & SaruHolding) || !held || !held->work) return;
    if (entry != SaruEntryAfterThrow && entry < SaruEntryHoldBig) return;
    if (entry == SaruEntryThrow) return;
    SaruModels& m = SaruModel();
    float pos[3], quat[4], scale[3];
    std::int32_t angles[3];
    kwPrepareMotion(m.table[entry].motion, e->motion.frame);
    kwEvaluateMotionNode(&m.root, pos, angles, quat, scale);
    // The nodes are read in tree order, root first. Its result is overwritten here, and only the
    // hand's position is used.
    kwEvaluateMotionNode(&m.handNode, pos, angles, quat, scale);
    const float k = held->work->subMode == 2 ? 5.0f : 1.0f;
    // The model faces +z while body points take +x as the front, so the axes are swapped: a hand
    // at (-2.5, 7, 1) becomes (1, 7, 2.5) before the lift. The bomb is raised by its scale, five
    // times as much for kind 2, to sit on the hand.
    const KwVector local = {pos[2], pos[1] + held->work->scale.y * k, -pos[0]};
    KwVector out;
    OrpelBodyPoint(w, &local, &out);
    held->work->position = {out.x, out.y, out.z};
}

// Faces the nearest player and throws each time the wait in kindWord has passed. Kind 2 is picked
// up during the wait, wound up afterwards and then either thrown or held too long. Other kinds go
// straight into the throw motion.
void SaruAttackStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    SaruSetFlag(w, SaruPlayerNear, EnemyPlayerInRange(e, w) != 0);
    e->turnStep = 0x300;
    const KwVector here = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&here);
    if ((p == 0 || p == 1) && !SaruFrozen()) EnemyTurnToPlayer(e, w, p);
    const int bombKind = static_cast<std::uint8_t>(e->kindByte1);
    const std::int8_t entry = e->motion.current;
    if (w->timer <= static_cast<std::uint16_t>(e->kindWord)) {
        // The monkey gives up when the player leaves, but not while it holds the big bomb.
        if (!(w->flags & SaruPlayerNear) && entry != SaruEntryHoldBig) {
            w->mode = SaruWatch;
        } else if (bombKind == 2 && entry != SaruEntryHoldBig && entry != SaruEntryWindUp && entry != SaruEntryTooLate) {
            e->motion.request = SaruEntryHoldBig;
            SaruTakeBomb(task, e, 2);
        }
    } else if (bombKind != 2) {
        // Reached when the wait is so short that it ends before the after-throw motion does; the
        // next bomb is then already in the hand.
        if (entry == SaruEntryAfterThrow && e->motion.previous == SaruEntryThrow) {
            SaruTakeBomb(task, e, bombKind);
        } else if (entry == SaruEntryThrow || entry == SaruEntryAfterThrow) {
            if (SaruInWindow(e, 3.87f, 4.0f)) SaruRelease(task, e, -1, EnemyBombThrow);
        } else {
            e->motion.request = SaruEntryThrow;
        }
    } else if (entry == SaruEntryHoldBig) {
        e->motion.request = SaruEntryWindUp;
    } else if (entry == SaruEntryWindUp) {
        if (SaruInWindow(e, 5.86f, 6.0f)) {
            // At the release point an even chance decides between the throw and keeping the bomb
            // too long.
            if (SaruRandom() <= 0.5f)
                SaruRelease(task, e, -1, EnemyBombThrow);
            else
                e->motion.request = SaruEntryTooLate;
        }
    } else if (entry == SaruEntryTooLate && (e->motion.events & EnemyMotionEventEnd)) {
        // Held too long: it goes off in the monkey's hands.
        SaruRelease(task, e, 2, EnemyBombBlastNow);
        // Set before the damage check at the end of this same step.
        w->flags |= 0x4;
    }
    SaruHeldFollowsHand(task, e);
    SaruDamageCheck(task, e);
}

// Finishes the step for both watching and attacking monkeys: it advances the motion, sets the
// height, makes dust, follows the thrown bomb and registers the collision. The registration goes
// on while the game is frozen.
void SaruAfterStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    ++w->timer;
    if (!SaruFrozen()) {
        EnemyMotionStep(&e->motion);
        const std::int8_t entry = e->motion.current;
        const float f = e->motion.frame;
        float h = 0.0f;
        // Height of the hop by motion frame: 0 up to frame 0.5, rising to 1.5 at frame 2, then
        // 0.45 at 2.2 and 0 from 2.5 on. The maximum keeps it from sinking below home.
        if (entry == SaruEntryHopA || entry == SaruEntryHopB) h = std::max(0.0f, f > 2.0f ? (2.5f - f) * 1.5f : f - 0.5f);
        w->position.y = e->home[1] + h;
        // The limit is one motion step of the hop, so a running loop makes dust once, at its
        // start.
        if (e->kindByte0 && (entry == SaruEntryHopA || entry == SaruEntryHopB) && f < 0.14f) {
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            // A fifth of the movement since the last step. lastPos must still hold the old place
            // here, which is why the position is stored afterwards.
            const KwVector v = {(w->position.x - e->lastPos[0]) * 0.2f, (w->position.y - e->lastPos[1]) * 0.2f,
                                (w->position.z - e->lastPos[2]) * 0.2f};
            DustPtclCreate(&at, &v, 1.0f);
        }
        EnemyStorePosition(e, w);
    }
    if (Task* bomb = SaruThrownBomb(task)) {
        if (static_cast<std::uint32_t>(bomb->userData.word) & EnemyBombHitPlayer) {
            // Forgetting the bomb makes the sound play once for a hit and not on each step.
            SaruKeepBomb(task, e, nullptr);
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x400A, at, nullptr, 0, 60);
        }
    }
    ColliRegister(task);
}

void SaruSetUp(Task* task) {
    TaskWork* w = task->work;
    // Cut to a whole number; values outside 0 to 2 become kind 0, the only kind that throws.
    int kind = static_cast<int>(w->scale.x);
    if (kind < 0 || kind > 2) kind = 0;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    w->subMode = static_cast<std::uint8_t>(kind);
    ColliInit(task, &SaruShapes[kind == 2 ? 1 : 0], 1, 3);
    ColliSetRadius(task, 8.0f);
    // Rotation x packs three settings: the low byte is the bomb kind, 0x0F00 turns the dust on and
    // 0xF000 puts the monkey on the ground. 0x1103 means ground, dust and bomb kind 3. It is read
    // before the rotation is cleared below.
    const std::int32_t rx = w->rotation[0];
    e->kindByte0 = (rx & 0x0F00) ? 1 : 0;
    if (kind == 0) {
        const int bomb = rx & 0xFF;
        e->kindByte1 = static_cast<std::int8_t>(bomb <= 4 ? bomb : 0);
        e->kindWord = static_cast<std::int16_t>(w->rotation[2]);
    }
    // Only a watching monkey can go over to the attack; the other kinds keep hopping.
    w->mode = kind == 0 ? SaruWatch : SaruHop;
    w->timer = 0;
    e->velocity[0] = e->velocity[2] = 0.0f;
    e->probeOffset[0] = 0.0f;
    e->probeOffset[1] = 1.0f;
    e->probeOffset[2] = 0.0f;
    e->probeTop = 6.0f;
    e->wallRadius = 18.0f;
    e->probeBottom = -9.0f;
    e->floorBounce = 0.2f;
    e->floorFriction = 0.0f;
    e->shadeSize = 2.6f;
    e->shadeAspect = 1.0f;
    const float range = w->scale.z + 80.0f;
    e->sightRangeSq = e->nearRangeSq = range * range;
    if (rx & 0xF000) {
        std::int32_t angles[3] = {0, 0, 0};
        const float ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, angles);
        if (ground != -1000000.0f) w->position.y = ground;
    }
    w->rotation[0] = w->rotation[2] = 0;
    // Taken after the ground test, because the hop height is added to home's y. Home is also the
    // centre of the ring.
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    SaruModels& m = SaruModel();
    EnemyMotionSetup(&e->motion, m.table, 9, &m.root, SaruEntryHopA);
    e->motion.request = SaruEntryHopA;
    if (kind == 0) EnemyBombTexLoad();
    // One step right away puts the first motion in place before anything is drawn.
    EnemyMotionStep(&e->motion);
    e->flags |= EW_FREE_ANIMAL | EW_EXPLODE;
    SaruKeepBomb(task, e, nullptr);
    EnemyTexKeep(&SaruTexKeeper, &SaruTexList, "E_SARUTEX");
    task->display = SaruDisplay;
    task->destructor = EnemyDestructor;
}

} // namespace

Angle SaruRingSpeed(float r) {
    if (!(r > 0.0f) || !std::isfinite(r)) return 0;
    // Gives the same pace of 0.18 units a step on a ring of any usual size: 65536 times 0.18
    // divided by the circumference. A radius of 20 gives 93 units; above about 1877 the result is
    // cut to 0.
    return static_cast<Angle>(11796.48f / (2.0f * 3.14159265f * r));
}

Task* SaruThrownBomb(Task* task) {
    if (!task) return nullptr;
    auto* bomb = static_cast<Task*>(task->userData.pointer);
    if (!bomb) return nullptr;
    // The word may outlive the bomb: it is read only while the bomb is still
    // linked where the monkey put it (in its hand, or thrown on level 3), and
    // only when that task still carries the serial the monkey gave it (a new
    // task may take a freed bomb's place).
    const bool linked = SaruRingHolds(task->child, bomb) || SaruRingHolds(TaskLevelHeads[3], bomb);
    EnemyWork* e = EnemyWorkOf(task);
    // The order of the tests matters: the bomb's fields are read only after it was found linked.
    // One failed test empties the word, so later calls return early.
    if (!linked || bomb->exec != EnemyBombExecutor || !e || SaruBombSerial(bomb) != SaruDataOf(e)->bombSerial) {
        task->userData.pointer = nullptr;
        return nullptr;
    }
    return bomb;
}

std::uint32_t SaruBombSerial(const Task* bomb) {
    if (!bomb) return 0;
    // Undoes the packing of SaruKeepBomb: 0x00050002 gives 5. The mask drops whatever lies above
    // the serial in a wider word.
    return static_cast<std::uint32_t>((static_cast<std::uintptr_t>(bomb->userData.word) >> SaruSerialShift) & 0xFFFFu);
}

void SaruExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == SaruInit) {
        SaruSetUp(task);
        return;
    }
    // A monkey with a bomb in its hand stays.
    if (!task->child && ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    // A monkey hit on the last step is deleted here, and so is one that has lost its enemy work.
    if (!e || w->mode >= SaruHit) {
        w->mode = SaruHit;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case SaruAttack:
        SaruAttackStep(task, e);
        break;
    default:
        SaruHopStep(task, e);
        SaruSetFlag(w, SaruPlayerNear, EnemyPlayerInRange(e, w) != 0);
        if (w->mode == SaruWatch && (w->flags & SaruPlayerNear)) {
            w->mode = SaruAttack;
            // The wait before the first throw begins when the player comes near.
            w->timer = 0;
        }
        if (!SaruFrozen()) ++w->timer;
        SaruDamageCheck(task, e);
        break;
    }
    // A monkey defeated in this step is not moved or registered for collision again.
    if (w->mode == SaruHit) return;
    SaruAfterStep(task, e);
}

void SaruDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        // The body is modelled facing +z, so a quarter turn brings it in line with the heading.
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(&SaruTexList);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
