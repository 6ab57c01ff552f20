#pragma once
// Basic models: the plain model form of the land and of the collision models
// that objects register as land. A vertex array (with an optional normal per
// vertex), an array of materials and an array of mesh sets, each mesh set a
// run of polygons of one kind and one material given as vertex indices:
//   kind 0x0000  triangles, 3 indices each
//   kind 0x4000  quads, 4 indices each (two triangles in strip order)
//   kind 0x8000, 0xC000  strips: a u16 header (bits 0-14 the count, bit 15
//                reversed winding), then that many indices
// A material's attribute word marks a double-sided surface (0x00800000).
//
// The records are native (pointers at native size) in the field order of the
// console data. The data library holds them as they are; console data is
// decoded field by field into them (KwBasicModelDecode.h). Nodes that hold a
// basic model say so (KwObject::form), because land trees mix model forms.
//
// What other code calls:
//   kwForEachBasicPolygon every polygon of a mesh set as vertex indices (land
//                         collision, drawing)
//   kwDrawBasicModel      draws one model at the current matrix
//   kwNodeModelSphere     bounding sphere of a node's model, whatever its form
// Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>

struct KwBasicMaterial {
    std::uint32_t diffuse;     // ARGB: the material colour (alpha below 255 draws translucent)
    std::uint32_t specular;    // ARGB (not drawn by this library)
    float exponent;            // specular exponent (not drawn)
    std::uint32_t texture;     // bits 0-13: texture index in the current texture list
    std::uint32_t attributes;  // kKwBasicDoubleSided
};
inline constexpr std::uint32_t kKwBasicDoubleSided = 0x00800000u;
inline constexpr std::uint32_t kKwBasicTextureIndexMask = 0x3FFFu;

// Texture coordinates of one mesh-set vertex: 255 is one texture width.
struct KwBasicUv {
    std::int16_t u;
    std::int16_t v;
};

struct KwBasicMeshSet {
    std::uint16_t kindMaterial;      // bits 14-15 the kind, bits 0-13 the material index
    std::uint16_t polygonCount;
    std::uint16_t* indices;          // index data (strip headers included)
    std::uint32_t* polygonAttributes; // not read by this library (the decoder leaves it null)
    KwVector* polygonNormals;        // not read by this library (the decoder leaves it null)
    std::uint32_t* colours;          // ARGB per index read (strip headers excluded), or null
    KwBasicUv* uvs;                  // per index read, or null
    // Index words as the loader measured them (0 = not known: the walk trusts
    // the counts). Walkers never read past it.
    std::uint32_t indexWords = 0;
};

inline constexpr std::uint16_t kKwBasicKindMask = 0xC000u;
inline constexpr std::uint16_t kKwBasicTriangles = 0x0000u;
inline constexpr std::uint16_t kKwBasicQuads = 0x4000u;
inline constexpr std::uint16_t kKwBasicStrips = 0x8000u;
inline constexpr std::uint16_t kKwBasicMaterialMask = 0x3FFFu;
// Points a model may have (indices are 16-bit).
inline constexpr std::uint32_t kKwBasicMaxPoints = 65536;
// At most this many vertices of one strip are read.
inline constexpr std::uint32_t kKwBasicStripLimit = 1024;

struct KwBasicModel {
    KwVector* points;          // pointCount vertices, model space
    KwVector* normals;         // pointCount unit normals, or null (then drawn unlit)
    std::int32_t pointCount;
    KwBasicMeshSet* meshSets;
    KwBasicMaterial* materials; // or null
    std::uint16_t meshSetCount;
    std::uint16_t materialCount;
    KwVector centre;           // bounding sphere, relative to the node
    float radius;              // <= 0 turns view culling off
};

// The material of a mesh set, or null when the model has none at its index.
const KwBasicMaterial* kwBasicMeshSetMaterial(const KwBasicModel& model, const KwBasicMeshSet& set);

// One polygon of a mesh set handed to a walk: `count` entries of the mesh
// set's index data, starting at entry `first` of the per-index arrays
// (colours, texture coordinates), and the winding flag of its strip.
struct KwBasicPolygon {
    const std::uint16_t* indices;
    std::uint32_t count;       // vertices read (a strip's beyond kKwBasicStripLimit are not)
    std::uint32_t first;       // position of indices[0] among the set's per-index entries
    bool reversed;
};

// Hands every polygon of the set to `visit` (bool visit(const KwBasicPolygon&);
// false stops the walk) in order. Indices are not checked against the points
// here. Returns false when the index data runs past the measured words (the
// polygons before that were handed over) or the visit stopped the walk.
template <class Visit>
bool kwForEachBasicPolygon(const KwBasicMeshSet& set, Visit&& visit) {
    if (!set.indices) return true;
    const std::uint16_t kind = set.kindMaterial & kKwBasicKindMask;
    const std::size_t limit = set.indexWords ? set.indexWords : ~std::size_t{0};
    std::size_t at = 0;
    std::uint32_t first = 0;
    for (std::uint32_t p = 0; p < set.polygonCount; ++p) {
        if (kind == kKwBasicTriangles || kind == kKwBasicQuads) {
            const std::uint32_t n = kind == kKwBasicTriangles ? 3u : 4u;
            if (n > limit - at) return false;
            if (!visit(KwBasicPolygon{set.indices + at, n, first, false})) return false;
            at += n;
            first += n;
        } else {
            if (at >= limit) return false;
            const std::uint16_t header = set.indices[at++];
            const std::uint32_t n = header & 0x7FFFu;
            if (n > limit - at) return false;
            const std::uint32_t read = n < kKwBasicStripLimit ? n : kKwBasicStripLimit;
            if (!visit(KwBasicPolygon{set.indices + at, read, first, (header & 0x8000u) != 0})) return false;
            at += n;
            first += n;
        }
    }
    return true;
}

// Triangle i (0 .. count - 3) of a polygon as vertex indices, in strip
// winding: (v[i], v[i+1], v[i+2]) when i + reversed is even, else
// (v[i], v[i+2], v[i+1]).
inline void kwBasicTriangle(const KwBasicPolygon& polygon, std::uint32_t i, std::uint16_t out[3]) {
    const std::uint16_t* v = polygon.indices + i;
    out[0] = v[0];
    if (((i + (polygon.reversed ? 1u : 0u)) & 1u) == 0) {
        out[1] = v[1];
        out[2] = v[2];
    } else {
        out[1] = v[2];
        out[2] = v[1];
    }
}

// Culls (draw-control bit 8, positive radius) with the view test of chunk
// models, else draws every mesh set at the current matrix: its material's
// colour (or the vertex colours of the set), its texture when the set has
// texture coordinates and the index lies in the current list, lit through
// the light mask when the model has normals, blended when the colour's alpha
// is below 255. Indices beyond the points are skipped. Returns 0, or 1 when culled.
int kwDrawBasicModel(KwBasicModel* model);
int kwIsBasicModelOutsideView(const KwBasicModel* model);

// What the last kwDrawBasicModel calls did, for tests and diagnostics.
struct KwBasicDrawCounters {
    std::uint32_t models = 0;
    std::uint32_t meshSets = 0;
    std::uint32_t polygons = 0;
    std::uint32_t skippedPolygons = 0;  // an index beyond the points
};
KwBasicDrawCounters& kwBasicDrawCounters();

// The bounding sphere of a node's model (centre relative to the node) for
// any form; false (centre 0, radius 0) without a model.
bool kwNodeModelSphere(const KwObject* node, KwVector* centre, float* radius);
