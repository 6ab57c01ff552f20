// The sliding door's shared modes, condition and see-through test (SlideDoor.h).
#include "src/stg27_Driftel/SlideDoor.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

// One stiffness for each recoil slot; the differing values make the three parts swing out of step.
constexpr float RecoilStiffness[3] = {0.2f, 0.22f, 0.24f};

// The low two bits of rotation[2] choose the condition: 0 switch, 1 enemy group, 2 dynamite group,
// 3 proximity. A value of 7 therefore also means 3.
int Kind(const TaskWork* w) { return w->rotation[2] & 3; }
int GroupId(const TaskWork* w) { return w->rotation[0] & 0xFF; }

// A vector turned about the vertical axis, as the doors' frames turn.
KwVector TurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

} // namespace

bool SlideDoorSeeThrough(int kind, bool everyKind, bool demo, float doorViewZ, float playerViewZ) {
    return (kind == 3 || everyKind) && !demo && doorViewZ > playerViewZ;
}

SlideDoorWork* SlideDoorWorkOf(const Task* task) {
    return task ? reinterpret_cast<SlideDoorWork*>(task->velocityWork) : nullptr;
}

// Needs a task with its work block, as neither is checked. The id is at most 255 and is compared
// with the table size before the switch is read.
bool SlideDoorCondition(const Task* task) {
    const TaskWork* w = task->work;
    const int id = GroupId(w);
    switch (Kind(w)) {
    case 0: return id < SwitchTableSize && (SwitchTable[id] & SwitchOn) != 0;
    case 1: {
        if (EnemyGroupCounts[id] != 0) return false;
        const SlideDoorWork* s = SlideDoorWorkOf(task);
        // Without a velocity block or the whirlix flag, the wiped-out group is enough; with the
        // flag, a player must also be near.
        if (!s || !s->whirlix) return true;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        return PlayerInSphere(&at, w->scale.x + 100.0f) != 0;
    }
    case 2: return DynamiteGroupCount(static_cast<std::uint32_t>(id)) == 0;
    default: {
        const SlideDoorWork* s = SlideDoorWorkOf(task);
        const SlideDoorFront front = s ? s->front : SlideDoorFrontDriftel;
        for (int p = 0; p < 2; ++p) {
            const TaskWork* pw = PlayerTaskWorks[p];
            if (!pw) continue;
            const KwVector d = {pw->position.x - w->position.x, pw->position.y - w->position.y,
                                pw->position.z - w->position.z};
            // Turning by the negative angle brings the player's offset into the door's own frame,
            // so the box limits hold whichever way the door faces.
            const KwVector local = TurnY(d, -w->rotation[1]);
            if (local.x > -100.0f && local.x < 100.0f && local.y > -10.0f && local.y < 80.0f &&
                local.z > front.nearZ && local.z < front.farZ)
                return true;
        }
        return false;
    }
    }
}

// Moves each slot by its old velocity, then damps and pulls it back. Slot 0 kicked at 1.0 goes to
// 1.0 with velocity 0.783. Crossing zero clamps the slot and bounces it at 60% speed; mirrored
// keeps it at or below zero instead.
void SlideDoorRecoil(SlideDoorWork* s, bool mirrored) {
    for (int i = 0; i < 3; ++i) {
        s->recoil[i] += s->recoilVelocity[i];
        s->recoilVelocity[i] = 0.983f * s->recoilVelocity[i] - RecoilStiffness[i] * s->recoil[i];
        if (!mirrored && s->recoil[i] < 0.0f) {
            s->recoil[i] = 0.0f;
            s->recoilVelocity[i] = 0.6f * std::fabs(s->recoilVelocity[i]);
        } else if (mirrored && s->recoil[i] > 0.0f) {
            s->recoil[i] = 0.0f;
            s->recoilVelocity[i] = -0.6f * std::fabs(s->recoilVelocity[i]);
        }
    }
}

// The condition first adjusts the mode, then that mode runs once. The result's ran is the mode
// that was run, even if the step has already moved on to the next.
SlideDoorStepResult SlideDoorStep(std::uint8_t& mode, std::uint16_t& timer, SlideDoorWork& s, int kind,
                                  bool condition) {
    SlideDoorStepResult r = {0, 0};
    if (condition && mode == ShutterShut) {
        mode = ShutterUnlocking;
        // Every unlocking counts its 16 updates from the start.
        timer = 0;
        r.sounds |= SlideDoorSoundUnlock;
    } else if (!condition) {
        // Kinds 0 to 2 drop to shut from whatever mode they are in. A proximity door reacts just
        // when fully open, so an opening under way finishes first, and a closing one must reach
        // shut before it can unlock again.
        if (kind != 3) mode = ShutterShut;
        else if (mode == ShutterOpen) mode = ShutterClosing;
    }
    r.ran = mode;
    switch (mode) {
    case ShutterShut:
        s.lampA = 1.0f, s.lampB = 0.0f;
        s.open = s.bolt = 0.0f;
        break;
    case ShutterUnlocking:
        s.lampA = s.lampB = 1.0f;
        if (++timer >= 16) {
            timer = 0;
            mode = ShutterBolt;
        }
        break;
    case ShutterBolt:
        s.lampA = 0.0f, s.lampB = 1.0f;
        s.bolt += 0.05f;
        if (s.bolt > 1.0f) {
            s.bolt = 1.0f;
            mode = ShutterOpening;
        }
        break;
    case ShutterOpening:
        s.lampA = 0.0f, s.lampB = 1.0f;
        s.open += 0.015f;
        // At 0.015 an update the panels need 67 updates to pass 1.0.
        if (s.open > 1.0f) {
            s.open = 1.0f;
            mode = ShutterOpen;
            r.sounds |= SlideDoorSoundOpen;
            s.recoilVelocity[0] = 1.0f, s.recoilVelocity[1] = 1.5f, s.recoilVelocity[2] = 2.0f;
        }
        break;
    case ShutterOpen:
        s.lampA = 0.0f, s.lampB = 1.0f;
        SlideDoorRecoil(&s, false);
        break;
    case ShutterClosing:
        s.lampA = s.lampB = 1.0f;
        s.bolt -= 0.05f;
        // The bolt is clamped to zero and dips below it again on each later update, so the panels
        // keep sliding once it is down.
        if (s.bolt <= 0.0f) {
            s.bolt = 0.0f;
            s.open -= 0.015f;
        }
        if (s.open < 0.0f) {
            s.open = 0.0f;
            timer = 0;
            s.recoilVelocity[0] = -1.0f, s.recoilVelocity[1] = -1.5f, s.recoilVelocity[2] = -2.0f;
            mode = ShutterSettling;
            r.sounds |= SlideDoorSoundClose;
        }
        break;
    // An unlisted mode value is also treated as settling. After 21 updates the door is shut.
    default:
        r.ran = ShutterSettling;
        s.lampA = 1.0f, s.lampB = 0.0f;
        SlideDoorRecoil(&s, true);
        if (++timer >= 21) mode = ShutterShut;
        break;
    }
    return r;
}

