#pragma once
// Motion evaluation and motion drawing: the sampling context, key search and
// interpolation of every key kind, node evaluation, the tree walks that pose a
// model tree with one motion, a blend of two, or a shape motion that morphs
// chunk-model vertices, and camera motions.
//
// Game code may run its own tree walks: set kwCurrentMotionContext to
// kwMainMotionContext(), call kwPrepareMotion and then kwEvaluateMotionNode
// once per node in depth-first order.
//
// Every context knows how many node tables its motion holds (KwMotion's
// nodeCount, when the loader measured it): a walk that asks for more nodes
// than the motion has samples nothing for the extra nodes (they keep their
// own values) and reports it once per walk, instead of reading past the data.
// A node that has more tracks than its motion stores is never read either:
// the track index is checked against the track count.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwCamera.h"

#include <cstddef>
#include <cstdint>

struct KwMotionPair {
    KwMotion* first;
    KwMotion* second;
    float frameFirst;
    float frameSecond;
};

struct KwMotionContext;
using KwVectorInterpolator = void (*)(const void* keys, std::uint32_t count, float frame, float* out);
using KwAngleInterpolator = void (*)(const void* keys, std::uint32_t count, float frame, std::int32_t* out);
using KwTrackEvaluator = int (*)(void* out);

// The cursor through which a motion is sampled, node by node.
struct KwMotionContext {
    std::uint8_t* node;            // current node's key table
    std::size_t pointerBytes;      // pointer half of a node table
    std::size_t tableBytes;        // a whole node table
    void** keys;                   // current node's key-array pointers
    std::uint32_t* counts;         // current node's key counts
    float frame;
    std::uint32_t frameCount;
    std::uint32_t track;           // next track of the current node
    std::uint16_t typeBits;
    KwVectorInterpolator vectorInterpolator;
    KwAngleInterpolator angleInterpolator;
    KwAngleInterpolator singleAngleInterpolator;
    KwTrackEvaluator position;
    KwTrackEvaluator angles;       // null when the rotation is a quaternion track
    KwTrackEvaluator scale;
    KwTrackEvaluator quaternion;   // null unless the rotation is a quaternion track
    // Bounds: tracks per node, node tables behind the data (0 = not known),
    // tables consumed so far, and whether this walk already reported an overrun.
    std::uint32_t trackCount;
    std::uint32_t nodeLimit;
    std::uint32_t nodeIndex;
    bool overrunReported;
};

// ---- Library state -----------------------------------------------------------------
extern KwMotionContext* kwCurrentMotionContext;
extern KwMotionContext* kwCurrentShapeContext;
KwMotionContext* kwMainMotionContext();
KwMotionContext* kwSecondMotionContext();
KwMotionContext* kwFirstShapeContext();
KwMotionContext* kwSecondShapeContext();
extern float kwMotionBlendFactor;
extern float kwShapeBlendFactor;
using KwNodeHook = void (*)(KwObject* node);
extern KwModelDrawFunction kwCurrentModelDraw;
extern KwNodeHook kwNodeHook;
void kwSetNodeHook(KwNodeHook hook);

// The morph work buffer: the game allocates its 24,576 bytes at start and
// installs it here. A morphed list that does not fit gets a larger buffer of
// the list's own size (kept and reused), never a write past the end.
inline constexpr std::size_t kKwMorphBufferBytes = 24576;
void kwSetMorphBuffer(void* buffer, std::size_t bytes);
std::uint32_t* kwMorphBuffer();
std::size_t kwMorphBufferBytes();

// ---- Context and evaluation ----------------------------------------------------------
void kwSetMotionContext(const KwMotion* motion, float frame);
void kwPrepareMotion(const KwMotion* motion, float frame);
// Rotation form: 0 angles Z,Y,X; 1 angles Y,X,Z; 2 quaternion (real part first).
int kwEvaluateMotionNode(const KwObject* node, float* position, std::int32_t* angles, float* quaternion, float* scale);
int kwEvaluateMotionNodeAngles(const KwObject* node, float* position, std::int32_t* angles, float* scale);
int kwEvaluateBlendedMotionNode(const KwObject* node, float* position, float* scale, float* quaternion);
void kwApplyMotionNodeTransform(const KwObject* node);
void kwApplyBlendedMotionNodeTransform(const KwObject* node);
void kwSetShapeMotionContext(const KwMotion* shape, float frame);
void kwSetBlendedShapeMotionContext(const KwMotionPair* shapes, float blend);
void kwStepBlendedShapeMotionContext();

// Track evaluators of the current context: 1 when they wrote a value.
int kwEvaluateVectorTrack(void* out);
int kwEvaluateAngleTrack(void* out);
int kwEvaluateSingleAngleTrack(void* out);
int kwEvaluateQuaternionTrack(void* out);
int kwEvaluateNoTrack(void* out);

// ---- Key search and interpolation ------------------------------------------------------
struct KwMotionKeySearch {
    std::uint32_t first;   // index of the key at or before the frame
    std::uint32_t second;  // the following key (key 0 after the last)
    float fraction;
};
// Keys are records of `keySize` bytes starting with their u32 frame.
KwMotionKeySearch kwFindMotionKeys(const void* keys, std::size_t keySize, std::uint32_t count, float frame);
void kwInterpolateVectorKeysLinear(const void* keys, std::uint32_t count, float frame, float* out);
void kwInterpolateVectorKeysSpline(const void* keys, std::uint32_t count, float frame, float* out);
void kwInterpolateVectorKeysPlanar(const void* keys, std::uint32_t count, float frame, float* out);
void kwInterpolateAngleKeys(const void* keys, std::uint32_t count, float frame, std::int32_t* out);
void kwInterpolateSingleAngleKeys(const void* keys, std::uint32_t count, float frame, std::int32_t* out);
void kwInterpolateQuaternionKeys(const void* keys, std::uint32_t count, float frame, float* out);
// Quaternions real part first.
void kwBlendQuaternions(const float* first, const float* second, float t, float* out);

// ---- Quaternion helpers -----------------------------------------------------------------
void kwAnglesToQuaternion(const std::int32_t* angles, float* quaternion);
void kwAnglesToQuaternionYXZ(const std::int32_t* angles, float* quaternion);
void kwRotateCurrentMatrixByMotionQuaternion(const float* quaternion);

// ---- Drawing ----------------------------------------------------------------------------
// The chunk-model draw of a posed node: culled by its sphere, else the model's
// lists drawn with the identity world (the vertices are transformed here).
int kwDrawChunkModelCallback(KwModel* model);
void kwDrawMotion(const KwMotion* motion, KwObject* object, float frame);
void kwDrawMotionUnculled(KwObject* object, const KwMotion* motion, float frame);
void kwDrawMotionObjectTree(KwObject* object);
void kwDrawBlendedMotion(const KwMotionPair* pair, KwObject* object, float blend, KwModelDrawFunction draw);
void kwDrawBlendedChunkMotion(const KwMotionPair* pair, KwObject* object, float blend);
void kwDrawBlendedMotionObjectTree(KwObject* object);
void kwDrawShapeMotion(const KwMotion* motion, KwObject* object, const KwMotion* shape, float frame,
                       KwModelDrawFunction draw, int swapKeys);
void kwDrawChunkShapeMotion(const KwMotion* motion, KwObject* object, const KwMotion* shape, float frame);
void kwDrawShapeMotionObjectTree(KwObject* object, int swapKeys);
void kwDrawBlendedShapeMotion(const KwMotionPair* pair, KwObject* object, const KwMotionPair* shapes, float blend,
                              KwModelDrawFunction draw, int swapKeys);

// The morphed vertex list of `model` for the current shape node (advances the
// shape context's track index): null without a vertex list, the model's own
// list without shape tracks, else the morph buffer.
std::uint32_t* kwMorphModelVertices(const KwModel* model, int swapKeys);
std::uint32_t* kwMorphBlendedModelVertices(const KwModel* model, int swapKeys);

// ---- Camera motions ----------------------------------------------------------------------
void kwEvaluateCameraMotion(const KwMotion* motion, float frame, float* position, float* direction,
                            std::int32_t* roll, std::int32_t* viewAngle, const KwCamera* defaults);
// Poses the view by a camera motion; the given camera is kept (kwKeptCamera)
// for the cut-scene player.
void kwSetViewFromCameraMotion(const KwCamera* camera, const KwMotion* motion, float frame);

// Diagnostics reported by the motion walks (overruns, oversize morphs).
std::uint32_t kwMotionDiagnosticCount();
