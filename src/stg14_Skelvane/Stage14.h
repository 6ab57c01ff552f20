#pragma once
// Stage 14, Skelvane: a high-speed run along an elevated road at dusk. Stretches
// of road shake and drop away, presses and drums carry the runner, wind columns
// lift him over gaps, iron bars fling him on and a road block carries a short
// grind rail; toll gates, forks, arrow boards and lamps line the road under a
// sky where airships sway and a six-letter sign lights up in turn.
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/set/SetObject.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct KwGcModel;
struct ShakeLaneRules;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage14Record;
void Stage14Register();
void Stage14Select();
void Stage14Start();
void Stage14End();
std::int32_t Stage14Exec();

inline constexpr int Stage14ObjectRows = 92;
extern const ObjectList Stage14ObjectList;
inline constexpr const char* Stage14Music = "s_kel.adx";
inline constexpr const char* Stage14DemoShortForm = "nocte";
inline constexpr const char* Stage14TwoPlayerMusic = "btl_kx.adx";
extern const StageMusicRule Stage14MusicRule;
inline constexpr int Stage14BlockRows = 9;
inline constexpr LandColourRow Stage14BlockColours[Stage14BlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFFFF0000u, 0x222u}, {0xFFFFFF00u, 0x666u}, {0xFF00FFFFu, 0x44u},
    {0xFF0000FFu, 0xCCu},       {0xFFFF00FFu, 0x88u},  {0xFF00FF00u, 0x198u}, {0xFFFF6400u, 0x110u},
    {0xFF006400u, 0x330u}};
inline constexpr KwVector Stage14BlockOrigin = {-10500.0f, 0.0f, 4578.947f};
inline constexpr KwVector Stage14BlockCell = {46.02510f, 0.0f, 46.05263f};
extern const SeTable Stage14SeTable;
// The iron bar's seven motions (192 to 198) and motion 86, each linked to 62.
extern const StageMotionRow Stage14MotionRows[9];
inline constexpr int Stage14ZoneCount = 16;
extern KillZoneRow Stage14ZoneRows[Stage14ZoneCount + 1];
// The rules of stage 14's shaking lanes (stage 17's lanes under its own
// controller table and sounds), in force from the stage start to its end.
extern const ShakeLaneRules SkelvaneLaneRules;
// The background task (null when none).
extern Task* Stage14Background;
// The ambient sound near a player: 1 in 20 frames, effect 7 within a cube of
// 530 around player (frame AND 1) in two-player play, else player 1.
void Stage14BgExec(Task* task);
void Stage14SkyDisplay(Task* task);
void Stage14BgDestructor(Task* task);

// ---- Program data ----------------------------------------------------------------------------------

KwTexList* SkelvaneObjectTexList();
KwTexList* SkelvaneSkyTexList();
// Builds the looks (once) and hands the lanes theirs.
void SkelvaneModelsBind();
KwObject* SkelvaneSky();
KwObject* SkelvaneFallZone(int i);

// ---- Hammers (o_kx_hammer) ---------------------------------------------------------------------------

void KxHammer(Task* task);
void KxHammerExec(Task* task);
void KxHammerDisplay(Task* task);
// The press's height above its placement now (the shared press cycle; rotation
// z 0 strokes as slowly as the cycle allows).
float KxHammerOffset(TaskWork* w, std::uint32_t frame);
// The press's reach: sqrt(((scale y + 1) x 50)^2 + 625), a negative square as 0.
float KxHammerRadius(const TaskWork* w);
void KxHammer2(Task* task);
void KxHammer2Exec(Task* task);
void KxHammer2Display(Task* task);
void KxHammer2Destructor(Task* task);
// The drum's turn now: rotation x x frame, both as signed 16-bit values.
std::int16_t KxDrumAngle(std::int32_t rotationX, std::uint32_t frame);

// ---- Iron bar (o_sx_ironbar) -------------------------------------------------------------------------

// The placed bar (timer 0) and, in two-player play, its twin for player 2
// (timer 1), made by the placed bar.
void SxIronBar(Task* task);

// ---- Wind areas (o_kx_wind) ----------------------------------------------------------------------------

inline constexpr int WindGustFrames = 9;
// Whether the point lies strictly inside the area (kind in the sub-mode byte:
// 0 open below its origin, else a closed box of half sizes scale x, y, z).
int WindAreaContains(const TaskWork* area, const float* point);
void KxWind(Task* task);
void KxWind2(Task* task);
void KxWindExec(Task* task);

// ---- Ramp and rail block (o_kx_tjumpdai, o_kx_rblock_rail) ---------------------------------------------

void KxJumpRamp(Task* task);
void KxJumpRampDisplay(Task* task);
// The belt's texture shift at a frame: -((frame x 38) AND 0x1FF).
inline std::int16_t KxBeltShift(std::uint32_t frame) { return static_cast<std::int16_t>(-static_cast<std::int32_t>((frame * 38u) & 0x1FFu)); }
struct PathData;
// The block's rail in the world: the four-point template carried to the
// placement and turned by its heading; null without memory.
PathData* KxRailBuild(const KwVector& at, std::int32_t heading);
void KxRailFree(PathData* path);
void KxRailBlock(Task* task);
void KxRailBlockDisplay(Task* task);
void KxRailBlockDestructor(Task* task);

// ---- Road structures (o_kx_robj) ----------------------------------------------------------------------

void KxTollgate(Task* task);
void KxForked(Task* task);
void KxRoadObj(Task* task);
void KxPole(Task* task);
void KxArrow(Task* task);
void KxArrowH3(Task* task);
void KxRoadObjExec(Task* task);
void KxRoadObjDisplay(Task* task);
void KxPoleDisplay(Task* task);
void KxArrowDisplay(Task* task);
void KxRoadBlock(Task* task);
void KxRoadBlockExec(Task* task);
// The road families' variants: road objects (rotation x low byte) mod 10, poles mod 3.
inline int KxRoadVariant(std::int32_t rotationX) { return (rotationX & 0xFF) % 10; }
inline int KxPoleVariant(std::int32_t rotationX) { return (rotationX & 0xFF) % 3; }
// The arrow board's chasing lights: the brightness of light 0, 1 or 2 at a frame.
float KxArrowLight(std::uint32_t frame, int light);

// ---- Scenery (o_kx_quorin, o_kx_scenery) -------------------------------------------------------------

inline constexpr int QuorinLetters = 6;
inline constexpr int QuorinStepFrames = 32;
// One update of the sign's sequence (mode, sub-mode = lit count, id = frames).
void QuorinStep(TaskWork* w);
void KxQuorin(Task* task);
void KxQuorinExec(Task* task);
void KxQuorinDisplay(Task* task);
void KxAirship(Task* task);
void KxAirshipDisplay(Task* task);
// Scale x 1.0 or more: the second kind.
inline int KxAirshipKind(float scaleX) { return scaleX < 1.0f ? 0 : 1; }
void KxPoster(Task* task);
void KxPosterDisplay(Task* task);
inline int KxPosterPicture(float scaleZ) { return static_cast<int>(static_cast<std::int32_t>(scaleZ) & 1); }
void KxPic(Task* task);
void KxSeToppu(Task* task);
void KxSeToppuExec(Task* task);
