// The parts of the karate selection screens: the title band and the caption
// panel that slide in from the right, the fade level, the dark shade over the
// hall, and the menu lists whose rows slide in one after the other, pulse
// while the cursor stands on them and slide out again in the same order.
#include "src/Lumo/KarateScreens.h"
#include "src/Lumo/LumoServices.h"

#include "src/Kwutil/KwPrimitives.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

// Runs the pieces of the selection screens as tasks that advance one step a frame. Their exec
// functions first ask MenuStep, then switch on the mode kept in the task's view: set up, move in,
// rest, move out, and at last make TaskFree their exec. KarateSignal starts the way out, and for
// the rows it does so through their list. A piece that is moving or waiting to move calls
// KarateRaiseBusy, while a resting one returns before it. A menu list creates one child task per
// row, and the rows read the list's mode, so its mode numbers are shared between both functions.
const KarateMenuRow KarateTwoRowList[2] = {
    {15, 13, 0, 288, 52, 194.0f, 158.0f, 320.0f, 178.0f},
    {21, 20, 255, 120, 36, 278.0f, 346.0f, 320.0f, 358.0f},
};

// The rows' order matters: the list stops at index 3 while the fourth course is closed, which also
// drops the row with id 255. The cursor is narrowed to a byte before it is compared with an id, so
// a cursor of -1 matches 255.
const KarateMenuRow KarateFiveRowList[5] = {
    {24, 27, 0, 168, 44, 256.0f, 144.0f, 316.0f, 158.0f},
    {24, 28, 1, 168, 44, 256.0f, 196.0f, 316.0f, 210.0f},
    {24, 29, 2, 168, 44, 256.0f, 248.0f, 316.0f, 262.0f},
    {24, 30, 3, 168, 44, 256.0f, 300.0f, 316.0f, 314.0f},
    {31, 34, 255, 100, 32, 283.0f, 339.0f, 320.0f, 348.0f},
};

namespace {


// True when the element acts this frame: nothing while objects are halted; at
// the end of the bout scene it frees itself instead.
bool MenuStep(Task* task) {
    // The halt is tested before the signal, so a halted element keeps its mode, timer and
    // position, and does not free itself until the halt is over.
    if (GameFreeze) return false;
    if (KarateSignal() == 7) {
        // The element is freed through its next exec call, so the caller can still return normally
        // from this one.
        task->exec = TaskFree;
        return false;
    }
    return true;
}

void DrawMenu(int frame, float x, float y, float z, float s = 1.0f, float fade = 1.0f) {
    KarateDrawFrame(KarateMenuFrames, KarateMenuFrameCount, frame, x, y, s, s, z, fade);
}

// A frame drawn without its left `cut` units (its window moved `texels` on).
void DrawMenuCut(int frame, float x, float y, float z, int cut, int texels) {
    // The frame is copied because the table is shared by all the menu drawing; the changed copy is
    // then drawn as a table of one frame. A cut of the full width or more draws nothing, so no
    // zero or negative width is passed on.
    KwTexAnim row = KarateMenuFrames[frame];
    if (cut >= row.width) return;
    row.width = static_cast<std::int16_t>(row.width - cut);
    row.tu1 = static_cast<std::int16_t>(row.tu1 + texels);
    KarateDrawFrame(&row, 1, 0, x, y, 1.0f, 1.0f, z);
}

// A tiled strip from x to the right edge of a wide display: the first tile
// cut so the tiles stay in place while the strip slides.
void DrawTiles(int frame, float x, float home, float y, float z) {
    const int tile = KarateMenuFrames[frame].width;
    // The remainder keeps the tile edges on a grid that starts at home. With home 68, a tile 32
    // wide and x at 78, r is 10: the first tile loses 10 units and the next starts at 78 + 22 =
    // 100, which is 68 + 32. x must not be left of home, or r turns negative. The tiles' window
    // moves two texels for each unit cut.
    const int r = static_cast<int>(x - home) % tile;
    DrawMenuCut(frame, x, y, z, r, 2 * r);
    for (float at = x + static_cast<float>(tile - r); at < 853.0f; at += static_cast<float>(tile))
        DrawMenu(frame, at, y, z);
}

// A caption fixed on the screen from `from`, shown only right of the sliding x.
void DrawRevealed(int frame, float from, float x, float y, float z) {
    const float width = KarateMenuFrames[frame].width;
    if (x > from + width) return;
    // The caption's left edge is the slide's x until that passes `from`. With `from` 88 and x at
    // 100, 12 units are cut and the rest is drawn at 100, so the letters stand still while the
    // band uncovers them.
    const float start = std::max(x, from);
    const int cut = static_cast<int>(start - from);
    DrawMenuCut(frame, start, y, z, cut, cut);
}

// Without a selection task or its work the state is 0, which matches neither state that sends the
// title band to the back.
int SelectMenuState() {
    return LumoSelectMenuTask && LumoSelectMenuTask->work ? LumoSelectMenuTask->work->mode : 0;
}

} // namespace

// ---- Title band -----------------------------------------------------------------------------------------

void KarateMenuBandExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateSlideView>(task);
    // The step shrinks with the distance left: at 700 it is 18 + 6 = 24, close to 68 it is 6. The
    // added 6 makes sure the band arrives, and the truncation keeps x whole for the tile cut. On
    // the way out the same formula starts slowly and speeds up.
    const auto step = [v] { return std::trunc((v->x - 68.0f) / 632.0f * v->speed + 6.0f); };
    switch (v->head.mode) {
    case 0:
        v->x = 700.0f;
        v->speed = 18.0f;
        KarateSetMode(v, 1);
        break;
    case 1:
        v->x -= step();
        if (v->x <= 68.0f) {
            v->x = 68.0f;
            KarateSetMode(v, 2);
        }
        break;
    case 2:
        // The band leaves on signal 3 alone and first stands still for 20 more frames.
        if (KarateSignal() == 3) {
            v->head.timer = 20;
            KarateSetMode(v, 3);
        }
        return; // resting
    case 3:
        // The test before the decrement keeps the unsigned timer from wrapping below zero.
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 4);
        break;
    default:
        v->x += step();
        if (v->x > 700.0f) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

void KarateMenuBandDisp(Task* task) {
    const auto* v = KarateViewOf<KarateSlideView>(task);
    // Behind the pet selection's windows while they open.
    const int flow = KarateMainState(), select = SelectMenuState();
    const bool behind = (select == 1 && flow == KarateStatePetSelect) ||
                        ((select == 1 || select == 2) && flow == KarateStateVersusSelect);
    // A larger negative depth lies farther back, and all three parts of the band move there
    // together.
    const float d = behind ? -34.0f : -2.0f;
    // The tiles start at x, the end piece sits 20 units left of them, and the caption's fixed
    // place, 88, is 20 units right of the resting position 68.
    DrawTiles(0, v->x, 68.0f, 40.0f, d);
    DrawMenu(1, v->x - 20.0f, 28.0f, d);
    DrawRevealed(2, 88.0f, v->x, 48.0f, d);
}

// ---- Caption panel (the flow sets the second caption in the id and the first caption's offset) --------------

void KarateMenuPanelExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateSlideView>(task);
    // The same easing as the title band over 316 units: 13 + 5 = 18 units a frame at 700, falling
    // to 5 near 384.
    const auto step = [v] { return std::trunc((v->x - 384.0f) / 316.0f * v->speed + 5.0f); };
    switch (v->head.mode) {
    case 0:
        v->x = 700.0f;
        v->speed = 13.0f;
        v->head.timer = 10;
        KarateSetMode(v, 1);
        break;
    case 1:
        // The panel waits ten frames off the screen, so it follows the title band in instead of
        // moving beside it from the start.
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 2);
        break;
    case 2:
        v->x -= step();
        if (v->x <= 384.0f) {
            v->x = 384.0f;
            KarateSetMode(v, 3);
        }
        break;
    case 3:
        // Unlike the title band, the panel leaves on any signal other than 0, and without a pause.
        if (KarateSignal() != 0) KarateSetMode(v, 4);
        return; // resting
    default:
        v->x += step();
        if (v->x > 700.0f) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

void KarateMenuPanelDisp(Task* task) {
    const auto* v = KarateViewOf<KarateSlideView>(task);
    DrawTiles(3, v->x, 384.0f, 76.0f, -2.02f);
    DrawMenu(4, v->x - 16.0f, 60.0f, -2.02f);
    // The captions lie 0.01 nearer than the panel, so they show on top of it.
    DrawRevealed(5, 402.0f + v->offset, v->x, 82.0f, -2.01f);
    // The id picks frame 6, 7 or 8; larger ids are held at 8 so that they don't run into the
    // frames of other parts.
    DrawRevealed(6 + std::min<int>(v->head.id, 2), 402.0f, v->x, 81.0f, -2.01f);
}

// ---- Fade level -----------------------------------------------------------------------------------------

void KarateMenuFadeExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateSlideView>(task);
    switch (v->head.mode) {
    case 0:
        v->x = 0.0f;
        v->speed = 0.05f;
        KarateSetMode(v, 1);
        break;
    case 1:
        // Steps of 0.05 take the level from 0 to 1 in about twenty frames. The clamp below removes
        // what rounding leaves above 1.
        v->x += v->speed;
        if (v->x >= 1.0f) {
            v->x = 1.0f;
            KarateSetMode(v, 2);
        }
        break;
    case 2:
        if (KarateSignal() == 3) KarateSetMode(v, 3);
        return; // resting
    default:
        v->x -= v->speed;
        if (v->x < 0.0f) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

// ---- Shade ----------------------------------------------------------------------------------------------

void KarateMenuShadeExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateShadeView>(task);
    switch (v->head.mode) {
    case 0:
        v->level = 0;
        v->step = 15;
        KarateSetMode(v, 1);
        break;
    case 1:
        // The level goes 15, 30, 45, 60 and then 75, which is held at 72, so the shade is at full
        // strength after five steps.
        v->level += v->step;
        if (v->level >= 72) {
            v->level = 72;
            KarateSetMode(v, 2);
        }
        break;
    case 2:
        if (KarateSignal() == 3) {
            // The shade stays for 60 frames after the signal, three times the title band's pause,
            // so it outlasts the start of that slide.
            v->head.timer = 60;
            KarateSetMode(v, 3);
        }
        return; // resting
    case 3:
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 4);
        break;
    default:
        v->level -= v->step;
        // From 72 the level falls to 57, 42, 27, 12 and -3, and the task ends on that fifth step.
        if (v->level < 1) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

void KarateMenuShadeDisp(Task* task) {
    const auto* v = KarateViewOf<KarateShadeView>(task);
    // The level becomes the alpha of a black colour. The clamp keeps a negative last level such as
    // -3 from turning into a large alpha when it is shifted.
    const std::uint32_t colour = static_cast<std::uint32_t>(std::clamp(v->level, 0, 255)) << 24;
    const float aspect = huddraw::ScreenWidth() / huddraw::ScreenHeight();
    // The left edge is 0 on a 4:3 display and about -106.7 on a 16:9 one, where the picture
    // reaches past the 4:3 area.
    const float left = -320.0f * (aspect / (4.0f / 3.0f) - 1.0f), right = huddraw::ScreenWidth();
    // Polygon depths are the vertices' w, as the gauges' strips: far behind the menus.
    const float upperZ = -1.0f / 0.0571f, lowerZ = -1.0f / 0.1111f;
    const KwColorVertex upper[4] = {
        {left, 0.0f, upperZ, colour}, {left, 317.0f, upperZ, colour}, {right, 0.0f, upperZ, colour}, {right, 317.0f, upperZ, colour}};
    // The lower part shares its top edge and depth with the upper part, so the two join at 317;
    // from there its depth comes nearer, from about -17.5 to -9.
    const KwColorVertex lower[4] = {
        {left, 317.0f, upperZ, colour}, {left, 700.0f, lowerZ, colour}, {right, 317.0f, upperZ, colour}, {right, 700.0f, lowerZ, colour}};
    KarateScreenBlend();
    kwDrawPolygon2D(1, 4, upper);
    kwDrawPolygon2D(1, 4, lower);
}

// ---- Menu list ------------------------------------------------------------------------------------------

Task* KarateMenuListCreate(Task* parent, int kind) {
    Task* task = KarateElementCreate(parent, KarateMenuListExec, nullptr);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateMenuListView>(task);
    // The kind is kept in the id because the exec uses it to apply the closed fourth course to the
    // five-row list only.
    v->head.id = static_cast<std::uint8_t>(kind);
    v->rows = kind == 0 ? KarateTwoRowList : KarateFiveRowList;
    v->count = kind == 0 ? 2 : 5;
    // Raised here already, so the screen counts as busy before the list's exec has run for the
    // first time.
    KarateRaiseBusy();
    return task;
}

void KarateMenuListExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateMenuListView>(task);
    switch (v->head.mode) {
    case 0: {
        // The fourth course (and what follows it) only once the pet has opened it.
        const bool fourthOpen = task->parent && task->parent->work && (task->parent->work->flags & KarateCourse3Open);
        for (int i = 0; i < v->count; ++i) {
            if (v->head.id != 0 && i >= 3 && !fourthOpen) break;
            const KarateMenuRow* row = &v->rows[i];
            // At this offset a row's right edge stands at minus half its width minus 100, whatever
            // its centre is, so it starts wholly off the left side.
            KarateMenuItemCreate(task, i, row, -static_cast<float>(row->width) - row->centreX - 100.0f);
        }
        v->head.timer = 2;
        KarateSetMode(v, 1);
        break;
    }
    case 1:
        if (v->head.timer) --v->head.timer;
        // After the two frames the list waits until the busy mark is down, so it doesn't take a
        // signal while pieces are still sliding in.
        if (v->head.timer == 0 && !(KarateMain && KarateMain->busy)) KarateSetMode(v, 2);
        break;
    case 2:
        // Signal 1 holds the list in mode 3 for 12 frames, in which the rows stop pulsing but stay
        // in place; signals 2 and 3 go straight to mode 4, which sends them out.
        if (KarateSignal() == 1) {
            v->head.timer = 12;
            KarateSetMode(v, 3);
            break;
        }
        if (KarateSignal() == 2 || KarateSignal() == 3) {
            KarateSetMode(v, 4);
            break;
        }
        return; // shown
    case 3:
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 4);
        break;
    default:
        // The rows are child tasks that read this task's mode, so the list stays until the last of
        // them has freed itself.
        if (!task->child) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

// ---- Menu rows ------------------------------------------------------------------------------------------

Task* KarateMenuItemCreate(Task* list, int index, const KarateMenuRow* row, float startOffset) {
    if (!row) return nullptr;
    Task* task = KarateElementCreate(list, KarateMenuItemExec, KarateMenuItemDisp);
    if (!task) return nullptr;
    auto* v = KarateViewOf<KarateMenuItemView>(task);
    // This id is the position in the list and sets the delays; the row's own id is what the cursor
    // is compared with.
    v->head.id = static_cast<std::uint8_t>(index);
    v->row = row;
    v->offset = v->start = startOffset;
    v->speed = 7.0f;
    v->scale = 1.0f;
    return task;
}

void KarateMenuItemExec(Task* task) {
    if (!MenuStep(task)) return;
    auto* v = KarateViewOf<KarateMenuItemView>(task);
    // A row without a parent or parent work acts as if the list were in its leaving mode 4, and
    // slides out.
    const int listMode = task->parent && task->parent->work ? task->parent->work->mode : 4;
    // The step is 7 + 4 = 11 while the row is 100 or more units away, then falls to 4 near its
    // place.
    const auto step = [v] { return std::trunc(std::max(v->offset, -100.0f) / -100.0f * v->speed + 4.0f); };
    switch (v->head.mode) {
    case 0:
        // The rows start ten frames apart: the first after 15 frames, the fifth after 55.
        v->head.timer = static_cast<std::uint16_t>(10 * v->head.id + 15);
        KarateSetMode(v, 1);
        break;
    case 1:
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 2);
        break;
    case 2:
        v->offset += step();
        if (v->offset > 0.0f) {
            v->offset = 0.0f;
            KarateSetMode(v, 3);
        }
        break;
    case 3:
    case 4: {
        if (v->head.mode == 3) {
            const std::uint8_t cursor = KarateMain ? static_cast<std::uint8_t>(KarateMain->cursor) : 0;
            if (v->head.flags & KarateRowSelected) {
                if (cursor != v->row->id) {
                    v->head.flags &= static_cast<std::uint16_t>(~KarateRowSelected);
                    v->angle = 0;
                    v->scale = 1.0f;
                } else {
                    // A full turn of 65536 at 1536 a frame takes about 43 frames. The size swings
                    // between 1.00 and 1.04 and begins at 1.02, because the sine starts at 0.
                    const float a = static_cast<float>(v->angle) * (6.2831853f / 65536.0f);
                    v->scale = 1.0f + (std::sin(a) + 1.0f) * 0.02f;
                    v->angle += 1536;
                }
            } else if (cursor == v->row->id) {
                v->head.flags |= KarateRowSelected;
            }
            // The selected flag is left set, so the chosen row stays bright while the list holds.
            if (listMode == 3) {
                v->scale = 1.0f;
                KarateSetMode(v, 4);
            }
        }
        if (listMode == 4) {
            v->scale = 1.0f;
            // The delays for leaving are 1, 11, 21 frames and so on, which keeps the order in
            // which the rows came in.
            v->head.timer = static_cast<std::uint16_t>(10 * v->head.id + 1);
            KarateSetMode(v, 5);
            break;
        }
        if (v->head.mode == 3) return; // shown
        break;
    }
    case 5:
        if (v->head.timer) --v->head.timer;
        if (v->head.timer == 0) KarateSetMode(v, 6);
        break;
    default:
        v->offset -= step();
        if (v->offset < v->start) {
            v->offset = v->start;
            task->exec = TaskFree;
            return;
        }
        break;
    }
    KarateRaiseBusy();
}

void KarateMenuItemDisp(Task* task) {
    const auto* v = KarateViewOf<KarateMenuItemView>(task);
    const KarateMenuRow& row = *v->row;
    const float s = v->scale;
    const float colour = (v->head.flags & KarateRowSelected) && v->head.mode >= 3 ? 1.0f : 0.7f;
    float x = v->offset + row.centreX - static_cast<float>(row.width) * s / 2.0f;
    const float y = row.centreY - 0.96f * static_cast<float>(row.height) * s / 2.0f;
    // Each piece moves x on by its scaled width, so the pieces must be drawn from left to right
    // and stay joined while the plate pulses.
    const auto piece = [&](int frame) {
        DrawMenu(frame, x, y, -5.02f, s, colour);
        x += static_cast<float>(KarateMenuFrames[frame].width) * s;
    };
    // Plate 15 is the wide one: a left end, 13 middle pieces that repeat frames 16, 17 and 18, and
    // a right end 19. Other plates are three frames in a row.
    if (row.plate == 15) {
        piece(15);
        for (int i = 0; i < 13; ++i) piece(16 + i % 3);
        piece(19);
    } else {
        for (int i = 0; i < 3; ++i) piece(row.plate + i);
    }
    const float left = row.label == 27 || row.label == 29 ? 4.0f : 0.0f;
    // The label follows the slide but not the pulse, and its depth is 0.02 nearer than the
    // plate's.
    DrawMenu(row.label, v->offset + row.labelX - left, row.labelY, -5.0f);
}
