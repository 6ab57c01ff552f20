/*
 * Defines the interface between engine resources and the graphics API, together with the small
 * base that implementations share. A resource passes itself to a Create call, the device attaches
 * the native object, and the matching Release call takes it back while the resource still holds
 * its description. The base owns the table in which live resources register and the cache that
 * hands out vertex declarations; both are gone after ReleaseResources, so their getters can return
 * null. One device is published for the whole process with SetRenderDevice, and this has to happen
 * before resources are created, since their Create methods fail without it.
 */
#pragma once
// The engine's abstract render device. Every operation the renderer, the
// platform layer and game code need of the graphics interface goes through
// it; the operations are listed in their fixed slot order (0..98).
//
// Implementations: GlRenderDevice (OpenGL 3.3 core in an SDL GL context) and
// NullRenderDevice (no pixels; for tests and runs that need none). Both share
// the caching and lost-device logic of CachedRenderDevice.
#include "graphics/rendercore/RenderTypes.h"
#include "graphics/rendercore/Resources.h"

#include <cstdint>

namespace Runix::RenderCore {

// Operations that came after slot 98 stand behind it, which leaves the numbered slots where they
// are. A virtual method inserted further up would shift all slots after it.
class RenderDevice {
public:
    class OnDeviceLostFunc {
    public:
        virtual ~OnDeviceLostFunc() = default;
        virtual int32_t OnLost() = 0;
    };
    class OnDeviceResetFunc {
    public:
        virtual ~OnDeviceResetFunc() = default;
        virtual int32_t OnReset() = 0;
    };

    // Allocates both tables, so they already exist when a derived constructor or Init runs.
    RenderDevice();
    // 0
    virtual ~RenderDevice();
    // 1
    virtual bool Init() = 0;
    // 2: the base part deletes the resource table and the declaration cache.
    virtual void ReleaseResources();
    // 3..9
    virtual const char* GetApiName() const = 0;
    virtual void* GetNativeDevice() const = 0;
    virtual void GetCaps(RenderCaps* out) = 0;
    virtual uint32_t GetVideoMemory() const = 0;
    virtual uint32_t GetShaderLevel() const = 0;
    virtual void GetDisplaySettings(DisplaySettings* out) const = 0;
    virtual bool SetDisplaySettings(const DisplaySettings& settings) = 0;
    // 10..15
    virtual RenderResult BeginScene() = 0;
    virtual RenderResult EndScene() = 0;
    virtual void PushRenderTargets(Texture* target0, Texture* target1, Texture* target2, Texture* target3,
                                   Texture* depth) = 0;
    virtual void PopRenderTargets(bool resolve) = 0;
    virtual RenderResult Present() = 0;
    // flags combines the kClear bits: colour and depth together are 1 | 2 = 3.
    virtual RenderResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;
    // 16..21
    virtual RenderResult Draw(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex, uint32_t vertexCount,
                              IndexBuffer* ib, uint32_t startIndex, uint32_t count) = 0;
    virtual RenderResult DrawGeometry(VertexDeclaration* decl, Geometry* geometry) = 0;
    virtual RenderResult DrawStreams(VertexDeclaration* decl, uint32_t streamCount, const uint32_t* offsets,
                                     VertexBuffer* const* buffers, uint32_t startVertex, uint32_t vertexCount,
                                     IndexBuffer* ib, uint32_t startIndex, uint32_t count) = 0;
    virtual RenderResult DrawStreamsInstanced(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex,
                                              uint32_t vertexCount, IndexBuffer* ib, uint32_t startIndex,
                                              uint32_t count, VertexBuffer* instances, uint32_t instanceOffset,
                                              uint32_t instanceStride, uint32_t instanceCount) = 0;
    virtual RenderResult DrawGeometryInstanced(VertexDeclaration* decl, Geometry* geometry,
                                               VertexBuffer* instances) = 0;
    virtual RenderResult DrawFromMemory(VertexDeclaration* decl, uint32_t primitiveType, uint32_t primitiveCount,
                                        const void* vertices, uint32_t stride, uint32_t unused) = 0;
    // 22..29
    virtual void GetRenderState(uint32_t state, uint32_t* value) = 0;
    // Takes engine numbering, not native values: setting kRsZFunc to kCmpLessEqual arrives as
    // state 4 with value 3, and the implementation converts it.
    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual void GetRenderStateRaw(uint32_t state, uint32_t* value) = 0;
    virtual void SetRenderStateRaw(uint32_t state, uint32_t value) = 0;
    virtual void GetViewport(float* out4) = 0;
    virtual void SetViewport(float x, float y, float width, float height) = 0;
    virtual void GetScissorRect(float* out4) = 0;
    virtual void SetScissorRect(float x, float y, float width, float height) = 0;
    // 30..38: surface holders are engine Texture objects holding a reference.
    virtual void GetDepthSurface(Texture* holder) = 0;
    virtual void SetDepthSurface(Texture* holder) = 0;
    virtual void ResolveDepthSurface(Texture* holder) = 0;
    virtual void RestoreDepthSurface(Texture* holder) = 0;
    virtual void GetRenderTarget(uint32_t index, Texture* holder) = 0;
    virtual void SetRenderTargetTexture(uint32_t index, Texture* texture) = 0;
    virtual void SetRenderTargetCubeFace(uint32_t index, Texture* texture, uint32_t face) = 0;
    virtual void ResolveRenderTarget(uint32_t index, Texture* holder) = 0;
    virtual void RestoreRenderTarget(uint32_t index, Texture* holder) = 0;
    // 39..42: implemented here.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexElement* elements, uint32_t count);
    // Each call needs its own EndShaderOverride. The calls are counted, so after two begins and
    // one end IsShaderOverrideActive still returns true.
    virtual void BeginShaderOverride(const ShaderPair& pair);
    virtual void EndShaderOverride();
    virtual bool IsShaderOverrideActive() const;
    // 43..52
    virtual VertexShader* GetVertexShader() const = 0;
    virtual void SetVertexShader(VertexShader* shader) = 0;
    virtual void ClearVertexShader() = 0;
    virtual PixelShader* GetPixelShader() const = 0;
    virtual void SetPixelShader(PixelShader* shader) = 0;
    virtual void ClearPixelShader() = 0;
    virtual void GetShaders(ShaderPair* out) const = 0;
    virtual void SetShaderPair(const ShaderPair& pair) = 0;
    // Either pointer may be null, as ShaderProgram::Bind passes its two shaders on without a
    // check.
    virtual void SetShaders(VertexShader* vs, PixelShader* ps) = 0;
    virtual void ClearShaders() = 0;
    // 53..58: constants by name through the shader's constant table.
    virtual void SetShaderTexture(Shader* shader, const char* name, const TextureSampler* sampler,
                                  uint32_t* handle, int32_t* samplerNumber) = 0;
    virtual void SetShaderMatrix(Shader* shader, const char* name, const float* m16, uint32_t* handle) = 0;
    virtual void SetShaderVector(Shader* shader, const char* name, const float* v4, uint32_t* handle) = 0;
    virtual void SetShaderFloat(Shader* shader, const char* name, float value, uint32_t* handle) = 0;
    virtual void SetShaderInt(Shader* shader, const char* name, int32_t value, uint32_t* handle) = 0;
    virtual void SetShaderBool(Shader* shader, const char* name, uint8_t value, uint32_t* handle) = 0;
    // 59..64: stage 0 = vertex shader, 1 = pixel shader.
    virtual void SetTexture(uint32_t stage, uint32_t sampler, Texture* texture, const SamplerDesc& desc) = 0;
    virtual void SetConstantMatrix(uint32_t stage, uint32_t firstRegister, const float* m16) = 0;
    virtual void SetConstantVector(uint32_t stage, uint32_t firstRegister, const float* v4) = 0;
    // count is in single floats, not in registers of four: SetConstantScalars passes 1 to set just
    // the x of a register.
    virtual void SetConstantFloats(uint32_t stage, uint32_t firstRegister, const float* values, uint32_t count) = 0;
    virtual void SetConstantInts(uint32_t stage, uint32_t firstRegister, const int32_t* values, uint32_t count) = 0;
    virtual void SetConstantBool(uint32_t stage, uint32_t reg, const uint8_t* values, uint32_t count) = 0;
    // 65..67: lost device.
    virtual bool TestAndReset(OnDeviceLostFunc* lost, OnDeviceResetFunc* reset) = 0;
    virtual void ReleaseVolatileResources() = 0;
    virtual void RestoreVolatileResources() = 0;
    // 68..70
    virtual RenderResult SaveBackBuffer(const char* fileName, uint32_t imageFormat) = 0;
    virtual void GenerateMipLevels(Texture* texture) = 0;
    virtual void Unused70(uint32_t) = 0;
    // 71..80
    virtual bool CreateVertexDeclaration(VertexDeclaration* decl, const VertexElement* elements) = 0;
    // VertexDeclaration::Release calls this on the device that created the declaration and clears
    // the native handle only afterwards, so the handle can still be read here.
    virtual void ReleaseVertexDeclaration(VertexDeclaration* decl) = 0;
    // An implementation must work from the arguments: VertexBuffer::Create stores count and stride
    // in the buffer only after this succeeds. data can be null, because Create passes it on
    // unchecked.
    virtual bool CreateVertexBuffer(VertexBuffer* vb, const void* data, uint32_t count, uint32_t stride,
                                    bool isStatic) = 0;
    virtual void ReleaseVertexBuffer(VertexBuffer* vb) = 0;
    virtual bool LockVertexBuffer(VertexBuffer* vb, void** data, uint32_t offset, uint32_t size,
                                  uint32_t lockFlag) = 0;
    virtual void UnlockVertexBuffer(VertexBuffer* vb) = 0;
    // IndexBuffer::Create passes an indexSize of either 2 or 4 bytes, and stores it in the buffer
    // only after success.
    virtual bool CreateIndexBuffer(IndexBuffer* ib, const void* data, uint32_t count, uint32_t indexSize,
                                   bool isStatic) = 0;
    virtual void ReleaseIndexBuffer(IndexBuffer* ib) = 0;
    virtual bool LockIndexBuffer(IndexBuffer* ib, void** data, uint32_t offset, uint32_t size,
                                 uint32_t lockFlag) = 0;
    virtual void UnlockIndexBuffer(IndexBuffer* ib) = 0;
    // 81..90
    virtual bool CreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height, uint32_t* depth,
                               uint32_t* format, uint32_t* mipCount, uint32_t* pool, uint32_t* flags) = 0;
    // The pointers are how results come back. Texture::CreateFromMemory sends width, height, depth
    // and format as 0, while mipCount and flags carry its request; it then stores whatever the
    // device left in them. There is no pool argument because the caller records kPoolManaged
    // itself.
    virtual bool CreateTextureFromMemory(Texture* texture, uint32_t kind, const void* data, uint32_t size,
                                         uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* format,
                                         uint32_t* mipCount, uint32_t* flags) = 0;
    // Must accept a texture without a native object. The Texture destructor calls this once more
    // after Release, so a valid, unlocked texture being destroyed arrives twice, the second time
    // with its handle already null.
    virtual void ReleaseTexture(Texture* texture) = 0;
    // A null rect is normal, since Texture::Lock passes one. It also starts pitch and data at 0
    // and null, so a failing implementation may leave them untouched.
    virtual bool LockTexture(Texture* texture, uint32_t level, uint32_t* pitch, void** data, const LockRect* rect,
                             uint32_t lockFlag) = 0;
    virtual void UnlockTexture(Texture* texture) = 0;
    // The result is a byte offset: Texture::GetTexelAddress adds it to the start of the locked
    // data. pitch and level must come from the same lock.
    virtual uint32_t GetTexelOffset(Texture* texture, uint32_t x, uint32_t y, uint32_t pitch, uint32_t level) = 0;
    // Shader::Create picks between this and CreatePixelShader by its stage number, and passes size
    // in bytes and flags as 0.
    virtual bool CreateVertexShader(VertexShader* shader, const void* code, uint32_t size, uint32_t flags) = 0;
    virtual void ReleaseVertexShader(VertexShader* shader) = 0;
    virtual bool CreatePixelShader(PixelShader* shader, const void* code, uint32_t size, uint32_t flags) = 0;
    virtual void ReleasePixelShader(PixelShader* shader) = 0;
    // 91..98
    virtual bool CopyBackBufferToTexture(Texture* texture) = 0;
    virtual bool CopyDepthSurfaceToTexture(Texture* texture) = 0;
    virtual bool CopyTextureSurface(Texture* destination, Texture* source) = 0;
    // Texture::CopyPixelsFrom answers a copy onto itself without calling this, so through that
    // path the two textures differ.
    virtual bool CopyTexturePixels(Texture* destination, Texture* source) = 0;
    // pool and flags are results that the texture stores. Size and format come by value, so the
    // texture records exactly what was asked for, unlike with CreateTexture.
    virtual bool CreateDepthSurface(Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                                    uint32_t* pool, uint32_t* flags) = 0;
    virtual bool CreateRenderTargetTexture(Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                                           uint32_t* pool, uint32_t* flags, bool cube) = 0;
    virtual RenderResult SaveTextureToFile(const char* fileName, Texture* texture, uint32_t imageFormat) = 0;
    virtual void ApplyDefaultRenderStates();
    // Makes the drawing program of a shader pair ready now (a driver that links
    // programs does it here), so the first draw with it does not stall a frame.
    // Loading calls it for the programs it knows will be drawn with.
    virtual void PrepareShaders(VertexShader*, PixelShader*) {}
    // Sets the first float (x) of each listed register, as SetConstantFloats
    // with a count of 1 does for one: registers[i] takes values[i]. One call
    // for a scatter of single-float switches (a light channel's five).
    virtual void SetConstantScalars(uint32_t stage, const uint32_t* registers, const float* values, uint32_t count) {
        // Missing arrays make the call do nothing, as does a count of 0.
        if (!registers || !values) return;
        // Registers need not be adjacent or sorted. With registers {4, 9} and values {1, 0} this
        // makes two calls, one for register 4 and one for register 9. If a register is listed
        // twice, the later value wins. A device that can upload the values together may override
        // the method.
        for (uint32_t i = 0; i < count; ++i) SetConstantFloats(stage, registers[i], &values[i], 1);
    }

    // Null once ReleaseResources has run, so callers have to check it, as the Resource constructor
    // and destructor do.
    ResourceTable* GetResourceTable() const { return resourceTable_; }
    VertexDeclarationCache* GetDeclarationCache() const { return declarationCache_; }

protected:
    // Raised by BeginShaderOverride and lowered by EndShaderOverride; any value above 0 means an
    // override is active.
    int32_t shaderOverrideDepth_ = 0;
    // Owned by the device, like the cache below. The table holds plain pointers to the resources
    // and does not own them.
    ResourceTable* resourceTable_ = nullptr;
    VertexDeclarationCache* declarationCache_ = nullptr;
};

// The process-wide render device (null until start-up stores one).
RenderDevice* GetRenderDevice();
// Does not take ownership and does not delete the device stored before. Resources look the device
// up again at each call, so they release through whichever one is current then; vertex
// declarations are the exception and keep their creator. Store null before destroying the current
// device, or later releases would reach a dead pointer.
void SetRenderDevice(RenderDevice* device);

} // namespace Runix::RenderCore
