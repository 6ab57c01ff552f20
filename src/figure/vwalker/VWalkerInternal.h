#pragma once
// Shared inside the walker family only.
#include "src/figure/vwalker/VWalker.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

inline constexpr const char* WalkerSourceFile = "..\\..\\src\\figure\\vwalker\\vwalker.c";

// Status bits of the walker's TaskWork.
enum : std::uint16_t {
    WalkerStatusJets = 0x0100,
    WalkerStatusLaser = 0x0200,
    WalkerStatusMelee = 0x0400,
    WalkerStatusHit = 0x8000,
};
// Clears the path, melee and jet bits (0x2000, 0x400, 0x100).
inline constexpr std::uint16_t WalkerClearMoveBits = static_cast<std::uint16_t>(~(0x2000u | 0x400u | 0x100u));

inline constexpr float WalkerNoHoverLift = -1000000.0f;
// The power of the blows' and specials' timed vibrations (their frequency and
// time are the callers'): the strongest, as a hit's.
inline constexpr int WalkerTimedVibPower = 7;

inline KwVector WalkerPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
inline int WalkerStage() { return static_cast<std::int16_t>(StageNumber); }
inline bool WalkerGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }
inline void WalkerRow(CharacterWork* cw, int row) { cw->motion.requestedRow = static_cast<std::uint16_t>(row); }
inline void WalkerSetAction(TaskWork* work, int action) { work->mode = static_cast<std::uint8_t>(action); }
inline bool WalkerIsDark(const CharacterWork* cw) { return cw->modelKind == WalkerKindDark; }

// Button edges and holds of the walker's pad (only players 0 and 1 have one).
bool WalkerJumpPressed(const CharacterWork* cw);
bool WalkerActionPressed(const CharacterWork* cw);
// The jump button held, with no limit on how long (the hover).
bool WalkerJumpHeld(const CharacterWork* cw);
bool WalkerActionHeld(const CharacterWork* cw);
std::uint32_t WalkerPadPressed(const CharacterWork* cw);
std::uint32_t WalkerPadHeld(const CharacterWork* cw);

// A sound owned by the walker's TaskWork; id 0 plays nothing.
void WalkerSound(const TaskWork* work, int id);
// A positioned sound at the walker with volume 127.
void WalkerSoundAt(const TaskWork* work, int id);
// One value of a small per-kind table (sidekick, villain, pet, dark).
int WalkerByKind(const CharacterWork* cw, int rusko, int vorbex, int lumo, int dark);

// Two-player play or a rival battle's class-3 opponent.
bool WalkerRivalBattle();

// A task being freed or marked to free itself (or already gone).
inline bool WalkerDying(const Task* task) { return !task || !task->exec || task->exec == TaskFree; }
inline bool WalkerParentDying(const Task* task) { return task && task->parent && WalkerDying(task->parent); }
