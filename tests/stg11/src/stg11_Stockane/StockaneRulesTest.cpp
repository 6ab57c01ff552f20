// Stage 11's rules: the alarm's truth table and the shutter manager; the
// security shutters' trigger, pause, locks (timing, front side only) and the
// group voice; the large shutters' link keys, countdown and closing together;
// the silo's mode table; the elevator and bridge timing; the lift's 30 and 90
// updates; the tank's tint cycle; the lamp's first phase.
#include "src/OBJECT/StageGimmicks.h"
#include "src/stg11_Stockane/Stage11.h"
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include <cmath>

namespace {

using stage09test::Object;
using stage09test::StandOn;
using stage09test::Step;

// Runs the stage's objects one update at a time and checks on which update each changes mode,
// since most of these rules are counts or distances. Shutters, locks, the silo, the bridge and the
// elevators affect each other through shared globals: the manager's bit word, the link table, the
// switch table, the elevator slots and the large shutters' alarm. The fixture clears the handles
// and tables around every test, and its helpers bring a shutter to the shut or broken state that a
// test starts from. A player has to exist before an object that measures its distance or looks for
// a rider is stepped.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;

class Stockane : public stage09test::KelmoorWorld {
protected:
    void SetUp() override {
        KelmoorWorld::SetUp();
        // Clear runs after the base class in SetUp and again in TearDown, so neither leftovers nor
        // the base's own work leave a stale handle for a test.
        Clear();
    }
    void TearDown() override {
        KelmoorWorld::TearDown();
        Clear();
    }
    static void Clear() {
        // The handles are dropped without freeing what they point to.
        ShutManHandle = nullptr;
        ShutterCameraHandle = nullptr;
        LargeShutterAlarm = 0;
        for (Task*& e : StockaneElevators) e = nullptr;
        ObjLinkClear();
        for (std::uint8_t& s : SwitchTable) s = 0;
    }
    // A shutter of the id and kind facing -x (its front toward the player at -x).
    Task* Shutter(TaskFunc init, int id, int kind, float x, std::int32_t pause = 0, SetStatus* status = nullptr) {
        // The id fills the low 12 bits and the kind the bits above them: id 5 of kind 1 is passed
        // as 0x1005.
        Task* t = Object(init, W2, {x, 1, 0}, status ? status : PlacedStatus(), {1.0f, 3.0f, 0.0f},
                         id | (kind << 12), pause);
        if (t) t->work->rotation[1] = 0xC000;
        return t;
    }
    static int Locks(const Task* shutter) {
        int n = 0;
        // The children form a ring, so the walk ends when the next one is the head again. Going on
        // until null would not end. Dying children and those without a pop-out value are not
        // counted.
        Task* head = shutter->child;
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
            if (!TaskIsDying(c) && ShutterLockPopOut(c)) ++n;
        return n;
    }
    // Returns null for a lock that has not grown yet or is already dying, which lets the loops
    // over ids 0 to 3 skip it.
    static Task* Lock(const Task* shutter, int id) {
        Task* head = shutter->child;
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
            if (!TaskIsDying(c) && ShutterLockPopOut(c) && c->work->id == id) return c;
        return nullptr;
    }
    // Runs the shutter until it is shut.
    static void Shut(Task* s) {
        // Gives up after 200 updates without a failure, so mode 3 is not assured on return.
        for (int i = 0; i < 200 && s->work->mode != 3; ++i) Step(s);
    }
    // Runs the shutter's lock children once (they run as children of the shutter).
    static void RunLocks(Task* s) {
        for (int id = 0; id < 4; ++id)
            if (Task* l = Lock(s, id)) Step(l);
    }
    // Breaks every lock: popped in, then hit.
    static void BreakAll(Task* s) {
        // The fourth lock appears on the 19th update, so thirty rounds leave time for it to pop
        // out as well.
        for (int i = 0; i < 30; ++i) {
            Step(s);
            RunLocks(s);
        }
        for (int id = 0; id < 4; ++id)
            if (Task* l = Lock(s, id)) {
                // Sets the hit flag by hand in place of a collision pass. The lock must be stepped
                // to react to it, and the shutter once more after all four to find them broken.
                l->work->flags |= 0x4;
                Step(l);
            }
        Step(s);
    }
};

TEST_F(Stockane, TheAlarmSoundsWhileAZoneIsOnAndNotSwitchedOff) {
    struct Case {
        bool aOn, aOff, bOn, bOff, sounding;
    };
    // Each zone is judged alone and one sounding zone is enough: with A on and B switched off the
    // alarm still sounds. Off wins over on within a zone, and off without on stays silent.
    const Case cases[] = {{false, false, false, false, false}, {true, false, false, false, true},
                          {true, true, false, false, false},   {false, false, true, false, true},
                          {false, false, true, true, false},   {true, true, true, false, true},
                          {true, false, true, true, true},     {true, true, true, true, false},
                          {false, true, false, true, false}};
    for (const Case& c : cases) {
        std::uint32_t flags = 0;
        if (c.aOn) flags |= 1u << ShutBitZoneAOn;
        if (c.aOff) flags |= 1u << ShutBitZoneAOff;
        if (c.bOn) flags |= 1u << ShutBitZoneBOn;
        if (c.bOff) flags |= 1u << ShutBitZoneBOff;
        EXPECT_EQ(StockaneAlarmSounding(flags), c.sounding) << std::hex << flags;
    }
}

TEST_F(Stockane, TheManagerIsMadeOnFirstUseStartsClearAndLetsGoOfItsHandle) {
    // Asking for a bit is enough to create the manager, so the handle is set after this line.
    EXPECT_EQ(ShutManTest(5), 0) << "made on first use, every bit clear";
    ASSERT_NE(ShutManHandle, nullptr);
    ShutManSet(5);
    EXPECT_EQ(ShutManTest(5), 1);
    EXPECT_EQ(ShutManTest(6), 0);
    TaskFree(ShutManHandle);
    EXPECT_EQ(ShutManHandle, nullptr);
    // Freeing cleared the handle, so this query makes a second manager, and the bit set in the
    // first is gone.
    EXPECT_EQ(ShutManTest(5), 0) << "a new manager starts at 0";
}

TEST_F(Stockane, AShutterTriggersInsideItsRadiusOnlyAndAZeroPauseSlamsAtOnce) {
    Task* player = stage09test::Player(0, {-100, 0, 0});
    ASSERT_NE(player, nullptr);
    Task* s = Shutter(SkSheltVInit, 0, 0, 0.0f, 0);
    ASSERT_NE(StockaneShutterOf(s), nullptr);
    Step(s, 3);
    EXPECT_EQ(s->work->mode, 0) << "exactly at the radius";
    // The radius is 100 and its edge does not count, so a move of 0.1 triggers the shutter.
    player->work->position.x = -99.9f;
    Step(s);
    EXPECT_EQ(s->work->mode, 1);
    int updates = 0;
    while (s->work->mode == 1 && updates < 100) {
        Step(s);
        ++updates;
    }
    // The distance from 50 to 25 takes 24 updates, since 23 x 1.05 = 24.15 falls short and 24 x
    // 1.05 = 25.2 passes it. The opening is then held at exactly 25.
    EXPECT_EQ(updates, 24) << "50 to 25 at 1.05 an update, then on with a pause of 0";
    EXPECT_EQ(s->work->mode, 2);
    EXPECT_FLOAT_EQ(StockaneShutterOf(s)->open, 25.0f);
    Shut(s);
    EXPECT_EQ(s->work->mode, 3);
    EXPECT_GT(StockaneShutterOf(s)->velocity, 0.0f) << "it bounces";
    TaskFree(s);
}

TEST_F(Stockane, LocksGrowSixUpdatesApartAndTakeHitsOnlyFromTheFront) {
    // At -60 the player is inside the radius and on the front side, so the shutter closes and its
    // locks can be hit.
    Task* player = stage09test::Player(0, {-60, 0, 0});
    Task* s = Shutter(SkSheltVInit, 0, 0, 0.0f, 5);
    Shut(s);
    ASSERT_EQ(s->work->mode, 3);
    // A lock is added on updates 0, 6, 12 and 18.
    const int expected[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4};
    for (int i = 0; i < 20; ++i) {
        Step(s);
        EXPECT_EQ(Locks(s), expected[i]) << "update " << i;
    }
    RunLocks(s);
    Task* lock = Lock(s, 0);
    ASSERT_NE(lock, nullptr);
    EXPECT_GT(*ShutterLockPopOut(lock), 0.0f) << "popping out";
    // The count goes up when the lock registers itself for collision. No collision pass runs in
    // between, so a count that stays the same means the lock did not register.
    const std::uint16_t before = ColliListCount[2];
    Step(lock);
    EXPECT_EQ(ColliListCount[2], before + 1) << "the player stands in front";
    player->work->position.x = 60.0f;
    Step(lock);
    EXPECT_EQ(ColliListCount[2], before + 1) << "behind the shutter: not hittable";
    player->work->position.x = -60.0f;
    TaskFree(s);
}

TEST_F(Stockane, TheFourthLockBlowsThePanelOutAndAGroupSpeaksOnce) {
    stage09test::Player(0, {-60, 0, 0});
    // Ids 5 and 10 both belong to group 0 and id 7 to group 2. A group's voice bit is one above
    // its number, so group 0 uses bit 1 and group 2 bit 3.
    Task* a = Shutter(SkSheltVInit, 5, 1, 0.0f);  // group 0, kind 1: zone A on
    Shut(a);
    const std::uint32_t score = Score;
    BreakAll(a);
    EXPECT_EQ(a->work->mode, 4);
    EXPECT_EQ(Score, score + 20u);
    EXPECT_EQ(ShutManTest(1), 1) << "group 0 has spoken";
    EXPECT_TRUE(StockaneAlarmSounding(*ShutterFlagsWord()));
    // A second shutter of the group, kind 2: the voice bit stays, zone A ends.
    Task* b = Shutter(SkSheltVInit, 10, 2, 0.0f);
    Shut(b);
    BreakAll(b);
    EXPECT_EQ(b->work->mode, 4);
    // Both the on and the off bit of zone A are set by now, and off wins.
    EXPECT_FALSE(StockaneAlarmSounding(*ShutterFlagsWord())) << "switched off for good";
    // A broken shutter respawns broken and re-asserts its bits.
    SetStatus* status = PlacedStatus();
    Task* c = Shutter(SkSheltVInit, 7, 1, 0.0f, 0, status);  // group 2, kind 1
    Shut(c);
    BreakAll(c);
    TaskFree(c);
    EXPECT_TRUE(status->flags & SetStatusObject4);
    // Freeing the manager wipes every bit, so what is read below can have been set just by the
    // respawned shutter. It knows from the flag in the shared status that it was broken.
    TaskFree(ShutManHandle);
    Task* again = Shutter(SkSheltVInit, 7, 1, 0.0f, 0, status);
    EXPECT_EQ(again->work->mode, 4);
    EXPECT_EQ(ShutManTest(3), 1);
    EXPECT_TRUE(StockaneAlarmSounding(*ShutterFlagsWord())) << "zone B sounds again";
    TaskFree(a);
    TaskFree(b);
    TaskFree(again);
}

TEST_F(Stockane, LargeShuttersLinkOpenKeysUntilShutAndCloseTogether) {
    Task* player = stage09test::Player(0, {-500, 0, 0});
    Task* a = Shutter(SkLSheltVInit, 3, 0, 0.0f);
    Task* b = Shutter(SkLSheltHInit, 3, 0, 0.0f);
    // Moved 300 to the side, this shutter stays out of the player's reach, so the shared alarm
    // alone can close it.
    b->work->position.z = 300.0f;
    std::int32_t keys[2] = {0, 0};
    int n = 0;
    // A key of -1 marks a free row. Each of the two shutters holds one row, with the top bit set
    // on its id while it is open.
    for (const ObjLinkRow& row : ObjLinkTable)
        if (row.key != -1 && n < 2) keys[n++] = row.key;
    ASSERT_EQ(n, 2);
    EXPECT_EQ(static_cast<std::uint32_t>(keys[0]), 0x80000003u);
    player->work->position.x = -50.0f;
    Step(a);
    EXPECT_EQ(a->work->mode, 1);
    EXPECT_EQ(LargeShutterAlarm, 1u);
    Step(b);
    EXPECT_EQ(b->work->mode, 1) << "closed by the alarm, far from the player";
    for (int i = 0; i < 200 && a->work->mode != 3; ++i) Step(a);
    bool plain = false;
    // Just the first shutter was run until shut, so one plain key is enough; the other row may
    // still be marked open.
    for (const ObjLinkRow& row : ObjLinkTable) plain = plain || row.key == 3;
    EXPECT_TRUE(plain) << "shut: the plain id";
    TaskFree(a);
    TaskFree(b);
}

TEST_F(Stockane, TheBlastCountdownIsTheDistanceOverTenPlusChanceWithinOneTo254) {
    // 100 / 10 + 0.5 = 10.5 is cut to 10, and 500 + 9.9 is held at 254.
    EXPECT_EQ(LargeShutterCountdown(100.0f, 0.5f), 10);
    EXPECT_EQ(LargeShutterCountdown(5000.0f, 9.9f), 254);
    EXPECT_EQ(LargeShutterCountdown(0.0f, 0.0f), 1) << "a blast on the spot still counts";
}

TEST_F(Stockane, TheSiloWaitsForAShutterOfItsIdAndKindTwoForItsSwitch) {
    // The last two values are the kind, 2, and the id, 3. That id picks both the shutter to look
    // for and the switch to read.
    Task* silo = Object(SkRocketMissileInit, W2, {0, 0, 0}, PlacedStatus(), {300, 30, 0}, 2, 3);
    ASSERT_NE(MissileWorkOf(silo), nullptr);
    Step(silo, 3);
    EXPECT_EQ(silo->work->mode, 2) << "no shutter of id 3";
    const KwVector* word = nullptr;
    // A row added by hand plays the part of an open shutter of id 3, so no shutter task is needed.
    ObjLinkRow* row = ObjLinkAdd(static_cast<std::int32_t>(0x80000003u), &word);
    ASSERT_NE(row, nullptr);
    Step(silo, 2);
    EXPECT_EQ(silo->work->mode, 2) << "kind 2: its switch is off";
    SwitchTable[3] = 1;
    Step(silo);
    EXPECT_EQ(silo->work->mode, 3) << "armed";
    EXPECT_NEAR(MissileWorkOf(silo)->position.y, 9.0f, 1e-4f);
    Step(silo);
    EXPECT_EQ(silo->work->mode, 3) << "the shutter is still open";
    // Taking off the top bit is how a shutter reports itself shut, and that is what the armed silo
    // waits for.
    row->key = 3;
    Step(silo);
    EXPECT_EQ(silo->work->mode, 4);
    for (int i = 0; i < 400 && silo->work->mode == 4; ++i) Step(silo);
    EXPECT_EQ(silo->work->mode, 5) << "risen";
    EXPECT_NEAR(MissileWorkOf(silo)->position.y, 18.0f, 0.31f);
    // The row is tied to the address of a local, so it must be removed before the test returns.
    ObjLinkRemove(&word);
    TaskFree(silo);
}

TEST_F(Stockane, TheBridgeComesForAnElevatorWithin450AfterACalm120) {
    Task* elv = TaskCreateWithWork(2, "elevator", EmptyFunc, TaskWithWork);
    StockaneElevators[0] = elv;
    // The distance is measured from x -140, where the extended bridge ends up. 449 is near enough
    // and 450 is not.
    elv->work->position = {-140.0f + 449.0f, 0, 0};
    EXPECT_EQ(BridgeElevatorNear({-140, 0, 0}), elv);
    elv->work->position.x = -140.0f + 450.0f;
    EXPECT_EQ(BridgeElevatorNear({-140, 0, 0}), nullptr);
    elv->work->position.x = -140.0f + 449.0f;
    elv->work->subMode = 1;
    EXPECT_EQ(BridgeElevatorNear({-140, 0, 0}), nullptr) << "a travelling elevator";
    elv->work->subMode = 0;
    Task* bridge = Object(SkBridgeInit, W6, {0, 0, 0}, PlacedStatus());
    ASSERT_NE(PlatformWorkOf(bridge), nullptr);
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 1) << "the count starts full";
    // The first update just starts the move. 17 more cover 136 of the 140 units, and the 18th
    // stops at -140.
    Step(bridge, 17);
    EXPECT_EQ(bridge->work->subMode, 1);
    Step(bridge);
    EXPECT_EQ(bridge->work->mode, 2) << "out at 8 an update";
    EXPECT_NEAR(bridge->work->position.x, -140.0f, 1e-3f);
    // The elevator leaves: the wish to go back waits for 120 calm updates.
    StockaneElevators[0] = nullptr;
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 0) << "the arrival reset the count";
    TaskFree(bridge);
    Task* fresh = Object(SkBridgeInit, W6, {0, 0, 0}, PlacedStatus());
    Step(fresh, 119);
    // The elevator is put in its slot after 119 updates, so the 120th is the first to see it.
    StockaneElevators[0] = elv;
    Step(fresh);
    EXPECT_EQ(fresh->work->subMode, 1) << "a wish after 120 calm updates is acted on";
    TaskFree(fresh);
    TaskFree(elv);
}

TEST_F(Stockane, AnElevatorWaitsForItsGatesAndA120FrameRest) {
    Task* elv = Object(SkElvInit, W6, {0, 0, 0}, PlacedStatus(), {0, 100, 0});
    ASSERT_NE(PlatformWorkOf(elv), nullptr);
    EXPECT_EQ(StockaneElevators[0], elv);
    stage09test::Player(0, {0, 0, 0});
    // The ride starts just with a player standing on the platform, so StandOn must come before the
    // step.
    StandOn(0, elv);
    Step(elv);
    EXPECT_EQ(elv->work->subMode, 1) << "gates down, count full";
    int updates = 0;
    while (elv->work->subMode == 1 && updates < 1000) {
        Step(elv);
        ++updates;
    }
    // The first 47 updates raise the gates without moving. The rise then takes 334, because 100 /
    // 0.3 is 333.3.
    EXPECT_EQ(updates, 47 + 334) << "gates up on the 48th update, which moves too: 100 at 0.3";
    EXPECT_EQ(elv->work->mode, 2);
    EXPECT_FLOAT_EQ(PlatformWorkOf(elv)->railGate, 0.0f) << "at the upper stop only the exit rail drops";
    // 200 updates are well past the rest of 120, but the rest needs an empty platform, so the
    // rider has to step off first.
    Step(elv, 200);
    EXPECT_EQ(elv->work->subMode, 0) << "a rider who stays keeps it there";
    PlayerCharacterWorks[0]->groundObject = nullptr;
    Step(elv, 119);
    StandOn(0, elv);
    Step(elv);
    EXPECT_EQ(elv->work->subMode, 0) << "119 empty updates are not enough";
    PlayerCharacterWorks[0]->groundObject = nullptr;
    // After 120 empty updates a rider starts it again; being empty does not send it back by
    // itself, unlike the lift.
    Step(elv, 120);
    StandOn(0, elv);
    Step(elv);
    EXPECT_EQ(elv->work->subMode, 1);
    TaskFree(elv);
}

TEST_F(Stockane, TheLiftRisesAfter30RiddenUpdatesAndReturnsAfter90Empty) {
    stage09test::Player(0, {0, 0, 0});
    Task* lift = Object(SkMLiftInit, W6, {0, 0, 0}, PlacedStatus(), {40, 0, 0});
    ASSERT_NE(PlatformWorkOf(lift), nullptr);
    StandOn(0, lift);
    // 30 ridden updates fill the wait and the next one starts the rise. The return works the same
    // way with 90 empty ones and needs no rider.
    Step(lift, 30);
    EXPECT_EQ(lift->work->subMode, 0);
    Step(lift);
    EXPECT_EQ(lift->work->subMode, 1) << "the 31st ridden update";
    for (int i = 0; i < 400 && lift->work->subMode == 1; ++i) Step(lift);
    EXPECT_EQ(lift->work->mode, 2);
    EXPECT_FLOAT_EQ(lift->work->position.y, 60.0f);
    PlayerCharacterWorks[0]->groundObject = nullptr;
    Step(lift, 90);
    EXPECT_EQ(lift->work->subMode, 0);
    Step(lift);
    EXPECT_EQ(lift->work->subMode, 1) << "the 91st empty update";
    TaskFree(lift);
}

TEST_F(Stockane, ABrokenValveTurnsTheTankLightRedIn20ThenDarkIn30) {
    Task* tank = Object(SkTankInit, W2, {0, 0, 0}, PlacedStatus(1));
    ASSERT_NE(TankWorkOf(tank), nullptr);
    EXPECT_EQ(TankWorkOf(tank)->tint, 0xFFFFFFFFu);
    // The first of these updates starts the cycle and the other 20 make the fade. After that dark
    // and light red alternate, 30 updates down and 20 up.
    Step(tank, 21);
    EXPECT_EQ(TankWorkOf(tank)->tint, 0xFFFF5050u);
    Step(tank, 30);
    EXPECT_EQ(TankWorkOf(tank)->tint, 0xFF803838u);
    Step(tank, 20);
    EXPECT_EQ(TankWorkOf(tank)->tint, 0xFFFF5050u);
    TaskFree(tank);
}

TEST_F(Stockane, TheLampStaysLitFor52UpdatesFirstThenDarkensByAQuarter) {
    Task* fluo = Object(SkFluoInit, W2, {0, 0, 0}, PlacedStatus());
    Step(fluo, 51);
    EXPECT_EQ(fluo->work->mode, 0);
    Step(fluo);
    EXPECT_EQ(fluo->work->mode, 1);
    Step(fluo);
    // The 52nd update just changes the mode; the brightness first drops on the 53rd, from 1 to
    // 0.75.
    EXPECT_FLOAT_EQ(fluo->work->scale.z, 0.75f);
    TaskFree(fluo);
}

} // namespace
