// The sample cut scene: event 0, the hero story's first step, in the folder
// "EVENT" (its subtitles share the subtitle files the mini events write): the
// base and English timelines with two subtitle keys, the texture list and its
// one texture, the scene file (scenes 0 and 1 of 301 frames, a cube, a
// two-key camera motion), the motion file (the camera's motion and the cube's
// two-key shape motion), the sound bank (SampleCueBanks),
// and the player's own archives "eveff" and "forMovie". The hero story's
// movie 409 is 48 red frames of MPEG-1 written with FFmpeg's encoder, with
// the plane that flies over it ("ruskoPlain.prs", its pale picture in
// "ruskoPlainTex").
#include "tests/support/MovieTestUtil.h"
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
    // One key of each kind: out of black over a dark blue background, a warm
    // key light and a cool fill, a sparkle, a flying-piece burst, a screen
    // sprite, an afterimage slot, an effect of the bank; at the end the
    // picture dims to half and the background goes black.
    eventbuild::TimelineKeys more;
    more.screens = {
        {1, 2, 0xFF000000u},
        {2, 1, 0x00000000u},
        {1, 5, 0xFF182840u},
        {150, 3, 0, 1, 0, 80, -300, -200, 0.5f, 0.5f},
        {220, 1, 0x80000000u},
        {250, 6, 0xFF000000u},
    };
    more.lights = {
        {0, 1, 1, {-1.0f, -1.0f, -1.0f, 1.0f, 0.9f, 0.8f, 1.0f, 0.4f, 0.4f, 0.45f}},
        {0, 100, 2, {-1.0f, -1.0f, -1.0f, 1.0f, 0.9f, 0.8f, 1.0f, 0.4f, 0.4f, 0.45f}},
        {0, 200, 1, {-1.0f, -1.0f, -1.0f, 1.0f, 0.95f, 0.9f, 1.0f, 0.4f, 0.4f, 0.45f}},
        {1, 1, 1, {1.0f, 0.0f, 0.0f, 0.2f, 0.3f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f}},
    };
    more.particles = {{60, 2, 0, 2.0f, {0.0f, 0.5f, 0.0f}}};
    more.afterimages = {{90, 2, {0, -1, -1, -1, -1, -1}, 10}};
    more.modelEffects = {{{0.0f, 30.0f, 0.0f}, {0.0f, -0.05f, 0.0f}, 0, 0, 120, 8192.0f, 1.5f, 2.0f, 6, 0, 0, 0}};
    const std::vector<eventbuild::CueDesc> cues = {{10, 0, -1, ""}};
    eventbuild::SceneDesc sampleScene;
    // Two slabs drawn with the point lights: one right of the cube, reaching
    // under it, takes the cube's shade (draw mode 6); one in front left swells
    // by the cube's shape motion (mode 7).
    sampleScene.entryShapeMotion = 2;
    sampleScene.slabs = {{3, 0}, {4, 2}};
    sampleScene.afterimage = true;
    sampleScene.mirror = true;
    sampleScene.entryFlags = 0x80;
    sampleScene.shadeCaster = true;
    sampleScene.deformer = true;
    if (!movietest::WriteMpeg1Movie((gd / "e0409_m.sfd").string(), 48, 30, 320, 240, false)) {
        std::fprintf(stderr, "mksample: cannot write e0409_m.sfd\n");
        return false;
    }
    return write("e0000_0.prs", eventbuild::Pack(eventbuild::Timeline(keys, cues, more))) &&
           write("e0000_1.prs", eventbuild::Pack(eventbuild::Timeline(keys, cues, more))) &&
           write("e0000texlist.prs", eventbuild::Pack(eventbuild::TexListFile({"e0000tex"}))) &&
           write("e0000.prs", eventbuild::Pack(eventbuild::SceneFile(sampleScene))) &&
           write("e0000motion.bin", eventbuild::CameraMotionFile(301, true, {{40.0f, -24.0f, -10.0f}, {-60.0f, -24.0f, 50.0f}})) &&
           SolidPackWrite(gd, "EVENT/e0000texture", 0x7FE0, {{"e0000tex", 0xFF4080C0u}}, 1) &&
           SolidPackWrite(gd, "EVENT/eveff", 0x7FE2, {{"eveff", 0xFFFFFFFFu}}, 1) &&
           SolidPackWrite(gd, "forMovie", 0x7FE4, {{"forMovie", 0xFF000000u}}, 1) &&
           write("ruskoPlain.prs", eventbuild::Pack(eventbuild::PlaneFile("rusko_plain"))) &&
           SolidPackWrite(gd, "EVENT/ruskoPlainTex", 0x7FE6, {{"rusko_plain", 0xFFE8ECF0u}}, 1);
}

} // namespace mksample
