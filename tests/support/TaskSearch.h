#pragma once
// The live tasks of a name, found through every level and every child ring
// (tasks on their way out are left aside).
#include "src/task/Task.h"

#include <string>
#include <vector>

namespace odytest {

inline void CollectNamed(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) CollectNamed(t->child, name, out);
    }
}

inline std::vector<Task*> TasksNamed(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) CollectNamed(head, name, out);
    return out;
}

} // namespace odytest
