#pragma once
// Stage 18, Saltmere: the treasure hunt in the lagoon of basins at several
// heights. The camera's area chooses the land blocks drawn, the water height
// and the water sheets (SaltmereArea.h); under water the stage's fog and the
// floating flecks come on. Updrafts lift and side winds push the players,
// with bubbles and streaming specks seen under water; warp holes take a
// digging hunter to another basin through a fade.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/stg18_Saltmere/SaltmereArea.h"
#include "src/task/Task.h"

#include <cstdint>

struct FogFile;
struct KwModel;
struct KwTexList;
struct KwVector;
struct StagePath;
struct TexList;
struct UvAnim;

// ---- The module --------------------------------------------------------------------------------

extern ModuleRecord Stage18Record;
void Stage18Register();
void Stage18Select();
void Stage18Start();
void Stage18End();
// The per-frame hook: the first update makes the far background, then the
// hook only keeps the fog manager alive.
std::int32_t SaltmereHook();
inline constexpr int Stage18ObjectRows = 98;
extern const ObjectList Stage18ObjectList;
inline constexpr const char* Stage18Music = "s_altmer.adx";
inline constexpr const char* Stage18DemoMusic = "t9_zirra.adx";
// The stage's fog record (read at the start, applied under water).
extern FogFile SaltmereFog;
// The stage's tasks (each slot cleared when its task goes).
extern Task* SaltmereBgTask;
extern Task* SaltmereBg2Task;
extern Task* SaltmereDebrisTask;
// The hunt's tables: the hiding places' hints and the pieces' paths.
inline constexpr int SaltmereHintRows = 148;
inline constexpr int SaltmereHuntPathCount = 8;
// The ambient sound of the lagoon (the background task's exec): the waves
// above water outside the spring yard, now and then a bird inside it.
void SaltmereBgExec(Task* task);
// 1 when player 1 at (x, z) stands in the spring yard of the ambience.
bool SaltmereInSpringYard(float x, float z);
// The stage's ten player motion rows into the motion table, and out.
void SaltmereMotionsRegister();
void SaltmereMotionsUnregister();

// ---- The lagoon's water models and lists (the two-player lagoon draws them too) --------------------

// The animated sheet (29-texture list): one quad whose first material's
// texture is rewritten before each draw.
KwModel* SaltmereSheetModel();
// The texture word of the sheet's first material (low 14 bits the texture).
std::uint16_t* SaltmereSheetTextureWord();
// The scrolling surface frames (sixteen, sharing one model) and its UV scroll.
KwModel* SaltmereSurfaceModel(int frame);
const UvAnim* SaltmereSurfaceUv();
// The far background ("kd_sm_gc201" / "kd_sm_gc202").
KwModel* SaltmereBackgroundModel();
TexList* SaltmereLevelUpTexListEntry();   // "levupdai_tmtex"
TexList* SaltmereObjectTexListEntry();    // "objtex_stg18" (35; the flecks' texture first)
TexList* SaltmereSheetTexListEntry();     // "stg18_suimenanim" (29)
TexList* SaltmereBgTexListEntry();        // "bgtex18" (6)
KwTexList* SaltmereSurfaceTexList();      // "dz_sm_water256a"
KwTexList* SaltmereBackgroundTexList();   // "kd_sm_gc201", "kd_sm_gc202"
// The hunt pieces' eight closed paths, null-ended (built on first use).
const StagePath* const* SaltmereHuntPaths();

// ---- Water drawing (SaltmereWater.cpp) ---------------------------------------------------------------

// The background task's display: above or below the surface, fog and flecks
// switched, the sheets of the areas in screen 0's mask and the scrolling surfaces.
void SaltmereWaterDraw(Task* task);
// True when the current screen's camera counts as under the water of screen 0's area.
bool SaltmereCameraUnderWater();
// The texture a sheet of the animation shows at a frame: from above 15 + f mod
// 14, from below f mod 15.
int SaltmereSheetTexture(bool above, std::uint32_t frame);
// The flecks are hidden below the surface in the sea basin and while player 1
// stands in the spring pool.
bool SaltmereDebrisHiddenBelow(std::uint32_t area);

// ---- Winds (o_sm_wind.cpp) ---------------------------------------------------------------------

void ObjectSmWind(Task* task);      // "WIND": an updraft
void ObjectSmSideWind(Task* task);  // "SIDEWIND"
void WindExec(Task* task);
void SideWindExec(Task* task);
// Whether a player at height py is in the updraft's band (by - 2 .. by + H + 2)
// and within its radius at that height (d from the axis).
bool WindContains(const Task* task, float py, float d);
// The updraft's radius at a height: the base radius for a cylinder, else the
// cone through the base circle and the tip.
float WindRadiusAt(const Task* task, float py);
// The inside bits (bit 0 player 1, bit 1 player 2).
std::uint32_t WindInsideBits(const Task* task);
int SideWindInside(const Task* task);
float SideWindStrength(const Task* task);
// The wind sound level of a camera e units from the axis beyond the radius
// (above: strictly over its water): -75..25, or no sound beyond 75 (returns false).
bool WindSoundLevel(float e, bool aboveWater, int* level);
// The bubble and swirl children of a wind (null when none).
Task* WindParticlesOf(const Task* task);

// ---- Water effects (ef_sm_mizugomi.cpp) ---------------------------------------------------------

Task* WindBubblesCreate(Task* owner, int count, Task** slot);
Task* SideWindSwirlCreate(Task* owner, int count, Task** slot);
bool SaltmereUnderwaterFxVisible();
Task* EffectShibukiCreate(float size, const KwVector* position);
void EffectShibukiExec(Task* task);
// The particles of a bubble or swirl child (count through *count; null for
// another task).
KwVector* SaltmereParticlesOf(Task* task, int* count);

// ---- Warp hole (o_sm_warp.cpp) -----------------------------------------------------------------

void ObjectSmWarp(Task* task);  // "WARP" and "WARP_N"
void WarpExec(Task* task);
void WarpDisp(Task* task);
// The hole's size by the placement's x rotation: 60, 50 or 40.
int WarpSize(std::int32_t rotationX);
// The warp counter (0 waiting, 1..115 warping).
int WarpCounter(const Task* task);
// Whether player 1 digging into the hole starts the warp: the action (65 to 67)
// and the dig depth (at least 10).
bool WarpDigTrigger(int action, float depth);

// ---- Lens flare (o_sm_lensflare.cpp) ------------------------------------------------------------

void ObjectSmLensFlare(Task* task);  // "EFLENSF0"
// 0 in the enclosed areas, where no flare of the stage is drawn.
bool SaltmereFlareShown(std::uint32_t mask);
