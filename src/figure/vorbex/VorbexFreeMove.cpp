#include "src/figure/vorbex/VorbexFreeMove.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"

#include <cmath>
#include <cstdlib>

void VorbexFreeMove(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    const int player = cw->playerNumber;
    if (player < 0 || player >= PadRecordCount) return;
    const PadState& pad = PadStates[player];
    if (pad.pressed & 0x2) PlayerSetStartPos(player);
    const int a = pad.stickX;
    const int b = pad.stickY;
    if (std::abs(a) <= 14 && std::abs(b) <= 14) return;
    if (pad.held & 0x400) {
        if (b != 0) work->position.y -= b > 0 ? 5.0f : -5.0f;
        return;
    }
    const CameraView* view = player < CameraBlockCount ? CameraViews[player] : nullptr;
    const auto heading = static_cast<Angle>(view ? view->ang[1] : 0);
    const auto stick = static_cast<Angle>(static_cast<int>(std::atan2(static_cast<float>(b), static_cast<float>(a)) *
                                                           kAnglePerRadian));
    const double radians = (stick - heading) / kAnglePerRadian;
    work->position.x += 5.0f * static_cast<float>(std::cos(radians));
    work->position.z += 5.0f * static_cast<float>(std::sin(radians));
}
