/*
 * Turns the recent positions of a moving object into a strip of vertices, flat-coloured or
 * textured. A draw takes the position into view space, builds the strip from the points already in
 * the ring with the new position as its front edge, draws it under an identity matrix, and records
 * the position last. Recording goes by GameFrameCount, so a second draw in the same frame adds no
 * point. Both drawing paths share SharedScratch for their vertices and TrailLastVertices for their
 * number.
 */
#include "src/OBJECT/Trail.h"

#include "src/OBJECT/ObjectFramework.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char TrailSource[] = "..\\..\\src\\OBJECT\\comobj_trail.c";
int TrailLastVertices = 0;

float TrailCurve(std::uint32_t flags, float t) {
    switch ((flags >> 1) & 3) {
    case 1: return t * t;
    case 2: {
        const int angle = static_cast<int>(t * 90.0f * 182.04444f);
        return std::sin(static_cast<float>(angle) * 6.2831853f / 65536.0f);
    }
    default: return t;
    }
}

// Uses the matrix current at the call, so it has to run before the drawing code replaces that
// matrix with the identity.
KwVector TrailViewPoint(const KwVector* position) {
    KwVector v{};
    kwApplyCurrentMatrixToPoint(position, &v);
    return v;
}

void TrailRecord(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector& v) {
    if (GameState == StatePause) return;
    const std::int32_t now = static_cast<std::int32_t>(GameFrameCount);
    const int elapsed = std::abs(now - trail->stamp);
    // One copy for each frame since the last record, at most four: stamp 10 and frame 12 call for
    // two, a gap of 50 for four. The repeats keep the trail ageing when draws are skipped.
    const int copies = elapsed >= 5 ? 4 : elapsed;
    if (copies == 0) {
        if (GameFreeze) trail->fill = trail->head = 0;
        trail->stamp = now;
        return;
    }
    std::int32_t count = trail->stamp;
    for (int i = 0; i < copies; ++i, ++count) {
        // count stands for the frame of a copy: with bit 3 set, a gap from 10 to 12 tries 10 and
        // 11 and stores the one for 11.
        if ((style->flags & 8) && !(count & 1)) continue;
        // In a full ring this is the oldest point's slot, as head + capacity wraps to head; head
        // then moves on to keep the order.
        trail->points[(trail->head + trail->fill) % trail->capacity] = v;
        if (trail->fill < trail->capacity) ++trail->fill;
        else trail->head = (trail->head + 1) % trail->capacity;
    }
    trail->stamp = now;
}

// The ribbon's vertices (position, colour, u) into the scratch; their count.
template <class Emit>
int TrailBuild(const ComObjTrailStyle* style, const ComObjTrail* trail, const KwVector& v, Emit emit) {
    // With fewer than two points n is 0 or -1 and the loop does not run, so the division by n
    // cannot be by zero.
    const int n = trail->fill - 1;
    int emitted = 0;
    float headU = 0.5f;
    for (int i = n; i >= 1; --i) {
        const float t = std::clamp(static_cast<float>(i) / static_cast<float>(n), 0.0f, 1.0f);
        const float f = TrailCurve(style->flags, t);
        const std::uint32_t colour = ColorLerp(style->headColour, style->tailColour, 1.0f - f);
        const KwVector& pj = trail->points[(trail->head + i) % trail->capacity];
        const KwVector& pk = trail->points[(trail->head + i - 1) % trail->capacity];
        KwVector d{pk.y - pj.y, pj.x - pk.x, 0.0f};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Copies of one position have length zero; skipping such short pieces keeps the divisions
        // below from a zero length.
        if (length <= 1.0f) continue;
        // w is the reach to one side, so the ribbon is twice as wide. With widths 4 and 0, n = 10,
        // i = 5 and the linear curve, f is 0.5, w is 2 and u is 0.75.
        const float w = style->tailWidth + (style->headWidth - style->tailWidth) * f;
        d = {d.x / length * w, d.y / length * w, 0.0f};
        const float u = 0.5f + 0.5f * (1.0f - f);
        // The first piece long enough also gives the front edge, set at the current position,
        // which is not in the ring yet.
        if (emitted == 0) {
            headU = u;
            emit(KwVector{v.x - d.x, v.y - d.y, v.z}, style->headColour, headU, 0.0f);
            emit(KwVector{v.x + d.x, v.y + d.y, v.z}, style->headColour, headU, 1.0f);
            emitted += 2;
        }
        const KwVector m{(pj.x + pk.x) / 2, (pj.y + pk.y) / 2, (pj.z + pk.z) / 2};
        emit(KwVector{m.x - d.x, m.y - d.y, m.z}, colour, u, 0.0f);
        emit(KwVector{m.x + d.x, m.y + d.y, m.z}, colour, u, 1.0f);
        emitted += 2;
    }
    return emitted;
}

} // namespace

// The zeroed record is an empty ring. Capacity must be above zero because ring positions are taken
// modulo it.
ComObjTrail* ComObjTrailAlloc(int capacity) {
    if (capacity <= 0) return nullptr;
    auto* trail = static_cast<ComObjTrail*>(MemCalloc(1, sizeof(ComObjTrail), TrailSource, 40));
    if (!trail) return nullptr;
    trail->points = static_cast<KwVector*>(MemCalloc(static_cast<std::size_t>(capacity), sizeof(KwVector), TrailSource, 43));
    if (!trail->points) {
        MemFree(trail, TrailSource, 45);
        return nullptr;
    }
    trail->capacity = capacity;
    return trail;
}

void ComObjTrailFree(const ComObjTrailStyle*, ComObjTrail* trail) {
    if (!trail) return;
    MemFree(trail->points, TrailSource, 52);
    MemFree(trail, TrailSource, 53);
}

void ComObjTrailDraw(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position) {
    if (!style) {
        if (trail) trail->fill = 0;
        TrailLastVertices = 0;
        return;
    }
    if (style->flags & 1) ComObjTrailDrawTex(style, trail, position);
    else ComObjTrailDrawPoly(style, trail, position);
}

void ComObjTrailDrawPoly(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position) {
    if (!style || !trail || !position) return;
    const KwVector v = TrailViewPoint(position);
    // At most two vertices a point: the scratch holds them.
    auto* out = reinterpret_cast<KwColorVertex*>(SharedScratch());
    int count = 0;
    TrailBuild(style, trail, v, [&](const KwVector& p, std::uint32_t c, float, float) {
        out[count++] = {p.x, p.y, p.z, c};
    });
    TrailLastVertices = count;
    if (count >= 3) {
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = kwIdentityMatrix();
        kwBeginColoredPolygons(1);
        kwDrawColoredStrip(out, count);
        kwPopMatrixStack();
    }
    // Runs even when nothing was drawn, which is how an empty trail gets its first points.
    TrailRecord(style, trail, v);
}

void ComObjTrailDrawTex(const ComObjTrailStyle* style, ComObjTrail* trail, const KwVector* position) {
    if (!style || !trail || !position) return;
    const KwVector v = TrailViewPoint(position);
    auto* out = reinterpret_cast<KwTexturedVertex*>(SharedScratch());
    int count = 0;
    TrailBuild(style, trail, v, [&](const KwVector& p, std::uint32_t c, float u, float side) {
        out[count++] = {p.x, p.y, p.z, u, side, c};
    });
    TrailLastVertices = count;
    if (count >= 3) {
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = kwIdentityMatrix();
        if (KwTexList* list = kwCurrentTextureList())
            kwSelectContextTexture(list, static_cast<std::int32_t>(style->textureIndex));
        // The vertices are in view space already: the identity as the world
        // matrix, the shader lit by its feature flags, the texture blended
        // translucent, no lighting.
        kwSetWorldMatrix(kwGetCurrentMatrix(), 0);
        kwSetShaderMode(1);
        kwApplyTextureBlendTranslucent();
        kwSetUnlitDrawState();
        kwDrawTexturedStrip(out, count);
        kwPopMatrixStack();
    }
    TrailRecord(style, trail, v);
}

int ComObjTrailPop(ComObjTrail* trail) {
    if (!trail || trail->fill <= 0) return 0;
    trail->head = (trail->head + 1) % trail->capacity;
    --trail->fill;
    return 1;
}

int ComObjTrailLastVertexCount() { return TrailLastVertices; }
