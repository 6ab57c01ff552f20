// The karate screen elements under a stand-in flow task: the menu rows' slide
// and their leaving order, the round sign's life, the timer's blink, the
// gauges' full bars and the course list without the fourth course.
#include "src/Lumo/KarateScreens.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <vector>

namespace {

// Fixture for the screen elements. flow_ is a task with an empty exec that serves as parent of the
// elements, and main_ is the block they share through the global KarateMain: the flow's signal,
// cursor and seconds go in, and the busy byte comes out. Since main_ lives in the fixture, the
// global is set in SetUp after the base class and cleared in TearDown before it.
class KarateScreens : public lumotest::Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        flow_ = TaskCreateWithWork(2, "KarateMainExec", EmptyFunc, TaskWithWork);
        ASSERT_NE(flow_, nullptr);
        KarateMain = &main_;
    }
    void TearDown() override {
        KarateMain = nullptr;
        Garden::TearDown();
    }
    // One frame as the flow runs it: the signal lasts one frame and the busy
    // byte is read after the elements ran; true when it was raised.
    bool Frame(std::uint8_t signal = 0) {
        main_.signal = signal;
        // Busy has to be cleared before the tasks run, because the elements only raise it; a value
        // left from the last frame would look like an element still at work.
        main_.busy = 0;
        TaskRunLevels();
        main_.signal = 0;
        return main_.busy != 0;
    }
    // Collects the direct children with the given exec, in list order. The sibling list may be a
    // ring, so the walk stops when the next task is the first child again as well as at null. The
    // pointers hold only as long as the tasks do, so look again after frames in which one may have
    // gone.
    std::vector<Task*> Children(Task* parent, TaskFunc exec) const {
        std::vector<Task*> out;
        for (Task* c = parent ? parent->child : nullptr; c; c = c->next) {
            if (c->exec == exec) out.push_back(c);
            if (c->next == parent->child) break;
        }
        return out;
    }
    Task* flow_ = nullptr;
    KarateMainWork main_{};
};

TEST_F(KarateScreens, RowsSlideInElevenFarAndFourAtTheirPlaceAndLeaveInOrder) {
    Task* list = KarateMenuListCreate(flow_, 0);
    ASSERT_NE(list, nullptr);
    // The rows are looked up after the list has had its first frame.
    Frame();
    const std::vector<Task*> rows = Children(list, KarateMenuItemExec);
    ASSERT_EQ(rows.size(), 2u);
    auto* first = KarateViewOf<KarateMenuItemView>(rows[0]);
    // The three parts add up to -708, well to the left of the resting offset 0.
    EXPECT_EQ(first->start, -288.0f - 320.0f - 100.0f);
    std::vector<float> steps;
    // Records how far the first row moved in each frame, leaving out frames in which it waited,
    // until mode 3 says that it rests.
    for (int f = 0; f < 200 && first->head.mode != 3; ++f) {
        const float before = first->offset;
        Frame();
        if (first->offset != before) steps.push_back(first->offset - before);
    }
    ASSERT_EQ(first->head.mode, 3) << "the row reached its place";
    EXPECT_EQ(first->offset, 0.0f);
    // Three steps are needed for the checks below: a first one, a last whole one and the remainder
    // that brings the offset to exactly 0. That remainder may be shorter than 4, which is why the
    // second to last step is compared.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), 11.0f);
    EXPECT_EQ(steps[steps.size() - 2], 4.0f) << "the last whole step before the row stops";
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]) << i;

    for (int f = 0; f < 100 && KarateViewOf<KarateMenuListView>(list)->head.mode != 2; ++f) Frame();
    ASSERT_EQ(KarateViewOf<KarateMenuListView>(list)->head.mode, 2) << "the list is shown";
    EXPECT_FALSE(Frame()) << "a shown list and its resting rows are not busy";

    // Back: the rows leave one after the other, the first row first, 10 frames apart.
    Frame(2);
    // Holds the frame in which each row was first seen left of its place, -1 until then. The row
    // pointers from above are still used, so this relies on no row being freed within the 40
    // frames.
    int leftAt[2] = {-1, -1};
    for (int f = 0; f < 40; ++f) {
        Frame();
        for (int r = 0; r < 2; ++r)
            if (leftAt[r] < 0 && KarateViewOf<KarateMenuItemView>(rows[r])->offset < 0.0f) leftAt[r] = f;
    }
    ASSERT_GE(leftAt[0], 0);
    EXPECT_EQ(leftAt[1] - leftAt[0], 10);
    bool gone = false;
    for (int f = 0; f < 200 && !gone; ++f) {
        Frame();
        // The list is looked for among the flow's children instead of through its own pointer,
        // which is no longer valid once the task is gone.
        gone = Children(flow_, KarateMenuListExec).empty();
    }
    EXPECT_TRUE(gone) << "the list goes once its rows have gone";
}

TEST_F(KarateScreens, TheRoundSignLivesAtLeast150FramesAndKeepsTheFlowWaiting) {
    const std::int8_t languages[2] = {0, 1};
    // The language is a global that outlives the test, so the old value is kept and put back after
    // the loops.
    const std::int8_t kept = TextLanguage;
    for (std::int8_t language : languages) {
        for (int round = 0; round <= 5; ++round) {
            TextLanguage = language;
            ASSERT_NE(KarateRoundSignCreate(flow_, round), nullptr);
            int frames = 0;
            bool busyEveryFrame = true;
            while (!Children(flow_, KarateRoundSignExec).empty() && frames < 1000) {
                const bool busy = Frame();
                // Busy is only demanded of frames after which the sign still exists; the frame in
                // which it removes itself does not count.
                if (!Children(flow_, KarateRoundSignExec).empty()) busyEveryFrame = busyEveryFrame && busy;
                ++frames;
            }
            EXPECT_GE(frames, 150) << "language " << int(language) << " round " << round;
            EXPECT_LT(frames, 1000);
            EXPECT_TRUE(busyEveryFrame);
        }
    }
    TextLanguage = kept;
    // A sign that moves while the clock has run out leaves the time-up for the flow.
    ASSERT_NE(KarateRoundSignCreate(flow_, 0), nullptr);
    // Runs the tasks without Frame, which would set busy to 0 first. The sign must leave a value
    // of 3 alone and not write its own over it.
    main_.busy = 3;
    TaskRunLevels();
    EXPECT_EQ(main_.busy, 3);
}

// Blinking needs phase 2 and at most 5 seconds left. It follows blocks of ten frames, the first
// one hidden: frames 0 to 9 are dark, 10 to 19 lit and 20 dark again. At 6 seconds, or in another
// phase, the digits stay on.
TEST_F(KarateScreens, TheTimerBlinksOnlyInTheLastFiveSecondsOfARunningBout) {
    struct Case {
        int phase, seconds;
        std::uint32_t frame;
        bool shown;
    } cases[] = {
        {2, 5, 0, false}, {2, 5, 9, false},  {2, 5, 10, true}, {2, 5, 19, true}, {2, 0, 20, false},
        {2, 6, 0, true},  {2, 10, 0, true},  {2, 90, 3, true}, {3, 4, 0, true},  {4, 0, 0, true},
        {0, 3, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KarateTimerDigitsShown(c.phase, c.seconds, c.frame), c.shown)
            << c.phase << " " << c.seconds << " " << c.frame;
    // The timer element follows the clock's seconds.
    Task* timer = KarateElementCreate(flow_, KarateTimerExec, KarateTimerDisp);
    ASSERT_NE(timer, nullptr);
    main_.secondsLeft = 42;
    Frame();
    EXPECT_EQ(KarateViewOf<KarateViewHead>(timer)->timer, 42);
}

TEST_F(KarateScreens, AGaugeAtItsStartValueFillsItsWholeBar) {
    // The gauges get the address of this value and follow it, so the test changes the bar just by
    // writing here.
    float hitPoints = 1234.5f;
    struct Case {
        Task* (*create)(Task*, int, const float*);
        float full;
    } cases[] = {{KarateUpperGaugeCreate, 225.0f}, {KarateLowerGaugeCreate, 238.0f}};
    for (const Case& c : cases) {
        // The row before left the value halved, and a gauge created now would take that as its
        // full bar.
        hitPoints = 1234.5f;
        Task* gauge = c.create(flow_, 1, &hitPoints);
        ASSERT_NE(gauge, nullptr);
        Frame();
        Frame();
        const auto* v = KarateViewOf<KarateGaugeView>(gauge);
        // Value and start value are the same, so the ratio is exactly 1 and the length can be
        // compared without tolerance. Half the hit points then give 112.5 and 119.
        EXPECT_EQ(KarateGaugeLength(v, c.full), c.full);
        hitPoints = 1234.5f / 2.0f;
        Frame();
        EXPECT_FLOAT_EQ(KarateGaugeLength(v, c.full), c.full / 2.0f);
        Task* empty = c.create(flow_, 0, nullptr);
        ASSERT_NE(empty, nullptr);
        Frame();
        EXPECT_EQ(KarateGaugeLength(KarateViewOf<KarateGaugeView>(empty), c.full), 0.0f) << "no fighter, no bar";
    }
    Frame(7);
    EXPECT_TRUE(Children(flow_, KarateGaugeExec).empty()) << "the gauges go at the end of the bout scene";
}

// The open flag adds two rows, the fourth course and the one with id 255. The ids are compared in
// child order, so the order of the rows on the list is checked too.
TEST_F(KarateScreens, TheCourseListShowsTheFourthCourseOnlyOnceItIsOpen) {
    struct Case {
        std::uint16_t flags;
        std::vector<int> ids;
    } cases[] = {{0, {0, 1, 2}}, {KarateCourse3Open, {0, 1, 2, 3, 255}}};
    for (const Case& c : cases) {
        // The flag sits in the flow task's own work and must be set before the list is created.
        flow_->work->flags = c.flags;
        Task* list = KarateMenuListCreate(flow_, 1);
        ASSERT_NE(list, nullptr);
        Frame();
        std::vector<int> ids;
        for (Task* row : Children(list, KarateMenuItemExec)) ids.push_back(KarateViewOf<KarateMenuItemView>(row)->row->id);
        EXPECT_EQ(ids, c.ids) << "flags " << c.flags;
        // Signal 7 removes the list at once, so that the next row of the table finds the flow
        // without children of this kind.
        Frame(7);
        EXPECT_TRUE(Children(flow_, KarateMenuListExec).empty());
    }
}

TEST_F(KarateScreens, TheSelectedRowPulsesAndTheCursorMovesTheSelection) {
    Task* list = KarateMenuListCreate(flow_, 0);
    ASSERT_NE(list, nullptr);
    // A cursor of 0 means the first row and -1 the back row, whatever the number of rows.
    main_.cursor = 0;
    // 200 frames leave enough time for the rows to slide in and come to rest before the selection
    // is looked at.
    for (int f = 0; f < 200; ++f) Frame();
    const std::vector<Task*> rows = Children(list, KarateMenuItemExec);
    ASSERT_EQ(rows.size(), 2u);
    auto* top = KarateViewOf<KarateMenuItemView>(rows[0]);
    auto* back = KarateViewOf<KarateMenuItemView>(rows[1]);
    EXPECT_TRUE(top->head.flags & KarateRowSelected);
    EXPECT_FALSE(back->head.flags & KarateRowSelected);
    // The pulse can be at any point after so many frames, so only its range is checked. A row that
    // loses the selection must return to exactly 1.
    EXPECT_GE(top->scale, 1.0f);
    EXPECT_LE(top->scale, 1.04f);
    main_.cursor = -1; // the back row
    Frame();
    Frame();
    EXPECT_FALSE(top->head.flags & KarateRowSelected);
    EXPECT_EQ(top->scale, 1.0f);
    EXPECT_TRUE(back->head.flags & KarateRowSelected);
}

TEST_F(KarateScreens, AFighterWithoutANameHasNoPlate) {
    GardenCurrentArea = AreaKarateInside;
    const float at[3] = {5.0f, 8.0f, 19.0f};
    // Without the name file the opponent is nameless; with it, it is "RIKI".
    const std::string file = std::string("\0\0\0\x0c\0\0\0\x0c\0\0\0\x0c", 12) + std::string("RIKI\0", 5);
    struct Case {
        bool named;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        // The file is three big-endian offsets, each 12, followed by the one name they all point
        // to, so any of the three indexes finds it. It must be decoded before the fighter is
        // created, since that is when the name goes into the pet's record.
        if (c.named)
            KarateNames = KarateNameDecode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        Task* fighter = KarateLumoCreate(&KarateOpponentTable[2], at, -0x4000, 1, 0);
        ASSERT_NE(fighter, nullptr);
        Task* plate = KarateNamePlateCreate(flow_, 1, KarateLumoWorkOf(fighter)->pet);
        EXPECT_EQ(plate != nullptr, c.named);
        EXPECT_EQ(Children(flow_, KarateNamePlateExec).size(), c.named ? 1u : 0u);
        if (plate) {
            EXPECT_EQ(KarateViewOf<KarateNamePlateView>(plate)->x, 608.0f) << "the right side's plate";
            Frame(7);
            EXPECT_TRUE(Children(flow_, KarateNamePlateExec).empty());
        }
        KarateNameTableFree(KarateNames);
        // The pointer is cleared along with the table, so that later code sees no table instead of
        // a freed one.
        KarateNames = nullptr;
    }
    // A side without a pet gets no plate either.
    EXPECT_EQ(KarateNamePlateCreate(flow_, 0, nullptr), nullptr);
}

// The pieces pair up from the outside in: 1 with 6, 2 with 5 and 3 with 4. Both of a pair use the
// same texture corner and width, and bit 0x04 is set on the left one alone.
TEST(KarateScreenTables, TheTopFramesLeftPiecesMirrorItsRightOnes) {
    for (int f = 1; f <= 3; ++f) {
        const KwTexAnim &left = KarateMatchFrames[f], &right = KarateMatchFrames[7 - f];
        EXPECT_EQ(left.attributes & 0x04, 0x04) << f;
        EXPECT_EQ(right.attributes & 0x04, 0) << f;
        EXPECT_EQ(left.tu1, right.tu1) << f;
        EXPECT_EQ(left.tv1, right.tv1) << f;
        EXPECT_EQ(left.width, right.width) << f;
    }
}

} // namespace
