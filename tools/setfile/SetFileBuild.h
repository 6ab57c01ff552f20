#pragma once
// Builder of set files: the big-endian placement rows of a stage, written in the
// pair "<base>_s.bin" / "<base>_u.bin" (and the "_2p" and "_hd" variants).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace setfile {

struct Row {
    std::uint16_t id = 0; // object-list row (bit 15 kept as given)
    std::int16_t rotX = 0, rotY = 0, rotZ = 0;
    float pos[3] = {0, 0, 0};
    float param[3] = {0, 0, 0};
};

// One file: a 32-byte header (u32 count, 28 zero bytes) and 32 bytes per row.
std::string Encode(const std::vector<Row>& rows);
// Decodes a file written by Encode (rows beyond the data are ignored); false when the
// header is missing.
bool Decode(const std::string& bytes, std::vector<Row>* rows);

// Writes base + variant + "_s.bin" and "_u.bin" into folder; variant "", "_2p" or "_hd".
bool WritePair(const std::filesystem::path& folder, const std::string& base, const std::string& variant,
               const std::vector<Row>& rowsS, const std::vector<Row>& rowsU);

// One row from text: "id rotX rotY rotZ x y z px py pz" (angles as integers); false on bad text.
bool ParseRow(const std::string& line, Row* row);

} // namespace setfile
