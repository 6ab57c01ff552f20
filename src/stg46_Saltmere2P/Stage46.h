#pragma once
// Stage 46: the lagoon of stage 18 played by two as a treasure hunt. Each
// screen keeps its own visible blocks from its camera's area, and its own fog:
// suspended while that camera looks at the lagoon from above the water, the
// lagoon's under-water fog below it. The water surfaces are drawn per area and
// per side of the water; a rock and a waterfall stand behind the terraces.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct FogFile;
struct HintFile;
struct KwVector;

extern ModuleRecord Stage46Record;
void Stage46Register();
void Stage46Select();
void Stage46Start();
void Stage46End();
// The first update raises the rock and the waterfall; then nothing.
std::int32_t Stage46Exec();
inline constexpr int Stage46ObjectRows = 100;
extern const ObjectList Stage46ObjectList;

// The stage's records and tasks (each task slot cleared when its task goes).
extern FogFile Stage46FogRecord;
extern HintFile* Stage46HuntHints;
extern Task* Stage46FogTask;
extern Task* Stage46BgTask;
extern Task* Stage46Bg2Task;
extern Task* Stage46Bg3Task;

// The twelve player motions (slots 117-122 and 182-187) that stage 49 shares:
// only empty slots are filled, and only slots still holding this list's
// motions are emptied.
void StageMotionsRegister46();
void StageMotionsRelease46();
inline constexpr int Stage46MotionCount = 12;
extern const std::int16_t Stage46MotionSlots[Stage46MotionCount];

// ---- Water (Stage46Water.cpp) ----------------------------------------------------------------

// True when a camera at height `cameraY` sees the water of level `level` from
// above: strictly above it, with no part of its view dipping below it. A
// camera exactly at the level is under the water.
bool Saltmere2PViewAbove(float cameraY, float level, bool nearPlaneBelow);
// The screen's fog: suspended above the water (the lock taken only when free),
// the stage's fog record below (the lock released only when this stage took it).
void Saltmere2PFogDisplay(Task* task);
// Whether this stage holds the fog lock now.
bool Saltmere2PFogLockHeld();
// Puts the fog lock back when this stage still holds it (the stage's end).
void Saltmere2PFogLockRelease();

// The water layers one screen draws, by its mask and its side of the water.
enum Saltmere2PLayer : std::uint32_t {
    Saltmere2PSurfaceP = 0x1,  // from above: the terraces' basins
    Saltmere2PSurfaceQ = 0x2,  // from above: the west pool
    Saltmere2PSurfaceR = 0x4,  // from above: the east pool
    Saltmere2PSurfaceU = 0x8,  // from below: the east pool
    Saltmere2PSurfaceV = 0x10, // the deep and inner basins, either side
    Saltmere2PPool = 0x20,     // the pool bottom and its two turning nets
};
std::uint32_t Saltmere2PLayers(std::uint32_t mask, bool above);
// The texture numbers of the water list: from above 15 + frame mod 14, from
// below (and V) frame mod 15.
int Saltmere2PSurfaceTexture(bool above, std::uint32_t frame);
// The background's depth-sorted display for the screen being drawn.
void Saltmere2PBgDisplay(Task* task);

// The waterfall's sound level heard from a camera: the segment from the top
// 50 down; 100 on it, -75 at 250 from it, false (silent) beyond.
bool Saltmere2PWaterfallLevel(const KwVector& top, const KwVector& eye, int* level);
// The loudest level over the screens that count (screen 0; screen 1 only in
// two-player play), each only with its player; false when none hears it.
bool Saltmere2PWaterfallVolume(const KwVector& top, const KwVector* const eyes[2], const bool players[2],
                               bool twoPlayer, int* level);
// The rock and the waterfall (made by the first update).
Task* Saltmere2PBg2Create();
Task* Saltmere2PBg3Create();
