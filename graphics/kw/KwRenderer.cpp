#include "graphics/kw/KwRenderer.h"

#include "src/Kwutil/KwTint.h"

#include "graphics/kw/KwRendererSeams.h"
#include "graphics/kw/KwShaderSources.h"
#include "graphics/rendercore/CachedRenderDevice.h"
#include "graphics/rendercore/DeviceLost.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/resource/PakArchive.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace rc = Runix::RenderCore;

std::uint32_t KwShaderFeatures = 0;
std::int32_t KwShaderModeCurrent = 0;
std::uint8_t KwShaderModeForce = 0;
std::int32_t KwBlankFrameRequest = 0;
KwRenderer* KwRendererInstance = nullptr;
std::uint32_t kwShaderLightWrites = 0;

namespace {

rc::RenderDevice* KwRendererDevice = nullptr;
// The same device when its registers can be read (the clip-volume test).
rc::CachedRenderDevice* KwRendererRegisterDevice = nullptr;
// The vertex shaders that place positions as the built-in programs do (a
// program replaced from the archive is not among them).
const rc::VertexShader* KwRendererBuiltInPlacement[kKwProgramCount] = {};
// Counts renderers made and ended: what was sent through one is not taken as
// held by the next.
std::uint32_t KwRendererEpoch = 0;

// The fog registers as last sent, with the renderer they were sent through.
struct KwFogSent {
    bool valid = false;
    std::uint32_t epoch = 0;
    float fog[4] = {};
    float colour[4] = {};
};
KwFogSent KwRendererFogSent;
KwMatrix44 KwRendererIdentity = {};
KwMatrix44 KwRendererZero = {};
KwMatrix44 KwRendererMatrixTable[kKwMatrixTableSlots] = {};

// What the render core's reset rebuilds of the renderer.
class KwRendererResetClient : public rc::DeviceResetClient {
public:
    void ResetScreenState() override { kwResetScreenState(KwRendererInstance); }
    void SelectShaderMode(std::int32_t mode) override { kwSetShaderMode(mode); }
    void RefreshFogAfterReset() override {
        KwRendererFogSent.valid = false;
        if (KwRenderer* r = KwRendererInstance) kwSetFogConstants(r->fogColour, r->fogMode, r->fogNear, r->fogFar);
    }
    void UploadCurrentLight() override {
        // The registers are kept by the device across a reset; the light
        // slots are uploaded again from the renderer's copies.
        if (KwRenderer* r = KwRendererInstance) {
            for (int slot = 0; slot < 4; ++slot) {
                const KwLightRecord copy = r->lights[slot];
                kwUploadLight(&copy, 0, slot);
            }
        }
    }
    // The library's culling table maps code 0 to "no culling".
    std::uint32_t CullModeForLibraryCode0() override { return rc::kCullNone; }
};

KwRendererResetClient KwRendererResetClientInstance;

void KwRendererSetFloat(std::uint32_t stage, std::uint32_t reg, float value) {
    if (!KwRendererDevice) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    KwRendererDevice->SetConstantFloats(stage, reg, v, 1);
}

void KwRendererColourFromArgb(std::uint32_t argb, float* bgra) {
    bgra[0] = static_cast<float>(argb & 0xFF) / 255.0f;
    bgra[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    bgra[2] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    bgra[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// The shader text of one file: a GLSL file in the archive wins, anything else
// there (Direct3D byte code) or a missing file takes the built-in program.
std::string KwRendererShaderText(const Runix::Resource::PakData* archive, const std::string& folder,
                                 const char* file) {
    if (archive) {
        Runix::Resource::PakEntry entry;
        if (archive->Find((folder + file).c_str(), entry) || archive->Find(file, entry)) {
            static const char kVersion[] = "#version";
            const std::size_t n = sizeof(kVersion) - 1;
            if (entry.data && entry.size > n && std::memcmp(entry.data, kVersion, n) == 0)
                return std::string(reinterpret_cast<const char*>(entry.data), entry.size);
        }
    }
    return kwBuiltInShaderSource(file);
}

} // namespace

// ---------------------------------------------------------------- 4x4 helpers

void kwScaleMatrix4x4(KwMatrix44* matrix, float factor) {
    if (!matrix) return;
    for (float& v : matrix->m) v *= factor;
}

const KwMatrix44& kwMakeDiagonalMatrix(float a, float b, float c, float d) {
    KwRendererIdentity = KwMatrix44{};
    KwRendererIdentity.m[0] = a;
    KwRendererIdentity.m[5] = b;
    KwRendererIdentity.m[10] = c;
    KwRendererIdentity.m[15] = d;
    return KwRendererIdentity;
}

const KwMatrix44& kwFillMatrix4x4(float value) {
    for (float& v : KwRendererZero.m) v = value;
    return KwRendererZero;
}

const KwMatrix44& kwIdentityMatrix4x4() { return KwRendererIdentity; }
const KwMatrix44& kwZeroMatrix4x4() { return KwRendererZero; }

KwMatrix44* kwGetMatrixTableSlot(std::int32_t matrixCode) {
    if (matrixCode < 0 || matrixCode % 3 != 0 || matrixCode / 3 >= kKwMatrixTableSlots) return nullptr;
    return &KwRendererMatrixTable[matrixCode / 3];
}

// ---------------------------------------------------------------- renderer object

KwRenderer::KwRenderer(rc::RenderDevice* renderDevice, bool ownsDevice) : ownsDevice_(ownsDevice) {
    kwMakeDiagonalMatrix(1.0f, 1.0f, 1.0f, 1.0f);
    kwFillMatrix4x4(0.0f);
    samplerDesc = rc::SamplerDesc{2, 2, 2, 2, 2, 2, 0};
    device = renderDevice;
    KwRendererInstance = this;
    KwRendererDevice = renderDevice;
    KwRendererRegisterDevice = dynamic_cast<rc::CachedRenderDevice*>(renderDevice);
    // A new renderer's registers hold nothing yet.
    ++kwShaderLightWrites;
    ++KwRendererEpoch;
    shaderFolder = "/shader/win32/";
    kwUploadWorldMatrix(&KwRendererIdentity, this);
    kwFlushWorldMatrix();
    projection = KwRendererIdentity;
    kwUploadProjectionMatrix(&projection);
    currentTexture = nullptr;
    std::fill(std::begin(programs), std::end(programs), nullptr);
    LoadShaderSets();
    kwResetScreenState(this);
    // Neutral starting values the programs rely on until the library sets its
    // own: identity texture matrices reading texture coordinates, full
    // brightness, no texture stages.
    for (int t = 0; t < kKwTexMatrixSlots; ++t) kwUploadTextureMatrix(&KwRendererIdentity, t, 2);
    kwSetScreenBrightness(1.0f);
    KwRendererSetFloat(0, kwreg::kVsStageCount, 0.0f);
    rc::SetDeviceResetClient(&KwRendererResetClientInstance);
}

KwRenderer::~KwRenderer() {
    for (rc::ShaderProgram*& p : programs) {
        delete p;
        p = nullptr;
    }
    if (rc::GetDeviceResetClient() == &KwRendererResetClientInstance) rc::SetDeviceResetClient(nullptr);
    if (device && ownsDevice_) {
        device->ReleaseResources();
        if (rc::GetRenderDevice() == device) rc::SetRenderDevice(nullptr);
        delete device;
    }
    device = nullptr;
    if (KwRendererInstance == this) {
        KwRendererInstance = nullptr;
        KwRendererDevice = nullptr;
        KwRendererRegisterDevice = nullptr;
        for (const rc::VertexShader*& vs : KwRendererBuiltInPlacement) vs = nullptr;
        kwWorldIdentityPending = false;
    }
    ++kwShaderLightWrites;
    ++KwRendererEpoch;
}

void KwRenderer::LoadShaderSets() {
    std::string path = "./resource/" + shaderFolder + "obj.pak";
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    path = Runix::Base::NormalizePath(path);
    std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
    const Runix::Resource::PakData* data = archive ? archive->OpenFile(path.c_str()) : nullptr;
    const KwShaderProgramRow* rows = kwShaderProgramTable();
    for (int i = 0; i < kKwProgramCount; ++i) {
        auto* vs = new rc::VertexShader;
        const std::string vsText = KwRendererShaderText(data, shaderFolder, rows[i].vertexFile);
        if (!vsText.empty()) vs->Create(vsText.data(), static_cast<std::int32_t>(vsText.size()));
        vs->SetName(rows[i].vertexFile);
        if (KwRendererInstance == this)
            KwRendererBuiltInPlacement[i] = vsText == kwBuiltInShaderSource(rows[i].vertexFile) ? vs : nullptr;
        auto* ps = new rc::PixelShader;
        const std::string psText = KwRendererShaderText(data, shaderFolder, rows[i].pixelFile);
        if (!psText.empty()) ps->Create(psText.data(), static_cast<std::int32_t>(psText.size()));
        ps->SetName(rows[i].pixelFile);
        delete programs[i];
        programs[i] = new rc::ShaderProgram;
        programs[i]->SetShaders(vs, ps);
        // Linked now, while loading, rather than on the first frame that draws with it.
        if (device) device->PrepareShaders(vs, ps);
    }
}

// ---------------------------------------------------------------- programs

void kwSetShaderMode(std::int32_t mode) {
    if (KwShaderModeForce) {
        mode = KwShaderModeCurrent;
    } else {
        KwShaderModeCurrent = mode;
    }
    KwRenderer* r = KwRendererInstance;
    if (!r || !KwRendererDevice) return;
    int program = -1;
    if (mode == 0) {
        program = 0;
    } else if (mode == 1) {
        if (KwShaderFeatures <= 7) program = 1 + static_cast<int>(KwShaderFeatures);
    } else if (mode >= 2 && mode <= 5) {
        program = 7 + mode;
    }
    if (program < 0 || !r->programs[program]) return;
    KwRendererDevice->SetShaders(r->programs[program]->GetVertexShader(), r->programs[program]->GetPixelShader());
}

bool kwSetShaderFeatureBits(std::uint32_t bits, bool on) {
    const std::uint32_t before = KwShaderFeatures;
    KwShaderFeatures = on ? (before | bits) : (before & ~bits);
    if (KwShaderFeatures == before) return false;
    kwSetShaderMode(1);
    return true;
}

KwPointLightDraw kwPointLightDraw;

void kwSetPointLightCounts(std::uint8_t coordinateSets, std::uint8_t stages) {
    kwPointLightDraw.coordinateSets = coordinateSets;
    kwPointLightDraw.stages = stages;
    // The programs read only the stages of the lights picked now: a stage a
    // light of an earlier pick left bound must not light (or darken) this model.
    if (KwRendererDevice) {
        const float count[4] = {static_cast<float>(stages), 0.0f, 0.0f, 0.0f};
        KwRendererDevice->SetConstantVector(1, kwreg::kPsPointLights, count);
    }
}

void kwSetPointLightCallbacks(void (*matrices)(std::int32_t), void (*stagesAfter)(std::int32_t)) {
    kwPointLightDraw.matrices = matrices;
    kwPointLightDraw.stagesAfter = stagesAfter;
}

void kwRunPointLightCallbacks() {
    if (!(KwShaderFeatures & kKwFeaturePointLights)) return;
    if (kwPointLightDraw.matrices) kwPointLightDraw.matrices(kKwPointLightFirstStage);
    if (kwPointLightDraw.stagesAfter) kwPointLightDraw.stagesAfter(kKwPointLightFirstStage + kwPointLightDraw.stages);
}

void kwBeginForcedShadePass() {
    kwSetShaderMode(4);
    KwRendererSetFloat(0, kwreg::kVsForcedPass, 1.0f);
    // The pass draws everything in the colour set before it; the models it
    // draws write their own materials into material colour 0, so the pass
    // keeps its colour apart.
    if (KwRendererDevice && KwRendererInstance)
        KwRendererDevice->SetConstantVector(0, kwreg::kVsShadeColour, KwRendererInstance->materialColours[0]);
    KwShaderModeForce = 1;
}

void kwEndForcedShadePass() {
    KwRendererSetFloat(0, kwreg::kVsForcedPass, 0.0f);
    KwShaderModeForce = 0;
    kwSetShaderMode(1);
}

// ---------------------------------------------------------------- matrices

namespace {

// The device's forms of one world: its transpose and its normal matrix.
struct KwWorldForms {
    KwMatrix44 world{}, transpose{}, normal{};
    bool valid = false;

    void Make(const KwMatrix44& matrix) {
        kwTransposeMatrix4x4To(&transpose, &matrix);
        const KwMatrix44 inverse = kwInvertAffineMatrix4x4(transpose);
        kwTransposeMatrix4x4To(&normal, &inverse);
        world = matrix;
        valid = true;
    }
};

// Bit for bit, a word pair at a time: no library call on the draw path.
bool KwSameWords(const void* a, const void* b, std::size_t floats) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    std::uint64_t diff = 0;
    std::size_t i = 0;
    for (; i + 2 <= floats; i += 2) {
        std::uint64_t u, v;
        std::memcpy(&u, x + 4 * i, sizeof u);
        std::memcpy(&v, y + 4 * i, sizeof v);
        diff |= u ^ v;
    }
    if (i < floats) {
        std::uint32_t u, v;
        std::memcpy(&u, x + 4 * i, sizeof u);
        std::memcpy(&v, y + 4 * i, sizeof v);
        diff |= u ^ v;
    }
    return diff == 0;
}

bool KwWorldIsIdentity(const KwMatrix44& m) {
    static const KwMatrix44 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return KwSameWords(&m, &kIdentity, 16);
}

} // namespace

namespace {

// The device's registers of one world.
void KwUploadWorldForms(const KwWorldForms& forms) {
    KwRendererDevice->SetConstantMatrix(0, kwreg::kVsWorld, forms.transpose.m);
    KwRendererDevice->SetConstantMatrix(1, kwreg::kPsWorld, forms.transpose.m);
    KwRendererDevice->SetConstantMatrix(0, kwreg::kVsNormal, forms.normal.m);
}

// The identity, which the model draws put back after each model, keeps its
// own forms, so the world before it is still known when the next draw
// repeats it.
KwWorldForms KwWorldIdentityForms;

} // namespace

bool kwWorldIdentityPending = false;

void kwUploadPendingWorld() {
    kwWorldIdentityPending = false;
    if (KwRendererDevice && KwWorldIdentityForms.valid) KwUploadWorldForms(KwWorldIdentityForms);
}

void kwUploadWorldMatrix(const KwMatrix44* matrix, KwRenderer* renderer) {
    if (!matrix) return;
    if (!renderer) renderer = KwRendererInstance;
    if (renderer) renderer->worldMatrix = *matrix;
    // The identity put back after a model is usually followed by the next
    // model's own world: it reaches the device only when something draws
    // with it (kwFlushWorldMatrix), so back-to-back models send one world each.
    if (KwWorldIsIdentity(*matrix)) {
        if (!KwWorldIdentityForms.valid) KwWorldIdentityForms.Make(*matrix);
        kwWorldIdentityPending = KwRendererDevice != nullptr;
        return;
    }
    // A model's meshes and a run of sprites share one world: its transpose and
    // normal matrix are worked out once. Two worlds are kept, as sprites and
    // the HUD go back to the screen's world between models.
    static KwWorldForms recent[2];
    static int newest = 0;
    if (!(recent[newest].valid && KwSameWords(&recent[newest].world, matrix, 16))) {
        newest ^= 1;
        if (!(recent[newest].valid && KwSameWords(&recent[newest].world, matrix, 16))) recent[newest].Make(*matrix);
    }
    kwWorldIdentityPending = false;
    if (KwRendererDevice) KwUploadWorldForms(recent[newest]);
}

void kwUploadProjectionMatrix(const KwMatrix44* matrix) {
    if (!matrix) return;
    if (KwRendererInstance) KwRendererInstance->projection = *matrix;
    if (KwRendererDevice) KwRendererDevice->SetConstantMatrix(0, kwreg::kVsProjection, matrix->m);
}

bool kwIsBoxOutsideClipVolume(const float lo[3], const float hi[3]) {
    rc::CachedRenderDevice* d = KwRendererRegisterDevice;
    if (!d || !lo || !hi) return false;
    const rc::VertexShader* vs = d->GetVertexShader();
    bool known = false;
    for (const rc::VertexShader* k : KwRendererBuiltInPlacement) known |= vs && k == vs;
    if (!known) return false;
    kwFlushWorldMatrix();
    // The programs: view = (c0..c3) . (p, 1), clip = (c8..c11) . view; so
    // clip = M (p, 1) with M = P W.
    const float(*c)[4] = d->Registers(0).floats;
    float m[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = c[8 + i][0] * c[0][j] + c[8 + i][1] * c[1][j] + c[8 + i][2] * c[2][j] + c[8 + i][3] * c[3][j];
    // The device's rewrite of every position (GL device): x + w / width,
    // -y + w / height, 2z - w (clip volume -w..w on every axis).
    float viewport[4] = {};
    d->GetViewport(viewport);
    const float ax = 1.0f / (viewport[2] > 0.0f ? viewport[2] : 1.0f);
    const float ay = 1.0f / (viewport[3] > 0.0f ? viewport[3] : 1.0f);
    // What the programs' single-precision sums can be off by: a bound on the
    // sizes of the terms they add, times far more than their rounding.
    float far[4] = {std::fmax(std::fabs(lo[0]), std::fabs(hi[0])), std::fmax(std::fabs(lo[1]), std::fabs(hi[1])),
                    std::fmax(std::fabs(lo[2]), std::fabs(hi[2])), 1.0f};
    float viewSize[4];
    for (int k = 0; k < 4; ++k)
        viewSize[k] = std::fabs(c[k][0]) * far[0] + std::fabs(c[k][1]) * far[1] + std::fabs(c[k][2]) * far[2] +
                      std::fabs(c[k][3]);
    float clipSize = 0.0f;
    for (int i = 0; i < 4; ++i)
        clipSize = std::fmax(clipSize, std::fabs(c[8 + i][0]) * viewSize[0] + std::fabs(c[8 + i][1]) * viewSize[1] +
                                           std::fabs(c[8 + i][2]) * viewSize[2] + std::fabs(c[8 + i][3]) * viewSize[3]);
    const float margin = 1e-4f * 4.0f * clipSize;
    if (!(margin < 3.0e38f)) return false;  // not finite
    // Bit p set while every corner so far lies beyond plane p.
    unsigned beyond = 0x3Fu;
    for (int corner = 0; corner < 8 && beyond; ++corner) {
        const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        float v[4];
        for (int i = 0; i < 4; ++i) v[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
        const float x = v[0] + v[3] * ax, y = -v[1] + v[3] * ay, z = 2.0f * v[2] - v[3], w = v[3];
        unsigned out = 0;
        if (x - w > margin) out |= 1u;
        if (x + w < -margin) out |= 2u;
        if (y - w > margin) out |= 4u;
        if (y + w < -margin) out |= 8u;
        if (z - w > margin) out |= 16u;
        if (z + w < -margin) out |= 32u;
        beyond &= out;
    }
    return beyond != 0;
}

void kwUploadTextureMatrix(const KwMatrix44* source, std::int32_t slot, std::int32_t kind) {
    if (!source || slot < 0 || slot >= kKwTexMatrixSlots) return;
    // The identity (a diagonal, as kwMakeDiagonalMatrix makes it) is its own
    // transpose: sprites ask for it before every draw.
    KwMatrix44 t;
    if (source == &KwRendererIdentity)
        t = KwRendererIdentity;
    else
        kwTransposeMatrix4x4To(&t, source);
    if (KwRendererInstance) KwRendererInstance->textureMatrices[slot] = t;
    if (!KwRendererDevice) return;
    const std::uint32_t reg = kwreg::kTexMatrix0 + 4u * static_cast<std::uint32_t>(slot);
    KwRendererDevice->SetConstantMatrix(0, reg, t.m);
    KwRendererDevice->SetConstantMatrix(1, reg, t.m);
    if (slot == 0) KwRendererSetFloat(0, kwreg::kVsTexGenKind, static_cast<float>(kind) + 0.5f);
}

void kwSetTextureMatrix(std::int32_t kind, std::int32_t matrixCode) {
    if (kind == 4 && matrixCode == 60) {
        kwUploadTextureMatrix(&KwRendererIdentity, 0, 2);
        return;
    }
    if (kind != 0 && kind != 1 && kind != 4) return;
    const KwMatrix44* slot = kwGetMatrixTableSlot(matrixCode);
    if (!slot) return;
    kwUploadTextureMatrix(slot, 0, kind == 4 ? 2 : kind);
}

void kwSetTextureMatrix(std::int32_t kind, std::int32_t matrixCode, std::int32_t stage) {
    if (stage < 0 || stage >= kKwTexMatrixSlots) return;
    if (kind != 0 && kind != 1 && (kind < 4 || kind > 11)) return;
    const KwMatrix44* matrix = matrixCode == 60 ? &KwRendererIdentity : kwGetMatrixTableSlot(matrixCode);
    if (!matrix) return;
    kwUploadTextureMatrix(matrix, stage, kind >= 4 ? 2 : kind);
}

// ---------------------------------------------------------------- lights

void kwSetShaderLight(std::int32_t channel, float enable, float ambientSource, float materialSource,
                      const float* lightMask4, float attenuation, float diffuseFunction) {
    if (channel < 0 || channel > 3) return;
    KwRenderer* r = KwRendererInstance;
    const std::uint32_t k = static_cast<std::uint32_t>(channel);
    const bool enabled = enable > 0.5f;
    const float zeroMask[4] = {0, 0, 0, 0};
    const float* mask = lightMask4 ? lightMask4 : zeroMask;
    float* p = r ? &r->channelParams[k * 9] : nullptr;
    // The registers of the channels are written here only, so the renderer's
    // copy says what they hold: a model's meshes set the same lighting again
    // and again, and a repeat sends nothing.
    if (p && KwRendererDevice && (r->channelsWritten & (1u << k))) {
        const float now[9] = {materialSource, ambientSource, attenuation, enable, diffuseFunction,
                              mask[0],        mask[1],       mask[2],     mask[3]};
        if (enabled ? KwSameWords(p, now, 9) : (KwSameWords(&p[3], &enable, 1) && KwSameWords(p, now, 1))) return;
    }
    ++kwShaderLightWrites;
    if (p) {
        p[0] = materialSource;
        p[3] = enable;
    }
    if (!enabled) {
        if (KwRendererDevice) {
            const std::uint32_t regs[2] = {kwreg::kVsChannelEnable + k, kwreg::kVsChannelMaterialSource + k};
            const float values[2] = {enable, materialSource};
            KwRendererDevice->SetConstantScalars(0, regs, values, 2);
            if (r) r->channelsWritten |= static_cast<std::uint8_t>(1u << k);
        }
        return;
    }
    if (p) {
        p[1] = ambientSource;
        p[2] = attenuation;
        p[4] = diffuseFunction;
        for (int j = 0; j < 4; ++j) p[5 + j] = mask[j];
    }
    if (!KwRendererDevice) return;
    // The channel's switches, each the x of its own register, in one call.
    const std::uint32_t regs[9] = {kwreg::kVsChannelEnable + k,         kwreg::kVsChannelMaterialSource + k,
                                   kwreg::kVsChannelAmbientSource + k,  kwreg::kVsChannelAttenuation + k,
                                   kwreg::kVsChannelDiffuse + k,        kwreg::kVsLightMask + 4 * k,
                                   kwreg::kVsLightMask + 4 * k + 1,     kwreg::kVsLightMask + 4 * k + 2,
                                   kwreg::kVsLightMask + 4 * k + 3};
    const float values[9] = {enable, materialSource, ambientSource, attenuation, diffuseFunction,
                             mask[0], mask[1], mask[2], mask[3]};
    KwRendererDevice->SetConstantScalars(0, regs, values, 9);
    if (r) r->channelsWritten |= static_cast<std::uint8_t>(1u << k);
}

void kwUploadLight(const KwLightRecord* record, std::int32_t, std::int32_t slot) {
    // A slot outside the renderer's eight (the fifth light's kind has none)
    // is ignored rather than written before or after the array.
    if (!record || slot < 0 || slot >= kKwLightSlotCount) return;
    if (KwRendererInstance) {
        KwLightRecord& copy = KwRendererInstance->lights[slot];
        std::memcpy(copy.f, record->f, 17 * sizeof(float));
        copy.f[17] = record->f[17];
    }
    // Only slots 0..3 have register windows (20 + k ... 36 + k); a higher
    // slot's windows would overlap the first four slots' registers.
    if (slot > 3 || !KwRendererDevice) return;
    const std::uint32_t k = static_cast<std::uint32_t>(slot);
    KwRendererDevice->SetConstantVector(0, kwreg::kVsLightWindow0 + k, &record->f[0]);
    KwRendererDevice->SetConstantVector(0, kwreg::kVsLightWindow0 + 4 + k, &record->f[3]);
    KwRendererDevice->SetConstantVector(0, kwreg::kVsLightWindow0 + 8 + k, &record->f[6]);
    KwRendererDevice->SetConstantVector(0, kwreg::kVsLightWindow0 + 12 + k, &record->f[10]);
    KwRendererDevice->SetConstantVector(0, kwreg::kVsLightWindow0 + 16 + k, &record->f[14]);
}

// ---------------------------------------------------------------- colours, fog, single registers

void kwSetMaterialColor(std::int32_t slot, std::uint32_t argb) {
    float c[4];
    KwRendererColourFromArgb(argb, c);
    KwRenderer* r = KwRendererInstance;
    float stored[4] = {c[0], c[1], c[2], c[3]};
    std::uint32_t reg = kwreg::kVsMaterial0;
    if (slot == 1) {
        reg = kwreg::kVsMaterial1;
        if (r) {
            std::memcpy(r->materialColours[1], c, 3 * sizeof(float));
            stored[3] = r->materialColours[1][3];
        }
    } else if (r) {
        std::memcpy(r->materialColours[0], c, sizeof c);
    }
    if (KwRendererDevice) KwRendererDevice->SetConstantVector(0, reg, stored);
}

void kwSetColorConstant(std::uint32_t argb) {
    float c[4];
    KwRendererColourFromArgb(argb, c);
    if (KwRendererInstance) std::memcpy(KwRendererInstance->ambientColour, c, sizeof c);
    if (KwRendererDevice) KwRendererDevice->SetConstantVector(0, kwreg::kVsAmbient, c);
}

void kwSetFog(std::int32_t mode, float nearZ, float farZ, std::uint32_t argb) {
    float c[4];
    KwRendererColourFromArgb(argb, c);
    kwSetFogConstants(c, mode, nearZ, farZ);
}

void kwSetFogConstants(const float* colourBgra, std::int32_t mode, float nearZ, float farZ) {
    const float zero[4] = {0, 0, 0, 0};
    const float* colour = colourBgra ? colourBgra : zero;
    float stored[4] = {colour[0], colour[1], colour[2], colour[3]};
    if (KwRenderer* r = KwRendererInstance) {
        r->fogMode = mode;
        r->fogNear = nearZ;
        r->fogFar = farZ;
        std::memcpy(r->fogColour, stored, sizeof stored);
    }
    if (mode == 0) {
        nearZ = 0.0f;
        farZ = 100000.0f;
    }
    kwSetShaderFeatureBits(kKwFeatureFog, mode != 0);
    if (!KwRendererDevice) return;
    const float fog[4] = {static_cast<float>(mode), nearZ, farZ, 0.0f};
    // The fog registers are written here only: objects that set the stage's
    // fog again before each draw send nothing new, and those that switch it
    // off and on around their draws send the colour only once.
    KwFogSent& sent = KwRendererFogSent;
    const bool held = sent.valid && sent.epoch == KwRendererEpoch;
    if (!held || !KwSameWords(sent.fog, fog, 4)) KwRendererDevice->SetConstantVector(1, kwreg::kPsFog, fog);
    if (!held || !KwSameWords(sent.colour, stored, 4))
        KwRendererDevice->SetConstantVector(1, kwreg::kPsFogColour, stored);
    sent.valid = true;
    sent.epoch = KwRendererEpoch;
    std::memcpy(sent.fog, fog, sizeof fog);
    std::memcpy(sent.colour, stored, sizeof stored);
}

void kwSetChannelControl(std::int32_t channel, std::int32_t diffuseKind, std::int32_t enable,
                         std::int32_t ambientSource, std::int32_t materialSource, std::uint32_t lightMask,
                         std::int32_t attenuation) {
    const float mask[4] = {(lightMask & 1u) ? 1.0f : 0.0f, (lightMask & 2u) ? 1.0f : 0.0f,
                           (lightMask & 4u) ? 1.0f : 0.0f, (lightMask & 8u) ? 1.0f : 0.0f};
    const float e = enable == 1 ? 1.0f : 0.0f;
    const float amb = ambientSource != 0 ? 0.0f : 1.0f;
    const float mat = materialSource == 0 ? 1.0f : 0.0f;
    const float att = attenuation != 0 ? 1.0f : 0.0f;
    const float diff = diffuseKind == 0 ? 0.0f : (diffuseKind == 1 ? 0.5f : 1.0f);
    int slots[2] = {channel, -1};
    if (channel == 4) slots[0] = 0, slots[1] = 2;
    if (channel == 5) slots[0] = 1, slots[1] = 3;
    for (int s : slots)
        if (s >= 0) kwSetShaderLight(s, e, amb, mat, mask, att, diff);
}

void kwSetPixelShaderInt(std::uint32_t reg, std::int32_t value) {
    KwRendererSetFloat(1, reg, static_cast<float>(value));
}

void kwSetVertexSwitch(std::uint8_t value) { KwRendererSetFloat(0, kwreg::kVsStageCount, static_cast<float>(value)); }

