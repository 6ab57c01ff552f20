// STAND-IN until the enemies of stage 34's list land (GHOST, the path Vorra):
// each keeps its placement by the range check and does nothing else yet. OV and
// VORRA stand in once, with stage 30's list (library stg30). Delete this file
// when they land.
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void GhostExec(Task* task);
void PathVorraExec(Task* task);

void GhostExec(Task* task) { ObjectRangeCheckDefault(task); }
void PathVorraExec(Task* task) { ObjectRangeCheckDefault(task); }
