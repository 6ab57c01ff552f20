/*
 * Checks a growable byte buffer with separate write and read positions. Writing takes three steps
 * in order: Reserve makes room, the caller copies to End(), and Advance counts the bytes as data.
 * Read then copies from the cursor and moves it on, while Clear or a move leaves a buffer without
 * storage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/runix/base/MemoryBuffer.h"

using Runix::Base::MemoryBuffer;

namespace {
// End() is fetched only after Reserve, because growing may move the storage. A failed ASSERT here
// leaves just this helper; the calling test goes on.
void MemoryBufferTestAppend(MemoryBuffer& buffer, const void* bytes, std::size_t n) {
    ASSERT_TRUE(buffer.Reserve(n));
    std::memcpy(buffer.End(), bytes, n);
    ASSERT_TRUE(buffer.Advance(n));
}
} // namespace

TEST(MemoryBuffer, GrowsTo512ThenByHalfAgain) {
    MemoryBuffer buffer;
    EXPECT_TRUE(buffer.Reserve(10));
    EXPECT_EQ(buffer.Capacity(), 512u);
    EXPECT_EQ(buffer.Size(), 0u);

    std::vector<std::uint8_t> bytes(512);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    MemoryBufferTestAppend(buffer, bytes.data(), bytes.size());
    EXPECT_EQ(buffer.Capacity(), 512u) << "512 bytes fit without growing";

    EXPECT_TRUE(buffer.Reserve(100));
    EXPECT_EQ(buffer.Capacity(), 918u); // (512 + 100) x 1.5
    EXPECT_EQ(buffer.Size(), 512u);
    EXPECT_EQ(std::memcmp(buffer.Begin(), bytes.data(), bytes.size()), 0) << "growth keeps the data";

    MemoryBuffer big;
    // A first request above 512 gets just the size asked for, without the extra half.
    EXPECT_TRUE(big.Reserve(2000));
    EXPECT_EQ(big.Capacity(), 2000u);
}

TEST(MemoryBuffer, ReadPastTheEndCopiesWhatIsLeftAndFails) {
    MemoryBuffer buffer;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MemoryBufferTestAppend(buffer, bytes, sizeof(bytes));

    std::uint8_t out[16] = {};
    // size goes in as the bytes wanted and comes back as the bytes copied.
    std::size_t size = 5;
    EXPECT_TRUE(buffer.Read(out, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(out[4], 5);

    size = 8; // 5 left
    // The cursor stands at 5 of 10, so values 6 to 10 are copied although the call reports
    // failure.
    EXPECT_FALSE(buffer.Read(out, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[4], 10);
    EXPECT_EQ(buffer.Cursor(), buffer.End());

    size = 0;
    EXPECT_FALSE(buffer.Read(out, size)) << "a read of 0 bytes fails";
}

TEST(MemoryBuffer, AdvanceNeverPassesTheReservedRoom) {
    MemoryBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(4));
    // The limit is the capacity of 512, not the 4 bytes asked for. 513 is refused whole, and the
    // size stays 0.
    EXPECT_FALSE(buffer.Advance(513));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(buffer.Advance(512));
    EXPECT_EQ(buffer.Size(), 512u);
}

TEST(MemoryBuffer, ClearAndMoveLeaveEmptyBuffers) {
    MemoryBuffer buffer;
    const std::uint8_t bytes[] = {1, 2, 3};
    MemoryBufferTestAppend(buffer, bytes, sizeof(bytes));
    MemoryBuffer moved(std::move(buffer));
    EXPECT_EQ(moved.Size(), 3u);
    EXPECT_EQ(buffer.Begin(), nullptr);
    // Clear gives up the storage too, not just the contents: the capacity falls to 0 and the
    // pointers become null.
    moved.Clear();
    EXPECT_EQ(moved.Begin(), nullptr);
    EXPECT_EQ(moved.Cursor(), nullptr);
    EXPECT_EQ(moved.End(), nullptr);
    EXPECT_EQ(moved.Capacity(), 0u);
}
