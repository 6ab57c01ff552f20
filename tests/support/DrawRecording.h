#pragma once
// The HUD's and the stage dressing's draw logs record only while a test asks:
// a fixture that reads them holds one of these, which turns both on for its
// lifetime and off (logs emptied) when it ends.
#include "src/misc/DressingDraw.h"
#include "src/score/Score.h"

namespace odytest {

class DrawRecording {
public:
    DrawRecording() {
        huddraw::DrawLogRecord(true);
        dressdraw::DrawLogRecord(true);
    }
    ~DrawRecording() {
        huddraw::DrawLogRecord(false);
        dressdraw::DrawLogRecord(false);
    }
    DrawRecording(const DrawRecording&) = delete;
    DrawRecording& operator=(const DrawRecording&) = delete;
};

} // namespace odytest
