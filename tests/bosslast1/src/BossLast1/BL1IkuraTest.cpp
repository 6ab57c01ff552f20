// The ikura manager driven through the task system under a test boss: the
// scatter over rings and quarters, the sectors, the release toward player 1,
// the pop and the launch, the manager's end; the smoke segments' life and
// colours; the glows' types; the offset turn.
#include "tests/bosslast1/src/BossLast1/BossLast1TestSupport.h"

#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using odytest::BL1BossFixture;

// Shared steps for the ikura tests. The release and launch tests start from Scattered, which
// leaves the manager in mode 1, and then write mode 2 themselves to begin the release.
class BL1Ikura : public BL1BossFixture {
protected:
    // The fixed seed makes the scatter repeat from run to run. The pods are laid out in the
    // manager's first update, not in its creation, so one frame has to pass before the table can
    // be read.
    Task* Scattered(int kind) {
        BL1IkuraSeed(7);
        Task* m = BL1IkuraManagerCreate(boss_, kind, 0, nullptr);
        EXPECT_NE(m, nullptr);
        Frames(1);
        EXPECT_EQ(m->work->mode, 1);
        return m;
    }
    // Rec and Pod read the same auxWork field as different records and check nothing: Rec is only
    // for a manager task, Pod only for a task out of BL1IkuraTable.
    static BL1IkuraManagerWork* Rec(Task* m) { return reinterpret_cast<BL1IkuraManagerWork*>(m->auxWork); }
    static BL1PodWork* Pod(Task* pod) { return reinterpret_cast<BL1PodWork*>(pod->auxWork); }
    // Counts table slots, not living pods: a released or launched pod gives up its slot while its
    // task goes on.
    static int Occupied() {
        return static_cast<int>(std::count_if(std::begin(BL1IkuraTable), std::end(BL1IkuraTable),
                                              [](Task* t) { return t != nullptr; }));
    }
    // The angle of a pod about the arena's axis, as the scatter lays them out.
    static std::int32_t AngleOf(const Task* pod) {
        const TaskVector& p = pod->work->position;
        // z is negated, so angles grow from +x toward -z, with 65536 to the turn. The mask brings
        // negative angles into range: a pod on -z gives 0x4000, one on +z gives -0x4000, which
        // becomes 0xC000.
        return static_cast<std::int32_t>(std::lround(std::atan2(-p.z, p.x) * 65536.0 / 6.283185307179586)) & 0xFFFF;
    }
};

TEST_F(BL1Ikura, ScatterSharesThePodsOverTheFourRings) {
    struct Case {
        int kind;
        int count;
        float heights[4];
        // For 55 pods: 20 percent is 11 and 10 percent is 5, which leaves 39, and half of that is
        // 19 for each middle ring. That makes 54 pods, though count and remaining stay at 55.
        int perRing[4];
    };
    // 80 pods: 20 and 10 percent in rings 0 and 3, half the rest in each of
    // rings 1 and 2; 55 pods likewise (one pod is lost to the halving).
    const Case cases[] = {{0, 80, {30, 80, 130, 175}, {16, 28, 28, 8}}, {1, 55, {30, 80, 130, 170}, {11, 19, 19, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Task* m = Scattered(c.kind);
        EXPECT_EQ(Rec(m)->count, c.count);
        EXPECT_EQ(Rec(m)->remaining, c.count);
        int perRing[4] = {};
        for (Task* pod : BL1IkuraTable) {
            if (!pod) continue;
            EXPECT_LT(pod->work->position.y, Pod(pod)->height) << "a pod rises from below the surface";
            // Heights are compared exactly, so a pod at some other height is counted in no ring
            // and shows up as a ring that is short.
            for (int r = 0; r < 4; ++r)
                if (Pod(pod)->height == c.heights[r]) ++perRing[r];
        }
        for (int r = 0; r < 4; ++r) EXPECT_EQ(perRing[r], c.perRing[r]) << "ring " << r;
        // The table is global: without this the second case would count the pods of the first as
        // well.
        TaskFree(m);
        EXPECT_EQ(Occupied(), 0) << "freed pods leave the table";
    }
}

TEST_F(BL1Ikura, EachQuarterStartsHalfAStepInAndTurnsAwayFromTheNext) {
    // The boss's base angle is 0 (point 5 over the centre); ring 0 of kind 0
    // has 16 pods, four a quarter, a step of 0x2800 / 4.
    Scattered(0);
    std::vector<std::int32_t> ring0;
    for (Task* pod : BL1IkuraTable)
        if (pod && Pod(pod)->height == 30.0f) ring0.push_back(AngleOf(pod));
    std::vector<std::int32_t> expected;
    for (int q = 0; q < 4; ++q) {
        // Quarters 0 and 1 both start from 0x8000 and quarters 2 and 3 from 0, the odd ones
        // stepping backward. Quarter 0 gives 0x8500, 0x8F00, 0x9900 and 0xA300; quarter 1 gives
        // 0x7B00 down to 0x5D00.
        const std::int32_t base = q < 2 ? 0x8000 : 0;
        const std::int32_t step = (q == 1 || q == 3) ? -0xA00 : 0xA00;
        for (int p = 0; p < 4; ++p) expected.push_back((base + step / 2 + p * step) & 0xFFFF);
    }
    // Both lists are sorted because the order of the table slots is not part of what is tested.
    std::sort(ring0.begin(), ring0.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(ring0.size(), expected.size());
    // The angle has been through a float position and back, so 16 units of 65536, under a tenth of
    // a degree, are allowed.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(ring0[i], expected[i], 16) << i;
    // Each pod's sector is the sector of its angle.
    for (Task* pod : BL1IkuraTable) {
        if (!pod) continue;
        EXPECT_EQ(Pod(pod)->sector, BL1IkuraSector(static_cast<std::uint32_t>(AngleOf(pod)))) << AngleOf(pod);
    }
}

TEST_F(BL1Ikura, RingsWithFewerPodsThanQuartersLeaveQuartersEmpty) {
    BL1IkuraSeed(3);
    Task* m = BL1IkuraManagerCreate(boss_, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // Twelve pods: ring 0 gets 2, ring 3 gets 1, so two or three quarters of
    // those rings stay empty.
    Rec(m)->count = Rec(m)->remaining = 12;
    // The counts are replaced before this first update because the scatter reads them there.
    Frames(1);
    // Of 12 pods, ring 0 gets 2 and ring 3 gets 1; the 9 left are halved to 4 for each middle
    // ring, so 2 + 4 + 4 + 1 = 11.
    EXPECT_EQ(Occupied(), 11);
    EXPECT_EQ(m->work->mode, 1);
}

TEST_F(BL1Ikura, ObstaclesPushPodsOutward) {
    // One obstacle over the centre at the top ring's height with radius 200:
    // every pod of the top ring ends 200 from the axis.
    BL1Obstacles[0].result = {0.0f, 175.0f, 0.0f};
    BL1Obstacles[0].radius = 200.0f;
    BL1IkuraSeed(5);
    ASSERT_NE(BL1IkuraManagerCreate(boss_, 0, 1, BL1Obstacles), nullptr);
    Frames(1);
    int top = 0;
    for (Task* pod : BL1IkuraTable) {
        if (!pod || Pod(pod)->height != 175.0f) continue;
        ++top;
        EXPECT_NEAR(std::hypot(pod->work->position.x, pod->work->position.z), 200.0f, 0.01f);
    }
    // Without this count the loop would also pass if no pod had the top ring's height.
    EXPECT_EQ(top, 8);
}

TEST(BL1IkuraSectors, AnAngleLiesInTheFirstSectorWhoseBoundItIsBelow) {
    // A bound belongs to the sector after it: 0x2BFF is still in sector 0, 0x2C00 is in sector 1.
    // The bound between 3 and 4 is 0x7FFF, not 0x8000. Angles are not masked to 16 bits: 0x12345
    // lands in the last sector, where its low 16 bits would give sector 0.
    const struct {
        std::uint32_t angle;
        int sector;
    } cases[] = {{0, 0},      {0x2BFF, 0}, {0x2C00, 1}, {0x3FFF, 1}, {0x4000, 2}, {0x7FFE, 3},
                 {0x7FFF, 4}, {0xD3FF, 6}, {0xD400, 7}, {0xFFFE, 7}, {0xFFFF, 7}, {0x12345, 7}};
    for (const auto& c : cases) EXPECT_EQ(BL1IkuraSector(c.angle), c.sector) << std::hex << c.angle;
}

TEST_F(BL1Ikura, ReleaseTakesPodsOnThePlayersSideEverySixtyUpdatesUntilHalfAreGone) {
    // Player 1 at angle 0 from the centre: sector 0, with sectors 7 and 1 around it.
    PlacePlayer(200.0f, 0.0f, 0.0f);
    Task* m = Scattered(0);
    m->work->mode = 2;
    int picks = 0, updates = 0, lastPick = -1;
    // The cap ends the test if the release stalls. Forty picks 61 updates apart span 39 x 61 =
    // 2379 updates, well inside it.
    while (m->work->mode == 2 && updates < 10000) {
        Task* before[BL1IkuraSlots];
        // A released pod leaves the table, so it can only be found by comparing the slots from
        // before the update with those after it.
        std::copy(std::begin(BL1IkuraTable), std::end(BL1IkuraTable), before);
        const int remaining = Rec(m)->remaining;
        Frames(1);
        ++updates;
        if (Rec(m)->remaining == remaining) continue;
        EXPECT_EQ(Rec(m)->remaining, remaining - 1) << "one pod a pick";
        // The first pick has no earlier one to measure from.
        if (lastPick >= 0) {
            EXPECT_EQ(updates - lastPick, 61) << "a pick, then a countdown of 60";
        }
        lastPick = updates;
        ++picks;
        for (int s = 0; s < BL1IkuraSlots; ++s) {
            if (!before[s] || BL1IkuraTable[s]) continue;
            EXPECT_EQ(before[s]->work->mode, 2) << "released";
            const int sector = Pod(before[s])->sector;
            // Sectors wrap round, so 7 and 1 are the two neighbours of 0.
            const bool near = sector == 7 || sector == 0 || sector == 1;
            // Once that side is empty the last occupied pod met goes.
            if (picks <= 10) {
                EXPECT_TRUE(near) << "pick " << picks << " sector " << sector;
            }
        }
    }
    EXPECT_EQ(picks, 40);
    EXPECT_EQ(Rec(m)->remaining, 40);
    EXPECT_EQ(m->work->mode, 6) << "half gone: the rest pop";
    // The pop: two pods every five updates.
    const int left = Occupied();
    EXPECT_EQ(left, 40);
    Frames(1);
    EXPECT_EQ(Occupied(), 38);
    Frames(4);
    EXPECT_EQ(Occupied(), 38);
    Frames(1);
    EXPECT_EQ(Occupied(), 36);
    // Pops come at updates 1, 6, 11 and so on. The 20 pairs need 1 + 19 x 5 = 96 updates, and 106
    // have run after this.
    Frames(100);
    EXPECT_EQ(Occupied(), 0);
    EXPECT_EQ(m->work->mode, 4);
}

TEST_F(BL1Ikura, TheHoldWordAndTheFreezeStopTheRelease) {
    PlacePlayer(200.0f, 0.0f, 0.0f);
    Task* m = Scattered(0);
    m->work->mode = 2;
    BL1HoldWord = 1;
    // A running release would pick at updates 1, 62 and 123, so 130 updates would show it three
    // times over.
    Frames(130);
    EXPECT_EQ(Rec(m)->remaining, 80);
    BL1HoldWord = 0;
    GameFreeze = 1;
    Frames(130);
    EXPECT_EQ(Rec(m)->remaining, 80);
    GameFreeze = 0;
    // The first update with both words clear takes a pod, with no countdown before it.
    Frames(1);
    EXPECT_EQ(Rec(m)->remaining, 79);
}

TEST_F(BL1Ikura, TheSecondKindReleasesTwoAtATimeThenLaunchesAndLiftsTheLiquid) {
    PlacePlayer(200.0f, 0.0f, 0.0f);
    Task* liquid = BL1LiquidCreate(boss_);
    ASSERT_NE(liquid, nullptr);
    // Mode 9 keeps the liquid alive; in a mode such as 4 it would end by itself before the release
    // is over.
    boss_->work->mode = 9;
    Task* m = Scattered(1);
    m->work->mode = 2;
    Frames(1);
    EXPECT_EQ(Rec(m)->remaining, 53);
    EXPECT_EQ(Rec(m)->ramp, 4);
    // Player 1 next to the target part: the release waits.
    const KwVector part = {200.0f, 50.0f, 30.0f};
    ext_->targetPart = &part;
    Frames(200);
    EXPECT_EQ(Rec(m)->remaining, 53);
    ext_->targetPart = nullptr;
    int updates = 0;
    while (m->work->mode == 2 && updates++ < 5000) Frames(1);
    // Half of 55 is 27 in whole pods. Two at a time the count runs 53, 51 and on to 27, which is
    // 14 picks.
    EXPECT_EQ(Rec(m)->remaining, 27);
    EXPECT_EQ(Rec(m)->ramp, 64);
    EXPECT_EQ(m->work->mode, 7);
    EXPECT_EQ(liquid->work->mode, 3);
    EXPECT_EQ(liquid->work->timer, 20);
    Frames(1);
    EXPECT_EQ(Occupied(), 0) << "every pod launched at once";
    EXPECT_EQ(BL1IkuraManagerDone(m), 0) << "not before the pods are gone";
    Frames(400);
    // The mode has to be read first: once BL1IkuraManagerDone returns 1 the manager is ended and m
    // must not be used again.
    ASSERT_EQ(m->work->mode, 4);
    EXPECT_EQ(BL1IkuraManagerDone(m), 1);
    EXPECT_EQ(liquid->work->mode, 2) << "the second kind ends the liquid";
}

TEST_F(BL1Ikura, SpawnPicksTheKindFromTheModeWordAndManagerDoneOnlyInStateFour) {
    EXPECT_EQ(BL1IkuraManagerDone(nullptr), 1);
    BL1ModeWord = 1;
    Task* m = BL1IkuraSpawn(boss_);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Rec(m)->kind, 1u);
    EXPECT_EQ(Rec(m)->obstacleCount, 0);
    EXPECT_EQ(ext_->attackCode, 7);
    EXPECT_EQ(ext_->spawnTask, m);
    for (std::uint8_t state : {0, 1, 2, 5, 6, 7}) {
        // No update runs between this write and the question, so the manager cannot move on to
        // another state.
        m->work->mode = state;
        EXPECT_EQ(BL1IkuraManagerDone(m), 0) << int(state);
    }
    m->work->mode = 4;
    // This call is more than a question: in state 4 it also ends the manager, which is why m is
    // assigned afresh before its next use.
    EXPECT_EQ(BL1IkuraManagerDone(m), 1);
    EXPECT_EQ(ext_->spawnTask, nullptr) << "the destructor clears the boss's reference";
    BL1ModeWord = 0;
    m = BL1IkuraSpawn(boss_);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Rec(m)->kind, 0u);
    EXPECT_EQ(Rec(m)->obstacleCount, BL1ObstacleCount);
    EXPECT_EQ(ext_->attackCode, 6);
}

TEST(BL1IkuraCreate, ManagerNeedsAParent) { EXPECT_EQ(BL1IkuraManagerCreate(nullptr, 0, 0, nullptr), nullptr); }

TEST_F(BL1Ikura, OffsetTurnTakesZFromTheTurnedX) {
    Task* child = TaskCreateChild(TaskWithWork, EmptyFunc, boss_);
    ASSERT_NE(child, nullptr);
    boss_->work->rotation[1] = 0x2000;  // c = s = 0.7071
    KwVector v = {1.0f, 5.0f, 0.0f};
    // The angle comes from the child's parent: only the boss has been turned. x is replaced first,
    // so from x = 1 and z = 0 come 0.7071 and then 0 - 0.7071 x 0.7071 = -0.5.
    BL1OffsetTurnY(child, &v);
    EXPECT_NEAR(v.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(v.z, -0.5f, 1e-3f) << "c z - s x', x' the turned x";
    EXPECT_EQ(v.y, 5.0f);
}

TEST(BL1Smoke, ColoursFadeBySixteenAnAgeToNothingAtTwenty) {
    EXPECT_EQ(BL1SmokeColour(0), 0xFF330011u);
    // Only the top byte, the alpha, changes with age. It holds at 0xE0 through age 6, then loses
    // 0x10 an age: at 19 it is 0xD0 - 12 x 0x10 = 0x10. At 20 the whole word is zero, colour
    // included.
    for (int age = 1; age <= 6; ++age) EXPECT_EQ(BL1SmokeColour(age), 0xE0330011u) << age;
    EXPECT_EQ(BL1SmokeColour(7), 0xD0330011u);
    EXPECT_EQ(BL1SmokeColour(19), 0x10330011u);
    EXPECT_EQ(BL1SmokeColour(20), 0u);
}

TEST_F(BL1Ikura, ASmokeSegmentLivesTwentyUpdates) {
    const KwVector from = {0.0f, 0.0f, 0.0f}, to = {0.0f, 0.0f, 50.0f};
    Task* s = BL1IkuraSmokeCreate(boss_, &from, &to);
    ASSERT_NE(s, nullptr);
    // scale.x holds the length of the segment, here the 50 between the two ends.
    EXPECT_EQ(s->work->scale.x, 50.0f);
    for (int i = 0; i < 19; ++i) {
        Frames(1);
        ASSERT_FALSE(TaskIsDying(s)) << "update " << i + 1;
    }
    EXPECT_EQ(s->work->timer, 19);
    Frames(1);
    // Either sign will do: the task is marked as dying, or it is already unlinked from the boss.
    EXPECT_TRUE(TaskIsDying(s) || !boss_->child) << "gone after age 19";
    // Without a parent it is a task of its own at level 3.
    Task* top = BL1IkuraSmokeCreate(nullptr, &from, &to);
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->name, "BL1IkuraSmokeExec");
}

TEST_F(BL1Ikura, GlowsAreOfTypeZeroOrOneAndStartTheirRings) {
    const KwVector at = {0.0f, 10.0f, 0.0f};
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(BL1GlowCreate(boss_, 2, &at), nullptr);
    EXPECT_EQ(BL1GlowCreate(boss_, -1, &at), nullptr);
    // Each refused type, one above the range and one below, makes one report.
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
    Task* g = BL1GlowCreate(boss_, 1, &at);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->work->timer, 60);
    // The glow makes its first ring during creation, before any update has run.
    ASSERT_NE(g->child, nullptr) << "the first ring";
    EXPECT_EQ(g->child->work->timer, 2) << "two rings in all";
    EXPECT_FLOAT_EQ(g->child->work->scale.x, 0.1f);
    // Type 0 lives its 30 updates.
    Task* g0 = BL1GlowCreate(boss_, 0, &at);
    ASSERT_NE(g0, nullptr);
    Frames(29);
    EXPECT_FALSE(TaskIsDying(g0));
    Frames(1);
    EXPECT_TRUE(TaskIsDying(g0));
}

} // namespace
