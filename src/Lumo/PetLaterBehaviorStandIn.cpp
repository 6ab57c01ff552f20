// STAND-IN: first versions of the behaviours the later garden work builds
// (television, radio, toys and learned acts). Each finishes at once, so a
// scorer that picks one hands the pet back to its queue. The learned-act
// starter starts nothing.
#include "src/Lumo/PetMindInternal.h"

using namespace petmind;

int AL_BehaviorGoWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorGoListenRadio(Task*) { return BehaviorDone; }
int AL_BehaviorGoRideToy(Task*) { return BehaviorDone; }
int AL_BehaviorGoToToy(Task*) { return BehaviorDone; }
int AL_BehaviorWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorListenRadio(Task*) { return BehaviorDone; }
int AL_StartLearnedAct(Task*) { return 0; }
