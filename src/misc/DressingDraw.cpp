/*
 * Draws the overlay's pictures, strips, flat shapes and numbers, and manages the texture lists
 * they use. A picture from a list is first recorded for the watch hook, then checked for a loaded
 * texture, made the current texture, given its blend codes and submitted as four vertices. Because
 * the record comes before the check, a watcher also sees pictures that had no texture to draw.
 * Lists made on the heap are counted by a number and fixed lists are held in a set; ListsLive adds
 * the two.
 */
#include "src/misc/DressingDraw.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/KwBackBuffer.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <set>

namespace dressdraw {

namespace {

// Fixed lists loaded and not yet released. Membership lets FixedListRelease ignore a list that was
// never loaded or is already released, and a reload of the same list still counts once.
std::set<const KwTexList*> DressDrawLoadedLists;
int DressDrawMadeLists = 0;

// Stores the smallest and largest x and y of the four corners, so a turned quad is recorded by its
// bounding box and not by its corners.
void DressDrawRecord(const char* what, const float (&xy)[8], std::uint32_t colour, float depth, std::int32_t value,
                     const std::string* text = nullptr) {
    if (!DrawWatch.drawn) return;
    DrawRecord r;
    r.what = what;
    r.x0 = std::min({xy[0], xy[2], xy[4], xy[6]});
    r.x1 = std::max({xy[0], xy[2], xy[4], xy[6]});
    r.y0 = std::min({xy[1], xy[3], xy[5], xy[7]});
    r.y1 = std::max({xy[1], xy[3], xy[5], xy[7]});
    r.colour = colour;
    r.depth = depth;
    r.value = value;
    if (text) r.text = *text;
    DrawWatch.drawn(std::move(r));
}

// The library's textured 2D calls blend with the texture context's codes: the
// dressing's pictures blend by their source alpha.
void DressDrawSourceAlpha() {
    // Two three-bit fields, bits 29 to 31 and 26 to 28. Both are cleared before the new codes are
    // set, since or-ing alone would mix them with the old codes; the other bits stay as they are.
    constexpr std::uint32_t fields = (7u << 29) | (7u << 26);
    kwMaterialBlendWord = (kwMaterialBlendWord & ~fields) | (4u << 29) | (5u << 26);
}

// Textured vertices of four corners in strip order at z = -depth.
void DressDrawCorners(const float (&xy)[8], TexRect uv, std::uint32_t colour, float depth, KwTexturedVertex (&out)[4]) {
    // u changes between the first and second pair of corners while v alternates, which matches the
    // order left top, left bottom, right top, right bottom.
    const float u[4] = {uv.u0, uv.u0, uv.u1, uv.u1};
    const float v[4] = {uv.v0, uv.v1, uv.v0, uv.v1};
    // A depth of zero or less falls back to z = -1: depth 5 gives -5, depth 0 gives -1.
    const float z = depth > 0.0f ? -depth : -1.0f;
    for (int i = 0; i < 4; ++i) out[i] = {xy[2 * i], xy[2 * i + 1], z, u[i], v[i], colour};
}

} // namespace

DrawWatchHooks DrawWatch = {};

// With the default size 256, pixels 64 to 128 become 0.25 to 0.5.
TexRect AtlasRect(float left, float top, float right, float bottom, float size) {
    return {left / size, top / size, right / size, bottom / size};
}

void Picture(const char* what, KwTexList* list, int index, TexRect uv, float x0, float y0, float x1, float y1,
             std::uint32_t colour, float depth, bool translucent) {
    const float xy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    PictureCorners(what, list, index, uv, xy, colour, depth, translucent);
}

void PictureCorners(const char* what, KwTexList* list, int index, TexRect uv, const float (&xy)[8],
                    std::uint32_t colour, float depth, bool translucent) {
    DressDrawRecord(what, xy, colour, depth, index);
    // A picture whose texture was never loaded (missing archive or entry) is left
    // out rather than drawn as a plain box.
    if (!list || !list->textures || index < 0 || static_cast<std::uint32_t>(index) >= list->count ||
        !list->textures[index].memEntry)
        return;
    // The list's texture becomes the context's current texture for the quad.
    kwSelectContextTexture(list, index);
    DressDrawSourceAlpha();
    KwTexturedVertex quad[4];
    DressDrawCorners(xy, uv, colour, depth, quad);
    kwDrawTexturedQuad2D(quad, translucent ? 1 : 0);
}

void PictureOfText(const char* what, KwTexList* list, const std::string& text, float x0, float y0, float x1, float y1,
                   std::uint32_t colour, float depth) {
    const float xy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    DressDrawRecord(what, xy, colour, depth, 0, &text);
    if (!list || !list->textures || !list->count || !list->textures[0].memEntry) return;
    kwSelectContextTexture(list, 0);
    DressDrawSourceAlpha();
    KwTexturedVertex quad[4];
    DressDrawCorners(xy, kWholeTexture, colour, depth, quad);
    kwDrawTexturedQuad2D(quad, 1);
}

// The id goes straight to the strip call, so no texture list is looked up and the loaded-texture
// check of PictureCorners does not apply.
void GlobalTextureStrip(const char* what, std::int32_t globalTextureId, const float (&xy)[8], std::uint32_t colour,
                        float depth) {
    DressDrawRecord(what, xy, colour, depth, globalTextureId);
    KwTexturedVertex strip[4];
    DressDrawCorners(xy, kWholeTexture, colour, depth, strip);
    DressDrawSourceAlpha();
    kwDrawTexturedStrip2D(4, globalTextureId, strip, 1);
}

void FlatStrip(const char* what, const float (&xy)[8], std::uint32_t colour, float depth) {
    DressDrawRecord(what, xy, colour, depth, 0);
    const float z = depth > 0.0f ? -depth : -1.0f;
    KwColorVertex strip[4];
    // These vertices carry only position and colour, so neither the current texture nor the blend
    // word is set up first.
    for (int i = 0; i < 4; ++i) strip[i] = {xy[2 * i], xy[2 * i + 1], z, colour};
    kwDrawPolygon2D(0, 4, strip);
}

// Builds its record by hand because a number has no four corners; y1 and depth keep their default
// of 0.
void Number(const char* what, const NumberDesc& desc) {
    if (DrawWatch.drawn) {
        DrawRecord r;
        r.what = what;
        r.x0 = desc.x, r.y0 = desc.y, r.x1 = desc.scale;
        r.colour = desc.colour;
        r.value = static_cast<std::int32_t>(desc.value);
        DrawWatch.drawn(std::move(r));
    }
    DispNumber(desc);
}

// With the lock set, active_ stays false and the destructor leaves the fog alone. Nesting works:
// an inner object saves 0 and puts 0 back, and the outer one then restores the first value.
FogOff::FogOff() {
    KwFogSettings& fog = kwFogSettings();
    if (fog.lock) return;
    active_ = true;
    saved_ = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
}

FogOff::~FogOff() {
    if (!active_) return;
    kwFogSettings().enable = saved_;
    kwRefreshFog();
}

// A size not yet known counts as 640 or 480. A 1280 x 720 buffer gives 2 / 1.5, about 1.33; any
// 4:3 buffer gives 1.
float AspectK() {
    const float w = ScreenWidth > 0.0f ? ScreenWidth : 640.0f;
    const float h = ScreenHeight > 0.0f ? ScreenHeight : 480.0f;
    return (w / 640.0f) / (h / 480.0f);
}

KwTexList* ListFromArchive(const char* archive) {
    if (DrawWatch.archiveAsked) DrawWatch.archiveAsked(archive ? archive : "");
    TexList* list = TexListFromArchive(archive);
    if (!list) {
        RuntimeDiagnostic("no room for the texture list of \"%s\"\n", archive ? archive : "");
        return nullptr;
    }
    // A missing or broken archive gives an empty list: its pictures are not drawn.
    if (list->count == 0) RuntimeDiagnostic("texture archive \"%s\" has no textures\n", archive ? archive : "");
    // An empty list is counted too, because it is still an allocation the caller has to hand to
    // ListFree.
    ++DressDrawMadeLists;
    return list;
}

// Meant for lists from ListFromArchive, whose count it lowers. The textures are released while the
// list's memory still exists, and clearing the caller's pointer makes a second call do nothing.
void ListFree(KwTexList*& list) {
    if (!list) return;
    kwReleaseTextureList(list);
    MemFree(list, __FILE__, __LINE__);
    list = nullptr;
    --DressDrawMadeLists;
}

// The list's texture array must already have room for `capacity` entries; this function allocates
// none.
void FixedListLoad(const char* archive, KwTexList* list, std::uint32_t capacity) {
    if (DrawWatch.archiveAsked) DrawWatch.archiveAsked(archive ? archive : "");
    if (!list || !list->textures) return;
    // Has to come before the entries are blanked, or the references to the textures of an earlier
    // load would be lost.
    FixedListRelease(list);
    // A null memEntry is what PictureCorners and PictureOfText test, so an entry the archive
    // leaves unfilled is skipped when drawn.
    for (std::uint32_t i = 0; i < capacity; ++i) list->textures[i].attributes = 0, list->textures[i].memEntry = nullptr;
    list->count = capacity;
    TexArchiveLoad(archive, list);
    // Entered whatever the archive delivered, so even a load that found nothing counts as live
    // until FixedListRelease.
    DressDrawLoadedLists.insert(list);
}

void FixedListRelease(KwTexList* list) {
    if (!list || !DressDrawLoadedLists.count(list)) return;
    kwReleaseTextureList(list);
    DressDrawLoadedLists.erase(list);
}

int ListsLive() { return DressDrawMadeLists + static_cast<int>(DressDrawLoadedLists.size()); }

} // namespace dressdraw
