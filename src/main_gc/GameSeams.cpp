#include "src/main_gc/GameSeams.h"

// The game's start-up, frame and shut-down are in GameMain.cpp.

// STAND-INS: sound-effect slots, sound pause and resume. The sound issue replaces
// these bodies. VibStopAll is in src/misc/VibRequest.cpp.
void SeUpdate() {}
void SoundPause() {}
void SoundResumeOnFocus() {}
