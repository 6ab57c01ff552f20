#pragma once
// Shared inside the sidekick's folder only.
#include "src/figure/pello/Pello.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* PelloSourceFile = "..\\..\\src\\figure\\pello\\pello.c";

inline KwVector PelloPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
inline void PelloRow(CharacterWork* cw, int row) { cw->motion.requestedRow = static_cast<std::uint16_t>(row); }
inline void PelloSetAction(TaskWork* work, int action) { work->mode = static_cast<std::uint8_t>(action); }
inline bool PelloGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }

// Steps a 16-bit angle (held in 32 bits) toward a target by at most `step`,
// snapping when within it; the difference is taken the short way round.
std::int32_t PelloAngleToward(std::int32_t from, std::int32_t to, std::int32_t step);
// The same for plain values (no wrap).
std::int32_t PelloStepToward(std::int32_t from, std::int32_t to, std::int32_t step);

void PelloVoice(int voice);
