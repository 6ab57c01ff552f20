// The players' sample effect data: the flute, a small model (a holder and the
// flute whose origin is the end the notes leave from, pointing along its z
// axis) with its playing motions, one for the walkers (characters 6 and 7
// each) and one for everybody else; and the pose effect of the lead's model
// kinds (0 and 8), four sparks circling the posing player.
#include "tools/common/ToolFiles.h"
#include "tools/player/PlayerFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

playerbuild::ModelFileDesc SampleFluteModels() {
    playerbuild::ModelFileDesc file;
    file.tree.models.push_back(chunkbuild::CubeModel(0.25f));
    chunkbuild::NodeDesc holder;
    holder.child = 1;
    chunkbuild::NodeDesc flute;
    flute.model = 0;
    flute.position = {0.0f, 0.0f, 1.5f};
    file.tree.nodes = {holder, flute};
    file.entries.push_back({0, 0, 0});
    return file;
}

playerbuild::MotionFileDesc SampleFluteMotions() {
    playerbuild::MotionFileDesc file;
    // A slow sway while the tune plays; the walkers hold it longer.
    file.motions = {playerbuild::TurningMotion(60, 2, 1024.0f), playerbuild::TurningMotion(90, 2, 2048.0f)};
    file.entries = {{0, 2, 0, 0}, {6, 2, 1, 0}, {7, 2, 1, 0}};
    return file;
}

playerbuild::ModelFileDesc SamplePoseEffectModels() {
    playerbuild::ModelFileDesc file;
    file.tree.models.push_back(chunkbuild::CubeModel(0.3f));
    file.tree.nodes.resize(5);
    file.tree.nodes[0].child = 1;
    const float ring[4][2] = {{6.0f, 0.0f}, {0.0f, 6.0f}, {-6.0f, 0.0f}, {0.0f, -6.0f}};
    for (int i = 1; i <= 4; ++i) {
        chunkbuild::NodeDesc& spark = file.tree.nodes[i];
        spark.model = 0;
        spark.position = {ring[i - 1][0], 4.0f, ring[i - 1][1]};
        spark.sibling = i < 4 ? i + 1 : -1;
    }
    file.entries = {{0, 0, 0}, {8, 0, 0}};
    return file;
}

playerbuild::MotionFileDesc SamplePoseEffectMotions() {
    playerbuild::MotionFileDesc file;
    file.motions = {playerbuild::TurningMotion(120, 5, 16384.0f)};
    file.entries = {{0, 5, 0, 0}, {8, 5, 0, 0}};
    return file;
}

// The flute's note: a white eighth note (head, stem and flag) on a clear
// ground, tinted and faded by each note as it floats away.
std::string SampleNoteTextures() {
    constexpr int Size = 32;
    std::vector<std::uint16_t> texels(Size * Size, texbuild::Rgb5a3FromArgb(0x00FFFFFFu));
    auto set = [&](int x, int y) {
        if (x >= 0 && x < Size && y >= 0 && y < Size) texels[y * Size + x] = texbuild::Rgb5a3FromArgb(0xFFFFFFFFu);
    };
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const float dx = (x - 12.0f) / 7.0f, dy = (y - 24.0f) / 5.0f;
            if (dx * dx + dy * dy <= 1.0f) set(x, y);  // the head
        }
    for (int y = 4; y <= 24; ++y) set(18, y), set(19, y);  // the stem
    for (int i = 0; i < 8; ++i) set(20 + i / 2, 4 + i), set(21 + i / 2, 4 + i);  // the flag
    return texbuild::GvmArchiveImage(
        {{0, "flute_note", 0x5600, std::nullopt, texbuild::GvrtChunk(0, 5, Size, Size, texbuild::Rgb5a3Tiles(texels, Size, Size))}});
}

bool WriteEffectFile(const std::filesystem::path& path, const std::string& image) {
    std::string error;
    if (toolfiles::WriteWhole(path, playerbuild::Packed(image), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildPlayerEffectFiles(const std::filesystem::path& gd) {
    return WriteEffectFile(gd / "FLUTEMDL.PRS", playerbuild::ModelFileImage(SampleFluteModels())) &&
           WriteEffectFile(gd / "FLUTEMTN.PRS", playerbuild::MotionFileImage(SampleFluteMotions())) &&
           WriteEffectFile(gd / "FLUTETEX.PRS", SampleNoteTextures()) &&
           WriteEffectFile(gd / "POSEFXMDL.PRS", playerbuild::ModelFileImage(SamplePoseEffectModels())) &&
           WriteEffectFile(gd / "POSEFXMTN.PRS", playerbuild::MotionFileImage(SamplePoseEffectMotions()));
}

} // namespace mksample
