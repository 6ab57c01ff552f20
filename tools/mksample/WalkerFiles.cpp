// The sample walkers' files: each variant's model file (a body tree whose
// nodes fill the model slots the walker's hardpoints are read from, two gun
// parts and the blast pieces), motion file and texture archive, and the
// shared "WALKTEX" with the sight, marker and shot sprites.
#include "tools/player/PlayerFileBuild.h"

#include "tools/common/ToolFiles.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

// The health gauge's two pictures (WalkerEffectFiles.cpp), appended to "WALKTEX".
void WalkerGaugeTextures(std::vector<texbuild::GvmArchiveTexture>& archive);
namespace {

// The slots of a variant, as the game's walker display reads them.
struct WalkerSampleSlots {
    int base, count;
    int sway, hip, footL, footR, keptHip, keptB, keptGun, arm, sight, nozzleL, nozzleR;
    int gun, gun2, blastPieces;
};

const WalkerSampleSlots WalkerSampleVorbex = {249, 27, 250, 251, 253, 254, 256, 261, 264, 269, 271, 273, 275,
                                              276, 279, 520};
const WalkerSampleSlots WalkerSampleRusko = {294, 21, 295, 296, 298, 299, 302, 303, 304, 314, 310, 306, 307,
                                             315, 318, 524};
const WalkerSampleSlots WalkerSampleLumo = {443, 12, 444, 445, 446, 447, 448, 449, 454, 452, 453, 450, 451,
                                            455, 458, 520};
const WalkerSampleSlots WalkerSampleDark = {466, 12, 467, 468, 469, 470, 471, 472, 477, 475, 476, 473, 474,
                                            478, 481, 520};

enum WalkerSampleModel { Cockpit, Foot, Arm, GunBox, Piece, ModelCount };

// A node's model and place (relative to its parent) by its role; the walker
// faces -x in its own frame.
chunkbuild::NodeDesc WalkerSampleNode(const WalkerSampleSlots& s, int slot) {
    chunkbuild::NodeDesc node;
    auto at = [&node](int model, float x, float y, float z) {
        node.model = model;
        node.position = {x, y, z};
    };
    if (slot == s.sway) at(Cockpit, 0.0f, 10.0f, 0.0f);
    else if (slot == s.hip) at(-1, 0.0f, 2.0f, 0.0f);
    else if (slot == s.footL) at(Foot, 0.0f, -10.0f, 4.0f);
    else if (slot == s.footR) at(Foot, 0.0f, -10.0f, -4.0f);
    else if (slot == s.keptGun) at(-1, -2.0f, 2.0f, 5.0f);
    else if (slot == s.keptB) at(-1, 0.0f, 3.0f, -5.0f);
    else if (slot == s.arm) at(Arm, -4.0f, 0.0f, 5.0f);
    else if (slot == s.sight) at(-1, -3.0f, 4.0f, 0.0f);
    else if (slot == s.nozzleL) at(-1, 4.0f, 0.0f, 3.0f);
    else if (slot == s.nozzleR) at(-1, 4.0f, 0.0f, -3.0f);
    return node;
}

playerbuild::ModelFileDesc WalkerSampleModels(const WalkerSampleSlots& s, bool sidekickPieces) {
    playerbuild::ModelFileDesc file;
    file.tree.models.resize(ModelCount);
    file.tree.models[Cockpit] = playerbuild::BodyCubeModel(4.0f);
    file.tree.models[Foot] = playerbuild::BodyCubeModel(1.5f);
    file.tree.models[Arm] = playerbuild::BodyCubeModel(1.0f);
    file.tree.models[GunBox] = playerbuild::BodyCubeModel(0.8f);
    file.tree.models[Piece] = playerbuild::BodyCubeModel(0.1f);
    // The body: root, sway, hip, then every other node a child of the hip.
    for (int i = 0; i < s.count; ++i) {
        chunkbuild::NodeDesc node = i == 0 ? chunkbuild::NodeDesc{} : WalkerSampleNode(s, s.base + i);
        if (i < 3) node.child = i + 1 < s.count ? i + 1 : -1;
        else node.sibling = i + 1 < s.count ? i + 1 : -1;
        file.tree.nodes.push_back(node);
        file.entries.push_back({s.base + i, i, 0});
    }
    // Two gun parts: the mount, then the homing muzzle and the gun muzzle ahead of it.
    for (int gun : {s.gun, s.gun2}) {
        const int first = static_cast<int>(file.tree.nodes.size());
        chunkbuild::NodeDesc mount;
        mount.model = GunBox;
        mount.child = first + 1;
        // The muzzles show a speck: the two-player walkers draw these parts
        // as their laser shots and beam.
        chunkbuild::NodeDesc homing;
        homing.model = Piece;
        homing.position = {-3.0f, 1.0f, 0.0f};
        homing.sibling = first + 2;
        chunkbuild::NodeDesc muzzle;
        muzzle.model = Piece;
        muzzle.position = {-4.0f, 0.0f, 0.0f};
        for (const chunkbuild::NodeDesc& n : {mount, homing, muzzle}) file.tree.nodes.push_back(n);
        for (int k = 0; k < 3; ++k) file.entries.push_back({gun + k, first + k, 0});
    }
    const int pieces = sidekickPieces ? 524 : 520;
    for (int k = 0; k < 4; ++k) {
        chunkbuild::NodeDesc piece;
        piece.model = Piece;
        file.tree.nodes.push_back(piece);
        file.entries.push_back({pieces + k, static_cast<int>(file.tree.nodes.size()) - 1, 0});
    }
    // The bullet every walker fires; the bazooka shell, the laser shot and the
    // beam's three parts of the two walkers whose guns do not serve for them.
    if (&s == &WalkerSampleVorbex) playerbuild::AddEffectCubes(file, {267, 272, 288, 289, 290, 291, 292}, 0.6f);
    else if (&s == &WalkerSampleRusko) playerbuild::AddEffectCubes(file, {267, 322, 323, 324, 325, 326, 327}, 0.6f);
    else playerbuild::AddEffectCubes(file, {267}, 0.6f);
    return file;
}

// Rows 0..189: the walk cycles (6, 8, 10), the jumps, the hover and the rest standing.
playerbuild::MotionFileDesc WalkerSampleMotions(int nodes) {
    playerbuild::MotionFileDesc file;
    enum { Stand, Walk, Jump, Hover, Once };
    // Small turns: every node turns, so the sight at the fourth level of the
    // tree pitches by four times the turn, and the aim must stay level.
    file.motions = {playerbuild::TurningMotion(60, nodes, 32.0f), playerbuild::TurningMotion(40, nodes, 128.0f),
                    playerbuild::TurningMotion(20, nodes, 64.0f), playerbuild::TurningMotion(30, nodes, -32.0f),
                    playerbuild::TurningMotion(16, nodes, 96.0f)};
    for (int row = 0; row < 190; ++row) {
        int motion = Stand;
        switch (row) {
        case 6: case 8: case 10: case 27: motion = Walk; break;
        case 65: case 66: case 67: case 121: case 122: case 173: case 174: motion = Jump; break;
        case 127: case 179: motion = Hover; break;
        case 16: case 17: case 18: case 24: case 128: case 131: case 132: case 180: motion = Once; break;
        default: break;
        }
        file.entries.push_back({static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(nodes), motion, 0});
    }
    return file;
}

std::string WalkerSampleTexture(std::uint32_t argb, std::uint16_t size) {
    const std::vector<std::uint16_t> texels(size * size, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, size, size, texbuild::Rgb5a3Tiles(texels, size, size));
}

bool WalkerSampleWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildWalkerFiles(const std::filesystem::path& gd) {
    struct Variant {
        const char* models;
        const char* textures;
        std::uint32_t colour;
        const WalkerSampleSlots* slots;
        bool sidekick;
    };
    const Variant variants[] = {
        {"VWALKMDL.PRS", "VWALKTEX.PRS", 0xFFB03030u, &WalkerSampleVorbex, false},
        {"VWALK2MDL.PRS", "VWALK2TEX.PRS", 0xFF803030u, &WalkerSampleVorbex, false},
        {"RWALKMDL.PRS", "RWALKTEX.PRS", 0xFFE0A020u, &WalkerSampleRusko, true},
        {"RWALK1MDL.PRS", "RWALK1TEX.PRS", 0xFFC08020u, &WalkerSampleRusko, true},
        {"LWALKMDL.PRS", "LWALKTEX.PRS", 0xFF60C0F0u, &WalkerSampleLumo, false},
        {"DWALKMDL.PRS", "DWALKTEX.PRS", 0xFF404060u, &WalkerSampleDark, false},
    };
    for (const Variant& v : variants) {
        const std::string archive =
            texbuild::GvmArchiveImage({{0, "walker_body", 0x5400, std::nullopt, WalkerSampleTexture(v.colour, 16)}});
        if (!WalkerSampleWrite(gd / v.models,
                               playerbuild::Packed(playerbuild::ModelFileImage(WalkerSampleModels(*v.slots, v.sidekick)))) ||
            !WalkerSampleWrite(gd / v.textures, playerbuild::Packed(archive)))
            return false;
    }
    for (const auto& [name, slots] : {std::pair{"VWALKMTN.PRS", &WalkerSampleVorbex},
                                      std::pair{"RWALKMTN.PRS", &WalkerSampleRusko},
                                      std::pair{"LWALKMTN.PRS", &WalkerSampleLumo},
                                      std::pair{"DWALKMTN.PRS", &WalkerSampleDark}}) {
        if (!WalkerSampleWrite(gd / name,
                               playerbuild::Packed(playerbuild::MotionFileImage(WalkerSampleMotions(slots->count)))))
            return false;
    }
    // "WALKTEX": 52 sprites; the marker is sprite 0, the shots 3, 4 and 51.
    std::vector<texbuild::GvmArchiveTexture> sprites;
    for (std::uint16_t i = 0; i < 52; ++i) {
        const std::uint32_t colour = i == 0 ? 0xFFFF2020u : i == 3 ? 0xFFFFFF40u : i == 4 ? 0xFF40FF40u
                                     : i == 51                   ? 0xFFFF8000u
                                                                 : 0xFF808080u;
        sprites.push_back({i, "walk_" + std::to_string(i), static_cast<std::uint32_t>(0x5500 + i), std::nullopt,
                           WalkerSampleTexture(colour, 8)});
    }
    WalkerGaugeTextures(sprites);
    return WalkerSampleWrite(gd / "WALKTEX.PRS", playerbuild::Packed(texbuild::GvmArchiveImage(sprites)));
}

} // namespace mksample
