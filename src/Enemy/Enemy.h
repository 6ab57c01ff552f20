#pragma once
// The enemies' common record and routines, as the enemy kinds and the rest of
// the game use them: the record every enemy (and a few objects and boss parts
// that reuse it) keeps in its task's second work slot, its set-up, the group
// counts that stage objects read, the motion player, the land probe and its
// surface responses, the senses and steering, damage and defeat.
//
// The stage flow sits below the enemies: it reaches the table reset through
// its subsystem hooks (StageSubsystems, src/main_gc/Game.h), which
// EnemyRegister fills. What the enemies need of libraries above them (the
// walkers' lock-on markers, the drive items, the small animals) comes through
// EnemyHooks, which those libraries fill.
#include "src/land/Land.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct KwMotion;
struct KwObject;

// ---- The group table ---------------------------------------------------------------------
// One count of live set-up enemies per group id; entry 255 counts the enemies
// without a hunt group. A count of 0: every enemy of that group is defeated or gone.
inline constexpr int EnemyGroupCount = 256;
extern std::uint8_t EnemyGroupCounts[EnemyGroupCount];
// Bit n set: trigger n of the waiting enemies has fired.
extern std::uint16_t OlvranTriggerMask;
// The group id of enemies that take part in no hunt.
inline constexpr std::uint8_t EnemyNoGroup = 255;

// Zeroes the group counts and the trigger mask (every stage load, start and restart).
void EnemyTableReset();
// Installs the enemies' answers in the stage flow's hooks.
void EnemyRegister();

// ---- The motion player -------------------------------------------------------------------
// One row of a kind's motion table.
struct EnemyMotionEntry {
    KwMotion* motion;
    std::uint16_t mode;      // play mode entered with this entry (low byte)
    std::int8_t next;        // entry moved on to when this one ends (modes 4, 6, 9)
    float blendStep;         // weight per step of the cross-fade into it; 1.0 cuts
    float speed;             // frames per step
};

// Play modes.
enum : std::uint8_t {
    EnemyMotionStart = 0,
    EnemyMotionBeginFade = 1,
    EnemyMotionFading = 2,
    EnemyMotionLoop = 3,
    EnemyMotionOnceNext = 4,
    EnemyMotionOnceHold = 5,
    EnemyMotionBackNext = 6,
    EnemyMotionBackHold = 7,
    EnemyMotionLoopRate = 8,
    EnemyMotionRateNext = 9,
    EnemyMotionWrapOnly = 10,
    EnemyMotionIdle = 11,
};
// `events` bits: 1 held at the end, or moved on by itself; 2 the end comes within the next step.
enum : std::uint8_t { EnemyMotionEventEnd = 1, EnemyMotionEventNearEnd = 2 };

struct EnemyMotion {
    float frame;          // while fading (mode 2): the fade weight 0..1
    float nextFrame;      // frame the next entry starts at
    float rate;           // speed factor of modes 8 and 9, the kind's
    std::uint8_t mode;
    std::uint8_t events;
    std::int8_t current;
    std::int8_t request;  // the kind changes motion by writing it
    std::uint8_t previous;
    std::uint8_t nextOfNext;
    std::uint16_t sinceChange;
    const EnemyMotionEntry* table;
    KwObject* object;
    // The motion pair of the blended draw.
    KwMotion* blendFrom;
    KwMotion* blendTo;
    float blendFromFrame;
    float blendToFrame;
};

// Sets the player up on a zeroed record: the kind's table, model tree and first
// entry. False (and the record left idle, one diagnostic) when an entry of the
// table up to the last one named has a motion without frames: such a motion
// could not be played.
bool EnemyMotionSetup(EnemyMotion* m, const EnemyMotionEntry* table, int entries, KwObject* object, int first);
// One step of the motion player.
void EnemyMotionStep(EnemyMotion* m);
// Draws the model tree as the player poses it (blended while fading).
void EnemyMotionDraw(const EnemyMotion* m);

// ---- The common record -------------------------------------------------------------------
// The record's flags.
enum : std::uint16_t {
    EW_KEEP_ON_LEDGE = 0x0001,
    EW_LEAN_TO_GROUND = 0x0002,
    EW_EXPLODE = 0x0004,
    EW_FREE_ANIMAL = 0x0008,
    EW_DROP_DRIVE = 0x0010,
    EW_IN_GROUP = 0x0020,
    EW_HIT_CEILING = 0x0040,
    EW_ON_FLOOR = 0x0080,
    EW_HIT_WALL = 0x0100,
    EW_NOT_LANDED = 0x0200,
    EW_CAUGHT = 0x0400,
    // Free for the kind. The kinds that a walker's shot can destroy at once
    // mark that with it, and the walker counts such a target as a kill.
    EW_KIND_FLAG = 0x0800,
    // A player's hit was found: the walkers' lock-on passes such an enemy by.
    EW_DAMAGED = 0x1000,
    EW_PROBE_ALL = 0x2000,
    EW_PROBE_SPECIAL_HIT = 0x4000,
};

struct EnemyWork {
    float velocity[3];
    std::uint32_t scratch[13];   // the kind's own words (EnemyScratchView)
    Task* holder;                // task that holds or locks this enemy; null none
    std::int8_t attackerPlayer;  // -1 none
    std::uint8_t groupId;        // 255: no hunt group
    std::int8_t kindByte0;
    std::int8_t kindByte1;
    std::int16_t kindWord;
    std::uint16_t flags;
    std::int16_t uvU;
    std::int16_t uvV;
    float bounceSpeed;           // upward speed of a player bouncing off it
    float home[3];
    float target[3];
    float centreOffset[3];
    float lastPos[3];
    std::uint32_t kindData[6];   // the kind's own (EnemyKindDataView)
    float groundNormal[3];
    std::uint32_t kindData2[4];  // the kind's own (EnemyKindData2View)
    float probeOffset[3];
    float probeTop;
    float wallRadius;
    float probeBottom;
    float ledgeDrop;
    float wallBounce;
    float floorBounce;
    float floorFriction;
    Angle wallTurn;
    float shadeSize;
    float shadeAspect;
    GroundQuery probe;
    float squashSpeed;
    Angle kindAngle;
    Angle turnStep;
    Angle kindAngle2;
    Angle targetAngle;
    Angle viewHalfAngle;
    float sightRangeSq;
    float nearRangeSq;
    EnemyMotion motion;
};

// A kind's view of one of its own blocks of the record (scratch, kindData,
// kindData2), checked to fit: `EnemyKindView<MyScratch>(e->scratch)`.
template <class View, class Word, std::size_t N>
View* EnemyKindView(Word (&block)[N]) {
    static_assert(sizeof(View) <= sizeof(block), "kind view does not fit the record's block");
    static_assert(alignof(View) <= alignof(Word), "kind view needs more alignment than the block");
    static_assert(std::is_trivially_copyable_v<View>, "kind views are plain records");
    return reinterpret_cast<View*>(block);
}

// The record of an enemy task (its own allocation hung in the second work
// slot; null when the task has none).
inline EnemyWork* EnemyWorkOf(Task* task) {
    return task ? reinterpret_cast<EnemyWork*>(task->velocityWork) : nullptr;
}

// A zeroed record with the defaults in the task's second work slot, home at the
// task's position; null (the task's exec becomes TaskFree) when no block could be had.
EnemyWork* EnemyWorkInit(Task* task);
// EnemyWorkInit, then the group from rotation Y's low byte (rotation Y keeps
// bits 8..15), the hunt candidacy and the group count.
EnemyWork* EnemyWorkInitGroup(Task* task);
// The group step itself, for kinds that carry their group elsewhere: counts the
// record in group `id` and offers it to a running hunt.
void EnemyGroupJoin(EnemyWork* e, const TaskWork* work, std::uint8_t id);
// End of an enemy step: lastPos, and the hunt told where a hunt group's enemy is.
void EnemyStorePosition(EnemyWork* e, const TaskWork* work);
// Counts the record out of its group once.
void EnemyGroupLeave(EnemyWork* e);
// Destructor of enemy tasks: unlinks the holder, counts the enemy out, stops
// its sounds and frees the record.
void EnemyDestructor(Task* task);
// The same, and the task's third work slot cleared.
void EnemyWorkRelease(Task* task);
// Destructor of objects that keep plain values in their second and third
// work slots: clears both so that nothing is freed through them.
void ObjStaticWorkDestruct(Task* task);
// Detaches the enemy from the task that holds it (a walker's lock-on marker).
void EnemyHolderUnlink(EnemyWork* enemy);

// ---- Land probe and surface responses --------------------------------------------------------
// Fills the record's probe from the probe point turned by the enemy's rotation.
void EnemyLandProbe(TaskWork* work, EnemyWork* e);
void EnemyHitCeiling(EnemyWork* e, TaskWork* work);
void EnemyHitFloor(EnemyWork* e, TaskWork* work);
void EnemyHitWall(EnemyWork* e, TaskWork* work);
// Display hook of the ground shade (draws nothing; leaves the draw bits 0x2400 clear).
void EnemyDrawShade(const EnemyWork* e, const TaskWork* work);

// ---- Senses and steering ---------------------------------------------------------------------
// Notice: 0 nobody, 1 player 0, 2 player 1.
int EnemyPlayerInSight(const TaskWork* work, const EnemyWork* e);
int EnemyPlayerInRange(const EnemyWork* e, const TaskWork* work);
int EnemyPlayerInRangeOfHome(const EnemyWork* e);
int EnemyPlayerInRangeOfCentre(const EnemyWork* e);
// Heading routines: store the heading in targetAngle and answer |rotation Y - heading|.
int EnemyAngleToTarget(const TaskWork* work, EnemyWork* e);
int EnemyAngleToHome(const TaskWork* work, EnemyWork* e);
int EnemyAngleToPlayer(const TaskWork* work, int player, EnemyWork* e);
int EnemyTurnToTarget(EnemyWork* e, TaskWork* work);
int EnemyTurnToHome(EnemyWork* e, TaskWork* work);
int EnemyTurnToPlayer(EnemyWork* e, TaskWork* work, int player);
// The heading (as rotation Y faces it) of the direction (dx, dz).
Angle EnemyHeading(float dx, float dz);
// Squared 3D distance to the player; a very large value when the player is absent.
float EnemyPlayerDistanceSq(int player, const TaskWork* work);
void EnemyClampToHome(const EnemyWork* e, TaskWork* work, float radius);
void EnemyClampToHomeXZ(TaskWork* work, const EnemyWork* e, float radius);
// False (target unchanged) when the player is absent.
bool EnemyTargetNearPlayer(int player, int spot, EnemyWork* e);
int EnemyPointOnScreen(const KwVector* point);
void EnemySetCentreFromParam(TaskWork* work, EnemyWork* e);
void EnemySetCentreFromParamBack(TaskWork* work, EnemyWork* e);
void EnemySquashWobble(EnemyWork* e, TaskWork* work);

// ---- Damage and defeat -----------------------------------------------------------------------
// 1 when the enemy was damaged this step (its hurt flag, or inside a blast).
int EnemyCheckDamage(TaskWork* work, EnemyWork* e);
// The player who hit an enemy from above bounces up.
void EnemyBouncePlayer(int player);
// The defeat: hunt, shot credit, group count, defeated flag, puff and sound,
// drive item and small animal.
void EnemyDefeat(TaskWork* work, EnemyWork* e);
// The exec of the short-lived task the defeat leaves behind.
void dmyEnemy(Task* task);
// The sound of a defeat's explosion.
inline constexpr int EnemyDefeatSound = 0x8015;
// The blast sound at a position with the short-lived task (named `name`) that
// lives on after it; nothing, and false, when that task cannot be had.
bool EnemyBlastSound(const float* position, const char* name);

// ---- What libraries above the enemies answer -------------------------------------------------
struct EnemyHookTable {
    // The holder (a walker's lock-on marker) lets go of its enemy.
    void (*holderRelease)(Task* holder);
    // A kind-1 hit of a walker's shot counts one kill in that shot.
    void (*creditShot)(TaskWork* enemy);
    // One-player play's defeat drops: a drive item, a freed small animal.
    Task* (*dropDrive)(const KwVector* position);
    Task* (*freeAnimal)(float x, float y, float z);
};
extern EnemyHookTable EnemyHooks;

// ---- Break-apart pieces and debris -------------------------------------------------------------
struct KwModel;
struct KwTexList;
struct UvAnim;
// One flying piece (the fourth work record of its task).
struct EnemyPiece {
    std::int8_t state;        // 0 flying, 1 fading; 2 and 3 the same, run also while play is frozen
    std::uint8_t groundTick;  // steps between ground tests
    std::int16_t timer;       // steps flown; fade level 255 .. 0
    Angle spin[3];
    Angle angles[3];
    float velocity[3];
    float position[3];
    KwTexList* texList;       // null for debris
    KwModel* model;
};
inline EnemyPiece* EnemyPieceOf(Task* task) { return task ? reinterpret_cast<EnemyPiece*>(task->auxWork) : nullptr; }

// Throws the models of the null-terminated list as pieces, then the debris.
void EnemyBreakApart(const TaskWork* work, KwModel* const* models, KwTexList* texList);
// `count` debris shards from a position with the given angles.
void EnemyDebrisScatter(int count, const KwVector* position, const Angle angles[3]);
Task* EnemyPieceTaskCreate(TaskFunc exec);
void EnemyPieceExec(Task* task);
void EnemyDebrisExec(Task* task);
void EnemyPieceDisplayFade(Task* task);
void EnemyPieceDisplay(Task* task);
void EnemyPieceMoveBounce(EnemyPiece* piece);
void EnemyPieceMove(EnemyPiece* piece);
// Debris shards a defeat scatters: fewer in two-player play.
inline constexpr int EnemyDebrisCount = 64;
inline constexpr int EnemyDebrisCountTwoPlayer = 16;

// ---- The enemy ball ------------------------------------------------------------------------------
// A caught enemy's body as a small spinning ball the catching player carries and throws.
struct KwObject;
struct EnemyBall {
    KwVector velocity;        // the loose-object physics work (ObjectPhysicsView)
    KwVector acceleration;
    KwObject* object;
    KwTexList* texList;
    KwVector targetScale;
    KwVector drawOffset;
};
inline EnemyBall* EnemyBallOf(Task* task) { return task ? reinterpret_cast<EnemyBall*>(task->velocityWork) : nullptr; }
// The ball for `player` at its hold point; null (nothing made) for a player
// number that names no present player.
Task* EnemyBallCreate(int player, KwObject* object, KwTexList* texList, const KwVector* targetScale,
                      const KwVector* drawOffset);
void EnemyBallExec(Task* task);
void EnemyBallDisplay(Task* task);
// Where a player holds what it carries: between its hands as its display
// last placed them, or a little above its position before it was ever drawn.
KwVector EnemyPlayerHoldPoint(int player);

// ---- The explosion -----------------------------------------------------------------------------
// The fireball of enemies, bosses and exploding objects: three growing and
// fading shells in one of ten sizes, throwing rings of dust.
inline constexpr int ExplosionKindCount = 10;
struct Explosion {
    std::uint8_t done;
    std::uint8_t kind;
    std::int16_t age;
    KwVector position;
    float layerScale[3];
    float layerGrowth[3];
    float layerAlpha[3];
};
inline Explosion* ExplosionOf(Task* task) { return task ? reinterpret_cast<Explosion*>(task->auxWork) : nullptr; }
// An explosion of kind 0..9 at the position (other kinds: nothing); loads the textures.
void ExplosionCreate(const KwVector* position, int kind);
// Loads the explosion textures once, kept by a "ManTex" task until the stage frees it.
void ExplosionTexLoad();
void ExplosionTexRelease(Task* task);
Task* ExplosionTaskCreate();
void ExplosionExec(Task* task);
void ExplosionDisplay(Task* task);
// The keeper task while the explosion textures are loaded, else null.
extern Task* ExplosionTexKeeper;
// The explosion texture list (filled while the keeper lives).
KwTexList* ExplosionTextures();
// The sphere of the large blasts (a boss's weak point, a stage's opaque
// blast): radius 5, wrapped once in the explosion fire, and its UV record,
// which scrolls the fire over it (u 1, v 2 units a step).
KwModel* ExplosionSphereModel();
const UvAnim* ExplosionSphereUv();

// ---- Texture keepers ---------------------------------------------------------------------------
// The enemy weapons and effects load their texture list once per stage and
// keep it with a level-0 "ManTex" task whose destructor releases the list and
// clears `*keeper`, so the stage's task tear-down unloads it. By archive name,
// or by each texture's own name when `archive` is null. Nothing when `*keeper`
// is already set; the list is released again when no keeper can be made.
void EnemyTexKeep(Task** keeper, KwTexList* list, const char* archive);

// ---- Shared robot helpers ----------------------------------------------------------------------
// A robot's heading is rotation Y; its forward axis is the local +x axis.
// Forward speed is velocity x and sideways speed velocity z; the first and
// third scratch words are their accelerations; the fifth kindData word is the
// home range; uvU the return countdown of the home leash.
inline constexpr std::uint16_t RobotReturning = 0x1000;   // TaskWork flag: going home
inline constexpr std::uint16_t RobotPlayerNear = 0x2000;  // TaskWork flag: a player is in range
float RobotAcceleration(const EnemyWork* e, int axis);    // axis 0 forward, 2 sideways
void RobotSetAcceleration(EnemyWork* e, int axis, float value);
float RobotHomeRange(const EnemyWork* e);
void RobotSetHomeRange(EnemyWork* e, float range);

// The point of the body's frame turned about Y by the heading, plus the position.
void OrpelBodyPoint(const TaskWork* work, const KwVector* point, KwVector* out);
// The direction of the body's frame turned about Y by the heading.
void OrpelBodyDirection(const TaskWork* work, const KwVector* direction, KwVector* out);
// Keeps the returning flag and its countdown (90 to 209 steps once outside the range).
void OrpelHomeLeash(TaskWork* work, EnemyWork* e);
// EnemyDestructor, and the sounds owned by the task itself stopped too.
void OrpelDestructor(Task* task);
// Turns home while returning, else toward the nearest player while one is near.
void EnemyTurnHomeOrPlayer(TaskWork* work, EnemyWork* e);
// One patrol step of a hovering bomber.
void EnemyHoverPatrolMove(EnemyWork* e, TaskWork* work);
// One steering step of a homing bomb toward the nearest player; writes its velocity.
void HomingBombSteer(TaskWork* work, KwVector* velocity);
// The nearest present player, or -1 when no player is present (where the
// nearest-player query alone would answer player 0).
int EnemyNearestLivePlayer(const KwVector* point);
// The pitch of a velocity as the shots face it: asin(-vy / |v|) in Angle
// units, 0 for a zero velocity; and its heading atan2(vx, vz).
Angle EnemyShotPitch(const float* velocity);
Angle EnemyShotHeading(const float* velocity);
// A fresh random value in [0, 1) of the game's generator.
float EnemyRandomUnit();
// The task of a weapon or effect: with a parent, its child (own TaskWork,
// position and rotation copied from the parent); without one, a level-3 task
// of that name with its own TaskWork. Null when either cannot be had.
Task* EnemyShotTaskCreate(Task* parent, TaskFunc exec, const char* name);

// ---- Shots ---------------------------------------------------------------------------------
// What the straight shots (bullet, laser, capturing bubble) share.
struct CollisionShape;
struct KwModel;
// The record (EnemyWorkInit, with the probe fields of a shot), the collision
// record of list kind 3 from `shapes` without its target flag, the velocity
// and the rotation facing it. Null when the record cannot be had.
EnemyWork* EnemyShotSetup(Task* task, const CollisionShape* shapes, int shapeCount, const float* velocity);
// One flight step: position += velocity unless time is stopped, the
// accelerations cleared, then (when `land`) the land probe and its three
// responses. True when the land was touched (ceiling, floor or wall).
bool EnemyShotFly(TaskWork* work, EnemyWork* e, bool land);
// The contact flags of a shot's TaskWork.
inline constexpr std::uint16_t EnemyShotContact = 0x1 | 0x4 | 0x8;
// Spent: burst size 5.0, fade 0, timer 0, the first shape disabled.
void EnemyShotSpend(Task* task);
// One spent step (nothing while time is stopped): the burst grows to 25.0,
// then fades by 0.05; true once the fade has dropped below -1.0.
bool EnemyShotSpentStep(TaskWork* work);
// Draws `model` with `list` at the shot's position, turned y, x, z.
void EnemyShotDraw(const TaskWork* work, KwTexList* list, KwModel* model);
// The length of a velocity.
float EnemyShotSpeed(const float* velocity);
