#pragma once
// Builder of the stage camera files: camera-set rows ("camset%04d%s.bin", 152-byte
// rows of 38 big-endian words), camera-line records ("camlin%04d%s.bin", 48 bytes
// each) and the combined form (expanded contents of "stg%02dcam.prs": part count,
// seven part sizes, then the parts). Header-only so that the sample-tree builder and
// the tests share it; PRS packing of the combined form is the caller's.
#include <bit>
#include "tools/common/ToolFiles.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace camfile {

struct SetRow {
    std::uint32_t words[38] = {};

    SetRow() = default;
    // mode, adjust, level, shape (1 sphere, 2 gate, 3 box), centre, rotation, size.
    SetRow(std::uint32_t mode, std::uint32_t adjust, std::uint32_t level, std::uint32_t shape,
           const float centre[3], const std::int32_t rotation[3], const float size[3]) {
        words[0] = mode;
        words[1] = adjust;
        words[2] = level;
        words[3] = shape;
        for (int i = 0; i < 3; ++i) {
            F(4 + i, centre[i]);
            words[7 + i] = static_cast<std::uint32_t>(rotation[i]);
            F(10 + i, size[i]);
        }
    }
    SetRow& F(int word, float value) {
        words[word] = std::bit_cast<std::uint32_t>(value);
        return *this;
    }
    SetRow& U(int word, std::uint32_t value) {
        words[word] = value;
        return *this;
    }
};

struct LineRecord {
    float point[3] = {};
    float radius = 0.0f;
    float camera[3] = {};
    std::uint32_t unused = 0;
    std::int16_t neighbour[6] = {-1, -1, -1, -1, -1, -1};
    std::int16_t next = -1;
    std::uint8_t start = 0;
    std::uint8_t addOffset = 0;
};

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void PutF(std::vector<std::uint8_t>& out, float v) { PutBe32(out, std::bit_cast<std::uint32_t>(v)); }

inline std::vector<std::uint8_t> EncodeSetRows(const std::vector<SetRow>& rows) {
    std::vector<std::uint8_t> out;
    for (const SetRow& r : rows)
        for (std::uint32_t w : r.words) PutBe32(out, w);
    return out;
}

inline std::vector<std::uint8_t> EncodeLines(const std::vector<LineRecord>& records) {
    std::vector<std::uint8_t> out;
    for (const LineRecord& r : records) {
        for (float v : r.point) PutF(out, v);
        PutF(out, r.radius);
        for (float v : r.camera) PutF(out, v);
        PutBe32(out, r.unused);
        for (std::int16_t n : r.neighbour) PutBe16(out, static_cast<std::uint16_t>(n));
        PutBe16(out, static_cast<std::uint16_t>(r.next));
        out.push_back(r.start);
        out.push_back(r.addOffset);
    }
    return out;
}

// The combined form from its parts: camera set, camera lines and, for demo play,
// a second set and line pair. At most seven parts.
inline std::vector<std::uint8_t> EncodeCombined(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> out;
    PutBe32(out, static_cast<std::uint32_t>(parts.size()));
    for (std::size_t i = 0; i < 7; ++i) PutBe32(out, i < parts.size() ? static_cast<std::uint32_t>(parts[i].size()) : 0u);
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string SetFileName(int stage, const std::string& letter, const std::string& demo) {
    char name[64];
    std::snprintf(name, sizeof name, "camset%04d%s%s.bin", stage, letter.c_str(), demo.c_str());
    return name;
}
inline std::string LineFileName(int stage, const std::string& demo) {
    char name[64];
    std::snprintf(name, sizeof name, "camlin%04d%s.bin", stage, demo.c_str());
    return name;
}
inline std::string CombinedFileName(int stage) {
    char name[32];
    std::snprintf(name, sizeof name, "stg%02dcam.prs", stage);
    return name;
}

inline bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return toolfiles::WriteWhole(path, bytes);
}

// The camera areas and lines of the sample test stage (stage 1): a FIX sphere near
// wall B, a POINT box beside the ledge, a COLLISION sphere the camera may not enter
// and a three-record camera chain along +z.
inline std::vector<SetRow> SampleStageRows() {
    const std::int32_t noTurn[3] = {0, 0, 0};
    std::vector<SetRow> rows;
    {
        const float c[3] = {0.0f, 0.0f, -100.0f}, s[3] = {30.0f, 0.0f, 900.0f};
        SetRow r(10, 0, 2, 1, c, noTurn, s); // FIX
        r.F(13, 0.0f).F(14, 40.0f).F(15, -60.0f).F(19, 0.0f).F(20, 5.0f).F(21, -100.0f);
        rows.push_back(r);
    }
    {
        const float c[3] = {-60.0f, 10.0f, 0.0f}, s[3] = {20.0f, 20.0f, 20.0f};
        SetRow r(8, 3, 3, 3, c, noTurn, s); // POINT, THREE1
        r.F(19, -60.0f).F(20, 0.0f).F(21, 60.0f).F(30, 60.0f).F(31, 5.0f);
        rows.push_back(r);
    }
    {
        const float c[3] = {0.0f, 30.0f, 60.0f}, s[3] = {10.0f, 0.0f, 100.0f};
        rows.push_back(SetRow(17, 0, 0, 1, c, noTurn, s)); // COLLISION
    }
    return rows;
}

inline std::vector<LineRecord> SampleStageLines() {
    std::vector<LineRecord> lines(3);
    for (int i = 0; i < 3; ++i) {
        LineRecord& r = lines[i];
        r.point[0] = -40.0f;
        r.point[2] = 100.0f * static_cast<float>(i);
        r.radius = 60.0f;
        r.camera[0] = -80.0f;
        r.camera[1] = 40.0f;
        r.camera[2] = 100.0f * static_cast<float>(i) - 40.0f;
        r.start = 1;
        if (i > 0) r.neighbour[0] = static_cast<std::int16_t>(i - 1);
        if (i < 2) {
            r.neighbour[1] = static_cast<std::int16_t>(i + 1);
            r.next = static_cast<std::int16_t>(i + 1);
        }
    }
    return lines;
}

} // namespace camfile
