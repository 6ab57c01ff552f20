#pragma once
// The head-up display and the one routine that draws every on-screen number.
//
// Layouts are on a 640 x 480 virtual screen; HudOffsetX / HudOffsetY are added to
// every HUD position. All drawing goes through the HUD draw layer, src/score/HudDrawLayer.h.
//
// Public for other subsystems: everything in this header.
#include <cstdint>

// The descriptor of one drawn number (templates are static; value, and at times the
// position or colour, are written before drawing).
struct NumberDesc {
    std::uint8_t flags;  // 0x01 scale field, 0x08 fixed digits from max, 0x10 two digits
                         // through the module hook, 0x20 colon glyphs, 0x40 leading zeros,
                         // 0x80 depth 1.0
    std::uint8_t layout; // bits 0..2 layer; 0x10 top edge, 0x20 bottom edge; 0x40 first digit one
                         // glyph right of x; 0x80 left-aligned at x; else centred
    std::uint32_t max;
    std::uint32_t value;
    float x, y;
    float scale;
    std::uint32_t colour;
};

extern float HudOffsetX;
extern float HudOffsetY;        // 7.0 during play
extern std::uint8_t HudVisible;
extern std::uint8_t HudLivesShown;
extern std::uint8_t HudRingsShown;
extern std::uint8_t OverlayVisible;
extern std::uint8_t HudSecondCharacter;

constexpr float HudOffsetYPlay = 7.0f;

// Hundredths shown for a count of frames: frames x 100 x 0.01666 raised to the next
// whole number.
int HundredthsOfFrames(int frames);

void DispNumber(const NumberDesc& desc);
void HudDraw();
void ScoreHudDraw();
void TimeHudDraw(bool bossLayout);
void RingsHudDraw(int row, std::uint16_t blink, int player);
void LivesHudDraw();
void KeyIconDraw();
void WinMarkersDraw(int player);
void TimeDraw(float x, float y, int minutes, int seconds, int hundredths);
void RingsHudDrawKart(std::uint16_t blink, int player, float y);
void LivesHudDrawKart(int icon);
// The per-restart reset: rings shown, no second character.
void HudStageReset();
// The blink value of a clock frame count (rises and falls over 128 frames, b x 257).
std::uint16_t HudBlinkValue(std::uint32_t clockFrames);
