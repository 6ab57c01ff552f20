// The vertex deformer.
#include "src/Kwutil/KwDeformer.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/misc/GameRand.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// Position pointers of every vertex of a list, through its chunk headers.
struct KwDeformerList {
    // These point into the model's own vertex list, so a write through them changes the model, and
    // they are good only while that list stays in place.
    std::vector<float*> points;
    // The view borrows the vector's storage: gathering into the same list again invalidates it.
    KwDeformVertices view() { return {points.data(), static_cast<int>(points.size())}; }
};

// On false `out` is empty. True can also come with no points, when no chunk of the list carries
// vertices.
bool kwDeformerGather(KwObject* object, KwDeformerList& out) {
    out.points.clear();
    if (!object || !object->model) return false;
    auto* model = static_cast<KwModel*>(object->model);
    std::uint32_t* list = model->vertexList;
    if (!list) return false;
    KwChunkListInfo info;
    // A vertexWords of 0 means the length is not recorded, so the general maximum bounds the check
    // instead.
    const std::size_t capacity = model->vertexWords ? model->vertexWords : kKwChunkListMaxWords;
    if (!kwCheckChunkVertexList(list, capacity, &info)) {
        kwModelDiagnostic("vertex deformer: vertex list refused (%s)", info.error ? info.error : "?");
        return false;
    }
    std::size_t at = 0;
    while (at < info.words) {
        const std::uint32_t header = list[at];
        if ((header & 0xFFu) == kKwChunkEnd) break;
        // The upper half of the header counts the words after it, and the 1 adds the header
        // itself, so `at` moves on by at least one word per pass.
        const std::size_t size = (header >> 16) + 1;
        const std::uint32_t per = kwChunkVertexWords(header & 0xFFu);
        // A vertex needs three words for its position, and the chunk needs a second word to hold
        // the vertex count.
        if (per >= 3 && size >= 2) {
            const std::uint32_t count = list[at + 1] >> 16;
            std::size_t v = at + 2;
            // The loop is bounded by the chunk's size as well as the count: with 6 words per
            // vertex and a size of 8, one vertex fits after the two leading words, whatever the
            // count says.
            for (std::uint32_t k = 0; k < count && v + per <= at + size; ++k, v += per)
                out.points.push_back(reinterpret_cast<float*>(list + v));
        }
        at += size;
    }
    return true;
}

// The radius comes from the copy's model, not the source's. The copy must have a model, which
// gathering its vertices has already established.
float kwDeformerRadius(const VertexDeformerWork* work) {
    return static_cast<const KwModel*>(work->copy->model)->radius;
}

// Truncates toward zero into an Angle, keeping the low bits that matter
// for the sine table even when the value is outside the 32-bit range.
Angle kwDeformerToAngle(double value) {
    // Written as a negated comparison so that NaN also gives 0; the bound stays below the 64-bit
    // limit, beyond which the cast would be undefined.
    if (!(std::fabs(value) < 9.0e18)) return 0;
    return static_cast<Angle>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

float kwDeformerRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The phase before the random step; the record gets the stepped phase.
std::int32_t kwDeformerRandomStep(VertexDeformerWork* w) {
    const std::int32_t p = w->phase;
    // The step is phaseStep scaled by (3 + random) / 4: a phaseStep of 1000 with a random value of
    // 0.5 advances the phase by 875.
    w->phase = static_cast<std::int32_t>(static_cast<float>(p) +
                                         static_cast<float>(w->phaseStep) * (3.0f + kwDeformerRandom()) / 4.0f);
    return p;
}

// `f` is the share of the old value that stays: with f = 0.9, an old 2 and a new 3 give 2.1. The
// copy's coordinates are therefore the memory of the smoothing and must survive between calls.
void kwDeformerEase(float* copy, int axis, float f, float value) { copy[axis] = f * copy[axis] + (1.0f - f) * value; }

// Kinds 0 to 4: the pulsing squash and scales.
void kwDeformerPulse(VertexDeformerWork* w, const KwDeformVertices& src, const KwDeformVertices& dst) {
    // The two models may differ in vertex count; the smaller one bounds the loop so that neither
    // pointer array is overrun.
    const int n = std::min(src.count, dst.count);
    const float s0 = w->amplitude;
    const float k = static_cast<float>(w->frequency);
    std::int32_t p;
    // Either way `p` is the phase before the step, so this frame is drawn with the old phase and
    // the new one waits for the next call.
    if (w->kind == 0) {
        p = w->phase;
        w->phase += w->phaseStep;
    } else {
        p = kwDeformerRandomStep(w);
    }
    const float r = kwDeformerRadius(w);
    for (int i = 0; i < n; ++i) {
        const float* v = src.position[i];
        float* o = dst.position[i];
        const float x = v[0], y = v[1], z = v[2];
        if (w->kind == 0) {
            // Kind 0 scales about the height `r` instead of the origin: a vertex at y = r keeps
            // its height while the others move toward or away from it.
            const float d = y - r;
            const Angle a = kwDeformerToAngle(k * d + static_cast<float>(p));
            const float s = kwGetSine(a) * (1.0f - s0) + s0;
            o[0] = s * x; o[1] = r + s * d; o[2] = s * z;
            continue;
        }
        const Angle a = kwDeformerToAngle(k * y + static_cast<float>(p));
        // The scale swings about s0 and peaks at 1: with s0 = 0.8 a sine of 1 gives 1.0, 0 gives
        // 0.8 and -1 gives 0.6. `k` is the angle added per unit of height, which makes the wave
        // travel along y.
        const float s = kwGetSine(a) * (1.0f - s0) + s0;
        if (w->kind == 2 && y < -3.0f) {
            o[0] = s * x; o[1] = y;
            // Low vertices keep their height and sway in z instead, the two sides of x = 0 in
            // opposite directions.
            o[2] = x > 0.0f ? z + kwGetSine(a) : z - kwGetSine(a);
        } else if (w->kind == 4 && y < -25.0f) {
            // Halving the phase makes this sway run at half the speed of the scale above.
            const float side = 5.0f * kwGetSine(kwDeformerToAngle(k * y + static_cast<float>(p) / 2.0f));
            o[0] = s * x; o[1] = y;
            o[2] = x > 0.0f ? z + side : z - side;
        } else {
            o[0] = s * x; o[1] = s * y; o[2] = s * z;
        }
    }
}

// The roll of one vertex (before any smoothing).
void kwDeformerRollVertex(const VertexDeformerWork* w, const float* v, float t, float* out) {
    const float pi = 3.141592f;
    const float D = 2.0f * kwDeformerRadius(w);
    // The mask wraps the sum to one turn of 65536, for negative sums too.
    const std::int32_t U = (w->frequency + w->phase) & 0xFFFF;
    // Each half turn runs L from 0 up to the diameter D again, and the upper half of U mirrors the
    // bend further down. U = 40960 gives u = 8192, so L = D / 4 and R = 3D / 4.
    const std::int32_t u = U >= 32768 ? U - 32768 : U;
    const float L = D * static_cast<float>(u) / 32768.0f;
    const float R = D - L;
    // H is the stretch of original height that goes into the lower arc. It blends from the
    // straight length L at t = 0 to the half circle over L at t = 1: L = 2 gives 2 and about 3.14.
    const float H = L * (1.0f - t) + t * L * pi / 2.0f;
    const float H2 = R * (1.0f - t) + t * R * pi / 2.0f;
    const float x = v[0], y = v[1];
    float ox = 0.0f, oy = 0.0f;
    bool bent = false, below = false;
    Angle b = 0;
    if (y < 0.0f) {
        oy = y;
    } else if (y < H) {
        // y < H with y not negative implies H > 0, so the division is defined. The angle runs from
        // 0 to half a turn, which carries the height from 0 to L.
        const Angle a = kwDeformerToAngle(y / H * 32768.0f);
        ox = kwGetSine(a) * t * L / 2.0f;
        oy = (1.0f - kwGetCosine(a)) * L / 2.0f;
        b = (a + 16384) >> 1;
        bent = below = true;
    } else if (H2 == 0.0f) {
        // With a radius of 0, L, H and H2 are all 0; this branch avoids the division by H2 and
        // leaves oy equal to y.
        oy = L + (y - H);
    } else {
        // The upper arc runs backwards from a full turn to half a turn. Its sine is negative, so
        // it bows to the other side, and at y = H its height is L, where the lower arc ended.
        const Angle a = 65536 - kwDeformerToAngle((y - H) / H2 * 32768.0f);
        ox = kwGetSine(a) * t * R / 2.0f;
        oy = L + (1.0f - kwGetCosine(a)) * R / 2.0f;
        b = (16384 - a) >> 1;
        bent = true;
    }
    if (bent) {
        const float cb = kwGetCosine(b), sb = kwGetSine(b);
        // Doubling and multiplying again by the cosine or sine of b turns the vertex's x offset
        // through twice b, which is why b was halved. At b = 8192, an eighth of a turn, both
        // products equal x.
        const float wx = 2.0f * x * cb;
        if (U < 32768) {
            ox = ox - wx * cb;
            oy = below ? oy - wx * sb : oy + wx * sb;
        } else {
            ox = -ox - wx * cb;
            oy = below ? oy + wx * sb : oy - wx * sb;
        }
    }
    // Only 0.8 of the sideways movement is applied and the height is stretched by 1.15, for
    // vertices below 0 as well.
    out[0] = x + 0.8f * ox;
    out[1] = 1.15f * oy;
    out[2] = v[2];
}

// Every vertex is first reset to its source position, then those inside the boxes are pushed
// outward. The push is computed from the source, so it does not build up over calls; only the
// amplitude and the phase carry over.
void kwDeformerChestPuff(VertexDeformerWork* w, const KwDeformVertices& src, const KwDeformVertices& dst) {
    const float before = w->amplitude;
    // The amplitude fades by 8 percent a call, or 10 percent once it is within 0.01 of zero, and
    // snaps to 0 below 0.0001 so that the motion really ends. This call still uses the value from
    // before the fade.
    float a = before * (std::fabs(before) > 0.01f ? 0.92f : 0.9f);
    if (std::fabs(a) < 0.0001f) a = 0.0f;
    w->amplitude = a;
    const std::int32_t p = w->phase;
    w->phase += 1152;
    const float limited = std::clamp(before, -0.9f, 0.9f);
    // For these kinds `frequency` is a fixed offset added to the phase, not a rate per unit of
    // height.
    const float s = kwGetSine(w->frequency + p) * limited;
    const int n = std::min(src.count, dst.count);
    auto inside = [](const float* v, float x0, float x1, float y0, float y1, float z0, float z1) {
        return v[0] > x0 && v[0] < x1 && v[1] > y0 && v[1] < y1 && v[2] > z0 && v[2] < z1;
    };
    for (int i = 0; i < n; ++i) {
        const float* v = src.position[i];
        float* o = dst.position[i];
        const float x = v[0], y = v[1], z = v[2];
        o[0] = x; o[1] = y; o[2] = z;
        if (w->kind == 13) {
            // The boxes are nested, so the order matters: the innermost stays still, the ring
            // around it moves at half strength, and the rest falls through to the full push below.
            if (inside(v, 0.8f, 1.0f, 0.4f, 0.6f, -0.2f, 0.2f)) continue;
            if (inside(v, 0.7f, 1.0f, 0.3f, 0.7f, -0.6f, 0.6f)) {
                o[0] = x + std::fabs(0.25f * s * y);
                o[1] = y - 0.05f * std::fabs(s * y);
                o[2] = z + std::fabs(0.1f * s) * z;
                continue;
            }
            if (!inside(v, -0.6f, 1.0f, 0.0f, 5.0f, -1.0f, 1.0f)) continue;
        } else if (!inside(v, -0.5f, 0.6f, 0.24f, 5.0f, -1.5f, 1.5f)) {
            continue;
        }
        // The absolute values make the push go toward +x whatever the sign of the sine. With s =
        // 0.4 and y = 2, x gains 0.4, y loses 0.08 and z grows by 8 percent.
        o[0] = x + std::fabs(0.5f * s * y);
        o[1] = y - 0.1f * std::fabs(s * y);
        o[2] = z + std::fabs(0.2f * s) * z;
    }
}

// Sines and cosines of the four segments of a bend, stored at 1 to 4; entry 0 stays zero and is
// not read.
struct KwDeformerBendAngles {
    float S[5];
    float C[5];
};

// The bend builds up along the chain: a theta of 8192 gives segment angles of 2048, 4096, 8192 and
// 8192.
KwDeformerBendAngles kwDeformerBendFromTheta(Angle theta) {
    KwDeformerBendAngles r{};
    const Angle angles[4] = {theta >> 2, theta >> 1, theta, theta};
    for (int i = 0; i < 4; ++i) {
        r.S[i + 1] = kwGetSine(angles[i]);
        r.C[i + 1] = std::fabs(kwGetCosine(angles[i]));
    }
    return r;
}

// The first half advances the work record and derives one angle per segment; the second sorts each
// vertex into a segment by its source position. A vertex gets the summed offsets of the full
// segments before its own, plus its remaining distance turned by its own segment's angle.
void kwDeformerBend(VertexDeformerWork* w, const KwDeformVertices& src, const KwDeformVertices& dst,
                    const KwDeformVertices& targetA) {
    const int kind = w->kind;
    KwDeformerBendAngles g{};
    float f = 0.9f;
    const KwDeformVertices* from = &src;
    if (kind == 16) {
        w->frequency = 120;
        // Kind 16 bends targetA's shape instead of the source. If targetA has no vertices the loop
        // does nothing and the copy stays as it is, though the phase still advances.
        from = &targetA;
        const std::int32_t p = w->phase;
        w->phase = static_cast<std::int32_t>(static_cast<float>(p) + 2048.0f + 2048.0f * kwDeformerRandom());
        for (int i = 0; i < 4; ++i) {
            // Each segment trails the one before by 4096, a sixteenth of a turn, so the bend
            // travels along the chain. The slope reaches at most 0.5, about 27 degrees.
            const Angle theta = kwDeformerToAngle(
                std::atan(kwGetSine(w->phase - 4096 * i) * 0.5) * kKwAnglePerRadian);
            g.S[i + 1] = kwGetSine(theta);
            g.C[i + 1] = std::fabs(kwGetCosine(theta));
        }
    } else {
        float decay = 0.99f, limit = 1.4f, divisor = 1.5f;
        std::int32_t step = 1024;
        switch (kind) {
        case 15: break;
        case 17: decay = 0.98f; step = 2048; limit = 1.8f; break;
        case 18: limit = 1.0f; divisor = 2.5f; break;
        default: decay = 0.97f; step = 1536; limit = 1.0f; divisor = 2.0f; break;  // 19: x 0.5
        }
        const float before = w->amplitude;
        w->amplitude *= decay;
        if (std::fabs(w->amplitude) < 0.001f) w->amplitude = 0.0f;
        const std::int32_t p = w->phase;
        w->phase += step;
        // The limit applies to this call's value only; the stored amplitude keeps fading from its
        // full size. For kind 15 an amplitude of 1.5 is cut to 1.4, and at a sine of 1 theta is
        // atan(1.4 / 1.5), about 43 degrees.
        const float limited = std::clamp(before, -limit, limit);
        const Angle theta = kwDeformerToAngle(std::atan(kwGetSine(p) * limited / divisor) * kKwAnglePerRadian);
        g = kwDeformerBendFromTheta(theta);
        if (kind == 15 || kind == 18 || kind == 19) {
            // `frequency` is a countdown of calls here. `running` is taken before the decrement,
            // so a count of 1 still gives one slow call; after that kinds 18 and 19 follow almost
            // directly, with f = 0.1.
            const bool running = w->frequency > 0;
            if (w->frequency > 0) --w->frequency;
            if (kind != 15) f = running ? 0.9f : 0.1f;
        }
    }
    const float* S = g.S;
    const float* C = g.C;
    const int n = std::min(from->count, dst.count);
    for (int i = 0; i < n; ++i) {
        const float* v = from->position[i];
        float* o = dst.position[i];
        const float x = v[0], y = v[1], z = v[2];
        // A vertex that no region claims keeps its source position as the goal, so where easing
        // applies it drifts back to rest.
        float X = x, Y = y;
        switch (kind) {
        case 15:
            if (y >= 5.0f || y <= -1.0f) {
            } else if (x > 0.0f && x < 2.2f && std::fabs(z) > 1.0f) {
                if (y <= 0.8f) { X = x - y * S[1]; Y = y * C[1]; }
                else {
                    X = x - S[4] * (y - 0.8f) + 0.7f * S[3] + 0.1f * S[2] - 1.6f * S[1];
                    Y = C[4] * (y - 0.8f) - 0.7f * C[3] - 0.1f * C[2] + 1.6f * C[1];
                }
            } else if (x > -5.0f && x < 1.5f) {
                // The chain has segments 1.8, 0.7 and 0.5 long, then an open end. At y = 3.5 the
                // last branch adds 1.8, 0.7, 0.5 and the remaining 0.5, each with its own angle;
                // with no bend these sum to 3.5 again.
                if (y <= 1.8f) { X = x - y * S[1]; Y = y * C[1]; }
                else if (y <= 2.5f) { X = x - S[2] * (y - 1.8f) - 1.8f * S[1]; Y = 1.8f * C[1] + C[2] * (y - 1.8f); }
                else if (y <= 3.0f) {
                    X = x - S[3] * (y - 2.5f) - 0.7f * S[2] - 1.8f * S[1];
                    Y = 1.8f * C[1] + 0.7f * C[2] + C[3] * (y - 2.5f);
                } else {
                    X = x - S[4] * (y - 3.0f) - 0.5f * S[3] - 0.7f * S[2] - 1.8f * S[1];
                    Y = 1.8f * C[1] + 0.7f * C[2] + 0.5f * C[3] + C[4] * (y - 3.0f);
                }
            }
            kwDeformerEase(o, 0, f, X); kwDeformerEase(o, 1, f, Y); o[2] = z;
            break;
        case 16: {
            bool bent = false;
            if (y >= 5.0f) {
            } else if (y > -1.0f && x > -0.1f && x < 2.2f && std::fabs(z) > 1.4f) {
                bent = true;
                if (y <= 0.0f) { X = x - S[1] * (y + 2.0f); Y = C[1] * (y + 2.0f); }
                else {
                    X = x - S[4] * y + 1.5f * S[3] + 0.1f * S[2] - 3.6f * S[1];
                    Y = C[4] * y - 1.5f * C[3] - 0.1f * C[2] + 3.6f * C[1];
                }
            } else if (y > -2.0f && x > -5.0f && x < 0.0f) {
                bent = true;
                if (y <= 0.0f) { X = x - S[1] * (y + 2.0f); Y = (y + 2.0f) * C[1]; }
                else if (y <= 2.5f) { X = x - S[2] * y - 2.0f * S[1]; Y = 2.0f * C[1] + C[2] * y; }
                else if (y <= 3.0f) {
                    X = x - S[3] * (y - 2.5f) - 2.5f * S[2] - 2.0f * S[1];
                    Y = 2.0f * C[1] + 2.5f * C[2] + C[3] * (y - 2.5f);
                } else {
                    X = x - S[4] * (y - 3.0f) - 0.5f * S[3] - 2.5f * S[2] - 2.0f * S[1];
                    Y = 2.0f * C[1] + 2.5f * C[2] + 0.5f * C[3] + C[4] * (y - 3.0f);
                }
            }
            // The pivot lies at y = -2, so the branches measure height from there and the 2.0 is
            // taken off again here. Vertices outside the bend are set directly, without easing.
            if (bent) { kwDeformerEase(o, 0, 0.9f, X); kwDeformerEase(o, 1, 0.9f, Y - 2.0f); o[2] = z; }
            else { o[0] = x; o[1] = y; o[2] = z; }
            break;
        }
        case 17: {
            bool bent = false;
            // Above -1.9 only vertices far out in z take part; below it the branches take every
            // vertex down to -5, whatever its x and z.
            const bool region = y > -5.0f && y < 0.8f && x > -2.0f && x < 2.0f && std::fabs(z) > 1.58f;
            if (region && y >= -1.4f) { X = x - y * S[1]; Y = y * C[1]; bent = true; }
            else if (region && y >= -1.9f) {
                X = x - S[2] * (y + 1.4f) + 1.4f * S[1]; Y = C[2] * (y + 1.4f) - 1.4f * C[1]; bent = true;
            } else if ((region || (y > -5.0f && y < -1.9f)) && y >= -2.9f) {
                X = x - S[3] * (y + 1.9f) + 0.5f * S[2] + 1.4f * S[1];
                Y = C[3] * (y + 1.9f) - 0.5f * C[2] - 1.4f * C[1]; bent = true;
            } else if (region || (y > -5.0f && y < -1.9f)) {
                X = x - S[4] * (y + 2.9f) + S[3] + 0.5f * S[2] + 1.4f * S[1];
                Y = C[4] * (y + 2.9f) - C[3] - 0.5f * C[2] - 1.4f * C[1]; bent = true;
            }
            // Kind 17 writes its result without easing, so the fading amplitude alone smooths it.
            o[0] = bent ? X : x; o[1] = bent ? Y : y; o[2] = z;
            break;
        }
        case 18:
            // This kind bends along negative x. The middle uses segments of 1.5, 1 and 1, the
            // outer parts 1.6, 0.6 and 0.6; each group needs its own joint positions in the
            // branches below.
            if (x >= -1.0f || std::fabs(z) <= 1.0f) {
                if (x >= -0.1f) {}
                else if (x >= -1.5f) { X = C[1] * x; Y = y - S[1] * x; }
                else if (x >= -2.5f) { X = C[2] * (x + 1.5f) - 1.5f * C[1]; Y = y - S[2] * (x + 1.5f) + 1.5f * S[1]; }
                else if (x >= -3.5f) {
                    X = C[3] * (x + 2.5f) - C[2] - 1.5f * C[1]; Y = y - S[3] * (x + 2.5f) + S[2] + 1.5f * S[1];
                } else {
                    X = C[4] * (x + 3.5f) - C[3] - C[2] - 1.5f * C[1];
                    Y = y - S[4] * (x + 3.5f) + S[3] + S[2] + 1.5f * S[1];
                }
            } else {
                if (x >= -1.6f) { X = C[1] * x; Y = y - S[1] * x; }
                else if (x >= -2.2f) { X = C[2] * (x + 1.6f) - 1.6f * C[1]; Y = y - S[2] * (x + 1.6f) + 1.6f * S[1]; }
                else if (x >= -2.8f) {
                    X = C[3] * (x + 2.2f) - 0.6f * C[2] - 1.6f * C[1];
                    Y = y - S[3] * (x + 2.2f) + 0.6f * S[2] + 1.6f * S[1];
                } else {
                    X = C[4] * (x + 2.8f) - 0.6f * C[3] - 0.6f * C[2] - 1.6f * C[1];
                    Y = y - S[4] * (x + 2.8f) + 0.6f * S[3] + 0.6f * S[2] + 1.6f * S[1];
                }
            }
            kwDeformerEase(o, 0, f, X); kwDeformerEase(o, 1, f, Y); o[2] = z;
            break;
        default: {  // 19
            // The outer parts bend along z, mirrored: at z = 2 and z = -2 both move by the same
            // amount in x, while Z gets opposite signs. They leave the switch early so that the x
            // chain below does not bend them again.
            if (std::fabs(z) > 1.5f) {
                const float a1 = 1.6f * S[1], a2 = 0.7f * S[2], c1 = 1.6f * C[1], c2 = 0.7f * C[2];
                float Z = z;
                if (z > 0.0f && z <= 1.6f) { X = x - z * S[1]; Z = C[1] * z; }
                else if (z >= -1.6f && z <= 0.0f) { X = x + z * S[1]; Z = C[1] * z; }
                else if (z > 1.6f && z <= 2.3f) { X = x - S[2] * (z - 1.6f) - a1; Z = c1 + C[2] * (z - 1.6f); }
                else if (z >= -2.3f && z < -1.6f) { X = x + S[2] * (z + 1.6f) - a1; Z = C[2] * (z + 1.6f) - c1; }
                else if (z > 2.3f && z <= 3.0f) { X = x - S[3] * (z - 2.3f) - a2 - a1; Z = c1 + c2 + C[3] * (z - 2.3f); }
                else if (z >= -3.0f && z < -2.3f) { X = x + S[3] * (z + 2.3f) - a2 - a1; Z = C[3] * (z + 2.3f) - c2 - c1; }
                else if (z > 3.0f) {
                    X = x - S[4] * (z - 3.0f) - 0.7f * S[3] - a2 - a1; Z = C[4] * (z - 3.0f) + 0.7f * C[3] + c2 + c1;
                } else {
                    X = x + S[4] * (z + 3.0f) - 0.7f * S[3] - a2 - a1; Z = C[4] * (z + 3.0f) - 0.7f * C[3] - c2 - c1;
                }
                kwDeformerEase(o, 0, f, X); kwDeformerEase(o, 2, f, Z); o[1] = y;
                break;
            }
            if (x >= -1.0f) {}
            else if (x >= -1.8f) { X = C[1] * x; Y = y - S[1] * x; }
            else if (x >= -2.5f) { X = C[2] * (x + 1.8f) - 1.8f * C[1]; Y = y - S[2] * (x + 1.8f) + 1.8f * S[1]; }
            else if (x >= -6.0f) {
                X = C[3] * (x + 2.5f) - 0.7f * C[2] - 1.8f * C[1]; Y = y - S[3] * (x + 2.5f) + 0.7f * S[2] + 1.8f * S[1];
            } else {
                X = C[4] * (x + 6.0f) - 3.5f * C[3] - 0.7f * C[2] - 1.8f * C[1];
                Y = y - S[4] * (x + 6.0f) + 3.5f * S[3] + 0.7f * S[2] + 1.8f * S[1];
            }
            kwDeformerEase(o, 0, f, X); kwDeformerEase(o, 1, f, Y); o[2] = z;
            break;
        }
        }
    }
}

// Scratch lists shared by all deformers and refilled on each update, so two updates must not run
// at the same time. Three separate lists are needed because source, copy and target views are in
// use together.
KwDeformerList gKwDeformerSource, gKwDeformerCopy, gKwDeformerTarget;

} // namespace

void DeformRoll(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy, float t) {
    const int n = std::min(source.count, copy.count);
    for (int i = 0; i < n; ++i) kwDeformerRollVertex(work, source.position[i], t, copy.position[i]);
    // The phase moves only after the loop, so all vertices of one call share the same roll
    // position.
    work->phase += work->phaseStep;
}

void DeformRollSmoothed(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy,
                        float t) {
    const int n = std::min(source.count, copy.count);
    for (int i = 0; i < n; ++i) {
        float r[3];
        kwDeformerRollVertex(work, source.position[i], t, r);
        // A tenth of the gap closes per call; after ten calls about 35 percent of it is left. The
        // phase then moves by 1, whatever phaseStep holds.
        for (int a = 0; a < 3; ++a) copy.position[i][a] = 0.9f * copy.position[i][a] + 0.1f * r[a];
    }
    work->phase += 1;
}

void DeformEaseToVertices(VertexDeformerWork* work, const KwDeformVertices& target, const KwDeformVertices& copy,
                          float f) {
    work->phase += 1;
    const int n = std::min(target.count, copy.count);
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) copy.position[i][a] = copy.position[i][a] * f + target.position[i][a] * (1.0f - f);
}

// First the joints are solved upward from the anchor, then each vertex is placed between two
// joints by its height. Bit 0 of `mode` smooths the vertices, bit 1 caps the joints' x at the
// amplitude.
void DeformSpringChain(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy,
                       int mode) {
    static constexpr float kLinks[11] = {0, 1, 4, 3, 3, 2, 2, 2, 2, 2, 1};
    // Joint 0 is the anchor and joint n is springJoints[n - 1]. Vertices at height 10 read joint
    // 11, so springJoints needs 11 entries.
    auto joint = [work](int n) -> KwVector& { return n == 0 ? work->anchorJoint : work->springJoints[n - 1]; };
    KwVector* V = work->springVelocities;
    const KwVector input = {work->chainInput, work->anchorJoint.x, work->anchorJoint.y};
    const float inputLength = VecLength(input);
    // Quiet needs both a still input and small x velocities left from the last call; it is settled
    // before the loop changes them.
    bool quiet = inputLength <= 0.001f;
    for (int n = 2; n <= 10 && quiet; ++n)
        if (std::fabs(V[n].x) >= 4.0f) quiet = false;
    for (int n = 1; n <= 10; ++n) {
        // Both factors shrink up the chain: w * w, the least upward part of a link, falls from
        // 0.88 at joint 1 to 0.29 at joint 10, and the velocity step `s` halves at each joint.
        const float w = static_cast<float>(std::pow(0.94, n));
        const float s = 0.07f * static_cast<float>(std::pow(0.5, n));
        // References, so the position stored at the end of this pass is the base of the next
        // joint.
        KwVector& J = joint(n);
        const KwVector& Jp = joint(n - 1);
        KwVector P;
        if (inputLength > 0.03f) {
            V[n] = {work->anchorJoint.x, work->chainInput, -work->anchorJoint.y};
            P = {J.x + V[n].x, J.y + V[n].y, J.z + V[n].z};
        } else if (n == 1) {
            // Joint 1's own position does not use this velocity; its x feeds joint 2, which takes
            // 17 percent of it.
            V[1].x = StepFloatToward(V[1].x, 0.0f, 0.035f);
            V[1].y = StepFloatToward(V[1].y, 0.0f, 0.035f);
            V[1].z = StepFloatToward(V[1].z, 0.0f, 0.035f);
            P = {0.3f + 0.9f * J.x, 1.1f * J.y, 0.9f * J.z};
        } else {
            V[n].x = StepFloatToward(V[n].x, Jp.x - J.x, s) +
                     (std::fabs(J.x) > 12.0f ? 0.8f * n : 0.0001f * n) + 0.17f * V[n - 1].x;
            V[n].y = StepFloatToward(V[n].y, 0.0f, s);
            V[n].z = StepFloatToward(V[n].z, 0.0f, s);
            // When quiet, x ignores the velocity and is drawn toward a small rest lean, 0.3 times
            // n to the power 0.17, before the link is fitted.
            P.x = quiet ? 0.96f * J.x + 0.012f * static_cast<float>(std::pow(n, 0.17)) : J.x + V[n].x;
            P.y = 1.1f * J.y + V[n].y;
            P.z = 0.9f * J.z + V[n].z;
        }
        KwVector d = {P.x - Jp.x, P.y - Jp.y, P.z - Jp.z};
        float length = VecLength(d);
        if (length > 0.0f) { d.x /= length; d.y /= length; d.z /= length; }
        // The second normalising makes every link one unit long, so the factor does not set a
        // length: it weighs the direction against the minimum y on the next line. A larger factor
        // lets the link lean further.
        d.x *= kLinks[n]; d.y *= kLinks[n]; d.z *= kLinks[n];
        // The minimum is positive, so a link never points down and the length below is never zero.
        d.y = std::max(d.y, w * w);
        length = VecLength(d);
        if (length > 0.0f) { d.x /= length; d.y /= length; d.z /= length; }
        J = {Jp.x + d.x, Jp.y + d.y, Jp.z + d.z};
        // The cap comes after the link is fitted, so a capped link can differ from one unit; the
        // next joint starts from the capped position.
        if (mode & 2) J.x = std::min(J.x, work->amplitude);
    }
    const int count = std::min(source.count, copy.count);
    for (int i = 0; i < count; ++i) {
        const float* v = source.position[i];
        float* o = copy.position[i];
        // The chain ends at joint 11 (height 10): higher vertices take that joint.
        const float h = v[1] > 0.0f ? std::min(v[1], 10.0f) : 0.0f;
        // Height 2.25 gives lo = 2, hi = 3 and f = 0.25, so the vertex takes 0.75 of joint 3 and
        // 0.25 of joint 4. At a whole height lo equals hi and f is 0.
        const float lo = std::floor(h), hi = std::ceil(h), f = h - lo;
        const KwVector& A = joint(static_cast<int>(lo) + 1);
        const KwVector& B = joint(static_cast<int>(hi) + 1);
        // x is shifted by the chain, y is replaced by the chain's height and z is kept.
        const float r[3] = {v[0] + (1.0f - f) * A.x + f * B.x, (1.0f - f) * A.y + f * B.y, v[2]};
        for (int a = 0; a < 3; ++a) o[a] = (mode & 1) ? 0.92f * o[a] + 0.08f * r[a] : r[a];
    }
}

// The source is only read; the copy is both the output and the memory of the smoothed kinds.
// Returning early leaves the phase and amplitude untouched, so the animation waits.
void UpdateVertexDeformer(VertexDeformerWork* work) {
    if (!work || work->kind > 19 || !work->copy || !work->source) return;
    if (!kwDeformerGather(work->source, gKwDeformerSource) || !kwDeformerGather(work->copy, gKwDeformerCopy)) return;
    const KwDeformVertices src = gKwDeformerSource.view();
    const KwDeformVertices dst = gKwDeformerCopy.view();
    auto target = [](KwObject* object) {
        if (!kwDeformerGather(object, gKwDeformerTarget)) gKwDeformerTarget.points.clear();
        return gKwDeformerTarget.view();
    };
    switch (work->kind) {
    case 0: case 1: case 2: case 3: case 4: kwDeformerPulse(work, src, dst); break;
    case 5: {
        DeformRoll(work, src, dst, 1.0f);
        static constexpr std::int32_t kSteps[8] = {768, 544, 704, 640, 320, 448, 576, 672};
        // The step for the next call changes once per full turn of the phase, replacing what the
        // caller set: a phase of 0x28000 picks entry 2, 704.
        work->phaseStep = kSteps[(work->phase >> 16) & 7];
        break;
    }
    case 6: DeformSpringChain(work, src, dst, 0); break;
    case 7: DeformSpringChain(work, src, dst, 2); break;
    case 8: DeformEaseToVertices(work, target(work->targetA), dst, 0.9f); break;
    case 9: DeformEaseToVertices(work, target(work->targetB), dst, 0.5f); break;
    case 10:
        // Both calls smooth the same copy, giving 0.81 of the old position, 0.09 of the source and
        // 0.1 of the roll, and the phase moves by 2.
        DeformEaseToVertices(work, src, dst, 0.9f);
        DeformRollSmoothed(work, src, dst, 1.0f);
        break;
    case 11: DeformRollSmoothed(work, src, dst, 1.0f); break;
    case 12: DeformSpringChain(work, src, dst, 1); break;
    case 13: case 14: kwDeformerChestPuff(work, src, dst); break;
    // Kinds 15 to 19. Only kind 16 reads the last argument, so the others pass the source to fill
    // the place.
    default: kwDeformerBend(work, src, dst, work->kind == 16 ? target(work->targetA) : src); break;
    }
}

// The dot product of b - a and c - a: for a = (1,0,0), b = (3,0,0) and c = (2,5,0) it is 2 * 1 =
// 2.
float DotProductAboutPoint(const KwVector* a, const KwVector* b, const KwVector* c) {
    return (b->x - a->x) * (c->x - a->x) + (b->y - a->y) * (c->y - a->y) + (b->z - a->z) * (c->z - a->z);
}

// The order is b minus a: (1,2,3) and (4,4,4) give (3,2,1).
void SubtractVectors(KwVector* output, const KwVector* a, const KwVector* b) {
    *output = {b->x - a->x, b->y - a->y, b->z - a->z};
}

// The push saves the caller's matrix before the new top is overwritten, so a matching pop brings
// it back. The result is 1 even when there is no current matrix.
int PushIdentityMatrix() {
    kwPushMatrixStack();
    if (KwMatrix* top = kwGetCurrentMatrix()) *top = kwIdentityMatrix();
    return 1;
}

float GetDistanceBetweenPoints(const KwVector* a, const KwVector* b) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
