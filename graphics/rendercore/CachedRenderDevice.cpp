/*
 * Remembers what was last handed to the native driver and skips calls that would repeat it. Draw
 * calls bind their buffers and declaration through the cached binders and end in DrawBound, while
 * shader constants are written to registers_ and stamped with a rising generation number. Native
 * pointers serve as the cache keys, so a texture being released has to pass through ForgetNative,
 * and a device reset has to go through ResetStateCache. Textures that a reset destroys are
 * recorded in volatile_; ReleaseVolatileResources drops their native side before the reset and
 * RestoreVolatileResources builds it again afterwards.
 */
#include "graphics/rendercore/CachedRenderDevice.h"

#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/MainThreadQueue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Runix::RenderCore {

namespace {
// A cached sampler word that is not known to match the native state. Used
// after a state-cache reset so that the next set of any value reaches the
// native sampler (a cached 0 would otherwise hide a native value left over).
constexpr uint32_t kCachedRenderDeviceUnknownWord = 0xFFFFFFFFu;
} // namespace

CachedRenderDevice::CachedRenderDevice() = default;
CachedRenderDevice::~CachedRenderDevice() = default;

// Turns a number of vertices or indices into whole primitives and drops leftovers: 7 vertices make
// 2 listed triangles, and 5 make 3 in a strip. Counts too small for one primitive give 0 instead
// of wrapping below zero. Unknown types also give 0.
uint32_t CachedRenderDevice::PrimitiveCount(uint32_t type, uint32_t n) {
    switch (type) {
    case kPrimPointList: return n;
    case kPrimLineList: return n / 2;
    case kPrimLineStrip: return n >= 1 ? n - 1 : 0;
    case kPrimTriangleList: return n / 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return n >= 2 ? n - 2 : 0;
    default: return 0;
    }
}

bool CachedRenderDevice::Init() {
    // The macro is given this same call with its arguments, as in the other methods that use it.
    // When a parameter is added or reordered, the argument list here has to follow.
    RENDERCORE_ON_MAIN_THREAD(Init());
    current_ = {};
    for (auto& h : colourHolders_) h = std::make_unique<Texture>();
    depthHolder_ = std::make_unique<Texture>();
    cacheEnabled_ = 1;
    // Comes before the default states because it marks each render state dirty, so the defaults
    // reach the driver whatever the cache held. The viewport below is taken from display_, which
    // must already hold the screen size.
    ResetStateCache();
    ApplyDefaultRenderStates();
    SetViewport(0.0f, 0.0f, static_cast<float>(display_.width), static_cast<float>(display_.height));
    initialised_ = true;
    return true;
}

void CachedRenderDevice::ReleaseResources() {
    RENDERCORE_ON_MAIN_THREAD(ReleaseResources());
    // The holders give their surfaces back through this device, whichever
    // device is the process-wide one.
    for (auto& h : colourHolders_) {
        // The native surface has to go back before the holder is destroyed, because ReleaseTexture
        // still needs the Texture object to find it, clear it and erase its record.
        if (h && h->GetNative()) ReleaseTexture(h.get());
        h.reset();
    }
    if (depthHolder_ && depthHolder_->GetNative()) ReleaseTexture(depthHolder_.get());
    depthHolder_.reset();
    // The records point at Texture objects this device does not own. Dropping them keeps a later
    // RestoreVolatileResources from touching textures that may be gone.
    volatile_.clear();
    current_ = {};
    initialised_ = false;
    // The base class comes last, after the holders have been released through the native calls.
    RenderDevice::ReleaseResources();
}

// Takes over all of the new settings, unlike ResetWithSettings, which takes just the windowed
// flag. If the native reset fails, display_ keeps the old settings, but the bindings have been
// cleared by then.
bool CachedRenderDevice::SetDisplaySettings(const DisplaySettings& settings) {
    RENDERCORE_ON_MAIN_THREAD(SetDisplaySettings(settings));
    if (!HasDriver()) return false;
    ResetStateCache();
    if (!NativeReset(settings)) return false;
    display_ = settings;
    return true;
}

// Unbinds everything on the native side and brings the cache into line with that. It calls the
// native binders directly, since the cached ones could skip the call on the strength of the very
// entries being reset.
void CachedRenderDevice::ResetStateCache() {
    NativeBindDeclaration(nullptr);
    cache_.declaration = nullptr;
    for (uint32_t s = 0; s < 4; ++s) {
        NativeBindStream(s, nullptr, 0, 0);
        cache_.streams[s] = nullptr;
    }
    NativeBindIndexBuffer(nullptr);
    cache_.indexBuffer = nullptr;
    for (uint32_t i = 0; i < kVertexSamplerCount; ++i) {
        NativeBindTexture(kVertexSamplerBase + i, nullptr);
        cache_.vertexSamplers[i].texture = nullptr;
        // Unbinding a texture does not reset the sampler's filter and address words, so they are
        // marked unknown instead of being given a value.
        std::fill(std::begin(cache_.vertexSamplers[i].words), std::end(cache_.vertexSamplers[i].words),
                  kCachedRenderDeviceUnknownWord);
    }
    for (uint32_t i = 0; i < kPixelSamplerCount; ++i) {
        NativeBindTexture(i, nullptr);
        cache_.pixelSamplers[i].texture = nullptr;
        std::fill(std::begin(cache_.pixelSamplers[i].words), std::end(cache_.pixelSamplers[i].words),
                  kCachedRenderDeviceUnknownWord);
    }
    NativeBindVertexShader(nullptr);
    NativeBindPixelShader(nullptr);
    // Forgetting the current shaders matters as much as unbinding them: SetVertexShader and
    // SetPixelShader would otherwise take the same shader for still bound and skip it.
    current_ = {};
    // The cached state values stay in place but are not trusted while the dirty flag is set. The
    // next SetRenderState for each state goes through even if its value is the same.
    std::fill(std::begin(cache_.dirty), std::end(cache_.dirty), uint8_t{1});
}

// ---------------------------------------------------------------- render targets

void CachedRenderDevice::PushRenderTargets(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* depth) {
    RENDERCORE_ON_MAIN_THREAD(PushRenderTargets(t0, t1, t2, t3, depth));
    Texture* targets[4] = {t0, t1, t2, t3};
    // The targets in use are saved before any new one is set, or the holders would pick up the new
    // ones. There is one set of holders, so a second push before the pop replaces what the first
    // one saved.
    for (uint32_t i = 0; i < 4; ++i)
        if (colourHolders_[i]) GetRenderTarget(i, colourHolders_[i].get());
    if (depthHolder_) GetDepthSurface(depthHolder_.get());
    for (uint32_t i = 0; i < 4; ++i) SetRenderTargetTexture(i, targets[i]);
    SetDepthSurface(depth);
    // Remembered for PopRenderTargets, which is not told the targets again but needs them to
    // resolve into.
    for (uint32_t i = 0; i < 4; ++i) pushed_[i] = targets[i];
    pushed_[4] = depth;
}

void CachedRenderDevice::PopRenderTargets(bool resolve) {
    RENDERCORE_ON_MAIN_THREAD(PopRenderTargets(resolve));
    // Resolving comes first, while the pushed targets are still the bound ones. Once the saved
    // surfaces are back, their contents could no longer be reached this way.
    if (resolve) {
        for (uint32_t i = 0; i < 4; ++i) ResolveRenderTarget(i, pushed_[i]);
        ResolveDepthSurface(pushed_[4]);
    }
    for (uint32_t i = 0; i < 4; ++i)
        if (colourHolders_[i]) RestoreRenderTarget(i, colourHolders_[i].get());
    if (depthHolder_) RestoreDepthSurface(depthHolder_.get());
}

RenderResult CachedRenderDevice::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
    RENDERCORE_ON_MAIN_THREAD(Clear(flags, argb, depth, stencil));
    // With none of the three clear bits set there is nothing to do, and that counts as success.
    // Other bits alone do not reach the driver.
    if ((flags & (kClearTarget | kClearDepth | kClearStencil)) == 0) return kRenderOk;
    return NativeClear(flags, argb, depth, stencil);
}

// ---------------------------------------------------------------- drawing

void CachedRenderDevice::BindStreamCached(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) {
    // The cache has four stream slots, and higher numbers are dropped without an error.
    if (stream >= 4) return;
    void* native = vb ? vb->GetNative() : nullptr;
    if (cacheEnabled_ && cache_.streams[stream] == native) return;
    NativeBindStream(stream, vb, offset, stride);
    cache_.streams[stream] = native;
}

// The entry is updated even while cacheEnabled_ is off, so it matches the driver again as soon as
// caching is turned on. A null declaration is a valid value and unbinds.
void CachedRenderDevice::BindDeclarationCached(VertexDeclaration* decl) {
    void* native = decl ? decl->GetNative() : nullptr;
    if (cacheEnabled_ && cache_.declaration == native) return;
    NativeBindDeclaration(decl);
    cache_.declaration = native;
}

// Works as BindDeclarationCached does. A draw without indices does not come here, so the last
// index buffer stays bound.
void CachedRenderDevice::BindIndexBufferCached(IndexBuffer* ib) {
    void* native = ib ? ib->GetNative() : nullptr;
    if (cacheEnabled_ && cache_.indexBuffer == native) return;
    NativeBindIndexBuffer(ib);
    cache_.indexBuffer = native;
}

// The common end of the buffer draws. Streams and declaration must be bound already; only the
// index buffer is bound here. An instanceCount of 0 marks an ordinary draw.
RenderResult CachedRenderDevice::DrawBound(uint32_t type, uint32_t startVertex, uint32_t vertexCount, IndexBuffer* ib,
                                           uint32_t startIndex, uint32_t count, uint32_t instanceCount,
                                           bool baseVertexZero) {
    NativeDrawCall call;
    call.primitiveType = type;
    // Indexed draws are counted by their indices: 36 indices of a triangle list make 12
    // primitives, however many vertices they share.
    call.primitiveCount = PrimitiveCount(type, count > 0 ? count : vertexCount);
    call.vertexCount = vertexCount;
    call.instanceCount = instanceCount;
    if (ib && count > 0) {
        BindIndexBufferCached(ib);
        call.indexed = true;
        call.startIndex = startIndex;
        // For an indexed draw startVertex is added to each index instead of naming a first vertex.
        // The instanced path asks for zero, so there its indices count from the start of the
        // buffer.
        call.baseVertex = baseVertexZero ? 0 : static_cast<int32_t>(startVertex);
    } else {
        call.startVertex = startVertex;
    }
    return NativeDraw(call);
}

RenderResult CachedRenderDevice::Draw(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex,
                                      uint32_t vertexCount, IndexBuffer* ib, uint32_t startIndex, uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(Draw(decl, vb, startVertex, vertexCount, ib, startIndex, count));
    // The primitive type and stride come from the vertex buffer, so without one there is nothing
    // to draw. The test comes before any binding, so a failed call changes no state.
    if (!vb) return kRenderFail;
    BindStreamCached(0, vb, 0, vb->GetStride());
    BindDeclarationCached(decl);
    return DrawBound(vb->GetPrimitiveType(), startVertex, vertexCount, ib, startIndex, count, 0, false);
}

RenderResult CachedRenderDevice::DrawGeometry(VertexDeclaration* decl, Geometry* g) {
    RENDERCORE_ON_MAIN_THREAD(DrawGeometry(decl, g));
    if (!g) return kRenderFail;
    // Draws from stream 0 of the geometry alone. A null buffer there is caught by Draw, which
    // returns kRenderFail.
    if (g->indexBuffer)
        return Draw(decl, g->streams[0].buffer, g->startVertex, g->vertexCount, g->indexBuffer, g->startIndex,
                    g->indexCount);
    return Draw(decl, g->streams[0].buffer, g->startVertex, g->vertexCount, nullptr, 0, 0);
}

RenderResult CachedRenderDevice::DrawStreams(VertexDeclaration* decl, uint32_t streamCount, const uint32_t* offsets,
                                             VertexBuffer* const* buffers, uint32_t startVertex,
                                             uint32_t vertexCount, IndexBuffer* ib, uint32_t startIndex,
                                             uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(DrawStreams(decl, streamCount, offsets, buffers, startVertex, vertexCount, ib, startIndex, count));
    if (!buffers || streamCount == 0) return kRenderFail;
    // More than four streams are cut to the slots the cache has. Slots above streamCount are not
    // cleared and keep what an earlier draw bound.
    streamCount = std::min<uint32_t>(streamCount, 4);
    for (uint32_t i = 0; i < streamCount; ++i) {
        VertexBuffer* b = buffers[i];
        BindStreamCached(i, b, offsets ? offsets[i] : 0, b ? b->GetStride() : 0);
    }
    // Gaps are allowed in the later slots, where a null buffer unbinds the stream, but the first
    // buffer supplies the primitive type. As the test follows the loop, the bindings have changed
    // even when it fails.
    if (!buffers[0]) return kRenderFail;
    BindDeclarationCached(decl);
    return DrawBound(buffers[0]->GetPrimitiveType(), startVertex, vertexCount, ib, startIndex, count, 0, false);
}

RenderResult CachedRenderDevice::DrawStreamsInstanced(VertexDeclaration* decl, VertexBuffer* vb, uint32_t startVertex,
                                                      uint32_t vertexCount, IndexBuffer* ib, uint32_t startIndex,
                                                      uint32_t count, VertexBuffer* instances,
                                                      uint32_t instanceOffset, uint32_t instanceStride,
                                                      uint32_t instanceCount) {
    RENDERCORE_ON_MAIN_THREAD(DrawStreamsInstanced(decl, vb, startVertex, vertexCount, ib, startIndex, count, instances, instanceOffset, instanceStride, instanceCount));
    if (!vb || !instances) return kRenderFail;
    BindStreamCached(0, vb, 0, vb->GetStride());
    // An instance count of 0 means one instance for each element in the instance buffer. The
    // stride below follows the same rule and falls back to the buffer's own.
    uint32_t instancesToDraw = instanceCount != 0 ? instanceCount : instances->GetVertexCount();
    // The instance stream bypasses the cache.
    NativeBindStream(1, instances, instanceOffset, instanceStride != 0 ? instanceStride : instances->GetStride());
    // The entry is still updated by hand, so that the cache knows which buffer now sits in slot 1
    // when a later draw uses that slot.
    cache_.streams[1] = instances->GetNative();
    BindDeclarationCached(decl);
    // With indices, any vertex of the buffer may be reached because the base vertex is 0, so the
    // whole buffer is given as the range. Without them the caller's count is what is drawn.
    uint32_t verticesUsed = (ib && count > 0) ? vb->GetVertexCount() : vertexCount;
    return DrawBound(vb->GetPrimitiveType(), startVertex, verticesUsed, ib, startIndex, count, instancesToDraw, true);
}

RenderResult CachedRenderDevice::DrawGeometryInstanced(VertexDeclaration* decl, Geometry* g, VertexBuffer* instances) {
    RENDERCORE_ON_MAIN_THREAD(DrawGeometryInstanced(decl, g, instances));
    if (!g || !instances) return kRenderFail;
    // Without an index buffer, start and count are passed as 0, so DrawBound takes the plain
    // vertex path and counts primitives by vertices.
    IndexBuffer* ib = g->indexBuffer;
    return DrawStreamsInstanced(decl, g->streams[0].buffer, g->startVertex, g->vertexCount, ib,
                                ib ? g->startIndex : 0, ib ? g->indexCount : 0, instances, 0,
                                instances->GetStride(), instances->GetVertexCount());
}

RenderResult CachedRenderDevice::DrawFromMemory(VertexDeclaration* decl, uint32_t primitiveType,
                                                uint32_t primitiveCount, const void* vertices, uint32_t stride,
                                                uint32_t unused) {
    RENDERCORE_ON_MAIN_THREAD(DrawFromMemory(decl, primitiveType, primitiveCount, vertices, stride, unused));
    BindDeclarationCached(decl);
    RenderResult r = NativeDrawFromMemory(primitiveType, primitiveCount, vertices, stride);
    // Slot 0 is emptied on both the native side and in the cache after drawing from memory. The
    // next Draw then binds its buffer anew, even if it is the one used before this call.
    NativeBindStream(0, nullptr, 0, 0);
    cache_.streams[0] = nullptr;
    return r;
}

// ---------------------------------------------------------------- states

void CachedRenderDevice::GetRenderState(uint32_t state, uint32_t* value) {
    RENDERCORE_ON_MAIN_THREAD(GetRenderState(state, value));
    // The answer is translated back from the raw driver value rather than read from the cached
    // engine value. A null pointer is ignored.
    if (!value) return;
    *value = RenderStateToEngine(state, CurrentRenderStateRaw(state));
}

void CachedRenderDevice::SetRenderState(uint32_t state, uint32_t value) {
    RENDERCORE_ON_MAIN_THREAD(SetRenderState(state, value));
    if (state >= kRenderStateCount) return;
    if (cacheEnabled_) {
        // A dirty entry is stored and sent on without a comparison, because its old value says
        // nothing about the driver. After that the flag is clear and equal values are dropped.
        if (cache_.dirty[state]) {
            cache_.states[state] = value;
            cache_.dirty[state] = 0;
        } else if (cache_.states[state] == value) {
            return;
        } else {
            cache_.states[state] = value;
        }
    }
    // The cache compares engine values, while the driver and rawStates_ hold translated ones.
    // Translating after the comparison saves that work for repeated states.
    uint32_t raw = RenderStateToNative(state, value);
    rawStates_[state] = raw;
    NativeApplyRenderState(state, raw);
}

void CachedRenderDevice::GetRenderStateRaw(uint32_t state, uint32_t* value) {
    RENDERCORE_ON_MAIN_THREAD(GetRenderStateRaw(state, value));
    if (value) *value = CurrentRenderStateRaw(state);
}

void CachedRenderDevice::SetRenderStateRaw(uint32_t state, uint32_t value) {
    RENDERCORE_ON_MAIN_THREAD(SetRenderStateRaw(state, value));
    // Takes a value already in the driver's own terms, so it is neither translated nor compared:
    // each call with a valid state reaches the driver.
    if (state >= kRenderStateCount) return;
    rawStates_[state] = value;
    NativeApplyRenderState(state, value);
}

void CachedRenderDevice::GetViewport(float* out4) {
    RENDERCORE_ON_MAIN_THREAD(GetViewport(out4));
    if (out4) std::copy(std::begin(viewport_), std::end(viewport_), out4);
}

void CachedRenderDevice::SetViewport(float x, float y, float width, float height) {
    RENDERCORE_ON_MAIN_THREAD(SetViewport(x, y, width, height));
    // Fractions are cut off towards zero, and the cut values are the ones stored. GetViewport
    // therefore returns what the driver was given: a width of 640.7 is read back as 640.
    int32_t v[4] = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
                    static_cast<int32_t>(height)};
    for (int i = 0; i < 4; ++i) viewport_[i] = static_cast<float>(v[i]);
    NativeSetViewport(v[0], v[1], v[2], v[3]);
}

void CachedRenderDevice::GetScissorRect(float* out4) {
    RENDERCORE_ON_MAIN_THREAD(GetScissorRect(out4));
    if (out4) std::copy(std::begin(scissor_), std::end(scissor_), out4);
}

void CachedRenderDevice::SetScissorRect(float x, float y, float width, float height) {
    RENDERCORE_ON_MAIN_THREAD(SetScissorRect(x, y, width, height));
    // The edges are cut to whole pixels and the size is derived from them. With x 0.5 and width
    // 10.7 the edges are 0 and 11, so the width is 11, whereas cutting the width by itself would
    // give 10.
    int32_t left = static_cast<int32_t>(x), top = static_cast<int32_t>(y);
    int32_t right = static_cast<int32_t>(x + width), bottom = static_cast<int32_t>(y + height);
    scissor_[0] = static_cast<float>(left);
    scissor_[1] = static_cast<float>(top);
    scissor_[2] = static_cast<float>(right - left);
    scissor_[3] = static_cast<float>(bottom - top);
    // The first argument is false for an empty or inverted rectangle, such as one of width 0. The
    // driver receives right and bottom edges here, while scissor_ stores width and height.
    NativeSetScissor(right > left && bottom > top, left, top, right, bottom);
}

// ---------------------------------------------------------------- shaders

void CachedRenderDevice::SetVertexShader(VertexShader* shader) {
    RENDERCORE_ON_MAIN_THREAD(SetVertexShader(shader));
    // A null shader is ignored rather than unbound; ClearVertexShader is the way to unbind. While
    // an override is active, the bound shader and current_ both stay as they are.
    if (IsShaderOverrideActive() || !shader) return;
    // The native shaders are compared, not the wrappers, so two wrappers around the same native
    // shader count as one and the first stays current.
    if (current_.vertexShader && current_.vertexShader->GetNative() == shader->GetNative()) return;
    NativeBindVertexShader(shader);
    current_.vertexShader = shader;
}

void CachedRenderDevice::ClearVertexShader() {
    RENDERCORE_ON_MAIN_THREAD(ClearVertexShader());
    // An override also blocks clearing. Otherwise the native call is made without asking whether a
    // shader is bound at all.
    if (IsShaderOverrideActive()) return;
    NativeBindVertexShader(nullptr);
    current_.vertexShader = nullptr;
}

void CachedRenderDevice::SetPixelShader(PixelShader* shader) {
    RENDERCORE_ON_MAIN_THREAD(SetPixelShader(shader));
    // The same rules as in SetVertexShader hold here: null is ignored, an override wins and an
    // equal native shader is not bound again.
    if (IsShaderOverrideActive() || !shader) return;
    if (current_.pixelShader && current_.pixelShader->GetNative() == shader->GetNative()) return;
    NativeBindPixelShader(shader);
    current_.pixelShader = shader;
}

void CachedRenderDevice::ClearPixelShader() {
    RENDERCORE_ON_MAIN_THREAD(ClearPixelShader());
    if (IsShaderOverrideActive()) return;
    NativeBindPixelShader(nullptr);
    current_.pixelShader = nullptr;
}

// Passing null for one stage leaves that stage's shader in place, so a pair with one null changes
// just the other stage.
void CachedRenderDevice::SetShaders(VertexShader* vs, PixelShader* ps) {
    RENDERCORE_ON_MAIN_THREAD(SetShaders(vs, ps));
    SetVertexShader(vs);
    SetPixelShader(ps);
}

void CachedRenderDevice::ClearShaders() {
    RENDERCORE_ON_MAIN_THREAD(ClearShaders());
    ClearVertexShader();
    ClearPixelShader();
}

namespace {
// The caller keeps `handle` between calls, and 0 means the name has not been found yet. The search
// by name is thus made once, but it is repeated on each call for as long as the name stays
// unknown. Callers must expect null.
const ShaderConstant* CachedRenderDeviceLookup(Shader* shader, const char* name, uint32_t* handle) {
    if (!shader || !handle) return nullptr;
    if (*handle == 0) *handle = shader->FindConstant(name);
    return shader->GetConstant(*handle);
}
} // namespace

void CachedRenderDevice::SetShaderTexture(Shader* shader, const char* name, const TextureSampler* sampler,
                                          uint32_t* handle, int32_t* samplerNumber) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderTexture(shader, name, sampler, handle, samplerNumber));
    if (!shader || !samplerNumber) return;
    // As with the handles, the caller keeps this number, and -1 means it is still to be looked up.
    // It is set only if the name belongs to a sampler; otherwise it stays -1, nothing is bound,
    // and the next call searches again.
    if (*samplerNumber == -1) {
        uint32_t h = shader->FindConstant(name);
        const ShaderConstant* c = shader->GetConstant(h);
        if (c && c->set == ConstantSet::Sampler) *samplerNumber = static_cast<int32_t>(c->registerIndex);
        if (handle && h) *handle = h;
    }
    if (*samplerNumber < 0) return;
    // Stage 0 is the vertex stage, whose samplers are numbered from kVertexSamplerBase. Register 1
    // of a vertex shader becomes kVertexSamplerBase + 1, while for a pixel shader it stays 1.
    uint32_t number = static_cast<uint32_t>(*samplerNumber) + (shader->GetStage() == 0 ? kVertexSamplerBase : 0);
    if (sampler && sampler->texture) BindSampler(number, sampler->texture, sampler->desc);
    else BindSampler(number, nullptr, SamplerDesc{});
}

void CachedRenderDevice::SetShaderMatrix(Shader* shader, const char* name, const float* m16, uint32_t* handle) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderMatrix(shader, name, m16, handle));
    const ShaderConstant* c = CachedRenderDeviceLookup(shader, name, handle);
    if (!c || !m16 || c->set != ConstantSet::Float) return;
    // The shader may have kept fewer than four registers for the matrix. With three, 12 floats are
    // written, so the register behind it, which may belong to another constant, is left alone.
    WriteFloats(shader->GetStage(), c->registerIndex, m16, std::min<uint32_t>(16, c->registerCount * 4));
}

void CachedRenderDevice::SetShaderVector(Shader* shader, const char* name, const float* v4, uint32_t* handle) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderVector(shader, name, v4, handle));
    const ShaderConstant* c = CachedRenderDeviceLookup(shader, name, handle);
    // A name that belongs to an integer, bool or sampler constant is ignored here; only the
    // single-value setters convert.
    if (!c || !v4 || c->set != ConstantSet::Float) return;
    WriteFloats(shader->GetStage(), c->registerIndex, v4, 4);
}

void CachedRenderDevice::SetShaderFloat(Shader* shader, const char* name, float value, uint32_t* handle) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderFloat(shader, name, value, handle));
    const ShaderConstant* c = CachedRenderDeviceLookup(shader, name, handle);
    // The value is converted to the register set the shader declared the constant in: 2.7 is
    // written as 2 to an integer register and as true to a bool one. A sampler constant matches no
    // branch and is skipped.
    if (!c) return;
    if (c->set == ConstantSet::Float) WriteFloats(shader->GetStage(), c->registerIndex, &value, 1);
    else if (c->set == ConstantSet::Int) {
        int32_t i = static_cast<int32_t>(value);
        SetConstantInts(shader->GetStage(), c->registerIndex, &i, 1);
    } else if (c->set == ConstantSet::Bool) {
        uint8_t b = value != 0.0f;
        SetConstantBool(shader->GetStage(), c->registerIndex, &b, 1);
    }
}

void CachedRenderDevice::SetShaderInt(Shader* shader, const char* name, int32_t value, uint32_t* handle) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderInt(shader, name, value, handle));
    const ShaderConstant* c = CachedRenderDeviceLookup(shader, name, handle);
    if (!c) return;
    // The integer goes out unchanged where the shader has an integer register. For a float
    // register one component is written and the other three keep their values.
    if (c->set == ConstantSet::Int) SetConstantInts(shader->GetStage(), c->registerIndex, &value, 1);
    else if (c->set == ConstantSet::Float) {
        float f = static_cast<float>(value);
        WriteFloats(shader->GetStage(), c->registerIndex, &f, 1);
    } else if (c->set == ConstantSet::Bool) {
        uint8_t b = value != 0;
        SetConstantBool(shader->GetStage(), c->registerIndex, &b, 1);
    }
}

void CachedRenderDevice::SetShaderBool(Shader* shader, const char* name, uint8_t value, uint32_t* handle) {
    RENDERCORE_ON_MAIN_THREAD(SetShaderBool(shader, name, value, handle));
    const ShaderConstant* c = CachedRenderDeviceLookup(shader, name, handle);
    if (!c) return;
    // Reduced to 0 or 1 first, so that a caller's 255 arrives as 1.0 in a float register and as 1
    // in an integer one.
    uint8_t b = value != 0 ? 1 : 0;
    if (c->set == ConstantSet::Bool) SetConstantBool(shader->GetStage(), c->registerIndex, &b, 1);
    else if (c->set == ConstantSet::Float) {
        float f = b;
        WriteFloats(shader->GetStage(), c->registerIndex, &f, 1);
    } else if (c->set == ConstantSet::Int) {
        int32_t i = b;
        SetConstantInts(shader->GetStage(), c->registerIndex, &i, 1);
    }
}

// ---------------------------------------------------------------- samplers and constants

CachedRenderDevice::SamplerCache* CachedRenderDevice::SamplerEntry(uint32_t number) {
    // Pixel samplers are numbered from 0 and vertex samplers from kVertexSamplerBase. A number in
    // neither range gives null, which makes BindSampler do nothing.
    if (number < kPixelSamplerCount) return &cache_.pixelSamplers[number];
    if (number >= kVertexSamplerBase && number < kVertexSamplerBase + kVertexSamplerCount)
        return &cache_.vertexSamplers[number - kVertexSamplerBase];
    return nullptr;
}

void CachedRenderDevice::BindSampler(uint32_t number, Texture* texture, const SamplerDesc& desc) {
    SamplerCache* entry = SamplerEntry(number);
    if (!entry) return;
    // Unbinding skips the cache test and leaves the sampler words alone, both in the driver and in
    // the cache. They still match, so the next texture in this slot need not send them again.
    if (!texture) {
        NativeBindTexture(number, nullptr);
        entry->texture = nullptr;
        return;
    }
    void* native = texture->GetNative();
    // A texture without a native object is bound on each call, since a null key cannot be told
    // from an empty slot.
    if (!cacheEnabled_ || entry->texture != native || !native) {
        NativeBindTexture(number, texture);
        entry->texture = native;
    }
    // Each word is compared separately, so changing one filter setting costs one driver call. The
    // words belong to the slot and not to the texture, so they are checked even when the texture
    // was already bound.
    for (uint32_t w = 0; w < kSamplerWordCount; ++w) {
        uint32_t value = desc.word(w);
        if (cacheEnabled_ && entry->words[w] == value) continue;
        NativeSetSamplerState(number, w, value);
        entry->words[w] = value;
    }
}

void CachedRenderDevice::SetTexture(uint32_t stage, uint32_t sampler, Texture* texture, const SamplerDesc& desc) {
    RENDERCORE_ON_MAIN_THREAD(SetTexture(stage, sampler, texture, desc));
    BindSampler(stage == 0 ? sampler + kVertexSamplerBase : sampler, texture, desc);
}

namespace {

// Bit for bit, as the registers hold them (a NaN written twice is no change).
// A word at a time with the differences gathered, not a branch per float: a
// matrix that changed usually differs only in its last words.
bool SameFloats(const float* held, const float* values, uint32_t count) {
    // Five floats are compared as two pairs and a single one. Copying into integers makes the
    // comparison one of bits and works at any alignment.
    uint32_t i = 0;
    uint64_t diff = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t a, b;
        std::memcpy(&a, held + i, sizeof a);
        std::memcpy(&b, values + i, sizeof b);
        diff |= a ^ b;
    }
    if (i < count) {
        uint32_t a, b;
        std::memcpy(&a, held + i, sizeof a);
        std::memcpy(&b, values + i, sizeof b);
        diff |= a ^ b;
    }
    return diff == 0;
}

// N must be even, because the loop reads pairs and has no step for a last single float. It is used
// with 16 and 4.
template <uint32_t N>
bool SameFloatsFixed(const float* held, const float* values) {
    uint64_t diff = 0;
    for (uint32_t i = 0; i < N; i += 2) {
        uint64_t a, b;
        std::memcpy(&a, held + i, sizeof a);
        std::memcpy(&b, values + i, sizeof b);
        diff |= a ^ b;
    }
    return diff == 0;
}

} // namespace

// All float uploads except SetConstantScalars end here. It limits the range, returns early if
// nothing would change, and otherwise stores the values and marks the registers as new. Stage 0
// has its own register file, and all other stage numbers share the second.
void CachedRenderDevice::WriteFloats(uint32_t stage, uint32_t first, const float* values, uint32_t count) {
    if (!values || first >= kFloatRegisterCount || count == 0) return;
    ConstantRegisters& r = registers_[stage ? 1 : 0];
    // Only the caller's floats are read: the last register keeps its other
    // components when the count is not a multiple of four.
    count = std::min(count, (kFloatRegisterCount - first) * 4);
    // One past the last register touched, with a partly filled one counted in full: 5 floats from
    // register 10 reach into 11, so this is 12.
    const uint32_t end = first + (count + 3) / 4;
    float* held = &r.floats[first][0];
    // Most uploads repeat what the registers hold (lights, colours, the same
    // world for a model's meshes): no change, nothing for the device to send.
    // A matrix and a vector, the common sizes, compare and copy at a fixed size.
    const bool written = end <= r.floatHighWater;
    if (count == 16) {
        if (written && SameFloatsFixed<16>(held, values)) return;
        std::memcpy(held, values, 16 * sizeof(float));
    } else if (count == 4) {
        if (written && SameFloatsFixed<4>(held, values)) return;
        std::memcpy(held, values, 4 * sizeof(float));
    } else if (count == 1) {
        if (written && std::memcmp(held, values, sizeof(float)) == 0) return;
        std::memcpy(held, values, sizeof(float));
    } else {
        if (written && SameFloats(held, values, count)) return;
        std::memcpy(held, values, count * sizeof(float));
    }
    // Registers at or above this mark have not been written yet. A write that reaches past it is
    // therefore never dropped as equal, so even a first upload of zeros is recorded.
    if (end > r.floatHighWater) r.floatHighWater = end;
    // All registers of one upload share a number higher than any given before in this stage.
    // Whoever remembers the last number it saw can tell which registers changed since. Equal
    // uploads return earlier and leave the numbers alone.
    const uint64_t generation = ++r.generation;
    for (uint32_t reg = first; reg < end; ++reg) r.floatGeneration[reg] = generation;
}

void CachedRenderDevice::SetConstantMatrix(uint32_t stage, uint32_t first, const float* m16) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantMatrix(stage, first, m16));
    WriteFloats(stage, first, m16, 16);
}

void CachedRenderDevice::SetConstantVector(uint32_t stage, uint32_t first, const float* v4) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantVector(stage, first, v4));
    WriteFloats(stage, first, v4, 4);
}

void CachedRenderDevice::SetConstantFloats(uint32_t stage, uint32_t first, const float* values, uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantFloats(stage, first, values, count));
    WriteFloats(stage, first, values, count);
}

void CachedRenderDevice::SetConstantScalars(uint32_t stage, const uint32_t* registers, const float* values,
                                            uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantScalars(stage, registers, values, count));
    // Sets the first component of each listed register and leaves the other three. Registers need
    // not be sorted or neighbours, and if one is listed twice the later value wins.
    if (!registers || !values) return;
    ConstantRegisters& r = registers_[stage ? 1 : 0];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reg = registers[i];
        // A register out of range is passed over and the rest of the list is still written.
        if (reg >= kFloatRegisterCount) continue;
        float* held = &r.floats[reg][0];
        // Bit for bit, as WriteFloats compares.
        if (reg < r.floatHighWater && std::memcmp(held, &values[i], sizeof(float)) == 0) continue;
        std::memcpy(held, &values[i], sizeof(float));
        if (reg + 1 > r.floatHighWater) r.floatHighWater = reg + 1;
        // Each changed register gets a number of its own, unlike in WriteFloats, where one upload
        // shares a number.
        r.floatGeneration[reg] = ++r.generation;
    }
}

void CachedRenderDevice::SetConstantInts(uint32_t stage, uint32_t first, const int32_t* values, uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantInts(stage, first, values, count));
    if (!values || first >= kIntRegisterCount || count == 0) return;
    ConstantRegisters& r = registers_[stage ? 1 : 0];
    // Four integers to a register: starting at the last register, at most 4 values are taken and
    // the rest are dropped.
    count = std::min(count, (kIntRegisterCount - first) * 4);
    if (std::memcmp(&r.ints[first][0], values, count * sizeof(int32_t)) == 0) return;
    std::memcpy(&r.ints[first][0], values, count * sizeof(int32_t));
    // The integer registers share one generation instead of having one each, so a change to any of
    // them marks the whole set as new.
    r.intGeneration = ++r.generation;
}

void CachedRenderDevice::SetConstantBool(uint32_t stage, uint32_t reg, const uint8_t* values, uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(SetConstantBool(stage, reg, values, count));
    if (!values || reg >= kBoolRegisterCount) return;
    ConstantRegisters& r = registers_[stage ? 1 : 0];
    // One register is set per call, from the first value. It is reduced to 0 or 1 before the
    // comparison, so changing from 1 to 255 does not count as a change.
    const int32_t value = values[0] != 0 ? 1 : 0;
    if (r.bools[reg] == value) return;
    r.bools[reg] = value;
    r.boolGeneration = ++r.generation;
}

// ---------------------------------------------------------------- lost device

bool CachedRenderDevice::TestAndReset(OnDeviceLostFunc* lost, OnDeviceResetFunc* reset) {
    RENDERCORE_ON_MAIN_THREAD(TestAndReset(lost, reset));
    RenderResult level = NativeCooperativeLevel();
    // In these two conditions a reset is not tried, and false tells the caller to ask again later.
    // Once the driver reports that it is ready to be reset, the reset is made with the present
    // settings. Any other answer counts as a working device.
    if (level == kRenderDeviceLost || level == kRenderDriverInternalError) return false;
    if (level == kRenderDeviceNotReset) return ResetWithSettings(display_, lost, reset);
    return true;
}

bool CachedRenderDevice::ResetWithSettings(const DisplaySettings& settings, OnDeviceLostFunc* lost,
                                           OnDeviceResetFunc* reset) {
    if (!HasDriver()) return false;
    // The order matters here: bindings are dropped first so that nothing is still in use, then
    // `lost` lets its owner release resources, and only then is the device reset.
    ResetStateCache();
    if (lost) lost->OnLost();
    // Of the requested settings just the windowed flag is used; size and the rest stay as they are
    // in display_.
    DisplaySettings next = display_;
    next.windowed = settings.windowed;
    // On failure display_ is unchanged and OnReset is not called, although OnLost already was. A
    // caller that tries again will have OnLost called a second time.
    if (!NativeReset(next)) return false;
    display_.windowed = next.windowed;
    if (reset) reset->OnReset();
    return true;
}

// Must be called before a native object is released. A new object may be given the same address,
// and the cache would then take it for the old one and skip the bind.
void CachedRenderDevice::ForgetNative(const void* native) {
    if (!native) return;
    if (cache_.declaration == native) cache_.declaration = nullptr;
    for (void*& s : cache_.streams)
        if (s == native) s = nullptr;
    if (cache_.indexBuffer == native) cache_.indexBuffer = nullptr;
    // The sampler words stay valid, because they describe the slot and not the texture in it.
    for (SamplerCache& e : cache_.vertexSamplers)
        if (e.texture == native) e.texture = nullptr;
    for (SamplerCache& e : cache_.pixelSamplers)
        if (e.texture == native) e.texture = nullptr;
}

void CachedRenderDevice::RegisterVolatile(const VolatileResourceRecord& record) {
    // The first record for a resource is kept, so a texture that is created again during a restore
    // does not replace its own entry. ReleaseTexture removes the record.
    if (!record.resource || volatile_.count(record.resource)) return;
    volatile_[record.resource] = record;
}

void CachedRenderDevice::ReleaseVolatileResources() {
    RENDERCORE_ON_MAIN_THREAD(ReleaseVolatileResources());
    // Gives up the native textures but keeps both the Texture objects and their records, which
    // RestoreVolatileResources needs. ReleaseTexture differs in that it erases the record as well.
    for (auto& [resource, record] : volatile_) {
        auto* texture = static_cast<Texture*>(resource);
        ForgetNative(texture->GetNative());
        if (texture->GetNative()) NativeReleaseTexture(texture);
        texture->SetNative(nullptr);
    }
}

void CachedRenderDevice::RestoreVolatileResources() {
    RENDERCORE_ON_MAIN_THREAD(RestoreVolatileResources());
    ApplyDefaultRenderStates();
    // The loop walks a copy, so a create call that adds or erases a record cannot invalidate it.
    std::vector<VolatileResourceRecord> records;
    for (auto& [resource, record] : volatile_) records.push_back(record);
    for (const VolatileResourceRecord& r : records) {
        auto* texture = static_cast<Texture*>(r.resource);
        // The kinds are those set by CreateTexture (0), CreateRenderTargetTexture (3) and
        // CreateDepthSurface (4). Results are not looked at, so one texture that fails does not
        // keep the rest from being restored.
        switch (r.recordKind) {
        case 0:
            texture->Create(static_cast<uint32_t>(r.textureKind), r.pool, static_cast<int32_t>(r.width),
                            static_cast<int32_t>(r.height), static_cast<int32_t>(r.depth), r.format,
                            static_cast<int32_t>(r.mipCount), r.flags);
            break;
        case 3:
            texture->CreateRenderTarget(static_cast<int32_t>(r.width), static_cast<int32_t>(r.height), r.format, 1,
                                        r.cube != 0);
            break;
        case 4:
            texture->CreateDepthSurface(static_cast<int32_t>(r.width), static_cast<int32_t>(r.height), r.format);
            break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------- textures

bool CachedRenderDevice::CreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height,
                                       uint32_t* depth, uint32_t* format, uint32_t* mipCount, uint32_t* pool,
                                       uint32_t* flags) {
    RENDERCORE_ON_MAIN_THREAD(CreateTexture(texture, kind, width, height, depth, format, mipCount, pool, flags));
    // All the pointers are required here, while the render target and depth versions accept null
    // for pool and flags.
    if (!texture || !width || !height || !depth || !format || !mipCount || !pool || !flags) return false;
    // Filled before the native call, which receives several of these pointers and may change what
    // they point to. The record thus keeps what was asked for, and a restore repeats the same
    // request.
    VolatileResourceRecord record;
    record.resource = texture;
    record.recordKind = 0;
    record.textureKind = static_cast<int32_t>(kind);
    record.width = *width;
    record.height = *height;
    record.depth = *depth;
    record.format = *format;
    record.mipCount = *mipCount;
    record.pool = *pool;
    record.flags = *flags;
    bool ok = NativeCreateTexture(texture, kind, width, height, depth, *format, mipCount, *pool);
    *flags |= 3u;
    // Registered even when creation failed, so the next reset tries again.
    if (*pool == kPoolDefault) RegisterVolatile(record);
    return ok;
}

void CachedRenderDevice::ReleaseTexture(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(ReleaseTexture(texture));
    if (!texture) return;
    // Done while the texture still knows its native object; after SetNative(nullptr) the cache
    // entries could no longer be found.
    ForgetNative(texture->GetNative());
    if (texture->GetNative()) NativeReleaseTexture(texture);
    texture->SetNative(nullptr);
    // Without this a later restore would recreate a texture its owner has given up, through a
    // pointer that may no longer be valid.
    volatile_.erase(texture);
}

uint32_t CachedRenderDevice::GetTexelOffset(Texture* texture, uint32_t x, uint32_t y, uint32_t pitch, uint32_t) {
    if (!texture) return 0;
    uint32_t bits = FormatBitsPerPixel(texture->GetFormat());
    // Multiplying before dividing keeps formats below 8 bits per pixel exact: at 4 bits, x = 6
    // gives 3 bytes, whereas 4 / 8 first would give 0.
    if (IsBlockCompressed(texture->GetFormat())) return bits * x / 8 + y * pitch;
    // Bits are rounded up to whole bytes per pixel, so 15 bits take 2. With x = 10, y = 2 and a
    // pitch of 256 the offset is 20 + 512 = 532.
    return ((bits + 7) / 8) * x + y * pitch;
}

bool CachedRenderDevice::CopyTexturePixels(Texture* dst, Texture* src) {
    RENDERCORE_ON_MAIN_THREAD(CopyTexturePixels(dst, src));
    if (!dst || !src || !dst->IsValid() || !src->IsValid()) return false;
    // Nothing is scaled or converted, so size, format and number of levels must all match.
    // Block-compressed formats are refused because the loop below copies one row for each line of
    // pixels.
    if (dst->GetMipCount() != src->GetMipCount() || dst->GetWidth() != src->GetWidth() ||
        dst->GetHeight() != src->GetHeight() || dst->GetFormat() != src->GetFormat() ||
        IsBlockCompressed(src->GetFormat()))
        return false;
    uint32_t bytes = (FormatBitsPerPixel(src->GetFormat()) + 7) / 8;
    uint32_t w = src->GetWidth(), h = src->GetHeight();
    for (uint32_t level = 0; level < src->GetMipCount(); ++level) {
        uint32_t srcPitch = 0, dstPitch = 0;
        void* srcData = nullptr;
        void* dstData = nullptr;
        if (!LockTexture(src, level, &srcPitch, &srcData, nullptr, kLockReadOnly)) return false;
        // If the second lock fails, the first has to be given back. Levels copied before that stay
        // copied although the result is false.
        if (!LockTexture(dst, level, &dstPitch, &dstData, nullptr, kLockDiscard)) {
            UnlockTexture(src);
            return false;
        }
        // Copied row by row because the two textures may have different pitches; only the pixel
        // bytes of a row are moved.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(dstData) + y * dstPitch,
                        static_cast<const uint8_t*>(srcData) + y * srcPitch, static_cast<size_t>(w) * bytes);
        UnlockTexture(src);
        UnlockTexture(dst);
        // Each side halves separately and stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return true;
}

bool CachedRenderDevice::CreateDepthSurface(Texture* texture, uint32_t width, uint32_t height, uint32_t format,
                                            uint32_t* pool, uint32_t* flags) {
    RENDERCORE_ON_MAIN_THREAD(CreateDepthSurface(texture, width, height, format, pool, flags));
    if (!texture) return false;
    // The record below is made whatever this returns, as in CreateTexture, so a surface that
    // failed now is tried again at the next restore.
    bool ok = NativeCreateDepthSurface(texture, width, height, format);
    if (pool) *pool = kPoolDefault;
    if (flags) *flags |= 3u;
    // Depth surfaces are recorded without asking about the pool, since they are always placed in
    // the default one. Kind 4 is restored from width, height and format alone.
    VolatileResourceRecord record;
    record.resource = texture;
    record.recordKind = 4;
    record.width = width;
    record.height = height;
    record.format = format;
    record.depth = 1;
    record.mipCount = 1;
    RegisterVolatile(record);
    return ok;
}

bool CachedRenderDevice::CreateRenderTargetTexture(Texture* texture, uint32_t width, uint32_t height,
                                                   uint32_t format, uint32_t* pool, uint32_t* flags, bool cube) {
    RENDERCORE_ON_MAIN_THREAD(CreateRenderTargetTexture(texture, width, height, format, pool, flags, cube));
    if (!texture) return false;
    bool ok = NativeCreateRenderTarget(texture, width, height, format, cube);
    if (pool) *pool = kPoolDefault;
    if (flags) *flags |= 3u;
    VolatileResourceRecord record;
    record.resource = texture;
    record.recordKind = 3;
    record.width = width;
    record.height = height;
    record.format = format;
    record.depth = 1;
    record.mipCount = 1;
    // Kept so that a restore makes a cube target again and not a flat one. The restore passes a
    // level count of 1, the same as recorded here.
    record.cube = cube ? 1 : 0;
    RegisterVolatile(record);
    return ok;
}

} // namespace Runix::RenderCore
