#pragma once
// Stage 25's sandglass family: the sandglass (placed, or made, carried and
// thrown by the ghost boss fight), the doors it holds open, the door lights
// and the wall map. The boss calls the creation, query, grab, carry and throw
// functions below.
#include "graphics/kw/KwMatrix.h"
#include "src/stg28_Tombrel/Stage28.h"

#include <cstdint>

struct Task;

// The sandglass's work record: the one every sandglass keeps.
using CryptelSandglassWork = SandglassWork;
inline CryptelSandglassWork* CryptelSandglassWorkOf(const Task* task) { return SandglassWorkOf(task); }

// States: 0 idle, 1 jump and turn, 2 thrown, 3 running, 4 held.
inline constexpr std::uint8_t SandglassThrown = 2, SandglassHeld = 4;

// A sandglass of the boss fight: id in the low 8 bits, held (state 4) at the
// position with the facing; run time in frames. Null when it cannot be had.
Task* SandglassCreate(std::int32_t id, const KwVector* position, std::int32_t facing, std::int32_t runTime);
// The first registered sandglass of the id, or null.
Task* SandglassFind(std::int32_t id);
// 1 when the found sandglass runs (state 3).
int SandglassIsRunning(std::int32_t id);
// Run time minus counter of the found sandglass while it runs, else 0.
float SandglassTimeLeft(std::int32_t id);
// Only from state 0: held at the position, hold offset = facing - angle (16
// bits, signed); 1. Else 0 and nothing changes. Effective at the next exec.
int SandglassGrab(Task* task, const KwVector* position, std::int32_t angle);
// Only while held: position = the point, facing = hold offset + angle.
void SandglassCarry(const KwVector* position, Task* task, std::int32_t angle);
// Only while held: thrown along angle a (drifts -0.5 sin a, -0.5 cos a, rises
// 1.5, turns -2048 a frame), tipping away from a.
void SandglassThrow(Task* task, std::int32_t angle);
// The ghost boss fight's names for grab and throw.
inline int SandglassAttach(Task* task, const KwVector* position, std::int32_t angle) {
    return SandglassGrab(task, position, angle);
}
inline void SandglassDrop(Task* task, std::int32_t angle) { SandglassThrow(task, angle); }

// The circular floor mark under the sandglass at its rest height, twice.
void SandglassBaseDisplay(Task* task);

namespace cryptel {
// Rows "SANDGLASS", "DOOR", "DOOR LIGHT" and "MAP" of stage 25's list.
void SANDGLASS(Task* task);
void ObjectSandglassExec(Task* task);
void SandglassDisplay(Task* task);
void SandglassLateDisplay(Task* task);
void SandglassDestruct(Task* task);
void DOOR(Task* task);
void DoorExec(Task* task);
void DoorDisplay(Task* task);
void DoorLateDisplay(Task* task);
void DoorDust(Task* door, float lowered);
void DOOR_LIGHT(Task* task);
void DoorLightDisplay(Task* task);
void MAP(Task* task);
// The door's open offset o.
float DoorOffset(const Task* door);
// The dot's grey level at frame t: 51 .. 255.
std::uint32_t MapDotLevel(std::uint32_t frame);
} // namespace cryptel
