#pragma once
// Stage 16, Gorrack: the treasure hunt in the canyon. Its tall land is split
// at the height 600 into a lower and an upper half; one great wind column
// stands at x 200, z 0 and reaches from the canyon floor to the upper half,
// smaller wind currents lift the hunter between ledges and blow rock debris,
// floating rocks bob in the wind, stone heads slide along their grooves and
// burrow holes take a digging hunter elsewhere. Most of the stage's objects
// live only in the half where a player is.
//
// The object list is exported: stage 41 lays its module on this stage's rows.
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwModel;
struct KwTexList;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage16Record;
void Stage16Register();
void Stage16Select();
void Stage16Start();
void Stage16End();
inline constexpr int Stage16ObjectRows = 85;
extern const ObjectList Stage16ObjectList;
inline constexpr const char* GorrackMusic = "g_orrack.adx";
inline constexpr const char* GorrackDemoMusic = "t9_grumb.adx";
// The objects' archive ("objtex_stg16"), which stage 41 loads as well.
inline constexpr const char* GorrackObjectArchive = "objtex_stg16";
// The list that archive loads into (the canyon objects draw with it).
struct TexList;
TexList* GorrackObjectTexListEntry();
void GorrackMotionsRegister();
void GorrackMotionsUnregister();

// The stage's tasks (each cleared when its task goes).
extern Task* GorrackBgTask;
extern Task* GorrackBg2Task;
extern Task* GorrackLightTask;

// ---- The stage's rules ------------------------------------------------------------------------------

// The height that splits the land into halves: a point at 600 or above is in
// the upper half.
inline constexpr float GorrackHalfHeight = 600.0f;
// The great wind column's axis.
inline constexpr float GorrackShaftX = 200.0f, GorrackShaftZ = 0.0f;
// 1 when the point lies in the other half than player 1 and, in two-player
// play, also than player 2; 0 otherwise (also without player 1).
int GorrackOtherHalf(const KwVector* point);
inline int GorrackOtherHalf(const TaskVector* p) {
    const KwVector v = {p->x, p->y, p->z};
    return GorrackOtherHalf(&v);
}
// The same rule from the heights (second: the second player's height, or
// null when there is none).
int GorrackOtherHalfOf(float y, float first, const float* second);

// The clip's low flag: 1 at y <= 570, 0 at y >= 600, between the previous
// height decides (below 570 gives 0, above 600 gives 1), else it is kept.
bool GorrackLowFlag(bool low, float y, float previousY);
// The land block mask of a player at x, low or near the shaft, or not.
std::uint32_t GorrackClipMask(bool lowOrNear, float x);
// Near the shaft: the camera below 550, the player within 65 of the axis and
// the camera more than 40 from it.
bool GorrackNearShaft(const KwVector& player, const KwVector& camera);

// The player light of player 1 below the upper half: t = max((300 - d) / 300,
// 0) with d the distance from the axis; the template rewritten from t and the
// direction from (200, 600, 0) to the player.
float GorrackLightStrength(float x, float z);
void GorrackLightFill(LightEntry* light, const KwVector& player);

// The hunter's attack test of the canyon's objects: the kinds 4, 5, 15, 16
// in action 59 or 71 to 78.
int GorrackHunterAttackTouch(const Task* task);

// View space: f = 320 / tan(fov / 2); a point at z exactly 0 moves to 0.001
// first. 1 when the point is in front (z < 0).
int ViewPointProject(KwVector* point, float* outX, float* outY);
// The world point through the current matrix: 1 when it is in front,
// -450 < z < -15, |x| < 280 and -200 <= y < 160 on the screen.
int GorrackPointOnScreen(const KwVector* point);
// A chunk model scaled by s (the caller pops the matrix), with its radius
// scaled for the draw; the tinted form tints a kind-35 vertex block.
void GorrackDrawScaled(KwModel* model, float s);
void GorrackDrawScaledTint(KwModel* model, std::uint32_t tint, float s);
// One dust puff at a random point r away, heading 120..240 degrees and pitch
// 0..60 degrees.
void RockDustPuff(const KwVector* position, const KwVector* velocity, float r, float size);
void RockDustPuffTint(const KwVector* position, const KwVector* velocity, float r, float size);
// The tint of a fading piece: alpha in the high byte.
std::uint32_t GorrackAlphaTint(float alpha);
float GorrackRandom();  // rand / 32768 of the game's generator

// ---- Wind currents and their debris -------------------------------------------------------------

void ObjectGrWind(Task* task);
// Membership of the cone and the cylinder: heights relative to the foot.
struct GorrackWindShape {
    float footY, height, r0, r1;
    bool fixed;
};
// Whether the column acts as a cone for a player at y.
bool GorrackWindIsCone(const GorrackWindShape& s, float y);
bool GorrackWindInCone(const GorrackWindShape& s, float y, float d);
bool GorrackWindInCylinder(const GorrackWindShape& s, float y, float d);
// The cone's apex height over the foot (0 when the cone has none).
float GorrackWindApex(const GorrackWindShape& s);

struct FlyingRock;
// The live and child counts of a wind's debris.
int GorrackWindDebrisLive(const Task* wind);
int GorrackWindDebrisChildren(const Task* wind);
// One piece at the point (null when the limits refuse).
FlyingRock* FlyingRockSpawn(const KwVector* position, Task* owner);
void FlyingRockFree(FlyingRock* rock);
void FlyingRockMove(FlyingRock* rock);
void FlyingRockDraw(FlyingRock* rock);
void FlyingRockShatter(FlyingRock* rock);
FlyingRock* FlyingRockNext(const FlyingRock* rock);
FlyingRock* FlyingRockHead(const Task* wind);
float FlyingRockAlpha(const FlyingRock* rock);
inline constexpr int FlyingRockLimit = 100, FlyingRockChildLimit = 150, FlyingRockLiveLimit = 250;
void GorrackVibSlight(int player);

// ---- Stone head, floating rock, warps, fixtures ------------------------------------------------------

void ObjectGrStoneHead(Task* task);
struct StoneHeadTrack {
    KwVector a, b, ab;
};
StoneHeadTrack StoneHeadTrackOf(const KwVector& position, Angle heading, float k, float scaleY);
// The head's x, z at place v (0..255) on the track.
KwVector StoneHeadPlace(const StoneHeadTrack& track, int v);
// The saved byte 1..255 of a head at (x, z).
std::uint8_t StoneHeadSave(const StoneHeadTrack& track, float x, float z);
// The head held to the groove.
KwVector StoneHeadConstrain(const StoneHeadTrack& track, const KwVector& head);

void ObjectGrRock(Task* task);
// The bob height over the rest position at step x of the period 4T.
float GorrackRockBob(float h, float t, int x);
// The step of a frame in the bob's period trunc(4T) (0 when the period is 0).
int GorrackRockBobStep(std::uint32_t phase, std::uint32_t frame, float t);
// Frames since the break (the rock's id byte), its mode.
int GorrackRockBrokenFrames(const Task* task);
int GorrackRockMode(const Task* task);

void ObjectGrWarp(Task* task);
int GorrackWarpTimer(const Task* task);

void ObjectGrFan(Task* task);
void ObjectGrBoard(Task* task);
void ObjectGrBoard2(Task* task);
void ObjectGrPole(Task* task);
void ObjectGrFlag(Task* task);
void ObjectGrFlagLow(Task* task);
void ObjectGrBox(Task* task);
void ObjectGrBone(Task* task);
void ObjectGrLensFlare(Task* task);
int GorrackBoxMode(const Task* task);
// Whether a group flare shows for a camera at that squared distance.
bool GorrackFlareShows(float playerY, float playerX, float playerZ);
Task* GorrackStoneHeadOf(const Task* placement);
