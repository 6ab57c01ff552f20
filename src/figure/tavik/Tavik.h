#pragma once
// The speed family: the lead, the rival and their two-player variants (the
// pink girl and the metal double). One per-frame task serves all four: the
// common player step, the family's action machine, the movement step of the
// action, the motion machine, the body shapes and the collision registration,
// and last the player frame reset. The display draws the posed model with its
// level of detail, records the body points the next update reads, draws the
// upgrade attachments and the ground shade.
//
// The game reaches the loaders through the player face's loader table
// (TavikConnect fills character ids 0 and 1); everything else here is called
// by the family's own code, by the other families and by tests.
#include "src/player/PlayerCore.h"

#include <array>
#include <cstdint>

struct TexList;
struct VertexDeformerWork;
struct ColliTarget;

// ---- The family record --------------------------------------------------------------------

// The speed family's CharacterWork: the common head, then the family's own fields.
struct TavikWork : CharacterWork {
    std::uint8_t effectHistory;    // bit 0: an update that showed the ball afterimage; shifted each update
    std::uint8_t comboNext;
    std::uint8_t homingBounces;    // 0..2
    std::int8_t rampJumpKind;      // -1 none
    std::int16_t chargeFrames;     // updates with status 0x0100
    std::int16_t dashTimer;
    std::int16_t homingState;      // -1 first frame, 0 homing, 1+ straight dash updates
    std::int16_t actionTimer;
    std::int16_t actionHoldFrames;
    std::int16_t airPressFrames;
    std::int16_t jetCounter;       // metal double's jet rumble, 0..8
    std::int16_t lightDashRings;
    Angle spinAngleA;              // +0x400 per update
    Angle spinAngleB;              // +0x2000 per update
    KwVector deformerPoint;
    KwVector lightDashRingPos;
    VertexDeformerWork* deformer;
    TexList* modelTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
};

inline TavikWork* TavikWorkOf(Task* task) { return static_cast<TavikWork*>(CharacterWorkOf(task)); }

// Model kinds of the members.
enum : std::int8_t { TavikKindLead = 0, TavikKindRival = 1, TavikKindPink = 8, TavikKindMetal = 12 };

// ---- Loaders and the task -----------------------------------------------------------------

namespace tavik {
// The lead and the rival (character ids 0 and 1); in two-player play the
// slot's variant flag hands over to the pink girl and the metal double.
void TavikLoad(int slot);
void NoctelLoad(int slot);
} // namespace tavik
void YsaLoad(int slot);
void MetalTavikLoad(int slot);
// Puts the lead and the rival into the player face's loader table.
void TavikConnect();

// The four motion-link tables (program data): the lead's 203 rows, the
// rival's, the pink girl's and the metal double's 249 each.
constexpr int TavikLeadLinkRows = 203;
constexpr int TavikOtherLinkRows = 249;
extern const std::array<MotionLinkRow, TavikLeadLinkRows> TavikLeadLinks;
extern const std::array<MotionLinkRow, TavikOtherLinkRows> NoctelLinks;
extern const std::array<MotionLinkRow, TavikOtherLinkRows> YsaLinks;
extern const std::array<MotionLinkRow, TavikOtherLinkRows> MetalTavikLinks;

void TavikTheSpindlet(Task* task);
// The ground probes of the update and the water and ground heights read of them.
void TavikGroundProbe(TaskWork* work, CharacterWork* cw);
// The movement step of the current action (the task's step 9).
void TavikMoveStep(Task* task, TaskWork* work, VelocityWork* velocity, TavikWork* tw);
// The crash of a head-on stop: voice, vibration, action 16, stars, speed bounced back.
void TavikCrash(TaskWork* work, TavikWork* tw);

// ---- Display ------------------------------------------------------------------------------

void TavikDisplay(Task* task);
void TavikShadePass(Task* task);
void TavikLatePass(Task* task);
void NoctelLatePass(Task* task);
void TavikDestruct(Task* task);
void TavikAfterimage(CharacterWork* cw, CharacterWork* second, TaskWork* work);
// The per-node hooks of the body draw: they record the body points and the
// attachment matrices and turn the body and the arms.
void TavikNodeCallback(KwObject* node);
void NoctelNodeCallback(KwObject* node);
void YsaNodeCallback(KwObject* node);
void MetalTavikNodeCallback(KwObject* node);
// The model slot drawn for a link-row model at a camera distance (the level of detail).
int TavikDetailModel(int model, float distance, bool posed);
// The motion the display draws for a row: the link row whose index is the
// row's motion number (bounded by the table), or null.
const MotionLinkRow* TavikDrawRow(const PlayerMotionState* state, int row);

// ---- Body shape and held objects ----------------------------------------------------------

void TavikPlaceBodyShape(TaskWork* work, CharacterWork* cw);
void PlayerHeldObjectCheck(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
int TavikPickUpStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
int TavikPullStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
int TavikThrowStep(TaskWork* work, CharacterWork* cw);
int TavikThrowAtHit(TaskWork* work, CharacterWork* cw);
void TavikPlaceHeldObject(CharacterWork* cw);

// ---- Requests -----------------------------------------------------------------------------

int TavikContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
int TavikForcedAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
int TavikForcedActionHolding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
int TavikForcedActionBoard(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
void TavikOfferLightDash(TaskWork* work, CharacterWork* cw);
void TavikOfferTargetDash(TaskWork* work, CharacterWork* cw, TavikWork* tw);
Task* TavikGrabTargetFind(CharacterWork* cw);
void TavikStartGrab(TaskWork* work, CharacterWork* cw, TavikWork* tw);
void TavikStartLightDash(TaskWork* work, TavikWork* tw);
void TavikStartTargetDash(TaskWork* work, TavikWork* tw);

// ---- Air attacks and target searches ------------------------------------------------------

void TavikHomingStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void TavikHomingSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
const ColliTarget* TavikLightDashFind(CharacterWork* cw, TaskWork* work, float maxDistance);
void TavikLightDashSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
TaskWork* TavikTargetFind(CharacterWork* cw, TaskWork* work);
int TavikTargetDashSteer(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int TavikJumpCheck(TaskWork* work, CharacterWork* cw);
int TavikBounceStart(TaskWork* work, CharacterWork* cw);
int TavikBounceAgain(TaskWork* work, CharacterWork* cw);

// ---- The action machine -------------------------------------------------------------------

// ---- Ground combo, charges and the charge attack ------------------------------------------

// The combo machine of the ground actions and the combo steps: 1 when it changed the action.
int TavikComboCheck(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
void TavikStartSpinCharge(TaskWork* work, CharacterWork* cw, TavikWork* tw);
// Action 3, once per update: 1 when it ended the spin charge.
int TavikSpinChargeStep(TavikWork* tw, CharacterWork* cw, TaskWork* work);
// The light-spin charge task: the top speed creeps at 0.5 until the button is released.
void TavikLightSpinChargeStart(TaskWork* work, CharacterWork* cw);
// The metal double's charge attack (action 87): 1 when it started it.
int TavikCharge87Check(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
void TavikStartCharge87(TaskWork* work, CharacterWork* cw, TavikWork* tw);
// The task the player's collision touched this update, and its object class (-1 when none).
Task* TavikTouchedTask(const TaskWork* work);
int TavikTouchedClass(const TaskWork* work);

void TavikActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);

// ---- STAND-IN: the family's actions and steps of its second half --------------------------
// (TavikStandIn.cpp): rails, the board, object handling, poses, the
// two-player specials and position bar, and the villain's free move. Each
// starts nothing and moves nothing yet.
void TavikOfferSpecials(TaskWork* work, CharacterWork* cw);
int TavikSecondHalfActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
void TavikGrindMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void TavikSlideMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void TavikBoardStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PosBar2PStart(int player);
void VorbexFreeMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
