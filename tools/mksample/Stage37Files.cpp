// Stage 37's files below gd_PC/: the placement pair "set0037_s.bin" /
// "set0037_u.bin" (switch 4 that opens the cover, the clear switch and the
// goal door it opens), the light file, the guide-robot texts "mh0037", a
// camera file and the texture archives only this stage loads.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SolidPack.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the stage's object list.
constexpr std::uint16_t Stg37Ring = 0, Stg37Switch = 9, Stg37ClearSw = 70, Stg37GoalDoor = 76;

setfile::Row Stg37Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                      std::int16_t rz = 0, float p0 = 0.0f, float p1 = 0.0f, float p2 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

void Stg37Put(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

bool Stg37Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

std::vector<SolidPackPicture> Stg37Pictures(const char* stem, int count, std::uint32_t argb) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back({std::string(stem) + std::to_string(i), argb + 0x000101u * i});
    return pictures;
}

std::vector<setfile::Row> Stage37Rows() {
    return {
        Stg37Row(Stg37Ring, 0.0f, 15.0f, 60.0f), Stg37Row(Stg37Ring, 0.0f, 15.0f, 20.0f),
        // Switch 4 (its number in scale y) opens the cover.
        Stg37Row(Stg37Switch, 100.0f, 0.0f, -100.0f, 0, 0, 0, 0.0f, 4.0f, 0.0f),
        // The clear switch and the door that waits for it.
        Stg37Row(Stg37ClearSw, -100.0f, 0.0f, -150.0f),
        Stg37Row(Stg37GoalDoor, 0.0f, 0.0f, -320.0f),
    };
}

} // namespace

bool BuildStage37Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0037", "", Stage37Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 35's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, 0.1f, 1.0f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) {
            std::uint32_t w;
            std::memcpy(&w, &f, sizeof w);
            Stg37Put(light, w);
        }
    // The guide texts: 23 entries, so that texts 21 and 22 exist.
    std::vector<std::string> texts;
    for (int i = 0; i < 23; ++i) texts.push_back("WATER WORKS " + std::to_string(i));
    texts[21] = "FIND THE SWITCH";
    texts[22] = "THE COVER OPENS";
    std::string offsets, body;
    const std::size_t start = 4 * texts.size() + 4;
    for (const std::string& t : texts) {
        Stg37Put(offsets, static_cast<std::uint32_t>(start + body.size()));
        body += t;
        body.push_back('\0');
    }
    Stg37Put(offsets, 0xFFFFFFFFu);
    const std::string table = offsets + body;
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(table.begin(), table.end()));
    const std::string packedText(packed.begin(), packed.end());
    bool ok = Stg37Write(gd / "stg37_light.bin", light);
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Stg37Write(gd / folder / "mh0037e.prs", packedText);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(35), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_bz_walker", 0x7F10, Stg37Pictures("bz_walker", 4, 0xFF606878u), 1) &&
         SolidPackWrite(gd, "stg37_machine", 0x7F18, Stg37Pictures("stg37_machine", 5, 0xFF405068u), 1) &&
         SolidPackWrite(gd, "bgtex35", 0x7F20, Stg37Pictures("bz_bg", 2, 0xFF202830u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 35's files\n");
    return ok;
}

} // namespace mksample
