// STAND-INS: see StageSeams.h. Each body is a placeholder until the owning
// subsystem's issue replaces its call sites and deletes it.
#include "src/main_gc/StageSeams.h"

#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

namespace sseam {

std::uint8_t SaveSubState = 0;
std::int32_t CardResult = -2;

void SaveMessageStep() {}
bool KindFourUnlocked() { return false; }

void PressStartDraw() {}

void InterpolationTablesBuild() {}



void EnemyTableReset() {}
void EnemyGroupClear() {}
void MinimalLoad() {}
void MinimalFree() {}
void SmallAnimalCountClear() {}

void TwoPlayerBannerDraw() {}
void ScreenTintSave() {}
void ScreenTintSet(int, int, int) {}
void ScreenTintRestore() {}

} // namespace sseam
