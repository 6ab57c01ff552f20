#pragma once
// The scattered rings alive now (level-2 tasks running the scattered ring's
// exec), in ring order.
#include "src/OBJECT/ObjectFramework.h"
#include "src/task/Task.h"

#include <vector>

namespace odytest {

inline std::vector<Task*> ScatteredRings() {
    std::vector<Task*> out;
    if (Task* head = TaskLevelHeads[2]) {
        Task* t = head;
        do {
            if (t->exec == Tobitiri) out.push_back(t);
            t = t->next;
        } while (t != head);
    }
    return out;
}

} // namespace odytest
