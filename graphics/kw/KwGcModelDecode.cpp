// Decoding of console-format (big-endian) GC models into native blocks.
#include "graphics/kw/KwGcModelDecode.h"

#include "graphics/kw/KwModelDiagnostic.h"
#include "platform/runix/base/ByteOrder.h"

#include <cstring>

namespace {

// A bounds-checked big-endian reader over the whole buffer.
struct KwGcReader {
    const std::uint8_t* data;
    std::size_t size;
    const char* error = nullptr;

    // Comparing the offset first keeps size - offset from wrapping below zero, and no sum of
    // offset and bytes is formed that could overflow.
    bool Fits(std::size_t offset, std::size_t bytes) const { return offset <= size && bytes <= size - offset; }
    // Only the first failure's message is kept, so the diagnostic names the earliest cause. The
    // U32, U16 and F32 reads below check nothing themselves, so a range has to pass through here
    // before it is read.
    bool Need(std::size_t offset, std::size_t bytes, const char* what) {
        if (Fits(offset, bytes)) return true;
        if (!error) error = what;
        return false;
    }
    std::uint32_t U32(std::size_t at) const { return ReadBe32(data + at); }
    // The offset a pointer word names: the word itself, or with a console base
    // the console-address rule (0 stays null; an address equal to the base
    // would name the image's first byte, where no model part lies).
    std::uint32_t consoleBase = 0;
    // Reads a pointer word into an offset, where 0 means null. Without a console base the word is
    // passed on unchecked, so the caller still has to call Need for whatever it points at; a false
    // return occurs only with a base.
    bool Ptr(std::size_t at, std::uint32_t* out) {
        const std::uint32_t word = U32(at);
        if (consoleBase == 0) {
            *out = word;
            return true;
        }
        std::uint32_t offset = 0;
        const ConsoleAddress kind = ConsoleAddressOffset(word, consoleBase, size, 4, &offset);
        if (kind == ConsoleAddress::Inside && offset != 0) {
            *out = offset;
            return true;
        }
        *out = 0;
        // A null address is a valid result and leaves 0 in the output. An address equal to the
        // base also arrives here, as Inside with offset 0, and fails, because 0 could not be told
        // apart from null.
        if (kind == ConsoleAddress::Null) return true;
        if (!error) error = kind == ConsoleAddress::Unaligned ? "address not aligned" : "address outside the data";
        return false;
    }
    std::uint16_t U16(std::size_t at) const { return ReadBe16(data + at); }
    float F32(std::size_t at) const { return ReadBeFloat(data + at); }
};

// Host-order copy of an attribute array of `bytes` bytes at `at`.
std::vector<std::uint8_t> kwGcDecodeArray(const KwGcReader& r, std::uint8_t type, std::size_t at, std::size_t bytes) {
    // The buffer starts zeroed, and the loops below convert whole units only. The caller trims the
    // byte count to whole elements beforehand, so no tail is left unconverted.
    std::vector<std::uint8_t> out(bytes);
    if (type == kKwGcAttrPosition || type == kKwGcAttrNormal || type == kKwGcAttrColour0 || type == 4) {
        // Floats and colour words: whole 32-bit words.
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            // Floats are moved as bit patterns: the bytes 3F 80 00 00 become the word 0x3F800000,
            // which reads as 1.0f once stored in host order.
            const std::uint32_t w = r.U32(at + i);
            std::memcpy(out.data() + i, &w, 4);
        }
    } else if (type >= kKwGcAttrTexCoord0 && type <= 12) {
        for (std::size_t i = 0; i + 2 <= bytes; i += 2) {
            const std::uint16_t h = r.U16(at + i);
            std::memcpy(out.data() + i, &h, 2);
        }
    } else {
        std::memcpy(out.data(), r.data + at, bytes);
    }
    return out;
}

// Element size of an attribute type's host array (0: bytes as they are).
std::size_t kwGcDecodeElement(std::uint8_t type) {
    if (type == kKwGcAttrPosition || type == kKwGcAttrNormal) return 12;
    if (type == kKwGcAttrColour0 || type == 4 || (type >= kKwGcAttrTexCoord0 && type <= 12)) return 4;
    // Matrix indices and unknown types count as single bytes. The result must stay nonzero because
    // the caller divides by it.
    return 1;
}

// Decodes one mesh list, appending an empty mesh record plus one entry each to the shared params
// and lists. The pointers are filled in later by kwDecodeGcModel, which relies on the opaque list
// having been decoded before the translucent one.
bool kwGcDecodeMeshes(KwGcReader& r, KwGcModelBlock& block, std::uint32_t at, std::uint32_t count, bool translucent) {
    // A null list with a nonzero count is accepted as an empty list.
    if (count == 0 || at == 0) return true;
    if (count > kKwGcDecodeMaxMeshes) {
        r.error = "too many meshes";
        return false;
    }
    if (!r.Need(at, std::size_t(count) * 16, "mesh records outside the data")) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t m = at + std::size_t(i) * 16;
        std::uint32_t paramAt = 0, listAt = 0;
        // Both pointer words are translated before their counts are looked at, so with a console
        // base a bad address rejects the model even if its count is 0.
        if (!r.Ptr(m, &paramAt) || !r.Ptr(m + 8, &listAt)) return false;
        const std::uint32_t paramCount = r.U32(m + 4), listSize = r.U32(m + 12);
        std::vector<KwGcParam> params;
        if (paramAt != 0 && paramCount != 0) {
            // The count is a full 32-bit word from the data, so it is limited before it sizes
            // anything.
            if (paramCount > kKwGcDecodeMaxParams) {
                r.error = "too many parameters";
                return false;
            }
            if (!r.Need(paramAt, std::size_t(paramCount) * 8, "parameters outside the data")) return false;
            for (std::uint32_t p = 0; p < paramCount; ++p)
                params.push_back({r.U32(paramAt + 8u * p), r.U32(paramAt + 8u * p + 4)});
        }
        std::vector<std::uint8_t> list;
        if (listAt != 0 && listSize != 0) {
            if (!r.Need(listAt, listSize, "display list outside the data")) return false;
            list.assign(r.data + listAt, r.data + listAt + listSize);
        }
        // Both entries are pushed even when empty, so that one running index finds a mesh's
        // parameters and its display list.
        block.params.push_back(std::move(params));
        block.lists.push_back(std::move(list));
        (translucent ? block.translucent : block.opaque).push_back(KwGcMesh{});
    }
    return true;
}

} // namespace

std::unique_ptr<KwGcModelBlock> kwDecodeGcModel(const std::uint8_t* data, std::size_t size, std::uint32_t modelOffset,
                                                std::uint32_t consoleBase) {
    // Null data is given size 0, so the header check fails and nothing is read through the
    // pointer.
    KwGcReader r{data, data ? size : 0};
    r.consoleBase = consoleBase;
    auto block = std::make_unique<KwGcModelBlock>();
    // The lambda gives every failure the same way out, so each one ends in the single diagnostic
    // below.
    const bool ok = [&] {
        // This one check covers all the fixed header reads, the last being the radius at bytes 32
        // to 35.
        if (!r.Need(modelOffset, 36, "model header outside the data")) return false;
        const std::size_t h = modelOffset;
        std::uint32_t attributesAt = 0, opaqueAt = 0, translucentAt = 0;
        if (!r.Ptr(h, &attributesAt) || !r.Ptr(h + 8, &opaqueAt) || !r.Ptr(h + 12, &translucentAt)) return false;
        const std::uint16_t opaqueCount = r.U16(h + 16), translucentCount = r.U16(h + 18);

        // Attributes, up to and including the end entry.
        if (attributesAt != 0) {
            bool ended = false;
            // The limit of 16 includes the end entry, which leaves room for 15 arrays at most.
            for (std::uint32_t i = 0; i < kKwGcDecodeMaxAttributes && !ended; ++i) {
                const std::size_t a = attributesAt + std::size_t(i) * 16;
                if (!r.Need(a, 16, "attribute list outside the data")) return false;
                KwGcVertexAttr attr{};
                attr.type = r.data[a];
                attr.component = r.data[a + 1];
                attr.count = r.U16(a + 2);
                attr.flags = r.data[a + 4];  // the format code; the colour scan has not run yet
                std::uint32_t dataAt = 0;
                if (!r.Ptr(a + 8, &dataAt)) return false;
                attr.size = r.U32(a + 12);
                if (attr.type == kKwGcAttrEnd) {
                    ended = true;
                    attr = KwGcVertexAttr{kKwGcAttrEnd, 0, 0, 0, nullptr, 0};
                } else {
                    const std::size_t element = kwGcDecodeElement(attr.type);
                    // A given byte size wins over the count, and the result is cut to whole
                    // elements. For positions, size 50 gives 48 bytes, while size 0 with count 10
                    // gives 120.
                    std::size_t bytes = attr.size ? attr.size : std::size_t(attr.count) * element;
                    bytes -= bytes % element;
                    if (dataAt != 0 && bytes != 0) {
                        if (!r.Need(dataAt, bytes, "attribute data outside the data")) return false;
                        block->arrays.push_back(kwGcDecodeArray(r, attr.type, dataAt, bytes));
                    } else {
                        // An attribute without data still gets an empty array, because linking
                        // pairs arrays with attributes by position.
                        block->arrays.emplace_back();
                        bytes = 0;
                    }
                    attr.size = static_cast<std::uint32_t>(bytes);
                    // A smaller count is kept, but a zero or too large one becomes what the array
                    // holds, capped at 65535 for the 16-bit field. With 48 bytes of positions,
                    // count 10 or 0 becomes 4 and count 2 stays 2.
                    if (attr.count == 0 || attr.count > bytes / element) attr.count = static_cast<std::uint16_t>(
                        bytes / element > 0xFFFF ? 0xFFFF : bytes / element);
                }
                block->attributes.push_back(attr);
            }
            if (!ended) {
                r.error = "attribute list without its end entry";
                return false;
            }
        }
        if (!kwGcDecodeMeshes(r, *block, opaqueAt, opaqueCount, false)) return false;
        if (!kwGcDecodeMeshes(r, *block, translucentAt, translucentCount, true)) return false;

        // Link the model to its storage.
        KwGcModel& model = block->model;
        // Pointers are taken only now that every vector has stopped growing, since a later
        // push_back could move the records. The end entry owns no array, so it does not advance
        // the index.
        std::size_t arrayIndex = 0;
        for (KwGcVertexAttr& attr : block->attributes)
            if (attr.type != kKwGcAttrEnd) {
                std::vector<std::uint8_t>& bytes = block->arrays[arrayIndex++];
                attr.data = bytes.empty() ? nullptr : bytes.data();
            }
        std::size_t meshIndex = 0;
        // This order must match the two decode calls above, or meshes would receive each other's
        // parameters and lists.
        for (auto* meshes : {&block->opaque, &block->translucent})
            for (KwGcMesh& mesh : *meshes) {
                std::vector<KwGcParam>& params = block->params[meshIndex];
                std::vector<std::uint8_t>& list = block->lists[meshIndex];
                ++meshIndex;
                mesh.params = params.empty() ? nullptr : params.data();
                mesh.paramCount = static_cast<std::uint32_t>(params.size());
                mesh.displayList = list.empty() ? nullptr : list.data();
                mesh.displayListSize = static_cast<std::uint32_t>(list.size());
                mesh.displayListId = 0;
            }
        model.attributes = block->attributes.empty() ? nullptr : block->attributes.data();
        // This word is copied as it stands, without the address translation the three pointer
        // words get.
        model.second = r.U32(h + 4);
        model.opaqueMeshes = block->opaque.empty() ? nullptr : block->opaque.data();
        model.translucentMeshes = block->translucent.empty() ? nullptr : block->translucent.data();
        // The counts come from the decoded lists, not the header, so a null list with a header
        // count of 3 is drawn as 0 meshes.
        model.opaqueCount = static_cast<std::uint16_t>(block->opaque.size());
        model.translucentCount = static_cast<std::uint16_t>(block->translucent.size());
        model.centre = {r.F32(h + 20), r.F32(h + 24), r.F32(h + 28)};
        model.radius = r.F32(h + 32);
        model.attributeEntries = static_cast<std::uint32_t>(block->attributes.size());
        return true;
    }();
    if (ok) return block;
    kwModelDiagnostic("GC model at offset %u not decoded: %s", modelOffset, r.error ? r.error : "bad data");
    return nullptr;
}
