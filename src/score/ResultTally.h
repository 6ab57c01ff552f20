#pragma once
// The stage result tallies: the scene after a stage is cleared, with the score,
// time and rank bonuses, the result windows and the save of the stage record.
//
// Public for other subsystems: everything in this header.
#include "src/score/Score.h"

#include <cstdint>

struct Task;
struct TexList;

// The work of a tally task (its 16-byte auxiliary work).
struct TallyWork {
    std::int8_t state;
    std::uint8_t player;
    std::int8_t rank;      // 0..4, 4 best
    std::uint8_t perfect;  // every ring of the stage held
    std::int32_t timer;    // logic updates in the current step
    std::int32_t bonus;    // time bonus not yet counted into the total
    std::int32_t total;
};

extern std::uint32_t BossResultRunning; // 1 while the boss-series result runs
extern std::uint8_t PlayDisplayFlag;    // set when a tally is freed before its last step
// The result pictures, ResultTexList, are the HUD draw layer's (Score.h).

// The time bonus of a clear after `seconds` of play (at most 10,000).
std::int32_t TimeBonusOfSeconds(int seconds);
// The rank a score-table row gives for q (score plus bonus, in hundreds); 0 without a row.
int RankOfScore(int mission, int stage, std::uint32_t q);
// The rank a time-table row gives for t seconds; 0 without a row.
int RankOfTime(int mission, int stage, int seconds);
int RankOfKartTime(int characterId, int mission, int seconds);
// The rank voice of a model kind (-1: none).
int RankVoice(int modelKind, int rank);

void RankByScore(TallyWork& work);
void RankByTime(TallyWork& work);
void RankByKartTime(TallyWork& work);

// Starts the result scene of a cleared stage for the player that cleared it.
void ResultStart(std::uint8_t player);
Task* ScoreWindowOpen(float right, float left, float bottom, float top);
// A window drawn in front (depth 0.9), as the boss-series screen's.
void ScoreWindowDrawDeep(Task* window);
Task* DisplayTotalRings(std::uint32_t before, std::uint32_t after);

// The task functions (exposed for tests and the kart module).
void CalcTotalScore(Task* task);
void CalcTotalTime(Task* task);
void NotCalcTotalScore(Task* task);
