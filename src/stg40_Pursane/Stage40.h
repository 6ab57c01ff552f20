#pragma once
// Stage 40: a high-speed run through space. Grind rails and turning ring arches
// lead over floating rocks, burning meteors fall through the sky, fireballs
// burst when a player comes near, and gravity cylinders pull the players onto
// their sides so they run round them while the cylinders turn.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

// ---- The module --------------------------------------------------------------------------------

extern ModuleRecord Stage40Record;
// Registers "stg40" with the module table (from the built-in module list).
void Stage40Register();
void Stage40Select();
void Stage40Start();
void Stage40End();
inline constexpr int Stage40ObjectRows = 84;
extern const ObjectList Stage40ObjectList;
// The stage's own object texture list ("objtex_stg40").
KwTexList* Stage40ObjectTexList();

inline constexpr int Stage40BlockRows = 17;
inline constexpr LandColourRow Stage40BlockColours[Stage40BlockRows] = {
    {0xff000000u, 0x0000u}, {0xffffff00u, 0x0602u}, {0xffff00ffu, 0x0404u}, {0xff00ffffu, 0x0c0cu},
    {0xffff7d00u, 0x0808u}, {0xff0000ffu, 0x1818u}, {0xff007d00u, 0x1010u}, {0xff00007du, 0x3030u},
    {0xff7d007du, 0x2020u}, {0xff7d0000u, 0x6060u}, {0xffff7dffu, 0x4040u}, {0xff007d7du, 0xc0c0u},
    {0xffff0000u, 0x0086u}, {0xff00ff00u, 0x0180u}, {0xff7d7d00u, 0x0100u}, {0xff7d7d7du, 0xc300u},
    {0xffffffffu, 0x4200u},
};
inline constexpr KwVector Stage40BlockOrigin = {-1850.0f, 0.0f, 20210.525f};
inline constexpr KwVector Stage40BlockCell = {39.408867f, 0.0f, 39.473682f};

// The land's draw distance: 3000 in two-player play, 3500 otherwise.
float Stage40DrawDistance();
extern const SeTable Stage40SeTable;
inline constexpr int Stage40SeRows = 13;
extern FogFile Stage40Fog;
inline constexpr int Stage40MotionSlot = 86;
// The crash fragments' flight the stage sets at its start (and leaves set).
inline constexpr EfCrashTuning Stage40CrashTuning = {0.99f, 0.03f, 90, 30.0f};

// ---- Background task ("BgExec") -----------------------------------------------------------------

extern Task* Stage40BgTask;
void Stage40BgExec(Task* task);
void Stage40BgDisplay(Task* task);
void Stage40BgSortedDisplay(Task* task);
void Stage40BgExecFree(Task* task);
void Stage40SkyDraw();
// One update's meteor launch: with a random draw below 0.1 (and a first camera,
// and the game not frozen) a meteor task around a camera; the task or null.
Task* Stage40MeteorLaunch();
// The land animation table's rows the library really holds: the stored count
// cut to what decodes (0 without table or count).
std::int32_t Stage40ScrollRows();

// ---- Meteors and the fireball ------------------------------------------------------------------

void Stage40MeteorFallInit(Task* task);   // "ObjectMeteoFall_stg40": first exec
void Stage40MeteorFallExec(Task* task);
void Stage40MeteorFallDisplay(Task* task);
std::uint32_t Stage40MeteorPuffColour(int age, int lifetime);
void Stage40MeteorMoveInit(Task* task);   // METEO_MOVE, METEO_MOVE_F
void Stage40MeteorSetInit(Task* task);    // METEO_SET
void Stage40RockDisplay(Task* task);
// The collision radius of a placed rock of that variant (0..3).
float Stage40RockRadius(int variant);
void FireBallInit(Task* task);            // FIREBALL
void FireBallExec(Task* task);
void FireBallDisplay(Task* task);
inline constexpr int FireBallFuse = 61;   // the fuse count that bursts it
inline constexpr int FireBallFragments = 20;

// ---- Gravity cylinders -------------------------------------------------------------------------

void PugCyl0Init(Task* task);
void PugCyl1Init(Task* task);
void PugCylDisplay(Task* task);
void PugCylSortedDisplay(Task* task);
void GravityCylinderZoneInit(Task* task);
void GravityCylinderZoneExec(Task* task);
// The player's gravity-cylinder manager, made when it has none: once per
// update it gives normal gravity back when no field claimed the player in the
// last update and carries the lowest claim over as the winning priority.
void GCylManagerCreateFor(int player);
void ManGCylExecutor(Task* task);
void ManGCylFree(Task* task);
void PugCylPartsInit(Task* task);
void PugCylPartsDisplay(Task* task);
void PugCylSparkInit(Task* task);
void PugCylSparkExec(Task* task);
void PugCylSparkDisplay(Task* task);
// The managers, one per player (null when none).
extern Task* ManGCylTasks[2];
// Whether a zone carried that player this update (the managers clear it).
extern bool GCylCarryApplied[2];
// That player's gravity record back to straight down with zero angles.
void GravityReset2(int player);
// The zone's fixed sizes: inner radius + 5, half length; the lift the held
// player keeps above the axis end.
inline constexpr float GCylInner = 30.0f;
inline constexpr float GCylHalfLength = 78.0f;
inline constexpr float GCylHeldLift = 13.5f;
inline constexpr std::uint32_t GCylClaimNone = 0x01000100u;

// ---- Rails and fixtures ------------------------------------------------------------------------

// Gives the rail paths (kind 1) of a path list the grind-rail control; the
// number given.
int Stage40PathsRailed(PathData** paths);

// The world copy of a rail template placed at an object's place and turn (the
// points' angles read back from the combined turn); null without memory.
PathData* RailPieceBuild(const KwVector* position, const std::int32_t* rotation, const PathData* rail);
void RailPieceFree(PathData* path);
// The short rail of a placement's scale x: trunc(scale x) mod 3, never negative.
int Stage40RailVariant(float scaleX);
const PathData* Stage40RailTemplate(int variant);
void Stage40GlindRbInit(Task* task);
void Stage40GlindRbExec(Task* task);
void Stage40GlindRbDisplay(Task* task);
void Stage40GlindRbFree(Task* task);
void Stage40RingKazInit(Task* task);
void Stage40RingKazExec(Task* task);
void Stage40SeTunnelInit(Task* task);
void Stage40SeTunnelExec(Task* task);
void Stage40SignEndInit(Task* task);
void Stage40SignEndExec(Task* task);
void Stage40PicLitInit(Task* task);
void Stage40PicPhysInit(Task* task);
