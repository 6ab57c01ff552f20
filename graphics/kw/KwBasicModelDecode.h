#pragma once
// Basic models read from console data: big-endian records whose pointers are
// byte offsets from the start of the buffer (the form a relocated chunk body
// or an unpacked model file has), decoded field by field into the native
// records of KwBasicModel.h.
//
// Console layout (big-endian, offset 0 = null):
//   model      40 bytes: points, normals (offsets), i32 point count, mesh
//              sets, materials (offsets), u16 mesh-set count, u16 material
//              count, centre 3 x f32, radius f32
//   point, normal  3 x f32, point count of each
//   mesh set   24 bytes: u16 kind and material, u16 polygon count, then the
//              offsets of the index data, the polygon attributes, the polygon
//              normals, the vertex colours and the texture coordinates
//   material   20 bytes: diffuse ARGB, specular ARGB, exponent f32, texture
//              word, attribute word
//   index data u16 words (strips: a header word, then the indices)
//   colours    one ARGB u32 per index entry (strip headers excluded)
//   coordinates two s16 (u, v) per index entry
// The polygon attributes and polygon normals are not read by this library:
// their pointers are checked, their data left alone (null in the native set).
//
// Every offset, count and index is checked against the buffer and the model:
// a model that does not fit, an index beyond the points or one offset read as
// two different records gets one diagnostic and is not decoded (null). Each
// offset decodes once: models, arrays and index data that several records
// point at are shared. Decoding is plain CPU work and may run on a loading
// worker.
#include "graphics/kw/KwBasicModel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Decodes the basic models of one buffer. The chunk reader derives from it to
// allocate from its own blocks and to take pointers only where the chunk's
// pointer-offset list names them.
class KwBasicModelDecoder {
public:
    KwBasicModelDecoder(const std::uint8_t* data, std::size_t size);
    virtual ~KwBasicModelDecoder();
    KwBasicModelDecoder(const KwBasicModelDecoder&) = delete;
    KwBasicModelDecoder& operator=(const KwBasicModelDecoder&) = delete;

    // The model whose record starts at `at`; a later call for the same offset
    // returns the same model. Null when it does not decode (error() says why).
    KwBasicModel* Decode(std::uint32_t at);
    const char* error() const { return error_; }
    std::uint32_t errorAt() const { return errorAt_; }

protected:
    // Zeroed room for `bytes` bytes aligned for any record, or null when
    // memory runs out. The default keeps the blocks in this decoder (see
    // TakeStorage).
    virtual void* Allocate(std::size_t bytes);
    // The target offset of the pointer word at `at` (0: null), or false after
    // Fail. The default takes the word itself and wants it inside the buffer.
    virtual bool Pointer(std::uint32_t at, std::uint32_t* target);
    bool Fail(const char* why, std::uint32_t at);
    std::uint32_t U32(std::uint32_t at) const;
    bool Has(std::uint32_t at, std::uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }

public:
    // The blocks the default Allocate made (the caller keeps them while the
    // models are in use).
    std::vector<std::unique_ptr<std::uint8_t[]>> TakeStorage() { return std::move(storage_); }

private:
    enum class Kind { Model, Vectors, MeshSets, Materials, Indices, Colours, Coordinates };
    struct Record {
        Kind kind;
        std::uint64_t length;
        void* object;
    };
    // The object already decoded at `at` as this kind and length; null when
    // none; `bad` when the offset was read as something else.
    void* Shared(std::uint32_t at, Kind kind, std::uint64_t length, bool* bad);
    void* Claim(std::uint32_t at, Kind kind, std::uint64_t length, std::size_t nativeBytes);

    KwVector* DecodeVectors(std::uint32_t at, std::uint32_t count);
    bool DecodeMeshSet(std::uint32_t at, KwBasicMeshSet* out);
    KwBasicMaterial* DecodeMaterials(std::uint32_t at, std::uint32_t count);

    const std::uint8_t* data_;
    std::size_t size_;
    std::map<std::uint32_t, Record> records_;
    std::vector<std::unique_ptr<std::uint8_t[]>> storage_;
    const char* error_ = nullptr;
    std::uint32_t errorAt_ = 0;
};

// A model decoded on its own with the storage it points into.
struct KwBasicModelBlock {
    KwBasicModel* model = nullptr;
    std::vector<std::unique_ptr<std::uint8_t[]>> storage;
};

// Decodes the model whose record starts at `modelOffset`; null (one
// diagnostic) when it does not fit the buffer.
std::unique_ptr<KwBasicModelBlock> kwDecodeBasicModel(const std::uint8_t* data, std::size_t size,
                                                      std::uint32_t modelOffset);
