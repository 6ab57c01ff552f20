// STAND-INS: see DressingDrawSeams.h.
#include "src/misc/DressingDrawSeams.h"

#include "src/misc/DressingDraw.h"

#include <algorithm>

namespace dseam {

namespace {
// Raised by MsgTexCreate and lowered by MsgTexFree, so a value above 0 means pictures are still
// held.
int DressingPicturesLive = 0;
} // namespace

void Text(const char* what, const std::string& text, float x, float y, std::uint32_t colour, float depth) {
    if (!dressdraw::DrawLogRecording()) return;
    dressdraw::DrawRecord r;
    r.what = what;
    r.x0 = x, r.y0 = y;
    r.colour = colour;
    r.depth = depth;
    r.text = text;
    dressdraw::DrawLogAppend(std::move(r));
}

// The language is ignored here. The caller owns the result and must give it back through
// MsgTexFree, which keeps the live count right.
MsgPicture* MsgTexCreate(const std::string& text, int) {
    auto* picture = new MsgPicture{text, 0, 0};
    MsgTextMeasure(text, &picture->width, &picture->height);
    ++DressingPicturesLive;
    return picture;
}
void MsgTexFree(MsgPicture* picture) {
    if (!picture) return;
    --DressingPicturesLive;
    delete picture;
}
// A newline starts a new line and adds no width: "ab\ncde" measures 24 x 32, and an empty text 0 x
// 16. Bytes are counted, so a multi-byte character is wider than one unit of 8. Either output
// pointer may be null.
void MsgTextMeasure(const std::string& text, std::uint16_t* width, std::uint16_t* height) {
    std::size_t longest = 0, line = 0, lines = 1;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            line = 0;
        } else {
            longest = std::max(longest, ++line);
        }
    }
    // Clamped before the narrowing cast, so a very long text stops at 65535 and does not wrap to a
    // small size.
    if (width) *width = static_cast<std::uint16_t>(std::min<std::size_t>(8 * longest, 0xFFFF));
    if (height) *height = static_cast<std::uint16_t>(std::min<std::size_t>(16 * lines, 0xFFFF));
}
int MsgPicturesLive() { return DressingPicturesLive; }

void SubtitleOpen(const std::string& text, std::int32_t length, int) {
    if (!dressdraw::DrawLogRecording()) return;
    dressdraw::DrawRecord r;
    r.what = "subtitle";
    r.text = text;
    r.value = length;
    r.y0 = 30.0f; // moved 30 units down
    dressdraw::DrawLogAppend(std::move(r));
}

} // namespace dseam
