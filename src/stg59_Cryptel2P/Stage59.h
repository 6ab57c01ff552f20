#pragma once
// Stage 59: the two-player treasure hunt in stage 25's tomb. Its own land
// table, light file and placement (the two-player files in two-player play),
// stage 25's objects, fog, hint texts, sound bank, motions, clip rule,
// background, underwater fog switch and glowing floor.
#include "src/main_gc/Game.h"

extern ModuleRecord Stage59Record;
void Stage59Register();
void Stage59Select();
void Stage59Start();
void Stage59End();

// The hunt pieces' paths: a piece moving along a path takes the one its scale
// x picks, modulo this count.
inline constexpr int Stage59HuntPaths = 16;
