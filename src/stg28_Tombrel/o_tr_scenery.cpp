// Stage 28's scenery: the invisible warp box that fades player 0 over to
// another place, the neon lamp with its spinning top and flickering glow, the
// plant that sways when run through, the windmill whose vanes carry players,
// stone blocks of any size, spider webs, the creaking ship and the flickering
// point lights.
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg16_Gorrack/WarpTrip.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg28_Tombrel/Pyramid.h"
#include "src/stg28_Tombrel/SandglassSub.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Divides by 32768, so a draw of 16384 gives 0.5.
float Rand() { return static_cast<float>(GameRand()) / 32768.0f; }

void Turn(KwMatrix* m, Angle a, void (*rotate)(KwMatrix*, Angle)) {
    if (a) rotate(m, a);
}

// Push, move to the object and turn it Z, then X, then Y.
void PushTurnedZXY(const TaskWork* w) {
    // The stack is left pushed, so each caller has to pop it after drawing.
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    Turn(m, static_cast<Angle>(w->rotation[2]), kwRotateMatrixZ);
    Turn(m, static_cast<Angle>(w->rotation[0]), kwRotateMatrixX);
    Turn(m, static_cast<Angle>(w->rotation[1]), kwRotateMatrixY);
}

// ---- Warp -----------------------------------------------------------------------------------

WarpTrip* TripOf(const Task* task) { return static_cast<WarpTrip*>(task->userData.pointer); }

void WarpDestruct(Task* task) {
    if (WarpTrip* trip = TripOf(task)) {
        // A trip may still be under way when the task goes, so it is abandoned before its memory
        // is released.
        WarpTripAbandon(trip);
        MemFree(trip, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

void WarpExec(Task* task) {
    WarpTrip* trip = TripOf(task);
    if (!trip) return;
    // The range test and the search for a hit run only while no trip is under way. Once `timer` is
    // set the trip is stepped without them, so the distance the player is moved cannot end the
    // task halfway.
    if (trip->timer == 0) {
        if (ObjectRangeCheckDefault(task)) return;
        if (ColliWasHit(task)) {
            const CollisionHit* hit = ColliFindPlayerHit(task);
            if (hit && hit->other) WarpTripStart(trip, 0);
        }
    } else {
        WarpTripStep(trip);
    }
    ColliRegister(task);
    const TaskWork* pw = PlayerTaskWorks[0];
    if (!pw) return;
    const KwVector at = PosOf(task->work), p = PosOf(pw);
    // The distance is compared with a squared range, so the sound is requested within 120 of
    // player 0.
    if (kwGetPointDistance(&at, &p) < 120.0f * 120.0f) {
        const float pos[3] = {at.x, at.y, at.z};
        SeRequestAtTimed(11, pos, task, 1, 40, 15);
    }
}

// ---- Neon lamp ------------------------------------------------------------------------------

struct NeonWork {
    std::int32_t request;  // -1 none
};

// `rotation[2]` holds the spin per frame and `rotation[0]` serves as a frame count, not as a tilt.
// The count advances the cosine by 256 a frame, one cycle in 256 frames, and the spin varies by a
// fifth: a speed of 500 swings between 400 and 600.
void NeonSpin(TaskWork* w) {
    const float wobble = 1.0f + 0.2f * kwGetCosine(static_cast<Angle>(w->rotation[0] * 256));
    w->rotation[1] = static_cast<std::int32_t>(static_cast<float>(w->rotation[1]) + wobble * static_cast<float>(w->rotation[2]));
    w->rotation[0] += 1;
}

void NeonSteady(Task* task) {
    NeonSpin(task->work);
    // One chance in a hundred per frame, so the lamp stays steady for about 100 frames on average
    // before it asks for the flicker mode.
    if (Rand() < 0.01f) task->userData.word = 1;
}

void NeonFlicker(Task* task) {
    TaskWork* w = task->work;
    NeonSpin(w);
    // The rule works on a plain state copied from `subMode` and `timer`, which are written back
    // afterwards. `timer` therefore holds a glow angle here and does not count time.
    NeonFlickerState s = {w->subMode, w->timer};
    const float r = Rand();
    // The second random number is drawn only in the step that uses it, so the other steps take one
    // number from the generator.
    const float fresh = s.step == 2 ? Rand() : 0.0f;
    const int request = NeonFlickerStep(s, r, fresh);
    w->subMode = s.step;
    w->timer = s.glow;
    if (request >= 0) task->userData.word = request;
    // `id` is used as the glow's alpha, which NeonDisplay puts into the top byte of the tint.
    w->id = static_cast<std::uint8_t>(NeonBrightness(s.glow));
}

void NeonExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // A requested mode is taken up once, before the step is chosen. Clearing `subMode` makes each
    // flicker begin with the fade of step 0.
    if (task->userData.word != -1) {
        w->mode = static_cast<std::uint8_t>(task->userData.word);
        task->userData.word = -1;
        w->subMode = 0;
    }
    using Mode = void (*)(Task*);
    static constexpr Mode modes[2] = {NeonSteady, NeonFlicker};
    // The mask keeps the index inside the two-entry table whatever `mode` holds.
    modes[w->mode & 1](task);
}

void NeonDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwDrawChunkModel(TombrelModel(TrNeonBase));
    // Turned only after the base is drawn, so the base stands still while the top and the glow
    // spin.
    Turn(m, static_cast<Angle>(w->rotation[1]), kwRotateMatrixY);
    kwDrawChunkModel(TombrelModel(TrNeonTop));
    // White with `id` as alpha: 128 gives 0x80FFFFFF, and 255 gives 0xFFFFFFFF, which is drawn
    // without a tint below.
    const std::uint32_t tint = static_cast<std::uint32_t>(w->id) * 0x1000000u + 0xFFFFFFu;
    if (w->mode == 0 || tint == 0xFFFFFFFFu) kwDrawChunkModel(TombrelModel(TrNeonGlow));
    else CnkModelDrawTint(tint, TombrelModel(TrNeonGlow));
    kwPopMatrixStack();
}

// ---- Plant ----------------------------------------------------------------------------------

float WeedSize(const TaskWork* w) { return w->scale.x + 1.0f; }
int WeedLook(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) % 2; }

bool WeedTouched(const Task* task) {
    const TaskWork* w = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return false;
    // The second look has a touch zone twice as high and twice as wide. At size 1 the first look
    // reaches from 25 below the plant to 2 above it, within 4 sideways; the second reaches 4 above
    // and within 8.
    const float k = WeedLook(w) == 1 ? 2.0f : 1.0f;
    const float h = 2.0f * WeedSize(w) * k, r = 4.0f * WeedSize(w) * k;
    const float dx = p->position.x - w->position.x, dz = p->position.z - w->position.z;
    return w->position.y - 25.0f <= p->position.y && p->position.y <= w->position.y + h && dx * dx + dz * dz < r * r;
}

void WeedExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    bool run = false;
    // Only a plant at rest, on frame 0, looks for the player, so running through one that already
    // sways does not restart it.
    if (task->userData.word == 0 && WeedTouched(task)) {
        const TaskWork* p = PlayerTaskWorks[0];
        const CharacterWork* cw = PlayerCharacterWorks[0];
        // Touching is not enough: the player also needs one of the two low flag bits and a local x
        // speed above 0.2.
        run = p && cw && (p->flags & 0x3u) && cw->localVelocity.x > 0.2f;
    }
    task->userData.word = WeedNextFrame(static_cast<int>(task->userData.word), w->scale.y, run);
}

void WeedDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushTurnedZXY(w);
    const float s = WeedSize(w);
    kwScaleCurrentMatrix(s, s, s);
    // The sway leans the plant over and back over its 20 frames.
    const int f = static_cast<int>(task->userData.word);
    // The frame is mapped to a full sine cycle. Frame 5 gives 0x4000 and the full lean of 0x800,
    // frame 10 is upright again and frame 15 leans as far the other way.
    if (f != 0) kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(kwGetSine(static_cast<Angle>(f * 0x10000 / 20)) * 0x800));
    kwDrawChunkModel(TombrelModel(TrWeed));
    kwPopMatrixStack();
}

// ---- Windmill -------------------------------------------------------------------------------

KwVector MillHub(const TaskWork* w) {
    const Angle h = static_cast<Angle>(w->rotation[1]);
    return {w->position.x + w->scale.x * kwGetCosine(h), w->position.y, w->position.z - w->scale.x * kwGetSine(h)};
}

void WindmillExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LandProp* m = LandPropOf(task);
    // Without a land slot the mill still turns and is drawn; there is just no solid vane to move.
    if (m->land) m->land->node.angles[0] = static_cast<Angle>(m->word);
    LandPropNear(task, 88.74f);
    ColliRegister(task);
    // `timer` is unsigned but holds a signed speed, so the cast brings back its sign: 0xFF00 turns
    // the vanes by -256 a frame.
    m->word += static_cast<std::int16_t>(task->work->timer);
}

void WindmillDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    PushAtHeading(w);
    KwMatrix* m = kwGetCurrentMatrix();
    kwDrawChunkModel(TombrelModel(TrMillBase));
    // Moves out to the hub before the X turn, so the vanes spin about their own centre and not
    // about the base.
    kwTranslateMatrix(m, w->scale.x, 0.0f, 0.0f);
    Turn(m, static_cast<Angle>(LandPropOf(task)->word), kwRotateMatrixX);
    kwDrawChunkModel(TombrelModel(TrMillVane));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// ---- Block ----------------------------------------------------------------------------------

KwVector BlockScale(const TaskWork* w) { return {w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f}; }

void TombrelBlockExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LandPropNear(task, BlockNearRadius(task->work->scale));
    LandProp* b = LandPropOf(task);
    b->word = (b->word + 1) % 16;
}

void TombrelBlockDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    // The same Z, X, Y order that BLOCK turns into land angles, so the drawn block and the solid
    // one agree.
    PushTurnedZXY(w);
    const KwVector s = BlockScale(w);
    kwScaleCurrentMatrix(s.x, s.y, s.z);
    kwDrawChunkModel(TombrelModel(TrBlock));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// ---- Spider web, ship, light -----------------------------------------------------------------

void SpiderWebExec(Task* task) { ObjectRangeCheckDefault(task); }

void SpiderWebDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushAtHeading(w);
    KwMatrix* m = kwGetCurrentMatrix();
    // Y, X, Z here, unlike the Z, X, Y order of PushTurnedZXY, so the two cannot be swapped for a
    // web with more than one angle set.
    Turn(m, static_cast<Angle>(w->rotation[0]), kwRotateMatrixX);
    Turn(m, static_cast<Angle>(w->rotation[2]), kwRotateMatrixZ);
    const float s = w->scale.x + 1.0f;
    kwScaleCurrentMatrix(s, s, s);
    kwDrawChunkModel(TombrelModel(TrWeb));
    kwPopMatrixStack();
}

// The ship's motion runs 200 frames.
constexpr int ShipMotionFrames = 200;

// The frame is a float kept as raw bits in the integer `userData.word`. Copying the bytes avoids
// reading one type through a pointer to another, and the word 0 that SHIP starts with reads as
// frame 0.0.
float ShipFrameOf(const Task* task) {
    float f;
    const std::int32_t word = static_cast<std::int32_t>(task->userData.word);
    std::memcpy(&f, &word, sizeof f);
    return f;
}

void ShipExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y,
                    dz = p->position.z - w->position.z;
        int volume = 0;
        // Beyond the audible range ShipVolume gives false and no sound is requested, so the volume
        // is set only right after a request.
        if (ShipVolume(std::sqrt(dx * dx + dy * dy + dz * dz), &volume)) {
            SeRequestTimed(10, task, 1, 0, 15);
            SeSetVolume(task, -1, volume);
        }
    }
    const float f = ShipNextFrame(ShipFrameOf(task), w->scale.y, ShipMotionFrames);
    std::int32_t word;
    std::memcpy(&word, &f, sizeof word);
    task->userData.word = word;
}

void ShipDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushAtHeading(w);
    const float s = w->scale.x + 1.0f;
    kwScaleCurrentMatrix(s, s, s);
    // The hull rolls gently with its motion.
    const float roll = kwGetSine(static_cast<Angle>(ShipFrameOf(task) * 65536.0f / ShipMotionFrames));
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(roll * 0x300));
    kwDrawChunkModel(TombrelModel(TrShip));
    kwPopMatrixStack();
}

// The entries differ only in their last two numbers; the whole part of the placed `scale.z` picks
// one of them.
constexpr LightEntry TombrelLights[3] = {
    {{0.3f, 0.1f, 1.0f}, 100.0f, 0.3f, 1.0f, 0.75f, 1.0f},
    {{0.3f, 0.1f, 1.0f}, 100.0f, 0.3f, 1.0f, 1.0f, 0.5f},
    {{0.3f, 0.1f, 1.0f}, 100.0f, 0.3f, 1.0f, 0.85f, 0.25f},
};

void TombrelLightExec(Task* task) {
    const TaskWork* w = task->work;
    // The light's own reach, squared, takes the place of the default range, matching the test in
    // LIGHT.
    if (ObjectRangeCheck(task, w->scale.x * w->scale.x)) return;
    // Sign and fraction are dropped before the remainder, so the index stays within 0 to 2: -4.7
    // becomes 4 and picks entry 1.
    const int c = static_cast<int>(std::fabs(w->scale.z)) % 3;
    const KwVector at = PosOf(w);
    // The light is asked for anew on every run, once for each of two indices, and flickers only
    // where an entry was given.
    for (int p = 0; p < 2; ++p)
        if (LightEntry* l = EfObjLightAdd(p, &at, &TombrelLights[c], w->scale.x)) EfObjLightFlicker(l);
}

// ---- Pyramid --------------------------------------------------------------------------------

const CollisionShape PyramidShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400, {0.0f, 2.0f, 0.0f}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x27, 0x00, 0x2000, {0.0f, 1.6573f, 0.0f}, 3.358f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x00, 0, {0.0f, 0.0f, 0.0f}, 3.8f, 0, 0, 0, 0, 0, 0},
};

void PyramidDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushTurnedZXY(w);
    kwDrawChunkModel(TombrelModel(TrPyramid));
    kwPopMatrixStack();
}

// ---- Turning ring bar -----------------------------------------------------------------------

void HangRingExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliRegister(task);
    // `scale.z` is the spin in steps of 256 a frame, so 1 makes a full turn in 256 frames and a
    // negative value turns the bar backwards.
    w->rotation[0] = static_cast<std::int32_t>(w->scale.z * 256.0f + static_cast<float>(w->rotation[0]));
}

void HangRingSpokeExec(Task* child) {
    const Task* parent = child->parent;
    if (!parent || !parent->work) return;
    const TaskWork* p = parent->work;
    TaskWork* w = child->work;
    w->position = p->position;
    // The spoke's own angle comes after the parent's three turns and cannot simply be added to one
    // of them. The turns are multiplied into a matrix, in the Y, Z, X order of HangRingDisplay,
    // and read back as the angles given to the collision.
    KwMatrix m = kwIdentityMatrix();
    Turn(&m, static_cast<Angle>(p->rotation[1]), kwRotateMatrixY);
    Turn(&m, static_cast<Angle>(p->rotation[2]), kwRotateMatrixZ);
    Turn(&m, static_cast<Angle>(p->rotation[0]), kwRotateMatrixX);
    Turn(&m, static_cast<Angle>(child->userData.word), kwRotateMatrixZ);
    Angle x = 0, y = 0, z = 0;
    MatrixToAnglesYZX(&m, &x, &y, &z);
    w->rotation[0] = x;
    w->rotation[1] = y;
    w->rotation[2] = z;
    ColliRegister(child);
}

void HangRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float sx = w->scale.x;
    PushAtHeading(w);
    KwMatrix* m = kwGetCurrentMatrix();
    Turn(m, static_cast<Angle>(w->rotation[2]), kwRotateMatrixZ);
    // The brackets are drawn before the X turn and so stay still, while the drums and the hub
    // after it spin.
    for (int side = 0; side < 2; ++side) {
        kwPushMatrixStack();
        if (side) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x8000));
        kwTranslateMatrix(kwGetCurrentMatrix(), -(sx + 60.0f), 0.0f, 0.0f);
        kwDrawChunkModel(TombrelModel(TrRingBracket));
        kwPopMatrixStack();
    }
    Turn(m, static_cast<Angle>(w->rotation[0]), kwRotateMatrixX);
    for (int side = 0; side < 2; ++side) {
        kwPushMatrixStack();
        if (side) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x8000));
        kwTranslateMatrix(kwGetCurrentMatrix(), -22.0f, 0.0f, 0.0f);
        // The drum starts 22 from the centre and is stretched to meet the bracket. With `sx` at 38
        // it is drawn at twice its length, and 22 + 76 reaches the bracket's 98.
        kwScaleCurrentMatrix((sx + 38.0f) / 38.0f, 1.0f, 1.0f);
        kwDrawChunkModel(TombrelModel(TrRingDrum));
        kwPopMatrixStack();
    }
    kwDrawChunkModel(TombrelModel(TrRingHub));
    kwPopMatrixStack();
}

// ---- Crouch wall and board ------------------------------------------------------------------

void WallExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LandPropNear(task, 113.4f);
    ColliRegister(task);
}

// Puts the blink into the alpha byte over white: 0.5 with a top of 255 gives 127, so 0x7FFFFFFF.
// `q` has to stay within 0 to 1 and `top` within 255, or the value would not fit the byte.
std::uint32_t BlinkTint(float q, float top) {
    return static_cast<std::uint32_t>(static_cast<int>(q * top)) * 0x1000000u + 0xFFFFFFu;
}

void WallDisplay(Task* task) {
    const TaskWork* w = task->work;
    // WallWidth also sizes the land, the collision box and the sight test, so the wall is as wide
    // as it looks.
    const float width = WallWidth(w->scale.z);
    kwDrawControlFlags |= 0x2400u;
    PushAtHeading(w);
    kwScaleCurrentMatrix(width, 1.0f, 1.0f);
    // The test depends on the screen being drawn, so a wall can be see-through on one screen and
    // solid on the other.
    if (WallSeeThrough(task)) CnkModelDrawTint(SeeThroughTint, TombrelModel(TrWall));
    else kwDrawChunkModel(TombrelModel(TrWall));
    const std::uint32_t trim = BlinkTint(TombrelBlink(GameFrameCount), 255.0f);
    if (trim == 0xFFFFFFFFu) kwDrawChunkModel(TombrelModel(TrWallTrim));
    else CnkModelDrawTint(trim, TombrelModel(TrWallTrim));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void BoardExec(Task* task) { ObjectRangeCheckDefault(task); }

void BoardDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float s = w->scale.x + 1.0f;
    const std::uint32_t g = static_cast<std::uint8_t>(static_cast<int>(TombrelBlink(GameFrameCount) * 208.0f));
    PushAtHeading(w);
    kwScaleCurrentMatrix(s, s, 1.0f);
    kwDrawChunkModel(TombrelModel(TrBoard));
    // The multiplication repeats the byte in all four channels, so colour and alpha fade together:
    // a blink of 0.5 gives 104 and a tint of 0x68686868.
    CnkModelDrawTint(g * 0x01010101u, TombrelModel(TrBoardGlow));
    kwPopMatrixStack();
}

// ---- Wall eye -------------------------------------------------------------------------------

void EyeDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushAtHeading(w);
    KwMatrix* m = kwGetCurrentMatrix();
    // Y, X, Z is also the order EYE gives to OrderedAngles, which keeps the solid eye lined up
    // with the drawn one.
    Turn(m, static_cast<Angle>(w->rotation[0]), kwRotateMatrixX);
    Turn(m, static_cast<Angle>(w->rotation[2]), kwRotateMatrixZ);
    kwDrawChunkModel(TombrelModel(TrEye));
    // The glow keeps only the translation, so it always faces the camera,
    // and sits 20 toward it.
    kwPushMatrixStack();
    FaceCameraMatrix();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, -20.0f);
    kwDrawChunkModel(TombrelModel(TrEyeGlow));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

// ---- Chimney --------------------------------------------------------------------------------

float ChimneySize(const TaskWork* w) { return w->scale.x + 1.0f; }

// The top stays 120 above the position whatever the chimney's size; the sounds are placed there.
KwVector ChimneyTop(const TaskWork* w) { return {w->position.x, w->position.y + 120.0f, w->position.z}; }

bool PlayerNear(const KwVector& at, float range) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return false;
    const KwVector pp = PosOf(p);
    return kwGetPointDistance(&at, &pp) < range * range;
}

void ChimneyExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliRegister(task);
    // Worked on as a local copy because ChimneyEruptionStep changes it by reference; the last line
    // stores it again.
    std::int32_t counter = static_cast<std::int32_t>(task->userData.word);
    const KwVector top = ChimneyTop(w);
    const float at[3] = {top.x, top.y, top.z};
    if (w->mode == 1) {
        ChimneyEruptionStep(w->mode, counter, GameFrameCount);
        // The step may just have ended the eruption, so `mode` is tested again before the sound is
        // asked for.
        if (w->mode == 1 && PlayerNear(top, 250.0f)) SeRequestAtTimed(13, at, task, 1, 50, 15);
    }
    // One chance in 300 per frame, so a quiet chimney waits about 300 frames on average.
    if (w->mode == 0 && Rand() < 1.0f / 300.0f) {
        w->mode = 1;
        counter = 0;
        if (PlayerNear(top, 250.0f)) SeRequestAt(12, at, nullptr, 0, 50);
    }
    task->userData.word = counter;
}

void ChimneyDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int counter = static_cast<int>(task->userData.word);
    // The -1 tells the draw that no eruption is under way, since 0 is already its first step.
    TombrelChimneyDraw(PosOf(w), static_cast<Angle>(w->rotation[1]), ChimneySize(w), w->mode == 1 ? counter : -1);
}

// ---- Snake rail -----------------------------------------------------------------------------

void RailDisplay(Task* task) { DrawAtHeading(task->work, TombrelModel(TrRail)); }

} // namespace

// ---- Shared steps ---------------------------------------------------------------------------

KwVector PosOf(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// For objects that are turned by their heading alone: any other angle in the placement is ignored,
// just as PushAtHeading does.
void HeadingAngles(const TaskWork* w, Angle out[3]) {
    out[0] = out[2] = 0;
    out[1] = static_cast<Angle>(w->rotation[1]);
}

// Like PushTurnedZXY this leaves the stack pushed, and the caller pops it.
void PushAtHeading(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    Turn(m, static_cast<Angle>(w->rotation[1]), kwRotateMatrixY);
}

void DrawAtHeading(const TaskWork* w, KwModel* model) {
    PushAtHeading(w);
    kwDrawChunkModel(model);
    kwPopMatrixStack();
}

void FaceCameraMatrix() {
    KwMatrix* g = kwGetCurrentMatrix();
    // Elements 3, 7 and 11 hold the translation. Everything else becomes identity, so scale is
    // lost along with rotation; call it inside a push if the old matrix is needed again.
    const float tx = g->m[3], ty = g->m[7], tz = g->m[11];
    *g = kwIdentityMatrix();
    g->m[3] = tx;
    g->m[7] = ty;
    g->m[11] = tz;
}

MovableLandSlot* TombrelLandClaim(Task* task, TombrelLandId id, std::uint32_t clearBits, const Angle angles[3],
                                  const KwVector& scale, const KwVector& at, std::uint32_t entryFlags) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) {
        // Told once for each kind of land, because many objects of one kind may fail for the same
        // reason.
        static bool told[TrLandCount] = {};
        if (!told[id]) {
            told[id] = true;
            RuntimeDiagnostic("Stage 28 %s: no movable land slot is free; it is drawn only.\n",
                              task->name ? task->name : "?");
        }
        return nullptr;
    }
    KwObject& n = slot->node;
    // The node is copied, so the angles, scale and position set below belong to this object and
    // leave the shared one as it was.
    n = *TombrelLandNode(id);
    n.flags &= ~clearBits;
    for (int i = 0; i < 3; ++i) n.angles[i] = angles[i];
    n.scale = scale;
    n.position = at;
    // Added only once the node is filled in. The land list is given a pointer into the slot, so
    // the slot has to be released through LandObjectTaskRelease before it is used for something
    // else.
    DynamicLandAdd(entryFlags, &n, task);
    return slot;
}

// Valid only for tasks started by LandPropStart. Their counter is kept in the record's `word`,
// since `userData` holds the pointer.
LandProp* LandPropOf(const Task* task) { return static_cast<LandProp*>(task->userData.pointer); }

// Null means that no record could be made and the task was not changed. A record whose `land` is
// null is a normal result: the object is drawn but has nothing solid, so users of `land` have to
// test it.
LandProp* LandPropStart(Task* task, TombrelLandId id, std::uint32_t clearBits, const Angle angles[3],
                        const KwVector& scale, const KwVector& at, std::uint32_t entryFlags) {
    auto* prop = static_cast<LandProp*>(MemCalloc(1, sizeof(LandProp), __FILE__, __LINE__));
    if (!prop) return nullptr;
    task->userData.pointer = prop;
    task->destructor = LandPropFree;
    prop->land = TombrelLandClaim(task, id, clearBits, angles, scale, at, entryFlags);
    return prop;
}

void LandPropNear(Task* task, float radius) {
    const LandProp* prop = LandPropOf(task);
    if (!prop || !prop->land) return;
    // The distance is taken from the land node, which for a windmill is the hub and not the task's
    // position. Bit 0x100 is set or cleared on every call, so it follows the player in and out of
    // the sphere.
    if (PlayerInSphere(&prop->land->node.position, radius)) task->work->flags |= 0x100u;
    else task->work->flags &= ~0x100u;
}

void LandPropExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // `nearRadius` has to be set after LandPropStart, as EYE and SNEAKRAIL do; the zero-filled
    // record starts with 0.
    if (const LandProp* prop = LandPropOf(task)) LandPropNear(task, prop->nearRadius);
}

void LandPropFree(Task* task) {
    if (LandProp* prop = LandPropOf(task)) {
        // The land goes first, because its slot can be reached only through the record freed next.
        LandObjectTaskRelease(task, prop->land);
        MemFree(prop, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

int WallSeeThrough(Task* task) {
    if (!task || !task->work) return 0;
    // An index outside the two screens falls back to screen 0, which keeps the array reads below
    // in bounds.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const TaskWork* pw = PlayerTaskWorks[screen];
    const CameraView* view = CameraViews[screen];
    if (!pw || !view) return 0;
    const TaskWork* w = task->work;
    const KwVector at = PosOf(w);
    // Player and camera are both brought into the wall's own space, so the sight test need not
    // deal with position or heading.
    const KwVector p = DoorLocalPoint(PosOf(pw), at, w->rotation[1]);
    const KwVector c = DoorLocalPoint(view->pos, at, w->rotation[1]);
    return WallSightLocal(p, c, WallWidth(w->scale.z));
}

// ---- Rules ----------------------------------------------------------------------------------

int NeonFlickerStep(NeonFlickerState& s, float r, float fresh) {
    int request = -1;
    switch (s.step) {
    case 0:
        s.glow = static_cast<std::uint16_t>(s.glow - 0x800);
        if (s.glow <= 0x800) s.glow = 0x800, s.step = 1;
        break;
    case 1:
        s.glow = static_cast<std::uint16_t>(s.glow + 0x800);
        if (r < 0.333f) s.step = 2;
        else if (s.glow >= 0x2000) s.glow = 0x2000, s.step = 2;
        break;
    case 2:
        s.glow = static_cast<std::uint16_t>(s.glow - 0x800);
        if (s.glow <= 0x800) s.glow = 0x800, s.step = fresh < 0.5f ? 3 : 1;
        break;
    default:
        s.glow = static_cast<std::uint16_t>(s.glow + 0x800);
        if (s.glow >= 0x4000) s.glow = 0x4000, request = 0;
        break;
    }
    return request;
}

// The sine makes the fade uneven: 0x800 gives 49, 0x2000 gives 180 and 0x4000 gives 255.
int NeonBrightness(std::uint16_t glow) { return static_cast<int>(kwGetSine(static_cast<Angle>(glow)) * 255.0f); }

int WeedNextFrame(int f, float scaleY, bool runThrough) {
    constexpr int SwayFrames = 20;
    // Frame 0 means at rest. A run starts the sway on its first step, clamped to the frames that
    // exist: with `scaleY` at 0 that is frame 1, and with -1 it stays at rest.
    if (f == 0) return runThrough ? std::clamp(static_cast<int>(scaleY + 1.0f), 0, SwayFrames - 1) : 0;
    // The fraction is dropped on every call, so a speed of 1.5 takes frame 1 to 2.5 and then to 2.
    f = static_cast<int>(scaleY + 1.0f + static_cast<float>(f));
    // A speed below one frame would never reach the end: such a sway stops.
    return f >= SwayFrames || f <= 0 ? 0 : f;
}

// Keeps the low 16 bits and reads them as signed, so 0xFF00 means -256.
int WindmillSpeed(std::int32_t rotationZ) { return static_cast<std::int16_t>(rotationZ & 0xFFFF); }

float BlockNearRadius(const TaskVector& s) {
    // The longest side sets the radius: a placed scale of 0, 1, 0 gives 200 * 2 + 10 = 410.
    return 200.0f * std::max({s.x + 1.0f, s.y + 1.0f, s.z + 1.0f}) + 10.0f;
}

bool ShipVolume(float d, int* volume) {
    // Written as a negated comparison so that a distance that is not a number is refused too;
    // `volume` is then left untouched. Otherwise it holds 85 up to 1500 and falls in a straight
    // line from there: 2500 gives 30, and the last stretch before 3500 goes below 0.
    if (!(d < 3500.0f)) return false;
    *volume = d <= 1500.0f ? 85 : static_cast<int>((3500.0f - d) / 2000.0f * 110.0f - 25.0f);
    return true;
}

float ShipNextFrame(float frame, float scaleY, int frameCount) {
    if (frameCount <= 0) return 0.0f;
    const float last = static_cast<float>(frameCount - 1);
    // At a `scaleY` of 0 the motion advances 0.667 a call, so 200 frames take about 299 calls. A
    // `scaleY` below -1 runs it backwards, and both ends wrap round.
    frame += (scaleY + 1.0f) * 0.667f;
    if (frame > last) frame = 0.0f;
    if (frame < 0.0f) frame = last;
    return frame;
}

std::vector<std::int32_t> HangRingSpokeAngles() {
    std::vector<std::int32_t> out;
    // Gives 0, 6553, 13106, 19659 and 26212; the next value, 32765, is shut out by the bound. Five
    // angles over half a turn are enough because each spoke child has a shape on both sides of the
    // centre.
    for (std::int32_t a = 0; a < 32765; a += 6553) out.push_back(a);
    return out;
}

void HangRingBarShapes(float sx, CollisionShape out[4]) {
    // Half of `sx` goes to the centre and half to the length, so the inner end stays at 41 - 19 =
    // 22 and the outer end moves to 60 + `sx`. That is the span drawn for the drums, with the end
    // spheres 10 further out.
    const float h = sx / 2.0f;
    out[0] = {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x200, {41.0f + h, 0, 0}, 2.0f, 19.0f + h, 0, 0, 0, 0, 0x4000};
    out[1] = {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x200, {-41.0f - h, 0, 0}, 2.0f, 19.0f + h, 0, 0, 0, 0, 0x4000};
    out[2] = {0, ColliFormSphere, 0x77, 0x0C, 0x200, {70.0f + sx, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};
    out[3] = {0, ColliFormSphere, 0x77, 0x0C, 0x200, {-70.0f - sx, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};
}

float TombrelBlink(std::uint32_t frame) {
    const std::uint32_t c = frame % 60;
    // A quick rise and a slow fall over 60 frames: frames 0 to 4 go from 0 to 1 in quarters, frame
    // 5 is still 1, frame 32 is 0.5 and frame 59 is 0.
    return c < 5 ? static_cast<float>(c) * 0.25f : static_cast<float>(59 - c) / 54.0f;
}

// Only whether the whole part is even or odd counts, and the sign does not: 0 and -2.5 give 0.8, 1
// gives 1.0625.
float WallWidth(float scaleZ) { return static_cast<int>(std::fabs(scaleZ)) % 2 == 0 ? 0.8f : 1.0625f; }

int WallSightLocal(const KwVector& p, const KwVector& c, float w) {
    // The plane lies 10 in front of the wall's origin.
    const float pz = p.z + 10.0f, cz = c.z + 10.0f;
    // Two points on the same side cannot have the wall between them. Equal depths are refused
    // first, which also keeps the division below from having a zero divisor.
    if (cz == pz || cz * pz > 0.0f) return 0;
    // `t` is how far along the line from camera to player the plane is met. Depths of 40 and -40
    // give 0.5, the midpoint.
    const float t = -cz / (pz - cz);
    const float x = c.x + (p.x - c.x) * t, y = c.y + (p.y - c.y) * t;
    // The margin of 5 on each side makes the opening a little wider than the wall: 45 for a width
    // of 0.8 and 58.125 for 1.0625.
    const float half = w * 100.0f / 2.0f + 5.0f;
    return x > -half && x < half && y > -10.0f && y < 60.0f ? 1 : 0;
}

void ChimneyEruptionStep(std::uint8_t& mode, std::int32_t& counter, std::uint32_t frame) {
    // Odd frames are skipped, so the ten steps of an eruption last about 20 frames.
    if (mode != 1 || (frame & 1u)) return;
    if (++counter >= 10) {
        mode = 0;
        counter = 0;
    }
}

int ChimneyBackgroundPhase(std::uint32_t frame, int i) {
    // Each index runs 11 frames ahead of the one before, so neighbours erupt one after another.
    // Index 2 starts at frame 278, where 278 + 22 comes round to 0, shows phases 0 to 9 and then
    // rests at -1 for 290 frames.
    const std::uint32_t phase = (frame + 11u * static_cast<std::uint32_t>(i)) % 300u;
    return phase < 10u ? static_cast<int>(phase) : -1;
}

// ---- Object-list inits ----------------------------------------------------------------------

void TombrelWarpInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* trip = static_cast<WarpTrip*>(MemCalloc(1, sizeof(WarpTrip), __FILE__, __LINE__));
    if (!trip) return;
    task->userData.pointer = trip;
    task->exec = WarpExec;
    task->display = EmptyFunc;
    task->destructor = WarpDestruct;
    // The placement carries the arrival heading in `rotation[2]` and the destination in `scale`.
    // The angle is read first and then cleared, so that it does not stay behind as a roll of the
    // box.
    w->timer = static_cast<std::uint16_t>(w->rotation[2] & 0xFFFF);
    trip->heading = static_cast<Angle>(w->timer);
    trip->to = {w->scale.x, w->scale.y, w->scale.z};
    w->rotation[2] = 0;
    const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, -10.0f, 0.0f}, 25.0f, 10.0f, 25.0f,
                                  0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
}

int TombrelWarpTimer(const Task* task) {
    const WarpTrip* trip = task ? TripOf(task) : nullptr;
    // 0 stands both for a warp that is waiting and for a task without a trip.
    return trip ? trip->timer : 0;
}

void NEON(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = NeonExec;
    task->display = NeonDisplay;
    task->destructor = EmptyFunc;
    w->mode = 0;
    task->userData.word = -1;
    // A random start of the frame count keeps lamps placed together from wobbling in step.
    w->rotation[0] = static_cast<std::int32_t>(Rand() * 65536.0f);
    w->id = 255;
    // Full glow, matching the alpha of 255 above; the first fade counts down from this value.
    w->timer = 0x4000;
}

namespace {
// A prop without a record: the range test, its exec and display, its word.
void StartProp(Task* task, TaskFunc exec, TaskFunc display, std::int32_t word) {
    // When the range test is true nothing is set up, so `word` and the callbacks count only for a
    // task that passes it.
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = exec;
    task->display = display;
    task->destructor = EmptyFunc;
    task->userData.word = word;
}
} // namespace

void WEED(Task* task) { StartProp(task, WeedExec, WeedDisplay, 0); }

void WINDMILL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // One random angle goes both to the land node and to the record, so solid and drawn vanes
    // start together while separate mills differ.
    const std::int32_t vane = static_cast<std::int32_t>(Rand() * 65535.0f);
    const Angle angles[3] = {static_cast<Angle>(vane), static_cast<Angle>(w->rotation[1]), 0};
    LandProp* m = LandPropStart(task, TrLandVane, 3u, angles, {1.0f, 1.0f, 1.0f}, MillHub(w), 0x38400001u);
    if (!m) return;
    m->word = vane;
    task->exec = WindmillExec;
    task->display = WindmillDisplay;
    // `rotation[2]` carries the speed in the placement. It moves to `timer` and is cleared, so it
    // is not taken for a roll.
    w->timer = static_cast<std::uint16_t>(WindmillSpeed(w->rotation[2]));
    w->rotation[2] = 0;
    CollisionShape shapes[3] = {
        {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 0.0f, 0.0f}, 100.0f, 0.175f, 0.175f, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0x0C, 0x2000, {100.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0x0C, 0x2000, {-100.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    };
    ColliInit(task, shapes, 3, 4);
}

// The angles of an object turned in the order `first`, `second`, `third`.
void OrderedAngles(const TaskWork* w, const int order[3], Angle out[3]) {
    // The land node is given its angles in one fixed order, whatever order the object is drawn in.
    // The turns are therefore multiplied in the drawing order and the matrix is split again;
    // copying the raw angles would tilt the solid shape differently once two or more are set.
    static void (*const rotate[3])(KwMatrix*, Angle) = {kwRotateMatrixX, kwRotateMatrixY, kwRotateMatrixZ};
    KwMatrix m = kwIdentityMatrix();
    for (int i = 0; i < 3; ++i) Turn(&m, static_cast<Angle>(w->rotation[order[i]]), rotate[order[i]]);
    MatrixToAnglesZYX(&m, &out[0], &out[1], &out[2]);
}

void BLOCK(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    static constexpr int zxy[3] = {2, 0, 1};
    Angle angles[3];
    OrderedAngles(w, zxy, angles);
    LandProp* b = LandPropStart(task, TrLandBlock, 7u, angles, BlockScale(w), PosOf(w), 1u);
    if (!b) return;
    task->exec = TombrelBlockExec;
    task->display = TombrelBlockDisplay;
    b->word = static_cast<std::int32_t>(Rand() * 16.0f) & 15;
}

void SPIDERWEB(Task* task) { StartProp(task, SpiderWebExec, SpiderWebDisplay, 0); }

void SHIP(Task* task) { StartProp(task, ShipExec, ShipDisplay, 0); }

void LIGHT(Task* task) {
    const TaskWork* w = task->work;
    if (ObjectRangeCheck(task, w->scale.x * w->scale.x)) return;
    task->exec = TombrelLightExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
}

void PYRAMID(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = PyramidExec;
    task->display = PyramidDisplay;
    task->destructor = ComObjWorkFree;
    // The low byte is a parameter and not an angle. It is cleared after reading because
    // PyramidDisplay would draw it as a tilt.
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    w->rotation[2] = 0;
    ColliInit(task, PyramidShapes, 3, 4);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector at = PosOf(w);
    // The pyramid stays in place without physics if this allocation fails; `extraWork` is set only
    // for a record that exists.
    if (ComObjWork* physics = ComObjWorkAlloc(&at)) {
        physics->groundBounce = 0.39f;
        physics->flags |= ComObjMayRest;
        task->extraWork = reinterpret_cast<ExtraWork*>(physics);
    }
}

void HANGRING(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CollisionShape bar[4];
    HangRingBarShapes(task->work->scale.x, bar);
    ColliInit(task, bar, 4, 4);
    static const CollisionShape spokes[2] = {
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x200, {20.1849f, 0, 0}, 2.1115f, 7.1774f, 0, 0, 0, 0, 0},
        {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x200, {-20.1849f, 0, 0}, 2.1115f, 7.1774f, 0, 0, 0, 0, 0},
    };
    for (std::int32_t a : HangRingSpokeAngles()) {
        Task* child = TaskCreateChild(TaskWithWork, HangRingSpokeExec, task);
        // A failed child ends the loop but not the setup: the bar keeps its own four shapes and
        // the spokes made so far.
        if (!child) break;
        // HangRingSpokeExec reads this as the spoke's angle about Z.
        child->userData.word = a;
        ColliInit(child, spokes, 2, 4);
    }
    task->display = HangRingDisplay;
    task->exec = HangRingExec;
    task->destructor = EmptyFunc;
}

void WALL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // The same width goes into the land scale and the collision box, which keeps both in step with
    // WallDisplay.
    const float width = WallWidth(w->scale.z);
    Angle angles[3];
    HeadingAngles(w, angles);
    if (!LandPropStart(task, TrLandWall, 7u, angles, {width, 1.0f, 1.0f}, PosOf(w), 0x20000001u)) return;
    task->exec = WallExec;
    task->display = WallDisplay;
    const CollisionShape shape = {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0.0f, 32.5f, -15.0f}, 37.5f * width, 17.5f, 5.0f,
                                  0, 0, 0, 0x4000};
    ColliInit(task, &shape, 1, 4);
}

void TombrelBoard(Task* task) { StartProp(task, BoardExec, BoardDisplay, 0); }

void EYE(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    static constexpr int yxz[3] = {1, 0, 2};
    Angle angles[3];
    OrderedAngles(w, yxz, angles);
    LandProp* eye = LandPropStart(task, TrLandEye, 3u, angles, {1.0f, 1.0f, 1.0f}, PosOf(w), 0x40000001u);
    if (!eye) return;
    eye->nearRadius = 210.0f;
    task->exec = LandPropExec;
    task->display = EyeDisplay;
}

void CHIMNEY(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->userData.word = 0;
    task->display = ChimneyDisplay;
    task->exec = ChimneyExec;
    task->destructor = EmptyFunc;
    w->mode = 0;
    // Centre depth, radius and length of the capsule all grow with the size, while ChimneyTop
    // stays at a fixed height.
    const float s = ChimneySize(w);
    const CollisionShape shape = {0, ColliFormCapsule, 0x77, 0x0C, 0xA000, {0.0f, -190.0f * s, 0.0f}, 25.0f * s,
                                  300.0f * s, 0, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
}

void SNEAKRAIL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    Angle angles[3];
    HeadingAngles(w, angles);
    LandProp* rail = LandPropStart(task, TrLandRail, 7u, angles, {1.0f, 1.0f, 1.0f}, PosOf(w), 0x40000001u);
    if (!rail) return;
    rail->nearRadius = 34.223f;
    task->exec = LandPropExec;
    task->display = RailDisplay;
}
