// The shared byte-order reads and the bounded cursor.
#include "platform/runix/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>

namespace byte_order_test {

TEST(ByteOrder, ReadsBothOrdersAndFloats) {
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(ReadBe16(bytes), 0x1234);
    EXPECT_EQ(ReadLe16(bytes), 0x3412);
    EXPECT_EQ(ReadBe32(bytes), 0x12345678u);
    EXPECT_EQ(ReadLe32(bytes), 0x78563412u);
    EXPECT_EQ(ReadBeFloat(bytes + 4), 1.0f);
    std::uint8_t out[4] = {};
    WriteLe32(out, 0x78563412u);
    EXPECT_EQ(ReadBe32(out), 0x12345678u);
    WriteLe16(out, 0xBEEF);
    EXPECT_EQ(ReadLe16(out), 0xBEEF);
}

TEST(ByteOrder, CursorReadsInItsOrderAndRefusesWhatDoesNotFit) {
    // Six bytes, guarded by two more that the cursor never sees.
    const std::array<std::uint8_t, 8> buffer = {0x00, 0x00, 0x00, 0x2A, 0x01, 0x02, 0xEE, 0xEE};
    ByteCursor big(buffer.data(), 6, ByteOrder::Big);
    std::uint32_t word = 0;
    std::uint16_t half = 0;
    ASSERT_TRUE(big.U32(&word));
    EXPECT_EQ(word, 42u);
    // A word does not fit in the two bytes left: nothing is read, the place stays.
    EXPECT_FALSE(big.U32(&word));
    EXPECT_EQ(word, 0u);
    EXPECT_FALSE(big.Ok());
    EXPECT_EQ(big.Position(), 4u);
    ASSERT_TRUE(big.U16(&half));
    EXPECT_EQ(half, 0x0102);
    EXPECT_EQ(big.Left(), 0u);
    EXPECT_EQ(big.Take(1), nullptr);

    ByteCursor little(buffer.data(), 6, ByteOrder::Little);
    EXPECT_TRUE(little.Seek(4));
    ASSERT_TRUE(little.U16(&half));
    EXPECT_EQ(half, 0x0201);
    EXPECT_FALSE(little.Seek(7));
    EXPECT_FALSE(little.Skip(1));
    EXPECT_TRUE(little.Skip(0));
    EXPECT_TRUE(little.Fits(2, 4));
    EXPECT_FALSE(little.Fits(3, 4));
    EXPECT_FALSE(little.Fits(7, 0));

    ByteCursor none(nullptr, 100, ByteOrder::Big);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.U32(&word));
}

} // namespace byte_order_test
