// Stage 08's rules: the switches' radio group, the timed voices, the floor
// rule, the two-player land marking and its restore, the safes' states and
// their card table, the laser's sparks and flicker, the containers' slide,
// the table pieces, the tank's hit window, the wind lift, the fog boxes, the
// lamp list and the banknotes.
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwDrawState.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/stg17_Dorvick/PaperScrap.h"
#include "src/task/Task.h"
#include "src/sound/SoundHooks.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts the globals these tests touch back to a known state: tasks, players, collision, land,
// switches and the stage's own group, laser counter and card table. It runs both before and after
// each test of the VaultrinWorld fixture, so no test depends on the one before it. GameFrameCount
// is not among them; a test that changes it has to put it back itself.
void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    LandBuffersFree();
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    DemoMode = 0;
    GameState = StatePlay;
    Score = 0;
    VaultrinActiveGroup = 0;
    VaultrinBgTask = nullptr;
    VaultrinLaserCounter = 0;
    CashboxCardTableClear();
    std::memset(SwitchTable, 0, sizeof SwitchTable);
}

// A world with land buffers; placed-like objects take statuses of the
// placement table's last rows, cleared again at the end.
class VaultrinWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
    }
    void TearDown() override {
        ResetWorld();
        // The rows are cleared only after ResetWorld has freed the tasks, since those hold
        // pointers to them. used_ tells how many rows were taken from the end of the table.
        for (int i = 0; i < used_; ++i) SetStatusTable[SetStatusTableSize - 1 - i] = {};
    }
    // Hands out rows from the end of the table backwards: the first call gives the last row, the
    // second the one before it. The rows are real table rows because the card table identifies a
    // safe by its row. The argument becomes the saved state byte.
    SetStatus* Status(std::uint8_t saved = 0) {
        SetStatus& s = SetStatusTable[SetStatusTableSize - 1 - used_++];
        s = {};
        s.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        s.state = saved;
        return &s;
    }
    static Task* Object(TaskFunc init, std::uint8_t areas, const TaskVector& at, SetStatus* status,
                        const TaskVector& scale = {0, 0, 0}, std::int32_t rotX = 0) {
        Task* t = TaskCreateWithWork(2, "stg08 object", init, areas);
        if (!t) return nullptr;
        t->work->position = at;
        t->work->scale = scale;
        t->work->rotation[0] = rotX;
        t->setStatus = status;
        // The init runs last because it reads what was set above: a table piece clamps its scale.x
        // and a safe takes its group from the x rotation.
        init(t);
        return t;
    }
    static Task* Player(int p, const TaskVector& at) {
        // Static, so the shape is still there after the function returns, whether or not the
        // collision keeps the pointer.
        static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
        Task* t = odytest::MakePlayer(p, 0, 0);
        if (!t) return nullptr;
        // Only a player that came without collision gets the body shape; an existing one is left
        // as it is.
        if (!t->work->collision) ColliInit(t, &body, 1, 0);
        t->work->position = at;
        return t;
    }
    int used_ = 0;
};

TEST(VaultrinModule, TheObjectListRowsOfTheStagesOwnObjects) {
    // Asserted first because the cases index rows up to 84, the last of the 85.
    ASSERT_EQ(Stage08ObjectList.count, 85u);
    const struct {
        int row;
        const char* name;
        TaskFunc init;
        std::uint8_t workFlags;
        std::uint16_t clip;
        float distance;
    } cases[] = {
        {0, "RING", nullptr, 0x02, 0x0001, 90000.0f},          {15, "GEM", nullptr, 0x02, 0x0085, 90000.0f},
        {25, "MSGER", nullptr, 0x03, 0x0001, 62500.0f},
        {60, "PANELAREA", ObjectWvPanelArea, 0x02, 0x0001, 1000000.0f},
        {61, "LAZER", ObjectWvLazer, 0x02, 0x0001, 1440000.0f}, {62, "TANK", ObjectWvTank, 0x02, 0x0001, 640000.0f},
        {64, "CASHBOX", ObjectWvCashbox, 0x06, 0x0005, 90000.0f}, {69, "CONT", ObjectWvCont, 0x06, 0x0001, 640000.0f},
        {71, "FOGSW", ObjectWvFogSw, 0x02, 0x0001, 360000.0f},  {72, "MONEY", ObjectWvMoney, 0x02, 0x0001, 90000.0f},
        {77, "DOBJF", ObjectWvDobjf, 0x06, 0x0001, 1000000.0f}, {78, "WIND2", ObjectWvWind2, 0x02, 0x0001, 1000000.0f},
        {84, "STAGE", ObjectWvStage, 0x06, 0x0001, 1000000.0f},
    };
    for (const auto& c : cases) {
        const ObjectListRow& row = Stage08ObjectList.rows[c.row];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(row.name, c.name);
        // A null init in the table means the function is not compared; the name, flags, distance
        // and level of that row still are.
        if (c.init) {
            EXPECT_EQ(row.init, c.init);
        }
        EXPECT_EQ(row.workFlags, c.workFlags);
        EXPECT_EQ(row.clipFlags, c.clip);
        // Distances are stored squared: 90000 stands for 300 units, 640000 for 800 and 1440000 for
        // 1200.
        EXPECT_FLOAT_EQ(row.spawnDistSq, c.distance);
        EXPECT_EQ(row.level, 2);
    }
}

// The active group counts from 0 while the switches count from 1, so group 1 belongs to switch 2.
// With group 1 active and all three switches on, switches 1 and 3 are the candidates; the later
// one wins, which gives group 2 and leaves the switches at 2, 2 and 3.
TEST(VaultrinSwitches, TheThreeSwitchesAreARadioGroupChoosingTheSafeGroup) {
    const struct {
        std::int32_t active;
        std::uint8_t on[3];  // bit 0 of switches 1..3 before
        std::int32_t expect;
    } cases[] = {
        {0, {1, 1, 0}, 1},  // switch 2 pressed while 1 is active: group 1, switch 1 released
        {1, {0, 1, 0}, 1},  // the active switch again: nothing changes
        {1, {1, 1, 1}, 2},  // the last one that is on and not active wins
        {2, {0, 0, 0}, 2},  // none on: the active group stays
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) SwitchTable[i + 1] = c.on[i];
        std::int32_t active = c.active;
        VaultrinSwitchGroup(active);
        EXPECT_EQ(active, c.expect);
        // Bit 1 ends up set on all three switches and bit 0 on the chosen one only, so the values
        // are 3 for the active switch and 2 for the others, even when none was on before.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SwitchTable[i + 1], (i == c.expect ? 1 : 0) | 2) << i;
    }
    std::memset(SwitchTable, 0, sizeof SwitchTable);
}

// The reading has to match to the frame: 4:55.0 gives voice 2024 and 4:55.1 gives -1, as does a
// reading with no voice. The gate holds back the voices from minute 1 on, but not the first one at
// 0:00.10, which comes with the gate closed.
TEST(VaultrinVoices, TheTimedVoicesFallOnTheirClockReadings) {
    const struct {
        int m, s, f;
        bool gate;
        int voice;
    } cases[] = {{0, 0, 10, false, 2019}, {0, 0, 9, true, -1}, {1, 0, 0, true, 2020}, {1, 0, 0, false, -1},
                 {2, 0, 0, true, 2021}, {3, 0, 0, true, 2022}, {4, 0, 0, true, 2023}, {4, 55, 0, true, 2024},
                 {4, 55, 1, true, -1},  {5, 0, 0, true, -1},   {2, 30, 0, true, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(VaultrinTimedVoice(c.m, c.s, c.f, c.gate), c.voice) << c.m << ":" << c.s << "." << c.f;
}

// The floors part at -210, and that height itself belongs to the lower one: -210 against -209 is a
// different floor, -210 against -210 is the same. How far apart the two heights are does not
// matter, so -300 and -250 share a floor.
TEST(VaultrinFloors, APieceOnTheOtherFloorThanTheCameraIsOut) {
    const struct {
        float camera, piece;
        bool other;
    } cases[] = {{0, 0, false}, {0, -210, true}, {0, -300, true}, {-210, -210, false}, {-210, -209, true},
                 {-300, 10, true}, {-300, -250, false}, {-209, -209, false}};
    for (const auto& c : cases) EXPECT_EQ(VaultrinOtherFloor(c.camera, c.piece), c.other) << c.camera << " " << c.piece;
}

// Marking changes one bit per entry. Plain pieces gain or lose the drawn flag, while pieces with
// bits in 0x60000000 keep those and have only bit 0 changed: the upper 0x60000001 becomes
// 0x60000000 and the lower 0x40000000 becomes 0x40000001. The entry that also carries 0x200 is
// passed over, though it lies on the upper floor.
TEST(VaultrinFloors, TwoPlayerMarkingKeepsTheLowerFloorAndIsUndoneAtTheEnd) {
    KwObject node = {};
    std::vector<LandEntry> entries = {
        {{0, 0, 0}, 10, &node, 0, 0, LandFlagDrawn},         // upper, drawn: hidden
        {{0, -300, 0}, 10, &node, 0, 0, 0},                  // lower: drawn
        {{0, 0, 0}, 10, &node, 0, 0, 0x60000001u},           // upper, sized: no collision
        {{0, -300, 0}, 10, &node, 0, 0, 0x40000000u},        // lower, sized: collision
        {{0, 0, 0}, 10, &node, 0, 0, LandFlagDrawn | 0x200}, // left alone
    };
    // Copied beforehand, because the marking writes into the entries themselves.
    const std::vector<std::uint32_t> before = {entries[0].flags, entries[1].flags, entries[2].flags, entries[3].flags,
                                               entries[4].flags};
    LandTable table = {};
    table.entryCount = static_cast<std::int16_t>(entries.size());
    table.entries = entries.data();
    VaultrinLandMarkLowerFloor(&table);
    EXPECT_EQ(EpBandLightRaise, 50.0f) << "the light band starts nearer the floor";
    EXPECT_EQ(entries[0].flags, 0u);
    EXPECT_EQ(entries[1].flags, LandFlagDrawn);
    EXPECT_EQ(entries[2].flags, 0x60000000u);
    EXPECT_EQ(entries[3].flags, 0x40000001u);
    EXPECT_EQ(entries[4].flags, LandFlagDrawn | 0x200);
    // The restore is given no table, so it relies on what the marking remembered. The entries have
    // to stay alive and in place between the two calls.
    VaultrinLandRestore();
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].flags, before[i]) << i;
    EXPECT_EQ(EpBandLightRaise, 150.0f);
}

// A player falling through the zone's sheet just below it is caught there:
// anywhere under the gap between the halls; under the halls themselves there
// is no pit (a falling player there is the hook's, below -1100).
TEST(VaultrinFloors, TheFallZoneCatchesUnderTheGapBetweenTheHalls) {
    // The pairs close in on the zone's edges: along x it ends between 490 and 510 on the positive
    // side, and along z it lies between the misses at 490 and 610.
    const struct {
        float x, z;
        bool caught;
    } cases[] = {{0, 550, true},   {-490, 510, true}, {490, 590, true}, {0, 0, false},
                 {0, 1200, false}, {0, 490, false},   {0, 610, false},  {510, 550, false}};
    for (const auto& c : cases) {
        LandRayDownQuery q = {};
        // Five units under the sheet, the query must report it as the surface above the point.
        // From y 30 the same sheet has to turn up as the surface below.
        q.point = {c.x, VaultrinFallZoneY - 5.0f, c.z};
        LandEntryRayDown(&q, VaultrinFallZone());
        EXPECT_EQ(q.above.hit != 0, c.caught) << c.x << " " << c.z;
        LandRayDownQuery high = {};
        high.point = {c.x, 30.0f, c.z};
        LandEntryRayDown(&high, VaultrinFallZone());
        EXPECT_EQ(high.below.hit != 0, c.caught) << "over it " << c.x << " " << c.z;
        // The coordinate means something only after a hit, so the height is compared for the
        // caught points alone.
        if (q.above.hit) {
            EXPECT_NEAR(q.above.coordinate, VaultrinFallZoneY, 1.5f) << c.x << " " << c.z;
        }
    }
}

// A two-player start opening with a story event: the music waits for the
// event, the land picks its lights from the low band and the fall zone is
// handed to the watcher; the end puts the band back.
TEST_F(VaultrinWorld, AStoryStartDefersItsMusicAndTheTwoPlayerBandIsUndoneAtTheEnd) {
    // The working directory is the sample root for the length of the test, and the data module has
    // to load from there before the stage can start.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    int (*const savedStory)() = BgmStoryIntroStageHook;
    // Replaces the story check with one that answers yes. The old hook is kept and put back at the
    // end, since ResetWorld does not touch it.
    BgmStoryIntroStageHook = [] { return 1; };
    // Emptied first, so a name left by an earlier start cannot pass for the one the stage defers.
    BgmDeferredName[0] = '\0';
    // Set before the start, because the start chooses the light band and marks the land by the
    // player count.
    TwoPlayerMode = 1;
    Stage08Start();
    EXPECT_EQ(std::string(BgmDeferredName), "v_ault.adx") << "started by the story event";
    EXPECT_EQ(EpBandLightRaise, VaultrinTwoPlayerLightRaise);
    // The queued land draws by the marked flags: of the plain pieces (the
    // sized pads keep their drawn bit), the lower hall's only.
    std::int32_t count = 0;
    const EpLandRecord* records = EpLandRecords(&count);
    ASSERT_NE(records, nullptr);
    int upperDrawn = 0, lowerDrawn = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if ((records[i].flags & LandFlagDrawn) && !(records[i].flags & 0x60000000u))
            ++(records[i].centre.y <= VaultrinFloorY ? lowerDrawn : upperDrawn);
    EXPECT_EQ(upperDrawn, 0);
    // Without this the zero above would also hold for a land in which nothing is drawn at all.
    EXPECT_GT(lowerDrawn, 0);
    ASSERT_NE(KillZoneTable, nullptr);
    EXPECT_EQ(KillZoneTable[0].model, VaultrinFallZone());
    // Run once by hand, since no task loop is running here; the clear colour is checked after this
    // call.
    VaultrinBgExec(VaultrinBgTask);
    EXPECT_EQ(kwClearColor.word, 0x82825Au) << "the vault's colour";
    Stage08End();
    EXPECT_EQ(EpBandLightRaise, EpBandLightRaiseDefault);
    EXPECT_EQ(kwClearColor.word, 0u) << "black again after the stage";
    BgmStoryIntroStageHook = savedStory;
    BgmDeferredName[0] = '\0';
    StageHooks = {};
    DataDllRelease();
}

// ---- Safes ----------------------------------------------------------------------------------

TEST(VaultrinSafes, GroupVariantAndColourFromTheRotation) {
    // Group and variant behave as the two hex digits of the rotation taken modulo 3: 0x34 gives
    // group 3 % 3 = 0 and variant 4 % 3 = 1, and 0x15 gives group 1 and variant 5 % 3 = 2. 0x12
    // lands on the same pair as 0x15 and so has the same colour.
    const struct {
        std::int32_t rotX;
        int g, v, c;
    } cases[] = {{0x00, 0, 0, 0}, {0x21, 2, 1, 0}, {0x12, 1, 2, 0}, {0x34, 0, 1, 1}, {0x15, 1, 2, 0}, {0x22, 2, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CashboxGroup(c.rotX), c.g) << c.rotX;
        EXPECT_EQ(CashboxVariant(c.rotX), c.v) << c.rotX;
        EXPECT_EQ(CashboxColour(c.rotX), c.c) << c.rotX;
    }
}

class VaultrinSafe : public VaultrinWorld {};

// Follows one safe through its whole life: the dig starts the dial, then the door moves out,
// slides and stays open, with each phase running a fixed number of steps. The reward waits until
// the hunter has walked away.
TEST_F(VaultrinSafe, ADiggingHunterOpensItInFortyOneTwentySixAndFiftyOneStepsAndWalkingOffScores) {
    Task* player = Player(0, {0, 0, 500});
    ASSERT_NE(player, nullptr);
    SetStatus* status = Status();
    Task* safe = Object(ObjectWvCashbox, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, status);
    ASSERT_NE(CashboxWorkOf(safe), nullptr);
    EXPECT_EQ(safe->work->subMode, 1) << "group 0 is the active group: it blinks";
    // The hunter digs into the safe's sphere.
    player->work->position = {0, 17, -20};
    player->work->mode = 62;
    // The safe's step comes first, then the player is registered and ColliUpdate pairs the two.
    // The contact is therefore seen only by the safe's next step, which moves it on to the dial.
    safe->exec(safe);
    ColliRegister(player);
    ColliUpdate();
    safe->exec(safe);
    ASSERT_EQ(safe->work->mode, CashboxDial);
    // The digging ends here, so the phases below must run on by themselves once the dial has
    // started.
    player->work->mode = 0;
    const struct {
        std::uint8_t mode;
        int steps;
    } phases[] = {{CashboxDial, 41}, {CashboxDoorOut, 26}, {CashboxSlide, 51}};
    for (const auto& p : phases) {
        int steps = 0;
        // The step that leaves the phase is counted too. The cap of 200 ends the loop if a phase
        // never finishes.
        while (safe->work->mode == p.mode && steps < 200) {
            safe->exec(safe);
            ++steps;
        }
        EXPECT_EQ(steps, p.steps) << int(p.mode);
    }
    EXPECT_EQ(safe->work->mode, CashboxOpen);
    // 51 steps of sliding have moved the door 51 units, one per step on average.
    EXPECT_NEAR(CashboxWorkOf(safe)->slide, 51.0f, 1e-3f);
    safe->exec(safe);
    EXPECT_EQ(Score, 0) << "the hunter still stands by it";
    player->work->position = {0, 0, 200};
    safe->exec(safe);
    EXPECT_EQ(Score, 20);
    // The safe does not free itself on the spot; it makes TaskFree its next function, so it can
    // still be looked at here.
    EXPECT_EQ(safe->exec, TaskFree);
    EXPECT_FALSE(status->flags & SetStatusActive) << "gone for good";
}

// The x rotation 0x10 puts the safe in group 1 while group 0 is active. It does not switch its
// blink state in place: when the active group changes, the closed safe ends its task, and the
// state is chosen anew when it is placed again.
TEST_F(VaultrinSafe, AnotherGroupsSwitchMakesAClosedSafeRespawnWithTheNewBlinkState) {
    ASSERT_NE(Player(0, {0, 0, 30}), nullptr);
    Task* safe = Object(ObjectWvCashbox, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, Status(), {0, 0, 0}, 0x10);
    EXPECT_EQ(safe->work->subMode, 0) << "group 1 is not active";
    // A step with the group unchanged must leave the safe alone, which shows that the change below
    // is what ends it.
    safe->exec(safe);
    EXPECT_NE(safe->exec, TaskFree);
    VaultrinActiveGroup = 1;
    safe->exec(safe);
    EXPECT_EQ(safe->exec, TaskFree);
}

// A card has three things that must agree: the table's count, the slot's kind and key, and the
// saved state byte of the safe's placement row, which is 1 while it has a card. The steps below
// bring them out of line on purpose.
TEST_F(VaultrinSafe, TheCardTableRegistersByRowOnceDropsWhenFullAndUnregisters) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    Task* safe = Object(ObjectWvCashbox, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, Status(), {0, 0, 0}, 0x21);
    EXPECT_EQ(VaultrinCards.count, 0) << "a safe in range draws its own card";
    CashboxCardRegister(safe);
    ASSERT_EQ(VaultrinCards.count, 1);
    EXPECT_EQ(safe->setStatus->state, 1);
    // The kind is the colour plus one, which leaves 0 to mean an empty slot. Rotation 0x21 has
    // colour 0, so the kind is 1.
    EXPECT_EQ(VaultrinCards.cards[0].kind, static_cast<std::uint32_t>(CashboxColour(0x21) + 1));
    EXPECT_EQ(VaultrinCards.cards[0].key, CashboxCardKey(safe));
    // The same row again: nothing new.
    CashboxCardRegister(safe);
    EXPECT_EQ(VaultrinCards.count, 1);
    // With the state byte cleared but the card still in the table, registering must find the old
    // card by its key and set the byte again, not add a second card.
    safe->setStatus->state = 0;
    CashboxCardRegister(safe);
    EXPECT_EQ(VaultrinCards.count, 1) << "found by its key";
    EXPECT_EQ(safe->setStatus->state, 1);
    CashboxCardUnregister(safe);
    EXPECT_EQ(VaultrinCards.count, 0);
    EXPECT_EQ(safe->setStatus->state, 0);
    EXPECT_EQ(VaultrinCards.cards[0].kind, 0u);
    // A full table drops the next card.
    for (int i = 0; i < CashboxCardSlots; ++i) {
        VaultrinCards.cards[i].kind = 1;
        // No card of this safe has the key -2, so the search finds no match and the full table is
        // what decides.
        VaultrinCards.cards[i].key = -2;
    }
    VaultrinCards.count = CashboxCardSlots;
    CashboxCardRegister(safe);
    // The state stays 0 for a dropped card, so the row does not claim a card that is not in the
    // table.
    EXPECT_EQ(safe->setStatus->state, 0);
    EXPECT_EQ(VaultrinCards.count, CashboxCardSlots);
    // Without a status of the placement table: no card.
    Task* loose = Object(ObjectWvCashbox, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, nullptr);
    // Emptied first, so the refusal that follows comes from the lack of a status and not from a
    // full table.
    CashboxCardTableClear();
    CashboxCardRegister(loose);
    EXPECT_EQ(VaultrinCards.count, 0);
}

// ---- Lasers ---------------------------------------------------------------------------------

TEST(VaultrinLasers, ContinuousContactKeepsTheCounterThenThirtyThreeSparks) {
    std::uint8_t counter = 0;
    // Only the first frame of contact gives the flash. While the contact lasts the counter is held
    // at 38 and nothing more is shown.
    EXPECT_EQ(LazerSparkStep(counter, true), LazerFlash);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(LazerSparkStep(counter, true), LazerQuiet);
    EXPECT_EQ(counter, 38);
    int sparks = 0;
    // Once the contact ends the counter runs down to 0, giving 33 sparks on the way. 60 steps is
    // more than it needs, so the loop also shows that nothing follows after the end.
    for (int i = 0; i < 60; ++i) sparks += LazerSparkStep(counter, false) == LazerSpark ? 1 : 0;
    EXPECT_EQ(sparks, 33);
    EXPECT_EQ(counter, 0);
}

class VaultrinLaser : public VaultrinWorld {};

// The scale holds the sweep's settings: y is the amplitude and z the speed. The first laser has
// amplitude 20 and speed 0, the second amplitude 0 and speed 3, and either zero is enough to keep
// the beam still.
TEST_F(VaultrinLaser, TwoLasersFlickerInOppositePhasesAndAStillOneDoesNotSweep) {
    Task* a = Object(ObjectWvLazer, TaskWithWork, {0, 0, 0}, Status(), {4, 20, 0});
    Task* b = Object(ObjectWvLazer, TaskWithWork, {0, 0, 100}, Status(), {4, 0, 3});
    ASSERT_NE(LazerWorkOf(a), nullptr);
    // Two lasers made one after the other get different modes, which puts their flicker in
    // opposite phases.
    EXPECT_NE(a->work->mode, b->work->mode);
    // Several unrelated frame numbers are tried, so a sweep that merely passes through 0 at one of
    // them would not go unnoticed.
    for (std::uint32_t f : {7u, 100u, 333u}) {
        GameFrameCount = f;
        LazerGeometry(a);
        LazerGeometry(b);
        EXPECT_EQ(LazerWorkOf(a)->sweep, 0.0f) << "speed 0";
        EXPECT_EQ(LazerWorkOf(b)->sweep, 0.0f) << "amplitude 0";
    }
    EXPECT_NEAR(LazerWorkOf(a)->endA.x - LazerWorkOf(a)->endB.x, 100.0f, 1e-3f);
    // ResetWorld leaves the frame counter alone, so it is set back here for the tests that follow.
    GameFrameCount = 0;
}

// ---- Land pieces ----------------------------------------------------------------------------

TEST(VaultrinContainers, TravelFramesAndThePeriodLockedToTheFrameCounter) {
    // The way is twice the given reach: from -60 to 60 is 120 units, and at 0.1 a frame that takes
    // 1200 frames.
    EXPECT_EQ(ContTravelFrames(60.0f, 0.0f), 1200) << "B = 0 still moves at 0.1";
    EXPECT_EQ(ContTravelFrames(60.0f, 1.0f), 109);
    TaskWork w = {};
    // With reach 10 the 20 units take 200 frames at 0.1, and a wait of 30 makes each half of the
    // cycle 230. At frame 100 the container is at -10 + 100 * 0.1 = 0; at 230 it sets out from the
    // other end in mode 2. The shifted container runs half a cycle ahead, so it is in mode 2 at
    // frame 0.
    w.scale = {10.0f, 0.0f, 0.0f};  // n = 200, p = 230
    ContWork c = {};
    const struct {
        std::uint32_t frame;
        bool shifted;
        std::uint8_t mode;
        float offset;
    } cases[] = {{0, false, 0, -10.0f}, {100, false, 0, 0.0f},   {230, false, 2, 10.0f},
                 {330, false, 2, 0.0f}, {0, true, 2, 10.0f},     {230, true, 0, -10.0f}};
    for (const auto& k : cases) {
        // Each case starts from a zero timer, so the position comes from the frame counter and not
        // from the case before.
        w.timer = 0;
        ContSlideStep(&w, &c, k.frame, k.shifted);
        EXPECT_EQ(w.mode, k.mode) << k.frame << " " << k.shifted;
        EXPECT_NEAR(c.offset.x, k.offset, 1e-3f) << k.frame << " " << k.shifted;
    }
    // Arrival: the end, overshoot snapped back with 0.6 of the speed reversed.
    w.timer = 0;
    // Frame 200 is the first one at the far end. The speed turns from 0.1 to -0.1 * 0.6 = -0.06,
    // and the timer starts to count.
    ContSlideStep(&w, &c, 200, false);
    EXPECT_EQ(w.timer, 1);
    EXPECT_NEAR(c.offset.x, 10.0f, 1e-4f);
    EXPECT_NEAR(c.speed, -0.06f, 1e-4f);
}

class VaultrinPieces : public VaultrinWorld {};

// The row comes from scale.x, cut to a whole number and kept within 0 to 4: 7 becomes 4, -1
// becomes 0 and 2.5 becomes 2. The clamped value is written back to the scale, so later reads get
// a valid row.
TEST_F(VaultrinPieces, ATablePieceClampsItsRowAndAShapelessRowMakesNoRecord) {
    EXPECT_EQ(DobjfRowIndex(7.0f), 4);
    EXPECT_EQ(DobjfRowIndex(-1.0f), 0);
    EXPECT_EQ(DobjfRowIndex(2.5f), 2);
    Task* piece = Object(ObjectWvDobjf, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, Status(), {7, 0, 0});
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->work->scale.x, 4.0f) << "stored back";
    EXPECT_EQ(piece->work->collision, nullptr) << "count 1 without shapes";
    // All rows are without shapes at present, so the missing collision above holds for each kind
    // of piece and not just row 4.
    for (const DobjfRow& row : DobjfRows) EXPECT_EQ(row.shapes, nullptr);
}

// ---- Tanks, winds, fog, lamps, notes ----------------------------------------------------------

// The counter is zeroed on the frame of a hit and counts the frames without
// one: a second hit counts once more than five frames lie between the two.
TEST(VaultrinTanks, HitsFiveFramesApartCountOnceSevenApartTwice) {
    // The gap is the distance between two hits, so gap - 1 frames lie between them. A gap of 6
    // leaves the counter at 5, which is not yet more than five; a gap of 7 brings it to 6 and the
    // second hit counts.
    const struct {
        int gap;
        int counted;
    } cases[] = {{1, 1}, {5, 1}, {6, 1}, {7, 2}, {30, 2}};
    for (const auto& c : cases) {
        // Starts far above five, so the first hit counts in each case.
        std::uint8_t since = 120;
        int counted = TankHitCounts(since, true) ? 1 : 0;
        for (int i = 1; i < c.gap; ++i) TankHitCounts(since, false);
        counted += TankHitCounts(since, true) ? 1 : 0;
        EXPECT_EQ(counted, c.counted) << c.gap;
    }
}

class VaultrinTank : public VaultrinWorld {};

TEST_F(VaultrinTank, TwoHunterBlowsApartBurstItForGood) {
    Task* hunter = Player(0, {-18, 0, 0});
    ASSERT_NE(hunter, nullptr);
    PlayerCharacterWorks[0]->characterId = 4;
    SetStatus* status = Status();
    Task* tank = Object(ObjectWvTank, TaskWithWork, {0, 0, 0}, status);
    // One update: the tank, then the attack's collision pass.
    const auto update = [&](bool attacking) {
        // Mode 72 on character 4 is the attack that the tank answers to. Otherwise the hunter
        // stands 200 away in mode 0 and cannot touch it.
        hunter->work->mode = attacking ? 72 : 0;
        hunter->work->position = attacking ? TaskVector{-18, 0, 0} : TaskVector{-200, 0, 0};
        // The tank steps before the collision pass, so it sees a blow only in the following
        // update. That is why two attacking updates are needed before the count can be checked.
        tank->exec(tank);
        ColliRegister(hunter);
        ColliUpdate();
    };
    update(true);
    update(true);
    EXPECT_EQ(tank->work->subMode, 1) << "the first blow counts";
    for (int i = 0; i < 3; ++i) update(true);
    EXPECT_EQ(tank->work->subMode, 1) << "blows within five frames count once";
    // The first of these updates still sees the last blow. The other nine carry the hit counter
    // past five, so the next blow counts as a second one.
    for (int i = 0; i < 10; ++i) update(false);
    update(true);
    update(true);
    EXPECT_EQ(tank->work->subMode, 2);
    // One more update lets the burst tank finish; only then are the score and the cleared
    // placement checked.
    update(false);
    EXPECT_EQ(Score, 20);
    EXPECT_FALSE(status->flags & SetStatusActive) << "gone for good";
}

class VaultrinVolumes : public VaultrinWorld {};

// The width does not come from the placement: scale 10 is replaced by a fixed 165. The player at
// (100, 50) is about 112 from the axis and so inside, and a depth of 500 below the point makes no
// difference.
TEST_F(VaultrinVolumes, TheWindLiftIsAFixedColumnAndPushesNineFramesAfterLeaving) {
    Task* player = Player(0, {100, -500, 50});
    ASSERT_NE(player, nullptr);
    Task* wind = Object(ObjectWvWind, TaskWithWork, {0, 0, 0}, Status(), {10, 10, 10});
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->work->scale.x, 165.0f);
    wind->exec(wind);
    EXPECT_EQ(wind->work->timer, 8) << "inside far below the point: no floor to the column";
    // Above the top of the column at the same x and z. The timer, filled to 8 while the player was
    // inside, now falls by one a step and reaches 0 after eight.
    player->work->position = {100, 30, 50};
    for (int i = 0; i < 8; ++i) wind->exec(wind);
    EXPECT_EQ(wind->work->timer, 0);
}

// Each switch writes the shared fog bit on each step: it sets the bit if the player is in its box
// and clears it if not. With two switches the result depends on their order alone, so the same two
// boxes are stepped both ways round.
TEST_F(VaultrinVolumes, OverlappingFogBoxesFightAndOnlyPlayerOneCounts) {
    // The background task does nothing here; it only provides the subMode in which the switches
    // keep the bit.
    Task* bg = TaskCreateWithWork(1, "BgExec", EmptyFunc, TaskWithWork);
    VaultrinBgTask = bg;
    Task* p1 = Player(0, {0, 0, 0});
    ASSERT_NE(p1, nullptr);
    Task* inside = Object(ObjectWvFogSw, TaskWithWork, {0, 0, 0}, Status(), {50, 50, 50});
    Task* outside = Object(ObjectWvFogSw, TaskWithWork, {300, 0, 0}, Status(), {50, 50, 50});
    inside->exec(inside);
    EXPECT_EQ(bg->work->subMode & VaultrinFogBit, VaultrinFogBit);
    outside->exec(outside);
    EXPECT_EQ(bg->work->subMode & VaultrinFogBit, 0) << "the last one processed decides";
    outside->exec(outside);
    inside->exec(inside);
    EXPECT_EQ(bg->work->subMode & VaultrinFogBit, VaultrinFogBit);
    // Now in the other switch's box, so the first one clears the bit it had set before.
    p1->work->position = {300, 0, 0};
    inside->exec(inside);
    EXPECT_EQ(bg->work->subMode & VaultrinFogBit, 0);
    // Without the background task a switch touches nothing.
    VaultrinBgTask = nullptr;
    // Passes if the step returns at all: with the task pointer null there is no subMode to write
    // to.
    outside->exec(outside);
    TaskFree(outside);
}

TEST(VaultrinLamps, TheTwoHundredFiftySeventhLampIsDropped) {
    // The lamp list is global and no fixture resets it, so the count is zeroed both before filling
    // it and after the test.
    VaultrinLights.count = 0;
    for (int i = 0; i < LightDrawSlots; ++i) EXPECT_TRUE(LightDrawListAdd({0, 0, 0}, 0, 0));
    // A full list refuses the lamp and says so with false, and the count stays at the limit
    // instead of running past the slots.
    EXPECT_FALSE(LightDrawListAdd({1, 1, 1}, 0, 0));
    EXPECT_EQ(VaultrinLights.count, LightDrawSlots);
    VaultrinLights.count = 0;
}

class VaultrinNotes : public VaultrinWorld {};

// Whether a note falls depends on its height against the floor it was given: started at 50 over a
// floor of 50 it has already landed, started at 80 over the same floor it gains a fall of 0.03 in
// its first step.
TEST_F(VaultrinNotes, ANoteOnItsFloorHasLandedAndSinksWithoutFallingFaster) {
    const KwVector at = {0, 50, 0};
    const std::int32_t angles[3] = {0, 0, 0};
    const std::int32_t spin[3] = {0, 0, 0};
    const KwVector still = {0, 0, 0};
    KwModel* note = VaultrinNoteModel();
    // The note's start is the model's centre at the point: its floor exactly there.
    PaperCreate(&at, angles, 50.0f, &still, spin, note);
    // Nothing here made a manager beforehand; creating the first note brings it into being.
    ASSERT_NE(VaultrinPaperManager, nullptr);
    const PaperScrap* s = VaultrinPaperHead();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0x680);
    // The life varies within a small range from note to note, so only its bounds of 80 and 84 can
    // be checked.
    EXPECT_GE(s->life, 80);
    EXPECT_LE(s->life, 84);
    EfWvPaper3DExec(VaultrinPaperManager);
    EXPECT_EQ(VaultrinPaperHead()->velocity.y, 0.0f) << "landed: no fall of 0.03";
    // In flight above its floor it falls.
    const KwVector high = {0, 80, 0};
    PaperCreate(&high, angles, 50.0f, &still, spin, note);
    EfWvPaper3DExec(VaultrinPaperManager);
    // The head is now the second note: a new one goes in at the front, and the landed one would
    // still show a speed of 0.
    EXPECT_NEAR(VaultrinPaperHead()->velocity.y, -0.03f, 1e-6f);
    // The manager frees every note with itself.
    TaskFree(VaultrinPaperManager);
    EXPECT_EQ(VaultrinPaperManager, nullptr);
    EXPECT_EQ(VaultrinPaperHead(), nullptr);
}

} // namespace
