/*
 * Keeps one shared glow record and packs blend codes into the top six bits of the material blend
 * word. A glow draw calls enter, draws its strips, then passes the saved values to leave; in
 * between, the strip set-up reads the record and the codes back.
 */
#include "graphics/kw/KwGlowState.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"

namespace {

KwGlowState kwGlowRecord;

constexpr std::uint32_t kKwGlowClearedBits = 0x220u;
constexpr std::uint32_t kKwGlowRaisedBits = 0x8810u;
constexpr std::uint32_t kKwGlowMaterial = 0x900u;
constexpr std::uint32_t kKwGlowUnlit = 0x800u;
constexpr std::uint32_t kKwGlowBlended = 0x800u;
constexpr std::uint32_t kKwGlowAdditive = 0x300u;
// Source alpha plus one.
constexpr std::uint32_t kKwGlowAdditiveField = 0x84000000u;
constexpr std::uint32_t kKwGlowFieldMask = 0x3Fu << 26;

void kwGlowSetBlendField(std::uint32_t field) {
    kwMaterialBlendWord = (kwMaterialBlendWord & ~kKwGlowFieldMask) | (field & kKwGlowFieldMask);
}

} // namespace

KwGlowState& kwGlowState() { return kwGlowRecord; }

void kwSetBlendModeWord(std::uint32_t word) {
    kwGlowRecord.blendMode = word;
    // Either bit of 0x300 is enough to select additive, so 0xb00 does.
    kwGlowSetBlendField((word & kKwGlowAdditive) ? kKwGlowAdditiveField : kKwGlowRestBlendField);
}

void kwGlowRestMaterialBlend() {
    kwGlowRecord.materialAttribute = kKwGlowRestMaterial;
    kwGlowSetBlendField(kKwGlowRestBlendField);
}

KwGlowSaved kwGlowStateEnter(std::uint32_t blendMode) {
    // The old values must be copied before anything below overwrites them. The material attribute
    // and blend field are not saved, as leave sets fixed values.
    const KwGlowSaved saved = {kwGlowRecord.blendMode, kwDrawControlFlags, kwGlowRecord.constantAlpha};
    kwDrawControlFlags = (kwDrawControlFlags & ~kKwGlowClearedBits) | kKwGlowRaisedBits;
    kwGlowRecord.materialAttribute = kKwGlowMaterial;
    kwGlowRecord.constantAlpha = 255;
    kwSetBlendModeWord(blendMode);
    return saved;
}

void kwGlowStateLeave(const KwGlowSaved& saved) {
    kwGlowRecord.blendMode = saved.blendMode;
    kwDrawControlFlags = saved.drawControl;
    kwGlowRecord.constantAlpha = saved.constantAlpha;
    kwGlowRestMaterialBlend();
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
}

std::uint32_t kwGlowStripAttributes(std::uint32_t attributes) {
    // Bits are only added here; those the strip already has stay set.
    if (kwGlowRecord.materialAttribute & kKwGlowUnlit) attributes |= 0x01u;
    if (kwGlowRecord.blendMode & kKwGlowBlended) attributes |= 0x08u;
    return attributes;
}

std::uint32_t kwGlowBlendCodes() {
    // For example, 0x84000000 gives source 4 and destination 1, packed as 33.
    return (((kwMaterialBlendWord >> 29) & 7u) << 3) | ((kwMaterialBlendWord >> 26) & 7u);
}
