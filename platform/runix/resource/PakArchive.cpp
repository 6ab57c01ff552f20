/*
 * Reads, builds, saves and unpacks archives made of a preamble, a directory of entries and then
 * the entries' bytes. PakArchive holds at most one current PakData: opening replaces it, adding
 * files creates or extends it, and Save and Extract write from it. Image bytes pass through the
 * listed transforms in order, and the last output has to be released after its bytes are used. An
 * entry's data points into a block owned by PakData or into the mapped file it keeps, so it dies
 * when that PakData is cleared or destroyed.
 */
#include "platform/runix/resource/PakArchive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "platform/runix/base/FileLoader.h"
#include "platform/runix/base/Log.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/base/PathResolver.h"

namespace Runix::Resource {

namespace {

using Runix::Base::NormalizePath;

// Preamble: order mark, 32-byte tag, reserved word, five header words, count.
constexpr std::size_t kPakPreambleBytes = 1 + 32 + 4 + 20 + 4;
// Smallest entry record: four length and size words with empty texts.
constexpr std::size_t kPakMinEntryBytes = 16;

// Folds only ASCII A to Z and leaves other bytes alone, so the result does not depend on the
// locale and multi-byte characters stay whole.
std::string PakLower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads the image field by field; every read is checked against its end.
class PakImageReader {
public:
    PakImageReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void SetReverse(bool reverse) { reverse_ = reverse; }
    std::size_t Left() const { return size_ - pos_; }

    bool Byte(std::uint8_t* value) {
        if (Left() < 1) return false;
        *value = data_[pos_++];
        return true;
    }
    // Words are written in the writer's order: little-endian on this
    // machine, so a foreign order mark means big-endian words.
    bool Word(std::uint32_t* value) {
        if (Left() < 4) return false;
        // With the reverse flag off, the bytes 02 01 00 00 give 0x00000102, which is 258; with it
        // on, 00 00 01 02 gives the same value.
        const std::uint8_t* b = data_ + pos_;
        *value = reverse_ ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                          : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0]);
        pos_ += 4;
        return true;
    }
    bool Text(std::size_t length, std::string* out) {
        // The length comes from the image and may be close to 4 GiB. Comparing it with what is
        // left, rather than adding it to pos_, cannot overflow.
        if (Left() < length) return false;
        out->assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return true;
    }
    const std::uint8_t* Here() const { return data_ + pos_; }
    // The clamp keeps pos_ from passing size_. Left subtracts the two as unsigned numbers, so a
    // position past the end would turn into a huge remainder and defeat the other checks.
    void Skip(std::size_t n) { pos_ += std::min(n, Left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool reverse_ = false;
};

// Writes the lowest byte first whatever the machine's order: 0x00000102 becomes 02 01 00 00. This
// matches the order mark of 1 that BuildImage puts in front.
void PakPutWord(std::vector<std::uint8_t>* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PakPutText(std::vector<std::uint8_t>* out, const std::string& text) {
    PakPutWord(out, static_cast<std::uint32_t>(text.size()));
    out->insert(out->end(), text.begin(), text.end());
}

// Writes bytes whole through a temporary file and a rename, so an interrupted
// write never leaves half a file under the name.
bool PakWriteWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    return Runix::Base::WriteFileAtomic(path, bytes, size);
}

bool PakIsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

struct PakDirectoryNode {
    std::string path;                // normalised, '\' separators
    std::vector<std::string> files;  // names, sorted
    std::vector<PakDirectoryNode> folders;
};

// Fills node with the folder's files and subfolders. Both lists are sorted, because a directory
// iterator gives no fixed order and the same tree should yield its entries in the same sequence.
void PakScanFolder(PakDirectoryNode* node, int depth) {
    const std::string host = Runix::Base::ResolvePath(node->path);
    std::error_code ec;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // Errors arrive in ec instead of being thrown. A folder that cannot be opened gives no items,
    // and a failure midway ends the loop with the items found so far.
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string item = it->path().filename().string();
        if (item == "." || item == "..") continue;
        // Linked folders are not followed: a link back up the tree would
        // otherwise be scanned again and again.
        std::error_code itemError;
        if (it->is_symlink(itemError)) {
            // The type test looks through the link, so a link to a regular file is taken as a
            // file, while links to folders and broken links are dropped.
            if (it->is_regular_file(itemError)) files.push_back(item);
        } else if (it->is_directory(itemError)) {
            folders.push_back(item);
        } else {
            files.push_back(item);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    node->files = std::move(files);
    // A folder at depth 64 still reports its own files, but its subfolders are not entered, which
    // bounds the recursion.
    if (depth >= 64) return;
    for (const std::string& folder : folders) {
        PakDirectoryNode child;
        child.path = NormalizePath(node->path + "\\" + folder);
        PakScanFolder(&child, depth + 1);
        node->folders.push_back(std::move(child));
    }
}

} // namespace

// ---- PakData ------------------------------------------------------------------------------

bool PakData::Find(const char* name, PakEntry& out) const {
    // Looks up the lowered, normalised name in the map first, then falls back to a linear scan
    // over source paths. On failure, out is left as it was.
    if (!name) return false;
    std::string key = NormalizePath(PakLower(name));
    const auto found = nameMap_.find(key);
    if (found != nameMap_.end()) {
        out = found->second;
        return true;
    }
    // Source paths are compared without a leading separator on the key, so a key of \data\a.png is
    // looked for as data\a.png.
    if (!key.empty() && key[0] == '\\') key.erase(0, 1);
    for (const auto& [entryName, entry] : nameMap_) {
        if (entry.sourcePath == key) {
            out = entry;
            return true;
        }
    }
    return false;
}

// Appends to the list without emptying it and returns its whole length: a list that held 3 entries
// and gains 2 gives 5.
std::size_t PakData::ListEntries(std::vector<PakEntry>& list) const {
    list.insert(list.end(), entries_.begin(), entries_.end());
    return list.size();
}

// Frees the memory that entry data points to, so copies of entries handed out earlier by Find or
// ListEntries must not have their data read afterwards.
void PakData::Clear() {
    blocks_.clear();
    image_.reset();
    nameMap_.clear();
    entries_.clear();
    std::fill(std::begin(header_), std::end(header_), 0u);
}

// Copies the entry bytes, so the caller may free the image after the call. The image must not lie
// in this object's own blocks, since Clear frees those before reading starts.
bool PakData::ReadImage(const std::uint8_t* image, std::size_t size, const char* origin) {
    Clear();
    return ReadImageBytes(image, size, origin, true);
}

bool PakData::ReadImage(std::unique_ptr<Runix::Base::MappedFile> image, const char* origin) {
    Clear();
    if (!image) return ReadImageBytes(nullptr, 0, origin, false);
    // The mapping moves into the member before reading because the entries will point straight
    // into it. If reading fails, no entry was kept, so it can be dropped again.
    image_ = std::move(image);
    const bool read = ReadImageBytes(image_->Data(), image_->Size(), origin, false);
    if (!read) image_.reset();
    return read;
}

// Works in two phases: the directory is parsed into local variables and checked against the image
// size, and only then are members filled. A damaged image therefore leaves the object as empty as
// the callers' Clear made it.
bool PakData::ReadImageBytes(const std::uint8_t* image, std::size_t size, const char* origin, bool copyEntries) {
    const char* what = nullptr;
    std::uint32_t header[5] = {0, 0, 0, 0, 0};
    std::vector<PakEntry> entries;
    std::uint32_t count = 0;
    PakImageReader reader(image, size);
    std::uint8_t mark = 0;
    std::string tag;
    std::uint32_t reserved = 0;
    // The preamble is 1 + 32 + 4 + 20 + 4 = 61 bytes. With this check passed, the fixed reads
    // below cannot run short, which is why their results are ignored.
    if (!image || size < kPakPreambleBytes) {
        what = "too short for the archive header";
    } else {
        reader.Byte(&mark);
        // Has to come before the first Word call, since it decides how the words after it are
        // decoded.
        reader.SetReverse(mark != 1);
        reader.Text(32, &tag);  // not compared with anything
        reader.Word(&reserved);
        for (std::uint32_t& word : header) reader.Word(&word);
        // If 100 bytes are left after the count, at most 100 / 16 = 6 records fit, so a count of 7
        // is refused.
        reader.Word(&count);
        // Every record takes at least 16 bytes: a count the rest of the image
        // cannot hold is damage, found before any memory is reserved for it.
        if (count > reader.Left() / kPakMinEntryBytes) what = "entry count larger than the archive";
    }
    if (!what) {
        entries.reserve(count);
        for (std::uint32_t i = 0; i < count && !what; ++i) {
            PakEntry entry;
            std::uint32_t length = 0;
            // The short-circuit order is the record layout: name length, name, path length, path,
            // size, stored size. One variable serves both lengths because each is used up by its
            // text before the next is read.
            if (!reader.Word(&length) || !reader.Text(length, &entry.name) || !reader.Word(&length) ||
                !reader.Text(length, &entry.sourcePath) || !reader.Word(&entry.size) ||
                !reader.Word(&entry.storedSize)) {
                what = "directory runs past the end";
                break;
            }
            entries.push_back(std::move(entry));
        }
    }
    if (!what) {
        // Summed in 64 bits: two entries storing 0x80000000 bytes each would add up to 0 in 32
        // bits and pass the check.
        std::uint64_t payload = 0;
        for (const PakEntry& entry : entries) payload += entry.storedSize;
        if (payload > reader.Left()) what = "entry data runs past the end";
    }
    if (what) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                   "damaged archive %s: %s; read as empty", origin ? origin : "(memory)", what);
        return false;
    }

    std::copy(std::begin(header), std::end(header), std::begin(header_));
    blocks_.reserve(entries.size());
    entries_.reserve(entries.size());
    for (PakEntry& entry : entries) {
        // Every reader takes `size` bytes from `data`: an entry that records
        // more than it stores would send them past its block. It is refused
        // (its stored bytes skipped); the rest of the archive stays readable.
        if (entry.size > entry.storedSize) {
            Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                       "damaged archive %s: entry \"%s\" records %u bytes but stores %u; left out",
                                       origin ? origin : "(memory)", entry.name.c_str(), entry.size,
                                       entry.storedSize);
            reader.Skip(entry.storedSize);
            continue;
        }
        if (!copyEntries) {
            // Read in place: the kept image lives as long as the directory.
            entry.data = entry.storedSize > 0 ? reader.Here() : nullptr;
            // Payloads lie back to back in directory order, so the position must advance by the
            // stored size for the next entry to find its own bytes.
            reader.Skip(entry.storedSize);
        } else {
            Block block;
            block.size = entry.storedSize;
            // An empty entry gets no allocation and a null data pointer, as in the mapped case.
            if (entry.storedSize > 0) {
                block.bytes.reset(new std::uint8_t[entry.storedSize]);
                std::memcpy(block.bytes.get(), reader.Here(), entry.storedSize);
                reader.Skip(entry.storedSize);
            }
            entry.data = block.bytes.get();
            // Moving the block hands over its heap buffer without relocating it, so the pointer
            // just stored in the entry stays valid.
            blocks_.push_back(std::move(block));
        }
        // When a name occurs twice, the later entry replaces the earlier one in the map, while
        // entries_ keeps both.
        nameMap_[entry.name] = entry;
        entries_.push_back(std::move(entry));
    }
    return true;
}

// Copies the bytes, so the caller's buffer may go away afterwards; with size 0 they are not
// touched. Both names are lowered and normalised the same way Find treats its key, so that lookups
// match.
void PakData::AddEntry(const std::string& storedName, const std::string& path, const std::uint8_t* bytes,
                       std::uint32_t size) {
    Block block;
    block.size = size;
    if (size > 0) {
        block.bytes.reset(new std::uint8_t[size]);
        std::memcpy(block.bytes.get(), bytes, size);
    }
    PakEntry entry;
    entry.name = NormalizePath(PakLower(storedName));
    entry.sourcePath = NormalizePath(PakLower(path));
    entry.size = size;
    entry.storedSize = size;
    entry.data = block.bytes.get();
    blocks_.push_back(std::move(block));
    entries_.push_back(entry);
    // Keeps running totals in the first three words: adding files of 10 and 5 bytes to empty data
    // gives 2, 15 and 15. The last two words are not changed here.
    header_[0] += 1;
    header_[1] += size;
    header_[2] += size;
    // The move takes place inside the assignment, after entry.name has served as the key, so the
    // key is still intact.
    nameMap_[entry.name] = std::move(entry);
}

std::vector<std::uint8_t> PakData::BuildImage() const {
    // The total only sizes the reservation. One added file of 10 bytes with the name and path
    // a.txt needs 61 + 16 + 5 + 5 + 10 = 97 bytes.
    std::size_t total = kPakPreambleBytes;
    for (const PakEntry& entry : entries_) total += kPakMinEntryBytes + entry.name.size() + entry.sourcePath.size();
    for (const Block& block : blocks_) total += block.size;
    std::vector<std::uint8_t> out;
    out.reserve(total);
    out.push_back(1);
    // The tag: "pak" padded with zero bytes to 32.
    static constexpr char kTag[] = "pak";
    out.resize(out.size() + 32, 0);
    // Byte 0 is the order mark, so the tag starts at 1. Subtracting 1 drops the literal's
    // terminator, and the zeros behind the three letters come from the resize.
    std::memcpy(out.data() + 1, kTag, sizeof kTag - 1);
    PakPutWord(&out, 0);
    for (std::uint32_t word : header_) PakPutWord(&out, word);
    PakPutWord(&out, static_cast<std::uint32_t>(entries_.size()));
    for (const PakEntry& entry : entries_) {
        PakPutText(&out, entry.name);
        PakPutText(&out, entry.sourcePath);
        PakPutWord(&out, entry.size);
        PakPutWord(&out, entry.storedSize);
    }
    for (const Block& block : blocks_) {
        if (block.size > 0) out.insert(out.end(), block.bytes.get(), block.bytes.get() + block.size);
    }
    return out;
}

// ---- PakArchive -----------------------------------------------------------------------------

PakArchive* PakArchive::Create() { return new (std::nothrow) PakArchive(); }

// Lets files be added without opening an archive first: the first one added creates the data.
PakData* PakArchive::EnsureCurrent() {
    if (!current_) current_ = std::make_unique<PakData>();
    return current_.get();
}

bool PakArchive::RunTransforms(const std::uint8_t* in, std::uint32_t inSize, const std::uint8_t** out,
                               std::uint32_t* outSize) {
    *out = in;
    *outSize = inSize;
    // Each transform gets the output of the last one that succeeded. If the second of three
    // declines, the third works on the first's output, which is released after the third has
    // produced its own. If none succeeds, out is still the input and the result is false.
    PakTransform* owner = nullptr;  // whose output the current bytes are
    for (PakTransform* transform : transforms_) {
        const std::uint8_t* produced = nullptr;
        std::uint32_t producedSize = 0;
        if (!transform->Apply(&produced, &producedSize, *out, *outSize)) continue;
        // The earlier output is released only once it is no longer needed.
        if (owner) owner->ReleaseOutput();
        owner = transform;
        *out = produced;
        *outSize = producedSize;
    }
    lastOutputOwner_ = owner;
    return owner != nullptr;
}

// Call this once the bytes from RunTransforms are no longer needed. It does nothing when no
// transform produced output.
void PakArchive::ReleaseLastOutput() {
    if (lastOutputOwner_) lastOutputOwner_->ReleaseOutput();
    lastOutputOwner_ = nullptr;
}

PakData* PakArchive::OpenMemory(const void* image, std::int64_t size) {
    // A null image or a size below 1 returns null and keeps the current archive. After this point
    // the old data is destroyed and the result is never null, so a damaged image shows up as data
    // without entries.
    if (!image || size <= 0) return nullptr;
    current_.reset();
    current_ = std::make_unique<PakData>();
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    if (transforms_.empty()) {
        current_->ReadImage(bytes, static_cast<std::size_t>(size), nullptr);
        return current_.get();
    }
    // Transforms take 32-bit sizes. Without this test an image of 4294967296 bytes would be cast
    // to a size of 0.
    if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::uint32_t>::max()) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                   "archive image of %lld bytes is too large; read as empty",
                                   static_cast<long long>(size));
        return current_.get();
    }
    const std::uint8_t* result = nullptr;
    std::uint32_t resultSize = 0;
    RunTransforms(bytes, static_cast<std::uint32_t>(size), &result, &resultSize);
    current_->ReadImage(result, resultSize, nullptr);
    // The output can go now because this ReadImage overload copied the entry bytes out of it.
    ReleaseLastOutput();
    return current_.get();
}

PakData* PakArchive::OpenFile(const char* path) {
    if (!path || !*path) return nullptr;
    current_.reset();
    current_ = std::make_unique<PakData>();
    if (transforms_.empty()) {
        // The archive's entries are megabyte pictures: they are read where the
        // file's bytes lie in the file cache, neither read into a buffer of
        // their own (each page of it faulted in afresh) nor copied out of it.
        auto mapped = std::make_unique<Runix::Base::MappedFile>();
        // If mapping fails, control falls through to the loader below, which reads the same path
        // into a buffer and copies the entries from it.
        if (mapped->Open(path)) {
            current_->ReadImage(std::move(mapped), path);
            return current_.get();
        }
    }
    Runix::Base::FileLoader loader;
    // A file that cannot be loaded still yields empty data; null is returned only for a missing or
    // empty path.
    if (!loader.Load(path)) return current_.get();
    if (transforms_.empty()) {
        current_->ReadImage(loader.Data(), loader.DataSize(), path);
        return current_.get();
    }
    if (loader.DataSize() > std::numeric_limits<std::uint32_t>::max()) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                   "archive %s is too large; read as empty", path);
        return current_.get();
    }
    const std::uint8_t* result = nullptr;
    std::uint32_t resultSize = 0;
    RunTransforms(loader.Data(), static_cast<std::uint32_t>(loader.DataSize()), &result, &resultSize);
    current_->ReadImage(result, resultSize, path);
    ReleaseLastOutput();
    return current_.get();
}

void PakArchive::Release(ArchiveData* data) {
    // Only the current data is owned here, so null or a pointer to anything else is ignored. After
    // a match the caller's pointer is dead.
    if (data && data == current_.get()) current_.reset();
}

namespace {

bool PakLoadFile(const std::string& path, Runix::Base::FileLoader* loader) {
    if (!loader->Load(path)) return false;
    // Sizes are stored in 32-bit words. This limit is what lets AddFile and AddDirectory narrow
    // the loaded size without losing bits.
    if (loader->DataSize() > std::numeric_limits<std::uint32_t>::max()) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                   "%s is too large for an archive entry", path.c_str());
        return false;
    }
    return true;
}

} // namespace

void PakArchive::AddFile(const char* path) {
    if (!path || !*path) return;
    const std::string storedName = Runix::Base::FileNameOf(path);
    if (storedName.empty()) return;
    Runix::Base::FileLoader loader;
    if (!PakLoadFile(path, &loader)) return;
    // Reached only after the file has loaded, so a failed first add does not create an empty
    // archive. The stored name is the bare file name, while the path is kept in full as the source
    // path.
    EnsureCurrent()->AddEntry(storedName, path, loader.Data(), static_cast<std::uint32_t>(loader.DataSize()));
}

void PakArchive::AddFiles(const char* const* paths, int count) {
    if (!paths || count < 1) return;
    // A file that cannot be loaded is passed over and the rest are still added.
    for (int i = 0; i < count; ++i) AddFile(paths[i]);
}

void PakArchive::AddDirectory(const char* folder, int flags) {
    if (!folder || !*folder) return;
    std::string root = NormalizePath(folder);
    // A trailing separator would make the last path part empty, and the cut below would then lose
    // the folder's own name. A lone separator is kept.
    if (root.size() > 1 && root.back() == '\\') root.pop_back();
    PakDirectoryNode tree;
    tree.path = root;
    PakScanFolder(&tree, 0);
    if (tree.files.empty() && tree.folders.empty()) return;

    // Names start with the scanned folder's own name: everything before it
    // (its parent and one separator) is the base that is cut off.
    const std::size_t slash = root.find_last_of('\\');
    const std::string base = slash == std::string::npos ? std::string() : root.substr(0, slash + 1);
    const bool takeHidden = (flags & kAddHidden) != 0;

    struct Walker {
        PakArchive* archive;
        const std::string& base;
        bool takeHidden;
        bool recursive;
        void Walk(const PakDirectoryNode& node) {
            for (const std::string& file : node.files) {
                const std::string full = NormalizePath(node.path + "/" + file);
                if (!takeHidden && PakIsHiddenName(file)) continue;
                // An empty base is found at position 0, so nothing is cut off in that case.
                const std::size_t at = node.path.find(base);
                if (at == std::string::npos) continue;
                const std::string storedName = node.path.substr(at + base.size()) + "/" + file;
                Runix::Base::FileLoader loader;
                if (!PakLoadFile(full, &loader)) continue;
                archive->EnsureCurrent()->AddEntry(storedName, full, loader.Data(),
                                                   static_cast<std::uint32_t>(loader.DataSize()));
            }
            if (!recursive) return;
            for (const PakDirectoryNode& child : node.folders) {
                // Skipping a hidden folder leaves out its whole subtree, including files whose own
                // names are not hidden.
                if (!takeHidden && PakIsHiddenName(Runix::Base::FileNameOf(child.path))) continue;
                Walk(child);
            }
        }
    };
    Walker walker{this, base, takeHidden, (flags & kAddRecursive) != 0};
    // The root's own name is not tested, so a folder starting with a dot is still added when it is
    // named directly.
    walker.Walk(tree);
}

void PakArchive::Save(const char* path) {
    if (!path || !*path || !current_) return;
    const std::vector<std::uint8_t> image = current_->BuildImage();
    bool written = false;
    if (transforms_.empty() || image.size() > std::numeric_limits<std::uint32_t>::max()) {
        written = PakWriteWhole(path, image.data(), image.size());
    } else {
        const std::uint8_t* result = nullptr;
        std::uint32_t resultSize = 0;
        // If no transform applies, the result points at the image itself, so the image has to stay
        // alive until the write is done.
        RunTransforms(image.data(), static_cast<std::uint32_t>(image.size()), &result, &resultSize);
        written = PakWriteWhole(path, result, resultSize);
        ReleaseLastOutput();
    }
    if (!written) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource", "cannot write archive %s", path);
    }
}

void PakArchive::Extract(const char* folder) {
    if (!folder || !*folder || !current_) return;
    for (const PakEntry& entry : current_->Entries()) {
        // The source path comes from the archive and decides where the file lands, so it is
        // checked before being joined to the folder. A refused entry does not stop the others.
        if (!IsSafeRelativeName(entry.sourcePath)) {
            Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                       "archive entry \"%s\" names a place outside the folder; not extracted",
                                       entry.sourcePath.c_str());
            continue;
        }
        const std::string path = NormalizePath(std::string(folder) + "\\" + entry.sourcePath);
        // Creates the folders above the file, not the file's own path, so the write that follows
        // has a place to go.
        MakeDirectories(path);
        PakWriteWhole(path, entry.data, entry.storedSize);
    }
}

void PakArchive::AddTransform(PakTransform* transform) {
    if (transform) transforms_.push_back(transform);
}

void PakArchive::RemoveLastTransform() {
    // Drops the pointer without deleting the transform.
    if (!transforms_.empty()) transforms_.pop_back();
}

// ---- Helpers ----------------------------------------------------------------------------------

int FileAttributeFlags(const std::string& path) {
    if (path.empty()) return -1;
    if (!Runix::Base::PathEntryExists(path)) return -1;
    const std::string host = Runix::Base::ResolvePath(path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(host, ec);
    if (ec) return -1;
    // The result adds up bits: 1 for anything but a folder, 2 for a folder, 4 for a hidden name,
    // 16 when the owner may not write. A read-only file named .cfg gives 1 + 4 + 16 = 21; failures
    // give -1.
    int flags = std::filesystem::is_directory(status) ? 2 : 1;
    std::string name = Runix::Base::FileNameOf(NormalizePath(path));
    // The names . and .. start with a dot but refer to folders by position, so they do not count
    // as hidden.
    if (PakIsHiddenName(name) && name != "." && name != "..") flags |= 4;
    if ((status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) flags |= 16;
    return flags;
}

void MakeDirectories(const std::string& path) {
    const std::string normal = NormalizePath(path);
    const std::size_t slash = normal.find_last_of('\\');
    if (slash == std::string::npos || slash == 0) return;
    Runix::Base::MakeDirectory(normal.substr(0, slash));
}

bool IsSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    // A colon in second place marks a drive such as c:, which would not be relative to the target
    // folder.
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    // Tests the name part by part. The bound includes name.size() so that an empty part after a
    // trailing separator is handled too; start then moves past the size and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        // The whole part has to equal two dots: ui\..\x is refused, while a..b and a part of three
        // dots pass.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace Runix::Resource
