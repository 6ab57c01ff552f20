/*
 * Public calls are first checked against or recorded in members here, and the pure virtual hooks
 * then carry the work to a concrete driver. Shaders, viewport, scissor and constants have
 * device-wide shadow copies, so a draw depends on whatever the earlier setters left behind.
 * Binding goes through the Bind*Cached helpers, which share one state cache keyed on native object
 * pointers. That cache is only correct while it mirrors the driver, so freeing a native object or
 * resetting the device has to be matched by ForgetNative or ResetStateCache. Driver work belongs
 * between Init and ReleaseResources.
 */
#pragma once
// The device logic that does not depend on the graphics interface: the state
// and sampler caches, the current shader pair, the shader constant register
// files, primitive counting for draws, the render-target stack, the
// volatile-resource registry and the lost-device test and reset. The GL and
// null devices implement the Native* hooks.
#include "graphics/rendercore/RenderDevice.h"

#include <map>
#include <memory>

namespace Runix::RenderCore {

// One registered video-memory-only resource and what is needed to make it again.
struct VolatileResourceRecord {
    // Non-owning, and the same kind of pointer that keys the registry, so a resource can have at
    // most one record. The resource must outlive its record.
    Resource* resource = nullptr;
    uint32_t recordKind = 0;  // 0 texture from CreateTexture, 3 render target, 4 depth surface
    int32_t textureKind = -1; // -1 for render targets and depth surfaces
    uint32_t reserved[2] = {0, 0};
    uint32_t width = 0, height = 0, format = 0, depth = 0, mipCount = 0, pool = 0, flags = 0;
    uint8_t cube = 0;
};

// Register files per shader stage (vec4 float registers, ivec4 int registers, bools).
constexpr uint32_t kFloatRegisterCount = 256;
constexpr uint32_t kIntRegisterCount = 16;
constexpr uint32_t kBoolRegisterCount = 16;
struct ConstantRegisters {
    float floats[kFloatRegisterCount][4] = {};
    int32_t ints[kIntRegisterCount][4] = {};
    // Stored as 32-bit integers although SetConstantBool receives bytes, so values have to be
    // widened one by one and cannot be block-copied.
    int32_t bools[kBoolRegisterCount] = {};
    // An exclusive bound: 0 means no float register has been written, and 256 is the full file.
    uint32_t floatHighWater = 0; // registers below this have been written
    // Starts at 1 while the per-register and per-kind stamps start at 0. A reader that remembers
    // the last generation it saw can start from 0, find the file newer, and afterwards pick out
    // just the registers whose stamp is greater than its remembered value.
    uint64_t generation = 1;     // bumped on every change
    uint64_t floatGeneration[kFloatRegisterCount] = {}; // generation of each float register's last write
    uint64_t intGeneration = 0;  // generation of the last change to the ints
    uint64_t boolGeneration = 0; // and to the bools
};

// Native draw request after the engine-side work is done.
struct NativeDrawCall {
    uint32_t primitiveType = 0;
    // Counts primitives, not vertices or indices, so a count given to a draw in elements has to be
    // converted before it is stored here.
    uint32_t primitiveCount = 0;
    uint32_t startVertex = 0;
    uint32_t vertexCount = 0;
    bool indexed = false;
    uint32_t startIndex = 0;
    int32_t baseVertex = 0;
    uint32_t instanceCount = 0; // 0 = not instanced; stream 1 then holds per-instance data
};

// With four vertex samplers the range is 257 to 260, which cannot collide with sixteen pixel
// samplers counted from 0. One number therefore identifies both the stage and the slot.
constexpr uint32_t kVertexSamplerBase = 257; // sampler number of vertex sampler 0
constexpr uint32_t kVertexSamplerCount = 4;
constexpr uint32_t kPixelSamplerCount = 16;

class CachedRenderDevice : public RenderDevice {
public:
    // The hooks are pure virtual in this class, so neither the constructor nor the destructor may
    // reach them, even through a helper: the derived part does not exist at that point.
    CachedRenderDevice();
    ~CachedRenderDevice() override;

    // Static, so a count can be worked out from the arguments alone, with no device or driver.
    static uint32_t PrimitiveCount(uint32_t primitiveType, uint32_t n);

    bool Init() override;
    void ReleaseResources() override;
    // Hands out a copy, so later changes to the display settings do not reach the caller's
    // structure. The pointer is dereferenced without a check and must not be null.
    void GetDisplaySettings(DisplaySettings* out) const override { *out = display_; }
    bool SetDisplaySettings(const DisplaySettings& settings) override;

    void PushRenderTargets(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* depth) override;
    void PopRenderTargets(bool resolve) override;
    RenderResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;

    RenderResult Draw(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex, uint32_t vertexCount,
                      IndexBuffer* ib, uint32_t startIndex, uint32_t count) override;
    RenderResult DrawGeometry(VertexDeclaration* decl, Geometry* geometry) override;
    RenderResult DrawStreams(VertexDeclaration* decl, uint32_t streamCount, const uint32_t* offsets,
                             VertexBuffer* const* buffers, uint32_t startVertex, uint32_t vertexCount,
                             IndexBuffer* ib, uint32_t startIndex, uint32_t count) override;
    // An instanceCount of 0 passed through to NativeDrawCall would mean an ordinary draw, not an
    // empty one.
    RenderResult DrawStreamsInstanced(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex,
                                      uint32_t vertexCount, IndexBuffer* ib, uint32_t startIndex, uint32_t count,
                                      VertexBuffer* instances, uint32_t instanceOffset, uint32_t instanceStride,
                                      uint32_t instanceCount) override;
    RenderResult DrawGeometryInstanced(VertexDeclaration* decl, Geometry* geometry, VertexBuffer* instances) override;
    // Takes a primitive count directly, as its native hook does, so no conversion through
    // PrimitiveCount is needed, unlike draws that give a vertex or index count.
    RenderResult DrawFromMemory(VertexDeclaration* decl, uint32_t primitiveType, uint32_t primitiveCount,
                                const void* vertices, uint32_t stride, uint32_t unused) override;

    void GetRenderState(uint32_t state, uint32_t* value) override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    void GetRenderStateRaw(uint32_t state, uint32_t* value) override;
    void SetRenderStateRaw(uint32_t state, uint32_t value) override;
    void GetViewport(float* out4) override;
    void SetViewport(float x, float y, float width, float height) override;
    void GetScissorRect(float* out4) override;
    void SetScissorRect(float x, float y, float width, float height) override;

    // Answers from the shadow copy without asking the driver, so it is only as current as the last
    // setter that updated current_.
    VertexShader* GetVertexShader() const override { return current_.vertexShader; }
    void SetVertexShader(VertexShader* shader) override;
    void ClearVertexShader() override;
    PixelShader* GetPixelShader() const override { return current_.pixelShader; }
    void SetPixelShader(PixelShader* shader) override;
    void ClearPixelShader() override;
    void GetShaders(ShaderPair* out) const override { *out = current_; }
    // Forwards to SetShaders so that both ways of setting a pair follow one path.
    void SetShaderPair(const ShaderPair& pair) override { SetShaders(pair.vertexShader, pair.pixelShader); }
    void SetShaders(VertexShader* vs, PixelShader* ps) override;
    void ClearShaders() override;

    void SetShaderTexture(Shader* shader, const char* name, const TextureSampler* sampler, uint32_t* handle,
                          int32_t* samplerNumber) override;
    void SetShaderMatrix(Shader* shader, const char* name, const float* m16, uint32_t* handle) override;
    void SetShaderVector(Shader* shader, const char* name, const float* v4, uint32_t* handle) override;
    void SetShaderFloat(Shader* shader, const char* name, float value, uint32_t* handle) override;
    void SetShaderInt(Shader* shader, const char* name, int32_t value, uint32_t* handle) override;
    void SetShaderBool(Shader* shader, const char* name, uint8_t value, uint32_t* handle) override;

    void SetTexture(uint32_t stage, uint32_t sampler, Texture* texture, const SamplerDesc& desc) override;
    // Sixteen floats fill four vec4 registers, so the last start that fits is 252, covering
    // registers 252 to 255.
    void SetConstantMatrix(uint32_t stage, uint32_t firstRegister, const float* m16) override;
    void SetConstantVector(uint32_t stage, uint32_t firstRegister, const float* v4) override;
    void SetConstantFloats(uint32_t stage, uint32_t firstRegister, const float* values, uint32_t count) override;
    void SetConstantInts(uint32_t stage, uint32_t firstRegister, const int32_t* values, uint32_t count) override;
    void SetConstantScalars(uint32_t stage, const uint32_t* registers, const float* values,
                            uint32_t count) override;
    void SetConstantBool(uint32_t stage, uint32_t reg, const uint8_t* values, uint32_t count) override;

    bool TestAndReset(OnDeviceLostFunc* lost, OnDeviceResetFunc* reset) override;
    void ReleaseVolatileResources() override;
    void RestoreVolatileResources() override;
    // Accepts the call and ignores its argument; no state changes.
    void Unused70(uint32_t) override {}

    // Most properties are passed by pointer, so the values can be adjusted for the caller. The
    // format is a pointer here but a plain value in NativeCreateTexture, so it must be settled
    // before the hook runs, and flags does not reach the hook at all.
    bool CreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height, uint32_t* depth,
                       uint32_t* format, uint32_t* mipCount, uint32_t* pool, uint32_t* flags) override;
    void ReleaseTexture(Texture* texture) override;
    uint32_t GetTexelOffset(Texture* texture, uint32_t x, uint32_t y, uint32_t pitch, uint32_t level) override;
    bool CopyTexturePixels(Texture* destination, Texture* source) override;
    bool CreateDepthSurface(Texture* texture, uint32_t width, uint32_t height, uint32_t format, uint32_t* pool,
                            uint32_t* flags) override;
    bool CreateRenderTargetTexture(Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t* pool, uint32_t* flags, bool cube) override;

    // Inspection (tests and diagnostics).
    const ConstantRegisters& Registers(uint32_t stage) const { return registers_[stage ? 1 : 0]; }
    // A live reference, not a snapshot: registering or releasing resources while iterating over it
    // can invalidate the iterator in use.
    const std::map<Resource*, VolatileResourceRecord>& VolatileRegistry() const { return volatile_; }
    bool IsCacheEnabled() const { return cacheEnabled_ != 0; }

protected:
    // Shared by TestAndReset and SetDisplaySettings.
    bool ResetWithSettings(const DisplaySettings& settings, OnDeviceLostFunc* lost, OnDeviceResetFunc* reset);
    // Cached entries left over from before a device reset would make later binds look redundant
    // and be skipped, although the device no longer holds that state.
    void ResetStateCache();
    void BindSampler(uint32_t samplerNumber, Texture* texture, const SamplerDesc& desc);
    // The cache slot for a stream holds only a pointer, so a change of offset or stride on the
    // same buffer cannot be detected from the slot.
    void BindStreamCached(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride);
    void BindDeclarationCached(VertexDeclaration* decl);
    void BindIndexBufferCached(IndexBuffer* ib);
    void RegisterVolatile(const VolatileResourceRecord& record);
    // Drops every cache entry that refers to a native object about to be
    // freed, so a new object later allocated at the same address is bound.
    void ForgetNative(const void* native);
    // An out-of-range state gives 0, which the caller cannot tell apart from a state whose value
    // is really 0.
    uint32_t CurrentRenderStateRaw(uint32_t state) const { return state < kRenderStateCount ? rawStates_[state] : 0; }

    virtual bool HasDriver() const = 0;
    virtual void NativeApplyRenderState(uint32_t state, uint32_t rawValue) = 0;
    virtual void NativeBindDeclaration(VertexDeclaration* decl) = 0;
    virtual void NativeBindStream(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) = 0;
    virtual void NativeBindIndexBuffer(IndexBuffer* ib) = 0;
    virtual void NativeBindTexture(uint32_t samplerNumber, Texture* texture) = 0;
    // Works on one word at a time, matching SamplerCache::words, so a sampler that differs in a
    // single word need not have all of them sent again.
    virtual void NativeSetSamplerState(uint32_t samplerNumber, uint32_t word, uint32_t value) = 0;
    virtual void NativeBindVertexShader(VertexShader* shader) = 0;
    virtual void NativeBindPixelShader(PixelShader* shader) = 0;
    virtual RenderResult NativeDraw(const NativeDrawCall& call) = 0;
    virtual RenderResult NativeDrawFromMemory(uint32_t primitiveType, uint32_t primitiveCount, const void* data,
                                              uint32_t stride) = 0;
    virtual RenderResult NativeClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;
    // Takes integers while SetViewport takes floats, so the conversion has to be done before this
    // call.
    virtual void NativeSetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Takes edges, not an origin and size: x 10 with width 100 becomes left 10 and right 110 in
    // the same units.
    virtual void NativeSetScissor(bool enable, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual RenderResult NativeCooperativeLevel() = 0;
    virtual bool NativeReset(const DisplaySettings& settings) = 0;
    virtual bool NativeCreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height,
                                     uint32_t* depth, uint32_t format, uint32_t* mipCount, uint32_t pool) = 0;
    virtual bool NativeCreateRenderTarget(Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                                          bool cube) = 0;
    virtual bool NativeCreateDepthSurface(Texture* texture, uint32_t width, uint32_t height, uint32_t format) = 0;
    virtual void NativeReleaseTexture(Texture* texture) = 0;

    DisplaySettings display_;
    ShaderPair current_;
    // One file per shader stage. Registers() maps stage 0 to the first and every nonzero stage to
    // the second, so it cannot index out of bounds.
    ConstantRegisters registers_[2];
    float viewport_[4] = {0, 0, 0, 0};
    float scissor_[4] = {0, 0, 0, 0};

private:
    // Starts as a null texture with all words zero. The pointer is kept for comparison and owns
    // nothing.
    struct SamplerCache {
        void* texture = nullptr;
        uint32_t words[kSamplerWordCount] = {};
    };
    struct StateCache {
        void* declaration = nullptr;
        void* streams[4] = {};
        void* indexBuffer = nullptr;
        SamplerCache vertexSamplers[kVertexSamplerCount];
        SamplerCache pixelSamplers[kPixelSamplerCount];
        uint32_t states[kRenderStateCount] = {};
        uint8_t dirty[kRenderStateCount] = {};
    };
    SamplerCache* SamplerEntry(uint32_t samplerNumber);
    // Receives no declaration or vertex buffer, so the caller must have bound both before calling
    // it.
    RenderResult DrawBound(uint32_t primitiveType, uint32_t startVertex, uint32_t vertexCount, IndexBuffer* ib,
                           uint32_t startIndex, uint32_t count, uint32_t instanceCount, bool baseVertexZero);
    void WriteFloats(uint32_t stage, uint32_t firstRegister, const float* values, uint32_t count);

    StateCache cache_;
    // Starts at 0, so IsCacheEnabled reports false until something turns the cache on.
    uint8_t cacheEnabled_ = 0;
    // Kept outside cache_, so clearing the cache leaves the values read by CurrentRenderStateRaw
    // intact.
    uint32_t rawStates_[kRenderStateCount] = {};
    // Ordered by pointer address, so a walk over it does not follow creation order, and nothing
    // may rely on one resource being handled before another.
    std::map<Resource*, VolatileResourceRecord> volatile_;
    // Render-target stack: the targets last pushed and the holders of the saved ones.
    Texture* pushed_[5] = {};
    // These own their Texture objects, while pushed_ merely points at the caller's. There is one
    // holder per colour slot plus one for depth, so the members keep a single saved set, not one
    // for each level of nesting.
    std::unique_ptr<Texture> colourHolders_[4];
    std::unique_ptr<Texture> depthHolder_;
    bool initialised_ = false;
};

} // namespace Runix::RenderCore
