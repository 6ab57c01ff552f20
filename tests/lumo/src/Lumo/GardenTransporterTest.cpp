// The transporter machine: the floor panel that a player already standing on
// does not set off, the pet let out on the way back, and the eggs, fruit and
// skipped values of the mailboxes.
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <deque>

namespace lumotest {
namespace transporter {

constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

std::deque<std::int32_t> Eggs, Items;
int EggAsks = 0;
std::int32_t FakeEgg() {
    ++EggAsks;
    if (Eggs.empty()) return -1;
    const std::int32_t v = Eggs.front();
    Eggs.pop_front();
    return v;
}
std::int32_t FakeItem() {
    if (Items.empty()) return 0xF0;
    const std::int32_t v = Items.front();
    Items.pop_front();
    return v;
}
std::int32_t NoRings() { return 0; }

class Transporter : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        saved_ = OdekakeLink;
        Fresh();
    }
    // A new garden with the machine standing in it.
    void Fresh() {
        ResetGarden();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        OdekakeLink = {nullptr, nullptr, FakeEgg, FakeItem, NoRings};
        OdekakePet = {};
        Eggs.clear();
        Items.clear();
        EggAsks = 0;
        static const CollisionShape feet = {0, ColliFormSphere, 0x70, 0, 0, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};
        player_ = Thing();
        ColliInit(player_, &feet, 1, 0);
        machine_ = ALO_OdekakeMachineCreate(Here, 0);
        machine_->exec(machine_); // its first step
    }
    void TearDown() override {
        OdekakeLink = saved_;
        OdekakePet = {};
        OdekakeControlEnabled = 1;
        PauseForbidden = 0;
        Garden::TearDown();
    }
    // One frame, with player 1 on the panel or not.
    void Frame(bool onPanel) {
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
        machine_->work->mode = static_cast<std::uint8_t>(mode);
        machine_->work->timer = 0;
        Work()->hatchState = 3;
        Work()->hatchOpening = 1.0f;
    }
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
        OdekakePet = {1, c.record ? r : nullptr};
        machine_->work->mode = 0;
        Frame(false);
        ASSERT_EQ(Mode(), 8) << "an arrival";
        int frames = 0;
        while (Mode() == 8 && frames++ < 200) Frame(false);
        ASSERT_EQ(Mode(), 9);
        Frame(false);
        EXPECT_EQ(Mode(), c.next);
        EXPECT_EQ(OdekakePet.inTransporter, 0);
        EXPECT_EQ(OdekakePet.record, nullptr);
        Fresh();
    }
}

TEST_F(Transporter, EggValuesAreRaisedBy53AndWaitWithoutAFreePetSlot) {
    struct Case {
        std::int32_t value, stored;
    } cases[] = {{2, 55}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Eggs = {c.value};
        At(11);
        const int before = Count(ALW_Egg);
        Frame(false);
        ASSERT_EQ(Mode(), 12);
        ASSERT_EQ(Count(ALW_Egg), before + 1);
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
    EXPECT_EQ(EggAsks, 0);
    EXPECT_EQ(Eggs.size(), 1u);
}

TEST_F(Transporter, ItemsBecomeFruitOfKindPlus13AndValuesOf7AndAboveAreSkipped) {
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
    EXPECT_EQ(Mode(), 13) << "none left: the rings";
    Frame(false);
    EXPECT_EQ(Mode(), 19) << "no rings";
}

} // namespace transporter
} // namespace lumotest
