#pragma once
// Small helpers of the game's misc file that sit with the kw library:
// render-attribute masks, draw-control flags, a compact text formatter, the
// object-tree lister, the land sphere probe and the vertex-deformer record.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdarg>
#include <cstdint>

// ---- Constant attribute masks and draw-control flags ----------------------------
// Every chunk-model material attribute word is drawn as (word & and) | or.
extern std::uint32_t kwConstantAttrAndMask;
extern std::uint32_t kwConstantAttrOrMask;
// Switches of model drawing (bit 8 = view culling by bounding sphere, ...).
extern std::uint32_t kwDrawControlFlags;

void SaveConstantAttrMasks();
void RestoreConstantAttrMasks();
void AddConstantAttrMasks(std::uint32_t andBits, std::uint32_t orBits);
void SaveDrawControlFlags();
void RestoreDrawControlFlags();
void SetDrawControlFlags(std::uint32_t bits);
void ClearDrawControlFlags(std::uint32_t bits);
// The display-flag masks a module clears when it starts: 1 the AND mask,
// 2 the OR mask, 3 and 4 their backup pair, 5 the draw-control backup. The
// attribute masks are left so that they change nothing (AND all ones, OR none).
void ClearDisplayFlagMasks(int count);

// ---- Device status -----------------------------------------------------------------
extern std::uint32_t kwDeviceStatusWords[8];
extern std::uint32_t kwDeviceStatusPending;
// Clears the pending word, marks every status word 1; 1 when any held another value.
int CheckDeviceStatusChanged();

// Kept for the loaders that call it before reading a file; decoding needs no
// byte-swap pass, so it does nothing.
void kwResetSeenKeySet();

// ---- Object trees --------------------------------------------------------------------
// array[0] holds the root; the nodes are written depth first, child before
// sibling, from array[*index] on. Returns the number of nodes.
int ListObjectTree(KwObject** array, int* index);

// ---- Compact formatter ---------------------------------------------------------------
// Flags "-", "+", "0", a decimal width and one of d u x X c s; no precision and
// no floating point. Any other conversion consumes an argument and prints nothing.
// Returns the length written (the output is zero-terminated).
int FormatText(char* output, const char* format, std::va_list arguments);
int PrintText(char* output, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the digits of value backwards ending just before `end`; returns the first digit.
char* WriteDecimalBackward(char* end, std::uint32_t value);

// ---- Land sphere probe -----------------------------------------------------------------
// Nearest land contact of a sphere of `radius` at `position` moving by `motion`.
// Returns 0 (nothing written) without a hit, else bit 0 for a ground contact
// (normal against gravity within 60 degrees) and bit 1 for any other; on a hit
// position, motion and (when given) angles are rewritten. The land is the
// world's, so the world installs the probe (kwSetLandProbe); without one
// nothing is ever hit.
int ProbeLandSphere(KwVector* position, KwVector* motion, KwAngles* angles, float radius);
using KwLandProbe = int (*)(KwVector* position, KwVector* motion, KwAngles* angles, float radius);
void kwSetLandProbe(KwLandProbe probe);

// ---- Vertex deformer --------------------------------------------------------------------
struct VertexDeformerWork {
    std::uint8_t kind;
    std::uint8_t spare;
    std::int16_t vertexCount;
    float amplitude;
    std::int32_t frequency;
    std::int32_t phase;
    std::int32_t phaseStep;
    KwObject* source;
    KwObject* copy;
    KwObject* targetA;
    KwObject* targetB;
    float chainInput;
    KwVector anchorJoint;
    KwVector springJoints[11];
    KwVector springVelocities[11];
};

// Number of 32-bit words of a chunk vertex list up to and including its end
// marker, and the sum of its chunks' vertex counts.
std::uint32_t MeasureChunkVertexList(const std::uint32_t* list, std::uint32_t* vertexCount);
// A private copy of the object and its chunk model for software deformation.
VertexDeformerWork* CreateVertexDeformer(KwObject* object);
void FreeVertexDeformer(VertexDeformerWork* work);
