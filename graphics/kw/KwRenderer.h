#pragma once
// The renderer of the kw library: the one object that owns the thirteen
// shader programs, picks one for each kind of drawing (shader mode and
// feature bits) and keeps the shader constants the library's calls set
// (matrices, lighting channels, lights, material and ambient colours, fog,
// texture matrices, the screen constant), uploading them to the float
// registers of the render device. Frame begin and end, the sound-system
// singleton and the debug settings loader live beside it.
//
// How the programs read the registers is written down in SHADING.md beside
// this file; KwShaderSources.h has the programs themselves.
//
// Start-up: new KwRenderer(device) after the render device exists (the
// application's renderer call point), then kwConnectLoadingHooks(). Shut-down:
// delete it before the render core is shut down; it releases and deletes the
// device it was made with.
//
// Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstdint>
#include <string>

namespace Runix::Base {
class IniFile;
}
namespace Runix::Sound {
class SoundManager;
}
namespace Runix::Movie {
class MoviePlayer;
}

// ---- Shader features ------------------------------------------------------------
// Bit 0: point lights are applied to the current object; bit 1: fog is on;
// bit 2: a palette texture is bound. Mode 1 picks program 1 + the word.
inline constexpr std::uint32_t kKwFeaturePointLights = 1u;
inline constexpr std::uint32_t kKwFeatureFog = 2u;
inline constexpr std::uint32_t kKwFeaturePalette = 4u;
extern std::uint32_t KwShaderFeatures;

// The shader mode last selected (0..5, or whatever was asked while not forced)
// and the byte that makes every selection re-select that remembered mode.
extern std::int32_t KwShaderModeCurrent;
extern std::uint8_t KwShaderModeForce;

// ---- Point lights of a model --------------------------------------------------------
// While the point-light code has lights picked for a model it keeps here how many
// texture-coordinate sets and texture stages its lights take, and two callbacks.
// Each time the renderer draws a model with the point-light feature on it calls
// the first with the first texture stage of the lights (the callback places each
// light's matrix) and the second with the first stage after them. The programs read
// the projected light textures at the fixed stages from kKwPointLightFirstStage
// (SHADING.md). An empty callback slot is skipped.
inline constexpr std::int32_t kKwPointLightFirstStage = 3;
struct KwPointLightDraw {
    std::uint8_t coordinateSets = 0;
    std::uint8_t stages = 0;
    void (*matrices)(std::int32_t firstStage) = nullptr;
    void (*stagesAfter)(std::int32_t firstFreeStage) = nullptr;
};
extern KwPointLightDraw kwPointLightDraw;
void kwSetPointLightCounts(std::uint8_t coordinateSets, std::uint8_t stages);
void kwSetPointLightCallbacks(void (*matrices)(std::int32_t), void (*stagesAfter)(std::int32_t));
// The model draws call this once per model; nothing while the feature is off.
void kwRunPointLightCallbacks();

// Set to 1 by the camera when it (re)starts: the frame in progress is
// presented black, and the frame end clears the word.
extern std::int32_t KwBlankFrameRequest;

// ---- Register map (register numbers of the vertex and pixel float constants) ----
namespace kwreg {
inline constexpr std::uint32_t kVsWorld = 0;          // 0..3  world matrix, transposed
inline constexpr std::uint32_t kVsProjection = 8;     // 8..11 projection rows
inline constexpr std::uint32_t kVsNormal = 12;        // 12..15 normal matrix
inline constexpr std::uint32_t kVsLightWindow0 = 20;  // light slot k: 20+k, 24+k, 28+k, 32+k, 36+k
inline constexpr std::uint32_t kVsChannelMaterialSource = 40; // + channel
inline constexpr std::uint32_t kVsChannelAmbientSource = 44;
inline constexpr std::uint32_t kVsChannelAttenuation = 48;
inline constexpr std::uint32_t kVsChannelEnable = 52;
inline constexpr std::uint32_t kVsChannelDiffuse = 56;
inline constexpr std::uint32_t kVsMaterial0 = 66;
inline constexpr std::uint32_t kVsMaterial1 = 67;
inline constexpr std::uint32_t kVsAmbient = 68;
inline constexpr std::uint32_t kVsLightMask = 70;     // 70 + 4 x channel + light
inline constexpr std::uint32_t kVsScreen = 104;
inline constexpr std::uint32_t kVsTexGenKind = 140;
inline constexpr std::uint32_t kVsForcedPass = 153;
inline constexpr std::uint32_t kVsShadeColour = 154;  // the forced pass's colour, kept from material colour 0
inline constexpr std::uint32_t kVsStageCount = 155;
inline constexpr std::uint32_t kTexMatrix0 = 160;     // VS and PS: 160 + 4 x slot
inline constexpr std::uint32_t kPsCombine0 = 0;       // PS 0..7: combine mode of stage n
inline constexpr std::uint32_t kPsFog = 50;
inline constexpr std::uint32_t kPsFogColour = 51;
inline constexpr std::uint32_t kPsBrightness = 70;
inline constexpr std::uint32_t kPsPointLights = 75;  // x: lights picked now (stages 5, 6, 7, 3, 4 in pick order)
inline constexpr std::uint32_t kPsWorld = 100;
} // namespace kwreg

// ---- Records ----------------------------------------------------------------------
// A light record: the console light object as the library keeps it. Records
// are 18 floats so that the upload's last register window (floats 14..17)
// stays inside the record; float 17 is spare and reads 0.
inline constexpr int kKwLightRecordFloats = 18;
struct KwLightRecord {
    float f[kKwLightRecordFloats];
    // Field positions.
    static constexpr int kPosition = 0;   // x, y, z (view space)
    static constexpr int kVector = 3;     // spot direction x, y, z
    static constexpr int kColour = 6;     // blue, green, red, alpha in 0..1
    static constexpr int kAngleCoef = 10; // a0, a1, a2
    static constexpr int kConeCos = 13;
    static constexpr int kDistCoef = 14;  // k0, k1, k2
};

// The full-screen viewport of the frame: whole pixels, depth range.
struct KwViewportRecord {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minDepth = 0.0f, maxDepth = 1.0f;
};

inline constexpr int kKwProgramCount = 13;
inline constexpr int kKwLightSlotCount = 8;
inline constexpr int kKwTexMatrixSlots = 8;
inline constexpr int kKwMatrixTableSlots = 21;

class KwRenderer {
public:
    // Makes the renderer over the device: loads the thirteen programs, uploads
    // the identity world and projection matrices and the screen constant, and
    // becomes the process-wide renderer. With ownsDevice the destructor
    // releases the device's resources and deletes it (the application's case);
    // a caller that keeps the device (tests) passes false.
    explicit KwRenderer(Runix::RenderCore::RenderDevice* device, bool ownsDevice = true);
    ~KwRenderer();
    KwRenderer(const KwRenderer&) = delete;
    KwRenderer& operator=(const KwRenderer&) = delete;

    Runix::RenderCore::RenderDevice* Device() const { return device; }

    std::string shaderFolder;
    std::int32_t fogMode = 0;
    float fogFar = 0.0f;
    float fogNear = 0.0f;
    float fogColour[4] = {0, 0, 0, 0};                    // blue, green, red, alpha
    KwLightRecord lights[kKwLightSlotCount] = {};
    float channelParams[36] = {};                          // per channel: material src, ambient src,
                                                           // attenuation, enable, diffuse, mask x4
    std::uint8_t channelsWritten = 0;                      // bit k: channel k's registers hold channelParams
    float ambientColour[4] = {0, 0, 0, 0};
    float materialColours[2][4] = {};
    KwMatrix44 worldMatrix = {};
    KwMatrix44 projection = {};
    KwMatrix44 textureMatrices[kKwTexMatrixSlots] = {};   // transposed
    KwViewportRecord viewport;
    Runix::RenderCore::SamplerDesc samplerDesc;
    Runix::RenderCore::Texture* currentTexture = nullptr;
    Runix::RenderCore::ShaderProgram* programs[kKwProgramCount] = {};
    Runix::RenderCore::DisplaySettings display;

private:
    void LoadShaderSets();
    Runix::RenderCore::RenderDevice* device = nullptr;
    bool ownsDevice_ = true;
};

// The process-wide renderer (null while there is none).
extern KwRenderer* KwRendererInstance;
// Counts the writes of kwSetShaderLight that changed a channel (and renderers
// made or ended): lighting remembered at one count still holds at the same.
extern std::uint32_t kwShaderLightWrites;

// ---- Programs, matrices, lights -----------------------------------------------------
// Selects the program of a drawing mode (0 screen space, 1 lit by the feature
// bits, 2 sprites, 3 soft sprites, 4 shade pass, 5 platform models).
void kwSetShaderMode(std::int32_t mode);
// Sets or clears feature bits; when the word changed, mode 1 is selected again.
// True when it changed.
bool kwSetShaderFeatureBits(std::uint32_t bits, bool on);
// The forced display pass of the shade programs: mode 4 selected, vertex
// register 153 set and the force byte set; and its end (153 cleared, force
// byte cleared, mode 1).
void kwBeginForcedShadePass();
void kwEndForcedShadePass();

// The world matrix of the draws that follow, with its normal matrix. The
// identity is held back until kwFlushWorldMatrix: every device draw of the
// library calls it first.
void kwUploadWorldMatrix(const KwMatrix44* matrix, KwRenderer* renderer = nullptr);
extern bool kwWorldIdentityPending;
void kwUploadPendingWorld();
inline void kwFlushWorldMatrix() {
    if (kwWorldIdentityPending) kwUploadPendingWorld();
}
void kwUploadProjectionMatrix(const KwMatrix44* matrix);
// True when every point of the box lo..hi (model space) lies outside the clip
// volume of the next draw: outside one plane of it, as the device places the
// positions with its current world and projection registers, viewport and
// program. A draw whose vertices all lie in such a box puts no pixel anywhere
// and can be left out. False whenever that cannot be shown: a device without
// readable registers, a program whose position is not the built-in one, a box
// too close to a plane for the programs' rounding, values not finite.
bool kwIsBoxOutsideClipVolume(const float lo[3], const float hi[3]);
void kwUploadTextureMatrix(const KwMatrix44* source, std::int32_t slot, std::int32_t kind);
void kwSetTextureMatrix(std::int32_t kind, std::int32_t matrixCode);
// The same for texture stage `stage` (0..7): the stage's source is `kind`
// (0 position, 1 normal, 4 + n texture coordinates n), its matrix the table
// slot of `matrixCode` (60: the identity), uploaded as texture matrix `stage`.
void kwSetTextureMatrix(std::int32_t kind, std::int32_t matrixCode, std::int32_t stage);
// The renderer's matrix table: slot code / 3 for codes 0, 3, ... 60; null otherwise.
KwMatrix44* kwGetMatrixTableSlot(std::int32_t matrixCode);

void kwSetShaderLight(std::int32_t channel, float enable, float ambientSource, float materialSource,
                      const float* lightMask4, float attenuation, float diffuseFunction);
// Uploads a light record to light slot 0..3 (kind unused). Slots outside
// 0..7 are ignored; slots 4..7 are kept in the renderer without registers.
void kwUploadLight(const KwLightRecord* record, std::int32_t kind, std::int32_t slot);

// ---- Colours, fog and single registers ---------------------------------------------
// Colours are ARGB words; the constants receive (blue, green, red, alpha) / 255.
void kwSetMaterialColor(std::int32_t slot, std::uint32_t argb);
void kwSetColorConstant(std::uint32_t argb);
void kwSetFog(std::int32_t mode, float nearZ, float farZ, std::uint32_t argb);
void kwSetFogConstants(const float* colourBgra, std::int32_t mode, float nearZ, float farZ);
void kwSetChannelControl(std::int32_t channel, std::int32_t diffuseKind, std::int32_t enable,
                         std::int32_t ambientSource, std::int32_t materialSource, std::uint32_t lightMask,
                         std::int32_t attenuation);
void kwSetPixelShaderInt(std::uint32_t reg, std::int32_t value);
void kwSetVertexSwitch(std::uint8_t value);

// ---- Frame ------------------------------------------------------------------------
void kwBeginFrame();
void kwApplyViewport(const KwViewportRecord* viewport);
// The game frame's clear after kwBeginFrame: colour and depth to the clear word
// of the draw state (kwSetClearColor), depth 1.0, stencil 0.
void kwClearFrame();
// Loading overlay, present (a lost device sets the lost flag), batch reset and
// the clear for the next frame; a pending blank-frame request presents black.
void kwEndFrame();
void kwResetScreenState(KwRenderer* renderer);
// Fills the loading waits' hooks: main-thread queue, screen size and mode,
// viewport, scissor, render states, clear, screen copy, overlay constant, the
// pictures (DrawScreenTexture) and present.
void kwConnectLoadingHooks();

// ---- 4x4 helpers (transpose and inverse are in KwMatrix.h) -------------------------
void kwScaleMatrix4x4(KwMatrix44* matrix, float factor);
const KwMatrix44& kwMakeDiagonalMatrix(float a, float b, float c, float d);
const KwMatrix44& kwFillMatrix4x4(float value);
const KwMatrix44& kwIdentityMatrix4x4();
const KwMatrix44& kwZeroMatrix4x4();

// ---- Sound system and debug settings ---------------------------------------------------
class SoundSystem {
public:
    // Made on first use: holds the engine sound manager and the current movie player.
    static SoundSystem* GetInstance();
    // Shut-down: stops and hands back a held movie player, finishes and deletes
    // the sound manager, then the sound system itself.
    static void Shutdown();
    // For tests: whether the singleton exists.
    static bool Exists();

    Runix::Sound::SoundManager* soundManager = nullptr;
    Runix::Movie::MoviePlayer* moviePlayer = nullptr;

private:
    SoundSystem() = default;
};

// Loads an INI file through the path normaliser; 4 when it was read.
int IniFileLoad(const char* path, Runix::Base::IniFile* ini);
