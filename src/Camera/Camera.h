#pragma once
// The camera: one task ("cameraCons") with one block per screen. Every logic update
// each screen's mode stack (sixteen levels) decides where the camera wants to be,
// the adjust stack filters that wish, the world collision keeps the camera out of
// the land, the field of view eases toward its target and the shake is added. The
// result is each screen's CameraView.
//
// How other code uses it:
//   stage start / restart / exit : CameraInit(screens), CameraRestart(player), CameraExit()
//   steer                        : CameraPushMode / CameraSetMode / CameraReleaseMode /
//                                  CameraSetAdjust / CameraPushUserFunc and the special
//                                  pushes (CameraStartMotion, CameraPushBossPoint, ...)
//   shake                        : write shakeMode 1, shakeTimer, shakeAmplitude of
//                                  CameraBlocks[player]
//   read                         : CameraViews[screen] (null beyond the screen count)
//   camera files and areas       : CameraDataLoad() at stage start, CameraAddCollisionArea
//                                  (CameraArea.h)
//   land queries                 : CameraCastNearest, CameraSweep (CameraCollision.h)
//   key tracks                   : KeyTrackSample (KeyTrack.h)
//   pad input                    : CameraRelativeYaw (set CameraRelativeInput)
// The camera's own files reach the drawing camera, camera motions and light
// selection through CameraLibraryInternal.h; the players' positions and heights
// come from their face (src/player/Player.h).
#include "graphics/kw/KwMatrix.h"

#include <cstddef>
#include <cstdint>

struct Task;
struct TaskWork;
struct KwMotion;

// ---- records -----------------------------------------------------------------------------

struct CameraWork {
    std::uint32_t calc;          // completion rule 0..4
    std::uint32_t collide;       // run the world collision this update
    std::uint32_t manualAllowed; // the manual follow mode may be pushed
    KwVector pos;
    std::uint32_t ang[3];        // pitch, yaw, roll
    KwVector dir;                // position to target
    KwVector target;
    float dist;
};
static_assert(sizeof(CameraWork) == 64);

struct CameraView {
    KwVector pos;
    std::uint32_t ang[3];
    KwVector dir;
    KwVector target;
    float dist;
};
static_assert(sizeof(CameraView) == 52);

struct CameraBlock;
struct CameraEntry;
using CameraFunc = void (*)(CameraBlock* block, CameraEntry* entry);

struct CameraSetRow;

struct alignas(16) CameraEntry {
    std::uint32_t mode;     // mode or adjust number; 0 = empty
    std::uint32_t areaKind; // 0 set by code; 1 sphere, 2 gate, 3 box area
    std::uint32_t frames;   // updates run at this level
    CameraFunc function;
    CameraSetRow* param;    // the camera-set row of an area mode
    std::uint8_t work[256]; // the mode's own state (see CameraWorkView)
};

// A mode's or adjust's own view of an entry's work storage.
template <class View>
View* CameraWorkView(CameraEntry* entry) {
    static_assert(sizeof(View) <= sizeof(CameraEntry::work), "camera work view does not fit");
    static_assert(alignof(View) <= 16, "camera work view needs more alignment than its storage");
    return reinterpret_cast<View*>(entry->work);
}

// The world-collision query record.
struct CameraCast {
    KwVector start;
    KwVector end;
    std::uint32_t ignoreMask;
    float radius;
    KwVector result;
    std::int32_t hitAngles[3];
    KwVector hitNormal;
    std::uint32_t hitLandFlags;
    KwVector passNormals[3];
    KwVector delta;
    std::int32_t lastPolygon;
};

// The record handed to the graphics library for drawing a screen.
struct CameraDrawRecord {
    KwVector pos;
    KwVector dir;
    std::uint32_t roll;
    std::uint32_t fov;
};

struct CameraBlock {
    std::uint32_t fov;
    std::uint32_t fovTarget;
    std::uint32_t fovStep;
    std::uint32_t manualPushed;
    std::uint32_t playerStill;
    CameraCast cast;
    KwVector shakeOffset;
    std::uint32_t shakeMode;  // 0 none, 1 shaking, 2 fading out
    std::int32_t shakeTimer;  // negative: until changed
    float shakeAmplitude;
    CameraDrawRecord drawCamera;
    CameraView view;
    std::int32_t top;
    CameraEntry modes[16];
    CameraEntry adjusts[16];
};

// ---- mode and adjust numbers ----------------------------------------------------------------
enum : std::uint32_t {
    CamNone = 0, CamUser = 1, CamFollow = 2, CamGrumols = 3, CamEditor = 4, CamEditor2 = 5,
    CamSnapshot = 6, CamKlamath = 7, CamPoint = 8, CamAshland = 9, CamFix = 10, CamLeave = 11,
    CamSpace = 12, CamCarmel = 13, CamMotion = 14, CamBossInit = 15, CamBossPoint = 16,
    CamCollision = 17, CamPstone = 18, CamInit = 19, CamEasySet = 20, CamBossKlamath = 21,
    CamGakugaku = 22, CamGrumbolsL = 23, CamFix2 = 24, CamPstone2 = 25, CamTn = 26, CamColliLr = 27,
};
constexpr std::uint32_t CameraModeCount = 28;
enum : std::uint32_t {
    AdjNone = 0, AdjUser = 1, AdjHalf = 2, AdjThree1 = 3, AdjThree2 = 4, AdjThree5 = 7, AdjRelative1 = 8,
    AdjRelative2 = 9, AdjRelative3 = 10, AdjRelative6 = 13,
};
constexpr std::uint32_t CameraAdjustCount = 14;

struct CameraModeRow {
    const char* name;
    CameraFunc function;
    std::uint32_t flag;
};
struct CameraAdjustRow {
    const char* name;
    CameraFunc function;
};
extern const CameraModeRow CameraModeTable[CameraModeCount];
extern const CameraAdjustRow CameraAdjustTable[CameraAdjustCount];

// ---- global state ----------------------------------------------------------------------------
constexpr int CameraBlockCount = 4;
constexpr std::uint32_t CameraFov70 = 12743;

extern Task* CameraTask;
extern TaskWork* CameraTaskWorkPtr;
extern std::int32_t CameraScreenCount;
extern std::int32_t CameraCurrentScreen;
extern std::int32_t CameraUpdateCount;
extern CameraView* CameraViews[CameraBlockCount];
extern CameraBlock CameraBlocks[CameraBlockCount];
extern CameraWork CameraWorking;
extern std::uint32_t CameraFreeze;
extern std::uint32_t CameraSkipStart;
extern std::uint8_t CameraNoCollision;
extern std::uint8_t CameraMotionFlag;
extern std::uint8_t CameraLayoutFlag;   // two screens: 0 side by side, 1 stacked
extern std::uint8_t CameraRelativeInput; // nonzero: stick angles are turned by the view yaw
extern std::int32_t CameraJitterCountdown[CameraBlockCount];
// Per player: set while the camera target is inside a COLLI_LR area.
extern std::uint8_t CameraRotationLock[CameraBlockCount];
// Trail of player head points (Part of the CARMEL recovery).
constexpr int CameraTrailLength = 50;
extern KwVector CameraTrail[CameraBlockCount][CameraTrailLength];
extern std::int32_t CameraTrailIndex[CameraBlockCount];
extern std::int32_t CameraTrailSamples;
extern std::int32_t CameraActionRing[CameraBlockCount][16];
extern KwVector CameraPlayerRing[2][256];
extern std::uint8_t CameraPlayerRingIndex[2];

// ---- life cycle ------------------------------------------------------------------------------
void CameraInit(int screenCount);
void CameraExit();
void CameraRestart(int player);
void CameraExec(Task* task);
void CameraDisplay(Task* task);

// ---- stack operations (player = screen 0..3) --------------------------------------------------
int CameraTopLevel(int player);
int CameraFindTopLevel(int player);
std::uint32_t CameraGetMode(int player, int level);
CameraEntry* CameraSetMode(int player, int level, std::uint32_t mode);
CameraEntry* CameraPushMode(int player, std::uint32_t mode);
CameraEntry* CameraSetAreaMode(int player, int level, std::uint32_t mode, std::uint32_t areaKind);
CameraEntry* CameraSetUserFunc(int player, int level, CameraFunc function);
CameraEntry* CameraPushUserFunc(int player, CameraFunc function);
int CameraSetAdjust(int player, int level, std::uint32_t adjust);
void CameraReleaseMode(int player, int level);
void CameraPopMode(int player);
void CameraResetToPlayer(int player, const KwVector& position);

// ---- working camera ---------------------------------------------------------------------------
void CameraComplete(CameraWork* work);
void CameraDirToAngles(const KwVector& dir, std::uint32_t* pitch, std::uint32_t* yaw);
KwVector CameraAnglesToUnit(std::uint32_t pitch, std::uint32_t yaw);
void CameraDirToAnglesXZ(const KwVector& dir, std::uint32_t* outPitch, std::uint32_t* outYaw);
void CameraApplyView();
// The yaw of the view a pad record's player sees; false unless stick input is
// camera-relative. Record 0 and 1 are players 1 and 2.
bool CameraRelativeYaw(int record, std::uint32_t* yaw);

// The player's head: its position raised by its height value. False when absent.
bool CameraPlayerHead(int player, KwVector* head);
// The shared empty mode function (FIX2).
void CameraEmptyMode(CameraBlock* block, CameraEntry* entry);

// A direction objects read (the camera does not): (0, 0, 1) at game start-up,
// (0, 1, 0) at stage starts beside the scene lights.
extern KwVector GlobalDirection;
void SetGlobalDirection(float x, float y, float z);

// ---- mode functions ---------------------------------------------------------------------------
void CameraModeFollow(CameraBlock*, CameraEntry*);      // FOLLOW
void CameraModeGrumols(CameraBlock*, CameraEntry*);     // GRUMOLS
void CameraModeGrumbolsL(CameraBlock*, CameraEntry*);   // GRUMBOLS_L
void CameraModeCarmel(CameraBlock*, CameraEntry*);      // CARMEL
void CameraModeInit(CameraBlock*, CameraEntry*);        // INIT
void CameraModeSpace(CameraBlock*, CameraEntry*);       // SPACE
void CameraModeSnapshot(CameraBlock*, CameraEntry*);    // SNAPSHOT
void CameraAction40View(CameraBlock*, CameraEntry*);
void CameraModeFix(CameraBlock*, CameraEntry*);
void CameraModeAshland(CameraBlock*, CameraEntry*);
void CameraModePoint(CameraBlock*, CameraEntry*);
void CameraModeKlamath(CameraBlock*, CameraEntry*);
void CameraModeBossKlamath(CameraBlock*, CameraEntry*);
void CameraModeLeave(CameraBlock*, CameraEntry*);
void CameraModeEasySet(CameraBlock*, CameraEntry*);
void CameraModeEditor(CameraBlock*, CameraEntry*);
void CameraModeEditor2(CameraBlock*, CameraEntry*);
void CameraModePstone(CameraBlock*, CameraEntry*);
void CameraModePstone2(CameraBlock*, CameraEntry*);
void CameraModeMotion(CameraBlock*, CameraEntry*);
void CameraModeBossInit(CameraBlock*, CameraEntry*);
void CameraModeBossPoint(CameraBlock*, CameraEntry*);
void CameraModeTn(CameraBlock*, CameraEntry*);
void CameraModeGakugaku(CameraBlock*, CameraEntry*);
void CameraModeUser(CameraBlock*, CameraEntry*);
void CameraAdjustHalf(CameraBlock*, CameraEntry*);
void CameraAdjustThreeRelative(CameraBlock*, CameraEntry*);

// ---- records of the special pushes ------------------------------------------------------------
struct BossKlamathRecord {
    KwVector* pointB;
    KwVector* pointA;
    float distance;
    float height;
    std::uint32_t adjust;
    std::uint8_t collide;
    std::uint8_t manualAllowed;
    float t;
};
int CameraPushBossKlamath(int player, const BossKlamathRecord& record);

struct CameraMotionRecord {
    float speed;
    std::uint32_t yaw;
    const KwMotion* motion;
    KwVector* origin;
    std::uint32_t flags;
    void (*endCallback)();
};
void CameraStartMotion(int player, const CameraMotionRecord& record);
void CameraEndMotion(int player);
// The motion the camera's motion mode (level 13) is playing, or null.
const KwMotion* CameraMotionPlaying(int player);

struct BossInitRecord {
    float speed;
    std::int32_t yaw;
    KwVector* point;
    float startDistance;
    float endDistance;
    std::int32_t sweep;
};
int CameraPushBossInit(int player, const BossInitRecord& record);

struct BossPointRecord {
    KwVector* point;
    float distance;
    float height;
    std::uint32_t adjust;
    std::uint8_t collide;
    std::uint8_t manualAllowed;
    float approach;
    float raise;
    std::uint32_t trackPlayer;
    float heightGoal;
    float distanceGoal;
    float approachGoal;
    std::int32_t framing;
};
struct BossPointWork {
    BossPointRecord record;
    std::int32_t screen;  // the followed screen
    KwVector bossToPlayer; // B - P kept from the last update that framed
};
extern BossPointWork* CameraBossPointWork[CameraBlockCount];
int CameraPushBossPoint(int player, const BossPointRecord& record);
void CameraSetBossPointGoals(int player, float heightGoal, float distanceGoal, float approachGoal);

struct TnRecord {
    std::uint32_t adjust;
    KwVector* pointA;
    KwVector* pointB;
    float t;
};
int CameraPushTN(const TnRecord& record);

int CameraJitterCheck(int player);

// EASYSET: one working-camera record per screen that other code fills.
extern CameraWork CameraEasySet[CameraBlockCount];
struct CameraEditorRecord {
    KwVector position;
    KwVector target;
    std::uint32_t roll;
};
extern CameraEditorRecord CameraEditor;

// Moves a point with the current screen's raw controller (debug and snapshot cameras).
void CameraMoveByPad(KwVector* point, float step, int useStick);
