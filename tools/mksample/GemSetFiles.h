#pragma once
// The sample stage's treasure hunt (set file "set0002_gem"): three gem
// pieces along the lane z = -60 of the test land's first floor, one for each
// of the hunt's candidate lists, so that the hunt chooses all three, and a
// search box beside the lane's start; and the
// sparkle and gem textures as loose console textures.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildGemSetFiles(const std::filesystem::path& gd);

// A 16 x 16 loose console texture "<name>.GVR" of global index `index`: a
// round blob of the ARGB colour on transparent.
bool GemTextureWrite(const std::filesystem::path& gd, const char* name, std::uint32_t index, std::uint32_t argb);

// The rows of the stage's hunt object list.
enum GemRow : int {
    GemRowPiece = 0,     // "GEM"
    GemRowFarPiece = 1,  // "GEM_F"
    GemRowSearchBox = 2, // "SCHBOX"
    GemRowCount
};

// The pieces: kind (rotation x bits 8-15), id, and where they lie.
struct GemSamplePiece {
    int kind;
    int id;
    float x, y, z;
};
inline constexpr GemSamplePiece GemSamplePieces[3] = {
    {1, 0, -60.0f, 3.0f, -60.0f},  // first list
    {0, 0, -10.0f, 3.0f, -60.0f},  // second list
    {8, 0, 40.0f, 3.0f, -60.0f},   // third list
};

// The search box, beside the lane at its start.
inline constexpr float GemSampleSearchBox[3] = {-80.0f, 0.0f, -40.0f};

} // namespace mksample
