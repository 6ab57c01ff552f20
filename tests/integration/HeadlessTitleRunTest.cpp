// The real application start-up on the sample tree with a virtual game
// controller: the game enters the front end, plays the opening's attract row
// on its first entry, comes back to the title picture, and a START pressed on
// the controller leaves the title for the save-data screen.
#include "src/FrontEndInternal.h"
#include "tests/support/HeadlessGame.h"

#include "platform/runix/base/DynamicLibrary.h"
#include "src/main_gc/DataDll.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace headlesstitle {
namespace {

class HeadlessTitleRun : public odytest::HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        // The modes met on the way are noted.
        watch_ = [this] {
            if (modes_.empty() || modes_.back() != GameMode) modes_.push_back(GameMode);
        };
    }

    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    std::vector<int> modes_;
};

TEST_F(HeadlessTitleRun, StartUpReachesTheTitleAndStartOnThePadLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());

    // The first entry plays the opening's attract row (the story of the opening
    // cut scene), then the front end opens on the title with its intro.
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 400));
    EXPECT_NE(std::find(modes_.begin(), modes_.end(), ModeStory), modes_.end());
    EXPECT_EQ(modes_.front(), ModeToFrontEnd);
    EXPECT_EQ(AttractIndex, 1);
    EXPECT_EQ(AlphaTitle.titleAlpha, 1.0f) << "the intro has played";
    EXPECT_EQ(AlphaTitleState.head.loaded, 1);

    // START held for one frame on the controller.
    Button(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId != 0; }, 3));
    Button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(MenuScreenId, 9) << "no save has been read: the save-data screen";
    EXPECT_EQ(AlphaTitleState.head.inputOn, 0);
    // The front end stays, its screens coming next.
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(GameMode, ModeFrontEnd);
    EXPECT_EQ(MenuScreenId, 9);
}

// The sample tree with something else at the data library's path: every
// other file is the sample's own (linked), the library a native program.
class HeadlessDamagedLibraryRun : public odytest::HeadlessGame {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path sample = odytest::SampleRoot() / "resource/gd_PC";
        const fs::path gd = tree_.path() / "resource/gd_PC";
        fs::create_directories(gd / "DLL/Win32");
        for (const fs::directory_entry& entry : fs::directory_iterator(sample))
            if (entry.path().filename() != "DLL") fs::create_symlink(entry.path(), gd / entry.path().filename());
        fs::copy_file("/proc/self/exe", gd / "DLL/Win32/Data_DLL.dll");
        HeadlessGame::SetUp();
    }
    odytest::TempDir tree_;
    odytest::ScopedCwd cwd_{tree_.path()};
};

TEST_F(HeadlessDamagedLibraryRun, TheTitleShowsWithEveryLookupNull) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(DataDllHandle != nullptr && DataDllHandle->IsLoaded(), false) << "read and refused, never run";
    EXPECT_EQ(DataDllLookupTexList("texlist_advShareData"), nullptr);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 400));
    EXPECT_EQ(AlphaTitleState.head.loaded, 1) << "the title picture is the resource tree's, not the library's";
}

} // namespace
} // namespace headlesstitle
