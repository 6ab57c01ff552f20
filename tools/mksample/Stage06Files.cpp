// Stage 06's files below gd_PC/: the placement pair "set0006_s.bin" /
// "set0006_u.bin" along the sample meadow (rings, the land pieces, fans and
// swinging lamps by the rails, a propeller pad on the line, the swarm, a
// rocket silo and the drum of its link group, a fire statue, the scenery and
// the goal ring), the block map "CRAVENY.prs", light and fog, the guide-robot
// texts, a camera file, the object and background archives, the bank
// "se_ac_ck" and the music.
#include "tools/mksample/Stage06Files.h"

#include "src/stg06_Craveny/Stage06.h"
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/land/BlockMapBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

namespace {

// A row at its height over the meadow.
setfile::Row Cy06Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                     std::int16_t rz = 0, float p0 = 0, float p1 = 0, float p2 = 0) {
    return setfile::Row{id, rx, ry, rz, {x, stage06::GroundY(x) + y, z}, {p0, p1, p2}};
}

std::vector<setfile::Row> Stage06SampleRows() {
    using namespace stage06;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Cy06Row(RowRing, 100.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    rows.push_back(Cy06Row(RowRailA, 800.0f, 0.0f, -60.0f));
    rows.push_back(Cy06Row(RowRailBL, 850.0f, 0.0f, 60.0f, 0, 0, 0, 3.0f));
    rows.push_back(Cy06Row(RowRailBR, 900.0f, 0.0f, 60.0f, 0, 0, 0, 3.0f));
    rows.push_back(Cy06Row(RowRailCL, 950.0f, 0.0f, -80.0f));
    rows.push_back(Cy06Row(RowRailCR, 1000.0f, 0.0f, -80.0f));
    rows.push_back(Cy06Row(RowMoasiba, 1600.0f, 0.0f, 150.0f));
    rows.push_back(Cy06Row(RowMotool, 1700.0f, 0.0f, -100.0f, 0, 0, 0, 2.0f));
    rows.push_back(Cy06Row(RowMovent, 1750.0f, 0.0f, 160.0f));
    rows.push_back(Cy06Row(RowPnp, PadX, 0.0f, PadZ, 0, 0, 0, 20.0f));
    rows.push_back(Cy06Row(RowKazani, SwarmX, SwarmY, SwarmZ, 7, 0, 0, 60.0f, 20.0f, 60.0f));
    // The silo of group 5 aims at the drum of the same group (its target in the scale).
    rows.push_back(Cy06Row(RowMissile, SiloX, 0.0f, SiloZ, 0, 0, LinkGroup, DrumX, GroundY(DrumX) + 9.0f, DrumZ));
    rows.push_back(Cy06Row(RowDrum, DrumX, 0.0f, DrumZ, 0, 0, LinkGroup));
    rows.push_back(Cy06Row(RowStatue, StatueX, 0.0f, StatueZ, 0, 0, 2));
    rows.push_back(Cy06Row(RowRcross, 2600.0f, 0.0f, -150.0f));
    rows.push_back(Cy06Row(RowTim, 2650.0f, 0.0f, 150.0f));
    rows.push_back(Cy06Row(RowKusa, 2700.0f, 0.0f, -120.0f));
    rows.push_back(Cy06Row(RowKakasi, 2750.0f, 0.0f, 140.0f));
    rows.push_back(Cy06Row(RowFence, 2800.0f, 0.0f, -140.0f));
    rows.push_back(Cy06Row(RowWoodead, 2850.0f, 0.0f, 160.0f));
    rows.push_back(Cy06Row(RowGoal, GoalX, 10.0f, 0.0f));
    return rows;
}

} // namespace

bool BuildStage06Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0006", "", Stage06SampleRows(), {});
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage06BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage06BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    // Linear fog from 1500 to 5000, a hazy mountain blue.
    ok = ok && stagefile::Write(gd / "stg06_light.bin", stagefile::LightFile(0.5f)) &&
         stagefile::Write(gd / "stg06_fog.bin", stagefile::LinearFog(0x90A8C0u, 1500.0f, 5000.0f)) &&
         stagefile::Write(gd / "CRAVENY.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"RIDE THE RAILS", "MIND THE FIRE STATUES"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0006e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(6), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg06", 0x7EA0, {{"cy_wood", 0xFF8A6A48u}, {"cy_iron", 0xFF808890u}}, 1) &&
         SolidPackWrite(gd, "bgtex06", 0x7EA4,
                        {{"cy_sky0", 0xFF5A8AD0u}, {"cy_sky1", 0xFF80B0E8u}, {"cy_sky2", 0xFF3A5A3Au}, {"cy_cloud", 0xFFF0F0F8u}},
                        1);
    // The bank: four sounds on sheet 5 (the pad's three, the statue's fire), two on sheet 6.
    std::string error;
    for (const auto& [sheet, count] : {std::pair<const char*, int>{"05.csb", 4}, {"06.csb", 2}}) {
        std::vector<cuesheet::CueSource> cues;
        for (int n = 0; n < count; ++n)
            cues.push_back({static_cast<std::uint16_t>(n), false,
                            cuesheet::ToneAdx(300.0 + 40.0 * n, 0.3, 12000, 22050, false)});
        ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_ck" / sheet, cuesheet::BuildCueSheet(cues), &error);
    }
    ok = ok && stagefile::Write(gd / "ADX" / Stage06Music, Stage12Tune(233.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 06's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
