#pragma once
// Console-format (GC) models: vertex attribute arrays and two mesh lists,
// opaque and translucent, whose meshes carry typed parameter lists and console
// display lists. Each mesh's parameters become render state through a cache
// (a value only reaches the device when it differs from the cached one or its
// type is marked changed), then its display list is interpreted into the
// batch (KwDisplayList.h). Models are drawn one by one (kwDrawGcModel) or as
// object trees through a queue of ten models with their matrices
// (kwDrawGcObject, and the GC motion draws of src/Kwutil/KwGcMotion.h).
//
// The records are native: the data library holds them as they are (pointers
// at native size), and tools/gcmodel/GcModelBuild.h builds them for tests.
// Display lists keep the console byte stream (big-endian indices), which the
// display-list interpreter reads with its own bounds checks.
//
// Public for other subsystems: everything in this header. Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>

struct KwTexSurface;

// ---- Records ------------------------------------------------------------------------

// One vertex attribute array. A list of these ends with an entry whose type is 255.
// The arrays are in host order: positions and normals three floats, colours
// RGBA words, texture coordinates two s16 values. An array holds `count`
// elements and `size` bytes; readers take the smaller of the two when both
// are given (0 = not given).
struct KwGcVertexAttr {
    std::uint8_t type;       // 0 matrix index, 1 position, 2 normal, 3 colour 0, 4 colour 1, 5-12 texture coordinates 0-7
    std::uint8_t component;  // component format (not read by drawing)
    std::uint16_t count;     // elements
    std::uint32_t flags;     // bits 0-7 the format code (0x41, 0xA6, 0x38); kKwGcAttr* bits
    void* data;
    std::uint32_t size;      // bytes of data
};
inline constexpr std::uint8_t kKwGcAttrEnd = 255;
inline constexpr std::uint8_t kKwGcAttrPosition = 1;
inline constexpr std::uint8_t kKwGcAttrNormal = 2;
inline constexpr std::uint8_t kKwGcAttrColour0 = 3;
inline constexpr std::uint8_t kKwGcAttrTexCoord0 = 5;
inline constexpr std::uint32_t kKwGcAttrScanned = 1u << 8;      // the colours have been scanned
inline constexpr std::uint32_t kKwGcAttrTranslucent = 1u << 9;  // a colour has alpha below 255
// Entries an attribute list is read up to when the loader did not measure it
// (a list without its end entry stops here).
inline constexpr std::uint32_t kKwGcAttrWalkLimit = 16;

struct KwGcParam {
    std::uint32_t type;   // 0-10; others are ignored
    std::uint32_t value;
};
inline constexpr std::uint32_t kKwGcParamTypes = 11;

struct KwGcMesh {
    KwGcParam* params;
    std::uint32_t paramCount;
    std::uint8_t* displayList;
    std::uint32_t displayListSize;  // bytes
    // The display-list cache id (KwDisplayList.h); 0 until the first draw
    // registers one. kwReleaseGcModelLists drops the cached geometry.
    std::uint32_t displayListId = 0;
};

struct KwGcModel {
    KwGcVertexAttr* attributes;
    std::uint32_t second;         // not read by drawing
    KwGcMesh* opaqueMeshes;
    KwGcMesh* translucentMeshes;
    std::uint16_t opaqueCount;
    std::uint16_t translucentCount;
    KwVector centre;              // bounding sphere, model space
    float radius;                 // <= 0: never culled
    // Attribute entries up to and including the end entry as the loader
    // measured them (0 = not known: at most kKwGcAttrWalkLimit are read).
    std::uint32_t attributeEntries = 0;
};

// ---- Switches -------------------------------------------------------------------------

// Which mesh lists are drawn: bit 0 opaque, bit 1 translucent (3 at start).
inline constexpr std::uint32_t kKwGcPartsOpaque = 1u;
inline constexpr std::uint32_t kKwGcPartsTranslucent = 2u;
extern std::uint32_t kwGcDrawParts;

// Draw-control bits read here (kwDrawControlFlags, KwMisc.h).
inline constexpr std::uint32_t kKwDrawGlobalColour = 1u << 4;   // material colour = the global material colour
inline constexpr std::uint32_t kKwDrawAddColour = 1u << 5;      // global material colour added
inline constexpr std::uint32_t kKwDrawViewCulling = 1u << 8;
inline constexpr std::uint32_t kKwDrawGcHooks = 1u << 19;       // parameter hooks replace the device calls
inline constexpr std::uint32_t kKwDrawEnvBuilt = 1u << 20;      // environment matrix already built

// ---- Drawing ------------------------------------------------------------------------------

// Culls (draw-control bit 8, positive radius); else world matrix = top
// (code 0), environment matrix into code 42, parameter cache reset, mesh
// lists drawn. Returns 0, or 1 when culled.
int kwDrawGcModel(KwGcModel* model);
// Resets the parameter cache, walks the tree queueing each model with its
// matrices and draws the queue in groups of up to 10.
void kwDrawGcObject(KwObject* root);
// Vertex attributes, then the opaque meshes (parts bit 0), then the
// translucent ones (parts bit 1). Returns 0.
int kwDrawGcMeshLists(KwGcModel* model);
// 1 when the model's sphere, moved by the top matrix, lies outside the view.
int kwIsGcModelOutsideView(const KwGcModel* model);

// ---- Object trees -------------------------------------------------------------------------
using KwGcModelVisit = void (*)(KwGcModel* model);
// The object-tree walk of KwObjectTree.h with its own saved base matrix and a
// visit without result (so bit 8 never skips children). Returns 0, or -1
// after one diagnostic when a depth or visit limit stopped it.
int kwWalkGcObjectTree(KwObject* root, KwGcModelVisit visit);
// Copies the 3x3 part of the GC walk's saved base matrix into the top matrix.
void kwUseSavedBaseRotationGc();

// ---- The queue ------------------------------------------------------------------------------
inline constexpr std::uint32_t kKwGcQueueSize = 10;
// Appends the model with the top matrix as world matrix (code 3i) and its
// environment matrix; the tenth entry draws the queue at once.
void kwQueueGcModel(KwGcModel* model);
// Draws the first `count` queued models in queue order (each with its own
// world and environment matrix, through the queue's draw function), uploads
// world matrix code 0 again and empties the queue.
void kwFlushGcModelQueue(std::uint32_t count);
// Empties the queue without drawing.
void kwClearGcModelQueue();
std::uint32_t kwGcModelQueueCount();
// What the queue draws each model with (kwDrawGcMeshLists unless replaced;
// null restores it).
using KwGcModelDraw = int (*)(KwGcModel* model);
void kwSetGcQueueDrawFunction(KwGcModelDraw draw);

// ---- Parameters ---------------------------------------------------------------------------
// Every type's cached value to 0 and its forced-change mask to all ones,
// remembers the draw-control word and selects shader mode 1.
void kwResetGcParamCache();
// Applies the mesh's parameters: a handler runs only when its value changed
// or its type is marked changed. Types above 10 are ignored.
void kwApplyGcMeshParams(const KwGcMesh* mesh);
// Hands each attribute's array to the display-list interpreter and scans a
// colour-0 array's alpha once (bits 8 and 9 of its flags).
void kwSetGcVertexAttributes(KwGcVertexAttr* attributes, std::uint32_t entries);

// The state behind the cache, for the hook users and tests.
struct KwGcParamState {
    std::uint32_t values[kKwGcParamTypes];
    std::uint32_t forced[kKwGcParamTypes];   // forced-change masks
    std::uint32_t drawControl;               // the draw-control word at the last reset
    std::int32_t channelCounts[2];           // colour channels and coordinate sets last given to the hooks (-1 none)
    std::uint32_t colours[2];                // types 6 and 7, stored only
    bool translucentColours;                 // the last attribute list has translucent colour 0
};
const KwGcParamState& kwGcParamState();

// Replacement hooks of the lighting parameter (type 2) while draw-control bit
// 19 is set. Each receives its count plus the base that earlier hook users
// left in kwGcHookBase; a hook that is null leaves the device call in place.
struct KwGcParamHooks {
    void (*channels)(std::int32_t channelCount, std::uint32_t value);
    void (*texCoords)(std::int32_t coordCount);
    void (*stages)(std::int32_t stageCount);
};
extern KwGcParamHooks kwGcParamHooks;
struct KwGcHookBase {
    std::int32_t channels;
    std::int32_t texCoords;
    std::int32_t stages;
};
extern KwGcHookBase kwGcHookBase;

// Drops the cached display-list geometry of the model's meshes (call before
// the model's memory is freed or rewritten).
void kwReleaseGcModelLists(KwGcModel* model);

// What the GC draws did since the last kwResetGcDrawCounters, for tests and diagnostics.
struct KwGcDrawCounters {
    std::uint32_t handlerRuns[kKwGcParamTypes];
    std::uint32_t ignoredParams;   // types above 10
    std::uint32_t colourScans;
    std::uint32_t opaqueMeshes;
    std::uint32_t translucentMeshes;
    std::uint32_t alphaTestedMeshes;  // translucent meshes drawn alpha-tested
    std::uint32_t unendedAttributes;  // attribute lists cut off by the walk limit
};
KwGcDrawCounters& kwGcDrawCounters();
void kwResetGcDrawCounters();
