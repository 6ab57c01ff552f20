#pragma once
// The flying sidekick on foot (character id 2, model kind 2). He runs, jumps
// and handles objects like every character; a second jump press in the air
// starts his flight, held buttons keep him hovering, and on the ground he
// swings his two tails at what stands before him. One per-frame task: the
// common player step, the action machine, the movement of the action, the
// motion machine, the tails, the collision shapes and the frame reset. The
// display draws the posed body and the two tails, which are vertex deformers
// drawn at the tail base the body's node hook records.
//
// The game reaches the loader through the player face's loader table
// (PelloConnect fills character id 2).
#include "src/player/PlayerCore.h"

#include <array>
#include <cstdint>

struct TexList;
struct VertexDeformerWork;

// The sidekick's CharacterWork: the common head, then his own fields.
struct PelloWork : CharacterWork {
    std::uint8_t flightSoundOn;   // 1 while the flight loop plays
    std::uint8_t flightSpare;     // cleared every flight update
    std::uint8_t flightFlags;     // PelloFlying while in action 59, PelloTailAttack in 60
    std::uint8_t spare;
    std::int16_t spinCounter;     // updates with the spinning bit 0x100
    std::int16_t mashTimer;       // the struggle of action 38
    float spareFloat;
    std::int32_t tailSpinSpeed;   // added to the spin angle each update
    std::int32_t tailSpinAngle;   // both tails' spin about their own axis
    std::int32_t tailRoll;        // roll of the tail base
    std::int32_t sideTilt;        // body about X in flight
    std::int32_t spareWord;
    std::int32_t forwardTilt;     // body about Z in flight
    KwVector previousPosition;
    KwVector tailTips[2];         // the two tail spheres of the tail attack
    std::int32_t previousHeading;
    VertexDeformerWork* tails[2]; // left, right
    std::int32_t tailTimer;       // counts while the tails wind down (kind 12)
    TexList* modelTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
    GroundProbe landProbe;        // under the tail base
    // Where the renderer's shade volumes sit, set after each body draw: the
    // head, the two hands and the two feet, each turned to the heading.
    KwMatrix shadeVolumes[5];
};

inline PelloWork* PelloWorkOf(Task* task) { return static_cast<PelloWork*>(CharacterWorkOf(task)); }

enum : std::uint8_t { PelloFlying = 0x1, PelloTailAttack = 0x2 };

namespace pello {
void PelloLoad(int slot);
} // namespace pello
// Puts the sidekick into the player face's loader table.
void PelloConnect();

// The link table (program data): 118 rows, every one on the body model 208.
constexpr int PelloLinkRows = 118;
constexpr int PelloBodyModel = 208;
constexpr int PelloTailModel = 222;
constexpr int PelloTailBaseModel = 223;
extern const std::array<MotionLinkRow, PelloLinkRows> PelloLinks;

// The tail deformers' kinds: idle in the air, following on the ground,
// spinning (flight, fast running), the attack swing, winding down.
enum : std::uint8_t { PelloTailAir = 6, PelloTailGround = 7, PelloTailSpin = 8, PelloTailSwing = 9, PelloTailWind = 12 };

void PelloRuskoFandel(Task* task);
void PelloDestruct(Task* task);

// ---- Steps of the update ------------------------------------------------------------------

// The movement step of the current action (the physics table).
void PelloMoveStep(TaskWork* work, VelocityWork* velocity, PelloWork* pw);
// The flight's acceleration for one update (action 59); nothing while control is locked.
void PelloFlightAccel(TaskWork* work, VelocityWork* velocity, PelloWork* pw);
// The collision shapes of the update: body, tail-tip spheres, the turning tails.
void PelloUpdateShapes(TaskWork* work, PelloWork* pw);
// The body's flight tilts step toward their targets (or back to 0 out of flight).
void PelloStepTilts(const TaskWork* work, PelloWork* pw);
// The tail deformers' kinds, turns and motion for this update.
void PelloStepTails(TaskWork* work, PelloWork* pw);
// The wall bump while running: the voice, action 16, the crash stars, the
// forward and side speeds turned back at 0.3.
void PelloWallBump(TaskWork* work, PelloWork* pw);
// The two tail tips of the attack swing.
void PelloTailTipPoints(const TaskWork* work, PelloWork* pw);

// ---- The action machine -------------------------------------------------------------------

void PelloActions(TaskWork* work, VelocityWork* velocity, PelloWork* pw);
int PelloForcedAction(TaskWork* work, PelloWork* pw);
int PelloForcedActionHolding(TaskWork* work, PelloWork* pw);
int PelloContextAction(TaskWork* work, VelocityWork* velocity, PelloWork* pw);
int PelloJumpCheck(TaskWork* work, PelloWork* pw);
// Vertical speed 0, action 59, row 90, the flying flag and the voice.
void PelloFlightStart(TaskWork* work, PelloWork* pw);
void PelloTailAttackStart(TaskWork* work, PelloWork* pw);

// ---- Display ------------------------------------------------------------------------------

void PelloDisplay(Task* task);
void PelloShadePass(Task* task);
void PelloNodeCallback(KwObject* node);
