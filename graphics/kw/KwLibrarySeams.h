#pragma once
// The services the library start, the screen set-up, fog and light code call
// (viewport, scissor, clear colour, light-record colour, colour writes, the
// library initialisation, the depth state), reached through one table so that
// tests can install their own to record the calls (kwSetLibraryServices).
// KwLibraryServices.cpp holds the default table.
#include "graphics/kw/KwRenderer.h"

#include <cstdint>

struct KwLibraryServices {
    // The library's one-time initialisation (light records, vertex formats,
    // batch, screen copy, loading pictures, palette banks). Returns 0.
    int (*initGraphicsLibrary)();
    // Device viewport and scissor in 640 x 480 units.
    void (*setViewport)(float x, float y, float width, float height, float minDepth, float maxDepth);
    void (*setScissorRect)(float x, float y, float width, float height);
    void (*setClearColor)(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Writes an ARGB word as (blue, green, red, alpha) / 255 into the record.
    void (*setLightRecordColor)(KwLightRecord* record, std::uint32_t argb);
    // Depth test on, compare code 1, depth write on. Returns 0.
    int (*setOpaqueDepthState)();
    // Sets the red, green and blue bits (0-2) of the device colour-write state.
    void (*enableColorWriteRgb)();
};

// The table in use (the default one unless a test installed another).
const KwLibraryServices& kwLibraryServices();
// The default table of the real services.
const KwLibraryServices& kwLibraryDefaultServices();
// Installs a table; null restores the default one.
void kwSetLibraryServices(const KwLibraryServices* services);

