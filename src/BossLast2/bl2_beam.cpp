// The boss's cannon: beams from its two muzzles that aim at the active
// player, extend in segments to their goal, hold or sweep, and retract; a
// beam that touches the player knocks it back and starts the repel pause.
// And the charge barrel that grows and hums as the clock passes two and
// three minutes.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/texture/TexArchive.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* BeamSource = "BossLast2\\bl2_beam";
// Twenty segments of 78.5 make up Longest (1570), so a beam at full length has 21 chain points,
// which fits the 24 that BeamDisplay reserves. Change these together.
constexpr float Segment = 78.5f;
constexpr float Longest = 1570.0f;
// Flags on a beam's own TaskWork: LastBoss2CannonStop sets the request, and the beam answers with
// the mark once it is fully retracted. Neither is cleared again here, so a stopped beam does not
// refire.
constexpr std::uint16_t StopRequest = 0x100, DoneMark = 0x200;

// Which muzzles fire, by kind and pattern: bit 0 the first, bit 1 the second.
constexpr std::uint8_t Patterns[2][4] = {{1, 1, 2, 3}, {3, 3, 3, 3}};

// One beam's state, owned through auxWork. The muzzle is borrowed and read again every active
// frame, so the vector it points to must outlive the beam.
struct BeamWork {
    std::uint8_t player;
    std::uint8_t kind;
    std::int16_t segments;
    float length;
    float goal;
    // The farthest the aim may move in one sweep frame. It starts at 0 and gains 0.1 a frame up to
    // 2.8, and shrinks by a fifth each frame of a repel pause.
    float tracking;
    std::int32_t sweepAngle, sweepSpeed;
    const KwVector* muzzle;
    KwVector aim, centre, seen, start, end, nearest;
};
struct CannonWork {
    Task* beams[2];
};

BeamWork* Beam(Task* t) { return t ? reinterpret_cast<BeamWork*>(t->auxWork) : nullptr; }
CannonWork* Cannon(Task* t) { return t ? reinterpret_cast<CannonWork*>(t->auxWork) : nullptr; }

// Serves as the beams' destructor and as the last step of CannonDestroy; clearing auxWork makes a
// second call harmless.
void BeamFreeRecord(Task* t) {
    if (t->auxWork) MemFree(t->auxWork, BeamSource, 50);
    t->auxWork = nullptr;
}

float Length(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

// With raise and above both set, or both clear, the two 50s cancel and angle 0 gives the centre
// itself. Example: start (0,0,0), centre (100,-50,0), both set: the circle's middle is (100,0,0),
// angle 0 gives (100,-50,0), and a quarter turn (0x4000) gives (100,0,-50).
KwVector LastBoss2SweepPoint(const KwVector& start, const KwVector& centre, bool raise, bool above, std::int32_t angle) {
    const KwVector c = {centre.x, centre.y + (raise ? 50.0f : -50.0f), centre.z};
    const KwVector offset = {0.0f, above ? -50.0f : 50.0f, 0.0f};
    KwVector k = {c.x - start.x, c.y - start.y, c.z - start.z};
    const float l = Length(k);
    // With start and middle in the same place there is no axis to turn about, so the offset is
    // used unturned and the division by zero is avoided.
    if (l <= 0.0f) return {c.x + offset.x, c.y + offset.y, c.z + offset.z};
    k = {k.x / l, k.y / l, k.z / l};
    // The offset turned by the angle about the axis (Rodrigues' rotation).
    const float ca = kwGetCosine(angle), sa = kwGetSine(angle);
    const KwVector cross = {k.y * offset.z - k.z * offset.y, k.z * offset.x - k.x * offset.z, k.x * offset.y - k.y * offset.x};
    const float dot = k.x * offset.x + k.y * offset.y + k.z * offset.z;
    return {c.x + offset.x * ca + cross.x * sa + k.x * dot * (1.0f - ca),
            c.y + offset.y * ca + cross.y * sa + k.y * dot * (1.0f - ca),
            c.z + offset.z * ca + cross.z * sa + k.z * dot * (1.0f - ca)};
}

namespace {

// The height limit: near the boss (z within 600) the point keeps to its side
// of a 30 degree slope, above it while the beam is above height 0.
void HeightLimit(const TaskWork* w, KwVector* a) {
    if (std::fabs(a->z) > 600.0f) return;
    // 0.57735 is the tangent of 30 degrees. At x = 100 the limit is about 57.7; at x = -300 and
    // anything below it, about -173.2.
    const float t = 0.57735f * std::max(a->x, -300.0f);
    if (w->position.y > 0.0f) a->y = std::max(a->y, t);
    else a->y = std::min(a->y, t);
}

// The height limit comes last because the side clamp and the shortening toward the muzzle both
// move the point. The muzzle must not be null.
KwVector AimPoint(const BeamWork* b, const TaskWork* w, const KwVector& target) {
    KwVector a = LastBoss2BeamAimPoint(LastBoss2BeamTarget(target, LastBoss2ActivePlayer()), *b->muzzle);
    HeightLimit(w, &a);
    return a;
}

// The beam's angles toward its aim point; false for a zero direction (the
// angles stay).
bool FaceAim(const BeamWork* b, TaskWork* w) {
    const KwVector d = {b->aim.x - w->position.x, b->aim.y - w->position.y, b->aim.z - w->position.z};
    if (Length(d) <= 0.0f) return false;
    // 10430.38 is 65536 / 2 pi, turning radians into 16-bit angles; the mask wraps negatives, so
    // -90 degrees becomes about 0xC000.
    w->rotation[1] = static_cast<std::int32_t>(std::atan2(d.x, d.z) * 10430.38f) & 0xFFFF;
    w->rotation[0] = static_cast<std::int32_t>(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 10430.38f) & 0xFFFF;
    return true;
}

// Sets the direction and how far the beam will extend, measured from the task's position, so that
// must already be at the muzzle. Example with no clamp or height limit acting: a player 1000 away
// gives an aim point 400 away and a goal of 800. With a zero direction the old goal stays.
void Aim(Task* beam, const KwVector& target) {
    BeamWork* b = Beam(beam);
    TaskWork* w = beam->work;
    b->aim = AimPoint(b, w, target);
    if (!FaceAim(b, w)) return;
    const KwVector d = {b->aim.x - w->position.x, b->aim.y - w->position.y, b->aim.z - w->position.z};
    b->goal = std::min(Longest, Length(d) + 400.0f);
}

// One frame of the sweep: the centre follows the last seen player, the aim
// point chases a point circling 50 round the centre (raised or lowered by
// 50) at no more than the tracking speed, and the circle turns faster up to
// 320 a frame.
void Sweep(BeamWork* b, TaskWork* w, bool repel) {
    // During a repel pause the centre stays put. Otherwise it follows the last seen position,
    // which itself stands still during a hand-over, so the beam goes on sweeping round the old
    // place.
    if (!repel) b->centre = AimPoint(b, w, b->seen);
    const bool raise = b->muzzle && b->muzzle->y < w->position.y;
    const KwVector circling = LastBoss2SweepPoint(b->start, b->centre, raise, w->position.y > 0.0f, b->sweepAngle);
    const KwVector d = {circling.x - b->aim.x, circling.y - b->aim.y, circling.z - b->aim.z};
    const float l = Length(d);
    // Landing on the point when it is within reach prevents overshoot, and also covers zero
    // distance, which the other branch would divide by.
    if (l <= b->tracking) b->aim = circling;
    else b->aim = {b->aim.x + d.x / l * b->tracking, b->aim.y + d.y / l * b->tracking, b->aim.z + d.z / l * b->tracking};
    // The chase step can carry the aim across the slope, so the limit is applied again before the
    // angles are taken.
    HeightLimit(w, &b->aim);
    FaceAim(b, w);
    // Full speed comes after ten frames; at 320 a frame one circle takes about 205 frames.
    b->sweepSpeed = std::min(b->sweepSpeed + 32, 320);
    b->sweepAngle = (b->sweepAngle + b->sweepSpeed) & 0xFFFF;
}

KwVector Along(const TaskWork* w, float length) {
    const float ch = kwGetCosine(w->rotation[0]);
    return {w->position.x + length * ch * kwGetSine(w->rotation[1]), w->position.y + length * kwGetSine(w->rotation[0]),
            w->position.z + length * ch * kwGetCosine(w->rotation[1])};
}

// Rebuilds both ends from the present position and angles, so callers use it even when the length
// is unchanged. Segments round up: length 100 gives 2, length 0 gives none.
void SetLength(BeamWork* b, const TaskWork* w, float length) {
    b->length = std::clamp(length, 0.0f, Longest);
    b->segments = static_cast<std::int16_t>(std::ceil(b->length / Segment));
    b->start = {w->position.x, w->position.y, w->position.z};
    b->end = Along(w, b->length);
}

// A player already carrying flag 0x4 is skipped. While the boss is locked a touch still pushes the
// player, but it neither sets that flag nor starts the repel pause.
void Hit(Task* beam) {
    BeamWork* b = Beam(beam);
    const int a = LastBoss2ActivePlayer();
    const TaskWork* p = PlayerTaskWorks[a];
    if (!p || (p->flags & 0x4) || b->length <= 0.0f) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    if (!LastBoss2BeamTouch(b->start, b->end, at, &b->nearest)) return;
    BossLast2PushPlayer(nullptr, 10.0f);
    if (LastBoss2IsLocked() != 1) {
        if (PlayerTaskWorks[a]) PlayerTaskWorks[a]->flags |= 0x4;
        LastBoss2StartRepelPause();
    }
}

// Modes run 4 wait, 0 extend, then 1 hold for kind 0 or 2 sweep for other kinds, 3 retract, and
// back to 4. A stop request is not looked at while extending or holding; those phases run out
// first.
void BeamExec(Task* beam) {
    TaskWork* w = beam->work;
    BeamWork* b = Beam(beam);
    if (!w || !b || LB2Frozen()) return;
    const bool repel = LastBoss2GetRepelPause() == 1;
    if (b->muzzle) w->position = {b->muzzle->x, b->muzzle->y, b->muzzle->z};
    switch (w->mode) {
    case 4:
        // A hand-over or repel pause holds the wait timer and also delays the answer to a stop
        // request, so LastBoss2CannonDone can stay 0 until it ends.
        if (LastBoss2HandingOver() || repel) break;
        if (w->flags & StopRequest) {
            w->flags |= DoneMark;
            break;
        }
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // Aiming comes before the length is reset, so the new shot starts with fresh angles
            // and its own goal.
            Aim(beam, LB2ActivePosition());
            SetLength(b, w, 0.0f);
            w->mode = 0;
        }
        break;
    case 0:
        // Grows 30 a frame: a goal of 800 is passed on the 27th frame at 810, and the second
        // SetLength trims it back to 800.
        SetLength(b, w, b->length + 30.0f);
        if (b->length >= b->goal) {
            SetLength(b, w, b->goal);
            if (b->kind == 0) {
                w->timer = 18;
                w->mode = 1;
            } else {
                b->sweepAngle = b->sweepSpeed = 0;
                // A fallback centre: if a repel pause is running on the first sweep frame, Sweep
                // does not compute one of its own.
                b->centre = b->end;
                w->mode = 2;
            }
        }
        break;
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->mode = 3;
        // The angles stay as they were, but the ends are laid again so the beam stays attached to
        // its muzzle.
        SetLength(b, w, b->length);
        break;
    case 2:
        Sweep(b, w, repel);
        SetLength(b, w, b->length);
        if (w->flags & StopRequest) w->mode = 3;
        break;
    case 3:
        SetLength(b, w, b->length - 30.0f);
        // Without a stop request the beam waits 30 frames and fires again. With one it is marked
        // done at once, skipping that wait.
        if (b->length <= 0.0f) {
            w->timer = 30;
            w->mode = 4;
            if (w->flags & StopRequest) w->flags |= DoneMark;
        }
        break;
    default: break;
    }
    if (!repel) b->tracking = std::min(2.8f, b->tracking + 0.1f);
    // Recorded after the switch, so a sweep works from the position seen in an earlier frame.
    if (!LastBoss2HandingOver() && !repel) b->seen = LB2ActivePosition();
    if (repel) {
        // Sweep still adds 32 each frame, so in a long pause the circling slows from 320 toward
        // 128 instead of stopping, while the tracking speed fades toward zero.
        b->sweepSpeed = static_cast<std::int32_t>(b->sweepSpeed * 0.8f);
        b->tracking *= 0.8f;
    }
    if (w->mode != 4) LB2SoundAt(beam, 6, b->start, 60);
    // Tested last so it uses the ends laid this frame; a waiting beam has length 0 and cannot
    // touch.
    Hit(beam);
}

void BeamDisplay(Task* beam) {
    const BeamWork* b = Beam(beam);
    if (!b || b->length <= 0.0f) return;
    KwVector points[24];
    // One more point than segments: length 800 has 11 segments and 12 points. The lower bound of 2
    // keeps n - 1 from being zero below.
    const int n = std::min<int>(24, std::max<int>(2, b->segments + 1));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        points[i] = {b->start.x + (b->end.x - b->start.x) * t, b->start.y + (b->end.y - b->start.y) * t,
                     b->start.z + (b->end.z - b->start.z) * t};
    }
    kwSetTextureList(LB2EffectTexList());
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    SpriteChainDraw(points, n, 0.0f, 9.0f, 9.0f, 0xFFFF60A0u);
}

Task* BeamCreate(Task* manager, const KwVector* muzzle, int kind) {
    Task* t = TaskCreateChild(TaskWithWork, BeamExec, manager);
    if (!t) return nullptr;
    auto* b = static_cast<BeamWork*>(MemCalloc(1, sizeof(BeamWork), BeamSource, 200));
    // The destructor is not installed yet, so on failure the record has to be freed by hand before
    // the task.
    if (!b || !t->work) {
        if (b) MemFree(b, BeamSource, 202);
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(b);
    t->display = BeamDisplay;
    t->destructor = BeamFreeRecord;
    t->name = "LastBoss2BeamExec";
    b->muzzle = muzzle;
    b->kind = static_cast<std::uint8_t>(kind);
    b->player = static_cast<std::uint8_t>(LastBoss2ActivePlayer());
    b->segments = 2;
    // Starting in the wait mode with timer 1 lets the first unpaused BeamExec aim afresh and begin
    // extending.
    t->work->mode = 4;
    t->work->timer = 1;
    t->work->position = {muzzle->x, muzzle->y, muzzle->z};
    b->seen = LB2ActivePosition();
    // Needs the muzzle and the position set above, since Aim reads both.
    Aim(t, b->seen);
    return t;
}

// The beams are ended first because their handles live in the record that is freed next.
void CannonDestroy(Task* t) {
    if (CannonWork* c = Cannon(t))
        for (Task*& beam : c->beams) LB2EndTask(beam);
    BeamFreeRecord(t);
}

// Everything follows the play clock, not the task's age. During minute two only the pitch climbs,
// by 100 a second; the scale stays at its starting value.
void BarrelExec(Task* t) {
    TaskWork* w = t->work;
    if (!w || LB2Frozen()) return;
    const int minutes = PlayTime.minutes, seconds = PlayTime.seconds;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if (minutes == 2) {
        SeRequestAtTimed(13, at, t, 1, 40, 2);
        SeSetPitch(t, 13, seconds * 100);
    } else if (minutes == 3) {
        w->scale.y = 0.5f;
        // Gives 2.5 throughout minute three, while the fifth argument of the sound request climbs
        // from 30 at second 0 to 59 at second 59.
        w->scale.x = 3.0f * w->scale.y + 1.0f;
        SeRequestAtTimed(13, at, t, 1, static_cast<int>(60.0f * (0.5f + seconds * 0.00833f)), 2);
    } else if (minutes > 3) {
        w->scale = {4.0f, 1.0f, 1.0f};
        SeRequestAtTimed(13, at, t, 1, 90, 2);
    }
}

void BarrelDisplay(Task* t) {
    const TaskWork* w = t->work;
    // The barrel is created with scale.x at 1, so it stays undrawn until minute three; the
    // stretched size is then 30, and 48 from minute four.
    if (!w || w->scale.x <= 1.0f) return;
    const KwVector p = {w->position.x, w->position.y, w->position.z};
    kwSetTextureList(LB2EffectTexList());
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    SpriteBillboardDraw(&p, 0.0f, 12.0f * w->scale.x, 12.0f, 0, 0xC0FF8040u, 0);
}

} // namespace

// Example: for player 0 at (-400, 20, -50) the target is (-300, 20, 0).
KwVector LastBoss2BeamTarget(const KwVector& player, int active) {
    KwVector p = player;
    if (active == 0) p.z = std::max(p.z, 0.0f);
    else p.z = std::min(p.z, 0.0f);
    p.x = std::max(p.x, -300.0f);
    return p;
}

KwVector LastBoss2BeamAimPoint(const KwVector& p, const KwVector& muzzle) {
    const KwVector d = {muzzle.x - p.x, muzzle.y - p.y, muzzle.z - p.z};
    const float D = Length(d);
    if (D <= 0.0f) return p;
    // L is measured from p toward the muzzle. Neighbouring cases agree at their borders, 200 at
    // both 400 and 600, so the aim does not jump as the player crosses them. Distance 1000 gives
    // 600, and 300 gives 150.
    const float L = D > 600.0f ? D - 400.0f : D >= 400.0f ? 200.0f : D / 2.0f;
    const float k = L / D;
    return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
}

// Projects the player onto the beam's line. The ends are flat: on a beam from z 0 to 100, a player
// 5 to the side at z 50 is touched, but one on the line at z 105 is not. The nearest point is
// written on such a miss too, but not for a beam of no length.
bool LastBoss2BeamTouch(const KwVector& start, const KwVector& end, const KwVector& player, KwVector* nearest) {
    const KwVector axis = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float len = Length(axis);
    if (len <= 0.0f) return false;
    const KwVector u = {axis.x / len, axis.y / len, axis.z / len};
    const KwVector rel = {player.x - start.x, player.y - start.y, player.z - start.z};
    const float t = rel.x * u.x + rel.y * u.y + rel.z * u.z;
    const KwVector foot = {start.x + u.x * t, start.y + u.y * t, start.z + u.z * t};
    const bool within = t >= 0.0f && t <= len;
    const KwVector n = within ? foot : (t < 0.0f ? start : end);
    if (nearest) *nearest = n;
    if (!within) return false;
    const KwVector off = {player.x - foot.x, player.y - foot.y, player.z - foot.z};
    return Length(off) <= 12.0f;
}

// The manager itself does nothing each frame; its beams are child tasks that run on their own. A
// beam that could not be created stays null, and the stop and done calls pass over it.
Task* LastBoss2CannonCreate(Task* boss, const LastBoss2CannonParams* params) {
    if (!boss || !params) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, EmptyFunc, boss);
    if (!t) return nullptr;
    auto* c = static_cast<CannonWork*>(MemCalloc(1, sizeof(CannonWork), BeamSource, 330));
    if (!c) {
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(c);
    t->destructor = CannonDestroy;
    t->name = "LastBoss2Cannon";
    // Any nonzero kind uses the second row, and the pattern wraps to 0..3. Kind 0 with pattern 2
    // gives mask 2, the second muzzle alone.
    const std::uint8_t fire = Patterns[params->kind ? 1 : 0][params->pattern & 3];
    for (int m = 0; m < 2; ++m)
        if ((fire & (1 << m)) && params->muzzles[m]) c->beams[m] = BeamCreate(t, params->muzzles[m], params->kind);
    return t;
}

// Only asks: beams still finish their current phase and retract, so poll LastBoss2CannonDone
// afterwards. The manager task is not ended here.
void LastBoss2CannonStop(Task* manager) {
    CannonWork* c = Cannon(manager);
    if (!c) return;
    for (Task* beam : c->beams)
        if (beam && beam->work) beam->work->flags |= StopRequest;
}

// A missing manager, or one without beams, counts as done. With a live beam the answer stays 0
// until a stop was requested and carried out.
int LastBoss2CannonDone(Task* manager) {
    CannonWork* c = Cannon(manager);
    if (!c) return 1;
    for (Task* beam : c->beams)
        if (beam && beam->work && !(beam->work->flags & DoneMark)) return 0;
    return 1;
}

// If the task has no work record it is still returned, but without position or display. It owns no
// extra record, so its destructor is empty.
Task* LastBoss2BarrelCreate(Task* boss) {
    Task* t = TaskCreateChild(TaskWithWork, BarrelExec, boss);
    if (!t || !t->work) return t;
    t->work->position = {-300.0f, -120.0f, 0.0f};
    t->work->scale = {1.0f, 0.0f, 0.0f};
    t->display = BarrelDisplay;
    t->destructor = EmptyFunc;
    return t;
}
