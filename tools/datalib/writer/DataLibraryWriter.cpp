/*
 * Gathers records registered by static objects, encodes them as 32-bit file records and wraps the
 * bytes in a PE DLL. EncodeRecords passes each registered export to one Encoder, whose Add and
 * Pointer call each other through DataRecordWalk to follow nested records, filling the layout's
 * data, relocations and export addresses. WritePe then turns that layout into the file's sections
 * and headers, and WriteLibrary runs both and saves the result. Pointer words already contain
 * ImageBase and DataRva when WritePe runs, so the headers have to state those same values.
 */
#include "tools/datalib/writer/DataLibraryWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/runix/base/ByteOrder.h"
#include "platform/runix/base/PeImage.h"

namespace datalib {

namespace {

// A function-local static is built on first use, so Exported objects in other source files can
// register whatever order static initialisation takes.
std::vector<Export>& Exports() {
    static std::vector<Export> exports;
    return exports;
}

// HeaderBytes is also the file offset of the first section, so it has to stay a multiple of
// FileAlign.
constexpr std::uint32_t SectionAlign = 0x1000, FileAlign = 0x200, HeaderBytes = 0x400;
// Rounds v up to a multiple of a, which must be a power of two: Align(0x401, 0x200) is 0x600, and
// 0x400 stays 0x400.
constexpr std::uint32_t Align(std::uint32_t v, std::uint32_t a) { return (v + a - 1) & ~(a - 1); }

// Encodes native records into the data section with the walk the reader uses.
class Encoder final : public DataRecordIo {
public:
    explicit Encoder(PeLayout& layout) : layout_(layout) {}

    // The RVA of the records, written once per (address, kind, count, context).
    std::uint32_t Add(const void* native, DataKind kind, std::uint32_t count, std::uint32_t context) {
        const Key key{native, kind, count, context};
        if (auto it = written_.find(key); it != written_.end()) return it->second;
        const std::uint32_t fileSize = DataKindFileSize(kind, context);
        const std::size_t nativeSize = DataKindNativeSize(kind, context);
        // A mismatch adds no bytes but sets error_, so the 0 returned here never reaches a
        // finished library: EncodeRecords fails at the end.
        if (!FormMatches(native, kind, count, nativeSize)) return 0;
        const std::uint32_t at = Align(static_cast<std::uint32_t>(layout_.data.size()), 4);
        // Space for the whole array is reserved before its first record is walked, so nested
        // records land after it and the array stays contiguous. With 10 bytes present and two
        // 16-byte records, it starts at 12 and the data grows to 44.
        layout_.data.resize(at + std::size_t{fileSize} * count, 0);
        const std::uint32_t rva = DataRva + at;
        // Entered before the walk, so a record that leads back to itself under the same key gets
        // this address instead of recursing without end.
        written_[key] = rva;
        const std::uint32_t savedBase = base_;
        for (std::uint32_t i = 0; i < count; ++i) {
            base_ = at + i * fileSize;
            // The walk takes a mutable pointer, but Scalar and Pointer in this class only read the
            // native fields.
            DataRecordWalk(*this, kind, context,
                           const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(native)) + i * nativeSize);
        }
        base_ = savedBase;
        return rva;
    }

    // The offset is relative to the record being walked. Bytes are copied in host order, and a
    // write that would pass the end of the data is dropped.
    void Scalar(std::uint32_t at, void* field, unsigned bytes) override {
        if (std::size_t{base_} + at + bytes > layout_.data.size()) return;
        std::memcpy(layout_.data.data() + base_ + at, field, bytes);
    }

    // Writes the target records first, then the 32-bit address that refers to them. For a field at
    // 0x10 of a record at data offset 0x40, with its target at 0x80, the word is ImageBase +
    // DataRva + 0x80 and the relocation is DataRva + 0x50. A null pointer or zero count gives a
    // zero word and returns 0.
    std::uint32_t Pointer(std::uint32_t at, void** field, DataKind kind, std::uint32_t count,
                          std::uint32_t context) override {
        std::uint32_t word = 0;
        if (*field && count == 0 && DataKindMeasured(kind)) {
            // A zero count for a measured kind means the length has to be found from the data. If
            // none is found, the field is written as null and the error makes the whole encoding
            // fail.
            count = DataKindMeasure(kind, context, *field, 1u << 22, true);
            if (count == 0 && error_.empty()) error_ = std::string("a ") + DataKindName(kind) + " without its end";
        }
        if (*field && count != 0) {
            const std::uint32_t savedBase = base_;
            const std::uint32_t rva = Add(*field, kind, count, context);
            base_ = savedBase;
            word = ImageBase + rva;
            // The loader adjusts every listed word when the DLL is not at its preferred base, so
            // null fields must stay off the list or they would stop being null.
            layout_.relocations.push_back(DataRva + base_ + at);
        } else {
            count = 0;
        }
        Scalar(at, &word, 4);
        return count;
    }

    bool Encoding() const override { return true; }
    const std::string& error() const { return error_; }

private:
    // A tree's nodes hold the model form their kind says: a node of another
    // form would be written as a record of a layout it does not have.
    bool FormMatches(const void* native, DataKind kind, std::uint32_t count, std::size_t nativeSize) {
        // Looks only at the nodes of this array, not at their children. Nodes without a model
        // pass, and chunk and GC trees share one form, so they are not told apart here.
        if (kind != DataKind::ChunkObject && kind != DataKind::BasicObject && kind != DataKind::GcObject) return true;
        const KwModelForm form = kind == DataKind::BasicObject ? KwModelForm::Basic : KwModelForm::ChunkOrGc;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto* node = reinterpret_cast<const KwObject*>(static_cast<const std::uint8_t*>(native) + i * nativeSize);
            if (node->model && node->form != form) {
                if (error_.empty()) error_ = std::string("a node of another model form in a ") + DataKindName(kind);
                return false;
            }
        }
        return true;
    }

    using Key = std::tuple<const void*, DataKind, std::uint32_t, std::uint32_t>;
    PeLayout& layout_;
    // The address alone is not enough as a key, since a structure and its first member share one.
    std::map<Key, std::uint32_t> written_;
    // Offset in the data of the record being walked; an offset stays valid when the vector
    // reallocates, where a pointer would not.
    std::uint32_t base_ = 0;
    // Holds the first failure only; encoding carries on after it.
    std::string error_;
};

// The caller must have sized the buffer to cover the bytes written.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { WriteLe16(b.data() + at, v); }
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { WriteLe32(b.data() + at, v); }

} // namespace

// Keeps only the record's pointer; the contents are read in EncodeRecords, so the record must
// still exist and be filled in by then.
Exported::Exported(const char* name, const void* record, DataKind kind, std::uint32_t count, std::uint32_t context) {
    Exports().push_back({name, record, kind, count, context});
}

const std::vector<Export>& SampleExports() { return Exports(); }

// One encoder serves all exports, so records they share under the same key are written once. On
// failure the layout may be left partly filled.
bool EncodeRecords(const std::vector<Export>& exports, PeLayout* layout, std::string* error) {
    Encoder encoder(*layout);
    for (const Export& e : exports) {
        std::uint32_t count = e.count;
        if (count == 0 && DataKindMeasured(e.kind)) count = DataKindMeasure(e.kind, e.context, e.record, 1u << 22, true);
        if (count == 0 || !e.record) {
            if (error) *error = "\"" + e.name + "\" holds no records";
            return false;
        }
        layout->exports.emplace_back(e.name, encoder.Add(e.record, e.kind, count, e.context));
    }
    if (!encoder.error().empty()) {
        if (error) *error = encoder.error();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> WritePe(const PeLayout& layout, PeWritten* written) {
    // The export section: directory, address table, name table, ordinals, names.
    std::vector<std::pair<std::string, std::uint32_t>> exports = layout.exports;
    // The loader finds exports by binary search, so the name table has to be in ascending order.
    std::sort(exports.begin(), exports.end());
    const std::uint32_t dataRaw = Align(std::max<std::uint32_t>(static_cast<std::uint32_t>(layout.data.size()), 4), FileAlign);
    // Addresses advance in SectionAlign steps: 0x1234 data bytes take 0x1400 in the file, and the
    // exports start at DataRva + 0x2000.
    const std::uint32_t exportRva = DataRva + Align(dataRaw, SectionAlign);
    const std::uint32_t n = static_cast<std::uint32_t>(exports.size());
    // The export directory itself takes 40 bytes. Two exports put the addresses at 40, the names
    // at 48, the ordinals at 56 and the DLL name at 60.
    const std::uint32_t functionsAt = 40, namesAt = functionsAt + 4 * n, ordinalsAt = namesAt + 4 * n;
    const std::uint32_t dllNameAt = ordinalsAt + 2 * n;
    static const char DllName[] = "Data_DLL.dll";
    std::vector<std::uint8_t> edata(dllNameAt + sizeof DllName, 0);
    std::memcpy(edata.data() + dllNameAt, DllName, sizeof DllName);
    Put32(edata, 12, exportRva + dllNameAt);
    // The ordinal base is 1, while the ordinal table below holds indices from 0.
    Put32(edata, 16, 1);
    Put32(edata, 20, n);
    Put32(edata, 24, n);
    Put32(edata, 28, exportRva + functionsAt);
    Put32(edata, 32, exportRva + namesAt);
    Put32(edata, 36, exportRva + ordinalsAt);
    for (std::uint32_t i = 0; i < n; ++i) {
        Put32(edata, functionsAt + 4 * i, exports[i].second);
        // The string is appended just below, so the current size is where it will start.
        Put32(edata, namesAt + 4 * i, exportRva + static_cast<std::uint32_t>(edata.size()));
        Put16(edata, ordinalsAt + 2 * i, static_cast<std::uint16_t>(i));
        edata.insert(edata.end(), exports[i].first.begin(), exports[i].first.end());
        edata.push_back(0);
    }
    const std::uint32_t edataRaw = Align(static_cast<std::uint32_t>(edata.size()), FileAlign);

    // The relocation section: one block per 4 KiB page, padded to a word.
    std::vector<std::uint32_t> relocations = layout.relocations;
    // Sorting brings the entries of a page together, which the single pass below needs to make one
    // block per page.
    std::sort(relocations.begin(), relocations.end());
    std::vector<std::uint8_t> reloc;
    for (std::size_t i = 0; i < relocations.size();) {
        const std::uint32_t page = relocations[i] & ~0xFFFu;
        const std::size_t start = reloc.size();
        reloc.resize(start + 8);
        Put32(reloc, start, page);
        for (; i < relocations.size() && (relocations[i] & ~0xFFFu) == page; ++i) {
            reloc.resize(reloc.size() + 2);
            // The type fills the top 4 bits and the offset in the page the low 12: 0x2014 becomes
            // entry 0x3014 under page 0x2000.
            Put16(reloc, reloc.size() - 2, static_cast<std::uint16_t>(Runix::Base::kPeRelocHighLow << 12 | (relocations[i] & 0xFFFu)));
        }
        // The zero filler is an entry the loader skips. Three entries make 14 bytes, padded to 16,
        // and the block size written next includes the padding.
        if ((reloc.size() - start) % 4) reloc.resize(reloc.size() + 2, 0);
        Put32(reloc, start + 4, static_cast<std::uint32_t>(reloc.size() - start));
    }
    const std::uint32_t relocRva = exportRva + Align(edataRaw, SectionAlign);
    const std::uint32_t relocRaw = Align(std::max<std::uint32_t>(static_cast<std::uint32_t>(reloc.size()), 4), FileAlign);
    const std::uint32_t imageSize = relocRva + Align(relocRaw, SectionAlign);

    const std::uint32_t dataOffset = HeaderBytes, edataOffset = dataOffset + dataRaw, relocOffset = edataOffset + edataRaw;
    std::vector<std::uint8_t> file(relocOffset + relocRaw, 0);
    file[0] = 'M';
    file[1] = 'Z';
    const std::uint32_t pe = 0x40;
    Put32(file, 0x3C, pe);
    std::memcpy(file.data() + pe, "PE\0\0", 4);
    Put16(file, pe + 4, Runix::Base::kPeMachineI386);
    Put16(file, pe + 6, 3);
    // The optional header's size: 96 bytes of fields and 16 directories of 8 bytes.
    Put16(file, pe + 20, 224);
    Put16(file, pe + 22, 0x2102); // a 32-bit DLL
    const std::uint32_t opt = pe + 24;
    Put16(file, opt, Runix::Base::kPeMagic32);
    Put32(file, opt + 28, ImageBase);
    Put32(file, opt + 32, SectionAlign);
    Put32(file, opt + 36, FileAlign);
    Put16(file, opt + 40, 4);  // operating system version
    Put16(file, opt + 48, 4);  // subsystem version
    Put32(file, opt + 56, imageSize);
    Put32(file, opt + 60, HeaderBytes);
    Put16(file, opt + 68, 2);  // Windows GUI
    Put32(file, opt + 92, 16);
    Put32(file, opt + 96 + 8 * Runix::Base::kPeDirectoryExport, exportRva);
    Put32(file, opt + 100 + 8 * Runix::Base::kPeDirectoryExport, static_cast<std::uint32_t>(edata.size()));
    // With no relocations the directory stays zero, though a small .reloc section is still
    // written.
    if (!reloc.empty()) {
        Put32(file, opt + 96 + 8 * Runix::Base::kPeDirectoryBaseReloc, relocRva);
        Put32(file, opt + 100 + 8 * Runix::Base::kPeDirectoryBaseReloc, static_cast<std::uint32_t>(reloc.size()));
    }
    const std::uint32_t table = opt + 224;
    struct Section {
        const char* name;
        std::uint32_t virtualSize, rva, rawSize, offset, characteristics;
    };
    // .data is readable and writable, .edata is read-only, and .reloc may be discarded after
    // loading.
    const Section sections[3] = {
        {".data", std::max<std::uint32_t>(static_cast<std::uint32_t>(layout.data.size()), 4), DataRva, dataRaw, dataOffset, 0xC0000040u},
        {".edata", static_cast<std::uint32_t>(edata.size()), exportRva, edataRaw, edataOffset, 0x40000040u},
        {".reloc", std::max<std::uint32_t>(static_cast<std::uint32_t>(reloc.size()), 4), relocRva, relocRaw, relocOffset, 0x42000040u}};
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t at = table + 40 * i;
        std::memcpy(file.data() + at, sections[i].name, std::strlen(sections[i].name));
        Put32(file, at + 8, sections[i].virtualSize);
        Put32(file, at + 12, sections[i].rva);
        Put32(file, at + 16, sections[i].rawSize);
        Put32(file, at + 20, sections[i].offset);
        Put32(file, at + 36, sections[i].characteristics);
    }
    std::copy(layout.data.begin(), layout.data.end(), file.begin() + dataOffset);
    std::copy(edata.begin(), edata.end(), file.begin() + edataOffset);
    std::copy(reloc.begin(), reloc.end(), file.begin() + relocOffset);
    if (written) *written = {pe, table, dataOffset, edataOffset, relocOffset};
    return file;
}

// Encoding finishes before the file is opened, so a failed encoding leaves an existing file as it
// was.
bool WriteLibrary(const std::vector<Export>& exports, const std::string& path) {
    PeLayout layout;
    std::string error;
    if (!EncodeRecords(exports, &layout, &error)) {
        std::fprintf(stderr, "data library: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::uint8_t> file = WritePe(layout);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "data library: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write; its own failure,
    // such as a failed flush, counts too.
    return std::fclose(out) == 0 && ok;
}

} // namespace datalib
