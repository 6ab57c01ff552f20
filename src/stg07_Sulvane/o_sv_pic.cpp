// The mine's liftable pot: picked up, carried and thrown like the ornament on
// the hills, and its first lift may free a small animal.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/stg05_Gravick/Stage05.h"

namespace {

void SvPicDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::int32_t yOnly[3] = {0, w->rotation[1], 0};
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, yOnly);
    EpDrawModel(SulvaneModel(SvPic).drawn);
    kwPopMatrixStack();
}

} // namespace

void ObjectSvPic(Task* task) { LiftableObjectSetUp(task, SvPicDisplay); }
