#pragma once
// Headless runs in the garden (stage 90). A run that ends inside the garden
// never runs the garden's end, so what a visit leaves in the game's globals is
// given back here: the next run starts as a fresh program's first visit.
#include "src/Lumo/Entrance.h"
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoServices.h"
#include "src/Lumo/Race.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace odytest {

class GardenRun : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        character_[0] = PlayerCharacter[0];
        character_[1] = PlayerCharacter[1];
        mission_ = MissionNumber;
        inputWay_[0] = InputWay[0];
        inputWay_[1] = InputWay[1];
        saveBlock_ = SaveBlockLive;
        emblemsShown_ = EmblemCountShown;
        // Creatures a stage run before caught are delivered on a garden's
        // entry: a visit starts with none.
        std::memset(ExtraRecords, 0, sizeof ExtraRecords);
    }
    void TearDown() override {
        HeadlessGame::TearDown();
        AL_SaveClockSet(nullptr);
        // The garden plays as its own character and mission, and a run's pad
        // makes the prompts the pad's.
        PlayerCharacter[0] = character_[0];
        PlayerCharacter[1] = character_[1];
        MissionNumber = mission_;
        InputWay[0] = inputWay_[0];
        InputWay[1] = inputWay_[1];
        // A visit's marks and emblems stay with its run.
        SaveBlockLive = saveBlock_;
        EmblemCountShown = emblemsShown_;
        PauseForbidden = 0;
        SaveSlotSelected = -1;
        GardenEntrySelector = 0;
        GardenLoaded = 0;
        GardenCurrentArea = GardenPreviousArea = GardenNextArea = AreaNone;
        CarryPetRecord = nullptr;
        CarryObjectCategory = -1;
        CarryObjectValue = 0;
        AL_LoadRunning = AL_SaveRunning = AL_SaveRequest = AL_GardenFileDamaged = 0;
        OtherGardenLoaded = OtherGardenPresent = OtherGardenChanged = 0;
        RaceChoice = {};
        RacePlayerCount = 0;
        LumoSelectPhase = 0;
        for (std::uint8_t*& p : LumoSelectChosen) p = nullptr;
        EntranceCameraState = {};
        AL_MarketStock = {};
        AL_PurchaseQueue = {};
        std::memset(ExtraRecords, 0, sizeof ExtraRecords);
        AL_BallInWater = AL_BallFast = 0;
        OdekakePet = {};
        OdekakeReturnFlag = 0;
        OdekakeControlEnabled = 1;
        AlgKinder = {};
        // What the garden module's end would give back.
        ModuleHookTable.Clear();
        AL_AlwaysRunList = {};
        LumoMainTask = nullptr;
        ItemIconTask = nullptr;
        HudVisible = HudLivesShown = HudRingsShown = 1;
    }
    // The file windows stay up for a second of the save clock: counted in
    // frames, a busy machine's slow frames do not shorten it.
    static void FrameSaveClock() {
        AL_SaveClockSet([] { return static_cast<std::uint32_t>(GameFrameCount * 50u / 3u); });
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    bool Until(const std::function<bool()>& done, int limit) { return FramesUntil(done, limit); }
    bool InArea(std::int32_t area) {
        return FramesUntil([area] { return GardenCurrentArea == area && GameState == StatePlay; }, 900);
    }
    // The kindergarten's room shown, its fade over.
    bool InRoom(std::int32_t room) {
        return FramesUntil([room] { return AlgKinder.currentRoom == room && AlgKinder.fadeLevel == 0; }, 900);
    }
    // Player 1 put at (x, z) facing the point (tx, tz) the way the kindergarten
    // corridor's door test measures it.
    static void Face(float x, float z, float tx, float tz) {
        TaskWork* player = PlayerTaskWorks[0];
        ASSERT_NE(player, nullptr);
        player->position.x = x;
        player->position.z = z;
        const auto a = static_cast<std::int32_t>(std::atan2(x - tx, z - tz) * 65536.0f / 6.2831853f);
        player->rotation[1] = (0xC000 - a) & 0xFFFF;
    }
    // Stage 90 entered as the game enters it, on the first save slot (so the
    // garden file is kept); `save` (a garden file the tree holds under its own
    // name) becomes the garden file first.
    void StartTheGarden(GameTree& tree, const char* save, bool nullDevice, int selector = 0) {
        if (save) std::filesystem::rename(tree.saveFolder() / save, tree.saveFolder() / "TAVIK2B__ALF");
        GardenEntrySelector = static_cast<std::uint8_t>(selector);
        HeadlessControls controls;
        controls.stage = 90;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SaveSlotSelected = 0;
    }
    // From the lobby through the neutral garden, where player 1 takes the
    // garden's first object of `category`, into `area` with it in hand.
    // `record` takes a pet's record while its garden task still lives (the
    // task goes with the area it was made in).
    void CarryFromTheGarden(std::int32_t category, std::int32_t area, Task** carried = nullptr,
                            std::uint8_t** record = nullptr) {
        ASSERT_TRUE(InArea(AreaLobby));
        ASSERT_TRUE(ModuleHookTable[8]);
        ModuleHookTable[8](AreaNeut);
        ASSERT_TRUE(InArea(AreaNeut));
        Task* thing = ALW_GetTask(category, 0);
        ASSERT_NE(thing, nullptr);
        if (carried) *carried = thing;
        if (record) *record = AL_PetRecordOf(thing);
        PlayerCharacterWorks[0]->heldObject = thing;
        ModuleHookTable[8](area);
        ASSERT_TRUE(InArea(area));
    }
private:
    std::int32_t character_[2]{};
    std::int8_t mission_ = 0;
    std::int32_t inputWay_[2]{};
    SaveBlock saveBlock_{};
    std::uint16_t emblemsShown_ = 0;
};

} // namespace odytest
