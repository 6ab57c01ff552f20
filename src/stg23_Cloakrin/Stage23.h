#pragma once
// Stage 23, Cloakrin: a walker base in the desert built in terraces. Scaffold
// stacks carry lock-on targets and fall apart block by block; pillars carry
// charges and drop their upper segments once a block's three charges have gone
// off; cubes swing and roll, platforms bob; crates, walls and pots give way
// only to the walker's shots. Falls of sand pour down the terraces of the area
// the camera is in.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/StageModule.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage23Record;
// Registers "stg23" with the module table (from the built-in module list).
void Stage23Register();
void Stage23Select();
void Stage23Start();
void Stage23End();
inline constexpr int Stage23ObjectRows = 89;
extern const ObjectList Stage23ObjectList;
inline constexpr std::uint32_t Stage23ClearColour = 0x0096A4A4u;
inline constexpr const char* Stage23Music = "c_loak.adx";
inline constexpr std::uint8_t CloakrinAmbienceVolume = 125;

// The area of a camera at (x, y, z): one of 0x2 .. 0x2000 by height, then x
// and z, with the 0x2000 corner taking over.
std::uint32_t CloakrinAreaMask(float x, float y, float z);
// The area mask the clip task wrote this frame.
extern std::uint32_t CloakrinArea;
// Player 1 at the point hears the stage's ambience.
bool CloakrinAmbienceAt(float x, float y, float z);
void CloakrinBgExec(Task* task);
void CloakrinBgDisplay(Task* task);
// Which sand sets the area draws (bit i: row i of the sand-fall table).
std::uint32_t CloakrinSandSets(std::uint32_t area);
// The texture number of the sand frames at a frame count.
inline std::uint32_t CloakrinSandTexture(std::uint32_t frame) { return (frame / 2) % 32; }

// Set-up that stages 47 and 48 call too.
void CloakrinTintModels();
// The texture list stage 23 links to one of its archives ("objtex_stg23",
// "levupdai_tmtex", "stg21_ryuusa", "vorbconttex", "bgtex23"), or null: the
// two-player stage 48 links the same lists to its own archive rows.
struct KwTexList;
KwTexList* CloakrinArchiveList(const char* archive);
// The fall zone's land model (a wide plate far below the base).
struct KwObject;
const KwObject* CloakrinFallZone();
void CloakrinMotionsRegister();
void CloakrinMotionsUnregister();

// The walkers' plain shots (the only hits the breakables count) and the
// lock-on blast that sets charges off.
inline constexpr std::uint8_t CloakrinShotClass = 6;
inline constexpr std::uint8_t CloakrinBlastClass = 7;

// ---- Scaffold stacks (row DAI) -------------------------------------------------------------------

inline constexpr float CnDaiIntactHeight = 45.0f;
inline constexpr float CnDaiWreckedHeight = 15.0f;
int CnDaiBlockCount(float scaleZ);
void ObjectCnDai(Task* task);
void DaiStackExec(Task* task);
void CnDaiBlockExec(Task* task);
void CnDaiTargetExec(Task* task);
// Block i of a stack (null past its count).
Task* CnDaiBlock(Task* stack, int i);
// A block's target (0 or 1), while it stands.
Task* CnDaiTarget(Task* block, int which);
// The tint of a block as a typed colour.
std::uint32_t CnDaiTint(const Task* block);

// ---- Pillars with charges (row HASHIRA) ---------------------------------------------------------

inline constexpr float CnHashiraSegmentHeight = 50.0f;
inline constexpr int CnHashiraMaxSegments = 60;
// The segment types from the placement's rotation z (0 block, 1 slab), bottom
// first; the count (at most CnHashiraMaxSegments).
int CnHashiraTypes(std::int32_t rotationZ, std::uint8_t* types);
void ObjectCnHashira(Task* task);
void CnHashiraExec(Task* task);
void CnHashiraSegmentExec(Task* task);
void CnHashiraChargeExec(Task* task);
Task* CnHashiraSegment(Task* pillar, int i);
Task* CnHashiraCharge(Task* segment, int which);
// The charge offsets turned by the facing (quarter turns of rotation x).
KwVector CnHashiraChargeOffset(int which, Angle facing);
// The slab's motion counter (0 still).
float CnHashiraMotion(const Task* segment);

// ---- Platforms (rows KAITEN, UGOKIDAI, KOTEIDAI) ------------------------------------------------

inline constexpr std::uint8_t CnKaitenClass = 26;
void ObjectCnKaiten(Task* task);
void ObjectCnUgokidai(Task* task);
void ObjectCnKoteidai(Task* task);
// The roll after one frame: squared toward the nearest quarter turn when
// `square`, held when `hold`, else rolling freely by rotation z.
Angle CnKaitenRoll(Angle roll, std::int32_t rotationZ, bool square, bool hold);
// The cube's path point at frame f from its home.
KwVector CnKaitenPath(const TaskWork* w, const KwVector& home, std::uint32_t f);
// The roll angle of a cube.
Angle CnKaitenRollOf(const Task* task);
float CnKoteidaiHeight(float scaleZ);

// ---- Oil derrick, crate stand (rows OIL, STAFF) -------------------------------------------------

void ObjectCnOil(Task* task);
void ObjectCnStaff(Task* task);
// The derrick's next frame (always within 0..99).
std::int32_t CnOilNextFrame(std::int32_t frame, float scaleY);
std::int32_t CnOilFrame(const Task* task);

// ---- Breakables (rows BLOCK, WALL, TSUBO) -------------------------------------------------------

void ObjectCnBlock(Task* task);
void ObjectCnWall(Task* task);
void ObjectCnTsubo(Task* task);
// The wall's land slot while it stands as land (null after its break).
struct MovableLandSlot* CnWallSlot(Task* wall);
// What stage 47's own breakable wall is built on: the wall's solid land
// model (flags 0x17, scale 1) and its debris, with the debris' part count.
const KwObject* CloakrinWallLand();
struct EfCrash3DPart;
const EfCrash3DPart* CloakrinWallFragments(int* count);

// ---- Decorations ---------------------------------------------------------------------------------

void ObjectCnMat(Task* task);
void ObjectCnPillar(Task* task);
void ObjectCnCorner(Task* task);
void ObjectCnFence(Task* task);
void ObjectCnWeed(Task* task);
void ObjectCnHata(Task* task);
void ObjectCnHata2(Task* task);
// A fence's collision box along x: centre and half size for scale y.
void CnFenceSpan(float scaleY, float* centreX, float* halfX);
// The flag's model number at frame f with phase p (variant 0: 90-model book,
// 1: 74 at half speed).
int CnFlagModel(int variant, std::uint32_t phase, std::uint32_t f);
