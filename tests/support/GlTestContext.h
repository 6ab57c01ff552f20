#pragma once
// Reusable fixture for graphics tests that need pixels: a hidden SDL window
// on the offscreen video driver with the GL render device made current,
// initialised and stored as the process-wide device. Also small helpers to
// read pixels and a pair of plain shaders (vertex colour, and vertex colour
// times texture sampler 0) for drawing test geometry.
#include "graphics/rendercore/GlRenderDevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace odytest {

using Rgba = std::array<uint8_t, 4>;

class GlTestContext {
public:
    explicit GlTestContext(uint32_t width = 64, uint32_t height = 64);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    // False when no GL 3.3 context could be made; error() says why.
    bool ok() const { return device_ != nullptr; }
    const std::string& error() const { return error_; }
    Runix::RenderCore::GlRenderDevice* device() const { return device_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Back-buffer pixel at (x, y), y counted from the top.
    Rgba Pixel(uint32_t x, uint32_t y) const;

    // The whole back buffer read once, for a test that looks at many of its
    // pixels: each Pixel() reads it all back from the driver.
    class Picture {
    public:
        // As GlTestContext::Pixel, (0, 0, 0, 0) outside the buffer.
        Rgba Pixel(uint32_t x, uint32_t y) const;

    private:
        friend class GlTestContext;
        std::vector<uint8_t> rgba_;
        uint32_t width_ = 0, height_ = 0;
    };
    Picture Read() const;

    // Shaders reading a_Position (float3, clip space as the game gives it),
    // a_Color0 and a_TexCoord0. The textured pixel shader samples ps_s0.
    Runix::RenderCore::VertexShader* vertexShader() const { return vs_.get(); }
    Runix::RenderCore::PixelShader* colourShader() const { return colourPs_.get(); }
    Runix::RenderCore::PixelShader* texturedShader() const { return texturedPs_.get(); }
    // Declaration for TestVertex.
    Runix::RenderCore::VertexDeclaration* declaration() const { return declaration_; }

private:
    SDL_Window* window_ = nullptr;
    bool quitVideo_ = false;
    Runix::RenderCore::GlRenderDevice* device_ = nullptr;
    std::string error_;
    uint32_t width_, height_;
    std::unique_ptr<Runix::RenderCore::VertexShader> vs_;
    std::unique_ptr<Runix::RenderCore::PixelShader> colourPs_;
    std::unique_ptr<Runix::RenderCore::PixelShader> texturedPs_;
    Runix::RenderCore::VertexDeclaration* declaration_ = nullptr;
};

// The vertex layout of the fixture's declaration: position, ARGB colour, uv.
struct TestVertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
};

// True when every channel is within the tolerance.
bool PixelNear(const Rgba& actual, const Rgba& expected, int tolerance = 3);
std::string PixelText(const Rgba& p);

// A DDS file in memory: uncompressed A8R8G8B8 levels (BGRA bytes each) or
// DXT blocks, as given.
std::vector<uint8_t> MakeDds(uint32_t width, uint32_t height, const char* fourCC,
                             const std::vector<std::vector<uint8_t>>& levels);

} // namespace odytest
