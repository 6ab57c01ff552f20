// The picture block: a carriable block with one of three pictures on it,
// built on the loose-object physics. It falls, bounces a little, is carried by
// the players and presses switches like any heavy object.
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/task/Task.h"

#include <cmath>

namespace {

// The three pictures; the stand-in blocks show each as a colour of its own.
KwTexList PicTexLists[3] = {};
GcColourModel PicModels[3];
bool PicModelsBuilt = false;

KwGcModel* PicModel(int picture) {
    if (!PicModelsBuilt) {
        PicModelsBuilt = true;
        const std::uint32_t colours[3] = {0xD04040FFu, 0x40B040FFu, 0x4060D0FFu};
        for (int i = 0; i < 3; ++i) PicModels[i].Box(-5, 0, -5, 5, 10, 5, colours[i]);
    }
    return &PicModels[picture].model;
}

} // namespace

int PicPictureIndex(float scaleX) {
    const double whole = std::trunc(static_cast<double>(scaleX));
    const auto value = (whole > -2147483648.0 && whole < 2147483648.0) ? static_cast<std::int32_t>(whole) : 0;
    return static_cast<int>(static_cast<std::uint32_t>(value) % 3u);
}

void PicDisplay(Task* task) {
    // A carried block hangs 2 lower than the loose one.
    const bool carried = task->work && (task->work->flags & ComObjCarried);
    kwPushMatrixStack();
    if (carried) kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2.0f, 0.0f);
    ComObjPhysDisplay(task);
    kwPopMatrixStack();
}

void PicInit(Task* task) {
    const int picture = PicPictureIndex(task->work->scale.x);
    ComObjPhysSetup(task, &PicTexLists[picture], PicModel(picture), 0x300, ComObjModeDespawn);
    if (TaskIsDying(task)) return;
    task->exec = ComObjPhysExecNoMark;
    task->display = PicDisplay;
}
