// The walkers' two-player specials: the offer of the highest ready level, the
// burst, the wave and the laser with their manager tasks, the laser action
// and the readiness glow and cannon.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

namespace {

// State of one manager task, kept in its auxWork. The owner is stored as a slot number, not a
// pointer, so it is looked up again when the effect fires. timer counts down to the release and
// delay, if set, runs out before it.
struct WalkerSpecialWork {
    std::int8_t owner;
    std::uint8_t other;  // 1 when the owner is slot 0
    std::int16_t timer;
    std::int16_t delay;
};

WalkerSpecialWork* WalkerSpecialOf(Task* task) { return reinterpret_cast<WalkerSpecialWork*>(task->auxWork); }

bool WalkerSpecialStage() { return TwoPlayerMode || WalkerStage() == 29; }
bool WalkerStageOver() { return StageCleared != 0; }

struct WalkerOwner {
    Task* task;
    TaskWork* work;
    WalkerWork* ww;
};
// Looks the slot up anew on each call. An empty slot gives three nulls, and callers test ww before
// they use the rest.
WalkerOwner WalkerOwnerAt(int p) {
    Task* task = PlayerTaskAt(p);
    return {task, task ? task->work : nullptr, task ? WalkerWorkOf(task) : nullptr};
}

// Clears the local velocity and the velocity work's own vector together; leaving either would let
// the walker carry speed into the pose or the shot.
void WalkerStill(TaskWork* work, WalkerWork* ww) {
    ww->localVelocity = {0.0f, 0.0f, 0.0f};
    if (VelocityWork* v = PlayerVelocityWorks[ww->playerNumber & 7]) PlayerVelocityOf(v)->velocity = {0.0f, 0.0f, 0.0f};
    work->flags &= WalkerClearMoveBits;
}

// Builds a delayed effect: the release function becomes the task's destructor, so the effect fires
// when the manager ends. A null return means nothing was started and the caller must not go into
// its pose.
Task* WalkerManagerCreate(const char* name, TaskFunc exec, TaskFunc release, const WalkerWork* ww, int timer, int delay) {
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    auto* s = static_cast<WalkerSpecialWork*>(MemCalloc(1, sizeof(WalkerSpecialWork), WalkerSourceFile, 800));
    if (!s) {
        // No destructor is set yet at this point, so freeing the half-built task cannot fire the
        // effect.
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    s->owner = ww->playerNumber;
    // The target is the opposite slot: owner 0 gives 1, and any other owner gives 0.
    s->other = ww->playerNumber == 0 ? 1 : 0;
    s->timer = static_cast<std::int16_t>(timer);
    s->delay = static_cast<std::int16_t>(delay);
    task->destructor = release;
    return task;
}

// Reached in two ways: from the manager when its delay runs out, and from the destructor when its
// timer does. A manager with a delay therefore fires twice.
void WalkerBurst(const WalkerSpecialWork* s) {
    const WalkerOwner o = WalkerOwnerAt(s->owner);
    if (!o.ww) return;
    SeRequestTimed(0x2011, o.work, 1, 0, 120);
    WalkerHomingShotsCreate(o.task, s->other, &WalkerAxis(o.ww, 9), &WalkerPoint(o.ww, 7));
    WalkerRow(o.ww, 131);
    // Set after WalkerRow so that the return to row 0 is not overwritten by that call.
    o.ww->motion.nextRow = 0;
    VibRequest(s->owner, 0, 30, 6);
}

void WalkerBurstRelease(Task* task) {
    if (WalkerSpecialWork* s = WalkerSpecialOf(task)) WalkerBurst(s);
}

void WalkerWaveRelease(Task* task) {
    WalkerSpecialWork* s = WalkerSpecialOf(task);
    if (!s) return;
    // The owner may have gone during the countdown; the effect is then dropped silently.
    const WalkerOwner o = WalkerOwnerAt(s->owner);
    if (!o.ww) return;
    WalkerSound(o.work, 0x2017);
    WalkerLaserShotsCreate(o.task, s->other);
    WalkerSetAction(o.work, 64);
    WalkerRow(o.ww, 132);
    o.ww->motion.nextRow = 0;
    VibRequestByTime(s->owner, WalkerTimedVibPower, 30, 32);
}

void WalkerLaserRelease(Task* task) {
    WalkerSpecialWork* s = WalkerSpecialOf(task);
    if (!s) return;
    const WalkerOwner o = WalkerOwnerAt(s->owner);
    if (!o.ww) return;
    const int sound = WalkerByKind(o.ww, 0x200D, 0x200D, 0x201F, 0x2020);
    // Two of the kinds use a looping sound, given the same number 65 that is set as the action
    // below; the others play theirs once.
    if (o.ww->modelKind == WalkerKindLumo || o.ww->modelKind == WalkerKindDark) CreateLoopSe(sound, s->owner, 65);
    else WalkerSound(o.work, sound);
    WalkerBigBeamCreate(s->owner);
    WalkerSetAction(o.work, 65);
    WalkerRow(o.ww, 133);
    o.ww->motion.nextRow = 0;
    // Ends the state WalkerSpecialStart set for the charge; from here mode 65 marks the laser
    // instead.
    o.work->flags &= static_cast<std::uint16_t>(~WalkerStatusLaser);
    WalkerStill(o.work, o.ww);
    VibRequestByTime(s->owner, WalkerTimedVibPower, 30, 16);
}

// Counts the timer down; below 0 the manager frees itself and its destructor releases the effect.
bool WalkerManagerCount(Task* task, WalkerSpecialWork* s) {
    // The test follows the decrement, so a timer of 60 ends on the 61st call and a timer of 0 on
    // the first.
    if (--s->timer < 0) {
        TaskMarkFree(task);
        return true;
    }
    return false;
}

bool WalkerPosing() { return VictoryPoseMask != 0; }

} // namespace

void VWalker2PSpecialMan(Task* task) {
    WalkerSpecialWork* s = WalkerSpecialOf(task);
    if (!s) return;
    if (WalkerStageOver()) {
        // The destructor is what fires the effect, so it must be removed before the task is freed,
        // or a cleared stage would still see the attack.
        task->destructor = nullptr;
        TaskMarkFree(task);
        return;
    }
    if (s->delay > 0) {
        // With delay 60 and timer 60, the first burst comes on call 60 and the task is marked free
        // on call 121, which brings the second. The timer stands still while the delay runs.
        if (--s->delay == 0) WalkerBurst(s);
        return;
    }
    WalkerManagerCount(task, s);
}

void VWalker2PLaserMan(Task* task) {
    WalkerSpecialWork* s = WalkerSpecialOf(task);
    if (!s) return;
    const WalkerOwner o = WalkerOwnerAt(s->owner);
    // Unlike the burst and the wave, the laser is also cancelled if its owner dies or vanishes
    // during the charge.
    if (WalkerStageOver() || !o.ww || (o.ww->powerFlags & PlayerPowerDead)) {
        task->destructor = nullptr;
        TaskMarkFree(task);
        return;
    }
    if (WalkerManagerCount(task, s)) return;
    // Moves the cannon a little on each call of the charge; over 80 calls at 0.2 that is 16
    // frames, far short of the 200 it aims for.
    if (o.ww->characterId == 7) o.ww->cannonFrame = StepFloatToward(o.ww->cannonFrame, 200.0f, 0.2f);
}

void WalkerOfferSpecials(TaskWork* work, WalkerWork* ww) {
    if (work->mode != 0 && work->mode != 1) return;
    if (!WalkerSpecialStage() || WalkerStageOver()) return;
    const int p = ww->playerNumber & 1;
    // While a notice is still running, no icon is offered for this player.
    if (SpecialAttackNotice[p] > 0) return;
    // Tested from the highest level down, so a player with several levels ready is offered only
    // the top one.
    if (SpecialAttackLevel[p][2]) PlayerPushIcon(ww, 65);
    else if (SpecialAttackLevel[p][1]) PlayerPushIcon(ww, 64);
    else if (SpecialAttackLevel[p][0]) PlayerPushIcon(ww, 63);
}

// Each level uses up its ready flag first, at index level - 1, and then creates the manager. If
// creation fails, the flag stays spent, but the walker is not stopped or posed.
void WalkerSpecialStart(TaskWork* work, VelocityWork*, WalkerWork* ww, int level) {
    const int p = ww->playerNumber & 1;
    const bool pet = ww->modelKind == WalkerKindLumo;
    const int poseRow = ww->characterId == 7 ? 135 : 186;
    switch (level) {
    case 1:
        SpecialAttackLevel[p][0] = 0;
        // The dark walker's delay of 60 gives it an extra burst ahead of the timed one.
        if (!WalkerManagerCreate("VWalker2PSpecialMan", VWalker2PSpecialMan, WalkerBurstRelease, ww, pet ? 30 : 60,
                                 WalkerIsDark(ww) ? 60 : 0))
            return;
        VoiceRequest(1, WalkerByKind(ww, 1635, 1634, 2694, 2705));
        WalkerStill(work, ww);
        WalkerRow(ww, 132);
        ww->motion.nextRow = 0;
        break;
    case 2: {
        SpecialAttackLevel[p][1] = 0;
        int voice = WalkerByKind(ww, 1637, 1636, 2695, 2706);
        if (WalkerStage() == 29) {
            // A battle line of priority 3 still playing is cut off; lines of 0..2 stay.
            for (int channel = 0; channel < 2; ++channel) {
                const VoiceChannel* c = MusicWork ? &MusicWork->voices[channel] : nullptr;
                // A channel is spared only if it has a requested line of priority 0 to 2, so an
                // idle one is stopped as well. This happens before the new line is requested
                // below, which would otherwise risk being cut off itself.
                if (!(c && c->requested >= 0 && c->priority <= 2)) VoiceStop(channel);
            }
            voice = ww->characterId == 7 ? 2084 : 2275;
        }
        VoiceRequest(1, voice);
        if (!WalkerManagerCreate("VWalker2PSpecialMan", VWalker2PSpecialMan, WalkerWaveRelease, ww, pet ? 30 : 60, 0))
            return;
        WalkerStill(work, ww);
        // Starts the glow far above its usual top of 1. As the level 2 flag is now clear,
        // WalkerSpecialTimers brings it down by 0.05 a frame, about 140 frames once the pose is
        // over.
        ww->specialGlow = 7.0f;
        PlayerStartVictoryPose(ww->playerNumber, poseRow);
        break;
    }
    case 3:
        SpecialAttackLevel[p][2] = 0;
        VoiceRequest(1, WalkerByKind(ww, 1639, 1638, 2698, 2709));
        WalkerSound(work, 0x2018);
        if (!WalkerManagerCreate("VWalker2PLaserMan", VWalker2PLaserMan, WalkerLaserRelease, ww, pet ? 40 : 80, 0))
            return;
        WalkerStill(work, ww);
        // A negative start lengthens the laser: WalkerLaserAction counts up from here, so -300
        // adds 300 frames before its limit is reached.
        ww->actionTimer = static_cast<std::int16_t>(CatchUpLevel2P(ww->playerNumber) == 6 ? -300 : 0);
        work->flags |= WalkerStatusLaser;
        PlayerStartVictoryPose(ww->playerNumber, poseRow);
        break;
    default:
        break;
    }
}

void WalkerLaserAction(TaskWork* work, VelocityWork* velocity, WalkerWork* ww) {
    const int limit = WalkerIsDark(ww) ? 220 : 160;
    // The old value is compared, so from 0 with a limit of 160 the action holds for 161 calls and
    // stands the walker up on the next.
    if (ww->actionTimer++ > limit) {
        PlayerStand(work, velocity, ww);
        return;
    }
    if (ww->modelKind == WalkerKindVorbex) {
        const MotionLinkRow* cannon = PlayerMotionRow(&ww->motion, 130);
        // Held past the end of the row: 30 frames give 32. WalkerSpecialTimers raises the cannon
        // only below its top of 29 and does not lower it in mode 65, so the value stays put.
        ww->cannonFrame = static_cast<float>(cannon ? PlayerMotionFrames(cannon) : 1) + 2.0f;
    }
}

void WalkerSpecialTimers(TaskWork* work, WalkerWork* ww) {
    // Glow and cannon freeze during a victory pose, so a value set as the pose starts is kept
    // until it ends.
    if (!WalkerSpecialStage() || WalkerPosing()) return;
    const int p = ww->playerNumber & 1;
    // The glow takes 40 frames to rise from 0 to 1 and half as long to fade back.
    if (SpecialAttackLevel[p][1]) ww->specialGlow = StepFloatToward(ww->specialGlow, 1.0f, 0.025f);
    else if (!WalkerPosing()) ww->specialGlow = StepFloatToward(ww->specialGlow, 0.0f, 0.05f);
    if (ww->modelKind != WalkerKindVorbex) return;
    const MotionLinkRow* cannon = PlayerMotionRow(&ww->motion, 130);
    // The last frame of the row, 29 for a row of 30; without the row it is 0 and the cannon stays
    // folded.
    const float top = static_cast<float>(cannon ? PlayerMotionFrames(cannon) : 1) - 1.0f;
    if (SpecialAttackLevel[p][2]) {
        if (ww->cannonFrame < top) ww->cannonFrame = StepFloatToward(ww->cannonFrame, top, 0.1f);
    } else if (!WalkerPosing() && work->mode != 65) {
        // Folds the cannon back once the level 3 flag is spent, but not in mode 65, where the
        // laser needs it out.
        ww->cannonFrame = StepFloatToward(ww->cannonFrame, 0.0f, 0.1f);
    }
}
