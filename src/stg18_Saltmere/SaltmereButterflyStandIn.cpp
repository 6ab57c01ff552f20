// STAND-IN for stage 18's butterfly exec until stage 18's own objects are
// built: the least the two-player stage's butterflies need of it.
#include "src/stg18_Saltmere/SaltmereButterfly.h"

#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/set/SetObject.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/task/Task.h"

void ButterflyExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    for (ButterflyRecord* b = ButterflyListHead(task); b; b = b->next) ButterflyMove(b);
}
