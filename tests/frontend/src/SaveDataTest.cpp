// The save-data screen and the file select on a save folder of the test's own:
// the scan of the eleven files, the list's cursor and new-file row, making,
// loading and deleting a file behind the one-second card wait, and the faults
// the screen must survive (a folder that cannot be read, a file that breaks
// between the scan and the load, a write that fails).
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "graphics/kw/KwMisc.h"
#include "src/misc/Diagnostic.h"
#include "tests/support/GameTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace savedatatest {
namespace {

namespace fs = std::filesystem;
using fetest::DrawnLog;
using fetest::FrontEndTest;

// The card wait is measured on this clock. It stands still until PassTheCardWait adds a second, so
// the cases do not depend on real time.
double TestClockMs = 0.0;
double TestClock() { return TestClockMs; }

// A whole save file whose block carries the given play time and checksum.
void WriteSave(const fs::path& file, std::uint32_t playFrames, std::uint8_t lastStage = 3) {
    SaveBlock block{};
    block.totalPlayTime = playFrames;
    block.lastStage = lastStage;
    block.emblemCount = 4;
    block.lives[0] = block.lives[1] = 4;
    // The checksum is taken last, over the finished fields. A field changed after this line would
    // turn the file into a damaged one.
    block.checksum = SaveBlockChecksum(block);
    std::uint8_t bytes[SaveBlockSize];
    SaveBlockEncode(block, bytes);
    // The encoded block is only part of the file. SaveFileImageBuild puts it into an image of the
    // full SaveFileSize, and that image is written.
    std::vector<std::uint8_t> image(SaveFileSize);
    SaveFileImageBuild(bytes, image.data());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                 static_cast<std::streamsize>(image.size()));
}

// The file has the right size but holds one repeated byte, so it must be recognised as damaged by
// its content and not by its length.
void WriteBroken(const fs::path& file) { std::ofstream(file, std::ios::binary) << std::string(SaveFileSize, '\x5A'); }

// SetUp makes no game tree. Each case that needs files calls Tree itself, since some cases go
// through several trees in a loop.
class SaveDataScreen : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        TestClockMs = 0.0;
        FrontEndSetClock(TestClock);
        SaveData = {0, 0, 0, 1, 0.0, 0, 0};
    }
    void TearDown() override {
        FrontEndSetClock(nullptr);
        FrontEndTest::TearDown();
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        // The working directory is given back before the tree it points into is let go.
        treeCwd_.reset();
        tree_.reset();
    }
    // A case that calls this again must first reset treeCwd_ and then tree_, as the loops below
    // do, so the old directory is left before its tree is replaced.
    void Tree() {
        tree_ = std::make_unique<odytest::GameTree>();
        treeCwd_ = std::make_unique<odytest::ScopedCwd>(tree_->root());
    }
    // The front end on the save-data screen as the title's START opens it.
    void OpenFromTitle() {
        Enter();
        SaveData.openedFrom = 0;
        SaveDataScreenEnter();
        MenuScreenId = 9;
    }
    bool Until(int subState, int limit = 60) {
        return FramesUntil([subState] { return MenuSubState == subState; }, limit);
    }
    // Frames until the card wait has passed (the clock moves a second on).
    void PassTheCardWait(int expected) {
        // Call this right after the press that starts the wait. The first frame runs with the
        // clock unmoved and must stay in the expected sub-state. The frame after the added second
        // does the work, so results can be checked on return.
        EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(MenuSubState, expected) << "nothing happens before the second has passed";
        TestClockMs += 1000.0;
        EXPECT_EQ(Frame(), 0);
    }

    std::unique_ptr<odytest::GameTree> tree_;
    std::unique_ptr<odytest::ScopedCwd> treeCwd_;
};

TEST_F(SaveDataScreen, ScanCountsTheTenNumberedFilesAndListsTheWorkingFileToo) {
    // The two lists hold the file numbers to write as good or broken files. The three numbers are
    // what the scan must report for them.
    struct Case {
        const char* name;
        std::vector<int> valid, broken;
        int count, full, canCreate;
    };
    // A full list needs ten good files among 01 to 10, while a new file needs a free number. With
    // 4 broken and the other nine good, neither holds: full is 0 and canCreate is 0.
    const Case cases[] = {
        // The working file 00 is listed, but ten kept files are 01 to 10: file 10 is still free.
        {"working file and nine", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10, 0, 1},
        {"ten kept files", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, 10, 1, 0},
        {"all eleven", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, 11, 1, 0},
        {"one broken, none free", {1, 2, 3, 5, 6, 7, 8, 9, 10}, {4}, 10, 0, 0},
        {"two and a broken one", {1, 3}, {2}, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree();
        // Play time counts 60 frames a second, so an hour is 216000 frames. The sum of 432000,
        // 18000 and 420 must be read back as 2 hours, 5 minutes and 7 seconds.
        for (int n : c.valid) WriteSave(tree_->save(n), 216000u * 2u + 3600u * 5u + 60u * 7u);
        for (int n : c.broken) WriteBroken(tree_->save(n));
        // Slot 5, file name 7 and the grade are marks set before the scan. The scan goes through
        // the files itself and must leave all three as it found them.
        SaveSlotSelected = 5;
        SaveFileName(7);
        SaveBlockLive.stages[5].grade[0] = 2;
        ASSERT_EQ(SaveListRefresh(), 1);
        EXPECT_EQ(FileSelectState.fileCount, c.count);
        EXPECT_EQ(FileSelectState.full, c.full);
        EXPECT_EQ(FileSelectState.canCreate, c.canCreate);
        EXPECT_EQ(FileSelectState.room, 225);
        EXPECT_EQ(FileSelectState.drawn, 299);
        EXPECT_EQ(SaveSlotSelected, 5) << "the scan gives the slot back";
        // A save path ends in the two digits of its file number, so the last two characters tell
        // which file is set.
        EXPECT_EQ(std::string(SaveFilePathS()).substr(std::string(SaveFilePathS()).size() - 2), "07");
        EXPECT_EQ(SaveBlockLive.stages[5].grade[0], 2) << "and the progress";
        for (int i = 0; i < c.count; ++i) {
            const FileEntry& e = FileSelectState.entries[i];
            // Whether an entry should be damaged is looked up by its file number, not by its place
            // in the list. Damaged entries are not checked for time or emblems.
            const bool broken = std::find(c.broken.begin(), c.broken.end(), e.fileNumber) != c.broken.end();
            EXPECT_EQ(e.damaged, broken ? 1 : 0) << int(e.fileNumber);
            if (broken) continue;
            EXPECT_EQ(e.hours, 2);
            EXPECT_EQ(e.minutes, 5);
            EXPECT_EQ(e.seconds, 7);
            EXPECT_EQ(e.emblems, 4);
            EXPECT_EQ(e.lastStage, 3);
        }
        treeCwd_.reset();
        tree_.reset();
    }
}

TEST_F(SaveDataScreen, NewFileIsMadeAfterTheCardWaitAndTheTitleGoesOnToTheHub) {
    Tree();
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    Frame();
    EXPECT_EQ(FileSelectState.newRowSelected, 1) << "no files: the cursor starts on the new file";
    EXPECT_EQ(FileSelectState.message, 25);
    EXPECT_EQ(Press(PadA), 0);
    ASSERT_EQ(MenuSubState, 12);
    PassTheCardWait(12);
    // With an empty folder the first free number is 1. The file must be on disk at full size and
    // also be the selected slot.
    ASSERT_TRUE(fs::exists(tree_->save(1)));
    EXPECT_EQ(fs::file_size(tree_->save(1)), SaveFileSize);
    EXPECT_EQ(SaveSlotSelected, 1);
    EXPECT_EQ(MenuSubState, 10);
    // The way out takes two frames: the first goes to the title's screen 0 in sub-state 4, the
    // second to the hub.
    Frame();
    EXPECT_EQ(MenuScreenId, 0);
    EXPECT_EQ(MenuSubState, 4);
    Frame();
    EXPECT_EQ(MenuScreenId, 1) << "the title hands on to the hub";
}

TEST_F(SaveDataScreen, AFailedWriteShowsNoFileAndStartsTheScreenAgain) {
    Tree();
    // A save folder in which no file can be made, whoever runs the test.
    fs::remove(tree_->saveFolder());
    // This is a folder that can be opened and scanned but in which even root cannot create a file.
    // The scan therefore finds no saves and offers a new one, and the failure comes only with the
    // write. It needs Linux.
    fs::create_directory_symlink("/proc/self/fdinfo", tree_->saveFolder());
    Runix::Base::ForgetPathCache();
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    ASSERT_EQ(FileSelectState.canCreate, 1);
    // The counter runs on for the whole process, so the case compares it with its value before the
    // write.
    const unsigned told = RuntimeDiagnosticCount();
    Press(PadA);
    PassTheCardWait(12);
    EXPECT_EQ(MenuSubState, 14) << "the error wait, not the way out";
    EXPECT_GT(RuntimeDiagnosticCount(), told) << "the failure is told";
    EXPECT_EQ(SaveSlotSelected, -2) << "the game would go on in the working file";
    // The clock is not moved again, so the error wait must end within the frames given here.
    ASSERT_TRUE(Until(3, 120));
    EXPECT_EQ(FileSelectState.fileCount, 0) << "no file is listed that is not on disk";
}

TEST_F(SaveDataScreen, LoadingAFileAppliesItAndAFileBrokenMeanwhileIsRefused) {
    for (bool breakIt : {false, true}) {
        SCOPED_TRACE(breakIt);
        // The first round ends with slot 2 selected. Starting again from -1 lets the second round
        // show that a refused load selects nothing.
        SaveSlotSelected = -1;
        Tree();
        WriteSave(tree_->save(2), 3600u);
        OpenFromTitle();
        ASSERT_TRUE(Until(3));
        ASSERT_EQ(FileSelectState.fileCount, 1);
        Press(PadA);
        ASSERT_EQ(MenuSubState, 5);
        EXPECT_EQ(FileSelectState.answer, 1) << "the question opens on cancel";
        // Left moves from cancel at 1 to the load answer at 0. The A after it starts the card wait
        // in sub-state 13.
        Press(PadLeft);
        Press(PadA);
        ASSERT_EQ(MenuSubState, 13);
        // The scan has already listed the file as good, so the damage can only be noticed when the
        // load reads the file again.
        if (breakIt) WriteBroken(tree_->save(2));
        // WriteSave stores 4 lives, so a 9 that is still there after the wait proves that nothing
        // of the refused file was applied.
        SaveBlockLive.lives[0] = 9;
        PassTheCardWait(13);
        if (!breakIt) {
            EXPECT_EQ(MenuSubState, 10);
            EXPECT_EQ(SaveSlotSelected, 2);
            EXPECT_EQ(SaveBlockLive.totalPlayTime, 3600u);
        } else {
            EXPECT_EQ(MenuSubState, 16) << "refused, and the list is read again";
            EXPECT_EQ(SaveSlotSelected, -1);
            EXPECT_EQ(SaveBlockLive.lives[0], 9) << "the progress stays as it was";
            ASSERT_TRUE(Until(3));
            EXPECT_EQ(FileSelectState.entries[0].damaged, 1);
        }
        ModuleUnload();
        treeCwd_.reset();
        tree_.reset();
    }
}

TEST_F(SaveDataScreen, DeletingAFileLeavesANewGameInTheWorkingFile) {
    Tree();
    WriteSave(tree_->save(3), 60u);
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    Press(PadA);
    Press(PadRight);
    Press(PadRight);
    Press(PadRight);
    // The cursor starts on 1. The first right reaches 2, the delete answer, and the other two must
    // stay there.
    EXPECT_EQ(FileSelectState.answer, 2) << "three answers, no wrap";
    Press(PadA);
    ASSERT_EQ(MenuSubState, 6);
    Frame();
    EXPECT_EQ(FileSelectState.message, 28);
    EXPECT_EQ(FileSelectState.answer, 1) << "no is chosen first";
    // The second question also opens on 1, its no. Left chooses yes, and only then does A start
    // the delete wait in sub-state 15.
    Press(PadLeft);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 15);
    PassTheCardWait(15);
    EXPECT_FALSE(fs::exists(tree_->save(3)));
    EXPECT_EQ(SaveSlotSelected, -2);
    EXPECT_EQ(MenuSubState, 9);
    ASSERT_TRUE(Until(3));
    EXPECT_EQ(FileSelectState.fileCount, 0);
}

TEST_F(SaveDataScreen, TenKeptFilesRefuseANewOneWithTheirMessage) {
    Tree();
    for (int n = 1; n <= 10; ++n) WriteSave(tree_->save(n), 60u);
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    EXPECT_EQ(FileSelectState.cursor, 0);
    Press(PadUp);
    EXPECT_EQ(FileSelectState.cursor, 0) << "up on the first file stays";
    // Nine presses go from file 0 to file 9, and the tenth steps on to the new-file row.
    for (int i = 0; i < 10; ++i) Press(PadDown);
    ASSERT_EQ(FileSelectState.newRowSelected, 1);
    Press(PadUp);
    EXPECT_EQ(FileSelectState.newRowSelected, 1) << "up on the new file stays";
    Press(PadA);
    EXPECT_EQ(MenuSubState, 3);
    // The refusal stays in the list at sub-state 3, with no card wait, and replaces the row's
    // usual message 25 until the cursor moves.
    EXPECT_EQ(FileSelectState.message, 705);
    Frame();
    EXPECT_EQ(FileSelectState.message, 705) << "the message stays until the cursor moves";
    Press(PadDown);
    EXPECT_EQ(FileSelectState.cursor, 9) << "down on the new file goes to the last file";
    EXPECT_EQ(FileSelectState.message, 25);
}

TEST_F(SaveDataScreen, AFileAddedWhileTheListShowsIsNoticedWithinTenFrames) {
    Tree();
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    WriteSave(tree_->save(4), 60u);
    // The file was added behind the game's path lookup. Remembered paths are dropped so the
    // running check can see it.
    Runix::Base::ForgetPathCache();
    ASSERT_TRUE(FramesUntil([] { return MenuSubState != 3; }, 10));
    ASSERT_TRUE(Until(3));
    EXPECT_EQ(FileSelectState.fileCount, 1);
}

TEST_F(SaveDataScreen, ADeviceChangeWhileTheListShowsStartsTheScreenAgain) {
    Tree();
    WriteSave(tree_->save(1), 60u);
    OpenFromTitle();
    ASSERT_TRUE(Until(3));
    // Moving to the new-file row first makes the restart visible, since a fresh list puts the
    // cursor back on the first file.
    Press(PadDown);
    ASSERT_EQ(FileSelectState.newRowSelected, 1);
    kwDeviceStatusWords[5] = 0;
    Frame();
    EXPECT_EQ(MenuSubState, 1) << "entered again, on a fresh list";
    ASSERT_TRUE(Until(3));
    EXPECT_EQ(FileSelectState.cursor, 0);
    EXPECT_EQ(FileSelectState.newRowSelected, 0);
    // The condition never holds, so this just runs five frames. A change that was not used up
    // would start the screen again within them.
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(MenuSubState, 3) << "a change is taken once";
}

TEST_F(SaveDataScreen, AnUnreadableSaveFolderRefusesButBackLeavesWithoutAFile) {
    Tree();
    fs::remove(tree_->saveFolder());
    // A plain file stands where the folder should be. Here the scan itself fails, so the screen
    // stays in sub-state 2 and no list is shown.
    std::ofstream(tree_->saveFolder()) << "not a folder";
    Runix::Base::ForgetPathCache();
    OpenFromTitle();
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(MenuSubState, 2) << "the scan fails every frame";
    EXPECT_EQ(Press(PadA), 0);
    EXPECT_EQ(MenuSubState, 2);
    Press(PadB);
    Frame();
    EXPECT_EQ(MenuScreenId, 0);
    EXPECT_EQ(MenuSubState, 4);
    // Leaving without a file selects slot -2 and the working file, whose path ends in 00.
    EXPECT_EQ(SaveSlotSelected, -2);
    EXPECT_EQ(std::string(SaveFilePathS()).substr(std::string(SaveFilePathS()).size() - 2), "00");
}

// ---- the file select's view ----------------------------------------------------------------------

TEST_F(FrontEndTest, NewFileRowShowsAtTheListsEndInItsVariant) {
    struct Case {
        int count, top;
        bool visible;
    };
    // The new-file row is visible when count minus top is at most 2: 5 and 3 leave 2 and show it,
    // 5 and 2 leave 3 and hide it.
    const Case rows[] = {{0, 0, true}, {1, 0, true}, {5, 3, true}, {5, 2, false}, {10, 8, true}, {10, 7, false}};
    FileSelectBlock s{};
    for (const Case& c : rows) {
        s.fileCount = c.count;
        EXPECT_EQ(FileSelectNewRowVisible(s, c.top), c.visible) << c.count << " " << c.top;
    }
    struct Variant {
        std::int8_t canCreate, full;
        int variant;
    };
    // A free number gives variant 0, ten good files give 1, and neither of the two gives 2, as
    // when a broken file takes the last number.
    for (const Variant& v : {Variant{1, 0, 0}, Variant{0, 1, 1}, Variant{0, 0, 2}}) {
        s.canCreate = v.canCreate;
        s.full = v.full;
        EXPECT_EQ(FileSelectNewRowVariant(s), v.variant);
    }
}

TEST_F(FrontEndTest, FileRowsDrawTheirPlayTimeAndPicturesWithinTheirTables) {
    Enter();
    FileSelectBlock& s = FileSelectState;
    s.head.shown = 1;
    s.listShown = 1;
    s.fileCount = 1;
    // The entry holds 1000 hours, one more than three digits can show, so the time must stop at
    // 999:59:59.
    s.entries[0] = {-1, 99, 7, 3, 1000, 0, 0, 0, {}, 1};
    for (int i = 0; i < 40; ++i) Frame();
    // The 40 frames let the list appear fully. The log is then emptied so that it holds the draws
    // of a single frame.
    DrawnLog().clear();
    Frame();
    // 999:59:59 for a thousand hours and more: the glyphs 9 9 9 : 5 9 : 5 9, then the
    // emblem count 7 and the emblem glyph 13 (equal depths are drawn in any order).
    std::vector<int> glyphs;
    for (const fetest::Drawn& d : DrawnLog())
        if (!d.quad && d.depth == -5.0f && d.scaleX == 0.5f && d.texIndex >= 0 && d.texIndex <= 13) glyphs.push_back(d.texIndex);
    // Sorting makes the check independent of the drawing order. The time gives five 9s, two 5s and
    // two colons as glyph 10, and the emblem count and its glyph add 7 and 13.
    std::sort(glyphs.begin(), glyphs.end());
    EXPECT_EQ(glyphs, (std::vector<int>{5, 5, 7, 9, 9, 9, 9, 9, 10, 10, 13}));
    // Bytes of a file outside the picture tables pick no picture or the first one.
    EXPECT_EQ(FileSelectStageFrame(-1, 0, 1), -1);
    EXPECT_EQ(FileSelectStageFrame(99, 0, 1), -1);
    EXPECT_EQ(FileSelectStageFrame(13, 0, 0), 41);
    EXPECT_EQ(FileSelectStageFrame(13, 0, 1), 74);
    EXPECT_EQ(FileSelectStageFrame(70, 5, 0), 66);
    EXPECT_EQ(FileSelectCharacterFrame(99), FileSelectCharacterFrame(0));
    EXPECT_EQ(FileSelectCharacterFrame(-3), 32);
}

TEST_F(FrontEndTest, HidingTheFileSelectClearsItsSwitchesAndStaysBusyUntilTheCardTurnsBack) {
    Enter();
    FileSelectBlock& s = FileSelectState;
    s.head.shown = 1;
    s.cardShown = s.listShown = s.questionShown = s.cardObjectsShown = 1;
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_EQ(FileSelectAnim.cardAngle, 180);
    // Clearing shown alone must switch off all four parts in the next frame. The card still has to
    // turn from 180 back to 0, and busy stays 1 until it has.
    s.head.shown = 0;
    Frame();
    EXPECT_EQ(s.cardShown + s.listShown + s.questionShown + s.cardObjectsShown, 0);
    EXPECT_EQ(s.head.busy, 1);
    ASSERT_TRUE(FramesUntil([] { return FileSelectState.head.busy == 0; }, 40));
    EXPECT_EQ(FileSelectAnim.cardAngle, 0);
    EXPECT_EQ(FileSelectAnim.cardObjectsAlpha, 0.0f);
}

} // namespace
} // namespace savedatatest
