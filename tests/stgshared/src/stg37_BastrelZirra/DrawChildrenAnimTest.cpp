/*
 * Checks the texture animation of a node's children in three stages: a frame number gives a (u, v)
 * offset, one coordinate is rounded and moved by an offset, and a whole polygon list is copied
 * with its coordinates moved. The copy applies the same rounding to each strip entry and leaves
 * counts, indices and the leading words alone. It returns the number of words written, or -1 when
 * the list has no end word within its size or the output is too small.
 */
#include "src/stg37_BastrelZirra/DrawChildrenAnim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The cell number is frame / divisor, u is 64 * (cell % 4) and v is 64 * (cell / 4 % 4). Frame 7
// with divisor 2 is cell 3, so (192, 0); frame 32 is cell 16, which wraps to (0, 0).
TEST(DrawChildrenAnim, TheAtlasCellAdvancesEveryDivisorFramesAndTheRowEveryFourCells) {
    const struct {
        std::uint32_t frame, divisor;
        std::int32_t u, v;
    } cases[] = {
        {0, 1, 0, 0},   {1, 1, 64, 0},   {3, 1, 192, 0},  {4, 1, 0, 64},   {15, 1, 192, 192}, {16, 1, 0, 0},
        {1, 2, 0, 0},   {2, 2, 64, 0},   {7, 2, 192, 0},  {8, 2, 0, 64},   {31, 2, 192, 192}, {32, 2, 0, 0},
        {5, 0, 64, 64},  // a divisor of 0 counts as 1
    };
    for (const auto& c : cases) {
        const UvShift s = ChildrenAnimOffsets(c.frame, c.divisor);
        EXPECT_EQ(s.u, c.u) << c.frame << " / " << c.divisor;
        EXPECT_EQ(s.v, c.v) << c.frame << " / " << c.divisor;
    }
}

TEST(DrawChildrenAnim, CoordinatesRoundTowardZeroToSixteenBeforeTheOffset) {
    const struct {
        std::int16_t value;
        std::int32_t offset;
        std::int16_t out;
    } cases[] = {{-3, 0, 0}, {14, 0, 16}, {13, 0, 0}, {30, 64, 96}, {-18, 0, -16}, {0, 192, 192}};
    for (const auto& c : cases) EXPECT_EQ(UvShiftCoordinate(c.value, c.offset), c.out) << c.value;
}

TEST(DrawChildrenAnim, TheCopyShiftsEveryStripEntryAndStaysInsideBothLists) {
    // The 11 leading words must come through unchanged, which puts the first strip's count at
    // index 11. Each entry is an index, a u and a v; a count of -1 stands for one entry, as the
    // sign is not part of the number.
    std::vector<std::uint16_t> list(11, 7);
    // Two strips (one with a negative count), then the end word.
    for (std::uint16_t w : {std::uint16_t{2}, std::uint16_t{0}, std::uint16_t{14}, std::uint16_t{30},
                            std::uint16_t{1}, std::uint16_t{46}, std::uint16_t{62},
                            static_cast<std::uint16_t>(-1), std::uint16_t{2}, static_cast<std::uint16_t>(-3),
                            std::uint16_t{0}, std::uint16_t{0x00FF}})
        list.push_back(w);
    // The four extra words hold 0xAAAA so that a write past the end of the copy can be seen.
    std::vector<std::uint16_t> out(list.size() + 4, 0xAAAA);
    const int n = UvShiftCopy(list.data(), static_cast<int>(list.size()), out.data(), static_cast<int>(out.size()), {64, 128});
    ASSERT_EQ(n, static_cast<int>(list.size()));
    EXPECT_EQ(out[10], 7);
    EXPECT_EQ(out[11], 2);
    EXPECT_EQ(out[12], 0);               // the index as it is
    EXPECT_EQ(out[13], 16 + 64);         // u 14
    EXPECT_EQ(out[14], 32 + 128);        // v 30
    EXPECT_EQ(out[17], 64 + 128);        // v 62
    EXPECT_EQ(out[20], 0 + 64);          // u -3 goes to 0
    EXPECT_EQ(out[n - 1], 0x00FF);
    EXPECT_EQ(out[n], 0xAAAA) << "nothing written past the copy";
    // No end word inside the list, or an output too small: refused.
    EXPECT_EQ(UvShiftCopy(list.data(), static_cast<int>(list.size()) - 1, out.data(), static_cast<int>(out.size()), {}), -1);
    // The copy needs 23 words. With room for 15 the space runs out inside the first strip, so the
    // limit has to hold in the middle of a strip too.
    EXPECT_EQ(UvShiftCopy(list.data(), static_cast<int>(list.size()), out.data(), 15, {}), -1);
}

} // namespace
