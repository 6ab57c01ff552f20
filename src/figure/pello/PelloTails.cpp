// The two tails: vertex deformers of the tail object that sway and follow
// the body on the ground, hang in the air, spin in flight and when running
// fast, swing in the tail attack and wind down afterwards. Their deformer
// record carries the tail's kind, sway phase and speed; its chain input the
// motion the body made since the last update; its amplitude the height of
// the tail base above the land (the chain stays above it).
#include "src/figure/pello/PelloInternal.h"

#include "src/Kwutil/KwDeformer.h"
#include "src/misc/GameRand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The vector's components go to fields with shifted names: x to chainInput, y to anchorJoint.x and
// z to anchorJoint.y.
void PelloTailMotion(VertexDeformerWork* d, const KwVector& motion) {
    d->chainInput = motion.x;
    d->anchorJoint.x = motion.y;
    d->anchorJoint.y = motion.z;
}

// The actions in which the tails may sway idly; the caller also asks that the body is nearly
// still.
bool PelloSwayAction(int action) {
    switch (action) {
    case 0: case 11: case 14: case 19: case 20: case 21: case 22: case 23: case 24: case 32: case 34: case 35:
    case 39: case 43: return true;
    default: return false;
    }
}

// Index 0 is the left tail. The angles turned are those of the deformer's copy, the object the
// display walks, and a step of 0x8000 reaches any target at once.
void PelloTurnTails(PelloWork* pw, std::int32_t leftY, std::int32_t rightY, std::int32_t leftZ, std::int32_t rightZ,
                    std::int32_t step) {
    const std::int32_t ys[2] = {leftY, rightY}, zs[2] = {leftZ, rightZ};
    for (int i = 0; i < 2; ++i) {
        KwObject* copy = pw->tails[i] ? pw->tails[i]->copy : nullptr;
        if (!copy) continue;
        copy->angles[1] = PelloAngleToward(copy->angles[1], ys[i], step);
        copy->angles[2] = PelloAngleToward(copy->angles[2], zs[i], step);
    }
}

// Depends on previousPosition and previousHeading still holding the last update's values, so it
// must run before PelloStepTails overwrites them at its end.
void PelloTailsFollow(const TaskWork* work, PelloWork* pw) {
    KwVector moved = VecSub(OnFootPos(work), pw->previousPosition);
    CalcVectorWorldToLocal(work, &moved);
    // The 16-bit cast takes the turn the short way round: from 0xFFF0 to 0x0010 counts as 0x20,
    // not as almost a full turn back.
    const std::int32_t turned = static_cast<std::int16_t>(work->rotation[1] - pw->previousHeading);
    // The heading change sweeps the tails sideways at their length.
    moved.z += 5.0f * std::sin(static_cast<float>(turned) * (6.283185307f / 65536.0f));
    const bool sway = PelloSwayAction(work->mode) && VecLength(pw->localVelocity) < 0.01f;
    const bool grounded = OnFootGrounded(work);
    const int row = pw->motion.currentRow;
    for (int i = 0; i < 2; ++i) {
        VertexDeformerWork* d = pw->tails[i];
        if (!d) continue;
        KwVector motion = moved;
        if (sway) {
            d->phaseStep = 448 + static_cast<std::int32_t>(128.0f * static_cast<float>(GameRand()) / 32768.0f);
            // Tail 0 has already advanced in this pass. While the second tail's phase is within
            // 0x6000 of it, the second steps 2% slower, so the two slide against each other
            // instead of swaying in unison.
            if (i == 1 && pw->tails[0] &&
                std::abs(static_cast<std::int16_t>(pw->tails[0]->phase - d->phase)) < 0x6000)
                d->phaseStep = static_cast<std::int32_t>(static_cast<float>(d->phaseStep) * 0.98f);
            d->phase = (d->phase + d->phaseStep) & 0xFFFF;
            // Replaces the measured vertical motion instead of adding to it; x and z still follow
            // the body.
            motion.y = -0.08f * std::sin(static_cast<float>(d->phase) * (6.283185307f / 65536.0f));
        }
        if (grounded) {
            // The update that changes a tail to the ground kind feeds one fixed push instead of
            // the measured motion. The test has to come before the assignment below, which makes
            // it false from the next update on.
            if (d->kind != PelloTailGround) motion = {10.0f, 0.0f, 0.0f};
            d->kind = PelloTailGround;
        } else {
            d->kind = PelloTailAir;
        }
        // In these rows a slow chain gets a steady push that overrides the sway and the landing
        // push alike.
        if ((row == 1 || row == 16 || row == 17) && VecLength(d->springVelocities[1]) < 8.0f) motion = {2.0f, 0.4f, 0.0f};
        PelloTailMotion(d, motion);
    }
}

} // namespace

void PelloStepTails(TaskWork* work, PelloWork* pw) {
    VertexDeformerWork* const* tails = pw->tails;
    // The land probe is refreshed later in the task, so this uses the previous update's land
    // height. With the body at 10 and the land at 4 the result is 8.5; below the land it stays 0.
    const float height = std::max(0.0f, work->position.y + 2.5f - pw->landProbe.heightBelow);
    for (int i = 0; i < 2; ++i)
        if (tails[i]) tails[i]->amplitude = height;
    const bool fast = work->mode == 1 && pw->localVelocity.x > pw->physics.jogSpeed;
    // Read before the branches below overwrite it: the last update's kind decides how the tails
    // leave a spin or swing. The first tail that exists speaks for both.
    std::uint8_t kind = PelloTailAir;
    if (tails[0]) kind = tails[0]->kind;
    else if (tails[1]) kind = tails[1]->kind;
    if (work->mode == 59 || fast) {
        for (VertexDeformerWork* d : pw->tails)
            if (d) d->kind = PelloTailSpin;
        // From rest the full speed takes 32 updates (0x1000 / 0x80); at that speed the tails turn
        // once in 16 updates.
        pw->tailSpinSpeed = PelloStepToward(pw->tailSpinSpeed, 0x1000, 0x80);
        pw->tailSpinAngle = (pw->tailSpinAngle + pw->tailSpinSpeed) & 0xFFFF;
        PelloTurnTails(pw, 0xC000, 0x4000, 0x4800, 0xB800, 0x800);
        pw->tailRoll = PelloAngleToward(pw->tailRoll, 0xB000, 0x800);
    } else if (work->mode == 60) {
        for (VertexDeformerWork* d : pw->tails)
            if (d) d->kind = PelloTailSwing;
        // The swing keeps whatever spin speed it inherited, neither raising nor lowering it.
        pw->tailSpinAngle = (pw->tailSpinAngle + pw->tailSpinSpeed) & 0xFFFF;
        PelloTurnTails(pw, 0xC000, 0x4000, 0, 0, 0x1000);
        pw->tailRoll = PelloAngleToward(pw->tailRoll, 0x1000, 0x2000);
    } else {
        // Leaving a spin or swing passes through the wind-down kind, which holds until the spin
        // angle is 0. Only then do the tails become air tails, and they follow the body again from
        // the update after.
        if (kind == PelloTailSpin || kind == PelloTailSwing) {
            // The jump's tuning word for the timer is 0 throughout the game.
            pw->tailTimer = 0;
            for (VertexDeformerWork* d : pw->tails) {
                if (!d) continue;
                d->kind = PelloTailWind;
                PelloTailMotion(d, {0.0f, 0.0f, 0.0f});
            }
        } else if (kind == PelloTailWind) {
            ++pw->tailTimer;
            if (pw->tailSpinAngle == 0) {
                for (VertexDeformerWork* d : pw->tails) {
                    if (!d) continue;
                    d->kind = PelloTailAir;
                    d->phase = 0;
                    d->phaseStep = 0;
                }
                pw->tailTimer = 0;
            }
        } else {
            PelloTailsFollow(work, pw);
        }
        pw->tailSpinSpeed = PelloStepToward(pw->tailSpinSpeed, 0, 0x800);
        pw->tailSpinAngle = (pw->tailSpinAngle + pw->tailSpinSpeed) & 0xFFFF;
        // The angle is eased home only once the speed is gone, otherwise the two would work
        // against each other. From 0xF000 it goes to 0xF800 and then to 0.
        if (pw->tailSpinSpeed == 0) pw->tailSpinAngle = PelloAngleToward(pw->tailSpinAngle, 0, 0x800);
        PelloTurnTails(pw, 0xEE00, 0x1200, 0, 0, 0x8000);
        pw->tailRoll = PelloAngleToward(pw->tailRoll, 0, 0x800);
    }
    // The deformers run after the kind, motion and amplitude of this update are set.
    for (VertexDeformerWork* d : pw->tails) UpdateVertexDeformer(d);
    // Saved in every branch, so that when following resumes after a spin the tails see one
    // update's motion and not the whole flight's.
    pw->previousPosition = OnFootPos(work);
    pw->previousHeading = work->rotation[1];
}
