// STAND-IN until the enemies QEV, GHOST, YOLM, the path enemy and the gold enemy land
// (Enemies III and IV): the rows of the stage's list keep their placements by the range
// check and do nothing else yet.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void QevExec(Task* task) { ObjectRangeCheckDefault(task); }
void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
void YolmExec(Task* task) { ObjectRangeCheckDefault(task); }
void PathEnemyExec(Task* task) { ObjectRangeCheckDefault(task); }
void GoldExec(Task* task) { ObjectRangeCheckDefault(task); }
