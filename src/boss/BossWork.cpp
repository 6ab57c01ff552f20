// The boss's common record, its camera look point, the guide robot's hints
// after a restart, and the health watch that keeps the gauge and the voice
// cues from reading a freed record.
#include "src/boss/BossWork.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/Text/MsgerText.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"

#include <algorithm>

namespace {

// The allocator's source tag of every block of the record.
constexpr const char* BossSource = "boss";

// A watch slot: the value watched (null when free or ended) and a generation
// that makes every handle of an earlier use of the slot stale.
struct BossWatchSlot {
    const float* value;
    std::uint32_t generation;
    bool open;
};
constexpr int BossWatchSlots = 32;
BossWatchSlot BossWatches[BossWatchSlots];

BossWatchSlot* BossWatchAt(std::int32_t handle) {
    if (handle < 0) return nullptr;
    const int slot = handle & 0xFF;
    const std::uint32_t generation = static_cast<std::uint32_t>(handle) >> 8;
    if (slot >= BossWatchSlots) return nullptr;
    BossWatchSlot& s = BossWatches[slot];
    return s.open && (s.generation & 0x7FFFFFu) == generation ? &s : nullptr;
}

} // namespace

std::int32_t BossWatchOpen(const float* value) {
    if (!value) return -1;
    for (int i = 0; i < BossWatchSlots; ++i) {
        BossWatchSlot& s = BossWatches[i];
        if (s.open) continue;
        s.open = true;
        s.value = value;
        s.generation = (s.generation + 1) & 0x7FFFFFu;
        return static_cast<std::int32_t>(s.generation << 8 | static_cast<std::uint32_t>(i));
    }
    return -1;
}

const float* BossWatchValue(std::int32_t handle) {
    const BossWatchSlot* s = BossWatchAt(handle);
    return s ? s->value : nullptr;
}

void BossWatchClose(std::int32_t handle) {
    if (BossWatchSlot* s = BossWatchAt(handle)) {
        s->open = false;
        s->value = nullptr;
    }
}

void BossWatchEndRange(const void* begin, const void* end) {
    const auto* b = static_cast<const unsigned char*>(begin);
    const auto* e = static_cast<const unsigned char*>(end);
    for (BossWatchSlot& s : BossWatches) {
        const auto* v = reinterpret_cast<const unsigned char*>(s.value);
        if (s.open && v && v >= b && v < e) s.value = nullptr;
    }
}

BossWork* BossWorkAlloc(Task* task, int withMove) {
    if (!task) return nullptr;
    auto* record = static_cast<BossWork*>(MemCalloc(1, sizeof(BossWork), BossSource, 55));
    if (!record) return nullptr;
    // The boss task is made without a fourth slot of its own; one it had would be lost.
    if (task->auxWork) MemFree(task->auxWork, BossSource, 56);
    task->auxWork = reinterpret_cast<AuxWork*>(record);
    if (withMove) {
        record->move = MoveWorkAlloc(task);
        if (!record->move) {
            task->auxWork = nullptr;
            MemFree(record, BossSource, 68);
            return nullptr;
        }
    }
    record->motion = static_cast<MotionCtrl*>(MemCalloc(1, sizeof(MotionCtrl), BossSource, 80));
    if (!record->motion) {
        if (record->move) {
            MemFree(record->move, BossSource, 83);
            task->velocityWork = nullptr;
        }
        task->auxWork = nullptr;
        MemFree(record, BossSource, 84);
        return nullptr;
    }
    return record;
}

BossWork* BossWorkAllocWithMove(Task* task) { return BossWorkAlloc(task, 1); }

void* BossWorkAllocExtra(BossWork* record, std::size_t size) {
    if (!record) return nullptr;
    void* extra = MemCalloc(1, size, BossSource, 167);
    if (!extra) return nullptr;
    record->extra = extra;
    return extra;
}

void BossWorkFree(Task* task) {
    BossWork* record = BossWorkOf(task);
    if (!record) return;
    // The gauge and the voice cues hold the health's address: their watches end
    // here and they end themselves in their next update. (The gauge pointer may
    // name a gauge that folded away long ago, so it is not followed.)
    BossWatchEndRange(record, record + 1);
    if (record->extra) {
        MemFree(record->extra, BossSource, 190);
        record->extra = nullptr;
    }
    if (record->motion) {
        MemFree(record->motion, BossSource, 197);
        record->motion = nullptr;
    }
    if (record->move) {
        MemFree(task->velocityWork, BossSource, 205);
        task->velocityWork = nullptr;
        record->move = nullptr;
    }
}

void BossSetCameraPoint(const KwVector* offset, BossWork* record, const KwVector* position) {
    if (!offset || !record || !position) return;
    record->lookPoint = {position->x + offset->x, position->y + offset->y, position->z + offset->z};
}

Task* BossHintMessenger(int n, int player, Task* parent) {
    const int r = static_cast<int>(RestartCount) - 1;
    // Without a hint to give (n below 1) the text index would be -1.
    if (r < 0 || n < 1) return nullptr;
    if (player < 0 || player >= PlayerArraySize || !PlayerTaskWorks[player]) return nullptr;
    const int text = std::min(n - 1, r);
    const TaskVector& p = PlayerTaskWorks[player]->position;
    const float at[3] = {p.x, p.y + 20.0f, p.z};
    return MsgerCreate(2, parent, at, player, text);
}
