#pragma once
// A box-shaped land model of the program's own data, for the solid pieces that
// stages and objects register as land: eight corners, six faces seen from both
// sides, and a node over the model that moving land copies.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct LandBoxModel {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    // The box from (x0, y0, z0) to (x1, y1, z1) with the bounding sphere given,
    // its material in the colour, under a node with the land flags and scale 1.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius, const KwVector& centre,
               std::uint32_t colour = 0, std::uint32_t nodeFlags = 0x17u);
    // The same round the box's own middle.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius) {
        Build(x0, y0, z0, x1, y1, z1, radius, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f});
    }
    // The same with its sphere reaching to its corners.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1);
    // A grey box round its own middle, reaching to its corners, under a node
    // with the given land flags.
    void BuildFlagged(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t nodeFlags);
    // A grey box of x and z within the half sizes from y0 to y1, its sphere
    // round (0, middle height, 0) with the radius given, or reaching to its
    // corners without one.
    void BuildCentred(float halfX, float y0, float y1, float halfZ, float radius);
    void BuildCentred(float halfX, float y0, float y1, float halfZ);
};

// The bounding radius of a land node's model, basic or chunk (0 without one).
float LandNodeRadius(const KwObject& node);
