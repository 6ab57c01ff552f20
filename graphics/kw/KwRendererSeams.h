#pragma once
// ============================================================================
// STAND-IN SEAM of the renderer's frame end: the primitive batch belongs to the
// library's batching code, which is not built yet. KwRendererSeamsStandIn.cpp
// gives a stand-in definition; when the batch is built, it defines this
// function for real and deletes the declaration and the stand-in.
// ============================================================================

// Resets the vertex batch for the next frame: code, counts, start offset and
// write offset all 0.
void kwResetPrimitiveBatch();
