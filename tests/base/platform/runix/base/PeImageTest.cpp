// The PE32 reader on a sound image and on a table of damaged ones: every
// damage is refused with its reason, never read past the file.
#include "platform/runix/base/PeImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/runix/base/ByteOrder.h"
#include "tools/datalib/writer/DataLibraryWriter.h"

using Runix::Base::PeImage;

namespace {

// A small image: two records, their exports (written out of order) and one relocation.
std::vector<std::uint8_t> SmallImage(datalib::PeWritten* written) {
    datalib::PeLayout layout;
    // Sixteen bytes: a pointer at 0 and "text" with its terminator at 8 to 12. The rest stays
    // zero.
    layout.data.resize(16);
    // An absolute address, image base included, so it needs the relocation entered below for the
    // place where it is stored.
    const std::uint32_t pointer = datalib::ImageBase + datalib::DataRva + 8;
    std::memcpy(layout.data.data(), &pointer, 4);
    std::memcpy(layout.data.data() + 8, "text", 5);
    // "zeta" comes first on purpose; the image has to list its exports by name, which the test
    // below checks.
    layout.exports = {{"zeta", datalib::DataRva + 8}, {"alpha", datalib::DataRva}};
    layout.relocations = {datalib::DataRva};
    return datalib::WritePe(layout, written);
}

TEST(PeImage, ReadsHeadersSectionsExportsAndRelocations) {
    datalib::PeWritten w;
    PeImage image;
    ASSERT_TRUE(image.Parse(SmallImage(&w))) << image.error();
    EXPECT_EQ(image.imageBase(), datalib::ImageBase);
    ASSERT_EQ(image.sections().size(), 3u);
    ASSERT_EQ(image.exports().size(), 2u);
    EXPECT_EQ(image.exports()[0].name, "alpha") << "exports in name order";
    // The result is an RVA, with 0 for "not found". Names are case-sensitive, so "Zeta" misses.
    EXPECT_EQ(image.FindExport("zeta"), datalib::DataRva + 8);
    EXPECT_EQ(image.FindExport("Zeta"), 0u);
    EXPECT_EQ(image.FindExport(nullptr), 0u);
    ASSERT_EQ(image.relocations().size(), 1u);
    EXPECT_EQ(image.relocations()[0], datalib::DataRva);
    // Five bytes take in the terminator, which EXPECT_STREQ needs.
    const std::uint8_t* text = image.At(datalib::DataRva + 8, 5);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "text");
    EXPECT_EQ(image.At(datalib::DataRva + 8, 0x10000), nullptr) << "past the section";
    std::uint32_t rva = 0;
    // The image base is subtracted, leaving 0x1008. Given bare, 0x1008 is an RVA and not an
    // address inside the image, so it is refused.
    EXPECT_TRUE(image.RvaOfPointer(datalib::ImageBase + 0x1008, &rva));
    EXPECT_EQ(rva, 0x1008u);
    EXPECT_FALSE(image.RvaOfPointer(0x1008, &rva));
}

// One way to break a sound image. apply edits the file bytes in place, using the offsets the
// writer reported, and reason is text that the reader's error has to contain.
struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&, const datalib::PeWritten&)> apply;
    const char* reason;
};

TEST(PeImage, RefusesDamagedImages) {
    auto put32 = [](std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) { WriteLe32(f.data() + at, v); };
    // The PE header starts at 0x40, and its 4-byte signature and 20-byte file header come before
    // the optional header, giving 0x58. Offset 96 from there is the export entry of the data
    // directories.
    const std::uint32_t optional = 0x40 + 24;
    // Offsets follow the PE layout. Section headers take 40 bytes, so sectionTable + 50 cuts into
    // the second and + 40 + 12 is its virtual address. After the 40-byte export directory come two
    // addresses (8 bytes), two name pointers (8 bytes) and then the ordinals, hence + 40 + 8 and +
    // 40 + 16. A relocation block begins with its page RVA, with its size at + 4.
    const Damage damages[] = {
        {"empty", [](auto& f, auto&) { f.clear(); }, "no DOS header"},
        {"truncated headers", [](auto& f, auto&) { f.resize(0x60); }, "optional header cut short"},
        {"no PE signature", [](auto& f, auto& w) { f[w.peHeader] = 'X'; }, "no PE signature"},
        {"signature past the end", [&](auto& f, auto&) { put32(f, 0x3C, 0xFFFFFFF0u); }, "no PE signature"},
        {"64-bit optional header", [](auto& f, auto&) { f[optional + 1] = 0x02; }, "not a PE32"},
        {"section table cut short", [](auto& f, auto& w) { f.resize(w.sectionTable + 50); }, "section table cut short"},
        {"section past the file", [&](auto& f, auto& w) { put32(f, w.sectionTable + 20, 0x7FFFFFF0u); },
         "section data past the end of the file"},
        {"section overlap", [&](auto& f, auto& w) { put32(f, w.sectionTable + 40 + 12, 0x1000u); }, "sections overlap"},
        {"export RVA past the end", [&](auto& f, auto&) { put32(f, optional + 96, 0x00F00000u); },
         "export directory outside every section"},
        {"name pointer out of range", [&](auto& f, auto& w) { put32(f, w.exportDirectory + 40 + 8, 0x7FFF0000u); },
         "export name outside every section"},
        {"name table out of range", [&](auto& f, auto& w) { put32(f, w.exportDirectory + 32, 0x00F00000u); },
         "export name table outside every section"},
        {"ordinal past the table", [&](auto& f, auto& w) { f[w.exportDirectory + 40 + 16] = 7; },
         "export ordinal past the address table"},
        {"export address out of range", [&](auto& f, auto& w) { put32(f, w.exportDirectory + 40, 0x00F00000u); },
         "export address outside every section"},
        {"relocation block size 0", [&](auto& f, auto& w) { put32(f, w.relocations + 4, 0); },
         "relocation block size out of range"},
        {"relocation block past the section", [&](auto& f, auto& w) { put32(f, w.relocations + 4, 0x10000u); },
         "relocation block past its directory"},
        {"relocation outside every section", [&](auto& f, auto& w) { put32(f, w.relocations, 0x00F00000u); },
         "relocation outside every section"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        datalib::PeWritten w;
        // Built anew for each row, so that one damage cannot hide another.
        std::vector<std::uint8_t> file = SmallImage(&w);
        d.apply(file, w);
        PeImage image;
        EXPECT_FALSE(image.Parse(file));
        EXPECT_NE(image.error().find(d.reason), std::string::npos) << image.error();
        // A refused image has to be left empty: no exports to list, and no address that At still
        // answers.
        EXPECT_FALSE(image.valid());
        EXPECT_TRUE(image.exports().empty());
        EXPECT_EQ(image.At(datalib::DataRva, 1), nullptr);
    }
}

} // namespace
