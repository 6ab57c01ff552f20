#pragma once
// Stage 03's lifts (OLVRANU, OLVRANUK, BOXOLVRANU): platforms that travel up
// and down between two heights with an eased motion and wait at each end, in
// phase with the global frame counter. Their exec and destructor serve other
// stages' lifts and moving solids too.
#include <cstdint>

struct Task;
struct TaskWork;

// Object-list inits of the three rows (variants 0, 1, 2).
void OLVRANU(Task* task);
void OLVRANUK(Task* task);
void BOXOLVRANU(Task* task);
void OlvranuExec(Task* task);
void OlvranuDisplay(Task* task);
// Removes the task's dynamic land entry and gives back its movable-land slot
// (the node kept in the second work slot), then clears the node and offset
// slots.
void OlvranuFree(Task* task);

// The travel length F a still lift (phase step 0) counts with: stage 03's
// lifts count a whole half turn; other stages' count none.
inline constexpr std::int32_t OlvranuStillTravel = 0x8000;
// The start of a lift of the variant (0..2): the range check, the phase, the
// node claimed and registered; without a free land node the lift stays out.
void OlvranuStart(Task* task, int variant, std::int32_t stillTravel);
// The travel length F of a lift (0x8000 / phase step, or stillTravel for a zero step).
std::int32_t OlvranuTravel(const TaskWork* w, std::int32_t stillTravel = OlvranuStillTravel);
// The start phase from the global frame counter: mode, timer and wait left.
void OlvranuPhase(TaskWork* w, std::uint32_t frame, std::int32_t stillTravel = OlvranuStillTravel);
// One update of the cycle (outside a time stop); returns the height offset.
float OlvranuStep(TaskWork* w);
// The height offset held in the lift's offset slot.
float OlvranuOffset(const Task* task);
