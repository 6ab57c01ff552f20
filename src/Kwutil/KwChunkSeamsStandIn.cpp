// STAND-IN definition of the seam in KwChunkSeams.h. Delete it when the
// texture tables are built.
#include "src/Kwutil/KwChunkSeams.h"

// No texture tables exist: there is nothing to count down.
bool kwReleaseTextureMemEntry(KwTexMemEntry*) { return true; }
