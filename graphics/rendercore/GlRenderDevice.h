#pragma once
// The render device on OpenGL 3.3 core (through libepoxy) in an SDL2 GL
// context on the game window. The notes on how this device keeps the
// results the game code expects (screen orientation, clip-space depth, cull
// winding, half-texel offsets, shader registers) are at the top of
// GlRenderDevice.cpp.
#include "graphics/rendercore/CachedRenderDevice.h"
#include "graphics/rendercore/TextureFiles.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Runix::RenderCore {

struct GlProgramObject;
struct GlDeclarationObject;
struct GlDeviceObject;

// Sanitizer builds only (nothing elsewhere). The GL driver unloads its
// libraries when its display goes, before LeakSanitizer reports at exit; its
// own allocations that it never frees would then show up under no library
// name, and no suppression could set them apart from ours. This keeps every
// driver library loaded now mapped until the process ends (the handles are
// never closed), so the test runs' suppression file (tests/lsan.supp) names
// them. Called once the driver is loaded: by the GL device, and when the game
// window (a GL window, for which SDL loads the driver) has been made.
void KeepGlDriverMapped();

class GlRenderDevice : public CachedRenderDevice {
public:
    // Creates the GL context on params.window and the back buffer. Returns
    // null, with the reason in *error, when no usable context can be made.
    static GlRenderDevice* Create(const DeviceCreateParams& params, std::string* error);
    ~GlRenderDevice() override;

    // Switches the S3TC path off so block-compressed textures are decoded on
    // the CPU as on a driver without the extension (tests use it).
    void SetCompressedTextureSupport(bool enabled) { s3tc_ = enabled && s3tcAvailable_; }
    bool HasCompressedTextureSupport() const { return s3tc_; }
    // The next Present first saves the frame it shows as a PNG at path.
    void RequestScreenshotAtPresent(const std::string& path) { screenshotPath_ = path; }
    // Reads the back buffer as RGBA8 rows, top row first.
    bool ReadBackBuffer(std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height);
    // Reads level 0 (face 0) of a colour texture as RGBA8 rows, top row first.
    bool ReadTexture(Texture* texture, std::vector<uint8_t>* rgba);

    bool Init() override;
    void ReleaseResources() override;
    void PrepareShaders(VertexShader* vs, PixelShader* ps) override;
    // Programs linked so far (one per shader pair drawn with or prepared).
    size_t LinkedProgramCount() const;
    // Draw calls sent to GL so far. Memory draws with nothing changed between
    // them go out as one, at the next change of state or at Present.
    uint64_t IssuedDrawCount() const { return issuedDraws_; }
    const char* GetApiName() const override { return "opengl_3_3"; }
    void* GetNativeDevice() const override { return context_; }
    void GetCaps(RenderCaps* out) override;
    uint32_t GetVideoMemory() const override { return videoMemory_; }
    uint32_t GetShaderLevel() const override { return shaderLevel_; }
    RenderResult BeginScene() override { return kRenderOk; }
    RenderResult EndScene() override { return kRenderOk; }
    RenderResult Present() override;

    void GetDepthSurface(Texture* holder) override;
    void SetDepthSurface(Texture* holder) override;
    void ResolveDepthSurface(Texture*) override {}
    void RestoreDepthSurface(Texture* holder) override;
    void GetRenderTarget(uint32_t index, Texture* holder) override;
    void SetRenderTargetTexture(uint32_t index, Texture* texture) override;
    void SetRenderTargetCubeFace(uint32_t index, Texture* texture, uint32_t face) override;
    void ResolveRenderTarget(uint32_t, Texture*) override {}
    void RestoreRenderTarget(uint32_t index, Texture* holder) override;

    RenderResult SaveBackBuffer(const char* fileName, uint32_t imageFormat) override;
    void GenerateMipLevels(Texture* texture) override;
    bool CreateVertexDeclaration(VertexDeclaration* decl, const VertexElement* elements) override;
    void ReleaseVertexDeclaration(VertexDeclaration* decl) override;
    bool CreateVertexBuffer(VertexBuffer* vb, const void* data, uint32_t count, uint32_t stride,
                            bool isStatic) override;
    void ReleaseVertexBuffer(VertexBuffer* vb) override;
    bool LockVertexBuffer(VertexBuffer* vb, void** data, uint32_t offset, uint32_t size, uint32_t flag) override;
    void UnlockVertexBuffer(VertexBuffer* vb) override;
    bool CreateIndexBuffer(IndexBuffer* ib, const void* data, uint32_t count, uint32_t indexSize,
                           bool isStatic) override;
    void ReleaseIndexBuffer(IndexBuffer* ib) override;
    bool LockIndexBuffer(IndexBuffer* ib, void** data, uint32_t offset, uint32_t size, uint32_t flag) override;
    void UnlockIndexBuffer(IndexBuffer* ib) override;
    bool CreateTextureFromMemory(Texture* texture, uint32_t kind, const void* data, uint32_t size, uint32_t* width,
                                 uint32_t* height, uint32_t* depth, uint32_t* format, uint32_t* mipCount,
                                 uint32_t* flags) override;
    bool LockTexture(Texture* texture, uint32_t level, uint32_t* pitch, void** data, const LockRect* rect,
                     uint32_t flag) override;
    void UnlockTexture(Texture* texture) override;
    bool CreateVertexShader(VertexShader* shader, const void* code, uint32_t size, uint32_t flags) override;
    void ReleaseVertexShader(VertexShader* shader) override;
    bool CreatePixelShader(PixelShader* shader, const void* code, uint32_t size, uint32_t flags) override;
    void ReleasePixelShader(PixelShader* shader) override;
    bool CopyBackBufferToTexture(Texture* texture) override;
    bool CopyDepthSurfaceToTexture(Texture* texture) override;
    bool CopyTextureSurface(Texture* destination, Texture* source) override;
    RenderResult SaveTextureToFile(const char* fileName, Texture* texture, uint32_t imageFormat) override;

protected:
    bool HasDriver() const override { return context_ != nullptr; }
    void NativeApplyRenderState(uint32_t state, uint32_t raw) override;
    void NativeBindDeclaration(VertexDeclaration* decl) override;
    void NativeBindStream(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) override;
    void NativeBindIndexBuffer(IndexBuffer* ib) override;
    void NativeBindTexture(uint32_t sampler, Texture* texture) override;
    void NativeSetSamplerState(uint32_t sampler, uint32_t word, uint32_t value) override;
    void NativeBindVertexShader(VertexShader* shader) override;
    void NativeBindPixelShader(PixelShader* shader) override;
    RenderResult NativeDraw(const NativeDrawCall& call) override;
    RenderResult NativeDrawFromMemory(uint32_t type, uint32_t count, const void* data, uint32_t stride) override;
    RenderResult NativeClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;
    void NativeSetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void NativeSetScissor(bool enable, int32_t l, int32_t t, int32_t r, int32_t b) override;
    RenderResult NativeCooperativeLevel() override { return kRenderOk; }
    bool NativeReset(const DisplaySettings& settings) override;
    bool NativeCreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height, uint32_t* depth,
                             uint32_t format, uint32_t* mipCount, uint32_t pool) override;
    bool NativeCreateRenderTarget(Texture* texture, uint32_t w, uint32_t h, uint32_t format, bool cube) override;
    bool NativeCreateDepthSurface(Texture* texture, uint32_t w, uint32_t h, uint32_t format) override;
    void NativeReleaseTexture(Texture* texture) override;

public:
    // A bound surface: a level-0 image of a GL texture (a cube face or 2D).
    struct Surface {
        uint32_t texture = 0;
        uint32_t target = 0; // GL_TEXTURE_2D or a cube face
        uint32_t width = 0, height = 0;
        bool hasStencil = false;
        bool operator==(const Surface& o) const { return texture == o.texture && target == o.target; }
    };

private:
    GlRenderDevice() = default;
    bool Setup(const DeviceCreateParams& params, std::string* error);
    bool CreateTextureFromImage(Texture* texture, uint32_t kind, const DecodedImage& image, uint32_t* width,
                                uint32_t* height, uint32_t* depth, uint32_t* format, uint32_t* mipCount,
                                uint32_t* flags);
    bool CreateBackBuffer(std::string* error);
    void ApplyFramebuffer();
    GlProgramObject* CurrentProgram();
    void UploadProgramState(GlProgramObject* program);
    // Binds the program, target, constants and vertex pointers for a draw.
    // *startShift (when given) gets the vertices the draw starts further on
    // (see SetupAttributes).
    GlProgramObject* PrepareDraw(uint32_t instanceCount, uint32_t* startShift);
    // Sends the waiting memory draw, if any. Called before anything that
    // changes GL state the draw uses or reads what it draws.
    void FlushDraws();
    // Sets the vertex pointers up and returns the vertices every per-vertex
    // stream starts into its pool, which the draw adds to its start.
    uint32_t SetupAttributes(uint32_t instanceCount);
    bool BindVolatileSurface(Texture* texture, Surface* out) const;
    void PaceFrame();
    void ReleasePrograms(uint32_t shaderId);
    void ForgetBuffer(uint32_t id);
    // Spare render targets (see NativeReleaseTexture).
    bool KeepSpareTarget(GlDeviceObject* object);
    GlDeviceObject* TakeSpareTarget(uint32_t target, uint32_t format, uint32_t w, uint32_t h);
    void ReleaseSpareTargets();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool glReady_ = false; // GL 3.3 entry points are there
    DeviceCreateParams params_;
    uint32_t shaderLevel_ = 0;
    uint32_t videoMemory_ = 0;
    bool s3tcAvailable_ = false;
    bool s3tc_ = false;
    bool anisotropy_ = false;
    float maxAnisotropy_ = 1.0f;
    bool mirrorOnce_ = false;
    bool headless_ = false;
    bool swapIntervalSet_ = false;
    uint32_t refreshRate_ = 60;
    std::chrono::steady_clock::time_point lastPresent_{};
    int32_t maxTextureSize_ = 2048;

    // The back buffer: an off-screen colour and depth pair that Present copies
    // to the window (see the orientation notes).
    uint32_t backColour_ = 0;
    uint32_t backDepth_ = 0;
    uint32_t fbo_ = 0;
    uint32_t readFbo_ = 0;
    uint32_t drawFbo_ = 0;
    Surface colour_[4];
    Surface depth_;
    Surface attachedColour_[4];
    Surface attachedDepth_;
    bool framebufferDirty_ = true;

    uint32_t emptyVao_ = 0;
    // Memory draws stream through a ring of buffers, each written from its
    // start to its end and then left to the draws that read it; a buffer is
    // written again only once the fence set when it was left has passed.
    struct StreamBuffer {
        uint32_t id = 0;
        size_t capacity = 0;
        void* fence = nullptr; // GLsync, set when the buffer was left
    };
    std::vector<StreamBuffer> streamRing_;
    size_t streamCurrent_ = 0;
    size_t streamOffset_ = 0;
    // Makes room for bytes at the given stride in the current stream buffer,
    // moving to the next one when it is full, and returns where they go.
    size_t ReserveStream(size_t bytes, size_t stride);
    struct StreamBinding {
        uint32_t buffer = 0;
        uint32_t offset = 0;
        uint32_t stride = 0;
        uint32_t shift = 0; // vertices into a pool where the bound buffer starts
        const void* object = nullptr; // the GlDeviceBuffer bound (null for the stream ring)
    } streams_[4];
    // Static vertex buffers of up to 256 KiB live in a few shared GL buffers (pools)
    // at a whole vertex of their stride. Objects drawn one after another from
    // their own buffers then keep the vertex pointers as they are and only
    // start at another vertex: a software driver sets its vertex fetch up
    // anew whenever a pointer moves, which cost more than the draw itself.
    struct VertexPool {
        uint32_t id = 0;
        std::map<size_t, size_t> free; // free ranges, offset to bytes, none adjacent
    };
    std::vector<VertexPool> vertexPools_;
    bool PoolAllocate(size_t bytes, size_t stride, uint32_t* id, size_t* base);
    void PoolFree(uint32_t id, size_t base, size_t bytes);
    // Render targets given back, kept for the next one of the same size and
    // format: objects that make a target for a few seconds of their life (a
    // debris piece's silhouette) would otherwise have the driver allocate,
    // clear to zero and free a 512-square texture each time.
    std::vector<GlDeviceObject*> spareTargets_;
    size_t spareTargetBytes_ = 0;
    uint32_t indexBuffer_ = 0;
    uint32_t indexSize_ = 2;
    GlDeclarationObject* declaration_ = nullptr;
    std::set<GlDeclarationObject*> declarations_;
    std::string screenshotPath_;

    uint32_t samplers_[kPixelSamplerCount + kVertexSamplerCount] = {};
    SamplerDesc samplerDescs_[kPixelSamplerCount + kVertexSamplerCount];
    uint32_t unitTargets_[kPixelSamplerCount + kVertexSamplerCount] = {};
    uint32_t unitTextures_[kPixelSamplerCount + kVertexSamplerCount] = {}; // as bound in GL

    uint32_t vertexShader_ = 0;
    uint32_t pixelShader_ = 0;
    std::map<std::pair<uint32_t, uint32_t>, GlProgramObject*> programs_;
    GlProgramObject* boundProgram_ = nullptr;

    // Memory draws joined into one, not yet sent (see NativeDrawFromMemory).
    struct PendingDraw {
        std::vector<uint8_t> vertices;
        uint32_t type = 0;
        uint32_t primitives = 0;
        uint32_t stride = 0;
        size_t offset = 0; // in the current stream buffer, reserved for the joined draw
        GlDeclarationObject* declaration = nullptr;
        GlProgramObject* program = nullptr;
        uint64_t vsGeneration = 0, psGeneration = 0;
    } pending_;
    uint64_t issuedDraws_ = 0;
    // Viewport and scissor as last given to GL.
    int32_t glViewport_[4] = {};
    int32_t glScissor_[4] = {};
    bool viewportSet_ = false;
    bool scissorSet_ = false;
    bool scissorEnabled_ = false;
};

} // namespace Runix::RenderCore
