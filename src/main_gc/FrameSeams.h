#pragma once
// ============================================================================
// STAND-IN SEAMS of the game frame: the graphics library, render device and
// platform services that the start-up, the per-frame function, the shut-down and
// the scene-defaults reset call, and that are not built yet. Each function is a
// placeholder with the behaviour the frame relies on; the issue that builds the
// real service replaces the call site with the real call and deletes the entry
// here (and its body in FrameSeams.cpp).
// ============================================================================
#include "src/main_gc/Pad.h"

#include <cstdint>

namespace fseam {

// ---- graphics library (kw) -------------------------------------------------------
// The two start-up work buffers (pools 1 and 2); repeated by every scene-defaults reset.
void KwSetWorkBuffers(void* pool1, void* pool2);
// The shared scratch pool (pool 4) and the graphics state block (pool 6, set up once).
void KwSetScratch(void* pool4);
void KwSetStateBlock(void* pool6);
// Clear colour, culling, ambient colour and light 0 of the start-up.
void KwStartupLighting();
// What is left of the scene-defaults reset for the draw state: black clear colour,
// material attribute bits, material and shading defaults.
void KwSceneDefaults();
// The one-time render state after the first frame.
void KwFirstFrameState();
// The library's final release at shut-down.
void KwFinalRelease();

// ---- platform ------------------------------------------------------------------------
// The message fonts of the object framework.
void MessageFontsLoad();
void MessageFontsFree();

} // namespace fseam
