// Stage 38's files below gd_PC/: the placement pair "set0038_s.bin" /
// "set0038_u.bin" (switches 1 and 3 for the beam fences, a stream along the
// deep basin, a cylinder upstream and a cone one), the light file, the two fog files (under
// and over the water), the guide-robot texts "mh0038", a camera file and the
// texture archives only this stage loads.
#include "tools/mksample/BastrelFiles.h"
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the stage's object list.
constexpr std::uint16_t Stg38Ring = 0, Stg38Switch = 9, Stg38Stream = 76, Stg38Upstream = 81;

std::vector<setfile::Row> Stage38Rows() {
    return {
        BastrelRow(Stg38Ring, 0.0f, 15.0f, 60.0f), BastrelRow(Stg38Ring, 0.0f, 655.0f, 100.0f),
        // Switch 1 (its number in scale y) ahead of the start, switch 3 before fence 2.
        BastrelRow(Stg38Switch, 0.0f, 0.0f, -60.0f, 0, 0, 0, 0.0f, 1.0f, 0.0f),
        BastrelRow(Stg38Switch, 60.0f, 355.0f, -800.0f, 0, 0, 0, 0.0f, 3.0f, 0.0f),
        // A stream along the deep basin flowing toward -z (yaw 0), past the
        // poison pool so it never carries him into it: radius 30, length 200;
        // a cylinder upstream with its sound and a cone one.
        BastrelRow(Stg38Stream, 0.0f, 130.0f, -700.0f, 0, 0, 0, 30.0f, 200.0f, 0.0f),
        BastrelRow(Stg38Upstream, 0.0f, 100.0f, -950.0f, 1, 0, 0, 40.0f, 240.0f, 40.0f),
        BastrelRow(Stg38Upstream, 90.0f, 100.0f, -1050.0f, 0, 0, 0, 40.0f, 200.0f, 20.0f),
    };
}

// The background's four pictures, then the underwater light shafts' atlas.
std::vector<SolidPackPicture> Stage38BgPictures() {
    std::vector<SolidPackPicture> pictures = BastrelPictures("bz_bg38_", 4, 0xFF405060u);
    pictures.push_back({"bz_hikari38", 0xFFB0E0FFu, false, true});
    return pictures;
}

} // namespace

bool BuildStage38Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0038", "", Stage38Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 38's set files\n");
        return false;
    }
    bool ok = BastrelStageFiles(gd, 38, "FLOODED BASE", "FIND THE PIECES", "THE WATER IS DEEP");
    // Green murk under the water, a light haze over it.
    ok = ok && BastrelFogFile(gd / "stg38_fog.bin", 0x206048u, 20.0f, 600.0f) &&
         BastrelFogFile(gd / "stg38_fogB.bin", 0xE6AF32u, 400.0f, 3000.0f);
    ok = ok && SolidPackWrite(gd, "stg38_water", 0x7FC0, BastrelPictures("stg38_water", 14, 0xFF90D0F8u), 1) &&
         SolidPackWrite(gd, "bgtex38", 0x7FD0, Stage38BgPictures(), 32);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 38's files\n");
    return ok;
}

} // namespace mksample
