// The mine's fire statue under the water levels, and the liftable pot placed
// through the stage's list: held or not, and the animal of its first lift.
#include "tests/stg07/src/stg07_Sulvane/Stage07TestSupport.h"

#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/stg05_Gravick/Stage05.h"
#include "src/stg28_Tombrel/Pyramid.h"

namespace {

using stage07test::Object;
using stage07test::Player;
using stage07test::TasksNamed;

// Scans the list from row 0 and returns the first row whose name matches exactly, or -1. The
// compare is case-sensitive, so "FIRZIZ" and "firziz" are looked up as separate rows.
int Stage07Row(const char* name) {
    for (std::uint32_t i = 0; i < Stage07ObjectList.count; ++i)
        if (std::string(Stage07ObjectList.rows[i].name) == name) return static_cast<int>(i);
    return -1;
}

TEST(Stage07List, TheSharedObjectRowsPlaceTheRealObjects) {
    const struct {
        const char* name;
        TaskFunc init;
        std::uint8_t areas;
    } cases[] = {{"FIRZIZ", ObjectSvFirejizoo, TaskWithWork},
                 {"firziz", ObjectSvFirejizoo, TaskWithWork},
                 {"PIC", ObjectSvPic, TaskWithWork | TaskWithVelocityWork},
                 {"WSMMLS", AnimalSpotExec, TaskWithWork},
                 {"SGRING", SgRingExec, TaskWithWork}};
    for (const auto& c : cases) {
        const int row = Stage07Row(c.name);
        // The lookup's -1 would index in front of the rows, so a missing name has to stop the test
        // here.
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(Stage07ObjectList.rows[row].init, c.init) << c.name;
        EXPECT_EQ(Stage07ObjectList.rows[row].workFlags, c.areas) << c.name;
    }
}

class MineStatue : public stage07test::Stage07World {
protected:
    void SetUp() override {
        Stage07World::SetUp();
        // A fixed seed makes the random draws, and with them the frame counts below, the same on
        // each run.
        GameRandSeed(3);
        ASSERT_NE(Player(0, {0.0f, 0.0f, 100.0f}), nullptr);
    }
    // The basin at (0, 0): water at 120 at level 0, at -248 at level 2.
    Task* Statue(float x, float z) {
        Task* t = Object(ObjectSvFirejizoo, TaskWithWork, {x, 0.0f, z}, "FIRZIZ");
        // The init is called once by hand. From then on Run goes through statue->exec, so it
        // follows whatever function the statue has installed.
        ObjectSvFirejizoo(t);
        return t;
    }
    static int Puffs() { return static_cast<int>(TasksNamed(3, "JizooFireExec").size()); }
    // Steps the clock and the statue alone. The level-3 puff tasks it creates are not run in
    // between, so they stay listed for Puffs to count.
    static void Run(Task* statue, int frames) {
        for (int f = 0; f < frames; ++f) {
            ++ClockFrameCount;
            statue->exec(statue);
        }
    }
    // Frames until it burns with the lid open and the delay done (false: never).
    static bool UntilPuffing(Task* statue) {
        for (int f = 0; f < 400; ++f) {
            // Checked before a frame is run, so a statue that is already puffing costs no frame.
            // All three must hold together: burning (mode 1), mouth fully open, and the delay in
            // work->id run down to 0.
            if (statue->work->mode == 1 && FireStatueRecordOf(statue)->opening == FireStatueOpen && statue->work->id == 0)
                return true;
            Run(statue, 1);
        }
        return false;
    }
};

// The statue stands at y 0. At level 0 the basin's water is at 120, above it; at level 2 it is at
// -248, below it. The point (1000, 1000) lies outside all the water boxes, so the level has no
// effect there.
TEST_F(MineStatue, ItBurnsAtEveryLevelButPuffsOnlyWithItsMouthAboveTheWater) {
    const struct {
        int level;
        float x, z;
        bool puffs;
    } cases[] = {{0, 0.0f, 0.0f, false}, {2, 0.0f, 0.0f, true}, {0, 1000.0f, 1000.0f, true}};
    for (const auto& c : cases) {
        SuimenLevel = c.level;
        // The player moves along with the statue, so the distance of 100 is the same in each case
        // and only the water differs.
        PlayerTaskWorks[0]->position = {c.x, 0.0f, c.z + 100.0f};
        Task* statue = Statue(c.x, c.z);
        ASSERT_NE(FireStatueRecordOf(statue), nullptr);
        EXPECT_NE(statue->display, nullptr);
        ASSERT_TRUE(UntilPuffing(statue)) << "a statue placed under water lights and opens too";
        const int before = Puffs();
        Run(statue, 20);
        EXPECT_EQ(Puffs() > before, c.puffs) << "level " << c.level << " at " << c.x;
        // TasksNamed returns a vector of its own, so freeing the tasks does not disturb the walk
        // over the task ring.
        for (Task* p : TasksNamed(3, "JizooFireExec")) TaskFree(p);
        TaskFree(statue);
    }
}

// Flag 0x4 is the strike and mode 2 the state of being out. Relighting is refused while the head
// is under water, and a countdown that ended there is not taken up again when the water falls.
TEST_F(MineStatue, StruckWithItsHeadUnderWaterItStaysOutUntilStruckAgainAboveIt) {
    SuimenLevel = 0;
    Task* statue = Statue(0.0f, 0.0f);
    ASSERT_TRUE(UntilPuffing(statue));
    statue->work->flags |= 0x4;
    Run(statue, 1);
    EXPECT_EQ(statue->work->mode, 2);
    // 800 frames is well past the 310 that a strike above the water needs to relight, so the
    // countdown has surely ended.
    Run(statue, 800);
    EXPECT_EQ(statue->work->mode, 2) << "the countdown ran out under water";
    EXPECT_EQ(FireStatueRecordOf(statue)->opening, 0);
    // The water falls below its head: still out, until a new strike.
    SuimenLevel = 2;
    Run(statue, 800);
    EXPECT_EQ(statue->work->mode, 2);
    statue->work->flags |= 0x4;
    int frames = 0;
    // The cap of 1000 lets a statue that never relights fail the count below instead of hanging
    // the test.
    while (statue->work->mode != 1 && frames < 1000) {
        Run(statue, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 311) << "the strike's frame, 300 out, 10 for the mouth";
    TaskFree(statue);
}

class MinePot : public stage07test::Stage07World {
protected:
    // Animals freed by lifting each pot of the placements once, twice, ...
    int AnimalsFreed(std::int16_t byte, int placements, int lifts, bool velocityWork = true) {
        const std::uint16_t row = static_cast<std::uint16_t>(Stage07Row("PIC"));
        // One entry per pot, each carrying the byte in the last of its three angles, the same slot
        // that is written to rotation[2] below.
        std::vector<SetEntry> entries(placements, SetEntry{row, 0, 0, byte, {0, 0, 0}, {0, 0, 0}});
        SetFile file = {static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(entries.size()),
                        entries.data()};
        EXPECT_EQ(SetObjectInit(&Stage07ObjectList, &file), 1);
        int animals = 0;
        for (int i = 0; i < placements; ++i) {
            const std::uint8_t areas = velocityWork ? (TaskWithWork | TaskWithVelocityWork) : TaskWithWork;
            Task* t = TaskCreateWithWork(2, "PIC", ObjectSvPic, areas);
            // The pots are made by hand, so each is tied to its own row of the status table that
            // SetObjectInit has just filled.
            t->setStatus = &SetStatusTable[i];
            t->work->rotation[2] = byte;
            ObjectSvPic(t);
            for (int l = 0; l < lifts; ++l) {
                t->work->flags |= ComObjCarried;
                // The count is taken around the carried frame only, so animals left over from
                // earlier pots or lifts do not add to this one.
                const std::size_t before = TasksNamed(3, "Minimal_Exec").size();
                t->exec(t);
                animals += static_cast<int>(TasksNamed(3, "Minimal_Exec").size() - before);
                // The second frame runs without the carried flag, so the next round is a new lift
                // and not the same one held on.
                t->work->flags &= static_cast<std::uint16_t>(~ComObjCarried);
                t->exec(t);
            }
            TaskFree(t);
        }
        // The file points into the local vector, so the placement is taken down before both go out
        // of scope.
        SetObjectKill();
        return animals;
    }
};

TEST_F(MinePot, AHeldPotCollidesAndFreesAnAnimalOnlyOnItsFirstLiftByItsChance) {
    ASSERT_NE(Player(0, {0.0f, 0.0f, 10.0f}), nullptr);
    GameRandSeed(5);
    EXPECT_EQ(AnimalsFreed(0x0F, 20, 1), 0) << "no chance in the high nibble";
    EXPECT_EQ(AnimalsFreed(0xA0, 20, 1), 20) << "1.05: always";
    // Five pots lifted three times are 15 lifts, yet only 5 animals come out.
    EXPECT_EQ(AnimalsFreed(0xA0, 5, 3), 5) << "only the first lift of a placement";

    const struct {
        std::uint8_t areas;
        bool holdable;
    } cases[] = {{TaskWithWork | TaskWithVelocityWork, true}, {TaskWithWork, false}};
    for (const auto& c : cases) {
        Task* pot = Object(ObjectSvPic, c.areas, {0.0f, 0.0f, 0.0f}, "PIC");
        ObjectSvPic(pot);
        ASSERT_NE(pot->work->collision, nullptr) << "it collides either way";
        EXPECT_EQ(pot->work->collision->shapeCount, 3);
        // The velocity work area alone decides whether the pot can be held: with it the object
        // class is 10, without it the pot keeps its shapes but not that class.
        EXPECT_EQ(pot->work->objectClass == 10, c.holdable);
        EXPECT_EQ(pot->exec, PyramidExec);
        ASSERT_NE(pot->extraWork, nullptr);
        EXPECT_FLOAT_EQ(reinterpret_cast<ComObjWork*>(pot->extraWork)->groundBounce, 0.39f);
        TaskFree(pot);
    }
}

} // namespace
