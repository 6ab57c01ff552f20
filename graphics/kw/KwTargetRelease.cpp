// Letting go of a texture made by kwCreateTexture: objects that render into a
// target of their own for as long as they live give it back when they end.
#include "graphics/kw/KwTargetTex.h"

#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"

void kwReleaseRenderTarget(Runix::RenderCore::Texture* texture) {
    if (!texture) return;
    texture->Release();
    delete texture;
}
