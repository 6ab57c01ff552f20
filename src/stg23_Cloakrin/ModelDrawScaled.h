#pragma once
// Stage 23's scaled draws of chunk models, which objects of every stage use.
// The caller has pushed the matrix stack and built the object's transform; the
// scale is multiplied into the current matrix and stays there until the
// caller pops. The bounding radius is scaled only for the draw's view culling
// and holds its stored value again on return.

struct KwModel;
struct KwVector;

// Scales the current matrix by (factor, factor, factor) and draws the model
// with its radius times the factor.
void DrawChunkModelScaled(KwModel* model, float factor);
// Scales the current matrix by the vector and draws the model with its radius
// times the largest factor (y against x, then z against the larger, as signed
// values).
void DrawChunkModelScaledXYZ(KwModel* model, const KwVector* scale);
