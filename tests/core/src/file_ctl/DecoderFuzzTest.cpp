// Damaged inputs for the decoders of outside data: whatever the bytes, they stay
// inside their buffers and report failure instead of crashing.
#include "src/Kwutil/KwChunkFile.h"
#include "src/Text/Message.h"
#include "src/file_ctl/Prs.h"
#include "tools/minievent/MiniEventBuild.h"
#include "tools/prs/PrsCompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(DecoderFuzz, DamagedPrsStreamsStayInsideTheirRoom) {
    // The fixed seed repeats the same damage in each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(20261214);
    std::vector<std::uint8_t> original(3000);
    // Each 37 bytes hold 20 repetitive ones and 17 random ones, giving the compressor both matches
    // and literals.
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint8_t>((i % 37 < 20) ? i % 7 : rng());
    const auto packed = prstool::Compress(original);
    constexpr std::size_t guard = 64;
    for (int round = 0; round < 3000; ++round) {
        auto stream = packed;
        const int damage = 1 + static_cast<int>(rng() % 4);
        for (int d = 0; d < damage; ++d) stream[rng() % stream.size()] = static_cast<std::uint8_t>(rng());
        if (rng() % 4 == 0) stream.resize(rng() % stream.size());
        // The room runs from 1 to 4000 bytes, so it is sometimes too small for the 3000 original
        // bytes and sometimes larger.
        const std::size_t room = 1 + rng() % 4000;
        std::vector<std::uint8_t> out(room + guard, 0xA5);
        const PrsResult r = PrsExpand(stream.data(), stream.size(), out.data(), room);
        // The status is not checked, because a damaged stream may still decode; only the bounds
        // must hold.
        ASSERT_LE(r.size, room);
        for (std::size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "round " << round;
    }
}

TEST(DecoderFuzz, MessageLookupsOnRandomBytesStayInsideTheFile) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        // Sizes run from 0 to 199, so empty files are tried as well.
        std::vector<std::uint8_t> file(rng() % 200);
        for (auto& b : file) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 64);
        for (int index = -1; index < 60; ++index) {
            const char* text = MessageFromFile(file.data(), file.size(), index);
            // An empty text need not point into the file, so the pointer checks below apply only
            // to texts with content.
            if (*text == 0) continue;
            const auto* p = reinterpret_cast<const std::uint8_t*>(text);
            ASSERT_GE(p, file.data());
            ASSERT_LT(p, file.data() + file.size());
            // The ending zero must also lie inside the file, or reading the text would run past
            // its end.
            ASSERT_NE(std::memchr(p, 0, file.data() + file.size() - p), nullptr);
        }
    }
}

TEST(DecoderFuzz, DamagedEventCameraMotionsStayInsideTheirBlock) {
    std::mt19937 rng(44);
    const auto good = minieventbuild::EventData(1, 90, -1, {{0, 0, 10, 50}, {89, 40, 10, 50}}, {{0, 0, 0, 0}});
    for (int round = 0; round < 3000; ++round) {
        auto block = good;
        const int damage = 1 + static_cast<int>(rng() % 4);
        // The first 44 bytes are neither damaged nor cut off, so the offset 44 given to the reader
        // is never beyond the block's end.
        for (int d = 0; d < damage; ++d) block[44 + rng() % (block.size() - 44)] = static_cast<std::uint8_t>(rng());
        if (rng() % 4 == 0) block.resize(44 + rng() % (block.size() - 44));
        KwMotion* motion = kwReadCameraMotionBlock(block.data(), block.size(), 44);
        if (!motion) continue;
        // Whatever decoded holds only counts whose keys were inside the block.
        const std::uint32_t tracks = kwMotionTrackCount(motion->trackWord);
        ASSERT_LE(tracks, 16u);
        if (motion->nodeData) {
            ASSERT_EQ(motion->nodeCount, 1u);
            for (std::uint32_t t = 0; t < tracks; ++t) {
                // A track without keys has no array to read, so its count is not held to the
                // block's size.
                if (!kwMotionNodeKeys(motion, 0)[t]) continue;
                // The count is widened before the multiplication: in 32 bits a damaged 0x20000000
                // times 8 would wrap to 0 and pass.
                ASSERT_LE(std::uint64_t{kwMotionNodeCounts(motion, 0)[t]} * 8, block.size());
            }
        }
        // Each motion that was decoded is released here; refused blocks gave null and left the
        // round earlier.
        kwFreeChunk(motion);
    }
}

} // namespace
