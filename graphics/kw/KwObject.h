#pragma once
// Model-tree nodes and chunk models of the kw library (native records).
// Only the records live here so far; their walk and drawing come with the
// chunk-model drawing code.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel {
    std::uint32_t* vertexList;   // chunk vertex list (32-bit words), or null
    std::uint16_t* polygonList;  // chunk polygon list (16-bit words), or null
    KwVector centre;             // bounding-sphere centre, model space
    float radius;                // <= 0 turns view culling off
};

struct KwObject {
    std::uint32_t flags;
    void* model;                 // KwModel or a GC-format model, or null
    KwVector position;
    Angle angles[3];             // X, Y, Z; quaternion nodes keep x, y, z as float bits here
    KwVector scale;
    KwObject* child;
    KwObject* sibling;
    float w;                     // quaternion w, read only when flag bit 10 is set
};

// End marker of a chunk list.
inline constexpr std::uint32_t kKwChunkEnd = 255;
