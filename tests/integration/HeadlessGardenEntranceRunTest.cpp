// The race entrance played headless the way the game enters it: stage 90 at
// the lobby, the stadium, whose race item leads into the entrance (area 5).
// After the fly-in player 1 picks the beginner race, the first pet and course
// 0 at level 0; the elevator rises, the eight racers walk out, and A requests
// the race (area 4). A picture of the course list shows the list and the
// information window. A second run backs out with B to the neutral garden.
#include "src/Lumo/Entrance.h"
#include "src/Lumo/LumoSelect.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace headlessgardenentrance {
namespace {

class HeadlessGardenEntrance : public odytest::GardenRun {
protected:
    // A picture kept for a look when ODYSSA2_KEEP_PICTURES names a folder.
    void KeepPicture(const char* name) {
        const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES");
        if (!keep) return;
        ScreenshotRequestPath = (std::filesystem::path(keep) / name).string();
        FramesUntil([] { return false; }, 1);
    }
    static int ManagerState() { return EntranceMenu && EntranceMenu->manager ? EntranceMenu->manager->work->mode : -1; }
    // From the lobby to the stadium, whose first item is the race.
    void EnterTheEntrance(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_GATES", nullDevice));
        ASSERT_TRUE(InArea(AreaLobby));
        ASSERT_NE(ModuleHookTable[8], nullptr);
        ModuleHookTable[8](AreaStadium);
        ASSERT_TRUE(InArea(AreaStadium));
        ASSERT_TRUE(Until([] { return CaveMenuWorkPtr != nullptr; }, 60));
        FramesUntil([] { return false; }, 60);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(InArea(AreaEntranceInside)) << "the stadium's race item";
        ASSERT_NE(EntranceElevatorTask, nullptr);
        ASSERT_NE(EntranceGateTask, nullptr);
        // The fly-in; A once it may be skipped.
        ASSERT_TRUE(Until([] { return EntranceCameraState.frames > 70; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return ManagerState() == 3; }, 600)) << "the race-kind list waits for input";
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF_GATES"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(HeadlessGardenEntrance, FromTheCounterToTheRace) {
    ASSERT_NO_FATAL_FAILURE(EnterTheEntrance(false));
    EXPECT_EQ(EntranceMenu->kindCount, AL_EntranceKindCount(0));
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return LumoSelectPhase == 1 && LumoSelectWindowReady; }, 600)) << "the pet selection";
    EXPECT_EQ(RaceChoice.kind, RaceBeginner);
    ASSERT_NE(AL_PetList[24 * AL_SaveActiveIndex()], nullptr) << "a pet on page 1";
    FramesUntil([] { return false; }, 20);
    KeepPicture("entrance_pets.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return ManagerState() == 18; }, 600)) << "the course list";
    ASSERT_EQ(RaceChoice.entrants[0], AL_PetList[24 * AL_SaveActiveIndex()]);
    EXPECT_EQ(EntranceMenu->rowCount, 4);
    FramesUntil([] { return false; }, 60);

    const std::string shot = (tree_.root() / "entrance_courses.png").string();
    ScreenshotRequestPath = shot;
    FramesUntil([] { return false; }, 1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    const auto at640 = [&](float x, float y) {
        return pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
    };
    const stbi_uc* button = at640(60.0f, 168.0f);
    EXPECT_GT(button[0], 180) << "the highlighted first course";
    EXPECT_GT(button[1], 140);
    const stbi_uc* other = at640(176.0f, 208.0f);
    EXPECT_GT(other[0], 150) << "the second course in the beginner tint";
    EXPECT_LT(other[1], 150);
    const stbi_uc* frame = at640(611.0f, 236.0f);
    EXPECT_GT(frame[2], frame[0]) << "the information window's frame";
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "entrance_courses.png",
                                   std::filesystem::copy_options::overwrite_existing);

    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return ManagerState() == 22; }, 600)) << "the race confirmed";
    EXPECT_EQ(RaceChoice.course, 0);
    EXPECT_EQ(RaceChoice.level, 0);
    int racers = 0;
    for (std::uint8_t* e : RaceChoice.entrants) racers += e != nullptr;
    EXPECT_EQ(racers, 8);
    ASSERT_TRUE(Until([] { return EntranceElevatorTask && EntranceElevatorTask->work->scale.y > -8.0f; }, 900));
    for (Task* pet : EntranceElevatorPets) {
        if (!pet || !pet->work) continue;
        EXPECT_NEAR(pet->work->position.y, EntranceElevatorTask->work->scale.y, 1.0f) << "the racers ride the platform";
    }
    ASSERT_TRUE(Until([] { return EntranceElevatorTask && EntranceElevatorTask->work->mode == 3; }, 900))
        << "the elevator rises and lands";
    ASSERT_TRUE(Until([] { return EntranceGateTask && EntranceGateTask->work->mode != 0; }, 700))
        << "the gate opens 600 frames after the landing";
    int out = 0;
    for (Task* pet : EntranceElevatorPets)
        if (pet && pet->work && pet->work->position.z < -85.0f) ++out;
    EXPECT_GE(out, 6) << "the racers walk out toward their places on the arc";
    ASSERT_TRUE(Until([] { return EntranceGateTask->work->mode == 2; }, 120)) << "the gate stands open";
    KeepPicture("entrance_lift.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return GardenNextArea == AreaRace; }, 60)) << "A requests the race";
    EXPECT_EQ(GardenPreviousArea, AreaEntranceInside);
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaRace && ALR_MasterTask != nullptr; }, 900))
        << "the race starts with the entrance's choice";
    EXPECT_EQ(ALR_Result.racers, 8u);
    EXPECT_EQ(ALR_CurrentCourse, 0u);
}

TEST_F(HeadlessGardenEntrance, BackingOutLeadsToTheNeutralGarden) {
    ASSERT_NO_FATAL_FAILURE(EnterTheEntrance(true));
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(EntranceMenu->row, EntranceMenu->kindCount) << "B puts the cursor on the exit";
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(InArea(AreaNeut));
    EXPECT_EQ(GardenPreviousArea, AreaEntranceInside);
    EXPECT_EQ(EntranceMenu, nullptr);
}

} // namespace
} // namespace headlessgardenentrance
