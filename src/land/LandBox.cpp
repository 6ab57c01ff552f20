/*
 * Builds a box as a quad model with a node over it, ready to be used as land. The shorter forms
 * work out a sphere and a colour, then hand on to the full Build, which fills the tables from the
 * points up to the node. The mesh set, model and node hold addresses inside the LandBoxModel
 * itself, so it must stay in place while its node is in use.
 */
#include "src/land/LandBox.h"

#include <cmath>

namespace {
constexpr std::uint32_t LandBoxGrey = 0xFF808080u;
}

void LandBoxModel::Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius,
                         const KwVector& centre, std::uint32_t colour, std::uint32_t nodeFlags) {
    // Bits 0, 1 and 2 of the corner number choose x, y and z: corner 5 is (x1, y0, z1). The face
    // table relies on this numbering.
    for (int i = 0; i < 8; ++i) points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
    // Each face a quad in strip order: the corners with one bit of their
    // number held.
    const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
    for (int i = 0; i < 24; ++i) indices[i] = faces[i];
    meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
    material = {colour, 0, 0, 0, kKwBasicDoubleSided};
    model = {points, nullptr, 8, &meshSet, &material, 1, 1, centre, radius};
    node = {};
    node.flags = nodeFlags;
    node.model = &model;
    node.form = KwModelForm::Basic;
    node.scale = {1.0f, 1.0f, 1.0f};
}

void LandBoxModel::Build(float x0, float y0, float z0, float x1, float y1, float z1) {
    // The radius is half the box's diagonal: sides of 2, 4 and 4 give halves 1, 2, 2 and a radius
    // of 3.
    const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
    Build(x0, y0, z0, x1, y1, z1, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void LandBoxModel::BuildFlagged(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t nodeFlags) {
    const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
    Build(x0, y0, z0, x1, y1, z1, std::sqrt(dx * dx + dy * dy + dz * dz),
          {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f}, LandBoxGrey, nodeFlags);
}

void LandBoxModel::BuildCentred(float halfX, float y0, float y1, float halfZ, float radius) {
    Build(-halfX, y0, -halfZ, halfX, y1, halfZ, radius, {0.0f, (y0 + y1) * 0.5f, 0.0f}, LandBoxGrey);
}

void LandBoxModel::BuildCentred(float halfX, float y0, float y1, float halfZ) {
    const float half = (y1 - y0) * 0.5f;
    BuildCentred(halfX, y0, y1, halfZ, std::sqrt(halfX * halfX + half * half + halfZ * halfZ));
}

float LandNodeRadius(const KwObject& node) {
    if (!node.model) return 0.0f;
    // The form must be tested first, as it tells which type the model pointer has. The node's
    // scale is not applied.
    if (node.form == KwModelForm::Basic) return static_cast<const KwBasicModel*>(node.model)->radius;
    return static_cast<const KwModel*>(node.model)->radius;
}
