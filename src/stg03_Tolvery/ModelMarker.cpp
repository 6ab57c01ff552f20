#include "src/stg03_Tolvery/ModelMarker.h"

#include "graphics/kw/KwMatrix.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/task/Task.h"

namespace {

// The shared model display with no model: the marker's frame is built on a
// pushed matrix and dropped again, nothing is drawn.
void ModelMarkerDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->rotation[0]) kwRotateMatrixX(kwGetCurrentMatrix(), w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    kwScaleCurrentMatrix(1.0f + w->scale.x, 1.0f + w->scale.y, 1.0f + w->scale.z);
    kwPopMatrixStack();
}

} // namespace

void MODMOD(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = ModelMarkerDisplay;
    task->destructor = EmptyFunc;
    task->work->timer = static_cast<std::uint16_t>(task->work->rotation[2] & 1);
}
