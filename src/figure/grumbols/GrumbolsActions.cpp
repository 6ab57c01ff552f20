// The treasure hunters' action machine: the family-wide checks, the two
// doors into it (forced actions and context icons), the jump and the common
// actions every family has. The family's own actions (glide, dive, climbing,
// swimming, digging, punches) live in their own files and are reached from
// the machine's default case.
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/GrumbolsInternal.h"
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// Runs one update of a hunter's current action, kept in work->mode, and picks the next one.
// GrumbolActions settles damage first, then fills the icon queue, then switches on the mode; each
// case tries its exits in order and the first that acts ends the update's checks. Most changes go
// through GrumbolGo, which writes mode, requested motion row and flag bits together. Several
// actions end once requestedRow is no longer the row they started with, so the row numbers are
// also exit conditions. The flags word and actionTimer are shared between actions, so a change of
// action has to leave both fit for the next one.
int GrumbolsStage() { return static_cast<std::int16_t>(StageNumber); }
bool GrumbolGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }
bool GrumbolButtons(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }
bool GrumbolJumpPressed(const CharacterWork* cw) { return GrumbolButtons(cw) && JumpPressed[cw->playerNumber]; }
bool GrumbolActionPressed(const CharacterWork* cw) { return GrumbolButtons(cw) && ActionPressed[cw->playerNumber]; }

// Clears before it sets, so a bit named in both masks ends up set. It touches only the action, the
// requested row and the flags: nextRow, the timers and the velocities keep their values, and a
// caller whose new action counts from zero must reset them itself.
void GrumbolGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear, std::uint16_t set) {
    work->mode = static_cast<std::uint8_t>(action);
    cw->motion.requestedRow = static_cast<std::uint16_t>(row);
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | set);
}

// Id 0 means silence, so a result of GrumbolByKind can be passed straight in.
void GrumbolSound(const TaskWork* work, int id) {
    if (id) SeRequest(id, work, 1, 0);
}
void GrumbolVoiceAt(const TaskWork* work, int id) {
    if (!id) return;
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(id, at, work, 2, 127);
}
// An id by model kind: Grumbol (and Ulvai where given), Zirra.
int GrumbolByKind(const CharacterWork* cw, int grumbol, int zirra, int ulvai) {
    // The choice goes by modelKind, not characterId. A kind outside the three, such as Vorra0,
    // gets 0, which GrumbolSound and GrumbolVoiceAt take as nothing to play.
    return cw->modelKind == GrumbolKind ? grumbol : cw->modelKind == ZirraKind ? zirra
                                                  : cw->modelKind == UlvaiKind ? ulvai
                                                                               : 0;
}

void GrumbolStopMoving(CharacterWork* cw, VelocityWork* velocity) {
    PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
}

bool GrumbolMotionLoaded(int number) {
    // The range test has to come first: it keeps a negative or too large number from indexing the
    // table.
    return number >= 0 && number < PlayerMotionSlots && PlayerMotionTable[number].motion;
}

// Deep water: the water flag set with more than 7 units from the surface down
// to the ground.
bool GrumbolDeepWater(const CharacterWork* cw) {
    // With the surface at 20 and the ground at 12 the depth is 8 and counts as deep; a depth of
    // exactly 7 does not. Without water flag 0x2 the heights are not compared.
    return (cw->waterFlags & 0x2) && cw->waterSurfaceHeight - cw->groundHeight > 7.0f;
}

// Returns the forced action code waiting in subMode, or 0 when the forced bit is clear or the code
// lies outside 1 to 37. The bit itself is left as it is, so asking twice in one update gives the
// same answer.
int GrumbolPending(const TaskWork* work) {
    if (!(work->flags & GrumbolForcedBit)) return 0;
    const int code = work->subMode;
    return code >= 1 && code <= 37 ? code : 0;
}

// Drops the state bits 0x3C and the power bits 0xC003 before standing, so that PlayerStand already
// works on the cleared words.
void GrumbolRecover(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    work->flags &= static_cast<std::uint16_t>(~0x3Cu);
    cw->powerFlags &= static_cast<std::uint16_t>(~0xC003u);
    PlayerStand(work, velocity, cw);
}

void GrumbolCrashStart(TaskWork* work, CharacterWork* cw, std::uint16_t clear, bool stageVoice) {
    // Row 123 needs both the forced parameter 123 and stageVoice. GrumbolForcedCommon passes
    // !holding for the latter, so a hunter carrying something gets row 24 whatever the parameter
    // says.
    GrumbolGo(work, cw, 16, cw->forcedActionParam == 123 && stageVoice ? 123 : 24, clear);
    // On stage 33 the running voices are stopped before the new one is requested. This line goes
    // by characterId while the ordinary cry goes by model kind, and an id other than 4 or 5 stays
    // silent.
    if (stageVoice && GrumbolsStage() == 33) {
        VoiceStopAll();
        const int voice = cw->characterId == 4 ? 2116 : cw->characterId == 5 ? 2203 : 0;
        if (voice) VoiceRequest(2, voice);
    } else {
        GrumbolSound(work, GrumbolByKind(cw, 0x300B, 0x301C, 0x3028));
    }
    VibRequest(cw->playerNumber, 0, 15, 3);
    CrashStarCreate(cw->playerNumber);
}

// The codes both doors share; `holding` picks the holding column.
int GrumbolForcedCommon(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, int code, bool holding) {
    // The result has three values: 1 when the code took over the action, 0 when it was dealt with
    // but the action goes on, and -1 when it is not a shared code. Both callers look at their own
    // table only on -1, so a new code here must not return -1 after changing anything.
    CharacterWork* cw = gw;
    // The holding column leaves the 0x0500 bits alone, the other clears them too. Codes 9, 20 and
    // 33 clear all of 0x2500 in both columns and therefore do not use this mask.
    const std::uint16_t mask = holding ? 0x2000 : 0x2500;
    auto drop = [&] {
        if (holding) PlayerDropHeldObject(work, cw);
    };
    switch (code) {
    case 1:
        drop();
        // While holding, 0x0500 is not cleared here; GrumbolPathRunChecks clears those bits at the
        // start of action 2's own checks. The 0x2000 set here stays until one of that action's
        // exits lets go of it.
        GrumbolGo(work, cw, 2, 8, holding ? 0 : 0x0500, 0x2000);
        cw->pathDistance = 0.0f;
        return 1;
    case 9: {
        drop();
        std::uint32_t row = cw->forcedActionParam;
        // The parameter is the motion row itself. Row 86 is asked for only when motion 86 is in
        // the table, otherwise row 0 stands in for it.
        if (row == 86 && !GrumbolMotionLoaded(86)) row = 0;
        GrumbolGo(work, cw, 18, static_cast<int>(row), 0x2500);
        GrumbolStopMoving(cw, velocity);
        cw->groundObject = nullptr;
        return 1;
    }
    case 10:
        drop();
        GrumbolGo(work, cw, 18, 11, 0x2000, 0x0500);
        // Levels the body before the tumble in row 11 and plays it at speed 2.
        // GrumbolPathFallChecks sets up the same row, speed and levelling when a path fall breaks
        // off.
        work->rotation[0] = work->rotation[2] = 0;
        GrumbolStopMoving(cw, velocity);
        cw->motionSpeed = 2.0f;
        cw->groundObject = nullptr;
        return 1;
    case 16:
        drop();
        GrumbolGo(work, cw, 6, 66, 0, 0x0500);
        // Starts the hold counter at the full jumpHoldFrames, where GrumbolJump starts it at 0.
        cw->jumpHoldCounter = static_cast<std::uint16_t>(cw->physics.jumpHoldFrames);
        return 1;
    case 17:
        if ((holding ? work->mode != 25 : work->mode == 1) || cw->localVelocity.x > cw->physics.jogSpeed) {
            cw->pathDistance = 0.0f;
            work->flags = static_cast<std::uint16_t>((work->flags & ~0x0500) | 0x2000);
        }
        // Code 17 changes flags and path distance at most, never the action. Returning 0 lets the
        // caller go on to its remaining checks in the same update.
        return 0;
    case 20:
        drop();
        GrumbolGo(work, cw, 51, static_cast<int>(cw->forcedActionParam), 0x2500);
        GrumbolStopMoving(cw, velocity);
        return 1;
    case 22:
    case 23: {
        drop();
        GrumbolGo(work, cw, 38, 55, mask);
        // Action 38 works this value down by 20 for each update with input, so 180 is worth nine
        // such updates.
        gw->actionTimer = 180;
        GrumbolStopMoving(cw, velocity);
        const int voice = cw->characterId == 4 ? (code == 22 ? 1296 : 1298)
                          : cw->characterId == 5 ? (code == 22 ? 1297 : 1299)
                                                 : 0;
        if (voice) VoiceRequest(2, voice);
        return 1;
    }
    case 24:
        drop();
        GrumbolCrashStart(work, cw, mask, !holding);
        return 1;
    case 26:
        // This code does not drop anything, since it puts an object into the hands. The received
        // object moves to heldObject and its old pointer is cleared, and flag 0x8000 is raised on
        // the object just as GrumbolPickUpStep does for one taken from the ground.
        GrumbolGo(work, cw, 21, 35, holding ? 0x2008 : 0x2508, GrumbolHolding);
        cw->heldObject = cw->receivedObject;
        cw->receivedObject = nullptr;
        if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
        return 1;
    case 27:
        drop();
        GrumbolGo(work, cw, 55, 57, mask);
        return 1;
    case 33:
        drop();
        GrumbolGo(work, cw, 53, static_cast<int>(cw->forcedActionParam), 0x2500);
        return 1;
    case 36:
        drop();
        GrumbolRecover(work, velocity, cw);
        // Comes after GrumbolRecover, so the 0x2500 bits are clear whatever PlayerStand did with
        // them.
        work->flags &= static_cast<std::uint16_t>(~0x2500u);
        return 1;
    case 37:
        drop();
        GrumbolGo(work, cw, 57, 59, mask);
        return 1;
    default:
        return -1;
    }
}

int GrumbolForcedAction(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    const int code = GrumbolPending(work);
    if (!code) return 0;
    CharacterWork* cw = gw;
    // The shared codes are tried first, and both of their answers are final: a 0 from code 17
    // returns here without reaching the switch below.
    const int common = GrumbolForcedCommon(work, velocity, gw, code, false);
    if (common >= 0) return common;
    switch (code) {
    case 4: GrumbolGo(work, cw, 7, 13, 0x2500); return 1;
    case 5:
    case 8:
        GrumbolGo(work, cw, 10, code == 5 ? 74 : 23, 0x2500);
        // Action 10 counts held jump frames in actionTimer toward the glide, so a fall has to
        // begin with 0 or a leftover count would shorten the wait.
        gw->actionTimer = 0;
        return 1;
    case 6: GrumbolGo(work, cw, 8, 13, 0x2500); return 1;
    case 15:
        PlayerStand(work, velocity, cw);
        work->flags &= static_cast<std::uint16_t>(~0x2500u);
        return 1;
    case 25:
        GrumbolGo(work, cw, 53, 56, 0x2500);
        // The breath counter restarts together with the motion. The holding version of code 25
        // resets only the counter and returns 0, so a carrying hunter goes on with what he was
        // doing.
        cw->breathCounter = 0;
        return 1;
    case 35: GrumbolGo(work, cw, 52, 23, 0x0500, 0x2000); return 1;
    default: return 0;
    }
}

int GrumbolForcedActionHolding(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    const int code = GrumbolPending(work);
    if (!code) return 0;
    CharacterWork* cw = gw;
    const int common = GrumbolForcedCommon(work, velocity, gw, code, true);
    if (common >= 0) return common;
    switch (code) {
    // Actions 30 and 31 are the carrying versions of 7 and 8: each rises until the vertical speed
    // turns negative and then becomes the carrying fall, action 28. Code 8 enters that fall
    // directly.
    case 4: GrumbolGo(work, cw, 30, 45, 0x2000); return 1;
    case 6: GrumbolGo(work, cw, 31, 45, 0x2000); return 1;
    case 8: GrumbolGo(work, cw, 28, 47, 0x2000); return 1;
    case 15: GrumbolGo(work, cw, 21, 35, 0x2000); return 1;
    case 25: cw->breathCounter = 0; return 0;
    default: return 0;
    }
}

int GrumbolForced(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    // The holding flag decides the table, not the heldObject pointer, so the two have to be
    // changed together.
    return work->flags & GrumbolHolding ? GrumbolForcedActionHolding(work, velocity, gw)
                                        : GrumbolForcedAction(work, velocity, gw);
}

int GrumbolContextAction(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (!GrumbolActionPressed(cw)) return 0;
    const int count = cw->actionQueueCount;
    if (count <= 0) return 0;
    // A count above 8 is cut down to 8, which bounds the search of the queue.
    const int queued = count < 8 ? count : 8;
    int code = -1;
    // The icon in actionIcon is taken if it is still on offer, otherwise the first entry is. With
    // a queue of 3 and 42, an actionIcon of 42 gives 42, while an actionIcon of 22 gives 3.
    for (int i = 0; i < queued; ++i) {
        if (cw->actionQueue[i] == cw->actionIcon) code = cw->actionIcon;
    }
    if (code < 0) {
        code = cw->actionQueue[0];
        // Stage 90 refuses these three codes only when they come from the fallback to the first
        // entry. Had actionIcon matched one of them in the queue, the press would go through.
        if (GrumbolsStage() == 90 && (code == 71 || code == 74 || code == 77)) return 0;
    }
    // Recorded before the dispatch, so takenIcon changes even when GrumbolFamilyIcon then answers
    // that it did nothing.
    cw->takenIcon = static_cast<std::int8_t>(code);
    switch (code) {
    case 10: PlayerEnterFall(work, cw); return 1;
    case 19: PlayerEnterAction19(work, cw); return 1;
    case 20: PlayerEnterAction20(work, cw); return 1;
    case 22: PlayerPickUp(work, cw); return 1;
    case 24: PlayerDropAndStand(work, velocity, cw); return 1;
    case 26: PlayerEnterAction26(work, cw); return 1;
    case 33: PlayerEnterAction33(work, cw); return 1;
    case 41: PlayerEnterAction41(work, cw); return 1;
    case 42: PlayerEnterAction42(work, cw); return 1;
    case 43: PlayerEnterAction43(work, cw); return 1;
    case 45: PlayerEnterAction45(work, cw); return 1;
    case 46: PlayerEnterAction46(work, cw); return 1;
    case 48: PlayerEnterAction48(work, cw); return 1;
    case 49: PlayerEnterAction49(work, cw); return 1;
    case 23: GrumbolGo(work, cw, 23, 43, 0x2500); return 1;
    case 44: GrumbolGo(work, cw, 44, 73, 0x2500); return 1;
    case 50: GrumbolGo(work, cw, 50, 0, 0x2500); return 1;
    case 86:
        // Both the local speed and the velocity work are brought to rest. Only the mode is written
        // afterwards, so the requested row and the flags carry over into action 86.
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        GrumbolStopMoving(cw, velocity);
        work->mode = 86;
        return 1;
    // The sunglasses and the two-player specials.
    case 82: GrumbolSunglassesStart(work, cw); return 1;
    case 83: GrumbolEarthquakeStart(work, velocity, cw); return 1;
    case 84: GrumbolEarthflameStart(work, cw); return 1;
    case 85: GrumbolPowerFlashStart(work, cw); return 1;
    default:
        // The family's own starts (the dive, digging, punches, the water jump-out).
        return GrumbolFamilyIcon(work, velocity, gw, code);
    }
}

bool GrumbolRunStart(TaskWork* work, CharacterWork* cw) {
    // Flag 0x4000 blocks both the run and GrumbolJumpCheck.
    if (work->flags & 0x4000) return false;
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &magnitude);
    if (magnitude == 0.0f) return false;
    // The lock timer holds back a run from the stick, except while flag 0x2000 is set. The stick
    // is tested earlier, so with no input the lock does not matter.
    if (!(work->flags & 0x2000) && cw->controlLockTimer != 0) return false;
    GrumbolGo(work, cw, 1, 6);
    return true;
}

bool GrumbolLeftGround(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (!PlayerGroundLostCheck(work, velocity, gw)) return false;
    // The zero is for the glide count of a following fall. It is written only when the ground was
    // really lost; otherwise the current action keeps its timer.
    gw->actionTimer = 0;
    return true;
}

// The landing after an airborne action; `holding` uses the holding rows.
void GrumbolLanding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool holding) {
    // A landing has three outcomes: a skidding turn when the stick points back while he still
    // moves forward, a stand when PlayerStopToStand accepts, and otherwise a run on. The test for
    // the turn must come first, because PlayerStopToStand may already change the action.
    if (PlayerStickReversed(work, cw) && cw->localVelocity.x > 0.0f) {
        GrumbolGo(work, cw, holding ? 27 : 12, holding ? 33 : 18);
        cw->motion.nextRow = 0;
    } else if (PlayerStopToStand(work, velocity, cw)) {
        const PlayerVelocityView* v = PlayerVelocityOf(velocity);
        // Takes the x and z tilt from the velocity work, so that he stands at its angles and not
        // at those of the flight.
        work->rotation[0] = v->angles[0];
        work->rotation[2] = v->angles[2];
        const float speed = VecLength(v->velocity);
        const bool hard = speed >= 2.5f;
        // The row shows how hard he came down. Empty-handed, a speed of 0.8 gives row 1, 1.5 gives
        // row 16 and 3.0 gives row 17; carrying something, 1.5 gives 35 and 3.0 gives 48. From 2.5
        // up the pad shakes as well.
        cw->motion.requestedRow = static_cast<std::uint16_t>(holding ? (hard ? 48 : 35)
                                                             : speed < 1.0f ? 1
                                                             : hard          ? 17
                                                                             : 16);
        if (hard) VibRequest(cw->playerNumber, 0, 15, 6);
    } else {
        work->mode = holding ? 25 : 1;
        PlayerRunMotionBySpeed(work, cw);
    }
    // Reached from all three outcomes, so the airborne bits 0x0500 do not survive a landing and
    // the landing sound plays for each.
    work->flags &= static_cast<std::uint16_t>(~0x0500u);
    GrumbolSound(work, cw->modelKind == Vorra0Kind ? 0x2018 : 0x2003);
}

namespace {

// The hunters' voices when they take, throw and put down objects; Zirra lets
// go of a put-down object later in its motion than Grumbol.
void GrumbolPickUpVoice(const TaskWork* work, const CharacterWork* cw) {
    GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3004, 0x3015));
}
void GrumbolThrowVoice(const TaskWork* work, const CharacterWork* cw) {
    GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3005, 0x3016));
}
const HeldObjectStyle GrumbolHeldStyle = {2.0f, 2.0f, GrumbolPickUpVoice, GrumbolThrowVoice, nullptr};
const HeldObjectStyle ZirraHeldStyle = {6.0f, 6.0f, GrumbolPickUpVoice, GrumbolThrowVoice, nullptr};
const HeldObjectStyle* GrumbolHeldStyleOf(const CharacterWork* cw) {
    // Goes by characterId, not by modelKind: any id other than 4 gets Zirra's numbers.
    return cw->characterId == 4 ? &GrumbolHeldStyle : &ZirraHeldStyle;
}

} // namespace

// The throw of actions 20, 26 and 33 (1 when the object left the hands): at
// the nearest fit target of the player's list when there is one, otherwise
// ahead; the put-down sets it by the player.
int GrumbolThrow(TaskWork* work, GrumbolsWork* gw) { return TavikThrowStep(work, gw, GrumbolHeldStyleOf(gw)); }

void GrumbolPickUpStep(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    PlayerAlignToHoldable(velocity, work, cw);
    // The frame counts once the pick-up motion itself plays.
    const bool playing = cw->motion.currentRow == cw->motion.requestedRow && cw->motion.playState != 2;
    // The same 2 and 6 as the first two numbers of the held styles above. Up to that frame the
    // action only lines him up with the object.
    const float from = cw->characterId == 4 ? 2.0f : 6.0f;
    if (!playing || cw->motion.frame < from) return;
    // The object in front, held by its own hold kind (the pick-up action is not
    // one in which a new object is looked for).
    Task* target = cw->holdTarget;
    // The object is taken only if it still lies in direction 4, has work, and allows holding by
    // bit 0x200. The null tests come before PlayerHoldKind, which is given the target's work.
    if (PlayerHoldableDirection(work, cw) == 4 && target && target->work &&
        (PlayerHoldKind(target->work, cw, work) & 0x200)) {
        work->mode = 21;
        GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3004, 0x3015));
        GrumbolSound(work, 0x2004);
        cw->heldObject = cw->holdTarget;
        if (cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
        // The holding flag is raised in the same step that fills heldObject. From the next update
        // on, GrumbolForced therefore uses the holding table and GrumbolJumpCheck the carrying
        // jump.
        work->flags = static_cast<std::uint16_t>((work->flags & ~0x8u) | GrumbolHolding);
        return;
    }
    // The grab failed, so he goes back to standing. Action 54 is left alone, because it waits for
    // forced code 15 to end it.
    if (work->mode != 54) {
        work->mode = 0;
        cw->idleCounter = 0;
        PlayerStandMotion(work, velocity, cw);
    }
}

// The checks every action begins with: 1 when one of them acted.
bool GrumbolDoors(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    // The forced action is asked first, so it wins over a button press in the same update; the
    // icon is looked at only when nothing forced took over.
    return GrumbolForced(work, velocity, gw) || GrumbolContextAction(work, velocity, gw);
}

// Keeps the 0x8000 flag and the hit timer in step. With the timer at 0 damage is checked; with 2
// left, two updates count it down and the third checks again. Power flag 0x8000 skips the check,
// raises the flag and sets the timer to 0.
void GrumbolHitCheck(TaskWork* work, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (cw->powerFlags & 0x8000) {
        work->flags |= 0x8000;
        work->timer = 0;
    } else if (work->timer == 0) {
        if (PlayerCheckDamage(work, cw)) {
            work->flags |= 0x8000;
            // The object is let go before the state bits 0x3900 are cleared, so
            // PlayerDropHeldObject still sees the flags as they were during the carry.
            if (cw->heldObject) PlayerDropHeldObject(work, cw);
            work->flags &= static_cast<std::uint16_t>(~0x3900u);
            cw->powerFlags &= static_cast<std::uint16_t>(~0x3u);
        } else {
            work->flags &= static_cast<std::uint16_t>(~0x8000u);
        }
    } else if (work->timer != 0x7FF0) {
        // The countdown rests while any victory pose bit is set, but 0x4 is still cleared in each
        // of these updates.
        if (!VictoryPoseMask) --work->timer;
        work->flags &= static_cast<std::uint16_t>(~0x4u);
    }
}

void GrumbolOffers(TaskWork* work, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    // The order of the offers matters, because GrumbolContextAction falls back to the first entry
    // of the queue when actionIcon is not in it.
    GrumbolOfferSpecials(work, cw);
    GrumbolOfferRideAndJumpOut(work, gw);
    if (work->mode == 0) PlayerOfferFluteIcon(cw);
    if (GrumbolGrounded(work) && (work->mode == 0 || work->mode == 1) && cw->actionIcon == 50) PlayerPushIcon(cw, 50);
    PlayerOfferHoldIcons(work, cw);
    PlayerOfferHeldIcons(work, cw);
    GrumbolFamilyOffers(work, gw);
    if ((work->mode == 22 || work->mode == 23) && (PlayerCheckHoldable(work, cw) & 0xC00)) PlayerPushIcon(cw, 24);
    if (work->mode == 0) {
        // Icon 3 is a stopgap, pushed only if nothing before it was offered. Icon 42 follows
        // without that condition, so a new offer that should keep icon 3 out has to be placed
        // above this line.
        if (cw->actionQueueCount == 0) PlayerPushIcon(cw, 3);
        PlayerPushIcon(cw, 42);
        GrumbolOfferSunglasses(work, cw);
    }
}

// Airborne: a press jumps again (row 68); a jump held past 60 frames starts
// the glide.
void GrumbolFallControls(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolJumpPressed(cw)) {
        GrumbolJump(work, velocity, gw);
        return;
    }
    // Releasing the button only pauses the count, since nothing here sets it back. From 0 it takes
    // 61 held updates to pass the limit, and they need not be consecutive.
    if (GrumbolButtons(cw) && JumpHeld[cw->playerNumber]) ++gw->actionTimer;
    if (gw->actionTimer > 60) GrumbolEnterGlide(work, gw);
}

// ---- The jump ------------------------------------------------------------------------------

namespace {

int GrumbolJumpSound(const CharacterWork* cw) {
    return cw->modelKind == Vorra0Kind ? 0x2017 : cw->characterId == 4 ? 0x2000 : 0x2001;
}

} // namespace

void GrumbolJump(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    // Words 4 to 6 of the ground object's extra work are read as floats and become the push of the
    // jump, so an object that can be stood on must keep its movement there.
    if (cw->groundObject && cw->groundObject->extraWork) {
        const auto* words = reinterpret_cast<const float*>(cw->groundObject->extraWork);
        PlayerVelocityOf(velocity)->push = {words[4], words[5], words[6]};
    }
    const bool deep = GrumbolDeepWater(cw);
    const int from = work->mode;
    // Only the last branch gives upward speed and a cry. From actions 10 and 15, which are
    // airborne, and from 59 the vertical speed stays as it is and only the row differs. The old
    // action was saved in from because the mode is overwritten below.
    if (from == 10 || from == 15) {
        cw->motion.requestedRow = 68;
    } else if (from == 59) {
        cw->motion.requestedRow = 108;
    } else {
        cw->localVelocity.y = cw->physics.jumpSpeed;
        cw->motion.requestedRow = 65;
        if (!deep) GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3000, 0x3011, 0x3020));
    }
    if (from != 59) {
        // In deep water the ordinary jump sound gives way to the timed 0x7003 at his position, and
        // the cry above is left out as well. A jump from action 59 has neither sound.
        if (deep) {
            const float at[3] = {work->position.x, work->position.y, work->position.z};
            SeRequestAtTimed(0x7003, at, work, 1, 0, 60);
        } else {
            GrumbolSound(work, GrumbolJumpSound(cw));
        }
    }
    // Bit 0x2 is one of the two that GrumbolGrounded reads; if it stayed set, action 6 would take
    // the hunter for landed on its next update. Clearing 0x2000 also releases a path or carrier.
    work->flags = static_cast<std::uint16_t>((work->flags & ~0x2102u) | 0x0400);
    work->mode = 6;
    cw->jumpHoldCounter = 0;
}

int GrumbolJumpCheck(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if ((work->flags & 0x4000) || !GrumbolJumpPressed(cw)) return 0;
    // An object whose hold bits include 0x200 goes along: action 29, row 45, with the same jump
    // speed. Any other object is dropped first, and then the ordinary jump follows, so both ways
    // return 1.
    if (work->flags & GrumbolHolding) {
        if (PlayerCheckHoldable(work, cw) & 0x200) {
            work->mode = 29;
            cw->localVelocity.y = cw->physics.jumpSpeed;
            cw->motion.requestedRow = 45;
            work->flags &= static_cast<std::uint16_t>(~0x2u);
            cw->jumpHoldCounter = 0;
            if (GrumbolDeepWater(cw)) {
                const float at[3] = {work->position.x, work->position.y, work->position.z};
                SeRequestAtTimed(0x7003, at, work, 1, 0, 60);
            } else {
                GrumbolSound(work, GrumbolJumpSound(cw));
                GrumbolVoiceAt(work, GrumbolByKind(cw, 0x3000, 0x3011, 0x3020));
            }
            return 1;
        }
        PlayerDropHeldObject(work, cw);
    }
    GrumbolJump(work, velocity, gw);
    return 1;
}

// ---- Checks of the rarer common actions ----------------------------------------------------

namespace {

// Player numbers other than 0 and 1 read as no buttons held, which also keeps them from indexing
// the pad table.
std::uint32_t GrumbolPadHeld(const CharacterWork* cw) {
    return GrumbolButtons(cw) ? PadStates[cw->playerNumber].held : 0;
}
bool GrumbolStickFlicked(const CharacterWork* cw) {
    return cw->playerNumber >= 0 && cw->playerNumber < PadRecordCount && StickPushed[cw->playerNumber];
}
// The rotation's x and z from the target tilt.
void GrumbolTargetTilt(TaskWork* work, VelocityWork* velocity) {
    const PlayerVelocityView* v = PlayerVelocityOf(velocity);
    work->rotation[0] = v->angles[0];
    work->rotation[2] = v->angles[2];
}
void GrumbolFallFrom(TaskWork* work, GrumbolsWork* gw) {
    GrumbolGo(work, gw, 10, 15);
    gw->actionTimer = 0;
}
void GrumbolStopPushSound(const CharacterWork* cw) { SeStopById(GrumbolByKind(cw, 0x3006, 0x3017)); }

// Path run (2): every way out of the path lets go of it.
void GrumbolPathRunChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    work->flags &= static_cast<std::uint16_t>(~0x0500u);
    // Returns before the release of 0x2000 below, because a forced action sets its own flags: code
    // 1 starts the path anew and needs that bit to stay set.
    if (GrumbolForced(work, velocity, gw)) return;
    if (GrumbolLeftGround(work, velocity, gw) || GrumbolContextAction(work, velocity, gw) ||
        GrumbolJumpCheck(work, velocity, gw)) {
        work->flags &= static_cast<std::uint16_t>(~0x2000u);
        return;
    }
    if (gw->localVelocity.x < gw->physics.walkSpeed) {
        GrumbolGo(work, gw, 1, 6, 0x2000);
        return;
    }
    if (PlayerStopToStand(work, velocity, gw)) work->flags &= static_cast<std::uint16_t>(~0x2000u);
}

// Path fall (5): off the ground or too slow, he tumbles out of the path.
void GrumbolPathFallChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    // He stays on the path only while grounded and at 1.85 or faster; a speed of exactly 1.85
    // still holds.
    if (!GrumbolLeftGround(work, velocity, gw) && gw->localVelocity.x >= 1.85f) return;
    gw->motionSpeed = 2.0f;
    gw->motion.requestedRow = 11;
    work->rotation[0] = work->rotation[2] = 0;
    work->flags = static_cast<std::uint16_t>((work->flags & ~0x2000u) | 0x0500u);
}

// Tumble at an edge (11): a while, a stick flick or a button gets him up.
void GrumbolTumbleChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolDoors(work, velocity, gw)) return;
    // Read before the increment, so from a counter of 0 the first 181 updates wait and the 182nd
    // gets him up by itself.
    const bool long_ = gw->idleCounter > 180;
    ++gw->idleCounter;
    if (!long_ && !GrumbolStickFlicked(gw) && !GrumbolJumpPressed(gw) && !GrumbolActionPressed(gw)) return;
    if (GrumbolGrounded(work)) {
        // The tilt is copied before standing up, so he does not keep the angles of the tumble. Off
        // the ground there is nothing to stand on, and he falls instead.
        GrumbolTargetTilt(work, velocity);
        PlayerStand(work, velocity, gw);
    } else {
        GrumbolFallFrom(work, gw);
    }
}

// Push (14): on while the object is ahead and the stick toward it.
void GrumbolPushChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolDoors(work, velocity, gw) || GrumbolJumpCheck(work, velocity, gw) ||
        GrumbolLeftGround(work, velocity, gw) || PlayerStopToStand(work, velocity, gw))
        return GrumbolStopPushSound(gw);
    const bool holding = (work->flags & GrumbolHolding) != 0;
    if (!TavikPushContact(work)) {
        if (holding) PlayerDropHeldObject(work, gw);
        GrumbolGo(work, gw, 1, 6);
        return GrumbolStopPushSound(gw);
    }
    const int toward = PlayerStickTowardObject(work, gw);
    // Direction 4 keeps pushing. Direction 3 does so only with the object held; empty-handed it
    // ends in a run, the same as the others. Held, any direction but 3 and 4 turns the push into a
    // pull.
    if (toward == 4 || (toward == 3 && holding)) return;
    if (toward != 3 && holding) GrumbolGo(work, gw, 32, 40);
    else GrumbolGo(work, gw, 1, 6);
    GrumbolStopPushSound(gw);
}

// Pull (32): toward the object pushes, away pulls on, let go rests.
void GrumbolPullChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolDoors(work, velocity, gw) || GrumbolJumpCheck(work, velocity, gw) ||
        GrumbolLeftGround(work, velocity, gw))
        return;
    const bool holding = (work->flags & GrumbolHolding) != 0;
    if (!TavikPushContact(work)) {
        PlayerDropHeldObject(work, gw);
        GrumbolGo(work, gw, 1, 6);
        return;
    }
    const int toward = PlayerStickTowardObject(work, gw);
    if (toward == 4) return PlayerEnterPush(work, gw);
    // Direction 0 with the object held rests in action 23. With nothing held it changes nothing,
    // so the pull stays as it is.
    if (toward == 0) {
        if (holding) GrumbolGo(work, gw, 23, 44);
    } else if (holding) {
        GrumbolGo(work, gw, 32, 40);
    } else {
        GrumbolGo(work, gw, 1, 6);
    }
}

// Hanging below a carrier (36 still, 37 moving hand over hand).
void GrumbolHangChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    if (GrumbolJumpCheck(work, velocity, gw)) {
        work->flags &= static_cast<std::uint16_t>(~0x2000u);
        return;
    }
    // Flag 0x2000 is the grip itself. A jump clears it above, so this branch is for the case where
    // something else took it away.
    if (!(work->flags & 0x2000)) {
        // The carrier let go of him.
        GrumbolFallFrom(work, gw);
        gw->localVelocity = {0.0f, 0.0f, 0.0f};
        GrumbolStopMoving(gw, velocity);
        return;
    }
    // Only the still hang reads the stick. Once action 37 runs, the speed chosen at its start is
    // not changed here.
    if (work->mode != 36) return;
    Angle stick = 0;
    float magnitude = 0.0f;
    if (!PlayerGetStickInput(work, gw, &stick, &magnitude) || magnitude == 0.0f) return;
    // He faces along the carrier: a stick more than a quarter turn off it goes back.
    gw->localVelocity.x = GetAngleDistance(stick, work->rotation[1]) > 0x4000 ? -0.375f : 0.375f;
    work->mode = 37;
}

// Ledge hang (39) and climb-up (40).
void GrumbolLedgeChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    if (!PlayerCheckLevelGroundBelow(work, gw)) return GrumbolFallFrom(work, gw);
    // The exit test may change the action even when it returns 0, so the old mode is kept for
    // comparison. Otherwise the code below could handle an action that has just begun as if it
    // were the old one.
    const int before = work->mode;
    if (PlayerLedgeHangExit(work, gw) || work->mode != before) {
        gw->actionTimer = 0;
        return;
    }
    if (before == 39) {
        GrumbolJumpCheck(work, velocity, gw);
    } else if (gw->motion.motionFlags & PlayerMotionEndsNext) {
        PlayerClimbOntoLedge(work, gw);
        work->mode = 0;
    }
}

// Walking out of water (52): each way out lets go of the free movement.
void GrumbolWaterWalkChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    if (GrumbolJumpCheck(work, velocity, gw)) {
        work->flags &= static_cast<std::uint16_t>(~0x2000u);
        return;
    }
    const int p = gw->playerNumber;
    // The range is checked before the shift, so a player number outside 0 to 7 counts as not
    // frozen.
    const bool frozen = p >= 0 && p < 8 && (FrozenPlayersMask & (1u << p));
    // While in the water he keeps walking, and a ledge is the only thing looked for. A frozen
    // player skips this branch and leaves the action even if the water bits are still set.
    if ((gw->waterFlags & 0x2002) && !frozen) {
        if (PlayerCanGrabLedge(work, velocity, gw)) {
            PlayerEnterLedgeHang(work, velocity, gw);
            work->flags &= static_cast<std::uint16_t>(~0x2000u);
        }
        return;
    }
    if (GrumbolGrounded(work)) {
        GrumbolTargetTilt(work, velocity);
        if (PlayerStopToStand(work, velocity, gw)) {
            gw->motion.requestedRow = 17;
        } else {
            work->mode = 1;
            PlayerRunMotionBySpeed(work, gw);
        }
    } else {
        GrumbolFallFrom(work, gw);
    }
    // Shared by standing, running and falling, so none of them begins with the free movement bit
    // left over.
    work->flags &= static_cast<std::uint16_t>(~0x2000u);
}

} // namespace

// The checks of the common actions past the main ones: false for an action
// that is not one of them.
bool GrumbolCommonChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    const auto ended = [&] { return (cw->motion.motionFlags & PlayerMotionEnded) != 0; };
    switch (work->mode) {
    case 2: GrumbolPathRunChecks(work, velocity, gw); return true;
    case 5: GrumbolPathFallChecks(work, velocity, gw); return true;
    case 11: GrumbolTumbleChecks(work, velocity, gw); return true;
    case 14: GrumbolPushChecks(work, velocity, gw); return true;
    case 22:
    case 23:
        if (GrumbolContextAction(work, velocity, gw)) return true;
        // Any of the pad bits 0x602 being held keeps a push or pull from starting; the jump check
        // is still reached in that case.
        if (!(GrumbolPadHeld(cw) & 0x602) && PlayerPushPullStart(cw, work)) return true;
        GrumbolJumpCheck(work, velocity, gw);
        return true;
    case 32: GrumbolPullChecks(work, velocity, gw); return true;
    case 34:
    case 35:
        if (GrumbolForced(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw))
            return true;
        if (work->mode == 34) OnFootPullPoseStep(work, velocity, cw);
        else OnFootHeldPoseStep(work, velocity, cw);
        return true;
    case 36:
    case 37: GrumbolHangChecks(work, velocity, gw); return true;
    case 39:
    case 40: GrumbolLedgeChecks(work, velocity, gw); return true;
    case 41:
        if (!GrumbolForced(work, velocity, gw) && !GrumbolLeftGround(work, velocity, gw))
            PlayerHoldPoseStep(work, velocity, cw);
        return true;
    case 43:
        if (GrumbolForced(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw))
            return true;
        if (!PlayerBarApproach(work, velocity, cw)) PlayerStand(work, velocity, cw);
        return true;
    case 44:
        if (GrumbolForced(work, velocity, gw) || TavikThrowAtHit(work, cw, GrumbolHeldStyleOf(cw))) return true;
        // The action lasts as long as row 73 is requested. Once the row has moved on and no throw
        // came of it, he stands.
        if (cw->motion.requestedRow != 73) PlayerStand(work, velocity, cw);
        return true;
    case 45:
    case 48:
        if (GrumbolForced(work, velocity, gw)) return true;
        // If the motion has not ended on this check, the rest of it is left to action 53, which
        // waits for the end and then stands. Actions 45 and 48 themselves therefore last for one
        // check.
        if (ended()) PlayerStand(work, velocity, cw);
        else work->mode = 53;
        return true;
    case 46:
    case 47:
        if (GrumbolForced(work, velocity, gw)) return true;
        // While row 82 or 83 is playing the action is, or becomes, 47; any other current row ends
        // it. This is the row now playing, not the one requested.
        if (cw->motion.currentRow == 82 || cw->motion.currentRow == 83) work->mode = 47;
        else PlayerStand(work, velocity, cw);
        return true;
    case 49:
        if (!GrumbolForced(work, velocity, gw) && !GrumbolLeftGround(work, velocity, gw))
            TavikPullStep(work, cw, velocity, GrumbolHeldStyleOf(cw));
        return true;
    case 52: GrumbolWaterWalkChecks(work, velocity, gw); return true;
    case 58:
        if (GrumbolPadHeld(cw) & 0x4) GrumbolGo(work, cw, 1, 6);
        return true;
    default: return false;
    }
}

// ---- The machine ---------------------------------------------------------------------------

void GrumbolActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    // Comes before the offers and the switch, so that a hit which makes him drop an object already
    // counts for the icons and for the choice between the two forced tables.
    GrumbolHitCheck(work, gw);
    GrumbolOffers(work, gw);
    // Taken once, after the hit check. The cases below use this value even if a call in between
    // has changed the ground bits.
    const bool air = !GrumbolGrounded(work);
    switch (work->mode) {
    case 0:
        // The order is the priority: forced action, icon, water, lost ground, jump, run. Each call
        // starts its action itself, and the short circuit keeps a later one from overwriting it.
        if (GrumbolDoors(work, velocity, gw) || GrumbolWaterEntry(work, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw) || GrumbolRunStart(work, cw))
            return;
        // Starting a slide needs a ground normal below 0.77, while a running slide ends only at
        // 0.98 or when it gets too slow. At 0.85 a standing hunter therefore stays put and a
        // sliding one goes on, which keeps the two actions from alternating.
        if (cw->groundNormal.y < 0.77f && VecLength(cw->localVelocity) > cw->physics.slideSpeed) {
            work->mode = 17;
            cw->motion.requestedRow = PlayerTurnDownhill(cw, work, velocity) >= 0 ? 28 : 29;
        }
        return;
    case 1:
        if (GrumbolDoors(work, velocity, gw) || GrumbolWaterEntry(work, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw) || PlayerStopToStand(work, velocity, cw))
            return;
        // Running into a pushable object he faces starts pushing it.
        if (PlayerPushedObjectFind(work) && PlayerHoldableDirection(work, cw) == 4) {
            PlayerEnterPush(work, cw);
            return;
        }
        // The skid needs more than walking speed; a slower reversal is left to the run itself. Row
        // 18 also marks the duration, as action 12 stands once another row is requested.
        if (PlayerStickReversed(work, cw) && cw->localVelocity.x > cw->physics.walkSpeed) {
            GrumbolGo(work, cw, 12, 18);
            cw->motion.nextRow = 0;
            GrumbolSound(work, 0x2002);
        }
        return;
    case 6:
        if (GrumbolDoors(work, velocity, gw) || GrumbolJumpExtras(work, velocity, gw)) return;
        if (!air) return GrumbolLanding(work, velocity, cw, false);
        // Holding the button adds 0.8 of the hold acceleration on each update that PlayerJumpHeld
        // allows. The carrying jump, action 29, adds only 0.4 and so rises less.
        if (PlayerJumpHeld(cw)) cw->localVelocity.y += cw->physics.jumpHoldAccel * 0.8f;
        // Past the top, the rising rows change to their falling ones: 65 and 66 to 67, 92 to 93.
        // Other rows, such as 68 of the jump in the air, play on.
        if (cw->localVelocity.y < 0.0f) {
            if (cw->motion.currentRow == 65 || cw->motion.currentRow == 66) cw->motion.requestedRow = 67;
            else if (cw->motion.currentRow == 92) cw->motion.requestedRow = 93;
        }
        // In deep water neither a ledge nor a wall is tried, so the jump stays a jump until he
        // lands or another check takes over.
        if (GrumbolDeepWater(cw)) return;
        if (PlayerCanGrabLedge(work, velocity, cw)) {
            PlayerEnterLedgeHang(work, velocity, cw);
            work->flags &= static_cast<std::uint16_t>(~0x0500u);
            return;
        }
        GrumbolJumpWallCling(work, velocity, gw);
        return;
    case 7:
    case 8:
        if (GrumbolForced(work, velocity, gw) || GrumbolWaterEntry(work, gw)) return;
        if (cw->localVelocity.y < 0.0f) {
            // The row is worked out before GrumbolGo writes the new mode, so the test still sees
            // action 8.
            GrumbolGo(work, cw, 10, work->mode == 8 && cw->motion.currentRow == 92 ? 93 : 14);
            gw->actionTimer = 0;
        }
        return;
    case 10:
        if (GrumbolForced(work, velocity, gw) || GrumbolFallExtras(work, velocity, gw)) return;
        if (!air) return GrumbolLanding(work, velocity, cw, false);
        GrumbolFallControls(work, velocity, gw);
        return;
    case 12:
        if (GrumbolForced(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw))
            return;
        if (cw->motion.requestedRow != 18) PlayerStand(work, velocity, cw);
        return;
    case 15:
        // A timer of exactly 120 skips the water, landing and jump checks for this update.
        // GrumbolHitCheck has already counted the timer by now, so a running countdown passes this
        // value after one update.
        if (GrumbolForced(work, velocity, gw) || work->timer == 120 || GrumbolWaterEntry(work, gw)) return;
        if (!air) {
            if (PlayerStopToStand(work, velocity, cw)) {
                cw->motion.requestedRow = 22;
            } else {
                work->mode = 1;
                PlayerRunMotionBySpeed(work, cw);
            }
        } else if (GrumbolJumpPressed(cw)) {
            GrumbolJump(work, velocity, gw);
        }
        return;
    case 16:
        if (GrumbolForced(work, velocity, gw)) return;
        // These are the two rows GrumbolCrashStart asks for, and while one of them is requested
        // even lost ground is ignored. During 25 and 124 the ground is checked again, and any
        // later row lets him stand up.
        if (cw->motion.requestedRow == 24 || cw->motion.requestedRow == 123) return;
        if (GrumbolLeftGround(work, velocity, gw)) return;
        if (cw->motion.requestedRow == 25 || cw->motion.requestedRow == 124) return;
        PlayerStand(work, velocity, cw);
        return;
    case 17:
        if (GrumbolDoors(work, velocity, gw) || GrumbolWaterEntry(work, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw) || GrumbolRunStart(work, cw))
            return;
        if (VecLength(cw->localVelocity) <= cw->physics.slideSpeed || cw->groundNormal.y >= 0.98f) {
            work->mode = 0;
            cw->idleCounter = 0;
            cw->motion.requestedRow = 1;
        }
        return;
    case 18:
        // Action 18 has no exit of its own here; it ends when a forced code replaces it.
        GrumbolForced(work, velocity, gw);
        return;
    case 19:
        if (GrumbolForced(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw)) return;
        GrumbolPickUpStep(work, velocity, gw);
        return;
    case 20:
    case 26:
        if (GrumbolForced(work, velocity, gw) || GrumbolThrow(work, gw)) return;
        // Rows 49, 50 and 53 belong to the throw and put-down still in progress. Standing up
        // earlier would cut the motion off before GrumbolThrow lets the object go.
        if (cw->motion.requestedRow == 49 || cw->motion.requestedRow == 50 || cw->motion.requestedRow == 53) return;
        PlayerStand(work, velocity, cw);
        return;
    case 21:
        if (GrumbolForced(work, velocity, gw) || PlayerEndHold(work, velocity, cw) ||
            GrumbolLeftGround(work, velocity, gw))
            return;
        // A long press sets the object down.
        if (PlayerLongPressHeld(cw, work)) {
            GrumbolGo(work, cw, 35, 42);
            GrumbolStopMoving(cw, velocity);
            return;
        }
        if (GrumbolContextAction(work, velocity, gw) || GrumbolJumpCheck(work, velocity, gw)) return;
        {
            float magnitude = 0.0f;
            PlayerGetStickInput(work, cw, nullptr, &magnitude);
            if (magnitude != 0.0f) GrumbolGo(work, cw, 25, 38);
        }
        return;
    case 25:
        if (GrumbolForced(work, velocity, gw) || PlayerEndHold(work, velocity, cw) ||
            GrumbolContextAction(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw)) {
            work->flags &= static_cast<std::uint16_t>(~0x2000u);
            return;
        }
        if (PlayerStopToStand(work, velocity, cw)) {
            work->mode = 21;
            cw->motion.requestedRow = 35;
            work->flags &= static_cast<std::uint16_t>(~0x2000u);
            return;
        }
        if (PlayerStickReversed(work, cw) && cw->localVelocity.x > cw->physics.walkSpeed) {
            GrumbolGo(work, cw, 27, 33, 0x2000);
            GrumbolSound(work, 0x2002);
        }
        return;
    case 27:
        if (GrumbolForced(work, velocity, gw) || GrumbolLeftGround(work, velocity, gw) ||
            GrumbolJumpCheck(work, velocity, gw))
            return;
        // The turn is complete when he no longer moves forward and the stick still points back.
        // PlayerRunControl has to run before the heading is copied, because the copy takes the
        // angle from the velocity work. If row 33 is over without that, he stands with the object.
        if (cw->localVelocity.x <= 0.0f && PlayerStickReversed(work, cw)) {
            GrumbolGo(work, cw, 25, 34);
            PlayerRunControl(work, velocity, cw);
            work->rotation[1] = PlayerVelocityOf(velocity)->angles[1];
        } else if (cw->motion.requestedRow != 33) {
            GrumbolGo(work, cw, 21, 35);
        }
        return;
    case 28:
        if (GrumbolDoors(work, velocity, gw)) return;
        if (!air) GrumbolLanding(work, velocity, cw, true);
        return;
    case 29:
        if (GrumbolForced(work, velocity, gw)) return;
        if (!air) return GrumbolLanding(work, velocity, cw, true);
        if (PlayerJumpHeld(cw)) cw->localVelocity.y += cw->physics.jumpHoldAccel * 0.4f;
        if (GrumbolContextAction(work, velocity, gw)) return;
        if (cw->localVelocity.y < 0.0f) GrumbolGo(work, cw, 28, 46);
        return;
    case 30:
    case 31:
        // Action 31 does not even listen to forced codes; 30 does. Both become the carrying fall
        // as soon as the vertical speed is negative.
        if (work->mode == 30 && GrumbolForced(work, velocity, gw)) return;
        if (cw->localVelocity.y < 0.0f) GrumbolGo(work, cw, 28, 46);
        return;
    case 33:
        if (GrumbolForced(work, velocity, gw)) return;
        // The holding flag is read at the landing itself, because the object may have left the
        // hands by then; the landing rows follow what he really carries.
        if (!air) return GrumbolLanding(work, velocity, cw, (work->flags & GrumbolHolding) != 0);
        if (GrumbolThrow(work, gw)) return;
        if (cw->motion.requestedRow != 51 && cw->motion.requestedRow != 52) {
            GrumbolGo(work, cw, 10, 15);
            gw->actionTimer = 0;
        }
        return;
    case 38:
        if (GrumbolForced(work, velocity, gw)) return;
        {
            float magnitude = 0.0f;
            PlayerGetStickInput(work, cw, nullptr, &magnitude);
            const std::uint32_t pad = GrumbolButtons(cw) ? PadStates[cw->playerNumber].pressed : 0;
            // Each update with the stick past 0.5 or one of these buttons newly pressed takes off
            // 20. From 180, nine of them reach 0 and free him: 180 - 9 * 20 = 0.
            if (magnitude > 0.5f || (pad & 0x306FE)) gw->actionTimer = static_cast<std::int16_t>(gw->actionTimer - 20);
            if (gw->actionTimer <= 0) PlayerStand(work, velocity, cw);
        }
        return;
    case 42:
    case 53:
        if (GrumbolForced(work, velocity, gw)) return;
        if (cw->motion.motionFlags & PlayerMotionEnded) PlayerStand(work, velocity, cw);
        return;
    case 50:
        if (!GrumbolForced(work, velocity, gw)) PlayerStand(work, velocity, cw);
        return;
    case 51:
        if (!GrumbolForced(work, velocity, gw)) GrumbolJumpCheck(work, velocity, gw);
        return;
    case 54:
        // Only forced code 15 ends this action; other codes are ignored while it runs. The 0x2500
        // bits are cleared after PlayerStand, as the same code does in GrumbolForcedAction.
        if ((work->flags & GrumbolForcedBit) && work->subMode == 15) {
            PlayerStand(work, velocity, cw);
            work->flags &= static_cast<std::uint16_t>(~0x2500u);
        }
        return;
    case 86:
        GrumbolForced(work, velocity, gw);
        return;
    default:
        // The rarer common actions, then the family's own; any other action
        // keeps only the forced door open.
        if (!GrumbolCommonChecks(work, velocity, gw) && !GrumbolFamilyActions(work, velocity, gw))
            GrumbolForced(work, velocity, gw);
        return;
    }
}
