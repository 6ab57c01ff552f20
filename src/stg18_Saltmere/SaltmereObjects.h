#pragma once
// Stage 18's placed creatures and scenery: the sea turtles (a swimmer on its
// loop, and the ferry between the lower and the upper basin), the fish
// schools, the butterfly swarms, the stacking crate, the two pots, the well
// pool, the standable land pieces and the plants.
#include "graphics/kw/KwMatrix.h"
#include "src/stg18_Saltmere/Stage18.h"

#include <cstdint>

struct CollisionShape;

// ---- Turtle (o_sm_kame.cpp) ----------------------------------------------------------------------

void ObjectSmKame(Task* task);  // "KAME"
void KameExec(Task* task);
void KameDisp(Task* task);
void KameDestruct(Task* task);
void KameHeadColliExec(Task* task);

// The ferry's two landing points: A by the lower basin, B by the upper.
inline constexpr KwVector KamePointA = {200.0f, -6.0f, -70.0f};
inline constexpr KwVector KamePointB = {200.0f, 175.0f, 1535.0f};
inline constexpr Angle KameHeadingA = static_cast<Angle>(-0x4000);
inline constexpr Angle KameHeadingB = 0;
inline constexpr int KameRideMoveFrame = 90;
inline constexpr int KameRideEndFrame = 180;

// A closed path: the points p[0] .. p[count - 2] form the loop (the last is
// never used). A kind other than 0 holds the turtle still.
struct KamePath {
    std::int32_t kind;
    std::int32_t count;
    float length;
    const KwVector* points;
};
// The stage's turtle path (141 points).
const KamePath& KameStagePath();
// Moves d along the path from (segment, fraction), forward for d > 0 and
// backward otherwise; writes the position and the x and y angles eased from
// one segment's direction to the next. 1 when the loop's end was passed. A
// path of fewer than two loop points, or one whose loop has no length, moves
// nothing and returns 0.
int KamePathStep(const KamePath& path, std::int32_t* segment, float* fraction, float distance, KwVector* position,
                 Angle* angleX, Angle* angleY);

// The jump onto the ferry's back from `start` to the shell of a turtle at
// `turtle` facing `heading`, under gravity g: the rise and total frames, the
// velocity and the jump heading. False (no jump) without gravity.
struct KameJump {
    std::int32_t riseFrames;
    std::int32_t duration;
    KwVector velocity;
    KwVector start;
    Angle heading;
};
bool KameJumpArc(const KwVector& turtle, Angle heading, const KwVector& start, float g, KameJump* out);
// The point of the jump t frames in.
KwVector KameJumpPoint(const KameJump& jump, float g, std::int32_t t);

// Queries of a turtle task (0 for anything else).
int KameMode(const Task* task);
int KameSubState(const Task* task);
int KameRideCounter(const Task* task);
bool KameIsFerry(const Task* task);
// The mode a respawned ferry starts in from its saved mode, and its landing
// point (false: no landing point, it starts idle).
bool KameRespawnMode(int saved, int* mode, KwVector* point, Angle* heading);
// The game-state byte that holds the ferry idle (nothing in this stage sets it).
extern std::uint8_t SaltmereTurtleHold;

// ---- Fish school (o_sm_fish.cpp) ---------------------------------------------------------------

void ObjectSmFish(Task* task);  // "FISH"
void FishExec(Task* task);
void FishDisp(Task* task);
void FishDestruct(Task* task);
// The fish updated and drawn with the camera d from the centre.
int FishActiveCount(int count, float radius, float d);
struct FishRecord {
    KwVector position;
    KwVector velocity;
    std::int32_t bodyAngle;
    std::uint16_t yaw, targetYaw, pitch, targetPitch;
    std::uint16_t flags;
    std::uint16_t timer;
};
// The school's fish (count through *count; null for another task).
FishRecord* FishRecordsOf(Task* task, int* count, int* active);
// One fish's update at a phase: the player and camera offsets from the centre,
// the box half sizes. The phase its turning to the camera goes by, or -1 when
// a far fish rested this update.
int FishStep(FishRecord* fish, int phase, const KwVector& player, const KwVector& camera, const KwVector& box);

// ---- Butterflies (o_sm_butterfly.cpp) ----------------------------------------------------------

void ObjectSmButterfly(Task* task);  // "BUTTERFLY"
void SmButterflyDisp(Task* task);

// ---- Crate and pots (o_sm_cont.cpp) ------------------------------------------------------------

void ObjectSmCont(Task* task);  // "SMCONT"
void SmContExec(Task* task);
void SmContDisp(Task* task);
// Whether a broken crate frees an animal: n > 9 always, else n x 0.01 against the draw.
bool SmContAnimalFreed(int n, float draw);
void ObjectSmTsubo(Task* task);      // "TSUBO"
void TsuboExec(Task* task);
void TsuboDisp(Task* task);
void ObjectSmMiniTsubo(Task* task);  // "MINITSUBO"
void MiniTsuboDisp(Task* task);

// ---- Pool, land pieces and plants (o_sm_land.cpp) -------------------------------------------------

void ObjectSmPool(Task* task);  // "POOL"
void PoolFloorExec(Task* task);
// The four rim boxes at width factor s.
void PoolRimShapes(float s, CollisionShape out[4]);
// Whether a player d from the floor's centre, with the floor's height h and
// player 1's y, raises the near flag.
bool PoolNear(float s, float d, float floorY, float playerY);
void ObjectSmCanoe(Task* task);
void ObjectSmPalm(Task* task);
void ObjectSmChin(Task* task);
void ObjectSmChin2(Task* task);
void ObjectSmChin3(Task* task);
void ObjectSmShelf(Task* task);
void ObjectSmStake(Task* task);
// The near radius of a land piece of that row ("CANOE", "PALM", ...) at width s.
float SmPieceNearRadius(const char* row, float s);
void ObjectSmSasa(Task* task);
void ObjectSmFlower(Task* task);
void ObjectSmLeaf(Task* task);
void ObjectSmPlant2(Task* task);
void ObjectSmPlant3(Task* task);
// The rustle step: the frame after this update (0 still), given whether player
// 1 passes through fast enough.
int PlantRustleStep(int frame, bool runThrough);
// The sway step: the frame after this update at the placement's scale y.
float PlantSwayStep(float frame, float scaleY);
// Whether a player at (dy above the plant, horizontal d) is inside a plant
// of height H and radius R at size s.
bool PlantPlayerInside(float dy, float d, float s, float h, float r);

// ---- The objects' models (SaltmereObjectModels.cpp): data of the program ------------------------

struct KwGcModel;
struct KwModel;
struct KwObject;
struct KwTexList;
struct EfCrash3DPart;
enum SmGcId : int {
    SmGcKameShell, SmGcKameHead, SmGcCanoe, SmGcPalm, SmGcShelf, SmGcStake0, SmGcStake1, SmGcTsubo, SmGcSasa0,
    SmGcSasa1, SmGcCount
};
enum SmCnkId : int {
    SmCnkChin, SmCnkChin2, SmCnkChin3, SmCnkWell, SmCnkMiniTsubo, SmCnkFlower0, SmCnkFlower1, SmCnkLeaf0,
    SmCnkLeaf1, SmCnkPlant2, SmCnkPlant3, SmCnkFish1, SmCnkFish2, SmCnkFish3, SmCnkCrate0, SmCnkCrate1,
    SmCnkPiece0, SmCnkPiece1, SmCnkPiece2, SmCnkCount
};
enum SmLandId : int {
    SmLandKameShell, SmLandCanoe, SmLandPalm, SmLandChin, SmLandChin2, SmLandChin3, SmLandShelf, SmLandPoolFloor,
    SmLandCount
};
KwGcModel* SaltmereGc(SmGcId id);
KwModel* SaltmereCnk(SmCnkId id);
// The land template (flags 0x17, scale 1).
const KwObject* SaltmereLand(SmLandId id);
// The large pot's six break parts.
const EfCrash3DPart* SaltmereTsuboParts(int* count);
