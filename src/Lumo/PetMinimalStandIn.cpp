// STAND-IN: the small animals' motions and drawing, until the later garden
// work builds them. A pet whose body is a small animal stands still.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

void AL_MinimalMotionInit(Task*, int) {}
void AL_MinimalMotionAdvance(Task*) {}
void AL_MinimalModelDraw(Task*, int) {}
