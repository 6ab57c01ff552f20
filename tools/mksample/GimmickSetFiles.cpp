/*
 * Places the sample stage's gimmicks in a set file of their own and writes the pictures they wear.
 * GimmickObject turns a list row number, a position and optional scale and rotation values into
 * one set row; the rows are written as a pair first. GimmickTextureWrite then makes one framed
 * picture for each entry of the header's table. A failure at either stage returns false at once
 * and leaves earlier files in place.
 */
#include "tools/mksample/GimmickSetFiles.h"

#include "tools/common/ToolFiles.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

// The scale and rotation arguments are plain storage whose meaning depends on the object, which is
// why a group number or a target point can travel in them. What a caller omits is written as zero.
setfile::Row GimmickObject(int row, const float* at, float sx = 0, float sy = 0, float sz = 0, std::int16_t rotX = 0,
                           std::int16_t rotY = 0, std::int16_t rotZ = 0) {
    setfile::Row r;
    r.id = static_cast<std::uint16_t>(row);
    r.rotX = rotX;
    r.rotY = rotY;
    r.rotZ = rotZ;
    r.pos[0] = at[0], r.pos[1] = at[1], r.pos[2] = at[2];
    r.param[0] = sx, r.param[1] = sy, r.param[2] = sz;
    return r;
}

// A solid picture of the colour with a darker frame, so that a face shows
// which picture it took and where its edges lie.
bool GimmickTextureWrite(const std::filesystem::path& gd, const char* name, std::uint32_t index, std::uint32_t argb) {
    std::vector<std::uint16_t> texels(16 * 16);
    // Halves red, green and blue together and keeps alpha. The mask drops the bit each channel's
    // shift pushes into its neighbour: 0xFFC02020 gives 0xFF601010.
    const std::uint32_t frame = (argb & 0xFF000000u) | (argb >> 1 & 0x007F7F7Fu);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The frame is two texels wide on each side, leaving texels 2 to 13 for the plain
            // colour.
            const bool edge = x < 2 || y < 2 || x > 13 || y > 13;
            texels[y * 16 + x] = texbuild::Rgb5a3FromArgb(edge ? frame : argb);
        }
    const std::string chunk = texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
    const std::string bytes = texbuild::TextureImage(index, chunk);
    std::string error;
    if (toolfiles::WriteWhole(gd / (std::string(name) + ".GVR"), bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildGimmickSetFiles(const std::filesystem::path& gd) {
    const float field[3] = {520.0f, -29.0f, 240.0f};
    const float generator[3] = {-150.0f, 12.0f, 40.0f};
    const float spinner[3] = {150.0f, 0.0f, 150.0f};
    const float iron[3] = {-40.0f, 0.0f, 160.0f};
    const float pet[3] = {-70.0f, 0.0f, 160.0f};
    const float skull[3] = {60.0f, 0.0f, 160.0f};
    const float staticSkull[3] = {80.0f, 0.0f, 160.0f};
    const float launcher[3] = {160.0f, 0.0f, 0.0f};
    // Order here is free, since each row carries its own list number. The two dynamites belong
    // together through the same group in rotation x, the silo and the cage through the same link
    // group in rotation z. The silo's three scale values are its target point.
    std::vector<setfile::Row> rows = {
        GimmickObject(GimmickVent, GimmickVentAt),
        GimmickObject(GimmickField, field, 10.0f, 0.5f, 40.0f),
        GimmickObject(GimmickDynamite, GimmickDynamiteAt[0], 0, 0, 0, GimmickDynamiteGroup),
        GimmickObject(GimmickDynamite, GimmickDynamiteAt[1], 0, 0, 0, GimmickDynamiteGroup),
        GimmickObject(GimmickBalloon, GimmickBalloonAt, 3.0f),
        GimmickObject(GimmickGenerator, generator, 0, 0, 0, 60),
        GimmickObject(GimmickCrusher, GimmickCrusherAt, 0.0f, 20.0f, 0.0f, 0),
        GimmickObject(GimmickIronBall, spinner, 0.0f, 1.0f, 0.0f),
        GimmickObject(GimmickSilo, GimmickSiloAt, GimmickSiloTarget[0], GimmickSiloTarget[1], GimmickSiloTarget[2], 0, 0,
                      GimmickLinkGroup),
        GimmickObject(GimmickCage, GimmickCageAt, 0, 0, 0, 0, 0, GimmickLinkGroup),
        GimmickObject(GimmickIronContainer, iron, 0, 0, 0, 0, 0, 0x55),
        GimmickObject(GimmickPetContainer, pet),
        GimmickObject(GimmickSkull, skull, 0, 0, 0, 0, 0, 0x31),
        GimmickObject(GimmickStaticSkull, staticSkull, 0.5f),
        GimmickObject(GimmickLauncher, launcher, 160.0f, 40.0f, 200.0f),
    };
    if (!setfile::WritePair(gd, "set0002_gim", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's gimmicks\n");
        return false;
    }
    // The gimmicks' pictures (the hint box's "sikake_02_128", "sikake_03_64"
    // and "sikake_04_64", which the silo shares, are written with the reading
    // corner).
    std::uint32_t index = 0x5D00;
    // Indices follow table order from 0x5D00, so the 22 entries end at 0x5D15. Inserting an entry
    // in the middle renumbers those after it; appending keeps the existing indices.
    for (const GimmickTexture& t : GimmickTextures)
        if (!GimmickTextureWrite(gd, t.name, index++, t.argb)) return false;
    return true;
}

} // namespace mksample
