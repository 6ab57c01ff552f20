// The Vorra's two stretching arms: rolled out segment by segment, bent after
// the player's predicted position, laid with capsules that follow the
// segments, rolled back in from the tip.
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

namespace {

// The arm's nodes along the child links, at most `count`; stops at a missing node.
int VorraArmNodes(const VorraArm& arm, KwObject* (&nodes)[VorraArmJoints], int count) {
    int n = 0;
    for (KwObject* node = arm.root; node && n < count; node = node->child) nodes[n++] = node;
    return n;
}

Angle VorraArmHeading(float dx, float dz) { return static_cast<Angle>(std::atan2(dx, dz) * kKwAnglePerRadian); }

// A stepped angle comes back as 16 bits: read it signed before holding it in its range.
Angle VorraArmClampAngle(Angle a, Angle limit) {
    // Example: a step ending at 0xF000 reads as -0x1000 and passes a limit of 0x1800 unchanged;
    // left unsigned it would be clamped to the opposite side, +0x1800.
    return std::clamp<Angle>(static_cast<std::int16_t>(static_cast<std::uint16_t>(a)), -limit, limit);
}

} // namespace

// Folds both arms to nothing and fixes their reach. VorraArmsExtend and VorraArmsRetract derive
// their step sizes from that reach, so this has to run before either of them.
void VorraArmsReset(TaskWork* w, VorraWork* v) {
    for (VorraArm& arm : v->arms) {
        KwObject* nodes[VorraArmJoints];
        const int n = VorraArmNodes(arm, nodes, VorraArmSegments);
        for (int i = 0; i < n; ++i) {
            KwObject* node = nodes[i];
            arm.extension[i] = 0.0f;
            node->scale.x = 0.0f;
            // The root keeps the angles its node already has, and VorraArmsApply writes those
            // back; the later nodes start straight.
            if (i == 0) {
                for (int k = 0; k < 3; ++k) arm.angles[0][k] = node->angles[k];
            } else {
                node->position.x = 0.0f;
                for (int k = 0; k < 3; ++k) arm.angles[i][k] = node->angles[k] = 0;
            }
            node->flags &= ~(kKwObjectNoRotate | kKwObjectNoScale);
        }
    }
    float target = 6.0f;
    const int p = VorraTargetPlayer(w);
    if (const TaskWork* pw = PlayerTaskWorkAt(p)) {
        KwVector c;
        ColliShapeWorldPos(pw, 0, &c);
        const float dx = c.x - w->position.x, dy = c.y - w->position.y, dz = c.z - w->position.z;
        const float sq = dx * dx + dy * dy + dz * dz;
        const float d = sq < 0.025f ? 0.0f : std::sqrt(sq);
        // The reach is 0.06 of the distance, held in 1 to 6: a player 50 away gives 3, one at 100
        // or beyond gives 6. Without a player it stays at 6.
        target = std::clamp(d * 0.3f * 0.2f, 1.0f, 6.0f);
    }
    v->arms[0].target = v->arms[1].target = target;
}

void VorraArmsApply(VorraWork* v) {
    for (VorraArm& arm : v->arms) {
        KwObject* nodes[VorraArmJoints];
        const int n = VorraArmNodes(arm, nodes, VorraArmSegments);
        for (int i = 0; i < n; ++i) {
            KwObject* node = nodes[i];
            const float e = arm.extension[i];
            // The root only grows in scale. A later segment first scales up at offset 5, then
            // keeps full size and slides outwards: extension 0.4 gives offset 5 and scale 0.4,
            // extension 3 gives offset 15 and scale 1. Both rules agree at 1, so nothing jumps
            // there.
            if (i == 0) {
                node->scale.x = e;
            } else if (e >= 1.0f) {
                node->position.x = 5.0f * e;
                node->scale.x = 1.0f;
            } else {
                node->position.x = 5.0f;
                node->scale.x = e;
            }
            for (int k = 0; k < 3; ++k) node->angles[k] = arm.angles[i][k];
        }
    }
}

// The root grows in steps of 0.1, then each segment in steps of a fifth of the reach. A segment
// that fills up lets the next one start in the same call, so an arm is fully out after about 38
// calls, whatever the reach.
void VorraArmsExtend(VorraWork* v) {
    for (VorraArm& arm : v->arms) {
        arm.extension[0] = StepFloatToward(arm.extension[0], 1.0f, 0.1f);
        if (arm.extension[0] < 1.0f) continue;
        for (int i = 1; i < VorraArmSegments; ++i) {
            arm.extension[i] = StepFloatToward(arm.extension[i], arm.target, 0.2f * arm.target);
            if (arm.extension[i] < arm.target) break;
        }
    }
}

// At reach 6 a segment goes 3.6, 1.2, 0, and the call that empties it carries on to the one before
// it. The root therefore reaches 0 last, which VorraArmAttackStep relies on.
void VorraArmsRetract(VorraWork* v) {
    for (VorraArm& arm : v->arms) {
        for (int i = VorraArmSegments - 1; i >= 0; --i) {
            arm.extension[i] = StepFloatToward(arm.extension[i], 0.0f, 0.4f * arm.target);
            if (arm.extension[i] > 0.0f) break;
        }
    }
}

// Works from the joint positions recorded by the last draw, so angles set here show in the joints
// only after the next one.
void VorraArmsAim(TaskWork* w, VorraWork* v) {
    const int p = VorraTargetPlayer(w);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) return;
    KwVector target;
    ColliShapeWorldPos(pw, 0, &target);
    // Leads the player by 12 times the velocity: 0.5 along x moves the aim by 6.
    if (const PlayerVelocityView* pv = PlayerVelocityOf(PlayerVelocityWorks[p])) {
        target.x += 12.0f * pv->velocity.x;
        target.y += 12.0f * pv->velocity.y;
        target.z += 12.0f * pv->velocity.z;
    }
    const bool hanging = VorraKindOf(w) == 7;
    for (int a = 0; a < 2; ++a) {
        VorraArm& arm = v->arms[a];
        // VorraDisplay turns kind 7 over, so its arms swap the sign of their bend, and its pitch
        // is negated below.
        const Angle sign = ((a == 0) != hanging) ? 1 : -1;
        const float* e = arm.extension;
        // Bends only the joint one behind the outermost segment: with segments 0 to 4 out, that is
        // joint 3. Earlier joints keep the bend they got while the arm was shorter, which gives
        // the arm its curve.
        for (int j = 1; j <= 6 && e[j + 1] > 0.0f; ++j) {
            // An arm has eight segments: past the last one nothing is out.
            const float beyond = j + 2 < VorraArmSegments ? e[j + 2] : 0.0f;
            if (beyond > 0.0f) continue;
            const float* p0 = arm.joints[j];
            const float* p1 = arm.joints[j + 1];
            const Angle h1 = VorraArmHeading(p1[0] - p0[0], p1[2] - p0[2]);
            const Angle h2 = VorraArmHeading(target.x - p0[0], target.z - p0[2]);
            // The casts take the difference the short way round: 0x7000 against -0x7000 gives
            // -0x2000, not 0xE000.
            const Angle d = static_cast<std::int16_t>(static_cast<std::uint16_t>(h1 - h2));
            Angle& z = arm.angles[j][2];
            z = VorraArmClampAngle(StepAngleToward(sign * d, 0x800, z), 0x1800);
        }
        // Pitch is set at joint 1 alone, and only while segment 2 is the outermost; the segments
        // beyond inherit it through the child links.
        if (e[2] > 0.0f && e[3] <= 0.0f) {
            const float* p1 = arm.joints[1];
            const float hx = target.x - p1[0], hz = target.z - p1[2];
            const float h = std::sqrt(hx * hx + hz * hz);
            // Zero horizontal distance yields 2, which fails the range test below, so the pitch
            // becomes 0 and asin never gets a value beyond 1.
            const float ratio = h > 0.0f ? (target.y - p1[1]) / h : 2.0f;
            Angle pitch = ratio >= -1.0f && ratio <= 1.0f ? static_cast<Angle>(std::asin(ratio) * kKwAnglePerRadian) : 0;
            if (hanging) pitch = -pitch;
            Angle& y = arm.angles[1][1];
            y = VorraArmClampAngle(StepAngleToward(pitch, 0x800, y), 0x2000);
        }
    }
}

void VorraArmsPlaceShapes(VorraWork* v, Task* task) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (!rec || rec->shapeCount < 18) return;
    for (int a = 0; a < 2; ++a) {
        const VorraArm& arm = v->arms[a];
        for (int i = 0; i < VorraArmSegments; ++i) {
            CollisionShape& s = rec->shapes[VorraArmShape[a] + i];
            const float* p0 = arm.joints[i];
            const float* p1 = arm.joints[i + 1];
            const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
            const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            s.centre = {(p0[0] + p1[0]) * 0.5f, (p0[1] + p1[1]) * 0.5f, (p0[2] + p1[2]) * 0.5f};
            s.b = 2.0f * arm.extension[i];
            s.angY = VorraArmHeading(dx, dz);
            // Level gives 0x4000, straight up 0, straight down 0x8000. The clamp absorbs rounding
            // in the division, and a segment of no length counts as level.
            s.angX = len > 0.0f ? 0x4000 - static_cast<Angle>(std::asin(std::clamp(dy / len, -1.0f, 1.0f)) *
                                                               kKwAnglePerRadian)
                                : 0x4000;
            s.angZ = 0;
            s.flags &= ~ColliShapeDisabled;
        }
    }
}

void VorraArmsShapesOff(Task* task) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (!rec) return;
    for (int i = VorraArmShape[0]; i < std::min<int>(rec->shapeCount, VorraArmShape[1] + VorraArmSegments); ++i)
        rec->shapes[i].flags |= ColliShapeDisabled;
}

void VorraArmAttackStep(Task* task, EnemyWork* e, VorraWork* v) {
    TaskWork* w = task->work;
    const bool water = w->mode == VorraWaterAttack;
    const bool near = VorraNearTest(w, e);
    if (water) VorraBob(w, e);
    // The step ends here on a hit, so the capsules have to go off before the return.
    if (VorraDamage(task, e)) {
        VorraArmsShapesOff(task);
        return;
    }
    if (!GameFreeze) ++w->timer;
    // Time stopped holds the arms where they are; the capsules stay laid.
    if (w->timer <= 70) {
        if (!GameFreeze) {
            VorraArmsExtend(v);
            // Aiming stops at 45, so the arms hold their last bend until they roll in after 70.
            if (w->timer < 45) VorraArmsAim(w, v);
        }
        VorraArmsPlaceShapes(v, task);
    } else {
        if (!GameFreeze) VorraArmsRetract(v);
        VorraArmsPlaceShapes(v, task);
        // Arm 0 answers for both, since they share one reach and take the same steps. The capsules
        // go off last because VorraArmsPlaceShapes has just enabled them.
        if (v->arms[0].extension[0] <= 0.0f) {
            if (water) {
                w->mode = near ? VorraRisen : VorraInWater;
                e->motion.request = VorraWaterIdle;
            } else {
                w->mode = near ? VorraWindUp : VorraWatch;
                e->motion.request = VorraStand;
            }
            w->timer = 0;
            VorraArmsShapesOff(task);
        }
    }
    const std::int8_t far = water ? VorraWaterAttackFar : VorraAttackFar;
    if (w->timer < 40 && e->motion.current == far) {
        const int p = VorraTargetPlayer(w);
        const TaskWork* pw = PlayerTaskWorkAt(p);
        // The target can be -1; index 0 merely keeps the array read in bounds, and pw is tested
        // before the request.
        const auto* head = reinterpret_cast<const PlayerWorkHead*>(PlayerCharacterWorks[p < 0 ? 0 : p]);
        const bool special = head && (head->modelKind == 4 || head->modelKind == 5) && pw && pw->mode == 59;
        if (pw && !(pw->flags & 0x3) && !special) e->motion.request = water ? VorraWaterAttackBeam : VorraAttackBeamHigh;
    }
    const std::int8_t entry = e->motion.current;
    const bool beam = water ? entry == VorraWaterAttackBeam : (entry == VorraAttackBeamHigh || entry == VorraAttackBeamLow);
    if (beam && (e->motion.events & EnemyMotionEventNearEnd)) VorraEyeBeams(task, e);
    VorraHum(task);
}
