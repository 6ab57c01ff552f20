// The lagoon's lens flares: the common flare, not drawn while screen 0 is in
// one of the enclosed areas (the reef, the deep and the inner basin).
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"

namespace {

void SaltmereLensFlareDisp(Task* task) {
    if (!SaltmereFlareShown(LandBlockMask[0])) return;
    const TaskWork* w = task->work;
    if ((w->rotation[0] & 1) && !LensFlareIsNearest(task)) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    LensFlareDraw(&at);
}

} // namespace

bool SaltmereFlareShown(std::uint32_t mask) {
    return !(mask & (SaltmereAreaReef | SaltmereAreaDeep | SaltmereAreaInner));
}

void ObjectSmLensFlare(Task* task) {
    LensFlareInit(task);
    task->displayOverFade = SaltmereLensFlareDisp;
}
