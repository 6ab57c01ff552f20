// STAND-INS: see CounterSeams.h.
#include "src/score/CounterSeams.h"

#include "src/main_gc/StageSeams.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Counters.h"

namespace cseam {

bool TestModelsValid = false;
PlayerModel TestModels[2] = {{0, 0, 0}, {0, 0, 0}};
bool TestScoreDoubled = false;

bool PlayerModelGet(int player, PlayerModel& out) {
    if (player < 0 || player > 1) return false;
    if (TestModelsValid) {
        out = TestModels[player];
        return true;
    }
    if (!sseam::PlayerTask(player)) return false;
    // Until the character work exists the model kind follows the character id.
    const int id = PlayerCharacter[player];
    out = {id, 0, id};
    return true;
}

bool ScoreDoubled() { return TestScoreDoubled; }

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

} // namespace cseam
