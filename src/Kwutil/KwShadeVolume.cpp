// The stencil pass of the shade volumes. Every face of the body toggles the
// stencil's low bit where it lies in front of the picture's depth; a pixel
// whose view ray enters the body and meets the picture before leaving it is
// toggled once, every other pixel an even number of times. The toggle needs
// no face order, so a body turned inside out by its transform shades the same.
#include "src/Kwutil/KwShadeVolume.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitives.h"

namespace {

namespace rc = Runix::RenderCore;

constexpr rc::RenderState kShadeVolumeStates[] = {
    rc::kRsCullMode,      rc::kRsZEnable,      rc::kRsZFunc,       rc::kRsZWriteEnable,    rc::kRsStencilEnable,
    rc::kRsStencilFail,   rc::kRsStencilZFail, rc::kRsStencilPass, rc::kRsStencilFunc,     rc::kRsStencilRef,
    rc::kRsStencilMask,   rc::kRsStencilWriteMask, rc::kRsColorWriteEnable, rc::kRsAlphaBlendEnable,
    rc::kRsSrcBlend,      rc::kRsDestBlend,
};
constexpr int kShadeVolumeStateCount = sizeof kShadeVolumeStates / sizeof kShadeVolumeStates[0];

// The six faces as strips: the four corners sharing one bit's value, in
// index order (the lower free bit varies first, as a strip wants).
void kwShadeVolumeFaces(const KwVector* corners) {
    kwBeginColoredPolygons(0);
    for (int bit = 0; bit < 3; ++bit)
        for (int side = 0; side < 2; ++side) {
            KwColorVertex face[4];
            int n = 0;
            for (int i = 0; i < kKwShadeVolumeCorners && n < 4; ++i)
                if (((i >> bit) & 1) == side) face[n++] = {corners[i].x, corners[i].y, corners[i].z, 0xFF000000u};
            kwDrawColoredStrip(face, 4);
        }
}

} // namespace

void kwDrawShadeVolume(const KwVector* corners, std::uint32_t argb) {
    rc::RenderDevice* d = kwDrawDevice();
    if (!d || !corners) return;
    std::uint32_t before[kShadeVolumeStateCount];
    for (int i = 0; i < kShadeVolumeStateCount; ++i) d->GetRenderState(kShadeVolumeStates[i], &before[i]);
    const int translucent = kwColoredPolygonsTranslucent();

    // The body into the stencil only: no colour, no depth written, both faces.
    d->SetRenderState(rc::kRsColorWriteEnable, 0);
    d->SetRenderState(rc::kRsZEnable, 1);
    d->SetRenderState(rc::kRsZFunc, rc::kCmpLessEqual);
    d->SetRenderState(rc::kRsZWriteEnable, 0);
    d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    d->SetRenderState(rc::kRsStencilEnable, 1);
    d->SetRenderState(rc::kRsStencilFunc, rc::kCmpAlways);
    d->SetRenderState(rc::kRsStencilFail, rc::kStencilKeep);
    d->SetRenderState(rc::kRsStencilZFail, rc::kStencilKeep);
    d->SetRenderState(rc::kRsStencilPass, rc::kStencilInvert);
    d->SetRenderState(rc::kRsStencilMask, 1);
    d->SetRenderState(rc::kRsStencilWriteMask, 1);
    kwShadeVolumeFaces(corners);

    // The shade over the enclosed pixels, clearing their bit as it goes.
    d->SetRenderState(rc::kRsColorWriteEnable, 0xF);
    d->SetRenderState(rc::kRsZEnable, 0);
    d->SetRenderState(rc::kRsStencilFunc, rc::kCmpEqual);
    d->SetRenderState(rc::kRsStencilRef, 1);
    d->SetRenderState(rc::kRsStencilPass, rc::kStencilZero);
    float screen[4];
    kwFullScreenTextureRect(screen);
    kwDrawScreenTexture(nullptr, screen[0], screen[1], screen[2], screen[3], 0.0f, 0.0f, 1.0f, 1.0f, argb, true);

    for (int i = 0; i < kShadeVolumeStateCount; ++i) d->SetRenderState(kShadeVolumeStates[i], before[i]);
    kwBeginColoredPolygons(translucent);
}
