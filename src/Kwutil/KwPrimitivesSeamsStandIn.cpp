// STAND-IN definition of the seam in KwPrimitivesSeams.h. Delete it when the
// primitive batch and the draw state are built.
#include "src/Kwutil/KwPrimitivesSeams.h"

void kwSubmitPrimitiveDraw(const KwPrimitiveDraw&) {}
