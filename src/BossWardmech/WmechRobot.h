#pragma once
// What the three guard robots' bodies share: their mode switch and motion
// rows, thrust, damping, hover and the altitude hold, the three-nozzle jets,
// the rings of dust and smoke, the explosion puffs and sounds of the
// defeats, the engine sounds, the gun base, the collision shapes carried with
// the wobble, the drawn pose with its node points, and the ground shade
// rendered from high above the robot.
#include "src/BossWardmech/BossWardmech.h"
#include "src/boss/BossWork.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/player/BodyPoints.h"
#include "src/task/Task.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMotionCtrl.h"

#include <cstdint>

struct MoveWork;
struct KwObject;
struct TopViewTexture;

// ---- Small helpers ---------------------------------------------------------------------------------

// u = r / 32768 of a fresh draw.
float WmechRobotRand();
std::int32_t WmechRobotSigned16(std::int32_t a);
// v turned about y by a.
KwVector WmechRobotTurnY(const KwVector& v, Angle a);
inline KwVector WmechRobotAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
// The random explosion sound of the defeats.
void WmechRobotExplosionSound();
// The hurt sound: sound 0 at the fixed volume 120.
void WmechRobotHurtSound();
void WmechRobotPuff(const KwVector& at, float vy);
void WmechRobotSmallRumble();
bool WmechRobotVelocityTowardCentre(const TaskWork* w, const MoveWork* m);
float WmechRobotHorizontalDistanceToPlayer(Task* task);
// Player 1 knocked back with the velocity in the frame of the heading, 60 frames.
void WmechRobotKnockBack(float x, float y, Angle heading);

// What a robot's creation needs of it.
struct WmechRobotTraits {
    const char* who;              // named in the diagnostic
    const char* execName;
    TaskFunc exec, destructor, display, displayShade;
    std::size_t workSize;         // the robot's own work (the boss record's extra)
    const MotionTableRow* motions;
    int motionRows, firstRow;
    float health, gravity;
    const CollisionShape* shapes;
    int shapeCount;
};
// The robot's task at the point, facing -x, in its intro (mode 1), with the
// boss record and its move, the robot's own work, the motion controller on
// its first row, the body shapes (no lock-on target), its displays, and
// player 1 held. Null when the task or a record cannot be had (one
// diagnostic; the task goes).
Task* WmechRobotCreate(const WmechRobotTraits& traits, const KwVector& at);

// The destructors' common end: the shade's target released, each gun put
// back to its base and freed (handles cleared).
void WmechRobotReleaseParts(TopViewTexture* shade, WmechGunRecord** guns, int count);

// Frees the task when there is one and clears the handle.
void WmechRobotFree(Task*& task);

// ---- Modes and rows --------------------------------------------------------------------------------

// The mode with sub-state 0; the flash counter and timer 0 too when asked.
void WmechRobotSetMode(Task* task, std::uint8_t mode, bool clearTimers);
// Motion rows: the last one requested is kept in the boss record's byte 3.
void WmechRobotRow(Task* task, int row);
int WmechRobotCurrentRow(Task* task);
bool WmechRobotRowEnded(Task* task);

// The footsteps of the walk (row 7, frames 14 and 29).
void WmechRobotFootsteps(Task* task);
// A motion table row: motion, mode, blend, start, end, speed.
struct WmechRowSpec {
    int motion;
    std::uint16_t mode;
    std::int32_t blend;
    float start, end, speed;
};
void WmechRobotRows(MotionTableRow* rows, const WmechRowSpec* specs, int count, KwMotion* (*motion)(int));

// The intro's end: its camera level dropped (the next one set to the
// adjustment, 0 or the robot's own), the boss camera pushed on the look point
// (following player 1 when asked), the intro overlay freed, the hint and
// player 1's control given.
void WmechRobotIntroEnd(Task* task, std::uint8_t followPlayer, std::int32_t adjust);

// The walkers' motions M0..M7 (the first two robots share them), over a tree
// of seven nodes whose second and third are the limbs.
inline constexpr int WmechWalkerNodes = 7;
KwMotion* StomporMotion(int n);

// ---- Flight ----------------------------------------------------------------------------------------

MoveWork* WmechRobotMove(Task* task);
void WmechRobotThrust(Task* task, float k, float damping);
void WmechRobotHover(Task* task, float lift = 0.05f);
// 1 once the altitude is held at 10.
bool WmechRobotAltitudeHold(Task* task);
void WmechRobotWobble(Task* task, std::int32_t a, std::int32_t b, std::int32_t c);
// x and z velocity halved (0 once below 0.005 in size).
void WmechRobotBrake(Task* task);
// Jet flames of kind 2 at three nozzles along the body's up axis turned about
// x by -0x582D, 0x8000, -0x582D; scaled by (s, s, s) when s >= 0.
void WmechRobotJets(Task* task, const KwVector nozzles[3], float scale);
void WmechRobotDust(Task* task, int count, float radius, float size, const float factor[3]);
// The three-puff smoke ring about a point, and the five-puff ring at the position.
void WmechRobotSmokeRing3(Task* task, const KwVector& at);
void WmechRobotSmokeRing5(Task* task);
// look point = position + (0, height, 0).
void WmechRobotLookPoint(Task* task, float height);
// The rack landing's descent: sinking, the wobble and the body's tilt dying
// away, turning to the heading, the timer running; true once it has run out.
bool WmechRobotDescendStep(Task* task, std::int32_t heading);
// Its touch-down: level and turning, the fall braked below -0.1; true once
// the fall is braked and the body stands level on the heading.
bool WmechRobotSettleStep(Task* task, std::int32_t heading);
// Frees the missiles still hanging (mode 0) and clears every slot.
void WmechRobotFreeRacked(Task** slots, int count);

// ---- Weapons ---------------------------------------------------------------------------------------

// The lock-on cursor of an aimed pass (the first robot's parameters) with the
// rotary gun's controller under it, tracking; null when it cannot be had.
Task* WmechRobotAimedCursor(Task* task, const KwVector* muzzle);
// The turret pointed with the cursor's angles (the third + 0x1000), kept in its limits.
void WmechRobotAimWithCursor(WmechGunRecord* gun, const Task* cursor);
// The salvo's next missile (slot byte 1 - 1) launched at player 1 with a
// random yaw offset at the speed; its slot is cleared.
void WmechRobotLaunchNext(Task* task, Task** slots, float speed);
// A strafing pass: its run in (the target on player 1, z within the clamp;
// true once within `near` of player 1 in x) and its run out (heading for
// +-headFor, the cursor idle once player 1 falls behind; true once beyond
// +-turnAt, with the cursor freed and the gun back at its base).
bool WmechRobotPassIn(Task* task, float zClamp, float near);
bool WmechRobotPassOut(Task* task, Task*& cursor, WmechGunRecord* gun, bool aimed, float headFor, float turnAt);
// The salvo's steps 2 and 3: a missile each time the timer runs out, the
// short gap inside a group of four and the long one after it, back to step 1
// while missiles are left; true once the last gap is over.
bool WmechRobotSalvoFire(Task* task, Task** slots, float speed, int shortGap, int longGap);
// The walk on the spot toward player 1 (steps 0..4 of the walk modes); true
// once it is over.
bool WmechRobotWalkStep(Task* task);
// The energy gun's steps 1..4: tracking the cursor for the timer, firing,
// reloading while shots (byte 1) are left, then closing the cursor for the
// last frames. True once those frames are over.
struct WmechEnergyGun {
    Task* target;
    Task* gun;
    WmechGunRecord* turret;
    std::uint16_t closeFrames; // after the last shot
    bool levelOut;             // pitch and roll step to 0 while tracking
};
bool WmechRobotEnergyGunStep(Task* task, const WmechEnergyGun& gun);

// ---- Defeats ---------------------------------------------------------------------------------------

// One explosion puff of a wreck on the ground, at a point picked among the
// gun base, the body and the two limbs.
void WmechRobotWreckPuff(const TaskVector& gunPoint, const KwVector& ref, const KwVector limbs[2]);
// One puff of the collapse, about the body or a limb, turned with the
// heading, and the three-puff smoke ring.
void WmechRobotCollapsePuff(Task* task, const KwVector& ref, const KwVector limbs[2]);
// The crash's sinking step (the step marker flag levels the pitch once; the
// nose drops by noseStep below height 20 of the reference point); true in
// the frame the stage is cleared.
bool WmechRobotCrashSink(Task* task, std::uint16_t stepMark, std::uint16_t onFoot, float refHeight,
                         std::int32_t noseStep);

// ---- Engine sounds and gun base -------------------------------------------------------------------

struct WmechEngineSound {
    float volume4Factor;    // sound 4: volume 15 - factor x speed
    int volume4Floor;
    int pitch4Base;         // pitch min(max, base + factor x speed)
    float pitch4Factor;
    int pitch4Max;
    float volume6Offset;    // sound 6: volume 60 h - offset
    float pitch6Factor;     // pitch shift (last - d) x factor
};
// Sounds 4 and 6 while flying; else the last distance is set to 0.
void WmechRobotEngineSounds(Task* task, const WmechEngineSound& sound, bool flying, float* lastDistance);
// The gun base: angles the body's with the wobble, point the reference point raised.
void WmechRobotGunBase(Task* task, const KwVector& refPoint, float raise, std::int32_t angles[3], TaskVector* point);

// ---- Collision and drawing ------------------------------------------------------------------------

// The wobble the drawing and the registered shapes carry: lift, roll and
// pitch amplitudes (degrees for the angles).
struct WmechWobbleAmp {
    float lift, roll, pitch;
};
inline constexpr WmechWobbleAmp WmechFlightWobble = {0.9f, 1.5f, 0.8f};
// Every shape centred at its anchor + its offset (+ the extra), registered in
// the flying pose when asked.
void WmechRobotColliUpdate(Task* task, const CollisionShape* shapes, const KwVector* const* anchors, int count,
                           const KwVector& extra, bool wobble);
// Placed, turned, and while flying rocked by the wobble about the point 35 up.
void WmechRobotPlace(const TaskWork* w, const WmechSteerState* s, bool flying, const WmechWobbleAmp& amp);

// Where a robot's tree carries its drawn points (WmechBodyPoints): the tubes
// and nozzles on the body node, the limbs' point on each limb node, and the
// guns' points, each on its node (a node may carry a base and a muzzle).
struct WmechGunNodePoint {
    int node;
    int slot;       // gun 0 or 1
    bool muzzle;    // else the gun's base
    KwVector local;
};
struct WmechNodeMap {
    KwObject* (*node)(int);
    int body;
    const KwVector* tubes;      // 8
    const KwVector* nozzles;
    int nozzleCount;
    int limbs[2];               // -1: no limbs
    KwVector limbPoint;
    const WmechGunNodePoint* guns;
    int gunCount;
};
// The walkers' rack tubes and nozzles on the body node (the first two robots
// share the frame).
extern const KwVector WmechWalkerTubes[8];
extern const KwVector WmechWalkerNozzles[3];

// The draw in progress: the world frame and the robot's own frame, and where
// the node callback leaves the points.
struct WmechRobotDrawState {
    BodyPointFrame world;
    KwMatrix ownInverse;
    WmechBodyPoints* points = nullptr;
    const WmechNodeMap* map = nullptr;
};
extern WmechRobotDrawState WmechRobotDrawing;
// A node's local point in the robot's own frame (during the first draw).
KwVector WmechRobotOwnPoint(KwVector local);
// The robots' node callback: the points of the drawn node by the draw's map.
void WmechRobotNodePoints(KwObject* node);
// Begins the draw: the world frame kept, the pose placed, its inverse kept,
// turned to the model's alignment. False when no matrix can be pushed.
bool WmechRobotDrawBegin(Task* task, WmechBodyPoints* points, const WmechNodeMap* map, bool flying,
                         const WmechWobbleAmp& amp);
void WmechRobotDrawEnd();
// The model through the motion controller, with the node hook or without.
void WmechRobotDrawModel(Task* task, KwObject* root, void (*hook)(KwObject*));
// The model drawn twice, first with the node points read, then posed, flashing
// while hurt (WmechRobotFlashBegin's colour and calm light).
void WmechRobotDrawBody(Task* task, KwObject* root, bool hurt, std::uint8_t counter, const float colour[3],
                        int calmLight);
// The flash of a hurt robot: the calm light (none when negative) when not
// hurt, the added colour (red, green, blue) and light 4 on counter 0..4.
// Returns the control flags to restore.
std::uint32_t WmechRobotFlashBegin(bool hurt, std::uint8_t counter, const float colour[3], int calmLight);
void WmechRobotFlashEnd(bool hurt, std::uint32_t control);
// The ground shade: the robot drawn from 1700 above into the shade texture,
// then a point light of kind 4 with the range at the robot.
void WmechRobotShade(Task* task, TopViewTexture* shade, KwObject* root, bool flying, float range);
// The shade picture only brightens what it lights, so the robot's shadow on
// the ground is a dark round blob under it on the highest ground below,
// narrowing as the robot climbs; drawn with the robot.
void WmechRobotGroundBlob(const TaskWork* w, float radius);
float WmechRobotBlobRadius(float radius, float height);
