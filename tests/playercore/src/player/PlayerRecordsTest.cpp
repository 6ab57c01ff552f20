// The physics table, a player's set-up and teardown, gravity and upgrades,
// the position history, the angles of a unit vector and the bank choosers.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

namespace {

using playertest::MakePlayer;
using playertest::PlayerTest;

// Every row by model kind: the words that tell the rows apart.
struct PhysicsPin {
    // Used as the index into PlayerPhysicsTable, so a pin finds its row by this number and not by
    // its own place in the list.
    int kind;
    int jumpHoldFrames;
    // The pins are filled by position, so the order of these fields must match the columns below.
    // Swapping two of them would compile and compare the wrong values.
    float topSpeed, jumpSpeed, runAccel, airAccel, staticFriction, collisionRadius, height, weight, eyeHeight,
        centerHeight;
};
// The array is sized by the row count. Too many pins fail to compile, while a table that has grown
// leaves zeroed pins at the end, which name kind 0 and fail against its 60 hold frames.
constexpr PhysicsPin PhysicsPins[PlayerPhysicsRowCount] = {
    {0, 60, 3, 1.66f, 0.05f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {1, 60, 3, 1.66f, 0.05f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {2, 40, 0.6f, 1.66f, 0.048f, 0.031f, -0.3375f, 3.5f, 9, 0.08f, 6, 4.5f},
    {3, 0, 3, 1.66f, 0.06f, 0.031f, -0.3375f, 8.5f, 15.5f, 0.08f, 14.5f, 10},
    {4, 60, 2.5f, 1.66f, 0.05f, 0.031f, -0.3375f, 4, 11.4f, 0.08f, 9, 5.7f},
    {5, 60, 2.5f, 1.66f, 0.05f, 0.031f, -0.3375f, 4, 11.4f, 0.08f, 9, 5.7f},
    {6, 16, 1, 2.6f, 0.1f, 0.031f, -0.3375f, 8, 21, 0.2f, 20, 15},
    {7, 16, 1, 2.6f, 0.1f, 0.031f, -0.3375f, 8, 21, 0.2f, 20, 15},
    {8, 60, 1.3f, 1.3f, 0.048f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {9, 60, 3, 1.66f, 0.05f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {10, 60, 3, 1.66f, 0.05f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {11, 60, 3, 1.66f, 0.05f, 0.031f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {12, 60, 3, 2.52f, 0.2f, 0.05f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {13, 16, 1.4f, 2.6f, 0.2f, 0.046f, -0.3375f, 8, 21, 0.2f, 20, 15},
    {14, 16, 0.7f, 2.6f, 0.07f, 0.025f, -0.3375f, 8, 21, 0.2f, 20, 15},
    {15, 60, 2.5f, 1.66f, 0.06f, 0.031f, -0.45f, 4, 11.4f, 0.08f, 9, 5.7f},
    {16, 60, 1, 1.66f, 0.05f, 0.031f, -0.3375f, 4, 11.4f, 0.08f, 9, 5.7f},
    {17, 60, 3, 2.52f, 0.2f, 0.05f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
    {18, 60, 3, 2.52f, 0.2f, 0.05f, -0.2825f, 4, 10, 0.08f, 7, 5.4f},
};

TEST(PlayerPhysics, EveryRowHoldsItsKindsValuesAndTheSharedRowsAreEqual) {
    for (const PhysicsPin& pin : PhysicsPins) {
        SCOPED_TRACE(pin.kind);
        const PlayerPhysics& row = PlayerPhysicsTable[pin.kind];
        EXPECT_EQ(row.jumpHoldFrames, pin.jumpHoldFrames);
        EXPECT_FLOAT_EQ(row.topSpeed, pin.topSpeed);
        EXPECT_FLOAT_EQ(row.jumpSpeed, pin.jumpSpeed);
        EXPECT_FLOAT_EQ(row.runAccel, pin.runAccel);
        EXPECT_FLOAT_EQ(row.airAccel, pin.airAccel);
        EXPECT_FLOAT_EQ(row.staticFriction, pin.staticFriction);
        EXPECT_FLOAT_EQ(row.collisionRadius, pin.collisionRadius);
        EXPECT_FLOAT_EQ(row.height, pin.height);
        EXPECT_FLOAT_EQ(row.weight, pin.weight);
        EXPECT_FLOAT_EQ(row.eyeHeight, pin.eyeHeight);
        EXPECT_FLOAT_EQ(row.centerHeight, pin.centerHeight);
        // Words every row shares.
        EXPECT_FLOAT_EQ(row.velocityCapXZ, 16.0f);
        EXPECT_FLOAT_EQ(row.walkSpeed, 0.46f);
        EXPECT_FLOAT_EQ(row.sideFriction, -0.6f);
    }
    // Each triple is compared with its first entry. The second 5 and the second 7 only fill up
    // rows that have two members, and kind 0 leads two triples because five kinds share its
    // values.
    const int sameRows[][3] = {{0, 1, 9}, {0, 10, 11}, {4, 5, 5}, {6, 7, 7}, {12, 17, 18}};
    for (const auto& kinds : sameRows)
        for (int k : kinds)
            EXPECT_EQ(std::memcmp(&PlayerPhysicsTable[kinds[0]], &PlayerPhysicsTable[k], sizeof(PlayerPhysics)), 0)
                << kinds[0] << " and " << k;
    // Words only some rows change.
    EXPECT_FLOAT_EQ(PlayerPhysicsTable[15].brakeDecel, -0.2f);
    // Kinds 17 and 18 were just found equal to 12 byte for byte, so this check covers them too.
    // The same holds for kind 7 through 6 below.
    EXPECT_FLOAT_EQ(PlayerPhysicsTable[12].brakeDecel, -0.02f);
    EXPECT_FLOAT_EQ(PlayerPhysicsTable[6].forwardDrag, -0.014f);
    EXPECT_FLOAT_EQ(PlayerPhysicsTable[13].kineticFriction, -0.4f);
}

TEST_F(PlayerTest, SystemInitEmptiesTheTablesLoadsTheCommonMotionsAndKeepsThemOverAStage) {
    // A stale pointer is planted so that the null check below proves the slot was emptied and was
    // not merely empty from the start. It serves only as a non-null value.
    PlayerModelTable[5].model = reinterpret_cast<KwObject*>(&PlayerModelTable[0]);
    PlayerSystemInit();
    for (int i = 0; i < PlayerModelSlots; ++i) {
        ASSERT_EQ(PlayerModelTable[i].number, static_cast<std::uint32_t>(i));
        ASSERT_EQ(PlayerModelTable[i].model, nullptr);
    }
    for (int i = 0; i < PlayerArraySize; ++i) EXPECT_EQ(PlayerTasks[i], nullptr);
    // The common motions must load as part of the same call, after the tables are emptied, or the
    // entries at 250 and 251 would be wiped again.
    ASSERT_NE(PlayerCommonMotionFile(), nullptr) << "PLCOMMTN.PRS of the sample tree";
    ASSERT_NE(PlayerMotionTable[250].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[250].nodeCount, playerbuild::SampleBodyNodes);
    EXPECT_EQ(PlayerMotionTable[251].motion->frameCount, 12u);
    ASSERT_NE(PlayerHistoryPositions, nullptr);
    ASSERT_NE(PlayerHistoryRotations, nullptr);

    // A second stage start without an exit keeps the file, and its motions
    // are in the emptied table again.
    PlayerFile* kept = PlayerCommonMotionFile();
    // Both the file and one motion pointer are remembered. Equal pointers after the second start
    // show that the file was reused, not loaded again into new memory.
    KwMotion* motion = PlayerMotionTable[250].motion;
    PlayerSystemInit();
    EXPECT_EQ(PlayerCommonMotionFile(), kept);
    EXPECT_EQ(PlayerMotionTable[250].motion, motion);

    PlayerSystemExit();
    // Unlike a repeated start, the exit gives up the file and the history memory and clears their
    // pointers.
    EXPECT_EQ(PlayerCommonMotionFile(), nullptr);
    EXPECT_EQ(PlayerHistoryPositions, nullptr);
}

TEST_F(PlayerTest, SetUpFillsTheArraysAndTheRecordsAndTeardownReleasesThem) {
    Task* task = MakePlayer(2, 0, 0);
    ASSERT_NE(task, nullptr);
    CharacterWork* cw = CharacterWorkOf(task);
    EXPECT_EQ(PlayerTasks[2], task);
    EXPECT_EQ(PlayerTaskWorks[2], task->work);
    EXPECT_EQ(PlayerVelocityWorks[2], task->velocityWork);
    EXPECT_EQ(PlayerCharacterWorks[2], cw);
    // Player number 2 fills slot 2 alone. The number picks the slot, whatever the character id and
    // model kind in the other two arguments.
    EXPECT_EQ(PlayerTasks[0], nullptr);
    EXPECT_EQ(task->work->objectClass, 1);
    EXPECT_FLOAT_EQ(task->work->scale.y, 1.0f);
    EXPECT_FLOAT_EQ(cw->grip, 1.0f);
    // A fifth of kind 0's collision radius: 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(cw->radiusFifth, 0.8f);
    // The motion state points into the same character record that holds it. A record copied byte
    // for byte would go on reading its speeds from the old one.
    EXPECT_EQ(cw->motion.speedScaleA, &cw->localVelocity.x);
    EXPECT_EQ(cw->motion.speedScaleB, &cw->motionSpeed);
    ASSERT_NE(cw->sphereQuery, nullptr);
    ASSERT_NE(cw->landingSpots, nullptr);
    EXPECT_EQ(MemUsableSize(cw->landingSpots), 480u);
    // The shade record: the texture twice, the words between as the library expects.
    EXPECT_EQ(cw->shade.texture, cw->shade.owner);
    EXPECT_EQ(cw->shade.oneA, 1);
    EXPECT_EQ(cw->shade.minusOne, -1);

    TaskFree(task);
    // All the slots are checked, not just slot 2, so a teardown that missed its own entry or wrote
    // another one shows up.
    for (int i = 0; i < PlayerArraySize; ++i) EXPECT_EQ(PlayerCharacterWorks[i], nullptr);
}

// A set-up that cannot have one of its two records fails: the loader frees its
// task, the arrays stay empty and the other record is not kept.
TEST_F(PlayerTest, SetUpWithoutItsRecordsFailsAndKeepsNothing) {
    // Static because the lambda below must convert to a plain function pointer and so cannot
    // capture. It reads the size to refuse from here.
    static std::size_t refused;
    // A copy of the real table with one entry replaced, so memory handed out through it is still
    // released by the matching functions.
    AllocatorTable refusing = GameAllocatorTable;
    refusing.allocate = [](std::size_t size, const char* file, int line) -> void* {
        // The player's own allocations of the refused size (with the guard word).
        if (size == refused + 4 && file && std::strstr(file, "player.c")) return nullptr;
        return GameAllocatorTable.allocate(size, file, line);
    };
    // Each record is refused in turn, so that the one which was granted has to be given back both
    // times.
    for (std::size_t size : {sizeof(LandSphereQuery), sizeof(PlayerLandingSpot) * PlayerLandingSpotCount}) {
        SCOPED_TRACE(size);
        refused = size;
        GameAllocator = &refusing;
        Task* task = MakePlayer(1, 0, 0);
        // The real table returns right after the call. The refusing one is local to this test, so
        // leaving it installed would leave a dangling pointer.
        GameAllocator = &GameAllocatorTable;
        EXPECT_EQ(task, nullptr);
        for (int p = 0; p < PlayerArraySize; ++p) {
            EXPECT_EQ(PlayerTasks[p], nullptr);
            EXPECT_EQ(PlayerCharacterWorks[p], nullptr);
        }
    }
}

// A player task that ends after a stage-start reset releases its own records
// (the sanitizer build sees none left) and leaves the player now in its slot alone.
TEST_F(PlayerTest, APlayerEndingAfterAResetReleasesOnlyItsOwnRecords) {
    Task* old = MakePlayer(0, 0, 0);
    ASSERT_NE(old, nullptr);
    // The reset empties the slots without ending the old task, which now holds records that no
    // slot points to.
    PlayerSystemInit();
    EXPECT_EQ(PlayerTasks[0], nullptr);
    Task* fresh = MakePlayer(0, 1, 1);
    ASSERT_NE(fresh, nullptr);
    CharacterWork* cw = CharacterWorkOf(fresh);
    // The teardown has to tell whether its slot still belongs to it. Clearing slot 0 by number
    // alone would wipe the fresh player, and releasing records through the slot would free the
    // wrong ones.
    TaskFree(old);
    EXPECT_EQ(PlayerTasks[0], fresh);
    EXPECT_EQ(PlayerCharacterWorks[0], cw);
    EXPECT_NE(cw->sphereQuery, nullptr);
    EXPECT_NE(cw->landingSpots, nullptr);
    EXPECT_NE(cw->shade.owner, nullptr);
    TaskFree(fresh);
    EXPECT_EQ(PlayerTasks[0], nullptr);
}

TEST_F(PlayerTest, WeightComesFromTheIdsRowAndLowGravityStagesChangeOnlyTheHeavierCharacters) {
    struct Case {
        int stage, id, kind;
        float weight, forwardDrag, airForwardDrag;
    };
    // The id selects the weight and drags, the kind the rest of the row. On stage 53, id 6 drops
    // from its usual 0.2 to 0.07, and id 0 on stage 30 from 0.08 to 0.07, while ids 2 and 3 keep
    // 0.08 on such stages.
    const Case cases[] = {
        {3, 0, 8, 0.08f, -0.008f, -0.028f},     // the pink girl falls like the lead
        {3, 7, 14, 0.2f, -0.014f, -0.028f},     // the dark walker like the villain's walker
        {30, 0, 0, 0.07f, -0.007f, -0.019f},    // low gravity
        {53, 6, 6, 0.07f, -0.007f, -0.019f},
        {30, 2, 2, 0.08f, -0.01f, -0.028f},     // the sidekick keeps its row
        {44, 3, 3, 0.08f, -0.008f, -0.028f},    // so does the villain on foot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " id " << c.id);
        // The stage has to be set before the player is made, because the set-up works out the
        // physics and stores them in the player's own record.
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        Task* task = MakePlayer(0, c.id, c.kind);
        ASSERT_NE(task, nullptr);
        const PlayerPhysics& ph = CharacterWorkOf(task)->physics;
        EXPECT_FLOAT_EQ(ph.weight, c.weight);
        EXPECT_FLOAT_EQ(ph.forwardDrag, c.forwardDrag);
        EXPECT_FLOAT_EQ(ph.airForwardDrag, c.airForwardDrag);
        // The radius still follows the model kind, which shows that only part of the row is taken
        // by id.
        EXPECT_FLOAT_EQ(ph.collisionRadius, PlayerPhysicsTable[c.kind].collisionRadius);
        TaskFree(task);
    }
}

TEST_F(PlayerTest, UpgradeBitsComeFromTheCharactersOwnProgressBytes) {
    for (int i = 0; i < 29; ++i) PersistentState[i] = 1;
    // One byte is left at zero to show that bits are read one by one. Character 1 would have
    // 0xF0000, and without bit 17 (0x20000) it gets 0xD0000.
    PersistentState[17] = 0;
    struct Case {
        int id;
        std::uint32_t bits;
    };
    // The masks do not overlap, so no progress byte serves two characters. Ids 2, 3, 9 and 10 have
    // no upgrades even with the bytes set.
    const Case cases[] = {
        {0, 0x3Fu}, {6, 0x3C0u}, {4, 0x7C00u}, {1, 0xD0000u}, {7, 0x1F00000u}, {5, 0x1E000000u},
        {2, 0}, {3, 0}, {9, 0}, {10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerUpgradeBitsFor(c.id), c.bits) << c.id;
    std::memset(PersistentState, 0, 29);
    // With all progress cleared, the debug switch alone must give character 0 its six bits and
    // leave character 1 with none.
    DebugAllLeadUpgrades = 1;
    EXPECT_EQ(PlayerUpgradeBitsFor(0), 0x3Fu);
    EXPECT_EQ(PlayerUpgradeBitsFor(1), 0u);
    Task* task = MakePlayer(0, 0, 0);
    // The set-up stores the bits in the character record, so the switch has to be on before the
    // player is made.
    EXPECT_EQ(CharacterWorkOf(task)->upgradeBits, 0x3Fu);
}

TEST_F(PlayerTest, HistoryRecordsAtTheEndOfAnUpdateAndReadsBackAcrossTheWrap) {
    Task* task = MakePlayer(1, 1, 1);
    ASSERT_NE(task, nullptr);
    // Starting close to the end of the ring makes 300 records cross its end twice: 250 + 300 =
    // 550, past both 256 and 512.
    PlayerHistoryIndex[1] = 250;
    for (int t = 0; t < 300; ++t) {
        task->work->position = {static_cast<float>(t), 0.0f, 0.0f};
        // Steps of 16 keep the largest angle at 299 * 16 = 4784, well within one turn, so it can
        // be compared without wrapping.
        task->work->rotation[1] = t * 16;
        PlayerRecordHistory(1);
    }
    KwVector p;
    KwAngles r;
    // An age of 0 is the newest record, the one from t = 299.
    ASSERT_EQ(PlayerGetHistory(1, 0, &p, &r), 1);
    EXPECT_FLOAT_EQ(p.x, 299.0f);
    EXPECT_EQ(r.y, 299 * 16);
    // The rotation output may be null. With 256 entries the greatest age is 255, and 299 - 255 =
    // 44, so the records of t = 0 to 43 have been overwritten.
    ASSERT_EQ(PlayerGetHistory(1, 255, &p, nullptr), 1);
    EXPECT_FLOAT_EQ(p.x, 44.0f);  // the oldest entry still there
    const KwVector moved = {-1.0f, -2.0f, -3.0f};
    EXPECT_EQ(PlayerSetHistoryPosition(1, &moved, 3), 1);
    // Read back at the same age of 3, which shows that writing and reading count backward from the
    // same newest entry.
    PlayerGetHistory(1, 3, &p, nullptr);
    EXPECT_FLOAT_EQ(p.y, -2.0f);
    // Another player's ring is its own; an absent player has none.
    EXPECT_EQ(PlayerGetHistory(0, 0, &p, nullptr), 0);
    EXPECT_EQ(PlayerSetHistoryPosition(5, &moved, 0), 0);
}

TEST(PlayerAngles, NormalToAnglesOfUnitVectors) {
    struct Case {
        float a, b, c;
        Angle tilt, heading;
    };
    // The tilt is the angle of the vector toward the c axis, and the heading turns from b toward
    // negative a. Equal b and c give 0x2000, an eighth of a turn, and equal a and b give a heading
    // of -0x2000.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0, 0},
        {0.0f, 0.0f, 1.0f, 0x4000, 0},
        {0.0f, 0.0f, -1.0f, 0xC000, 0},
        {0.001f, 0.001f, 0.5f, 0x4000, 0},   // no direction across: straight up
        {0.001f, -0.001f, -0.3f, 0xC000, 0},
        {0.0f, 0.70710678f, 0.70710678f, 0x2000, 0},
        {0.70710678f, 0.70710678f, 0.0f, 0, -0x2000},
        {-1.0f, 0.0f, 0.0f, 0, 0x4000},
    };
    for (const Case& c : cases) {
        const PlayerTiltHeading r = NormalToAngles(c.a, c.b, c.c);
        // The raw numbers are compared without wrapping, so the form counts as well: a downward
        // tilt must come out as 0xC000 and not as -0x4000, while headings are signed.
        EXPECT_NEAR(r.tilt, c.tilt, 1) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(r.heading, c.heading, 1) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(PlayerTest, BankChoosersPickTheFirstMatchingRowOrTheFirstRow) {
    EXPECT_STREQ(PlayerSoundBankRowFor(5, false)->bankFile, "se_ch_gz.mlt");
    EXPECT_STREQ(PlayerSoundBankRowFor(9, false)->bankFile, "se_ch_tn.mlt");  // no row: the first
    EXPECT_STREQ(PlayerSoundBankRowFor(2, true)->bankFile, "se_ch_wk_BATTLE.mlt");
    // The pair shares its descriptor table.
    EXPECT_EQ(PlayerSoundBankRowFor(6, false)->table, PlayerSoundBankRowFor(7, false)->table);
    EXPECT_STREQ(PlayerVoiceBankRowFor(10, 1)->englishFile, "b03_oce.mpb");
    EXPECT_STREQ(PlayerVoiceBankRowFor(6, 1)->japaneseFile, "b03_rw.mpb");
    EXPECT_STREQ(PlayerVoiceBankRowFor(8, 1)->japaneseFile, "b03_tk.mpb");
    // Battle voices: the first row naming this character or the other player's.
    Task* other = MakePlayer(1, 0, 0);
    ASSERT_NE(other, nullptr);
    // The lookup stops at the first match. The row for character 0 stands ahead of character 4's
    // own, so the other player's row wins here, and the order of the rows is part of the result.
    EXPECT_STREQ(PlayerVoiceBankRowFor(4, 2)->japaneseFile, "b03_tk_btl_j.mpb");
    TaskFree(other);
    // With the other player gone, the same call passes over that earlier row and reaches character
    // 4's own.
    EXPECT_STREQ(PlayerVoiceBankRowFor(4, 2)->japaneseFile, "b03_gb_btl_j.mpb");
    EXPECT_STREQ(PlayerVoiceBankRowFor(6, 2)->japaneseFile, "b03_wk_btl_j.mpb");
    EXPECT_STREQ(PlayerVoiceBankRowFor(3, 2)->japaneseFile, "b03_tk_btl_j.mpb");  // none: the first
}

} // namespace
