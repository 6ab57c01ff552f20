#pragma once
// Console texture archives of the sample tree written as "<file>.PRS": the
// pictures in order, named "<prefix>_<i>", global indices from firstIndex on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
bool WritePictureArchive(const std::filesystem::path& gd, const std::string& file, const std::string& prefix,
                         std::uint32_t firstIndex, const std::vector<std::string>& pictures);
// A 16 x 16 picture of one colour with a square of `spotSide` texels of a
// second colour at (x, y) (none when spot is 0).
std::string SpotPicture(std::uint32_t argb, std::uint32_t spot, int x, int y, int spotSide);
} // namespace mksample
