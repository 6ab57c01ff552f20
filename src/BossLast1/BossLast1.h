#pragma once
// The first last boss's fight pieces: the ikura pods the boss scatters and
// releases, the projectiles' smoke segments, the glows and their rings, the
// blended motion drawing of the boss's body with its body points, the fight
// camera, the orb on the boss, the arena's centre collision, the splash and
// pass-sound watchers, the rising liquid, the breath puffs, the tube sparks
// and the placed tube object ENESPARK.
//
// The boss itself (its task, modes and attacks) is the fight module's: it
// owns the state these pieces read (the boss task, its extension record,
// the body points, the hit-area follow rows, the arena centre, the mode and
// hold words) and gives the pods their behaviour. The pieces reach the boss
// only through what is declared in the first section below.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwObject;
struct KwMotion;
struct KwModel;
struct KwTexList;
struct MotionCtrl;
struct PathData;
struct CollisionHit;
struct CollisionShape;
struct MotionTableRow;

// ---- The boss's side -------------------------------------------------------------------------

// The body points of the final bosses: the motion drawing writes 0 to 31 from
// the tagged nodes of the drawn body, except point 5, which the boss keeps.
constexpr int BL1BodyPointCount = 32;
extern KwVector BL1BodyPoints[BL1BodyPointCount];
// The boss task, null while there is none.
extern Task* BL1BossTask;
// The arena centre the boss turns about, (0, -3, 0) at start.
extern KwVector BL1ArenaCentre;
// 1 selects the single-ring ikura scatter without obstacles; any other value
// is handed to the manager as its kind flag.
extern std::int32_t BL1ModeWord;
// While 1 the ikura release waits.
extern std::int32_t BL1HoldWord;

// A hit-area follow row of the boss: the shape's centre follows a body point
// (node index -1 keeps its static centre). The pods keep away from the first
// BL1ObstacleCount rows by the float at byte 28, the row's spare value.
struct BL1FollowRow {
    std::int8_t node;
    KwVector offset;
    KwVector result;  // the shape's centre this frame
    float radius;
};
static_assert(sizeof(BL1FollowRow) == 32);
constexpr int BL1FollowRowCount = 58;
constexpr int BL1ObstacleCount = 35;
extern BL1FollowRow BL1Obstacles[BL1FollowRowCount];

// The boss's extension record, held by its BossWork (extra).
struct BL1BossWork {
    std::uint8_t modeCopy;
    std::uint8_t returnMode;
    std::uint8_t walkCode;
    std::int8_t attackCode;    // the attack code LastBoss1ForceAttack sets
    std::int8_t patternIndex;
    std::uint8_t sideFlags;
    std::uint16_t pauseTimer;
    std::uint16_t contactCooldown;
    Task* cameraTask;
    Task* spawnTask;           // the ikura manager or the energy volley
    Task* glideTask;
    Task* weakPointTask;
    Task* backPlatformTask;
    KwObject* modelCopy;
    float neckBlend;
    float walkSpeedFactor;
    KwVector glidePush;
    // The camera request the fight camera follows (BL1CameraCreate's byte).
    std::uint8_t cameraRequest;
    // The part the ikura release keeps the player away from and the glows
    // follow; null: the arena centre.
    const KwVector* targetPart;
};
using LastBoss1Ext = BL1BossWork;
// The extension record of a boss task, or null.
BL1BossWork* BL1BossWorkOf(Task* boss);
// heading(a) - heading(b) about the arena centre (atan2 of the x and z
// offsets, 65,536 to the turn), as a signed 16-bit value. The boss's own
// "heading(b) - heading(a)" is BossAngleDiff below.
std::int32_t BL1ArenaAngleDelta(const KwVector* a, const KwVector* b);

// ---- Ikura pods, smoke segments, glows -------------------------------------------------------

constexpr int BL1IkuraSlots = 128;
// Slot i holds the pod created i-th, null once it is released.
extern Task* BL1IkuraTable[BL1IkuraSlots];

// The manager's record (its fourth work slot). The manager's TaskWork mode is
// its state (0 scatter, 1 wait, 2 release, 4 done, 5 hold, 6 pop, 7 launch),
// the timer its release countdown.
struct BL1IkuraManagerWork {
    std::int16_t count;
    std::int16_t remaining;
    std::int16_t obstacleCount;
    const BL1FollowRow* obstacles;
    std::int32_t ramp;
    std::uint32_t kind;  // 1: the second variant
};
// A pod's record (its fourth work slot); its TaskWork mode is the pod state.
struct BL1PodWork {
    std::uint8_t sector;
    std::uint8_t slot;
    std::int32_t spin;
    std::uint32_t kind;
    float height;        // the pod's true height; it starts at -10
    float scale[6];
};

Task* BL1IkuraManagerCreate(Task* parent, int kind, int obstacleCount, const BL1FollowRow* obstacles);
Task* BL1IkuraSpawn(Task* parent);
int BL1IkuraManagerDone(Task* manager);
Task* BL1IkuraCreate(Task* manager, const KwVector* position, int sector, int slot);
// The sector (0 to 7) of an angle; 0xFFFF and above count as sector 7.
int BL1IkuraSector(std::uint32_t angle);
// The private generator that reseeds the shared one before each draw.
void BL1IkuraSeed(std::uint32_t seed);
// x' = c x + s z, then z' = c z - s x' (a the parent work's y angle).
void BL1OffsetTurnY(Task* object, KwVector* offset);

Task* BL1IkuraSmokeCreate(Task* parent, const KwVector* from, const KwVector* to);
void BL1IkuraSmokeExec(Task* task);
// The colour of a smoke segment at an age (0 to 20; 0 past the end).
std::uint32_t BL1SmokeColour(int age);

// Glows of type 0 or 1 (any other type makes nothing).
Task* BL1GlowCreate(Task* parent, int type, const KwVector* followed);
Task* BL1GlowRingCreate(Task* parent, const KwVector* followed, int ringsLeft, int type);

// ---- Blended motion drawing --------------------------------------------------------------------

constexpr int BL1TaggedNodeCount = 32;
constexpr int BL1MotionPairCount = 8;
// What the boss draws: its base tree (the motions' pose source), the tree the
// blend is written into and drawn, the tagged nodes whose world points become
// the body points, and the motion pairs blended by weight.
struct BL1DrawSet {
    KwObject* base;
    KwObject* draw;
    KwObject* tagged[BL1TaggedNodeCount];
    std::int32_t tagNumbers[BL1TaggedNodeCount];
    const KwMotion* pairs[BL1MotionPairCount][2];
};
extern BL1DrawSet BL1Draw;
void BL1NumberTaggedNodes(KwObject* tree);
const KwMotion* BL1MotionPartner(const KwMotion* motion);
// A deep copy of a tree (flag bits 0 and 1 cleared in every node), or null
// with nothing left over; BL1TreeFree releases one.
KwObject* BL1TreeCopy(const KwObject* tree);
void BL1TreeFree(KwObject* copy);
void BL1MotionDraw(const MotionCtrl* ctrl, float weight);
// The body of the program: a box tree of a trunk and 32 tagged limbs (limb n
// the (n + 1)-th node of the walk), with one pair of motions of 32 frames
// (0 lifts every limb by 6, its partner 1 swings it out by 6 along x).
KwObject* BL1BodyTree();
KwObject* BL1BodyTagged(int n);
const KwMotion* BL1BodyMotion(int which);
// BL1Draw set up for the body of the program: its tree as the base, a copy
// to draw, its limbs tagged and numbered, its two motions paired. False
// (BL1Draw left empty) when the copy cannot be had; BL1DrawRelease frees it.
bool BL1DrawSetUpBody();
void BL1DrawRelease();

// ---- Fight camera ------------------------------------------------------------------------------

// The controller's record (its second work slot).
struct BL1CameraSlot {
    const KwVector* point;
    KwVector offset;
};
struct BL1CameraWork {
    std::uint8_t flags;        // bit 0 height override, bit 2 follow, bit 3 push away
    std::uint8_t previous;     // the previous request
    const std::uint8_t* request;
    std::uint8_t state;
    std::int16_t countdown;
    float height;
    float spare;
    BL1CameraSlot slots[6];
    KwVector* output;
    const KwVector* target;
    KwVector offset;
};
constexpr std::uint8_t BL1CamHeight = 0x01, BL1CamFollow = 0x04, BL1CamPushAway = 0x08;
// The follow camera's record values (distance, height, ease) the task eases to.
struct BL1FollowRecord {
    KwVector* point;
    float distance;
    float height;
    float ease;
};
extern BL1FollowRecord BL1FollowCamera;
// The one follow-camera task, null while there is none.
extern Task* BL1PointCamera;

Task* BL1CameraCreate(Task* boss, const std::uint8_t* request, KwVector* output);
Task* BL1PointCameraCreate(KwVector* output);
void BL1CameraExec(Task* task);
void BL2BossPointCameraExec(Task* task);
// The setters (controller task): each takes one camera slot.
void BL1CameraViewA(Task* camera);
void BL1CameraViewB(Task* camera);
void BL1CameraViewC(Task* camera);
void BL1CameraLowView(Task* camera);
void BL1CameraHighView(Task* camera);
void BL1CameraRiseView(Task* camera);
void BL1CameraFallView(Task* camera);
void BL1CameraEventMotion(Task* camera, int which);  // 1 to 3
// The camera motion event motion 1, 2 or 3 plays (null for another number).
const KwMotion* BL1CameraEventMotionRecord(int which);
void BL1CameraReleaseView(Task* camera, int request);
BL1CameraWork* BL1CameraWorkOf(Task* camera);

// ---- Orb, centre collision, watchers, liquid ---------------------------------------------------

// The boss texture list ("blightning01" .. "weakpoint02"), loaded on first use.
KwTexList* BL1BossTexList();
void BL1TexturesRelease();

Task* BL1OrbCreate(Task* boss, const KwVector* followed);
void BL1OrbExec(Task* task);
Task* BL1CentreColliCreate(Task* parent);
Task* BL1SplashWatchCreate(Task* parent, const KwVector* followed, float heightOffset);
Task* BL1PassSoundCreate(Task* parent, const KwVector* reference, const KwVector* followed);

// The liquid's tuning.
struct BL1LiquidTuning {
    float riseStep, topLevel, boostPush, depthFactor, smallestKick, gravity, largestSpeed, largestKick, deepKick,
        randomDamping;
    std::int16_t boostLength, kickPeriod;
};
extern const BL1LiquidTuning BL1LiquidTune;
// The liquid task while it exists; its TaskWork mode is 0 rising, 1 full, 2 ending,
// scale.x the level, the timer the boost counter.
extern Task* BL1Liquid;
Task* BL1LiquidCreate(Task* boss);
void BL1LiquidExec(Task* task);
void BL1LiquidFloat(KwVector* position, float* verticalSpeed, std::int16_t* counter);

// ---- Breath puffs, tube sparks, the tube object -------------------------------------------------

Task* BL1BreathCreate(const KwVector* position, float limit, int type, const KwVector* velocity);
void BL1BreathExec(Task* task);
void BL1BreathEmitLight(const KwVector* direction, const KwVector* source, float reach);
void BL1BreathEmitDark(const KwVector* direction, const KwVector* source, float reach);

void ENESPARK(Task* task);
Task* BL1TubeEmitterCreate(Task* parent, const PathData* path);
Task* BL1TubeSparkCreate(Task* emitter, const void* firstPoint, int count);
void BL1TubeSparkExec(Task* task);

// ---- The fight: module, boss, shield flash, glide path, energy ----------------------------------

// The module "LASTBS1 " (row "boss_last1", stage 65).
struct ModuleRecord;
extern ModuleRecord BossLast1ModuleRecord;
void BossLast1Register();
void BossLast1ModuleStart();
void BossLast1ModuleEnd();
void BossLast1ModuleFirstFrame(Task* task);
void BossLast1ArenaBoundaryExec(Task* task);
void BossLast1ArenaBoundary();
void BossLast1WaterDisplay(Task* task);
extern float BL1ArenaRadius;
// The boundary's rule on one position (player mode byte, motion row, boss
// mode): 0 leave it, 1 put it back on the circle (written to x and z), 2 the
// player dies.
int BossLast1BoundaryRule(float* x, float* z, int motionRow, int playerMode, int bossMode);
// The liquid surface's texture frame word for a clock: frame = clock mod 16,
// bit 0x4000 of the old word kept.
std::uint32_t BossLast1LiquidFrame(std::uint32_t word, std::uint32_t clock);
KwObject* BL1LiquidTree();

// The boss's own record (its second work slot).
struct LastBoss1Work {
    std::int32_t turnSpeed;
    std::int32_t pointHeading;
    std::int32_t knockHeading;
};
// Boss modes.
enum : std::uint8_t {
    LB1Intro = 1, LB1Walk2 = 2, LB1Walk3 = 3, LB1Walk = 4, LB1Lunge = 6, LB1Energy = 7, LB1Glide = 8,
    LB1Spit = 9, LB1Damage = 10, LB1Pause = 11, LB1Death = 12, LB1CamRelease = 13, LB1Viewer = 14,
};
// TaskWork flags of the boss.
constexpr std::uint16_t LB1Mirrored = 0x100, LB1NeckHeld = 0x200, LB1Hurting = 0x4;
// Side flag bits of the extension.
constexpr std::uint8_t LB1SideMirror = 0x1, LB1SideNegative = 0x4, LB1SideSettling = 0x8, LB1SideFacing = 0x10;
constexpr int LB1ShapeCount = 58;
constexpr int LB1MotionRows = 26;
// Set when a contact, a ball or an egg hurts the player.
extern std::uint8_t LastBoss1Hurt;
Task* LastBoss1Create();
void LastBoss1Exec(Task* task);
void LastBoss1Display(Task* task);
void LastBoss1Destroy(Task* task);
void LastBoss1SetMode(Task* task, int mode);
// The exec's parts: the current mode's step, the per-frame rules (point 5,
// the weak point's hit, the side, the neck blend) and the player's touch.
void LastBoss1ModeStep(Task* task);
void LastBoss1Frame(Task* task);
void LastBoss1Contact(Task* task);
int LastBoss1PatternStart(Task* task);
int LastBoss1PatternNext(Task* task);
std::uint32_t LastBoss1GetPointHeading();
int LastBoss1ForceAttack(int code);
// The attack row of a health (clamped to 1..6), ending with -1.
const std::int8_t* LastBoss1AttackRow(float health);
// The mode of an attack code, -1 for one not in the table.
int LastBoss1CodeMode(int code);
LastBoss1Work* LastBoss1WorkOf(Task* boss);
// 1 when the hit's other shape's guard bits (2-3) are lower than this task's
// shape's harm bits (0-1); 0 when either is null.
int LastBoss1ContactTest(const CollisionHit* hit, Task* task);
// The push speed of a contact by boss shape (motion 202 first).
float LastBoss1PushSpeed(int shape, bool motion202);
// The walk choice: 0 keep, 1 switch at once, 2 blend; the code written.
int LastBoss1PickWalk(Task* boss, int first, int* code);
int LastBoss1FacingAgrees(Task* boss);
// The distance factor of the neck blend at a distance.
float LastBoss1DistanceFactor(float distance);
float LastBoss1NeckEase(float blend, float target);
const MotionTableRow* LastBoss1MotionTable();
// The hit areas' static table and follow rows.
extern const CollisionShape LastBoss1Shapes[LB1ShapeCount];

// Arena helpers (about the arena centre, 65,536 to the turn).
std::int32_t BossAngleDiff(const KwVector* a, const KwVector* b);
std::int32_t BossAngleAbsDiff(const KwVector* a, const KwVector* b);
float BossArenaDistance(const KwVector* point, KwVector* offset);
KwVector BossArenaPointAt(const KwVector* direction, float length);
std::int32_t BossArenaHeading(const KwVector* point);
KwVector BossArenaLocalToWorld(std::int32_t angle, const KwVector* local);

// Event cameras of the fight (through the fight camera's request byte).
void BossLast1CameraSetting2(Task* boss);
void BossLast1CameraSetting3(Task* boss);
void BossLast1CameraSpitStart(Task* boss);
void BossLast1CameraSpitEnd(Task* boss, int attackCode);
void BossLast1CameraDeath(Task* boss);
// The exec of the glide end and the back platform: register unless paused.
void BL1PlatformExec(Task* task);
Task* BL1BackPlatformCreate(Task* boss);
Task* BL1BreathRingCreate(Task* boss);

// Shield flash: the one guard (set while a shell lives).
extern Task* BL1DefendGuard;
Task* BL1DefendCtlCreate(const KwVector* p, const KwVector* v);
void BL1DefendCtlExec(Task* task);
void BL1DefendCtlDestroy(Task* task);
Task* BL1DefendCreate(const KwVector* p, const KwVector* v, int variant);
void BL1DefendExec(Task* task);
void BL1DefendDisplay(Task* task);
Task* BL1DefendPikaCreate(const KwVector* position);
void BL1DefendPikaExec(Task* task);
void BL1DefendPikaDisplay(Task* task);

// Glide path.
struct BL1GlideLink {
    Task* next;
    PathData* copy;
    std::uint32_t spare;
};
extern Task* BL1GlideFirst;
extern PathData* BL1GlideRider;
// The three tables (0 normal, 1 mirrored: one 19-point header; 2: four).
const PathData* const* BL1GlideTable(int which);
Task* BL1GlidePathCreate(const PathData* const* table, int count, std::int32_t angle);
void BL1GlidePathDestroy(Task* task);
// 1 while a player rides one of the chain's paths.
int BL1GlideCarries();

// Energy volley and eggs.
struct BL1EnergyParams {
    std::uint8_t count, lifetime, variant, pad;
    const KwVector* source;
    const KwVector* aim;
    float base;
    Task* target;
    float a, b;
};
struct BL1EnergyVariant {
    std::uint16_t interval, spare;
    float speed, turn;
};
extern const BL1EnergyVariant BL1EnergyVariants[3];
Task* BL1EnergyCreate(Task* boss, const BL1EnergyParams* params, int* interval);
int BL1EnergyCount(Task* volley);
void BL1EnergyCharge(Task* volley);
void BL1EnergyRelease(Task* volley);
Task* BL1EnergyBallCreate(Task* volley, int side);
void BL1EnergyExec(Task* task);
void BL1EnergyBallExec(Task* task);
void BL1EnergyBallDisplay(Task* task);
// True when a ball pushes the player: within 39 (35.1 below height 0), not
// above the ball in actions 61-64 or 66-68, and no hurt flag.
bool BL1EnergyBallTouches(const KwVector* ball, const KwVector* player, int action, bool hurt);
// The eggs (the ikura pods the spit manager makes).
void BL1EnergyEggExec(Task* egg);
void BL1EnergyEggDisplay(Task* egg);
// The egg's model at a place, turned and scaled, under the eggs' light (9);
// the second last boss's volley balls draw the same way.
void BL1EnergyEggDraw(const KwVector& at, Angle heading, float scale);
void BL1EnergyEggDestroy(Task* egg);
void BL1EnergyEggBurst(Task* egg);
// The egg's flight step for a distance: 4.5 / sqrt(d), 0 at d = 0.
float BL1EnergyEggStep(float distance);
// The egg rule's variant: the first final boss's, or the second's (whose
// push and repel calls go live with that boss).
struct BL1EggVariant {
    float nearRange;
    float middleA, middleB;   // the flight curve's middle points (fractions)
    float straightBeyond;
    void (*push)(Task* egg, int player);       // null: push player 0 at 5.0
    void (*repel)(Task* egg);                  // null: the first boss's hurt flag
};
extern const BL1EggVariant BL1EggFirst;
extern const BL1EggVariant BL1EggSecond;
