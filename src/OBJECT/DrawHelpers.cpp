// Small drawing and view helpers the common objects share.
#include "src/OBJECT/ObjectFramework.h"

#include "src/OBJECT/GcColourModel.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"
#include "src/Kwutil/KwScreen.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Blink ramps, view tests, bounding spheres and recoloured model draws for the common objects. The
// view helpers work under the current matrix, so the caller must have the view in place before
// calling them. The bounds helpers write centre and radius into the model itself, worked out from
// its own vertex data. The chunk draws put a changed vertex list into one shared scratch array,
// point the model at it for a single draw and then put its own list back. Each new list overwrites
// the last, so filling and drawing must follow each other directly.
std::uint32_t TintByte(std::uint32_t c, std::uint32_t t) { return (c * t) >> 8; }

// Falls from 1 to 0 over `ramp` frames, stays at 0 up to frame `hold`, climbs back over `ramp`
// frames and rests at 1. With period 80, ramp 8 and hold 40, frame 4 gives 0.5, frames 8 to 40
// give 0, frame 44 gives 0.5 and frame 48 onwards gives 1. A ramp of 0 never reaches a division,
// since t < 0 can't hold for unsigned values.
float BlinkFadeRatio(std::uint32_t period, std::uint32_t ramp, std::uint32_t hold) {
    if (period == 0) return 1.0f;
    const std::uint32_t t = GameFrameCount % period;
    float r;
    if (t < ramp) r = 1.0f - static_cast<float>(t) / ramp;
    else if (t <= hold) r = 0.0f;
    else if (t - hold < ramp) r = static_cast<float>(t - hold) / ramp;
    else r = 1.0f;
    return std::clamp(r, 0.0f, 1.0f);
}

// The same curve with fixed times, mapped to an opaque grey between 128 and 255: at frame 4, v is
// 255 - 127 = 128 and the grey is 128 + 64 = 192.
std::uint32_t BlinkGreyColor() {
    const std::uint32_t t = GameFrameCount % 80;
    std::int32_t v;
    if (t < 8) v = 255 - static_cast<std::int32_t>(t * 0.125f * 255.0f);
    else if (t <= 40) v = 0;
    else if (t <= 47) v = static_cast<std::int32_t>((t - 40) * 0.125f * 255.0f);
    else v = 255;
    const std::uint32_t g = static_cast<std::uint32_t>(std::clamp(128 + v / 2, 128, 255));
    // The multiplication copies the grey into the red, green and blue bytes.
    return 0xFF000000u + g * 0x010101u;
}

// Perspective projection of a point given in the current matrix's space. On success out holds
// screen x, screen y and one over the depth; on failure it is left untouched.
int CalcScreenPos(const KwVector* point, KwVector* out) {
    if (!point || !out) return 0;
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, point, 0);
    // Points ahead of the eye have a negative view z. This test also keeps the division below from
    // meeting 0.
    if (!(v.z < 0.0f)) return 0;
    const KwScreenValues& s = kwScreenValues();
    const float w = 1.0f / -v.z;
    *out = {s.centreX + v.x * w * s.focalDistance * s.aspectX, s.centreY + v.y * w * s.focalDistance * s.aspectY, w};
    return 1;
}

namespace {
float ViewDepthOf(const KwVector* point) {
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, point, 0);
    return -v.z;
}
} // namespace

// Depth counts positive ahead of the eye, and `a` is how far behind it a point may still lie: with
// a = 10, a depth of -8 passes and -12 fails. The depth is stored even when the test fails.
int ViewDepthGet(const KwVector* point, float a, float* depth) {
    if (!point) return 0;
    const float d = ViewDepthOf(point);
    if (depth) *depth = d;
    return d >= -a ? 1 : 0;
}

// Accepts depths from -a to b, both ends included.
int ViewDepthInRange(const KwVector* point, float a, float b) {
    if (!point) return 0;
    const float d = ViewDepthOf(point);
    return d >= -a && d <= b ? 1 : 0;
}

KwGcModel* MarukageModel = nullptr;

// Drawn at the caller's current matrix, narrowed to a fifth in x and z. Without a model nothing is
// drawn.
void MarukageDraw() {
    if (!MarukageModel) return;
    kwPushMatrixStack();
    kwScaleCurrentMatrix(0.2f, 1.0f, 0.2f);
    kwDrawGcModel(MarukageModel);
    kwPopMatrixStack();
}

namespace {

// The sphere around points: centre of their box, radius to the farthest + 0.5.
// `floor` counts a squared distance below it as 0.
template <class Points>
bool BoundsOf(std::uint32_t count, Points at, float floor, KwVector* centre, float* radius) {
    // With no points the centre and radius keep their old values.
    if (count == 0) return false;
    KwVector lo = at(0), hi = lo;
    for (std::uint32_t i = 1; i < count; ++i) {
        const KwVector p = at(i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const KwVector c = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    // A second pass is needed because the centre is known only once the whole box is.
    float r = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const KwVector p = at(i);
        const float d2 = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z);
        if (d2 >= floor) r = std::max(r, std::sqrt(d2));
    }
    *centre = c;
    *radius = r + 0.5f;
    return true;
}

} // namespace

// A list is two head words followed by vertices of `per` words, each starting with its position.
// The vertex count is the upper half of the second head word. A vertexWords of 0 means no measured
// length, and then the head's count alone sets the limit.
void CnkModelCalcBounds(KwModel* model) {
    if (!model || !model->vertexList) return;
    const std::uint32_t* v = model->vertexList;
    if (model->vertexWords && model->vertexWords < 2) return;
    const std::uint32_t kind = v[0] & 0xFF;
    // The stride decides where each position is read. A measured list of 26 words at 6 per vertex
    // holds at most (26 - 2) / 6 = 4 vertices.
    const std::uint32_t per = kind == 35 ? 4 : kind == 42 ? 7 : 6;
    std::uint32_t count = v[1] >> 16;
    // Never past the list the loader measured.
    if (model->vertexWords) count = std::min(count, (model->vertexWords - 2) / per);
    auto at = [&](std::uint32_t i) {
        KwVector p;
        std::memcpy(&p, v + 2 + i * per, sizeof p);
        return p;
    };
    BoundsOf(count, at, 0.025f, &model->centre, &model->radius);
}

// Looks at the first attribute only, and only when it holds positions in the format read here as
// three floats, 12 bytes a vertex. Other models keep their bounds.
void GcModelCalcBounds(KwGcModel* model) {
    if (!model || !model->attributes) return;
    const KwGcVertexAttr& a = model->attributes[0];
    if (a.type != kKwGcAttrPosition || (a.flags & 0xFF) != 0x41 || !a.data) return;
    // The byte size gives the count when there is one, and a smaller non-zero stored count wins.
    std::uint32_t count = a.size ? a.size / 12 : a.count;
    if (a.count && a.count < count) count = a.count;
    const auto* f = static_cast<const float*>(a.data);
    auto at = [&](std::uint32_t i) { return KwVector{f[3 * i], f[3 * i + 1], f[3 * i + 2]}; };
    BoundsOf(count, at, 0.0f, &model->centre, &model->radius);
}

// Casts each drawn entry's model to the chunk form, so the table must hold chunk models. A null
// table or entry list ends the loop before its first pass.
void LandTableCalcCnkBounds(LandTable* table) {
    for (std::int32_t i = 0; table && table->entries && i < table->entryCount; ++i) {
        const LandEntry& e = table->entries[i];
        if ((e.flags & LandFlagDrawn) && e.object) CnkModelCalcBounds(static_cast<KwModel*>(kwNodeConsoleModel(e.object)));
    }
}

// The counterpart for tables whose objects carry KwGcModel data; the cast is just as unchecked.
void LandTableCalcGcBounds(LandTable* table) {
    for (std::int32_t i = 0; table && table->entries && i < table->entryCount; ++i) {
        const LandEntry& e = table->entries[i];
        if ((e.flags & LandFlagDrawn) && e.object) GcModelCalcBounds(static_cast<KwGcModel*>(kwNodeConsoleModel(e.object)));
    }
}

// `limit` is compared with the squared distance: pass 10000 for a reach of 100. Without a view for
// the current screen the answer is 0.
int CameraDistCheck(const KwVector* point, float limit) {
    if (!point) return 0;
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const CameraView* view = screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    if (!view) return 0;
    const float dx = view->pos.x - point->x, dy = view->pos.y - point->y, dz = view->pos.z - point->z;
    return dx * dx + dy * dy + dz * dz <= limit ? 1 : 0;
}

// Recovers the angles of a rotation built as z, then x, then y. The matrix must be free of scale,
// because the x tilt takes the up axis as having length 1.
void CalcAngleFromMatrix(KwAngles* out) {
    if (!out) return;
    const KwMatrix m = *kwGetCurrentMatrix();
    // Where the matrix takes the up axis gives the tilts about z and x ...
    const KwVector up = {m.m[1], m.m[5], m.m[9]};
    const double k = kKwAnglePerRadian;
    const Angle z = static_cast<Angle>(std::atan2(-up.x, up.y) * k);
    // The max keeps rounding that lifts up.z just past 1 from giving the square root a negative
    // number.
    const Angle x = static_cast<Angle>(std::atan2(up.z, std::sqrt(std::max(0.0f, 1.0f - up.z * up.z))) * k);
    // ... and, with those undone, where it takes the forward axis gives the turn about y.
    KwMatrix n;
    kwInvertMatrix(&m, &n);
    kwRotateMatrixZ(&n, z);
    kwRotateMatrixX(&n, x);
    // By now n is the inverse of the y turn alone, hence the negative factor.
    const Angle y = static_cast<Angle>(std::atan2(n.m[2], n.m[10]) * -k);
    *out = {x, y, z};
}

// ---- Tinted and flat-coloured models ----------------------------------------------------------

namespace {

// One MiB, or 262144 words, shared by all the recolouring below and handed out by SharedScratch.
// Its content lasts only until the next user writes to it.
constexpr std::size_t SharedScratchBytes = 1u << 20;
alignas(16) std::uint32_t SharedScratchWords[SharedScratchBytes / 4];

constexpr std::uint32_t CnkKindColoured = 35;

// Each byte of an ARGB word times the same byte of an ARGB tint.
std::uint32_t TintWord(std::uint32_t c, std::uint32_t t) {
    std::uint32_t out = 0;
    // A product is at most 255 * 255 >> 8 = 254, so no byte carries into its neighbour. 0x80 times
    // 0x80 gives 0x40.
    for (int shift = 0; shift < 32; shift += 8) out |= TintByte((c >> shift) & 0xFF, (t >> shift) & 0xFF) << shift;
    return out;
}

// Vertices of the first block that fit both the model's measured list and the scratch.
std::uint32_t CnkVertexCount(const KwModel* model, std::uint32_t perVertex, std::uint32_t outPerVertex) {
    const std::uint32_t* v = model->vertexList;
    std::uint32_t count = v[1] >> 16;
    if (model->vertexWords) count = std::min(count, (model->vertexWords > 2 ? model->vertexWords - 2 : 0) / perVertex);
    // Three words are set aside for the two head words and the end word. At four words a vertex,
    // 262141 / 4 = 65535 fit, the most a 16-bit count can ask for.
    return std::min<std::uint32_t>(count, (SharedScratchBytes / 4 - 3) / outPerVertex);
}

} // namespace

std::uint32_t* SharedScratch() { return SharedScratchWords; }

// Expects vertices of four words, position then colour. The tinted list is left in the shared
// scratch, and the return value is 0 on every path.
int CnkVListTint(std::uint32_t tint, const KwModel* model) {
    if (!model || !model->vertexList) return 0;
    const std::uint32_t* in = model->vertexList;
    const std::uint32_t n = CnkVertexCount(model, 4, 4);
    std::uint32_t* out = SharedScratchWords;
    out[0] = in[0];
    out[1] = in[1];
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t* src = in + 2 + 4 * i;
        std::uint32_t* dst = out + 2 + 4 * i;
        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        dst[3] = TintWord(src[3], tint);
    }
    out[2 + 4 * n] = 0xFF;
    return 0;
}

void CnkModelDrawTint(std::uint32_t tint, KwModel* model) {
    if (!model || !model->vertexList) return;
    // White skips the copy, as TintByte would turn 255 into 254. Other vertex kinds have no colour
    // in the fourth word to tint, so they draw unchanged.
    if (tint == 0xFFFFFFFFu || (model->vertexList[0] & 0xFFFF) != CnkKindColoured) {
        kwDrawChunkModel(model);
        return;
    }
    CnkVListTint(tint, model);
    std::uint32_t* own = model->vertexList;
    const std::uint32_t words = model->vertexWords;
    model->vertexList = SharedScratchWords;
    // The measured length belongs to the model's own list, so it is cleared while the scratch list
    // stands in and put back afterwards.
    model->vertexWords = 0;
    kwDrawChunkModelCallback(model);
    model->vertexList = own;
    model->vertexWords = words;
}

// Expects vertices of six words and keeps the first three, the position, adding one colour for
// all. The result has the four-word coloured layout.
int CnkVListFlatColor(const KwModel* model, std::uint32_t colour) {
    if (!model || !model->vertexList) return 0;
    const std::uint32_t* in = model->vertexList;
    const std::uint32_t n = CnkVertexCount(model, 6, 4);
    std::uint32_t* out = SharedScratchWords;
    // The upper half holds the size in words after this one: the count word plus four per vertex,
    // so 33 for 8 vertices.
    out[0] = CnkKindColoured | ((4 * n + 1) << 16);
    out[1] = in[1];
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t* dst = out + 2 + 4 * i;
        std::memcpy(dst, in + 2 + 6 * i, 12);
        dst[3] = colour;
    }
    out[2 + 4 * n] = 0xFF;
    return 0;
}

void CnkModelDrawFlatColor(std::uint32_t colour, KwModel* model) {
    if (!model || !model->vertexList) return;
    CnkVListFlatColor(model, colour);
    std::uint32_t* own = model->vertexList;
    const std::uint32_t words = model->vertexWords;
    model->vertexList = SharedScratchWords;
    model->vertexWords = 0;
    // Culling needs its control flag and a positive radius; a model with radius 0 is drawn
    // regardless. The list is put back on both paths.
    const bool culled = (kwDrawControlFlags & 0x100) && model->radius > 0.0f && kwIsChunkModelOutsideView(model);
    if (!culled) {
        kwResetChunkDrawState();
        kwDrawChunkModelLists(model);
    }
    model->vertexList = own;
    model->vertexWords = words;
}

namespace {

// The built-in coloured marker (a small box), recoloured in place.
CnkColourModel CnkFixedModelData;

CnkColourModel& CnkFixedModelBuilt() {
    if (CnkFixedModelData.vertices.empty()) {
        std::vector<KwVector> corners;
        // The bits of i pick the signs of x, y and z: corner 5 is (1, -1, 1). In the index lists
        // below, the first runs round the four sides about the x axis and the other two cover the
        // ends at x = -1 and x = 1.
        for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
        CnkFixedModelData.Build(corners, 0xFFFFFFFFu, {{0, 1, 2, 3, 6, 7, 4, 5, 0, 1}, {2, 6, 0, 4}, {1, 5, 3, 7}}, 1.8f);
    }
    return CnkFixedModelData;
}

} // namespace

KwModel* CnkFixedModel() { return &CnkFixedModelBuilt().model; }

// All users share the one marker, so a colour stays until the next call and must be set before
// each draw that needs its own.
void CnkFixedModelSetColor(std::uint32_t colour) {
    CnkColourModel& d = CnkFixedModelBuilt();
    const std::uint32_t n = d.vertices[1] >> 16;
    for (std::uint32_t i = 0; i < n; ++i) d.vertices[2 + 4 * i + 3] = colour;
}

// Leaves the tinted colours in the shared scratch. A tint of 0x80FF4020 becomes 0xFF402080 to
// match the byte order of the array.
int GcColorArrayTint(std::uint32_t tint, std::uint32_t count, const std::uint32_t* colours) {
    if (!colours) return 0;
    // The colours are RGBA words: the tint's bytes in that order.
    const std::uint32_t rgba = (tint << 8) | (tint >> 24);
    count = std::min<std::uint32_t>(count, SharedScratchBytes / 4);
    for (std::uint32_t i = 0; i < count; ++i) SharedScratchWords[i] = TintWord(colours[i], rgba);
    return 0;
}

void GcModelDrawTint(KwGcModel* model, std::uint32_t tint) {
    if (!model || !model->attributes) return;
    // Without a stored entry count the walk stops at a fixed limit, should no end entry turn up.
    const std::uint32_t limit = model->attributeEntries ? model->attributeEntries : kKwGcAttrWalkLimit;
    for (std::uint32_t i = 0; i < limit && model->attributes[i].type != kKwGcAttrEnd; ++i) {
        KwGcVertexAttr& a = model->attributes[i];
        if (a.type != kKwGcAttrColour0 || (a.flags & 0xFF) != 0xA8 || !a.data) continue;
        std::uint32_t n = a.size ? a.size / 4 : a.count;
        if (a.count && a.count < n) n = a.count;
        GcColorArrayTint(tint, n, static_cast<const std::uint32_t*>(a.data));
        void* own = a.data;
        a.data = SharedScratchWords;
        EpDrawModel(model);
        a.data = own;
    }
}

// Alpha 0 draws nothing. The last argument is 1 for a partly transparent colour and 0 for a fully
// opaque one.
void ScreenFillColor(const std::uint32_t* colour) {
    if (!colour || (*colour >> 24) == 0) return;
    ScreenQuadFill(*colour, -0.5f, (*colour >> 24) != 0xFF ? 1 : 0);
}
