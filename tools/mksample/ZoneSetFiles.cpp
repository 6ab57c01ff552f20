/*
 * Builds the corner in three stages, each ending the function with false on its first failed
 * write: the zone object rows go out as one set file pair, then a silent jingle is encoded, then
 * the flare and level-up textures are written. Files written before a failure stay on disk.
 * Positions and tuning values come from the header's constants, so a change there moves the object
 * here too. Flare textures are drawn texel by texel in ZoneFlareTexture, while the level-up ones
 * come from GemTextureWrite with a single colour.
 */
#include "tools/mksample/ZoneSetFiles.h"

#include "tools/mksample/GemSetFiles.h"

#include "tools/common/ToolFiles.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexBuild.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

// A soft disc (rings for the flare's elements, a full disc for the glare) as a
// loose 32 x 32 console texture.
std::string ZoneFlareTexture(std::uint32_t index, bool ring, std::uint32_t rgb) {
    std::vector<std::uint16_t> texels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The centre 15.5 lies midway between texels 0 and 31, so the disc is symmetric.
            // Dividing by 16 puts an edge texel such as (0, 15) at r = 0.97, still faintly lit,
            // and a corner at 1.37, fully clear.
            const float dx = x - 15.5f, dy = y - 15.5f, r = std::sqrt(dx * dx + dy * dy) / 16.0f;
            float a = r < 1.0f ? 1.0f - r : 0.0f;
            // The ring's alpha peaks at r = 0.85 and falls to zero at 0.7 and 1.0; r = 0.775 gives
            // one half. The range test keeps the slope from going negative, which could not be
            // converted to an unsigned alpha.
            if (ring) a = r > 0.7f && r < 1.0f ? 1.0f - std::fabs(r - 0.85f) / 0.15f : 0.0f;
            const auto alpha = static_cast<std::uint32_t>(a * 255.0f) & 0xFFu;
            texels[y * 32 + x] = texbuild::Rgb5a3FromArgb(alpha << 24 | rgb);
        }
    return texbuild::TextureImage(index, texbuild::GvrtChunk(0, 5, 32, 32, texbuild::Rgb5a3Tiles(texels, 32, 32)));
}

} // namespace

bool BuildZoneSetFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    setfile::Row pedestal;
    pedestal.id = ZoneLevelUp;
    for (int i = 0; i < 3; ++i) pedestal.pos[i] = ZoneLevelUpAt[i];
    pedestal.param[0] = ZoneLevelUpScaleX;
    pedestal.param[1] = 40.0f;  // the ceremony camera stands 60 away
    rows.push_back(pedestal);
    setfile::Row light;
    light.id = ZoneLightSwitch;
    light.rotX = ZoneLight;
    for (int i = 0; i < 3; ++i) light.pos[i] = ZoneLightAt[i];
    light.param[0] = light.param[1] = light.param[2] = 10.0f;
    rows.push_back(light);
    setfile::Row button;
    button.id = ZoneSwitch;
    for (int i = 0; i < 3; ++i) button.pos[i] = ZoneSwitchAt[i];
    button.param[0] = 1.0f;  // kind 1: on while pressed
    button.param[1] = ZoneSwitchId;
    rows.push_back(button);
    setfile::Row picture;
    picture.id = ZonePicture;
    for (int i = 0; i < 3; ++i) picture.pos[i] = ZonePictureAt[i];
    picture.param[0] = 4.0f;  // the second picture
    rows.push_back(picture);
    for (int i = 0; i < ZoneLinkCount; ++i) {
        setfile::Row link;
        link.id = ZoneLinkZone;
        link.rotX = ZoneLinkLimit;
        // The low four bits hold the reward on the last link and 1 on the others, with the link
        // number above them: 0x01, 0x11, 0x25. A reward over 15 would spill into the number.
        link.rotY = static_cast<std::int16_t>(i << 4 | (i == ZoneLinkCount - 1 ? ZoneLinkReward : 1));
        link.pos[0] = 40.0f;
        link.pos[1] = 5.0f;
        link.pos[2] = ZoneLinkZ[i];
        link.param[0] = 15.0f;  // half sizes: across the lane, up, along it
        link.param[1] = 10.0f;
        link.param[2] = 3.0f;
        rows.push_back(link);
    }
    setfile::Row emitter;
    emitter.id = ZoneEmitter;
    // 0xFF00 | 9 is 0xFF09, too big for a positive int16, so the field holds -247 with the same
    // bits.
    emitter.rotX = static_cast<std::int16_t>(0xFF00 | ZoneEmitterKind);  // chance 255: every frame
    for (int i = 0; i < 3; ++i) emitter.pos[i] = ZoneEmitterAt[i];
    emitter.param[0] = 0.5f;  // speed along x, spread, size
    emitter.param[1] = 0.5f;
    emitter.param[2] = 1.0f;
    rows.push_back(emitter);
    setfile::Row reel;
    reel.id = ZoneReel;
    reel.rotX = 1;  // rests at the bottom
    for (int i = 0; i < 3; ++i) reel.pos[i] = ZoneReelAt[i];
    reel.param[0] = 1.0f;  // ropes of 20 and 20 x (3 + 1)
    reel.param[1] = 3.0f;
    // The launch adds 1.1 to this scale, so 0.9 is stored for a speed of 2.0.
    reel.param[2] = ZoneReelLaunchSpeed - 1.1f;
    rows.push_back(reel);
    setfile::Row cube;
    cube.id = ZoneInvisibleCube;
    for (int i = 0; i < 3; ++i) cube.pos[i] = ZoneCubeAt[i];
    cube.param[2] = 10.0f;  // extents: scale + 10 on each axis
    rows.push_back(cube);
    if (!setfile::WritePair(gd, "set0002_zon", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's zone set file\n");
        return false;
    }
    // A quarter second of silence at 22,050 Hz, stereo.
    const std::vector<int16_t> silence(22050 / 4 * 2, 0);
    // An existing folder is no error, and ec keeps a failure from throwing; the write below
    // decides the result.
    std::error_code ec;
    std::filesystem::create_directories(gd / "ADX", ec);
    std::string error;
    // Integer division makes the quarter second 5512 samples per channel, 11024 values in all.
    if (!toolfiles::WriteWhole(gd / "ADX" / "ITEM_GET.ADX", soundenc::EncodeAdx(silence, 2, 22050), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The lens flare's textures: the centre, six rings and discs, the glare.
    const char* const flare[] = {"lens01", "lens02", "lens03", "lens04", "lens05", "lens06", "lens07", "panlight"};
    // Matched to the names by position. The top byte stays zero because ZoneFlareTexture ORs its
    // own alpha in there.
    const std::uint32_t tints[] = {0xFFFFF0, 0xA0C0FF, 0xFFC080, 0xC0FFC0, 0xFFA0A0, 0xC0A0FF, 0xA0FFFF, 0xFFFFE0};
    for (std::uint32_t i = 0; i < 8; ++i) {
        // Rings are entries 1, 3 and 5. The upper bound matters: the glare at 7 is odd too and
        // must stay a full disc.
        const bool ring = i >= 1 && i <= 6 && (i % 2) == 1;
        const std::string bytes = ZoneFlareTexture(0x5E00 + i, ring, tints[i]);
        if (!toolfiles::WriteWhole(gd / (std::string(flare[i]) + ".GVR"), bytes.data(), bytes.size(), &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    // The level-up pedestal's notes (eight), sparkles (sixteen) and glow column.
    std::uint32_t index = 0x6E70;
    // index is captured by reference and runs on between calls: notes take 0x6E70 to 0x6E77,
    // sparkles 0x6E78 to 0x6E87.
    const auto series = [&](const char* stem, int count, std::uint32_t argb) {
        for (int i = 1; i <= count; ++i) {
            const std::string name = stem + std::string(i < 10 ? "0" : "") + std::to_string(i);
            if (!GemTextureWrite(gd, name.c_str(), index++, argb)) return false;
        }
        return true;
    };
    // The left-to-right order of && matters: the glow reads index after both series have advanced
    // it, and so gets 0x6E88.
    return series("lvup_note", 8, 0xFFFFE080u) && series("lvup_spark", 16, 0xFFC0F0FFu) &&
           GemTextureWrite(gd, "lvup_glow", index, 0xC0E0FF60u);
}

} // namespace mksample
