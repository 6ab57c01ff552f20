#pragma once
// What the stage 05 tests share: the clean world of the stage-module tests, a
// player of any character standing at a point, and a placed object made from a
// row of the stage's list as the placement makes it.
#include "src/stg05_Gravick/Stage05.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <vector>

namespace stage05test {

// The stage-module world with the land's buffers, so walls, trains and
// gravestones can stand in the dynamic land.
class Stage05World : public ::testing::Test {
protected:
    void SetUp() override {
        stage42test::ResetWorld();
        LandBuffersAlloc();
    }
    void TearDown() override {
        stage42test::ResetWorld();
        LandBuffersFree();
    }
};

// Placements of stage 05's rows under the placement task (their statuses exist).
struct Placed {
    std::vector<SetEntry> entries;
    SetFile file = {};
    bool Start(const std::vector<SetEntry>& rows) {
        entries = rows;
        file = {static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(entries.size()), entries.data()};
        return SetObjectInit(&Stage05ObjectList, &file) == 1;
    }
};

// A task of the row's work flags with the placement's values, its init run once.
inline Task* MakeObject(int row, const TaskVector& at, std::int32_t rx = 0, std::int32_t ry = 0, std::int32_t rz = 0,
                        const TaskVector& scale = {0, 0, 0}) {
    const ObjectListRow& r = Stage05ObjectList.rows[row];
    Task* t = TaskCreateWithWork(r.level, r.name, r.init, r.workFlags);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    t->work->scale = scale;
    r.init(t);
    return t;
}

} // namespace stage05test
