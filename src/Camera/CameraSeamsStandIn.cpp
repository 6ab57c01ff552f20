// STAND-IN definitions of the camera seams (see CameraSeams.h).
#include "src/Camera/CameraSeams.h"

namespace camseam {

namespace {
ViewportRect CamSeamViewport{0, 0, 640, 480};
CameraDrawRecord CamSeamDraw{};
int CamSeamDrawCount = 0;
const KwMotion* CamSeamMotion = nullptr;
ScriptedMotion CamSeamScript{};
float CamSeamHeights[8] = {};
} // namespace

void SetViewport(const ViewportRect& rect, bool) { CamSeamViewport = rect; }
void SetViewFromCamera(const CameraDrawRecord& camera) {
    CamSeamDraw = camera;
    ++CamSeamDrawCount;
}
ViewportRect LastViewport() { return CamSeamViewport; }
CameraDrawRecord LastDrawCamera() { return CamSeamDraw; }
int DrawCameraCount() { return CamSeamDrawCount; }

int CameraMotionFrameCount(const KwMotion* motion) {
    return motion && motion == CamSeamMotion ? CamSeamScript.frames : 0;
}

void EvaluateCameraMotion(const KwMotion* motion, float frame, KwVector* position, KwVector* direction,
                          std::uint32_t* roll) {
    *position = {0.0f, 0.0f, 0.0f};
    *direction = {0.0f, 0.0f, -1.0f};
    *roll = 0;
    if (!motion || motion != CamSeamMotion) return;
    const ScriptedMotion& s = CamSeamScript;
    *position = {s.start.x + s.step.x * frame, s.start.y + s.step.y * frame, s.start.z + s.step.z * frame};
    *direction = s.direction;
}

void SeamSetScriptedMotion(const KwMotion* motion, const ScriptedMotion& script) {
    CamSeamMotion = motion;
    CamSeamScript = script;
}

void LightSelectCurrent() {}

namespace {
int CamSeamClearRequests = 0;
} // namespace
void RequestBackBufferClear() { ++CamSeamClearRequests; }
int BackBufferClearRequests() { return CamSeamClearRequests; }

float PlayerHeight(int player) { return player >= 0 && player < 8 ? CamSeamHeights[player] : 0.0f; }
void SeamSetPlayerHeight(int player, float height) {
    if (player >= 0 && player < 8) CamSeamHeights[player] = height;
}

} // namespace camseam
