#pragma once
// .pak archives: a preamble, a directory of named entries and the entries'
// bytes one after the other.
//
//   offset 0   order mark (1: words in this machine's order; else reversed)
//   offset 1   32-byte tag, zero padded ("pak"; never compared)
//   offset 33  reserved word
//   offset 37  five header words: file count, total size, total stored size, 0, 0
//   offset 57  entry count N, then N records {u32 name length, name,
//              u32 source length, source path, u32 size, u32 stored size}
//   then       every entry's stored bytes, in entry order
//
// Names are found case-blind with either separator (see PakData::Find).
// Reading is bounded by the image: a damaged archive gives one diagnostic and
// an empty directory, never a read past its end. An entry whose size is larger
// than its stored size is left out with one diagnostic, so `size` bytes at
// `data` are always there for every entry handed out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runix/base/MappedFile.h"

namespace Runix::Resource {

struct PakEntry {
    std::string name;
    std::string sourcePath;
    std::uint32_t size = 0;
    std::uint32_t storedSize = 0;
    // The entry's bytes inside its PakData (null when it has none): at least
    // `size` of them, valid only while that PakData lives.
    const std::uint8_t* data = nullptr;
};

// A byte transform over a whole archive image (none is used by the game).
class PakTransform {
public:
    virtual ~PakTransform() = default;
    // True when it produced an output; the output stays valid until ReleaseOutput.
    virtual bool Apply(const std::uint8_t** out, std::uint32_t* outSize, const std::uint8_t* in,
                       std::uint32_t inSize) = 0;
    virtual void ReleaseOutput() = 0;
};

class ArchiveData {
public:
    virtual ~ArchiveData() = default;
    virtual std::uint32_t FileCount() const = 0;
    virtual std::uint32_t TotalSize() const = 0;
    virtual std::uint32_t StoredSize() const = 0;
    virtual std::uint32_t Reserved() const = 0;
    virtual bool Find(const char* name, PakEntry& out) const = 0;
    virtual std::size_t ListEntries(std::vector<PakEntry>& list) const = 0;
};

class PakData : public ArchiveData {
public:
    PakData() = default;
    ~PakData() override = default;
    PakData(const PakData&) = delete;
    PakData& operator=(const PakData&) = delete;

    std::uint32_t FileCount() const override { return header_[0]; }
    std::uint32_t TotalSize() const override { return header_[1]; }
    std::uint32_t StoredSize() const override { return header_[2]; }
    std::uint32_t Reserved() const override { return header_[3]; }
    // Key: the name lower-cased, '/' and '\' made '\', runs of separators made
    // one. Found in the name map, or else (one leading separator dropped) as an
    // entry's source path. The later of two same-named entries wins.
    bool Find(const char* name, PakEntry& out) const override;
    std::size_t ListEntries(std::vector<PakEntry>& list) const override;

    // Reads an archive image. False (directory left empty, one diagnostic
    // naming `origin`) when the image is damaged.
    bool ReadImage(const std::uint8_t* image, std::size_t size, const char* origin);
    // The same, keeping the file's mapped image: its entries are read in place
    // rather than copied out.
    bool ReadImage(std::unique_ptr<Runix::Base::MappedFile> image, const char* origin);
    // Adds bytes as a new entry (name and source path are normalised).
    void AddEntry(const std::string& storedName, const std::string& path, const std::uint8_t* bytes,
                  std::uint32_t size);
    // The archive image of this directory, as Save writes it.
    std::vector<std::uint8_t> BuildImage() const;
    const std::vector<PakEntry>& Entries() const { return entries_; }
    void Clear();

private:
    struct Block {
        std::uint32_t size = 0;
        std::unique_ptr<std::uint8_t[]> bytes;
    };
    bool ReadImageBytes(const std::uint8_t* image, std::size_t size, const char* origin, bool copyEntries);

    // The image whose bytes the entries read in place point into (if any).
    std::unique_ptr<Runix::Base::MappedFile> image_;
    std::vector<Block> blocks_;
    std::map<std::string, PakEntry> nameMap_;
    std::uint32_t header_[5] = {0, 0, 0, 0, 0};
    std::vector<PakEntry> entries_;
};

class Archive {
public:
    virtual ~Archive() = default;
    virtual ArchiveData* OpenMemory(const void* image, std::int64_t size) = 0;
    virtual ArchiveData* OpenFile(const char* path) = 0;
    virtual void Release(ArchiveData* data) = 0;
    virtual void AddFile(const char* path) = 0;
    virtual void AddDirectory(const char* folder, int flags) = 0;
    virtual void AddFiles(const char* const* paths, int count) = 0;
    virtual void Save(const char* path) = 0;
    virtual void Extract(const char* folder) = 0;
    virtual void AddTransform(PakTransform* transform) = 0;
    virtual void RemoveLastTransform() = 0;
    virtual std::size_t TransformCount() const = 0;
};

class PakArchive : public Archive {
public:
    // AddDirectory flags.
    static constexpr int kAddHidden = 1;
    static constexpr int kAddRecursive = 2;

    static PakArchive* Create();
    PakArchive() = default;
    ~PakArchive() override = default;
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;

    // Null for a null image or a count below 1; else the new current directory.
    PakData* OpenMemory(const void* image, std::int64_t size) override;
    // Null for a null or empty path; else the new current directory, empty
    // when the file cannot be read or is damaged.
    PakData* OpenFile(const char* path) override;
    // Destroys the directory when it is the current one; anything else is ignored.
    void Release(ArchiveData* data) override;
    void AddFile(const char* path) override;
    void AddDirectory(const char* folder, int flags) override;
    void AddFiles(const char* const* paths, int count) override;
    // Writes the current directory (whole, through a temporary file).
    void Save(const char* path) override;
    // Writes each entry below the folder under its source path. Absolute
    // source paths and paths with a ".." component are refused (skipped with a
    // diagnostic): an archive never writes outside the folder.
    void Extract(const char* folder) override;
    void AddTransform(PakTransform* transform) override;
    void RemoveLastTransform() override;
    std::size_t TransformCount() const override { return transforms_.size(); }

    PakData* Current() const { return current_.get(); }

private:
    PakData* EnsureCurrent();
    // Runs the transform chain; false when no transform produced output (the
    // input is then the result). The caller releases the last transform's output.
    bool RunTransforms(const std::uint8_t* in, std::uint32_t inSize, const std::uint8_t** out,
                       std::uint32_t* outSize);
    void ReleaseLastOutput();

    std::unique_ptr<PakData> current_;
    std::vector<PakTransform*> transforms_;  // not owned
    PakTransform* lastOutputOwner_ = nullptr;
};

// Attribute bits of a path: 1 archive (a file), 2 folder, 4 hidden, 8 normal,
// 16 read-only; -1 for an empty path or one that does not exist.
int FileAttributeFlags(const std::string& path);
// Creates every missing folder on the way to `path` (not `path` itself).
void MakeDirectories(const std::string& path);
// True when a name stored in an archive may be used below a folder: not
// absolute (no leading separator, no drive letter) and no ".." component.
bool IsSafeRelativeName(const std::string& name);

} // namespace Runix::Resource
