#pragma once
// The shared effects of the object framework, for stage modules, objects,
// enemies and bosses: explosion, smoke and dust puffs with their multi
// spawners and the ground-effect tasks, sparks and flames, the explosion flash
// and fire sphere, 3D fragments, splashes and ripples, the earth shake, the
// warp-hole swirl, footsteps and force fields.
//
// Spawners take one particle from the particle core (ParticleCoreCreate must
// have run) and return it, or null when none could be had: the effect then
// silently does not happen. Main thread only.
#include "src/OBJECT/ObjectFramework.h"

#include <cstdint>

struct KwModel;
struct KwTexList;

// ---- Explosion, smoke and dust puffs ----------------------------------------------------------

// Set by stage modules that light up their surroundings for a blast (position,
// velocity, size, 0.0); the bomb spawners and the explosion flash call it.
extern void (*LightBombHook)(const KwVector* position, const KwVector* velocity, float size, float unused);

// The texture lists of the puffs: twelve "bomb03".."bomb14", eight "dust01"..
// "dust08", and "tsuchi_yama". The stage's texture loading sets them.
extern KwTexList* BombTexList;
extern KwTexList* DustTexList;
extern KwTexList* TsuchiTexList;

Particle* BombPtclCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* BombPtclCreateDepth(const KwVector* position, const KwVector* velocity, float size, float depthOffset);
Particle* BombPtclCreateFast(const KwVector* position, const KwVector* velocity, float size, float depthOffset);
// One quick burst puff with a random roll (the guard robots' missile launch).
Particle* BurstParticleCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreateFast(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreateBrown(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreateDark(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreateLight(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclCreateDepth(const KwVector* position, const KwVector* velocity, float size, float depthOffset);
Particle* DustPtclCreateGravity(const KwVector* position, const KwVector* velocity, float size, float depthOffset);
Particle* DustPtclPuff(const KwVector* position, const KwVector* velocity, float size);
Particle* DustPtclSink(const KwVector* position, const KwVector* velocity, float size);
// Also the dust slot of the stage hook table.
Particle* TsuchiPtclCreate(const KwVector* position, const KwVector* velocity, float size);
// One of the light puffs (A) or the heavy ones (B), chosen at random.
Particle* PtclCreateRandomA(const KwVector* position, const KwVector* velocity, float size);
Particle* PtclCreateRandomB(const KwVector* position, const KwVector* velocity, float size);

// Puffs along a rectangle's outline (angles: three Angle values).
void DustPtclBoxRing(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                     float density, float speed);
void DustPtclBoxRingBrown(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                          float density, float speed);
void DustPtclBoxRingFast(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                         float density, float speed);
// One puff thrown in a random direction.
void DustPtclBurstSlow(const KwVector* position, float distance, float speed, float size);
void DustPtclBurst(const KwVector* position, float distance, float speed, float size);
// Puffs in a circle; the turns of the running angle add up from puff to puff.
// A count below 1 makes nothing.
void DustPtclCircle6(const KwVector* centre, float radius, float size);
void DustPtclCircle(const KwVector* centre, float radius, float size, int count);
void DustPtclRingBrown(int count, const KwVector* centre, const KwVector* baseVelocity, float radius, float size);
void DustPtclRingDark(int count, const KwVector* centre, const KwVector* baseVelocity, float radius, float size);
void DustPtclSinkRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count);
void DustPtclPuffRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count);

// The per-player ground-effect tasks of some stages: mud, sand and landing
// dust (one per player; a second create returns null; each ends with its
// player), kept in the per-player slot tables.
extern Task* MuddyTasks[8];
extern Task* SandyTasks[8];
extern Task* SmokeTasks[8];
Task* MuddyCreate(int player);
Task* SandyCreate(int player);
Task* SmokeCreate(int player);
void MuddyExec(Task* task);
void SandyExec(Task* task);
void SmokeExec(Task* task);
// The smoke of a damaged walker: its task starts short smoke generators the
// more often the lower the walker's health; none at full health.
extern Task* BrokenDownSmokeTasks[8];
Task* BrokenDownSmokeCreate(int player);
void BrokenDownSmokeExec(Task* task);
Task* BlackSmokeGeneratorCreate(int player);
void BlackSmokeGeneratorExec(Task* task);

// ---- Sparks and flames --------------------------------------------------------------------------

inline constexpr int SparkPoolSize = 255;
inline constexpr int SparkLiveMost = 254;
extern KwTexList* FlameTexList;   // "flame01".."flame10"
extern KwTexList* SpSparkTexList; // "p_exp"

void LnSparkCreate(const KwVector* position, const KwVector* baseVelocity, float spread, float floorHeight);
void SpSparkCreate(const KwVector* position, const KwVector* baseVelocity, float spread, float floorHeight);
Particle* FlamePtclCreate(const KwVector* position, const KwVector* velocity, float size);
void LnSparkExec(Task* task);
void SpSparkExec(Task* task);
// What a test or a draw reads of the two rings: live sparks from the oldest.
struct SparkView {
    int live;
    int oldest;
};
SparkView LnSparkState();
SparkView SpSparkState();
// Spark i of the live ones (0 = the oldest): head and velocity; false past the end.
bool LnSparkAt(int i, KwVector* head, KwVector* tail, KwVector* velocity);
bool SpSparkAt(int i, KwVector trail[6], KwVector* velocity);

// ---- Explosion flash and fire sphere ------------------------------------------------------------

extern KwTexList* FlashTexList;  // "exp01".."exp08"
extern KwTexList* FireSphereTexList;  // "bombfire"
void FlashManagerCreate3(float x, float y, float z, float size);
void FlashManagerCreate(float x, float y, float z, float size, int sparksPerUpdate);
// The flash slot of the stage hook table.
void FlashManagerCreateEx(float x, float y, float z, float size, int sparksPerUpdate, float depthOffset);
void FlashManager(Task* task);
// The fire-sphere slot: draws at the current matrix, scaled to the radius, t 0..1.
void BombFireSphereDraw(float radius, float t);
// The built-in fire sphere (bounding radius 10.601146 between draws).
KwModel* BombFireSphereModel();

// ---- Splashes and ripples ----------------------------------------------------------------------

extern KwTexList* SplashDropletTexList;  // "splash_a01".."splash_a08"
extern KwTexList* SplashTexList;         // "pasha01", "pasha03", "water01".."water08"
// The colour every splash droplet gets when spawned (set for the stage).
extern std::uint32_t SplashColour;
void SplashColourForStage(int stage);
// The per-player splash task of the water stages (sets the splash colour).
extern Task* SplashTasks[8];
Task* SplashCreate(int player);
void SplashExec(Task* task);
Particle* SplashPtclCreate(const KwVector* position, const KwVector* velocity, float size);
Particle* WaterDropCreate(const KwVector* position, const KwVector* velocity, float size);
// A jittered ring of droplets; a count below 1 makes nothing.
void SplashRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count);
// The splash slot of the stage hook table: a column (size above 0) and, for a
// strength above 0, int(size x 16) drops and three ripples through the ripple slot.
void SplashEffect(const KwVector* position, const Angle* angles, float size, float strength);
// The water-ripple slot: parameters (growth, unused, largest scale) or null
// for 0.025 and 1.0.
void ObjectWaterrippleCreate(const KwVector* position, const KwVector* parameters, float scale);
// What a test reads of a column and a ripple.
float SplashColumnHeight(Task* task);
float WaterRippleAlpha(Task* task);

// ---- Earth shake ---------------------------------------------------------------------------------

// The manager task that hands the summed offsets to the cameras, or null.
extern Task* EarthShakeManager;
// A source at the position (copied): a damped spring that shakes every screen
// whose camera is closer than the radius. The task, or null.
Task* EsShakeRadCreate(const KwVector* position, float radius, float strength);
void EsShakeRad(Task* task);
// Adds an offset to screen 0's sum (screen 0) or screen 1's (any other).
void EarthShakeAdd(int screen, const KwVector* offset);
void EarthShakeManExec(Task* task);
void EarthShakeManDestruct(Task* task);

// ---- Force fields ---------------------------------------------------------------------------------

struct ForceFieldResult {
    std::uint32_t flags;   // 1 direction, 2 push, 4 a push's extra mark, 8 a destroying field
    KwVector direction;    // unit length when bit 0 is set (and it is longer than 0.0001)
    KwVector push;         // the last pushing source's velocity
};
using ForceFieldFunc = void (*)(Task* source, const KwVector* point, ForceFieldResult* result);
// A source registers itself: ForceFieldAdd puts it at the list's front with
// its function (once); its destructor calls ForceFieldRemove.
void ForceFieldAdd(Task* source, ForceFieldFunc function);
void ForceFieldRemove(Task* source);
void ForceFieldSum(const KwVector* point, ForceFieldResult* result);

// Footsteps of player p, as a child of the parent (or a free task): the first
// and second foot's sounds, each played when that foot is planted more than
// the body radius from where it last sounded. Null without the player.
Task* ObjectAsiotoCreate(int player, Task* parent, std::int32_t firstSound, std::int32_t secondSound);
void ObjectAsiotoExec(Task* task);

// ---- 3D fragments ---------------------------------------------------------------------------------

// Fragment flags.
inline constexpr std::uint32_t EfCrashAxisMask = 0x7;
inline constexpr std::uint32_t EfCrashDust = 0x10;
inline constexpr std::uint32_t EfCrashPuffOnFloor = 0x20;
inline constexpr std::uint32_t EfCrashVanishOnFloor = 0x40;
inline constexpr std::uint32_t EfCrashNoSpinX = 0x80;
inline constexpr std::uint32_t EfCrashNoSpinY = 0x100;
inline constexpr std::uint32_t EfCrashNoSpinZ = 0x200;
inline constexpr std::uint32_t EfCrashLargeDust = 0x400;
inline constexpr std::uint32_t EfCrashNoBounce = 0x800;
inline constexpr std::uint32_t EfCrashWorldParts = 0x1000;
inline constexpr std::uint32_t EfCrashTintFade = 0x2000;
inline constexpr std::uint32_t EfCrashFollowGravity = 0x4000;
inline constexpr std::uint32_t EfCrashGcModel = 0x8000;
inline constexpr std::uint32_t EfCrashForceFields = 0x20000;
inline constexpr std::uint32_t EfCrashNoGravity = 0x40000;
inline constexpr std::uint32_t EfCrashLight3 = 0x80000;
inline constexpr std::uint32_t EfCrashTimeStop = 0x80000000u;

// One piece of an object's model in a part list, relative to the object.
struct EfCrash3DPart {
    KwTexList* texList;
    void* modelPointer;     // a KwModel, or a KwGcModel with EfCrashGcModel
    KwVector position;
    Angle angles[3];
    KwModel* model() const { return static_cast<KwModel*>(modelPointer); }
    KwGcModel* gcModel() const { return static_cast<KwGcModel*>(modelPointer); }
};

struct EfCrash3DFragment {
    KwVector position;
    KwVector velocity;
    KwAngles angles;
    KwVector spin;          // whole degrees per update about x, y, z
    KwTexList* texList;
    KwModel* model;
    KwGcModel* gcModel;
    float floor;
    std::int32_t life;      // updates before the fade starts
    std::uint32_t flags;
    float fade;             // 1 opaque .. 0 removed
    EfCrash3DFragment* next;
};
// How fragments fly: the damping of their velocity and spin, the gravity, and the
// life (updates before the fade) of base + r x spread. Stages set their own at
// their start; it stays until another changes it.
struct EfCrashTuning {
    float damping;
    float gravity;
    std::int32_t life;
    float spread;
};
inline constexpr EfCrashTuning EfCrashDefaultTuning = {0.989f, 0.089f, 160, 55.0f};
extern EfCrashTuning EfCrash3DTuning;
// The live fragments (newest first) and their manager task, or null.
extern EfCrash3DFragment* EfCrash3DList;
extern Task* EfCrash3DManager;
int EfCrash3DCount();

void EfCrash3DObject(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count, float speed,
                     float spread, float floor, const KwVector* baseVelocity, std::uint32_t flags);
void EfCrash3DObjectSpinBySize(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count,
                               float speed, float spread, float floor, const KwVector* baseVelocity,
                               std::uint32_t flags, float divisor);
void EfCrash3DObjectEx(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count, float speed,
                       float spread, float floor, const KwVector* baseVelocity, std::uint32_t flags, float divisor);
// One model thrown from near the position: mode 0 turned at random, mode 1 in right angles.
void EfCrash3DPiece(const KwVector* position, int mode, const KwVector* scale, Angle yAngle, float speed, float floor,
                    void* model, KwTexList* texList, std::uint32_t flags);
// One model thrown at exactly the pose and velocity; spins (three whole
// degrees per update) or null for small random ones.
void EfCrash3DModelPiece(const KwVector* position, const Angle* angles, float floor, const KwVector* velocity,
                         const std::int32_t* spins, void* model, KwTexList* texList, std::uint32_t flags);
void EfCrash3DExec(Task* task);

// ---- Warp-hole swirl ------------------------------------------------------------------------------

inline constexpr int WpHolePointCount = 254;
extern KwTexList* WpHolePointTexList;   // "sikake_37_32"
extern KwTexList* WpHoleCentreTexList;  // "sikake_33_128"
// The first force-field source, or null.
extern Task* ForceFieldHead;
struct WpHoleSwirl {
    KwVector* points;         // relative to the centre
    std::uint16_t* timers;
    std::int32_t count;
    Task** ownerSlot;
    float outerRadius;        // the owner may change these three at any time
    float pointSize;
    float strength;           // 0 .. 1: the centre sprites above 0.01
};
// direction 0: the points fall inward; nonzero: they stream outward. The task
// or null (also when out of range: it then ends at its next update).
Task* WpHoleCreate(int direction, const KwVector* position, float outerRadius, float pointSize, Task** ownerSlot);
WpHoleSwirl* WpHoleSwirlOf(Task* task);
void WpHoleExec(Task* task);
void WpHoleDisplay(Task* task);
void WpHoleDestruct(Task* task);
// Places one point (flags bit 0 outward, bit 1 anywhere from the centre out).
void WpHolePointSpawn(KwVector* point, std::uint16_t* timer, float outerRadius, int flags);
Particle* WpHolePtclCreate(const KwVector* position, const KwVector* velocity, float size);
std::int32_t WpHolePtclUpdate(ParticleKind* kind, Particle* particle);

// ---- Character effects: shields, invincibility, stars, powder, streaks, gunfire, lines ----------
// The families and the player core start them through CharacterEffects.h
// (CrashStarCreate, NBarrierCreate ...), which reaches the code here once
// CharacterEffectsConnect (part of ObjectFrameworkConnect) has run.
void CharacterEffectsConnect();

// The 39-texture item-effect list (shield, invincibility, prominence, bubbles).
extern KwTexList* ItemEffectTexList;
enum : int {
    ItemTexShield = 0,         // "barria_n01".."barria_n08"
    ItemTexThunder = 8,        // "barria_t01".."barria_t11"
    ItemTexInvincible = 19,    // "muteki01".."muteki08"
    ItemTexInvincibleBall = 27,
    ItemTexBubble = 28,
    ItemTexFlame = 29,
    ItemTexCount = 39,
};
// The shield, thunder shield and invincibility tasks behind NBarrierCreate,
// TBarrierCreate and MutekiCreate.
Task* NBarrierEffectCreate(int slot);
Task* TBarrierEffectCreate(int slot);
Task* MutekiEffectCreate(int slot);
// The prominence: a sparkle at centre + radius in a random direction; a
// child (level 7) of the parent, or a free level-3 task without one.
Task* TProminenceCreate(Task* parent, const KwVector* centre, float radius);
// Where a player's shield sits and how large it is: the head point and 13 x
// its scale for the walker machines, the body point and 6 x for the others.
bool BarrierCentre(int slot, KwVector* centre, float* size);

// The built-in effect models.
enum : int {
    EffectModelShield,
    EffectModelThunderShield,
    EffectModelInvincibleBall,
    EffectModelInvincibleSparkle,
    EffectModelFlashQuad,
    EffectModelProminenceQuad,
    EffectModelCrashStar0,
    EffectModelCrashStar1,
    EffectModelKickUp0,
    EffectModelKickUp1,
    EffectModelKickUp2,
    EffectModelGunfire0,
    EffectModelGunfire1,
    EffectModelGunfire2,
    EffectModelSplashColumn,
    EffectModelRipple,
    EffectModelCount,
};
KwGcModel* EffectModel(int which);

// ---- Texture lists --------------------------------------------------------------------------------

// The ripple's one-texture list "watercolumn01".
extern KwTexList* WaterRippleTexList;
// Loads the common effect textures ("efftex_common") and points every effect
// texture list above at its named list, linked to them by texture name (a
// missing archive leaves the lists named but empty: nothing is drawn). The
// release gives the textures back and leaves the lists empty.
void EffectTexLoad();
void EffectTexRelease();
// What a stage's own archive list uses instead: the list to load
// "efftex_common" into (named after the archive's textures, so that the effect
// lists can be linked to it by name), and the effect lists as the object
// texture-list group that the stage's load links and its release empties.
// EffectTexGroup is that one group (it also points the effect texture lists
// above at their lists); ObjectTexGroups the null-ended array of it and the
// rings' group (RingTexGroup), for a stage with no groups of its own.
struct TexList;
extern TexList EffectCommonTexList;
TexList* const* EffectTexGroup();
TexList* const* const* ObjectTexGroups();
// The splash textures of the current stage ("BSPLASHSM" in stage 18,
// "BSPLASHLB1" in stages 34, 37, 38 and 65, "BSPLASH" elsewhere) into the
// splash list; the release gives them back.
void SplashTexLoad();
void SplashTexRelease();
