// The sample cut scene: event 0, the hero story's first step, in the folder
// "EVENT" (its subtitles share the subtitle files the mini events write): the
// base and English timelines with two subtitle keys, the texture list and its
// one texture, the scene file (scenes 0 and 1 of 301 frames, a cube, a
// two-key camera motion), the motion file (the camera's motion and the cube's
// two-key shape motion), the sound bank (SampleCueBanks),
// and the player's own archives "eveff" and "forMovie".
#include "tools/common/ToolFiles.h"
#include "tools/event/EventBuild.h"
#include "tools/mksample/SolidPack.h"

#include <cstdio>

namespace mksample {

bool BuildEventFiles(const std::filesystem::path& gd) {
    const std::filesystem::path folder = gd / "EVENT";
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::string error;
        if (toolfiles::WriteWhole(folder / name, bytes.data(), bytes.size(), &error)) return true;
        std::fprintf(stderr, "mksample: cannot write EVENT/%s: %s\n", name, error.c_str());
        return false;
    };
    const std::vector<std::pair<std::int32_t, std::int32_t>> keys = {{30, 90}, {150, 90}};
    eventbuild::SceneDesc sampleScene;
    sampleScene.entryShapeMotion = 2;
    return write("e0000_0.prs", eventbuild::Pack(eventbuild::Timeline(keys))) &&
           write("e0000_1.prs", eventbuild::Pack(eventbuild::Timeline(keys))) &&
           write("e0000texlist.prs", eventbuild::Pack(eventbuild::TexListFile({"e0000tex"}))) &&
           write("e0000.prs", eventbuild::Pack(eventbuild::SceneFile(sampleScene))) &&
           write("e0000motion.bin", eventbuild::CameraMotionFile(301, true)) &&
           SolidPackWrite(gd, "EVENT/e0000texture", 0x7FE0, {{"e0000tex", 0xFF4080C0u}}, 1) &&
           SolidPackWrite(gd, "EVENT/eveff", 0x7FE2, {{"eveff", 0xFFFFFFFFu}}, 1) &&
           SolidPackWrite(gd, "forMovie", 0x7FE4, {{"forMovie", 0xFF000000u}}, 1);
}

} // namespace mksample
