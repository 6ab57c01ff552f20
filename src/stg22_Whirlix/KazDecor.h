#pragma once
// The destructor of the table-driven decoration pieces (stage 22's KAZ3 and
// the KAZOBJ of stages 27 and 24): the work slots that hold the row table
// cleared, the sub-mode byte kept in the placement status.
struct Task;

void KazDestruct(Task* task);
