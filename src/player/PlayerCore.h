#pragma once
// The player core: what every playable character shares.
//
// A player is a task of level 1 with three records the player code gives a
// fixed meaning: its TaskWork, its VelocityWork (read through
// PlayerVelocityView) and its CharacterWork, hung in the task's fourth work
// slot. Character families extend CharacterWork with their own fields; the
// core reads and writes only the head declared here.
//
// Lifecycle: the stage start calls PlayerSystemInit, then one character loader
// per slot (which creates the task and records, calls PlayerSetup, loads its
// model and motion files and runs PlayerMotionUpdate once); every update the
// family's per-frame task runs its movement step, PlayerMotionUpdate and, last,
// PlayerBeginFrame; the family's destructor calls PlayerTeardown and frees its
// files; the stage end calls PlayerSystemExit.
//
// Public for the character families and the game code above the player:
// everything in this header. The layers below the player (world, stage flow,
// services) see the players only through the face src/player/Player.h, whose
// records and hooks this core fills (PlayerConnect).
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

struct CollisionShape;
struct NumberDesc;

struct SeTable;
namespace Runix::RenderCore {
class Texture;
}

// ---- Numbers ---------------------------------------------------------------------------

constexpr int PlayerModelSlots = 532;
constexpr int PlayerMotionSlots = 300;
constexpr int PlayerBodyPointCount = 24;
// The recorded body entries from here on are directions (body vector k is
// entry PlayerBodyVectorBase + k), the ones before are points.
constexpr int PlayerBodyVectorBase = 11;
constexpr int PlayerLandingSpotCount = 15;
// Nodes a cross-fade can carry: larger models change motions without a blend.
constexpr int PlayerBlendNodeLimit = 111;
// Consecutive updates with the head under water before the drowning countdown starts.
constexpr int PlayerBreathLimit = 1140;

// ---- The physics table -------------------------------------------------------------------

// One row of movement constants, copied into each player's CharacterWork so
// that items, water and stages can change one player's values.
struct PlayerPhysics {
    std::int32_t jumpHoldFrames;  // updates a held jump keeps extending it
    float groundPull;             // pull on a grounded player on steep surfaces
    float velocityCapXZ;          // limit of the world x and z velocity
    float velocityCapY;           // limit of the world y velocity
    float topSpeed;               // running drag and a weaker drive above it
    float forwardSpeedCap;        // forward speed limit of some actions
    float jumpSpeed;
    float riseSpeedLimit;         // launched actions use friction above it
    float slideSpeed;
    float walkSpeed;              // lowest running band
    float jogSpeed;               // drag without input and wall holds above it
    float runSpeed;               // upper end of the reduced-drive band
    float dashSpeed;              // a head-on object hit at or above it stops the player
    float rushSpeed;              // sharp turns use the speed-scaled turn above it
    float jumpHoldAccel;
    float runAccel;               // stick drive per unit of stick magnitude
    float airAccel;
    float brakeAccel;
    float brakeDecel;
    float airBrakeDecel;
    float airForwardDrag;
    float forwardDrag;
    float verticalDrag;
    float sideDrag;
    float kineticFriction;
    float sideFriction;
    float staticFriction;
    float unusedWord27;           // read by nobody
    float collisionRadius;
    float height;
    float weight;                 // gravity is multiplied by it
    float eyeHeight;              // head point above the feet (breath counter)
    float centerHeight;
};
static_assert(sizeof(PlayerPhysics) == 132, "a physics row is 33 words");

constexpr int PlayerPhysicsRowCount = 19;
// Indexed by model kind.
extern const PlayerPhysics PlayerPhysicsTable[PlayerPhysicsRowCount];

// ---- Motion links and the motion state ----------------------------------------------------

// One row of a character's motion-link table (program data of the character).
struct MotionLinkRow {
    std::int16_t motionNumber;  // PlayerMotionTable slot
    std::int16_t modelNumber;   // PlayerModelTable slot the motion animates
    std::int16_t playMode;      // 3..13, see PlayerMotionUpdate
    std::uint8_t nextRow;
    std::uint8_t zero;
    float blendStep;            // 1.0: no cross-fade
    float speed;                // frames per update
};

// The cross-fade: a two-frame motion of the graphics library built on the
// fly from the current pose to the next motion's first pose. `motion` is what
// the displays draw while the motion state is blending.
struct PlayerMotionBlend {
    KwMotion motion;
    // Nodes and tracks of the last capture: the free releases exactly these.
    std::uint32_t capturedNodes;
    std::uint32_t capturedTracks;
};

struct PlayerMotionState {
    std::int16_t playState;     // 0 start, 1 change, 2 blending, 3..13 playing, 14+ release
    std::uint16_t requestedRow; // the action code writes it to change motions
    std::int16_t currentRow;
    std::int16_t previousRow;
    std::uint16_t nextRow;
    std::uint16_t framesInRow;
    std::uint16_t motionFlags;  // PlayerMotion* bits
    float frame;                // while blending: the blend progress 0..1
    float previousFrame;
    float carryFrame;
    const float* speedScaleA;   // mode 10: the forward speed
    const float* speedScaleB;   // modes 11, 12: motionSpeed
    const MotionLinkRow* linkTable;
    std::uint32_t linkRowCount; // rows of linkTable; a row past it is refused
    PlayerMotionBlend* blend;
};

enum : std::uint16_t {
    PlayerMotionEnded = 0x1,      // ended, moved on or reached its held end this update
    PlayerMotionEndsNext = 0x2,   // a once-and-move-on motion ends at the next update
    PlayerMotionNoBlend = 0x4,    // set by callers: make the next change without a cross-fade
};

// ---- Shared records of the head ---------------------------------------------------------

// Where the head turns (set by objects through the player interface).
struct PlayerLookAt {
    std::uint8_t kind;          // 0 none, 1 a target task, 2 straight ahead, 3 fixed angles
    std::int32_t time;          // frames; negative lasts until changed
    Angle angles[2];
    KwVector offset;            // a point in the target's own frame
    Task* target;
};

// One of the fifteen landing spots the path code keeps.
struct PlayerLandingSpot {
    std::uint32_t words[8];
};
static_assert(sizeof(PlayerLandingSpot) == 32, "a landing spot is 32 bytes");

// The ground-shade texture of a character.
struct PlayerShadeRecord {
    Runix::RenderCore::Texture* texture;
    std::int32_t zeroA;
    std::int32_t zeroB;
    std::int32_t oneA;
    std::int32_t oneB;
    std::int32_t zeroC;
    std::int32_t minusOne;
    Runix::RenderCore::Texture* owner;  // the render texture object that holds the texture
};
// The shade's point light projects the record itself as its texture description.
static_assert(offsetof(PlayerShadeRecord, texture) == offsetof(KwTexDesc, texture) &&
                  offsetof(PlayerShadeRecord, minusOne) == offsetof(KwTexDesc, paletteBank),
              "a shade record reads as a texture description");

// ---- CharacterWork: the common head ------------------------------------------------------

// Every family record begins with these fields, in this order.
struct CharacterWork {
    std::int8_t playerNumber;
    std::int8_t characterId;
    std::int8_t costume;
    std::int8_t modelKind;           // physics row and lives icon
    std::int8_t actionQueue[8];      // context-action icons waiting, a ring
    std::int8_t actionQueueCount;
    std::int8_t actionIcon;          // offered this frame; 50 is reset by the frame reset
    std::int8_t takenIcon;
    std::int8_t familyByte;
    std::uint16_t powerFlags;        // PlayerPower* bits
    std::uint16_t jumpHoldCounter;
    std::uint16_t controlLockTimer;  // stick ignored while above 0
    std::uint16_t breathCounter;     // updates with the head under water
    std::int16_t idleCounter;
    std::uint16_t confusionTimer;    // stick scrambled while above 0
    std::uint16_t moveStatus;        // TaskWork status when the land step started
    std::int16_t landingSpotCount;
    std::uint16_t pathSegment;
    std::uint16_t familyWord;
    std::uint32_t upgradeBits;
    std::uint32_t forcedActionParam;
    Angle bodyTurnAngle;             // body lean the displays draw while running
    float pathDistance;
    float slopeCos;                  // ground normal against up; 1.0 in the air
    float slipExcess;                // stick drive cut off by the grip limit this frame
    float driveAccel;
    float grip;
    float motionSpeed;               // speed of motion modes 11 and 12
    float health;                    // walkers
    KwVector carryMove;              // extra displacement of this frame
    KwVector localAccel;             // x forward, y up, z sideways
    KwVector localVelocity;          // x is the forward speed
    KwVector wallNormal;             // zero when no wall was met
    KwVector groundNormal;
    std::uint32_t contactFlags;      // surface attributes met this frame
    std::uint32_t previousContactFlags;
    LandSphereQuery* sphereQuery;
    Task* heldObject;
    Task* receivedObject;            // handed over by the garden
    Task* holdTarget;                // in front of the player, can be picked up
    Task* groundObject;              // stood on
    Task* touchedObject;             // beneath the player, found through this frame's hits
    Task* turnTarget;                // the object turned to this frame (cleared every frame)
    float addedSpeed;                // speed added this frame by conveyors and the like (cleared every frame)
    const KwObject* lastFloorModel;
    PlayerLandingSpot* landingSpots; // fifteen records
    const void* carrierObject;       // an object task or a path
    void* miniEventParts;
    PlayerPhysics physics;           // this player's copy of its row
    PlayerLookAt lookAt;
    PlayerMotionState motion;
    Angle groundTilt[2];             // x and z tilt of the ground below
    std::uint32_t waterFlags;        // 0x2 and 0x2000: water at the player
    std::uint32_t groundAttributes;  // copied into contactFlags when snapping to the ground
    float waterSurfaceHeight;
    float groundHeight;
    std::uint32_t secondWaterFlags;  // 0x2002: water (breath counter)
    std::uint32_t moveWord;
    float radiusFifth;               // collisionRadius x 0.2
    GroundProbe groundProbe;         // under the body
    GroundProbe groundProbeAhead;    // ahead of the body, in the stick's direction
    KwVector bodyPoints[PlayerBodyPointCount];  // written by the family displays
    PlayerShadeRecord shade;
    KwMatrix shadeMatrix;
    bool holdsEffectData;            // took the flute and pose effects; its teardown gives them back
};

static_assert(offsetof(CharacterWork, playerNumber) == offsetof(PlayerWorkHead, playerNumber) &&
                  offsetof(CharacterWork, characterId) == offsetof(PlayerWorkHead, characterId) &&
                  offsetof(CharacterWork, modelKind) == offsetof(PlayerWorkHead, modelKind),
              "a CharacterWork begins with the face's head");

enum : std::uint16_t {
    PlayerPowerBarrier = 0x0001,
    PlayerPowerBarrier2 = 0x0002,
    PlayerPowerFootprints = 0x0800,  // the feet leave prints and sound on stages with footsteps
    PlayerPowerMiniEvent = 0x2000,
    PlayerPowerDead = 0x4000,
    PlayerPowerInvincible = 0x8000,
};

// TaskWork of a player: mode is the action, subMode the forced next action,
// flags the status word (bits below).
enum : std::uint16_t {
    PlayerStatusGround = 0x0001,
    PlayerStatusGroundFollow = 0x0002,
    PlayerStatusHurt = 0x0004,
    PlayerStatusHolding = 0x0800,
    PlayerStatusForced = 0x1000,
    PlayerStatusPath = 0x2000,
    PlayerStatusNoControl = 0x4000,
};

// The VelocityWork of a player.
struct PlayerVelocityView {
    KwVector velocity;    // world velocity
    KwVector push;        // external acceleration: objects add to it, the frame reset clears it
    Angle angles[3];      // tilt x, target heading, tilt z
};

// ---- Player records (the arrays are the face's, Player.h) -----------------------------------

inline PlayerVelocityView* PlayerVelocityOf(VelocityWork* work) {
    return reinterpret_cast<PlayerVelocityView*>(work);
}
// The CharacterWork hung in a task's fourth work slot.
inline CharacterWork* CharacterWorkOf(Task* task) {
    return task ? reinterpret_cast<CharacterWork*>(task->auxWork) : nullptr;
}

// ---- Model and motion tables -------------------------------------------------------------

struct PlayerModelSlot {
    std::uint32_t number;  // equal to the slot index
    KwObject* model;       // null: empty
};
struct PlayerMotionSlot {
    std::uint16_t number;  // equal to the slot index
    std::uint16_t nodeCount;
    KwMotion* motion;      // null: empty
};
extern PlayerModelSlot PlayerModelTable[PlayerModelSlots];
// The model of a slot; null outside the table or for an empty slot.
inline KwObject* PlayerSlotModel(int slot) {
    return slot >= 0 && slot < PlayerModelSlots ? PlayerModelTable[slot].model : nullptr;
}
extern PlayerMotionSlot PlayerMotionTable[PlayerMotionSlots];

// A loaded player model or motion file: its index entries, decoded into
// native objects. The first file that names a slot fills it; freeing a file
// empties only the slots that still hold its own objects.
struct PlayerFileEntry {
    std::int32_t number;
    std::uint32_t nodeCount;  // motion files: nodes the motion drives
    void* object;             // KwObject or KwMotion, null for an entry without data
};
struct PlayerFile {
    std::uint32_t kind;       // PlayerFileModels or PlayerFileMotions
    std::uint32_t entryCount;
    PlayerFileEntry* entries;
};
enum : std::uint32_t { PlayerFileModels = 1, PlayerFileMotions = 2 };

// Null (one diagnostic) when the file is missing or does not decode.
PlayerFile* PlayerModelFileLoad(const char* name);
void PlayerModelFileFree(PlayerFile* file);
PlayerFile* PlayerMotionFileLoad(const char* name);
void PlayerMotionFileFree(PlayerFile* file);
// The decoders behind the loaders, on an expanded file image (the replay
// tests feed them directly).
PlayerFile* PlayerModelFileDecode(const void* data, std::size_t size);
PlayerFile* PlayerMotionFileDecode(const void* data, std::size_t size);

// ---- Position history --------------------------------------------------------------------

// The rings and their readers are the face's (Player.h): the player advances
// its index and writes its position and rotation there.
void PlayerRecordHistory(int player);

// ---- Lifecycle ----------------------------------------------------------------------------

// The core's part of PlayerSystemInit (Player.h): the model and motion tables
// emptied and the common motion file loaded (kept from stage to stage until
// PlayerSystemExit, whose core part frees it).
void PlayerCoreInit();
void PlayerCoreExit();
// The common motion file held across stages, or null.
PlayerFile* PlayerCommonMotionFile();

// Called by a loader after it made the task, its TaskWork, VelocityWork,
// ExtraWork and zeroed CharacterWork (hung in the fourth slot) and wrote
// playerNumber, characterId and modelKind. 1 on success; 0 (the records
// allocated here released again, the arrays untouched) when a record cannot be
// had: the loader then frees the task.
int PlayerSetup(Task* task, int playerNumber);
// What a family's load hands to PlayerLoadFamilyRecord.
struct PlayerFamilyLoad {
    int slot;
    int characterId;
    int modelKind;
    TaskFunc destructor;
    const MotionLinkRow* links;
    std::uint32_t linkRows;
    const CollisionShape* shapes;
    int shapeCount;
    int shapeKind;
};
// The part of a family's load between its zeroed record and its files: hangs
// the record in the task, writes who it is, runs PlayerSetup, sets the
// destructor (from then on it releases what the load made), the motion links
// and the body shapes, the first one as wide as the physics row's radius.
// Null on success, else what was missing: the loader then frees the task.
const char* PlayerLoadFamilyRecord(Task* task, CharacterWork* cw, const PlayerFamilyLoad& load);
void PlayerTeardown(int playerNumber);
// The task end's teardown of the player a character work belongs to (the
// families' destructors call it): PlayerTeardown while the arrays still name
// this work; after a stage-start reset, or with another player in the slot,
// only this work's own records are released and the arrays are left alone.
void PlayerTeardownWork(CharacterWork* cw);
void PlayerSetGravity(CharacterWork* cw);
// One byte per upgrade (game progress) into upgradeBits, by character id.
std::uint32_t PlayerUpgradeBitsFor(int characterId);

// The stages with low gravity for the heavier characters.
bool PlayerLowGravityStage(int stage);

// ---- Sound and voice banks ---------------------------------------------------------------

struct PlayerSoundBankRow {
    std::int8_t characterId;
    const char* bankFile;
    const SeTable* table;
};
struct PlayerVoiceBankRow {
    std::uint8_t slot;        // 1 one-player, 2 battle
    std::int8_t characterId;
    const char* japaneseFile;
    const char* englishFile;
    const SeTable* table;
};
void PlayerSoundBanksLoad(int characterId, int effectSlot, int voiceSlot);
void PlayerVoiceBankLoad(const PlayerVoiceBankRow* row, int slot);
// mode 2: two-player battle.
void PlayerVoiceBankSelect(int characterId, int mode, int slot);
// The rows the choosers settle on.
const PlayerSoundBankRow* PlayerSoundBankRowFor(int characterId, bool battle);
const PlayerVoiceBankRow* PlayerVoiceBankRowFor(int characterId, int mode);

// ---- Angles of a unit vector ---------------------------------------------------------------

struct PlayerTiltHeading {
    Angle tilt;
    Angle heading;
};
PlayerTiltHeading NormalToAngles(float a, float b, float c);

// ---- Motion machine --------------------------------------------------------------------------

void PlayerMotionUpdate(PlayerMotionState* state);
void PlayerMotionEndBlend(PlayerMotionState* state);
void PlayerMotionResetFrame(PlayerMotionState* state);
void PlayerMotionFreeBlend(PlayerMotionState* state);
// The link row of a row number, null outside the table.
const MotionLinkRow* PlayerMotionRow(const PlayerMotionState* state, int row);
// The motion of a link row (null when its slot is empty) and its frame count
// as played: at least 1, so an empty or frameless motion is a still pose.
KwMotion* PlayerMotionOfRow(const MotionLinkRow* row);
std::uint32_t PlayerMotionFrames(const MotionLinkRow* row);
// What a display draws this update: the blend while cross-fading, else the
// current row's motion (null when absent); `frame` receives the frame.
const KwMotion* PlayerMotionToDraw(const PlayerMotionState* state, float* frame);

// ---- Frame reset -------------------------------------------------------------------------------

// Set by PlayerAlignToHoldable when it placed a player at a grab distance this update.
extern std::uint32_t PlayerHoldAligned;
void PlayerBeginFrame(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- Stick input and holdable objects -------------------------------------------------------

int PlayerGetStickInput(TaskWork* work, CharacterWork* cw, Angle* angle, float* magnitude);
int PlayerStickReversed(TaskWork* work, CharacterWork* cw);
int PlayerJumpHeld(CharacterWork* cw);
int PlayerHoldKind(TaskWork* object, CharacterWork* cw, TaskWork* player);
Task* PlayerFindObjectAhead(Task* playerTask, Angle facing);
int PlayerFindHoldable(TaskWork* work, CharacterWork* cw);
int PlayerCheckHoldable(TaskWork* work, CharacterWork* cw);
int PlayerHoldClass10(TaskWork* work, CharacterWork* cw);
int PlayerPullableAhead(TaskWork* work, CharacterWork* cw);
int PlayerHoldTargetDir(CharacterWork* cw, TaskWork* work, KwVector* out);
void PlayerPullObject(CharacterWork* cw);
int PlayerAlignToHoldable(VelocityWork* velocity, TaskWork* work, CharacterWork* cw);
Task* PlayerPushedObjectFind(TaskWork* work);
Task* PlayerClimbObjectFind(TaskWork* work);
int PlayerHoldableDirection(TaskWork* work, CharacterWork* cw);
int PlayerStickTowardObject(TaskWork* work, CharacterWork* cw);
int PlayerStickTowardWall(TaskWork* work, CharacterWork* cw);
int PlayerHeadingTowardWall(TaskWork* work, CharacterWork* cw);
int PlayerStickVsHeading(TaskWork* work, CharacterWork* cw);
void PlayerTurnToTarget(CharacterWork* cw, TaskWork* work, VelocityWork* velocity, std::uint32_t flags);
void PlayerTurnToHitObject(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The angle of a vector in the plane across gravity.
Angle PlayerGravityPlaneAngle(const KwVector& v);

// ---- Frame conversion and velocity integration ----------------------------------------------

void CalcVectorWorldToLocal(const TaskWork* work, KwVector* v);
void CalcVectorLocalToWorld(const TaskWork* work, KwVector* v);
void CalcVectorSurfaceToWorld(const KwVector* normal, KwVector* v, Angle heading);
void CalcVectorWorldToSurface(const KwVector* normal, KwVector* v, Angle heading);
void PlayerApplyAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
void PlayerApplyAccelFine(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
void PlayerPushObjectMove(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
void PlayerSetVelocityFromAccel(CharacterWork* cw, VelocityWork* velocity);
void PlayerApplyAccelMinSpeed(CharacterWork* cw, VelocityWork* velocity);
void PlayerClampVelocity(TaskWork* work, CharacterWork* cw, KwVector* v);
void PlayerSnapSmallVelocity(KwVector* v);
void PlayerClearVelocity(CharacterWork* cw, KwVector* v);
void PlayerUpdateLocalVelocity(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// True when the player has no control this update: status 0x4000, no stick,
// or a control lock running while not riding a path.
bool PlayerHasNoControl(const TaskWork* work, const CharacterWork* cw);

// ---- Steering and turning -------------------------------------------------------------------
// The action code writes a target heading (PlayerVelocityView angles[1]) and
// one of these turns the heading toward it. A grippy turn carries the velocity
// with the heading; a drifting turn keeps the world velocity.

void PlayerTurnHeading(TaskWork* work, CharacterWork* cw, Angle target);
void PlayerTurnHeadingQuick(TaskWork* work, CharacterWork* cw, Angle target);
void PlayerTurnHeadingAtSpeed(Angle target, TaskWork* work, CharacterWork* cw);
void PlayerTurnHeadingSlow(TaskWork* work, CharacterWork* cw, Angle target);
// Steering of a running or standing player from the stick.
void PlayerRunControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// Target heading from the stick (or the heading), then the named turn.
void PlayerSteerAtSpeed(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerSteerSlow(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// Turns toward the fall line; the cosine of the fall-line angle, 0 when it did not.
float PlayerTurnDownhill(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerAirTiltToGravity(TaskWork* work, CharacterWork* cw);
// The stick-driven path step of the running code while status 0x2000 is set
// (PlayerPath.cpp).
void PlayerPathStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- Ground run acceleration ----------------------------------------------------------------

void PlayerRunAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerSurfaceRunAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerFlatRunAccel(CharacterWork* cw, VelocityWork* velocity, TaskWork* work);
void PlayerTurnDownhillIdle(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerTurnDownhillRunning(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);

// ---- Air, friction and special accelerations ------------------------------------------------
// Each writes localAccel; with status 0x4000 the first eight leave it alone.

void PlayerGravityAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerAirDragAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerFrictionAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerSlopeFrictionAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerLowGravityAirAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerPushObjectAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerHighSpeedSlideAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, float cruise);
void PlayerSlideTurnAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerAirControlAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerHoverControlAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerFixedGravityAirAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerFallNoDriveAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerPathRideAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerStickPlaneAccel(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- Path riding and forward motion (PlayerPath.cpp) --------------------------------------------
// While riding, carrierObject is the PathData and pathDistance the distance
// along it; the forward speed is localVelocity.x.

void PlayerForwardAccel(TaskWork* work, CharacterWork* cw);
void PlayerApplyForwardAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
// The followers clear the on-ground and path bits and move by the world
// velocity when the path gives no position, so the action machine sees the ride end.
void PlayerFollowPath(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerFollowPathTilted(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerSlidePath(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// 1 when the player was put on the path; driveAccel is 1.0 while the ride
// goes on and 0 at its ends.
int PlayerCarrierPathMove(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
// Always 0: the landing-spot list never holds an entry.
int PlayerAimAtLandingSpot(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- Moving against objects and land ---------------------------------------------------------

// Contact codes of a move.
enum : int {
    PlayerContactNone = 0,
    PlayerContactTouch = 1,   // touches or slides along an object or a wall
    PlayerContactStopped = 2, // stopped by a head-on hit
    PlayerContactPost = 3,    // stopped against a class-18 object it faces
};

// Moves the player by its world velocity against the objects it touches and
// the land; returns the contact code.
int PlayerMoveCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The common endings of a movement step: apply the acceleration, move and
// collide, then bring the velocity back into the player's own frame; the
// variants first add ground friction, slope friction or air control. The push
// ending moves along the pushed object in place of applying the acceleration.
// The air ending tilts toward gravity and, when asked, steers for the landing
// spot, falling back to plain air control when there is none.
void PlayerMoveEnd(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerMoveEndFriction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerMoveEndSlope(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerMoveEndAirControl(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerMoveEndPush(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerMoveEndAir(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool aimAtLanding);
void PlayerSlideAlongObject(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
// The land step of a moving player (0, 1 or 2).
int PlayerLandCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The land step of status 0x100 and action 52 (0, 1 or 2).
int PlayerLandCollideSimple(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The move of a player holding onto a wall (in place of PlayerMoveCollide):
// pressed against a near-vertical surface that faces its up axis (0, 1 or 2).
int PlayerClimbMoveCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The ground probes after the move (PlayerGroundProbe), then the water fields
// the families' actions, the breath count and the water physics read of them:
// waterFlags and secondWaterFlags, the surface above and the ground below.
void PlayerProbeGroundAndWater(TaskWork* work, CharacterWork* cw);
// Surface bits into contactFlags, the water physics and the grip.
void PlayerApplyContactFlags(CharacterWork* cw, TaskWork* work, std::uint32_t bits);

// ---- Breath counter and miss sequences (PlayerBreath.cpp, PlayerMiss.cpp) ----------------------
// Each task names its player by number in its work and ends when that player
// is gone.

// The drowning countdown (created at level 2 by the frame reset; its work
// holds the player number): jingle and digits 5 to 1 at counts 360 to 659,
// drowned at 720, the life over at 900.
void BreathCounterP(Task* task);
void BreathCountdownDisp(Task* task);
void BreathCounterPFree(Task* task);
// The digit shown at a count (0: none).
int BreathCountdownDigit(std::uint32_t count);
// The countdown's number at a count for a player projected to (x, y) on a back
// buffer of that size (value 0 and no scale when no digit shows).
NumberDesc BreathCountdownNumber(std::uint32_t count, float x, float y, float screenWidth, float screenHeight);

// A stage's fall-out zones: rows of {flags and character mask, zone model},
// ended by a row whose model is null. The low bits are the character mask;
// bit 24 the fall death, bit 25 the slowed fall, bit 26 a zone polygon below
// (or above at any height) catches, bit 27 one above at any height (else only
// within 30), bit 31 a drawn row that is not tested.
struct KillZoneRow {
    std::uint32_t flags;
    KwObject* model;
};
// The watcher and its table while it lives (cleared by its destructor).
extern Task* KillZoneWatcherTask;
extern const KillZoneRow* KillZoneTable;
// Called by stage starts: 1, or 0 when the task cannot be had.
int CreateKillPlayerFallingDownStageP(const KillZoneRow* table);
void KillPlayerFallingDownStageP(Task* task);
// A player without health loses its life.
void PlayerKill(int player);
// A plain miss, as the stage code's own fall-outs start it.
void PlayerFallOutMiss(int player);
void PlayerMissCameraVoice(int player);
void PlayerMiss2PStanding(int player);
void GamePlayerMissed(Task* task);
void PlayerSlowFallExec(Task* task);
void PlayerFallOutMissSlowed(Task* parent, int player);
void StartPlayerFallDeath(Task* parent, int player, float height);
void PlayerFallDeathCameraVoice(int player);
void PlayerFallDeathWatch(Task* task);
void PlayerSinkExec(Task* task);
void PlayerSinkDeadExec(Task* task);

// ---- Head tracking (PlayerHead.cpp) -----------------------------------------------------------
// A child task of the player's task that turns the head and the two eye nodes
// of the character's model toward the look request (lookAt), or into turns
// without one. Null when the task or its work cannot be had.
Task* CreatePlayerHeadTrack(int player, KwObject* head, KwObject* eye1, KwObject* eye2);

// ---- Effect and sound tasks (PlayerEffectTasks.cpp) -------------------------------------------

// A ripple on 15 percent of the frames a moving player wades at the surface
// point (stage hook slot 7).
void PlayerWaterRipple(int player, const KwVector& surface);
// A splash and its sound when a player enters water above speed 1.0 (stage hook slot 9).
void PlayerSplash(int player, const KwVector& position);

// A fading copy of the pose drawn at the current matrix, for 20 updates (null
// when it cannot be had); ends at once when its player is gone.
Task* CreatePlayerAfterimage(KwObject* model, const KwMotion* motion, KwTexList* textures, float frame, int player);
void ExecutePlayerDrawMotionWithAlphaReducing(Task* task);
// A sound effect after `delay` updates (1: on the first update).
Task* CreateDelayedSe(int effect, int delay);
// A sound effect kept playing at the player while it stays in `action`.
Task* CreateLoopSe(int effect, int player, int action);
// The pet held up in action 43 ("LumonadeExec"): it follows the player's right
// hand and ends when the player leaves the action (null when it cannot be had).
Task* CreateLumonade(int player);
void LumonadeExec(Task* task);

// The effects' character data (the flute with its playing motions, the pose
// effects of the model kinds), loaded once for all players: every load is
// matched by a release. A missing file is reported once and its effect is
// simply not shown.
void PlayerEffectDataLoad();
void PlayerEffectDataRelease();
// The flute held while the player plays (rows 82 and 83): "psExecuteFlute"
// fades it in and out over the motion's first and last frames and sends off
// music notes from its tip in between. Null without flute data or a player.
struct PlayerFluteWork {
    std::uint8_t shown;
    std::int8_t player;
    std::int16_t noteTimer;
    KwVector tip;          // written while the flute is drawn
    KwVector direction;
    KwObject* model;
    const KwMotion* motion;
    float alpha;
};
Task* CreateFluteEffect(int player);
void psExecuteFlute(Task* task);
// A music note floating off from `position` along `direction` and up against gravity.
struct PlayerNoteWork {
    std::int16_t age;
    std::uint8_t frameCounter;
    KwVector position;
    KwVector velocity;
    float scale;
    float alpha;           // offset: 0 opaque, -1 gone
    float colour[3];       // offsets of red, green and blue
};
Task* CreateMusicNote(const KwVector& position, const KwVector& direction);
void psExecuteNote(Task* task);

// The victory pose (action 54) with its effect task "PoseEffectMan" and the
// pose camera; nothing once the stage is cleared or time is up.
void PlayerStartVictoryPose(int player, int row);
void PoseEffectMan(Task* task);
// The pose camera and, for mode 0, the pose voice of a character; its
// request row becomes its model kind's victory row.
void PoseVoiceAndCamera(CharacterWork* cw, int mode);
// The two-player start poses ("PoseEffect2PStartMan"), on stages below 61.
void CreatePoseEffect2PStart();
void PoseEffect2PStartMan(Task* task);

// The watcher that settles a stage opponent's defeat (a class-3 player lying
// defeated for more than 120 frames is beaten and the stage is cleared for the
// other player). The stages with an opponent start it.
Task* PlayerDefeatTaskCreate();

// Starts the event-motion camera of a screen (level 13) with a camera motion
// turned by `angle` round the point `at`: the pose cameras and the speed
// family's trick-switch cameras. The point is kept while the motion plays.
void PlayerEventCameraStart(int screen, float parameter, std::int32_t angle, const KwMotion* motion, const KwVector& at,
                            std::uint32_t value);

// Fills the hooks through which the layers below reach the players (the
// face's PlayerHooks: the core's part of the stage start and end, the queries;
// the sound's character banks). The character loaders are the families' own:
// each family's connect fills its ids. The program start calls it before the
// game starts; calling it again changes nothing.
void PlayerConnect();
// Filled by the walker family: a restart after a miss gives a walker its full
// health back (an empty slot leaves health alone).
extern void (*PlayerWalkerRefillHook)(CharacterWork* cw);
// Filled by the walker family: true while the walker's lock-on is active this
// update (an empty slot: no lock-on).
extern bool (*PlayerWalkerLockOnHook)(const CharacterWork* cw);

// ---- The interface for objects, enemies, stages and cut scenes --------------------------------
// (PlayerInterface.cpp.) Players are addressed by number 0..7; a command assumes
// the player's records exist unless it says otherwise.

// Forced-action codes: a request the family's action machine carries out on
// its next update (TaskWork subMode with status 0x1000).
enum : std::uint8_t {
    PlayerForcePathRide = 1,
    PlayerForceKnockBack = 3,
    PlayerForceLaunch = 4,
    PlayerForceSpring = 6,
    PlayerForceLaunchFacing = 7,
    PlayerForceWind = 8,
    PlayerForceRevive = 9,
    PlayerForceHurt = 15,
    PlayerForceBounceBack = 16,
    PlayerForcePathFollow = 17,
    PlayerForceBlowAway = 24,
    PlayerForceReceive = 26,
    PlayerForceDrowned = 27,
    PlayerForceFellOut = 28,
    PlayerForcePathFrom = 31,
    PlayerForcePathFrom2 = 32,
    PlayerForceCurrent = 35,
    PlayerForceStand = 36,
    PlayerForceDeath = 37,
};

// Queries.
int PlayerInSphere(const KwVector* point, float radius);   // player + 1 of players 0 and 1, or 0
int PlayerNearest(const KwVector* point);
int PlayerCharacterOfTask(const Task* task);
int PlayerCount();
int PlayerFindOther(int skip);
int PlayerGetCharacter(int player);
int PlayerOnObject(int player, const Task* task);
int PlayerMaskHeldBy(const Task* task);
int PlayerAttackHit(Task* object, Task* touching);
int PlayerAttackActionHit(Task* object);
int PlayerAttackOrInvincibleHit(Task* touching);
int PlayerCanBreakIron(const Task* task);
// Commands.
void PlayerSetPosition(int player, float x, float y, float z);
void PlayerSetRotation(int player, Angle x, Angle y, Angle z);
void PlayerSetAnglesByVector(int player, float x, float y, float z);
void PlayerSetLocalVelocity(int player, float x, float y, float z);
void PlayerSetAccel(int player, float x, float y, float z);
void PlayerSetAccelPerGravity(int player, float x, float y, float z);
void PlayerSetLookAt(CharacterWork* cw, Task* target, const KwVector* offset, std::int32_t time);
void PlayerSuspendTaskFuncs();
void PlayerResumeTaskFuncs();
void PushObjectFromPlayer(TaskWork* object, const TaskWork* player, const CharacterWork* cw);
// Forced actions.
void PlayerForceAction(int player, std::uint8_t code, std::uint32_t parameter);
void PlayerLaunch(int player, float x, float y, float z);
void PlayerSpringLaunch(int player, const Angle angles[3], float speed, std::uint16_t lockFrames);
void PlayerLaunchFacing(int player, const KwVector* direction, float factor);
void PlayerKnockBack(int player, const KwVector* velocity, const Angle angles[3], std::uint16_t lockFrames);
void PlayerBounceBack(int player, const KwVector* velocity, const Angle angles[3]);
void PlayerWindAction(int player, const KwVector* push);
void PlayerBlowAway(int player, const KwVector* push);
void PlayerReceiveObject(int player, Task* task);
// Gifts (a number above 7 or an absent player takes player 0).
void PlayerGiveNBarrier(int player);
void PlayerGiveTBarrier(int player);
void PlayerGiveInvincibility(int player);
Task* CreatePlayerSpeedUp(int player);
// A speed-up of a present player for 600 updates: runAccel, topSpeed and
// staticFriction multiplied by the factors now and divided by them when the
// task ends (also when it is freed early). Null without the player or a task.
Task* PlayerSpeedUpBoost(int player, float runAccel, float topSpeed, float staticFriction);
void Tavik2PSpeedUpMan(Task* task);
void PlayerAddHealth(int player, float amount);
void PlayerReleaseHeldObject(int player, TaskWork* work);
// The power voice (speed-up, invincibility) and the barrier voice of a player.
void PlayerPowerVoice(const CharacterWork* cw, bool barrier);
// The mini event's attachment models over the character's hidden replaceable
// parts (PlayerMiniEvent.cpp; the hand-over itself is the face's).
void PlayerPartsHide(int player);
void PlayerPartsDraw(int player);

// ---- Damage and the common step ----------------------------------------------------------------
// (PlayerDamage.cpp.) Each family's per-frame task runs PlayerCommonActions
// before its action machine and, while not invincible with its timer at 0,
// PlayerCheckDamage (1: a hit was taken this update).
void PlayerCommonActions(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerCheckDamage(TaskWork* work, CharacterWork* cw);
void WalkerDamageAmount(TaskWork* work, CharacterWork* cw);

// ---- Standing, running and ledges ----------------------------------------------------------------
// (PlayerStand.cpp.)
void PlayerStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerStandMotion(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerHoldStandMotion(TaskWork* work, CharacterWork* cw);
void PlayerRunMotionBySpeed(TaskWork* work, CharacterWork* cw);
int PlayerStopToStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerGroundLostCheck(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerUnroll(TaskWork* work, CharacterWork* cw);
void PlayerEnterFall(TaskWork* work, CharacterWork* cw);
int PlayerCheckLevelGroundBelow(TaskWork* work, CharacterWork* cw);
int PlayerCanGrabLedge(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerEnterLedgeHang(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerClimbOntoLedge(TaskWork* work, CharacterWork* cw);
int PlayerLedgeHangExit(TaskWork* work, CharacterWork* cw);
void PlayerIdleVoice(const CharacterWork* cw, int r);
// Set by a stage whose stage-specific hook answers the rival hunter's stand.
extern std::uint8_t PlayerStageHookFlag;

// ---- Holding objects and context actions --------------------------------------------------------
// (PlayerHold.cpp.) The families fill the action-icon queue every update; the
// action window shows it and the action button takes the offered icon.
void PlayerPushIcon(CharacterWork* cw, int icon);
int PlayerOfferFluteIcon(CharacterWork* cw);
int PlayerOfferHoldIcons(TaskWork* work, CharacterWork* cw);
int PlayerOfferHeldIcons(TaskWork* work, CharacterWork* cw);
void PlayerEnterPush(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction19(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction20(TaskWork* work, CharacterWork* cw);
void PlayerPickUp(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction26(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction33(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction41(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction42(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction43(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction45(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction46(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction48(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction49(TaskWork* work, CharacterWork* cw);
int PlayerPushPullStart(CharacterWork* cw, TaskWork* work);
void PlayerDropHeldObject(TaskWork* work, CharacterWork* cw);
int PlayerEndHold(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerDropAndStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerHoldPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerBarApproach(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerLongPressHeld(CharacterWork* cw, TaskWork* work);
int PlayerLongPressEnd(CharacterWork* cw, TaskWork* work);
