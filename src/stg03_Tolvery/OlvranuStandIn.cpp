// STAND-IN for stage 03's lift destructor until stage 03's lifts are built:
// the whole of what the moving solids of other stages rely on.
#include "src/stg03_Tolvery/Olvranu.h"

#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/task/Task.h"

void OlvranuFree(Task* task) {
    if (!task) return;
    LandObjectRelease(task);
    task->auxWork = nullptr;
}
