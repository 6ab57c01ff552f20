/*
 * Loads a data library as a file image and turns its exported records into native ones on request.
 * A lookup finds the export by name, settles how many records it has, lets DataImageDecoder copy
 * them and everything they point to, and remembers the result. The library handle and the cache
 * are created and freed together, and every record handed out lives in that cache. Loading again
 * therefore invalidates all earlier results, and lookups return null until a load has succeeded.
 */
#include "src/main_gc/DataDll.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/loading/Loading.h"
#include "platform/runix/base/DynamicLibrary.h"
#include "platform/runix/base/Path.h"
#include "src/misc/Diagnostic.h"

Runix::Base::DynamicLibrary* DataDllHandle = nullptr;
const char DataDllPath[] = "./resource/gd_PC/DLL/Win32/Data_DLL.dll";

namespace {

using Runix::Base::PeImage;

// Records nest at most this deep (sibling chains count): deeper is refused
// rather than risking the stack on a hostile file.
constexpr int DataDepthLimit = 1024;
// Entries a list of pointers ending with a null entry is read up to.
constexpr std::uint32_t DataListLimit = 65536;

// Count and context belong to the key because the same address read with another kind, length or
// context gives a different native record.
struct DataRecordKey {
    std::uint32_t rva;
    DataKind kind;
    std::uint32_t count;
    std::uint32_t context;
    bool operator<(const DataRecordKey& o) const {
        return std::tie(rva, kind, count, context) < std::tie(o.rva, o.kind, o.count, o.context);
    }
};

// While done is false the record is still being filled, which is how Decode recognizes a loop in
// the data.
struct DataRecordEntry {
    void* native;
    bool done;
};

// Everything decoded from the loaded library: freed with it.
struct DataDllCache {
    // Owns the memory of all native records; the two maps hold bare pointers into these blocks.
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::map<DataRecordKey, DataRecordEntry> records;
    // Keeps failures as null, so a record that does not decode is tried and reported once per key.
    std::map<std::tuple<std::string, DataKind, std::uint32_t, std::uint32_t>, void*> lookups;
};
DataDllCache* DataCache = nullptr;

// Decodes records of the image into native records (DataRecords.h's walk).
class DataImageDecoder final : public DataRecordIo {
public:
    DataImageDecoder(const PeImage& image, DataDllCache& cache) : image_(image), cache_(cache) {}

    // The decoded root, or null (why() says why).
    void* Root(std::uint32_t rva, DataKind kind, std::uint32_t count, std::uint32_t context) {
        void* native = nullptr;
        Decode(rva, kind, count, context, &native);
        // The keys of all records this decoder added are dropped, finished children included.
        // Their blocks stay allocated until the cache is released.
        if (failed_) {
            // Half-built records are not kept for later lookups.
            for (const DataRecordKey& key : added_) cache_.records.erase(key);
            return nullptr;
        }
        return native;
    }
    const std::string& why() const { return why_; }

    // The offset is relative to base_, the record being walked. After the first failure this does
    // nothing, so the walk can finish without further reads.
    void Scalar(std::uint32_t at, void* field, unsigned bytes) override {
        if (failed_) return;
        const std::uint8_t* p = image_.At(base_ + at, bytes);
        if (!p) return Fail("a record runs past the end of its section", base_ + at);
        std::memcpy(field, p, bytes);
    }

    std::uint32_t Pointer(std::uint32_t at, void** field, DataKind kind, std::uint32_t count,
                          std::uint32_t context) override {
        *field = nullptr;
        // Pointers in the image are 4 bytes wide whatever the native pointer size, so the word is
        // read separately and then turned into an image-relative address.
        std::uint32_t word = 0;
        Scalar(at, &word, 4);
        // A null word is no error: the field stays null and the count is 0.
        if (failed_ || word == 0) return 0;
        std::uint32_t rva = 0;
        if (!image_.RvaOfPointer(word, &rva)) return Fail("a pointer outside the image", base_ + at), 0;
        return Decode(rva, kind, count, context, field);
    }

    bool Encoding() const override { return false; }

private:
    // Only the first failure is kept, since later ones would merely follow from it. The message
    // adds the image base to give the address as the library itself would see it.
    void Fail(const char* why, std::uint32_t rva) {
        if (failed_) return;
        failed_ = true;
        char text[160];
        std::snprintf(text, sizeof text, "%s (%s at address 0x%08X)", why, DataKindName(kind_), image_.imageBase() + rva);
        why_ = text;
    }

    // Returns the number of records and sets out only on success. Pointer fields met during the
    // walk come back here through Pointer, so a whole tree of records is decoded by recursion.
    std::uint32_t Decode(std::uint32_t rva, DataKind kind, std::uint32_t count, std::uint32_t context, void** out) {
        const DataKind outer = kind_;
        kind_ = kind;
        const std::uint32_t fileSize = DataKindFileSize(kind, context);
        const std::size_t nativeSize = DataKindNativeSize(kind, context);
        const std::uint32_t avail = image_.Avail(rva);
        if (avail == 0) return Fail("a pointer outside every section", rva), 0;
        if (fileSize == 0 || nativeSize == 0) return Fail("a record of no size", rva), 0;
        // Count 0 asks for measuring, with the rest of the section as the upper limit.
        if (count == 0 && DataKindMeasured(kind)) {
            count = DataKindMeasure(kind, context, image_.At(rva, avail), avail / fileSize, false);
            if (count == 0) return Fail("a list that does not end within its section", rva), 0;
        }
        // For a kind that is not measured, no records is a valid answer and not a failure.
        if (count == 0) return 0;
        // The product needs 64 bits: 0x20000000 records of 8 bytes would wrap to 0 in 32 bits and
        // pass the check.
        if (std::uint64_t{count} * fileSize > avail) return Fail("a count past the end of its section", rva), 0;
        const DataRecordKey key{rva, kind, count, context};
        // Two pointers to the same record get the same native copy, so sharing in the data
        // survives.
        if (auto it = cache_.records.find(key); it != cache_.records.end()) {
            // A record still being decoded is its own ancestor: the data loops.
            if (!it->second.done) return Fail("records that point back at themselves", rva), 0;
            *out = it->second.native;
            return count;
        }
        if (depth_ >= DataDepthLimit) return Fail("records nested too deep", rva), 0;
        // The bytes start at zero, so whatever the walk does not fill stays zero.
        cache_.blocks.push_back(std::make_unique<std::uint8_t[]>(nativeSize * count));
        std::uint8_t* native = cache_.blocks.back().get();
        // Must be entered before the walk below, or a record pointing back at itself would recurse
        // instead of being found.
        cache_.records[key] = {native, false};
        added_.push_back(key);
        // Children decoded during the walk move base_ to their own address. It has to be restored,
        // or the parent's remaining fields would be read from the child.
        const std::uint32_t savedBase = base_;
        ++depth_;
        for (std::uint32_t i = 0; i < count && !failed_; ++i) {
            // File and native records have their own strides: with 20 bytes in the file, element 2
            // of a list at 0x1000 is read from 0x1028, while its native copy advances by
            // nativeSize.
            base_ = rva + i * fileSize;
            kind_ = kind;
            DataRecordWalk(*this, kind, context, native + i * nativeSize);
        }
        --depth_;
        base_ = savedBase;
        // The record stays marked as unfinished here; Root removes its key.
        if (failed_) return 0;
        kind_ = outer;
        cache_.records[key].done = true;
        *out = native;
        return count;
    }

    const PeImage& image_;
    DataDllCache& cache_;
    std::vector<DataRecordKey> added_;
    std::uint32_t base_ = 0;
    int depth_ = 0;
    DataKind kind_ = DataKind::Bytes;
    bool failed_ = false;
    std::string why_;
};

// Kinds whose length is found by looking for a null word.
bool DataPointerList(DataKind kind) {
    return kind == DataKind::ChunkModelList || kind == DataKind::PathList || kind == DataKind::TexListList ||
           kind == DataKind::ChunkObjectList;
}

} // namespace

// Expects a DataDllLoadRequest and writes the outcome into it. The release comes first, so records
// from an earlier load are gone even if this load fails.
void DataDllLoadJob(void* argument) {
    auto* request = static_cast<DataDllLoadRequest*>(argument);
    DataDllRelease();
    DataDllHandle = new Runix::Base::DynamicLibrary();
    DataCache = new DataDllCache();
    const std::string path = Runix::Base::NormalizePath(request->path ? request->path : "");
    request->result = DataDllHandle->Load(path) ? 1 : 0;
    // An empty path also gives result 0, but without a message.
    if (!request->result && !path.empty())
        RuntimeDiagnostic("The data library \"%s\" %s; the game runs without its records.\n", path.c_str(),
                          DataDllHandle->GetLastError().c_str());
}

int DataDllLoad() {
    DataDllLoadRequest request{DataDllPath, 0};
    // The request lives on this stack and its result is read right after, so the job must have
    // finished by the time this call returns.
    VKC_AsynDoByLoadingMode(DataDllLoadJob, &request);
    return request.result;
}

// A count of 0 means the length is to be found in the data: by the end-marker searches below, or
// by Decode for measured kinds.
void* DataDllLookupAs(const char* name, DataKind kind, std::uint32_t count, std::uint32_t context) {
    if (!DataDllHandle || !DataDllHandle->GetModule() || !DataCache || !name || kind >= DataKind::Count) return nullptr;
    const auto key = std::make_tuple(std::string(name), kind, count, context);
    // A stored null is returned as well, which skips a second attempt at a record that failed.
    if (auto it = DataCache->lookups.find(key); it != DataCache->lookups.end()) return it->second;
    const PeImage& image = *DataDllHandle->GetModule();
    const std::uint32_t rva = image.FindExport(name);
    // An absent name is neither reported nor remembered, so it is searched for again next time.
    if (rva == 0) return nullptr;
    if (count == 0 && DataPointerList(kind)) {
        // Up to and including the null entry.
        const std::uint32_t avail = image.Avail(rva) / 4;
        const std::uint8_t* words = image.At(rva, std::uint64_t{avail} * 4);
        // Stops at the end of the section or at the entry limit. For two pointers followed by a
        // null, count becomes 3; with no null found it stays 0 and the record is refused below.
        for (std::uint32_t i = 0; i < avail && i < DataListLimit; ++i) {
            std::uint32_t word;
            std::memcpy(&word, words + 4 * i, 4);
            if (word == 0) {
                count = i + 1;
                break;
            }
        }
    }
    if (count == 0 && kind == DataKind::MotionRow) {
        // Up to and including the end row (slot -1).
        const std::uint32_t avail = image.Avail(rva) / 8;
        const std::uint8_t* rows = image.At(rva, std::uint64_t{avail} * 8);
        for (std::uint32_t i = 0; i < avail && i < DataListLimit; ++i) {
            // Two 0xFF bytes are -1 as a 16-bit number. Rows are 8 bytes each in the file.
            if (rows[8 * i] == 0xFF && rows[8 * i + 1] == 0xFF) {
                count = i + 1;
                break;
            }
        }
    }
    if (count == 0 && kind == DataKind::MaterialTagRow) {
        // Up to and including the end row (no object).
        const std::uint32_t avail = image.Avail(rva) / 12;
        const std::uint8_t* rows = image.At(rva, std::uint64_t{avail} * 12);
        for (std::uint32_t i = 0; i < avail && i < DataListLimit; ++i) {
            std::uint32_t word;
            // Only the first word of each 12-byte row decides whether it is the end row.
            std::memcpy(&word, rows + 12 * i, 4);
            if (word == 0) {
                count = i + 1;
                break;
            }
        }
    }
    void* record = nullptr;
    // Without an end marker the length is unknown, so nothing is decoded.
    if (count == 0 && !DataKindMeasured(kind)) {
        RuntimeDiagnostic("The data library \"%s\": \"%s\" has no end within its section; it is left out.\n",
                          DataDllHandle->GetPath().c_str(), name);
    } else {
        DataImageDecoder decoder(image, *DataCache);
        record = decoder.Root(rva, kind, count, context);
        if (!record)
            RuntimeDiagnostic("The data library \"%s\": \"%s\" (%s) does not decode: %s; it is left out.\n",
                              DataDllHandle->GetPath().c_str(), name, DataKindName(kind), decoder.why().c_str());
    }
    // Stored for both outcomes, under the count the caller passed and not the one found above.
    DataCache->lookups[key] = record;
    return record;
}

LandTable* DataDllLookupLandTable(const char* name) {
    return static_cast<LandTable*>(DataDllLookupAs(name, DataKind::LandTable));
}
LandTable* DataDllLookupChunkLandTable(const char* name) {
    return static_cast<LandTable*>(DataDllLookupAs(name, DataKind::ChunkLandTable));
}
KwTexList* DataDllLookupTexList(const char* name) {
    return static_cast<KwTexList*>(DataDllLookupAs(name, DataKind::TexList));
}
// Count 0 must not reach the lookup, where it would mean an unknown length and not an empty array.
KwTexAnim* DataDllLookupTexAnims(const char* name, std::uint32_t count) {
    return count ? static_cast<KwTexAnim*>(DataDllLookupAs(name, DataKind::TexAnim, count)) : nullptr;
}
KwObject* DataDllLookupObject(const char* name) {
    return static_cast<KwObject*>(DataDllLookupAs(name, DataKind::ChunkObject));
}
KwObject* DataDllLookupBasicObject(const char* name) {
    return static_cast<KwObject*>(DataDllLookupAs(name, DataKind::BasicObject));
}
KwModel* DataDllLookupModel(const char* name) {
    return static_cast<KwModel*>(DataDllLookupAs(name, DataKind::ChunkModel));
}
KwGcModel* DataDllLookupGcModel(const char* name) {
    return static_cast<KwGcModel*>(DataDllLookupAs(name, DataKind::GcModel));
}
// The node count travels as context, so the same motion looked up with another node count is
// decoded separately.
KwMotion* DataDllLookupMotion(const char* name, std::uint32_t nodes) {
    return static_cast<KwMotion*>(DataDllLookupAs(name, DataKind::Motion, 1, nodes));
}
// The null entry is part of the decoded list, so callers can walk it until null, as
// PathManagerInit does.
PathData** DataDllLookupPathList(const char* name) {
    return static_cast<PathData**>(DataDllLookupAs(name, DataKind::PathList, 0));
}
KwModel** DataDllLookupModelList(const char* name) {
    return static_cast<KwModel**>(DataDllLookupAs(name, DataKind::ChunkModelList, 0));
}
KwTexList** DataDllLookupTexLists(const char* name) {
    return static_cast<KwTexList**>(DataDllLookupAs(name, DataKind::TexListList, 0));
}
DataUvScroll* DataDllLookupUvScrolls(const char* name, std::uint32_t count) {
    return count ? static_cast<DataUvScroll*>(DataDllLookupAs(name, DataKind::UvScroll, count)) : nullptr;
}
DataUvAnimRow* DataDllLookupUvAnimRows(const char* name, std::uint32_t count) {
    return count ? static_cast<DataUvAnimRow*>(DataDllLookupAs(name, DataKind::UvAnimRow, count)) : nullptr;
}
DataLampRow* DataDllLookupLampRows(const char* name, std::uint32_t count) {
    return count ? static_cast<DataLampRow*>(DataDllLookupAs(name, DataKind::LampRow, count)) : nullptr;
}
// The end row is included, and callers need it to know where to stop.
const DataMaterialTagRow* DataDllLookupMaterialTags(const char* name) {
    return static_cast<const DataMaterialTagRow*>(DataDllLookupAs(name, DataKind::MaterialTagRow, 0));
}
DataMotionRow* DataDllLookupMotionRows(const char* name) {
    return static_cast<DataMotionRow*>(DataDllLookupAs(name, DataKind::MotionRow, 0));
}
const std::int32_t* DataDllLookupInt32(const char* name) {
    return static_cast<const std::int32_t*>(DataDllLookupAs(name, DataKind::Words32));
}
const char* DataDllLookupText(const char* name) {
    return static_cast<const char*>(DataDllLookupAs(name, DataKind::Text, 0));
}

// Ends the life of every record handed out. Both pointers are reset, so a repeated call does
// nothing and lookups return null.
void DataDllRelease() {
    delete DataDllHandle;
    DataDllHandle = nullptr;
    delete DataCache;
    DataCache = nullptr;
}
