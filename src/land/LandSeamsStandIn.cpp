// STAND-IN definitions of the seams in LandSeams.h: the renderer, the camera and
// the player are not built yet. Each records what it was asked so that tests can
// check it; delete each one when its owner builds the real service.
#include "src/land/LandSeams.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"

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
// Unlit land pieces are chunk models, lit (point-light) ones console-format
// models; both draw for real and are recorded for the tests.
void DrawLandModel(void* model, bool lit) {
    SeamRecord.drawnModels.emplace_back(model, lit);
    KwMatrix m;
    kwCopyCurrentMatrix(&m);
    SeamRecord.drawnMatrices.push_back(m);
    if (!model) return;
    if (lit) kwDrawGcModel(static_cast<KwGcModel*>(model));
    else kwDrawChunkModel(static_cast<KwModel*>(model));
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
// The renderer's point lights (recorded for the tests as well): the draw-flag
// bit 0x80000, the projected light textures at stages 3 to 7 with their
// texture matrices (light matrix x model matrix), and the shader feature.
void SetPointLightDrawFlag(bool on) {
    SeamRecord.pointLightFlag = on;
    if (on) kwDrawControlFlags |= kKwDrawGcHooks;
    else kwDrawControlFlags &= ~kKwDrawGcHooks;
}
void BindPointLightTexture(int stage, const void* textureDescription) {
    if (stage < 0 || stage >= 8) return;
    SeamRecord.boundTextures[stage] = textureDescription;
    kwBindTextureSampler(static_cast<const KwTexDesc*>(textureDescription), static_cast<std::uint32_t>(stage));
}
// STAND-IN: the console's per-draw point-light callbacks place the light
// textures after the model's own stages; this renderer's programs keep them at
// the fixed stages 3 to 7, whose matrices PointLightApply sets, so the counts
// and callbacks are recorded only.
void SetPointLightCounts(int count) { SeamRecord.pointLightCount = count; }
void SetPointLightCallbacks(void (*)(int), void (*)(int)) {}
void SetPointLightFeature(bool on) {
    SeamRecord.pointLightFeature = on;
    kwSetShaderFeatureBits(kKwFeaturePointLights, on);
}
void SetPointLightMatrix(int slot, const KwMatrix44& m) {
    if (slot < 0 || slot >= 8) return;
    SeamRecord.pointLightMatrix[slot] = m;
    kwUploadTextureMatrix(&m, slot, 0);
}

} // namespace landseam
