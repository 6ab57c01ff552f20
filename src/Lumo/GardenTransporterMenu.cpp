// The transporter area's menus. The main menu offers two items: saying goodbye
// to the pet that came along, and going back. The goodbye menu shows the pet
// beside a goodbye window and, after two confirmations, lets the pet go for
// good. The menu master runs the current menu one step a frame; every window
// reports while it is still moving, and all of them close on the master's request.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwBackBuffer.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace petmind;

OdekakeMenuWork* OdekakeMenuWorkPtr = nullptr;

namespace {

// The menu pictures: 0 the title bar (bands: bar, end), 1 the title emblems and
// texts (bands: emblem 0, emblem 1, text 0, goodbye text), 2 the menu bar
// pieces (bands: plain, disabled, selected, chosen), 3 the item labels (bands:
// goodbye, goodbye disabled, back, back disabled), 4 the icons (halves), 5 the
// goodbye window's caption bar and caption (bands).
constexpr int FrameRow = 40, TileRow = 49, TypeBadgeRow = 51, TypeBadges = 10, SkillIconRow = 76;

constexpr OdekakeSpriteRow Band(std::uint32_t texture, int band, float width, float height, float left = 0.0f,
                                float right = 256.0f) {
    return {texture, width, height, left, 64.0f * static_cast<float>(band), right, 64.0f * static_cast<float>(band) + 63.0f, {0, 0}};
}
constexpr std::array<OdekakeSpriteRow, OdekakeSpriteRows> SpriteTable() {
    std::array<OdekakeSpriteRow, OdekakeSpriteRows> t{};
    for (int i = 0; i < 4; ++i) t[10 + i] = Band(3, i, 120.0f, 24.0f);
    t[15] = Band(5, 1, 120.0f, 22.0f);
    t[16] = Band(1, 0, 40.0f, 40.0f, 0.0f, 64.0f);
    t[17] = Band(1, 2, 200.0f, 28.0f);
    t[18] = Band(1, 1, 40.0f, 40.0f, 0.0f, 64.0f);
    t[19] = Band(1, 3, 200.0f, 28.0f);
    t[25] = Band(1, 3, 200.0f, 28.0f);
    t[26] = Band(0, 1, 24.0f, 56.0f, 0.0f, 96.0f);
    t[28] = Band(0, 0, 64.0f, 56.0f);
    t[33] = {4, 36.0f, 36.0f, 0.0f, 0.25f, 0.5f, 0.75f, {0, 0}};
    t[34] = {4, 36.0f, 36.0f, 0.5f, 0.25f, 1.0f, 0.75f, {0, 0}};
    for (int look = 0; look < 4; ++look) {
        t[64 + 3 * look] = Band(2, look, 12.0f, 44.0f, 0.0f, 48.0f);
        t[65 + 3 * look] = Band(2, look, 64.0f, 44.0f, 48.0f, 208.0f);
        t[66 + 3 * look] = Band(2, look, 12.0f, 44.0f, 208.0f, 256.0f);
    }
    t[82] = {4, 40.0f, 40.0f, 0.0f, 64.0f, 128.0f, 192.0f, {0, 0}};
    t[84] = Band(5, 0, 64.0f, 30.0f);
    // The windows' frame in nine pieces (corners, edges, body), 16 units thick.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const float cut[4] = {0.0f, 64.0f, 192.0f, 256.0f};
            t[FrameRow + 3 * r + c] = {6, 16.0f, 16.0f, cut[c], cut[r], cut[c + 1], cut[r + 1], {0, 0}};
        }
    // The background tile's two shades.
    t[TileRow] = {7, 230.0f, 230.0f, 0.0f, 0.0f, 256.0f, 127.0f, {0, 0}};
    t[TileRow + 1] = {7, 230.0f, 230.0f, 0.0f, 128.0f, 256.0f, 255.0f, {0, 0}};
    // Pet type badges and the five skill icons, one 16-texel cell each.
    const auto cell = [](int n, float size) {
        const float x = 64.0f * static_cast<float>(n % 4), y = 64.0f * static_cast<float>(n / 4);
        return OdekakeSpriteRow{8, size, size, x, y, x + 64.0f, y + 64.0f, {0, 0}};
    };
    for (int i = 0; i < TypeBadges; ++i) t[TypeBadgeRow + i] = cell(i, 28.0f);
    for (int i = 0; i < 5; ++i) t[SkillIconRow + i] = cell(10 + i, 22.0f);
    return t;
}

} // namespace

const std::array<OdekakeSpriteRow, OdekakeSpriteRows> OdekakeSpriteTable = SpriteTable();
std::int32_t OdekakeItemEnabled[2] = {0, 1};
Task* SayounaraWindowTask = nullptr;
Task* LumoParamWindowTask = nullptr;

namespace {

const char MenuSource[] = "Lumo\\al_odekake_menu";

void MenuSound(int id) { SeRequest(id, nullptr, 0, 0); }

void MenuMode(OdekakeMenuWork* w, int mode) {
    w->mode = mode;
    w->timer = w->secondTimer = 0;
}

bool PetInTransporter() { return OdekakePet.inTransporter && OdekakePet.record; }

// ---- Windows ------------------------------------------------------------------------------------------

enum WindowKind { TitleBar, MenuBar, GoodbyeWindow, ParamWindow };

struct OdekakeWindowWork {
    TaskWork head;          // mode, timer
    std::int32_t kind;      // WindowKind
    std::int32_t index;     // the title's kind, or the bar's item
    float x, y, alpha, width, highlight;
    std::int32_t unfold, delay, chosen;
    std::int32_t pulse;
    const std::int32_t* enabled;
    AL_MsgWin message;  // the goodbye window's text
    Task* pet;          // the parameter window's pet on show
    std::int32_t petShown;
};

// The parameter window's own copy of the pet in the transporter, standing in
// front of the camera beside the window.
void ShowPet(OdekakeWindowWork* w) {
    w->petShown = 1;
    if (!PetInTransporter()) return;
    const float screen[3] = {w->x + 76.0f, w->y - 56.0f, -30.0f};
    float at[3];
    AL_ScreenPosTo3D(screen, at);
    w->pet = CreateLumo(OdekakePet.record, 1, nullptr, at, static_cast<Angle>(-1820));
    if (PetWork* p = AL_PetWorkOf(w->pet)) p->flags &= ~(0x2u | 0x8u | 0x10u);
}
// Whether the task is still in a task ring: when the area ends, the pet may be
// freed before the window.
bool Alive(const Task* task) {
    for (Task* head : TaskLevelHeads) {
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t == task) return !TaskIsDying(t);
    }
    return false;
}
void HidePet(OdekakeWindowWork* w) {
    if (w->pet && Alive(w->pet)) TaskFree(w->pet);
    w->pet = nullptr;
}

OdekakeWindowWork* WindowOf(Task* task) { return task ? reinterpret_cast<OdekakeWindowWork*>(task->work) : nullptr; }

void WindowMode(OdekakeWindowWork* w, int mode) {
    w->head.mode = static_cast<std::uint8_t>(mode);
    w->head.timer = 0;
}

// An angle stepped back to 0 the short way round.
std::int32_t TowardZero(std::int32_t angle, std::int32_t step) {
    const std::int16_t a = static_cast<std::int16_t>(angle);
    if (a > step) return (a - step) & 0xFFFF;
    if (a < -step) return (a + step) & 0xFFFF;
    return 0;
}

bool Rise(float& v, float step, float top) {
    v = std::min(v + step, top);
    return v >= top;
}
bool Fall(float& v, float step) {
    v = std::max(v - step, 0.0f);
    return v <= 0.0f;
}

// Modes 6 to 8 close a menu bar or panel alike: wait out its delay, fade it,
// then narrow it to nothing.
void CloseStep(OdekakeWindowWork* w) {
    switch (w->head.mode) {
    case 6:
        if (w->head.timer++ > 80 - w->delay) WindowMode(w, 7);
        break;
    case 7:
        if (Fall(w->alpha, 0.08f)) WindowMode(w, 8);
        break;
    default:
        if (Fall(w->width, 20.0f)) WindowMode(w, 9);
        break;
    }
}

void TitleBarStep(Task* task, OdekakeWindowWork* w, OdekakeMenuWork* menu) {
    const int mode = w->head.mode;
    if (menu->closeRequest && mode < 7) WindowMode(w, 7);
    switch (w->head.mode) {
    case 0:
        if (w->head.timer++ > w->delay) WindowMode(w, 1);
        break;
    case 1:
        w->x += (88.0f - w->x) * 0.1f - 2.0f;
        if (w->x < 88.0f) {
            w->x = 88.0f;
            WindowMode(w, 2);
        }
        break;
    case 2:
        if (Rise(w->width, 0.1f, 1.0f)) WindowMode(w, 3);
        break;
    case 3:
        if (Rise(w->alpha, 0.05f, 1.0f)) WindowMode(w, 4);
        break;
    case 4: break;
    case 7:
        if (w->head.timer++ > 5) WindowMode(w, 8);
        break;
    case 8:
        if (Fall(w->alpha, 0.08f)) WindowMode(w, 9);
        break;
    case 9:
        if (Fall(w->width, 0.1f)) WindowMode(w, 10);
        break;
    case 10:
        w->x += 3.0f + (w->x - 88.0f) * 0.08f;
        if (w->x >= 650.0f) WindowMode(w, 11);
        break;
    default: task->exec = TaskFree; return;
    }
    if (w->head.mode != 4 && w->head.mode != 11) menu->busy = 1;
}

void MenuBarStep(Task* task, OdekakeWindowWork* w, OdekakeMenuWork* menu) {
    if (menu->closeRequest && w->head.mode < 6) WindowMode(w, 6);
    switch (w->head.mode) {
    case 0:
        if (w->head.timer++ > w->delay) WindowMode(w, 1);
        break;
    case 1:
        if (Rise(w->width, 20.0f, 184.0f)) WindowMode(w, 2);
        break;
    case 2:
        if (Rise(w->alpha, 0.05f, 1.0f)) WindowMode(w, 3);
        break;
    case 3:
        if (menu->cursor == w->index) WindowMode(w, 4);
        break;
    case 4:
        if (menu->cursor != w->index) {
            WindowMode(w, 3);
        } else if (menu->mode == 4) {
            w->chosen = 1;
            WindowMode(w, 5);
        }
        break;
    case 5: break;
    case 6:
    case 7:
    case 8: CloseStep(w); break;
    default: task->exec = TaskFree; return;
    }
    w->pulse = (w->pulse + 0x700) & 0xFFFF;
    if (w->head.mode == 4 || w->chosen)
        Rise(w->highlight, 0.05f, 1.0f);
    else
        Fall(w->highlight, 0.05f);
    const int m = w->head.mode;
    if (m <= 2 || (m >= 5 && m <= 8)) menu->busy = 1;
}

// The goodbye window and the parameter window open and close alike.
void PanelStep(Task* task, OdekakeWindowWork* w, OdekakeMenuWork* menu) {
    if (menu->closeRequest && w->head.mode < 6) WindowMode(w, 6);
    switch (w->head.mode) {
    case 0:
        if (w->head.timer++ > w->delay) WindowMode(w, 1);
        break;
    case 1:
        if (++w->unfold >= 9) WindowMode(w, 2);
        break;
    case 2:
        if (Rise(w->width, 20.0f, 204.0f)) WindowMode(w, 3);
        break;
    case 3:
        if (Rise(w->alpha, 0.05f, 1.0f)) {
            WindowMode(w, 4);
            if (w->kind == GoodbyeWindow && w->message.lines) {
                // The text area inside the window, then its one line.
                const bool japanese = TextLanguage == 0;
                w->message.x = japanese ? w->x - 96.0f : w->x - 106.0f;
                w->message.y = japanese ? w->y + 35.0f : w->y + 38.0f;
                w->message.width = japanese ? 198.0f : 228.0f;
                w->message.height = japanese ? 88.0f : 90.0f;
                w->message.depth = -1.0f;
                AL_MsgWinShow(&w->message);
                if (const char* text = AL_MsgGetStr(39)) AL_MsgWinAddStr(&w->message, text, japanese ? 1 : 0);
            }
        }
        break;
    case 4:
        if (w->kind == GoodbyeWindow) AL_MsgWinExec(&w->message);
        break;
    case 5: break;
    case 6:
    case 7:
    case 8: CloseStep(w); break;
    case 9:
        if (--w->unfold <= 0) WindowMode(w, 10);
        break;
    default: task->exec = TaskFree; return;
    }
    if (w->kind == ParamWindow) {
        const int m = w->head.mode;
        if (m >= 3 && m <= 5 && !w->petShown) ShowPet(w);
        if (m >= 7 && w->alpha <= 0.0f) HidePet(w);
    }
    if (w->kind == GoodbyeWindow) {
        if (menu->cursor == 0)
            w->pulse = (w->pulse + 0x500) & 0xFFFF;
        else
            w->pulse = TowardZero(w->pulse, 0x500);
    }
    const int m = w->head.mode;
    if (m <= 3 || (m >= 6 && m <= 9)) menu->busy = 1;
}

void WindowExec(Task* task) {
    OdekakeWindowWork* w = WindowOf(task);
    OdekakeMenuWork* menu = OdekakeMenuWorkPtr;
    if (!w || !menu) {
        task->exec = TaskFree;
        return;
    }
    switch (w->kind) {
    case TitleBar: TitleBarStep(task, w, menu); break;
    case MenuBar: MenuBarStep(task, w, menu); break;
    default: PanelStep(task, w, menu); break;
    }
}

// A row of the sprite table from the area's menu pictures, in the colour set
// before; alignX/alignY as the garden sprites take them (0 centre, -1 left or top).
void DrawRow(int row, float x, float y, float z, float sx, float sy, std::int16_t alignX = 0, std::int16_t alignY = 0) {
    if (row < 0 || row >= OdekakeSpriteRows) return;
    const OdekakeSpriteRow& r = OdekakeSpriteTable[row];
    if (r.width <= 0.0f) return;
    AL_Sprite sprite = {row >= 30 && row <= 34 ? 1 : 0, r.width, r.height, r.left, r.top, r.right, r.bottom,
                        AL_AreaTexList(0), static_cast<std::int32_t>(r.texture)};
    AL_DrawSprite(&sprite, x, y, z, sx, sy, alignX, alignY);
}
// A row stretched between two x positions.
void DrawRowSpan(int row, float x0, float x1, float y, float z, float sy) {
    if (row < 0 || row >= OdekakeSpriteRows || x1 <= x0) return;
    const OdekakeSpriteRow& r = OdekakeSpriteTable[row];
    if (r.width <= 0.0f) return;
    DrawRow(row, x0, y, z, (x1 - x0) / r.width, sy, -1, 0);
}
// A row stretched over a rectangle.
void DrawRowRect(int row, float x0, float y0, float x1, float y1, float z) {
    if (row < 0 || row >= OdekakeSpriteRows || x1 <= x0 || y1 <= y0) return;
    const OdekakeSpriteRow& r = OdekakeSpriteTable[row];
    if (r.width <= 0.0f) return;
    const AL_Sprite sprite = {0, r.width, r.height, r.left, r.top, r.right, r.bottom, AL_AreaTexList(0),
                              static_cast<std::int32_t>(r.texture)};
    AL_DrawSpriteRect(&sprite, x0, y0, x1, y1, z);
}
// The windows' frame of nine pieces round a rectangle: corners kept square,
// edges stretched, the body filling the middle (the corners shrink while the
// window is narrower than two of them).
void DrawFrame(float x0, float y0, float x1, float y1, float z, bool body = true) {
    const float b = std::min({16.0f, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    if (b <= 0.0f) return;
    const float xs[4] = {x0, x0 + b, x1 - b, x1}, ys[4] = {y0, y0 + b, y1 - b, y1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (body || r != 1 || c != 1) DrawRowRect(FrameRow + 3 * r + c, xs[c], ys[r], xs[c + 1], ys[r + 1], z);
}
void Tint(float a, float r, float g, float b) { AL_SetSpriteColor(a, b, g, r); }
void White(float a) { Tint(a, 1.0f, 1.0f, 1.0f); }

// The parameter window's body: the type badge, five skill rows 33 apart (icon,
// points, gauge) and the name. Without a pet the rows show empty gauges.
void DrawParamRows(const OdekakeWindowWork* w) {
    const std::uint8_t* record = PetInTransporter() ? OdekakePet.record : nullptr;
    White(w->alpha);
    if (record) {
        const int type = record[PetOff::Type];
        if (type != PetTypeChild && (type < 23 || type > 25))
            DrawRow(TypeBadgeRow + type % TypeBadges, w->x - 82.0f, w->y - 103.0f, -100.5f, 1.0f, 1.0f);
    }
    for (int r = 0; r < 5; ++r) {
        const float ry = w->y - 44.0f + 33.0f * static_cast<float>(r);
        const int points = record ? PetGet16(record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(r)) : 0;
        White(w->alpha);
        DrawRow(SkillIconRow + r, w->x - 84.0f, ry + 7.0f, -100.5f, 1.0f, 1.0f);
        AL_DrawParamValue(points, w->x - 64.0f, ry - 3.0f, w->alpha);
        AL_DrawParamGauge(points, w->x - 4.0f, ry, 92.0f, 14.0f, w->alpha);
    }
    if (record) AL_DrawNameStr(-1, record + PetOff::Name, w->x - 64.0f, w->y - 114.0f, 22.0f, 0xFFFFFF00u, 1);
}

void WindowDisplay(Task* task) {
    OdekakeWindowWork* w = WindowOf(task);
    if (!w || w->alpha <= 0.0f) return;
    switch (w->kind) {
    case TitleBar: {
        // The bar and its end piece twice: a tinted copy behind, then the bar.
        const float h = 0.8f + 0.2f * w->width, length = 420.0f * w->width;
        const float tint[2][3] = {{0.0f, 0.5f, 0.7f}, {0.0f, 0.7266f, 0.7461f}};
        const float* t = tint[w->index == 1 ? 1 : 0];
        Tint(w->alpha, t[0], t[1], t[2]);
        DrawRow(26, w->x + 4.0f, w->y + 4.0f, -99.0f, 1.0f, h, 1, 0);
        DrawRowSpan(28, w->x + 4.0f, w->x + 4.0f + length, w->y + 4.0f, -99.0f, h);
        White(w->alpha);
        DrawRow(26, w->x, w->y, -99.5f, 1.0f, h, 1, 0);
        DrawRowSpan(28, w->x, w->x + length, w->y, -99.5f, h);
        if (w->index == 0) DrawRow(16, w->x + 32.0f, w->y, -100.0f, 1.0f, 1.0f);
        DrawRow(w->index == 0 ? 17 : 25, w->x + 32.0f + 40.0f, w->y, -100.0f, 1.0f, 1.0f, -1, 0);
        break;
    }
    case MenuBar: {
        const bool enabled = !w->enabled || *w->enabled;
        const int look = w->chosen ? 3 : !enabled ? 1 : w->head.mode == 4 ? 2 : 0;
        White(w->alpha);
        DrawRow(64 + 3 * look, w->x - w->width, w->y, -100.0f, 1.0f, 1.0f, 1, 0);
        DrawRowSpan(65 + 3 * look, w->x - w->width, w->x + w->width, w->y, -100.0f, 1.0f);
        DrawRow(66 + 3 * look, w->x + w->width, w->y, -100.0f, 1.0f, 1.0f, -1, 0);
        if (w->head.mode >= 2) {
            DrawRow(10 + 2 * w->index + (enabled ? 0 : 1), w->x - 44.0f, w->y, -100.5f, 1.0f, 1.0f, -1, 0);
            const float k = (enabled ? 0.12f : 0.08f) * w->highlight * kwGetSine(static_cast<Angle>(w->pulse));
            DrawRow(33 + w->index, w->x - 72.0f, w->y, -100.5f, 1.0f + k, 1.0f - k);
        }
        break;
    }
    default: {
        const float half = w->width * 0.5f * (static_cast<float>(w->unfold) / 9.0f);
        // The parameter window leaves its middle open: its pet stands there.
        White(w->alpha);
        DrawFrame(w->x - half, w->y - 120.0f, w->x + half, w->y + 120.0f, -99.0f, w->kind == GoodbyeWindow);
        if (w->kind == GoodbyeWindow) {
            White(w->alpha);
            DrawRowSpan(84, w->x - half, w->x + half, w->y - 100.0f, -100.5f, 1.0f);
            DrawRow(15, w->x - half + 56.0f, w->y - 100.0f, -101.0f, 1.0f, 1.0f, -1, 0);
            const float s = 0.85f + 0.1f * kwGetSine(static_cast<Angle>(w->pulse));
            if (w->head.mode >= 3) DrawRow(82, w->x - 156.0f, w->y - 100.0f, -101.0f, s, s);
            if (w->head.mode >= 4 && w->message.lines) AL_MsgWinDraw(&w->message);
        }
        if (w->kind == ParamWindow && w->head.mode >= 3) DrawParamRows(w);
        break;
    }
    }
    White(1.0f);
}

void WindowDestructor(Task* task) {
    if (OdekakeWindowWork* w = WindowOf(task); w && w->kind == GoodbyeWindow) AL_MsgWinFree(&w->message);
    if (OdekakeWindowWork* w = WindowOf(task); w && w->kind == ParamWindow) HidePet(w);
    if (SayounaraWindowTask == task) SayounaraWindowTask = nullptr;
    if (LumoParamWindowTask == task) LumoParamWindowTask = nullptr;
}

Task* WindowCreate(int kind, int index, float x, float y, int delay, const std::int32_t* enabled) {
    Task* task = TaskCreateWithWork(3, "OdekakeWindow", WindowExec, TaskWithExtraWork);
    if (!task) return nullptr;
    auto* w = task->extraWork ? static_cast<OdekakeWindowWork*>(MemCalloc(1, sizeof(OdekakeWindowWork), MenuSource, 1))
                              : nullptr;
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    if (task->work) MemFree(task->work, MenuSource, 1);
    task->work = &w->head;
    task->display = WindowDisplay;
    task->destructor = WindowDestructor;
    w->kind = kind;
    w->index = index;
    w->x = x;
    w->y = y;
    w->delay = delay;
    w->enabled = enabled;
    if (kind == GoodbyeWindow) AL_MsgWinInit(&w->message);
    return task;
}

// ---- Background ---------------------------------------------------------------------------------------

// Twenty-five tiles in five rows of five drift up and to the left, wrapping
// round, and fade in over the main menu and out over the goodbye menu. The
// tiles of a row are linked in a ring, each drawn up to its neighbour.
constexpr float TileSide = 230.0f, TileWrap = 1150.0f;

struct OdekakeTileWork {
    TaskWork head;
    float x, y, alpha;
    std::int32_t row, column;
    Task* left;
    Task* right;
};

OdekakeTileWork* TileOf(Task* task) { return task ? reinterpret_cast<OdekakeTileWork*>(task->work) : nullptr; }

void TileExec(Task* task) {
    OdekakeTileWork* t = TileOf(task);
    if (!t || !OdekakeMenuWorkPtr) {
        task->exec = TaskFree;
        return;
    }
    t->x -= 0.4f;
    t->y += 0.5f;
    const float aspect = ScreenHeight > 0.0f ? ScreenWidth / ScreenHeight : 4.0f / 3.0f;
    if (t->x < -320.0f * (aspect / (4.0f / 3.0f) - 1.0f) - TileSide) t->x += TileWrap;
    if (t->y > 480.0f) t->y -= TileWrap;
    if (OdekakeMenuWorkPtr->currentMenu == 0)
        Rise(t->alpha, 0.05f, 1.0f);
    else
        Fall(t->alpha, 0.05f);
}

void TileDisplay(Task* task) {
    OdekakeTileWork* t = TileOf(task);
    if (!t || t->alpha <= 0.0f) return;
    // Two shades in a checker, joined to the right neighbour so no gap shows:
    // the tile's own picture and, when the neighbour has wrapped away, a second
    // quad up to where the next tile stands.
    const bool light = ((t->row + t->column) & 1) != 0;
    const OdekakeTileWork* n = TileOf(t->right);
    const float right = n && n->x > t->x ? n->x : t->x + TileSide;
    // Drawn translucent (at most 0xFE), so that the windows and boxes drawn
    // later at the screen's one depth still come in front.
    White(t->alpha * (254.0f / 255.0f));
    const int row = TileRow + (light ? 0 : 1);
    DrawRowRect(row, t->x, t->y, t->x + TileSide, t->y + TileSide, -299.0f);
    if (right > t->x + TileSide) DrawRowRect(row, t->x + TileSide, t->y, right, t->y + TileSide, -299.0f);
    White(1.0f);
}

void TileDestructor(Task* task) {
    OdekakeTileWork* t = TileOf(task);
    if (!t) return;
    if (OdekakeTileWork* l = TileOf(t->left); l && l->right == task) l->right = nullptr;
    if (OdekakeTileWork* r = TileOf(t->right); r && r->left == task) r->left = nullptr;
}

// ---- Menus ---------------------------------------------------------------------------------------------

// Lines of the area's own message file in the warning window, a button wait
// after each (the closing wait after the last one when asked).
void WarnLines(std::initializer_list<int> lines, bool endWait) {
    int left = static_cast<int>(lines.size());
    for (int line : lines) {
        AL_MsgWarnPutStr(AL_MsgGetStr(line));
        if (--left > 0 || !endWait)
            AL_MsgWarnWait();
        else
            AL_MsgWarnWaitEnd();
    }
}

// The goodbye: the pet's record slot in the garden is cleared whole, so the
// slot is free, and the transporter forgets the pet.
void LetThePetGo() {
    std::uint8_t* record = OdekakePet.record;
    OdekakePet = {};
    if (!record) return;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < PetRecordCount; ++i)
            if (AL_PetRecord(copy, i) == record) {
                std::memset(record, 0, PetRecordSize);
                return;
            }
    std::fprintf(stderr, "garden: the pet leaving by the transporter has no garden slot; nothing cleared\n");
}

} // namespace

void AL_OdekakeBGCreate() {
    for (int r = 0; r < 5; ++r) {
        Task* row[5] = {};
        for (int c = 0; c < 5; ++c) {
            Task* task = TaskCreateWithWork(3, "BGExecutor", TileExec, TaskWithExtraWork);
            if (!task) continue;
            auto* t = task->extraWork ? static_cast<OdekakeTileWork*>(MemCalloc(1, sizeof(OdekakeTileWork), MenuSource, 3))
                                      : nullptr;
            if (!t) {
                TaskFree(task);
                continue;
            }
            if (task->work) MemFree(task->work, MenuSource, 3);
            task->work = &t->head;
            task->display = TileDisplay;
            task->destructor = TileDestructor;
            t->x = TileSide * static_cast<float>(c);
            t->y = 480.0f - TileSide * static_cast<float>(r);
            t->alpha = 1.0f;
            t->row = r;
            t->column = c;
            row[c] = task;
        }
        for (int c = 0; c < 5; ++c)
            if (OdekakeTileWork* t = TileOf(row[c])) {
                t->left = row[(c + 4) % 5];
                t->right = row[(c + 1) % 5];
            }
    }
}

Task* LargeTitleBarCreate(std::uint8_t kind, float x, float y) { return WindowCreate(TitleBar, kind, x, y, 0, nullptr); }

Task* MainMenuBarCreate(std::uint8_t index, float x, float y, std::uint16_t delay, const std::int32_t* enabled) {
    return WindowCreate(MenuBar, index, x, y, delay, enabled);
}

Task* SayounaraWindowCreate(float x, float y) {
    if (SayounaraWindowTask) return SayounaraWindowTask;
    SayounaraWindowTask = WindowCreate(GoodbyeWindow, 0, std::trunc(x), std::trunc(y), 20, nullptr);
    return SayounaraWindowTask;
}

Task* LumoParamWindowCreate(float x, float y) {
    if (LumoParamWindowTask) return LumoParamWindowTask;
    LumoParamWindowTask = WindowCreate(ParamWindow, 0, std::trunc(x), std::trunc(y), 20, nullptr);
    return LumoParamWindowTask;
}

void AL_OdekakeMainMenu(OdekakeMenuWork* w) {
    switch (w->mode) {
    case 0:
        if (FadeToColorStep(0, 255, 255, 255)) MenuMode(w, 1);
        break;
    case 1:
        OdekakeItemEnabled[0] = PetInTransporter() ? 1 : 0;
        OdekakeItemEnabled[1] = 1;
        LargeTitleBarCreate(0, 650.0f, 66.0f);
        MainMenuBarCreate(0, 320.0f, 209.0f, 38, &OdekakeItemEnabled[0]);
        MainMenuBarCreate(1, 320.0f, 265.0f, 46, &OdekakeItemEnabled[1]);
        MenuMode(w, 2);
        break;
    case 2:
        if (w->busy == 0) MenuMode(w, 3);
        break;
    case 3: {
        const std::uint32_t menu = MenuPressed[0];
        if (menu & PadUp) {
            w->cursor = w->cursor - 1 < 0 ? 1 : w->cursor - 1;
            MenuSound(0x8000);
        }
        if (menu & PadDown) {
            w->cursor = w->cursor + 1 > 1 ? 0 : w->cursor + 1;
            MenuSound(0x8000);
        }
        const std::uint32_t pressed = PadStates[0].pressed;
        if (pressed & PadA) {
            if (w->cursor == 1) {
                AL_ChangeStage(GardenPreviousArea);
                MenuSound(0x8013);
            } else if (OdekakeItemEnabled[0]) {
                AL_OdekakeMenuRequestClose();
                MenuMode(w, 4);
                w->nextMenu = 1;
                MenuSound(0x100E);
            } else {
                AL_MsgWarnOpen(80.0f, 120.0f, 480.0f, 94.0f);
                AL_MsgWarnShow();
                WarnLines({7, PetInTransporter() ? 9 : 8}, false);
                MenuMode(w, 5);
            }
        }
        if (pressed & PadB) {
            if (w->cursor == 1) {
                AL_ChangeStage(GardenPreviousArea);
                MenuSound(0x8013);
            } else {
                w->cursor = 1;
                MenuSound(0x8000);
            }
        }
        break;
    }
    case 4:
        if (w->timer++ > 60) MenuMode(w, 6);
        break;
    case 5:
        if (AL_MsgWarnPending() == 0) {
            AL_MsgWarnClose();
            MenuMode(w, 3);
        }
        break;
    case 6:
        if (w->busy == 0) MenuMode(w, 7);
        break;
    case 7: AL_OdekakeMenuNext(); break;
    default: break;
    }
}

void AL_OdekakeSayounaraMenu(OdekakeMenuWork* w) {
    switch (w->mode) {
    case 0:
        LargeTitleBarCreate(1, 650.0f, 66.0f);
        LumoParamWindowCreate(160.0f, 248.0f);
        SayounaraWindowCreate(480.0f, 248.0f);
        BgmSetName("lumo_g_iede.adx");
        BgmPlay();
        MenuMode(w, 1);
        [[fallthrough]];
    case 1:
        if (w->busy == 0) MenuMode(w, 2);
        break;
    case 2: {
        const std::uint32_t menu = MenuPressed[0];
        if ((menu & PadUp) && w->cursor > 0) {
            --w->cursor;
            MenuSound(0x8000);
        }
        if ((menu & PadDown) && w->cursor < 1) {
            ++w->cursor;
            MenuSound(0x8000);
        }
        const std::uint32_t pressed = PadStates[0].pressed;
        if ((pressed & PadA) && w->cursor == 0) {
            MenuMode(w, 3);
            MenuSound(0x100E);
        } else if (pressed & (PadA | PadB)) {
            if (!(pressed & PadA)) BgmFadeIn(0);
            AL_OdekakeMenuRequestClose();
            MenuMode(w, 14);
            BgmSetName("lumo_r_e.ADX");
            BgmPlay();
            MenuSound(0x8013);
        }
        break;
    }
    case 3:
        AL_MsgWarnOpen(80.0f, 120.0f, 480.0f, 96.0f);
        AL_MsgWarnShow();
        WarnLines({40, 41}, false);
        MenuMode(w, 4);
        break;
    case 4:
    case 7:
        if (AL_MsgWarnPending() == 0) {
            FExecOpen(80.0f, 240.0f, 120.0f);
            YesNoBoxes[0].cursor = 1; // on "no" to begin with
            // The press that ended the last line must not answer the box too:
            // it listens from the next frame.
            YesNoBoxes[0].listening = 0;
            MenuMode(w, w->mode + 1);
        }
        break;
    case 5:
    case 8:
        if (YesNoBoxes[0].active && !YesNoBoxes[0].listening) {
            YesNoBoxes[0].listening = 1;
            break;
        }
        if (!YesNoBoxes[0].active) {
            const bool yes = YesNoBoxes[0].cursor == 0;
            YesNoBoxes[0] = {};
            if (!yes) {
                AL_MsgWarnClose();
                MenuMode(w, 2);
            } else if (w->mode == 5) {
                AL_MsgWarnClear();
                MenuMode(w, 6);
            } else {
                AL_MsgWarnClear();
                MenuMode(w, 9);
            }
        }
        break;
    case 6:
        WarnLines({42, 43}, false);
        MenuMode(w, 7);
        break;
    case 9:
        WarnLines({44, 45, 46, 47, 48}, true);
        MenuMode(w, 10);
        break;
    case 10:
        if (AL_MsgWarnPending() == 0) {
            AL_MsgWarnClose();
            LetThePetGo();
            AL_ChangeStage(GardenPreviousArea);
            MenuMode(w, 18);
        }
        break;
    case 14:
        if (w->timer++ > 30) MenuMode(w, 15);
        break;
    case 15:
        if (w->busy == 0) MenuMode(w, 16);
        break;
    case 16:
        w->nextMenu = 0;
        AL_OdekakeMenuNext();
        break;
    default: break;
    }
}

void AL_OdekakeMenuMaster(Task*) {
    OdekakeMenuWork* w = OdekakeMenuWorkPtr;
    if (!w) return;
    if (w->currentMenu == 0)
        AL_OdekakeMainMenu(w);
    else
        AL_OdekakeSayounaraMenu(w);
    w->busy = 0;
}

namespace {

void MasterDestructor(Task*) {
    MemFree(OdekakeMenuWorkPtr, MenuSource, 2);
    OdekakeMenuWorkPtr = nullptr;
    FExecRelease();
}

} // namespace

Task* AL_OdekakeMenuMasterCreate() {
    if (OdekakeMenuWorkPtr) return OdekakeMenuWorkPtr->master;
    auto* w = static_cast<OdekakeMenuWork*>(MemCalloc(1, sizeof(OdekakeMenuWork), MenuSource, 2));
    if (!w) return nullptr;
    Task* task = TaskCreate(2, AL_OdekakeMenuMaster, "AL_OdekakeMenuMaster");
    if (!task) {
        MemFree(w, MenuSource, 2);
        return nullptr;
    }
    OdekakeMenuWorkPtr = w;
    w->master = task;
    task->display = EmptyFunc;
    task->destructor = MasterDestructor;
    FExecCreate();
    AL_OdekakeBGCreate();
    return task;
}

std::int32_t AL_OdekakeMenuGetMode() { return OdekakeMenuWorkPtr ? OdekakeMenuWorkPtr->mode : -1; }
void AL_OdekakeMenuSetMode(std::int32_t mode) {
    if (OdekakeMenuWorkPtr) MenuMode(OdekakeMenuWorkPtr, mode);
}
void AL_OdekakeMenuRequestClose() {
    if (OdekakeMenuWorkPtr) OdekakeMenuWorkPtr->closeRequest = 1;
}
std::int32_t AL_OdekakeMenuGetBusy() { return OdekakeMenuWorkPtr ? OdekakeMenuWorkPtr->busy : -1; }
void AL_OdekakeMenuNext() {
    OdekakeMenuWork* w = OdekakeMenuWorkPtr;
    if (!w) return;
    w->previousMenu = w->currentMenu;
    w->currentMenu = w->nextMenu;
    w->mode = w->timer = w->secondTimer = w->busy = w->closeRequest = w->cursor = 0;
}
