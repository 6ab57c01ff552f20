#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage dressing for the object framework, which is not
// built yet:
//   - text pictures (EfMsgTexCreate / EfMsgTexFree / EfMsgTextMeasure) and the
//     drawing of a text picture,
//   - the in-game message window that shows subtitles (EfMsgWnd0Create).
// While recording is on, each call appends one record to the dressing draw log
// (src/misc/DressingDraw.h) that tests read; nothing is put on screen. Everything else of the dressing is
// drawn for real through DressingDraw.h.
// ============================================================================
#include <cstdint>
#include <string>

namespace dseam {

// A text picture drawn at (x, y).
void Text(const char* what, const std::string& text, float x, float y, std::uint32_t colour, float depth);

// Text pictures of the object framework: the rendered text, its size.
struct MsgPicture {
    std::string text;
    std::uint16_t width = 0, height = 0;
};
MsgPicture* MsgTexCreate(const std::string& text, int language);
void MsgTexFree(MsgPicture* picture);
// Measures a text: 8 units per character of its longest line, 16 per line.
void MsgTextMeasure(const std::string& text, std::uint16_t* width, std::uint16_t* height);
int MsgPicturesLive();

// A subtitle message window: text, display length, language.
void SubtitleOpen(const std::string& text, std::int32_t length, int language);

} // namespace dseam
