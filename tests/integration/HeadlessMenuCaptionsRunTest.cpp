// The menus can be read: the real application driven by a virtual controller
// from the title through the hub's lists, the options and the story select,
// each screen pictured, and across each caption the picture changes between
// letter and ground again and again (a solid caption block would not).
// ODYSSA2_KEEP_PICTURES names a folder that keeps the pictures.
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/HubRun.h"

#include <cstdlib>
#include <set>
#include <filesystem>
#include <memory>
#include <string>

#include <stb_image.h>

namespace headlesscaptions {
namespace {

class HeadlessMenuCaptionsRun : public odytest::HubRun {
protected:
    // From the title, the sample file loaded, on the hub's top list.
    void ToTheHub() {
        ASSERT_NO_FATAL_FAILURE(StartOnTheTitle());
        Tap(SDL_CONTROLLER_BUTTON_START);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 9 && MenuSubState == 3; }, 300));
        ASSERT_TRUE(FramesUntil([] { return !FileSelectState.head.busy; }, 200));
        fileList_ = Shot("file_select.png");
        ASSERT_NO_FATAL_FAILURE(LoadTheChosenFile());
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !NewMenuState.head.busy; }, 200));
        // The loading picture gives way to the hub.
        Frames(60);
    }
    std::string fileList_;
    // The texts drawn over one frame on the help line at the bottom of the screen.
    std::set<std::string> HelpLineTexts() {
        dressdraw::DrawLogRecord(true);
        Frames(1);
        std::set<std::string> texts;
        for (const dressdraw::DrawRecord& r : dressdraw::DrawsOf("menu."))
            if (r.y0 == 400.0f) texts.insert(r.text);
        dressdraw::DrawLogRecord(false);
        return texts;
    }
    // How often the picture's brightness jumps along the line at `y` from `x0`
    // to `x1` (640 x 480 units).
    static int Changes(const std::string& file, float y, float x0, float x1) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!pixels) return -1;
        const int row = static_cast<int>(y * static_cast<float>(h) / 480.0f);
        int changes = 0, last = -1;
        for (int x = static_cast<int>(x0 * static_cast<float>(w) / 640.0f);
             x < static_cast<int>(x1 * static_cast<float>(w) / 640.0f); ++x) {
            const stbi_uc* p = pixels + (row * w + x) * 3;
            const int light = p[0] + p[1] + p[2];
            if (last >= 0 && std::abs(light - last) > 150) ++changes;
            last = light;
        }
        stbi_image_free(pixels);
        return changes;
    }
};

TEST_F(HeadlessMenuCaptionsRun, TheHubTheOptionsAndTheStorySelectCarryLetteredCaptions) {
    ASSERT_NO_FATAL_FAILURE(ToTheHub());
    struct Caption {
        const char* what;
        float y, x0, x1;
    };
    const auto expectLettered = [](const std::string& shot, const Caption& caption) {
        EXPECT_GE(Changes(shot, caption.y, caption.x0, caption.x1), 8) << caption.what << " in " << shot;
    };
    // The file list read on the way in: its row's plate and labels are lettered
    // (the row sits toward the right while the card is in its first slot).
    for (const Caption& caption : {Caption{"the file plate", 92, 370, 410}, Caption{"the emblem label", 118, 520, 570}})
        expectLettered(fileList_, caption);
    const std::string top = Shot("hub_top.png");
    // Each screen's help line alone: the file list's line is gone with the list.
    EXPECT_EQ(HelpLineTexts(), std::set<std::string>{"\tSingle player mode."});
    for (const Caption& caption : {Caption{"single player", 86, 180, 460}, Caption{"quit", 356, 180, 460}})
        expectLettered(top, caption);

    // The options list, then the options themselves from its settings entry.
    for (int i = 0; i < 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16 && !NewMenuState.head.busy; }, 200));
    const std::string list = Shot("hub_options.png");
    // (The bonus entry between them is dimmed while it is closed.)
    for (const Caption& caption : {Caption{"extras", 111, 180, 460}, Caption{"how to play", 201, 180, 460},
                                   Caption{"credits", 336, 180, 460}})
        expectLettered(list, caption);
    // Down to the settings, over the bonus entry while it is closed.
    for (int i = 0; i < 4 && NewMenuState.pages[NewMenuPageOptions].cursor != 4; ++i)
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(NewMenuState.pages[NewMenuPageOptions].cursor, 4);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6 && MenuSubState == 3 && !OptionsState.head.busy; }, 300));
    Frames(30);
    const std::string options = Shot("options.png");
    expectLettered(options, {"the options' title", 60, 192, 448});

    // Back on the top list, into the single-player list and the story select.
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 2 && !NewMenuState.head.busy; }, 300))
        << MenuScreenId << " " << MenuSubState;
    for (int i = 0; i < 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4 && !NewMenuState.head.busy; }, 200));
    const std::string single = Shot("hub_single.png");
    for (const Caption& caption : {Caption{"story", 200, 112, 208}, Caption{"kart race", 290, 352, 448}})
        expectLettered(single, caption);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 2; }, 300));
    Frames(90);
    const std::string story = Shot("story_select.png");
    EXPECT_EQ(HelpLineTexts(), std::set<std::string>{"Select a story."});
    expectLettered(story, {"the story select's title", 50, 90, 390});
    expectLettered(story, {"a story's header", 225, 380, 520});
}

} // namespace
} // namespace headlesscaptions
