// .pak archives: round trips through the builder and the archive's own
// writer, lookups by name, damaged images and safe extraction.
#include "platform/runix/resource/PakArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/runix/base/Path.h"
#include "tests/support/TestSupport.h"
#include "tools/pak/PakBuild.h"

namespace pak_archive_test {

using Runix::Resource::PakArchive;
using Runix::Resource::PakData;
using Runix::Resource::PakEntry;
using pakbuild::PakImageEntry;

// Takes storedSize, the bytes the archive really holds, not the recorded size, which may be
// smaller. An entry without data gives an empty string.
std::string EntryBytes(const PakEntry& e) {
    return e.data ? std::string(reinterpret_cast<const char*>(e.data), e.storedSize) : std::string();
}

// Five entries of 11, 4, 0, 5 and 6 bytes. They cover a name that differs from its source path,
// binary bytes with a leading zero, an empty file, and two entries sharing one name. The tests
// below rely on this order and change size fields in their own copies.
std::vector<PakImageEntry> SampleEntries() {
    return {
        {"folder\\pic.dds", "work\\folder\\pic.dds", "DDS picture", {}, {}},
        {"shader\\win32\\a.vsh", "shader\\win32\\a.vsh", std::string("\x00\x01\x02\xff", 4), {}, {}},
        {"empty.bin", "empty.bin", "", {}, {}},
        {"dup.txt", "first\\dup.txt", "first", {}, {}},
        {"dup.txt", "second\\dup.txt", "second", {}, {}},
    };
}

// Create hands over ownership, so the archive is deleted at the end of the test. The PakData
// pointers it returns are not owned by the tests.
std::unique_ptr<PakArchive> NewArchive() { return std::unique_ptr<PakArchive>(PakArchive::Create()); }

// Opens an image copied into a buffer of exactly its size, so that a read past
// it is caught by the sanitizer build; what the reader printed goes to *err.
PakData* OpenExactImage(PakArchive* archive, const std::string& image, std::string* err) {
    // Freed when the function returns, although callers read entry bytes after that; the opened
    // data must therefore not depend on this buffer.
    std::unique_ptr<char[]> exact(new char[image.size()]);
    std::memcpy(exact.get(), image.data(), image.size());
    // Capture surrounds the open call alone, so the tests can count the lines of that one read.
    testing::internal::CaptureStderr();
    PakData* data = archive->OpenMemory(exact.get(), static_cast<std::int64_t>(image.size()));
    *err = testing::internal::GetCapturedStderr();
    return data;
}

// The lookups every reading path must answer the same way.
void ExpectSampleDirectory(const PakData* data) {
    // An ASSERT leaves just the function it stands in, which has to return void; a calling test
    // goes on after a failure here.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FileCount(), 5u);
    // 26 bytes in all. Nothing is packed smaller, so the stored size is equal.
    EXPECT_EQ(data->TotalSize(), 11u + 4u + 0u + 5u + 6u);
    EXPECT_EQ(data->StoredSize(), data->TotalSize());
    EXPECT_EQ(data->Reserved(), 0u);

    // One lookup with its expected answer; bytes is read only when found is true.
    struct Lookup {
        const char* key;
        bool found;
        const char* bytes;
    };
    // Keys match without regard to case, and a run of mixed separators counts as one. Names are
    // tried as well as source paths, and a leading separator decides which can match:
    // "\work\folder\pic.dds" finds its entry by source path, while "\folder\pic.dds" finds
    // nothing.
    const Lookup lookups[] = {
        {"folder\\pic.dds", true, "DDS picture"},
        {"FOLDER/pic.DDS", true, "DDS picture"},
        {"folder//pic.dds", true, "DDS picture"},
        {"Folder\\\\/PIC.dds", true, "DDS picture"},
        // A leading separator misses the names; it may match a source path only.
        {"\\folder\\pic.dds", false, nullptr},
        {"\\work\\folder\\pic.dds", true, "DDS picture"},
        {"/WORK/Folder/Pic.dds", true, "DDS picture"},
        {"dup.txt", true, "second"},           // the later of two equal names
        {"\\second\\dup.txt", true, "second"},  // through its source path
        {"\\first\\dup.txt", false, nullptr},    // the shadowed entry is only listed
        {"empty.bin", true, ""},
        {"pic.dds", false, nullptr},
        {"", false, nullptr},
    };
    // The key is traced, so a failing row names itself.
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.key);
        PakEntry entry;
        EXPECT_EQ(data->Find(l.key, entry), l.found);
        if (l.found) {
            EXPECT_EQ(EntryBytes(entry), l.bytes);
        }
    }
    PakEntry none;
    // A null key is a miss, like the empty one above.
    EXPECT_FALSE(data->Find(nullptr, none));

    std::vector<PakEntry> list;
    // The list keeps the order of the image and includes the shadowed duplicate, which Find does
    // not return.
    EXPECT_EQ(data->ListEntries(list), 5u);
    EXPECT_EQ(list[3].sourcePath, "first\\dup.txt");
    EXPECT_EQ(list[4].sourcePath, "second\\dup.txt");
    EXPECT_EQ(list[2].storedSize, 0u);
    EXPECT_EQ(EntryBytes(list[1]), std::string("\x00\x01\x02\xff", 4));  // right after the empty one's place
}

TEST(PakArchive, BuilderImageReadsFromFileAndMemory) {
    odytest::TempDir dir;
    const std::string image = pakbuild::BuildPakImage(SampleEntries());
    // Spelled in mixed case, so that the lower-case path opened below has to go through the
    // resolver.
    const auto path = dir.path() / "Sample.PAK";
    ASSERT_TRUE(pakbuild::WriteFileAtomically(path, image));

    auto archive = NewArchive();
    ASSERT_NE(archive, nullptr);
    // Each result is checked before the next open on the same archive.
    ExpectSampleDirectory(archive->OpenFile(path.c_str()));
    // The resolver finds the file whatever the case and separators.
    const std::string windowsStyle = (dir.path() / "sample.pak").string();
    ExpectSampleDirectory(archive->OpenFile(windowsStyle.c_str()));
    ExpectSampleDirectory(archive->OpenMemory(image.data(), static_cast<std::int64_t>(image.size())));
}

// A file read in place (its entries point into the file's mapped image): an
// empty or cut file reads as empty with one diagnostic naming it, and a good
// file's entries stay readable while the next archive file is opened beside it.
TEST(PakArchive, FilesReadInPlaceAndDamagedFilesReadAsEmpty) {
    odytest::TempDir dir;
    const std::string good = pakbuild::BuildPakImage(SampleEntries());
    const auto goodPath = dir.path() / "good.pak";
    ASSERT_TRUE(pakbuild::WriteFileAtomically(goodPath, good));
    // Opened before the loop and checked after it, with two damaged files read in between through
    // other archives; its entries have to be readable still.
    auto keeper = NewArchive();
    const PakData* kept = keeper->OpenFile(goodPath.c_str());
    // The cut file ends at 60 bytes, one short of offset 61, where the first entry's name length
    // begins.
    for (const auto& [name, image] : {std::pair<std::string, std::string>{"empty.pak", ""},
                                      {"cut.pak", good.substr(0, 60)}}) {
        SCOPED_TRACE(name);
        const auto path = dir.path() / name;
        ASSERT_TRUE(pakbuild::WriteFileAtomically(path, image));
        auto archive = NewArchive();
        testing::internal::CaptureStderr();
        const PakData* data = archive->OpenFile(path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(data, nullptr);
        // Damage does not give a null pointer: the caller gets a directory with no entries.
        EXPECT_EQ(data->FileCount(), 0u);
        EXPECT_TRUE(data->Entries().empty());
        EXPECT_NE(err.find("damaged archive"), std::string::npos) << err;
        EXPECT_NE(err.find(name), std::string::npos) << err;
        // Each diagnostic is one line, so counting newlines counts diagnostics.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    ExpectSampleDirectory(kept);
}

TEST(PakArchive, ForeignByteOrderAndAnyTagReadTheSame) {
    pakbuild::PakImageOptions bigEndian;
    bigEndian.bigEndian = true;
    pakbuild::PakImageOptions longTag;
    // Fills the tag with 32 characters, so a reader looking for a terminator would run on into the
    // next field.
    longTag.tag = std::string(32, 'T');  // no terminating zero
    pakbuild::PakImageOptions otherTag;
    otherTag.tag = "not a pak";
    // The same directory is expected from all three, so the tag must not decide whether an image
    // is accepted, and the byte order has to be found from the image itself.
    for (const auto& options : {bigEndian, longTag, otherTag}) {
        const std::string image = pakbuild::BuildPakImage(SampleEntries(), options);
        auto archive = NewArchive();
        ExpectSampleDirectory(archive->OpenMemory(image.data(), static_cast<std::int64_t>(image.size())));
    }
}

TEST(PakArchive, BuildSaveAndReopen) {
    odytest::TempDir dir;
    const auto a = dir.write("Work/Tex/A.DDS", "alpha");
    const auto b = dir.write("Work/Tex/Sub/b.png", "bravo!");
    auto archive = NewArchive();
    archive->AddFile(a.c_str());
    const std::string missingPath = (dir.path() / "missing.bin").string();
    // One good path between two kinds of bad ones: the good one has to be added and the others
    // passed over.
    const char* const more[] = {b.c_str(), "", missingPath.c_str()};
    archive->AddFiles(more, 3);  // the empty and the missing path add nothing
    archive->AddFile(nullptr);
    PakData* built = archive->Current();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->FileCount(), 2u);
    // "alpha" has 5 bytes and "bravo!" 6.
    EXPECT_EQ(built->TotalSize(), 11u);
    EXPECT_EQ(built->StoredSize(), 11u);
    // Copies the entry records, but their data still points at bytes held for the archive, so the
    // archive has to stay alive until the comparisons below are done.
    const std::vector<PakEntry> entries = built->Entries();
    // A single added file is named by its last component in lower case; its folders survive in the
    // source path alone.
    EXPECT_EQ(entries[0].name, "a.dds");
    EXPECT_EQ(entries[0].sourcePath, Runix::Base::NormalizePath([&] {
                  std::string s = a.string();
                  // The cast is needed because tolower is undefined for negative values, which a
                  // plain char may hold.
                  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                  return s;
              }()));

    const auto saved = dir.path() / "out" / "built.pak";
    // The folder is made first, so the test does not depend on Save creating it.
    std::filesystem::create_directories(saved.parent_path());
    archive->Save(saved.c_str());
    auto reader = NewArchive();
    PakData* read = reader->OpenFile(saved.c_str());
    ASSERT_NE(read, nullptr);
    // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(read->Entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read->Entries()[i].name, entries[i].name);
        EXPECT_EQ(read->Entries()[i].sourcePath, entries[i].sourcePath);
        EXPECT_EQ(read->Entries()[i].size, entries[i].size);
        EXPECT_EQ(EntryBytes(read->Entries()[i]), EntryBytes(entries[i]));
    }
    // The archive's writer and the tool's builder agree byte for byte.
    std::vector<PakImageEntry> same;
    // Rebuilds the builder's input from the archive's entries, so both writers get the same names,
    // paths and bytes in the same order.
    for (const PakEntry& e : entries) same.push_back({e.name, e.sourcePath, EntryBytes(e), {}, {}});
    EXPECT_EQ(odytest::ReadFileBytes(saved), pakbuild::BuildPakImage(same));

    PakEntry found;
    // Stored as "b.png" in lower case and found through an upper-case key.
    EXPECT_TRUE(read->Find("B.PNG", found));
    EXPECT_EQ(EntryBytes(found), "bravo!");
}

TEST(PakArchive, ToolBuildsFromAFolder) {
    odytest::TempDir dir;
    dir.write("src/Shader/Win32/Plain.VSH", "vs");
    dir.write("src/top.txt", "top");
    std::vector<PakImageEntry> entries;
    // The given folder itself is not part of the names: src/Shader/Win32/Plain.VSH becomes
    // shader\win32\plain.vsh.
    ASSERT_TRUE(pakbuild::CollectFolder(dir.path() / "src", &entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "shader\\win32\\plain.vsh");
    // Separator runs become one backslash and letters become lower case, as for collected files.
    EXPECT_EQ(pakbuild::NormalisePakName("A//B\\/c.TXT"), "a\\b\\c.txt");
    const auto path = dir.path() / "built.pak";
    ASSERT_TRUE(pakbuild::WriteFileAtomically(path, pakbuild::BuildPakImage(entries)));
    auto archive = NewArchive();
    PakData* data = archive->OpenFile(path.c_str());
    PakEntry entry;
    ASSERT_TRUE(data->Find("/shader/WIN32/plain.vsh", entry));  // by its source path
    EXPECT_EQ(EntryBytes(entry), "vs");
    std::vector<PakImageEntry> none;
    // A missing folder is reported as a failure, not as an empty collection.
    EXPECT_FALSE(pakbuild::CollectFolder(dir.path() / "absent", &none));
}

TEST(PakArchive, AddDirectoryNamesStartWithTheFolder) {
    odytest::TempDir dir;
    dir.write("work/Pics/Top.txt", "top");
    dir.write("work/Pics/Deep/Inner.txt", "inner");
    dir.write("work/Pics/.hidden", "h");
    dir.write("work/Pics/.git/config", "g");
    // The folder below is given as a relative path, so it has to be found from here.
    odytest::ScopedCwd cwd(dir.path());

    // Flags for AddDirectory and the names expected from them, in order.
    struct Case {
        int flags;
        std::vector<std::string> names;
    };
    // Files of a folder come before those of its subfolders, and the order within each is part of
    // the check. Without kAddHidden both the dot file and the whole dot folder are left out.
    const Case cases[] = {
        {0, {"pics\\top.txt"}},
        {PakArchive::kAddRecursive, {"pics\\top.txt", "pics\\deep\\inner.txt"}},
        {PakArchive::kAddRecursive | PakArchive::kAddHidden,
         {"pics\\.hidden", "pics\\top.txt", "pics\\.git\\config", "pics\\deep\\inner.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto archive = NewArchive();
        // The trailing separator must not give an empty folder name: entries start with "pics",
        // the last component, and "work" is dropped.
        archive->AddDirectory("work\\Pics\\", c.flags);
        ASSERT_NE(archive->Current(), nullptr);
        std::vector<std::string> names;
        for (const PakEntry& e : archive->Current()->Entries()) names.push_back(e.name);
        EXPECT_EQ(names, c.names);
        PakEntry entry;
        EXPECT_TRUE(archive->Current()->Find("PICS/top.TXT", entry));
        EXPECT_EQ(EntryBytes(entry), "top");
    }
    auto empty = NewArchive();
    empty->AddDirectory("work/NoSuchFolder", PakArchive::kAddRecursive);
    // Adding nothing creates no directory, unlike opening a missing file, which makes an empty one
    // current.
    EXPECT_EQ(empty->Current(), nullptr);
}

// Truncations, impossible counts and lengths, data past the end: one
// diagnostic each, an empty directory, and no read outside the image.
TEST(PakArchive, DamagedImagesReadAsEmptyWithOneDiagnostic) {
    const std::string good = pakbuild::BuildPakImage(SampleEntries());

    std::vector<std::pair<std::string, std::string>> damaged;
    // Cuts from a single byte up to one byte short. 40 and 60 end before the first entry, 61
    // exactly where it would begin, and 75 inside it.
    for (std::size_t cut : {std::size_t{0} + 1, std::size_t{40}, std::size_t{60}, std::size_t{61},
                            std::size_t{75}, good.size() - 1}) {
        damaged.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    }
    pakbuild::PakImageOptions hugeCount;
    // A reader that reserved room for this count before checking it would ask for a huge amount of
    // memory.
    hugeCount.entryCountOverride = 0xFFFFFFFFu;
    damaged.emplace_back("huge count", pakbuild::BuildPakImage(SampleEntries(), hugeCount));
    pakbuild::PakImageOptions extraCount;
    // The image holds five entries, so the sixth would start past the end.
    extraCount.entryCountOverride = 6;
    damaged.emplace_back("one entry too many", pakbuild::BuildPakImage(SampleEntries(), extraCount));
    auto stored = SampleEntries();
    // The second entry holds just 4 bytes, so its claimed block runs far outside the image.
    stored[1].storedSizeField = 0x7FFFFFF0u;
    damaged.emplace_back("stored size past the end", pakbuild::BuildPakImage(stored));
    auto longName = pakbuild::BuildPakImage(SampleEntries());
    // Bytes 61 to 64 are the first entry's name length. Read as little-endian they now give
    // 0x7FFFFFFF, the largest positive 32-bit number.
    longName[61] = '\xff';
    longName[62] = '\xff';
    longName[63] = '\xff';
    longName[64] = '\x7f';
    damaged.emplace_back("name length past the end", longName);

    for (const auto& [what, image] : damaged) {
        SCOPED_TRACE(what);
        auto archive = NewArchive();
        std::string err;
        PakData* data = OpenExactImage(archive.get(), image, &err);
        ASSERT_NE(data, nullptr);
        // The whole directory is dropped, even where the entries before the damage were readable.
        EXPECT_EQ(data->FileCount(), 0u);
        EXPECT_TRUE(data->Entries().empty());
        PakEntry entry;
        EXPECT_FALSE(data->Find("folder\\pic.dds", entry));
        EXPECT_NE(err.find("damaged archive"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Readers take `size` bytes from an entry's data: an entry that records more
// than it stores is left out with one diagnostic naming it, while its stored
// bytes are still skipped so the entries after it keep theirs. Fewer recorded
// than stored bytes is no damage.
TEST(PakArchive, EntryRecordingMoreThanItStoresIsLeftOut) {
    // what labels the row, sizeField is written as the recorded size, and kept tells whether the
    // entry stays in the directory.
    struct Case {
        const char* what;
        std::uint32_t sizeField;
        bool kept;
    };
    // The bound is the 11 stored bytes: 12 is already too many, while 11 and 4 are accepted.
    const Case cases[] = {
        {"one byte more", 12, false},
        {"far more", 0xFFFFFFF0u, false},
        {"equal", 11, true},
        {"fewer", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entries = SampleEntries();
        entries[0].sizeField = c.sizeField;  // "folder\pic.dds" stores 11 bytes
        auto archive = NewArchive();
        std::string err;
        PakData* data = OpenExactImage(archive.get(), pakbuild::BuildPakImage(entries), &err);
        ASSERT_NE(data, nullptr);
        PakEntry entry;
        EXPECT_EQ(data->Find("folder\\pic.dds", entry), c.kept);
        // One damaged entry costs only itself, leaving 4 of 5.
        EXPECT_EQ(data->Entries().size(), c.kept ? 5u : 4u);
        for (const PakEntry& e : data->Entries()) EXPECT_LE(e.size, e.storedSize) << e.name;
        // These entries come after the changed one; their bytes are right only if its 11 stored
        // bytes were skipped, and not the recorded size.
        ASSERT_TRUE(data->Find("shader/win32/a.vsh", entry));
        EXPECT_EQ(EntryBytes(entry), std::string("\x00\x01\x02\xff", 4));
        ASSERT_TRUE(data->Find("dup.txt", entry));
        EXPECT_EQ(EntryBytes(entry), "second");
        // A smaller recorded size has to pass without a message.
        if (c.kept) {
            EXPECT_TRUE(err.empty()) << err;
        } else {
            EXPECT_NE(err.find("\"folder\\pic.dds\""), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

// Bytes overwritten anywhere in an image never lead to a read outside it
// (run under the sanitizer build to catch one); whatever is read keeps its
// entries' bytes inside their own blocks.
TEST(PakArchive, CorruptedBytesNeverReadOutsideTheImage) {
    const std::string good = pakbuild::BuildPakImage(SampleEntries());
    // A fixed seed makes each run produce the same images, so a failing round can be repeated.
    std::mt19937 generator(20261214u);
    // Swallows the diagnostics of all rounds; their text is not checked.
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3000; ++round) {
        std::string image = good;
        // One to four bytes are overwritten in each round.
        const int flips = 1 + static_cast<int>(generator() % 4);
        for (int i = 0; i < flips; ++i) image[generator() % image.size()] = static_cast<char>(generator());
        // About a quarter of the rounds also cut the image. The + 1 keeps at least one byte, since
        // OpenMemory returns null for size 0 and the assertion below would fail.
        if (generator() % 4 == 0) image.resize(generator() % image.size() + 1);
        // Exactly as large as the image, so that the sanitizer notices a read one byte past it.
        std::unique_ptr<char[]> exact(new char[image.size()]);
        std::memcpy(exact.get(), image.data(), image.size());
        auto archive = NewArchive();
        PakData* data = archive->OpenMemory(exact.get(), static_cast<std::int64_t>(image.size()));
        ASSERT_NE(data, nullptr);
        // Sixty-four bits wide, so that adding 32-bit sizes cannot wrap and hide an excess.
        std::uint64_t stored = 0;
        for (const PakEntry& e : data->Entries()) {
            stored += e.storedSize;
            EXPECT_LE(e.size, e.storedSize);
        }
        // Blocks that lie apart inside the image cannot add up to more than its size; a larger sum
        // would mean that entries overlap.
        EXPECT_LE(stored, image.size());
        PakEntry entry;
        // The result does not matter, as the name may be among the damaged bytes; the lookup just
        // has to stay within bounds.
        data->Find("folder/pic.dds", entry);
    }
    testing::internal::GetCapturedStderr();
}

TEST(PakArchive, MissingArgumentsAndFiles) {
    auto archive = NewArchive();
    // No path, no memory or no bytes: these calls return null and make nothing current.
    EXPECT_EQ(archive->OpenFile(nullptr), nullptr);
    EXPECT_EQ(archive->OpenFile(""), nullptr);
    EXPECT_EQ(archive->OpenMemory(nullptr, 10), nullptr);
    const char byte = 1;
    EXPECT_EQ(archive->OpenMemory(&byte, 0), nullptr);
    EXPECT_EQ(archive->Current(), nullptr);
    PakData* missing = archive->OpenFile("/no/such/folder/obj.pak");
    ASSERT_NE(missing, nullptr);  // an empty directory becomes current
    EXPECT_EQ(missing->FileCount(), 0u);
    EXPECT_EQ(archive->Current(), missing);
    archive->Release(missing);
    // Releasing the current directory also clears Current, so no stale pointer is left behind.
    EXPECT_EQ(archive->Current(), nullptr);
    // Releasing null has to be harmless.
    archive->Release(nullptr);
    archive->Save("/tmp/never-written.pak");  // nothing current: nothing happens
    EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.pak"));
}

TEST(PakArchive, ExtractWritesOnlyBelowTheFolder) {
    odytest::TempDir dir;
    // Extraction goes by the source path, not the name. Four entries try to leave the folder: by
    // "..", by ".." after a folder, by a leading separator and by a drive letter. "b..txt" has two
    // dots inside a component, which is no step upwards, so it has to be written.
    std::vector<PakImageEntry> entries = {
        {"a.txt", "tex\\a.txt", "safe a", {}, {}},
        {"up.txt", "..\\up.txt", "escape", {}, {}},
        {"mid.txt", "tex\\..\\..\\mid.txt", "escape", {}, {}},
        {"abs.txt", "\\tmp\\abs.txt", "escape", {}, {}},
        {"drive.txt", "c:\\work\\drive.txt", "escape", {}, {}},
        {"b.txt", "tex\\deeper\\b..txt", "safe b", {}, {}},
    };
    const std::string image = pakbuild::BuildPakImage(entries);
    auto archive = NewArchive();
    archive->OpenMemory(image.data(), static_cast<std::int64_t>(image.size()));
    // Two levels deep, so that a file escaping by one ".." would land in the temporary folder,
    // where the test can see it.
    const auto out = dir.path() / "out" / "inner";
    std::filesystem::create_directories(out);
    testing::internal::CaptureStderr();
    archive->Extract(out.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(odytest::ReadFileBytes(out / "tex" / "a.txt"), "safe a");
    EXPECT_EQ(odytest::ReadFileBytes(out / "tex" / "deeper" / "b..txt"), "safe b");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "up.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "mid.txt"));
    // An unrelated file of this name may exist in the shared /tmp, so the test fails only if it
    // holds this entry's bytes.
    EXPECT_FALSE(std::filesystem::exists("/tmp/abs.txt") &&
                 odytest::ReadFileBytes("/tmp/abs.txt") == "escape");
    // One line for each of the four refused entries; the two good ones print nothing.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;

    EXPECT_TRUE(Runix::Resource::IsSafeRelativeName("a\\b.c"));
    // Ends in "..", so the parent step is found in the last component as well.
    EXPECT_FALSE(Runix::Resource::IsSafeRelativeName("a/.."));
    EXPECT_FALSE(Runix::Resource::IsSafeRelativeName(""));
}

// Transforms run over the whole image, in list order, both ways.
class XorTransform : public Runix::Resource::PakTransform {
public:
    // XOR with the same key undoes itself, so one object serves for reading and for writing. With
    // produce set to false it models a transform that yields no output.
    explicit XorTransform(std::uint8_t key, bool produce = true) : key_(key), produce_(produce) {}
    bool Apply(const std::uint8_t** out, std::uint32_t* outSize, const std::uint8_t* in,
               std::uint32_t inSize) override {
        // Leaves out and outSize untouched, so a caller must not use them after false.
        if (!produce_) return false;
        output_.assign(in, in + inSize);
        for (auto& b : output_) b ^= key_;
        *out = output_.data();
        *outSize = inSize;
        // Counts outputs handed out and not yet released.
        ++live_;
        return true;
    }
    void ReleaseOutput() override {
        // The size is unchanged, so the buffer stays where it is and a reader holding the old
        // pointer sees 0xEE bytes instead of freed memory.
        output_.assign(output_.size(), 0xEE);  // poison what was released
        --live_;
    }
    // Goes up in Apply and down in ReleaseOutput: 0 means balanced, and a negative value would
    // mean a release without an output.
    int live_ = 0;

private:
    std::uint8_t key_;
    bool produce_;
    // Owns the bytes that Apply points to; they hold until the next Apply or ReleaseOutput.
    std::vector<std::uint8_t> output_;
};

TEST(PakArchive, TransformsRunOverTheWholeImage) {
    odytest::TempDir dir;
    const std::string image = pakbuild::BuildPakImage(SampleEntries());
    XorTransform first(0x5A);
    XorTransform idle(0, false);  // produces nothing: the earlier output must stay readable
    auto writer = NewArchive();
    writer->AddTransform(&first);
    writer->AddTransform(nullptr);
    // The null transform was not added.
    EXPECT_EQ(writer->TransformCount(), 1u);
    // Reading plain bytes through the transform scrambles them first.
    std::string scrambled = image;
    // Equals what the first transform would write, so reading it back through the same transform
    // gives the plain image.
    for (char& c : scrambled) c = static_cast<char>(c ^ 0x5A);
    writer->AddTransform(&idle);
    // The entries have to show the plain bytes, which they would not if they were read from a
    // released, poisoned output.
    ExpectSampleDirectory(writer->OpenMemory(scrambled.data(), static_cast<std::int64_t>(scrambled.size())));
    EXPECT_EQ(first.live_, 0);
    // Also fails with -1 if ReleaseOutput is called on a transform that produced nothing.
    EXPECT_EQ(idle.live_, 0);
    const auto saved = dir.path() / "x.pak";
    writer->Save(saved.c_str());
    // Writing runs the same transforms, so the file holds the scrambled bytes, not the plain
    // image.
    EXPECT_EQ(odytest::ReadFileBytes(saved), scrambled);
    ExpectSampleDirectory(writer->OpenFile(saved.c_str()));
    writer->RemoveLastTransform();
    writer->RemoveLastTransform();
    // One removal more than there are transforms: on an empty list it has to do nothing, leaving
    // the count at 0.
    writer->RemoveLastTransform();
    EXPECT_EQ(writer->TransformCount(), 0u);
}

} // namespace pak_archive_test
