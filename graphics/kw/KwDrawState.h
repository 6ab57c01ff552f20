#pragma once
// The library's draw-state calls: the console library's codes for blending,
// culling, depth compare, texture wrap and filter turned into the render
// device's engine values, the material blend word, viewport and scissor in the
// virtual 640 x 480 screen, texture descriptions and samplers, palettes, light
// record colours and spot angles, the clear colour, the point size, the matrix
// table and the data folder.
//
// Fog, material colours and channel control live with the renderer
// (KwRenderer.h: kwSetFog, kwSetMaterialColor, kwSetChannelControl).
//
// Every call works on the process-wide renderer's device (or the process-wide
// render device when there is no renderer); without a device the state is kept
// and nothing is applied. Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderTypes.h"

#include <cstdint>
#include <string>

namespace Runix::RenderCore {
class RenderDevice;
class Texture;
}

// The device the draw state applies to (null when there is none).
Runix::RenderCore::RenderDevice* kwDrawDevice();

// ---- Code tables (a code outside a table gives its fallback) ------------------------
std::uint32_t kwBlendFactorFromCode(std::int32_t code);   // fallback 0 zero
std::uint32_t kwCullModeFromCode(std::int32_t code);      // fallback 0 none
std::uint32_t kwCompareFromCode(std::int32_t code);       // fallback 0 never
std::uint32_t kwTextureAddressFromCode(std::int32_t code); // fallback 0 wrap
std::uint32_t kwTextureFilterFromCode(std::int32_t code); // fallback 0 none

// ---- Blending and culling ------------------------------------------------------------
// The current material's blend word: bits 29-31 source code, bits 26-28
// destination code (blend-factor codes 0..7). It is the attribute word of the
// current texture context (KwLibrary.h; context 0, the one made current at
// start), so blend codes written through either name reach the sprites and
// every other reader of the context.
extern std::uint32_t& kwMaterialBlendWord;
void kwSetAlphaBlend(std::int32_t enable, std::int32_t sourceCode, std::int32_t destinationCode);
// Mode 0: source 5, destination 4; modes 1..11 write their value into the
// source (which 0) or destination field. Modes above 11 change nothing.
void kwSetBlendFactor(std::int32_t mode, std::int32_t which);
void kwApplyMaterialBlend(std::int32_t translucent);
void kwSetCullMode(std::int32_t code);
// Depth test compare code (compare table) and the depth write switch.
void kwSetDepthFunc(std::int32_t code);
void kwSetDepthState(std::int32_t enable, std::int32_t write);

// ---- Lights --------------------------------------------------------------------------
void kwSetLightRecordColor(KwLightRecord* record, std::uint32_t argb);
void kwSetLightSpotAngle(KwLightRecord* record, std::int32_t kind, float angleDegrees);

// ---- Viewport and scissor (640 x 480 units) -----------------------------------------------
void kwSetViewport(float x, float y, float width, float height, float minDepth, float maxDepth);
// Six floats: x, y, width, height, minimum and maximum depth.
void kwGetViewport(float* out6);
void kwSetScissorRect(float x, float y, float width, float height);
// The device scissor rectangle in pixels, as it is.
void kwGetScissorRect(float* out4);
// The current viewport in 640 x 480 units: x, y, width, height.
void kwGetViewportRect(float* out4);
// The console point projection (projection record of seven floats, viewport
// record of six).
void kwProjectPoint(const KwMatrix* modelView, const float* projection7, float x, float y, float z,
                    const float* viewport6, float* outX, float* outY, float* outDepth);

// ---- Textures and samplers ---------------------------------------------------------
struct KwTexDesc {
    Runix::RenderCore::Texture* texture;
    std::int32_t wrapU;
    std::int32_t wrapV;
    std::int32_t minFilter;
    std::int32_t magFilter;
    std::int32_t mipmap;
    std::int32_t paletteBank; // -1: none
};

// The sampler override: while flag bit i is set, value i replaces the
// description's wrap U, wrap V, minification or magnification code.
struct KwSamplerOverride {
    std::uint8_t flags[4];
    std::int32_t values[4];
};
extern KwSamplerOverride kwSamplerOverride;

void kwInitTextureDesc(KwTexDesc* desc, Runix::RenderCore::Texture* texture, std::int32_t wrapU,
                       std::int32_t wrapV, std::int32_t mipmap);
void kwSetTextureDescFilter(KwTexDesc* desc, std::int32_t magFilter, std::int32_t minFilter);
// The engine sampler description of a texture description at a sampler number.
Runix::RenderCore::SamplerDesc kwMakeSamplerDesc(const KwTexDesc* desc, std::uint32_t sampler);
void kwBindTextureSampler(const KwTexDesc* desc, std::uint32_t sampler);
void kwBindPaletteTexture(Runix::RenderCore::Texture* texture);
void kwDeleteObject(Runix::RenderCore::Texture* object);

// ---- Matrices ------------------------------------------------------------------------
void kwSetWorldMatrix(const KwMatrix* matrix, std::int32_t matrixCode);
void kwStoreMatrix(const KwMatrix* matrix, std::int32_t matrixCode);

// ---- Other ---------------------------------------------------------------------------
void kwSetPointSize(std::uint8_t value);
struct KwClearColor {
    std::uint8_t red, green, blue, alpha;
    std::uint32_t word; // 0x00RRGGBB
};
extern KwClearColor kwClearColor;
void kwEnableBackgroundColor();
void kwDisableBackgroundColor();
void kwSetBackgroundColor(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2);
void kwSetClearColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::int32_t kwSetDataFolder(const char* name);
const std::string& kwDataFolder();
void PrintDebugMessage(const char* format, ...);

// Back to the start state: blend off, clear colour 0 with the background flag
// off, data folder "gd_PC/", override flags clear, viewport the whole screen.
void kwResetDrawState();
