/*
 * Runs one frame of a static object: range check first, then collision entry.
 */
#include "src/stg09_Kelmoor/RangeColliExec.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"

void ObjectRangeColliExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
}
