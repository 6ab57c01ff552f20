// The camera's calls into the graphics library and the world's lights (see
// CameraLibraryInternal.h).
#include "src/Camera/CameraLibraryInternal.h"

#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"

namespace {
// Copy of the last record given to CameraSetDrawView, zeroed until the first call; the count below
// is never reset here.
CameraDrawRecord CamLibDraw{};
int CamLibDrawCount = 0;
// Compared by address only; a matching motion is answered from CamLibScript and never
// dereferenced.
const KwMotion* CamLibMotion = nullptr;
CameraScriptedMotion CamLibScript{};
} // namespace

// The drawing camera becomes the library's view (the matrix stack's bottom).
void CameraSetDrawView(const CameraDrawRecord& camera) {
    CamLibDraw = camera;
    ++CamLibDrawCount;
    KwCamera view;
    kwInitCamera(&view);
    view.position = camera.pos;
    view.direction = camera.dir;
    view.roll = static_cast<Angle>(camera.roll);
    view.viewAngle = static_cast<Angle>(camera.fov);
    kwSetViewFromCamera(&view);
}
CameraDrawRecord CameraLastDrawView() { return CamLibDraw; }
int CameraDrawViewCount() { return CamLibDrawCount; }

int CameraMotionFrameCount(const KwMotion* motion) {
    // Must precede the comparison: with no script set CamLibMotion is null too, and a null motion
    // would match it.
    if (!motion) return 0;
    if (motion == CamLibMotion) return CamLibScript.frames;
    return static_cast<int>(motion->frameCount);
}

void CameraMotionEvaluate(const KwMotion* motion, float frame, KwVector* position, KwVector* direction,
                          std::uint32_t* roll) {
    *position = {0.0f, 0.0f, 0.0f};
    *direction = {0.0f, 0.0f, -1.0f};
    *roll = 0;
    if (!motion) return;
    if (motion != CamLibMotion) {
        // A real camera motion, evaluated by the library's motion code.
        KwCamera defaults;
        kwInitCamera(&defaults);
        // Seeded like the outputs above, so a component left unwritten keeps its default;
        // viewAngle is evaluated but not passed on.
        float p[3] = {0.0f, 0.0f, 0.0f}, d[3] = {0.0f, 0.0f, -1.0f};
        std::int32_t rollWord = 0, viewAngle = 0;
        kwEvaluateCameraMotion(motion, frame, p, d, &rollWord, &viewAngle, &defaults);
        *position = {p[0], p[1], p[2]};
        *direction = {d[0], d[1], d[2]};
        *roll = static_cast<std::uint32_t>(rollWord);
        return;
    }
    // Linear and not clamped to the frame count: start.x 10 with step.x 2 gives 15 at frame 2.5.
    // Roll stays 0.
    const CameraScriptedMotion& s = CamLibScript;
    *position = {s.start.x + s.step.x * frame, s.start.y + s.step.y * frame, s.start.z + s.step.z * frame};
    *direction = s.direction;
}

// Holds one script at a time: a new call replaces the last, and a null motion turns scripting off.
void CameraScriptMotion(const KwMotion* motion, const CameraScriptedMotion& script) {
    CamLibMotion = motion;
    CamLibScript = script;
}

void CameraLightSelect() { LightSelect(LightScreen); }
