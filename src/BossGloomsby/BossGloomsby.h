#pragma once
// The ghost boss fight (stage 63): the module, the boss's task and work, its
// thirteen states, the geometry about the arena centre and the link to the
// small ghost that carries the hourglass.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/task/Task.h"

#include <cstdint>

struct ModuleRecord;

// ---- Module ------------------------------------------------------------------------------
extern ModuleRecord GloomsbyModuleRecord;
struct ObjectList;
extern const ObjectList GloomsbyObjectList; // 48 rows: the 44 shared, then the arena's
extern const float GloomsbyArenaCentre[4]; // centre x, floor height, centre z, start distance
// The module's texture lists, loaded at the start: the boss model's, the
// fire's and the title card's.
struct TexList;
inline constexpr int GloomsbyModelTextures = 9, GloomsbyEffectTextures = 42, GloomsbyTitleTextures = 17;
extern TexList GloomsbyModelTexList, GloomsbyEffectTexList, GloomsbyTitleTexList;
void GloomsbySelect();
void GloomsbyRegister();
void GloomsbyInit();
void GloomsbyFree();
// Keeps (x, z) within 260 of the centre; a point exactly on the circle stays.
void GloomsbyKeepInArena(float* x, float* z);
void GloomsbyKeepPlayerInArena();

// ---- Core --------------------------------------------------------------------------------
inline constexpr float GloombCentreX = 200.0f, GloombFloor = -40.0f, GloombCentreZ = 0.0f;
inline constexpr float GloombOrbit = 200.0f, GloombKeepRadius = 260.0f, GloombColumn = 130.0f;
inline constexpr int GloomsbyIntroFrames = 360;
inline constexpr int GloomsbyHourglassFrames = 1380;

struct GloomsbyLevelRow {
    std::uint8_t chaseSeconds, fireBowls, floorFireSeconds, strategy;
    float hiddenSpeed, ringSpeed;
};
static_assert(sizeof(GloomsbyLevelRow) == 12, "a level row is 12 bytes");
extern const GloomsbyLevelRow GloomsbyLevels[4];
// The row of a health value (health 1 -> row 0); out-of-range health clamps.
const GloomsbyLevelRow& GloomsbyLevelFor(float health);

// Flags of the boss's TaskWork.
enum : std::uint16_t {
    GloombFlagHit = 0x4,
    GloombFlagReverse = 0x100,
    GloombFlagSway = 0x200,
    GloombFlagFade = 0x400,
    GloombFlagDirect = 0x800,
    GloombFlagCounterArmed = 0x2000,
};

// The fight's link to the small ghost's controller and the arena hourglass.
struct GloombCompanion {
    Task* controller; // the controller task (a child of the boss); the small ghost is its child
    Task* hourglass;
};

struct GloomsbyWork {
    std::uint8_t lightMode, moveMode, form, hitSubState;
    std::uint8_t counter;     // the short counter of state 6
    KwVector velocity;
    KwVector target;          // T
    float hover;              // H
    float thrust;
    float maxSpeed;           // V
    float gravity;
    float fade;               // F
    float silhouetteFrame;
    float scaleStep[3];
    float lightLevel;         // the room's light: the ambient of scene light 2
    float savedAmbient[2];    // scene light 2's ambient before the fight (table, override row)
    std::int32_t heading;     // h
    std::int32_t wobble[3];
    std::int32_t spin;
    std::int32_t countdown;   // state 5
    std::int32_t holdFrames;  // frames the floor fire waits for the boss to settle
    GloombCompanion companion;
    Task* camera;             // the intro camera or a camera move, while one runs
    Task* attack;             // the held bowl or the floor fire
    Task* eyes[2];
    TopViewTexture silhouette; // the hidden boss's picture from above and its projection
    KwVector anchors[8];      // the camera anchors round the arena
    std::uint8_t touched;     // the player touched the boss this frame
    std::uint8_t struck;      // the boss took a hit this frame
};

extern Task* GloomsbyCurrent;
GloomsbyWork* GloomsbyWorkOf(Task* task);
Task* GloomsbyCreate(const KwVector* position, std::int32_t angle, const float* arena);
void GloomsbyDestroy(Task* task);
void GloomsbyMainExec(Task* task);
void GloomsbySetState(Task* task, int state);
int GloomsbyIsReversed();
int GloomsbyStateOf();
int GloomsbyHealthOf();
void GloomsbyToggleCircling();
void GloomsbyLightMode(Task* task, int mode);
// The room's light level written as the ambient of scene light 2.
void GloomsbyRoomLight(const GloomsbyWork* w);
// A strike on the boss's small body this frame (what the collision pass reports as damage).
void GloomsbyStrike(Task* task);
// The player reached the silhouette this frame.
void GloomsbyTouch(Task* task);

// ---- Geometry about the centre C = (200, -40, 0) ------------------------------------------
std::int32_t GloombAngleOf(float x, float z); // the angle of the direction (x, z), 16 bits
float GloombArenaOffset(const KwVector* p, KwVector* out);
KwVector GloombArenaPoint(const KwVector* offset);
KwVector GloombArenaRayPoint(const KwVector* direction, float r);
KwVector GloombArenaAnglePoint(std::int32_t a, float r);
KwVector GloombArenaRadialPoint(const KwVector* p, float r);
std::int32_t GloombArenaTangent(const KwVector* p, bool reversed);
KwVector GloombArenaClamp(const KwVector* p);
std::int32_t GloombArenaRotate(const KwVector* p, std::int32_t a, bool reversed, KwVector* out);
int GloombBearingGap(const KwVector* p, const KwVector* q);
KwVector GloombStepVector(const KwVector* a, const KwVector* b, float n);
float GloombFlatDistance(const KwVector* p, const KwVector* q, KwVector* out);

// ---- States ------------------------------------------------------------------------------
void GloomsbyStateRun(Task* task);
int GloomsbyPlanEscape(Task* task);
float GloomsbyJitterScale(float s, float* step);
// A touch knocks the lead back only 130 or more from the centre.
bool GloomsbyKnocksBack(float leadFromCentre);
// The request of state 4 with no bowls left (movement mode 0) becomes state 6.
int GloomsbyRequestedState(int state, int moveMode, int bowlsLeft);

// ---- Companion and hourglass ----------------------------------------------------------------
// They take the boss; the boss finds its controller through its work.
// Creates the controller (intro wait, hover -35); null when it cannot be had.
Task* GloombCompanionCreate(Task* boss);
// A new small ghost (the placed GHOST at scale 6.0) under the controller,
// which is reset; the small ghost or null.
Task* GloombCompanionReset(Task* boss);
// The controller, then the small ghost and the hourglass over it.
void GloombCompanionStart(Task* boss);
// The hourglass made 10 above the small ghost.
Task* GloombSandglassStart(Task* boss);
void GloombCompanionExec(Task* controller);
// One bob of the small ghost: kicked up when at or below the hover height, pulled down.
void GloombCompanionBob(Task* controller, float kick, float pull);
// The small ghost while it lives, else null.
Task* GloombSmallGhost(Task* boss);
// 1 when the player threatens the small ghost, 255 when there is none, else 0.
int GloombCompanionThreatTest(Task* boss);
// 1 (and the small ghost stopped) once the controller is back to following.
int GloombCompanionSettle(Task* boss);
int GloombCompanionIsFleeing(Task* boss);
// 1 while the small ghost carries the hourglass; 0 once it is gone or beaten,
// when the hourglass is dropped and starts running.
int GloombSandglassFollow(Task* boss);
// The threat distance limit (squared units) by health.
std::int32_t GloombThreatLimit(int health);

// ---- Look ------------------------------------------------------------------------------------
// The model's nodes: body, head, then N1, N2 (attack points), N3 (the floor
// fire's point), E1, E2 (the eyes) and the two tails; six node points are
// taken as world points while the model is drawn, from N1 on.
inline constexpr int GloombModelNodes = 9;
inline constexpr int GloombFirstPointNode = 2;
inline constexpr int GloombNodeCount = 6;
enum : int { GloombPointN1 = 0, GloombPointN2, GloombPointN3, GloombPointE1, GloombPointE2 };
extern KwVector GloomsbyNodePoints[GloombNodeCount];
struct KwObject;
KwObject* GloomsbyModelRoot();
void GloomsbyDisplay(Task* task);
// The two eyes (side 0 on E1, 1 on E2): they roll, follow the lead or spin by
// the boss's state, writing the eye nodes' angles (given back when they end).
Task* GloombEyeCreate(Task* boss, int side);
// The model's node by number (0 body, 1 head, 2.. N1, N2, N3, E1, E2, 7 and 8 the tails).
KwObject* GloomsbyModelNode(int number);
inline constexpr int GloombTailNodes[2] = {7, 8};
// A tail's sway (a child of the boss): the node is pointed at the tail's own
// copy of its model, whose vertices out along the tail swing from side to
// side; freed, the node gets its own model back. Null for a node with no tail.
Task* GloombTailCreate(Task* boss, int number);
// Asks the eye to centre unless it is centred or changing.
void GloombEyeCentre(Task* eye);
// 0 idle, 1 follow, 2 centred, 3 spin, 5 changing.
int GloombEyeMode(const Task* eye);
// The glow pulse on the mouth's colour: between low and high over the period.
struct GloombGlowDesc {
    float low = 64.0f, high = 100.0f, rest = 64.0f;
    std::int32_t period = 180;
};
// One at a time: null while one exists.
Task* GloombGlowCreate(Task* boss, const GloombGlowDesc* desc);
// One step of the pulse: the phase advanced (wrapping past a turn) and the value.
float GloombGlowStep(const GloombGlowDesc& desc, std::int32_t step, std::int32_t* phase);
// The boss's motions (1..13, by first use in the table) and its table of 23 rows.
inline constexpr int GloombMotionCount = 13, GloombMotionRows = 23;
struct KwMotion;
struct MotionTableRow;
struct MotionCtrl;
const KwMotion* GloomsbyMotion(int number);
const MotionTableRow* GloomsbyMotionTable();
// The nodes' angles the controller's motion (or its fade between two) gives now.
void GloomsbyMotionPose(const MotionCtrl* ctrl, std::int32_t pose[GloombModelNodes][3]);
// The silhouette of the hidden boss (movement mode 2) thrown on the floor or the column.
void GloomsbySilhouettePass(Task* task);

// ---- Cameras ---------------------------------------------------------------------------------
inline constexpr int GloombAnchorCount = 8;
// Eight points 200 from the centre, 8192 apart in bearing from (0, 0, 0), at height 140.
void GloombCameraAnchorsBuild(KwVector anchors[GloombAnchorCount]);
// The anchor nearest to the point across the floor (heights never count); the earlier on a tie.
void GloombNearestAnchor(int count, const KwVector* anchors, const KwVector* point, KwVector* out);
// The orbit of the intro, a child of the boss, with its one cut to the small
// ghost (seen 150 away along the angle); freeing it takes the orbit away.
Task* GloombIntroCameraCreate(Task* boss, const KwVector* lookTarget, std::int32_t angle);
// A fixed eye watching a followed point, one level above the top (whose
// adjust becomes the given one); the boss refreshes the followed point.
void GloombUserCameraSet(const KwVector& followed, const KwVector& eye, int adjust);
void GloombUserCameraFollow(const KwVector& followed);
// The top's adjust set and the top mode released.
void GloombUserCameraRelease(int adjust);
// The hidden boss's camera: between the boss and the arena's centre.
void GloombHiddenCameraStart(Task* boss);
void GloombTopCameraRelease();
// New goals for the camera that follows the fight: height, distance, approach.
void GloombFightCameraTune(float height, float distance, float approach);
// The camera that follows the fight, looking at the boss's look point.
void GloombFightCameraStart(Task* boss);

// A glide of the camera from a start view (target, eye) to an end view,
// both given as four points: target and eye at the start, then at the end.
// Made, it holds the start view; freed, the camera returns to the fight.
Task* GloombCameraMoveCreate(Task* boss, const KwVector points[4]);
// Starts the glide over n frames; 1, or 0 for no move.
int GloombCameraMoveStart(Task* move, int frames);
// A move that starts above the anchor nearest `near`, 20 out along a and 80 over the floor.
Task* GloombCameraMoveFromAnchor(Task* boss, const KwVector& near, std::int32_t a, const KwVector& endEye,
                                 const KwVector& endTarget);

// ---- Fire ------------------------------------------------------------------------------------
// The bowl held at the anchor (a node point) until it is thrown.
Task* GloombFireBowlCreate(Task* boss, const KwVector* anchor);
void GloombFireBowlThrow(Task* bowl);
// The attack fades out (a bowl shrinks away).
void GloombFireFadeOut(Task* attack);
// A column of count segments rising from the point, each 5% smaller; none below 1.
Task* GloombFireWallCreate(Task* owner, const KwVector* point, int count, float scale);
// A fire pillar; with a chain angle it stands 2048 further along the circle. None at 32768 or more.
Task* GloombFireBreathCreate(const KwVector* point, std::int32_t chainAngle);
// The floor fire breathed from the anchor (node point N3); it ends when the boss leaves state 6.
Task* GloombFloorFireCreate(Task* boss, const KwVector* anchor);
// One step of the floor fire's sweep: out to 8192, back, and at -8192 it ends (step 0) at 8192.
std::int32_t GloombSweepStep(std::int32_t angle, std::int32_t* step);
int GloomsbyInFloorFire();
// Burns the lead when within r (3D), or within r across and h up or down; never in the defeat.
int GloombFireHitSphere(Task* fire, float r);
int GloombFireHitCylinder(Task* fire, float r, float h);
void GloombFireHurtPlayer(Task* fire);
void GloombFireShake();

// ---- Arena doors -------------------------------------------------------------------------------
// One frame of a door: its mode (0 shut, 1 opening, 2 open, 3 closing), its
// opening h (0..48) and rattle; t the hourglass's running count, S its run time.
struct GloombDoorFrame {
    int mode;
    float h;
    float shake;
    int pending; // the mode of the next frame, or -1
};
GloombDoorFrame GloombDoorStep(int mode, float h, float shake, int running, float t, float runTime);
void GloombDoorInit(Task* task);
void GloombDoorExec(Task* task);
// The column's two cylinders (radius 125 and 130 about the centre).
Task* GloombColliCreate();
void GloombColliExec(Task* task);
