// The gimmicks' models as program data: textured blocks in chunk form (the
// parts the objects draw one by one) and in console form (the flat boxes and
// the two launch bases), the node trees the silo, missile, launcher, rocket
// and key pose, their motions, and the texture lists each draw selects. Built
// once, on first use; the lists load their pictures on first use in a stage.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// ---- Texture lists -------------------------------------------------------------------------------

struct GimTexRow {
    std::vector<KwTexName> names;
    KwTexList list{};
    bool loaded = false;
};

std::array<GimTexRow, static_cast<int>(GimTex::Count)>& GimTexRows() {
    static std::array<GimTexRow, static_cast<int>(GimTex::Count)> rows = [] {
        std::array<GimTexRow, static_cast<int>(GimTex::Count)> r;
        auto set = [&](GimTex which, std::initializer_list<const char*> names) {
            for (const char* n : names) r[static_cast<int>(which)].names.push_back({n, 0, nullptr});
        };
        set(GimTex::DynamiteBody, {"dynamite_64"});
        set(GimTex::DynamiteFuse, {"dynamite_fuse_32"});
        set(GimTex::DynamiteSpark, {"dynamite_spark_32"});
        set(GimTex::Balloon, {"balloon_64"});
        set(GimTex::CrusherBlock, {"bunchin_top_64"});
        set(GimTex::CrusherLamp, {"bunchin_lamp_32"});
        set(GimTex::CrusherBody, {"bunchin_body_64"});
        // The balls take the hub's two pictures in a list of their own.
        set(GimTex::IronHub, {"ironball_64", "ironball_bar_32"});
        set(GimTex::IronBall, {"ironball_64", "ironball_bar_32"});
        set(GimTex::Cage, {"ori_64"});
        set(GimTex::IronContainer, {"contiron_64"});
        set(GimTex::PetContainer, {"contlumo_64"});
        set(GimTex::Key, {"sikake_36_32", "sikake_40_64", "sikake_42_32"});
        set(GimTex::Skull, {"skull_64"});
        set(GimTex::SiloBase, {"sikake_02_128", "sikake_03_64"});
        set(GimTex::SiloPlate, {"sikake_04_64", "sikake_15_64"});
        set(GimTex::Missile, {"sikake_01_128", "sikake_02_128", "sikake_03_64"});
        set(GimTex::MissileFlame, {"sikake_01_128"});
        set(GimTex::Launcher, {"rocket_base_64", "rocket_door_64"});
        set(GimTex::Rocket, {"rocket_64", "rocket_grip_32"});
        for (GimTexRow& row : r) row.list = {row.names.data(), static_cast<std::uint32_t>(row.names.size())};
        return r;
    }();
    return rows;
}

void GimTexReleaseAll() {
    for (GimTexRow& row : GimTexRows())
        if (row.loaded) {
            kwReleaseTextureList(&row.list);
            row.loaded = false;
        }
}

void (*GimTexNextStageEnd)() = nullptr;
void GimTexStageEnd() {
    GimTexReleaseAll();
    if (GimTexNextStageEnd) GimTexNextStageEnd();
}

// ---- Chunk models --------------------------------------------------------------------------------

// One four-cornered face in strip order, its corners' texture coordinates
// (255 = 1) and the list entry it shows.
struct GimQuad {
    KwVector p[4];
    std::uint16_t uv[4][2];
    std::uint16_t texture;
};

std::uint32_t GimWord(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The six faces of a box, each showing the whole picture.
void GimBoxQuads(std::vector<GimQuad>& out, float x0, float y0, float z0, float x1, float y1, float z1,
                 std::uint16_t texture) {
    const KwVector c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    const int faces[6][4] = {{2, 0, 3, 1}, {7, 5, 6, 4}, {6, 4, 2, 0}, {3, 1, 7, 5}, {6, 2, 7, 3}, {0, 4, 1, 5}};
    for (const auto& f : faces)
        out.push_back({{c[f[0]], c[f[1]], c[f[2]], c[f[3]]}, {{0, 0}, {0, 255}, {255, 0}, {255, 255}}, texture});
}

// A flat ring in the x-z plane from the inner to the outer radius, the
// picture wrapped once around it.
void GimRingQuads(std::vector<GimQuad>& out, int segments, float inner, float outer) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(segments);
        const auto u0 = static_cast<std::uint16_t>(255 * i / segments);
        const auto u1 = static_cast<std::uint16_t>(255 * (i + 1) / segments);
        out.push_back({{{inner * std::cos(a0), 0.0f, inner * std::sin(a0)},
                        {outer * std::cos(a0), 0.0f, outer * std::sin(a0)},
                        {inner * std::cos(a1), 0.0f, inner * std::sin(a1)},
                        {outer * std::cos(a1), 0.0f, outer * std::sin(a1)}},
                       {{u0, 0}, {u0, 255}, {u1, 0}, {u1, 255}},
                       0});
    }
}

// The face's outward normal: the faces above are wound so that the cross
// product of their first two edges points into the box (and down from a
// ring), so it is turned round. A lit face shows the side a light shines on.
KwVector GimQuadNormal(const GimQuad& q) {
    const KwVector a = {q.p[1].x - q.p[0].x, q.p[1].y - q.p[0].y, q.p[1].z - q.p[0].z};
    const KwVector b = {q.p[2].x - q.p[0].x, q.p[2].y - q.p[0].y, q.p[2].z - q.p[0].z};
    KwVector n = {a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0.0f) n = {n.x / len, n.y / len, n.z / len};
    return n;
}

float GimQuadsRadius(const std::vector<GimQuad>& quads) {
    float r = 0.0f;
    for (const GimQuad& q : quads)
        for (const KwVector& p : q.p) r = std::fmax(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}

// A chunk model of textured faces, its strips marked unlit. Tinted models keep
// an ARGB colour in every vertex (kind 35); the others keep positions and
// outward normals (kind 41) and a white material, so the constant colour of
// the override takes its place (and an override that clears the strips' flags
// lights them: the balloon's ghost and the ripples).
struct GimChunkData {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};

    void Build(const std::vector<GimQuad>& quads, bool tinted) {
        const auto n = static_cast<std::uint32_t>(quads.size() * 4);
        const std::uint32_t per = tinted ? 4u : 6u;
        vertices = {(tinted ? 35u : 41u) | ((per * n + 1) << 16), n << 16};
        for (const GimQuad& q : quads) {
            const KwVector nrm = GimQuadNormal(q);
            for (const KwVector& p : q.p) {
                vertices.insert(vertices.end(), {GimWord(p.x), GimWord(p.y), GimWord(p.z)});
                if (tinted) vertices.push_back(0xFFFFFFFFu);
                else vertices.insert(vertices.end(), {GimWord(nrm.x), GimWord(nrm.y), GimWord(nrm.z)});
            }
        }
        vertices.push_back(0xFF);
        polygons.clear();
        // White material; blending (when a draw switches it on) by source alpha.
        if (!tinted) polygons.insert(polygons.end(), {static_cast<std::uint16_t>(17 | 0x25 << 8), 2, 0xFFFF, 0xFFFF});
        int texture = -1;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const GimQuad& q = quads[i];
            if (q.texture != texture) {
                texture = q.texture;
                polygons.insert(polygons.end(), {8, static_cast<std::uint16_t>(q.texture & 0x1FFF)});
            }
            // Strip flags: lighting ignored. The library draws both sides of
            // every strip, so one strip per face (a translucent box shows its
            // front and back once each).
            const std::size_t head = polygons.size();
            polygons.insert(polygons.end(), {static_cast<std::uint16_t>(65 | 0x01 << 8), 0, 1, 4});
            const auto first = static_cast<std::uint16_t>(i * 4);
            for (int c = 0; c < 4; ++c)
                polygons.insert(polygons.end(), {static_cast<std::uint16_t>(first + c), q.uv[c][0], q.uv[c][1]});
            polygons[head + 1] = static_cast<std::uint16_t>(polygons.size() - head - 2);
        }
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.centre = {0.0f, 0.0f, 0.0f};
        model.radius = GimQuadsRadius(quads);
    }
};

// ---- Console-format models -----------------------------------------------------------------------

// Textured faces in console form, one mesh per picture. Unlit ones keep
// positions, one white vertex colour and the four corner coordinates; lit
// ones keep a normal per face in place of the colour, take a white material
// and are lit by the scene's lights (the display lists carry position, then
// normal or colour, then coordinates).
struct GimGcData {
    std::vector<float> positions;
    std::vector<float> normals;
    std::uint32_t colour = 0xFFFFFFFFu;
    std::int16_t texCoords[8] = {0, 0, 0, 255, 255, 0, 255, 255};
    KwGcVertexAttr attributes[4] = {};
    std::vector<std::vector<KwGcParam>> params;
    std::vector<std::vector<std::uint8_t>> lists;
    std::vector<KwGcMesh> meshes;
    KwGcModel model{};

    void Build(const std::vector<GimQuad>& quads, bool lit) {
        positions.clear();
        normals.clear();
        for (const GimQuad& q : quads) {
            for (const KwVector& p : q.p) positions.insert(positions.end(), {p.x, p.y, p.z});
            const KwVector n = GimQuadNormal(q);
            normals.insert(normals.end(), {n.x, n.y, n.z});
        }
        attributes[0] = {kKwGcAttrPosition, 0, static_cast<std::uint16_t>(positions.size() / 3), 0x41,
                         positions.data(), static_cast<std::uint32_t>(positions.size() * 4)};
        if (lit)
            attributes[1] = {kKwGcAttrNormal, 0, static_cast<std::uint16_t>(normals.size() / 3), 0x41, normals.data(),
                             static_cast<std::uint32_t>(normals.size() * 4)};
        else
            attributes[1] = {kKwGcAttrColour0, 0, 1, 0xA6, &colour, 4};
        attributes[2] = {kKwGcAttrTexCoord0, 0, 4, 0x38, texCoords, sizeof texCoords};
        attributes[3] = {kKwGcAttrEnd, 0, 0, 0, nullptr, 0};
        std::uint32_t texture = ~0u;
        // The corner coordinates by their place in the strip: (0,0), (0,1), (1,0), (1,1).
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const GimQuad& q = quads[i];
            if (lists.empty() || q.texture != texture) {
                texture = q.texture;
                // Position, normal or colour, and coordinate formats; 8-bit
                // indices of the three; one channel, lit from the material
                // register or unlit from the vertex colour, one coordinate
                // set; no blend; the picture; coordinates from set 0.
                std::vector<KwGcParam> p = {KwGcParam{0, 9u << 16 | 1u << 12 | 4u << 8}};
                if (lit) p.push_back({0, 10u << 16 | 4u << 8});
                else p.push_back({0, 11u << 16 | 1u << 12 | 5u << 8});
                p.push_back({0, 13u << 16 | 1u << 12 | 3u << 8});
                p.push_back({1, 2u << 2 | (lit ? 2u << 4 : 2u << 6) | 2u << 10});
                p.push_back({2, lit ? (1u | 1u << 4 | 1u << 16) : (1u | 1u << 4 | 1u << 8 | 1u << 11 | 1u << 16)});
                p.push_back({4, 5u << 8 | 4u << 11});
                if (lit) p.push_back({5, 0xFFFFFFFFu});
                p.push_back({8, q.texture});
                p.push_back({9, 0});
                params.push_back(std::move(p));
                lists.emplace_back();
            }
            const auto first = static_cast<std::uint8_t>(i * 4);
            const auto second = static_cast<std::uint8_t>(lit ? i : 0);
            const int orders[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
            for (const auto& order : orders) {
                std::vector<std::uint8_t>& list = lists.back();
                list.insert(list.end(), {0x98, 0, 4});
                for (int c : order) {
                    const int corner = (q.uv[c][0] ? 2 : 0) + (q.uv[c][1] ? 1 : 0);
                    list.insert(list.end(), {static_cast<std::uint8_t>(first + c), second, static_cast<std::uint8_t>(corner)});
                }
            }
        }
        meshes.assign(lists.size(), KwGcMesh{});
        for (std::size_t m = 0; m < meshes.size(); ++m)
            meshes[m] = {params[m].data(), static_cast<std::uint32_t>(params[m].size()), lists[m].data(),
                         static_cast<std::uint32_t>(lists[m].size()), 0};
        model.attributes = attributes;
        model.opaqueMeshes = meshes.data();
        model.opaqueCount = static_cast<std::uint16_t>(meshes.size());
        model.centre = {0.0f, 0.0f, 0.0f};
        model.radius = GimQuadsRadius(quads);
        model.attributeEntries = 4;
    }
};

// ---- Motions -------------------------------------------------------------------------------------

// One track per node: its keys and their count.
struct GimNodeTrack {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(GimNodeTrack) == kwMotionNodeTableBytes(1));

template <int Nodes>
struct GimMotion {
    GimNodeTrack nodes[Nodes] = {};
    KwMotion motion{};
    void Set(std::uint32_t frames, std::uint16_t kind) { motion = {nodes, frames, kind, 1, Nodes}; }
};

struct GimModelStore {
    GimChunkData chunks[static_cast<int>(GimCnk::Count)];
    GimGcData gcs[static_cast<int>(GimGc::Count)];

    // The silo's base with its two doors on top (they slide 12 apart along
    // x, out over the base's sides) and the launcher's, alike at its size.
    KwObject siloBase{}, siloDoors[2]{};
    KwVectorKey siloDoorKeys[2][2] = {{{0, 0, 0, 0}, {1, 12, 0, 0}}, {{0, 0, 0, 0}, {1, -12, 0, 0}}};
    GimMotion<3> siloMotion;
    KwObject launcher{}, launcherDoors[2]{};
    KwVectorKey launcherDoorKeys[2][2] = {{{0, 0, 0, 0}, {1, 10, 0, 0}}, {{0, 0, 0, 0}, {1, -10, 0, 0}}};
    GimMotion<3> launcherMotion;
    // The missile's four tail fins, folded along the body at frame 0 and
    // spread by frame 7.
    KwObject missile{}, missileFins[4]{};
    KwAngleKey missileFinKeys[4][2] = {};
    GimMotion<5> missileMotion;
    // The rocket's two grips, out of its sides by frame 7.
    KwObject rocket{}, rocketGrips[2]{};
    KwVectorKey rocketGripKeys[2][2] = {{{0, 0, 2, 0.5f}, {7, 0, 2, 2.5f}}, {{0, 0, 2, -0.5f}, {7, 0, 2, -2.5f}}};
    GimMotion<3> rocketMotion;
    // The key and the point of its bow where the glow sits.
    KwObject key{}, keyBow{};

    GimModelStore() {
        auto chunk = [&](GimCnk which, std::vector<GimQuad> quads, bool tinted = false) {
            chunks[static_cast<int>(which)].Build(quads, tinted);
        };
        auto box = [](float x0, float y0, float z0, float x1, float y1, float z1, std::uint16_t t = 0) {
            std::vector<GimQuad> q;
            GimBoxQuads(q, x0, y0, z0, x1, y1, z1, t);
            return q;
        };
        auto join = [](std::vector<GimQuad> a, const std::vector<GimQuad>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        chunk(GimCnk::Dynamite, box(-3, 0, -3, 3, 10, 3));
        chunk(GimCnk::DynamiteFuse, box(-0.5f, 10, 4, 0.5f, 11, 6), true);
        chunk(GimCnk::Balloon, join(box(-8, -12, -8, 8, 12, 8), box(-1, -16, -1, 1, -12, 1)));
        chunk(GimCnk::CrusherTop, box(-20, -1, -20, 20, 0, 20));
        chunk(GimCnk::CrusherLamp0, box(19, -10, -3, 23, -4, 3), true);
        chunk(GimCnk::CrusherLamp1, box(-23, -10, -3, -19, -4, 3), true);
        chunk(GimCnk::CrusherBody, box(-20, -20, -20, 20, -1, 20));
        chunk(GimCnk::IronHub, box(-4, -4, -4, 4, 4, 4));
        chunk(GimCnk::IronBar, box(0, -1, -1, 20, 1, 1, 1));
        chunk(GimCnk::IronBall, box(-10, -10, -10, 10, 10, 10));
        chunk(GimCnk::Key, join(box(-0.4f, -3, -0.3f, 0.4f, 1.5f, 0.3f), box(-1.2f, 1.5f, -0.3f, 1.2f, 3.5f, 0.3f, 1)));
        chunk(GimCnk::Skull, box(-2, 0, -2, 2, 4, 2));
        chunk(GimCnk::SiloPlate, join(box(-3, -1, -3, 3, -0.2f, 3), box(-2.6f, -0.2f, -2.6f, 2.6f, 0, 2.6f, 1)));
        chunk(GimCnk::MissileBody, join(box(-6, -1.5f, -1.5f, 4, 1.5f, 1.5f), box(4, -1, -1, 6, 1, 1, 2)));
        chunk(GimCnk::MissileFin, box(-1.5f, 0, -0.2f, 1.5f, 2.5f, 0.2f, 1));
        chunk(GimCnk::MissileFlame, box(-9, -1, -1, -6, 1, 1));
        chunk(GimCnk::RocketBody, box(-1.5f, -6, -1.5f, 1.5f, 6, 1.5f));
        chunk(GimCnk::RocketGrip, box(-0.4f, -0.4f, -0.4f, 0.4f, 0.4f, 0.4f, 1));
        std::vector<GimQuad> ring;
        GimRingQuads(ring, 24, 0.85f, 1.0f);
        chunk(GimCnk::Ripple, ring);

        // The models drawn among the stage's point lights are lit like the
        // rest of the scene; the others keep their pictures' own colours.
        auto gc = [&](GimGc which, std::vector<GimQuad> quads, bool lit = false) {
            gcs[static_cast<int>(which)].Build(quads, lit);
        };
        gc(GimGc::Cage, box(-10, 0, -10, 10, 20, 10));
        gc(GimGc::IronContainer, box(-10, 0, -10, 10, 20, 10), true);
        gc(GimGc::PetContainer, box(-10, 0, -10, 10, 20, 10));
        gc(GimGc::CrusherBody, box(-20, -20, -20, 20, -1, 20));
        gc(GimGc::SiloBase, box(-12, -9, -12, 12, 0, 12), true);
        gc(GimGc::SiloDoor, box(0, 0, -11, 11, 2, 11, 1), true);
        gc(GimGc::Launcher, box(-10, -10, -10, 10, 0, 10), true);
        gc(GimGc::LauncherDoor, box(0, 0, -9, 9, 2, 9, 1), true);

        auto node = [](KwObject& n, void* model, KwVector at, KwObject* child = nullptr, KwObject* sibling = nullptr,
                       Angle ay = 0) {
            n = KwObject{0u, model, at, {0, ay, 0}, {1, 1, 1}, child, sibling, 0.0f};
        };
        auto doors = [&](KwObject& root, KwObject (&d)[2], GimGc base, GimGc door, KwVectorKey (&keys)[2][2],
                         GimMotion<3>& motion) {
            node(d[1], &gcs[static_cast<int>(door)].model, {0, 0, 0}, nullptr, nullptr, 0x8000);
            node(d[0], &gcs[static_cast<int>(door)].model, {0, 0, 0}, nullptr, &d[1]);
            node(root, &gcs[static_cast<int>(base)].model, {0, 0, 0}, &d[0]);
            // Nodes in walk order: the base (no keys), then each door.
            motion.nodes[1] = {keys[0], 2, 0};
            motion.nodes[2] = {keys[1], 2, 0};
            motion.Set(2, kKwMotionPosition);
        };
        doors(siloBase, siloDoors, GimGc::SiloBase, GimGc::SiloDoor, siloDoorKeys, siloMotion);
        doors(launcher, launcherDoors, GimGc::Launcher, GimGc::LauncherDoor, launcherDoorKeys, launcherMotion);

        for (int i = 0; i < 4; ++i) {
            const std::int32_t around = i * 0x4000;
            missileFinKeys[i][0] = {0, around, 0, 0x3800};
            missileFinKeys[i][1] = {7, around, 0, 0};
            node(missileFins[i], &chunks[static_cast<int>(GimCnk::MissileFin)].model, {-4.5f, 0, 0}, nullptr,
                 i < 3 ? &missileFins[i + 1] : nullptr);
            missileMotion.nodes[i + 1] = {missileFinKeys[i], 2, 0};
        }
        node(missile, &chunks[static_cast<int>(GimCnk::MissileBody)].model, {0, 0, 0}, &missileFins[0]);
        missileMotion.Set(8, kKwMotionAngles);

        node(rocketGrips[1], &chunks[static_cast<int>(GimCnk::RocketGrip)].model, {0, 2, -0.5f});
        node(rocketGrips[0], &chunks[static_cast<int>(GimCnk::RocketGrip)].model, {0, 2, 0.5f}, nullptr, &rocketGrips[1]);
        node(rocket, &chunks[static_cast<int>(GimCnk::RocketBody)].model, {0, 0, 0}, &rocketGrips[0]);
        rocketMotion.nodes[1] = {rocketGripKeys[0], 2, 0};
        rocketMotion.nodes[2] = {rocketGripKeys[1], 2, 0};
        rocketMotion.Set(8, kKwMotionPosition);

        node(keyBow, nullptr, {0, 2.5f, 0});
        keyBow.flags = kKwObjectHidden;
        node(key, &chunks[static_cast<int>(GimCnk::Key)].model, {0, 0, 0}, &keyBow);
    }
};

GimModelStore& GimModels() {
    static GimModelStore store;
    return store;
}

} // namespace

KwTexList* GimTexList(GimTex which) {
    const int i = static_cast<int>(which);
    if (i < 0 || i >= static_cast<int>(GimTex::Count)) return nullptr;
    GimTexRow& row = GimTexRows()[i];
    if (!row.loaded) {
        row.loaded = true;
        TexListLoadByNames(&row.list);
    }
    return &row.list;
}

void GimmickTexturesRelease() { GimTexReleaseAll(); }

void GimmickTexturesConnect() {
    if (StageSubsystems.objectsStageEnd == GimTexStageEnd) return;
    GimTexNextStageEnd = StageSubsystems.objectsStageEnd;
    StageSubsystems.objectsStageEnd = GimTexStageEnd;
}

KwModel* GimChunk(GimCnk which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < static_cast<int>(GimCnk::Count) ? &GimModels().chunks[i].model : nullptr;
}

KwGcModel* GimGcModel(GimGc which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < static_cast<int>(GimGc::Count) ? &GimModels().gcs[i].model : nullptr;
}

KwObject* GimTreeRoot(GimTree which) {
    GimModelStore& s = GimModels();
    switch (which) {
    case GimTree::SiloBase: return &s.siloBase;
    case GimTree::Missile: return &s.missile;
    case GimTree::Launcher: return &s.launcher;
    case GimTree::Rocket: return &s.rocket;
    case GimTree::Key: return &s.key;
    default: return nullptr;
    }
}

const KwMotion* GimTreeMotion(GimTree which) {
    GimModelStore& s = GimModels();
    switch (which) {
    case GimTree::SiloBase: return &s.siloMotion.motion;
    case GimTree::Missile: return &s.missileMotion.motion;
    case GimTree::Launcher: return &s.launcherMotion.motion;
    case GimTree::Rocket: return &s.rocketMotion.motion;
    default: return nullptr;
    }
}

void GimmickModelsBuild() { GimModels(); }

GimOverride::GimOverride(float alpha, float red, float green, float blue, std::uint32_t blendMask,
                         std::uint32_t blendWord)
    : control(kwDrawControlFlags), andMask(kwConstantAttrAndMask), orMask(kwConstantAttrOrMask) {
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x810u;
    // The strips' attribute byte is the second byte of the console's attribute word.
    kwConstantAttrAndMask = (blendMask >> 8) & 0xFFu;
    kwConstantAttrOrMask = (blendWord >> 8) & 0xFFu;
    SetConstantMaterialColor(alpha, red, green, blue);
}

GimOverride::~GimOverride() {
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwDrawControlFlags = control;
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
}

bool GimLandNode::Add(Task* owner, LandBoxModel* box, std::uint32_t flags, const KwVector& position, Angle yaw,
                      Angle roll, const KwVector& scale) {
    slot = LandObjectAlloc();
    if (!slot) return false;
    KwObject& node = slot->node;
    node = KwObject{};
    node.flags = 0x17u & ~3u;
    node.model = &box->model;
    node.form = KwModelForm::Basic;
    node.scale = scale;
    node.position = position;
    node.angles[1] = yaw;
    node.angles[2] = roll;
    DynamicLandAdd(flags, &node, owner);
    return true;
}

void GimLandNode::Remove(Task* owner) {
    if (!slot) return;
    DynamicLandRemove(owner, &slot->node);
    LandObjectFree(slot);
    slot = nullptr;
}
