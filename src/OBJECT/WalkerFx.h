#pragma once
// What the walker effect units share: the effect work record kept in the
// fourth work slot, the three task makers, the billboard square, the walker
// records of a player, and the land probe the shots ask.
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/WalkerEffects.h"

#include "src/figure/vwalker/VWalker.h"

#include <cstdint>

struct EnemyWork;
struct KwTexList;

// The walker effect work (allocated with the task, in its fourth work slot).
struct WalkerEffWork {
    std::uint8_t kind;   // a sprite's first texture
    std::uint8_t player;
    std::int16_t timer;
    KwVector velocity;
    KwVector position;
    float scale;
    std::int32_t extra;  // the explosion sprite's roll
    std::uint8_t spare[12];
};
// The tracer segment's own layout of that record.
struct WalkerTracerWork {
    std::uint8_t colourKind; // 0 tan, 1 near-white
    std::uint8_t player;
    std::int16_t timer;
    Angle angleX, angleY;
    KwVector start;
    float length;
};
static_assert(sizeof(WalkerTracerWork) <= sizeof(WalkerEffWork));

template <class View = WalkerEffWork>
View* WalkerEffOf(Task* task) {
    static_assert(sizeof(View) <= sizeof(WalkerEffWork));
    return task ? reinterpret_cast<View*>(task->auxWork) : nullptr;
}

// A level-3 task "exec" running the tracer update; null without task or work.
Task* WalkerEffTaskCreate();
// A level-5 task "exec" with the exec; null on failure.
Task* WalkerEffSpriteTaskCreate(TaskFunc exec);
// A child of the parent (flags 2) or, without one, a level-3 task "exec" with
// a TaskWork; a walker effect work in both cases; null on failure.
Task* WalkerEffChildCreate(Task* parent, TaskFunc exec);

// The walker record of a player: only characters 6 and 7 (the walkers) have
// one, every other character work is smaller.
WalkerWork* WalkerFxWalkerAt(int player);
// The walker's effect sprites ("WALKTEX") and its model textures; null when
// the player is no walker.
KwTexList* WalkerFxEffectTextures(int player);
KwTexList* WalkerFxModelTextures(int player);
// The 32 x 32 square (corners +-half) facing the camera at the position, scaled.
void WalkerFxBillboard(const KwVector& position, float scale, float half = 16.0f, std::uint32_t colour = 0xFFFFFFFFu,
                       Angle roll = 0);
// The stage is over (cleared or ended).
bool WalkerFxStageOver();
// A player of the time stop's freeze mask.
bool WalkerFxFrozen(int player);
// Model n of the player model table (null when the slot is empty).
KwObject* WalkerFxPlayerModel(int n);
// The chunk draw of a model tree in the current texture list.
void WalkerFxDrawModel(KwObject* model);

// The tracer colour table: entry i of kind 0 (tan) or 1 (near-white).
std::uint32_t WalkerTracerColour(int kind, int entry);
// The sight line's colour by the lock time left, and one update's fade.
std::uint32_t WalkerSightColour(int lockTimeLeft);
std::uint32_t WalkerSightFade(std::uint32_t colour);

// The execs the tasks run (tests find the tasks by them).
void WalkerTracerStep(Task* task);
void WalkerBulletExecutor(Task* task);
void WalkerBazookaExecutor(Task* task);
void WalkerJetExecutor(Task* task);
void WalkerHomingShotStep(Task* task);
void WalkerLaserShotWait(Task* task);
void WalkerLaserShotFly(Task* task);
void WalkerBigBeamExec(Task* task);

// The units' hook fillers.
void WalkerSpritesConnect();
void WalkerShotsConnect();
void WalkerSpecialsConnect();
void WalkerGaugeConnect();

// Laser shot models and the big beam's by the owner's walker.
int WalkerLaserModel(int modelKind, int characterId);
void WalkerBeamModels(int modelKind, int characterId, int out[3]);
