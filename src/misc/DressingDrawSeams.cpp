// STAND-INS: see DressingDrawSeams.h.
#include "src/misc/DressingDrawSeams.h"
#include "src/score/Counters.h"

#include "src/main_gc/StageSeams.h"

#include <algorithm>
#include <set>

namespace dseam {

std::uint8_t OverlayVisible = 1;
float ScreenWidth = 640.0f, ScreenHeight = 480.0f;
float HudOffsetX = 0.0f, HudOffsetY = 0.0f;

namespace {
std::vector<DrawRecord> DressingLog;
std::vector<std::string> DressingArchives;
std::set<std::string> DressingMissing;
int DressingListsLive = 0;
int DressingPicturesLive = 0;
constexpr std::size_t DressingLogLimit = 100000; // a long run keeps the latest draws only
void DressingAppend(DrawRecord record) {
    if (DressingLog.size() >= DressingLogLimit) DressingLog.erase(DressingLog.begin(), DressingLog.begin() + DressingLogLimit / 2);
    DressingLog.push_back(std::move(record));
}
} // namespace

std::vector<DrawRecord>& DrawLog() { return DressingLog; }
void DrawLogClear() { DressingLog.clear(); }
std::vector<DrawRecord> DrawsOf(const std::string& prefix) {
    std::vector<DrawRecord> out;
    for (const auto& r : DressingLog)
        if (r.what.compare(0, prefix.size(), prefix) == 0) out.push_back(r);
    return out;
}

void Quad(const char* what, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth) {
    DrawRecord r;
    r.what = what;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    r.colour = colour;
    r.depth = depth;
    DressingAppend(std::move(r));
}
void Number(const char* what, std::int32_t value, float x, float y, float scale, std::uint32_t colour) {
    DrawRecord r;
    r.what = what;
    r.x0 = x, r.y0 = y, r.x1 = scale;
    r.colour = colour;
    r.value = value;
    DressingAppend(std::move(r));
}
void Text(const char* what, const std::string& text, float x, float y, std::uint32_t colour, float depth) {
    DrawRecord r;
    r.what = what;
    r.x0 = x, r.y0 = y;
    r.colour = colour;
    r.depth = depth;
    r.text = text;
    DressingAppend(std::move(r));
}

TexListToken* TexListMake(const std::string& archive) {
    DressingArchives.push_back(archive);
    if (DressingMissing.count(archive)) return nullptr;
    ++DressingListsLive;
    return new TexListToken{archive};
}
void TexListRelease(TexListToken* list) {
    if (!list) return;
    --DressingListsLive;
    delete list;
}
std::vector<std::string>& TexArchivesAsked() { return DressingArchives; }
int TexListsLive() { return DressingListsLive; }
void TexArchiveMissingSet(const std::string& archive) { DressingMissing.insert(archive); }

MsgPicture* MsgTexCreate(const std::string& text, int) {
    auto* picture = new MsgPicture{text, 0, 0};
    MsgTextMeasure(text, &picture->width, &picture->height);
    ++DressingPicturesLive;
    return picture;
}
void MsgTexFree(MsgPicture* picture) {
    if (!picture) return;
    --DressingPicturesLive;
    delete picture;
}
void MsgTextMeasure(const std::string& text, std::uint16_t* width, std::uint16_t* height) {
    std::size_t longest = 0, line = 0, lines = 1;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            line = 0;
        } else {
            longest = std::max(longest, ++line);
        }
    }
    if (width) *width = static_cast<std::uint16_t>(std::min<std::size_t>(8 * longest, 0xFFFF));
    if (height) *height = static_cast<std::uint16_t>(std::min<std::size_t>(16 * lines, 0xFFFF));
}
int MsgPicturesLive() { return DressingPicturesLive; }

void SubtitleOpen(const std::string& text, std::int32_t length, int) {
    DrawRecord r;
    r.what = "subtitle";
    r.text = text;
    r.value = length;
    r.y0 = 30.0f; // moved 30 units down
    DressingAppend(std::move(r));
}

void PlayTimeRead(std::int32_t* minutes, std::int32_t* seconds, std::int32_t* frames) {
    const std::uint32_t count = ClockFrameCount;
    *minutes = static_cast<std::int32_t>(count / 3600);
    *seconds = static_cast<std::int32_t>(count / 60 % 60);
    *frames = static_cast<std::int32_t>(count % 60);
}

} // namespace dseam
