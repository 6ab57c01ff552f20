#pragma once
// Stage 07: the treasure hunt in the flooded mine. Its water stands at one of
// three levels that switches 1 to 3 choose; the water manager rebuilds the
// level's surface pieces (drawn sheets that are also land) and the shaft lift,
// answers the water height under a point, and lends that query to the shared
// objects (the bubbles) through WaterHeightHook. Under water the camera sees
// the underwater fog and a cloud of floating flecks. The mine's own objects
// (machines, carts, timbers, kiln, fan, barrel, signs, scaffold) are placed
// through the stage's object list.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwVector;
struct KwObject;
struct FogFile;
struct TexList;
struct KwTexList;

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage07Record;
// Enters the module into the module table under "stg07" (the built-in list calls it).
void Stage07Register();
void Stage07Select();
void Stage07Start();
void Stage07End();
std::int32_t Stage07Exec();
void Stage07BgExec(Task* task);
void Stage07BgDisplay(Task* task);
// The 111-row object list.
extern const ObjectList Stage07ObjectList;
// The stage's seven motion rows into the player motion table, and back out.
void SulvaneMotionsRegister();
void SulvaneMotionsUnregister();

// The two fog records: under and above the water surface.
extern FogFile Stage07FogUnder;
extern FogFile Stage07FogAbove;
// The module's task slots (each cleared when its task goes).
extern Task* Stage07DebrisTask;
// The stage's own object textures ("objtex_stg07", 47) and the surface
// animation ("stg07_suimenanim", 29): the lists the archives load into, which
// the two-player version of the stage loads too.
TexList* SulvaneObjectTexListEntry();
TexList* SulvaneSurfaceTexListEntry();
// The fog and debris choice of one drawn screen for a camera at `eye`: true
// when the camera is under the surface of the piece under it.
bool Stage07CameraUnderWater(const KwVector& eye);

// ---- Water surface and levels -----------------------------------------------------------------

// "No water here" of the height query.
inline constexpr float SuimenNoWater = -100000.0f;
inline constexpr int SuimenRowCount = 16;

// One row of the surface table: its level, its surface object, its drawing kind.
struct SuimenPieceRow {
    std::int32_t level;
    KwObject* object;
    std::int32_t kind;  // 0 ripple sheet, 1 plain quad
};
// A piece's box: centre (y = the surface height) and half extents in x and z.
struct SuimenBox {
    float x, y, z;
    float halfX, halfZ;
};

// The current water level: 0 (highest), 1 or 2.
extern std::int32_t SuimenLevel;
extern Task* SuimenManagerTask;
// The surface table (its objects are built on first use).
const SuimenPieceRow* SuimenTable();
// The box of a surface object: the bounds of its model's vertices moved by its position.
SuimenBox SuimenPieceBox(const KwObject* object);

Task* SuimenManagerCreate();
// The surface height of the first row of the current level whose box strictly
// holds x and z; SuimenNoWater when none does. y is not looked at.
float SuimenGetHeight(const KwVector* position);
void SuimenManager(Task* task);
void SuimenLevelExec(Task* task);
void SuimenBodyDisplay(Task* task);
Task* SuimenPieceCreate(Task* manager, KwObject* object);
// A child of the manager is asked to go (pieces and the lift).
bool SuimenRemovalMarked(const Task* task);
// The frames left until the end-of-change sound (0: none pending).
std::int32_t SuimenChangeCountdown(const Task* manager);
// The level whose pieces are built.
int SuimenAppliedLevel(const Task* manager);
// Whether a piece's land entry is registered (a full list leaves it drawn only
// until a later frame finds room).
bool SuimenPieceIsLand(const Task* piece);

// ---- Floating debris --------------------------------------------------------------------------

inline constexpr int MizugomiCount = 1270;
inline constexpr float MizugomiRadius = 100.0f;
// Halfway between player 1 and screen 0's camera (player 1 without a camera).
void CalcPlayerCameraMidpoint(KwVector* out);
// The fleck sprites: size and colour of the one sprite chain they are drawn as.
inline constexpr float MizugomiSpriteSize = 0.075f;
inline constexpr std::uint32_t MizugomiColour = 0xFF809050u;
// The task (null without player 1 or when its records cannot be had); it draws
// with stage 07's debris texture until MizugomiTextureSet gives it another list
// (the first texture of the list is drawn).
Task* MizugomiCreate(Task** slot);
void MizugomiTextureSet(Task* task, KwTexList* list);
// The drift's wobble at frame F: the sum of the three drift waves.
float MizugomiWobble(std::uint32_t t);
void MizugomiExec(Task* task);
// Late display pass: the cloud while shown (mode 0).
void MizugomiDisplay(Task* task);
// Clears the slot when it still names the task, frees the points.
void MizugomiDestructor(Task* task);
// The particle offsets of a debris task (null for another task).
KwVector* MizugomiParticles(Task* task);

// ---- The mine's objects ------------------------------------------------------------------------

void ObjectSvMitruckp(Task* task);  // "MITRUCKP"
void ObjectSvMikusa(Task* task);    // "MIKUSA"
void ObjectSvMilatti(Task* task);   // "MILATTI"
void ObjectSvMirail(Task* task);    // "MIRAIL"
void ObjectSvMiring(Task* task);    // "MIRING"
void ObjectSvMifence(Task* task);   // "MIFENCE"
void ObjectSvNoColSkull(Task* task); // "NOCOLSKULL"
void ObjectSvMizukusa(Task* task);  // "MIZUKUSA"
float MizukusaFrame(const Task* task);

void ObjectSvMitool(Task* task);    // "MITOOL"
// The wheel of a machine: its speed (degrees a frame), push reserve and angle.
struct MitoolState {
    float speed;
    float reserve;
    std::uint16_t angle;
};
MitoolState MitoolStateOf(const Task* task);
void MitoolSetState(Task* task, float speed, float reserve);

void ObjectSvMitruck(Task* task);   // "MITRUCK"
void ObjectSvMilump(Task* task);    // "MILUMP"
void ObjectSvMiframe(Task* task);   // "MIFRAME"
void ObjectSvMilift(Task* task);    // "MILIFT" (also the water manager's shaft lift)
void ObjectSvMibar(Task* task);     // "MIBAR"
void ObjectSvMiwood(Task* task);    // "MIWOOD"
void ObjectSvMiwoody(Task* task);   // "MIWOODY"
void ObjectSvMikiln(Task* task);    // "MIKILN"
void ObjectSvMimocl(Task* task);    // "MIMOCL"
std::int32_t MimoclRotorSpeed(const Task* task);
void ObjectSvDrmcn(Task* task);     // "DRMCN"
void ObjectSvMiinfo(Task* task);    // "MIINFO"
int MiinfoPicture(const Task* task);
void ObjectSvDoor(Task* task);      // "SVDOOR"
void ObjectSvSign(Task* task);      // "SIGN"
void ObjectSvFirejizoo(Task* task); // "FIRZIZ": the fire statue, kept out by the water
void ObjectSvPic(Task* task);       // "PIC": carried and thrown
void ObjectSvUkiasiba(Task* task);  // "UKIASIBA"
// The scaffold's offset, its velocity and its limits.
struct UkiasibaState {
    float dx, dy, dz;
    float vx, vy, vz;
    float upper, lower;
};
UkiasibaState* UkiasibaStateOf(Task* task);
// One push of strength k by a player at world point p on the scaffold.
void UkiasibaPush(Task* task, const KwVector& p, float k);

// Size-class bits of a dynamic land entry for a model of bounding radius r.
std::uint32_t SulvaneLandSizeFlags(float radius);
