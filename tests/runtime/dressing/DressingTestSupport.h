#pragma once
// Shared set-up of the stage-dressing tests: the stage flow reset, the draw log
// cleared and the dressing state back to its start.
#include "tests/runtime/main_gc/FlowTestSupport.h"

#include "src/Text/MissionText.h"
#include "src/misc/DressingDrawSeams.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/Story.h"
#include "src/misc/TitleCard.h"

#include <gtest/gtest.h>

namespace dressingtest {

inline void ResetDressing() {
    flowtest::ResetFlow();
    MissionTextFree();
    MiniEventReset();
    StoryReset();
    dseam::DrawLogClear();
    dseam::TexArchivesAsked().clear();
    dseam::OverlayVisible = 1;
    TextLanguage = 1;
    KeyboardPrompts = 1;
}

class Dressing : public ::testing::Test {
protected:
    void SetUp() override { ResetDressing(); }
    void TearDown() override { ResetDressing(); }
    // One logic update and one drawing of every task level.
    static void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            TaskRunLevels();
            TaskDisplayAll();
            MemDeferredRelease(0);
        }
    }
};

} // namespace dressingtest
