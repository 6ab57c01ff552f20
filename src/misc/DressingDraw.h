#pragma once
// Drawing of the stage dressing (title card, mission window, countdowns, winner
// screen, icon row, trick pop-ups): texture lists made from named archives, atlas
// pictures drawn as 2D quads of a list's texture, icons drawn as strips of a
// global texture, untextured backings, numbers through the HUD's DispNumber.
//
// Positions are in the 640 x 480 virtual screen (y down). A depth d of the
// layouts is drawn at z = -d, the nearest depths in front.
//
// A test may watch the draws through DrawWatch: while its hook is set, every
// draw also hands it one record (what, rectangle, colour, depth, value). The
// game sets no hook, so no record is built. Main thread only.
#include "graphics/kw/KwObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct NumberDesc;

namespace dressdraw {

// One thing drawn.
struct DrawRecord {
    std::string what;        // which picture or text ("title.lineA", "pause.item", ...)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t colour = 0xFFFFFFFF;
    float depth = 0;
    std::string text;        // the text of a text picture, when one is drawn
    std::int32_t value = 0;  // a number's value; an icon's global texture id; a list texture's index
};

// The watch on the draws, for tests; both hooks null in the game. Writers
// outside this file build their record only while `drawn` is set.
struct DrawWatchHooks {
    void (*drawn)(DrawRecord&& record);        // one thing drawn
    void (*archiveAsked)(const char* archive); // a texture list made or loaded from a named archive
};
extern DrawWatchHooks DrawWatch;

// Texture coordinates (0..1) of a picture.
struct TexRect {
    float u0, v0, u1, v1;
};
inline constexpr TexRect kWholeTexture = {0.0f, 0.0f, 1.0f, 1.0f};
// A rectangle of texture pixels divided by the given size (256 or 255, as the layout says).
TexRect AtlasRect(float left, float top, float right, float bottom, float size = 256.0f);

// Texture `index` of the list as a screen rectangle (x0, y0)-(x1, y1). A list or
// entry without a loaded texture draws nothing (the record is still logged).
void Picture(const char* what, KwTexList* list, int index, TexRect uv, float x0, float y0, float x1, float y1,
             std::uint32_t colour, float depth, bool translucent);
// The same with four corners in strip order (left top, left bottom, right top,
// right bottom, or any turned quad in that order) as x, y pairs.
void PictureCorners(const char* what, KwTexList* list, int index, TexRect uv, const float (&xy)[8],
                    std::uint32_t colour, float depth, bool translucent);
// Texture 0 of a text picture's list (null: nothing drawn, still logged) as a
// translucent rectangle; the record keeps the text.
void PictureOfText(const char* what, KwTexList* list, const std::string& text, float x0, float y0, float x1, float y1,
                   std::uint32_t colour, float depth);
// A translucent strip of four corners (strip order) of the texture with a global
// index: u 0 on the first two corners and 1 on the last two, v 0 on the first and
// third and 1 on the second and fourth.
void GlobalTextureStrip(const char* what, std::int32_t globalTextureId, const float (&xy)[8], std::uint32_t colour,
                        float depth);
// An untextured opaque strip of four corners.
void FlatStrip(const char* what, const float (&xy)[8], std::uint32_t colour, float depth);
// A number through DispNumber; the record keeps the descriptor's x, y, scale
// (in x1), colour and value.
void Number(const char* what, const NumberDesc& desc);

// Fog off while a 2D overlay draws (unless the fog lock is set), back afterwards.
class FogOff {
public:
    FogOff();
    ~FogOff();
    FogOff(const FogOff&) = delete;
    FogOff& operator=(const FogOff&) = delete;

private:
    bool active_ = false;
    std::int8_t saved_ = 0;
};

// (screen width / 640) / (screen height / 480) of the back buffer.
float AspectK();

// ---- Texture lists of named archives --------------------------------------------------
// A new list of exactly the archive's textures (TexListFromArchive). Null, with
// one diagnostic, when it cannot be made; a missing archive gives an empty list
// (one diagnostic).
KwTexList* ListFromArchive(const char* archive);
// Releases the list's textures and frees it; the pointer becomes null.
void ListFree(KwTexList*& list);
// Loads the archive into a fixed list of `capacity` entries (TexArchiveLoad):
// entries the archive does not fill are left without texture.
void FixedListLoad(const char* archive, KwTexList* list, std::uint32_t capacity);
// Releases the textures of a fixed list (nothing when none is loaded).
void FixedListRelease(KwTexList* list);
// The lists made or loaded and not released yet.
int ListsLive();

} // namespace dressdraw
