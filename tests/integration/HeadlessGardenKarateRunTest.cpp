// The karate hall played headless the way the game enters it: stage 90 at the
// lobby with a garden of two grown pets, the stadium, its karate item into area
// 10. Player 1 chooses the tournament, the pet and course 0: the first bout
// (opponent row 2) runs to its knock-out, ring-out or time-up, the pet's
// record counts it and the next bout is set up (or the menus come back after
// a loss). A picture at the bout's start shows the ring from the bout camera
// with both fighters and the judge. A second run enters area 11 from the
// front end's karate entry and fights a versus bout to its result.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoSelect.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace headlessgardenkarate {
namespace {

class HeadlessGardenKarate : public odytest::GardenRun {
protected:
    static int State() { return KarateMainState(); }
    // The flow takes input in a state once its screens have stopped moving.
    static bool Ready(int state) {
        return State() == state && KarateMainTask->work->subMode >= 1 && KarateMain->busy == 0;
    }
    void StartGarden(int selector, bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_KARATE", nullDevice, selector));
    }
    void EnterFromTheStadium(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartGarden(0, nullDevice));
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaLobby && GameState == StatePlay; }, 900));
        ASSERT_NE(ModuleHookTable[8], nullptr);
        ModuleHookTable[8](AreaStadium);
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaStadium && CaveMenuWorkPtr && GameState == StatePlay; },
                          900));
        FramesUntil([] { return false; }, 60);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        ASSERT_EQ(CaveMenuWorkPtr->cursor, 1) << "the karate item";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaKarateInside && KarateMain != nullptr; }, 900));
    }
    // The top menu, the pet and course 0, then the button before the bout.
    void ChooseTheTournament() {
        ASSERT_TRUE(Until([] { return Ready(KarateStateTopMenu); }, 600));
        Tap(SDL_CONTROLLER_BUTTON_A);
        // The pet selection: the cursor taken to the grown pet "KARA" on the
        // first page, and A.
        ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600)) << "the pet selection";
        FramesUntil([] { return false; }, 20);
        int at = -1;
        for (int i = 0; i < 8 && at < 0; ++i) {
            const std::uint8_t* pet = AL_PetList[24 * AL_SaveActiveIndex() + i];
            if (pet && std::memcmp(pet + PetOff::Name, "\x2B\x21\x32\x21", 5) == 0) at = i;
        }
        ASSERT_GE(at, 0) << "KARA on the first page";
        for (int i = 0; i < at / 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        for (int i = 0; i < at % 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return Ready(KarateStateCourseMenu); }, 600)) << "the pet chosen";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return Ready(KarateStateConfirm); }, 600));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return State() == KarateStateBoutSetup; }, 600));
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF_KARATE"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(HeadlessGardenKarate, TournamentBoutRunsToItsResultAndTheNextIsSetUp) {
    ASSERT_NO_FATAL_FAILURE(EnterFromTheStadium(true));
    EXPECT_EQ(KarateVisitedByte(), 1);
    ASSERT_NE(KarateNames, nullptr) << "the name file of the text language";
    ASSERT_NO_FATAL_FAILURE(ChooseTheTournament());
    KarateMainWork* k = KarateMain;
    std::uint8_t* pet = k->pet[0];
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(k->course, 0);
    Until([k] { return k->fighter[0] && k->fighter[1]; }, 5);
    ASSERT_NE(k->fighter[0], nullptr);
    ASSERT_NE(k->fighter[1], nullptr);
    KarateLumoWork* opponent = KarateLumoWorkOf(k->fighter[1]);
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->flags & FighterTemplate, FighterTemplate);
    // Every ability 1, scaled by the opponent factor 1.05 - 0.1 r.
    EXPECT_NEAR(opponent->maxHitPoints, 1001.0f, 1.0f) << "row 2 fights with every ability 1";
    EXPECT_STREQ(reinterpret_cast<const char*>(AL_PetRecordOf(opponent->pet) + PetOff::Name), "\x30\x2F\x2B\x2F")
        << "POKO, name 2 of the file";

    ASSERT_TRUE(Until([] { return State() == KarateStateBout; }, 700));
    ASSERT_TRUE(Until([k] { return k->boutPhase >= 3; }, 90 * 60 + 60)) << "a knock-out, ring-out or time-up";
    ASSERT_TRUE(Until([] { return State() == KarateStateResult; }, 200));
    ASSERT_TRUE(Until([] { return State() == KarateStateNextBout; }, 700));
    EXPECT_EQ(PetGet16(pet, KarateRecordOff::Fought), 1);
    const int won = PetGet16(pet, KarateRecordOff::Won), lost = PetGet16(pet, KarateRecordOff::Lost),
              drawn = PetGet16(pet, KarateRecordOff::Drawn);
    EXPECT_EQ(won + lost + drawn, 1);
    if (won) {
        EXPECT_EQ(k->round, 1);
        EXPECT_EQ(pet[KarateRecordOff::BestProgress], 1);
        ASSERT_TRUE(Until([] { return State() == KarateStateBoutSetup; }, 200)) << "the next bout";
        EXPECT_TRUE(Until([k] { return k->fighter[1] != nullptr; }, 5));
    } else {
        ASSERT_TRUE(Until([] { return State() == KarateStateTopMenu; }, 200)) << "back to the menus";
    }
    EXPECT_EQ(GameState, StatePlay);
}

TEST_F(HeadlessGardenKarate, TheFifthWinMakesTheChampionAndAwardsTheCoursesEmblem) {
    ASSERT_NO_FATAL_FAILURE(EnterFromTheStadium(true));
    KarateEmblemByte(0) = 0;
    ASSERT_NO_FATAL_FAILURE(ChooseTheTournament());
    KarateMainWork* k = KarateMain;
    k->round = 4; // four bouts already won: this one decides the course
    ASSERT_TRUE(Until([k] { return k->boutPhase >= 3; }, 470 + 90 * 60 + 60));
    ASSERT_EQ(k->winner, 0) << "the grown pet beats the first opponent";
    EXPECT_EQ(k->round, 5);
    ASSERT_TRUE(Until([] { return State() == KarateStateChampion; }, 700));
    EXPECT_EQ(k->pet[0][KarateRecordOff::BestProgress], 5);
    ASSERT_TRUE(Until([] { return KarateEmblemByte(0) != 0; }, 900)) << "the course's emblem";
    EXPECT_EQ(KarateMainTask->work->subMode, 3) << "the award runs before the hall is left";
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 3000))
        << "out of the hall to the neutral garden";
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(HeadlessGardenKarate, TheRingAtTheBoutsStart) {
    ASSERT_NO_FATAL_FAILURE(EnterFromTheStadium(false));
    ASSERT_NO_FATAL_FAILURE(ChooseTheTournament());
    ASSERT_TRUE(Until([] { return State() == KarateStateBout; }, 700));
    FramesUntil([] { return false; }, 125);
    const std::string shot = (tree_.root() / "karate_ring.png").string();
    ScreenshotRequestPath = shot;
    FramesUntil([] { return false; }, 1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // The ring's pale floor fills the middle of the picture, its red side below it.
    const auto at = [&](float fx, float fy) {
        const stbi_uc* p = pixels + 4 * (static_cast<int>(fy * h) * w + static_cast<int>(fx * w));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto floor = at(0.5f, 0.62f);
    EXPECT_GT(floor[0], 150);
    EXPECT_GT(floor[1], 140);
    stbi_image_free(pixels);
}

// A garden file's block: its garden id word and a record's 16-bit count.
struct SavedGarden {
    std::vector<std::uint8_t> block;
    explicit SavedGarden(const std::filesystem::path& file) : block(GardenBlockSize) {
        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(GardenFileBlockAt));
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        if (!in) block.clear();
    }
    std::uint32_t IdWord() const { return block[8] | block[9] << 8 | block[10] << 16 | std::uint32_t{block[11]} << 24; }
};

TEST_F(HeadlessGardenKarate, VersusBoutFromTheFrontEnd) {
    // Another player's garden on the second card: its pet fights the player's,
    // and its counts go back to its own file, never into the player's.
    const std::filesystem::path anotherFile = tree_.saveFolder() / "TAVIK2B__ALF_ANOTHER";
    std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / "SAVEDATA" / "TAVIK2B__ALF_ANOTHER",
                               anotherFile);
    FrameSaveClock();
    ASSERT_NO_FATAL_FAILURE(StartGarden(2, true));
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaKarate && KarateMain != nullptr; }, 900));
    KarateMainWork* k = KarateMain;
    EXPECT_EQ(KarateMainTask->work->flags & KarateFromFrontEnd, KarateFromFrontEnd);
    // The two-player selection. The run has one virtual controller, so the
    // second player's choice (the window's second pet) is written into the
    // menu; player 1 then takes the first pet with A and the bout starts.
    ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600))
        << "the pet selection: state " << State() << " phase " << LumoSelectPhase;
    FramesUntil([] { return false; }, 20);
    ASSERT_NE(LumoSelectMenu, nullptr);
    ASSERT_EQ(OtherGardenPresent, 1) << "the second card's garden accepted";
    const int other = 1 - AL_SaveActiveIndex();
    std::uint8_t* const first = AL_PetList[24 * AL_SaveActiveIndex()];
    // The visitor's grown pet "RUKU".
    std::uint8_t* next = nullptr;
    for (int i = 0; i < 8 && !next; ++i)
        if (std::uint8_t* pet = AL_PetList[24 * other + i];
            pet && std::memcmp(pet + PetOff::Name, "\x32\x35\x2B\x35", 5) == 0)
            next = pet;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(next, nullptr);
    const std::size_t nextAt = static_cast<std::size_t>(next - AL_SaveGetOther());
    ASSERT_LT(nextAt, GardenBlockSize) << "the second pet comes from the other garden";
    LumoSelectMenu->choice[1].record = next;
    LumoSelectMenu->choice[1].changed = 1;
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return State() == KarateStateBoutSetup; }, 600)) << "both pets chosen";
    EXPECT_EQ(k->versus, 1);
    Until([k] { return k->fighter[0] && k->fighter[1]; }, 5);
    ASSERT_NE(k->fighter[1], nullptr);
    std::uint8_t* left = k->pet[0];
    std::uint8_t* right = k->pet[1];
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(left, right);
    // The bout runs to a knock-out, a ring-out or the end of its 90 seconds.
    ASSERT_TRUE(Until([k] { return k->boutPhase == 2; }, 1200)) << "the bout started";
    ASSERT_TRUE(Until([k] { return k->boutPhase >= 3; }, 90 * 60 + 120));
    ASSERT_TRUE(Until([] { return State() == KarateStateNextBout; }, 900));
    EXPECT_EQ(PetGet16(left, KarateRecordOff::Fought), 1);
    EXPECT_EQ(PetGet16(right, KarateRecordOff::Fought), 1);
    EXPECT_EQ(PetGet16(left, KarateRecordOff::Won) + PetGet16(left, KarateRecordOff::Lost) +
                  PetGet16(left, KarateRecordOff::Drawn),
              1);
    ASSERT_TRUE(Until([] { return State() == KarateStateVersusSelect; }, 200)) << "the selection again";
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(SavedGarden(anotherFile).block.size(), GardenBlockSize);
    EXPECT_EQ(PetGet16(SavedGarden(anotherFile).block.data() + nextAt, KarateRecordOff::Fought), 0)
        << "written only when the hall is left";

    // Backing out of the selection leaves the hall and the garden play.
    ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600));
    FramesUntil([] { return false; }, 20);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(Until([] { return LumoSelectMenu && LumoSelectMenu->row == 2; }, 60)) << "on the back item";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return GameMode != ModeStagePlay; }, 3000)) << "the hall and the garden left";
    Frames(2);
    SavedGarden another(anotherFile), own(tree_.saveFolder() / "TAVIK2B__ALF");
    ASSERT_EQ(another.block.size(), GardenBlockSize);
    ASSERT_EQ(own.block.size(), GardenBlockSize);
    EXPECT_EQ(another.IdWord(), 0x0BADF00Du) << "another player's garden in its own file";
    EXPECT_EQ(own.IdWord(), 0x00C0FFEEu) << "the player's garden in the player's file";
    EXPECT_TRUE(AL_SaveCheckChecksum(another.block.data()));
    EXPECT_TRUE(AL_SaveCheckChecksum(own.block.data()));
    EXPECT_EQ(PetGet16(another.block.data() + nextAt, KarateRecordOff::Fought), 1) << "the visitor's count kept";
}

// The selection screens' ticker: a dark band along the bottom with the
// message scrolling in it, on the top menu and on the pet selection, whose
// message is a chain wider than one picture.
TEST_F(HeadlessGardenKarate, TheTickerScrollsUnderTheSelectionScreens) {
    ASSERT_NO_FATAL_FAILURE(EnterFromTheStadium(false));
    ASSERT_TRUE(Until([] { return State() == KarateStateTopMenu && KarateMain->ticker; }, 120));
    const auto ticker = [] { return KarateMain ? KarateTickerWorkOf(KarateMain->ticker) : nullptr; };
    ASSERT_NE(ticker(), nullptr);
    EXPECT_EQ(AL_MessageBarFree, 0);
    ASSERT_TRUE(Until([&] { return ticker()->state == 4 && ticker()->scrollX < 200.0f; }, 600));
    const auto bandShot = [&](const char* name) {
        const std::string shot = (tree_.root() / name).string();
        ScreenshotRequestPath = shot;
        FramesUntil([] { return false; }, 1);
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        EXPECT_NE(pixels, nullptr);
        if (!pixels) return std::pair<int, int>{0, 0};
        // Dark pixels along the band's top edge and bright letters in it.
        int dark = 0, bright = 0;
        const int edge = static_cast<int>(416.0f / 480.0f * h), text = static_cast<int>(431.0f / 480.0f * h);
        for (int x = 0; x < w; ++x) {
            const stbi_uc* e = pixels + 4 * (edge * w + x);
            const stbi_uc* t = pixels + 4 * (text * w + x);
            if (e[0] < 40 && e[1] < 40 && e[2] < 40) ++dark;
            if (t[0] > 200 && t[1] > 200 && t[2] > 200) ++bright;
        }
        stbi_image_free(pixels);
        std::filesystem::copy_file(shot, std::string("/tmp/") + name, std::filesystem::copy_options::overwrite_existing);
        return std::pair<int, int>{dark, bright};
    };
    const auto [dark, bright] = bandShot("karate_ticker_top.png");
    EXPECT_GT(dark, 0) << "the band";
    EXPECT_GT(bright, 0) << "the message";
    // The pet selection's message runs over several pictures of one line.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return State() == KarateStatePetSelect && KarateMain->ticker; }, 600));
    int most = 0;
    ASSERT_TRUE(Until(
        [&] {
            const KarateTickerWork* t = ticker();
            if (!t || t->state != 4) return false;
            int pieces = 0;
            for (const KarateTickerPiece& p : t->pieces) pieces += p.picture != nullptr;
            most = std::max(most, pieces);
            return t->lastMessage == 26 && t->scrollX + t->lineWidth < 500.0f;
        },
        3000))
        << "the whole chain made";
    EXPECT_GE(most, 2) << "pieces side by side";
    bandShot("karate_ticker_pets.png");
}

// Area 11: the exit plate beside the versus selection, pulsing while the
// cursor stands on the selection's back item.
TEST_F(HeadlessGardenKarate, TheExitPlateStandsBesideTheVersusSelection) {
    ASSERT_NO_FATAL_FAILURE(StartGarden(2, false));
    ASSERT_TRUE(Until([] { return State() == KarateStateVersusSelect; }, 900));
    Task* plate = nullptr;
    ASSERT_TRUE(Until(
        [&] {
            for (Task* c = KarateMainTask->child; c && !plate; c = c->next == KarateMainTask->child ? nullptr : c->next)
                if (c->exec == KarateExitPlateExec) plate = c;
            return plate && plate->work->mode == 2;
        },
        600))
        << "the plate shown";
    ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600));
    FramesUntil([] { return false; }, 20);
    LumoSelectMenu->row = 2;
    LumoSelectMenu->column = 0;
    FramesUntil([] { return false; }, 10);
    EXPECT_NE(plate->work->flags & KarateExitPulsing, 0) << "on the back item";
    const std::string shot = (tree_.root() / "karate_exit.png").string();
    ScreenshotRequestPath = shot;
    FramesUntil([] { return false; }, 1);
    std::filesystem::copy_file(shot, "/tmp/karate_exit.png", std::filesystem::copy_options::overwrite_existing);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    const stbi_uc* p = pixels + 4 * (static_cast<int>(392.0f / 480.0f * h) * w + static_cast<int>((168.0f + 80.0f) / 640.0f * w));
    EXPECT_GT(p[0] + p[1] + p[2], 0);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessgardenkarate
