// STAND-IN until the enemies QEV and GHOST land (Enemies III and IV): the rows of the
// stage's list keep their placements by the range check and do nothing else yet.
// (YOLM, the path enemy and the gold enemy stand in with stage 30's rows until then.)
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void QevExec(Task* task) { ObjectRangeCheckDefault(task); }
void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
