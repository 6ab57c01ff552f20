// The camera's services: the library's view, camera motions and light selection,
// and the STAND-IN of the player's height value (see CameraSeams.h).
#include "src/Camera/CameraSeams.h"

#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Light.h"

namespace camseam {

namespace {
// Test record of the last drawing camera. It sits in this file's unnamed namespace, so other code
// reads it through LastDrawCamera and DrawCameraCount.
CameraDrawRecord CamSeamDraw{};
int CamSeamDrawCount = 0;
// Only the motion with this address is answered from the script; a null motion is turned away
// before the comparison, so the initial null matches nothing.
const KwMotion* CamSeamMotion = nullptr;
ScriptedMotion CamSeamScript{};
} // namespace

// The drawing camera becomes the library's view (the matrix stack's bottom).
void SetViewFromCamera(const CameraDrawRecord& camera) {
    CamSeamDraw = camera;
    ++CamSeamDrawCount;
    KwCamera view;
    // Library defaults go in first, so view fields that are not set below still hold defined
    // values.
    kwInitCamera(&view);
    view.position = camera.pos;
    view.direction = camera.dir;
    view.roll = static_cast<Angle>(camera.roll);
    view.viewAngle = static_cast<Angle>(camera.fov);
    kwSetViewFromCamera(&view);
}
CameraDrawRecord LastDrawCamera() { return CamSeamDraw; }
int DrawCameraCount() { return CamSeamDrawCount; }

// Checks null, then the script, then the real motion, so a scripted pointer is never dereferenced
// and may be a mere marker.
int CameraMotionFrameCount(const KwMotion* motion) {
    if (!motion) return 0;
    if (motion == CamSeamMotion) return CamSeamScript.frames;
    return static_cast<int>(motion->frameCount);
}

void EvaluateCameraMotion(const KwMotion* motion, float frame, KwVector* position, KwVector* direction,
                          std::uint32_t* roll) {
    *position = {0.0f, 0.0f, 0.0f};
    *direction = {0.0f, 0.0f, -1.0f};
    *roll = 0;
    // The outputs are already filled, so a missing motion yields the origin, a view along -z and
    // no roll.
    if (!motion) return;
    if (motion != CamSeamMotion) {
        // A real camera motion, evaluated by the library's motion code.
        KwCamera defaults;
        // The library's evaluation also takes a camera of defaults, so one is prepared here. The
        // view angle it returns is dropped.
        kwInitCamera(&defaults);
        float p[3] = {0.0f, 0.0f, 0.0f}, d[3] = {0.0f, 0.0f, -1.0f};
        std::int32_t rollWord = 0, viewAngle = 0;
        kwEvaluateCameraMotion(motion, frame, p, d, &rollWord, &viewAngle, &defaults);
        *position = {p[0], p[1], p[2]};
        *direction = {d[0], d[1], d[2]};
        *roll = static_cast<std::uint32_t>(rollWord);
        return;
    }
    // With start.x 10 and step.x 2, frame 3.5 gives x = 17. Roll stays 0.
    const ScriptedMotion& s = CamSeamScript;
    *position = {s.start.x + s.step.x * frame, s.start.y + s.step.y * frame, s.start.z + s.step.z * frame};
    *direction = s.direction;
}

// One script is held at a time; setting another replaces it.
void SeamSetScriptedMotion(const KwMotion* motion, const ScriptedMotion& script) {
    CamSeamMotion = motion;
    CamSeamScript = script;
}

void LightSelectCurrent() { LightSelect(LightScreen); }


} // namespace camseam

CameraVictoryLog CameraVictoryRecord;

void CameraVictoryMotion(int camera, int, int, std::int32_t facing) {
    // The character and model kind are ignored; only the count, the camera and the facing are
    // kept.
    ++CameraVictoryRecord.motions;
    CameraVictoryRecord.camera = camera;
    CameraVictoryRecord.facing = facing;
}
