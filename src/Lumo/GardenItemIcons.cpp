// The strip of icons at the bottom left of the gardens' screen: one per bought
// item still waiting to be delivered, in the order the items were bought.
#include "src/Lumo/GardenItem.h"

#include "src/Lumo/Lumo.h"
#include "src/misc/DressingDraw.h"

// Draws the purchase queue as a row of icons, reading the shared queue afresh on each draw and
// never changing it. AL_PurchaseIconsResetLayout must have filled the layout first, since it
// starts as all zeros and would give rectangles without size.
PurchaseIconLayout AL_PurchaseIcons;

void AL_PurchaseIconsResetLayout() { AL_PurchaseIcons = {64.0f, 424.0f, 40.0f, 0.0f, 16.0f, 16.0f, -1.5f}; }

// The layout measures height the opposite way, so y is subtracted from 480. With the reset layout
// icon 0 covers x 48 to 80 and y 40 to 72, and icon 1 starts at x 88. A divisor of -1.5 gives
// depth 0.667; zero gives 0 instead of dividing.
void AL_PurchaseIconRect(int n, float out[4], float* depth) {
    const PurchaseIconLayout& l = AL_PurchaseIcons;
    const float cx = l.originX + static_cast<float>(n) * l.stepX;
    const float cy = l.originY + static_cast<float>(n) * l.stepY;
    out[0] = cx - l.halfWidth;
    out[1] = 480.0f - (cy + l.halfHeight);
    out[2] = cx + l.halfWidth;
    out[3] = 480.0f - cy + l.halfHeight;
    if (depth) *depth = l.depthDivisor != 0.0f ? -1.0f / l.depthDivisor : 0.0f;
}

int AL_PurchaseIconPicture(int kind) {
    switch (kind) {
    case ItemKindEgg: return 4;
    case ItemKindFruit: return 5;
    case ItemKindSeed: return 3;
    default: return 6;
    }
}

bool AL_PurchaseIconsArea(std::int32_t area) {
    return area == AreaNeut || area == AreaHero || area == AreaDark || area == AreaKinder || area == AreaLobby;
}

void AL_PurchaseIconsDraw() {
    if (!AL_PurchaseIconsArea(GardenCurrentArea) || AL_PurchaseQueue.count < 1) return;
    KwTexList* icons = AL_GardenTexList("AL_ICON");
    // The clamp keeps a count above 5 from reading past the queue's entries.
    const int count = AL_PurchaseQueue.count < PurchaseQueueCapacity ? AL_PurchaseQueue.count : PurchaseQueueCapacity;
    for (int i = 0; i < count; ++i) {
        float r[4], depth = 0.0f;
        AL_PurchaseIconRect(i, r, &depth);
        dressdraw::Picture("garden.purchase.icon", icons, AL_PurchaseIconPicture(AL_PurchaseQueue.entries[i].kind),
                           dressdraw::kWholeTexture, r[0], r[1], r[2], r[3], 0xFFFFFFFFu, depth, false);
    }
}

void AL_PurchaseIconsDisplay(Task*) {
    if (ItemIconSwitch) AL_PurchaseIconsDraw();
}
