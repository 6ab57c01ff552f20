#pragma once
// Stage 32, Stellith: the treasure hunt in space. The hunter searches for the
// three hidden targets while meteors fall round the camera, fireballs strike
// the land near him and the land's banded entries turn solid by his height.
// Containers break to his attacks (or to the big meteor he kicks), gates open
// to the big meteor, bombs leap at a touch. The containers, the spinning block
// and the leaping bomb are placed by other stages' lists too.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct LandTable;
struct KwVector;
struct Particle;

// ---- The module --------------------------------------------------------------------------------

extern ModuleRecord Stage32Record;
void Stage32Register();
void Stage32Select();
void Stage32Start();
void Stage32End();
// The per-frame function: land bands, the burning fall, meteors and fireballs.
std::int32_t Stage32Exec();
// True while player 0 exists and a fall-out miss runs (the watcher has a child).
bool Stage32MissRunning();
// The burning fall: while a miss runs and the drawn value r is above 0.5, a
// fire puff at player 0 moving with it, 3 + 3.5 sizeR across; else null.
Particle* Stage32BurningFallPuff(float r, float sizeR);
inline constexpr int Stage32ObjectRows = 93;
extern const ObjectList Stage32ObjectList;
inline constexpr const char* Stage32Music = "s_tell.adx";
inline constexpr int Stage32HintRows = 148;
inline constexpr int Stage32HuntPathCount = 8;
// The stage's background task while it lives.
extern Task* Stage32BgTask;
// Falling meteors and fireballs alive (raised by their starts, lowered by
// their destructors).
extern std::int32_t Stage32MeteorCount;
extern std::int32_t Stage32FireBallCount;
inline constexpr int Stage32MeteorCap = 4;
inline constexpr int Stage32FireBallCap = 3;

// The land bands in one-player play: every entry with a size-class bit gets
// its solid bit by player 0's height (above 200: entries centred above 200;
// else outside the central square |x|, |z| < 100: entries centred at 200 or
// below; inside it at 200 or below: none).
void Stage32LandBands(LandTable* table, float x, float y, float z);
// The entry a land fireball aims at: Q + frame mod (N - Q), or -1 when the
// table holds no entry past its draw count.
int Stage32LandFireEntry(int entryCount, int drawCount, std::uint32_t frame);

// ---- Meteors and fireballs (o_sl_meteo.cpp) ----------------------------------------------------

void ObjectMeteo(Task* task);                 // "METEO"
void ObjectMeteoFall_stg32(Task* task);       // falling meteor (first exec)
void ObjectFireBall(Task* task);              // fireball (first exec)
// The start of a fireball from its target: at radius 1300 in the target's
// direction (a random point of a 2600-wide square over the origin), 1000 up;
// the end 20 short of the target.
void Stage32FireBallPath(const KwVector& target, KwVector* start, KwVector* end);
// Creates a fireball to the target (sub-mode 1: it bursts on arrival).
Task* Stage32FireBallCreate(const KwVector& target, bool burstAtOnce);

// ---- Containers (o_sl_contbox.cpp, o_sl_contwood.cpp) -------------------------------------------

// 1 when the hitting task's touch breaks the object: an attack object (class
// 6), or a player in a breaking action of its character.
int ContainerAttackTest(Task* object, Task* hitter);
// 1 when the player behind the hitting task has its character's breaking
// upgrade; a player number outside 0..1 finds none.
int HitterHasBreakUpgrade(Task* hitter);
void ObjectSolid3(Task* task);      // "SOLID3"
void ObjectSlTank(Task* task);        // "TANK"
void ObjectSlContBox(Task* task);   // "SLCONTBOX"
void ObjectSlContWood(Task* task);  // "SLCONTWOOD"
void ObjectIron3(Task* task);       // "IRON3"
// The first exec of a container's top-view silhouette child.
void TopSilhouetteChildCreate(Task* task);
void ObjectSlStage(Task* task);     // "STAGE"
void ObjectSlBar(Task* task);       // "BAR"
void ObjectSlFence(Task* task);     // "FENCE"

// ---- Big meteor, gates, air containers and bombs ------------------------------------------------

void ObjectMeteoBig(Task* task);    // "METEOBIG"
void ObjectLightEff(Task* task);    // "LIGHTEFF"
void ObjectMeteoShut(Task* task);   // "METEOSHUT"
void ObjectBigShutter(Task* task);  // "BIGSHUTTER"
void ObjectAirCont(Task* task);     // "AIRCONT"
void ObjectHazBomb(Task* task);     // "O HAZ BOMB"
// Bounded switch number of a shutter's x rotation: its low byte, read only
// when within the switch table (else no switch: never on).
int Stage32ShutterSwitch(std::int32_t rotationX);

// ---- Small objects (o_sl_small.cpp) ------------------------------------------------------------

void ObjectSlPole(Task* task);      // "POLE"
void ObjectSlPic(Task* task);       // "PIC"
// The pick's display: one of three looks by scale x (as the picture block
// picks its picture), held a little lower and leaning with its holder.
void StellithPicDisplay(Task* task);
void ObjectSlDmark(Task* task);     // "DMARK"
void ObjectSlBline(Task* task);     // "BLINE"
void ObjectSlBoring(Task* task);    // "BORING"
// The running segment of a light line: the number of steps along it (at
// least 1) for a length and a step.
int BlineSteps(float length, float step);

// ---- Footprints (ef_asiato.cpp) ----------------------------------------------------------------

struct FootprintVertex {
    float x, y, z, u, v;
    std::uint32_t colour;
};
struct FootprintRecord {
    std::int32_t foot;  // 0 foot B, 1 foot A
    FootprintVertex corners[4];
};
struct FootprintRing {
    std::int32_t count;
    std::int32_t start;
    FootprintRecord prints[32];
};
Task* FootprintCreate(Task* parent, int player);
void ObjectAsiatoExec(Task* task);
FootprintRing* FootprintRingOf(Task* task);
// Claims the ring's next record: the oldest is overwritten once 32 are held.
FootprintRecord* FootprintClaim(FootprintRing* ring);
// The fade of the print i of count (from the oldest, i = count .. 1).
std::uint32_t FootprintFade(int i);

// ---- Background (Stage32Bg.cpp) ----------------------------------------------------------------

void Stage32BgExec(Task* task);
// The rows of "uvcinfo_stg32" at a frame: scrolled or pulsed. Gives the rows run.
int Stage32UvStep(std::uint32_t frame);
void Stage32BgDisplay(Task* task);
void Stage32BgLateDisplay(Task* task);
void Stage32BgDestruct(Task* task);
// The valley's texture of a frame: ((f / 2) mod 13) of a list of `count`
// textures, bounded by the list (0 for an empty one).
int Stage32ValleyTexture(std::uint32_t frame, int count);
// The pulse colour of a frame (one period every 128 frames).
std::uint32_t Stage32PulseColour(std::uint32_t frame);
// The land-model-change task from a table (null without a table or work).
Task* LandModChgCreate(LandTable* table);
// The groups that task animates: their frame counts.
int LandModChgGroupCount(Task* task);
int LandModChgFrameCount(Task* task, int group);
