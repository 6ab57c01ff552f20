#pragma once
// What the platform spine calls of the game runtime.
// Stand-ins until the game-runtime issues build the real start-up and frame.

void GameStartup();
int GameRunFrame();
void GameShutdown();
bool DataLibraryLoad();
void SeUpdate();
void SoundPause();
void SoundResumeOnFocus();
void VibStopAll();
