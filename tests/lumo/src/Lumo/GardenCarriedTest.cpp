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

constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

class Carried : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
    }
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
            e->flags |= ALW_AttachedFlag;
            e->message = 2;
        }
        fruit->exec(fruit);
    }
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
        fruit->exec(fruit);
        EXPECT_EQ(fruit->exec, TaskFree);
        TaskFree(fruit);
    }
}

TEST_F(Carried, OnlyAWholeFruitFromThePlayersHandsAddsLiking) {
    struct Case {
        int fromMode, bites, liking;
    };
    const Case cases[] = {{3, 4, 1}, {3, 3, 0}, {1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.fromMode << ", " << c.bites << " bites");
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet();
        Task* fruit = ALO_FruitCreate(2, Here, 0, nullptr, nullptr);
        ASSERT_TRUE(pet && fruit);
        fruit->work->rotation[2] = c.bites;
        Mode(fruit, c.fromMode);
        fruit->work->flags |= 0x8000u;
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
    fruit->work->flags |= 0x8000u;
    Chew(fruit);
    EXPECT_EQ(fruit->work->mode, 3);
    EXPECT_EQ(ALW_EntryOf(pet)->message, 6);
    EXPECT_EQ(fruit->work->rotation[2], 2);
    EXPECT_EQ(ALW_GetPartner(fruit), nullptr);
}

// Settling ends after its frames; a moving object on the ground rests on its
// 32nd still frame, and one still rolling slowly never does.
TEST_F(Carried, SettleAndRestCounts) {
    struct Case {
        const char* name;
        Task* (*make)();
        int settleFrames, stillFrames;
    };
    const Case cases[] = {
        {"fruit", [] { return ALO_FruitCreate(0, Here, 0, nullptr, nullptr); }, 22, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* task = c.make();
        ASSERT_NE(task, nullptr);
        for (int frame = 1; frame < c.settleFrames; ++frame) task->exec(task);
        EXPECT_EQ(task->work->mode, 0);
        task->exec(task);
        EXPECT_EQ(task->work->mode, 2);
        for (int frame = 0; frame < 200; ++frame) {
            MoveWorkOf(task)->velocity = {0.01f, 0.0f, 0.0f};
            task->work->flags |= 1u;
            task->exec(task);
        }
        EXPECT_EQ(task->work->mode, 2) << "still rolling";
        for (int frame = 1; frame < c.stillFrames; ++frame) {
            MoveWorkOf(task)->velocity = {0.0f, 0.0f, 0.0f};
            task->work->flags |= 1u;
            task->exec(task);
        }
        EXPECT_EQ(task->work->mode, 2);
        task->work->flags |= 1u;
        task->exec(task);
        EXPECT_EQ(task->work->mode, 1);
        TaskFree(task);
    }
}

TEST_F(Carried, AFruitKindOutsideTheTableEmptiesItsRecord) {
    std::uint8_t* save = AL_SaveFindFreeSlot(ALW_Fruit);
    ASSERT_NE(save, nullptr);
    ObjectRecordWrite(save, {24, static_cast<std::int16_t>(AreaNeut), 3, 0, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(ALO_FruitCreate(24, Here, 0, nullptr, save), nullptr);
    EXPECT_EQ(ObjectRecordRead(save).kind, -1);
}

} // namespace carried
} // namespace lumotest
