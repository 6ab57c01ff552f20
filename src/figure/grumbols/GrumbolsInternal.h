#pragma once
// Shared inside the treasure hunters' folder only: the action machine's small
// helpers, and the family's own actions (glide, dive, climbing and swimming;
// digging; punches and the spiral), which the machine, the movement step and
// the per-frame task reach through the entry points below.
#include "src/figure/grumbols/Grumbols.h"

#include <cstdint>

constexpr std::uint16_t GrumbolHolding = 0x0800;
constexpr std::uint16_t GrumbolForcedBit = 0x1000;

// ---- Helpers of the action machine (GrumbolsActions.cpp) ----------------------------------

int GrumbolsStage();
bool GrumbolGrounded(const TaskWork* work);
bool GrumbolButtons(const CharacterWork* cw);
bool GrumbolJumpPressed(const CharacterWork* cw);
bool GrumbolActionPressed(const CharacterWork* cw);
// Action and requested row; the status bits `clear` off and `set` on.
void GrumbolGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear = 0,
               std::uint16_t set = 0);
void GrumbolSound(const TaskWork* work, int id);
void GrumbolVoiceAt(const TaskWork* work, int id);
// An id by model kind: Grumbol (and Ulvai where given), Zirra.
int GrumbolByKind(const CharacterWork* cw, int grumbol, int zirra, int ulvai = 0);
void GrumbolStopMoving(CharacterWork* cw, VelocityWork* velocity);
// Deep water: the water flag set with more than 7 units from the surface down
// to the ground.
bool GrumbolDeepWater(const CharacterWork* cw);
int GrumbolForced(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
int GrumbolContextAction(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
bool GrumbolRunStart(TaskWork* work, CharacterWork* cw);
// The left-ground check: 1 (and actionTimer 0) when the player fell off.
bool GrumbolLeftGround(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
void GrumbolLanding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool holding);
// The checks of the rarer common actions (paths, tumble, push and pull, the
// long-press poses, hanging, ledges, the icon poses, the heavy lift, walking
// out of water): false for an action that is not one of them.
bool GrumbolCommonChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

// ---- The per-frame task (GrumbolsTask.cpp) -------------------------------------------------

// The movement step of the current action.
void GrumbolMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// Hanging below a carrier (actions 36 and 37): lowered by his height below the
// carrier's path when it `placed` him, and the motion frame driven by hand in
// steps of 2 by the sign of the forward speed (rest poses at 16 and 30).
void GrumbolHangSwing(TaskWork* work, GrumbolsWork* gw, bool placed);
// After the swing: at a rest pose with the stick let go (or control taken),
// or still at a rest pose with nothing moving him, he hangs still (action 36,
// forward speed 0).
void GrumbolHangRest(TaskWork* work, GrumbolsWork* gw, bool carrierMoved);
// Step 5 of the task: a hunter on foot over a fall-out zone is put back.
void GrumbolKillZonePushBack(TaskWork* work, GrumbolsWork* gw);

// ---- Entry points of the family's own actions ---------------------------------------------

// The action machine's frame: the offers of the dive, the digs, the punches
// and the water jump-out (GrumbolFamily.cpp).
void GrumbolFamilyOffers(TaskWork* work, GrumbolsWork* gw);
// Zirra's own offers, right after the specials': the ride (icon 86) standing
// on a ride-on object, the jump out of the water (icon 87).
void GrumbolOfferRideAndJumpOut(TaskWork* work, GrumbolsWork* gw);
// The context icons of the family's own starts: 1 when taken.
int GrumbolFamilyIcon(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, int icon);
// The checks of the family's own actions: false for an action it does not know.
bool GrumbolFamilyActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// Their movement: false for an action it does not know.
bool GrumbolFamilyMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// The jump's and the fall's own checks (the rival hit, the water entry and the
// glide start): 1 when one of them acted.
int GrumbolJumpExtras(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
int GrumbolFallExtras(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

// ---- Glide, dive, climbing and swimming (GrumbolGlide.cpp) --------------------------------

// Probe results.
enum : int { GrumbolProbeNone = 0, GrumbolProbeBumped = 1, GrumbolProbeWall = 2, GrumbolProbeWater = 3 };
// Glide bumps: each adds 12; 60 or more ends the glide.
constexpr int GrumbolBumpEnergy = 12;
constexpr int GrumbolBumpLimit = 60;

void GrumbolGlideStart(TaskWork* work, CharacterWork* cw);
// The whole glide start: action 59, row 105, GrumbolGlideStart, status 0x400, no bump energy.
void GrumbolEnterGlide(TaskWork* work, GrumbolsWork* gw);
void GrumbolDiveStart(TaskWork* work, GrumbolsWork* gw);
bool GrumbolOfferDive(TaskWork* work, GrumbolsWork* gw);
int GrumbolOverKillZone(const TaskWork* work, const CharacterWork* cw);
int GrumbolGlideProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
int GrumbolWallProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// The heading mirrored about a surface normal, as the glide bounce turns it.
Angle GrumbolBounceHeading(Angle heading, const KwVector& normal);
void GrumbolGlideBounce(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, const KwVector& normal);
int GrumbolWallCheck(TaskWork* work, GrumbolsWork* gw);
void GrumbolWallCling(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, const KwVector& normal,
                      const KwVector& contact);
int GrumbolWallJump(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// A jump falling against a climbable wall takes hold of it: 1 when it did.
int GrumbolJumpWallCling(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// The vertical acceleration the water gives (without the random part).
float GrumbolBuoyancyAccel(int action, float surface, float y, float height, float weight, float upwardSpeed);
void GrumbolBuoyancy(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
bool GrumbolSurfaceCheck(TaskWork* work, GrumbolsWork* gw);
bool GrumbolWaterEntry(TaskWork* work, GrumbolsWork* gw);
bool GrumbolRivalHit(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
bool GrumbolGlideActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
bool GrumbolGlideMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

// ---- Digging (GrumbolDig.cpp) -------------------------------------------------------------

constexpr float GrumbolDigBottom = -20.0f;
int GrumbolDigCheck(const TaskWork* work, const GrumbolsWork* gw);
bool GrumbolOfferDig(TaskWork* work, GrumbolsWork* gw);
void GrumbolDigStart(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
void GrumbolWallDigStart(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
void GrumbolDigRefused(TaskWork* work, GrumbolsWork* gw);
void GrumbolWallDigRefused(TaskWork* work, GrumbolsWork* gw);
// The reward table index a draw r in [0, 1) falls on (0 nothing .. 9 a life).
enum GrumbolRewardTable : int { GrumbolRewardsOnePlayer, GrumbolRewardsTwoPlayer, GrumbolRewardsMission };
int GrumbolRewardIndex(GrumbolRewardTable table, float r);
// The roll at the end of a dig in; the result given (0 nothing).
int GrumbolDigReward(TaskWork* work, GrumbolsWork* gw);
bool GrumbolDigActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

// ---- Punches and the spiral (GrumbolPunch.cpp) --------------------------------------------

// The stick gesture: 1 when the newest samples of the ring close a full turn.
bool GrumbolStickCircled(const std::uint8_t ring[64], int newest);
bool GrumbolOfferPunches(TaskWork* work, GrumbolsWork* gw);
void GrumbolPunchStart(TaskWork* work, GrumbolsWork* gw, int icon);
int GrumbolPunchCombo(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
void GrumbolAttackEnd(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
void GrumbolAttackShapes(TaskWork* work, GrumbolsWork* gw);
bool GrumbolPunchActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
bool GrumbolPunchMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

