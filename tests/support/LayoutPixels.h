#pragma once
// Colours of a kept picture read at points of the game's 640 x 480 layout
// (centred on wider pictures, scaled by the picture's height).
#include <stb_image.h>

#include <string>

namespace odytest {

struct Pixel {
    int r, g, b;
};

// The colour at a layout point ({-1, -1, -1} when the picture cannot be read).
inline Pixel At(const std::string& path, float x, float y) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) return {-1, -1, -1};
    const float scale = static_cast<float>(h) / 480.0f;
    const int px = static_cast<int>((x - 320.0f) * scale + w / 2.0f), py = static_cast<int>(y * scale);
    const stbi_uc* p = pixels + (py * w + px) * 4;
    const Pixel out{p[0], p[1], p[2]};
    stbi_image_free(pixels);
    return out;
}

// Whether some pixel of a layout rectangle passes a test.
template <typename Test>
bool AnyIn(const std::string& path, float left, float top, float right, float bottom, Test test) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) return false;
    const float scale = static_cast<float>(h) / 480.0f;
    bool found = false;
    for (int py = static_cast<int>(top * scale); py < static_cast<int>(bottom * scale) && !found; ++py)
        for (int px = static_cast<int>((left - 320.0f) * scale + w / 2.0f);
             px < static_cast<int>((right - 320.0f) * scale + w / 2.0f) && !found; ++px) {
            const stbi_uc* p = pixels + (py * w + px) * 4;
            found = test(Pixel{p[0], p[1], p[2]});
        }
    stbi_image_free(pixels);
    return found;
}

} // namespace odytest
