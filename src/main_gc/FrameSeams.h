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
// Library pre-initialisation and its system state sized from the display: buffer
// sizes S = ((w + 15) & ~15) x h x 2, 2S, 262,144 and 5,242,880.
void KwPreInit();
void KwInitSystem(std::uint32_t bufferSize, std::uint32_t bufferSize2, std::uint32_t workSize, std::uint32_t bigSize);
// The two start-up work buffers (pools 1 and 2); repeated by every scene-defaults reset.
void KwSetWorkBuffers(void* pool1, void* pool2);
void KwResetMaterialDefaults();
// The shared scratch pool (pool 4) and the graphics state block (pool 6, set up once).
void KwSetScratch(void* pool4);
void KwSetStateBlock(void* pool6);
// Clear colour, culling, ambient colour and light 0 of the start-up.
void KwStartupLighting();
// Everything of the scene-defaults reset that belongs to the library: screen 640 x 480
// centred at (320, 240), perspective angle 12,743, the default camera, black clear
// colour, material and shading defaults, clip distances (-3, -3000), light defaults,
// fog colour and the fog-enable byte, the stored fog re-applied unless locked.
void KwSceneDefaults();
// The whole 640 x 480 viewport applied again (after the two-screen display).
void KwFullScreenViewport();
// The one-time render state after the first frame.
void KwFirstFrameState();
// The library's final release at shut-down.
void KwFinalRelease();
// The camera's relative-input yaw for a player's pad record; false when input is not
// camera-relative.
bool CameraRelativeYaw(int record, std::uint32_t* yaw);

// ---- platform ------------------------------------------------------------------------
// The message fonts of the object framework.
void MessageFontsLoad();
void MessageFontsFree();

} // namespace fseam
