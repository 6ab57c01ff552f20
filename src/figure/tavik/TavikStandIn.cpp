// STAND-IN entries of the speed family's second half: rails and the hang
// ride, the board, object handling and poses, the two-player specials and
// position bar, and the villain's free move. Until they land nothing here starts an action or moves
// the player (the actions keep their movement steps of the per-frame task).
// Delete this file when they land; callers keep their calls.
#include "src/figure/tavik/TavikInternal.h"

void TavikOfferSpecials(TaskWork*, CharacterWork*) {}
int TavikSecondHalfActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    // A forced request still reaches a player in these actions.
    if (work->mode >= 76 && work->mode <= 82) return TavikForcedActionBoard(work, velocity, cw, tw);
    if (work->flags & PlayerStatusHolding) return TavikForcedActionHolding(work, velocity, cw, tw);
    return TavikForcedAction(work, velocity, cw, tw);
}
void TavikGrindMove(TaskWork*, VelocityWork*, CharacterWork*) {}
void TavikSlideMove(TaskWork*, VelocityWork*, CharacterWork*) {}
void TavikBoardStep(TaskWork*, VelocityWork*, CharacterWork*) {}
void PosBar2PStart(int) {}
void VorbexFreeMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerApplyAccel(work, cw, velocity);
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}
