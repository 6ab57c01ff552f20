// STAND-INS: see StartPosSeams.h.
#include "src/misc/StartPosSeams.h"

#include "src/c_colli/PlayerSeams.h"
#include "src/main_gc/StageSeams.h"
#include "src/score/CounterSeams.h"

namespace posseam {

PlayerExtra Extra[2];
CameraLog Camera;

void ExtraReset() {
    Extra[0] = Extra[1] = PlayerExtra{};
    Camera = CameraLog{};
}

Task* PlayerTaskOf(int player) {
    // Players other than 0 and 1 have no task here.
    if (player < 0 || player > 1) return nullptr;
    if (Task* task = playerseam::PlayerTask(player)) return task;
    return sseam::PlayerTask(player);
}

// On failure both outputs keep the caller's values, so read them only after a true result.
bool PlayerIdentity(int player, int& characterId, int& modelKind) {
    cseam::PlayerModel model{};
    if (!cseam::PlayerModelGet(player, model)) return false;
    characterId = model.characterId;
    modelKind = model.modelKind;
    return true;
}

// Character id and model kind are accepted but not recorded; the count grows with each request,
// while camera and facing hold just the latest.
void CameraVictoryMotion(int camera, int, int, std::int32_t facing) {
    ++Camera.victoryMotions;
    Camera.victoryCamera = camera;
    Camera.victoryFacing = facing;
}

} // namespace posseam
