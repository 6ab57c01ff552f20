// Stage 31's files below gd_PC/: the placement pair "set0031_s.bin" /
// "set0031_u.bin" (rings along the sample land's straight course and the goal
// ring), the light file, the guide-robot and hint-box texts, a camera file and
// the texture archives the stage loads.
#include "src/stg31_Mossval/Stage31.h"
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/land/BlockMapBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the stage's object list.
enum : std::uint16_t {
    Stg31Ring = 0,
    Stg31Goal = 14,
    Stg31Palm = 65,
    Stg31Flower = 66,
    Stg31BobFlower = 67,
    Stg31Spikes = 68,
    Stg31Grass = 69,
    Stg31Rock = 70,
    Stg31Shadow = 71,
    Stg31TotemTall = 72,
    Stg31TotemShort = 73,
    Stg31Platform = 74,
    Stg31FallingPlatform = 75,
};

setfile::Row Stg31Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0,
                      std::int16_t rx = 0, std::int16_t ry = 0, std::int16_t rz = 0) {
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

// Big-endian words, as the game's files store them.
struct Stg31Bytes {
    std::string out;
    void Word(std::uint32_t w) {
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(w >> (8 * b)));
    }
    void Float(float f) { Word(std::bit_cast<std::uint32_t>(f)); }
};

// A message run: offsets ended by 0xFFFFFFFF, then the texts, packed.
std::string Stg31Texts(const std::vector<std::string>& texts) {
    Stg31Bytes offsets;
    std::string body;
    for (const std::string& t : texts) {
        offsets.Word(static_cast<std::uint32_t>(4 * texts.size() + 4 + body.size()));
        body += t;
        body.push_back('\0');
    }
    offsets.Word(0xFFFFFFFFu);
    const std::string plain = offsets.out + body;
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(plain.begin(), plain.end()));
    return std::string(packed.begin(), packed.end());
}

bool Stg31Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildStage31Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Stg31Row(Stg31Ring, 200.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    rows.push_back(Stg31Row(Stg31Goal, 3400.0f, 10.0f, 0.0f));
    // Scenery beside the course: a palm, the two flower trees, the bobbing
    // flower, grass, a rock with its shadow, the totems and spikes.
    rows.push_back(Stg31Row(Stg31Palm, 150.0f, 0.0f, -80.0f));
    rows.push_back(Stg31Row(Stg31Flower, 420.0f, 0.0f, 70.0f, 1.0f));
    rows.push_back(Stg31Row(Stg31Flower, 460.0f, 0.0f, 75.0f, 0.5f));
    rows.push_back(Stg31Row(Stg31BobFlower, 500.0f, 0.0f, -70.0f));
    rows.push_back(Stg31Row(Stg31Grass, 540.0f, 0.0f, 60.0f));
    rows.push_back(Stg31Row(Stg31Rock, 700.0f, 0.0f, -70.0f));
    rows.push_back(Stg31Row(Stg31Shadow, 700.0f, 0.0f, -70.0f));
    rows.push_back(Stg31Row(Stg31TotemTall, 800.0f, 0.0f, 80.0f));
    rows.push_back(Stg31Row(Stg31TotemShort, 820.0f, 0.0f, -80.0f));
    rows.push_back(Stg31Row(Stg31Spikes, 1000.0f, 0.0f, -70.0f));
    // The platforms: a falling one on the course before the first tube, a
    // still one, a swinging one across the course and a sinking one.
    rows.push_back(Stg31Row(Stg31FallingPlatform, 300.0f, 2.0f, 0.0f));
    rows.push_back(Stg31Row(Stg31Platform, 1200.0f, 2.0f, 0.0f, 2.0f));
    rows.push_back(Stg31Row(Stg31Platform, 1700.0f, 2.0f, 0.0f, 0.0f, 1.0f, 40.0f, 0, 0x4000));
    rows.push_back(Stg31Row(Stg31Platform, 2000.0f, 2.0f, 0.0f, 3.0f));
    if (!setfile::WritePair(gd, "set0031", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 31's set files\n");
        return false;
    }
    Stg31Bytes light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) light.Float(f);
    bool ok = Stg31Write(gd / "stg31_light.bin", light.out) &&
              Stg31Write(gd / "bh0031e.prs", Stg31Texts({"STEP INTO THE TUBES", "MIND THE SPIKES"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && Stg31Write(gd / folder / "mh0031e.prs", Stg31Texts({"TUBES AHEAD", "PLATFORMS FALL"}));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(31), prstool::Compress(camera));
    std::vector<SolidPackPicture> sky;
    for (int i = 0; i < 5; ++i) sky.push_back({"mv_ani" + std::to_string(i), 0xFF305020u + 0x081008u * static_cast<std::uint32_t>(i)});
    sky.push_back({"mv_water", 0xFF60A0E0u});
    ok = ok && SolidPackWrite(gd, "objtex_stg31", 0x7F20, {{"mv_palm", 0xFF408030u}}, 1) &&
         SolidPackWrite(gd, "bgtex31", 0x7F28, sky, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 31's files\n");
    return ok;
}

} // namespace mksample
