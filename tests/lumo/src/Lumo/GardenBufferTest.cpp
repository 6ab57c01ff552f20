// The GardenBuffer: its layout tiles the 51,820 bytes, typed records read and
// write back byte for byte, the file image carries the block at its place, the
// checksum is stamped and checked, a new garden, storing and restoring objects,
// the race levels and the values the block holds that index tables.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using lumotest::Garden;

// The tests work on raw bytes of the GardenBuffers copies: typically AL_SaveNewGarden fills the
// active copy, a test writes records or counters into it, runs one store, restore, load or
// sanitize call, and reads the same bytes back. Record pointers point into that copy, so objects
// and tests share one state with nothing in between. Globals such as GardenCurrentArea,
// SaveSlotSelected and the carried object steer the calls and have to be set before them. The race
// levels and clock are the exception, checked in their own working arrays.
TEST_F(Garden, TheLayoutTilesTheBlock) {
    std::size_t at = 0;
    for (const GardenLayoutRow& row : GardenLayout) {
        // Comparing with the running sum catches a gap as well as an overlap, at the row that
        // causes it.
        EXPECT_EQ(row.offset, at) << row.name;
        at += row.size;
    }
    EXPECT_EQ(at, GardenBlockSize);
    EXPECT_EQ(GardenOff::Pets + PetRecordCount * PetRecordSize, GardenOff::Checksum);
}

TEST_F(Garden, RecordsAndTheFileImageRoundTripByteForByte) {
    // The fixed seed gives the same bytes on each run. Random bytes put odd float patterns and
    // out-of-range numbers into the records, so a reader that normalised a value would be caught.
    std::mt19937 random(7);
    std::uint8_t* block = GardenBuffers[0].bytes;
    for (std::size_t i = 0; i < GardenBlockSize; ++i) block[i] = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> before(block, block + GardenBlockSize);
    // Everything from Fruits up to Race is walked as one run of object records, so that span must
    // stay a whole number of records; otherwise the last step would reach into the race bytes.
    for (std::size_t at = GardenOff::Fruits; at < GardenOff::Race; at += ObjectRecordSize)
        ObjectRecordWrite(block + at, ObjectRecordRead(block + at));
    for (std::size_t at = GardenOff::Trees; at < GardenOff::Fruits; at += TreeRecordSize)
        TreeRecordWrite(block + at, TreeRecordRead(block + at));
    EXPECT_EQ(std::memcmp(before.data(), block, GardenBlockSize), 0);

    std::vector<std::uint8_t> image(GardenFileSize);
    AL_CardMakeImage(image.data(), block);
    EXPECT_EQ(std::memcmp(image.data() + GardenFileBlockAt, block, GardenBlockSize), 0);
    EXPECT_EQ(std::memcmp(image.data(), "TAVIK ODYSSA 2 BATTLE           ", 32), 0);
    EXPECT_EQ(std::memcmp(image.data() + 32, "LUMO GARDEN DATA                ", 32), 0);
    // The assert ends the test at the first stray byte instead of reporting thousands of them.
    for (std::size_t i = GardenFileBlockAt + GardenBlockSize; i < GardenFileSize; ++i) ASSERT_EQ(image[i], 0) << i;
}

TEST_F(Garden, TheChecksumIsStampedAndCheckedAndAZeroBlockFails) {
    std::uint8_t* block = GardenBuffers[0].bytes;
    // The stored value here is 0, while AL_GardenChecksum gives 0x8FFC7E29 for a block of zeros,
    // so the two cannot agree.
    EXPECT_EQ(AL_SaveCheckChecksum(block), 0) << "an all-zero block is refused";
    AL_SaveNewGarden();
    AL_SaveStampChecksum(block);
    EXPECT_EQ(AL_SaveCheckChecksum(block), 1);
    // Stamping again makes the flipped bit the only change since the checksum was taken, whatever
    // the check before it left in the block.
    AL_SaveStampChecksum(block);
    block[GardenOff::Pets + 500] ^= 1;
    EXPECT_EQ(AL_SaveCheckChecksum(block), 0) << "one changed bit";
    // The stored value is the CRC with the four places and the cleared filler at zero.
    AL_SaveStampChecksum(block);
    // The stored value has to be read before its places are zeroed, as the sum is taken with them
    // at zero.
    const std::uint32_t stored = GardenChecksumStored(block);
    GardenChecksumStore(block, 0);
    block[GardenChecksumField + GardenChecksumClearedFiller] = 0;
    EXPECT_EQ(AL_GardenChecksum(block), stored);
    // Every garden file holds this CRC: its values never change, however it is computed.
    for (std::size_t i = 0; i < GardenBlockSize; ++i) block[i] = 0;
    EXPECT_EQ(AL_GardenChecksum(block), 0x8FFC7E29u);
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats: index 36 gives
    // 255, and index 37 gives 262, which is cut to 6.
    for (std::size_t i = 0; i < GardenBlockSize; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(AL_GardenChecksum(block), 0xABE3849Bu);
}

TEST_F(Garden, ANewGardenHasTreesRaceRowsStartersNoObjectsAndItsOwnId) {
    // Seeding first makes the random parts of the new garden, such as the fruit values of its
    // trees, the same on each run.
    AL_GardenRandomSeed(11);
    AL_SaveNewGarden();
    const std::uint8_t* block = AL_SaveGetActive();
    EXPECT_EQ(GardenGet32(block + GardenOff::GardenId), 0u);
    const std::uint32_t id = GardenGet32(block + GardenOff::GardenId + 4);
    EXPECT_NE(id, 0u) << "a new garden's id is not 0/0";
    for (int g = 0; g < 3; ++g) {
        for (int t = 0; t < TreesPerGarden; ++t) {
            // The trees of the three gardens lie in one table, garden after garden, so tree 1 of
            // the last garden is row 2 * TreesPerGarden + 1. The first three rows of a garden are
            // planted and the rest are empty.
            const TreeRecord tree = TreeRecordRead(block + GardenOff::Trees + (g * TreesPerGarden + t) * TreeRecordSize);
            EXPECT_EQ(tree.kind, t < 3 ? 8 : 0);
            EXPECT_EQ(tree.state, t < 3 ? 5 : 0);
            if (t < 3) {
                EXPECT_LT(tree.fruit[2], 50);
            }
        }
    }
    // 0xFF is also what a level byte keeps when a level is refused, as the race test below shows,
    // so it reads as not set.
    for (int i = 6; i < 32; ++i) EXPECT_EQ(block[GardenOff::Race + i], 0xFF);
    EXPECT_EQ(block[GardenOff::Race], 1);
    EXPECT_EQ(block[GardenOff::Race + 5], 1);
    for (int category : {ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) EXPECT_NE(AL_SaveFindFreeSlot(category), nullptr);
    EXPECT_EQ(AL_SaveCountObjects(ALW_Seed), 0);
    EXPECT_EQ(AL_SaveCountObjects(ALW_Hat), 0);
    EXPECT_EQ(AL_CountPetsInGarden(1), 2);
    EXPECT_EQ(AL_CountPetsInGarden(2), 1);
    EXPECT_EQ(AL_CountPetsInGarden(3), 1);
    // Alignments are signed but kept in plain bytes: -5 is stored as 251, and without the cast the
    // comparison would fail.
    EXPECT_EQ(static_cast<std::int8_t>(AL_PetRecord(0, 2)[PetOff::Alignment]), 5);
    EXPECT_EQ(static_cast<std::int8_t>(AL_PetRecord(0, 3)[PetOff::Alignment + 1]), -5);
    // Another garden made later in the same run gets another id.
    AL_SaveNewGarden();
    EXPECT_NE(GardenGet32(AL_SaveGetActive() + GardenOff::GardenId + 4), id);
}

TEST_F(Garden, CapacitiesAndFreeSlotsByCategory) {
    AL_SaveNewGarden();
    // A first of 0 stands for a category without records, for which the search must return null.
    // Minimals have capacity 0 and still give a slot, so a capacity of 0 must not be taken to mean
    // there is no table.
    const struct {
        int category, capacity;
        std::size_t first;
    } cases[] = {{ALW_Minimal, 0, GardenOff::Minimals}, {ALW_Fruit, 40, GardenOff::Fruits},
                 {ALW_Seed, 12, GardenOff::Seeds},      {ALW_Hat, 24, GardenOff::Hats},
                 {ALW_Toy, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(AL_SaveObjectCapacity(c.category), c.capacity) << c.category;
        std::uint8_t* slot = AL_SaveFindFreeSlot(c.category);
        if (c.first) {
            EXPECT_EQ(slot, AL_SaveGetActive() + c.first) << c.category;
        } else {
            EXPECT_EQ(slot, nullptr);
        }
    }
}

// A fruit lying in the neutral garden, registered with its record.
Task* LyingFruit(std::uint8_t* record, float y) {
    const float at[3] = {10.0f, y, 20.0f};
    // The record gets the same place as the object, with kind 3, garden 1, value 7 and age 0. Age
    // 0 matters, since the caller counts stores from there.
    ObjectRecordWrite(record, {3, 1, 7, 0, {at[0], at[1], at[2]}});
    return ALO_FruitCreate(3, at, 0, nullptr, record);
}

TEST_F(Garden, AFruitNotHeldForNineStoresIsGoneAndFreesItsRecord) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;
    std::uint8_t* record = AL_SaveFindFreeSlot(ALW_Fruit);
    Task* fruit = LyingFruit(record, 0.0f);
    ASSERT_NE(fruit, nullptr);
    // Each store of a fruit that nobody holds adds one to the age in its record, so eight stores
    // leave the record in use with age 8.
    for (int store = 1; store <= 8; ++store) {
        AL_SaveStoreObjects(ALW_Fruit);
        EXPECT_EQ(ObjectRecordRead(record).age, store);
    }
    AL_SaveStoreObjects(ALW_Fruit);
    EXPECT_EQ(ObjectRecordRead(record).kind, -1) << "gone at the ninth store";
    EXPECT_EQ(ALW_EntryOf(fruit)->value, 0) << "the fruit no longer names the record";
    // A new object takes the record; the old fruit's next store leaves it alone.
    Task* other = LyingFruit(record, 5.0f);
    ASSERT_NE(other, nullptr);
    // Both fruits are still registered and this store visits the whole category. Had the old one
    // kept the record, two objects would write to it; age 1 shows that it was stored once.
    AL_SaveStoreObjects(ALW_Fruit);
    EXPECT_EQ(ObjectRecordRead(record).kind, 3);
    EXPECT_EQ(ObjectRecordRead(record).age, 1);
}

TEST_F(Garden, FallenOrHeldObjectsGoToFallbackSpotsRowsZeroToFourteen) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaHero;
    float row15[3];
    AL_GardenSpot(AreaHero, 15, row15);
    // The row is drawn at random, so many draws are needed to cover the bounds; both 0 and 14 are
    // allowed.
    for (int i = 0; i < 200; ++i) {
        const int row = AL_FallbackRow();
        ASSERT_GE(row, 0);
        ASSERT_LE(row, 14);
    }
    std::uint8_t* record = AL_SaveFindFreeSlot(ALW_Seed);
    ObjectRecordWrite(record, {1, 2, 0, 0, {0, 0, 0}});
    // A height of -150 counts as fallen out of the garden. Nothing moves the seed before the
    // store, so a stored height above -100 can only come from a replacement spot.
    const float below[3] = {0.0f, -150.0f, 0.0f};
    Task* seed = ALO_SeedCreate(1, below, nullptr, record);
    ASSERT_NE(seed, nullptr);
    AL_SaveStoreObjects(ALW_Seed);
    const ObjectRecord stored = ObjectRecordRead(record);
    EXPECT_GT(stored.position[1], -100.0f) << "a fallback spot";
    EXPECT_EQ(stored.garden, AreaHero);
    // Held outside the gardens: the old garden number kept, x at 0.
    GardenCurrentArea = AreaLobby;
    // Flag 0x8000 marks the object as held by the player. The lobby is no garden, so its number
    // must not reach the record: the garden stays AreaHero and the x of 44 is written as 0.
    seed->work->flags |= 0x8000;
    seed->work->position = {44.0f, 3.0f, 5.0f};
    AL_SaveStoreObjects(ALW_Seed);
    EXPECT_EQ(ObjectRecordRead(record).garden, AreaHero);
    EXPECT_EQ(ObjectRecordRead(record).position[0], 0.0f);
}

TEST_F(Garden, RestoreSkipsTheCarriedRecordClearsValueZeroFruitsAndForeignGardens) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;
    std::uint8_t* fruits = AL_SaveGetActive() + GardenOff::Fruits;
    ObjectRecordWrite(fruits + 0 * ObjectRecordSize, {2, 1, 5, 0, {1, 0, 1}});  // made
    ObjectRecordWrite(fruits + 1 * ObjectRecordSize, {2, 1, 0, 0, {1, 0, 1}});  // value 0: cleared
    ObjectRecordWrite(fruits + 2 * ObjectRecordSize, {2, 2, 5, 0, {1, 0, 1}});  // hero garden: kept
    ObjectRecordWrite(fruits + 3 * ObjectRecordSize, {2, 7, 5, 0, {1, 0, 1}});  // no garden: cleared
    ObjectRecordWrite(fruits + 4 * ObjectRecordSize, {2, 1, 5, 0, {1, 0, 1}});  // carried: skipped
    CarryObjectCategory = ALW_Fruit;
    // The carried object is known by the address of its record, kept as an integer. Record 4 has
    // the same contents as record 0, so this address alone keeps it from being made a second time.
    CarryObjectValue = reinterpret_cast<std::intptr_t>(fruits + 4 * ObjectRecordSize);
    AL_SaveRestoreObjects(ALW_Fruit);
    // Of the five records only the first becomes an object: two are cleared, one waits for its own
    // garden and one is being carried.
    EXPECT_EQ(ALW_Counts[ALW_Fruit], 1);
    EXPECT_EQ(ObjectRecordRead(fruits + 1 * ObjectRecordSize).kind, -1);
    EXPECT_EQ(ObjectRecordRead(fruits + 2 * ObjectRecordSize).kind, 2);
    EXPECT_EQ(ObjectRecordRead(fruits + 3 * ObjectRecordSize).kind, -1);
    EXPECT_EQ(ObjectRecordRead(fruits + 4 * ObjectRecordSize).kind, 2);
}

TEST_F(Garden, RaceLevelsRiseWithinEachCoursesLimit) {
    AL_SaveNewGarden();
    AL_RaceDataLoad();
    // Course 10 takes level 12 in table A but only 11 in table B, so each table has its own limit.
    // A level above the limit is dropped, not lowered to it, and the byte stays 0xFF. An expect of
    // -1 means no byte is compared, as course 13 lies past the courses.
    const struct {
        int course, level;
        bool a;
        int expect;
    } cases[] = {{10, 12, true, 12}, {10, 13, true, 0xFF}, {10, 12, false, 0xFF}, {10, 11, false, 11},
                 {0, 3, true, 3},    {0, 3, false, 0xFF},  {4, 5, true, 5},       {12, 4, true, 4},
                 {13, 1, true, -1}};
    for (const auto& c : cases) {
        // Loading again drops the level of the case before. Without it, course 10 would still hold
        // 12 when 13 is refused, and the expected 0xFF would not be there.
        AL_RaceDataLoad();
        if (c.a) {
            AL_RaceSetLevelA(c.course, c.level);
        } else {
            AL_RaceSetLevelB(c.course, c.level);
        }
        if (c.expect >= 0) {
            EXPECT_EQ(AL_RaceWorking[(c.a ? RaceLevelA : RaceLevelB) + c.course], c.expect)
                << c.course << " " << c.level << " " << c.a;
        }
    }
    AL_RaceSetLevelA(1, 2);
    AL_RaceSetLevelA(1, 1);
    EXPECT_EQ(AL_RaceWorking[RaceLevelA + 1], 2) << "levels only rise";
}

TEST_F(Garden, TheRaceClockStopsAt99_59_59) {
    // The first tick reaches 99, 59, 59; the second must leave it there instead of carrying into
    // the first number.
    AL_RaceClock[0] = 99, AL_RaceClock[1] = 59, AL_RaceClock[2] = 58;
    AL_RaceClockTick();
    AL_RaceClockTick();
    EXPECT_EQ(AL_RaceClock[0], 99);
    EXPECT_EQ(AL_RaceClock[1], 59);
    EXPECT_EQ(AL_RaceClock[2], 59);
    // One tick has to carry through both lower places: 1, 59, 59 becomes 2, 0, 0.
    AL_RaceClock[0] = 1, AL_RaceClock[1] = 59, AL_RaceClock[2] = 59;
    AL_RaceClockTick();
    EXPECT_EQ(AL_RaceClock[0], 2);
    EXPECT_EQ(AL_RaceClock[1], 0);
    EXPECT_EQ(AL_RaceClock[2], 0);
}

TEST_F(Garden, ValuesUsedAsIndicesAreClampedOrClearedOnce) {
    AL_SaveNewGarden();
    std::uint8_t* block = AL_SaveGetActive();
    // Seven values are spoiled from here on, and the sanitizer returns how many it repaired.
    // Counts are cut to their list's length, even 0xFFFFFFFF, which becomes 5 and not 0; a bad
    // object record is emptied whole.
    GardenPut32(block + GardenOff::StockCount, 1000);
    GardenPut32(block + GardenOff::DeliveryCount, 0xFFFFFFFFu);
    ObjectRecordWrite(block + GardenOff::Minimals, {40, 1, 0, 0, {0, 0, 0}});
    ObjectRecordWrite(block + GardenOff::Fruits, {1, 9, 1, 0, {0, 0, 0}});
    // Not-a-number fails every ordered comparison, so a plain test for too small or too large
    // would let it through.
    ObjectRecordWrite(block + GardenOff::Seeds, {1, 1, 0, 0, {std::numeric_limits<float>::quiet_NaN(), 0, 0}});
    block[GardenOff::Race + RaceLevelA + 10] = 200;
    AL_PetRecord(0, 5)[PetOff::Type] = 99;
    EXPECT_EQ(AL_SaveSanitize(block, "test"), 7);
    EXPECT_EQ(GardenGet32(block + GardenOff::StockCount), 32u);
    EXPECT_EQ(GardenGet32(block + GardenOff::DeliveryCount), 5u);
    EXPECT_EQ(ObjectRecordRead(block + GardenOff::Minimals).kind, -1);
    EXPECT_EQ(ObjectRecordRead(block + GardenOff::Fruits).kind, -1);
    EXPECT_EQ(ObjectRecordRead(block + GardenOff::Seeds).kind, -1);
    EXPECT_EQ(block[GardenOff::Race + RaceLevelA + 10], 12);
    EXPECT_EQ(AL_PetRecord(0, 5)[PetOff::Type], 0);
    // A second pass finds nothing, so each repaired value must itself lie inside the accepted
    // range.
    EXPECT_EQ(AL_SaveSanitize(block, "test"), 0);
    // The shop's working counts never exceed their lists either.
    for (int i = 0; i < StockCapacity; ++i) {
        block[GardenOff::StockList + 2 * i] = ItemKindFruit;
        block[GardenOff::StockList + 2 * i + 1] = 5;
    }
    // No sanitizing comes between this write and the load, so the load has to hold the count to 32
    // by itself. The list was filled to its end first, leaving the capacity as the only limit.
    GardenPut32(block + GardenOff::StockCount, 77);
    AL_SaveLoadGlobals();
    EXPECT_EQ(AL_MarketStock.count, 32);
}

TEST_F(Garden, TheActiveCopyFollowsTheSaveSlot) {
    // Only slot 1 selects copy 1. The negative slots fall back to copy 0 and must never be used as
    // an index, and the other copy is whichever one is left.
    const struct {
        int slot, copy;
    } cases[] = {{1, 1}, {0, 0}, {-2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SaveSlotSelected = c.slot;
        EXPECT_EQ(AL_SaveGetActive(), GardenBuffers[c.copy].bytes) << c.slot;
        EXPECT_EQ(AL_SaveGetOther(), GardenBuffers[1 - c.copy].bytes) << c.slot;
    }
}

} // namespace
