// STAND-IN for the parts of the object framework not built yet (see Object.h):
// text pictures, the message window, fog reset. Delete this
// file and ObjectStandIn.h when they land.
#include "src/OBJECT/ObjectStandIn.h"

#include "src/misc/DressingDraw.h"

#include <algorithm>

namespace {
// Message pictures here get a size worked out from their text alone, and draw requests become
// records in the dressdraw log, appended only while that log is recording. The caller owns each
// created picture and must hand it back to EfMsgTexFree, because the count of live pictures rises
// and falls with those two calls. Font loading and the fog reset do nothing.
int ObjectStandInPictures = 0;
} // namespace

void EfMsgFontLoad() {}
void EfMsgFontFree() {}

EfMsgTex* EfMsgTexCreate(const std::string& text, int font, int, int) {
    auto* picture = new EfMsgTex{text, 0, 0};
    EfMsgTextMeasure(text, picture, font, &picture->width, &picture->height);
    ++ObjectStandInPictures;
    return picture;
}

void EfMsgTexFree(EfMsgTex* picture) {
    // A null picture leaves the count alone.
    if (!picture) return;
    --ObjectStandInPictures;
    delete picture;
}

// 8 units per character of the longest line, 16 per line.
void EfMsgTextMeasure(const std::string& text, const EfMsgTex*, int, std::uint16_t* width, std::uint16_t* height) {
    // "AB\nCDE" gives a longest line of 3 and 2 lines, so 24 by 32. Empty text still counts one
    // line: 0 by 16.
    std::size_t longest = 0, line = 0, lines = 1;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            line = 0;
        } else {
            longest = std::max(longest, ++line);
        }
    }
    // The sizes are 16 bits wide, so 8192 characters on one line would wrap to 0 without the
    // clamp.
    if (width) *width = static_cast<std::uint16_t>(std::min<std::size_t>(8 * longest, 0xFFFF));
    if (height) *height = static_cast<std::uint16_t>(std::min<std::size_t>(16 * lines, 0xFFFF));
}

void EfMsgTexDrawText(const char* what, const std::string& text, float x, float y, std::uint32_t colour,
                      float depth) {
    if (!dressdraw::DrawLogRecording()) return;
    dressdraw::DrawRecord r;
    r.what = what;
    r.x0 = x, r.y0 = y;
    r.colour = colour;
    r.depth = depth;
    r.text = text;
    dressdraw::DrawLogAppend(std::move(r));
}

void EfMsgWnd0Create(int, const std::string& text, std::int32_t pageTime, int) {
    if (!dressdraw::DrawLogRecording()) return;
    dressdraw::DrawRecord r;
    r.what = "subtitle";
    r.text = text;
    r.value = pageTime;
    r.y0 = 30.0f; // moved 30 units down
    dressdraw::DrawLogAppend(std::move(r));
}

void EfMsgWndFrameDraw(const EfMsgTex* picture) {
    if (!picture || !dressdraw::DrawLogRecording()) return;
    dressdraw::DrawRecord r;
    r.what = "message.frame";
    r.text = picture->text;
    dressdraw::DrawLogAppend(std::move(r));
}

void FogStageReset(int) {}


int EfMsgTexLive() { return ObjectStandInPictures; }
