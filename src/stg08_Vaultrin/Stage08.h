#pragma once
// Stage 08, Vaultrin: a treasure hunt in a guarded vault building of two
// floors (the boundary at y = -210). Three wall switches choose which group of
// safes blinks; a hunter digs a blinking safe open and scores when he walks
// off. Security lasers sweep the halls, containers slide on rails, tanks and
// bomb boxes break, wind lifts carry players up, a fog box darkens the air,
// lamps pulse and money fountains throw banknotes.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwModel;
struct KwTexList;
struct LandTable;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage08Record;
// Registers "stg08" with the module table (from the built-in module list).
void Stage08Register();
void Stage08Select();
void Stage08Start();
void Stage08End();
// The per-frame hook: the fog manager, the group switches, the timed voices
// and the fall-out below the building.
std::int32_t VaultrinHook();

inline constexpr int Stage08ObjectRows = 85;
extern const ObjectList Stage08ObjectList;

inline constexpr const char* Stage08Music = "v_ault.adx";
inline constexpr float VaultrinFloorY = -210.0f;
inline constexpr float VaultrinFallOutY = -1100.0f;
inline constexpr int VaultrinMotionSlot = 86;
inline constexpr std::uint16_t VaultrinMotionNodes = 62;
inline constexpr int VaultrinHuntPathCount = 8;
void VaultrinMotionsRegister();
void VaultrinMotionsUnregister();

// The stage's state: the active safe group (kept between entries), the
// background task (the first "BgExec"), the laser counter.
extern std::int32_t VaultrinActiveGroup;
extern Task* VaultrinBgTask;
extern std::uint32_t VaultrinLaserCounter;

// The radio group of switches 1 to 3 in SwitchTable: the last switch that is
// on and not the active group becomes active; then only the active one shows
// on, and all three are marked changed.
void VaultrinSwitchGroup(std::int32_t& active);
// The voice due at the play clock (minutes, seconds, frames) in one-player
// play, or -1: 2019 at 0:00 frame 10; with the minute gate open, 2020 to 2023
// on the minutes 1 to 4 and 2024 at 4:55.
int VaultrinTimedVoice(int minutes, int seconds, int frames, bool minuteGate);
// Whether a piece at height `pieceY` lies on the other floor than a camera at
// `cameraY`.
bool VaultrinOtherFloor(float cameraY, float pieceY);
// The current screen's camera height (0 without a camera).
float VaultrinCameraY();
// Two-player play: every entry of the table marked for the lower floor (its
// old flags kept, so that the table can be restored) and the queued land's
// light band raised by 50 only; the restore puts both back.
inline constexpr float VaultrinTwoPlayerLightRaise = 50.0f;
void VaultrinLandMarkLowerFloor(LandTable* table);
void VaultrinLandRestore();

// The background task: clear colour, fog record by the fog bit, the safe cards
// when the camera is on the lower floor.
void VaultrinBgExec(Task* task);
void VaultrinBgDisplay(Task* task);
void VaultrinBgDestruct(Task* task);
inline constexpr std::uint8_t VaultrinFogBit = 0x01;
extern FogFile VaultrinFogA;
extern FogFile VaultrinFogB;

// ---- The stage's models (data of the program) ---------------------------------------------------

enum VaultrinModelId : int {
    WvSafeBody, WvSafeDial, WvSafeLamp, WvSafeDoorL, WvSafeDoorR, WvSafeGlint,
    WvEmitter, WvBeam, WvCont, WvBlock, WvDobj0, WvDobj1, WvDobj2, WvDobj3, WvDobj4,
    WvTankBody, WvTankLid, WvTankPart, WvBombe, WvBombePart, WvLamp, WvLampGlow, WvFan,
    WvPanel0, WvPanel1, WvPanel2, WvPic,
    WvModelCount
};
KwGcModel* VaultrinModel(VaultrinModelId id);
// The banknote (a chunk model of coloured points, so that its copy can be tinted).
KwModel* VaultrinNoteModel();
enum VaultrinLandId : int { WvLandSafe, WvLandCont, WvLandBlock, WvLandDobj0, WvLandDobj, WvLandCount };
const KwObject* VaultrinLand(VaultrinLandId id);
// The fall-death zone's model: a sheet at y = -700 under the gap between the
// halls (x -500..500, z 500..600).
KwObject* VaultrinFallZone();
inline constexpr float VaultrinFallZoneY = -700.0f;
// The stage's texture list ("objtex_stg08", 41 textures): 0..2 the card colours.
KwTexList* VaultrinTexList();
TexList* VaultrinTexListEntry();
inline constexpr int VaultrinTextureCount = 41;
// The colour tint of a safe colour (0..2) on the drawn models.
std::uint32_t VaultrinSafeColour(int colour);

// ---- Shared helpers of the stage's objects ------------------------------------------------------

bool VaultrinOutOfRange(Task* task);
float VaultrinRandom();
KwVector VaultrinFramePoint(const TaskWork* w, const KwVector& local);
// The land size class of a radius (the four bands of this stage's pieces).
std::uint32_t VaultrinSizeClass(float radius);

// ---- Safes and the card table --------------------------------------------------------------------

void ObjectWvCashbox(Task* task);
inline constexpr int CashboxCardSlots = 120;
struct CashboxCardVertex {
    float x, y, z, u, v;
    std::uint32_t argb;
};
struct CashboxCard {
    std::uint32_t kind;  // 0 free, else colour + 1
    CashboxCardVertex vertices[4];
    std::int32_t key;    // the placement row
};
struct CashboxCardTable {
    CashboxCard cards[CashboxCardSlots];
    std::int32_t count;
};
extern CashboxCardTable VaultrinCards;
void CashboxCardRegister(Task* task);
void CashboxCardUnregister(Task* task);
void CashboxCardDraw();
void CashboxCardTableClear();
// The placement row that keys a card (-1 without a placement status of the table).
std::int32_t CashboxCardKey(const Task* task);
// Group g, variant v and colour c of a safe's rotation x.
int CashboxGroup(std::int32_t rotX);
int CashboxVariant(std::int32_t rotX);
int CashboxColour(std::int32_t rotX);
struct CashboxWork {
    KwObject land;
    bool registered;
    KwVector centre;
    float slide;
    CashboxCardVertex card[4];
};
CashboxWork* CashboxWorkOf(const Task* task);
enum : std::uint8_t { CashboxClosed, CashboxDial, CashboxDoorOut, CashboxSlide, CashboxOpen };

// ---- Lasers ---------------------------------------------------------------------------------------

void ObjectWvLazer(Task* task);
struct LazerWork {
    KwMatrix beam;
    KwVector endALocal, endBLocal;
    KwVector spark;
    KwVector endA, endB;
    KwVector centre;
    Task* child;
    float sweep;
    CollisionShape shapes[3];  // the child's, rewritten each frame
};
LazerWork* LazerWorkOf(const Task* task);
void LazerGeometry(Task* task);
// The same for any laser record: the sweep at the frame, the ends (local, and
// in the world without the sweep and the x turn), the transform and the
// beam's centre. Stage 58's barrier lasers are laid out by it too.
void LazerGeometryOf(const TaskWork* w, LazerWork* l, std::uint32_t frame);
// One update of the spark counter with contact this frame or not: LazerFlash
// when a flash (and its sound) starts, LazerSpark when a spark flies, else 0.
enum : int { LazerQuiet, LazerFlash, LazerSpark };
int LazerSparkStep(std::uint8_t& counter, bool contact);

// ---- Land pieces ----------------------------------------------------------------------------------

void ObjectWvCont(Task* task);
void ObjectWvDobjf(Task* task);
void ObjectWvStage(Task* task);
// The container's slide: the travel frames n of amplitude A and speed B.
int ContTravelFrames(float amplitude, float speed);
struct ContWork {
    KwObject land;
    bool registered;
    KwVector offset;
    float speed;
    Task* child;
    CollisionShape shape;
};
ContWork* ContWorkOf(const Task* task);
// One update of the slide at frame `frame` (the phase shift when `shifted`).
void ContSlideStep(TaskWork* w, ContWork* c, std::uint32_t frame, bool shifted);
// The table-driven pieces.
struct DobjfRow {
    std::uint32_t flags;
    VaultrinModelId model;
    int land;                     // VaultrinLandId, or -1
    const CollisionShape* shapes;
    int shapeCount;
};
inline constexpr int DobjfRowCount = 5;
extern const DobjfRow DobjfRows[DobjfRowCount];
// The row index of a scale x (clamped into the table).
int DobjfRowIndex(float scaleX);

// ---- Tanks and bomb boxes ---------------------------------------------------------------------------

void ObjectWvTank(Task* task);
void ObjectWvBombe(Task* task);
// One update of a tank's hit window: a hit this frame with the frames since
// the last one; true when it counts (more than 5 frames since the last).
bool TankHitCounts(std::uint8_t& sinceLast, bool hit);

// ---- Volumes --------------------------------------------------------------------------------------

void ObjectWvWind(Task* task);
void ObjectWvWind2(Task* task);
void ObjectWvFogSw(Task* task);

// ---- Decorations ----------------------------------------------------------------------------------

void ObjectWvLight(Task* task);
void ObjectWvFun(Task* task);
void ObjectWvPanelArea(Task* task);
void ObjectWvPic(Task* task);
inline constexpr int LightDrawSlots = 256;
struct LightDrawEntry {
    KwVector position;
    std::uint32_t rotationY;
    std::uint16_t timer;
};
struct LightDrawList {
    LightDrawEntry entries[LightDrawSlots];
    std::int32_t count;
    Task* task;
};
extern LightDrawList VaultrinLights;
// Appends a lamp (dropped when the list is full); false when dropped.
bool LightDrawListAdd(const KwVector& position, std::uint32_t rotationY, std::uint16_t timer);

// ---- Money fountains --------------------------------------------------------------------------------

void ObjectWvMoney(Task* task);
// One banknote into the stage's list (its manager made on demand).
void PaperCreate(const KwVector* base, const std::int32_t* angles, float floor, const KwVector* velocity,
                 const std::int32_t* spin, KwModel* model);
void EfWvPaper3DExec(Task* task);
extern Task* VaultrinPaperManager;
// The newest banknote, or null.
struct PaperScrap;
const PaperScrap* VaultrinPaperHead();

// Fog off for one draw, back as the stage keeps it after.
struct VaultrinFogPause {
    VaultrinFogPause();
    ~VaultrinFogPause();
};
