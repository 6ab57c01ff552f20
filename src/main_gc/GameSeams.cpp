#include "src/main_gc/GameSeams.h"

// The game's start-up, frame and shut-down are in GameMain.cpp; the sound-effect
// slots and sound pause and resume in src/sound.

// STAND-IN: vibration. The vibration-requests issue replaces this body.
void VibStopAll() {}
