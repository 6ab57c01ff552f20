/*
 * Checks the GOLD enemy from hiding to leaving for good, and the Yolm appear step by itself. The
 * first test places it with a status record owned by the fixture, then walks it through its modes:
 * hidden, appearing, hovering, leaving and gone. The second needs no task at all and calls
 * YolmAppearStep on zeroed work structures.
 */
#include "src/Enemy/gold/Gold.h"

#include "src/Enemy/yolm/Yolm.h"
#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;

class GoldTest : public WeaponTest {
public:
    // Unlike a bare task, this one gets a status record, because the enemy marks there that it
    // must not come back. The record is a fixture member and so outlives the task, and it is
    // filled afresh for each placement.
    Task* Place(std::int32_t rotX, std::int32_t rotZ, KwVector scale) {
        Task* t = TaskCreateWithWork(2, "E GOLD", GoldExec, TaskWithWork);
        if (!t) return nullptr;
        status_ = {};
        status_.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        t->setStatus = &status_;
        t->work->rotation[0] = rotX;
        t->work->rotation[2] = rotZ;
        t->work->scale = {scale.x, scale.y, scale.z};
        GoldExec(t);
        return t;
    }
    // Steps while the mode stays `mode` (at most `limit`); the steps taken.
    static int StepWhile(Task* t, std::uint8_t mode, int limit) {
        int n = 0;
        // At the limit it returns with the mode unchanged, so callers check the mode afterwards.
        while (t->work->mode == mode && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    SetStatus status_{};
};

TEST_F(GoldTest, ItWaitsHiddenAppearsHoversItsStayAndLeavesForGood) {
    struct Case {
        std::int32_t rotX;
        int stay;
    };
    // The low byte of X is the stay in tens of frames: 3 gives 30 and 0x10 gives 160. The high
    // byte is kept as the rotation, 0x4000 in the second case.
    const Case cases[] = {{0x0000, 0}, {0x4003, 30}, {0x0010, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {400.0f, 0.0f, 0.0f};  // out of notice
        Task* t = Place(c.rotX, 0x0400, {0.0f, 3.0f, 40.0f});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(EnemyWorkOf(t)->kindWord, c.stay);
        EXPECT_EQ(t->work->rotation[0], c.rotX & 0xFF00);
        // The z of 40 plus 60, squared; the player at 400 is outside this range and at 60 inside.
        EXPECT_FLOAT_EQ(EnemyWorkOf(t)->nearRangeSq, 100.0f * 100.0f);
        Step(20);
        EXPECT_EQ(t->work->mode, GoldHidden);
        player_->work->position = {60.0f, 0.0f, 0.0f};  // in front, in range
        Step();
        EXPECT_EQ(t->work->mode, GoldAppearing);
        StepWhile(t, GoldAppearing, 100);
        ASSERT_EQ(t->work->mode, GoldHovering);
        EXPECT_FLOAT_EQ(YolmWidth(EnemyWorkOf(t)), 1.0f);
        const int hovered = StepWhile(t, GoldHovering, 400);
        // The frame that ends the stay is counted too, so stays of 0, 30 and 160 hover for 1, 31
        // and 161 frames.
        EXPECT_EQ(hovered, c.stay + 1) << "stay time 0: it leaves on its first hovering frame";
        ASSERT_EQ(t->work->mode, GoldLeaving);
        StepWhile(t, GoldLeaving, 100);
        EXPECT_EQ(t->work->mode, GoldGone);
        EXPECT_EQ(t->display, nullptr);
        // The enemy is already undrawn; this step clears the status flags and the next one removes
        // the task.
        Step();
        EXPECT_EQ(status_.flags & (SetStatusActive | SetStatusAlive), 0) << "never placed again";
        Step();
        EXPECT_TRUE(Tasks(GoldExec).empty());
    }
}

TEST_F(GoldTest, TheAppearStepSpinsWidensFadesInThenLosesItsColour) {
    TaskWork w = {};
    EnemyWork e = {};
    // Mode 3 is the one the loop below waits to see left; the step itself switches to mode 1 when
    // it is done.
    w.mode = 3;
    YolmLook* look = YolmLookOf(&e);
    *look = {-1.0f, 1.0f, 1.0f, 1.0f};
    int steps = 0;
    Angle spun = 0;
    while (w.mode == 3 && steps < 100) {
        const Angle before = w.rotation[1];
        YolmAppearStep(&w, &e);
        // Only the first step's turn is kept. The difference is old minus new, so -8192 means the
        // angle grew by an eighth of a turn.
        if (steps == 0) spun = before - w.rotation[1];
        ++steps;
    }
    EXPECT_EQ(spun, -8192) << "a full spin step at alpha -1";
    EXPECT_EQ(w.mode, 1);
    // 20 steps of fade-in, 10 of colour, then the step that ends it.
    EXPECT_EQ(steps, 31);
    EXPECT_FLOAT_EQ(look->alpha, 0.0f);
    EXPECT_FLOAT_EQ(look->red, 0.0f);
    EXPECT_FLOAT_EQ(YolmWidth(&e), 1.0f);
    EXPECT_FLOAT_EQ(e.shadeSize, 12.0f);
}

} // namespace
