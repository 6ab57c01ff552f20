#pragma once
// The object framework's drawing core and common objects, for stage modules,
// bosses, enemies and effects: the depth-sorted draw queue "epTaskExec", the
// sprite and colour helpers, the particle core, the ring sparkles, the common
// drawing helpers, and the rings with their scattered rings.
//
// ObjectFrameworkConnect (program start) gives the task system the draw queue
// for its sorted pass. Main thread only.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

struct KwTexList;
struct LandTable;

void ObjectFrameworkConnect();

// ---- Depth-sorted draw queue ---------------------------------------------------------------

// One queued draw: farther (smaller key) first.
struct DrawQueueEntry {
    float key;               // view z of the centre minus the radius
    union {
        TaskFunc function;   // task entries: called with the task (null = its sorted display)
        KwGcModel* model;    // model entries
    } draw;
    Task* task;              // task entries (may be null for a draw function); null for model entries
    KwMatrix matrix;         // the matrix at queue time (model entries, kept-matrix task entries)
    KwTexList* texList;      // the texture list current at queue time
    std::uint32_t colour;    // model entries: ARGB multiplier (0xFFFFFFFF none); task entries: 1 = matrix kept
    std::int16_t du, dv;     // model entries: first texture coordinate offsets
    std::uint32_t flags;     // EpEntry... bits
};
inline constexpr std::uint32_t EpEntryFogOff = 0x1;
inline constexpr std::uint32_t EpEntryPointLit = 0x2;
// A task or draw-function entry (its draw function may be given without a task).
inline constexpr std::uint32_t EpEntryFunction = 0x4;

// The land record of one queued land entry (EpLandTableSet).
struct EpLandRecord {
    KwMatrix matrix;         // the root node's translation, rotations and scale
    KwObject* object;
    KwVector centre;
    float radius;
    std::uint32_t blockBits;
    std::uint32_t flags;
    float topY, bottomY;     // world y range of the model's float positions (0 without)
};

inline constexpr std::uint32_t EpScratchRingSize = 49152;

// The queue task, or null.
extern Task* EpTask;
// When set, queued land entries pick point lights by height band (stages set it
// right after EpLandTableSet).
extern std::int32_t EpBandLight;
// How far above a queued land entry's lowest point its band of point lights
// begins (150 unless a stage lowers it for its start).
inline constexpr float EpBandLightRaiseDefault = 150.0f;
extern float EpBandLightRaise;

Task* EpTaskCreate(std::int32_t capacity, LandTable* queuedLand);
void EpLandTableSet(std::int32_t capacity, LandTable* table);
void EpQueueAlloc(std::int32_t capacity);
void EpQueueFree();
void EpTaskDestruct(Task* task);
void EpTaskDisplay(Task* task);
// Entries queued now, and the capacity (0 = no queue: everything draws at once).
std::int32_t EpQueueCount();
std::int32_t EpQueueCapacity();
const DrawQueueEntry* EpQueueEntryAt(std::int32_t i);
// The queued land records (null without) and their count.
const EpLandRecord* EpLandRecords(std::int32_t* count);

void EpQueueTask(Task* task, float radius);
void EpQueueTaskDrawFunc(Task* task, const KwVector* position, TaskFunc draw, float radius);
void EpQueueDrawFunc(const KwVector* position, Task* task, TaskFunc draw, float radius);
void EpQueueDrawFuncAtMatrix(Task* task, TaskFunc draw, float radius);
void EpDrawModel(KwGcModel* model);
void EpDrawModelUV(KwGcModel* model, std::int16_t du, std::int16_t dv);
void EpDrawModelColor(KwGcModel* model, std::uint32_t colour);
void EpDrawObject(KwObject* object);
void EpDrawObjectUV(KwObject* object, std::int16_t du, std::int16_t dv);
void EpQueueDraw();
void EpLandDrawScrollV(LandTable* table, std::int16_t dv);

// A console model drawn from temporary copies of its vertex colours multiplied
// by an ARGB colour, or of its first texture coordinates moved by (du, dv). The
// copies live in the queue's scratch ring; an attribute that finds no room there
// is drawn unmodified (returns the number of such attributes).
int GcModelDrawColorMul(KwGcModel* model, std::uint32_t colour);
int GcModelDrawUVOffset(KwGcModel* model, std::int16_t du, std::int16_t dv);
// The scratch ring's memory (null without a queue).
const std::uint8_t* EpScratchRingData();

// ---- Sprites, screen quads, colours -------------------------------------------------------------

inline constexpr std::uint32_t SpriteFlipU = 0x10;
inline constexpr std::uint32_t SpriteFlipV = 0x20;
inline constexpr std::uint32_t SpriteBottomAnchor = 0x40;

struct Quad2DRecord {
    const float* positions;        // four (x, y)
    const std::uint32_t* colours;  // four ARGB
    const std::int16_t* uv;        // four (u, v), or null: untextured
};
inline constexpr std::uint32_t Quad2DTextured = 0x80000000u;
inline constexpr std::uint32_t Quad2DTranslucent = 0x40u;

// Set by the one stage module that draws its sprites with the other shader set.
extern std::uint8_t SpriteAltShader;

void SpriteRenderStateSet(int translucent);
void SpriteBillboardDraw(const KwVector* centre, float depthOffset, float halfWidth, float halfHeight, Angle roll,
                         std::uint32_t colour, std::uint32_t flags);
// A run of billboards under one texture and render state, drawn together at
// the flush (or every 1024): add them as SpriteBillboardDraw would draw them, and
// flush before the texture or the state changes.
void SpriteBillboardRunAdd(const KwVector* centre, float depthOffset, float halfWidth, float halfHeight, Angle roll,
                           std::uint32_t colour, std::uint32_t flags);
void SpriteBillboardRunFlush();
void SpriteDrawTex(std::int32_t texture, const KwVector* centre, Angle roll, float halfWidth, float halfHeight,
                   std::uint32_t colour, std::uint32_t flags, float depthOffset);
void SpriteChainDraw(const KwVector* points, int count, float depthOffset, float halfWidth, float halfHeight,
                     std::uint32_t colour);
void SpriteChainDrawRotated(const KwVector* points, int count, float depthOffset, float halfWidth, float halfHeight,
                            Angle roll);
void Quad2DDraw(const Quad2DRecord* record, float depth, std::uint32_t flags);
std::uint32_t ColorLerp(std::uint32_t a, std::uint32_t b, float t);
std::uint32_t ColorMul(std::uint32_t a, std::uint32_t b);

// ---- Particle core ------------------------------------------------------------------------------

struct Particle;
struct ParticleKind;
using ParticleUpdate = std::int32_t (*)(ParticleKind* kind, Particle* particle);

struct ParticleTemplate {
    Angle angle;
    float size;
    KwVector position;
    std::uint32_t colour;
    float frame;
    Angle angle2;
    KwVector velocity;
    Angle rollSpeed;
    Particle* next;
    std::uint32_t flags;
    float offset;
};

struct Particle {
    Angle angle;
    float size;
    KwVector position;
    std::uint32_t colour;
    float frame;             // texture = truncate(frame); negative = dead
    Angle angle2;
    KwVector velocity;
    Angle rollSpeed;
    Particle* next;          // next of the same kind
    std::uint32_t flags;     // ParticleBornFrozen
    float offset;            // depth offset with ParticleModeOffset
    Particle* poolLink;
};
inline constexpr std::uint32_t ParticleBornFrozen = 0x1;

struct ParticleKind {
    std::uint32_t mode;      // ParticleMode... bits, sprite flags in bits 4-6
    KwTexList* texList;
    std::uint32_t initialFrame;
    std::uint32_t frameCount;
    float frameStep;
    float damping;
    float verticalAccel;
    float sizeGrowth;
    ParticleUpdate update;
    float range;
    const ParticleTemplate* particleTemplate;  // null: the default
    std::uint32_t reserved;
    Particle* particles;
    ParticleKind* next;
};
inline constexpr std::uint32_t ParticleModeAdditive = 1;
inline constexpr std::uint32_t ParticleModeAlpha = 2;
inline constexpr std::uint32_t ParticleModeOpaque = 0x8;
inline constexpr std::uint32_t ParticleModeOffset = 0x100;
inline constexpr int ParticlePoolSize = 512;

extern Task* ParticleTask;

void ParticleCoreCreate();
void ParticleCoreTask(Task* task);
void ParticleCoreDelete();
void ParticleCoreDestruct(Task* task);
Particle* ParticleSpawn(ParticleKind* kind);
void ParticleFreeAll();
void ParticlePoolInit();
void ParticlePoolFree();
void ParticleUpdateAll(Task* task);
void ParticleDrawAll(Task* task);
// Live particles now (pool and heap), and how many of them came from the heap.
int ParticleLiveCount();
int ParticleHeapCount();
// The kinds with live particles, most recently started first.
ParticleKind* ParticleActiveKinds();
// One update of a particle's plain motion by its kind: roll, growth, the move,
// damping (and the kind's vertical pull), the frame step.
void ParticleMoveStep(const ParticleKind* kind, Particle* particle);

// ---- Ring sparkles ----------------------------------------------------------------------------
// The sparkle frames (eight textures), pointed at its list by RingTexGroup.
extern KwTexList* RingSparkleTexList;
extern ParticleKind RingSparkleSlow;
extern ParticleKind RingSparkleFast;
std::int32_t RingPtclUpdate(ParticleKind* kind, Particle* particle);
Particle* RingPtclCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* RingPtclCreateFast(const KwVector* position, const KwVector* velocity, float size);
void RingGetSparkle(Task* task);

// ---- Common drawing helpers ----------------------------------------------------------------------
std::uint32_t TintByte(std::uint32_t c, std::uint32_t t);  // (c x t) >> 8
float BlinkFadeRatio(std::uint32_t period, std::uint32_t ramp, std::uint32_t hold);
std::uint32_t BlinkGreyColor();
// The 1 MiB scratch the tint helpers build their temporary vertex data in.
std::uint32_t* SharedScratch();
// A chunk model's first vertex block (kind 35: position and ARGB colour) copied
// to the scratch with each colour tinted, (c x t) >> 8 per byte; drawn tinted
// (tint 0xFFFFFFFF, or another kind of block: drawn plainly). The flat forms
// turn a position-and-normal block into one colour.
int CnkVListTint(std::uint32_t tint, const KwModel* model);
void CnkModelDrawTint(std::uint32_t tint, KwModel* model);
int CnkVListFlatColor(const KwModel* model, std::uint32_t colour);
void CnkModelDrawFlatColor(std::uint32_t colour, KwModel* model);
// The built-in coloured marker model, and one ARGB colour written into every
// vertex of it.
KwModel* CnkFixedModel();
void CnkFixedModelSetColor(std::uint32_t colour);
// RGBA colours tinted by an ARGB tint into the scratch; a console model's
// opaque meshes drawn with its RGBA colour attributes tinted.
int GcColorArrayTint(std::uint32_t tint, std::uint32_t count, const std::uint32_t* colours);
void GcModelDrawTint(KwGcModel* model, std::uint32_t tint);
// The whole screen in one ARGB colour at depth 0.5 (nothing for alpha 0;
// opaque for alpha 255).
void ScreenFillColor(const std::uint32_t* colour);
// A square render target and the matrix that maps world points to its texture
// coordinates; from `light` on it is what a projected point light takes as its picture.
namespace Runix::RenderCore {
class Texture;
}
struct TopViewTexture {
    KwMatrix projection;
    struct {
        Runix::RenderCore::Texture* texture;
        std::uint32_t words[6];   // 0, 0, 1, 1, 0, 0xFFFFFFFF
        std::uint32_t spare;
    } light;
    std::uint32_t size;           // side in pixels
    Runix::RenderCore::Texture* target;
};
void TopViewTexCreate(TopViewTexture* record, std::uint32_t size);
// Draws that follow go into the record's texture, seen from straight above the
// point over a square of half size h; the texture scale s and offset o shape
// the record's projection. The end goes back to the screen.
void TopViewTexRenderBegin(TopViewTexture* record, float h, float s, float o, const KwVector* point);
void TopViewTexRenderEnd();
// Gives the record's render target back (the owner's destructor); the record is
// empty afterwards and may be released again.
void TopViewTexRelease(TopViewTexture* record);
// The common ground blob at the current matrix, scaled to 2 x 2 in its x-z plane.
void MarukageDraw();
extern KwGcModel* MarukageModel;
int CalcScreenPos(const KwVector* point, KwVector* out);
int ViewDepthGet(const KwVector* point, float a, float* depth);
int ViewDepthInRange(const KwVector* point, float a, float b);
// Angles about x, y and z that reproduce the current matrix's rotation
// (turned about z, then x, then y).
void CalcAngleFromMatrix(KwAngles* out);
// 1 when the camera of the screen being drawn is within sqrt(limit) of the point.
int CameraDistCheck(const KwVector* point, float limit);
// The bounding sphere from the vertex positions (centre of their box, radius
// to the farthest plus 0.5): a chunk model's first vertex block, or a console
// model whose first attribute holds float positions (others stay unchanged).
void CnkModelCalcBounds(KwModel* model);
void GcModelCalcBounds(KwGcModel* model);
// The same for the model of every drawn entry of a land table.
void LandTableCalcCnkBounds(LandTable* table);
void LandTableCalcGcBounds(LandTable* table);

// ---- What the sunglasses show ---------------------------------------------------------------------
// Whether player p wears the treasure hunter's sunglasses, and whether the
// screen being drawn belongs to a player who does.
bool SunglassesWorn(int player);
bool SunglassesOnScreen();
// The first of players 0 and 1 wearing the sunglasses whose body centre (the
// first collision shape) lies within `reach` of the point, or -1.
int SunglassesToucher(const KwVector& at, float reach);

// ---- Rings ---------------------------------------------------------------------------------------

// A ring's record, in its task's third work slot.
struct RingRecord {
    std::uint32_t spare;
    float spin;                     // degrees (scattered rings)
    float restHeight;               // the floor when a scattered ring came to rest
    std::int32_t createdInTimeStop; // the time stop at a scattered ring's creation
    std::uint32_t flags;            // bit 0: no ground
};

// One drawn ring in the ring model task's list (the object's sibling is the link).
struct RingModelEntry {
    KwObject object;                // model null: dead; flag bit 3: hidden
    Angle blobRotation[3];
    float blobHeight;               // -1,000,000 or 1,000,000: no blob
};

// The ring models (near, middle, far), built once as program data, and the
// ring as a chunk model (the sunglasses ring and `RingDraw`).
extern KwGcModel* RingModels[3];
extern KwModel* RingChunkModel;
extern KwTexList* RingTexList;
extern KwTexList* RingBlobTexList;
extern Task* RingModelTask;
// The common object textures "objtex_common" as a stage's archive list loads
// them (named after the archive's textures, in its order), and the rings'
// lists (ring, ground blob, sparkle frames) as the object texture-list group
// that the stage's load links to it and its release empties. RingTexGroup also
// points RingTexList, RingBlobTexList and RingSparkleTexList at those lists.
struct TexList;
extern TexList ObjectCommonTexList;
TexList* const* RingTexGroup();
// Set while the stage's lamps want objects drawn without fog.
extern std::uint8_t LampNoFog;
// The same flag under the stage frame's name: a stage that wants the common
// objects drawn without fog sets it at its start and clears it at its end.
inline std::uint8_t& ObjectsFogOffFlag = LampNoFog;
void RingModelsBuild();
RingModelEntry* RingModelList();

// A ring group's slot of one ring: state bit 1 the ring was collected, bit 0
// it ended uncollected; the live ring task or null. A grouped ring (created
// in mode 2) keeps a pointer to its slot in its second work record, viewed as
// RingGroupLink; placed rings have no such record.
struct RingGroupSlot {
    std::uint32_t state;
    Task* ring;
};
struct RingGroupLink {
    RingGroupSlot* slot;
};
// Gives a ring a group made its link record, pointing at the slot; false when
// the record cannot be had.
bool RingLinkToGroup(Task* ring, RingGroupSlot* slot);
// The group lets go of its ring: the ring forgets its slot.
void RingUnlinkFromGroup(Task* ring);

void Ring(Task* task);
int RingMagnetMove(Task* task);
void RingDestruct(Task* task);
RingModelEntry* RingModelEntryAlloc();
void RingModelTaskCreate();
void RingModelExec(Task* task);
void RingModelDisplay(Task* task);
void RingModelBlobDisplay(Task* task);
void RingModelDestruct(Task* task);
// One ring (the chunk model) at the current matrix with the ring textures; an
// enemy that carries a ring draws it so.
void RingDraw();

// "SG_RING" / "SGRING": the sunglasses ring, seen and collected only by
// players wearing the sunglasses (within 14 of the body centre).
void SgRingExec(Task* task);
void SgRingDisplay(Task* task);
void SgRingBlobDraw(Task* task, float height);

// Scattered rings: the stage hook table's slot 0 (a hurt player without a shield).
void TobitiriCreate(int player);
void Tobitiri(Task* task);
int GravityAxisOf(const KwVector* g);
