#pragma once
// What the platform spine calls and reads of the game runtime.
//
// STAND-INS: the bodies in GameSeams.cpp are placeholders that the game-runtime
// issues replace with the real start-up, frame, shut-down, sound and vibration
// code (and then delete from here). DataLibraryLoad is real: it loads the data
// library at its fixed path (DataDll.h) for the lookups by symbol name.
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"

#include <cstdint>

void GameStartup();
// One game frame; nonzero ends the program.
int GameRunFrame();
void GameShutdown();
// Loads "gd_PC/DLL/Win32/Data_DLL.dll" below "./resource/" (an earlier handle is
// released first). True when the library loaded.
bool DataLibraryLoad();
void SeUpdate();
void SoundPause();
void SoundResumeOnFocus();
void VibStopAll();

