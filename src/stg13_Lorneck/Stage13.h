#pragma once
// Stage 13, Lorneck: a high-speed run through city streets with road traffic,
// in one-player mode and as a two-player race. Cars drive their routes in
// columns, bob on their springs, push players aside and are smashed by attacks
// into tumbling wrecks that shed debris and fade; signs and road-side objects
// line the streets; a sky and five far pieces stand around the camera.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage13Record;
// Registers "stg13" with the module table (from the built-in module list).
void Stage13Register();
void Stage13Select();
void Stage13Start();
void Stage13End();
std::int32_t Stage13Exec();

inline constexpr int Stage13ObjectRows = 102;
extern const ObjectList Stage13ObjectList;

// The land: draw distance in one-player play, and 0.75 of it with two players.
inline constexpr float Stage13DrawDistance = 3000.0f;
inline constexpr float Stage13TwoPlayerFactor = 0.75f;
inline constexpr std::int32_t Stage13QueueCapacity = 128;

// The block map: one 17-row colour table for both modes.
inline constexpr int Stage13BlockRows = 17;
inline constexpr LandColourRow Stage13BlockColours[Stage13BlockRows] = {
    {0xff000000u, 0xffffffffu}, {0xffff0000u, 0x0003u}, {0xff00ff00u, 0x0006u}, {0xff0000ffu, 0x000cu},
    {0xffffff00u, 0x0018u},     {0xffff00ffu, 0x0030u}, {0xff00ffffu, 0x0060u}, {0xff7d0000u, 0x00c0u},
    {0xff007d00u, 0x0180u},     {0xff00007du, 0x0300u}, {0xff7d7d00u, 0x0600u}, {0xff7d007du, 0x0c00u},
    {0xff007d7du, 0x1800u},     {0xff7d7d7du, 0x3000u}, {0xffff7d00u, 0x6000u}, {0xffffffffu, 0xc000u},
    {0xff101010u, 0xffffffffu}};
inline constexpr KwVector Stage13BlockOrigin = {-2625.0f, 0.0f, 17298.434f};
inline constexpr KwVector Stage13BlockCell = {34.328358f, 0.0f, 34.412956f};

// Music: one-player, the demo character's short form, and the two-player rule
// (10 updates after the first player leaves the start pose).
inline constexpr const char* Stage13Music = "l_ornec1.adx";
inline constexpr const char* Stage13DemoShortForm = "tavik";
extern const StageMusicRule Stage13MusicRule;

// The start voice (once, at 0:00 and 10 frames, first mission, one player, not
// a demo) and the fall-out height.
inline constexpr int Stage13StartVoice = 1806;
inline constexpr float Stage13FallOutHeight = -22195.0f;
// Whether the start voice is due this update.
bool Stage13StartVoiceDue();

// The sound bank's descriptors (18 rows, shared with stage 52).
extern const SeTable Stage13SeTable;

// The stage's paths (13, kind 1) and the cars' routes (13, kind 0).
inline constexpr int Stage13PathCount = 13;
extern PathData* Stage13Paths[Stage13PathCount + 1];
inline constexpr int CarRouteCount = 13;
extern const PathData CarRoute[CarRouteCount];

// The player motions the stage lends ("header_stg13"); stage 52 uses them too.
void LorneckMotionsRegister();
void LorneckMotionsUnregister();

// ---- Background ("BgExec") -----------------------------------------------------------------------

void Stage13BgDisplay(Task* task);
void Stage13BgSortedDisplay(Task* task);
// The five far pieces: where they stand, and whether one at that view depth is drawn.
inline constexpr int Stage13FarPieces = 5;
extern const KwVector Stage13FarPositions[Stage13FarPieces];
inline bool Stage13FarPieceShown(float depth) { return depth > -80.0f && depth < 1500.0f; }

// ---- Program data: models --------------------------------------------------------------------------

// One coloured-box node of the stage's own models.
struct LorneckPiece {
    GcColourModel look;
    KwObject node{};
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba);
};

struct LorneckModelSet {
    LorneckPiece sedanBody, vanBody, parkedBody;
    LorneckPiece wheelRoot, wheelFront, wheelRear;       // sedan wheel pair under the root
    LorneckPiece vanWheelRoot, vanWheelFront, vanWheelRear;
    LorneckPiece sky;
    LorneckPiece farParent[Stage13FarPieces], farChild[Stage13FarPieces];
    LorneckPiece signs[8], roadObj[17];
    bool built = false;
};
LorneckModelSet& LorneckModels();
// The object texture list of the stage (its archive's textures) and the sky's.
KwTexList* LorneckObjectTexList();
KwTexList* LorneckSkyTexList();

// The fall zones' models (basic boxes far below the streets).
KwObject* LorneckFallZone(int i);

// An object's frame: moved to `at`, then turned about Y, X and Z.
KwMatrix LorneckFrame(const KwVector& at, const std::int32_t rotation[3]);
// A flying piece meets the walls of its last ground query: a wall that faces it
// (and is not pass-through) holds it at its plane and sends it back at 0.7 of
// its speed.
void LorneckWallBounce(const GroundQuery& query, TaskWork* work, KwVector& velocity);

// The inverse of a turn-and-move matrix (its rotation transposed, its move
// taken back).
KwMatrix LorneckRigidInverse(const KwMatrix& m);

// ---- Road cars (o_lk_car) ----------------------------------------------------------------------

struct CarKindRow {
    const char* name;
    float value200;
    KwTexList* texA;
    KwObject* bodyA;
    KwTexList* texB;
    KwObject* bodyB;
    std::int32_t wheelFactor;            // degrees of wheel turn per unit driven
    const CollisionShape* shapes;        // the car's shapes, then as many of its wreck
    std::int32_t shapeCount;
    float shadeHalfWidth, value100, shadeHalfLength;
    float pushX, pushY, pushZ;
    float frontAxle, rearAxle;
    std::uint32_t flags;                 // CarKind... bits
    KwObject* wheels;                    // child and its sibling: the two axles
    std::uint32_t zero;
};
enum : std::uint32_t {
    CarKindReverses = 0x1,
    CarKindNoPush = 0x2,
    CarKindLarge = 0x4,
    CarKindList4 = 0x8,
};
inline constexpr int CarKindCount = 30;
extern CarKindRow CarKindRows[CarKindCount];
// Puts the program's models and the stage's texture list into the kind rows and
// the decoration tables (the stage start does, before anything is placed).
void CarKindRowsBind();
void DecoKindTablesBind();

// The car's flag byte (TaskWork sub-mode).
enum : std::uint8_t {
    CarNoPush = 0x1,
    CarFromManager = 0x2,
    CarParked = 0x4,
    CarWorldRoute = 0x8,
    CarRandomSedan = 0x20,
    CarRandomNoPush = 0x40,
    CarHidden = 0x80,
};

// A car's own record (zeroed at allocation).
struct RoadCarWork {
    float bounceVelocity, velocity2, velocity3;
    std::int32_t segment;
    float fraction;
    KwVector routeOffset;
    std::int32_t routeHeading;
    KwVector routeCentre;
    const PathData* route;
    std::int32_t suspension[3];
    float bounceHeight;
    KwVector previous;
    float groundDrop;
    float speed;
    std::uint32_t notDrawn;              // bit per screen
    float lastRise;                      // the route height's change last update
    std::uint32_t braking;
};

// A manager's record.
struct CarManWork {
    std::int32_t segment;
    float fraction;
    KwVector routeCentre;
    const PathData* route;
    float length;
};

// The placement values read as the route and kind: non-negative remainders, so a
// negative value cannot index outside the tables.
int CarRouteOf(float scaleZ);
int CarKindOf(float scaleY);

void CARMAN(Task* task);
void CARMANC(Task* task);
void CARKAZ(Task* task);
void RoadCarInit(Task* task);
void RoadCarExec(Task* task);
void RoadCarDisplay(Task* task);
void RoadCarDestructor(Task* task);
void CarManExec(Task* task);
void CarManCExec(Task* task);
void CarManDestructor(Task* task);
RoadCarWork* RoadCarWorkOf(Task* task);
CarManWork* CarManWorkOf(Task* task);

// Places the car on its route after moving by `distance`; centre between the
// axles, pitch and heading from axle to axle. 1 when the move passed an end.
int CarPlaceOnRoute(const PathData* route, std::int32_t* segment, float* fraction, const CarKindRow& row,
                    float distance, KwVector* centre, std::int32_t angles[3]);
// Each angle stepped toward its target by the difference over the divisor, capped.
void CarAngleStepGround(std::int32_t current[3], const std::int32_t target[3]);
void CarAngleStepAir(std::int32_t current[3], const std::int32_t target[3]);
// The length of a route (segments shorter than about 0.16 count 0).
float RouteLength(const PathData* route);
// A random sedan kind, 6 to 11.
int RoadCarRandomKind();
// Kind of the attack that hit a car (out) and the player who made it, or -1.
int CarHitTest(Task* task, int* kind);
// A player's reward for a car it hit at `at`: 20 points, a flash at the
// player's body toward the car and a small bounce (nothing for no player).
void CarHitReward(const KwVector& at, int player);
// The spin steps of a wreck, so that it lands turned over; `count` 0 or less only
// rolls it. Returns the flight frames (at least 1).
struct CarCrashSpinWork {
    KwVector velocity;
    std::int32_t tilt[3];
    std::int32_t spin[3];
};
int CarCrashSpin(CarCrashSpinWork* work, std::int32_t count, std::uint32_t kindFlags);
// The crash counter (every destruction advances it).
extern std::int32_t CarCrashCount;

// The truck the cars and their wrecks make way for: its body matrix (translate,
// heading, pitch, 100 back), that matrix's inverse and the speed along its
// forward axis. Null while no truck drives.
struct LorneckTruckView {
    KwMatrix body;
    KwMatrix inverse;
    float speed;
};
extern const LorneckTruckView* CurrentTruck;
// A point inside the truck's box moved onto its top or front face (world); false
// when the point lies outside.
bool TruckBoxPush(const LorneckTruckView& truck, KwVector* point);

// ---- The truck (o_lk_truck) --------------------------------------------------------------------

// The truck's path (program data): 88 points along the sample street.
inline constexpr int TruckPathPointCount = 88;
extern const PathData TruckPath;
inline constexpr int TruckLampCount = 6;

// The truck model's roles, and its glass drawn in the late pass.
enum TruckPart : int {
    TruckCab, TruckShell1, TruckShell2, TruckShell3, TruckFrontAxle, TruckSpringFront, TruckRearBody, TruckTrailer,
    TruckWheelFront, TruckWheelRear, TruckWheelTrailer1, TruckWheelTrailer2, TruckPartCount
};
struct TruckModelSet {
    LorneckPiece parts[TruckPartCount];
    LorneckPiece glass;
    bool built = false;
};
TruckModelSet& LorneckTruckModels();
// The body's two texture lists: lamps lit ("light1") and dark ("light2").
extern KwTexList* LorneckTruckLight1;
extern KwTexList* LorneckTruckLight2;

enum : std::uint8_t { TruckDriving = 0, TruckJustHit = 1, TruckRecovering = 2, TruckCrashed = 3 };

struct ComObjTrail;
struct TruckWork {
    KwVector velocity;                   // only y (the vertical speed) changes
    std::int32_t segment;
    float fraction;
    LorneckTruckView view;               // body matrix, inverse, speed
    KwVector pathOffset;
    std::int32_t pathHeading;
    KwVector pathCentre;
    const PathData* path;
    std::int32_t wobble[4][3];           // front, cab, rear, trailer
    float height;
    float hitLevel;
    std::int16_t scrollU, scrollV;
    KwVector previous;
    std::int32_t trailer[3];             // pitch, heading, roll relative to the tractor
    float crashDisplacement;
    float tractorOffset, trailerOffset;
    float rearSway[3], cabSway[3];
    float rearSwayVelocity[3], cabSwayVelocity[3];
    float bounceVelocity, bounceOffset;
    float lift;
    ComObjTrail* trails[TruckLampCount];
    TopViewTexture shade;
    std::int32_t cooldown;
    std::int32_t hitThisFrame;
    CollisionShape bodyShapes[2];        // the moving body, turned and placed every update
};
TruckWork* TruckWorkOf(Task* task);

void TRUCK(Task* task);
void ObjectTruckExec(Task* task);
void ObjectTruckDisplay(Task* task);
void ObjectTruckDisplayLamps(Task* task);
void ObjectTruckDisplayTopView(Task* task);
void ObjectTruckDestructor(Task* task);
void TruckPlaceOnPath(Task* task);
void TruckBodyMatrixUpdate(Task* task);
// The pose after advancing the nose by `advance`: the centre between the axles,
// the tractor's angles, optionally the trailer's and the tractor's side vector.
// Returns 1 when the nose passed an end of the path.
int TruckPoseFromPath(const PathData* path, std::int32_t* index, float* fraction, float tractorOffset,
                      float trailerOffset, float advance, KwVector* centre, std::int32_t angles[3],
                      std::int32_t* trailerAngles, KwVector* side);
// Each angle of `target` becomes the current one stepped toward it.
void TruckAngleStepGround(const std::int32_t current[3], std::int32_t target[3]);
void TruckAngleStepAir(const std::int32_t current[3], std::int32_t target[3]);
// The speed after one update of the ground and the airborne control (`dist`:
// to player 1 eight updates ago; mission 5 keeps closer).
float TruckGroundSpeed(float speed, float sx, float dist, bool mission5, int controlLock);
float TruckAirSpeed(float speed, float sx, float dist, bool mission5);

// ---- Car wrecks (o_lk_carcrash) ----------------------------------------------------------------

// What differs between the stages whose wrecks share this code: the least
// bounce on the wheels (hit kind 0; kinds 1 and 2), the speed a wreck on its
// roof keeps (kinds 0 and 1; kind 2), whether the life cut waits for more than
// five ground queries, and whether the wreck collides with the one shape that
// follows the car's (else as many as the car has). Null: stage 13's own.
struct CarCrashStyle {
    float bounceMin, bounceMinHard;
    float roofKeep, roofKeepHard;
    bool cutAfterQueries;
    bool singleShape;
};
struct CarCrashWork {
    CarCrashSpinWork motion;             // velocity, tilt, spins
    KwVector pivot;
    std::int32_t alive;
    GroundQuery query;
    std::int32_t notDrawn;
    std::int32_t frozenAtCreation;
    TopViewTexture shade;
    const CarKindRow* row;
    std::int32_t moved;
    const CarCrashStyle* style;
    std::int32_t queries;                // ground queries run
};
Task* RoadCarCrashCreate(const CarKindRow* row, const KwVector& position, const std::int32_t rotation[3],
                         const KwVector& velocity, const KwVector& pivot, const std::int32_t tilt[3], int hitKind,
                         int life, const CarCrashStyle* style = nullptr);
void ObjectCarCrashExec(Task* task);
void RoadCarCrashDisplay(Task* task);
void RoadCarCrashShade(Task* task);
void RoadCarCrashDestructor(Task* task);
CarCrashWork* CarCrashWorkOf(Task* task);
// Alpha of a fading wreck at that count of its fade.
float CarCrashFadeAlpha(int counter, int fadeLength);

// ---- Crash debris (o_lk_crashobj) --------------------------------------------------------------

struct CrashObjWork {
    KwVector velocity;
    KwVector groundPoint;
    std::int32_t groundTilt, groundHeading, groundThird;
    std::int32_t spin[3];
    std::int32_t alive;
    GroundQuery query;
    std::int32_t offScreen;
    KwTexList* texList;
    KwObject* node;
    std::int32_t hide;
    KwVector size;
    std::int32_t life;
};
Task* CrashObjCreate(KwTexList* texList, KwObject* node, const KwVector* size, const KwVector* position,
                     const std::int32_t* angles, const KwVector* velocity, std::int32_t life);
void ObjectCrashObjExec(Task* task);
void ObjectCrashObjDisplay(Task* task);
void ObjectCrashObjDestructor(Task* task);
CrashObjWork* CrashObjWorkOf(Task* task);

// ---- Decorative objects (o_lk_dobj) ------------------------------------------------------------

struct DecoKindRow;
using DecoHook = void (*)(Task* task, TaskWork* work, const DecoKindRow* row);
struct DecoKindRow {
    std::uint32_t flags;                 // DecoFlag... bits; bit 0 always set
    KwTexList* texList;
    KwObject* object;
    const CollisionShape* shapes;
    std::int32_t shapeCount;
    TaskFunc display;
    DecoHook exec;
};
enum : std::uint32_t {
    DecoFlagFixedMatrix = 0x2,
    DecoFlagDrawControl = 0x20,
    DecoFlagHidden = 0x8000,
};
struct DecoKindTable {
    const DecoKindRow* rows;
    std::int32_t count;
};
// ROADOBJ (17 rows), SIGNS (8 rows), the debris kinds (9 rows).
extern DecoKindTable DecoKindTables[3];
inline constexpr int DecoRoadObj = 0, DecoSigns = 1, DecoDebris = 2;

void SIGNS(Task* task);
void ROADOBJ(Task* task);
void ObjectDecoExec(Task* task);
void ObjectDecoDestructor(Task* task);
void DecoDisplayObject(Task* task);
void DecoDisplayOffset(Task* task);
void DecoDisplayStretched(Task* task);
// The kind a placement's rotation x picks from a table of `count` rows.
int DecoKindOf(std::int32_t rotationX, std::int32_t count);

// ---- Small scene objects (o_lk_sobj) -----------------------------------------------------------

struct SceneObjRow;
using SceneHook = void (*)(Task* task, TaskWork* work, const SceneObjRow* row);
struct SceneAltLook {
    KwTexList* texList;
    KwObject* object;
};
struct SceneObjRow {
    std::uint32_t flags;                 // SceneFlag... bits
    KwTexList* texList;                  // null: keep the current one
    KwObject* object;
    const CollisionShape* shapes;
    std::int32_t shapeCount;
    TaskFunc display;
    SceneHook exec;                      // in place of the collision registration
    const SceneAltLook* alternate;       // drawn while the sub-mode byte is not 0
};
enum : std::uint32_t {
    SceneFlagFixedMatrix = 0x2,
    SceneFlagWholeTree = 0x4,
    SceneFlagHidden = 0x8000,
};
struct SceneObjTable {
    const SceneObjRow* rows;
    std::int32_t count;
};
struct SceneModelSet {
    LorneckPiece arrow, arrowLamps[3];
    LorneckPiece backdrop;
    LorneckPiece press;
    bool built = false;
};
SceneModelSet& LorneckSceneModels();
// The press's land template: a box node of the basic form.
KwObject* LorneckPressLand();
void SceneRowsBind();
// The kind a placement's rotation x picks: capped at the last row, not wrapped.
int SceneKindOf(std::int32_t rotationX, std::int32_t count);
// Brightness of lamp 0..2 of an arrow sign at a frame count.
float SceneLampBrightness(std::uint32_t frame, int lamp);

void SARROW(Task* task);
void TRBACK(Task* task);
void HAMMER(Task* task);
void ObjectSceneExec(Task* task);
void ObjectSceneDestructor(Task* task);
void SceneLampDisplay(Task* task);
void SceneBackdropDisplay(Task* task);
void ObjectHammerExec(Task* task);
void ObjectHammerDisplay(Task* task);
// The press cycle from the frame counter: the TaskWork's mode (stroke half),
// timer (frames into the stroke) and id byte (hold frames); every press of the
// same settings moves in step.
void HammerCycle(TaskWork* w, std::uint32_t frame);
// The stroke fraction f of the press now: 1 to 0 in mode 0, 0 to 1 in mode 1.
float HammerFraction(const TaskWork* w);
// The press's height above its placement: up by f x scale z when rotation x
// has any of bits 8 to 15, else down.
float HammerStrokeOffset(const TaskWork* w);

// ---- Road-side objects and sound emitters (o_lk_robj) -------------------------------------------

struct RoadsideModelSet {
    LorneckPiece sblg, palm, slider, bar, fenceShort, fenceLong, lamp, hedge;
    bool built = false;
};
RoadsideModelSet& LorneckRoadsideModels();

void SBLG(Task* task);
void PALM(Task* task);
void SLIDER(Task* task);
void BAR(Task* task);
void FENCES(Task* task);
void FENCEL(Task* task);
// GREEN_B: a hedge, a solid land object of the common framework.
void GREEN_B(Task* task);
KwObject* LorneckHedgeLand();
void LAMP(Task* task);
void LampDisplay(Task* task);
// SIGNBOARD: a board of five faces (entries 5 to 9 of its texture list) on one
// shared model; each board sets its face on the model right before its draw.
void SIGNBOARD(Task* task);
void SignboardDisplay(Task* task);
// The face a placement shows: (rotation x AND 0xFF) mod 5.
int SignboardFace(std::int32_t rotationX);
KwModel* LorneckSignboardModel();

// GUIDANCE: a box that turns board riders toward its target point and gives
// them a little speed.
void GUIDANCE(Task* task);
void GuidanceExec(Task* task);
// Whether a point lies in the box (half sizes twice the rotation low bytes).
bool GuidanceContains(const TaskWork* box, const KwVector& point);
// The forward speed after the bonus: +0.1 while heading within 0x1800 of the
// target and slower than 1.2.
float GuidanceSpeedBonus(std::int32_t heading, std::int32_t target, float forward);

// ADXCHG: the music switch.
inline constexpr const char* Stage13SecondPiece = "l_ornec2.adx";
inline constexpr const char* Stage13ThirdPiece = "l_ornec3.adx";
enum : std::uint8_t { AdxChgSpawned = 0, AdxChgTriggered = 1, AdxChgLifeLost = 3, AdxChgPlaying = 4 };
void ADXCHG(Task* task);
void AdxChgExec(Task* task);
void AdxChgDestructor(Task* task);
// One update of the switch: a player inside, in that game state.
void AdxChgStep(TaskWork* w, bool entered, int gameState);
// What the switch leaves as the music of the next start when it ends.
void AdxChgLeave(const TaskWork* w, int gameState);

void SE_PATCAR(Task* task);
void SE_KAZE(Task* task);
void ObjectSirenExec(Task* task);
void ObjectWindExec(Task* task);
// One update of a siren: its timed sound (that effect), its camera distance
// and the pitch the change gives.
void SirenStep(TaskWork* w, int effect);
// The siren's pitch from the camera distances of the last two updates.
int SirenPitch(float previous, float now);
bool WindBoxContains(const TaskWork* box, const KwVector& point);

// ---- The iron bar (o_lk_ironbar) ---------------------------------------------------------------

struct CameraBlock;
struct CameraEntry;
enum : std::uint8_t { IronBarIdle = 0, IronBarSwinging = 1, IronBarFlying = 2 };
// What sets one stage's bars apart from another's.
struct IronBarStyle {
    const char* source;        // the allocator's source name
    int windowSe;              // started while the swing is in the launch window
    bool perPlayer;            // one instance per player: the timer word names it
    bool freeOnClear;          // the stage clear frees the bar (else it lets go)
    KwGcModel* (*arc)();       // the arc marker drawn in the launch window
    // A stage whose arc is a chunk model draws it itself, in the colour
    // given, with the matrix set (null: the arc above is drawn).
    void (*arcDraw)(std::uint32_t colour) = nullptr;
    // The flight camera on the level just above the player's own (at most
    // 15) instead of the top level 15.
    bool cameraJustAbove = false;
};
struct IronBarWork {
    float swingSpeed;                    // degrees a frame; negative swings the other way
    std::int32_t swingAngle;             // low 16 bits matter
    std::int32_t launchHeading;
    std::int32_t launchAngle;            // on the swing circle
    KwVector launch;                     // launch velocity
    std::int32_t riseFrames, fallFrames, flightFrames;
    float grabOffset;                    // along the bar
    std::int32_t cameraLevel;            // -1: none held
    std::int32_t player;                 // served: 0 or 1
    std::int32_t backward;               // the swing started backwards
    std::int32_t canLaunch;              // the launch solution exists
    std::int32_t flightFrame;            // n of the flight
    const IronBarStyle* style;
    CollisionShape shape;
};
// Where the flight of each player is, for the flight camera.
struct IronBarFlight {
    KwVector position;
    float fraction;
};
extern IronBarFlight IronBarFlights[2];

void IRONBAR(Task* task);
// The bar's set-up after the range test: its work, collision, launch and
// heading by the stage's style. False when the work cannot be had.
bool IronBarSetUp(Task* task, const IronBarStyle* style);
void ObjectIronBarExec(Task* task);
void ObjectIronBarDisplay(Task* task);
void ObjectIronBarDestructor(Task* task);
void IronBarFlightCamera(CameraBlock* block, CameraEntry* entry);
// The launch to the target under gravity g: velocity, launch angle and the
// rise, fall and flight frames. False (nothing written) without gravity.
bool IronBarLaunchSolve(const KwVector& bar, const KwVector& target, float g, IronBarWork* out);
// Whether the swing is in the third of a turn before the launch angle.
bool IronBarInWindow(std::int32_t launchAngle, std::int32_t swingAngle, float speed);
// Whether a grab at that angle swings backwards.
bool IronBarStartsBackward(std::int32_t swingAngle);
// The arc marker drawn in the launch window.
LorneckPiece& LorneckBarArc();

// ---- Boards and board triggers (o_lk_board) ------------------------------------------------------

// Looks A to E: one-player play, then two-player play by the rider's model
// kind (1, 8, 12, any other).
inline constexpr int BoardLookCount = 5;
struct BoardModelSet {
    LorneckPiece riding[BoardLookCount], lying[BoardLookCount];
    bool built = false;
};
BoardModelSet& LorneckBoardModels();
struct BoardLook {
    KwTexList* texList;
    KwObject* riding;
    KwObject* lying;
};
BoardLook BoardLooks(int player);

void BOARDCOL(Task* task);
void ObjectBoardTriggerExec(Task* task);
void BOARD(Task* task);
void ObjectBoardDisplay(Task* task);
void ObjectBoardDisplayTopView(Task* task);
void ObjectBoardDestructor(Task* task);

// ---- Jump ramp, trees and posters (o_lk_tjumpdai) ------------------------------------------------

// The ramp's land record: the land node (a copy of the template at the
// placement) and the model's centre in the world.
struct JumpRampRecord {
    KwObject node;
    KwVector centre;
};
// The ramp's land template (a wedge rising along +x) and its look.
KwObject* LorneckRampLand();
LorneckPiece& LorneckRampLook();
struct TreeModelSet {
    LorneckPiece trunk, crown;
    bool built = false;
};
TreeModelSet& LorneckTreeModels();
KwTexList* LorneckPosterTexList();
KwTexList* LorneckPosterGlassTexList();

void TJUMPDAI(Task* task);
// A ramp after the range test: its record over a copy of the land template,
// its land entry and centre, the shared exec and destructor and the stage's
// display. False when the record cannot be had.
bool JumpRampSetUp(Task* task, const KwObject* land, const char* source, TaskFunc display);
void ObjectJumpRampExec(Task* task);
void ObjectJumpRampDisplay(Task* task);
void ObjectJumpRampDestructor(Task* task);
// The entry flags of a ramp of that model radius: the size classes with bit 0.
std::uint32_t RampEntryFlags(float radius);
void TREEST(Task* task);
void TREESTNB(Task* task);
void TreeDisplay(Task* task);
void TreeNoBoundDisplay(Task* task);
void POSTER(Task* task);
void POSTERM(Task* task);
void POSTER3(Task* task);
void PosterDisplay(Task* task);
void PosterTintDisplay(Task* task);
void PosterGlassDisplay(Task* task);
// The picture of a poster: scale z rounded, modulo 10 as an unsigned value.
int PosterPicture(float scaleZ);
// POSTERM's grey: rotation z's low byte in red, green and blue, opaque.
std::uint32_t PosterTint(std::int32_t rotationZ);
