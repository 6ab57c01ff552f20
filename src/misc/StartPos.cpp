// Start, restart and end positions of the players.
#include "src/misc/Misc.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstring>

// Decides where players stand at a start, a restart, a checkpoint and the end of a stage.
// Positions come from the tables by character and stage, from a restart record, or from the
// caller; StartPosSet writes them into the player's task work and StartPosSettle then brings the
// player's other records into line, so it has to run second. CheckpointSave fills RestartRecords
// and StartPosApply reads them back. A record whose stage differs from the current one is reset
// before use, and checkpoint -1 then sends the player to the start table. Where a table has no row
// for the stage, the player is put at the origin.
RestartRecord RestartRecords[2];

namespace {

// Stage coordinates authored per character; stage 0 is the origin in every table.
// Stage 2 is no stage of the game: its rows are the sample land's positions,
// for the test stage that plays on that row. On stage 42 the duel's
// opponent starts beside player 1, across the course (which runs along x).
constexpr PosRow3 StartPosRunner[] = {
    {0, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {2, {0x4000, 0x4000, 0x4000}, {{1.61f, 40.0f, -416.0f}, {15.0f, 40.0f, -416.0f}, {-15.0f, 40.0f, -416.0f}}},
    {3, {0x4000, 0x4000, 0x4000}, {{1.61f, 40.0f, -416.0f}, {15.0f, 40.0f, -416.0f}, {-15.0f, 40.0f, -416.0f}}},
    {4, {0x4000, 0x4000, 0x4000}, {{0.0f, 20.0f, 0.0f}, {15.0f, 20.0f, 0.0f}, {-15.0f, 20.0f, 0.0f}}},
    {10, {-16384, -16384, -16384}, {{0.0f, 500.0f, 40.0f}, {10.0f, 500.0f, 45.0f}, {-10.0f, 500.0f, 45.0f}}},
    {34, {-16384, -16384, -16384}, {{0.0f, -490.0f, -1050.0f}, {15.0f, -490.0f, -1050.0f}, {-15.0f, -490.0f, -1050.0f}}},
    {42, {0, 0, 0}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -20.0f}}},
    {PosTableEnd, {0, 0, 0}, {}},
};
// Shared by all characters with a start table except id 0. It has no rows for stages 10 and 34, so
// these characters start at the origin there.
constexpr PosRow3 StartPosOther[] = {
    {0, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {2, {0x4000, 0x4000, 0x4000}, {{0.0f, 40.0f, -400.0f}, {15.0f, 40.0f, -400.0f}, {-15.0f, 40.0f, -400.0f}}},
    {3, {0x4000, 0x4000, 0x4000}, {{0.0f, 40.0f, -400.0f}, {15.0f, 40.0f, -400.0f}, {-15.0f, 40.0f, -400.0f}}},
    {4, {0x4000, 0x4000, 0x4000}, {{0.0f, 20.0f, 0.0f}, {15.0f, 20.0f, 0.0f}, {-15.0f, 20.0f, 0.0f}}},
    {42, {0, 0, 0}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -20.0f}}},
    {PosTableEnd, {0, 0, 0}, {}},
};
// The three columns follow StartVariant: one-player, then player 0 and player 1 of a pair.
constexpr PosRow3 EndPosAll[] = {
    {2, {-32768, -32768, -32768}, {{0.0f, 40.0f, 900.0f}, {10.0f, 40.0f, 900.0f}, {-10.0f, 40.0f, 900.0f}}},
    {3, {-32768, -32768, -32768}, {{0.0f, 40.0f, 900.0f}, {10.0f, 40.0f, 900.0f}, {-10.0f, 40.0f, 900.0f}}},
    {36, {0, 0, 0}, {{0.0f, 0.0f, 120.0f}, {0.0f, 0.0f, 120.0f}, {0.0f, 0.0f, 120.0f}}},
    {PosTableEnd, {0, 0, 0}, {}},
};
// The columns are indexed by the player number itself, not by StartVariant.
constexpr PosRow2 TwoPlayerStartAll[] = {
    {2, {0x4000, 0x4000}, {{15.0f, 40.0f, -416.0f}, {-15.0f, 40.0f, -416.0f}}},
    {3, {0x4000, 0x4000}, {{15.0f, 40.0f, -416.0f}, {-15.0f, 40.0f, -416.0f}}},
    {4, {0x4000, 0x4000}, {{15.0f, 20.0f, 0.0f}, {-15.0f, 20.0f, 0.0f}}},
    {39, {0, 0}, {{0.0f, 20.0f, -40.0f}, {0.0f, 20.0f, 40.0f}}},
    {PosTableEnd, {0, 0}, {}},
};
// Stages 35 to 38 (one per character 4..7) have no mission-2 end position.
constexpr PosRow2 MissionEndAll[] = {
    {2, {0x8000, 0x8000}, {{0.0f, 40.0f, 880.0f}, {5.0f, 40.0f, 880.0f}}},
    {3, {0x8000, 0x8000}, {{0.0f, 40.0f, 880.0f}, {5.0f, 40.0f, 880.0f}}},
    {35, {0, 0xFFFF}, {{0.0f, 0.0f, 100.0f}, {}}},
    {36, {0, 0xFFFF}, {{0.0f, 0.0f, 100.0f}, {}}},
    {37, {0, 0xFFFF}, {{0.0f, 0.0f, 100.0f}, {}}},
    {38, {0, 0xFFFF}, {{0.0f, 0.0f, 100.0f}, {}}},
    {PosTableEnd, {0, 0}, {}},
};

// Returns the first row for the stage, or null for a null table or a missing stage. The scan stops
// only at the PosTableEnd row, so each table must end with one and 91 cannot serve as a stage in
// it.
template <class Row>
const Row* StartPosFindRow(const Row* table, int stage) {
    if (!table) return nullptr;
    for (const Row* row = table; row->stage != PosTableEnd; ++row) {
        if (row->stage == stage) return row;
    }
    return nullptr;
}

int StartPosStage() { return static_cast<std::int16_t>(StageNumber); }

// Returns -1 when the player has no identity; the table functions turn that into null, which leads
// to the origin.
int StartPosCharacter(int player) {
    int id = -1, kind = -1;
    if (!PlayerIdentity(player, id, kind)) return -1;
    return id;
}

// The player's light after a placement when the place names none: the one
// every stage start gives the players.
constexpr std::uint8_t StartPosStageLight = 0;

// Every placement ends here: the player's own records follow the new place,
// the history does not draw a trail from the old one, the light is the
// place's, and the player stands still.
void StartPosSettle(int player, int light) {
    Task* task = PlayerTaskAt(player);
    if (!task || !task->work) return;
    const TaskWork* work = task->work;
    PlayerSettle(player);
    // Taken from the task work after PlayerSettle has run, so the history receives the position as
    // it stands at that point.
    const KwVector placed = {work->position.x, work->position.y, work->position.z};
    PlayerSetHistoryPosition(player, &placed, 0);
    // A negative light means the place names none and selects the stage light.
    LightSetPlayerLight(player, light < 0 ? StartPosStageLight : static_cast<std::uint8_t>(light));
    PlayerSetVelocity(player, 0.0f, 0.0f, 0.0f);
}

// Writes the position and all three angles only, and does nothing for a player without task work.
// Callers follow it with StartPosSettle.
void StartPosSet(int player, const float p[3], std::int32_t rx, std::int32_t ry, std::int32_t rz) {
    Task* task = PlayerTaskAt(player);
    if (!task || !task->work) return;
    task->work->position = {p[0], p[1], p[2]};
    task->work->rotation[0] = rx;
    task->work->rotation[1] = ry;
    task->work->rotation[2] = rz;
}

// Uses the checkpoint in the player's record if there is one, else the start table. With keep set,
// or in two-player mode, the player only moves and the timer, rings and score stay as they are.
void StartPosApply(int player, bool keep) {
    if (player < 0 || player > 1 || !PlayerTaskAt(player)) return;
    RestartRecord& record = RestartRecords[player];
    const int stage = StartPosStage();
    // A record left from another stage would put the player at that stage's coordinates. The reset
    // sets its checkpoint to -1, which selects the start table below.
    if (record.stage != stage) RestartRecordReset(player);
    if (record.checkpoint != -1) {
        if (!keep && !TwoPlayerMode) {
            TimerSet(record.minutes, record.seconds, record.frames);
            // Adds the negative of the current count: a player holding 37 rings gets -37.
            RingsAdd(player, static_cast<std::int16_t>(-Rings[player]));
        }
        const float* p = record.position;
        // A checkpoint saved inside this small box on stage 22, for example at (-10680, -1010,
        // -2900), restarts with zero gravity angles and up axis 3 in place of the saved values.
        // The bounds themselves lie outside.
        if (stage == 22 && p[0] > -10685.0f && p[0] < -10674.0f && p[1] > -1021.0f && p[1] < -1005.0f &&
            p[2] > -2915.0f && p[2] < -2896.0f) {
            GravitySetAngles(0, 0);
            CollisionUpAxis = 3;
        } else {
            // Puts back the gravity that CheckpointSave stored. Without this the player would
            // restart at the checkpoint under whatever gravity was in force at the moment of the
            // restart.
            GravitySetAngles(static_cast<Angle>(record.gravityAngleA), static_cast<Angle>(record.gravityAngleB));
            CollisionUpAxis = static_cast<std::int32_t>(record.gravityMode);
        }
        StartPosSet(player, p, record.rotation[0], record.rotation[1], record.rotation[2]);
    } else {
        float p[3];
        std::int32_t r[3];
        if (PlayerStartPosGet(player, p, r) == 0) return;
        // Without a checkpoint the score goes back to RestartScore along with time and rings.
        if (!TwoPlayerMode && !keep) {
            CheckpointTimeRestore();
            Score = RestartScore;
            RingsRestore();
        }
        StartPosSet(player, p, r[0], r[1], r[2]);
    }
    StartPosSettle(player, -1);
}

} // namespace

// Ids without a table, such as 3 and 8, get null and therefore start at the origin.
const PosRow3* StartTableOf(int id) {
    switch (id) {
    case 0: return StartPosRunner;
    case 1: case 2: case 4: case 5: case 6: case 7: case 9: case 10: return StartPosOther;
    default: return nullptr;
    }
}

const PosRow3* EndTableOf(int id) {
    switch (id) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 9: case 10: return EndPosAll;
    default: return nullptr;
    }
}

// Ids 0, 1 and 4 to 7 have a table here; others get null.
const PosRow2* TwoPlayerStartTableOf(int id) { return id >= 0 && id <= 7 && id != 2 && id != 3 ? TwoPlayerStartAll : nullptr; }
const PosRow2* MissionEndTableOf(int id) { return id >= 0 && id <= 7 && id != 2 && id != 3 ? MissionEndAll : nullptr; }

int StartVariant(int player) {
    if (TwoPlayerMode || StageIsRival(StartPosStage())) return player == 1 ? 2 : 1;
    return 0;
}

// Returns 0, leaving the outputs untouched, only when the player has no task. A missing row still
// returns 1 with a zero position and rotation, and a found row sets just the vertical angle.
std::int32_t PlayerStartPosGet(int player, float position[3], std::int32_t rotation[3]) {
    if (!PlayerTaskAt(player)) return 0;
    for (int i = 0; i < 3; ++i) {
        position[i] = 0.0f;
        rotation[i] = 0;
    }
    const PosRow3* row = StartPosFindRow(StartTableOf(StartPosCharacter(player)), StartPosStage());
    if (row) {
        const int v = StartVariant(player);
        rotation[1] = row->rotation[v];
        for (int i = 0; i < 3; ++i) position[i] = row->position[v][i];
    }
    return 1;
}

// A restart in place keeps timer, rings and score; any other start may set them back.
void PlayerSetStartPos(int player) { StartPosApply(player, RestartInPlace != 0); }
void PlayerSetStartPosKeep(int player) { StartPosApply(player, true); }

void PlayerSetTwoPlayerStartPos(int player) {
    if (player < 0 || player > 1 || !PlayerTaskAt(player)) return;
    const PosRow2* row = StartPosFindRow(TwoPlayerStartTableOf(StartPosCharacter(player)), StartPosStage());
    const float origin[3] = {0, 0, 0};
    if (row) {
        StartPosSet(player, row->position[player], 0, static_cast<std::int16_t>(row->rotation[player]), 0);
    } else {
        StartPosSet(player, origin, 0, 0, 0);
    }
    StartPosSettle(player, -1);
}

// Returns 1 only if it placed the player; on 0 nothing has moved and PlayerSetEndPos goes on to
// the ordinary end table. It applies to missions 1 and 2 in one-player play, off the rival stages,
// on stages below 61 and on 70.
std::int32_t PlayerSetMissionEndPos(int player) {
    const int stage = StartPosStage();
    if (TwoPlayerMode || StageIsRival(stage) || !(stage < 61 || stage == 70)) return 0;
    if (MissionNumber != 1 && MissionNumber != 2) return 0;
    if (player < 0 || player > 1 || !PlayerTaskAt(player)) return 0;
    const PosRow2* row = StartPosFindRow(MissionEndTableOf(StartPosCharacter(player)), stage);
    const int v = MissionNumber - 1;
    // Mission 1 uses column 0 and mission 2 column 1. On stage 36, mission 2 finds 0xFFFF and
    // returns 0, so the player ends at (0, 0, 120) from EndPosAll.
    if (!row || row->rotation[v] == 0xFFFF) return 0;
    // The table stores the angle unsigned; the cast makes 0x8000 into -32768, the signed form the
    // other end table uses.
    StartPosSet(player, row->position[v], 0, static_cast<std::int16_t>(row->rotation[v]), 0);
    StartPosSettle(player, stage == 27 ? 5 : -1);
    return 1;
}

void PlayerSetEndPos(int player) {
    if (player < 0 || player > 1 || !PlayerTaskAt(player)) return;
    // A mission end position takes precedence over the general end table.
    if (PlayerSetMissionEndPos(player)) return;
    const int stage = StartPosStage();
    const PosRow3* row = StartPosFindRow(EndTableOf(StartPosCharacter(player)), stage);
    const float origin[3] = {0, 0, 0};
    if (row) {
        const int v = StartVariant(player);
        StartPosSet(player, row->position[v], 0, row->rotation[v], 0);
    } else {
        StartPosSet(player, origin, 0, 0, 0);
    }
    StartPosSettle(player, stage == 14 || stage == 27 ? 5 : -1);
}

void PlayerPlace(int player, const float position[3], std::int32_t rotationY) {
    StartPosSet(player, position, 0, rotationY, 0);
    StartPosSettle(player, -1);
}

// Reads the winner's position and yaw from its task work, so the winner must already be in place.
// If the winner has no work or the partner no task, nothing changes.
void PlayerSetPartnerPos(int partner, int winner) {
    Task* wt = PlayerTaskAt(winner);
    if (!wt || !wt->work || !PlayerTaskAt(partner)) return;
    int id = -1, kind = -1;
    PlayerIdentity(winner, id, kind);
    float a = 0, b = 0;
    std::int32_t offset = 0;
    // Here a and b are distances in the winner's frame and offset is added to its yaw; -21845 is
    // about -120 degrees. Ids not listed keep zeros, which puts the partner on the winner's spot
    // with the same facing.
    switch (id) {
    case 0: a = kind == 8 ? 16.0f : 13.0f; b = kind == 8 ? -11.0f : 12.0f; offset = -546; break;
    case 1: a = 8.0f; b = -11.0f; offset = 7645; break;
    case 4: a = 2.0f; b = -24.0f; offset = -21845; break;
    case 5: a = kind == 16 ? 21.0f : 8.0f; b = kind == 16 ? -8.0f : -13.0f; offset = 4369; break;
    case 6: a = 33.0f; b = 0.0f; offset = -14563; break;
    case 7: a = 14.0f; b = -30.0f; offset = 3640; break;
    default: break;
    }
    const TaskWork* w = wt->work;
    // Yaw 0x4000 is angle zero: with a = 13 and b = 12 the partner then stands at x - 13, z + 12,
    // at the winner's height.
    const double theta = static_cast<double>(0x4000 - w->rotation[1]) * (2.0 * 3.14159265358979323846 / 65536.0);
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    const float p[3] = {w->position.x - (a * c - b * s), w->position.y, w->position.z + (b * c + a * s)};
    StartPosSet(partner, p, 0, w->rotation[1] + offset, 0);
    StartPosSettle(partner, StartPosStage() == 14 ? 5 : -1);
    HudRingsShown = 0;
}

void RestartRecordReset(int player) {
    if (player < 0 || player > 1) return;
    RestartRecord& record = RestartRecords[player];
    std::memset(&record, 0, sizeof record);
    // The cleared record would otherwise hold checkpoint 0, which StartPosApply would take as a
    // saved one with its position at the origin.
    record.checkpoint = -1;
    if (RestartInPlace) {
        record.minutes = static_cast<std::uint8_t>(PlayTime.minutes);
        record.seconds = static_cast<std::uint8_t>(PlayTime.seconds);
        record.frames = static_cast<std::uint8_t>(PlayTime.frames);
    }
}

void CheckpointSave(int player, int checkpoint, const float position[3], const std::int32_t rotation[3]) {
    if (player < 0 || player > 1) return;
    RestartRecord& record = RestartRecords[player];
    const int stage = StartPosStage();
    if (record.stage != stage) RestartRecordReset(player);
    // Progress does not go backwards: with checkpoint 3 saved, 2 is ignored, while 3 again
    // overwrites time, position and gravity. After a reset the value is -1, so 0 and above are
    // accepted.
    if (record.checkpoint > checkpoint) return;
    record.minutes = static_cast<std::uint8_t>(PlayTime.minutes);
    record.seconds = static_cast<std::uint8_t>(PlayTime.seconds);
    record.frames = static_cast<std::uint8_t>(PlayTime.frames);
    for (int i = 0; i < 3; ++i) {
        record.position[i] = position[i];
        record.rotation[i] = rotation[i];
    }
    // The reset leaves stage at 0, so this is what ties the record to the current stage and keeps
    // the next restart from discarding it.
    record.stage = static_cast<std::uint16_t>(stage);
    record.checkpoint = static_cast<std::int16_t>(checkpoint);
    record.gravityAngleA = static_cast<std::uint32_t>(Gravity.angleX);
    record.gravityAngleB = static_cast<std::uint32_t>(Gravity.angleZ);
    record.gravityMode = static_cast<std::uint32_t>(CollisionUpAxis);
    // In two-player mode with character 0 or 1 as player 0, both players share the checkpoint: the
    // other record becomes a full copy, position included, even if it held a later one.
    if (TwoPlayerMode && (PlayerCharacter[0] == 0 || PlayerCharacter[0] == 1)) RestartRecords[1 - player] = record;
}
