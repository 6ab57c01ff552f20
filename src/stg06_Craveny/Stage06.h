#pragma once
// Stage 06, Craveny: a high-speed run over rails and mountain ground, with
// propeller pads that throw a falling player back up, solid and turning land
// pieces, fans, scarecrows and fences, drums that a linked rocket breaks, a
// swarm of flyers over the fields and fire statues that breathe puffs of flame.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/stg06_Craveny/SwarmSteer.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct KwModel;
struct KwGcModel;
struct KwObject;

// ---- The module -------------------------------------------------------------------------------

extern ModuleRecord Stage06Record;
void Stage06Register();
void Stage06Select();
void Stage06Start();
void Stage06End();

inline constexpr int Stage06ObjectRows = 85;
extern const ObjectList Stage06ObjectList;
inline constexpr const char* Stage06Music = "c_rave.adx";
inline constexpr int Stage06BlockRows = 9;
inline constexpr LandColourRow Stage06BlockColours[Stage06BlockRows] = {
    {0xFF000000u, 0x00u}, {0xFFFF0000u, 0x32u}, {0xFFFFFF00u, 0x26u}, {0xFF00FFFFu, 0x0Cu}, {0xFF0000FFu, 0xCCu},
    {0xFFFF00FFu, 0x88u}, {0xFF00FF00u, 0x18u}, {0xFFFF6400u, 0x10u}, {0xFF006400u, 0x60u}};
inline constexpr KwVector Stage06BlockOrigin = {-4000.0f, 0.0f, 10393.7256f};
inline constexpr KwVector Stage06BlockCell = {21.73913f, 0.0f, 21.862745f};
inline constexpr int Stage06PathCount = 18;
inline constexpr int Stage06ZoneCount = 4;
// Two-player play: the music starts when the start countdown shows this.
inline constexpr std::int32_t Stage06MusicCountdown = 198;
extern const StageMusicRule Stage06MusicRule;
extern const SeTable Stage06SeTable;
extern const StageMotionRow Stage06MotionRows[2];
// The rail paths the start hands to the path manager (null-ended); the
// sample data library fills them.
extern PathData* Stage06Paths[Stage06PathCount + 1];
// Backdrop (display pass) and scrolling layers (depth-sorted pass) of "BgExec".
void Stage06BackdropDisplay(Task* task);
void Stage06LayerDisplay(Task* task);
// The height the backdrop stands on for a screen: its player's height, or the
// camera's when that screen has no player.
float Stage06BackdropHeight(int screen, float cameraY);
// The layers' texture offsets (v) at a frame count.
inline std::int32_t Stage06LayerScroll(int layer, std::uint32_t frame) {
    return static_cast<std::int32_t>((layer ? 2u * frame : frame) % 512u);
}

// ---- Program data -----------------------------------------------------------------------------

KwTexList* CravenyObjectTexList();
KwTexList* CravenyBackgroundTexList();
// Builds the program's models once (the stage start and the tests).
void CravenyModelsBind();

// ---- Propeller pad (o_cy_propeller) -----------------------------------------------------------

struct PropellerPadWork {
    Angle spin;
    float spinSpeed;
    float base;           // the placement height
    float verticalSpeed;
    float verticalStep;
    std::int32_t haltLatch;  // moving on through the time stop after a touch
};
PropellerPadWork* PropellerPadWorkOf(Task* task);
void PNP(Task* task);
void PropellerPadExec(Task* task);
void PropellerPadDisplay(Task* task);
void PropellerPadSortedDisplay(Task* task);
void PropellerPadDestruct(Task* task);
// The bounce of player p off the pad at `pad`: its new velocity from its
// velocity v (rising players are not thrown: false); the spin it gives.
struct PadBounce {
    bool thrown;
    KwVector velocity;
    bool turned;          // a fast drop turns the player away from the pad
    float spin;
};
PadBounce PropellerPadBounce(const KwVector& v);

// ---- Land pieces (o_cy_momocl, o_cy_rcc, o_cy_movent) -----------------------------------------

// The land-entry flags of a piece: collidable plus the narrow size class of
// its node model's radius + 15.
std::uint32_t CravenyLandFlags(float modelRadius);
struct CravenyLandWork;
CravenyLandWork* CravenyLandWorkOf(Task* task);
bool CravenyLandHasEntry(Task* task);
void RAILOBJA(Task* task);
void MOASIBA(Task* task);
void MOTOOL(Task* task);
void RAILOBJBL(Task* task);
void RAILOBJBR(Task* task);
void MOVENT(Task* task);
void CravenyLandExec(Task* task);
void CravenyLandDisplay(Task* task);
void CravenyTurnDisplay(Task* task);
void CravenyLandDestruct(Task* task);
void CravenyFanExec(Task* task);
void CravenyFanDisplay(Task* task);
void CravenyFanDestruct(Task* task);

// ---- Scenery (o_cy_kazari) ----------------------------------------------------------------------

void RCROSS(Task* task);
void TIM(Task* task);
void KUSA(Task* task);
void KAKASI(Task* task);
void FENCE(Task* task);
void WOODEAD(Task* task);
void RAILOBJCL(Task* task);
void RAILOBJCR(Task* task);
void CravenySceneryDisplay(Task* task);
void CravenySwingExec(Task* task);
void CravenySwingDisplay(Task* task);

// ---- Breakable drum (o_cy_drmcn) ----------------------------------------------------------------

void DRMCN(Task* task);
void CravenyDrumExec(Task* task);
void CravenyDrumDisplay(Task* task);
void CravenyDrumDestruct(Task* task);
// The drum's link word (what a firing linked object writes).
const KwVector** CravenyDrumLinkWord(Task* task);

// ---- Swarm (o_cy_kazani) ------------------------------------------------------------------------

inline constexpr int SwarmMembersMost = 256;
struct SwarmWork {
    SwarmMember* members;
    std::int32_t count;
};
SwarmWork* SwarmWorkOf(Task* task);
void CravenySwarmInit(Task* task);
void SwarmExec(Task* task);
void SwarmDisplay(Task* task);
void SwarmDestruct(Task* task);
void SwarmRetarget(Task* task, SwarmMember* member);
// One member's update (the exec's steps 1 to 7).
void SwarmMemberStep(Task* task, SwarmMember* member);

// ---- Fire statue (o_cy_firejizoo) ---------------------------------------------------------------

struct CravenyStatueWork {
    Angle lid;            // 0 .. CravenyLidOpen
    float stopper;        // 0 .. CravenyStopperOut
    std::int32_t quiet;   // updates
};
inline constexpr Angle CravenyLidOpen = 0x18E3;
inline constexpr float CravenyStopperOut = 3.5f;
inline constexpr std::int32_t CravenyStatueQuiet = 300;
enum : std::uint8_t { CravenyStatueFiring = 1, CravenyStatueClosing = 2 };
CravenyStatueWork* CravenyStatueWorkOf(Task* task);
// The phase length: trunc(scale z) + 120.
std::uint16_t CravenyStatuePhase(const TaskWork* w);
void FIRZIZ(Task* task);
void CravenyStatueExec(Task* task);
void CravenyStatueDisplay(Task* task);
void CravenyStatueDestruct(Task* task);
// One fire puff from the statue's mouth.
Task* CravenyStatuePuff(Task* statue);
