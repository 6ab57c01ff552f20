// The ball after-images, the flash and the burst, the dash trail and the fire
// sprites of a loaded speed-family member.
#include "tests/spdfx/src/OBJECT/SpeedFxFixture.h"

#include "graphics/kw/KwObject.h"

namespace {

using spdfxtest::SpeedFxFixture;

class BallEffects : public SpeedFxFixture {
protected:
    void SetUp() override {
        SpeedFxFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Load(tavik::TavikLoad, 0));
        PlaceAt({0.0f, 0.0f, 0.0f});
    }
    // An effect task as the family's exec makes it, the counter cleared or not.
    Task* Started(void (*start)(Task*), bool cleared) {
        Task* task = EffTaskCreate(nullptr);
        if (!task) return nullptr;
        auto* head = TaskWorkView<EffectTaskWork>(task->auxWork);
        head->player = 0;
        if (cleared) head->bytes[0] = head->bytes[1] = 0;
        start(task);
        return task;
    }
};

// Each effect's life in updates and its first scale.
TEST_F(BallEffects, EachBallEffectLivesItsTime) {
    struct Case {
        const char* what;
        void (*start)(Task*);
        bool cleared;
        float scale;
        int updates;
    };
    const Case cases[] = {
        {"spin after-image", BallAfterimageInit, false, 1.4f, 7},
        {"jump flash", BallFlashInit, true, 1.2f, 3},
        {"slow flash", BallFlashInit, false, 1.2f, 12},
        {"homing burst", BallBurstInit, false, 3.0f, 10},
    };
    for (const Case& c : cases) {
        Task* task = Started(c.start, c.cleared);
        ASSERT_NE(task, nullptr) << c.what;
        const SpeedEffWork* e = SpeedEffOf(task);
        EXPECT_FLOAT_EQ(e->scale, c.scale) << c.what;
        EXPECT_EQ(e->model, PlayerSlotModel(19)) << c.what;
        EXPECT_NE(task->displayLate, nullptr) << c.what;
        EXPECT_EQ(UpdatesToEnd(task), c.updates) << c.what;
    }
    BallAfterimageCreate(0);
    Task* running = Newest(3, BallAfterimageExec);
    ASSERT_NE(running, nullptr);
    EXPECT_FLOAT_EQ(SpeedEffOf(running)->scale, 1.2f);
    EXPECT_EQ(UpdatesToEnd(running), 6);
}

// The flash and the burst stay where the body was when they started.
TEST_F(BallEffects, TheFlashAndTheBurstStayAtTheBodyCentreOfTheirStart) {
    PlaceAt({10.0f, 20.0f, 30.0f});
    Task* burst = Started(BallBurstInit, false);
    ASSERT_NE(burst, nullptr);
    PlaceAt({0.0f, 0.0f, 0.0f});
    burst->exec(burst);
    EXPECT_FLOAT_EQ(SpeedEffOf(burst)->point.x, 10.0f);
    EXPECT_FLOAT_EQ(SpeedEffOf(burst)->point.y, 25.0f);
    TaskFree(burst);
}

// A window on one of the two ball textures of the player's own list.
TEST_F(BallEffects, TheWindowShowsOneBallTextureOfThePlayersList) {
    KwTexList* list = SpeedList(SpeedListLead);
    for (int i = 0; i < 8; ++i) {
        Task* task = Started(BallFlashInit, false);
        ASSERT_NE(task, nullptr);
        const SpeedEffWork* e = SpeedEffOf(task);
        EXPECT_EQ(e->window.count, 1u);
        EXPECT_TRUE(e->window.textures == list->textures || e->window.textures == list->textures + 1);
        TaskFree(task);
    }
}

TEST(DashTrailTextures, TheTextureFollowsTheCounterByMode) {
    struct Case {
        int mode, k, texture;
    };
    const Case cases[] = {
        {2, 1, 1},  {2, 2, 13}, {2, 3, 14},  {2, 10, 14}, {2, 11, 15}, {2, 19, 23},
        {0, 1, 1},  {0, 2, 2},  {0, 3, 3},   {0, 11, 3},  {0, 12, 4},  {0, 20, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(DashTrailTexture(c.mode, c.k), c.texture) << c.mode << "/" << c.k;
}

TEST_F(BallEffects, ATrailWhoseBodyJumpedFortyUnitsEndsInItsFirstUpdate) {
    struct Case {
        float moved;
        bool lives;
    };
    for (const Case c : {Case{39.0f, true}, Case{40.0f, false}}) {
        PlaceAt({0.0f, 0.0f, 0.0f});
        DashTrailCreate(0);
        Task* trail = Newest(3, DashTrailExec);
        ASSERT_NE(trail, nullptr);
        PlaceAt({c.moved, 0.0f, 0.0f});
        trail->exec(trail);
        EXPECT_EQ(trail->exec != TaskFree, c.lives) << c.moved;
        TaskFree(trail);
    }
}

// Without two after-image updates just before, the trail runs the short mode
// (gone when its counter reaches 19); with them the long one (gone after 20).
TEST_F(BallEffects, TheTrailsModeFollowsTheEffectBits) {
    struct Case {
        std::uint8_t bits;
        int mode, updates;
    };
    for (const Case c : {Case{0, 2, 19}, Case{2, 2, 19}, Case{6, 0, 21}}) {
        tw_->effectHistory = c.bits;
        PlaceAt({0.0f, 0.0f, 0.0f});
        DashTrailCreate(0);
        Task* trail = Newest(3, DashTrailExec);
        ASSERT_NE(trail, nullptr);
        PlaceAt({8.0f, 0.0f, 0.0f});
        trail->exec(trail);
        EXPECT_EQ(SpeedEffOf(trail)->mode, c.mode) << int(c.bits);
        EXPECT_EQ(UpdatesToEnd(trail) + 1, c.updates) << int(c.bits);
    }
}

// The copy's first ring is laid along the way the body went, stretched by
// the distance / 8; the player's own model is left as it was.
TEST_F(BallEffects, TheTrailsCopyIsLaidAlongTheWayTheBodyWent) {
    const KwObject* dash = PlayerSlotModel(20);
    ASSERT_NE(dash, nullptr);
    const auto* original = static_cast<const KwModel*>(dash->model);
    ASSERT_NE(original, nullptr);
    const std::vector<std::uint32_t> before(original->vertexList, original->vertexList + original->vertexWords);
    PlaceAt({0.0f, 0.0f, 0.0f});
    DashTrailCreate(0);
    Task* trail = Newest(3, DashTrailExec);
    ASSERT_NE(trail, nullptr);
    PlaceAt({16.0f, 0.0f, 0.0f});
    trail->exec(trail);
    const SpeedEffWork* e = SpeedEffOf(trail);
    EXPECT_FLOAT_EQ(e->scale, 2.0f);
    const auto* copy = static_cast<const KwModel*>(e->model->model);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->vertexList, original->vertexList);
    EXPECT_FLOAT_EQ(copy->centre.x, 16.0f);
    EXPECT_FLOAT_EQ(copy->radius, 24.0f);
    // The first vertex: moved to the start point (0, 5, 0), its x stretched twice.
    const float* v0 = reinterpret_cast<const float*>(copy->vertexList + 2);
    const float* o0 = reinterpret_cast<const float*>(original->vertexList + 2);
    EXPECT_NEAR(v0[0], 2.0f * o0[0], 1e-4f);
    EXPECT_NEAR(v0[1], 5.0f + o0[1], 1e-4f);
    EXPECT_NEAR(v0[2], o0[2], 1e-4f);
    EXPECT_EQ(std::vector<std::uint32_t>(original->vertexList, original->vertexList + original->vertexWords), before);
    TaskFree(trail);
}

TEST_F(BallEffects, FireSpritesDriftAgainstTheRunAndEndAtFourteen) {
    PlayerVelocityOf(task_->velocityWork)->velocity = {2.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) {
        FireSpriteCreate(0);
        Task* fire = Newest(3, FireSpriteExec);
        ASSERT_NE(fire, nullptr);
        const SpeedEffWork* e = SpeedEffOf(fire);
        const int start = e->counter;
        EXPECT_GE(start, 0);
        EXPECT_LE(start, 3);
        EXPECT_GE(e->scale, 0.12f);
        EXPECT_LE(e->scale, 0.2f);
        EXPECT_LE(e->point.x, -0.5f) << "against the run";
        EXPECT_LE(std::fabs(e->position.x), 1.5f);
        EXPECT_EQ(UpdatesToEnd(fire), 14 - start);
    }
}

} // namespace
