#pragma once
// What the platform spine calls and reads of the game runtime.
//
// STAND-INS: the bodies in GameSeams.cpp are placeholders that the game-runtime
// issues replace with the real start-up, frame, shut-down, sound and vibration
// code (and then delete from here). Only DataLibraryLoad / DataDllLookup are
// real: they load the data library at its fixed path and look symbols up in it.
#include <cstdint>

void GameStartup();
// One game frame; nonzero ends the program.
int GameRunFrame();
void GameShutdown();
// Loads "gd_PC/DLL/Win32/Data_DLL.dll" below "./resource/" (an earlier handle is
// released first). True when the library loaded.
bool DataLibraryLoad();
// The address of a named export of the data library; null when the library is
// not loaded or the name is not exported.
void* DataDllLookup(const char* name);
// Releases the data library (part of the game's shut-down).
void DataLibraryRelease();
void SeUpdate();
void SoundPause();
void SoundResumeOnFocus();
void VibStopAll();

// Process-wide values of the game runtime that the platform writes at start.
extern uint8_t TextLanguage;     // 0 Japanese, 1 English, 2 French, 3 Spanish, 4 German, 5 Italian
extern uint8_t VoiceLanguage;    // 0 Japanese, 1 English
extern uint8_t PictureLanguage;  // 0 Japanese, 1 English, 2 European
// Per controller port: nonzero = played with a pad, 0 = with the keyboard.
extern int32_t InputWay[4];
