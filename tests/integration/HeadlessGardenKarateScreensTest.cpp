// The karate hall's screens in a headless visit the way the game enters it:
// stage 90 at the lobby, the stadium's karate item into area 10, and player 1
// through the top menu, the pet selection, the course menu and the last
// message to a bout with its match screen and signs, the result labels and
// back to the menus. At every end of a bout scene no screen element is left.
// A picture during the bout shows the match screen.
#include "src/Lumo/KarateScreens.h"
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoSelect.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlessgardenkaratescreens {
namespace {

std::vector<Task*> Elements(TaskFunc exec) {
    std::vector<Task*> out;
    Task* flow = KarateMainTask;
    for (Task* c = flow ? flow->child : nullptr; c; c = c->next) {
        if (exec ? c->exec == exec : KarateIsScreenElement(c)) out.push_back(c);
        if (c->next == flow->child) break;
    }
    return out;
}
std::size_t Count(TaskFunc exec) { return Elements(exec).size(); }

class HeadlessKarateScreens : public odytest::GardenRun {
protected:
    void TearDown() override {
        watch_ = nullptr;
        GardenRun::TearDown();
    }
    static int State() { return KarateMainState(); }
    static bool Ready(int state) {
        return State() == state && KarateMainTask->work->subMode >= 1 && KarateMain->busy == 0;
    }
    void Enter(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_KARATE", nullDevice));
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaLobby && GameState == StatePlay; }, 900));
        ModuleHookTable[8](AreaStadium);
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaStadium && CaveMenuWorkPtr && GameState == StatePlay; },
                          900));
        FramesUntil([] { return false; }, 60);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaKarateInside && KarateMain != nullptr; }, 900));
        // Every end of a bout scene takes every element with it.
        watch_ = [this] {
            if (!KarateMain || KarateMain->signal != 7) return;
            ++endsSeen_;
            EXPECT_EQ(Elements(nullptr).size(), 0u) << "elements left at the end of a bout scene";
        };
    }
    // The top menu, the grown pet "KARA", course 0 and the last message.
    void ToTheBout() {
        ASSERT_TRUE(Until([] { return Ready(KarateStateTopMenu); }, 600)) << "the top menu";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600)) << "the pet selection";
        EXPECT_EQ(Count(KarateMenuPanelExec), 1u);
        for (Task* p : Elements(KarateMenuPanelExec)) EXPECT_EQ(KarateViewOf<KarateSlideView>(p)->head.id, 1);
        FramesUntil([] { return false; }, 20);
        int at = -1;
        for (int i = 0; i < 8 && at < 0; ++i) {
            const std::uint8_t* pet = AL_PetList[24 * AL_SaveActiveIndex() + i];
            if (pet && std::memcmp(pet + PetOff::Name, "\x2B\x21\x32\x21", 5) == 0) at = i;
        }
        ASSERT_GE(at, 0);
        for (int i = 0; i < at / 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        for (int i = 0; i < at % 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return Ready(KarateStateCourseMenu); }, 600)) << "the course menu";
        ASSERT_EQ(Count(KarateMenuListExec), 1u);
        const Task* list = Elements(KarateMenuListExec)[0];
        std::vector<int> ids;
        for (Task* c = list->child; c; c = c->next) {
            ids.push_back(KarateViewOf<KarateMenuItemView>(c)->row->id);
            if (c->next == list->child) break;
        }
        const bool open = (KarateMainTask->work->flags & KarateCourse3Open) != 0;
        const std::vector<int> want = open ? std::vector<int>{0, 1, 2, 3, 255} : std::vector<int>{0, 1, 2};
        EXPECT_EQ(ids, want) << "the course rows";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return Ready(KarateStateConfirm); }, 600)) << "the last message";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return State() == KarateStateBoutSetup; }, 600));
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF_KARATE"}};
    odytest::ScopedCwd cwd_{tree_.root()};
    int endsSeen_ = 0;
};

TEST_F(HeadlessKarateScreens, AVisitShowsEveryScreenAndEachBoutSceneEndsWithoutElements) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    ASSERT_TRUE(Until([] { return Ready(KarateStateTopMenu); }, 600)) << "the top menu";
    // The top menu: shade, band, fade level, the panel with caption 0 and the two-row list.
    for (TaskFunc exec : {KarateMenuShadeExec, KarateMenuBandExec, KarateMenuFadeExec, KarateMenuPanelExec,
                          KarateMenuListExec})
        EXPECT_EQ(Count(exec), 1u);
    EXPECT_EQ(KarateMain->shade, Elements(KarateMenuShadeExec).front());
    EXPECT_EQ(KarateViewOf<KarateShadeView>(KarateMain->shade)->level, 72);
    EXPECT_EQ(KarateViewOf<KarateSlideView>(Elements(KarateMenuBandExec).front())->x, 68.0f);
    EXPECT_EQ(Elements(KarateMenuListExec).front()->child->next->next, Elements(KarateMenuListExec).front()->child)
        << "two rows";
    ASSERT_NO_FATAL_FAILURE(ToTheBout());

    // The match screen comes 170 frames into the set-up.
    KarateMainWork* k = KarateMain;
    ASSERT_TRUE(Until([] { return Count(KarateTimerExec) == 1; }, 300)) << "the match screen";
    EXPECT_EQ(Count(KarateHudFrameExec), 1u);
    EXPECT_EQ(Count(KarateNamePlateExec), 2u) << "both fighters have names";
    EXPECT_EQ(Count(KarateProgressExec), 1u) << "a tournament shows the opponent markers";
    EXPECT_EQ(Count(KarateGaugeExec), 4u);
    EXPECT_EQ(Count(KarateMenuBandExec) + Count(KarateMenuPanelExec) + Count(KarateMenuShadeExec), 0u)
        << "the selection screens have gone";
    ASSERT_TRUE(Until([] { return State() == KarateStateRoundCall; }, 400));
    EXPECT_TRUE(Until([] { return Count(KarateRoundSignExec) == 1; }, 3)) << "the round sign";
    ASSERT_TRUE(Until([] { return State() == KarateStateBout; }, 400));
    EXPECT_TRUE(Until([] { return Count(KarateStartSignExec) == 1; }, 3)) << "the start sign";
    for (Task* g : Elements(KarateGaugeExec)) EXPECT_NE(KarateViewOf<KarateGaugeView>(g)->watched, nullptr);
    ASSERT_TRUE(Until([k] { return k->boutPhase >= 3; }, 90 * 60 + 60)) << "a knock-out, ring-out or time-up";
    EXPECT_TRUE(Until([] { return Count(KarateResultSignExec) == 1; }, 3)) << "the result sign";
    const int first = Count(KarateResultSignExec)
                          ? KarateViewOf<KarateScaleFadeView>(Elements(KarateResultSignExec)[0])->head.id
                          : 0;
    EXPECT_EQ(first, k->boutPhase == 3 ? 29 : 31);
    ASSERT_TRUE(Until([] { return State() == KarateStateResult; }, 400));
    ASSERT_TRUE(Until([] { return Count(KarateOutcomeLabelExec) > 0; }, 3)) << "the result labels";
    std::set<int> frames;
    for (Task* l : Elements(KarateOutcomeLabelExec)) frames.insert(KarateViewOf<KarateOutcomeLabelView>(l)->frame);
    const std::set<int> labels = k->winner == 2 ? std::set<int>{43} : std::set<int>{41, 42};
    EXPECT_EQ(frames, labels);
    // Back to the menus after this bout, as after a lost one.
    ASSERT_TRUE(Until([] { return State() == KarateStateNextBout; }, 700));
    KarateMainTask->work->flags |= KarateBackToMenus;
    ASSERT_TRUE(Until([] { return Ready(KarateStateTopMenu); }, 900)) << "the menus again";
    EXPECT_GE(endsSeen_, 1);
    EXPECT_EQ(Count(KarateMenuListExec), 1u);
    // Down to the back row: it takes the selection.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    FramesUntil([] { return false; }, 3);
    EXPECT_EQ(k->cursor, -1);
    const Task* list = Elements(KarateMenuListExec).front();
    ASSERT_NE(list->child, nullptr);
    EXPECT_FALSE(KarateViewOf<KarateMenuItemView>(list->child)->head.flags & KarateRowSelected);
    EXPECT_TRUE(KarateViewOf<KarateMenuItemView>(list->child->next)->head.flags & KarateRowSelected);
    EXPECT_EQ(GameState, StatePlay);
}

// A picture of the screen in 640 x 480 units.
class Picture {
public:
    explicit Picture(const std::string& path) { pixels_ = stbi_load(path.c_str(), &w_, &h_, &n_, 4); }
    ~Picture() { stbi_image_free(pixels_); }
    bool Loaded() const { return pixels_ != nullptr; }
    std::array<int, 3> At(int x, int y) const {
        const stbi_uc* p = pixels_ + 4 * ((y * h_ / 480) * w_ + x * w_ / 640);
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test&& test) const {
        int hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) hits += test(At(x, y)) ? 1 : 0;
        return hits;
    }

private:
    stbi_uc* pixels_ = nullptr;
    int w_ = 0, h_ = 0, n_ = 0;
};

bool Gold(std::array<int, 3> c) { return c[0] > 200 && c[1] > 150 && c[2] < 100; }
bool White(std::array<int, 3> c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; }
bool Fill(std::array<int, 3> c) { return c[0] > 200 && c[1] > 100 && c[2] < 80; }

TEST_F(HeadlessKarateScreens, TheTopMenuAndTheMatchScreenWithNamesDuringABout) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    ASSERT_TRUE(Until([] { return Ready(KarateStateTopMenu); }, 600)) << "the top menu";
    const std::string menuShot = (tree_.root() / "karate_menu.png").string();
    ScreenshotRequestPath = menuShot;
    FramesUntil([] { return false; }, 1);
    {
        const Picture menu(menuShot);
        ASSERT_TRUE(menu.Loaded());
        // The title band's caption in white, the tournament row's white label on its plate.
        EXPECT_GT(menu.Count(88, 48, 344, 88, White), 200) << "the band's caption";
        EXPECT_GT(menu.Count(200, 160, 440, 196, White), 400) << "the tournament row";
    }
    ASSERT_NO_FATAL_FAILURE(ToTheBout());
    ASSERT_TRUE(Until([] { return State() == KarateStateBout; }, 700));
    // The start sign has faded; the timer reads 89 or 90.
    FramesUntil([] { return false; }, 40);
    const std::string shot = (tree_.root() / "karate_hud.png").string();
    ScreenshotRequestPath = shot;
    FramesUntil([] { return false; }, 1);
    const Picture hud(shot);
    ASSERT_TRUE(hud.Loaded());
    // The top frame's gold rims across the top.
    EXPECT_GT(hud.Count(30, 24, 260, 30, Gold), 500) << "the top frame";
    EXPECT_GT(hud.Count(380, 24, 610, 30, Gold), 500) << "the top frame";
    // Four full bars: the upper pair beside the timer, the lower pair at the bottom.
    EXPECT_GT(hud.Count(40, 43, 255, 55, Fill), 1500) << "upper left gauge";
    EXPECT_GT(hud.Count(385, 43, 600, 55, Fill), 1500) << "upper right gauge";
    EXPECT_GT(hud.Count(35, 416, 260, 428, Fill), 1500) << "lower left gauge";
    EXPECT_GT(hud.Count(380, 416, 600, 428, Fill), 1500) << "lower right gauge";
    // The timer's white digits on its plate.
    EXPECT_GT(hud.Count(296, 65, 345, 105, White), 60) << "the timer's digits";
    // The names in white below the frame, from the left edge and to the right edge.
    EXPECT_GT(hud.Count(33, 60, 150, 80, White), 40) << "the left name";
    EXPECT_GT(hud.Count(490, 60, 608, 80, White), 40) << "the right name";
    // Five markers of the coming rounds under the left name.
    for (int i = 0; i < 5; ++i) EXPECT_GT(hud.Count(31 + 28 * i, 83, 55 + 28 * i, 107, White), 20) << "marker " << i;
}

} // namespace
} // namespace headlessgardenkaratescreens
