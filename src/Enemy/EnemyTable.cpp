// The enemy table: the group counts and the trigger mask every stage start
// and restart clears, and the hooks through which libraries above answer.
#include "src/Enemy/Enemy.h"

#include "src/main_gc/Game.h"

#include <cstring>

std::uint8_t EnemyGroupCounts[EnemyGroupCount] = {};
std::uint16_t OlvranTriggerMask = 0;
EnemyHookTable EnemyHooks{};

void EnemyTableReset() {
    std::memset(EnemyGroupCounts, 0, sizeof EnemyGroupCounts);
    OlvranTriggerMask = 0;
}

void EnemyRegister() { StageSubsystems.enemyTableReset = EnemyTableReset; }
