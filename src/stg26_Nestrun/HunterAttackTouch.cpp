/*
 * Turns the task of a hit into a player number, then judges that player's current character and
 * action from the shared player tables. The two shorter functions pass the plain kind set on to
 * HunterAttackTouchKinds and HunterAttackActionOf, which do the work.
 */
#include "src/stg26_Nestrun/HunterAttackTouch.h"

#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"

bool HunterAttackActionOf(int character, int action, HunterKindSet kinds) {
    const bool hunter = character == 4 || character == 5 ||
                        (kinds == HunterKindsCanyon && (character == 15 || character == 16));
    return hunter && (action == 59 || (action >= 71 && action <= 78));
}

bool HunterAttackAction(int character, int action) { return HunterAttackActionOf(character, action, HunterKindsPlain); }

int HunterAttackTouch(const Task* task) { return HunterAttackTouchKinds(task, HunterKindsPlain); }

int HunterAttackTouchKinds(const Task* task, HunterKindSet kinds) {
    if (!task || !task->work) return 0;
    int player = -1;
    if (!task->parent && task->work->objectClass == 5) {
        player = task->work->subMode;
    } else {
        // A child is judged by its parent, one level up only, and classes outside 1 to 4 end with
        // 0.
        const Task* body = task->parent ? task->parent : task;
        if (!body->work || body->work->objectClass < 1 || body->work->objectClass > 4) return 0;
        const CharacterWork* cw = CharacterWorkOf(const_cast<Task*>(body));
        if (!cw) return 0;
        player = cw->playerNumber;
    }
    // The number indexes two-player tables below, so values outside 0 and 1 stop here.
    if (player < 0 || player > 1) return 0;
    const CharacterWork* cw = PlayerCharacterWorks[player];
    const TaskWork* pw = PlayerTaskWorks[player];
    return cw && pw && HunterAttackActionOf(cw->characterId, pw->mode, kinds) ? 1 : 0;
}
