// Decoding of console-format (big-endian) basic models into native records.
#include "graphics/kw/KwBasicModelDecode.h"
#include "platform/runix/base/ByteOrder.h"

#include "graphics/kw/KwModelDiagnostic.h"

#include <cstring>
#include <new>

namespace {

// Decode starts at one model record and works outwards to its vectors, materials, mesh sets and
// their index data. Each of these goes through the same three steps: Shared looks for an object
// already made at that offset, Has checks the bytes lie in the buffer, and Claim allocates the
// native object and enters it under its offset. The first failure is kept by Fail and travels up
// as false or null, ending the whole model. kwDecodeBasicModel runs one decoder for one model and
// hands the blocks over together with the model that points into them.
constexpr std::uint32_t kKwBasicModelBytes = 40;
constexpr std::uint32_t kKwBasicMeshSetBytes = 24;
constexpr std::uint32_t kKwBasicMaterialBytes = 20;


} // namespace

// A null buffer counts as size 0, so Has refuses every record before data_ is read.
KwBasicModelDecoder::KwBasicModelDecoder(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(data ? size : 0) {}

KwBasicModelDecoder::~KwBasicModelDecoder() = default;

void* KwBasicModelDecoder::Allocate(std::size_t bytes) {
    // The trailing () zeroes the block. The decoder relies on that: fields it does not fill, such
    // as absent normals or materials, stay null or 0. At least one byte is asked for, so an empty
    // array still has an address distinct from the null that means failure.
    auto block = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]());
    if (!block) return nullptr;
    storage_.push_back(std::move(block));
    return storage_.back().get();
}

bool KwBasicModelDecoder::Pointer(std::uint32_t at, std::uint32_t* target) {
    *target = U32(at);
    // Only the start of the target is checked here; whoever reads the target checks its length
    // with Has. In a buffer of 100 bytes the word 99 passes and 100 fails. The four bytes at `at`
    // must already be known to lie inside.
    if (*target >= size_) return Fail("pointer outside the data", at);
    return true;
}

bool KwBasicModelDecoder::Fail(const char* why, std::uint32_t at) {
    // Only the first error is kept, so the report names the original cause and not a later
    // consequence. The constant false lets callers fail and return in one statement; those
    // returning pointers add ", nullptr".
    if (!error_) {
        error_ = why;
        errorAt_ = at;
    }
    return false;
}

// Does no bounds check: the caller has already tested the enclosing record with Has.
std::uint32_t KwBasicModelDecoder::U32(std::uint32_t at) const { return ReadBe32(data_ + at); }

void* KwBasicModelDecoder::Shared(std::uint32_t at, Kind kind, std::uint64_t length, bool* bad) {
    *bad = false;
    const auto it = records_.find(at);
    if (it == records_.end()) return nullptr;
    // The offset alone is the key, so kind and length must both agree. Ten vectors at offset 400
    // are entered with length 120; a model that wants twelve there asks for 144 and is refused.
    // Points and normals at one offset do share an array, as both are Vectors of equal length.
    if (it->second.kind != kind || it->second.length != length) {
        *bad = true;
        Fail("offset read as two records", at);
        return nullptr;
    }
    return it->second.object;
}

// Callers ask Shared first, because an existing entry at this offset would be replaced. When
// memory runs out nothing is entered.
void* KwBasicModelDecoder::Claim(std::uint32_t at, Kind kind, std::uint64_t length, std::size_t nativeBytes) {
    void* object = Allocate(nativeBytes);
    if (!object) {
        Fail("out of memory", at);
        return nullptr;
    }
    records_[at] = Record{kind, length, object};
    return object;
}

KwVector* KwBasicModelDecoder::DecodeVectors(std::uint32_t at, std::uint32_t count) {
    // Computed in 64 bits so a large count cannot wrap round and pass the Has check.
    const std::uint64_t length = std::uint64_t{count} * 12;
    bool bad = false;
    if (void* shared = Shared(at, Kind::Vectors, length, &bad)) return static_cast<KwVector*>(shared);
    if (bad) return nullptr;
    if (!Has(at, length)) return Fail("vertex array outside the data", at), nullptr;
    auto* vectors = static_cast<KwVector*>(Claim(at, Kind::Vectors, length, sizeof(KwVector) * count));
    if (!vectors) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data_ + at + i * 12;
        vectors[i] = {ReadBeFloat(p), ReadBeFloat(p + 4), ReadBeFloat(p + 8)};
    }
    return vectors;
}

KwBasicMaterial* KwBasicModelDecoder::DecodeMaterials(std::uint32_t at, std::uint32_t count) {
    const std::uint64_t length = std::uint64_t{count} * kKwBasicMaterialBytes;
    bool bad = false;
    if (void* shared = Shared(at, Kind::Materials, length, &bad)) return static_cast<KwBasicMaterial*>(shared);
    if (bad) return nullptr;
    if (!Has(at, length)) return Fail("materials outside the data", at), nullptr;
    auto* materials =
        static_cast<KwBasicMaterial*>(Claim(at, Kind::Materials, length, sizeof(KwBasicMaterial) * count));
    if (!materials) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data_ + at + i * kKwBasicMaterialBytes;
        materials[i] = {ReadBe32(p), ReadBe32(p + 4), ReadBeFloat(p + 8), ReadBe32(p + 12),
                        ReadBe32(p + 16)};
    }
    return materials;
}

// The caller has checked the 24 bytes of the record and set `out` to its defaults, so arrays the
// data does not have stay null.
bool KwBasicModelDecoder::DecodeMeshSet(std::uint32_t at, KwBasicMeshSet* out) {
    const std::uint8_t* p = data_ + at;
    out->kindMaterial = ReadBe16(p);
    out->polygonCount = ReadBe16(p + 2);
    std::uint32_t indices = 0, attributes = 0, normals = 0, colours = 0, coordinates = 0;
    // All five pointers are tested before any is used. The attribute and normal offsets are not
    // needed after this.
    if (!Pointer(at + 4, &indices) || !Pointer(at + 8, &attributes) || !Pointer(at + 12, &normals) ||
        !Pointer(at + 16, &colours) || !Pointer(at + 20, &coordinates))
        return false;
    if (!indices) {
        // A set without index data draws and collides nothing.
        out->polygonCount = 0;
        return true;
    }

    // Measure the index data: words up to the end of the last polygon, and
    // the per-index entries (strip headers excluded).
    const std::uint16_t kind = out->kindMaterial & kKwBasicKindMask;
    // `words` sizes the index copy and `entries` the per-index arrays. Strips with headers 5 and
    // 0x8003 take 6 + 4 = 10 words but have 5 + 3 = 8 entries.
    std::uint64_t words = 0, entries = 0;
    if (kind == kKwBasicTriangles || kind == kKwBasicQuads) {
        entries = words = std::uint64_t{out->polygonCount} * (kind == kKwBasicTriangles ? 3u : 4u);
        if (!Has(indices, words * 2)) return Fail("index data outside the data", indices);
    } else {
        for (std::uint32_t s = 0; s < out->polygonCount; ++s) {
            // The extra word is the header itself, which has to be inside before its count can be
            // read. The second check covers the strip before the loop moves on to the next header.
            if (!Has(indices, (words + 1) * 2)) return Fail("strip header outside the data", indices);
            const std::uint32_t n = ReadBe16(data_ + indices + words * 2) & 0x7FFFu;
            words += 1 + n;
            entries += n;
            if (!Has(indices, words * 2)) return Fail("strip outside the data", indices);
        }
    }

    bool bad = false;
    if (void* shared = Shared(indices, Kind::Indices, words * 2, &bad)) {
        out->indices = static_cast<std::uint16_t*>(shared);
    } else {
        if (bad) return false;
        // A set with no polygons measures 0 words and still gets a non-null block from Allocate.
        auto* copy = static_cast<std::uint16_t*>(Claim(indices, Kind::Indices, words * 2, sizeof(std::uint16_t) * words));
        if (!copy) return false;
        for (std::uint64_t i = 0; i < words; ++i) copy[i] = ReadBe16(data_ + indices + i * 2);
        out->indices = copy;
    }
    // The largest strip set, 65535 strips of 32767 indices, has 65535 * 32768 = 2147450880 words,
    // so the cast loses nothing. This is the limit kwForEachBasicPolygon walks within.
    out->indexWords = static_cast<std::uint32_t>(words);

    if (colours) {
        // Headers have no colour, so the 8 entries of the example above need 32 bytes.
        const std::uint64_t length = entries * 4;
        if (void* shared = Shared(colours, Kind::Colours, length, &bad)) {
            out->colours = static_cast<std::uint32_t*>(shared);
        } else {
            if (bad) return false;
            if (!Has(colours, length)) return Fail("vertex colours outside the data", colours);
            auto* copy = static_cast<std::uint32_t*>(Claim(colours, Kind::Colours, length, sizeof(std::uint32_t) * entries));
            if (!copy) return false;
            for (std::uint64_t i = 0; i < entries; ++i) copy[i] = ReadBe32(data_ + colours + i * 4);
            out->colours = copy;
        }
    }
    if (coordinates) {
        const std::uint64_t length = entries * 4;
        if (void* shared = Shared(coordinates, Kind::Coordinates, length, &bad)) {
            out->uvs = static_cast<KwBasicUv*>(shared);
        } else {
            if (bad) return false;
            if (!Has(coordinates, length)) return Fail("texture coordinates outside the data", coordinates);
            auto* copy = static_cast<KwBasicUv*>(Claim(coordinates, Kind::Coordinates, length, sizeof(KwBasicUv) * entries));
            if (!copy) return false;
            for (std::uint64_t i = 0; i < entries; ++i) {
                const std::uint8_t* c = data_ + coordinates + i * 4;
                // The cast brings back the sign: 0xFF01 becomes -255, one texture width in the
                // negative direction.
                copy[i] = {static_cast<std::int16_t>(ReadBe16(c)), static_cast<std::int16_t>(ReadBe16(c + 2))};
            }
            out->uvs = copy;
        }
    }
    return true;
}

KwBasicModel* KwBasicModelDecoder::Decode(std::uint32_t at) {
    bool bad = false;
    if (void* shared = Shared(at, Kind::Model, kKwBasicModelBytes, &bad)) return static_cast<KwBasicModel*>(shared);
    if (bad) return nullptr;
    if (!Has(at, kKwBasicModelBytes)) return Fail("model outside the data", at), nullptr;
    auto* model = static_cast<KwBasicModel*>(Claim(at, Kind::Model, kKwBasicModelBytes, sizeof(KwBasicModel)));
    if (!model) return nullptr;
    const std::uint8_t* p = data_ + at;
    std::uint32_t points = 0, normals = 0, meshSets = 0, materials = 0;
    // The record's 40 bytes are known to be inside, so Pointer may read these four words.
    if (!Pointer(at, &points) || !Pointer(at + 4, &normals) || !Pointer(at + 12, &meshSets) ||
        !Pointer(at + 16, &materials))
        return nullptr;
    const auto pointCount = static_cast<std::int32_t>(ReadBe32(p + 8));
    // The sign is tested before the unsigned cast. A count of 65536 is allowed, since the highest
    // 16-bit index is 65535.
    if (pointCount < 0 || static_cast<std::uint32_t>(pointCount) > kKwBasicMaxPoints)
        return Fail("point count out of range", at + 8), nullptr;
    // Without a point array the count is taken as 0, so a mesh set that reads even one index fails
    // the check at the end.
    const std::uint32_t usable = points ? static_cast<std::uint32_t>(pointCount) : 0u;
    const std::uint16_t meshSetCount = ReadBe16(p + 20);
    const std::uint16_t materialCount = ReadBe16(p + 22);
    model->pointCount = static_cast<std::int32_t>(usable);
    model->centre = {ReadBeFloat(p + 24), ReadBeFloat(p + 28), ReadBeFloat(p + 32)};
    model->radius = ReadBeFloat(p + 36);
    if (usable) {
        if (!(model->points = DecodeVectors(points, usable))) return nullptr;
        if (normals && !(model->normals = DecodeVectors(normals, usable))) return nullptr;
    }
    // A count without a table, or a table without a count, leaves both fields at zero.
    if (materials && materialCount) {
        if (!(model->materials = DecodeMaterials(materials, materialCount))) return nullptr;
        model->materialCount = materialCount;
    }
    if (meshSets && meshSetCount) {
        const std::uint64_t length = std::uint64_t{meshSetCount} * kKwBasicMeshSetBytes;
        if (void* shared = Shared(meshSets, Kind::MeshSets, length, &bad)) {
            model->meshSets = static_cast<KwBasicMeshSet*>(shared);
        } else {
            if (bad) return nullptr;
            if (!Has(meshSets, length)) return Fail("mesh sets outside the data", meshSets), nullptr;
            auto* sets = static_cast<KwBasicMeshSet*>(
                Claim(meshSets, Kind::MeshSets, length, sizeof(KwBasicMeshSet) * meshSetCount));
            if (!sets) return nullptr;
            for (std::uint32_t i = 0; i < meshSetCount; ++i) {
                // The block is raw memory; this creates the set in it with its default values
                // before DecodeMeshSet fills it.
                new (&sets[i]) KwBasicMeshSet{};
                if (!DecodeMeshSet(meshSets + i * kKwBasicMeshSetBytes, &sets[i])) return nullptr;
            }
            model->meshSets = sets;
        }
        // Set only once the table is in place, so the count never refers to a null table.
        model->meshSetCount = meshSetCount;
        // Every index read must name a point of this model (mesh sets may be
        // shared with a model of other points).
        for (std::uint32_t i = 0; i < meshSetCount; ++i) {
            // Only indices the walk hands out are tested: of a strip with 1500 vertices the first
            // 1024, which are the same ones other users of the walk receive.
            bool inside = true;
            kwForEachBasicPolygon(model->meshSets[i], [&](const KwBasicPolygon& polygon) {
                for (std::uint32_t v = 0; v < polygon.count && inside; ++v) inside = polygon.indices[v] < usable;
                return inside;
            });
            // Reports the mesh set's record: the third set of a table at 200 gives 200 + 2 * 24 =
            // 248.
            if (!inside) return Fail("vertex index beyond the points", meshSets + i * kKwBasicMeshSetBytes), nullptr;
        }
    }
    return model;
}

std::unique_ptr<KwBasicModelBlock> kwDecodeBasicModel(const std::uint8_t* data, std::size_t size,
                                                      std::uint32_t modelOffset) {
    KwBasicModelDecoder decoder(data, size);
    KwBasicModel* model = decoder.Decode(modelOffset);
    if (!model) {
        kwModelDiagnostic("basic model at offset %u not decoded: %s (offset %u)", modelOffset,
                          decoder.error() ? decoder.error() : "bad data", decoder.errorAt());
        return nullptr;
    }
    auto block = std::make_unique<KwBasicModelBlock>();
    block->model = model;
    // Moving the vector moves only the owning pointers. The blocks stay at their addresses, so
    // `model` and all it points at remain valid after the decoder is gone.
    block->storage = decoder.TakeStorage();
    return block;
}
