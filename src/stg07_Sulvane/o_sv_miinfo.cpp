// The mine's signboard: solid, showing one of three pictures chosen by its placement.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"

#include <cmath>

namespace {

// The three pictures' colours on the panel (the panel model is the stage's).
constexpr std::uint32_t SvPictureColours[3] = {0xE0E0C0FFu, 0x80C0E0FFu, 0xE08060FFu};

void SvBoardExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    SulvaneLandRetry(&work->land, task);
    SulvaneLandNearFlag(task, &work->land);
}

void SvBoardDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->rotation);
    EpDrawModelColor(SulvaneModel(SvBoardPanel).drawn, SvPictureColours[MiinfoPicture(task)]);
    EpDrawModel(SulvaneModel(SvBoard).drawn);
    kwPopMatrixStack();
}

} // namespace

int MiinfoPicture(const Task* task) {
    const float s = std::fabs(task->work->scale.x);
    return static_cast<int>(static_cast<std::int64_t>(s) % 3);
}

void ObjectSvMiinfo(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    if (!SulvaneWorkCreate(task, SvBoard, task->work->rotation)) return;
    task->display = SvBoardDisplay;
    task->exec = SvBoardExec;
}
