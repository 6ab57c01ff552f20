// The hooks through which the layers below the player reach it: the face's
// PlayerHooks (Player.h) and the sound's character banks.
#include "src/player/PlayerEffectInternal.h"
#include "src/player/PlayerPoseInternal.h"
#include "src/player/PlayerCore.h"
#include "src/player/PlayerCommonInternal.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SoundHooks.h"

namespace {

// The sound's bank set-up: the first player's character banks into tables 2
// (effects) and 3 (voices), or only the voice bank of the variant asked for.
void PlayerCharacterBanks(int withVoicesOnly, int variant) {
    if (withVoicesOnly) PlayerVoiceBankSelect(PlayerCharacter[0], variant, 3);
    else PlayerSoundBanksLoad(PlayerCharacter[0], 2, 3);
}

CharacterWork* PlayerAnswerWork(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
}

// Collisions store their push in carryMove, which the next move adds.
KwVector* PlayerAnswerPush(int player) {
    CharacterWork* cw = PlayerAnswerWork(player);
    return cw ? &cw->carryMove : nullptr;
}

float PlayerAnswerSpeed(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerVelocityWorks[player]) return 0.0f;
    return VecLength(PlayerVelocityOf(PlayerVelocityWorks[player])->velocity);
}

float PlayerAnswerHeight(int player) {
    const CharacterWork* cw = PlayerAnswerWork(player);
    return cw ? cw->physics.eyeHeight : 0.0f;
}

bool PlayerAnswerModel(int player, PlayerModel& out) {
    const CharacterWork* cw = PlayerAnswerWork(player);
    if (!cw) return false;
    out = {cw->modelKind, cw->costume, cw->characterId};
    return true;
}

std::uint16_t* PlayerAnswerStatus(int player) {
    CharacterWork* cw = PlayerAnswerWork(player);
    return cw ? &cw->powerFlags : nullptr;
}

float PlayerAnswerGauge(int player) {
    const CharacterWork* cw = PlayerAnswerWork(player);
    return cw ? cw->health : 0.0f;
}

CharacterProbeRecord PlayerAnswerProbes(CharacterWork* cw) {
    return {&cw->groundProbe, &cw->groundProbeAhead, cw->physics.collisionRadius, cw->physics.height};
}

// The world velocity as given; the same in the player's own frame, with side
// and forward parts below 0.001 snapped to 0 (the vertical part kept).
void PlayerAnswerSetVelocity(int player, float x, float y, float z) {
    if (player < 0 || player >= PlayerArraySize) return;
    VelocityWork* velocity = PlayerVelocityWorks[player];
    const TaskWork* work = PlayerTaskWorks[player];
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (!velocity || !work || !cw) return;
    PlayerVelocityOf(velocity)->velocity = {x, y, z};
    KwVector local = {x, y, z};
    CalcVectorWorldToLocal(work, &local);
    if (local.x >= -0.001f && local.x <= 0.001f) local.x = 0.0f;
    if (local.z >= -0.001f && local.z <= 0.001f) local.z = 0.0f;
    cw->localVelocity = local;
}

// What the path controls read: the stick lock that forced actions set, the
// jump-hold count, the character id, the own-frame velocity, the carrier and
// the body probe's water above (previous probe) and ground below.
bool PlayerAnswerPathState(int player, PlayerPathState& out) {
    const CharacterWork* cw = PlayerAnswerWork(player);
    if (!cw) return false;
    out.actionTimer = cw->controlLockTimer;
    out.holdCounter = cw->jumpHoldCounter;
    out.controlId = cw->characterId;
    out.localVelocity = cw->localVelocity;
    out.path = cw->carrierObject;
    out.bodyFlagsAbovePrev = cw->groundProbe.flagsAbovePrev;
    out.bodyGroundHeight = cw->groundProbe.heightBelow;
    return true;
}

// A current pushes through the same push the collisions use, and keeps the
// stick locked for the next two frames so the swimmer does not fight it.
void PlayerAnswerCurrentPush(int player, const KwVector& push) {
    CharacterWork* cw = PlayerAnswerWork(player);
    if (!cw) return;
    cw->carryMove = VecAdd(cw->carryMove, push);
    if (cw->controlLockTimer < 2) cw->controlLockTimer = 2;
}

// A placement's settle: the target heading follows the new heading, and the
// ground height is put just below the feet until the land step measures it.
void PlayerAnswerSettle(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerTaskWorks[player]) return;
    const TaskWork* work = PlayerTaskWorks[player];
    if (VelocityWork* velocity = PlayerVelocityWorks[player]) PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
    if (CharacterWork* cw = PlayerCharacterWorks[player]) cw->groundHeight = work->position.y - 10.0f;
}

// The stage clear poses a player through the revive code, whose parameter is
// the pose row; a pose is no place for a barrier or invincibility.
void PlayerAnswerVictoryMark(int player, int row) {
    PlayerForceAction(player, PlayerForceRevive, static_cast<std::uint32_t>(row));
    if (CharacterWork* cw = PlayerAnswerWork(player)) cw->powerFlags &= 0x7FFC;
}

} // namespace

void (*PlayerWalkerRefillHook)(CharacterWork* cw) = nullptr;
bool (*PlayerWalkerLockOnHook)(const CharacterWork* cw) = nullptr;

void PlayerConnect() {
    PlayerHooks.systemInit = PlayerCoreInit;
    PlayerHooks.systemExit = PlayerCoreExit;
    PlayerHooks.collisionPush = PlayerAnswerPush;
    PlayerHooks.speedLength = PlayerAnswerSpeed;
    PlayerHooks.height = PlayerAnswerHeight;
    PlayerHooks.model = PlayerAnswerModel;
    PlayerHooks.statusWord = PlayerAnswerStatus;
    PlayerHooks.gauge = PlayerAnswerGauge;
    PlayerHooks.probes = PlayerAnswerProbes;
    PlayerHooks.stick = PlayerGetStickInput;
    PlayerHooks.setVelocity = PlayerAnswerSetVelocity;
    PlayerHooks.waterRipple = PlayerEffectWaterRippleHook;
    PlayerHooks.splash = PlayerEffectSplashHook;
    PlayerHooks.victoryCamera = PlayerVictoryCamera;
    PlayerHooks.resetAfterMiss = PlayerCoreResetAfterMiss;
    PlayerHooks.settle = PlayerAnswerSettle;
    PlayerHooks.victoryMark = PlayerAnswerVictoryMark;
    PlayerHooks.pathAction = PlayerCorePathAction;
    PlayerHooks.pathState = PlayerAnswerPathState;
    PlayerHooks.currentPush = PlayerAnswerCurrentPush;
    PlayerHooks.takeForMiniEvent = PlayerCoreTakeForMiniEvent;
    PlayerHooks.returnFromMiniEvent = PlayerCoreReturnFromMiniEvent;
    SeCharacterBanksHook = PlayerCharacterBanks;
}
