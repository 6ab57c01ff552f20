// The garden's item table and the black market's stock: what every item costs
// and fetches, when the market may offer it, the stock drawn anew every few
// minutes, and the queue of bought items the gardens hand over later.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/Lumo.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/card/Card.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace GardenItems {
namespace {

// Holds the item prices as compile-time tables, and draws the market's stock and keeps the
// purchase queue from them. AL_ItemTableRow turns a kind and index into a row or null, and loading
// and queueing use it to tell real items from bad ones. AL_MarketRestockCheck is the timed entry:
// once the stored time has come it calls AL_MarketRestock, which empties the stock and appends
// group after group while slots remain. Stock and queue are two globals; AL_MarketEncode copies
// both into the save block and AL_MarketDecode overwrites both from it.
constexpr ItemRow R(std::uint32_t buy, std::uint32_t sell, std::int16_t emblems, std::int16_t name,
                    std::int16_t description) {
    return {buy, sell, emblems, name, description};
}

// Each of the 69 rows is set by exactly one of the assignments below, so changing a range means
// checking its neighbours. The 999 emblems play no part in the egg draw, which takes its
// thresholds from MarketEggRows instead.
constexpr std::array<ItemRow, 69> Eggs = [] {
    std::array<ItemRow, 69> t{};
    t[0] = R(0, 0, 999, 1, 61);
    // Eggs 1..13 and their costlier variants 28..40 (egg 27 + n of egg n).
    constexpr std::uint32_t buy[14] = {0, 500, 400, 800, 600, 600, 500, 1000, 800, 500, 1500, 600, 600, 2000};
    // Ten times the plain price, egg by egg: egg 3 costs 800 and its variant, egg 30, costs 8000.
    constexpr std::uint32_t dearBuy[14] = {0, 5000, 4000, 8000, 6000, 6000, 5000, 10000, 8000, 5000, 15000, 6000,
                                           6000, 20000};
    constexpr std::int16_t name[14] = {0, 4, 6, 13, 10, 12, 3, 14, 7, 2, 11, 8, 9, 5};
    constexpr std::int16_t dearName[14] = {0, 18, 20, 27, 24, 26, 17, 28, 21, 16, 25, 22, 23, 19};
    for (int n = 1; n <= 13; ++n) {
        t[n] = R(buy[n], 0, 999, name[n], 62);
        t[27 + n] = R(dearBuy[n], 0, 999, dearName[n], 63);
    }
    for (int n = 14; n <= 26; ++n) t[n] = R(0, 0, 999, 1, 64);
    t[27] = R(0, 0, 999, 15, 63);
    for (int n = 41; n <= 55; ++n) t[n] = R(0, 0, 999, 1, 64);
    for (int n = 56; n <= 64; ++n) t[n] = R(0, 0, 999, 1, 65);
    for (int n = 65; n <= 68; ++n) t[n] = R(0, 0, 999, 1, 66);
    return t;
}();

// Fruits 0..4 and 13..19 have no buy price, name or description of their own, but they still have
// a row, so AL_ItemTableRow accepts them and a saved or queued one is kept.
constexpr std::array<ItemRow, 24> Fruits = [] {
    std::array<ItemRow, 24> t{};
    for (int n = 0; n <= 4; ++n) t[n] = R(0, 10, 999, 0, 0);
    t[5] = R(120, 40, 0, 36, 74);
    t[6] = R(120, 40, 0, 37, 75);
    t[7] = R(80, 20, 0, 38, 76);
    t[8] = R(80, 20, 0, 39, 77);
    t[9] = R(80, 20, 0, 40, 78);
    t[10] = R(300, 80, 0, 41, 79);
    t[11] = R(200, 50, 0, 42, 80);
    t[12] = R(400, 60, 999, 43, 81);
    for (int n = 13; n <= 19; ++n) t[n] = R(0, 10, 999, 0, 0);
    t[20] = t[21] = R(300, 50, 0, 55, 93);
    t[22] = R(1000, 100, 999, 56, 94);
    t[23] = R(1000, 100, 999, 57, 95);
    return t;
}();

constexpr std::array<ItemRow, 7> Seeds = {R(500, 150, 0, 29, 67), R(200, 50, 0, 30, 68), R(400, 100, 0, 31, 69),
                                          R(400, 100, 0, 32, 70), R(300, 80, 0, 33, 71), R(300, 80, 0, 34, 72),
                                          R(300, 80, 0, 35, 73)};

// MarketRestockHats offers a hat by two columns of this table: the buy price must be above 0 and
// the emblem threshold reached. Rows 0..2 and the shells cost 0 and so stay out of the market,
// while hats 3..12 open one by one between 7 and 97 emblems.
constexpr std::array<ItemRow, 85> Hats = [] {
    std::array<ItemRow, 85> t{};
    t[0] = R(0, 0, 999, 0, 0);
    t[1] = t[2] = R(0, 50, 999, 0, 0);
    t[3] = R(2000, 500, 7, 54, 92);
    t[4] = R(6000, 1500, 77, 49, 87);
    t[5] = R(4000, 1000, 47, 51, 89);
    t[6] = R(2000, 500, 17, 52, 90);
    t[7] = R(6000, 1500, 67, 53, 91);
    t[8] = R(4000, 1000, 37, 47, 85);
    t[9] = R(2000, 500, 27, 44, 82);
    t[10] = R(4000, 1000, 57, 45, 83);
    t[11] = R(6000, 1500, 87, 50, 88);
    t[12] = R(8000, 2000, 97, 48, 86);
    t[13] = R(10000, 2500, 107, 48, 86);
    t[14] = R(20000, 5000, 117, 48, 86);
    t[15] = R(3000, 700, 999, 46, 84);
    // Egg shells worn as hats: hat 16 + n is the shell of egg n, bought back only.
    constexpr std::uint32_t sell[69] = {
        50,   120,  100,  200,  150,  150,  120,  250,   200,  120,  400,  200,   150,  500,  400,  250,  800,  500,
        500,  400,  1000, 800,  400,  1200, 800,  500,   1500, 500,  1200, 1000,  2000, 1500, 1500, 1200, 2500, 2000,
        1200, 4000, 2000, 1500, 5000, 4000, 2500, 8000,  5000, 5000, 4000, 10000, 8000, 4000, 12000, 8000, 5000, 15000,
        250,  110,  1100, 1500, 2500, 2000, 3200, 3000,  6000, 4000, 4500, 50,    50,   50,   50};
    // Name and description come from Eggs, which therefore has to be defined above this table. For
    // n = 1 this fills hat 17: it fetches 120 and bears the name of egg 1.
    for (int n = 0; n < 69; ++n) t[16 + n] = R(0, sell[n], 999, Eggs[n].name, Eggs[n].description);
    return t;
}();

constexpr std::array<ItemRow, 3> Specials = {R(10000, 0, 100, 58, 96), R(20000, 0, 140, 59, 97),
                                             R(30000, 0, 180, 60, 98)};

} // namespace

// Indexed by item kind, so the position of an entry is its meaning: eggs sit at 1, fruits at 3,
// seeds at 7, hats at 9 and specials at 16. A null entry marks a kind without rows. The counts are
// written by hand and must match the array lengths, as AL_ItemTableRow checks against them alone.
const ItemKindRows ItemTable[ItemKinds] = {
    {nullptr, 0},  {Eggs.data(), 69},   {nullptr, 0}, {Fruits.data(), 24}, {nullptr, 0}, {nullptr, 0},
    {nullptr, 0},  {Seeds.data(), 7},   {nullptr, 0}, {Hats.data(), 85},   {nullptr, 0}, {nullptr, 0},
    {nullptr, 0},  {nullptr, 0},        {nullptr, 0}, {nullptr, 0},        {Specials.data(), 3},
};

} // namespace GardenItems

MarketStock AL_MarketStock;
PurchaseQueue AL_PurchaseQueue;

// The kind is checked before it indexes ItemTable, and the index before it reaches the rows, so a
// free slot or a damaged reference gives null instead of a read outside the tables. The row
// belongs to the static table and is not to be freed.
const GardenItems::ItemRow* AL_ItemTableRow(ItemRef ref) {
    if (ref.kind < 0 || ref.kind >= GardenItems::ItemKinds) return nullptr;
    const GardenItems::ItemKindRows& kind = GardenItems::ItemTable[ref.kind];
    if (!kind.rows || ref.index < 0 || ref.index >= kind.count) return nullptr;
    return &kind.rows[ref.index];
}

// ---- Saving -----------------------------------------------------------------------------------

void AL_MarketEncode(std::uint8_t* block) {
    GardenPut32(block + GardenOff::ShopWord, AL_MarketStock.restockTime);
    GardenPut32(block + GardenOff::StockCount, static_cast<std::uint32_t>(AL_MarketStock.count));
    GardenPut32(block + GardenOff::DeliveryCount, static_cast<std::uint32_t>(AL_PurchaseQueue.count));
    // Every slot is written, used or not, as two bytes: kind, then index. Slots past the count may
    // still hold items of an earlier stock, because a restock resets the count without clearing
    // entries; the saved count is what tells the reader where to stop.
    for (int i = 0; i < MarketStockCapacity; ++i) {
        block[GardenOff::StockList + 2 * i] = static_cast<std::uint8_t>(AL_MarketStock.entries[i].kind);
        block[GardenOff::StockList + 2 * i + 1] = static_cast<std::uint8_t>(AL_MarketStock.entries[i].index);
    }
    for (int i = 0; i < PurchaseQueueCapacity; ++i) {
        block[GardenOff::DeliveryList + 2 * i] = static_cast<std::uint8_t>(AL_PurchaseQueue.entries[i].kind);
        block[GardenOff::DeliveryList + 2 * i + 1] = static_cast<std::uint8_t>(AL_PurchaseQueue.entries[i].index);
    }
}

namespace {

// Reads n saved entries, keeping only those whose item has a row (in order);
// the count kept.
int MarketReadEntries(const std::uint8_t* at, std::uint32_t stored, int capacity, ItemRef* out, const char* what) {
    // The minimum is taken unsigned, so a damaged count such as 0xFFFFFFFF becomes the capacity
    // and not a negative number.
    const int n = static_cast<int>(std::min<std::uint32_t>(stored, static_cast<std::uint32_t>(capacity)));
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // The bytes are read back as signed: 200 becomes -56, which AL_ItemTableRow turns down.
        const ItemRef ref{static_cast<std::int8_t>(at[2 * i]), static_cast<std::int8_t>(at[2 * i + 1])};
        if (AL_ItemTableRow(ref)) out[kept++] = ref;
    }
    if (stored > static_cast<std::uint32_t>(capacity) || kept != n)
        std::fprintf(stderr, "garden: the saved %s held %u entries, %d of them items; kept those\n", what, stored,
                     kept);
    // Overwrites whatever the list held before the load, so no old item survives past the new
    // count.
    for (int i = kept; i < capacity; ++i) out[i] = {ItemKindFree, ItemKindFree};
    return kept;
}

} // namespace

void AL_MarketDecode(const std::uint8_t* block) {
    AL_MarketStock.restockTime = GardenGet32(block + GardenOff::ShopWord);
    AL_MarketStock.count = MarketReadEntries(block + GardenOff::StockList, GardenGet32(block + GardenOff::StockCount),
                                       MarketStockCapacity, AL_MarketStock.entries, "market stock");
    AL_PurchaseQueue.count =
        MarketReadEntries(block + GardenOff::DeliveryList, GardenGet32(block + GardenOff::DeliveryCount),
                    PurchaseQueueCapacity, AL_PurchaseQueue.entries, "purchase queue");
}

// The clamp keeps the loop inside the array even if the count is out of range. Each comparison
// adds 0 or 1.
int AL_PurchaseQueueCount(int kind) {
    int n = 0;
    for (int i = 0; i < std::clamp(AL_PurchaseQueue.count, 0, PurchaseQueueCapacity); ++i)
        n += AL_PurchaseQueue.entries[i].kind == kind;
    return n;
}

// Returns 1 when the item was queued and 0 when the queue is full, its count is negative or the
// item has no row. The caller has to look at the result, since a refused item is not kept
// anywhere.
int AL_PurchaseQueueAdd(ItemRef item) {
    if (AL_PurchaseQueue.count < 0 || AL_PurchaseQueue.count >= PurchaseQueueCapacity || !AL_ItemTableRow(item))
        return 0;
    AL_PurchaseQueue.entries[AL_PurchaseQueue.count++] = item;
    return 1;
}

void AL_PurchaseQueueRemove(int n) {
    const int count = std::clamp(AL_PurchaseQueue.count, 0, PurchaseQueueCapacity);
    if (n < 0 || n >= count) return;
    // Later entries move down one place, so the order of purchase is kept: removing entry 1 of a,
    // b, c, d leaves a, c, d and a free slot. Indices above n that a caller still holds are off by
    // one afterwards.
    for (int i = n; i + 1 < count; ++i) AL_PurchaseQueue.entries[i] = AL_PurchaseQueue.entries[i + 1];
    AL_PurchaseQueue.entries[count - 1] = {ItemKindFree, ItemKindFree};
    AL_PurchaseQueue.count = count - 1;
}

// ---- Special items ----------------------------------------------------------------------------

namespace {
// The menu themes the three special items open in the options screen.
constexpr int MarketSpecialFlags[3] = {ProgressTheme4, ProgressTheme6, ProgressTheme7};
} // namespace

int AL_SpecialItemUnlocked(int n) { return n >= 0 && n < 3 && ProgressFlagByte(MarketSpecialFlags[n]) != 0; }
void AL_SpecialItemUnlock(int n) {
    if (n >= 0 && n < 3) ProgressFlagByte(MarketSpecialFlags[n]) = 1;
}

// ---- Restock ----------------------------------------------------------------------------------

namespace {

float MarketDraw01() { return static_cast<float>(GameRand()) / 32768.0f; }
// Scales a draw to 0..n-1 by cutting off the fraction: a GameRand value of 16384 gives 0.5, and
// with n = 5 that is 2.5, so 2. The result stays below n as long as GameRand stays below 32768.
int MarketDrawBelow(int n) { return static_cast<int>(MarketDraw01() * static_cast<float>(n)); }

// emblemsA is the emblem count from which the row takes part, emblemsB the one from which its egg
// may turn into the costlier variant. eggs is indexed by the garden's column.
struct MarketEggRow {
    std::int16_t emblemsA, emblemsB;
    std::int8_t eggs[3];
};
// Within a column no egg occurs twice, and MarketRestockEggs relies on that: it marks picks by egg
// number, so a repeated egg would count as two picks but fill one slot. Each column leaves out
// three of the eggs 1..13; column 0, for one, lacks 1, 5 and 11.
constexpr MarketEggRow MarketEggRows[10] = {
    {5, 40, {2, 2, 2}},      {10, 50, {6, 9, 1}},     {15, 60, {12, 4, 5}},    {20, 70, {8, 3, 11}},
    {30, 80, {7, 7, 7}},     {90, 140, {10, 10, 10}}, {100, 150, {9, 1, 6}},   {110, 160, {4, 5, 12}},
    {120, 170, {3, 11, 8}},  {130, 180, {13, 13, 13}},
};

// Items that no longer fit are dropped silently, which is why the order of the groups in
// AL_MarketRestock decides who gets the last slots.
void MarketAppend(int kind, int index) {
    if (AL_MarketStock.count >= MarketStockCapacity) return;
    AL_MarketStock.entries[AL_MarketStock.count++] = {static_cast<std::int8_t>(kind), static_cast<std::int8_t>(index)};
}

// Counts picks that are marked but not yet appended, so a drawing loop stops when the free slots
// are spoken for.
bool MarketFull(int taken) { return AL_MarketStock.count + taken >= MarketStockCapacity; }

int MarketRequired(int kind, int index) {
    const GardenItems::ItemRow* row = AL_ItemTableRow({static_cast<std::int8_t>(kind), static_cast<std::int8_t>(index)});
    // An item without a row gets a high threshold, which keeps it out of the stock below 999
    // emblems.
    return row ? row->emblemsRequired : 999;
}

// Two different items of three, appended in rising order.
void MarketTwoOfThree(int kind, int first) {
    bool set[3] = {};
    int taken = 0;
    // A repeated draw changes nothing and is drawn again; for first = 7, the draws 2, 2, 0 give
    // items 7 and 9. With one free slot a single item is taken, with none the loop does not run.
    while (taken < 2 && !MarketFull(taken)) {
        const int n = MarketDrawBelow(3);
        if (!set[n]) {
            set[n] = true;
            ++taken;
        }
    }
    for (int n = 0; n < 3; ++n)
        if (set[n]) MarketAppend(kind, first + n);
}

void MarketRestockEggs(int emblems, int column) {
    int candidates[10];
    int n = 0;
    for (const MarketEggRow& row : MarketEggRows) {
        if (row.emblemsA > emblems) continue;
        int egg = row.eggs[column];
        // With 45 emblems the rows from 5 to 30 take part, but only the first has reached its
        // second threshold of 40, so egg 2 may become egg 29. The chance is drawn only once that
        // threshold is met.
        if (emblems >= row.emblemsB && MarketDraw01() < 0.3f) egg += 27;
        candidates[n++] = egg;
    }
    const int wanted = 1 + MarketDrawBelow(5);
    // With no more candidates than wanted, all are offered, in table order and not by egg number.
    // Below 5 emblems there are none and the stock gets no egg.
    if (n <= wanted) {
        for (int i = 0; i < n; ++i) MarketAppend(ItemKindEgg, candidates[i]);
        return;
    }
    bool set[256] = {};
    int taken = 0;
    while (taken < wanted && !MarketFull(taken)) {
        const int pick = MarketDrawBelow(n);
        set[candidates[pick]] = true;
        ++taken;
        // The last candidate takes the place of the picked one and the list shrinks, so no egg is
        // picked twice.
        candidates[pick] = candidates[--n];
    }
    for (int egg = 0; egg < 256; ++egg)
        if (set[egg]) MarketAppend(ItemKindEgg, egg);
}

void MarketRestockHats(int emblems) {
    int candidates[85];
    int n = 0;
    for (int hat = 0; hat < 85; ++hat) {
        // Hats 13 and 14 enter only through a draw of hat 12 further down, which spares the trio
        // from tripling its chance.
        if (hat == 13 || hat == 14) continue;
        const GardenItems::ItemRow& row = GardenItems::ItemTable[ItemKindHat].rows[hat];
        if (row.buyPrice > 0 && row.emblemsRequired <= emblems) candidates[n++] = hat;
    }
    // Up to 56 emblems there are at most five candidates and all are offered. The draw needs at
    // least six, since it loops until it has five different hats.
    if (n <= 5) {
        for (int i = 0; i < n; ++i) MarketAppend(ItemKindHat, candidates[i]);
        return;
    }
    bool set[85] = {};
    int taken = 0;
    while (taken < 5 && !MarketFull(taken)) {
        int hat = candidates[MarketDrawBelow(n)];
        if (hat == 12) {
            // Of 31 values, 0..4 stand for hat 14, 5..14 for hat 13 and the rest for hat 12. A
            // variant whose threshold is not met falls back to 12: with 110 emblems, 3 keeps hat
            // 12 while 8 gives hat 13.
            const int s = MarketDrawBelow(31);
            if (s < 5 && MarketRequired(ItemKindHat, 14) <= emblems) hat = 14;
            else if (s >= 5 && s < 15 && MarketRequired(ItemKindHat, 13) <= emblems) hat = 13;
        }
        if (MarketRequired(ItemKindHat, hat) <= emblems && !set[hat]) {
            set[hat] = true;
            ++taken;
        }
    }
    for (int hat = 0; hat < 85; ++hat)
        if (set[hat]) MarketAppend(ItemKindHat, hat);
}

} // namespace

int AL_MarketEggColumn(const std::uint8_t* gardenId) {
    const std::uint32_t sum = GardenGet32(gardenId) + GardenGet32(gardenId + 4);
    // The sum may wrap, which is harmless for a remainder. It depends on the garden id alone, so a
    // garden keeps its egg column: id words 5 and 6 give 11 % 3 = 2.
    return static_cast<int>((sum & 0x7FFFFFFFu) % 3u);
}

void AL_MarketRestock(int emblems, int column) {
    // The column indexes the three eggs of a row, so a value outside 0..2 would read past them.
    column = std::clamp(column, 0, 2);
    AL_MarketStock.count = 0;
    MarketRestockEggs(emblems, column);
    static constexpr int Chance[4][2] = {{5, 70}, {6, 70}, {10, 50}, {11, 50}};
    for (const auto& fruit : Chance)
        if (MarketDrawBelow(100) < fruit[1]) MarketAppend(ItemKindFruit, fruit[0]);
    MarketTwoOfThree(ItemKindFruit, 7);
    MarketAppend(ItemKindSeed, 0);
    if (AL_MarketStock.count < MarketStockCapacity && MarketDraw01() < 0.7f) MarketAppend(ItemKindSeed, 1 + MarketDrawBelow(3));
    MarketTwoOfThree(ItemKindSeed, 4);
    MarketRestockHats(emblems);
    // Chooses between the two fruits first, 21 in three of ten cases, then offers the chosen one
    // with a chance of 70 in 100.
    const int fruit = MarketDraw01() < 0.3f ? 21 : 20;
    if (MarketRequired(ItemKindFruit, fruit) <= emblems && MarketDrawBelow(100) < 70) MarketAppend(ItemKindFruit, fruit);
    // Covers specials 0 and 1, each offered until it is unlocked; special 2 is left to
    // AL_MarketRestockCheck.
    for (int special = 0; special < 2; ++special)
        if (!AL_SpecialItemUnlocked(special) && MarketRequired(ItemKindSpecial, special) <= emblems && MarketDraw01() < 0.1f)
            MarketAppend(ItemKindSpecial, special);
}

// Returns 1 when the stock was drawn anew on this call, else 0. The emblem count is read from the
// live save, so new emblems show in the stock at the next restock, not before.
int AL_MarketRestockCheck(std::uint32_t frame) {
    const int emblems = SaveBlockLive.emblemCount;
    int renewed = 0;
    if (AL_MarketStock.restockTime <= frame) {
        AL_MarketRestock(emblems, AL_MarketEggColumn(AL_SaveGetGardenId()));
        renewed = 1;
        if (!AL_SpecialItemUnlocked(2) && AL_MarketStock.count < MarketStockCapacity &&
            emblems >= MarketRequired(ItemKindSpecial, 2) && MarketDraw01() < 0.1f)
            MarketAppend(ItemKindSpecial, 2);
    }
    // True after each restock, as the old time is still in place. It is also true when the stored
    // time lies more than 25200 frames ahead, further than the formula below reaches, as when the
    // frame count has gone back; then the time is set again but the stock stays. The first test
    // also keeps the subtraction from wrapping.
    if (AL_MarketStock.restockTime <= frame || AL_MarketStock.restockTime - frame > 25200u)
        AL_MarketStock.restockTime =
            static_cast<std::uint32_t>(static_cast<double>(frame) + 10800.0 + MarketDraw01() * 14400.0);
    return renewed;
}
