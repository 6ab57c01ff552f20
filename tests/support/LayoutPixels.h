#pragma once
// Colours of a kept picture read at points of the game's 640 x 480 layout
// (centred on wider pictures, scaled by the picture's height).
#include <stb_image.h>

#include <string>

namespace odytest {

struct Pixel {
    int r, g, b;
};

// A kept picture, read once, sampled at layout points. Points beside the
// 4:3 middle of a wide picture have layout x below 0 or above 640 (from
// Left() to Right()).
class LayoutPicture {
public:
    explicit LayoutPicture(const std::string& path) {
        int n = 0;
        pixels_ = stbi_load(path.c_str(), &w_, &h_, &n, 4);
        if (!pixels_) w_ = h_ = 0;
    }
    ~LayoutPicture() {
        if (pixels_) stbi_image_free(pixels_);
    }
    LayoutPicture(const LayoutPicture&) = delete;
    LayoutPicture& operator=(const LayoutPicture&) = delete;

    bool Loaded() const { return pixels_ != nullptr; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // The layout x of the picture's left and right edges.
    float Left() const { return 320.0f - static_cast<float>(w_) / 2.0f / Scale(); }
    float Right() const { return 320.0f + static_cast<float>(w_) / 2.0f / Scale(); }

    // The colour at a layout point ({-1, -1, -1} off the picture or when it cannot be read).
    Pixel At(float x, float y) const { return AtPicture(PictureX(x), PictureY(y)); }
    Pixel AtPicture(int px, int py) const {
        if (!pixels_ || px < 0 || py < 0 || px >= w_ || py >= h_) return {-1, -1, -1};
        const stbi_uc* p = pixels_ + (static_cast<long>(py) * w_ + px) * 4;
        return {p[0], p[1], p[2]};
    }
    // How many picture pixels of a layout rectangle pass a test.
    template <typename Test>
    int CountIn(float left, float top, float right, float bottom, Test test) const {
        int count = 0;
        for (int py = PictureY(top); py < PictureY(bottom); ++py)
            for (int px = PictureX(left); px < PictureX(right); ++px) {
                const Pixel p = AtPicture(px, py);
                count += p.r >= 0 && test(p);
            }
        return count;
    }
    // Whether some pixel of a layout rectangle passes a test.
    template <typename Test>
    bool AnyIn(float left, float top, float right, float bottom, Test test) const {
        for (int py = PictureY(top); py < PictureY(bottom); ++py)
            for (int px = PictureX(left); px < PictureX(right); ++px) {
                const Pixel p = AtPicture(px, py);
                if (p.r >= 0 && test(p)) return true;
            }
        return false;
    }

private:
    float Scale() const { return h_ > 0 ? static_cast<float>(h_) / 480.0f : 1.0f; }
    int PictureX(float x) const { return static_cast<int>((x - 320.0f) * Scale() + static_cast<float>(w_) / 2.0f); }
    int PictureY(float y) const { return static_cast<int>(y * Scale()); }

    stbi_uc* pixels_ = nullptr;
    int w_ = 0, h_ = 0;
};

// The colour at a layout point ({-1, -1, -1} when the picture cannot be read).
inline Pixel At(const std::string& path, float x, float y) { return LayoutPicture(path).At(x, y); }

// Whether some pixel of a layout rectangle passes a test.
template <typename Test>
bool AnyIn(const std::string& path, float left, float top, float right, float bottom, Test test) {
    return LayoutPicture(path).AnyIn(left, top, right, bottom, test);
}

} // namespace odytest
