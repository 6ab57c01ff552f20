#pragma once
// The enemy glow: a white, additive, camera-facing sprite that fades at a
// fixed rate by its kind. Every glow of a frame is queued into one list of
// 512 entries that one batch task draws once; what does not fit is drawn alone.
#include "src/Enemy/Enemy.h"

#include <cstdint>

inline constexpr int EnemyLightBatchSize = 512;

struct EnemyLightEntry {
    std::uint32_t word;  // alpha x 255 in the top byte, the kind in the low byte
    float position[3];
};
struct EnemyLightBatch {
    EnemyLightEntry entries[EnemyLightBatchSize];
    int count;
    Task* task;  // the batch task, null when none
};
extern EnemyLightBatch EnemyLightList;
// The light textures' keeper task while loaded, else null.
extern Task* EnemyLightTexKeeper;
extern KwTexList EnemyLightTexList;

// Kind table: alpha lost per frame, sprite size, batch quad half-size (kinds
// 5 and above act as kind 0).
struct EnemyLightKindRow {
    float fade, size, halfSize;
};
const EnemyLightKindRow& EnemyLightKind(int kind);

void EnemyLightCreate(Task* parent, const float* position, std::uint8_t kind);
int EnemyLightQueue(std::uint8_t kind, std::uint8_t alpha, const float* position);
void EnemyLightExecutor(Task* task);
void EnemyLightDisplay(Task* task);
void EnemyLightBatchDraw(Task* task);
// Glows drawn one by one (outside the batch) since the stage began; for tests.
extern int EnemyLightSingleDraws;
