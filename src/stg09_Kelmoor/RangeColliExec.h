#pragma once
// The static prop's exec that stage 09's lamps and machines brought and the
// props of many other stages share.

struct Task;

// The range check (the placement's squared range, 168,100 without one); while
// the object stays, its collision record is entered in this frame's lists
// (nothing for an object without a record).
void ObjectRangeColliExec(Task* task);
