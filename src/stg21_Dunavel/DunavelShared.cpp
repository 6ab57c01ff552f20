// Stage 21's shared helpers: the turn, the tinted copy, the shake by distance
// and the two scaled draws.
#include "src/stg21_Dunavel/DunavelShared.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"

#include <algorithm>

namespace {

// The low half of a block's first word is its kind and the high half its size. The high half of
// the second word is the vertex count.
constexpr std::uint32_t CnkKindColoured = 35;
constexpr std::uint32_t CnkEndWord = 0xFF;

// The shared scratch block the tinted copies are drawn from.
std::uint32_t TintScratch[CnkVListTintWords];

} // namespace

// A quarter turn, a = 0x4000, takes (1, 0) to (0, -1). Either output pointer may be null, and that
// half is then dropped.
void Rotate2DByAngle(Angle a, float x, float z, float* outX, float* outZ) {
    const float s = kwGetSine(a), c = kwGetCosine(a);
    const float rx = x * c + z * s;
    const float rz = z * c - x * s;
    if (outX) *outX = rx;
    if (outZ) *outZ = rz;
}

int CnkVListTintCopy(const std::uint32_t* source, std::uint32_t* buffer, std::uint32_t tint) {
    if (!source || !buffer) return 0;
    const std::uint32_t size = source[0] >> 16;
    // Vertices take four words each after the two leading ones, so a box of 8 has its end word at
    // index 34. The room of 768 words allows 191 vertices at most. The count is tested against the
    // room before the end word is read, so a huge count cannot send that read far past the block.
    const std::uint32_t count = source[1] >> 16;
    // The block's own size word counts the words after the header word; the
    // copy needs the header, the vertices and the end word inside the room.
    if ((source[0] & 0xFFFF) != CnkKindColoured || size + 4 > CnkVListTintWords || 4 * count + 3 > CnkVListTintWords ||
        source[2 + 4 * count] != CnkEndWord) {
        RuntimeDiagnostic("Stage 21: a vertex block of kind %u, %u words, %u vertices does not fit the %u-word tint "
                          "copy; drawn plainly.\n",
                          static_cast<unsigned>(source[0] & 0xFFFF), static_cast<unsigned>(size),
                          static_cast<unsigned>(count), static_cast<unsigned>(CnkVListTintWords));
        return 0;
    }
    buffer[0] = source[0];
    buffer[1] = source[1];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* in = source + 2 + 4 * i;
        std::uint32_t* out = buffer + 2 + 4 * i;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = ColorMul(in[3], tint);
    }
    buffer[2 + 4 * count] = CnkEndWord;
    return 1;
}

void CnkModelDrawTintCopy(KwModel* model, std::uint32_t tint) {
    if (!model || !model->vertexList) return;
    std::uint32_t local[CnkVListTintWords];
    if (!CnkVListTintCopy(model->vertexList, local, tint)) {
        kwDrawChunkModel(model);
        return;
    }
    // The local copy dies when this function returns, so the model's own pointer and word count
    // must be put back before then.
    std::uint32_t* own = model->vertexList;
    const std::uint32_t words = model->vertexWords;
    model->vertexList = local;
    model->vertexWords = CnkVListTintWords;
    kwDrawChunkModelCallback(model);
    model->vertexList = own;
    model->vertexWords = words;
}

// At d = 40 and strength 2 this gives 0.05 and 4 (18 / 4 = 4.5, cut to a whole number). Beyond 180
// units the vibration value reaches 0. Small distances never divide, so d = 0 is fine.
void ShakeByDistanceValues(float d, float strength, float* outStrength, int* outVibration) {
    if (outStrength) *outStrength = d > 1.0f ? strength / d : strength;
    if (outVibration) *outVibration = d <= 10.0f ? 18 : static_cast<int>(18.0f / (d / 10.0f));
}

void ShakeByDistance(const KwVector* point, float strength) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!point || !p) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    float s = 0.0f;
    int n = 0;
    ShakeByDistanceValues(kwGetPointDistance(&at, point), strength, &s, &n);
    CameraBlock& camera = CameraBlocks[0];
    // An equal or weaker running shake is replaced and its timer starts again. When the stronger
    // one is kept, the pad request is skipped too.
    if (camera.shakeTimer >= 1 && camera.shakeAmplitude > s) return;
    camera.shakeAmplitude = s;
    camera.shakeMode = 1;
    camera.shakeTimer = 3;
    VibRequest(0, 1, 20, n);
}

void AshibaShadeDraw(const KwVector* scale) {
    KwModel* model = AshibaShadeModel();
    if (!model || !scale) return;
    const float radius = model->radius;
    model->radius = radius * std::max({scale->x, scale->y, scale->z});
    // The scale stays on the current matrix after the draw, so a caller that needs its own matrix
    // again must push it first.
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    kwDrawChunkModel(model);
    model->radius = radius;
}

void LightShaftDraw(float f) {
    KwModel* model = LightShaftModel();
    if (!model) return;
    const float radius = model->radius;
    model->radius = radius * f;
    kwScaleCurrentMatrix(f, f, f);
    // The kind is tested here first so that a block of another kind is drawn plainly without the
    // diagnostic the copy would print.
    if (model->vertexList && (model->vertexList[0] & 0xFFFF) == CnkKindColoured &&
        CnkVListTintCopy(model->vertexList, TintScratch, 0x28282828u)) {
        std::uint32_t* own = model->vertexList;
        const std::uint32_t words = model->vertexWords;
        model->vertexList = TintScratch;
        model->vertexWords = CnkVListTintWords;
        kwDrawChunkModelCallback(model);
        model->vertexList = own;
        model->vertexWords = words;
    } else {
        kwDrawChunkModel(model);
    }
    model->radius = radius;
}
