#pragma once
// Shared inside the villain's folder only.
#include "src/figure/vorbex/Vorbex.h"
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* VorbexSourceFile = "..\\..\\src\\figure\\vorbex\\vorbex.c";

// The head-on crash: action 16, row 24, the voice at the player and the dizzy stars.
void VorbexCrash(TaskWork* work, CharacterWork* cw);

// His rows, voices and steps in the on-foot machine he shares with the sidekick.
extern const OnFootStyle VorbexStyle;
