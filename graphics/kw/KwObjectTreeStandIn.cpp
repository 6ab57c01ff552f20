// STAND-IN definitions of the seams in KwObjectTree.h. Delete each one when
// its owner (chunk-model drawing) builds it. The view values are defined
// with the library's screen values (src/Kwutil/KwScreen.cpp).
#include "graphics/kw/KwObjectTree.h"

// Chunk-model drawing is not built: a model draws nothing.
int kwDrawChunkModelLists(KwModel*) { return 0; }
void kwResetChunkDrawState() {}
