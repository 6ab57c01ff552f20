#pragma once
// The pet on screen: its private, editable body (a tree of shape nodes blended
// from the body trees of the data library and made soft every frame), its part
// and attachment slots, its colours, its face and head mark, and the garden's
// own model drawer that draws it and the garden's objects. Lumo.h includes
// this header; the records here live inside PetWork.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/main_gc/DataRecords.h"

#include <cstddef>
#include <cstdint>

struct PetWork;
struct Task;
struct KwTexList;

// ---- Body shape -------------------------------------------------------------------------------

inline constexpr int ShapeNodeCount = 40, ShapeModelLimit = 20, ShapeVariantCount = 6;
// Entries of the body tree table "AL_RootObject": (type - 2) x 6 + variant for
// the types up to 25.
inline constexpr int ShapeTableEntries = (25 - 2) * 6 + 6;

struct VertexSpring {
    float velocity[3];
    float weight, returnGain, damping;
};

struct ShapeNodeParam {
    float c[4];
    float one, half;
    float threshold, base, slope;
    float reference[3];
};
extern const ShapeNodeParam AL_ShapeNodeParams[ShapeModelLimit];

// A private copy of a chunk model. It starts with the KwModel the drawers read;
// the four saved texture ids make it a model AL_SetModelTexId may rewrite.
struct ShapeModel {
    KwModel model;
    std::int16_t savedTex[4];
    std::uint32_t polygonUnits; // end marker included
    std::uint32_t vertexCount;
    float* vertexData;          // 6 floats a vertex (position, normal), inside the vertex list
    float* savedPositions;      // vertexCount x 3
    float* savedNormals;        // vertexCount x 3
    VertexSpring* springs;
};

struct ShapeNode {
    std::uint32_t flags; // the KwObject flag bits
    ShapeModel* model;
    KwVector position;
    Angle angles[3];
    KwVector scale;
    ShapeNode* child;
    ShapeNode* sibling;
    ShapeNode* parent;
    KwVector referenceOffset, restPosition;
    KwVector springVelocity;
    float springGains[3]; // pull, return, damping
    std::uint32_t vertexSpringOff, springOn;
    KwObject* partModel;
    KwObject* attached;
    KwTexList* attachedTexList;
    float fade;
    std::uint32_t attachRequest, attachOffsetOn;
    KwVector attachOffset;
    Angle attachAngles[3];
    KwMatrix world; // the node's world matrix of the last update
    const ShapeNodeParam* param;
};

// A hand-held model: grows in while its target is 1, shrinks out at 0.
struct PetHeldModel {
    KwObject* object;
    KwTexList* texList;
    float scale, target;
};

// A pet motion is a KwMotion whose node data is one PetMotionNode per body
// node in pre-order (src/main_gc/DataRecords.h): position and angle keys,
// the walk bounded by their counts and by the motion's node count.
// The motions the body walk poses the body with (the motion controller of the
// pet's behaviours fills it; flag bit 1 blends in the second motion).
struct PetMotionState {
    const KwMotion* motion;
    float frame;
    const KwMotion* second;
    float secondFrame;
    float blend;
    std::uint32_t flags;
};

inline constexpr std::uint16_t ShapeFlagStale = 0x2, ShapeFlagSurface150 = 0x8;
inline constexpr std::uint32_t PetFlagSoftBody = 0x20, PetFlagDraw = 0x200, PetFlagHandA = 0x400,
                               PetFlagHandB = 0x800, PetFlagOnScreen = 0x1000, PetFlagMark = 0x100000;

struct PetShapeBlock {
    ShapeNode* root;
    ShapeNode* nodes[ShapeNodeCount];
    KwObject** variants[3];  // the table's nodes: own type, first and second alternative child set, 6 x 40 each
    std::uint16_t flags;
    PetHeldModel held[2];
    std::uint16_t* palette;  // the 48-colour palette block
    std::uint8_t paletteSlot;
    std::uint16_t status;    // bit 15 lowers the whole pet by 1.0
    Angle pitch;
    PetMotionState motion;
};

// Points of the body the walk records in world space.
struct PetBodyPoints {
    float body[3];
    float hand[2][3];
    float headTop[3], headUp[3];
    float side[2][3], sideDir[2][3];
    float front[3], frontDir[3];
    float mark[3];
    Angle markPhase;
};

// ---- Face and head mark ------------------------------------------------------------------------

struct PetFaceBlock {
    std::int32_t eyeTimer;
    std::int16_t family, eye, defaultEye;
    std::int32_t mouthTimer;
    std::int16_t mouth, defaultMouth;
    float eyeOffset[2], eyeScale[2];
    ShapeNode* eyeNodes[2];
    ShapeNode* mouthNode;
    std::int32_t blinkState, blinkWait, blinkSpare, blinkSuspended;
    Angle lid, lidTarget, roll, rollTarget, closing;
};

struct PetMarkSprite {
    std::uint16_t phase, number, frames;
    float offset[3]; // x, rise or height, z
    float position[3], velocity[3];
    float scale[2];
    float extra;
};
struct PetMarkBlock {
    std::int16_t kind, pendingKind;
    std::int32_t framesLeft, pendingFrames;
    Angle spin, second;
    std::uint16_t ballFrame, ballDivider;
    Angle wobble;
    float head[3];
    PetMarkSprite icon, ball;
    std::uint32_t ballColour; // ARGB of the head ball
};

// ---- Services -----------------------------------------------------------------------------------

// Body shape.
int AL_ShapeInit(Task* task);
void AL_ShapeExec(Task* task);
void AL_ShapeFree(Task* task);
// The same on the pet's work itself: the destructor's form, which runs when
// the task no longer answers as a pet.
void AL_ShapeFreeWork(PetWork* pet);
int AL_ShapeChangeType(Task* task, int type);
void AL_ShapeMorph(Task* task);
void AL_ShapeRestoreVertices(Task* task, ShapeNode* node);
// Checks a body tree table: every entry 40 nodes, at most 20 models, a leading
// code-41 vertex chunk, and each node's vertex count equal across the entries.
// False with the reason.
bool AL_ShapeTableCheck(KwObject* const* table, int entries, const char** why);
// The body tree table the shapes are built from (null: the data library's).
void AL_ShapeTableSet(KwObject* const* table);
// Soft body and motion.
void AL_ShapeMotionExec(Task* task);
void AL_ShapeCalcMatrices(Task* task);
void AL_ShapeSetSprings(Task* task);
void AL_ShapeLatchMotion(Task* task);
void AL_ShapeNodeMotion(ShapeNode* node);
// The key pair of a frame in `count` keys, bounded (key search of the walk).
std::uint32_t AL_ShapeFindKey(const PetPositionKey* keys, std::uint32_t count, float frame);
// The built-in idle motion that poses a body whose behaviours set none.
const KwMotion* AL_IdleMotion();
// The body's motions taken from the pet's main motion controller (rows whose
// motion has no node entries leave the idle motion playing).
void AL_MotionPoseFromCtrl(PetWork* pet);

// Parts, attachments and holding.
void AL_PartSet(Task* task, int slot, int id);
// Whether an animal kind has a part for a slot's nodes (the child table for type 2).
int AL_PartHasPiece(int type, int kind, int slot);
void AL_PartsApply(Task* task);
void AL_PartsClear(Task* task);
struct AL_AttachDesc {
    KwObject* model;
    KwTexList* texList;
    float offset[3];
    Angle angles[3];
};
void AL_AttachModel(Task* task, KwObject* object, int node);
void AL_AttachModelEx(Task* task, const AL_AttachDesc* desc, int node);
void AL_AttachClearRequests(ShapeNode* root);
void AL_AttachClearAll(ShapeNode* root);
int AL_HoldObject(Task* object, Task* pet);
int AL_HoldPoint(Task* pet);
int ALO_FollowHolder(Task* object);
// The part models of an id and piece (child table for type 2).
KwObject* AL_PartModel(int type, int id, int piece);

// Colours, texture ids, object copies and texture scrolling.
extern const std::uint32_t AL_BodyColors[28];
void AL_SetBodyColor(Task* task, int index);
void AL_ShapeReapplyColor(Task* task);
void AL_SetModelTexId(ShapeModel* model, int id);
void AL_RestoreModelTexId(ShapeModel* model, int first, int second);
KwObject* AL_CopyObject(const KwObject* object);
void AL_FreeObjectCopy(KwObject* copy);
struct AL_ScrollRecord {
    const KwObject* source;
    KwObject* copy;
    float u, v, uSpeed, vSpeed;
};
// The offsets' step: u, v += speeds and kept in [0, 256].
float AL_ScrollWrap(float value);
void AL_ScrollChunkUV(AL_ScrollRecord* record);
// A chunk model's first material colour (bytes 4..7 of the polygon list) as ARGB.
std::uint32_t AL_ModelMaterialColor(const KwModel* model);
void AL_ModelSetMaterialColor(KwModel* model, std::uint32_t argb);
// Walks a polygon list's chunks by the garden's chunk sizes: units up to and
// including the end marker, 0 when no end comes within `limit` units.
std::size_t AL_PolygonListUnits(const std::uint16_t* list, std::size_t limit);
// Units of the chunk at `at` (0 at the end marker or past `limit`).
std::size_t AL_PolygonChunkUnits(const std::uint16_t* list, std::size_t at, std::size_t limit);

// Water surfaces: a record per surface; a table ends with a null object.
struct AL_WaterRecord {
    KwObject* object;
    KwTexList* texList;
    std::int32_t firstId, count;
    float start, value, speed;
    std::int32_t scroll;
    float u, v;
};
// The texture value's step: value += speed, kept in [first id, first id + count).
void AL_WaterStep(AL_WaterRecord* record);
// Copies of console-format (basic) objects whose texture coordinates scroll.
AL_ScrollRecord* AL_CopyBasicObject(const KwObject* object, float uSpeed, float vSpeed);
void AL_ScrollBasicUV(AL_ScrollRecord* record);
void AL_FreeBasicObjectCopy(AL_ScrollRecord* record);
// One task per record: the gardens' console-model surfaces (level 1) and the
// race course's chunk-model surfaces (level 2); the number of tasks made.
int AL_WaterStart(AL_WaterRecord* table);
int AL_CnkWaterStart(AL_WaterRecord* table);
// A garden's surfaces from the data library, drawn with `texList`.
int AL_GardenWaterStart(std::int32_t garden, KwTexList* texList);

// The garden-wide texture list loaded from an archive of the garden ("AL_BODY",
// "AL_EYE", ...), null when the garden has none of that name.
KwTexList* AL_GardenTexList(const char* archive);

// Garden model drawing.
struct GardenDrawState {
    std::uint32_t modeFlags;
    std::uint32_t colourMode;
    std::uint32_t overrideColour;
    std::uint32_t doubleSided;
    float fade;
    std::uint32_t diffuse, specular;
    std::uint16_t nodeCounter;
};
extern GardenDrawState AL_DrawState;
extern const std::uint32_t AL_ColorTable[14]; // entries 1..13
void AL_DrawStateReset();
int AL_DrawModel(KwModel* model);
void AL_DrawObjectSub(KwObject* object);
void AL_DrawObject(KwObject* object);
void AL_DrawSingleModel(KwModel* model);
void AL_DrawModelTex(KwModel* model, int kind);
void AL_DrawModelColor(KwObject* object, int kind);
void AL_SetColorKind(int kind, KwModel* model);
void AL_SetBodyColorMode(int colour, int plain, int jewel, int shine, KwModel* model);
int AL_ModelFirstTexId(const KwModel* model);
// The material alpha with the fade: alpha + fade x 255, clamped to 0..255.
std::uint32_t AL_FadeAlpha(std::uint32_t alpha, float fade);
// Interpolates 8-byte angle keys {frame, x, y, z} by bisection; at or after the
// last key the last key's angles.
void AL_MotionAngleHook(const PetAngleKey* keys, std::uint32_t count, float frame, Angle out[3]);
struct KwMotionPair;
struct MotionCtrl;
// Motion draws of a model tree: through the garden drawer (the state reset
// first), through the library's chunk draw with the garden's angle keys (the
// "Ex" form), a blend of two motions, and with a colour kind (on the root's
// model, or its child's when the root has none).
void AL_DrawMotionModel(KwObject* object, const KwMotion* motion, float frame);
void AL_DrawMotionModelEx(KwObject* object, const KwMotion* motion, float frame);
void AL_DrawBlendMotionModel(KwObject* object, const KwMotionPair* pair, float blend);
void AL_DrawMotionColor(KwObject* object, int kind, const KwMotion* motion, float frame);
// A model tree posed by a motion controller: blended while it blends (the
// library's chunk draw state reset first), else at its current motion and frame.
void AL_DrawMotionObject(const MotionCtrl* ctrl, KwObject* object);
// What the last garden draws did (tests and diagnostics).
struct GardenDrawCounters {
    std::uint32_t models, strips, culled;
    std::uint32_t textureBinds, materialSets;
};
extern GardenDrawCounters AL_DrawCounters;

// Pet drawing.
void AL_DrawPet(Task* task);
void AL_DrawBody(Task* task, ShapeNode* node);
void AL_SnapHandPoints(Task* task);

// The garden's drop-shade task: one per area, up to 64 shades a frame.
inline constexpr int AL_ShadeCapacity = 64;
void AL_NoctelTexCreate();
void AL_NoctelTexAdd(const float position[3], float size);
// The shades listed this frame (-1 without the task).
int AL_NoctelTexCount();

// The garden's 39 palettes (loaded by the garden module's start), a colour of
// one (blue, green, red, alpha), and the conversion of a palette file's
// entries by its format (0, 1, 2 or 6); 0 leaves the palette as it was.
void AL_PaletteLoad();
const std::uint8_t* AL_PaletteColour(int palette, int colour);
int AL_PaletteConvert(int format, const std::uint8_t* entries, std::size_t bytes, std::uint8_t out[48][4]);

// The area title card (64 frames in, `hold` frames, 64 out; one at a time) and
// the one the area switch shows for an area.
Task* ALO_StageTitleCreate(int title, int hold);
int ALO_StageTitleAlpha(Task* task);
void AL_AreaTitleShow(std::int32_t area, std::int32_t previous);
// The ground kinds of the three gardens and their walk-point lists (1 to 15).
void AL_GroundMapBuild();
int AL_GroundKindAt(const float point[3]);
int AL_GroundListCount(int kind);
int AL_GroundRandomPoint(int kind, float point[3]);

// Face and head mark.
extern const std::int16_t AL_EyeTextures[14];
extern const std::int16_t AL_EyeFamilyTextures[6];
extern const std::int16_t AL_MouthTextures[13][2];
void AL_FaceInit(Task* task);
void AL_FaceExec(Task* task);
void AL_BlinkUpdate(Task* task);
void AL_SetEye(Task* task, int timer, int eye);
void AL_SetMouth(Task* task, int timer, int mouth);
void AL_SetMouthDefault(Task* task);
void AL_SetEmotionMark(Task* task, int kind, int frames);
void AL_HeadMarkInit(Task* task);
void AL_EmotionMarkUpdate(Task* task, int direct);
void AL_HeadMarkUpdate(Task* task);
void AL_HeadMarkStep(Task* task);
void AL_HeadMarkDraw(Task* task);
// The texture the eyes show for an eye number (and the pet's type and family).
int AL_EyeTexture(int type, int family, int eye);
