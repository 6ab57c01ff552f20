// What a pet feels, shown in two places: its face (eye and mouth textures set
// by behaviours for a while and falling back to its own, eyelids that blink on
// their own) and its head mark (the ball that floats above its head on a
// spring, pulses and spins, and the icon that pops out of it).
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwSprite.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Indexed by eye number 0 to 13. Entries 0, 9 and 10 are not read by AL_EyeTexture, which takes
// the family's texture for those eyes.
const std::int16_t AL_EyeTextures[14] = {0, 1, 2, 3, 4, 5, 6, 7, 5, 0, 0, 10, 11, 12};
const std::int16_t AL_EyeFamilyTextures[6] = {0, 9, 8, 10, 11, 12};
// One row per mouth number, 0 to 12; AL_SetMouth turns any other number into 0 before it indexes.
// Both values of a row go to AL_RestoreModelTexId.
const std::int16_t AL_MouthTextures[13][2] = {{0, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 0},   {6, 0},  {7, 0},
                                              {4, 0}, {11, 10}, {13, 12}, {5, 0}, {16, 15}, {5, 0}};

namespace {

float Random01() { return static_cast<float>(GameRand()) / 32768.0f; }
Angle RandomAngle() { return static_cast<Angle>(GameRand() * 2); }

// The range AL_EvolveTypeOf reaches from its base 20 with the alignment's 0, 1 or 2 added.
bool Special(int type) { return type >= 20 && type <= 22; }

void EyeModels(PetWork* pet, int texture) {
    for (ShapeNode* node : pet->face.eyeNodes)
        if (node && node->model) AL_SetModelTexId(node->model, texture);
}

Angle StepToward(Angle current, Angle target, int step) {
    // The 16-bit signed difference takes the short way round: from 0xFF00 to 0x0100 it is +0x200,
    // not a long way back. A rest smaller than the step lands on the target, so it cannot
    // overshoot.
    const int d = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - current));
    if (d > step) return current + step;
    if (d < -step) return current - step;
    return target;
}

// A kind's icon and ball in their phases; 1 when the kind has ended.
struct KindRow {
    // The value 10 makes AL_HeadMarkDraw leave the icon out. The -1 of kind 2 is not used, as
    // KindStep returns before it reads the row's icon.
    int icon;
    // Steps are per call, tops are limits. Kind 1 rises 0.48 a call and so reaches its top of 2.0
    // on the fifth.
    float riseStep, riseTop, scaleStep, scaleTop, riseDown, scaleDown;
    // The sideways drift, which only kind 5 has: out to -0.9 and later back to 0.
    float xStep, xLow, xBack;
};
constexpr KindRow Kinds[6] = {
    {10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0.48f, 2.0f, 0.23f, 3.2f, 0.22f, 0.28f, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 0.48f, 2.5f, 0.21f, 4.0f, 0.2f, 0.3f, 0, 0, 0},
    {3, 0.1f, 0.7f, 0.2f, 2.8f, 0.08f, 0.25f, 0, 0, 0},
    {4, 0.1f, 1.3f, 0.23f, 3.0f, 0.09f, 0.25f, 0.1f, -0.9f, 0.08f},
};

int KindStep(PetMarkBlock& m) {
    // The kind comes from callers unchecked, so it is limited here to the rows of the table.
    const int kind = std::clamp<int>(m.kind, 0, 5);
    const KindRow& row = Kinds[kind];
    // Kind 0 is idle and ends as soon as any kind is pending; -1 stands for none.
    if (kind == 0) return m.pendingKind >= 0 ? 1 : 0;
    if (kind == 2) return 0;
    PetMarkSprite& icon = m.icon;
    if (icon.phase == 0) {
        icon.offset[0] = icon.offset[1] = icon.offset[2] = 0.0f;
        icon.scale[0] = icon.scale[1] = 0.0f;
        icon.number = static_cast<std::uint16_t>(row.icon);
        icon.phase = 1;
    }
    // The ball's scale is left as it is, unlike the icon's, so that kinds 4 and 5 can shrink it
    // from its present size.
    if (m.ball.phase == 0) {
        m.ball.offset[0] = m.ball.offset[1] = m.ball.offset[2] = 0.0f;
        m.ball.number = 0;
        m.ball.phase = 1;
    }
    if (icon.phase == 1) {
        icon.offset[1] = std::min(icon.offset[1] + row.riseStep, row.riseTop);
        if (row.xStep) icon.offset[0] = std::max(icon.offset[0] - row.xStep, row.xLow);
        for (float& s : icon.scale) s = std::min(s + row.scaleStep, row.scaleTop);
        // AL_SetEmotionMark sets the remaining frames to 0, so a new request also sends the
        // current icon back down early.
        if (m.framesLeft <= 0) icon.phase = 2;
    } else {
        icon.offset[1] -= row.riseDown;
        if (kind == 5) icon.offset[1] = std::max(icon.offset[1], 0.0f);
        if (row.xBack) icon.offset[0] = std::min(icon.offset[0] + row.xBack, 0.0f);
        for (float& s : icon.scale) s = std::max(s - row.scaleDown, 0.0f);
    }
    // For kinds 4 and 5 the ball makes room for the icon: it shrinks away in about 10 calls and,
    // once the time is up, grows back in about 20. The kind ends on the call in which it regains
    // full size.
    if (kind == 4 || kind == 5) {
        PetMarkSprite& ball = m.ball;
        if (m.framesLeft > 0) {
            for (float& s : ball.scale) s = std::max(s - 0.1f, 0.0f);
            return 0;
        }
        const float before = ball.scale[0];
        for (float& s : ball.scale) s = std::min(s + 0.05f, 1.0f);
        return before < 1.0f && ball.scale[0] >= 1.0f ? 1 : 0;
    }
    // The other kinds end when the icon has sunk below the ball's height. Kind 1 falls from 2.0 by
    // 0.22 a call and gets there on the tenth.
    return icon.phase == 2 && icon.offset[1] < 0.0f ? 1 : 0;
}

void Follow(float pos[3], float vel[3], const float target[3], float lowGap, float highGap, const float gain[3],
            const float damp[3]) {
    // Height is first pulled into a band about the target. With -1.0 and 0.8 and a target of 10,
    // it starts the move between 9.2 and 11.
    const float gap = target[1] - pos[1];
    if (gap < lowGap) pos[1] = target[1] - lowGap;
    if (gap > highGap) pos[1] = target[1] - highGap;
    for (int k = 0; k < 3; ++k) {
        // A damped spring. From rest, with a gap of 1, gain 0.11 and damping 0.9, the speed
        // becomes 0.099 and the position moves by that much.
        vel[k] = (vel[k] + gain[k] * (target[k] - pos[k])) * damp[k];
        pos[k] += vel[k];
    }
}

} // namespace

int AL_EyeTexture(int type, int family, int eye) {
    family = std::clamp(family, 0, 5);
    // Types 20 to 22 keep their family's texture for each eye number but 7. For the others a
    // number outside the table also falls back to the family.
    if (Special(type)) return eye == 7 ? AL_EyeTextures[7] : AL_EyeFamilyTextures[family];
    if (eye == 0 || eye == 9 || eye == 10 || eye < 0 || eye > 13) return AL_EyeFamilyTextures[family];
    return AL_EyeTextures[eye];
}

// A positive timer shows the eye for that many AL_FaceExec calls before the default returns; -1
// keeps it until the next change.
void AL_SetEye(Task* task, int timer, int eye) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    PetFaceBlock& f = pet->face;
    f.eyeTimer = timer;
    f.eye = static_cast<std::int16_t>(eye);
    f.lidTarget = 0;
    f.rollTarget = 0;
    if (eye == 9) {
        f.lidTarget = 0x4000;
    } else if (eye == 10 || (eye == 0 && f.defaultEye == 10)) {
        f.lidTarget = 0x3555;
        f.rollTarget = 0xE38;
    }
    EyeModels(pet, AL_EyeTexture(pet->record[PetOff::Type], f.family, eye));
}

void AL_SetMouth(Task* task, int timer, int mouth) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    pet->face.mouthTimer = timer;
    if (Special(pet->record[PetOff::Type]) || mouth < 0 || mouth > 12) mouth = 0;
    if (ShapeNode* node = pet->face.mouthNode; node && node->model)
        AL_RestoreModelTexId(node->model, AL_MouthTextures[mouth][0], AL_MouthTextures[mouth][1]);
}

void AL_SetMouthDefault(Task* task) {
    if (PetWork* pet = AL_PetWorkOf(task)) AL_SetMouth(task, -1, pet->face.defaultMouth);
}

void AL_FaceInit(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    PetFaceBlock& f = pet->face;
    std::uint8_t* r = pet->record;
    const int type = r[PetOff::Type];
    // Wipes the whole block, so the family and the node pointers have to be filled in before
    // AL_SetEye and AL_SetMouth at the end make use of them.
    f = {};
    f.eyeScale[0] = f.eyeScale[1] = 1.0f;
    // Gets the alignment offset back from the type: 16 gives 11 % 3 = 2. Types 20 to 22 become
    // families 3 to 5, and types below 5 stay at 0.
    if (type >= 5 && type <= 19) f.family = static_cast<std::int16_t>((type - 5) % 3);
    else if (Special(type)) f.family = static_cast<std::int16_t>(type - 17);
    // Written into the record itself, so the default eye outlasts this face block.
    if (type == 7 || type == 10 || type == 13 || type == 16 || type == 19 || type == 22) r[PetOff::DefaultEye] = 10;
    if (Special(type)) {
        // Gives eyes 11 to 13. AL_BlinkUpdate treats those as expressions, so these types do not
        // blink while they show them.
        f.eye = f.defaultEye = static_cast<std::int16_t>(type - 9);
        f.mouth = f.defaultMouth = 0;
    } else {
        f.eye = f.defaultEye = r[PetOff::DefaultEye];
        f.mouth = f.defaultMouth = r[PetOff::DefaultMouth];
    }
    // The same node numbers under which AL_DrawBody draws the eyes and the mouth.
    f.eyeNodes[0] = pet->shape.nodes[18];
    f.eyeNodes[1] = pet->shape.nodes[21];
    f.mouthNode = pet->shape.nodes[27];
    f.blinkState = 2;
    f.blinkWait = static_cast<std::int32_t>(Random01() * 300.0f);
    AL_SetEye(task, -1, f.eye);
    AL_SetMouth(task, -1, f.mouth);
}

void AL_BlinkUpdate(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetFaceBlock& f = pet->face;
    // At 0x400 a call the lid needs 16 calls from open to 0x4000.
    f.lid = StepToward(f.lid, f.lidTarget, 0x400);
    f.roll = StepToward(f.roll, f.rollTarget, 0x200);
    const bool expression = !(f.eye == 0 || f.eye == 9 || f.eye == 10);
    // During an expression the blink is dropped. State 3 has no case of its own, so the first call
    // afterwards goes through the default branch back to waiting.
    if (expression) {
        f.blinkSuspended = 1;
        f.closing = 0;
        f.blinkState = 3;
        return;
    }
    f.blinkSuspended = 0;
    switch (f.blinkState) {
    case 0:
        f.closing -= 0x1000;
        if (f.closing < 0x1000) {
            f.closing = 0;
            f.blinkState = 2;
            // Most waits are 100 to just under 500 calls; about 15 in 100 are under 5, which gives
            // a quick second blink.
            f.blinkWait = Random01() < 0.85f ? 100 + static_cast<std::int32_t>(Random01() * 400.0f)
                                             : static_cast<std::int32_t>(Random01() * 5.0f);
        }
        break;
    case 1:
        f.closing += 0x1000;
        // The limit applies to lid and blink together: a lid resting at 0x4000 leaves only 0x4000
        // for the blink.
        if (f.closing + f.lid > 0x8000) {
            f.closing = 0x8000 - f.lid;
            f.blinkState = 0;
        }
        break;
    case 2:
        if (--f.blinkWait <= 0) f.blinkState = 1;
        break;
    default: f.blinkState = 2; break;
    }
}

void AL_FaceExec(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    PetFaceBlock& f = pet->face;
    if (f.eyeTimer > 0) --f.eyeTimer;
    // A timer that counts down to 0 brings the default back with -1, which neither line touches
    // again.
    if (f.eyeTimer == 0) AL_SetEye(task, -1, f.defaultEye);
    if (f.mouthTimer > 0) --f.mouthTimer;
    if (f.mouthTimer == 0) AL_SetMouth(task, -1, f.defaultMouth);
    AL_BlinkUpdate(task);
    // Once the lid of eye 9 is down, the texture behind it is swapped. It comes after the blink
    // update to see the new lid angle, and f.eye stays 9.
    if (!Special(pet->record[PetOff::Type]) && f.eye == 9 && f.lid > 0x3C00) EyeModels(pet, 5);
}

void AL_SetEmotionMark(Task* task, int kind, int frames) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    // Only queued here. Zeroing the current frames makes the running kind wind down, and
    // AL_HeadMarkStep takes over the queued one when KindStep reports the end.
    pet->mark.pendingKind = static_cast<std::int16_t>(kind);
    pet->mark.framesLeft = 0;
    pet->mark.pendingFrames = frames;
    if (GardenCurrentArea == GardenNextArea) {
        const float at[3] = {pet->head.position.x, pet->head.position.y, pet->head.position.z};
        SeRequestAt(0x100E, at, nullptr, 0, 0);
    }
}

void AL_HeadMarkStep(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetMarkBlock& m = pet->mark;
    if (KindStep(m)) {
        if (m.pendingKind < 0) {
            m.kind = 0;
            m.framesLeft = 0;
        } else {
            m.kind = m.pendingKind;
            m.framesLeft = m.pendingFrames;
            m.pendingKind = -1;
        }
        // Phase 0 makes the next KindStep set up icon and ball for the new kind.
        m.icon.phase = m.ball.phase = 0;
        m.icon.frames = m.ball.frames = 0;
    }
    if (m.framesLeft > 0) --m.framesLeft;
    ++m.icon.frames;
    ++m.ball.frames;
}

// With direct set, ball and icon are placed at their targets at once and their speeds cleared, so
// the springs later start from rest.
void AL_EmotionMarkUpdate(Task* task, int direct) {
    if (!direct) {
        AL_HeadMarkUpdate(task);
        return;
    }
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    AL_HeadMarkStep(task);
    PetMarkBlock& m = pet->mark;
    m.ball.position[0] = m.head[0];
    m.ball.position[1] = m.head[1] + m.ball.offset[1];
    m.ball.position[2] = m.head[2];
    m.icon.position[0] = m.ball.position[0];
    m.icon.position[1] = m.ball.position[1] + m.icon.offset[1];
    m.icon.position[2] = m.ball.position[2];
    for (int k = 0; k < 3; ++k) m.ball.velocity[k] = m.icon.velocity[k] = 0.0f;
}

void AL_HeadMarkUpdate(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    AL_HeadMarkStep(task);
    PetMarkBlock& m = pet->mark;
    const float ballTarget[3] = {m.head[0], m.head[1] + m.ball.offset[1], m.head[2]};
    static constexpr float BallGain[3] = {0.11f, 0.1f, 0.11f}, BallDamp[3] = {0.9f, 0.95f, 0.9f};
    Follow(m.ball.position, m.ball.velocity, ballTarget, -1.0f, 0.8f, BallGain, BallDamp);
    // Uses the ball's position after its move, so the icon trails the ball as the ball trails the
    // head. Swapping the two would leave the icon a step behind.
    const float iconTarget[3] = {m.ball.position[0], m.ball.position[1] + m.icon.offset[1], m.ball.position[2]};
    static constexpr float IconGain[3] = {0.5f, 0.1f, 0.5f}, IconDamp[3] = {0.45f, 0.8f, 0.45f};
    Follow(m.icon.position, m.icon.velocity, iconTarget, -0.7f, 0.7f, IconGain, IconDamp);
    // The frame moves on every third update and wraps after 16, so a full round takes 48 updates.
    if (++m.ballDivider >= 3) {
        m.ballDivider = 0;
        m.ballFrame = static_cast<std::uint16_t>((m.ballFrame + 1) & 15);
    }
    m.spin = static_cast<Angle>(static_cast<std::uint16_t>(m.spin + 0x780));
    m.wobble = RandomAngle();
}

void AL_HeadMarkInit(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    PetMarkBlock& m = pet->mark;
    // The colour is the one thing kept across the wipe; a zero colour counts as not set and gets
    // the default.
    const std::uint32_t colour = m.ballColour;
    m = {};
    m.ballColour = colour ? colour : 0xFFFFFF4Cu;
    m.spin = RandomAngle();
    m.second = RandomAngle();
    m.icon.scale[0] = m.icon.scale[1] = 3.5f;
    m.icon.extra = 1.0f;
    const float above[3] = {pet->head.position.x, pet->head.position.y + 5.0f, pet->head.position.z};
    for (int k = 0; k < 3; ++k) m.head[k] = m.icon.position[k] = m.ball.position[k] = above[k];
    m.ball.scale[0] = m.ball.scale[1] = 1.0f;
    m.ball.extra = 1.0f;
    m.icon.number = 10;
    m.ball.number = 0;
    // Makes the idle kind end in the first step, which starts kind 0 afresh and leaves -1, nothing
    // pending, behind.
    m.pendingKind = 0;
    AL_EmotionMarkUpdate(task, 1);
}

void AL_HeadMarkDraw(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || !(pet->flags & PetFlagMark) || !(pet->flags & PetFlagOnScreen)) return;
    KwTexList* list = AL_GardenTexList("AL_ICON");
    if (!list) return;
    PetMarkBlock& m = pet->mark;
    // The two values differ by exactly 1, the amount by which AL_DrawPet lowers the body for the
    // same status bit.
    const float lower = (pet->shape.status & 0x8000u) ? 0.7f : -0.3f;
    // Swings between 0.92 and 1.08. Width uses s and height 2 - s, so the sprite gets narrower as
    // it gets taller.
    const float s = 0.92f + 0.08f * (1.0f + kwGetSine(m.spin));
    auto draw = [&](const PetMarkSprite& sprite, int texture, float scale, Angle angle) {
        static KwTexAnim anim[64];
        KwTexAnim& a = anim[texture & 63];
        a = {32, 32, 16, 16, 0, 0, 255, 255, static_cast<std::int16_t>(texture), 0};
        // The sideways offset is added here because the follow targets leave it out; the height
        // offset is already part of the position.
        KwSprite k{{sprite.position[0] + sprite.offset[0], sprite.position[1] - lower, sprite.position[2]},
                   s * sprite.scale[0] * scale * 0.02f,
                   (2.0f - s) * sprite.scale[1] * scale * 0.02f,
                   angle,
                   list,
                   anim};
        kwDrawSprite3D(texture & 63, &k, kKwSpriteRotate | kKwSpriteTranslucent);
    };
    if (m.icon.number != 10) draw(m.icon, m.icon.number, 1.0f, m.spin + 0x4000);
    const int hat = pet->record[PetOff::Hat];
    // Hats 12 to 14 hide the ball only; the icon above is still drawn.
    if (hat != 12 && hat != 13 && hat != 14) draw(m.ball, m.ball.number, 1.0f, m.spin);
}
