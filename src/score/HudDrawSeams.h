#pragma once
// ============================================================================
// STAND-IN SEAM: every 2D draw of the HUD, the result tallies and the boss-series
// screen goes through here. The draw state and the sprite drawing are not built
// on this branch; until they are, each call only records what would be drawn
// (kind, texture, rectangle, depth, colour) so that layouts can be checked. When
// the drawing lands, the bodies in HudDrawSeams.cpp call it and the record stays
// a test aid.
// ============================================================================
#include <cstdint>
#include <vector>

namespace hudseam {

enum class DrawKind : std::uint8_t {
    Glyph,   // a digit or colon of CONSOLE (texture = glyph 0..10)
    Icon,    // a translucent textured quad of CONSOLE (ring icon, life icons)
    Sprite,  // a sprite record drawn at a point (key, win markers, fight names)
    Picture, // a picture of the result atlas (texture coordinates in atlas pixels)
    Bar,     // an untextured translucent polygon
    Window,  // a result window frame
};

// Which texture list a draw uses.
enum class DrawList : std::uint8_t { Console, LifeIcon, Result, BossResult, None };

struct DrawRecord {
    DrawKind kind;
    DrawList list;
    int texture;        // glyph, texture index or picture number
    float x0, y0, x1, y1; // screen rectangle (sprites: x0, y0 the point, x1 the scale)
    float z;
    std::uint32_t colour;
};

// Every draw since the last DrawLogClear (tests read it).
extern std::vector<DrawRecord> DrawLog;
void DrawLogClear();

void DrawQuad(DrawKind kind, DrawList list, int texture, float x0, float y0, float x1, float y1, float z,
              std::uint32_t colour);
void DrawSprite(DrawList list, int texture, float x, float y, float scale, float z);
void DrawBar(float x0, float y0, float x1, float y1, std::uint32_t colour);

// The fog switch the HUD turns off around its drawing.
extern bool FogEnabled;
void FogSet(bool on);

// The back buffer size the 2D layouts adapt to (640 x 480 until set).
int ScreenWidth();
int ScreenHeight();
void SeamSetScreenSize(int width, int height);

} // namespace hudseam
