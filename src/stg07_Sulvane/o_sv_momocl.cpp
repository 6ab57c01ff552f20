// The mine's solid timbers: frame, lift, bar and two kinds of planks, each a
// drawn model and a land model. The water manager places its own shaft lift
// (work byte 1 set), which never despawns by distance and goes when the
// manager asks.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"

namespace {

void SvTimberExec(Task* task) {
    TaskWork* w = task->work;
    if (w->subMode == 0 && SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    SulvaneLandRetry(&work->land, task);
    SulvaneLandNearFlag(task, &work->land);
    if (SuimenRemovalMarked(task)) {
        w->flags &= static_cast<std::uint16_t>(~0x100u);
        TaskFree(task);
    }
}

void SvTimberDisplay(Task* task) {
    if (SulvaneScreenExcluded()) return;
    const SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(task->work->position, task->work->rotation);
    SulvaneDrawModel(SulvaneModel(work->model).drawn, work->bits);
    kwPopMatrixStack();
}

void SvTimberInit(Task* task, SulvaneModelId model, bool bits) {
    if (task->work->subMode == 0 && SulvaneOutOfRange(task)) return;
    SulvaneObjectWork* work = SulvaneWorkCreate(task, model, task->work->rotation);
    if (!work) return;
    work->bits = bits;
    task->display = SvTimberDisplay;
    task->exec = SvTimberExec;
}

} // namespace

void ObjectSvMiframe(Task* task) { SvTimberInit(task, SvTimberFrame, true); }
void ObjectSvMilift(Task* task) { SvTimberInit(task, SvTimberLift, true); }
void ObjectSvMibar(Task* task) { SvTimberInit(task, SvTimberBar, true); }
void ObjectSvMiwood(Task* task) { SvTimberInit(task, SvTimberWood, false); }
void ObjectSvMiwoody(Task* task) { SvTimberInit(task, SvTimberWoody, false); }
