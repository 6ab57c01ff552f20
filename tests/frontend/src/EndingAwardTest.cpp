// The emblem award and its congratulations, and the ending's staff roll: the
// award's length and digit places, the order of the congratulation messages,
// the credit table, the screenshot schedules and the end of the roll, and the
// ending module through the module table.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/Text/MsgWindow.h"

#include <array>
#include <cmath>
#include <vector>

namespace endingawardtest {
namespace {

using fetest::FrontEndTest;

// Runs the emblem award and the staff roll one frame at a time and reads their global state in
// between. A frame here is one pass over task levels 0 to 5. The award tests fill the saved count,
// the shown count and the queue first, since CreateGetEmblem starts from them, then step until the
// busy word clears. The staff roll tests set StorySequence, then load, then start, and only then
// run frames; the last one lets the ending module do that work. These globals outlive a test, so
// both fixtures put them back in TearDown.
class EmblemAward : public FrontEndTest {
protected:
    // The base fixture resets none of these words, so an award cut short by a failed assertion
    // would leave its queue or busy word to the next test. The base TearDown comes last because it
    // deletes the render device.
    void TearDown() override {
        TaskFreeAll();
        SaveBlockLive.emblemCount = 0;
        EmblemCountShown = 0;
        for (std::uint8_t& kind : AwardQueue) kind = 0;
        AwardPending = 0;
        EmblemAwardBusy = 0;
        FrontEndTest::TearDown();
    }
    // Task levels run until the scene is over; the frames it took.
    int RunToTheEnd(int limit) {
        // Busy is tested before each frame, so the frame that clears it is counted too. A result
        // equal to the limit can mean that the scene never ended.
        int frames = 0;
        while (EmblemAwardBusy && frames < limit) {
            for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
            ++frames;
        }
        return frames;
    }
};

TEST_F(EmblemAward, NewEmblemsMakeA420FrameAwardThatLeavesTheNewCountShown) {
    SaveBlockLive.emblemCount = 7;
    EmblemCountShown = 5;
    AwardPending = 1;
    CreateGetEmblem();
    ASSERT_NE(GetEmblemState.task, nullptr);
    EXPECT_EQ(EmblemAwardBusy, 1);
    EXPECT_EQ(AwardPending, 0) << "the award takes the queue's pending flag";
    EXPECT_EQ(RunToTheEnd(1000), 421) << "420 counted frames, then the frame that ends it";
    EXPECT_EQ(EmblemCountShown, 7);
    EXPECT_EQ(GetEmblemState.task, nullptr);
}

TEST_F(EmblemAward, WithNoNewEmblemsTheAwardEndsAtOnceButCongratulationsStillCome) {
    // Equal counts mean that there is nothing new to show, so the award needs just the frame that
    // ends it.
    SaveBlockLive.emblemCount = EmblemCountShown = 9;
    CreateGetEmblem();
    EXPECT_EQ(RunToTheEnd(10), 1);

    // With a kind queued, the award's own task still ends in its first frame, but the busy word
    // passes on to the congratulations.
    AwardQueue[0] = 19;
    CreateGetEmblem();
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    EXPECT_EQ(GetEmblemState.task, nullptr);
    EXPECT_EQ(EmblemAwardBusy, 1) << "the congratulations hold the busy word";
    // The limit would also satisfy this check; the busy word read after it proves that the scene
    // really ended.
    EXPECT_GT(RunToTheEnd(2000), 300);
    EXPECT_EQ(EmblemAwardBusy, 0);
}

TEST_F(EmblemAward, TheCountTakesOneTwoOrThreePlaces) {
    struct Case {
        int count;
        std::vector<float> x;
    };
    // The cases stand on both sides of each change of length, 99 to 100 and 9 to 10. Places are 44
    // apart for three digits and 50 for two, and a count of 0 still takes one place.
    const Case cases[] = {{100, {250, 294, 338}}, {180, {250, 294, 338}}, {99, {270, 320}}, {10, {270, 320}},
                          {9, {295}},            {0, {295}}};
    for (const Case& c : cases) {
        float x[3] = {};
        const int places = EmblemCountPlaces(c.count, x);
        // This has to stop the test on a mismatch, or the loop below could index past the end of
        // c.x.
        ASSERT_EQ(places, static_cast<int>(c.x.size())) << c.count;
        for (int i = 0; i < places; ++i) EXPECT_EQ(x[i], c.x[i]) << c.count << " place " << i;
    }
}

TEST_F(EmblemAward, TheCongratulationTableHoldsEachKindsMessagesAndCelebration) {
    struct Case {
        int kind;
        std::vector<int> messages;
        std::uint32_t celebrated;
    };
    const Case cases[] = {{1, {164, 165}, 0}, {5, {170}, 0},       {6, {679}, 1},  {11, {684}, 1},
                          {12, {685, 686}, 1}, {17, {695, 696}, 1}, {18, {697}, 1}, {19, {699}, 0}};
    for (const Case& c : cases) {
        const CongratulationRowRecord* row = CongratulationRowOf(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        ASSERT_EQ(row->count, c.messages.size()) << c.kind;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(row->messages[i], c.messages[i]);
            // Comparing the first character also catches an empty text, whose first character
            // would be the terminator.
            EXPECT_EQ(FrontEndText(c.messages[i])[0], '\t') << "message " << c.messages[i] << " has its text";
        }
        EXPECT_EQ(row->celebrated, c.celebrated) << c.kind;
    }
    // 0 and 20 lie just outside the kinds tested above, so a caller has to be ready for null.
    for (int kind : {0, 20, -1, 255}) EXPECT_EQ(CongratulationRowOf(kind), nullptr) << kind;
}

TEST_F(EmblemAward, AKindsMessagesFollowWithoutAFadeAndTheNextKindAfterOne) {
    // Equal counts leave the award nothing to count up, so the run goes straight to the queued
    // kinds.
    SaveBlockLive.emblemCount = EmblemCountShown = 3;
    AwardQueue[0] = 12;  // two messages, celebrated
    AwardQueue[1] = 19;  // one message
    CreateGetEmblem();
    struct Seen {
        std::uint32_t kind, message;
        int state;
    };
    std::vector<Seen> changes;
    for (int frame = 0; frame < 3000 && EmblemAwardBusy; ++frame) {
        for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
        Task* cong = CongState.task;
        // The congratulation task is absent while the award runs and after the last kind, and
        // without its work block there is no state to read.
        if (!cong || !cong->userData.pointer) continue;
        // The kind index is the place in AwardQueue and not the kind itself: 0 stands for kind 12
        // here and 1 for kind 19.
        const Seen now{CongState.kindIndex, CongState.messageIndex,
                       static_cast<CongWork*>(cong->userData.pointer)->state};
        // States 0 and 1 last no longer than the frame that opens a message.
        if (now.state < 2) continue;
        // A frame is kept only if it differs from the last one kept, so the list shows the order
        // of states and not their length.
        if (changes.empty() || changes.back().kind != now.kind || changes.back().message != now.message ||
            changes.back().state != now.state)
            changes.push_back(now);
    }
    EXPECT_EQ(EmblemAwardBusy, 0);
    // Kind 12: message 0, then message 1 with no fade-out (state 3) between; then
    // the fade-out, kind 19's one message and its fade-out.
    const std::vector<std::array<int, 3>> expected = {{0, 0, 2}, {0, 1, 2}, {0, 2, 3}, {1, 0, 2}, {1, 1, 3}};
    std::vector<std::array<int, 3>> seen;
    for (const Seen& c : changes)
        seen.push_back({static_cast<int>(c.kind), static_cast<int>(c.message), c.state});
    // In state 3 the message index already stands one past the kind's last message: 2 for kind 12
    // with its two messages, 1 for kind 19 with one.
    EXPECT_EQ(seen, expected);
}

class StaffRoll : public FrontEndTest {
protected:
    // Tests that never started a roll, or whose roll is already over, come through here as well,
    // so StaffRollEnd has to cope with both.
    void TearDown() override {
        StaffRollEnd();
        StorySequence = 0;
        StoryStep = 0;
        FrontEndTest::TearDown();
    }
    void RunFrame() {
        for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    }
};

TEST_F(StaffRoll, TheCreditTableHasItsRowsKindsAndColours) {
    StaffRollLoad(0);
    ASSERT_EQ(CreditRow.size(), static_cast<std::size_t>(CreditRowCount));
    int blank = 0, first = 0, second = 0, green = 0;
    for (std::size_t i = 0; i < CreditRow.size(); ++i) {
        const CreditRowRecord& r = CreditRow[i];
        if (r.kind == 0) ++blank;
        if (r.kind == 1) {
            ++first;
            // The blue-tinted check is on component 2 alone: a first-kind row holds either 1.0 or
            // 0.5859375, which is 150/256.
            if (r.colour[2] != 1.0f) {
                ++green;
                EXPECT_FLOAT_EQ(r.colour[2], 0.5859375f);
            }
        }
        if (r.kind == 2) {
            ++second;
            EXPECT_EQ(r.colour[3], 0.0f) << "headings are yellow";
        }
        if (r.kind == 1 || r.kind == 2) {
            EXPECT_NE(r.text, nullptr);
        }
    }
    // The three kinds make 230 + 223 + 90 = 543 rows; the six logo rows below have kinds of their
    // own and bring the sum to 549, which fits 548 as the highest row read.
    EXPECT_EQ(blank, 230);
    EXPECT_EQ(first, 223);
    EXPECT_EQ(green, 6);
    EXPECT_EQ(second, 90);
    for (int row : {114, 143, 376, 409, 410, 444}) EXPECT_EQ(CreditRow[static_cast<std::size_t>(row)].colour[1], 0.0f);
    const std::pair<int, std::uint32_t> logos[] = {{190, 4}, {504, 5}, {512, 3}, {529, 6}, {536, 9}, {543, 8}};
    for (const auto& [row, kind] : logos) EXPECT_EQ(CreditRow[static_cast<std::size_t>(row)].kind, kind) << row;
    EXPECT_EQ(CreditRow[0].kind, 0u);
    EXPECT_EQ(CreditRow[547].kind, 1u);
    EXPECT_EQ(CreditRow[548].kind, 1u);
    // Glyph widths come from the frames; logos are centred.
    EXPECT_EQ(CreditGlyph[0].code, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(CreditGlyph[57].code, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(CreditGlyph[83].code, static_cast<std::uint32_t>('a'));
    EXPECT_EQ(CreditGlyph[0].width, static_cast<float>(StaffRollFrames[0].width));
    EXPECT_EQ(StaffRollFrames[109].centreX, 255);
    EXPECT_EQ(StaffRollFrames[112].centreY, 63);
}

TEST_F(StaffRoll, TheSchedulesNameTheLastScreenshotBeforeTheCounter) {
    struct Case {
        int kind;
        float counter;
        int shot;
    };
    // -1 means no shot, both before the first and after the last. Kind 1 names shot 0 from the
    // start and shot 1 from 207, kind 2 names nothing until 135, and kind 0 has no schedule.
    const Case cases[] = {{1, 1.0f, 0},      {1, 206.0f, 0},  {1, 207.0f, 1},   {1, 9000.0f, 37}, {1, 9148.0f, -1},
                          {1, 20000.0f, -1}, {2, 1.0f, -1},   {2, 134.0f, -1},  {2, 135.0f, 0},
                          {2, 9500.0f, 46}, {2, 9666.0f, -1},  {2, 1e6f, -1},   {0, 500.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(StaffRollScheduledShot(c.kind, c.counter), c.shot) << c.kind << " at " << c.counter;
}

TEST_F(StaffRoll, TheHeroRollShowsItsFirstShotAtOnceTheDarkRollAfterAFadeOfNothing) {
    StorySequence = 1;
    // The kind given to the load picks the screenshot schedule, while StorySequence picks the
    // speed.
    StaffRollLoad(1);
    StaffRollStart();
    EXPECT_FLOAT_EQ(StaffRollSpeed(), StaffRollHeroSpeed);
    RunFrame();
    EXPECT_EQ(StaffRollState.shot, 0) << "the alpha was 0: the switch is immediate";
    // With the frame of the switch these make 60 frames, one short of the full fade-in.
    for (int i = 0; i < 59; ++i) RunFrame();
    EXPECT_LT(StaffRollState.alpha, 1.0f) << "60 frames of fade-in after the switch";
    RunFrame();
    EXPECT_NEAR(StaffRollState.alpha, 1.0f, 1e-5f);
    StaffRollEnd();

    StorySequence = 2;
    StaffRollLoad(2);
    StaffRollStart();
    EXPECT_FLOAT_EQ(StaffRollSpeed(), StaffRollDarkSpeed);
    int firstShown = -1;
    for (int frame = 1; frame <= 260; ++frame) {
        RunFrame();
        if (firstShown < 0 && StaffRollState.shot == 0) firstShown = frame;
    }
    // The range lies around 135 + 60 = 195: the counter at which kind 2 first names shot 0, and
    // the length of a fade.
    EXPECT_GE(firstShown, 190);
    EXPECT_LE(firstShown, 200);
}

TEST_F(StaffRoll, TheRollEnds61FramesAfterItsLastRowLeftTheScreenAndANoughtSpeedKeepsTheDefault) {
    StorySequence = 1;
    StaffRollLoad(0);
    StaffRollStart();
    StaffRollSpeedSet(0.0f);
    EXPECT_FLOAT_EQ(StaffRollSpeed(), StaffRollHeroSpeed) << "a cut scene's length of 0 keeps the default";
    // A high speed brings the last row off the screen within the 1000 frames allowed.
    StaffRollSpeedSet(200.0f);
    int frame = 0, passed = -1;
    while (StaffRollActive() && frame < 1000) {
        RunFrame();
        ++frame;
        if (passed < 0 && StaffRollState.scroll + 21960.0f < -200.0f) passed = frame;
    }
    ASSERT_GT(passed, 0);
    // The frame stored in passed is itself the first of the 61, hence a difference of 60.
    EXPECT_EQ(frame - passed, 60) << "the end counter passes 60 in the 61st frame";
    EXPECT_EQ(StaffRollState.task, nullptr);
    EXPECT_EQ(StaffRollState.shot, -1) << "kind 0 reads no schedule";
}

TEST_F(StaffRoll, TheEndingModuleRollsThenMovesTheStoryOn) {
    StorySequence = 1;
    StoryStep = 43;
    ASSERT_EQ(ModuleLoad(ModuleFixedArea, "ENDING"), 1);
    // The name field is padded with blanks to eight characters, so the string is built with an
    // explicit length.
    ASSERT_EQ(std::string(CurrentModuleRecord->name, 8), "ENDING  ");
    EXPECT_EQ(CurrentModuleRecord->kind, 4u);
    CurrentModuleRecord->start();
    EXPECT_EQ(StaffRollActive(), 1u);
    EXPECT_EQ(StaffRollState.shotKind, 1u);
    EXPECT_EQ(CurrentModuleRecord->exec(), 0);
    // From here exec runs the frames in place of RunFrame, and the raised speed lets the roll
    // finish inside the loop's limit.
    StaffRollSpeedSet(500.0f);
    std::int32_t result = 0;
    int frames = 0;
    while ((result = CurrentModuleRecord->exec()) == 0 && frames < 500) ++frames;
    // If the loop stopped at its limit, result would still be 0 and fail here.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(StoryStep, 44);
    ModuleUnload();
    for (Task* head : TaskLevelHeads) EXPECT_EQ(head, nullptr);
}

} // namespace
} // namespace endingawardtest
