#pragma once
// Stage 03's invisible marker (MODMOD), placed by the object lists of many
// stages.

struct Task;

// Object-list init MODMOD: when the range check keeps the object, its exec
// becomes RangeCheckOnlyObject, its display the marker display (which places
// the marker's frame, scaled by (1 + scale), and draws nothing), its destructor
// EmptyFunc, and bit 0 of the placement's rotation z is kept in its work's
// timer word.
void MODMOD(Task* task);
