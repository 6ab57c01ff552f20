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
#include "src/figure/vorbex/VorbexFreeMove.h"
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
    // The metal double's body root as the display last drew it: the charge's
    // jet models are drawn there in the late pass.
    KwMatrix jetMatrix;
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
// The movement of the carrying actions all families share (21 to 23, 25, 26,
// 32 to 35, 44): 1 when the action is one of them. A lifted object is pushed
// by the motion frame times `heldPushPerFrame`.
int TavikCarryMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, float heldPushPerFrame);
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
// What tells one family's handling of objects from another's: the motion
// frames it takes and lets go at, and its voices (the put-down's may be null).
struct HeldObjectStyle {
    float pickUpFrom;
    float putDownUntil;
    void (*pickUpVoice)(const TaskWork* work, const CharacterWork* cw);
    void (*throwVoice)(const TaskWork* work, const CharacterWork* cw);
    void (*putDownVoice)(const TaskWork* work, const CharacterWork* cw);
};
extern const HeldObjectStyle TavikHeldObjectStyle;
int TavikPickUpStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity,
                    const HeldObjectStyle* style = &TavikHeldObjectStyle);
// The heavy lift: the stick or a one-in-ten draw per loop of row 70 begins it.
int TavikPullStep(TaskWork* work, CharacterWork* cw, VelocityWork* velocity,
                  const HeldObjectStyle* style = &TavikHeldObjectStyle);
int TavikThrowStep(TaskWork* work, CharacterWork* cw, const HeldObjectStyle* style = &TavikHeldObjectStyle);
int TavikThrowAtHit(TaskWork* work, CharacterWork* cw, const HeldObjectStyle* style = &TavikHeldObjectStyle);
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
// ---- Rails, the hang ride, trick jumps and the board -------------------------------------

// The grind's pull, drag and balance motion (action 71's acceleration step).
void TavikGrindMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The hang ride's pull and tilt below its path (action 72).
void TavikSlideMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// Ten units down in the player's frame, as the hang ride lets go.
void TavikShiftDown(TaskWork* work);
// The exits of the rides (rail, hang ride, trick jumps, board): 1 when the action is one of them.
int TavikRideActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
// The trick jump off a rail switch (class 20): 1 when it started.
int TavikRampJump(TaskWork* work, CharacterWork* cw, TavikWork* tw);
// The board's spray, carve sound and lean motion (actions 76 and 77).
void TavikBoardStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// The task the player's collision touched this update, and its object class (-1 when none).
Task* TavikTouchedTask(const TaskWork* work);
int TavikTouchedClass(const TaskWork* work);

void TavikActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
// The exits of the object-handling and posed actions: 1 when the action is one of them.
int TavikHoldActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw);
// A push or pull keeps its object: this update's collision pushed against it
// (and, where the face asks for it, the player holds something).
bool TavikPushContact(const TaskWork* work);

// ---- Two-player specials (TavikTwoPlayer.cpp) --------------------------------------------

// Offers the highest special earned (86, 85, 84) in actions 0 and 1: 1 when it
// offered one or found the level-3 special blocked (a flash or the opponent's
// time stop already running), else 0. Never for the metal double.
int TavikOfferSpecials(TaskWork* work, CharacterWork* cw);
// The starts of codes 84, 85 and 86 (the flash for the pink girl, the time
// stop for the others).
void Tavik2PSpeedUpStart(CharacterWork* cw, TaskWork* work);
void Tavik2PWindCutterStart(CharacterWork* cw, TaskWork* work);
void Tavik2PTimeStopStart(CharacterWork* cw, TaskWork* work);
void Ysa2PFlashStart(CharacterWork* cw, TaskWork* work);
void Tavik2PWindCutterMan(Task* task);
void Tavik2PTimeStopMan(Task* task);
void Ysa2PYsaFlashMan(Task* task);
void Tavik2PTimeStopEnd(Task* task);
void Ysa2PFlashEnd(Task* task);
void Tavik2PTimeStopDisplay(Task* task);
void Ysa2PFlashDisplay(Task* task);
// The running flash (null when none): one at a time.
extern Task* YsaFlashOwner;

// ---- The two-player position bar (PositionBar.cpp) ----------------------------------------

// The race goal of the current stage (the origin on a stage without one); a
// null out pointer is allowed.
void PosBarGoalGet(float position[3]);
// Creates the bar unless one runs (the first two-player loader does).
void PosBar2PStart();
void PosBar2PMan(Task* task);
void PosBar2PDisplay(Task* task);
void PosBar2PEnd(Task* task);
// The running bar (null when none) and a player's progress on it, 0 to 1.
Task* PosBarRunning();
float PosBarProgress(int player);
// Answers the player face's race course (the start of a player and the goal)
// for the catch-up rating and the countdown.
void TwoPlayerRaceConnect();

// The rival duel's 60-frame warp flash at `position` (at the second player
// when null), its id byte the second player's character, whose colour it takes.
Task* SpeedFlashEffectCreate(const KwVector* position);

// The trail of a ground combo step: the step's pose left behind to fade.
void TavikComboTrailEffectCreate(int player);
