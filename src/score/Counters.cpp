/*
 * Keeps the running counts of a game: rings, lives, score and the play clock, with the values to
 * return to after a restart. Routines that change a mirrored counter also write the new value to
 * CounterMirrorRecord, so both must be kept in step. In two-player mode RingsAdd also grants
 * special attack levels: CatchUpLevel2P rates how far a player is behind, that rating picks the
 * ring marks, and crossing a mark sets the level, a voice and a notice. TimerTick advances the
 * clock and runs the notices down. CountersCarryOver takes the restart values, and CountersRestore
 * brings back time, rings and score.
 */
#include "src/score/Score.h"

#include "src/adx/Bgm.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <cmath>

std::int16_t Rings[2] = {0, 0};
std::int16_t Lives[2] = {4, 4};
std::uint32_t Score = 0;
PlayClock PlayTime = {0, 0, 0};
PlayClock CheckpointTime = {0, 0, 0};
std::uint32_t ClockFrameCount = 0;
std::int16_t RestartRings = 0;
std::uint32_t RestartScore = 0;
std::int16_t RestartRingTotal = 0;
std::int16_t StageRingTotal = 0;
std::uint32_t GameRingTotal = 0;
std::int8_t LastRank = 0;
// Per player, RingsAdd leaves exactly one of the three entries set when it grants a level.
std::uint8_t SpecialAttackLevel[2][3] = {};
std::int8_t SpecialAttackNotice[2] = {0, 0};
std::uint8_t CatchUpSetting = 0;
// Starts at 1, so TimerTick does not advance the play time until this is changed.
std::uint8_t ClockStopped = 1;
std::uint8_t GameFreeze = 0;
CounterMirror CounterMirrorRecord = {};
CounterMirror* CounterMirrorPtr = &CounterMirrorRecord;

namespace {

// Voice toggle of model kind 8 in Japanese: 2684 first, then 2671, in turn.
bool CountersVoiceToggle = false;

void CountersMirrorTime() {
    CounterMirrorRecord.minutes = PlayTime.minutes;
    CounterMirrorRecord.seconds = PlayTime.seconds;
    CounterMirrorRecord.frames = PlayTime.frames;
}
void CountersMirrorCheckpoint() {
    CounterMirrorRecord.checkpointMinutes = CheckpointTime.minutes;
    CounterMirrorRecord.checkpointSeconds = CheckpointTime.seconds;
    CounterMirrorRecord.checkpointFrames = CheckpointTime.frames;
}
void CountersMirrorAll() {
    CountersMirrorTime();
    CountersMirrorCheckpoint();
    CounterMirrorRecord.rank = LastRank;
    for (int p = 0; p < 2; ++p) {
        CounterMirrorRecord.lives[p] = Lives[p];
        CounterMirrorRecord.rings[p] = Rings[p];
    }
    CounterMirrorRecord.ringTotal = StageRingTotal;
    CounterMirrorRecord.score = Score;
}

int CountersStageSigned() { return static_cast<std::int16_t>(StageNumber); }

// Returns -1 for a kind without a voice. Kind 7 depends on the opponent, and kind 8 can flip the
// toggle on each call, so call this only when the voice is really wanted.
int CountersVoiceFor(int modelKind, int otherModelKind) {
    switch (modelKind) {
    case 0: return 1519;
    case 1: return 1518;
    case 4: return 1244;
    case 5: return 1245;
    case 6: return 1633;
    case 7: return otherModelKind == 6 ? 1632 : 1732;
    case 8:
        if (VoiceLanguage != 0) return 2677;
        CountersVoiceToggle = !CountersVoiceToggle;
        return CountersVoiceToggle ? 2684 : 2671;
    default: return -1;
    }
}

float CountersDistance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void CountersInit() {
    // Stage 66 begins with 50 rings; RingsRestore repeats the rule for a restart.
    Rings[0] = CountersStageSigned() == 66 ? 50 : 0;
    RestartRings = 0;
    Rings[1] = 0;
    RestartScore = 0;
    Score = 0;
    CheckpointTime = {0, 0, 0};
    PlayTime = CheckpointTime;
    ClockFrameCount = 0;
    StageRingTotal = 0;
    RestartRingTotal = 0;
    Lives[0] = Lives[1] = 4;
    // Comes last, so the mirror takes over the fresh values in one go.
    CountersMirrorAll();
}

void ScoreAdd(std::uint32_t points) {
    if (PlayerScoreDoubled()) points *= 2u;
    // The sum is formed in 64 bits, so it cannot wrap round to a small number before the cap is
    // tested.
    const std::uint64_t sum = std::uint64_t{Score} + points;
    Score = sum > ScoreMax ? ScoreMax : static_cast<std::uint32_t>(sum);
    CounterMirrorRecord.score = Score;
}

void LivesAdd(int player, std::int16_t amount) {
    const int p = player & 1;
    if (amount > 0) SeRequest(0x1008, nullptr, 0, 0);
    std::int16_t result = static_cast<std::int16_t>(Lives[p] + amount);
    if (result > 99) result = 99;
    // Lives of 90 plus 32700 wrap to -32746, which this turns into 99. A loss is not limited, so
    // the count can go below zero.
    if (result < 0 && amount > 0) result = 99; // 16-bit overflow of a gain
    Lives[p] = result;
    CounterMirrorRecord.lives[p] = result;
}

// The three marks are ring counts within a cycle that starts again at t3. A higher L, the catch-up
// level, mostly lowers them, so a player who is behind reaches a level with fewer rings.
RingMarks SpecialAttackRingMarks(int k, int c, int L) {
    switch (k) {
    case 4: case 5: case 15: case 16:
        return (L < 3 || L == 5) ? RingMarks{20, 40, 60} : RingMarks{10, 20, 30};
    case 6: case 7: case 14:
        if (L >= 5) return {5, 10, 15};
        if (L >= 2) return {10, 20, 30};
        return (k == 7 && c == 1) ? RingMarks{10, 20, 30} : RingMarks{20, 40, 60};
    case 8:
        return {10, 20, 30};
    case 13:
        if (L >= 5) return {5, 10, 15};
        if (L >= 2) return {10, 20, 30};
        return {15, 30, 45};
    default:
        return L < 2 ? RingMarks{20, 40, 60} : RingMarks{10, 20, 30};
    }
}

int SpecialAttackLevelReached(RingMarks marks, int oldRings, int newRings) {
    if (marks.t3 <= 0) return 0;
    // Works on the position within the current cycle. With marks 20, 40 and 60, going from 75 to
    // 85 rings gives m 15 and s 25, which is level 1; from 55 to 65, s reaches 60 and gives level
    // 3.
    const int m = oldRings % marks.t3;
    const int s = newRings - oldRings + m;
    if (s >= marks.t3) return 3;
    // The higher mark is tested first, so a gain that passes two marks at once earns the better
    // level. A loss makes s smaller than m and yields 0.
    if (m < marks.t2 && marks.t2 <= s) return 2;
    if (m < marks.t1 && marks.t1 <= s) return 1;
    return 0;
}

int SpecialAttackLevelAdjust(int level, int id, int k, int c, int L) {
    // Raises a level by one, up to 3: 1 becomes 2, and 2 or 3 becomes 3.
    const auto up = [](int v) { return v >= 2 ? 3 : 2; };
    switch (id) {
    case 0: case 1:
        // In each group the variant tests come before the catch-up level, so a variant form gets
        // its fixed level whatever L is.
        if (k == 0 && c == 1) return 2;
        if (k == 1 && c == 1) return 3;
        if (L == 3 || L == 6) return 3;
        if (L == 5) return 2;
        if (L == 1 || L == 2) return up(level);
        return level;
    case 4: case 5:
        if (k == 4 && c == 1) return 2;
        if (k == 5 && c == 1) return 3;
        if (L == 4 || L >= 7) return 3;
        if (L < 2) return level;
        return up(level);
    case 6: case 7:
        // Zero cancels the award, and RingsAdd then returns without voice or notice.
        if (k == 6 && c == 1) return 0;
        if (k == 7 && c == 1) return 3;
        if (L == 3 || L == 6) return 3;
        if (L == 1 || L == 2) return up(level);
        return level;
    default:
        return level;
    }
}

void RingsAdd(int player, std::int16_t amount) {
    const int p = player & 1;
    const int old = Rings[p];
    int now = static_cast<std::int16_t>(old + amount);
    if (now > 999) now = 999;
    if (now < 0) now = 0;
    Rings[p] = static_cast<std::int16_t>(now);
    // Each hundred passed gives one life in single-player mode: 95 to 105 gives one, 95 to 210
    // two. The count is already capped at 999, so further rings there give none.
    if (!TwoPlayerMode && now / 100 > old / 100) LivesAdd(p, static_cast<std::int16_t>(now / 100 - old / 100));
    CounterMirrorRecord.rings[p] = Rings[p];

    const int stage = CountersStageSigned();
    // The ring count and its mirror are up to date by now, so leaving here skips only the special
    // attack.
    if (!TwoPlayerMode || stage == 70 || stage == 71) return;
    PlayerModel model{};
    if (!PlayerModelGet(p, model)) return;
    const int L = CatchUpLevel2P(p);
    // Uses the capped count, so at 999 old and new are equal and no mark is crossed.
    int level = SpecialAttackLevelReached(SpecialAttackRingMarks(model.modelKind, model.variant, L), old, now);
    if (level == 0) return;
    level = SpecialAttackLevelAdjust(level, model.characterId, model.modelKind, model.variant, L);
    if (level == 0) return;
    // A new level replaces the earlier one instead of adding to it.
    for (int i = 0; i < 3; ++i) SpecialAttackLevel[p][i] = i == level - 1 ? 1 : 0;
    PlayerModel other{};
    const int otherKind = PlayerModelGet(p ^ 1, other) ? other.modelKind : -1;
    if (const int voice = CountersVoiceFor(model.modelKind, otherKind); voice >= 0) VoiceRequest(2, voice);
    // TimerTick counts this down, so the notice lasts 60 updates of a running clock.
    SpecialAttackNotice[p] = 60;
}

int CatchUpBaseLevel(int player, int character, const CatchUpInputs& in) {
    switch (character) {
    case 0: case 1: {
        const float span = CountersDistance(in.goal, in.start);
        // Without a distance between start and goal there is no progress to compare, and the
        // division below would fail.
        if (span <= 0.0f) return 0;
        // The lead in distance from the start, as a share of the course. On a course of 1000, a
        // player at 300 against one at 450 gets -0.15, which is level 2.
        const float r = (CountersDistance(in.player, in.start) - CountersDistance(in.other, in.start)) / span;
        if (r < -0.2f) return 3;
        if (r < -0.1f) return 2;
        if (r < -0.05f) return 1;
        return 0;
    }
    case 4: case 5:
        // The hunt count is the distance band to the next piece: the nearer
        // player is not helped.
        if (!CurrentHunt || CurrentHunt->band[player] > CurrentHunt->band[player ^ 1]) return 0;
        return HuntFoundBy(player ^ 1) > HuntFoundBy(player) ? 2 : 0;
    case 6: case 7: {
        // Positive when the other player has the fuller gauge: 9 against 3 gives 6, which is level
        // 2.
        const float d = in.otherGauge - in.gauge;
        if (d >= 7.5f) return 3;
        if (d >= 5.0f) return 2;
        if (d >= 2.5f) return 1;
        return 0;
    }
    default:
        return 0;
    }
}

std::int32_t CatchUpLevel2P(int player) {
    if (!TwoPlayerMode || !CatchUpSetting || player < 0 || player > 1) return 0;
    PlayerModel self{}, other{};
    // Both players need a model, otherwise there is no one to compare with and no help is given.
    if (!PlayerModelGet(player, self) || !PlayerModelGet(player ^ 1, other)) return 0;
    CatchUpInputs in{};
    CatchUpInputsGet(player, in);
    int level = CatchUpBaseLevel(player, PlayerCharacter[player], in);
    // Setting 2 lifts the level even for a player who is not behind: the usual 0 to 3 becomes 3 to
    // 6. The tests for levels above 3 in the mark and level tables depend on this shift.
    if (CatchUpSetting == 2) level += (self.characterId == 4 || self.characterId == 5) ? 4 : 3;
    return level;
}

void RingsRestore() {
    Rings[0] = CountersStageSigned() == 66 ? 50 : RestartRings;
    Rings[1] = 0;
    CounterMirrorRecord.rings[0] = Rings[0];
    CounterMirrorRecord.rings[1] = Rings[1];
}

void LivesReset() {
    Lives[0] = Lives[1] = 4;
    CounterMirrorRecord.lives[0] = CounterMirrorRecord.lives[1] = 4;
}

void CheckpointTimeSave() {
    CheckpointTime = PlayTime;
    CountersMirrorCheckpoint();
}

void CheckpointTimeRestore() {
    PlayTime = CheckpointTime;
    // The frame count starts again as well, although it is not part of the saved time.
    ClockFrameCount = 0;
    CountersMirrorTime();
}

void CheckpointTimeClear() {
    CheckpointTime = {0, 0, 0};
    CountersMirrorCheckpoint();
}

void TimerTick() {
    if (GameFreeze) return;
    // Counts each update without a freeze, even while the play clock is stopped.
    ++ClockFrameCount;
    if (ClockStopped == 1 || MiniEventRunning == 1) return;
    if (++PlayTime.frames >= 60) {
        PlayTime.frames = 0;
        if (++PlayTime.seconds >= 60) {
            PlayTime.seconds = 0;
            // At 99:59:59 the next frame would carry into minute 100, so the clock is set back and
            // stays there.
            if (++PlayTime.minutes >= 100) PlayTime = {99, 59, 59};
        }
    }
    CountersMirrorTime();
    // Placed after the early returns, so notices pause together with the clock.
    for (std::int8_t& notice : SpecialAttackNotice) {
        if (notice > 0) --notice;
    }
}

// A negative argument leaves its field unchanged. Nothing is range-checked, so callers must keep
// seconds and frames below 60.
void TimerSet(int minutes, int seconds, int frames) {
    if (minutes >= 0) PlayTime.minutes = static_cast<std::int8_t>(minutes);
    if (seconds >= 0) PlayTime.seconds = static_cast<std::int8_t>(seconds);
    if (frames >= 0) PlayTime.frames = static_cast<std::int8_t>(frames);
    CountersMirrorTime();
}

void GameRingTotalAdd(std::int32_t amount) {
    // The signed 64-bit sum lets a loss go below zero and be caught: 5 with -10 gives 0 instead of
    // a huge unsigned number.
    std::int64_t total = std::int64_t{GameRingTotal} + amount;
    if (total < 0) total = 0;
    if (total > GameRingTotalMax) total = GameRingTotalMax;
    GameRingTotal = static_cast<std::uint32_t>(total);
}

void StageRingTotalSet(int total) {
    // Limited before the cast, since a larger total would turn negative in 16 bits.
    StageRingTotal = static_cast<std::int16_t>(total < 0 ? 0 : (total > INT16_MAX ? INT16_MAX : total));
    CounterMirrorRecord.ringTotal = StageRingTotal;
}

// Resets only the values a restart would return to; the running rings, score and clock are left
// alone.
void CountersStageInit() {
    CheckpointTimeClear();
    RestartRings = 0;
    RestartScore = 0;
    RestartRingTotal = 0;
}

// Call this before CountersRestore or RingsScoreRestore, which read the values stored here. Lives
// are not among them, so a restart does not give lost ones back.
void CountersCarryOver() {
    CheckpointTimeSave();
    RestartRings = Rings[0];
    RestartScore = Score;
    RestartRingTotal = StageRingTotal;
}

void CountersRestore() {
    CheckpointTimeRestore();
    RingsRestore();
    Score = RestartScore;
    CounterMirrorRecord.score = Score;
}

// The same as CountersRestore but without the clock, so the play time runs on.
void RingsScoreRestore() {
    RingsRestore();
    Score = RestartScore;
    CounterMirrorRecord.score = Score;
}

void KartLifeLost(int slot) {
    // A slot outside 0 and 1 is ignored here, whereas LivesAdd folds it onto one of the two
    // players.
    if (slot < 0 || slot > 1) return;
    // There is no lower limit: losing a life at 0 stores -1.
    std::int16_t lives = static_cast<std::int16_t>(Lives[slot] - 1);
    if (lives > 99) lives = 99;
    Lives[slot] = lives;
    CounterMirrorRecord.lives[slot] = lives;
}

void SpecialAttackClear() {
    for (auto& levels : SpecialAttackLevel) levels[0] = levels[1] = levels[2] = 0;
}

void CounterMirrorAdvance(int updates) { CounterMirrorRecord.updateCount += static_cast<std::uint32_t>(updates); }
