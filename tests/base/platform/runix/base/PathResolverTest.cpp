/*
 * Checks that paths given in another letter case, or with Windows separators, reach the entries
 * that exist on a case-sensitive file system. The fixture builds a new mixed-case tree in a
 * temporary folder for each test. The first tests call ResolvePath alone and compare strings. The
 * later ones go through helpers such as FileStream, RenameFile and WriteFileAtomic, then look at
 * the disk with std::filesystem, which takes names as spelled and so shows which spelling was
 * really used. Some tests change the tree between two lookups, so the order of their steps
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/runix/base/FileStream.h"
#include "platform/runix/base/PathResolver.h"
#include "tests/support/TestSupport.h"

using Runix::Base::ResolvePath;

// A small tree with mixed-case names, as the game's resource folders have.
class PathResolverTest : public ::testing::Test {
protected:
    // SAVEDATA starts with one file, Save01.bin; the tests that count its entries build on that.
    void SetUp() override {
        dir.write("resource/gd_PC/DLL/Win32/Data_DLL.dll", "lib");
        dir.write("resource/gd_PC/SAVEDATA/Save01.bin", "save");
        dir.write("Config/StageSelectConfig.ini", "[a]\n");
        dir.write("resource/gd_PC/VKC/tips1.pak", "pak");
    }
    // Put in front of the expected results too, so the temporary folder's own path has to come
    // back from the resolver unchanged.
    std::string Root() const { return dir.path().string(); }
    odytest::TempDir dir;
};

TEST_F(PathResolverTest, MatchesEachComponentIgnoringCase) {
    const struct { const char* given; const char* found; } cases[] = {
        // exact spelling stays as it is
        {"/resource/gd_PC/DLL/Win32/Data_DLL.dll", "/resource/gd_PC/DLL/Win32/Data_DLL.dll"},
        // Windows separators and doubled separators
        {"\\resource\\gd_PC\\DLL\\Win32\\Data_DLL.dll", "/resource/gd_PC/DLL/Win32/Data_DLL.dll"},
        {"//resource//gd_pc\\\\dll/WIN32/data_dll.DLL", "/resource/gd_PC/DLL/Win32/Data_DLL.dll"},
        // every component in another case
        {"/RESOURCE/GD_PC/SAVEDATA/SAVE01.BIN", "/resource/gd_PC/SAVEDATA/Save01.bin"},
        {"/config/stageselectconfig.INI", "/Config/StageSelectConfig.ini"},
        {"/Resource/Gd_Pc/vkc/TIPS1.PAK", "/resource/gd_PC/VKC/tips1.pak"},
        // a folder
        {"/resource/GD_PC/savedata/", "/resource/gd_PC/SAVEDATA"},
        // "." and ".." pass through
        {"/resource/./GD_PC/../gd_pc/VKC/Tips1.pak", "/resource/./gd_PC/../gd_PC/VKC/tips1.pak"},
        // a new file keeps its spelling in an existing folder found by case
        {"/resource/gd_pc/savedata/NewSave.BIN", "/resource/gd_PC/SAVEDATA/NewSave.BIN"},
        // from the first missing component on, the given spelling is kept
        {"/resource/GD_PC/NewFolder/Sub/File.Txt", "/resource/gd_PC/NewFolder/Sub/File.Txt"},
    };
    // Both columns are relative to Root(); the given path is printed because several rows share
    // one result.
    for (const auto& c : cases) EXPECT_EQ(ResolvePath(Root() + c.given), Root() + c.found) << c.given;
}

TEST_F(PathResolverTest, RelativePathsResolveFromTheWorkingFolder) {
    // With no root in front, lookups start at the working folder, so that has to be the test's
    // tree here.
    odytest::ScopedCwd cwd(dir.path());
    // The result stays relative: the leading "." is kept and no absolute path is put in front.
    EXPECT_EQ(ResolvePath(".\\CONFIG\\stageselectconfig.ini"), "./Config/StageSelectConfig.ini");
    EXPECT_EQ(ResolvePath("RESOURCE\\GD_PC\\dll\\win32\\DATA_DLL.DLL"), "resource/gd_PC/DLL/Win32/Data_DLL.dll");
    // Nothing matches here, yet the separator is still converted.
    EXPECT_EQ(ResolvePath("missing\\File"), "missing/File");
    EXPECT_EQ(ResolvePath(""), "");
}

TEST_F(PathResolverTest, ExactSpellingWinsOverOtherCases) {
    // Two names that differ only in case. ReadMe.TXT matches both, and README.txt is the smaller
    // since 'R' (0x52) sorts before 'r' (0x72).
    dir.write("Mixed/readme.txt", "lower");
    dir.write("Mixed/README.txt", "upper");
    EXPECT_EQ(ResolvePath(Root() + "/Mixed/README.txt"), Root() + "/Mixed/README.txt");
    EXPECT_EQ(ResolvePath(Root() + "/Mixed/readme.txt"), Root() + "/Mixed/readme.txt");
    // With no exact match the choice is stable: the smallest spelling.
    EXPECT_EQ(ResolvePath(Root() + "/Mixed/ReadMe.TXT"), Root() + "/Mixed/README.txt");
}

TEST_F(PathResolverTest, CreatedAndDeletedFilesAreSeenAtOnce) {
    const std::string folder = Root() + "/resource/gd_PC/SAVEDATA/";
    // Fill the cache for the folder, then change it.
    EXPECT_EQ(ResolvePath(folder + "SAVE02.BIN"), folder + "SAVE02.BIN");

    Runix::Base::FileStream stream;
    // The folder is matched by case while the missing last component keeps its spelling, so the
    // file made is Save02.bin.
    ASSERT_TRUE(stream.Open(Root() + "\\RESOURCE\\gd_pc\\savedata\\Save02.bin", Runix::Base::FileStream::kModeWrite));
    stream.Close();
    EXPECT_TRUE(std::filesystem::exists(folder + "Save02.bin")) << "a new file keeps its own spelling";
    // The same lookup returned SAVE02.BIN before the file existed; a folder listing kept from then
    // would give that answer again.
    EXPECT_EQ(ResolvePath(folder + "SAVE02.BIN"), folder + "Save02.bin");

    // Written with another case: the existing file is replaced, no second file appears.
    ASSERT_TRUE(stream.Open(folder + "save02.BIN", Runix::Base::FileStream::kModeWrite));
    stream.Write("new", 3);
    stream.Close();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    // Save01.bin from SetUp and Save02.bin; a third file would be a separate save02.BIN.
    EXPECT_EQ(files, 2);
    EXPECT_EQ(odytest::ReadFileBytes(folder + "Save02.bin"), "new");

    EXPECT_TRUE(Runix::Base::RemoveFile(folder + "SAVE02.bin"));
    EXPECT_FALSE(Runix::Base::PathEntryExists(folder + "save02.bin"));

    // A file made behind the resolver's back is found too.
    dir.write("resource/gd_PC/SAVEDATA/Outside.bin", "x");
    EXPECT_EQ(ResolvePath(folder + "OUTSIDE.BIN"), folder + "Outside.bin");
}

TEST_F(PathResolverTest, MakeDirectoryAndRenameGoThroughTheResolver) {
    // Two levels are missing, Screens and Shot. Both are created as spelled, inside the existing
    // gd_PC.
    EXPECT_TRUE(Runix::Base::MakeDirectory(Root() + "\\RESOURCE\\Gd_Pc\\Screens\\Shot"));
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/resource/gd_PC/Screens/Shot"));
    // Resolves to the folders just made, so an existing directory counts as success and no
    // lower-case twin is created.
    EXPECT_TRUE(Runix::Base::MakeDirectory(Root() + "/resource/GD_PC/screens/shot")) << "already there";

    dir.write("resource/gd_PC/SAVEDATA/Save01.tmp", "fresh");
    // The target exists under another case, so the rename has to replace Save01.bin and keep that
    // spelling instead of adding SAVE01.BIN beside it.
    EXPECT_TRUE(Runix::Base::RenameFile(Root() + "/RESOURCE/gd_pc/savedata/SAVE01.TMP",
                                        Root() + "/RESOURCE/gd_pc/savedata/SAVE01.BIN"));
    EXPECT_EQ(odytest::ReadFileBytes(Root() + "/resource/gd_PC/SAVEDATA/Save01.bin"), "fresh");
    EXPECT_FALSE(std::filesystem::exists(Root() + "/resource/gd_PC/SAVEDATA/Save01.tmp"));
}

TEST_F(PathResolverTest, OpenFileRefusesFoldersAndBadModes) {
    // On Linux fopen can open a folder for reading and fail only at the first read, so the folder
    // has to be refused explicitly.
    EXPECT_EQ(Runix::Base::OpenFile(Root() + "/RESOURCE", "rb"), nullptr);
    EXPECT_EQ(Runix::Base::OpenFile(Root() + "/config/stageselectconfig.ini", ""), nullptr);
    // The same path with a proper mode opens, which shows that the null above came from the empty
    // mode.
    std::FILE* file = Runix::Base::OpenFile(Root() + "/config/stageselectconfig.ini", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(PathResolverTest, WriteFileAtomicReplacesTheFileWhole) {
    const std::string save = Root() + "/resource/gd_PC/SAVEDATA/Save01.bin";
    ASSERT_TRUE(Runix::Base::WriteFileAtomic(Root() + "\\RESOURCE\\gd_pc\\SAVEDATA\\SAVE01.BIN", "replaced", 8));
    EXPECT_EQ(odytest::ReadFileBytes(save), "replaced");
    // Zero bytes are a valid content: the file is created empty.
    ASSERT_TRUE(Runix::Base::WriteFileAtomic(Root() + "/resource/gd_PC/SAVEDATA/Fresh.bin", "", 0));
    EXPECT_TRUE(std::filesystem::exists(Root() + "/resource/gd_PC/SAVEDATA/Fresh.bin"));
    // Counts entries of whatever kind; the two expected are Save01.bin and Fresh.bin.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Root() + "/resource/gd_PC/SAVEDATA")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2) << "no temporary file is left behind";
    EXPECT_FALSE(Runix::Base::WriteFileAtomic(Root() + "/no/such/folder/file.bin", "x", 1));
    // The failed write has left the earlier save as it was.
    EXPECT_EQ(odytest::ReadFileBytes(save), "replaced");
}

// A writer killed between creating its temporary file and the rename leaves
// that file behind; the next write of the same file clears it, and nothing
// else beside the file.
TEST_F(PathResolverTest, WriteFileAtomicClearsTheTemporariesAKilledWriteLeft) {
    const std::string folder = Root() + "/resource/gd_PC/SAVEDATA/";
    const struct {
        const char* name;
        bool stale;
    } beside[] = {
        {"Save01.bin.tmp.a1B2c3", true},
        {"Save01.bin.tmp.ZZZZZZ", true},
        {"Save01.bin.tmp.a1B2c", false},   // not six characters
        {"Save01.bin.tmp.a1B2c34", false},
        {"Save01.bin.tmp.a1-2c3", false},  // not mkstemp's characters
        {"Save01.bin.backup", false},
        {"Save02.bin.tmp.a1B2c3", false},  // another file's
        {"XSave01.bin.tmp.a1B2c3", false},
    };
    for (const auto& b : beside) dir.write(std::string("resource/gd_PC/SAVEDATA/") + b.name, std::string(24576, 'x'));
    // "dir123" is six letters and digits, so the name fits a leftover; it has to stay because it
    // is a folder.
    std::filesystem::create_directory(folder + "Save01.bin.tmp.dir123");

    // The leftovers carry the spelling on disk, so the clean-up has to look for names made from
    // Save01.bin, not from the SAVE01.BIN given here.
    ASSERT_TRUE(Runix::Base::WriteFileAtomic(Root() + "\\RESOURCE\\gd_pc\\SAVEDATA\\SAVE01.BIN", "new", 3));
    EXPECT_EQ(odytest::ReadFileBytes(folder + "Save01.bin"), "new");
    for (const auto& b : beside) EXPECT_EQ(std::filesystem::exists(folder + b.name), !b.stale) << b.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Save01.bin.tmp.dir123"));
}
