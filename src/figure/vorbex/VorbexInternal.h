#pragma once
// Shared inside the villain's folder only.
#include "src/figure/vorbex/Vorbex.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* VorbexSourceFile = "..\\..\\src\\figure\\vorbex\\vorbex.c";

inline KwVector VorbexPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
inline void VorbexRow(CharacterWork* cw, int row) { cw->motion.requestedRow = static_cast<std::uint16_t>(row); }
inline void VorbexSetAction(TaskWork* work, int action) { work->mode = static_cast<std::uint8_t>(action); }
inline bool VorbexGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }

// The head-on crash: action 16, row 24, the voice at the player and the dizzy stars.
void VorbexCrash(TaskWork* work, CharacterWork* cw);
