/*
 * Translates the engine's render constants to OpenGL values and back. Each family of constants is
 * an array of (engine, GL) pairs wrapped in an EnumTable, which the accessor functions hand out by
 * reference. Render states go one level higher: a state number selects a row that names the GL
 * state and the kind of conversion, and RenderStateToNative and RenderStateToEngine act on that
 * row, going through a pair table where the row has one. The remaining functions answer size,
 * format-class and vertex-attribute questions from arrays indexed by engine number, so the order
 * of those arrays is part of their meaning. The data is constant, and out-of-range numbers give 0,
 * null, -1 or an empty string.
 */
#include "graphics/rendercore/EnumTables.h"

#include "graphics/rendercore/RenderTypes.h"

#include <epoxy/gl.h>

#include <array>

namespace Runix::RenderCore {

namespace {

using EnumTablesPair = std::pair<uint32_t, uint32_t>;

// GL has no separate "mirror once" in 3.3 core; the extension value is kept
// in the table and the device falls back to clamp when it is missing.
constexpr uint32_t kEnumTablesMirrorClampToEdge = 0x8743;

// Several engine formats share one GL internal format; the pairs are ordered
// so that reading a GL value back gives the engine format most likely meant
// (first match wins). The device keeps a texture's engine format itself, so
// the backward search only serves values that come from GL.
constexpr EnumTablesPair kEnumTablesFormats[] = {
    {kFormatNone, 0},
    {kFormatA8R8G8B8, GL_RGBA8},
    {kFormatX8R8G8B8, GL_RGB8},
    {kFormatR8G8B8, GL_RGB8},
    {kFormatR5G6B5, GL_RGB565},
    {kFormatX1R5G5B5, GL_RGB5},
    {kFormatA1R5G5B5, GL_RGB5_A1},
    {kFormatA4R4G4B4, GL_RGBA4},
    {kFormatA8, GL_R8},
    {kFormatA2R10G10B10, GL_RGB10_A2},
    {kFormatA2B10G10R10, GL_RGB10_A2},
    {kFormatA8B8G8R8, GL_RGBA8},
    {kFormatA16B16G16R16, GL_RGBA16},
    {kFormatL8, GL_R8},
    {kFormatDXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    {kFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {kFormatDXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {kFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    {kFormatDXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    {kFormatD24S8, GL_DEPTH24_STENCIL8},
    {kFormatD16, GL_DEPTH_COMPONENT16},
    {kFormatD16Lockable, GL_DEPTH_COMPONENT16},
    {kFormatD32, GL_DEPTH_COMPONENT32},
    {kFormatD24X8, GL_DEPTH_COMPONENT24},
    {kFormatD32FLockable, GL_DEPTH_COMPONENT32F},
    {kFormatR16F, GL_R16F},
    {kFormatG16R16F, GL_RG16F},
    {kFormatA16B16G16R16F, GL_RGBA16F},
    {kFormatR32F, GL_R32F},
    {kFormatG32R32F, GL_RG32F},
    {kFormatA32B32G32R32F, GL_RGBA32F},
};

// The right-hand side is a sample count, not a level: 2 stays 2, but 3 becomes 4 samples.
constexpr EnumTablesPair kEnumTablesMultisample[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}};
constexpr EnumTablesPair kEnumTablesFill[] = {{kFillPoint, GL_POINT}, {kFillWireframe, GL_LINE}, {kFillSolid, GL_FILL}};
constexpr EnumTablesPair kEnumTablesShade[] = {{kShadeFlat, 0x1D00 /* GL_FLAT */}, {kShadeGouraud, 0x1D01 /* GL_SMOOTH */}};
// The windings are crossed on purpose: the engine value names the winding to discard, while GL_CCW
// and GL_CW are windings as glFrontFace takes them. With counter-clockwise as the front, the
// clockwise triangles are the back faces that get culled.
constexpr EnumTablesPair kEnumTablesCull[] = {{kCullNone, GL_NONE}, {kCullClockwise, GL_CCW}, {kCullCounterClockwise, GL_CW}};
constexpr EnumTablesPair kEnumTablesCompare[] = {
    {kCmpNever, GL_NEVER}, {kCmpLess, GL_LESS}, {kCmpEqual, GL_EQUAL}, {kCmpLessEqual, GL_LEQUAL},
    {kCmpGreater, GL_GREATER}, {kCmpNotEqual, GL_NOTEQUAL}, {kCmpGreaterEqual, GL_GEQUAL},
    {kCmpAlways, GL_ALWAYS},
};
constexpr EnumTablesPair kEnumTablesBlend[] = {
    {kBlendZero, GL_ZERO}, {kBlendOne, GL_ONE}, {kBlendSrcColor, GL_SRC_COLOR},
    {kBlendInvSrcColor, GL_ONE_MINUS_SRC_COLOR}, {kBlendSrcAlpha, GL_SRC_ALPHA},
    {kBlendInvSrcAlpha, GL_ONE_MINUS_SRC_ALPHA}, {kBlendDestAlpha, GL_DST_ALPHA},
    {kBlendInvDestAlpha, GL_ONE_MINUS_DST_ALPHA}, {kBlendDestColor, GL_DST_COLOR},
    {kBlendInvDestColor, GL_ONE_MINUS_DST_COLOR},
};
// The saturating operations pair with GL_INCR and GL_DECR, which clamp, and the plain ones with
// the _WRAP forms. In an 8-bit stencil, incrementing 255 leaves 255 with the first kind and gives
// 0 with the second.
constexpr EnumTablesPair kEnumTablesStencil[] = {
    {kStencilKeep, GL_KEEP}, {kStencilZero, GL_ZERO}, {kStencilReplace, GL_REPLACE},
    {kStencilIncrSat, GL_INCR}, {kStencilDecrSat, GL_DECR}, {kStencilInvert, GL_INVERT},
    {kStencilIncr, GL_INCR_WRAP}, {kStencilDecr, GL_DECR_WRAP},
};
constexpr EnumTablesPair kEnumTablesPrimitive[] = {
    {kPrimPointList, GL_POINTS}, {kPrimLineList, GL_LINES}, {kPrimLineStrip, GL_LINE_STRIP},
    {kPrimTriangleList, GL_TRIANGLES}, {kPrimTriangleStrip, GL_TRIANGLE_STRIP},
    {kPrimTriangleFan, GL_TRIANGLE_FAN},
};
// Anisotropic filtering has no filter enum of its own in GL; the degree is a separate texture
// parameter. Both entries therefore share GL_LINEAR, which reads back as kFilterLinear because
// that pair comes first.
constexpr EnumTablesPair kEnumTablesFilter[] = {
    {kFilterPoint, GL_NEAREST}, {kFilterLinear, GL_LINEAR}, {kFilterAnisotropic, GL_LINEAR},
};
constexpr EnumTablesPair kEnumTablesAddress[] = {
    {kAddressWrap, GL_REPEAT}, {kAddressMirror, GL_MIRRORED_REPEAT}, {kAddressClamp, GL_CLAMP_TO_EDGE},
    {kAddressBorder, GL_CLAMP_TO_BORDER}, {kAddressMirrorOnce, kEnumTablesMirrorClampToEdge},
};
constexpr EnumTablesPair kEnumTablesTarget[] = {
    {kTarget0, GL_COLOR_ATTACHMENT0}, {kTarget1, GL_COLOR_ATTACHMENT1},
    {kTarget2, GL_COLOR_ATTACHMENT2}, {kTarget3, GL_COLOR_ATTACHMENT3},
};
// These are access bits for glMapBufferRange. The discard and no-overwrite modes leave out the
// read bit because GL rejects a mapping that combines it with invalidation or unsynchronised
// access. With the unsynchronised bit GL does not wait for pending draws, so the writer must keep
// off ranges that are still in use.
constexpr EnumTablesPair kEnumTablesLock[] = {
    {kLockNone, GL_MAP_READ_BIT | GL_MAP_WRITE_BIT},
    {kLockDiscard, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT},
    {kLockReadOnly, GL_MAP_READ_BIT},
    {kLockNoOverwrite, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT},
};
// Buffer usage hints: GL may use them to place the storage, but they do not restrict what can be
// done with the buffer.
constexpr EnumTablesPair kEnumTablesPool[] = {
    {kPoolDefault, GL_DYNAMIC_DRAW}, {kPoolManaged, GL_STATIC_DRAW}, {kPoolSystemMem, GL_STREAM_DRAW},
};
// Only the component type survives here; the component count and the normalised flag do not. All
// four float types become GL_FLOAT, and GL_FLOAT reads back as kDeclFloat1, so the backward
// direction cannot recover a declaration.
constexpr EnumTablesPair kEnumTablesDeclType[] = {
    {kDeclFloat1, GL_FLOAT}, {kDeclFloat2, GL_FLOAT}, {kDeclFloat3, GL_FLOAT}, {kDeclFloat4, GL_FLOAT},
    {kDeclColor, GL_UNSIGNED_BYTE}, {kDeclUByte4, GL_UNSIGNED_BYTE}, {kDeclShort2, GL_SHORT},
    {kDeclShort4, GL_SHORT}, {kDeclUByte4N, GL_UNSIGNED_BYTE}, {kDeclShort2N, GL_SHORT},
    {kDeclShort4N, GL_SHORT}, {kDeclUShort2N, GL_UNSIGNED_SHORT}, {kDeclUShort4N, GL_UNSIGNED_SHORT},
    {kDeclUDec3, GL_UNSIGNED_INT_2_10_10_10_REV}, {kDeclDec3N, GL_INT_2_10_10_10_REV},
    {kDeclFloat16x2, GL_HALF_FLOAT}, {kDeclFloat16x4, GL_HALF_FLOAT},
};
// Locations are stored plus one so that 0 stays free to mean "no such usage"; AttributeLocationFor
// takes the one off again. Colour and texture coordinates list only their first location.
constexpr EnumTablesPair kEnumTablesUsage[] = {
    {kUsagePosition, kAttrPosition + 1}, {kUsageNormal, kAttrNormal + 1},
    {kUsageColor, kAttrColor0 + 1}, {kUsageTexCoord, kAttrTexCoord0 + 1},
    {kUsageBlendWeight, kAttrBlendWeight + 1}, {kUsageBlendIndices, kAttrBlendIndices + 1},
    {kUsageTangent, kAttrTangent + 1}, {kUsageBinormal, kAttrBinormal + 1},
};

// The array length is deduced from the argument, so adding a pair to a table needs no count to be
// updated.
template <size_t N>
constexpr EnumTable EnumTablesMake(const EnumTablesPair (&pairs)[N]) { return EnumTable(pairs, N); }

const EnumTable kEnumTablesFormatObj = EnumTablesMake(kEnumTablesFormats);
const EnumTable kEnumTablesMultisampleObj = EnumTablesMake(kEnumTablesMultisample);
const EnumTable kEnumTablesFillObj = EnumTablesMake(kEnumTablesFill);
const EnumTable kEnumTablesShadeObj = EnumTablesMake(kEnumTablesShade);
const EnumTable kEnumTablesCullObj = EnumTablesMake(kEnumTablesCull);
const EnumTable kEnumTablesCompareObj = EnumTablesMake(kEnumTablesCompare);
const EnumTable kEnumTablesBlendObj = EnumTablesMake(kEnumTablesBlend);
const EnumTable kEnumTablesStencilObj = EnumTablesMake(kEnumTablesStencil);
const EnumTable kEnumTablesPrimitiveObj = EnumTablesMake(kEnumTablesPrimitive);
const EnumTable kEnumTablesFilterObj = EnumTablesMake(kEnumTablesFilter);
const EnumTable kEnumTablesAddressObj = EnumTablesMake(kEnumTablesAddress);
const EnumTable kEnumTablesTargetObj = EnumTablesMake(kEnumTablesTarget);
const EnumTable kEnumTablesLockObj = EnumTablesMake(kEnumTablesLock);
const EnumTable kEnumTablesPoolObj = EnumTablesMake(kEnumTablesPool);
const EnumTable kEnumTablesDeclTypeObj = EnumTablesMake(kEnumTablesDeclType);
const EnumTable kEnumTablesUsageObj = EnumTablesMake(kEnumTablesUsage);

// Indexed by engine format number, in bits because a format can take less than a byte per pixel:
// at 4 bits, an 8 by 8 image is 256 bits, or 32 bytes. Renumbering the formats means reordering
// this array.
constexpr uint32_t kEnumTablesBits[31] = {
    0, 24, 32, 32, 16, 16, 16, 16, 8, 32, 32, 32, 64, 8, 4, 8,
    8, 8, 8, 16, 32, 32, 32, 16, 32, 16, 32, 64, 32, 64, 128,
};

// Size in bytes of one whole vertex element, indexed by declaration type: entry 2 is 12, three
// floats of four bytes. The last entry takes no space.
constexpr uint32_t kEnumTablesDeclSizes[18] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0};

// A row's position is its render state number, so rows must stay in the order of the state
// constants. Each Table row needs a non-null table, since the conversion functions use the pointer
// without a check; the other kinds leave it null.
const RenderStateInfo kEnumTablesStates[kRenderStateCount] = {
    {GL_POLYGON_MODE, StateConversion::Table, &kEnumTablesFillObj},
    {0x0B54 /* GL_SHADE_MODEL */, StateConversion::Table, &kEnumTablesShadeObj},
    {GL_CULL_FACE, StateConversion::Table, &kEnumTablesCullObj},
    {GL_DEPTH_TEST, StateConversion::Boolean, nullptr},
    {GL_DEPTH_FUNC, StateConversion::Table, &kEnumTablesCompareObj},
    {GL_DEPTH_WRITEMASK, StateConversion::Boolean, nullptr},
    {0x0BC0 /* GL_ALPHA_TEST */, StateConversion::Boolean, nullptr},
    {GL_BLEND, StateConversion::Boolean, nullptr},
    {GL_BLEND_SRC, StateConversion::Table, &kEnumTablesBlendObj},
    {GL_BLEND_DST, StateConversion::Table, &kEnumTablesBlendObj},
    {0x0BC1 /* GL_ALPHA_TEST_FUNC */, StateConversion::Table, &kEnumTablesCompareObj},
    {0x0BC2 /* GL_ALPHA_TEST_REF */, StateConversion::Unchanged, nullptr},
    {GL_STENCIL_TEST, StateConversion::Boolean, nullptr},
    {GL_STENCIL_FAIL, StateConversion::Table, &kEnumTablesStencilObj},
    {GL_STENCIL_PASS_DEPTH_FAIL, StateConversion::Table, &kEnumTablesStencilObj},
    {GL_STENCIL_PASS_DEPTH_PASS, StateConversion::Table, &kEnumTablesStencilObj},
    {GL_STENCIL_FUNC, StateConversion::Table, &kEnumTablesCompareObj},
    {GL_STENCIL_REF, StateConversion::Unchanged, nullptr},
    {GL_STENCIL_VALUE_MASK, StateConversion::Unchanged, nullptr},
    {GL_STENCIL_WRITEMASK, StateConversion::Unchanged, nullptr},
    {GL_COLOR_WRITEMASK, StateConversion::ColorMask, nullptr},
    {GL_MULTISAMPLE, StateConversion::Boolean, nullptr},
    {GL_POINT_SIZE, StateConversion::PointSize, nullptr},
};

} // namespace

const EnumTable& FormatTable() { return kEnumTablesFormatObj; }
const EnumTable& MultisampleTable() { return kEnumTablesMultisampleObj; }
const EnumTable& FillModeTable() { return kEnumTablesFillObj; }
const EnumTable& ShadeModeTable() { return kEnumTablesShadeObj; }
const EnumTable& CullModeTable() { return kEnumTablesCullObj; }
const EnumTable& CompareFuncTable() { return kEnumTablesCompareObj; }
const EnumTable& BlendFactorTable() { return kEnumTablesBlendObj; }
const EnumTable& StencilOpTable() { return kEnumTablesStencilObj; }
const EnumTable& PrimitiveTypeTable() { return kEnumTablesPrimitiveObj; }
const EnumTable& TextureFilterTable() { return kEnumTablesFilterObj; }
const EnumTable& TextureAddressTable() { return kEnumTablesAddressObj; }
const EnumTable& RenderTargetTable() { return kEnumTablesTargetObj; }
const EnumTable& LockFlagTable() { return kEnumTablesLockObj; }
const EnumTable& ResourcePoolTable() { return kEnumTablesPoolObj; }
const EnumTable& DeclTypeTable() { return kEnumTablesDeclTypeObj; }
const EnumTable& DeclUsageTable() { return kEnumTablesUsageObj; }

uint32_t FormatBitsPerPixel(uint32_t format) {
    // Comparing against 30 keeps the index inside the 31 entries. The 0 returned for unknown
    // formats must be ruled out before dividing by the result.
    if (format < 1 || format > 30) return 0;
    return kEnumTablesBits[format];
}

// A range test that relies on the compressed formats having consecutive numbers; a format numbered
// in between would count as compressed too. IsDepthFormat depends on its two end values in the
// same way.
bool IsBlockCompressed(uint32_t format) { return format >= kFormatDXT1 && format <= kFormatDXT5; }

bool IsDepthFormat(uint32_t format) { return format >= kFormatD16Lockable && format <= kFormatD32FLockable; }

uint32_t DeclTypeSize(uint32_t type) { return type < 18 ? kEnumTablesDeclSizes[type] : 0; }

const RenderStateInfo* GetRenderStateInfo(uint32_t index) {
    return index < kRenderStateCount ? &kEnumTablesStates[index] : nullptr;
}

uint32_t RenderStateToNative(uint32_t index, uint32_t value) {
    const RenderStateInfo* info = GetRenderStateInfo(index);
    // An unknown state gives 0, which is also a valid converted value; callers that must tell them
    // apart can ask GetRenderStateInfo for null.
    if (!info) return 0;
    switch (info->conversion) {
    case StateConversion::Table: return info->table->ToNative(value);
    case StateConversion::Boolean: return value != 0 ? 1u : 0u;
    case StateConversion::Unchanged: return value;
    case StateConversion::ColorMask: return value & 0xFu;
    // The integer size is turned into a float and its bit pattern returned in the uint32_t: 1
    // becomes 0x3F800000. Copying the bytes avoids reading a float through an integer pointer,
    // which the aliasing rules forbid.
    case StateConversion::PointSize: {
        float f = static_cast<float>(value);
        uint32_t bits;
        static_assert(sizeof(bits) == sizeof(f));
        __builtin_memcpy(&bits, &f, sizeof(bits));
        return bits;
    }
    }
    return 0;
}

// The inverse of RenderStateToNative for table states, whose tables here pair each GL value with
// one engine value. Other kinds can lose information: a boolean 5 comes back as 1, and a point
// size of 1 comes back as 0x3F800000.
uint32_t RenderStateToEngine(uint32_t index, uint32_t native) {
    const RenderStateInfo* info = GetRenderStateInfo(index);
    if (!info) return 0;
    switch (info->conversion) {
    case StateConversion::Table: return info->table->ToEngine(native);
    case StateConversion::Boolean: return native != 0 ? 1u : 0u;
    case StateConversion::ColorMask: return native & 0xFu;
    case StateConversion::Unchanged:
    case StateConversion::PointSize: return native; // the point size comes back as the float's bits
    }
    return 0;
}

int AttributeLocationFor(uint32_t usage, uint32_t usageIndex) {
    uint32_t base = kEnumTablesUsageObj.ToNative(usage);
    if (base == 0) return -1;
    uint32_t location = base - 1;
    // Only colour and texture coordinates have several slots, laid out consecutively from their
    // first location. Texture coordinate 3 gives kAttrTexCoord0 + 3 and index 8 gives -1; without
    // the limits a larger index would run into the next attribute's location.
    if (usage == kUsageColor) return usageIndex < 2 ? static_cast<int>(location + usageIndex) : -1;
    if (usage == kUsageTexCoord) return usageIndex < 8 ? static_cast<int>(location + usageIndex) : -1;
    return usageIndex == 0 ? static_cast<int>(location) : -1;
}

const char* AttributeName(uint32_t location) {
    // The order must match the attribute location constants, since the location is the index: 4
    // gives "a_TexCoord0". Locations past the end give an empty string rather than null, so the
    // result can be used as a C string without a check.
    static const char* const names[kAttrCount] = {
        "a_Position", "a_Normal", "a_Color0", "a_Color1", "a_TexCoord0", "a_TexCoord1",
        "a_TexCoord2", "a_TexCoord3", "a_TexCoord4", "a_TexCoord5", "a_TexCoord6", "a_TexCoord7",
        "a_BlendWeight", "a_BlendIndices", "a_Tangent", "a_Binormal",
    };
    return location < kAttrCount ? names[location] : "";
}

} // namespace Runix::RenderCore
