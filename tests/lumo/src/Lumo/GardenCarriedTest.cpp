// The garden's carried objects: fruit bites and what they give, liking from the
// player's hands, and the settle and rest counts of the family.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cstring>
#include <vector>

namespace lumotest {
namespace carried {

// The tests drive single objects by hand: they create a fruit, seed or hat, set its mode, flags or
// holder, call its exec once per frame and look at the mode it ends in. No scheduler runs, so a
// pet acts only through what the test writes into the entries and through AL_HoldObject and
// AL_HoldPoint. What an object gives or loses shows up in the pet's record, in the partner's
// message and in the object's own save record.
constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

// SetUp makes a new garden after the base fixture and puts both the current and the next area in
// the neutral garden. Tests that loop over cases repeat the reset and the new garden themselves,
// so one case cannot feed the next.
class Carried : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
    }
    // The type, skill progress and liking are written after CreateLumo, so whatever creation left
    // there is replaced and gains can be measured from zero.
    Task* Pet(std::uint8_t type = 5) {
        std::uint8_t* record = AL_PetRecord(0, 9);
        Task* task = CreateLumo(record, 0, nullptr, Here, 0);
        if (!task) return nullptr;
        record[PetOff::Type] = type;
        std::memset(record + PetOff::SkillProgress, 0, 8);
        PetPut16(record, PetOff::Liking, 0);
        return task;
    }
    static std::uint8_t* Rec(Task* pet) { return AL_PetWorkOf(pet)->record; }
    // One frame of a pet holding the fruit and chewing.
    static void Chew(Task* fruit) {
        if (ALW_Entry* e = ALW_EntryOf(fruit)) {
            // The pet's own task does not run here, so the attached flag and the chewing message
            // are given again before each frame.
            e->flags |= ALW_AttachedFlag;
            e->message = 2;
        }
        fruit->exec(fruit);
    }
    // The sub mode goes back to 0 with the mode, so the new mode starts at its first step.
    static void Mode(Task* fruit, int mode) {
        fruit->work->mode = static_cast<std::uint8_t>(mode);
        fruit->work->subMode = 0;
    }
};

// Each bite lands on the 182nd frame of chewing; the steps are the ability
// column's quarter and, on the last bite, its remainder.
TEST_F(Carried, FruitBitesGiveTheirShareOfTheColumn) {
    struct Case {
        int kind, bites;
        std::vector<int> gains; // ability column 4 after each bite
    };
    // Kind 1 gives 99 in this column: a quarter is 24 and the remainder 3 goes to the last bite,
    // making 27. Kind 3 gives 50, so 12, 12, 12 and then 14. A fruit with two bites left gives
    // only the last two shares, 24 and 27.
    const Case cases[] = {{1, 4, {24, 24, 24, 27}}, {1, 2, {24, 27}}, {3, 4, {12, 12, 12, 14}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.bites << " bites");
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet();
        std::uint8_t* save = AL_SaveFindFreeSlot(ALW_Fruit);
        ASSERT_TRUE(pet && save);
        ObjectRecord r = ObjectRecordRead(save);
        r.kind = static_cast<std::int16_t>(c.kind);
        r.garden = static_cast<std::int16_t>(AreaNeut);
        // The value of a fruit record is the number of bites left, so the fruit made from it
        // starts partly eaten.
        r.value = static_cast<std::uint16_t>(c.bites);
        ObjectRecordWrite(save, r);
        Task* fruit = ALO_FruitCreate(c.kind, Here, 0, nullptr, save);
        ASSERT_NE(fruit, nullptr);
        AL_HoldObject(fruit, pet);
        Mode(fruit, 4);
        int before = Rec(pet)[PetOff::SkillProgress + 4];
        for (int gain : c.gains) {
            for (int frame = 0; frame < 181; ++frame) Chew(fruit);
            EXPECT_EQ(Rec(pet)[PetOff::SkillProgress + 4], before) << "no bite before the 182nd frame";
            Chew(fruit);
            EXPECT_EQ(Rec(pet)[PetOff::SkillProgress + 4] - before, gain);
            before = Rec(pet)[PetOff::SkillProgress + 4];
        }
        EXPECT_EQ(ALW_EntryOf(pet)->message, 4) << "the pet hears the fruit is finished";
        EXPECT_EQ(ObjectRecordRead(save).kind, -1) << "its save record is emptied";
        // The fruit does not free itself while it runs. Its next frame swaps exec for TaskFree,
        // and as no scheduler follows, the test makes that last call itself.
        fruit->exec(fruit);
        EXPECT_EQ(fruit->exec, TaskFree);
        TaskFree(fruit);
    }
}

TEST_F(Carried, OnlyAWholeFruitFromThePlayersHandsAddsLiking) {
    struct Case {
        int fromMode, bites, liking;
    };
    // Both conditions are needed: mode 3, the player's hands, and all four bites. Each of the
    // other two cases breaks just one of them.
    const Case cases[] = {{3, 4, 1}, {3, 3, 0}, {1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.fromMode << ", " << c.bites << " bites");
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet();
        Task* fruit = ALO_FruitCreate(2, Here, 0, nullptr, nullptr);
        ASSERT_TRUE(pet && fruit);
        // A fruit keeps its remaining bites in rotation[2], so this is a count and not an angle.
        fruit->work->rotation[2] = c.bites;
        Mode(fruit, c.fromMode);
        fruit->work->flags |= 0x8000u;
        // Only the mode 3 case runs a frame while the player's flag is up. The other fruit reaches
        // the pet straight from mode 1, without having been in the player's hands.
        if (c.fromMode == 3) fruit->exec(fruit);
        fruit->work->flags &= ~0x8000u;
        AL_HoldObject(fruit, pet);
        fruit->exec(fruit);
        EXPECT_EQ(fruit->work->mode, 4) << "held by the pet";
        EXPECT_EQ(static_cast<std::int16_t>(PetGet16(Rec(pet), PetOff::Liking)), c.liking);
        TaskFree(fruit);
    }
}

TEST_F(Carried, TakingAHalfEatenFruitFromAPetTellsItAndKeepsTheBites) {
    Task* pet = Pet();
    Task* fruit = ALO_FruitCreate(0, Here, 0, nullptr, nullptr);
    ASSERT_TRUE(pet && fruit);
    fruit->work->rotation[2] = 2;
    AL_HoldObject(fruit, pet);
    Mode(fruit, 4);
    Chew(fruit);
    // The pet still holds the fruit when the player's flag goes up. The player wins: the fruit
    // enters mode 3, the pet is told with message 6 and the link between them is cut.
    fruit->work->flags |= 0x8000u;
    Chew(fruit);
    EXPECT_EQ(fruit->work->mode, 3);
    EXPECT_EQ(ALW_EntryOf(pet)->message, 6);
    EXPECT_EQ(fruit->work->rotation[2], 2);
    EXPECT_EQ(ALW_GetPartner(fruit), nullptr);
}

// Settling ends after its frames; a moving object on the ground rests after
// its still frames, and (fruit, seed) one still rolling slowly never does.
TEST_F(Carried, SettleAndRestCounts) {
    struct Case {
        const char* name;
        Task* (*make)();
        int settleFrames, stillFrames;
        bool rollingResets;
    };
    const Case cases[] = {
        {"fruit", [] { return ALO_FruitCreate(0, Here, 0, nullptr, nullptr); }, 22, 32, true},
        {"seed", [] { return ALO_SeedCreate(3, Here, nullptr, nullptr); }, 32, 32, true},
        {"hat", [] { return ALO_ObakeHeadCreate(1, Here, 0, nullptr, nullptr); }, 12, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* task = c.make();
        ASSERT_NE(task, nullptr);
        // On the ground (the seed steps first: keep its step from clearing the contact).
        const auto frame = [task](float speed) {
            MoveWork* move = MoveWorkOf(task);
            move->velocity = {speed, 0.0f, 0.0f};
            move->flags |= MoveStopped;
            task->work->flags |= 1u;
            task->exec(task);
        };
        // One frame fewer than the settle count must leave mode 0 in place: a fruit stays for 21
        // frames and changes to mode 2 on the 22nd.
        for (int n = 1; n < c.settleFrames; ++n) task->exec(task);
        EXPECT_EQ(task->work->mode, 0);
        task->exec(task);
        EXPECT_EQ(task->work->mode, 2);
        if (c.rollingResets) {
            // 200 frames are several times the 32 still frames, so even a speed of 0.01 must keep
            // starting the count over.
            for (int n = 0; n < 200; ++n) frame(0.01f);
            EXPECT_EQ(task->work->mode, 2) << "still rolling";
        }
        // Clearing the timer lets the still frames be counted from zero, whatever the frames
        // before left in it.
        task->work->timer = 0;
        for (int n = 1; n < c.stillFrames; ++n) frame(0.0f);
        EXPECT_EQ(task->work->mode, 2);
        frame(0.0f);
        EXPECT_EQ(task->work->mode, 1);
        TaskFree(task);
    }
}

TEST_F(Carried, SeedsAndHatsGoToThePetTheyAreHandedTo) {
    Task* (*const makers[])() = {[] { return ALO_SeedCreate(0, Here, nullptr, nullptr); },
                                 [] { return ALO_ObakeHeadCreate(3, Here, 0, nullptr, nullptr); }};
    for (auto make : makers) {
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet();
        Task* thing = make();
        ASSERT_TRUE(pet && thing);
        Mode(thing, 3);
        thing->work->flags |= 0x8000u;
        thing->exec(thing);
        thing->work->flags &= ~0x8000u;
        AL_HoldObject(thing, pet);
        thing->exec(thing);
        EXPECT_EQ(thing->work->mode, 4);
        // A hold has to be renewed for each frame. After this call the object follows the pet for
        // one step; the next step comes without a call, and the object drops to mode 2.
        AL_HoldPoint(pet);
        thing->exec(thing);
        EXPECT_EQ(thing->work->mode, 4) << "it follows the pet's hands";
        EXPECT_EQ(PetGet16(Rec(pet), PetOff::Liking), 0) << "no liking for a seed or hat";
        thing->exec(thing);
        EXPECT_EQ(thing->work->mode, 2) << "let go once the pet no longer holds it";
    }
}

TEST_F(Carried, HatKindsDrawTheirModelsAndShellsTheirColour) {
    struct Case {
        int kind, draw, colour;
    };
    // From kind 16 on the shell colour is the kind less 16, so 20 gives 4, while kind 0 is a shell
    // of colour 0. The colour of the other rows is filler and is not compared.
    const Case cases[] = {{0, HatDrawShell, 0},    {1, HatDrawGarden, 0},  {4, HatDrawLibrary, 0},
                          {5, HatDrawLibrary, 0},  {7, HatDrawLibrary, 0}, {9, HatDrawLibrary, 0},
                          {15, HatDrawGarden, 0},  {16, HatDrawShell, 0},  {20, HatDrawShell, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ALO_HatDrawKind(c.kind), c.draw) << "kind " << c.kind;
        if (c.draw == HatDrawShell) {
            EXPECT_EQ(ALO_HatShellColour(c.kind), c.colour) << "kind " << c.kind;
        }
    }
}

TEST_F(Carried, ASavedKindOutsideItsTableEmptiesTheRecord) {
    struct Case {
        int category, kind;
        Task* (*make)(int kind, std::uint8_t* record);
    };
    // Record kinds are signed, so a bad one can lie below the table as well as above it. In both
    // cases the maker returns null and empties the record, which frees the slot instead of leaving
    // a kind that nothing can build.
    const Case cases[] = {
        {ALW_Fruit, 24, [](int k, std::uint8_t* r) { return ALO_FruitCreate(k, Here, 0, nullptr, r); }},
        {ALW_Seed, 7, [](int k, std::uint8_t* r) { return ALO_SeedCreate(k, Here, nullptr, r); }},
        {ALW_Hat, 69, [](int k, std::uint8_t* r) { return ALO_ObakeHeadCreate(k, Here, 0, nullptr, r); }},
        {ALW_Hat, -3, [](int k, std::uint8_t* r) { return ALO_ObakeHeadCreate(k, Here, 0, nullptr, r); }},
    };
    for (const Case& c : cases) {
        std::uint8_t* save = AL_SaveFindFreeSlot(c.category);
        ASSERT_NE(save, nullptr);
        ObjectRecordWrite(save, {static_cast<std::int16_t>(c.kind), static_cast<std::int16_t>(AreaNeut), 3, 0,
                                 {0.0f, 0.0f, 0.0f}});
        EXPECT_EQ(c.make(c.kind, save), nullptr) << "kind " << c.kind;
        EXPECT_EQ(ObjectRecordRead(save).kind, -1) << "kind " << c.kind;
    }
}

} // namespace carried
} // namespace lumotest

namespace lumotest {
namespace carried {

// With its category full a fruit stays unregistered: it still rolls and rests,
// and without an entry nothing can hold it from a pet's side.
TEST_F(Carried, AFruitWithoutAnEntryIsNeverPetHeld) {
    Task* last = nullptr;
    // Fruits are made until one comes back without an entry, which is the first beyond the
    // category's room. Creation itself must still succeed then.
    do {
        last = ALO_FruitCreate(0, Here, 0, nullptr, nullptr);
        ASSERT_NE(last, nullptr);
    } while (ALW_EntryOf(last));
    // Mode 4 is the held mode. Starting in it, the fruit has to leave it within one frame, and
    // from the other modes it must not enter it.
    for (int mode : {1, 2, 4}) {
        Mode(last, mode);
        last->work->flags |= 1u;
        last->exec(last);
        EXPECT_NE(last->work->mode, 4) << "from mode " << mode;
    }
}

} // namespace carried
} // namespace lumotest
