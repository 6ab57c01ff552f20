// Stage 43's and stage 53's files below gd_PC/: the placement pairs
// "set0043" (the targets and scenery on the start pad, a gate on each rail,
// a drill-ring zone and a speed zone on cart 0's rail) and "set0053" (each
// target on the arena), the block map "STARVANE.prs" in the colours of the
// stage's table, the light, fog and text files, the camera files and the
// texture archives both stages load.
#include "src/stg43_Starvane/Stage43.h"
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
    Stg43Ring = 0,
    Stg43Arrow = 64,
    Stg43Stage = 65,
    Stg43Drillcol = 66,
    Stg43SignEnd = 67,
    Stg43Gate = 68,
    Stg43Indctr = 69,
    Stg43Vulcan = 70,
    Stg43Lockon = 71,
    Stg43Lazer = 72,
    Stg43Meteo = 74,
    Stg43Meteo2 = 75,
    Stg43LockonFar = 76,
};

setfile::Row Stg43Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0,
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

struct Stg43Bytes {
    std::string out;
    void Word(std::uint32_t w) {
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(w >> (8 * b)));
    }
    void Float(float f) { Word(std::bit_cast<std::uint32_t>(f)); }
};

std::string Stg43Fog(std::uint32_t rgb, float nearZ, float farZ) {
    Stg43Bytes b;
    b.Word(0x00030002u);
    b.Word(rgb << 8);
    b.Float(farZ);
    b.Float(nearZ);
    for (int i = 0; i < 128; ++i) b.Word(0);
    return b.out;
}

std::string Stg43Texts(const std::vector<std::string>& texts) {
    Stg43Bytes offsets;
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

bool Stg43Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// The targets on a pad round the origin: a turret, a two-spot lock-on target,
// a laser cannon, both meteors and a far lock-on target.
void Stg43Targets(std::vector<setfile::Row>& rows) {
    rows.push_back(Stg43Row(Stg43Vulcan, 250.0f, 0.0f, 300.0f));
    rows.push_back(Stg43Row(Stg43Lockon, -250.0f, 18.0f, 300.0f, 5.0f, 1.0f, 0.0f, 0, 0, 0x100));
    rows.push_back(Stg43Row(Stg43Lazer, 0.0f, 0.0f, 520.0f, 10.0f, 30.0f, 10.0f, 0, 0x8000));
    rows.push_back(Stg43Row(Stg43Meteo, -350.0f, 24.0f, -100.0f, 0.0f, 1.0f, 1.0f));
    rows.push_back(Stg43Row(Stg43Meteo2, 350.0f, 24.0f, -100.0f, 1.0f, 1.0f, 1.0f));
    rows.push_back(Stg43Row(Stg43LockonFar, 0.0f, 18.0f, -450.0f, 5.0f, 0.0f, 0.0f, 0, 0, 0x80));
}

} // namespace

bool BuildStage43Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg43Row(Stg43Ring, -100.0f + 60.0f * static_cast<float>(i), 12.0f, 150.0f));
    Stg43Targets(rows);
    // Scenery round the pad: a floating platform with its side piece beyond the
    // far edge, an end sign, an indicator and an arrow.
    rows.push_back(Stg43Row(Stg43Stage, 0.0f, -40.0f, 900.0f, 0.0f, 0.0f, 0.0f, 1));
    rows.push_back(Stg43Row(Stg43SignEnd, -120.0f, 40.0f, -520.0f, 1.6f));
    rows.push_back(Stg43Row(Stg43Indctr, -450.0f, 2.0f, -350.0f, 0.0f));
    rows.push_back(Stg43Row(Stg43Arrow, 450.0f, 0.0f, -350.0f, 1.0f));
    // Cart 0's rail: a gate, a drill-ring zone (start delay 150) and a speed zone (target 6).
    rows.push_back(Stg43Row(Stg43Gate, 4425.5f, 3192.0f, -700.0f, 0.0f));
    rows.push_back(Stg43Row(Stg43Drillcol, 4425.5f, 3192.0f, -500.0f, 250.0f, 150.0f, 0.0f, 0));
    rows.push_back(Stg43Row(Stg43Drillcol, 4425.5f, 3192.0f, 200.0f, 300.0f, 0.0f, 6.0f, 1));
    // Cart 1's rail: a gate that scrolls the other way.
    rows.push_back(Stg43Row(Stg43Gate, 6648.0f, 4342.0f, 10300.0f, 1.0f));
    if (!setfile::WritePair(gd, "set0043", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 43's set files\n");
        return false;
    }
    std::vector<setfile::Row> rows53;
    Stg43Targets(rows53);
    rows53.push_back(Stg43Row(Stg43Gate, 0.0f, 0.0f, -650.0f, 0.0f));
    if (!setfile::WritePair(gd, "set0053", "", rows53, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 53's set files\n");
        return false;
    }
    Stg43Bytes light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) light.Float(f);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage43BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage43BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    bool ok = Stg43Write(gd / "stg43_light.bin", light.out) &&
              Stg43Write(gd / "stg43_fogA.bin", Stg43Fog(0x080818u, 3000.0f, 12000.0f)) &&
              Stg43Write(gd / "stg53_fog.bin", Stg43Fog(0x080818u, 3000.0f, 12000.0f)) &&
              Stg43Write(gd / "STARVANE.prs", std::string(packedMap.begin(), packedMap.end())) &&
              Stg43Write(gd / "bh0043e.prs", Stg43Texts({"RIDE THE CART", "SHOOT THE DRILL PODS"}));
    for (const char* folder : {"Message", "MessageK"}) {
        ok = ok && Stg43Write(gd / folder / "mh0043e.prs", Stg43Texts({"THE RAIL LEADS ON", "MIND THE RING"}));
        ok = ok && Stg43Write(gd / folder / "mh0053e.prs", Stg43Texts({"SHOOT THE TARGETS"}));
    }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(43), prstool::Compress(camera)) &&
         camfile::WriteBytes(gd / camfile::CombinedFileName(53), prstool::Compress(camera));
    std::vector<SolidPackPicture> own;
    for (int i = 0; i < 8; ++i)
        own.push_back({"zv_obj" + std::to_string(i), 0xFF000000u | (0x304060u + 0x0A0806u * static_cast<std::uint32_t>(i))});
    std::vector<SolidPackPicture> sky;
    for (int i = 0; i < 4; ++i) sky.push_back({"zv_sky" + std::to_string(i), 0xFF101030u + 0x080810u * static_cast<std::uint32_t>(i)});
    ok = ok && SolidPackWrite(gd, "objtex_stg43", 0x7F00, own, 1) && SolidPackWrite(gd, "bgtex43", 0x7F10, sky, 1) &&
         SolidPackWrite(gd, "landtx43_uv", 0x7F18, {{"zv_glow", 0xFF40C0FFu}}, 1) &&
         SolidPackWrite(gd, "objtex_stg53", 0x7F20, {{"zv_floor", 0xFF5058A0u}, {"zv_floor2", 0xFF6068B0u}}, 1) &&
         SolidPackWrite(gd, "bgtex53", 0x7F28, sky, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 43's files\n");
    return ok;
}

} // namespace mksample
