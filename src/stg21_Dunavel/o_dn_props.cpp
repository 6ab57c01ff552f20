// Stage 21's props: the pot and the box that walker shots break, the four
// fires with their camera-facing flames, the torch light, the swaying light
// shaft and the chimney; the fences, columns, gate, tomb, flag pedestal and
// the waving flags.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/Stage21.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>
#include <cstdlib>

namespace {

// ---- Pot and box ----------------------------------------------------------------------------

const CollisionShape PotShape = {0, ColliFormCylinder, 0x77, 0x04, 0x4400, {0.0f, 7.5f, 0.0f}, 5.0f, 7.5f, 0, 0, 0, 0, 0};
// The half height 15 equals the centre's height, so the box stands on the object's origin and
// reaches 30 up.
const CollisionShape BoxShape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 15.0f, 0.0f}, 10.0f, 15.0f, 10.0f, 0, 0, 0, 0};
const CollisionShape BoxBrokenShape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 7.5f, 0.0f}, 10.0f, 7.5f, 10.0f, 0, 0, 0, 0};

// Leaves one matrix on the stack, which the caller must pop. Turns about X and Z are not applied.
void Push(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// A hit counts when the last hitter still has its work and is of the shot class; anything else
// gives null and leaves the prop whole.
Task* ShotHitter(Task* task) {
    Task* h = DnLastHitter(task);
    return h && h->work && h->work->objectClass == DunavelShotClass ? h : nullptr;
}

void Crash(Task* task, int tree, float lift) {
    const TaskWork* w = task->work;
    // The search starts one unit above the lifted centre, clear of the surface the prop stands on.
    const float ground = LandGroundHeight(w->position.x, w->position.y + lift + 1.0f, w->position.z, nullptr);
    const KwVector centre = {w->position.x, w->position.y + lift, w->position.z};
    const KwVector up = {0.0f, 0.25f, 0.0f};
    int parts = 0;
    const EfCrash3DPart* p = DunavelFragments(tree, &parts);
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &centre, p, parts, 0.7f, 0.35f, ground, &up, 0x50);
}

// The hit is read before registering, so it stems from an earlier registration. Registering goes
// on until a shot is found.
void PotExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (w->mode != 0) return;
    if (!ShotHitter(task)) {
        ColliRegister(task);
        return;
    }
    Crash(task, DnFragmentsTsubo, 2.0f);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(4, at, task, 0, 50);
    // Gone for good.
    if (task->setStatus) task->setStatus->flags = static_cast<std::uint16_t>(task->setStatus->flags & ~(SetStatusActive | SetStatusAlive));
    task->exec = TaskFree;
}

void PotDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    Push(w);
    kwDrawChunkModel(DunavelCnk(DnCnkTsubo));
    kwPopMatrixStack();
}

void BoxExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    // A broken box stays solid but no longer looks for hits, so it can't break twice.
    if (w->mode != 0) {
        ColliRegister(task);
        return;
    }
    Task* shot = ShotHitter(task);
    if (!shot) {
        ColliRegister(task);
        return;
    }
    Crash(task, DnFragmentsHako, 16.0f);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(5, at, task, 0, 50);
    // The old collision is freed before the lower shape takes its place; that shape is first
    // registered on the next update.
    ColliFree(task);
    ColliInit(task, &BoxBrokenShape, 1, 4);
    // A box placed without a status has no saved state to write.
    if (task->setStatus) task->setStatus->state = 1;
    w->mode = 1;
    // ShotHitter has already checked that the shot's work exists. The pot leaves its shot
    // unmarked.
    shot->work->flags |= 4;
}

void BoxDisplay(Task* task) {
    const TaskWork* w = task->work;
    Push(w);
    if (w->mode == 0) {
        kwDrawChunkModel(DunavelCnk(DnCnkHako));
    } else {
        const std::uint32_t control = kwDrawControlFlags;
        kwDrawControlFlags |= 0x2400u;
        kwDrawChunkModel(DunavelCnk(DnCnkHakoBroken));
        kwDrawControlFlags = control;
    }
    kwPopMatrixStack();
}

// ---- Fires ----------------------------------------------------------------------------------

struct FireRow {
    // Given for size 1; FireInit scales a copy. The second entry stays empty when shapeCount is 1.
    CollisionShape shapes[2];
    int shapeCount;
    DnCnkId stand;
    DnCnkId flame;
    float soundHeight;
    KwVector anchor;
    float flameScale;  // times s + 1
};

// Indexed by fire kind, so the order of the rows must match the numbering of the kinds.
const FireRow FireRows[FireKindCount] = {
    {{{0, ColliFormSphere, 0x77, 0x22, 0x400, {0, 20, 0}, 20.0f, 0, 0, 0, 0, 0, 0}, {}}, 1, DnCnkFire2Stand, DnCnkFlame2,
     40.0f, {0, 36, 0}, 2.5f},
    {{{0, ColliFormSphere, 0x77, 0x22, 0x400, {0, 35, 0}, 7.5f, 0, 0, 0, 0, 0, 0},
      {0, ColliFormCylinder, 0xFF, 0x0C, 0x2000, {0, 15, 0}, 7.5f, 15.0f, 0, 0, 0, 0, 0}},
     2, DnCnkFire3Stand, DnCnkFlame, 40.0f, {0, 35, 0}, 0.5f},
    {{{0, ColliFormSphere, 0x77, 0x22, 0x400, {0, 6, 0}, 7.0f, 0, 0, 0, 0, 0, 0}, {}}, 1, DnCnkFire4Stand, DnCnkFlame,
     12.0f, {0, 7, 0}, 0.5f},
    {{{0, ColliFormSphere, 0x77, 0x22, 0x400, {0, 5, 3}, 6.0f, 0, 0, 0, 0, 0, 0}, {}}, 1, DnCnkWallFireStand, DnCnkFlame,
     10.0f, {0, 5, 5}, 0.5f},
};

// The fire's kind in the sub-mode, its flame frame in the id byte.
float Size(const TaskWork* w) { return w->scale.x + 1.0f; }

// With a sound height of 40 and scale.x 0.5 the point lies 60 above the origin.
KwVector SoundPoint(const TaskWork* w, const FireRow& row) {
    return {w->position.x, w->position.y + row.soundHeight * Size(w), w->position.z};
}

void Crackle(const KwVector& at) {
    const float p[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(2, p, nullptr, 0, 25, 15);
}

void FireExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    // The modulo keeps the index inside the table whatever subMode holds.
    const FireRow& row = FireRows[w->subMode % FireKindCount];
    ColliRegister(task);
    // This kind crackles once, from FireInit, instead of on each update with a player near.
    if (w->subMode != FireKind4) {
        const KwVector q = SoundPoint(w, row);
        if (DnPlayerNear(&q, 100.0f) >= 0) Crackle(q);
    }
    w->id = static_cast<std::uint8_t>((w->id + 1) & 15);
}

void FireDisplay(Task* task) {
    const TaskWork* w = task->work;
    Push(w);
    DrawChunkModelScaled(DunavelCnk(FireRows[w->subMode % FireKindCount].stand), Size(w));
    kwPopMatrixStack();
}

void FireFlameDisplay(Task* task) {
    const TaskWork* w = task->work;
    const FireRow& row = FireRows[w->subMode % FireKindCount];
    Push(w);
    KwMatrix* m = kwGetCurrentMatrix();
    const float k = Size(w);
    // Applied while the fire's own turn is still in the matrix, so that the wall fire's flame
    // stays in front of its stand. After DnFaceCamera the offset would follow the camera's axes
    // instead.
    kwTranslateMatrix(m, row.anchor.x * k, row.anchor.y * k, row.anchor.z * k);
    // Facing the camera: the translation kept, the turn dropped.
    DnFaceCamera(m);
    // Fog is off for this one draw. The inner block ends the lifetime of the additive object
    // before fog comes back on.
    EffFogSwitch(false);
    {
        const DnAdditive additive(0xB00);
        DrawChunkModelScaled(DunavelCnk(row.flame), row.flameScale * k);
    }
    EffFogSwitch(true);
    kwPopMatrixStack();
}

// Shared by the four fires. The kind goes into subMode, through which the update and both displays
// find their row. The frame starts at random, so fires placed together don't run in step.
void FireInit(Task* task, int kind) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    const FireRow& row = FireRows[kind];
    task->display = FireDisplay;
    task->displayLate = FireFlameDisplay;
    task->exec = FireExec;
    task->destructor = EmptyFunc;
    // A local copy, since the table serves every fire and must not take on one object's size.
    CollisionShape shapes[2] = {row.shapes[0], row.shapes[1]};
    const float k = Size(w);
    for (int i = 0; i < row.shapeCount; ++i) {
        shapes[i].centre = {shapes[i].centre.x * k, shapes[i].centre.y * k, shapes[i].centre.z * k};
        shapes[i].a *= k;
        // Only the cylinder uses b, as its half height; the spheres have 0 there.
        if (shapes[i].form == ColliFormCylinder) shapes[i].b *= k;
    }
    ColliInit(task, shapes, row.shapeCount, 4);
    w->rotation[0] = w->rotation[2] = 0;
    w->subMode = static_cast<std::uint8_t>(kind);
    w->id = static_cast<std::uint8_t>(static_cast<int>(DnRand() * 16.0f) & 15);
    if (kind == FireKind4) {
        const KwVector q = SoundPoint(w, row);
        if (DnPlayerNear(&q, 100.0f) >= 0) Crackle(q);
    }
}

// ---- Torch light, light shaft, chimney ------------------------------------------------------

const LightEntry TorchLight = {{0.3f, 0.1f, 1.0f}, 100.0f, 0.2f, 1.0f, 0.75f, 0.25f};

void RusmatsuExec(Task* task) {
    TaskWork* w = task->work;
    // A plain radius here, not an excess over 1 as Size takes it. It sets the light's reach and,
    // squared, the range check.
    const float s = w->scale.x;
    if (ObjectRangeCheck(task, s * s)) return;
    const KwVector at = DnAt(w);
    for (int p = 0; p < 2; ++p)
        if (LightEntry* light = EfObjLightAdd(p, &at, &TorchLight, s)) EfObjLightFlicker(light);
}

void LightDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The phase from ObjectDnLight keeps shafts from swaying together. The first sine repeats
    // every 1024 frames and swings 910, about 5 degrees; the second repeats every 512 and swings
    // 2730, about 15.
    const std::uint32_t t = static_cast<std::uint32_t>(task->userData.word) + GameFrameCount;
    const auto a = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(t * 64)) * 910.0f);
    const auto b = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(t * 128)) * 2730.0f);
    Push(w);
    KwMatrix* m = kwGetCurrentMatrix();
    // The lean varies around 0x18E3, about 35 degrees; flipping the top bit adds half a turn.
    kwRotateMatrixX(m, static_cast<Angle>((a - 0x18E3) ^ 0x8000));
    kwRotateMatrixY(m, static_cast<Angle>(b));
    {
        const DnAdditive additive(0xA00);
        LightShaftDraw(Size(w));
    }
    kwPopMatrixStack();
}

void ChimneyExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 1) {
        // On odd frames the && stops before the increment, so ten counts make a burst of about 20
        // frames.
        if ((GameFrameCount & 1) == 0 && ++task->userData.word >= 10) {
            w->mode = 0;
            task->userData.word = 0;
        }
    } else if (DnRand() < 1.0f / 300.0f) {
        // Reached with a chance of 1 in 300 per idle update, so bursts lie about 300 updates apart
        // on average.
        w->mode = 1;
        task->userData.word = 0;
    }
}

void ChimneyDisplay(Task* task) {
    const TaskWork* w = task->work;
    Push(w);
    DrawChunkModelScaled(DunavelCnk(DnCnkChimney), Size(w));
    kwPopMatrixStack();
}

void ChimneyBurstDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 1) return;
    Push(w);
    KwMatrix* m = kwGetCurrentMatrix();
    // The burst's height grows with the chimney: scale.x 1 puts it 600 up.
    kwTranslateMatrix(m, 0.0f, Size(w) * 300.0f, 0.0f);
    DnFaceCamera(m);
    EffFogSwitch(false);
    {
        const DnAdditive additive(0xB00);
        DrawChunkModelScaled(DunavelCnk(DnCnkBurst), Size(w));
    }
    EffFogSwitch(true);
    kwPopMatrixStack();
}

// ---- Static props ---------------------------------------------------------------------------

bool SolidInit(Task* task, TaskFunc display, CollisionShape* shapes, int count) {
    // Nothing is set up for an object out of range, and false reports that.
    if (DnRangeGone(task)) return false;
    task->display = display;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    if (count > 0) ColliInit(task, shapes, count, 4);
    return true;
}

CollisionShape Solid(std::uint8_t form, KwVector c, float a, float b, float cc) {
    return {0, form, 0x77, 0x0C, 0x2000, c, a, b, cc, 0, 0, 0, 0};
}

// Scales all three sizes whatever the form, since an unused size is 0 and stays 0. Centres scale
// too, which keeps the parts of a prop together.
void ScaleAll(CollisionShape* shapes, int count, float f) {
    for (int i = 0; i < count; ++i) {
        CollisionShape& s = shapes[i];
        s.centre = {s.centre.x * f, s.centre.y * f, s.centre.z * f};
        s.a *= f;
        s.b *= f;
        s.c *= f;
    }
}

// Truncates toward zero, so 2.9 gives 2. The sign is kept, and FenceDisplay takes it as the
// direction to draw in.
int FenceCount(const TaskWork* w) { return static_cast<int>(w->scale.y); }

void FenceDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int n = FenceCount(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    Push(w);
    // The absolute value is needed because % keeps the sign: -3 % 2 is -1, which would pick the id
    // before the first fence model.
    KwModel* model = DunavelCnk(static_cast<DnCnkId>(DnCnkFence0 + std::abs(w->rotation[2]) % 2));
    const int segments = n == 0 ? 1 : std::abs(n);
    for (int i = 0; i < segments; ++i) {
        kwDrawChunkModel(model);
        // The shift builds up in the matrix, placing each segment 50 past the last; the final
        // shift is dropped by the pop. A count of 0 still draws one segment.
        kwTranslateMatrix(kwGetCurrentMatrix(), n < 0 ? -50.0f : 50.0f, 0.0f, 0.0f);
    }
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// A display callback receives the task and nothing else, so the model is fixed at compile time,
// with one function per id.
template <DnCnkId Id>
void ScaledDisplay(Task* task) {
    const TaskWork* w = task->work;
    Push(w);
    DrawChunkModelScaled(DunavelCnk(Id), Size(w));
    kwPopMatrixStack();
}

void CornerDisplay(Task* task) {
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    Push(task->work);
    kwDrawChunkModel(DunavelCnk(DnCnkCorner));
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// Turns about Z and X instead of Y, so Push doesn't serve here; ObjectDnPillar2 pairs it with the
// oriented cylinder form.
void Pillar2Display(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    DrawChunkModelScaled(DunavelCnk(DnCnkPillar2), Size(w));
    kwPopMatrixStack();
}

std::uint32_t ClothFrame(const Task* task) {
    return (static_cast<std::uint32_t>(task->userData.word) + GameFrameCount) % DnClothFrames;
}

// One cloth model waved by the frame: the shared cloth drawn sheared by it.
void Cloth(const Task* task, float f) {
    // The sine completes one turn in DnClothFrames frames, so the wave joins up where the frame
    // wraps. The cloth swings up to 2400, about 13 degrees, to either side.
    const float wave = kwGetSine(static_cast<Angle>(ClothFrame(task) * 65536 / DnClothFrames));
    kwPushMatrixStack();
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(wave * 2400.0f));
    DrawChunkModelScaled(DunavelCnk(DnCnkCloth), f);
    kwPopMatrixStack();
}

void HataDisplay(Task* task) {
    const TaskWork* w = task->work;
    Push(w);
    Cloth(task, Size(w));
    DrawChunkModelScaled(DunavelCnk(DnCnkPole), Size(w));
    kwPopMatrixStack();
}

void Hata2Display(Task* task) {
    const TaskWork* w = task->work;
    // scale.z picks the pole: 0 gives the first, 1 and 3.5 the second. A negative odd value leaves
    // -1, and no pole is drawn.
    const int variant = static_cast<int>(w->scale.z) % 2;
    Push(w);
    if (variant >= 0) DrawChunkModelScaled(DunavelCnk(variant == 0 ? DnCnkPole2a : DnCnkPole2b), Size(w));
    // Tilts the cloth by about 70 degrees, after the pole has been drawn without the tilt.
    kwRotateMatrixX(kwGetCurrentMatrix(), 0x31C7);
    Cloth(task, Size(w));
    kwPopMatrixStack();
}

// Flags have no collision and need no animation update, because ClothFrame works from the global
// frame count and the random start stored here.
bool FlagInit(Task* task, TaskFunc display) {
    if (DnRangeGone(task)) return false;
    task->display = display;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->userData.word = static_cast<std::intptr_t>(DnRand() * static_cast<float>(DnClothFrames));
    return true;
}

} // namespace

int DnFireFrame(Task* fire) { return fire && fire->work ? fire->work->id & 15 : 0; }

// Returns the first player closer than range, not the nearer of the two, and -1 for none. Index 0
// is a valid player, so callers must test for >= 0.
int DnPlayerNear(const KwVector* point, float range) {
    for (int p = 0; p < 2; ++p) {
        const TaskWork* w = PlayerTaskWorks[p];
        if (!w || !point) continue;
        const KwVector at = DnAt(w);
        if (kwGetPointDistance(&at, point) < range) return p;
    }
    return -1;
}

void ObjectDnTsubo(Task* task) {
    if (DnRangeGone(task)) return;
    task->display = PotDisplay;
    task->exec = PotExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &PotShape, 1, 4);
    task->work->mode = 0;
    task->work->subMode = 0xFF;
}

void ObjectDnHako(Task* task) {
    if (DnRangeGone(task)) return;
    task->display = BoxDisplay;
    task->exec = BoxExec;
    task->destructor = EmptyFunc;
    // Shape and mode are both chosen from this one value, so a box that starts broken also
    // collides as a broken one.
    const bool broken = ObjectSetState(task) != 0;
    ColliInit(task, broken ? &BoxBrokenShape : &BoxShape, 1, 4);
    task->work->mode = broken ? 1 : 0;
    task->userData.word = -1;
}

void ObjectDnFire2(Task* task) { FireInit(task, FireKind2); }
void ObjectDnFire3(Task* task) { FireInit(task, FireKind3); }
void ObjectDnFire4(Task* task) { FireInit(task, FireKind4); }
void ObjectDnWallFire(Task* task) { FireInit(task, FireKindWall); }

// The light's own radius, squared, replaces DnRangeGone as the range, so the check scales with the
// light.
void ObjectDnRusmatsu(Task* task) {
    const float s = task->work->scale.x;
    if (ObjectRangeCheck(task, s * s)) return;
    task->exec = RusmatsuExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
}

void ObjectDnLight(Task* task) {
    if (DnRangeGone(task)) return;
    task->display = LightDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->userData.word = static_cast<std::intptr_t>(DnRand() * 65536.0f);
}

void ObjectDnChimney(Task* task) {
    if (DnRangeGone(task)) return;
    task->userData.word = 0;
    task->display = ChimneyDisplay;
    task->displayLate = ChimneyBurstDisplay;
    task->exec = ChimneyExec;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void ObjectDnFence(Task* task) {
    CollisionShape box = Solid(ColliFormBox, {0, 20, 0}, 25, 20, 5);
    const int n = FenceCount(task->work);
    // For three segments the centre moves to 50 and the half length becomes 75, covering -25 to
    // 125; the drawn segments start from 0, 50 and 100. A single segment keeps the base box.
    if (std::abs(n) > 1) {
        box.centre.x = static_cast<float>(n - 1) * 25.0f;
        box.a = static_cast<float>(std::abs(n)) * 25.0f;
    }
    SolidInit(task, FenceDisplay, &box, 1);
}

void ObjectDnCorner(Task* task) {
    // The boxes meet without overlapping: the first spans z -5 to 5, the second z 5 to 145.
    CollisionShape s[2] = {Solid(ColliFormBox, {-80, 20, 0}, 85, 20, 5), Solid(ColliFormBox, {0, 20, 75}, 5, 20, 70)};
    SolidInit(task, CornerDisplay, s, 2);
}

void ObjectDnPillar2(Task* task) {
    const float f = Size(task->work);
    // Centre height and half height are both 80 * f, so the foot stays at the origin at any size.
    CollisionShape s = Solid(ColliFormOrientedCylinder, {0, 80 * f, 0}, 15 * f, 80 * f, 0);
    SolidInit(task, Pillar2Display, &s, 1);
}

void ObjectDnPillar3(Task* task) {
    // The columns reach from 0 to 120, where the beam begins; it spans heights 120 to 155 and z
    // -100 to 100.
    CollisionShape s[4] = {Solid(ColliFormBox, {0, 137.5f, 0}, 14, 17.5f, 100),
                           Solid(ColliFormCylinder, {0, 60, 0}, 15, 60, 0),
                           Solid(ColliFormCylinder, {0, 60, 85}, 15, 60, 0),
                           Solid(ColliFormCylinder, {0, 60, -85}, 15, 60, 0)};
    ScaleAll(s, 4, Size(task->work));
    SolidInit(task, ScaledDisplay<DnCnkPillar3>, s, 4);
}

void ObjectDnGrave(Task* task) {
    CollisionShape s[7] = {Solid(ColliFormBox, {0, 27.5f, 0}, 25, 27.5f, 50)};
    const float posts[6][2] = {{20, 45}, {20, 0}, {20, -45}, {-20, 45}, {-20, 0}, {-20, -45}};
    // The block is 55 high, and a centre at 67.5 with half height 12.5 puts each post's foot
    // exactly on top of it. Entry 0 is the block, hence i + 1.
    for (int i = 0; i < 6; ++i) s[i + 1] = Solid(ColliFormCylinder, {posts[i][0], 67.5f, posts[i][1]}, 5, 12.5f, 0);
    ScaleAll(s, 7, Size(task->work));
    SolidInit(task, ScaledDisplay<DnCnkGrave>, s, 7);
}

void ObjectDnHatadai(Task* task) {
    // ScaledDisplay sizes the model by the same Size, so shape and model grow together.
    const float f = Size(task->work);
    CollisionShape s = Solid(ColliFormCylinder, {0, 50 * f, 0}, 10 * f, 50 * f, 0);
    SolidInit(task, ScaledDisplay<DnCnkHatadai>, &s, 1);
}

void ObjectDnHata(Task* task) { FlagInit(task, HataDisplay); }
void ObjectDnHata2(Task* task) { FlagInit(task, Hata2Display); }
