#include "src/misc/Diagnostic.h"

#include <cstdio>

namespace {
unsigned DiagnosticPrinted = 0;
} // namespace

void RuntimeDiagnostic(const char* format, ...) {
    ++DiagnosticPrinted;
    std::fputs("odyssa2: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

unsigned RuntimeDiagnosticCount() { return DiagnosticPrinted; }
