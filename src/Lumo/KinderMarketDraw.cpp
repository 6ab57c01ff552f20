// The black market's screen pieces: the buy list (four rows of the stock with
// their small turning models, the cursor frame and the arrows) and the preview
// panel (name, price, description and the item's model, which the view button
// turns and zooms).
#include "src/Lumo/KinderMarket.h"

#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace kinder_market_draw {

// A line of text in a colour (0xAARRGGBB), narrowed to a width when wider; flag 2 right-aligns on x.
void DrawLine(const char* text, float x, float y, std::uint32_t argb, float maxWidth, int flags, float widthScale = 1.0f) {
    // Null or empty text draws nothing, so callers can pass the result of ItemName straight on
    // without testing it.
    if (!text || !*text) return;
    AL_MsgString s{};
    const std::uint32_t white = AL_MsgColorTable[0];
    // The colour is swapped into the global table only while the string is made, and white goes
    // back before the draw. Returning between the two would leave later texts in this colour.
    AL_MsgColorTable[0] = argb;
    AL_MsgFontMakeStr(&s, text, TextLanguage == 0, 9999);
    AL_MsgColorTable[0] = white;
    float sx = widthScale;
    // Narrowing acts on the width alone. A text 320 wide with a limit of 208 gets 208 / 320 =
    // 0.65, and a limit of 0 means no limit.
    if (maxWidth > 0.0f && s.width * sx > maxWidth) sx = maxWidth / s.width;
    // This uses the final scale, so it has to follow the narrowing or a squeezed text would end
    // short of x.
    if (flags & 2) x -= s.width * sx;
    AL_MsgFontDrawScaled(&s, x, y, -4.6f, sx, 1.0f);
    AL_MsgFontFree(&s);
}

const char* ItemName(const BlackMarketWork* w, const GardenItems::ItemRow* row) {
    // Name numbers of 0 and below mean the item has no name, and so does a missing row.
    return row && row->name > 0 ? AL_MsgTableText(w->itemFile, row->name) : nullptr;
}

constexpr float Turn = 32768.0f; // half a turn in 16-bit angle units

void Flatten(KwMatrix*) { kwScaleCurrentMatrix(1.0f, 1.0f, 0.0001f); }

// A small model of a buy-list row.
void RowModel(ItemRef item, int row, bool cursor, std::int32_t spin) {
    float dy = 0.0f, depth = 0.0f;
    switch (item.kind) {
    case ItemKindEgg: dy = 2.0f, depth = -68.0f; break;
    case ItemKindFruit: dy = -13.0f, depth = -44.0f; break;
    case ItemKindSeed: dy = 0.0f, depth = -22.0f; break;
    case ItemKindHat:
        // This return and the default below leave before the matrix push, which keeps the stack
        // balanced.
        if (item.index >= 16) return;
        dy = -15.0f, depth = item.index == 15 ? -26.0f : -52.0f;
        break;
    case ItemKindSpecial: dy = -14.0f, depth = -170.0f; break;
    default: return;
    }
    kwPushMatrixStack();
    // Row 0 stands at y 164 and row 3 at 302 before the kind's own shift, in the same step of 46
    // as the names and the cursor frame.
    TranslateToScreenPoint(56.0f, 164.0f + 46.0f * row + dy, depth);
    KwMatrix* m = kwGetCurrentMatrix();
    const bool flat = item.kind == ItemKindFruit || item.kind == ItemKindSeed || item.kind == ItemKindSpecial;
    if (flat) Flatten(m);
    if (item.kind == ItemKindSpecial) {
        if (cursor) {
            // A special item swings instead of turning round. At spin 16384 the sine is 1 and the
            // Y angle 8192, which is 45 degrees out of 65536 for a full turn.
            const float a = static_cast<float>(spin) * (3.14159265f / Turn);
            kwRotateMatrixY(m, static_cast<Angle>(static_cast<std::int32_t>(std::sin(a) * 8192.0f)));
            // The tilt runs at 3/16 of the spin's speed and reaches 2048 units, about 11 degrees.
            // The 16-bit cast below wraps the angle before it becomes radians.
            const std::int32_t s = -(3 * spin) / 16;
            const float b = static_cast<float>(static_cast<std::int16_t>(s)) * (3.14159265f / Turn);
            kwRotateMatrixX(m, static_cast<Angle>(static_cast<std::int32_t>(std::sin(b) * 2048.0f)));
        }
    } else if (cursor) {
        // ListStep adds 256 a step, so a full turn of 65536 takes 256 steps.
        kwRotateMatrixY(m, static_cast<Angle>(spin));
    }
    if (item.kind == ItemKindHat) {
        if (KinderHatTurned(item.index)) kwRotateMatrixX(m, 0x8000);
        kwTranslateMatrix(m, 0.0f, item.index == 15 ? -0.13f : -1.4f, 0.0f);
    }
    KinderDrawItemModel(item);
    kwPopMatrixStack();
}

} // namespace kinder_market_draw

void KinderMarketDrawList(const BlackMarketWork* w) {
    using namespace kinder_market_draw;
    const MarketStock& s = AL_MarketStock;
    // The frame follows the cursor's place among the shown rows: cursor 5 with first row 3 gives 2
    // * 46 + 125 = 217. MoveCursor keeps that place between 0 and 3.
    const float frameY = static_cast<float>((w->listCursor - w->firstRow) * 46 + 125);
    DrawMenuRowShades({0, 264, 0, 44, 1408, 2432, 1920, 2944}, 125.0f);
    DrawMenuCursorFrame(frameY, w->buyStep == 0 ? 0xFFCC33FFu : 0xC5FF31FFu);
    for (int i = 0; i < 4; ++i) {
        const int entry = w->firstRow + i;
        // Stock shorter than four rows ends the loop early, so no entry past the count is read.
        // The model loop below needs the same test.
        if (entry < 0 || entry >= s.count) break;
        const char* name = ItemName(w, AL_ItemTableRow(s.entries[entry]));
        DrawLine(name, 96.0f, 136.0f + 46.0f * i, entry == w->listCursor ? 0xFFFFFF6Au : 0xFFCECECEu, 208.0f, 0);
    }
    // Light 10 is the one the room's Entry sets up. The player's light is selected again once the
    // models are drawn.
    LightSelect(10);
    std::uint8_t lock = 0;
    // Begin fills the lock and End takes it back, so the two calls must stay paired around the
    // models.
    KinderFrontBegin(&lock);
    for (int i = 0; i < 4; ++i) {
        const int entry = w->firstRow + i;
        if (entry < 0 || entry >= s.count) break;
        RowModel(s.entries[entry], i, entry == w->listCursor, w->cursorSpin);
    }
    KinderFrontEnd(lock);
    LightSelectForPlayer(0);
    if (w->firstRow > 0) DrawSpriteRect2D({153, 193, 82, 122, 8, 632, 8, 632}, 0xFFFFFFFFu);
    // The lower arrow shows while entries remain below the fourth row. With 6 entries it shows at
    // first row 1 and is gone at 2.
    if (w->firstRow + 4 < s.count) DrawSpriteRect2D({153, 193, 320, 360, 648, 1272, 648, 1272}, 0xFFFFFFFFu);
}

void KinderMarketDrawPreview(const BlackMarketWork* w) {
    using namespace kinder_market_draw;
    const GardenItems::ItemRow* row = w->previewRow;
    const char* name = ItemName(w, row);
    // The panel: a dark band for the name over a pale board, shorter without a name.
    const float top = name ? 120.0f : 176.0f;
    if (name) DrawColorRect2D(0x99282FFFu, 328.0f, 600.0f, top, 160.0f, -3.0f);
    DrawColorRect2D(0xF8F0D8F0u, 328.0f, 600.0f, name ? 160.0f : top, 332.0f, -3.0f);
    if (row) {
        const std::uint32_t price = w->previewSellPrice ? row->sellPrice : row->buyPrice;
        // The number string is a temporary that lives until the call ends, so its pointer must not
        // be kept beyond this statement. A price of 0 is not drawn.
        if (price > 0) DrawLine(KinderFillNumber("%d", static_cast<std::int32_t>(price)).c_str(), 580.0f, 198.0f,
                                0xFF000000u, 0.0f, 2);
    }
    // Three long names of the European texts are drawn narrower.
    const bool narrow = row && row->name >= 23 && row->name <= 25 && TextLanguage >= 2;
    DrawLine(name, 336.0f, 132.0f, 0xFFFFFFFFu, 256.0f, 0, narrow ? 0.8f : 1.0f);
    if (w->descriptionOpen) AL_MsgWinDraw(const_cast<AL_MsgWin*>(&w->description));
    // The model, under the shop's light.
    const ItemRef item = w->previewItem;
    float k = 0.0f, dy = 0.0f, scale = 1.0f;
    switch (item.kind) {
    case ItemKindEgg: k = 34.0f, dy = -2.8f; break;
    case ALW_Minimal:
        k = 26.0f, dy = item.index <= 20 ? -2.1f : 0.0f;
        if (item.index > 20) scale = 1.2f;
        break;
    case ItemKindFruit: k = 22.0f, dy = -0.4f; break;
    case ItemKindSeed: k = 11.0f, dy = -0.8f; break;
    case ItemKindHat:
        k = item.index == 15 ? 13.0f : 26.0f;
        dy = item.index == 15 ? -0.15f : -1.4f;
        break;
    case ItemKindSpecial: k = 85.0f; break;
    // An item of another kind keeps its panel but gets no model, and this leaves before the light,
    // the lock and the matrix stack are touched.
    default: return;
    }
    LightSelect(10);
    std::uint8_t lock = 0;
    KinderFrontBegin(&lock);
    kwPushMatrixStack();
    // Zoom divides the distance: an egg sits at -34 at zoom 1 and at -17 at zoom 2. Preview starts
    // the zoom at 1 and PreviewStep holds it from 1 to 3, so the divisor is not zero.
    TranslateToScreenPoint(390.0f, 212.0f, -k / w->previewZoom);
    KwMatrix* m = kwGetCurrentMatrix();
    kwRotateMatrixX(m, static_cast<Angle>(w->previewAngleX));
    kwRotateMatrixY(m, static_cast<Angle>(w->previewAngleY));
    // The index is tested before the hat lookup because hats of 16 and up are still drawn here,
    // while the list skips them.
    if (item.kind == ItemKindHat && item.index < 16 && KinderHatTurned(item.index)) kwRotateMatrixX(m, 0x8000);
    kwTranslateMatrix(m, 0.0f, dy, 0.0f);
    if (scale != 1.0f) kwScaleCurrentMatrix(scale, scale, scale);
    // The flattening follows the turns here, whereas RowModel flattens first and turns afterwards.
    if (item.kind == ALW_Minimal || item.kind == ItemKindFruit || item.kind == ItemKindSeed ||
        item.kind == ItemKindSpecial)
        Flatten(m);
    KinderDrawItemModel(item);
    kwPopMatrixStack();
    KinderFrontEnd(lock);
    LightSelectForPlayer(0);
}
