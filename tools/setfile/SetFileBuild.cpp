/*
 * Converts placement rows between memory, a big-endian binary image and lines of text. Encode and
 * Decode share one fixed layout, a 32-byte header followed by 32-byte rows, so a change to either
 * must be made in both. The byte helpers assemble values by shifts, which makes the result
 * independent of the host's byte order. WritePair puts two encoded row lists on disk, while
 * ParseRow fills a single row that a caller can collect for Encode.
 */
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace setfile {

namespace {

void PutBe32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}
void PutBe16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}
void PutBeFloat(std::string& out, float f) {
    std::uint32_t bits;
    // Copying the bits keeps the float's exact pattern, which a numeric cast would not: 1.0f is
    // stored as 3F 80 00 00.
    std::memcpy(&bits, &f, sizeof bits);
    PutBe32(out, bits);
}
std::uint32_t GetBe32(const std::string& in, std::size_t at) {
    // Bytes are read as unsigned so that values from 0x80 up are not sign-extended into the higher
    // bits. The caller must make sure that four bytes exist at this offset.
    const auto* p = reinterpret_cast<const unsigned char*>(in.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t GetBe16(const std::string& in, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data() + at);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
float GetBeFloat(const std::string& in, std::size_t at) {
    const std::uint32_t bits = GetBe32(in, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

std::string Encode(const std::vector<Row>& rows) {
    std::string out;
    PutBe32(out, static_cast<std::uint32_t>(rows.size()));
    // The padding brings the header to 32 bytes, the offset at which Decode looks for row 0.
    out.append(28, '\0');
    for (const Row& r : rows) {
        PutBe16(out, r.id);
        PutBe16(out, static_cast<std::uint16_t>(r.rotX));
        PutBe16(out, static_cast<std::uint16_t>(r.rotY));
        PutBe16(out, static_cast<std::uint16_t>(r.rotZ));
        // The four 16-bit fields take bytes 0 to 7, so positions start at byte 8 and parameters at
        // byte 20 of the row.
        for (float f : r.pos) PutBeFloat(out, f);
        for (float f : r.param) PutBeFloat(out, f);
    }
    return out;
}

bool Decode(const std::string& bytes, std::vector<Row>* rows) {
    // The list is emptied before the size check, so a failed call also discards the caller's
    // earlier rows.
    rows->clear();
    if (bytes.size() < 32) return false;
    // Counts whole rows only. With 100 bytes, (100 - 32) / 32 gives 2, so a header count of 5 is
    // lowered to 2 and the last 4 bytes are ignored. This limit keeps every read below inside the
    // data.
    const std::size_t present = (bytes.size() - 32) / 32;
    std::size_t count = GetBe32(bytes, 0);
    if (count > present) count = present;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 32 + 32 * i;
        Row r;
        r.id = GetBe16(bytes, at);
        r.rotX = static_cast<std::int16_t>(GetBe16(bytes, at + 2));
        r.rotY = static_cast<std::int16_t>(GetBe16(bytes, at + 4));
        r.rotZ = static_cast<std::int16_t>(GetBe16(bytes, at + 6));
        for (int k = 0; k < 3; ++k) r.pos[k] = GetBeFloat(bytes, at + 8 + 4 * k);
        for (int k = 0; k < 3; ++k) r.param[k] = GetBeFloat(bytes, at + 20 + 4 * k);
        rows->push_back(r);
    }
    return true;
}

bool WritePair(const std::filesystem::path& folder, const std::string& base, const std::string& variant,
               const std::vector<Row>& rowsS, const std::vector<Row>& rowsU) {
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    // The "_u" file is attempted only after the "_s" file succeeds; if the second write fails, the
    // first file stays on disk.
    return WriteWhole(folder / (base + variant + "_s.bin"), Encode(rowsS)) &&
           WriteWhole(folder / (base + variant + "_u.bin"), Encode(rowsU));
}

bool ParseRow(const std::string& line, Row* row) {
    std::istringstream in(line);
    long id, rx, ry, rz;
    // Values are gathered in a local row, so the caller's row is left unchanged when parsing
    // fails.
    Row r;
    if (!(in >> id >> rx >> ry >> rz >> r.pos[0] >> r.pos[1] >> r.pos[2] >> r.param[0] >> r.param[1] >> r.param[2]))
        return false;
    if (id < 0 || id > 0xFFFF) return false;
    r.id = static_cast<std::uint16_t>(id);
    // Angles keep their low 16 bits, so 49152 becomes -16384, which Encode writes as C0 00.
    r.rotX = static_cast<std::int16_t>(rx);
    r.rotY = static_cast<std::int16_t>(ry);
    r.rotZ = static_cast<std::int16_t>(rz);
    *row = r;
    return true;
}

} // namespace setfile
