#pragma once
// What the later Bastrel stages' sample files share: a set-file row, and the
// stage's light file, its 23 guide-robot texts (21 and 22 the stage's own) and
// its camera file.
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

setfile::Row BastrelRow(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                        std::int16_t rz = 0, float p0 = 0.0f, float p1 = 0.0f, float p2 = 0.0f);
// Solid pictures named stem0, stem1, ... in steps of one shade.
std::vector<SolidPackPicture> BastrelPictures(const char* stem, int count, std::uint32_t argb);
// "stgNN_light.bin", "mh00NNe.prs" in both message folders and the camera file.
bool BastrelStageFiles(const std::filesystem::path& gd, int stage, const std::string& textStem, const std::string& text21,
                       const std::string& text22);
// A whole fog record (528 bytes): linear fog of the colour from near to far.
bool BastrelFogFile(const std::filesystem::path& path, std::uint32_t rgb, float nearZ, float farZ);

} // namespace mksample
