#pragma once
// ============================================================================
// STAND-IN SEAMS of the land, light and path code. The services below belong
// to subsystems that are not built yet:
//  - the graphics library's chunk/GC model drawing, draw flags, fog and light
//    calls (the renderer);
//  - the camera's per-screen view (CameraView);
//  - the player's TaskWork, character record and path actions are in the one
//    player seam, src/c_colli/PlayerSeams.h.
// LandSeamsStandIn.cpp defines each one with the least behaviour the world
// code relies on, and records what was asked so that tests can see it. When
// the owner builds a service, delete its declaration and stand-in here and
// call the owner's own function at the call site.
// ============================================================================
#include "graphics/kw/KwObject.h"
#include "src/c_colli/PlayerSeams.h"

#include <cstdint>
#include <utility>
#include <vector>

struct Task;
struct TaskWork;
struct LandAnimEntry;
struct GroundProbe;
struct CharacterWork;
namespace rtseam {
struct TexList;
}

namespace landseam {

// ---- Camera: the per-screen view -------------------------------------------
struct CameraViewRecord {
    KwVector pos;
    KwVector dir;   // unit view direction
    Angle angleX;
    Angle angleY;
};
CameraViewRecord CameraView(int screen);
// Test hook of the stand-in: sets a screen's view.
void SetCameraView(int screen, const CameraViewRecord& view);

// Stage hook table: is there a water-ripple spawner (the player's ripple and
// splash are in the player seam).
bool StageHasWaterRipple();
void SetStageWaterRipple(bool present); // test hook of the stand-in
// ---- Game counters: the play freeze flag (GameFreeze).
std::uint8_t GameFreeze();
void SetGameFreeze(std::uint8_t value); // test hook of the stand-in

// ---- Object collision: record flag 0x0010 (moved by a solid) of the task's record.
bool ColliMovedBySolid(const Task* task);
// Test hook of the stand-in.
void SetColliMovedBySolid(const Task* task);

// ---- Graphics: land drawing ------------------------------------------------
void SetTextureList(rtseam::TexList* list);
void SetLandDrawFlags(bool on);
void SaveAttributeWords();
void RestoreAttributeWords();
bool FogDisabledGlobally();
float FarClipDistance();
// kwDrawGcModel (lit: with point lights) or kwDrawChunkModel, at the current matrix.
// Both forms draw for real (a lit land model is a console-format model) and
// record the call for the tests.
void DrawLandModel(void* model, bool lit);
// The graphics layer's set of changed models.
void ChangedModelAdd(void* model);

// ---- Graphics: shade marks
// Draws built-in shade model `index` at the current matrix with a constant material
// (alpha, grey), translucent and unlit, and restores the material state.
void DrawShadeTree(int index, float alpha, float grey);
// Viewport and scissor (0, 0, size, size) in 640 x 480 units; the projection upload;
// the render target (kwBeginRenderToTexture).
void SetShadeViewport(std::uint32_t size);
void UploadProjection(const KwMatrix44& projection);
void BeginRenderToTexture(void* texture);

// ---- Graphics: lights -----------------------------------------------------
void SetAmbientColor(float r, float g, float b);
void SetLightColor(int light, float r, float g, float b);
void SetLightKindParameters(int light, const float parameters[7]);
void SetSpecularColor(std::uint32_t argb);
void SetLightEnableBits(std::uint32_t bits);
std::uint32_t LightEnableBits();
void SetLightPosition(int light, const KwVector& position);
// Point lights in the renderer: the draw flag (draw-control bit 19), the
// light textures and matrices of stages 3 to 7 and the shader feature are
// real; the counts and the per-draw callbacks are recorded only.
void SetPointLightDrawFlag(bool on);
void BindPointLightTexture(int stage, const void* textureDescription);
void SetPointLightCounts(int count);
void SetPointLightCallbacks(void (*a)(int), void (*b)(int));
void SetPointLightFeature(bool on);
void SetPointLightMatrix(int slot, const KwMatrix44& m);

// What the stand-ins were asked (for tests).
struct Record {
    std::vector<std::pair<void*, bool>> drawnModels;
    std::vector<KwMatrix> drawnMatrices;
    int drawFlagSets = 0;
    KwVector ambient{};
    KwVector lightColour{};
    KwVector lightPosition{};
    float lightParameters[7]{};
    std::uint32_t specular = 0;
    std::uint32_t lightEnable = 0x1F;
    bool pointLightFlag = false;
    bool pointLightFeature = false;
    int pointLightCount = 0;
    const void* boundTextures[8]{};
    KwMatrix44 pointLightMatrix[8]{};
    std::vector<void*> changedModels;
    std::vector<std::pair<int, KwMatrix>> shadeDraws;
    std::uint32_t shadeViewport = 0;
    KwMatrix44 projection{};
    void* renderTarget = nullptr;
};
Record& Recorded();
void ResetRecord();

} // namespace landseam
