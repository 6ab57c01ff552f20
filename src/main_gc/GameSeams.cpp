#include "src/main_gc/GameSeams.h"

// The game's start-up, frame and shut-down are in GameMain.cpp.

// STAND-INS: sound-effect slots, sound pause and resume, vibration. The sound and
// vibration issues replace these bodies.
void SeUpdate() {}
void SoundPause() {}
void SoundResumeOnFocus() {}
void VibStopAll() {}
