#pragma once
// What the speed effects' units share: the four effect texture lists and the
// choice of list and models by character, the effect work kept in the fourth
// work slot, the task makers, and the player values the effects read.
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwSprite.h"

#include <cstddef>
#include <cstdint>

struct CharacterWork;
struct KwObject;
struct KwTexList;

// ---- Texture lists --------------------------------------------------------------------------

enum : int { SpeedListLead, SpeedListRival, SpeedListGirl, SpeedListMetal, SpeedListCount };
constexpr int SpeedListTextures = 39;
// Entries of every list.
enum : int {
    SpeedTexBall = 0,        // 0 and 1
    SpeedTexDash = 2,        // 2 .. 24: dash textures 1 .. 23
    SpeedTexCharge = 25,     // 25 and 26: the swirl's strip and its head
    SpeedTexFire = 27,       // 27 .. 34
    SpeedTexGlight = 35,     // "vc_glight"
};
// The list record (its textures are loaded while its holder lives).
KwTexList* SpeedList(int list);
// The list's holder task "ManTex", or null when the list is not loaded.
Task* SpeedListHolder(int list);
// Loads the list once a stage (nothing when its holder exists).
void SpeedListLoad(int list);
// The archive a list loads and the name of its entry.
const char* SpeedListArchive(int list);
const char* SpeedListTextureName(int list, int entry);

// ---- Character choice -----------------------------------------------------------------------

struct SpeedChoice {
    int list;
    int ballModel;
    int dashModel;
};
// By character id and model kind: the girl (8), the metal double (12), the
// rival (model kind not 0) or the lead.
SpeedChoice SpeedChoiceOf(int characterId, int modelKind);
// The choice of a player (the lead's without a character work).
SpeedChoice SpeedChoiceFor(int player);
// The list of the player's character while it is loaded, else null (the
// two-player model effects draw with it; also declared beside them).
KwTexList* SpeedEffectTexList(int player);
// The lead's list when the player's model kind is 0, else the rival's (also
// without a character work).
KwTexList* SpeedLeadOrRivalList(int player);

// ---- Effect work and tasks ------------------------------------------------------------------

struct SpeedEffWork {
    std::uint8_t mode;
    std::uint8_t player;
    std::int16_t counter;
    KwVector point;          // the fire sprite's velocity
    KwVector position;       // the fire sprite's position
    KwObject* model;         // the ball model, or the dash trail's copy
    KwTexList window;        // one texture of the list
    float scale;
    std::int32_t life;       // the Vorra burst's
};
static_assert(offsetof(SpeedEffWork, player) == offsetof(EffectTaskWork, player) &&
                  offsetof(SpeedEffWork, counter) == offsetof(EffectTaskWork, bytes),
              "the effect work begins with the face's head");

inline SpeedEffWork* SpeedEffOf(Task* task) {
    return task ? reinterpret_cast<SpeedEffWork*>(task->auxWork) : nullptr;
}
// The drift of the fire sprites and the glove sparkles: growing a little,
// moving on, slowing down.
inline void SpeedDrift(SpeedEffWork* e) {
    e->scale *= 1.015f;
    e->position = EffAdd(e->position, e->point);
    e->point = EffScale(e->point, 0.95f);
}
// A level-3 task "exec" with an effect work; null (nothing left) on failure.
Task* SpeedEffTaskCreate(TaskFunc exec);
// A level-3 task "exec" with a TaskWork and a block of `bytes`; null on failure.
Task* SpeedEffTaskCreateLong(TaskFunc exec, std::size_t bytes);

// ---- Player values --------------------------------------------------------------------------

CharacterWork* SpeedCharacter(int player);
// Body point 4 for the walkers (character ids 6 and 7), else body point 6.
KwVector SpeedEffectPoint(int player);
// The centre of the player's body collision shape (its position without one).
KwVector SpeedBodyCentre(int player);
KwVector SpeedPlayerPosition(int player);
KwVector SpeedPlayerVelocity(int player);
// The player model table's model (null when empty).
KwObject* SpeedModel(int n);
// The chunk draw of a model tree in the current texture list.
void SpeedDrawModel(KwObject* model);
// A one-frame sprite record over the whole of texture `entry` of the list.
void SpeedSpriteDraw(KwTexList* list, int entry, const KwVector& at, float scaleX, float scaleY, Angle roll,
                     std::uint32_t flags);

// ---- The units' hook fillers and the execs tests find the tasks by ---------------------------

void SpeedListsConnect();
void BallEffectsConnect();
void ChargeEffectsConnect();
void MizuikiConnect();
void GloveSparkleConnect();

void BallAfterimageExec(Task* task);
void BallFlashShortExec(Task* task);
void BallFlashLongExec(Task* task);
void BallBurstExec(Task* task);
void DashTrailExec(Task* task);
void FireSpriteExec(Task* task);
void GloveSparkleExec(Task* task);
// The dash texture (1 .. 23) a trail shows at counter k in its mode.
int DashTrailTexture(int mode, int k);
