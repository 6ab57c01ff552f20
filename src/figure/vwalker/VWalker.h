#pragma once
// The walkers: the villain's and the sidekick's walker machines and their two
// two-player variants (the pet's walker and the dark walker). One per-frame
// task serves all four: the common player step, the action machine, the gun,
// lock-on and jet step, the special timers, the movement of the action, the
// motion machine, the body shapes and the frame reset. The display draws the
// walker with its upgrade parts and records the hardpoints (world points and
// axes of the fist, the hip, the guns and the aim) that the next update reads.
//
// The game reaches the loaders through the player face's loader table
// (VWalkerConnect fills character ids 6 and 7); enemies reach the lock-on
// through the enemies' hooks (EnemyHooks), which VWalkerConnect fills with
// WalkerHolderRelease and WalkerBlastKillCount.
#include "src/player/PlayerCore.h"

#include <array>
#include <cstdint>

struct TexList;
struct EnemyWork;

// ---- The family record --------------------------------------------------------------------

struct WalkerWork : CharacterWork {
    std::uint8_t lockOnActive;     // the action button is held and lock-on time remains (cleared each update)
    std::uint8_t fireMarkerNow;    // the next released marker may launch (cleared each update)
    std::uint8_t sightHold;        // the sight stays on the last locked target
    std::uint8_t markersAlive;     // locked or released markers exist (cleared each update)
    std::int8_t shotCooldown;
    std::int16_t actionTimer;      // melee and laser actions
    std::int16_t lockOnTime;       // 360 after every shot
    std::int16_t lockPause;        // updates until the next lock (7 after each)
    std::int16_t lockedCount;      // at most 32
    std::int16_t releasedCount;
    std::int16_t fireInterval;
    std::int16_t jetGauge;         // the sidekick's walker's jet flame, 0..95
    std::int16_t footstepLatch;
    float specialGlow;
    float cannonFrame;             // the villain's laser cannon, 0 = folded away
    float hoverBaseHeight;         // -1,000,000 when the hover gets no lift
    Task* markerList;
    Task* lockedBy;                // another walker's marker on this walker
    KwVector lastLockPoint;
    const KwVector* aimTargetPoint;
    KwVector jetPointLeft, jetPointRight;
    KwVector jetAxisLeft, jetAxisRight;
    Angle gunYaw;
    Angle torsoYaw;
    Angle spinAngle;
    Angle recoilAngle;
    Angle launchAngle;
    KwVector gunSide;
    TexList* sharedTextures;       // "WALKTEX"
    TexList* bodyTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
};

inline WalkerWork* WalkerWorkOf(Task* task) { return static_cast<WalkerWork*>(CharacterWorkOf(task)); }

// Model kinds of the variants.
enum : std::int8_t { WalkerKindRusko = 6, WalkerKindVorbex = 7, WalkerKindLumo = 13, WalkerKindDark = 14 };

// Upgrade bits.
enum : std::uint32_t {
    WalkerRuskoHover = 0x40,
    WalkerRuskoBazooka = 0x80,
    WalkerRuskoBlast = 0x100,
    WalkerVorbexHover = 0x100000,
    WalkerVorbexBazooka = 0x200000,
    WalkerVorbexBlast = 0x400000,
    WalkerVorbexArmour = 0x800000,
};

// The hardpoints in the common head's bodyPoints: the 11 points at their own
// entries, the 13 axes after them (axis k at entry WalkerAxisBase + k).
constexpr int WalkerPointCount = 11;
constexpr int WalkerAxisBase = 11;
constexpr int WalkerAxisCount = 13;
static_assert(WalkerAxisBase + WalkerAxisCount == PlayerBodyPointCount, "points and axes fill bodyPoints");
inline KwVector& WalkerPoint(CharacterWork* cw, int n) { return cw->bodyPoints[n]; }
inline KwVector& WalkerAxis(CharacterWork* cw, int k) { return cw->bodyPoints[WalkerAxisBase + k]; }

// ---- Loaders and the task -----------------------------------------------------------------

namespace vwalker {
// The villain's walker (id 7) and the sidekick's walker (id 6); in two-player
// play the slot's variant flag hands over to the dark walker and the pet walker.
void VorbexWalkerLoad(int slot);
void RuskoWalkerLoad(int slot);
} // namespace vwalker
void LumoWalkerLoad(int slot);
void DarkLumoWalkerLoad(int slot);
// Puts the two walkers into the player face's loader table (ids 6 and 7).
void VWalkerConnect();

// Full health by stage, slot, character and armour.
void WalkerUpgradeParamSet(WalkerWork* ww);
void VorbWalker(Task* task);
void WalkerDestructor(Task* task);

// The four motion-link tables (program data).
constexpr int WalkerLinkRows = 190;
extern const std::array<MotionLinkRow, WalkerLinkRows> VorbexWalkerLinks;
extern const std::array<MotionLinkRow, WalkerLinkRows> RuskoWalkerLinks;
extern const std::array<MotionLinkRow, WalkerLinkRows> LumoWalkerLinks;
extern const std::array<MotionLinkRow, WalkerLinkRows> DarkWalkerLinks;

// The body shapes of the update (step 13 of the task).
void WalkerShapeUpdate(TaskWork* work, WalkerWork* ww);

// ---- Actions, movement, gun, specials ------------------------------------------------------

void WalkerActionCheck(TaskWork* work, VelocityWork* velocity, WalkerWork* ww);
void WalkerMoveStep(TaskWork* work, VelocityWork* velocity, WalkerWork* ww);
void WalkerFootsteps(TaskWork* work, WalkerWork* ww);
// The melee icon's reach test: the other player or an enemy before the fist.
bool WalkerFistReaches(const TaskWork* work, WalkerWork* ww);
// The gun, lock-on and jet step of the update.
void WalkerGunStep(Task* task, TaskWork* work, WalkerWork* ww);
// Updates between shots by model kind.
int WalkerShotCooldown(int modelKind);
// The sidekick's walker's jets while walking (speeds before and after the move) and in the hover.
void WalkerWalkJets(TaskWork* work, WalkerWork* ww, float speedBefore, float speedAfter);
void WalkerHoverJets(TaskWork* work, WalkerWork* ww);
void WalkerOfferSpecials(TaskWork* work, WalkerWork* ww);
// Starts the special of a level (1 burst, 2 wave, 3 laser).
void WalkerSpecialStart(TaskWork* work, VelocityWork* velocity, WalkerWork* ww, int level);
void WalkerLaserAction(TaskWork* work, VelocityWork* velocity, WalkerWork* ww);
void WalkerSpecialTimers(TaskWork* work, WalkerWork* ww);
void VWalker2PSpecialMan(Task* task);
void VWalker2PLaserMan(Task* task);

// ---- Lock-on ---------------------------------------------------------------------------------

// A lock marker's record (in the marker task's fourth work slot); the same
// task is the homing shot and then the blast. While a shot or blast, the
// task's TaskWork holds the position, the flight direction (scale) or the
// radius and final radius (scale x and y), the frames flown (timer) and class 7 for a blast.
struct WalkerMarker {
    Task* prev;
    Task* next;
    std::int8_t owner;
    std::uint8_t counted;
    std::uint8_t released;
    std::uint8_t fired;
    std::int16_t kills;
    std::int16_t frame;
    KwVector targetPoint;
    Task* target;
};
WalkerMarker* WalkerMarkerOf(Task* marker);

void WalkerLockOnScan(WalkerWork* ww);
// The hold step while the action button is held.
void WalkerLockOnHold(WalkerWork* ww);
// The release of every locked marker (the gun step when the button is up).
void WalkerLockOnReleaseAll(WalkerWork* ww);
void WalkerLockOnRelease(int slot, Task* list);
void WalkerMarkerAppend(WalkerWork* ww, Task* marker);
void WalkerMarkerUnlink(WalkerWork* ww, Task* marker);
void WalkerMarkerExec(Task* task);
void WalkerLockedMarkerDestructor(Task* task);
void WalkerReleasedMarkerDestructor(Task* task);
void WalkerHomingShotExec(Task* task);
void WalkerBlastExec(Task* task);
void WalkerTimeSubtractingTask(Task* task);
// The bonus level of n counted locks, and one rung up the ladder.
int WalkerBonusStart(int counted);
int WalkerBonusClimb(int score);
// The segment from a to b, thickened by `radius`, against the box of centre
// and half sizes (the large-target test).
bool WalkerSegmentBoxTest(const KwVector& a, const KwVector& b, float radius, const KwVector& centre,
                          const KwVector& half);

// The enemies' calls: an enemy removed while locked cuts its link (the
// marker forgets its target); a hit by a walker blast counts a kill for the
// blast's marker.
void WalkerHolderRelease(Task* marker);
void WalkerBlastKillCount(TaskWork* enemy);

// ---- Display ---------------------------------------------------------------------------------

void WalkerDisplay(Task* task);
void WalkerSecondPass(Task* task);
void WalkerShadePass(Task* task);
void WalkerGaugePass(Task* task);
void WalkerMarkerDisplay(Task* task);
void WalkerShotDisplay(Task* task);
void WalkerBlastDisplay(Task* task);
// A marker's size by its frame (it snaps in from three times its size), and
// a blast piece's alpha by its radius ratio.
float WalkerMarkerScale(int frame);
int WalkerBlastAlpha(float ratio);
