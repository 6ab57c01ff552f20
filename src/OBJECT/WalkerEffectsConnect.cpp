// Hands the walkers (and the two-player specials) their effects at program start.
#include "src/OBJECT/TwoPlayerVisuals.h"
#include "src/OBJECT/WalkerFx.h"

// Fills both hook tables: the four unit fillers take care of the walkers' slots, and the
// two-player slots are assigned here directly. It must run before the first effect is wanted,
// because a call through an empty walker slot is simply lost.
void WalkerEffectsConnect() {
    WalkerSpritesConnect();
    WalkerShotsConnect();
    WalkerGaugeConnect();
    WalkerSpecialsConnect();
    TwoPlayerEffectHooks.ectoplasm = EctoplasmEffect;
    TwoPlayerEffectHooks.thunder = ThunderEffect;
    TwoPlayerEffectHooks.windCutter = WindCutterEffect;
    TwoPlayerEffectHooks.stormingHeart = StormingHeartEffect;
    TwoPlayerEffectHooks.vorraSpear = VorraSpearEffect;
    TwoPlayerEffectHooks.kissHeart = KissHeartEffect;
    TwoPlayerEffectHooks.timeStop = TimeStopEffect;
    TwoPlayerEffectHooks.blackWave = BlackWaveEffect;
}
