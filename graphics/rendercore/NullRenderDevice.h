#pragma once
// A render device with no pixels. It keeps every engine-side behaviour of the
// device (caches, registers, resources, the volatile registry) and records
// each call it would have made to a graphics interface, so tests can check
// what reaches the driver. It can be told to report the device as lost or as
// lost-but-resettable, which drives the lost-device paths. For tests and runs
// that need no pictures only; start-up uses the GL device.
#include "graphics/rendercore/CachedRenderDevice.h"

#include <string>
#include <vector>

namespace Runix::RenderCore {

class NullRenderDevice : public CachedRenderDevice {
public:
    enum class Status { Ok, Lost, NotReset, DriverError };

    explicit NullRenderDevice(uint32_t width = 640, uint32_t height = 480);
    ~NullRenderDevice() override;

    // What the device reports: Present and the cooperative-level test use it.
    void SetStatus(Status status) { status_ = status; }
    Status GetStatus() const { return status_; }
    // Whether the next native reset succeeds; a successful reset sets Ok.
    void SetResetSucceeds(bool ok) { resetSucceeds_ = ok; }
    // Makes the device act as one without a driver (creation failed).
    void SetHasDriver(bool has) { hasDriver_ = has; }

    // Native calls made since the last ClearCalls, e.g. "RenderState 3 1".
    const std::vector<std::string>& Calls() const { return calls_; }
    // Recording can be switched off for runs that only need the device to exist.
    void SetRecording(bool on) { recording_ = on; }
    void ClearCalls() { calls_.clear(); }
    size_t CountCalls(const std::string& prefix) const;
    uint32_t ResetCount() const { return resetCount_; }

    bool Init() override;
    void ReleaseResources() override;
    const char* GetApiName() const override { return "null"; }
    void* GetNativeDevice() const override { return nullptr; }
    void GetCaps(RenderCaps* out) override;
    uint32_t GetVideoMemory() const override { return 0; }
    uint32_t GetShaderLevel() const override { return kShaderLevel3; }
    RenderResult BeginScene() override;
    RenderResult EndScene() override;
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
    // The texture bound as colour target index, or null for the back buffer / none.
    void* CurrentTarget(uint32_t index) const { return index < 4 ? targets_[index] : nullptr; }
    void* CurrentDepth() const { return depth_; }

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
    bool HasDriver() const override { return hasDriver_; }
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
    RenderResult NativeCooperativeLevel() override;
    bool NativeReset(const DisplaySettings& settings) override;
    bool NativeCreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height, uint32_t* depth,
                             uint32_t format, uint32_t* mipCount, uint32_t pool) override;
    bool NativeCreateRenderTarget(Texture* texture, uint32_t w, uint32_t h, uint32_t format, bool cube) override;
    bool NativeCreateDepthSurface(Texture* texture, uint32_t w, uint32_t h, uint32_t format) override;
    void NativeReleaseTexture(Texture* texture) override;

private:
    // Long runs keep only the latest calls. The line is made only while
    // recording: the game's headless runs draw without it, every frame.
    template <class MakeLine>
    void Log(MakeLine makeLine) {
        if (!recording_) return;
        if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
        calls_.push_back(makeLine());
    }
    static constexpr size_t kMaxCalls = 65536;
    bool recording_ = true;

    Status status_ = Status::Ok;
    bool resetSucceeds_ = true;
    bool hasDriver_ = true;
    uint32_t resetCount_ = 0;
    std::vector<std::string> calls_;
    void* targets_[4] = {};
    void* depth_ = nullptr;
};

} // namespace Runix::RenderCore
