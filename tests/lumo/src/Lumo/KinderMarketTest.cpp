// The black market's rules: refused purchases change nothing, a special item
// sells past a full queue, the last entry taken closes the list, unsellable
// items and sales past the ring ceiling are refused, leaving speaks by the
// emblems, and texts take their inserts without any format reading.
#include "src/Lumo/KinderMarket.h"

#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <array>
#include <cstring>
#include <vector>

namespace lumotest {
namespace {

// Buying, selling, taking an entry and the text helpers are each checked against a small table of
// rows, a row holding the state to set up and the answer expected. Tests that touch the save or
// the ring globals run on this fixture, which copies the persistent state, the ring total and the
// ring counter after the base set-up. They are put back before the base tear-down, so a row may
// overwrite them freely. The fixture keeps no copy of its own of the stock or the purchase queue,
// so the tests using those fill them from empty. The text cases share no state and need no
// fixture.
class KinderMarketRules : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        std::memcpy(persistent_.data(), PersistentState, persistent_.size());
        rings_ = GameRingTotal;
        counter_ = RingCounter;
    }
    void TearDown() override {
        std::memcpy(PersistentState, persistent_.data(), persistent_.size());
        GameRingTotal = rings_;
        RingCounter = counter_;
        Garden::TearDown();
    }
    // Every fruit, seed and hat record free (all used when `full`).
    static void Records(bool full) {
        std::uint8_t* b = AL_SaveGetActive();
        // Each pair is a first byte and a number of 20-byte records. The runs adjoin exactly: 200
        // + 40 x 20 = 1000 and 1000 + 12 x 20 = 1240, so a larger count in one would write into
        // the next.
        for (auto [first, count] : {std::pair{200, 40}, std::pair{1000, 12}, std::pair{1240, 24}})
            for (int i = 0; i < count; ++i) {
                std::uint8_t* r = b + first + 20 * i;
                r[0] = r[1] = full ? 0x00 : 0xFF;
            }
    }
    std::array<std::uint8_t, PersistentStateSize> persistent_{};
    std::uint32_t rings_ = 0;
    RingCounterState counter_{};
};

TEST_F(KinderMarketRules, RefusedPurchasesLeaveRingsStockAndQueueAsTheyWere) {
    const ItemRef fruit{ItemKindFruit, 21}, special{ItemKindSpecial, 0};
    // The fields before `message` are set up, the `After` fields must hold once the purchase
    // returns. Fruit 21 costs 300: 299 rings are refused and 5000 become 4700. Special 0 costs
    // 10000 and is bought with no room and five queued, the two states that each stop a fruit.
    struct Case {
        const char* what;
        ItemRef item;
        std::uint32_t rings;
        bool roomFull;
        int queued;
        int message;
        std::uint32_t ringsAfter;
        int queuedAfter;
    } cases[] = {
        {"too few rings", fruit, 299, false, 0, MarketMsgNoRings, 299, 0},
        {"no room for fruit", fruit, 5000, true, 0, MarketMsgNoRoom, 5000, 0},
        {"a full queue", fruit, 5000, false, 5, MarketMsgQueueFull, 5000, 5},
        {"a special past a full queue", special, 20000, true, 5, MarketMsgBought, 10000, 5},
        {"a fruit bought", fruit, 5000, false, 2, MarketMsgBought, 4700, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records(c.roomFull);
        // Emptied for each row, since the row before leaves its entries behind: the special's row
        // ends with five queued, while the last row counts from two to three.
        AL_PurchaseQueue = {};
        for (int i = 0; i < c.queued; ++i) AL_PurchaseQueueAdd({ItemKindSeed, 1});
        AL_MarketStock = {};
        AL_MarketStock.count = 1;
        AL_MarketStock.entries[0] = c.item;
        GameRingTotal = c.rings;
        RingCounter.target = 123; // the counter's roll target is not the ring total
        // The special's row unlocks special 0, and the row after it expects the item locked again,
        // so the progress byte is cleared each time.
        ProgressFlagByte(ProgressTheme4) = 0;
        EXPECT_EQ(KinderMarketBuy(c.item), c.message);
        EXPECT_EQ(GameRingTotal, c.ringsAfter);
        EXPECT_EQ(AL_PurchaseQueue.count, c.queuedAfter);
        EXPECT_EQ(AL_MarketStock.count, 1) << "the stock is taken only when the list moves on";
        EXPECT_EQ(AL_SpecialItemUnlocked(0), c.item.kind == ItemKindSpecial && c.message == MarketMsgBought);
        if (c.message == MarketMsgBought && c.item.kind != ItemKindSpecial) {
            EXPECT_EQ(AL_PurchaseQueue.entries[c.queuedAfter - 1].kind, c.item.kind);
            EXPECT_EQ(AL_PurchaseQueue.entries[c.queuedAfter - 1].index, c.item.index);
        }
    }
}

TEST_F(KinderMarketRules, SeedsAndLowFruitsStayInTheStock) {
    EXPECT_TRUE(KinderMarketStays({ItemKindSeed, 3}));
    EXPECT_TRUE(KinderMarketStays({ItemKindFruit, 19}));
    EXPECT_FALSE(KinderMarketStays({ItemKindFruit, 20}));
    EXPECT_FALSE(KinderMarketStays({ItemKindEgg, 2}));
    EXPECT_FALSE(KinderMarketStays({ItemKindHat, 3}));
}

TEST_F(KinderMarketRules, TakingAnEntryKeepsTheListInPlaceAndTheLastClosesIt) {
    struct Case {
        // `cursor` is an index into the whole stock and `first` the top visible row. Taking entry
        // 5 of 6 leaves 4 as the last index, so the cursor drops to 4 and `first` from 2 to 1,
        // keeping the cursor three rows down. With `first` at 0 only the cursor moves.
        int count, cursor, first;
        int open, countAfter, cursorAfter, firstAfter;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0},  // the last entry: the list closes
        {6, 5, 2, 1, 5, 4, 1},  // the bottom entry: the cursor and the rows move up
        {6, 1, 0, 1, 5, 1, 0},  // a middle entry: the next one slides under the cursor
        {3, 2, 0, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count * 100 + c.cursor);
        AL_MarketStock = {};
        AL_MarketStock.count = c.count;
        for (int i = 0; i < c.count; ++i) AL_MarketStock.entries[i] = {ItemKindEgg, static_cast<std::int8_t>(i + 1)};
        std::int32_t cursor = c.cursor, first = c.first;
        EXPECT_EQ(KinderMarketTakeEntry(&cursor, &first), c.open);
        EXPECT_EQ(AL_MarketStock.count, c.countAfter);
        if (!c.open) continue;
        EXPECT_EQ(cursor, c.cursorAfter);
        EXPECT_EQ(first, c.firstAfter);
        // Entries were numbered from 1, so the gap shows which one went: six entries with the
        // cursor on 1 must leave 1, 3, 4, 5, 6.
        for (int i = 0; i < c.countAfter; ++i)
            EXPECT_EQ(AL_MarketStock.entries[i].index, i < c.cursor ? i + 1 : i + 2) << "entry " << i;
    }
}

TEST_F(KinderMarketRules, UnsellableItemsAndSalesPastTheCeilingAreRefused) {
    struct Case {
        // An answer of 0 lets the sale go on. The fruit brings 10, so 9999989 rings reach 9999999,
        // the ceiling, and 9999990 would make 10000000.
        ItemRef item;
        std::uint32_t rings;
        int answer;
    } cases[] = {
        {{ItemKindEgg, 2}, 100, MarketMsgUnsellable},        // eggs have no sell price
        {{ALW_Minimal, 3}, 100, MarketMsgUnsellable},        // small animals have no rows
        {{ItemKindFree, 0}, 100, MarketMsgUnsellable},       // nothing at all
        {{ItemKindFruit, 99}, 100, MarketMsgUnsellable},     // past the fruit rows
        {{ItemKindFruit, 2}, 100, 0},                        // a garden fruit sells for 10
        {{ItemKindFruit, 2}, 9999989, 0},                    // up to the ceiling exactly
        {{ItemKindFruit, 2}, 9999990, MarketMsgDeclined},    // one past it: kept, no rings lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rings + 100u * static_cast<std::uint32_t>(c.item.index));
        GameRingTotal = c.rings;
        EXPECT_EQ(KinderMarketSellCheck(c.item), c.answer);
        // Holds for accepted sales too: the check only judges, and paying is not part of it.
        EXPECT_EQ(GameRingTotal, c.rings);
    }
}

TEST_F(KinderMarketRules, TheCarriedItemIsItsCategoryAndRecordKind) {
    EXPECT_EQ(KinderMarketCarried().kind, ItemKindFree);
    std::uint8_t record[20] = {2, 0, 1, 0};
    CarryObjectCategory = ALW_Fruit;
    // The value is the record's address kept as an integer, so the array has to live until the
    // second call has read it. Index 2 is the record's first byte.
    CarryObjectValue = reinterpret_cast<std::intptr_t>(record);
    const ItemRef item = KinderMarketCarried();
    EXPECT_EQ(item.kind, ItemKindFruit);
    EXPECT_EQ(item.index, 2);
}

TEST(KinderMarketTexts, LeavingSpeaksOfNewGoodsOnlyBelow180Emblems) {
    struct Case {
        // 179 and 180 stand on either side of the limit. Message 14 ends each list; 12 needs
        // renewed goods below the limit, and 13 needs `thirteen` on top of that, so `thirteen`
        // alone adds nothing.
        int emblems;
        bool renewed, thirteen;
        std::vector<int> messages;
    } cases[] = {
        {179, true, true, {12, 13, 14}}, {179, true, false, {12, 14}}, {180, true, true, {14}},
        {0, false, true, {14}},          {400, false, false, {14}},
    };
    for (const Case& c : cases) {
        int out[3] = {};
        const int n = KinderMarketLeaveMessages(c.emblems, c.renewed, c.thirteen, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.messages) << c.emblems << " " << c.renewed;
    }
}

TEST(KinderMarketTexts, PlaceholdersTakeTheirInsertsAndNothingElseIsAFormat) {
    EXPECT_EQ(KinderFillString("The %s?", "Nut"), "The Nut?");
    EXPECT_EQ(KinderFillNumber("That is %d rings.", 300), "That is 300 rings.");
    EXPECT_EQ(KinderFillNumber("%d%% %n %x %s", 5), "5%% %n %x %s") << "one placeholder filled, the rest as written";
    EXPECT_EQ(KinderFillString("The %d?", "%s%n"), "The %s%n?") << "an insert is not read again";
    EXPECT_EQ(KinderFillString("no placeholder", "x"), "no placeholder");
    EXPECT_EQ(KinderFillString(nullptr, "x"), "");
    EXPECT_EQ(KinderFillNumber("ends with %", 1), "ends with %");
    // Numbers arrive here as ready strings and fill the placeholders in order, left to right.
    const char* three[3] = {"7", "3", "1"};
    EXPECT_EQ(KinderFillText("%d won, %d lost, %d drawn", three, 3), "7 won, 3 lost, 1 drawn");
}

TEST(KinderMarketTexts, TheRingCounterSlidesBetweenItsTwoRests) {
    EXPECT_EQ(KinderMarketCounterX(0, true), 420.0f);
    EXPECT_EQ(KinderMarketCounterX(30, false), 765.0f);
    EXPECT_EQ(KinderMarketCounterX(10, true), 445.0f);
}

} // namespace
} // namespace lumotest
