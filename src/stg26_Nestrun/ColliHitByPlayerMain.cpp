/*
 * Walks the hits in order and stops with 1 at the first that passes every check, PlayerIndexOfTask
 * giving the number to compare.
 */
#include "src/stg26_Nestrun/ColliHitByPlayerMain.h"

#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

int ColliHitByPlayerMain(const CollisionRecord* record, int player) {
    if (!record) return 0;
    for (const CollisionHit& hit : record->hits) {
        if (hit.otherShape == -1) break;
        if (hit.otherShape != 0) continue;
        const Task* other = hit.other;
        // A hit lacking a task or collision is skipped, not an end.
        if (!other || !other->work || !other->work->collision || other->work->collision->kind != 0) continue;
        if (PlayerIndexOfTask(other) == player) return 1;
    }
    return 0;
}
