// The motion controller: end modes, changes, fades and row bounds.
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwMotion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace motion_ctrl_test {

// Neither motion has key tables, since these tests advance frames without posing anything. The two
// differ by address, which is enough to tell which one a controller fades to.
KwMotion gMotionA{nullptr, 30, 0, 0, 0};
KwMotion gMotionB{nullptr, 30, 0, 0, 0};

MotionTableRow Row(std::uint16_t mode, float start, float end, float speed, std::int32_t next = -1,
                   std::int32_t blend = -1, KwMotion* motion = &gMotionA) {
    // The tag is the mode plus 100, so a test can see that the controller took it over from the
    // row. A next row of -1 means there is none.
    return {motion, mode, static_cast<std::uint16_t>(mode + 100), next, blend, start, end, speed};
}

struct Step {
    float frame;
    bool end;
};

struct ModeCase {
    const char* what;
    MotionTableRow row;
    int updates;          // after the first (factor 0) update
    float frame;          // frame after them
    bool endFlag;         // end flag of the last update
    float start, end, speed;
};

TEST(MotionCtrl, EndModesByTable) {
    // The update counts follow from range and speed. Mode 0 covers 30 frames in 30 updates and
    // wraps on the last; mode 1 also shows frame 30 and wraps one update later. Mode 3 would reach
    // 7 x 2 = 14 and is held at 10. Mode 7 needs 20 / 0.5 = 40 updates each way and swaps start
    // and end and negates the speed at every turn.
    const ModeCase cases[] = {
        {"0 loop", Row(0, 0, 30, 1), 30, 0, true, 0, 30, 1},
        {"0 loop, one short", Row(0, 0, 30, 1), 29, 29, false, 0, 30, 1},
        {"1 inclusive loop reaches 31", Row(1, 0, 30, 1), 30, 30, false, 0, 30, 1},
        {"1 inclusive loop wraps to 0", Row(1, 0, 30, 1), 31, 0, true, 0, 30, 1},
        {"3 hold", Row(3, 0, 10, 2), 7, 10, true, 0, 10, 2},
        {"7 ping-pong turns", Row(7, 0, 20, 0.5f), 40, 20, true, 20, 0, -0.5f},
        {"7 ping-pong back", Row(7, 0, 20, 0.5f), 80, 0, true, 0, 20, 0.5f},
        {"8 never reacts", Row(8, 0, 5, 1), 9, 9, false, 0, 5, 1},
        {"4 without a next row holds", Row(4, 0, 5, 1), 6, 5, true, 0, 5, 1},
    };
    for (const ModeCase& c : cases) {
        MotionCtrl ctrl;
        InitMotionCtrl(&ctrl, &c.row, 1);
        UpdateMotionCtrl(&ctrl);  // factor 0 right after init
        EXPECT_FLOAT_EQ(ctrl.frame, c.row.start) << c.what;
        // The update above moved nothing, so c.updates counts full steps from the start frame.
        for (int i = 0; i < c.updates; ++i) UpdateMotionCtrl(&ctrl);
        EXPECT_FLOAT_EQ(ctrl.frame, c.frame) << c.what;
        EXPECT_EQ(MotionCtrlTestEnd(&ctrl) != 0, c.endFlag) << c.what;
        EXPECT_FLOAT_EQ(ctrl.start, c.start) << c.what;
        EXPECT_FLOAT_EQ(ctrl.end, c.end) << c.what;
        EXPECT_FLOAT_EQ(ctrl.speed, c.speed) << c.what;
        EXPECT_EQ(ctrl.tag, c.row.mode + 100) << c.what;
    }
}

TEST(MotionCtrl, ModesIntoTheNextRow) {
    const MotionTableRow table[] = {Row(5, 0, 4, 1.5f, 1), Row(6, 10, 20, 1.5f, 2), Row(4, 0, 3, 1, 3, -5),
                                    Row(0, 50, 60, 1, -1, 2, &gMotionB)};
    MotionCtrl ctrl;
    InitMotionCtrl(&ctrl, table, 4);
    // Init leaves the factor at 0, which would make the first update stand still. Setting it to 1
    // lets that update count as a full step.
    ctrl.factor = 1.0f;
    UpdateMotionCtrl(&ctrl);  // 1.5
    UpdateMotionCtrl(&ctrl);  // 3
    UpdateMotionCtrl(&ctrl);  // 4.5: mode 5 cuts to row 1 at its start
    EXPECT_EQ(ctrl.currentRow, 1);
    EXPECT_FLOAT_EQ(ctrl.frame, 10.0f);
    EXPECT_TRUE(MotionCtrlTestEnd(&ctrl));
    // 10 + 7 x 1.5 = 20.5 passes the end at 20 by 0.5, and row 2 starts at 0 + 0.5. Mode 5 above
    // dropped its overshoot of 0.5 and began exactly at 10.
    for (int i = 0; i < 7; ++i) UpdateMotionCtrl(&ctrl);  // 20.5: mode 6 keeps the 0.5 overshoot
    EXPECT_EQ(ctrl.currentRow, 2);
    EXPECT_FLOAT_EQ(ctrl.frame, 0.5f);
    for (int i = 0; i < 3; ++i) UpdateMotionCtrl(&ctrl);  // 3.5: mode 4 holds and fades over |-5| frames
    EXPECT_FLOAT_EQ(ctrl.frame, 3.0f);
    EXPECT_TRUE(ctrl.flags & kMotionCtrlBlending);
    EXPECT_FLOAT_EQ(ctrl.blendStep, 0.2f);
    EXPECT_EQ(ctrl.nextMotion, &gMotionB);
    // Five steps of 0.2 complete the fade. Just then does row 3 become the current row, at its
    // start frame 50, and the flags clear.
    for (int i = 0; i < 5; ++i) UpdateMotionCtrl(&ctrl);
    EXPECT_EQ(ctrl.currentRow, 3);
    EXPECT_FLOAT_EQ(ctrl.frame, 50.0f);
    EXPECT_EQ(ctrl.flags, 0);
}

TEST(MotionCtrl, FadesAndSeams) {
    const MotionTableRow table[] = {Row(0, 0, 30, 1), Row(0, 100, 200, 2, -1, -1, &gMotionB),
                                    Row(2, 0, 10, 0.25f)};
    MotionCtrl ctrl;
    InitMotionCtrl(&ctrl, table, 3);
    ctrl.factor = 1.0f;
    for (int i = 0; i < 6; ++i) UpdateMotionCtrl(&ctrl);
    RequestMotionCtrlChange(&ctrl, 1);  // blend frames -1: 15 updates, the frame stands still
    // The step is 1 / 15, so 14 updates reach about 0.933 and the fade is still open; the next one
    // completes it and changes the row.
    for (int i = 0; i < 14; ++i) UpdateMotionCtrl(&ctrl);
    EXPECT_TRUE(ctrl.flags & kMotionCtrlBlending);
    EXPECT_FLOAT_EQ(ctrl.frame, 6.0f);
    EXPECT_NEAR(ctrl.blend, 14 * 0.06666667f, 1e-5f);
    UpdateMotionCtrl(&ctrl);
    EXPECT_EQ(ctrl.currentRow, 1);
    EXPECT_FLOAT_EQ(ctrl.frame, 100.0f);

    // Synced: same fraction of the range, both running (modes 0 and 0).
    SetMotionCtrlRow(&ctrl, 0);
    ctrl.frame = 15.0f;
    RequestMotionCtrlChangeSynced(&ctrl, 1);
    // Frame 15 is half of 0 to 30, and half of 100 to 200 is 150.
    EXPECT_FLOAT_EQ(ctrl.nextFrame, 150.0f);
    EXPECT_EQ(ctrl.flags, kMotionCtrlBlending | kMotionCtrlBothRun);
    // Each side moves at its own row's speed: 15 + 1 and 150 + 2.
    UpdateMotionCtrl(&ctrl);
    EXPECT_FLOAT_EQ(ctrl.frame, 16.0f);
    EXPECT_FLOAT_EQ(ctrl.nextFrame, 152.0f);
    // The update count given here replaces the row's own blend length: 1 / 2 = 0.5 per update.
    RequestMotionCtrlChangeOver(&ctrl, 1, 2);
    EXPECT_FLOAT_EQ(ctrl.blendStep, 0.5f);

    // Mode 2: at the end the pose slides into the start over 1 / |speed| updates.
    SetMotionCtrlRow(&ctrl, 2);
    // 10 / 0.25 = 40 updates reach the end, and the slide into the start then takes 1 / 0.25 = 4
    // more.
    for (int i = 0; i < 40; ++i) UpdateMotionCtrl(&ctrl);
    EXPECT_EQ(ctrl.flags, kMotionCtrlEnd | kMotionCtrlBlending | kMotionCtrlSeam);
    EXPECT_FLOAT_EQ(ctrl.nextFrame, 0.0f);
    for (int i = 0; i < 4; ++i) UpdateMotionCtrl(&ctrl);
    EXPECT_FALSE(ctrl.flags & kMotionCtrlBlending);
    EXPECT_FLOAT_EQ(ctrl.frame, 0.0f);
}

TEST(MotionCtrl, ClampAndRowBounds) {
    // A row that runs backwards has its start above its end, so the clamp must order the two
    // before comparing: 25 goes to 20 and -3 to 0.
    const MotionTableRow table[] = {Row(7, 20, 0, -1, 5)};
    MotionCtrl ctrl;
    InitMotionCtrl(&ctrl, table, 1);
    ClampMotionCtrlFrame(&ctrl, 25.0f);
    EXPECT_FLOAT_EQ(ctrl.frame, 20.0f);
    ClampMotionCtrlFrame(&ctrl, -3.0f);
    EXPECT_FLOAT_EQ(ctrl.frame, 0.0f);
    const std::uint32_t before = kwModelDiagnosticCount();
    const MotionCtrl kept = ctrl;
    // The table has one row, so both 1 and -2 lie outside it. Each request is refused with its own
    // diagnostic and leaves the controller as it was.
    RequestMotionCtrlChange(&ctrl, 1);
    SetMotionCtrlRow(&ctrl, -2);
    EXPECT_EQ(kwModelDiagnosticCount() - before, 2u);
    EXPECT_EQ(ctrl.flags, kept.flags);
    EXPECT_EQ(ctrl.currentRow, 0);
    EXPECT_FLOAT_EQ(ctrl.frame, kept.frame);
}

} // namespace motion_ctrl_test

namespace motion_ctrl_test {

std::vector<KwMatrix> gHooked;
// The current matrix is copied, because the walk goes on to change the matrix stack after the hook
// returns.
void RecordNode(KwObject*) { gHooked.push_back(*kwGetCurrentMatrix()); }

// Position-only motions of one node, at x = 0 and x = 8.
struct PlaceMotion {
    KwVectorKey key;
    void* table[2] = {};
    KwMotion motion{};
    // The node table is the key pointer followed by a 32-bit count at the start of the next slot.
    // Both the table and the motion point into this object, so a copy would still refer to the
    // original's members.
    explicit PlaceMotion(float x) : key{0, x, 0, 0} {
        table[0] = &key;
        std::uint32_t count = 1;
        std::memcpy(&table[1], &count, sizeof count);
        motion = {table, 30, kKwMotionPosition, 1, 1};
    }
};

TEST(MotionCtrl, DrawPosesTheBlendWhileFading) {
    PlaceMotion still(0.0f), away(8.0f);
    const MotionTableRow table[] = {Row(0, 0, 30, 1, -1, 4, &still.motion), Row(0, 0, 30, 1, -1, 4, &away.motion)};
    MotionCtrl ctrl;
    InitMotionCtrl(&ctrl, table, 2);
    ctrl.factor = 1.0f;
    KwObject node{};
    node.scale = {1, 1, 1};
    kwResetMatrixStack();
    kwSetNodeHook(RecordNode);
    RequestMotionCtrlChange(&ctrl, 1);
    // A blend length of 4 gives a step of 0.25, so the node stands at 0.75 x 0 + 0.25 x 8 = 2. The
    // hook is expected once per draw, not once per motion.
    UpdateMotionCtrl(&ctrl);  // blend 0.25
    gHooked.clear();
    DrawMotionCtrl(&ctrl, &node);
    ASSERT_EQ(gHooked.size(), 1u);
    EXPECT_NEAR(gHooked[0].m[3], 2.0f, 1e-5f);
    for (int i = 0; i < 3; ++i) UpdateMotionCtrl(&ctrl);
    EXPECT_FALSE(ctrl.flags & kMotionCtrlBlending);
    gHooked.clear();
    DrawMotionCtrl(&ctrl, &node);
    ASSERT_EQ(gHooked.size(), 1u);
    EXPECT_NEAR(gHooked[0].m[3], 8.0f, 1e-5f);
    // The hook is global and would otherwise keep recording in later tests.
    kwSetNodeHook(nullptr);
}

} // namespace motion_ctrl_test
