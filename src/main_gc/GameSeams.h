#pragma once
// What the platform spine calls and reads of the game runtime.
//
// GameStartup, GameRunFrame (the game's per-frame function GameMainFrame) and
// GameShutdown are the game's own (GameMain.h). DataLibraryLoad loads the data
// library at its fixed path (DataDll.h) for the lookups by symbol name.
// SeUpdate, SoundPause and SoundResumeOnFocus are the game sound's own
// (src/sound/SeSlot.h); VibStopAll stops both players' controllers
// (src/misc/VibRequest.h).
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"

#include <cstdint>

void GameStartup();
// One game frame; nonzero ends the program.
int GameRunFrame();
void GameShutdown();
// Right after start-up: the next frame enters stage `stage` as the front end
// leaves for a chosen one (headless runs and benchmarks).
void GameEnterStageAtStartup(int stage);
// Loads "gd_PC/DLL/Win32/Data_DLL.dll" below "./resource/" (an earlier handle is
// released first). True when the library loaded.
bool DataLibraryLoad();
void SeUpdate();
void SoundPause();
void SoundResumeOnFocus();
void VibStopAll();

