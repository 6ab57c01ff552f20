#pragma once
// The kindergarten's black market (room 2): the shop's rules (what may be bought
// and sold, the rings, the room in the garden, the queue of deliveries), its
// room with its menu, buy list, preview and sell confirmation; and the small
// pieces the health centre shares with it (texts filled in our own code, the
// item models shown on screen).
#include "src/Lumo/GardenItem.h"
#include "src/Lumo/Kinder.h"

#include <cstdint>
#include <string>

// ---- Texts filled in our own code --------------------------------------------------------------

// The template with its placeholders ("%s" or "%d") taken in order by the inserts,
// each placeholder filled once; placeholders beyond the inserts stay as they are
// and no other part of the template is read as a format. Null gives "".
std::string KinderFillText(const char* templ, const char* const* inserts, int count);
std::string KinderFillString(const char* templ, const char* insert);
std::string KinderFillNumber(const char* templ, std::int32_t value);

// ---- The shop's rules --------------------------------------------------------------------------

enum : int {
    MarketMsgBought = 18,
    MarketMsgNoRings = 19,
    MarketMsgQueueFull = 20,
    MarketMsgNoRoom = 21,
    MarketMsgUnsellable = 23,
    MarketMsgSold = 25,
    MarketMsgDeclined = 27,
};
inline constexpr int MarketEmblemsForQuietLeave = 180;

// Whether the garden has room for one more of the item: pets and eggs (queued eggs
// counted) below 24; fruits, seeds and hats (queued ones counted) below 40, 12 and
// 24; a special item always; any other kind never.
bool KinderMarketHasRoom(ItemRef item);
// A purchase confirmed: 19 (rings), 21 (room) or 20 (queue) refuse it with the
// rings, the stock and the queue untouched; otherwise 18: a special item's unlock
// is set (it is not queued), any other item joins the queue, and the price leaves
// the ring total.
int KinderMarketBuy(ItemRef item);
// Seeds and fruits below index 20 stay in the stock when bought.
bool KinderMarketStays(ItemRef item);
// The stock entry under the cursor taken away after a purchase; the first shown
// row and the cursor kept on the list. 0 when the stock is now empty.
int KinderMarketTakeEntry(std::int32_t* cursor, std::int32_t* first);
// The item the player carries (kind -1 none): the carried object's category and
// the kind at the start of its garden record.
ItemRef KinderMarketCarried();
// A sale checked before the rings move: 23 when the item has no row or no sell
// price, 27 when the total would pass 9,999,999 (the item is kept); 0 to sell.
int KinderMarketSellCheck(ItemRef item);
// The messages of leaving, in order; their count.
int KinderMarketLeaveMessages(int emblems, bool renewed, bool hasThirteen, int out[3]);
// The ring counter's x for its slide (0..30): 420 shown, 765 hidden at rest.
float KinderMarketCounterX(int slide, bool shown);

// ---- Item models on screen ---------------------------------------------------------------------

// The model of an item (null: none in the data library); hats below 16 come from
// "MaskObjObjectList", hats from 16 are the egg shell (entry 16).
KwObject* KinderItemModel(ItemRef item);
// Whether the hat turns half a turn about X before it is drawn.
bool KinderHatTurned(int hat);
// Draws an item's model with the current matrix (an egg shell in its egg's colour).
void KinderDrawItemModel(ItemRef item);
// Models drawn between these two stand in front of the room whatever their
// depth (no depth test while they draw); the lock of the depth state is kept.
void KinderFrontBegin(std::uint8_t* savedLock);
void KinderFrontEnd(std::uint8_t savedLock);

// ---- The room ----------------------------------------------------------------------------------

struct BlackMarketWork {
    Task* task;
    std::uint32_t state; // 0..15
    std::int8_t menuCursor;
    std::int16_t shadeAlpha, shadeTarget;
    AL_MsgTable* file;
    Task* menuWindow;
    Task* menuButtons[3];
    Task* menuLabels[3];
    std::uint8_t menuShown;
    std::uint8_t panels[4];
    float figureFrame;
    AL_MsgWin* window;
    std::uint8_t counterShown;
    std::int32_t counterSlide;
    AL_MsgTable* itemFile;
    std::uint8_t showPurchases;
    std::uint8_t previewShown, previewSellPrice, descriptionOpen;
    ItemRef previewItem;
    const GardenItems::ItemRow* previewRow;
    AL_MsgWin description;
    std::int32_t previewAngleX, previewAngleY;
    float previewZoom, previewFrame;
    std::uint8_t listOpen, buyStep, renewed;
    std::int32_t listCursor, firstRow, cursorSpin;
    std::int8_t buyChoice;
    Task* buyButtons[2];
    Task* buyLabels[2];
    std::uint8_t sellOpen;
    std::int8_t sellChoice;
    Task* sellButtons[2];
    Task* sellLabels[2];
    std::uint8_t startWait;
    std::int32_t cameraLevel;
};
extern BlackMarketWork* AL_KinderMarket; // the room on show (null none)

void AlgKinderBlExec(Task* task);
// The room's drawing: the buy list and the preview panel.
void KinderMarketDrawList(const BlackMarketWork* w);
void KinderMarketDrawPreview(const BlackMarketWork* w);
