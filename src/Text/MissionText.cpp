/*
 * Finds, loads and shows the mission line of a stage in a small window that opens from its centre.
 * MissionTextLoad must run first: it turns stage, mission and character into a file and entry, and
 * leaves the text picture and its size in shared globals. MissionTextShow then starts two tasks,
 * one drawing the frame and a displayer drawing badge and text. The displayer sets the lifetime:
 * after a fixed number of updates it frees the window and itself, and its destructor releases the
 * picture.
 */
#include "src/Text/MissionText.h"
#include "src/OBJECT/Object.h"
#include "platform/runix/base/ByteOrder.h"

#include "src/Text/SafeFormat.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/Misc.h"
#include "graphics/kw/KwWholeScreen.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/score/Score.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <cstring>
#include <vector>

EfMsgTex* MissionTextPicture = nullptr;
std::uint16_t MissionTextWidth = 16, MissionTextHeight = 16;

namespace {

constexpr std::size_t MissionFileCapacity = 65536;

// Turns a stage into its row of five mission texts. The six stages listed first use rows 0 to 5 of
// the EX file, and stages 0 to 5 use the same rows of the plain file, so a row means nothing
// without the file name. Stage 70 has rows for characters 2, 5 and 6 alone; any negative result
// makes MissionTextLocate report no text.
int MissionRowOf(int stage, int character) {
    switch (stage) {
    case 52: return 0;
    case 54: return 1;
    case 49: return 2;
    case 50: return 3;
    case 51: return 4;
    case 47: return 5;
    case 70:
        if (character == 2 || character == 6) return 19;
        if (character == 5) return 20;
        return -1;
    default: return stage;
    }
}

// The zero-ended entry `index` of an expanded message table, or empty when the entry is
// absent, has offset 0, or runs past the data.
std::string MissionEntry(const std::vector<std::uint8_t>& data, std::size_t size, int index) {
    const std::size_t at = 4 * static_cast<std::size_t>(index);
    // Index 37 reads bytes 148 to 151, so the table must hold at least 152 bytes. The negative
    // test comes first, so a wrapped `at` is never used.
    if (index < 0 || at + 4 > size) return {};
    const std::uint32_t offset = ReadBe32(data.data() + at);
    if (offset == 0 || offset >= size) return {};
    const void* end = std::memchr(data.data() + offset, 0, size - offset);
    if (!end) return {};
    return std::string(reinterpret_cast<const char*>(data.data() + offset),
                       static_cast<const std::uint8_t*>(end) - (data.data() + offset));
}

// The order right, left, bottom, top is also that of the brace initialiser in MissionWindowOpen;
// change them together.
struct MissionWindowWork {
    float right, left, bottom, top; // targets
    std::int32_t state;
    std::int32_t counter;
};

void MissionWindowExec(Task* task) {
    auto* w = reinterpret_cast<MissionWindowWork*>(task->userData.pointer);
    if (w && w->counter < 10) ++w->counter; // eases open in ten updates
}

// The frame as nine pieces of the first mission list: 8 x 8 corners (texture 1,
// mirrored per corner), edges (texture 2) and the centre (texture 0).
void MissionWindowFrame(float left, float top, float right, float bottom) {
    constexpr std::uint32_t white = 0xFFFFFFFFu;
    constexpr float depth = 0.9993f;
    KwTexList* list = &TitleMissionList1;
    const float l8 = left + 8, t8 = top + 8, r8 = right - 8, b8 = bottom - 8;
    dressdraw::Picture("mission.window.corner", list, 1, {0, 0, 1, 1}, left, top, l8, t8, white, depth, true);
    dressdraw::Picture("mission.window.corner", list, 1, {1, 0, 0, 1}, r8, top, right, t8, white, depth, true);
    dressdraw::Picture("mission.window.corner", list, 1, {0, 1, 1, 0}, left, b8, l8, bottom, white, depth, true);
    dressdraw::Picture("mission.window.corner", list, 1, {1, 1, 0, 0}, r8, b8, right, bottom, white, depth, true);
    dressdraw::Picture("mission.window.edge", list, 2, {0, 0, 1, 1}, l8, top, r8, t8, white, depth, true);
    dressdraw::Picture("mission.window.edge", list, 2, {0, 1, 1, 0}, l8, b8, r8, bottom, white, depth, true);
    dressdraw::Picture("mission.window.edge", list, 2, {0, 0, 1, 1}, left, t8, l8, b8, white, depth, true);
    dressdraw::Picture("mission.window.edge", list, 2, {1, 0, 0, 1}, r8, t8, right, b8, white, depth, true);
    dressdraw::Picture("mission.window", list, 0, dressdraw::kWholeTexture, l8, t8, r8, b8, white, depth, true);
}

void MissionWindowDisplay(Task* task) {
    auto* w = reinterpret_cast<MissionWindowWork*>(task->userData.pointer);
    if (!w || !OverlayVisible) return;
    // Scales the frame about its centre: with left 100, right 300 and counter 5, t is 0.5 and the
    // sides stand at 150 and 250.
    const float t = static_cast<float>(w->counter) / 10.0f;
    const float cx = (w->left + w->right) / 2, cy = (w->top + w->bottom) / 2;
    dressdraw::FogOff fog;
    const KwWholeScreen full(TwoPlayerMode != 0);
    MissionWindowFrame(cx + (w->left - cx) * t, cy + (w->top - cy) * t, cx + (w->right - cx) * t,
                       cy + (w->bottom - cy) * t);
}

void MissionWindowDestroy(Task* task) {
    delete reinterpret_cast<MissionWindowWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

struct MissionBadge {
    float left, top, right, bottom; // in the 256 x 256 pixels of texture 3
    // Width on screen, given apart from the cut, so a changed rectangle does not change the drawn
    // size.
    float width;
};
constexpr MissionBadge MissionBadges[5] = {
    {66, 98, 126, 126, 30}, {0, 0, 88, 28, 44}, {0, 34, 80, 62, 40}, {130, 0, 208, 28, 40}, {130, 34, 228, 62, 40}};

// Waits, shows, then closes. The timer runs on from mode 1 into mode 3 without a reset, so 135
// counts from the start. From a timer of zero, the 22nd update sets mode 2, which lets the text be
// drawn, the 137th sets mode 4 and the 138th frees both tasks.
void MissionDisplayerExec(Task* task) {
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        w->mode = 1;
        [[fallthrough]];
    case 1:
        if (w->timer++ > 20) w->mode = 2;
        break;
    case 2:
        w->mode = 3;
        [[fallthrough]];
    case 3:
        if (w->timer++ > 135) w->mode = 4;
        break;
    default:
        if (Task* window = reinterpret_cast<Task*>(task->userData.pointer)) TaskFree(window);
        task->userData.pointer = nullptr;
        TaskFree(task);
        break;
    }
}

void MissionDisplayerDisplay(Task* task) {
    TaskWork* w = task->work;
    if (!OverlayVisible || w->mode < 2 || w->mode > 4 || !MissionTextPicture) return;
    const KwWholeScreen full(TwoPlayerMode != 0);
    // scale.x carries the text width set by MissionTextShow: a width of 200 starts at 220, centred
    // on 320.
    const float x0 = 320.0f - w->scale.x / 2;
    float x1 = x0;
    KwTexList* list = &TitleMissionList1;
    if (!TwoPlayerMode) {
        // A mission number outside the five badges takes the first one, so the table is never read
        // out of range.
        const int m = MissionNumber >= 0 && MissionNumber < 5 ? MissionNumber : 0;
        const MissionBadge& b = MissionBadges[m];
        dressdraw::Picture("mission.badge", list, 3, dressdraw::AtlasRect(b.left, b.top, b.right, b.bottom), x0, 318,
                           x0 + b.width, 332, 0xFFFFFFFF, 0.9994f, true);
        x1 = x0 + b.width;
    }
    dressdraw::Picture("mission.piece63", list, 3, dressdraw::AtlasRect(0, 66, 126, 94), x1 + 4, 318, x1 + 4 + 63, 332,
                       0xFFFFFFFF, 0.9994f, true);
    dressdraw::Picture("mission.piece29", list, 3, dressdraw::AtlasRect(0, 96, 58, 124), x1 + 4 + 63, 318,
                       x1 + 4 + 63 + 29, 332, 0xFFFFFFFF, 0.9994f, true);
    EfMsgTexDrawAs("mission.shade", MissionTextPicture, x0 + 2, 340, 0xFF000040, 0.9994f);
    EfMsgTexDrawAs("mission.text", MissionTextPicture, x0, 338, 0xFFE0E0E0, 0.9995f);
}

// Ties the picture to the displayer, so it is released when that task is destroyed.
void MissionDisplayerDestroy(Task*) { MissionTextFree(); }

} // namespace

// Stage 52, mission 3, language 1 with keyboardPrompts nonzero gives "Message/EX_MISSIONE.PRS",
// row 0, index 3. A stage without a row or a mission outside 0 to 4 returns a place with valid
// false and no file name.
MissionTextPlace MissionTextLocate(int stage, int mission, int language, int keyboardPrompts, int character) {
    MissionTextPlace place;
    const int row = MissionRowOf(stage, character);
    if (row < 0 || mission < 0 || mission > 4) return place;
    static const char letters[] = {'J', 'E', 'F', 'S', 'G', 'I'};
    const char letter = letters[language >= 0 && language < 6 ? language : 1];
    // Must name the same stages as the cases of MissionRowOf with rows 0 to 5; otherwise a row is
    // looked up in the wrong file.
    const bool ex = stage == 47 || stage == 49 || stage == 50 || stage == 51 || stage == 52 || stage == 54;
    place.file = std::string(keyboardPrompts ? "Message/" : "MessageK/") + (ex ? "EX_MISSION" : "MISSION") + letter + ".PRS";
    place.row = row;
    place.index = row * 5 + mission;
    place.valid = true;
    return place;
}

// Each early return leaves the picture and its size as they were.
void MissionTextLoad() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage >= 61 && stage != 70) return;
    if (TwoPlayerMode && TwoPlayerKind != 1) return;
    const MissionTextPlace place =
        MissionTextLocate(stage, MissionNumber, TextLanguage, KeyboardPrompts, PlayerCharacter[0]);
    if (!place.valid) return;
    std::vector<std::uint8_t> data(MissionFileCapacity);
    std::size_t size = 0;
    if (PrsLoadTo(place.file.c_str(), data.data(), data.size(), &size) != 0) return;
    if (size == 0) {
        RuntimeDiagnostic("mission text file %s expands to nothing; no mission text\n", place.file.c_str());
        return;
    }
    std::string text = MissionEntry(data, size, place.index);
    if (text.empty()) return;
    // In one player mode the text of mission 3 holds a time limit. Stage 70 uses 5:00; other
    // stages ask TimeLimitRow and fall back to 1:00.
    if (!TwoPlayerMode && MissionNumber == 3) {
        int minutes = 1, seconds = 0;
        if (stage == 70) {
            minutes = 5;
        } else if (!TimeLimitRow(place.row, &minutes, &seconds)) {
            minutes = 1;
            seconds = 0;
        }
        // The text is a format with two integers; anything else is not formatted.
        auto formatted = SafeFormat(text.c_str(), {{'i', minutes}, {'i', seconds}});
        if (!formatted) {
            RuntimeDiagnostic("mission text %d is not a time-limit format; shown as it stands\n", place.index);
        } else {
            text = std::move(*formatted);
        }
    }
    // A picture still held is kept, so a second load without MissionTextFree goes on showing the
    // old text. The measuring below therefore takes the picture's own text when there is one.
    if (!MissionTextPicture) MissionTextPicture = EfMsgTexCreate(text, TextLanguage);
    MissionTextWidth = MissionTextHeight = 16;
    EfMsgTextMeasure(MissionTextPicture ? MissionTextPicture->text : text, nullptr, TextLanguage, &MissionTextWidth,
                          &MissionTextHeight);
}

Task* MissionWindowOpen(float right, float left, float bottom, float top) {
    Task* task = TaskCreate(0, MissionWindowExec, "MissionWindow");
    if (!task) return nullptr;
    task->userData.pointer = new MissionWindowWork{right, left, bottom, top, 4, 0};
    task->destructor = MissionWindowDestroy;
    task->displayOverFade = MissionWindowDisplay;
    return task;
}

void MissionTextShow() {
    if (!MissionTextPicture) return;
    const float w = MissionTextWidth, h = MissionTextHeight;
    // A text 200 wide and 28 high gives a window from 204 to 436 across and from 308 to 376 down.
    Task* window = MissionWindowOpen(320 + w / 2 + 16, 320 - w / 2 - 16, h + 348, 308);
    Task* task = TaskCreateWithWork(0, "MissionMessageDisplayerExecutor", MissionDisplayerExec, TaskWithWork);
    if (!task) {
        // The displayer is what closes the window, so without one it must be freed here.
        if (window) TaskFree(window);
        return;
    }
    task->displayOverFade = MissionDisplayerDisplay;
    task->destructor = MissionDisplayerDestroy;
    EfMsgTextMeasure(MissionTextPicture->text, nullptr, TextLanguage, &MissionTextWidth, &MissionTextHeight);
    // May be null: the text is then shown without a frame.
    task->userData.pointer = window;
    task->work->scale.x = MissionTextWidth;
    task->work->scale.y = MissionTextHeight;
}

void MissionTextFree() {
    if (!MissionTextPicture) return;
    EfMsgTexFree(MissionTextPicture);
    MissionTextPicture = nullptr;
}
