// Console memory images: the console-address rule, and trees read through it
// (a shared model decoded once, the shortest polygon list, addresses refused).
#include "src/Kwutil/KwChunkFile.h"

#include "platform/runix/base/ByteOrder.h"
#include "src/main_gc/GameMemory.h"
#include "tools/chunk/ChunkBuild.h"
#include "tools/event/EventBuild.h"

#include <gtest/gtest.h>

namespace {

// Checks how big-endian console memory is read by address: an address counts as an offset from a
// load base, and is classed before it is used. The fixture lays out a tree behind a 16-byte head,
// whose first word points at the root node, and turns the body into an image with absolute
// addresses. The tests open that image, ask for the tree by offset, and take ownership of the
// decoded block through Keep. A refused tree leaves an error text and nothing to keep.
constexpr std::uint32_t Base = 0x8125FE60u;

TEST(ConsoleAddress, AddressesNameBytesOfTheirBufferOrAreRefused) {
    struct Case {
        std::uint32_t address, align;
        ConsoleAddress kind;
        std::uint32_t offset;
    };
    // The buffer is 64 bytes long, so Base + 63 is its last byte and Base + 64 is already outside.
    // Base + 2 is refused at alignment 4 but accepted at alignment 2, so alignment is judged for
    // each request.
    const Case cases[] = {
        {Base, 4, ConsoleAddress::Inside, 0},         {Base + 4, 4, ConsoleAddress::Inside, 4},
        {0, 4, ConsoleAddress::Null, 0},              {Base + 64, 4, ConsoleAddress::Outside, 0},
        {Base - 4, 4, ConsoleAddress::Outside, 0},    {Base + 2, 4, ConsoleAddress::Unaligned, 0},
        {Base + 2, 2, ConsoleAddress::Inside, 2},     {Base + 63, 1, ConsoleAddress::Inside, 63},
        {0x00001000u, 4, ConsoleAddress::Outside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A value that no case expects: it shows that the offset is written as 0 on refusal too,
        // not left alone.
        std::uint32_t offset = 99;
        EXPECT_EQ(ConsoleAddressOffset(c.address, Base, 64, c.align, &offset), c.kind);
        EXPECT_EQ(offset, c.offset);
    }
}

class ConsoleImageTree : public ::testing::Test {
protected:
    void SetUp() override { GameMemoryInstall(); }
    // A head word naming a tree of `tree`, as console addresses.
    std::vector<std::uint8_t> Image(const chunkbuild::TreeDesc& tree, chunkbuild::TreeLayout* layout) {
        chunkbuild::BodyWriter body;
        const std::uint32_t head = body.Reserve(16);
        // Must run before the head pointer is written, because it fills in the layout that gives
        // the root node's offset.
        chunkbuild::WriteObjectTree(body, tree, layout);
        body.Pointer(head, layout->nodeOffsets[0]);
        return eventbuild::ConsoleImage(body, Base);
    }
};

TEST_F(ConsoleImageTree, TwoNodesSharingAModelDecodeItOnceAndAShortListIsOneWord) {
    chunkbuild::TreeDesc tree;
    chunkbuild::ModelDesc model;
    // One end word and no polygons: the shortest list, which must decode to a length of exactly 1.
    model.polygonWords = {0x00FF};
    tree.models = {model};
    tree.nodes.resize(2);
    tree.nodes[0].model = 0;
    tree.nodes[0].sibling = 1;
    tree.nodes[1].model = 0;
    chunkbuild::TreeLayout layout;
    const std::vector<std::uint8_t> bytes = Image(tree, &layout);

    KwConsoleImage image(bytes.data(), bytes.size(), Base);
    ASSERT_TRUE(image.Reserve(16));
    std::uint32_t root = 0;
    // Reads the pointer word at offset 0 and gives back an offset into the image, not a console
    // address. That is the form Tree takes.
    ASSERT_TRUE(image.Address(0, &root));
    EXPECT_EQ(root, layout.nodeOffsets[0]);
    KwObject* node = image.Tree(root);
    ASSERT_NE(node, nullptr) << image.error();
    ASSERT_NE(node->sibling, nullptr);
    // Pointer equality, not equal contents: two nodes naming one model offset must get the same
    // decoded model.
    EXPECT_EQ(node->model, node->sibling->model);
    const auto* decoded = static_cast<const KwModel*>(node->model);
    EXPECT_EQ(decoded->polygonWords, 1u);
    EXPECT_EQ(decoded->polygonList[0], 0x00FF);
    // The same offset asked again is the same tree.
    EXPECT_EQ(image.Tree(root), node);
    // The kept block belongs to the caller, who frees it with kwFreeChunk.
    void* block = image.Keep(nullptr);
    ASSERT_NE(block, nullptr);
    kwFreeChunk(block);
    MemDeferredRelease(1);
}

TEST_F(ConsoleImageTree, AddressesOutsideOffAlignmentOrAtTheHeadAreRefused) {
    chunkbuild::TreeLayout layout;
    const std::vector<std::uint8_t> good = Image(chunkbuild::CubeTree(1.0f), &layout);
    struct Case {
        const char* what;
        std::uint32_t word;
    };
    // The first case is one byte past the image. Base itself is inside the buffer and aligned, yet
    // a model cannot be there, since offset 0 is the head.
    const Case cases[] = {
        {"outside", Base + static_cast<std::uint32_t>(good.size())},
        {"unaligned", Base + layout.nodeOffsets[0] + 2},
        {"head", Base},
        {"below", Base - 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so one bad pointer is tested at a time.
        std::vector<std::uint8_t> bytes = good;
        // The root node's model pointer.
        const std::uint32_t at = layout.nodeOffsets[0] + 4;
        // Writes the word high byte first, as the console stores it: shifts of 24, 16, 8 and 0 put
        // Base down as 81 25 FE 60.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(c.word >> (24 - 8 * i));
        KwConsoleImage image(bytes.data(), bytes.size(), Base);
        // The root offset itself is good, so the refusal has to come from the model pointer inside
        // the node, and it fails the whole tree.
        EXPECT_EQ(image.Tree(layout.nodeOffsets[0]), nullptr);
        EXPECT_NE(image.error(), nullptr);
        EXPECT_EQ(image.Keep(nullptr), nullptr);
    }
    MemDeferredRelease(1);
}

} // namespace
