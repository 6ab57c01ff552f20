#pragma once
// The common stage objects that most stages place from their set files: the
// springs, the dash panel, the big jump pad and the three-axis spring, the item
// boxes with their item table, the item icons and the item panel, the explosion
// blasts, the object particles, the ring lines and circles, the save point, the
// goal ring, and the drive items that defeated enemies drop.
//
// Each placed object's exec is also its placement init (mode 0 builds it). A
// stage start installs ItemPanelAdd in slot 2 and ExplosionBlastHook in slot 5
// of the stage hook table (StageObjectHooksInstall) and removes them at its end.
// Main thread only.
#include "src/Text/MsgerText.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"

#include <cstdint>

struct Task;
struct KwTexList;
struct ParticleKind;

// ---- Springs -----------------------------------------------------------------------------------
// "SPRA" sets the player's velocity along the spring's up axis; "SPRB" launches
// with a control lock (scale x frames) and turns the player to its angles.
void SpringExec(Task* task);
void SpringBExec(Task* task);
void SpringLaunch(Task* task, bool locked);
void SpringDisplay(Task* task);
void SpringBDisplay(Task* task);
// What a spring keeps besides its TaskWork.
struct SpringWork {
    float compression;  // 0 at rest, negative while wobbling, 0.1 right after a touch
    float phase;        // wobble phase in degrees
    float step;         // wobble step in degrees per frame
    float amplitude;
};
SpringWork* SpringWorkOf(Task* task);

// ---- Dash panel, big jump pad, three-axis spring -------------------------------------------------
void DashPanelExec(Task* task);
void DashPanelDisplay(Task* task);
void DashPanelDestruct(Task* task);
// Frames of cool-down left on a dash panel.
std::int32_t DashPanelCooldown(Task* task);
// The lock time of a dash panel's scale y (0 or less means 60) and of a big
// jump pad's (negative: a plain knock-back locked for the absolute value).
std::int32_t DashPanelLockTime(float scaleY);
std::int32_t JumpPadLockTime(float scaleY);
void BigJumpExec(Task* task);
void BigJumpDisplay(Task* task);
void BigJumpDestruct(Task* task);
void ThreeSpringExec(Task* task);
void ThreeSpringDisplay(Task* task);
void ThreeSpringDestruct(Task* task);
struct JumpPadWork {
    std::uint8_t cooldown[2];  // per player
    float headVelocity;        // three-axis spring only
    float headOffset;
};
JumpPadWork* JumpPadWorkOf(Task* task);

// ---- Item icons ----------------------------------------------------------------------------------
inline constexpr int ItemIconCount = 19;
// The icons' texture list (19 textures "itemp_*"), loaded by name on first use.
KwTexList* ItemIconTexList();
// The texture an item kind shows on a screen whose player has the model kind
// (-1: no character): kinds 0..9 their own, 10 the extra life of the model
// kind; a model kind outside the list shows "itemp_1up"; -1 for a kind
// outside 0..10.
std::int32_t ItemIconTexture(std::int32_t kind, std::int32_t modelKind);
std::int32_t ItemPanelIconDraw(std::int32_t kind, const KwVector* position, Angle yaw, float scale);
std::int32_t ItemPanelIconDraw2D(std::int32_t kind, const KwVector* screen, float size);

// ---- Item panel ----------------------------------------------------------------------------------
inline constexpr int ItemPanelCapacity = 20;
struct ItemPanelEntry {
    std::int32_t code;
    float x;
    float size;
};
struct ItemPanelQueue {
    std::uint32_t spare;
    std::int32_t count;
    std::uint32_t holdTimer;
    ItemPanelEntry entries[ItemPanelCapacity];
};
extern Task* ItemPanelTasks[2];
void ItemPanelAdd(int player, int code);
Task* ItemPanelCreate();
void itemBoxManager(Task* task);
void ItemPanelDisplay(Task* task);
void ItemPanelDestruct(Task* task);
ItemPanelQueue* ItemPanelQueueOf(Task* task);

// ---- Explosion blasts -----------------------------------------------------------------------------
struct ExplosionBlast {
    KwVector centre;
    float radius;
    float finalRadius;
    ExplosionBlast* next;
};
extern Task* ExplosionBlastManager;
ExplosionBlast* ExplosionBlastAdd(const KwVector* centre, float finalRadius);
void ExplosionBlastHook(const KwVector* position);
std::int32_t ExplosionBlastTest(const KwVector* position);
void ExpManExec(Task* task);
void ExplosionBlastDisplay(Task* task);
void ExplosionBlastDestruct(Task* task);
ExplosionBlast* ExplosionBlastList();

// ---- Object particles ----------------------------------------------------------------------------
extern ParticleKind ThrustKind, ThrustFastKind, ThrustBigKind;
extern ParticleKind SnowKind, SnowSmallKind, SnowTintedKind, BreathKind;
extern ParticleKind SplashSprayKind, SplashDropKind;
// The plain exhaust and the small snow puff give back the particle (null when
// none could be had), so a caller may set its colour.
Particle* ThrustPtclCreate(const KwVector* position, const KwVector* velocity, float size);
void ThrustPtclCreateFast(const KwVector* position, const KwVector* velocity, float size, float floor);
void ThrustPtclCreateBig(const KwVector* position, const KwVector* velocity, float size, float floor);
// The big slow exhaust with its floor height, given back (null when none could
// be had) so that a launch may tint its smoke.
Particle* ThrustPtclCreateEx(const KwVector* position, const KwVector* velocity, float size, float floor);
void SnowPtclCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* SnowPtclCreateSmall(const KwVector* position, const KwVector* velocity, float size);
void SnowPtclCreateTinted(const KwVector* position, const KwVector* velocity, float size, float depthOffset);
void BreathPtclCreate(const KwVector* position, const KwVector* velocity, float size);
void SplashSprayCreate(const KwVector* position, const KwVector* velocity, float size);
void SplashDropCreate(const KwVector* position, const KwVector* velocity, float size);
// The breath task of the cold stage, one per player.
extern Task* WhiteBreathTable[2];
void WhiteBreathExec(Task* task);
void WhiteBreathDestruct(Task* task);
Task* WhiteBreathCreate(int player);

// ---- Item boxes ----------------------------------------------------------------------------------
using ItemEffect = void (*)(Task* box, int player);
struct ItemRow {
    std::uint32_t code;
    ItemEffect effect;
};
inline constexpr int ItemKindCount = 11;
extern const ItemRow ItemTable[ItemKindCount];
extern const ItemRow ItemTableAir[ItemKindCount];
// The item kind of a box's scale x: truncated, below 0 counts as 0, above 10 as 10.
std::int32_t ItemKindOfScale(float scaleX);
void ItemBoxExec(Task* task);
void ItemBox2BExec(Task* task);
void ItemBoxAirExec(Task* task);
void ItemGiveToPlayer(std::uint32_t code, int player);
// The item kind a box holds now (after the extra-life-only-once rule).
std::int32_t ItemBoxKind(Task* task);

// ---- Drive items ---------------------------------------------------------------------------------
Task* VorraDriveCreate(const KwVector* position);
void VorraDrive(Task* task);
void VorraDriveExec(Task* task);
void VorraDriveDisplay(Task* task);
void VorraDriveDestructor(Task* task);
float VorraDriveGroundHeight(const KwVector* point);
// Draws the drive model of a kind (0..3, others wrap) at the current matrix.
void VorraDriveModelDraw(int kind);

// ---- Ring lines and circles ----------------------------------------------------------------------
struct RingGroupWork {
    RingGroupSlot slots[8];
    KwVector positions[8];
};
void RingLineInit(Task* task);
void RingCircleInit(Task* task);
void RingGroupExec(Task* task);
void RingGroupDestruct(Task* task);
RingGroupWork* RingGroupWorkOf(Task* task);

// ---- Save point ----------------------------------------------------------------------------------
struct SavePointRecord {
    Angle headTilt;
    Angle headSpin;
    Angle headRollOffset;
    std::int32_t tiltSpeed;
    std::int32_t spinSpeed;
    Task* post1;
    Task* post2;
    float lampFrame;
    std::int32_t displayTimer[2];
    std::int16_t minutes[2];
    std::int16_t seconds[2];
};
void SavePointExec(Task* task);
void SavePointDisplay(Task* task);
void SavePointTimeDisplay(Task* task);
void SavePointDestruct(Task* task);
SavePointRecord* SavePointRecordOf(Task* task);
// The item code of the ring bonus for a ring count (-1: none); `barrier` when
// the player already wears a barrier.
std::int32_t SavePointBonusCode(int rings, bool barrier);
// Whether the time of passing shows in this frame of its display timer.
bool SavePointTimeShown(std::int32_t timer);

// ---- Goal ring -----------------------------------------------------------------------------------
void GoalRingInit(Task* task);
void GoalRingExec(Task* task);
void GoalRingDisplay(Task* task);
void GoalRingSortedDisplay(Task* task);
void GoalRingDestruct(Task* task);
// The kind of a goal's rotation x (mod 3, never negative).
std::int32_t GoalRingKind(std::int32_t rotationX);
// Whether touching a goal of the kind in the mission ends the stage by the
// goal end (true) or clears it (false).
bool GoalRingEndsByGoalEnd(int mission, std::int32_t kind);

// ---- Stage start and end ---------------------------------------------------------------------------
// Slot 2 (item panel) and slot 5 (blast) of the stage hook table.
void StageObjectHooksInstall();
void StageObjectHooksRemove();
// The stand-in models of the springs, boxes, panel, pads, save point and goal,
// built once as program data.
void StageObjectModelsBuild();

// ---- Services of other subsystems these objects call -----------------------------------------------
// The guide messenger's talk requests, MsgerEvent (1 spring, 2 goal, 3 save
// point), are in src/Text/MsgerText.h.
