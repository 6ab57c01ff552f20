// What pets do with the garden's objects: eating fruit, swimming, absorbing
// small animals and drive items, hats, planting and watering.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cmath>
#include <cstring>
#include <set>

namespace lumotest {
namespace petobjects {

// Drives pets and garden objects by calling their per-frame functions directly, so one call is one
// frame and a test decides what happens between two of them. A test usually builds a pet with Pet
// and a thing with Object, then joins them with AL_HoldObject or with Touch, which writes the
// collision hit that the AL_Check functions read. Behaviours are often entered at a chosen step
// through Mind, and the outcome is read from the pet's record, its work and the registry entries
// that carry target, message and flags between pet and object. The race tests add cleared race
// tables around the same set-up.
constexpr float Here[3] = {0.0f, 0.0f, 0.0f};

class PetObjects : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        // The current and the next area get one value, here and wherever a test changes the area,
        // so the two agree while a behaviour runs.
        GardenCurrentArea = GardenNextArea = AreaNeut;
    }
    void TearDown() override {
        // The test of the carried drive item points slot 0 at a TaskWork on its own stack, which
        // is gone by now. The slot is cleared before the garden is torn down, so nothing can
        // follow that pointer.
        PlayerTaskWorks[0] = nullptr;
        PlayerTasks[0] = nullptr;
        Garden::TearDown();
    }
    // Creates the pet first and edits its record afterwards, so the type, the cleared values and
    // the life limit stand over whatever creation wrote there. n picks the record slot: two pets
    // alive in one test need different slots, as 9 and 10 in the fetch test. The result can be
    // null and has to be checked before use.
    Task* Pet(int n = 9, std::uint8_t type = 5) {
        std::uint8_t* record = AL_PetRecord(0, n);
        Task* task = CreateLumo(record, 0, nullptr, Here, 0);
        if (!task) return nullptr;
        record[PetOff::Type] = type;
        // Clears the 30 bytes at offsets 300 to 329. The 16-bit word at 298, which NewPeriod
        // zeroes, lies just below and is left as creation set it.
        std::memset(record + 0x12C, 0, 8 + 22);
        std::memset(record + PetOff::Personality, 0, PetTraits);
        PetPut16(record, PetOff::LifeMax, 1000);
        return task;
    }
    // A registered object with one sphere of attribute code `code`.
    static Task* Object(int category, int kind, int code, const float* at = Here) {
        Task* t = Thing();
        if (!t) return nullptr;
        t->work->position = {at[0], at[1], at[2]};
        ALW_Register(t, category, static_cast<std::uint16_t>(kind), 0);
        shapes_[0] = {static_cast<std::uint8_t>(code), ColliFormSphere, 0, 0, 0, {0, 0, 0}, 1, 0, 0, 0, 0, 0, 0};
        ColliInit(t, shapes_, 1, 0);
        return t;
    }
    // Writes the result of a collision pass without running one: the touched flag, the other task
    // as the first hit, and a closing entry of -1 with a null task. Without the closing entry a
    // reader of the list could run on into old hits. The pet must already have its collision
    // record.
    static void Touch(Task* pet, Task* other) {
        CollisionRecord* rec = pet->work->collision;
        rec->flags |= ColliRecTouched;
        rec->hits[0] = {0, 0, 0, other};
        rec->hits[1] = {-1, -1, 0, nullptr};
    }
    static PetMindBlock& Mind(Task* task) { return AL_PetWorkOf(task)->mind; }
    static std::uint8_t* Rec(Task* task) { return AL_PetWorkOf(task)->record; }
    // Opens a new emotion period by zeroing the word at 298. The first fruit test shows the
    // effect: a call without it leaves hunger at 2400, and the next call after it takes another
    // bite.
    static void NewPeriod(Task* task) { PetPut16(Rec(task), 298, 0); }
    // Read as signed, because liking can fall below zero: one point lost from 0 must come back as
    // -1 and not as 65535.
    static int Liking(Task* task) { return static_cast<std::int16_t>(PetGet16(Rec(task), PetOff::Liking)); }
    // Static, so the shape outlives the Object call and stays valid if the collision work keeps a
    // pointer to it. All objects share this one element, so it holds the attribute code of the
    // latest call.
    static inline CollisionShape shapes_[1];
};

// ---- Fruit -----------------------------------------------------------------------------------------

TEST_F(PetObjects, BitesTakeHungerAndTireOncePerPeriodAndTheRestIsThrownAway) {
    Task* pet = Pet();
    Task* fruit = Object(ALW_Fruit, 1, 0x83);
    ASSERT_TRUE(pet && fruit);
    // 4800 is exactly two bites of 2400, so the second one brings hunger to 0. Tire drops by the
    // same 2400 a bite, from 6000 to 3600 to 1200, and is still above 0 when the meal ends, which
    // shows that hunger decides the end.
    AL_SetEmotionValue(pet, 8 + EmoHunger, 4800);
    AL_SetEmotionValue(pet, 8 + EmoTire, 6000);
    AL_HoldObject(fruit, pet);
    AL_SetBehavior(pet, AL_BehaviorEatFruit, -1);
    PetMindBlock& m = Mind(pet);
    // Step and timer are written after AL_SetBehavior, so nothing it initialises can overwrite
    // them. The test enters the meal at step 4 instead of playing it from the start.
    m.step = 4;
    m.timer2 = 1000;
    NewPeriod(pet);
    EXPECT_EQ(AL_BehaviorEatFruit(pet), BehaviorGoOn);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoHunger), 2400);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoTire), 3600);
    EXPECT_EQ(m.step, 6);
    // No NewPeriod comes before this call, so hunger has to stay at 2400 although the meal is
    // still going on.
    AL_BehaviorEatFruit(pet);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoHunger), 2400) << "one bite per emotion period";
    NewPeriod(pet);
    AL_BehaviorEatFruit(pet);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoHunger), 0);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoTire), 1200);
    EXPECT_EQ(m.step, 9) << "at HUNGER 0 the rest is thrown away";
}

// Kinds 5 and 6 are judged by type, with the taste at 0: type 7 refuses 5 and type 6 refuses 6.
// Kinds 7, 8 and 9 are judged by taste, with the type at 5: tastes 2 and 4 refuse 7, tastes 0 and
// 5 refuse 8, tastes 1 and 3 refuse 9. Each of these kinds also has a row in which it is accepted.
TEST_F(PetObjects, DislikedKindsBySideAndTaste) {
    struct Case {
        std::uint8_t type, taste;
        int kind;
        int disliked;
    } cases[] = {
        {7, 0, 5, 1}, {6, 0, 5, 0}, {5, 0, 5, 0}, {6, 0, 6, 1}, {7, 0, 6, 0}, {5, 2, 7, 1}, {5, 4, 7, 1},
        {5, 3, 7, 0}, {5, 0, 8, 1}, {5, 5, 8, 1}, {5, 1, 8, 0}, {5, 1, 9, 1}, {5, 3, 9, 1}, {5, 0, 9, 0},
        {7, 2, 1, 0},
    };
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    for (const Case& c : cases) {
        // One pet serves all rows, so the answer has to come from the record bytes as they are at
        // the time of the call.
        Rec(pet)[PetOff::Type] = c.type;
        Rec(pet)[PetOff::Tastes] = c.taste;
        EXPECT_EQ(AL_FruitDisliked(pet, c.kind), c.disliked)
            << "type " << int(c.type) << " taste " << int(c.taste) << " kind " << c.kind;
    }
}

TEST_F(PetObjects, ADarkPetThrowsKindFiveAwayAndLikesLess) {
    Task* pet = Pet(9, 7);
    Task* fruit = Object(ALW_Fruit, 5, 0x83);
    ASSERT_TRUE(pet && fruit);
    AL_HoldObject(fruit, pet);
    AL_SetBehavior(pet, AL_BehaviorEatFruit, -1);
    // Step 1 with the motion marked as ended makes the next call the one that judges the fruit. A
    // refusal leads to step 9, the step the meal also reaches when hunger is 0, and costs one
    // point of liking.
    Mind(pet).step = 1;
    Mind(pet).motion.flags |= kMotionCtrlEnd; // the first motion has played through
    const int before = Liking(pet);
    AL_BehaviorEatFruit(pet);
    EXPECT_EQ(Mind(pet).step, 9);
    EXPECT_EQ(Liking(pet), before - 1);
}

TEST_F(PetObjects, AFruitTakenAwayEndsTheMealWithThePenalty) {
    Task* pet = Pet();
    Task* fruit = Object(ALW_Fruit, 1, 0x83);
    ASSERT_TRUE(pet && fruit);
    // Hunger stays far above one bite of 2400, so the meal cannot end because the pet is full; the
    // result must come from the lost fruit.
    AL_SetEmotionValue(pet, 8 + EmoHunger, 9000);
    AL_HoldObject(fruit, pet);
    AL_SetBehavior(pet, AL_BehaviorEatFruit, -1);
    Mind(pet).step = 6;
    Mind(pet).timer2 = 1000;
    // The loss has two marks, the cut link and message 6 in the pet's own entry. Both are in place
    // before the single call that has to end the behaviour.
    ALW_Unlink(fruit);
    ALW_EntryOf(pet)->message = 6;
    const int before = Liking(pet);
    EXPECT_EQ(AL_BehaviorEatFruit(pet), BehaviorDone);
    EXPECT_EQ(Liking(pet), before - 1);
    EXPECT_EQ(AL_GetEmotion(pet, 1), 200);
    EXPECT_EQ(AL_GetEmotion(pet, 2), 200);
}

TEST_F(PetObjects, TheFetchChainSkipsAFruitAnotherPetHolds) {
    Task* pet = Pet();
    Task* other = Pet(10);
    Task* fruit = Object(ALW_Fruit, 1, 0x83);
    ASSERT_TRUE(pet && other && fruit);
    // The sense list is filled by hand with one fruit, so the chain finds it without a search:
    // seen and count are 1, and nearestIndex 0 names the only entry.
    PetSenseList& list = Mind(pet).senses.lists[SenseFruits];
    list.seen = 1;
    list.count = 1;
    list.nearestIndex = 0;
    list.entries[0].object = ALW_EntryOf(fruit);
    AL_HoldObject(fruit, other);
    AL_SetBehavior(pet, AL_ChainFetchFruit, -1);
    EXPECT_EQ(AL_ChainFetchFruit(pet), BehaviorDone);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_ChainFetchFruit) << "nothing started";
    // Only the holder's link is cut here. The sense list is unchanged, so the success of the next
    // call shows that the other pet was the only obstacle.
    ALW_Unlink(other);
    EXPECT_EQ(AL_ChainFetchFruit(pet), BehaviorGoOn);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorPostureA);
    // The chain queues its behaviours in the slots from the current index on: the posture is
    // running and eating stands four places later. Adding a behaviour to the chain or taking one
    // out shifts this offset.
    EXPECT_EQ(Mind(pet).slots[Mind(pet).index + 4], AL_BehaviorEatFruit);
    EXPECT_EQ(ALW_EntryOf(pet)->target, ALW_EntryOf(fruit));
}

TEST_F(PetObjects, TheFruitCheckStartsTakingAFreeFruit) {
    Task* pet = Pet();
    Task* fruit = Object(ALW_Fruit, 1, 0x83);
    ASSERT_TRUE(pet && fruit);
    Touch(pet, fruit);
    EXPECT_EQ(AL_CheckFruit(pet), 1);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorTakeFruit);
    // The touch from above is still recorded, so the 0 comes from the behaviour already running
    // and not from a missing hit.
    EXPECT_EQ(AL_CheckFruit(pet), 0) << "not again while taking it";
}

// ---- Swimming ------------------------------------------------------------------------------------

TEST_F(PetObjects, SwimStyleBySwimPoints) {
    // The draws r1 and r2 are passed in, so the choice can be tested without a random generator.
    // At 100 points with r1 at 0.4, an r2 of 0.9 gives the third style only when the flag allows
    // it, and an r2 of 0.1 gives the resting one. The 99-point row stays poor even with both draws
    // at 0.
    struct Case {
        std::uint16_t points;
        bool third;
        float r1, r2;
        PetBehavior style;
    } cases[] = {
        {99, true, 0.0f, 0.0f, AL_BehaviorSwimPoor},   // 297: poor whatever the draws
        {100, false, 0.9f, 0.9f, AL_BehaviorSwimNormal}, // 300
        {666, false, 0.9f, 0.9f, AL_BehaviorSwimNormal},
        {667, false, 0.9f, 0.9f, AL_BehaviorSwimFast}, // 2001
        {100, true, 0.4f, 0.9f, AL_BehaviorSwimThird},
        {100, false, 0.4f, 0.9f, AL_BehaviorSwimNormal},
        {100, true, 0.4f, 0.1f, AL_BehaviorSwimRest},
    };
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    for (const Case& c : cases) {
        PetPut16(Rec(pet), PetOff::SkillPoints, c.points);
        // The race value is three times the stored points. 99 gives 297 and 100 gives 300, on
        // either side of the limit for a poor swimmer; 666 gives 1998 and is still normal, while
        // 667 gives 2001 and is fast.
        const float s = static_cast<float>(AL_SkillPointsForRace(pet, 0));
        EXPECT_EQ(AL_SwimStyleFor(s, c.third, c.r1, c.r2), c.style) << c.points;
    }
}

TEST_F(PetObjects, APoorSwimmerGetsThirstyFast) {
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    PetPut16(Rec(pet), PetOff::SkillPoints, 99);
    AL_SetEmotionValue(pet, 8 + EmoThirsty, 9000);
    pet->work->position.y = -20.0f;
    ASSERT_EQ(AL_CheckWater(pet), 1);
    // AL_CheckWater has already started a swim of its own, so the poor style is set over it to
    // make the test independent of which style that would pick.
    AL_SetBehavior(pet, AL_BehaviorSwimPoor, -1);
    MoveWorkOf(pet)->target = {30.0f, -20.0f, 0.0f};
    NewPeriod(pet);
    AL_BehaviorSwimPoor(pet);
    // One call in a new period takes 6000 off the value, from 9000 to 3000.
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoThirsty), 3000);
}

TEST_F(PetObjects, WaterByArea) {
    // Each garden has its own swimming height: in the neutral one it lies between -4.1 and -4.3,
    // while -3.6 is enough in the hero garden and -3.1 in the dark one. Area 4 has no swimming
    // even at -500.
    struct Case {
        std::int32_t area;
        float y;
        int swims;
    } cases[] = {
        {AreaNeut, -4.3f, 1}, {AreaNeut, -4.1f, 0}, {AreaHero, -3.6f, 1}, {AreaDark, -3.1f, 1}, {4, -500.0f, 0},
    };
    for (const Case& c : cases) {
        GardenCurrentArea = GardenNextArea = c.area;
        Task* pet = Pet();
        ASSERT_NE(pet, nullptr);
        // Away from the centre, where a swim with no water point found heads.
        pet->work->position = {30.0f, c.y, 0.0f};
        EXPECT_EQ(AL_CheckWater(pet), c.swims) << c.area << " " << c.y;
        if (c.swims) {
            const PetBehavior now = AL_CurrentBehavior(pet);
            EXPECT_TRUE(now == AL_BehaviorSwimStart) << "the swim starts";
            AL_BehaviorSwimStart(pet);
            // Either style is accepted. The one chosen is remembered, because what counts is that
            // the next water check leaves it running.
            const PetBehavior style = AL_CurrentBehavior(pet);
            EXPECT_TRUE(style == AL_BehaviorSwimPoor || style == AL_BehaviorSwimRest);
            EXPECT_EQ(AL_CheckWater(pet), 1);
            EXPECT_EQ(AL_CurrentBehavior(pet), style) << "a swim under way is not restarted";
        }
        // Each case uses record slot 9 again, so the pet has to be gone before the next one is
        // created there.
        TaskFree(pet);
    }
}

TEST_F(PetObjects, AHeldPetKeepsItsDeepWaterBit) {
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    pet->work->position.y = -10.0f;
    AL_CheckWater(pet);
    ASSERT_EQ(Mind(pet).reactionFlags & 0x5, 0x5);
    // 0x8000 is the held flag. It makes the check return 0 and clears bit 0x1, while the deep
    // water bit 0x4 stays, so the masked value goes from 5 to 4.
    pet->work->flags |= 0x8000u;
    EXPECT_EQ(AL_CheckWater(pet), 0);
    EXPECT_EQ(Mind(pet).reactionFlags & 0x5, 0x4);
}

// ---- Absorbing and hats ----------------------------------------------------------------------------

TEST_F(PetObjects, AbsorbingKindSevenAsChildAndAdult) {
    // A child moves AxisA by 0.1 for this kind and an adult by half as much, 0.05.
    struct Case {
        std::uint8_t type;
        float step;
    } cases[] = {{PetTypeChild, 0.1f}, {5, 0.05f}};
    for (const Case& c : cases) {
        Task* pet = Pet(9, c.type);
        ASSERT_NE(pet, nullptr);
        std::uint8_t* r = Rec(pet);
        // Flags and axes start from zero, so the flag word has to equal 1 << 7 exactly: a second
        // bit set by mistake would show.
        GardenPut32(r + PetOff::Experience, 0);
        PetPutF(r, PetOff::AxisA, 0.0f);
        PetPutF(r, PetOff::AxisB, 0.0f);
        const int like = Liking(pet);
        AL_AbsorbKind(pet, 7);
        EXPECT_EQ(GardenGet32(r + PetOff::Experience), 1u << 7);
        EXPECT_NEAR(PetGetF(r, PetOff::AxisA), c.step, 1e-6f);
        EXPECT_EQ(PetGetF(r, PetOff::AxisB), 0.0f);
        EXPECT_EQ(Liking(pet), like + 1);
        TaskFree(pet);
    }
}

TEST_F(PetObjects, EveryAnimalKindSetsItsFlagAndDriveItemsOnlyHalfAStep) {
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    std::uint8_t* r = Rec(pet);
    GardenPut32(r + PetOff::Experience, 0);
    // Kinds 0 to 20 set one bit each, 21 bits together, which is 0x1FFFFF.
    for (int k = 0; k <= 20; ++k) AL_AbsorbKind(pet, k);
    EXPECT_EQ(GardenGet32(r + PetOff::Experience), 0x1FFFFFu);

    GardenPut32(r + PetOff::Experience, 0);
    // A drive item moves a single axis by 0.025, half the adult step of 0.05 that kind 7 makes.
    // Kinds 21 and 24 move AxisB down and up, kinds 22 and 23 move AxisA down and up.
    struct Case {
        int kind;
        float a, b;
    } drives[] = {{21, 0.0f, -0.025f}, {22, -0.025f, 0.0f}, {23, 0.025f, 0.0f}, {24, 0.0f, 0.025f}};
    for (const Case& c : drives) {
        PetPutF(r, PetOff::AxisA, 0.0f);
        PetPutF(r, PetOff::AxisB, 0.0f);
        std::uint8_t parts[PetPartSlots];
        std::memcpy(parts, r + PetOff::Parts, sizeof parts);
        AL_AbsorbKind(pet, c.kind);
        EXPECT_NEAR(PetGetF(r, PetOff::AxisA), c.a, 1e-6f) << c.kind;
        EXPECT_NEAR(PetGetF(r, PetOff::AxisB), c.b, 1e-6f) << c.kind;
        EXPECT_EQ(std::memcmp(parts, r + PetOff::Parts, sizeof parts), 0) << "no parts from a drive item";
    }
    // The flags were zeroed before the loop and not inside it, so one check here covers all four
    // kinds.
    EXPECT_EQ(GardenGet32(r + PetOff::Experience), 0u) << "no flags from a drive item";
}

TEST_F(PetObjects, HatsAreWornOnlyAfterKindSixteenAndNeverASecond) {
    // Absorbing a kind sets the bit of its number, so 1 << 16 stands for having absorbed kind 16.
    // The first row lacks it, and the last has it but already wears hat 3; both lead to dropping
    // the hat.
    struct Case {
        std::uint32_t experience;
        std::uint8_t worn;
        PetBehavior next;
    } cases[] = {
        {0, 0, AL_BehaviorDropHat},
        {1u << 16, 0, AL_BehaviorWearHat},
        {1u << 16, 3, AL_BehaviorDropHat},
    };
    for (const Case& c : cases) {
        Task* pet = Pet();
        Task* hat = Object(ALW_Hat, 2, 0x93);
        ASSERT_TRUE(pet && hat);
        GardenPut32(Rec(pet) + PetOff::Experience, c.experience);
        Rec(pet)[PetOff::Hat] = c.worn;
        Touch(pet, hat);
        ASSERT_EQ(AL_CheckHat(pet), 1);
        if (MoveWork* move = MoveWorkOf(pet)) move->target = {0.0f, 0.0f, 1.0f}; // straight ahead
        AL_BehaviorGoToHat(pet);
        EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorLookAtHat);
        // The pet looks at the hat in all three cases. The decision is already made by then and
        // waits in the next slot.
        EXPECT_EQ(Mind(pet).slots[Mind(pet).index + 1], c.next);
        EXPECT_EQ(ALW_GetPartner(pet), ALW_EntryOf(hat));
        TaskFree(pet);
        TaskFree(hat);
    }
}

TEST_F(PetObjects, AHatThePlayerHoldsIsWaitedFor) {
    Task* pet = Pet();
    Task* hat = Object(ALW_Hat, 2, 0x93);
    ASSERT_TRUE(pet && hat);
    Touch(pet, hat);
    ASSERT_EQ(AL_CheckHat(pet), 1);
    if (MoveWork* move = MoveWorkOf(pet)) move->target = {0.0f, 0.0f, 1.0f};
    ALW_EntryOf(hat)->flags |= ALW_AttachedFlag;
    // The hat is in reach the whole time, so only the attached flag keeps the pet waiting: the
    // first call after the flag is cleared moves on to looking at the hat.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(AL_BehaviorGoToHat(pet), BehaviorGoOn);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorGoToHat);
    ALW_EntryOf(hat)->flags &= static_cast<std::uint16_t>(~ALW_AttachedFlag);
    AL_BehaviorGoToHat(pet);
    EXPECT_EQ(AL_CurrentBehavior(pet), AL_BehaviorLookAtHat);
}

// ---- Seeds and watering --------------------------------------------------------------------------

TEST_F(PetObjects, SeedsNeedOneHundredFiftyRunPoints) {
    struct Case {
        // The points are tripled before the check, so 49 gives 147, just too few, and 50 gives
        // 150, which is enough.
        std::uint16_t run;
        int takes;
    } cases[] = {{49, 0}, {50, 1}};
    for (const Case& c : cases) {
        Task* pet = Pet();
        Task* seed = Object(ALW_Seed, 0, 0x85);
        ASSERT_TRUE(pet && seed);
        // The points are 16-bit words, so 4 bytes on is entry 2; the swimming tests use entry 0.
        PetPut16(Rec(pet), PetOff::SkillPoints + 4, c.run);
        Touch(pet, seed);
        EXPECT_EQ(AL_CheckSeed(pet), c.takes) << c.run;
        TaskFree(pet);
        TaskFree(seed);
    }
}

TEST_F(PetObjects, WateringWithoutTheKnowledgeStillQuenches) {
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    AL_SetEmotionValue(pet, 8 + EmoThirsty, 1000);
    AL_SetBehavior(pet, AL_BehaviorWaterPlant, -1);
    int result = BehaviorGoOn;
    // The cap of 200 calls turns a behaviour that does not end into a failed check instead of a
    // test that hangs.
    for (int i = 0; i < 200 && result == BehaviorGoOn; ++i) result = AL_BehaviorWaterPlant(pet);
    EXPECT_EQ(result, BehaviorDone);
    EXPECT_EQ(AL_GetEmotion(pet, 8 + EmoThirsty), 3000);
}

TEST_F(PetObjects, PlantingWithoutDiggingShowsTheMarkAndEnds) {
    Task* pet = Pet();
    Task* spot = Object(ALW_Tree, 0, 0xAC);
    ASSERT_TRUE(pet && spot);
    // The planting behaviour is given its spot through the pet's registry target, so the target
    // has to be set before it runs.
    ALW_SetTarget(pet, spot);
    AL_SetBehavior(pet, AL_BehaviorPlantSeed, -1);
    int result = BehaviorGoOn;
    for (int i = 0; i < 300 && result == BehaviorGoOn; ++i) result = AL_BehaviorPlantSeed(pet);
    EXPECT_EQ(result, BehaviorDone);
    EXPECT_EQ(AL_PetWorkOf(pet)->mark.pendingKind, 5);
}

// ---- Drive items -----------------------------------------------------------------------------------

TEST_F(PetObjects, ADriveItemSettlesAfterItsSlowFramesAndWakesWhenMoved) {
    const float at[3] = {0.0f, 5.0f, 0.0f};
    Task* item = ALO_VorraDriveCreate(0, at, nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    VorraDriveWork* d = ALO_VorraDriveWorkOf(item);
    d->head.mode = 1;
    d->head.subMode = 0;
    MoveWork* move = MoveWorkOf(item);
    for (int frame = 1; frame <= 121; ++frame) {
        // The speed is zeroed again before each call, so each one counts as a slow frame even if
        // floating changed the velocity.
        move->velocity.x = move->velocity.z = 0.0f;
        ALO_VorraDriveFloat(item);
    }
    EXPECT_EQ(d->settled, 0) << "121 slow frames";
    move->velocity.x = move->velocity.z = 0.0f;
    ALO_VorraDriveFloat(item);
    EXPECT_EQ(d->settled, 1) << "the 122nd settles it";
    EXPECT_GE(move->acceleration.y, 0.21f / 0.85f) << "with no ground it is lifted";
    // A sideways speed of 0.5 is not slow. One such frame clears both the settled mark and the
    // counter, so the counting has to start again from zero.
    move->velocity.x = 0.5f;
    ALO_VorraDriveFloat(item);
    EXPECT_EQ(d->settled, 0);
    EXPECT_EQ(d->slowFrames, 0);
}

TEST_F(PetObjects, AVanishingDriveItemIsFreedAfterItsEleventhFrame) {
    Task* item = ALO_VorraDriveCreate(1, Here, nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    VorraDriveWork* d = ALO_VorraDriveWorkOf(item);
    d->head.mode = 4;
    d->head.subMode = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        ALO_VorraDriveVanish(item);
        EXPECT_NE(item->exec, TaskFree) << frame;
    }
    // This call only sets exec to TaskFree and does not delete the task itself, so item and its
    // work can still be read in the checks below.
    ALO_VorraDriveVanish(item);
    EXPECT_EQ(item->exec, TaskFree);
    EXPECT_EQ(d->head.scale.x, 0.0f);
}

TEST_F(PetObjects, ACarriedDriveItemTurnsAgainstThePlayerAndGoesWhereItIsLetGo) {
    TaskWork player{};
    PlayerTaskWorks[0] = &player;
    struct Case {
        // When the player lets go, the attached flag of the item's entry decides: set, the item
        // goes to mode 3 as held by a pet, otherwise to mode 1.
        bool petHolds;
        int mode;
    } cases[] = {{true, 3}, {false, 1}};
    for (const Case& c : cases) {
        Task* item = ALO_VorraDriveCreate(2, Here, nullptr, nullptr);
        ASSERT_NE(item, nullptr);
        VorraDriveWork* d = ALO_VorraDriveWorkOf(item);
        d->head.mode = 2;
        d->head.subMode = 0;
        d->head.flags |= 0x8000u;
        d->head.rotation[1] = 0x1000;
        // The first call, with the player at 0, gives the item an angle to compare with. The
        // second sees the player at 0x800 and turns the item the other way, from 0x1000 to 0x800.
        player.rotation[1] = 0;
        ALO_VorraDriveCarried(item);
        player.rotation[1] = 0x800;
        ALO_VorraDriveCarried(item);
        EXPECT_EQ(d->head.rotation[1], 0x800) << "player +0x800, item -0x800";
        d->head.flags &= static_cast<std::uint16_t>(~0x8000u);
        if (c.petHolds) ALW_EntryOf(item)->flags |= ALW_AttachedFlag;
        ALO_VorraDriveCarried(item);
        EXPECT_EQ(d->head.mode, c.mode);
        TaskFree(item);
    }
}

// ---- Small animals -----------------------------------------------------------------------------------

TEST_F(PetObjects, AnAnimalTurnsAwayFromThePondAhead) {
    struct Case {
        std::int32_t heading;
        bool turns;
    } cases[] = {{0xC000, true}, {0x4000, false}}; // toward the pond's edge, and away from it
    for (const Case& c : cases) {
        const float at[3] = {-26.0f, 0.0f, -100.0f};
        Task* animal = AL_MinimalCreate(3, at, c.heading, nullptr, nullptr);
        ASSERT_NE(animal, nullptr);
        MinimalAnimalWork* a = AL_MinimalWorkOf(animal);
        a->state = 2;
        a->head.timer = 100;
        const float ahead[3] = {-31.0f, 0.0f, -100.0f};
        // Guards the set-up: the animal stands at x -26 and the point 5 units further along -x
        // must be ground kind 9. If the garden's layout changed, the turning case would otherwise
        // fail for the wrong reason.
        ASSERT_EQ(AL_GroundKindAt(ahead), 9);
        AL_MinimalFreeMove(animal);
        // States 8 and 9 both count as a turn, and the animal that heads away may be in neither.
        EXPECT_EQ(a->state == 8 || a->state == 9, c.turns) << std::hex << c.heading;
        TaskFree(animal);
    }
}

TEST_F(PetObjects, AnAnimalInDeepWaterSwimsAndAPushedOneStartsOver) {
    const float deep[3] = {0.0f, -10.0f, 0.0f};
    Task* swimmer = AL_MinimalCreate(4, deep, 0, nullptr, nullptr);
    ASSERT_NE(swimmer, nullptr);
    AL_MinimalWorkOf(swimmer)->state = 4;
    AL_MinimalWorkOf(swimmer)->head.timer = 100;
    AL_MinimalFreeMove(swimmer);
    EXPECT_EQ(AL_MinimalWorkOf(swimmer)->state, 5);

    Task* stander = AL_MinimalCreate(5, Here, 0, nullptr, nullptr);
    ASSERT_NE(stander, nullptr);
    MinimalAnimalWork* a = AL_MinimalWorkOf(stander);
    a->state = 4;
    a->head.timer = 100;
    // This call without a push is the reference: state 4 has to last. The next call differs only
    // by a shift of 0.5 in x, so the change to state 1 must come from that.
    AL_MinimalFreeMove(stander);
    EXPECT_EQ(a->state, 4);
    a->head.position.x += 0.5f;
    AL_MinimalFreeMove(stander);
    EXPECT_EQ(a->state, 1) << "pushed while standing";
    a->head.flags |= 0x8000u;
    AL_MinimalFreeMove(stander);
    EXPECT_EQ(a->head.mode, 1);
    EXPECT_EQ(a->state, 0);
}

// ---- Television and learned acts ---------------------------------------------------------------------

TEST_F(PetObjects, ThePetThatLosesTheTelevisionStopsAndPausesToys) {
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    AL_SetBehavior(pet, AL_BehaviorWatchTv, -1);
    PetMindBlock& m = Mind(pet);
    AL_BehaviorWatchTv(pet); // no field of the set touched: it stops at once
    ASSERT_EQ(m.step, 2);
    EXPECT_GE(m.timer, 120);
    EXPECT_LE(m.timer, 210);
    // Starts at 1, because the call that stopped the pet was the first frame. The upper bound of
    // 212 is the longest timer, 210, plus that first call and the one that ends the behaviour.
    int frames = 1;
    while (AL_BehaviorWatchTv(pet) == BehaviorGoOn && frames < 1000) ++frames;
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 212);
    EXPECT_GE(m.timers[8], 1800u);
    EXPECT_LE(m.timers[8], 3600u);
}

TEST_F(PetObjects, OnlyFlagsWithAnActStartOne) {
    // Bits 2, 10, 15, 16 and 17 have no act, so even all five together start nothing. The last row
    // joins bit 2, without an act, to bit 20, with one, so act 20 is the only possible result.
    struct Case {
        std::uint32_t experience;
        PetBehavior act;
    } cases[] = {
        {(1u << 2) | (1u << 10) | (1u << 15) | (1u << 16) | (1u << 17), nullptr},
        {0, nullptr},
        {1u << 3, AL_BehaviorAct3},
        {(1u << 2) | (1u << 20), AL_BehaviorAct20},
    };
    for (const Case& c : cases) {
        Task* pet = Pet();
        ASSERT_NE(pet, nullptr);
        GardenPut32(Rec(pet) + PetOff::Experience, c.experience);
        AL_SetBehavior(pet, AL_BehaviorIdle, -1);
        EXPECT_EQ(AL_StartLearnedAct(pet), c.act ? 1 : 0) << std::hex << c.experience;
        if (c.act) {
            EXPECT_EQ(AL_CurrentBehavior(pet), c.act);
        }
        TaskFree(pet);
    }
}

// ---- The race -------------------------------------------------------------------------------------------

class PetRace : public PetObjects {
protected:
    void SetUp() override {
        PetObjects::SetUp();
        // AL_Race and the tree table are globals that outlive the fixture, so they are cleared
        // before and after each test and no lane, tree or fruit pointer carries over.
        AL_Race = {};
        AL_RaceTreeTableClear();
    }
    void TearDown() override {
        AL_Race = {};
        AL_RaceTreeTableClear();
        PetObjects::TearDown();
    }
};

TEST_F(PetRace, ChoosingTheNumberByIntel) {
    GardenCurrentArea = GardenNextArea = AreaRace;
    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    AL_Race.chosenNumber = 2;
    PetPut16(Rec(pet), PetOff::SkillPoints + 12, 800); // 2400: a chance of 1.02
    for (int i = 0; i < 50; ++i) {
        AL_RaceChooseNumber(pet);
        EXPECT_EQ(AL_PetWorkOf(pet)->raceWords[1], 2u);
    }
    PetPut16(Rec(pet), PetOff::SkillPoints + 12, 0);
    std::set<std::uint32_t> picked;
    // With no points the pet guesses. If the four numbers are equally likely, 200 draws miss one
    // of them with a chance of about 4 times 0.75 to the power of 200, which is practically nil.
    for (int i = 0; i < 200; ++i) {
        AL_RaceChooseNumber(pet);
        picked.insert(AL_PetWorkOf(pet)->raceWords[1]);
    }
    EXPECT_EQ(picked, (std::set<std::uint32_t>{0, 1, 2, 3})) << "a guess from 0 to 3";
}

TEST_F(PetRace, TheFifthRunnerWaitsForALane) {
    GardenCurrentArea = GardenNextArea = AreaRace;
    Task* pets[5];
    for (int i = 0; i < 5; ++i) {
        pets[i] = Pet(9 + i);
        ASSERT_NE(pets[i], nullptr);
        // The pets stand 0 to 8 along x with the lane points 10 ahead in z, so the fourth at x 6
        // is about 11.7 away and still within 15.
        pets[i]->work->position = {static_cast<float>(i) * 2.0f, 0.0f, 0.0f};
    }
    for (int i = 0; i < 4; ++i) AL_Race.lanePoints[i][2] = 10.0f; // 10 away: within 15
    // The calls are made in array order, so the first four pets take lanes 0 to 3 and the fifth
    // finds none left.
    for (Task* pet : pets) {
        AL_SetBehavior(pet, AL_RaceGoToLane, -1);
        AL_RaceGoToLane(pet);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AL_Race.laneRunners[i], pets[i]);
        EXPECT_EQ(AL_CurrentBehavior(pets[i]), AL_RaceGoToLane) << i;
    }
    EXPECT_EQ(AL_Race.laneWaiting[0], pets[4]);
    EXPECT_EQ(AL_CurrentBehavior(pets[4]), AL_RaceWaitLane);
    // The lane is handed over by writing the waiting pet into the runner slot. On its next call
    // the pet finds itself there and goes to the lane.
    AL_Race.laneRunners[0] = pets[4];
    AL_RaceWaitLane(pets[4]);
    EXPECT_EQ(AL_CurrentBehavior(pets[4]), AL_RaceGoToLane) << "the lane is free";
}

TEST_F(PetRace, TreeShakeTimeByPower) {
    // The frames fit (13000 - power) / 18 rounded down, and 0 from 13000 on: 990 / 18 is 55 for
    // 12010. The last power is 70000 but acts like its low 16 bits, 4464, so 8536 / 18 gives 474.
    struct Case {
        std::int32_t power;
        std::uint16_t frames;
    } cases[] = {{12010, 55}, {0, 722}, {13000, 0}, {20000, 0}, {65535, 0}, {65536 + 4464, 474}};
    for (const Case& c : cases) EXPECT_EQ(AL_RaceTreeShakeFrames(c.power), c.frames) << c.power;
}

TEST_F(PetRace, PickingTreesEndsWhenAllAreGiven) {
    Task* trees[8];
    for (int i = 0; i < 8; ++i) {
        trees[i] = Thing();
        AL_RaceObjects.entries[i].tree = trees[i];
    }
    AL_RaceObjects.count = 8;
    std::set<Task*> given;
    // The set drops duplicates, so eight picks leave eight entries only if no tree was given
    // twice.
    for (int i = 0; i < 8; ++i) given.insert(AL_RaceTreePick());
    EXPECT_EQ(given.size(), 8u) << "each tree once";
    EXPECT_EQ(AL_RaceTreePick(), nullptr) << "then none, without drawing forever";

    Task* pet = Pet();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(AL_RaceTreeFruit(pet), nullptr) << "no race object";
    Task* fruit = Thing();
    AL_RaceObjects.entries[3].fruit = fruit;
    // The pet keeps its tree as an integer in scratch[4]. That pointer leads to entry 3 of the
    // table and so to the fruit stored there.
    AL_PetWorkOf(pet)->scratch[4] = reinterpret_cast<std::intptr_t>(trees[3]);
    EXPECT_EQ(AL_RaceTreeFruit(pet), fruit);
}

TEST_F(PetRace, ARaceFruitIsBittenEverySixtySecondFrameAndEndsAfterFour) {
    Task* pet = Pet();
    Task* fruit = Thing();
    ASSERT_TRUE(pet && fruit);
    auto* w = static_cast<ALO_RaceFruitWork*>(MemCalloc(1, sizeof(ALO_RaceFruitWork), "test", 1));
    // The plain work from Thing is released before it is replaced, or it would leak. The new block
    // comes from MemCalloc, so it can be freed in the same way when the task goes.
    MemFree(fruit->work, "test", 1);
    fruit->work = &w->head;
    w->bites = 4;
    w->head.mode = 3;
    ALW_Register(fruit, ALW_Fruit, 0, 0);
    AL_HoldObject(fruit, pet);
    int frame = 0;
    // One frame of eating. The message is written again before each call, so the count does not
    // depend on an earlier one lasting.
    const auto bite = [&] {
        ALW_EntryOf(fruit)->message = 2;
        ALO_RaceFruitEaten(fruit);
        ++frame;
    };
    for (int i = 0; i < 61; ++i) bite();
    EXPECT_EQ(w->bites, 4);
    bite();
    EXPECT_EQ(w->bites, 3) << "on frame 62";
    EXPECT_EQ(ALW_EntryOf(fruit)->size[0], 1.5f);
    while (w->bites > 0 && frame < 1000) bite();
    // The frame counter starts over after each bite, so four bites take 4 * 62 = 248 frames.
    EXPECT_EQ(frame, 4 * 62);
    EXPECT_EQ(ALW_EntryOf(pet)->message, 4) << "the pet runs on";
    EXPECT_EQ(fruit->exec, TaskFree);
}

} // namespace petobjects
} // namespace lumotest
