// The entrance menus' screen pieces: the scrolling message bar, the backdrop,
// the race-kind panels, the course and level pieces and the information
// window with its panels. Each is a child of the menu manager; it marks the
// manager busy while it appears, moves or leaves, and leaves on command 1 or 2.
#include "src/Lumo/Entrance.h"
#include "src/Lumo/LumoSelect.h"

#include "graphics/kw/KwDepthState.h"
#include "src/FrontEnd.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs the screen pieces as small state machines, one task apiece. EntPiece makes the task and its
// record, exec steps state, position and alpha, display draws from them, and the destructor frees
// the record. The pieces meet in EntranceMenu, which gives the cursor and the command and takes
// the busy flag, and in RaceChoice, which a race-kind panel writes on confirmation and the course
// pieces and information window read. RaceChoice therefore has to be set before InfoWindowCreate
// runs.
constexpr const char* EntWindowSource = "EntranceWindows";

std::uint32_t EntRgba(int r, int g, int b, float alpha) {
    // Red sits in the top byte and alpha in the lowest: (23, 171, 234, 1.0) gives 0x17ABEAFF.
    // Alpha is clamped, so a fade may overshoot; the other three are not and have to be 0 to 255.
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 | static_cast<std::uint32_t>(b) << 8 | a;
}

// ---- The entrance common pictures ------------------------------------------------------------------
// Frames of the area's common menu pictures (the fourth list the entrance
// master loads): picture, size and texture rectangle in 1/256 of the picture.
// The bars come in three pieces (cap, stretched middle, cap).
struct EntFrameRow {
    std::int8_t texture; // -1: no picture
    float width, height, left, top, right, bottom;
};
constexpr int EntCommonList = 3;
constexpr EntFrameRow EntBarCap[2][3] = {
    {{0, 16, 48, 0, 32, 64, 224}, {0, 32, 48, 64, 32, 192, 224}, {0, 16, 48, 192, 32, 256, 224}},
    {{1, 16, 48, 0, 32, 64, 224}, {1, 32, 48, 64, 32, 192, 224}, {1, 16, 48, 192, 32, 256, 224}}};

EntFrameRow EntFrame(int frame) {
    // Several frame numbers share one piece of a picture. A number without a row gives texture -1,
    // for which EntFrameRect draws nothing.
    switch (frame) {
    case 16: case 20: return {9, 24, 24, 0, 0, 128, 128};       // ornament
    case 21: case 22: case 23: case 66: case 67: case 68: return EntBarCap[0][(frame - (frame >= 66 ? 66 : 21))];
    case 17: case 18: case 19: return EntBarCap[1][frame - 17];  // underlay
    case 82: case 83: case 84: return EntBarCap[1][frame - 82]; // halo
    case 70: case 71: case 72: case 73: case 74: case 75: case 89: case 91: return {10, 24, 24, 0, 0, 128, 128};
    case 90: return {10, 24, 24, 0, 128, 128, 256};
    case 92: return {9, 24, 24, 0, 128, 128, 256};             // lock
    case 135: return {9, 24, 24, 128, 0, 256, 128};            // arrow
    case 150: return {8, 64, 64, 0, 0, 256, 256};              // glow
    case 151: return {9, 20, 20, 128, 128, 256, 256};          // level star
    // The information window: its frame in nine pieces (top, middle and
    // bottom rows of left, centre and right), the panels' bodies in three
    // (left cap, stretched middle, right cap), the panels' title tabs and the
    // course map panel's colour strip.
    case 116: case 117: case 118: case 119: case 120: case 121: case 122: case 123: case 124: {
        static constexpr float Cuts[4] = {0, 64, 192, 256};
        // The numbers run row by row: 121 is 5 past 116, so row 1, column 2, the right piece of
        // the middle row.
        const int row = (frame - 116) / 3, column = (frame - 116) % 3;
        return {5, 16, 16, Cuts[column], Cuts[row], Cuts[column + 1], Cuts[row + 1]};
    }
    case 113: case 96: return {6, 16, 64, 0, 0, 64, 256};
    case 114: case 100: return {6, 32, 64, 64, 0, 192, 256};
    case 115: case 101: return {6, 16, 64, 192, 0, 256, 256};
    case 104: case 105: case 106: case 107: {
        const float top = 64.0f * static_cast<float>(frame - 104);
        return {7, 84, 21, 0, top, 256, top + 64};
    }
    case 99: return {0, 32, 12, 64, 32, 192, 224};
    default: return {-1, 0, 0, 0, 0, 0, 0};
    }
}

// The sprite colour is global state. EntFrameRect sets it through here and puts white back after
// its draw, so sprites drawn later are not tinted.
void EntTint(std::uint32_t rgba) {
    AL_SetSpriteColor(static_cast<float>(rgba & 0xFF) / 255.0f, static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, static_cast<float>(rgba >> 24) / 255.0f);
}

AL_Sprite EntSpriteOf(const EntFrameRow& r) {
    return {0, r.width, r.height, r.left, r.top, r.right, r.bottom, AL_AreaTexList(EntCommonList), r.texture};
}

// A frame stretched over a rectangle in a colour (RGBA).
void EntFrameRect(int frame, std::uint32_t rgba, float x0, float y0, float x1, float y1, float z) {
    const EntFrameRow r = EntFrame(frame);
    // Empty rectangles are dropped here, which lets EntFrameBar and EntInfoFrameDraw pass a middle
    // that has shrunk to nothing.
    if (r.texture < 0 || x1 <= x0 || y1 <= y0) return;
    const AL_Sprite sprite = EntSpriteOf(r);
    EntTint(rgba);
    // Tested against the models' depth, so a pet nearer than the piece stands in front of it.
    kwSetTranslucentDepthState();
    AL_DrawSpriteRect(&sprite, x0, y0, x1, y1, z);
    AL_SetSpriteColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// A bar of three frames (first, first + 1, first + 2) across x0..x1, y0..y1:
// the caps keep their width, the middle stretches.
void EntFrameBar(int first, std::uint32_t rgba, float x0, float y0, float x1, float y1, float z) {
    // A cap frame is 16 by 48, so a third of the height keeps its shape: a bar 34 high gets caps
    // 11.3 wide. On a narrower bar the caps take half each and the middle is empty.
    const float cap = std::min((y1 - y0) / 3.0f, (x1 - x0) * 0.5f);
    EntFrameRect(first, rgba, x0, y0, x0 + cap, y1, z);
    EntFrameRect(first + 1, rgba, x0 + cap, y0, x1 - cap, y1, z);
    EntFrameRect(first + 2, rgba, x1 - cap, y0, x1, y1, z);
}

// A frame centred at (x, y) at a scale.
void EntFrameAt(int frame, std::uint32_t rgba, float x, float y, float z, float scale = 1.0f) {
    const EntFrameRow r = EntFrame(frame);
    const float w = r.width * scale * 0.5f, h = r.height * scale * 0.5f;
    EntFrameRect(frame, rgba, x - w, y - h, x + w, y + h, z);
}

void EntBusy() {
    if (EntranceMenu) EntranceMenu->busy = 1;
}
std::int32_t EntCommand() { return EntranceMenu ? EntranceMenu->request : 0; }
bool EntLeaving() { return EntCommand() == 1 || EntCommand() == 2; }

void EntDrawText(const char* text, float x, float y, bool centred) {
    if (!text || !*text) return;
    AL_MsgString s{};
    AL_MsgFontMakeStr(&s, text, TextLanguage == 0, 9999);
    AL_MsgFontDraw(&s, centred ? x - s.width * 0.5f : x, y, -1.0f);
    AL_MsgFontFree(&s);
}

// A child of the manager with its own zeroed record of type Work.
template <class Work>
Work* EntPiece(Task* parent, TaskFunc exec, TaskFunc display, TaskFunc destructor, Task** out = nullptr) {
    // Task and record come together or not at all: if one is missing, the other is given back and
    // null returned. The destructor is set after both exist, so the failing path does not run one
    // that expects a record.
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, exec, parent);
    if (!task) return nullptr;
    auto* w = static_cast<Work*>(MemCalloc(1, sizeof(Work), EntWindowSource, 1));
    if (!task->work || !w) {
        if (w) MemFree(w, EntWindowSource, 2);
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->displayOverFade = display;
    task->destructor = destructor;
    if (out) *out = task;
    return w;
}
template <class Work>
Work* EntWorkOf(Task* task) {
    return static_cast<Work*>(task->userData.pointer);
}
template <class Work>
void EntFreeWork(Task* task) {
    // The pointer is cleared along with the record, because the exec and display functions take
    // null as the sign to do nothing.
    MemFree(task->userData.pointer, EntWindowSource, 3);
    task->userData.pointer = nullptr;
}

// Fixed at 1, which makes the terms with ratio - 1 vanish: the message bar's box starts at x 0 and
// the race-kind panels at x -10.
float EntScreenRatio() { return 1.0f; }

// ---- Message bar -----------------------------------------------------------------------------------

struct EntMessageBarWork {
    // 0 waits out delay, 1 fades the box in, 2 idles without a message, 3 picks the next entry, 4
    // scrolls it, 5 retires it after a change.
    std::uint8_t state;
    std::uint8_t alpha;
    std::uint16_t delay;
    std::int8_t current;
    std::uint8_t change, count, hold;
    // An entry is a message number and how many consecutive messages to join, 1 or 2. Both are
    // signed bytes, so a number above 127 would turn negative and give no text.
    std::int8_t entries[4][2];
    float x, speed;
    std::int16_t textAlpha;
    char text[1024];
    float width;
};
Task* EntMessageBarTask = nullptr;

EntMessageBarWork* EntBar() { return EntMessageBarTask ? EntWorkOf<EntMessageBarWork>(EntMessageBarTask) : nullptr; }

void EntBarMakeText(EntMessageBarWork* b) {
    b->text[0] = 0;
    const std::int8_t first = b->entries[b->current][0];
    const int lines = std::clamp<int>(b->entries[b->current][1], 1, 2);
    for (int i = 0; i < lines && first >= 0; ++i) {
        const char* part = AL_MsgGetStr(first + i);
        if (!part) continue;
        const std::size_t used = std::strlen(b->text);
        // Appends at the present end and cuts at the buffer's size, so a long pair loses its tail
        // instead of running over. Two spaces set off the second part.
        std::snprintf(b->text + used, sizeof b->text - used, "%s%s", used ? "  " : "", part);
    }
    AL_MsgString s{};
    AL_MsgFontMakeStr(&s, b->text, TextLanguage == 0, 99999);
    b->width = s.width;
    AL_MsgFontFree(&s);
}

void EntranceMessageBarExec(Task* task) {
    EntMessageBarWork* b = EntWorkOf<EntMessageBarWork>(task);
    if (!b) return;
    switch (b->state) {
    case 0:
        if (b->delay > 0) --b->delay;
        else b->state = 1;
        break;
    case 1:
        // The limit keeps the byte from wrapping, as 247 is the highest value that still gets 7
        // added. From 0 it takes 36 steps to 252, and the next sets 255.
        if (b->alpha < 248) {
            b->alpha = static_cast<std::uint8_t>(b->alpha + 7);
            EntBusy();
        } else {
            b->alpha = 255;
            b->state = 2;
        }
        break;
    case 2:
        if (b->current >= 0) b->state = 3;
        break;
    case 3:
        if (b->current < 0) {
            b->text[0] = 0;
            b->state = 2;
            break;
        }
        if (b->current < b->count - 1) {
            // Goes on to the next entry, and back to the first after the last. After
            // EntranceMessageBarSet the change flag holds current still, so a new list starts with
            // its first entry and not its second.
            if (!b->change) ++b->current;
        } else {
            b->current = 0;
        }
        EntBarMakeText(b);
        b->textAlpha = 255;
        // The text is hidden for ten steps while x runs on at the end of this function, so at
        // speed 2.5 it first shows at 612.5 and not at 640.
        b->hold = 10;
        b->change = 0;
        b->x = 640.0f * EntScreenRatio();
        b->state = 4;
        break;
    case 4:
        if (b->hold > 0) {
            --b->hold;
        } else if (b->change) {
            b->state = 5;
        } else if (b->x < -30.0f - b->width) {
            b->state = 3;
        }
        break;
    case 5:
        // From 255 this falls below 0 in the 13th step. The display asks just whether it is above
        // 0, so the old text scrolls on until then.
        b->textAlpha = static_cast<std::int16_t>(b->textAlpha - 20);
        if (b->textAlpha < 0) {
            b->textAlpha = 0;
            b->state = 3;
        }
        break;
    default: break;
    }
    b->x -= b->speed;
}

void EntranceMessageBarDisplay(Task* task) {
    const EntMessageBarWork* b = EntWorkOf<EntMessageBarWork>(task);
    if (!b || b->alpha == 0) return;
    AL_DrawRectColor(EntRgba(0, 0, 0, b->alpha / 255.0f * 0.7f), -(EntScreenRatio() - 1.0f) * 320.0f, 413, 640, 445, 0.1f);
    if (b->text[0] && b->current >= 0 && b->hold == 0 && b->textAlpha > 0) EntDrawText(b->text, b->x, 417, false);
    // Once the race is confirmed only its start (A) is prompted.
    DrawButtonPrompts(1, 1, AL_ButtonPromptFlag ? 0 : 1, 0xFFFFFFFFu);
}

void EntranceMessageBarDestructor(Task* task) {
    // Both pointers are cleared as well as the record, so that a later EntranceMessageBarSet finds
    // no bar and returns.
    if (EntMessageBarTask == task) EntMessageBarTask = nullptr;
    if (EntranceMenu && EntranceMenu->messageBar == task) EntranceMenu->messageBar = nullptr;
    EntFreeWork<EntMessageBarWork>(task);
}

// ---- Backdrop --------------------------------------------------------------------------------------

struct EntBackdropWork {
    std::uint8_t state, alpha;
};

void EntranceBackdropExec(Task* task) {
    EntBackdropWork* d = EntWorkOf<EntBackdropWork>(task);
    if (!d) return;
    if (d->state == 0) {
        if (d->alpha < 104) {
            d->alpha = static_cast<std::uint8_t>(std::min(d->alpha + 7, 104));
            EntBusy();
        } else {
            d->state = 1;
        }
    }
    // The backdrop goes on command 4 and ignores 1 and 2, so it stays up while the pieces in front
    // of it change. During the fade in, the command turns it round from the alpha reached.
    if (EntCommand() == 4 && d->state < 2) d->state = 2;
    if (d->state == 2) {
        EntBusy();
        // Tested before the subtraction, as the byte would wrap below 0: 104 falls to 0 in 13
        // steps and the 14th frees the task.
        if (d->alpha < 8) task->exec = TaskFree;
        else d->alpha = static_cast<std::uint8_t>(d->alpha - 8);
    }
}

void EntranceBackdropDisplay(Task* task) {
    const EntBackdropWork* d = EntWorkOf<EntBackdropWork>(task);
    if (!d || d->alpha == 0) return;
    AL_DrawRectColor(EntRgba(0, 0, 0, d->alpha / 255.0f), -320, 0, 960, 317, 1.0f / 60.5f);
    AL_DrawRectColor(EntRgba(0, 0, 0, d->alpha / 255.0f), -320, 317, 960, 700, 0.1f);
}

void EntranceBackdropDestructor(Task* task) {
    if (EntranceMenu && EntranceMenu->backdrop == task) EntranceMenu->backdrop = nullptr;
    EntFreeWork<EntBackdropWork>(task);
}

// ---- Race-kind panels ------------------------------------------------------------------------------

struct RaceSelectItem {
    // 0 starts, 1 waits out delay, 2 slides in, 3 springs, 4 rests, 5 waits to leave, 6 slides
    // out.
    std::uint8_t state;
    std::uint8_t delay;
    // Bit 0x100 of flags says that the panel has posted its messages, so resting under the cursor
    // posts them once.
    std::uint16_t flags, timer;
    std::int32_t row, kind;
    float x, y, scale, targetX, scaleVelocity;
    float glow;
};

void RaceSelectItemExec(Task* task) {
    RaceSelectItem* p = EntWorkOf<RaceSelectItem>(task);
    if (!p || !EntranceMenu) return;
    const bool under = EntranceMenu->row == p->row;
    if (EntLeaving() && p->state < 5) {
        // The choice is written once, by the panel under the cursor as command 1 sends it off.
        // Kind 7, the last panel, leaves RaceChoice as it was, and so does command 2.
        if (EntCommand() == 1 && under && p->kind <= 5) RaceChoice.kind = p->kind;
        p->state = 5;
        p->timer = 0;
    }
    switch (p->state) {
    case 0:
        p->state = 1;
        break;
    case 1:
        if (++p->timer > p->delay) p->state = 2;
        break;
    case 2:
        p->x += 17.0f;
        if (p->x > p->targetX) {
            p->x = p->targetX;
            // The push that starts the spring: the first step of state 3 makes the speed -0.1335
            // and the scale 0.8665, and from there it swings back towards 1.
            p->scaleVelocity = -0.15f;
            p->timer = 0;
            p->state = 3;
        }
        break;
    case 3:
        // A damped spring on the scale for 62 frames.
        p->scaleVelocity = p->scaleVelocity * 0.89f + (1.0f - p->scale) * 0.37f;
        p->scale += p->scaleVelocity;
        if (++p->timer > 62) {
            p->scale = 1.0f;
            p->state = 4;
        }
        break;
    case 4:
        // Gaining the cursor replaces the bar's messages; losing it clears the bit for the next
        // time. EntranceMessageBarSet has to come first, since it empties the list that
        // EntranceMessageBarAdd appends to.
        if (under && !(p->flags & 0x100)) {
            EntranceMessageBarSet(19);
            EntranceMessageBarAdd(p->kind <= 5 ? 20 + p->kind : 26);
            p->flags |= 0x100;
        } else if (!under) {
            p->flags &= ~0x100;
        }
        break;
    case 5:
        // The timer went to 0 when the leave began. With a delay of 50 the wait is 5 and ends at
        // the sixth step; with 30 it is -5 and ends at the first.
        if (RaceSelectLeaveWaitOver(++p->timer, p->delay)) p->state = 6;
        break;
    case 6:
        // The timer runs on from the wait, so a panel that waited longer also sets off faster, and
        // gains 0.5 a step.
        p->x -= 17.0f + 0.5f * static_cast<float>(p->timer++);
        if (p->x < RaceSelectStartX(EntScreenRatio())) task->exec = TaskFree;
        break;
    default: break;
    }
    p->glow = std::clamp(p->glow + (under ? 0.1f : -0.1f), 0.0f, 1.0f);
    if (p->state != 4) EntBusy();
}

void RaceSelectItemDisplay(Task* task) {
    const RaceSelectItem* p = EntWorkOf<RaceSelectItem>(task);
    if (!p || p->state < 2) return;
    static constexpr std::uint8_t Tints[7][3] = {{239, 124, 112}, {190, 96, 255}, {99, 202, 111}, {23, 171, 234},
                                                 {144, 53, 58},   {255, 95, 155}, {160, 160, 160}};
    const auto& c = Tints[std::min(p->kind, 6)];
    const float half = 17.0f * p->scale, width = 100.0f * p->scale;
    const bool under = p->glow > 0.0f; // the glow rises while the cursor is on the panel
    if (under) {
        // The panel under the cursor: its dark underlay, the glow pulsing behind.
        EntFrameAt(150, EntRgba(248, 201, 58, p->glow * 0.8f), p->x, p->y, 0.965f, (width + 10.0f) / 32.0f);
        EntFrameBar(17, EntRgba(255, 255, 255, 1.0f), p->x - width - 6, p->y - half - 4, p->x + width + 6, p->y + half + 4, 0.96f);
    }
    EntFrameBar(21, under ? EntRgba(23, 171, 234, 1.0f) : EntRgba(c[0], c[1], c[2], 1.0f), p->x - width, p->y - half,
                p->x + width, p->y + half, 0.95f);
    EntFrameAt(16, EntRgba(255, 255, 255, 1.0f), p->x - width + 10, p->y, 0.945f, 0.6f);
    EntFrameAt(20, EntRgba(255, 255, 255, 1.0f), p->x + width - 10, p->y, 0.945f, 0.6f);
    if (p->kind == 7) EntFrameAt(135, EntRgba(255, 255, 255, 1.0f), p->x - width - 14, p->y, 0.94f, 0.8f);
    EntDrawText(AL_MsgGetStr(p->kind <= 5 ? 2 + p->kind : 8), p->x, p->y - 12, true);
}

void RaceSelectItemDestructor(Task* task) { EntFreeWork<RaceSelectItem>(task); }

void RaceSelectItemCreate(Task* parent, int row, int kind) {
    RaceSelectItem* p = EntPiece<RaceSelectItem>(parent, RaceSelectItemExec, RaceSelectItemDisplay, RaceSelectItemDestructor);
    if (!p) return;
    p->row = row;
    p->kind = kind;
    p->delay = static_cast<std::uint8_t>(kind == RaceParty ? 30 : (row + 3) * 10);
    // Set as if the messages had been posted, because RaceSelectMenuCreate posts the opening ones
    // itself. A panel away from the cursor clears it on coming to rest.
    p->flags = 0x100;
    p->x = RaceSelectStartX(EntScreenRatio());
    // A row rests 16 further right and 40 further down than the one before: row 2 at 408, 200.
    // Kind 7 keeps the step to the right but sits at a fixed height.
    p->targetX = 376.0f + 16.0f * static_cast<float>(row);
    p->y = kind == 7 ? 390.0f : 120.0f + 40.0f * static_cast<float>(row);
    p->scale = 1.0f;
}

// ---- Course pieces ---------------------------------------------------------------------------------

struct CourseItemWork {
    // 0 waits, 1 slides in, 2 rests, 3 waits to leave, 4 slides out. counter is a byte, so a delay
    // of 255 or more would not run out.
    std::uint8_t state, counter;
    std::uint16_t delay;
    // Kind 4 is the level description above a grid. For a grid cell, course holds the level and
    // not a course.
    std::int16_t course, column, row, kind; // kind 0 button, 1 marks, 2 grid cell, 3 party button
    float x, y, offset;
};

void CourseItemExec(Task* task) {
    CourseItemWork* c = EntWorkOf<CourseItemWork>(task);
    if (!c) return;
    if (EntLeaving() && c->state <= 2) {
        c->state = 3;
        c->counter = 0;
    }
    switch (c->state) {
    case 0:
        if (++c->counter > c->delay) c->state = 1;
        break;
    case 1:
        // Closes a tenth of the distance and adds 1, which carries it past 0 in the end: -450,
        // -404, -362.6. Without the 1 the slide would not finish.
        c->offset = c->offset * 0.9f + 1.0f;
        if (c->offset > 0.0f) {
            c->offset = 0.0f;
            c->state = 2;
            c->counter = 2;
        }
        break;
    case 2:
        if (c->kind == 4 && EntranceMenu) {
            const EntranceMenuWork* m = EntranceMenu;
            const bool moved = m->column != m->previousColumn || m->row != m->previousRow;
            if (moved && m->row != m->backRow && m->previousRow != m->backRow) c->counter = 0;
            else if (c->counter < 2) ++c->counter;
        }
        break;
    case 3:
        // Left columns go first, and upper rows a little before lower ones: column 0, row 0 waits
        // out 5 steps, column 3, row 2 waits out 24.
        if (++c->counter > (c->column + 1) * 5 + c->row * 2) c->state = 4;
        break;
    case 4:
        c->offset = (c->offset - 1.0f) * 1.1f;
        // By then a grid cell in column 3, which stands at 332 and ends at 368, is wholly off the
        // left side.
        if (c->offset < -380.0f) task->exec = TaskFree;
        break;
    default: break;
    }
    if (c->state != 2) EntBusy();
}

void CourseItemDisplay(Task* task) {
    const CourseItemWork* c = EntWorkOf<CourseItemWork>(task);
    if (!c || !EntranceMenu || c->state == 0) return;
    const float x = c->x + c->offset, y = c->y;
    const EntranceMenuWork* m = EntranceMenu;
    const bool rowOn = m->row == c->row;
    if (c->kind == 0 || c->kind == 3) {
        // A kind 0 button has its row to itself, so the row alone lights it; party buttons stand
        // in two columns and need the column as well.
        const bool on = rowOn && (c->kind == 0 || m->column == c->column);
        const std::uint32_t tint = on ? EntRgba(248, 201, 58, 1.0f) : c->kind == 3 ? EntRgba(255, 95, 155, 1.0f)
                                   : RaceChoice.kind == RaceJewel ? EntRgba(190, 96, 255, 1.0f) : EntRgba(239, 124, 112, 1.0f);
        if (on) EntFrameBar(82, EntRgba(255, 255, 255, 1.0f), x - 76, y - 20, x + 76, y + 20, 0.96f);
        EntFrameBar(66, tint, x - 70, y - 16, x + 70, y + 16, 0.95f);
        EntDrawText(AL_MsgGetStr(9 + c->course), x - 62, y - 12, false);
    } else if (c->kind == 1) {
        const int levels = RaceChoice.kind == RaceJewel ? 5 : 3;
        const int won = AL_RaceLevelWon(c->course), entered = AL_RaceLevelEntered(c->course);
        for (int level = 0; level < levels; ++level) {
            const float mx = x + 22 + 29 * static_cast<float>(level);
            // Mark 0 is drawn red, 1 and 2 blue, these three with a star, and higher values grey
            // without one.
            const int mark = AL_EntranceLevelMark(level, won, entered);
            const std::uint32_t tint = mark == 0 ? EntRgba(230, 40, 40, 1.0f) : mark <= 2 ? EntRgba(23, 171, 234, 1.0f) : EntRgba(180, 180, 180, 1.0f);
            EntFrameRect(RaceChoice.kind == RaceJewel ? 73 : 70, tint, mx - 11, y - 11, mx + 11, y + 11, 0.94f);
            if (mark <= 2) EntFrameAt(151, EntRgba(255, 255, 255, 1.0f), mx, y, 0.935f, 0.8f);
            if (rowOn && m->column == level) AL_DrawRectColor(EntRgba(255, 255, 255, 1.0f), mx - 13, y + 12, mx + 13, y + 15, 0.93f);
        }
    } else if (c->kind == 4) {
        // The level description: hidden for two frames while it changes and on the back row.
        AL_DrawRectColor(RaceChoice.kind == RaceChallenge ? EntRgba(99, 202, 111, 0.9f) : EntRgba(23, 171, 234, 0.9f), x - 150,
                         y - 24, x + 150, y + 24, 0.95f);
        if (c->counter >= 2 && m->row != m->backRow) {
            const int message = EntranceLevelMessage(RaceChoice.kind, RaceChoice.level);
            EntDrawText(message >= 0 ? AL_MsgGetStr(message) : nullptr, x, y - 12, true);
        }
    } else {
        // The grid kinds keep their levels under one number each, 10, 11 or 12, after the courses
        // 0 to 9.
        int first = RaceChoice.kind == RaceChallenge ? 10 : RaceChoice.kind == RaceDark ? 11 : 12;
        const int level = c->course;
        const int mark = AL_EntranceLevelMark(level, AL_RaceLevelWon(first), AL_RaceLevelEntered(first));
        const bool on = rowOn && m->column == c->column;
        EntFrameRect(on ? 90 : 89, on ? EntRgba(255, 255, 255, 1.0f) : EntRgba(60, 90, 160, 1.0f), x - 36, y - 30, x + 36, y + 30, 0.95f);
        if (mark <= 1) {
            // The level's face, greyed once won.
            const std::uint32_t face = mark == 0 ? EntRgba(255, 255, 255, 1.0f) : EntRgba(100, 100, 100, 1.0f);
            AL_DrawRectColor(face, x - 28, y - 22, x + 28, y + 22, 0.94f);
            EntFrameAt(151, mark == 0 ? EntRgba(248, 201, 58, 1.0f) : EntRgba(60, 60, 60, 1.0f), x, y, 0.935f, 1.6f);
        } else {
            // A locked level: the cell in black with the lock over it.
            EntFrameRect(91, EntRgba(0, 0, 0, 1.0f), x - 28, y - 22, x + 28, y + 22, 0.94f);
            EntFrameAt(92, mark == 2 ? EntRgba(255, 255, 255, 1.0f) : EntRgba(100, 100, 100, 1.0f), x, y, 0.935f,
                       mark == 2 ? 1.4f : 1.2f);
        }
    }
}

void CourseItemDestructor(Task* task) { EntFreeWork<CourseItemWork>(task); }

CourseItemWork* EntCourseItem(Task* parent, int kind, int course, int column, int row, float x, float y, float offset, int delay) {
    CourseItemWork* c = EntPiece<CourseItemWork>(parent, CourseItemExec, CourseItemDisplay, CourseItemDestructor);
    if (!c) return nullptr;
    c->kind = static_cast<std::int16_t>(kind);
    c->course = static_cast<std::int16_t>(course);
    c->column = static_cast<std::int16_t>(column);
    c->row = static_cast<std::int16_t>(row);
    c->x = x;
    c->y = y;
    c->offset = offset;
    // Cut at 0 before the cast, as a negative delay would become a large unsigned one.
    c->delay = static_cast<std::uint16_t>(std::max(delay, 0));
    return c;
}

// ---- Information window ----------------------------------------------------------------------------

struct InfoWindowWork {
    std::uint8_t state, kind;
    std::uint16_t counter, limit;
    float height, full, x, y, alpha;
    // The panel owns this model: EntInfoFreePet frees it before another is made, when the panel
    // leaves and in the destructor.
    Task* pet;
    std::int32_t shownColumn, shownRow;
};
// The values index the title table in EntInfoPanelDraw, so the two orders have to match.
enum : std::uint8_t { InfoFrame, InfoPet, InfoPet3D, InfoRecord, InfoOpponent, InfoMap };

void EntInfoFreePet(InfoWindowWork* w) {
    // A model already on its way out is not freed a second time. The manager's pointers are
    // cleared too where they name this model, so they do not outlive it.
    if (w->pet && !TaskIsDying(w->pet)) TaskFree(w->pet);
    if (EntranceMenu && EntranceMenu->previewPet == w->pet) EntranceMenu->previewPet = nullptr;
    if (EntranceMenu && EntranceMenu->holderPet == w->pet) EntranceMenu->holderPet = nullptr;
    w->pet = nullptr;
}

Task* EntStillModel(std::uint8_t* record, const float at[3], std::int32_t heading, std::uint32_t clear) {
    if (!record || record[PetOff::Type] < 1) return nullptr;
    return AL_MenuPetCreate(record, at, heading, clear);
}

void EntScreenPoint(float x, float y, float out[3]) {
    const float s[3] = {x, y, -31.0f};
    AL_ScreenPosTo3D(s, out);
}

bool EntOnBackRow() { return EntranceMenu && EntranceMenu->row == EntranceMenu->backRow; }

void EntInfoPanelShow(InfoWindowWork* w) {
    EntInfoFreePet(w);
    if (!EntranceMenu) return;
    if (w->kind == InfoPet || w->kind == InfoPet3D) {
        float at[3];
        // This kind turns pixels into world units by hand, 0.06 to a pixel: a panel at 496, 138
        // puts its model at 15.06, 15.04. InfoPet goes through AL_ScreenPosTo3D instead.
        if (w->kind == InfoPet) EntScreenPoint(w->x + 80, w->y + 42, at);
        else at[0] = ((w->x - 320) + 75) * 0.06f, at[1] = 11.5f - (w->y - 222) * 0.06f - 1.5f, at[2] = -60.0f;
        w->pet = EntStillModel(RaceChoice.entrants[0], at, 0xE000, w->kind == InfoPet ? 0x800BAu : 0x3Au);
        EntranceMenu->previewPet = w->pet;
    } else if (w->kind == InfoOpponent) {
        if (EntOnBackRow()) return;
        RaceOpponentsLoad();
        if (const OpponentLineup* row = RaceOpponentLineupOfChoice()) {
            // featured is held to 0 to 6 before it indexes the templates. The record is built in
            // the shared RaceOpponentPreview, which the next build overwrites after the old model
            // has been freed.
            OpponentRecordBuild(row->templates[std::clamp(row->featured, 0, 6)], RaceOpponentPreview);
            const float at[3] = {((w->x - 320) - 75) * 0.06f, 11.5f - (w->y - 222) * 0.06f - 1.5f, -60.0f};
            w->pet = EntStillModel(RaceOpponentPreview, at, 0x800, 0x3Au);
        }
    }
}

void EntInfoExec(Task* task) {
    InfoWindowWork* w = EntWorkOf<InfoWindowWork>(task);
    if (!w || !EntranceMenu) return;
    // The frame has its own three states, 0 opening, 1 open and 2 closing, and works with height
    // where the panels work with alpha.
    if (w->kind == InfoFrame) {
        if (EntLeaving() && w->state < 2) {
            w->state = 2;
            w->counter = 0;
        }
        if (w->state == 0) {
            // Waits 39 steps, then grows from 16 by 20 a step: 280 is reached in 14 steps, the
            // last one cut short.
            if (++w->counter > 39) w->height = std::min(w->height + 20.0f, w->full);
            if (w->height >= w->full) w->state = 1;
            EntBusy();
        } else if (w->state == 2) {
            EntBusy();
            // The wait is longer than the panels' 10 steps, so they are well into their fade when
            // the frame starts to close. From 280 the height falls under 16 in 14 steps.
            if (++w->counter > 20) w->height -= 20.0f;
            if (w->height < 16.0f) task->exec = TaskFree;
        }
        return;
    }
    if (EntLeaving() && w->state <= 2) {
        // The model goes at once, as its drawing is given no alpha to fade by.
        EntInfoFreePet(w);
        w->state = 3;
        w->counter = 0;
    }
    switch (w->state) {
    case 0:
        if (++w->counter > 50) w->state = 1;
        break;
    case 1:
        w->alpha += 0.1f;
        if (w->alpha > 1.0f) {
            w->alpha = 1.0f;
            w->state = 2;
            // The level goes back to 0 before EntInfoPanelShow looks up the lineup. The model is
            // made at this point, once the panel is fully opaque.
            if (w->kind == InfoOpponent) RaceChoice.level = 0;
            EntInfoPanelShow(w);
            w->shownColumn = EntranceMenu->column;
            w->shownRow = EntranceMenu->row;
        }
        break;
    case 2:
        // These two kinds follow the cursor. Its position is noted before the rebuild, so one move
        // rebuilds once. For the record panel there is no model to make, as EntInfoDisplay reads
        // the record anew in each draw.
        if ((w->kind == InfoOpponent || w->kind == InfoRecord) &&
            (EntranceMenu->column != w->shownColumn || EntranceMenu->row != w->shownRow)) {
            w->shownColumn = EntranceMenu->column;
            w->shownRow = EntranceMenu->row;
            EntInfoPanelShow(w);
        }
        break;
    case 3:
        if (++w->counter > 10) w->state = 4;
        break;
    case 4:
        w->alpha -= 0.1f;
        if (w->alpha < 0.0f) task->exec = TaskFree;
        break;
    default: break;
    }
    if (w->state != 2) EntBusy();
}

// The information window's frame: a top and a bottom edge 16 high on the
// frame's top and bottom lines and the middle stretched between them.
void EntInfoFrameDraw(float x, float y, float height) {
    constexpr float Half = 118.0f, Corner = 16.0f, Edge = 8.0f;
    const float xs[4] = {x - Half, x - Half + Corner, x + Half - Corner, x + Half};
    const float top = y - height / 2, bottom = y + height / 2;
    // At a height of 16, top + 8 and bottom - 8 meet: the middle row is empty and EntFrameRect
    // skips it, leaving the two edges.
    const float ys[3][2] = {{top - Edge, top + Edge}, {top + Edge, bottom - Edge}, {bottom - Edge, bottom + Edge}};
    const std::uint32_t white = EntRgba(255, 255, 255, 1.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EntFrameRect(116 + 3 * row + column, white, xs[column], ys[row][0], xs[column + 1], ys[row][1], -32.4f);
}

// The half height of a panel's body: the course map panel is the tallest.
float EntInfoPanelHalf(std::uint8_t kind) { return kind == InfoMap ? 50.0f : 32.0f; }

// A panel's body (left cap, stretched middle, right cap) and its title tab.
void EntInfoPanelDraw(const InfoWindowWork* w) {
    constexpr float Half = 108.0f, Cap = 16.0f;
    const float h = EntInfoPanelHalf(w->kind), x = w->x, y = w->y;
    const std::uint32_t white = EntRgba(255, 255, 255, w->alpha);
    const int first = w->kind == InfoMap ? 96 : 113;
    const int pieces[3] = {first, w->kind == InfoMap ? 100 : 114, w->kind == InfoMap ? 101 : 115};
    const float xs[4] = {x - Half, x - Half + Cap, x + Half - Cap, x + Half};
    for (int i = 0; i < 3; ++i) EntFrameRect(pieces[i], white, xs[i], y - h, xs[i + 1], y + h, -32.3f - 0.01f * (2 - i));
    static constexpr int Titles[6] = {0, 104, 106, 105, 107, -1};
    if (Titles[w->kind] > 0) EntFrameRect(Titles[w->kind], white, x - Half + 6, y - h - 8, x - Half + 90, y - h + 13, -32.2f);
}

// A picture of the race map pictures (the area's third list) centred at
// (x, y), 96 units square times the scale, turned a quarter or not.
void EntMapPicture(int picture, float x, float y, float scale, float z, bool turned) {
    KwTexList* list = AL_AreaTexList(2);
    if (!list || picture < 0 || picture >= static_cast<int>(list->count)) return;
    const float r = 48.0f * scale;
    // Strip order (left top, left bottom, right top, right bottom) of the
    // picture, turned by a quarter about its centre.
    const float upright[8] = {x - r, y - r, x - r, y + r, x + r, y - r, x + r, y + r};
    // The picture's left top corner goes to the right top of the square, which is a quarter turn
    // clockwise.
    const float quarter[8] = {x + r, y - r, x - r, y - r, x + r, y + r, x - r, y + r};
    const float (&xy)[8] = turned ? quarter : upright;
    kwSetTranslucentDepthState();
    dressdraw::PictureCorners("entrance.map", list, picture, dressdraw::kWholeTexture, xy, 0xFFFFFFFFu,
                              AL_SpriteDepth(z), true);
}

void EntInfoDisplay(Task* task) {
    const InfoWindowWork* w = EntWorkOf<InfoWindowWork>(task);
    if (!w) return;
    if (w->kind == InfoFrame) {
        if (w->height >= 16.0f) EntInfoFrameDraw(w->x, w->y, w->height);
        return;
    }
    if (w->alpha <= 0.0f) return;
    EntInfoPanelDraw(w);
    AL_MenuPetDraw(w->pet);
    const std::int32_t course = RaceChoice.course;
    std::uint8_t codes[9];
    if ((w->kind == InfoPet || w->kind == InfoPet3D) && RaceChoice.entrants[0]) {
        AL_DrawName(-1, RaceChoice.entrants[0] + PetOff::Name, w->x - 90, w->y - 9, 22.0f, 0xFF00FFFFu);
        if (w->kind == InfoPet && !EntOnBackRow() && course >= 0 && course <= 9) {
            // Three bytes a course from 0xE0 on: course 2 reads 0xE6 to 0xE8. The test above keeps
            // this to courses 0 to 9.
            EntranceTimeCodes(RaceChoice.entrants[0] + 0xE0 + 3 * static_cast<std::size_t>(course), codes);
            AL_DrawName(-1, codes, w->x - 90, w->y + 13, 19.0f, 0xFFFFDB00u);
        }
    } else if (w->kind == InfoRecord && !EntOnBackRow() && course >= 0 && course <= 9) {
        std::uint8_t record[RaceRecordSize];
        AL_RaceGetRecord(course, record);
        AL_DrawName(1, record + 32, w->x + 90, w->y - 33, 22.0f, 0xFF00FFFFu);
        EntranceTimeCodes(record + 1, codes);
        AL_DrawName(1, codes, w->x + 90, w->y - 11, 19.0f, 0xFFFFDB00u);
    } else if (w->kind == InfoMap) {
        static constexpr std::uint8_t Tints[6][3] = {{239, 124, 112}, {190, 96, 255}, {99, 202, 111},
                                                     {23, 171, 234},  {144, 53, 58},  {255, 95, 155}};
        const auto& c = Tints[std::clamp(RaceChoice.kind, 0, 5)];
        const float h = EntInfoPanelHalf(w->kind);
        EntFrameRect(99, EntRgba(c[0], c[1], c[2], w->alpha), w->x - 100, w->y - h + 3, w->x + 100, w->y - h + 15, -32.25f);
        if (!EntOnBackRow()) {
            // Picture 10, turned, lies under the course's own picture, which is drawn second and
            // at -1.4 instead of -1.5.
            EntMapPicture(10, w->x, w->y + 0.8f, 0.9f, -1.5f, true);
            const RaceCourseEntry* entry = ALR_GetCourseEntry();
            if (entry && entry->course >= 0 && entry->course < RaceCourseCount) EntMapPicture(entry->course, w->x, w->y + 0.8f, 0.9f, -1.4f, false);
        }
    }
}

void EntInfoDestructor(Task* task) {
    // The pet pointer lives in the record, so the model has to go before the record does.
    if (InfoWindowWork* w = EntWorkOf<InfoWindowWork>(task)) EntInfoFreePet(w);
    EntFreeWork<InfoWindowWork>(task);
}

void EntInfoPiece(Task* parent, std::uint8_t kind, float x, float y, float full) {
    InfoWindowWork* w = EntPiece<InfoWindowWork>(parent, EntInfoExec, EntInfoDisplay, EntInfoDestructor);
    if (!w) return;
    w->kind = kind;
    w->x = x;
    w->y = y;
    w->full = full;
    w->height = 16.0f;
}

} // namespace

// ---- Public ----------------------------------------------------------------------------------------

void EntranceTimeCodes(const std::uint8_t time[3], std::uint8_t out[9]) {
    // Writes three two-digit groups with 0x1A between them and a closing 0; a digit is 0x10 plus
    // its value. The last part counts sixtieths and is turned into hundredths: 1, 23, 30 gives 10
    // 11 1A 12 13 1A 15 10 00 in hex. A null or all-zero time gives 0x0D in place of each digit.
    const bool zero = !time || (time[0] == 0 && time[1] == 0 && time[2] == 0);
    const int parts[3] = {zero ? 0 : time[0], zero ? 0 : time[1], zero ? 0 : time[2] * 100 / 60};
    for (int i = 0; i < 3; ++i) {
        const int v = std::clamp(parts[i], 0, 99);
        out[3 * i] = zero ? 0x0D : static_cast<std::uint8_t>(0x10 + v / 10);
        out[3 * i + 1] = zero ? 0x0D : static_cast<std::uint8_t>(0x10 + v % 10);
        if (i < 2) out[3 * i + 2] = 0x1A;
    }
    out[8] = 0;
}

float RaceSelectStartX(float ratio) { return -10.0f - (ratio - 1.0f) * 330.0f; }

// The wait is half the panel's delay less 20: negative for the first rows, so
// the comparison is signed (an unsigned one would never pass).
bool RaceSelectLeaveWaitOver(int frames, int delay) { return frames > delay / 2 - 20; }

int EntranceLevelMessage(std::int32_t kind, int level) {
    static constexpr int Challenge[12] = {75, 64, 63, 69, 68, 67, 61, 60, 62, 65, 66, 72};
    // The challenge messages are not in level order, hence the table; the other two kinds run on
    // from 76 and from 80. A level outside its kind's range gives -1, which CourseItemDisplay
    // draws as no text.
    if (kind == RaceChallenge && level >= 0 && level < 12) return Challenge[level];
    if (kind == RaceDark && level >= 0 && level < 4) return 76 + level;
    if (kind == RaceHero && level >= 0 && level < 4) return 80 + level;
    return -1;
}

void EntranceMessageBarCreate(Task* parent) {
    if (!EntranceMenu || EntranceMenu->messageBar) return;
    Task* task = nullptr;
    EntMessageBarWork* b = EntPiece<EntMessageBarWork>(parent, EntranceMessageBarExec, EntranceMessageBarDisplay,
                                              EntranceMessageBarDestructor, &task);
    if (!b) return;
    b->delay = 150;
    // The zeroed record would mean entry 0 with message 0, so current and the entries are set to
    // -1 until a message is given.
    b->current = -1;
    b->speed = 2.5f;
    for (auto& e : b->entries) e[0] = -1, e[1] = 1;
    EntMessageBarTask = task;
    EntranceMenu->messageBar = task;
}

void EntranceMessageBarSet(int message) {
    EntMessageBarWork* b = EntBar();
    if (!b) return;
    b->speed = 2.5f;
    b->current = message >= 0 ? 0 : -1;
    // State 4 sees this and lets the running text go; state 3 clears it once the new text is made.
    b->change = 1;
    b->entries[0][0] = static_cast<std::int8_t>(message);
    b->entries[0][1] = 1;
    b->count = 1;
}

void EntranceMessageBarAdd(int message) {
    EntMessageBarWork* b = EntBar();
    if (!b || b->count >= 4) return;
    b->entries[b->count][0] = static_cast<std::int8_t>(message);
    b->entries[b->count][1] = 1;
    ++b->count;
}

void EntranceMessageBarSetPair(int message) {
    EntranceMessageBarSet(message);
    if (EntMessageBarWork* b = EntBar(); b && message >= 0) b->entries[0][1] = 2;
}

void EntranceBackdropCreate(Task* parent) {
    if (!EntranceMenu || EntranceMenu->backdrop) return;
    Task* task = nullptr;
    if (EntPiece<EntBackdropWork>(parent, EntranceBackdropExec, EntranceBackdropDisplay, EntranceBackdropDestructor, &task))
        EntranceMenu->backdrop = task;
}

void RaceSelectMenuCreate(Task* parent) {
    int row = 0;
    if (GardenEntrySelector == 1) {
        RaceSelectItemCreate(parent, row++, RaceParty);
    } else {
        for (int kind = 0; kind <= 4; ++kind) {
            // A kind in another state gets neither a panel nor a row number, so the rows stay
            // without gaps for the cursor.
            const std::int8_t s = AL_RaceKindState(kind);
            if (s >= 1 && s <= 3) RaceSelectItemCreate(parent, row++, kind);
        }
    }
    RaceSelectItemCreate(parent, row, 7);
    EntranceMessageBarSet(19);
    EntranceMessageBarAdd(GardenEntrySelector == 1 ? 25 : 20);
    if (EntranceMenu) EntranceMenu->row = 0;
}

void CourseListCreate(Task* parent, std::int32_t kind) {
    EntranceMenuWork* m = EntranceMenu;
    if (!m) return;
    m->rowCount = 0;
    if (kind == RaceBeginner || kind == RaceJewel) {
        EntranceMessageBarSet(33);
        EntranceMessageBarAdd(kind == RaceBeginner ? 35 : 39);
        int courses[6], n = 0;
        for (int c = kind == RaceBeginner ? 0 : 4; c <= (kind == RaceBeginner ? 3 : 7); ++c) courses[n++] = c;
        // Courses 8 and 9 join when 4 to 7 all report a won level of 0 or more. The array has room
        // for exactly these six.
        if (kind == RaceJewel && AL_RaceLevelWon(4) >= 0 && AL_RaceLevelWon(5) >= 0 && AL_RaceLevelWon(6) >= 0 && AL_RaceLevelWon(7) >= 0) {
            courses[n++] = 8;
            courses[n++] = 9;
        }
        for (int r = 0; r < n; ++r) {
            EntCourseItem(parent, 0, courses[r], 0, r, 112, 168 + 40.0f * r, -450, 45 + 4 * r);
            EntCourseItem(parent, 1, courses[r], 1, r, kind == RaceBeginner ? 208 : 192, 168 + 40.0f * r, -480, 41 + 4 * r);
            ++m->rowCount;
        }
    } else if (kind == RaceParty) {
        EntranceMessageBarSet(32);
        m->leftCount = m->rightCount = 0;
        for (int c = 0; c <= 3; ++c) {
            const int row = m->leftCount++;
            EntCourseItem(parent, 3, c, 0, row, 112, 150 + 40.0f * row, -510, 55 + 4 * c);
        }
        // The right column needs the jewel kind in state 3, and takes those of courses 4 to 9
        // whose entered level is 0 or more. rightCount doubles as the next row, so a skipped
        // course leaves no gap.
        if (AL_RaceKindState(RaceJewel) == 3)
            for (int c = 4; c <= 9; ++c)
                if (AL_RaceLevelEntered(c) >= 0)
                    EntCourseItem(parent, 3, c, 1, m->rightCount, 288, 150 + 40.0f * m->rightCount, -510, 45 + 4 * m->rightCount),
                        ++m->rightCount;
    } else {
        EntranceMessageBarSet(32);
        EntCourseItem(parent, 4, 0, 0, 0, 200, 146, -510, 39);
        // Four cells to a row: level 5 is column 1, row 1, at 156, 269 with a delay of 60. The
        // delay shrinks to the right, so the right-hand cells of a row come in first.
        const int levels = AL_EntranceGridLevels(kind);
        for (int i = 0; i < levels; ++i)
            EntCourseItem(parent, 2, i, i % 4, i / 4, 68 + 88.0f * (i % 4), 197 + 72.0f * (i / 4), -500, 60 + 4 * (i / 4 - i % 4));
    }
}

void InfoWindowCreate(Task* parent) {
    const std::int32_t kind = RaceChoice.kind;
    const float x = 496.0f;
    // The height fits the panels: 280 about 236 spans 96 to 376, and the map panel at 313 ends at
    // 363. The party kind has no pet panel and gets by with 208.
    EntInfoPiece(parent, InfoFrame, x, 236, kind == RaceParty ? 208.0f : 280.0f);
    if (kind == RaceBeginner || kind == RaceJewel) {
        EntInfoPiece(parent, InfoPet, x, 138, 0);
        EntInfoPiece(parent, InfoRecord, x, 215, 0);
        EntInfoPiece(parent, InfoMap, x, 313, 0);
    } else if (kind == RaceParty) {
        EntInfoPiece(parent, InfoRecord, x, 176, 0);
        EntInfoPiece(parent, InfoMap, x, 276, 0);
    } else {
        EntInfoPiece(parent, InfoPet3D, x, 138, 0);
        EntInfoPiece(parent, InfoOpponent, x, 215, 0);
        EntInfoPiece(parent, InfoMap, x, 313, 0);
    }
}
