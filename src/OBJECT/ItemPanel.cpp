// The item panel: each item a player gets slides in as an icon to a row on
// that player's screen, stays a second and shrinks away. One panel task per
// player; new items join the row while it shows.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/Camera/Camera.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>

namespace {

// ItemPanelAdd finds or creates the player's task, appends an entry to the queue in that task's
// record and sets mode 1. The task function then takes the queue through slide (1), hold (2) and
// shrink (3), and frees the task on the update after the mode falls to 0. The display only reads
// the queue. The destructor empties the player's slot in ItemPanelTasks, so the next item starts a
// new task.
const char ItemPanelSourceFile[] = "ItemPanel";

constexpr float ItemPanelStartX = -60.0f;
constexpr float ItemPanelY = 370.0f;

} // namespace

Task* ItemPanelTasks[2] = {};

ItemPanelQueue* ItemPanelQueueOf(Task* task) { return StageRecordOf<ItemPanelQueue>(task); }

// The new task stands in mode 0, which itemBoxManager answers by freeing it, so the caller must
// set mode 1 before the task first runs.
Task* ItemPanelCreate() {
    Task* task = TaskCreateWithWork(3, "itemBoxManager", itemBoxManager, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work || !StageRecordMake<ItemPanelQueue>(task, ItemPanelSourceFile)) {
        TaskFree(task);
        return nullptr;
    }
    task->displayOverFade = ItemPanelDisplay;
    task->destructor = ItemPanelDestruct;
    task->work->mode = 0;
    return task;
}

void ItemPanelAdd(int player, int code) {
    if (code == 7 || player < 0 || player > 1 || !HudVisible) return;
    Task*& panel = ItemPanelTasks[player];
    if (!panel) panel = ItemPanelCreate();
    if (!panel) return;
    panel->work->id = static_cast<std::uint8_t>(player);
    ItemPanelQueue* q = ItemPanelQueueOf(panel);
    // A full row takes no more items until it has emptied.
    if (q->count >= ItemPanelCapacity) return;
    q->entries[q->count++] = {code, ItemPanelStartX, 64.0f};
    // An item added during the shrink, or after it but before the task is freed, brings the panel
    // back to the slide; shrunken icons then regrow by 0.2 an update.
    panel->work->mode = 1;
}

void itemBoxManager(Task* task) {
    ItemPanelQueue* q = ItemPanelQueueOf(task);
    TaskWork* w = task->work;
    const int n = q ? q->count : 0;
    switch (w->mode) {
    case 0: TaskFree(task); return;
    case 1: {
        int arrived = 0;
        for (int i = 0; i < n; ++i) {
            ItemPanelEntry& e = q->entries[i];
            e.x += 30.0f;
            // Icons stand 80 apart, centred on 320, newest leftmost: three items go to 400, 320
            // and 240. One more item moves the older targets 40 to the right, so those icons slide
            // on.
            const float target = 320.0f + 40.0f * (n - 1) - 80.0f * i;
            if (e.x >= target) {
                e.x = target;
                ++arrived;
            }
            e.size = std::min(e.size + 0.2f, 64.0f);
        }
        if (arrived == n) {
            w->mode = 2;
            q->holdTimer = 0;
        }
        return;
    }
    case 2:
        for (int i = 0; i < n; ++i) q->entries[i].size = std::min(q->entries[i].size + 0.2f, 64.0f);
        if (++q->holdTimer > 60) {
            q->holdTimer = 60;
            w->mode = 3;
        }
        return;
    case 3:
        // The timer enters at 60, which gives the full 64, and each update takes off about 1.07.
        for (int i = 0; i < n; ++i) q->entries[i].size = q->holdTimer * 64.0f / 60.0f;
        if (q->holdTimer > 0) --q->holdTimer;
        if (q->holdTimer == 0) {
            q->count = 0;
            w->mode = 0;
        }
        return;
    default: return;
    }
}

void ItemPanelDisplay(Task* task) {
    const ItemPanelQueue* q = ItemPanelQueueOf(task);
    const int screens = CameraScreenCount;
    if (!q || screens < 1) return;
    const int player = task->work->id;
    const bool shared = TwoPlayerMode && screens == 1;
    if (!shared && player != CameraCurrentScreen) return;
    for (int i = 0; i < q->count; ++i) {
        const ItemPanelEntry& e = q->entries[i];
        float x, size;
        // Both rows share one screen at half size: x 320 becomes 160 for player 0 and 480 for
        // player 1.
        if (shared) {
            x = e.x / 2.0f + 320.0f * player;
            size = e.size / 2.0f;
        } else {
            x = e.x / screens + 320.0f * CameraCurrentScreen;
            size = e.size / screens;
        }
        const KwVector at = {x, ItemPanelY, 0.952381f};
        ItemPanelIconDraw2D(e.code, &at, size);
    }
}

void ItemPanelDestruct(Task* task) {
    for (Task*& t : ItemPanelTasks)
        if (t == task) t = nullptr;
    StageRecordFree(task, ItemPanelSourceFile);
}
