// STAND-IN until the enemies land (GHOST, SARU, E 1000, the path enemy, GOLD, OV,
// ORPEL, VORRA, the path Vorra): each keeps its placement by the range check and
// does nothing else yet.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void GhostExec(Task* task);
void SaruExec(Task* task);
void E1000Exec(Task* task);
void PathEnemyExec(Task* task);
void GoldExec(Task* task);
void OvExec(Task* task);
void OrpelExec(Task* task);
void VorraExec(Task* task);
void PathVorraExec(Task* task);

void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
void SaruExec(Task* task) { ObjectRangeCheckDefault(task); }
void E1000Exec(Task* task) { ObjectRangeCheckDefault(task); }
void PathEnemyExec(Task* task) { ObjectRangeCheckDefault(task); }
void GoldExec(Task* task) { ObjectRangeCheckDefault(task); }
void OvExec(Task* task) { ObjectRangeCheckDefault(task); }
void OrpelExec(Task* task) { ObjectRangeCheckDefault(task); }
void VorraExec(Task* task) { ObjectRangeCheckDefault(task); }
void PathVorraExec(Task* task) { ObjectRangeCheckDefault(task); }
