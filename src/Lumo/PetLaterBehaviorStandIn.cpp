// STAND-IN: first versions of the behaviours the later garden work builds
// (swimming, being held, hats, seeds, fruit, small animals, evolution and
// death, condition shows, plays, songs, television, radio, toys and mating).
// Each finishes at once, so a check or scorer that picks one hands the pet
// back to its queue; swimming and being held last while the pet is in deep
// water or in the player's hands. The starters start nothing.
#include "src/Lumo/PetMindInternal.h"

using namespace petmind;

int AL_BehaviorSwim(Task* task) {
    return task->work->position.y < AL_WaterSurfaceOf(GardenCurrentArea) - 2.0f ? BehaviorGoOn : BehaviorDone;
}
int AL_BehaviorHeld(Task* task) { return task->work->flags & 0x8000u ? BehaviorGoOn : BehaviorDone; }

int AL_BehaviorTakeHat(Task*) { return BehaviorDone; }
int AL_BehaviorPlantSeed(Task*) { return BehaviorDone; }
int AL_BehaviorEatTouched(Task*) { return BehaviorDone; }
int AL_BehaviorAbsorb(Task*) { return BehaviorDone; }
int AL_BehaviorEvolve(Task*) { return BehaviorDone; }
int AL_BehaviorDeath(Task*) { return BehaviorDone; }
int AL_BehaviorConditionShow(Task*) { return BehaviorDone; }
int AL_ChainFetchFruit(Task*) { return BehaviorDone; }
int AL_BehaviorGoWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorGoListenRadio(Task*) { return BehaviorDone; }
int AL_BehaviorGoRideToy(Task*) { return BehaviorDone; }
int AL_BehaviorGoToToy(Task*) { return BehaviorDone; }
int AL_BehaviorWatchTv(Task*) { return BehaviorDone; }
int AL_BehaviorListenRadio(Task*) { return BehaviorDone; }
int AL_BehaviorGoToPlant(Task*) { return BehaviorDone; }
int AL_BehaviorCourtship(Task*) { return BehaviorDone; }
int AL_BehaviorMateCall(Task*) { return BehaviorDone; }
int AL_BehaviorWatchSkillPlay(Task*) { return BehaviorDone; }
int AL_BehaviorSongAudience(Task*) { return BehaviorDone; }
int AL_BehaviorSongReply(Task*) { return BehaviorDone; }
int AL_BehaviorAudienceA(Task*) { return BehaviorDone; }
int AL_BehaviorAudienceB(Task*) { return BehaviorDone; }
int AL_StartSkillPlay(Task*) { return 0; }
int AL_StartPerformance(Task*) { return 0; }
int AL_StartSong(Task*) { return 0; }
int AL_StartLearnedAct(Task*) { return 0; }
