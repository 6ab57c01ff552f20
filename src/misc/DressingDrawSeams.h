#pragma once
// ============================================================================
// STAND-IN SEAMS of the stage dressing (title card, mission window, countdowns,
// pause menu, message boxes, icon row, trick pop-ups, read-error warning):
// everything they draw, the text pictures and message windows of the object
// framework, the texture lists they make from archives, and the stage clock
// they read. Until the object-framework and draw-state work replaces these
// bodies, each call appends one record to a log that tests read; nothing is
// put on screen. Callers use only this header for drawing.
// ============================================================================
#include <cstdint>
#include <string>
#include <vector>

namespace dseam {

// One thing that would have been drawn.
struct DrawRecord {
    std::string what;        // which picture or text ("title.lineA", "pause.item", ...)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t colour = 0xFFFFFFFF;
    float depth = 0;
    std::string text;        // the text of a text picture, when one is drawn
    std::int32_t value = 0;  // the value of a number
};

std::vector<DrawRecord>& DrawLog();
void DrawLogClear();
// The records whose `what` begins with prefix.
std::vector<DrawRecord> DrawsOf(const std::string& prefix);

// A textured or untextured quad of the 640 x 480 virtual screen.
void Quad(const char* what, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth);
// A number drawn with the HUD's number drawing.
void Number(const char* what, std::int32_t value, float x, float y, float scale, std::uint32_t colour);
// A text picture drawn at (x, y).
void Text(const char* what, const std::string& text, float x, float y, std::uint32_t colour, float depth);

// Texture lists made from named archives. The stand-in keeps the names: a list is a
// token that is non-null unless the archive name was marked missing.
struct TexListToken {
    std::string archive;
};
TexListToken* TexListMake(const std::string& archive);
void TexListRelease(TexListToken* list);
// Names of every archive asked for since the last clear, and the live lists.
std::vector<std::string>& TexArchivesAsked();
int TexListsLive();
void TexArchiveMissingSet(const std::string& archive); // tests: this archive fails to load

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

// The stage clock as minutes, seconds and frames. Stand-in: derived from the stage
// clock's update count until the counters are built.
void PlayTimeRead(std::int32_t* minutes, std::int32_t* seconds, std::int32_t* frames);

// The whole screen as the HUD sees it.
extern std::uint8_t OverlayVisible;
extern float ScreenWidth, ScreenHeight;
extern float HudOffsetX, HudOffsetY;

} // namespace dseam
