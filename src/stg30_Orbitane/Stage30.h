#pragma once
// Stage 30: a high-speed run through space above a planet. Rails catch the
// players, rocket pads carry them, a debris field throws tumbling bursts at them
// and blends the fog while they are inside it, meteors spin in the course and
// burning ones fall through the sky.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

struct KwObject;
struct KwModel;

// ---- The module --------------------------------------------------------------------------------

extern ModuleRecord Stage30Record;
// Registers "stg30" with the module table (from the built-in module list).
void Stage30Register();
void Stage30Select();
void Stage30Start();
void Stage30End();
// The stage's object list (87 rows).
extern const ObjectList Stage30ObjectList;
inline constexpr int Stage30ObjectRows = 87;

// The block map's colour table (18 rows) and where the map lies.
inline constexpr int Stage30BlockRows = 18;
inline constexpr LandColourRow Stage30BlockColours[Stage30BlockRows] = {
    {0xff000000u, 0xffffffffu}, {0xffffff00u, 0x00c2u}, {0xffff0000u, 0xc180u}, {0xffff00ffu, 0x2104u},
    {0xff00ffffu, 0x030cu},     {0xffff7d00u, 0x0208u}, {0xff0000ffu, 0x0618u}, {0xff007d00u, 0x0c10u},
    {0xff7d007du, 0x0860u},     {0xff7d0000u, 0x9840u}, {0xff007d7du, 0x0080u}, {0xff00ff00u, 0x0026u},
    {0xff00007du, 0x0430u},     {0xff7d7d00u, 0x1000u}, {0xff7d7d7du, 0x3000u}, {0xffffffffu, 0x6000u},
    {0xffff7dfcu, 0x4000u},     {0xff101010u, 0xffffffffu},
};
inline constexpr KwVector Stage30BlockOrigin = {-640.0f, 0.0f, 24837.889f};
inline constexpr KwVector Stage30BlockCell = {52.6316f, 0.0f, 52.7888f};

// The object archive list the start loads (ended by a pair without list); its
// scrolling-land and land entries hold the data library's land texture lists.
const TexArchivePair* Stage30ObjectArchives();
inline constexpr const char* Stage30UvTexListName = "texlist_landtx30_uv";

// The sound descriptors the bank loads with.
extern const SeTable Stage30SeTable;
// The land's draw distance: shorter in two-player play.
float Stage30DrawDistance();

// The player motion the stage brings: slot 86, 62 nodes, 16 frames.
inline constexpr int Stage30MotionSlot = 86;
void OrbitaneMotionsRegister();
void OrbitaneMotionsUnregister();

// Fog records A and B (blended by the debris field) and the no-fog record.
extern FogFile Stage30FogA;
extern FogFile Stage30FogB;
extern FogFile Stage30NoFog;

// ---- Background task ("BgExec") -----------------------------------------------------------------

void BgExec(Task* task);
void Stage30BgDisplay(Task* task);
void Stage30SkySortedDisplay(Task* task);
void Stage30SkyDraw();
void Stage30BgExecFree(Task* task);
extern Task* Stage30BgTask;

// The debris field's gate and end.
inline constexpr KwVector Stage30GateP1 = {2532.0f, -21343.0f, 11232.0f};
inline constexpr KwVector Stage30FieldP2 = {2532.0f, -26571.0f, 8211.0f};
inline constexpr int Stage30FogSteps = 30;
inline constexpr int Stage30BurstCap = 15;
inline constexpr std::uint16_t Stage30GateRearm = 80;

// One entry of the data library's scroll table "uvcinfo_stg30".
using Stage30ScrollEntry = DataUvScroll;
// The scroll table's most entries: a count beyond it is cut to it.
inline constexpr std::int32_t Stage30ScrollMax = 256;
// One frame of the scroll and pulse over the table (count entries); how many
// entries it worked on. The scroll's time is frame x rate (16 bits).
int Stage30ScrollTableStep(Stage30ScrollEntry* entries, std::int32_t count, std::uint32_t frame,
                           std::uint32_t rate = 35);
// The pulse colour of the colour entries at a frame.
std::uint32_t Stage30PulseColour(std::uint32_t frame);

// ---- Bursts (tumbling debris) --------------------------------------------------------------------

void ObjectBurst(Task* task);  // "BURST": placement init
int BurstInit(Task* task);
void BurstExec(Task* task);
void BurstDisplay(Task* task);
void BurstSilhouetteDisplay(Task* task);
void BurstFree(Task* task);
void BurstGroundProbe(Task* task);
extern int Stage30BurstCount;

// The burst record, kept in the task's second work slot.
struct BurstRecord {
    KwMatrix orientation;
    std::int32_t spin[3];
    KwVector velocity;
    GroundQuery query;
    KwVector groundPoint;
    Angle groundX, groundZ;
    std::int32_t puffs;
    KwVector offset;
    std::int32_t spinTimer;
    std::int32_t delay;
    float damping;
    std::int32_t offScreen;
    // The burst seen from straight above, cast on the land below as a dark shape.
    TopViewTexture silhouette;
};
BurstRecord* BurstRecordOf(Task* task);
// A thrown burst's velocity: the thrower's, a jitter, and toward the target by
// speed (no pull when thrower and target meet).
KwVector BurstThrowVelocity(const KwVector& from, const KwVector& target, const KwVector& base,
                            const KwVector& jitter, float speed);

// ---- Meteors -----------------------------------------------------------------------------------

void MeteorMoveInit(Task* task);
void MeteorSetInit(Task* task);
void MeteorDisplay(Task* task);
void MeteorFallInit(Task* task);
void MeteorFallExec(Task* task);
void MeteorFallDisplay(Task* task);
// The puff colour of a falling meteor of that age and lifetime.
std::uint32_t MeteorFallPuffColour(int age, int lifetime);

// ---- Grind rails --------------------------------------------------------------------------------

void GlindInit(Task* task);
void GlindBInit(Task* task);
void GlindExec(Task* task);
void GlindDisplay(Task* task);
void GlindFree(Task* task);
void GlindBPieceInit(Task* task);
void GlindBPieceExec(Task* task);
void GlindBPieceFree(Task* task);
void GlindRbInit(Task* task);
void GlindRbExec(Task* task);
void GlindRbDisplay(Task* task);
void GlindRbFree(Task* task);
// World copies of a rail's path; null on no memory.
PathData* RailPathBuild(const KwVector* position, const std::int32_t* rotation);
// The grind-rail control child over a rail's world path (the rail's own path
// control): null without a path, a task or its record.
Task* RailControlCreate(Task* rail, PathData* path);
PathData* RailBPathBuild(const KwVector* position, const std::int32_t* rotation, const PathData* path);
void RailPathFree(PathData* path);
void RailBPathFree(PathData* path);
// The straight rail of a kind (0, 1, 2: 100, 150, 200 long).
const PathData* GlindRbTemplate(int kind);
// The rail's world path, kept in its fourth work slot.
PathData* RailWorldPathOf(Task* task);

// ---- Rocket pads (STROCKET) -------------------------------------------------------------------

void StRocketInit(Task* task);
void StRocketExec(Task* task);
void StRocketDisplay(Task* task);
void StRocketFree(Task* task);
void StRocketRocketInit(Task* rocket);
void StRocketRocketExec(Task* rocket);
void StRocketRocketDisplay(Task* rocket);
void StRocketRocketFree(Task* rocket);
// Pad modes (TaskWork mode), the steep pad's sub-mode, and the rocket's modes;
// the rocket's id byte is its rider's player number.
enum : std::uint8_t { StRocketIdle = 1, StRocketArmed = 2, StRocketAiming = 3 };
enum : std::uint8_t { StRocketWaiting = 0, StRocketLaunched = 1, StRocketFlying = 2 };
inline constexpr std::uint8_t StRocketSteep = 4;
inline constexpr std::uint8_t StRocketNoRider = 0xFF;
inline constexpr float StRocketSpeed = 9.0f;
// The pad record, kept in the pad's second work slot.
struct StRocketPad {
    KwObject land;          // the pad as dynamic land
    KwBasicModel model;
    float frame;            // the standing rocket's animation frame, 0..7
    float progress;         // the pad's raise, 0..1
    Task* rocket;           // the rocket on the pad, null once it has flown
    std::int32_t launches;
};
StRocketPad* StRocketPadOf(Task* task);
// One frame's flight toward a target that far away: 9 units along it, nothing
// when it is nearer than that (the rocket bursts there instead).
KwVector StRocketStep(const KwVector& toTarget);

// ---- Platforms, signs and markers --------------------------------------------------------------

void ObStageInit(Task* task);
void ObStageDisplay(Task* task);
void ObStageFree(Task* task);
void LightBarInit(Task* task);
void LightBarExec(Task* task);
void LightBarDisplay(Task* task);
void RingKazInit(Task* task);
void RingKazExec(Task* task);
void RingKazDisplay(Task* task);
void ArrowInit(Task* task);
void ArrowDisplay(Task* task);
void SignTrickInit(Task* task);
void SignEndInit(Task* task);
void SignEndExec(Task* task);
void SignEndeInit(Task* task);
void SignShipInit(Task* task);
void SeTunnelInit(Task* task);
void SeTunnelExec(Task* task);
// The colour of lamp i (0..6, model order) of a light bar at a frame.
std::uint32_t LightBarLampColour(std::uint32_t frame, int lamp, bool reversed);
// The attachments an OBSTAGE gets from its placement's rotation x (bit i set: attachment i).
int ObStageAttachments(std::int32_t rotationX);
