// Diagnostics of the model-data readers and walkers.
#include "graphics/kw/KwModelDiagnostic.h"
#include "platform/runix/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<std::uint32_t> gKwModelDiagnostics{0};
}

void kwModelDiagnostic(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gKwModelDiagnostics.fetch_add(1, std::memory_order_relaxed);
    Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning2, "KwModel", "%s", text);
}

std::uint32_t kwModelDiagnosticCount() { return gKwModelDiagnostics.load(std::memory_order_relaxed); }
