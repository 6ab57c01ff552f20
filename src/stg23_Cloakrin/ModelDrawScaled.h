#pragma once
// Stage model-draw helpers that objects of every stage use: scaled draws of
// chunk and console-format models, a scale of the current matrix alone, a turn
// of an (x, z) pair about the vertical axis, the camera's view below a level,
// and the darkening tint of a chunk model's vertex colours.
//
// The caller of a scaled draw has pushed the matrix stack and built the
// object's transform; the scale is multiplied into the current matrix and
// stays there until the caller pops. The bounding radius is scaled only for
// the draw's view culling and holds its stored value again on return.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel;
struct KwGcModel;

// Scales the current matrix by (factor, factor, factor) and draws the model
// with its radius times the factor.
void DrawChunkModelScaled(KwModel* model, float factor);
// Scales the current matrix by the vector and draws the model with its radius
// times the largest factor (y against x, then z against the larger, as signed
// values).
void DrawChunkModelScaledXYZ(KwModel* model, const KwVector* scale);
// The same two for console-format models.
void DrawGcModelScaled(KwGcModel* model, float factor);
void DrawGcModelScaledXYZ(KwGcModel* model, const KwVector* scale);
// Scales the current matrix by (factor, factor, factor); draws nothing and
// leaves the model as it was.
void MatrixScaleUniform(KwModel* model, float factor);
// out.x = x cos a + z sin a; out.z = z cos a - x sin a; out.y is not written.
void RotateXZByAngle(Angle a, float x, float z, KwVector* out);
// 1 when the camera of the screen being drawn hovers at most 3 units above the
// level and the lower edge of its view at depth 1 reaches below it.
int CameraNearPlaneBelowLevel(float level);
// The darkening tint of the scaffold fragments.
inline constexpr std::uint32_t CnkModelTint = 0xFF802838u;
// Multiplies every vertex colour of the model's single kind-35 vertex block by
// CnkModelTint, in place. A list that is not one such block closed by the end
// marker is left as it is (one diagnostic).
void CnkModelTintInPlace(KwModel* model);
