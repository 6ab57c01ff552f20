#pragma once
// The pet's parts that the pet task calls in its fixed order: perception,
// behaviour, motion, face and head mark, body shape, part slots, garden physics,
// the drop shade and the pet's drawing. Private to the garden.
#include "src/task/Task.h"

#include <cstdint>


void AL_PartsClear(Task* task);
void AL_PartsApply(Task* task);
void AL_PerceptionInit(Task* task);
void AL_BehaviorInit(Task* task);
void AL_BehaviorControl(Task* task);
void AL_MotionInit(Task* task);
void AL_MotionAdvance(Task* task);
void AL_MinimalMotionInit(Task* task, int minimalIndex);
void AL_MinimalMotionAdvance(Task* task);
void AL_ShapeInit(Task* task);
void AL_ShapeExec(Task* task);
void AL_ShapeFree(Task* task);
void AL_HeadMarkInit(Task* task);
void AL_FaceInit(Task* task);
void AL_FaceExec(Task* task);
// The head mark's placement: direct (the first frames) or by its spring.
void AL_EmotionMarkUpdate(Task* task, int direct);
void AL_HeadMarkDraw(Task* task);
void AL_LandStep(Task* task);
void AL_NoctelTexAdd(const float position[3], float size);
void AL_DrawPet(Task* task);
void AL_MinimalModelDraw(Task* task, int minimalIndex);
