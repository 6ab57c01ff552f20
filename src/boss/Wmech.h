#pragma once
// The guard robots' shared library: the flying steering step and the dust and
// smoke rings, the body shapes' levels and the result pose; the voice cues of
// the fight; the weak point; the lock-on cursor with the rotary gun's fire;
// the jet flames; the gun turrets; the missiles with their smoke; the intro
// overlay, the take-off roar and the camera helpers; and the texture lists
// they draw with. Every piece is a task (a child of its robot unless told
// otherwise) that does nothing in an update while the game is frozen.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

struct KwObject;
struct MoveWork;

// ---- Texture lists ------------------------------------------------------------------------------

// "wmech_eff_tex": 0 "jet1" (the jet flame), 1 "msl_smoke" (the missile smoke
// strip, 16 rows), 2 "gun_flash" (the flashes and tracers).
constexpr int WmechEffTextures = 3;
extern KwTexList WmechEffTexList;
// "wmech_eff2_tex": "lockon01".."lockon03", "shot_eff01".."shot_eff03".
constexpr int WmechEff2Textures = 6;
extern KwTexList WmechEff2TexList;
// "wmech_title_mojitex": the 19 letters of the intro's name line.
constexpr int WmechMojiTextures = 19;
extern KwTexList WmechMojiTexList;
// The three kinds' title archives ("stompor_title_tex", "scorchel_title_tex",
// "mrvk_title_tex"): the data sheet, then the eight title pieces.
constexpr int WmechTitleTextures = 9;
extern KwTexList WmechTitleTexLists[3];
// "wmech_tex": the boss models' 26 textures ("bs0_body0".."bs0_prt2",
// "gun_logo001", "ref_skyd").
constexpr int WmechModelTextures = 26;
extern KwTexList WmechModelTexList;
// Loads the sets the library draws with for a boss kind (0 Stompor, 1
// Scorchel, 2 Morvask): the effect lists, the letters, the kind's title
// archive and the health gauge's, and the models' own. A kind beyond 2 loads
// no title archive.
void WmechTexLoad(int kind);
void WmechTexRelease(int kind);

// ---- Shared steps -------------------------------------------------------------------------------

// The steering state the flying robots keep in their MoveWork's owner words.
struct WmechSteerState {
    float pitchRate, headingRate, rollRate; // degrees per frame
    std::int32_t wobble[3];
    float lastSpeedSq;                      // vx^2 + vz^2 of the previous step
};
WmechSteerState* WmechSteerStateOf(MoveWork* move);

// One steering step of the boss task toward its MoveWork target: the heading
// turns at most by the gain, the body banks into turns and pitches with the
// change of speed.
void WmechSteer(Task* task, float gain);

struct WmechDustRingRecord {
    std::uint8_t count;  // 4, 6, 8 or 16
    float radius;
    float size;
    float factor[3];     // base velocity = factor x size
};
// count puffs evenly around the position from a random start angle; returns
// the puffs asked for, 0 (with one diagnostic) for a count without a step.
int WmechDustRing(const WmechDustRingRecord* record, const KwVector* position);

struct WmechSmokeRingRecord {
    std::uint8_t count;
    std::int32_t angles[3]; // applied about y, then z, then x
    KwVector point;
};
void WmechSmokeRing(const WmechSmokeRingRecord* record, const KwVector* offsets);

struct WmechLevelPair {
    std::uint8_t attack;  // 0..3
    std::uint8_t defence; // 0..3
};
void WmechShapesHarmless(Task* task);
void WmechShapesSetLevels(Task* task, const WmechLevelPair* pairs);
// While the results show: the boss at the point, turned toward player 1; 1.
// Otherwise nothing and 0.
int WmechResultPose(Task* task, const KwVector* point);

// ---- Voice cues ---------------------------------------------------------------------------------

// The fight's commentary for a boss kind (0..2), watching the health of a
// boss record (the watch ends with the record). Null for another kind (one
// diagnostic) or when the task cannot be had.
Task* WmechAdxCreate(std::uint8_t kind, const float* health);
void WmechAdxExec(Task* task);
// The kind's three lines: first voice, follow-up (-1 none), health trigger
// (10 at once).
struct WmechAdxRow {
    std::int32_t voice;
    std::int32_t followUp;
    std::uint8_t trigger;
};
extern const WmechAdxRow WmechAdxTable[9];

// ---- Weak point ---------------------------------------------------------------------------------

struct WmechPitDesc {
    std::uint8_t kind;             // 0 Stompor, 1 Scorchel, 2 Morvask
    const TaskVector* position;    // the robot's followed point
    const std::int32_t* angles;    // and angles
    float range;                   // from the arena centre, horizontally
};
constexpr std::uint16_t WmechPitActive = 0x0100;
constexpr std::uint16_t WmechPitHurt = 0x0004;
// Null for a null robot or descriptor, a kind beyond 2 (one diagnostic) or a
// task that cannot be had.
Task* WmechPitCreate(Task* robot, const WmechPitDesc* descriptor);
void WmechPitHit(Task* pit);
void WmechPitReset(Task* pit);
void WmechPitExec(Task* pit);

// ---- Lock-on cursor and rotary gun ----------------------------------------------------------------

struct WmechCursorParams {
    float reach;                // 40 for the first robot
    std::int32_t turnStep;      // per frame
    std::int32_t upper[3];      // angle limits x, y, z
    std::int32_t lower[3];
    const KwVector* muzzle;     // the gun's muzzle point
};
// The cursor's TaskWork: mode 0 idle, 1 tracking (the robot sets it); the
// yaw (relative to the robot's heading) in rotation[1], the pitch in
// rotation[2]; rotation[0] is the rotary gun's barrel spin.
Task* WmechCursorCreate(const WmechCursorParams* params, Task* robot);
void WmechCursorExec(Task* task);
void WmechCursorDisp(Task* task);

struct WmechGunCtrlRecord {
    std::uint8_t kind;
    const KwVector* muzzle;   // a node point of the robot
    const TaskVector* aim;    // the cursor's position
    const KwVector* velocity; // the robot's velocity
};
// The fire controller under the cursor (nothing for a null cursor).
void WmechGunCtrlCreate(Task* cursor, const WmechGunCtrlRecord* record);
Task* WmechGunBulletCreate(Task* controller, const KwVector* muzzle, const TaskVector* aim, std::int32_t barrelAngle);
Task* WmechGunFireCreate(const KwVector* muzzle, const KwVector* direction, const KwVector* offset);
Task* WmechCursorFlashCreate(Task* cursor, const TaskVector* position);
void WmechGunCtrlExec(Task* task);
void WmechGunBulletExec(Task* task);
void WmechGunFireExecute(Task* task);

// ---- Jet flame ----------------------------------------------------------------------------------

// One puff at the nozzle drifting along direction x a speed factor of the
// kind (1: fast, fading 0.25; 2 and others: fading 0.12).
Task* WmechJetCreate(Task* robot, const KwVector* nozzle, std::uint8_t kind, const KwVector* direction);
void WmechJetExec(Task* task);
void WmechJetDisp(Task* task);

// ---- Gun turret ---------------------------------------------------------------------------------

struct WmechGunRecord {
    std::int32_t current[3];
    std::int32_t base[3];
    std::int32_t step[3];
    std::int32_t upper[3];
    std::int32_t lower[3];
    const KwVector* nodePoint;
    KwObject* node;
};
WmechGunRecord* WmechGunCreate(KwObject* node, const KwVector* nodePoint);
void WmechGunFree(WmechGunRecord* record);
// steps x, y, z, upper x, y, z, lower x, y, z.
void WmechGunSetLimits(WmechGunRecord* record, const std::int32_t words[9]);
void WmechGunAimAt(WmechGunRecord* record, const KwVector* target, Task* robot, float reach);
void WmechGunAim(WmechGunRecord* record, const std::int32_t angles[3]);
// Steps back toward the base angles; 1 once the gun rests there.
int WmechGunStep(WmechGunRecord* record);
void WmechGunReset(WmechGunRecord* record);

// ---- Missiles -----------------------------------------------------------------------------------

struct WmechMissileWork {
    KwVector velocity;
    std::int32_t yawOffset;
    const KwVector* tube;
    const std::int32_t* robotAngles;
    float speed;
    float t, dt;
    KwVector target;
    KwVector control[4];
};
// A missile hanging at the tube point (mode 0); the float after its position
// is the arena radius.
Task* WmechMissileCreate(Task* robot, const KwVector* tube, const std::int32_t* robotAngles, float arenaRadius);
void WmechMissileLaunch(Task* missile, float x, float y, float z, std::int32_t yawOffset, float speed);
void WmechMissileExec(Task* task);
void WmechMissileDisp(Task* task);
Task* WmechMSmokeCreate(const KwVector* start, const KwVector* end);
void BossWmechMSmokeCExec(Task* task);
void WmechMSmokeDisp(Task* task);
Task* WmechLaunchBurstCreate(Task* missile, const KwVector* position, const KwVector* direction);

// ---- Energy gun and target cursor --------------------------------------------------------------

// The target cursor chases a point over the floor (player 1's position for
// the robots); while a shot aimed at it flies it stands and spins fast.
struct WmechTargetWork {
    std::int32_t turn[3];       // the marker's display turn angles
    std::int32_t inFlight;      // 1 while a shot aimed at the cursor is on its way
    std::uint16_t frames;
    const TaskVector* target;
    float speed;
    float frame;                // animation frame, 0..3
    float rate;                 // animation rate, starts 0.05
    TaskVector previous;        // the target's position of the previous frame
    std::uint32_t serial;       // the cursor's handle
};
constexpr std::uint16_t WmechTargetClosed = 0x0200;
// The live cursor (one at a time); its destructor clears it.
extern Task* WmechTargetTask;
Task* WmechTargetCreate(Task* robot, const TaskVector* target, float speed);
WmechTargetWork* WmechTargetWorkOf(Task* cursor);
// 0 while a shot is in flight (nothing done); else the cursor is closed and 1.
int WmechTargetClose(Task* cursor);
void WmechTargetExec(Task* task);
void WmechTargetDisp(Task* task);
void WmechTargetDestruct(Task* task);
// Shots and bombs reach the in-flight flag through a handle: the live
// cursor's handle when the flag is its own, else 0; the flag of a handle is
// null once its cursor is gone.
std::uint32_t WmechTargetHandle(const std::int32_t* flag);
std::int32_t* WmechTargetFlag(std::uint32_t handle);

// The gun at the robot's muzzle point; it starts its first charge at once.
Task* WmechEgunCreate(Task* robot, const KwVector* muzzle, const std::int32_t* robotAngles);
void WmechEgunReload(Task* gun);
// Fires the current charge as a homing shot at the target (nothing without a
// charge); the flag is set to 1.
void WmechEgunFire(Task* gun, std::int32_t* inFlight, const TaskVector* target);
void WmechEgunExec(Task* task);
Task* WmechEgunCharge(Task* gun);

// ---- Energy weapons -----------------------------------------------------------------------------

// The charge: TaskWork mode 0 growing, 2 fading; scale.x the radius.
inline constexpr float WmechChargeStart = 0.05f, WmechChargeGrowth = 0.01f, WmechChargeMax = 3.0f,
                       WmechChargeFade = 0.1f, WmechChargeRemove = 1.0f;
inline constexpr KwVector WmechMuzzleOffset = {-8.0f, -6.0f, 0.0f};
Task* WmechEChargeCreate(Task* gun, const TaskVector* gunPosition, const KwVector* offset, const std::int32_t* gunAngles);
void WmechEChargeExec(Task* task);
void WmechEChargeDisp(Task* task);
// The homing shot: a child of the gun; its TaskWork position flies.
Task* WmechEShotCreate(Task* gun, const TaskVector* start, const TaskVector* target, std::int32_t* inFlight);
void WmechEShotExec(Task* task);
Task* WmechEBeamCreate(const KwVector* start, const KwVector* end);
void BossWmechEBeamCExec(Task* task);
// The bomb: scale.x its scale, scale.y its alpha, timer the hold.
Task* WmechEBombCreate(const TaskVector* position, std::uint32_t handle);
void BossWmechEBombExec(Task* task);
void WmechEBombDestruct(Task* task);
Task* WmechETorusCreate(const TaskVector* position, float scale);
void BossWmechETorusExec(Task* task);
Task* WmechEHasiraCreate(const TaskVector* position, float scale);
void BossWmechEHasiraExec(Task* task);

// ---- Intro overlay, roar, camera helpers -----------------------------------------------------------

// The data sheet of the robot (kind 0..2) at a screen point (640 x 480, z depth).
Task* WmechIntroOverlayCreate(Task* robot, int kind, const KwVector* screen);
extern Task* WmechLiftRoarTask;
void WmechLiftRoarCreate(Task* robot);
void WmechLiftRoarRelease();
void WmechLandingShake(const KwVector* point);
void WmechCamFrameWide();
void WmechCamFrameNormal();
