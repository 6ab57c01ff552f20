#pragma once
// The pet's parts that the pet task calls in its fixed order: perception,
// behaviour, motion, face and head mark, body shape, part slots, garden physics,
// the drop shade and the pet's drawing. Private to the garden.
#include "src/Lumo/PetBody.h"
#include "src/task/Task.h"

#include <cstdint>

void AL_PerceptionInit(Task* task);
void AL_BehaviorInit(Task* task);
void AL_BehaviorControl(Task* task);
void AL_MotionInit(Task* task);
void AL_MotionAdvance(Task* task);
void AL_MinimalMotionInit(Task* task, int minimalIndex);
void AL_MinimalMotionAdvance(Task* task);
void AL_LandStep(Task* task);
void AL_MinimalModelDraw(Task* task, int minimalIndex);
// The body walk's node counter steps past a node drawn without the walk.
void AL_ShapeNodeMotionAdvance();

// The pet's palette block and colours (the garden's palettes).
void AL_PaletteBlockAlloc(Task* task);
void AL_PaletteCompute(const std::uint8_t* record, Task* task, int slot);
void AL_PaletteApply(Task* task, int slot);
void AL_HeadBallColor(Task* task);
