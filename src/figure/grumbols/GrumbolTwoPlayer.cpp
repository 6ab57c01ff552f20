// The treasure hunters' two-player specials (the earthquake, the earthflame,
// the power flash) and the sunglasses, each a small task. The durations, the
// mash and the cover are the speed family's (TwoPlayerShared.h).
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/TwoPlayerShared.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/TwoPlayerEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cmath>

// Indexed by the caster. While an entry is set, GrumbolOfferSpecials shows no power flash icon for
// that player; GrumbolPowerFlashEnd clears it.
Task* PowerFlashOwner[2] = {nullptr, nullptr};

namespace {

// The work of the four tasks: first the opponent (earthquake, power flash),
// the caster (earthflame) or the player (sunglasses); second the caster's
// model kind (earthquake, power flash) or the opponent (earthflame).
using GrumbolSpecialWork = TwoPlayerWork;

// Levels count from 1 and the array from 0, so level 3 clears entry 2. Other player numbers are
// ignored.
void GrumbolLevelSpent(int p, int level) {
    if (p == 0 || p == 1) SpecialAttackLevel[p][level - 1] = 0;
}

// A voice of the specials: a speaker of class 3 first cuts off what the two
// voice channels play unless it is a line of class 0 to 2, and speaks with
// priority 3; any other with priority 2.
void GrumbolSpecialVoice(const TaskWork* speaker, int voice) {
    if (!voice) return;
    if (speaker && speaker->objectClass == 3) {
        for (int channel = 0; channel < 2; ++channel) {
            const VoiceChannel* c = MusicWork ? &MusicWork->voices[channel] : nullptr;
            // A channel also gets the stop when it has no request or when MusicWork is null.
            if (!(c && c->requested >= 0 && c->priority <= 2)) VoiceStop(channel);
        }
        VoiceRequest(3, voice);
    } else {
        VoiceRequest(2, voice);
    }
}

// The pose row and voice of a special by character and model kind.
struct GrumbolPose {
    int row, voice;
};
// The character picks the row and the model kind the voice, so an unlisted model of character 4 or
// 5 still poses, but silently. Row -1 means no pose at all.
GrumbolPose GrumbolPoseOf(const CharacterWork* cw, int grumbolRow, int grumbolVoice, int ulvaiVoice, int zirraRow,
                          int zirraVoice) {
    if (cw->characterId == 4) {
        return {grumbolRow, cw->modelKind == GrumbolKind ? grumbolVoice : cw->modelKind == UlvaiKind ? ulvaiVoice : 0};
    }
    if (cw->characterId == 5) return {zirraRow, cw->modelKind == ZirraKind ? zirraVoice : 0};
    return {-1, 0};
}

// The caster's pose with its voice, when its character has one.
void GrumbolSpecialPose(const TaskWork* work, const CharacterWork* cw, const GrumbolPose& pose) {
    // Without a pose row the voice is dropped too.
    if (pose.row < 0) return;
    PlayerStartVictoryPose(cw->playerNumber, pose.row);
    GrumbolSpecialVoice(work, pose.voice);
}

// Action 64 lies between the two ranges and does not count as digging; the earthquake's caster
// uses it.
bool GrumbolDigging(int action) { return (action >= 61 && action <= 63) || (action >= 65 && action <= 67); }

void GrumbolFlameHit(const GrumbolSpecialWork& w, const CharacterWork* caster) {
    TaskWork* ow = TwoPlayerWorkOf(w.second);
    CharacterWork* ocw = TwoPlayerCharacterOf(w.second);
    if (!ow || !ocw) return;
    if (TwoPlayerMode) {
        if (GrumbolDigging(ow->mode)) return;
        // A digging player escapes the flame altogether. Otherwise the hurt flag comes with
        // dizziness, 720 for a Vorra0Kind caster and 600 for others, and that caster also creates
        // the stars twice.
        ow->flags |= PlayerStatusHurt;
        const bool strong = caster->modelKind == Vorra0Kind;
        ocw->confusionTimer = strong ? 720 : 600;
        ConfuStarCreate(w.second);
        if (strong) ConfuStarCreate(w.second);
        return;
    }
    // A computer rival is hit only while slow, not digging nor gliding, and
    // not in a controlled stand.
    const KwVector& v = ocw->localVelocity;
    // The speed includes the vertical part, so a rival falling at jogSpeed or faster is spared as
    // well.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) >= ocw->physics.jogSpeed) return;
    if (GrumbolDigging(ow->mode) || ow->mode == 59) return;
    if (ocw->motion.currentRow == 23) {
        // A player number outside the pad records counts as a centred stick, which spares a rival
        // in row 23. In that row the hit lands only with the stick moved, controlLockTimer running
        // and both flag bits clear.
        const float stick = w.second < PadRecordCount ? StickStrength[w.second] : 0.0f;
        if ((ow->flags & 0x4000) || stick == 0.0f || (ow->flags & 0x2000) || ocw->controlLockTimer == 0) return;
    }
    // A computer rival gets the hurt flag alone, without confusionTimer or stars.
    ow->flags |= PlayerStatusHurt;
}

std::uint32_t GrumbolFlashColour(int modelKind) {
    switch (modelKind) {
    case ZirraKind: return 0xFF90506Cu;
    case UlvaiKind: return 0xFF609868u;
    case Vorra0Kind: return 0xFF508080u;
    default: return 0xFF987060u;
    }
}

} // namespace

// ---- Offers ----------------------------------------------------------------------------------

int GrumbolOfferSpecials(TaskWork* work, CharacterWork* cw) {
    const int p = cw->playerNumber;
    if ((p != 0 && p != 1) || SpecialAttackNotice[p] > 0 || TwoPlayerStageEnding()) return 0;
    if (work->mode != 0 && work->mode != 1) return 0;
    const std::uint8_t* level = SpecialAttackLevel[p];
    // The third level hides the lower two. It returns 1 even while this player's flash is still
    // running and no icon is pushed.
    if (level[2] == 1) {
        if (!PowerFlashOwner[p]) PlayerPushIcon(cw, 85);
        return 1;
    }
    // The higher level wins when both are ready, so 84 comes before 83.
    const int code = level[1] == 1 ? 84 : level[0] == 1 ? 83 : 0;
    if (!code) return 0;
    PlayerPushIcon(cw, code);
    return 1;
}

void GrumbolOfferSunglasses(TaskWork* work, CharacterWork* cw) {
    const int p = cw->playerNumber;
    // The range check keeps the shift within the bits of the mask, and a player already wearing
    // the glasses gets no second offer.
    if (work->mode != 0 || p < 0 || p > 7 || (SunglassesMask & (1u << p))) return;
    // Other characters get 0 here, so the test below fails for them whatever upgrades they hold.
    const std::uint32_t upgrade = cw->characterId == 4 ? 0x800u : cw->characterId == 5 ? 0x4000000u : 0u;
    if (cw->upgradeBits & upgrade) PlayerPushIcon(cw, 82);
}

// ---- Earthquake ------------------------------------------------------------------------------

void GrumbolEarthquakeStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const int p = cw->playerNumber;
    // Spent before the task is made, so the level is gone even if no task could be had.
    GrumbolLevelSpent(p, 1);
    Task* task = TwoPlayerTask(3, "Grumbols2PEarthquakeMan", Grumbols2PEarthquakeMan);
    if (!task) return;
    GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    w->first = static_cast<std::uint8_t>(TwoPlayerOpponent(p));
    w->second = static_cast<std::uint8_t>(cw->modelKind);
    // The effect on the opponent lives in the destructor; the task itself only counts 60 frames as
    // the delay before it.
    task->destructor = GrumbolEarthquakeEnd;
    // In the air the quake still runs; only the caster's action stays.
    if (!(work->flags & (PlayerStatusGround | PlayerStatusGroundFollow))) return;
    // Characters other than 4 get row 178 here instead of the -1 of GrumbolPoseOf, because the row
    // is stored unsigned below and has no test for a missing pose.
    const GrumbolPose pose = cw->characterId == 4 ? GrumbolPoseOf(cw, 138, 1246, 2721, 178, 1247)
                                                  : GrumbolPose{178, cw->modelKind == ZirraKind ? 1247 : 0};
    GrumbolSpecialVoice(work, pose.voice);
    if (work->flags & PlayerStatusHolding) PlayerDropHeldObject(work, cw);
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    // Both the local and the world velocity are cleared, so the caster stands still in the pose.
    // The world one may be absent.
    if (velocity) PlayerVelocityOf(velocity)->velocity = {0.0f, 0.0f, 0.0f};
    work->mode = 64;
    cw->motion.requestedRow = static_cast<std::uint16_t>(pose.row);
    cw->motion.nextRow = 0;
    work->flags &= static_cast<std::uint16_t>(~0x2500u);
}

void Grumbols2PEarthquakeMan(Task* task) {
    GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // Also ends when the opponent is gone, in which case the destructor finds no work and does
    // nothing.
    if (!w || !TwoPlayerWorkOf(w->first) || w->counter >= 60) {
        TaskMarkFree(task);
        return;
    }
    ++w->counter;
}

void GrumbolEarthquakeEnd(Task* task) {
    const GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // A stage start, a stage end or a pose frees it quietly; so does an
    // opponent gone from the player arrays (a restart, the stage teardown).
    if (!w || ClockFrameCount < 60 || StageCleared == 1 || TwoPlayerPoseShown()) return;
    const int opponent = w->first;
    TaskWork* ow = TwoPlayerWorkOf(opponent);
    CharacterWork* ocw = TwoPlayerCharacterOf(opponent);
    if (!ow || !ocw) return;
    // The player arrays may hold more entries than there are camera blocks, so the index is
    // checked separately.
    if (opponent < CameraBlockCount) {
        CameraBlock& camera = CameraBlocks[opponent];
        camera.shakeMode = 1;
        camera.shakeTimer = 60;
        camera.shakeAmplitude = 3.0f;
    }
    // Only an opponent on the ground is thrown down, with no push, and locked for 300 or 120. One
    // in the air still gets the shaking camera, the sound and the vibration.
    if (ow->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) {
        const KwVector still{0.0f, 0.0f, 0.0f};
        PlayerBlowAway(opponent, &still);
        ocw->forcedActionParam = 123;
        ocw->controlLockTimer = w->second == Vorra0Kind ? 300 : 120;
    }
    SeRequestTimed(0x2011, ow, 1, 0, 60);
    VibRequestByTime(opponent, 7, 36, 48);
    // The opponent's opponent is the caster, who feels a shorter request of their own.
    VibRequest(TwoPlayerOpponent(opponent), 0, 15, 5);
}

// ---- Earthflame ------------------------------------------------------------------------------

void GrumbolEarthflameStart(TaskWork* work, CharacterWork* cw) {
    const int p = cw->playerNumber;
    if (Task* task = TwoPlayerTask(3, "Grumbols2PEarthflameMan", Grumbols2PEarthflameMan)) {
        GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
        // The reverse of the earthquake: first is the caster and second the opponent, which the
        // task function and the destructor rely on.
        w->first = static_cast<std::uint8_t>(p);
        w->second = static_cast<std::uint8_t>(TwoPlayerOpponent(p));
        task->display = EmptyFunc;
        task->destructor = GrumbolEarthflameEnd;
        GrumbolSpecialPose(work, cw, GrumbolPoseOf(cw, 134, 1248, 2722, 176, 1249));
    }
    // Outside the block on purpose of the rule shared by all three specials: the level is spent
    // whether or not a task was made.
    GrumbolLevelSpent(p, 2);
}

void Grumbols2PEarthflameMan(Task* task) {
    GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // Dizziness of 600 from the hit at count 25 runs to 625, the limit here. A cleared stage or a
    // missing opponent ends the task sooner.
    if (!w || ClockFrameCount < 60 || !TwoPlayerWorkOf(w->second) || w->counter >= 625 || StageCleared == 1) {
        TaskMarkFree(task);
        return;
    }
    // Raised before the switch, so the cases count calls from 1. If the caster is gone the count
    // goes on, but nothing more happens.
    ++w->counter;
    TaskWork* cwork = TwoPlayerWorkOf(w->first);
    const CharacterWork* caster = TwoPlayerCharacterOf(w->first);
    if (!caster) return;
    switch (w->counter) {
    // Character 5 starts its black wave at count 3 and character 4 its thunder at 20, yet both hit
    // at 25. Each effect tests the character, so the other one passes through its step unchanged.
    case 3:
        if (caster->characterId == 5) {
            if (BlackWaveGenerator* g = BlackWaveGeneratorOf(BlackWaveCreate())) {
                g->attacker = w->first;
                g->victim = w->second;
                g->wavesLeft = 11;
                EffectTargetCentre(w->second, &g->position);
            }
            if (caster->modelKind == Vorra0Kind) SeRequest(0x201C, cwork, 1, 0);
            else SeRequestTimed(0x2013, cwork, 1, 0, 60);
        }
        break;
    case 20:
        if (caster->characterId == 4) {
            ThunderCreate(w->second);
            SeRequestTimed(0x2012, cwork, 1, 0, 60);
        }
        break;
    case 25: GrumbolFlameHit(*w, caster); break;
    case 80:
        // The opponent complains only if the hit really left them dizzy; one who was digging at
        // count 25 stays silent unless dizzy from something else.
        if (const CharacterWork* ocw = TwoPlayerCharacterOf(w->second); ocw && ocw->confusionTimer > 0) {
            const int voice = ocw->modelKind == GrumbolKind ? 1296 : ocw->modelKind == ZirraKind ? 1297 : 0;
            GrumbolSpecialVoice(TwoPlayerWorkOf(w->second), voice);
        }
        break;
    default: break;
    }
}

void GrumbolEarthflameEnd(Task* task) {
    const GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // Taking the dizziness away is safe whenever the opponent is still there.
    if (w && PlayerTaskAt(w->second)) {
        // Runs for an early end as well, so a stage cleared halfway does not leave the opponent
        // dizzy.
        if (CharacterWork* ocw = PlayerCharacterWorks[w->second]) ocw->confusionTimer = 0;
    }
}

// ---- Power flash -----------------------------------------------------------------------------

void GrumbolPowerFlashStart(TaskWork* work, CharacterWork* cw) {
    const int p = cw->playerNumber;
    if (Task* task = TwoPlayerTask(2, "Grumbols2PPowerFlashMan", Grumbols2PPowerFlashMan)) {
        GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
        w->first = static_cast<std::uint8_t>(TwoPlayerOpponent(p));
        w->second = static_cast<std::uint8_t>(cw->modelKind);
        w->counter = 0;
        // The lasting time before the catch-up level is applied: 1800 for Vorra0Kind, 300 for
        // ZirraKind in costume 1, and 600 for the rest.
        const int base = cw->modelKind == Vorra0Kind                      ? 1800
                         : cw->modelKind == ZirraKind && cw->costume == 1 ? 300
                                                                          : 600;
        w->duration = static_cast<std::uint16_t>(TwoPlayerDuration(base, CatchUpLevel2P(p), GrumbolLongerLevels));
        task->destructor = GrumbolPowerFlashEnd;
        if (p == 0 || p == 1) PowerFlashOwner[p] = task;
        GrumbolSpecialPose(work, cw, GrumbolPoseOf(cw, 134, 1250, 2723, 176, 1251));
    }
    GrumbolLevelSpent(p, 3);
}

void Grumbols2PPowerFlashMan(Task* task) {
    GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) {
        TaskMarkFree(task);
        return;
    }
    // The first 20 counts are a lead-in with the opponent still in control. The controls, the
    // cover and the sound all change together at exactly 20.
    if (w->counter == 20) {
        TwoPlayerControls(w->first, false);
        task->displayOverFade = GrumbolPowerFlashDisplay;
        SeRequestTimed(w->second == Vorra0Kind ? 0x201D : 0x2014, task, 1, 0, w->duration);
    } else if (w->counter > 20) {
        // Mashing pushes the count forward and so shortens the flash. It counts only after 20, so
        // it cannot jump over the step that starts the effect.
        w->counter = static_cast<std::uint16_t>(w->counter + TwoPlayerMash(w->first));
    }
    // The lead-in is added to the limit: a duration of 600 ends at 620.
    if (!TwoPlayerCount(w->counter, w->first, w->duration + 20)) TaskMarkFree(task);
}

void GrumbolPowerFlashEnd(Task* task) {
    // The controls are not handed back while the stage is ending.
    if (const GrumbolSpecialWork* w = TwoPlayerWorkIn(task); w && !TwoPlayerStageEnding())
        TwoPlayerControls(w->first, true);
    // The sound was requested with the task as its owner, so this stops the flash's sound when it
    // ends early.
    SeStopByOwner(task);
    // The work holds the opponent and the model kind but not the caster, so both entries are
    // searched for this task. Comparing the pointer leaves the other player's flash alone.
    for (Task*& owner : PowerFlashOwner) {
        if (owner == task) owner = nullptr;
    }
}

void GrumbolPowerFlashDisplay(Task* task) {
    const GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w || !TwoPlayerOnScreenOf(w->first)) return;
    TwoPlayerCoverDraw(w->first, GrumbolFlashColour(w->second), 33, false,
                       TwoPlayerSecondsLeft(w->duration - w->counter));
}

// ---- Sunglasses ------------------------------------------------------------------------------

void GrumbolSunglassesStart(TaskWork* work, CharacterWork* cw) {
    cw->actionIcon = 0;
    // The pose is set before the task is requested, so the player still makes the gesture if no
    // task is available.
    work->mode = 53;
    cw->motion.requestedRow = static_cast<std::uint16_t>(cw->characterId == 4 ? 135 : 177);
    cw->motion.nextRow = 0;
    work->flags &= static_cast<std::uint16_t>(~0x2500u);
    Task* task = TwoPlayerTask(2, "GrumbolsSunglassesMan", GrumbolsSunglassesMan);
    if (!task) return;
    TwoPlayerWorkIn(task)->first = static_cast<std::uint8_t>(cw->playerNumber);
    task->displayOverFade = GrumbolSunglassesDisplay;
    task->destructor = GrumbolSunglassesEnd;
}

void GrumbolsSunglassesMan(Task* task) {
    GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // Without work p is -1, and the test of w comes first below, so that number is not used for a
    // lookup.
    const int p = w ? w->first : -1;
    Task* player = w ? PlayerTaskAt(p) : nullptr;
    if (!w || !TwoPlayerWorkOf(p) || !player) {
        TaskMarkFree(task);
        return;
    }
    GrumbolsWork* gw = GrumbolsWorkOf(player);
    const int before = w->counter++;
    // The glasses wait 31 calls, then turn by 0x400 each. From 0 to 0x2000 takes eight steps, so
    // the tint bit is first set on the 39th call.
    if (before > 30) {
        gw->sunglassesAngle = StepAngleToward(0x2000, 0x400, gw->sunglassesAngle);
        if (gw->sunglassesAngle == 0x2000) SunglassesMask |= static_cast<std::uint8_t>(1u << (p & 7));
    }
    // JumpPressed is read for players 0 and 1 only; others lose the glasses through the stage end
    // or the result screen.
    const bool jumped = (p == 0 || p == 1) && JumpPressed[p];
    if (jumped || StageCleared || ResultRunning) {
        // The tint goes in this frame, not when the task is freed in the next.
        SunglassesMask &= static_cast<std::uint8_t>(~(1u << (p & 7)));
        TaskMarkFree(task);
    }
}

void GrumbolSunglassesEnd(Task* task) {
    const GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    if (!w) return;
    // Cleared here too, because the task can also end by the missing-player path, which leaves the
    // mask as it was.
    SunglassesMask &= static_cast<std::uint8_t>(~(1u << (w->first & 7)));
    // The angle goes back to 0 only if the player still exists, so the next pair starts turning
    // from the beginning.
    if (TwoPlayerWorkOf(w->first)) {
        if (Task* player = PlayerTaskAt(w->first)) GrumbolsWorkOf(player)->sunglassesAngle = 0;
    }
    SeRequest(0x200F, nullptr, 0, 0);
}

void GrumbolSunglassesDisplay(Task* task) {
    const GrumbolSpecialWork* w = TwoPlayerWorkIn(task);
    // The bit is set only once the glasses are fully in place, so the screen is not tinted while
    // they are being put on.
    if (!w || !(SunglassesMask & (1u << (w->first & 7))) || TwoPlayerPoseShown() || !TwoPlayerOnScreenOf(w->first))
        return;
    const CharacterWork* cw = TwoPlayerCharacterOf(w->first);
    const std::uint32_t colour = cw && cw->characterId == 5 ? 0x80006000u : 0x80000060u;
    // Passes -1 where the power flash passes its seconds left, since the glasses have no time
    // limit.
    TwoPlayerCoverDraw(w->first, colour, 37, true, -1);
}
