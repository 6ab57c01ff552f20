// The shared pack, pictures from packs and loose files, and screen pictures.
#include "platform/resource/PakTexture.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwPcModel.h"
#include "graphics/rendercore/Resources.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/resource/PakArchive.h"

#include <memory>
#include <vector>

// Turns picture bytes from .pak entries or loose files into texture holders and draws them as
// screen quads. PakLoad opens one shared pack, which PakTextureLoad then searches through a
// loading job; TextureLoadByPath instead opens a pack for the one call or reads a loose file. Both
// routes end in PakTextureCreate, so a refused picture comes back as null from either.
// PakTextureLoad needs an earlier PakLoad and returns null without one.
Runix::Resource::PakArchive* PakSharedArchive = nullptr;
Runix::Resource::PakData* PakSharedData = nullptr;

namespace {

// A holder for a texture made from picture bytes, or null when the picture is refused.
TextureHolder* PakTextureCreate(const void* bytes, std::uint32_t size, std::int32_t mipCount, std::uint32_t flags) {
    if (bytes == nullptr || size == 0) return nullptr;
    auto* texture = new Runix::RenderCore::Texture();
    if (!texture->CreateFromMemory(bytes, size, mipCount, flags)) {
        // No holder has taken the texture yet, so it must be freed here.
        delete texture;
        return nullptr;
    }
    return TextureHolderNew(texture);
}

std::string PakTextureArchivePath(const std::string& path) {
    return Runix::Base::NormalizePath(StringToLower(path));
}

TextureHolder* PakTextureLoose(const char* path) {
    std::uint32_t size = 0;
    if (ResourceFileSize(path, &size) != 0 || size == 0) return nullptr;
    // The size is rounded up to a multiple of 4, so the buffer can be up to 3 bytes longer than
    // the file. A 10-byte file gets 12 bytes, and `read` then passes the true 10 on as the
    // picture's size.
    std::vector<std::uint8_t> buffer(size);
    std::uint32_t read = 0;
    if (ResourceFileRead(path, buffer.data(), size, &read) != 0) return nullptr;
    return PakTextureCreate(buffer.data(), read, 0, 0);
}

} // namespace

void PakLoad(const char* name) {
    // The archive outlives a single load: later calls open their pack in the same one until
    // PakRelease. A null name may still create it, but leaves PakSharedData as it was.
    if (PakSharedArchive == nullptr) PakSharedArchive = Runix::Resource::PakArchive::Create();
    if (PakSharedArchive == nullptr || name == nullptr) return;
    const std::string path = PakTextureArchivePath(std::string(kResourceRoot) + ResourceRelativeName(name));
    PakSharedData = PakOpenByLoadingJob(PakSharedArchive, path.c_str());
}

void PakRelease() {
    delete PakSharedArchive;
    PakSharedArchive = nullptr;
    // The directory belongs to the archive just deleted, so this pointer must go too, or
    // PakTextureJob would search freed memory.
    PakSharedData = nullptr;
}

void PakTextureJob(void* record) {
    auto* job = static_cast<PakTextureJobRecord*>(record);
    TextureHolder* holder = nullptr;
    Runix::Resource::PakEntry entry;
    if (PakSharedData != nullptr && job->name != nullptr && PakSharedData->Find(job->name, entry))
        holder = PakTextureCreate(entry.data, entry.size, 1, 1);
    // Written on failure as well, so the caller sees null rather than an old value.
    if (job->result != nullptr) *job->result = holder;
}

TextureHolder* PakTextureLoad(const char* name) {
    TextureHolder* holder = nullptr;
    // The record and the holder pointer live on this stack frame, so the call below must not
    // return before the job has finished with them.
    PakTextureJobRecord record{name, &holder};
    VKC_AsynDoByLoadingMode(PakTextureJob, &record);
    return holder;
}

TexturePathParts SplitTexturePath(const std::string& path) {
    TexturePathParts parts;
    const std::size_t last = path.find_last_of("\\/");
    // Without a separator all four parts stay empty, the file name included.
    if (last == std::string::npos) return parts;
    parts.folder = path.substr(0, last);
    parts.file = path.substr(last + 1);
    // For "\vkc\model\a.dds" the folder is "\vkc\model" and the file "a.dds"; this second split
    // gives the parent "\vkc" and the pack "model". A path with one separator, such as
    // "menu\a.dds", has the parent "menu" and an empty pack.
    const std::size_t inner = parts.folder.find_last_of("\\/");
    if (inner == std::string::npos) {
        parts.parent = parts.folder;
    } else {
        parts.parent = parts.folder.substr(0, inner);
        parts.pack = parts.folder.substr(inner + 1);
    }
    return parts;
}

std::string TexturePackPath(const TexturePathParts& parts) {
    return std::string(kResourceRoot) + ResourceRelativeName(parts.parent + "\\" + parts.pack + ".pak");
}

TextureHolder* TextureLoadByPath(const char* path) {
    if (path == nullptr) return nullptr;
    const std::string given = path;
    const TexturePathParts parts = SplitTexturePath(given);
    const std::string packPath = TexturePackPath(parts);
    if (!PathExists(packPath)) return PakTextureLoose(path);

    // Each call opens the pack anew; the texture keeps its own copy of the pixels.
    std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
    if (!archive) return nullptr;
    Runix::Resource::PakData* data = PakOpenByLoadingJob(archive.get(), PakTextureArchivePath(packPath).c_str());
    Runix::Resource::PakEntry entry;
    // Entry names begin with the pack's own name, as in "model\a.dds". Once the pack exists, a
    // missing entry gives null; the loose file is not tried.
    if (data == nullptr || !data->Find((parts.pack + "\\" + parts.file).c_str(), entry)) return nullptr;
    const std::int32_t mipCount = given.find(".png") != std::string::npos ? 1 : 0;
    return PakTextureCreate(entry.data, entry.size, mipCount, 1);
}

void DrawScreenTexture(TextureHolder* holder, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1, std::uint32_t colour) {
    if (holder == nullptr || holder->desc.texture == nullptr || !holder->desc.texture->IsValid()) return;
    kwSetAlphaBlend(1, 4, 5);
    float kept[6];
    // Sprites are drawn between 3D models, so the caller's viewport is kept here and put back
    // after the quad.
    kwGetViewport(kept);
    kwSetViewport(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);
    kwDrawScreenQuad(&holder->desc, x, y, width, height, depth, s0, t0, s1, t1, colour);
    kwSetViewport(kept[0], kept[1], kept[2], kept[3], kept[4], kept[5]);
}
