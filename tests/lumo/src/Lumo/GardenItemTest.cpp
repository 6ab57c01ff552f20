// The garden's items: the table's lookups, the black market's restock, the
// purchase icons and the delivery of creatures and bought items.
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Lumo.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "tests/support/DrawRecording.h"

#include <set>
#include <vector>

namespace lumotest {
namespace items {

// The delivery and market code reads globals that outlive a test: the current area, the extra
// records, the progress flags and the emblem count. The fixture gives each test known areas and
// empty extra records, and puts the flags and the emblem count back afterwards.
class Items : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        std::memset(ExtraRecords, 0, sizeof ExtraRecords);
        for (int n = 0; n < 4; ++n) saved[n] = ProgressFlagByte(ProgressTheme4 + n);
        savedEmblems = SaveBlockLive.emblemCount;
    }
    void TearDown() override {
        std::memset(ExtraRecords, 0, sizeof ExtraRecords);
        for (int n = 0; n < 4; ++n) ProgressFlagByte(ProgressTheme4 + n) = saved[n];
        SaveBlockLive.emblemCount = savedEmblems;
        // The icon test turns recording on and leaves it on. Switching it off here also covers a
        // test that stops early at a failed ASSERT.
        dressdraw::DrawLogRecord(false);
        Garden::TearDown();
    }
    // Copies the first count entries of the live market stock, in order and with duplicates kept,
    // so that a goods item offered twice is counted twice by the callers.
    static std::vector<std::pair<int, int>> Stock() {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < AL_MarketStock.count; ++i)
            out.emplace_back(AL_MarketStock.entries[i].kind, AL_MarketStock.entries[i].index);
        return out;
    }
    std::uint8_t saved[4] = {};
    std::uint8_t savedEmblems = 0;
};

TEST_F(Items, TheTableHasRowsOnlyForItsKindsAndIndices) {
    struct Case {
        int kind, index;
        bool found;
        std::uint32_t buy, sell;
        int emblems, name;
    };
    // Rows marked not found carry zeros only as fillers, because their prices are not compared.
    // They cover kinds outside the table (0, 17, -1), a negative index, an index past the rows of
    // kind 1, and kind 2, which has no row 0.
    const Case cases[] = {
        {0, 0, false, 0, 0, 0, 0},        {17, 0, false, 0, 0, 0, 0},      {1, -1, false, 0, 0, 0, 0},
        {1, 69, false, 0, 0, 0, 0},       {2, 0, false, 0, 0, 0, 0},       {-1, 0, false, 0, 0, 0, 0},
        {1, 0, true, 0, 0, 999, 1},       {1, 13, true, 2000, 0, 999, 5},  {1, 40, true, 20000, 0, 999, 19},
        {3, 20, true, 300, 50, 0, 55},    {3, 23, true, 1000, 100, 999, 57}, {7, 6, true, 300, 80, 0, 35},
        {9, 3, true, 2000, 500, 7, 54},   {9, 16, true, 0, 50, 999, 1},    {9, 29, true, 0, 500, 999, 5},
        {9, 84, true, 0, 50, 999, 1},     {16, 2, true, 30000, 0, 180, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        // An item reference holds signed bytes, so -1 arrives as -1, and the largest index used
        // here, 84, still fits below 127.
        const GardenItems::ItemRow* row =
            AL_ItemTableRow({static_cast<std::int8_t>(c.kind), static_cast<std::int8_t>(c.index)});
        ASSERT_EQ(row != nullptr, c.found);
        if (!row) continue;
        EXPECT_EQ(row->buyPrice, c.buy);
        EXPECT_EQ(row->sellPrice, c.sell);
        EXPECT_EQ(row->emblemsRequired, c.emblems);
        EXPECT_EQ(row->name, c.name);
    }
}

// With no emblems: no eggs, no hats, no specials; seed 0 always, two of fruits
// 7 to 9 and two of seeds 4 to 6; nothing outside the list.
TEST_F(Items, RestockWithNoEmblemsOffersTheCheapGoods) {
    // The goods as kind and index pairs. Kind 3 entries are fruits and kind 7 entries are seeds;
    // an egg, hat or special item in the stock fails the lookup in this set.
    const std::set<std::pair<int, int>> allowed = {{3, 5}, {3, 6},  {3, 10}, {3, 11}, {3, 7}, {3, 8}, {3, 9},
                                                   {7, 0}, {7, 1},  {7, 2},  {7, 3},  {7, 4}, {7, 5}, {7, 6},
                                                   {3, 20}, {3, 21}};
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        GameRandSeed(static_cast<std::uint32_t>(seed));
        // The second argument is the egg column. The remainder runs through all three of them
        // (seed 1 gives 1, seed 2 gives 2, seed 3 gives 0), so the result must hold in each
        // garden.
        AL_MarketRestock(0, seed % 3);
        int lowFruits = 0, lowSeeds = 0, seed0 = 0;
        for (auto [kind, index] : Stock()) {
            EXPECT_TRUE(allowed.count({kind, index})) << kind << "/" << index;
            lowFruits += kind == 3 && index >= 7 && index <= 9;
            // No upper bound is needed for the seeds: the set above already rejects an index over
            // 6, so this counts seeds 4 to 6.
            lowSeeds += kind == 7 && index >= 4;
            seed0 += kind == 7 && index == 0;
        }
        EXPECT_EQ(lowFruits, 2);
        EXPECT_EQ(lowSeeds, 2);
        EXPECT_EQ(seed0, 1);
    }
}

// The column is derived from the garden's eight-byte id, then the restock is run with that column.
// Eggs 2 and 7 are in all three sets, so the other three eggs of each set are what tells the
// columns apart.
TEST_F(Items, EachGardenOffersItsOwnEggColumn) {
    struct Case {
        std::uint32_t a, b;
        int column;
        std::set<int> eggs; // of rows 0..4 (30 emblems)
    };
    // One id for each column. The last sets the top bit of its first word, which would turn
    // negative if the word were read as a signed number.
    const Case cases[] = {{1, 0, 1, {2, 9, 4, 3, 7}},
                          {2, 1, 0, {2, 6, 12, 8, 7}},
                          {0x80000000u, 2, 2, {2, 1, 5, 11, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        std::uint8_t id[8];
        GardenPut32(id, c.a);
        GardenPut32(id + 4, c.b);
        // Fatal on failure, since the egg sets below would mean nothing if the id led to another
        // column.
        ASSERT_EQ(AL_MarketEggColumn(id), c.column);
        for (int seed = 1; seed <= 10; ++seed) {
            GameRandSeed(static_cast<std::uint32_t>(seed));
            AL_MarketRestock(30, c.column);
            int eggs = 0;
            for (auto [kind, index] : Stock())
                if (kind == ItemKindEgg) {
                    ++eggs;
                    EXPECT_TRUE(c.eggs.count(index)) << index;
                }
            EXPECT_GE(eggs, 1);
            EXPECT_LE(eggs, 5);
        }
    }
}

// Special item 2 comes only at 180 emblems, by chance, while it is not bought;
// the next restock lies three to seven minutes ahead.
TEST_F(Items, TheLastSpecialItemNeedsAllEmblems) {
    struct Case {
        int emblems;
        bool bought;
        bool seen;
    };
    // The second case is one emblem short and the third has the emblems but also the bought flag,
    // so each condition is shown to block the item by itself.
    const Case cases[] = {{180, false, true}, {179, false, false}, {180, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emblems << " emblems, bought " << c.bought);
        SaveBlockLive.emblemCount = static_cast<std::uint8_t>(c.emblems);
        ProgressFlagByte(ProgressTheme7) = c.bought ? 1 : 0;
        bool seen = false;
        // Stops at the first sighting. The cases that must not show the item therefore run through
        // all 200 seeds.
        for (int seed = 1; seed <= 200 && !seen; ++seed) {
            GameRandSeed(static_cast<std::uint32_t>(seed));
            // Zero lies before the time 1000 passed below, so a restock is due. Without this the
            // time set by the previous seed, at least 11800, would still lie ahead.
            AL_MarketStock.restockTime = 0;
            ASSERT_EQ(AL_MarketRestockCheck(1000), 1);
            // The clock counts 60 to the second: 3 x 60 x 60 = 10800 and 7 x 60 x 60 = 25200. The
            // upper end is excluded.
            EXPECT_GE(AL_MarketStock.restockTime, 1000u + 10800u);
            EXPECT_LT(AL_MarketStock.restockTime, 1000u + 25200u);
            for (auto [kind, index] : Stock()) seen |= kind == ItemKindSpecial && index == 2;
        }
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(Items, ARestockTimeTooFarAheadIsReplacedWithoutRestocking) {
    AL_MarketStock.count = 1;
    AL_MarketStock.entries[0] = {ItemKindSeed, 0};
    // One count beyond the longest wait of 25200, so no restock could have set it. The single seed
    // in the stock is the marker that must survive the check.
    AL_MarketStock.restockTime = 500 + 25201;
    EXPECT_EQ(AL_MarketRestockCheck(500), 0);
    EXPECT_EQ(AL_MarketStock.count, 1);
    EXPECT_LT(AL_MarketStock.restockTime, 500u + 25200u);
    EXPECT_GE(AL_MarketStock.restockTime, 500u + 10800u);
}

TEST_F(Items, SavedQueuesKeepOnlyItemsAndTheirCapacity) {
    std::uint8_t* block = AL_SaveGetActive();
    // Five pairs of kind and index: 1/3, 99/0, 3/5, 9/200 and 7/2. Kind 99 does not exist, and 200
    // is no index of kind 9, so the first, third and fifth pairs remain and close up to slots 0, 1
    // and 2.
    const std::uint8_t queue[10] = {1, 3, 99, 0, 3, 5, 9, 200, 7, 2};
    std::memcpy(block + GardenOff::DeliveryList, queue, sizeof queue);
    // A count far beyond the queue's capacity, which the load must not use as its loop limit.
    GardenPut32(block + GardenOff::DeliveryCount, 0xFFFFFFFFu);
    AL_SaveLoadGlobals();
    ASSERT_EQ(AL_PurchaseQueue.count, 3);
    EXPECT_EQ(AL_PurchaseQueue.entries[0].kind, 1);
    EXPECT_EQ(AL_PurchaseQueue.entries[1].index, 5);
    EXPECT_EQ(AL_PurchaseQueue.entries[2].kind, 7);
    // Storing writes the queue as it was cleaned by the load, so the saved count becomes 3 as
    // well.
    AL_SaveStoreGlobals();
    EXPECT_EQ(GardenGet32(block + GardenOff::DeliveryCount), 3u);
}

TEST_F(Items, TheIconStripShowsInTheGardensOnly) {
    AL_PurchaseIconsResetLayout();
    float r[4], depth = 0;
    // Icons are 32 wide and start 40 apart from x = 48. Slot 4 starts at 48 + 4 x 40 = 208 and so
    // has its centre at 224.
    AL_PurchaseIconRect(4, r, &depth);
    EXPECT_FLOAT_EQ((r[0] + r[2]) / 2, 224.0f);
    EXPECT_FLOAT_EQ(r[2] - r[0], 32.0f);
    EXPECT_FLOAT_EQ(r[1], 40.0f);
    EXPECT_FLOAT_EQ(r[3], 72.0f);
    EXPECT_NEAR(depth, 0.667f, 0.001f);
    const ItemRef queue[5] = {{1, 2}, {3, 5}, {7, 0}, {9, 3}, {16, 0}};
    // The expected picture for each queued item in turn; kinds 9 and 16 share picture 6.
    const int pictures[5] = {4, 5, 3, 6, 6};
    for (const ItemRef& item : queue) AL_PurchaseQueue.entries[AL_PurchaseQueue.count++] = item;
    dressdraw::DrawLogRecord(true);
    for (std::int32_t area : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(testing::Message() << "area " << area);
        GardenCurrentArea = area;
        // The log adds up across draws, so without clearing it the icons of an earlier area would
        // be counted again.
        dressdraw::DrawLogClear();
        AL_PurchaseIconsDraw();
        const auto drawn = dressdraw::DrawsOf("garden.purchase.icon");
        const bool shown = area == 1 || area == 2 || area == 3 || area == 6 || area == 7;
        ASSERT_EQ(drawn.size(), shown ? 5u : 0u);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].value, pictures[i]);
            EXPECT_FLOAT_EQ(drawn[i].x0, 48.0f + 40.0f * static_cast<float>(i));
        }
    }
    AL_PurchaseQueue = {};
    GardenCurrentArea = AreaNeut;
    dressdraw::DrawLogClear();
    AL_PurchaseIconsDraw();
    EXPECT_TRUE(dressdraw::DrawsOf("garden.purchase.icon").empty());
}

// Runs the delivery manager frame by frame; each frame's new objects by category.
struct Arrival {
    int frame, category, kind;
};
// Calls only the manager's exec, so the objects it creates do not run themselves. New objects are
// found by comparing the registry's counts with those of the frame before. Arrivals within one
// frame are listed in the order of the categories below, not in the order of creation.
std::vector<Arrival> RunDelivery(Task* manager, int frames) {
    std::vector<Arrival> out;
    int counts[ALW_CategoryCount] = {};
    // Objects already present are the starting level, so the eight eggs of a later test are not
    // reported as arrivals.
    for (int c = 0; c < ALW_CategoryCount; ++c) counts[c] = ALW_Counts[c];
    // The manager ends by setting its exec to TaskFree. Stopping there keeps the loop from calling
    // TaskFree on it, so callers can still look at the manager.
    for (int f = 1; f <= frames && manager->exec != TaskFree; ++f) {
        manager->exec(manager);
        for (int c : {ALW_Egg, ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) {
            while (ALW_Counts[c] > counts[c]) {
                // Entries of a category are appended, so the old count is the index of the first
                // new one.
                const ALW_Entry* e = ALW_GetEntry(c, counts[c]);
                out.push_back({f, c, e ? e->kind : -1});
                ++counts[c];
            }
        }
    }
    return out;
}

TEST_F(Items, CreaturesArriveOneEvery17FramesLastCollectedFirst) {
    ExtraRecord* list = ExtraRecordOfPlayer(0);
    const int kinds[5] = {3, 7, 22, 12, 0};
    // Creatures go in from slot 10 of the list on, while count starts at zero.
    for (int k : kinds) list->entries[10 + list->count++] = {k, 30};
    Task* manager = AL_MinimalCreateManagerCreate();
    ASSERT_NE(manager, nullptr);
    const auto arrivals = RunDelivery(manager, 200);
    ASSERT_EQ(arrivals.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Frames 17, 34, 51, 68 and 85. The kinds come off the end of the list: 0, 12, 22, 7, 3.
        EXPECT_EQ(arrivals[i].frame, 17 * (i + 1));
        EXPECT_EQ(arrivals[i].category, ALW_Minimal);
        EXPECT_EQ(arrivals[i].kind, kinds[4 - i]);
    }
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(manager->exec, TaskFree);
}

// Creatures past the ten saved records stay on the list for a later visit.
TEST_F(Items, CreaturesWaitWithoutAFreeRecord) {
    ExtraRecord* list = ExtraRecordOfPlayer(0);
    for (int i = 0; i < 10; ++i) list->entries[10 + list->count++] = {i % 21, 30};
    int records = 0;
    std::uint8_t* first = AL_SaveCategoryRecords(ALW_Minimal, &records);
    // Fills all but two of the creature records, which leaves room for two of the ten on the list.
    for (int i = 0; i < records - 2; ++i) ObjectRecordWrite(first + i * ObjectRecordSize, {5, 1, 0, 0, {0, 0, 0}});
    // Ten creatures at 17 frames each need 170 frames, so with 400 the eight left over are held
    // back by the records and not by time.
    const auto arrivals = RunDelivery(AL_MinimalCreateManagerCreate(), 400);
    EXPECT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(list->count, 8u);
}

// With eight eggs in the garden a bought egg waits in the queue while the items
// bought before it come; the queue keeps only the egg.
TEST_F(Items, ABoughtEggWaitsAtEightEggs) {
    for (int i = 0; i < 8; ++i) AL_CreateEgg(nullptr, nullptr, 0, nullptr, 0);
    ASSERT_EQ(ALW_Counts[ALW_Egg], 8);
    // The egg is queued last and the queue is worked from its end, so the manager meets the
    // waiting egg first and must pass over it to reach the others.
    const ItemRef queue[4] = {{ItemKindFruit, 5}, {ItemKindSeed, 1}, {ItemKindHat, 3}, {ItemKindEgg, 2}};
    for (const ItemRef& item : queue) ASSERT_EQ(AL_PurchaseQueueAdd(item), 1);
    const auto arrivals = RunDelivery(AL_MinimalCreateManagerCreate(), 400);
    std::vector<int> categories;
    for (const Arrival& a : arrivals) categories.push_back(a.category);
    // Newest first. Arrivals in a single frame would be listed as fruit, seed, hat, so this
    // reversed order also shows that they come in separate frames.
    EXPECT_EQ(categories, (std::vector<int>{ALW_Hat, ALW_Seed, ALW_Fruit}));
    ASSERT_EQ(AL_PurchaseQueue.count, 1);
    EXPECT_EQ(AL_PurchaseQueue.entries[0].kind, ItemKindEgg);
    // With room it comes at the next garden start.
    TaskFreeAll();
    MemDeferredRelease(1);
    // Empties the registry and with it the egg count, which would otherwise still be eight and
    // hold the queued egg back again.
    ALW_Clear();
    const auto next = RunDelivery(AL_MinimalCreateManagerCreate(), 100);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].category, ALW_Egg);
    EXPECT_EQ(AL_PurchaseQueue.count, 0);
}

// A bought egg with no free pet record stays queued.
TEST_F(Items, ABoughtEggWithoutAPetRecordStaysQueued) {
    // Gives every pet record of the active garden a type, so none counts as free. No eggs are in
    // the garden, so the limit of eight plays no part.
    for (int i = 0; i < PetRecordCount; ++i) AL_PetRecord(AL_SaveActiveIndex(), i)[PetOff::Type] = PetTypeChild;
    ASSERT_EQ(AL_PurchaseQueueAdd({ItemKindEgg, 4}), 1);
    const auto arrivals = RunDelivery(AL_MinimalCreateManagerCreate(), 100);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(AL_PurchaseQueue.count, 1);
}

} // namespace items
} // namespace lumotest
