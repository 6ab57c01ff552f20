// The task system's calls into services that are not built yet (see TaskSeams.h).
#include "src/task/TaskSeams.h"

namespace rtseam {

// STAND-IN: no draw queue yet.
std::uint32_t DrawQueueCapacity() { return 0; }
void DrawQueueAddTask(Task*, float) {}
void DrawQueueDraw() {}

} // namespace rtseam
