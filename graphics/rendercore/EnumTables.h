#pragma once
// Fixed two-way tables between the engine's enumerations and GL values.
// Each table is a list of pairs searched forwards (engine to GL) or backwards
// (GL to engine); the first match wins and a value not in a table maps to 0.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Runix::RenderCore {

class EnumTable {
public:
    constexpr EnumTable(const std::pair<uint32_t, uint32_t>* pairs, size_t count)
        : pairs_(pairs), count_(count) {}
    uint32_t ToNative(uint32_t engine) const {
        for (size_t i = 0; i < count_; ++i)
            if (pairs_[i].first == engine) return pairs_[i].second;
        return 0;
    }
    uint32_t ToEngine(uint32_t native) const {
        for (size_t i = 0; i < count_; ++i)
            if (pairs_[i].second == native) return pairs_[i].first;
        return 0;
    }
    size_t size() const { return count_; }

private:
    const std::pair<uint32_t, uint32_t>* pairs_;
    size_t count_;
};

// RenderFormat <-> GL internal format.
const EnumTable& FormatTable();
// MultisampleKind <-> sample count.
const EnumTable& MultisampleTable();
// FillMode <-> GL polygon mode.
const EnumTable& FillModeTable();
// ShadeMode <-> GL_FLAT / GL_SMOOTH.
const EnumTable& ShadeModeTable();
// CullMode <-> the GL winding that is culled (GL_NONE for none); see the
// orientation notes in GlRenderDevice.cpp for why clockwise maps to GL_CCW.
const EnumTable& CullModeTable();
const EnumTable& CompareFuncTable();
const EnumTable& BlendFactorTable();
const EnumTable& StencilOpTable();
const EnumTable& PrimitiveTypeTable();
// TextureFilter <-> GL_NEAREST / GL_LINEAR (none maps to 0).
const EnumTable& TextureFilterTable();
const EnumTable& TextureAddressTable();
// RenderTargetIndex <-> GL_COLOR_ATTACHMENTn.
const EnumTable& RenderTargetTable();
// LockFlag <-> glMapBufferRange access bits.
const EnumTable& LockFlagTable();
// ResourcePool <-> GL buffer usage hint.
const EnumTable& ResourcePoolTable();
// DeclType <-> GL component type.
const EnumTable& DeclTypeTable();
// DeclUsage <-> GL vertex attribute location + 1 (0 = not mapped); usage index
// adds to the location for colours and texture coordinates.
const EnumTable& DeclUsageTable();

// Size in bytes of a DeclType; 0 outside 0..17.
uint32_t DeclTypeSize(uint32_t type);

// How a RenderState value is converted.
enum class StateConversion { Table, Boolean, Unchanged, ColorMask, PointSize };
struct RenderStateInfo {
    uint32_t nativeState; // GL capability or function the state drives (documentation value)
    StateConversion conversion;
    const EnumTable* table; // for StateConversion::Table
};
// Null for an index above 22.
const RenderStateInfo* GetRenderStateInfo(uint32_t index);
// Engine value to the value handed to GL, and back.
uint32_t RenderStateToNative(uint32_t index, uint32_t engineValue);
uint32_t RenderStateToEngine(uint32_t index, uint32_t nativeValue);

// Fixed GL attribute locations of the vertex shader inputs. Shaders either
// declare the names below or use layout(location = N) with these numbers.
enum AttributeLocation : uint32_t {
    kAttrPosition = 0, kAttrNormal = 1, kAttrColor0 = 2, kAttrColor1 = 3,
    kAttrTexCoord0 = 4, // 4..11 texture coordinates 0..7
    kAttrBlendWeight = 12, kAttrBlendIndices = 13, kAttrTangent = 14, kAttrBinormal = 15,
    kAttrCount = 16,
};
// Location of an element, or -1 when its usage has no attribute.
int AttributeLocationFor(uint32_t usage, uint32_t usageIndex);
// Name that the device binds to each attribute location before linking.
const char* AttributeName(uint32_t location);

} // namespace Runix::RenderCore
