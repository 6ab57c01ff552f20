#pragma once
// Jet puffs: the small exhaust puffs flying enemies emit from their engines
// every frame; they drift, fade within a few frames and free themselves.
#include "src/Enemy/Enemy.h"

#include <cstdint>

extern Task* EnemyJetTexKeeper;
extern KwTexList EnemyJetTexList;

void EnemyJetTexLoad();
void EnemyJetCreate(Task* parent, const float* position, std::uint8_t kind, const float* velocity);
void EnemyJetExecutor(Task* task);
void EnemyJetDisplay(Task* task);
// The drift velocity a puff keeps in its rotation words.
void EnemyJetDrift(const TaskWork* work, float out[3]);
// Render-state set-ups and restores of the puffs' runs since the stage began; for tests.
extern int EnemyJetRunSetUps;
extern int EnemyJetRunRestores;
