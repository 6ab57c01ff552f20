#pragma once
// Stage 19: the battle of the lead and the rival in a round jungle arena on
// stage 03's kit. Player 1 plays the character the story gives; the other one
// is player 2, steered by the control task "ControlNoctel_stg19" through its
// stick and jump button only: it approaches, circles player 1, double-jumps at
// it and jumps away from an attack coming head on. The arena keeps it inside.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

// The module record "STG19   " and its functions.
extern ModuleRecord Stg19Record;
// Enters the module under "stg19" in the module table (the built-in module list).
void Stg19Register();
void Stg19Select();
void Stg19Start();
void Stg19End();
// The per-frame function: the follow camera's point, 10 above player 2.
std::int32_t Stg19FollowHook();
// The follow hook's state: mode 0 pushes the follow camera once, mode 1 follows.
struct Stg19FollowState {
    std::uint8_t mode;
    KwVector point;
};
extern Stg19FollowState Stg19Follow;

inline constexpr int Stg19ObjectRows = 37;
extern const ObjectList Stg19ObjectList;

// The arena: centre O = (0, -45, 0), floor at -45, reach 130.
inline constexpr float Stg19FloorHeight = -45.0f;
inline constexpr float Stg19ArenaReach = 130.0f;
// The sky is drawn this high above the camera's ground position.
inline constexpr float Stg19SkyHeight = 920.0f;
inline constexpr int Stg19WaterFrames = 14;
// The background task's exec: the water's texture frame, 0..13 in turn.
void Stg19BgExec(Task* task);
void Stg19BgDisplay(Task* task);

// ---- The opponent's control -----------------------------------------------------------

// Stage 19's control record (20 bytes): no voice cooldown and no gauge value,
// the gauge watches player 2's health itself.
struct Stg19ControlWork {
    std::uint8_t phase;   // 0..9
    std::uint8_t hinted;
    std::int16_t timer;
    std::int16_t limit;
    std::int16_t pad;
    float cameraPoint[3];
};
static_assert(sizeof(Stg19ControlWork) == 20);

enum Stg19Phase : std::uint8_t {
    Stg19Wait, Stg19Opening, Stg19Approach, Stg19FirstJump, Stg19SecondJump, Stg19Circle, Stg19Landing,
    Stg19Recover, Stg19ApproachAfterLanding, Stg19Idle,
};

inline constexpr float Stg19OpponentHealth = 3.0f;
// The control task (null when none) and its record.
extern Task* Stg19ControlTask;
Task* CreateControlNoctel();
void ControlNoctel_stg19(Task* task);
Stg19ControlWork* Stg19ControlOf(Task* task);
// Keeps player 2 on the floor and inside the arena: 1 when it was pulled in.
int Stg19ArenaClamp(TaskWork* p2);
// The intro voice by player 2's model kind (-1: none).
int Stg19IntroVoice(int modelKind);
