// Render mode, frame-buffer words, whole-screen viewport, texture contexts and
// the library's start-up defaults.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwLibrarySeams.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwBackBuffer.h"
#include "src/Kwutil/KwScreen.h"

namespace {

// Holds the library's render mode, frame-buffer words and texture contexts, and writes the
// start-up defaults for screen, view limits and material. kwStartGraphicsLibrary sets the screen
// parameters and then runs kwInitScreenSystem, which stores the mode before it calls
// kwSetScreenViewport, because the viewport is sized from that mode. Viewport, scissor and depth
// changes go out through the kwLibraryServices table.
const KwRenderMode kwScreenSetupDefaultMode = {
    0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8},
};

KwRenderMode kwScreenSetupMode = kwScreenSetupDefaultMode;
std::uint32_t kwScreenSetupModeFlag = 1;
// These words are only stored, compared and handed back here, never followed as pointers.
std::uintptr_t kwScreenSetupFrameBuffers[2] = {0, 0};
std::uintptr_t kwScreenSetupCurrentFrameBuffer = 0;
bool kwScreenSetupLibraryReady = false;

constexpr KwTextureContext kwScreenSetupDefaultContext = {
    0x808C0000u, 0, nullptr, 0x949004C0u, 0x00080012u, -1, -1, 0x20000000u, nullptr, 0, 0,
};

} // namespace

std::uint8_t kwFrameFlipPending = 0;
KwTextureContext kwTextureContexts[kKwTextureContextCount];
KwTextureContext* kwCurrentTextureContext = &kwTextureContexts[0];

const KwRenderMode& kwDefaultRenderMode() { return kwScreenSetupDefaultMode; }
const KwRenderMode& kwCurrentRenderMode() { return kwScreenSetupMode; }
std::uint32_t kwRenderModeFlag() { return kwScreenSetupModeFlag; }

// A null mode means the default one, and the flag passed with it is then ignored in favour of 1.
void kwSetRenderMode(const KwRenderMode* mode, std::uint32_t flag) {
    if (!mode) {
        kwScreenSetupMode = kwScreenSetupDefaultMode;
        kwScreenSetupModeFlag = 1;
        return;
    }
    kwScreenSetupMode = *mode;
    kwScreenSetupModeFlag = flag;
}

// Null parameters act like a record of zeros: default mode and both frame-buffer words 0.
void kwInitScreenSystem(const KwScreenSystemParams* params) {
    const KwScreenSystemParams none = {nullptr, 0, 0, 0};
    const KwScreenSystemParams& p = params ? *params : none;
    kwSetRenderMode(p.renderMode, p.renderModeFlag);
    kwScreenSetupFrameBuffers[0] = p.frameBuffer1;
    kwScreenSetupFrameBuffers[1] = p.frameBuffer2;
    // Starts on the second word, so the first flip selects the first.
    kwScreenSetupCurrentFrameBuffer = p.frameBuffer2;
    kwSetScreenViewport();
    kwLibraryServices().setOpaqueDepthState();
}

void kwSetScreenViewport() {
    const KwLibraryServices& s = kwLibraryServices();
    // The library's own records are made once, however often the viewport is reset.
    if (!kwScreenSetupLibraryReady) {
        // Set before the call, so that a viewport reset made from within the initialisation would
        // not start it again.
        kwScreenSetupLibraryReady = true;
        s.initGraphicsLibrary();
    }
    const float width = kwScreenSetupMode.frameWidth;
    // The viewport takes the external height and the scissor the embedded one, so a mode in which
    // they differ clips to another height than it scales to.
    s.setViewport(0.0f, 0.0f, width, kwScreenSetupMode.externalFrameHeight, 0.0f, 1.0f);
    s.setScissorRect(0.0f, 0.0f, width, kwScreenSetupMode.embeddedFrameHeight);
    s.setClearColor(0, 0, 0);
}

// A current word that differs from the first leads back to the first. If both words are equal, the
// flip changes only the pending mark.
void kwFlipFrameBuffer() {
    kwFrameFlipPending = 0;
    kwScreenSetupCurrentFrameBuffer = kwScreenSetupCurrentFrameBuffer == kwScreenSetupFrameBuffers[0]
                                          ? kwScreenSetupFrameBuffers[1]
                                          : kwScreenSetupFrameBuffers[0];
}

bool kwGraphicsLibraryReady() { return kwScreenSetupLibraryReady; }

std::uintptr_t kwCurrentFrameBuffer() { return kwScreenSetupCurrentFrameBuffer; }

void kwEnableColorWrite() {
    const KwLibraryServices& s = kwLibraryServices();
    s.setOpaqueDepthState();
    s.enableColorWriteRgb();
}

// ScreenWidth and ScreenHeight must be set before this runs, or the values and limits are made for
// 640 by 480.
void kwInitLibraryDefaults() {
    KwScreenValues& sv = kwScreenValues();
    sv.aspectX = 1.0f;
    sv.aspectY = 1.0f;
    sv.aspectThird = 1.0f;
    sv.focalDistance = 500.0f;
    sv.focalX = 500.0f;
    sv.focalY = -500.0f;
    // The inverses are stored apart and must be changed together with the focal lengths: 1 / 500
    // is 0.002, with the sign kept.
    sv.inverseFocalX = 0.002f;
    sv.inverseFocalY = -0.002f;

    kwDrawControlFlags = 0;
    for (KwTextureContext& c : kwTextureContexts) c = kwScreenSetupDefaultContext;
    kwCurrentTextureContext = &kwTextureContexts[0];

    KwViewLimits& v = kwViewLimits();
    v.farClip = 60000.0f;
    v.nearClip = 1.0f;
    const float width = ScreenWidth > 0.0f ? ScreenWidth : 640.0f;
    const float height = ScreenHeight > 0.0f ? ScreenHeight : 480.0f;
    sv.width = width;
    sv.height = height;
    v.screenLeft = 0.0f;
    v.screenTop = 0.0f;
    // The limits name the last pixel, not the size: a width of 640 gives 639.
    v.screenRight = width - 1.0f;
    v.screenBottom = height - 1.0f;
}

float kwConstantMaterialColour[4] = {255.0f, 0.0f, 0.0f, 0.0f};

void kwInitMaterialDefaults() {
    kwConstantMaterialColour[0] = 255.0f;
    kwConstantMaterialColour[1] = 0.0f;
    kwConstantMaterialColour[2] = 0.0f;
    kwConstantMaterialColour[3] = 0.0f;
    kwDrawControlFlags = 0;
    // An or-mask of 0 and an and-mask of all ones are the neutral pair, changing no bit.
    kwConstantAttrOrMask = 0;
    kwConstantAttrAndMask = 0xFFFFFFFFu;
    KwLightTable& t = kwLightTable();
    t.mask = 0;
    kwLightMode = 2;
    t.distanceScale = 100000000.0f;
    // Writes straight into the first light record, so records[0] must already point to one.
    float* vec = t.records[0]->f + KwLightRecord::kVector;
    vec[0] = 1.0f;
    vec[1] = 0.0f;
    vec[2] = 0.0f;
}

// The game's start of the library.
void kwStartGraphicsLibrary(std::uintptr_t frameBuffer1, std::uintptr_t frameBuffer2) {
    // Works on a copy of the current values, so the fields other than width and height are passed
    // on as they were.
    KwScreenValues record = kwScreenValues();
    record.width = 640.0f;
    record.height = 480.0f;
    kwSetScreenParameters(&record);
    const KwScreenSystemParams params = {nullptr, 1, frameBuffer1, frameBuffer2};
    kwInitScreenSystem(&params);
}
