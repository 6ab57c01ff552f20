#pragma once
// The floating steps STEP and LASTSTEP: small platforms that bob and stand
// still, shuttle up and down or sideways, swing through a quarter circle, or
// act as lifts when stood on. LASTSTEP also carries the character: two side
// panels rise and close round it, it is held in the middle for the ride and
// set down at the end. Solid land through the dynamic land; riders move with
// the step through its carry records. One code for every family of steps,
// the differences in the family table.
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/stg27_Driftel/StepSchedule.h"
#include "src/task/Task.h"

#include <cstdint>

// Stage 27's STEP and LASTSTEP, stage 24's STEP, STEPB and LASTSTEP.
enum StepFamily : int {
    StepFamilyStep,
    StepFamilyLastStep,
    StepFamilyTbStep,
    StepFamilyTbStepB,
    StepFamilyTbLastStep,
    StepFamilyCount
};

// Object-list inits.
void ObjectDfStep(Task* task);
void ObjectDfLastStep(Task* task);
void ObjectTbStep(Task* task);
void ObjectTbStepB(Task* task);
void ObjectTbLastStep(Task* task);

// What a stage lends its steps: stage 24's LASTSTEP follows the engine.
struct StepStageHooks {
    bool (*engineRunning)();  // null: no engine
};
extern StepStageHooks StepHooks;

// The step's own record (the task's second work slot).
struct StepWork {
    KwObject land;
    KwVector base;
    KwVector pivot;
    std::int32_t swing;
    float bob;
    float fraction;
    std::int32_t carryTimer;  // LASTSTEP: updates of the carry; STEP: stop-sound countdown
    std::int32_t panel;       // LASTSTEP: 0..65, the side panels
    std::int32_t engine;      // stage 24's LASTSTEP: 0..50, follows the engine
    StepFamily family;
    bool registered;
    Task* relight;
    Task* colli;
    CollisionShape shapes[3];
};
StepWork* StepWorkOf(const Task* task);
// The frames-since-stood counter C (LASTSTEP: the task's last word; STEP: the id byte).
std::int32_t StepStoodCounter(const Task* task);

// The land node of a family and its model's radius.
const KwObject* StepLandNode(StepFamily family);
float StepLandRadius(StepFamily family);

// The side panels of a LASTSTEP at panel counter c: the left panel's x and y
// (the right one mirrors x).
struct StepPanelPlace {
    float x, y;
};
StepPanelPlace StepPanelAt(std::int32_t c, float closeBy);
