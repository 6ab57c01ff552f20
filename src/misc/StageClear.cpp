// The stage clear and the victory set-up.
#include "src/misc/Misc.h"

#include "src/Camera/Camera.h"

#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/BossSeries.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "src/task/Task.h"

#include <cmath>

// Ends a stage and sets up the scene that shows the result. StageClear takes away control, pause
// and clock, counts a two-player bout, and then starts the result or requests the stage's end;
// StageFailEnd takes the failing route without a result. VictorySetup places the players, gives
// them their poses, and starts the camera motion and the voice. StageCleared and ResultRunning are
// the shared guards: once either is set, StageClear does nothing more. VictorySetup reads the bout
// count that StageClear raises, so its voice fits a bout only after that bout is counted.
std::int32_t LastWinnerCharacter = -1;

namespace {

// The result's camera: FIX2 pushed one level above the player's top (refused at the
// top level), and no adjust at the new top.
void StageClearCameraFix(int player) {
    CameraPushMode(player, CamFix2);
    // The top level is read after the push, so the adjust lands on the new level; after a refused
    // push it changes the level that was already on top.
    CameraSetAdjust(player, CameraTopLevel(player), AdjNone);
}

// Rotation is in 1/65536 of a turn, so -32768 is half a turn. The row with stage 91 ends the
// table.
struct StageVictoryRow {
    std::int16_t stage;
    std::int16_t rotation;
    float x, y, z;
};
constexpr StageVictoryRow StageVictoryRows[] = {
    {3, -32768, 10915.0f, -1854.0f, 11055.0f},
    {48, -32768, 0.0f, 40.0f, -25.0f},
    {91, 0, 0, 0, 0},
};

// Forward and side are measured in the base player's own frame and turned by its yaw; rotation is
// added to that yaw, -16384 being a quarter turn.
struct VictoryOffset {
    float forward, side;
    std::int32_t rotation;
};
// Winner and partner offsets per model kind 0..16.
constexpr VictoryOffset VictoryOffsetWinner = {0.0f, 0.0f, -16384};
constexpr VictoryOffset VictoryOffsetPartner = {8.0f, -12.0f, -16384};

// The player takes its pose row (54 the victory pose, 85 waiting) on its next update.
void StageClearMark(int player, int row) {
    if (player < 0 || player > 1 || !PlayerTaskAt(player)) return;
    PlayerVictoryMark(player, row);
}

// Turns the offset by the base yaw, with yaw 0x4000 as angle zero. The partner offset (8, -12)
// gives x - 8 and z - 12 at yaw 0x4000, but x - 12 and z + 8 at yaw 0.
void StageClearOffsetPlace(int player, const TaskWork& base, const VictoryOffset& o, float drop) {
    const double theta = static_cast<double>(0x4000 - base.rotation[1]) * (2.0 * 3.14159265358979323846 / 65536.0);
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    const float p[3] = {base.position.x - (o.forward * c - o.side * s), base.position.y - drop,
                        base.position.z + (o.side * c + o.forward * s)};
    PlayerPlace(player, p, base.rotation[1] + o.rotation);
}

// Places player 0 from the table, or at its end position when the stage has no row, and then
// derives player 1's place from where player 0 stands.
void StageVictoryPlacement() {
    ResultRunning = 1;
    const int stage = static_cast<std::int16_t>(StageNumber);
    const StageVictoryRow* row = nullptr;
    for (const StageVictoryRow* r = StageVictoryRows; r->stage != 91; ++r) {
        if (r->stage == stage) row = r;
    }
    if (row) {
        const float p[3] = {row->x, row->y, row->z};
        PlayerPlace(0, p, row->rotation);
    } else {
        PlayerSetEndPos(0);
    }
    Task* t0 = PlayerTaskAt(0);
    if (t0 && t0->work) {
        // A copy, so that both offsets are measured from this pose although the last placement
        // moves player 0 itself.
        const TaskWork base = *t0->work;
        StageClearOffsetPlace(1, base, VictoryOffsetPartner, 0.0f);
        StageClearMark(0, 85);
        StageClearMark(1, 85);
        FullScreenFlag = 1;
        VictoryCameraMotionStart(0, -1, -1, 0);
        int id = -1, kind = -1;
        PlayerIdentity(0, id, kind);
        // The winner's offset has no distance, so player 0 keeps x and z and only turns a quarter;
        // kinds 13 and 14 are placed 3 units lower.
        StageClearOffsetPlace(0, base, VictoryOffsetWinner, kind == 13 || kind == 14 ? 3.0f : 0.0f);
    }
}

} // namespace

void StageClear(int player) {
    if (StageCleared || ResultRunning) return;
    PlayerControl[0] = 0;
    if (TwoPlayerMode) PlayerControl[1] = 0;
    PauseForbidden = 1;
    ClockStopped = 1;
    if (TwoPlayerMode && (player == 0 || player == 1)) {
        ++TwoPlayerBoutWins[player];
        int id = -1, kind = -1;
        LastWinnerCharacter = PlayerIdentity(player, id, kind) ? id : PlayerCharacter[player];
        // In mode 2 each bout counts as a match; otherwise a match is complete once a player has
        // two bouts, so 1-1 adds nothing and 2-1 does.
        if (TwoPlayerMode == 2 || TwoPlayerBoutWins[0] >= 2 || TwoPlayerBoutWins[1] >= 2) {
            int& total = TwoPlayerMatchWins[player];
            // Keeps the total within 1 to 999: a negative count restarts at 1 and 999 stays.
            total = total < 0 ? 1 : (total >= 999 ? 999 : total + 1);
        }
    }
    StageCleared = 1;
    BossTimeRecord();
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage >= 35 && stage <= 38) {
        // These stages show a result only on mission 1 with at least 100 rings held by player 0;
        // otherwise the stage ends at once through StageEndRequest.
        if (MissionNumber == 1 && Rings[0] >= 100) {
            ResultStart(static_cast<std::uint8_t>(player));
            StageClearCameraFix(player);
        } else {
            StageEndRequest = 1;
        }
        return;
    }
    const int story = StorySequence;
    if ((stage == 42 && (story == 12 || story == 13)) || (stage == 66 && story == 14)) BossSeriesResultStart();
    ResultStart(static_cast<std::uint8_t>(player));
    StageClearCameraFix(player);
}

void StageFailEnd(int player) {
    StageEndRequest = 7;
    PlayerControl[0] = 0;
    PauseForbidden = 1;
    ClockStopped = 1;
    StageClearCameraFix(player);
}

// One-player lines depend on the stage, two-player lines on wins: exactly 1 picks the bout line,
// any other count the match line. Model 0 beating model 1 gives 1529 at one win and 1531 at two.
int VictoryVoice(int model, int loserModel, int wins, int stage, bool two, int rings, int loserRings) {
    const bool match = wins != 1;
    switch (model) {
    case 0:
        if (!two) return stage == 19 ? 1606 : stage == 42 ? 1608 : stage == 60 ? 1605 : stage == 64 ? 1607 : 1593;
        return match ? (loserModel == 1 ? 1531 : 1613) : 1529;
    case 1:
        if (!two) return stage == 19 ? 1596 : stage == 42 ? 1598 : stage == 61 ? 1594 : stage == 65 ? 1600 : 1552;
        return match ? 1530 : (loserModel > 0 ? 1604 : 1528);
    case 4: return !two ? (stage == 33 ? 1344 : stage == 63 ? 1342 : 1330) : match ? 1256 : 1254;
    case 5: return !two ? (stage == 33 ? 1345 : stage == 62 ? 1343 : 1331) : match ? 1257 : 1255;
    case 6:
        if (!two) return stage == 20 ? 1715 : 1703;
        return match ? (loserModel == 7 ? 1645 : 1715) : 1643;
    case 7:
        if (!two) return stage == 20 ? 1642 : 1700;
        return match ? 1644 : (VoiceLanguage == 0 ? 1642 : 1644);
    case 8:
        if (!two) return -1;
        // With up to 100 rings the loser's count decides: 100 against 10 at one win gives 2678,
        // 100 against 20 gives 2670. From 101 rings it no longer matters.
        if (rings < 101) return loserRings < 20 ? (match ? 2679 : 2678) : (match ? 2673 : 2670);
        return match ? 2681 : 2680;
    case 9: return two ? -1 : (stage == 66 ? 1610 : 1593);
    case 10: return two ? -1 : (stage == 66 ? 1602 : 1552);
    case 12: return two ? 2712 : -1;
    case 13: return two ? 2692 : -1;
    case 14: return two ? 2703 : -1;
    case 15: return two ? 2716 : -1;
    case 16: return two ? 2687 : -1;
    default: return -1;
    }
}

// Player 0 or 1 is the winner, 2 and above selects the fixed stage placement, and a negative
// player or stage 70 does nothing.
void VictorySetup(int player) {
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 70) return;
    if (player >= 2) {
        StageVictoryPlacement();
        return;
    }
    if (player < 0) return;
    ResultRunning = 1;
    const int other = 1 - player;
    // The winner goes first, because PlayerSetPartnerPos measures the partner's place from the
    // winner's position and yaw.
    PlayerSetEndPos(player);
    if (TwoPlayerMode) PlayerSetPartnerPos(other, player);
    else PlayerSetEndPos(other);
    StageClearMark(player, 54);
    if (TwoPlayerMode || stage == 66) StageClearMark(other, 85);
    if (TwoPlayerMode) FullScreenFlag = 1;
    int id = -1, kind = -1, otherId = -1, otherKind = -1;
    PlayerIdentity(player, id, kind);
    PlayerIdentity(other, otherId, otherKind);
    std::int32_t rotation = 0;
    if (Task* t = PlayerTaskAt(player); t && t->work) rotation = t->work->rotation[1];
    const int camera = TwoPlayerMode || stage == 66 ? 0 : player;
    // The yaw was read after the placement, so the motion is turned to the winner's final facing:
    // a yaw of -32768 gives 65536, a full turn.
    VictoryCameraMotionStart(camera, id, kind, 0x8000 - rotation);
    const int voice = VictoryVoice(kind, otherKind, TwoPlayerBoutWins[player], stage, TwoPlayerMode != 0,
                                   Rings[player], Rings[other]);
    if (voice >= 0) VoiceRequest(2, voice);
}
