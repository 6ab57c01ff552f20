// Stage 07's files below gd_PC/: the placement pair "set0007_s.bin" /
// "set0007_u.bin" (the three water switches, the scaffold over the basin, each
// mine object, a few enemies and hunt pieces), the light file and the two fog
// files (under and above the water), the block map "WATER.prs", the guide,
// hint-box and hunt texts, a camera file and the stage's two texture archives.
// Stage 49, the same mine played by two, places the same objects through the
// same rows and has its own light, fog, texts, camera and four textures.
#include "tools/mksample/Stage07Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/land/BlockMapBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mksample {

namespace {

using namespace stage07;

setfile::Row Stg07Row(std::uint16_t id, float x, float y, float z, float p0 = 0.0f, float p1 = 0.0f,
                      std::int16_t rotY = 0, std::int16_t rotZ = 0) {
    setfile::Row r;
    r.id = id;
    r.rotY = rotY;
    r.rotZ = rotZ;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    return r;
}

void Stg07Put(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

void Stg07PutFloat(std::string& out, float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    Stg07Put(out, w);
}

bool Stg07Write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// A message run: offsets ended by 0xFFFFFFFF, then the texts, packed.
std::string Stg07Texts(const std::vector<std::string>& texts) {
    std::string offsets, body;
    const std::size_t start = 4 * texts.size() + 4;
    for (const std::string& t : texts) {
        Stg07Put(offsets, static_cast<std::uint32_t>(start + body.size()));
        body += t;
        body.push_back('\0');
    }
    Stg07Put(offsets, 0xFFFFFFFFu);
    const std::string plain = offsets + body;
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(plain.begin(), plain.end()));
    return std::string(packed.begin(), packed.end());
}

// A linear fog record from near to far in one colour (0x00RRGGBB).
std::string Stg07Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    Stg07Put(fog, 0x00030002u);
    Stg07Put(fog, rgb << 8);
    Stg07PutFloat(fog, farZ);
    Stg07PutFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) Stg07Put(fog, 0);
    return fog;
}

std::vector<setfile::Row> Stg07Placement() {
    std::vector<setfile::Row> rows;
    // The three water switches (toggle kind 0, ids 1 to 3) on the rim.
    for (int i = 0; i < 3; ++i) rows.push_back(Stg07Row(RowSwitch, SwitchX[i], SwitchY, SwitchZ, 0.0f, 1.0f + i));
    rows.push_back(Stg07Row(RowUkiasiba, ScaffoldX, ScaffoldY, ScaffoldZ, 0.0f, ScaffoldRange));
    rows.push_back(Stg07Row(RowMikiln, KilnX, 0.0f, KilnZ, 0.0f, 0.0f, 0x4000));
    rows.push_back(Stg07Row(RowMitruck, CartX, 0.0f, CartZ));
    rows.push_back(Stg07Row(RowMitool, ToolX, 18.07f, ToolZ));
    rows.push_back(Stg07Row(RowMimocl, -250.0f, 60.0f, -250.0f));
    rows.push_back(Stg07Row(RowMilump, -80.0f, 40.0f, 60.0f));
    rows.push_back(Stg07Row(RowDrmcn, 60.0f, 0.0f, -60.0f));
    rows.push_back(Stg07Row(RowMiinfo, -200.0f, 0.0f, 150.0f, 4.7f));
    rows.push_back(Stg07Row(RowSvdoor, -390.0f, 18.0f, 0.0f));
    rows.push_back(Stg07Row(RowSign, -150.0f, 130.0f, 320.0f));
    rows.push_back(Stg07Row(RowMiframe, 120.0f, 0.0f, -120.0f));
    rows.push_back(Stg07Row(RowMibar, 160.0f, 40.0f, -160.0f));
    rows.push_back(Stg07Row(RowMiwood, -160.0f, 30.0f, -160.0f));
    rows.push_back(Stg07Row(RowMiwoody, -190.0f, 30.0f, -160.0f));
    rows.push_back(Stg07Row(RowMitruckp, 30.0f, 0.0f, -120.0f));
    rows.push_back(Stg07Row(RowMikusa, -30.0f, 0.0f, 50.0f));
    rows.push_back(Stg07Row(RowMilatti, 250.0f, 30.0f, 0.0f));
    rows.push_back(Stg07Row(RowMirail, 0.0f, 0.0f, 200.0f));
    rows.push_back(Stg07Row(RowMiring, -250.0f, 0.0f, 250.0f));
    rows.push_back(Stg07Row(RowMifence, 0.0f, 130.0f, 390.0f));
    rows.push_back(Stg07Row(RowMizukusa, 40.0f, 0.0f, 40.0f));
    rows.push_back(Stg07Row(RowNoColSkull, -60.0f, 0.0f, -60.0f));
    // The statue puffs every fourth frame; the pot may free an animal (chance 0.95, group 1).
    rows.push_back(Stg07Row(RowFirziz, StatueX, 0.0f, StatueZ, 0.0f, 0.0f, 0, 3));
    rows.push_back(Stg07Row(RowPic, PotX, 0.0f, PotZ, 0.0f, 0.0f, 0, 0x91));
    // A few enemies and a hunt piece far from the start.
    rows.push_back(Stg07Row(RowQev, 300.0f, 0.0f, 300.0f));
    rows.push_back(Stg07Row(RowGold, -300.0f, 40.0f, -300.0f));
    rows.push_back(Stg07Row(RowGemF, 300.0f, 10.0f, -300.0f));
    for (int i = 0; i < 3; ++i) rows.push_back(Stg07Row(RowRing, -20.0f + 20.0f * i, 10.0f, 120.0f));
    return rows;
}

// The block map: every cell of the mine in the first block row's colour.
std::string Stg07BlockMap() {
    const std::vector<std::uint8_t> bmp = landtool::BuildBlockMap(
        16, 16, 8, {0x000000u, 0xFF0000u, 0x06FF00u, 0xFF9C00u, 0x2400FFu}, [](int, int) { return 0; });
    const std::vector<std::uint8_t> packed = prstool::Compress(bmp);
    return std::string(packed.begin(), packed.end());
}

std::vector<SolidPackPicture> Stg07ObjectPictures() {
    std::vector<SolidPackPicture> pictures = {{"miu32_mi001", 0xFFD0C8A0u}};
    for (int i = 1; i < 47; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sv_obj%02d", i);
        pictures.push_back({name, 0xFF806040u + static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

std::vector<SolidPackPicture> Stg07SurfacePictures() {
    std::vector<SolidPackPicture> pictures;
    for (int i = 1; i <= 15; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_mine%03d", i);
        pictures.push_back({name, 0xFF305878u});
    }
    for (int i = 1; i <= 14; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "tx_minemizu%03d", i);
        pictures.push_back({name, 0xFF6098B8u});
    }
    return pictures;
}

} // namespace

bool BuildStage07Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0007", "", Stg07Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 07's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.9f, 0.4f, 0.9f, 0.9f, 1.0f}) Stg07PutFloat(light, f);
    bool ok = Stg07Write(gd / "stg07_light.bin", light) &&
              // Under water: a close green-blue fog; above it a far grey one.
              Stg07Write(gd / "stg07_fog.bin", Stg07Fog(0x104838u, 10.0f, 400.0f)) &&
              Stg07Write(gd / "stg07_fogB.bin", Stg07Fog(0x303030u, 1500.0f, 6000.0f)) &&
              Stg07Write(gd / "WATER.prs", Stg07BlockMap());
    const std::string guide = Stg07Texts({"THE MINE IS FLOODED", "THE SWITCHES MOVE THE WATER", "STRIKE THE KILN"});
    const std::string boxes = Stg07Texts({"THREE SWITCHES, THREE LEVELS", "THE SCAFFOLD FLOATS"});
    const std::string hunt = Stg07Texts({"DOWN IN THE BASIN", "BY THE MACHINE", "UNDER THE RIM"});
    for (const char* folder : {"Message", "MessageK"}) {
        ok = ok && Stg07Write(gd / folder / "mh0007e.prs", guide) && Stg07Write(gd / folder / "bh0007e.prs", boxes) &&
             Stg07Write(gd / folder / "eh0007e.prs", hunt);
    }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(7), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg07", 0x7B00, Stg07ObjectPictures(), 1) &&
         SolidPackWrite(gd, "stg07_suimenanim", 0x7B40, Stg07SurfacePictures(), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 07's files\n");
    return ok;
}

bool BuildStage49Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0049", "", Stg07Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 49's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.9f, 0.4f, 0.9f, 0.9f, 1.0f}) Stg07PutFloat(light, f);
    // Under water only: a close green-blue fog.
    bool ok = Stg07Write(gd / "stg49_light.bin", light) &&
              Stg07Write(gd / "stg49_fog.bin", Stg07Fog(0x104838u, 10.0f, 400.0f));
    const std::string guide = Stg07Texts({"TWO HUNTERS IN THE FLOODED MINE", "THE SWITCHES MOVE THE WATER"});
    const std::string boxes = Stg07Texts({"THREE SWITCHES, THREE LEVELS"});
    const std::string hunt = Stg07Texts({"DOWN IN THE BASIN", "BY THE MACHINE", "UNDER THE RIM"});
    for (const char* folder : {"Message", "MessageK"}) {
        ok = ok && Stg07Write(gd / folder / "mh0049e.prs", guide) && Stg07Write(gd / folder / "bh0049e.prs", boxes) &&
             Stg07Write(gd / folder / "eh0049e.prs", hunt);
    }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(49), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg49", 0x7B80,
                              {{"dp_obj01", 0xFF5080A0u}, {"dp_obj02", 0xFF6090B0u}, {"dp_obj03", 0xFF70A0C0u},
                               {"dp_obj04", 0xFF80B0D0u}},
                              1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 49's files\n");
    return ok;
}

} // namespace mksample
