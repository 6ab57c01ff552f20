#pragma once
// Stage 20: the first battle of the two walkers, fought on stage 12's harbour
// yard with its sky and sea. Player 1 plays the walker the story gives; the
// other walker is player 2, steered by the control task "ControlRWalker": it
// approaches and fires, circles, closes in with a taunt, strafes a threat and
// counters when hurt. A box round the yard keeps it in.
#include "src/boss/RivalControl.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct CharacterWork;

extern ModuleRecord Stg20Record;
// Enters the module under "stg20" in the module table (the built-in module list).
void Stg20Register();
void Stg20Select();
void Stg20Start();
void Stg20End();

// The common rows, stage 12's yard objects, PLIMB THE CAT and STOPLOCKON.
inline constexpr int Stg20ObjectRows = 56;
extern const ObjectList Stg20ObjectList;
inline constexpr const char* Stg20LandTexList = "texlist_landtx20";

// The arena box: centre (15, -170, -20), 190 either way in x, 170 below to
// 100 above in y, 300 either way in z.
inline constexpr float Stg20CentreX = 15.0f, Stg20CentreY = -170.0f, Stg20CentreZ = -20.0f;
inline constexpr float Stg20ReachX = 190.0f, Stg20Below = 170.0f, Stg20Above = 100.0f, Stg20ReachZ = 300.0f;
inline constexpr float Stg20OpponentHealth = 10.0f;

enum Stg20Phase : std::uint8_t {
    Stg20Wait, Stg20Opening, Stg20Approach, Stg20Idle3, Stg20Circle, Stg20CloseIn, Stg20Strafe, Stg20Hold,
    Stg20Counter, Stg20Idle, Stg20Approach2,
};

extern Task* Stg20ControlTask;
Task* CreateControlRWalker();
void ControlRWalker(Task* task);
RivalControlWork* Stg20ControlOf(Task* task);
void Stg20Step(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2);

// The machine's tests and setters (the opponent's character id decides the lengths).
bool RWalkerFacing(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1);
bool RWalkerNear(const TaskWork* p1, const TaskWork* p2, const CharacterWork* cw1);
void RWalkerToStrafe(RivalControlWork* w, const CharacterWork* cw2);
void RWalkerToCircle(RivalControlWork* w, const CharacterWork* cw2);
void RWalkerToApproach(RivalControlWork* w, const CharacterWork* cw2);
// Phase 5; with the voice cooldown spent, the close-range line (priority 3)
// and a cooldown of 480.
void RWalkerToTaunt(RivalControlWork* w, const TaskWork* p2, const CharacterWork* cw2);
// Pulls each coordinate of player 2 outside the box to its bound (one exactly
// on a bound stays): 1 when it moved.
int RWalkerArenaClamp(TaskWork* p2);
