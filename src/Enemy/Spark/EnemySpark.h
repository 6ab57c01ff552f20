#pragma once
// Spark bursts: tiny glowing specks thrown out by hits, shots and
// explosions, each a task of its own that flies under gravity for a few
// frames and is drawn as one bright point.
#include "src/Enemy/Enemy.h"

#include <cstdint>

struct EnemySparkRecord {
    std::int16_t framesLeft;
    std::uint32_t colour;  // ARGB
    float position[3];
    float velocity[3];
};
inline EnemySparkRecord* EnemySparkOf(Task* task) {
    return task ? reinterpret_cast<EnemySparkRecord*>(task->auxWork) : nullptr;
}

// `count` sparks around the position; with a velocity they fly along it.
void SparkCreate(int count, const float* position, const float* velocity);
void SparkExecute(Task* task);
void SparkDisplay(Task* task);
