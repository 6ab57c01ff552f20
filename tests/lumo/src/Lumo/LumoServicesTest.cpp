// The garden core's services for rooms, menus and the transporter: the
// kindergarten's room switch behind its fade, the entrance menu's plates, the
// pet select menu's input by pad scripts, and the handheld link with a fake
// device.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"
#include "src/sound/SoundBank.h"
#include "tests/support/PlayerSupport.h"

#include <cstring>
#include <vector>

namespace {

using lumotest::Garden;

// ---- The kindergarten --------------------------------------------------------------------------

// A master past its set-up, so that only the room switch runs.
class Kinder : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        master_ = TaskCreateWithWork(2, "AL_Master", AlgKinderMaster, TaskWithWork);
        ASSERT_NE(master_, nullptr);
        // The first call is made by hand so that the master does its set-up outside the scheduler.
        // Mode 4 is then forced, and from there the frames handle the room switch.
        AlgKinderMaster(master_);
        master_->work->mode = 4;
    }
    void TearDown() override {
        // The kindergarten's state and the input flag are globals, so they are reset here to keep
        // one test's room, fade or suspension out of the next.
        AlgKinder = {};
        GameInputActive = 0;
        Garden::TearDown();
    }
    void Frame() {
        TaskRunLevels();
        MemDeferredRelease(1);
    }
    // A room runs as the master's child task, so the child's function tells which room is active.
    // Null means that there is no room.
    TaskFunc Room() const { return master_->child ? master_->child->exec : nullptr; }
    Task* master_ = nullptr;
};

// The fade moves 9 per frame: after 28 frames it is 28 * 9 = 252, and the 29th step would give
// 261, so it stops at 255. The room is replaced one frame later, when the screen is fully covered.
TEST_F(Kinder, ARoomSwitchFadesOutOver29FramesAndStartsTheRoomInThe30th) {
    AlgKinder.requestedRoom = 0;
    EXPECT_EQ(AlgKinderRequestRoom(4, 7), 1);
    // The return value does not tell an accepted request from a dropped one. The checks on
    // currentRoom and currentValue further down show that 4 and 7 were kept and 2 and 9 were not.
    EXPECT_EQ(AlgKinderRequestRoom(2, 9), 1) << "a second request is dropped, still 1";
    std::vector<int> levels;
    for (int frame = 1; frame <= 29; ++frame) {
        Frame();
        levels.push_back(AlgKinder.fadeLevel);
        ASSERT_NE(Room(), AlgKinderHeExec) << "frame " << frame;
    }
    EXPECT_EQ(levels[0], 9);
    EXPECT_EQ(levels[27], 252);
    EXPECT_EQ(levels[28], 255) << "the last step is capped";
    EXPECT_EQ(GameInputActive, 0) << "the pads are locked while fading";
    Frame();
    EXPECT_EQ(Room(), AlgKinderHeExec) << "the health centre starts in the 30th frame";
    EXPECT_EQ(AlgKinder.currentRoom, 4);
    EXPECT_EQ(AlgKinder.currentValue, 7) << "the first request, not the dropped one";
    // The frame that starts the room also takes the first step back, 255 - 9 = 246.
    EXPECT_EQ(AlgKinder.fadeLevel, 246) << "and the fade already falls";
    EXPECT_EQ(AlgKinder.flags & (KinderRequest | KinderFading), 0u);
    // From 246, 27 more steps leave 3, and the 28th stops at 0 instead of going below it.
    for (int i = 0; i < 28; ++i) Frame();
    EXPECT_EQ(AlgKinder.fadeLevel, 0);
    // A room number without a room leaves the kindergarten with none.
    AlgKinder.flags |= KinderRequest;
    AlgKinder.requestedRoom = 7;
    // Thirty frames are the 29 of the fade and the one that makes the switch. The old room's task
    // is removed, yet currentRoom still takes the number 7.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(master_->child, nullptr);
    EXPECT_EQ(AlgKinder.currentRoom, 7);
}

TEST_F(Kinder, LeavingRequestsTheLobbyEveryFrame) {
    GardenCurrentArea = AreaKinder;
    AlgKinder.flags |= KinderLeave;
    // Both globals are put back before each frame, so a request made once and merely left standing
    // would fail on the second pass.
    for (int i = 0; i < 3; ++i) {
        GardenNextArea = AreaNone;
        StageEndRequest = 0;
        Frame();
        EXPECT_EQ(GardenNextArea, AreaLobby) << "frame " << i;
        EXPECT_EQ(StageEndRequest, EndRestartFade);
    }
    StageEndRequest = 0;
}

// The pet carried in comes back to player 1 with its carried-pet flags only
// when it is not in the player's hands already.
TEST_F(Kinder, TheCarriedPetIsHandedBackOnlyWhenNotHeld) {
    AL_SaveNewGarden();
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    CharacterWork* hands = PlayerCharacterWorks[0];
    std::uint8_t* record = AL_PetRecord(0, 2);
    record[PetOff::Type] = 4;
    record[PetOff::Garden] = 1;
    const float at[3] = {5.0f, 0.0f, 5.0f};
    Task* pet = CreateLumo(record, 0, nullptr, at, 0);
    ASSERT_NE(pet, nullptr);
    PetWork* w = AL_PetWorkOf(pet);
    AlgKinder.carriedPet = pet;
    // The player stands away from the pet, at z 3 against 5, so the position check below can tell
    // whether the pet was really moved.
    PlayerSetPosition(0, 1.0f, 2.0f, 3.0f);
    for (bool held : {true, false}) {
        w->flags = 0x20000u | 0x8u;
        hands->heldObject = held ? pet : nullptr;
        hands->receivedObject = nullptr;
        AlgKinderResumePlayer();
        EXPECT_EQ(w->flags, 0x20000u | 0x8u) << "not suspended: nothing happens";
        // Suspending twice and resuming once ends the suspension, so it is a single flag and not a
        // counter.
        AL_SuspendPlayerOnce();
        AL_SuspendPlayerOnce();
        EXPECT_EQ(AlgKinder.flags & KinderSuspended, KinderSuspended);
        AlgKinderResumePlayer();
        EXPECT_EQ(AlgKinder.flags & KinderSuspended, 0u);
        if (held) {
            EXPECT_EQ(w->flags, 0x20000u | 0x8u);
            EXPECT_EQ(hands->receivedObject, nullptr);
        } else {
            // The flags are replaced as a whole: 0x20000 and 0x8 are gone and the word is now
            // 0x3232. A pet that is still held, in the pass before, keeps its old flags.
            EXPECT_EQ(w->flags, 0x2000u | 0x2u | 0x10u | 0x20u | 0x1000u | 0x200u);
            EXPECT_EQ(hands->receivedObject, pet);
            EXPECT_FLOAT_EQ(w->head.position.z, 3.0f) << "put at player 1";
        }
    }
}

// ---- The entrance menu plates ------------------------------------------------------------------

class Plates : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        menu_ = {};
        // The menu work belongs to the fixture, and the global points at it. The plates store
        // their pointers and the busy flag there, where the tests can read them.
        EntranceMenu = &menu_;
        EntranceDestination = 0;
        manager_ = TaskCreateWithWork(2, "AL_EntranceMenuManagerExecutor", EmptyFunc, TaskWithWork);
        ASSERT_NE(manager_, nullptr);
    }
    void TearDown() override {
        // The base is torn down first, while EntranceMenu still points at valid work, because the
        // destructors of plates that are still alive clear their pointers in it.
        Garden::TearDown();
        EntranceMenu = nullptr;
    }
    // One frame: the manager clears the busy flag, the plates run.
    void Frame() {
        // The flag is cleared before the tasks run, because a moving plate raises it again during
        // its own turn. After the frame it therefore tells whether any plate was still moving.
        menu_.busy = 0;
        TaskRunLevels();
        MemDeferredRelease(1);
    }
    // Frames until the plate reaches a state; the count, or -1.
    int FramesTo(Task* const& plate, int state, int limit = 400) {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (plate && AL_EntPlateWorkOf(plate)->state == state) return n;
        }
        return -1;
    }
    EntranceMenuWork menu_{};
    Task* manager_ = nullptr;
};

TEST_F(Plates, WaitsThenSlideGrowFadeAndRest) {
    AL_EntPlateCreateLeft(manager_);
    Task* left = menu_.leftPlate;
    ASSERT_NE(left, nullptr);
    AL_EntPlateCreateLeft(manager_);
    EXPECT_EQ(menu_.leftPlate, left) << "a second left plate is not made";
    // A plate with a wait of n starts to slide on frame n + 2: frame 2 for a wait of 0, and frame
    // 22 for the wait of 20 below.
    EXPECT_EQ(FramesTo(menu_.leftPlate, 2), 2) << "wait 0: sliding on the second frame";
    EXPECT_EQ(AL_EntPlateWorkOf(left)->icon, 46);
    EXPECT_EQ(AL_EntPlateWorkOf(left)->caption, 0);
    // The level is raised between the two creations, so the left plate shows its look for level 0
    // and the right one is made at level 1.
    menu_.level = 1;
    AL_EntPlateCreateRight(manager_, 20);
    EXPECT_EQ(FramesTo(menu_.rightPlate, 2), 22) << "wait 20: sliding on the 22nd frame";
    EXPECT_EQ(AL_EntPlateWorkOf(menu_.rightPlate)->icon, 54);
    EXPECT_FLOAT_EQ(AL_EntPlateWorkOf(menu_.rightPlate)->baseX, 584.0f);
    ASSERT_GT(FramesTo(menu_.rightPlate, 5), 0);
    // The left plate was made first and has no wait, so it must be at rest by the time the right
    // one gets there.
    EXPECT_EQ(AL_EntPlateWorkOf(left)->state, 5);
    // One more frame is needed because the frame in which a plate comes to rest may still have
    // raised the busy flag.
    Frame();
    EXPECT_EQ(menu_.busy, 0) << "resting plates are not busy";
    EXPECT_FLOAT_EQ(AL_EntPlateWorkOf(left)->scale, 1.0f);
    EXPECT_FLOAT_EQ(AL_EntPlateWorkOf(left)->alpha, 1.0f);
}

TEST_F(Plates, LeaveRequestsByLevelAndTheDestructorsClearThePointers) {
    menu_.level = 1;
    EntranceDestination = 3;
    AL_EntPlateCreateLeft(manager_);
    AL_EntPlateCreateRight(manager_, 20);
    // This copy is not cleared when the plate goes, unlike the member in menu_. It is used up to
    // state 9, when the plate's work still exists, and the members are read after that.
    Task* left = menu_.leftPlate;
    EXPECT_EQ(FramesTo(left, 2), 2);
    EXPECT_EQ(AL_EntPlateWorkOf(left)->icon, 49);
    EXPECT_EQ(AL_EntPlateWorkOf(left)->caption, 11);
    // One frame of sliding gives an offset above 0, which proves that the later request interrupts
    // a movement in progress and not a plate at rest.
    Frame();
    const float offset = AL_EntPlateWorkOf(left)->offset;
    ASSERT_GT(offset, 0.0f) << "still sliding in";
    // Request 1 at level 1 sends the right plate away but not the left one.
    menu_.request = 1;
    Frame();
    EXPECT_EQ(AL_EntPlateWorkOf(menu_.rightPlate)->state, 6) << "from its wait";
    EXPECT_EQ(AL_EntPlateWorkOf(left)->state, 2);
    // Request 2 at level 1 takes the left plate out of its slide at once.
    menu_.request = 2;
    Frame();
    EXPECT_EQ(AL_EntPlateWorkOf(left)->state, 6);
    EXPECT_EQ(menu_.busy, 1);
    ASSERT_GT(FramesTo(left, 9, 100), 0);
    EXPECT_FLOAT_EQ(AL_EntPlateWorkOf(left)->scale, 0.75f);
    // The counter bounds the loop below, so a plate that never leaves fails the checks after 400
    // frames and does not hang the test.
    int n = 0;
    while ((menu_.leftPlate || menu_.rightPlate) && n++ < 400) Frame();
    EXPECT_EQ(menu_.leftPlate, nullptr);
    EXPECT_EQ(menu_.rightPlate, nullptr);
    AL_EntPlateCreateLeft(manager_);
    EXPECT_NE(menu_.leftPlate, nullptr) << "a new plate once the old one is gone";
}

// The colours depend on nothing but the arguments, so no garden is set up. Values without a colour
// of their own give white: destination 6 at level 1, level 3 on the left, and level 5 on the
// right.
TEST(EntrancePlates, ColoursByLevelAndDestination) {
    const struct {
        std::int32_t level, destination;
        std::uint8_t rgb[3];
    } left[] = {{0, 4, {239, 124, 112}}, {1, 1, {190, 96, 255}}, {2, 5, {255, 95, 155}},
                {1, 6, {255, 255, 255}}, {3, 0, {255, 255, 255}}};
    for (const auto& c : left) {
        std::uint8_t rgb[3];
        AL_EntPlateColourLeft(c.level, c.destination, rgb);
        EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>(c.rgb, c.rgb + 3)) << c.level << "," << c.destination;
    }
    std::uint8_t rgb[3];
    AL_EntPlateColourRight(2, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{248, 201, 58}));
    AL_EntPlateColourRight(5, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 255, 255}));
}

// ---- The pet select menu's input ---------------------------------------------------------------

class Select : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        std::memset(AL_PetList, 0, sizeof AL_PetList);
        std::memset(pets_, 0, sizeof pets_);
        // Read as a signed byte, 255 is -1. The swap menu accepts pets with a marker below 0, so
        // these records can be chosen in each menu unless a test changes the marker.
        for (int i = 0; i < 4; ++i) pets_[i][PetOff::Presence] = 255;
        work_ = {};
        work_.page[0] = work_.page[1] = 1;
        LumoSelectMenu = &work_;
        // The task has an empty function and serves as the holder of the menu's mode, which the
        // input functions change and Step reads back.
        menuTask_ = TaskCreateWithWork(2, "LumoSelectMenuManager", EmptyFunc, TaskWithWork);
        LumoSelectMenuTask = menuTask_;
        LumoSelectWindowReady = 1;
        LumoSelectChosenCount = 0;
        LumoSelectPhase = 1;
        for (auto& chosen : LumoSelectChosen) chosen = nullptr;
    }
    void TearDown() override {
        LumoSelectMenu = nullptr;
        LumoSelectMenuTask = nullptr;
        LumoSelectWindowReady = 0;
        std::memset(MenuPressed, 0, sizeof MenuPressed);
        std::memset(PadStates, 0, sizeof PadStates);
        std::memset(AL_GardenPad, 0, sizeof AL_GardenPad);
        std::memset(AL_LinkPorts, 0, sizeof AL_LinkPorts);
        OtherGardenPresent = 0;
        // The link manager exists just in the tests that create it, hence the check before its
        // task is freed.
        if (AL_LinkManager) TaskFree(AL_LinkManager->task);
        Garden::TearDown();
    }
    // One frame of input: menu words and pressed words of ports 0 and 1.
    void Press(void (*input)(), std::uint32_t menu0, std::uint32_t pressed0 = 0, std::uint32_t menu1 = 0,
               std::uint32_t pressed1 = 0) {
        MenuPressed[0] = menu0;
        MenuPressed[1] = menu1;
        PadStates[0].pressed = pressed0;
        PadStates[1].pressed = pressed1;
        // The input function is called directly and the words are zeroed afterwards, so each press
        // lasts for one call and nothing repeats in the next.
        input();
        MenuPressed[0] = MenuPressed[1] = 0;
        PadStates[0].pressed = PadStates[1].pressed = 0;
    }
    int Step() const { return menuTask_->work->mode; }
    std::uint8_t pets_[4][2048];
    LumoSelectMenuWork work_{};
    Task* menuTask_ = nullptr;
};

TEST_F(Select, SinglePagesEmptyPlacesAndTheBackItem) {
    AL_SaveNewGarden();
    AL_PetList[1] = pets_[0];
    // Page 2 stays shut while the hero garden is closed; page 3 opens with the dark one.
    Press(AL_SelectMenuInputSingle, 0x20000);
    EXPECT_EQ(work_.page[0], 1);
    EXPECT_EQ(work_.pageChanged[0], 0);
    AL_SaveFlagSet(0x40);
    // The pages wrap round and skip closed gardens. Going back from page 1 reaches page 3, since
    // the dark garden is now open, and going forward from page 3 below returns to page 1.
    Press(AL_SelectMenuInputSingle, 0x10000);
    EXPECT_EQ(work_.page[0], 3);
    EXPECT_EQ(work_.pageChanged[0], 1);
    Press(AL_SelectMenuInputSingle, 0x20000);
    EXPECT_EQ(work_.page[0], 1);
    // An empty place does nothing; the pet at column 1 is taken.
    Press(AL_SelectMenuInputSingle, 0x4);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(work_.result, 0);
    // Right and confirm arrive in the same call, and the move is handled first: the cursor goes
    // from the empty column 0 to column 1, and the pet there is the one taken.
    Press(AL_SelectMenuInputSingle, 0x80 | 0x4);
    EXPECT_EQ(LumoSelectChosen[0], pets_[0]);
    EXPECT_EQ(work_.result, 4);
    EXPECT_EQ(Step(), 12);
    // Down twice reaches the back item at column 3; confirming it cancels.
    work_.result = 0;
    Press(AL_SelectMenuInputSingle, 0x20);
    Press(AL_SelectMenuInputSingle, 0x20);
    // The third press finds the cursor on the last row already and leaves it there: the rows run
    // 0, 1, 2 and do not wrap.
    Press(AL_SelectMenuInputSingle, 0x20);
    EXPECT_EQ(work_.row, 2);
    EXPECT_EQ(work_.column, 3);
    Press(AL_SelectMenuInputSingle, 0x4);
    EXPECT_EQ(work_.result, 3);
    EXPECT_EQ(LumoSelectChosen[0], pets_[0]) << "kept";
    // No input while the window is not open.
    work_.result = 0;
    LumoSelectWindowReady = 0;
    Press(AL_SelectMenuInputSingle, 0x2);
    EXPECT_EQ(work_.result, 0);
}

TEST_F(Select, DuelPlayersCannotShareAPetAndTheSecondChoiceStarts) {
    AL_PetList[0] = pets_[0];
    AL_PetList[1] = pets_[1];
    // In this menu the confirm and cancel buttons are given in the pressed word, while the
    // directions come from the menu word. The single menu above took both from the menu word.
    Press(AL_SelectMenuInputDuel, 0, 0x4);
    EXPECT_EQ(work_.choice[0].record, pets_[0]);
    // Both players steer one shared cursor. It still stands on the pet that player 1 took, so
    // player 2 is refused until the next press moves it to column 1.
    Press(AL_SelectMenuInputDuel, 0, 0, 0, 0x4);
    EXPECT_EQ(work_.choice[1].record, nullptr) << "the other player's pet";
    EXPECT_EQ(Step(), 0);
    Press(AL_SelectMenuInputDuel, 0, 0, 0x80, 0x4);
    EXPECT_EQ(work_.choice[1].record, pets_[1]);
    EXPECT_EQ(work_.column, 1);
    // The second choice completes the pair, so the menu finishes in that same call and needs no
    // start button.
    EXPECT_EQ(work_.result, 4);
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(LumoSelectChosen[0], pets_[0]);
    EXPECT_EQ(LumoSelectChosen[1], pets_[1]);
    // Cancel: a choice is dropped first; then the cursor jumps to the back item,
    // where the next cancel closes the menu.
    work_ = {};
    work_.page[0] = work_.page[1] = 1;
    work_.choice[0].record = pets_[0];
    menuTask_->work->mode = 0;
    Press(AL_SelectMenuInputDuel, 0, 0x2);
    EXPECT_EQ(work_.choice[0].record, nullptr);
    Press(AL_SelectMenuInputDuel, 0, 0x400);
    EXPECT_EQ(work_.row, 2);
    EXPECT_EQ(work_.column, 1);
    EXPECT_EQ(Step(), 0);
    Press(AL_SelectMenuInputDuel, 0, 0x2);
    EXPECT_EQ(work_.result, 3);
    // Cancelling the duel menu empties the chosen list, while the single menu keeps its earlier
    // entry.
    EXPECT_EQ(LumoSelectChosen[0], nullptr);
}

TEST_F(Select, PartyNeedsTwoAndTheCountNeverGoesBelowZero) {
    AL_PetList[0] = pets_[0];
    // The other garden's places follow the 24 of this garden. Columns from 4 on belong to it, so
    // the cursor at row 1, column 5 means place 1 * 4 + (5 - 4) = 5, which is this entry.
    AL_PetList[24 + 5] = pets_[1];
    // Players 0 and 1 are read from the normal pad words and players 2 and 3 from AL_GardenPad.
    // The helper fills the right source, makes one call and clears the input again.
    const auto party = [this](int player, std::uint32_t menu, std::uint32_t pressed) {
        PadStates[player].pressed = player < 2 ? pressed : 0;
        MenuPressed[player] = player < 2 ? menu : 0;
        if (player >= 2) AL_GardenPad[player] = {0, pressed, menu};
        AL_SelectMenuInputParty();
        std::memset(AL_GardenPad, 0, sizeof AL_GardenPad);
        PadStates[player].pressed = 0;
        MenuPressed[player] = 0;
    };
    party(0, 0, 0x4);
    EXPECT_EQ(work_.choice[0].record, pets_[0]);
    EXPECT_EQ(LumoSelectChosenCount, 1);
    // Down to the button row (column 3), right to the start button: one pet is not enough.
    party(0, 0x20, 0);
    party(0, 0x20, 0);
    party(0, 0x80, 0);
    EXPECT_EQ(work_.column, 4);
    party(0, 0, 0x4);
    EXPECT_EQ(Step(), 0) << "the menu stays open";
    // Player 3 (a garden pad row) takes the other garden's pet and starts.
    work_.row = 1;
    work_.column = 5;
    party(3, 0, 0x4);
    EXPECT_EQ(work_.choice[3].record, pets_[1]);
    EXPECT_EQ(LumoSelectChosenCount, 2);
    // The cursor is still on the pet just taken and not on the start button. A confirm by a player
    // who already has a pet starts the party too, now that two are chosen.
    party(3, 0, 0x4);
    EXPECT_EQ(work_.result, 4);
    // The party's pets are stored two places after the player number: player 0 goes to entry 2 and
    // player 3 to entry 5. Entries 0 and 1 are not used for them.
    EXPECT_EQ(LumoSelectChosen[2], pets_[0]);
    EXPECT_EQ(LumoSelectChosen[5], pets_[1]);
    EXPECT_EQ(LumoSelectChosen[0], nullptr);
    // Dropping with the count at 0 keeps it at 0.
    LumoSelectChosenCount = 0;
    menuTask_->work->mode = 0;
    party(0, 0, 0x2);
    EXPECT_EQ(LumoSelectChosenCount, 0);
    EXPECT_EQ(work_.result, 3) << "a cancel with nothing counted closes the menu";
}

// The menu sounds, heard in the effect slots.
class SelectSounds : public Select {
protected:
    void SetUp() override {
        Select::SetUp();
        SoundInit();
        // The tables are static because the sound work keeps pointers to them. Their rows are
        // empty, which is enough for a request to land in a slot where its id can be read.
        static const SeDescriptor rows[256] = {};
        static const SeTable table = {256, rows};
        SeWorkData->tables[0] = SeWorkData->tables[1] = &table;
    }
    void TearDown() override {
        SoundShutdown();
        Select::TearDown();
    }
    static std::vector<int> Heard() {
        std::vector<int> ids;
        for (const SeSlot& slot : SeWorkData->slots)
            if (slot.id >= 0) ids.push_back(slot.id);
        // The slots are emptied after reading, so each call reports just the sounds made since the
        // one before. A negative id marks a slot that is not in use.
        SeSlotsClear();
        return ids;
    }
};

TEST_F(SelectSounds, AClosedPageIsSilentAndARefusedStartStillSounds) {
    AL_SaveNewGarden();
    Press(AL_SelectMenuInputSingle, 0x20000);
    EXPECT_EQ(Heard(), std::vector<int>{}) << "page 2 of a closed hero garden";
    Press(AL_SelectMenuInputSingle, 0x40);
    EXPECT_EQ(Heard(), std::vector<int>{0x8000}) << "a direction at the limit still sounds";
    // Party: one pet chosen, the start button confirmed: 0x100E, the menu stays.
    AL_PetList[0] = pets_[0];
    work_.mode = 3;
    Press(AL_SelectMenuInputParty, 0, 0x4);
    EXPECT_EQ(Heard(), std::vector<int>{0x100E});
    work_.row = 2;
    work_.column = 4;
    Press(AL_SelectMenuInputParty, 0, 0x4);
    // The refused start makes the same sound as a successful choice, so the unchanged mode below
    // is what shows the refusal.
    EXPECT_EQ(Heard(), std::vector<int>{0x100E});
    EXPECT_EQ(Step(), 0);
}

TEST_F(Select, AHandheldPetJoinsByItselfAndLeavesWithTheLink) {
    AL_LinkManagerCreate();
    ASSERT_NE(AL_LinkManager, nullptr);
    AL_LinkManagerClearSlot(2);
    AL_LinkSlot& slot = AL_LinkManager->slots[2];
    slot.linkState = 3;
    AL_SelectMenuInputParty();
    EXPECT_EQ(work_.choice[2].record, nullptr) << "a cleared slot holds no pet";
    // These writes turn the cleared slot into one that holds a pet. No button is pressed
    // afterwards: the next input call finds the linked pet and enters it as player 2's choice.
    slot.record[0] = 0;
    slot.record[PetOff::Type] = 5;
    slot.record[PetOff::Identity] = 0x42;
    AL_SelectMenuInputParty();
    // The choice points at the menu's own buffer and not at the slot, so the record has been
    // copied and the values are compared in the copy.
    ASSERT_EQ(work_.choice[2].record, LumoSelectLinkBuffers[2]);
    EXPECT_EQ(LumoSelectLinkBuffers[2][PetOff::Type], 5);
    EXPECT_EQ(LumoSelectLinkBuffers[2][PetOff::Identity], 0x42);
    EXPECT_EQ(work_.choice[2].changed, 1);
    slot.linkState = 0;
    AL_SelectMenuInputParty();
    EXPECT_EQ(work_.choice[2].record, nullptr) << "gone with the link";
}

TEST_F(Select, SwapMarksAndRefusals) {
    // No other garden: the cursor stays on the leave button.
    work_.row = 0;
    work_.column = 0;
    // With no other garden the first direction moves the cursor from the pets to row 2, column 3,
    // and the following press of up cannot bring it back.
    Press(AL_SelectMenuInputSwap, 0x80);
    EXPECT_EQ(work_.row, 2);
    EXPECT_EQ(work_.column, 3);
    Press(AL_SelectMenuInputSwap, 0x10);
    EXPECT_EQ(work_.column, 3);
    OtherGardenPresent = 1;
    // A pet whose presence marker is 0 or more cannot be marked; an empty place can.
    pets_[0][PetOff::Presence] = 0;
    AL_PetList[0] = pets_[0];
    work_.row = 0;
    work_.column = 0;
    Press(AL_SelectMenuInputSwap, 0, 0x4);
    EXPECT_EQ(work_.mark[0], 0);
    Press(AL_SelectMenuInputSwap, 0x80, 0);
    Press(AL_SelectMenuInputSwap, 0, 0x4);
    // Marks count places from 1, so that 0 can mean no mark: column 1 gives 2. On the other
    // garden's side the columns start at 4, so column 6 gives 6 - 4 + 1 = 3 below.
    EXPECT_EQ(work_.mark[0], 2);
    work_.column = 6;
    Press(AL_SelectMenuInputSwap, 0, 0x4);
    EXPECT_EQ(work_.mark[1], 3);
    // Two empty places are refused at the middle button.
    work_.row = 2;
    work_.column = 4;
    Press(AL_SelectMenuInputSwap, 0, 0x4);
    EXPECT_EQ(work_.result, 0);
    // A pet that left the garden (marker below 0) can be marked: then the swap starts.
    AL_PetList[24 + 2] = pets_[1];
    pets_[1][PetOff::Presence] = 0x80;
    Press(AL_SelectMenuInputSwap, 0, 0x4);
    EXPECT_EQ(work_.result, 4);
    EXPECT_EQ(LumoSelectPhase, 4);
    // An accepted swap continues in mode 7, unlike the other menus' choices and the cancel below,
    // which end in mode 12.
    EXPECT_EQ(Step(), 7);
    // Cancel away from the leave button moves there; on it, it leaves.
    work_.result = 0;
    work_.row = 0;
    Press(AL_SelectMenuInputSwap, 0, 0x2);
    EXPECT_EQ(work_.row, 2);
    EXPECT_EQ(work_.column, 3);
    Press(AL_SelectMenuInputSwap, 0, 0x2);
    EXPECT_EQ(work_.result, 3);
    EXPECT_EQ(Step(), 12);
}

// ---- The handheld link --------------------------------------------------------------------------

// A handheld on port 1 that answers the announcement, greets as another device
// and sends back a pet record.
class FakeHandheld : public AL_LinkDevice {
public:
    void Poll(int port, AL_LinkPort& p) override {
        p.status = 0;
        // The other three ports report status 0 and nothing else, so they look as if no device
        // were attached.
        if (port != 1) return;
        if (p.state == 1 && p.subState == 1) p.request = 1;
        if (p.state == 2) {
            p.status = 0x08;
            // The low half of this word is the id that the port is expected to take over: the test
            // below finds 7 in receivedId.
            p.word = 0x434B0007u;
        }
        // The delay counts down only while a transfer is under way. It starts at 3, so the answer
        // arrives on the third poll after the send, written over the block that was sent, and the
        // result is set in the same poll.
        if (sending && --delay == 0) {
            std::memcpy(block, answer, LinkBlockSize);
            p.result = result;
            sending = false;
        }
    }
    void Send(int port, std::uint8_t* data, std::uint32_t length) override {
        sends.push_back(port);
        // Only the pointer is kept, so the caller's block has to stay valid until the answer is
        // written into it.
        block = data;
        EXPECT_EQ(length, LinkBlockSize);
        sending = true;
        delay = 3;
    }
    std::uint8_t answer[LinkBlockSize] = {};
    std::uint32_t result = 1;
    std::vector<int> sends;
    std::uint8_t* block = nullptr;
    bool sending = false;
    int delay = 0;
};

class Link : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_LinkManagerCreate();
        ASSERT_NE(AL_LinkManager, nullptr);
    }
    void TearDown() override {
        // The device is a local of the test body and is already destroyed when this runs, so the
        // link must let go of it before the teardown does anything else.
        AL_LinkDeviceSet(nullptr);
        PadStates[0].pressed = 0;
        Garden::TearDown();
        EXPECT_EQ(AL_LinkManager, nullptr) << "freed with its task";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            TaskRunLevels();
            MemDeferredRelease(1);
        }
    }
};

TEST_F(Link, WithoutADeviceEveryPortKeepsSearchingAndNothingIsPending) {
    GardenCurrentArea = AreaEntrance;
    Frames(5);
    EXPECT_EQ(AL_LinkPorts[0].counter, 0) << "not started: the ports are not driven";
    AL_LinkManagerStart();
    EXPECT_EQ(AL_LinkManager->mode, 1);
    // Three hundred frames give the search plenty of time to go wrong. State 1 is the search
    // itself, so a port above it would have found a device that is not there.
    Frames(300);
    for (int port = 0; port < 4; ++port) {
        EXPECT_LE(AL_LinkPorts[port].state, 1u) << port;
        EXPECT_LE(AL_LinkManager->slots[port].linkState, 1) << port;
        EXPECT_EQ(AL_LinkManager->slots[port].transferMode, 0);
    }
    EXPECT_EQ(AL_LinkManagerAnyRequest(), 0);
    // These are the answers for nothing waiting: 0 for the first kind of request, -1 for the next
    // two and 0xF0 for items.
    EXPECT_EQ(AL_LinkManagerTake0(), 0);
    EXPECT_EQ(AL_LinkManagerTake1(), -1);
    EXPECT_EQ(AL_LinkManagerTake2(), -1);
    EXPECT_EQ(AL_LinkManagerTakeItem(), 0xF0);
}

TEST_F(Link, AReceivedRecordBecomesRequestsAPetAndAnEgg) {
    FakeHandheld device;
    device.answer[0] = 0;      // a record with new genes to make
    device.answer[1] = 3;      // the egg's colour
    device.answer[2] = 4;      // item 4 on request 3
    // This fills bytes 3 to 9, so byte 9 must be written after it or its item would be
    // overwritten. The item bytes run from 2 to 9, and byte n belongs to request n + 1.
    std::memset(device.answer + 3, 0xFF, 7);
    device.answer[9] = 6;      // item 6 on request 10
    device.answer[PetOff::SkillGrade] = 200; // out of range: bounded
    AL_LinkDeviceSet(&device);
    GardenCurrentArea = AreaEntrance;
    AL_LinkManagerStart();
    AL_LinkSlot& slot = AL_LinkManager->slots[1];
    // The handshake, the send and the delayed answer take a number of frames that the test does
    // not fix. It waits for the result to show in the slot and gives up after 200.
    for (int i = 0; i < 200 && slot.present[3] == 0; ++i) Frames(1);
    ASSERT_EQ(device.sends, std::vector<int>{1});
    EXPECT_EQ(AL_LinkPorts[1].state, 3u);
    EXPECT_EQ(AL_LinkPorts[1].receivedId, 7u);
    EXPECT_EQ(slot.transferMode, 0);
    EXPECT_EQ(slot.recordFlag, 1);
    EXPECT_EQ(slot.present[0], 1);
    EXPECT_EQ(slot.present[2], 0) << "no value at byte 12";
    // Byte 0 is 0, so the record is treated as new and is given the current area as its garden.
    // The next test sends 1 there and finds the garden byte untouched.
    EXPECT_EQ(slot.record[PetOff::Garden], AreaEntrance);
    EXPECT_EQ(GardenGet32(slot.record + 0x11C), 0xFFFFFFFFu);
    EXPECT_LE(slot.record[PetOff::SkillGrade], 5);
    EXPECT_EQ(slot.egg[PetOff::EggCode], 0x38) << "egg colour 3";
    // The requests come from the device's meaning of its data: here, two items.
    slot.request[3] = slot.request[10] = 1;
    // An item's index is its byte number less 2: byte 2 goes to items[0] for request 3, and byte 9
    // to items[7] for request 10.
    slot.items[0] = slot.record[2];
    slot.items[7] = slot.record[9];
    EXPECT_EQ(AL_LinkManagerAnyRequest(), 1);
    EXPECT_EQ(AL_LinkManagerTakeItem(), 4);
    EXPECT_EQ(AL_LinkManagerTakeItem(), 6);
    // Taking an item also uses up its request, so after the two items the answer is the value for
    // none.
    EXPECT_EQ(AL_LinkManagerTakeItem(), 0xF0) << "never the same item twice";
    // A second transfer's result clears the slot's requests.
    slot.request[1] = 1;
    // A value is prepared together with its request, so the -1 below shows that the finished
    // transfer removed the request and not that there was nothing to take.
    slot.value1 = 9;
    slot.transferMode = 1;
    AL_LinkPorts[1].result = 1;
    Frames(1);
    EXPECT_EQ(AL_LinkManagerTake1(), -1);
}

// Colour 15 is the last one with a code of its own, 68. Colours 16 and 0xFE lie beyond it and give
// 0, as colour 0 does.
TEST_F(Link, EggColourBoundsAndAFailedTransferHoldsTheManager) {
    const struct {
        std::uint8_t colour, code;
    } cases[] = {{0, 0}, {3, 0x38}, {15, 68}, {16, 0}, {0xFE, 0}};
    for (const auto& c : cases) {
        FakeHandheld device;
        device.answer[0] = 1;
        device.answer[1] = c.colour;
        // Each pass has its own device, and the new one is set before any frame runs, so the
        // destroyed device of the pass before is not polled.
        AL_LinkDeviceSet(&device);
        AL_LinkManager->mode = 0;
        AL_LinkPortsReset();
        AL_LinkManagerStart();
        AL_LinkSlot& slot = AL_LinkManager->slots[1];
        // The port reset and the start alone do not stand for a new connection in this test: the
        // slot's phase and link state are put back too, so that the handshake begins again for
        // each colour.
        slot.phase = 0;
        slot.linkState = 0;
        for (int i = 0; i < 200 && slot.recordFlag == 0; ++i) Frames(1);
        EXPECT_EQ(slot.egg[PetOff::EggCode], c.code) << int(c.colour);
        EXPECT_EQ(slot.record[PetOff::Garden], 0) << "a record that is not new keeps its genes";
        // The wait loop stops when this flag is set, so leaving it would end the next pass at once
        // and check the egg of the previous colour.
        slot.recordFlag = 0;
    }
    FakeHandheld failing;
    // A result of 2 stands for a failed transfer, where 1 is success. It puts the manager in mode
    // 2, and that mode does not end with time.
    failing.result = 2;
    AL_LinkDeviceSet(&failing);
    AL_LinkManager->mode = 0;
    AL_LinkPortsReset();
    AL_LinkManagerStart();
    for (int i = 0; i < 200 && AL_LinkManager->mode != 2; ++i) Frames(1);
    ASSERT_EQ(AL_LinkManager->mode, 2);
    Frames(3);
    EXPECT_EQ(AL_LinkManager->mode, 2) << "held";
    // The button on the first pad releases the hold, and the manager returns to mode 1, the same
    // mode that a start gives.
    PadStates[0].pressed = 4;
    Frames(1);
    EXPECT_EQ(AL_LinkManager->mode, 1);
}

} // namespace
