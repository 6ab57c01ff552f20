#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>
#include <cstring>
#include <tuple>

namespace walkertest {
namespace {

using WalkerLoadTest = WalkerFixture;

// Who each loader makes in each play mode, with which upgrades and health.
TEST_F(WalkerLoadTest, EachLoaderMakesItsVariantByModeStageAndSlot) {
    struct Case {
        const char* what;
        void (*loader)(int);
        int slot, stage;
        std::uint8_t twoPlayer, variant, costume, demo;
        std::uint32_t saved;  // upgrade bits a save would give (set after the load for slot-0 cases)
        int characterId, modelKind, costumeOut;
        const MotionLinkRow* links;
        std::uint32_t upgradeBits;
        float health;
    };
    const Case cases[] = {
        {"villain", vwalker::VorbexWalkerLoad, 0, 3, 0, 0, 0, 0, 0, 7, 7, 0, VorbexWalkerLinks.data(), 0, 10.0f},
        {"sidekick", vwalker::RuskoWalkerLoad, 0, 3, 0, 0, 0, 0, 0, 6, 6, 0, RuskoWalkerLinks.data(), 0, 10.0f},
        {"villain, two players", vwalker::VorbexWalkerLoad, 0, 3, 1, 0, 0, 0, 0, 7, 7, 0, VorbexWalkerLinks.data(),
         0x100000, 10.0f},
        {"villain, costume 1", vwalker::VorbexWalkerLoad, 0, 3, 1, 0, 1, 0, 0, 7, 7, 1, VorbexWalkerLinks.data(),
         0x100000, 10.0f},
        {"costume 1 outside two-player play", vwalker::RuskoWalkerLoad, 0, 3, 0, 0, 1, 0, 0, 6, 6, 0,
         RuskoWalkerLinks.data(), 0, 10.0f},
        {"dark walker", vwalker::VorbexWalkerLoad, 0, 3, 1, 1, 1, 0, 0, 7, 14, 0, DarkWalkerLinks.data(), 0x100000,
         10.0f},
        {"pet walker", vwalker::RuskoWalkerLoad, 0, 3, 1, 1, 0, 0, 0, 6, 13, 0, LumoWalkerLinks.data(), 0x40, 10.0f},
        {"sidekick in a demo", vwalker::RuskoWalkerLoad, 0, 3, 0, 0, 0, 1, 0, 6, 6, 0, RuskoWalkerLinks.data(), 0x40,
         10.0f},
        {"villain, slot 1 of stage 29", vwalker::VorbexWalkerLoad, 1, 29, 0, 0, 0, 0, 0, 7, 7, 0,
         VorbexWalkerLinks.data(), 0x900000, 12.0f},
        {"sidekick, slot 1 of stage 29", vwalker::RuskoWalkerLoad, 1, 29, 0, 0, 0, 0, 0, 6, 6, 0,
         RuskoWalkerLinks.data(), 0x140, 12.0f},
        {"villain, slot 1 of stage 20", vwalker::VorbexWalkerLoad, 1, 20, 0, 0, 0, 0, 0, 7, 7, 0,
         VorbexWalkerLinks.data(), 0, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskFreeAll();
        PlayerSystemInit();
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        TwoPlayerMode = c.twoPlayer;
        CharacterVariant[c.slot & 1] = c.variant;
        CharacterCostume[c.slot & 1] = c.costume;
        DemoMode = c.demo;
        Load(c.loader, c.slot);
        EXPECT_EQ(ww_->characterId, c.characterId);
        EXPECT_EQ(ww_->modelKind, c.modelKind);
        EXPECT_EQ(ww_->costume, c.costumeOut);
        EXPECT_EQ(ww_->motion.linkTable, c.links);
        EXPECT_EQ(ww_->upgradeBits, c.upgradeBits);
        EXPECT_FLOAT_EQ(ww_->health, c.health);
        EXPECT_EQ(task_->exec, VorbWalker);
        EXPECT_STREQ(task_->name, "VorbWalker");
        EXPECT_EQ(task_->destructor, WalkerDestructor);
        EXPECT_EQ(task_->display, WalkerDisplay);
        EXPECT_EQ(task_->displayShade, WalkerShadePass);
        ASSERT_NE(w_->collision, nullptr);
        EXPECT_EQ(w_->collision->shapeCount, 5);
        EXPECT_FLOAT_EQ(w_->collision->shapes[0].a, ww_->physics.collisionRadius);
        EXPECT_NE(ww_->bodyTextures, nullptr);
        EXPECT_NE(ww_->sharedTextures, nullptr);
        EXPECT_NE(ww_->modelFile, nullptr);
        EXPECT_NE(ww_->motionFile, nullptr);
        EXPECT_FLOAT_EQ(ww_->hoverBaseHeight, -1000000.0f);
        CharacterVariant[c.slot & 1] = 0;
        CharacterCostume[c.slot & 1] = 0;
        DemoMode = 0;
        TwoPlayerMode = 0;
    }
}

// The stage start reaches the walkers through the loader table.
TEST_F(WalkerLoadTest, TheLoaderTableGivesIdsSixAndSevenTheWalkers) {
    EXPECT_EQ(PlayerHooks.loaders[6], vwalker::RuskoWalkerLoad);
    EXPECT_EQ(PlayerHooks.loaders[7], vwalker::VorbexWalkerLoad);
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    VorbexWalkerLoad(0);  // the face's loader by character id
    ASSERT_NE(PlayerTasks[0], nullptr);
    EXPECT_EQ(PlayerTasks[0]->exec, VorbWalker);
    // The player core's run turns ask the family whether the walker is locking on.
    auto* ww = WalkerWorkOf(PlayerTasks[0]);
    ASSERT_NE(PlayerWalkerLockOnHook, nullptr);
    EXPECT_FALSE(PlayerWalkerLockOnHook(ww));
    ww->lockOnActive = 1;
    EXPECT_TRUE(PlayerWalkerLockOnHook(ww));
    CharacterWork runner{};
    runner.modelKind = 0;
    EXPECT_FALSE(PlayerWalkerLockOnHook(&runner));
}

// Full health by stage, slot, character and armour.
TEST_F(WalkerLoadTest, FullHealthFollowsStageSlotCharacterAndArmour) {
    struct Case {
        int stage, slot, characterId;
        std::uint32_t bits;
        float before, health;
    };
    const Case cases[] = {
        {3, 0, 7, 0, 1.0f, 10.0f},        {3, 0, 7, 0x800000, 1.0f, 12.0f}, {3, 0, 6, 0x800000, 1.0f, 10.0f},
        {29, 1, 6, 0, 1.0f, 12.0f},       {29, 0, 6, 0, 1.0f, 10.0f},       {20, 1, 7, 0x800000, 1.0f, 10.0f},
        {3, 0, 3, 0, 4.0f, 4.0f},         // not a walker: untouched
    };
    WalkerWork ww{};
    for (const Case& c : cases) {
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        ww.playerNumber = static_cast<std::int8_t>(c.slot);
        ww.characterId = static_cast<std::int8_t>(c.characterId);
        ww.upgradeBits = c.bits;
        ww.health = c.before;
        WalkerUpgradeParamSet(&ww);
        EXPECT_FLOAT_EQ(ww.health, c.health) << "stage " << c.stage << " slot " << c.slot << " id " << c.characterId;
    }
}

// A restart after a miss, the forced stand and the stand out of a miss state refill health.
TEST_F(WalkerLoadTest, RestartsAndForcedStandsRefillHealth) {
    Load(vwalker::VorbexWalkerLoad);
    Settle();
    ww_->health = 2.0f;
    PlayerResetAfterMiss(0);
    EXPECT_FLOAT_EQ(ww_->health, 10.0f);
    for (int missState : {55, 57}) {
        ww_->health = 0.0f;
        w_->mode = static_cast<std::uint8_t>(missState);
        PlayerForceAction(0, PlayerForceStand, 0);
        Update();
        EXPECT_FLOAT_EQ(ww_->health, 10.0f) << "action " << missState;
        EXPECT_EQ(w_->mode, 0) << "action " << missState;
    }
}

// A load that cannot have its collision record (or its family record) stops
// like any other allocation failure: the task goes and the slot stays empty.
TEST_F(WalkerLoadTest, ALoadWithoutItsRecordsLeavesTheSlotEmpty) {
    static const char* refusedFile;
    static std::size_t refusedSize;
    AllocatorTable refusing = GameAllocatorTable;
    refusing.allocate = [](std::size_t size, const char* file, int line) -> void* {
        if (size == refusedSize + 4 && file && std::strstr(file, refusedFile)) return nullptr;
        return GameAllocatorTable.allocate(size, file, line);
    };
    for (const auto& [file, size] : {std::pair{"c_colli.c", sizeof(CollisionRecord)},
                                     std::pair{"vwalker.c", sizeof(WalkerWork)}}) {
        SCOPED_TRACE(file);
        refusedFile = file;
        refusedSize = size;
        const unsigned diagnostics = playertest::DiagnosticCount();
        GameAllocator = &refusing;
        {
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            vwalker::RuskoWalkerLoad(0);
        }
        GameAllocator = &GameAllocatorTable;
        EXPECT_EQ(PlayerTasks[0], nullptr);
        EXPECT_EQ(PlayerCharacterWorks[0], nullptr);
        EXPECT_GT(playertest::DiagnosticCount(), diagnostics);
        MemDeferredRelease(1);
    }
}

TEST_F(WalkerLoadTest, ItsDestructorReleasesItsFilesAndEmptiesItsSlots) {
    Load(vwalker::VorbexWalkerLoad);
    ASSERT_NE(PlayerModelTable[249].model, nullptr);
    ASSERT_NE(PlayerModelTable[276].model, nullptr);
    TaskFree(task_);
    EXPECT_EQ(PlayerTasks[0], nullptr);
    EXPECT_EQ(PlayerModelTable[249].model, nullptr);
    EXPECT_EQ(PlayerModelTable[276].model, nullptr);
}

// The hardpoints of a drawn walker: eleven points, then the thirteen axes at
// entries 11 and on, so no axis overwrites a point; the aim is 800 long.
TEST_F(WalkerLoadTest, ItsDisplayRecordsPointsAndAxesWithoutOverlap) {
    Load(vwalker::VorbexWalkerLoad);
    w_->position = {30.0f, 4.0f, -7.0f};
    for (KwVector& p : ww_->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
    task_->display(task_);
    for (int point : {0, 2, 3, 4, 6, 7, 8, 9, 10}) {
        const KwVector& p = ww_->bodyPoints[point];
        EXPECT_LT(std::fabs(p.x - 30.0f), 25.0f) << "point " << point;
        EXPECT_LT(std::fabs(p.y - 4.0f), 25.0f) << "point " << point;
        EXPECT_LT(std::fabs(p.z + 7.0f), 25.0f) << "point " << point;
    }
    for (int axis : {0, 4, 5, 6, 8, 9, 10, 12})
        EXPECT_NEAR(VecLength(WalkerAxis(ww_, axis)), 1.0f, 1e-3f) << "axis " << axis;
    EXPECT_NEAR(VecLength(WalkerAxis(ww_, 11)), 800.0f, 0.1f);
    // Facing +x (heading 0), the aim and the gun point ahead.
    EXPECT_GT(WalkerAxis(ww_, 11).x, 790.0f);
    EXPECT_GT(WalkerAxis(ww_, 10).x, 0.99f);
    // A point stays a point: the hip's is not its axis.
    EXPECT_GT(VecLength(VecSub(WalkerPoint(ww_, 4), WalkerAxis(ww_, 4))), 1.0f);
    // During another player's pose nothing is drawn or recorded.
    for (KwVector& p : ww_->bodyPoints) p = {1000.0f, 1000.0f, 1000.0f};
    VictoryPoseMask = 2;
    task_->display(task_);
    EXPECT_FLOAT_EQ(ww_->bodyPoints[9].x, 1000.0f);
    VictoryPoseMask = 0;
}

} // namespace
} // namespace walkertest
