#pragma once
// The glow state of chunk-model drawing: glowing parts (beams, electric
// glows, flashing faces, the laser's rays) are drawn bright, blended and
// unaffected by the scene's lights. While draw-control bit 15 is raised the
// strips ignore their own material blend codes and take what this record
// and the current texture context's blend field say instead:
//
// - material attribute value: bit 0x800 draws the strips unlit (0x900 for
//   glows; 0x2500, the value every glow draw leaves behind, and 0x2100 keep
//   the lighting);
// - blend mode word: bit 0x800 turns blending on for every strip; bits 0x300
//   make it additive (source alpha plus one) in the context's blend field;
// - constant alpha: kept with the others for the displays that set it.
//
// Main thread only, like the rest of the draw state.
#include <cstdint>

struct KwGlowState {
    std::uint32_t materialAttribute = 0x2500u;
    std::uint32_t blendMode = 0;
    std::uint8_t constantAlpha = 255;
};
KwGlowState& kwGlowState();

// The blend field (top six bits of the context's attribute word) every glow
// draw leaves behind: source alpha over inverse source alpha.
inline constexpr std::uint32_t kKwGlowRestBlendField = 0x94000000u;
inline constexpr std::uint32_t kKwGlowRestMaterial = 0x2500u;

// What a glow draw gives back when it ends.
struct KwGlowSaved {
    std::uint32_t blendMode;
    std::uint32_t drawControl;
    std::uint8_t constantAlpha;
};
// Enters the glow state: draw-control bits 0x220 cleared and 0x8810 raised,
// material attribute value 0x900, constant alpha 255 and the blend mode word
// given (0xb00 for the plain glow). Returns what the leave restores.
KwGlowSaved kwGlowStateEnter(std::uint32_t blendMode);
// Brings back the saved blend mode word, draw-control bits and constant
// alpha; the material attribute value becomes 0x2500, the context's blend
// field 0x94000000 and the four constant material colour values 0.
void kwGlowStateLeave(const KwGlowSaved& saved);
// The material attribute value back to 0x2500 and the context's blend field to
// 0x94000000, as every display that set them leaves them.
void kwGlowRestMaterialBlend();
// Sets the blend mode word and, from it, the context's blend field.
void kwSetBlendModeWord(std::uint32_t word);

// Used by the strip set-up while draw-control bit 15 is raised: the strip's
// attribute byte with the glow record's lighting and blending laid over it,
// and the blend codes (bits 3-5 source, 0-2 destination) of the context.
std::uint32_t kwGlowStripAttributes(std::uint32_t attributes);
std::uint32_t kwGlowBlendCodes();
