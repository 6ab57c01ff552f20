// STAND-IN definitions of the seams in KwObjectTree.h. Delete each one when
// its owner (chunk-model drawing, screen values) builds it.
#include "graphics/kw/KwObjectTree.h"

// Chunk-model drawing is not built: a model draws nothing.
int kwDrawChunkModelLists(KwModel*) { return 0; }
void kwResetChunkDrawState() {}

// Screen values are not built: a 640 x 480 screen, 60-degree view, near 1, far 60000.
void kwGetChunkViewValues(KwChunkViewValues* out) {
    if (!out) return;
    const float focal = 554.256f;  // 320 / tan(30 degrees)
    *out = {1.0f, 60000.0f, focal, -focal, 319.0f, -320.0f, 239.0f, -240.0f};
}
