#pragma once
// Writers of the sound formats the game reads: 4-bit ADX streams and AFS archives.
// Shared by the sample-tree builder and the sound tests (header only, no engine calls).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace soundenc {

inline void PutBe16(std::string& s, std::size_t at, uint32_t v) {
    s[at] = char((v >> 8) & 0xFF);
    s[at + 1] = char(v & 0xFF);
}
inline void PutBe32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}
inline void PutLe32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

struct AdxLoop {
    bool enabled = false;
    uint32_t start = 0; // first sample of the loop
    uint32_t end = 0;   // first sample after the loop
};

// Prediction coefficients of the decoder (12-bit fixed point) for a high-pass cutoff.
inline void AdxCoefficients(int cutoff, int rate, int coef[2]) {
    const double a = std::sqrt(2.0) - std::cos(2.0 * M_PI * cutoff / rate);
    const double b = std::sqrt(2.0) - 1.0;
    const double c = (a - std::sqrt((a + b) * (a - b))) / b;
    coef[0] = int(std::lrint(float(c * 2.0 * 4096)));
    coef[1] = int(std::lrint(float(-(c * c) * 4096)));
}

// Encodes interleaved 16-bit samples (1 or 2 channels) as a standard 4-bit ADX stream.
// version 3 or 4 selects where the loop information lives in the header.
inline std::string EncodeAdx(const std::vector<int16_t>& pcm, int channels, uint32_t rate,
                             AdxLoop loop = {}, int version = 3) {
    const uint32_t frames = uint32_t(pcm.size() / std::size_t(channels));
    const int cutoff = 500;
    // Version 4 keeps a word and the decoder history (eight bytes for one or two
    // channels) before the loop information.
    const std::size_t loopBase = version == 4 ? 0x20 : 0x14;
    const std::size_t dataOffset = version == 4 ? 0x50 : 0x40;
    std::string out(dataOffset, '\0');
    PutBe16(out, 0, 0x8000);
    PutBe16(out, 2, uint32_t(dataOffset - 4));
    out[4] = 3;
    out[5] = 18;
    out[6] = 4;
    out[7] = char(channels);
    PutBe32(out, 8, rate);
    PutBe32(out, 12, frames);
    PutBe16(out, 16, uint32_t(cutoff));
    out[18] = char(version);
    out[19] = 0;
    if (loop.enabled) {
        const uint32_t blockBytes = 18u * uint32_t(channels);
        PutBe16(out, loopBase + 0, 0);
        PutBe16(out, loopBase + 2, 1);
        PutBe32(out, loopBase + 4, 1);
        PutBe32(out, loopBase + 8, loop.start);
        PutBe32(out, loopBase + 12, uint32_t(dataOffset) + loop.start / 32 * blockBytes);
        PutBe32(out, loopBase + 16, loop.end);
        PutBe32(out, loopBase + 20, uint32_t(dataOffset) + (loop.end + 31) / 32 * blockBytes);
    }
    out.replace(dataOffset - 6, 6, "(c)CRI");

    int coef[2];
    AdxCoefficients(cutoff, int(rate), coef);
    std::vector<int> s1(std::size_t(channels), 0), s2(std::size_t(channels), 0);
    const uint32_t blocks = (frames + 31) / 32;
    for (uint32_t b = 0; b < blocks; ++b) {
        for (int ch = 0; ch < channels; ++ch) {
            int x[32];
            for (int i = 0; i < 32; ++i) {
                const uint32_t f = b * 32 + uint32_t(i);
                x[i] = f < frames ? pcm[std::size_t(f) * std::size_t(channels) + std::size_t(ch)] : 0;
            }
            // Scale from the open-loop residual, then encode against the decoder's own
            // reconstruction; widen the scale while nibbles would clip.
            int estimate = 0;
            {
                int a1 = s1[std::size_t(ch)], a2 = s2[std::size_t(ch)];
                for (int i = 0; i < 32; ++i) {
                    const int pred = (coef[0] * a1 + coef[1] * a2) >> 12;
                    estimate = std::max(estimate, std::abs(x[i] - pred));
                    a2 = a1;
                    a1 = x[i];
                }
            }
            int scale = std::max(1, (estimate + 6) / 7);
            std::string block(18, '\0');
            int r1 = 0, r2 = 0;
            for (int attempt = 0; attempt < 8; ++attempt) {
                r1 = s1[std::size_t(ch)];
                r2 = s2[std::size_t(ch)];
                int worst = 0;
                std::fill(block.begin(), block.end(), '\0');
                for (int i = 0; i < 32; ++i) {
                    const int pred = (coef[0] * r1 + coef[1] * r2) >> 12;
                    const double want = double(x[i] - pred) / scale;
                    const int d = std::clamp(int(std::lround(want)), -8, 7);
                    worst = std::max(worst, int(std::fabs(want - d) > 1.0));
                    const int s0 = std::clamp(d * scale + pred, -32768, 32767);
                    r2 = r1;
                    r1 = s0;
                    const uint8_t nib = uint8_t(d & 0xF);
                    block[2 + std::size_t(i / 2)] |= char(i % 2 == 0 ? nib << 4 : nib);
                }
                if (!worst || scale >= 0x7FFF) break;
                scale = std::min(0x7FFF, scale + scale / 4 + 1);
            }
            PutBe16(block, 0, uint32_t(scale));
            s1[std::size_t(ch)] = r1;
            s2[std::size_t(ch)] = r2;
            out += block;
        }
    }
    // End marker block.
    std::string footer(18, '\0');
    PutBe16(footer, 0, 0x8001);
    PutBe16(footer, 2, 14);
    out += footer;
    return out;
}

// A sine tone of `frames` samples per channel at `freq` Hz and `amplitude` (0..32767).
inline std::vector<int16_t> SineTone(uint32_t frames, int channels, uint32_t rate, double freq,
                                     double amplitude) {
    std::vector<int16_t> pcm(std::size_t(frames) * std::size_t(channels));
    for (uint32_t f = 0; f < frames; ++f) {
        const double v = amplitude * std::sin(2.0 * M_PI * freq * f / rate);
        for (int ch = 0; ch < channels; ++ch)
            pcm[std::size_t(f) * std::size_t(channels) + std::size_t(ch)] = int16_t(std::lround(v));
    }
    return pcm;
}

// An AFS archive: "AFS\0", file count, {offset, size} per file, then the name table
// pointer; files aligned to 2048 bytes; a name table of 48-byte records at the end.
inline std::string BuildAfs(const std::vector<std::pair<std::string, std::string>>& files) {
    auto align = [](std::size_t v) { return (v + 2047) / 2048 * 2048; };
    const std::size_t tocBytes = 8 + 8 * files.size() + 8;
    std::string out(align(tocBytes), '\0');
    out.replace(0, 4, std::string("AFS\0", 4));
    PutLe32(out, 4, uint32_t(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t at = out.size();
        PutLe32(out, 8 + 8 * i, uint32_t(at));
        PutLe32(out, 12 + 8 * i, uint32_t(files[i].second.size()));
        out += files[i].second;
        out.resize(align(out.size()), '\0');
    }
    const std::size_t names = out.size();
    for (const auto& f : files) {
        std::string rec(48, '\0');
        rec.replace(0, std::min<std::size_t>(f.first.size(), 31), f.first.substr(0, 31));
        PutLe32(rec, 44, uint32_t(f.second.size()));
        out += rec;
    }
    PutLe32(out, 8 + 8 * files.size(), uint32_t(names));
    PutLe32(out, 12 + 8 * files.size(), uint32_t(48 * files.size()));
    return out;
}

} // namespace soundenc
