// The garden's areas: names by area number and the entry selector, the lobby's
// variant by the garden flags, the starter pets, a garden's population with a
// carried pet, what AL_ChangeStage carries and forgets, and the always-run list.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/PlayerSupport.h"

#include <algorithm>
#include <cstring>

namespace {

using lumotest::Garden;

TEST_F(Garden, AreaModulesAndTheEntrySelector) {
    const struct {
        std::int32_t area;
        const char* name;
    } cases[] = {{1, "LumoStgNeut"},  {2, "LumoStgHero"},      {3, "LumoStgDark"},    {4, "LumoStgRace"},
                 {5, "LumoStgEntrance"}, {6, "LumoStgKinder"}, {7, "LumoStgLobby"},   {8, "LumoStgEntrance"},
                 {9, "LumoStgStadium"}, {10, "LumoStgKarate"}, {11, "LumoStgKarate"}, {12, "LumoStgOdekake"},
                 {0, "LumoStgLobby"},   {13, "LumoStgLobby"},  {-1, "LumoStgLobby"}};
    // Numbers outside 1 to 12, here 0, 13 and -1, fall back to the lobby's name. Areas 5 and 8
    // share a name, and so do 10 and 11, so a name alone does not tell the area number.
    for (const auto& c : cases) EXPECT_STREQ(AL_AreaModuleName(c.area), c.name) << c.area;
    EXPECT_EQ(AL_EntryArea(0), AreaLobby);
    EXPECT_EQ(AL_EntryArea(1), AreaEntrance);
    EXPECT_EQ(AL_EntryArea(2), AreaKarate);
    EXPECT_EQ(AL_EntryArea(-3), AreaLobby);
    int found = 0;
    for (const AreaModuleRow& row : AL_AreaModuleTable)
        for (const auto& c : cases) found += std::strcmp(row.name, c.name) == 0 && c.area == 1;
    EXPECT_EQ(found, 1);
    int sounds = 0;
    EXPECT_STREQ(AL_AreaBankName(2, &sounds), "bank12_h_garden.mpb");
    EXPECT_EQ(sounds, 9);
    EXPECT_STREQ(AL_AreaBankName(12, &sounds), "bank12_n_garden.mpb");
    EXPECT_STREQ(AL_CharacterBankName(5), "lumo_chara_gz.mlt");
    EXPECT_STREQ(AL_CharacterBankName(7), "lumo_chara_tn.mlt");
}

// The rows show which bits win: 0x04 alone gives 1 and adding 0x02 changes nothing, 0x10 gives 2,
// 0x40 gives 3, and 0x10 with 0x40 gives 4. In 0x54 the 0x04 bit is outweighed by that pair.
TEST_F(Garden, TheLobbyVariantFollowsTheGardenFlags) {
    const struct {
        std::uint32_t flags;
        int variant;
    } cases[] = {{0, 0}, {0x04, 1}, {0x06, 1}, {0x10, 2}, {0x40, 3}, {0x50, 4}, {0x54, 4}};
    for (const auto& c : cases) {
        // AL_LobbyVariant takes no argument, so the flags have to be put into the active garden's
        // save block before each call.
        GardenPut32(AL_SaveGetActive() + GardenOff::Flags, c.flags);
        EXPECT_EQ(AL_LobbyVariant(), c.variant) << c.flags;
    }
}

TEST_F(Garden, StartersFillFreeRecordsAndKeepPetsOfClosedGardens) {
    // A pet living in the closed hero garden stays; the starters take free records.
    std::uint8_t* hero = AL_PetRecord(0, 0);
    hero[PetOff::Type] = 5;
    hero[PetOff::Garden] = 2;
    hero[PetOff::Presence] = 255;
    AL_SeedStarterPets();
    EXPECT_EQ(AL_PetRecord(0, 0)[PetOff::Type], 5);
    // Four starters were added: two in garden 1, one in garden 2 and one in garden 3. Garden 2
    // counts 2 because the pet set up above still lives there beside its starter.
    EXPECT_EQ(AL_CountPetsInGarden(1), 2);
    EXPECT_EQ(AL_CountPetsInGarden(2), 2);
    EXPECT_EQ(AL_CountPetsInGarden(3), 1);
    AL_PetListBuild(0);
    // Each garden has eight places in the list, so index 8 is the first place of garden 2. Index 0
    // stays null in this mode because garden 1 holds nothing but eggs.
    EXPECT_EQ(AL_PetList[8], hero) << "mode 0 lists pets, not eggs";
    EXPECT_EQ(AL_PetList[0], nullptr);
    AL_PetListBuild(3);
    EXPECT_NE(AL_PetList[0], nullptr) << "mode 3 lists eggs";
}

TEST_F(Garden, ANewGardenPopulatesTwoEggsInTheNeutralGarden) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;
    AL_GardenPopulate();
    EXPECT_EQ(ALW_Counts[ALW_Egg], 2);
    GardenCurrentArea = AreaHero;
    // The neutral garden's objects and tasks are dropped before the second population. Otherwise
    // its two eggs could still be in the count and hide the single egg of the hero garden.
    ALW_Clear();
    TaskFreeAll();
    AL_GardenPopulate();
    EXPECT_EQ(ALW_Counts[ALW_Egg], 1);
}

TEST_F(Garden, APetCarriedIntoAFullGardenMovesOneOut) {
    // Eight pets are as many as a garden holds, so garden 1 is full before the ninth record
    // arrives as the carried pet.
    for (int i = 0; i < 8; ++i) {
        std::uint8_t* pet = AL_PetRecord(0, i);
        pet[PetOff::Type] = 3;
        pet[PetOff::Garden] = 1;
        pet[PetOff::Presence] = 255;
    }
    std::uint8_t* carried = AL_PetRecord(0, 8);
    carried[PetOff::Type] = 3;
    carried[PetOff::Garden] = 2;
    carried[PetOff::Presence] = 255;
    CarryPetRecord = carried;
    GardenCurrentArea = AreaNeut;
    AL_GardenPopulate();
    EXPECT_EQ(AL_CountPetsInGarden(1), 7);
    // The nine records are still accounted for, seven in garden 1 and two elsewhere: the carried
    // one, and the one that made room for it. The sum is compared because the test does not fix
    // which of the two gardens receives the displaced pet.
    EXPECT_EQ(AL_CountPetsInGarden(2) + AL_CountPetsInGarden(3), 2);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 7) << "the one that moved out is not made";
}

TEST_F(Garden, ChangingAreasCarriesAPetAndForgetsItOnTheRaceCourse) {
    AL_SaveNewGarden();
    GardenCurrentArea = AreaNeut;
    std::uint8_t* record = AL_PetRecord(0, 5);
    record[PetOff::Type] = 4;
    record[PetOff::Garden] = 1;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Task* pet = CreateLumo(record, 0, nullptr, at, 0);
    ASSERT_NE(pet, nullptr);
    // Carried by hand: AL_CarryLumoSave remembers it, AL_CarryLumoRestore makes it
    // again and forgets it.
    AL_CarryLumoSave(pet);
    EXPECT_EQ(CarryPetRecord, record);
    // The area is set before the restore because the pet's flags depend on it: bit 0x2000 is
    // expected in the lobby, while a pet restored in the neutral garden lacks it.
    GardenCurrentArea = AreaLobby;
    Task* again = AL_CarryLumoRestore();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AL_PetWorkOf(again)->record, record);
    EXPECT_NE(AL_PetWorkOf(again)->flags & 0x2000u, 0u) << "a pet in the lobby";
    EXPECT_EQ(CarryPetRecord, nullptr);
    // Any area change but to area 13 forgets a carried pet first.
    CarryPetRecord = record;
    AL_ChangeStage(AreaRace);
    EXPECT_EQ(CarryPetRecord, nullptr);
    EXPECT_EQ(GardenNextArea, AreaRace);
    // The previous area is taken from the current one, which is still the lobby here.
    // AL_ChangeStage only files the request; the areas themselves are not switched within the
    // call.
    EXPECT_EQ(GardenPreviousArea, AreaLobby);
    EXPECT_EQ(StageEndRequest, EndRestartFade);
    // The request is cleared by hand so that the next check sees a new one and not the value left
    // by the race course request.
    StageEndRequest = 0;
    // Requesting the current area keeps previous and next.
    GardenCurrentArea = AreaNeut;
    GardenPreviousArea = AreaLobby;
    GardenNextArea = AreaNeut;
    AL_ChangeStage(AreaNeut);
    EXPECT_EQ(GardenPreviousArea, AreaLobby);
    EXPECT_EQ(StageEndRequest, EndRestartFade);
    StageEndRequest = 0;
}

// Player 1 holding a pet out of garden 1 into the lobby and back: remembered on
// the way out, made again in the player's hands on arrival (and not by the
// garden's population), forgotten when carried onto the race course or the
// inner entrance.
TEST_F(Garden, APetCarriedFromGardenOneToTheLobbyAndBack) {
    AL_SaveNewGarden();
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    CharacterWork* hands = PlayerCharacterWorks[0];
    std::uint8_t* record = AL_PetRecord(0, 6);
    record[PetOff::Type] = 4;
    record[PetOff::Garden] = 1;
    record[PetOff::Presence] = 255;
    const float at[3] = {0.0f, 0.0f, 3.0f};
    GardenCurrentArea = AreaNeut;
    // The pet is put straight into the player's hands. AL_CarryLumoSave is not called in this
    // test, so AL_ChangeStage has to find the held pet and remember its record by itself.
    hands->heldObject = CreateLumo(record, 0, nullptr, at, 0);
    AL_ChangeStage(AreaLobby);
    EXPECT_EQ(CarryPetRecord, record) << "remembered on the way out";
    EXPECT_EQ(CarryObjectCategory, -1);
    StageEndRequest = 0;

    // These calls stand in for the restart between two areas. The pet's task is gone afterwards,
    // but CarryPetRecord survives because it points at the save record and not at the task.
    TaskFreeAll();
    MemDeferredRelease(1);
    ALW_Clear();
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    // The player was made anew, so the work pointer fetched before the restart must be fetched
    // again.
    hands = PlayerCharacterWorks[0];
    GardenCurrentArea = AreaLobby;
    Task* inHands = AL_CarryLumoRestore();
    ASSERT_NE(inHands, nullptr);
    EXPECT_EQ(hands->receivedObject, inHands) << "the player takes it";
    EXPECT_EQ(CarryPetRecord, nullptr);

    // The restore hands the pet over through receivedObject. No player code runs in this test to
    // take it from there, so it is moved to heldObject by hand before the next area change looks
    // for it.
    hands->heldObject = inHands;
    AL_ChangeStage(AreaNeut);
    EXPECT_EQ(CarryPetRecord, record);
    StageEndRequest = 0;
    TaskFreeAll();
    MemDeferredRelease(1);
    ALW_Clear();
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    GardenCurrentArea = AreaNeut;
    // The population has to run before the restore. It leaves out the carried pet while
    // CarryPetRecord is still set, and the restore clears that pointer; the two eggs counted are
    // the starters of garden 1.
    AL_GardenPopulate();
    EXPECT_EQ(ALW_Counts[ALW_Pet], 0) << "the carried pet is not populated";
    EXPECT_EQ(ALW_Counts[ALW_Egg], 2);
    Task* back = AL_CarryLumoRestore();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ALW_Counts[ALW_Pet], 1);
    EXPECT_EQ(AL_PetWorkOf(back)->flags & 0x2000u, 0u) << "only the lobby and kindergarten mark it";

    // Onto the inner entrance (5) or the race course (4) a carried pet is forgotten.
    for (std::int32_t area : {AreaEntranceInside, AreaRace}) {
        PlayerCharacterWorks[0]->heldObject = back;
        GardenCurrentArea = AreaNeut;
        AL_ChangeStage(area);
        EXPECT_EQ(CarryPetRecord, nullptr) << area;
        StageEndRequest = 0;
    }
    PlayerCharacterWorks[0]->heldObject = nullptr;
}

// The transporter's and entrance's look at a second garden: kept only with a
// good checksum and an id other than the current garden's.
TEST_F(Garden, AnotherGardenIsKeptOnlyWithAGoodChecksumAndAnotherId) {
    // A fixed seed keeps the generated garden the same from run to run, so the comparison with the
    // id written below does not depend on chance.
    AL_GardenRandomSeed(3);
    AL_SaveNewGarden();
    std::uint8_t* other = AL_SaveGetOther();
    const struct {
        bool sameId, damaged, kept;
    } cases[] = {{true, false, false}, {false, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        std::memcpy(other, AL_SaveGetActive(), GardenBlockSize);
        // Only the part of the id from its byte 4 on is replaced, so a difference there is enough
        // to make it another garden.
        if (!c.sameId) GardenPut32(other + GardenOff::GardenId + 4, 12345);
        // The order matters: the checksum is stamped after the id is changed, so the id alone
        // cannot spoil it, and the damage comes after the stamp. Stamping last would make the
        // damaged block valid again.
        AL_SaveStampChecksum(other);
        if (c.damaged) other[GardenOff::Pets + 9] ^= 0x40;
        OtherGardenLoaded = 1;
        OtherGardenPresent = 0;
        AL_OtherGardenCheck();
        EXPECT_EQ(OtherGardenLoaded, 0);
        EXPECT_EQ(OtherGardenPresent, c.kept ? 1 : 0) << c.sameId << c.damaged;
        if (!c.kept) {
            EXPECT_TRUE(std::all_of(other, other + GardenBlockSize, [](std::uint8_t b) { return b == 0; }))
                << "a refused garden is cleared";
        }
    }
}

// In story play a garden's way to the lobby leaves the garden mode at once.
TEST_F(Garden, InStoryPlayTheLobbyFromAGardenLeavesTheGarden) {
    AL_SaveNewGarden();
    // The module task has an empty function, so nothing but AL_ChangeStage can move its mode from
    // 8 to 11.
    Task* module = TaskCreateWithWork(2, "module", EmptyFunc, TaskWithWork);
    ASSERT_NE(module, nullptr);
    LumoMainTask = module;
    module->work->mode = 8;
    GardenCurrentArea = GardenNextArea = AreaHero;
    StorySequence = 1;
    CarryPetRecord = AL_PetRecord(0, 0);
    AL_ChangeStage(AreaLobby);
    StorySequence = 0;
    EXPECT_EQ(module->work->mode, 11) << "the module task leaves";
    EXPECT_EQ(GardenPreviousArea, AreaHero);
    EXPECT_EQ(GardenNextArea, AreaNone);
    EXPECT_EQ(CarryPetRecord, nullptr);
    EXPECT_EQ(StageEndRequest, 0) << "no restart";
    // The global would otherwise keep pointing at this test's task after the fixture has cleaned
    // up.
    LumoMainTask = nullptr;
}

// The cases cover an upper limit (200 becomes 110 in the neutral garden), a lower one (-20 becomes
// 0.5 in the hero garden), a height within the limits, and the lobby, where -60 is left as it is.
TEST_F(Garden, TheGardensHoldPlayerOneBetweenTheirHeightLimits) {
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    const struct {
        std::int32_t area;
        float y, expect;
    } cases[] = {{AreaNeut, 200.0f, 110.0f}, {AreaHero, -20.0f, 0.5f}, {AreaDark, 50.0f, 50.0f},
                 {AreaLobby, -60.0f, -60.0f}};
    for (const auto& c : cases) {
        GardenCurrentArea = c.area;
        PlayerTaskWorks[0]->position.y = c.y;
        AL_ClampGardenHeight();
        EXPECT_FLOAT_EQ(PlayerTaskWorks[0]->position.y, c.expect) << c.area;
    }
}

// The order of the pair counts: neutral then lobby and lobby then neutral are different points.
// With -1 as the second area the lobby still has a point but the entrance has none, and a missing
// pair is reported by a false return.
TEST_F(Garden, PlayerStartPointsByAreaPair) {
    GardenStartPoint p{};
    ASSERT_TRUE(AL_PlayerStartPoint(AreaNeut, AreaLobby, &p));
    EXPECT_FLOAT_EQ(p.x, 59.0f);
    EXPECT_EQ(p.heading, 0x5F9F);
    ASSERT_TRUE(AL_PlayerStartPoint(AreaLobby, AreaNeut, &p));
    EXPECT_FLOAT_EQ(p.z, 80.0f);
    ASSERT_TRUE(AL_PlayerStartPoint(AreaLobby, -1, &p));
    EXPECT_EQ(p.heading, 0x2000);
    EXPECT_FALSE(AL_PlayerStartPoint(AreaEntrance, -1, &p));
    EXPECT_FALSE(AL_PlayerStartPoint(AreaLobby, AreaEntrance, &p));
}

TEST_F(Garden, TheAlwaysRunListRefusesAFifthTask) {
    int runs = 0;
    // A task function is a plain pointer, so the lambda below may not capture anything. A static
    // pointer can be used without a capture and still reaches the local count.
    static int* counter = nullptr;
    counter = &runs;
    Task* tasks[5];
    for (Task*& t : tasks) t = TaskCreate(2, [](Task*) { ++*counter; }, "always");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AL_AlwaysRunAdd(tasks[i]), 1);
    EXPECT_EQ(AL_AlwaysRunAdd(tasks[4]), 0);
    EXPECT_EQ(AL_AlwaysRunList.count, 4);
    AL_AlwaysRunExec();
    // Four runs for four accepted tasks show that the refused fifth one was not kept anywhere.
    EXPECT_EQ(runs, 4);
    AL_AlwaysRunRemove(tasks[1]);
    EXPECT_EQ(AL_AlwaysRunList.count, 3);
    // Removal closes the gap and keeps the order: the task from index 2 moves to index 1. Filling
    // the hole with the last entry would have put tasks[3] there.
    EXPECT_EQ(AL_AlwaysRunList.tasks[1], tasks[2]);
    counter = nullptr;
}

} // namespace

namespace {

// Player 1's live upgrades are off in the kindergarten and the lobby and kept
// in every other area; the saved progress they come from is left alone.
TEST_F(Garden, PlayerOnesUpgradesAreOffInTheKindergartenAndTheLobby) {
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    const std::uint8_t savedFirst = PersistentState[0];
    PersistentState[0] = 1;
    const struct {
        std::int32_t area;
        std::uint32_t left;
    } cases[] = {{AreaKinder, 0u}, {AreaLobby, 0u}, {AreaNeut, 0x21u}, {AreaOdekake, 0x21u}, {AreaNone, 0x21u}};
    for (const auto& c : cases) {
        // The bits are set again on each pass, because a pass for the kindergarten or the lobby
        // leaves them at 0 and the later areas would then have nothing to keep.
        PlayerCharacterWorks[0]->upgradeBits = 0x21u;
        AL_PlayerUpgradesOff(c.area);
        EXPECT_EQ(PlayerCharacterWorks[0]->upgradeBits, c.left) << c.area;
    }
    EXPECT_EQ(PersistentState[0], 1) << "the saved progress";
    PersistentState[0] = savedFirst;
}

} // namespace
