#pragma once
// The live tasks of a name, found through every level and every child ring
// (tasks on their way out are left aside).
#include "src/task/Task.h"

#include <cstring>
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

// The first live task of a name on the levels' own rings (children left aside).
inline Task* FindTask(const char* name) {
    for (Task* head : TaskLevelHeads) {
        if (!head) continue;
        Task* t = head;
        do {
            if (t->name && std::strcmp(t->name, name) == 0 && !TaskIsDying(t)) return t;
            t = t->next;
        } while (t && t != head);
    }
    return nullptr;
}

} // namespace odytest
