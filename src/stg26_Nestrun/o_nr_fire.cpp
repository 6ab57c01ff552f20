// The base's fires: fire pots, the two torches, the wall fire mouths (which
// players stand on), the snake brazier with its lid and eight flames, and the
// invisible torch lights that light every player out of the dark volumes.
// The flames are the tomb's flame billboards, in the base's own colours.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjLight.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/FlameStand.h"
#include "src/stg25_Cryptel/TombModels.h"

#include <cmath>

// Flame places at scale 1, all about 72.7 from the axis. SnakePotInit puts the burning shapes and
// SnakePotFlame the pictures at these same points, so a change here moves both.
const KwVector SnakePotFlames[8] = {{0.0f, 98.155f, 72.677f},    {0.0f, 98.155f, -72.677f},  {72.677f, 98.155f, 0.0f},
                                    {-72.677f, 98.155f, 0.0f},   {-51.391f, 98.155f, -51.391f}, {51.391f, 98.155f, 51.391f},
                                    {51.391f, 98.155f, -51.391f}, {-51.391f, 98.155f, 51.391f}};

namespace {

constexpr std::uint32_t FireMask = 0x400u;

// Scales are stored as a difference from 1, so 0 means natural size. Shapes, models and land below
// must all use these sums, or a resized fire would burn beside its picture.
float Sx(const TaskWork* w) { return w->scale.x + 1.0f; }
float Sy(const TaskWork* w) { return w->scale.y + 1.0f; }
// The whole part of the absolute scale.z, modulo 3: 5.9 and -5.9 both give colour 2.
int NrColour(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) % 3; }

void NrCrackle(Task* task, float x, float y, float z, float limit, int volume) {
    FlameCrackle(task, 0, {x, y, z}, limit, volume);
}

// Leaves a pushed matrix for the caller to pop, with yaw as the only turn. That is why the init
// functions of the pots and torches zero the other two angles.
void NrBegin(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(NestrunObjectTexList());
}

// For flames drawn without the face option: the turn is worked out here from the object's yaw and
// handed over with the draw.
Angle CameraHeadingLess(const TaskWork* w) { return FlameCameraTurn(static_cast<Angle>(w->rotation[1])); }

void NrFlame(const TaskWork* w, const KwVector& offset, bool face, const KwVector* scale, Angle turn, int frame,
             int colour) {
    // TombFlameModel hands back the model and, through the pointer, the word that belongs to it;
    // FlameDrawAt needs the two together with the colour's texture list.
    std::uint16_t* word = nullptr;
    KwModel* flame = TombFlameModel(&word);
    FlameDrawAt(w, {flame, word, NestrunFireTexList(colour)}, frame, offset, face, scale, turn);
}

// Common start of the fires. The flame goes into the late display, apart from the body. The
// destructor set here releases nothing, so a fire that claims land must put TombLandRelease in its
// place after this call.
void NrFireStart(Task* task, TaskFunc exec, TaskFunc display, TaskFunc flame, const CollisionShape* shapes, int count) {
    task->exec = exec;
    task->display = display;
    task->displayLate = flame;
    task->destructor = EmptyFunc;
    if (count) ColliInit(task, shapes, count, 4);
    FlameCounterStart(task->work);
}

// Registers the collision for this run and moves on the flame counter whose value the flame
// functions read from the timer. MouthExec and SnakePotExec do the same two steps themselves.
void NrFireTail(Task* task) {
    ColliRegister(task);
    FlameCounterStep(task->work);
}

// ---- FIREPOT, TORCH, TORCH2 -------------------------------------------------------------------

void FirePotExec(Task* task) {
    // Out of range the run ends here, so the fire neither burns, crackles nor advances its flame.
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    NrCrackle(task, w->position.x, w->position.y + Sy(w) * 8.0f, w->position.z, 100.0f, 20);
    NrFireTail(task);
}
void FirePotDisplay(Task* task) {
    const TaskWork* w = task->work;
    NrBegin(w);
    const KwVector s = {Sx(w), Sy(w), Sx(w)};
    DrawGcModelScaledXYZ(TombGcModel(TombGcFirepot), &s);
    kwPopMatrixStack();
}
void FirePotFlame(Task* task) {
    const TaskWork* w = task->work;
    // One factor serves both horizontal axes, so the flame, like the pot, stays round when only
    // its height is changed.
    const KwVector s = {Sx(w), Sy(w), Sx(w)};
    NrFlame(w, {0.0f, 17.945f * Sy(w), 0.0f}, true, &s, 0, w->timer, NrColour(w));
}

void TorchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    NrCrackle(task, w->position.x, w->position.y + 60.0f, w->position.z, 100.0f, 20);
    NrFireTail(task);
}
void TorchDisplay(Task* task) {
    const TaskWork* w = task->work;
    NrBegin(w);
    kwDrawChunkModel(TombCnkModel(TombCnkTorch));
    // NestrunTorchInit raised the whole torch by scale.y; lowering the pole by the same amount
    // draws it from the placed height. With a scale.y of 10 the head stands 10 higher and the pole
    // starts where the set put it.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -w->scale.y, 0.0f);
    kwDrawChunkModel(TombCnkModel(TombCnkTorchPole));
    kwPopMatrixStack();
}
void TorchFlame(Task* task) {
    const TaskWork* w = task->work;
    NrFlame(w, {0.0f, 57.159f, 0.0f}, true, nullptr, 0, w->timer, NrColour(w));
}

void Torch2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    NrCrackle(task, w->position.x, w->position.y + Sy(w) * 8.0f, w->position.z, 100.0f, 20);
    NrFireTail(task);
}
void Torch2Display(Task* task) {
    const TaskWork* w = task->work;
    NrBegin(w);
    DrawGcModelScaled(TombGcModel(TombGcTorch2), Sx(w));
    kwPopMatrixStack();
}
void Torch2Flame(Task* task) {
    const TaskWork* w = task->work;
    // This flame sits in front of the wall fitting, so its offset has a forward part, and it gets
    // a ready-made turn in place of the face option.
    NrFlame(w, {0.0f, 6.832f, 5.116f}, false, nullptr, CameraHeadingLess(w), w->timer, NrColour(w));
}

// ---- MOUTH ------------------------------------------------------------------------------------

void MouthExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The larger scale decides, so a mouth stretched in one direction is still flagged in time:
    // scales of 1 and 1.5 give 1.5 * 31.1 + 10, or 56.65.
    TombNearFlag(w, TombLandPosition(task), std::fmax(Sx(w), Sy(w)) * 31.1f + 10.0f);
    ColliRegister(task);
    NrCrackle(task, w->position.x, w->position.y + Sy(w) * 5.0f, w->position.z, 100.0f, 20);
    FlameCounterStep(w);
}
void MouthDisplay(Task* task) {
    const TaskWork* w = task->work;
    NrBegin(w);
    const KwVector s = {Sx(w), Sy(w), Sx(w)};
    DrawGcModelScaledXYZ(TombGcModel(TombGcMouth), &s);
    kwPopMatrixStack();
}
void MouthFlame(Task* task) {
    const TaskWork* w = task->work;
    const KwVector s = {Sx(w), Sy(w), Sx(w)};
    NrFlame(w, {0.0f, -12.5f, 12.68f}, true, &s, 0, w->timer, NrColour(w));
}

// ---- SNAKEPOT ---------------------------------------------------------------------------------

void SnakeLidExec(Task* task) {
    const Task* parent = task->parent;
    if (!parent || !parent->work) return;
    TaskWork* w = task->work;
    w->position = parent->work->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = parent->work->rotation[i];
    w->scale = parent->work->scale;
    TombNearFlag(w, TombLandPosition(task), std::fmax(Sx(w), Sy(w)) * 105.0f + 10.0f);
}

void SnakePotLidInit(Task* task) {
    const Task* parent = task->parent;
    if (!parent || !parent->work) return;
    TaskWork* w = task->work;
    // The parent's placement has to be copied before the claim, because the angles and the scales
    // given to the land are read from this work.
    w->position = parent->work->position;
    for (int i = 0; i < 3; ++i) w->rotation[i] = parent->work->rotation[i];
    w->scale = parent->work->scale;
    task->exec = SnakeLidExec;
    task->destructor = TombLandRelease;
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    // The size flags are derived from the scaled radius, so a larger brazier gets flags to match.
    TombLandClaim(task, TombLandSnakeLid, 7u, angles, {Sx(w), Sy(w), Sx(w)},
                  LandEntrySizeFlags(std::fmax(Sx(w), Sy(w)) * 117.1f) | 0x21u);
}

void SnakePotExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    TombNearFlag(w, TombLandPosition(task), std::fmax(Sx(w), Sy(w)) * 117.1f + 10.0f);
    ColliRegister(task);
    // One sound at the middle stands for all eight flames. Its limit grows with the width: 150 at
    // natural size, 300 at twice that.
    NrCrackle(task, w->position.x, w->position.y + Sy(w) * 100.0f, w->position.z, Sx(w) * 150.0f, 50);
    FlameCounterStep(w);
}
void SnakePotDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Global draw bits, set for this model only and cleared again below.
    kwDrawControlFlags |= 0x2400u;
    NrBegin(w);
    const KwVector s = {Sx(w), Sy(w), Sx(w)};
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    DrawGcModelScaledLit(&s, angles, &at, TombGcModel(TombGcSnakePot), 117.1f);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}
void SnakePotFlame(Task* task) {
    const TaskWork* w = task->work;
    for (int i = 0; i < 8; ++i) {
        const KwVector o = {SnakePotFlames[i].x * Sx(w), SnakePotFlames[i].y * Sy(w), SnakePotFlames[i].z * Sx(w)};
        // Neighbouring flames run 3 frames apart in a cycle of 16, so no two of the eight show the
        // same frame. With the timer at 10 the first three show 10, 13 and 0. The colour is always
        // 2 here, whatever the set's scale.z.
        NrFlame(w, o, false, nullptr, CameraHeadingLess(w), (w->timer + 3 * i) & 15, 2);
    }
}

// ---- TAIMATSU ---------------------------------------------------------------------------------

constexpr LightEntry NrTorchLights[3] = {{{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 0.75f, 1.0f},
                                         {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 0.5f},
                                         {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 0.75f, 0.25f}};

// True means in range, the opposite sense to ObjectRangeCheckDefault, and the range is the
// object's own scale.x: a value of 10 is passed on squared, as 100.
bool TaimatsuInRange(Task* task) {
    const float r = task->work->scale.x;
    // A range of 0 keeps the light: a squared range of 0 means no range test.
    return r == 0.0f || !ObjectRangeCheck(task, r * r);
}

// Adds the light anew on each run for each player who may have it, so it stops by itself once the
// player enters a dark volume or the torch is out of range. Only a light that was really added is
// made to flicker.
void TaimatsuExec(Task* task) {
    if (!TaimatsuInRange(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    for (int p = 0; p < 2; ++p)
        if (NestrunTaimatsuLights(p))
            if (LightEntry* light = EfObjLightAdd(p, &at, &NrTorchLights[NrColour(w)], w->scale.x)) EfObjLightFlicker(light);
}

} // namespace

bool NestrunTaimatsuLights(int player) {
    // Must come first, as the number indexes two arrays kept for two players.
    if (player < 0 || player > 1) return false;
    // Both dark values have to be 0; one alone is enough to keep the torch light from this player.
    return NestrunDarkCollect[player] == 0 && NestrunDarkCurrent[player] == 0;
}

void NestrunFirePotInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float sx = Sx(w), sy = Sy(w);
    w->rotation[0] = w->rotation[2] = 0;
    // The shapes are built on each call, not kept static, because they depend on this pot's scale:
    // widths follow sx, heights and centres sy.
    const CollisionShape shapes[2] = {
        {0, ColliFormCapsule, 0x70, 0x22, FireMask, {0, 37.0f * sy, 0}, 9.0f * sx, 15.0f * sy, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0, 11.0f * sy, 0}, 15.0f * sx, 11.0f * sy, 0, 0, 0, 0, 0}};
    NrFireStart(task, FirePotExec, FirePotDisplay, FirePotFlame, shapes, 2);
}

void NestrunTorchInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Comes after the range check, so an init that returns early has not moved the torch.
    // TorchDisplay counts on exactly one such raise.
    w->position.y += w->scale.y;
    w->rotation[0] = w->rotation[2] = 0;
    static const CollisionShape shapes[3] = {
        {0, ColliFormCapsule, 0x70, 0x22, FireMask, {0, 72.5f, 0}, 6.0f, 6.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0, 27.5f, 0}, 2.0f, 27.5f, 0, 0, 0, 0, 0},
        {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0, 57.5f, 0}, 7.071f, 2.5f, 7.071f, 0, 0, 0x2000, 0}};
    NrFireStart(task, TorchExec, TorchDisplay, TorchFlame, shapes, 3);
}

void NestrunTorch2Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // One factor serves all axes, since Torch2Display draws the model with a uniform scale from
    // scale.x.
    const float sx = Sx(w);
    w->rotation[0] = w->rotation[2] = 0;
    const CollisionShape shapes[2] = {
        {0, ColliFormCapsule, 0x70, 0x22, FireMask, {0, 15.5f * sx, 5.0f * sx}, 3.0f * sx, 5.0f * sx, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0, 2.5f * sx, 0}, 10.0f * sx, 2.5f * sx, 0, 0, 0, 0, 0}};
    NrFireStart(task, Torch2Exec, Torch2Display, Torch2Flame, shapes, 2);
}

void NestrunMouthInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float sx = Sx(w), sy = Sy(w);
    const CollisionShape shape = {0, ColliFormCylinder, 0x70, 0x22, FireMask, {0, -3.842f * sy, 12.682f * sx},
                                  3.5f * sx, 11.725f * sy, 0, 0, 0, 0, 0};
    NrFireStart(task, MouthExec, MouthDisplay, MouthFlame, &shape, 1);
    // Replaces the radius left by ColliInit with a fixed one; the test covers a task that got no
    // collision record.
    if (w->collision) w->collision->radius = 20.0f;
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    TombLandClaim(task, TombLandMouth, 7u, angles, {sx, sy, sx}, 0x40000001u);
    // Has to follow NrFireStart, which sets an empty destructor; in the other order the claimed
    // land would not be released.
    task->destructor = TombLandRelease;
}

void SnakePotInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The lid comes first: if it cannot be created, the function leaves before the pot has any
    // shapes or land, and no brazier without a lid appears.
    Task* lid = TaskCreateChild(TaskWithWork, SnakePotLidInit, task);
    if (!lid) return;
    TaskWork* w = task->work;
    const float sx = Sx(w), sy = Sy(w);
    // One burning capsule for each flame, placed by the same scaled table the flames are drawn
    // from.
    CollisionShape shapes[8];
    for (int i = 0; i < 8; ++i)
        shapes[i] = {0, ColliFormCapsule, 0x70, 0x22, FireMask,
                     {SnakePotFlames[i].x * sx, SnakePotFlames[i].y * sy, SnakePotFlames[i].z * sx},
                     5.0f * sx, 10.0f * sy, 0, 0, 0, 0, 0};
    NrFireStart(task, SnakePotExec, SnakePotDisplay, SnakePotFlame, shapes, 8);
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    TombLandClaim(task, TombLandSnakePot, 7u, angles, {sx, sy, sx}, 0x00000001u);
    // Set last for the same reason as in NestrunMouthInit: the land claimed above needs releasing.
    task->destructor = TombLandRelease;
}

// Uses the torch's own range instead of the default one, as its exec does. There is no model to
// draw, so the display stays null and the light is the whole effect.
void NestrunTaimatsuInit(Task* task) {
    if (!TaimatsuInRange(task)) return;
    task->exec = TaimatsuExec;
    task->display = nullptr;
    task->destructor = EmptyFunc;
}
