#pragma once
// One log line for refused model data (chunk lists, chunk files, object
// trees), and a count of them that tests read.
#include <cstdint>

void kwModelDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Diagnostics written since the program started.
std::uint32_t kwModelDiagnosticCount();
