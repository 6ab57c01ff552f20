#pragma once
// Render resources: engine objects that wrap a native (GL) object, register
// themselves in the current device's ResourceTable while they live, and create
// or release their native object only through the render device, so that the
// device can release and rebuild video-memory-only resources around a reset.
#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/RenderTypes.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Runix::RenderCore {

class RenderDevice;

enum ResourceType : uint32_t {
    kResTexture = 0, kResVertexBuffer = 1, kResShaderProgram = 5, kResVertexShader = 6,
    kResPixelShader = 7, kResNone = 11,
};
constexpr uint32_t kResourceTypeCount = 11;

class Resource {
public:
    explicit Resource(uint32_t type = kResNone);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual uint32_t GetMemorySize() const = 0;
    virtual bool IsValid() const { return native_ != nullptr; }

    uint32_t GetResourceType() const { return type_; }
    uint32_t GetPool() const { return pool_; }
    void SetPool(uint32_t pool) { pool_ = pool; }
    // The native object (device specific); null while the resource has none.
    void* GetNative() const { return native_; }
    void SetNative(void* native) { native_ = native; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetSecondName() const { return secondName_; }
    void SetSecondName(const std::string& name) { secondName_ = name; }

protected:
    // Used by classes that pick their type after the base is built.
    void Reregister(uint32_t newType);

private:
    uint32_t type_;
    uint32_t pool_ = kPoolManaged;
    void* native_ = nullptr;
    uint32_t reserved_ = 0;
    std::string name_;
    std::string secondName_;
};

// Eleven sets of live resources, one per resource type. Loading jobs make
// and destroy resource objects on their own thread, so the sets are guarded.
class ResourceTable {
public:
    void Insert(uint32_t type, Resource* r);
    void Remove(uint32_t type, Resource* r);
    bool Contains(uint32_t type, const Resource* r) const;
    size_t Count(uint32_t type) const;

private:
    mutable std::mutex mutex_;
    std::array<std::set<Resource*>, kResourceTypeCount> sets_;
};

// What a texture lock fills.
struct TextureLock {
    void* data = nullptr;
    uint32_t pitch = 0;
    class Texture* texture = nullptr;
    uint32_t level = 0;
};

class Texture : public Resource {
public:
    Texture();
    ~Texture() override;

    uint32_t GetMemorySize() const override { return memorySize_; }

    bool CreateFromMemory(const void* data, uint32_t size, int32_t mipCount, uint32_t flags);
    bool Create(uint32_t kind, uint32_t pool, int32_t width, int32_t height, int32_t depth,
                uint32_t format, int32_t mipCount, uint32_t flags);
    bool CreateRenderTarget(int32_t width, int32_t height, uint32_t format, int32_t levels, bool cube);
    bool CreateDepthSurface(int32_t width, int32_t height, uint32_t format);
    void Release();
    bool Lock(uint32_t level, TextureLock* lock, uint32_t lockFlag);
    void Unlock();
    uint8_t* GetTexelAddress(const TextureLock& lock, uint32_t x, uint32_t y);
    bool CopyPixelsFrom(Texture* source);

    static uint32_t CalcMemorySize(int32_t mipCount, uint32_t width, uint32_t height, uint32_t depth,
                                   uint32_t format, bool cube);

    uint32_t GetKind() const { return kind_; }
    void SetKind(uint32_t kind) { if (kind < 4) kind_ = kind; }
    uint32_t GetWidth() const { return width_; }
    void SetWidth(int32_t w) { if (w > 0) width_ = static_cast<uint32_t>(w); }
    uint32_t GetHeight() const { return height_; }
    void SetHeight(int32_t h) { if (h > 0) height_ = static_cast<uint32_t>(h); }
    uint32_t GetDepth() const { return depth_; }
    void SetDepth(int32_t d) { depth_ = (kind_ == kTextureVolume && d >= 1) ? static_cast<uint32_t>(d) : 1u; }
    uint32_t GetFormat() const { return format_; }
    void SetFormat(uint32_t f) { if (f >= 1 && f <= 31) format_ = f; }
    uint32_t GetRole() const { return role_; }
    void SetRole(uint32_t r) { if (r < 5) role_ = r; }
    uint32_t GetMipCount() const { return mipCount_; }
    void SetMipCount(int32_t m) { if (m >= 0) mipCount_ = static_cast<uint32_t>(m); }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t f) { flags_ = f; }
    bool IsLocked() const { return locked_ != 0; }
    bool IsCube() const { return kind_ == kTextureCube; }
    bool IsVolume() const { return kind_ == kTextureVolume; }

private:
    void StoreMemorySize();

    uint32_t kind_ = kTexture2D;
    uint32_t memorySize_ = 0;
    uint32_t flags_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t depth_ = 0;
    uint32_t format_ = 0;
    uint32_t role_ = kRolePlain;
    uint32_t mipCount_ = 0;
    uint8_t locked_ = 0;
};

class VertexBuffer : public Resource {
public:
    VertexBuffer();
    ~VertexBuffer() override;
    uint32_t GetMemorySize() const override { return count_ * stride_; }

    bool Create(uint32_t primitiveType, const void* data, int32_t count, int32_t stride);
    void Release();

    uint32_t GetPrimitiveType() const { return primitiveType_; }
    uint32_t GetVertexCount() const { return count_; }
    uint32_t GetStride() const { return stride_; }
    bool IsLocked() const { return locked_ != 0; }
    void SetLocked(bool l) { locked_ = l ? 1 : 0; }
    // Used by the device when it creates the native buffer directly.
    void SetLayout(uint32_t primitiveType, uint32_t count, uint32_t stride) {
        primitiveType_ = primitiveType; count_ = count; stride_ = stride;
    }

private:
    uint32_t primitiveType_ = kPrimTriangleList;
    uint32_t count_ = 0;
    uint32_t stride_ = 0;
    uint8_t locked_ = 0;
};

class IndexBuffer : public Resource {
public:
    IndexBuffer() : Resource(kResNone) {}
    ~IndexBuffer() override;
    uint32_t GetMemorySize() const override { return count_ * indexSize_; }
    bool Create(const void* data, int32_t count, uint32_t indexSize);
    void Release();
    uint32_t GetIndexCount() const { return count_; }
    uint32_t GetIndexSize() const { return indexSize_; }
    void SetLayout(uint32_t count, uint32_t indexSize) { count_ = count; indexSize_ = indexSize; }
    bool IsLocked() const { return locked_ != 0; }
    void SetLocked(bool l) { locked_ = l ? 1 : 0; }

private:
    uint32_t count_ = 0;
    uint32_t indexSize_ = 2;
    uint8_t locked_ = 0;
};

// Not a Resource: shared through the device's declaration cache.
class VertexDeclaration {
public:
    VertexDeclaration() = default;
    virtual ~VertexDeclaration();
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;

    bool CreateFromElements(const VertexElement* elements);
    void Release();
    static uint32_t GetElementSize(const VertexElement& e) { return DeclTypeSize(e.type); }

    const std::vector<VertexElement>& Elements() const { return elements_; }
    void* GetNative() const { return native_; }
    void SetNative(void* n) { native_ = n; }
    uint32_t GetStreamCount() const { return streamCount_; }
    uint32_t GetStride(uint32_t stream) const { return stream < 4 ? strides_[stream] : 0; }

private:
    std::vector<VertexElement> elements_;
    void* native_ = nullptr;
    RenderDevice* owner_ = nullptr; // the device that made the native object
    uint32_t streamCount_ = 0;
    uint32_t strides_[4] = {0, 0, 0, 0};
};

class VertexDeclarationCache {
public:
    ~VertexDeclarationCache();
    // The cached declaration for an element list, created on a miss.
    VertexDeclaration* Get(const VertexElement* elements, uint32_t count);
    size_t Size() const { return entries_.size(); }
    static uint32_t IdentityCode(const VertexElement& e);

private:
    struct Key {
        uint32_t count = 0;
        std::array<VertexElement, 64> elements{};
    };
    struct Entry {
        Key key;
        VertexDeclaration* declaration;
    };
    std::vector<Entry> entries_;
    size_t last_ = 0;  // the entry the last lookup found
};

// One named constant of a shader's constant table.
enum class ConstantSet : uint32_t { Float = 0, Int = 1, Bool = 2, Sampler = 3 };
struct ShaderConstant {
    std::string name;
    ConstantSet set = ConstantSet::Float;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 1;
};

// Shader sources are GLSL. A shader names its constants for the by-name
// setters with comment lines of the form
//     // @register <name> <c|i|b|s><index>[,<count>]
// (c = float vec4 register, i = int, b = bool, s = sampler).
class Shader : public Resource {
public:
    Shader(uint32_t type, uint32_t stage);
    uint32_t GetMemorySize() const override { return byteCodeSize_; }
    uint32_t GetStage() const { return stage_; }
    uint32_t GetByteCodeSize() const { return byteCodeSize_; }
    bool Create(const void* code, int32_t size);
    void Release();

    // Constant table (filled by the device when it creates the shader).
    void SetConstantTable(std::vector<ShaderConstant> table) { constants_ = std::move(table); }
    // 1-based handle, 0 when the name is not in the table.
    uint32_t FindConstant(const char* name) const;
    const ShaderConstant* GetConstant(uint32_t handle) const;
    static std::vector<ShaderConstant> ParseConstantTable(const char* source, size_t size);

private:
    uint32_t stage_;
    uint32_t byteCodeSize_ = 0;
    std::vector<ShaderConstant> constants_;
};

class VertexShader : public Shader {
public:
    VertexShader() : Shader(kResVertexShader, 0) {}
    ~VertexShader() override;
};

class PixelShader : public Shader {
public:
    PixelShader() : Shader(kResPixelShader, 1) {}
    ~PixelShader() override;
};

struct ShaderPair {
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
};

class TextureSampler {
public:
    virtual ~TextureSampler();
    SamplerDesc desc;
    std::string name;
    Texture* texture = nullptr;
    uint8_t ownsTexture = 0;
};

class ShaderProgram : public Resource {
public:
    ShaderProgram();
    ~ShaderProgram() override;
    uint32_t GetMemorySize() const override;
    bool IsValid() const override;

    void SetVertexShader(VertexShader* shader);
    void SetPixelShader(PixelShader* shader);
    void SetShaders(VertexShader* vs, PixelShader* ps);
    void ReleaseAll();
    void Bind();
    void AddTextureParameter(uint32_t stage, TextureSampler* sampler);

    VertexShader* GetVertexShader() const { return vertexShader_; }
    PixelShader* GetPixelShader() const { return pixelShader_; }

private:
    struct StageParams {
        std::vector<TextureSampler*> textures;
    };
    void ClearStage(StageParams& stage);

    uint32_t words_[2] = {0, 0};
    StageParams stages_[2];
    VertexShader* vertexShader_ = nullptr;
    uint8_t ownsVertexShader_ = 0;
    PixelShader* pixelShader_ = nullptr;
    uint8_t ownsPixelShader_ = 0;
};

// Composite of declaration, streams, index buffer and program.
class Geometry : public Resource {
public:
    Geometry() : Resource(kResNone) { ReleaseGeometry(); }
    ~Geometry() override;
    uint32_t GetMemorySize() const override;
    bool IsValid() const override;
    void ReleaseGeometry();

    uint32_t startIndex = 0, indexCount = 0, startVertex = 0, vertexCount = 0;
    float bounds[9] = {};
    float radius = 0.0f;
    VertexDeclaration* declaration = nullptr;
    struct Stream {
        VertexBuffer* buffer = nullptr;
        uint8_t owned = 0;
    } streams[4];
    uint32_t streamOffsets[4] = {};
    IndexBuffer* indexBuffer = nullptr;
    uint8_t ownsIndexBuffer = 0;
    ShaderProgram* program = nullptr;
    uint8_t ownsProgram = 0;
    float world[16] = {};
};

} // namespace Runix::RenderCore
