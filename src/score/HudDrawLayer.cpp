// The HUD's draw layer: puts each draw on screen through the graphics library,
// handing each to a test's watch while one is set.
#include "src/score/Score.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "graphics/kw/KwBackBuffer.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

TexList* ResultTexList = nullptr;

namespace huddraw {

DrawWatchHooks DrawWatch = {};

namespace {

void HudLayerRecord(const DrawRecord& record) {
    if (DrawWatch.drawn) DrawWatch.drawn(record);
}

// ---- texture lists ---------------------------------------------------------------------

KwTexList* HudLayerBossNames = nullptr;

// The life-icon lists by model kind: kinds that share a picture share a list.
KwTexName HudIconTavik[1] = {{"zanki_tavik", 0, nullptr}};
KwTexName HudIconNoctel[1] = {{"zanki_noctel", 0, nullptr}};
KwTexName HudIconRusko[1] = {{"zanki_rusko", 0, nullptr}};
KwTexName HudIconVorb[2] = {{"zanki_vorb1", 0, nullptr}, {"zanki_vorb2", 0, nullptr}};
KwTexName HudIconGrumbol[1] = {{"zanki_grumbol", 0, nullptr}};
KwTexName HudIconZirra[1] = {{"zanki_zirra", 0, nullptr}};
KwTexName HudIconYsa[1] = {{"zanki_ysa", 0, nullptr}};
KwTexName HudIconMetal[1] = {{"zanki_metal", 0, nullptr}};
KwTexName HudIconLumo[1] = {{"zanki_lumo", 0, nullptr}};
KwTexName HudIconDlumo[1] = {{"zanki_dlumo", 0, nullptr}};
KwTexName HudIconUlvai[1] = {{"zanki_ulvai", 0, nullptr}};
KwTexName HudIconVorra[1] = {{"zanki_vorra0", 0, nullptr}};

struct HudIconList {
    KwTexList list;
    bool loaded;
};
HudIconList HudIconLists[] = {
    {{HudIconTavik, 1}, false},   {{HudIconNoctel, 1}, false}, {{HudIconRusko, 1}, false},
    {{HudIconVorb, 2}, false},    {{HudIconGrumbol, 1}, false}, {{HudIconZirra, 1}, false},
    {{HudIconYsa, 1}, false},     {{HudIconMetal, 1}, false},  {{HudIconLumo, 1}, false},
    {{HudIconDlumo, 1}, false},   {{HudIconUlvai, 1}, false},  {{HudIconVorra, 1}, false},
};
enum HudIconId { Tavik, Noctel, Rusko, Vorb, Grumbol, Zirra, Ysa, Metal, Lumo, Dlumo, Ulvai, Vorra };
// Model kind -> list: 2 and 6 the sidekick's, 3 and 7 the villain's (two pictures),
// 8 and 11 the pink girl's, 9 and 10 repeat the lead's and the rival's.
constexpr HudIconId HudIconOfKind[17] = {Tavik, Noctel, Rusko, Vorb, Grumbol, Zirra, Rusko, Vorb, Ysa,
                                         Tavik, Noctel, Ysa,   Metal, Lumo, Dlumo, Ulvai, Vorra};

KwTexList* HudLayerList(DrawList which, int lifeIconKind) {
    switch (which) {
    case DrawList::Console: return HudConsoleTexList();
    case DrawList::LifeIcon: return HudLifeIconList(lifeIconKind);
    case DrawList::Result: return ResultTexList;
    case DrawList::BossResult: return HudLayerBossNames;
    case DrawList::None: break;
    }
    return nullptr;
}

// ---- drawing -------------------------------------------------------------------------

// The top six bits of the material blend word (source code in bits 29..31,
// destination code in bits 26..28), which the sprites and the 2D polygon read;
// source alpha is source code 4, destination code 5.
void HudLayerBlend(std::uint32_t bits) {
    kwMaterialBlendWord = (kwMaterialBlendWord & ~NumberBlendMask) | (bits & NumberBlendMask);
}
void HudLayerSourceAlpha() { HudLayerBlend(NumberBlendSourceAlpha); }

// The library's 2D calls take a negative view depth (-1 nearest). The HUD's
// screen depths (0 nearest .. 1 farthest) all lie in front of the 3D scene, so
// they map onto the nearest unit of depth, keeping their order.
float HudLayerViewDepth(float screenDepth) {
    if (!(screenDepth >= 0.0f)) screenDepth = 0.0f;
    if (screenDepth > 1.0f) screenDepth = 1.0f;
    return -1.0f - screenDepth;
}

struct HudCorner {
    float x, y, u, v;
};

const KwTexSurface* HudLayerSurface(const KwTexList* list, int texture) {
    if (!list || !list->textures || texture < 0 || static_cast<std::uint32_t>(texture) >= list->count) return nullptr;
    const KwTexMemEntry* entry = list->textures[texture].memEntry;
    return entry ? entry->surface : nullptr;
}

// One textured quad of the list's entry (drawn untextured in its colour when the
// entry holds no texture); corners in strip order (top-left, top-right,
// bottom-left, bottom-right). The library's 2D quad draws the texture context's
// current texture with the context's blend codes (source alpha, as the sprites).
void HudLayerQuad(KwTexList* list, int texture, const HudCorner (&c)[4], float z, std::uint32_t colour,
                  int translucent = 1, std::uint32_t blend = NumberBlendSourceAlpha) {
    kwSelectContextTexture(list, texture);
    HudLayerBlend(blend);
    const float d = HudLayerViewDepth(z);
    KwTexturedVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {c[i].x, c[i].y, d, c[i].u, c[i].v, colour};
    kwDrawTexturedQuad2D(v, translucent);
}

void HudLayerRect(KwTexList* list, int texture, float x0, float y0, float x1, float y1, const QuadUv& uv, float z,
                  std::uint32_t colour, int translucent = 1, std::uint32_t blend = NumberBlendSourceAlpha) {
    const HudCorner c[4] = {{x0, y0, uv.u0, uv.v0}, {x1, y0, uv.u1, uv.v0}, {x0, y1, uv.u0, uv.v1},
                            {x1, y1, uv.u1, uv.v1}};
    HudLayerQuad(list, texture, c, z, colour, translucent, blend);
}

} // namespace

void DrawQuad(DrawKind kind, DrawList list, int texture, float x0, float y0, float x1, float y1, float z,
              std::uint32_t colour, int lifeIconKind) {
    HudLayerRecord({kind, list, texture, x0, y0, x1, y1, z, colour});
    HudLayerRect(HudLayerList(list, lifeIconKind), texture, x0, y0, x1, y1, {0.0f, 0.0f, 1.0f, 1.0f}, z, colour);
}

void DrawGlyph(int glyph, float x0, float y0, float x1, float y1, float z, std::uint32_t colour, std::uint32_t blend) {
    if (blend == 0) blend = NumberBlendSourceAlpha;
    HudLayerRecord({DrawKind::Glyph, DrawList::Console, glyph, x0, y0, x1, y1, z, colour, blend});
    HudLayerRect(HudConsoleTexList(), glyph, x0, y0, x1, y1, {0.0f, 0.0f, 1.0f, 1.0f}, z, colour, 1, blend);
}

void DrawModuleGlyph(const float rect[4], float x0, float y0, float x1, float y1, float z, std::uint32_t colour,
                     std::uint32_t blend) {
    if (blend == 0) blend = NumberBlendSourceAlpha;
    HudLayerRecord({DrawKind::Glyph, DrawList::None, ModuleNumberTexture, x0, y0, x1, y1, z, colour, blend});
    HudLayerBlend(blend);
    const float d = HudLayerViewDepth(z);
    const KwTexturedVertex v[4] = {{x0, y0, d, rect[0], rect[1], colour},
                                   {x1, y0, d, rect[2], rect[1], colour},
                                   {x0, y1, d, rect[0], rect[3], colour},
                                   {x1, y1, d, rect[2], rect[3], colour}};
    kwDrawTexturedStrip2D(4, ModuleNumberTexture, v, 1);
}

void DrawPicture(int picture, const QuadUv& atlas, float x0, float y0, float x1, float y1, float z,
                 std::uint32_t colour, bool opaque) {
    HudLayerRecord({DrawKind::Picture, DrawList::Result, picture, x0, y0, x1, y1, z, colour});
    HudLayerRect(ResultTexList, 0, x0, y0, x1, y1, atlas, z, colour, opaque ? 0 : 1);
}

void DrawPictureCorners(int picture, const QuadUv& atlas, const float corners[4][2], float z, std::uint32_t colour) {
    float x0 = corners[0][0], y0 = corners[0][1], x1 = x0, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i][0]);
        x1 = std::max(x1, corners[i][0]);
        y0 = std::min(y0, corners[i][1]);
        y1 = std::max(y1, corners[i][1]);
    }
    HudLayerRecord({DrawKind::Picture, DrawList::Result, picture, x0, y0, x1, y1, z, colour});
    const HudCorner c[4] = {{corners[0][0], corners[0][1], atlas.u0, atlas.v0},
                            {corners[2][0], corners[2][1], atlas.u1, atlas.v0},
                            {corners[1][0], corners[1][1], atlas.u0, atlas.v1},
                            {corners[3][0], corners[3][1], atlas.u1, atlas.v1}};
    HudLayerQuad(ResultTexList, 0, c, z, colour);
}

void DrawSprite(DrawList list, int texture, float x, float y, float scale, float z, int lifeIconKind,
                bool nameStrip) {
    HudLayerRecord({DrawKind::Sprite, list, texture, x, y, scale, 0.0f, z, 0xFFFFFFFFu});
    KwTexList* texList = HudLayerList(list, lifeIconKind);
    KwTexAnim anim{32, 32, 16, 16, 0, 0, 255, 255, static_cast<std::int16_t>(texture), 0};
    if (nameStrip) {
        const KwTexSurface* s = HudLayerSurface(texList, texture);
        const int w = s && s->width > 0 && s->width < 1024 ? static_cast<int>(s->width) : 32;
        const int h = s && s->height > 0 && s->height < 1024 ? static_cast<int>(s->height) : 32;
        anim = {static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 0, static_cast<std::int16_t>(h / 2),
                0, 0, 256, 256, static_cast<std::int16_t>(texture), 0};
    }
    KwSprite sprite{{x, y, 0.0f}, scale, scale, 0, texList, &anim};
    HudLayerSourceAlpha();
    kwDrawSprite2D(0, &sprite, z, kKwSpriteTranslucent2D);
}

void DrawBar(float x0, float y0, float x1, float y1, std::uint32_t colour) {
    HudLayerRecord({DrawKind::Bar, DrawList::None, 0, x0, y0, x1, y1, 0.0f, colour});
    HudLayerSourceAlpha();
    const float d = HudLayerViewDepth(0.0f);
    const KwColorVertex v[4] = {{x0, y0, d, colour}, {x1, y0, d, colour}, {x0, y1, d, colour}, {x1, y1, d, colour}};
    kwDrawPolygon2D(1, 4, v);
}

void DrawWindow(const float corners[4][2], float z) {
    constexpr float piece = 8.0f;
    constexpr float drop = 5.0f; // the frame sits five units below its corners
    const float l = corners[0][0], t = corners[0][1] + drop;
    const float r = corners[3][0], b = corners[3][1] + drop;
    HudLayerRecord({DrawKind::Window, DrawList::Result, 3, l, corners[0][1], r, corners[3][1], z, 0xFFFFFFFFu});
    KwTexList* list = ResultTexList;
    constexpr std::uint32_t white = 0xFFFFFFFFu;
    const float il = l + piece, ir = r - piece, it = t + piece, ib = b - piece;
    // Corners: texture 1 mirrored so that its outer edges face out.
    HudLayerRect(list, 1, l, t, il, it, {0, 0, 1, 1}, z, white);
    HudLayerRect(list, 1, ir, t, r, it, {1, 0, 0, 1}, z, white);
    HudLayerRect(list, 1, l, ib, il, b, {0, 1, 1, 0}, z, white);
    HudLayerRect(list, 1, ir, ib, r, b, {1, 1, 0, 0}, z, white);
    if (ir > il) {
        // Top and bottom edges: texture 2 with its outer edge at v 0.
        HudLayerRect(list, 2, il, t, ir, it, {0, 0, 1, 1}, z, white);
        HudLayerRect(list, 2, il, ib, ir, b, {0, 1, 1, 0}, z, white);
    }
    if (ib > it) {
        // Left and right edges: the same texture turned a quarter (v runs across).
        const HudCorner left[4] = {{l, it, 0, 0}, {il, it, 0, 1}, {l, ib, 1, 0}, {il, ib, 1, 1}};
        const HudCorner right[4] = {{ir, it, 0, 1}, {r, it, 0, 0}, {ir, ib, 1, 1}, {r, ib, 1, 0}};
        HudLayerQuad(list, 2, left, z, white);
        HudLayerQuad(list, 2, right, z, white);
    }
    if (ir > il && ib > it) HudLayerRect(list, 3, il, it, ir, ib, {0, 0, 1, 1}, z, white);
}

void FogSet(bool on) {
    kwFogSettings().enable = on ? 1 : 0;
    kwRefreshFog();
}

bool FogOn() { return kwFogSettings().enable > 0; }

float ScreenWidth() {
    return ::ScreenWidth > 0.0f && ::ScreenHeight > 0.0f ? ::ScreenWidth : 640.0f;
}

float ScreenHeight() {
    return ::ScreenWidth > 0.0f && ::ScreenHeight > 0.0f ? ::ScreenHeight : 480.0f;
}

KwTexList* HudConsoleTexList() { return ModePlayTexList(0); }

KwTexList* HudLifeIconList(int kind) {
    if (kind < 0 || kind > 16) return nullptr;
    // The character loaders load their kinds' icons; kind 11 has no loader of
    // its own, so its list is loaded by its names on first use.
    HudLifeIconLoad(kind);
    return &HudIconLists[HudIconOfKind[kind]].list;
}

void HudLifeIconLoad(int kind) {
    if (kind < 0 || kind > 16) return;
    HudIconList& icon = HudIconLists[HudIconOfKind[kind]];
    if (!icon.loaded) {
        icon.loaded = true;
        TexListLoadByNames(&icon.list);
    }
}

void SetBossResultList(KwTexList* list) { HudLayerBossNames = list; }

void HudTexturesRelease() {
    for (HudIconList& icon : HudIconLists) {
        if (icon.loaded) kwReleaseTextureList(&icon.list);
        icon.loaded = false;
    }
}

} // namespace huddraw
