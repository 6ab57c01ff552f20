// The black market and the health centre entered headless the way the game
// enters them: stage 90 with the shop's sample garden, player 1 carrying a fruit
// out of the neutral garden into the kindergarten through module hook slot 8,
// walking in through the hall and opening the black market's door in the
// corridor. The scripted player buys a fruit (the rings fall, the delivery queue
// grows), sells the carried fruit and leaves; then comes back carrying the pet,
// whose two ailments the health centre finds: one check-up cures the first and
// shows its remedy, the report opens and turns its pages, and the room is left.
// Pictures: the buy list with its preview panel and ring counter, the report.
#include "src/Lumo/KinderHealth.h"
#include "src/Lumo/KinderMarket.h"
#include "src/Lumo/Lumo.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/LayoutPixels.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlesskindershop {
namespace {

class HeadlessKinderShop : public odytest::GardenRun {
protected:
    // Frames until done(), answering every page wait of the window with a confirm.
    bool Through(const std::function<AL_MsgWin*()>& window, const std::function<bool()>& done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            const AL_MsgWin* w = window();
            if (w && w->queueCount > 0 && (w->queue[0].kind == MsgCmdWait || w->queue[0].kind == MsgCmdWaitEnd) &&
                w->counter > 4)
                Tap(SDL_CONTROLLER_BUTTON_A);
            else
                Frames(1);
        }
        return done();
    }
    // From the neutral garden into the kindergarten holding the garden's first object of a category.
    void CarryIn(int category) {
        ASSERT_NO_FATAL_FAILURE(CarryFromTheGarden(category, AreaKinder));
        ASSERT_TRUE(InRoom(1)) << "the hall walked through";
    }
    std::string Shot(const char* name) { return GardenRun::Shot(tree_.root(), name); }
    void TearDown() override {
        GardenRun::TearDown();
        GameRingTotal = rings_;
    }
    std::uint32_t rings_ = GameRingTotal;
    odytest::GameTree tree_{{"TAVIK2B__ALF_SHOP"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

using odytest::At;
using odytest::Pixel;

TEST_F(HeadlessKinderShop, TheBlackMarketBuysAndSellsAndTheHealthCentreCuresAndReports) {
    ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_SHOP", false));
    ASSERT_NO_FATAL_FAILURE(CarryIn(ALW_Fruit));
    ASSERT_EQ(CarryObjectCategory, ALW_Fruit) << "the fruit came along";
    GameRingTotal = 5000;

    // The black market's door.
    ASSERT_NO_FATAL_FAILURE(Face(77.0f, -12.0f, 78.2f, -24.5f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(2));
    ASSERT_NE(AL_KinderMarket, nullptr);
    BlackMarketWork* w = AL_KinderMarket;
    const auto window = [] { return AL_KinderMarket ? AL_KinderMarket->window : nullptr; };
    ASSERT_TRUE(Through(window, [w] { return w->state == 5; })) << "the greeting read, the menu up";
    ASSERT_EQ(AL_MarketStock.count, 5) << "the saved stock, not renewed";
    EXPECT_EQ(w->renewed, 0);

    // Buy: the list opens on the first entry, fruit 21 for 300 rings.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(window, [w] { return w->state == 8 && w->counterSlide == 0; }));
    ASSERT_EQ(w->listCursor, 0);
    EXPECT_EQ(w->previewItem.kind, ItemKindFruit);
    EXPECT_EQ(w->previewItem.index, 21);
    const std::string list = Shot("kindershop-buylist.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(w->buyStep, 1) << "the yes/no question";
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(GameRingTotal, 4700u) << "the rings fall by the price";
    ASSERT_EQ(AL_PurchaseQueue.count, 1) << "the fruit waits for delivery";
    EXPECT_EQ(AL_PurchaseQueue.entries[0].index, 21);
    ASSERT_TRUE(Through(window, [w] { return w->buyStep == 0; }));
    EXPECT_EQ(AL_MarketStock.count, 4) << "fruit 21 leaves the stock";
    EXPECT_EQ(AL_MarketStock.entries[0].index, 5);
    // Down the list to the hat: the preview follows the cursor.
    for (int i = 0; i < 3; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(w->listCursor, 3);
    EXPECT_EQ(w->previewItem.kind, ItemKindHat);
    Frames(20);
    Shot("kindershop-hat.png");
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(Through(window, [w] { return w->state == 5; })) << "back at the menu";

    // Sell the carried fruit (10 rings).
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(w->menuCursor, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 11; }, 30)) << "the sell question";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(w->sellChoice, 0);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(GameRingTotal, 4710u);
    EXPECT_EQ(CarryObjectCategory, -1) << "the fruit is gone";
    EXPECT_EQ(PlayerCharacterWorks[0]->heldObject, nullptr);
    ASSERT_TRUE(Through(window, [w] { return w->state == 5; }));

    // Leave: no new goods today, only the farewell; back in front of the door (entry 1).
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(window, [] { return AlgKinder.currentRoom == 1 && AlgKinder.fadeLevel == 0; }));
    EXPECT_EQ(AlgKinder.currentValue, 1);
    EXPECT_EQ(AL_KinderMarket, nullptr);

    // Out through the hall, back with the pet.
    ASSERT_NO_FATAL_FAILURE(Face(0.0f, -12.0f, 0.0f, -24.0f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InArea(AreaLobby));
    ASSERT_NO_FATAL_FAILURE(CarryIn(ALW_Pet));
    ASSERT_NE(AlgKinder.carriedPet, nullptr);
    std::uint8_t* record = AL_PetRecordOf(AlgKinder.carriedPet);
    ASSERT_NE(record, nullptr);
    ASSERT_LT(static_cast<std::int8_t>(record[347]), 0);
    ASSERT_LT(static_cast<std::int8_t>(record[349]), 0);

    // The health centre's door.
    ASSERT_NO_FATAL_FAILURE(Face(-52.0f, 60.0f, -57.0f, 67.6f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(4));
    HealthCentreWork* h = AL_KinderHealth;
    ASSERT_NE(h, nullptr);
    const auto hw = [] { return AL_KinderHealth ? AL_KinderHealth->window : nullptr; };
    ASSERT_TRUE(Through(hw, [h] { return h->state == 2 && h->menuWindow; })) << "the greeting read, the menu up";

    // The check-up: the first ailment (0) named and cured, its remedy turning.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(hw, [h] { return h->state == 7; }));
    EXPECT_EQ(h->ailment, 0);
    EXPECT_EQ(record[347], 100) << "cured";
    EXPECT_LT(static_cast<std::int8_t>(record[349]), 0) << "the second ailment waits for the next check-up";
    ASSERT_NE(h->examPet, nullptr) << "the pet on the examination table";
    Frames(40);
    const std::string remedy = Shot("kindershop-remedy.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(hw, [h] { return h->state == 2 && h->menuWindow; }));

    // The report: opened, turned back from page 0 to page 2, closed; the marks only read.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(hw, [h] { return h->state == 4; }));
    EXPECT_EQ(h->reportPage, 0);
    Frames(5);
    const std::string report = Shot("kindershop-report.png");
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(h->reportPage, 1);
    const std::string health = Shot("kindershop-health.png");
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(h->reportPage, 2) << "page 0 turns back to page 2";
    EXPECT_LT(static_cast<std::int8_t>(record[349]), 0) << "drawing the health line cures nothing";
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(Through(hw, [h] { return h->state == 2 && h->menuWindow; }));

    // Leave: back in front of the health centre's door (entry 5).
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(h->menuChoice, 2);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Through(hw, [] { return AlgKinder.currentRoom == 1 && AlgKinder.fadeLevel == 0; }));
    EXPECT_EQ(AlgKinder.currentValue, 5);

    // The buy list: its cursor frame, the preview's name band and board, the ring counter.
    const Pixel frame = At(list, 120.0f, 126.0f);
    EXPECT_GT(frame.r, 200) << frame.r << "," << frame.g << "," << frame.b;
    EXPECT_LT(frame.b, 120) << "the yellow cursor frame";
    const Pixel band = At(list, 560.0f, 124.0f);
    EXPECT_GT(band.r, band.b + 40) << "the name band " << band.r << "," << band.g << "," << band.b;
    const Pixel board = At(list, 560.0f, 320.0f);
    EXPECT_GT(board.r + board.g + board.b, 600) << "the pale board " << board.r << "," << board.g << "," << board.b;
    const Pixel pale = At(report, 600.0f, 400.0f);
    EXPECT_GT(pale.r + pale.g + pale.b, 600) << "the report's board " << pale.r << "," << pale.g << "," << pale.b;
}

} // namespace
} // namespace headlesskindershop
