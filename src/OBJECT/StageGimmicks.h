#pragma once
// The stage gimmicks: air bubbles in water, dynamite, item balloons and their
// generator, the paperweight crusher, the iron-ball spinner, the stackable cage
// and the iron and pet containers with the garden key, the skulls, the missile
// silo with its link table, and the rocket launcher.
//
// Each placed object's exec is also its placement init (mode 0 builds it).
// Objects meet through shared tables: the link table (silo -> cages), the
// dynamite table (stage modules count a group), StageOnceFlags (the pet
// containers' animals). Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct SetEntry;

// ---- Air bubbles ---------------------------------------------------------------------------------
// The stage's water-surface height at a point (-100,000 or less where there is
// no water). A water stage fills the slot while its water runs and clears it at
// its end; it is empty in every other stage.
extern float (*WaterHeightHook)(const KwVector* point);

enum : std::uint32_t { BubbleCeilingFound = 0x2, BubbleFloorFound = 0x4 };
// The surfaces above and below a point through the stage's land (and the water
// surface when the land gives no ceiling): BubbleCeilingFound / BubbleFloorFound
// bits; the heights are 1,000,000 / -1,000,000 when none was found.
std::uint32_t BubbleSurfaceFind(float* ceiling, float* floor, float x, float y, float z);
// Four glints rising from a burst bubble, dying above the ceiling height.
Task* BubbleCrushCreate(const KwVector* position, float ceiling);
// One fading ripple; it starts the next of its chain after 15 updates.
Task* BubbleRippleCreate(const KwVector* position, float growth, float alpha, float radius);
void ObjectBubbleVent(Task* task);   // "BUBBLE": placement init and exec
void ObjectBubbleField(Task* task);  // "BUBBLES": placement init and exec

inline constexpr int BubbleVentPeriod = 600;
struct BubbleVentWork {
    float ceiling;
};
BubbleVentWork* BubbleVentWorkOf(Task* vent);
struct BigBubbleWork {
    float growth;
    float wobbleRadius;
    std::int32_t pulsePhase;
    std::int32_t wobbleAngle;
    std::int32_t life;
    float size;
    float pulse;
    float rise;
};
BigBubbleWork* BigBubbleWorkOf(Task* bubble);
struct SmallBubble {
    KwVector position;
    float size;
    float ceiling;
    std::int32_t life;
    float centreX, centreZ;
    float wobbleRadius;
    float rise;
    std::int32_t wobbleAngle;
    SmallBubble* previous;
    SmallBubble* next;
};
struct BubbleFieldWork {
    SmallBubble* pool;
    SmallBubble* freeList;
    SmallBubble* active;
    std::int32_t count;  // -1 without a pool
};
BubbleFieldWork* BubbleFieldWorkOf(Task* field);
struct BubbleGlint {
    KwVector position;
    KwVector velocity;
    float size;
    bool alive;
};
struct BubbleCrushWork {
    BubbleGlint glints[4];
    float ceiling;
    float life;
};
BubbleCrushWork* BubbleCrushWorkOf(Task* glints);

// ---- Dynamite ------------------------------------------------------------------------------------
inline constexpr int DynamiteTableSize = 80;
struct DynamiteRow {
    const SetEntry* key;  // null: a free row
    std::uint32_t group;
    KwVector position;
};
extern DynamiteRow DynamiteTable[DynamiteTableSize];
// DynamiteTableReady (src/c_colli/Collision.h) is cleared by every stage start
// and restart; the first dynamite of a stage then clears the rows.
// Raised by every explosion; stages that sway their scenery read and reset it.
extern std::uint32_t ExplosionShakeCount;
// How many dynamites of the group have not exploded (0 before the table is set up).
std::int32_t DynamiteGroupCount(std::uint32_t group);
void ObjectDynamite(Task* task);  // "DYNAMITE": placement init
void DynamiteExec(Task* task);
void DynamiteDisplay(Task* task);
void DynamiteSortedDisplay(Task* task);
void DynamiteDestruct(Task* task);

// ---- Item balloons -------------------------------------------------------------------------------
void ObjectItemBalloon(Task* task);  // "ITEMBOXBALLOON", "BALLOON": placement init and exec
void ItemBalloonDisplay(Task* task);
void ItemBalloonSortedDisplay(Task* task);
void ItemBalloonDestruct(Task* task);
void ObjectBalloonGenerator(Task* task);  // "ITEMBOXBAL GEN": placement init
void BalloonGeneratorExec(Task* task);
// The item kind a balloon holds now (after the extra-life-only-once rule).
std::int32_t ItemBalloonKind(Task* balloon);
// The generator's item kinds (never an extra life), drawn with one random value.
inline constexpr int BalloonGeneratorKindCount = 12;
extern const std::int32_t BalloonGeneratorKinds[BalloonGeneratorKindCount];

// ---- Paperweight crusher -------------------------------------------------------------------------
enum : std::uint8_t { CrusherTop = 0, CrusherRising = 1, CrusherFalling = 2, CrusherDown = 3 };
void ObjectCrusher(Task* task);  // "BUNCHIN": placement init
void CrusherExec(Task* task);
void CrusherDisplay(Task* task);
void CrusherShade(Task* task);
void CrusherDestruct(Task* task);
struct CrusherWork;
// How far the underside is above the base, the top height, the fall speed
// and the level the fall aims at.
float CrusherHeight(Task* crusher);
float CrusherTopHeight(Task* crusher);
float CrusherLandingLevel(Task* crusher);
// Whether a point lies in the block's footprint grown by the margin, within
// the height (strictly inside), turned with the block.
bool CrusherInArea(Task* crusher, const KwVector* point, float margin, float height);

// ---- Iron-ball spinner ---------------------------------------------------------------------------
void ObjectIronBall(Task* task);  // "IRONBALL2": placement init
void IronBallExec(Task* task);
void IronBallDisplay(Task* task);
void IronBallShade(Task* task);
void IronBallDestruct(Task* task);
struct IronBallWork {
    std::int32_t roll;
    float baseY;
    float ground;
};
IronBallWork* IronBallWorkOf(Task* spinner);

// ---- Object link table ---------------------------------------------------------------------------
inline constexpr int ObjLinkRows = 16;
struct ObjLinkRow {
    std::int32_t key;          // -1 when free
    const KwVector** word;     // the linked object's word; null when free
};
extern ObjLinkRow ObjLinkTable[ObjLinkRows];
// Takes the first free row (the word set to null); null with every row taken.
ObjLinkRow* ObjLinkAdd(std::int32_t key, const KwVector** word);
// Frees the row of the word and clears the word; a word not in the table changes nothing.
void ObjLinkRemove(const KwVector** word);
// Every row free: at each stage start.
void ObjLinkClear();

// ---- Missile silo --------------------------------------------------------------------------------
enum : std::uint8_t {
    SiloWaiting = 2,
    SiloRising = 3,
    SiloAiming = 4,
    SiloSpent = 5,
    SiloFlying = 6,
    SiloReset = 7,
};
struct SiloWork;
void RocketMissileInit(Task* task);  // "ROCKETMISSSILE", "MISSSILE"
void RocketMissileExec(Task* task);
void RocketMissileDisplay(Task* task);
void RocketMissileDestruct(Task* task);
void RocketMissileColliInit(Task* child);
void RocketMissileColliExec(Task* child);
// The missile's moving position (what linked words receive), or null.
const KwVector* RocketMissilePosition(Task* silo);
struct SiloAngles {
    std::int32_t roll, yaw, pitch;
};
SiloAngles RocketMissileAngles(Task* silo);

// ---- Rocket launcher -----------------------------------------------------------------------------
void ObjectRocketLauncher(Task* task);  // "ROCKET", "ROCKET   ", "ROCKETK"
// A rocket's exhaust frame: its position, yaw, pitch and roll, then turned to
// the nozzle (on the other side for a steep, sideways-mounted rocket).
KwMatrix RocketNozzleFrame(const TaskWork* rocket, bool steep);
void RocketLauncherExec(Task* task);
void RocketLauncherDisplay(Task* task);
void RocketLauncherDestruct(Task* task);
void RocketInit(Task* rocket);
void RocketExec(Task* rocket);
void RocketDisplay(Task* rocket);
void RocketDestruct(Task* rocket);
// The rocket standing on the launcher, or null; rockets in flight with a rider.
Task* RocketLauncherRocket(Task* launcher);
std::int32_t RocketLauncherRides(Task* launcher);
// The rider's hand offset (x, y) while flying, by character model kind: zero
// for a kind the table does not list.
KwVector RocketHandOffset(std::int32_t modelKind);

// ---- Cages and containers, the garden key --------------------------------------------------------
void ObjectCage(Task* task);          // "ORI"
void ObjectIronContainer(Task* task); // "CONTIRON", "contiron"
void ObjectPetContainer(Task* task);  // "CONTLUMO", "contlumo"
void CageExec(Task* task);
void IronContainerExec(Task* task);
void PetContainerExec(Task* task);
void CageDisplay(Task* task);
void IronContainerDisplay(Task* task);
void PetContainerDisplay(Task* task);
void CageDestruct(Task* task);
struct CageWork {
    const KwVector* link;   // the linked missile's position once it has flown
    std::int32_t breakDelay;
};
CageWork* CageWorkOf(Task* cage);
// Cages broken in this stage (the thud's owner key cycles through five).
extern std::uint32_t CageBreakCount;

Task* ObjectLumoKeyCreate(const KwVector* position, float floor, float upwardSpeed);
void ObjectLumoKeyExec(Task* task);
void ObjectLumoKeyDisplay(Task* task);
void ObjectLumoKeyGlow(Task* task);
std::int32_t LumoKeyHeld();
Task* LumoKeyTaskStart(const KwVector* position);
void LumoKeyTask(Task* task);
void LumoKeyTaskDisplay(Task* task);
void LumoKeyTaskDestruct(Task* task);
// The running key flight, or null.
extern Task* LumoKeyFlight;

// ---- Skulls --------------------------------------------------------------------------------------
enum : std::uint8_t { SkullLoose = 0, SkullFlying = 1, SkullWaiting = 2 };
void ObjectSkullObj(Task* task);     // "KSKULL", "PSKULL": the pop-up skull
void ObjectSkullLying(Task* task);   // "SKULL"
void ObjectSkullStatic(Task* task);  // "DMY SKULL"
void SkullExec(Task* task);
void SkullDisplay(Task* task);
void SkullDestruct(Task* task);
void SkullStaticExec(Task* task);
// Stage hook slot 6: a skull flying up from the point.
Task* SkullSpawn(const KwVector* position, float upwardSpeed);
float SkullAlpha(Task* skull);

// ---- Stage start and end -------------------------------------------------------------------------
// Given at program start: every stage start and restart empties the link
// table (the linked objects of the last run are gone) and the cage counter.
void StageGimmicksConnect();
// Slot 6 (skull) of the stage hook table, for the stages that have skulls.
void SkullHookInstall();
void SkullHookRemove();
// The gimmicks' models, node trees and motions, built once as program data.
void GimmickModelsBuild();
// The gimmicks' texture lists load on first use in a stage; the stage's end
// lets them go (StageGimmicksConnect hooks it), as does this call.
void GimmickTexturesRelease();

// ---- Services of other subsystems these objects call ----------------------------------------------
