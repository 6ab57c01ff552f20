#pragma once
// A small writer of Standard MIDI Files (format 0, one track) for event sound
// sequences: the sample tree's cut-scene bank and the sequencer tests.
#include <cstdint>
#include <string>
#include <vector>

namespace cuesheet {

struct MidiEvent {
    uint32_t delta = 0;         // ticks since the previous event
    std::vector<uint8_t> bytes; // status and data bytes (meta: FF type length data)
};

inline void MidiPutVarLen(std::string& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v && n < 5);
    while (n--) out.push_back(char(groups[n] | (n ? 0x80 : 0)));
}

inline std::string BuildMidi(uint16_t division, const std::vector<MidiEvent>& events, bool endOfTrack = true) {
    std::string track;
    for (const auto& e : events) {
        MidiPutVarLen(track, e.delta);
        track.append(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
    }
    if (endOfTrack) track += std::string("\x00\xFF\x2F\x00", 4);
    std::string out = "MThd";
    const uint8_t head[10] = {0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
    out.append(reinterpret_cast<const char*>(head), 10);
    out += "MTrk";
    const uint32_t n = uint32_t(track.size());
    const char len[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    out.append(len, 4);
    return out + track;
}

} // namespace cuesheet
