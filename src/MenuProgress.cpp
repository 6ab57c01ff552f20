// What the menus read of the game's progress (stories finished, the step a
// story resumes at, the stage records) and the clock of the card operations.
#include "src/FrontEndInternal.h"

#include "platform/runix/base/Clock.h"
#include "src/card/Card.h"
#include "src/misc/Misc.h"

#include <algorithm>

namespace {

double (*MenuClockOverride)() = nullptr;

} // namespace

double FrontEndClockMs() {
    if (MenuClockOverride) return MenuClockOverride();
    static Runix::Base::Clock clock;
    return clock.ElapsedMs();
}

void FrontEndSetClock(double (*clock)()) { MenuClockOverride = clock; }

// A story's end sets its award flag (6 hero, 7 dark, 8 last) at the next save,
// and the save carries it: that flag is the story's "cleared" mark.
bool MenuStoryCleared(int story) {
    if (story < 0 || story > 2) return false;
    return SaveBlockLive.awardFlags[6 + story] != 0;
}

// A kept step past the sequence's end would resume at no step at all.
int MenuStoryKeptStep(int story) {
    if (story < 0 || story > 2) return 0;
    const int last = std::max(StoryStepCount(story + 1) - 1, 0);
    return std::clamp<int>(SaveBlockLive.storyProgress[story], 0, last);
}

StageRecord* MenuStageRecord(int stage) {
    const int record = SaveRecordOfStage(stage, 0);
    if (record < 0 || record >= SaveStageRecordCount) return nullptr;
    return &SaveBlockLive.stages[record];
}
