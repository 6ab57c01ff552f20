// STAND-IN bodies of the player core's path step and breath countdown
// (declared in PlayerCore.h). The path-riding and breath-counter steps of
// the player core replace these bodies and delete this file.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

void PlayerPathStep(TaskWork* work, VelocityWork* velocity, CharacterWork*) {
    // No path riding yet: the player keeps its heading.
    if (work && velocity) PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
}

void BreathCounterP(Task* task) {
    // The drowning countdown shows nothing yet: the task ends at once.
    TaskMarkFree(task);
}
