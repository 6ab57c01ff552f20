#pragma once
// Stage 41: the two-player treasure hunt on stage 16's canyon. Its own land
// (no block map: each screen's land blocks follow its player's band, upper
// above the height 600 and lower below, and x), stage 16's canyon objects,
// a light per player that brightens near the great shaft below the upper
// band, the wind ambience by the camera's distance from the shaft, and the
// light shaft drawn from the first update.
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage41Record;
void Stage41Register();
void Stage41Select();
void Stage41Start();
void Stage41End();

inline constexpr int Stage41ObjectRows = 85;
extern const ObjectList Stage41ObjectList;
inline constexpr std::int32_t Stage41GemSet = 12;
inline constexpr std::uint32_t Stage41ClearColour = 0x3232aau;

// The band a player is in: 0 upper canyon, 1 lower canyon. At 570 or below
// lower, at 600 or above upper; between, a climb from below 570 turns it
// upper and a fall from above 600 turns it lower, else it stays.
std::uint8_t Stage41Band(std::uint8_t band, float y, float lastY);
// A screen's land blocks by its player's band and x.
std::uint32_t Stage41BlockBits(std::uint8_t band, float x);
// The wind ambience's volume at a camera distance from its point.
int Stage41AmbienceVolume(float d);

// What the clip and light tasks remember of each player. It lives as long as
// the program: a stage start does not reset it (the bands have their own
// hysteresis).
struct Stage41PlayerMemory {
    std::uint8_t band[2];
    KwVector last[2];
    float lightLastY[2];
    LightEntry light[2];
};
Stage41PlayerMemory& Stage41Memory();

// The tasks' updates.
void Stage41BgClip(Task* task);
void Stage41CalcLightForPlayer(Task* task);
void Stage41BgExec(Task* task);
// One player's light step at a position: copies the record into scene light
// 10 + player below 600 and recomputes it (the scene entry lags a frame).
void Stage41PlayerLightStep(int player, const KwVector& at);
