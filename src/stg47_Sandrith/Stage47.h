#pragma once
// Stage 47, Sandrith: a two-player desert arena on stage 23's objects,
// motions, fog, sound bank and model tint, stage 21's flowing sand and three
// of stage 28's containers. The battle track starts as stage 48's does, two
// sand layers flow under a fogless sky, and its own breakable wall gives way
// to three shots and remembers how far it is broken when it comes back.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage47Record;
void Stage47Register();
void Stage47Select();
void Stage47Start();
void Stage47End();
inline constexpr int Stage47ObjectRows = 89;
extern const ObjectList Stage47ObjectList;
inline constexpr std::uint32_t Stage47ClearColour = 0x0096A4A4u;

// The sky without fog, then the two sand layers with it.
void SandrithBgDisplay(Task* task);
// The first sand layer's texture number at a frame: 0..31, one step every
// two frames.
inline int SandrithSandTexture(std::uint32_t frame) { return static_cast<int>((frame >> 1) & 0x1Fu); }

// ---- WALL (row 74) ---------------------------------------------------------------------------

// States: 0 intact, 1 cracked, 2 badly cracked, 3 broken. Each step waits in
// the sub-mode byte for the next update, which also writes it into the
// placement status; states 1 and 2 ignore hits for their first 10 frames.
inline constexpr std::uint8_t SandrithWallBroken = 3;
inline constexpr int SandrithWallGrace = 10;
// The look of a wall: the integer part of |scale z|, even (0) or odd (1).
int SandrithWallVariant(float scaleZ);
void SandrithWall(Task* task);
void SandrithWallExec(Task* task);
void SandrithWallDisplay(Task* task);
void SandrithWallBreak(Task* task);
// The wall's land slot while it stands (null once broken or when none was free).
struct MovableLandSlot* SandrithWallSlot(const Task* wall);
