#pragma once
// BEETON: a flying gunner that waits unseen until a player comes near its
// trigger centre, flies in from behind its placed point, hovers bobbing and
// turning to the player while it fires bursts of bullets downward, and flies
// off once nobody is near. Its two nozzles leave jet puffs.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

enum : std::uint8_t {
    BeetonInit = 0,
    BeetonWait = 1,
    BeetonFlyIn = 2,
    BeetonHover = 3,
    BeetonLeave = 4,
    BeetonDefeated = 5,
    BeetonRemove = 6,
};
inline constexpr std::uint16_t BeetonPlayerNear = 0x1000;
enum : std::int8_t { BeetonEntryFly = 0, BeetonEntryArrive = 1, BeetonEntryShoot = 2, BeetonEntryLeave = 3 };

// The record in the task's fourth work slot: world nozzle points and exhaust
// vectors, written while the body is drawn (seeded at set-up).
struct BeetonNozzles {
    KwVector point[2];
    KwVector exhaust[2];
};
inline BeetonNozzles* BeetonNozzlesOf(Task* task) {
    return task ? reinterpret_cast<BeetonNozzles*>(task->auxWork) : nullptr;
}

// The kind's words of the common record (kindData words 4 and 5, and the base heading).
struct BeetonData {
    std::uint32_t unused[3];
    float bulletSpeed;
    float hoverRange;
    Angle baseHeading;
};
inline BeetonData* BeetonDataOf(EnemyWork* e) { return EnemyKindView<BeetonData>(e->kindData); }

// Fires at the nearest live player from the muzzle; false (no shot) when none lives.
bool BeetonFire(Task* task);
// Writes the nozzles as the display's node hook would for the present pose.
void BeetonSeedNozzles(Task* task);

void BeetonExec(Task* task);
void BeetonDisplay(Task* task);

inline constexpr ObjectListRow BeetonObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, BeetonExec, "E BEETON"},
};

extern Task* BeetonTexKeeper;
// The "E_BEETONTEX" list (five textures).
extern KwTexList BeetonTexList;
