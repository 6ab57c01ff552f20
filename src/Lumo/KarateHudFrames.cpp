// The karate screen's frame tables (the match screen and its signs, the
// selection screens, the timer's digits) laid over our sheets of the karate
// screen list, the one drawing step every element goes through, and the
// creation of an element under the flow.
#include "src/Lumo/KarateScreens.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"

#include <cstring>

namespace {

constexpr std::int16_t Colour = 0x02, Mirror = 0x04, Clear = 0x60;

constexpr KwTexAnim F(int w, int h, int px, int py, int l, int t, int r, int b, int tex, int flags) {
    return {static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(px),
            static_cast<std::int16_t>(py), static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
            static_cast<std::int16_t>(r), static_cast<std::int16_t>(b), static_cast<std::int16_t>(tex),
            static_cast<std::int16_t>(flags)};
}
// A frame whose window is its own size at (l, t).
constexpr KwTexAnim W(int w, int h, int l, int t, int tex, int flags, int px = 0, int py = 0) {
    return F(w, h, px, py, l, t, l + w, t + h, tex, flags);
}
constexpr KwTexAnim Unused() { return F(0, 0, 0, 0, 0, 0, 0, 0, 0, Clear); }

constexpr int Hud = KarateTexHudFrame, Gauge = KarateTexGauges, RoundE = KarateTexRoundE, RoundJ = KarateTexRoundJ,
              Timer = KarateTexTimer, Signs = KarateTexSigns, Labels = KarateTexLabels, Champ = KarateTexChampion,
              Menu = KarateTexMenu, Plates = KarateTexPlates;
constexpr int CJ = Colour | Clear; // coloured and translucent

} // namespace

const KwTexAnim KarateMatchFrames[KarateMatchFrameCount] = {
    W(88, 88, 0, 0, Timer, Clear),
    // The top frame: 1-3 are 6-4 mirrored.
    W(12, 104, 52, 0, Hud, Clear | Mirror), W(244, 104, 0, 104, Hud, Clear | Mirror),
    W(52, 104, 0, 0, Hud, Clear | Mirror), W(52, 104, 0, 0, Hud, Clear), W(244, 104, 0, 104, Hud, Clear),
    W(12, 104, 52, 0, Hud, Clear),
    // Upper gauge frame.
    W(16, 24, 0, 0, Gauge, Clear), W(215, 24, 16, 0, Gauge, Clear), W(16, 24, 231, 0, Gauge, Clear),
    // Lower gauge frame, its background and label, the opponent markers.
    W(9, 24, 0, 24, Gauge, Clear), W(14, 24, 9, 24, Gauge, Clear), W(21, 24, 23, 24, Gauge, Clear),
    W(64, 24, 44, 24, Gauge, Clear), W(21, 24, 108, 24, Gauge, Clear), W(14, 24, 129, 24, Gauge, Clear),
    W(9, 24, 143, 24, Gauge, Clear), W(235, 16, 0, 48, Gauge, 0), W(72, 24, 0, 64, Gauge, Clear, 0, 1),
    W(24, 24, 80, 64, Gauge, Clear), W(24, 24, 104, 64, Gauge, Clear),
    // Round sign, Japanese pieces 21-27.
    W(80, 80, 0, 0, RoundJ, CJ), W(80, 80, 80, 0, RoundJ, CJ), W(80, 80, 160, 0, RoundJ, CJ),
    W(80, 80, 0, 80, RoundJ, CJ), W(144, 80, 80, 80, RoundJ, CJ), W(80, 80, 0, 160, RoundJ, CJ),
    W(144, 80, 80, 160, RoundJ, CJ),
    // Start sign, knock-out or ring-out halves, time-up halves.
    W(256, 96, 0, 0, Signs, CJ, 128, 48), W(256, 80, 0, 96, Signs, CJ, 168, 40),
    W(80, 80, 0, 0, Labels, CJ, -88, 40), W(24, 80, 0, 176, Signs, CJ, 96, 40),
    W(168, 80, 24, 176, Signs, CJ, 72, 40),
    // Round sign, other languages: 33-35 the numbers, 36 the word, 39-40 the last rounds.
    W(80, 80, 0, 80, RoundE, CJ), W(80, 80, 80, 80, RoundE, CJ), W(80, 80, 160, 80, RoundE, CJ),
    W(184, 80, 0, 0, RoundE, CJ), Unused(), Unused(), W(88, 80, 0, 160, RoundE, CJ),
    W(128, 80, 88, 160, RoundE, CJ),
    // Outcome labels and the champion sign.
    W(152, 80, 80, 0, Labels, CJ, 76, 40), W(152, 80, 80, 80, Labels, CJ, 76, 40),
    W(256, 64, 0, 160, Labels, Clear, 128, 32), W(256, 64, 0, 0, Champ, Clear, 128, 32),
};

const KwTexAnim KarateMenuFrames[KarateMenuFrameCount] = {
    // Title band: a tile (its window twice its width), the end cap, the caption.
    F(36, 52, 0, 0, 0, 0, 72, 52, Menu, Clear), W(24, 76, 72, 0, Menu, Clear), W(256, 40, 0, 76, Menu, Clear),
    // Caption panel: a tile (window twice its width), the end cap, the captions.
    F(8, 36, 0, 0, 0, 116, 16, 152, Menu, Clear), W(20, 68, 16, 116, Menu, Clear),
    W(104, 24, 40, 116, Menu, Clear, 0, 1), W(80, 24, 40, 140, Menu, Clear), W(80, 24, 120, 140, Menu, Clear),
    W(96, 24, 40, 164, Menu, Clear),
    // 9-12 are not drawn by these screens.
    F(0, 0, 0, 0, 0, 0, 0, 0, Plates, CJ), F(0, 0, 0, 0, 0, 0, 0, 0, Plates, CJ),
    F(0, 0, 0, 0, 0, 0, 0, 0, Plates, CJ), F(0, 0, 0, 0, 0, 0, 0, 0, Plates, CJ),
    W(256, 40, 0, 188, Menu, Clear), Unused(),
    // Long plate: left end, three middle pieces, right end.
    W(20, 52, 0, 0, Plates, CJ), W(20, 52, 20, 0, Plates, CJ), W(20, 52, 40, 0, Plates, CJ),
    W(20, 52, 60, 0, Plates, CJ), W(20, 52, 80, 0, Plates, CJ),
    W(88, 24, 0, 228, Menu, Clear),
    // Small plate, course plate, course labels.
    W(12, 36, 0, 52, Plates, CJ), W(96, 36, 12, 52, Plates, CJ), W(12, 36, 108, 52, Plates, CJ),
    W(16, 44, 0, 88, Plates, CJ), W(144, 44, 16, 88, Plates, CJ), W(16, 44, 160, 88, Plates, CJ),
    W(128, 28, 0, 164, Plates, Clear), W(128, 28, 128, 164, Plates, Clear), W(128, 28, 0, 192, Plates, Clear),
    W(128, 28, 128, 192, Plates, Clear),
    // Back plate and its label.
    W(12, 32, 0, 132, Plates, CJ), W(68, 32, 12, 132, Plates, CJ), W(12, 32, 80, 132, Plates, CJ),
    W(72, 20, 88, 228, Menu, Clear),
};

const KwTexAnim KarateDigitFrames[KarateDigitFrameCount] = {
    W(28, 40, 104, 176, Timer, Clear), W(28, 40, 134, 176, Timer, Clear), W(28, 40, 162, 176, Timer, Clear),
    W(28, 40, 191, 176, Timer, Clear), W(28, 40, 219, 176, Timer, Clear), W(28, 40, 104, 216, Timer, Clear),
    W(28, 40, 134, 216, Timer, Clear), W(28, 40, 163, 216, Timer, Clear), W(28, 40, 191, 216, Timer, Clear),
    W(28, 40, 221, 216, Timer, Clear),
};

void KarateScreenBlend() {
    constexpr std::uint32_t fields = (7u << 29) | (7u << 26);
    kwMaterialBlendWord = (kwMaterialBlendWord & ~fields) | (4u << 29) | (5u << 26);
}

void KarateDrawFrame(const KwTexAnim* table, int count, int frame, float x, float y, float sx, float sy, float z,
                     float fade) {
    KwTexList* list = KarateScreenTexList();
    if (!list || !table || frame < 0 || frame >= count || table[frame].width <= 0) return;
    KarateScreenBlend();
    // The fade is this draw's sprite colour only: what was set before comes back.
    float kept[4];
    std::memcpy(kept, kwConstantMaterialColour, sizeof kept);
    for (float& c : kwConstantMaterialColour) c = fade;
    KwSprite sprite = {};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = sx;
    sprite.scaleY = sy;
    sprite.texList = list;
    sprite.anim = const_cast<KwTexAnim*>(table); // the draw only reads the table
    kwDrawSprite2D(frame, &sprite, z, static_cast<std::uint16_t>(table[frame].attributes));
    std::memcpy(kwConstantMaterialColour, kept, sizeof kept);
}

Task* KarateElementCreate(Task* parent, TaskFunc exec, TaskFunc display) {
    Task* task = TaskCreateChild(TaskWithWork, exec, parent);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    // The fields every view lays over the rotation, position and scale start
    // at zero: each element sets what it uses.
    std::memset(task->work->rotation, 0, sizeof task->work->rotation);
    task->work->position = {};
    task->work->scale = {};
    task->display = EmptyFunc;
    task->displayLate = display;
    task->destructor = EmptyFunc;
    return task;
}

bool KarateIsScreenElement(const Task* task) {
    if (!task) return false;
    static const TaskFunc execs[] = {
        KarateHudFrameExec,     KarateProgressExec,     KarateGaugeExec,         KarateTimerExec,
        KarateNamePlateExec,    KarateRoundSignExec,    KarateStartSignExec,     KarateResultSignExec,
        KarateOutcomeLabelExec, KarateChampionSignExec, KarateMenuBandExec,      KarateMenuPanelExec,
        KarateMenuFadeExec,     KarateMenuShadeExec,    KarateMenuListExec,      KarateMenuItemExec,
    };
    for (TaskFunc f : execs)
        if (task->exec == f) return true;
    return false;
}
