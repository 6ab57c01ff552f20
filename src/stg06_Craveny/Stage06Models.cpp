// Stage 06's own models, data of the program: the backdrop (a box of sky
// around the camera in the background's first three textures), two cloud
// layers whose textures scroll and a ring of far hills, and coloured boxes for
// the pads, land pieces, scenery, drums, flyers and statues.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/misc/GameRand.h"
#include "src/texture/TexArchive.h"

namespace {

TexListEntry CyObjEntries[64] = {};
TexList CyObjList = {{CyObjEntries, 64}};
// bgtex06: three sky textures, then the cloud texture the layers share.
TexListEntry CyBgEntries[4] = {{"cy_sky0", 0, nullptr}, {"cy_sky1", 0, nullptr}, {"cy_sky2", 0, nullptr},
                               {"cy_cloud", 0, nullptr}};
TexList CyBgList = {{CyBgEntries, 4}};
KwTexList CyBackdropList = {CyBgEntries, 3};
KwTexList CyLayerList = {CyBgEntries + 3, 1};

CravenyModelSet Models;

using Quad = CnkTexQuadModel::Quad;

// The key record of a layer's scroll: one group a quad (its strip of four
// vertices) holding the resting (u, v) pairs.
void LayerKeys(CravenyLayer& layer) {
    const CnkTexQuadModel& m = layer.look;
    layer.keys = {static_cast<std::int16_t>(m.uvWords.size()), 1};
    for (std::uint16_t word : m.uvWords) {
        layer.keys.insert(layer.keys.end(), {static_cast<std::int16_t>(word), 4});
        for (int j = 0; j < 4; ++j)
            layer.keys.insert(layer.keys.end(), {static_cast<std::int16_t>(m.polygons[word + 3 * j]),
                                                 static_cast<std::int16_t>(m.polygons[word + 1 + 3 * j])});
    }
    layer.scroll = UvAnim{2u, 0u, 1u, nullptr, layer.keys.data(), nullptr, nullptr};
}

void Tree(CravenyTree& t, const float root[6], std::uint32_t rootColour, const float child[6],
          std::uint32_t childColour, std::initializer_list<KwVector> places) {
    t.root.Box(root[0], root[1], root[2], root[3], root[4], root[5], rootColour);
    for (const KwVector& p : places) {
        t.children.push_back({});
        t.children.back().look.Box(child[0], child[1], child[2], child[3], child[4], child[5], childColour);
        t.children.back().position = p;
        t.children.back().turnY = 0;
    }
}

} // namespace

void CravenyModelSet::Build() {
    if (built) return;
    built = true;
    // The sky: four walls and a lid 2500 out, the walls from 1400 below the
    // backdrop's origin to 900 above it.
    const float r = 2500.0f, lo = -1400.0f, hi = 900.0f;
    backdrop.Build({{{-r, lo, -r}, {2 * r, 0, 0}, {0, hi - lo, 0}, 1, 0},
                    {{r, lo, -r}, {0, 0, 2 * r}, {0, hi - lo, 0}, 1, 0},
                    {{r, lo, r}, {-2 * r, 0, 0}, {0, hi - lo, 0}, 1, 0},
                    {{-r, lo, r}, {0, 0, -2 * r}, {0, hi - lo, 0}, 1, 0},
                    {{-r, hi, -r}, {2 * r, 0, 0}, {0, 0, 2 * r}, 1, 1},
                    {{-r, lo, -r}, {2 * r, 0, 0}, {0, 0, 2 * r}, 1, 2}},
                   {0, 0, 0}, 1.8f * r);
    // Two cloud sheets above the backdrop's origin, the texture repeated.
    const float c = 3000.0f;
    layers[0].look.Build({{{-c, 250.0f, -c}, {2 * c, 0, 0}, {0, 0, 2 * c}, 6, 0}}, {0, 250.0f, 0}, 1.5f * c);
    layers[1].look.Build({{{-c, 420.0f, -c}, {2 * c, 0, 0}, {0, 0, 2 * c}, 4, 0}}, {0, 420.0f, 0}, 1.5f * c);
    // The far hills: a ring of eight panels.
    std::vector<Quad> hills;
    for (int i = 0; i < 8; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / 8.0f, a1 = 6.2831853f * static_cast<float>(i + 1) / 8.0f;
        const KwVector p0 = {2000.0f * std::sin(a0), -700.0f, 2000.0f * std::cos(a0)};
        const KwVector p1 = {2000.0f * std::sin(a1), -700.0f, 2000.0f * std::cos(a1)};
        hills.push_back({p0, {p1.x - p0.x, 0, p1.z - p0.z}, {0, 500.0f, 0}, 1, 0});
    }
    layers[2].look.Build(hills, {0, -450.0f, 0}, 2100.0f);
    for (CravenyLayer& layer : layers) {
        LayerKeys(layer);
        layer.texList = &CyLayerList;
    }

    padBody.Box(-9, 0, -9, 9, 6, 9, 0x707880FFu);
    padPropeller.Box(-10, -0.5f, -1.5f, 10, 0.5f, 1.5f, 0xE0E0F0FFu);
    padSpring.Box(-3, -8, -3, 3, 0, 3, 0xC0A040FFu);
    padBase.Box(-9, 0, -9, 9, 0.2f, 9, 0x303030FFu);
    padCeiling.Box(-9, 0, -9, 9, 0.2f, 9, 0x80C0FFFFu);
    padPropellerNode = {0, 8, 0};
    padSpringNode = {0, 16, 0};

    railA.Box(-20, 0, -4, 20, 8, 4, 0x8A6A48FFu);
    railALand.BuildFlagged(-20, 0, -4, 20, 8, 4, 0);
    moasiba.Box(-30, -6, -30, 30, 0, 30, 0x7A6048FFu);
    moasibaLand.BuildFlagged(-30, -6, -30, 30, 0, 30, 0);
    movent.Box(-15, 0, -15, 15, 4, 15, 0x606868FFu);
    moventFan.Box(-12, -1, -1, 12, 1, 1, 0xD0D0D0FFu);
    moventLand.BuildFlagged(-15, 0, -15, 15, 4, 15, 0);
    moventFanNode = {0, 8, 0};
    const float post[6] = {-3, 0, -3, 3, 20, 3}, arm[6] = {-1, -1, -12, 1, 1, 12};
    Tree(motool, post, 0x705838FFu, arm, 0xA08050FFu, {{0, 20, 0}});
    motoolLand.BuildFlagged(-3, 0, -3, 3, 20, 3, 0);
    const float stand[6] = {-2, 0, -2, 2, 24, 2}, wheel[6] = {-1, -6, -6, 1, 6, 6};
    Tree(railBL, stand, 0x806040FFu, wheel, 0xB09060FFu, {{-6, 24, 0}});
    Tree(railBR, stand, 0x806040FFu, wheel, 0xB09060FFu, {{6, 24, 0}});
    const float frame[6] = {-4, 0, -4, 4, 34, 4}, lamp[6] = {-2, -14, -2, 2, 0, 2};
    Tree(railCL, frame, 0x6A5038FFu, lamp, 0xE0C060FFu, {{-23, 30, 0}});
    Tree(railCR, frame, 0x6A5038FFu, lamp, 0xE0C060FFu, {{23, 30, 0}});

    rcross.Box(-3, 0, -3, 3, 36, 3, 0x8A7050FFu);
    tim.Box(-26, 0, -7, 0, 30, 7, 0x7A5A38FFu);
    kusa.Box(-8, 0, -8, 8, 10, 8, 0x4A9A38FFu);
    kakasi.Box(-6, 0, -2, 6, 16, 2, 0xC0A060FFu);
    fence.Box(-17, 0, -1, 17, 22, 1, 0x9A8060FFu);
    woodead.Box(-6, 0, -6, 8, 48, 6, 0x5A4028FFu);
    drum.Box(-5, 0, -5, 5, 18, 5, 0xB04020FFu);
    drumPiece.Box(-2.5f, -2, -0.5f, 2.5f, 2, 0.5f, 0xB04020FFu);
    member.Box(-1.5f, -0.6f, -3, 1.5f, 0.6f, 3, 0x303030FFu);
    statueBody.Box(-5, 0, -5, 5, 20, 5, 0x8A8A80FFu);
    statueStopper.Box(-2, -2, -2, 2, 2, 0, 0x6A6A60FFu);
    statueLid.Box(-4, 0, -1, 4, 3, 5, 0x7A7A70FFu);
    statueStopperNode = {0, 8, -4.25f};
    statueLidNode = {0, 11, 3};
    // The fall zones: boxes deep under four stretches of the course.
    for (int i = 0; i < Stage06ZoneCount; ++i) {
        const float x0 = -4000.0f + 2500.0f * static_cast<float>(i);
        fallZones[i].BuildFlagged(x0, -3000.0f, -3000.0f, x0 + 2500.0f, -2000.0f, 3000.0f, 0);
    }
}

CravenyModelSet& CravenyModels() {
    Models.Build();
    return Models;
}

KwTexList* CravenyObjectTexList() { return &CyObjList; }
KwTexList* CravenyBackgroundTexList() { return &CyBgList; }
void CravenyModelsBind() {
    Models.Build();
    CyBackdropList = {CyBgEntries, 3};
}

float CravenyRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

void CravenyPlace(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), nullptr);
}

KwTexList* CravenyBackdropTexList() { return &CyBackdropList; }
