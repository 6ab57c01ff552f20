#pragma once
// The HUD's and the stage dressing's draws as logs a test reads. The game only
// offers a watch hook (DrawWatch of each); these logs set it while recording.
// A fixture that reads them holds a DrawRecording, which turns both on for its
// lifetime and off (logs emptied) when it ends.
#include "src/misc/DressingDraw.h"
#include "src/score/Score.h"

#include <string>
#include <utility>
#include <vector>

namespace dressdraw {

// Every draw made while recording since the last DrawLogClear.
inline std::vector<DrawRecord>& DrawLog() {
    static std::vector<DrawRecord> log;
    return log;
}
// Names of every archive asked for while recording since the last clear.
inline std::vector<std::string>& ArchivesAsked() {
    static std::vector<std::string> archives;
    return archives;
}
inline void DrawLogClear() { DrawLog().clear(); }
// Turns recording on or off (off also empties the log and the archive names and
// gives their memory back).
inline void DrawLogRecord(bool on) {
    if (on) {
        DrawWatch = {[](DrawRecord&& record) { DrawLog().push_back(std::move(record)); },
                     [](const char* archive) { ArchivesAsked().emplace_back(archive); }};
        return;
    }
    DrawWatch = {};
    std::vector<DrawRecord>().swap(DrawLog());
    std::vector<std::string>().swap(ArchivesAsked());
}
inline bool DrawLogRecording() { return DrawWatch.drawn != nullptr; }
// The records whose `what` begins with prefix.
inline std::vector<DrawRecord> DrawsOf(const std::string& prefix) {
    std::vector<DrawRecord> out;
    for (const auto& r : DrawLog())
        if (r.what.compare(0, prefix.size(), prefix) == 0) out.push_back(r);
    return out;
}

} // namespace dressdraw

namespace huddraw {

// Every draw made while recording since the last DrawLogClear.
inline std::vector<DrawRecord> DrawLog;
inline void DrawLogClear() { DrawLog.clear(); }
// Turns recording on or off (off also empties the log and gives its memory back).
inline void DrawLogRecord(bool on) {
    if (on) {
        DrawWatch = {[](const DrawRecord& record) { DrawLog.push_back(record); }};
        return;
    }
    DrawWatch = {};
    std::vector<DrawRecord>().swap(DrawLog);
}
inline bool DrawLogRecording() { return DrawWatch.drawn != nullptr; }

} // namespace huddraw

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
