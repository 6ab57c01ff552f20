// The race entrance's rules: which race kinds show, the course lists' cursor
// (level clamp, grid rows, the two-player columns), the race start's lock,
// the panels' leave wait, the level marks, the opponents built from their
// templates, the elevator's and the gate's frames, the intro camera's skips,
// the lamps' light and the pet selection's windows and parameter pictures.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include "src/Lumo/Entrance.h"
#include "src/Lumo/LumoSelect.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/DrawRecording.h"
#include "graphics/kw/KwObject.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using lumotest::Garden;

// Drives the race entrance's menu input, unlock rules, record builders and scene tasks by calling
// them directly or by stepping the task lists frame by frame, then reads the result back from
// globals. The race block, the current choice, the pad words and the camera state are shared by
// all tests, so the fixture blanks them before and after each one. Menu tests go through numbered
// manager modes: they run frames until a mode is reached, press for one frame, and wait for the
// next mode. The waits are bounded, so a menu that never arrives ends in a failed check and not in
// an endless loop. Rules on input, marks and pictures are tested on bare work structures or plain
// values without any task.
class Entrance : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        Clear();
    }
    void TearDown() override {
        Garden::TearDown();
        Clear();
    }
    // Garden areas, save flags and EntranceMenu are not touched here. A test that depends on an
    // area or on the flags has to set them itself, even when it calls Clear between its cases.
    static void Clear() {
        RaceChoice = {};
        std::memset(AL_RaceWorking, 0, RaceBlockSize);
        for (int c = 0; c < RaceCourses; ++c) {
            // 0xFF stands for -1, no level yet. A plain zero would mean that level 0 is already
            // won, which opens level 1 on every course.
            AL_RaceWorking[RaceLevelA + c] = 0xFF;
            AL_RaceWorking[RaceLevelB + c] = 0xFF;
        }
        // The block starts with one state byte per race kind (AL_RaceKindState(1) reads back byte
        // 1), so this leaves kind 0 open and the others at 0.
        AL_RaceWorking[0] = 1;
        GardenEntrySelector = 0;
        PadStates[0].pressed = PadStates[1].pressed = 0;
        MenuPressed[0] = MenuPressed[1] = 0;
        EntranceCameraState = {};
        LumoSelectPhase = 0;
        for (std::uint8_t*& p : LumoSelectChosen) p = nullptr;
    }
    // The cast turns a level of -1 into 0xFF, the same byte Clear writes, so Won(course, -1) means
    // the course was never won.
    static void Won(int course, int level) { AL_RaceWorking[RaceLevelB + course] = static_cast<std::uint8_t>(level); }
    static void Entered(int course, int level) { AL_RaceWorking[RaceLevelA + course] = static_cast<std::uint8_t>(level); }
    // Counts the live tasks of this name over all level lists. A task already marked as dying can
    // still be linked, so it is left out; otherwise a window that has been freed would still
    // count.
    static int CountTasks(const char* name) {
        int n = 0;
        for (Task* head : TaskLevelHeads) {
            if (!head) continue;
            Task* t = head;
            // The lists are rings, so the walk ends on meeting the head again; the null test also
            // covers a list that is not closed.
            do {
                if (t->name && std::strcmp(t->name, name) == 0 && !TaskIsDying(t)) ++n;
                t = t->next;
            } while (t && t != head);
        }
        return n;
    }
};

// The cases pin two steps. Level 2 on courses 0..3 opens three kinds; five need in addition one
// bit of 0x30 and one bit of 0xC0, so 0x10 alone is not enough while 0x20 with 0x80 is. Flags
// without the wins open nothing: level 1 with 0xF0 stays at one kind.
TEST_F(Entrance, RaceKindsUnlockByCoursesWonAndGardenFlags) {
    struct Case {
        int beginnerWon;  // level won on each of courses 0..3
        std::uint32_t flags;
        std::int32_t entryKind;
        std::int32_t kinds;
    } cases[] = {
        {-1, 0, 0, 1},       // only the beginner race
        {1, 0xF0, 0, 1},     // one level short
        {2, 0, 0, 3},        // jewel and challenge open
        {2, 0x10, 0, 3},     // one flag pair only
        {2, 0x20 | 0x80, 0, 5},
        {2, 0x10 | 0x40, 0, 5},
        {-1, 0, 1, 1},       // the two-player race shows its one kind
    };
    for (const Case& c : cases) {
        // Unlocking keeps states that are already set, so without this the kinds opened by one
        // case would still be open in the next.
        Clear();
        for (int course = 0; course <= 3; ++course) Won(course, c.beginnerWon);
        GardenPut32(AL_SaveGetActive() + GardenOff::Flags, c.flags);
        AL_EntranceUnlock();
        EXPECT_EQ(AL_EntranceKindCount(c.entryKind), c.kinds) << "won " << c.beginnerWon << " flags " << c.flags;
    }
    // A kind already visited keeps its state.
    Clear();
    for (int course = 0; course <= 3; ++course) Won(course, 2);
    AL_RaceWorking[1] = 3;
    AL_EntranceUnlock();
    EXPECT_EQ(AL_RaceKindState(1), 3);
    // Kind 2 was at 0 before the call, so 2 is the state a newly opened kind receives, as against
    // the 3 that kind 1 keeps.
    EXPECT_EQ(AL_RaceKindState(2), 2);
}

// AL_SaveDataFinish carries the working race block into the active save when the current area is
// one of the two entrance areas, and leaves the saved block alone in AreaNeut.
TEST_F(Entrance, WhatTheEntranceMarksGoesBackWithTheSave) {
    for (std::int32_t area : {AreaEntranceInside, AreaEntrance, AreaNeut}) {
        Clear();
        // AreaNeut comes last, so the 3 and 2 saved by the earlier rounds must be wiped, or they
        // would look like a copy made there.
        std::memset(AL_SaveGetActive() + GardenOff::Race, 0, RaceBlockSize);
        GardenCurrentArea = GardenNextArea = area;
        AL_RaceWorking[1] = 3;
        AL_RaceSetLevelA(4, 2);
        AL_SaveDataFinish();
        const std::uint8_t* saved = AL_SaveGetActive() + GardenOff::Race;
        const bool kept = area != AreaNeut;
        EXPECT_EQ(saved[1], kept ? 3 : 0) << area;
        EXPECT_EQ(saved[RaceLevelA + 4], kept ? 2 : 0) << area;
    }
}

// The highest level is the smaller of won level + 1 and levelCount - 1. Course 0 at -1 stops at 0
// and course 1 won at 0 stops at 1. Course 5 won at 4 would allow 5, but a count of 5 stops it at
// 4. Key 0x80 raises the level, 0x20 goes down a row and 0x10 goes up.
TEST_F(Entrance, OneColumnListKeepsTheLevelWithinOneAboveTheWonLevel) {
    EntranceMenuWork w{};
    w.levelCount = 3;
    w.rowCount = w.backRow = 4;
    RaceChoice.kind = RaceBeginner;
    Won(1, 0);
    // Five presses are more than any limit here, so the result shows the clamp and not the number
    // of presses.
    for (int i = 0; i < 5; ++i) AL_EntranceColumnListInput(&w, 0x80);
    EXPECT_EQ(RaceChoice.course, 0);
    EXPECT_EQ(RaceChoice.level, 0) << "course 0 never won: level 0 only";
    AL_EntranceColumnListInput(&w, 0x20);
    for (int i = 0; i < 5; ++i) AL_EntranceColumnListInput(&w, 0x80);
    EXPECT_EQ(RaceChoice.course, 1);
    EXPECT_EQ(RaceChoice.level, 1);
    // Up from the first row wraps to the last; down from the last to the first.
    w.row = 0;
    AL_EntranceColumnListInput(&w, 0x10);
    EXPECT_EQ(w.row, 3);
    AL_EntranceColumnListInput(&w, 0x20);
    EXPECT_EQ(w.row, 0);
    // The jewel list's courses start at 4.
    RaceChoice.kind = RaceJewel;
    w.levelCount = 5;
    // The course is the list's first course plus the row: 4 + 1 = 5, the course given a won level
    // next.
    w.row = 1;
    Won(5, 4);
    for (int i = 0; i < 6; ++i) AL_EntranceColumnListInput(&w, 0x80);
    EXPECT_EQ(RaceChoice.course, 5);
    EXPECT_EQ(RaceChoice.level, 4) << "the right press stops at the level count";
}

// The grid has four columns and the level is row * 4 + column, while the course is fixed by the
// race kind (10 for the challenge, 11 for the dark race). The back row is the first row past the
// open levels: six open levels fill two rows, so it is 2, and the grid counts 2 * 4 = 8 cells.
TEST_F(Entrance, LevelGridMovesWithinTheOpenLevelsAndWrapsToTheTop) {
    RaceChoice.kind = RaceChallenge;
    Won(10, 4); // levels 0..5 open: one full row and columns 0..1 of the next
    EntranceMenuWork w{};
    w.backRow = AL_EntranceGridBackRow(RaceChallenge);
    EXPECT_EQ(w.backRow, 2);
    EXPECT_EQ(AL_EntranceGridLevels(RaceChallenge), 8);
    w.column = 3;
    // The target would be level 1 * 4 + 3 = 7, above the highest open level 5, so the cursor stays
    // where it is instead of sliding to an open column.
    AL_EntranceGridInput(&w, 0x20);
    EXPECT_EQ(w.row, 0) << "below column 3 lies a locked level";
    w.column = 1;
    AL_EntranceGridInput(&w, 0x20);
    EXPECT_EQ(w.row, 1);
    AL_EntranceGridInput(&w, 0x80);
    AL_EntranceGridInput(&w, 0x80);
    EXPECT_EQ(w.column, 1) << "the partial row ends at column 1";
    EXPECT_EQ(RaceChoice.level, 5);
    AL_EntranceGridInput(&w, 0x20);
    EXPECT_EQ(w.row, 0) << "past the last row the cursor wraps to the top";
    EXPECT_EQ(RaceChoice.course, 10);

    // Levels 0..8 are open now. Nine levels need three rows, which gives the back row 3 and 12
    // cells.
    Won(10, 7);
    EXPECT_EQ(AL_EntranceGridBackRow(RaceChallenge), 3);
    EXPECT_EQ(AL_EntranceGridLevels(RaceChallenge), 12);
    // Nothing won: only level 0.
    RaceChoice.kind = RaceDark;
    w = {};
    w.backRow = AL_EntranceGridBackRow(RaceDark);
    for (std::uint32_t key : {0x80u, 0x20u, 0x80u}) AL_EntranceGridInput(&w, key);
    EXPECT_EQ(RaceChoice.course, 11);
    EXPECT_EQ(RaceChoice.level, 0);
}

// The left column holds courses from 0 and the right one courses from 4, so row 1 on the right is
// course 4 + 1 = 5. A right press is taken when the row is below rightCount. Unlike the one-column
// list, this one does not wrap at its last row.
TEST_F(Entrance, TwoPlayerListOpensTheRightColumnAfterTheJewelRaceWasVisited) {
    EntranceMenuWork w{};
    w.leftCount = 4;
    w.rightCount = 0;
    w.row = 2;
    AL_EntrancePartyListInput(&w, 0x80);
    EXPECT_EQ(w.column, 0) << "an empty right column keeps the cursor left";
    EXPECT_EQ(RaceChoice.course, 2);
    w.rightCount = 2;
    AL_EntrancePartyListInput(&w, 0x80);
    EXPECT_EQ(w.column, 0) << "row 2 does not exist on the right";
    w.row = 1;
    AL_EntrancePartyListInput(&w, 0x80);
    EXPECT_EQ(w.column, 1);
    EXPECT_EQ(RaceChoice.course, 5);
    AL_EntrancePartyListInput(&w, 0x20);
    AL_EntrancePartyListInput(&w, 0x20);
    EXPECT_EQ(w.row, 1) << "down stops at the column's last row";
    EXPECT_EQ(RaceChoice.level, 0);
}

TEST_F(Entrance, TheKindUnderTheCursorIsTheRaceChosen) {
    GardenCurrentArea = GardenNextArea = AreaEntranceInside;
    for (int course = 0; course <= 3; ++course) Won(course, 2);
    AL_EntranceMenuManagerCreate();
    ASSERT_NE(EntranceMenu, nullptr);
    // Level 2 on four courses without garden flags opens three kinds, which gives the rows 0..2
    // used below.
    EXPECT_EQ(EntranceMenu->kindCount, 3);
    const auto state = [] { return EntranceMenu->manager->work->mode; };
    for (int f = 0; f < 400 && state() != 3; ++f) TaskRunLevels();
    ASSERT_EQ(state(), 3) << "the race-kind panels have come in";
    // A kind that is not under the cursor is put in first, so the RaceChallenge found at the end
    // must come from row 2 and not from a value left standing.
    RaceChoice.kind = RaceHero;
    for (int press = 0; press < 2; ++press) {
        MenuPressed[0] = 0x20;
        TaskRunLevels();
    }
    // The press words are not refreshed by a pad here, so they must be cleared by hand or the next
    // frames would read the same press again.
    MenuPressed[0] = 0;
    EXPECT_EQ(EntranceMenu->row, 2);
    PadStates[0].pressed = PadA;
    TaskRunLevels();
    PadStates[0].pressed = 0;
    for (int f = 0; f < 400 && state() != 12; ++f) TaskRunLevels();
    ASSERT_EQ(state(), 12) << "the panels left and the pet selection opened";
    EXPECT_EQ(RaceChoice.kind, RaceChallenge);
    ASSERT_NE(LumoSelectMenu, nullptr);
    EXPECT_EQ(LumoSelectMenu->mode, 2);
    EXPECT_EQ(AL_RaceKindState(2), 2) << "shown, not yet left";
}

TEST_F(Entrance, CancellingTheCourseListReopensThePetSelection) {
    GardenCurrentArea = GardenNextArea = AreaEntranceInside;
    std::uint8_t* pet = AL_PetRecord(AL_SaveActiveIndex(), 0);
    pet[PetOff::Type] = PetTypeChild;
    pet[PetOff::Garden] = 1;
    // 255 reads as -1, not taken; a value of 0 or more would mark the pet as taken.
    pet[PetOff::Presence] = 255;
    AL_ParamInitNew(pet + PetOff::Genes);
    pet[PetOff::Genes + GeneOff::Applied] = 1; // a pet of the garden, not a new one
    AL_EntranceMenuManagerCreate();
    const auto state = [] { return EntranceMenu->manager->work->mode; };
    // Steps frames until the manager reaches the wanted mode and tells whether it did within 600.
    // It reads EntranceMenu each time, so the menu must exist throughout.
    const auto until = [&](int wanted) {
        for (int f = 0; f < 600 && state() != wanted; ++f) TaskRunLevels();
        return state() == wanted;
    };
    // One press lasting one frame, given to both inputs: the race-kind panels take their confirm
    // from PadStates, while the pet selection takes its cancel from MenuPressed.
    const auto press = [](std::uint32_t buttons) {
        PadStates[0].pressed = buttons;
        MenuPressed[0] = buttons;
        TaskRunLevels();
        PadStates[0].pressed = MenuPressed[0] = 0;
    };
    ASSERT_TRUE(until(3));
    press(PadA);
    ASSERT_TRUE(until(12));
    // Mode 12 comes before the selection can take input, so the press waits until its windows are
    // ready and its phase is 1.
    for (int f = 0; f < 200 && !(LumoSelectWindowReady && LumoSelectPhase == 1); ++f) TaskRunLevels();
    press(PadA);
    ASSERT_TRUE(until(18)) << "the pet was chosen";
    // The choice holds a pointer to the pet's own record in the save, not a copy of it.
    EXPECT_EQ(RaceChoice.entrants[0], pet);
    EXPECT_EQ(EntranceMenu->rowCount, 4);
    EXPECT_EQ(EntranceMenu->backRow, 4);
    press(PadB);
    ASSERT_TRUE(until(12)) << "back to the pet selection";
    // Going on from the race-kind panels moved the kind's state to 3, visited, and backing out of
    // the course list does not undo that.
    EXPECT_EQ(AL_RaceKindState(RaceBeginner), 3);
    EXPECT_EQ(EntranceMenu->request, 0);
}

// The manager is put straight into the race start's mode with its timer at 0 and A held down
// throughout. The loop includes its upper bound, so EntranceStartLock + 1 calls are ignored and
// the next one starts the race.
TEST_F(Entrance, RaceStartIgnoresThePressesOfItsFirstFrames) {
    GardenCurrentArea = GardenNextArea = AreaEntranceInside;
    AL_EntranceMenuManagerCreate();
    ASSERT_NE(EntranceMenu, nullptr);
    Task* manager = EntranceMenu->manager;
    manager->work->mode = 22;
    manager->work->timer = 0;
    PadStates[0].pressed = PadA;
    for (int frame = 0; frame <= EntranceStartLock; ++frame) {
        AL_EntranceMenuManagerExecutor(manager);
        ASSERT_EQ(GardenNextArea, AreaEntranceInside) << "frame " << frame;
    }
    AL_EntranceMenuManagerExecutor(manager);
    EXPECT_EQ(GardenNextArea, AreaRace);
    EXPECT_EQ(GardenPreviousArea, AreaEntranceInside);
    TaskFree(manager);
    // Freeing the manager task also clears the global menu pointer, which lets a later create
    // start afresh.
    EXPECT_EQ(EntranceMenu, nullptr);
}

// The wait is over when the frame count is strictly above delay / 2 - 20. A delay of 30 gives -5
// and 40 gives 0, so both are over at frame 1; 70 gives 15 and is over at frame 16.
TEST_F(Entrance, PanelsLeaveAfterHalfTheirDelayLessTwentyEvenWhenThatIsNegative) {
    for (int delay : {30, 40, 50, 60, 70}) {
        const int wait = delay / 2 - 20;
        EXPECT_EQ(RaceSelectLeaveWaitOver(1, delay), 1 > wait) << delay;
        EXPECT_TRUE(RaceSelectLeaveWaitOver(wait + 1, delay)) << delay;
        EXPECT_FALSE(RaceSelectLeaveWaitOver(wait, delay)) << delay;
    }
    EXPECT_FLOAT_EQ(RaceSelectStartX(1.0f), -10.0f);
    // The argument is the screen's width relative to 4:3. For 16:9 it is 4/3, and the extra third
    // moves the start by 110 to -120, further out to the left.
    EXPECT_FLOAT_EQ(RaceSelectStartX(16.0f / 9.0f / (4.0f / 3.0f)), -10.0f - (1.0f / 3.0f) * 330.0f);
}

// Mark 0 is a level already won and 3 one that is still locked. The level right after the won one
// gets 1 if it has been entered and 2 if not: with level 1 won, level 2 gives 2 while the entered
// level is 1, and 1 once it is 2.
TEST_F(Entrance, LevelMarksAndTimeCodes) {
    struct Case {
        int level, won, entered, mark;
    } cases[] = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 2}, {2, 1, 2, 1}, {3, 1, 2, 3}, {0, -1, -1, 2}, {1, -1, -1, 3}};
    for (const Case& c : cases) EXPECT_EQ(AL_EntranceLevelMark(c.level, c.won, c.entered), c.mark) << c.level << " " << c.won;
    std::uint8_t codes[9];
    const std::uint8_t zero[3] = {0, 0, 0}, time[3] = {1, 5, 30};
    EntranceTimeCodes(zero, codes);
    EXPECT_EQ(std::vector<std::uint8_t>(codes, codes + 9),
              (std::vector<std::uint8_t>{0x0D, 0x0D, 0x1A, 0x0D, 0x0D, 0x1A, 0x0D, 0x0D, 0}));
    // Each field becomes two codes of 0x10 + digit, with 0x1A between fields and a closing 0. The
    // last field is converted: 30 comes out as 5 and 0, as 30 sixtieths make 50 hundredths. The
    // 0x0D codes appear for the all-zero time; here a zero digit is 0x10.
    EntranceTimeCodes(time, codes);
    EXPECT_EQ(std::vector<std::uint8_t>(codes, codes + 9),
              (std::vector<std::uint8_t>{0x10, 0x11, 0x1A, 0x10, 0x15, 0x1A, 0x15, 0x10, 0}));
    EXPECT_EQ(EntranceLevelMessage(RaceChallenge, 0), 75);
    EXPECT_EQ(EntranceLevelMessage(RaceHero, 3), 83);
}

TEST_F(Entrance, OpponentRecordsFollowTheirTemplates) {
    std::uint8_t record[PetRecordSize];
    struct KindCase {
        std::uint8_t code;
        std::set<int> kinds;
        int body;
    } kinds[] = {
        {4, {5, 8, 11, 14, 17}, 0}, {27, {6, 9, 12, 15, 18}, 0}, {28, {7, 10, 13, 16, 19}, 0},
        {21, {21}, 0},             {24, {2}, 2},                {25, {2}, 1},
        {26, {2}, 4},              {9, {9}, 0},
    };
    // Codes 4, 27 and 28 each draw from five types that lie three apart, so 40 builds per code
    // check that no draw leaves its set. The other codes give one fixed type, and 24, 25 and 26
    // differ in the body alone.
    for (const KindCase& c : kinds) {
        OpponentTemplate t{};
        t.kindCode = c.code;
        for (int i = 0; i < 40; ++i) {
            // The record is reused without being cleared, so an expected body of 0 has to be
            // written by the build itself.
            OpponentRecordBuildFrom(t, record);
            EXPECT_TRUE(c.kinds.count(record[PetOff::Type])) << int(c.code) << " gave " << int(record[PetOff::Type]);
            EXPECT_EQ(record[PetOff::BodyKind], c.body);
            EXPECT_EQ(record[0x438], 1);
        }
    }
    // Random looks stay within their sets; the items of rule 7; float 0xC0 within 0..1.
    OpponentTemplate t{};
    t.lookA = 11;
    t.lookB = 15;
    t.itemRule = 7;
    // 0.9 and 0.5 add up to more than 1, so the range check below tests the upper bound in
    // earnest.
    t.pairs[3][0] = 0.9f;
    t.pairs[3][1] = 0.5f;
    t.skillMode = 1;
    // The values run from 300 to 2100 and arrive divided by three: the first gives 100 and the
    // seventh 700. The second number of each pair is 0, and the points are the same in every
    // build.
    for (int k = 0; k < 7; ++k) t.skillPairs[k][0] = static_cast<std::int16_t>(300 * (k + 1)), t.skillPairs[k][1] = 0;
    std::set<int> eyes;
    for (int i = 0; i < 60; ++i) {
        OpponentRecordBuildFrom(t, record);
        eyes.insert(record[PetOff::DefaultEye]);
        EXPECT_TRUE((std::set<int>{0, 1, 4, 9, 10}).count(record[PetOff::DefaultMouth]));
        // Item rule 7 fills part 1 with 18 and leaves the other seven parts at 255, the empty
        // value.
        for (int b = 0; b < 8; ++b) EXPECT_EQ(record[PetOff::Parts + b], b == 1 ? 18 : 255);
        float f;
        std::memcpy(&f, record + 0xC0, 4);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_EQ(PetGet16(record, PetOff::SkillPoints + 0), 100);
        EXPECT_EQ(PetGet16(record, PetOff::SkillPoints + 8), 700) << "the fifth skill takes the seventh's value";
        // The sixth skill also gets the seventh's value; its own 1800 would have given 600.
        EXPECT_EQ(PetGet16(record, PetOff::SkillPoints + 10), 700);
    }
    // The mouths are checked for membership alone, but here all four eyes must also turn up, which
    // is why there are as many as 60 builds.
    EXPECT_EQ(eyes, (std::set<int>{0, 4, 9, 10}));
    // A template number outside the table builds an empty slot.
    OpponentRecordBuild(OpponentTemplateCount + 3, record);
    EXPECT_EQ(record[PetOff::Type], 0);
    OpponentRecordBuild(-1, record);
    EXPECT_EQ(record[PetOff::Type], 0);
}

TEST_F(Entrance, OpponentLineUpsKeepOrShuffleTheirSlots) {
    const OpponentLineup* beginner = RaceOpponentLineup(RaceBeginner, 0);
    ASSERT_NE(beginner, nullptr);
    EXPECT_EQ(beginner->templates[0], 31);
    // Six jewel courses with five levels each make rows 0..29, so 30 is the first row past the end
    // and gives null.
    EXPECT_EQ(RaceOpponentLineup(RaceJewel, 30), nullptr);
    EXPECT_EQ(RaceOpponentLineup(RaceParty, 0), nullptr);
    const OpponentLineup* last = RaceOpponentLineup(RaceChallenge, 10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->keepOrder, 1);
    RaceOpponentsBuild(last);
    int racing = 0;
    for (int k = 0; k < OpponentSlots; ++k) {
        const bool empty = last->templates[k] == 0;
        // With keepOrder set, record k is built from template k, so the empty slots must sit where
        // the row has its zeros. A shuffled line-up could not be compared slot by slot.
        EXPECT_EQ(RaceOpponentRecords[k][PetOff::Type] == 0, empty) << "slot " << k << " in the row's own order";
        racing += RaceOpponentRecords[k][PetOff::Type] > 1;
    }
    EXPECT_LE(racing, 5);
    // The jewel races' first levels line up template 55 seven times.
    for (int course = 4; course <= 9; ++course) {
        // Rows are stored course by course, five levels each: course 6, level 0 is row (6 - 4) * 5
        // = 10.
        const OpponentLineup* row = RaceOpponentLineup(RaceJewel, (course - 4) * 5);
        ASSERT_NE(row, nullptr);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(row->templates[k], 55);
    }
}

TEST_F(Entrance, ElevatorRisesShakesAndOpensTheGateLater) {
    GardenCurrentArea = GardenNextArea = AreaEntranceInside;
    EXPECT_EQ(ALO_EntranceElevatorCreate(), nullptr) << "no moving land to carry anyone: no elevator";
    struct LandBuffers {
        // The buffers are tied to a local object because a failed ASSERT returns from the test at
        // once, and they must be freed on that way out too.
        LandBuffers() { LandBuffersAlloc(); }
        ~LandBuffers() { LandBuffersFree(); }
    } land;
    Task* gate = ALO_EntranceGateCreate();
    Task* lift = ALO_EntranceElevatorCreate();
    ASSERT_NE(lift, nullptr);
    // A second create hands back the running lift, so there is one platform in the land list and
    // not two.
    EXPECT_EQ(ALO_EntranceElevatorCreate(), lift);
    ASSERT_EQ(DynamicLandCount, 1) << "the platform is land";
    const KwObject* platform = DynamicLandList[0].root;
    EXPECT_EQ(DynamicLandList[0].flags & LandFlagSolid, LandFlagSolid);
    EntranceElevatorStart();
    int rise = 0;
    while (lift->work->mode == 1 && rise < 2000) {
        // The lift's own function is called instead of the whole task run, so the gate stands
        // still and each loop counts frames of one object.
        lift->exec(lift);
        EXPECT_FLOAT_EQ(platform->position.y, EntranceElevatorViewOf(lift).platform) << "the land rises with it";
        ++rise;
    }
    // 20 / 0.06 is 333.3, so the height is reached in the 334th frame.
    EXPECT_EQ(rise, 334) << "20 units at 0.06 a frame";
    EXPECT_FLOAT_EQ(EntranceElevatorViewOf(lift).door, 24.0f);
    int shake = 0;
    while (lift->work->mode == 2 && shake < 100) {
        lift->exec(lift);
        ++shake;
    }
    EXPECT_EQ(shake, 8);
    int wait = 0;
    // Only the lift is stepped here, so it is the lift that moves the gate from mode 0 to mode 1
    // once its wait is over.
    while (gate->work->mode == 0 && wait < 2000) {
        lift->exec(lift);
        ++wait;
    }
    EXPECT_EQ(wait, 601);
    int opening = 0;
    while (gate->work->mode == 1 && opening < 200) {
        gate->exec(gate);
        ++opening;
    }
    // Seventy steps of 0.1 make 7.0, but the rounding of the float sum may cost or save one step.
    EXPECT_NEAR(opening, 70, 1) << "frames 0..7 by 0.1";
    for (int f = 0; f < 240; ++f) gate->exec(gate);
    EXPECT_EQ(GardenNextArea, AreaEntranceInside);
    gate->exec(gate);
    EXPECT_EQ(GardenNextArea, AreaRace) << "241 frames after the gate stands open";
    // The lift goes before the land buffers do, since the guard above frees them when the test
    // ends.
    TaskFree(lift);
    EXPECT_EQ(DynamicLandCount, 0) << "its land goes with it";
}

TEST_F(Entrance, IntroCameraSkipsOnlyAfterItsFirstFramesAndEndsOnOneView) {
    GardenPreviousArea = AreaLobby;
    // The argument is the confirm press. It is held for 62 calls without effect, and the next call
    // jumps to state 4, the final view; the step after that opens the menus and sets state 5.
    for (int f = 0; f <= 61; ++f) AL_EntranceCameraStep(true);
    EXPECT_LT(EntranceCameraState.state, 4) << "a confirm press in the first 61 frames does not skip";
    AL_EntranceCameraStep(true);
    EXPECT_EQ(EntranceCameraState.state, 4);
    EXPECT_EQ(EntranceCameraState.angle[0], -14);
    AL_EntranceCameraStep(false);
    EXPECT_EQ(EntranceCameraState.state, 5);
    ASSERT_NE(EntranceMenu, nullptr) << "the menus open when the view has settled";
    // The menu is removed so that the next flight can open its own.
    TaskFree(EntranceMenu->manager);

    // The whole flight ends on the skip's pitch too.
    EntranceCameraState = {};
    for (int f = 0; f < 3000 && EntranceCameraState.state != 5; ++f) AL_EntranceCameraStep(false);
    EXPECT_EQ(EntranceCameraState.state, 5);
    // Sixty more steps in state 5 show that the view has come to rest and does not drift on after
    // the menus open.
    for (int f = 0; f < 60; ++f) AL_EntranceCameraStep(false);
    EXPECT_EQ(EntranceCameraState.angle[0], -14);
    EXPECT_FLOAT_EQ(EntranceCameraState.eye[1], 11.5f);
    EXPECT_FLOAT_EQ(EntranceCameraState.eye[2], -33.0f);
    TaskFree(EntranceMenu->manager);

    // Back from the race: the final view at once, the menus in the next frame.
    EntranceCameraState = {};
    GardenPreviousArea = AreaRace;
    AL_EntranceCameraStep(false);
    EXPECT_EQ(EntranceCameraState.state, 4);
    AL_EntranceCameraStep(false);
    EXPECT_EQ(EntranceCameraState.state, 5);
    EXPECT_NE(EntranceMenu, nullptr);
}

TEST_F(Entrance, LampsShowSixteenFirstAndTurnFromThirtyOneBackToSixteen) {
    ASSERT_NE(ALO_EntranceLampCreate(-41.0f, 24.0f, -101.5f), nullptr);
    // A second lamp joins the manager made for the first; one step of that manager per frame sets
    // the texture for both.
    ALO_EntranceLampCreate(41.0f, 24.0f, -101.5f);
    Task* manager = EntranceLampManagerTask;
    ASSERT_NE(manager, nullptr);
    std::vector<int> seen;
    // Each texture lasts two frames: frame f shows 16 + (f / 2) % 16, so frame 2 gives 17, frame
    // 31 gives 31 and frame 32 is 16 again. 34 frames are enough to pass that turn.
    for (int f = 0; f < 34; ++f) {
        manager->exec(manager);
        seen.push_back(ALO_EntranceLampTexture());
    }
    EXPECT_EQ(seen[0], 16);
    EXPECT_EQ(seen[1], 16);
    EXPECT_EQ(seen[2], 17);
    EXPECT_EQ(seen[30], 31);
    EXPECT_EQ(seen[31], 31);
    EXPECT_EQ(seen[32], 16) << "after 31 the light starts again at 16";
}

TEST_F(Entrance, ParameterPicturesStayWithinTheirSets) {
    struct Case {
        int kind, badge, emblem;
    } cases[] = {{2, -1, 36}, {3, -1, 31}, {4, -1, 31}, {5, 0, 31}, {6, 1, 31}, {7, 2, 31}, {19, 2, 35},
                 {20, 0, 37}, {23, -1, -1}, {25, -1, -1}, {200, -1, 35}};
    // The badges fit (kind - 5) % 3, the same step of three as in the opponents' type sets: kind
    // 19 gives 14 % 3 = 2 and kind 20 gives 0. Kind 200 has no badge but still gets an emblem.
    for (const Case& c : cases) {
        EXPECT_EQ(AL_LumoParamBadge(c.kind), c.badge) << c.kind;
        EXPECT_EQ(AL_LumoParamEmblem(c.kind), c.emblem) << c.kind;
    }
}

TEST_F(Entrance, PetSelectionBuildsItsWindowsOncePerMenu) {
    LumoSelectMenuManagerCreate(2);
    ASSERT_NE(LumoSelectMenu, nullptr);
    EXPECT_EQ(LumoSelectMenu->page[0], 1);
    EXPECT_EQ(LumoSelectMenu->cursorShown, 1);
    // Creating the menu again while it is open must add nothing, so the counts stay at one and a
    // direct call for another parameter window gives null.
    LumoSelectMenuManagerCreate(2);
    EXPECT_EQ(CountTasks("LumoSelectWindowExecutor"), 1);
    EXPECT_EQ(CountTasks("AL_LumoParamWindowExecutor"), 1);
    EXPECT_EQ(CountTasks("LumoSelectMenuManager"), 1);
    EXPECT_EQ(AL_LumoParamWindowCreate(0, 0), nullptr);
    // Cancelled: the status turns 2 while the windows close, then 3 once all have.
    int frames = 0;
    while (LumoSelectPhase != 1 && frames++ < 200) TaskRunLevels();
    ASSERT_EQ(LumoSelectPhase, 1);
    for (int f = 0; f < 60 && !LumoSelectWindowReady; ++f) TaskRunLevels();
    ASSERT_TRUE(LumoSelectWindowReady);
    // Bit 0x2 is the cancel press. It is sent once the phase is 1 and the windows are ready, and
    // cleared after one frame.
    MenuPressed[0] = 0x2;
    TaskRunLevels();
    MenuPressed[0] = 0;
    for (int f = 0; f < 3 && LumoSelectPhase != 2; ++f) TaskRunLevels();
    EXPECT_EQ(LumoSelectPhase, 2);
    for (int f = 0; f < 400 && LumoSelectPhase == 2; ++f) TaskRunLevels();
    EXPECT_EQ(LumoSelectPhase, 3);
    // Phase 3 is still reported while the menu exists; the menu goes away in the frame after it,
    // so an owner has that frame to read the outcome.
    TaskRunLevels();
    EXPECT_EQ(LumoSelectMenu, nullptr);
    EXPECT_EQ(CountTasks("LumoSelectWindowExecutor"), 0);
    EXPECT_EQ(CountTasks("AL_LumoParamWindowExecutor"), 0);
    EXPECT_EQ(LumoSelectListMode(2, RaceDark), 1);
    EXPECT_EQ(LumoSelectListMode(3, RaceHero), 2);
    EXPECT_EQ(LumoSelectListMode(4, RaceBeginner), 3);
}

// The two-window kind marks the pets its lists keep although they are taken
// (record byte 0x84 of 0 or more) with a red cross over their cells, and
// crosses out the side of the garden that is not loaded, whole.
TEST_F(Entrance, TwoWindowsCrossOutTakenPetsAndTheMissingGarden) {
    GardenCurrentArea = GardenNextArea = AreaEntranceInside;
    for (int i = 0; i < 2; ++i) {
        std::uint8_t* pet = AL_PetRecord(1, i);
        pet[PetOff::Type] = PetTypeChild;
        pet[PetOff::Garden] = 1;
        pet[PetOff::Presence] = i == 0 ? 0 : 255; // the first is taken
        AL_ParamInitNew(pet + PetOff::Genes);
        pet[PetOff::Genes + GeneOff::Applied] = 1;
    }
    // The fixture does not reset this flag or the skin, so both are saved here and put back at the
    // end.
    const std::int32_t savedPresent = OtherGardenPresent;
    OtherGardenPresent = 0;
    KwTexList sheets{};
    const LumoSelectSkin savedSkin = LumoSelectSkinCurrent;
    LumoSelectSkinCurrent = {&sheets, 3, 2, 4};
    dressdraw::DrawLogRecord(true);
    LumoSelectMenuManagerCreate(4);
    for (int f = 0; f < 300 && !(LumoSelectWindowReady && LumoSelectPhase == 1); ++f) TaskRunLevels();
    TaskRunLevels();
    TaskRunLevels();
    ASSERT_NE(LumoSelectWindowTask, nullptr);
    // The log is emptied just before one window is drawn by hand, so the draws found below come
    // from that window alone.
    dressdraw::DrawLogClear();
    LumoSelectWindowTask->displayOverFade(LumoSelectWindowTask); // the side-1 window, at (480, 272)
    std::vector<dressdraw::DrawRecord> crosses;
    // A cross is a sprite with full alpha, no green or blue and red above 180: 0xFFFF0000 counts,
    // 0xFFB40000 does not.
    for (const dressdraw::DrawRecord& r : dressdraw::DrawsOf("garden.sprite"))
        if ((r.colour & 0xFF00FFFFu) == 0xFF000000u && (r.colour >> 16 & 0xFFu) > 180) crosses.push_back(r);
    // Side 1 is the missing garden when the active save is another one. Its window then has the
    // large cross plus that of the taken pet; otherwise just the pet's. The second pet, at 255,
    // adds none in either case.
    const bool sideOneMissing = AL_SaveActiveIndex() != 1;
    ASSERT_EQ(crosses.size(), sideOneMissing ? 2u : 1u);
    if (sideOneMissing) {
        EXPECT_FLOAT_EQ(crosses[0].x1 - crosses[0].x0, 220.0f) << "the whole window";
        EXPECT_FLOAT_EQ(crosses[0].y1 - crosses[0].y0, 176.0f);
    }
    // The large cross is drawn first, so the last one is the cell's in both cases.
    const dressdraw::DrawRecord& cell = crosses.back();
    EXPECT_FLOAT_EQ((cell.x0 + cell.x1) / 2, 480.0f - 84.0f) << "over the first cell";
    EXPECT_FLOAT_EQ((cell.y0 + cell.y1) / 2, 272.0f - 30.0f);
    EXPECT_FLOAT_EQ(cell.x1 - cell.x0, 56.0f);
    dressdraw::DrawLogRecord(false);
    if (LumoSelectMenuTask) TaskFree(LumoSelectMenuTask);
    for (int f = 0; f < 3; ++f) TaskRunLevels();
    // The skin points at a sheet list local to this test, so it must be put back before the
    // function returns, after the menu is freed and its last frames have run.
    LumoSelectSkinCurrent = savedSkin;
    OtherGardenPresent = savedPresent;
}

} // namespace
