// The three gardens' object lists and their small objects: the scenery (plants,
// fences, graves, stumps, grass, pillars, flower beds, the tower), the invisible
// collision volumes and the area links the placement files name; the neutral
// garden's surprise box, the hero garden's rocking horse, the entrance lamp's
// drawing, and the interaction fields the toys announce themselves with.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/StageZones.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// Builds the gardens' placed objects from tables and runs the toys as tasks with their own state.
// A row's init function serves as the task's first exec: for scenery it stores a SceneryKind in
// the task, picks the display and replaces itself with the exec that keeps running. The box and
// the horse are made by create functions instead; their executors advance mode and timer, register
// the collision shape and leave animation values in the work's scale and rotation fields, which
// their displays only read. Both learn of a pet through PetTouched. The pointer here holds the one
// box that may exist.
Task* ALO_BoxTask = nullptr;

namespace {

// ---- Scenery ----------------------------------------------------------------------------------

constexpr float SceneryDefaultRangeSq = 168100.0f;

// What the scenery objects differ in. Tasks keep a bare pointer to their kind, so kinds must have
// static storage. The second model may be null; a null shapes pointer goes with a count of 0 and
// makes the object one that is not solid.
struct SceneryKind {
    const char* model;
    const char* second;
    const CollisionShape* shapes;
    int shapeCount;
};

// Centre and sizes are all that differ between the fences' and graves' boxes; a change to the
// fixed fields here reaches all five of them.
CollisionShape SolidBox(KwVector centre, float a, float b, float c) {
    CollisionShape s = {204, ColliFormBox, 0x77, 0x0C, 0, centre, a, b, c, 0x4000, 0, 0, 0};
    return s;
}

const CollisionShape FenceL = SolidBox({0, 10, 0}, 14.25f, 10, 0.8f);
const CollisionShape FenceM = SolidBox({0, 5, 0}, 5.26f, 15, 0.8f);
const CollisionShape FenceS = SolidBox({0, 7, 0}, 8, 7, 0.3f);
const CollisionShape HakaA = SolidBox({0, 5.8f, 0}, 4.5f, 5.8f, 1.5f);
const CollisionShape HakaB = SolidBox({0, 7, 0}, 4, 7, 1.5f);
const CollisionShape Skull = {0, ColliFormSphere, 0x77, 0x0C, 0, {0, 1.4f, 0}, 3.4f, 0, 0, 0, 0, 0, 0};
const CollisionShape Hasira = {204, ColliFormCapsule, 0x77, 0x0C, 0, {0, 20, 0}, 5, 20, 0, 0, 0, 0, 0};
// HasirakakeKind repeats the count 5 for this array, so a shape added or removed here must be
// matched there.
const CollisionShape Hasirakake[5] = {
    {204, ColliFormCapsule, 0x77, 0x0C, 0x200, {0, 14, 0}, 5, 10, 0, 0, 0, 0, 0},
    {204, ColliFormSphere, 0x77, 0x0C, 0x200, {0, 3, 0}, 5, 0, 0, 0, 0, 0, 0},
    {204, ColliFormSphere, 0x77, 0x0C, 0x200, {0, 10, 0}, 5, 0, 0, 0, 0, 0, 0},
    {204, ColliFormSphere, 0x77, 0x0C, 0x200, {0, 15, 0}, 5, 0, 0, 0, 0, 0, 0},
    {204, ColliFormSphere, 0x77, 0x0C, 0x200, {0, 20, 0}, 5, 0, 0, 0, 0, 0, 0},
};

const SceneryKind PlantA = {"object_al_neut_plant_a", nullptr, nullptr, 0};
const SceneryKind PlantB = {"object_al_neut_plant_b", nullptr, nullptr, 0};
const SceneryKind PlantC00 = {"object_al_neut_plant_c00", nullptr, nullptr, 0};
const SceneryKind PlantC01 = {"object_al_neut_plant_c01", nullptr, nullptr, 0};
const SceneryKind PlantC02 = {"object_al_neut_plant_c02", nullptr, nullptr, 0};
const SceneryKind FenceLKind = {"object_al_dark_fence_l", nullptr, &FenceL, 1};
const SceneryKind FenceMKind = {"object_al_dark_fence_m", nullptr, &FenceM, 1};
const SceneryKind FenceSKind = {"object_al_dark_fence_s", nullptr, &FenceS, 1};
const SceneryKind HakaAKind = {"object_al_dark_haka_a", "object_al_dark_haka_a_shade", &HakaA, 1};
const SceneryKind HakaBKind = {"object_al_dark_haka_b", "object_al_dark_haka_b_shade", &HakaB, 1};
const SceneryKind Kirikabu = {"object_al_dark_kirikabu", nullptr, nullptr, 0};
const SceneryKind KuwaA = {"object_al_dark_kuwa_a", nullptr, nullptr, 0};
const SceneryKind DarkKusaB = {"object_al_dark_kusa_b", nullptr, nullptr, 0};
const SceneryKind DarkKusaC = {"object_al_dark_kusa_c", nullptr, nullptr, 0};
const SceneryKind DarkKusaD = {"object_al_dark_kusa_d", nullptr, nullptr, 0};
const SceneryKind SkullKind = {"object_al_dark_skull", nullptr, &Skull, 1};
const SceneryKind HasiraKind = {"object_al_hero_hasira", nullptr, &Hasira, 1};
const SceneryKind HasirakakeKind = {"object_al_hero_hasirakake", nullptr, Hasirakake, 5};
const SceneryKind Hanaaka = {"object_al_hero_hanaaka", nullptr, nullptr, 0};
const SceneryKind Hanamura = {"object_al_hero_hanamura", nullptr, nullptr, 0};
const SceneryKind HeroKusaA = {"object_al_hero_kusa_a", nullptr, nullptr, 0};
const SceneryKind HeroKusaB = {"object_al_hero_kusa_b", nullptr, nullptr, 0};
const SceneryKind HeroKusaC = {"object_al_hero_kusa_c", nullptr, nullptr, 0};
const SceneryKind Tower = {"object_al_hero_tower", nullptr, nullptr, 0};

// Gives null once the destructor has cleared the pointer, which is why SceneryDraw tests the kind
// before using it.
const SceneryKind* KindOf(const Task* task) { return static_cast<const SceneryKind*>(task->userData.pointer); }

// The task system frees no model: the destructor only forgets them.
void SceneryDestructor(Task* task) { task->userData.pointer = nullptr; }

// Ranges are squared distances: the default 168100 is 410 squared. A missing set status, or one
// whose range is zero or negative, falls back to it.
float RangeOf(const Task* task) {
    return task->setStatus && task->setStatus->rangeSq > 0.0f ? task->setStatus->rangeSq : SceneryDefaultRangeSq;
}

void SceneryExec(Task* task) { ObjectRangeCheck(task, RangeOf(task)); }

void ScenerySolidExec(Task* task) {
    // A true result ends the call before the shapes are registered, so the object takes no part in
    // collision for that call.
    if (ObjectRangeCheck(task, RangeOf(task))) return;
    ColliRegister(task);
}

// Draws the kind's model at the task's place, with the optional second model laid under it. The
// model lookup comes before the light change and the matrix push, so the early return leaves both
// untouched.
void SceneryDraw(Task* task, bool lit) {
    const SceneryKind* kind = KindOf(task);
    KwObject* model = kind ? DataDllLookupBasicObject(kind->model) : nullptr;
    if (!model) return;
    if (lit) LightSelect(1);
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    // Drawn at this point, the second model takes the position and the Y turn but neither the tilt
    // nor the scale that follow. The 0.1 drop stays in the matrix, so a main model with a second
    // one ends 1.1 below the placed height, others 1.0 below.
    if (KwObject* second = kind->second ? DataDllLookupBasicObject(kind->second) : nullptr) {
        kwTranslateMatrix(m, 0.0f, -0.1f, 0.0f);
        kwDrawBasicTree(second);
    }
    kwTranslateMatrix(m, 0.0f, -1.0f, 0.0f);
    // Tilt and scale come after the drop and so act about the lowered origin; moved before it,
    // they would tilt and stretch the drop itself.
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    // The scale is stored as an offset from full size: 0 draws the model at 1.0, 0.5 draws it at
    // 1.5.
    const float s = w->scale.x + 1.0f;
    kwScaleMatrix(m, s, s, s);
    kwDrawBasicTree(model);
    kwPopMatrixStack();
    if (lit) LightSelect(0);
}

void NeutSceneryDisplay(Task* task) { SceneryDraw(task, false); }
void LitSceneryDisplay(Task* task) { SceneryDraw(task, true); }

// Common setup for all scenery kinds. The plain exec is set first and replaced by the solid one
// only when the kind has shapes and ColliInit accepts them, so a failure there leaves an object
// that is still drawn and range-checked but not solid.
void SceneryInit(Task* task, const SceneryKind* kind, TaskFunc display) {
    task->userData.pointer = const_cast<SceneryKind*>(kind);
    task->destructor = SceneryDestructor;
    task->display = display;
    task->exec = SceneryExec;
    if (kind->shapes && ColliInit(task, kind->shapes, kind->shapeCount, 4)) task->exec = ScenerySolidExec;
    // The init itself was running as this frame's exec, so the chosen exec is called at once;
    // otherwise the range check and the shapes would wait for the next frame. It must stay last,
    // when the task is fully set up.
    task->exec(task);
}

// An init function receives nothing but the task, so the kind cannot be passed in; the macros make
// one function per kind with the kind and the display built in.
#define NEUT_INIT(fn, kind) \
    void fn(Task* task) { SceneryInit(task, &kind, NeutSceneryDisplay); }
#define LIT_INIT(fn, kind) \
    void fn(Task* task) { SceneryInit(task, &kind, LitSceneryDisplay); }
NEUT_INIT(InitPlantA, PlantA)
NEUT_INIT(InitPlantB, PlantB)
NEUT_INIT(InitPlantC00, PlantC00)
NEUT_INIT(InitPlantC01, PlantC01)
NEUT_INIT(InitPlantC02, PlantC02)
LIT_INIT(InitFenceL, FenceLKind)
LIT_INIT(InitFenceM, FenceMKind)
LIT_INIT(InitFenceS, FenceSKind)
LIT_INIT(InitHakaA, HakaAKind)
LIT_INIT(InitHakaB, HakaBKind)
LIT_INIT(InitKirikabu, Kirikabu)
LIT_INIT(InitKuwaA, KuwaA)
LIT_INIT(InitDarkKusaB, DarkKusaB)
LIT_INIT(InitDarkKusaC, DarkKusaC)
LIT_INIT(InitDarkKusaD, DarkKusaD)
LIT_INIT(InitSkull, SkullKind)
LIT_INIT(InitHasira, HasiraKind)
LIT_INIT(InitHasirakake, HasirakakeKind)
LIT_INIT(InitHanaaka, Hanaaka)
LIT_INIT(InitHanamura, Hanamura)
LIT_INIT(InitHeroKusaA, HeroKusaA)
LIT_INIT(InitHeroKusaB, HeroKusaB)
LIT_INIT(InitHeroKusaC, HeroKusaC)
LIT_INIT(InitTower, Tower)
#undef NEUT_INIT
#undef LIT_INIT

// ---- Area links --------------------------------------------------------------------------------

// The area links are the garden's exits: player 1 walking into one leaves.
void InitLinkLobby(Task* task) { task->exec = AL_TriggerLobbyExitExec; }
// The garden's entrance link leads to the stadium lobby.
void InitLinkEntrance(Task* task) { task->exec = AL_TriggerStadiumExitExec; }
// Climbing volumes: placed and kept in range; what they do belongs to the player's climb.
void InitClimb(Task* task) { task->exec = DummyObjectExec; }

// Scenery drawing reads the task's work without a null test, so the rows have to ask for it.
constexpr std::uint8_t W = TaskWithWork;

// The length of this table is repeated in AL_NeutObjectList, and those of the other two tables in
// their own lists.
const ObjectListRow NeutRows[12] = {
    {W, 2, 0, 0.0f, ColliSphereExec, "C_SPHERE"},    {W, 2, 0, 0.0f, ColliCylinderExec, "C_CYL"},
    {W, 2, 0, 0.0f, ColliCubeExec, "C_CUBE"},        {W, 2, 0, 0.0f, ColliWallExec, "WALL_PLANE"},
    {W, 2, 0, 0.0f, InitLinkLobby, "LOBBY"},         {W, 2, 0, 0.0f, InitLinkEntrance, "ENTRANCE"},
    {W, 2, 0, 0.0f, InitClimb, "C CLIMB"},           {W, 2, 0, 0.0f, InitPlantA, "PLANT A"},
    {W, 2, 0, 0.0f, InitPlantB, "PLANT B"},          {W, 2, 0, 0.0f, InitPlantC00, "PLANT C00"},
    {W, 2, 0, 0.0f, InitPlantC01, "PLANT C01"},      {W, 2, 0, 0.0f, InitPlantC02, "PLANT C02"},
};
// "C_CUBE2" has no row of its own anywhere: it is placed as the box volume.
const ObjectListRow DarkRows[18] = {
    {W, 2, 0, 0.0f, InitFenceL, "FENCE L"},        {W, 2, 0, 0.0f, InitFenceM, "FENCE M"},
    {W, 2, 0, 0.0f, InitFenceS, "FENCE S"},        {W, 2, 0, 0.0f, InitHakaA, "HAKA A"},
    {W, 2, 0, 0.0f, InitHakaB, "HAKA B"},          {W, 2, 0, 0.0f, InitKirikabu, "KIRIKABU"},
    {W, 2, 0, 0.0f, InitKuwaA, "KUWA A"},          {W, 2, 0, 0.0f, InitDarkKusaB, "KUSA B"},
    {W, 2, 0, 0.0f, ColliSphereExec, "C_SPHERE"},  {W, 2, 0, 0.0f, ColliCylinderExec, "C_CYL"},
    {W, 2, 0, 0.0f, ColliCubeExec, "C_CUBE"},      {W, 2, 0, 0.0f, ColliWallExec, "WALL_PLANE"},
    {W, 2, 0, 0.0f, InitLinkLobby, "LOBBY"},       {W, 2, 0, 0.0f, InitClimb, "C_CLIMB"},
    {W, 2, 0, 0.0f, ColliCubeExec, "C_CUBE2"},     {W, 2, 0, 0.0f, InitDarkKusaC, "KUSA C"},
    {W, 2, 0, 0.0f, InitDarkKusaD, "KUSA D"},      {W, 2, 0, 0.0f, InitSkull, "SKULL"},
};
// KUSA C is the one row in the three tables with a distance of its own: 250000 is 500 squared,
// against the default of 410 squared.
const ObjectListRow HeroRows[14] = {
    {W, 2, 0, 0.0f, InitHasira, "HASIRA"},
    {W, 2, 0, 0.0f, InitHasirakake, "HASIRAKAKE"},
    {W, 2, 0, 0.0f, InitHanaaka, "HANAAKA"},
    {W, 2, 0, 0.0f, InitHanamura, "HANAMURA"},
    {W, 2, 0, 0.0f, InitHeroKusaA, "KUSA A"},
    {W, 2, 0, 0.0f, InitHeroKusaB, "KUSA B"},
    {W, 2, ObjectClipOwnDistance, 250000.0f, InitHeroKusaC, "KUSA C"},
    {W, 2, 0, 0.0f, InitTower, "TOWER"},
    {W, 2, 0, 0.0f, ColliSphereExec, "C_SPHERE"},
    {W, 2, 0, 0.0f, ColliCylinderExec, "C_CYL"},
    {W, 2, 0, 0.0f, ColliCubeExec, "C_CUBE"},
    {W, 2, 0, 0.0f, ColliWallExec, "WALL_PLANE"},
    {W, 2, 0, 0.0f, InitLinkLobby, "LOBBY"},
    {W, 2, 0, 0.0f, InitClimb, "C_CLIMB"},
};

// ---- The surprise box --------------------------------------------------------------------------

const CollisionShape BoxShape = {0, ColliFormSphere, 0x77, 0, 0x8000, {0, 1.6f, 0}, 1.6f, 0, 0, 0, 0, 0, 0};
// The lid value runs from 0 to 24, one short of this divisor, so the lid stops at 24/25 of the
// full angle used in the display.
constexpr float LidFrames = 25.0f;
constexpr std::uint8_t BoxArmed = 1; // subMode bit: a pop-up is armed
// Set once the field has been made for the current opening; it is cleared together with BoxArmed
// when the lid has closed.
constexpr std::uint8_t BoxFieldMade = 2;

// Scales GameRand by 1/32768, so 16384 gives 0.5.
float SceneryRand01() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

void BoxDestructor(Task* task) {
    ALW_Unregister(task);
    // ALO_BoxCreate refuses while this pointer is set, so clearing it is what allows another box
    // to be made.
    if (ALO_BoxTask == task) ALO_BoxTask = nullptr;
}

// A pet's touch: a code-175 shape of a task with a parent.
bool PetTouched(Task* task) {
    // Reads the task's hit list directly. The caller must have made sure the task has work; a
    // missing collision record simply counts as no touch.
    ColliHitCursorReset();
    CollisionRecord* rec = task->work->collision;
    if (!rec) return false;
    for (const CollisionHit& hit : rec->hits) {
        // A shape index of -1 marks the end of the filled entries.
        if (hit.otherShape == -1) break;
        Task* other = hit.other;
        // Hits by tasks with no parent do not count, and the other pointers are tested because the
        // shape lookup below goes through them.
        if (!other || !other->parent || !other->work || !other->work->collision) continue;
        // The index is checked against the other task's shape count before it is used to read that
        // shape's code.
        if (hit.otherShape < other->work->collision->shapeCount &&
            other->work->collision->shapes[hit.otherShape].code == 175)
            return true;
    }
    return false;
}

// Modes run in a ring: 0 waits for a touch, 1 counts down, 2 opens the lid, 3 holds it open, 4
// closes it and returns to 0. The block after the switch then moves the pop-up by the mode just
// reached, so a change of mode takes effect there in the same call.
void ALO_BoxExecutor(Task* task) {
    TaskWork* w = task->work;
    // The scale fields hold animation state here, not a size: x is the lid frame, y the pop-up's
    // height and z its speed. The box itself is drawn unscaled.
    float& lid = w->scale.x;
    float& height = w->scale.y;
    float& speed = w->scale.z;
    switch (w->mode) {
    case 0:
        if (PetTouched(task)) {
            // About half of the touches arm the pop-up; the lid opens after the wait in either
            // case.
            if (SceneryRand01() < 0.5f) {
                w->subMode = BoxArmed;
                // Exactly 0.01 is not above the display's limit, so the pop-up stays hidden until
                // the spring first lifts it.
                height = 0.01f;
                speed = 0.0f;
                lid = 0.0f;
            }
            w->mode = 1;
            // The wait is 30 calls plus up to 120: a random value of 0.5 gives 60.5, cut to 60,
            // for 90 in all.
            w->timer = static_cast<std::uint16_t>(30 + static_cast<int>(SceneryRand01() * 121.0f));
        }
        break;
    case 1:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            // The sound is left out while the garden is changing to another area; the lid opens
            // all the same.
            if (GardenCurrentArea == GardenNextArea || GardenNextArea == AreaNone) {
                const float at[3] = {w->position.x, w->position.y, w->position.z};
                SeRequestAt(0x102A, at, task, 0, 0);
            }
            w->mode = 2;
        }
        break;
    case 2:
        lid += 0.3f;
        // Steps of 0.3 first pass 1.0 on the fourth call, at 1.2. The test stays true for the rest
        // of the opening, so the second bit is what keeps it to one field.
        if (lid > 1.0f && (w->subMode & BoxArmed) && !(w->subMode & BoxFieldMade)) {
            w->subMode |= BoxFieldMade;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            AL_FieldCreate(162, at, 5.0f, 2);
        }
        if (lid > LidFrames - 1.0f) {
            lid = LidFrames - 1.0f;
            w->mode = 3;
            w->timer = 0;
        }
        break;
    case 3:
        // The count is raised before the test, so the lid is held for 62 calls.
        if (++w->timer > 61) w->mode = 4;
        break;
    case 4:
        // Closing moves by 0.1 a call against 0.3 for opening, so it takes about three times as
        // long, some 240 calls from 24.
        lid -= 0.1f;
        if (lid < 0.0f) {
            // Everything goes back to rest at once, armed bit included, so the next touch starts
            // from a clear state and makes its own random choice.
            lid = height = speed = 0.0f;
            w->rotation[0] = w->rotation[2] = 0;
            w->subMode = 0;
            w->mode = 0;
        }
        break;
    default: break;
    }
    if (w->subMode & BoxArmed) {
        if (w->mode == 2 || w->mode == 3) {
            // These are phases for the sine wobble in the display, not tilt angles; their steps
            // differ, so the two tilts drift apart.
            w->rotation[0] += 0x1000;
            w->rotation[2] += 0x1300;
            // A damped spring toward height 5: each call adds 0.15 of the distance left and keeps
            // 0.96 of the speed. From 0.01 at rest, the first call gives a speed of about 0.719
            // and a height of about 0.729.
            speed = (speed + (5.0f - height) * 0.15f) * 0.96f;
            height += speed;
        } else if (w->mode == 4) {
            w->rotation[0] += 0x1000;
            w->rotation[2] += 0x1300;
            // The pop-up keeps its height until the lid is below 10, then loses a fifth a call.
            // From 5 it drops under the display's 0.01 limit in 28 calls, well before the lid
            // shuts.
            if (lid < 10.0f) {
                speed = 0.0f;
                height *= 0.8f;
            }
        }
    }
    ColliRegister(task);
}

// A model that is not found is skipped, so callers can keep their matrix pushes and pops paired
// without testing.
void SceneryDrawNamed(const char* name) {
    if (KwObject* object = DataDllLookupBasicObject(name)) kwDrawBasicTree(object);
}

void ALO_BoxDisplay(Task* task) {
    if (!ALO_IsOnScreen(task, 2.5f, 2.5f, 1.0f)) return;
    const TaskWork* w = task->work;
    // Each push makes a new top: the matrix to change is fetched again after it.
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    // The body and lid get a matrix level of their own; after its pop, the pop-up starts again
    // from the box's place and turn, without the shift and half turn below.
    kwPushMatrixStack();
    KwMatrix* body = kwGetCurrentMatrix();
    kwTranslateMatrix(body, 0.0f, 0.0f, 3.0f);
    kwRotateMatrixY(body, 0x8000);
    SceneryDrawNamed("object_al_toy_box");
    // The lid stands open by the lid frame, hinged along the top of the body's
    // near edge (the body model lies 1.4 to 4.6 ahead of its origin, so it
    // stands over the box's place).
    kwTranslateMatrix(body, 0.0f, 3.2f, 1.4f);
    // The full lid value of 24 gives 24/25 of 0x3000, about 11796 of 65536 units or 65 degrees.
    kwRotateMatrixX(body, static_cast<Angle>(-w->scale.x / LidFrames * 0x3000));
    SceneryDrawNamed("object_al_toy_box_lid");
    kwPopMatrixStack();
    const float height = w->scale.y;
    if (height > 0.01f) {
        kwPushMatrixStack();
        KwMatrix* popup = kwGetCurrentMatrix();
        kwTranslateMatrix(popup, 0.0f, height, 0.0f);
        // The sine is turned into a tilt of up to 30 degrees either way, about 5461 units of a
        // 65536-unit turn.
        kwRotateMatrixX(popup, static_cast<Angle>(kwGetSine(w->rotation[0]) * 30.0f * 65536.0f / 360.0f));
        kwRotateMatrixZ(popup, static_cast<Angle>(kwGetSine(w->rotation[2]) * 30.0f * 65536.0f / 360.0f));
        kwRotateMatrixY(popup, 0x8000);
        // The pop-up grows as it rises: height 1 gives 1.0, and from height 2 upward the size
        // stays at 1.5, even when the spring overshoots.
        const float s = std::fmin(0.5f + 0.5f * height, 1.5f);
        kwScaleMatrix(popup, s, s, s);
        SceneryDrawNamed("object_al_toy_box_popup");
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

// ---- The rocking horse -------------------------------------------------------------------------

const CollisionShape HorseShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 1.2f, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t HorseStill = 4, HorseRocking = 5;

void HorseDestructor(Task* task) { ALW_Unregister(task); }

// The link must run both ways. A horse with no entry or no partner, or whose partner now points at
// another entry, is not held.
bool PartnerHolds(Task* task) {
    ALW_Entry* own = ALW_EntryOf(task);
    return own && own->partner && own->partner->partner == own;
}

// Rocks for up to 1800 calls after a touch, as long as the partner link lasts. The link is first
// tested on the call after the touch, so it has to be in place by then or the ride ends there.
void HorseRun(Task* task) {
    TaskWork* w = task->work;
    // The motion row: 4 standing, 5 rocking.
    if (w->mode == 0) {
        if (PetTouched(task)) {
            w->mode = 1;
            w->timer = 1800;
            w->subMode = HorseRocking;
        }
    } else if (w->mode == 1) {
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            w->subMode = HorseStill;
            w->mode = 0;
        }
        if (!PartnerHolds(task)) {
            // The rider let go: the horse stops at once.
            w->subMode = HorseStill;
            // The horse's side of the link may still be set when the partner has moved on, so it
            // is undone before the horse waits for the next touch.
            ALW_Unlink(task);
            w->mode = 0;
        }
    }
    // Here scale.x counts rocking calls and is the swing's phase. Standing still resets it to 0,
    // so the next ride begins from the level position.
    w->scale.x = w->subMode == HorseRocking ? w->scale.x + 1.0f : 0.0f;
    ColliRegister(task);
}

void HorseDisplay(Task* task) {
    if (!ALO_IsOnScreen(task, 3.4f, 3.2f, 0.0f)) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwTranslateMatrix(m, 3.0f, 0.0f, 0.0f);
    // A tenth of a radian per call makes one full swing last about 63 calls, and 1500 units tilt
    // the horse by about 8 degrees each way.
    if (w->subMode == HorseRocking) kwRotateMatrixX(m, static_cast<Angle>(std::sin(w->scale.x * 0.1f) * 1500.0f));
    SceneryDrawNamed("object_al_toy_horse");
    kwPopMatrixStack();
}

// Runs once as the first exec, then hands the task to HorseRun. It reads the work without a test,
// relying on ALO_HorseCreate to have checked it.
void ALO_Horse(Task* task) {
    // The movement values are set only if the allocation succeeds; the rest of the setup does not
    // depend on it.
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.05f;
        move->turnLimit = 0x0D00;
    }
    ColliInit(task, &HorseShape, 1, 5);
    task->exec = HorseRun;
    task->destructor = HorseDestructor;
    task->display = HorseDisplay;
    task->work->mode = 0;
    task->work->subMode = HorseStill;
    ALW_Register(task, ALW_Toy, 7, 0);
}

} // namespace

// Each count must equal its table's length: a larger one would let a reader run past the rows, a
// smaller one would hide the last of them.
const ObjectList AL_NeutObjectList = {12, NeutRows};
const ObjectList AL_DarkObjectList = {18, DarkRows};
const ObjectList AL_HeroObjectList = {14, HeroRows};

Task* ALO_BoxCreate(const float position[3]) {
    // A second box is refused while the first exists, and so is a missing position; the caller
    // gets null in both cases.
    if (ALO_BoxTask || !position) return nullptr;
    Task* task = TaskCreateWithWork(4, "ALO_BoxExecutor", ALO_BoxExecutor, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork || !ColliInit(task, &BoxShape, 1, 4)) {
        // The destructor is not yet set and the box not yet registered, so freeing the task here
        // leaves nothing else to undo.
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {position[0], position[1], position[2]};
    task->work->rotation[1] = 0x4000;
    task->display = ALO_BoxDisplay;
    task->destructor = BoxDestructor;
    ALW_Register(task, ALW_Toy, 8, 0);
    // Set only when nothing more can fail; set earlier, a failed creation could leave a pointer
    // that blocks later boxes.
    ALO_BoxTask = task;
    return task;
}

// Unlike the box, more than one horse may exist. Only place and turn are set here; the shape, the
// display and the registration follow when the task first runs ALO_Horse.
Task* ALO_HorseCreate(const float position[3]) {
    if (!position) return nullptr;
    Task* task = TaskCreateWithWork(3, "ALO_Horse", ALO_Horse, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {position[0], position[1], position[2]};
    task->work->rotation[1] = 0x3200;
    return task;
}

void ALO_EntranceLampDisplayer(Task* task) {
    KwObject* lamp = DataDllLookupBasicObject("object_al_entrance_lamp");
    // Both tests come before the push, so the early return leaves the matrix stack balanced.
    if (!lamp || !task->work) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), task->work->position.x, task->work->position.y, task->work->position.z);
    kwDrawBasicTree(lamp);
    kwPopMatrixStack();
}
