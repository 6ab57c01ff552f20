#pragma once
// Stage 03, Tolvery: a forest of rivers, pools and vines. Vines catch the
// player at their tips and carry, swing or fling it; a long bungee vine hands
// its player to a scripted jump across the river; light points drift around
// each player, dragonflies fly their courses, a cliff path sinks away under a
// runner, lifts and winds carry players up, and plants and fallen trees dress
// the ground.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/stg06_Craveny/SwarmSteer.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord TolveryRecord;
// Registers "stg03" with the module table (from the built-in module list).
void TolveryRegister();
void TolverySelect();
void TolveryInit();
void TolveryFree();

inline constexpr int TolveryObjectRows = 89;
extern const ObjectList TolveryObjectList;

inline constexpr int TolveryBlockRows = 13;
inline constexpr LandColourRow TolveryBlockColours[TolveryBlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFFFFFF00u, 0x406u},  {0xFFFF0000u, 0x18C0u}, {0xFFFF00FFu, 0xC104u},
    {0xFF00FFFFu, 0x430Cu},     {0xFFFF7D00u, 0x208u},  {0xFF0000FFu, 0x614u},  {0xFF007D00u, 0xCE8u},
    {0xFF7D007Du, 0x860u},      {0xFF7D0000u, 0x1040u}, {0xFF007D7Du, 0x3080u}, {0xFF00FF00u, 0x2020u},
    {0xFF00007Du, 0x61B0u}};
inline constexpr KwVector TolveryBlockOrigin = {-560.0f, 0.0f, 12485.466f};
inline constexpr KwVector TolveryBlockCell = {25.252525f, 0.0f, 25.303644f};

inline constexpr const char* TolveryMusic = "t_olver.adx";
// Two-player play: the music starts at this frame of the start pose's step kind 1.
inline constexpr std::int32_t TolveryMusicStepKind = 1;
inline constexpr std::int32_t TolveryMusicStepFrame = 118;

// The stage's eleven player motions (62 nodes each): vines 185-189, the jump
// 194-198, and 86.
inline constexpr int TolveryMotionCount = 11;
inline constexpr std::int16_t TolveryMotionSlots[TolveryMotionCount] = {185, 186, 187, 188, 189, 194,
                                                                        195, 196, 197, 198, 86};
inline constexpr std::uint16_t TolveryMotionNodes = 62;
void TolveryMotionsRegister();
void TolveryMotionsUnregister();

extern const SeTable TolverySeTable;

// The light-point tasks of players 1 and 2 (cleared by their destructor).
extern Task* TolveryHosiTasks[2];

// ---- The background: sky, water plane, water pieces -----------------------------------------------

// Mode-byte bits of the background task: bit s = high area for screen s,
// bit 2 + s = water plane hidden for screen s.
inline constexpr float TolverySkyLowered = -1356.91f;
inline constexpr float TolverySkyNormal = -15.0f;
inline constexpr float TolveryWaterHeight = -979.54f;
inline constexpr int TolveryWaterFrames = 14;
// Whether a camera at (x, y, z) seeing the given block mask is in the high area.
bool TolveryHighArea(float x, float y, float z, std::uint32_t visibleBlocks);
// Whether a camera at (x, y, z) hides the water plane (near the waterfall's line
// or in the pool's hollow).
bool TolveryWaterHidden(float x, float y, float z);
void TolveryBgExec(Task* task);
void TolveryBgDisplay(Task* task);
void TolveryBgDisplaySorted(Task* task);
void TolveryBgmStart(Task* task);

// ---- The stage's models (data of the program) ---------------------------------------------------

KwModel* TolverySkyModel();
KwModel* TolveryWaterModel();
// The water-piece group node (two children).
KwObject* TolveryWaterPieces();
// The texture number the water models draw (the low 14 bits of their texture chunks).
std::uint16_t TolveryWaterTexture();
void TolveryWaterSetTexture(std::uint16_t frame);
// The vine chains: 23 nodes (bungee), 8 (rolling), 17 (vertical rolling and entangling).
const KwObject* TolveryVineChain(int nodes);
// A private copy of a chain with its links pointing into the copy (MemFree it).
KwObject* TolveryVineCopy(int nodes, const char* file, int line);
// A private copy of any vine chain of `nodes` nodes (null without the chain).
KwObject* VineChainCopy(const KwObject* chain, int nodes, const char* file, int line);
// Draws a node chain at the current matrix (each node: translate, scale, rotate Z, Y, X).
void TolveryDrawChain(const KwObject* nodes);
enum TolveryModelId : int {
    TqDflyBody, TqDflyWingA, TqDflyWingB, TqJo0, TqJo1, TqJo2, TqToboku,
    TqYaji, TqYaji2, TqTestwood, TqTest, TqSaku, TqGake0, TqGake1, TqGake2, TqGake3, TqGake4, TqGake5,
    TqJp0,  // 18 plant types follow
    TqModelCount = TqJp0 + 18
};
KwGcModel* TolveryModel(int id);
// Land templates: the solid pieces JO (0..2), TOBOKU (3), the cliff pieces (4..9).
enum TolveryLandId : int { TqLandJo0 = 0, TqLandToboku = 3, TqLandGake0 = 4, TqLandCount = 10 };
const KwObject* TolveryLand(int id);
KwObject* TolveryFallZone(int i);
// The model-space vertices (x, y, z) of a cliff piece's drawn model.
const float* TolveryGakeVertices(int piece, int* count);
// The stage's object textures in the order of "objtex_stg03". Stage 04 places
// some of these objects and links the list to its own archive by these names.
inline constexpr int TolveryObjectTextureCount = 24;
inline constexpr const char* TolveryObjectTextureNames[TolveryObjectTextureCount] = {
    "miu128_green001", "miu128_green002", "miu128_green003", "miu128_green004", "miu128_green005",
    "miu128_green006", "miu128_green007", "miu128_green008", "miu128_green009", "miu32_tq001",
    "miu32_tq002",     "miu32_tq003",     "miu32_tq004",     "miu64_tq001",     "miu64_green001",
    "miu64_green002",  "miu64_green003",  "miu64_green004",  "miu64_green005",  "miu64_green006",
    "miu64_green007",  "miu64_green008",  "miu64_kage001",   "ya_tolvery"};
TexList* TolveryTexListEntry();
KwTexList* TolveryTexList();

// ---- Vines ----------------------------------------------------------------------------------------

// The catch test of every vine: 0 when player 1 exists and the centre of its first
// collision shape lies within the squared radius of the point, else 1 for player 2
// the same way, else -1.
std::int32_t PlayerWithinSquaredRadius(const KwVector* point, float squaredRadius);

// Per-vine time-stop latch: a vine caught during a two-player time stop keeps running
// through it.
struct VineLatch {
    std::uint8_t latch;
    std::uint8_t done;
};
// Whether a vine with this latch runs this update.
bool VineRuns(const VineLatch& v);
// A vine that has thrown its player ends for good: placed again at once it
// would catch the player it has just thrown, still at its tip.
void VineRetire(Task* task);
// Every vine hands its rider back through here: the rope's upside-down
// stance turned into the same stance upright (VineUpright), then the fall action.
void VineUpright(int player);
void VineLetGo(int player);

struct VineTip {
    KwVector tip;
    std::int32_t angleX, angleZ;
};
// Tip of a matrix chain: the last walked node's model centre through the matrix,
// the direction (1, 0, 0) turned into the two tip angles.
VineTip VineTipFromMatrix(const KwMatrix& m, const KwObject* last);

struct BangieWork {
    KwVector anchor;
    KwObject* nodes;
    std::int32_t nodeCount;
    std::int32_t tipAngleX, tipAngleZ;
    KwVector tip;
    std::int32_t catchTimer;
    float drop, extra, length, speed;
    float swingA, swingB, swingSpeedA, swingSpeedB;
    std::int32_t holdFrames;
    VineLatch latch;
};
void BangieVineBend(KwObject* nodes, const KwObject* chain, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                    std::int32_t a4, float amplitude, float spacing);
VineTip BangieVineTip(const Task* task, const KwObject* nodes, int count);
// One update of the two-axis pendulum (speeds and angles kept in their limits).
void BangieSway(BangieWork* v);
// The chain bent for the sway and the slack's coil, and its tip found.
void BangieShape(const Task* task, BangieWork* v, const KwObject* chain);
// Hangs the player at the hang point of the tip's frame, turned with the rope.
void BangieHold(const Task* task, const BangieWork* v, int player, const KwVector& hang);
// The sway a catch gives: the player's velocity across the heading (a tiny
// random one when it stands still). False without the player's velocity.
bool BangieCatchSway(const Task* task, BangieWork* v, int player);
// The set-up: the work and a copy of the 23-node chain, the display given, the
// destructor, the vine hanging `scale x` above full length and catchable
// after `catchTimer` counts up to 120. Null (and the task ends) without memory.
BangieWork* BangieSetUp(Task* task, const KwObject* chain, TaskFunc display, std::int32_t catchTimer);
// The chain drawn from its raised anchor with the list (while a player is within 4000).
void BangieVineDraw(const Task* task, KwTexList* texList);
// The destructor: the chain copy and the work freed.
void BangieVineFree(Task* task);
void BANGIETUTA(Task* task);
BangieWork* BangieWorkOf(const Task* task);
inline constexpr float BangieFullLength = 2600.0f;
inline constexpr float BangieTurnLength = 1600.0f;
inline constexpr std::int32_t BangieRestFrames = 65;

struct RolVineWork {
    KwVector anchor;
    KwObject* nodes;
    std::int32_t nodeCount;
    std::int32_t tipAngleX, tipAngleZ;
    KwVector tip;
    std::int32_t catchTimer;
    std::int32_t turn, tilt;
    float swing, swingChange, speed, limit, release, turned, amplitude;
    std::int32_t soundDelay;
    VineLatch latch;
    // Owner keys of a creak that restarts (one per restart; stage 04's).
    std::uint8_t creakKeys[5];
};
void RolVineBend(KwObject* nodes, const KwObject* chain, int count, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                 float spacing);
VineTip RolVineTip(const Task* task, const KwObject* nodes, int count, float radius, std::int32_t turn);
// The chain bent for the vine's speed, swing and swing change, and its tip found.
void RolVineShape(Task* task, RolVineWork* v, const KwObject* chain);
// The speed a caught player rides at: the length of its velocity, kept in 3..10.
float RolVineCatchSpeed(int player);
// Hangs the player below the tip and turns it with the rope.
void RolVineHold(const Task* task, const RolVineWork* v, int player);
// Throws the player along the circle and up with the factor.
void RolVineLaunch(const Task* task, const RolVineWork* v, int player, float factor);
// The set-up: the work and a copy of the 8-node chain, the display given, the
// destructor, the turns and swing of the placement and the circle's centre;
// catchable once `catchTimer` counts up to 30. Null (and the task ends) without memory.
RolVineWork* RolVineSetUp(Task* task, const KwObject* chain, TaskFunc display, std::int32_t catchTimer);
// The chain drawn round its circle with the list (while a player is within 4000).
void RolVineDraw(const Task* task, KwTexList* texList);
// The destructor: the chain copy and the work freed.
void RolVineFree(Task* task);
void ROLTUTA(Task* task);
RolVineWork* RolVineWorkOf(const Task* task);

struct TateVineWork {
    KwVector anchor;
    KwObject* nodes;
    std::int32_t nodeCount;
    std::int32_t tipAngleX, tipAngleZ;
    KwVector tip;
    std::int32_t catchTimer;
    std::int32_t winding;  // phi
    std::int32_t rope;     // theta (vertical vine) or tilt (entangling vine)
    std::int32_t carry;    // psi (entangling vine)
    float change;
    float speed;
    std::int32_t frames;
    VineLatch latch;
};
void TateVineBend(KwObject* nodes, const KwObject* chain, std::int32_t winding, std::int32_t a1, std::int32_t rope,
                  float spacing, std::int32_t a3);
void ROLTUTAT(Task* task);
// The joint count of the entangling vine's winding for a tilt: 1 to 9.
int KaramiJointCount(std::int32_t tilt);
void KaramiVineBend(KwObject* nodes, const KwObject* chain, std::int32_t winding, std::int32_t tilt, std::int32_t a1,
                    std::int32_t a2, float spacing, bool mirror);
void KARAMI(Task* task);
TateVineWork* TateVineWorkOf(const Task* task);

// ---- The scripted jump --------------------------------------------------------------------------

inline constexpr KwVector TavikJumpTarget = {8512.88f, -890.0f, 8610.0f};
struct TavikJumpWork {
    float rollSpeed;
    std::int32_t roll, heading, pitch;
    float vx, vy, vz;
    std::int32_t riseFrames, fallFrames, flightFrames;
    std::int32_t cameraLevel;
    std::int32_t player;
    std::int32_t frame;
    float gravity;
    std::uint32_t flags;  // bit 0 motion set, bit 1 started in a time stop
};
// The arc from start to target for a gravity: false when it has no finite time
// (gravity 0 or no flight), then the player is only released.
bool TavikJumpArc(const KwVector& start, const KwVector& target, float gravity, TavikJumpWork* out);
Task* TavikJumpCreate(int player, const KwVector* start);
TavikJumpWork* TavikJumpWorkOf(const Task* task);
// The current jump point and progress of each player (for the jump camera).
extern KwVector TavikJumpPoint[2];
extern float TavikJumpProgress[2];

// ---- Floating light points -----------------------------------------------------------------------

inline constexpr float HosiRadius = 250.0f;
struct HosiRecord {
    KwVector* points;
    std::int32_t perGroup;
    Task** owner;
};
void PlayerViewMidpoint(KwVector* out, int player);
void RandomPointInSphere(KwVector* out, float radius);
float HosiWaveSum(std::uint32_t t);
Task* HosiCreate(int player, int count, Task** owner);
HosiRecord* HosiRecordOf(const Task* task);
// One drift step of a group of points: p + v stays inside the ball, else v - p.
void HosiMovePoints(KwVector* points, int count, const KwVector& v);
// The same for any ball around the eye: a point that would leave the ball
// re-enters on the far side at v - p.
void BallMovePoints(KwVector* points, int count, const KwVector& v, float radius);
void HosiExec(Task* task);
// The light points' one-texture list ("miu32_tq002"), linked to the stage's archive at the start.
KwTexList* TolveryHosiTexList();

// ---- Dragonflies ----------------------------------------------------------------------------------

struct DragonflyWork {
    KwVector base;
    float run;
};
// One course step: theta and r advance for a placement's scale.
void DragonflyStep(const TaskWork* w, std::uint16_t* theta, float* run);
void DFLY(Task* task);
// A fly is a swarm member: position, goal, velocity, thrust, pitch, heading,
// bank, its life in the retarget word and its spurt in the burst word.
using KazaniFly = SwarmMember;
void KazaniParticleReset(const TaskWork* w, KazaniFly* fly);
struct KazaniSwarm {
    KazaniFly* flies;
    std::int32_t count;
};
void KAZANI(Task* task);
KazaniSwarm* KazaniSwarmOf(const Task* task);

// ---- The collapsing cliff --------------------------------------------------------------------------

struct GakeFallRow {
    float initialDrop, finalDrop, terminalSpeed;
    std::int32_t delay;
};
// The fall table: 0 normal, 1 hard mode, 2 rotation x bit 0.
const GakeFallRow* GakeFallTable(int table);
int GakeTableFor(const TaskWork* w);
// Shake offset of a piece `count` updates after its start (count 1..90).
float GakeShake(std::int32_t count);
int GakeRumbleZone(const KwVector& player, const KwVector& cliff);
void GAKE(Task* task);
struct GakePieceState {
    float drop, shake, speed;
    std::int32_t count;
};
struct GakeBlock {
    KwObject nodes[6];
    GakePieceState pieces[6];
    std::uint8_t latch;
};
GakeBlock* GakeBlockOf(const Task* cliff);

// ---- Wind volumes ---------------------------------------------------------------------------------

int WindBoxTest(const TaskWork* w, const KwVector& point);
void WIND(Task* task);
void WIND2(Task* task);

// ---- Props ---------------------------------------------------------------------------------------

// Claims a movable-land node, copies the template in with the placement's turn
// and place and registers it as land (size class from the radius plus the
// margin). False (and nothing built) without a free node.
bool TolverySolidStart(Task* task, const KwObject* templ, float margin);
// The land model's centre in the world (through the placement's place and Z, Y, X turns).
KwVector TolveryPropCentre(const TaskWork* w, const KwObject* node);
// Flag 0x100 (land active) while a player is within the radius of the centre.
void TolveryPropActive(TaskWork* w, const KwVector& centre, float radius);
int JoVariant(float scaleX);
int JpType(float scaleX);
void JO(Task* task);
void JO_FAR(Task* task);
void TOBOKU(Task* task);
void TOBOKU_FAR(Task* task);
void TobokuExec(Task* task);
void JP(Task* task);
void JP_FAR(Task* task);
void YAJI(Task* task);
void YAJI2(Task* task);
void TESTWOOD(Task* task);
// The row "TEST" (its init has another name: TEST is the test macro's).
void TestTreeInit(Task* task);
void PIC(Task* task);
void SAKU(Task* task);
