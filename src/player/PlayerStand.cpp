// The ordinary ground states the families share: the stand row (slopes and
// the idle after a long wait), the run row by speed, stopping, losing the
// ground (falling or catching the edge) and hanging on a ledge.
#include "src/player/PlayerCommonInternal.h"

#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Moves a player between standing, running, falling and ledge hanging by writing two values: the
// action in work->mode and the animation in motion.requestedRow. PlayerStopToStand ends a run in
// PlayerStand or a holding stand, and PlayerGroundLostCheck leads off the ground. For ledges,
// PlayerCanGrabLedge tests, PlayerEnterLedgeHang places the player and PlayerLedgeHangExit chooses
// between climbing and dropping. Except in those tests, an int result of 1 means the state was set
// here and 0 that it was left alone. The position history written by PlayerRecordHistory supplies
// the turn lean and the step back at an edge.
std::uint8_t PlayerStageHookFlag = 0;

namespace {

// Compared with StandLevelness, where a larger value means flatter ground: above this one the
// slope is under 25 degrees.
constexpr float StandCos25 = 0.90630779f;
constexpr float StandCos45 = 0.70710678f;

// First of three neighbouring idle rows for the character id. Ids without a case share 87.
int StandIdleBase(int character) {
    switch (character) {
    case 0: return 88;
    case 1: return 176;
    case 5: return 141;
    case 6: return 139;
    default: return 87;
    }
}

bool StandIsIdleRow(int character, int row) {
    const int base = StandIdleBase(character);
    return row >= base && row <= base + 2;
}

// -(ground normal . gravity): 1 on level ground.
float StandLevelness(const CharacterWork* cw) { return -VecDot(cw->groundNormal, Gravity.direction); }

// Unit projection of v onto the plane through the origin with normal n.
KwVector StandProject(const KwVector& v, const KwVector& n) {
    // The length is zero when v is parallel to n. The callers ask on slopes between 25 and 45
    // degrees, where gravity has a part along the ground.
    return VecUnit(VecSub(v, VecScale(n, VecDot(v, n))));
}

// 1 for the uphill stand (facing a quarter turn or more away from downhill), else 0.
bool StandFacesUphill(const TaskWork* work, const CharacterWork* cw) {
    KwVector forward = {1.0f, 0.0f, 0.0f};
    CalcVectorLocalToWorld(work, &forward);
    const KwVector f = StandProject(forward, cw->groundNormal);
    const KwVector d = StandProject(Gravity.direction, cw->groundNormal);
    const Angle a = GetAngleBetweenVectors(&f, &d, &cw->groundNormal) & 0xFFFF;
    // The mask above brings the angle into 0..0xFFFF, so one range covers both sides: -0x5000
    // becomes 0xB000 and counts as uphill.
    return a >= 0x4000 && a <= 0xC000;
}

bool StandHasStickInput(const TaskWork* work, const CharacterWork* cw) {
    if (work->flags & PlayerStatusNoControl) return false;
    // Even player numbers read stick 0, odd ones stick 1.
    if (StickStrength[cw->playerNumber & 1] == 0.0f) return false;
    // On a path the stick counts even while the control lock is running.
    return (work->flags & PlayerStatusPath) || cw->controlLockTimer == 0;
}

// The edge-catch sound: an effect at the position or a voice, by model kind.
void StandSoundByKind(const TaskWork* work, int modelKind, const std::int16_t (&effects)[17], const std::int16_t (&voices)[17]) {
    // The tables hold 17 entries, so other kinds must leave here.
    if (modelKind < 0 || modelKind > 16) return;
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    // An effect takes precedence over a voice; zero in both tables means silence, as for kind 9.
    if (effects[modelKind] > 0) SeRequestAt(effects[modelKind], at, work, 0, 127);
    else if (voices[modelKind] > 0) PlayerVoice(2, voices[modelKind]);
}

constexpr std::int16_t EdgeEffects[17] = {0x3002, 0x3014, 0, 0, 0x3002, 0x3013, 0x3002, 0x300C, 0,
                                          0,      0,      0, 0, 0x3014, 0x301A, 0x3022, 0};
constexpr std::int16_t EdgeVoices[17] = {0, 0, 1631, 1630, 0, 0, 0, 0, 2674, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::int16_t HangEffects[17] = {0x3003, 0x3015, 0, 0, 0x3003, 0x3014, 0, 0, 0,
                                          0,      0,      0, 0, 0,      0,      0x3020, 0};
constexpr std::int16_t HangVoices[17] = {0, 0, 1719, 1716, 0, 0, 0, 0, 2665, 0, 0, 0, 0, 0, 0, 0, 0};

// Idle voices: general (r = 0, r = 1) and by stage.
struct IdleVoiceRow {
    std::int8_t modelKind;
    std::uint8_t stage;
    std::int16_t first, second;
};
// Row by model kind, column by r, so the line goes with the idle row that PlayerStandMotion
// picked.
constexpr std::int16_t IdleGeneral[8][2] = {{1468, 1462}, {1467, 1461}, {1463, 1469}, {1458, 1464},
                                            {1459, 1465}, {1460, 1466}, {1463, 1469}, {1464, 1458}};
// Searched from the top by kind and stage. Kinds 2 and 3 have no row here and speak from the
// general table alone.
constexpr IdleVoiceRow IdleByStage[] = {
    {0, 13, 1810, 1811}, {0, 10, 1926, 1927}, {0, 3, 1900, 1901},  {0, 28, 1997, 1998}, {0, 22, 1750, 1751},
    {0, 30, 1906, 1908}, {0, 34, 1785, 1790}, {1, 14, 1936, 1937}, {1, 4, 1940, 1941},  {1, 6, 2041, 2042},
    {1, 40, 1898, 1899}, {4, 16, 1822, 1823}, {4, 5, 2011, 2012},  {4, 7, 1480, 1481},  {4, 25, 1843, 1844},
    {4, 32, 1981, 1982}, {4, 38, 1783, 1788}, {5, 18, 1834, 1835}, {5, 26, 1853, 1854}, {5, 8, 2037, 2038},
    {5, 44, 1967, 1968}, {5, 37, 1784, 1789}, {6, 9, 2017, 2018},  {6, 17, 1989, 1990}, {6, 23, 1931, 1932},
    {6, 24, 1892, 1893}, {6, 36, 1786, 1791}, {7, 11, 1918, 1919}, {7, 21, 2045, 2046}, {7, 27, 1951, 1952},
    {7, 12, 2065, 2066}, {7, 43, 2062, 2063}, {7, 35, 1782, 1787},
};

} // namespace

bool PlayerInVictoryPose(const TaskWork*, const CharacterWork* cw) {
    // The range test comes before the shift and keeps it within the eight mask bits; player 2
    // tests 0x04.
    return cw->playerNumber >= 0 && cw->playerNumber < 8 && (VictoryPoseMask & (1u << cw->playerNumber));
}

void PlayerIdleVoice(const CharacterWork* cw, int r) {
    // Idle lines belong to player 0 in single play, and stay silent during a mini event.
    if (cw->playerNumber != 0 || TwoPlayerMode || MiniEventRunning) return;
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 90) return;
    const float q = GameRand() / 32768.0f;
    int voice = -1;
    // One random number serves twice: it picks the table here and the line within it below. If the
    // stage has no row for this kind, the voice stays -1; the general table is not tried instead.
    if (q <= 0.5f) {
        for (const IdleVoiceRow& row : IdleByStage) {
            if (row.modelKind != cw->modelKind || row.stage != stage) continue;
            // The parity of the scaled frame count decides: frame 1001 with q = 0.25 gives 250,
            // which is even, so the second line is taken.
            voice = (static_cast<std::uint32_t>(GameFrameCount * q) & 1) ? row.first : row.second;
            break;
        }
    } else if (cw->modelKind >= 0 && cw->modelKind < 8) {
        voice = IdleGeneral[cw->modelKind][r ? 1 : 0];
    }
    PlayerVoice(2, voice);
}

void PlayerStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    // A victory pose in mode 54 must not be broken off, so mode and counter stay as they are.
    if (work->mode == 54 && PlayerInVictoryPose(work, cw)) return;
    work->mode = 0;
    cw->idleCounter = 0;
    PlayerStandMotion(work, velocity, cw);
}

void PlayerStandMotion(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerMotionState& m = cw->motion;
    // The row as it was on entry. Later tests use this copy although requestedRow may have changed
    // in the meantime.
    const int request = m.requestedRow;
    // These rows are left to play on: 26 is requested by PlayerUnroll, 63 and 64 by
    // PlayerLedgeHangExit. The idle counter stands still meanwhile.
    for (int keep : {16, 17, 26, 27, 63, 64})
        if (request == keep) return;
    if ((cw->characterId == 4 || cw->characterId == 5) && request == 116) return;
    const float d = StandLevelness(cw);
    // A slope of 30 degrees (0.866) gets a slope row. One of 50 degrees (0.643) passes this test
    // but not the next, and keeps its row. Contact flag 0x0100 makes any slope count as level.
    if (d <= StandCos25 && !(cw->contactFlags & 0x0100u)) {
        if (d > StandCos45) {
            // The cast takes the short way round: 0x0010 against 0xFFF0 differs by 0x20. Above
            // 0x200, about 3 degrees, the body is still turning and slow steps are shown.
            const int off = std::abs(static_cast<std::int16_t>(work->rotation[1] - PlayerVelocityOf(velocity)->angles[1]));
            if (off > 0x200) {
                m.requestedRow = 6;
                cw->motionSpeed = 0.1f;
            } else {
                m.requestedRow = StandFacesUphill(work, cw) ? 4 : 5;
            }
        }
    } else if (cw->characterId == 5 && PlayerStageHookFlag && StageHooks.stageQuery && StageHooks.stageQuery()) {
        // This branch passes over the waiting logic below, so no idle row is picked while the hook
        // answers yes.
        m.requestedRow = 216;
    } else {
        const bool idle = StandIsIdleRow(cw->characterId, request);
        // Rows 0 to 3 and the three idle rows may stay; any other row returns to plain standing.
        if (!(request <= 3 || idle)) m.requestedRow = 0;
        // Row 1 gives way after 180 counts, and the wait for the idle starts over from zero.
        if (request == 1 && cw->idleCounter > 180) {
            cw->idleCounter = 0;
            m.requestedRow = 0;
        }
        if (cw->idleCounter >= 901) {
            // The factor 1.99 keeps the result at 0 or 1: 32767 gives 1.98, cut to 1. The third
            // idle row is thus not picked here.
            const int r = static_cast<int>(GameRand() * 1.99f / 32768.0f);
            cw->idleCounter = 0;
            m.requestedRow = static_cast<std::uint16_t>(StandIdleBase(cw->characterId) + r);
            PlayerIdleVoice(cw, r);
            m.nextRow = 0;
        }
    }
    if (StandIsIdleRow(cw->characterId, m.requestedRow)) {
        // Counts on odd frames alone, so an idle row lasts about twice as long before the next
        // pick.
        if (GameFrameCount & 1) ++cw->idleCounter;
    } else {
        ++cw->idleCounter;
    }
}

void PlayerHoldStandMotion(TaskWork* work, CharacterWork* cw) {
    PlayerMotionState& m = cw->motion;
    // Holding rows that must not be replaced by the plain holding stand.
    if (m.requestedRow == 34 || m.requestedRow == 48 || m.requestedRow == 79) return;
    const float d = StandLevelness(cw);
    // 35 is the level stand, 36 uphill and 37 downhill. Beyond 45 degrees, or on a steeper slope
    // with contact flag 0x0100, the row stays as it was.
    if (d > StandCos25) m.requestedRow = 35;
    else if (!(cw->contactFlags & 0x0100u) && d > StandCos45) m.requestedRow = StandFacesUphill(work, cw) ? 36 : 37;
}

void PlayerRunMotionBySpeed(TaskWork* work, CharacterWork* cw) {
    PlayerMotionState& m = cw->motion;
    if (m.requestedRow == 26 || m.requestedRow == 27 || m.requestedRow == 34) return;
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    // Added speed weighs five times in the choice of row and twenty times in the playback: speed
    // 1.0 with 0.1 added gives 1.5 here and 3.0 for motionSpeed.
    const float v = speed + 5.0f * cw->addedSpeed;
    int row;
    // Tested from the fastest down, so the thresholds must fall from rush to walk. A held object
    // allows two rows.
    if (work->flags & PlayerStatusHolding) row = v > ph.jogSpeed ? 32 : 38;
    else if (v > ph.rushSpeed) row = 10;
    else if (v > ph.runSpeed) row = 9;
    else if (v > ph.jogSpeed) row = 8;
    else if (v > ph.walkSpeed) row = 7;
    else row = 6;
    m.requestedRow = static_cast<std::uint16_t>(row);
    Angle target = 0;
    KwAngles before{};
    // Below jogging speed, or without history, the target stays 0 and the lean eases back upright.
    if (speed >= ph.jogSpeed && PlayerGetHistory(cw->playerNumber, 3, nullptr, &before)) {
        const int turn = 4 * static_cast<std::int16_t>(before.y - work->rotation[1]);
        // The turn since three entries ago counts fourfold, up to 0x1D00 either way: 0x200 of
        // heading gives a target of 0x800.
        target = StepAngleToward(turn, 0x1D00, 0);
    }
    const Angle lean = cw->bodyTurnAngle;
    // Goes a quarter of the remaining way per call: from 0 toward 0x800 the first step is 0x200.
    // The division cuts off, so a rest below 4 stays.
    cw->bodyTurnAngle = StepAngleToward(target, std::abs(target - lean) / 4, lean);
    cw->motionSpeed = speed + 20.0f * cw->addedSpeed;
}

int PlayerStopToStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    // The speed must be exactly zero; a player still sliding is not yet stopped.
    if (StandHasStickInput(work, cw) || cw->localVelocity.x != 0.0f) return 0;
    if (!(work->flags & PlayerStatusHolding)) {
        PlayerStand(work, velocity, cw);
        return 1;
    }
    // The code says what can be done with the held object here: 0x0800 and 0x0400 start their own
    // modes, anything else is a holding stand.
    switch (PlayerCheckHoldable(work, cw)) {
    case 0x0800:
        work->mode = 23;
        cw->motion.requestedRow = 44;
        break;
    case 0x0400:
        work->mode = 22;
        cw->motion.requestedRow = 44;
        break;
    default:
        work->mode = 21;
        cw->motion.requestedRow = 35;
        break;
    }
    return 1;
}

int PlayerGroundLostCheck(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    (void)velocity;
    // Either flag is enough to count as still on the ground.
    if (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) return 0;
    const GroundProbe& ground = PlayerGround(cw);
    const int id = cw->characterId;
    // PlayerControl is read for players 0 and 1; other numbers count as controlled.
    const bool controlled = cw->playerNumber < 0 || cw->playerNumber > 1 || PlayerControl[cw->playerNumber];
    const bool catchAction = work->mode == 1 || ((id == 0 || id == 1) && work->mode >= 61 && work->mode <= 68);
    bool deep = false;
    // The drop must be 60 or more along gravity: at height 100 the ground may lie at 40 at most.
    // If gravity is not vertical, deep stays false and no edge is caught.
    if (Gravity.direction.y < -0.99999f) deep = ground.heightBelow <= work->position.y - 60.0f;
    else if (Gravity.direction.y > 0.99999f) deep = ground.heightAbove >= work->position.y + 60.0f;
    // The edge is caught at walking speed or more, off ground within 10 degrees of level (0.9848),
    // with no wall touched and no lock running. Failing any of these, the player falls or rolls
    // off.
    if (controlled && !(ground.flagsBelow & 0x8000000u) && id != 6 && id != 7 && catchAction &&
        cw->controlLockTimer == 0 && VecDot(Gravity.direction, cw->groundNormal) < -0.9848f &&
        cw->localVelocity.x >= cw->physics.walkSpeed && VecIsZero(cw->wallNormal) && deep &&
        !(ground.flagsBelow & 0x2002u)) {
        work->mode = 11;
        cw->motion.requestedRow = 61;
        PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
        KwVector back{};
        KwAngles turned{};
        // Two entries back the player was still short of the edge; position and rotation return
        // there. Without history it stops where it is.
        if (PlayerGetHistory(cw->playerNumber, 2, &back, &turned)) {
            work->position = {back.x, back.y, back.z};
            work->rotation[0] = turned.x;
            work->rotation[1] = turned.y;
            work->rotation[2] = turned.z;
        }
        cw->idleCounter = 0;
        StandSoundByKind(work, cw->modelKind, EdgeEffects, EdgeVoices);
        return 1;
    }
    // Flag 0x0100 goes before holding and falling, and leaves the current row in place.
    if (work->flags & 0x0100) {
        work->mode = 6;
        return 1;
    }
    if (work->flags & PlayerStatusHolding) {
        if (PlayerCheckHoldable(work, cw) == 0x0200) {
            work->mode = 28;
            cw->motion.requestedRow = 47;
            return 1;
        }
        // The object is let go first, then the ordinary fall below applies.
        PlayerDropHeldObject(work, cw);
    }
    work->mode = 10;
    cw->motion.requestedRow = 15;
    return 1;
}

int PlayerUnroll(TaskWork* work, CharacterWork* cw) {
    if (cw->localVelocity.x > 0.0f) {
        work->mode = 1;
    } else {
        work->mode = 0;
        cw->idleCounter = 0;
    }
    // Row 26 is one that PlayerStandMotion and PlayerRunMotionBySpeed leave alone, so it survives
    // the new mode.
    cw->motion.requestedRow = 26;
    work->flags &= static_cast<std::uint16_t>(~(0x0100u | 0x0400u));
    return 1;
}

void PlayerEnterFall(TaskWork* work, CharacterWork* cw) {
    work->mode = 10;
    // Unlike the fall in PlayerGroundLostCheck, this one starts without the run's local speed.
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    cw->motionSpeed = 0.0f;
    cw->motion.requestedRow = 15;
    work->flags &= static_cast<std::uint16_t>(~(0x0100u | 0x0400u));
}

int PlayerCheckLevelGroundBelow(TaskWork* work, CharacterWork* cw) {
    const GroundProbe& ledge = PlayerLedge(cw);
    if (!(Gravity.direction.y < -0.99999f) || (work->flags & 0x0100) || (ledge.flagsBelow & 0x9003282u) ||
        cw->characterId == 3)
        return 0;
    const float top = work->position.y + cw->physics.height - (cw->characterId == 2 ? 5.0f : 3.0f);
    // The ledge must lie in a band of 4 near the top of the body: at height 0 with a body of 10
    // that is 7 to 11, or 5 to 9 for id 2.
    if (ledge.heightBelow < top || ledge.heightBelow > top + 4.0f) return 0;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, ledge.angleZ);
    kwRotateMatrixX(&m, ledge.angleX);
    const KwVector yAxis = {0.0f, 1.0f, 0.0f};
    KwVector up;
    kwTransformVector(&yAxis, &up, &m);
    // The ledge's own up vector may lean 10 degrees at most.
    if (up.y < 0.9848f) return 0;
    // With ground less than 5 below, there is no room to hang.
    return work->position.y - PlayerGround(cw).heightBelow >= 5.0f ? 1 : 0;
}

int PlayerCanGrabLedge(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    // A rising player does not grab. Nor does one whose lock is running, which keeps a player that
    // has just let go from catching the same ledge at once.
    if (!PlayerCheckLevelGroundBelow(work, cw) || PlayerVelocityOf(velocity)->velocity.y > 0.0f ||
        cw->controlLockTimer != 0)
        return 0;
    Angle stick = 0;
    // With stick input its direction decides, otherwise the heading; a class of 3 or more counts
    // as toward the wall.
    if (PlayerGetStickInput(work, cw, &stick, nullptr)) return PlayerStickTowardWall(work, cw) >= 3 ? 1 : 0;
    return PlayerHeadingTowardWall(work, cw) >= 3 ? 1 : 0;
}

void PlayerEnterLedgeHang(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const KwVector& n = cw->wallNormal;
    // Without a wall normal there is no direction to hang in.
    if (VecIsZero(n) || cw->characterId == 3) return;
    // Into the wall, in the plane across gravity (the angle the wall
    // classifiers compare the heading with).
    work->rotation[1] = PlayerGravityPlaneAngle(n);
    PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
    const float d = cw->physics.collisionRadius * (cw->characterId == 2 ? 0.7f : 0.65f);
    work->position.x -= d * n.x;
    work->position.z -= d * n.z;
    // Puts the top of the body at the ledge: ledge 50, height 10 and an upright wall give 40, or
    // 44 for id 2.
    work->position.y = PlayerLedge(cw).heightBelow - d * n.y -
                       (cw->characterId == 2 ? cw->physics.height - 4.0f : cw->physics.height);
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    PlayerVelocityOf(velocity)->velocity = {0.0f, 0.0f, 0.0f};
    work->mode = 39;
    cw->motion.requestedRow = 62;
    StandSoundByKind(work, cw->modelKind, HangEffects, HangVoices);
}

void PlayerClimbOntoLedge(TaskWork* work, CharacterWork* cw) {
    const int id = cw->characterId;
    if (id < 0 || id > 5) return;
    const float d = id == 2 ? 3.76f : id == 3 ? 4.34f : 3.12f;
    // The offset is forward and up in the player's own axes, then turned into the world. For an
    // upright player the feet end level with the ledge.
    KwVector step = {d, PlayerLedge(cw).heightBelow - work->position.y, 0.0f};
    CalcVectorLocalToWorld(work, &step);
    work->position.x += step.x;
    work->position.y += step.y;
    work->position.z += step.z;
}

int PlayerLedgeHangExit(TaskWork* work, CharacterWork* cw) {
    // The climb has already been chosen and must not be restarted.
    if (work->mode == 40) return 0;
    // Jump is asked before the stick, so pressing both takes row 64.
    if (!(work->flags & PlayerStatusNoControl) && JumpPressed[cw->playerNumber & 1]) {
        work->mode = 40;
        cw->motion.requestedRow = 64;
        return 1;
    }
    const int toward = PlayerStickTowardWall(work, cw);
    if (toward >= 3) {
        work->mode = 40;
        cw->motion.requestedRow = 63;
        return 1;
    }
    if (toward == 1 || toward == 2) {
        work->mode = 10;
        cw->motion.requestedRow = 15;
        // PlayerCanGrabLedge refuses while this runs, so the drop is not undone on the next
        // update.
        cw->controlLockTimer = 4;
        return 1;
    }
    return 0;
}
