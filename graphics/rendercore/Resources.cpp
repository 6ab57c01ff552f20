/*
 * Implements the engine's graphics resources, textures, buffers, vertex declarations and shaders,
 * and the programs and geometry assembled from them. The objects hold the description while the
 * device makes and frees the native part: a Create method checks its arguments, calls the device
 * and stores the description after success, and Release hands the native object back and resets
 * the fields. Resources enter the device's ResourceTable under their type when constructed and
 * leave it when destroyed. ShaderProgram and Geometry answer validity and size questions by asking
 * their parts, and delete just those parts whose ownership flag is set. Without a current device,
 * creation fails.
 */
#include "graphics/rendercore/Resources.h"

#include "graphics/rendercore/RenderDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Runix::RenderCore {

// ---------------------------------------------------------------- Resource

Resource::Resource(uint32_t type) : type_(type) {
    // A type outside the table's range is allowed and simply means that the resource is not
    // tracked.
    if (type_ >= kResourceTypeCount) return;
    // A resource constructed before a device is published is not entered later by itself; its
    // removal then finds nothing to erase.
    if (RenderDevice* d = GetRenderDevice())
        if (ResourceTable* t = d->GetResourceTable()) t->Insert(type_, this);
}

Resource::~Resource() {
    if (type_ >= kResourceTypeCount) return;
    // Once the device has deleted its table the removal is skipped.
    if (RenderDevice* d = GetRenderDevice())
        if (ResourceTable* t = d->GetResourceTable()) t->Remove(type_, this);
}

// Removal has to come before type_ changes, because the table keeps one set per type and would
// otherwise search the wrong one. The two steps lock separately, so for a moment another thread
// can find the resource in neither set. Without a table only the type changes.
void Resource::Reregister(uint32_t newType) {
    RenderDevice* d = GetRenderDevice();
    ResourceTable* t = d ? d->GetResourceTable() : nullptr;
    if (t && type_ < kResourceTypeCount) t->Remove(type_, this);
    type_ = newType;
    if (t && type_ < kResourceTypeCount) t->Insert(type_, this);
}

void ResourceTable::Insert(uint32_t type, Resource* r) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (type < kResourceTypeCount) sets_[type].insert(r);
}

void ResourceTable::Remove(uint32_t type, Resource* r) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (type < kResourceTypeCount) sets_[type].erase(r);
}

// The cast is needed because the sets hold non-const pointers; the resource itself is not touched.
bool ResourceTable::Contains(uint32_t type, const Resource* r) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return type < kResourceTypeCount && sets_[type].count(const_cast<Resource*>(r)) != 0;
}

size_t ResourceTable::Count(uint32_t type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return type < kResourceTypeCount ? sets_[type].size() : 0;
}

// ---------------------------------------------------------------- Texture

Texture::Texture() : Resource(kResTexture) {}

Texture::~Texture() {
    Release();
    // A volatile texture whose native object a reset released is invalid but
    // still registered for rebuilding; tell the device it is gone so the next
    // reset does not rebuild a destroyed object.
    if (!IsValid())
        if (RenderDevice* d = GetRenderDevice()) d->ReleaseTexture(this);
}

// Adds up the bits of all levels and converts to bytes at the end. At 32 bits per pixel, 256x256
// with depth 1 and 3 levels is 65536 + 16384 + 4096 = 86016 texels, or 344064 bytes; a cube takes
// six times that. depth counts as a factor, so flat textures need 1 here.
uint32_t Texture::CalcMemorySize(int32_t mipCount, uint32_t width, uint32_t height, uint32_t depth,
                                 uint32_t format, bool cube) {
    if (mipCount < 1) return 0;
    uint64_t bits = FormatBitsPerPixel(format);
    uint64_t total = 0;
    uint64_t w = width, h = height, d = depth;
    for (int32_t i = 0; i < mipCount; ++i) {
        total += w * h * d * bits;
        // Each side halves separately and stops at 1, so 8x2 continues as 4x1, 2x1 and 1x1.
        w = std::max<uint64_t>(1, w / 2);
        h = std::max<uint64_t>(1, h / 2);
        d = std::max<uint64_t>(1, d / 2);
    }
    if (cube) total *= 6;
    return static_cast<uint32_t>(total / 8);
}

// Reads the stored fields, so it has to run after the size, format, level count and kind are set;
// with the kind missing, a cube would be counted as one face.
void Texture::StoreMemorySize() {
    memorySize_ = CalcMemorySize(static_cast<int32_t>(mipCount_), width_, height_, depth_, format_, kind_ == kTextureCube);
}

bool Texture::CreateFromMemory(const void* data, uint32_t size, int32_t mipCount, uint32_t flags) {
    RenderDevice* device = GetRenderDevice();
    // A texture that already has a native object must be released first. The signed cast rejects a
    // size of 0 as well as sizes above 0x7FFFFFFF.
    if (IsValid() || !data || static_cast<int32_t>(size) <= 0 || !device) return false;
    // A negative mipCount is passed on as 0. The zeros are placeholders for the device to fill in.
    uint32_t w = 0, h = 0, d = 0, fmt = 0, mips = static_cast<uint32_t>(std::max(0, mipCount)), fl = flags;
    if (device->CreateTextureFromMemory(this, kTexture2D, data, size, &w, &h, &d, &fmt, &mips, &fl)) {
        kind_ = kTexture2D;
        SetWidth(static_cast<int32_t>(w));
        SetHeight(static_cast<int32_t>(h));
        SetDepth(static_cast<int32_t>(d));
        SetFormat(fmt);
        SetMipCount(static_cast<int32_t>(mips));
        flags_ = fl;
        SetPool(kPoolManaged);
        StoreMemorySize();
    }
    // Success means that the texture now has a native object, whatever the device call returned.
    return IsValid();
}

bool Texture::Create(uint32_t kind, uint32_t pool, int32_t width, int32_t height, int32_t depth, uint32_t format,
                     int32_t mipCount, uint32_t flags) {
    RenderDevice* device = GetRenderDevice();
    if (IsValid() || kind > 3 || width <= 0 || pool > 2 || !device) return false;
    // Height is needed for flat and volume textures and depth for volumes alone. A cube passes
    // with just a width, since its faces are square.
    if ((kind == kTexture2D || kind == kTextureVolume) && height <= 0) return false;
    if (kind == kTextureVolume && depth <= 0) return false;
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(std::max(0, height));
    uint32_t d = static_cast<uint32_t>(std::max(0, depth)), fmt = format;
    uint32_t mips = static_cast<uint32_t>(std::max(0, mipCount)), pl = pool, fl = flags;
    // The device may change each value it gets by pointer. The fields below are set from the
    // locals afterwards, so they describe the texture that was made and not the request.
    if (device->CreateTexture(this, kind, &w, &h, &d, &fmt, &mips, &pl, &fl)) {
        SetKind(kind);
        SetWidth(static_cast<int32_t>(w));
        SetHeight(static_cast<int32_t>(h));
        SetDepth(static_cast<int32_t>(d));
        SetFormat(fmt);
        SetMipCount(static_cast<int32_t>(mips));
        SetPool(pl);
        flags_ = fl;
        StoreMemorySize();
    }
    return IsValid();
}

bool Texture::CreateRenderTarget(int32_t width, int32_t height, uint32_t format, int32_t levels, bool cube) {
    RenderDevice* device = GetRenderDevice();
    if (IsValid() || width <= 0 || height <= 0 || levels < 0 || !device) return false;
    uint32_t pool = 0, fl = 0;
    if (!device->CreateRenderTargetTexture(this, static_cast<uint32_t>(width), static_cast<uint32_t>(height), format,
                                           &pool, &fl, cube))
        return false;
    kind_ = cube ? kTextureCube : kTexture2D;
    role_ = kRoleRenderTarget;
    SetWidth(width);
    SetHeight(height);
    depth_ = 1;
    SetFormat(format);
    mipCount_ = 1;
    SetPool(pool);
    flags_ = fl;
    // With depth and level count both 1 this is width x height x bits / 8: 1024x512 at 32 bits
    // gives 2097152 bytes, and six times that for a cube.
    StoreMemorySize();
    return IsValid();
}

bool Texture::CreateDepthSurface(int32_t width, int32_t height, uint32_t format) {
    RenderDevice* device = GetRenderDevice();
    if (IsValid() || width <= 0 || height <= 0 || !device) return false;
    uint32_t pool = 0, fl = 0;
    if (!device->CreateDepthSurface(this, static_cast<uint32_t>(width), static_cast<uint32_t>(height), format, &pool,
                                    &fl))
        return false;
    kind_ = kTexture2D;
    role_ = kRoleDepthSurface;
    SetWidth(width);
    SetHeight(height);
    depth_ = 1;
    SetFormat(format);
    mipCount_ = 1;
    SetPool(pool);
    flags_ = fl;
    StoreMemorySize();
    return IsValid();
}

// Does nothing while the texture is locked, so Unlock has to come first. The device is called
// before the fields are reset and can still read them. Afterwards the object can be created again.
void Texture::Release() {
    if (!IsValid() || IsLocked()) return;
    if (RenderDevice* d = GetRenderDevice()) d->ReleaseTexture(this);
    SetNative(nullptr);
    kind_ = 0;
    memorySize_ = flags_ = width_ = height_ = depth_ = format_ = role_ = mipCount_ = 0;
    locked_ = 0;
}

bool Texture::Lock(uint32_t level, TextureLock* lock, uint32_t lockFlag) {
    RenderDevice* device = GetRenderDevice();
    if (!IsValid() || !lock || !device) return false;
    uint32_t pitch = 0;
    void* data = nullptr;
    bool ok = device->LockTexture(this, level, &pitch, &data, nullptr, lockFlag);
    locked_ = ok ? 1 : 0;
    // The record is filled in on failure too. If the device left data null, GetTexelAddress
    // returns null for this lock.
    lock->data = data;
    lock->pitch = pitch;
    lock->texture = this;
    lock->level = level;
    return ok;
}

void Texture::Unlock() {
    if (!IsValid()) return;
    if (RenderDevice* d = GetRenderDevice()) d->UnlockTexture(this);
    locked_ = 0;
}

// Leaves the format's layout to the device, which turns the texel position into a byte offset. x
// and y are not checked here, and the address is usable only until Unlock.
uint8_t* Texture::GetTexelAddress(const TextureLock& lock, uint32_t x, uint32_t y) {
    RenderDevice* d = GetRenderDevice();
    if (!d || !lock.data) return nullptr;
    return static_cast<uint8_t*>(lock.data) + d->GetTexelOffset(this, x, y, lock.pitch, lock.level);
}

bool Texture::CopyPixelsFrom(Texture* source) {
    // Copying onto itself counts as done, even without a device.
    if (source == this) return true;
    RenderDevice* d = GetRenderDevice();
    return d && d->CopyTexturePixels(this, source);
}

// ---------------------------------------------------------------- buffers

VertexBuffer::VertexBuffer() : Resource(kResVertexBuffer) {}

VertexBuffer::~VertexBuffer() { Release(); }

bool VertexBuffer::Create(uint32_t primitiveType, const void* data, int32_t count, int32_t stride) {
    RenderDevice* device = GetRenderDevice();
    // Primitive types run from 0 to kPrimTriangleFan (5). data is not part of the check, so a
    // buffer can be requested without initial contents.
    if (IsValid() || count <= 0 || stride <= 0 || primitiveType > kPrimTriangleFan || !device) return false;
    if (!device->CreateVertexBuffer(this, data, static_cast<uint32_t>(count), static_cast<uint32_t>(stride), true))
        return false;
    primitiveType_ = primitiveType;
    count_ = static_cast<uint32_t>(count);
    stride_ = static_cast<uint32_t>(stride);
    SetPool(2);
    return IsValid();
}

// Like a texture, a locked buffer is left alone. Otherwise the description goes back to an empty
// triangle list, ready for another Create.
void VertexBuffer::Release() {
    if (!IsValid() || IsLocked()) return;
    if (RenderDevice* d = GetRenderDevice()) d->ReleaseVertexBuffer(this);
    SetNative(nullptr);
    primitiveType_ = kPrimTriangleList;
    count_ = stride_ = 0;
    SetPool(0);
}

IndexBuffer::~IndexBuffer() { Release(); }

bool IndexBuffer::Create(const void* data, int32_t count, uint32_t indexSize) {
    RenderDevice* device = GetRenderDevice();
    if (IsValid() || count <= 0 || !device) return false;
    // Anything other than 2 becomes 4, so a caller passing 0 or 1 must supply 32-bit indices.
    uint32_t size = indexSize == 2 ? 2 : 4;
    if (!device->CreateIndexBuffer(this, data, static_cast<uint32_t>(count), size, true)) return false;
    count_ = static_cast<uint32_t>(count);
    indexSize_ = size;
    return IsValid();
}

void IndexBuffer::Release() {
    if (!IsValid() || IsLocked()) return;
    if (RenderDevice* d = GetRenderDevice()) d->ReleaseIndexBuffer(this);
    SetNative(nullptr);
    count_ = 0;
}

// ---------------------------------------------------------------- declarations

VertexDeclaration::~VertexDeclaration() { Release(); }

bool VertexDeclaration::CreateFromElements(const VertexElement* elements) {
    if (!elements) return false;
    if (native_) {
        elements_.clear();
        streamCount_ = 0;
        std::fill(std::begin(strides_), std::end(strides_), 0u);
        Release();
    }
    // Reads up to and including the end marker, but no more than 64 elements; a shorter array
    // therefore has to contain the marker.
    for (int i = 0; i < 64; ++i) {
        const VertexElement& e = elements[i];
        elements_.push_back(e);
        if (e.stream == kDeclEndStream) break;
        // The stride is the sum of the element sizes and ignores offsets: elements of 12 and 8
        // bytes in one stream give 20, and a gap between them would not be counted.
        if (e.stream < 4) strides_[e.stream] += GetElementSize(e);
    }
    streamCount_ = 0;
    for (int s = 0; s < 3; ++s)
        if (strides_[s] > 0) ++streamCount_;
    RenderDevice* device = GetRenderDevice();
    // Remembered before the native object is made, so that Release goes back to this device even
    // if another has become current.
    owner_ = device;
    return device && device->CreateVertexDeclaration(this, elements_.data());
}

void VertexDeclaration::Release() {
    if (!native_) return;
    // Declarations live in their device's cache and are released through
    // that device, even while another one is the process-wide device.
    if (owner_) owner_->ReleaseVertexDeclaration(this);
    native_ = nullptr;
}

VertexDeclarationCache::~VertexDeclarationCache() {
    // Each delete releases its native object through the owning device, which must still be able
    // to take the call.
    for (Entry& e : entries_) delete e.declaration;
}

// Packs an element into one number for comparison. Fields keep separate bits while stream is below
// 4, offset below 1024 and the others below 32. Stream 0, offset 12, type 1, method 0, usage 5,
// index 0 goes 12, 385, 12320, 394245, 12615840.
uint32_t VertexDeclarationCache::IdentityCode(const VertexElement& e) {
    uint32_t code = e.stream * 1024u + e.offset;
    code = code * 32u + e.type;
    code = code * 32u + e.method;
    code = code * 32u + e.usage;
    code = code * 32u + e.usageIndex;
    return code;
}

VertexDeclaration* VertexDeclarationCache::Get(const VertexElement* elements, uint32_t count) {
    if (!elements) return nullptr;
    // Applied before the search, so the lookup and the stored key use the same limited count.
    count = std::min<uint32_t>(count, 64);
    auto matches = [&](const Entry& entry) {
        // The count is compared as the caller gave it. The same layout passed once with and once
        // without its end marker therefore makes two entries.
        if (entry.key.count != count) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (IdentityCode(entry.key.elements[i]) != IdentityCode(elements[i])) return false;
        return true;
    };
    // Draws in a row mostly share their layout: the last one found is tried
    // first, and no key is built unless the search misses.
    if (last_ < entries_.size() && matches(entries_[last_])) return entries_[last_].declaration;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!matches(entries_[i])) continue;
        last_ = i;
        return entries_[i].declaration;
    }
    Key key;
    key.count = count;
    for (uint32_t i = 0; i < key.count; ++i) key.elements[i] = elements[i];
    // The element list may come without its end marker; the declaration
    // always gets one.
    std::vector<VertexElement> list(key.elements.begin(), key.elements.begin() + key.count);
    // An empty list becomes just the end marker. The marker goes into the list and not into the
    // key, so a repeat of the same call still matches.
    if (list.empty() || list.back().stream != kDeclEndStream) list.push_back(kDeclEnd);
    auto* decl = new VertexDeclaration;
    decl->CreateFromElements(list.data());
    // The cache owns the declaration and callers must not delete it. Growth of the vector moves
    // entries but not the declarations they point to, so returned pointers stay good until the
    // cache is destroyed.
    entries_.push_back({key, decl});
    last_ = entries_.size() - 1;
    return decl;
}

// ---------------------------------------------------------------- shaders

Shader::Shader(uint32_t type, uint32_t stage) : Resource(type), stage_(stage) {}

bool Shader::Create(const void* code, int32_t size) {
    RenderDevice* device = GetRenderDevice();
    if (IsValid() || !code || size < 1 || !device) return false;
    // The stage number decides the downcast, so it has to agree with the object's real class: 0
    // for VertexShader, otherwise PixelShader.
    bool ok = stage_ == 0
                  ? device->CreateVertexShader(static_cast<VertexShader*>(this), code, static_cast<uint32_t>(size), 0)
                  : device->CreatePixelShader(static_cast<PixelShader*>(this), code, static_cast<uint32_t>(size), 0);
    if (ok) byteCodeSize_ = static_cast<uint32_t>(size);
    return ok && IsValid();
}

void Shader::Release() {
    if (!IsValid()) return;
    if (RenderDevice* d = GetRenderDevice()) {
        if (stage_ == 0) d->ReleaseVertexShader(static_cast<VertexShader*>(this));
        else d->ReleasePixelShader(static_cast<PixelShader*>(this));
    }
    SetNative(nullptr);
    byteCodeSize_ = 0;
}

// Release is called from the derived destructors because it casts to the derived type; by the time
// the Shader destructor runs, that part is gone.
VertexShader::~VertexShader() { Release(); }
PixelShader::~PixelShader() { Release(); }

// Handles are the index plus one, which keeps 0 free for "not found": the third constant has
// handle 3, and GetConstant reads index 2 for it. With duplicate names the first one wins.
uint32_t Shader::FindConstant(const char* name) const {
    if (!name) return 0;
    for (size_t i = 0; i < constants_.size(); ++i)
        if (constants_[i].name == name) return static_cast<uint32_t>(i + 1);
    return 0;
}

const ShaderConstant* Shader::GetConstant(uint32_t handle) const {
    if (handle == 0 || handle > constants_.size()) return nullptr;
    return &constants_[handle - 1];
}

// Collects the constants from "@register name register" notes in the shader text. "@register uTint
// c12,2" gives uTint in the float set with index 12 and count 2. Lines that do not parse are
// skipped without an error.
std::vector<ShaderConstant> Shader::ParseConstantTable(const char* source, size_t size) {
    std::vector<ShaderConstant> out;
    if (!source) return out;
    // Stops at the first null byte or at size, so the source needs no terminator.
    std::string text(source, strnlen(source, size));
    const std::string marker = "@register";
    size_t pos = 0;
    while ((pos = text.find(marker, pos)) != std::string::npos) {
        size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = text.substr(pos + marker.size(), lineEnd - pos - marker.size());
        // The search resumes at the end of the line, so a line yields one constant at most.
        // Advancing before the checks also keeps the continue statements below from finding the
        // same marker again.
        pos = lineEnd;
        char name[128] = {};
        char reg[64] = {};
        // The widths leave room for the terminator in the 128 and 64 byte buffers.
        if (std::sscanf(line.c_str(), " %127s %63s", name, reg) != 2) continue;
        ShaderConstant c;
        c.name = name;
        switch (reg[0]) {
        case 'c': c.set = ConstantSet::Float; break;
        case 'i': c.set = ConstantSet::Int; break;
        case 'b': c.set = ConstantSet::Bool; break;
        case 's': c.set = ConstantSet::Sampler; break;
        default: continue;
        }
        // count keeps its 1 when the text has no comma part, so "s3" covers a single register.
        unsigned index = 0, count = 1;
        int got = std::sscanf(reg + 1, "%u,%u", &index, &count);
        if (got < 1 || index > 4096 || count < 1 || count > 4096) continue;
        c.registerIndex = index;
        c.registerCount = count;
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------- programs

TextureSampler::~TextureSampler() {
    // A sampler can point to a texture that belongs to someone else; the flag tells the two cases
    // apart.
    if (ownsTexture) delete texture;
}

ShaderProgram::ShaderProgram() : Resource(kResShaderProgram) {}

ShaderProgram::~ShaderProgram() {
    ClearStage(stages_[0]);
    ClearStage(stages_[1]);
    if (ownsVertexShader_) delete vertexShader_;
    if (ownsPixelShader_) delete pixelShader_;
}

void ShaderProgram::ClearStage(StageParams& stage) {
    for (TextureSampler* s : stage.textures) delete s;
    stage.textures.clear();
}

// An accepted sampler belongs to the program, which deletes it in ClearStage. With a null pointer
// or a stage above 1 nothing is stored, and the sampler stays with the caller.
void ShaderProgram::AddTextureParameter(uint32_t stage, TextureSampler* sampler) {
    if (stage < 2 && sampler) stages_[stage].textures.push_back(sampler);
}

// A texture used by two samplers is counted twice.
uint32_t ShaderProgram::GetMemorySize() const {
    uint32_t total = 0;
    for (const StageParams& s : stages_)
        for (const TextureSampler* t : s.textures)
            if (t->texture) total += t->texture->GetMemorySize();
    if (vertexShader_) total += vertexShader_->GetMemorySize();
    if (pixelShader_) total += pixelShader_->GetMemorySize();
    return total;
}

// Absent parts do not count against the program, so an empty one is valid.
bool ShaderProgram::IsValid() const {
    for (const StageParams& s : stages_)
        for (const TextureSampler* t : s.textures)
            if (t->texture && !t->texture->IsValid()) return false;
    if (vertexShader_ && !vertexShader_->IsValid()) return false;
    if (pixelShader_ && !pixelShader_->IsValid()) return false;
    return true;
}

void ShaderProgram::SetVertexShader(VertexShader* shader) {
    // Without this early return, setting the same shader again would delete the one about to be
    // kept.
    if (shader == vertexShader_) return;
    // The stage's samplers go with the old shader, so set the shader first and add its texture
    // parameters afterwards.
    ClearStage(stages_[0]);
    if (ownsVertexShader_) delete vertexShader_;
    vertexShader_ = shader;
    // The program takes ownership of what it is given, so the caller must not delete the shader.
    ownsVertexShader_ = 1;
}

void ShaderProgram::SetPixelShader(PixelShader* shader) {
    if (shader == pixelShader_) return;
    ClearStage(stages_[1]);
    if (ownsPixelShader_) delete pixelShader_;
    pixelShader_ = shader;
    ownsPixelShader_ = 1;
}

void ShaderProgram::SetShaders(VertexShader* vs, PixelShader* ps) {
    SetVertexShader(vs);
    SetPixelShader(ps);
}

// Gives back the native objects but keeps the sampler and shader objects. ownsTexture is not
// consulted, so textures shared with other users are released too; locked ones are skipped.
void ShaderProgram::ReleaseAll() {
    words_[0] = words_[1] = 0;
    for (StageParams& s : stages_)
        for (TextureSampler* t : s.textures)
            if (t->texture && t->texture->IsValid() && !t->texture->IsLocked()) t->texture->Release();
    if (vertexShader_) vertexShader_->Release();
    if (pixelShader_) pixelShader_->Release();
}

// Sets the two shaders only; the samplers' textures are not bound here.
void ShaderProgram::Bind() {
    if (RenderDevice* d = GetRenderDevice()) d->SetShaders(vertexShader_, pixelShader_);
}

// ---------------------------------------------------------------- geometry

Geometry::~Geometry() {
    // Streams, index buffer and program each have their own ownership flag. The declaration is not
    // deleted here.
    for (Stream& s : streams)
        if (s.owned) delete s.buffer;
    if (ownsIndexBuffer) delete indexBuffer;
    if (ownsProgram) delete program;
}

// Empties the geometry without deleting its parts: ranges, bounds and radius become 0, and buffers
// that are valid and unlocked give back their native objects.
void Geometry::ReleaseGeometry() {
    startIndex = indexCount = startVertex = vertexCount = 0;
    std::fill(std::begin(bounds), std::end(bounds), 0.0f);
    radius = 0.0f;
    std::fill(std::begin(world), std::end(world), 0.0f);
    // Indexes 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so the world transform becomes
    // the identity.
    world[0] = world[5] = world[10] = world[15] = 1.0f;
    if (declaration) declaration->Release();
    for (Stream& s : streams)
        if (s.buffer && s.buffer->IsValid() && !s.buffer->IsLocked()) s.buffer->Release();
    if (indexBuffer && indexBuffer->IsValid() && !indexBuffer->IsLocked()) indexBuffer->Release();
    if (program) program->ReleaseAll();
}

uint32_t Geometry::GetMemorySize() const {
    uint32_t total = 0;
    for (const Stream& s : streams)
        if (s.buffer) total += s.buffer->GetMemorySize();
    if (indexBuffer) total += indexBuffer->GetMemorySize();
    if (program) total += program->GetMemorySize();
    return total;
}

// Missing parts are accepted, and the declaration is not looked at, so a true result says nothing
// about it.
bool Geometry::IsValid() const {
    for (const Stream& s : streams)
        if (s.buffer && !s.buffer->IsValid()) return false;
    if (indexBuffer && !indexBuffer->IsValid()) return false;
    if (program && !program->IsValid()) return false;
    return true;
}

} // namespace Runix::RenderCore
