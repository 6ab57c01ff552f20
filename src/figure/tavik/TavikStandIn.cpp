// STAND-IN entries of the two-player play: the specials (84 to 86) the action
// window offers and the position bar. Until they land no special is offered
// and no bar is shown.
// Delete this file when they land; callers keep their calls.
#include "src/figure/tavik/TavikInternal.h"

void TavikOfferSpecials(TaskWork*, CharacterWork*) {}
void PosBar2PStart(int) {}
