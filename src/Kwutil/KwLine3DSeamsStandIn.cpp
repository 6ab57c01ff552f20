// STAND-IN definition of the last-view seam of KwLine3D.h. Delete it when the
// game's view loop defines it.
#include "src/Kwutil/KwLine3D.h"

bool kwLine3DIsLastView() { return true; }
