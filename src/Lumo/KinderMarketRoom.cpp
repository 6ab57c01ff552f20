// The black market's room: the two figures behind the counter, a menu of buy,
// sell and leave, the buy list over the shop's stock with a turning preview of
// the item under the cursor, the sell confirmation for the item the player
// carries, and the ring counter sliding in while rings may move. The room goes
// back to the corridor in front of its door.
#include "src/Lumo/KinderMarket.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/card/Card.h"

// Runs the shop as a numbered state machine, stepped once per call of the task's function, with
// the display callbacks reading the same work block. StateStep handles opening, waiting and
// closing, while the buy list (state 8) and the sell question (state 11) are driven by ListStep
// and SellStep through their open flags. Those two hand control back by writing state 9 or 12,
// whose closing code returns to state 3. State 3 builds the menu again once the message queue is
// empty. The destructor can release the pieces from whichever state the room is in.
BlackMarketWork* AL_KinderMarket = nullptr;

namespace kinder_market_room {

using W = BlackMarketWork;

void Sound(int id) { SeRequest(id, nullptr, 0, 0); }

const char* Message(const W* w, int n) { return AL_MsgTableText(w->file, n); }
bool HasText(const char* t) { return t && *t; }

void QueueText(W* w, const char* text) {
    // A missing window or text is passed over, so a message that was not found leaves the queue as
    // it was.
    if (w->window && text) AL_MsgWinAddStr(w->window, text, TextLanguage == 0);
}
void Queue(W* w, int n) { QueueText(w, Message(w, n)); }
// No window counts as an empty queue, so the states that wait for the texts to finish still move
// on.
bool QueueEmpty(const W* w) { return !w->window || w->window->queueCount == 0; }

void FreeTask(Task*& t) {
    // A task already dying is not freed a second time. Clearing the caller's pointer lets the
    // closing functions and the destructor both call this on the same slot.
    if (t && !TaskIsDying(t)) TaskFree(t);
    t = nullptr;
}

// A room file by name, checked: one diagnostic when it is missing, the room runs without its texts.
AL_MsgTable* LoadFile(const char* name) {
    AL_MsgTable* file = AL_MsgFileLoad(TextLanguage, name);
    if (!file) RuntimeDiagnostic("Kindergarten: \"%s\" is missing; the black market shows none of its texts.\n", name);
    return file;
}

void RoomLand(const char* name) {
    if (LandTable* land = DataDllLookupLandTable(name)) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"%s\"; the black market has no land.\n", name);
}

Task* Figure(Task* parent, TaskFunc exec) {
    Task* t = TaskCreateChild(TaskWithWork, exec, parent);
    // The mode is zeroed only when both the task and its work were created. A failed creation
    // returns null.
    if (t && t->work) t->work->mode = 0;
    return t;
}

KinderTextDesc Label(const W* w, int message, std::uint8_t value, const std::int8_t* watched, float x, float y,
                     float width) {
    KinderTextDesc t{};
    t.flags = 15;
    t.value = value;
    t.colour = 0xFF000000u;
    t.litColour = 0xFFFFFFFFu;
    // The label keeps a pointer to the live choice byte, so it must be freed before the work that
    // holds the byte. A choice of -1 reads as 255 here and equals none of the values 0 to 2.
    t.watched = reinterpret_cast<const std::uint8_t*>(watched);
    t.x = x;
    t.y = y;
    t.depth = -4.7f;
    t.scale = 1.0f;
    t.maxWidth = width;
    t.text = Message(w, message);
    // A missing message becomes an empty string, so the text pointer is never null.
    if (!t.text) t.text = "";
    return t;
}

void CreateChoice(W* w, std::int8_t* choice, Task* buttons[2], Task* labels[2], int yes, int no) {
    *choice = -1;
    // Value 0 is the upper answer, yes, and 1 the lower, no. The choice stays at -1 until the step
    // function picks its start: ListStep takes yes, SellStep no.
    for (int i = 0; i < 2; ++i) {
        KinderWindowDesc b{465.0f, i == 0 ? 371.0f : 404.0f, -4.8f, 0xFFD69F78u, 121, 26, 1, 0, 0, 0, 0, 0, 0, 0,
                           0xFFEE6400u, reinterpret_cast<const std::uint8_t*>(choice)};
        buttons[i] = ALO_KinderButtonCreate(w->task, static_cast<std::uint8_t>(i), &b);
        const KinderTextDesc t = Label(w, i == 0 ? yes : no, static_cast<std::uint8_t>(i), choice, 525.0f,
                                       i == 0 ? 383.0f : 416.0f, 115.0f);
        labels[i] = AL_KinderPMessageCreate(w->task, &t);
    }
}

void FreeChoice(Task* buttons[2], Task* labels[2]) {
    // Slots that were never filled are null and are skipped, so this also serves a room that ends
    // without having asked the question.
    for (int i = 0; i < 2; ++i) {
        FreeTask(buttons[i]);
        FreeTask(labels[i]);
    }
}

void CloseDescription(W* w) {
    // The flag lets the window be freed once per opening, so callers need not know whether a
    // description is up.
    if (!w->descriptionOpen) return;
    AL_MsgWinFree(&w->description);
    w->descriptionOpen = 0;
}

// Puts an item in the preview with a fresh view: zoom 1, no turn, first frame. The former
// description is closed before the same window object is initialised again. An item without a
// table row is still previewed, but has no name, price or description.
void Preview(W* w, ItemRef item, bool sellPrice) {
    w->previewItem = item;
    w->previewRow = AL_ItemTableRow(item);
    w->previewSellPrice = sellPrice ? 1 : 0;
    w->previewShown = 1;
    w->previewZoom = 1.0f;
    w->previewAngleX = w->previewAngleY = 0;
    w->previewFrame = 0.0f;
    CloseDescription(w);
    const char* text = w->previewRow && w->previewRow->description > 0
                           ? AL_MsgTableText(w->itemFile, w->previewRow->description)
                           : nullptr;
    // Without a text the description flag stays 0, and neither the step nor the drawing touches
    // the window.
    if (!HasText(text)) return;
    AL_MsgWinInit(&w->description);
    w->description.depth = -1.0f;
    w->description.x = 352.0f;
    w->description.y = 274.0f;
    w->description.width = 240.0f;
    w->description.height = 50.0f;
    AL_MsgWinShow(&w->description);
    // The description is black on the preview's pale panel.
    const std::uint32_t white = AL_MsgColorTable[0];
    AL_MsgColorTable[0] = 0xFF000000u;
    AL_MsgWinAddStr(&w->description, text, TextLanguage == 0);
    AL_MsgColorTable[0] = white;
    // The flag is set last, after the window is initialised and filled, because the step, the
    // drawing and the release all go by it.
    w->descriptionOpen = 1;
}

void HidePreview(W* w) {
    CloseDescription(w);
    w->previewShown = 0;
}

std::uint32_t Price(const W* w) {
    // Preview must have run for the item first, since the row and the choice between sell and buy
    // price come from there. Without a row the price is 0.
    if (!w->previewRow) return 0;
    return w->previewSellPrice ? w->previewRow->sellPrice : w->previewRow->buyPrice;
}

// ---- States ------------------------------------------------------------------------------------

void Entry(W* w) {
    RoomLand("objLandTableKinderBl");
    AL_KinderSetCamera(0.0f, 7.0f, 8.0f);
    // The room's camera goes one level above the current top. Levels outside 1 to 15, or a refused
    // request, leave -1, and the destructor then releases no level.
    w->cameraLevel = CameraTopLevel(0) + 1;
    if (w->cameraLevel < 1 || w->cameraLevel > 15 || !CameraSetUserFunc(0, w->cameraLevel, AL_KinderCameraFunc))
        w->cameraLevel = -1;
    const LightEntry light = {{0.1f, -0.7f, -0.7f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    // Both the list and the preview draw their models under this entry.
    LightSetEntry(10, &light);
    AL_SuspendPlayerOnce();
    if (TaskWork* player = PlayerTaskWorks[0]) player->position.y = 100.0f;
    AL_PurchaseIcons.originX = 384.0f;
    AL_PurchaseIcons.originY = 48.0f;
    AL_PurchaseIcons.depthDivisor = -1.0f;
    ItemIconSwitch = 0;
    Figure(w->task, ALO_KinderBuyerExecutor);
    Figure(w->task, ALO_KinderHangyoExecutor);
    w->menuShown = 1;
    AL_KinderTitleIndex = 2;
    AL_KinderTitleColour = 0x99282FFFu;
    w->file = LoadFile("MsgAlKinderBl");
    w->itemFile = LoadFile("MsgAlItem");
    w->shadeAlpha = w->shadeTarget = 0;
    // Panels 0 and 1 stay on for the whole visit. Panel 2 goes with the buy list and panel 3 with
    // the sell question.
    w->panels[0] = w->panels[1] = 1;
    w->panels[2] = w->panels[3] = 0;
    w->window = new AL_MsgWin{};
    AL_MsgWinInit(w->window);
    w->window->depth = -5.8f;
    w->window->x = 50.0f;
    w->window->y = 368.0f;
    w->window->width = 382.0f;
    w->window->height = 52.0f;
    AL_MsgWinShow(w->window);
    FTaskCreate(640.0f, 68.0f);
    w->counterShown = 0;
    // A slide of 30 is the counter's hidden end and 0 its place when shown. RoomStep moves it by
    // one a step.
    w->counterSlide = 30;
    w->showPurchases = 1;
    // The greeting is three messages with a wait after each of the first two. They are only queued
    // here, and state 3 holds the menu back until they have run.
    Queue(w, 1);
    AL_MsgWinWait(w->window);
    Queue(w, 2);
    AL_MsgWinWait(w->window);
    Queue(w, 3);
    w->startWait = 0;
    w->state = 1;
}

void BuildMenu(W* w) {
    w->menuShown = 1;
    KinderWindowDesc frame{400, 112, -4.9f, 0xFFFFCC33u, 208, 144, 3, 5, 0xFF99282Fu, 1.0f, 0, 0, 0, 0, 0, nullptr};
    w->menuWindow = ALO_KinderWindowCreate(w->task, &frame);
    // No entry is lit while the buttons are being made. State 4 sets the cursor to 0 on the next
    // step.
    w->menuCursor = -1;
    static constexpr int Labels[3] = {6, 8, 11};
    // An empty stock only greys the first label. The entry can still be chosen, and MenuChoice
    // then goes back to state 3 instead of opening the list.
    const bool empty = AL_MarketStock.count <= 0;
    for (int i = 0; i < 3; ++i) {
        KinderWindowDesc b{416, 128.0f + 42.0f * i, -4.8f, 0xFFD9AD2Bu, 176, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0xFFEE6400u,
                           reinterpret_cast<const std::uint8_t*>(&w->menuCursor)};
        w->menuButtons[i] = ALO_KinderButtonCreate(w->task, static_cast<std::uint8_t>(i), &b);
        KinderTextDesc t = Label(w, Labels[i], static_cast<std::uint8_t>(i), &w->menuCursor, 504.0f, 144.0f + 42.0f * i,
                                 174.0f);
        if (i == 0 && empty) t.colour = t.litColour = 0xFF808080u;
        w->menuLabels[i] = AL_KinderPMessageCreate(w->task, &t);
    }
}

void FreeMenu(W* w) {
    // The cursor is left alone, because MenuChoice frees the menu first and reads the chosen entry
    // afterwards.
    FreeTask(w->menuWindow);
    for (int i = 0; i < 3; ++i) {
        FreeTask(w->menuButtons[i]);
        FreeTask(w->menuLabels[i]);
    }
    w->menuShown = 0;
}

void MenuInput(W* w) {
    const std::uint32_t menu = MenuPressed[0];
    // The cursor stops at 0 and 2 without wrapping, and a move at either end makes no sound.
    if ((menu & 0x10) && w->menuCursor > 0) {
        --w->menuCursor;
        Sound(0x8000);
    } else if ((menu & 0x20) && w->menuCursor < 2) {
        ++w->menuCursor;
        Sound(0x8000);
    }
    const std::uint32_t pressed = KinderPressed() | menu;
    // The choice is acted on in the next step, by state 6. Confirm is tested before back, so it
    // wins when both arrive together.
    if (pressed & 0x04) {
        Sound(0x1007);
        w->state = 6;
    } else if (pressed & 0x02) {
        Sound(0x100A);
        // Back first moves the cursor to the leave entry, and a second press there chooses it.
        if (w->menuCursor == 2) w->state = 6;
        else w->menuCursor = 2;
    }
}

void MenuChoice(W* w) {
    FreeMenu(w);
    switch (w->menuCursor) {
    case 0: w->state = AL_MarketStock.count > 0 ? 7 : 3; break;
    case 1:
        // A negative category means the player carries nothing, so there is nothing to sell. The
        // message is queued and state 3 waits for it before the menu returns.
        if (CarryObjectCategory < 0) {
            Queue(w, 28);
            // Message 29 is optional, and the wait is added only when it has text, so no empty
            // page has to be confirmed.
            if (HasText(Message(w, 29))) {
                AL_MsgWinWait(w->window);
                Queue(w, 29);
            }
            AL_MsgWinWaitEnd(w->window);
            w->state = 3;
        } else {
            w->state = 10;
        }
        break;
    default: {
        int messages[3];
        // The helper chooses the farewell messages from the emblem count, the restock flag and
        // whether message 13 has text. The array holds three, so the returned count must not
        // exceed that.
        const int n = KinderMarketLeaveMessages(SaveBlockLive.emblemCount, w->renewed != 0, HasText(Message(w, 13)),
                                                messages);
        for (int i = 0; i < n; ++i) {
            Queue(w, messages[i]);
            // Waits go between messages only: three messages get two, and the closing wait follows
            // the last one.
            if (i + 1 < n) AL_MsgWinWait(w->window);
        }
        AL_MsgWinWaitEnd(w->window);
        w->state = 14;
        break;
    }
    }
}

// MenuChoice comes here only with a stock above 0, which makes reading entry 0 valid. State 8 has
// no case in StateStep, so from here ListStep decides when the list closes.
void OpenList(W* w) {
    w->panels[2] = 1;
    w->counterShown = 1;
    w->listOpen = 1;
    w->buyStep = 0;
    w->listCursor = w->firstRow = 0;
    w->cursorSpin = 0;
    CloseDescription(w);
    Preview(w, AL_MarketStock.entries[0], false);
    Queue(w, 15);
    // The shade moves one level a step, so it takes 64 steps to reach this.
    w->shadeTarget = 64;
    w->state = 8;
}

void CloseList(W* w) {
    CloseDescription(w);
    // Clearing the flag stops both ListStep and the list's drawing. The buy step needs no reset
    // here, as OpenList sets it each time.
    w->listOpen = 0;
    HidePreview(w);
    w->panels[2] = 0;
    w->counterShown = 0;
    w->shadeTarget = 0;
    w->state = 3;
}

void Sell(W* w) {
    const ItemRef item = KinderMarketCarried();
    // The preview comes first because Price below reads the row and the sell flag it stores.
    Preview(w, item, true);
    if (KinderMarketSellCheck(item) == MarketMsgUnsellable) {
        Queue(w, MarketMsgUnsellable);
        AL_MsgWinWaitEnd(w->window);
        // An item that cannot be sold gets no yes and no buttons and leaves the sell flag at 0.
        // State 13 keeps it on show until the message is done.
        w->state = 13;
        return;
    }
    w->sellOpen = 1;
    w->panels[3] = 1;
    w->counterShown = 1;
    CreateChoice(w, &w->sellChoice, w->sellButtons, w->sellLabels, 9, 10);
    Queue(w, 26);
    // The filled string lives until this statement ends, so its text must be handed over within
    // the same call. A missing message passes null, which QueueText ignores.
    QueueText(w, Message(w, 24) ? KinderFillNumber(Message(w, 24), static_cast<std::int32_t>(Price(w))).c_str()
                                : nullptr);
    w->state = 11;
}

void CloseSell(W* w) {
    CloseDescription(w);
    HidePreview(w);
    w->sellOpen = 0;
    // The buttons watch the sell choice, so they go together with the question. State 3 then waits
    // for the answer's message before the menu returns.
    FreeChoice(w->sellButtons, w->sellLabels);
    w->counterShown = 0;
    w->panels[3] = 0;
    w->state = 3;
}

void Leave(W* w) {
    // The farewell has to finish before the room is given up.
    if (!QueueEmpty(w)) return;
    w->showPurchases = 0;
    AL_PurchaseIconsResetLayout();
    AlgKinderRequestRoom(1, 1);
    // State 15 has no case, so the request is made once and the room idles until it is ended.
    w->state = 15;
}

void StateStep(W* w) {
    switch (w->state) {
    case 0: Entry(w); break;
    case 1:
        // No handheld link exists here: the wait runs its 20 frames.
        if (++w->startWait > 20) w->state = 2;
        break;
    case 2:
        // The restock runs before the menu is first built, since the menu greys its buy entry by
        // the stock count. The result is kept for the farewell.
        w->renewed = static_cast<std::uint8_t>(AL_MarketRestockCheck(GameFrameCount));
        w->state = 3;
        break;
    case 3:
        if (QueueEmpty(w)) {
            BuildMenu(w);
            w->state = 4;
        }
        break;
    case 4:
        w->menuCursor = 0;
        w->state = 5;
        break;
    case 5: MenuInput(w); break;
    case 6: MenuChoice(w); break;
    case 7: OpenList(w); break;
    case 9: CloseList(w); break;
    case 10: Sell(w); break;
    case 12: CloseSell(w); break;
    case 13:
        if (QueueEmpty(w)) {
            HidePreview(w);
            w->state = 3;
        }
        break;
    case 14: Leave(w); break;
    default: break;
    }
}

// ---- The buy list ------------------------------------------------------------------------------

void MoveCursor(W* w, int to) {
    // The caller has already checked that the target lies inside the stock.
    w->listCursor = to;
    if (w->firstRow > to) w->firstRow = to;
    // The four shown rows follow the cursor: with first row 0, moving to entry 4 makes the first
    // row 1, so rows 1 to 4 show.
    if (w->firstRow < to - 3) w->firstRow = to - 3;
    w->cursorSpin = 0;
    Preview(w, AL_MarketStock.entries[to], false);
    Sound(0x8000);
}

void Confirm(W* w) {
    const ItemRef item = AL_MarketStock.entries[w->listCursor];
    const GardenItems::ItemRow* row = AL_ItemTableRow(item);
    // The row is tested before its price is read. Holding exactly the price is enough, and with
    // less the list shows the message and passes through step 3 without asking.
    if (!row || GameRingTotal < row->buyPrice) {
        Queue(w, MarketMsgNoRings);
        AL_MsgWinWaitEnd(w->window);
        Sound(0x8009);
        w->buyStep = 3;
        return;
    }
    w->buyStep = 1;
    CreateChoice(w, &w->buyChoice, w->buyButtons, w->buyLabels, 7, 10);
    // An item without a name fills the message with an empty string, so the format never receives
    // null.
    const char* name = row->name > 0 ? AL_MsgTableText(w->itemFile, row->name) : nullptr;
    if (const char* t = Message(w, 17)) QueueText(w, KinderFillString(t, name ? name : "").c_str());
    if (const char* t = Message(w, 16)) QueueText(w, KinderFillNumber(t, static_cast<std::int32_t>(row->buyPrice)).c_str());
    Sound(0x1007);
}

void Answer(W* w, bool back) {
    const ItemRef item = AL_MarketStock.entries[w->listCursor];
    if (w->buyChoice == 0) {
        // The purchase returns the number of the message to show. The full-queue message is queued
        // separately because it takes the capacity as its number.
        const int message = KinderMarketBuy(item);
        if (message == MarketMsgQueueFull) {
            if (const char* t = Message(w, MarketMsgQueueFull)) QueueText(w, KinderFillNumber(t, PurchaseQueueCapacity).c_str());
        } else {
            Queue(w, message);
        }
        AL_MsgWinWaitEnd(w->window);
        // Step 2 takes the entry out of the stock, so it follows only a completed purchase of an
        // item that does not stay on sale. The other outcomes go to step 3, which waits for the
        // texts.
        w->buyStep = message == MarketMsgBought && !KinderMarketStays(item) ? 2 : 3;
    } else {
        w->buyStep = 3;
    }
    FreeChoice(w->buyButtons, w->buyLabels);
    Sound(back ? 0x100A : 0x1007);
}

void ListStep(W* w) {
    if (!w->listOpen) return;
    // The spin advances before the test of the view button, so the row's model keeps turning while
    // the list's input is off.
    w->cursorSpin += 256;
    // PreviewStep turns the item while this same button is held, so the list ignores its input
    // meanwhile.
    if (PadStates[0].held & 0x200) return;
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed();
    switch (w->buyStep) {
    case 0:
        if ((menu & 0x10) && w->listCursor > 0) MoveCursor(w, w->listCursor - 1);
        else if ((menu & 0x20) && w->listCursor < AL_MarketStock.count - 1) MoveCursor(w, w->listCursor + 1);
        else if (pressed & 0x02) {
            w->state = 9;
            Sound(0x100A);
        } else if (pressed & 0x04) {
            Confirm(w);
        }
        break;
    case 1:
        // The yes answer is preselected one step after Confirm made the buttons.
        if (w->buyChoice < 0) w->buyChoice = 0;
        if ((menu & 0x10) && w->buyChoice == 1) {
            w->buyChoice = 0;
            Sound(0x8000);
        } else if ((menu & 0x20) && w->buyChoice == 0) {
            w->buyChoice = 1;
            Sound(0x8000);
        }
        if (pressed & 0x406) {
            const bool back = (pressed & 0x402) != 0;
            // Back first moves to no and needs a second press to answer. When confirm and back
            // arrive together they count as back.
            if (back && w->buyChoice != 1) {
                w->buyChoice = 1;
                Sound(0x100A);
            } else {
                Answer(w, back);
            }
        }
        break;
    case 2:
        // The bought entry stays in the list and the preview until its messages are done.
        if (!QueueEmpty(w)) break;
        // The call may move the cursor and the first row, so the preview is built anew from the
        // cursor afterwards. A false result closes the list instead, and no entry is read.
        if (!KinderMarketTakeEntry(&w->listCursor, &w->firstRow)) {
            w->state = 9;
            break;
        }
        Preview(w, AL_MarketStock.entries[w->listCursor], false);
        w->buyStep = 3;
        break;
    case 3:
        if (QueueEmpty(w)) w->buyStep = 0;
        break;
    default: break;
    }
}

void SellStep(W* w) {
    if (!w->sellOpen || (PadStates[0].held & 0x200)) return;
    // Selling starts on no, so confirming at once keeps the item.
    if (w->sellChoice < 0) w->sellChoice = 1;
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed();
    if ((menu & 0x10) && w->sellChoice == 1) {
        w->sellChoice = 0;
        Sound(0x8000);
    } else if ((menu & 0x20) && w->sellChoice == 0) {
        w->sellChoice = 1;
        Sound(0x8000);
    }
    if (pressed & 0x04) {
        // The declined message covers both a no and a sale that the check refuses.
        int message = MarketMsgDeclined;
        if (w->sellChoice == 0) {
            const ItemRef item = KinderMarketCarried();
            const GardenItems::ItemRow* row = AL_ItemTableRow(item);
            // A sale that would carry the total past its ceiling is refused: the item stays with the player.
            if (row && KinderMarketSellCheck(item) == 0) {
                // The item and its row are read before the drop, since the carried item is the
                // source of both. The drop and the payment belong together: one without the other
                // would lose the item or pay for nothing.
                AL_CarryObjectDrop();
                AL_SetRingTotal(static_cast<std::int32_t>(GameRingTotal + row->sellPrice));
                message = MarketMsgSold;
            }
        }
        Queue(w, message);
        w->state = 12;
        Sound(0x1007);
    } else if (pressed & 0x402) {
        Queue(w, MarketMsgDeclined);
        w->state = 12;
        Sound(0x100A);
    }
}

void PreviewStep(W* w) {
    if (!w->previewShown) return;
    const PadState& pad = PadStates[0];
    if (pad.held & 0x200) {
        // Stick travel is added up step by step, so a held stick keeps the model turning.
        w->previewAngleX += pad.stickY;
        w->previewAngleY += pad.stickX;
        // A trigger difference of 100 changes the zoom by 0.013 a step. The limits below also keep
        // the drawing's division valid.
        w->previewZoom += (static_cast<float>(pad.triggerR) - static_cast<float>(pad.triggerL)) * 0.00013f;
        if (w->previewZoom < 1.0f) w->previewZoom = 1.0f;
        if (w->previewZoom > 3.0f) w->previewZoom = 3.0f;
    }
    // The animation frame runs from 0 to 3 and then restarts, for the indices up to 20 that the
    // preview also draws at plain scale.
    if (w->previewItem.kind == ALW_Minimal && w->previewItem.index < 21) {
        w->previewFrame += 0.07f;
        if (w->previewFrame > 3.0f) w->previewFrame = 0.0f;
    }
    if (w->descriptionOpen) AL_MsgWinExec(&w->description);
}

void RoomStep(W* w) {
    // The states run before the list and sell steps, so a list or question opened here gets its
    // first input step within the same call.
    StateStep(w);
    w->figureFrame += 0.7f;
    // Subtracting 4 keeps the remainder: 3.5 + 0.7 = 4.2 becomes 0.2, and the pace stays even
    // across the wrap.
    if (w->figureFrame >= 4.0f) w->figureFrame -= 4.0f;
    if (w->shadeAlpha < w->shadeTarget) ++w->shadeAlpha;
    else if (w->shadeAlpha > w->shadeTarget) --w->shadeAlpha;
    if (w->counterShown) {
        if (w->counterSlide > 0) --w->counterSlide;
    } else if (w->counterSlide < 30) {
        ++w->counterSlide;
    }
    RingCounter.x = KinderMarketCounterX(w->counterSlide, w->counterShown != 0);
    RingCounter.y = 68.0f;
    if (w->window) AL_MsgWinExec(w->window);
    PreviewStep(w);
    ListStep(w);
    SellStep(w);
}

// ---- Display and teardown ----------------------------------------------------------------------

W* WorkOf(Task* task) { return static_cast<W*>(task->userData.pointer); }

void RoomDisplay(Task* task) {
    // The figures' frame is handed over by address from the work, where RoomStep advances it.
    if (const W* w = WorkOf(task)) AL_KinderDrawMotionModel(&w->figureFrame);
}

void RoomOverlay(Task* task) {
    W* w = WorkOf(task);
    if (!w) return;
    Setup2DTexturedProjection();
    // Drawn from back to front: the shade, the panels, the message text, then the list and the
    // preview over them.
    AL_KinderDrawScreenShade(static_cast<std::uint16_t>(w->shadeAlpha));
    AL_KinderDrawPanels(w->panels);
    if (w->window) AL_MsgWinDraw(w->window);
    if (w->listOpen) KinderMarketDrawList(w);
    if (w->previewShown) KinderMarketDrawPreview(w);
    if (w->menuShown) AL_KinderDrawTitleBar();
    if (w->showPurchases) AL_PurchaseIconsDraw();
}

void RoomDest(Task* task) {
    W* w = WorkOf(task);
    if (w) {
        CloseDescription(w);
        // Buttons and labels hold pointers to choice bytes inside the work, so they are freed
        // before the work is deleted.
        FreeChoice(w->buyButtons, w->buyLabels);
        FreeChoice(w->sellButtons, w->sellLabels);
        FreeMenu(w);
        FTaskDelete();
        if (w->window) {
            AL_MsgWinFree(w->window);
            delete w->window;
        }
        AL_MsgFileFree(w->file);
        AL_MsgFileFree(w->itemFile);
        if (w->cameraLevel > 0) CameraReleaseMode(0, w->cameraLevel);
        // The flag is still set only when the room ends without passing through Leave, which has
        // already reset the layout.
        if (w->showPurchases) AL_PurchaseIconsResetLayout();
        delete w;
    }
    if (AL_KinderMarket == w) AL_KinderMarket = nullptr;
    task->userData.pointer = nullptr;
    if (LandManagerTask) LandManagerKill();
}

} // namespace kinder_market_room

void AlgKinderBlExec(Task* task) {
    using namespace kinder_market_room;
    W* w = WorkOf(task);
    // The first call makes the work and hooks up the callbacks, then goes straight on to the step.
    // The zeroed state is 0, so Entry runs within that call.
    if (!w) {
        w = new W{};
        w->task = task;
        w->listCursor = 0;
        w->buyChoice = w->sellChoice = w->menuCursor = -1;
        task->userData.pointer = w;
        task->display = RoomDisplay;
        task->destructor = RoomDest;
        task->displayLate = RoomOverlay;
        AL_KinderMarket = w;
    }
    RoomStep(w);
}
