#pragma once
// Sample land made of flat quads, one basic model a quad: the yards, streets
// and arenas of the sample stages are laid out as lists of these.
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quadland {

// A quad from p0 along a and b, in one vertex colour.
struct Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

struct Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

// One white-material model a quad, with its bounding sphere; with a cell
// size, each quad is cut into cells of at most that size (the land's ray tests
// only look at polygons whose first corner lies near the probe).
std::vector<Piece> Build(const std::vector<Quad>& quads, float cell = 0.0f);
// Queued land: the pieces drawn (depth-sorted queue), then the same collided.
std::vector<LandEntry> Entries(std::vector<Piece>& pieces);

// The two-player arenas' sample land: a chequered yard of 4 x 4 plates of 200
// round the start and a causeway of six plates out along -z, every drawn
// piece in every block.
struct ArenaLand {
    std::vector<Quad> quads;
    std::vector<Piece> pieces;
    std::vector<LandEntry> entries;
    ArenaLand();
};

// Land whose quads each say how they take part (drawn, solid, water): one
// model a quad coloured by its own material, every piece one table entry with
// the quad's flags, and the table over them.
struct FlaggedQuad {
    KwVector p0, a, b;
    std::uint32_t colour;
    std::uint32_t flags;
};
constexpr std::uint32_t SolidFlags = LandFlagDrawn | LandFlagSolid;
// A level quad over [x0, x1] x [z0, z1] at height y.
inline FlaggedQuad Level(float x0, float x1, float z0, float z1, float y, std::uint32_t colour,
                         std::uint32_t flags = SolidFlags) {
    return {{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour, flags};
}
struct FlaggedPiece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
    std::uint32_t flags;
};
struct FlaggedLand {
    std::vector<FlaggedPiece> pieces;
    std::vector<LandEntry> entries;
    LandTable table{};
};
// `attributes` go to every quad's material (double-sided walls, say); with
// `colourMaterial` off the materials stay white and only the vertices carry
// the quad's colour.
std::unique_ptr<FlaggedLand> BuildFlagged(const std::vector<FlaggedQuad>& quads, std::uint32_t attributes = 0,
                                          bool colourMaterial = true);

} // namespace quadland
