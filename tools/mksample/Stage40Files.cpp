// Stage 40's files below gd_PC/: the placement pair "set0040_s.bin" /
// "set0040_u.bin" (along the sample land's straight course: rings, a short
// rail, a gravity cylinder near the start, a fireball, rocks, a platform with
// two extra parts, a ring arch, signs, panels, a spark cluster and the goal
// ring), the block map "PURSANE.prs" in the colours of the stage's table, the
// light and fog files, the guide-robot and hint-box texts, a camera file and
// the texture archives the stage loads.
#include "src/stg40_Pursane/Stage40.h"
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
    Stg40Ring = 0,
    Stg40Goal = 14,
    Stg40Arrow = 65,
    Stg40RailB = 66,
    Stg40Platform = 67,
    Stg40MeteorMove = 68,
    Stg40MeteorSet = 69,
    Stg40Cyl1 = 70,
    Stg40RingKaz = 71,
    Stg40LightBar = 72,
    Stg40SignEnd = 73,
    Stg40FireBall = 75,
    Stg40Cyl0 = 76,
    Stg40CylParts = 77,
    Stg40CylSpark = 78,
    Stg40PicLoose = 79,
    Stg40PicLit = 80,
    Stg40SeTunnel = 83,
};

setfile::Row Stg40Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0,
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
struct Stg40Bytes {
    std::string out;
    void Word(std::uint32_t w) {
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(w >> (8 * b)));
    }
    void Float(float f) { Word(std::bit_cast<std::uint32_t>(f)); }
};

// A fog record: linear fog of that colour from near to far.
std::string Stg40Fog(std::uint32_t rgb, float nearZ, float farZ) {
    Stg40Bytes b;
    b.Word(0x00030002u);
    b.Word(rgb << 8);
    b.Float(farZ);
    b.Float(nearZ);
    for (int i = 0; i < 128; ++i) b.Word(0);
    return b.out;
}

// A message run: offsets ended by 0xFFFFFFFF, then the texts, packed.
std::string Stg40Texts(const std::vector<std::string>& texts) {
    Stg40Bytes offsets;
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

bool Stg40Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildStage40Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Stg40Row(Stg40Ring, 200.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    // The 200-long rail (scale x 2) turned onto the running line, just above the floor.
    rows.push_back(Stg40Row(Stg40RailB, 600.0f, 3.0f, 0.0f, 2.0f, 4.0f, 0.0f, 0, 0x4000));
    // A gravity cylinder lying across the course: heading a quarter turn with
    // priority 1, rolled a quarter turn, turning 0x200 an update, outer radius 100.
    rows.push_back(Stg40Row(Stg40Cyl0, 1000.0f, 60.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0x0200, 0x4001, 0x4000));
    // A fireball beside the course whose fuse a passing player lights (within 60).
    rows.push_back(Stg40Row(Stg40FireBall, 1400.0f, 20.0f, 50.0f, 30.0f));
    rows.push_back(Stg40Row(Stg40MeteorSet, 1600.0f, 80.0f, 180.0f, 1.0f));
    rows.push_back(Stg40Row(Stg40MeteorMove, 1700.0f, 80.0f, -180.0f, 0.0f, 1.0f, 2.0f));
    rows.push_back(Stg40Row(Stg40Platform, 1900.0f, 40.0f, 260.0f, 0.0f, 0.0f, 0.0f, 0x0101));
    rows.push_back(Stg40Row(Stg40RingKaz, 2100.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0x4000));
    rows.push_back(Stg40Row(Stg40Arrow, 2200.0f, 0.0f, 120.0f, 1.0f));
    rows.push_back(Stg40Row(Stg40SignEnd, 2300.0f, 30.0f, 120.0f, 1.0f));
    rows.push_back(Stg40Row(Stg40LightBar, 2400.0f, 0.0f, 150.0f));
    rows.push_back(Stg40Row(Stg40CylSpark, 2500.0f, 10.0f, 100.0f));
    rows.push_back(Stg40Row(Stg40PicLit, 2600.0f, 40.0f, -120.0f));
    rows.push_back(Stg40Row(Stg40PicLoose, 2650.0f, 5.0f, 80.0f));
    rows.push_back(Stg40Row(Stg40Cyl1, 2700.0f, 80.0f, -300.0f, 0.0f, 0.0f, 90.0f, 0x0100, 0x0002, 0x4000));
    rows.push_back(Stg40Row(Stg40CylParts, 2700.0f, 80.0f, -220.0f));
    rows.push_back(Stg40Row(Stg40SeTunnel, 2800.0f, 5.0f, 0.0f));
    rows.push_back(Stg40Row(Stg40Goal, 3400.0f, 10.0f, 0.0f));
    if (!setfile::WritePair(gd, "set0040", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 40's set files\n");
        return false;
    }
    Stg40Bytes light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) light.Float(f);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage40BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage40BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    bool ok = Stg40Write(gd / "stg40_light.bin", light.out) &&
              Stg40Write(gd / "stg40_fog.bin", Stg40Fog(0x100818u, 2000.0f, 9000.0f)) &&
              Stg40Write(gd / "PURSANE.prs", std::string(packedMap.begin(), packedMap.end())) &&
              Stg40Write(gd / "bh0040e.prs", Stg40Texts({"RUN ROUND THE CYLINDER", "MIND THE FIREBALLS"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && Stg40Write(gd / folder / "mh0040e.prs", Stg40Texts({"METEORS AHEAD", "KEEP TO THE RAILS"}));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(40), prstool::Compress(camera));
    // The stage's own pack: sixteen pictures, so the cylinders' rings can turn
    // through theirs (from 7 and 8).
    std::vector<SolidPackPicture> own;
    for (int i = 0; i < 16; ++i)
        own.push_back({"pu_obj" + std::to_string(i), 0xFF000000u | (0x203040u + 0x0A0806u * static_cast<std::uint32_t>(i))});
    std::vector<SolidPackPicture> sky;
    for (int i = 0; i < 6; ++i) sky.push_back({"pu_sky" + std::to_string(i), 0xFF201030u + 0x100810u * static_cast<std::uint32_t>(i)});
    ok = ok && SolidPackWrite(gd, "objtex_stg40", 0x7F00, own, 1) && SolidPackWrite(gd, "bgtex40", 0x7F10, sky, 1) &&
         SolidPackWrite(gd, "landtx40_uv", 0x7F18, {{"pu_glow", 0xFFFF9040u}}, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 40's files\n");
    return ok;
}

} // namespace mksample
