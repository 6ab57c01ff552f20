// Rendering a scene from straight above into a texture: the dark shapes that
// objects cast and pictures projected as light are drawn this way, then laid
// over the world through the record's projection matrix.
#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"

namespace {

void TopViewFog(bool on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = on ? 1 : 0;
    if (!fog.lock) kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

} // namespace

void TopViewTexCreate(TopViewTexture* record, std::uint32_t size) {
    if (!record) return;
    *record = TopViewTexture{};
    Runix::RenderCore::Texture* texture = size ? kwCreateTexture(size, size, 2, 0) : nullptr;
    record->light = {texture, {0, 0, 1, 1, 0, 0xFFFFFFFFu}, 0};
    record->size = size;
    record->target = texture;
}

void TopViewTexRenderBegin(TopViewTexture* record, float h, float s, float o, const KwVector* point) {
    if (!record || !point) return;
    const float side = static_cast<float>(record->size);
    kwSetViewport(0, 0, side, side, 0.0f, 1.0f);
    kwSetScissorRect(0, 0, side, side);
    TopViewFog(false);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    // Straight down from far above the point, with +z as the picture's up.
    const KwVector eye = {point->x, point->y + 10000.0f, point->z};
    const KwVector up = {0.0f, 0.0f, 1.0f};
    kwSetLookAtMatrix(point, &eye, &up);
    KwMatrix44 projection;
    kwMakeFrustumMatrix(&projection, h, -h, -h, h, 500.0f, 10001.0f);
    kwUploadProjectionMatrix(&projection);
    KwMatrix toTexture;
    kwMakeScreenFrustumMatrix(&toTexture, -h, h, -h, h, 500.0f, 0.5f * s, 0.5f * s, 0.5f + 0.05f * o, 0.5f + 0.05f * o);
    kwMultiplyMatrix(&toTexture, &record->projection, kwGetCurrentMatrix());
    kwBeginRenderToTexture(record->target);
}

void TopViewTexRenderEnd() {
    kwEndRenderToTexture();
    kwPopMatrixStack();
    TopViewFog(true);
}

void TopViewTexRelease(TopViewTexture* record) {
    if (!record) return;
    kwReleaseRenderTarget(record->target);
    *record = TopViewTexture{};
}
