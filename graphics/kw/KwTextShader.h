#pragma once
// The text pictures' pixel-shader constant (register 74): its first component
// is 0 while a text picture is drawn and 1.0 otherwise. It goes to the render
// device's pixel-shader constants; without a renderer it does nothing.
#include <cstdint>

namespace kwreg {
inline constexpr std::uint32_t kPsText = 74;
}

void TextShaderConstant(float first);
