/*
 * Leaves the task's whole frame to the default range check.
 */
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include "src/set/SetObject.h"

void RangeCheckOnlyObject(Task* task) { ObjectRangeCheckDefault(task); }
