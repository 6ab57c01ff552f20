#pragma once
// Stage 31: tube rides and moving platforms under an animated sky. A control
// task keeps three tube rides that carry a player who steps into a tube's end
// back along its path and throw him out at its start.
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage31Record;
// Registers "stg31" with the module table (from the built-in module list).
void Stage31Register();
void Stage31Select();
void Stage31Start();
void Stage31End();
std::int32_t Stage31Exec();
inline constexpr int Stage31ObjectRows = 76;
extern const ObjectList Stage31ObjectList;
extern const SeTable Stage31SeTable;
// The fall-out mask of the stage's two zones.
inline constexpr std::uint32_t Stage31FallMask = 0x0A03FFFFu;

// ---- Tube rides ----------------------------------------------------------------------------------

inline constexpr int RidePoints = 25;
inline constexpr float RideLength = 675.308f;
inline constexpr float RideEntry = 15.0f;      // how near the end a player steps in
inline constexpr float RideSpeedStep = 0.2f;
inline constexpr float RideSpeedMost = 25.0f;
inline constexpr std::uint16_t RideCoolDown = 100;
inline constexpr std::uint16_t RideCoolDownHeld = 50;
enum : std::uint8_t { RideWaiting = 0, RideRiding = 2 };
// The three ride paths (program data).
const PathData* Stage31RidePath(int ride);
// Stage 05 has a control task of the same name: this stage's lives in its own namespace.
namespace mossval {
extern Task* ObjSetManTask;
void ObjSetManExec(Task* task);
void ObjSetManFree(Task* task);
} // namespace mossval
void RideInit(Task* ride);
void RideExec(Task* ride);
void RideFree(Task* ride);
// The ride's place on its path and speed (kept in the task's further work slots).
struct RideState {
    std::int32_t segment;
    float fraction;
    float speed;
};
RideState RideStateOf(const Task* ride);

// ---- Background ----------------------------------------------------------------------------------

extern Task* Stage31BgTask;
void Stage31BgDisplay(Task* task);
void Stage31BgFree(Task* task);
// The animated land's picture at a frame: (frame / 10) mod 5, cut to the
// list's count (0 for an empty list).
int Stage31AniFrame(std::uint32_t frame, std::uint32_t count);
// Shifts the v of every textured strip vertex of a chunk model by dv (type 66
// strips by 16 dv); gives the strips shifted.
int Stage31ShiftV(KwModel* model, std::int16_t dv);
// The scrolling land: a table of chunk models drawn with every v shifted by dv.
void Stage31LandDrawUV(LandTable* table, std::int16_t dv);

// The stage's object texture list (the first archive row's).
KwTexList* Stage31ObjectTexList();

// ---- Scenery -------------------------------------------------------------------------------------

void ObjectYasi(Task* task);
void ObjectHana(Task* task);
void ObjectHana2(Task* task);
void ObjectToge(Task* task);
void ObjectKusa(Task* task);
void ObjectRock(Task* task);
void ObjectKage(Task* task);
void ObjectTp1(Task* task);
void ObjectTp2(Task* task);
// The spikes' exec: bite only while armed by player 0 above them.
void Stage31SpikeExec(Task* task);
// HANA's tree: 0 (the first) from scale x 1.0, else 1.
int Stage31FlowerTree(float scaleX);
// HANA's head turns 0x500 a frame in the first 10 of every 20 frames.
std::uint16_t Stage31FlowerSpin(std::uint16_t spin, std::uint32_t frame);
// HANA2's head: up 1.5 over 20 frames, down over 15, rests 5.
float Stage31BobHeight(std::uint32_t frame);

// ---- Platforms -----------------------------------------------------------------------------------

// A platform's land record: its own node registered as dynamic land.
struct PlatformRecord {
    KwObject node;
};
void ObjectAshiba(Task* task);
void ObjectFallAshiba(Task* task);
void Stage31FallAshibaExec(Task* task);
// ASHIBA's kind from its scale x: 0, 1 swing, 2 still, 3 sinks once stepped on.
int Stage31AshibaKind(float scaleX);
// The swing's span n in frames (at least 1) and the offset along the
// platform's x at a frame (speed taken as s + 0.1, or s - 0.1 when not above 0).
int Stage31SwingSpan(float speed, float travel);
float Stage31SwingOffset(float speed, float travel, std::uint32_t frame);
// A broken piece at its place in the platform: the updates past the moment
// it starts to fall (z counted double), and its height then.
float Stage31PieceDrop(const KwVector& at, std::uint32_t timer);
float Stage31PieceHeight(const KwVector& at, std::uint32_t timer);
inline constexpr std::uint16_t FallAshibaBack = 1200;
