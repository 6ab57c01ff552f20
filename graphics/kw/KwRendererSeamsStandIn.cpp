// STAND-IN definition of the seam in KwRendererSeams.h. Delete it when the
// primitive batch is built.
#include "graphics/kw/KwRendererSeams.h"

// No batch exists yet: nothing to reset.
void kwResetPrimitiveBatch() {}
