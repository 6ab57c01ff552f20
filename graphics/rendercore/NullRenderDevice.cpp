/*
 * Stands in for a graphics driver without drawing anything. Each created resource gets a plain
 * heap object as its native handle, and buffers and textures keep their bytes there so that locks
 * return real memory. Binding, state and draw hooks just write a line of text through Log, which
 * the call list and CountCalls expose. Bound colour and depth surfaces are kept as raw pointers in
 * targets_ and depth_, and holder textures carry those pointers between a Get call and the
 * matching Restore call. The settable status_ decides what Present, the cooperative-level test and
 * the native texture creation hooks answer, and a successful NativeReset puts it back to Ok.
 */
#include "graphics/rendercore/NullRenderDevice.h"

#include "graphics/rendercore/TextureFiles.h"

#include <algorithm>
#include <cstring>

namespace Runix::RenderCore {

namespace {

// Native objects of the null device: a byte store per level, so locks and
// copies behave like the real thing. Render targets and depth surfaces live on
// the graphics card and are only drawn into (which the null device skips): their
// store is made at their first lock, so a 512-square target an object makes for
// a while costs no process memory.
struct NullDeviceObject {
    // Must stay virtual: surface holders are deleted through this base type, and the dynamic_cast
    // in SetDepthSurface and RestoreRenderTarget needs a polymorphic class.
    virtual ~NullDeviceObject() = default;
    // One store per mip level, with the faces of a cube lying one after another inside it. Vertex
    // and index buffers use level 0 alone and leave pitches and levelBytes empty.
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint32_t> pitches;
    // LockTexture compares this with the store's present size to see whether the bytes still have
    // to be made.
    std::vector<size_t> levelBytes;  // each level's size, stored or not
    // The level now locked, or -1 for none. It is a single value, so a texture can have one level
    // locked at a time.
    int32_t lockedLevel = -1;
};

// What a surface holder holds: the surface that was bound.
struct NullDeviceSurfaceRef : NullDeviceObject {
    // Not owned: deleting the holder's object leaves the surface alone. It may also be null, when
    // no target was bound.
    void* surface = nullptr;
};

// Only the addresses of these two are used, as marks for the device's own surfaces that differ
// from null and from any heap object. They must not be deleted or read as a NullDeviceObject.
char gNullDeviceBackBuffer;
char gNullDeviceDepthBuffer;

// The cast is unchecked, so it is valid only for a resource whose native was set by this device.
NullDeviceObject* NullDeviceObj(const Resource* r) { return static_cast<NullDeviceObject*>(r->GetNative()); }

// Levels of zeros, or (given a decoded picture) holding its first face's
// texels. A level the picture holds at the full size is taken over rather
// than copied: a menu's pictures are megabytes each, and a fresh zeroed copy
// of each one cost its page faults again at every mode change.
void NullDeviceFillLevels(NullDeviceObject* obj, uint32_t format, uint32_t width, uint32_t height, uint32_t mips,
                          uint32_t faces, DecodedImage* picture = nullptr, bool store = true) {
    uint32_t w = width, h = height;
    // A mip count of 0 still makes one level, so level 0 exists for every texture filled here.
    for (uint32_t level = 0; level < std::max(1u, mips); ++level) {
        uint32_t pitch;
        uint32_t rows;
        if (IsBlockCompressed(format)) {
            // Compressed formats are stored in blocks of 4 by 4 texels, so partial blocks round
            // up. A 10 by 6 DXT1 level is 3 blocks wide and 2 high: pitch 24, rows 2, 48 bytes for
            // a face.
            pitch = ((w + 3) / 4) * (format == kFormatDXT1 ? 8 : 16);
            rows = (h + 3) / 4;
        } else {
            // Bits per texel are rounded up to whole bytes before the multiply: a 10 texel row at
            // 32 bits has a pitch of 40.
            pitch = w * ((FormatBitsPerPixel(format) + 7) / 8);
            rows = h;
        }
        // Widened before multiplying, so the product is worked out in size_t rather than in 32
        // bits.
        const size_t bytes = static_cast<size_t>(pitch) * rows * faces;
        obj->pitches.push_back(pitch);
        obj->levelBytes.push_back(bytes);
        std::vector<uint8_t>* texels =
            picture && level < picture->mipCount ? &picture->levels[level] : nullptr; // face 0's level
        // Exact size is the test for taking over, and a cube fails it because bytes covers six
        // faces. For a 64 by 64 DXT1 cube, bytes is 12288 while the picture's level is 2048, so
        // the copy below fills the first face and the other 10240 bytes stay zero.
        if (texels && texels->size() == bytes) {
            obj->levels.push_back(std::move(*texels));
        } else {
            // Without store the level is left empty but still counted, so level checks work and
            // LockTexture can grow it to levelBytes later.
            obj->levels.emplace_back(store ? bytes : 0, uint8_t{0});
            // The smaller of the two sizes bounds the copy, so a picture level that is shorter or
            // longer than the store overruns neither.
            if (texels && store) std::memcpy(obj->levels.back().data(), texels->data(), std::min(texels->size(), bytes));
        }
        // Each side stops at 1 while the other goes on halving: 8 by 2 is followed by 4 by 1, 2 by
        // 1 and 1 by 1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

// Counts levels down to 1 by 1, so the larger side decides. For 640 by 480 the widths run 640,
// 320, 160, 80, 40, 20, 10, 5, 2, 1, which gives 10.
uint32_t NullDeviceFullChain(uint32_t w, uint32_t h) {
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

} // namespace

NullRenderDevice::NullRenderDevice(uint32_t width, uint32_t height) {
    display_.windowed = 1;
    display_.width = width;
    display_.height = height;
    display_.backBufferFormat = kFormatA8R8G8B8;
    display_.depthFormat = kFormatD24S8;
    display_.multisample = kMultisampleNone;
    display_.verticalSync = 0;
    // Colour targets 1 to 3 stay null, meaning nothing is bound there.
    targets_[0] = &gNullDeviceBackBuffer;
    depth_ = &gNullDeviceDepthBuffer;
}

// Once the base destructor runs, virtual calls no longer reach this class's release methods, so
// the release has to happen here. The qualified call goes past the override above it, and so adds
// no ReleaseResources line.
NullRenderDevice::~NullRenderDevice() {
    // Resources still held by the device are given back while it is whole.
    if (GetResourceTable() || GetDeclarationCache()) CachedRenderDevice::ReleaseResources();
}

// Matches by the start of the line, so "RenderState 3" also counts "RenderState 30 1" and "Draw"
// also counts "DrawIndexed"; a trailing space narrows the match. An empty prefix counts every line
// still kept.
size_t NullRenderDevice::CountCalls(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

bool NullRenderDevice::Init() {
    // Logged before the base class runs, so this line precedes whatever the base call makes the
    // hooks record.
    Log([&] { return std::string("Init"); });
    return CachedRenderDevice::Init();
}

void NullRenderDevice::ReleaseResources() {
    Log([&] { return std::string("ReleaseResources"); });
    CachedRenderDevice::ReleaseResources();
}

void NullRenderDevice::GetCaps(RenderCaps* out) {
    if (!out) return;
    *out = RenderCaps{};
    // Position matters: entry n lands in words[n], and the struct was reset first, so nothing the
    // caller left in it survives.
    uint32_t w[14] = {4096, 4096, 8, 64, 0xFFFFFFFFu, 4096, 4096, 4096, 4096, 0xFFFFFF, 0xFFFFFF, 16, 256, 256};
    std::copy(std::begin(w), std::end(w), out->words);
}

// Succeeds whatever status_ is. A lost device shows in Present, in NativeCooperativeLevel and in
// the refusals of the native create hooks.
RenderResult NullRenderDevice::BeginScene() {
    Log([&] { return std::string("BeginScene"); });
    return kRenderOk;
}

RenderResult NullRenderDevice::EndScene() {
    Log([&] { return std::string("EndScene"); });
    return kRenderOk;
}

RenderResult NullRenderDevice::Present() {
    Log([&] { return std::string("Present"); });
    // Every status but Ok reads as lost here; NativeCooperativeLevel is where the kinds are told
    // apart.
    return status_ == Status::Ok ? kRenderOk : kRenderDeviceLost;
}

// ---------------------------------------------------------------- targets

void NullRenderDevice::GetDepthSurface(Texture* holder) {
    if (!holder) return;
    // A holder used a second time gives up its earlier object first, otherwise that object would
    // leak.
    if (holder->GetNative()) delete NullDeviceObj(holder);
    auto* ref = new NullDeviceSurfaceRef;
    // Remembers the pointer, not the contents, so the bound surface has to outlive the holder if
    // it is to be restored.
    ref->surface = depth_;
    holder->SetNative(ref);
}

void NullRenderDevice::SetDepthSurface(Texture* holder) {
    if (!holder || !holder->GetNative()) return;
    // The argument can be a holder filled by GetDepthSurface or a depth texture itself. The cast
    // tells them apart: a holder yields the surface it remembers, and a texture's own native
    // object becomes the depth surface.
    auto* ref = dynamic_cast<NullDeviceSurfaceRef*>(NullDeviceObj(holder));
    depth_ = ref ? ref->surface : holder->GetNative();
    Log([&] { return std::string("SetDepthSurface"); });
}

void NullRenderDevice::RestoreDepthSurface(Texture* holder) {
    if (!holder || !holder->GetNative()) return;
    // Going through SetDepthSurface means a restore is logged as an ordinary "SetDepthSurface".
    // The holder is emptied afterwards, so a second restore with it returns at the check above and
    // changes nothing.
    SetDepthSurface(holder);
    delete NullDeviceObj(holder);
    holder->SetNative(nullptr);
}

void NullRenderDevice::GetRenderTarget(uint32_t index, Texture* holder) {
    // The limit is the size of targets_. An index past it leaves the holder untouched.
    if (!holder || index >= 4) return;
    if (holder->GetNative()) delete NullDeviceObj(holder);
    auto* ref = new NullDeviceSurfaceRef;
    ref->surface = targets_[index];
    holder->SetNative(ref);
}

void NullRenderDevice::SetRenderTargetTexture(uint32_t index, Texture* texture) {
    if (index >= 4) return;
    // A missing or invalid texture is how a target is unbound, not an error.
    if (!texture || !texture->IsValid()) {
        targets_[index] = nullptr;
        Log([&] { return std::string("SetRenderTarget " + std::to_string(index) + " none"); });
        return;
    }
    targets_[index] = texture->GetNative();
    Log([&] { return std::string("SetRenderTarget " + std::to_string(index)); });
}

// The face goes into the log but not into targets_, so CurrentTarget gives the same pointer for
// all six faces. One call records two lines, for example "SetRenderTarget 0" and "CubeFace 3".
void NullRenderDevice::SetRenderTargetCubeFace(uint32_t index, Texture* texture, uint32_t face) {
    SetRenderTargetTexture(index, texture);
    Log([&] { return std::string("CubeFace " + std::to_string(face)); });
}

void NullRenderDevice::RestoreRenderTarget(uint32_t index, Texture* holder) {
    if (!holder || index >= 4) return;
    // Unlike RestoreDepthSurface, an empty holder is acted upon: it unbinds the target. Nothing is
    // logged here, so a test sees the restore through CurrentTarget.
    auto* ref = holder->GetNative() ? dynamic_cast<NullDeviceSurfaceRef*>(NullDeviceObj(holder)) : nullptr;
    targets_[index] = ref ? ref->surface : nullptr;
    if (holder->GetNative()) delete NullDeviceObj(holder);
    holder->SetNative(nullptr);
}

// ---------------------------------------------------------------- files and copies

RenderResult NullRenderDevice::SaveBackBuffer(const char*, uint32_t) {
    Log([&] { return std::string("SaveBackBuffer"); });
    return kRenderFail; // no pixels to save
}

void NullRenderDevice::GenerateMipLevels(Texture*) { Log([&] { return std::string("GenerateMipLevels"); }); }

bool NullRenderDevice::CopyBackBufferToTexture(Texture* texture) {
    // The size must equal the display's exactly, as nothing is scaled. A refused copy returns
    // before Log and leaves no line.
    if (!texture || !texture->IsValid() || texture->GetWidth() != display_.width ||
        texture->GetHeight() != display_.height || IsBlockCompressed(texture->GetFormat()))
        return false;
    Log([&] { return std::string("CopyBackBuffer"); });
    return true;
}

bool NullRenderDevice::CopyDepthSurfaceToTexture(Texture* texture) {
    if (!texture || !texture->IsValid() || texture->GetWidth() != display_.width ||
        texture->GetHeight() != display_.height)
        return false;
    Log([&] { return std::string("CopyDepth"); });
    return true;
}

// Checks that both textures are valid and records the call; the texels of dst stay as they were.
bool NullRenderDevice::CopyTextureSurface(Texture* dst, Texture* src) {
    if (!dst || !src || !dst->IsValid() || !src->IsValid()) return false;
    Log([&] { return std::string("CopyTextureSurface"); });
    return true;
}

RenderResult NullRenderDevice::SaveTextureToFile(const char*, Texture*, uint32_t) {
    Log([&] { return std::string("SaveTexture"); });
    return kRenderFail;
}

// ---------------------------------------------------------------- declarations and buffers

bool NullRenderDevice::CreateVertexDeclaration(VertexDeclaration* decl, const VertexElement*) {
    if (!decl) return false;
    // An empty object is enough: a non-null native marks the declaration as created, and the
    // elements are not read.
    decl->SetNative(new NullDeviceObject);
    Log([&] { return std::string("CreateVertexDeclaration"); });
    return true;
}

void NullRenderDevice::ReleaseVertexDeclaration(VertexDeclaration* decl) {
    if (!decl || !decl->GetNative()) return;
    // Has to come before the delete. The heap can give the same address to a later object, so a
    // pointer remembered beyond this point could be mistaken for the new one.
    ForgetNative(decl->GetNative());
    delete static_cast<NullDeviceObject*>(decl->GetNative());
    decl->SetNative(nullptr);
}

bool NullRenderDevice::CreateVertexBuffer(VertexBuffer* vb, const void* data, uint32_t count, uint32_t stride,
                                          bool) {
    if (!vb || count == 0 || stride == 0) return false;
    auto* obj = new NullDeviceObject;
    // Widened before multiplying, as in NullDeviceFillLevels. Four vertices of 32 bytes make 128
    // zeroed bytes, and data, when given, must hold at least as many.
    obj->levels.emplace_back(static_cast<size_t>(count) * stride, uint8_t{0});
    if (data) std::memcpy(obj->levels[0].data(), data, obj->levels[0].size());
    vb->SetNative(obj);
    Log([&] { return std::string("CreateVertexBuffer"); });
    return true;
}

void NullRenderDevice::ReleaseVertexBuffer(VertexBuffer* vb) {
    if (!vb || !vb->GetNative()) return;
    // Same order as for declarations: forget the pointer while the object still exists, then
    // delete it.
    ForgetNative(vb->GetNative());
    delete NullDeviceObj(vb);
    vb->SetNative(nullptr);
}

bool NullRenderDevice::LockVertexBuffer(VertexBuffer* vb, void** data, uint32_t offset, uint32_t size,
                                        uint32_t flag) {
    if (!vb || !vb->GetNative() || !data) return false;
    // Logged before the range test, so a lock refused for its range still appears in the list.
    Log([&] { return "LockVertexBuffer " + std::to_string(offset) + " " + std::to_string(flag); });
    auto& bytes = NullDeviceObj(vb)->levels[0];
    // Written as a subtraction because offset + size could wrap in 32 bits; the first test keeps
    // the subtraction from going below zero. In a 128 byte buffer, offset 96 with size 32 passes
    // and size 33 fails. Size 0 passes at any offset up to the end.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    *data = bytes.data() + offset;
    vb->SetLocked(true);
    return true;
}

void NullRenderDevice::UnlockVertexBuffer(VertexBuffer* vb) {
    // Writes went straight into the store, so there is nothing to copy back.
    if (vb) vb->SetLocked(false);
}

bool NullRenderDevice::CreateIndexBuffer(IndexBuffer* ib, const void* data, uint32_t count, uint32_t indexSize,
                                         bool) {
    if (!ib || count == 0) return false;
    // Any index size other than 2 counts as 4, so 6 indices with a size of 0 take 24 bytes.
    uint32_t size = indexSize == 2 ? 2 : 4;
    auto* obj = new NullDeviceObject;
    obj->levels.emplace_back(static_cast<size_t>(count) * size, uint8_t{0});
    if (data) std::memcpy(obj->levels[0].data(), data, obj->levels[0].size());
    ib->SetNative(obj);
    // Passes the corrected size rather than the caller's, so the layout agrees with the store.
    ib->SetLayout(count, size);
    return true;
}

void NullRenderDevice::ReleaseIndexBuffer(IndexBuffer* ib) {
    if (!ib || !ib->GetNative()) return;
    ForgetNative(ib->GetNative());
    delete NullDeviceObj(ib);
    ib->SetNative(nullptr);
}

bool NullRenderDevice::LockIndexBuffer(IndexBuffer* ib, void** data, uint32_t offset, uint32_t size, uint32_t) {
    if (!ib || !ib->GetNative() || !data) return false;
    auto& bytes = NullDeviceObj(ib)->levels[0];
    // The same wrap-proof range test as LockVertexBuffer, though index buffer locks are not
    // logged.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    *data = bytes.data() + offset;
    ib->SetLocked(true);
    return true;
}

void NullRenderDevice::UnlockIndexBuffer(IndexBuffer* ib) {
    if (ib) ib->SetLocked(false);
}

// ---------------------------------------------------------------- textures

bool NullRenderDevice::CreateTextureFromMemory(Texture* texture, uint32_t kind, const void* data, uint32_t size,
                                               uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* format,
                                               uint32_t* mipCount, uint32_t* flags) {
    // The picture is decoded as on the real device, so sizes, formats and
    // locked texels are the file's own; there is just nothing to draw.
    if (!texture || !data || size == 0) return false;
    DecodedImage image;
    std::string error;
    // Decoding comes before any allocation, so an unreadable file fails with the outputs
    // unchanged. The error text is dropped.
    if (!DecodeTextureFile(static_cast<const uint8_t*>(data), size, &image, &error)) return false;
    // A cube needs a picture with six faces. A 2D request accepts a cube picture and uses its
    // first face.
    if ((kind != kTexture2D && kind != kTextureCube) || (kind == kTextureCube && image.faces != 6)) return false;
    uint32_t faces = kind == kTextureCube ? 6u : 1u;
    uint32_t full = FullMipChain(image.width, image.height);
    // A null pointer or a count of 0 asks for the full chain, and a larger request is cut to it.
    // mipCount is read here and written below, so the caller must set it first.
    uint32_t wanted = (mipCount && *mipCount != 0) ? std::min(*mipCount, full) : full;
    // Compressed pictures get no more levels than the file holds, other formats may. For a 256 by
    // 256 picture and a full chain of 9, a compressed file with 5 levels gives 5, while an
    // uncompressed one with 1 level gives 9, the last 8 of them zeros.
    uint32_t levels = IsBlockCompressed(image.format) ? std::min(wanted, image.mipCount) : wanted;
    auto* obj = new NullDeviceObject;
    // Moves texel stores out of image, so afterwards only its size and format are still good to
    // read.
    NullDeviceFillLevels(obj, image.format, image.width, image.height, levels, faces, &image);
    texture->SetNative(obj);
    if (width) *width = image.width;
    if (height) *height = image.height;
    if (depth) *depth = 0;
    if (format) *format = image.format;
    if (mipCount) *mipCount = levels;
    // Adds bits to what the caller passed in, so the variable must be initialised.
    if (flags) *flags |= 3u;
    Log([&] { return std::string("CreateTextureFromMemory"); });
    return true;
}

bool NullRenderDevice::NativeCreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height,
                                           uint32_t* depth, uint32_t format, uint32_t* mipCount, uint32_t) {
    // Refuses while the device is not Ok, as well as unknown kinds and formats without a known
    // texel size.
    if (status_ != Status::Ok || kind < 1 || kind > 3 || FormatBitsPerPixel(format) == 0) return false;
    // Cube faces are square, so the given height is ignored and the width is written back in its
    // place.
    uint32_t h = kind == kTextureCube ? *width : *height;
    uint32_t mips = *mipCount == 0 ? NullDeviceFullChain(*width, h) : *mipCount;
    auto* obj = new NullDeviceObject;
    NullDeviceFillLevels(obj, format, *width, h, mips, kind == kTextureCube ? 6 : 1);
    texture->SetNative(obj);
    *height = h;
    // A volume keeps the depth the caller asked for; the other kinds report 0.
    if (kind != kTextureVolume) *depth = 0;
    *mipCount = mips;
    Log([&] { return std::string("CreateTexture"); });
    return true;
}

bool NullRenderDevice::NativeCreateRenderTarget(Texture* texture, uint32_t w, uint32_t h, uint32_t format, bool cube) {
    if (status_ != Status::Ok || w == 0 || h == 0) return false;
    auto* obj = new NullDeviceObject;
    // One level without a store: the sizes are recorded and the bytes wait for the first
    // LockTexture. A cube takes w for both sides and ignores h.
    NullDeviceFillLevels(obj, format, w, cube ? w : h, 1, cube ? 6 : 1, nullptr, false);
    texture->SetNative(obj);
    Log([&] { return std::string("CreateRenderTarget"); });
    return true;
}

bool NullRenderDevice::NativeCreateDepthSurface(Texture* texture, uint32_t w, uint32_t h, uint32_t format) {
    if (status_ != Status::Ok || w == 0 || h == 0) return false;
    auto* obj = new NullDeviceObject;
    // Depth surfaces also start without bytes, with one level and one face.
    NullDeviceFillLevels(obj, format, w, h, 1, 1, nullptr, false);
    texture->SetNative(obj);
    Log([&] { return std::string("CreateDepthSurface"); });
    return true;
}

void NullRenderDevice::NativeReleaseTexture(Texture* texture) {
    // The texture still holds the old pointer on return, unlike after the buffer releases, so it
    // must not be used until the native is replaced or cleared.
    delete NullDeviceObj(texture);
    Log([&] { return std::string("ReleaseTexture"); });
}

bool NullRenderDevice::LockTexture(Texture* texture, uint32_t level, uint32_t* pitch, void** data, const LockRect*,
                                   uint32_t) {
    if (!texture || !texture->GetNative() || !pitch || !data) return false;
    NullDeviceObject* obj = NullDeviceObj(texture);
    // A second lock fails until UnlockTexture, whichever level it asks for.
    if (obj->lockedLevel >= 0 || level >= obj->levels.size()) return false;
    std::vector<uint8_t>& bytes = obj->levels[level];
    // First lock of a render target or depth surface: the store grows from empty to full size and
    // is kept from then on. A 640 by 480 target with 4 byte texels gets 1228800 bytes at pitch
    // 2560. Resizing can move the bytes, so the data pointer is taken after it. The rectangle is
    // ignored, and the pointer is to the start of the level.
    if (level < obj->levelBytes.size() && bytes.size() < obj->levelBytes[level]) bytes.resize(obj->levelBytes[level], uint8_t{0});
    obj->lockedLevel = static_cast<int32_t>(level);
    *pitch = obj->pitches[level];
    *data = obj->levels[level].data();
    return true;
}

void NullRenderDevice::UnlockTexture(Texture* texture) {
    if (!texture || !texture->GetNative()) return;
    // No level is passed because only one can be locked; without a lock this changes nothing.
    NullDeviceObj(texture)->lockedLevel = -1;
}

// ---------------------------------------------------------------- shaders

bool NullRenderDevice::CreateVertexShader(VertexShader* shader, const void* code, uint32_t size, uint32_t) {
    if (!shader || !code || size == 0) return false;
    shader->SetNative(new NullDeviceObject);
    // The code is not compiled. It is read as text for its constant table, which is all that is
    // kept of it.
    shader->SetConstantTable(Shader::ParseConstantTable(static_cast<const char*>(code), size));
    return true;
}

void NullRenderDevice::ReleaseVertexShader(VertexShader* shader) {
    if (!shader || !shader->GetNative()) return;
    delete NullDeviceObj(shader);
    shader->SetNative(nullptr);
}

bool NullRenderDevice::CreatePixelShader(PixelShader* shader, const void* code, uint32_t size, uint32_t) {
    if (!shader || !code || size == 0) return false;
    shader->SetNative(new NullDeviceObject);
    // Handled as for vertex shaders: an empty native object plus the parsed constant table.
    shader->SetConstantTable(Shader::ParseConstantTable(static_cast<const char*>(code), size));
    return true;
}

void NullRenderDevice::ReleasePixelShader(PixelShader* shader) {
    if (!shader || !shader->GetNative()) return;
    delete NullDeviceObj(shader);
    shader->SetNative(nullptr);
}

// ---------------------------------------------------------------- native hooks

void NullRenderDevice::NativeApplyRenderState(uint32_t state, uint32_t raw) {
    // Tests match these lines as text, so the wording, the order of the numbers and the single
    // spaces are part of what callers rely on.
    Log([&] { return std::string("RenderState " + std::to_string(state) + " " + std::to_string(raw)); });
}

void NullRenderDevice::NativeBindDeclaration(VertexDeclaration* decl) { Log([&] { return std::string(decl ? "BindDecl" : "BindDecl none"); }); }

void NullRenderDevice::NativeBindStream(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) {
    // Offset and stride are written only for a bound buffer: "BindStream 0 0 32" against
    // "BindStream 1 none".
    Log([&] { return std::string("BindStream " + std::to_string(stream) + (vb ? " " + std::to_string(offset) + " " + std::to_string(stride)
                                                     : std::string(" none"))); });
}

void NullRenderDevice::NativeBindIndexBuffer(IndexBuffer* ib) { Log([&] { return std::string(ib ? "BindIndices" : "BindIndices none"); }); }

void NullRenderDevice::NativeBindTexture(uint32_t sampler, Texture* texture) {
    Log([&] { return std::string("BindTexture " + std::to_string(sampler) + (texture ? "" : " none")); });
}

void NullRenderDevice::NativeSetSamplerState(uint32_t sampler, uint32_t word, uint32_t value) {
    Log([&] { return std::string("Sampler " + std::to_string(sampler) + " " + std::to_string(word) + " " + std::to_string(value)); });
}

void NullRenderDevice::NativeBindVertexShader(VertexShader* shader) { Log([&] { return std::string(shader ? "BindVS" : "BindVS none"); }); }

void NullRenderDevice::NativeBindPixelShader(PixelShader* shader) { Log([&] { return std::string(shader ? "BindPS" : "BindPS none"); }); }

RenderResult NullRenderDevice::NativeDraw(const NativeDrawCall& c) {
    // The line is made only while calls are recorded: a draw otherwise costs nothing here.
    Log([&] {
        // An indexed draw of type 4 with 2 primitives, base 0, start 6 and 10 instances reads
        // "DrawIndexed 4 2 base 0 start 6 instances 10". An instance count of 0 leaves the last
        // part out.
        std::string text = c.indexed ? "DrawIndexed " : "Draw ";
        text += std::to_string(c.primitiveType) + " " + std::to_string(c.primitiveCount);
        if (c.indexed) text += " base " + std::to_string(c.baseVertex) + " start " + std::to_string(c.startIndex);
        else text += " start " + std::to_string(c.startVertex);
        if (c.instanceCount) text += " instances " + std::to_string(c.instanceCount);
        return text;
    });
    return kRenderOk;
}

RenderResult NullRenderDevice::NativeDrawFromMemory(uint32_t type, uint32_t count, const void*, uint32_t stride) {
    // The vertex data is not read, so only its stride shows in the line.
    Log([&] { return std::string("DrawFromMemory " + std::to_string(type) + " " + std::to_string(count) + " " + std::to_string(stride)); });
    return kRenderOk;
}

RenderResult NullRenderDevice::NativeClear(uint32_t flags, uint32_t, float, uint32_t) {
    // Colour, depth and stencil values are left out, so clears that differ only in those give
    // equal lines.
    Log([&] { return std::string("Clear " + std::to_string(flags)); });
    return kRenderOk;
}

void NullRenderDevice::NativeSetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    Log([&] { return std::string("Viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
        std::to_string(h)); });
}

void NullRenderDevice::NativeSetScissor(bool enable, int32_t l, int32_t t, int32_t r, int32_t b) {
    // The rectangle is written even when the scissor is off, so a match on "Scissor off" should be
    // made as a prefix.
    Log([&] { return std::string(std::string("Scissor ") + (enable ? "on " : "off ") + std::to_string(l) + " " + std::to_string(t) + " " +
        std::to_string(r) + " " + std::to_string(b)); });
}

RenderResult NullRenderDevice::NativeCooperativeLevel() {
    switch (status_) {
    case Status::Ok: return kRenderOk;
    case Status::Lost: return kRenderDeviceLost;
    case Status::NotReset: return kRenderDeviceNotReset;
    case Status::DriverError: return kRenderDriverInternalError;
    }
    // Reached only if status_ holds a value outside the enum.
    return kRenderOk;
}

bool NullRenderDevice::NativeReset(const DisplaySettings& settings) {
    // Counts attempts, so a failed reset raises ResetCount too and is also logged. On failure
    // status_ keeps its value and the device stays as lost as it was.
    ++resetCount_;
    Log([&] { return std::string("Reset windowed " + std::to_string(settings.windowed)); });
    if (!resetSucceeds_) return false;
    status_ = Status::Ok;
    return true;
}

} // namespace Runix::RenderCore
