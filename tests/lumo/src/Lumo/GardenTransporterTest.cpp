// The transporter machine: the floor panel that a player already standing on
// does not set off, the pet let out on the way back, the mailboxes' pets, and
// the eggs, fruit and skipped values of the mailboxes.
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <deque>

namespace lumotest {
namespace transporter {

// Steps the transporter machine one frame at a time and follows the mode it is in. Mode 0 looks
// for arrivals; an arrival goes through 8 and 9 to the pets, then from 11 to the eggs, 16 to the
// fruit and 13 to the rings, while a step onto the panel leads to 5. The mailboxes are reached
// through OdekakeLink, whose calls are replaced by fakes fed from the queues below.
// TransporterMenu adds the menu master and sets menu, mode and cursor directly, so that a test can
// enter a dialogue in the middle.
constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

// The values still waiting in the pretended mailboxes, front first. They are globals because the
// link's calls are plain functions and cannot reach the fixture.
std::deque<std::int32_t> Eggs, Items;
int EggAsks = 0;
// Hands out the next egg and removes it, or gives -1 when there is none. Calls are counted even
// then, so a test can tell "not asked" from "asked in vain".
std::int32_t FakeEgg() {
    ++EggAsks;
    if (Eggs.empty()) return -1;
    const std::int32_t v = Eggs.front();
    Eggs.pop_front();
    return v;
}
std::int32_t FakeItem() {
    // 0xF0 means that no item is left. It differs from a value such as 0xFF, which is skipped and
    // lets the asking go on.
    if (Items.empty()) return 0xF0;
    const std::int32_t v = Items.front();
    Items.pop_front();
    return v;
}
std::int32_t NoRings() { return 0; }

// Fixture with a machine and a player that has a collision sphere to touch the panel with. Tests
// that run several cases call Fresh between them, which replaces both tasks.
class Transporter : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        // Must come before Fresh, which overwrites the link with the fakes.
        saved_ = OdekakeLink;
        Fresh();
    }
    // A new garden with the machine standing in it.
    void Fresh() {
        ResetGarden();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        // The two pet calls are null by default; the mailbox test puts the real ones back from
        // saved_.
        OdekakeLink = {nullptr, nullptr, FakeEgg, FakeItem, NoRings};
        OdekakePet = {};
        Eggs.clear();
        Items.clear();
        EggAsks = 0;
        // Static, so the shape outlives this call however long the collision code uses the
        // pointer.
        static const CollisionShape feet = {0, ColliFormSphere, 0x70, 0, 0, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};
        player_ = Thing();
        ColliInit(player_, &feet, 1, 0);
        machine_ = ALO_OdekakeMachineCreate(Here, 0);
        // OdekakePet is already empty here, so this step finds no arrival and the machine goes on
        // to wait in mode 1.
        machine_->exec(machine_); // its first step
    }
    void TearDown() override {
        OdekakeLink = saved_;
        OdekakePet = {};
        // Taking the player in switches control off, and that would carry over into other tests.
        OdekakeControlEnabled = 1;
        PauseForbidden = 0;
        Garden::TearDown();
    }
    // One frame, with player 1 on the panel or not.
    void Frame(bool onPanel) {
        // Last frame's contacts go first, or a player who has stepped off would still count as
        // standing there. The new contact has to be recorded before exec, which reads it.
        ColliResetHits(machine_);
        if (onPanel)
            ColliRecordHit(machine_, &machine_->work->collision->shapes[0], player_,
                           &player_->work->collision->shapes[0]);
        machine_->exec(machine_);
    }
    int Mode() const { return machine_->work->mode; }
    OdekakeMachineWork* Work() const { return ALO_OdekakeMachineWorkOf(machine_); }
    // Straight to a step of the arrival, the hatch open.
    void At(int mode) {
        // Entering a step directly needs its timer at zero and the hatch fully open, so that the
        // next Frame does the step's work at once.
        machine_->work->mode = static_cast<std::uint8_t>(mode);
        machine_->work->timer = 0;
        Work()->hatchState = 3;
        Work()->hatchOpening = 1.0f;
    }
    // Counts entries by asking until one is null. Entries are numbered without gaps, so the count
    // before an addition is also the index of the added one.
    static int Count(int category) {
        int n = 0;
        while (ALW_GetEntry(category, n)) ++n;
        return n;
    }
    OdekakeLinkCalls saved_{};
    Task* player_ = nullptr;
    Task* machine_ = nullptr;
};

TEST_F(Transporter, APlayerOnThePanelAtTheStartMustStepOffFirst) {
    ASSERT_NE(Work(), nullptr);
    for (int i = 0; i < 60; ++i) Frame(true);
    EXPECT_EQ(Mode(), 1) << "standing on it from the start";
    int off = 0;
    // Six frames bring the panel from -0.49 to -0.01, and the seventh takes it past zero, where it
    // no longer counts as pressed.
    while (Work()->pressed && off < 60) {
        Frame(false);
        ++off;
    }
    EXPECT_EQ(off, 7) << "the panel rises 0.08 a frame from -0.49";
    Frame(true);
    EXPECT_EQ(Mode(), 5) << "stepping on again takes the player in";
    EXPECT_EQ(OdekakeControlEnabled, 0);
    EXPECT_EQ(OdekakePet.inTransporter, 0) << "nothing carried";
}

TEST_F(Transporter, ThePetInTheTransporterComesOutFirstAndANullRecordIsNoPet) {
    struct Case {
        bool record;
        int next; // 10 a pet came out, 11 none: on to the eggs
    } cases[] = {{true, 10}, {false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        std::uint8_t* r = AL_PetRecord(0, 3);
        r[PetOff::Type] = c.record ? 1 : 0;
        // The flag says that a pet is inside in both cases; only the record differs. The flag
        // alone starts the arrival, and a null record shows up only when the pet is to be let out.
        OdekakePet = {1, c.record ? r : nullptr};
        // Back to mode 0 so that the machine looks for arrivals again, as its first step had
        // already found none.
        machine_->work->mode = 0;
        Frame(false);
        ASSERT_EQ(Mode(), 8) << "an arrival";
        int frames = 0;
        while (Mode() == 8 && frames++ < 200) Frame(false);
        ASSERT_EQ(Mode(), 9);
        Frame(false);
        EXPECT_EQ(Mode(), c.next);
        // Both fields are cleared even when no pet came out, so the same arrival cannot repeat.
        EXPECT_EQ(OdekakePet.inTransporter, 0);
        EXPECT_EQ(OdekakePet.record, nullptr);
        Fresh();
    }
}

TEST_F(Transporter, AMailboxPetWaitsForAFreeRecordThenStepsOutArriving) {
    AL_LinkManagerCreate();
    ASSERT_NE(AL_LinkManager, nullptr);
    OdekakeLink.hasPet = saved_.hasPet;
    OdekakeLink.takePet = saved_.takePet;
    AL_LinkManagerClearSlot(2);
    AL_LinkSlot& slot = AL_LinkManager->slots[2];
    slot.record[PetOff::Type] = PetTypeChild;
    AL_ParamInitNew(slot.record + PetOff::Genes);
    // 777 marks this record, so that it can be recognised after the move.
    PetPut16(slot.record, PetOff::SkillPoints + 4, 777);
    // A nonzero request marks the mailbox as holding a pet; taking the pet sets it to 0.
    slot.request[0] = 1;
    machine_->work->mode = 0;
    Frame(false);
    EXPECT_EQ(Mode(), 8) << "a pet in the mailboxes is an arrival";

    // Every pet record in use: the pet stays in its mailbox.
    for (int i = 0; i < PetRecordCount; ++i) AL_PetRecord(0, i)[PetOff::Type] = 1;
    At(9);
    Frame(false);
    EXPECT_EQ(Mode(), 11);
    EXPECT_EQ(slot.request[0], 1);

    std::uint8_t* free = AL_PetRecord(0, 5);
    free[PetOff::Type] = 0;
    At(9);
    Frame(false);
    EXPECT_EQ(Mode(), 10);
    EXPECT_EQ(slot.request[0], 0) << "taken";
    Task* pet = nullptr;
    for (Task* head : TaskLevelHeads) {
        // The task lists are rings; the step to null at the head ends each walk.
        for (Task* t = head; t && !pet; t = t->next == head ? nullptr : t->next)
            if (AL_PetWorkOf(t) && AL_PetRecordOf(t) == free) pet = t;
    }
    ASSERT_NE(pet, nullptr) << "made from the free record";
    EXPECT_EQ(PetGet16(free, PetOff::SkillPoints + 4), 777) << "the mailbox's record";
    EXPECT_EQ(AL_CurrentBehavior(pet), &AL_BehaviorArrival);
}

TEST_F(Transporter, EggValuesAreRaisedBy53AndWaitWithoutAFreePetSlot) {
    struct Case {
        // 2 becomes 55, but 0 stays 0 and is not raised.
        std::int32_t value, stored;
    } cases[] = {{2, 55}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Eggs = {c.value};
        At(11);
        // The egg of the case before is still in the garden, so the new one is found by its index,
        // not as entry 0.
        const int before = Count(ALW_Egg);
        Frame(false);
        ASSERT_EQ(Mode(), 12);
        ASSERT_EQ(Count(ALW_Egg), before + 1);
        // The entry's value holds the address of the egg's pet record as an integer.
        const std::uint8_t* record = reinterpret_cast<const std::uint8_t*>(ALW_GetEntry(ALW_Egg, before)->value);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record[PetOff::EggCode], c.stored) << "the egg's code";
    }
    // Every pet record in use: the egg stays in its mailbox.
    for (int i = 0; i < PetRecordCount; ++i) AL_PetRecord(0, i)[PetOff::Type] = 1;
    Eggs = {3};
    EggAsks = 0;
    At(11);
    Frame(false);
    EXPECT_EQ(Mode(), 16);
    // Asking would take the egg out of the mailbox, so the free record has to be looked for first.
    EXPECT_EQ(EggAsks, 0);
    EXPECT_EQ(Eggs.size(), 1u);
}

TEST_F(Transporter, ItemsBecomeFruitOfKindPlus13AndValuesOf7AndAboveAreSkipped) {
    // 9, 0xFF and 7 are dropped one a frame without leaving mode 16. Then 3 becomes fruit of kind
    // 3 + 13 = 16.
    Items = {9, 0xFF, 7, 3};
    At(16);
    for (int skipped = 0; skipped < 3; ++skipped) {
        Frame(false);
        EXPECT_EQ(Mode(), 16);
        EXPECT_EQ(Count(ALW_Fruit), 0);
    }
    Frame(false);
    EXPECT_EQ(Mode(), 17);
    ASSERT_EQ(Count(ALW_Fruit), 1);
    EXPECT_EQ(ALW_GetEntry(ALW_Fruit, 0)->kind, 16);
    At(16);
    Frame(false);
    // The queue is empty now and FakeItem gives 0xF0, which ends the items instead of being
    // skipped.
    EXPECT_EQ(Mode(), 13) << "none left: the rings";
    Frame(false);
    EXPECT_EQ(Mode(), 19) << "no rings";
}

// ---- Menus ---------------------------------------------------------------------------------------------

class TransporterMenu : public Transporter {
protected:
    void SetUp() override {
        Transporter::SetUp();
        ASSERT_NE(AL_OdekakeMenuMasterCreate(), nullptr);
        // The master creates the work record and publishes it through this global; the tests write
        // to it directly.
        menu_ = OdekakeMenuWorkPtr;
        GardenPreviousArea = AreaNeut;
    }
    void TearDown() override {
        // The keys and the answer box are globals and are cleared before the garden goes.
        MenuPressed[0] = 0;
        PadStates[0].pressed = 0;
        YesNoBoxes[0] = {};
        Transporter::TearDown();
        EXPECT_EQ(OdekakeMenuWorkPtr, nullptr) << "the record goes with the master";
    }
    // Hides the machine's At of the base class. Places the menus at one step with a fresh timer,
    // without playing through the steps before it.
    void At(int menu, int mode, int cursor) {
        menu_->currentMenu = menu;
        menu_->mode = mode;
        menu_->timer = 0;
        menu_->cursor = cursor;
    }
    // Stands in for the player's choice in the first yes/no box: cursor 0 is yes, 1 is no.
    void Answer(bool yes) {
        YesNoBoxes[0] = {};
        YesNoBoxes[0].cursor = yes ? 0 : 1;
    }
    OdekakeMenuWork* menu_ = nullptr;
};

TEST_F(TransporterMenu, TheMainMenuWrapsTheGoodbyeMenuStopsAndCancelGoesToBack) {
    struct Case {
        int menu, mode, cursor;
        std::uint32_t menuKeys, padKeys;
        // Each menu has two items. The arrows come from MenuPressed and cancel from PadStates, so
        // a case sets both and leaves no key over from the one before.
        int cursorAfter;
    } cases[] = {
        {0, 3, 0, PadUp, 0, 1},   // wraps to the lower item
        {0, 3, 1, PadDown, 0, 0}, // and back to the upper
        {1, 2, 0, PadUp, 0, 0},   // the goodbye menu stops at its ends
        {1, 2, 1, PadDown, 0, 1},
        {0, 3, 0, 0, PadB, 1},    // cancel on the upper item: to the lower, staying
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << " cursor " << c.cursor);
        At(c.menu, c.mode, c.cursor);
        MenuPressed[0] = c.menuKeys;
        PadStates[0].pressed = c.padKeys;
        if (c.menu == 0)
            AL_OdekakeMainMenu(menu_);
        else
            AL_OdekakeSayounaraMenu(menu_);
        EXPECT_EQ(menu_->cursor, c.cursorAfter);
        EXPECT_EQ(menu_->mode, c.mode) << "still choosing";
    }
}

TEST_F(TransporterMenu, TheParameterWindowShowsACopyOfThePetUntilItCloses) {
    // Counts the living pet tasks of all levels; dying ones are left out, since they may stay in
    // their list for a while.
    const auto pets = [] {
        int n = 0;
        for (Task* head : TaskLevelHeads)
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                n += !TaskIsDying(t) && AL_PetWorkOf(t) != nullptr;
        return n;
    };
    std::uint8_t* record = AL_PetRecord(AL_SaveActiveIndex(), 5);
    record[PetOff::Type] = PetTypeChild;
    AL_ParamInitNew(record + PetOff::Genes);
    OdekakePet = {1, record};
    const int before = pets();
    Task* window = LumoParamWindowCreate(160.0f, 248.0f);
    ASSERT_NE(window, nullptr);
    // The window opens over several frames and is fully open in mode 4.
    for (int frame = 0; frame < 200 && window->work->mode < 4; ++frame) window->exec(window);
    ASSERT_EQ(window->work->mode, 4) << "open";
    EXPECT_EQ(pets(), before + 1) << "one copy, made once";
    // Further frames must not make a second copy.
    for (int frame = 0; frame < 30; ++frame) window->exec(window);
    EXPECT_EQ(pets(), before + 1);
    menu_->closeRequest = 1;
    // The global task pointer turns null when the window is gone. It is tested before each step,
    // so exec is not called on a freed task.
    for (int frame = 0; frame < 300 && LumoParamWindowTask; ++frame) {
        menu_->busy = 0;
        window->exec(window);
    }
    EXPECT_EQ(pets(), before) << "gone with the window";
    // Removing the copy must not empty the record that it was made from.
    EXPECT_EQ(AL_PetRecord(AL_SaveActiveIndex(), 5)[PetOff::Type], PetTypeChild) << "the pet itself stays";
}

TEST_F(TransporterMenu, TheGoodbyeNeedsTwoYesAnswers) {
    struct Case {
        bool first, second;
        bool gone;
    } cases[] = {{true, true, true}, {false, false, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        std::uint8_t* record = AL_PetRecord(AL_SaveActiveIndex(), 5);
        record[PetOff::Type] = 5;
        OdekakePet = {1, record};
        // Mode 5 reads the first answer and mode 8 the second. A no to either goes back to the
        // choice in mode 2 and keeps the pet.
        At(1, 5, 0);
        Answer(c.first);
        AL_OdekakeSayounaraMenu(menu_);
        if (!c.first) {
            EXPECT_EQ(menu_->mode, 2) << "back to the choice";
        } else {
            EXPECT_EQ(menu_->mode, 6);
            // Jumps from mode 6 to the second question, passing over the steps between.
            At(1, 8, 0);
            Answer(c.second);
            AL_OdekakeSayounaraMenu(menu_);
            EXPECT_EQ(menu_->mode, c.second ? 9 : 2);
            if (c.second) {
                // Closes the message window, then enters mode 10 directly; that step leaves for
                // mode 18.
                AL_MsgWarnClose();
                At(1, 10, 0);
                AL_OdekakeSayounaraMenu(menu_);
                EXPECT_EQ(menu_->mode, 18);
            }
        }
        // Type 0 marks a free record. The pet has to vanish from both the save and the
        // transporter, or the machine would let out a pet whose record is empty.
        EXPECT_EQ(record[PetOff::Type] == 0, c.gone) << "the pet's slot";
        EXPECT_EQ(OdekakePet.inTransporter == 0, c.gone) << "the pet no longer comes out of the machine";
    }
}

} // namespace transporter
} // namespace lumotest
