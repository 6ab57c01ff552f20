// The pet race's rules: course entries, the introduction's beats, places with
// ties, the clock's stop at the goal, the ceremony's rewards, the sprint gauge,
// movement by skill and stamina, tripping, swimming rows, lanes, camera cells
// and the answer panels' timing.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "graphics/kw/KwTexTable.h"
#include "src/texture/TexArchive.h"
#include "tests/support/TestSupport.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using lumotest::Garden;

// The race keeps its state in globals, so this fixture clears them on both sides of a test: after
// the garden is set up, and again before it is torn down, when the slots drop their pet pointers.
class Race : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        Clear();
    }
    void TearDown() override {
        Clear();
        Garden::TearDown();
    }
    // Static and free of garden calls, so tests that loop over several cases can also call it
    // between rounds.
    static void Clear() {
        RaceChoice = {};
        RacePlayerCount = 0;
        for (RaceSlot& s : ALR_Slots) s = {8, 1, 8, 0, nullptr};
        ALR_Result = {};
        ALR_ClockRunning = 0;
        ALR_EmblemEarned = 0;
        ALR_CurrentCourse = 0;
        std::memset(AL_RaceClock, 0, 3);
        std::memset(AL_RaceWorking, 0, RaceBlockSize);
        // Read as a signed byte, 0xFF is -1, which keeps a course with nothing won apart from one
        // won at level 0. This has to follow the memset above, which would wipe it.
        for (int c = 0; c < RaceCourses; ++c) AL_RaceWorking[RaceLevelB + c] = 0xFF;
        std::memset(SaveBlockLive.gardenEmblems, 0, sizeof SaveBlockLive.gardenEmblems);
    }
    // A racer in a slot: a new pet on its own record.
    Task* Racer(int slot, float progress = 0.0f) {
        static const float at[3] = {0, 0, 0};
        Task* pet = CreateLumo(nullptr, 0, nullptr, at, 0);
        EXPECT_NE(pet, nullptr);
        AL_PetWorkOf(pet)->mind.raceProgress = progress;
        ALR_Slots[slot] = {8, 0, 8, 0, pet};
        ++ALR_Result.racers;
        return pet;
    }
};

TEST_F(Race, CourseEntriesByKindCourseAndLevel) {
    struct Case {
        std::int32_t kind, course, level;
        bool found;
        std::int32_t gardenKind, entryCourse, prize;
    };
    // Course 10 at levels 3, 7 and 11 gives garden kinds 0, 2 and 1, so the kind follows the level
    // there and not the race kind alone. The rows not found are a level just past the last one,
    // for beginner course 3 and for hero, and a race kind of 6.
    const Case cases[] = {
        {RaceBeginner, 0, 0, true, 0, 0, -1},  {RaceBeginner, 0, 2, true, 0, 0, 10}, {RaceBeginner, 3, 2, true, 0, 3, 1},
        {RaceJewel, 4, 4, true, 0, 4, 4},      {RaceJewel, 6, 4, true, 0, 6, 2},     {RaceJewel, 9, 3, true, 0, 9, -1},
        {RaceChallenge, 10, 3, true, 0, 6, 3}, {RaceChallenge, 10, 7, true, 2, 9, 2}, {RaceChallenge, 10, 11, true, 1, 9, 0},
        {RaceDark, 11, 3, true, 2, 9, 6},      {RaceHero, 12, 2, true, 1, 5, -1},    {RaceParty, 2, 0, true, 0, 2, -1},
        {RaceParty, 8, 0, true, 0, 8, -1},     {RaceBeginner, 3, 3, false, 0, 0, 0}, {6, 0, 0, false, 0, 0, 0},
        {RaceHero, 12, 4, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RaceChoice = {c.kind, c.course, c.level, {}};
        const RaceCourseEntry* e = ALR_GetCourseEntry();
        ASSERT_EQ(e != nullptr, c.found) << c.kind << " " << c.course << " " << c.level;
        // A row that expects no entry ends here, after the assertion has confirmed the null.
        if (!e) continue;
        EXPECT_EQ(e->gardenKind, c.gardenKind) << c.kind << " " << c.level;
        EXPECT_EQ(e->course, c.entryCourse) << c.kind << " " << c.level;
        EXPECT_EQ(e->cameraSet, e->course);
        EXPECT_EQ(e->prize, c.prize) << c.kind << " " << c.level;
    }
}

TEST_F(Race, TheIntroductionKeepsTheBeat) {
    std::vector<std::int32_t> effects;
    // The effects lie one beat of 62 frames apart: the first at 366, the last at 366 + 7 * 62 =
    // 800.
    for (int k = 0; k < 8; ++k) effects.push_back(ALR_IntroEffectFrame(62, k));
    EXPECT_EQ(effects, (std::vector<std::int32_t>{366, 428, 490, 552, 614, 676, 738, 800}));
    EXPECT_EQ(ALR_StartSignalFrame(RaceBeginner), 977);
    EXPECT_EQ(ALR_StartSignalFrame(RaceHero), 841);
    // Written out as beats less a few frames: 61 * 16 - 15 is 961 for jewel, and 65 * 15 - 16 is
    // 959 for party.
    EXPECT_EQ(ALR_StartSignalFrame(RaceJewel), 61 * 16 - 15);
    EXPECT_EQ(ALR_StartSignalFrame(RaceParty), 65 * 15 - 16);
}

TEST_F(Race, PlacesFollowProgressAndTiesGoToTheLowerSlot) {
    // The slots are filled out of order of progress and with a gap, so a place cannot match its
    // slot number by luck. Slots 0 and 2 share 3.0 to make the tie.
    Racer(0, 3.0f);
    Racer(1, 5.0f);
    Racer(2, 3.0f);
    Racer(5, 9.0f);
    ALR_UpdatePlaces();
    EXPECT_EQ(ALR_Slots[5].place, 1u);
    EXPECT_EQ(ALR_Slots[1].place, 2u);
    EXPECT_EQ(ALR_Slots[0].place, 3u) << "a tie: the lower slot ahead";
    EXPECT_EQ(ALR_Slots[2].place, 4u);
    EXPECT_EQ(ALR_Slots[0].shownPlace, 3u);
    // The shown place follows at most once every 20 updates.
    AL_PetWorkOf(ALR_Slots[2].pet)->mind.raceProgress = 20.0f;
    ALR_UpdatePlaces();
    EXPECT_EQ(ALR_Slots[2].place, 1u);
    EXPECT_EQ(ALR_Slots[2].shownPlace, 4u);
    // Together with the update above this makes 19 since the shown place was last set. The one
    // after the loop is the twentieth, and there the shown place jumps from 4 straight to 1.
    for (int i = 0; i < 18; ++i) ALR_UpdatePlaces();
    EXPECT_EQ(ALR_Slots[2].shownPlace, 4u);
    ALR_UpdatePlaces();
    EXPECT_EQ(ALR_Slots[2].shownPlace, 1u);
}

TEST_F(Race, TheGoalTimesAndTheClocksStop) {
    for (const bool party : {false, true}) {
        // The second round must not inherit finishers, times or a stopped clock from the first.
        Clear();
        RaceChoice.kind = party ? RaceParty : RaceBeginner;
        Task* a = Racer(0);
        Task* b = Racer(1);
        ALR_ClockRunning = 1;
        AL_RaceClock[0] = 0, AL_RaceClock[1] = 42, AL_RaceClock[2] = 7;
        // The pet in slot 1 comes in first, so the winner's time and the time of slot 0 are two
        // different values, 42 and 44.
        ALR_RacerGoal(b);
        EXPECT_EQ(ALR_Slots[1].place, 1u);
        EXPECT_EQ(ALR_WinnerTime[1], 42);
        // The clock is moved by hand between the two goals, since nothing in this test runs it.
        AL_RaceClock[1] = 44;
        ALR_RacerGoal(a);
        EXPECT_EQ(ALR_Slots[0].place, 2u);
        EXPECT_EQ(ALR_PlayerTime[1], 44);
        // With both pets in, a beginner race has stopped the clock, while a party race leaves it
        // running.
        EXPECT_EQ(ALR_ClockRunning, party ? 1u : 0u) << "party " << party;
        // The repeated goal must leave the count of finishers at 2.
        ALR_RacerGoal(a);
        EXPECT_EQ(ALR_Result.finished, 2u) << "a second goal of the same pet counts once";
    }
}

TEST_F(Race, TheCeremonyRewardsTheWinner) {
    struct Case {
        const char* name;
        std::int32_t kind, course, level;
        bool playerWins;
        bool ownsPrize;
        std::int8_t othersWon;  // highest level won of the other beginner courses
        bool toyShown, levelWon;
        std::uint8_t medal;
    };
    // Course 0 at level 2 has prize 10. The first four rows change who won, whether the prize is
    // already owned, and how far the other beginner courses are, one at a time, so each reward can
    // be traced to its condition.
    const Case cases[] = {
        {"win with a prize", RaceBeginner, 0, 2, true, false, -1, true, true, 0},
        {"third", RaceBeginner, 0, 2, false, false, -1, false, false, 0},
        {"prize owned", RaceBeginner, 0, 2, true, true, -1, false, true, 0},
        {"completing the beginner courses", RaceBeginner, 0, 2, true, false, 2, true, true, 7},
        {"jewel level 4", RaceJewel, 6, 4, true, false, -1, true, true, 3},
    };
    for (const Case& c : cases) {
        Clear();
        // The count of toys below goes through every task level, so each case starts from a reset
        // garden and not among the tasks of the case before.
        lumotest::ResetGarden();
        RaceChoice = {c.kind, c.course, c.level, {}};
        ALR_CurrentCourse = static_cast<std::uint32_t>(c.course);
        Task* player = Racer(0);
        Task* other = Racer(1);
        // A value of -1 is stored as 0xFF, just as Clear leaves it. With 2 in all three, winning
        // course 0 at level 2 completes the four beginner courses, which brings medal 7 and the
        // emblem.
        for (int course = 1; course <= 3; ++course) AL_RaceWorking[RaceLevelB + course] = static_cast<std::uint8_t>(c.othersWon);
        std::uint8_t* record = AL_PetRecordOf(player);
        const RaceCourseEntry* entry = ALR_GetCourseEntry();
        ASSERT_NE(entry, nullptr);
        // Owned prizes are bits in a 16-bit word: prize 10 sets 1 << 10, or 1,024. An owned prize
        // is not shown again, though the level still counts as won.
        if (c.ownsPrize) PetPut16(record, 0x164, static_cast<std::uint16_t>(1u << entry->prize));
        ALR_Result.order[0] = c.playerWins ? player : other;
        // The finishing order and the times are filled in directly, as no race is run here. The
        // ceremony has to find all it needs in them before it is set up.
        ALR_Result.order[1] = c.playerWins ? other : player;
        ALR_WinnerTime[0] = 0, ALR_WinnerTime[1] = 30, ALR_WinnerTime[2] = 0;
        ALR_PlayerTime[0] = 0, ALR_PlayerTime[1] = c.playerWins ? 30 : 35, ALR_PlayerTime[2] = 0;
        ALR_CeremonySetUp();
        int toys = 0;
        for (Task* head : TaskLevelHeads) {
            if (!head) continue;
            Task* t = head;
            do {
                // The name is tested for null first, since a std::string must not be built from a
                // null pointer.
                if (t->name && std::string(t->name) == "ToyPresenterExecutor") ++toys;
                t = t->next;
            } while (t && t != head);
        }
        EXPECT_EQ(toys > 0, c.toyShown) << c.name;
        // The cast matters: a level not won is 0xFF in the block and compares as -1, which differs
        // from the level raced.
        EXPECT_EQ(static_cast<std::int8_t>(AL_RaceWorking[RaceLevelB + c.course]) == c.level, c.levelWon) << c.name;
        EXPECT_EQ(record[0xD7], c.medal) << c.name;
        // Each course has three bytes in the pet's record, and the second of them is compared
        // here. For course 6 that is 0xE0 + 18 + 1 = 0xF3. The time is kept even when the player
        // loses.
        EXPECT_EQ(record[0xE0 + 3 * c.course + 1], c.playerWins ? 30 : 35) << c.name << ": the best time";
        const std::uint8_t* courseRecord = AL_RaceWorking + RaceRecordsAt + RaceRecordSize * c.course;
        EXPECT_EQ(courseRecord[0], 1) << c.name;
        // The course's record takes the winner's 30 in every case, whoever won, while the pet's
        // own record takes 35 when it came in behind.
        EXPECT_EQ(courseRecord[2], 30) << c.name << ": the winner's time";
        EXPECT_EQ(SaveBlockLive.gardenEmblems[0] != 0, c.medal == 7) << c.name;
    }
}

TEST_F(Race, ARaceEmblemIsEarnedOnce) {
    RaceChoice = {RaceBeginner, 3, 2, {}};
    ALR_CurrentCourse = 3;
    // Three courses already stand at level 2, so winning course 3 at level 2 completes the set.
    for (int course = 0; course <= 2; ++course) AL_RaceWorking[RaceLevelB + course] = 2;
    Task* player = Racer(0);
    ALR_Result.order[0] = player;
    ALR_CeremonySetUp();
    EXPECT_EQ(ALR_EmblemEarned, 1u);
    EXPECT_EQ(SaveBlockLive.gardenEmblems[0], 1);
    // Cleared by hand, so that a second award would show. The emblem byte in the save is left set,
    // and that is what must hold the award back.
    ALR_EmblemEarned = 0;
    ALR_CeremonySetUp();
    EXPECT_EQ(ALR_EmblemEarned, 0u) << "already set: not awarded again";
}

TEST_F(Race, TheSprintWaitsTwentyFramesAndDrainsTowardItsTarget) {
    Task* pet = Racer(0);
    PetWork* w = AL_PetWorkOf(pet);
    // Both words start equal, so stamina and target begin together. The first press then takes
    // 2,000 off the target, from 12,000 to 10,000, and the stamina drains after it.
    w->raceWords[0] = w->raceWords[1] = 12000;
    SprintGauge gauge{};
    std::vector<std::int32_t> targets;
    for (int frame = 0; frame < 41; ++frame) {
        // Read before the step, so that the difference below is the drain of this one frame.
        const std::int32_t before = ALR_Stamina(pet);
        ALR_StaminaStep(pet, &gauge, true);
        if (frame < 40) {
            EXPECT_GE(before - ALR_Stamina(pet), 18) << "the drain is at least 18 a frame";
        }
        targets.push_back(ALR_StaminaTarget(pet));
    }
    EXPECT_EQ(targets[0], 10000);
    EXPECT_EQ(targets[19], 10000) << "no second press within 20 frames";
    // The press is asked for on every frame, so by now the wait is over and a second one has been
    // taken: 2,000 more off the target, down to 8,000.
    EXPECT_LE(targets[21], 8000);
    // Out of stamina: the press still whistles and sets the flag, cleared at once.
    w->raceWords[0] = w->raceWords[1] = 0;
    gauge = {};
    // The gauge was reset just above, so the wait from the earlier presses cannot be what holds
    // this one back. The press is registered although no stamina is spent.
    EXPECT_EQ(ALR_StaminaStep(pet, &gauge, true), 0);
    EXPECT_EQ(gauge.pressed, 1);
    EXPECT_EQ(w->flags & 0x100u, 0u);
    EXPECT_EQ(ALR_Stamina(pet), 0);
}

TEST_F(Race, SpeedsBySkillStaminaAndSprint) {
    struct Case {
        // All four speed functions share this signature, so one table can drive them.
        float (*speed)(std::int32_t, std::int32_t, bool);
        std::int32_t s, stamina;
        bool sprint;
        float expected;
    };
    // Sprinting multiplies the speed by 1.3 for running and climbing and by 1.2 for flying, as in
    // 0.095 * 1.3 = 0.1235. With stamina at 0 the factor is 0.7 even when a sprint is asked for,
    // so running at skill 0 falls to 0.0665.
    const Case cases[] = {
        {ALR_RunSpeed, 0, 100, false, 0.095f},
        {ALR_RunSpeed, 10000, 100, false, 0.15f},
        {ALR_RunSpeed, 0, 100, true, 0.095f * 1.3f},
        {ALR_RunSpeed, 0, 0, true, 0.095f * 0.7f},
        {ALR_FlySpeed, 0, 100, true, 0.018f * 1.2f},
        {ALR_SwimSpeed, 10000, 0, false, 0.0207f * 0.7f},
        {ALR_ClimbSpeed, 0, 100, true, 0.04f * 1.3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.speed(c.s, c.stamina, c.sprint), c.expected, 1e-6f) << c.s;
}

TEST_F(Race, TripsSwimRowsAndTheEatingLimit) {
    EXPECT_EQ(ALR_TripChance(150, false), 0.0f);
    EXPECT_NEAR(ALR_TripChance(3000, false), 0.008f, 1e-6f);
    // The 9,850 is 10,000 less the skill of 150, so the chance is 0.00788 + 0.001 = 0.00888. The
    // same skill unfed gives exactly 0.
    EXPECT_NEAR(ALR_TripChance(150, true), 9850 * 0.0000008f + 0.001f, 1e-6f) << "fed pets trip at any skill";
    // The rows do not rise with skill: 297 gives 142, 300 gives 148, and 2,001 goes back to 145.
    const std::array<std::pair<std::int32_t, int>, 3> swims = {{{297, 142}, {300, 148}, {2001, 145}}};
    for (const auto& [s, row] : swims) EXPECT_EQ(ALR_SwimMotion(s), row) << s;
    EXPECT_EQ(ALR_EatLimit(0), 300);
    EXPECT_EQ(ALR_EatLimit(5000), 1) << "never below 1";
    EXPECT_EQ(ALR_EatLimit(9000), 1);
}

TEST_F(Race, WaterZonesByCourseAndProgress) {
    struct Case {
        std::uint32_t course;
        float progress, level;
    };
    // A level of -100000 stands for no water. On course 0 the water is there at 21 but not at 20
    // or 22, while course 4 has it at 20, so the zones belong to the course.
    const Case cases[] = {{0, 21.0f, -47.0f},  {0, 20.0f, -100000.0f}, {0, 22.0f, -100000.0f}, {2, 10.0f, -100000.0f},
                          {4, 20.0f, -47.0f},  {8, 5.0f, 37.5f},       {9, 64.0f, -47.0f},     {12, 1.0f, -100000.0f}};
    for (const Case& c : cases) EXPECT_EQ(ALR_WaterLevel(c.course, c.progress), c.level) << c.course << " " << c.progress;
}

// Every race of the dark and hero tables and the beginner running course has a
// track that begins at the course's start line (a course without one lets its
// racers fall through the land).
TEST_F(Race, EveryLandsCoursesHaveATrackFromTheirStartLine) {
    struct Case {
        std::int32_t kind, course, levels;
    };
    const Case cases[] = {{RaceDark, 0, 4}, {RaceHero, 0, 4}, {RaceBeginner, 2, 3}};
    for (const Case& c : cases)
        for (std::int32_t level = 0; level < c.levels; ++level) {
            // The level is part of the choice because it can lead to another course. The entry's
            // course is therefore used from here on, not the one in the table above.
            RaceChoice = {c.kind, c.course, level, {}};
            const RaceCourseEntry* entry = ALR_GetCourseEntry();
            ASSERT_NE(entry, nullptr);
            // Set before the search, which is handed nothing but a position and so has no other
            // word of the course.
            ALR_CurrentCourse = static_cast<std::uint32_t>(entry->course);
            const int nearest = AL_RaceTrackNearest(RaceCourseTable[ALR_CurrentCourse].start);
            // A negative index would mean that no track was found. Index 0 or 1 puts the start
            // line at the very beginning of the track and not somewhere along it.
            EXPECT_GE(nearest, 0) << "kind " << c.kind << " level " << level << ": course " << entry->course;
            EXPECT_LE(nearest, 1) << "kind " << c.kind << " level " << level << ": course " << entry->course;
        }
}

// The three garden kinds' race water and object pictures come with the sample
// tree: each archive fills its list, the water the whole 23-entry list.
TEST(RaceSample, TheWaterAndObjectsOfEveryGardenKindFillTheirLists) {
    // Memory comes first, then the two texture tables, all before the first archive is loaded.
    GameMemoryInstall();
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    {
        odytest::ScopedCwd sample(odytest::SampleRoot());
        const struct {
            const char* archive;
            int count;
        } archives[] = {{"AL_RACE_WATER_TEX", 23}, {"AL_RACE_WATER_HERO_TEX", 23}, {"AL_RACE_WATER_DARK_TEX", 23},
                        {"AL_RACE_OBJ_N_TEX", 16}, {"AL_RACE_OBJ_H_TEX", 15},      {"AL_RACE_OBJ_D_TEX", 12}};
        for (const auto& a : archives) {
            // The list has 32 places, more than the longest archive's 23, so the entry just after
            // the expected count can be checked for null and a picture too many is noticed.
            TexListEntry entries[32] = {};
            TexList list{entries, 32};
            TexArchiveLoad(a.archive, &list);
            for (int i = 0; i < a.count; ++i) EXPECT_NE(entries[i].memEntry, nullptr) << a.archive << " " << i;
            EXPECT_EQ(entries[a.count].memEntry, nullptr) << a.archive << " holds more than " << a.count;
            // Each list is given back before the next archive is loaded, which is what lets the
            // count of surfaces after the loop come down to 0.
            TexListRelease(&list);
        }
    }
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    MemDeferredRelease(1);
}

TEST_F(Race, LanesAreUniqueUntilAllEightAreTaken) {
    ALR_FreeLanesReset();
    std::array<int, 8> seen{};
    // Counts how often each lane was handed out. Eight requests that leave every count at 1 mean
    // that no lane was given twice or left out.
    for (int i = 0; i < 8; ++i) ++seen[static_cast<std::size_t>(ALR_TakeFreeLane())];
    for (int n : seen) EXPECT_EQ(n, 1);
    EXPECT_EQ(ALR_TakeFreeLane(), 0) << "a ninth request";
    // The lanes are shared state that Clear does not touch, so they are freed again for the next
    // test.
    ALR_FreeLanesReset();
}

// Builds one camera cell as the file holds it: the used mark in byte 0, modes in bytes 1 and 2,
// the eye offset from byte 52 and the progress from byte 92. The rest stays zero.
std::string Cell(bool used, float progress) {
    std::string c(RaceCameraCellBytes, '\0');
    c[0] = used ? 1 : 0;
    c[1] = 2;
    c[2] = 2;
    std::uint32_t bits;
    std::memcpy(&bits, &progress, 4);
    // Writes the highest byte first, whatever the byte order of the machine. A progress of 1.0 has
    // the bits 0x3F800000 and becomes 3F 80 00 00.
    for (int i = 0; i < 4; ++i) c[92 + i] = static_cast<char>(bits >> (24 - 8 * i));
    c[52 + 0] = 0x41;  // eye offset x = 8.0 (big-endian 0x41000000)
    return c;
}

TEST_F(Race, CameraCellsStopAtTheEndCellTheLimitOrTheFilesEnd) {
    struct Case {
        int used;
        bool endCell;
        int extraBytes;
        int expected;
    };
    // In turn: an end cell, a file that simply stops, a rest of 40 bytes that is too short for a
    // cell, more cells than the limit of 160, and exactly that many.
    const Case cases[] = {{3, true, 0, 3}, {3, false, 0, 3}, {3, false, 40, 3}, {200, false, 0, 160}, {160, false, 0, 160}};
    for (const Case& c : cases) {
        std::string file;
        for (int i = 0; i < c.used; ++i) file += Cell(true, static_cast<float>(i));
        if (c.endCell) file += Cell(false, 0.0f);
        // The filler is 1 and not 0, so a partial cell read by mistake would look like a used one
        // and raise the count.
        file += std::string(static_cast<std::size_t>(c.extraBytes), '\x01');
        std::vector<RaceCameraCell> cells(RaceCameraCellMax + 1);
        const int n = ALR_CameraCellsDecode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), cells.data(),
                                            RaceCameraCellMax);
        EXPECT_EQ(n, c.expected) << c.used;
        if (n > 1) {
            EXPECT_EQ(cells[1].progress, 1.0f);
            EXPECT_EQ(cells[1].targetMode, 2);
            EXPECT_EQ(cells[1].eyeStep[0], 8.0f);
        }
    }
}

TEST_F(Race, TheFollowCameraTakesOneCellPerUpdate) {
    const std::string file = Cell(true, 0.0f) + Cell(true, 1.0f) + Cell(true, 2.0f) + Cell(false, 0.0f);
    // Decoded straight into the shared table, since both follow steps are handed just a number and
    // find their cells there.
    ALR_CameraCellCount = ALR_CameraCellsDecode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                                ALR_CameraCells, RaceCameraCellMax);
    // Progress 5 is past all three cells, so nothing holds the camera back. It must still move on
    // by one cell with each update and not jump to the last.
    Task* pet = Racer(0, 5.0f);
    // The race's follow step and the garden core's key step are one follower.
    for (void (*step)(int) : {ALR_FollowCamera, AL_RaceCameraKeyStep}) {
        ALR_CameraRecords[0] = {};
        // Both steps start from the same fresh record, with -1 for a camera that has not taken a
        // cell yet.
        ALR_CameraRecords[0].nextCell = -1;
        for (int update = 1; update <= 3; ++update) {
            step(0);
            EXPECT_EQ(ALR_CameraRecords[0].nextCell, update);
        }
        // There are three cells, so a fourth update has nowhere further to go and the index stays
        // at 3.
        step(0);
        EXPECT_EQ(ALR_CameraRecords[0].nextCell, 3);
        EXPECT_EQ(ALR_CameraRecords[0].eye[0], AL_PetWorkOf(pet)->head.position.x + 8.0f) << "parallel to the chased pet";
    }
    // Numbers outside 0 to 7, one on either side: the calls have nothing to follow and should just
    // return.
    AL_RaceCameraKeyStep(-1);
    AL_RaceCameraKeyStep(8);
    // Clear does not reset this count, so the cells are withdrawn here.
    ALR_CameraCellCount = 0;
}

TEST_F(Race, AnswerPanelsOpenAfterThirtySecondsAndJudgeSixtyFramesAfterADelivery) {
    ALR_CurrentCourse = 8;
    ALO_RaceKarimonoCreateAll();
    Task* panel = ALO_RacePanels[0].task;
    ASSERT_NE(panel, nullptr);
    // At 60 frames a second, 1,800 calls are 30 seconds. The panel is still closed after the last
    // of them and opens on call 1,801.
    for (int f = 0; f < 1800; ++f) ALO_RaceKarimonoAnswerPanelExecutor(panel);
    EXPECT_EQ(panel->work->mode, 0) << "closed for 1,800 frames";
    ALO_RaceKarimonoAnswerPanelExecutor(panel);
    EXPECT_EQ(panel->work->mode, 1);
    // A pet at the panel holding the right toy.
    Task* pet = Racer(0);
    // The pet takes its place at the panel before the delivery, so the panel knows whose toy to
    // judge.
    EXPECT_EQ(ALO_RaceKarimonoAssignPanel(pet), 1);
    Task* toy = nullptr;
    // The low two bits of the id are the toy's kind, which is what gets compared with the answer.
    for (Task* t : ALO_RaceKariToys)
        if (t && (t->work->id & 3) == ALO_RaceKarimonoAnswer) toy = t;
    // The toys' kinds are drawn by chance, so perhaps none is the right one. The first is then
    // turned into it, and the test does not depend on the draw.
    if (!toy) {
        toy = ALO_RaceKariToys[0];
        toy->work->id = static_cast<std::uint8_t>(ALO_RaceKarimonoAnswer);
    }
    AL_HoldObject(toy, pet);
    ALO_RacePanels[0].delivered = 1;
    // This call notices the delivery and starts the wait. Sixty more go by without a verdict, and
    // the one after them judges.
    ALO_RaceKarimonoAnswerPanelExecutor(panel);
    EXPECT_EQ(panel->work->mode, 2);
    for (int f = 0; f < 60; ++f) ALO_RaceKarimonoAnswerPanelExecutor(panel);
    EXPECT_EQ(ALO_RacePanels[0].verdicts, 0) << "judged only after 60 frames";
    ALO_RaceKarimonoAnswerPanelExecutor(panel);
    EXPECT_EQ(ALO_RacePanels[0].verdicts, 1);
    EXPECT_EQ(ALO_RacePanels[0].picture, 1) << "right";
    EXPECT_EQ(panel->work->mode, 3);
    // Places: a second pet waits, a third gets none.
    EXPECT_EQ(ALO_RaceKarimonoAssignPanel(Racer(1)), 1) << "the next free panel";
    EXPECT_EQ(ALO_RaceKarimonoAssignPanel(Racer(2)), 1);
    // The first pet and these three fill the places at the panels, so the fifth pet gets 0.
    EXPECT_EQ(ALO_RaceKarimonoAssignPanel(Racer(3)), 1);
    EXPECT_EQ(ALO_RaceKarimonoAssignPanel(Racer(4)), 0) << "waiting";
}

TEST_F(Race, TheGardenPadTaskCopiesTheTwoPadsAndLeavesPlayersThreeAndFourEmpty) {
    // The pads and the menu word are globals that other tests read too, so they are kept here and
    // put back at the end.
    const PadState kept[2] = {PadStates[0], PadStates[1]};
    const std::uint32_t keptMenu = MenuPressed[1];
    // Filled with 7 so that the clearing done by AL_JoyInputCreate can be seen. The three fields
    // are then joined with OR, which is 0 only when all of them are.
    for (GardenPadRow& row : AL_GardenPad) row = {7, 7, 7};
    Task* task = AL_JoyInputCreate();
    ASSERT_NE(task, nullptr);
    for (const GardenPadRow& row : AL_GardenPad) EXPECT_EQ(row.held | row.pressed | row.menu, 0u) << "cleared";
    PadStates[0].held = 0x4;
    PadStates[0].pressed = 0x4;
    PadStates[1].pressed = 0x2;
    MenuPressed[1] = 0x20;
    task->exec(task);
    EXPECT_EQ(AL_GardenPad[0].held, 0x4u);
    EXPECT_EQ(AL_GardenPad[0].pressed, 0x4u);
    EXPECT_EQ(AL_GardenPad[1].pressed, 0x2u);
    EXPECT_EQ(AL_GardenPad[1].menu, 0x20u);
    for (int player = 2; player < 4; ++player)
        EXPECT_EQ(AL_GardenPad[player].held | AL_GardenPad[player].pressed | AL_GardenPad[player].menu, 0u);
    PadStates[0] = kept[0];
    PadStates[1] = kept[1];
    MenuPressed[1] = keptMenu;
    // Run once more after the pads are restored, so that the garden's copy does not go on holding
    // this test's presses.
    task->exec(task);
    TaskFree(task);
}

TEST_F(Race, TheGuideRobotsRoleComesFromItsFirstAngle) {
    struct Case {
        std::int32_t angle;
        int role, row;
    };
    // The angle is not simply the role: 11 gives role 5, and the negative angles -1, -6 and -11
    // give 3, 4 and 5. The first motion row then depends on the role alone.
    const Case cases[] = {{0, 0, 0}, {4, 4, 2}, {11, 5, 3}, {-1, 3, 1}, {-6, 4, 2}, {-11, 5, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(ALO_RaceKibRole(c.angle), c.role) << c.angle;
        EXPECT_EQ(ALO_RaceKibFirstRow(c.role), c.row) << c.angle;
    }
    // The robot is made from the game data's model, with its props.
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    Task* robot = lumotest::Thing(2);
    // The angle has to be in place before the set-up, which takes the role from it.
    robot->work->rotation[0] = 11;
    ALO_RaceKibInit(robot);
    EXPECT_EQ(robot->work->mode, 5) << "the starter";
    // Called by hand to give up the copied model, so the same task can be set up again in another
    // role.
    robot->destructor(robot);
    // An idle robot changes its motion only on 60th frames.
    robot->work->rotation[0] = 0;
    ALO_RaceKibInit(robot);
    // Frames 1 to 59 must all leave the mode at 0. The assertion stops at the first change, with
    // the frame number.
    for (int f = 1; f < 60; ++f) {
        robot->exec(robot);
        ASSERT_EQ(robot->work->mode, 0) << f;
    }
    robot->destructor(robot);
    // The robot's model and props come from this data, so it is released after the robot has been
    // taken down.
    DataDllRelease();
}

TEST_F(Race, TheGuideRobotsPropsHangOnItsOwnCopysHands) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const KwObject* original = DataDllLookupBasicObject("object_race_kib_original_original");
    ASSERT_NE(original, nullptr);
    // The prop on a hand: the hand's first child that is not a node of the robot.
    const auto held = [](const KwObject* hand) -> const KwObject* { return hand ? hand->child : nullptr; };
    for (int role = 0; role < 6; ++role) {
        SCOPED_TRACE(role);
        const ALO_RaceKibProps& props = ALO_RaceKibPropTable[role];
        Task* robot = lumotest::Thing(2);
        robot->work->rotation[0] = role;
        ALO_RaceKibInit(robot);
        ASSERT_NE(ALO_RaceKibNode(robot, 8), nullptr) << "nine nodes";
        EXPECT_NE(ALO_RaceKibNode(robot, 0), original) << "a copy, not the shared tree";
        // Where the table names no prop, the hand must have no child at all. Otherwise the child
        // has to be the very object that the data gives for that name.
        EXPECT_EQ(held(ALO_RaceKibNode(robot, 6)), props.hand6 ? DataDllLookupBasicObject(props.hand6) : nullptr);
        EXPECT_EQ(held(ALO_RaceKibNode(robot, 8)), props.hand8 ? DataDllLookupBasicObject(props.hand8) : nullptr);
        robot->destructor(robot);
    }
    EXPECT_NE(ALO_RaceKibPropTable[5].hand6, nullptr) << "the starter holds the pistol";
    // The shared tree never carries a prop, while a robot stands or after it.
    Task* standing = lumotest::Thing(2);
    ALO_RaceKibInit(standing);
    const KwObject* flag = DataDllLookupBasicObject("object_race_obj_hata_hata");
    // A std::function, because the walk calls itself for the children, which a plain lambda could
    // not do by its own name. Siblings are followed in the loop, so the recursion goes only as
    // deep as the tree.
    const std::function<void(const KwObject*)> walk = [&](const KwObject* n) {
        for (; n; n = n->sibling) {
            EXPECT_NE(n->child, flag);
            EXPECT_NE(n->sibling, flag);
            if (n->child) walk(n->child);
        }
    };
    walk(original);
    standing->destructor(standing);
    DataDllRelease();
}

TEST_F(Race, ACarriedBorrowToyLetGoIsReplacedInItsSlot) {
    ALR_CurrentCourse = 8;
    ALO_RaceKarimonoCreateAll();
    Task* toy = ALO_RaceKariToys[1];
    ASSERT_NE(toy, nullptr);
    Task* pet = Racer(0);
    AL_HoldObject(toy, pet);
    // The toy learns that it is carried from the link to the pet, when its own exec runs.
    toy->exec(toy);
    EXPECT_EQ(toy->work->mode, 3) << "carried";
    ALW_Unlink(toy);
    // Finding the link gone, the toy marks itself to be freed and puts a new one in its place. The
    // old task's memory can still be read here, which the comparison of the two pointers relies
    // on.
    toy->exec(toy);
    EXPECT_EQ(toy->exec, &TaskMarkFree);
    Task* fresh = ALO_RaceKariToys[1];
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, toy);
    EXPECT_EQ(fresh->work->rotation[0], 1) << "the same slot";
    EXPECT_FLOAT_EQ(fresh->work->position.z, -164.0f);
    // The kind is the answer six times in ten.
    int right = 0;
    for (int i = 0; i < 1000; ++i) {
        Task* t = ALO_RaceKariToyCreate(2, nullptr, 0, nullptr);
        right += (t->work->id & 3) == ALO_RaceKarimonoAnswer;
        // Freed at once, so a thousand draws do not pile up as tasks.
        TaskFree(t);
    }
    // With 1,000 draws at 0.6 the spread is about 15.5, the square root of 240. The margin of 60
    // is nearly four times that, so chance alone will rarely break the test.
    EXPECT_NEAR(right, 600, 60);
}

TEST_F(Race, TheToyPresenterWaitsThenGrowsShowsAndShrinks) {
    Task* toy = ToyPresenterCreate(3, 0);
    ASSERT_NE(toy, nullptr);
    // The frames are counted across all the modes. The limit of 2,000 in the loops turns a stuck
    // mode into a failed check and not an endless loop.
    int frame = 0;
    while (toy->work->mode == 0 && frame < 2000) toy->exec(toy), ++frame;
    EXPECT_EQ(frame, 571);
    while (toy->work->mode == 1 && frame < 2000) toy->exec(toy), ++frame;
    // At 0.08 a frame, twelve steps reach 0.96 and the thirteenth passes 1.
    EXPECT_EQ(frame, 571 + 13) << "0.08 a frame up to full size";
    while (toy->work->mode == 2 && frame < 2000) toy->exec(toy), ++frame;
    while (toy->work->mode == 3 && frame < 2000) toy->exec(toy), ++frame;
    EXPECT_EQ(toy->work->mode, 4);
}

// Counts the tasks of one name over all levels. A task marked to be freed can still be linked in
// its list, so it is left out.
int Tasks(const char* name) {
    int n = 0;
    for (Task* head : TaskLevelHeads) {
        if (!head) continue;
        Task* t = head;
        do {
            if (t->name && std::string(t->name) == name && t->exec != &TaskMarkFree) ++n;
            t = t->next;
        } while (t && t != head);
    }
    return n;
}

TEST_F(Race, TheSurpriseBoxOpensHoldsAndShuts) {
    for (const bool pops : {false, true}) {
        lumotest::ResetGarden();
        Task* box = TaskCreateWithWork(2, "box", EmptyFunc, TaskWithWork | TaskWithExtraWork);
        ALO_RaceBoxInit(box);
        // Opened as a pet's bump opens it, the toy decided.
        box->work->mode = 2;
        // The extra work is read as 4-byte words: word 0 is the motion's frame as a float, word 5
        // the toy as an integer. Starting at 0 makes the opening take its full length.
        reinterpret_cast<float*>(box->extraWork)[0] = 0.0f;
        reinterpret_cast<std::int32_t*>(box->extraWork)[5] = pops ? 1 : 0;
        int frames = 0;
        while (box->work->mode == 2 && frames < 200) box->exec(box), ++frames;
        // At 0.3 a frame, 24 is reached after 80 steps. One frame either way is allowed, since 0.3
        // has no exact float form and the sum can land just short.
        EXPECT_NEAR(frames, 80, 1) << "0.3 a frame past the motion's frame 24";
        const int opened = frames;
        EXPECT_EQ(Tasks("AL_FieldExecutor"), pops ? 1 : 0) << "a field only with a popping toy";
        while (box->work->mode == 3 && frames < 400) box->exec(box), ++frames;
        EXPECT_EQ(frames - opened, 61) << "held open 61 frames";
        while (box->work->mode == 4 && frames < 1000) box->exec(box), ++frames;
        EXPECT_EQ(box->work->mode, 0) << "shut again";
    }
}

TEST_F(Race, ExtraTreesStandUnregistered) {
    AL_RaceTreeTableClear();
    std::vector<Task*> trees;
    for (int i = 0; i < 10; ++i) {
        Task* t = lumotest::Thing(2);
        ALO_RaceTreeInit(t);
        trees.push_back(t);
    }
    // Ten trees are set up but the table takes 8. The last two still exist as tasks and are simply
    // not entered.
    EXPECT_EQ(AL_RaceObjects.count, 8);
    // The eighth entry is the eighth tree made, so the table fills in order of creation and the
    // later trees do not push out an earlier one.
    EXPECT_EQ(AL_RaceObjects.entries[7].tree, trees[7]);
    // The table holds pointers to this test's tasks, so it is emptied before they go.
    AL_RaceTreeTableClear();
}

} // namespace
