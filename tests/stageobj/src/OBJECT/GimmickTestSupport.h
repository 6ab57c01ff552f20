#pragma once
// What the gimmicks' tests share besides the stage objects' support.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include <string>

namespace gimmicktest {

// The live tasks of a level that carry the name.
inline int LevelTasksNamed(int level, const char* name) {
    int n = 0;
    if (Task* head = TaskLevelHeads[level]) {
        Task* t = head;
        do {
            if (t->name && std::string(t->name) == name && t->exec != TaskFree) ++n;
            t = t->next;
        } while (t && t != head);
    }
    return n;
}

} // namespace gimmicktest
