// STAND-IN until the enemies of stage 34's list land (GHOST, SARU, E 1000, the
// path Vorra): each keeps its placement by the range check and does nothing else
// yet. The path enemy, GOLD, OV, ORPEL and VORRA stand in once, with stage 30's
// list (library stg30). Delete this file when they land.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void GhostExec(Task* task);
void SaruExec(Task* task);
void E1000Exec(Task* task);
void PathVorraExec(Task* task);

void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
void SaruExec(Task* task) { ObjectRangeCheckDefault(task); }
void E1000Exec(Task* task) { ObjectRangeCheckDefault(task); }
void PathVorraExec(Task* task) { ObjectRangeCheckDefault(task); }
