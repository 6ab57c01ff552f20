// The sample cut scene: event 0, the hero story's first step, in the folder
// "EVENT" (its subtitles share the subtitle files the mini events write): the
// base and English timelines with two subtitle keys, the texture list and its
// one texture, the scene file (scenes 0 and 1 of 301 frames, a cube, a
// two-key camera motion), the motion file (the camera's motion and the cube's
// two-key shape motion), the sound bank (SampleCueBanks),
// and the player's own archives "eveff" and "forMovie". The hero story's
// movie 409 is 48 red frames of MPEG-1 written with FFmpeg's encoder, with
// the plane that flies over it ("ruskoPlain.prs", its pale picture in
// "ruskoPlainTex"). Events 22, 131, 200 and 207 are the cut scenes whose
// entries draw with the chunk drawer's switches.
#include "tests/support/MovieTestUtil.h"
#include "tools/common/ToolFiles.h"
#include "tools/event/EventBuild.h"
#include "tools/mksample/SolidPack.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace mksample {

namespace {

// The events whose entries draw with the chunk drawer's switches, each a
// full file set: 200, 131 and 22 draw scene 0's flagged cube (no motion) with
// the shader-mode switch; in 131 entry 4 of cuts 4 and 5 and in 207 entry 3 of
// cut 7 and entry 2 of cut 9, flagged and posed by a motion right of the
// cube, draw with the shader-mode and the blend switch; the other cut
// entries stand left of it. Cuts of 20 frames.
bool BuildSwitchEvent(const std::filesystem::path& gd, int event, std::uint32_t firstIndex, std::uint32_t argb,
                      const std::vector<std::pair<int, int>>& switched, int cutCount) {
    const std::filesystem::path folder = gd / "EVENT";
    char stem[16];
    std::snprintf(stem, sizeof stem, "e%04d", event);
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string error;
        if (toolfiles::WriteWhole(folder / name, bytes.data(), bytes.size(), &error)) return true;
        std::fprintf(stderr, "mksample: cannot write EVENT/%s: %s\n", name.c_str(), error.c_str());
        return false;
    };
    eventbuild::SceneDesc scene;
    scene.frames = 20 * cutCount;
    scene.entryFlags = 0x1;
    for (int c = 1; c <= cutCount; ++c) {
        eventbuild::CutDesc cut;
        cut.frames = 20;
        int entries = 1;
        for (const auto& [cutAt, entry] : switched)
            if (cutAt == c) entries = std::max(entries, entry + 1);
        for (int e = 0; e < entries; ++e) {
            bool flagged = false;
            for (const auto& [cutAt, entry] : switched) flagged = flagged || (cutAt == c && entry == e);
            cut.entries.push_back({flagged ? 3u : 4u, flagged ? 0x1u : 0u});
        }
        scene.cuts.push_back(cut);
    }
    eventbuild::TimelineKeys keys;
    keys.screens = {{1, 5, 0xFF182840u}};
    keys.lights = {
        {0, 1, 1, {-1.0f, -1.0f, -1.0f, 1.0f, 0.9f, 0.8f, 1.0f, 0.4f, 0.4f, 0.45f}},
        {1, 1, 1, {1.0f, 0.0f, 0.0f, 0.2f, 0.3f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f}},
    };
    const std::vector<std::uint8_t> timeline = eventbuild::Timeline({}, {}, keys);
    const std::string tex = std::string(stem) + "tex";
    return write(std::string(stem) + "_0.prs", eventbuild::Pack(timeline)) &&
           write(std::string(stem) + "_1.prs", eventbuild::Pack(timeline)) &&
           write(std::string(stem) + "texlist.prs", eventbuild::Pack(eventbuild::TexListFile({tex}))) &&
           write(std::string(stem) + ".prs", eventbuild::Pack(eventbuild::SceneFile(scene))) &&
           write(std::string(stem) + "motion.bin",
                 eventbuild::CameraMotionFile(static_cast<std::uint32_t>(scene.frames), true,
                                              {{45.0f, 0.0f, 0.0f}, {-45.0f, 0.0f, 0.0f}})) &&
           SolidPackWrite(gd, "EVENT/" + std::string(stem) + "texture", firstIndex, {{tex, argb}}, 1);
}

} // namespace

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
           SolidPackWrite(gd, "EVENT/ruskoPlainTex", 0x7FE6, {{"rusko_plain", 0xFFE8ECF0u}}, 1) &&
           BuildSwitchEvent(gd, 22, 0x7FE8, 0xFF60A040u, {}, 1) &&
           BuildSwitchEvent(gd, 131, 0x7FEA, 0xFFA06040u, {{4, 4}, {5, 4}}, 5) &&
           BuildSwitchEvent(gd, 200, 0x7FEC, 0xFF8040A0u, {}, 1) &&
           BuildSwitchEvent(gd, 207, 0x7FEE, 0xFF40A0A0u, {{7, 3}, {9, 2}}, 9);
}

} // namespace mksample
