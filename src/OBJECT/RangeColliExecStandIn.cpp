// STAND-IN until ObjectRangeColliExec lands (the stage modules' shared static
// exec): what the fence calls of it. Delete this file when it lands.
#include "src/OBJECT/StageZones.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"

// STAND-IN: the range check (the placement's range, 168,100 without one), then
// the collision registration while the object stays.
void ObjectRangeColliExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
}
