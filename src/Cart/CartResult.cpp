// The two-player result window "cartResultExec": once one of the two players
// has finished, the winner's half shows the winner picture for 300 frames,
// then both players choose between racing again and leaving. Nobody choosing
// for 3,600 frames leaves as well.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwSprite.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <utility>

namespace {

// The pictures of "resultCart" in texture pixels: {width, height, left, top, right, bottom}.
constexpr std::int16_t CartResultRects[8][6] = {
    {163, 28, 1, 2, 164, 30},  {209, 29, 1, 32, 210, 61},   {255, 28, 0, 63, 255, 91},
    {72, 23, 2, 99, 74, 122},  {71, 23, 75, 99, 146, 122},  {52, 23, 148, 99, 200, 122},
    {52, 23, 202, 99, 254, 122}, {23, 23, 168, 7, 191, 30},
};

// Each picture drawn about its centre.
KwTexAnim CartResultCells[8] = {};
// The initialiser of this flag fills the cells during static initialisation. Halving drops the
// fraction: the first rectangle, 163 by 28, gets its centre at 81, 14.
bool CartResultCellsMade = [] {
    for (int i = 0; i < 8; ++i) {
        const std::int16_t* r = CartResultRects[i];
        CartResultCells[i] = {r[0], r[1], static_cast<std::int16_t>(r[0] / 2), static_cast<std::int16_t>(r[1] / 2),
                              r[2], r[3], r[4], r[5], 0, 0};
    }
    return true;
}();

CartResultWork* ResultOf(const Task* task) { return static_cast<CartResultWork*>(task->userData.pointer); }

void ResultPicture(int number, float x, float y) {
    KwSprite sprite{{x + HudOffsetX, y, 0.0f}, 1.0f, 1.0f, 0, &CartResultList, CartResultCells};
    kwDrawSprite2D(number, &sprite, 1.0f, 0x20);
}

// Both flags drop before the pointer is tested, so a task that has no work still allows pausing
// again.
void CartResultFree(Task* task) {
    RaceResultWindow = 0;
    PauseForbidden = 0;
    if (task->userData.pointer) MemFree(task->userData.pointer, "cartStartGoal", 0);
    task->userData.pointer = nullptr;
}

void CartResultPictures(const CartResultWork* r) {
    if (r->state == 0) {
        const KartWork* k0 = KartWorkOf(CartKarts[0]);
        const KartWork* k1 = KartWorkOf(CartKarts[1]);
        // With no first kart, or with equal ranks, this is false and the picture goes to y 320.
        const bool first = k0 && (!k1 || k0->rank < k1->rank);
        ResultPicture(1, 320.0f, first ? 160.0f : 320.0f);
        return;
    }
    ResultPicture(2, 320.0f, 200.0f);
    // The choice swaps both pictures at once: choice 0 draws 3 and 6, choice 1 draws 4 and 5.
    // State 2 keeps drawing them too.
    ResultPicture(r->choice == 1 ? 4 : 3, 300.0f, 240.0f);
    ResultPicture(r->choice == 1 ? 5 : 6, 400.0f, 240.0f);
}

} // namespace

CartResultStep CartResultInput(CartResultWork* r, std::uint32_t pressed) {
    if (r->state == 0) {
        // The 301st call opens the choice, with leaving (1) already selected.
        if (++r->frames > 300) {
            r->state = 1;
            r->choice = 1;
            RaceHudOff = 1;
        }
        return CartResultStays;
    }
    if (r->state != 1) return CartResultStays;
    // Right is handled after left, so with both pressed in one frame right wins. Either press
    // resets the idle count, even when the choice stays the same.
    for (const auto& [bit, choice] : {std::pair{PadLeft, 0}, std::pair{PadRight, 1}}) {
        if (!(pressed & bit)) continue;
        if (r->choice != choice) SeRequest(0x8000, nullptr, 0, 0);
        r->choice = choice;
        r->idle = 0;
    }
    // The directions above are applied first, so left and A in one frame confirm a restart. A
    // restart leaves the window up in state 2, where the test above ignores further input.
    if (pressed & (PadA | PadStart)) {
        SeRequest(0x8001, nullptr, 0, 0);
        if (r->choice == 1) return CartResultCloses;
        StageEndRequest = EndRestartFade;
        r->state = 2;
        return CartResultStays;
    }
    return ++r->idle > 3600 ? CartResultCloses : CartResultStays;
}

void cartResultExec(Task* task) {
    CartResultWork* r = ResultOf(task);
    if (!r) return;
    if (CartResultInput(r, PadStates[0].pressed | PadStates[1].pressed) == CartResultCloses) TaskMarkFree(task);
}

void CartResultDraw(Task* task) {
    const CartResultWork* r = ResultOf(task);
    // CartOverlayEnd is reached only after a CartOverlayBegin that returned true.
    if (!r || !CartOverlayBegin()) return;
    CartResultPictures(r);
    CartOverlayEnd();
}


void CartResultCreate() {
    Task* task = TaskCreate(2, cartResultExec, "cartResultExec");
    auto* r = static_cast<CartResultWork*>(MemAlloc(sizeof(CartResultWork), "cartStartGoal", 0));
    // Either allocation may fail alone, so whichever succeeded is given back by hand. The two
    // flags are set only at the end, once the destructor that clears them is in place.
    if (!task || !r) {
        if (r) MemFree(r, "cartStartGoal", 0);
        if (task) TaskFree(task);
        return;
    }
    *r = CartResultWork{};
    task->userData.pointer = r;
    task->displayOverFade = CartResultDraw;
    task->destructor = CartResultFree;
    PauseForbidden = 1;
    RaceResultWindow = 1;
}
