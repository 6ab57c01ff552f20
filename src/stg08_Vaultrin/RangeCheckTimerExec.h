#pragma once
// The exec of stage 08's lamps that stage 12's lamps share: the range check,
// then the glow phase advanced.

struct Task;

// The range check (the placement's squared range, 168,100 without one); while
// the object stays, its timer advances by 0x200 (a turn of the glow's sine
// every 128 updates, so a bright pulse every 64).
void RangeCheckTimerExec(Task* task);
