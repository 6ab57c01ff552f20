#pragma once
// The one sink of diagnostics for bad outside data.
//
// The game's own debug prints go nowhere (PrintDebugMessage). A refused file,
// however, is worth one line so that a broken resource tree can be found: each
// decoder reports a refusal once, tagged with its channel, and the sink writes
// it as one line of the engine log (standard error), "[time][PC.<channel>]...".
// Every channel is counted, so tests can check that a refusal reported itself.
#include <cstdarg>

enum class DiagnosticChannel : int {
    Runtime,  // the game runtime's files, modules and data (RuntimeDiagnostic)
    KwModel,  // model data of the graphics library (kwModelDiagnostic)
    TexList,  // texture lists, packs and console archives
    TexConv,  // console texture images
};
inline constexpr int kDiagnosticChannelCount = 4;

void Diagnostic(DiagnosticChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DiagnosticV(DiagnosticChannel channel, const char* format, va_list args);
// The channel's name in the log line.
const char* DiagnosticChannelName(DiagnosticChannel channel);
// Lines written on the channel so far.
unsigned DiagnosticCount(DiagnosticChannel channel);

// The runtime's channel, as its decoders call it.
void RuntimeDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
unsigned RuntimeDiagnosticCount();
