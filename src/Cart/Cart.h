#pragma once
// The kart race: the module "cart" that runs stage 70 (the story's kart runs)
// and stage 71 (the races chosen from the front end). Its start loads the
// course's data and places the course objects; the task starter among them
// makes the race's tasks: the backdrop, the course display and collision, the
// input ring, the karts, the referee, the kart cameras and the HUD.
//
// Everything here is module-wide: one race runs at a time.
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/CartCommon/CartCommon.h"
#include "src/FrontEnd.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>
#include <vector>

struct KwObject;
struct KwTexList;
struct KwSprite;
struct CameraBlock;
struct CameraEntry;

// ---- Module -----------------------------------------------------------------------------

extern ModuleRecord CartRecord;
// Registers "cart" with the module table (from the built-in module list).
void CartRegister();
void CartSelect();
void CartStart();
void CartEnd();
std::int32_t CartFrame();
void CartTasksCreate();
void CartCourseLoad();
extern const ObjectList CartObjectList;
inline constexpr int CartObjectRows = 13;
inline constexpr std::uint32_t CartPlacementRows = (32768 - 32) / 32;

// The variant for a stage, character, mission and menu choice (-1: refused).
int CartVariantFor(int stage, int character, int courseChoice);
// The placement file of a variant and mission (null: none).
const char* CartPlacementName(int variant, int mission);

extern std::int32_t CartVariant;    // 0..4
extern std::int32_t CartStory;      // 1 in stage 70
extern Task* CartKarts[6];
extern Task* CartHumans[2];
extern std::int32_t CartFirstFrame;
extern std::int32_t CartTexturesLoaded;
extern Course CartCourse;
extern KwTexList* CartCourseTexList; // texlist_course of the data library, or null


// ---- Input ring ---------------------------------------------------------------------------

struct KartInput {
    std::uint32_t held;
    std::uint32_t pressed;
    std::int16_t stickX;
};
inline constexpr int KartInputRingLength = 100;
extern std::int32_t KartInputDelay;
extern std::int32_t KartInputWrite;
extern std::int32_t KartInputRead;
void DelayKeyExec(Task* task);
const KartInput& KartInputOf(int slot);

// ---- Karts ----------------------------------------------------------------------------------

struct KartStartDesc {
    std::int32_t human, kind, index;
    float x, y, z;
    Angle rx, ry, rz;
};

// The cart's own record (one per kart task, freed with it).
struct KartWork {
    TaskWork previous; // the task work at the start of the frame
    std::int32_t state;
    KwObject* model;
    KwObject* farModel;
    KwTexList* texList;
    std::int32_t detail;
    std::int32_t human, kind, index;
    KwVector startPosition;
    Angle startRotation[3];
    Angle driftAngle;
    std::int32_t pad;
    std::int32_t grounded;
    std::int32_t playerSlot;
    KwVector velocity, localVelocity, push;
    std::int32_t phase;
    std::int32_t driftSide;
    KwVector slide;
    Angle spinSpeed;
    std::int32_t coursePoint, rank, laps, bestLap;
    Angle wheelAngle;
    std::int32_t ringCount, boostFrames;
    Task* closingVehicle;
    Angle pitchLean, rollLean, airPitch;
    std::int32_t invincible;
    std::uint32_t flags;
    std::int32_t accelerate, brake;
    LandSweep sweep;
    std::int32_t targetPoint, targetLane, previousPoint, previousLane;
    float courseSpeed;
    KwVector lastGround;
    Angle courseHeading;
    std::int32_t engineCueState;
    std::int32_t invincibleFrames, airFrames, voiceCooldown, fallTimer;
    std::int32_t leadFrames, lastFrames, sinceRankVoice;
    std::int32_t runFrames; // the demo run's count
    KartParams params;      // this frame's working set
    Task* task;
    // Human karts: the 128 x 128 shade texture the kart projects on the course.
    KwTexDesc shade;
    KwMatrix shadeMatrix;
};
enum : std::int32_t {
    KartDriving = 0, KartDriftEnding = 1, KartDriftStarting = 2, KartDrifting = 3, KartSpinning = 4,
    KartFollowing = 7, KartGoalRun = 8, KartDemoRun = 9, KartStopped = 10,
};
enum : std::uint32_t { KartFlagHop = 1, KartFlagSpin = 2, KartFlagDrift = 4 };

// One row of the data library's "specialInfo" (kart kinds 0..7) and of
// "exParam" (kinds 0..8): the library's own records (DataRecords.h).
using KartSpecialInfo = DataKartSpecialInfo;
using KartExParam = DataKartExParam;

extern KartParams KartParamRows[KartKindCount];
extern KartSpecialInfo KartSpecial[8];
extern KartExParam KartExParams[KartKindCount];
extern std::int32_t KartDemoRunFlag;
extern std::int32_t KartPreStart;
extern std::int32_t KartBoosterReady[2];

KartWork* KartWorkOf(const Task* task);
void KartsCreate(int story);
Task* KartCreate(const KartStartDesc& desc);
void KartReset(Task* task);
void KartFree(Task* task);
void cartExecuter(Task* task);
void KartDraw(Task* task);
// The human kart's shade: its kind's shade model rendered into the kart's
// shade texture, projected on the course by a point light.
void KartShadeDisplay(Task* task);
// Far model beyond 200 units of the camera (squared distance given).
bool KartUseFarModel(const KartWork* k, float distanceSq);
// The two-player sign: shown over the kart of `pad` on `screen` while that
// pad's rank is better; its scale and lift at a distance between the karts.
bool KartSignShown(int pad, int screen, const std::int32_t ranks[2]);
float KartSignScale(float distance);
// The headlight points of a kind in the kart's own frame (count 0: none), and
// whether its rear pair shows red (kinds 2 to 7 while braking).
const KwVector* KartLampPoints(int kind, int* count);
bool KartBrakeLampsLit(int kind, std::int32_t brake);
float KartSignLift(float distance);
bool KartIsKart(const Task* task);
bool KartTooFarFromCamera(const KwVector& position);
bool KartTooFarFromPlayers(const KwVector& position);
int KartInTunnel(const Task* task);
int LeadKartInTunnel();
Angle KartAngleHistory(int screen);
void KartHitByCar(Task* task, const KwVector& car);
void KartDash(Task* task, const KwVector& velocity);
void KartTakeInvincible(Task* task);
void KartFinishDrive(Task* task);
void KartSpecialInfoLoad();

// Extra karts: choice bytes 0x80..0x87 of the kart screen replace a kind
// (2..7) with one of the six extra models; other bytes keep the normal kart.
struct KartExtraChoice {
    std::int32_t kind;  // -1: none
    std::int32_t model; // entry of "exModels"
};
KartExtraChoice KartExtraOf(std::uint8_t choice);
// The booster cue row of each kind (the kind itself, or kind + 6 for an extra kart).
extern std::int32_t KartCueRows[KartKindCount];
void KartExtraParams(int kind);
void KartExtraModelsLoad();
void KartExtraModelsRelease();
// The kart select's model of a character's kart (`other`: the extra kart),
// from the same rows the race draws; it fills KartSelectModel.
KwObject* KartSelectModelOf(int character, int other, KwTexList** texList);

// Driving (the states' routines).
void KartDrive(KartWork* k);
void KartDriftStart(KartWork* k);
void KartDrift(KartWork* k);
void KartDriftEnd(KartWork* k);
void KartSlide(KartWork* k);
void KartSpin(KartWork* k);
void KartHeadingFromVelocity(KartWork* k);
void KartCrashCheck(KartWork* k, float speedBefore);
void KartBoost(KartWork* k);
int KartBoostSound(KartWork* k, int slot);
void KartEngineSound(KartWork* k);
void CourseFollow(KartWork* k);
// The steering ring's mean of its last ten entries for a pad.
float KartSteerMean(int pad);
void KartSteerPush(int pad, std::int32_t value);
void KartRingsClear();

// ---- Course -------------------------------------------------------------------------------

void CourseColliCreate();
void CourseDisplayCreate();
void CourseDisplay(Task* task);
void CartBgDisplay(Task* task);
void CartBgExec(Task* task);
// The part a kart's course point lies in.
int KartCoursePart(const KartWork* k);
extern std::int32_t CartBgMode;

// ---- Race ---------------------------------------------------------------------------------

extern std::int32_t RaceTimeLeft;
extern std::int32_t RaceFrames;
extern RaceClock RaceClockNow;
extern RaceClock LapTimes[2][3];
extern std::uint32_t RaceFrameCounter;
extern std::int32_t RaceGoal;
extern std::int32_t RaceEndingFrames;
extern std::int32_t RaceOver;
// The rank voices of the human karts (one race frame).
void RankVoices();
extern std::int32_t RaceHudOff;
extern std::int32_t RaceResultWindow;
extern std::int32_t KartTimeGates; // kart 0's time gates passed (story)
void StartGoalCreate();
void startGoalExec(Task* task);
int LeadingLaps();
void StartRelease();
void TimeOverCreate();
void ClosingVehicleCreate(Task* kart);
// One kart's progress step: the lines it crossed this frame.
void KartProgress(KartWork* k);
void RaceRanks();

// The two-player result window: the winner picture for 300 frames, then the
// choice between racing again (0) and leaving (1).
struct CartResultWork {
    std::int32_t state; // 0 winner picture, 1 choosing, 2 racing again
    std::int32_t frames;
    std::int32_t choice;
    std::int32_t idle;  // frames without a choice
};
enum CartResultStep { CartResultStays, CartResultCloses };
extern TexList CartResultList; // "resultCart"
void CartResultCreate();
void cartResultExec(Task* task);
void CartResultDraw(Task* task);
// One frame of the window with the buttons both pads pressed.
CartResultStep CartResultInput(CartResultWork* r, std::uint32_t pressed);

// ---- Camera and HUD -----------------------------------------------------------------------

extern std::int32_t KartCountdown;
void KartCameraSet(int player);
void KartCamera(CameraBlock* block, CameraEntry* entry);
void LayoutCreate();
// The lap counter's x on a display of the given size with the HUD's shift:
// carried outward with the screen's width, then a twentieth in (screens up to
// 16:10) or out (wider ones).
int LapDrawX(float x, float width, float height, float shift);
// A HUD element's drawn x: its layout x plus the HUD's x shift, or, for an
// element of a mirrored (right-hand) group, minus it, so that the group keeps
// its distance from the right edge as the left-hand elements keep theirs from
// the left.
float CartHudX(float x, bool mirrored, float shift);
void LayoutDraw(Task* task);
void LayoutDrawAll();
// The HUD and the result window over a two-player race: drawn once a frame
// over the whole screen. Begin says whether to draw (then End follows).
bool CartOverlayBegin();
void CartOverlayEnd();

// ---- Course objects -----------------------------------------------------------------------

extern std::int32_t CartTasksWanted;
extern std::int32_t GateVoiceCount;
void RestartObjInit(Task* task);
void GateInit(Task* task);
void Gate2Init(Task* task);
void CartRingInit(Task* task);
void RingRowInit(Task* task);
void BalloonInit(Task* task);
void DashPanelInit(Task* task);
void JumpPanelInit(Task* task);
void PosterInit(Task* task);
void AirshipInit(Task* task);
void HiddenMarkerInit(Task* task);
// A poster's picture 0..3 (drawn at random), and a poster drawn at a course
// part's placement (in the part's axes).
int PosterPictureDraw();
void PosterDraw(const CoursePosterPlacement& at, int picture);
// The part-kind table the course was built from (null: none).
extern const CoursePartKind* CartPartKinds;
Task* CartRingCreate(const KwVector& position);
void GateVoice(int gate);
// Material tags: the texture number written into every material of `model`'s
// tree that the table tags with `tag`; how many were changed.
int MaterialTagSet(const DataMaterialTagRow* table, const KwObject* model, std::uint32_t tag, int texture);
// Material tags of kind 0x42 name texture coordinates: every mesh set of the
// tagged material in `model`'s tree shows its stored base coordinates moved by
// (u, v) (255 is one texture width); how many mesh sets moved. The base is
// what the set held before its first scroll; MaterialUvScrollRestore puts the
// base back and forgets it (the course's end); MaterialUvScrollForget forgets
// it without a write (the course's start: a run that was cut off may have left
// bases of records that no longer exist).
inline constexpr std::uint32_t MaterialTagUv = 0x42;
int MaterialUvScroll(const DataMaterialTagRow* table, const KwObject* model, int u, int v);
void MaterialUvScrollRestore();
void MaterialUvScrollForget();
// The node of `tree` whose child (mode 0) or sibling (mode 1) is `node`; null: none.
KwObject* NodeFindParent(int mode, KwObject* tree, const KwObject* node);
// The gate's panels: the checkpoint and goal panels take the start panel's
// links once per library load; a sign hangs its panel and sets its lamps;
// the course's end hangs the start panel back.
void GateModelsPrepare();
void GateSignPanelSet(KwObject* node);
void GateSignShow(int sign, std::uint32_t timer);
void GateModelsRestore();
// A poster's picture 0..3 as its texture number, and set on the poster model.
int PosterPictureTexture(int picture);
void PosterPictureSet(int picture);
// ---- Obstacle cars (story courses) ----------------------------------------------------------
struct ObstacleCarDesc {
    std::int32_t startPoint;
    std::int32_t model;        // 0..5
    const KwVector* track;     // the track's points
    std::int32_t trackLength;  // its point count
};
// One car's own record (freed with its task).
struct ObstacleCarWork {
    std::int32_t point;
    float fade;
    KwVector flyVelocity;
    Angle spin[3];
    std::int32_t startPoint;
    std::int32_t model;
    const KwVector* track;
    std::int32_t trackLength;
};
extern TexList CartObstacleList; // "cartObjModels"
// The point count of a story course's track 0 or 1 for a mission (0: none).
int ObstacleTrackLength(int variant, int mission, int track);
// Lays both tracks of the built course (story variants only; empty otherwise).
void ObstacleTracksBuild();
const std::vector<KwVector>& ObstacleTrack(int track);
void ObstacleCarsCreate();
Task* ObstacleCarCreate(const ObstacleCarDesc& desc);
void ObstacleCarOrient(Task* task, KwVector* direction);
void jamaExecuter(Task* task);
void ObstacleCarDraw(Task* task);

// Ring and balloon contents.
int BalloonRings(int type, int draw);
