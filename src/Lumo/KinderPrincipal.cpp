// The principal's room: the greeting, the listen/leave menu, the scrolling list
// of topics and the topic reader with its page frame; the swing and the
// principal's figure stand in the room meanwhile.
#include "src/Lumo/KinderPrincipal.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

#include <cstring>

// Leads the visitor from a greeting through a two-entry menu to a scrolling list and a paged
// reader, then back the same way. AlgKinderPrStep moves the state and then feeds one reading of
// the pad to the menu, list and reader handlers. These ignore it unless their own flag says they
// are open, and they report back through the same flags. The table ties them together: each row is
// a title's message number, and the messages up to the next row are that topic's pages. Cursor
// plus scroll gives the row, shared by list and reader.
const std::int16_t KinderTopicTable[KinderTopicRows] = {0,  4,  8,  14, 17,  21,  30,  36,  38,  43,
                                                        46, 50, 53, 58, 61,  64,  68,  72,  78,  84,
                                                        87, 140, 147, 154, 158, 163, 173, 182};
PrincipalRoomWork* AL_KinderPrincipal = nullptr;

int AL_KinderPrTopicEnd(int topic) {
    // The end is exclusive. A topic out of range gives 0, which lies below any first page.
    if (topic < 0 || topic >= KinderTopicCount) return 0;
    // Topic 20's later messages belong to no page of it.
    return topic == 20 ? 90 : KinderTopicTable[topic + 1];
}

int AL_KinderPrTopicPages(int topic, const AL_MsgTable* file, int* pages, int capacity) {
    if (topic < 0 || topic >= KinderTopicCount || capacity <= 0) return 0;
    int n = 0;
    // Topic 2 has its title at message 8 and the next title at 14, so its pages are 9 to 13.
    const int first = KinderTopicTable[topic] + 1, end = AL_KinderPrTopicEnd(topic);
    for (int m = first; m < end && n < capacity; ++m) {
        const char* text = AL_MsgTableText(file, m);
        // The first page is kept even when it is empty, so a valid topic has at least one. Later
        // empty messages are skipped, and the count stays within the capacity.
        if (m == first || (text && *text)) pages[n++] = m;
    }
    return n;
}

const char* AL_KinderPrNavText(int language, int button) {
    // Some words are split after a hex escape because the escape would take in following hex
    // digits: in the German word for back, the C after the escape would be read as part of it.
    static const char* const Texts[6][3] = {{"BACK", "NEXT", "EXIT"},
                                            {"BACK", "NEXT", "EXIT"},
                                            {"RETOUR", "SUIVANT", "SORTIE"},
                                            {"ATR\xC1" "S", "SIGUIENTE", "SALIR"},
                                            {"ZUR\xDC" "CK", "WEITER", "VERLASSEN"},
                                            {"INDIETRO", "AVANTI", "ESCI"}};
    // An unknown language falls back to the first row, and an unknown button to the exit text.
    const int l = language >= 0 && language < 6 ? language : 0;
    return Texts[l][button >= 0 && button < 3 ? button : 2];
}

bool AL_KinderPrHasNav(int row, int button) {
    // The first topic has nothing before it and the last nothing after it, while exit is present
    // on every row.
    if (button == 0) return row > 0;
    if (button == 1) return row < KinderTopicCount - 1;
    return button == 2;
}

int AL_KinderPrNavMove(int row, int choice, int direction) {
    int c = choice + (direction < 0 ? -1 : 1);
    if (c > 2) c = 2;
    if (c < 0) c = 0;
    // Absent buttons are stepped over; with none to go to the choice stays.
    while (c >= 0 && c <= 2 && !AL_KinderPrHasNav(row, c)) c += direction < 0 ? -1 : 1;
    return c >= 0 && c <= 2 ? c : choice;
}

bool AL_KinderPrListUp(KinderTopicCursor* c) {
    // The cursor moves inside the shown rows first, and the list scrolls only once it is at the
    // edge. Either way cursor plus scroll changes by exactly one, which the reader relies on to
    // step between topics.
    if (c->cursor > 0) --c->cursor;
    else if (c->scroll > 0) --c->scroll;
    else return false;
    return true;
}

bool AL_KinderPrListDown(KinderTopicCursor* c) {
    if (c->cursor < KinderTopicShown - 1) ++c->cursor;
    else if (c->scroll < KinderTopicScrollLast) ++c->scroll;
    else return false;
    return true;
}

bool AL_KinderPrListBack(KinderTopicCursor* c) {
    // Jumps to the last row, scrolling if needed. False means the cursor was already there, which
    // ListInput takes as choosing that row.
    if (c->scroll < KinderTopicScrollLast) {
        c->scroll = KinderTopicScrollLast;
        c->cursor = KinderTopicShown - 1;
    } else if (c->cursor < KinderTopicShown - 1) {
        c->cursor = KinderTopicShown - 1;
    } else {
        return false;
    }
    return true;
}

namespace kinder_principal {

// Stands for no choice yet. It equals none of the button values, so nothing is lit, and the
// handlers replace it with a start value.
constexpr std::uint8_t Unset = 0xFF;

void Sound(int id) { SeRequest(id, nullptr, 0, 0); }

const char* Text(const PrincipalRoomWork* w, int n) { return AL_MsgTableText(w->file, n); }

void FreeTask(Task*& t) {
    // The pointer is cleared even when the task is already dying, so a second call on the same
    // slot does nothing.
    if (t && !TaskIsDying(t)) TaskFree(t);
    t = nullptr;
}

void FreeWindow(AL_MsgWin*& win) {
    if (!win) return;
    // The window's contents are released before the object itself is deleted. The caller's pointer
    // is cleared, which makes repeated calls harmless.
    AL_MsgWinFree(win);
    delete win;
    win = nullptr;
}

AL_MsgWin* NewWindow(float x, float y, float depth, float width, float height) {
    // The caller owns the window and gives it back through FreeWindow.
    auto* win = new AL_MsgWin{};
    AL_MsgWinInit(win);
    win->x = x;
    win->y = y;
    win->depth = depth;
    win->width = width;
    win->height = height;
    AL_MsgWinShow(win);
    return win;
}

void Put(AL_MsgWin* win, const char* text, std::uint32_t colour = 0xFFFFFFFFu) {
    if (!win || !text) return;
    // The text colour is set in the shared table only while the string is added, then put back for
    // later texts.
    const std::uint32_t kept = AL_MsgColorTable[0];
    AL_MsgColorTable[0] = colour;
    AL_MsgWinAddStr(win, text, TextLanguage == 0);
    AL_MsgColorTable[0] = kept;
}

void RoomWindow(PrincipalRoomWork* w) {
    // A new window replaces the old one, so texts still queued there are dropped with it.
    FreeWindow(w->window);
    w->window = NewWindow(64.0f, 373.0f, -5.8f, 512.0f, 52.0f);
}

void Explain(PrincipalRoomWork* w) {
    if (!w->window) return;
    // Clearing first lets a quick change of choice replace the explanation instead of queueing
    // behind it.
    AL_MsgWinClear(w->window);
    Put(w->window, Text(w, w->menuChoice == 0 ? 185 : 186));
}

Task* Label(PrincipalRoomWork* w, const char* text, std::uint8_t value, std::uint8_t* watched, float y, float width) {
    // A missing text gives no label at all. The null slot is accepted later by FreeTask.
    if (!text) return nullptr;
    KinderTextDesc t{};
    t.flags = 15;
    t.value = value;
    t.colour = 0xFF000000u;
    t.litColour = 0xFFFFFFFFu;
    t.watched = watched;
    t.text = text;
    t.x = 472.0f;
    t.y = y;
    t.depth = -10.0f;
    t.scale = 1.0f;
    t.maxWidth = width;
    return AL_KinderPMessageCreate(w->task, &t);
}

KinderWindowDesc Frame(float x, float y, float depth, float width, float height) {
    return {x, y, depth, 0xFF61DD33u, width, height, 3, 5, 0xFF00922Du, 1.0f, 0, 0, 0, 0, 0, nullptr};
}

KinderWindowDesc ButtonDesc(float x, float y, float depth, float width, std::uint8_t* watched) {
    return {x, y, depth, 0xFF4BAB27u, width, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF00922Du, watched};
}

// ---- Main menu -----------------------------------------------------------------------------------

void MenuOpen(PrincipalRoomWork* w) {
    w->menuDone = 0;
    // Starting unset makes the first MenuInput see a change, which brings up the explanation of
    // entry 0 without any key.
    w->menuChoice = Unset;
    const KinderWindowDesc frame = Frame(328, 112, -13, 288, 104);
    w->menuWindow = ALO_KinderWindowCreate(w->task, &frame);
    for (int i = 0; i < 2; ++i) {
        const KinderWindowDesc b = ButtonDesc(344, i == 0 ? 128.0f : 170.0f, -12, 256, &w->menuChoice);
        w->menuButtons[i] = ALO_KinderButtonCreate(w->task, static_cast<std::uint8_t>(i), &b);
        w->menuLabels[i] = Label(w, Text(w, 183 + i), static_cast<std::uint8_t>(i), &w->menuChoice,
                                 i == 0 ? 144.0f : 186.0f, 254.0f);
    }
}

void MenuClose(PrincipalRoomWork* w) {
    // The choice itself is kept, since state 3 reads it after the menu is gone.
    w->menuDone = 1;
    for (int i = 0; i < 2; ++i) {
        FreeTask(w->menuLabels[i]);
        FreeTask(w->menuButtons[i]);
    }
    FreeTask(w->menuWindow);
}

void MenuInput(PrincipalRoomWork* w, std::uint32_t menu, std::uint32_t pressed) {
    if (w->menuDone || !w->menuWindow) return;
    // Input works on a copy. An unset choice counts as 0, so confirm works before any move.
    std::uint8_t choice = w->menuChoice == Unset ? 0 : w->menuChoice;
    if ((menu & 0x10) && choice == 1) {
        choice = 0;
        Sound(0x8000);
    } else if ((menu & 0x20) && choice == 0) {
        choice = 1;
        Sound(0x8000);
    }
    if (pressed & 0x04) {
        // The choice is stored before the menu closes, because it may still be unset at this
        // point.
        w->menuChoice = choice;
        Sound(0x1007);
        MenuClose(w);
        return;
    }
    if (pressed & 0x402) {
        Sound(0x100A);
        // Back on the leave entry leaves. On the other entry it only moves down to leave and shows
        // its explanation.
        if (choice == 1) {
            w->menuChoice = choice;
            MenuClose(w);
            return;
        }
        choice = 1;
    }
    if (choice != w->menuChoice) {
        w->menuChoice = choice;
        Explain(w);
    }
}

// ---- Topic list ----------------------------------------------------------------------------------

void ListLabels(PrincipalRoomWork* w) {
    // Only the labels are made again after a scroll. The buttons stay, as they belong to places on
    // the screen and not to topics.
    for (Task*& l : w->listLabels) FreeTask(l);
    for (int i = 0; i < KinderTopicShown; ++i)
        w->listLabels[i] = Label(w, Text(w, KinderTopicTable[w->listScroll + i]), static_cast<std::uint8_t>(i),
                                 &w->listCursor, 137.0f + 42.0f * i, 264.0f);
    // Remembers which scroll the labels show, so ListInput rebuilds them only when it differs.
    w->labelScroll = w->listScroll;
}

void ListOpen(PrincipalRoomWork* w) {
    // The cursor is saved before it is unset below, so the list reopens on the topic that was read
    // last, including one reached with back or next in the reader.
    w->savedCursor = static_cast<std::int8_t>(w->listCursor == Unset ? w->savedCursor : w->listCursor);
    w->topicChosen = 0;
    w->listCursor = Unset;
    const KinderWindowDesc frame = Frame(324, 106, -10, 300, 250);
    w->listWindow = ALO_KinderWindowCreate(w->task, &frame);
    for (int i = 0; i < KinderTopicShown; ++i) {
        KinderWindowDesc b = ButtonDesc(340, 121.0f + 42.0f * i, -9.5f, 268, &w->listCursor);
        w->listButtons[i] = ALO_KinderButtonCreate(w->task, static_cast<std::uint8_t>(i), &b);
    }
    ListLabels(w);
}

void ListClose(PrincipalRoomWork* w) {
    // Cursor and scroll are left as they are, since together they name the chosen row for state 5
    // and the reader.
    for (Task*& l : w->listLabels) FreeTask(l);
    for (Task*& b : w->listButtons) FreeTask(b);
    FreeTask(w->listWindow);
}

void ListInput(PrincipalRoomWork* w, std::uint32_t menu, std::uint32_t pressed) {
    if (w->topicChosen || !w->listWindow) return;
    // The list helpers move this copy, and both parts are written back together below. A move and
    // a confirm in the same step choose the row moved to.
    KinderTopicCursor c{static_cast<std::int8_t>(w->listCursor == Unset ? w->savedCursor : w->listCursor),
                        w->listScroll};
    if ((menu & 0x10) && AL_KinderPrListUp(&c)) Sound(0x8000);
    else if ((menu & 0x20) && AL_KinderPrListDown(&c)) Sound(0x8000);
    if (pressed & 0x04) {
        w->topicChosen = 1;
        Sound(0x1007);
    } else if (pressed & 0x402) {
        // Back jumps to the last row, and pressed there it chooses that row, which state 5 treats
        // as the way back to the menu.
        if (!AL_KinderPrListBack(&c)) w->topicChosen = 1;
        Sound(0x100A);
    }
    w->listCursor = static_cast<std::uint8_t>(c.cursor);
    w->listScroll = c.scroll;
    // The cursor is stored before the list closes. Only a change of scroll needs new labels, since
    // the first part of the row number moves the texts.
    if (w->topicChosen) ListClose(w);
    else if (w->listScroll != w->labelScroll) ListLabels(w);
}

// ---- Topic reader --------------------------------------------------------------------------------

int Row(const PrincipalRoomWork* w) { return w->listScroll + (w->listCursor == Unset ? 0 : w->listCursor); }

void CloseTopicPieces(PrincipalRoomWork* w) {
    // Only the children go, which are the navigation buttons. The holder stays for the next topic.
    if (w->holder) TaskFreeChildren(w->holder);
    FreeWindow(w->title);
    FreeWindow(w->page);
}

void ReaderStep(PrincipalRoomWork* w, std::uint32_t menu, std::uint32_t pressed) {
    // The flag is both the reader's switch and its result: state 5 clears it to open a topic, and
    // setting it again tells state 6 that reading is over.
    if (w->noTopic) return;
    const int row = Row(w);
    if (w->title) AL_MsgWinExec(w->title);
    if (w->page) AL_MsgWinExec(w->page);
    switch (w->topicStep) {
    case 0: {
        w->title = NewWindow(166.0f, 82.0f, -1.0f, 418.0f, 22.0f);
        if (const char* t = Text(w, KinderTopicTable[row])) {
            AL_MsgColorTable[0] = 0xFFFFFFFFu;
            AL_MsgWinAddStrEx(w->title, 1 | 4 | 8, t, TextLanguage == 0, 0.0f, 0.0f, 0.8333f, 0.8333f);
        }
        w->navChoice = Unset;
        const bool german = TextLanguage == 4;
        const float width = TextLanguage <= 1 || TextLanguage > 5 ? 88.0f : german ? 140.0f : 120.0f;
        // The German buttons are 140 wide, so the last one moves to 440 and ends at 580. From 470
        // it would end at 610, past the frame's right edge at 608.
        const float xs[3] = {165.0f, 290.0f, german ? 440.0f : 470.0f};
        for (int b = 0; b < 3; ++b) {
            // Absent buttons are not created at all, and the same test steers the movement between
            // them.
            if (!AL_KinderPrHasNav(row, b)) continue;
            const KinderWindowDesc d{xs[b], 314, -1.3f, 0, width, 28, 1, 0, 0, 0, 0, 0, 0, 0, 0xFFF96D1Cu, &w->navChoice};
            ALO_KinderTextButtonCreate(w->holder, static_cast<std::uint8_t>(b), &d, AL_KinderPrNavText(TextLanguage, b));
        }
        w->topicStep = 1;
        break;
    }
    case 1: {
        // The page opens only after the title has been written out.
        if (w->title && w->title->queueCount > 0) break;
        w->page = NewWindow(166.0f, 112.0f, -1.0f, 418.0f, 168.0f);
        w->page->cursorColour = 0xFFC00000u;
        int pages[64];
        const int n = AL_KinderPrTopicPages(row, w->file, pages, 64);
        for (int i = 0; i < n; ++i) {
            // A reader's page: on to the next on a new confirm, or while back is held.
            if (i > 0) AL_MsgWinWaitFor(w->page, 0x04, 0x402);
            Put(w->page, Text(w, pages[i]), 0xFF000000u);
        }
        w->topicStep = 2;
        break;
    }
    case 2:
        if (w->page && w->page->queueCount > 0) break;
        // The navigation starts on exit, and only once all pages have been read.
        w->navChoice = 2;
        w->topicStep = 3;
        break;
    case 3: {
        const int choice = w->navChoice == Unset ? 2 : w->navChoice;
        if (menu & 0x40) {
            const int c = AL_KinderPrNavMove(row, choice, -1);
            if (c != choice) Sound(0x8000);
            w->navChoice = static_cast<std::uint8_t>(c);
        } else if (menu & 0x80) {
            const int c = AL_KinderPrNavMove(row, choice, +1);
            if (c != choice) Sound(0x8000);
            w->navChoice = static_cast<std::uint8_t>(c);
        }
        if (pressed & 0x04) {
            Sound(0x1007);
            // Back and next move the list's own cursor and scroll. The next step then computes the
            // new row from them, and the list later reopens there.
            KinderTopicCursor c{static_cast<std::int8_t>(w->listCursor == Unset ? 0 : w->listCursor), w->listScroll};
            if (w->navChoice == 0 && row > 0) {
                AL_KinderPrListUp(&c);
                w->topicStep = 4;
            } else if (w->navChoice == 1 && row < KinderTopicCount - 1) {
                // The row test keeps next inside the topics, so the reader cannot step onto the
                // list's exit row.
                AL_KinderPrListDown(&c);
                w->topicStep = 4;
            } else if (w->navChoice == 2) {
                w->noTopic = 1;
            }
            w->listCursor = static_cast<std::uint8_t>(c.cursor);
            w->listScroll = c.scroll;
        } else if (pressed & 0x402) {
            Sound(0x100A);
            // Back moves to exit first and ends the reading on a second press.
            if (w->navChoice == 2) w->noTopic = 1;
            else w->navChoice = 2;
        }
        // The pieces are freed in the step that ends the reading, because the reader returns at
        // its first line from then on.
        if (w->noTopic) CloseTopicPieces(w);
        break;
    }
    default:
        // Step 4 comes here: the old title, page and buttons go, and step 0 builds those of the
        // new row on the next call.
        CloseTopicPieces(w);
        w->topicStep = 0;
        break;
    }
}

// ---- States --------------------------------------------------------------------------------------

void Entry(PrincipalRoomWork* w) {
    ItemIconSwitch = 0;
    if (LandTable* land = DataDllLookupLandTable("objLandTableKinderPr")) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"objLandTableKinderPr\"; the principal's room has no land.\n");
    AL_KinderSetCamera(2.5f, 7.0f, 16.0f);
    w->cameraLevel = CameraTopLevel(0) + 1;
    // The level must lie from 1 to 15 and be accepted. Otherwise -1 is stored, and the destructor
    // releases nothing.
    if (w->cameraLevel < 1 || w->cameraLevel > 15 || !CameraSetUserFunc(0, w->cameraLevel, AL_KinderCameraFunc))
        w->cameraLevel = -1;
    AL_SuspendPlayerOnce();
    AL_KinderTitleIndex = 0;
    AL_KinderTitleColour = 0x00922DFFu;
    w->file = AL_MsgFileLoad(TextLanguage, "MsgAlKinderPr");
    if (!w->file) RuntimeDiagnostic("Kindergarten: \"MsgAlKinderPr\" is missing; the principal says nothing.\n");
    if (Task* swing = TaskCreateChild(TaskWithWork, ALO_KinderSwingExecutor, w->task); swing && swing->work) {
        swing->work->position = {-13.9f, 7.6f, -20.0f};
        swing->work->rotation[1] = 0x1111;
    }
    if (Task* figure = TaskCreateChild(TaskWithWork, ALO_KinderHangyoPrExecutor, w->task); figure && figure->work)
        figure->work->position = {-6.0f, 0.0f, 0.0f};
    RoomWindow(w);
    // The menu, the list and the reader all start as finished, so their handlers do nothing until
    // a state opens them.
    w->menuDone = 1;
    w->savedCursor = 0;
    w->listScroll = 0;
    w->listCursor = 0;
    w->topicChosen = 1;
    // An empty task that only parents the reader's buttons, so they can be freed together without
    // touching the room's other children.
    w->holder = TaskCreateChild(0, EmptyFunc, w->task);
    w->noTopic = 1;
    w->state = 1;
}

// A missing window counts as idle, so the states waiting on it are not held up.
bool Idle(const PrincipalRoomWork* w) { return !w->window || w->window->queueCount == 0; }

} // namespace kinder_principal

void AlgKinderPrStep(PrincipalRoomWork* w) {
    using namespace kinder_principal;
    switch (w->state) {
    case 0: Entry(w); break;
    case 1:
        w->windowShown = 1;
        Put(w->window, Text(w, 187));
        if (w->window) AL_MsgWinWait(w->window);
        Put(w->window, Text(w, 188));
        if (w->window) AL_MsgWinWait(w->window);
        w->state = 2;
        break;
    case 2:
        // Both greeting texts have to be confirmed before the menu appears.
        if (!Idle(w)) break;
        MenuOpen(w);
        w->state = 3;
        break;
    case 3:
        if (!w->menuDone) break;
        if (w->menuChoice == 0) {
            // The new window drops the menu's explanation before the prompt for the list is
            // queued.
            RoomWindow(w);
            Put(w->window, Text(w, 189));
            w->state = 4;
        } else {
            w->state = 7;
        }
        break;
    case 4:
        if (!Idle(w)) break;
        ListOpen(w);
        w->state = 5;
        break;
    case 5:
        if (!w->topicChosen) break;
        // The table's last row is no topic but the way out of the list, and it leads back to the
        // main menu.
        if (Row(w) == KinderTopicRows - 1) {
            w->state = 2;
        } else {
            w->noTopic = 0;
            w->topicStep = 0;
            w->state = 6;
        }
        break;
    case 6:
        // After reading, the list opens again at state 4.
        if (w->noTopic) w->state = 4;
        break;
    case 7:
        if (!Idle(w)) break;
        AlgKinderRequestRoom(1, 4);
        // State 8 has no case, so the change of room is requested once.
        w->state = 8;
        break;
    default: break;
    }
    if (w->windowShown && w->window) AL_MsgWinExec(w->window);
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed();
    // A press that picks a topic does not reach the reader in the same step, because its flag is
    // cleared only by the next call's state 5.
    MenuInput(w, menu, pressed);
    ListInput(w, menu, pressed);
    ReaderStep(w, menu, pressed);
}

// ---- Drawing and the end -------------------------------------------------------------------------

namespace kinder_principal {

std::int16_t I(int v) { return static_cast<std::int16_t>(v); }

// The sample sheets' plain windows: texture 0's white corner and texture 1's white block.
constexpr std::int16_t U0[4] = {0, 2560, 0, 1760}, U1[4] = {2432, 3456, 128, 1408};

void Piece(int texture, int left, int right, int top, int bottom, std::uint32_t rgba) {
    // The two sheets have their plain areas in different places, so the texture coordinates go
    // with the texture number.
    const std::int16_t* u = texture == 1 ? U1 : U0;
    DrawSpriteRect2D({I(left), I(right), I(top), I(bottom), u[0], u[1], u[2], u[3]}, rgba, texture, -0.9f);
}

void PageFrame() {
    constexpr std::uint32_t White = 0xFFFFFFFFu, Orange = 0xF96D1CFFu;
    const int xs[4] = {136, 152, 592, 608}, ys[4] = {64, 80, 338, 354};
    // Four edges on each axis give nine pieces: corners of 16 by 16 and a middle of 440 by 258.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) Piece(1, xs[i], xs[i + 1], ys[j], ys[j + 1], White);
    // The white page is drawn before the orange bar and borders, which overlap its edges at the
    // same depth.
    Piece(0, 158, 586, 102, 300, White);
    Piece(0, 158, 174, 80, 96, Orange);
    Piece(0, 174, 576, 80, 96, Orange);
    Piece(0, 570, 586, 80, 96, Orange);
    Piece(0, 158, 586, 96, 104, Orange);
    Piece(0, 158, 586, 298, 300, Orange);
    Piece(0, 158, 160, 102, 300, Orange);
    Piece(0, 584, 586, 102, 300, Orange);
}

} // namespace kinder_principal

void AlgKinderPrOverlay(Task* task) {
    using namespace kinder_principal;
    const auto* w = static_cast<const PrincipalRoomWork*>(task->userData.pointer);
    if (!w) return;
    if (w->windowShown && w->window && w->window->visible) {
        // The band is fitted to the visible width, with the same margin on both sides of the 640
        // wide screen.
        const float left = KinderVisibleLeft();
        DrawColorRect2D(0x00000080u, left, 640.0f - left, 368.0f, 438.0f, -1.0f);
        AL_MsgWinDraw(w->window);
    }
    if (!w->noTopic) {
        AL_MsgWinDraw(w->title);
        AL_MsgWinDraw(w->page);
    }
}

// The title bar and the page frame go under the navigation buttons, which the
// room's children draw.
void AlgKinderPrPageDisp(Task* task) {
    using namespace kinder_principal;
    const auto* w = static_cast<const PrincipalRoomWork*>(task->userData.pointer);
    if (!w) return;
    AL_KinderDrawTitleBar();
    // The frame shows as long as a topic is open, including the step in which one topic replaces
    // another.
    if (!w->noTopic) PageFrame();
}

void AlgKinderPrDest(Task* task) {
    using namespace kinder_principal;
    auto* w = static_cast<PrincipalRoomWork*>(task->userData.pointer);
    // The task's pointer is cleared at once, so the display functions, which test it, find no work
    // being torn down.
    task->userData.pointer = nullptr;
    if (w) {
        FreeWindow(w->title);
        FreeWindow(w->page);
        FreeWindow(w->window);
        if (w->cameraLevel > 0) CameraReleaseMode(0, w->cameraLevel);
        AL_MsgFileFree(w->file);
        // The global is cleared only if it still names this room's work, so another room's pointer
        // would be left alone.
        if (AL_KinderPrincipal == w) AL_KinderPrincipal = nullptr;
        delete w;
    }
    if (LandManagerTask) LandManagerKill();
}

void AlgKinderPrExec(Task* task) {
    auto* w = static_cast<PrincipalRoomWork*>(task->userData.pointer);
    if (!w) {
        w = new PrincipalRoomWork{};
        w->task = task;
        // The level is -1 before Entry runs, so an early end releases no camera.
        w->cameraLevel = -1;
        task->userData.pointer = w;
        AL_KinderPrincipal = w;
        task->display = AlgKinderPrPageDisp;
        task->destructor = AlgKinderPrDest;
        task->displayLate = AlgKinderPrOverlay;
    }
    // The step runs in the first call too, and the zeroed state sends it to Entry.
    AlgKinderPrStep(w);
}
