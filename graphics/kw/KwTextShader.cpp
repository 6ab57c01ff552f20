/*
 * Sends one float to the text pixel-shader register, zeroing the other three components; needs a
 * live device.
 */
#include "graphics/kw/KwTextShader.h"

#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"

void TextShaderConstant(float first) {
    if (!KwRendererInstance || !KwRendererInstance->Device()) return;
    const float v[4] = {first, 0.0f, 0.0f, 0.0f};
    KwRendererInstance->Device()->SetConstantVector(1, kwreg::kPsText, v);
}
