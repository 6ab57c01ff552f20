// STAND-IN until QevExec, GhostExec and the path and gold enemies' execs land
// (Enemies III: ORPEL and its pods, the path-following enemy, QEV, OV, YOLM and the
// gold enemy; Enemies IV: the water creature Vorra and the ghosts): each row keeps
// its placement by the range check and does nothing else yet.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void QevExec(Task* task);
void GhostExec(Task* task);
void PathEnemyExec(Task* task);
void GoldExec(Task* task);

void QevExec(Task* task) { ObjectRangeCheckDefault(task); }
void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
void PathEnemyExec(Task* task) { ObjectRangeCheckDefault(task); }
void GoldExec(Task* task) { ObjectRangeCheckDefault(task); }
