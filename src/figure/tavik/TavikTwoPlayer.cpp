// The speed family's two-player specials: the offer of the highest level
// earned, the speed-up, the wind cutter, the time stop and the pink girl's
// flash, each a small task; the metal double is never offered one.
#include "src/figure/tavik/TavikInternal.h"
#include "src/figure/tavik/TwoPlayerShared.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/TwoPlayerEffects.h"
#include "src/adx/Bgm.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

// Offers a player the highest special level earned and runs the specials, mostly as frame-counting
// tasks. The offer passes on an action number; each start function spends its level and, except
// for the speed-up, asks for a task whose work names the players and counts frames. The step
// functions end their task when the count runs out or the opponent is gone, and the destructors of
// the time stop and the flash give the opponent back what was taken. YsaFlashOwner records a
// running flash and holds back the pink girl's offer until that task's destructor clears it.
Task* YsaFlashOwner = nullptr;

namespace {

// The wind cutter's work: first the opponent, second the owner; the time
// stop's: first the owner, second the opponent; the flash's: first the opponent.
using TavikSpecialWork = TwoPlayerWork;

bool TavikHasLevels(int p) { return p == 0 || p == 1; }

// Levels count from 1 and the array from 0, so spending level 3 clears index 2, which the offer
// tests for 1.
void TavikLevelSpent(int p, int level) {
    if (TavikHasLevels(p)) SpecialAttackLevel[p][level - 1] = 0;
}

void TavikSpecialVoice(int voice) {
    if (voice) VoiceRequest(2, voice);
}

// The time stop's hold on a player: its action machine and the world stand.
void TavikStopBit(int player, bool on) {
    const auto bit = static_cast<std::uint8_t>(1u << (player & 7));
    if (on) {
        FrozenPlayersMask |= bit;
        GameFreeze |= bit;
    } else {
        // The inversion works on a promoted int, so the cast cuts it back to eight bits: for
        // player 1 the mask is 0xFD and the other players' bits stay.
        FrozenPlayersMask &= static_cast<std::uint8_t>(~bit);
        GameFreeze &= static_cast<std::uint8_t>(~bit);
    }
}

void TavikCutterHit(const TavikSpecialWork& w) {
    TaskWork* opponent = TwoPlayerWorkOf(w.first);
    CharacterWork* ocw = TwoPlayerCharacterOf(w.first);
    const CharacterWork* owner = TwoPlayerCharacterOf(w.second);
    if (!opponent || !ocw || !owner) return;
    if (!TwoPlayerMode) {
        // In a one-player game an opponent at or above its run speed is not hurt, and no control
        // lock follows.
        if (ocw->localVelocity.x < ocw->physics.runSpeed) opponent->flags |= PlayerStatusHurt;
        return;
    }
    if (opponent->mode == 87) return;
    opponent->flags |= PlayerStatusHurt;
    int lock = 0;
    // Catch-up level 5 wins over the costume: 300 frames of lock instead of 180. With neither, the
    // lock stays 0 and the hit brings no lock and no stars.
    if (CatchUpLevel2P(w.second) == 5) lock = 300;
    else if (owner->costume == 1 && owner->modelKind == TavikKindLead) lock = 180;
    if (lock) {
        ocw->controlLockTimer = static_cast<std::uint16_t>(lock);
        ConfuStarCreate(w.first);
    }
}

} // namespace

// ---- The offer -------------------------------------------------------------------------------

int TavikOfferSpecials(TaskWork* work, CharacterWork* cw) {
    const int p = cw->playerNumber;
    if (!TavikHasLevels(p) || cw->modelKind == TavikKindMetal || SpecialAttackNotice[p] > 0 || TwoPlayerStageEnding())
        return 0;
    // A one-player game has specials only against the rival of stage 42.
    if (!TwoPlayerMode && TavikStage() != 42) return 0;
    if (work->mode != 0 && work->mode != 1) return 0;
    const std::uint8_t* level = SpecialAttackLevel[p];
    if (level[2] == 1) {
        // The pink girl waits for a recorded flash to end, the others for any hold on another
        // player: for player 0 the mask keeps 0xFE, so a player's own bit does not block.
        const bool blocked = cw->modelKind == TavikKindPink
                                 ? YsaFlashOwner != nullptr
                                 : (FrozenPlayersMask & static_cast<std::uint8_t>(~(1u << p))) != 0;
        if (!blocked) TavikOffer(cw, 86);
        // A blocked level 3 still returns 1, so the lower levels are not offered in its place.
        return 1;
    }
    if (level[1] == 1) {
        TavikOffer(cw, 85);
        return 1;
    }
    if (level[0] == 1) {
        TavikOffer(cw, 84);
        return 1;
    }
    return 0;
}

// ---- Speed-up --------------------------------------------------------------------------------

void Tavik2PSpeedUpStart(CharacterWork* cw, TaskWork* work) {
    const int p = cw->playerNumber;
    // The boost is tried first whatever the mode; the speed doubles only if it returned true and
    // the player is in mode 1. The level is spent either way.
    if (PlayerSpeedUpBoost(p, 4.0f, 2.5f, 2.5f) && work->mode == 1) cw->localVelocity.x *= 2.0f;
    EctoplasmAuraCreate(p);
    TavikLevelSpent(p, 1);
    TavikSpecialVoice(cw->modelKind == TavikKindLead    ? 0x5F1
                      : cw->modelKind == TavikKindPink  ? 0xA73
                      : cw->modelKind == TavikKindRival ? 0x5F0
                                                        : 0);
    VibRequestByTime(p, 2, 59, 32);
}

// ---- Wind cutter -----------------------------------------------------------------------------

void Tavik2PWindCutterStart(CharacterWork* cw, TaskWork*) {
    const int p = cw->playerNumber;
    if (Task* task = TwoPlayerTask(3, "Tavik2PWindCutterMan", Tavik2PWindCutterMan)) {
        TavikSpecialWork* w = TwoPlayerWorkIn(task);
        w->first = static_cast<std::uint8_t>(TwoPlayerOpponent(p));
        w->second = static_cast<std::uint8_t>(p);
        task->destructor = EmptyFunc;
    }
    TavikLevelSpent(p, 2);
    int voice = 0, row = -1;
    if (cw->characterId == 0) {
        row = 118;
        if (cw->modelKind == TavikKindLead) voice = 0x5F3;
        else if (cw->modelKind == TavikKindPink) voice = VoiceLanguage == 0 ? 0xA68 : 0xA75;
    } else if (cw->characterId == 1) {
        row = 182;
        if (cw->modelKind == TavikKindRival) voice = 0x5F2;
    }
    if (row >= 0) PlayerStartVictoryPose(p, row);
    TavikSpecialVoice(voice);
}

// Counts up from the zeroed work: the effect and its sound start at 20, the hit comes at 40 and
// the task goes after 60. A missing opponent or a clock below 60 frames ends it early.
void Tavik2PWindCutterMan(Task* task) {
    TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w || ClockFrameCount < 60 || !TwoPlayerWorkOf(w->first) || w->counter >= 60) {
        TaskMarkFree(task);
        return;
    }
    ++w->counter;
    const CharacterWork* owner = TwoPlayerCharacterOf(w->second);
    if (!owner) return;
    if (w->counter == 20) {
        switch (owner->modelKind) {
        // The argument order differs: this effect takes the opponent first, the other two take the
        // owner first.
        case TavikKindLead: WindCutterEffectCreate(w->first, w->second); break;
        case TavikKindRival: VorraSpearCreate(w->second, w->first); break;
        case TavikKindPink: StormingHeartCreate(w->second, w->first, 0.72f); break;
        default: break;
        }
        const int sound = owner->characterId == 0 ? 0x200F : owner->characterId == 1 ? 0x2010 : 0;
        if (sound) SeRequestTimed(sound, PlayerTaskWorks[w->second], 1, 0, 60);
    } else if (w->counter == 40) {
        TavikCutterHit(*w);
    }
}

// ---- Time stop -------------------------------------------------------------------------------

void Tavik2PTimeStopStart(CharacterWork* cw, TaskWork*) {
    const int p = cw->playerNumber;
    const int o = TwoPlayerOpponent(p);
    Task* task = TwoPlayerTask(2, "Tavik2PTimeStopMan", Tavik2PTimeStopMan);
    if (task) {
        // The hold is set only with a task whose end releases it.
        TavikStopBit(o, true);
        TavikSpecialWork* w = TwoPlayerWorkIn(task);
        w->first = static_cast<std::uint8_t>(p);
        w->second = static_cast<std::uint8_t>(o);
        // Starting from 1, with a duration of 600 and no mashing, the 600th step finds the count
        // at 600 and ends the task.
        w->counter = 1;
        const int base = cw->modelKind == TavikKindRival && cw->costume == 1 ? 300 : 600;
        // Catch-up level 3 adds 600 frames and level 6 adds 1200: a base of 300 becomes 900 or
        // 1500, a base of 600 becomes 1200 or 1800.
        w->duration = static_cast<std::uint16_t>(TwoPlayerDuration(base, CatchUpLevel2P(p), TavikLongerLevels));
        task->displayOverFade = Tavik2PTimeStopDisplay;
        task->destructor = Tavik2PTimeStopEnd;
    }
    TimeStopEffectCreate(p);
    if (cw->modelKind == TavikKindLead) {
        // The sound is tied to the task so that the destructor can stop it; without a task none is
        // started.
        if (task) SeRequestTimed(0x2013, task, 1, 0, 600);
        TavikSpecialVoice(0x5F5);
        PlayerStartVictoryPose(p, 118);
    } else if (cw->modelKind == TavikKindRival) {
        if (task) SeRequest(0x200D, task, 1, 0);
        TavikSpecialVoice(0x5F4);
        PlayerStartVictoryPose(p, 182);
    }
    TavikLevelSpent(p, 3);
}

void Tavik2PTimeStopMan(Task* task) {
    TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) {
        TaskMarkFree(task);
        return;
    }
    // The held player's mashing shortens the stop: a press adds 5 before the usual step of 1, so
    // that frame counts as 6.
    w->counter = static_cast<std::uint16_t>(w->counter + TwoPlayerMash(w->second));
    if (!TwoPlayerCount(w->counter, w->second, w->duration)) TaskMarkFree(task);
}

void Tavik2PTimeStopEnd(Task* task) {
    TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) return;
    TavikStopBit(w->second, false);
    // The sounds follow this task: none may outlive it, whoever the opponent is.
    SeStopByOwner(task);
}

void Tavik2PTimeStopDisplay(Task* task) {
    const TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w || TwoPlayerPoseShown() || !TwoPlayerOnScreenOf(w->second)) return;
    // Both numbers widen to int before the subtraction, so a mashed count past the duration goes
    // negative and shows as 0 instead of wrapping.
    TwoPlayerCoverDraw(w->second, 0xFF808080u, 16, true, TwoPlayerSecondsLeft(w->duration - w->counter));
}

// ---- The pink girl's flash -------------------------------------------------------------------

void Ysa2PFlashStart(CharacterWork* cw, TaskWork*) {
    const int p = cw->playerNumber;
    Task* task = TwoPlayerTask(2, "Ysa2PYsaFlashMan", Ysa2PYsaFlashMan);
    if (!task) {
        TavikLevelSpent(p, 3);
        return;
    }
    TavikSpecialWork* w = TwoPlayerWorkIn(task);
    w->first = static_cast<std::uint8_t>(TwoPlayerOpponent(p));
    w->counter = 0;
    w->duration = static_cast<std::uint16_t>(TwoPlayerDuration(1200, CatchUpLevel2P(p), TavikLongerLevels));
    task->destructor = Ysa2PFlashEnd;
    SeRequestTimed(0x2013, task, 1, 0, 600);
    TavikSpecialVoice(0xA70);
    PlayerStartVictoryPose(p, 118);
    KissHeartCreate(p);
    if (!YsaFlashOwner) YsaFlashOwner = task;
    TavikLevelSpent(p, 3);
}

void Ysa2PYsaFlashMan(Task* task) {
    TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) {
        TaskMarkFree(task);
        return;
    }
    // Mashing counts only past 20, so until then the count climbs by 1 and cannot jump over this
    // test.
    if (w->counter == 20) {
        TwoPlayerControls(w->first, false);
        task->displayLate = Ysa2PFlashDisplay;
    } else if (w->counter > 20) {
        w->counter = static_cast<std::uint16_t>(w->counter + TwoPlayerMash(w->first));
    }
    // The 20 frames of lead-in are added to the limit so that they do not eat into the duration:
    // 1200 ends at a count of 1220.
    if (!TwoPlayerCount(w->counter, w->first, w->duration + 20)) TaskMarkFree(task);
}

void Ysa2PFlashEnd(Task* task) {
    if (const TavikSpecialWork* w = TwoPlayerWorkIn(task); w && !TwoPlayerStageEnding()) TwoPlayerControls(w->first, true);
    SeStopByOwner(task);
    // Another flash's record must stay, or the offer would open while that one still runs.
    if (YsaFlashOwner == task) YsaFlashOwner = nullptr;
}

void Ysa2PFlashDisplay(Task* task) {
    const TavikSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) return;
    TwoPlayerCoverDraw(w->first, 0xFF80556Cu, 33, true, TwoPlayerSecondsLeft(w->duration - w->counter));
}
