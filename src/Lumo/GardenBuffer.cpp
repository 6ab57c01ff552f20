// The GardenBuffer: two copies of the 51,820-byte block the garden keeps between
// visits, kept as their little-endian file image and read and written through
// typed accessors, so bytes nobody reads stay as they were loaded. The new
// garden, the checksum stamp and check, the storing of the live garden into the
// block and its re-creation, the carried object and the race data.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/card/Card.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <bit>
#include <cmath>
#include <cstring>

// Holds the garden's saved state as raw bytes and moves it to and from the live objects.
// SaveSlotSelected picks which of the two copies is active, and nearly all access goes through
// that copy. On entering a garden, records become tasks whose registry entries keep the record's
// address as their value; on saving, the tasks are written back through that same address. Race
// data takes a detour through a working copy that is loaded from the block and copied back on
// saving. The checksum must be stamped after the last change to the block, and checked before
// values are corrected.
GardenBlock GardenBuffers[2];
// AL_RaceDataLoad fills it and AL_SaveDataFinish copies its first RaceBlockSize bytes back. Level
// changes made between the two live here alone.
std::uint8_t AL_RaceWorking[RaceWorkingSize];
// Minutes, seconds and frames, in that order.
std::uint8_t AL_RaceClock[3];

// The rows follow the block from start to end, reserved parts included. A changed size shifts what
// comes after it, so this table and the GardenOff values have to change together.
const GardenLayoutRow GardenLayout[GardenLayoutRows] = {
    {GardenOff::Reserved0, 4, "reserved"},
    {GardenOff::GardenId, 8, "garden id"},
    {GardenOff::Flags, 4, "garden flags"},
    {GardenOff::EventBits, 4, "event bits"},
    {GardenOff::Reserved20, 8, "reserved"},
    {GardenOff::PetSerial, 4, "pet serial"},
    {GardenOff::Trees, 3 * TreesPerGarden * TreeRecordSize, "trees"},
    {GardenOff::Fruits, 40 * ObjectRecordSize, "fruits"},
    {GardenOff::Seeds, 12 * ObjectRecordSize, "seeds"},
    {GardenOff::Hats, 24 * ObjectRecordSize, "hats"},
    {GardenOff::Minimals, 10 * ObjectRecordSize, "drive items and small animals"},
    {GardenOff::Race, RaceBlockSize, "race data"},
    {GardenOff::Reserved2512, 32, "reserved"},
    {GardenOff::Classroom, 28, "classroom"},
    {GardenOff::ShopWord, 4, "shop word"},
    {GardenOff::StockCount, 4, "stock count"},
    {GardenOff::DeliveryCount, 4, "delivery count"},
    {GardenOff::StockList, StockCapacity * 2, "stock list"},
    {GardenOff::DeliveryList, DeliveryCapacity * 2, "delivery list"},
    {GardenOff::Reserved2658, 2, "reserved"},
    {GardenOff::Pets, PetRecordCount * PetRecordSize, "pet records"},
    {GardenOff::Checksum, 8, "checksum"},
};

// ---- Little-endian access --------------------------------------------------------------------------

std::uint16_t GardenGet16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
// Joining single bytes works at any alignment and on hosts of either byte order: 78 56 34 12 in
// hex gives 0x12345678. The casts come before the shifts because a byte shifted by 24 as a signed
// int could run into the sign bit.
std::uint32_t GardenGet32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
// The bits are taken over unchanged, so a stored value that is not a number stays one and
// AL_SaveSanitize can find it.
float GardenGetF(const std::uint8_t* at) { return std::bit_cast<float>(GardenGet32(at)); }
void GardenPut16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void GardenPut32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void GardenPutF(std::uint8_t* at, float v) { GardenPut32(at, std::bit_cast<std::uint32_t>(v)); }

// A record is 20 bytes: four 16-bit fields and then three floats from byte 8. Kind and garden are
// read as signed, so the free mark 0xFFFF comes out as -1.
ObjectRecord ObjectRecordRead(const std::uint8_t* at) {
    ObjectRecord r;
    r.kind = static_cast<std::int16_t>(GardenGet16(at));
    r.garden = static_cast<std::int16_t>(GardenGet16(at + 2));
    r.value = GardenGet16(at + 4);
    r.age = GardenGet16(at + 6);
    for (int i = 0; i < 3; ++i) r.position[i] = GardenGetF(at + 8 + 4 * i);
    return r;
}

void ObjectRecordWrite(std::uint8_t* at, const ObjectRecord& r) {
    GardenPut16(at, static_cast<std::uint16_t>(r.kind));
    GardenPut16(at + 2, static_cast<std::uint16_t>(r.garden));
    GardenPut16(at + 4, r.value);
    GardenPut16(at + 6, r.age);
    for (int i = 0; i < 3; ++i) GardenPutF(at + 8 + 4 * i, r.position[i]);
}

TreeRecord TreeRecordRead(const std::uint8_t* at) {
    return {at[0], at[1], at[2], at[3], {at[4], at[5], at[6]}, at[7]};
}

// Eight single bytes, so byte order plays no part. The fruit bytes must stay at 4 to 6, as
// AL_SaveCountObjects reads them there directly.
void TreeRecordWrite(std::uint8_t* at, const TreeRecord& r) {
    const std::uint8_t bytes[8] = {r.kind, r.state, r.growth, r.value3, r.fruit[0], r.fruit[1], r.fruit[2],
                                   r.headingAndValue};
    std::memcpy(at, bytes, 8);
}

// ---- Copies and flags --------------------------------------------------------------------------------

int AL_SaveActiveIndex() { return SaveSlotSelected == 1 ? 1 : 0; }
// The pointer belongs to the copy selected at the time of the call; one kept across a change of
// SaveSlotSelected still leads to the old copy.
std::uint8_t* AL_SaveGetActive() { return GardenBuffers[AL_SaveActiveIndex()].bytes; }
std::uint8_t* AL_SaveGetOther() { return GardenBuffers[1 - AL_SaveActiveIndex()].bytes; }
std::uint8_t* AL_SaveGetGardenId() { return AL_SaveGetActive() + GardenOff::GardenId; }
// The copy number is masked to 0 or 1, but the index is not checked: the caller keeps it within 0
// and PetRecordCount - 1.
std::uint8_t* AL_PetRecord(int copy, int index) {
    return GardenBuffers[copy & 1].bytes + GardenOff::Pets + static_cast<std::size_t>(index) * PetRecordSize;
}

// One matching bit is enough: with flags 2, a mask of 6 gives 1.
int AL_SaveFlagTest(std::uint32_t mask) { return (GardenGet32(AL_SaveGetActive() + GardenOff::Flags) & mask) ? 1 : 0; }
void AL_SaveFlagSet(std::uint32_t mask) {
    std::uint8_t* at = AL_SaveGetActive() + GardenOff::Flags;
    GardenPut32(at, GardenGet32(at) | mask);
}
int AL_SaveEventFlagTest(int bit) {
    const std::uint32_t bits = GardenGet32(AL_SaveGetActive() + GardenOff::EventBits);
    // The bit number wraps at 32, so 33 tests bit 1.
    return (bits >> (static_cast<unsigned>(bit) & 31u)) & 1u;
}

// ---- The garden's own generator -------------------------------------------------------------------

namespace {
std::uint32_t GardenRandomState = 0;
}

// The seed has to be set before AL_SaveNewGarden if gardens are to differ: from the starting state
// 0 the first number is the same in each run.
void AL_GardenRandomSeed(std::uint32_t seed) { GardenRandomState = seed; }

// The integer noise step of the block's id. Its float form (1 - y / 2^30, truncated)
// is 0 for every state but one, which gave every garden the id 0/0 and made a
// second garden look like the first; the 31-bit value itself is kept instead.
std::uint32_t AL_GardenRandom() {
    const std::uint32_t x = GardenRandomState ^ (GardenRandomState << 13);
    // Unsigned arithmetic wraps at 32 bits by definition, which the formula relies on. The added
    // constant moves it off zero: state 0 gives 1376312589.
    const std::uint32_t y = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    GardenRandomState = y;
    return y;
}

// ---- Checksum ---------------------------------------------------------------------------------------

namespace {
// Multiplying before dividing keeps the range: 32767 * 256 / 32768 is 255, while dividing first
// would give 0.
std::uint8_t GardenRandomByte() { return static_cast<std::uint8_t>(GameRand() * 256 / 32768); }
}

// The order matters. The checksum's own bytes and one filler are zeroed, the fillers that count
// are drawn, and then the sum is taken and stored. The cleared filler gets its random byte last,
// because the sum was made with it at 0.
void AL_SaveStampChecksum(std::uint8_t* copy) {
    std::uint8_t* field = copy + GardenChecksumField;
    for (std::size_t place : GardenChecksumBytePlace) field[place] = 0;
    field[GardenChecksumClearedFiller] = 0;
    for (std::size_t place : GardenChecksumCoveredFiller) field[place] = GardenRandomByte();
    GardenChecksumStore(copy, AL_GardenChecksum(copy));
    field[GardenChecksumClearedFiller] = GardenRandomByte();
}

// Repeats the state in which the sum was taken: stored bytes and cleared filler at 0, the other
// fillers left alone. The copy is changed by this, so the stored sum is gone afterwards, and a
// second check needs a new stamp first.
int AL_SaveCheckChecksum(std::uint8_t* copy) {
    const std::uint32_t stored = GardenChecksumStored(copy);
    GardenChecksumStore(copy, 0);
    copy[GardenChecksumField + GardenChecksumClearedFiller] = 0;
    return AL_GardenChecksum(copy) == stored ? 1 : 0;
}

// ---- Object records ----------------------------------------------------------------------------------

std::uint8_t* AL_SaveCategoryRecords(int category, int* count) {
    std::uint8_t* block = AL_SaveGetActive();
    switch (category) {
    case ALW_Minimal: *count = 10; return block + GardenOff::Minimals;
    case ALW_Fruit: *count = 40; return block + GardenOff::Fruits;
    case ALW_Seed: *count = 12; return block + GardenOff::Seeds;
    case ALW_Hat: *count = 24; return block + GardenOff::Hats;
    // The count of 0 goes with the null pointer, so callers that loop over the records do nothing
    // for such a category.
    default: *count = 0; return nullptr;
    }
}

void AL_SaveClearRecord(std::uint8_t* record) {
    // Kind -1 is what marks a record free; zero bytes would name kind 0. A null record is
    // accepted, so callers need not test for an object that is not saved.
    if (record) ObjectRecordWrite(record, {-1, -1, 0, 0, {0.0f, 0.0f, 0.0f}});
}

void AL_SaveClearCategory(int category) {
    int count = 0;
    std::uint8_t* first = AL_SaveCategoryRecords(category, &count);
    for (int i = 0; i < count; ++i) AL_SaveClearRecord(first + i * ObjectRecordSize);
}

// Finds a record but does not reserve it. Until a creator writes a kind into it, another call
// returns the same one. A full category gives nullptr.
std::uint8_t* AL_SaveFindFreeSlot(int category) {
    int count = 0;
    std::uint8_t* first = AL_SaveCategoryRecords(category, &count);
    for (int i = 0; i < count; ++i) {
        std::uint8_t* r = first + i * ObjectRecordSize;
        if (GardenGet16(r) == 0xFFFFu) return r;
    }
    return nullptr;
}

int AL_SaveObjectCapacity(int category) {
    // Small animals have ten records, yet they report 0 here, as they do in AL_SaveCountObjects.
    return category == ALW_Fruit ? 40 : category == ALW_Seed ? 12 : category == ALW_Hat ? 24 : 0;
}

// For fruit the result covers the records, the fruit on the trees of the three gardens and those
// waiting in the purchase queue, so it can exceed the 40 records.
int AL_SaveCountObjects(int category) {
    if (category != ALW_Fruit && category != ALW_Seed && category != ALW_Hat) return 0;
    int count = 0;
    int records = 0;
    const std::uint8_t* first = AL_SaveCategoryRecords(category, &records);
    for (int i = 0; i < records; ++i) count += GardenGet16(first + i * ObjectRecordSize) != 0xFFFFu;
    if (category == ALW_Fruit) {
        const std::uint8_t* trees = AL_SaveGetActive() + GardenOff::Trees;
        // The fruit bytes are compared as signed: 45 counts and 44 does not, and 200 reads as -56
        // and does not count either.
        for (int t = 0; t < 3 * TreesPerGarden; ++t)
            for (int f = 0; f < 3; ++f) count += static_cast<std::int8_t>(trees[t * TreeRecordSize + 4 + f]) > 44;
        count += AL_PurchaseQueueCount(ALW_Fruit);
    }
    return count;
}

// ---- Spots --------------------------------------------------------------------------------------------

namespace {

// Sixteen points for each garden, the first index being the garden number less one. AL_GardenSpot
// masks the row with 15, so the row count has to stay 16.
constexpr float GardenSpots[3][16][3] = {
    {{-132.27f, 12.93f, -140.57f}, {-157.98f, 20.67f, -67.38f}, {60.93f, 0.0f, -66.52f}, {20.48f, 0.25f, -72.79f},
     {-87.52f, 8.0f, -152.34f}, {-58.61f, 2.24f, 5.39f}, {49.57f, 10.0f, 53.68f}, {-8.12f, 9.59f, 50.53f},
     {-126.04f, 12.0f, -45.7f}, {-6.38f, 0.0f, -148.2f}, {34.71f, 0.25f, -37.96f}, {-26.44f, 0.0f, -57.23f},
     {69.84f, 9.78f, 3.59f}, {-14.27f, 0.1f, -101.63f}, {40.83f, 0.0f, -94.11f}, {-35.07f, 0.0f, -161.74f}},
    {{-7.5f, 0.0f, 7.5f}, {104.0f, 0.0f, 70.0f}, {-62.0f, 0.0f, 0.0f}, {-0.5f, 33.8f, -68.0f},
     {-107.5f, 0.0f, 35.0f}, {-3.5f, 0.0f, 85.0f}, {91.0f, 1.6f, -110.0f}, {-44.0f, 5.5f, -58.0f},
     {54.0f, 0.0f, 39.0f}, {85.0f, 0.0f, 90.0f}, {-7.5f, 0.0f, 7.5f}, {104.0f, 0.0f, 7.0f},
     {-148.0f, 0.0f, 0.0f}, {-0.5f, 33.8f, -68.0f}, {-107.5f, 0.0f, 35.0f}, {-3.5f, 0.0f, -85.0f}},
    {{-13.0f, 0.0f, -12.0f}, {-27.0f, 0.0f, -85.0f}, {-95.0f, 0.0f, 26.0f}, {105.0f, 0.0f, -111.0f},
     {22.0f, 0.0f, 33.0f}, {-8.0f, 0.0f, -63.0f}, {137.0f, 0.7f, 15.0f}, {14.5f, 0.0f, -118.0f},
     {-112.0f, 2.5f, -55.0f}, {-54.0f, 0.0f, 85.0f}, {-13.0f, 0.0f, -12.0f}, {-27.0f, 0.0f, -85.0f},
     {-95.0f, 0.0f, 26.0f}, {105.0f, 0.0f, -111.0f}, {22.0f, 0.0f, 33.0f}, {-8.0f, 0.0f, -63.0f}},
};

constexpr float TreeSpots[3][TreesPerGarden][3] = {
    {{70.0f, -0.3f, -84.0f}, {54.0f, 0.1f, -47.0f}, {-33.0f, -0.3f, -27.0f}, {-10.0f, -0.2f, -145.0f},
     {-0.3f, -0.3f, -50.0f}, {4.0f, 8.8f, 35.0f}, {-50.0f, 1.8f, 7.0f}},
    {{-31.0f, 0.0f, -19.0f}, {-90.0f, 0.0f, 18.0f}, {115.0f, 0.0f, 41.0f}, {-126.0f, 12.5f, -151.0f},
     {-28.0f, 0.0f, 108.0f}, {58.0f, 0.0f, 121.0f}, {113.0f, 0.0f, 90.0f}},
    {{-68.0f, 2.6f, -123.0f}, {-88.0f, 0.0f, 97.0f}, {24.0f, 0.0f, 58.0f}, {-112.0f, 3.0f, -45.0f},
     {-21.0f, 0.0f, 110.0f}, {-54.0f, 0.0f, -38.0f}, {-18.0f, 0.0f, -113.0f}},
};

// Gardens 1 to 3 become indices 0 to 2; another number falls back to the first garden, which keeps
// the table lookups in range.
int GardenIndex(std::int32_t garden) { return garden >= 1 && garden <= 3 ? garden - 1 : 0; }

} // namespace

void AL_GardenSpot(std::int32_t garden, int row, float out[3]) {
    // The mask wraps rows in both directions: 17 gives row 1 and -1 gives row 15.
    const float* s = GardenSpots[GardenIndex(garden)][row & 15];
    out[0] = s[0], out[1] = s[1], out[2] = s[2];
}

void AL_PetStartPoint(std::int32_t garden, int index, float out[3]) { AL_GardenSpot(garden, index, out); }

// The factor just under 15 gives rows 0 to 14; even the highest draw, 32767, stays below 15. Row
// 15 is not drawn.
int AL_FallbackRow() { return static_cast<int>(GameRand() * (1.0f / 32768.0f) * 14.9999f); }

void AL_TreeSpot(std::int32_t garden, int tree, float out[3]) {
    // A tree number outside the table uses the first tree's place.
    const float* s = TreeSpots[GardenIndex(garden)][tree >= 0 && tree < TreesPerGarden ? tree : 0];
    out[0] = s[0], out[1] = s[1], out[2] = s[2];
}

// ---- New garden -------------------------------------------------------------------------------------

void AL_SaveNewGarden() {
    std::uint8_t* block = AL_SaveGetActive();
    // Zero is the starting value for fields not set below, but not for object records, which are
    // freed separately at the end.
    std::memset(block, 0, GardenBlockSize);
    GardenPut32(block + GardenOff::GardenId, 0);
    // The number fills the second half of the eight-byte id, while the first half is 0.
    GardenPut32(block + GardenOff::GardenId + 4, AL_GardenRandom());
    for (int g = 0; g < 3; ++g) {
        // Three of a garden's tree records are filled and the others stay zero. The fruit bytes
        // are drawn from 0 to 79, 0 to 99 and 0 to 49, so the fruit start at different stages, and
        // some may already be past the 44 that AL_SaveCountObjects looks for.
        for (int t = 0; t < 3; ++t) {
            TreeRecord tree{8, 5, 0, 0, {}, 0};
            tree.fruit[0] = static_cast<std::uint8_t>(GameRand() * (1.0f / 32768.0f) * 79.9999f);
            tree.fruit[1] = static_cast<std::uint8_t>(GameRand() * (1.0f / 32768.0f) * 99.9999f);
            tree.fruit[2] = static_cast<std::uint8_t>(GameRand() * (1.0f / 32768.0f) * 49.9999f);
            // Tree records lie garden by garden with the full stride: g 2 and t 1 is record 15, at
            // byte 120.
            TreeRecordWrite(block + GardenOff::Trees + (g * TreesPerGarden + t) * TreeRecordSize, tree);
        }
    }
    std::uint8_t* race = block + GardenOff::Race;
    race[0] = 1;
    race[5] = 1;
    // Sets bytes 6 to 31 to 0xFF. As a race level, that value reads as -1, below level 0.
    std::memset(race + 6, 0xFF, 26);
    std::memset(block + GardenOff::Pets, 0, PetRecordCount * PetRecordSize);
    AL_SeedStarterPets();
    // Needed after the memset: a zeroed record has kind 0, so AL_SaveFindFreeSlot would regard the
    // whole garden as full.
    for (int category : {ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) AL_SaveClearCategory(category);
}

// ---- Globals --------------------------------------------------------------------------------------

void AL_SaveStoreGlobals() { AL_MarketEncode(AL_SaveGetActive()); }

// The counts bound loops over the lists (never past them) and each entry must
// name an item: what is not is dropped.
void AL_SaveLoadGlobals() { AL_MarketDecode(AL_SaveGetActive()); }

// ---- Values used as indices ---------------------------------------------------------------------

namespace {
// Highest level by course. Level A may reach it, while AL_RaceSetLevelB stops one below.
constexpr std::uint8_t RaceLevelLimit[RaceCourses] = {3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 12, 4, 4};
}

// Corrects the copy in place and returns the number of corrections, 0 if there were none. Values
// are clamped where a limit makes sense and records freed where none does. A correction changes
// bytes under the checksum, so the check has to come first.
int AL_SaveSanitize(std::uint8_t* copy, const char* source) {
    int fixed = 0;
    // The comparison is unsigned, so a count with its top bit set is seen as huge and is clamped
    // too.
    auto clamp32 = [&](std::size_t at, std::uint32_t limit) {
        if (GardenGet32(copy + at) > limit) {
            GardenPut32(copy + at, limit);
            ++fixed;
        }
    };
    clamp32(GardenOff::StockCount, StockCapacity);
    clamp32(GardenOff::DeliveryCount, DeliveryCapacity);
    // Object records: a garden outside 1..3 or a kind past its creators' tables, or a
    // position that is not a number, frees the record.
    struct Range {
        std::size_t at;
        int count;
        // One past the highest kind accepted.
        int kinds;
    };
    // The 25 kinds of the first row are 21 animals and 4 drive items, the same split
    // GardenObjectCreate makes.
    const Range ranges[] = {{GardenOff::Minimals, 10, 25}, {GardenOff::Fruits, 40, 256}, {GardenOff::Seeds, 12, 256},
                            {GardenOff::Hats, 24, 256}};
    for (const Range& range : ranges) {
        for (int i = 0; i < range.count; ++i) {
            std::uint8_t* r = copy + range.at + static_cast<std::size_t>(i) * ObjectRecordSize;
            const ObjectRecord o = ObjectRecordRead(r);
            // A free record is left alone whatever its other fields hold, and is not counted as a
            // correction.
            if (o.kind == -1) continue;
            const bool finite = std::isfinite(o.position[0]) && std::isfinite(o.position[1]) &&
                                std::isfinite(o.position[2]);
            if (o.kind < -1 || o.kind >= range.kinds || o.garden < 1 || o.garden > 3 || !finite) {
                AL_SaveClearRecord(r);
                ++fixed;
            }
        }
    }
    std::uint8_t* race = copy + GardenOff::Race;
    for (int course = 0; course < RaceCourses; ++course) {
        for (std::size_t row : {RaceLevelA, RaceLevelB}) {
            std::uint8_t& level = race[row + static_cast<std::size_t>(course)];
            // 0xFF stands for no level and must pass, or it would be clamped up to the highest
            // level.
            if (level != 0xFF && level > RaceLevelLimit[course]) {
                level = RaceLevelLimit[course];
                ++fixed;
            }
        }
    }
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* pet = copy + GardenOff::Pets + static_cast<std::size_t>(i) * PetRecordSize;
        // A type past the last one makes the whole record meaningless, so it is emptied. A pet
        // with a good type but a bad garden is kept and moved to garden 1.
        if (pet[PetOff::Type] > PetTypeLast) {
            std::memset(pet, 0, PetRecordSize);
            ++fixed;
        } else if (pet[PetOff::Type] != 0 && (pet[PetOff::Garden] < 1 || pet[PetOff::Garden] > 3)) {
            pet[PetOff::Garden] = 1;
            ++fixed;
        }
    }
    if (fixed)
        RuntimeDiagnostic("%s: %d garden values out of range were cleared or clamped.\n", source ? source : "garden",
                          fixed);
    return fixed;
}

// ---- Storing the live garden ---------------------------------------------------------------------

void AL_SaveStoreTrees() {
    for (int category : {ALW_TreeSpare, ALW_Tree}) {
        for (int slot = ALW_Limit[category] - 1; slot >= 0; --slot) {
            ALW_Entry& e = ALW_Entries[category][slot];
            if (e.task) ALO_GrowTreeSave(e.task);
        }
    }
}

// Walks the live objects of a category and updates the record each one names. Records without a
// live object, such as those of other gardens, stay untouched. The record is read first so that
// fields not set here keep their values.
void AL_SaveStoreObjects(int category) {
    int records = 0;
    std::uint8_t* first = AL_SaveCategoryRecords(category, &records);
    if (!first) return;
    const bool inGarden = GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark;
    for (int slot = ALW_Limit[category] - 1; slot >= 0; --slot) {
        ALW_Entry& e = ALW_Entries[category][slot];
        // An entry without a value belongs to an object that is not saved, such as an animal a pet
        // has let go.
        if (!e.task || !e.value) continue;
        auto* at = reinterpret_cast<std::uint8_t*>(e.value);
        // Only records inside the block are written (a value elsewhere is not a record).
        if (at < first || at >= first + records * ObjectRecordSize) continue;
        ObjectRecord r = ObjectRecordRead(at);
        TaskWork* work = e.task->work;
        // The live value is kept in rotation[2]. If it is 0 here, GardenObjectCreate frees the
        // record on the next visit and makes no fruit.
        if (category == ALW_Fruit && work) r.value = static_cast<std::uint16_t>(work->rotation[2]);
        const bool held = work && (work->flags & 0x8000u);
        if (held) {
            if (inGarden) {
                // A held object has no place of its own on the ground, so it is saved at one of
                // the garden's spots.
                AL_GardenSpot(GardenCurrentArea, AL_FallbackRow(), r.position);
            } else {
                r.position[0] = 0.0f;
            }
        } else {
            // Age rises by one per save while the fruit is not held, so one starting at 0 is
            // removed by its ninth save.
            if (category == ALW_Fruit && ++r.age >= 9) {
                // The fruit rotted away: its record is free again, and the fruit no longer
                // names it, so a new object taking the record never shares it.
                r = {-1, -1, 0, 0, {r.position[0], r.position[1], r.position[2]}};
                e.value = 0;
            }
            if (work) {
                r.position[0] = work->position.x;
                r.position[1] = work->position.y;
                r.position[2] = work->position.z;
            }
            // An object far below the ground, or touching a shape with code 0xCD, is saved at a
            // spot in the garden instead. The position has been copied by now, so the height
            // tested is the live one.
            if (r.position[1] < -100.0f || ColliFindHitByCode(e.task, 0xCD))
                AL_GardenSpot(inGarden ? GardenCurrentArea : AreaNeut, AL_FallbackRow(), r.position);
        }
        // The test of the kind keeps a fruit that has just rotted away from getting a garden
        // number in its freed record.
        if (inGarden && r.kind != -1) r.garden = static_cast<std::int16_t>(GardenCurrentArea);
        ObjectRecordWrite(at, r);
    }
}

// Gathers the live state into the active copy. The stamp comes last because a later write to the
// block would no longer match the checksum.
void AL_SaveDataFinish() {
    AL_SaveStoreTrees();
    for (int category : {ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) AL_SaveStoreObjects(category);
    AL_SaveStoreGlobals();
    // The entrance keeps the race kinds it showed and the levels entered in the
    // same working copy: it goes back with the save from there too.
    if (GardenCurrentArea == AreaRace || GardenCurrentArea == AreaEntranceInside || GardenCurrentArea == AreaEntrance)
        std::memcpy(AL_SaveGetActive() + GardenOff::Race, AL_RaceWorking, RaceBlockSize);
    AL_SaveStampChecksum(AL_SaveGetActive());
}

// ---- Re-creating the garden -----------------------------------------------------------------------

namespace {

// Makes the object a record describes, at the caller's position and not the recorded one, so a
// carried object can appear beside the player. The record's address goes to the creator, which
// ties the two together for the next save. Callers make sure the kind is not negative.
Task* GardenObjectCreate(int category, std::uint8_t* at, const float position[3], std::int32_t heading) {
    static constexpr float still[3] = {0.0f, 0.0f, 0.0f};
    const ObjectRecord r = ObjectRecordRead(at);
    switch (category) {
    case ALW_Minimal:
        // Kinds from 21 up are drive items, numbered from 0 by their own creator: 23 becomes drive
        // item 2.
        return r.kind < 21 ? AL_MinimalCreate(r.kind, position, heading, still, at)
                           : ALO_VorraDriveCreate(r.kind - 21, position, still, at);
    case ALW_Fruit:
        if (r.value == 0) {
            AL_SaveClearRecord(at);
            return nullptr;
        }
        return ALO_FruitCreate(r.kind, position, heading, still, at);
    case ALW_Seed: return ALO_SeedCreate(r.kind, position, still, at);
    case ALW_Hat: return ALO_ObakeHeadCreate(r.kind, position, heading, still, at);
    default: return nullptr;
    }
}

} // namespace

void AL_SaveRestoreObjects(int category) {
    int records = 0;
    std::uint8_t* first = AL_SaveCategoryRecords(category, &records);
    // The factors come to about 2 per draw, so 16384 gives roughly 0x8000, half a turn. The
    // heading is drawn once, and objects restored by the same call share it.
    const std::int32_t heading =
        static_cast<std::int32_t>(GameRand() * (1.0f / 32768.0f) * 360.0f * (65536.0f / 360.0f)) & 0xFFFF;
    for (int i = 0; i < records; ++i) {
        std::uint8_t* at = first + i * ObjectRecordSize;
        const ObjectRecord r = ObjectRecordRead(at);
        if (r.kind < 0) {
            // Rewriting the record turns another negative kind into the plain free mark -1.
            AL_SaveClearRecord(at);
        } else if (r.garden == GardenCurrentArea) {
            // AL_CarryObjectRestore makes the carried object. Making it here too would leave two
            // objects writing to one record.
            if (CarryObjectCategory == category && reinterpret_cast<std::uint8_t*>(CarryObjectValue) == at) continue;
            GardenObjectCreate(category, at, r.position, heading);
        } else if (r.garden < 1 || r.garden > 3) {
            // Records of the other two gardens are kept for their own visits; those naming no
            // garden at all are freed.
            AL_SaveClearRecord(at);
        }
    }
}

void AL_SaveRestoreGarden() {
    if (GardenCurrentArea < AreaNeut || GardenCurrentArea > AreaDark) return;
    // Each garden's trees follow the last one's, so garden 3 starts two full sets in.
    std::uint8_t* trees = AL_SaveGetActive() + GardenOff::Trees + (GardenCurrentArea - 1) * TreesPerGarden * TreeRecordSize;
    for (int t = 0; t < TreesPerGarden; ++t) {
        float spot[3];
        AL_TreeSpot(GardenCurrentArea, t, spot);
        ALO_GrowTreeCreate(spot, trees + t * TreeRecordSize);
    }
    for (int category : {ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) AL_SaveRestoreObjects(category);
}

Task* AL_CarryObjectRestore() {
    const int category = CarryObjectCategory;
    if (category != ALW_Minimal && category != ALW_Fruit && category != ALW_Seed && category != ALW_Hat) return nullptr;
    auto* at = reinterpret_cast<std::uint8_t*>(CarryObjectValue);
    // CarryObjectValue is the address of a record in the block; one that has been freed since
    // reads as negative, and there is nothing to bring back.
    if (!at || static_cast<std::int16_t>(GardenGet16(at)) < 0) return nullptr;
    TaskWork* player = PlayerTaskWorks[0];
    if (!player) return nullptr;
    const std::int32_t heading = player->rotation[1];
    // Three units ahead of the player at the player's own height: heading 0 adds 3 to z.
    const float spawn[3] = {player->position.x + 3.0f * kwGetSine(static_cast<Angle>(heading)), player->position.y,
                            player->position.z + 3.0f * kwGetCosine(static_cast<Angle>(heading))};
    // What the player was holding is let go first, so that the new object meets empty hands.
    PlayerReleaseHeldObject(0, player);
    if (PlayerCharacterWorks[0]) PlayerCharacterWorks[0]->heldObject = nullptr;
    Task* object = GardenObjectCreate(category, at, spawn, heading);
    if (GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark) {
        // The object now belongs to the garden it was carried into. The record is read again here
        // because the creator may have written to it.
        ObjectRecord r = ObjectRecordRead(at);
        r.garden = static_cast<std::int16_t>(GardenCurrentArea);
        ObjectRecordWrite(at, r);
    }
    if (object) PlayerReceiveObject(0, object);
    return object;
}

// Removes the carried object for good: the task is marked for freeing, the player lets go, and the
// record becomes free for another object.
void AL_CarryObjectDrop() {
    CharacterWork* character = PlayerCharacterWorks[0];
    if (character && character->heldObject) {
        character->heldObject->exec = TaskMarkFree;
        PlayerReleaseHeldObject(0, PlayerTaskWorks[0]);
        character->heldObject = nullptr;
    }
    // The address is read before the global is zeroed, since the record is still to be cleared.
    auto* at = reinterpret_cast<std::uint8_t*>(CarryObjectValue);
    CarryObjectCategory = -1;
    CarryObjectValue = 0;
    if (at) AL_SaveClearRecord(at);
}

// ---- Race data -----------------------------------------------------------------------------------------

void AL_RaceDataLoad() {
    // Clearing the full buffer first means that bytes beyond the part copied from the block do not
    // keep values from an earlier race.
    std::memset(AL_RaceWorking, 0, sizeof AL_RaceWorking);
    std::memcpy(AL_RaceWorking, AL_SaveGetActive() + GardenOff::Race, RaceBlockSize);
}

void AL_RaceSetLevelA(int course, int level) {
    if (course < 0 || course >= RaceCourses) return;
    std::uint8_t& byte = AL_RaceWorking[RaceLevelA + static_cast<std::size_t>(course)];
    // A level can rise but not fall. The signed reading makes 0xFF count as -1, so level 0 can
    // replace it. A level above the course's limit is ignored, not clamped.
    if (level > static_cast<std::int8_t>(byte) && level <= RaceLevelLimit[course]) byte = static_cast<std::uint8_t>(level);
}

void AL_RaceSetLevelB(int course, int level) {
    if (course < 0 || course >= RaceCourses) return;
    std::uint8_t& byte = AL_RaceWorking[RaceLevelB + static_cast<std::size_t>(course)];
    // Here the limit itself is refused: on course 0, with limit 3, level A can reach 3 and level B
    // 2.
    if (level > static_cast<std::int8_t>(byte) && level < RaceLevelLimit[course]) byte = static_cast<std::uint8_t>(level);
}

// The destination must have room for RaceRecordSize bytes. A record number out of range leaves it
// unchanged.
void AL_RaceGetRecord(int n, std::uint8_t* destination) {
    if (n < 0 || n >= RaceRecords || !destination) return;
    std::memcpy(destination, AL_RaceWorking + RaceRecordsAt + static_cast<std::size_t>(n) * RaceRecordSize,
                RaceRecordSize);
}

// Advances the clock by one frame, 60 to the second: 0:59 with frame 59 becomes 1:00 with frame 0.
void AL_RaceClockTick() {
    std::uint8_t& minutes = AL_RaceClock[0];
    std::uint8_t& seconds = AL_RaceClock[1];
    std::uint8_t& frames = AL_RaceClock[2];
    ++frames;
    if (frames >= 60) {
        // At 99:59 the frames are held at 59, so the clock stops there instead of wrapping to
        // zero.
        if (minutes > 98 && seconds > 58) {
            frames = 59;
        } else {
            ++seconds;
            frames = 0;
        }
    }
    if (seconds >= 60) {
        if (minutes < 99) {
            ++minutes;
            seconds = 0;
        } else {
            seconds = 59;
        }
    }
}
