#pragma once
// Stage 54: the two-player battle on stage 28's land and objects. Each
// screen's land blocks follow its camera through a fixed zone tree; four
// invisible walls stop both the players and the cameras; a ring of red lights
// glows near the cameras; the battle track starts at a fixed frame of the
// two-player start pose; and its own object is the rocking ship.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage54Record;
void Stage54Register();
void Stage54Select();
void Stage54Start();
void Stage54End();
inline constexpr int Stage54ObjectRows = 73;
extern const ObjectList Stage54ObjectList;
// "btl_tr.adx" at the pose effect's state 1, frame 57; a later state leaves
// the music alone.
extern const StageMusicRule Stage54MusicRule;
inline constexpr float Stage54DrawDistance = 10000.0f;

// The land block mask of a camera at (x, z): 0x2 .. 0x200 by the zone tree.
std::uint32_t Stage54ZoneOf(float x, float z);

// The four walls: invisible boxes that are both solid and camera collision areas.
struct Stage54WallBox {
    KwVector position;
    float a, b, c;
};
inline constexpr Stage54WallBox Stage54Walls[4] = {
    {{9845.0f, -29000.0f, 13080.0f}, 15.0f, 8000.0f, 1500.0f},
    {{9845.0f, -29000.0f, 9560.0f}, 15.0f, 8000.0f, 1500.0f},
    {{9845.0f, -23500.0f, 11320.0f}, 15.0f, 4000.0f, 275.0f},
    {{9845.0f, -33070.0f, 11320.0f}, 15.0f, 4000.0f, 275.0f},
};
// The wall tasks of the running stage (null when gone).
extern Task* Stage54WallTasks[4];
struct CameraSetRow;
// The camera collision area a wall task holds (null when none).
CameraSetRow* Stage54WallArea(const Task* wall);

// The background: stage 28's chimneys round the yard, each erupting in its
// turn (stage 28's background phase).
void Stage54BgDisplay(Task* task);
// The late pass: the ring of red lights near each screen's camera.
void Stage54BgLateDisplay(Task* task);
// The red light i's glow texture at frame f: (f - 5 i) mod 16.
inline int Stage54RedLightTexture(std::uint32_t frame, int i) {
    return static_cast<int>((frame - 5u * static_cast<std::uint32_t>(i)) & 15u);
}

// ---- SHIP (row 70) ---------------------------------------------------------------------------

// A rocking ship: size 1 + scale x, motion speed 1 + scale y (200 frames,
// wrapping), solid while the whole part of |scale z| is even; it creaks near
// the players.
void Stage54Ship(Task* task);
void Stage54ShipExec(Task* task);
void Stage54ShipDisplay(Task* task);
bool Stage54ShipSolid(float scaleZ);
// The creak's volume at distance d from the nearer player: 85 within 750,
// fading to -25 at 1500; false from 1500 on (no creak).
bool Stage54ShipCreak(float d, int* volume);
// The ship's motion runs through 200 frames (stage 28's ship step).
inline constexpr int Stage54ShipFrames = 200;
// The rock about x at a motion frame.
Angle Stage54ShipRock(float frame);
float Stage54ShipFrame(const Task* ship);
struct MovableLandSlot* Stage54ShipSlot(const Task* ship);
inline constexpr std::uint32_t Stage54ShipNear = 0x100u;
