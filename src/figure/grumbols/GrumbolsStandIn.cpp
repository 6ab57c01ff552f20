// STAND-IN for the hunt's screen pictures: the radar and found-piece icons are
// not drawn yet. The manager installs the pass already, so only this body
// changes when they are.
#include "src/figure/grumbols/Grumbols.h"

void HuntRadarDisplay(Task*) {}
