#pragma once
// What the Titanox folder's files share among themselves: the module's
// constants, its program data (background, platform, piece and zone models)
// and the motion table rows of the body.
#include "src/BossTitanox/BossTitanox.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwMotion.h"
#include "src/set/SetObject.h"

#include <cstdint>

struct KillZoneRow;
struct KwGcModel;
struct KwTexList;

inline constexpr float TitanoxRadiusHigh = 233.333f;
inline constexpr float TitanoxRadiusLow = 300.0f;
inline constexpr int TitanoxObjectRows = 46;
inline constexpr float TitanoxPlatformRing = 210.0f;
inline constexpr float TitanoxPlatformTop = 200.0f;
inline constexpr int TitanoxPieceCount = 25;
inline constexpr int TitanoxMotionRowCount = 64;

extern const ObjectList TitanoxObjectList;
extern const ObjectList TitanoxEObjectList;
void TitanoxSelect();
void TitanoxESelect();
// The archive rows whose texture list the data library has, ended by a null
// row, so that one missing list loses only its own row.
struct TexArchivePair;
void TitanoxArchivesKeepLoadable(const TexArchivePair* rows, int count, TexArchivePair* loaded);

// The boss's record through its BossWork, or null.
TitanoxWork* TitanoxWorkOf(Task* boss);

// A land box of the folder's program data: eight corners, six faces seen
// from both sides.
struct TitanoxLandBox {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel land{};
    KwObject node{};
    void Build(float x0, float y0, float z0, float x1, float y1, float z1);
};

// ---- Program data ----------------------------------------------------------------------------
KwTexList* TitanoxBgTexList();
KwTexList* TitanoxPillarTexList();
KwTexList* TitanoxSandTexList();
KwModel* TitanoxSandModel();
// The pillar glow drawn with its vertex colours' alpha times alpha / 255.
void TitanoxPillarDraw(std::uint32_t alpha);
const KillZoneRow* TitanoxFallZones();
KwGcModel* TitanoxPlatformModel(bool even);
KwGcModel* TitanoxCrackModel(bool even);
KwTexList* TitanoxPlatformTexList(bool even);
// Land nodes (basic models) of a platform and of its smaller child.
const KwObject* TitanoxPlatformLand();
const KwObject* TitanoxPlatformChildLand();
KwGcModel* TitanoxPieceModel();
KwTexList* TitanoxPieceTexList();
extern const KwVector TitanoxPieceOffsets[TitanoxPieceCount];
// The body's motion rows over the data library's motion (null: frames only).
const MotionTableRow* TitanoxMotionTable(KwMotion* motion);
// The second fight's rows: the same, but its sweep's centre rows lead on to
// their end rows.
const MotionTableRow* TitanoxEMotionTable(KwMotion* motion);

// ---- Shared pieces of the files ---------------------------------------------------------------
// Updates land part `slot` of `owner` from the current matrix (Part of the
// body or a step): this frame's and last frame's matrices, the carry.
void TitanoxLandPartUpdate(Task* owner, MovableLandSlot* slot, KwMatrix* now, KwMatrix* last, float radius);
// True when every element is finite.
bool TitanoxMatrixFinite(const KwMatrix& m);
// The view matrix's inverse kept by the boss display.
extern KwMatrix TitanoxInverseView;
// Shared pieces of both bosses: the row test, the motion controller of the
// boss, the preorder node walk, a child with a collision record, the bob
// and the high-player counter.
struct MotionCtrl;
struct CollisionShape;
bool TitanoxRowIn(std::int32_t row, const std::int32_t* rows, int n);
// The rows in which the right and the left hand strike.
extern const std::int32_t TitanoxRightStrikeRows[9];
extern const std::int32_t TitanoxLeftStrikeRows[9];
inline KwVector TitanoxMatrixPosition(const KwMatrix& m) { return {m.m[3], m.m[7], m.m[11]}; }
MotionCtrl* TitanoxMotionOf(Task* boss);
void TitanoxNodesByIndex(KwObject* node, KwObject** out, int count, int& index);
Task* TitanoxChildCreate(Task* boss, TaskFunc exec, const CollisionShape* shapes, int count, int kind);
void TitanoxBob(TitanoxWork* w);
// The first steps of both bosses' frames: the camera machine, a requested
// state taken over and the state of the table run, the timers, the bob, the
// attack wait and the motion. Null (the task ending) without a record.
TitanoxWork* TitanoxStatesStep(Task* task, const TitanoxStateFunc* table);
void TitanoxHighPlayerCount(TitanoxWork* w);
// The piece array of a burst task (its display and destructor set), false
// when it cannot be had (the task then ends); one live piece set in slot i.
bool TitanoxBurstPiecesAlloc(Task* t);
void TitanoxBurstPieceSet(Task* t, int i, KwModel* model, KwTexList* list, const KwVector& position,
                          const KwVector& velocity, float size, std::int32_t life);
// The body of a boss: its tree and texture list, the nodes of the nine parts
// (by the correspondence table), the head and hand nodes and the motion.
struct TitanoxBodyNames {
    const char *body, *texList, *table, *head, *rightHand, *leftHand, *motion;
};
struct TitanoxBodyRecord {
    KwObject* body;
    KwTexList* texList;
    KwObject* parts[TitanoxBodyParts];
    KwObject *head, *rightHand, *leftHand;
    KwMotion* motion;
};
void TitanoxBodyFind(const TitanoxBodyNames& names, TitanoxBodyRecord* out);
// The motion controller on the rows at row 0, the boss at the position
// facing 0, player 1 at its start on the ring.
struct BossWork;
void TitanoxBossPlace(Task* boss, BossWork* bw, const MotionTableRow* rows, const KwVector* position);
// The body drawn at the boss's place, height and facing with the node hook
// (the inverse view kept for it).
void TitanoxBodyDraw(Task* task, TitanoxWork* w, MotionCtrl* motion, const TitanoxBodyRecord& body, KwNodeHook hook);
// The head and hand points of a node of the body (the head `headHeight` up).
void TitanoxPointsRecord(KwObject* node, const TitanoxBodyRecord& body, float headHeight);
// Signed 16-bit difference.
inline std::int32_t TitanoxSigned16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}
// The land flag word's size bits for a radius (wide bounds).
std::uint32_t TitanoxSizeFlags(float radius);
// A sound of the boss with its own owner key and volume byte.
void TitanoxSound(Task* owner, int effect, int volume, int key = 0);
// The title card with the boss's name (nine glyphs, the fourth blank).
Task* TitanoxTitleCreate(Task* boss);
// The boss point and fly-around cameras released (the boss's destructor).
void TitanoxCameraRelease();
