#pragma once
// Table-driven decoration objects: one object-list entry stands for a
// catalogue of static pieces; the placement's scale x picks the row, the row
// gives the texture list, model, optional collision shapes, display and hook.
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/task/Task.h"

#include <cstdint>

struct DecorRow {
    std::uint32_t flags;  // 0x8 doubled shape set, 0x8000 model not drawn
    KwTexList* texList;
    KwObject* object;
    CollisionShape* shapes;  // or null
    std::int32_t shapeCount;
    TaskFunc display;        // or null
    void (*hook)(Task* task, TaskWork* work, const DecorRow* row);  // or null
    std::uint32_t shapeCapacity;  // entries the shapes array holds (0: shapeCount)
    std::uint32_t spare[2];
};
enum : std::uint32_t { DecorDoubledShapes = 0x8, DecorNotDrawn = 0x8000 };

struct DecorTable {
    const DecorRow* rows;
    std::int32_t count;
};

// The table kept in the task's second work slot (null when none).
inline const DecorTable* DecorTableOf(const Task* task) {
    return task ? reinterpret_cast<const DecorTable*>(task->velocityWork) : nullptr;
}
// The row of a task's table picked by trunc(scale x), clamped into the table
// (a value that is not a number picks row 0); null without a table or rows.
const DecorRow* DecorRowOf(const Task* task);

// The shared exec: the range test (placement range, 168100 without one), then
// the row's hook, or the collision registered when the task has one.
void RobjExec(Task* task);
