// The pose cameras: one short camera motion per character (and per model kind
// where a character has two forms) that swings round a posing player. They
// are data of the program, built into the game here; the motion is evaluated
// relative to the player's position and turned by its facing.
#include "src/player/PlayerInternal.h"
#include "src/player/PlayerPoseInternal.h"

#include "src/Camera/Camera.h"

namespace {

// One node with a position and a target track, as the camera motions carry them.
struct PoseCameraNode {
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(PoseCameraNode) == kwMotionNodeTableBytes(2), "one camera node table");

// Close: from the front-right round to the front, looking at the chest.
const KwVectorKey PoseCloseEye[] = {{0, 18.0f, 9.0f, 22.0f}, {60, 4.0f, 8.0f, 26.0f}, {119, -2.0f, 7.0f, 24.0f}};
const KwVectorKey PoseCloseTarget[] = {{0, 0.0f, 7.0f, 0.0f}, {119, 0.0f, 8.0f, 0.0f}};
// Wide, for the larger forms: further back and higher.
const KwVectorKey PoseWideEye[] = {{0, 30.0f, 16.0f, 40.0f}, {60, 8.0f, 14.0f, 46.0f}, {119, -6.0f, 13.0f, 42.0f}};
const KwVectorKey PoseWideTarget[] = {{0, 0.0f, 10.0f, 0.0f}, {119, 0.0f, 12.0f, 0.0f}};
// High, for the walkers: down onto the cockpit.
const KwVectorKey PoseHighEye[] = {{0, 24.0f, 34.0f, 36.0f}, {119, -4.0f, 30.0f, 44.0f}};
const KwVectorKey PoseHighTarget[] = {{0, 0.0f, 16.0f, 0.0f}, {119, 0.0f, 18.0f, 0.0f}};

template <std::size_t E, std::size_t T>
constexpr PoseCameraNode PoseNode(const KwVectorKey (&eye)[E], const KwVectorKey (&target)[T]) {
    return {{const_cast<KwVectorKey*>(eye), const_cast<KwVectorKey*>(target)},
            {static_cast<std::uint32_t>(E), static_cast<std::uint32_t>(T)}};
}

PoseCameraNode PoseCloseNode = PoseNode(PoseCloseEye, PoseCloseTarget);
PoseCameraNode PoseWideNode = PoseNode(PoseWideEye, PoseWideTarget);
PoseCameraNode PoseHighNode = PoseNode(PoseHighEye, PoseHighTarget);

KwMotion PoseCameraClose = {&PoseCloseNode, 120, kKwMotionPosition | kKwMotionTarget, 2, 1};
KwMotion PoseCameraWide = {&PoseWideNode, 120, kKwMotionPosition | kKwMotionTarget, 2, 1};
KwMotion PoseCameraHigh = {&PoseHighNode, 120, kKwMotionPosition | kKwMotionTarget, 2, 1};

// Where each screen's event camera turns round: kept while the motion plays.
KwVector EventCameraOrigin[CameraBlockCount] = {};

} // namespace

const KwMotion* PoseCameraMotionFor(int characterId, int modelKind) {
    switch (characterId) {
    case 0: return modelKind == 8 ? &PoseCameraWide : &PoseCameraClose;
    case 1: return &PoseCameraClose;
    case 4: return modelKind == 15 ? &PoseCameraWide : &PoseCameraClose;
    case 5: return modelKind == 5 ? &PoseCameraClose : &PoseCameraWide;
    case 6:
    case 7: return &PoseCameraHigh;
    default: return nullptr;  // characters 2 and 3 have no pose camera
    }
}

void PlayerEventCameraStart(int screen, float parameter, std::int32_t angle, const KwMotion* motion, const KwVector& at,
                     std::uint32_t value) {
    if (!motion || screen < 0 || screen >= CameraBlockCount) return;
    EventCameraOrigin[screen] = at;
    CameraMotionRecord record = {};
    record.speed = parameter;
    record.yaw = static_cast<std::uint32_t>(angle);
    record.motion = motion;
    record.origin = &EventCameraOrigin[screen];
    record.flags = value;
    CameraStartMotion(screen, record);
}

void PlayerVictoryCamera(int camera, int characterId, int modelKind, std::int32_t facing) {
    // The result scene's call names no player: the winner is the first player
    // of that character (any player for the default ids -1), else player 0.
    int winner = 0;
    for (int p = 0; p < 2; ++p) {
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (cw && (characterId < 0 || cw->characterId == characterId)) {
            winner = p;
            break;
        }
    }
    const CharacterWork* cw = PlayerCharacterWorks[winner];
    const TaskWork* work = PlayerTaskWorks[winner];
    if (!cw || !work) return;
    const int id = characterId < 0 ? cw->characterId : characterId;
    const int kind = modelKind < 0 ? cw->modelKind : modelKind;
    PlayerEventCameraStart(camera, 0.96f, facing, PoseCameraMotionFor(id, kind), PlayerPosition(work), 80);
}
