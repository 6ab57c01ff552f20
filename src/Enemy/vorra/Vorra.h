#pragma once
// The water creature Vorra: a shimmering body of water that watches for
// players and attacks with two stretching arms, eye beams, a turning head
// that sweeps a beam, by rising out of water, by bursting into hopping water
// blobs, or by melting into a puddle. Ten kinds share one layout, one motion
// table and one display; the display's node hook records where the arm joints
// and the eyes are, which the attacks read on the next frames.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    VorraSetUp = 0,
    VorraWatch = 1,
    VorraWindUp = 2,
    VorraArmAttack = 3,
    VorraInWater = 4,
    VorraRisen = 5,
    VorraWaterAttack = 6,
    VorraHeadTurret = 7,
    VorraBurst = 8,
    VorraPuddle = 9,
    VorraHit = 10,
    VorraGone = 11,
};

// Motion entries.
enum : std::int8_t {
    VorraStand = 0,
    VorraAttackFar = 1,
    VorraAttackBeamHigh = 2,
    VorraAttackBeamLow = 3,
    VorraAttackThenStand = 4,
    VorraWaterIdle = 5,
    VorraWaterAttackFar = 6,
    VorraWaterAttackBeam = 7,
    VorraTurretHead = 8,
    VorraRising = 9,
    VorraSpitting = 10,
    VorraCollapsing = 11,
    VorraSpent = 12,
    VorraRiseFromPuddle = 13,
    VorraMelting = 14,
    VorraPuddleIdle = 15,
    VorraPuddleRising = 16,
    VorraEntryCount = 17,
};

// TaskWork flags.
inline constexpr std::uint16_t VorraReturning = 0x1000;
inline constexpr std::uint16_t VorraPlayerNear = 0x2000;
// The object class of a kind-8 Vorra lying as a puddle.
inline constexpr std::uint8_t VorraPuddleClass = 8;
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t VorraPoints = 200;
// Segments and joints of one arm; the first collision shape of each arm.
inline constexpr int VorraArmSegments = 8;
inline constexpr int VorraArmJoints = 9;
inline constexpr int VorraArmShape[2] = {2, 10};

// One stretching arm.
struct VorraArm {
    float target;                         // how far the segments stretch in this attack, 1..6
    float extension[VorraArmSegments];    // 0 rolled in
    Angle angles[VorraArmSegments][3];    // rotation X, Y, Z of each segment node
    float joints[VorraArmJoints][3];      // world positions, written while the body is drawn
    KwObject* root;                       // first node of the chain; null for a body without arms
};

// The kind record in the task's fourth work slot.
struct VorraWork {
    std::uint8_t shimmer;  // 0..12
    std::int16_t wanderCount;
    float swimArea[4];     // x maximum, x minimum, z maximum, z minimum
    KwVector eyes[2];
    VorraArm arms[2];
};
inline VorraWork* VorraWorkOf(Task* task) { return task ? reinterpret_cast<VorraWork*>(task->auxWork) : nullptr; }

// The kind's words of the common record (scratch).
struct VorraData {
    float beamSpeed;
    float headRate;   // head turns per frame x 1/16 of its motion
    float charge;     // beam charge of the head turret
    Angle bobPhase;
};
inline VorraData* VorraDataOf(EnemyWork* e) { return EnemyKindView<VorraData>(e->scratch); }

// The kind of a placement's scale X (outside 0..9: 0).
std::uint8_t VorraKind(float scaleX);
// Whether a kind attacks with arms.
bool VorraHasArms(std::uint8_t kind);

void VorraExec(Task* task);
void VorraDisplay(Task* task);
// Fires the two eye beams (nothing while no player lives to aim at).
void VorraEyeBeams(Task* task, EnemyWork* e);

// The arms.
void VorraArmsReset(TaskWork* work, VorraWork* v);
void VorraArmsExtend(VorraWork* v);
void VorraArmsRetract(VorraWork* v);
void VorraArmsAim(TaskWork* work, VorraWork* v);
void VorraArmsPlaceShapes(VorraWork* v, Task* task);
void VorraArmsShapesOff(Task* task);
void VorraArmsApply(VorraWork* v);
// One frame of the arm attack (modes 3 and 6).
void VorraArmAttackStep(Task* task, EnemyWork* e, VorraWork* v);

// The node hook of the bodies with arms or eyes.
void VorraNodeHook(KwObject* node);

// The bursting kinds' blobs.
enum : std::uint8_t { VorraBlobNormal = 0, VorraBlobFlash = 1 };
struct VorraBlob {
    std::uint16_t shimmer;
    KwObject node;          // private copy of the blob model's node
    float velocity[3];
    Angle heading;
    float hopPhase;         // 0..8
};
inline VorraBlob* VorraBlobOf(Task* task) { return task ? reinterpret_cast<VorraBlob*>(task->auxWork) : nullptr; }
// The blob count and swim area of a bursting kind's placement.
void VorraBlobSetUp(TaskWork* work, EnemyWork* e, VorraWork* v);
// Mode 4's burst and mode 8.
void VorraBurstStart(Task* task, EnemyWork* e);
void VorraBurstStep(Task* task, EnemyWork* e);
void VorraBlobSpawn(Task* task);
void VorraBlobFly(Task* task);
void VorraBlobHop(Task* task);
void VorraBlobFuse(Task* task);
void VorraBlobBlast(Task* task);
void VorraBlobDisplay6(Task* task);
void VorraBlobDisplay9(Task* task);

// The program's model data of the Vorra.
struct KwTexList;
enum : int {
    VorraBodyStanding = 0,
    VorraBodyStandingArms = 1,
    VorraBodyWater = 2,
    VorraBodyWaterArms = 3,
    VorraBodyRising = 4,
    VorraBodySpent = 5,
    VorraBodyPuddle = 6,
    VorraBodyCount = 7,
};
KwObject* VorraBody(int body);
// The arm roots of a body with arms (null for the others).
KwObject* VorraArmRoot(int body, int arm);
KwTexList* VorraTexList();
const EnemyMotionEntry* VorraMotionTable();

// The object-list row.
inline constexpr ObjectListRow VorraObjectRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, VorraExec, "E VORRA"};

// The texture keeper of "E_VORRATEX" while loaded, else null.
extern Task* VorraTexKeeper;

// The path-flying Vorra: the water body flown along the path enemy's twelve
// paths, facing the nearest player and firing pairs of charged eye beams over
// the placement's firing stretch; at the path end it flies on or hovers.
void PathVorraExec(Task* task);
void PathVorraDisplay(Task* task);
// Frames between beam pairs.
inline constexpr std::int16_t PathVorraBeamPause = 40;
inline constexpr ObjectListRow PathVorraObjectRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, PathVorraExec,
                                                     "E PATHVORRA"};
