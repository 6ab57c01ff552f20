// STAND-IN until QEV lands (Enemies III: ORPEL and its pods, the path-following
// enemy, QEV, OV, YOLM and the gold enemy): its row keeps its placement by the range
// check and does nothing else yet. Delete this file when it lands. (The ghost's,
// the path enemy's and the gold enemy's rows use the execs stages 34 and 30 stand
// in until those enemies land.)
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void QevExec(Task* task);

void QevExec(Task* task) { ObjectRangeCheckDefault(task); }
