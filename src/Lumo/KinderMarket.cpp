// The black market's rules: texts filled in our own code, what the garden has
// room for, a purchase and a sale with their refusals, the stock after a
// purchase, the messages of leaving, and the item models the shop shows.
#include "src/Lumo/KinderMarket.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Lumo/PetBody.h"
#include "src/main_gc/DataDll.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cstdio>
#include <cstring>

// ---- Texts -------------------------------------------------------------------------------------

std::string KinderFillText(const char* templ, const char* const* inserts, int count) {
    // The result is built by copying, never by a printf call, so a template with too many
    // placeholders can't read missing arguments. Inserted text is not scanned again: an insert
    // containing "%s" appears as written.
    std::string out;
    if (!templ) return out;
    int used = 0;
    for (const char* c = templ; *c; ++c) {
        // Looking at c[1] is fine at the last character, since it is then the terminator. There is
        // no escape for a percent sign: "%%d" copies the first one and fills the "%d" after it.
        if (c[0] == '%' && (c[1] == 's' || c[1] == 'd') && used < count) {
            const char* insert = inserts ? inserts[used] : nullptr;
            // A null insert still uses up its placeholder, which vanishes from the text, so later
            // inserts keep their places.
            if (insert) out += insert;
            ++used;
            ++c;
            continue;
        }
        out += *c;
    }
    return out;
}

std::string KinderFillString(const char* templ, const char* insert) {
    const char* inserts[1] = {insert ? insert : ""};
    return KinderFillText(templ, inserts, 1);
}

std::string KinderFillNumber(const char* templ, std::int32_t value) {
    // The string must outlive the call, as the insert array only points into it.
    const std::string number = std::to_string(value);
    const char* inserts[1] = {number.c_str()};
    return KinderFillText(templ, inserts, 1);
}

// ---- Rules -------------------------------------------------------------------------------------

bool KinderMarketHasRoom(ItemRef item) {
    switch (item.kind) {
    case ItemKindSpecial: return true;
    case ItemKindEgg: return AL_CountPetSlotsUsed() < 24;
    case ItemKindFruit:
    case ItemKindSeed:
    case ItemKindHat: {
        // Fruits waiting for delivery are counted with the garden's; seeds and hats here.
        int count = AL_SaveCountObjects(item.kind);
        // Items bought but not yet delivered take up room as well. With 20 hats in the garden and
        // 4 queued, the count is 24 and a further hat is refused.
        if (item.kind != ItemKindFruit) count += AL_PurchaseQueueCount(item.kind);
        return count < AL_SaveObjectCapacity(item.kind);
    }
    default: return false;
    }
}

// Every refusal comes before the first change. The price is taken last, once the item is unlocked
// or queued, so no path charges for an item that was not handed over.
int KinderMarketBuy(ItemRef item) {
    const GardenItems::ItemRow* row = AL_ItemTableRow(item);
    // An item without a table row has no price, and is refused with the room message.
    if (!row) return MarketMsgNoRoom;
    const auto price = static_cast<std::int64_t>(row->buyPrice);
    // Compared in 64 bits so that neither side can wrap. A total equal to the price is enough.
    if (static_cast<std::int64_t>(GameRingTotal) < price) return MarketMsgNoRings;
    if (item.kind == ItemKindSpecial) {
        AL_SpecialItemUnlock(item.index);
    } else {
        if (!KinderMarketHasRoom(item)) return MarketMsgNoRoom;
        // The capacity test comes first, so nothing is added to a full queue; a failed add gives
        // the same message.
        if (AL_PurchaseQueue.count >= PurchaseQueueCapacity || !AL_PurchaseQueueAdd(item)) return MarketMsgQueueFull;
    }
    AL_SetRingTotal(static_cast<std::int32_t>(static_cast<std::int64_t>(GameRingTotal) - price));
    return MarketMsgBought;
}

bool KinderMarketStays(ItemRef item) {
    return item.kind == ItemKindSeed || (item.kind == ItemKindFruit && item.index < 20);
}

// Closes the gap by moving later entries down one, then fits the four-row view and the cursor to
// the shorter list. With 6 entries, first row 2 and cursor 5, the stock drops to 5, the first row
// to 1 and the cursor to 4.
int KinderMarketTakeEntry(std::int32_t* cursor, std::int32_t* first) {
    MarketStock& s = AL_MarketStock;
    const int at = *cursor;
    // A cursor outside the list removes nothing, but the view is still brought into range below.
    if (at >= 0 && at < s.count) {
        for (int i = at; i + 1 < s.count; ++i) s.entries[i] = s.entries[i + 1];
        --s.count;
        s.entries[s.count] = {ItemKindFree, 0};
    }
    if (*first > s.count - 4) *first = s.count - 4;
    // Must follow the line above, which goes negative when fewer than four entries remain.
    if (*first < 0) *first = 0;
    if (s.count <= 0) return 0;
    if (*cursor >= s.count) *cursor = s.count - 1;
    return 1;
}

ItemRef KinderMarketCarried() {
    const int category = CarryObjectCategory;
    if (category < 0) return {ItemKindFree, 0};
    const auto* record = reinterpret_cast<const std::uint8_t*>(CarryObjectValue);
    const int kind = record ? static_cast<std::int16_t>(GardenGet16(record)) : -1;
    // The record holds 16 bits but an item index only 8. A kind that doesn't fit becomes -1, where
    // a plain cast would turn 300 into 44, a different item.
    return {static_cast<std::int8_t>(category), static_cast<std::int8_t>(kind < -128 || kind > 127 ? -1 : kind)};
}

int KinderMarketSellCheck(ItemRef item) {
    const GardenItems::ItemRow* row = AL_ItemTableRow(item);
    if (!row || row->sellPrice < 1) return MarketMsgUnsellable;
    // The sum is made in 64 bits before the comparison. Reaching the maximum exactly is allowed:
    // from 9,999,900 a price of 99 passes and 100 is declined. Nothing is changed here; the caller
    // moves the rings.
    if (static_cast<std::uint64_t>(GameRingTotal) + row->sellPrice > GameRingTotalMax) return MarketMsgDeclined;
    return 0;
}

// Message 14 always closes the list, so the count is 1 to 3 and the array needs all three places.
// Message 13 appears only after 12; slots past the count are left unwritten.
int KinderMarketLeaveMessages(int emblems, bool renewed, bool hasThirteen, int out[3]) {
    int n = 0;
    if (emblems < MarketEmblemsForQuietLeave && renewed) {
        out[n++] = 12;
        if (hasThirteen) out[n++] = 13;
    }
    out[n++] = 14;
    return n;
}

float KinderMarketCounterX(int slide, bool shown) {
    // The square makes the counter gather speed as the slide grows. The division is on integers: a
    // slide of 15 adds 56, giving 476 when shown.
    return static_cast<float>(slide * slide / 4 + (shown ? 608 : 728) - 188);
}

// ---- Item models -------------------------------------------------------------------------------

namespace kinder_market {

// Looks up basic models only, which decides how they must be drawn later. The format must take
// exactly one integer, and a name longer than 47 characters would be cut.
KwObject* Named(const char* format, int index, const char* fallback) {
    char name[48];
    std::snprintf(name, sizeof name, format, index);
    if (KwObject* model = DataDllLookupBasicObject(name)) return model;
    return fallback ? DataDllLookupBasicObject(fallback) : nullptr;
}

// The eggs are chunk models, drawn by the garden's drawer.
KwObject* NamedEgg(int index) {
    char name[48];
    std::snprintf(name, sizeof name, "object_al_egglumo_egglumo_%02d", index);
    if (KwObject* model = DataDllLookupObject(name)) return model;
    return DataDllLookupObject("object_al_egglumo_egglumo");
}

KwObject* MaskListEntry(int n) {
    // The lookup asks for a list of 17, and the same number bounds the index below; the two must
    // change together.
    auto* const* list = static_cast<KwObject* const*>(DataDllLookupAs("MaskObjObjectList", DataKind::ChunkObjectList, 17));
    return list && n >= 0 && n < 17 ? list[n] : nullptr;
}

} // namespace kinder_market

bool KinderHatTurned(int hat) { return hat == 4 || hat == 6 || hat == 7 || hat == 8 || hat == 9; }

KwObject* KinderItemModel(ItemRef item) {
    using namespace kinder_market;
    switch (item.kind) {
    case ItemKindEgg: return NamedEgg(item.index);
    case ItemKindFruit: return ALO_FruitModel(item.index);
    case ItemKindSeed: return ALO_SeedModel(item.index);
    // Every hat from 16 up shares the last entry of the list; which egg it came from survives only
    // in the index, used when it is drawn.
    case ItemKindHat: return MaskListEntry(item.index < 16 ? item.index : 16);
    case ItemKindSpecial: return Named("object_al_kinder_special_%d", item.index, nullptr);
    // Indices up to 20 and those above use different name families, though the number itself is
    // not rebased: 5 gives "object_al_minimal_05" and 21 gives "object_al_drive_21".
    case ALW_Minimal:
        return item.index > 20 ? Named("object_al_drive_%02d", item.index, nullptr)
                               : Named("object_al_minimal_%02d", item.index, nullptr);
    default: return nullptr;
    }
}

void KinderDrawItemModel(ItemRef item) {
    KwObject* model = KinderItemModel(item);
    if (!model) return;
    // An egg's shell, a fruit's skin and a seed's nut are pictures of the
    // garden objects' list, as where they lie in the gardens.
    if (item.kind == ItemKindEgg || item.kind == ItemKindFruit || item.kind == ItemKindSeed)
        if (KwTexList* list = AL_GardenTexList("AL_OBJECT")) kwSetTextureList(list);
    // Shell hats must be caught before the general hat branch, which would draw them without their
    // colour. Hat 20 takes colour 4. The last branch is for the kinds looked up as basic models,
    // which need the basic drawer.
    if (item.kind == ItemKindHat && item.index >= 16) AL_DrawModelColor(model, item.index - 16);
    else if (item.kind == ItemKindHat || item.kind == ItemKindEgg || item.kind == ItemKindSeed ||
             item.kind == ItemKindFruit)
        AL_DrawObject(model);
    else kwDrawBasicTree(model);
}

// The caller keeps the old lock value, so pairs can be nested as long as each has its own
// variable. The depth state is set before the lock is raised, so that the lock holds the new
// state.
void KinderFrontBegin(std::uint8_t* savedLock) {
    *savedLock = kwDepthStateLock;
    kwSetDepthState(0, 0);
    kwDepthStateLock = 1;
}

void KinderFrontEnd(std::uint8_t savedLock) {
    // The lock goes back first, so the depth state is reapplied under the lock value that held
    // before the pair began.
    kwDepthStateLock = savedLock;
    kwReapplyDepthState();
}
