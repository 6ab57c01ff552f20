#pragma once
// Time-limit countdowns and the two-player winner screen.
//
// One-player: the fourth mission and three first-mission stages end the try when the
// stage clock reaches the limit (CountDownTimerForGameOver). Two-player: an optional
// limit decides the bout (CountDownTimerForTimeLimit2P). After a bout the winner screen
// (DispWinnerAndContinue) shows the outcome and asks how to go on.
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct Task;

// The fourth mission's limit of a stage (false when the stage has no row).
bool TimeLimitRow(int stage, int* minutes, int* seconds);

// The two-player time-limit setting of the two-player menu (1: on).
extern std::uint8_t TwoPlayerTimeLimitOn;
// The winner screen's pictures ("GAME2PTEX"), loaded while the screen shows.
inline constexpr std::uint32_t CountdownTwoPlayerListCapacity = 4;
extern KwTexList TwoPlayerTexList;

void TimersStart();
Task* CountDownTimerForGameOver(int minutes, int seconds);
Task* CountDownTimerForTimeLimit2P(int minutes);
// Created by the result start (level 0) with the winner (0 player 1, 1 player 2, 2+ a draw).
Task* DispWinnerAndContinue(int winner);

// Remaining time shown by the game-over countdown for a limit and a clock reading.
struct CountdownShown {
    std::int32_t minutes, seconds, hundredths;
};
CountdownShown CountdownRemaining(int limitMinutes, int limitSeconds, int minutes, int seconds, int frames);
// The two-player bout winner by player 1's character: 0 player 1, 1 player 2, 3 a draw.
int CountdownWinnerOf(int character);

// The runners' goal distances, the treasure hunters' gem pieces, the walkers'
// gauges and the hunt's state that the countdowns read are the players'
// (src/player/Player.h).
