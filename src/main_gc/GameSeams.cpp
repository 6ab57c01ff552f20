#include "src/main_gc/GameSeams.h"

void GameStartup() {}
int GameRunFrame() { return 0; }
void GameShutdown() {}
bool DataLibraryLoad() { return false; }
void SeUpdate() {}
void SoundPause() {}
void SoundResumeOnFocus() {}
void VibStopAll() {}
