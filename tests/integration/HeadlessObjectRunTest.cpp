// The real game, headless, plays the sample stage with its placed loose
// objects (beside the ring lane): the runner (the speed family's lead) breaks
// the bottom crate of three with his ground combo, the two crates and the
// solid box above it drop 20 each, the crate frees an animal, the runner runs
// on from beyond the stack over the latch switch and catches the animal, at
// once or when he goes back to it (the animal counter shows 1).
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace headlessobjects {

// The demo record at which the lead's action button goes down for a short
// press: let go, it starts the combo dash that breaks the bottom crate.
constexpr int ComboAt = 42;

struct ObjectRun {
    static inline int frame = 0;
    static inline Task* crates[3] = {};
    static inline Task* box = nullptr;
    static inline float startY[4] = {};
    static inline float endY[4] = {};
    static inline bool broken = false;
    static inline int brokenAt = -1;
    static inline Task* animal = nullptr;
    static inline int caughtAt = -1;
    static inline int pressedAt = -1;
    static inline int animalsLoaded = 0;
    static inline int counted = -1;
    static inline bool done = false;

    static void Reset() {
        frame = 0;
        for (Task*& c : crates) c = nullptr;
        box = animal = nullptr;
        broken = false;
        brokenAt = caughtAt = pressedAt = -1;
        animalsLoaded = 0;
        counted = -1;
        done = false;
    }
    // The placed crates (lowest first) and the box, once the placement made them.
    static void FindStack() {
        if (crates[0]) return;
        std::vector<Task*> found;
        for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next) {
            if (t->exec == ContWoodExec) found.push_back(t);
            if (t->exec == SolidBoxExec) box = t;
        }
        if (found.size() != 3 || !box) return;
        std::sort(found.begin(), found.end(), [](Task* a, Task* b) { return a->work->position.y < b->work->position.y; });
        for (int i = 0; i < 3; ++i) {
            crates[i] = found[i];
            startY[i] = found[i]->work->position.y;
        }
        startY[3] = box->work->position.y;
    }
    // Whether the task still runs on its level (a broken crate's task ends).
    static bool Live(const Task* task, int level = 2) {
        for (Task* t = TaskLevelHeads[level]; t; t = t->next == TaskLevelHeads[level] ? nullptr : t->next)
            if (t == task) return true;
        return false;
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w) return;
        if (frame == 1) {
            const float start[3] = {-180.0f, 0.0f, -60.0f};
            PlayerPlace(0, start, 0);
            for (const MinimalSlot& s : MinimalSlots) animalsLoaded += s.model != nullptr;
        }
        FindStack();
        if (!crates[0]) return;
        if (!broken) {
            if (crates[0]->work->subMode != 0) {
                broken = true;
                brokenAt = frame;
            }
            return;
        }
        // The crates above must come down whole (a broken one's task is gone).
        if (!Live(crates[1]) || !Live(crates[2]) || !Live(box)) return;
        if (frame == brokenAt + 120) {
            for (int i = 1; i < 3; ++i) endY[i] = crates[i]->work->position.y;
            endY[3] = box->work->position.y;
            // The settled stack blocks the lane: the runner goes on from beyond it.
            const float beyond[3] = {-105.0f, 0.0f, -60.0f};
            PlayerPlace(0, beyond, 0);
        }
        if (!animal) {
            for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
                if (t->exec == Minimal_Exec) animal = t;
        }
        if (pressedAt < 0 && (SwitchTable[5] & SwitchOn)) pressedAt = frame;
        // The lead may catch the animal as it jumps out beside him, or later when he goes back to it.
        if (animal && caughtAt < 0 && animal->work->mode == 2) caughtAt = frame;
        if (animal && caughtAt < 0 && !Live(animal, 3)) {
            ADD_FAILURE() << "the animal went away uncaught at frame " << frame;
            animal = nullptr;
            done = true;
        }
        // Over the switch and once the animal can be caught, the runner goes back to it.
        if (animal && caughtAt < 0 && pressedAt >= 0 && frame > brokenAt + 120)
            w->position = {animal->work->position.x + 3.0f, animal->work->position.y, animal->work->position.z};
        if (caughtAt >= 0) {
            if (const MinimalCounter* c = MinimalCounterOf(MinimalCounterTasks[0])) counted = c->count;
            if (frame > caughtAt + 5 && pressedAt >= 0) done = true;
        }
    }
};

class HeadlessObjectRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        ObjectRun::Reset();
        // A run that quit inside a stage left its animal models loaded: the
        // count below is of this stage's own.
        MinimalFree();
        ObjectPhysicsConnect();  // as the program's start: the stage loads its animals
        samplestage::Stage::rings = true;
        samplestage::Stage::everyFrame = ObjectRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        MinimalFree();
        StageSubsystems.objectsStageStart = nullptr;
        StageSubsystems.objectsStageEnd = nullptr;
        StageHooks = {};
    }
};

TEST_F(HeadlessObjectRun, CrateBrokenStackDroppedAnimalCaughtSwitchPressed) {
    // The stick toward +x for the run along the lane, then let go.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 400; ++i) {
        DemoRecord r = {};
        r.strength1 = 1.0f;
        if (i >= ComboAt && i < ComboAt + 6) r.held[0] = PadB;
        if (i == ComboAt) r.pressed[0] = PadB;
        records.push_back(r);
    }
    records.resize(records.size() + 400);
    WriteDemo(records);
    for (const char* name : {"set0002_s.bin", "set0002_u.bin", "MINIMAL_PEN.PRS"}) {
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return ObjectRun::done; }, 1200));
    EXPECT_EQ(ObjectRun::animalsLoaded, 5) << "the stage start loaded its row's animal file into every slot";
    ASSERT_GE(ObjectRun::brokenAt, 0) << "the runner broke the bottom crate";
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(ObjectRun::endY[i], ObjectRun::startY[i] - 20.0f, 0.01f) << "level " << i;
    EXPECT_GE(ObjectRun::pressedAt, 0) << "the runner pressed the latch switch";
    ASSERT_GE(ObjectRun::caughtAt, 0) << "the freed animal was caught";
    EXPECT_EQ(ObjectRun::counted, 1) << "the animal counter shows the capture";
    EXPECT_EQ(MinimalCounterTasks[0], nullptr) << "the counter went with the stage";
}

} // namespace headlessobjects
