/*
 * Sets up a hidden window with a render device and simple shaders, reads drawn pictures back for
 * comparison, and builds DDS images in memory. The constructor stops at the first step of window
 * or device set-up that fails, leaving the later members unset, and the destructor copes with such
 * a half-built context. Pixel checks go through Read, which copies the back buffer into a Picture.
 */
#include "tests/support/GlTestContext.h"

#include "graphics/rendercore/DeviceFactory.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace odytest {

namespace rc = Runix::RenderCore;

namespace {

// Positions pass through untransformed, so x and y from -1 to 1 span the viewport.
const char kGlTestVs[] = R"(#version 330 core
in vec3 a_Position;
in vec4 a_Color0;
in vec2 a_TexCoord0;
out vec4 v_Color;
out vec2 v_Uv;
void main() {
    v_Color = a_Color0;
    v_Uv = a_TexCoord0;
    gl_Position = vec4(a_Position, 1.0);
}
)";

const char kGlTestColourPs[] = R"(#version 330 core
in vec4 v_Color;
in vec2 v_Uv;
out vec4 o_Color;
void main() { o_Color = v_Color; }
)";

const char kGlTestTexturedPs[] = R"(#version 330 core
in vec4 v_Color;
in vec2 v_Uv;
uniform sampler2D ps_s0;
out vec4 o_Color;
void main() { o_Color = v_Color * texture(ps_s0, v_Uv); }
)";

// Writes the lowest byte first, whatever the host's byte order: 0x1007 becomes 07 10 00 00. The
// four bytes must already exist in the vector, as nothing here grows it.
void GlTestPut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

GlTestContext::GlTestContext(uint32_t width, uint32_t height) : width_(width), height_(height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // SDL picks its driver during initialisation, so the default must be set before that; a
        // driver already chosen in the environment is kept.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        // Set only when this context started the video subsystem, so the destructor does not close
        // one that was already running.
        quitVideo_ = true;
    }
    window_ = SDL_CreateWindow("render test", 0, 0, static_cast<int>(width), static_cast<int>(height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = std::string("window: ") + SDL_GetError();
        return;
    }
    rc::DeviceCreateParams params;
    params.width = width;
    params.height = height;
    params.window = window_;
    params.verticalSync = 0;
    rc::RenderDevice* device = rc::CreateRenderDevice(params, &error_);
    if (!device) return;
    device_ = static_cast<rc::GlRenderDevice*>(device);
    rc::SetRenderDevice(device_);
    device_->Init();

    vs_ = std::make_unique<rc::VertexShader>();
    // The shader texts are arrays, not pointers, so sizeof gives their full length, including the
    // terminating zero.
    vs_->Create(kGlTestVs, sizeof(kGlTestVs));
    colourPs_ = std::make_unique<rc::PixelShader>();
    colourPs_->Create(kGlTestColourPs, sizeof(kGlTestColourPs));
    texturedPs_ = std::make_unique<rc::PixelShader>();
    texturedPs_->Create(kGlTestTexturedPs, sizeof(kGlTestTexturedPs));
    // One vertex takes 24 bytes: three floats, a four-byte colour at 12 and two floats at 16. The
    // count of 4 passed below includes the end mark.
    const rc::VertexElement elements[] = {
        {0, 0, rc::kDeclFloat3, 0, rc::kUsagePosition, 0},
        {0, 12, rc::kDeclColor, 0, rc::kUsageColor, 0},
        {0, 16, rc::kDeclFloat2, 0, rc::kUsageTexCoord, 0},
        rc::kDeclEnd,
    };
    declaration_ = device_->GetVertexDeclaration(elements, 4);
}

// Goes in reverse: shaders before the device, the device before its window. The global device is
// cleared only if it is still this one.
GlTestContext::~GlTestContext() {
    vs_.reset();
    colourPs_.reset();
    texturedPs_.reset();
    if (device_) {
        device_->ReleaseResources();
        if (rc::GetRenderDevice() == device_) rc::SetRenderDevice(nullptr);
        delete device_;
    }
    if (window_) SDL_DestroyWindow(window_);
    if (quitVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Copies the whole back buffer for a single pixel; to check many, call Read once and query the
// Picture.
Rgba GlTestContext::Pixel(uint32_t x, uint32_t y) const { return Read().Pixel(x, y); }

GlTestContext::Picture GlTestContext::Read() const {
    Picture picture;
    if (!device_ || !device_->ReadBackBuffer(&picture.rgba_, &picture.width_, &picture.height_)) return Picture{};
    return picture;
}

Rgba GlTestContext::Picture::Pixel(uint32_t x, uint32_t y) const {
    if (x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Four bytes a pixel, rows packed: at width 64, pixel (3, 2) starts at byte (2 * 64 + 3) * 4 =
    // 524.
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance is inclusive and applies to each channel, alpha too: with 2, 100 matches 102 but
// not 103.
bool PixelNear(const Rgba& a, const Rgba& e, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(e[i])) > tolerance) return false;
    return true;
}

std::string PixelText(const Rgba& p) {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

// The 128 bytes are the magic word and a 124-byte header; the levels follow in the order given,
// their sizes unchecked. A null fourCC means uncompressed 32-bit pixels.
std::vector<uint8_t> MakeDds(uint32_t width, uint32_t height, const char* fourCC,
                             const std::vector<std::vector<uint8_t>>& levels) {
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    GlTestPut32(out, 4, 124);
    GlTestPut32(out, 8, 0x1007 | (levels.size() > 1 ? 0x20000 : 0));
    GlTestPut32(out, 12, height);
    GlTestPut32(out, 16, width);
    GlTestPut32(out, 28, static_cast<uint32_t>(levels.size()));
    GlTestPut32(out, 76, 32);
    if (fourCC) {
        GlTestPut32(out, 80, 0x4);
        std::memcpy(&out[84], fourCC, 4);
    } else {
        GlTestPut32(out, 80, 0x41);
        GlTestPut32(out, 88, 32);
        // Red's mask is the third byte of a little-endian word, so level data is stored blue,
        // green, red, alpha.
        GlTestPut32(out, 92, 0xFF0000);
        GlTestPut32(out, 96, 0xFF00);
        GlTestPut32(out, 100, 0xFF);
        GlTestPut32(out, 104, 0xFF000000u);
    }
    GlTestPut32(out, 108, 0x1000);
    for (const auto& level : levels) out.insert(out.end(), level.begin(), level.end());
    return out;
}

} // namespace odytest
