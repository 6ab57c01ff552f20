// The race entrance played headless the way the game enters it: stage 90 at
// the lobby, the stadium, whose race item leads into the entrance (area 5).
// After the fly-in player 1 picks the beginner race, the first pet and course
// 0 at level 0; the elevator rises, the eight racers walk out, and A requests
// the race (area 4). Pictures of the pet selection show the pets and the
// parameter window's figures, emblem and badge; one of the course list shows
// the list and the information window with the chosen pet. A second run backs out with B to the neutral garden.
#include "src/Camera/Camera.h"
#include "src/Lumo/Entrance.h"
#include "src/Lumo/LumoSelect.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <array>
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
    // A picture of the next frame, read back (and kept when ODYSSA2_KEEP_PICTURES names a folder).
    struct Shot {
        int w = 0, h = 0;
        stbi_uc* pixels = nullptr;
        ~Shot() { stbi_image_free(pixels); }
        // The red, green and blue of a point of the 640 x 480 screen.
        std::array<int, 3> At(float x, float y) const {
            const stbi_uc* p = pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
            return {p[0], p[1], p[2]};
        }
    };
    void Capture(const char* name, Shot& shot) {
        const std::string path = (tree_.root() / name).string();
        ScreenshotRequestPath = path;
        FramesUntil([] { return false; }, 1);
        int n = 0;
        shot.pixels = stbi_load(path.c_str(), &shot.w, &shot.h, &n, 4);
        ASSERT_NE(shot.pixels, nullptr);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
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
        // The frame of the entrance master's set-up: its view angles stand in the camera block.
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaEntranceInside && EntranceGateTask; }, 900));
        EXPECT_EQ(CameraBlocks[0].fov, AreaViewAngleEntrance);
        EXPECT_EQ(CameraBlocks[0].fovTarget, AreaViewAngleTarget);
        ASSERT_TRUE(InArea(AreaEntranceInside)) << "the stadium's race item";
        ASSERT_NE(EntranceElevatorTask, nullptr);
        // The intro camera is player 1's top camera level and runs the fly-in.
        ASSERT_GT(EntranceCameraLevel, 0);
        EXPECT_EQ(CameraTopLevel(0), EntranceCameraLevel);
        EXPECT_EQ(CameraBlocks[0].modes[EntranceCameraLevel].function, &AL_EntranceCameraFunc);
        // The fly-in; A once it may be skipped.
        ASSERT_TRUE(Until([] { return EntranceCameraState.frames > 40; }, 200));
        EXPECT_GT(CameraViews[0]->pos.y, 8.0f) << "the eye rises from 8";
        EXPECT_NEAR(CameraViews[0]->pos.z, 124.0f, 0.5f) << "before it flies in";
        // Player 1 walks in from z 110 in the walk pose at the walk-in pace.
        ASSERT_NE(PlayerTaskWorks[0], nullptr);
        EXPECT_LT(PlayerTaskWorks[0]->position.z, 110.0f);
        EXPECT_GT(PlayerTaskWorks[0]->position.z, 60.0f);
        EXPECT_EQ(PlayerTaskWorks[0]->mode, 18) << "the walk-in pose";
        ASSERT_NE(PlayerCharacterWorks[0], nullptr);
        EXPECT_FLOAT_EQ(PlayerCharacterWorks[0]->motionSpeed, 0.364f);
        ASSERT_TRUE(Until([] { return EntranceCameraState.frames > 70; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(Until([] { return ManagerState() == 3; }, 600)) << "the race-kind list waits for input";
        // The skip's final view, looking at the counter.
        EXPECT_NEAR(CameraViews[0]->pos.y, 11.5f, 0.01f);
        EXPECT_NEAR(CameraViews[0]->pos.z, -33.0f, 0.01f);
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
    std::uint8_t* puffin = AL_PetList[24 * AL_SaveActiveIndex()];
    ASSERT_NE(puffin, nullptr) << "a pet on page 1";
    ASSERT_EQ(puffin[PetOff::Type], PetTypeChild);
    // Skill levels and points for the parameter window's rows: level 47 and
    // points 8,000 (a full red bar) in the first row.
    for (int r = 0; r < 5; ++r) {
        puffin[PetOff::SkillLevel + r] = static_cast<std::uint8_t>(47 - 9 * r);
        PetPut16(puffin, PetOff::SkillPoints + 2 * static_cast<std::size_t>(r), static_cast<std::uint16_t>(8000 - 1500 * r));
    }
    FramesUntil([] { return false; }, 20);
    const auto holds = [](const Shot& shot, const char* what, float x, float y, bool (*test)(const std::array<int, 3>&)) {
        const auto c = shot.At(x, y);
        EXPECT_TRUE(test(c)) << what << " at (" << x << ", " << y << "): " << c[0] << ", " << c[1] << ", " << c[2];
    };
    const auto cyan = [](const std::array<int, 3>& c) { return c[0] < 90 && c[1] > 180 && c[2] > 180; };
    const auto gold = [](const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 160 && c[2] < 150 && c[2] > 60; };
    const auto petBlue = [](const std::array<int, 3>& c) { return c[0] < 130 && c[1] > 100 && c[2] > 150; };
    {
        // The selection window's frame (its light blue rim), the cursor on the
        // first cell and the parameter window's frame (its violet rim), in the
        // entrance's skin; the pet of the first cell stands in the window and
        // again, larger, in the parameter window beside it, which shows its
        // kind's emblem (a child's: no badge) and the level of each skill in
        // two cyan figures.
        Shot shot;
        ASSERT_NO_FATAL_FAILURE(Capture("entrance_pets.png", shot));
        const auto rim = shot.At(80, 330), cursor = shot.At(100, 230), param = shot.At(316, 250);
        EXPECT_GT(rim[2], 230) << "the selection window's rim";
        EXPECT_GT(rim[1], 200);
        EXPECT_GT(cursor[0], 230) << "the cursor in the race kinds' tint";
        EXPECT_LT(cursor[1], 170);
        EXPECT_GT(param[2], 220) << "the parameter window's rim";
        EXPECT_GT(param[0], param[1] + 30);
        holds(shot, "the pet in the first cell", 100, 255, petBlue);
        holds(shot, "the pet in the parameter window", 540, 180, petBlue);
        holds(shot, "the child's emblem", 376, 180, gold);
        EXPECT_EQ(AL_LumoParamBadge(PetTypeChild), -1);
        // Row 0's level 47: the 4's upright and the 7's top bar.
        holds(shot, "the level's tens", 387, 226, cyan);
        holds(shot, "the level's units", 399, 216, cyan);
    }
    {
        // An adult's kind (8) shows the first badge beside its emblem (32).
        puffin[PetOff::Type] = 8;
        Shot shot;
        ASSERT_NO_FATAL_FAILURE(Capture("entrance_pets_badge.png", shot));
        puffin[PetOff::Type] = PetTypeChild;
        holds(shot, "kind 8's emblem", 376, 174, gold);
        holds(shot, "kind 8's badge", 402, 176, gold);
    }
    {
        // On the back item the parameter window lets its pet go and shows its
        // rows at level 00; the back item's cursor stands under the window.
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        ASSERT_EQ(LumoSelectMenu->row, 2);
        Shot shot;
        ASSERT_NO_FATAL_FAILURE(Capture("entrance_pets_back.png", shot));
        holds(shot, "the back item's cursor", 277, 380,
              [](const std::array<int, 3>& c) { return c[0] > 140 && c[1] < 110 && c[2] > 100; });
        EXPECT_FALSE(petBlue(shot.At(540, 180))) << "the parameter window's pet has gone";
        holds(shot, "level 00's left stroke", 382, 222, cyan);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
        for (int i = 0; i < 3; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        ASSERT_EQ(LumoSelectMenu->row, 0);
        ASSERT_EQ(LumoSelectMenu->column, 0);
    }
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([] { return ManagerState() == 18; }, 600)) << "the course list";
    ASSERT_EQ(RaceChoice.entrants[0], AL_PetList[24 * AL_SaveActiveIndex()]);
    EXPECT_EQ(EntranceMenu->rowCount, 4);
    FramesUntil([] { return false; }, 60);

    {
        Shot shot;
        ASSERT_NO_FATAL_FAILURE(Capture("entrance_courses.png", shot));
        const auto button = shot.At(60.0f, 168.0f);
        EXPECT_GT(button[0], 180) << "the highlighted first course";
        EXPECT_GT(button[1], 140);
        const auto other = shot.At(176.0f, 208.0f);
        EXPECT_GT(other[0], 150) << "the second course in the beginner tint";
        EXPECT_LT(other[1], 150);
        // The information window: its frame's rim and body, the panels' bodies
        // and title tabs, the course map on its background under the strip in
        // the race kind's colour; the title plates' bands in their colours.
        struct Probe {
            const char* what;
            float x, y;
            bool (*holds)(const std::array<int, 3>&);
        };
        const Probe probes[] = {
            {"the frame's light blue rim", 379, 236, [](const std::array<int, 3>& c) { return c[2] > 230 && c[1] > 170; }},
            {"the frame's deep blue body", 496, 236, [](const std::array<int, 3>& c) { return c[2] > c[0] + 80; }},
            {"the pet panel's orange tab", 440, 108,
             [](const std::array<int, 3>& c) { return c[0] > 220 && c[1] > 130 && c[1] < 200 && c[2] < 100; }},
            {"the record panel's gold tab", 440, 186, [](const std::array<int, 3>& c) { return c[0] > 230 && c[1] > 180 && c[2] < 110; }},
            {"the pet panel's body", 540, 112, [](const std::array<int, 3>& c) { return c[2] > 170 && c[0] < 120; }},
            {"the chosen pet in its panel", 572, 155, [](const std::array<int, 3>& c) { return c[0] < 130 && c[1] > 100 && c[2] > 150; }},
            {"the map's green background", 460, 280, [](const std::array<int, 3>& c) { return c[1] > c[0] + 20 && c[1] > c[2]; }},
            {"the map panel's strip in the beginner colour", 420, 270,
             [](const std::array<int, 3>& c) { return c[0] > 220 && c[1] > 90 && c[1] < 160; }},
            {"the left plate's band in the beginner colour", 200, 83, [](const std::array<int, 3>& c) { return c[0] > c[1] + 40 && c[0] > c[2] + 40; }},
            {"the right plate's band in the course level's gold", 300, 119,
             [](const std::array<int, 3>& c) { return c[0] > c[2] + 70 && c[1] > c[2] + 50; }},
        };
        for (const Probe& p : probes) {
            const auto c = shot.At(p.x, p.y);
            EXPECT_TRUE(p.holds(c)) << p.what << " at (" << p.x << ", " << p.y << "): " << c[0] << ", " << c[1] << ", " << c[2];
        }
    }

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
    // Player 1 has reached the counter and stands there.
    ASSERT_TRUE(Until([] { return PlayerTaskWorks[0] && PlayerTaskWorks[0]->position.z <= -30.0f; }, 400));
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(EntranceMenu->row, EntranceMenu->kindCount) << "B puts the cursor on the exit";
    EXPECT_GE(PlayerTaskWorks[0]->position.z, -30.6f) << "the walk-in stops at the counter";
    Tap(SDL_CONTROLLER_BUTTON_B);
    // The neutral master's set-up frame: the gardens' view angles; the entrance camera's level is given back.
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaNeut && AL_NormalCameraTask; }, 900));
    EXPECT_EQ(CameraBlocks[0].fov, AreaViewAngleWide);
    EXPECT_EQ(CameraBlocks[0].fovTarget, AreaViewAngleTarget);
    EXPECT_EQ(EntranceCameraLevel, -1);
    for (int level = 1; level < 16; ++level)
        EXPECT_NE(CameraBlocks[0].modes[level].function, &AL_EntranceCameraFunc) << "level " << level;
    ASSERT_TRUE(InArea(AreaNeut));
    EXPECT_EQ(GardenPreviousArea, AreaEntranceInside);
    EXPECT_EQ(EntranceMenu, nullptr);
}

} // namespace
} // namespace headlessgardenentrance
