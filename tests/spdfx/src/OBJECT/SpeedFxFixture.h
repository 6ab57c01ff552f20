#pragma once
// Speed-family members (and hunters) loaded as a stage loads them on the
// sample tree, with the speed effects' library connected; helpers that run an
// effect task's exec until it frees itself and find the tasks by their exec.
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "src/OBJECT/SpeedFx.h"

#include <vector>

namespace spdfxtest {

class SpeedFxFixture : public tavikttest::TavikFixture {
protected:
    void SetUp() override {
        TavikFixture::SetUp();
        SpeedEffectsConnect();
        TwoPlayerMode = 0;
    }
    void TearDown() override {
        TavikFixture::TearDown();
        SpeedEffectHooks = {};
    }
    // The exec's updates until the task marks itself free (at most `limit`);
    // the task is freed after.
    static int UpdatesToEnd(Task* task, int limit = 200) {
        int updates = 0;
        while (task->exec != TaskFree && updates < limit) {
            task->exec(task);
            ++updates;
        }
        TaskFree(task);
        return updates;
    }
    // The live tasks of a level running the exec (or drawn late with the draw).
    static std::vector<Task*> Running(int level, TaskFunc exec) {
        std::vector<Task*> out;
        Task* const head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == exec) out.push_back(t);
        return out;
    }
    static Task* Newest(int level, TaskFunc exec) {
        const std::vector<Task*> all = Running(level, exec);
        return all.empty() ? nullptr : all.back();
    }
    // Places the loaded player's body and effect points.
    void PlaceAt(const KwVector& at) {
        w_->position = {at.x, at.y, at.z};
        if (w_->collision && w_->collision->shapeCount > 0) w_->collision->shapes[0].centre = {at.x, at.y + 5, at.z};
        tw_->bodyPoints[6] = {at.x, at.y + 5, at.z};
    }
};

} // namespace spdfxtest
