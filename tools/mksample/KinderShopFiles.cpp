// The black market's and the health centre's sample files: "MsgAlKinderBl" (the
// shop's texts, "%s" in the item's question and "%d" in the price questions),
// "MsgAlItem" (98 item names and descriptions) and "MsgAlKinderHe" (135 texts of
// the doctor and the report, "%d" in its numbered lines), in both prompt folders
// and every language; and a garden "TAVIK2B__ALF_SHOP": the sample garden whose
// child has two ailments (marks 1 and 3 negative), a karate record, and a shop
// stock of a fruit to buy, a fruit that stays, a seed, an egg and a hat, not renewed
// before frame 200,000.
#include "src/Lumo/GardenChecksum.h"
#include "tools/common/ToolFiles.h"
#include "tools/mksample/MessageTexts.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mksample {
namespace {

bool ShopWrite(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// Entries 0, 4, 5 and 22 keep their numbered filler. The place of a "%d" or "%s" belongs to the
// message number: 16, 20 and 24 take a number, 17 takes the item's name.
std::vector<std::string> MarketTexts() {
    std::vector<std::string> t(30);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = "Black market text " + std::to_string(i) + ".";
    t[1] = "Psst... welcome to the black market.";
    t[2] = "Rare things for rings, no questions asked.";
    t[3] = "What will it be?";
    t[6] = "BUY";
    t[7] = "YES";
    t[8] = "SELL";
    t[9] = "YES";
    t[10] = "NO";
    t[11] = "LEAVE";
    t[12] = "New goods came in today.";
    t[13] = "Come back for more!";
    t[14] = "See you around.";
    t[15] = "Take your pick.";
    t[16] = "That is %d rings.";
    t[17] = "The %s?";
    t[18] = "Thank you! It will be delivered to your garden.";
    t[19] = "You do not have enough rings.";
    t[20] = "Only %d deliveries can wait at a time.";
    t[21] = "Your garden has no room for that.";
    t[23] = "I cannot buy that.";
    t[24] = "I will give you %d rings.";
    t[25] = "A pleasure doing business.";
    t[26] = "Let me have a look...";
    t[27] = "Maybe another time, then.";
    t[28] = "You are not carrying anything.";
    t[29] = "";
    return t;
}

std::vector<std::string> ItemTexts() {
    std::vector<std::string> t(98);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = "Item " + std::to_string(i);
    // The empty first entry only fills place 0, which the loop below skips. Egg i goes to text i +
    // 1, so "Blue Egg" is text 2 and "Star Egg" text 14, while texts 0 and 1 keep their filler.
    const char* eggs[14] = {"", "Blue Egg", "Green Egg", "Red Egg", "Pink Egg", "Gold Egg", "Silver Egg", "Black Egg",
                            "White Egg", "Brown Egg", "Sky Egg", "Sun Egg", "Moon Egg", "Star Egg"};
    for (int i = 1; i <= 13; ++i) t[static_cast<std::size_t>(i + 1)] = eggs[i];
    t[29] = "Plain Seed";
    t[30] = "Tiny Seed";
    t[31] = "Round Seed";
    t[36] = "Round Fruit";
    t[37] = "Long Fruit";
    t[38] = "Nut";
    t[49] = "Bucket";
    t[55] = "Heart Fruit";
    t[56] = "Chao Cake";
    t[58] = "Golden Trophy";
    t[62] = "An egg. Who knows what hatches?";
    t[67] = "A seed that grows a tree.";
    t[68] = "A small seed.";
    // The description of a named seed or fruit stands 38 places after its name: "Round Fruit" is
    // 36 and this is 74, as "Heart Fruit" is 55 and its description 93.
    t[74] = "A sweet round fruit.";
    t[93] = "Makes a pet feel loved.";
    return t;
}

std::vector<std::string> HealthTexts() {
    std::vector<std::string> t(135);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = "Health text " + std::to_string(i) + ".";
    t[0] = "REPORT";
    t[1] = "CHECK-UP";
    t[2] = "LEAVE";
    t[3] = "TYPE";
    t[4] = "GROUP";
    t[5] = "CHARACTER";
    t[6] = "CLASS";
    t[7] = "AGE";
    t[8] = "LIFE";
    t[9] = "GRADE";
    t[10] = "KARATE";
    t[11] = "LEVEL";
    t[12] = "HEALTH";
    t[13] = "RECORD";
    t[14] = "GRADE";
    t[15] = "BADGES";
    t[16] = "Neutral";
    t[17] = "Dark";
    t[18] = "Hero";
    // Fills texts 19 to 25, directly after the three type names at 16 to 18.
    for (int g = 1; g <= 7; ++g) t[static_cast<std::size_t>(18 + g)] = "Group " + std::to_string(g);
    t[65] = "%d hours";
    t[66] = "%d days";
    // Three numbers go into this one line, so their order must stay won, lost, drawn.
    t[67] = "%d won, %d lost, %d drawn";
    t[68] = "%d steps to the top";
    t[69] = "Rank %d";
    t[71] = "Champion!";
    t[107] = "Welcome to the health centre.";
    t[108] = "How can I help your pet today?";
    t[109] = "Please bring your pet along.";
    t[110] = "An egg is always in good health.";
    t[111] = "That is not a pet!";
    t[112] = "Take care!";
    t[113] = "REMEDY";
    for (int r = 114; r <= 119; ++r) t[static_cast<std::size_t>(r)] = "Let me see... (" + std::to_string(r) + ")";
    const char* ailments[6] = {"a cold", "a tummy ache", "a scratch", "the sniffles", "a rash", "a fever"};
    for (int m = 0; m < 6; ++m) {
        // Each ailment takes two neighbouring texts, the finding and the remedy: m = 0 gives 120
        // and 121, m = 5 gives 130 and 131, just short of the report line at 132.
        t[static_cast<std::size_t>(120 + 2 * m)] = std::string("Your pet has ") + ailments[m] + ".";
        t[static_cast<std::size_t>(121 + 2 * m)] = "This remedy will help.";
    }
    t[132] = "Here is your pet's report.";
    t[134] = "Your pet is in good health.";
    return t;
}

// Byte offset of the garden block in the save file. The offsets in ShopGarden count from here, not
// from the start of the file.
constexpr std::size_t ShopGardenAt = 12352;

// Stores the lowest byte first, whatever the byte order of the machine: 200000 (0x00030D40)
// becomes 40 0D 03 00. Working by bytes also lets the address be unaligned.
void ShopPut32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void ShopPut16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Changes a copy of the sample garden in memory and saves it under a second name, so the source
// file stays as it was and everything not set here is carried over. The source must already be in
// SAVEDATA.
bool ShopGarden(const std::filesystem::path& gd) {
    std::ifstream in(gd / "SAVEDATA" / "TAVIK2B__ALF", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty and is caught here too. The check must come
    // before the pointer is taken, as the writes below have no bounds checks of their own.
    if (file.size() < ShopGardenAt + GardenBlockSize) {
        std::fprintf(stderr, "mksample: the sample garden to build the shop's from is missing or short\n");
        return false;
    }
    std::uint8_t* b = file.data() + ShopGardenAt;
    // The child (slot 1): two ailments, a karate record and two badges.
    std::uint8_t* child = b + 2660 + 2048;
    // The cast keeps the sign in the byte: -20 is stored as 236 and -5 as 251, which read back as
    // negative in a signed byte.
    child[347] = static_cast<std::uint8_t>(-20);
    child[349] = static_cast<std::uint8_t>(-5);
    child[266] = 12;
    // Bits 0 and 2 are set, one for each of the two badges.
    ShopPut16(child + 264, 0x0005);
    ShopPut16(child + 272, 7);
    ShopPut16(child + 274, 3);
    ShopPut16(child + 276, 1);
    // The stock (restock time, count, entries) and an empty delivery queue.
    ShopPut32(b + 2572, 200000);
    const std::uint8_t stock[5][2] = {{3, 21}, {3, 5}, {7, 1}, {1, 2}, {9, 4}};
    // Must equal the number of rows in the stock table, and the 5 in the loop below must change
    // with it.
    ShopPut32(b + 2576, 5);
    ShopPut32(b + 2580, 0);
    // All 32 two-byte entries are written, bytes 2584 to 2647, so no stock of the source garden is
    // left behind the five new ones; unused entries are 0xFF in both bytes.
    for (int i = 0; i < 32; ++i) {
        b[2584 + 2 * i] = i < 5 ? stock[i][0] : 0xFF;
        b[2584 + 2 * i + 1] = i < 5 ? stock[i][1] : 0xFF;
    }
    // The five queue entries follow the stock directly, bytes 2648 to 2657, and are blanked to
    // match the count of 0 stored above.
    for (int i = 0; i < 5; ++i) b[2648 + 2 * i] = b[2648 + 2 * i + 1] = 0xFF;
    // The stored checksum is zeroed first, so the new sum is always taken over a block without the
    // old value in it. Both calls must stay after the last change to the block, or the sum would
    // no longer fit its contents.
    GardenChecksumStore(b, 0);
    GardenChecksumStore(b, AL_GardenChecksum(b));
    return ShopWrite(gd / "SAVEDATA" / "TAVIK2B__ALF_SHOP", file);
}

} // namespace

// Writes 36 text files (six languages, two folders, three files) and then the garden. The first
// failure ends the run with false, and files written before it stay on disk; a missing sample
// garden therefore shows only after the texts are out.
bool BuildKinderShopFiles(const std::filesystem::path& gd) {
    const auto market = prstool::Compress(MessageFileBytes(MarketTexts(), true));
    const auto items = prstool::Compress(MessageFileBytes(ItemTexts(), true));
    const auto health = prstool::Compress(MessageFileBytes(HealthTexts(), true));
    for (char letter : std::string("jefsgi"))
        for (const char* folder : {"Message", "MessageK"}) {
            const std::string suffix = std::string("_") + letter + ".prs";
            if (!ShopWrite(gd / folder / ("MsgAlKinderBl" + suffix), market)) return false;
            if (!ShopWrite(gd / folder / ("MsgAlItem" + suffix), items)) return false;
            if (!ShopWrite(gd / folder / ("MsgAlKinderHe" + suffix), health)) return false;
        }
    return ShopGarden(gd);
}

} // namespace mksample
