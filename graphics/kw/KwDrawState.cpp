// Draw-state calls of the library: console codes to engine values, viewport
// and scissor in 640 x 480 units, samplers, palettes and the small states.
#include "graphics/kw/KwDrawState.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"
#include "graphics/kw/KwBackBuffer.h"

#include <cmath>
#include <cstdarg>

namespace rc = Runix::RenderCore;

// Not a word of its own but another name for the attributes of texture context 0, so a write
// through either is seen by both. Bits 29-31 hold the source blend code, bits 26-28 the
// destination code.
std::uint32_t& kwMaterialBlendWord = kwTextureContexts[0].attributes;
// Entries 0 to 3 stand for wrap U, wrap V, minification and magnification filter. A flag that is
// not 0 makes kwMakeSamplerDesc use the value here instead of the descriptor's.
KwSamplerOverride kwSamplerOverride = {{0, 0, 0, 0}, {0, 0, 0, 0}};
KwClearColor kwClearColor = {0, 0, 0, 0, 0};

namespace {

bool kwDrawStateBackgroundOn = false;
std::string kwDrawStateDataFolder = "gd_PC/";
// The last viewport set, in 640 x 480 units (kept for runs without a device).
float kwDrawStateViewport[6] = {0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f};

// Back-buffer pixels per virtual unit; a screen without a size counts as 640 x 480.
float kwDrawStateScaleX() { return ScreenWidth > 0.0f ? ScreenWidth / 640.0f : 1.0f; }
float kwDrawStateScaleY() { return ScreenHeight > 0.0f ? ScreenHeight / 480.0f : 1.0f; }
float kwDrawStateScreenW() { return ScreenWidth > 0.0f ? ScreenWidth : 640.0f; }

void kwDrawStateReselectMode() {
    // Read before the detour through mode 1, so that the mode in use can be selected again
    // afterwards.
    const std::int32_t remembered = KwShaderModeCurrent;
    kwSetShaderMode(1);
    kwSetShaderMode(remembered);
}

void kwDrawStateSetPaletteBit(bool on) {
    const std::uint32_t before = KwShaderFeatures;
    KwShaderFeatures = on ? (before | kKwFeaturePalette) : (before & ~kKwFeaturePalette);
    // Only a real change of the bit selects the mode again; binding one unpaletted texture after
    // another does not.
    if (KwShaderFeatures != before) kwDrawStateReselectMode();
}

} // namespace

// The renderer's own device comes first, then the global one. The result can be null, and callers
// test it, so that state calls do nothing in a run without a device.
rc::RenderDevice* kwDrawDevice() {
    if (KwRendererInstance && KwRendererInstance->Device()) return KwRendererInstance->Device();
    return rc::GetRenderDevice();
}

// ---- Code tables ----------------------------------------------------------------------

std::uint32_t kwBlendFactorFromCode(std::int32_t code) {
    // The material word's three-bit fields reach codes 0 to 7 only; 8 and 9 have to be passed to
    // kwSetAlphaBlend directly. Codes outside the table give the zero factor.
    static constexpr std::uint32_t table[10] = {
        rc::kBlendZero,        rc::kBlendOne,         rc::kBlendInvDestColor, rc::kBlendInvSrcColor,
        rc::kBlendSrcAlpha,    rc::kBlendInvSrcAlpha, rc::kBlendDestAlpha,    rc::kBlendInvDestAlpha,
        rc::kBlendDestColor,   rc::kBlendSrcColor,
    };
    return code >= 0 && code < 10 ? table[code] : rc::kBlendZero;
}

std::uint32_t kwCullModeFromCode(std::int32_t code) {
    // Valid codes are passed on as engine values unchanged; any other code switches culling off.
    return code >= 0 && code <= 2 ? static_cast<std::uint32_t>(code) : rc::kCullNone;
}

std::uint32_t kwCompareFromCode(std::int32_t code) {
    // An unknown code gives the comparison that nothing passes.
    return code >= 0 && code <= 7 ? static_cast<std::uint32_t>(code) : rc::kCmpNever;
}

std::uint32_t kwTextureAddressFromCode(std::int32_t code) {
    switch (code) {
    case 0: return rc::kAddressClamp;
    case 1: return rc::kAddressWrap;
    case 2: return rc::kAddressMirror;
    default: return rc::kAddressWrap;
    }
}

std::uint32_t kwTextureFilterFromCode(std::int32_t code) {
    if (code == 0) return rc::kFilterPoint;
    // Codes 1 to 5 all become plain linear; kwMakeSamplerDesc sets the mip filter separately.
    if (code >= 1 && code <= 5) return rc::kFilterLinear;
    return rc::kFilterNone;
}

// ---- Blending and culling -------------------------------------------------------------

void kwSetAlphaBlend(std::int32_t enable, std::int32_t sourceCode, std::int32_t destinationCode) {
    rc::RenderDevice* d = kwDrawDevice();
    if (!d) return;
    // Only exactly 1 switches blending on. The factors are sent even when it is off.
    d->SetRenderState(rc::kRsAlphaBlendEnable, enable == 1 ? 1u : 0u);
    d->SetRenderState(rc::kRsSrcBlend, kwBlendFactorFromCode(sourceCode));
    d->SetRenderState(rc::kRsDestBlend, kwBlendFactorFromCode(destinationCode));
}

void kwSetBlendFactor(std::int32_t mode, std::int32_t which) {
    // Field values for modes 2 to 11, where `which` picks the field: 0 source, otherwise
    // destination. Mode 4 with `which` 0 puts 7 into bits 29-31. Modes 0 and 1 return before the
    // table is read: mode 0 sets both fields whatever `which` says, mode 1 fills the source field
    // and, with `which` set, the destination too.
    static constexpr std::uint32_t values[12] = {0, 255, 6, 2, 7, 2, 5, 3, 4, 2, 1, 0};
    constexpr std::uint32_t sourceMask = 7u << 29, destMask = 7u << 26;
    if (mode < 0 || mode > 11) return;
    std::uint32_t& w = kwMaterialBlendWord;
    if (mode == 0) {
        w = (w & ~(sourceMask | destMask)) | (5u << 29) | (4u << 26);
        return;
    }
    if (mode == 1) {
        // The value 255 fills a whole field: 7.
        if (which != 0) w |= sourceMask | destMask;
        else w |= sourceMask;
        return;
    }
    if (which != 0) w = (w & ~destMask) | (values[mode] << 26);
    else w = (w & ~sourceMask) | (values[mode] << 29);
}

// Sends the codes held in the blend word. A word of 0x94000000 gives source 4 and destination 5,
// that is source alpha and inverse source alpha.
void kwApplyMaterialBlend(std::int32_t translucent) {
    kwSetAlphaBlend(translucent != 0 ? 1 : 0, static_cast<std::int32_t>((kwMaterialBlendWord >> 29) & 7u),
                    static_cast<std::int32_t>((kwMaterialBlendWord >> 26) & 7u));
}

void kwSetCullMode(std::int32_t code) {
    if (rc::RenderDevice* d = kwDrawDevice()) d->SetRenderState(rc::kRsCullMode, kwCullModeFromCode(code));
}

void kwSetDepthFunc(std::int32_t code) {
    if (rc::RenderDevice* d = kwDrawDevice()) d->SetRenderState(rc::kRsZFunc, kwCompareFromCode(code));
}

void kwSetDepthState(std::int32_t enable, std::int32_t write) {
    rc::RenderDevice* d = kwDrawDevice();
    if (!d) return;
    d->SetRenderState(rc::kRsZEnable, enable ? 1u : 0u);
    d->SetRenderState(rc::kRsZWriteEnable, write ? 1u : 0u);
}

// ---- Lights ---------------------------------------------------------------------------

void kwSetLightRecordColor(KwLightRecord* record, std::uint32_t argb) {
    if (!record) return;
    float* c = record->f + KwLightRecord::kColour;
    // Lowest byte first, so the floats are stored blue, green, red, alpha: 0xFF804020 becomes
    // about 0.125, 0.251, 0.502, 1.0.
    c[0] = static_cast<float>(argb & 0xFFu) / 255.0f;
    c[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    c[2] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    c[3] = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
}

void kwSetLightSpotAngle(KwLightRecord* record, std::int32_t kind, float angleDegrees) {
    if (!record) return;
    // Written as a negated test so that an angle that is not a number is caught too. Such angles,
    // and those above 90 degrees, get the constant coefficients 1, 0, 0.
    if (!(angleDegrees > 0.0f) || angleDegrees > 90.0f) kind = 0;
    const float c = std::cos(angleDegrees * 3.14159265358979f / 180.0f);
    const float d = (1.0f - c) * (1.0f - c);
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    // Read as a0 + a1*x + a2*x*x, kinds 2, 3 and 4 run from 0 at x = c to 1 at x = 1 along
    // different curves. Kind 1 is a steep ramp that crosses 0 at c, kind 5 is 0 at both ends with
    // its peak of 1 halfway, and kind 6 falls from 1 at c. At 60 degrees c is 0.5, so kind 2 gives
    // a0 = -1 and a1 = 2.
    switch (kind) {
    case 1: a0 = -1000.0f * c; a1 = 1000.0f; a2 = 0.0f; break;
    case 2: a0 = -c / (1.0f - c); a1 = 1.0f / (1.0f - c); a2 = 0.0f; break;
    case 3: a0 = 0.0f; a1 = -c / (1.0f - c); a2 = 1.0f / (1.0f - c); break;
    case 4: a0 = (c - 2.0f) * c / d; a1 = 2.0f / d; a2 = -1.0f / d; break;
    case 5: a0 = -4.0f * c / d; a1 = 4.0f * (1.0f + c) / d; a2 = -4.0f / d; break;
    case 6: a0 = 1.0f - 2.0f * c * c / d; a1 = 4.0f * c / d; a2 = -2.0f / d; break;
    default: break;
    }
    float* out = record->f + KwLightRecord::kAngleCoef;
    out[0] = a0;
    out[1] = a1;
    out[2] = a2;
    record->f[KwLightRecord::kConeCos] = c;
}

// ---- Viewport and scissor -------------------------------------------------------------

void kwSetViewport(float x, float y, float width, float height, float minDepth, float maxDepth) {
    const float sx = kwDrawStateScaleX(), sy = kwDrawStateScaleY();
    // Kept in the caller's units, as kwGetViewport returns them when there is no device.
    kwDrawStateViewport[0] = x;
    kwDrawStateViewport[1] = y;
    kwDrawStateViewport[2] = width;
    kwDrawStateViewport[3] = height;
    kwDrawStateViewport[4] = minDepth;
    kwDrawStateViewport[5] = maxDepth;
    auto pixels = [](float v) {
        // The added 0.1 stops a product that rounding left just below a whole pixel from losing
        // that pixel: 639.95 gives 640, while 639.5 still gives 639. Negative values become 0.
        const float t = std::trunc(v + 0.1f);
        return t > 0.0f ? static_cast<std::uint32_t>(t) : 0u;
    };
    KwViewportRecord record;
    record.x = pixels(x * sx);
    record.y = pixels(y * sy);
    record.width = pixels(width * sx);
    record.height = pixels(height * sy);
    // The device range is fixed at 0 to 1; the caller's depths live on only in the remembered
    // copy.
    record.minDepth = 0.0f;
    record.maxDepth = 1.0f;
    kwApplyViewport(&record);
}

void kwGetViewport(float* out6) {
    if (!out6) return;
    rc::RenderDevice* d = kwDrawDevice();
    if (!d) {
        for (int i = 0; i < 6; ++i) out6[i] = kwDrawStateViewport[i];
        return;
    }
    float px[4] = {0, 0, 0, 0};
    d->GetViewport(px);
    for (float& v : px) v = std::trunc(v);
    const float sx = kwDrawStateScaleX(), sy = kwDrawStateScaleY();
    float x = px[0] / sx;
    // On a 1280 x 720 screen the scales are 2 and 1.5. A right half at pixel 640, 640 wide, has dd
    // = 426.67 - 320 = 106.67, so x moves from 320 to 373.33; the left half moves from 0 to
    // -53.33. The width returned stays 320.
    if (px[2] <= kwDrawStateScreenW() / 2.0f) {
        // A split-screen half: keep the half centred on its side.
        const float dd = px[2] / sy - px[2] / sx;
        // The one pixel of slack allows for cut-off fractions: on a screen 1365 wide a right half
        // that starts at 682 is still recognised, though the middle is 682.5.
        x = px[0] >= kwDrawStateScreenW() / 2.0f - 1.0f ? x + dd / 2.0f : x - dd / 2.0f;
    }
    out6[0] = x;
    out6[1] = px[1] / sy;
    out6[2] = px[2] / sx;
    out6[3] = px[3] / sy;
    out6[4] = 0.0f;
    out6[5] = 1.0f;
}

void kwGetViewportRect(float* out4) {
    if (!out4) return;
    float v[6];
    kwGetViewport(v);
    for (int i = 0; i < 4; ++i) out4[i] = v[i];
}

void kwSetScissorRect(float x, float y, float width, float height) {
    const float sx = kwDrawStateScaleX(), sy = kwDrawStateScaleY();
    if (rc::RenderDevice* d = kwDrawDevice()) d->SetScissorRect(x * sx, y * sy, width * sx, height * sy);
}

// Returns back-buffer pixels, not the 640 x 480 units that kwSetScissorRect takes, and four zeros
// without a device.
void kwGetScissorRect(float* out4) {
    if (!out4) return;
    out4[0] = out4[1] = out4[2] = out4[3] = 0.0f;
    // The device rectangle as it is: wide back buffers keep their full width.
    if (rc::RenderDevice* d = kwDrawDevice()) d->GetScissorRect(out4);
}

// Takes a model-space point through the model-view matrix, the seven-value projection and the
// divide to a place in the viewport `vp` (x, y, width, height, near, far). Each output pointer may
// be null; if an input is null the outputs are left as they were.
void kwProjectPoint(const KwMatrix* modelView, const float* p7, float x, float y, float z, const float* vp,
                    float* outX, float* outY, float* outDepth) {
    if (!modelView || !p7 || !vp) return;
    KwMatrix44 m;
    kwConvertMatrixTo4x4(&m, modelView);
    const float in[4] = {x, y, z, 1.0f};
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = in[0] * m.m[c] + in[1] * m.m[4 + c] + in[2] * m.m[8 + c] + in[3] * m.m[12 + c];
    // P: m00, m02, m11, m12, m22, m23, m32; the row vector times P.
    const float r[4] = {v[0] * p7[0], v[1] * p7[2], v[0] * p7[1] + v[1] * p7[3] + v[2] * p7[4] + v[3] * p7[6],
                        v[2] * p7[5]};
    float px = r[0], py = r[1], pz = r[2];
    // A point with w = 0 has no perspective image; it goes on undivided, which avoids a division
    // by zero.
    if (r[3] != 0.0f) {
        px /= r[3];
        py /= r[3];
        pz /= r[3];
    }
    const float range = vp[5] - vp[4];
    if (outX) *outX = px * vp[2] / 2.0f + vp[0] + vp[2] / 2.0f;
    // Y is turned over, since projected y points up and screen y down: with a viewport of 0 to
    // 480, y = 1 lands at 0 and y = -1 at 480.
    if (outY) *outY = py * (-vp[3] / 2.0f) + vp[1] + vp[3] / 2.0f;
    if (outDepth) *outDepth = range != 0.0f ? pz / range - vp[4] / range : pz;
}

// ---- Textures and samplers ------------------------------------------------------------

void kwInitTextureDesc(KwTexDesc* desc, rc::Texture* texture, std::int32_t wrapU, std::int32_t wrapV,
                       std::int32_t mipmap) {
    if (!desc) return;
    *desc = KwTexDesc{texture, wrapU, wrapV, 1, 1, mipmap != 0 ? 1 : 0, -1};
}

void kwSetTextureDescFilter(KwTexDesc* desc, std::int32_t magFilter, std::int32_t minFilter) {
    if (!desc) return;
    desc->magFilter = magFilter;
    desc->minFilter = minFilter;
    // -1 means no palette. Changing the filters drops the bank, so a bank must be set after this
    // call.
    desc->paletteBank = -1;
}

rc::SamplerDesc kwMakeSamplerDesc(const KwTexDesc* desc, std::uint32_t sampler) {
    rc::SamplerDesc s;
    if (!desc) return s;
    const KwSamplerOverride& o = kwSamplerOverride;
    const std::int32_t wrapU = o.flags[0] ? o.values[0] : desc->wrapU;
    const std::int32_t wrapV = o.flags[1] ? o.values[1] : desc->wrapV;
    const std::int32_t minF = o.flags[2] ? o.values[2] : desc->minFilter;
    const std::int32_t magF = o.flags[3] ? o.values[3] : desc->magFilter;
    s.minFilter = kwTextureFilterFromCode(minF);
    s.magFilter = kwTextureFilterFromCode(magF);
    s.mipFilter = rc::kFilterNone;
    s.addressU = kwTextureAddressFromCode(wrapU);
    s.addressV = kwTextureAddressFromCode(wrapV);
    s.addressW = rc::kAddressWrap;
    s.borderColor = 0;
    // Samplers above 1 ignore both the descriptor's wrap codes and the override: outside the
    // texture they read the border colour, 0.
    if (sampler > 1) {
        s.addressU = rc::kAddressBorder;
        s.addressV = rc::kAddressBorder;
    }
    return s;
}

rc::Texture* kwPaletteBankTexture(std::int32_t bank); // KwTexTable.cpp

void kwBindTextureSampler(const KwTexDesc* desc, std::uint32_t sampler) {
    if (!desc) return;
    if (rc::RenderDevice* d = kwDrawDevice()) d->SetTexture(1, sampler, desc->texture, kwMakeSamplerDesc(desc, sampler));
    // A palette is bound at sampler 1 and switches the shader's palette feature on. Without a bank
    // the feature goes off, so that a plain texture is not drawn through the palette of the one
    // before.
    if (desc->paletteBank != -1) kwBindPaletteTexture(kwPaletteBankTexture(desc->paletteBank));
    else kwDrawStateSetPaletteBit(false);
}

void kwBindPaletteTexture(rc::Texture* texture) {
    if (texture) {
        rc::SamplerDesc s;
        s.minFilter = s.magFilter = s.mipFilter = rc::kFilterLinear;
        s.addressU = s.addressV = s.addressW = rc::kAddressClamp;
        s.borderColor = 0;
        if (rc::RenderDevice* d = kwDrawDevice()) d->SetTexture(1, 1, texture, s);
    }
    // Null only switches the feature off; whatever is bound at sampler 1 stays there.
    kwDrawStateSetPaletteBit(texture != nullptr);
}

// Null is allowed. Descriptors that still point at the texture must not be bound afterwards.
void kwDeleteObject(rc::Texture* object) { delete object; }

// ---- Matrices -------------------------------------------------------------------------

void kwStoreMatrix(const KwMatrix* matrix, std::int32_t matrixCode) {
    if (!matrix) return;
    if (KwMatrix44* slot = kwGetMatrixTableSlot(matrixCode)) kwConvertMatrixTo4x4(slot, matrix);
}

void kwSetWorldMatrix(const KwMatrix* matrix, std::int32_t matrixCode) {
    if (!matrix) return;
    KwMatrix44 m;
    kwConvertMatrixTo4x4(&m, matrix);
    if (KwMatrix44* slot = kwGetMatrixTableSlot(matrixCode)) *slot = m;
    // Uploaded even when the code names no table slot.
    kwUploadWorldMatrix(&m);
}

// ---- Other ----------------------------------------------------------------------------

void kwSetPointSize(std::uint8_t value) {
    // Scaled by 0.3 and cut to a whole number: 255 gives 76, and values up to 3 give 0.
    if (rc::RenderDevice* d = kwDrawDevice())
        d->SetRenderState(rc::kRsPointSize, static_cast<std::uint32_t>(static_cast<float>(value) * 0.3f));
}

namespace {
// Has to follow every change of a component, since the packed word is not derived on reading. Red
// 16, green 32 and blue 48 give 0x00102030; alpha is always cleared.
void kwDrawStateRebuildClearWord() {
    kwClearColor.alpha = 0;
    kwClearColor.word = std::uint32_t(kwClearColor.red) << 16 | std::uint32_t(kwClearColor.green) << 8 |
                        std::uint32_t(kwClearColor.blue);
}
} // namespace

// The switch only decides whether kwSetBackgroundColor is obeyed; turning it off leaves the last
// clear colour in place, and kwSetClearColor works either way.
void kwEnableBackgroundColor() { kwDrawStateBackgroundOn = true; }
void kwDisableBackgroundColor() { kwDrawStateBackgroundOn = false; }

void kwSetBackgroundColor(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2) {
    if (!kwDrawStateBackgroundOn) return;
    // Averages one channel of the three colours, rounding down: 255, 0 and 0 give 85. The top byte
    // of the words is not used.
    auto avg = [&](int shift) {
        return static_cast<std::uint8_t>((((c0 >> shift) & 0xFFu) + ((c1 >> shift) & 0xFFu) + ((c2 >> shift) & 0xFFu)) / 3u);
    };
    kwClearColor.red = avg(16);
    kwClearColor.green = avg(8);
    kwClearColor.blue = avg(0);
    kwDrawStateRebuildClearWord();
}

void kwSetClearColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    kwClearColor.red = red;
    kwClearColor.green = green;
    kwClearColor.blue = blue;
    kwDrawStateRebuildClearWord();
}

std::int32_t kwSetDataFolder(const char* name) {
    // Null and ".." both lead back to the root folder. Any other name replaces the folder instead
    // of being appended to the current one, and the result ends in a slash.
    if (!name || std::string(name) == "..") kwDrawStateDataFolder = "gd_PC/";
    else kwDrawStateDataFolder = std::string("gd_PC/") + name + "/";
    return 0;
}

// The reference stays valid, but its text changes with the next kwSetDataFolder; copy it to keep
// it.
const std::string& kwDataFolder() { return kwDrawStateDataFolder; }

void PrintDebugMessage(const char*, ...) {}

void kwResetDrawState() {
    kwMaterialBlendWord = 0;
    kwSamplerOverride = KwSamplerOverride{{0, 0, 0, 0}, {0, 0, 0, 0}};
    kwClearColor = KwClearColor{0, 0, 0, 0, 0};
    kwDrawStateBackgroundOn = false;
    kwDrawStateDataFolder = "gd_PC/";
    const float whole[6] = {0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f};
    // Resets the remembered viewport only; the device keeps its own, and kwGetViewport goes on
    // reading that one.
    for (int i = 0; i < 6; ++i) kwDrawStateViewport[i] = whole[i];
    // The one reset here that reaches the device: blending off, both factors zero.
    kwSetAlphaBlend(0, 0, 0);
}
