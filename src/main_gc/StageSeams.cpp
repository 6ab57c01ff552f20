// STAND-INS: see StageSeams.h. Each body is a placeholder until the owning
// subsystem's issue replaces its call sites and deletes it.
#include "src/main_gc/StageSeams.h"

#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

namespace sseam {

std::uint8_t KartFlag = 0;

void SaveMessageStep() {}

void EnemyTableReset() {}
void EnemyGroupClear() {}
void MinimalLoad() {}
void MinimalFree() {}
void SmallAnimalCountClear() {}

} // namespace sseam
