// The walker battles' files below gd_PC/ (stage 29's, and the walkers' title
// cards stage 20 shares): the placement pair "set0029_s.bin" / "set0029_u.bin"
// (a ring of rings and four item boxes round the arena), the fog file, the
// guide-robot texts "mh0029", a camera file, the backdrop's archive "bgtex29",
// the cards' letters and the music "BOSS_03.ADX".
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the walker battles' common list.
constexpr std::uint16_t WalkerRing = 0, WalkerItemBox = 11;

setfile::Row WalkerRow(std::uint16_t id, float x, float y, float z, float p0 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    return r;
}

std::vector<SolidPackPicture> Letters(const char* prefix, const char* name, std::uint32_t colour) {
    std::vector<SolidPackPicture> pictures;
    for (const char* c = name; *c; ++c) pictures.push_back({std::string(prefix) + *c, colour});
    return pictures;
}

} // namespace

// Fog, texts and camera file of a walker or hunter battle.
bool WriteBattleStageFiles(const std::filesystem::path& gd, int stage, std::uint32_t fogColour,
                           const std::vector<std::string>& hints) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog.push_back(static_cast<char>(fogColour >> 24));
    fog.push_back(static_cast<char>(fogColour >> 16));
    fog.push_back(static_cast<char>(fogColour >> 8));
    fog.push_back(static_cast<char>(fogColour));
    stagefile::PutBeFloat(fog, 6000.0f);
    stagefile::PutBeFloat(fog, 800.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    const std::string texts = stagefile::MessageRun(hints);
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(texts.begin(), texts.end()));
    const std::string packedText(packed.begin(), packed.end());
    char name[32];
    std::snprintf(name, sizeof name, "stg%02d_fog.bin", stage);
    bool ok = stagefile::Write(gd / name, fog);
    std::snprintf(name, sizeof name, "mh%04de.prs", stage);
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / name, packedText);
    // No camera areas: the battle's own cameras frame the arena.
    const auto camera = camfile::EncodeCombined({camfile::EncodeSetRows({}), camfile::EncodeLines({})});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(stage), prstool::Compress(camera));
}

// Rings round a centre and four item boxes, as a stage's placement pair.
bool WriteBattlePlacement(const std::filesystem::path& gd, const char* base, float cx, float floor, float cz,
                          std::uint16_t ring, std::uint16_t itemBox) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 12; ++i) {
        const double a = 2.0 * M_PI * i / 12.0;
        rows.push_back(WalkerRow(ring, cx + static_cast<float>(95.0 * std::sin(a)), floor + 10.0f,
                                 cz + static_cast<float>(95.0 * std::cos(a))));
    }
    for (int i = 0; i < 4; ++i) {
        const double a = M_PI * (0.25 + 0.5 * i);
        rows.push_back(WalkerRow(itemBox, cx + static_cast<float>(60.0 * std::sin(a)), floor,
                                 cz + static_cast<float>(60.0 * std::cos(a)), static_cast<float>(i % 3)));
    }
    return setfile::WritePair(gd, base, "", rows, {});
}

bool BuildStage29Files(const std::filesystem::path& gd) {
    bool ok = WriteBattlePlacement(gd, "set0029", 15.0f, -50.0f, -20.0f, WalkerRing, WalkerItemBox) &&
              WriteBattleStageFiles(gd, 29, 0x00000010u,
                                    {"STRAFE HIS SHOTS", "LOCK ON FROM AFAR", "HIT HIM AFTER HIS SPECIAL",
                                     "DODGE HIS LOCK ON", "KEEP YOUR DISTANCE", "STRIKE FROM HIS SIDE"});
    // The cards' letters: the sidekick's walker's name in orange, the villain's in red.
    ok = ok && SolidPackWrite(gd, "TITLETEX_RUSKO", 0x6B00, Letters("title_rusko_", "rusko", 0xFFFF9020u), 1) &&
         SolidPackWrite(gd, "TITLETEX_VORBEX", 0x6B08, Letters("title_vorbex_", "vorbexwlk", 0xFFE02020u), 1) &&
         SolidPackWrite(gd, "bgtex29", 0x6B18,
                        {{"earth512_2", 0xFFA05020u}, {"y_co8_11", 0xFFFFFFFFu}, {"spacenbg128", 0xFF707880u},
                         {"spacenbg64", 0xFF2050A0u}},
                        1) &&
         SolidPackWrite(gd, "objtex_stg29", 0x6B1C, {{"vw29_panel", 0xFF8890A0u}}, 1);
    const std::vector<std::int16_t> silence(22050 * 2, 0);
    ok = ok && stagefile::Write(gd / "ADX" / "BOSS_03.ADX",
                                soundenc::EncodeAdx(silence, 2, 22050, soundenc::AdxLoop{true, 0, 22050}));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 29's files\n");
    return ok;
}

} // namespace mksample
