#pragma once
// Object trails: a ribbon behind a moving object (the messenger's streaks, the
// drive items' glow). The owner keeps a ring of recent view-space positions and,
// in its display, one call draws the ribbon from the ring and records the
// current position. The ribbon faces the camera and narrows and changes colour
// from the head to the tail along the style's curve.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct ComObjTrail {
    KwVector* points;       // ring of `capacity` view-space points
    std::int32_t capacity;
    std::int32_t head;      // oldest point
    std::int32_t fill;
    std::int32_t stamp;     // frame counter when it last recorded
};

struct ComObjTrailStyle {
    std::uint32_t flags;    // bit 0 textured; bits 1-2 curve (1 square, 2 sine, else linear); bit 3 odd frames only
    float headWidth, tailWidth;
    std::uint32_t headColour, tailColour;
    const void* textureList;
    std::uint32_t textureIndex;
};

ComObjTrail* ComObjTrailAlloc(int capacity);
void ComObjTrailFree(const ComObjTrailStyle* style, ComObjTrail* trail);
// Draws the ribbon and records the position; a null style empties the trail.
void ComObjTrailDraw(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position);
void ComObjTrailDrawPoly(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position);
void ComObjTrailDrawTex(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position);
// Drops the oldest point: 1, or 0 when empty.
int ComObjTrailPop(ComObjTrail* trail);
// Vertices the last draw emitted (0 when it drew nothing).
int ComObjTrailLastVertexCount();
