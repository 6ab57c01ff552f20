#pragma once
// Headless runs of the front end on the sample save file "TAVIK2B__S07": from
// the title into the hub, with the save's globals given back at the end so
// that the next run starts from a fresh program's file.
#include "src/Event/Event.h"
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace odytest {

class HubRun : public HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        SaveBlockReset();
        EmblemCountShown = 0;
        // How often each cut scene was watched lives for the program's run:
        // the next run counts its own watches from nothing.
        std::fill(std::begin(EventWatchCounts), std::end(EventWatchCounts), 0);
        cwd_.reset();
        tree_.reset();
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The game started on a tree of its own holding the sample saves named,
    // waiting on the title for START (the opening's attract row played).
    void StartOnTheTitle(std::initializer_list<const char*> saves = {"TAVIK2B__S07"}) {
        tree_ = std::make_unique<GameTree>(saves);
        cwd_ = std::make_unique<ScopedCwd>(tree_->root());
        if (!userConfig_.empty()) {
            // The tree's own settings folder: a link to the sample's would
            // carry this run's settings into every later run.
            namespace fs = std::filesystem;
            const fs::path config = tree_->root() / "Config";
            if (fs::is_symlink(config)) {
                const fs::path shared = fs::read_symlink(config);
                fs::remove(config);
                fs::create_directory(config);
                for (const fs::directory_entry& entry : fs::directory_iterator(shared))
                    if (entry.path().filename() != "UserConfig.cfg") fs::copy(entry.path(), config / entry.path().filename());
            }
            fs::create_directories(config);
            std::ofstream(config / "UserConfig.cfg") << userConfig_;
        }
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        ASSERT_NO_FATAL_FAILURE(HeadlessGame::Start());
        ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 600));
    }
    // From the save-data list: the file under the cursor loaded (its question
    // opens on "cancel", "load" is to its left), on to the hub's top list.
    void LoadTheChosenFile() {
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_EQ(MenuSubState, 5);
        EXPECT_EQ(FileSelectState.answer, 1);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, kLongWait)) << MenuSubState;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 200));
    }
    // From the title, the first sample file loaded: the hub on its top list.
    void StartOnTheHub(std::initializer_list<const char*> saves = {"TAVIK2B__S07"}) {
        ASSERT_NO_FATAL_FAILURE(StartOnTheTitle(saves));
        Tap(SDL_CONTROLLER_BUTTON_START);
        ASSERT_EQ(MenuScreenId, 9);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 300));
        ASSERT_NO_FATAL_FAILURE(LoadTheChosenFile());
    }
    // A picture of the running game, kept when ODYSSA2_KEEP_PICTURES names a folder.
    std::string Shot(const char* name) { return HeadlessGame::Shot(tree_->root(), name); }
    static constexpr int kLongWait = 200000;

    std::unique_ptr<GameTree> tree_;
    std::unique_ptr<ScopedCwd> cwd_;
    // The launcher's settings the run starts with (Config/UserConfig.cfg), none when empty.
    std::string userConfig_;
};

} // namespace odytest
