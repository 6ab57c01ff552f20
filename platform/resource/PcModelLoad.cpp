// The platform model file: little-endian, no tag.
//
//   block, block                  u32 length n and n bytes each (not read)
//   i32 object count, then per object:
//     block, i32 mesh count, then per mesh:
//       block, 64 bytes           (not read)
//       u32 n, n bytes            texture name ("NoTexture": none), at most 103
//       u32 v, v x 36 bytes       vertices: position, normal (floats), colour, u, v
//       u32 k, k x u32            indices into this mesh's vertices
//
// Each mesh keeps a copy of the vertex of every index in order; an index at or
// beyond the vertex count is skipped, and the mesh record counts the vertices
// kept, so that the next mesh's run starts where this one's ends.
#include "platform/resource/PakTexture.h"

#include "graphics/kw/KwPcModel.h"
#include "platform/resource/Resource.h"
#include "platform/runix/base/Log.h"
#include "platform/runix/resource/PakArchive.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kPcModelNameLimit = 103;
constexpr std::size_t kPcModelVertexBytes = 36;

class PcModelCursor {
public:
    PcModelCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    std::size_t Left() const { return size_ - pos_; }
    bool Word(std::uint32_t* out) {
        if (Left() < 4) return false;
        *out = PcModelWordAt(data_ + pos_);
        pos_ += 4;
        return true;
    }
    // The next n bytes (null when fewer are left).
    const std::uint8_t* Take(std::uint64_t n) {
        if (n > Left()) return nullptr;
        const std::uint8_t* at = data_ + pos_;
        pos_ += static_cast<std::size_t>(n);
        return at;
    }
    bool Skip(std::uint64_t n) { return n == 0 || Take(n) != nullptr; }
    bool SkipBlock() {
        std::uint32_t n = 0;
        return Word(&n) && Skip(n);
    }

    static std::uint32_t PcModelWordAt(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

float PcModelFloatAt(const std::uint8_t* p) {
    const std::uint32_t bits = PcModelCursor::PcModelWordAt(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

PcVertex PcModelVertexAt(const std::uint8_t* p) {
    PcVertex v;
    v.x = PcModelFloatAt(p + 0);
    v.y = PcModelFloatAt(p + 4);
    v.z = PcModelFloatAt(p + 8);
    v.nx = PcModelFloatAt(p + 12);
    v.ny = PcModelFloatAt(p + 16);
    v.nz = PcModelFloatAt(p + 20);
    v.colour = PcModelCursor::PcModelWordAt(p + 24);
    v.u = PcModelFloatAt(p + 28);
    v.v = PcModelFloatAt(p + 32);
    return v;
}

TextureHolder* PcModelMeshTexture(const std::string& name) {
    if (name == "NoTexture" || name.empty()) return nullptr;
    // The name only ever picks a file inside the model folder.
    if (!Runix::Resource::IsSafeRelativeName(name)) return nullptr;
    return TextureLoadByPath(("\\vkc\\model\\" + name).c_str());
}

// Reads one mesh into the model; the fault (nothing appended) when it runs past the image.
const char* PcModelReadMesh(PcModelCursor& cursor, PcModel* model) {
    std::uint32_t nameLength = 0, vertexCount = 0, indexCount = 0;
    if (!cursor.SkipBlock() || !cursor.Skip(64) || !cursor.Word(&nameLength)) return "a mesh header is cut short";
    if (nameLength > kPcModelNameLimit) return "a texture name is longer than 103 bytes";
    const std::uint8_t* name = cursor.Take(nameLength);
    if (name == nullptr || !cursor.Word(&vertexCount)) return "a texture name is cut short";
    const std::uint8_t* vertices = cursor.Take(std::uint64_t{vertexCount} * kPcModelVertexBytes);
    if (vertices == nullptr || !cursor.Word(&indexCount)) return "a vertex count goes past the end";
    const std::uint8_t* indices = cursor.Take(std::uint64_t{indexCount} * 4);
    if (indices == nullptr) return "an index count goes past the end";

    TextureHolder* record = PcModelMeshTexture(std::string(reinterpret_cast<const char*>(name), nameLength));
    if (record == nullptr) record = new TextureHolder;
    model->meshes.push_back(record);
    std::int32_t kept = 0;
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        const std::uint32_t index = PcModelCursor::PcModelWordAt(indices + 4 * std::size_t{i});
        if (index >= vertexCount) continue;
        model->vertices.push_back(PcModelVertexAt(vertices + kPcModelVertexBytes * index));
        ++kept;
    }
    record->extra = kept;
    return nullptr;
}

} // namespace

PcModel* PcModelDecode(const std::uint8_t* data, std::size_t size, const char* origin) {
    PcModelCursor cursor(data, size);
    auto* model = new PcModel;
    const char* fault = nullptr;
    std::uint32_t objectWord = 0;
    if (!cursor.SkipBlock() || !cursor.SkipBlock() || !cursor.Word(&objectWord)) fault = "the header is cut short";
    const auto objectCount = static_cast<std::int32_t>(objectWord);
    if (fault == nullptr && objectCount < 0) fault = "the object count is negative";
    for (std::int32_t object = 0; fault == nullptr && object < objectCount; ++object) {
        std::uint32_t meshWord = 0;
        if (!cursor.SkipBlock() || !cursor.Word(&meshWord)) {
            fault = "an object header is cut short";
            break;
        }
        const auto meshCount = static_cast<std::int32_t>(meshWord);
        if (meshCount < 0) {
            fault = "a mesh count is negative";
            break;
        }
        model->meshCount = meshCount;
        // Every mesh takes at least 80 bytes, so a wrong count ends at the image's end.
        for (std::int32_t mesh = 0; fault == nullptr && mesh < meshCount; ++mesh) fault = PcModelReadMesh(cursor, model);
    }
    if (fault != nullptr) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                   "platform model %s is damaged (%s); not loaded", origin ? origin : "?", fault);
        kwReleasePcModel(model);
        return nullptr;
    }
    return model;
}

PcModel* PcModelLoad() {
    std::uint32_t size = 0;
    if (ResourceFileSize(kPcModelFileName, &size) != 0) return nullptr;
    std::vector<std::uint8_t> buffer(size);
    std::uint32_t read = 0;
    if (size != 0 && ResourceFileRead(kPcModelFileName, buffer.data(), size, &read) != 0) read = 0;
    return PcModelDecode(buffer.data(), read, kPcModelFileName);
}
