#pragma once
// Object trees of chunk models: the depth-first walk that places every node
// on the matrix stack and hands its model to a draw callback, the view test
// by bounding sphere, and the small matrix helpers the walk uses.
//
// The walk itself draws nothing: the callback does. kwDrawChunkObject walks
// with kwDrawChunkNodeCulled, which culls by bounding sphere and then draws
// the model's lists through kwDrawChunkModelLists (see the seam below).
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

// Draws one node's model; a nonzero result reports the model as culled
// (a node with flag bit 8 then skips its children).
using KwModelDrawFunction = int (*)(KwModel* model);

// Trees nested deeper than this stop the walk (with one diagnostic).
inline constexpr int kKwObjectTreeDepthLimit = 256;

// Walks the tree from `root`: each node, then its children, then its next
// sibling. Returns 0, or -1 after one diagnostic when a limit stopped it.
int kwWalkObjectTree(KwObject* root, KwModelDrawFunction draw);

// The base matrix that nodes with flag bit 11 save and nodes with bit 12 use.
const KwMatrix& kwGetChunkBaseMatrix();
// Copies the 3x3 part of the saved base matrix into the top matrix, keeping
// its translation.
void kwUseSavedBaseRotation();
// The rotation part of the current matrix replaced by the base's.
void kwUseBaseRotation(const KwMatrix& base);
// One node's place in its tree: saves the current matrix as `base` when the
// node asks (flag bit 11), then pushes the stack and applies the translation,
// rotation (angles, quaternion or the base's) and scale its flags leave on.
// True when it pushed (the caller pops after the node's children).
bool kwPushObjectNodeTransform(const KwObject* node, KwMatrix* base);
// top = top x rotation of the quaternion (x, y, z from `xyz`, w).
void kwRotateCurrentMatrixByQuaternion(const float* xyz, float w);

// kwTransformPoint (with translation) by `m`, or by the top matrix when null.
void kwTransformPointCurrent(const KwMatrix* m, KwVector* output, const KwVector* input);
// kwTransformVector by `m`, or by the top matrix when null.
void kwTransformVectorCurrent(const KwVector* input, KwVector* output, const KwMatrix* m);
// kwRotateCurrentMatrixByAngles with its arguments the other way round.
void kwRotateCurrentMatrixByAnglesFlagFirst(int flag, const KwAngles* angles);

// Colours: four floats (alpha first, then the channels for bytes 0, 1 and 2)
// clamped to 0..1 and written as truncate(x x 255) into an ARGB word's bytes
// (alpha in byte 3); and back, each byte / 255.
void kwColorFloatsToArgb(const float* colour, std::uint8_t* output);
void kwArgbToColorFloats(float* output, std::uint32_t argb);

// ---- View test ------------------------------------------------------------------------

// What the bounding-sphere test needs of the screen values and view limits:
// near and far clip distances (positive), the focal factors fx = distance x
// aspect X and fy = -(distance x aspect Y), and the screen-edge offsets from
// the screen centre.
struct KwChunkViewValues {
    float nearClip;
    float farClip;
    float focalX;
    float focalY;
    float right;
    float left;
    float bottom;
    float top;
};

// 1 when the sphere (centre in model space, moved by `m`) lies outside the
// view, else 0. Single precision; touching an edge counts as inside.
int kwIsSphereOutsideView(const KwMatrix* m, const KwVector* centre, float radius, const KwChunkViewValues& view);
// The same for a sphere in the top matrix's space, with the library's view values.
int kwIsSphereOutsideCurrentView(const KwVector* centre, float radius);
// The same for a model's sphere and the top matrix, with the library's view values.
int kwIsChunkModelOutsideView(const KwModel* model);

// Culls when draw-control bit 8 is set and the radius is positive: -1 for a
// culled model; else draws the lists (kwDrawChunkModelLists) and returns 0.
int kwDrawChunkNodeCulled(KwModel* model);
// Culls like kwDrawChunkNodeCulled; an unculled model gets a fresh chunk
// draw state and is drawn. The culling result (1 = culled) or the draw's (0).
int kwDrawChunkModelResetCulled(KwModel* model);
// Resets the chunk draw state once, then walks the tree with the culled node draw.
void kwDrawChunkObject(KwObject* root);
// The library's built-in default object: one node without a transform of its
// own (drawn at the current matrix) holding a white cube of half-edge 1, one
// untextured strip per face. Its lists are writable like any loaded model's.
KwObject* kwDefaultChunkObject();
// kwDrawChunkObject of the default object.
void kwDrawDefaultChunkObject();

// What the walk calls to draw (KwChunkDraw.cpp) and to cull (the screen values, src/Kwutil):
// Chunk-model drawing: loads the vertex list into the shared vertex buffer
// (kwLoadChunkVertices) and draws the polygon list into the primitive batch
// with the current matrix, keeping the stack balanced. While a texture is the
// render target (kwRenderToTexture) the to-texture variant runs: positions
// only (kwLoadChunkVerticesToTexture), the position-only layout, and one
// flush after the whole list.
int kwDrawChunkModelLists(KwModel* model);
// Resets the chunk draw state before a model or tree.
void kwResetChunkDrawState();
// The view values of the current screen.
void kwGetChunkViewValues(KwChunkViewValues* out);
