// Stage 37's files below gd_PC/: the placement pair "set0037_s.bin" /
// "set0037_u.bin" (switch 4 that opens the cover, the clear switch and the
// goal door it opens), the light file, the guide-robot texts "mh0037", a
// camera file and the texture archives only this stage loads.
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
constexpr std::uint16_t Stg37Ring = 0, Stg37Switch = 9, Stg37ClearSw = 70, Stg37GoalDoor = 76;

std::vector<setfile::Row> Stage37Rows() {
    return {
        BastrelRow(Stg37Ring, 0.0f, 15.0f, 60.0f), BastrelRow(Stg37Ring, 0.0f, 15.0f, 20.0f),
        // Switch 4 (its number in scale y) opens the cover.
        BastrelRow(Stg37Switch, 100.0f, 0.0f, -100.0f, 0, 0, 0, 0.0f, 4.0f, 0.0f),
        // The clear switch and the door that waits for it.
        BastrelRow(Stg37ClearSw, -100.0f, 0.0f, -150.0f),
        BastrelRow(Stg37GoalDoor, 0.0f, 0.0f, -320.0f),
    };
}

} // namespace

bool BuildStage37Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0037", "", Stage37Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 37's set files\n");
        return false;
    }
    bool ok = BastrelStageFiles(gd, 37, "WATER WORKS", "FIND THE SWITCH", "THE COVER OPENS");
    ok = ok && SolidPackWrite(gd, "stg37_suimenanim", 0x7F28, BastrelPictures("stg37_suimen", 16, 0xFF3070C0u), 1) &&
         SolidPackWrite(gd, "stg37_suimenanim2", 0x7F60, BastrelPictures("stg37_suimen2_", 14, 0xFF4080D0u), 1) &&
         SolidPackWrite(gd, "bgtex37", 0x7F22, BastrelPictures("bz_bg", 2, 0xFF202830u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 37's files\n");
    return ok;
}

} // namespace mksample
