// Screen copy, render targets, the library start and end.
#include "graphics/kw/KwTargetTex.h"

#include "graphics/kw/KwLibrary.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"

#include <cstring>
#include "graphics/kw/KwBackBuffer.h"

namespace rc = Runix::RenderCore;

std::int32_t kwRenderToTexture = 0;

namespace {

rc::Texture* kwSpecialScreenCopy = nullptr;
// One surface serves every kind 2 target, which works because they are all 512 square. It is made
// with the first such target and kept until kwShutdownGraphicsLibrary.
rc::Texture* kwSpecialDepth = nullptr;
KwLightRecord* kwSpecialLights = nullptr;
bool kwSpecialStarted = false;

void kwSpecialDelete(rc::Texture*& t) {
    if (!t) return;
    t->Release();
    delete t;
    t = nullptr;
}

} // namespace

rc::Texture* kwCreateTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind, std::int32_t levels) {
    auto* t = new rc::Texture();
    // Kind 2 ignores width, height and levels. Without a device the caller still gets an empty
    // Texture object, which it owns and has to release like a created one.
    if (kind == 2) {
        if (!rc::GetRenderDevice()) return t;
        t->CreateRenderTarget(512, 512, rc::kFormatA8R8G8B8, 1, false);
        if (!kwSpecialDepth) {
            kwSpecialDepth = new rc::Texture();
            kwSpecialDepth->CreateDepthSurface(512, 512, rc::kFormatD24S8);
        }
        return t;
    }
    if (width == 0 || height == 0 || width > 0x8000 || height > 0x8000) return t;
    t->Create(rc::kTexture2D, rc::kPoolManaged, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 1,
              rc::kFormatA8R8G8B8, levels, 0);
    return t;
}

void GlyphCacheUpload(rc::Texture* texture, const std::uint8_t* image, std::uint32_t width, std::uint32_t height) {
    if (!texture || !image || texture->GetWidth() < width || texture->GetHeight() < height) return;
    rc::TextureLock lock;
    if (!texture->Lock(0, &lock, 0) || !lock.data) return;
    // Rows are copied one by one because the locked pitch can be wider than a packed row: at width
    // 100 a row holds 400 bytes, and a pitch of 512 leaves 112 untouched. A pitch too small for a
    // row skips the copy but still reaches the Unlock.
    if (lock.pitch >= width * 4)
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(lock.data) + static_cast<std::size_t>(y) * lock.pitch,
                        image + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
    texture->Unlock();
}

rc::Texture* kwCreateTextureKind(std::int32_t kind, std::uint32_t width, std::uint32_t height) {
    return kwCreateTexture(width, height, kind, 0);
}

namespace {
// The screen's scissor while a texture is the target. Targets are 512 square
// whatever size their user asked for, and a scissor the user set in screen
// units (scaled to the back buffer) would keep the drawing to a corner of it.
float kwTargetSavedScissor[4] = {0, 0, 0, 0};
bool kwTargetScissorSaved = false;
} // namespace

void kwBeginRenderToTexture(rc::Texture* texture) {
    rc::RenderDevice* d = kwDrawDevice();
    if (!texture || !d) return;
    // The scissor has to be read before it is replaced below. There is a single slot for it, so
    // each begin needs its end before the next begin.
    d->GetScissorRect(kwTargetSavedScissor);
    kwTargetScissorSaved = true;
    d->PushRenderTargets(texture, nullptr, nullptr, nullptr, kwSpecialDepth);
    // The whole target: the push made the viewport its full size, the scissor follows.
    d->SetScissorRect(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    d->Clear(rc::kClearTarget | rc::kClearDepth, 0, 1.0f, 0);
    kwRenderToTexture = 1;
}

void kwEndRenderToTexture() {
    // Cleared before the device check, so the flag goes down even when there is no device left to
    // pop targets from.
    kwRenderToTexture = 0;
    rc::RenderDevice* d = kwDrawDevice();
    if (!d) return;
    d->PopRenderTargets(true);
    // Only a scissor saved by kwBeginRenderToTexture is put back; an end without a begin leaves
    // the scissor alone.
    if (kwTargetScissorSaved) {
        const float* r = kwTargetSavedScissor;
        d->SetScissorRect(r[0], r[1], r[2], r[3]);
        kwTargetScissorSaved = false;
    }
}

void kwCreateScreenCopyTexture() {
    // The old copy goes first, so calling this again replaces the texture with one of the current
    // screen size.
    kwSpecialDelete(kwSpecialScreenCopy);
    kwSpecialScreenCopy = new rc::Texture();
    const auto w = static_cast<std::int32_t>(ScreenWidth), h = static_cast<std::int32_t>(ScreenHeight);
    // Without a size or a device the object stays uncreated, which is why capture and drawing both
    // test IsValid.
    if (w > 0 && h > 0 && rc::GetRenderDevice())
        kwSpecialScreenCopy->Create(rc::kTexture2D, rc::kPoolManaged, w, h, 1, rc::kFormatX8R8G8B8, 1, 0);
}

void kwCaptureScreen() {
    rc::RenderDevice* d = kwDrawDevice();
    if (d && kwSpecialScreenCopy && kwSpecialScreenCopy->IsValid()) d->CopyBackBufferToTexture(kwSpecialScreenCopy);
}

rc::Texture* kwScreenCopyTexture() { return kwSpecialScreenCopy; }

void kwFullScreenTextureRect(float* out4) {
    if (!out4) return;
    const float sx = ScreenWidth > 0 ? ScreenWidth / 640.0f : 1.0f;
    const float sy = ScreenHeight > 0 ? ScreenHeight / 480.0f : 1.0f;
    // How much wider the screen is than 4:3. At 1280 x 720, sx is 2 and sy 1.5, so a is 1.333: x
    // becomes -106.7 and the width 853.3, still centred on 320.
    const float a = sx / sy;
    out4[0] = -320.0f * (a - 1.0f);
    out4[1] = 0.0f;
    out4[2] = 640.0f * a;
    out4[3] = 480.0f;
}

void kwDrawFullScreenTexture(std::int32_t alpha) {
    if (!kwSpecialScreenCopy || !kwSpecialScreenCopy->IsValid()) return;
    float r[4];
    kwFullScreenTextureRect(r);
    // White with the alpha in the low byte: alpha 0x80 gives 0xFFFFFF80 here and 0x80FFFFFF after
    // the swap below.
    const std::uint32_t colour = 0xFFFFFF00u | (static_cast<std::uint32_t>(alpha) & 0xFFu);
    // The word's low byte is the alpha: turn it into the ARGB the batch holds.
    const std::uint32_t argb = (colour >> 8) | (colour << 24);
    kwDrawScreenTexture(kwSpecialScreenCopy, r[0], r[1], r[2], r[3], 0.0f, 0.0f, 1.0f, 1.0f, argb, (alpha & 0xFF) < 255);
}

KwLightRecord* kwGraphicsLibraryLight(int index) {
    if (!kwSpecialLights || index < 0 || index > 4) return nullptr;
    return &kwSpecialLights[index];
}

bool kwGraphicsLibraryStarted() { return kwSpecialStarted; }

std::int32_t kwInitGraphicsLibrary() {
    // A repeated start does nothing and also returns 0, so the light records and batch are not
    // allocated twice.
    if (kwSpecialStarted) return 0;
    kwSpecialLights = new KwLightRecord[kKwLightCount]();
    // The shared light table points into this array from here on, so the array has to outlive that
    // use; shutdown redirects the table before deleting it.
    for (int i = 0; i < kKwLightCount; ++i) kwLightTable().records[i] = &kwSpecialLights[i];
    for (std::uint32_t r = 0; r < 8; ++r) kwSetPixelShaderInt(r, 0);
    kwBuildStandardVertexFormats();
    kwAllocPrimitiveBatch(kKwBatchBytes);
    kwCreateScreenCopyTexture();
    kwMakePaletteBanks();
    TexConvSetTarget(kwDeviceTexConvTarget());
    kwSetShaderMode(0);
    // The device starts from its own states: the remembered depth state is
    // sent again on first use instead of being taken as already set.
    kwDepthState = kKwDepthResend;
    kwLoadLoadingPictures();
    kwSpecialStarted = true;
    return 0;
}

void kwShutdownGraphicsLibrary() {
    kwClearPrimitiveCaches();
    kwFreePrimitiveBatch();
    kwFreePaletteBanks();
    // The helper also nulls the pointer, so the next kind 2 texture after a restart makes a new
    // depth surface.
    kwSpecialDelete(kwSpecialDepth);
    kwSpecialDelete(kwSpecialScreenCopy);
    kwFreeLoadingPictures();
    // This comes before the delete below; otherwise the table would keep pointers into freed
    // records.
    kwLightTableUseBuiltInRecords();
    delete[] kwSpecialLights;
    kwSpecialLights = nullptr;
    // Uninstalled only if it is still the library's own target; one installed by other code stays
    // in place.
    if (TexConvGetTarget() == kwDeviceTexConvTarget()) TexConvSetTarget(nullptr);
    kwReleaseWorkAreas();
    kwSpecialStarted = false;
}
