/*
 * Drives the save-file code through real files and compares the bytes on disk, the return value
 * and SaveStatus. Each test runs with the working folder moved to a fresh temporary one, so the
 * save path lands below it and OnDisk can read the result back. Direct writes finish within the
 * call, while delayed writes wait until TaskRunLevel has run often enough or something flushes or
 * frees them. SaveStatus is shared by writes, slots and the indicator, so several tests set it by
 * hand before the step they want to observe.
 */
#include <gtest/gtest.h>

#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include "platform/runix/base/PathResolver.h"
#include "tests/support/TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every byte but the emblem count has the same value, so a block mixed from two saves compares
// unequal to both.
std::vector<std::uint8_t> SftBlock(std::uint8_t fill, std::uint8_t emblems) {
    std::vector<std::uint8_t> block(SaveBlockSize, fill);
    block[SaveOffset::EmblemCount] = emblems;
    return block;
}

class SaveFileTest : public ::testing::Test {
protected:
    // cwd_ takes its folder from dir_, so dir_ must stay declared first. Destruction runs the
    // other way: the old working folder comes back before the temporary one goes.
    SaveFileTest() : cwd_(dir_.path()) {}
    void SetUp() override {
        Runix::Base::ForgetPathCache();
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        PictureLanguage = 1;
        SaveStatus = 0;
        SaveSlotSelected = 0;
        SaveFileName(1);
    }
    void TearDown() override {
        // Runs while the temporary folder still exists, so a write left waiting by a test that
        // stopped early cannot end up in a later test's folder.
        SaveFileFlushPending();
        TaskFreeAll();
        MemDeferredRelease(1);
        CardIndicatorSetClock(nullptr);
        SaveSlotSelected = -1;
        SaveStatus = 0;
        SaveFileName(1);
        Runix::Base::ForgetPathCache();
    }
    std::string OnDisk(const char* name) const {
        const auto file = dir_.path() / "resource/gd_PC/SAVEDATA" / name;
        return std::filesystem::exists(file) ? odytest::ReadFileBytes(file) : std::string();
    }
    // A missing file or one of any other size gives an empty string, so a cut-off save never
    // passes for a whole block.
    static std::string BlockOf(const std::string& file) {
        return file.size() == SaveFileSize ? file.substr(SaveFileBlockOffset, SaveBlockSize) : std::string();
    }
    static std::string Str(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }
    odytest::TempDir dir_;
    odytest::ScopedCwd cwd_;
};

TEST_F(SaveFileTest, FileMatchesAHandMadeImage) {
    // The folder is made when missing.
    const std::vector<std::uint8_t> block = SftBlock(0x3C, 7);
    ASSERT_EQ(SaveFileWrite(0, SavePath, block.data()), 0);
    EXPECT_EQ(SaveStatus, 0);
    // The title fills bytes 0 to 31, the label 32 to 38 and the count text 39 to 49. The NUL lands
    // at 50 and blanks run on to 63. Bytes outside the header and the block must be zero.
    std::string expected(SaveFileSize, '\0');
    std::string header = "TAVIK ODYSSA 2";
    header.resize(32, ' ');
    header += "EMBLEM:";
    header += "  7 Emblems";
    header.push_back('\0');
    header.resize(64, ' ');
    expected.replace(0, 64, header);
    expected.replace(SaveFileBlockOffset, SaveBlockSize, Str(block));
    EXPECT_EQ(OnDisk("TAVIK2B__S01"), expected);

    std::vector<std::uint8_t> image(SaveFileSize);
    // A count of 1 drops the plural s, so the text ends at 48 and its NUL moves to 49, which
    // leaves 50 blank.
    SaveFileImageBuild(SftBlock(0, 1).data(), image.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 39), "  1 Emblem");
    EXPECT_EQ(image[50], ' '); // the rest of the header stays blank
    PictureLanguage = 0;
    // Language 0 puts the number at 48 to 50 instead of 39 to 41. With 123 all three digit places
    // are used, followed by two fixed bytes and the NUL at 53.
    SaveFileImageBuild(SftBlock(0, 123).data(), image.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 48, 3), "123");
    EXPECT_EQ(image[51], 0x96);
    EXPECT_EQ(image[52], 0x87);
    EXPECT_EQ(image[53], 0);

    // Read back: only the block is taken.
    std::vector<std::uint8_t> back(SaveBlockSize);
    ASSERT_EQ(SaveFileRead(0, SavePath, back.data()), 0);
    EXPECT_EQ(back, block);
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndReportsIt) {
    const std::vector<std::uint8_t> old = SftBlock(0x11, 3);
    ASSERT_EQ(SaveFileWrite(0, SavePath, old.data()), 0);
    const std::string before = OnDisk("TAVIK2B__S01");
    // Every write past 1 KiB fails, as on a full disk.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, the write
    // call fails with an error that the save code can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<std::uint8_t> fresh = SftBlock(0x22, 4);
    const int direct = SaveFileWrite(0, SavePath, fresh.data());
    // Kept in a local because the delayed write below changes SaveStatus too. The reset to 0 then
    // makes a later -1 the flush's own result.
    const int directStatus = SaveStatus;
    SaveStatus = 0;
    // Scheduling succeeds even under the limit, since nothing is written yet; the failure shows
    // only in SaveStatus after the flush.
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, fresh.data()), 0);
    SaveFileFlushPending();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(direct, -1);
    EXPECT_EQ(directStatus, -1);
    EXPECT_EQ(SaveStatus, -1);
    EXPECT_EQ(OnDisk("TAVIK2B__S01"), before);
    // Nothing is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path() / "resource/gd_PC/SAVEDATA"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(SaveFileTest, AFileThatCannotBeMadeSetsTheStatus) {
    // A plain file takes the folder's name, so the folder can neither be found nor made.
    dir_.write("resource/gd_PC/SAVEDATA", "a file, not a folder");
    Runix::Base::ForgetPathCache();
    const std::vector<std::uint8_t> block = SftBlock(1, 0);
    EXPECT_EQ(SaveFileWrite(0, SavePath, block.data()), -1);
    EXPECT_EQ(SaveStatus, -1);
    // Refused arguments change nothing.
    SaveStatus = 0;
    // Slot 2, a null path and a null block are turned down before any write starts. They return -1
    // like a failed write, but only a failed write sets SaveStatus.
    EXPECT_EQ(SaveFileWrite(2, SavePath, block.data()), -1);
    EXPECT_EQ(SaveFileWrite(0, nullptr, block.data()), -1);
    EXPECT_EQ(SaveFileWriteDelayed(0, SavePath, nullptr), -1);
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(CardSlotReset(0), -1);
}

TEST_F(SaveFileTest, DelayedWritesKeepTheirOwnImageAndPath) {
    const std::vector<std::uint8_t> first = SftBlock(0xA1, 1);
    const std::vector<std::uint8_t> second = SftBlock(0xB2, 2);
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, first.data()), 0);
    EXPECT_EQ(SaveStatus, 1);
    for (int frame = 0; frame < 30; ++frame) TaskRunLevel(0);
    SaveFileName(2); // the file select chose another file meanwhile
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, second.data()), 0);
    EXPECT_EQ(SaveFilePendingCount(), 2);
    // 61 frames after it was scheduled nothing is written yet; the 62nd run writes.
    for (int frame = 0; frame < 31; ++frame) TaskRunLevel(0);
    EXPECT_EQ(OnDisk("TAVIK2B__S01"), "");
    TaskRunLevel(0);
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S01")), Str(first));
    EXPECT_EQ(OnDisk("TAVIK2B__S02"), "");
    EXPECT_EQ(SaveStatus, 1); // the second write is still waiting
    // The second write has had 31 + 1 runs so far. These 30 bring it to 62, the same wait as the
    // first, counted from its own scheduling.
    for (int frame = 0; frame < 30; ++frame) TaskRunLevel(0);
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S02")), Str(second));
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S01")), Str(first));
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(SaveFilePendingCount(), 0);
}

TEST_F(SaveFileTest, TeardownAndShutDownWriteWhatIsPending) {
    const std::vector<std::uint8_t> block = SftBlock(0x5E, 9);
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, block.data()), 0);
    TaskRunLevel(0);
    // Only one of the 62 runs has passed, so the file can appear now only because leaving the
    // stage forces the write.
    StageExit(); // the stage ends at once
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S01")), Str(block));
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(SaveFilePendingCount(), 0);

    // Tasks freed by anything else write too.
    const std::vector<std::uint8_t> next = SftBlock(0x6F, 10);
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, next.data()), 0);
    TaskFreeAll();
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S01")), Str(next));

    // The shut-down flushes a write still waiting.
    const std::vector<std::uint8_t> last = SftBlock(0x70, 11);
    ASSERT_EQ(SaveFileWriteDelayed(0, SavePath, last.data()), 0);
    GameShutdown();
    EXPECT_EQ(BlockOf(OnDisk("TAVIK2B__S01")), Str(last));
    EXPECT_NE(SaveStatus, 1);
}

TEST_F(SaveFileTest, KillingTheProcessDuringSavesNeverLosesTheFile) {
    const std::vector<std::uint8_t> a = SftBlock(0xAA, 1);
    const std::vector<std::uint8_t> b = SftBlock(0xBB, 2);
    ASSERT_EQ(SaveFileWrite(0, SavePath, a.data()), 0);
    // The sleeps of 3, 7 and 11 ms make the kill fall at different points of the save loop. The
    // write before the loop ensures a whole file exists even if the child dies before its first
    // save.
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes without pause until killed (bounded in case the kill never comes).
            for (int i = 0; i < 20000; ++i) SaveFileWrite(0, SavePath, (i & 1 ? a : b).data());
            // Leaves without running destructors or exit handlers, so the child cannot remove the
            // temporary folder the parent still uses.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(3000 + 4000 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped nothing writes any more, so the file read below is in its final
        // state.
        waitpid(child, &status, 0);
        Runix::Base::ForgetPathCache();
        const std::string block = BlockOf(OnDisk("TAVIK2B__S01"));
        // Either block will do, since the kill may fall before or after a replacement. A partial
        // or mixed file matches neither.
        EXPECT_TRUE(block == Str(a) || block == Str(b)) << "round " << round;
    }
}

// A hand-set clock in milliseconds lets the test step to the exact edge of the second without
// waiting.
std::uint32_t SftNow = 0;
std::uint32_t SftClock() { return SftNow; }

TEST_F(SaveFileTest, IndicatorShowsForOneSecondThenClearsTheStatus) {
    CardIndicatorSetClock(SftClock);
    SftNow = 5000;
    CardIndicatorCreate();
    ASSERT_NE(CardIndicatorTask, nullptr);
    CardIndicatorShow(1);
    EXPECT_EQ(SaveStatus, 1);
    TaskRunLevel(0); // the task installs its display pass
    ASSERT_NE(CardIndicatorTask->displayTop, nullptr);
    SftNow = 5999;
    // The display pass is called directly. At 5999 only 999 ms have passed and the status holds;
    // at 6000 the full 1000 ms are reached and it clears.
    CardIndicatorTask->displayTop(CardIndicatorTask);
    EXPECT_EQ(SaveStatus, 1);
    SftNow = 6000;
    CardIndicatorTask->displayTop(CardIndicatorTask);
    EXPECT_EQ(SaveStatus, 0);
    CardSystemEnd();
    EXPECT_EQ(CardIndicatorTask, nullptr);
}

TEST_F(SaveFileTest, SlotEndTransitions) {
    // A positive status turns negative, so 2 becomes -2, and a negative one stays as it is. Status
    // 0 is kept and is the only case that raises the retry flag.
    struct Case {
        std::int8_t status, after;
        std::uint8_t retry;
    } cases[] = {{2, -2, 0}, {-2, -2, 0}, {1, -1, 0}, {-1, -1, 0}, {3, -3, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SaveStatus = c.status;
        SaveRetryFlag = 0;
        CardSlots[0].operation = 2;
        CardSlotEnd(0);
        EXPECT_EQ(SaveStatus, c.after) << int(c.status);
        EXPECT_EQ(SaveRetryFlag, c.retry) << int(c.status);
        EXPECT_EQ(CardSlots[0].operation, 0);
    }
    SaveStatus = 0;
    SaveRetryFlag = 0;
    // The same end with status 0, which raised the flag above, leaves it down in the quiet form.
    CardSlotEndQuiet(0);
    EXPECT_EQ(SaveRetryFlag, 0);
    CardSlotStatusRecord record{};
    // Slots 0 and 1 are accepted; 2 is the first index out of range.
    EXPECT_EQ(CardSlotStatus(&record, 2), -1);
    EXPECT_EQ(CardSlotStatus(&record, 1), 0);
}

} // namespace
