// The kindergarten entered headless the way the game enters it: stage 90 with
// the kept sample garden, player 1 carrying the garden's pet out of the neutral
// garden and asking for the kindergarten through module hook slot 8; the
// garden has two pupils in class, one whose lesson is over. Player 1 walks into
// the hall by itself (the sign opens over the door), the corridor takes over at
// its first entry; the scripted player faces the classroom door and opens it,
// enrols the pet, takes back the finished pupil (its lesson learnt), comes back
// in front of the classroom door, reads the notice board, then opens the hall
// door and walks out to the lobby with the graduate. Pictures: the hall, the
// corridor with the classroom door's caption, the classroom's menu with its
// pupil list, the notice board, and the kindergarten at half fade.
#include "src/Lumo/Kinder.h"
#include "src/Lumo/Lumo.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/LayoutPixels.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesskinder {
namespace {

class HeadlessKindergarten : public odytest::GardenRun {
protected:
    std::string Shot(const char* name) { return GardenRun::Shot(tree_.root(), name); }
    odytest::GameTree tree_{{"TAVIK2B__ALF_CLASS"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

using odytest::At;
using odytest::Pixel;

using odytest::AnyIn;

TEST_F(HeadlessKindergarten, TheHallTheCorridorItsDoorsAndBoardAndOutToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_CLASS", false));
    std::uint8_t* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(CarryFromTheGarden(ALW_Pet, AreaKinder, nullptr, &record));
    EXPECT_EQ(GardenPreviousArea, AreaNeut);
    ASSERT_NE(KinderMsgSlots[0].file, nullptr) << "the kindergarten's texts loaded";

    std::vector<std::int32_t> rooms{AlgKinder.currentRoom};
    bool fadesFull = false, halfFade = false;
    Task* kinderPet = nullptr;
    std::uint8_t* kinderRecord = nullptr;
    const std::string fadeShot = (tree_.root() / "kindergarten-fade.png").string();
    watch_ = [&] {
        if (AlgKinder.carriedPet) {
            kinderPet = AlgKinder.carriedPet;
            kinderRecord = AL_PetRecordOf(kinderPet);
        }
        if (rooms.back() != AlgKinder.currentRoom) rooms.push_back(AlgKinder.currentRoom);
        fadesFull = fadesFull || AlgKinder.fadeLevel == 255;
        if (!halfFade && (AlgKinder.flags & KinderFading) && AlgKinder.fadeLevel >= 120 && AlgKinder.fadeLevel < 135) {
            ScreenshotRequestPath = fadeShot;
            halfFade = true;
        }
    };

    // The walk in: the sign opens as the player passes z 50, the corridor follows.
    ASSERT_TRUE(FramesUntil([] { const KinderModelPop* s = ALO_KinderModelPopOf(AL_KinderHallSign);
                                 return s && s->phase != 0; }, 400))
        << "z " << PlayerTaskWorks[0]->position.z;
    EXPECT_LT(PlayerTaskWorks[0]->position.z, 50.0f);
    const std::string hall = Shot("kindergarten-hall.png");
    ASSERT_TRUE(InRoom(1));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, 0.0f, 1.0f) << "entry 0";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, 0.0f, 1.0f);
    EXPECT_EQ(GameInputActive, 1);

    // The classroom door faced: its red caption slides in at the top.
    ASSERT_NO_FATAL_FAILURE(Face(50.0f, 58.0f, 57.0f, 67.6f));
    Frames(40);
    const std::string corridor = Shot("kindergarten-corridor.png");
    const Pixel caption = At(corridor, 72.0f, 80.0f);
    EXPECT_GT(caption.r, 150) << caption.r << "," << caption.g << "," << caption.b;
    EXPECT_LT(caption.g, 90) << "the classroom's caption colour";
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(GameInputActive, 0) << "the door opening takes the pad";
    ASSERT_TRUE(InRoom(3));

    // The classroom: two pupils, the first one's lesson over.
    Frames(60);
    KinderClassroom* k = AL_KinderClassroom;
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->count, 2);
    EXPECT_EQ(k->slots[0].finished, 1);
    EXPECT_EQ(k->slots[0].lesson, 3);
    EXPECT_EQ(k->slots[1].lesson, 20);
    EXPECT_EQ(k->slots[1].part, 1);
    ASSERT_NE(k->pupilList, nullptr) << "the pupil list shown";
    EXPECT_EQ(ItemIconSwitch, 0) << "no bought items' strip over the classroom";
    const std::string classroom = Shot("kindergarten-classroom.png");
    const Pixel titleBar = At(classroom, 300.0f, 90.0f);
    EXPECT_GT(titleBar.r, 150) << "the red title band " << titleBar.r << "," << titleBar.g << "," << titleBar.b;
    const Pixel strip = At(classroom, 320.0f, 430.0f);
    EXPECT_LT(strip.r + strip.g + strip.b, 200) << "the message bar's dark strip";
    std::uint8_t* classRecord = AL_SaveGetActive() + 2544;
    Task* puffin = k->carried;
    ASSERT_NE(puffin, nullptr);
    std::uint8_t* puffinRecord = AL_PetRecordOf(puffin);

    // Enrolment: the yes/no dialog answered yes, the record written at once.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(k->phase, 3) << "the yes/no dialog";
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(classRecord[20], 3);
    EXPECT_EQ(puffinRecord[132], 2) << "seat 2";
    EXPECT_EQ(static_cast<std::int8_t>(classRecord[2]), KinderLessonCode({k->slots[2].lesson, k->slots[2].part}));
    ASSERT_TRUE(FramesUntil([k] { return k->phase == 2 && k->inputDelay == 0; }, 200)) << "the notice of the enrolment";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([k] { return k->phase == 1 && k->inputDelay == 0; }, 200));

    // The finished pupil taken back: its lesson learnt, the seats closing up.
    std::uint8_t* pip = k->slots[0].record;
    std::uint8_t* dot = k->slots[1].record;
    ASSERT_NE(pip, nullptr);
    ASSERT_NE(dot, nullptr);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(k->menuChoice, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(k->phase, 3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([k] { return k->phase == 4 && k->inputDelay == 0; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(k->pupilCursor, 0);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pip[353] & 0x08, 0x08) << "lesson 3 learnt";
    EXPECT_EQ(pip[132], 0xFF) << "out of class";
    EXPECT_EQ(dot[132], 0) << "Dot moved to seat 0";
    EXPECT_EQ(puffinRecord[132], 1) << "the pet moved to seat 1";
    EXPECT_EQ(classRecord[20], 2);
    EXPECT_EQ(static_cast<std::int8_t>(classRecord[0]), 21);
    ASSERT_NE(k->carried, nullptr) << "the graduate goes along";
    ASSERT_TRUE(FramesUntil([k] { return k->phase == 2 && k->inputDelay == 0; }, 200));
    Frames(12);
    Shot("kindergarten-graduation.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([k] { return k->phase == 1 && k->inputDelay == 0; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_B);
    Frames(8);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(InRoom(1));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, 55.0f, 1.0f) << "back in front of the classroom door (entry 3)";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, 60.0f, 1.0f);
    EXPECT_EQ(ItemIconSwitch, 1) << "the bought items' strip shown again in the corridor";
    ASSERT_NE(AlgKinder.carriedPet, nullptr);
    EXPECT_EQ(AL_PetRecordOf(AlgKinder.carriedPet), pip);

    // The notice board read: two pages, each confirmed.
    ASSERT_NO_FATAL_FAILURE(Face(80.0f, 14.0f, 85.6f, 14.62f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    Frames(90);
    const std::string board = Shot("kindergarten-board.png");
    const Pixel boardGreen = At(board, 140.0f, 340.0f);
    EXPECT_GT(boardGreen.g, boardGreen.r) << boardGreen.r << "," << boardGreen.g << "," << boardGreen.b;
    // The first page in black on the light page, its marked word in blue.
    EXPECT_TRUE(AnyIn(board, 160.0f, 208.0f, 492.0f, 316.0f, [](Pixel p) { return p.r + p.g + p.b < 120; }))
        << "black text on the page";
    EXPECT_TRUE(AnyIn(board, 160.0f, 208.0f, 492.0f, 316.0f, [](Pixel p) { return p.b > 150 && p.r < 90 && p.g < 90; }))
        << "the marked word in blue";
    for (int page = 0; page < 4 && GameInputActive == 0; ++page) {
        Tap(SDL_CONTROLLER_BUTTON_A);
        FramesUntil([] { return GameInputActive == 1; }, 120);
    }
    EXPECT_EQ(GameInputActive, 1) << "the board closed and the pad given back";

    // The hall door: out through the hall, walking away to the lobby.
    ASSERT_NO_FATAL_FAILURE(Face(0.0f, -12.0f, 0.0f, -24.0f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(0));
    EXPECT_EQ(AlgKinder.currentValue, 1) << "the hall going out";
    ASSERT_TRUE(InArea(AreaLobby)) << "walked out of the kindergarten";
    watch_ = nullptr;
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{0, 1, 3, 1, 0})) << "hall, corridor, classroom, corridor, hall";
    EXPECT_TRUE(fadesFull);
    ASSERT_NE(kinderPet, nullptr) << "the pet came along";
    EXPECT_NE(kinderRecord, record) << "the graduate, not the enrolled pet, came out";
    EXPECT_EQ(GardenPreviousArea, AreaKinder);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 1) << "carried into the lobby";

    // The hall: the sand path under the player, the brick front beyond.
    const Pixel path = At(hall, 320.0f, 460.0f);
    EXPECT_GT(path.r, path.b) << path.r << "," << path.g << "," << path.b;
    ASSERT_TRUE(halfFade);
    const Pixel dark = At(fadeShot, 40.0f, 30.0f);
    EXPECT_LT(dark.r + dark.g + dark.b, 200) << "the fade darkens the screen";
}

} // namespace
} // namespace headlesskinder
