#pragma once
// ============================================================================
// STAND-IN SEAMS of the game frame: services of the object framework that the
// start-up and the shut-down call and that are not built yet. Each function is
// a placeholder with the behaviour the frame relies on; the issue that builds
// the real service replaces the call site with the real call and deletes the
// entry here (and its body in FrameSeams.cpp).
// ============================================================================

namespace fseam {

// The three message fonts of the object framework.
void MessageFontsLoad();
void MessageFontsFree();

} // namespace fseam
