/*
 * Keeps the process-wide device pointer and the parts of the abstract device that need no graphics
 * API: the lifetime of the resource table and declaration cache, the shader override counter, and
 * a baseline of render states. Overrides and the baseline act through virtual setters, so the
 * derived device supplies the effect.
 */
#include "graphics/rendercore/RenderDevice.h"

#include "graphics/rendercore/MainThreadQueue.h"

#include <atomic>

namespace Runix::RenderCore {

namespace {
// Stored with release and loaded with acquire order, so a thread that sees a device also sees the
// writes made before it was published.
std::atomic<RenderDevice*> gRenderDeviceCurrent{nullptr};
} // namespace

RenderDevice* GetRenderDevice() { return gRenderDeviceCurrent.load(std::memory_order_acquire); }
void SetRenderDevice(RenderDevice* device) { gRenderDeviceCurrent.store(device, std::memory_order_release); }

RenderDevice::RenderDevice()
    : resourceTable_(new ResourceTable), declarationCache_(new VertexDeclarationCache) {}

RenderDevice::~RenderDevice() {
    // A device that was never torn down still gives its tables back.
    delete declarationCache_;
    delete resourceTable_;
}

// Call this while the derived device is still whole, because the declarations call back into its
// ReleaseVertexDeclaration.
void RenderDevice::ReleaseResources() {
    // The cache deletes its declarations, which release their native objects
    // through this device, so it goes first.
    VertexDeclarationCache* cache = declarationCache_;
    // Cleared before the delete, so a GetVertexDeclaration call made during the teardown gets null
    // instead of a cache being destroyed.
    declarationCache_ = nullptr;
    delete cache;
    delete resourceTable_;
    resourceTable_ = nullptr;
}

VertexDeclaration* RenderDevice::GetVertexDeclaration(const VertexElement* elements, uint32_t count) {
    RENDERCORE_ON_MAIN_THREAD(GetVertexDeclaration(elements, count));
    if (!declarationCache_) return nullptr;
    return declarationCache_->Get(elements, count);
}

void RenderDevice::BeginShaderOverride(const ShaderPair& pair) {
    RENDERCORE_ON_MAIN_THREAD(BeginShaderOverride(pair));
    // The pair is set before the counter rises, and EndShaderOverride lowers it before clearing;
    // for an outermost pair both calls run with the override inactive.
    SetShaderPair(pair);
    ++shaderOverrideDepth_;
}

void RenderDevice::EndShaderOverride() {
    RENDERCORE_ON_MAIN_THREAD(EndShaderOverride());
    --shaderOverrideDepth_;
    ClearShaders();
}

bool RenderDevice::IsShaderOverrideActive() const { return shaderOverrideDepth_ > 0; }

void RenderDevice::ApplyDefaultRenderStates() {
    RENDERCORE_ON_MAIN_THREAD(ApplyDefaultRenderStates());
    SetRenderState(kRsFillMode, kFillSolid);
    SetRenderState(kRsShadeMode, kShadeGouraud);
    SetRenderState(kRsCullMode, kCullCounterClockwise);
    SetRenderState(kRsZEnable, 1);
    SetRenderState(kRsZFunc, kCmpLessEqual);
    SetRenderState(kRsZWriteEnable, 1);
    SetRenderState(kRsAlphaTestEnable, 0);
    SetRenderState(kRsAlphaBlendEnable, 0);
    // The blend factors are set although blending is off, so enabling blending alone gives
    // ordinary alpha blending.
    SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    SetRenderState(kRsAlphaFunc, kCmpAlways);
    SetRenderState(kRsAlphaRef, 0);
    SetRenderState(kRsStencilEnable, 0);
    SetRenderState(kRsStencilFail, kStencilKeep);
    SetRenderState(kRsStencilZFail, kStencilKeep);
    SetRenderState(kRsStencilPass, kStencilKeep);
    SetRenderState(kRsStencilFunc, kCmpAlways);
    SetRenderState(kRsStencilRef, 0);
    SetRenderState(kRsStencilMask, 0xFF);
    SetRenderState(kRsStencilWriteMask, 0xFF);
    SetRenderState(kRsColorWriteEnable, 0xF);
    SetRenderState(kRsMultisampleAntialias, 0);
    SetRenderState(kRsPointSize, 1);
}

} // namespace Runix::RenderCore
