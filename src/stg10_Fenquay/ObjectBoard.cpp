// The board's exec, which the boards of stage 10 and of the stages that place
// their own boards share.
#include "src/stg10_Fenquay/ObjectBoard.h"

#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

// A board copies its player's place, angles and speed while that player's motion lies in the board
// range, and flies on by itself once it does not. BoardPlayerMotion supplies the motion number, or
// -1 when there is none to read.
int BoardPlayerMotion(int player) {
    if (player < 0 || player > 1 || !PlayerTaskWorks[player]) return -1;
    const CharacterWork* cw = PlayerCharacterWorks[player];
    if (!cw) return -1;
    const MotionLinkRow* row = PlayerMotionRow(&cw->motion, cw->motion.currentRow);
    return row ? row->motionNumber : -1;
}

void ObjectBoardExec(Task* task) {
    TaskWork* w = task->work;
    const int p = w->subMode & 1;
    const TaskWork* pw = PlayerTaskWorks[p];
    if (!pw) return;
    auto* v = TaskWorkView<BoardMotionView>(task->velocityWork);
    const int motion = BoardPlayerMotion(p);
    if (motion >= BoardMotionFirst && motion <= BoardMotionLast) {
        w->position = pw->position;
        w->rotation[0] = pw->rotation[0];
        // The yaw is mirrored about a half turn: a player's 0x1000 becomes 0x7000.
        w->rotation[1] = 0x8000 - pw->rotation[1];
        w->rotation[2] = pw->rotation[2];
        if (VelocityWork* pv = PlayerVelocityWorks[p]) {
            const KwVector& vel = PlayerVelocityOf(pv)->velocity;
            v->velocity[0] = vel.x;
            v->velocity[1] = vel.y;
            v->velocity[2] = vel.z;
        }
        w->mode = 1;
        const CharacterWork* cw = PlayerCharacterWorks[p];
        // Motion and frame are saved only in play states above 2; otherwise the earlier pair
        // stays.
        if (cw && cw->motion.playState > 2) {
            v->savedMotion = static_cast<short>(motion);
            v->savedFrame = cw->motion.frame;
        }
        return;
    }
    // Leaving the motion releases the board in this same call, with the last copied velocity. A
    // board never ridden stays in mode 0 and does not move.
    if (w->mode == 1) w->mode = 2;
    if (w->mode == 2) {
        ObjectMoveWithGravity(task);
        ObjectRangeCheckDefault(task);
    }
}
