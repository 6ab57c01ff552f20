// STAND-IN until the speed family's effect texture lists land (the flying
// sidekick's issue): no list yet, so the two-player model effects draw nothing.
#include "src/OBJECT/TwoPlayerVisuals.h"

KwTexList* SpeedEffectTexList(int) { return nullptr; }
