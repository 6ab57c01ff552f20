#include "src/file_ctl/Prs.h"
#include "src/misc/Diagnostic.h"
#include "tools/prs/PrsCompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Expand(const Bytes& packed, std::size_t room, PrsStatus* status = nullptr) {
    Bytes out(room, 0xEE);
    const PrsResult r = PrsExpand(packed.data(), packed.size(), out.data(), out.size());
    if (status) *status = r.status;
    out.resize(r.size);
    return out;
}

TEST(PrsDecode, HandBuiltStreamsExpandAsTheFormatSays) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    std::vector<Case> cases;
    {
        // Control bits 0 1 then the bytes 00 00: the end mark, nothing written.
        cases.push_back({"end mark only", {0x02, 0x00, 0x00}, {}});
    }
    {
        prstool::PrsWriter w;
        w.Literal('a');
        w.LongCopy(1, 1, true); // lo & 7 == 0, length byte 0: copies one byte
        w.End();
        cases.push_back({"long copy with length byte 0", w.bytes(), {'a', 'a'}});
    }
    {
        prstool::PrsWriter w;
        w.Literal('x');
        w.ShortCopy(5, 1); // offset byte 0xFF: the previous byte, repeated
        w.End();
        EXPECT_EQ(w.bytes()[2], 0xFF);
        cases.push_back({"short copy distance 1 repeats", w.bytes(), Bytes(6, 'x')});
    }
    {
        // Seven literals use seven bits of the first control byte; the short copy's
        // first two bits finish it and its two length bits come from a control byte
        // fetched before the copy's offset byte.
        prstool::PrsWriter w;
        Bytes expected;
        for (std::uint8_t c = 'a'; c < 'a' + 6; ++c) {
            w.Literal(c);
            expected.push_back(c);
        }
        w.ShortCopy(4, 3);
        for (int i = 0; i < 4; ++i) expected.push_back(expected[expected.size() - 3]);
        w.End();
        // 6 literal bits + 2 = 8: the length bits (1, 0) start the next control
        // byte, which sits directly before the offset byte; the end mark's bits
        // (0, 1) follow in it: 0b1001.
        const Bytes& s = w.bytes();
        EXPECT_EQ(s[7], 0x09);
        EXPECT_EQ(s[8], 256 - 3);
        cases.push_back({"control byte boundary inside a short copy", s, expected});
    }
    {
        prstool::PrsWriter w;
        for (int i = 0; i < 300; ++i) w.Literal(static_cast<std::uint8_t>(i));
        w.LongCopy(256, 300);
        w.LongCopy(9, 556);
        w.End();
        Bytes expected;
        for (int i = 0; i < 300; ++i) expected.push_back(static_cast<std::uint8_t>(i));
        for (int i = 0; i < 256; ++i) expected.push_back(expected[expected.size() - 300]);
        for (int i = 0; i < 9; ++i) expected.push_back(expected[expected.size() - 556]);
        cases.push_back({"long copies, longest length and far distance", w.bytes(), expected});
    }
    for (const Case& c : cases) {
        PrsStatus status{};
        EXPECT_EQ(Expand(c.stream, 4096, &status), c.expected) << c.what;
        EXPECT_EQ(status, PrsStatus::Ok) << c.what;
    }
}

TEST(PrsDecode, RefusesStreamsThatRunPastTheirBounds) {
    struct Case {
        const char* what;
        Bytes stream;
        std::size_t room;
        PrsStatus expected;
    };
    prstool::PrsWriter beforeStart;
    beforeStart.Literal('a');
    beforeStart.ShortCopy(2, 2); // reaches one byte before the output
    beforeStart.End();

    prstool::PrsWriter farBack;
    farBack.LongCopy(4, 100);
    farBack.End();

    prstool::PrsWriter long20;
    long20.Literal('z');
    long20.LongCopy(200, 1, true);
    long20.End();

    const Bytes literals = prstool::CompressLiterals(reinterpret_cast<const std::uint8_t*>("abcdefgh"), 8);
    Bytes noEnd = literals;
    noEnd.resize(noEnd.size() - 3); // drop the end mark's bits' bytes
    const Case cases[] = {
        {"copy before the start (short)", beforeStart.bytes(), 64, PrsStatus::BadDistance},
        {"copy before the start (long)", farBack.bytes(), 64, PrsStatus::BadDistance},
        {"literals past the room", literals, 7, PrsStatus::OutputOverrun},
        {"copy past the room", long20.bytes(), 100, PrsStatus::OutputOverrun},
        {"no end mark", noEnd, 64, PrsStatus::InputOverrun},
        {"empty input", {}, 64, PrsStatus::InputOverrun},
        {"end mark cut after its bits", {0x02, 0x00}, 64, PrsStatus::InputOverrun},
    };
    for (const Case& c : cases) {
        Bytes out(c.room + 16, 0xEE);
        const PrsResult r = PrsExpand(c.stream.data(), c.stream.size(), out.data(), c.room);
        EXPECT_EQ(r.status, c.expected) << c.what;
        EXPECT_LE(r.size, c.room) << c.what;
        for (std::size_t i = c.room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.what << " wrote past the room";
    }
}

// Streams of every kind of command, built op by op next to their plain
// expansion (one byte at a time from the given distance back).
struct PlainStream {
    prstool::PrsWriter writer;
    Bytes expected;

    void Literal(std::uint8_t value) {
        writer.Literal(value);
        expected.push_back(value);
    }
    void Copy(unsigned length, unsigned distance, bool longForm, bool extraByte = false) {
        if (longForm) writer.LongCopy(length, distance, extraByte);
        else writer.ShortCopy(length, distance);
        for (unsigned i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
    }
};

TEST(PrsDecode, MatchesOfEveryNearDistanceAndBlockLengthExpandAsPlainCopies) {
    // Matches one byte back to past one 16-byte block back, of lengths around
    // the 8- and 16-byte blocks and the longest, between literal runs of
    // every length up to a control byte and more, and far matches in both
    // forms; the stream runs over several 8 KiB stretches of output.
    PlainStream p;
    std::mt19937 rng(11);
    for (int i = 0; i < 40; ++i) p.Literal(static_cast<std::uint8_t>(rng()));
    const unsigned lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 15, 16, 17, 18, 31, 32, 33, 255, 256};
    for (int round = 0; round < 3; ++round) {
        for (unsigned distance = 1; distance <= 20; ++distance) {
            for (unsigned length : lengths) {
                if (length >= 3) p.Copy(length, distance, true, length > 9 || round == 1);
                if (length >= 2 && length <= 5) p.Copy(length, distance, false);
                for (unsigned n = rng() % 11; n > 0; --n) p.Literal(static_cast<std::uint8_t>(rng()));
            }
        }
        for (int i = 0; i < 300; ++i) {
            const unsigned distance = 1 + rng() % std::min<std::size_t>(8191, p.expected.size());
            p.Copy(3 + rng() % 7, distance, true);
            p.Copy(1 + rng() % 256, distance, true, true);
            p.Copy(2 + rng() % 4, 1 + rng() % 256, false);
        }
    }
    p.Copy(3, 100, true); // a short copy from far back ends the data
    p.writer.End();
    ASSERT_GT(p.expected.size(), 3u * 8192);
    // Exact room, room to spare, and the data ending just inside the room
    // at each offset from the exact size up to one command's worth; the
    // stream alone and followed by bytes past its end mark (as in a padded
    // file), which the expansion meets with room for more.
    const Bytes plain = p.writer.bytes();
    const Bytes padded = [&] {
        Bytes b = plain;
        b.resize(b.size() + 32, 0x55);
        return b;
    }();
    for (const Bytes* stream : {&plain, &padded}) {
        for (std::size_t spare : {0, 1, 15, 16, 17, 278, 279, 280, 600, 9000}) {
            Bytes out(p.expected.size() + spare, 0xEE);
            const PrsResult r = PrsExpand(stream->data(), stream->size(), out.data(), out.size());
            ASSERT_EQ(r.status, PrsStatus::Ok) << "spare " << spare;
            ASSERT_EQ(r.size, p.expected.size()) << "spare " << spare;
            EXPECT_TRUE(std::equal(p.expected.begin(), p.expected.end(), out.begin())) << "spare " << spare;
            EXPECT_EQ(Bytes(out.begin() + p.expected.size(), out.end()), Bytes(spare, 0xEE)) << "spare " << spare;
        }
    }
}

TEST(PrsDecode, RefusalsFarIntoTheDataLeaveTheBytesPastTheExpandedOnes) {
    // Each stream expands well over a stretch of good data before its fault,
    // with room to spare, so the fault is met in the middle of the data.
    PlainStream good;
    for (int i = 0; i < 9000; ++i) good.Literal(static_cast<std::uint8_t>(i * 7));
    const Bytes prefix = good.expected;

    prstool::PrsWriter early;
    for (int i = 0; i < 397; ++i) early.Literal(static_cast<std::uint8_t>(i));
    early.LongCopy(40, 398); // reaches one byte before the output
    early.End();
    Bytes earlyPadded = early.bytes();
    earlyPadded.resize(earlyPadded.size() + 32, 0x55); // the fault met with more bytes to read

    prstool::PrsWriter tooLong = good.writer;
    tooLong.LongCopy(200, 300, true);
    tooLong.End();

    prstool::PrsWriter cut = good.writer;
    cut.LongCopy(200, 300, true);
    Bytes cutBytes = cut.bytes();
    cutBytes.pop_back(); // ends before the long copy's length byte

    struct Case {
        const char* what;
        Bytes stream;
        std::size_t room;
        PrsStatus status;
        std::size_t size;
    };
    const Case cases[] = {
        {"copy before the start", earlyPadded, 4096, PrsStatus::BadDistance, 397},
        {"copy past the room", tooLong.bytes(), 9100, PrsStatus::OutputOverrun, 9000},
        {"data cut short", cutBytes, 20000, PrsStatus::InputOverrun, 9000},
    };
    for (const Case& c : cases) {
        Bytes out(c.room, 0xEE);
        const PrsResult r = PrsExpand(c.stream.data(), c.stream.size(), out.data(), out.size());
        EXPECT_EQ(r.status, c.status) << c.what;
        ASSERT_EQ(r.size, c.size) << c.what;
        if (c.size >= prefix.size()) {
            EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), out.begin())) << c.what;
        }
        EXPECT_EQ(Bytes(out.begin() + r.size, out.end()), Bytes(c.room - r.size, 0xEE)) << c.what;
    }
}

TEST(PrsDecode, RefusalPrintsOneDiagnostic) {
    const Bytes literals = prstool::CompressLiterals(reinterpret_cast<const std::uint8_t*>("abcdefgh"), 8);
    Bytes out(4);
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(PrsDecode(literals.data(), literals.size(), out.data(), out.size(), "test.prs"), -1);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
    Bytes room(8);
    EXPECT_EQ(PrsDecode(literals.data(), literals.size(), room.data(), room.size(), "test.prs"), 8);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
}

TEST(PrsCompress, RoundTripsDataOfManyShapes) {
    std::mt19937 rng(7);
    std::vector<Bytes> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(Bytes(100000, 0));                     // one long run
    {
        Bytes noise(70000);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        inputs.push_back(noise);                            // incompressible
    }
    {
        Bytes text;
        const std::string words[] = {"ring ", "spring ", "dash panel ", "item box ", "goal "};
        while (text.size() < 200000) {
            const std::string& w = words[rng() % 5];
            text.insert(text.end(), w.begin(), w.end());
        }
        inputs.push_back(text);                             // far and near repeats
    }
    {
        Bytes periodic(50000);
        for (std::size_t i = 0; i < periodic.size(); ++i)
            periodic[i] = static_cast<std::uint8_t>((i % 8191) * 7 + (i / 8191));
        inputs.push_back(periodic);                         // matches at the window's edge
    }
    {
        // Short periods copy from a source that overlaps the match; each
        // period's block ends on a different length.
        Bytes shortPeriods;
        for (std::size_t period = 2; period <= 20; ++period)
            for (std::size_t i = 0; i < 40 + period * 13; ++i)
                shortPeriods.push_back(static_cast<std::uint8_t>(i % period + period * 16));
        inputs.push_back(shortPeriods);
    }
    for (const Bytes& input : inputs) {
        const Bytes packed = prstool::Compress(input);
        PrsStatus status{};
        const Bytes out = Expand(packed, input.size(), &status);
        ASSERT_EQ(status, PrsStatus::Ok) << "size " << input.size();
        EXPECT_EQ(out, input) << "size " << input.size();
        // With room to spare, nothing past the data is written: loaders read
        // what follows as the buffer's own (zeros ending a text).
        Bytes whole(input.size() + 600, 0xEE);
        const PrsResult r = PrsExpand(packed.data(), packed.size(), whole.data(), whole.size());
        ASSERT_EQ(r.size, input.size());
        EXPECT_TRUE(std::equal(input.begin(), input.end(), whole.begin()));
        EXPECT_EQ(Bytes(whole.begin() + input.size(), whole.end()), Bytes(600, 0xEE)) << "size " << input.size();
    }
    // Repetitive data really shrinks.
    EXPECT_LT(prstool::Compress(inputs[2]).size(), inputs[2].size() / 50);
}

} // namespace
