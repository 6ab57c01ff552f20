#pragma once
// The vertex deformer: every frame recomputes the vertex positions of a
// private copy of one chunk model (made by CreateVertexDeformer) from the
// source model by one of twenty effect kinds, and small vector helpers of
// the same family.
//
// Vertices are reached by walking the vertex chunks of each list with their
// own headers and sizes, bounded by the list's measured length: a model of
// several chunks is deformed vertex by vertex, never by reading over the
// headers of later chunks. The spring chain places vertices up to the height
// 10 (its last joint); higher vertices take the last joint.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMisc.h"

// One frame of the record's kind (kinds above 19 do nothing).
void UpdateVertexDeformer(VertexDeformerWork* work);

// A view of the vertex positions of one chunk vertex list: pointers to each
// vertex's three position floats, in list order.
struct KwDeformVertices {
    float** position = nullptr;
    int count = 0;
};
void DeformRoll(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy, float t);
void DeformRollSmoothed(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy, float t);
void DeformEaseToVertices(VertexDeformerWork* work, const KwDeformVertices& target, const KwDeformVertices& copy, float f);
void DeformSpringChain(VertexDeformerWork* work, const KwDeformVertices& source, const KwDeformVertices& copy, int mode);

// (b - a) . (c - a)
float DotProductAboutPoint(const KwVector* a, const KwVector* b, const KwVector* c);
// output = b - a
void SubtractVectors(KwVector* output, const KwVector* a, const KwVector* b);
// Pushes the stack when there is room and makes the top the identity; returns 1.
int PushIdentityMatrix();
// |a - b|, 0 for equal points.
float GetDistanceBetweenPoints(const KwVector* a, const KwVector* b);
