// STAND-IN until the rest of the enemies of stage 30's list land (Enemies III:
// OV, YOLM; Enemies IV: Vorra): each row keeps its placement by the range check
// and does nothing else yet. Delete this file when they land.
// (They are declared with the object list, in Stage30.cpp.)
#include "src/set/SetObject.h"

void YolmExec(Task* task) { ObjectRangeCheckDefault(task); }
void VorraExec(Task* task) { ObjectRangeCheckDefault(task); }
void OvExec(Task* task) { ObjectRangeCheckDefault(task); }
