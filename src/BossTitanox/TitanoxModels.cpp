// The first Titanox fight's program data: the background's pillar glow and
// sand flow, the fall zone below the arena, the even and odd platforms with
// their cracked forms and land boxes, the broken pieces and their offsets,
// the texture lists, and the rows of the body's motion table.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/player/PlayerCore.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Fills the box in place. The mesh set, the model and the node point into this same object, so a
// built box must stay where it is: a copy would still refer to the first one's points and indices.
void TitanoxLandBox::Build(float x0, float y0, float z0, float x1, float y1, float z1) {
    // The bits of the corner number choose the sides: bit 0 takes x1, bit 1 y1, bit 2 z1. Corner 5
    // (binary 101) is therefore (x1, y0, z1).
    for (int i = 0; i < 8; ++i) points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
    // Four corners for each face in strip (zigzag) order, not round the edge: 0, 1, 2, 3 is the z0
    // face, followed by z1, y0, y1, x0 and x1.
    const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
    for (int i = 0; i < 24; ++i) indices[i] = faces[i];
    meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
    material = {0, 0, 0, 0, kKwBasicDoubleSided};
    const KwVector centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    // The bounding radius is half the diagonal. For the platform box, 110 by 30 by 80, that is
    // about 69.6 round the centre (0, -15, 0).
    land = {points, nullptr, 8, &meshSet, &material, 1, 1, centre, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)};
    node.flags = 0x17u;
    node.model = &land;
    node.form = KwModelForm::Basic;
    node.scale = {1.0f, 1.0f, 1.0f};
}

// Offsets from the platform's origin before its turn. The heights run from -1 to -27, so the
// pieces start inside the slab, which spans -30 to 0. The array length must stay equal to
// TitanoxPieceCount, since the burst reads one offset for each piece.
const KwVector TitanoxPieceOffsets[TitanoxPieceCount] = {
    {52, -18, 17},  {47, -16, -21}, {19, -7, -28},  {30, -8, 23},    {22, -15, 1},   {3, -1, -22},  {1, -15, 21},
    {-7, -15, -5},  {-32, -17, 15}, {-24, -15, -5}, {-19, -3, -26},  {-55, -19, 15}, {-45, -15, 7}, {-51, -17, -9},
    {-40, -2, -23}, {-40, -23, -28}, {51, -4, 1},   {44, -18, 10},   {50, -18, -4},  {35, -5, -7},  {36, -1, -28},
    {28, -25, -28}, {20, -25, 23},  {-5, -3, 20},   {1, -27, -26}};

namespace {

// All built models live in one static record, so the pointers handed out below stay valid. The
// pillars are held twice: one copy keeps the full colours, the other is rewritten for each faded
// draw.
struct TxModels {
    GcColourModel platform[2], crack[2], piece;
    TitanoxLandBox platformLand, childLand, zone;
    CnkColourModel pillar, pillarTinted, sand;
    std::vector<std::uint32_t> pillarScratch;
};

// Eight glowing pillars round the arena, each a vertical quad seen both ways.
void BuildPillars(CnkColourModel& m, std::uint32_t argb) {
    std::vector<KwVector> points;
    std::vector<std::vector<std::uint16_t>> strips;
    for (int i = 0; i < 8; ++i) {
        // Eight equal steps of the circle, shifted by 0.39, about half a step. Pillar 0 stands
        // near x 144, z 351.
        const float a = 6.2831853f * static_cast<float>(i) / 8.0f + 0.39f;
        const float x = 380.0f * std::sin(a), z = 380.0f * std::cos(a);
        // A vector at right angles to the radius, 18 long, so each quad is 36 wide and faces the
        // centre.
        const float ex = 18.0f * std::cos(a), ez = -18.0f * std::sin(a);
        const auto b = static_cast<std::uint16_t>(points.size());
        points.insert(points.end(), {{x - ex, 0, z - ez}, {x + ex, 0, z + ez}, {x - ex, 320, z - ez}, {x + ex, 320, z + ez}});
        strips.push_back({b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                          static_cast<std::uint16_t>(b + 3)});
        // The same four corners with each pair swapped, which reverses the winding and shows the
        // quad from behind.
        strips.push_back({static_cast<std::uint16_t>(b + 1), b, static_cast<std::uint16_t>(b + 3),
                          static_cast<std::uint16_t>(b + 2)});
    }
    // A top corner lies about 497 from the origin, so the radius of 520 encloses every pillar.
    m.Build(points, argb, strips, 520.0f);
}

// Builds everything on the first call and returns the same record afterwards. The accessors below
// go through here, so none of them depends on an earlier setup call.
TxModels& Models() {
    static TxModels* models = nullptr;
    if (models) return *models;
    static TxModels storage;
    models = &storage;
    // The platforms: slabs 110 across whose top is the ring's standing height.
    storage.platform[0].Box(-55, -30, -40, 55, 0, 40, 0x8C7A64FFu);
    storage.platform[1].Box(-55, -30, -40, 55, 0, 40, 0xA89878FFu);
    // The cracked forms have the same box as the whole ones, so changing between them moves no
    // surface.
    storage.crack[0].Box(-55, -30, -40, 55, 0, 40, 0x6A5A48FFu);
    storage.crack[1].Box(-55, -30, -40, 55, 0, 40, 0x807058FFu);
    storage.piece.Box(-6, -6, -6, 6, 6, 6, 0x6A5A48FFu);
    storage.platformLand.Build(-55, -30, -40, 55, 0, 40);
    // The child's land lies inside the platform's, with its top one unit lower.
    storage.childLand.Build(-45, -30, -32, 45, -1, 32);
    // Both heights are -60, so the zone is a flat sheet: its top and bottom coincide and its sides
    // have no area.
    storage.zone.Build(-3000, -60, -3000, 3000, -60, 3000);
    BuildPillars(storage.pillar, 0xFFB0E0FFu);
    BuildPillars(storage.pillarTinted, 0xFFB0E0FFu);
    // The sand flow: a broad disc of quads on the floor.
    std::vector<KwVector> sand;
    std::vector<std::vector<std::uint16_t>> strips;
    // Runs to 16 inclusive: the seventeenth pair repeats the first direction and closes the ring.
    // That gives 34 points, alternately at 120 and 330 from the centre, joined by a single strip.
    for (int i = 0; i <= 16; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
        sand.push_back({120.0f * std::sin(a), 0.5f, 120.0f * std::cos(a)});
        sand.push_back({330.0f * std::sin(a), 0.5f, 330.0f * std::cos(a)});
    }
    std::vector<std::uint16_t> ring;
    for (std::uint16_t k = 0; k < sand.size(); ++k) ring.push_back(k);
    strips.push_back(ring);
    storage.sand.Build(sand, 0xFFC8A870u, strips, 330.0f);
    return storage;
}

TexListEntry TxBgEntries[2] = {{"dz_bs1_ryuusa_0001", 0, nullptr}, {"kd_bs1_hasira4", 0, nullptr}};
TexList TxBgList = {{TxBgEntries, 2}};
TexListEntry TxPillarEntries[1] = {{"kd_bs1_hasira4", 0, nullptr}};
TexList TxPillarList = {{TxPillarEntries, 1}};
TexListEntry TxSandEntries[1] = {{"dz_bs1_ryuusa_0001", 0, nullptr}};
TexList TxSandList = {{TxSandEntries, 1}};
TexListEntry TxEvenEntries[4] = {
    {"kd_bs1_kabe1", 0, nullptr}, {"kd_bs1_kabe2", 0, nullptr}, {"kd_bs1_kabe3", 0, nullptr}, {"kd_bs1_kabe4", 0, nullptr}};
TexList TxEvenList = {{TxEvenEntries, 4}};
TexListEntry TxOddEntries[3] = {{"kd_bs1_kabe2", 0, nullptr}, {"kd_bs1_kabe3", 0, nullptr}, {"nc_kyo_isi01", 0, nullptr}};
TexList TxOddList = {{TxOddEntries, 3}};
TexListEntry TxPieceEntries[5] = {{"kd_bs1_kabe1", 0, nullptr},
                                  {"kd_bs1_kabe2", 0, nullptr},
                                  {"kd_bs1_kabe3", 0, nullptr},
                                  {"kd_bs1_kabe4", 0, nullptr},
                                  {"kd_bs1_kabe7", 0, nullptr}};
TexList TxPieceList = {{TxPieceEntries, 5}};

// The body's rows: the intro and idle loops, the stamp rows held at their
// ends, the sweep and turn chains cut from row to row, the defeat held.
std::vector<MotionTableRow> BuildRows(KwMotion* motion) {
    // Every row begins as a 60-frame default with no next row. Rows 0, 1 and 62 are not
    // overwritten below and keep it.
    std::vector<MotionTableRow> rows(TitanoxMotionRowCount, MotionTableRow{motion, 0, 0, -1, -15, 0.0f, 60.0f, 1.0f});
    // A held row names no next row (-1), while a cut row uses mode 5 and names the row that
    // follows.
    auto hold = [&](int r, float end) { rows[r] = {motion, 3, 0, -1, -15, 0.0f, end, 1.0f}; };
    auto cut = [&](int r, int next, float end) { rows[r] = {motion, 5, 0, next, -15, 0.0f, end, 1.0f}; };
    // Six groups of five rows fill 2 to 31. Only the first row of a group leads on; the other four
    // are held.
    for (int group = 0; group < 6; ++group) {
        const int base = 2 + group * 5;
        cut(base, base + 1, 30.0f);  // start into the first stamp
        hold(base + 1, 40.0f);
        hold(base + 2, 30.0f);
        hold(base + 3, 40.0f);
        hold(base + 4, 40.0f);
    }
    // Rows 32 to 43 in three groups: 32 leads to 33 and 33 to 34, which holds. Row 35 stands alone
    // here; the second fight's table links 34 to it.
    for (int k = 0; k < 3; ++k) {
        const int base = 32 + 4 * k;
        cut(base, base + 1, 30.0f);
        cut(base + 1, base + 2, 40.0f);
        hold(base + 2, 40.0f);
        hold(base + 3, 40.0f);
    }
    // Six chains of three fill rows 44 to 61, such as 44 to 45 to 46, with the 130-frame part in
    // the middle.
    for (int base : {44, 47, 50, 53, 56, 59}) {
        cut(base, base + 1, 30.0f);
        cut(base + 1, base + 2, 130.0f);
        hold(base + 2, 30.0f);
    }
    hold(63, 130.0f);
    return rows;
}

} // namespace

KwTexList* TitanoxBgTexList() { return &TxBgList; }
KwTexList* TitanoxPillarTexList() { return &TxPillarList; }
KwTexList* TitanoxSandTexList() { return &TxSandList; }
KwModel* TitanoxSandModel() { return &Models().sand.model; }

void TitanoxPillarDraw(std::uint32_t alpha) {
    TxModels& m = Models();
    if (alpha >= 255) {
        kwDrawChunkModel(&m.pillar.model);
        return;
    }
    // The tinted copy: each vertex colour's alpha scaled by the pulse.
    std::vector<std::uint32_t>& v = m.pillarTinted.vertices;
    // The first vertex colour is word 5 of the buffer and the next ones follow four words apart;
    // the words between are left alone.
    for (std::size_t i = 5; i < v.size(); i += 4) {
        // Read from the untinted copy, so repeated fades do not multiply. With alpha 128,
        // 0xFFB0E0FF becomes 0x80B0E0FF.
        const std::uint32_t c = m.pillar.vertices[i];
        v[i] = (c & 0x00FFFFFFu) | ((((c >> 24) * alpha) / 255u) << 24);
    }
    kwDrawChunkModel(&m.pillarTinted.model);
}

const KillZoneRow* TitanoxFallZones() {
    static KillZoneRow zones[2] = {};
    zones[0] = {0x103FFFFu, &Models().zone.node};
    // The caller gets no count, so an empty row follows the single zone.
    zones[1] = {0, nullptr};
    return zones;
}

KwGcModel* TitanoxPlatformModel(bool even) { return &Models().platform[even ? 0 : 1].model; }
KwGcModel* TitanoxCrackModel(bool even) { return &Models().crack[even ? 0 : 1].model; }
KwTexList* TitanoxPlatformTexList(bool even) { return even ? &TxEvenList : &TxOddList; }
const KwObject* TitanoxPlatformLand() { return &Models().platformLand.node; }
const KwObject* TitanoxPlatformChildLand() { return &Models().childLand.node; }
KwGcModel* TitanoxPieceModel() { return &Models().piece.model; }
KwTexList* TitanoxPieceTexList() { return &TxPieceList; }

// Each call rebuilds the table and replaces the stored rows, so a pointer from an earlier call
// must not be used afterwards.
const MotionTableRow* TitanoxMotionTable(KwMotion* motion) {
    static std::vector<MotionTableRow> rows;
    rows = BuildRows(motion);
    return rows.data();
}

// Has its own storage, so building this table leaves the first fight's rows intact.
const MotionTableRow* TitanoxEMotionTable(KwMotion* motion) {
    static std::vector<MotionTableRow> rows;
    rows = BuildRows(motion);
    for (int k = 0; k < 3; ++k) {
        // Rows 34, 38 and 42 become cut rows leading to 35, 39 and 43.
        const int centre = 34 + 4 * k;
        rows[centre].mode = 5;
        rows[centre].nextRow = centre + 1;
    }
    return rows.data();
}
