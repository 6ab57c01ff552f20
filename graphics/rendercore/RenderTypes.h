#pragma once
// Engine-side values of the render core: pixel formats, state enumerations,
// the records passed across the device interface and the result codes.
// Every enumeration here is the engine's own numbering; the device converts
// to and from the native (GL) values through the tables in EnumTables.h.
#include <cstdint>

struct SDL_Window;

namespace Runix::RenderCore {

// Result codes of operations that pass a native result through. They keep the
// numeric values the game code was written against so callers can test them.
using RenderResult = int32_t;
constexpr RenderResult kRenderOk = 0;
constexpr RenderResult kRenderFail = static_cast<int32_t>(0x80004005u);
constexpr RenderResult kRenderDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr RenderResult kRenderDeviceNotReset = static_cast<int32_t>(0x88760869u);
constexpr RenderResult kRenderDriverInternalError = static_cast<int32_t>(0x88760827u);

// Engine pixel format (31 values, 0 = none).
enum RenderFormat : uint32_t {
    kFormatNone = 0,
    kFormatR8G8B8 = 1,
    kFormatA8R8G8B8 = 2,
    kFormatX8R8G8B8 = 3,
    kFormatR5G6B5 = 4,
    kFormatX1R5G5B5 = 5,
    kFormatA1R5G5B5 = 6,
    kFormatA4R4G4B4 = 7,
    kFormatA8 = 8,
    kFormatA2B10G10R10 = 9,
    kFormatA8B8G8R8 = 10,
    kFormatA2R10G10B10 = 11,
    kFormatA16B16G16R16 = 12,
    kFormatL8 = 13,
    kFormatDXT1 = 14,
    kFormatDXT2 = 15,
    kFormatDXT3 = 16,
    kFormatDXT4 = 17,
    kFormatDXT5 = 18,
    kFormatD16Lockable = 19,
    kFormatD32 = 20,
    kFormatD24S8 = 21,
    kFormatD24X8 = 22,
    kFormatD16 = 23,
    kFormatD32FLockable = 24,
    kFormatR16F = 25,
    kFormatG16R16F = 26,
    kFormatA16B16G16R16F = 27,
    kFormatR32F = 28,
    kFormatG32R32F = 29,
    kFormatA32B32G32R32F = 30,
};

// Bits per pixel of a format; 0 outside 1..30.
uint32_t FormatBitsPerPixel(uint32_t format);
// Formats 14 to 18.
bool IsBlockCompressed(uint32_t format);
bool IsDepthFormat(uint32_t format);

enum MultisampleKind : uint32_t { kMultisampleNone = 0, kMultisampleNonMaskable = 1, kMultisample2 = 2, kMultisample4 = 3 };

enum FillMode : uint32_t { kFillPoint = 0, kFillWireframe = 1, kFillSolid = 2 };
enum ShadeMode : uint32_t { kShadeFlat = 0, kShadeGouraud = 1 };
enum CullMode : uint32_t { kCullNone = 0, kCullClockwise = 1, kCullCounterClockwise = 2 };
enum CompareFunc : uint32_t {
    kCmpNever = 0, kCmpLess = 1, kCmpEqual = 2, kCmpLessEqual = 3,
    kCmpGreater = 4, kCmpNotEqual = 5, kCmpGreaterEqual = 6, kCmpAlways = 7,
};
enum BlendFactor : uint32_t {
    kBlendZero = 0, kBlendOne = 1, kBlendSrcColor = 2, kBlendInvSrcColor = 3,
    kBlendSrcAlpha = 4, kBlendInvSrcAlpha = 5, kBlendDestAlpha = 6, kBlendInvDestAlpha = 7,
    kBlendDestColor = 8, kBlendInvDestColor = 9,
};
enum StencilOp : uint32_t {
    kStencilKeep = 0, kStencilZero = 1, kStencilReplace = 2, kStencilIncrSat = 3,
    kStencilDecrSat = 4, kStencilInvert = 5, kStencilIncr = 6, kStencilDecr = 7,
};
enum PrimitiveType : uint32_t {
    kPrimPointList = 0, kPrimLineList = 1, kPrimLineStrip = 2,
    kPrimTriangleList = 3, kPrimTriangleStrip = 4, kPrimTriangleFan = 5,
};
enum TextureFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };
enum TextureAddress : uint32_t {
    kAddressWrap = 0, kAddressMirror = 1, kAddressClamp = 2, kAddressBorder = 3, kAddressMirrorOnce = 4,
};
enum RenderTargetIndex : uint32_t { kTarget0 = 0, kTarget1 = 1, kTarget2 = 2, kTarget3 = 3 };
enum LockFlag : uint32_t { kLockNone = 0, kLockDiscard = 1, kLockReadOnly = 2, kLockNoOverwrite = 3 };
enum ResourcePool : uint32_t { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };
enum ImageFileFormat : uint32_t {
    kImageBMP = 0, kImageJPG = 1, kImageTGA = 2, kImagePNG = 3, kImageDDS = 4,
    kImagePPM = 5, kImageDIB = 6, kImageHDR = 7, kImagePFM = 8,
};
enum TextureKind : uint32_t { kTextureNone = 0, kTexture2D = 1, kTextureCube = 2, kTextureVolume = 3 };
enum TextureRole : uint32_t { kRolePlain = 0, kRoleRenderTarget = 3, kRoleDepthSurface = 4 };
enum ShaderLevel : uint32_t { kShaderLevelNone = 0, kShaderLevel1 = 1, kShaderLevel2 = 2, kShaderLevel3 = 3 };

// Render-state indexes 0..22.
enum RenderState : uint32_t {
    kRsFillMode = 0, kRsShadeMode = 1, kRsCullMode = 2, kRsZEnable = 3, kRsZFunc = 4,
    kRsZWriteEnable = 5, kRsAlphaTestEnable = 6, kRsAlphaBlendEnable = 7, kRsSrcBlend = 8,
    kRsDestBlend = 9, kRsAlphaFunc = 10, kRsAlphaRef = 11, kRsStencilEnable = 12,
    kRsStencilFail = 13, kRsStencilZFail = 14, kRsStencilPass = 15, kRsStencilFunc = 16,
    kRsStencilRef = 17, kRsStencilMask = 18, kRsStencilWriteMask = 19, kRsColorWriteEnable = 20,
    kRsMultisampleAntialias = 21, kRsPointSize = 22,
};
constexpr uint32_t kRenderStateCount = 23;

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;

// Seven sampler words; the engine sampler-state indexes 0..6 name them in order.
struct SamplerDesc {
    uint32_t minFilter = kFilterLinear;
    uint32_t magFilter = kFilterLinear;
    uint32_t mipFilter = kFilterNone;
    uint32_t addressU = kAddressWrap;
    uint32_t addressV = kAddressWrap;
    uint32_t addressW = kAddressWrap;
    uint32_t borderColor = 0;
    uint32_t word(uint32_t i) const { return (&minFilter)[i]; }
};
constexpr uint32_t kSamplerWordCount = 7;

struct DisplaySettings {
    uint8_t windowed = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t backBufferFormat = kFormatNone;
    uint32_t depthFormat = kFormatNone;
    uint32_t multisample = kMultisampleNone;
    uint8_t verticalSync = 0;
};

// What start-up passes to the device creation.
struct DeviceCreateParams {
    uint32_t backBufferFormat = kFormatA8R8G8B8;
    uint32_t depthFormat = kFormatD24S8;
    uint32_t width = 0;
    uint32_t height = 0;
    SDL_Window* window = nullptr; // made by the app spine with SDL_WINDOW_OPENGL
    uint8_t fullScreen = 0;
    uint8_t verticalSync = 1;
    uint32_t refreshRate = 0;
    uint32_t adapter = 0;
    uint32_t multisample = kMultisampleNone;
    uint32_t reserved[2] = {0, 0};
};

struct RenderCaps {
    uint32_t words[30] = {};
};

// Engine form of one vertex element (stream 0xFF ends a list).
struct VertexElement {
    uint32_t stream = 0;
    uint32_t offset = 0;
    uint32_t type = 0;   // DeclType
    uint32_t method = 0; // always 0
    uint32_t usage = 0;  // DeclUsage
    uint32_t usageIndex = 0;
};
constexpr uint32_t kDeclEndStream = 0xFF;
inline constexpr VertexElement kDeclEnd{kDeclEndStream, 0, 17, 0, 0, 0};

enum DeclType : uint32_t {
    kDeclFloat1 = 0, kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclFloat4 = 3, kDeclColor = 4,
    kDeclUByte4 = 5, kDeclShort2 = 6, kDeclShort4 = 7, kDeclUByte4N = 8, kDeclShort2N = 9,
    kDeclShort4N = 10, kDeclUShort2N = 11, kDeclUShort4N = 12, kDeclUDec3 = 13, kDeclDec3N = 14,
    kDeclFloat16x2 = 15, kDeclFloat16x4 = 16, kDeclUnused = 17,
};
enum DeclUsage : uint32_t {
    kUsagePosition = 0, kUsageBlendWeight = 1, kUsageBlendIndices = 2, kUsageNormal = 3,
    kUsagePointSize = 4, kUsageTexCoord = 5, kUsageTangent = 6, kUsageBinormal = 7,
    kUsageTessFactor = 8, kUsageColor = 9, kUsageFog = 10, kUsageDepth = 11, kUsageSample = 12,
};

// Rectangle for a partial texture lock (left, top, right, bottom).
struct LockRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace Runix::RenderCore
