#pragma once
// Stage 34 (Bastrel): a run down corridors, shafts and water sections along -z.
// The module opens the stage at its first frame, keeps a section of the course
// visible by the camera's place (BgClip), swells the deep sections' ambient
// loop and changes the music at the last shaft; the scenery task draws the
// animated pieces of the sections in view and places their colliders.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

extern ModuleRecord Stage34Record;
// Registers the module with the module table (from the built-in module list).
void Stage34Register();
void Stage34Select();
void Stage34Start();
void Stage34End();
std::int32_t Stage34Exec();
// The stage's motions for slots 200 (16 frames) and 202 (32 frames); a slot
// already holding a motion keeps it.
void BastrelMotionsRegister();
void BastrelMotionsUnregister();
// The stage's object list (83 rows).
extern const ObjectList Stage34ObjectList;

// ---- Sections -------------------------------------------------------------------------------------

// The visible-block bits of this frame (what the land draws) and of the previous one.
extern std::uint32_t VisibleBlockBits;
extern std::uint32_t PreviousBlockBits;
// Exactly one section bit for a camera at (x, z); every bound inclusive.
std::uint32_t Stage34SectionBits(float x, float z);
void BgClip(Task* task);

// ---- Per-frame module work -------------------------------------------------------------------------

// The deep sections' ambient volume at a frame: trunc(10 + 20 sin), one cycle per 480 frames.
std::int32_t Stage34AmbientVolume(std::uint32_t frame);
// The music watcher: 0 none, the task while it runs, -1 once the last music started.
extern std::intptr_t Stage34WatcherMarker;
extern std::uint8_t Stage34GuideShown;
void Stage34MusicWatcher(Task* task);
// One frame of the module after the first (the watcher, the ambient loop, the second guide message).
void Stage34Frame();

// ---- Scenery ---------------------------------------------------------------------------------------

// The big wall's turning: every 60 frames it turns by a random whole number of
// eighths within 40 frames and rests for 20.
struct Stage34Wall {
    std::int32_t state;  // 0 resting, 1 turning
    std::int32_t frames;
    std::int32_t start;
    std::int32_t step;
    std::int32_t angle;
};
extern Stage34Wall Stage34WallState;
// One unstopped frame of the wall with a random value r in [0, 1) (read only when a turn starts).
void Stage34WallStep(Stage34Wall& wall, float random);

// How the corridor lights draw at cycle time t (f mod 420).
struct Stage34LightLook {
    bool lit;          // drawn at all
    bool flicker;      // each child only when its random value is below 0.5
    std::int32_t alpha; // the fade's alpha, or -1 for plain
};
Stage34LightLook Stage34LightPhase(std::uint32_t t);
// The wall lamps are lit while f mod 80 is 40 or more.
inline bool Stage34LampsLit(std::uint32_t frame) { return frame % 80u >= 40u; }

// Section 4's water is lifted by cos((f mod 120) x 546): one unit up and down
// over 120 frames.
float Stage34WaterSwell(std::uint32_t frame);
// The entry of a frame array for the frame, or -1 when the array has no such entry.
int Stage34FrameEntry(std::uint32_t index, int count);

// The water's texture list (the "stg34_water" archive, 16 textures).
TexList* Stage34WaterTexList();
// The sliding water's (the program's own list of the "stg34_water2" archive, 8 textures).
TexList* Stage34Water2TexList();
extern float Stage34Random[8];
void Stage34BgCreate();
void Stage34CollidersCreate();
// The background task "BgExec" (stage 30 has its own of that name).
void Stage34BgExec(Task* task);
void DenkiColi(Task* task);
void InputColi(Task* task);
