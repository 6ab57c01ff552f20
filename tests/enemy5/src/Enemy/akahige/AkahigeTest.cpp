/*
 * Checks the AKAHIGE, a flying carrier with a rack of bombs, from its placement values through its
 * attack to the burst of each bomb. Place runs the setup step, which also hangs the rack, so the
 * bombs can be collected as tasks whose parent is the carrier. The tests then step the frames and
 * watch the modes of carrier and bombs. Damage is tried from the bomb's side, as a struck bomb
 * also brings its carrier down.
 */
#include "src/Enemy/akahige/Akahige.h"

#include "src/Enemy/Jet/EnemyJet.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <algorithm>

namespace {

using weapontest::WeaponTest;

class AkahigeTest : public WeaponTest {
public:
    // An AKAHIGE facing +x: kind and shade in scale X, home range and box
    // height in scale Y, sight range and box depth in scale Z, the box's x
    // and z words in rotation X and Z.
    static Task* Place(KwVector scale, std::int32_t rotX = 0, std::int32_t rotZ = 0, KwVector at = {0.0f, 50.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E AKAHIGE", AkahigeExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = 0xFF;
        t->work->rotation[2] = rotZ;
        t->work->scale = {scale.x, scale.y, scale.z};
        t->work->position = {at.x, at.y, at.z};
        AkahigeExec(t);
        return t;
    }
    static std::vector<Task*> Rack(Task* carrier) {
        std::vector<Task*> out;
        // Bombs of other carriers may still be in the task list, so the parent decides which
        // belong to this rack.
        for (Task* b : Tasks(AkahigeBombExec))
            if (b->parent == carrier) out.push_back(b);
        return out;
    }
};

TEST_F(AkahigeTest, ThePlacementGivesRangesRackAndBox) {
    struct Case {
        KwVector scale;
        std::int32_t rotX, rotZ;
        std::size_t bombs;
        float range;
        bool box;
    };
    // In the third case the high bytes of the rotation words move the box centre and the low bytes
    // give its half-size, both in steps of 2. So 0x0110 means 2 across and 32 either side, and
    // 0xFF08, with a signed high byte, means -2 and 16. The fractions 0.25 and 0.5 reach 50 up and
    // 100 down. The second case has a sight range of 60 + 40 = 100.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0, 0, 3, 60.0f, false},
        {{1.0f, 20.0f, 40.0f}, 0x0110, 0, 6, 100.0f, false},  // one word zero: no box
        {{1.5f, 0.25f, 0.5f}, 0x0110, 0xFF08, 6, 60.0f, true},
    };
    for (const Case& c : cases) {
        Task* t = Place(c.scale, c.rotX, c.rotZ, {300.0f, 50.0f, 0.0f});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Rack(t).size(), c.bombs);
        EXPECT_FLOAT_EQ(EnemyWorkOf(t)->sightRangeSq, c.range * c.range);
        const AkahigePatrolBox* box = AkahigeBoxOf(t);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->hasBox != 0, c.box);
        if (c.box) {
            EXPECT_FLOAT_EQ(box->xMax, 300.0f + 2.0f + 32.0f);
            EXPECT_FLOAT_EQ(box->xMin, 300.0f + 2.0f - 32.0f);
            EXPECT_FLOAT_EQ(box->zMax, -2.0f + 16.0f);
            EXPECT_FLOAT_EQ(box->zMin, -2.0f - 16.0f);
            EXPECT_FLOAT_EQ(box->yMax, 50.0f + 50.0f);
            EXPECT_FLOAT_EQ(box->yMin, 50.0f - 100.0f);
        }
        TaskFree(t);
        Step();
    }
}

TEST_F(AkahigeTest, KindZeroTrailsFourPuffsAndKindOneOne) {
    for (const auto& [kind, puffs] : {std::pair{0.0f, 4u}, std::pair{1.0f, 1u}}) {
        Task* t = Place({kind, 0.0f, 0.0f}, 0, 0, {300.0f, 50.0f, 0.0f});
        const std::size_t before = Tasks(EnemyJetExecutor).size();
        // One direct call instead of Step runs this carrier alone, and the difference from the
        // count before leaves out puffs from setup or the previous case.
        AkahigeExec(t);
        EXPECT_EQ(Tasks(EnemyJetExecutor).size() - before, puffs) << kind;
        TaskFree(t);
        Step(5);
    }
}

TEST_F(AkahigeTest, ItAttacksOncePerSpawnAndChainedBombsBurstSmaller) {
    player_->work->position = {40.0f, 50.0f, 0.0f};
    // A box only 8 either side in x: the rack's bombs, hanging 16 behind the
    // body, meet its wall together on their first dropped step.
    Task* t = Place({0.0f, 0.05f, 0.1f}, 0x0004, 0x0010);
    ASSERT_NE(t, nullptr);
    const std::vector<Task*> rack = Rack(t);
    ASSERT_EQ(rack.size(), 3u);
    int attacks = 0;
    std::vector<int> kinds;
    for (int f = 0; f < 400; ++f) {
        const std::uint8_t was = t->work->mode;
        Step();
        // Comparing with the mode before the step counts entries into the attack, not the frames
        // spent in it.
        if (was != AkahigeAttack && t->work->mode == AkahigeAttack) ++attacks;
        // Only the bombs still alive: a finished one is freed between steps.
        for (Task* b : Tasks(AkahigeBombExec)) {
            // A burst bomb is no longer drawn, and its timer is 1 on a single frame, so each burst
            // is noted once.
            if (b->display == EmptyFunc && b->work->timer == 1) kinds.push_back(b->work->subMode);
        }
    }
    EXPECT_EQ(attacks, 1) << "once per spawn, though the player stays";
    ASSERT_EQ(kinds.size(), 3u);
    // The order of the task list need not be the order of the bursts, so the kinds are sorted
    // before the one full burst is told from the two smaller ones.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_LE(kinds[0], 1) << "the first with its sparks and puff";
    EXPECT_GE(kinds[1], 8) << "the others follow up smaller";
    EXPECT_GE(kinds[2], 8);
}

TEST_F(AkahigeTest, ADroppedBombThatNeverLandsHomesInAfter180FramesAndBurstsAfter300More) {
    // Over no land at all: nothing ends the bombs' fall but their own clocks.
    player_->work->position = {40.0f, 50.0f, 0.0f};
    Task* t = Place({1.0f, 0.0f, 0.0f});
    ASSERT_NE(t, nullptr);
    Task* bomb = Rack(t).front();
    int dropped = -1, homing = -1, burst = -1;
    // The loop ends on the frame the burst begins, so the bomb pointer is not followed after its
    // task has finished. The two clocks take 181 + 301 = 482 frames, which leaves over 200 for the
    // drop.
    for (int f = 0; f < 700 && burst < 0; ++f) {
        Step();
        if (dropped < 0 && bomb->work->mode == AkahigeBombDropped) dropped = f;
        if (homing < 0 && bomb->work->mode == AkahigeBombHoming) homing = f;
        if (burst < 0 && bomb->work->mode == AkahigeBombBlast) burst = f;
    }
    ASSERT_GE(dropped, 0);
    ASSERT_GE(homing, 0);
    ASSERT_GE(burst, 0);
    // The timer has to exceed 180, not just reach it, hence 181 frames. The 301 below comes about
    // in the same way.
    EXPECT_EQ(homing - dropped, 181) << "homing once its timer passes 180";
    EXPECT_EQ(burst - homing, 301) << "bursting once its timer passes 300";
    EXPECT_TRUE(bomb->work->subMode == 1 || bomb->work->subMode == 9)
        << "an air burst (kind 1, or 9 after a rack mate's)";
    EXPECT_EQ(t->work->mode, AkahigePatrol) << "the carrier patrols again";
}

TEST_F(AkahigeTest, AStruckRackBombTakesTheCarrierWithIt) {
    Task* t = Place({0.0f, 0.0f, 0.0f}, 0, 0, {300.0f, 50.0f, 0.0f});
    const std::vector<Task*> rack = Rack(t);
    ASSERT_FALSE(rack.empty());
    rack[0]->work->flags |= 0x4;  // hurt
    // Two frames give the hit time to pass from the bomb to its carrier.
    Step(2);
    EXPECT_NE(t->work->mode, AkahigePatrol);
    EXPECT_TRUE(t->work->flags & AkahigeDown);
}

} // namespace
