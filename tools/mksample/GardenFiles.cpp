// The sample garden file (SAVEDATA\TAVIK2B__ALF): 65,536 bytes, a title of two
// 32-byte text fields, a blank icon block and the 51,820-byte GardenBuffer at
// byte 12,352, stamped with the garden's own checksum (the game's code, shared).
// The garden in it has been played a little:
//   - garden id 0 / 0x00C0FFEE; the neutral garden visited, the kindergarten open
//     (flags 0x06); pet serial 3;
//   - three trees with fruit in each garden (state 5), both race level rows empty;
//   - an egg and a grown pet (type 3, living in its garden) in the neutral garden,
//     an egg in the hero and one in the dark garden;
//   - a fruit (kind 2, value 5) lying in the neutral garden at (0, 0, -60);
//     every other object record free.
#include "src/Lumo/GardenChecksum.h"
#include "tools/common/ToolFiles.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

constexpr std::size_t GardenFileBytes = 65536, GardenBlockAt = 12352;

void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void FreeRecords(std::uint8_t* block, std::size_t first, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t* r = block + first + static_cast<std::size_t>(i) * 20;
        std::memset(r, 0, 20);
        Put16(r, 0xFFFF);
        Put16(r + 2, 0xFFFF);
    }
}

std::vector<std::uint8_t> SampleGardenBlock() {
    std::vector<std::uint8_t> block(GardenBlockSize, 0);
    std::uint8_t* b = block.data();
    Put32(b + 8, 0x00C0FFEEu);
    Put32(b + 12, 0x06);
    Put32(b + 28, 3);
    for (int g = 0; g < 3; ++g)
        for (int t = 0; t < 3; ++t) {
            std::uint8_t* tree = b + 32 + static_cast<std::size_t>((g * 7 + t) * 8);
            const std::uint8_t bytes[8] = {8, 5, 0, 0, 60, 20, 48, 0};
            std::memcpy(tree, bytes, 8);
        }
    std::uint8_t* race = b + 1920;
    race[0] = 1;
    race[5] = 1;
    std::memset(race + 6, 0xFF, 26);
    FreeRecords(b, 200, 40);
    FreeRecords(b, 1000, 12);
    FreeRecords(b, 1240, 24);
    FreeRecords(b, 1720, 10);
    std::uint8_t* fruit = b + 200;
    Put16(fruit, 2);
    Put16(fruit + 2, 1);
    Put16(fruit + 4, 5);
    Put32(fruit + 16, std::bit_cast<std::uint32_t>(-60.0f));
    struct Pet {
        std::uint8_t type, garden, presence;
    };
    const Pet pets[4] = {{1, 1, 0}, {3, 1, 255}, {1, 2, 0}, {1, 3, 0}};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* pet = b + 2660 + static_cast<std::size_t>(i) * 2048;
        pet[128] = pets[i].type;
        pet[129] = pets[i].garden;
        pet[132] = pets[i].presence;
    }
    GardenChecksumStore(b, AL_GardenChecksum(b));
    return block;
}

} // namespace

bool BuildGardenFiles(const std::filesystem::path& gd) {
    std::vector<std::uint8_t> file(GardenFileBytes, 0);
    std::memset(file.data(), ' ', 64);
    std::memcpy(file.data(), "TAVIK ODYSSA 2 BATTLE", 21);
    std::memcpy(file.data() + 32, "LUMO GARDEN DATA", 16);
    const std::vector<std::uint8_t> block = SampleGardenBlock();
    std::memcpy(file.data() + GardenBlockAt, block.data(), block.size());
    std::string error;
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace mksample
