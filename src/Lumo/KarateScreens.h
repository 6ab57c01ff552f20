#pragma once
// The karate hall's two-dimensional screen: the match screen (top frame,
// opponent markers, gauges, bout timer, name plates), the signs of a bout
// (round, start, result, outcome labels, champion) and the parts of the
// selection screens (title band, caption panel, fade level, shade, menu list
// and rows). Every element is a child task of the flow with its exec and a
// display in the first extra pass (displayLate); it keeps its state in a view
// of its own TaskWork and talks to the flow only through KarateMainWork.
#include "src/Lumo/Karate.h"

#include "graphics/kw/KwSprite.h"

#include <cstddef>
#include <cstdint>

// ---- Frame tables and the screen texture list ----------------------------------------------------

inline constexpr int KarateMatchFrameCount = 45, KarateMenuFrameCount = 35, KarateDigitFrameCount = 10;
// Width, height, pivot, texture window (1/256 of a texture, our sheets are 256
// texels square), texture number in the karate screen list, draw flags.
extern const KwTexAnim KarateMatchFrames[KarateMatchFrameCount];
extern const KwTexAnim KarateMenuFrames[KarateMenuFrameCount];
extern const KwTexAnim KarateDigitFrames[KarateDigitFrameCount];
// Texture numbers of the karate screen list the tables point into.
enum : std::int16_t {
    KarateTexHudFrame = 0, KarateTexGauges = 1, KarateTexRoundE = 2, KarateTexRoundJ = 3, KarateTexTimer = 4,
    KarateTexSigns = 5, KarateTexLabels = 9, KarateTexChampion = 10, KarateTexMenu = 11, KarateTexPlates = 12,
};
// The global textures of the gauge bars (Japanese, other languages).
inline constexpr std::int32_t KarateGaugeTextureJ = 220042, KarateGaugeTextureE = 220047;

// Ordinary alpha blending (source alpha, inverse source alpha) for the screen's drawing.
void KarateScreenBlend();
// Draws a frame of a table at (x, y), scale (sx, sy), depth z with fade f as
// the sprite colour (frames without the colour flag ignore it).
void KarateDrawFrame(const KwTexAnim* table, int count, int frame, float x, float y, float sx, float sy, float z,
                     float fade = 1.0f);

// ---- Element state ----------------------------------------------------------------------------------

// The first bytes every view shares with TaskWork.
struct KarateViewHead {
    std::int8_t mode;
    std::uint8_t subMode, objectClass, id;
    std::uint16_t flags, timer;
};
static_assert(sizeof(KarateViewHead) == offsetof(TaskWork, rotation));

// A view of an element's TaskWork: it fits before the collision pointer, which stays null.
template <class View>
View* KarateViewOf(Task* task) {
    static_assert(sizeof(View) <= offsetof(TaskWork, collision), "an element's view fits its TaskWork");
    static_assert(alignof(View) <= alignof(TaskWork));
    return task && task->work ? TaskWorkView<View>(task->work) : nullptr;
}

struct KarateGaugeView {
    KarateViewHead head; // id: side
    const float* watched;
    float shown, start;
};
struct KarateRoundSignView {
    KarateViewHead head; // id: kind
    std::int32_t life, firstFrame;
    float left, right, step, fade, width;
};
struct KarateScaleFadeView { // start sign, result sign (id: first frame), champion sign
    KarateViewHead head;
    float scaleX, scaleY, fade, depth;
};
struct KarateNamePlateView {
    KarateViewHead head; // id: side
    Task* pet;
    float x, y;
};
struct KarateOutcomeLabelView {
    KarateViewHead head; // id: kind
    std::int32_t frame;
    float x, y, z, scale, fade;
};
struct KarateSlideView { // title band, caption panel (id: second caption), fade level
    KarateViewHead head;
    float x, speed, offset;
};
struct KarateShadeView {
    KarateViewHead head;
    std::int32_t level, step;
};
struct KarateMenuRow;
struct KarateMenuListView {
    KarateViewHead head; // id: list kind
    const KarateMenuRow* rows;
    std::int32_t count;
};
struct KarateMenuItemView {
    KarateViewHead head; // id: row index; flags 0x100 selected
    const KarateMenuRow* row;
    float offset, speed, start, scale;
    std::int32_t angle;
};
inline constexpr std::uint16_t KarateRowSelected = 0x100;

// The busy byte raised by a moving element (a knock-out's 2 or a time-up's 3
// already there stays for the flow to read), and the flow's signal (0 without a flow).
inline void KarateRaiseBusy() {
    if (KarateMain && KarateMain->busy == 0) KarateMain->busy = 1;
}
inline int KarateSignal() { return KarateMain ? KarateMain->signal : 0; }
// A new state of an element's machine (its sub-state starts again).
template <class View>
void KarateSetMode(View* v, int mode) {
    v->head.mode = static_cast<std::int8_t>(mode);
    v->head.subMode = 0;
}

// ---- Menu rows ---------------------------------------------------------------------------------------

struct KarateMenuRow {
    std::int8_t plate, label;
    std::uint8_t id; // 255 the back row
    std::int16_t width, height;
    float labelX, labelY, centreX, centreY;
};
static_assert(sizeof(KarateMenuRow) == 24);
extern const KarateMenuRow KarateTwoRowList[2];
extern const KarateMenuRow KarateFiveRowList[5];

// ---- Creators, execs and displays -------------------------------------------------------------------

// A child of the parent with a TaskWork, its exec, its display in the first
// extra pass and the empty destructor; null without a parent or a task.
Task* KarateElementCreate(Task* parent, TaskFunc exec, TaskFunc display);

void KarateHudFrameExec(Task* task);
void KarateHudFrameDisp(Task* task);
Task* KarateProgressCreate(Task* parent);
void KarateProgressExec(Task* task);
void KarateProgressDisp(Task* task);
Task* KarateUpperGaugeCreate(Task* parent, int side, const float* watched);
Task* KarateLowerGaugeCreate(Task* parent, int side, const float* watched);
void KarateGaugeExec(Task* task);
void KarateUpperGaugeDisp(Task* task);
void KarateLowerGaugeDisp(Task* task);
// The filled bar's length: shown / start x the full length (225 upper, 238 lower).
float KarateGaugeLength(const KarateGaugeView* view, float full);
void KarateTimerExec(Task* task);
void KarateTimerDisp(Task* task);
// True when the timer's digits show on this frame.
bool KarateTimerDigitsShown(int boutPhase, int seconds, std::uint32_t frameCounter);
Task* KarateNamePlateCreate(Task* parent, int side, Task* pet);
void KarateNamePlateExec(Task* task);
void KarateNamePlateDisp(Task* task);

Task* KarateRoundSignCreate(Task* parent, int round);
void KarateRoundSignExec(Task* task);
void KarateRoundSignDispJ(Task* task);
void KarateRoundSignDispE(Task* task);
Task* KarateStartSignCreate(Task* parent);
void KarateStartSignExec(Task* task);
void KarateStartSignDisp(Task* task);
void KarateResultSignExec(Task* task);
void KarateResultSignDisp(Task* task);
Task* KarateOutcomeLabelCreate(Task* parent, int kind, const float position[3], float scale);
void KarateOutcomeLabelExec(Task* task);
void KarateOutcomeLabelDisp(Task* task);
Task* KarateChampionSignCreate(Task* parent);
void KarateChampionSignExec(Task* task);
void KarateChampionSignDisp(Task* task);

void KarateMenuBandExec(Task* task);
void KarateMenuBandDisp(Task* task);
void KarateMenuPanelExec(Task* task);
void KarateMenuPanelDisp(Task* task);
void KarateMenuFadeExec(Task* task);
void KarateMenuShadeExec(Task* task);
void KarateMenuShadeDisp(Task* task);
Task* KarateMenuListCreate(Task* parent, int kind);
void KarateMenuListExec(Task* task);
Task* KarateMenuItemCreate(Task* list, int index, const KarateMenuRow* row, float startOffset);
void KarateMenuItemExec(Task* task);
void KarateMenuItemDisp(Task* task);

// True when the exec is one of the elements' (the flow's checks and tests).
bool KarateIsScreenElement(const Task* task);
