#pragma once
// What the stage file builders share: big-endian words and floats, a file
// written whole (its folders made), and a message run (big-endian offsets ended
// by 0xFFFFFFFF, then the zero-ended texts), plain or packed.
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample::stagefile {

inline void PutBe32(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

inline void PutBeFloat(std::string& out, float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    PutBe32(out, w);
}

inline bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

inline std::string MessageRun(const std::vector<std::string>& texts) {
    std::string offsets, body;
    const std::size_t start = 4 * texts.size() + 4;
    for (const std::string& t : texts) {
        PutBe32(offsets, static_cast<std::uint32_t>(start + body.size()));
        body += t;
        body.push_back('\0');
    }
    PutBe32(offsets, 0xFFFFFFFFu);
    return offsets + body;
}

inline std::string Packed(const std::string& plain) {
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(plain.begin(), plain.end()));
    return std::string(packed.begin(), packed.end());
}

// A light file: twelve scene lights from above and in front, of that
// diffuse level.
inline std::string LightFile(float diffuse) {
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, diffuse, 1.0f, 1.0f, 1.0f}) PutBeFloat(light, f);
    return light;
}

// A fog file: linear fog of the colour 0xRRGGBB from near to far.
inline std::string LinearFog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    PutBe32(fog, 0x00030002u);
    PutBe32(fog, rgb << 8);
    PutBeFloat(fog, farZ);
    PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) PutBe32(fog, 0);
    return fog;
}

} // namespace mksample::stagefile
