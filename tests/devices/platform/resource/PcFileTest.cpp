/*
 * Runs the PcFile calls against real files in a temporary working folder and checks both their
 * results and PcFileLastStatus. Calls return 0 for success and -4 for failure. Reads and writes
 * leave the status global alone, while exists, create and delete store their result in it.
 * Contents and folder listings are checked through the file system directly, so a fault in
 * PcFile's own name lookup cannot hide itself.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resource/PcFile.h"
#include "tests/support/TestSupport.h"

namespace {

// A save folder below a resource tree in a temporary working folder. The
// folder on disk is spelled "SaveData"; the save code says "SAVEDATA".
class PcFileTest : public ::testing::Test {
protected:
    PcFileTest() : cwd_(dir_.path()) {
        std::filesystem::create_directories(dir_.path() / "resource/gd_PC/SaveData");
    }
    // A value none of these calls returns, so a test can tell an untouched status from one that
    // was written.
    void SetUp() override { PcFileLastStatus = 123; }
    std::string OnDisk(const std::string& name) const {
        return odytest::ReadFileBytes(dir_.path() / "resource/gd_PC/SaveData" / name);
    }
    // Lists the whole folder, so a temporary file left behind by a write shows up as an extra
    // name.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "resource/gd_PC/SaveData"))
            names.push_back(e.path().filename().string());
        return names;
    }

    static constexpr const char* kSave = "./resource/gd_PC/SAVEDATA/TavikSave01";
    // The order matters: cwd_ is built from dir_'s path, so dir_ has to come first. Destruction
    // runs the other way, cwd_ before dir_.
    odytest::TempDir dir_;
    odytest::ScopedCwd cwd_;
};

TEST_F(PcFileTest, WriteThenReadLeavesTheStatusAlone) {
    const std::string image(24576, '\x5A');
    EXPECT_EQ(PcFileWrite(kSave, image.data(), image.size()), 0);
    EXPECT_EQ(OnDisk("TavikSave01"), image);
    std::string back(image.size(), '\0');
    // Backslashes and lower case must lead to the same file that was written under the other
    // spelling.
    EXPECT_EQ(PcFileRead(".\\resource\\gd_pc\\savedata\\taviksave01", back.data(), back.size()), 0);
    EXPECT_EQ(back, image);
    // A second write replaces the file whole.
    EXPECT_EQ(PcFileWrite(kSave, "short", 5), 0);
    // Five bytes remain of the earlier 24576, so the old tail is gone too.
    EXPECT_EQ(OnDisk("TavikSave01"), "short");
    EXPECT_EQ(PcFileLastStatus, 123);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"TavikSave01"}); // no temporary left
}

TEST_F(PcFileTest, FailedWriteKeepsTheOldSave) {
    ASSERT_EQ(PcFileWrite(kSave, "OLD SAVE", 8), 0);
    // Make every write past 1 KiB fail, as a full disk would (root ignores
    // folder permissions, a file-size limit it does not).
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit returns an error that PcFileWrite can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit lets the process raise it again afterwards without special
    // rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string image(24576, 'N');
    const int result = PcFileWrite(kSave, image.data(), image.size());
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves cause output to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, -4);
    // The image is 24 times the limit, so the write breaks off midway, and even then the old save
    // must stay complete.
    EXPECT_EQ(OnDisk("TavikSave01"), "OLD SAVE");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"TavikSave01"});
    EXPECT_EQ(PcFileLastStatus, 123);
}

TEST_F(PcFileTest, WriteIntoAMissingFolderFails) {
    const char* path = "./resource/gd_PC/NOFOLDER/save";
    EXPECT_EQ(PcFileWrite(path, "x", 1), -4);
    EXPECT_EQ(PcFileLastStatus, 123);
    EXPECT_EQ(PcFileExists(path), -4);
    EXPECT_EQ(PcFileLastStatus, -4);
    // A failed write must not create the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "resource/gd_PC/NOFOLDER"));
}

TEST_F(PcFileTest, ReadOfAShortOrMissingFileFails) {
    ASSERT_EQ(PcFileWrite(kSave, "12345", 5), 0);
    char buffer[8] = {};
    // Asking for more bytes than the file holds is a failure, not a short read: 8 wanted, 5 there.
    EXPECT_EQ(PcFileRead(kSave, buffer, 8), -4);
    EXPECT_EQ(PcFileRead(kSave, buffer, 5), 0);
    EXPECT_EQ(std::string(buffer, 5), "12345");
    EXPECT_EQ(PcFileRead(kSave, buffer, 3), 0); // a longer file is fine
    EXPECT_EQ(PcFileRead("./resource/gd_PC/SAVEDATA/none", buffer, 1), -4);
    EXPECT_EQ(PcFileLastStatus, 123);
}

TEST_F(PcFileTest, CreateDeleteAndExistsSetTheStatus) {
    struct Step {
        int (*op)(const std::string&);
        int expected;
        const char* what;
    };
    // The steps run in order on one file, and each relies on what the step before it left on disk.
    const std::vector<Step> steps = {
        {PcFileExists, -4, "exists before"},
        {PcFileCreate, 0, "create"},
        {PcFileExists, 0, "exists after create"},
        {PcFileDelete, 0, "delete"},
        {PcFileDelete, -4, "delete again"},
        {PcFileExists, -4, "exists after delete"},
    };
    for (const Step& s : steps) {
        // Reset before each step, so a matching status must come from this step and not from the
        // previous one.
        PcFileLastStatus = 77;
        EXPECT_EQ(s.op(kSave), s.expected) << s.what;
        EXPECT_EQ(PcFileLastStatus, s.expected) << s.what;
    }
    EXPECT_EQ(PcFileCreate("./resource/gd_PC/NOFOLDER/save"), -4);
    EXPECT_EQ(PcFileLastStatus, -4);
}

TEST_F(PcFileTest, CreateKeepsAnExistingFile) {
    ASSERT_EQ(PcFileWrite(kSave, "kept", 4), 0);
    // Creating a file that exists counts as success and must not empty it.
    EXPECT_EQ(PcFileCreate(kSave), 0);
    EXPECT_EQ(OnDisk("TavikSave01"), "kept");
}

TEST_F(PcFileTest, OpenTakesTheModeNumbers) {
    ASSERT_EQ(PcFileWrite(kSave, "data", 4), 0);
    Runix::Base::FileStream stream;
    EXPECT_TRUE(PcFileOpen(stream, kSave, 1));
    EXPECT_EQ(stream.GetSize(), 4);
    // Mode numbers 5 and -1 are refused even though the file exists.
    EXPECT_FALSE(PcFileOpen(stream, kSave, 5));
    EXPECT_FALSE(stream.IsOpen()); // the earlier file was closed first
    EXPECT_FALSE(PcFileOpen(stream, kSave, -1));
    // These two answer with true or false, unlike the 0 and -4 of PcFileExists and PcFileDelete.
    EXPECT_TRUE(PathExists(kSave));
    EXPECT_TRUE(PathDelete(kSave));
    EXPECT_FALSE(PathExists(kSave));
    EXPECT_FALSE(PathDelete(kSave));
}

} // namespace
