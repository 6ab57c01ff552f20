/*
 * Writes two groups of sample stage files into the directory gd: the hunt's set file with its
 * loose textures, then the pedestal corner's set file with its ring glow textures.
 * BuildGemSetFiles does the hunt and ends by calling BuildPedestalSetFile, so one call yields
 * both. Both gather rows in a vector, write them as a pair, then send each texture through
 * GemTextureWrite. The first failure ends the run with false, and files already written stay on
 * disk.
 */
#include "tools/mksample/GemSetFiles.h"
#include "tools/mksample/PedestalSetFiles.h"

#include "tools/common/ToolFiles.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

// A small round blob of the colour, bright in the middle: a sparkle frame or
// the gem's face.
bool GemTextureWrite(const std::filesystem::path& gd, const char* name, std::uint32_t index, std::uint32_t argb) {
    std::vector<std::uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre between texels 7 and 8, so the blob is symmetric
            // without fractions. On row 7, dy is -1: x = 1 gives 169 + 1 = 170 and is filled, x =
            // 0 gives 225 + 1 = 226 and stays transparent.
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            texels[y * 16 + x] = texbuild::Rgb5a3FromArgb(dx * dx + dy * dy < 200 ? argb : 0x00000000u);
        }
    const std::string chunk = texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
    const std::string bytes = texbuild::TextureImage(index, chunk);
    std::string error;
    if (toolfiles::WriteWhole(gd / (std::string(name) + ".GVR"), bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

namespace {

// Fills in what most pedestal rows share, the id, position and common rotation x; callers then
// overwrite the fields their object reads differently. `at` must point to three floats.
setfile::Row PedRow(int id, const float at[3]) {
    setfile::Row r;
    r.id = static_cast<std::uint16_t>(id);
    r.rotX = PedSampleRotationX;
    for (int i = 0; i < 3; ++i) r.pos[i] = at[i];
    return r;
}

} // namespace

bool BuildPedestalSetFile(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    rows.push_back(PedRow(PedRowPedestal, PedSamplePedestal));
    rows.push_back(PedRow(PedRowDoor, PedSampleDoor));
    setfile::Row line = PedRow(PedRowRingLine, PedSampleRingLine);
    line.rotX = 0;
    line.rotZ = PedSampleRotationX;  // the ring groups keep their trigger in rotation z
    line.param[0] = 10.0f;           // 20 apart
    line.param[2] = PedSampleRingCount;
    rows.push_back(line);
    rows.push_back(PedRow(PedRowPlatform, PedSamplePlatform));
    rows.push_back(PedRow(PedRowItemBox, PedSampleItemBox));
    setfile::Row spring = PedRow(PedRowSpring, PedSampleSpring);
    spring.rotX = 0;                     // straight up
    spring.param[2] = PedSampleLink + 8; // the springs keep their link in scale z
    rows.push_back(spring);
    setfile::Row circle = PedRow(PedRowSwRingCircle, PedSampleSwitchCircle);
    circle.rotX = 0;
    circle.rotZ = PedSampleSwitch;
    circle.param[0] = 10.0f;
    circle.param[2] = 8.0f;
    rows.push_back(circle);
    // This one row holds both ends of the hole: the position is end A, and the three parameters
    // carry end B's coordinates instead of a size.
    setfile::Row hole = PedRow(PedRowWarpHole, PedSampleHoleA);
    for (int i = 0; i < 3; ++i) hole.param[i] = PedSampleHoleB[i];  // the far end
    rows.push_back(hole);
    setfile::Row sgBox = PedRow(PedRowSgItemBox, PedSampleSgItemBox);
    sgBox.rotX = 0;
    sgBox.param[0] = PedSampleSgItemScaleX;
    rows.push_back(sgBox);
    setfile::Row sgSpring = PedRow(PedRowSgSpring, PedSampleSgSpring);
    sgSpring.rotX = 0;
    rows.push_back(sgSpring);
    if (!setfile::WritePair(gd, "set0002_ped", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's pedestal corner\n");
        return false;
    }
    // The glow the ring groups draw over their rings.
    for (int i = 0; i < 8; ++i) {
        // Gives ring01 to ring08 with indices 0x6E50 to 0x6E57. The fixed zero in the prefix suits
        // one digit only.
        const std::string name = "ring0" + std::to_string(i + 1);
        if (!GemTextureWrite(gd, name.c_str(), 0x6E50u + static_cast<std::uint32_t>(i), 0xC0FFE080u)) return false;
    }
    return true;
}

bool BuildGemSetFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (const GemSamplePiece& p : GemSamplePieces) {
        setfile::Row r;
        r.id = GemRowPiece;
        // Kind and id share one 16-bit field, so the id must stay within 0 to 255 or it would
        // spill into the kind. The third piece, kind 8 and id 0, becomes 0x0800.
        r.rotX = static_cast<std::int16_t>((p.kind << 8) | p.id);
        r.pos[0] = p.x, r.pos[1] = p.y, r.pos[2] = p.z;
        r.param[1] = 2.0f;  // radius 3
        rows.push_back(r);
    }
    setfile::Row box;
    box.id = GemRowSearchBox;
    box.pos[0] = GemSampleSearchBox[0], box.pos[1] = GemSampleSearchBox[1], box.pos[2] = GemSampleSearchBox[2];
    rows.push_back(box);
    if (!setfile::WritePair(gd, "set0002_gem", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's hunt\n");
        return false;
    }
    const struct {
        const char* name;
        std::uint32_t argb;
    } textures[] = {
        {"kiran01", 0xFFFFFFFFu}, {"kiran02", 0xFFFFF0C0u}, {"kiran03", 0xFFC0F0FFu}, {"kiran04", 0x80FFFFFFu},
        {"sikake_09_32", 0xFF40D0FFu},
    };
    // The five textures take 0x6E40 to 0x6E44 in table order; the ring glows start at 0x6E50, so
    // this table can hold at most 16 entries before the two ranges meet.
    std::uint32_t index = 0x6E40;
    for (const auto& t : textures)
        if (!GemTextureWrite(gd, t.name, index++, t.argb)) return false;
    return BuildPedestalSetFile(gd);
}

} // namespace mksample
