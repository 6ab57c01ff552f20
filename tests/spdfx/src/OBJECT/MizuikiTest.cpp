// Breath bubbles: the parameter blocks by character, when bubbles are blown,
// how they grow to the surface and pop, and whose block both players use.
#include "tests/spdfx/src/OBJECT/SpeedFxFixture.h"

#include "src/OBJECT/Mizuiki.h"

namespace {

using spdfxtest::SpeedFxFixture;

TEST(MizuikiBlocks, TheBlocksHoldEachCharactersValues) {
    struct Case {
        int id, set;
        float push, largest, smallest, spread, emission, growth;
    };
    const Case cases[] = {
        {2, 0, 0.1f, 0.4f, 0.2f, 0.05f, 0.1f, 0.08f},   {2, 1, 0.15f, 1.0f, 0.3f, 0.15f, 0.9f, 0.08f},
        {2, 2, 0.15f, 0.4f, 0.2f, 0.15f, 0.4f, 0.08f},  {0, 0, 0.09f, 0.4f, 0.2f, 0.03f, 0.1f, 0.1f},
        {0, 1, 0.15f, 1.0f, 0.3f, 0.15f, 0.9f, 0.1f},   {0, 2, 0.15f, 0.4f, 0.2f, 0.15f, 0.4f, 0.1f},
        {4, 0, 0.09f, 0.4f, 0.2f, 0.03f, 0.1f, 0.1f},   {5, 2, 0.15f, 0.4f, 0.2f, 0.15f, 0.4f, 0.1f},
        {8, 0, 0.05f, 0.3f, 0.15f, 0.05f, 0.1f, 0.1f},  {8, 1, 0.1f, 1.0f, 0.3f, 0.15f, 0.9f, 0.1f},
        {8, 2, 0.1f, 0.3f, 0.1f, 0.15f, 0.3f, 0.1f},
    };
    for (const Case& c : cases) {
        const MizuikiBlock* b = MizuikiBlockFor(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        const MizuikiSet& s = b->sets[c.set];
        EXPECT_FLOAT_EQ(s.characterId, static_cast<float>(c.id));
        EXPECT_FLOAT_EQ(s.mouthPush, c.push) << c.id << "/" << c.set;
        EXPECT_FLOAT_EQ(s.largest, c.largest) << c.id << "/" << c.set;
        EXPECT_FLOAT_EQ(s.smallest, c.smallest) << c.id << "/" << c.set;
        EXPECT_FLOAT_EQ(s.velocitySpread, c.spread) << c.id << "/" << c.set;
        EXPECT_FLOAT_EQ(s.emission, c.emission) << c.id << "/" << c.set;
        EXPECT_FLOAT_EQ(s.growth, c.growth) << c.id << "/" << c.set;
        // What every set shares.
        EXPECT_FLOAT_EQ(s.bodyOffset, 2.0f);
        EXPECT_FLOAT_EQ(s.alphaSpread, 0.3f);
        EXPECT_FLOAT_EQ(s.damping, 0.961f);
        EXPECT_FLOAT_EQ(s.buoyancy, 0.015f);
        EXPECT_FLOAT_EQ(s.spin, 8.0f);
        EXPECT_FLOAT_EQ(s.wobbleChance, 0.3f);
        EXPECT_FLOAT_EQ(s.wobble, 0.12f);
    }
    for (int id : {1, 3, 6, 7}) EXPECT_EQ(MizuikiBlockFor(id), nullptr) << id;
    EXPECT_EQ(MizuikiBlocks[0].sets[0].characterId, 2.0f) << "the blocks' order: 2, 0, 4, 8, 5";
    EXPECT_EQ(MizuikiBlocks[3].sets[0].characterId, 8.0f);
}

class Mizuiki : public SpeedFxFixture {
protected:
    void SetUp() override {
        SpeedFxFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Load(tavik::TavikLoad, 0));
        emitter_ = FindEmitter();
        ASSERT_NE(emitter_, nullptr) << "the lead's loader made its emitter";
        Underwater(100.0f);
    }
    static Task* FindEmitter() {
        Task* const head = TaskLevelHeads[1];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == "ObjectMizuiki" && t->exec != TaskFree) return t;
        return nullptr;
    }
    // The mouth at 0 below the surface `depth` above it, the body 4 below it.
    void Underwater(float depth) {
        tw_->waterFlags |= 0x2;
        tw_->waterSurfaceHeight = depth;
        tw_->bodyPoints[5] = {0.0f, 0.0f, 0.0f};
        tw_->bodyPoints[18] = {0.0f, 0.0f, 1.0f};
        tw_->bodyPoints[6] = {0.0f, -4.0f, 0.0f};
        tw_->bodyPoints[19] = {0.0f, -1.0f, 0.0f};
        PlayerVelocityOf(task_->velocityWork)->velocity = {0.0f, 0.0f, 0.0f};
    }
    void Step(int updates) {
        for (int i = 0; i < updates; ++i) emitter_->exec(emitter_);
    }
    static int Count(Task* emitter) {
        int n = 0;
        for (const MizuikiBubble* b = MizuikiBubbles(emitter); b; b = b->next) ++n;
        return n;
    }
    Task* emitter_ = nullptr;
};

// Outside a burst and not braking nothing is blown; a motion loop's start
// begins a burst of 40 updates that blows with probability 0.1.
TEST_F(Mizuiki, OnlyABurstOrBrakingBlowsBubbles) {
    tw_->motion.frame = 5.0f;
    w_->subMode = 0;
    Step(1);  // the set-up and its first update
    Step(200);
    EXPECT_EQ(Count(emitter_), 0);
    EXPECT_EQ(emitter_->work->mode, 0);
    for (int burst = 0; burst < 5; ++burst) {
        tw_->motion.frame = 0.5f;
        Step(1);
        EXPECT_EQ(emitter_->work->mode, 1);
        tw_->motion.frame = 5.0f;
        Step(40);
        EXPECT_EQ(emitter_->work->mode, 1) << "the countdown runs from 40 down to 0";
        Step(1);
        EXPECT_EQ(emitter_->work->mode, 0);
    }
    // About 20 of 205 updates in a burst.
    const int blown = Count(emitter_);
    EXPECT_GE(blown, 3);
    EXPECT_LE(blown, 50);
}

// Braking in a burst blows every update, with sizes up to 1.0.
TEST_F(Mizuiki, BrakingInABurstBlowsEveryUpdate) {
    tw_->motion.frame = 0.5f;
    Step(1);
    ASSERT_EQ(emitter_->work->mode, 1);
    tw_->motion.frame = 5.0f;
    w_->subMode = 27;
    Step(10);
    EXPECT_EQ(emitter_->work->id, 1);
    EXPECT_EQ(Count(emitter_), 10);
    for (const MizuikiBubble* b = MizuikiBubbles(emitter_); b; b = b->next) {
        EXPECT_GE(b->largest, 0.3f);
        EXPECT_LE(b->largest, 1.0f);
        EXPECT_LE(b->size, b->largest);
    }
}

// A bubble whose top would pass the surface shrinks to fit, and pops when
// its centre reaches it.
TEST_F(Mizuiki, ABubbleShrinksUnderTheSurfaceAndPopsThere) {
    Underwater(10.0f);
    tw_->motion.frame = 0.5f;
    Step(1);
    w_->subMode = 27;
    Step(1);
    ASSERT_GE(Count(emitter_), 1);
    tw_->waterFlags = 0;  // no more bubbles
    w_->subMode = 0;
    tw_->motion.frame = 5.0f;
    for (MizuikiBubble* b = MizuikiBubbles(emitter_); b; b = b->next) {
        b->position = {20.0f, b->surface - 0.05f, 0.0f};
        b->velocity = {0.0f, 0.0f, 0.0f};
        b->size = 0.3f;
    }
    Step(1);
    for (const MizuikiBubble* b = MizuikiBubbles(emitter_); b; b = b->next) {
        EXPECT_NEAR(b->size, 0.05f, 1e-4f) << "its top at the surface";
        EXPECT_NEAR(b->position.y + b->size, b->surface, 1e-4f);
    }
    for (int i = 0; i < 100 && Count(emitter_) > 0; ++i) {
        Step(1);
        for (const MizuikiBubble* b = MizuikiBubbles(emitter_); b; b = b->next) {
            EXPECT_LE(b->position.y + b->size, b->surface + 1e-4f);
            EXPECT_LT(b->position.y, b->surface);
        }
    }
    EXPECT_EQ(Count(emitter_), 0) << "popped at the surface";
}

// Both players breathe with player 0's block; with the rival as player 0
// there is none and the emitters end at once.
TEST_F(Mizuiki, BothPlayersUsePlayerZerosBlock) {
    Step(1);
    ASSERT_NO_FATAL_FAILURE(Load(tavik::NoctelLoad, 1));
    Task* second = MizuikiCreate(1);
    ASSERT_NE(second, nullptr);
    second->exec(second);
    EXPECT_NE(second->exec, TaskFree);
    EXPECT_EQ(TaskWorkView<MizuikiLinks>(second->auxWork)->block, MizuikiBlockFor(0));
    EXPECT_EQ(TaskWorkView<MizuikiLinks>(emitter_->auxWork)->block, MizuikiBlockFor(0));
}

TEST_F(Mizuiki, WithTheRivalAsPlayerZeroTheEmittersEnd) {
    TaskFree(emitter_);
    TaskFree(task_);
    ASSERT_NO_FATAL_FAILURE(Load(tavik::NoctelLoad, 0));
    Task* emitter = MizuikiCreate(0);
    ASSERT_NE(emitter, nullptr);
    EXPECT_FLOAT_EQ(emitter->work->scale.z, 0.0f);
    emitter->exec(emitter);
    EXPECT_EQ(emitter->exec, TaskFree);
}

} // namespace
