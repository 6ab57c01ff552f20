/*
 * Turns lists of flat quads, each a corner and two side vectors, into one model, node and bounding
 * sphere a quad, then into land entries that point at those nodes. Build and Entries work as a
 * pair, giving separate drawn and solid entries, while BuildFlagged does both steps with one entry
 * a quad and adds the table. Entries and tables hold plain pointers into the piece and entry
 * vectors, so those vectors must stay alive and unresized once the entries exist.
 */
#include "tools/datalib/QuadLand.h"

#include <algorithm>
#include <cmath>

namespace quadland {

std::vector<Piece> Build(const std::vector<Quad>& quads, float cell) {
    std::vector<Piece> pieces;
    for (const Quad& q : quads) {
        basicbuild::ModelDesc m;
        m.materials.push_back(basicbuild::MaterialDesc{});
        const float la = std::sqrt(q.a.x * q.a.x + q.a.y * q.a.y + q.a.z * q.a.z);
        const float lb = std::sqrt(q.b.x * q.b.x + q.b.y * q.b.y + q.b.z * q.b.z);
        // Rounding up keeps cells within the limit: a side of 200 with cell 60 gives 4 cells of
        // 50. The minimum of 1 keeps a zero-length side from dividing by zero below.
        const int na = cell > 0.0f ? std::max(1, static_cast<int>(std::ceil(la / cell))) : 1;
        const int nb = cell > 0.0f ? std::max(1, static_cast<int>(std::ceil(lb / cell))) : 1;
        for (int u = 0; u <= na; ++u)
            for (int v = 0; v <= nb; ++v) {
                const float fu = static_cast<float>(u) / na, fv = static_cast<float>(v) / nb;
                m.points.push_back({q.p0.x + q.a.x * fu + q.b.x * fv, q.p0.y + q.a.y * fu + q.b.y * fv,
                                    q.p0.z + q.a.z * fu + q.b.z * fv});
            }
        basicbuild::MeshSetDesc set;
        set.kind = kKwBasicQuads;
        for (int u = 0; u < na; ++u)
            for (int v = 0; v < nb; ++v) {
                // Points were pushed with v running fastest, so a row holds nb + 1 of them: with
                // nb = 2, at(1, 0) is 3. Indices are 16-bit, which limits one quad to 65536
                // points.
                const auto at = [nb](int a, int b) { return static_cast<std::uint16_t>(a * (nb + 1) + b); };
                set.polygons.push_back({at(u, v), at(u + 1, v), at(u, v + 1), at(u + 1, v + 1)});
            }
        set.colours.assign(set.polygons.size() * 4, q.colour);
        m.meshSets.push_back(set);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        // Half the diagonal a + b plus a margin of 1: a 200 by 200 quad gets about 142.4.
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        Piece piece;
        piece.centre = m.centre;
        piece.radius = m.radius;
        piece.data = basicbuild::Build(m);
        // The model lives in the heap block that data owns, so its address survives the move into
        // the vector.
        piece.node = basicbuild::Node(&piece.data->model);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<LandEntry> Entries(std::vector<Piece>& pieces) {
    std::vector<LandEntry> entries;
    // Each piece gives two entries, all the drawn ones before all the solid ones.
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Piece& p : pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, flags});
    return entries;
}

std::unique_ptr<FlaggedLand> BuildFlagged(const std::vector<FlaggedQuad>& quads, std::uint32_t attributes,
                                          bool colourMaterial) {
    auto land = std::make_unique<FlaggedLand>();
    land->pieces.resize(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const FlaggedQuad& q = quads[i];
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        if (colourMaterial) material.diffuse = q.colour;
        material.attributes = attributes;
        m.materials.push_back(material);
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
        FlaggedPiece& p = land->pieces[i];
        p.centre = m.centre;
        p.radius = m.radius;
        p.flags = q.flags;
        p.data = basicbuild::Build(m);
        p.node = basicbuild::Node(&p.data->model);
    }
    for (FlaggedPiece& p : land->pieces) land->entries.push_back({p.centre, p.radius, &p.node, 0, 0, p.flags});
    // The count is 16-bit signed, so at most 32767 quads fit.
    land->table = {static_cast<std::int16_t>(land->entries.size()), -1, 0, 0, 0, 0, 3000.0f, land->entries.data(),
                   nullptr, nullptr, nullptr};
    return land;
}

ArenaLand::ArenaLand() {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            const float x0 = -400.0f + 200.0f * static_cast<float>(i);
            const float z0 = -400.0f + 200.0f * static_cast<float>(k);
            quads.push_back({{x0, 0.0f, z0}, {0, 0, 200.0f}, {200.0f, 0, 0}, (i + k) % 2 ? 0xFF9A9A90u : 0xFF85857Cu});
        }
    // The causeway continues from the yard's edge at z -400: plate 0 covers -600 to -400, plate 5
    // ends at -1600.
    for (int k = 0; k < 6; ++k)
        quads.push_back({{-60.0f, 0.0f, -400.0f - 200.0f * static_cast<float>(k + 1)}, {0, 0, 200.0f}, {120.0f, 0, 0},
                         0xFF7A6048u});
    // No side exceeds 200, so each plate stays a single polygon.
    pieces = Build(quads, 200.0f);
    entries = Entries(pieces);
    for (LandEntry& e : entries)
        if (e.flags & LandFlagDrawn) e.blockBits = 0xFFFFFFFFu;
}

} // namespace quadland
