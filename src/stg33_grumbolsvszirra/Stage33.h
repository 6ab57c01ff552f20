#pragma once
// Stage 33: the battle of the two treasure hunters on a small floating arena
// in space. Player 1 plays the hunter the story gives; the other hunter is
// player 2, steered by the control task "ControlZirra" with its stick, punch
// and jump: it circles, punches, double-jumps, glides to the corners and
// climbs the walls. Every 5401 updates an updraft lifts both hunters for a
// while, with rising sprites and a shaking pad. The arena's panels scroll and
// pulse, a warning sign blinks; stars, wrecks and a meteor turn behind.
#include "graphics/kw/KwObject.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct CharacterWork;
struct KwTexList;

extern ModuleRecord Stg33Record;
void Stg33Register();
void Stg33Select();
void Stg33Start();
void Stg33End();

inline constexpr int Stg33ObjectRows = 38;
extern const ObjectList Stg33ObjectList;

// ---- The background ----------------------------------------------------------------------------

// The warning sign's frames (tx_danger001 .. 013), one an update.
inline constexpr int Stg33SignFrames = 13;
// The sign's frame after `frame` (0..12, then 0).
int Stg33SignNext(int frame);
// The sign's texture word with the id replaced, the top two bits kept.
std::uint32_t Stg33SignWord(std::uint32_t word, int id);
void Stg33BgExec(Task* task);
void Stg33BgDisplay(Task* task);

// ---- The rising sprites ------------------------------------------------------------------------

// The manager (null when none) and the spawner: one sprite at a random point
// under the arena; every 64th game frame the pad of player 1 shakes.
extern Task* EffectSpriteGvsZManTask;
void EffectSpriteGvsZMan();
struct GvsZSprite {
    KwVector position;
    float scale;
    std::int32_t roll;
    std::int32_t age;
};
inline constexpr int GvsZSpriteLife = 60;
inline constexpr float GvsZSpriteRise = 3.0f;
void GvsZSpriteExec(Task* task);
GvsZSprite* GvsZSpriteOf(Task* task);

// ---- The opponent's control --------------------------------------------------------------------

struct ZirraControlWork {
    std::uint8_t phase;    // 0..21; 22 idle
    std::uint8_t hinted;
    std::uint8_t updraft;  // 1 while the updraft runs
    std::uint8_t pad;
    std::int16_t timer;
    std::int16_t limit;
    std::uint32_t clock;   // updates since the opening ended or the last wrap
    float pose;            // the pose model's frame, eased toward 19 in the updraft
    float cameraPoint[3];
};

inline constexpr int ZirraIdle = 22;
inline constexpr float Stg33Floor = -340.0f;
inline constexpr float Stg33OpponentHealth = 3.0f;
inline constexpr float Stg33RestartHealth = 4.0f;

extern Task* Stg33ControlTask;
Task* CreateControlZirra();
void ControlZirra(Task* task);
ZirraControlWork* Stg33ControlOf(Task* task);
// The updraft of an event clock: 1 from 1200 to 4200.
bool ZirraUpdraftAt(std::uint32_t clock);
// The upward push at a height: (-170 - height) x 0.03, at most 0.8; 0 above -170.
float ZirraUpdraftPush(float height);
// The arena box for a player: each coordinate outside pulled to its bound; true when moved.
bool ZirraArenaKeep(int player, TaskWork* work);
// The pose eased one update toward its goal (19 in the updraft, else 0) by at most 0.2.
float ZirraPoseStep(float pose, bool updraft);
// The phase-21 choice's n: the draw, raised by 3 at health 2 or less, by 2 below 4.
int ZirraCircleChoice(float r, float health);
