// The pets' toy play and graffiti: which play a pet's toys give, the bubbles'
// pace, the book's pages, and the doodles' limit, pictures and fading in.
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Lumo.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include <cstring>
#include <map>

namespace lumotest {
namespace toyplay {

// Drives the pets' play functions and their objects by hand, calling a behaviour or a task's exec
// once for each frame instead of running the whole garden. ToyPlay begins each test with a new
// save and no doodles, and Pet makes a pet whose toys, type and lesson bits a test can choose.
// Where the choice is random, the tests repeat it from the idle behaviour and judge the counts.
// AL_RakugakiCount is a global that both the doodles and the tests write, so it is set back to
// zero around each use.
constexpr float Here[3] = {0.0f, 0.0f, 0.0f};
// Byte offsets into a pet's record. The toys are a 16-bit word with one bit for each toy; the
// lesson value at 352, or 0x160, is a single byte.
constexpr std::size_t ToyWord = 0x164, LessonThirty = 352;

// Counts the tasks of one level that run a given function. A task that has moved on to another
// exec no longer counts.
int TasksWith(TaskFunc exec, int level) {
    int n = 0;
    Task* head = TaskLevelHeads[level];
    for (Task* t = head; t; t = t->next) {
        n += t->exec == exec;
        // The list is a ring, so the walk ends on coming round to the head; an empty level has a
        // null head and gives 0.
        if (t->next == head) break;
    }
    return n;
}

class ToyPlay : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = GardenNextArea = AreaNeut;
        AL_RakugakiCount = 0;
    }
    void TearDown() override {
        Garden::TearDown();
        // Comes after the base teardown, because freeing a doodle lowers the count and a test may
        // have set it by hand.
        AL_RakugakiCount = 0;
    }
    // Makes the pet of record 9. Type, toys and lesson are written after CreateLumo, so the task
    // is created from the record as the new garden left it, and the choosing functions find the
    // test's values later.
    Task* Pet(std::uint16_t toys, std::uint8_t type = 5, std::uint8_t lesson = 0) {
        std::uint8_t* record = AL_PetRecord(0, 9);
        Task* task = CreateLumo(record, 0, nullptr, Here, 0);
        if (!task) return nullptr;
        record[PetOff::Type] = type;
        PetPut16(record, ToyWord, toys);
        record[LessonThirty] = lesson;
        return task;
    }
};

TEST_F(ToyPlay, OnlyToysWithAPlayStartOne) {
    struct Case {
        std::uint16_t toys;
        std::map<PetBehavior, double> shares; // empty: nothing starts
    };
    // Bit 8 starts nothing in the first case, though the same bit makes AL_ChooseRakugaki start a
    // doodle further down. In the last case it takes no share away from the book.
    const Case cases[] = {
        {(1u << 3) | (1u << 8) | (1u << 10) | (1u << 11), {}},
        {0, {}},
        {(1u << 0) | (1u << 9), {{AL_BhvPlayToy0, 0.5}, {AL_BhvBlowBubbles, 0.5}}},
        {(1u << 2) | (1u << 8), {{AL_BhvReadBook, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toys 0x" << std::hex << c.toys);
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet(c.toys);
        ASSERT_NE(pet, nullptr);
        std::map<PetBehavior, int> seen;
        constexpr int Runs = 400;
        for (int i = 0; i < Runs; ++i) {
            // Back to idle before each draw, so that a run which starts nothing is counted as idle
            // and not as the play before it.
            AL_SetBehavior(pet, AL_BehaviorIdle, -1);
            const int started = AL_ChoosePetToyPlay(pet);
            EXPECT_EQ(started, c.shares.empty() ? 0 : 1);
            ++seen[AL_CurrentBehavior(pet)];
        }
        if (c.shares.empty()) {
            EXPECT_EQ(seen[AL_BehaviorIdle], Runs);
            continue;
        }
        for (auto [behavior, share] : c.shares)
            EXPECT_NEAR(seen[behavior] / static_cast<double>(Runs), share, 0.08);
    }
}

// No bubble in a cycle's first 61 frames; afterwards at most one every 10.
TEST_F(ToyPlay, BubblesWaitAMinuteAndComeAtMostEveryTenFrames) {
    Task* pet = Pet(1u << 9);
    ASSERT_NE(pet, nullptr);
    AL_SetBehavior(pet, AL_BhvBlowBubbles, -1);
    // The -100 lets the first bubble pass the check on the distance to the one before.
    int last = 0, lastFrame = -100;
    for (int frame = 1; frame <= 400; ++frame) {
        AL_BhvBlowBubbles(pet);
        // The bubbles' own exec is not called in this loop, so none grows old and the count can
        // only rise.
        const int now = TasksWith(ALO_ShabonExecutor, 4);
        if (now > last) {
            EXPECT_GT(frame, 61);
            EXPECT_GE(frame - lastFrame, 10);
            EXPECT_EQ(now - last, 1);
            lastFrame = frame;
        }
        last = now;
        if (AL_PetWorkOf(pet)->mind.timer == 0) lastFrame = -100; // a new cycle
    }
    // Without this the test would also pass if no bubble ever came.
    EXPECT_GT(last, 0);
}

TEST_F(ToyPlay, ABubbleLivesItsFramesAndSlowsToADrift) {
    const float v[3] = {0.5f, 0.0f, 0.0f};
    Task* bubble = ALO_ShabonCreate(Here, v);
    ASSERT_NE(bubble, nullptr);
    Task* still = ALO_ShabonCreate(Here, nullptr);
    ASSERT_NE(still, nullptr);
    int frames = 0;
    // The end of a bubble's life shows in its exec changing to another function. The limit of 5000
    // stops the loop if that never happens.
    while (bubble->exec == ALO_ShabonExecutor && frames < 5000) {
        bubble->exec(bubble);
        ++frames;
    }
    EXPECT_EQ(frames, 1802);
    // A bubble made with a null velocity must not move sideways; its height is not checked.
    for (int i = 0; i < 100; ++i) still->exec(still);
    EXPECT_FLOAT_EQ(still->work->position.x, 0.0f);
    EXPECT_FLOAT_EQ(still->work->position.z, 0.0f);
}

TEST_F(ToyPlay, TheBookTurnsAPageFrom15To23) {
    Task* pet = Pet(1u << 2);
    Task* book = BookCreate(pet);
    ASSERT_NE(book, nullptr);
    // Opening takes twelve steps, in which scale.y reaches 1; the thirteenth sets the page frame,
    // which this object keeps in scale.x.
    for (int i = 0; i < 12; ++i) book->exec(book);
    EXPECT_EQ(book->work->mode, 1);
    EXPECT_FLOAT_EQ(book->work->scale.y, 1.0f);
    book->exec(book);
    EXPECT_FLOAT_EQ(book->work->scale.x, 15.0f);
    // Mode 2 is one turn of the page. It ends by itself, and the step after it puts the frame back
    // to 15.
    book->work->mode = 2;
    float highest = 0;
    while (book->work->mode == 2) {
        book->exec(book);
        highest = std::max(highest, book->work->scale.x);
    }
    EXPECT_FLOAT_EQ(highest, 23.0f);
    book->exec(book);
    EXPECT_FLOAT_EQ(book->work->scale.x, 15.0f);
}

// A book that was never made ends the reading instead of reading nothing.
TEST_F(ToyPlay, ReadingWithoutABookEnds) {
    Task* pet = Pet(1u << 2);
    AL_SetBehavior(pet, AL_BhvReadBook, -1);
    AL_BhvReadBook(pet);
    // The first call makes the book and keeps its task pointer as an integer in scratch[1].
    Task* book = reinterpret_cast<Task*>(AL_PetWorkOf(pet)->scratch[1]);
    ASSERT_NE(book, nullptr);
    TaskFree(book);
    // Freeing the book clears the pet's reference, so the behaviour finds 0 there instead of a
    // pointer to a freed task.
    EXPECT_EQ(AL_PetWorkOf(pet)->scratch[1], 0);
    int result = BehaviorGoOn;
    for (int i = 0; i < 1000 && result == BehaviorGoOn; ++i) result = AL_BhvReadBook(pet);
    EXPECT_EQ(result, BehaviorDone);
}

TEST_F(ToyPlay, GraffitiPicturesByLessonPartAndType) {
    struct Case {
        int part, type, picture;
    };
    // The pet's type matters for part 1 here: 7 and 22 give 12, 6 and 21 give 11, and 5 gives 10.
    // Parts 3 and 4 do not follow the order of the pictures, as 3 gives 15 and 4 gives 14.
    const Case cases[] = {{0, 5, 9},   {1, 7, 12},  {1, 6, 11}, {1, 22, 12}, {1, 21, 11},
                          {1, 5, 10},  {2, 9, 13},  {3, 9, 15}, {4, 9, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(AL_RakugakiPictureOfPart(c.part, c.type), c.picture) << c.part << "/" << c.type;
}

TEST_F(ToyPlay, GraffitiStartsByLessonOrCrayonBelowAHundredDoodles) {
    struct Case {
        std::uint16_t toys;
        std::uint8_t lesson;
        int doodles;
        bool everStarts, alwaysStarts;
    };
    // Toy bit 8 starts a doodle each time, lesson bit 1 only by chance, so between 1 and 99 of 100
    // tries. At 100 doodles even both together start nothing, while 99 still leaves room for one.
    const Case cases[] = {{0, 0, 0, false, false},         {1u << 8, 0, 0, true, true},
                          {0, 1u << 1, 0, true, false},    {1u << 8, 1u << 1, 100, false, false},
                          {1u << 8, 0, 99, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toys " << c.toys << " lesson " << int(c.lesson) << " doodles "
                                        << c.doodles);
        ResetGarden();
        AL_SaveNewGarden();
        Task* pet = Pet(c.toys, 7, c.lesson);
        // Set directly, without making any doodles, and cleared at the end of the round before the
        // next ResetGarden.
        AL_RakugakiCount = c.doodles;
        int started = 0;
        for (int i = 0; i < 100; ++i) {
            AL_SetBehavior(pet, AL_BehaviorIdle, -1);
            started += AL_ChooseRakugaki(pet);
        }
        EXPECT_EQ(started > 0, c.everStarts);
        EXPECT_EQ(started == 100, c.alwaysStarts);
        AL_RakugakiCount = 0;
    }
}

TEST_F(ToyPlay, ADoodleCountsItselfAndIsInvisibleAtFirst) {
    Task* doodle = ALO_RakugakiCreate(Here, 3, 0x1000);
    ASSERT_NE(doodle, nullptr);
    EXPECT_EQ(AL_RakugakiCount, 1);
    // The picture number is kept in subMode.
    EXPECT_EQ(doodle->work->subMode, 3);
    // The colour is asked for by the doodle's id, not its picture. A new doodle has alpha 0, while
    // id 3 gives opaque white at the same moment.
    EXPECT_EQ(AL_RakugakiColour(doodle->work->id), 0x00FFFFFFu);
    EXPECT_EQ(AL_RakugakiColour(3), 0xFFFFFFFFu);
    TaskFree(doodle);
    EXPECT_EQ(AL_RakugakiCount, 0);
}

} // namespace toyplay
} // namespace lumotest
