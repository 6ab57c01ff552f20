// Stage 34's files below gd_PC/: the placement pair "set0034_s.bin" /
// "set0034_u.bin" (each Bastrel object, a few enemies and the goal along the
// corridor), the light file, the guide-robot texts "mh0034", a camera file and
// the texture archives the stage loads.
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
constexpr std::uint16_t Stg34Ring = 0, Stg34Goal = 14, Stg34Ghost = 56, Stg34Gold = 60, Stg34Cat = 61,
                        Stg34LightZone = 62, Stg34ElePil = 65, Stg34ElePil2 = 66, Stg34Block = 67, Stg34Block2 = 68,
                        Stg34Shutter = 69, Stg34Step = 70, Stg34Lazer = 74, Stg34StepB = 75, Stg34Switch = 76;

setfile::Row Stg34Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

void Stg34Put(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

bool Stg34Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

std::vector<SolidPackPicture> Stg34Pictures(const char* stem, int count, std::uint32_t argb) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back({std::string(stem) + std::to_string(i), argb + 0x000101u * i});
    return pictures;
}

// The corridor floor is at y -500 from z -1000; the final shaft's floor at y -800.
std::vector<setfile::Row> Stage34Rows() {
    return {
        // A light zone over the start of the corridor (type 1: a sphere).
        Stg34Row(Stg34LightZone, 0.0f, -480.0f, -1300.0f, 0, 0, 1, 120.0f, 120.0f, 120.0f),
        // Rings down the corridor.
        Stg34Row(Stg34Ring, 0.0f, -485.0f, -1200.0f), Stg34Row(Stg34Ring, 0.0f, -485.0f, -1240.0f),
        Stg34Row(Stg34Ring, 0.0f, -485.0f, -1280.0f),
        // A shuttle step (mode 1) and a lift (mode 4) beside the running line, a swing (mode 3).
        Stg34Row(Stg34Step, 0.0f, -499.0f, -1400.0f, 1, 0, 0, 30.0f, 0.4f, 20.0f),
        Stg34Row(Stg34StepB, 100.0f, -480.0f, -1500.0f, 4, 0, 0, 60.0f, 0.9f, 0.0f),
        Stg34Row(Stg34Step, -100.0f, -450.0f, -1600.0f, 3, 0, 0, 60.0f, 0.4f, 10.0f),
        // Sliding blocks, one along its facing with poison faces, one up and down without.
        Stg34Row(Stg34Block, 100.0f, -470.0f, -1750.0f, 0x0505, 0x4000, 0, 0.0f, 0.0f, 20.0f),
        Stg34Row(Stg34Block2, -100.0f, -470.0f, -1800.0f, 0x0404, 0, 0x1000, 0.0f, 0.0f, 0.0f),
        // The time switch (a countdown of 300 frames) and the laser fence behind it.
        Stg34Row(Stg34Switch, 60.0f, -500.0f, -1950.0f, 0, 0, 0, 0.0f, 0.0f, 300.0f),
        Stg34Row(Stg34Lazer, 0.0f, -480.0f, -2100.0f, 0, 0, 0, 140.0f, 10.0f, 3.0f),
        // The automatic shutter across the corridor.
        Stg34Row(Stg34Shutter, 0.0f, -500.0f, -2300.0f, 0, 0, 3),
        // Electric pillars.
        Stg34Row(Stg34ElePil, -120.0f, -500.0f, -2500.0f), Stg34Row(Stg34ElePil2, 120.0f, -500.0f, -2600.0f),
        // A few enemies and the cat.
        Stg34Row(Stg34Ghost, 0.0f, -450.0f, -2800.0f), Stg34Row(Stg34Gold, 50.0f, -480.0f, -3000.0f),
        Stg34Row(Stg34Cat, -120.0f, -500.0f, -1150.0f, 0, 0, 0, 5.0f),
        // The goal on the final shaft's floor.
        Stg34Row(Stg34Goal, 0.0f, -780.0f, -4400.0f),
    };
}

} // namespace

bool BuildStage34Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0034", "", Stage34Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 34's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, 0.1f, 1.0f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) {
            std::uint32_t w;
            std::memcpy(&w, &f, sizeof w);
            Stg34Put(light, w);
        }
    // The guide texts: 23 entries, so that messages 21 and 22 exist.
    std::vector<std::string> texts;
    for (int i = 0; i < 23; ++i) texts.push_back("BASTREL " + std::to_string(i));
    texts[21] = "RUN DOWN THE CORRIDOR";
    texts[22] = "THE SHAFT IS BELOW";
    std::string offsets, body;
    const std::size_t start = 4 * texts.size() + 4;
    for (const std::string& t : texts) {
        Stg34Put(offsets, static_cast<std::uint32_t>(start + body.size()));
        body += t;
        body.push_back('\0');
    }
    Stg34Put(offsets, 0xFFFFFFFFu);
    const std::string table = offsets + body;
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(table.begin(), table.end()));
    const std::string packedText(packed.begin(), packed.end());
    bool ok = Stg34Write(gd / "stg34_light.bin", light);
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Stg34Write(gd / folder / "mh0034e.prs", packedText);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(34), prstool::Compress(camera));
    // The common Bastrel pictures end with the time switch's circle.
    std::vector<SolidPackPicture> common = Stg34Pictures("bz_common", 4, 0xFF707880u);
    common.push_back({"dz_bz_timeswitch_circle32", 0xFF80E0FFu});
    ok = ok && SolidPackWrite(gd, "objtex_stg34", 0x7EA0, Stg34Pictures("bz_obj", 4, 0xFF505868u), 1) &&
         SolidPackWrite(gd, "objtex_bz_common", 0x7EA8, common, 1) &&
         SolidPackWrite(gd, "stg34_water", 0x7EB0, Stg34Pictures("bz_water", 16, 0xFF4060C0u), 1) &&
         SolidPackWrite(gd, "stg34_water2", 0x7EC0, Stg34Pictures("bz_water2_", 8, 0xFF5070D0u), 1) &&
         SolidPackWrite(gd, "bz_poison", 0x7EC8, Stg34Pictures("bz_poison", 13, 0xFF40C040u), 1) &&
         SolidPackWrite(gd, "bgtex34", 0x7ED8, Stg34Pictures("bz_bg", 2, 0xFF202830u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 34's files\n");
    return ok;
}

} // namespace mksample
