#include "platform/sound/AdxHeader.h"
#include "platform/runix/base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace Runix::Sound {

namespace {


bool AdxHeaderFail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

} // namespace

bool ParseAdxHeader(const uint8_t* data, std::size_t size, AdxHeaderInfo& out, std::string* why) {
    out = AdxHeaderInfo{};
    if (!data || size < 0x14) return AdxHeaderFail(why, "too short for a stream header");
    if (ReadBe16(data) != 0x8000) return AdxHeaderFail(why, "no stream signature");
    // The stored word counts from byte 4: a word of 0x20 puts the data at 36 and the mark at bytes
    // 30 to 35. The lower bound of 26 keeps the mark clear of the fixed fields.
    const uint32_t dataOffset = uint32_t(ReadBe16(data + 2)) + 4;
    if (dataOffset < 0x14 + 6 || dataOffset > size)
        return AdxHeaderFail(why, "data offset outside the header bytes");
    // Decoders expect the copyright mark right before the data.
    if (std::memcmp(data + dataOffset - 6, "(c)CRI", 6) != 0)
        return AdxHeaderFail(why, "copyright mark missing before the data");

    out.encoding = data[4];
    out.blockSize = data[5];
    out.bitDepth = data[6];
    out.channels = data[7];
    out.sampleRate = ReadBe32(data + 8);
    out.sampleCount = ReadBe32(data + 12);
    out.highPassCutoff = ReadBe16(data + 16);
    out.version = data[18];
    out.flags = data[19];
    out.dataOffset = dataOffset;

    // AHX leaves here, so the block, flag and loop rules below apply to ADX alone.
    if (out.IsAhx()) {
        if (out.channels != 1) return AdxHeaderFail(why, "AHX stream with other than one channel");
        return true;
    }
    if (out.encoding != kAdxEncodingStandard && out.encoding != kAdxEncodingExponential)
        return AdxHeaderFail(why, "unknown encoding");
    if (out.blockSize != 18 || out.bitDepth != 4)
        return AdxHeaderFail(why, "unsupported block layout");
    if (out.channels < 1 || out.channels > 2) return AdxHeaderFail(why, "unsupported channel count");
    if (out.flags != 0) return AdxHeaderFail(why, "encrypted stream");

    // Loop information: version 3 keeps it right after the fixed fields; version 4
    // after one further word and the decoder history (four bytes a channel, at
    // least eight). Only used when the header is long enough to hold it.
    std::size_t loopBase = 0;
    if (out.version == 3) loopBase = 0x14;
    else if (out.version == 4) loopBase = 0x18 + std::max<std::size_t>(8, 4 * std::size_t(out.channels));
    // The loop fields must end before the mark. Version 4 with two channels starts them at 32, so
    // they need a header end of 56 or more.
    const std::size_t headerEnd = dataOffset - 6;
    if (loopBase != 0 && loopBase + 0x18 <= headerEnd) {
        const uint8_t* lp = data + loopBase;
        const uint32_t enabled = ReadBe32(lp + 4);
        const uint32_t start = ReadBe32(lp + 8);
        const uint32_t end = ReadBe32(lp + 16);
        // Loop points that are out of order or past the last sample are dropped without failing
        // the parse; the stream then plays unlooped.
        if (enabled != 0 && start < end && end <= out.sampleCount) {
            out.hasLoop = true;
            out.loopStartSample = start;
            out.loopEndSample = end;
        }
    }
    return true;
}

} // namespace Runix::Sound
