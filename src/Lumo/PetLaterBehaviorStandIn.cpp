// STAND-IN: first versions of the behaviours the later garden work builds
// (swimming, hats, seeds, fruit, small animals, television, radio, toys and
// learned acts). Each finishes at once, so a check or scorer that picks one
// hands the pet back to its queue; swimming lasts while the pet is in deep
// water. The learned-act starter starts nothing.
#include "src/Lumo/PetMindInternal.h"

using namespace petmind;

int AL_BehaviorSwim(Task* task) {
    return task->work->position.y < AL_WaterSurfaceOf(GardenCurrentArea) - 2.0f ? BehaviorGoOn : BehaviorDone;
}

int AL_BehaviorTakeHat(Task*) { return BehaviorDone; }
int AL_BehaviorPlantSeed(Task*) { return BehaviorDone; }
int AL_BehaviorEatTouched(Task*) { return BehaviorDone; }
int AL_BehaviorAbsorb(Task*) { return BehaviorDone; }
int AL_ChainFetchFruit(Task*) { return BehaviorDone; }
int AL_BehaviorGoWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorGoListenRadio(Task*) { return BehaviorDone; }
int AL_BehaviorGoRideToy(Task*) { return BehaviorDone; }
int AL_BehaviorGoToToy(Task*) { return BehaviorDone; }
int AL_BehaviorWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorListenRadio(Task*) { return BehaviorDone; }
int AL_BehaviorGoToPlant(Task*) { return BehaviorDone; }
int AL_StartLearnedAct(Task*) { return 0; }
