// Stage 36's files below gd_PC/: the placement pair "set0036_s.bin" /
// "set0036_u.bin" (rings through the halls, a shuttle step in the long hall
// and the breakable goal door at the end of the west shaft), the light file,
// the guide-robot texts "mh0036", a camera file and the texture archives only
// this stage loads.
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
constexpr std::uint16_t Stg36Ring = 0, Stg36Step = 66, Stg36GoalDoor = 80;

std::vector<setfile::Row> Stage36Rows() {
    return {
        BastrelRow(Stg36Ring, 0.0f, 15.0f, -150.0f),  BastrelRow(Stg36Ring, 0.0f, 15.0f, -200.0f),
        BastrelRow(Stg36Ring, -600.0f, 15.0f, -600.0f), BastrelRow(Stg36Ring, -800.0f, -585.0f, -1200.0f),
        // A shuttle step over the long hall.
        BastrelRow(Stg36Step, -1500.0f, -590.0f, -1600.0f, 1, 0, 0, 60.0f, 0.5f, 20.0f),
        BastrelRow(Stg36GoalDoor, -2000.0f, -1300.0f, -2650.0f),
    };
}

} // namespace

bool BuildStage36Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0036", "", Stage36Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 36's set files\n");
        return false;
    }
    bool ok = BastrelStageFiles(gd, 36, "WALKER BASE", "THE HALL TURNS WEST", "THE LAST SHAFT");
    ok = ok && SolidPackWrite(gd, "stg36_texpattern", 0x7FA0, BastrelPictures("stg36_pattern", 5, 0xFF304870u), 1) &&
         SolidPackWrite(gd, "stg36_texpattern2", 0x7FA8, BastrelPictures("stg36_pattern2_", 4, 0xFF80C0F0u), 1) &&
         SolidPackWrite(gd, "bgtex36", 0x7FB0, BastrelPictures("bz_bg", 7, 0xFF202830u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 36's files\n");
    return ok;
}

} // namespace mksample
