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
#include "platform/runix/base/ByteOrder.h"
#include "platform/runix/base/Log.h"
#include "platform/runix/resource/PakArchive.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kPcModelNameLimit = 103;
constexpr std::size_t kPcModelVertexBytes = 36;

// A length-prefixed block the loader does not read.
bool PcModelSkipBlock(ByteCursor& cursor) {
    std::uint32_t n = 0;
    return cursor.U32(&n) && cursor.Skip(n);
}

PcVertex PcModelVertexAt(const std::uint8_t* p) {
    PcVertex v;
    v.x = ReadLeFloat(p + 0);
    v.y = ReadLeFloat(p + 4);
    v.z = ReadLeFloat(p + 8);
    v.nx = ReadLeFloat(p + 12);
    v.ny = ReadLeFloat(p + 16);
    v.nz = ReadLeFloat(p + 20);
    v.colour = ReadLe32(p + 24);
    v.u = ReadLeFloat(p + 28);
    v.v = ReadLeFloat(p + 32);
    return v;
}

TextureHolder* PcModelMeshTexture(const std::string& name) {
    if (name == "NoTexture" || name.empty()) return nullptr;
    // The name only ever picks a file inside the model folder.
    if (!Runix::Resource::IsSafeRelativeName(name)) return nullptr;
    return TextureLoadByPath(("\\vkc\\model\\" + name).c_str());
}

// Reads one mesh into the model; the fault (nothing appended) when it runs past the image.
const char* PcModelReadMesh(ByteCursor& cursor, PcModel* model) {
    std::uint32_t nameLength = 0, vertexCount = 0, indexCount = 0;
    if (!PcModelSkipBlock(cursor) || !cursor.Skip(64) || !cursor.U32(&nameLength)) return "a mesh header is cut short";
    if (nameLength > kPcModelNameLimit) return "a texture name is longer than 103 bytes";
    const std::uint8_t* name = cursor.Take(nameLength);
    if (name == nullptr || !cursor.U32(&vertexCount)) return "a texture name is cut short";
    const std::uint8_t* vertices = cursor.Take(std::size_t{vertexCount} * kPcModelVertexBytes);
    if (vertices == nullptr || !cursor.U32(&indexCount)) return "a vertex count goes past the end";
    const std::uint8_t* indices = cursor.Take(std::size_t{indexCount} * 4);
    if (indices == nullptr) return "an index count goes past the end";

    TextureHolder* record = PcModelMeshTexture(std::string(reinterpret_cast<const char*>(name), nameLength));
    if (record == nullptr) record = new TextureHolder;
    model->meshes.push_back(record);
    std::int32_t kept = 0;
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        const std::uint32_t index = ReadLe32(indices + 4 * std::size_t{i});
        if (index >= vertexCount) continue;
        model->vertices.push_back(PcModelVertexAt(vertices + kPcModelVertexBytes * index));
        ++kept;
    }
    record->extra = kept;
    return nullptr;
}

} // namespace

PcModel* PcModelDecode(const std::uint8_t* data, std::size_t size, const char* origin) {
    ByteCursor cursor(data, size, ByteOrder::Little);
    auto* model = new PcModel;
    const char* fault = nullptr;
    std::uint32_t objectWord = 0;
    if (!PcModelSkipBlock(cursor) || !PcModelSkipBlock(cursor) || !cursor.U32(&objectWord)) fault = "the header is cut short";
    const auto objectCount = static_cast<std::int32_t>(objectWord);
    if (fault == nullptr && objectCount < 0) fault = "the object count is negative";
    for (std::int32_t object = 0; fault == nullptr && object < objectCount; ++object) {
        std::uint32_t meshWord = 0;
        if (!PcModelSkipBlock(cursor) || !cursor.U32(&meshWord)) {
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
