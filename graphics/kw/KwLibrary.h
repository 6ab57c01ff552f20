#pragma once
// The library's view of the screen and its start: render mode, frame-buffer
// words, viewport of the whole screen, the six texture contexts, the
// perspective projection derived from a field of view, fog suspend and
// refresh, and the five-light table fed to the shaders.
//
// Start-up (the game, once, main thread): kwInitLibraryDefaults(),
// kwInitMaterialDefaults(), kwStartGraphicsLibrary(), and the game's work
// areas handed over. The camera code calls kwSetProjection whenever the field
// of view, aspect or clip distances change.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"

#include <cstddef>
#include <cstdint>

// ---- Render mode and screen system -------------------------------------------------
struct KwRenderMode {
    std::uint32_t tvMode;
    std::uint16_t frameWidth;
    std::uint16_t embeddedFrameHeight;
    std::uint16_t externalFrameHeight;
    std::uint16_t displayX;
    std::uint16_t displayY;
    std::uint16_t displayWidth;
    std::uint16_t displayHeight;
    std::uint32_t frameBufferMode;
    std::uint8_t fieldRendering;
    std::uint8_t antiAliasing;
    std::uint8_t samplePattern[12][2];
    std::uint8_t verticalFilter[7];
};

struct KwScreenSystemParams {
    const KwRenderMode* renderMode; // null: the default record
    std::uint32_t renderModeFlag;
    std::uintptr_t frameBuffer1;
    std::uintptr_t frameBuffer2;
};

// The default record (640 x 480).
const KwRenderMode& kwDefaultRenderMode();
// The record in use and its flag.
const KwRenderMode& kwCurrentRenderMode();
std::uint32_t kwRenderModeFlag();

void kwInitScreenSystem(const KwScreenSystemParams* params);
void kwSetRenderMode(const KwRenderMode* mode, std::uint32_t flag);
// Runs the library initialisation (only the first time), then the device
// viewport and scissor of the whole frame and clear colour 0.
void kwSetScreenViewport();
// Whether the library initialisation has run.
bool kwGraphicsLibraryReady();
void kwFlipFrameBuffer();
std::uintptr_t kwCurrentFrameBuffer();
extern std::uint8_t kwFrameFlipPending;
void kwEnableColorWrite();

// ---- Library defaults ------------------------------------------------------------
// A texture context: eleven words (see kwInitLibraryDefaults for their defaults).
// The texture and the list are native pointers (null when none): the surface
// record of the current texture (its first words are the global index and the
// format word) and the texture list it was taken from.
struct KwTexSurface;
struct KwTexList;
struct KwTextureContext {
    std::uint32_t word0;
    std::uint32_t word1;
    KwTexSurface* texture;
    // Bits 29-31 source blend code, 26-28 destination code, 16 clamp U, 18
    // mirror U, 15 clamp V, 17 mirror V.
    std::uint32_t attributes;
    std::uint32_t word4;
    std::int32_t globalIndex;
    std::int32_t paletteBank;
    std::uint32_t word7;
    KwTexList* textureList;
    std::uint32_t word9;
    std::uint32_t textureIndex;
};
inline constexpr int kKwTextureContextCount = 6;
extern KwTextureContext kwTextureContexts[kKwTextureContextCount];
extern KwTextureContext* kwCurrentTextureContext;

void kwInitLibraryDefaults();

// Constant material colour (alpha, red, green, blue) and the other material
// defaults: draw-control flags 0, attribute masks, light mask 0, light-0
// distance scale, light 0's vector (1, 0, 0).
extern float kwConstantMaterialColour[4];
void kwInitMaterialDefaults();

// ---- Projection ----------------------------------------------------------------------
struct KwProjectionState {
    KwMatrix44 projection;
    Angle fieldOfView;     // horizontal
    Angle verticalAngle;
    float nearZ;
    float farZ;
    float aspect;
    float focalLength;     // pixels: external-frame height x projection[1][1] / 2
    float inverseFocalLength;
};
const KwProjectionState& kwProjectionState();

void kwSetFieldOfView(Angle fieldOfView);
void kwSetPerspective(float aspect, float nearZ, float farZ);
void kwSetProjection(float aspect, float nearZ, float farZ, Angle fieldOfView);
// The aspect, near and far stored by the last kwSetPerspective (0 before any).
void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ);

// ---- Fog --------------------------------------------------------------------------
struct KwFogSettings {
    std::uint32_t colour; // ARGB
    float nearZ;
    float farZ;
    std::int32_t mode;
    std::int8_t enable;   // positive: the stored mode is used by kwRefreshFog
    std::uint8_t lock;    // set by kwSuspendFog; cleared by the game
};
// The stored settings; the game writes them, the enable byte and the lock.
KwFogSettings& kwFogSettings();
void kwSuspendFog();
void kwRefreshFog();
// The enable byte set and the fog re-applied from the stored settings (unless locked).
void kwSetFogEnable(std::int32_t on);

// ---- Lights -------------------------------------------------------------------------
inline constexpr int kKwLightCount = 5;
inline constexpr int kKwLightKindParameters = 7;
struct KwLightTable {
    KwLightRecord* records[kKwLightCount];
    std::int32_t kinds[kKwLightCount]; // 1, 2, 4, 8, 16
    std::uint32_t mask;                // bits 0-3: lights in use
    float distanceScale;               // light 0 is placed this far away
    // Light 0's seven kind parameters, kept beside its record: the record's words at
    // that place are the spot and distance coefficients the lit programs apply,
    // and the console's parameters there would dim everything light 0 lights.
    float kindParameters[kKwLightKindParameters];
};
// The records are the library's own while it is started (kwInitGraphicsLibrary
// allocates them); before the start and after the shut-down the table points at
// built-in records, so the light calls always have somewhere to write.
KwLightTable& kwLightTable();
void kwLightTableUseBuiltInRecords();
// The lighting-mode word for the lit programs: 2 by default (every material
// reset puts it back); a stage lit only by its own lamps sets 1. None of the
// renderer's programs takes a lighting mode (their registers are listed in
// SHADING.md) and nothing tells what mode 1 would change, so the word is kept,
// set and put back, and no drawing reads it.
extern std::int32_t kwLightMode;

// The ARGB word made of colour fractions (clamped to 0..1), alpha 255.
std::uint32_t kwColorWordFromFractions(float r, float g, float b);
void kwSetAmbientColor(float r, float g, float b);
void kwSetLightColor(int light, float r, float g, float b);
void kwSetLightVector(int light, float x, float y, float z);
void kwApplyLight(int light);
// Light 0's seven kind parameters (other lights keep none; the call ignores them).
void kwSetLightKindParameters(int light, const float parameters[kKwLightKindParameters]);
// Shader slot of a light kind: 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3, other -> -1.
int kwLightSlotOfKind(std::int32_t kind);

// ---- The game's start of the library ---------------------------------------------------
// Screen values of a 640 x 480 screen (centre and focal distance as they are),
// and the screen system with the default render mode and the two frame-buffer
// words.
void kwStartGraphicsLibrary(std::uintptr_t frameBuffer1, std::uintptr_t frameBuffer2);

// ---- The game's work areas -------------------------------------------------------------
// The game's start-up makes the library's long-lived work areas in game
// memory and hands them over: these two buffers and the state block below,
// the matrix stack's storage (kwInitMatrixStack) and the shared chunk vertex
// buffer's (kwSetChunkVertexStorage). The library uses them until its final
// release (kwShutdownGraphicsLibrary, which lets go of every one); the game
// frees them after that.
//
// The first and second work buffers (the game's pools of 49,152 and 81,920
// bytes); every scene-defaults reset hands them over again.
void kwSetWorkBuffer1(void* buffer);
void kwSetWorkBuffer2(void* buffer);
void* kwWorkBuffer1();
void* kwWorkBuffer2();
// The graphics state block (the game's 2,492-byte pool), set up the first
// time one is handed over while the library holds none: a 32-byte-aligned
// area inside the block, a count of 4 and the block's last 368 bytes zeroed.
struct KwStateBlock {
    void* block = nullptr;          // null: none held
    void* area = nullptr;           // 32-byte aligned, inside the block
    std::int32_t count = 0;
    std::uint8_t* tail = nullptr;   // the block's last kKwStateBlockTail bytes
};
inline constexpr std::size_t kKwStateBlockTail = 368;
// True when the block was taken; false (one diagnostic, nothing kept) for a
// null block or one too small for the aligned area and the tail, and false
// when the library already holds one.
bool kwSetStateBlock(void* block, std::size_t bytes);
const KwStateBlock& kwStateBlock();
// Lets go of the game's work areas: the buffers and the state block are
// forgotten, the matrix stack and the chunk vertex buffer go back to the
// library's own storage.
void kwReleaseWorkAreas();
