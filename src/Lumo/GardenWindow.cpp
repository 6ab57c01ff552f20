// The garden's message windows: a queue of commands (show, hide, clear, wait for a
// button, type a text) played one step per frame, typing one glyph a frame and
// scrolling up two pixels a frame when the next glyph would leave the window; and
// the shared warning window in a fixed rectangle, with the warning message file,
// stepped by the warning task and drawn in its display pass.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwTargetTex.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

#include <cstring>

// AL_MsgWarnOpen and the calls after it use only the first slot, while the task, its display and
// the release go through all four.
AL_MsgWarnSlot AL_MsgWarnSlots[4];
// Number of users. The first AL_MsgWarnInit makes the task and loads the messages, and the last
// AL_MsgWarnRelease takes them down.
std::int32_t AL_MsgWarnUses = 0;
Task* AL_MsgWarnTask = nullptr;
AL_MsgTable* AL_MsgWarnFile = nullptr;

namespace {

const char MsgWinSource[] = "Lumo\\al_msg_win";
const char MsgWarnSource[] = "Lumo\\al_msg_warn";

void FreeString(AL_MsgString* string) {
    if (!string) return;
    AL_MsgFontFree(string);
    MemFree(string, MsgWinSource, 60);
}

// Appends a command; a full queue refuses it (one diagnostic) and frees its text.
bool Queue(AL_MsgWin* window, const AL_MsgWinCmd& command) {
    // The command's text passes to this function whether or not it is accepted, so a caller must
    // not free or use it afterwards. A window without a queue refuses commands like a full one.
    if (!window || !window->queue || window->queueCount >= MsgWinCommands) {
        RuntimeDiagnostic("Garden message window: the queue holds %d commands; a command of kind %d is dropped.\n",
                          MsgWinCommands, command.kind);
        FreeString(command.string);
        return false;
    }
    window->queue[window->queueCount++] = command;
    return true;
}

// Needs at least one command in the queue. It does not free the head's text: that has either
// become a shown line or been freed by then. The counter is shared by typing and waiting, so it
// restarts for the next command.
void RemoveHead(AL_MsgWin* window) {
    std::memmove(window->queue, window->queue + 1, sizeof(AL_MsgWinCmd) * static_cast<std::size_t>(window->queueCount - 1));
    window->queue[--window->queueCount] = {};
    window->counter = 0;
}

void DropLine(AL_MsgWin* window, int n) {
    FreeString(window->lines[n].string);
    std::memmove(window->lines + n, window->lines + n + 1,
                 sizeof(AL_MsgWinLine) * static_cast<std::size_t>(window->lineCount - n - 1));
    window->lines[--window->lineCount] = {};
}

// Drops from the end, so no lines need moving, and the next text starts at the top of the window
// again.
void ClearLines(AL_MsgWin* window) {
    while (window->lineCount > 0) DropLine(window, window->lineCount - 1);
    window->scroll = 0.0f;
    window->nextLineY = 0.0f;
}

// Player 1's buttons: the game's pad record, and its controller port's record too,
// which still answers while the game takes no input (leaving the garden).
std::uint32_t Player1Pressed() { return PadStates[0].pressed | (PadPortRecord[0] ? PadPortRecord[0]->pressed : 0); }
std::uint32_t Player1Held() { return PadStates[0].held | (PadPortRecord[0] ? PadPortRecord[0]->held : 0); }

} // namespace

// Overwrites both pointers without freeing them, so it is meant for a new or already freed window.
// Position, size, depth and visibility are not touched.
void AL_MsgWinInit(AL_MsgWin* window) {
    window->lineCount = window->queueCount = 0;
    window->lines = static_cast<AL_MsgWinLine*>(MemCalloc(MsgWinLines, sizeof(AL_MsgWinLine), MsgWinSource, 25));
    window->queue = static_cast<AL_MsgWinCmd*>(MemCalloc(MsgWinCommands, sizeof(AL_MsgWinCmd), MsgWinSource, 26));
    window->scroll = window->nextLineY = 0.0f;
    window->counter = 0;
    window->cursorColour = 0xFFFFFFFFu;
}

void AL_MsgWinFree(AL_MsgWin* window) {
    if (!window) return;
    if (window->lines) {
        ClearLines(window);
        MemFree(window->lines, MsgWinSource, 25);
    }
    if (window->queue) {
        // Texts still waiting to be typed belong to the queue. Those already shown were freed with
        // the lines above.
        for (int i = 0; i < window->queueCount; ++i)
            if (window->queue[i].kind == MsgCmdText) FreeString(window->queue[i].string);
        MemFree(window->queue, MsgWinSource, 26);
    }
    // With the pointers cleared, a second call finds nothing to free and later commands are
    // refused. The window structure itself remains the caller's.
    window->lines = nullptr;
    window->queue = nullptr;
    window->lineCount = window->queueCount = 0;
}

// Showing, clearing and hiding go through the queue too, so they take effect in order with the
// texts and waits around them and not at the time of the call.
void AL_MsgWinShow(AL_MsgWin* window) { Queue(window, {MsgCmdShow, nullptr, 0, 0, 0, 0, 0, 0, 0}); }
void AL_MsgWinClear(AL_MsgWin* window) { Queue(window, {MsgCmdClear, nullptr, 0, 0, 0, 0, 0, 0, 0}); }
void AL_MsgWinHide(AL_MsgWin* window) { Queue(window, {MsgCmdHide, nullptr, 0, 0, 0, 0, 0, 0, 0}); }
void AL_MsgWinWait(AL_MsgWin* window) { Queue(window, {MsgCmdWait, nullptr, 0x406, 0, 0, 0, 0, 0, 0}); }
void AL_MsgWinWaitEnd(AL_MsgWin* window) { Queue(window, {MsgCmdWaitEnd, nullptr, 0x406, 0, 0, 0, 0, 0, 0}); }
// Either mask ends the wait, with any one of its bits. At least one must be nonzero, or the
// command stays at the head and holds up everything behind it.
void AL_MsgWinWaitFor(AL_MsgWin* window, std::uint32_t pressed, std::uint32_t held) {
    Queue(window, {MsgCmdWait, nullptr, pressed, held, 0, 0, 0, 0, 0});
}

void AL_MsgWinAddStr(AL_MsgWin* window, const char* text, int doubleByte) {
    AL_MsgWinAddStrEx(window, 0, text, doubleByte, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Flag 4 keeps the text on one line and shrinks it to fit, 8 makes the height follow the width's
// scale, 1 centres and 2 aligns right, with 1 taking precedence. x is added to the aligned
// position.
void AL_MsgWinAddStrEx(AL_MsgWin* window, std::uint32_t flags, const char* text, int doubleByte, float x, float y,
                       float sx, float sy) {
    if (!window) return;
    auto* string = static_cast<AL_MsgString*>(MemCalloc(1, sizeof(AL_MsgString), MsgWinSource, 60));
    if (!string) return;
    // The wrap width is in unscaled units: a window 400 wide at scale 0.5 wraps at 800. A scale of
    // zero counts as 1 here, to avoid the division.
    const int wrap = (flags & 4) ? 9999 : static_cast<int>(window->width / (sx != 0.0f ? sx : 1.0f));
    AL_MsgFontMakeStr(string, text, doubleByte, wrap);
    // Only ever shrinks: a text 400 wide in a window of 300 goes from scale 1 to 0.75. This must
    // come before the height and alignment steps, which use the final sx.
    if ((flags & 4) && string->width > 0 && window->width / string->width < sx) sx = window->width / string->width;
    if (flags & 8) sy = sx;
    if (flags & 1) {
        x += (window->width - string->width * sx) * 0.5f;
    } else if (flags & 2) {
        x += window->width - string->width * sx;
    }
    Queue(window, {MsgCmdText, string, 0, 0, x, y, sx, sy, flags});
}

// Works on the head command alone and returns 1 while any command is left. An empty queue returns
// 0.
int AL_MsgWinExec(AL_MsgWin* window) {
    if (!window || !window->queue) return 0;
    if (window->queueCount == 0) {
        window->counter = 0;
        return 0;
    }
    // A reference to the first place in the queue. RemoveHead moves the next command into it, so
    // everything needed from head must be read before that call.
    AL_MsgWinCmd& head = window->queue[0];
    switch (head.kind) {
    case MsgCmdShow: window->visible = 1; RemoveHead(window); break;
    case MsgCmdHide: window->visible = 0; RemoveHead(window); break;
    case MsgCmdClear: ClearLines(window); RemoveHead(window); break;
    case MsgCmdWait:
    case MsgCmdWaitEnd: {
        // The counter runs from 0 to 39 and round again; AL_MsgWinDraw shows the cursor below 20,
        // so it blinks with equal times on and off.
        if (++window->counter >= 40) window->counter = 0;
        if ((Player1Pressed() & head.pressed) || (Player1Held() & head.held)) {
            SeRequest(head.kind == MsgCmdWait ? 0x1007 : 0x102A, nullptr, 0, 0);
            RemoveHead(window);
        }
        break;
    }
    case MsgCmdText: {
        AL_MsgString* string = head.string;
        if (!string || string->count <= 0) {
            // A text without a glyph has nothing to type: it completes at once.
            FreeString(string);
            RemoveHead(window);
            break;
        }
        // During typing, counter is the number of glyphs already out and so the index of the next
        // one. Its bottom edge decides whether it fits.
        const AL_MsgGlyph& glyph = string->glyphs[window->counter < string->count ? window->counter : string->count - 1];
        const float bottom = (glyph.y + GlyphSide) * head.sy + head.y;
        // With nextLineY 60, bottom 24 and height 80, the glyph would end at 84. Two frames scroll
        // by 2 each, and the third types it. No glyph is typed in a frame that scrolls.
        if (window->nextLineY + bottom - window->scroll <= window->height) {
            if (++window->counter >= string->count) {
                const AL_MsgGlyph& last = string->glyphs[string->count - 1];
                const float height = (last.y + GlyphSide) * head.sy + head.y;
                if (window->lineCount >= MsgWinLines) {
                    RuntimeDiagnostic("Garden message window: %d lines are shown; a further line is dropped.\n",
                                      MsgWinLines);
                    FreeString(string);
                } else {
                    // The line takes over the text, which is why RemoveHead must not free it. Its
                    // y is fixed in unscrolled coordinates, and scroll is subtracted only when
                    // drawing.
                    window->lines[window->lineCount++] = {string, head.x, window->nextLineY + head.y, head.sx, head.sy,
                                                          head.flags, height};
                }
                // Four pixels separate one text from the next. The position moves on even when the
                // line was dropped for lack of room.
                window->nextLineY += height + 4.0f;
                RemoveHead(window);
            }
        } else {
            window->scroll += 2.0f;
            // A line goes once it has scrolled out above the window, which also makes room in the
            // line array for further texts.
            if (window->lineCount > 0 && window->lines[0].y + window->lines[0].height < window->scroll) DropLine(window, 0);
        }
        break;
    }
    // An unknown kind is discarded, since it would otherwise block the queue for good.
    default: RemoveHead(window); break;
    }
    return window->queueCount > 0 ? 1 : 0;
}

void AL_MsgWinDraw(AL_MsgWin* window) {
    if (!window || !window->visible) return;
    for (int i = 0; i < window->lineCount; ++i) {
        const AL_MsgWinLine& line = window->lines[i];
        // Finished lines pass -1 where the text being typed passes its glyph counter.
        AL_MsgFontDrawClipped(line.string, -1, window->x + line.x, window->y, window->depth, window->height,
                              window->scroll - line.y, line.sx, line.sy);
    }
    if (window->queueCount == 0) return;
    const AL_MsgWinCmd& head = window->queue[0];
    if (head.kind == MsgCmdText) {
        // Uses the same position the text will have as a finished line, so it does not jump when
        // typing ends.
        AL_MsgFontDrawClipped(head.string, window->counter, window->x + head.x, window->y, window->depth, window->height,
                              window->scroll - window->nextLineY - head.y, head.sx, head.sy);
    }
    if ((head.kind == MsgCmdWait || head.kind == MsgCmdWaitEnd) && window->counter < 20) {
        // The cursor sits below the text area, from 2 to 10 pixels under its edge. AL_MsgWarnOpen
        // leaves 24 pixels there, so it stays inside the panel.
        const float cx = window->x + window->width * 0.5f, bottom = window->y + window->height;
        const float z = window->depth < 0.0f ? window->depth : -1.0f;
        if (head.kind == MsgCmdWaitEnd) {
            const KwColorVertex square[4] = {{cx - 4, bottom + 2, z, window->cursorColour},
                                             {cx + 4, bottom + 2, z, window->cursorColour},
                                             {cx - 4, bottom + 10, z, window->cursorColour},
                                             {cx + 4, bottom + 10, z, window->cursorColour}};
            kwDrawPolygon2D(0, 4, square);
        } else {
            const KwColorVertex triangle[3] = {{cx - 8, bottom + 2, z, window->cursorColour},
                                               {cx + 8, bottom + 2, z, window->cursorColour},
                                               {cx, bottom + 10, z, window->cursorColour}};
            kwDrawPolygon2D(0, 3, triangle);
        }
    }
}

// ---- The warning window ------------------------------------------------------------------------------

void AL_MsgWarnExec(Task* task) {
    // An empty destructor marks the first run. Filling it in makes this block run once, and the
    // display pass is connected only from then on.
    if (task->destructor == nullptr) {
        task->destructor = EmptyFunc;
        task->displayOverFade = AL_MsgWarnDisp;
    }
    for (AL_MsgWarnSlot& slot : AL_MsgWarnSlots)
        if (slot.open && slot.window) AL_MsgWinExec(slot.window);
}

// The window's frame: a dark translucent panel with a light rim, then its text.
void AL_MsgWarnDisp(Task*) {
    for (AL_MsgWarnSlot& slot : AL_MsgWarnSlots) {
        // AL_MsgWarnShow sets shown at once, but visible changes only when the queued command is
        // played, so the panel appears and disappears in step with the queue.
        if (!slot.open || !slot.shown || !slot.window || !slot.window->visible) continue;
        // The light panel is two pixels larger on each side and has to be drawn first; the dark
        // one then covers all but its rim.
        kwDrawScreenTexture(nullptr, slot.x - 2.0f, slot.y - 2.0f, slot.width + 4.0f, slot.height + 4.0f, 0, 0, 1, 1,
                            0xC0E0E0FFu, true);
        kwDrawScreenTexture(nullptr, slot.x, slot.y, slot.width, slot.height, 0, 0, 1, 1, 0xD0182858u, true);
        AL_MsgWinDraw(slot.window);
    }
}

void AL_MsgWarnInit() {
    if (AL_MsgWarnUses++ > 0) return;
    AL_MsgWarnTask = TaskCreate(2, AL_MsgWarnExec, "FExec");
    if (AL_MsgWarnTask) AL_AlwaysRunAdd(AL_MsgWarnTask);
    AL_MsgWarnFile = AL_MsgFileLoad(TextLanguage, "MsgAlWarn");
    if (!AL_MsgWarnFile) RuntimeDiagnostic("The garden's warning messages (MsgAlWarn) are missing: its windows stay empty.\n");
    // Forgets whatever the slots held without freeing it, so a window should be opened only after
    // this call.
    for (AL_MsgWarnSlot& slot : AL_MsgWarnSlots) slot = {};
}

void AL_MsgWarnRelease() {
    if (AL_MsgWarnUses <= 0) return;
    if (--AL_MsgWarnUses > 0) return;
    // A window left open by its user is freed here with its pending texts, and pausing is allowed
    // again.
    for (AL_MsgWarnSlot& slot : AL_MsgWarnSlots) {
        if (!slot.open) continue;
        AL_MsgWinFree(slot.window);
        MemFree(slot.window, MsgWarnSource, 362);
        slot = {};
        PauseForbidden = 0;
    }
    AL_MsgFileFree(AL_MsgWarnFile);
    AL_MsgWarnFile = nullptr;
    if (AL_MsgWarnTask) {
        // Undoes the AL_AlwaysRunAdd of AL_MsgWarnInit before the task is marked for freeing, so
        // the list does not keep a task that is going away.
        AL_AlwaysRunRemove(AL_MsgWarnTask);
        AL_MsgWarnTask->exec = TaskMarkFree;
    }
    AL_MsgWarnTask = nullptr;
}

void AL_MsgWarnOpen(float x, float y, float width, float height) {
    AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
    // A second call while the window is open changes nothing: the first rectangle and its contents
    // stay.
    if (slot.open) return;
    auto* window = static_cast<AL_MsgWin*>(MemCalloc(1, sizeof(AL_MsgWin), MsgWarnSource, 198));
    if (!window) return;
    slot = {1, 0, x, y, width, height, window};
    PauseForbidden = 1;
    AL_MsgWinInit(window);
    // Margins of 16 pixels, with more left at the bottom for the cursor: a panel of 400 by 200
    // gives a text area of 368 by 160.
    window->x = x + 16.0f;
    window->y = y + 16.0f;
    window->width = width - 32.0f;
    window->height = height - 40.0f;
    window->depth = -1.0f;
}

// Takes effect at once, without playing the remaining commands. To let the texts finish, wait
// until AL_MsgWarnPending returns 0 first.
void AL_MsgWarnClose() {
    AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
    if (!slot.open) return;
    AL_MsgWinFree(slot.window);
    MemFree(slot.window, MsgWarnSource, 213);
    slot = {};
    PauseForbidden = 0;
}

void AL_MsgWarnShow() {
    if (!AL_MsgWarnSlots[0].open) return;
    AL_MsgWinShow(AL_MsgWarnSlots[0].window);
    AL_MsgWarnSlots[0].shown = 1;
}
void AL_MsgWarnClear() {
    if (AL_MsgWarnSlots[0].open) AL_MsgWinClear(AL_MsgWarnSlots[0].window);
}
void AL_MsgWarnWait() {
    if (AL_MsgWarnSlots[0].open) AL_MsgWinWait(AL_MsgWarnSlots[0].window);
}
void AL_MsgWarnWaitEnd() {
    if (AL_MsgWarnSlots[0].open) AL_MsgWinWaitEnd(AL_MsgWarnSlots[0].window);
}

void AL_MsgWarnPutStr(const char* text) {
    if (!AL_MsgWarnSlots[0].open || !text) return;
    // Sets the first colour back to opaque white before the text is built, in case other messages
    // changed the shared table.
    AL_MsgColorTable[0] = 0xFFFFFFFFu;
    AL_MsgWinAddStr(AL_MsgWarnSlots[0].window, text, TextLanguage == 0 ? 1 : 0);
}

void AL_MsgWarnPut(int message) {
    const char* text = AL_MsgTableText(AL_MsgWarnFile, message);
    if (!text) {
        RuntimeDiagnostic("MsgAlWarn: no message %d; the warning window shows nothing for it.\n", message);
        return;
    }
    AL_MsgWarnPutStr(text);
}

// Counts the command being played as well: a text followed by a wait gives 2 until the text is
// typed, then 1 until the button. A closed window gives 0.
int AL_MsgWarnPending() {
    const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
    return slot.open && slot.window ? slot.window->queueCount : 0;
}
