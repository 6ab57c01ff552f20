// The health centre's readings: two ailments need two check-ups while the
// report's health line only reads them, the doctor's remarks, the karate grade
// line, the character and class lines, report pages wrapping, the carried item's
// bounce and the treatment window closing by itself.
#include "src/Lumo/KinderHealth.h"

#include "src/Lumo/KinderMarket.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <vector>

namespace lumotest {
namespace {

TEST(KinderHealth, TwoAilmentsNeedTwoCheckUpsAndTheReportOnlyReadsThem) {
    std::vector<std::uint8_t> record(2048, 0);
    for (int i = 0; i < 6; ++i) record[346 + i] = 50;
    // The bytes are signed: -20 is stored as 236. Ailment n sits at byte 347 + n, and a value
    // below zero means the pet has it.
    record[347] = static_cast<std::uint8_t>(-20); // ailment 0
    record[349] = static_cast<std::uint8_t>(-5);  // ailment 2
    const std::vector<std::uint8_t> before = record;
    // Three looks in a row give the same line, which would fail if reading it cured the ailment as
    // a check-up does.
    for (int look = 0; look < 3; ++look) EXPECT_EQ(KinderHealthLineMessage(record.data()), 120);
    EXPECT_EQ(record, before) << "drawing the report cures nothing";

    // A check-up takes the first negative mark, sets it to 100 and returns its number. One call
    // therefore cures one ailment, and the next call finds ailment 2.
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record.data()), 0) << "the first check-up";
    EXPECT_EQ(record[347], 100);
    EXPECT_EQ(static_cast<std::int8_t>(record[349]), -5) << "the second ailment is still there";
    EXPECT_EQ(KinderHealthLineMessage(record.data()), 124);
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record.data()), 2) << "the second check-up names the second ailment";
    // -1 says that no mark was negative; the report line is then 134, the same as for a missing
    // record.
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record.data()), -1);
    EXPECT_EQ(KinderHealthLineMessage(record.data()), 134);
    EXPECT_EQ(KinderHealthLineMessage(nullptr), 134);
}

TEST(KinderHealth, TheDoctorsRemarkIsOneOfSix) {
    // The message is 114 plus the whole part of r * 6. 0.1666 gives 0.9996 and stays at 114, 0.5
    // gives 3 and so 117, and 0.99997 gives 5.9998 and so 119, the last of the six.
    const std::pair<float, int> cases[] = {{0.0f, 114}, {0.1666f, 114}, {0.5f, 117}, {0.99997f, 119}};
    for (auto [r, message] : cases) EXPECT_EQ(KinderHealthRemark(r), message) << r;
}

// From 1 to 10 the value counts down as 11 - progress, so 1 gives 10 and 10 gives 1. From 11 to 19
// it counts up as progress - 10, so 19 gives 9. 20 has a line without a number, and 0 or anything
// tested above 20 has none.
TEST(KinderHealth, TheGradeLineFollowsTheBestProgress) {
    struct Case {
        int progress, message, value;
    } cases[] = {{0, -1, 0},  {1, 68, 10}, {10, 68, 1}, {11, 69, 1},
                 {19, 69, 9}, {20, 71, 0}, {21, -1, 0}, {255, -1, 0}};
    for (const Case& c : cases) {
        // The start value of -7 shows that the function writes 0 even when it finds no line.
        std::int32_t value = -7;
        EXPECT_EQ(KinderGradeLine(c.progress, &value), c.message) << c.progress;
        EXPECT_EQ(value, c.value) << c.progress;
    }
}

TEST(KinderHealth, CharacterAndClassLines) {
    // Codes 0 and 13 fit 26 + code, but 14, 15 and 16 map to 41, 42 and 40, so the sum can't be
    // carried on past 13.
    const std::pair<int, int> characters[] = {{-1, -1}, {0, 26}, {13, 39}, {14, 41}, {15, 42}, {16, 40}, {17, -1}};
    for (auto [code, message] : characters) EXPECT_EQ(KinderCharacterLineMessage(code), message) << code;
    // The class lines are two apart: 43 + 2 * class for 0 to 2, and -1 outside that range.
    const std::pair<int, int> classes[] = {{0, 43}, {1, 45}, {2, 47}, {3, -1}, {-1, -1}};
    for (auto [c, message] : classes) EXPECT_EQ(KinderClassLineMessage(c), message) << c;
}

TEST(KinderHealth, ReportPagesWrapBothWays) {
    struct Case {
        int page, step, to;
    } cases[] = {{0, -1, 2}, {2, 1, 0}, {0, 1, 1}, {1, 1, 2}, {1, -1, 0}, {2, -1, 1}};
    for (const Case& c : cases) EXPECT_EQ(KinderReportTurn(c.page, c.step), c.to) << c.page << " " << c.step;
    // Both results fit width * 24 / size: 312 * 24 / 12 = 624, and at size 24 the width stays as
    // it is.
    EXPECT_EQ(KinderReportWrapWidth(312.0f, 12.0f), 624.0f);
    EXPECT_EQ(KinderReportWrapWidth(999.0f, 24.0f), 999.0f);
}

TEST(KinderHealth, TheCarriedItemBouncesLowerEachTimeAndComesToRest) {
    float height = 1.0f, speed = 0.0f, top = 1.0f;
    int bounces = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        const float before = speed;
        KinderItemBounce(&height, &speed);
        EXPECT_GE(height, 0.0f);
        // A bounce is the frame in which the speed turns from falling to rising. The fall gains
        // 0.01 in that frame before half of it is given back: -0.13 becomes -0.14 and then 0.07.
        if (before < 0.0f && speed > 0.0f) {
            ++bounces;
            EXPECT_NEAR(speed, -0.5f * (before - 0.01f), 1e-6f);
            EXPECT_LT(speed, top);
            // Each rebound has to be slower than the one before, so the last one becomes the new
            // limit.
            top = speed;
        }
    }
    EXPECT_GT(bounces, 1);
    EXPECT_LT(height, 0.05f);
}

class KinderTreatment : public Garden {};

TEST_F(KinderTreatment, TheWindowOpensShowsTheRemedyAndClosesByItself) {
    Task* room = Thing();
    Task* window = KinderTreatmentCreate(room, 2, nullptr);
    ASSERT_NE(window, nullptr);
    TreatmentWork* t = KinderTreatmentOf(window);
    ASSERT_NE(t, nullptr);
    int frames = 0, remedyAt = -1;
    // Step 4 is the end of the window's run; no button is given, so it has to get there by itself
    // within the 1000 frames.
    while (t->step != 4 && frames < 1000) {
        KinderTreatmentExec(window);
        ++frames;
        // Flag 0x200 marks the remedy as shown. Its first frame is remembered, and the frame must
        // have grown to full size by then.
        if (remedyAt < 0 && (t->flags & 0x200)) {
            remedyAt = frames;
            EXPECT_EQ(t->frameScaleX, 1.0f);
            EXPECT_EQ(t->frameScaleY, 1.0f);
        }
    }
    ASSERT_EQ(t->step, 4);
    EXPECT_GT(remedyAt, 0);
    EXPECT_EQ(frames - remedyAt, 180) << "the remedy shows for its 180 frames";
    EXPECT_EQ(t->spinY, 2 * t->spinX);
}

// Without their message files and land tables both rooms say so once each, run
// to their menus with no texts and, asked to leave, go back to the corridor in
// front of their own doors.
class KinderRoomsWithoutFiles : public Garden {
protected:
    // The test writes the shared kinder state and the buttons directly, so they are cleared here
    // even if an assertion ended it halfway.
    void TearDown() override {
        TaskFreeAll();
        AlgKinder = {};
        MenuPressed[0] = 0;
        PadStates[0].pressed = 0;
        Garden::TearDown();
    }
};

TEST_F(KinderRoomsWithoutFiles, EachRoomRunsToItsMenuAndLeaves) {
    struct Case {
        const char* what;
        TaskFunc exec;
        int entry;
        unsigned diagnostics; // the land table and each message file
    } cases[] = {{"the black market", AlgKinderBlExec, 1, 3}, {"the health centre", AlgKinderHeExec, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request left by the first room would end the second room's leaving loop at once, so
        // the state is cleared for each.
        AlgKinder = {};
        Task* room = TaskCreateWithWork(2, "room", c.exec, TaskWithWork);
        ASSERT_NE(room, nullptr);
        const unsigned before = RuntimeDiagnosticCount();
        // The first call does the loading, so the diagnostics are counted around it alone; later
        // frames must add none.
        c.exec(room);
        const unsigned said = RuntimeDiagnosticCount() - before;
        EXPECT_EQ(said, c.diagnostics);
        // The room's global may still be null, so it is tested before its state. The health centre
        // also needs its menu window, since state 2 alone doesn't show that the menu is up.
        const auto menuUp = [&] {
            if (c.exec == AlgKinderBlExec) return AL_KinderMarket && AL_KinderMarket->state == 5;
            return AL_KinderHealth && AL_KinderHealth->state == 2 && AL_KinderHealth->menuWindow != nullptr;
        };
        // The page waits still wait for a button.
        for (int frame = 0; frame < 200 && !menuUp(); ++frame) {
            // The button is down on odd frames and up on even ones, so each page wait gets a fresh
            // press.
            PadStates[0].pressed = frame % 2 ? 0x04 : 0;
            c.exec(room);
        }
        PadStates[0].pressed = 0;
        ASSERT_TRUE(menuUp());
        EXPECT_EQ(RuntimeDiagnosticCount() - before, said) << "one diagnostic each, not one a frame";
        // Entry 2 is the way out in both menus. It is confirmed for a single frame, and the loop
        // below then presses through what is said on leaving.
        if (c.exec == AlgKinderBlExec) AL_KinderMarket->menuCursor = 2;
        else AL_KinderHealth->menuChoice = 2;
        MenuPressed[0] = 0x04;
        c.exec(room);
        MenuPressed[0] = 0;
        for (int frame = 0; frame < 200 && !(AlgKinder.flags & KinderRequest); ++frame) {
            PadStates[0].pressed = frame % 2 ? 0x04 : 0;
            c.exec(room);
        }
        PadStates[0].pressed = 0;
        EXPECT_TRUE(AlgKinder.flags & KinderRequest);
        // Room 1 is the corridor, and the requested value tells it at which door to put the
        // player: 1 for the market, 5 for the health centre.
        EXPECT_EQ(AlgKinder.requestedRoom, 1);
        EXPECT_EQ(AlgKinder.requestedValue, c.entry);
        // Freeing the room task must also clear the room's global pointer, or the next case would
        // find a room that is gone.
        TaskFree(room);
        EXPECT_EQ(AL_KinderMarket, nullptr);
        EXPECT_EQ(AL_KinderHealth, nullptr);
    }
}

} // namespace
} // namespace lumotest
