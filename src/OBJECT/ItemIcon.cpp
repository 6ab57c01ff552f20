// Item icons: the picture of an item kind drawn as a square in the world
// (inside item boxes) or on the screen (the item panel). Kind 10, the extra
// life, shows the icon of the character whose screen is being drawn.
#include "src/OBJECT/StageObjectsInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "platform/texlist/TexList.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/misc/DressingDraw.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

namespace {

KwTexName ItemIconNames[ItemIconCount] = {
    {"itemp_10ring", 0, nullptr},    {"itemp_20ring", 0, nullptr}, {"itemp_5ring", 0, nullptr},
    {"itemp_barrier", 0, nullptr},   {"itemp_bomb", 0, nullptr},   {"itemp_life", 0, nullptr},
    {"itemp_magnet", 0, nullptr},    {"itemp_randomring", 0, nullptr}, {"itemp_speed", 0, nullptr},
    {"itemp_super", 0, nullptr},     {"itemp_1up", 0, nullptr},    {"itemp_1up4", 0, nullptr},
    {"itemp_1up3", 0, nullptr},      {"itemp_1up6", 0, nullptr},   {"itemp_1up2", 0, nullptr},
    {"itemp_1up5", 0, nullptr},      {"itemp_1up3", 0, nullptr},   {"itemp_1up6", 0, nullptr},
    {"itemp_1up", 0, nullptr},
};
KwTexList ItemIconList = {ItemIconNames, ItemIconCount};
bool ItemIconLoaded = false;

// The model kind of the player whose screen is being drawn (-1 without a character).
std::int32_t ItemIconScreenModelKind() {
    const int screen = CameraCurrentScreen;
    const CharacterWork* cw = screen >= 0 && screen < PlayerArraySize ? PlayerCharacterWorks[screen] : nullptr;
    return cw ? cw->modelKind : -1;
}

// The texture of the kind for this screen, made current; -1 when the kind has none.
std::int32_t ItemIconSelect(std::int32_t kind) {
    const std::int32_t texture = ItemIconTexture(kind, ItemIconScreenModelKind());
    if (texture < 0) return -1;
    KwTexList* list = ItemIconTexList();
    kwSetTextureList(list);
    kwSetTextureIndex(texture);
    return texture;
}

} // namespace

KwTexList* ItemIconTexList() {
    if (!ItemIconLoaded) {
        ItemIconLoaded = true;
        TexListLoadByNames(&ItemIconList);
    }
    return &ItemIconList;
}

std::int32_t ItemIconTexture(std::int32_t kind, std::int32_t modelKind) {
    // Kinds outside the table (negative ones too) show nothing; a model kind
    // outside the list shows the plain extra-life icon.
    if (kind < 0 || kind > 10) return -1;
    if (kind < 10) return kind;
    return modelKind >= 0 && modelKind <= 8 ? 10 + modelKind : 10;
}

std::int32_t ItemPanelIconDraw(std::int32_t kind, const KwVector* position, Angle yaw, float scale) {
    if (ItemIconSelect(kind) < 0 || !position) return 0;
    static const KwTexturedVertex square[4] = {{0.5f, 0.5f, 0, 0, 0, 0xFFFFFFFFu},
                                               {0.5f, -0.5f, 0, 0, 1, 0xFFFFFFFFu},
                                               {-0.5f, 0.5f, 0, 1, 0, 0xFFFFFFFFu},
                                               {-0.5f, -0.5f, 0, 1, 1, 0xFFFFFFFFu}};
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, position->x, position->y, position->z);
    if (yaw) kwRotateMatrixY(m, yaw);
    kwScaleCurrentMatrix(scale, scale, scale);
    kwSetWorldMatrix(kwGetCurrentMatrix(), 0);
    kwSetShaderMode(1);
    kwApplyTextureBlendTranslucent();
    kwSetUnlitDrawState();
    kwDrawTexturedStrip(square, 4);
    kwPopMatrixStack();
    return 1;
}

std::int32_t ItemPanelIconDraw2D(std::int32_t kind, const KwVector* screen, float size) {
    const std::int32_t texture = ItemIconTexture(kind, ItemIconScreenModelKind());
    if (texture < 0 || !screen) return 0;
    const float h = size / 2.0f;
    const float shift = (screen->x - 320.0f) * (dressdraw::AspectK() - 1.0f);
    const float x0 = screen->x - h + shift, x1 = screen->x + h + shift;
    const float y0 = screen->y - h, y1 = screen->y + h;
    const float xy[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    dressdraw::PictureCorners("item.icon", ItemIconTexList(), texture, dressdraw::kWholeTexture, xy, 0xFFFFFFFFu,
                              screen->z, true);
    return 1;
}
