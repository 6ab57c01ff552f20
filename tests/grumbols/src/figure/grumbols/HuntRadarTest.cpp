// The hunt's radar and found-piece icons: the radar picture by distance and
// its pulse, what the radar draws for the slots and the close sign, and the
// icon of a find shrinking into place and shining.
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwViewport.h"
#include "src/figure/grumbols/Grumbols.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/DrawRecording.h"

namespace {

TEST(HuntRadarPicture, TellsTheDistanceAndPulsesOnlyWhenNear) {
    struct Case {
        int slot;
        float distance;
        bool twoPlayer;
        int modelKind;
        int texture;
        bool pulses;
    };
    const Case cases[] = {
        {0, 600.0f, false, 4, 4, false},  {1, 450.0f, false, 4, 17, true}, {2, 500.0f, false, 4, 18, true},
        {0, 300.0f, false, 4, 13, true},  {0, 100.0f, false, 4, 10, true}, {2, 5.0f, false, 4, 12, true},
        {0, 450.0f, true, 15, 4, false},  {0, 450.0f, true, 5, 16, true},  {0, 250.0f, true, 15, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.distance);
        const int t = HuntRadarTexture(c.slot, c.distance, c.twoPlayer, c.modelKind);
        EXPECT_EQ(t, c.texture);
        // Counter 10: pulse step 5 for the near pictures.
        EXPECT_EQ(HuntRadarPulse(t, 10), c.pulses ? 5 : 0);
    }
}

class HuntRadarTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        hunt_ = {};
        hunt_.targets[0] = {HuntSlotFound, 0, {0, 0, 0}};
        hunt_.targets[1] = {2, 1, {20, 0, 0}};
        hunt_.targets[2] = {3, 1, {900, 0, 0}};
        CurrentHunt = &hunt_;
        PlayerTaskWorks[0] = &work_;
        PlayerCharacterWorks[0] = &cw_;
        HudVisible = 1;
        StageCleared = 0;
        VictoryPoseMask = 0;
        GameState = 16;
        dressdraw::DrawLogRecord(true);
    }
    void TearDown() override {
        dressdraw::DrawLogRecord(false);
        TaskFreeAll();
        PlayerTaskWorks[0] = nullptr;
        PlayerCharacterWorks[0] = nullptr;
        CurrentHunt = nullptr;
        TwoPlayerMode = 0;
        PlayerTest::TearDown();
    }
    HuntManagerWork hunt_{};
    TaskWork work_{};
    CharacterWork cw_{};
};

// The current piece within 30: its near picture, the later piece's plain
// picture, and the close sign, except while digging.
TEST_F(HuntRadarTest, DrawsTheSlotsAndTheCloseSignButNotWhileDigging) {
    struct Case {
        int action;
        bool sign;
    };
    for (const Case c : {Case{0, true}, Case{61, false}, Case{68, false}, Case{69, true}}) {
        SCOPED_TRACE(c.action);
        work_.mode = static_cast<std::uint8_t>(c.action);
        dressdraw::DrawLogClear();
        HuntRadarDisplay(nullptr);
        const auto icons = dressdraw::DrawsOf("hunt.radar");
        ASSERT_EQ(icons.size(), 2u);
        EXPECT_EQ(icons[0].value, 10 + 1) << "slot 1 is near";
        EXPECT_FLOAT_EQ(icons[0].x0, 264.0f + 40.0f);
        EXPECT_EQ(icons[1].value, 7 + 2) << "slot 2 comes later";
        EXPECT_EQ(dressdraw::DrawsOf("hunt.pulse").size(), 1u);
        EXPECT_EQ(dressdraw::DrawsOf("hunt.close").size(), c.sign ? 2u : 0u);
    }
    HudVisible = 0;
    dressdraw::DrawLogClear();
    HuntRadarDisplay(nullptr);
    EXPECT_TRUE(dressdraw::DrawLog().empty()) << "nothing while the HUD is hidden";
}

// Full size after 14 updates, full alpha after 19; the glow fades only once
// the icon has its size; the icon goes when its slot is found no more.
TEST_F(HuntRadarTest, AFoundIconShrinksIntoPlaceThenShines) {
    Task* task = GottenIconCreate(0, 0);
    ASSERT_NE(task, nullptr);
    TaskWork* w = task->work;
    EXPECT_FLOAT_EQ(w->position.x, 288.0f);
    EXPECT_FLOAT_EQ(w->position.y, 48.0f);
    // (Nineteen steps of 0.1 from -0.9 end a hair below 1 in single precision:
    // drawn, that is full alpha.)
    int sized = 0, opaque = 0;
    for (int update = 1; update <= 30; ++update) {
        const float glow = w->scale.z;
        ExecDisplayGottenGemIcon(task);
        if (!sized && w->scale.x == 1.0f) sized = update;
        if (!opaque && w->scale.y > 0.9999f) opaque = update;
        if (!sized) {
            EXPECT_FLOAT_EQ(w->scale.z, glow) << "no glow before its size";
        }
    }
    EXPECT_EQ(sized, 14);
    EXPECT_EQ(opaque, 19);
    EXPECT_LT(w->scale.z, 1.0f);
    dressdraw::DrawLogClear();
    GottenIconDisplay(task);
    EXPECT_EQ(dressdraw::DrawsOf("hunt.found").size(), 1u);
    EXPECT_EQ(dressdraw::DrawsOf("hunt.glow").size(), 1u);
    EXPECT_EQ(dressdraw::DrawsOf("hunt.glow")[0].value, 19);

    hunt_.targets[0].kind = 1;  // the hunt restarted
    ExecDisplayGottenGemIcon(task);
    EXPECT_TRUE(TaskIsDying(task));
}

TEST_F(HuntRadarTest, InTwoPlayerPlayEachPlayersSecondIconSitsOneStepRight) {
    TwoPlayerMode = 1;
    struct Case {
        int player, foundByPlayer, position;
        float x;
    };
    const Case cases[] = {{0, 1, 3, 128.0f}, {0, 2, 4, 160.0f}, {1, 1, 5, 448.0f}, {1, 2, 6, 480.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " find " << c.foundByPlayer);
        EXPECT_EQ(GottenIconPosition(2, c.player, c.foundByPlayer), c.position);
    }
    hunt_.targets[0] = {HuntSlotFound, 1, {0, 0, 0}};
    hunt_.targets[1] = {HuntSlotFound, 1, {0, 0, 0}};
    Task* task = GottenIconCreate(1, 1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->work->subMode, 6);
    EXPECT_FLOAT_EQ(task->work->position.x, 480.0f);
}

// Over a split screen the radar and the found icons are laid out on the whole
// screen: the screen's own viewport is saved, reset for them and put back.
TEST_F(HuntRadarTest, OverASplitScreenThePicturesSetTheScreensViewportAside) {
    struct Back {
        ~Back() {
            SplitScreen = 0;
            SetViewportRect(&kKwDefaultViewportRect);
            ApplyViewport(kKwViewportFull);
            SaveViewport();
        }
    } back;
    TwoPlayerMode = 1;
    Task* icon = GottenIconCreate(0, 0);  // player 0's first find: drawn on screen 0
    ASSERT_NE(icon, nullptr);
    const KwViewportRect left = {0, 0, 320, 480, 160, 240, 480, 240};
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "one screen");
        SplitScreen = split ? 1 : 0;
        for (void (*draw)(Task*) : {&HuntRadarDisplay, &GottenIconDisplay}) {
            // A whole-screen set-up saved earlier, then the left screen's own.
            SetViewportRect(&kKwDefaultViewportRect);
            SaveViewport();
            SetViewportRect(&left);
            ApplyViewport(kKwViewportRect);
            dressdraw::DrawLogClear();
            draw(icon);
            EXPECT_FALSE(dressdraw::DrawLog().empty());
            EXPECT_FLOAT_EQ(SavedViewport().viewport.width, split ? 320.0f : 640.0f) << "set aside only when split";
            EXPECT_FLOAT_EQ(StoredViewport().width, 320.0f) << "the screen's own viewport after the pictures";
            float device[6] = {};
            kwGetViewport(device);
            EXPECT_FLOAT_EQ(device[2], 320.0f);
        }
    }
}

} // namespace
