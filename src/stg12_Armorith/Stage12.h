#pragma once
// Stage 12, Armorith: a walker stage on a harbour yard of rail beds above the
// sea. Trucks and container carriers shuttle on straight rails and carry the
// walker; lamps pulse and signs blink; a sky dome and an animated sea far
// below follow the camera. Stage 51 (the two-player stage on the same kit)
// places the same objects and draws the same sea.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwTexList;
struct KwModel;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord Stage12Record;
// Registers "stg12" with the module table (from the built-in module list).
void Stage12Register();
void Stage12Select();
void Stage12Start();
void Stage12End();

inline constexpr int Stage12ObjectRows = 86;
// The object list stages 12 and 51 share: a row index names the same kind in both.
extern const ObjectList Stage12ObjectList;
// The eight sound rows stages 12 and 51 share.
extern const SeTable Stage12SeTable;
// The one fall-death zone of both stages and its height.
inline constexpr float Stage12FallZoneHeight = -331.6441f;
extern const KillZoneRow Stage12Zones[2];
// The stage's own motion: slot 86 (33 nodes, 16 frames).
extern const StageMotionRow Stage12MotionRows[2];

inline constexpr const char* Stage12Music = "A_RMO.ADX";
// The draw distance handed to the land step (the table's own is kept when 0).
inline constexpr float Stage12DrawDistance = 4000.0f;

// The two default light entries every stage-E start copies.
extern const LightEntry StageELightA;
extern const LightEntry StageELightB;

// ---- Background ("BgExec") -----------------------------------------------------------------------

// Ages the ripple list; the depth-sorted pass draws the sea, the normal pass the sky.
void ArmorithBgExec(Task* task);
void ArmorithSkyDisplay(Task* task);
void SeaDepthPass(Task* task);
// The sea model with its animation at the current matrix (stage 51's sea pass too).
void ArmorithSeaDraw();
// The sky and the sea round a camera at `eye` (x and z), fog left as it is.
void ArmorithSkyAt(const KwVector& eye);
void ArmorithSeaAt(const KwVector& eye);
// The background task of stages 12 and 51 with the given display and sorted pass.
Task* ArmorithBackgroundCreate(TaskFunc display, TaskFunc sortedPass);

// The sea's animation at frame T over a grid of g x g: the colour-row shift,
// the blend towards the next row and the texture number.
struct SeaFrame {
    int rowShift;
    float blend;
    int texture;
};
SeaFrame SeaFrameAt(std::uint32_t frame, int g);
inline constexpr int SeaTextures = 20;
inline constexpr float SeaDepth = -329.058f;
inline constexpr KwVector SkyPosition = {0.0f, 153.952f, 0.0f};
// The scratch buffer's byte size: a sea whose g x g vertices do not fit is not drawn.
inline constexpr std::size_t SeaScratchBytes = std::size_t{1} << 20;

// The sea ripples (none is ever added in this stage; stage 15 reads the list).
struct SeaRipple {
    float x, z, amplitude, step;
    std::int32_t age, duration;
    bool live;
};
inline constexpr int SeaRippleCount = 5;
extern SeaRipple SeaRipples[SeaRippleCount];
// Each live ripple ages by one; it goes once its age passes duration + 455.
void SeaRipplesAge();

// ---- Program data ----------------------------------------------------------------------------------

// The sky object (a dome of three bands on the three background textures) and
// the sea model (an 11 x 11 grid of coloured vertices on one textured strip
// set), and their texture lists.
KwObject* ArmorithSky();
KwModel* ArmorithSea();
KwTexList* ArmorithBgTexList();
KwTexList* ArmorithSeaTexList();
KwTexList* ArmorithObjTexList();

// A coloured box model of the stage's objects.
struct ArmorithBox;
enum ArmorithModelId : int {
    ArTruckChassis,
    ArTruckLoad,
    ArTruckWreck,
    ArTruckLamp,
    ArTruckWheels,
    ArCarrier,        // the bare carrier (CONTB, and CONTA after its break)
    ArContainer,      // CONTA's container
    ArCarrierWide,    // CONTC's carrier
    ArContainerWide,  // CONTC's container
    ArLamp,
    ArLampGlow,
    ArLampWide,
    ArLampWideGlow,
    ArSign,
    ArSignLamp,
    ArShutter,
    ArShutterSmall,
    ArWall,
    ArStopper,
    ArStopperLamp,
    ArFragment,
    ArRaderBase,
    ArRaderDish,
    ArRadersWreck,
    ArSignalPost,
    ArSignalLamp,
    ArSignlMast,
    ArSignlHead,
    ArSignlArm,
    ArModelCount
};
KwGcModel* ArmorithModel(ArmorithModelId id);
// The land templates of the carriers and the stopper: flags 0x17, scale 1.
enum ArmorithLandId : int { ArLandTruck, ArLandContA, ArLandContB, ArLandContC, ArLandStopper, ArLandCount };
const KwObject* ArmorithLand(ArmorithLandId id);
float ArmorithLandRadius(ArmorithLandId id);

// ---- Rail carriers TRUCK, CONTA, CONTB, CONTC ------------------------------------------------------

enum CarrierKind : int { CarrierTruck, CarrierContA, CarrierContB, CarrierContC };
void ObjectArTruck(Task* task);
void ObjectArContA(Task* task);
void ObjectArContB(Task* task);
void ObjectArContC(Task* task);

struct CarrierWork {
    KwObject land;
    KwVector offset;
    std::int32_t wheelAngle;
    float verticalSpeed;
    std::int32_t tilt;
    CarrierKind kind;
    float speed;
    KwVector lastPlace;
    bool registered;
    Task* hitChild;
    Task* colliChild;
};
CarrierWork* CarrierWorkOf(const Task* task);
// The dynamic land flags of a carrier by its land model's radius (r + 5 rule).
std::uint32_t CarrierLandClass(float radius);
// The flags of the stage's fixed land objects (r + 15 rule: stopper, FIG_ENE).
std::uint32_t FixedLandClass(float radius);
// One rail step of a carrier: the speed and the offset along the rail, the
// end counter in the task's timer and the direction in its mode.
void CarrierRailStep(Task* task, CarrierWork* work);
// The truck's vertical bounce of one update.
void TruckBounce(Task* task, CarrierWork* work);
// Whether the carrier's running sound plays (containers are silent with a second player).
bool CarrierRunningSound(CarrierKind kind);

// ---- Lamps and signs ------------------------------------------------------------------------------

void ObjectArLight(Task* task);
void ObjectArLightW(Task* task);
void ObjectArSign(Task* task);
// The glow colour at a timer value: ColorLerp(0xFF606060, white, |sin timer|).
std::uint32_t ArmorithGlowColour(std::uint16_t timer);

// ---- Radar dishes and signal posts ------------------------------------------------------------------

void ObjectArRader(Task* task);
void ObjectArRaders(Task* task);
void ObjectArSignal(Task* task);
void ObjectArSignl(Task* task);
// The falling post's own record (tilt 0 upright .. 1 down, and its speed),
// kept by the task and freed by its destructor.
struct SignalFall {
    float tilt, speed;
};
SignalFall* SignalFallOf(const Task* task);
// One update of the fall: the post falls, bounces back from 1 at 70 % and settles.
void SignalFallStep(SignalFall* f);
// The mast head's turn of one update toward the yaw `target` (at most 160 either way).
std::uint16_t SignlHeadTurn(std::uint16_t yaw, std::int32_t target);

// ---- Shutters, wall and stopper --------------------------------------------------------------------

void ObjectArShut(Task* task);
void ObjectArShutS(Task* task);
void ObjectArWall(Task* task);
void ObjectArStopper(Task* task);
// The shared destructor of the security cameras and the shutters: a task in
// mode 1 stores that in its placement's saved sub-state.
void CameraShutterDestructor(Task* task);
// The stopper lamp's colour at a frame: white for 27 of every 48.
std::uint32_t StopperLampColour(std::uint32_t frame);

// ---- Figure targets FIG_OV, FIG_ENE, FIG_OV2 -------------------------------------------------------

struct CollisionShape;
void ObjectArFigOv(Task* task);
void ObjectArFigEne(Task* task);
void ObjectArFigOv2(Task* task);
// The kind number each row's init keeps in its TaskWork's id byte.
enum FigureKindId : int { FigureOv, FigureEne, FigureOv2, FigureKindCount };
struct FigureKindRow {
    std::uint32_t flags;        // bit 0: drawn with the draw-control bits 0x2400
    float lod;                  // above 0: the far level from this camera distance on
    KwTexList* nearTex;
    KwObject* nearTree;         // also the tree that flies apart
    KwTexList* farTex;
    KwObject* farTree;
    const CollisionShape* shapes;
    std::uint32_t shapeCount;
    const KwObject* land;       // set: the figure is also land to stand on
    std::uint32_t nearSkip;     // non-zero: that level is not drawn
    std::uint32_t farSkip;
};
const FigureKindRow& FigureKind(int kind);
// Whether a screen whose camera is `distance` away draws the far level.
bool FigureFarLevel(const FigureKindRow& row, float distance);
// Whether a breaking figure's part flies: always while fewer than ten
// fragments are in flight, else when `chance` (in [0, 1)) is below 0.4.
bool FigurePartThrown(int inFlight, float chance);
// The part (in the order the break walks the tree) that drops where it stood
// instead of flying; -1 when the kind has none.
int FigureHeldPart(int kind);

// "FIG_AI", a row name other stages' lists carry among stage 12's kinds, names
// no figure kind: one diagnostic for the run, and the placed entry ends
// without coming back.
void ObjectArFigAi(Task* task);

// ---- Shared with stage 51 ---------------------------------------------------------------------------

// The object and background archives stages 12 and 51 load.
void ArmorithTexturesBind();
// The steps the starts of stages 12 and 51 share after the fall zone: the hook
// slots 0, 2, 9 and 10 (only where empty), the fog file with the fog byte 0,
// the texts, the module hooks, player 1's smoke and the sound bank.
void ArmorithHooksFogTextsStart(int stage, const char* fogFile);
// Their ends' shared steps up to the particle core: texts, fog, the hook
// slots they filled, the splash textures, the particle core.
void ArmorithHooksFogTextsEnd();
