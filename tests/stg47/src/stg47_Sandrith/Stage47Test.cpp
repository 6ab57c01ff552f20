// Stage 47: the wall's states (only attack objects crack it, ten frames of
// grace after each crack, the step saved when it takes effect and brought
// back on a new placement), its two stones, the start rule it shares with
// stage 48 and the first sand layer's frames.
#include "src/stg47_Sandrith/Stage47.h"

#include "src/StageModule/BgmStart.h"
#include "src/adx/Bgm.h"
#include "src/set/SetStatus.h"
#include "src/sound/SoundHooks.h"
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/stg48/Stage48.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<SetEntry>& Entries() {
    static std::vector<SetEntry> entries(SetStatusTableSize);
    return entries;
}

class SandrithWallWorld : public stage42test::Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        LandBuffersAlloc();
        for (SetStatus& s : SetStatusTable) s = {};
    }
    void TearDown() override {
        Stage42World::TearDown();
        LandBuffersFree();
        for (SetStatus& s : SetStatusTable) s = {};
        for (SetEntry& e : Entries()) e = {};
    }
    // A wall from placement entry k (k < 0: without a placement status), with
    // the state its entry saved.
    static Task* Wall(int k, std::uint8_t saved = 0, float scaleZ = 0.0f) {
        Task* t = TaskCreateWithWork(2, "WALL", SandrithWall, TaskWithWork);
        if (!t) return nullptr;
        if (k >= 0) {
            SetStatus& s = SetStatusTable[k];
            s.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
            s.entry = &Entries()[static_cast<std::size_t>(k)];
            s.task = t;
            s.state = saved;
            t->setStatus = &s;
        }
        t->work->scale = {0, 0, scaleZ};
        SandrithWall(t);
        return t;
    }
    // One update of the wall, hit this update by a task of the class (0: none).
    static void Update(Task* wall, int hitClass) {
        if (hitClass >= 0 && wall->work->collision) {
            Task* other = TaskCreateWithWork(2, "hitter", EmptyFunc, TaskWithWork);
            static const CollisionShape ball = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};
            ColliInit(other, &ball, 1, 3);
            other->work->objectClass = static_cast<std::uint8_t>(hitClass);
            wall->work->collision->flags |= ColliRecTouched;
            wall->work->collision->lastOther = other->work->collision;
        }
        wall->exec(wall);
        if (wall->work->collision) {
            wall->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
            wall->work->collision->lastOther = nullptr;
        }
    }
};

constexpr int None = -1;
constexpr int Shot = CloakrinShotClass;

TEST_F(SandrithWallWorld, OnlyAttackObjectsCrackItAndHitsInTheGraceAreLost) {
    struct Step {
        int hit;                  // the class of this update's hit (None: no hit)
        std::uint8_t modeAfter;   // the wall's state after the update
        std::uint8_t savedAfter;  // the placement status after the update
    };
    // Each step shows one update later; a hit inside the ten frames after a
    // crack is lost, not kept for later.
    std::vector<Step> steps = {{0, 0, 0}, {1, 0, 0}, {Shot, 0, 0}, {None, 1, 1}};
    for (int i = 0; i < SandrithWallGrace - 1; ++i) steps.push_back({Shot, 1, 1});
    steps.push_back({None, 1, 1});
    steps.push_back({Shot, 1, 1});
    steps.push_back({None, 2, 2});
    for (int i = 0; i < SandrithWallGrace; ++i) steps.push_back({0, 2, 2});
    steps.push_back({Shot, 2, 2});
    steps.push_back({None, 3, 3});
    steps.push_back({Shot, 3, 3});
    Task* wall = Wall(5);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(SandrithWallSlot(wall), nullptr) << "solid while it stands";
    ASSERT_NE(wall->work->collision, nullptr);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Update(wall, steps[i].hit);
        EXPECT_EQ(wall->work->mode, steps[i].modeAfter) << "update " << i;
        EXPECT_EQ(SetStatusTable[5].state, steps[i].savedAfter) << "update " << i;
    }
    EXPECT_EQ(SandrithWallSlot(wall), nullptr) << "no land once broken";
}

TEST_F(SandrithWallWorld, APlacedWallComesBackAsBrokenAsItWas) {
    const struct {
        std::uint8_t saved;
        bool solid;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        Task* wall = Wall(7, c.saved);
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->work->mode, c.saved);
        EXPECT_EQ(wall->work->subMode, 0xFF);
        EXPECT_EQ(SandrithWallSlot(wall) != nullptr, c.solid) << int(c.saved);
        EXPECT_EQ(wall->work->collision != nullptr, c.solid) << int(c.saved);
        if (c.saved == 1 || c.saved == 2) {
            // A fresh grace: a shot at once is lost.
            Update(wall, Shot);
            Update(wall, None);
            EXPECT_EQ(wall->work->mode, c.saved);
        }
        TaskFree(wall);
        SetStatusTable[7] = {};
    }
}

TEST_F(SandrithWallWorld, AWallWithoutAPlacementStatusStartsIntactAndBreaks) {
    // A player beside it keeps it in range.
    ASSERT_NE(stage42test::Player(0, {0, 0, 30}), nullptr);
    Task* wall = Wall(-1);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->work->mode, 0);
    for (int crack = 1; crack <= 3; ++crack) {
        for (int i = 0; i < SandrithWallGrace; ++i) Update(wall, None);
        Update(wall, Shot);
        Update(wall, None);
        EXPECT_EQ(wall->work->mode, crack);
    }
}

TEST(SandrithWallLook, TheWholePartOfScaleZChoosesTheStone) {
    const struct {
        float scaleZ;
        int variant;
    } cases[] = {{0.0f, 0}, {1.0f, 1}, {2.0f, 0}, {3.7f, 1}, {-3.7f, 1}, {-2.0f, 0}, {0.9f, 0}};
    for (const auto& c : cases) EXPECT_EQ(SandrithWallVariant(c.scaleZ), c.variant) << c.scaleZ;
}

TEST(SandrithSand, TheFirstLayerStepsEveryTwoFramesAndWrapsEvery64) {
    const struct {
        std::uint32_t frame;
        int texture;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {63, 31}, {64, 0}, {66, 1}};
    for (const auto& c : cases) EXPECT_EQ(SandrithSandTexture(c.frame), c.texture) << c.frame;
}

class SandrithMusic : public stage42test::Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
    }
    int (*saved_)() = nullptr;
};

TEST_F(SandrithMusic, TheBattleTrackStartsAtPhaseZeroFrameTwelveOnlyWhileBothPose) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    Task* task = StageMusicTaskCreate(&Stage48MusicRule);
    ASSERT_NE(task, nullptr);
    const struct {
        int state, phase, frame;
        bool bothPose, starts;
    } steps[] = {
        {StatePlay, 0, 11, true, false}, {StatePlay, 0, 12, true, true},   {StatePlay, 0, 13, true, false},
        {StatePlay, 1, 12, true, false}, {StatePlay, 0, 12, false, false}, {StateFadeIn, 0, 12, true, false},
    };
    for (const auto& s : steps) {
        GameState = s.state;
        p0->work->mode = 54;
        p1->work->mode = s.bothPose ? 54 : 1;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        BgmDeferredName[0] = '\0';
        BgmStartExec(task);
        EXPECT_EQ(std::string(BgmDeferredName), s.starts ? "btl_cn.adx" : "")
            << "state " << s.state << " phase " << s.phase << " frame " << s.frame;
    }
    TaskFree(task);
}

} // namespace
