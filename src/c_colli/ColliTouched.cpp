// Which player touched a record in the last pass.
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

#include "src/task/Task.h"

// Walks the record's hits up to the first free entry, looking for a task whose own record is of
// kind 0 and whose player index matches.
int ColliTouchedByPlayer(CollisionRecord* record, int player) {
    if (!record || !(record->flags & ColliRecTouched)) return 0;
    for (const CollisionHit& hit : record->hits) {
        if (hit.otherShape == -1) break;
        const Task* other = hit.other;
        if (!other || !other->work || !other->work->collision || other->work->collision->kind != 0) continue;
        if (PlayerIndexOfTask(other) == player) return 1;
    }
    return 0;
}
