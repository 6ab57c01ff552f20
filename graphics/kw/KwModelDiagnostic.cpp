// Diagnostics of the model-data readers and walkers: the model channel of the
// one diagnostic sink.
#include "graphics/kw/KwModelDiagnostic.h"

#include "src/misc/Diagnostic.h"

#include <cstdarg>

void kwModelDiagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DiagnosticV(DiagnosticChannel::KwModel, format, args);
    va_end(args);
}

std::uint32_t kwModelDiagnosticCount() { return DiagnosticCount(DiagnosticChannel::KwModel); }
