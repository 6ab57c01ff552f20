#pragma once
// The HUD's own draw layer: every 2D draw of the HUD, the number drawer, the
// result tallies and the boss-series screen goes through here to the graphics
// library (glyphs, icons and result pictures as translucent textured quads,
// sprites through kwDrawSprite2D, bars through kwDrawPolygon2D, fog through the
// stored fog settings and kwRefreshFog). The 2D layouts adapt to the back-buffer
// size of the application globals.
//
// While recording is on, each draw also appends one record (kind, texture,
// rectangle, depth, colour) to DrawLog, which tests read to check layouts without
// a display; the record is written whether or not a texture or a device is there.
// Recording is off unless a test turns it on: the game reads no record, so a long
// stage keeps nothing.
//
// Depths: quads take the HUD's screen depth (0 nearest .. 1 farthest, as the
// layouts give it); sprites take a view depth (negative, -1 nearest).
//
// Public for other subsystems: HudConsoleTexList, HudLifeIconList and
// HudTexturesRelease; the rest is for src/score and its tests.
#include <cstdint>
#include <vector>

struct KwTexList;
struct TexList;

// The result pictures ("RESULT", loaded by the tallies and the boss series);
// null while not loaded or when the archive is missing.
extern TexList* ResultTexList;

namespace huddraw {

enum class DrawKind : std::uint8_t {
    Glyph,   // a digit or colon of CONSOLE (texture = glyph 0..10)
    Icon,    // a translucent textured quad of CONSOLE (ring icon) or a life-icon list
    Sprite,  // a sprite record drawn at a point (key, win markers, fight names)
    Picture, // a picture of the result atlas (texture = the picture's number)
    Bar,     // an untextured translucent polygon
    Window,  // a result window frame (nine quads)
};

// Which texture list a draw uses.
enum class DrawList : std::uint8_t { Console, LifeIcon, Result, BossResult, None };

struct DrawRecord {
    DrawKind kind;
    DrawList list;
    int texture;          // glyph, texture index or picture number
    float x0, y0, x1, y1; // screen rectangle (sprites: x0, y0 the point, x1 the scale)
    float z;
    std::uint32_t colour;
};

// Every draw made while recording since the last DrawLogClear (a test aid).
extern std::vector<DrawRecord> DrawLog;
void DrawLogClear();
// Turns recording on or off (off also empties the log and gives its memory back).
void DrawLogRecord(bool on);
bool DrawLogRecording();

// Texture coordinates of a quad (0..1 across the texture).
struct QuadUv {
    float u0, v0, u1, v1;
};

// A translucent textured quad: texture `texture` of the list (for LifeIcon the
// list is the icon list `lifeIconKind`), the whole texture unless uv is given.
void DrawQuad(DrawKind kind, DrawList list, int texture, float x0, float y0, float x1, float y1, float z,
              std::uint32_t colour, int lifeIconKind = 0);
// A picture of the result atlas (texture 0 of the result list): `picture` is the
// record's number; `atlas` its rectangle in texture coordinates.
void DrawPicture(int picture, const QuadUv& atlas, float x0, float y0, float x1, float y1, float z,
                 std::uint32_t colour, bool opaque = false);
// The same with the picture's four corners given (top-left, bottom-left,
// top-right, bottom-right), for a picture scaled or turned on screen.
void DrawPictureCorners(int picture, const QuadUv& atlas, const float corners[4][2], float z, std::uint32_t colour);
// A sprite of the list at (x, y): the 32 x 32 record of the HUD (centre 16, 16,
// the whole texture) unless `nameStrip` asks for the texture's own size with
// its left edge at x (the boss-series fight names).
void DrawSprite(DrawList list, int texture, float x, float y, float scale, float z, int lifeIconKind = 0,
                bool nameStrip = false);
// An untextured translucent bar.
void DrawBar(float x0, float y0, float x1, float y1, std::uint32_t colour);
// A result window frame on its four corners (top-left, bottom-left, top-right,
// bottom-right): eight-unit corner pieces (texture 1, mirrored per corner), edges
// (texture 2) and the centre (texture 3) of the result list, white, translucent.
void DrawWindow(const float corners[4][2], float z);

// The fog switch the HUD turns off around its drawing: the fog-enable byte of
// the stored fog settings, applied with kwRefreshFog.
void FogSet(bool on);
bool FogOn();

// The back-buffer size the 2D layouts adapt to (the application globals;
// 640 x 480 while they hold no usable size).
float ScreenWidth();
float ScreenHeight();

// The texture lists the HUD draws from: CONSOLE is the game-mode machine's play
// list; the result pictures are the tallies' ResultTexList; the boss-series
// names are set by the series screen while it runs.
KwTexList* HudConsoleTexList();
// Life icons by model kind 0..16 (null outside).
// STAND-IN (loading only): the character loaders load a character's icon list by
// its names when the character is loaded; until they are built, each list is
// loaded by its names (TexListLoadByNames) on first use here.
KwTexList* HudLifeIconList(int kind);
// Loads the life icons of a model kind by their names now (the character
// loaders); a later first use finds them loaded.
void HudLifeIconLoad(int kind);
void SetBossResultList(KwTexList* list);
// Releases the life-icon lists' textures (they load again on next use); the
// mode cleanup calls it before the texture tables are reset.
void HudTexturesRelease();

} // namespace huddraw
