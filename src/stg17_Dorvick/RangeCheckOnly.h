#pragma once
// The range-check-only object function of stage 17's light file: the exec of
// objects whose look and behaviour come from elsewhere, and the init of
// object-list rows that need no behaviour at all.

struct Task;

// The range check with the placement's squared range (168,100 without one);
// out of range the task ends. Nothing else: no field changes, no display, no
// other function set, so a row whose init it is stays an invisible, inert
// object that only despawns.
void RangeCheckOnlyObject(Task* task);
