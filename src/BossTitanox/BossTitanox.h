#pragma once
// The Titanox fights: the stone giant in the middle of a ring of twelve
// platforms. This folder holds the first fight's module (stage 64), the boss
// with its work record, body parts as moving land, hands, head ring and weak
// point, the state table, the boss cameras, the platforms, the shock wave,
// the explosion, the arena lifts and the small helpers (limited turn, quake,
// scaled draws) that the second fight and other stages reuse.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwModel;
struct KwObject;
struct KwMotion;
struct KwTexList;
struct MovableLandSlot;
struct ModuleRecord;

// ---- The boss's record ---------------------------------------------------------------------

constexpr int TitanoxBodyParts = 9;
constexpr int TitanoxPlatformCount = 12;
constexpr int TitanoxLiftCount = 6;

// The Titanox's own record (one at a time), shared by both fights; the
// BossWork's extra links to it, so the camera machine reads it by that link.
struct TitanoxWork {
    std::int32_t fight;            // 0 the first fight, nonzero the second
    std::int32_t state;
    std::int32_t requestedState;   // -1 none
    std::int32_t subState;
    std::int32_t stateTimer;
    float health;                  // 5 at start; each weak-point hit takes 1
    float startHealth;
    float threshold;               // 2: at or below it the boss sweeps
    std::int32_t stateWord;
    std::int32_t cameraMode, requestedCameraMode, previousCameraMode;
    KwVector cameraPoint;
    std::int32_t cameraAngle;
    std::int32_t turnMode;         // 0 follow the player, 1-3 the target angle, 4 none
    std::int32_t stateWord2;
    std::int32_t cameraTimer;
    std::int32_t bobCounter;
    std::int32_t motionHold;       // set during a frame: the motion is not advanced
    std::int32_t hitActive, hitSecond, hitWords[2];
    std::int32_t hitCounter, hitTotal, hitApex;
    KwVector throwVelocity;
    std::int32_t facing, targetAngle, targetIndex;
    std::int32_t platformPhase;    // the first platform word: the smallest state of the ring
    std::int32_t platformKind;     // the second: the sweep's neighbour minimum
    std::int32_t debrisCount;      // live debris pieces of the body
    float verticalOffset, bobSpeed;
    float referenceHeight, smoothedHeight;
    std::int32_t stateWords[4];
    MovableLandSlot* landSlots[TitanoxBodyParts];
    std::int32_t followView;
    KwVector weakPoint;
    std::int32_t clearedWords[2];
    std::int32_t frameCounter, attackWait, highCount, lastWord;
    // Where the throw after a hit started: the thrown player is carried
    // along the planned arc across (the air drag would shorten it).
    KwVector throwStart;
};

// The boss task, its record (null when there is none) and the arena circle.
extern Task* TitanoxBossTask;
extern TitanoxWork* TitanoxCurrentWork;
extern float TitanoxArenaRadius;
extern Task* TitanoxPlatforms[TitanoxPlatformCount];
extern Task* TitanoxLifts[TitanoxLiftCount];

// The body parts of this frame and the last (world matrices, positions and
// angles), written while the boss is drawn; the hand and head points.
extern KwMatrix TitanoxPartMatrix[TitanoxBodyParts];
extern KwMatrix TitanoxPartMatrixLast[TitanoxBodyParts];
extern KwVector TitanoxHeadPoint, TitanoxRightHandPoint, TitanoxLeftHandPoint;

// ---- Module (stage 64) ---------------------------------------------------------------------

extern ModuleRecord TitanoxModuleRecord;
void TitanoxRegister();
void TitanoxModuleStart();
void TitanoxModuleEnd();
void TitanoxModuleFirstFrame(Task* manager);
void TitanoxArenaBoundary(Task* manager);
void TitanoxBgDisplay(Task* task);
// The radius rule alone, for a player at (x, y, z): the new radius, and the
// player's x and z put back on the circle when outside it.
float TitanoxBoundaryStep(float radius, float* x, float y, float* z);
// The pillar pulse of a frame counter: 0..1.
float TitanoxPulse(std::uint32_t frameCounter);

// ---- Boss ----------------------------------------------------------------------------------

Task* TitanoxBossCreate(const KwVector* position);
void BossTitanoxExec(Task* task);
void TitanoxBossDisplay(Task* task);
void TitanoxBossDestroy(Task* task);
// The node callback of the body's draw (the body parts and the points).
void TitanoxNodeCallback(KwObject* node);

int TitanoxPlayerNear();
int TitanoxPlayerVeryNear();
int TitanoxPlayerLow();
std::int32_t TitanoxHeadingOf(float x, float z);
std::int32_t TitanoxAngleToPlayer();
std::int32_t TitanoxSectorOf(std::int32_t heading);
std::int32_t TitanoxPlayerSector();
int TitanoxPlayerFacesAway();
void TitanoxSetTurnMode(std::int32_t k);
void TitanoxPickPlatform(int direction);
std::int32_t TitanoxTargetAngleRelative(int direction);
void TitanoxTurnStep();
int TitanoxAttackReady();
std::int32_t TitanoxHighWait();
std::int32_t TitanoxAttackWaitFor(float health, std::int32_t retries, int fight);
int TitanoxMotionInWindow(Task* task);
// The throw after a hit: from the player at `from` to the landing point, with
// gravity g; total frames, apex frame and velocity out.
struct TitanoxThrowPlan {
    std::int32_t total, apex;
    KwVector velocity;
    KwVector landing;
};
TitanoxThrowPlan TitanoxPlanThrowFrom(const KwVector& from, float g);

// ---- States --------------------------------------------------------------------------------

using TitanoxStateFunc = void (*)(Task*);
extern const TitanoxStateFunc TitanoxStateTable[11];
extern const TitanoxStateFunc TitanoxEStateTable[11];
void TitanoxStateIntro(Task* task);
void TitanoxDefeatCheck(Task* task);
// The motion rows of the state tables (entry 3 repeats entry 2).
extern const std::int32_t TitanoxStampPrevStart[4], TitanoxStampPrevHit1[4], TitanoxStampPrevMid[4],
    TitanoxStampPrevHit2[4], TitanoxStampPrevEnd[4], TitanoxStampNextStart[4], TitanoxStampNextHit1[4],
    TitanoxStampNextMid[4], TitanoxStampNextHit2[4], TitanoxStampNextEnd[4], TitanoxSweepStart[4],
    TitanoxSweepSides[4], TitanoxSweepCentre[4], TitanoxSweepEnd[4], TitanoxTurnNeg[3][4], TitanoxTurnPos[3][4];

// ---- Cameras -------------------------------------------------------------------------------

void TitanoxCameraStart(Task* boss);
void TitanoxCameraStep(Task* boss);

// ---- Platforms -----------------------------------------------------------------------------

// The platform ring's angles: a(i) with every third step 5462.
std::int32_t TitanoxPlatformAngle(int i);
void TitanoxPlatformsCreate();
void TitanoxPlatformsStartState();
void TitanoxPlatformHit(int i);
// The second fight's platforms: two stamps break an even one, an odd one
// stays at its first crack.
void TitanoxEPlatformsCreate();
void TitanoxEPlatformHit(int i);
void TitanoxPlatformBreak(int i);
std::int32_t TitanoxPlatformState(int i);
std::int32_t TitanoxPlatformNeighbourMinState(int i);
std::int32_t TitanoxPlatformsMinState();
void TitanoxPlatformsRaise();
void TitanoxPlatformsRestore();
// The platform's TaskWork mode byte (4 gone), or 255 for an empty slot.
std::int32_t TitanoxPlatformMode(int i);
Task* TitanoxBrokenPartsCreate(Task* platform);

// ---- Shock wave, explosion, helpers --------------------------------------------------------

struct TitanoxShockWaveWork {
    float waveRate, ringRate, waveAlpha, ringAlpha;
    KwVector waveScale, ringScale;
    std::int32_t ringAngle, ringSpin, count;
};
Task* TitanoxShockWaveCreate(Task* parent, std::int32_t platformState);
// The same wave with a display of its own (the second fight's models).
Task* TitanoxShockWaveCreateWith(Task* parent, std::int32_t platformState, TaskFunc display);
Task* TitanoxEShockWaveCreate(Task* parent, std::int32_t platformState);
void TitanoxEShockWaveDisplay(Task* task);
void TitanoxShockWaveExec(Task* task);
void TitanoxShockWaveDisplay(Task* task);
void TitanoxShockWaveDestroy(Task* task);
float TitanoxShockWaveHeight(std::int32_t platformState);

struct TitanoxExplosionWork {
    std::int32_t count;
    float large, small, largeGrowth, smallGrowth, life;
};
Task* TitanoxExplosionCreate(const KwVector* position, float a, float b, float c);
void EffectTitanoxExplosionExec(Task* task);
void TitanoxExplosionDisplay(Task* task);
// The spheres' fade at a count: 1 at the start, 0 at the end of the life.
float TitanoxExplosionFade(std::int32_t count, float life);
void TitanoxExplosionDestroy(Task* task);
// Scales the current matrix by the factor and draws the explosion sphere, its
// radius scaled alike for the draw.
void TitanoxDrawExplosionSphere(float factor);
// The yaw of the view of the screen being drawn (0 without one).
std::int32_t TitanoxViewYaw();

void TurnAngleLimited(std::int32_t* angle, std::int32_t target);
// The quake's strength and frames for a distance.
void TitanoxQuakeFor(float distance, float strength, float* outStrength, std::int32_t* outFrames);
void TitanoxQuakeAt(const KwVector* point, float strength);
void TitanoxDrawModelScaled(KwModel* model, const KwVector* scale);
void TitanoxDrawMotionScaled(KwObject* object, const KwVector* scale, KwMotion* motion, float frame);
void SpawnRandomDirParticle(const KwVector* position, const KwVector* velocity, float radius, float size);
void SpawnRandomDirParticleAlt(const KwVector* position, const KwVector* velocity, float radius, float size);
// The six arena lifts: rope reels of the common objects, placed round the ring.
void TitanoxLiftsCreate();
// The same lifts at another height and rope scale.
void TitanoxLiftsCreateAt(float height, float scaleY);

// ---- Body debris ---------------------------------------------------------------------------

// Piece slots of one burst.
constexpr int TitanoxDebrisSlots = 10;
// The debris step of body part k: a burst (returned) or null.
Task* TitanoxBodyDebris(int k, Task* boss);
// The same step with another piece model and texture list (data-library names).
Task* TitanoxBodyDebrisWith(int k, Task* boss, const char* model, const char* texList);
void TitanoxBurstExec(Task* task);
void TitanoxBurstDisplay(Task* task);
void TitanoxBurstDestroy(Task* task);

// ---- Head rings ----------------------------------------------------------------------------

// A glowing ring that drops from the head and widens as the boss turns:
// kind 0 (61 frames) pushes the player, kind 1 (51 frames) is a faint echo
// without collision or sound.
struct TitanoxHeadBurstWork {
    std::int32_t kind;
    float growAcross, growHeight;
    float scaleAcross, scaleHeight;
    float jitter[6];
    std::int32_t frames;
};
Task* TitanoxHeadBurstCreate(Task* parent, std::int32_t kind);
void TitanoxHeadBurstExec(Task* task);
void TitanoxHeadBurstDisplay(Task* task);
void TitanoxHeadBurstDestroy(Task* task);
inline TitanoxHeadBurstWork* TitanoxHeadBurstOf(Task* t) {
    return t ? static_cast<TitanoxHeadBurstWork*>(t->userData.pointer) : nullptr;
}
// The ring's alpha for its frame count (before kind 1's fifth).
float TitanoxHeadBurstAlpha(std::int32_t frames);

// ---- Stairs --------------------------------------------------------------------------------

struct TitanoxStairWork {
    std::int32_t mode, requestedMode, timer, index, part, stairClass;
    float retractFactor, retractBase, extendRate;
    float depth, extendedDepth, retractedDepth, side, extendedSide;
    KwVector targetPoint;
    std::int32_t glow, glowOff, glowOffTimer;
    MovableLandSlot* slot;
    float carryRadius;
};
extern Task* TitanoxStairTasks[3];
// Step rows: 0-2 the body's, 3-5 the head's.
constexpr int TitanoxStairRows = 6;
// One step of a row as a child of the boss (null when the task cannot be had).
Task* TitanoxStairCreate(Task* boss, int row);
const char* TitanoxStairDisplayName(int row);
void TitanoxStairsCreate(Task* boss);
void TitanoxStairExec(Task* task);
void TitanoxStairDestroy(Task* task);
void TitanoxStairsUpdate();
// The sliding-in speed per frame at a health.
float TitanoxStairRetractSpeed(const TitanoxStairWork& w, float health);

// ---- Head pieces ----------------------------------------------------------------------------

// The head's three steps (0-2) and its mechanism (3), and each step's target.
extern Task* TitanoxHeadPieces[4];
extern Task* TitanoxHeadTargets[3];
void TitanoxHeadPiecesCreate(Task* boss);
// Body part 1's node matrix current: the pieces follow it.
void TitanoxHeadPiecesUpdate();
// True while player 1 flies its homing attack (action 13) with its controls
// free and step i's target is the nearest thing it may lock on to: that step
// carries nobody this frame.
bool TitanoxHeadHomingOnTarget(int i);
void TitanoxHeadMechanismExec(Task* task);
void TitanoxHeadMechanismDisplay(Task* task);
void TitanoxHeadTargetExec(Task* task);
void TitanoxHeadTargetDestroy(Task* task);
// A struck target stays dark this many frames.
constexpr std::int32_t TitanoxTargetDarkFrames = 180;
// The mechanism point in body part 1's frame.
inline constexpr KwVector TitanoxMechanismPoint = {-0.019805f, 102.327f, 10.1837f};

// ---- The moving stone block (row "UGOKIDAI" of both arenas) -----------------------------------

void UgokidaiInit(Task* task);
void UgokidaiExec(Task* task);
void UgokidaiDisplay(Task* task);
// The kind (0 to 2) of a placement's rotation z: its low byte mod 6, kinds 3
// to 5 repeating 0 to 2.
int UgokidaiKind(std::int32_t rotationZ);
float UgokidaiRideRadiusOf(int kind);
// The wave: the base height plus (cos(speed x frame + phase) - 1) x amplitude,
// with the speed in rotation x, the phase the low byte of rotation y x 256
// and the amplitude in scale y.
struct TaskWork;
float UgokidaiWaveHeight(const TaskWork* w, float baseY, std::uint32_t frame);

// ---- Second fight (stage 67) -------------------------------------------------------------------

extern ModuleRecord TitanoxEModuleRecord;
void TitanoxERegister();
void TitanoxEModuleStart();
void TitanoxEModuleEnd();
void TitanoxEModuleFirstFrame(Task* manager);
void TitanoxEBgDisplay(Task* task);
void TitanoxELiftsCreate();

// The second fight's boss: hurt by the walkers' shots on its armour and its
// body from above, and through its three weak points.
inline constexpr std::uint8_t WalkerShotClass = 6;
inline constexpr int TitanoxEWeakCount = 3;
struct TitanoxWeakWork {
    std::int32_t mode, requestedMode, modeTimer, bodyPart, index;
    KwVector offset;
    std::int32_t angles[3];
    std::int32_t flash, openCount;
    KwModel* armourModel;
    KwTexList* armourTexList;
    std::uint32_t targetDone[3];
    std::uint32_t registered;
};
extern Task* TitanoxEWeakPoints[TitanoxEWeakCount];
TitanoxWeakWork* TitanoxWeakWorkOf(Task* weak);

Task* TitanoxEBossCreate(const KwVector* position);
void BossTitanoxEExec(Task* task);
void TitanoxEBossDisplay(Task* task);
void TitanoxEBossDestroy(Task* task);
void TitanoxENodeCallback(KwObject* node);
Task* TitanoxEPartCreate(Task* boss, int i);
void TitanoxEPartUpdate(int i);
// Part i's collision shape from its row (set while player 1 is near it).
void TitanoxEPartShapeSet(Task* part, int i);
void TitanoxEPartDamage(Task* part);
// The collision part task i (null when it is missing).
Task* TitanoxEPartTask(int i);
int TitanoxEHandTurnRow(std::int32_t row, float frame);
// The damage rule alone on the record: an armour hit of weak point `weak`
// (-1 none) or a body hit by a shot at `shotHeight` (a negative height: no
// body hit). Returns 1 for an armour hit, 2 for a body hit, 0 for none.
int TitanoxEDamageStep(TitanoxWork* w, TitanoxWeakWork* weak, bool bodyHit, float shotHeight);

void TitanoxEWeakPointsCreate();
void TitanoxWeakExec(Task* task);
void TitanoxEWeakDisplay(Task* task);
void TitanoxEWeakDestroy(Task* task);
// Whether an inner target of a weak point facing `weakAngleY` may be hit by
// a player at `angleToPlayer` (both relative to the boss's facing).
bool TitanoxEInnerTargetFacing(std::int32_t angleToPlayer, std::int32_t weakAngleY);
Task* TitanoxEHitSpark(Task* boss, const KwVector* position);
Task* TitanoxEArmourBurst(Task* weak);
Task* TitanoxEBodyDebris(int k, Task* boss);
