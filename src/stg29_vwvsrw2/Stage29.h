#pragma once
// Stage 29: the second battle of the two walkers, on a round arena in space.
// Player 1 plays the walker the story gives; the other walker is player 2,
// steered by the control task "ControlRWalker": it approaches, circles,
// strafes, retreats to the rim and, when hurt, answers with its two timed
// specials. The arena keeps both walkers on its floor and player 2 inside its
// rim. The earth hangs high above and two wrecks turn far below.
//
// Stage 56 fights on the same arena: the land, the object list, the module
// data and the backdrop below are public for it.
#include "graphics/kw/KwObject.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct CharacterWork;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stg29Record;
// Enters the module under "stg29" in the module table (the built-in module list).
void Stg29Register();
void Stg29Select();
void Stg29Start();
void Stg29End();

// The walker battles' per-frame function (stages 20 and 29): mode 0 pushes the
// follow camera on player 1 once, mode 1 keeps its point 18 above player 2.
std::int32_t WalkerBattleFollowHook();
struct WalkerBattleFollowState {
    std::uint8_t mode;
    KwVector point;
};
extern WalkerBattleFollowState WalkerBattleFollow;

// The 36 rows every walker and hunter battle places (RING to LIGHT SW), and
// stage 29's list: those, PLIMB THE CAT, STOPLOCKON and CAPSULEBOMB.
inline constexpr int WalkerBattleCommonRows = 36;
extern const ObjectListRow WalkerBattleCommonRowTable[WalkerBattleCommonRows];
inline constexpr int Stg29ObjectRows = 39;
extern const ObjectList Stg29ObjectList;
inline constexpr const char* Stg29LandName = "objLandTable0029";
inline constexpr const char* Stg29Music = "BOSS_03.ADX";

// One smoke task per walker (none made twice: a restart keeps them).
void WalkerBattleSmokeStart();
// The walker battle's opponent: the other walker into slot 1, placed, class
// 3, off the pad. False when player 1 is neither walker (no opponent).
bool WalkerBattleOpponentLoad();

// The arena: centre (15, -50, -20), radius 130, floor at the centre's height.
inline constexpr float Stg29CentreX = 15.0f;
inline constexpr float Stg29FloorHeight = -50.0f;
inline constexpr float Stg29CentreZ = -20.0f;
inline constexpr float Stg29Radius = 130.0f;

// ---- The backdrop ---------------------------------------------------------------------------------

// The earth 3700 above the camera (flattened by 1.6 in x and z) and the two
// wrecks 2509.281 below it, turning on the game frame counter.
inline constexpr float Stg29EarthHeight = 3700.0f;
inline constexpr float Stg29EarthScale = 1.6f;
inline constexpr float Stg29DebrisDepth = -2509.281f;
KwObject* Stg29Earth();
KwObject* Stg29Debris(int which);
KwTexList* Stg29EarthTexList();
KwTexList* Stg29DebrisTexList(int which);
// The wrecks' turns at a frame: x and y angles of wreck 0 and 1.
struct DebrisTurn {
    std::int32_t x, y;
};
DebrisTurn Stg29DebrisTurn(int which, std::uint32_t frame);
// Whether the background-skip byte hides the backdrop in a view.
bool WalkerBattleBackdropHidden(int view);
// Draws one wreck at the camera's position (the current matrix).
void Stg29DebrisDraw(int which, std::uint32_t frame);
void Stg29BgDisplay(Task* task);

// ---- The opponent's control -----------------------------------------------------------------------

enum Stg29Phase : std::uint8_t {
    Stg29Wait, Stg29Opening, Stg29Approach, Stg29Wary, Stg29Idle4, Stg29Circle, Stg29Close, Stg29Strafe,
    Stg29Hold, Stg29Counter, Stg29SpecialA, Stg29SpecialB, Stg29Retreat, Stg29Down, Stg29Approach2,
};

inline constexpr std::int8_t Stg29SpecialCooldownLength = 60;
extern Task* Stg29ControlTask;
// The control task with its record, its gauge and the opponent's title
// texture; null when the task cannot be had (or removes itself without its record).
Task* CreateControlRWalker2();
void ControlRWalker2(Task* task);
RivalControlWork* Stg29ControlOf(Task* task);
// The phase step of one update (the decision machine alone).
void Stg29Step(RivalControlWork* w, TaskWork* p1, TaskWork* p2, CharacterWork* cw1, CharacterWork* cw2);
// The arena keepers: player 1 up to the floor; player 2 up to the floor and
// back to the rim when the raised point is 130 or more from the centre. True
// when player 2 was put on the rim (the stick written this update turns a
// quarter).
bool Stg29ArenaKeep(TaskWork* p1, TaskWork* p2);
// The walker battles' threat: the other walker holds a lock on player 2 (a
// walker's mark; none on another character), or player 1 holds its action button.
bool RivalUnderThreat(const CharacterWork* cw2);
// The special cooldown (player 2's special notice, counted down by the stage clock).
std::int8_t& Stg29SpecialCooldown();

// ---- The walkers' title cards (stages 20 and 29) -------------------------------------------------

// The sidekick's walker's card ("TITLETEX_RUSKO", five letters) or the
// villain's ("TITLETEX_VORBEX", nine): 12 apart, 20 frames between letters, twice
// their size in the middle of the screen, white, for `lifetime` frames.
const char* WalkerTitleTexFile(int modelKind);
// The walker battles' control task: its record, the opponent's gauge at half
// his health, and the walkers' title textures held until the task goes,
// starting in `firstPhase`; `handle` names the task while it lives. Null
// (and nothing made) when the task or its record cannot be had.
Task* RWalkerControlCreate(TaskFunc exec, std::int32_t firstPhase, Task** handle, const char* memoryTag,
                           int memoryLine);
bool WalkerTitleDesc(int modelKind, std::uint16_t lifetime, BossTitleDesc* out);
extern TexList WalkerTitleTexList;
