#pragma once
// The garden's items: the static table of everything the black market buys and
// sells, its stock and the queue of bought items the gardens deliver, the strip
// of icons of that queue, the small animals and the delivery manager, and the
// garden-wide toys (television, ball, radio, doodles) with the pets' toy play.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

// ---- The item table ---------------------------------------------------------------------------

// The stage item boxes have an item table of their own; the garden's lives here.
namespace GardenItems {
struct ItemRow {
    std::uint32_t buyPrice;        // rings; 0 never offered
    std::uint32_t sellPrice;       // rings; 0 the shop will not buy it
    std::int16_t emblemsRequired;  // 999 never offered by the emblem rule
    std::int16_t name;             // message number in "MsgAlItem", 0 none
    std::int16_t description;
};
static_assert(sizeof(ItemRow) == 16, "an item row is 16 bytes");
struct ItemKindRows {
    const ItemRow* rows;
    std::int32_t count;
};
inline constexpr int ItemKinds = 17;
extern const ItemKindRows ItemTable[ItemKinds];
} // namespace GardenItems

// An item: the registry category (1 eggs, 3 fruits, 7 seeds, 9 hats; 16 the
// special items) and its index there. A free queue entry has kind -1.
struct ItemRef {
    std::int8_t kind, index;
};
inline constexpr std::int8_t ItemKindEgg = 1, ItemKindFruit = 3, ItemKindSeed = 7, ItemKindHat = 9,
                             ItemKindSpecial = 16, ItemKindFree = -1;

// The row of an item, or null for a kind outside 0..16, a kind without rows or
// an index outside the kind's rows.
const GardenItems::ItemRow* AL_ItemTableRow(ItemRef ref);

// ---- The black market's stock and the purchases waiting for delivery -------------------------

inline constexpr int MarketStockCapacity = 32, PurchaseQueueCapacity = 5;
struct MarketStock {
    std::uint32_t restockTime;  // a value of the game's frame counter
    std::int32_t count;         // 0..32
    ItemRef entries[MarketStockCapacity];
};
struct PurchaseQueue {
    ItemRef entries[PurchaseQueueCapacity];
    std::int32_t count;         // 0..5
};
extern MarketStock AL_MarketStock;
extern PurchaseQueue AL_PurchaseQueue;

// The two records at their place in a GardenBuffer copy (little-endian), and
// back. Reading clamps the counts and drops entries whose item has no row.
void AL_MarketEncode(std::uint8_t* block);
void AL_MarketDecode(const std::uint8_t* block);
// The queue's entries of one kind.
int AL_PurchaseQueueCount(int kind);
// Appends to the queue; 0 when it is full or the item has no row.
int AL_PurchaseQueueAdd(ItemRef item);
// Removes entry n; those behind it move up one place.
void AL_PurchaseQueueRemove(int n);

// The special items' unlock flags (0..2), kept with the front end's menu
// unlocks in the game's persistent state.
int AL_SpecialItemUnlocked(int n);
void AL_SpecialItemUnlock(int n);
// The egg column (0..2) of a garden identifier.
int AL_MarketEggColumn(const std::uint8_t* gardenId);
// Draws a new stock for an emblem count and egg column (rand: the shared generator).
void AL_MarketRestock(int emblems, int column);
// The black market's visit check at a frame: 1 when the stock was renewed.
int AL_MarketRestockCheck(std::uint32_t frame);

// ---- The purchase icons ------------------------------------------------------------------------

struct PurchaseIconLayout {
    float originX, originY, stepX, stepY, halfWidth, halfHeight, depthDivisor;
};
// The strip's enable flag is the garden's item-icon switch (0 while an area opens).
extern PurchaseIconLayout AL_PurchaseIcons;
void AL_PurchaseIconsResetLayout();
// The screen rectangle (x0, y0, x1, y1, 480-unit screen, y down) and depth of icon n.
void AL_PurchaseIconRect(int n, float out[4], float* depth);
// The icon picture of an item kind.
int AL_PurchaseIconPicture(int kind);
// Whether the strip shows in an area.
bool AL_PurchaseIconsArea(std::int32_t area);
void AL_PurchaseIconsDraw();
void AL_PurchaseIconsDisplay(Task* task);

// ---- Small animals and the delivery -----------------------------------------------------------

struct MotionTableRow;
inline constexpr int MinimalKindCountGarden = 21;
// The small animal of a kind (0..20) thrown or set down at a point; the
// velocity must be given, the record (category 2) may be null.
Task* AL_MinimalCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                       std::uint8_t* record);
void AL_MinimalExecutor(Task* task);
// A kind's four motion rows: ends and speeds (3, 0.07), (15, 0.4), (14, 0.25), (16, 0.4).
void AL_MinimalMakeMotionTable(MotionTableRow* table, int kind);
// The animals' models (one file per kind), loaded when first needed; released at the garden's end.
void AL_MinimalModelRelease();
// The delivery manager of a garden start.
Task* AL_MinimalCreateManagerCreate();
void AL_MinimalCreateManagerExecutor(Task* task);
// The throw velocity for player 1's heading (three fresh draws).
void AL_DeliveryThrowVelocity(std::int32_t heading, float out[3]);

// ---- Pet toy play -----------------------------------------------------------------------------

// Starts a play of a toy the pet owns (pet-toys word bits 0..11): 1 when started.
int AL_ChoosePetToyPlay(Task* task);
// The play behaviour of a pet-toy bit (null: the toy has none).
int (*AL_PetToyPlayOf(int bit))(Task*);
int AL_BhvPlayToy0(Task* task);
int AL_BhvPlayToy1(Task* task);
int AL_BhvReadBook(Task* task);
int AL_BhvPlayToy4(Task* task);
int AL_BhvPlayToy5(Task* task);
int AL_BhvPlayToy6(Task* task);
int AL_BhvPlayToy7(Task* task);
int AL_BhvBlowBubbles(Task* task);
// A soap bubble at a point (velocity may be null); null when no task is free.
Task* ALO_ShabonCreate(const float position[3], const float velocity[3]);
void ALO_ShabonExecutor(Task* task);
// The pet's book (the previous one goes); its mode 0 opening, 1 open, 2 turning a
// page, 4 closing; its page frame in scale x and its size in scale y.
Task* BookCreate(Task* pet);
void BookExecutor(Task* task);

// ---- Graffiti ---------------------------------------------------------------------------------

extern std::int32_t AL_RakugakiCount;
// Starts the graffiti behaviour (under 100 doodles; lesson 30's parts or pet toy 8): 1 when started.
int AL_ChooseRakugaki(Task* pet);
int AL_RakugakiPictureFromRecord(Task* pet);
// The picture of a learnt part of lesson 30 (0..4) for a pet type.
int AL_RakugakiPictureOfPart(int part, int type);
int AL_BhvRakugaki(Task* pet);
// A doodle on the ground below a point; its touch count (id byte) rises at its
// frames 580, 1160 and 1740 while a drawing pet's field lies on it.
Task* ALO_RakugakiCreate(const float position[3], std::uint8_t picture, std::int32_t heading);
void ALO_RakugakiExecutor(Task* task);
// The doodle's colour (ARGB) for a touch count.
std::uint32_t AL_RakugakiColour(int touches);

// ---- Television, ball and radio ---------------------------------------------------------------

// The garden-wide toys the pets look for (null none), and the ball's flags of this frame.
extern Task* AL_CurrentTV;
extern Task* AL_CurrentBall;
extern Task* AL_CurrentRadio;
extern std::int32_t AL_BallInWater, AL_BallFast;
// The television: mode 0 off, 1..4 switching on and off, 5..12 the programmes
// (static, sports, cartoon, drama: entry and running modes); the screen's
// texture id in rotation Z, the picture index in rotation X.
Task* ALO_TVCreate(const float position[3]);
void ALO_TVExecutor(Task* task);
int AL_TvPicture(Task* tv);
// The ball's roll record (the task's user data).
struct BallRoll {
    float inverseRadius;
    std::int32_t step;         // a 16-bit angle a frame
    float axis[3];
    KwMatrix orientation;
    float previous[3];
    std::int32_t holdHeading;
};
// Both pointers are needed; the ball's wear count (id byte) starts at 12.
Task* ALO_BallCreate(const float position[3], const float velocity[3]);
void ALO_Ball(Task* task);
void ALO_BallExec(Task* task);
void ALO_BallRest(Task* task);
void ALO_BallRoll(Task* task);
void ALO_BallCarried(Task* task);
void ALO_BallHeld(Task* task);
// The radio: mode 0 off, 1 choosing, 2 switching off, 3..6 tracks 1..4.
Task* ALO_RadicaseCreate(const float position[3]);
void ALO_RadicaseExecutor(Task* task);
