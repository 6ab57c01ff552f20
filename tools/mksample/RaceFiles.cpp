// The pet race's sample files: the race lands' set files
// ("LumoSetRaceLandNeut.bin": decorations beside the BegSwm strip;
// "LumoSetRaceLandHero.bin", "...Dark.bin": each model of the land's
// decorations on both banks of the running strip and on both sides of the
// strip from the origin), the course
// set files ("LumoSetRaceBegSwm.bin": a lane volume, the goal and the podium
// volume; "LumoSetRaceJwlIL.bin": the steering volume, decorations and trees
// at negative angles, the goal; "LumoSetRaceJwlRun.bin": the lanes and the goal
// of the running strip; "LumoSetRaceBegRun.bin" the same for the neutral
// land; "LumoSetRaceJwlFly.bin", "...JwlPow.bin", "...JwlLng.bin": the lanes
// and the goal of the strip from the origin), the race camera files
// ("LumoRaceCam<course>.bin": 96-byte big-endian cells), the race picture sheet
// "AL_RACE_ADV_TEX" (13 pictures), the course maps, the three kinds' water
// ("AL_RACE_WATER_TEX", "AL_RACE_WATER_HERO_TEX", "AL_RACE_WATER_DARK_TEX": 23
// pictures each) and the race's tunes.
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/mksample/PictureArchive.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Two seconds of a bright figure on `base`, looping whole.
std::string RaceTune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 3));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

using Row = setfile::Row;

// A volume of the race object list (rows 8..11) whose attribute code rides in
// rotation x; the shape's extents are the parameters + 10.
Row Volume(std::uint16_t row, int code, float x, float y, float z, float px, float py, float pz) {
    Row r;
    r.id = row;
    r.rotX = static_cast<std::int16_t>(code);
    r.pos[0] = x, r.pos[1] = y, r.pos[2] = z;
    r.param[0] = px, r.param[1] = py, r.param[2] = pz;
    return r;
}
Row Object(std::uint16_t row, int first, int heading, float x, float y, float z, float scale = 0) {
    Row r;
    r.id = row;
    r.rotX = static_cast<std::int16_t>(first);
    r.rotY = static_cast<std::int16_t>(heading);
    r.pos[0] = x, r.pos[1] = y, r.pos[2] = z;
    r.param[0] = scale;
    return r;
}

constexpr std::uint16_t Etc = 0, KCube = 1, Tree = 4, Kani = 6, Kib = 7, Cube = 10;

bool WriteSet(const std::filesystem::path& gd, const char* name, const std::vector<Row>& rows) {
    return stagefile::Write(gd / name, setfile::Encode(rows));
}

void Be32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}
void BeF(std::string& s, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Be32(s, at, v);
}

struct Cell {
    int targetMode, eyeMode;
    float target[3], eye[3], step[3];
    std::uint32_t frames;
    float progress;
};
std::string CameraFile(const std::vector<Cell>& cells) {
    std::string file((cells.size() + 1) * 96, '\0');
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const Cell& c = cells[n];
        const std::size_t at = n * 96;
        file[at] = 1;
        file[at + 1] = static_cast<char>(c.targetMode);
        file[at + 2] = static_cast<char>(c.eyeMode);
        for (int i = 0; i < 3; ++i) {
            BeF(file, at + 8 + 4 * i, c.target[i]);
            BeF(file, at + 40 + 4 * i, c.eye[i]);
            BeF(file, at + 52 + 4 * i, c.step[i]);
        }
        Be32(file, at + 64, c.frames);
        BeF(file, at + 92, c.progress);
    }
    return file;  // the last cell, all zero, ends the list
}

// A 64 x 64 picture of one colour with a light band across its middle (the
// signals and banners are told apart by colour).
std::string Picture(std::uint32_t argb) {
    std::vector<std::uint16_t> texels(64 * 64, texbuild::Rgb5a3FromArgb(argb));
    for (int y = 26; y < 38; ++y)
        for (int x = 4; x < 60; ++x) texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(0xFFFFFFFFu);
    return texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
}

bool AdvSheet(const std::filesystem::path& gd) {
    static constexpr std::uint32_t colours[13] = {0xFFF0C020u, 0xFFF08020u, 0xFF30C0F0u, 0xFF30C0F0u, 0xFFF04040u,
                                                  0xFFF0E020u, 0xFFF060C0u, 0xFF8080F0u, 0xFF404060u, 0xFF202020u,
                                                  0xFFE0E0E0u, 0xFFF03030u, 0xFF40A0F0u};
    std::vector<std::string> pictures;
    for (const std::uint32_t colour : colours) pictures.push_back(Picture(colour));
    return WritePictureArchive(gd, "AL_RACE_ADV_TEX", "al_race_adv", 7200, pictures);
}

// The course maps (64 x 64, drawn at 128 x 128): "map_all", a field with a
// dark border, and a course's picture, a clear sheet with its track as a bright
// band between two map points (map x = (x + 260) x 0.112 + 5, y = (z + 660) x
// 0.112 + 8, halved for the picture).
bool MapPicture(const std::filesystem::path& gd, const char* name, std::uint32_t index, int x0, int y0, int x1, int y1) {
    std::vector<std::uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint32_t argb = 0x00000000u;
            if (x0 < 0) {
                const bool border = x < 2 || y < 2 || x > 61 || y > 61;
                argb = border ? 0xFF203020u : 0xC0408040u;
            } else {
                // Distance from the segment, in picture texels.
                const float dx = static_cast<float>(x1 - x0), dy = static_cast<float>(y1 - y0);
                const float len2 = dx * dx + dy * dy;
                float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                if (ex * ex + ey * ey <= 4.0f) argb = 0xFFF0E060u;
            }
            texels[y * 64 + x] = texbuild::Rgb5a3FromArgb(argb);
        }
    const std::string chunk = texbuild::GvrtChunk(0, 5, 64, 64, texbuild::Rgb5a3Tiles(texels, 64, 64));
    const std::string bytes = texbuild::TextureImage(index, chunk);
    std::string error;
    if (toolfiles::WriteWhole(gd / (std::string(name) + ".GVR"), bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// The garden kinds' race object textures: the first two are the lamps' glow
// (a soft round light, warm for the neutral set, cold for the hero set); the
// rest plain.
std::string Glow(std::uint32_t argb) {
    std::vector<std::uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            const int d = dx * dx + dy * dy;
            const std::uint32_t alpha = d >= 225 ? 0u : static_cast<std::uint32_t>(255 - d * 255 / 225);
            texels[y * 16 + x] = texbuild::Rgb5a3FromArgb((alpha << 24) | (argb & 0xFFFFFFu));
        }
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}
bool ObjectTextures(const std::filesystem::path& gd, const char* name, int count, std::uint32_t base) {
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back(i == 0 ? Glow(0xFFFFE080u) : (i == 1 ? Glow(0xFFA0E0FFu) : Picture(0xFF808080u)));
    return WritePictureArchive(gd, name, name, base, pictures);
}

bool MapPictures(const std::filesystem::path& gd) {
    return MapPicture(gd, "map_all", 7240, -1, 0, 0, 0) && MapPicture(gd, "map_swim_s", 7241, 33, 30, 33, 20) &&
           MapPicture(gd, "map_il", 7242, 43, 62, 43, 40) && MapPicture(gd, "map_run", 7243, 43, 2, 43, 17) &&
           MapPicture(gd, "map_run_s", 7244, 43, 2, 43, 17) && MapPicture(gd, "map_fly", 7245, 17, 41, 17, 49) &&
           MapPicture(gd, "map_power", 7246, 17, 41, 17, 49) && MapPicture(gd, "map_long", 7247, 17, 41, 17, 49);
}

// The race water's 23 pictures of one garden kind: ripples over the kind's
// water colour, each picture the ripples a step further on, so that stepping
// through the list makes the water flow.
bool WaterTextures(const std::filesystem::path& gd, const char* name, std::uint32_t base, std::uint32_t deep,
                   std::uint32_t crest) {
    std::vector<std::string> pictures;
    for (int frame = 0; frame < 23; ++frame) {
        std::vector<std::uint16_t> texels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double phase = 2.0 * M_PI * (static_cast<double>(frame) / 23.0);
                const double wave = std::sin(0.39 * x + 0.2 * y + phase) + std::sin(0.25 * y - 0.15 * x - 2.0 * phase);
                texels[y * 32 + x] = texbuild::Rgb5a3FromArgb(wave > 1.2 ? crest : deep);
            }
        pictures.push_back(texbuild::GvrtChunk(0, 5, 32, 32, texbuild::Rgb5a3Tiles(texels, 32, 32)));
    }
    return WritePictureArchive(gd, name, name, base, pictures);
}

} // namespace

bool BuildRaceFiles(const std::filesystem::path& gd) {
    std::vector<Row> land;
    for (int i = 0; i < 8; ++i) {
        land.push_back(Object(Etc, i, 0, 250.0f, -47.0f, -200.0f - 25.0f * static_cast<float>(i)));
        land.push_back(Object(Etc, 13 - i, 0x8000, 320.0f, -47.0f, -200.0f - 25.0f * static_cast<float>(i)));
    }
    // The hero and dark lands: their decorations (11 and 7 models) on the
    // banks of the running strip and beside the strip from the origin, every
    // model once on each side of each.
    std::vector<Row> hero, dark;
    for (int i = 0; i < 11; ++i) {
        const float z = -680.0f + 25.0f * static_cast<float>(i), zField = 15.0f + 14.0f * static_cast<float>(i);
        const Row rows[4] = {Object(Etc, i, 0x4000, 415.0f, -36.0f, z), Object(Etc, 10 - i, 0xC000, 515.0f, -36.0f, z),
                             Object(Etc, i, 0x4000, -50.0f, 0.0f, zField),
                             Object(Etc, 10 - i, 0xC000, 50.0f, 0.0f, zField)};
        hero.insert(hero.end(), rows, rows + 4);
        if (i < 7) {
            const Row darkRows[4] = {Object(Etc, i, 0x4000, 415.0f, -36.0f, z),
                                     Object(Etc, 6 - i, 0xC000, 515.0f, -36.0f, z),
                                     Object(Etc, i, 0x4000, -50.0f, 0.0f, zField),
                                     Object(Etc, 6 - i, 0xC000, 50.0f, 0.0f, zField)};
            dark.insert(dark.end(), darkRows, darkRows + 4);
        }
    }
    // BegSwm: lanes fixed past the line-up, the goal across the strip, the
    // podium volume a little beyond it.
    const std::vector<Row> begSwm = {
        Volume(Cube, 189, 285.0f, -48.8f, -240.0f, 20.0f, 0.0f, -8.0f),
        Volume(Cube, 184, 285.0f, -48.8f, -328.0f, 75.0f, 0.0f, 0.0f),
        Volume(Cube, 190, 285.0f, -48.8f, -342.0f, 75.0f, 0.0f, -7.0f),
        // The garden's cubes wall the strip in on both sides, so that a racer
        // pushed off its line still meets the goal.
        Volume(KCube, 0, 198.0f, -48.8f, -320.0f, 0.0f, 10.0f, 150.0f),
        Volume(KCube, 0, 372.0f, -48.8f, -320.0f, 0.0f, 10.0f, 150.0f),
    };
    // JwlIL: steering on past the start, decorations and two trees at negative
    // angles, a crab and a guide robot, the goal.
    const std::vector<Row> jwlIL = {
        Volume(Cube, 185, 465.0f, 35.0f, 385.0f, 30.0f, 0.0f, -7.0f),
        Object(Etc, -3, 0, 430.0f, 35.0f, 360.0f),
        Object(Etc, -17, 0x4000, 500.0f, 35.0f, 330.0f),
        Object(Tree, -1, 0, 440.0f, 35.0f, 300.0f),
        Object(Tree, -2, 0x8000, 490.0f, 35.0f, 290.0f),
        Object(Kani, 0, 0, 465.0f, 35.0f, 270.0f),
        Object(Kib, -1, 0, 500.0f, 35.0f, 395.0f),
        Volume(Cube, 184, 465.0f, 35.0f, 240.0f, 30.0f, 0.0f, -7.0f),
    };
    // JwlRun (the hero and dark lands' first course, along their running
    // strip toward +z): lanes fixed past the line-up and the goal across the
    // strip before its end.
    const std::vector<Row> jwlRun = {
        Volume(Cube, 189, 465.0f, -36.0f, -660.0f, 20.0f, 0.0f, -8.0f),
        Volume(Cube, 184, 465.0f, -36.0f, -430.0f, 75.0f, 0.0f, 0.0f),
    };
    // BegRun (the neutral land's own running course, on the same strip as
    // JwlRun) and the courses that start at the origin and run toward +z
    // (JwlFly, JwlPow, JwlLng): lanes fixed past the line-up and the goal
    // across the strip before its end.
    const std::vector<Row> begRun = jwlRun;
    const std::vector<Row> field = {
        Volume(Cube, 189, 0.0f, 0.0f, 25.0f, 20.0f, 0.0f, -8.0f),
        Volume(Cube, 184, 0.0f, 0.0f, 140.0f, 75.0f, 0.0f, 0.0f),
    };
    // JwlLng's racers wait for the steering volume past the line-up before
    // they steer to their lanes.
    std::vector<Row> longField = field;
    longField.insert(longField.begin(), Volume(Cube, 185, 0.0f, 0.0f, 15.0f, 30.0f, 0.0f, -7.0f));
    // The cameras: behind the racer along the strip, beside the water step,
    // then ahead of the goal looking back.
    const std::vector<Cell> swimCells = {
        {2, 2, {0, 0, 0}, {0, 0, 0}, {0.0f, 9.0f, 24.0f}, 0, 0.0f},
        {2, 2, {0, 0, 0}, {0, 0, 0}, {-22.0f, 10.0f, 6.0f}, 0, 18.5f},
        {2, 2, {0, 0, 0}, {0, 0, 0}, {8.0f, 9.0f, -22.0f}, 0, 23.0f},
    };
    const std::vector<Cell> runCells = {{2, 2, {0, 0, 0}, {0, 0, 0}, {0.0f, 9.0f, -24.0f}, 0, 0.0f}};
    const std::vector<Cell> islandCells = {
        {2, 2, {0, 0, 0}, {0, 0, 0}, {0.0f, 10.0f, 26.0f}, 0, 0.0f},
        {2, 1, {0, 0, 0}, {505.0f, 55.0f, 300.0f}, {-0.05f, 0.0f, -0.1f}, 200, 16.0f},
    };
    bool ok = WriteSet(gd, "LumoSetRaceLandNeut.bin", land) && WriteSet(gd, "LumoSetRaceLandHero.bin", hero) &&
              WriteSet(gd, "LumoSetRaceLandDark.bin", dark) && WriteSet(gd, "LumoSetRaceBegSwm.bin", begSwm) &&
              WriteSet(gd, "LumoSetRaceJwlIL.bin", jwlIL) && WriteSet(gd, "LumoSetRaceJwlRun.bin", jwlRun) &&
              stagefile::Write(gd / "LumoRaceCamJwlRun.bin", CameraFile(runCells)) &&
              WriteSet(gd, "LumoSetRaceBegRun.bin", begRun) && WriteSet(gd, "LumoSetRaceJwlFly.bin", field) &&
              WriteSet(gd, "LumoSetRaceJwlPow.bin", field) && WriteSet(gd, "LumoSetRaceJwlLng.bin", longField) &&
              stagefile::Write(gd / "LumoRaceCamBegRun.bin", CameraFile(runCells)) &&
              stagefile::Write(gd / "LumoRaceCamJwlFly.bin", CameraFile(runCells)) &&
              stagefile::Write(gd / "LumoRaceCamJwlPow.bin", CameraFile(runCells)) &&
              stagefile::Write(gd / "LumoRaceCamJwlLng.bin", CameraFile(runCells)) &&
              WaterTextures(gd, "AL_RACE_WATER_TEX", 7500, 0xE02868B0u, 0xF0A0D8F0u) &&
              WaterTextures(gd, "AL_RACE_WATER_HERO_TEX", 7530, 0xE030A0D0u, 0xF0E0F8FFu) &&
              WaterTextures(gd, "AL_RACE_WATER_DARK_TEX", 7560, 0xE0402858u, 0xF0A070C0u) &&
              stagefile::Write(gd / "LumoRaceCamBegSwm.bin", CameraFile(swimCells)) &&
              stagefile::Write(gd / "LumoRaceCamJwlIL.bin", CameraFile(islandCells)) && AdvSheet(gd) &&
              MapPictures(gd) && ObjectTextures(gd, "AL_RACE_OBJ_N_TEX", 16, 7260) &&
              ObjectTextures(gd, "AL_RACE_OBJ_H_TEX", 15, 7280) && ObjectTextures(gd, "AL_RACE_OBJ_D_TEX", 12, 7460);
    const struct {
        const char* name;
        double base;
    } tunes[] = {{"lumo_r_b.adx", 392.0},        {"lumo_r_j.adx", 440.0}, {"lumo_r_a.adx", 523.0},
                 {"lumo_r_item_get.adx", 659.0}, {"lumo_r_c.adx", 415.0}, {"lumo_r_d.adx", 330.0},
                 {"lumo_r_h.adx", 494.0}};
    for (const auto& t : tunes) ok = ok && stagefile::Write(gd / "ADX" / t.name, RaceTune(t.base));
    if (!ok) std::fprintf(stderr, "mksample: cannot write the race's files\n");
    return ok;
}

} // namespace mksample
