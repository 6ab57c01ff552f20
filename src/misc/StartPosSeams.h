#pragma once
// ============================================================================
// STAND-IN SEAM: the parts of a player's character work that placement, the stage
// clear and the victory set-up write, while the player and character subsystems
// are not built, and the characters' victory camera motions. Each call records its
// values here; the owners replace these bodies when they land.
// ============================================================================
#include <cstdint>

struct Task;

namespace posseam {

struct PlayerExtra {
    float groundReference = 0.0f;   // position y - 10 after a placement
    std::int32_t turnAngle = 0;     // the second work's turn angle
    int lightSelector = -1;         // -1: the stage default
    int action = -1;                // last forced action (54 victory pose, 85 waiting)
    std::uint8_t subState = 0;
    std::uint16_t characterFlags = 0xFFFF;
    int settles = 0;
};
extern PlayerExtra Extra[2];
void ExtraReset();

// The player's task: the world's player slot, else the stage flow's player task.
Task* PlayerTaskOf(int player);
// Character id and model kind of a player (false without a task).
bool PlayerIdentity(int player, int& characterId, int& modelKind);

// STAND-IN (characters): the victory camera motion chosen by the winner's character
// id and model kind, started on the camera at level 13 with the facing angle. The
// motions come with the characters; until then the request is only recorded.
struct CameraLog {
    int victoryMotions = 0;
    int victoryCamera = -1;
    std::int32_t victoryFacing = 0;
};
extern CameraLog Camera;
void CameraVictoryMotion(int camera, int characterId, int modelKind, std::int32_t facing);

} // namespace posseam
