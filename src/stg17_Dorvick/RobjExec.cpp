/*
 * Runs table-driven decorations: range test first, then the row's hook or plain collision
 * registration.
 */
#include "src/stg17_Dorvick/RobjExec.h"

#include "src/set/SetObject.h"

#include <cmath>

const DecorRow* DecorRowOf(const Task* task) {
    const DecorTable* table = DecorTableOf(task);
    if (!table || !table->rows || table->count <= 0 || !task->work) return nullptr;
    const float x = task->work->scale.x;
    // Bounds are tested before the cast, so it only sees values that fit: of ten rows, 3.7 picks
    // row 3 and 12 picks row 9.
    int row = std::isnan(x) || x < 0.0f ? 0 : (x >= static_cast<float>(table->count) ? table->count - 1
                                                                                      : static_cast<int>(x));
    return &table->rows[row];
}

void RobjExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const DecorRow* row = DecorRowOf(task);
    if (row && row->hook) row->hook(task, task->work, row);
    else if (task->work && task->work->collision) ColliRegister(task);
}
