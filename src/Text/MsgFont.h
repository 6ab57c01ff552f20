#pragma once
// Message fonts and text pictures: every text of the game is drawn from 24 x 24
// bitmap fonts into a 32-bit picture that becomes a texture, then drawn as one
// screen quad per frame.
//
// Fonts: "efmsgfont_kanji24.bin" (two-byte glyphs), "efmsgfont_ascii24S.bin"
// (one-byte glyphs of the European languages) and "efmsgfont_ascii24E.bin"
// (one-byte glyphs of Japanese), arrays of 2,304-byte glyphs whose pixels are
// copied into pictures unchanged (B, G, R, A bytes: the renderer's 32-bit
// format). The font index is the text language (0 Japanese, 1-5 the others).
//
// Every glyph index is bounded by its table and its font file: a code without a
// glyph draws blank. Pictures rendered in the 2 MB staging area are clipped to
// what fits there.
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Fonts -------------------------------------------------------------------------------------
constexpr int MsgFontFileCount = 3;
constexpr int MsgFontCount = 6;
constexpr std::size_t MsgGlyphBytes = 2304;
constexpr int MsgGlyphSide = 24;
constexpr int MsgTwoByteWidthCount = 3423;

struct EfMsgFont {
    const std::int8_t* oneByteWidths;  // advance minus one, from code 32
    int oneByteWidthCount;
    const std::uint8_t* oneByteGlyphs;
    int oneByteFile;
    const std::int8_t* twoByteWidths;
    const std::uint8_t* twoByteGlyphs;
    int twoByteFile;
    std::uint8_t leadLow, leadHigh;    // two-byte lead bytes; low above high: none
};

// Loads the font files not loaded yet (once; a second call does nothing) and
// frees them again. A missing file gives one diagnostic; its texts draw blank.
void EfMsgFontLoad();
void EfMsgFontFree();
bool EfMsgFontLoaded();
// The record of a font index (out-of-range indexes read font 1).
const EfMsgFont& EfMsgFontOf(int font);

// Advance in pixels of a one-byte (below 256) or two-byte code; 24 before the
// fonts are loaded.
int EfMsgGlyphWidth(std::uint32_t code, int font);
// The glyph of a code, or null (blank) when the font has none for it.
const std::uint8_t* EfMsgGlyph(std::uint32_t code, int font);

// The program's width tables as they stand (the garden's own font reads them
// without the advance of one): the European one-byte table for codes 0x20 to
// 0xFF by index (code - 0x20), the two-byte table by glyph index; -1 outside.
int EfMsgOneByteWidthRaw(int index);
int EfMsgTwoByteWidthRaw(long index);
// The two-byte glyph index of a Shift_JIS code, or -1 for a code outside the rows.
long EfMsgTwoByteGlyphIndex(std::uint32_t code);

// ---- Text pictures -----------------------------------------------------------------------------
struct EfMsgTex {
    std::uint8_t mode = 0;          // 1: never drawn by the window frame draws
    std::uint16_t x = 0, y = 0;     // top-left corner in the 640 x 480 screen
    float scaleX = 1.0f, scaleY = 1.0f;
    float shadeOffset = 2.5f;
    std::uint16_t boxWidth = 0, boxHeight = 0;
    std::uint16_t texWidth = 8, texHeight = 8;
    std::int16_t penX = 0, penY = 0;
    std::int16_t letterSpacing = 0, lineSpacing = 4;
    std::uint16_t bandX = 0, bandY = 0, bandHeight = 0;
    std::uint32_t textColour = 0xFFFFFFFFu, shadeColour = 0xFF000000u, bandColour = 0;
    std::uint32_t* pixels = nullptr;  // texWidth x texHeight, row by row; null: measuring only
    std::uint32_t textureId = 0;
    KwTexList textureList{};          // textures null while the picture has no texture
    KwTexName textureName{};
    KwTexList* list = nullptr;        // &textureList while it has a texture
    bool ownBuffer = false;           // pixels allocated for this picture
    std::string text;                 // what it shows (the draw log names it)
};

// The smallest power of two that is at least 8 and at least n.
std::uint16_t EfMsgTexSide(std::uint32_t n);

void EfMsgTextMeasure(const char* text, const EfMsgTex* picture, int font, std::uint16_t* width,
                      std::uint16_t* height);
inline void EfMsgTextMeasure(const std::string& text, const EfMsgTex* picture, int font, std::uint16_t* width,
                             std::uint16_t* height) {
    EfMsgTextMeasure(text.c_str(), picture, font, width, height);
}
// Sets a picture up; spacings below 0 take the defaults (letter spacing 1 while
// the text language is Japanese, else 0; line spacing 4). A buffer is rounded up
// to 32 bytes and cleared; a staging-area buffer is clipped to what fits there.
void EfMsgTexInit(EfMsgTex* picture, int x, int y, int boxWidth, int boxHeight, std::uint32_t textureId,
                  void* pixelBuffer, int letterSpacing, int lineSpacing);
std::uint32_t* EfMsgTexInitAlloc(EfMsgTex* picture, int boxWidth, int boxHeight, std::uint32_t textureId);
// Renders a text into the picture's buffer from the pen position.
void EfMsgTextDraw(const char* text, int font, EfMsgTex* picture);
// The buffer becomes the picture's texture (unless it has one).
void EfMsgTexUpload(EfMsgTex* picture);
// Releases the texture, clears the buffer and forgets it; the id is kept.
void EfMsgTexRelease(EfMsgTex* picture);

// The 64 picture texture ids 102 to 165: the lowest free one (0 when none).
constexpr std::uint32_t EfMsgTexIdFirst = 102;
constexpr int EfMsgTexIdCount = 64;
std::uint32_t EfMsgTexIdAlloc();
void EfMsgTexIdFree(std::uint32_t id);
int EfMsgTexIdsInUse();

// A new picture of a text (null when no id is free or memory runs out); freed
// with EfMsgTexFree.
EfMsgTex* EfMsgTexCreate(const char* text, int font, int letterSpacing = -1, int lineSpacing = -1);
inline EfMsgTex* EfMsgTexCreate(const std::string& text, int font, int letterSpacing = -1, int lineSpacing = -1) {
    return EfMsgTexCreate(text.c_str(), font, letterSpacing, lineSpacing);
}
void EfMsgTexFree(EfMsgTex* picture);
// A picture in a record the caller owns, with a buffer of its own; the caller
// frees the buffer (EfMsgTexFreeOwnBuffer), returns the id and releases the texture.
void EfMsgTexCreateOwnBuffer(EfMsgTex* picture, const char* text, int font);
void EfMsgTexFreeOwnBuffer(EfMsgTex* picture);

// The whole texture as a translucent screen quad at depth value 1 / 1.1, in the
// given colour or the picture's text colour.
void EfMsgTexDraw(EfMsgTex* picture, const std::uint32_t* colour, float x, float y, float scaleX, float scaleY);
// A picture drawn at (x, y) in a colour at a depth of the 2D layouts; the draw
// log records it as `what` with the picture's text.
void EfMsgTexDrawAs(const char* what, EfMsgTex* picture, float x, float y, std::uint32_t colour, float depth);
// A text drawn once through a picture made for this draw and freed after it.
void EfMsgTexDrawText(const char* what, const std::string& text, float x, float y, std::uint32_t colour,
                      float depth);
