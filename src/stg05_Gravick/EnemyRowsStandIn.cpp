// STAND-IN until QEV, GHOST, the path enemy and GOLD land (Enemies III: ORPEL and
// its pods, the path-following enemy, QEV, OV, YOLM and the gold enemy; Enemies IV:
// the water creature Vorra and the ghosts): each row keeps its placement by the
// range check and does nothing else yet. Delete this file when they land.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void QevExec(Task* task);
void GhostExec(Task* task);

void QevExec(Task* task) { ObjectRangeCheckDefault(task); }
void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }

// The path and gold enemies' rows: stage 30's stand-ins of the same execs win
// where both are linked (these are weak), so the two stand-ins never clash.
void PathEnemyExec(Task* task);
void GoldExec(Task* task);
__attribute__((weak)) void PathEnemyExec(Task* task) { ObjectRangeCheckDefault(task); }
__attribute__((weak)) void GoldExec(Task* task) { ObjectRangeCheckDefault(task); }
