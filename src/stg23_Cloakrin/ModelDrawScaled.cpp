#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/Diagnostic.h"

#include <cmath>

namespace {

// The largest of three factors: y against x, then z against the larger.
float LargestFactor(const KwVector* scale) {
    const float larger = scale->y > scale->x ? scale->y : scale->x;
    return scale->z > larger ? scale->z : larger;
}

// Draws with the radius times the factor, then puts the stored radius back.
template <class Model, class Draw>
void DrawWithRadiusScaled(Model* model, float factor, Draw draw) {
    const float radius = model->radius;
    model->radius = radius * factor;
    draw(model);
    model->radius = radius;
}

void DrawChunk(KwModel* model) { kwDrawChunkModel(model); }
void DrawGc(KwGcModel* model) { kwDrawGcModel(model); }

// The kind of the vertex block of position and diffuse colour.
constexpr std::uint32_t CnkVertexColourKind = 35;
constexpr std::uint32_t CnkListEnd = 255;

} // namespace

void DrawChunkModelScaled(KwModel* model, float factor) {
    if (!model) return;
    kwScaleCurrentMatrix(factor, factor, factor);
    DrawWithRadiusScaled(model, factor, DrawChunk);
}

void DrawChunkModelScaledXYZ(KwModel* model, const KwVector* scale) {
    if (!model || !scale) return;
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    DrawWithRadiusScaled(model, LargestFactor(scale), DrawChunk);
}

void DrawGcModelScaled(KwGcModel* model, float factor) {
    if (!model) return;
    kwScaleCurrentMatrix(factor, factor, factor);
    DrawWithRadiusScaled(model, factor, DrawGc);
}

void DrawGcModelScaledXYZ(KwGcModel* model, const KwVector* scale) {
    if (!model || !scale) return;
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    DrawWithRadiusScaled(model, LargestFactor(scale), DrawGc);
}

void MatrixScaleUniform(KwModel*, float factor) { kwScaleCurrentMatrix(factor, factor, factor); }

void RotateXZByAngle(Angle a, float x, float z, KwVector* out) {
    if (!out) return;
    const float s = kwGetSine(a), c = kwGetCosine(a);
    out->x = x * c + z * s;
    out->z = z * c - x * s;
}

int CameraNearPlaneBelowLevel(float level) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return 0;
    if (level > view->pos.y) return 0;
    if (view->pos.y > level + 3.0f) return 0;
    // The bottom-centre point of the view plane at depth 1: half the console
    // screen's height over its focal length of half its width at 35 degrees.
    const float focal = static_cast<float>(320.0 / std::tan(0.61081183));
    const float d = static_cast<float>(240.0f / focal);
    const KwVector p = {0.0f, -d, -1.0f};
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    *m = kwIdentityMatrix();
    kwTranslateMatrix(m, view->pos.x, view->pos.y, view->pos.z);
    const Angle pitch = static_cast<Angle>(view->ang[0]);
    if (pitch != 0) kwRotateMatrixX(m, pitch);
    KwVector seen = {};
    kwTransformPoint(m, &seen, &p, 0);
    kwPopMatrixStack();
    return level > seen.y ? 1 : 0;
}

void CnkModelTintInPlace(KwModel* model) {
    if (!model) return;
    std::uint32_t* list = model->vertexList;
    // One kind-35 block of n entries of four words and the end marker after
    // them: checked before a single colour changes.
    const std::uint32_t n = list ? list[1] >> 16 : 0;
    const std::uint32_t end = 2 + 4 * n;
    const bool sized = model->vertexWords == 0 || end < model->vertexWords;
    if (!list || (list[0] & 0xFFu) != CnkVertexColourKind || !sized || list[end] != CnkListEnd) {
        RuntimeDiagnostic("A tinted model's vertex list is not one coloured block closed by its end; it is left as it is.\n");
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t& colour = list[2 + 4 * i + 3];
        // The tint's alpha is whole: the vertex keeps its own.
        colour = (ColorMul(CnkModelTint, colour) & 0x00FFFFFFu) | (colour & 0xFF000000u);
    }
}
