#pragma once
// The second last boss's fight in open space (stage 66, module "LASTBS2 "):
// the module with its space scenery, the boss and its attack program, the two
// transformed characters who take turns against it, the players manager that
// hands the fight over, the weak point, the volleys of energy balls, the
// cannon beams, the star field and the fight's small push and camera helpers.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct ModuleRecord;
struct CharacterWork;

// ---- Module ------------------------------------------------------------------------------------

extern ModuleRecord BossLast2ModuleRecord;
void BossLast2Register();
void LastBoss2ModuleStart();
void LastBoss2ModuleEnd();
void LastBoss2ModuleFirstFrame(Task* task);
void LastBoss2BgExec(Task* task);
void LastBoss2BgDisplay(Task* task);
void LastBoss2BgOverlayDisplay(Task* task);
// One untextured additive quad over the whole screen; nothing for alpha 0.
void DrawScreenQuadAdditive(std::uint32_t argb);
// The scenery's reddening by the game's frame counter: 0 up to 7,200, then
// (n - 7,200) / 10,800, 1 from 18,000.
float LastBoss2FadeFactor(std::uint32_t frame);
// The planet's tint and the overlay's colour at a fade factor.
std::uint32_t LastBoss2PlanetTint(float fade);
std::uint32_t LastBoss2OverlayColour(float fade);
// The fade factor the background task wrote last (0 without one).
float LastBoss2BgFade(const Task* task);

// The fight's globals (null when absent).
extern Task* LastBoss2BossTask;
struct LastBoss2PlayersWork;
extern LastBoss2PlayersWork* LastBoss2PlayersManager;
extern Task* LastBoss2StarTask;
extern Task* SuperTavikEffectTexManager;

// ---- The boss ----------------------------------------------------------------------------------

enum : std::uint8_t {
    LB2Intro = 0, LB2Idle = 1, LB2Pause = 2, LB2Hurt = 3, LB2Ikura0 = 5, LB2Ikura1 = 6, LB2Ikura2 = 7,
    LB2Cannon0 = 8, LB2Cannon1 = 9, LB2Cannon2 = 10, LB2Both = 11, LB2BothLast = 12, LB2Defeat = 13,
};
constexpr std::uint16_t LB2Locked = 0x4, LB2CameraAdjustRequest = 0x100;
constexpr int LB2ShapeCount = 34;
constexpr int LB2TrackedNodes = 27;

struct LastBoss2Work {
    std::uint8_t modeMirror;
    std::int8_t attackStep;
    std::uint8_t seenPlayer;
    std::int16_t repelTimer;
    std::int16_t reshowTimer;
    std::uint32_t repelPause;
    Task* weakPoint;
    Task* projectiles;
    Task* cannon;
};
LastBoss2Work* LastBoss2WorkOf(Task* boss);

Task* LastBoss2Create();
void LastBoss2Exec(Task* task);
void LastBoss2Display(Task* task);
void LastBoss2Destructor(Task* task);
void LastBoss2SetMode(Task* task, int mode);
std::uint8_t LastBoss2IsLocked();
std::uint8_t LastBoss2StartRepelPause();
void LastBoss2EndRepelPause();
std::uint8_t LastBoss2GetRepelPause();
// The attack row of a health (its whole part clamped to 1..6), ending with -1.
const std::int8_t* LastBoss2AttackRow(float health);
// The next attack mode of the boss's row; advances its step.
int LastBoss2NextAttack(Task* boss);
// The weak-point strike and the body touches of one frame.
void LastBoss2CheckHits(Task* boss);
// b + unit(a - b) * (|a - b| + d).
KwVector PointBeyondAlongLine(const KwVector& a, const KwVector& b, float d);
// The boss's shapes placed on the tracked nodes (ColliRegister after).
void LastBoss2UpdateCollision(Task* boss);
// The tracked node entries the boss's body writes each frame (the shared
// node table of the final bosses) and its boss matrix.
const KwVector* LastBoss2Node(int entry);
extern KwMatrix LastBoss2BossMatrix;

// ---- Weak point --------------------------------------------------------------------------------

struct LastBoss2WeakWork {
    std::int8_t player;
    std::int8_t location;
    std::int8_t previous;
    std::int8_t pendingPlayer;  // -1: nothing queued
    std::int8_t pendingLocation;
    float intensity;
    float phase;
    std::int32_t pulse[3];
};
// One place on the body: a boss-matrix slot, three angles, an offset.
struct LastBoss2Location {
    std::int8_t slot;
    std::int32_t angles[3];
    KwVector offset;
};
constexpr int LB2LocationCount = 4;
extern const LastBoss2Location LastBoss2Locations[LB2LocationCount];
// The location list of each player: its rows of the table, -1 ending it.
extern const std::int8_t* LastBoss2PlayerLocations[2];
constexpr std::uint16_t LB2WeakStruck = 0x4;
Task* LastBoss2WeakCreate(Task* boss, int player);
void LastBoss2WeakShow(Task* weak, int player);
void LastBoss2WeakHide(Task* weak);
void LastBoss2WeakReset(Task* weak);
void LastBoss2WeakExec(Task* task);
LastBoss2WeakWork* LastBoss2WeakWorkOf(Task* weak);
// A random row of the player's list, not `previous` when there is another.
int LastBoss2WeakPickLocation(int player, int previous, bool samePlayer);
// The weak point's world position (its TaskWork position).
KwVector LastBoss2WeakPosition(Task* weak);
void LastBoss2DefeatBlast(Task* boss);
void LastBoss2DefeatFlash();

// ---- Players manager ---------------------------------------------------------------------------

struct LastBoss2PlayersWork {
    std::int8_t active;
    std::uint8_t state;
    std::int8_t turns[2];
    std::uint8_t turnOver;
    std::int8_t hits;
    std::int8_t hintStep;
    std::int16_t stateTimer;
    std::int16_t drainCounter;
    std::int16_t ringPool;
    std::int16_t voicePause;
    std::uint8_t started;  // the first player has been given the pool
};
enum : std::uint8_t { LB2Play = 0, LB2FadeOut = 1, LB2Camera = 2, LB2Wait = 3, LB2RingsOut = 4 };
Task* LastBoss2PlayersCreate();
void LastBoss2GamePlayersManagerExecutor(Task* task);
void LastBoss2PlayersSwitch();
// The active player (0 without a manager) and 1 while a hand-over runs.
int LastBoss2ActivePlayer();
bool LastBoss2HandingOver();
void LastBoss2StarReference(KwVector* out, int screen);
int LastBoss2VoiceClear();
// One drain step of the ring counters (the manager's 60-frame tick).
void LastBoss2Drain(LastBoss2PlayersWork* w, std::uint32_t frame);
void LastBoss2PlayersClamp();

// ---- Transformed characters --------------------------------------------------------------------

void SuperTavikLoad();
void SuperNoctelLoad();
void SuperTavik(Task* task);
void SuperTavikDisplay(Task* task);
void SuperTavikDestructor(Task* task);
// The extra pass: the aura (grey by the clock, none while attacking or when
// a player is missed) or the boost flame while dashing, for the active player.
void SuperTavikDisplayEffects(Task* task);
// The aura's grey for the frame counter: 0 (none) until the counter is far
// enough past 14,400, then rising to 255.
int SuperTavikAuraGrey(std::uint32_t frame);
// The homing dash: nonzero when it started (within 200 of a weak point that
// is not struck); the velocity is the unit direction times 10.
int SuperTavikHomingDash(TaskWork* work, KwVector* velocity);
// The hand-over cameras of a transformed character (player 0 the lead, 1 the
// rival), played round it as it takes over: 0 the close look while the fade
// lifts, 1 the swing round behind it toward the boss (null for others).
struct KwMotion;
const KwMotion* SuperTavikHandOverCamera(int player, int which);

// ---- Volleys -----------------------------------------------------------------------------------

constexpr int LB2BallSlots = 128;
extern Task* LastBoss2BallTable[LB2BallSlots];
// The balls of a variant: 9, 40, 80.
int LastBoss2VolleyCount(int variant);
// The formation's offsets: n points on the 250 sphere in rings of r = floor
// sqrt n; returns how many were written (n at most).
int LastBoss2Formation(int n, KwVector* out, int capacity);
// An occupied table slot from `start` on (wrapping), -1 for an empty table.
int LastBoss2FindBall(int start);
// The group's generator step.
std::uint32_t LastBoss2GroupRandom(std::uint32_t* state);
Task* LastBoss2IkuraCreate(Task* boss, int variant);
int LastBoss2IkuraDone(Task* group);
void LastBoss2IkuraGroupExec(Task* task);

// ---- Beams -------------------------------------------------------------------------------------

// The aim point of a beam from `muzzle` at the target `p`: 400 short of the
// muzzle beyond 600, 200 from P at 400 to 600, half way below 400.
KwVector LastBoss2BeamAimPoint(const KwVector& p, const KwVector& muzzle);
// The target of the aim: the player's side kept (z >= 0 for player 0, <= 0
// for player 1) and x not below -300.
KwVector LastBoss2BeamTarget(const KwVector& player, int active);
// The nearest point of the beam to the player; true when it lies within the
// beam and within 12 of its line.
bool LastBoss2BeamTouch(const KwVector& start, const KwVector& end, const KwVector& player, KwVector* nearest);
// The point a sweeping beam's aim circles: the centre raised (or lowered) by
// 50, plus 50 straight down (a beam above height 0) or up, turned by the
// sweep angle about the line from the beam's start to that centre.
KwVector LastBoss2SweepPoint(const KwVector& start, const KwVector& centre, bool raise, bool above, std::int32_t angle);
struct LastBoss2CannonParams {
    std::uint8_t kind, pattern;
    const KwVector* muzzles[2];
    Task* weak;
};
Task* LastBoss2CannonCreate(Task* boss, const LastBoss2CannonParams* params);
void LastBoss2CannonStop(Task* manager);
int LastBoss2CannonDone(Task* manager);
Task* LastBoss2BarrelCreate(Task* boss);

// ---- Star field and helpers --------------------------------------------------------------------

constexpr int HosiStarCount = 600;
struct HosiWork {
    KwVector* stars;
    int count;
    Task** holder;
};
Task* BL2HosiCreate();
void BL2HosiExec(Task* task);
void BL2HosiDisplay(Task* task);
void BL2HosiDestroy(Task* task);
// One frame of the field: the reference moved to `reference`.
void BL2HosiStep(KwVector* stars, int count, KwVector* oldReference, const KwVector& reference, bool timeStopped,
              bool frozen);
std::int32_t BossLast2HeadingTo(const KwVector& point);
void BossLast2PushPlayer(const KwVector* direction, float speed);
void BossLast2CameraMotion(int player, float speed);
// The event motion the fight plays for player 0 or 1 (null for others).
struct KwMotion;
const KwMotion* BossLast2CameraMotionRecord(int player);
void BossLast2CameraAdjust();
constexpr float BossLast2MirrorNear = -160.0f;
void BossLast2MirrorZ(const KwVector& v, KwVector* out, bool nearFlag);
void BossLast2CameraPoint(int player);
void BossLast2CameraRelease();
