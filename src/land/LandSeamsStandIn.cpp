// STAND-IN definitions of the seams in LandSeams.h: the renderer, the camera and
// the player are not built yet. Each records what it was asked so that tests can
// check it; delete each one when its owner builds the real service.
#include "src/land/LandSeams.h"

#include "graphics/kw/KwChunkDraw.h"

namespace landseam {

namespace {
Record SeamRecord;
CameraViewRecord SeamViews[2] = {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0},
                                 {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0, 0}};
const Task* SeamMovedBySolid = nullptr;
} // namespace

Record& Recorded() { return SeamRecord; }
void ResetRecord() { SeamRecord = Record{}; }

CameraViewRecord CameraView(int screen) { return SeamViews[screen & 1]; }
void SetCameraView(int screen, const CameraViewRecord& view) { SeamViews[screen & 1] = view; }

bool ColliMovedBySolid(const Task* task) { return task && task == SeamMovedBySolid; }
void SetColliMovedBySolid(const Task* task) { SeamMovedBySolid = task; }

namespace {
bool SeamRippleSpawner = false;
}
bool StageHasWaterRipple() { return SeamRippleSpawner; }
void SetStageWaterRipple(bool present) { SeamRippleSpawner = present; }

namespace {
std::uint8_t SeamGameFreeze = 0;
}
std::uint8_t GameFreeze() { return SeamGameFreeze; }
void SetGameFreeze(std::uint8_t value) { SeamGameFreeze = value; }

void SetTextureList(rtseam::TexList*) {}
void SetLandDrawFlags(bool on) {
    if (on) ++SeamRecord.drawFlagSets;
}
void SaveAttributeWords() {}
void RestoreAttributeWords() {}
bool FogDisabledGlobally() { return false; }
float FarClipDistance() { return 10000.0f; }
// Unlit land pieces are chunk models and draw for real. The lit (point-light)
// form is a console-format model whose drawing is not built yet: STAND-IN,
// recorded only.
void DrawLandModel(void* model, bool lit) {
    SeamRecord.drawnModels.emplace_back(model, lit);
    KwMatrix m;
    kwCopyCurrentMatrix(&m);
    SeamRecord.drawnMatrices.push_back(m);
    if (!lit && model) kwDrawChunkModel(static_cast<KwModel*>(model));
}
void ChangedModelAdd(void* model) { SeamRecord.changedModels.push_back(model); }

void DrawShadeTree(int index, float, float) {
    KwMatrix m;
    kwCopyCurrentMatrix(&m);
    SeamRecord.shadeDraws.emplace_back(index, m);
}
void SetShadeViewport(std::uint32_t size) { SeamRecord.shadeViewport = size; }
void UploadProjection(const KwMatrix44& projection) { SeamRecord.projection = projection; }
void BeginRenderToTexture(void* texture) { SeamRecord.renderTarget = texture; }

void SetAmbientColor(float r, float g, float b) { SeamRecord.ambient = {r, g, b}; }
void SetLightColor(int light, float r, float g, float b) {
    if (light == 0) SeamRecord.lightColour = {r, g, b};
}
void SetLightKindParameters(int light, const float parameters[7]) {
    if (light != 0) return;
    for (int i = 0; i < 7; ++i) SeamRecord.lightParameters[i] = parameters[i];
}
void SetSpecularColor(std::uint32_t argb) { SeamRecord.specular = argb; }
void SetLightEnableBits(std::uint32_t bits) { SeamRecord.lightEnable = bits; }
std::uint32_t LightEnableBits() { return SeamRecord.lightEnable; }
void SetLightPosition(int light, const KwVector& position) {
    if (light == 0) SeamRecord.lightPosition = position;
}
void SetPointLightDrawFlag(bool on) { SeamRecord.pointLightFlag = on; }
void BindPointLightTexture(int stage, const void* textureDescription) {
    if (stage >= 0 && stage < 8) SeamRecord.boundTextures[stage] = textureDescription;
}
void SetPointLightCounts(int count) { SeamRecord.pointLightCount = count; }
void SetPointLightCallbacks(void (*)(int), void (*)(int)) {}
void SetPointLightFeature(bool on) { SeamRecord.pointLightFeature = on; }
void SetPointLightMatrix(int slot, const KwMatrix44& m) {
    if (slot >= 0 && slot < 8) SeamRecord.pointLightMatrix[slot] = m;
}

} // namespace landseam
