// STAND-IN: the pet's behaviour, perception, motion controller, small animals'
// motions and drawing, and garden physics, until the later garden work builds
// them. A pet stands where it was made in its idle pose and settles on the ground.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "src/misc/Misc.h"

void AL_PerceptionInit(Task*) {}
void AL_BehaviorInit(Task*) {}
void AL_BehaviorControl(Task*) {}
void AL_MinimalMotionInit(Task*, int) {}
void AL_MinimalMotionAdvance(Task*) {}
void AL_MinimalModelDraw(Task*, int) {}

void AL_MotionInit(Task* task) {
    if (PetWork* pet = AL_PetWorkOf(task)) pet->shape.motion = {AL_IdleMotion(), 0.0f, nullptr, 0.0f, 0.0f, 0};
}

void AL_MotionAdvance(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->shape.motion.motion) return;
    PetMotionState& m = pet->shape.motion;
    m.frame += 1.0f;
    if (m.frame >= static_cast<float>(m.motion->frameCount)) m.frame = 0.0f;
}

void AL_LandStep(Task* task) { MoveLandCollide(task); }
