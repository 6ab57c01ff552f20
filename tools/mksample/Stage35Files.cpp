// Stage 35's files below gd_PC/: the placement pair "set0035_s.bin" /
// "set0035_u.bin" (a shuttle step and a lift, a capsule bomb in its tube and
// the breakable goal door at the end of the last corridor), the light file,
// the guide-robot texts "mh0035", a camera file and the texture archives only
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
constexpr std::uint16_t Stg35Ring = 0, Stg35LastStep = 68, Stg35Capsule = 69, Stg35GoalDoor = 80;

std::vector<setfile::Row> Stage35Rows() {
    return {
        BastrelRow(Stg35Ring, 0.0f, 15.0f, -100.0f), BastrelRow(Stg35Ring, 0.0f, 15.0f, -140.0f),
        // A vertical shuttle in the start hall (kind 1: 30 up, speed 0.5, 20 frames at each end).
        BastrelRow(Stg35LastStep, 90.0f, 10.0f, -300.0f, 1, 0, 0, 30.0f, 0.4f, 20.0f),
        // The lift up to the ledge in the cross hall (kind 4, call radius 2 (10 x 3 + 10)).
        BastrelRow(Stg35LastStep, 450.0f, -20.0f, -1450.0f, 0x0304, 0, 0, 60.0f, 0.9f, 0.0f),
        // The capsule bomb riding up its tube (wait 5, end markers).
        BastrelRow(Stg35Capsule, 300.0f, 40.0f, -2400.0f, 0x0105, 0, 0, 1.0f, 30.0f, 0.0f),
        // The goal door across the last corridor.
        BastrelRow(Stg35GoalDoor, 300.0f, 0.0f, -3300.0f),
    };
}

} // namespace

bool BuildStage35Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0035", "", Stage35Rows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 35's set files\n");
        return false;
    }
    bool ok = BastrelStageFiles(gd, 35, "MACHINE BASE", "BREAK THROUGH THE BASE", "THE DOOR IS AHEAD");
    ok = ok && SolidPackWrite(gd, "objtex_bz_walker", 0x7F10, BastrelPictures("bz_walker", 4, 0xFF606878u), 1) &&
         SolidPackWrite(gd, "stg35_machine", 0x7F18, BastrelPictures("stg35_machine", 5, 0xFF405068u), 1) &&
         SolidPackWrite(gd, "bgtex35", 0x7F20, BastrelPictures("bz_bg", 2, 0xFF202830u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 35's files\n");
    return ok;
}

} // namespace mksample
