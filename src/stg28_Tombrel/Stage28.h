#pragma once
// Stage 28, Tombrel: a one-player stage running down the negative z axis,
// from z = 0 to below -21790. The clip task lights one land block per zone of
// player 0's position; the background draws the far hall in two zones and
// eight flashing lamps in another. Its own objects: sandglasses whose sand
// holds their doors open, the key, keyhole and key door lock puzzle, the
// iron swing bar, the burning stands and snake pieces, and its scenery.
// Stage 54 reuses the motion pair.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>
#include <vector>

struct CollisionShape;
struct KwModel;
struct KwObject;
struct MovableLandSlot;

// ---- The module ------------------------------------------------------------------------------

extern ModuleRecord Stage28Record;
// Enters the module into the module table under "stg28" (the built-in list calls it).
void Stage28Register();
void TombrelSelect();
void TombrelStart();
void TombrelEnd();
inline constexpr int Stage28ObjectRows = 95;
extern const ObjectList Stage28ObjectList;
inline constexpr const char* Stage28Music = "t_ombr.adx";

// The zone bit of a point of the playfield (x, z): 0x2 .. 0x800.
std::uint32_t TombrelZoneOf(float x, float z);
// The clip task's exec: screen 0's block mask from player 0's zone.
namespace tombrel {
void BgClip(Task* task);
}
void TombrelBgDisplay(Task* task);
// The lamps' colour at stage frame f: alpha up over 4 frames, down over 55, over white.
std::uint32_t TombrelLampColour(std::uint32_t frame);
// The stage's motions (slots 192-198 and 86) into the player motion table and out again.
void TombrelMotionsRegister();
void TombrelMotionsUnregister();

// ---- Sandglass (row 70) ----------------------------------------------------------------------

struct SandglassKind;
// The work record of every sandglass, stage 28's and stage 25's (the task's
// fourth work slot).
struct SandglassWork {
    std::int32_t request;  // the two words every sandglass record begins with
    std::int32_t counter;
    std::int32_t holdOffset;  // facing offset while held (stage 25's boss fight)
    std::int32_t turnDirection;
    float restHeight;
    float lift;
    float upperCap, lowerCap;
    float upperSpeed, lowerSpeed;
    float extension, extensionRate;
    KwMatrix* matrix;
    Task* top;
    Task* body;
    std::uint32_t external;  // 1 when made by the boss fight, not placed
    std::int32_t tickCountdown;
    const SandglassKind* kind;
};
// What sets one stage's sandglasses apart: the allocator's source name, the
// top cap's and the body's shapes, the players a hit on the top cap launches
// (1: player 0 only, 2: either), whether an attack by the hitter (player
// `player`) on the body turns it and stops the attacker, and the tick.
struct SandglassKind {
    const char* source;
    const CollisionShape* top;
    const CollisionShape* body;
    int launchPlayers;
    bool (*bodyAttack)(Task* hitter, int player, bool* stop);
    void (*tickSound)(Task* task);
};
SandglassWork* SandglassWorkOf(const Task* task);
void SANDGLASS(Task* task);
void SandglassExec(Task* task);
void SandglassDisplay(Task* task);
void SandglassLateDisplay(Task* task);
void SandglassDestruct(Task* task);
// The record with its matrix and its top-cap and body children, for stage
// 28's kind or the one given; 0 when it cannot be had (nothing kept).
int SandglassWorkAlloc(Task* task);
int SandglassWorkAllocKind(Task* task, const SandglassKind* kind);
void SandglassWorkFree(Task* task);
// State 3: the tick, the counter, and the request for state 0 at the run's end.
void SandglassRunning(Task* task);
void SandglassTickReset(Task* task);
// The glass's matrix from its position, lift and turn.
void SandglassTurnMatrix(Task* task);
// Sound 3 for the owner, then every sound of the owner at volume 100.
void SandglassSoundStart(Task* owner);
// The two caps, tinted while the sandglass is not idle (see-through as a ghost).
void SandglassDrawCaps(const Task* task, const SandglassWork* s, bool ghost);
void SandglassTopExec(Task* child);
void SandglassBodyExec(Task* child);
// The cap springs and the cap extension of one frame.
void SandglassSprings(float& upper, float& upperSpeed, float& lower, float& lowerSpeed, float& extension,
                      float& rate);

// ---- Sandglass doors (row 71) ----------------------------------------------------------------

// The door's record (its second work slot): frame and closed positions.
struct TombrelDoorWork {
    KwVector frame;
    KwVector closed;
};
TombrelDoorWork* TombrelDoorWorkOf(Task* task);
void DOOR(Task* task);
void TombrelDoorExec(Task* task);
void TombrelDoorDisplay(Task* task);
void TombrelDoorLateDisplay(Task* task);
Task* TombrelDoorSandglass(int id);
void TombrelDoorDust(Task* door, float drop);
// The open offset o (the task's spare word).
float TombrelDoorOffset(const Task* task);
// Kind k from the X angle, size s from bit 8 of the Z angle.
int TombrelDoorKind(const TaskWork* w);

// ---- Key, keyhole, key door (rows 67-69) -----------------------------------------------------

struct KeyWork {
    std::int32_t state;  // 0 loose, 1 flying in, 2 sinking, 3 set, 4 returning home
    std::int32_t nextState;
    std::int32_t frames;
    KwVector velocity;
    KwVector home;
};
struct KeyholeWork {
    std::int32_t state;  // 0 waiting, 1 lowering, 2 down
    std::int32_t nextState;
    std::int32_t frames;
    float offset;        // 0 down to -7.5
    MovableLandSlot* land;
};
struct KeyDoorWork {
    std::int32_t state;  // 0 shut, 1 rising, 2 open, 3 closing, 4 shut for good
    std::int32_t nextState;
    std::int32_t frames;
    MovableLandSlot* land;
    Task* panel;
    Task* back;
    float panelOffset;   // 0 shut, 50 open
};
extern Task* KeySlots[2];
extern Task* KeyholeSlots[2];
extern Task* KeyDoorSlots[2];
KeyWork* KeyWorkOf(const Task* task);
KeyholeWork* KeyholeWorkOf(const Task* task);
KeyDoorWork* KeyDoorWorkOf(const Task* task);
void KEY(Task* task);
void KEYHOLE(Task* task);
void KEYDOOR(Task* task);
// The id of a key-set object: trunc(|scale z|) mod 2.
int KeySetId(const TaskWork* w);
// Whether a key at `key` (state 0) is taken in by a keyhole at `hole`.
bool KeySnaps(const KwVector& key, const KwVector& hole);
int KeyAtKeyhole(Task* key);
// The panel offset of a rising door after `frames` frames.
float KeyDoorRise(std::int32_t frames);
// The panel offset of a closing door after `frames` frames.
float KeyDoorFall(std::int32_t frames);
// One frame of a lowering keyhole's platform: the new offset and the step it
// moved down (the last step what is left to -7.5); true when it is down.
bool KeyholeLower(float& offset, float& step);
// Whether a lost key is sent home: state 0, 150 or more from home, and not
// both it and its home on screen within 300 of the camera.
int KeyCanReturn(Task* key);

// ---- Program data ----------------------------------------------------------------------------

enum TombrelModelId : int {
    TrSandBody, TrSandGlass, TrSandCap, TrSandHeap, TrSandStream, TrSandTurning,
    TrDoorFrame, TrDoorPanel, TrHatchPanel,
    TrKey, TrKeyFittings, TrKeyPedestal, TrKeyholeBase, TrKeyholePlatform, TrKeyholeLamp,
    TrKeyDoorFrame, TrKeyDoorPanel, TrFar, TrLamp,
    TrNeonBase, TrNeonTop, TrNeonGlow, TrWeed, TrShip, TrWeb, TrMillBase, TrMillVane, TrBlock, TrPyramid,
    TrRingBracket, TrRingDrum, TrRingHub, TrWall, TrWallTrim, TrBoard, TrBoardGlow, TrEye, TrEyeGlow, TrChimneyBody, TrChimneyFlame, TrRail,
    TrTorchCup, TrFirePot, TrSnakeDish, TrSnakeHead, TrStatue0, TrStatue1, TrAwning, TrIronPost, TrIronBar, TrIronArc, TrModelCount
};
KwModel* TombrelModel(TombrelModelId id);
enum TombrelLandId : int {
    TrLandUpright, TrLandHatchB, TrLandHatchC, TrLandKeyhole, TrLandKeyDoor, TrLandVane, TrLandBlock, TrLandWall, TrLandEye, TrLandRail,
    TrLandFirePot, TrLandHead, TrLandStatue0, TrLandStatue1, TrLandAwning, TrLandCount
};
const KwObject* TombrelLandNode(TombrelLandId id);
// The flame quad with the word of its texture number, and the list of the
// sixteen red flame frames.
KwModel* TombrelFlameModel(std::uint16_t** textureWord);
struct KwTexList;
KwTexList* TombrelFireTexList();
// The iron bar's release arc: 22 points, each with its colour word.
inline constexpr int IronArcPoints = 22;

// ---- Scenery: warp, neon lamp, plant, windmill, block, spider web, ship, light ----------------

void TombrelWarpInit(Task* task);
void NEON(Task* task);
void WEED(Task* task);
void WINDMILL(Task* task);
void BLOCK(Task* task);
void SPIDERWEB(Task* task);
void SHIP(Task* task);
void LIGHT(Task* task);
// The pyramid players carry and throw (its exec is the shared PyramidExec).
void PYRAMID(Task* task);
void HANGRING(Task* task);
void WALL(Task* task);
void EYE(Task* task);
void CHIMNEY(Task* task);
void SNEAKRAIL(Task* task);
// The burning scenery on the tombs' shared flame.
void TORCHCUP(Task* task);
void FIREPOT(Task* task);
void SNAKEDISH(Task* task);
void SNAKEDISH2(Task* task);
void SNEAKHEAD(Task* task);
void SNAKESTATUE(Task* task);
void AWNING(Task* task);
// Their shapes at size s (the fire pot: width s, height t): the torch cup's
// fire keeps its length 35; the dish's eight (with its two poles, ten).
void TorchCupShapes(float s, CollisionShape out[2]);
void FirePotShapes(float s, float t, CollisionShape out[2]);
void SnakeDishShapes(float s, bool poles, CollisionShape out[10], int* count);
// The iron swing bar.
void TombrelIronBar(Task* task);
void TombrelBoard(Task* task);
// 1 when the crouch wall stands between the camera and the player of the screen being drawn.
int WallSeeThrough(Task* task);
// The warp's trip frame (0 waiting, 1..116 on the way).
int TombrelWarpTimer(const Task* task);

// The flicker of a neon lamp's glow: sub-step and the 16-bit glow angle t.
// r is this frame's draw (0..1), fresh a second one for the choice at the
// bottom of the second dip. Returns the mode to request (0 when the glow is
// back at full), or -1.
struct NeonFlickerState {
    std::uint8_t step;
    std::uint16_t glow;
};
int NeonFlickerStep(NeonFlickerState& s, float r, float fresh);
// The glow's brightness for the glow angle: truncate(sin(t) x 255).
int NeonBrightness(std::uint16_t glow);

// A plant's next sway frame from frame f (0 at rest) for sway speed scale y;
// `runThrough` when player 0 runs through it on the ground. Frames outside
// the 20-frame sway go back to rest.
int WeedNextFrame(int f, float scaleY, bool runThrough);

// The windmill's vane speed from the placement's rotation z (its low 16 bits, signed).
int WindmillSpeed(std::int32_t rotationZ);
// A block's nearness radius: 200 per unit of its largest scaled size, plus 10.
float BlockNearRadius(const TaskVector& scale);

// The ship's sound volume at distance d from player 0; false beyond 3500 (no sound).
bool ShipVolume(float d, int* volume);
// The ship's next motion frame: speed (scale y + 1) x 0.667, wrapped into the
// motion's frames (a motion without frames stays at 0).
float ShipNextFrame(float frame, float scaleY, int frameCount);

// The turning ring bar's spoke children: their fixed angles, 6553 apart from
// 0 and below 32765 (five children of two spokes each).
std::vector<std::int32_t> HangRingSpokeAngles();
// The bar's four shapes for the added length sx: the two bars beside the drum
// and the two end balls.
void HangRingBarShapes(float sx, CollisionShape out[4]);

// The glow's blink at stage frame f: up from 0 to 1 over five frames, down
// over the next 55.
float TombrelBlink(std::uint32_t frame);
// The crouch wall's width factor: 0.8, or 1.0625 for odd |scale z|.
float WallWidth(float scaleZ);
// Whether the sight line from camera c to player p (both in the wall's frame,
// the wall at the origin facing +z) crosses the plane 10 in front of the wall
// within the window |X| < 50 w + 5, -10 < Y < 60.
int WallSightLocal(const KwVector& p, const KwVector& c, float w);

// The chimney's body shape (0 at rest .. 5 swollen) at eruption step c (0..9).
inline constexpr int ChimneyFrameTable[10] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
// One frame of a placed chimney's eruption: on even stage frames the step
// counts up, and after ten steps the chimney is at rest again (mode 0).
void ChimneyEruptionStep(std::uint8_t& mode, std::int32_t& counter, std::uint32_t frame);
// The eruption step of background chimney i at stage frame f (erupting for
// ten frames every 300, each chimney 11 frames after the one before), or -1.
int ChimneyBackgroundPhase(std::uint32_t frame, int i);
// A chimney drawn at a point, turned about Y, at a size: at rest (step -1)
// or at its eruption step 0..9, swelling and belching its flame. The
// background chimneys of the stages on this land are drawn by it.
void TombrelChimneyDraw(const KwVector& at, Angle yaw, float size, int step);
