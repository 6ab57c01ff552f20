#pragma once
// Stage 21, Dunavel: a desert ruin under a night sky, played with the walker
// mechs. Dynamite bundles blow up under lock-on attacks and, once every
// bundle of a group is gone, bring a stone pillar down as new land; stacked
// dynamite stands lose their sticks and drop their upper segments; pots and
// boxes break under shots; fires, torches, light shafts and chimneys burn;
// platforms sway and a turntable turns with the players on it.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/StageModule.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct TexList;

struct MovableLandSlot;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage21Record;
// Registers "stg21" with the module table (from the built-in module list).
void Stage21Register();
void Stage21Select();
void Stage21Start();
void Stage21End();
inline constexpr int Stage21ObjectRows = 89;
extern const ObjectList Stage21ObjectList;
inline constexpr std::uint32_t Stage21ClearColour = 0x00070714u;
inline constexpr const char* Stage21Music = "D_UNAVE.ADX";
inline constexpr const char* Stage21DemoMusic = "t9_vorbe.ADX";

// The visible-block mask of the camera at (x, z): the stage's eight areas
// 0x2 .. 0x100 by fixed, strict rectangles.
std::uint32_t DunavelAreaMask(float x, float z);
// The BgClip rule: screen 0's mask from the camera.
std::uint32_t DunavelBgClipRule(int screen, const KwVector& camera);
// The 16 flames' texture list ("stg21_fire"), which the turning platform's
// stage 45 loads too (names filled on first use).
TexList* DunavelFireTexListEntry();
// The background: sky, pyramids by area, the moon, sand falls and dust layers.
void DunavelBgDisplay(Task* task);
// BgExec's exec: the ambient sound kept running.
void DunavelBgExec(Task* task);
// Which background pieces a mask shows (bit i: sand fall i + 1; bits 8..13:
// dust layers 1..6; bit 14 pyramid 1; bit 15 pyramid 2).
std::uint32_t DunavelBgPieces(std::uint32_t mask);

// ---- Dynamite (row DYNAMITE) ---------------------------------------------------------------------

inline constexpr int DunavelDynamiteRows = 80;
struct DunavelDynamiteRow {
    std::uint32_t key;  // placement row index + 1; 0 = empty
    std::uint32_t group;
    KwVector position;
};
extern DunavelDynamiteRow DunavelDynamiteTable[DunavelDynamiteRows];
// The table's set-up bit lives in this word of the shared object words that
// every stage start and restart clears.
inline constexpr int DunavelStageFlagsWord = 8;
void DunavelDynamiteRegister(Task* task);
void DunavelDynamiteUnregister(Task* task);
std::int32_t DunavelDynamiteGroupCount(std::uint32_t group);
void ObjectDnDynamite(Task* task);
void DnDynamiteExec(Task* task);
// The walkers' lock-on blast: a hit by a task of this class sets dynamite off.
inline constexpr std::uint8_t DunavelBlastClass = 7;
// The walkers' plain shots: they break pots and boxes.
inline constexpr std::uint8_t DunavelShotClass = 6;

// ---- Dynamite stands (row DAI) -------------------------------------------------------------------

inline constexpr float DaiIntactHeight = 70.0f;
inline constexpr float DaiBrokenHeight = 15.0f;
// Segments of a stand placed with scale z.
int DaiSegmentCount(float scaleZ);
void ObjectDnDai(Task* task);
void DaiStandExec(Task* task);
void DaiSegmentExec(Task* task);
// The stand's segment tasks (segment i, or null).
Task* DaiSegment(Task* stand, int i);
// A segment's spring {speed x, y, z; offset x, y, z} in its VelocityWork.
struct DaiSpring {
    float speed[3];
    float offset[3];
};
DaiSpring* DaiSpringOf(Task* segment);
// The pending mode (-1 none) in the segment's spare word.
// The stick tasks under a segment (slot 0 or 1, or null).
Task* DaiStick(Task* segment, int slot);
void DaiStickExec(Task* task);

// ---- Toppling pillar (row PILLAR) ----------------------------------------------------------------

inline constexpr int PillarFrames = 160;
inline constexpr int PillarLandingFrame = 121;
struct PillarWork {
    MovableLandSlot* slot;
    float frame;
    Task* upper;
};
PillarWork* PillarWorkOf(Task* pillar);
void ObjectDnPillar(Task* task);
void PillarExec(Task* task);
// The fallen land is in place (from the swap or a fallen start).
bool PillarLandFallen(Task* pillar);
// The upper piece's fall angle about X at a frame of the motion.
Angle PillarFallAngle(float frame);
// The chunk burst of a falling pillar.
inline constexpr int PillarChunks = 40;
Task* PillarDebrisCreate(Task* pillar, const KwVector* p);
std::int32_t PillarDebrisLive(Task* debris);

// ---- Pot and box (rows TSUBO, HAKO) --------------------------------------------------------------

void ObjectDnTsubo(Task* task);
void ObjectDnHako(Task* task);

// ---- Fires, torch lights, light shafts, chimneys ---------------------------------------------------

enum DunavelFireKind : int { FireKind2, FireKind3, FireKind4, FireKindWall, FireKindCount };
void ObjectDnFire2(Task* task);
void ObjectDnFire3(Task* task);
void ObjectDnFire4(Task* task);
void ObjectDnWallFire(Task* task);
void ObjectDnRusmatsu(Task* task);
void ObjectDnLight(Task* task);
void ObjectDnChimney(Task* task);
// The flame frame of a fire (0..15).
int DnFireFrame(Task* fire);
// The player who stands near a sound point (within 100), or -1.
int DnPlayerNear(const KwVector* point, float range);

// ---- Land objects: swaying platform, turntable, tall pillar --------------------------------------

struct DnLandWork {
    MovableLandSlot* slot;
    KwVector rest;
    std::int32_t angle;
    Task* owner;
};
DnLandWork* DnLandWorkOf(Task* task);
// The platform's path point for a frame counter.
KwVector AshibaPathPoint(const TaskWork* w, const KwVector& rest, std::uint32_t n);
// The turntable's angle for a frame counter.
std::int32_t KaitenAngle(const TaskWork* w, std::uint32_t n);
void ObjectDnAshiba(Task* task);
void ObjectDnKaiten(Task* task);
void ObjectDnPillar4(Task* task);

// ---- Static props --------------------------------------------------------------------------------

void ObjectDnFence(Task* task);
void ObjectDnCorner(Task* task);
void ObjectDnPillar2(Task* task);
void ObjectDnPillar3(Task* task);
void ObjectDnGrave(Task* task);
void ObjectDnHatadai(Task* task);
void ObjectDnHata(Task* task);
void ObjectDnHata2(Task* task);
inline constexpr int DnClothFrames = 90;
