/*
 * Checks the save block from its byte layout up to whole save and load cycles. The layout tests
 * encode a SaveBlock, compare bytes at fixed little-endian offsets and decode it again. The
 * SaveGame tests work on global state, chiefly SaveBlockLive, SaveBlockLastSaved and SaveStatus,
 * with a temporary folder as the game's tree: SaveGameBuild writes the file, a test may damage it,
 * and SaveBlockApply reads it back. The last tests go through the record and emblem functions that
 * change the live block.
 */
#include <gtest/gtest.h>

#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

#include "platform/runix/base/PathResolver.h"
#include "platform/steam/OnlineSaveBlock.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Bytes are widened to 32 unsigned bits before shifting; a promoted int shifted by 24 would reach
// the sign bit for a top byte of 0x80 or more.
std::uint32_t SbtU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t SbtU16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Blocks are compared through this encoded form, so padding inside the struct cannot affect the
// result.
std::vector<std::uint8_t> SbtEncode(const SaveBlock& block) {
    std::vector<std::uint8_t> bytes(SaveBlockSize);
    SaveBlockEncode(block, bytes.data());
    return bytes;
}

// Many fields get a value of their own so that a swapped or shifted one shows up. Negative values
// exercise the signed fields: -3 in two bytes is 0xFFFD, -1 in four is 0xFFFFFFFF and -4 in one is
// 0xFC.
TEST(SaveBlockLayout, FieldsLandAtTheirOffsetsAndComeBack) {
    SaveBlock b{};
    b.checksum = 0x01020304;
    b.dataIdentity = 0xA1B2C3D4;
    b.mono = 1;
    b.textLanguage = 4;
    b.voiceLanguage = 1;
    b.storyProgress[0] = 11;
    b.storyProgress[1] = 12;
    b.storyProgress[2] = 6;
    b.emblemCount = 177;
    b.vibration = 1;
    b.lastCharacter = 5;
    b.lastStage = 44;
    b.menuTheme = 9;
    b.lives[0] = -3;
    b.lives[1] = 99;
    b.twoPlayerWins[0] = 998;
    b.twoPlayerWins[1] = 7;
    b.emblemScreenValue = 0x11223344;
    b.playTimeUntilAll = 2147483392u;
    b.totalPlayTime = 123456;
    b.ringTotal = 9999999;
    b.saveCount = 77;
    b.stages[0].grade[0] = 5;
    b.stages[13].grade[4] = 3;
    b.stages[13].playCount[2] = 0xBEEF;
    b.stages[13].best[0][0] = {-2, 1234567, 1, 2, 3};
    b.stages[61].best[4][2] = {999, -1, 59, 58, 57};
    b.kartCourses[2].best[1] = {-4, 33, 99, 5};
    b.kartCourses[2].emblem = 1;
    b.bossSeries[1].best[0][0].minutes = 70;
    b.gardenEmblems[4] = 1;
    b.characterFlags[7] = 1;
    b.moreEmblems[3] = 1;
    b.gardenFlags[1] = 1;
    b.persistentState[0] = 0x5A;
    b.persistentState[511] = 0xA5;
    b.eventFlagBits[0] = 0x81;
    b.eventFlagBits[83] = 0x03;
    b.awardFlags[12] = 1;
    b.twoPlayerMarks[2] = 0x11;
    b.owner = 0xCAFEBABE;

    const std::vector<std::uint8_t> e = SbtEncode(b);
    // A stage record is 196 bytes, the first at 56: five grades, play counts from +6, then from
    // +16 five missions of three 12-byte entries. The third entry of record 61, mission 5 is at 56
    // + 196 * 61 + 16 + 36 * 4 + 24 = 12196. The 62 records end at 12208, where the kart courses
    // begin at 13 bytes each.
    struct Field {
        const char* name;
        std::size_t offset;
        int width; // 1, 2 or 4 bytes, little-endian
        std::uint32_t value;
    } fields[] = {
        {"checksum", 0, 4, 0x01020304},
        {"data identity", 4, 4, 0xA1B2C3D4},
        {"mono", 8, 1, 1},
        {"text language", 9, 1, 4},
        {"voice language", 10, 1, 1},
        {"story 1", 11, 1, 11},
        {"story 2", 12, 1, 12},
        {"story 3", 13, 1, 6},
        {"emblem count", 14, 1, 177},
        {"vibration", 15, 1, 1},
        {"last character", 16, 1, 5},
        {"last stage", 17, 1, 44},
        {"menu theme", 19, 1, 9},
        {"lives 1", 28, 2, 0xFFFD},
        {"lives 2", 30, 2, 99},
        {"wins 1", 32, 2, 998},
        {"wins 2", 34, 2, 7},
        {"emblem screen", 36, 4, 0x11223344},
        {"play time until all", 40, 4, 2147483392u},
        {"total play time", 44, 4, 123456},
        {"ring total", 48, 4, 9999999},
        {"save count", 52, 4, 77},
        {"record 0 grade 1", 56, 1, 5},
        {"record 13 grade 5", 56 + 196 * 13 + 4, 1, 3},
        {"record 13 play count 3", 56 + 196 * 13 + 10, 2, 0xBEEF},
        {"record 13 rings", 56 + 196 * 13 + 16, 2, 0xFFFE},
        {"record 13 score", 56 + 196 * 13 + 20, 4, 1234567},
        {"record 13 minutes", 56 + 196 * 13 + 24, 1, 1},
        {"record 13 seconds", 56 + 196 * 13 + 25, 1, 2},
        {"record 13 hundredths", 56 + 196 * 13 + 26, 1, 3},
        {"record 61 mission 5 third rings", 56 + 196 * 61 + 16 + 36 * 4 + 24, 2, 999},
        {"record 61 mission 5 third score", 56 + 196 * 61 + 16 + 36 * 4 + 28, 4, 0xFFFFFFFF},
        {"record 61 mission 5 third time", 56 + 196 * 61 + 16 + 36 * 4 + 32, 1, 59},
        {"kart course 2 second minutes", 12208 + 26 + 4, 1, 0xFC},
        {"kart course 2 second character", 12208 + 26 + 7, 1, 5},
        {"kart course 2 emblem", 12208 + 26 + 12, 1, 1},
        {"boss record 1 minutes", 12248 + 196 + 24, 1, 70},
        {"garden emblem 5", 12840, 1, 1},
        {"character flag 8", 12848, 1, 1},
        {"further emblem 4", 12852, 1, 1},
        {"garden flag 2", 12854, 1, 1},
        {"persistent state first", 12855, 1, 0x5A},
        {"persistent state last", 13366, 1, 0xA5},
        {"event flags first", 13367, 1, 0x81},
        {"event flags last", 13450, 1, 0x03},
        {"award flag 12", 13465, 1, 1},
        {"two-player marks 3", 13468, 1, 0x11},
        {"owner", 13472, 4, 0xCAFEBABE},
    };
    for (const Field& f : fields) {
        const std::uint32_t got = f.width == 1 ? e[f.offset] : f.width == 2 ? SbtU16(e, f.offset) : SbtU32(e, f.offset);
        EXPECT_EQ(got, f.value) << f.name;
    }
    // The zero gaps stay zero.
    for (std::size_t at : {18u, 20u, 27u, 61u, 12247u, 13451u, 13452u, 13469u, 13471u}) EXPECT_EQ(e[at], 0) << at;

    // Equal bytes after the round trip cover the stored fields, and the checks below make sure
    // negative values come back signed. A buffer one byte short is refused.
    SaveBlock back{};
    ASSERT_TRUE(SaveBlockDecode(e.data(), e.size(), back));
    EXPECT_EQ(SbtEncode(back), e);
    EXPECT_EQ(back.lives[0], -3);
    EXPECT_EQ(back.stages[61].best[4][2].score, -1);
    EXPECT_EQ(back.kartCourses[2].best[1].minutes, -4);
    EXPECT_FALSE(SaveBlockDecode(e.data(), e.size() - 1, back));
}

// The sum is wider than a byte: 1 + 0xFF = 0x100, with bytes 0 to 3 left out.
TEST(SaveBlockLayout, ChecksumIsTheByteSumAfterTheFirstWord) {
    std::vector<std::uint8_t> bytes(SaveBlockSize, 0);
    bytes[0] = 0xFF; // the checksum's own bytes do not count
    bytes[4] = 1;
    bytes[SaveBlockSize - 1] = 0xFF;
    EXPECT_EQ(SaveBlockChecksumOf(bytes.data()), 0x100u);
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    EXPECT_EQ(SaveBlockChecksumOf(bytes.data()), 0xFFu * (SaveBlockSize - 4));
}

// Counts and progress are brought to their nearest limit, each story having its own (44, 42 and
// 7). Menu theme and languages go to a default instead: theme 11 becomes 0, not 10, and text
// language 9 becomes 1, not 5. The return value tells whether anything changed, so values exactly
// at the limit give false.
TEST(SaveBlockLayout, ClampBringsIndexValuesIntoRange) {
    SaveBlock b{};
    b.storyProgress[0] = 250;
    b.storyProgress[1] = 43;
    b.storyProgress[2] = 8;
    b.menuTheme = 11;
    b.voiceLanguage = 200;
    b.textLanguage = 9;
    b.emblemCount = 255;
    b.stages[3].grade[2] = 6;
    b.lives[0] = 30000;
    b.twoPlayerWins[1] = -5;
    b.ringTotal = 0xFFFFFFFF;
    EXPECT_TRUE(SaveBlockClamp(b));
    EXPECT_EQ(b.storyProgress[0], 44);
    EXPECT_EQ(b.storyProgress[1], 42);
    EXPECT_EQ(b.storyProgress[2], 7);
    EXPECT_EQ(b.menuTheme, 0);
    EXPECT_EQ(b.voiceLanguage, 1);
    EXPECT_EQ(b.textLanguage, 1);
    EXPECT_EQ(b.emblemCount, 180);
    EXPECT_EQ(b.stages[3].grade[2], 5);
    EXPECT_EQ(b.lives[0], 99);
    EXPECT_EQ(b.twoPlayerWins[1], 0);
    EXPECT_EQ(b.ringTotal, GameRingTotalMax);
    SaveBlock good{};
    good.storyProgress[0] = 44;
    good.menuTheme = 10;
    good.emblemCount = 180;
    good.textLanguage = 5;
    EXPECT_FALSE(SaveBlockClamp(good));
}

// The save operations on a temporary resource tree.
class SaveGame : public ::testing::Test {
protected:
    // dir_ has to be declared before cwd_: members are built in declaration order, and this one
    // needs its path.
    SaveGame() : cwd_(dir_.path()) {}
    void SetUp() override {
        Runix::Base::ForgetPathCache();
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        StageNumber = 13;
        MissionNumber = 0;
        PlayerCharacter[0] = 0;
        TwoPlayerMode = 0;
        PictureLanguage = 1;
        SaveStatus = 0;
        SaveSlotSelected = 0;
        SaveFileName(1);
        std::memset(EventFlags, 0, sizeof EventFlags);
        AwardPending = 0;
        SaveBlockNew();
        // The saved and previous copies start equal to the live block, so a later difference comes
        // from the test itself.
        SaveBlockLastSaved = SaveBlockPrevious = SaveBlockLive;
    }
    void TearDown() override {
        // A pending write has to finish here, while the temporary folder still exists; the
        // fixture's members are destroyed after TearDown.
        SaveFileFlushPending();
        TaskFreeAll();
        MemDeferredRelease(1);
        SaveSlotSelected = -1;
        SaveStatus = 0;
        Runix::Base::ForgetPathCache();
    }
    std::filesystem::path SaveOnDisk() const { return dir_.path() / "resource/gd_PC/SAVEDATA/TAVIK2B__S01"; }
    std::vector<std::uint8_t> FileBytes() const {
        const std::string s = odytest::ReadFileBytes(SaveOnDisk());
        return {s.begin(), s.end()};
    }
    void WriteFile(const std::vector<std::uint8_t>& bytes) const {
        dir_.write("resource/gd_PC/SAVEDATA/TAVIK2B__S01", std::string(bytes.begin(), bytes.end()));
        // The resolver may still remember the old state of the tree, so its cache is dropped after
        // a change made directly on disk.
        Runix::Base::ForgetPathCache();
    }
    odytest::TempDir dir_;
    odytest::ScopedCwd cwd_;
};

TEST_F(SaveGame, NewBlockSavedAndReadBackByAFreshStart) {
    // New data holds preset times rather than empty places; the record tests below use them as the
    // entries to beat.
    EXPECT_EQ(SaveBlockLive.stages[5].best[2][1].minutes, 40);
    EXPECT_EQ(SaveBlockLive.bossSeries[2].best[0][2].minutes, 80);
    EXPECT_EQ(SaveBlockLive.kartCourses[0].best[0].minutes, 30);
    // These variables live outside the block. SaveGameBuild copies them in before writing, which
    // the load further down shows.
    Lives[0] = 7;
    GameRingTotal = 321;
    MenuTheme = 3;
    SaveBlockLive.stages[10].grade[1] = 4;
    ASSERT_EQ(SaveGameBuild(), 1); // not in stage play: the direct writer
    EXPECT_EQ(SaveStatus, 0);
    const std::vector<std::uint8_t> file = FileBytes();
    ASSERT_EQ(file.size(), SaveFileSize);
    std::vector<std::uint8_t> block(file.begin() + SaveFileBlockOffset, file.begin() + SaveFileBlockOffset + SaveBlockSize);
    EXPECT_EQ(SbtU32(block, 0), SaveBlockChecksumOf(block.data()));
    EXPECT_EQ(SbtU32(block, 0), SaveBlockChecksum(SaveBlockLive));
    EXPECT_EQ(block, SbtEncode(SaveBlockLive));
    EXPECT_EQ(SbtU32(block, SaveOffset::SaveCount), 1u);
    // The online services read the same bytes.
    const OnlineSaveBlockBytes online = OnlineSaveBlockView();
    ASSERT_EQ(online.size, SaveBlockSize);
    EXPECT_EQ(std::vector<std::uint8_t>(online.data, online.data + online.size), block);

    // A fresh start: everything cleared, then the file applied.
    SaveBlockLive = SaveBlock{};
    // Values other than the saved ones, so that 7, 321 and 3 have to come from the file.
    Lives[0] = 4;
    GameRingTotal = 0;
    MenuTheme = 0;
    EXPECT_EQ(SaveBlockApply(0), 1);
    EXPECT_EQ(SbtEncode(SaveBlockLive), block);
    EXPECT_EQ(Lives[0], 7);
    EXPECT_EQ(GameRingTotal, 321u);
    EXPECT_EQ(MenuTheme, 3);
    EXPECT_EQ(EmblemCountShown, SaveBlockLive.emblemCount);
}

// SaveBlockApply answers 1 for a loaded block, 2 for a bad checksum or no file, and 0 for a short
// file, which also sets SaveStatus to -2. In the failing cases the live block must stay byte for
// byte as it was.
TEST_F(SaveGame, DamagedFilesLeaveTheLiveBlockIntact) {
    SaveBlockLive.stages[2].grade[0] = 2;
    const std::vector<std::uint8_t> live = SbtEncode(SaveBlockLive);
    ASSERT_EQ(SaveGameBuild(), 1);
    const std::vector<std::uint8_t> good = FileBytes();
    // Taken after the save because saving itself changes the block: its count and checksum move.
    const std::vector<std::uint8_t> before = SbtEncode(SaveBlockLive);

    std::vector<std::uint8_t> badSum = good;
    badSum[SaveFileBlockOffset + 500] ^= 0x40;
    WriteFile(badSum);
    EXPECT_EQ(SaveBlockApply(0), 2);
    EXPECT_EQ(SbtEncode(SaveBlockLive), before);

    WriteFile(std::vector<std::uint8_t>(good.begin(), good.begin() + 20000)); // short
    EXPECT_EQ(SaveBlockApply(0), 0);
    EXPECT_EQ(SaveStatus, -2);
    EXPECT_EQ(SbtEncode(SaveBlockLive), before);

    std::filesystem::remove(SaveOnDisk());
    Runix::Base::ForgetPathCache();
    // The short file left -2 behind; clearing it lets the 0 below show that a missing file does
    // not touch the status.
    SaveStatus = 0;
    EXPECT_EQ(SaveBlockApply(0), 2); // no file: the status stays
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(SbtEncode(SaveBlockLive), before);
    (void)live;
}

TEST_F(SaveGame, HugeValuesWithAValidChecksumAreClampedOnLoad) {
    ASSERT_EQ(SaveGameBuild(), 1);
    std::vector<std::uint8_t> file = FileBytes();
    std::uint8_t* block = file.data() + SaveFileBlockOffset;
    block[SaveOffset::StoryProgress] = 200;
    block[SaveOffset::MenuTheme] = 0x7F;
    block[SaveOffset::VoiceLanguage] = 9;
    block[SaveOffset::EmblemCount] = 250;
    // The sum has to be computed again after the edits, or the load would stop at the checksum and
    // not reach the clamp. Writing it into bytes 0 to 3 does not alter it, since those are not
    // summed.
    const std::uint32_t sum = SaveBlockChecksumOf(block);
    for (int i = 0; i < 4; ++i) block[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    // A damaged header does not matter.
    std::memset(file.data(), 0xEE, SaveFileHeaderSize);
    WriteFile(file);
    EXPECT_EQ(SaveBlockApply(0), 1);
    EXPECT_EQ(SaveBlockLive.storyProgress[0], 44);
    EXPECT_EQ(SaveBlockLive.menuTheme, 0);
    EXPECT_EQ(MenuTheme, 0);
    EXPECT_EQ(SaveBlockLive.voiceLanguage, 1);
    EXPECT_EQ(VoiceLanguage, 1);
    EXPECT_EQ(SaveBlockLive.emblemCount, 180);
    EXPECT_EQ(EmblemCountShown, 180);
}

TEST_F(SaveGame, FailedWriteRollsTheBlockBack) {
    // A first save gives SaveBlockLastSaved a known state; the failed one must leave it unchanged,
    // save count included.
    ASSERT_EQ(SaveGameBuild(), 1);
    const SaveBlock lastSaved = SaveBlockLastSaved;
    // A regular file where the save folder should be: the write cannot succeed.
    std::filesystem::remove_all(dir_.path() / "resource/gd_PC/SAVEDATA");
    dir_.write("resource/gd_PC/SAVEDATA", "not a folder");
    Runix::Base::ForgetPathCache();
    EXPECT_EQ(SaveGameBuild(), 0);
    EXPECT_EQ(SaveStatus, -1);
    EXPECT_EQ(SbtEncode(SaveBlockLastSaved), SbtEncode(lastSaved));
}

TEST_F(SaveGame, StageResultsGoToTheirRecordLists) {
    StageNumber = 36; // the last story's sections share record 34
    MissionNumber = 1;
    // The stored grade is the rank plus one: 4 gives 5. The later rank 1 would give 2 and does not
    // replace it.
    LastRank = 4;
    Rings[0] = 50;
    PlayTime = {2, 10, 30}; // 30 frames: 50 hundredths
    ASSERT_EQ(StageRecordUpdate(5000), 1);
    StageRecord& r = SaveBlockLive.stages[34];
    EXPECT_EQ(r.grade[1], 5);
    EXPECT_EQ(r.best[1][0].score, 5000);
    EXPECT_EQ(r.best[1][0].rings, 50);
    EXPECT_EQ(r.best[1][0].minutes, 2);
    EXPECT_EQ(r.best[1][0].seconds, 10);
    EXPECT_EQ(r.best[1][0].hundredths, 50);
    EXPECT_EQ(r.best[1][1].minutes, 30); // the new-data times moved down
    EXPECT_EQ(r.best[1][2].minutes, 40);
    // A worse time and a better score: only the score list changes.
    LastRank = 1;
    // Score, rings and time are ranked separately, so one row of best can mix runs: place 0 gets
    // the new score 9000 but keeps the old 50 rings and 2 minutes, while the new 10 rings and 3
    // minutes take place 1.
    Rings[0] = 10;
    PlayTime = {3, 0, 1};
    ASSERT_EQ(StageRecordUpdate(9000), 1);
    EXPECT_EQ(r.grade[1], 5);
    EXPECT_EQ(r.best[1][0].score, 9000);
    EXPECT_EQ(r.best[1][1].score, 5000);
    EXPECT_EQ(r.best[1][0].rings, 50);
    EXPECT_EQ(r.best[1][1].rings, 10);
    EXPECT_EQ(r.best[1][0].minutes, 2);
    EXPECT_EQ(r.best[1][1].minutes, 3);
    EXPECT_EQ(r.best[1][1].hundredths, 2); // 1 frame: 2 hundredths
    // The stage itself is kept here, not its record number 34.
    EXPECT_EQ(SaveBlockLive.lastStage, 36);
    StageNumber = 80;
    EXPECT_EQ(StageRecordUpdate(1), 0);

    KartCourseNumber = 3; // no such course: nothing recorded
    const std::vector<std::uint8_t> before = SbtEncode(SaveBlockLive);
    KartCourseRecordInsert(0, 1, 2);
    EXPECT_EQ(SbtEncode(SaveBlockLive), before);
    KartCourseNumber = 1;
    PlayerCharacter[0] = 5;
    // 35 minutes falls between the 30 and the 40 of new data, so it takes place 1 and 40 sits in
    // place 2. The character is stored with the time.
    KartCourseRecordInsert(35, 0, 0);
    EXPECT_EQ(SaveBlockLive.kartCourses[1].best[0].minutes, 30);
    EXPECT_EQ(SaveBlockLive.kartCourses[1].best[1].minutes, 35);
    EXPECT_EQ(SaveBlockLive.kartCourses[1].best[1].character, 5);
    EXPECT_EQ(SaveBlockLive.kartCourses[1].best[2].minutes, 40);
    BossRecordInsert(2, 90, 0, 0); // slower than every entry: only the mark
    EXPECT_EQ(SaveBlockLive.bossSeries[2].grade[0], 1);
    EXPECT_EQ(SaveBlockLive.bossSeries[2].best[0][2].minutes, 80);
}

TEST_F(SaveGame, EmblemsCountAndTheLastOneIsAwardedOnce) {
    EmblemCount();
    EXPECT_EQ(SaveBlockLive.emblemCount, 0);
    // One stage grade, one kart emblem and one garden emblem make 3; the grade in record 33 adds
    // nothing.
    SaveBlockLive.stages[13].grade[0] = 1;
    SaveBlockLive.stages[33].grade[0] = 5; // not an emblem record
    SaveBlockLive.kartCourses[1].emblem = 1;
    SaveBlockLive.gardenEmblems[0] = 1;
    EmblemCount();
    EXPECT_EQ(SaveBlockLive.emblemCount, 3);
    SaveBlockCompleteAll();
    // While an award is pending only the 180th emblem is looked at.
    AwardPending = 1;
    // The fixture does not clear the queue, so entries left from before would upset the count
    // below.
    std::memset(AwardQueue, 0, sizeof AwardQueue);
    EmblemCount();
    EXPECT_EQ(SaveBlockLive.emblemCount, 180);
    int queued = 0;
    for (std::uint8_t award : AwardQueue) queued += award == 18;
    EXPECT_EQ(queued, 1);
    EXPECT_NE(SaveBlockLive.stages[31].grade[0], 0);
    AwardPending = 0;
    // This second count must leave no 18 in the queue: the old entry has to go, and the award must
    // not be given again.
    EmblemCount();
    for (std::uint8_t award : AwardQueue) EXPECT_NE(award, 18);
}

} // namespace
