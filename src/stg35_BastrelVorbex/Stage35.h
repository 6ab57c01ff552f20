#pragma once
// Stage 35 (Bastrel, the villain's walker run through the machine base). The
// land and the background are split into twenty areas by player 1's place
// (BgClip keeps the visible-block mask), seven invisible pens stand as fixed
// colliders, two guide texts are shown once, an ambient hum swells over 480
// frames and a glow disc lies on the floor under player 1 in four areas. The
// stage ends when the breakable goal door falls.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct GroundQuery;
struct KwVector;
struct KwTexList;

extern ModuleRecord Stage35Record;
void Stage35Register();
void Stage35Select();
void Stage35Start();
void Stage35End();
std::int32_t Stage35Exec();
extern const ObjectList Stage35ObjectList;

// ---- Areas ---------------------------------------------------------------------------------------

// This frame's and the previous frame's area bits.
extern std::uint32_t Stage35Mask;
extern std::uint32_t Stage35PreviousMask;
// The one area bit of a point (the fixed decision tree over x, y and z).
std::uint32_t Stage35AreaBits(float x, float y, float z);
void Stage35BgClip(Task* task);

// ---- Module work ---------------------------------------------------------------------------------

// The hum's volume at a frame: trunc(10 + 20 sin), one period per 480 frames.
std::int32_t Stage35HumVolume(std::uint32_t frame);
// The guide texts shown this stage start (bit 0: 21, bit 1: 22).
extern std::uint8_t Stage35GuideShown;
// The pens' placements (position, Y angle).
struct Stage35Pen {
    float x, y, z;
    std::int32_t yaw;
};
extern const Stage35Pen Stage35Pens[7];

// ---- Floor glow ----------------------------------------------------------------------------------

struct Stage35Glow {
    float x, y, z;
    std::int32_t kind;
    std::int32_t tiltX;
    std::int32_t tiltZ;
    float floor;
};
// One probe over the four ground queries around P (+x, -x, +z, -z): false
// when the glow keeps its place this frame, else the new record.
bool Stage35GlowProbe(const GroundQuery q[4], const KwVector& p, Stage35Glow& out);
// The glow record a background task holds in its user pointer (null before
// its first probe); one probe of the ground under player 1 into it, allocated
// on first use under the source name; its release. Stage 36's floor light is
// the same glow.
Stage35Glow* Stage35GlowOf(Task* task);
void Stage35GlowUpdate(Task* task, const char* source);
void Stage35GlowFree(Task* task, const char* source);
// The background task's glow record (null before the first probe) and pulse.
Stage35Glow* Stage35GlowRecord();
float Stage35GlowPulse();

// ---- Drawing -------------------------------------------------------------------------------------

void Stage35BgDisplay(Task* task);
// The machine panels: the rows of the stage's UV record table "uvcd_stg35"
// drawn with the machine's five-texture list.
inline constexpr int Stage35PanelCount = 61;
KwTexList* Stage35MachineTexList();
// The glow disc of a record at its pulse (0..1 alpha), tilted as the record says.
void Stage35FloorGlowDraw(const Stage35Glow& glow, float pulse);
// A lamp half ring (a light fan) round the current matrix's origin: |length| / 10
// segments (at most 18) stepping 10 degrees each way of its sign, `fans`
// chasing lights of eight blades; the blades are drawn only when shown, the
// segments' glows and panels always.
void Stage35LightFan(std::uint32_t frame, float length, int fans, bool shown);
// An ARGB colour of the colour wheel at quarter steps of index 0..359 with intensity w.
std::uint32_t Stage35ColourWheel(float w, std::int32_t index);
// The arc motion's period in frames, 0 for a motion without frames (nothing drawn).
std::int32_t Stage35ArcPeriod(std::int32_t frames);
// The chasers' alpha d frames into a 60-frame light.
std::int32_t Stage35ChaseAlpha(std::int32_t d);
