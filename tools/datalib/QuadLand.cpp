#include "tools/datalib/QuadLand.h"

#include <cmath>

namespace quadland {

std::vector<Piece> Build(const std::vector<Quad>& quads) {
    std::vector<Piece> pieces;
    for (const Quad& q : quads) {
        basicbuild::ModelDesc m;
        m.materials.push_back(basicbuild::MaterialDesc{});
        m.points = {q.p0,
                    {q.p0.x + q.a.x, q.p0.y + q.a.y, q.p0.z + q.a.z},
                    {q.p0.x + q.b.x, q.p0.y + q.b.y, q.p0.z + q.b.z},
                    {q.p0.x + q.a.x + q.b.x, q.p0.y + q.a.y + q.b.y, q.p0.z + q.a.z + q.b.z}};
        basicbuild::MeshSetDesc set;
        set.kind = kKwBasicQuads;
        set.polygons.push_back({0, 1, 2, 3});
        set.colours.assign(4, q.colour);
        m.meshSets.push_back(set);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        Piece piece;
        piece.centre = m.centre;
        piece.radius = m.radius;
        piece.data = basicbuild::Build(m);
        piece.node = basicbuild::Node(&piece.data->model);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<LandEntry> Entries(std::vector<Piece>& pieces) {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Piece& p : pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, flags});
    return entries;
}

} // namespace quadland
