#pragma once
// Headless runs of the front end on the sample save file "TAVIK2B__S07": from
// the title into the hub, with the save's globals given back at the end so
// that the next run starts from a fresh program's file.
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"

#include <cstdlib>
#include <filesystem>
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
        cwd_.reset();
        tree_.reset();
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // From the title, the sample file loaded: the hub on its top list.
    void StartOnTheHub() {
        tree_ = std::make_unique<GameTree>(std::initializer_list<const char*>{"TAVIK2B__S07"});
        cwd_ = std::make_unique<ScopedCwd>(tree_->root());
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        ASSERT_NO_FATAL_FAILURE(HeadlessGame::Start());
        ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 600));
        Tap(SDL_CONTROLLER_BUTTON_START);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_A);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, kLongWait)) << MenuSubState;
    }
    // A picture of the running game, kept when ODYSSA2_KEEP_PICTURES names a folder.
    std::string Shot(const char* name) {
        const std::string shot = (tree_->root() / name).string();
        ScreenshotRequestPath = shot;
        Frames(1);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return shot;
    }
    static constexpr int kLongWait = 200000;

    std::unique_ptr<GameTree> tree_;
    std::unique_ptr<ScopedCwd> cwd_;
};

} // namespace odytest
