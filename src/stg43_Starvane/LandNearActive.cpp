/*
 * Marks a land piece active or inactive by the players' distance on each run, and leaves its work
 * alone once the range check has taken the object away.
 */
#include "src/stg43_Starvane/LandNearActive.h"

#include "graphics/kw/KwMatrix.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

namespace {
constexpr std::uint16_t LandActiveFlag = 0x100;
constexpr float LandNearRadius = 80.0f;
} // namespace

void LandNearActiveExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, LandNearRadius)) w->flags |= LandActiveFlag;
    else w->flags &= static_cast<std::uint16_t>(~LandActiveFlag);
}
