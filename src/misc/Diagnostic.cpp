/*
 * Formats a printf-style message, counts it on its channel and passes it to the engine log as one
 * warning. The variadic entry points only collect their arguments; DiagnosticV does the work, so
 * counting and formatting are the same for each channel. The counters are the only state kept
 * between calls.
 */
#include "src/misc/Diagnostic.h"

#include "platform/runix/base/Log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Decoders run on the loading worker too.
std::atomic<unsigned> DiagnosticLines[kDiagnosticChannelCount] = {};

// Indexed by the channel's numeric value, so the order must match the enum; a new channel needs a
// name here and a higher kDiagnosticChannelCount.
constexpr const char* DiagnosticNames[kDiagnosticChannelCount] = {"Runtime", "KwModel", "TexList", "TexConv"};

// A value outside the enum falls back to index 0, Runtime, which keeps the array accesses in
// bounds.
int DiagnosticIndex(DiagnosticChannel channel) {
    const int index = static_cast<int>(channel);
    return index >= 0 && index < kDiagnosticChannelCount ? index : 0;
}

} // namespace

void DiagnosticV(DiagnosticChannel channel, const char* format, va_list args) {
    const int index = DiagnosticIndex(channel);
    // Relaxed order is enough because the count is a plain tally that publishes no other data.
    DiagnosticLines[index].fetch_add(1, std::memory_order_relaxed);
    // Longer messages are cut to 511 characters plus the terminator.
    char text[512];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    std::string line = text;
    // The log ends the line itself.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again.
    Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning2, DiagnosticNames[index], "%s", line.c_str());
}

void Diagnostic(DiagnosticChannel channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DiagnosticV(channel, format, args);
    va_end(args);
}

const char* DiagnosticChannelName(DiagnosticChannel channel) { return DiagnosticNames[DiagnosticIndex(channel)]; }

unsigned DiagnosticCount(DiagnosticChannel channel) {
    return DiagnosticLines[DiagnosticIndex(channel)].load(std::memory_order_relaxed);
}

void RuntimeDiagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DiagnosticV(DiagnosticChannel::Runtime, format, args);
    va_end(args);
}

unsigned RuntimeDiagnosticCount() { return DiagnosticCount(DiagnosticChannel::Runtime); }
