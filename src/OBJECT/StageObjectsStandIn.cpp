// STAND-IN until the guide messenger lands (object framework IV) and until the
// enemies' issue builds the bounce off a broken object: what the common stage
// objects call of them. Delete this file when they land.
#include "src/OBJECT/StageObjects.h"

#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

// STAND-IN until the guide messenger lands (object framework IV).
std::int32_t MsgerEvent[2] = {};

// STAND-IN until the enemies' issue: an airborne player with flag 0x400 whose
// character bounces (ids 0 and 1, or 4 and 5 in actions 6 or 76) is sent back
// up along the gravity, with a short vibration.
void EnemyBouncePlayer(int player) {
    TaskWork* w = PlayerTaskWorkAt(player);
    CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!w || !cw || (w->flags & 3) || !(w->flags & 0x400)) return;
    int id = 0, kind = 0;
    if (!PlayerIdentity(player, id, kind)) return;
    const bool bounces = id == 0 || id == 1 || ((id == 4 || id == 5) && (w->mode == 6 || w->mode == 76));
    if (!bounces) return;
    // Minus twice the gravity direction (down).
    PlayerSetWorldVelocity(player, KwVector{0.0f, 2.0f, 0.0f});
    VibRequest(player, 0, 15, 6);
}
