// The kindergarten entered headless the way the game enters it: stage 90 with
// the kept sample garden, player 1 carrying the garden's pet out of the neutral
// garden and asking for the kindergarten through module hook slot 8. The hall
// sends the player to the classroom and then to the fortune teller, each
// switch behind the fade; back in the hall the player gets the pet back, and
// the hall sends the player to the lobby with it. A picture shows the
// kindergarten at half fade during a room switch.
#include "src/Lumo/Lumo.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesskinder {
namespace {

class HeadlessKindergarten : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        SaveSlotSelected = -1;
        GardenEntrySelector = 0;
        GardenLoaded = 0;
        GardenCurrentArea = GardenPreviousArea = GardenNextArea = AreaNone;
        CarryPetRecord = nullptr;
        CarryObjectCategory = -1;
        CarryObjectValue = 0;
        AL_LoadRunning = AL_SaveRunning = AL_SaveRequest = AL_GardenFileDamaged = 0;
        AlgKinder = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    bool InArea(std::int32_t area) {
        return FramesUntil([area] { return GardenCurrentArea == area && GameState == StatePlay; }, 900);
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(HeadlessKindergarten, TheHallTheClassroomTheFortuneTellerAndBackToTheLobby) {
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = false;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(InArea(AreaLobby));
    ASSERT_NE(AL_LinkManager, nullptr) << "the link manager lives for the whole visit";
    ASSERT_TRUE(ModuleHookTable[8]);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(InArea(AreaNeut));
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(pet, nullptr);
    std::uint8_t* record = AL_PetRecordOf(pet);
    PlayerCharacterWorks[0]->heldObject = pet;
    ModuleHookTable[8](AreaKinder);
    ASSERT_TRUE(InArea(AreaKinder));
    EXPECT_EQ(GardenPreviousArea, AreaNeut);

    // The visit: rooms in order, the fade of each switch, the half-fade picture.
    std::vector<std::int32_t> rooms{AlgKinder.currentRoom};
    const std::string shot = (tree_.root() / "kindergarten-fade.png").string();
    bool pictured = false, handedBack = false, fadesFull = false;
    Task* kinderPet = nullptr;
    std::uint8_t* kinderRecord = nullptr;
    // A white panel in the lower left, drawn before the fade: the fade darkens it.
    Task* probe = TaskCreate(5, EmptyFunc, "FadeProbe");
    ASSERT_NE(probe, nullptr);
    probe->display = [](Task*) { AL_DrawRectColor(0xFFFFFFFFu, 0.0f, 320.0f, 200.0f, 480.0f, -1.5f); };
    int frames = 0;
    while (GardenCurrentArea == AreaKinder && frames++ < 2000) {
        Frames(1);
        if (GardenCurrentArea != AreaKinder) break;
        if (AlgKinder.carriedPet) {
            kinderPet = AlgKinder.carriedPet;
            kinderRecord = AL_PetRecordOf(kinderPet);
        }
        if (rooms.back() != AlgKinder.currentRoom) rooms.push_back(AlgKinder.currentRoom);
        fadesFull = fadesFull || AlgKinder.fadeLevel == 255;
        if (!pictured && (AlgKinder.flags & KinderFading) && AlgKinder.fadeLevel >= 120 && AlgKinder.fadeLevel < 135) {
            ScreenshotRequestPath = shot;
            pictured = true;
        }
        if (kinderPet && PlayerCharacterWorks[0] &&
            (PlayerCharacterWorks[0]->heldObject == kinderPet || PlayerCharacterWorks[0]->receivedObject == kinderPet) &&
            !(AlgKinder.flags & KinderSuspended) && rooms.size() >= 5)
            handedBack = true;
    }
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{0, 3, 0, 8, 0})) << "hall, classroom, hall, fortune teller, hall";
    EXPECT_TRUE(fadesFull);
    ASSERT_NE(kinderPet, nullptr) << "the pet came along";
    EXPECT_EQ(kinderRecord, record);
    EXPECT_TRUE(handedBack) << "the pet back in player 1's hands";
    ASSERT_TRUE(InArea(AreaLobby)) << "the hall sent the player to the lobby";
    EXPECT_EQ(GardenPreviousArea, AreaKinder);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 1) << "carried into the lobby";
    EXPECT_NE(AL_LinkManager, nullptr);
    EXPECT_EQ(AL_LinkManagerTakeItem(), 0xF0) << "no handheld on this machine";

    ASSERT_TRUE(pictured);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "kindergarten-fade.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // The white panel half darkened by the fade, grey and even.
    const stbi_uc* p = pixels + ((h - h / 16) * w + w / 16) * 4;
    EXPECT_GT(p[0], 100) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    EXPECT_LT(p[0], 150) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    EXPECT_EQ(p[0], p[2]);
    // Above it the screen stays dark: the fade only darkens.
    const stbi_uc* q = pixels + ((h / 16) * w + w / 16) * 4;
    EXPECT_LT(q[0] + q[1] + q[2], 30);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlesskinder
