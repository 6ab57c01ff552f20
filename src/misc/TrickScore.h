#pragma once
// Trick-score pop-ups and the destroyed-enemy chain (one-player play): a word grading
// the bonus, then its points in the grade's colour; the points reach the score when
// the pop-up ends. Enemies destroyed without a break form a chain whose length turns
// into a pop-up when it ends.
#include <cstdint>

struct Task;

extern std::uint8_t PopupCount;
extern std::uint8_t PopupDrawIndex;
extern Task* EnemyChainTask;

// The grade (0..10) of a bonus, and the chain bonus of a chain length.
int TechniqueGrade(std::int32_t points);
std::int32_t ChainBonus(std::uint32_t count);

void TechniqueScoreShow(std::int16_t points);
void ScoreAddEnemyDefeat(std::uint32_t points);
