// The hooks through which the layers below the player reach it.
#include "src/player/PlayerCore.h"

#include "src/misc/GameGlobals.h"
#include "src/sound/SoundSeams.h"

namespace {

// The sound's bank set-up: the first player's character banks into tables 2
// (effects) and 3 (voices), or only the voice bank of the variant asked for.
void PlayerCharacterBanks(int withVoicesOnly, int variant) {
    if (withVoicesOnly) PlayerVoiceBankSelect(PlayerCharacter[0], variant, 3);
    else PlayerSoundBanksLoad(PlayerCharacter[0], 2, 3);
}

} // namespace

void PlayerConnect() { SeCharacterBanksHook = PlayerCharacterBanks; }
