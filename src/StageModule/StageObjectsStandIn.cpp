// STAND-IN until the stage objects of the later stage modules land (MODMOD, NOINPCOL,
// the range-only object): each keeps its placement by the range check and does nothing
// else yet.
#include "src/StageModule/StageModule.h"

void RangeCheckOnlyObject(Task* task) { ObjectRangeCheckDefault(task); }

void MODMOD(Task* task) { ObjectRangeCheckDefault(task); }

void NOINPCOL(Task* task) { ObjectRangeCheckDefault(task); }
