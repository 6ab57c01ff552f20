#pragma once
// Stage 04, Brumel: a foggy forest in the rain, played alone and by two. Rain
// falls around each player's eye; rolling, swinging and bungee vines fling the
// runners across the clearings; lifts, a burning torch, a waterfall, fallen
// trees, gates and plants fill the forest. The vines and lifts share stage
// 03's code where the two forests' vines differ only in their numbers.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwGcModel;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord BrumelRecord;
// Registers "stg04" with the module table (from the built-in module list).
void BrumelRegister();
void BrumelSelect();
void BrumelInit();
void BrumelFree();
// The per-frame hook: the rain's sound, requested again for ten frames each update.
std::int32_t BrumelRainSound();
// The owner key of the rain's sound.
const void* BrumelRainSoundOwner();

inline constexpr int BrumelObjectRows = 83;
extern const ObjectList BrumelObjectList;

inline constexpr int BrumelBlockRows = 14;
inline constexpr LandColourRow BrumelBlockColours[BrumelBlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFF0000FFu, 0x618u},  {0xFFFFFF00u, 0xC2u},  {0xFF007D00u, 0xC10u},
    {0xFFFF0000u, 0x186u},      {0xFF7D007Du, 0x860u},  {0xFFFF00FFu, 0x10Cu}, {0xFF7D0000u, 0x1800u},
    {0xFF00FFFFu, 0x300u},      {0xFF007D7Du, 0x1080u}, {0xFFFF7D00u, 0x208u}, {0xFF00FF00u, 0x3020u},
    {0xFF00007Du, 0x430u},      {0xFFFFFFFFu, 0xCu}};
inline constexpr KwVector BrumelBlockOrigin = {-1400.0f, 0.0f, 6881.082f};
inline constexpr KwVector BrumelBlockCell = {31.683168f, 0.0f, 31.66227f};

inline constexpr const char* BrumelMusic = "b_rumel.adx";
inline constexpr const char* BrumelBattleMusic = "btl_bu.adx";
// Two-player play: the music starts at this frame of the start pose's step kind 1.
inline constexpr std::int32_t BrumelMusicStepKind = 1;
inline constexpr std::int32_t BrumelMusicStepFrame = 10;

// The six player motions the vines use (62 nodes each).
inline constexpr int BrumelMotionCount = 6;
inline constexpr std::int16_t BrumelMotionSlots[BrumelMotionCount] = {185, 186, 187, 188, 189, 86};
void BrumelMotionsRegister();
void BrumelMotionsUnregister();

extern const SeTable BrumelSeTable;
inline constexpr int BrumelRainSe = 5;

// The rain tasks of players 1 and 2 (cleared by their destructor and by the end).
extern Task* BrumelRainTasks[2];
// The object-light manager the torch feeds.
extern Task* BrumelObjLightTask;

// ---- The background: sky, inner background and the rain curtain -----------------------------------

// In the low area (camera x above 6530.394 and y below -1827) both layers sink by 1317.
inline constexpr float BrumelLowAreaX = 6530.394f;
inline constexpr float BrumelLowAreaY = -1827.0f;
inline constexpr float BrumelLowDrop = -1317.0f;
bool BrumelLowArea(float x, float y);
void BrumelBgExec(Task* task);
void BrumelBgDisplay(Task* task);
void BrumelBgDisplaySorted(Task* task);
// The rain curtain's frame (0..9) for a global frame count: one every second frame.
int BrumelCurtainFrame(std::uint32_t frame);

// ---- The rain (AmeExec) --------------------------------------------------------------------------

inline constexpr float AmeRadius = 200.0f;
inline constexpr int AmeBatches = 5;
inline constexpr int AmeDropsAlone = 3000;
inline constexpr int AmeDropsShared = 300;
struct AmeDropBuffer {
    KwVector* drops;        // AmeBatches x perBatch drops, relative to the eye point
    std::int32_t perBatch;
    Task** owner;           // the module's global holding the task, or null
};
Task* AmeCreate(int player, int count, Task** owner);
void AmeExec(Task* task);
void AmeDisplay(Task* task);
void AmeDestructor(Task* task);
AmeDropBuffer* AmeBufferOf(const Task* task);
// One update of the drops for an eye displacement d (previous eye - new eye):
// outside a time stop the base fall 3.0 and the batch's 0.5 x b join it; an eye
// jump above 100 moves nothing.
void AmeMoveDrops(AmeDropBuffer* buffer, KwVector d, bool timeStop);
// The streak's half height for a camera pitch: |cos(pitch) x 2.3| + 0.05.
float AmeStreakHalfHeight(Angle pitch);
inline constexpr float AmeStreakHalfWidth = 0.05f;

// ---- The vines -----------------------------------------------------------------------------------

// The rolling vine (ROLTUTA): stage 03's rolling vine work, its own 8-node chain.
void BrumelRollVine(Task* task);
// The launch bonus: 0.1 x the placement's rotation z read as a byte-swapped float's short.
float BrumelRollLaunchBonus(std::int32_t rotationZ);
// The creak's owner key for a carrying count (from 30 on): the restart number
// (count - 30) / 120 picks one of the vine's own keys, so each restart is a new sound.
inline constexpr std::int32_t BrumelCreakLimit = 600;
const void* BrumelCreakOwner(const RolVineWork* v, std::int32_t count);

// The swinging vines: YOKOTUTA (sideways arm, 408.5 long) and TATETUTA
// (hanging arm, 206.5 long).
struct SwingVineWork {
    KwVector grab;
    KwVector rest;
    std::int32_t swing;
    std::int32_t state;
    float speed;
    float reach;
    std::int32_t armAngle;
    std::int32_t tipAngleX, tipAngleZ;  // the hanging arm's
    VineLatch latch;
};
void YOKOTUTA(Task* task);
void TATETUTA(Task* task);
SwingVineWork* SwingVineWorkOf(const Task* task);
// The gain of a frame of carrying: |scale z|, times 0.3 (sideways) or 0.2 (hanging)
// while the swing is at most 15 degrees.
float SwingVineGain(bool hanging, float scaleZ, std::int32_t swing);
// The launch speed: |scale z| / 180 x arm length x 3.0 + scale y.
float SwingVineLaunchSpeed(bool hanging, float scaleZ, float scaleY);
inline constexpr std::int32_t SwingVineRelease = 0x471C;  // 100 degrees

// The bungee vine (BANGIETUTA): stage 03's bungee work, its own rules.
void BrumelBungeeVine(Task* task);
inline constexpr float BrumelBungeeLength = 2600.0f;
inline constexpr std::int32_t BrumelBungeeReady = 120;
// Whether a carried rider lets go: the button at v <= 0.6, or after two bottom
// hits while going down or slack.
bool BrumelBungeeReleases(float v, bool buttonHeld, float slack, std::int32_t hits);
// The launch vector: RotY(heading) applied to (rotation z x 0.1, |v| + scale y, 0).
KwVector BrumelBungeeLaunch(std::int32_t heading, std::int32_t rotationZ, float v, float scaleY);

// ---- Props, lifts and decorations ------------------------------------------------------------------

int BrumelJpType(float scaleX);
int BrumelJo2Type(float scaleX);
void BrumelJP(Task* task);
void BrumelJP_FAR(Task* task);
void BrumelJO(Task* task);
void BrumelJO_FAR(Task* task);
void JO2(Task* task);
void JO2_FAR(Task* task);
void SLGATE(Task* task);
// The lifts: stage 03's lifts, still without a phase step.
void BrumelOLVRANU(Task* task);
void BrumelOLVRANUK(Task* task);
void BrumelBOXOLVRANU(Task* task);
void RUSMATU(Task* task);
void TAKI(Task* task);
void BrumelPIC(Task* task);
// The torch's light record and flame height.
inline constexpr float RusmatuLightRange = 50.0f;
inline constexpr float RusmatuFlameHeight = 56.8f;
// The waterfall's V offset for a scroll speed and frame count.
std::int16_t TakiScroll(float scaleX, std::uint32_t frame);

// ---- The stage's models (data of the program) -------------------------------------------------

KwModel* BrumelSkyModel();
KwModel* BrumelInnerModel();
KwObject* BrumelCurtainTree();
// The vine chains: 8 nodes (rolling) and 23 (bungee).
const KwObject* BrumelVineChain(int nodes);
enum BrumelModelId : int {
    BmJo0, BmJo1, BmJo2, BmSlgate, BmTorch, BmTaki, BmRock, BmYokoAnchor, BmYokoArm, BmYokoEnd,
    BmTateAnchor, BmTateArm, BmTateEnd,
    BmJp0,  // 16 plant types follow
    BmModelCount = BmJp0 + 16
};
KwGcModel* BrumelModel(int id);
// Land templates: JO2 0..2, the gate.
enum BrumelLandId : int { BmLandJo0 = 0, BmLandSlgate = 3, BmLandCount = 4 };
const KwObject* BrumelLand(int id);
KwObject* BrumelFallZone(int i);
// The stage's 48 object textures in the order of "objtex_stg04": the rain
// drop, the torch's sixteen flame frames, then the foliage and vines, which
// hold stage 03's object textures by their names (stage 03's objects placed
// here link their list to this archive) and the waterfall's and the swinging
// vines' own.
inline constexpr int BrumelObjectTextureCount = 48;
inline constexpr int BrumelFoliageFirst = 17;
inline constexpr const char* BrumelFoliageOwnNames[BrumelObjectTextureCount - BrumelFoliageFirst - TolveryObjectTextureCount] = {
    "miu128_bu001", "tolvery128_11", "tolvery128_13", "tolvery128_5", "tolvery256_6", "bu_obj29", "bu_obj30"};
TexList* BrumelTexListEntry();
KwTexList* BrumelTexList();
KwTexList* BrumelRainTexList();
KwTexList* BrumelTorchTexList();
// The object texture-list groups: the effects', the rings' and the named lists
// of the objects placed here (stage 03's object list among them), linked by
// name to every archive the stage loads.
TexList* const* const* BrumelObjectTexGroups();
