// Switches: a button on a springy stem that players and heavy objects push
// about; a push far enough counts as a press and sets or clears the switch's
// byte of the shared switch table, which doors, fences and ring groups read.
// Kinds: toggle, held, timed and latch.
#include "src/OBJECT/ObjectPhysics.h"

#include "src/OBJECT/ObjPhysModels.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Simulates a button tip on a damped spring and turns its movement into writes to SwitchTable. For
// a switch in range, ObjectSwitch has SwitchTipStep move the tip and refresh w->id, the number of
// calls a press still holds, and then SwitchKindRule reads that number to change the table byte
// and the lamp. Switches with the same id share one byte, so the toggle, timed and latch rules
// light the lamp from the table, not from their own press. The display reads the stored offset,
// angles and glow without changing them.
const char SwitchSourceFile[] = "Switch";

enum : std::uint16_t { SwitchToggle = 0, SwitchHeld = 1, SwitchTimed = 2, SwitchLatch = 3 };

float SwitchLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

KwVector SwitchScaled(const KwVector& v, float length) {
    const float l = SwitchLength(v);
    // A zero vector has no direction, so it comes back unchanged instead of dividing by zero.
    if (l == 0.0f) return v;
    return {v.x * length / l, v.y * length / l, v.z * length / l};
}

// Takes scale.z as a number of calls if it lies strictly between 5 and 30000, which also fits 16
// bits. Anything else gives 5: 300 stays 300, but 40000 becomes 5.
std::uint16_t SwitchOnTime(const TaskWork* w) {
    const float t = w->scale.z;
    return (t > 5.0f && t < 30000.0f) ? static_cast<std::uint16_t>(t) : 5;
}

// Does no range check of its own; it relies on the id having been limited by SwitchSetUp.
bool SwitchIsOn(int id) { return (SwitchTable[id] & SwitchOn) != 0; }

void SwitchLampLit(TaskWork* w, SwitchRecord* r) {
    w->subMode = 1;
    r->glow = 255;
}

// Sets how long the lamp keeps its present state, from the time left, so the blinking quickens
// toward the end. With timer at 250, v is 210: a lit lamp gets 1 + 12 = 13 and a dark one 1 + 8 =
// 9. At 40 or less both get 1.
void SwitchBlinkRestart(const TaskWork* w, SwitchRecord* r) {
    const int v = static_cast<int>(w->timer) - 40;
    if (v > 0) r->blinkCountdown = static_cast<std::uint16_t>(1 + static_cast<int>((w->subMode ? 0.06f : 0.04f) * v));
    else r->blinkCountdown = 1;
}

void SwitchTimedRule(TaskWork* w, SwitchRecord* r, bool pressed) {
    const int id = r->switchId;
    // The changed bit shows that the byte was written since the last look, perhaps by another task
    // with this id. Turning on restarts the full time here too, even without a press on this
    // button.
    if (SwitchTable[id] & SwitchChanged) {
        SwitchTable[id] &= static_cast<std::uint8_t>(~SwitchChanged);
        if (SwitchIsOn(id)) {
            SwitchLampLit(w, r);
            w->timer = SwitchOnTime(w);
            SwitchBlinkRestart(w, r);
        } else {
            w->subMode = 0;
            r->blinkCountdown = 0;
        }
    }
    // Runs on each call while the press holds, so the time starts to run down only after release.
    if (pressed) {
        SwitchTurnOn(id);
        SwitchLampLit(w, r);
        w->timer = SwitchOnTime(w);
        SwitchBlinkRestart(w, r);
        return;
    }
    if (!SwitchIsOn(id)) {
        w->subMode = 0;
        return;
    }
    if (r->blinkCountdown > 0) {
        --r->blinkCountdown;
    } else {
        if (w->subMode) w->subMode = 0;
        else SwitchLampLit(w, r);
        SwitchBlinkRestart(w, r);
    }
    // Testing for zero first keeps the timer from being decremented below 0.
    if (w->timer > 0 && --w->timer == 0) {
        SwitchTurnOff(id);
        w->subMode = 0;
    }
}

void SwitchKindRule(TaskWork* w, SwitchRecord* r) {
    // The count in w->id outlasts the push itself, so a trembling tip reads as one press.
    const bool pressed = w->id > 0;
    const int id = r->switchId;
    switch (r->kind) {
    case SwitchHeld:
        if (pressed) {
            SwitchTurnOn(id);
            SwitchLampLit(w, r);
        } else {
            SwitchTurnOff(id);
            w->subMode = 0;
        }
        break;
    case SwitchTimed: SwitchTimedRule(w, r, pressed); break;
    case SwitchLatch:
        if (pressed) SwitchTurnOn(id);
        if (SwitchIsOn(id)) SwitchLampLit(w, r);
        else w->subMode = 0;
        break;
    // Toggle, and also kind 4, which SwitchSetUp gives to values out of range. The latch allows
    // one change per press and is cleared once w->id has run down to 0.
    default:
        if (pressed && !r->pressLatch) {
            if (SwitchIsOn(id)) SwitchTurnOff(id);
            else SwitchTurnOn(id);
            r->pressLatch = 1;
        } else if (!pressed) {
            r->pressLatch = 0;
        }
        if (SwitchIsOn(id)) SwitchLampLit(w, r);
        else w->subMode = 0;
        break;
    }
    // A dark lamp fades by 30 per call to a floor of 20: 255, 225 and so on to 45, then 20.
    // Testing against 50 keeps the subtraction from going under the floor.
    if (w->subMode == 0) r->glow = static_cast<std::uint8_t>(r->glow >= 50 ? r->glow - 30 : 20);
}

bool SwitchSetUp(Task* task) {
    TaskWork* w = task->work;
    // The zeroed record starts the tip at rest. On failure the mode stays 0 and set-up is tried
    // again on the next call.
    auto* r = static_cast<SwitchRecord*>(MemCalloc(1, sizeof(SwitchRecord), SwitchSourceFile, 1));
    if (!r) return false;
    task->auxWork = reinterpret_cast<AuxWork*>(r);
    int kind = static_cast<int>(w->scale.x);
    if (kind > 4 || kind < 0) kind = 4;
    r->kind = static_cast<std::uint16_t>(kind);
    // Going through a signed integer gives negative values a defined result: -1 becomes 65535,
    // which the next line limits to the last table entry.
    const auto id = static_cast<std::uint16_t>(static_cast<std::int32_t>(w->scale.y));
    r->switchId = std::min<std::uint16_t>(id, SwitchTableSize - 1);
    w->subMode = 0;
    w->id = 0;
    w->timer = 0;
    task->display = ObjectSwitchDisplay;
    task->destructor = ObjectSwitchDestruct;
    w->mode = 1;
    ObjPhysModelsBuild();
    return true;
}

} // namespace

void SwitchTurnOn(int id) {
    if (id < 0 || id >= SwitchTableSize) return;
    if (!(SwitchTable[id] & SwitchOn)) SeRequest(0x800E, nullptr, 0, 127);
    // The changed bit is set even if the switch was already on, so a timed switch restarts its
    // time. The sound needs a real change from off to on.
    SwitchTable[id] |= SwitchOn | SwitchChanged;
}

void SwitchTurnOff(int id) {
    if (id < 0 || id >= SwitchTableSize) return;
    if (SwitchTable[id] & SwitchOn) SeRequest(0x1002, nullptr, 0, 127);
    SwitchTable[id] = static_cast<std::uint8_t>((SwitchTable[id] & ~SwitchOn) | SwitchChanged);
}

// Returns where the tip p ends up when a presser at q keeps it at distance r. A presser above
// pushes along the line between them: p (0,0,0), q (0,5,0), r 8 gives y = -3. One level with the
// tip or below acts as a column 20 high and pushes sideways: p (0,5,0), q (6,0,0), r 8 gives x =
// -2 with y kept.
KwVector SwitchTipPush(const KwVector& p, const KwVector& q, float r) {
    const KwVector d = {q.x - p.x, q.y - p.y, q.z - p.z};
    if (d.y > 0) {
        const float dist = SwitchLength(d);
        // A presser exactly on the tip has no direction to push along.
        if (dist >= r || dist == 0.0f) return p;
        return {q.x - r * d.x / dist, q.y - r * d.y / dist, q.z - r * d.z / dist};
    }
    const float ay = std::fabs(d.y);
    const float e = ay >= 20.0f ? ay - 20.0f : 0.0f;
    const float dist = std::sqrt(d.x * d.x + e * e + d.z * d.z);
    if (dist >= r || dist == 0.0f) return p;
    return {q.x - r * d.x / dist, p.y, q.z - r * d.z / dist};
}

void SwitchTipStep(Task* task) {
    TaskWork* w = task->work;
    SwitchRecord* r = SwitchRecordOf(task);
    KwVector V = r->tipVelocity;
    KwVector T = {r->tipOffset.x + V.x, r->tipOffset.y + V.y, r->tipOffset.z + V.z};
    const float L = SwitchLength(T);
    // Pulls the tip back toward rest in proportion to its offset.
    if (L > 0.001f) V = {V.x - 0.01875f * T.x, V.y - 0.01875f * T.y, V.z - 0.01875f * T.z};
    r->moving = 0;
    // Counts the press down only when the tip is both near rest and slow. Between 1.0 and 3.2
    // neither test applies, so the last state holds and the switch can't flicker at one threshold.
    if (L < 1.0f && V.x * V.x + V.y * V.y + V.z * V.z < 0.25f) {
        r->pressed = 0;
        if (w->id > 0) --w->id;
    }
    if (L > 3.2f) {
        r->pressed = 1;
        r->moving = 1;
        w->id = 10;
    }
    if (L > 8.0f) T = SwitchScaled(T, 8.0f);
    T.y = std::max(T.y, -5.0f);
    V = {V.x * 0.95f, V.y * 0.95f, V.z * 0.95f};
    // Offsets are kept relative to the rest point, 5 above the switch's position. Pressers are
    // measured from that position, so 5 is added here and taken off again when storing.
    const KwVector P = {T.x, T.y + 5.0f, T.z};
    KwVector S = {0, 0, 0};
    int count = 0;
    const auto add = [&](const TaskVector& at, float radius) {
        const KwVector Q = {at.x - w->position.x, at.y - w->position.y, at.z - w->position.z};
        const KwVector pushed = SwitchTipPush(P, Q, radius);
        S = {S.x + pushed.x, S.y + pushed.y, S.z + pushed.z};
        ++count;
    };
    for (int p = 0; p < 2; ++p) {
        if (const TaskWork* pw = PlayerTaskWorks[p]) add(pw->position, 8.0f);
    }
    for (const TaskVector* slot : SwitchPresserList) {
        if (slot) add(*slot, 12.0f);
    }
    // Averages over all pressers, including those out of reach, which return P unchanged. If one
    // player pushes the tip by 4 and the other is far away, it moves by 2.
    if (count > 1) S = {S.x / count, S.y / count, S.z / count};
    else if (count == 0) S = P;
    // Passes a fifth of the push on as speed, so the tip swings after contact ends.
    V = {V.x + 0.2f * (S.x - P.x), V.y + 0.2f * (S.y - P.y), V.z + 0.2f * (S.z - P.z)};
    if (SwitchLength(V) > 25.0f) V = SwitchScaled(V, 25.0f);
    r->tipOffset = {S.x, S.y - 5.0f, S.z};
    r->tipVelocity = V;
    float ax = S.x, az = S.z;
    float h = std::sqrt(ax * ax + az * az);
    // Treats the stem as 8.1 long (65.61 is 8.1 squared). Limiting the lean to 8 keeps the square
    // roots below real; a lean of 4 on one axis is about 29.6 degrees. The factor 10430.38 turns
    // radians into 16-bit angle units.
    if (h >= 8.0f) {
        ax = ax * 8.0f / h;
        az = az * 8.0f / h;
        h = 8.0f;
    }
    if (S.x * S.x + S.z * S.z != 0.0f)
        r->stemAngleZ = static_cast<std::int32_t>(-std::atan2(ax, std::sqrt(std::max(65.61f - ax * ax, 0.0f))) * 10430.38f);
    r->stemAngleX = static_cast<std::int32_t>(std::atan2(az, std::sqrt(std::max(65.61f - h * h, 0.0f))) * 10430.38f);
}

void ObjectSwitch(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (ObjectRangeCheckDefault(task)) return;
    if (w->mode == 0 && !SwitchSetUp(task)) return;
    SwitchRecord* r = SwitchRecordOf(task);
    if (!r) return;
    // Must come before SwitchKindRule, which reads the press count this step sets.
    SwitchTipStep(task);
    SwitchKindRule(w, r);
}

void ObjectSwitchDisplay(Task* task) {
    TaskWork* w = task->work;
    SwitchRecord* r = SwitchRecordOf(task);
    if (!w || !r || !ObjPhysModels.switchBase) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixZ(m, w->rotation[2]);
    EpDrawModel(ObjPhysModels.switchBase);
    float t = r->glow / 256.0f;
    // Only the button's colour pulses on a timed switch; the collar uses the plain glow.
    if (r->kind == SwitchTimed) t *= BlinkFadeRatio(30, 6, 15);
    EpDrawModelColor(ObjPhysModels.switchCollar, ColorLerp(0xFFFFFFFFu, 0xFFEEEEDDu, r->glow / 256.0f));
    kwTranslateMatrix(m, 0, r->tipOffset.y, 0);
    // Takes the switch's heading back out, because the stem angles come from world x and z
    // offsets.
    kwRotateMatrixY(m, -w->rotation[1]);
    kwRotateMatrixX(m, r->stemAngleX);
    kwRotateMatrixZ(m, r->stemAngleZ);
    // Advances one degree per frame, with b 30 degrees ahead so the x and z wobbles differ. A
    // switch that is on also spins at two degrees per frame.
    const auto a = static_cast<Angle>(static_cast<std::int64_t>(GameFrameCount * 182.044) & 0xFFFF);
    const auto b = static_cast<Angle>(static_cast<std::int64_t>((GameFrameCount + 30) * 182.044) & 0xFFFF);
    kwScaleCurrentMatrix(1.0f + 0.1f * kwGetSine(5 * a), 1.0f + 0.04f * kwGetCosine(3 * a), 1.0f + 0.1f * kwGetSine(5 * b));
    if (SwitchIsOn(r->switchId)) kwRotateMatrixY(m, 2 * a);
    EpDrawModelColor(ObjPhysModels.switchButton, ColorLerp(0xFFB0B0BFu, 0xFFEEEEDDu, t));
    kwPopMatrixStack();
}

void ObjectSwitchDestruct(Task* task) {
    if (SwitchRecord* r = SwitchRecordOf(task)) MemFree(r, SwitchSourceFile, 2);
    task->auxWork = nullptr;
}
