#pragma once
// Plain diagnostics of the game runtime for bad outside data.
//
// The game's own debug prints go nowhere (PrintDebugMessage). A refused file,
// however, is worth one line on standard error so that a broken resource tree
// can be found: decoders call RuntimeDiagnostic once per refusal.
#include <cstdarg>

void RuntimeDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Number of diagnostics printed so far (tests check that a refusal reported itself).
unsigned RuntimeDiagnosticCount();
