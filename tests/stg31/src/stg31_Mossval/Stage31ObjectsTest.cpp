// Stage 31's scenery and platforms: the flowers' trees and motions, the
// spikes' arming, the platforms' swing, pieces and breaking.
#include "src/stg31_Mossval/Stage31.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>
#include <vector>

namespace {

using stage42test::Player;

TEST(Stage31Scenery, FlowersPickTheirTreeTurnInBurstsAndRestAtTheEndOfTheirBob) {
    // The threshold itself belongs to tree 0; anything below 1, negative values included, gives
    // tree 1.
    EXPECT_EQ(Stage31FlowerTree(1.0f), 0);
    EXPECT_EQ(Stage31FlowerTree(0.999f), 1);
    EXPECT_EQ(Stage31FlowerTree(-2.0f), 1);
    // The turn is 0x500 a frame: 0xFE00 + 0x500 is 0x10300, which wraps to 0x0300 in 16 bits.
    // Frame 9 is the last that turns.
    EXPECT_EQ(Stage31FlowerSpin(0xFE00, 9), 0x0300) << "turns (wrapping) in the first ten frames";
    EXPECT_EQ(Stage31FlowerSpin(0x1000, 10), 0x1000) << "still in the next ten";
    struct Case {
        std::uint32_t frame;
        float height;
    };
    // The bob repeats every 40 frames: up 0.075 a frame to 1.5 at frame 20, down 0.1 a frame to 0
    // at 35, then at rest until 39. Frame 60 therefore equals frame 20.
    for (const Case c : {Case{0, 0.0f}, Case{10, 0.75f}, Case{20, 1.5f}, Case{30, 0.5f}, Case{35, 0.0f}, Case{39, 0.0f},
                         Case{60, 1.5f}})
        EXPECT_FLOAT_EQ(Stage31BobHeight(c.frame), c.height) << c.frame;
}

TEST(Stage31Platforms, TheSwingSpanAndOffsetFollowSpeedAndTravel) {
    struct Case {
        // The step is the speed pushed 0.1 further from zero, and the way is 10 plus the travel.
        // So 0.9 covers 10 in 10 frames, and -0.9 with travel 100 covers 110 in 110. At 20, 10 /
        // 20.1 would round down to no frames, hence the minimum of one.
        float speed, travel;
        int span;
    };
    // Speed 0 counts as -0.1; a speed past the travel would give no span: one frame then.
    for (const Case c : {Case{0.9f, 0.0f, 10}, Case{0.0f, 0.0f, 100}, Case{-0.9f, 100.0f, 110}, Case{20.0f, 0.0f, 1},
                         Case{-30.0f, 5.0f, 1}})
        EXPECT_EQ(Stage31SwingSpan(c.speed, c.travel), c.span) << c.speed << " over " << c.travel;
    struct Offset {
        float speed, travel;
        std::uint32_t frame;
        float offset;
    };
    // The platform goes out for one span and back for the next: with a span of 10, frame 15 is
    // five steps back from 10. With a span of 1 it is a full 20.1 out on frame 1 and home again on
    // frame 2.
    for (const Offset c : {Offset{0.9f, 0.0f, 0, 0.0f}, Offset{0.9f, 0.0f, 5, 5.0f}, Offset{0.9f, 0.0f, 10, 10.0f},
                           Offset{0.9f, 0.0f, 15, 5.0f}, Offset{0.9f, 0.0f, 20, 0.0f}, Offset{0.0f, 0.0f, 1, -0.1f},
                           Offset{20.0f, 0.0f, 1, 20.1f}, Offset{20.0f, 0.0f, 2, 0.0f}})
        EXPECT_NEAR(Stage31SwingOffset(c.speed, c.travel, c.frame), c.offset, 1e-4f) << c.speed << " at " << c.frame;
    EXPECT_EQ(Stage31AshibaKind(3.7f), 3);
    EXPECT_EQ(Stage31AshibaKind(6.0f), 2);
    // The value is cut toward zero and its low two bits are kept: 6 becomes 2, and -1.5 becomes
    // -1, whose low bits are 3. Negative placements thus still give a kind from 0 to 3.
    EXPECT_EQ(Stage31AshibaKind(-1.5f), 3);
}

TEST(Stage31Platforms, BrokenPiecesFallFromTheRimInwards) {
    struct Case {
        KwVector at;
        // A piece falls once the timer is past 150 - 1.5 times its distance. At 50 out that is 75,
        // so 75 holds and 76 falls. The corner at (48, 48) counts as about 107 out, so its limit
        // is below zero and it goes on the first update.
        std::uint32_t timer;
        bool falling;
    };
    // Distance counts z double: 100 out falls at once, the centre after 150.
    for (const Case c : {Case{{0.0f, 0.0f, 0.0f}, 150, false}, Case{{0.0f, 0.0f, 0.0f}, 151, true},
                         Case{{100.0f, 0.0f, 0.0f}, 0, false}, Case{{100.0f, 0.0f, 0.0f}, 1, true},
                         Case{{0.0f, 0.0f, 50.0f}, 1, true}, Case{{48.0f, 0.0f, 48.0f}, 1, true},
                         Case{{50.0f, 0.0f, 0.0f}, 75, false}, Case{{50.0f, 0.0f, 0.0f}, 76, true}})
        EXPECT_EQ(Stage31PieceDrop(c.at, c.timer) > 0.0f, c.falling) << c.at.x << ", " << c.at.z << " at " << c.timer;
    EXPECT_FLOAT_EQ(Stage31PieceHeight({0.0f, 0.0f, 0.0f}, 150), 0.0f) << "the centre holds until 150";
    // Ten updates after the centre's release, the rise of 5 is already outweighed by a fall of 15,
    // which leaves the piece 10 below its place.
    EXPECT_FLOAT_EQ(Stage31PieceHeight({0.0f, 0.0f, 0.0f}, 160), 5.0f - 15.0f) << "a short hop, then down";
}

class Stage31ObjectWorld : public ::testing::Test {
protected:
    void SetUp() override { stage42test::ResetWorld(); }
    void TearDown() override { stage42test::ResetWorld(); }
    // Gives null when either the task or its work is missing, so a caller needs only one check.
    // The init runs on the next level run and finds position and scale already set.
    static Task* Placed(TaskFunc init, std::uint8_t works, const TaskVector& at, const TaskVector& scale = {}) {
        Task* t = TaskCreateWithWork(2, "stage31 object", init, works);
        if (!t || !t->work) return nullptr;
        t->work->position = at;
        t->work->scale = scale;
        return t;
    }
    // Puts a player on the platform without any physics: the ground object says what he stands on,
    // the flag that he stands at all. Both last until a test changes them, and a player who
    // doesn't exist is skipped.
    static void StandOn(int p, Task* platform) {
        if (PlayerCharacterWorks[p]) PlayerCharacterWorks[p]->groundObject = platform;
        if (PlayerTaskWorks[p]) PlayerTaskWorks[p]->flags |= PlayerStatusGround;
    }
};

TEST_F(Stage31ObjectWorld, OnlyPlayerZeroStandingElevenUpdatesBreaksTheFallingPlatformWhichReturnsAfter1200) {
    Task* p0 = Player(0, {0.0f, 0.0f, 0.0f});
    Task* p1 = Player(1, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(p0 && p1);
    Task* platform = Placed(ObjectFallAshiba, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(platform, nullptr);
    TaskRunLevel(2);
    ASSERT_EQ(platform->exec, Stage31FallAshibaExec);
    StandOn(1, platform);
    // Twenty updates are well past the eleven that player 0 needs, so the platform staying whole
    // is down to who stands on it, not to time.
    for (int i = 0; i < 20; ++i) TaskRunLevel(2);
    EXPECT_EQ(platform->work->mode, 0) << "player 2 does not break it";
    EXPECT_NE(platform->work->flags & 0x100u, 0u) << "solid under a player";
    StandOn(0, platform);
    for (int i = 0; i < 10; ++i) TaskRunLevel(2);
    EXPECT_EQ(platform->work->mode, 0) << "ten updates are not enough";
    TaskRunLevel(2);
    ASSERT_EQ(platform->work->mode, 1);
    for (int i = 0; i < 150; ++i) TaskRunLevel(2);
    // The timer counts from the break, not from the first step onto the platform: it was 0 when
    // the mode changed.
    EXPECT_EQ(platform->work->timer, 150);
    EXPECT_NE(platform->work->flags & 0x100u, 0u) << "the centre piece holds the player there until 150";
    TaskRunLevel(2);
    // Update 151 is the first on which the centre piece drops, as in Stage31PieceDrop for distance
    // 0, and the platform stops being solid on that same update.
    EXPECT_EQ(platform->work->flags & 0x100u, 0u) << "then it falls from under him";
    p0->work->position.x = 200.0f;
    PlayerCharacterWorks[0]->groundObject = nullptr;
    bool gone = false;
    // The limit ignores the 151 updates already spent since the break, so it leaves room to spare.
    // The check comes before each run, so the level isn't run again once the platform has gone.
    for (int i = 0; i < FallAshibaBack + 5 && !gone; ++i) {
        gone = TaskIsDying(platform) || stage42test::TasksNamed(2, "stage31 object").empty();
        if (!gone) TaskRunLevel(2);
    }
    EXPECT_TRUE(gone) << "gone after 1200 updates, for the placement to set down again";
}

TEST_F(Stage31ObjectWorld, APlatformWithoutPlayerZeroIsNeverBroken) {
    Task* p1 = Player(1, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    Task* platform = Placed(ObjectFallAshiba, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(platform, nullptr);
    StandOn(1, platform);
    // Here player 0 doesn't exist at all, unlike in the test above, where he was merely not
    // standing on it. The first of the thirty runs is the init.
    for (int i = 0; i < 30; ++i) TaskRunLevel(2);
    EXPECT_EQ(platform->work->mode, 0);
    EXPECT_NE(platform->work->flags & 0x100u, 0u) << "and it holds player 2";
}

TEST_F(Stage31ObjectWorld, AWholeFallingPlatformHoldsPlayerZeroAtItsCorners) {
    Task* p0 = Player(0, {55.0f, 0.0f, 55.0f});  // z counted double: 123 out
    ASSERT_NE(p0, nullptr);
    Task* platform = Placed(ObjectFallAshiba, TaskWithWork | TaskWithExtraWork, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(platform, nullptr);
    TaskRunLevel(2);
    TaskRunLevel(2);
    // A broken platform's piece that far out would drop on the first update. While the platform is
    // whole, the distance must not matter.
    EXPECT_NE(platform->work->flags & 0x100u, 0u);
}

TEST_F(Stage31ObjectWorld, ASwingingPlatformCarriesItsRidersByItsMove) {
    Task* p0 = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p0, nullptr);
    ClockFrameCount = 0;
    // Kind 0, speed 0.9, no travel: ten frames out along its own x (here world -z), ten back.
    Task* holder = Placed(ObjectAshiba, TaskWithWork, {0.0f, 0.0f, 0.0f}, {0.0f, 0.9f, 0.0f});
    ASSERT_NE(holder, nullptr);
    // Placed doesn't take a rotation, so it is set here, before the first run creates the child
    // platform from the holder.
    holder->work->rotation[1] = 0x4000;
    TaskRunLevel(2);
    Task* platform = holder->child;
    ASSERT_NE(platform, nullptr);
    ClockFrameCount = 4;
    TaskRunLevel(2);
    // A copy, because the platform's work is overwritten by the next run; the later position can
    // be a reference.
    const TaskVector before = platform->work->position;
    ClockFrameCount = 5;
    TaskRunLevel(2);
    const TaskVector& after = platform->work->position;
    EXPECT_NEAR(std::hypot(after.x, after.z), 5.0f, 1e-3f);
    const CarryRecords* carry = CarryRecordsOf(platform);
    ASSERT_NE(carry, nullptr);
    EXPECT_NEAR(carry->player[0].displacement.x, after.x - before.x, 1e-4f);
    EXPECT_NEAR(carry->player[0].displacement.z, after.z - before.z, 1e-4f);
    // The offset comes from the frame count: 4 at frame 4 and 5 at frame 5. The rider is thus
    // given the single step of 1, not the whole 5 from the holder.
    EXPECT_NEAR(std::hypot(carry->player[0].displacement.x, carry->player[0].displacement.z), 1.0f, 1e-3f);
}

TEST_F(Stage31ObjectWorld, ASinkingPlatformWaitsSixtyUpdatesAfterItIsSteppedOn) {
    Task* p0 = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p0, nullptr);
    Task* holder = Placed(ObjectAshiba, TaskWithWork, {0.0f, 10.0f, 0.0f}, {3.0f, 0.0f, 0.0f});
    ASSERT_NE(holder, nullptr);
    TaskRunLevel(2);
    Task* platform = holder->child;
    ASSERT_NE(platform, nullptr);
    for (int i = 0; i < 5; ++i) TaskRunLevel(2);
    EXPECT_FLOAT_EQ(platform->work->position.y, 10.0f) << "follows its holder until stepped on";
    StandOn(0, platform);
    // The update that notices the player already counts as 1, so sixty more bring the count to 61
    // with the platform still in place. The one after that is the first to sink.
    TaskRunLevel(2);
    EXPECT_EQ(platform->work->timer, 1);
    for (int i = 0; i < 60; ++i) TaskRunLevel(2);
    EXPECT_FLOAT_EQ(platform->work->position.y, 10.0f) << "still while the count runs";
    TaskRunLevel(2);
    EXPECT_FLOAT_EQ(platform->work->position.y, 9.2f) << "then sinks 0.8 an update";
}

TEST_F(Stage31ObjectWorld, SpikesAreArmedOnlyWhilePlayerZeroIsMoreThanFifteenAbove) {
    ASSERT_NE(Player(1, {0.0f, 40.0f, 0.0f}), nullptr) << "keeps the spikes in range";
    Task* spikes = Placed(ObjectToge, TaskWithWork, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(spikes, nullptr);
    TaskRunLevel(2);
    ASSERT_EQ(spikes->exec, Stage31SpikeExec);
    TaskRunLevel(2);
    // Player 1 is 40 above the spikes and keeps them running, but his height doesn't arm them.
    EXPECT_EQ(spikes->work->subMode, 0) << "no player 0: unarmed";
    Task* p0 = Player(0, {0.0f, 15.0f, 0.0f});
    ASSERT_NE(p0, nullptr);
    struct Case {
        float y;
        std::uint8_t armed;
    };
    // Exactly 15 isn't enough. The heights go low, high, low, high, so the spikes must also disarm
    // again, not just arm once.
    for (const Case c : {Case{15.0f, 0}, Case{15.5f, 1}, Case{-5.0f, 0}, Case{40.0f, 1}}) {
        p0->work->position.y = c.y;
        TaskRunLevel(2);
        EXPECT_EQ(spikes->work->subMode, c.armed) << c.y;
        // Both low attack bits go on and off together with the armed state, so unarmed spikes keep
        // their collision shape but not those bits.
        EXPECT_EQ(spikes->work->collision->shapes[0].attack & 3u, c.armed ? 3u : 0u) << c.y;
    }
}

} // namespace

namespace {

// The scrolling land's shift: the v of every textured strip vertex moves,
// nothing else; a strip that runs past its chunk is left alone.
TEST(Stage31Land, TheScrolledDrawShiftsOnlyTexturedStripsV) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> list;
        std::vector<int> moved;  // words expected to change (v words), by how much
        int by;
        int strips;
    };
    // Word 8 opens the textured chunk, word 9 gives its size of 14, and words 10 and 11 hold one
    // strip of 4 vertices. Each vertex is index, u, v, which puts the v words at 14, 17, 20 and
    // 23. Some coordinates are 255, like the end mark, so the list must be walked by size.
    const std::vector<std::uint16_t> textured = {17, 2, 0xFFFF, 0xFFFF, 0, 0, 8, 0, 65, 14, 1, 4, 0, 0, 0,
                                                 1, 0, 255, 2, 255, 0, 3, 255, 255, 255};
    std::vector<std::uint16_t> fine = textured;
    fine[8] = 66;
    // 0xFFFE is -2 as a signed length: two vertices in reversed order. Taken as unsigned, it would
    // run far past the chunk.
    std::vector<std::uint16_t> twoStrips = {65, 15, 2, 2, 0, 5, 6, 1, 7, 8, 0xFFFE, 2, 9, 10, 3, 11, 12, 255};
    // Four textured vertices would need 14 words, but the chunk claims 5, so nothing may be
    // written and no strip is counted.
    std::vector<std::uint16_t> runsPast = {65, 5, 1, 4, 0, 0, 0, 255};
    const std::vector<std::uint16_t> plain = {64, 6, 1, 4, 0, 1, 2, 3, 255};
    const Case cases[] = {
        {"one textured strip", textured, {14, 17, 20, 23}, 10, 1},
        {"a fine-grained strip moves 16 times as far", fine, {14, 17, 20, 23}, 160, 1},
        {"two strips, one reversed", twoStrips, {6, 9, 13, 16}, 10, 2},
        {"a strip past its chunk", runsPast, {}, 0, 0},
        {"an untextured strip", plain, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shift writes into the list itself, so each case works on a copy and keeps the
        // original to compare with.
        std::vector<std::uint16_t> words = c.list;
        KwModel model = {nullptr, words.data(), {0, 0, 0}, 1.0f, 0, static_cast<std::uint32_t>(words.size())};
        EXPECT_EQ(Stage31ShiftV(&model, 10), c.strips);
        for (std::size_t i = 0; i < words.size(); ++i) {
            bool shifted = false;
            for (int m : c.moved) shifted = shifted || static_cast<std::size_t>(m) == i;
            EXPECT_EQ(words[i], static_cast<std::uint16_t>(c.list[i] + (shifted ? c.by : 0))) << "word " << i;
        }
        // The way back must be exact, so v may not be clamped on the way out: 255 has to become
        // 265 to return to 255.
        Stage31ShiftV(&model, -10);
        EXPECT_EQ(words, c.list) << "shifted back";
    }
}

} // namespace
