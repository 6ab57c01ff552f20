// Stage 30's files below gd_PC/: the placement pair "set0030_s.bin" /
// "set0030_u.bin" (along the sample land's straight course: rings, a straight
// rail, a rocket pad and its target, meteors, platforms, a light bar, a spinning
// ring, a burst and the goal ring), the block map "ORBITANE.prs" in the colours
// of the stage's table, the light file and fog records A and B, the guide-robot
// and hint-box texts, a camera file and the texture archives the stage loads.
#include "src/stg30_Orbitane/Stage30.h"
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
    Stg30Ring = 0,
    Stg30Goal = 14,
    Stg30RailB = 66,
    Stg30MeteorMove = 67,
    Stg30MeteorSet = 68,
    Stg30Platform = 69,
    Stg30Rocket = 71,
    Stg30SignEnd = 72,
    Stg30RingKaz = 74,
    Stg30Burst = 76,
    Stg30LightBar = 78,
};

setfile::Row Stg30Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

// Big-endian words, as the game's files store them.
struct Stg30Bytes {
    std::string out;
    void Word(std::uint32_t w) {
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(w >> (8 * b)));
    }
    void Float(float f) { Word(std::bit_cast<std::uint32_t>(f)); }
};

// A fog record: linear fog of that colour from near to far.
std::string Stg30Fog(std::uint32_t rgb, float nearZ, float farZ) {
    Stg30Bytes b;
    b.Word(0x00030002u);
    b.Word(rgb << 8);
    b.Float(farZ);
    b.Float(nearZ);
    for (int i = 0; i < 128; ++i) b.Word(0);
    return b.out;
}

// A message run: offsets ended by 0xFFFFFFFF, then the texts, packed.
std::string Stg30Texts(const std::vector<std::string>& texts) {
    Stg30Bytes offsets;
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

bool Stg30Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildStage30Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Stg30Row(Stg30Ring, 200.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    // The straight rail of 200 just above the floor, along the running line.
    rows.push_back(Stg30Row(Stg30RailB, 800.0f, 3.0f, 0.0f, 2.0f, 4.0f));
    rows.push_back(Stg30Row(Stg30LightBar, 1000.0f, 0.0f, 150.0f));
    rows.push_back(Stg30Row(Stg30Platform, 1200.0f, 40.0f, 260.0f));
    rows.push_back(Stg30Row(Stg30MeteorMove, 1300.0f, 80.0f, -180.0f, 0.0f, 1.0f, 2.0f));
    rows.push_back(Stg30Row(Stg30MeteorSet, 1400.0f, 80.0f, 180.0f, 1.0f));
    rows.push_back(Stg30Row(Stg30RingKaz, 1600.0f, 10.0f, 0.0f));
    rows.push_back(Stg30Row(Stg30Burst, 1800.0f, 60.0f, -300.0f));
    // The rocket pad on the running line; its target further on above the floor.
    rows.push_back(Stg30Row(Stg30Rocket, 2000.0f, 0.0f, 0.0f, 2400.0f, 40.0f, 0.0f));
    rows.push_back(Stg30Row(Stg30SignEnd, 2700.0f, 30.0f, 120.0f, 1.0f));
    rows.push_back(Stg30Row(Stg30Goal, 2800.0f, 10.0f, 0.0f));
    if (!setfile::WritePair(gd, "set0030", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 30's set files\n");
        return false;
    }
    Stg30Bytes light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) light.Float(f);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage30BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage30BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    bool ok = Stg30Write(gd / "stg30_light.bin", light.out) &&
              Stg30Write(gd / "stg30_fogA.bin", Stg30Fog(0x000818u, 2000.0f, 12000.0f)) &&
              Stg30Write(gd / "stg30_fogB.bin", Stg30Fog(0x402010u, 200.0f, 3000.0f)) &&
              Stg30Write(gd / "ORBITANE.prs", std::string(packedMap.begin(), packedMap.end())) &&
              Stg30Write(gd / "bh0030e.prs", Stg30Texts({"GRIND THE RAILS", "RIDE THE ROCKET"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && Stg30Write(gd / folder / "mh0030e.prs", Stg30Texts({"SPACE AHEAD", "MIND THE DEBRIS"}));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(30), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg30", 0x7E60, {{"ob_rail", 0xFFC0C0D0u}, {"ob_rock", 0xFF806050u}}, 1) &&
         SolidPackWrite(gd, "bgtex30", 0x7E64, {{"earth512_2", 0xFF2060C0u}, {"spacenbg128", 0xFFA040C0u}}, 1) &&
         SolidPackWrite(gd, "landtx30_uv", 0x7E68, {{"ob_glow", 0xFF60C0FFu}}, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 30's files\n");
    return ok;
}

} // namespace mksample
