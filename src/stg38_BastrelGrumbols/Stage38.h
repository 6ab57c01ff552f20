#pragma once
// Stage 38 (Bastrel, the treasure hunt in the flooded base). The camera's place
// picks the visible land blocks (BgClip); crossing the water surface at 620
// switches the fog record and the drifting debris; two beam fences open in a
// short camera cut when their switches are pressed; two poison slabs lie over
// the poisoned water; currents push player 1 along ("STREAM") and up
// ("UPSTREAM").
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwVector;
struct FogFile;

extern ModuleRecord Stage38Record;
void Stage38Register();
void Stage38Select();
void Stage38Start();
void Stage38End();
std::int32_t Stage38Exec();
extern const ObjectList Stage38ObjectList;

// ---- Blocks and fog zones ----------------------------------------------------------------------

extern std::uint32_t Stage38Mask;
extern std::uint32_t Stage38PreviousMask;
// The visible-block mask of a camera at (y, z): the first of seven rules.
std::uint32_t Stage38BlockBits(float y, float z);
void Stage38BgClip(Task* task);

inline constexpr float Stage38WaterLevel = 620.0f;
// The fog zone: 0 at the start, 1 below the surface, 2 above.
extern std::uint8_t Stage38FogZone;
// The zone after one update from a camera at (y, z); `crosses` is whether the
// camera's view dips below the surface (CameraNearPlaneBelowLevel).
std::uint8_t Stage38FogZoneStep(std::uint8_t zone, float y, float z, bool crosses);
// The two fog records (upper from "stg38_fogB.bin", lower from "stg38_fog.bin").
extern FogFile Stage38FogUpper;
extern FogFile Stage38FogLower;
// The debris cloud (stage 07's) while it exists.
extern Task* Stage38Debris;
// The counter of the underwater light shafts (frames under water).
extern std::int32_t Stage38UnderwaterCounter;

// ---- Module work -------------------------------------------------------------------------------

// The second guide text has been shown.
extern std::uint8_t Stage38GuideShown;
// The ambience's owner keys: the upper loop, the swell.
extern const char Stage38AmbientKeys[2];
// Whether the upper loop (sound 19) plays for a mask: exactly 0x2, 0x200000 or 0x400000.
inline bool Stage38UpperAmbience(std::uint32_t mask) { return mask == 0x2u || mask == 0x200000u || mask == 0x400000u; }

// ---- Beam fences and poison slabs (Stage38Fence.cpp) -------------------------------------------

enum : std::uint8_t { FenceClosed = 0, FenceCut = 1, FenceReleasing = 2, FenceOpen = 3 };
extern Task* Stage38Fences[2];
// The switch of each fence: 1 and 3.
inline constexpr int Stage38FenceSwitch[2] = {1, 3};
inline constexpr std::int32_t Stage38CutUpdates = 120;
// The four tasks of the first update: the two slabs, then the two fences.
void Stage38FencesCreate();
// The beams' tint while a fence fades in its cut (timer below 60): every channel
// (1 - timer / 60) x 255.
std::uint32_t Stage38FenceFade(std::int32_t timer);
// Draws the fence tree with its vertex colours multiplied by the colour; 0xFFFFFFFF draws it plainly.
void DrawObjectTreeTinted(std::uint32_t colour);

// ---- Currents (Stage38Stream.cpp) --------------------------------------------------------------

void ObjectBzStream(Task* task);    // "STREAM"
void ObjectBzUpstream(Task* task);  // "UPSTREAM"
void StreamExec(Task* task);
void UpstreamExec(Task* task);
// The particles of a stream: max(1, trunc(0.9 (R/10)^2 (L/10))); of an upstream
// column: max(1, trunc(0.5 (Rt/10)^2 (H/10))).
int StreamParticleCount(float radius, float length);
int BubbleColumnCount(float topRadius, float height);
// Whether player 1 at P is inside an upstream standing at O (base radius R,
// height H, top radius Rt); a cone narrows through its base circle, and a
// degenerate cone (Rt = R, or no height) is a cylinder.
bool UpstreamContains(const KwVector& o, float radius, float height, float topRadius, const KwVector& p);
// The upstream's push at P with strength s: straight up in a cylinder, drawn
// toward the axis in a cone.
KwVector UpstreamPush(const KwVector& o, float radius, float height, float topRadius, const KwVector& p, float s);
// The upstream's strength at height P.y over its base O.y, frame f.
float UpstreamStrength(float baseY, float height, float playerY, std::uint32_t frame);
// The volume of the current's sound at a distance beyond its surface (none beyond 75).
bool CurrentSoundVolume(float distance, std::int32_t& volume);
// The particle child of a current (null when it has none).
Task* CurrentParticlesOf(const Task* task);

// ---- Drawing (Stage38Bg.cpp) -------------------------------------------------------------------

void Stage38BgDisplay(Task* task);
void Stage38WaterPass(Task* task);
void Stage38FenceDisplay(Task* task);
// The debris cloud's look: small green flecks.
void Stage38DebrisDisplay(Task* task);
// The particles of the currents.
void Stage38ParticlesDraw(const struct TaskWork* work, const KwVector* points, int count, float size);
