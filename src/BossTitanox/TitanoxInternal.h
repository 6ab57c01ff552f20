#pragma once
// What the Titanox folder's files share among themselves: the module's
// constants, its program data (background, platform, piece and zone models)
// and the motion table rows of the body.
#include "src/BossTitanox/BossTitanox.h"

#include "graphics/kw/KwMotionCtrl.h"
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
void TitanoxSelect();

// The boss's record through its BossWork, or null.
TitanoxWork* TitanoxWorkOf(Task* boss);

// ---- Program data ----------------------------------------------------------------------------
KwTexList* TitanoxBgTexList();
KwTexList* TitanoxPillarTexList();
KwTexList* TitanoxSandTexList();
KwModel* TitanoxSandModel();
// The pillar glow drawn with its vertex colours' alpha times alpha / 255.
void TitanoxPillarDraw(std::uint32_t alpha);
const KillZoneRow* TitanoxFallZones();
// The explosion's sphere of radius 1 (an octahedron of glowing orange).
KwModel* TitanoxExplosionSphere();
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

// ---- Shared pieces of the files ---------------------------------------------------------------
// Updates land part `slot` of `owner` from the current matrix (Part of the
// body or a step): this frame's and last frame's matrices, the carry.
void TitanoxLandPartUpdate(Task* owner, MovableLandSlot* slot, KwMatrix* now, KwMatrix* last, float radius);
// True when every element is finite.
bool TitanoxMatrixFinite(const KwMatrix& m);
// The view matrix's inverse kept by the boss display.
extern KwMatrix TitanoxInverseView;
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
