// Sample save files of the game (SAVEDATA\TAVIK2B__S01, ...S02 and ...S04), in the
// 24,576-byte layout: a 64-byte text header, a zero picture area, the
// 13,476-byte save block at byte 10,304 (little-endian, its first word the
// sum of its bytes 4 to the end) and zeros.
//   - S01: a game under way: the hero story kept at step 3, mission 1 of
//     stages 13 and 3 cleared, the stage selection unlocked, two hours, five
//     minutes and seven seconds of play, 5 and 40 two-player wins, menu theme 6
//     unlocked and the garden's first contest open;
//   - S02: a new game: nothing cleared, nothing unlocked;
//   - S04: S01 further on: mission 1 of the built stages 05, 07, 30 and 34
//     cleared as well, so the stage map offers each of them;
//   - S05: S04 with the hero story kept at step 13 (movie 409, then event 50);
//   - S06: S04 with the hero story kept at its last step, the ending.
//   - S07: S04 with the hero story cleared, the kart races open (driver 1's
//     other kart too) with a best time and emblem on course 2, and a best
//     boss-attack run on the hero's course.
#include "tools/common/ToolFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

constexpr std::size_t SampleSaveFileSize = 24576;
constexpr std::size_t SampleSaveBlockOffset = 10304;
constexpr std::size_t SampleSaveBlockSize = 13476;
constexpr std::size_t SampleStageRecords = 56, SampleStageRecordSize = 196;
constexpr std::size_t SampleKartCourses = 12208, SampleBossSeries = 12248;
constexpr std::size_t SamplePersistentState = 12855;
// The menus' unlock flags in the persistent state: stage selection, then kart.
constexpr std::size_t SampleProgressFlags = 104;

void SamplePut16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void SamplePut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The best times of a new game: 30, 40 and 50 minutes (60, 70, 80 for the boss series).
void SampleDefaultTimes(std::vector<std::uint8_t>& b) {
    for (int record = 0; record < 62; ++record)
        for (int mission = 0; mission < 5; ++mission)
            for (int entry = 0; entry < 3; ++entry)
                b[SampleStageRecords + SampleStageRecordSize * record + 16 + 36 * mission + 12 * entry + 8] =
                    static_cast<std::uint8_t>(30 + 10 * entry);
    for (int record = 0; record < 3; ++record)
        for (int mission = 0; mission < 5; ++mission)
            for (int entry = 0; entry < 3; ++entry)
                b[SampleBossSeries + SampleStageRecordSize * record + 16 + 36 * mission + 12 * entry + 8] =
                    static_cast<std::uint8_t>(60 + 10 * entry);
    for (int course = 0; course < 3; ++course)
        for (int entry = 0; entry < 3; ++entry)
            b[SampleKartCourses + 13 * course + 4 * entry] = static_cast<std::uint8_t>(30 + 10 * entry);
}

// Mission 1 of a stage record cleared with rank C, played once, with a best result.
void SampleClearMissionOne(std::vector<std::uint8_t>& b, int record, std::int16_t rings, std::uint32_t score,
                           std::uint8_t minutes, std::uint8_t seconds) {
    const std::size_t at = SampleStageRecords + SampleStageRecordSize * static_cast<std::size_t>(record);
    b[at] = 3;
    SamplePut16(b, at + 6, 1);
    SamplePut16(b, at + 16, static_cast<std::uint16_t>(rings));
    SamplePut32(b, at + 16 + 4, score);
    b[at + 16 + 8] = minutes;
    b[at + 16 + 9] = seconds;
    b[at + 16 + 10] = 50;
}

enum class SampleGame { Fresh, UnderWay, FurtherOn, AtTheMovie, AtTheEnding, HeroCleared };

std::vector<std::uint8_t> SampleSaveBlock(SampleGame game) {
    const bool underWay = game != SampleGame::Fresh;
    std::vector<std::uint8_t> b(SampleSaveBlockSize, 0);
    SamplePut32(b, 4, underWay ? 1234u : 77u); // the identity of the data
    b[9] = 1;                                   // English texts
    b[10] = 1;                                  // English voices
    b[15] = 1;                                  // vibration on
    SamplePut16(b, 28, 4);
    SamplePut16(b, 30, 4);
    SampleDefaultTimes(b);
    if (underWay) {
        b[11] = 3;  // the hero story goes on at step 3
        b[14] = 2;  // two emblems: mission 1 of stages 13 and 3
        b[16] = 0;  // last played with character 0 ...
        b[17] = 3;  // ... on stage 3
        const std::uint32_t frames = 216000u * 2u + 3600u * 5u + 60u * 7u;
        SamplePut32(b, 40, frames);
        SamplePut32(b, 44, frames);
        SamplePut32(b, 48, 312);  // rings collected
        SamplePut32(b, 52, 6);    // saves made
        SampleClearMissionOne(b, 13, 87, 12340, 3, 21);
        SampleClearMissionOne(b, 3, 120, 20500, 2, 48);
        b[SamplePersistentState + SampleProgressFlags] = 1;  // the stage selection is open
        SamplePut16(b, 32, 5);   // two-player wins of player 1 ...
        SamplePut16(b, 34, 40);  // ... and of player 2
        b[SamplePersistentState + SampleProgressFlags + 6] = 1;  // menu theme 6 is unlocked
        b[12853] = 1;            // the garden's first contest is open
        if (game == SampleGame::AtTheMovie) b[11] = 13;
        if (game == SampleGame::AtTheEnding) b[11] = 43;
        if (game != SampleGame::UnderWay) {
            b[14] = 6;
            SampleClearMissionOne(b, 5, 64, 15200, 4, 2);
            SampleClearMissionOne(b, 7, 71, 16900, 5, 30);
            SampleClearMissionOne(b, 30, 150, 31000, 3, 55);
            SampleClearMissionOne(b, 34, 40, 9800, 6, 12);
        }
        if (game == SampleGame::HeroCleared) {
            b[SamplePersistentState + SampleProgressFlags + 2] = 1; // the kart races are open
            b[SamplePersistentState + SampleProgressFlags + 8 + 1] = 1; // driver 1's other kart
            b[13453 + 6] = 1;                                         // the hero story is cleared
            const std::size_t course = SampleKartCourses + 13 * 2;
            b[course] = 1;        // 1:23.45 with character 4's other kart
            b[course + 1] = 23;
            b[course + 2] = 45;
            b[course + 3] = 0x84;
            b[course + 12] = 1;   // the course's emblem
            b[SampleBossSeries] = 3; // the hero's boss course cleared in 12:34.56
            b[SampleBossSeries + 16 + 8] = 12;
            b[SampleBossSeries + 16 + 9] = 34;
            b[SampleBossSeries + 16 + 10] = 56;
        }
    } else {
        SamplePut32(b, 40, 3600u * 3u);
        SamplePut32(b, 44, 3600u * 3u);
        SamplePut32(b, 52, 1);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < b.size(); ++i) sum += b[i];
    SamplePut32(b, 0, sum);
    return b;
}

std::vector<std::uint8_t> SampleSaveFile(const std::vector<std::uint8_t>& block) {
    std::vector<std::uint8_t> file(SampleSaveFileSize, 0);
    std::memset(file.data(), ' ', 64);
    static const char title[] = "TAVIK ODYSSA 2";
    std::memcpy(file.data(), title, sizeof title - 1);
    std::memcpy(file.data() + 32, "EMBLEM:", 7);
    char count[16];
    const int n = std::snprintf(count, sizeof count, block[14] <= 1 ? "%3d Emblem" : "%3d Emblems", block[14]);
    std::memcpy(file.data() + 39, count, static_cast<std::size_t>(n) + 1);
    std::memcpy(file.data() + SampleSaveBlockOffset, block.data(), block.size());
    return file;
}

} // namespace

bool BuildSampleSaves(const std::filesystem::path& gd) {
    for (const auto& [name, game] : {std::pair{"TAVIK2B__S01", SampleGame::UnderWay},
                                     std::pair{"TAVIK2B__S02", SampleGame::Fresh},
                                     std::pair{"TAVIK2B__S04", SampleGame::FurtherOn},
                                     std::pair{"TAVIK2B__S05", SampleGame::AtTheMovie},
                                     std::pair{"TAVIK2B__S06", SampleGame::AtTheEnding},
                                     std::pair{"TAVIK2B__S07", SampleGame::HeroCleared}}) {
        const std::vector<std::uint8_t> file = SampleSaveFile(SampleSaveBlock(game));
        std::string error;
        if (!toolfiles::WriteWhole(gd / "SAVEDATA" / name, file.data(), file.size(), &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace mksample
