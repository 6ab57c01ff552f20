// The world registry: limits per category, walks past freed slots, mutual and
// one-way links with the shared 8-bit id counter, messages, targets, and the
// chance of a dug-up hat.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"

#include <vector>

namespace {

using lumotest::Garden;
using lumotest::Thing;

TEST_F(Garden, ACategoryHoldsItsLimitAndRefusesTheNext) {
    // Category 10 has no room at all: its fill loop does not run and the first registration is
    // already refused.
    const struct {
        int category, limit;
    } cases[] = {{ALW_Pet, 32}, {ALW_Egg, 16}, {ALW_Minimal, 10}, {ALW_Fruit, 48}, {ALW_Hat, 32}, {10, 0}};
    // The registry is not cleared between passes, so full categories must not use up the room of
    // the next one.
    for (const auto& c : cases) {
        for (int i = 0; i < c.limit; ++i) ASSERT_EQ(ALW_Register(Thing(), c.category, 0, 0), 1) << c.category;
        Task* extra = Thing();
        EXPECT_EQ(ALW_Register(extra, c.category, 0, 0), 0) << c.category;
        EXPECT_EQ(ALW_EntryOf(extra), nullptr);
        EXPECT_EQ(ALW_Counts[c.category], c.limit);
        // Indices run from 0, so the limit itself is the first index past a full category.
        EXPECT_EQ(ALW_GetTask(c.category, c.limit), nullptr);
    }
    // Pets and eggs learn their slot.
    ALW_Clear();
    Task* pet = Thing();
    ALW_Register(Thing(), ALW_Pet, 0, 0);
    ALW_Register(pet, ALW_Pet, 0, 0);
    // The id is the slot number counted from 0, so the second pet gets 1.
    EXPECT_EQ(pet->work->id, 1);
}

TEST_F(Garden, TheWalkReachesObjectsBehindAFreedSlot) {
    std::vector<Task*> fruits;
    for (int i = 0; i < 4; ++i) {
        fruits.push_back(Thing());
        ALW_Register(fruits.back(), ALW_Fruit, 0, 0);
    }
    ALW_Unregister(fruits[0]);
    ALW_Unregister(fruits[1]);
    EXPECT_EQ(ALW_Counts[ALW_Fruit], 2);
    // The index counts the objects still registered and not the slots. With slots 0 and 1 freed,
    // index 0 gives the object in slot 2, and the entry still reports 2 as its slot.
    EXPECT_EQ(ALW_GetTask(ALW_Fruit, 0), fruits[2]);
    EXPECT_EQ(ALW_GetTask(ALW_Fruit, 1), fruits[3]);
    EXPECT_EQ(ALW_GetTask(ALW_Fruit, 2), nullptr);
    EXPECT_EQ(ALW_GetEntry(ALW_Fruit, 0)->slot, 2);
}

TEST_F(Garden, LinksOneWayMutualAndUnlinkAfterARelink) {
    Task* pet = Thing();
    Task* fruit = Thing();
    Task* toy = Thing();
    ALW_Register(pet, ALW_Pet, 0, 0);
    ALW_Register(fruit, ALW_Fruit, 1, 0);
    ALW_Register(toy, ALW_Toy, 4, 0);

    ASSERT_EQ(ALW_LinkOneWay(pet, fruit), 1);
    EXPECT_EQ(ALW_GetPartner(pet), nullptr) << "one way is not a partner";
    // A message needs a mutual partner, so it is refused here with 0, although the one-way link
    // already makes the pet count as linked elsewhere for the toy.
    EXPECT_EQ(ALW_SendMessage(pet, 5), 0);
    EXPECT_EQ(ALW_IsLinkedElsewhere(pet, toy), 1);

    ASSERT_EQ(ALW_Link(pet, fruit), 1);
    EXPECT_EQ(ALW_GetPartner(pet), ALW_EntryOf(fruit));
    EXPECT_EQ(ALW_GetPartnerOfCategory(pet, ALW_Fruit), ALW_EntryOf(fruit));
    EXPECT_EQ(ALW_GetPartnerOfCategory(pet, ALW_Toy), nullptr);
    EXPECT_EQ(ALW_SendMessage(pet, 5), 1);
    EXPECT_EQ(ALW_TakeMessage(fruit), 5);
    // Taking a message empties it, so the second take gives 0.
    EXPECT_EQ(ALW_TakeMessage(fruit), 0);

    // The fruit moves on to the toy; unlinking the pet leaves the fruit's new link
    // but takes its id.
    ALW_Link(fruit, toy);
    // The pet still points at the fruit, but the fruit now points at the toy. Unlinking therefore
    // clears the pet's partner and the fruit's id, and leaves the fruit's partner as it is.
    ALW_Unlink(pet);
    EXPECT_EQ(ALW_EntryOf(fruit)->partner, ALW_EntryOf(toy));
    EXPECT_EQ(ALW_EntryOf(fruit)->linkId, -1);
    EXPECT_EQ(ALW_EntryOf(pet)->partner, nullptr);

    // Unregistering the toy clears its mutual partner too.
    ALW_Link(fruit, toy);
    // The attached flag is set by hand while the fruit has a partner; once the toy is gone the
    // fruit must no longer count as attached.
    ALW_EntryOf(fruit)->flags = ALW_AttachedFlag;
    EXPECT_EQ(ALW_IsAttached(fruit), 1);
    ALW_Unregister(toy);
    EXPECT_EQ(ALW_EntryOf(fruit)->partner, nullptr);
    EXPECT_EQ(ALW_IsAttached(fruit), 0);
    EXPECT_EQ(ALW_Counts[ALW_Toy], 0);
}

TEST_F(Garden, LinkIdsWrapAfter255AndSurviveAClear) {
    Task* a = Thing();
    Task* b = Thing();
    ALW_Register(a, ALW_Pet, 0, 0);
    ALW_Register(b, ALW_Fruit, 0, 0);
    // The first link takes id 255 and the counter wraps to 0; the second takes 0 and leaves the
    // counter at 1, the value that must still be there after the clear.
    ALW_LinkCounter = 255;
    ALW_Link(a, b);
    EXPECT_EQ(ALW_EntryOf(a)->linkId, 255);
    ALW_Link(a, b);
    EXPECT_EQ(ALW_EntryOf(b)->linkId, 0);
    ALW_Clear();
    EXPECT_EQ(ALW_LinkCounter, 1) << "the counter runs on";
}

TEST_F(Garden, TargetsTurnAndMeasure) {
    Task* pet = Thing();
    Task* ball = Thing();
    // Without a target the distance is -1, which no real distance can be.
    EXPECT_EQ(ALW_DistanceToTarget(pet), -1.0f);
    ALW_Register(pet, ALW_Pet, 0, 0);
    ALW_Register(ball, ALW_Toy, 4, 0);
    ALW_SetTarget(pet, ball);
    ball->work->position = {3.0f, 0.0f, 4.0f};
    EXPECT_FLOAT_EQ(ALW_DistanceToTarget(pet), 5.0f);
    ball->work->position = {10.0f, 0.0f, 0.0f};
    // A ball on +x lies a quarter turn away, at 0x4000. One step of 0x1000 is taken and the result
    // is what remains, 0x3000.
    const std::int32_t left = ALW_TurnToLinked(pet, 0x1000);
    EXPECT_EQ(pet->work->rotation[1], 0x1000);
    EXPECT_EQ(left, 0x3000);
}

TEST_F(Garden, DiggingChancesAndAFullHatBlockDrawNothing) {
    EXPECT_FLOAT_EQ(ALW_DigChance(0), 0.2f);
    EXPECT_FLOAT_EQ(ALW_DigChance(1), 0.05f);
    AL_SaveNewGarden();
    std::uint8_t* hats = AL_SaveGetActive() + GardenOff::Hats;
    // Fills the 24 records of the saved garden's hat block, so there is no place left for a hat
    // that is dug up.
    for (int i = 0; i < 24; ++i) ObjectRecordWrite(hats + i * ObjectRecordSize, {1, 1, 0, 0, {0, 0, 0}});
    GameRandSeed(5);
    const int next = GameRand();
    // Seeding again with 5 restarts the sequence. If the check drew a number, the next draw would
    // be the second of the sequence and would differ from the one kept above.
    GameRandSeed(5);
    EXPECT_FALSE(ALW_DigCheck(61, 62));
    EXPECT_EQ(GameRand(), next) << "no random number was drawn";
}

// The sun is turned into the view by the current matrix's rotation alone: a view
// turned half round and moved keeps it far above, on the other side.
TEST_F(Garden, TheSunIsLightZerosPlaceTurnedIntoTheView) {
    // The light table is shared by the whole program, so the record is copied here and put back at
    // the end.
    const KwLightRecord kept = *kwLightTable().records[0];
    kwResetMatrixStack();
    kwPushMatrixStack();
    // A half turn about y changes the signs of x and z and keeps y, so (100000, 1000000, -100000)
    // becomes (-100000, 1000000, 100000). The move by (5, 6, 7) would shift the result beyond the
    // tolerance of 1 if it were applied.
    kwRotateMatrixY(kwGetCurrentMatrix(), 0x8000);
    kwTranslateMatrix(kwGetCurrentMatrix(), 5.0f, 6.0f, 7.0f);
    ALW_SunLight();
    kwPopMatrixStack();
    const float* at = kwLightTable().records[0]->f + KwLightRecord::kPosition;
    EXPECT_NEAR(at[0], -100000.0f, 1.0f);
    EXPECT_NEAR(at[1], 1000000.0f, 1.0f);
    EXPECT_NEAR(at[2], 100000.0f, 1.0f);
    *kwLightTable().records[0] = kept;
}

} // namespace
