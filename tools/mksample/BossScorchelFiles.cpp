// The first and third guard robots' arena files below gd_PC/: the placement
// pairs "SET_B_SCORCHEL_S.BIN" / "SET_B_SCORCHEL_U.BIN" and "set_b_mrvk_s.bin"
// / "set_b_mrvk_u.bin" (ring grids on the floor and in the air), the first arena's light file
// "stg61_light.bin", the third arena's fog "stgmk_fog.bin" and the guide
// robot's hints "mh0061" and "mh0062". The sound bank, music and the models'
// textures are the second arena's (BossStomporFiles).
#include "tools/common/ToolFiles.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

using namespace stagefile;

// Row 6 of every guard-robot list is the ring.
constexpr std::uint16_t GuardRing = 6;

std::vector<setfile::Row> GuardRings(float height) {
    std::vector<setfile::Row> rows;
    // A close grid on the floor round the arena's centre, where the fight
    // starts, and a wide one up in the air.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k) {
            setfile::Row r;
            r.id = GuardRing;
            r.pos[0] = -24.0f + 12.0f * static_cast<float>(i);
            r.pos[1] = 2.0f;
            r.pos[2] = -24.0f + 12.0f * static_cast<float>(k);
            rows.push_back(r);
        }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            setfile::Row r;
            r.id = GuardRing;
            r.pos[0] = -120.0f + 80.0f * static_cast<float>(i);
            r.pos[1] = height;
            r.pos[2] = -100.0f + 100.0f * static_cast<float>(k);
            rows.push_back(r);
        }
    return rows;
}

bool WriteSet(const std::filesystem::path& path, const std::vector<setfile::Row>& rows) {
    std::string error;
    if (toolfiles::WriteWhole(path, setfile::Encode(rows), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildBossScorchelFiles(const std::filesystem::path& gd) {
    bool ok = WriteSet(gd / "SET_B_SCORCHEL_S.BIN", GuardRings(8.0f)) && WriteSet(gd / "SET_B_SCORCHEL_U.BIN", {}) &&
              WriteSet(gd / "set_b_mrvk_s.bin", GuardRings(12.0f)) && WriteSet(gd / "set_b_mrvk_u.bin", {});
    // Twelve light entries: a warm main light, entry 1 dim, entry 4 red.
    std::string light;
    for (int n = 0; n < 12; ++n) {
        const float dim = n == 1 ? 0.5f : 1.0f;
        const float diffuse = n == 4 ? 0.0f : dim, ambient = n == 4 ? 1.0f : n == 1 ? 0.2f : 0.55f;
        const float g = n == 4 ? 0.0f : 0.9f * dim, b = n == 4 ? 0.0f : 0.8f * dim;
        for (float f : {0.0f, 0.707f, 0.707f, diffuse, ambient, dim, g, b}) PutBeFloat(light, f);
    }
    ok = ok && Write(gd / "stg61_light.bin", light);
    // The third arena's haze: linear from 600 to 4000, a dark red.
    std::string fog;
    PutBe32(fog, 0x00030002u);
    fog += std::string("\x30\x10\x10\x00", 4);
    PutBeFloat(fog, 4000.0f);
    PutBeFloat(fog, 600.0f);
    for (int i = 0; i < 128; ++i) PutBe32(fog, static_cast<std::uint32_t>(i));
    ok = ok && Write(gd / "stgmk_fog.bin", fog);
    const std::string first = Packed(MessageRun(
        {"SHOOT THE TARGET ON ITS BACK", "RUN FROM THE RED MARKER", "STRIKE WHEN IT LANDS TO FIRE"}));
    const std::string third = Packed(MessageRun(
        {"IT NEVER LANDS: JUMP TO ITS BACK", "RUN FROM THE RED MARKER", "KEEP CLEAR OF ITS SALVOS"}));
    for (const char* folder : {"Message", "MessageK"}) {
        ok = ok && Write(gd / folder / "mh0061e.prs", first);
        ok = ok && Write(gd / folder / "mh0062e.prs", third);
    }
    if (!ok) std::fprintf(stderr, "mksample: cannot write the first and third guard robots' files\n");
    return ok;
}

} // namespace mksample
