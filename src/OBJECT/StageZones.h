#pragma once
// Stage objects that stages place from their set files to give other systems
// something to act on: the level-up pedestal with its ceremony, the rope reel,
// holdable weights, the lock-on target and the pet pipe, collision-only
// blockers, trigger zones the characters react to, timed link chains, hidden
// animal spots, the light switch zone, the lens flare, the particle emitter,
// and the picture block, gravity switch, fence and light line of the picture
// stages.
//
// Each placed object's exec is also its placement init (mode 0 or the first
// run builds it). Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameGlobals.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct ForceFieldResult;
struct Particle;
struct KwTexList;

// ---- Level-up pedestal ----------------------------------------------------------------------------
// "LEVUPDAI": scale x picks the upgrade row, scale y + 20 is the ceremony
// camera's distance; player 1 is put on the pedestal with its angles.
void LevelUpExec(Task* task);
void LevelUpDisplay(Task* task);
void LevelUpDisplaySorted(Task* task);
inline constexpr int LevelUpRowCount = 28;
// How a row's floating item is drawn.
enum class LevelUpLook : std::uint8_t { ModelBobHalf, ModelBobOne, ModelGlow, Melody, Sparkle };
struct LevelUpRow {
    std::uint32_t character;  // character id whose item it is
    const char* label;
    std::uint32_t bits;       // added to the player's upgrade bits
    std::uint32_t number;     // index into UpgradeFlags
    LevelUpLook look;
};
// The row of a scale x: the low byte of its integer part, modulo 28.
int LevelUpRowIndex(float scaleX);
const LevelUpRow& LevelUpRowAt(int index);
// True once a player plays the row's character (the item is drawn only then).
bool LevelUpItemVisible(Task* task);
// The obtained upgrades, one byte per upgrade number, at the front of the
// persistent game state (read at player set-up, saved with the game).
inline constexpr int UpgradeFlagCount = 29;
inline std::uint8_t* const UpgradeFlags = PersistentState;
// The ceremony: the window shows system text 50 + row when the system table
// holds at least 114 texts; the pose request and motion; the jingle.
inline constexpr int LevelUpFirstText = 50;
inline constexpr int LevelUpTextsNeeded = 114;
inline constexpr std::uint8_t LevelUpPoseRequest = 9;
inline constexpr std::uint32_t LevelUpPoseMotion = 86;
inline constexpr std::uint8_t LevelUpStandRequest = 15;
inline constexpr char LevelUpJingle[] = "ITEM_GET.ADX";
// Frames the empty pedestal counts (its glow column sinks in the first 35).
inline constexpr std::uint16_t LevelUpEmptyFrames = 1000;
// The pedestal's texture lists: the melody rows' notes and sprite (8, "lvup_note01"
// ..), the sparkle rows' sprites (16, "lvup_spark01" ..) and the glow column's
// (1, "lvup_glow"). Loaded while a pedestal that uses them stands; null for
// other numbers.
enum class LevelUpList : int { Melody, Sparkle, Glow };
KwTexList* LevelUpTexList(LevelUpList which);
// The waiting melody rows' notes: every 15, 40 and 50 frames a note of one of
// these kinds (the last two for the big notes of textures 6 and 7).
inline constexpr int LevelUpNoteKindCount = 4;
extern ParticleKind LevelUpNoteKinds[LevelUpNoteKindCount];
// Sparkle i of the ten around a sparkle row's item at a frame, in the pedestal's
// frame, and its colour (ARGB).
KwVector LevelUpSparklePoint(int i, std::uint32_t frame);
std::uint32_t LevelUpSparkleColour(int i, std::uint32_t frame);
// The glow column's colour (ARGB) in a pedestal mode at a frame.
std::uint32_t LevelUpGlowColour(int mode, std::uint32_t frame);
// The glow column's model: an open tube of this many faces, its texture
// wrapped once round and once up it (u round, v from the top down, in 256ths),
// scrolled by this many 256ths of v a frame as it is drawn.
inline constexpr int LevelUpGlowSegments = 12;
inline constexpr std::int16_t LevelUpGlowScrollV = 4;
KwModel* LevelUpGlowModel();

// ---- Rope reel -------------------------------------------------------------------------------------
// "UDREEL": rotation x bit 0 rests it at the bottom; scale x and y are the two
// rope lengths in units of 20 (swapped so that x <= y); scale z + 1.1 the
// launch speed, tilted by rotation z + 0x3400 and turned by rotation y.
void RopeReelExec(Task* task);
struct RopeReelRecord {
    KwObject land;       // the reel body as land (with a model)
    float rope;          // current rope length
    float speed;         // rope speed
    float handleOffset;  // -3.5 - hang length
    float ropeScale;     // hang length / 20
    float groundY;       // -1,000,000 until the ground below is found
    std::int32_t groundCount;  // frames since the last ground query
};
RopeReelRecord* RopeReelRecordOf(Task* task);
// TaskWork mode bits of a reel.
inline constexpr std::uint8_t RopeReelHolding = 0x1;
inline constexpr std::uint8_t RopeReelRelease = 0x2;
inline constexpr std::uint8_t RopeReelTopReached = 0x4;
inline constexpr std::uint8_t RopeReelBottomReached = 0x8;
// The hanging action and the request that starts it.
inline constexpr std::uint8_t RopeReelHangAction = 51;
inline constexpr std::uint8_t RopeReelGrabRequest = 20;
inline constexpr std::uint32_t RopeReelGrabMotion = 75;
// How far below the reel's rope end the handle hangs: rope + 8, or 1 once the
// rope bounced above -7.
float RopeReelHangLength(float rope);
float RopeReelTopLength(const TaskWork* work);
float RopeReelBottomLength(const TaskWork* work);
// The velocity a let-go player leaves with.
KwVector RopeReelLaunch(const TaskWork* work);

// ---- Invisible collision shapes -----------------------------------------------------------------
// "SPHERE", "CCYL", "CCUBE", "CWALL", "CCIRCLE": one shape sized by the
// placement's scale + 10 on each axis; they draw nothing.
void ColliSphereExec(Task* task);
void ColliCylinderExec(Task* task);
void ColliCubeExec(Task* task);
void ColliWallExec(Task* task);
void ColliCircleExec(Task* task);
// Shape 0 of the object's record gets the extents (scale + 10) on each axis,
// then the record's radius is recomputed. Nothing without a record.
void ColliShapeFromParams(TaskWork* work);
// A circle stays spawned this far (squared) from the players and camera,
// whatever its placement says.
inline constexpr float ColliCircleRangeSq = 9000000.0f;

// ---- Weights, the lock-on target, the pet pipe ------------------------------------------------------
// Holdable weights drawn as dark shade shapes: "SAMPLE S" (hold class 10),
// "SAMPLE M" (11), "SAMPLE L" (12), "SAMPLESW" (13, stands still), "SAMPLE U"
// (14), and "SSS" (as "SAMPLE M", and it presses switches from one of the 16
// presser slots while it has one).
void WeightSmallExec(Task* task);
void WeightMediumExec(Task* task);
void WeightLargeExec(Task* task);
void WeightStandExec(Task* task);
void WeightUpperExec(Task* task);
void WeightPresserExec(Task* task);
// "STOPLOCKON": an invisible lock-on target of the enemies' list; class 23
// (measured by a rule of its own) with rotation x bit 0, else 22.
void LockOnTargetExec(Task* task);
inline constexpr std::uint8_t LockOnClass = 22;
inline constexpr std::uint8_t LockOnMeasuredClass = 23;
// "LUMOPIPE": a player in the play action frees one small animal of group
// trunc(scale x) mod 3, once for good (placement flag 0x20).
void PetPipeExec(Task* task);
int PetPipeGroup(float scaleX);
inline constexpr std::uint8_t PetPipePlayAction = 42;
inline constexpr std::uint16_t PetPipeUsed = 0x20;

// ---- Trigger zones, the inert placeholder ---------------------------------------------------------
// "SOAP SW" (class 20) remembers being passed in its placement's saved byte;
// "STOPLSD" (class 21) stops the speed family's dashes.
void SoapZoneExec(Task* task);
void StopDashZoneExec(Task* task);
inline constexpr std::uint8_t SoapZoneClass = 20;
inline constexpr std::uint8_t StopDashZoneClass = 21;
// "DMYOBJ": range check only; counts its live instances.
void DummyObjectExec(Task* task);
extern int DummyObjectCount;

// ---- Link chain zones and hidden animal spots --------------------------------------------------------
// The chain zone most recently passed, -1 while no chain runs.
extern std::int8_t CurrentLinkNumber;
// Trick score points of reward indices 0..10.
std::int16_t LinkZoneReward(int index);
void LinkZoneExec(Task* task);
void AnimalSpotExec(Task* task);
// The context code that offers and takes a hidden animal.
inline constexpr std::int8_t AnimalSpotCode = 42;

// ---- Light switch zone -------------------------------------------------------------------------------
// "LIGHT SW": switches a player's scene light while it stands inside.
void LightSwitchExec(Task* task);
// 1 when the player's first collision shape lies in the switch's volume.
int LightSwitchContains(const TaskWork* player, const TaskWork* zone);
// The light the stage gives players when nothing switched it (mode 2 restores it).
extern std::uint8_t LightSwitchStageDefault;

// ---- Lens flare ---------------------------------------------------------------------------------------
// "EFLENSF0": a light source whose flare draws after the screen fade; with
// rotation x bit 0 it is one of a set (six slots) of which only the one
// nearest the camera draws. Stage code calls LensFlareDraw for its own lights.
void LensFlareInit(Task* task);
void LensFlareDraw(const KwVector* light);
int LensFlareIsNearest(Task* task);
void LensFlareUnregister(Task* task);
inline constexpr int LensFlareSlotCount = 6;
inline constexpr int LensFlareTextureCount = 8;  // "lens01" .. "lens07", "panlight"
inline constexpr int LensFlareGlareTexture = 7;
// The flare textures; null: the list is loaded by its names on first use.
extern KwTexList* LensFlareTextures;
// The rings' intensity at a view cosine (0 up to 0.6; 2.0736 at 1) and the
// glare's size (0 up to 0.99, then the square of (dot - 0.98) x 50).
float LensFlareIntensity(float dot);
float LensFlareGlare(float dot);
// Where a flare sprite goes on a split screen: its x doubled, 640 further on
// the second screen, and (for the glare and the rings) its width doubled.
// Unchanged on a single screen.
struct LensFlareSpot {
    float x, scaleX;
};
LensFlareSpot LensFlareSplit(float x, float scale, bool widen);

// ---- Particle emitter ----------------------------------------------------------------------------------
// "EFFOBJ0": one of 18 particle kinds with a chance per frame.
void EffectEmitterExec(Task* task);
inline constexpr int EffectEmitterKinds = 18;
// The velocity one emission leaves with before spread (scale x along the local
// x axis) turned into the world; spread s adds (r - 0.5) s on each axis.
KwVector EffectEmitterVelocity(const TaskWork* work, float r1, float r2, float r3);

// ---- Picture block ---------------------------------------------------------------------------------
// "PIC": a carriable block on the loose-object physics (hold class 10, carry
// word 0x300, ground bounce 0.3) that presses switches; scale x picks one of
// three pictures (its integer part as unsigned, modulo 3).
void PicInit(Task* task);
void PicDisplay(Task* task);
int PicPictureIndex(float scaleX);

// ---- Gravity switch, fence ------------------------------------------------------------------------------
// "GRAV_SW": a force-field source that bends gravity: kind 0 toward its
// centre, 1 toward its axis segment, 2 straight down.
void GravSwExec(Task* task);
void GravSwField(Task* source, const KwVector* point, ForceFieldResult* result);
int GravSwKind(std::int32_t rotationX);
// "FENCE": a solid box with a scrolling band.
void FenceExec(Task* task);
void FenceDisplay(Task* task);
// The band's texture shift at a frame: (trunc(speed) x frame) & 0x1FF.
int FenceBandShift(float speed, std::uint32_t frame);
// "LINE": the light line's display (its phase in scale z, rising 150 and
// fading out as the phase goes from 0 to 1), and the stage's exec of it that
// moves the phase on by scale x / 100 a frame and starts again past 1.
void LineDisplay(Task* task);
void LineExec(Task* task);
