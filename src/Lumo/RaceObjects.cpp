// The race course's objects and hazards: the race object list of the set
// files, the race trees' registry, the eight pitfalls across the course, the
// borrowing puzzle (question panel, answer panels, borrow toys, the falling
// object of a wrong answer) and the racers' introduction pop-in.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwSprite.h"
#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <climits>
#include <cmath>
#include <cstdio>

using namespace petmind;

// Runs the things that stand on or fall onto the race course, as tasks whose exec functions change
// state and whose display functions draw it. Placed objects start from the row table: an init
// function installs the task's functions and collision, while pitfalls, puzzle panels and toys
// come from create-all functions. A tree knocked by a pet's call drops a fruit and notes it in
// AL_RaceObjects. The borrowing puzzle shares ALO_RaceKarimonoAnswer and ALO_RacePanels: pets are
// assigned to panels, and a panel judges the toy its pet holds. The answer must be drawn before
// the toys are made, because their kinds depend on it.
std::int32_t ALO_RaceKarimonoAnswer = 0;
// One record per answer panel, indexed by the panel task's id. It joins the pet side (pet,
// waiting, delivered) to the panel side (picture, verdicts), so both must use the same index.
ALO_RacePanel ALO_RacePanels[4]{};
// The current toy of each slot. An entry is null when its toy could not be created or has been
// destroyed without a successor, so check it before use.
Task* ALO_RaceKariToys[4]{};

namespace {

// ---- Shared ---------------------------------------------------------------------------------------

void DrawModelAt(const char* name, const TaskWork* w, float scale = 1.0f, float lift = 0.0f) {
    KwObject* model = DataDllLookupBasicObject(name);
    if (!model) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + lift, w->position.z);
    // Only the heading is taken from the rotation words. The others carry data for several
    // objects, such as the model pick in rotation[0] of a decoration or the slot in rotation[0] of
    // a borrow toy, and must not turn the model.
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    if (scale != 1.0f) kwScaleCurrentMatrix(scale, scale, scale);
    kwDrawBasicTree(model);
    kwPopMatrixStack();
}

// A racer touching the object: its body's hit (code 0x81) seen from the
// object's side, or, as a pet's body keeps its contacts to itself, a racer's
// body sphere overlapping the object's first shape.
Task* RacerTouching(Task* task) {
    if (Task* pet = HitByCode(task, 0x81)) return pet;
    const CollisionRecord* mine = task->work ? task->work->collision : nullptr;
    if (!mine || mine->shapeCount < 1) return nullptr;
    const CollisionShape& s0 = mine->shapes[0];
    const TaskVector& p = task->work->position;
    for (const RaceSlot& slot : ALR_Slots) {
        const CollisionRecord* r = slot.pet && slot.pet->work ? slot.pet->work->collision : nullptr;
        // Shape 1 is read below as the body sphere, so a pet whose record holds fewer than two
        // shapes is passed over.
        if (!r || r->shapeCount < 2) continue;
        const CollisionShape& body = r->shapes[1];
        const TaskVector& q = slot.pet->work->position;
        const float dx = (q.x + body.centre.x) - (p.x + s0.centre.x), dy = (q.y + body.centre.y) - (p.y + s0.centre.y),
                    dz = (q.z + body.centre.z) - (p.z + s0.centre.z);
        // The spheres overlap when the centre distance is less than the sum of the radii.
        // Comparing squares saves a root: with radii 3 and 1 the reach is 4 and the squared
        // distance must be below 16. Shape centres are added unrotated, so an offset sideways
        // would not follow the heading.
        const float reach = body.a + s0.a;
        if (dx * dx + dy * dy + dz * dz < reach * reach) return slot.pet;
    }
    return nullptr;
}

// A model index from a placed angle: never negative.
int ModelIndex(std::int32_t angle, int count) { return ((angle % count) + count) % count; }

// ---- Decorations ------------------------------------------------------------------------------------

void EtcExec(Task* task) {
    if (ObjectRangeCheck(task, task->setStatus ? task->setStatus->rangeSq : 168100.0f)) return;
    // An eighth of a turn per frame, so the lamp glow that reads this word repeats its pulse every
    // eight frames. The word is not the model's roll: drawing ignores it.
    task->work->rotation[2] += 8192;
}
void EtcDisp(Task* task) {
    const RaceCourseEntry* e = ALR_GetCourseEntry();
    const int kind = e ? e->gardenKind : 0;
    static constexpr int counts[3] = {14, 11, 7};
    // The count must match the number of models of that garden kind, and an unknown kind falls
    // back to 0. For kind 1 and an angle of 25 the index is 25 % 11 = 3, giving
    // "object_al_race_etc_h03".
    const int index = ModelIndex(task->work->rotation[0], counts[kind >= 0 && kind < 3 ? kind : 0]);
    char name[48];
    std::snprintf(name, sizeof name, "object_al_race_etc_%c%02d", "nhd"[kind >= 0 && kind < 3 ? kind : 0], index);
    // scale.x is an addition to the natural size, so a placed value of 0 draws at 1.0 and 0.5
    // draws at 1.5. The glow display repeats this sum to keep the lamps on the model.
    DrawModelAt(name, task->work, 1.0f + task->work->scale.x);
}
// The lamp glow: an 8 x 8 sprite of the garden kind's object textures.
KwTexAnim GlowFrames[2] = {{8, 8, 4, 4, 0, 0, 255, 255, 0, 0}, {8, 8, 4, 4, 0, 0, 255, 255, 1, 0}};

// The sprite takes the lamp node's own position, which is relative to the model, so the caller
// must already have put the object's place, heading and size on the matrix stack. The frame
// selects one of the two GlowFrames entries.
void ALO_RaceDrawGlow(const KwObject* lamp, int frame, float scale) {
    KwSprite sprite = {};
    sprite.position = lamp->position;
    sprite.scaleX = sprite.scaleY = scale;
    sprite.texList = ALR_ObjTexList();
    sprite.anim = GlowFrames;
    kwDrawSprite3D(frame, &sprite, 0);
}

// Only the first decoration of the neutral and hero sets has lamps: one glow
// on every child node of its model, pulsing with the third rotation word.
void ALO_RaceEtcGlowDisp(Task* task) {
    const RaceCourseEntry* e = ALR_GetCourseEntry();
    const int kind = e && e->gardenKind >= 0 && e->gardenKind < 3 ? e->gardenKind : 0;
    static constexpr int counts[3] = {14, 11, 7};
    // The same index rule as EtcDisp, so the glow appears only where that function draws model 00.
    // Kind 2 is turned away before any lookup.
    if (kind > 1 || ModelIndex(task->work->rotation[0], counts[kind]) != 0) return;
    if (!ALO_IsOnScreen(task, 10.0f, 10.0f, 0.0f)) return;
    const KwObject* model = DataDllLookupBasicObject(kind == 0 ? "object_al_race_etc_n00" : "object_al_race_etc_h00");
    if (!model || !model->child) return;
    const TaskWork* w = task->work;
    // The sine runs from -1 to 1, so the sprite scale swings between 0.20 and 0.24.
    const float scale = 0.22f + 0.02f * kwGetSine(static_cast<Angle>(w->rotation[2] & 0xFFFF));
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    const float size = 1.0f + w->scale.x;
    kwScaleCurrentMatrix(size, size, size);
    // The blend setting is not covered by the matrix pop, so it is set again once the last lamp is
    // drawn. Any early return added between the two calls would leave the glow's blending on for
    // later drawing.
    kwSetAlphaBlend(1, 4, 1);
    // Only the root's direct children are walked; a lamp nested deeper would get no glow. The kind
    // doubles as the sprite frame here, which works because only 0 and 1 get this far.
    for (const KwObject* lamp = model->child; lamp; lamp = lamp->sibling) ALO_RaceDrawGlow(lamp, kind, scale);
    kwSetAlphaBlend(1, 4, 5);
    kwPopMatrixStack();
}

void ALO_RaceEtcInit(Task* task) {
    task->exec = EtcExec;
    task->display = EtcDisp;
    task->displaySorted = ALO_RaceEtcGlowDisp;
    task->destructor = EmptyFunc;
}

// ---- Race trees -----------------------------------------------------------------------------------------

const CollisionShape TreeShapes[2] = {
    {0, ColliFormSphere, 0x77, 0x0C, 0x8000, {0, 1.5f, 0}, 1.6f, 0, 0, 0, 0, 0, 0},
    {0x89, ColliFormCylinder, 0x70, 0x0C, 0x8000, {0, 1.5f, 0}, 2.3f, 3.0f, 0, 0, 0, 0, 0},
};
// Declared ahead of its body because ALO_RaceTreeWorkOf recognises a tree by this function's
// address.
void TreeDestructor(Task* task);

// The four branch models' sway phases in the order the walk meets them.
constexpr std::int32_t BranchPhases[4] = {0x1000, 0x3200, 0x5300, 0xB500};
// The three hanging fruits' sway phases.
constexpr std::int32_t HangingPhases[3] = {0x1000, 0x3200, 0x5300};

Angle Degrees(float degrees) { return static_cast<Angle>(static_cast<std::int32_t>(degrees * 182.04444f)); }
void RotateXDegrees(KwMatrix* m, float degrees) {
    if (const Angle a = Degrees(degrees)) kwRotateMatrixX(m, a);
}

// A chain of branch nodes: each sways about X by its own phase of sway A.
void DrawBranches(const KwObject* node, ALO_RaceTreeWork* t) {
    // Siblings are taken in the loop and children by recursion. The push and pop around each node
    // let children inherit its place and sway while its siblings start again from the parent's
    // matrix.
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], m);
        // A node without a drawable model is left out and takes no phase, but its children are
        // still visited below.
        if (node->model && node->form == KwModelForm::Basic && !(node->flags & kKwObjectHidden)) {
            // A tree of more branches than phases takes them round again.
            const std::int32_t phase = BranchPhases[static_cast<std::uint32_t>(t->nodeCounter) % 4u];
            // The sway goes on the matrix before the children are drawn, so a bending branch
            // carries its twigs along and their own sway adds to it.
            RotateXDegrees(m, kwGetSine(static_cast<Angle>(t->angleA + phase)) * t->amplitudeA);
            kwDrawBasicModel(static_cast<KwBasicModel*>(node->model));
            // The counter lives in the tree's work, not in a local, so that the numbering runs on
            // through the recursion. It must be zeroed before each drawing, or a branch would
            // change phase from frame to frame and jitter.
            ++t->nodeCounter;
        }
        DrawBranches(node->child, t);
        kwPopMatrixStack();
    }
}

} // namespace

// Returns null for a task that is not a tree, judged by its destructor. An init must therefore
// install TreeDestructor before it asks for the work.
ALO_RaceTreeWork* ALO_RaceTreeWorkOf(Task* task) {
    return task && task->extraWork && task->destructor == TreeDestructor
               ? TaskWorkView<ALO_RaceTreeWork>(task->extraWork)
               : nullptr;
}

// Mode 0 waits for a pet's call, mode 1 shakes until the timer runs out and drops the fruit, and
// later modes only settle. Nothing here leads back to mode 0, so a tree gives one fruit. The sway
// sums after the switch run in every mode, which lets the leaves calm down gradually.
void ALO_RaceTreeExec(Task* task) {
    TaskWork* w = task->work;
    ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(task);
    if (!w || !t) return;
    switch (w->mode) {
    case 0: {
        // A pet's call knocks the tree: it shakes for a time that is shorter the stronger the pet.
        Task* call = HitByCode(task, 0xAF);
        // The hit comes from the call's own task, and its parent is the pet whose skill sets the
        // shaking time. A call without a parent is ignored.
        if (call && call->parent) {
            w->timer = AL_RaceTreeShakeFrames(AL_SkillPointsForRace(call->parent, 3));
            // Shape 1 is the wide cylinder around the trunk. It is switched off once the tree has
            // been knocked, while the solid inner sphere stays.
            ColliShapeDisable(task, 1);
            w->mode = 1;
            w->subMode = 0;
        }
        break;
    }
    case 1:
        if (w->timer > 0) {
            --w->timer;
            // 0xA00 is 2560 of the 65536 units in a turn, so one full swing takes about 25.6
            // frames.
            t->shakeAngle += 0xA00;
            break;
        }
        {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            AL_FieldCreate(170, at, 4.5f, 10);
            // Size 0 makes ALO_RaceTreeDrawModel leave out the middle fruit in the same frame in
            // which the loose one appears.
            t->fruitSize[1] = 0.0f;
            const Angle heading = static_cast<Angle>(w->rotation[1] & 0xFFFF);
            // The 30 units up match the height at which ALO_RaceTreeDrawModel hangs the fruits.
            // Change both together, or the fruit will seem to jump as it comes loose.
            const float drop[3] = {w->position.x, w->position.y + 30.0f, w->position.z};
            const float velocity[3] = {kwGetSine(heading) * 0.2f, 0.0f, kwGetCosine(heading) * 0.2f};
            Task* fruit = ALO_RaceFruitCreate(velocity, drop);
            // The new fruit is noted beside its tree in the registry. A tree that got no entry at
            // init still drops its fruit, but the fruit is not recorded, and a failed creation is
            // stored as null.
            for (AL_RaceObjectEntry& e : AL_RaceObjects.entries)
                if (e.tree == task) {
                    e.fruit = fruit;
                    break;
                }
            w->mode = 2;
            w->subMode = 0;
        }
        break;
    default:
        // The shake may end at any angle, so the remainder is stepped back towards zero instead of
        // being cleared, which would snap the tree upright.
        t->shakeAngle = StepAngleToward(0, 0x200, static_cast<Angle>(t->shakeAngle & 0xFFFF));
        break;
    }
    // The sway level: 0 at rest, 1 at the top of a shake.
    const float s = kwGetSine(static_cast<Angle>(t->shakeAngle - 0x4000)) * 0.5f + 0.5f;
    // The quarter turn taken off the angle puts the low point at rest: at shakeAngle 0 the sine is
    // -1 and s is 0, and at 0x8000 the sine is 1 and s is 1.
    t->sway = s;
    // The leaves rustle once a swing, as the tree swings back.
    if (s < 0.1f && t->rustleArmed) {
        // No sound is requested while the current and next garden areas differ. The flag is
        // cleared all the same, so the rustle is dropped and not put off.
        if (GardenCurrentArea == GardenNextArea) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(0x1008, at, task, 1, -15, 60);
        }
        t->rustleArmed = 0;
    }
    // Two thresholds far apart keep the sound to one per swing: s has to climb above 0.95 before a
    // fall below 0.1 counts again. A tree that has never been shaken stays unarmed and silent.
    if (s > 0.95f && !t->rustleArmed) t->rustleArmed = 1;
    // Shaking feeds both amplitudes, with a ceiling in degrees, and the factors below drain them.
    // Once s is 0, the fruit's swing halves in about 34 frames at 0.98 and the branches' in about
    // 49 at 0.986, so the branches calm down last.
    t->amplitudeB = std::fmin(t->amplitudeB + 0.9f * s, 14.0f);
    t->angleB += 0x720;
    t->amplitudeB *= 0.98f;
    t->amplitudeA = std::fmin(t->amplitudeA + 0.3f * s, 6.0f);
    t->angleA += 0x600;
    t->amplitudeA *= 0.986f;
    ColliRegister(task);
}

void ALO_RaceTreeDrawModel(Task* task) {
    ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(task);
    const KwObject* root = DataDllLookupBasicObject("object_al_race_tree");
    if (!t || !root) return;
    // Must come before both DrawBranches calls, which share one run of phase numbers across the
    // root's children and its siblings.
    t->nodeCounter = 0;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, root->position.x, root->position.y, root->position.z);
    kwRotateMatrixZYX(root->angles[2], root->angles[1], root->angles[0], m);
    if (root->model && root->form == KwModelForm::Basic) kwDrawBasicModel(static_cast<KwBasicModel*>(root->model));
    DrawBranches(root->child, t);
    kwPopMatrixStack();
    // The root's siblings are drawn after the pop because they are placed relative to the tree and
    // not to the root node.
    DrawBranches(root->sibling, t);
    // The three fruits hanging in the crown; the dropped one is gone.
    KwObject* fruit = DataDllLookupBasicObject("object_al_race_fruit");
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 30.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        // A hanging fruit of size 1 is drawn at 1.5, the scale that ALO_RaceFruitDisp gives an
        // uneaten loose one. The starting 0.85 gives 1.275 and 0.1 gives 0.15.
        const float size = t->fruitSize[i] * 1.5f;
        kwPushMatrixStack();
        KwMatrix* f = kwGetCurrentMatrix();
        // 0x5555 is a third of a turn, so the three fruits stand 120 degrees apart around the
        // trunk. The following 0x1555 tilts each of them by 30 degrees.
        if (i) kwRotateMatrixY(f, static_cast<Angle>(i * 0x5555));
        kwRotateMatrixX(f, 0x1555);
        kwTranslateMatrix(f, 0.0f, 0.5f, 0.0f);
        if (size > 0.0f && fruit) {
            // Fruits of 0.9 or less swing at a fifth of the amplitude: with amplitudeB at 10 they
            // move 2 degrees and a larger one moves 10.
            const float a = t->fruitSize[i] > 0.9f ? t->amplitudeB : 0.2f * t->amplitudeB;
            RotateXDegrees(f, kwGetSine(static_cast<Angle>(t->angleB + HangingPhases[i])) * a);
            kwScaleCurrentMatrix(size, size, size);
            // The shift follows the rotation and the scale, so the fruit swings from a point above
            // itself and its distance from that point shrinks with its size.
            kwTranslateMatrix(f, 0.0f, -1.8f, 0.0f);
            kwDrawBasicTree(fruit);
        }
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void ALO_RaceTreeDisp(Task* task) {
    const ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(task);
    if (!t) return;
    const TaskWork* w = task->work;
    LightSelect(1);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    kwPushMatrixStack();
    // The whole tree leans by up to 3 degrees either way. This uses the plain shake angle, so the
    // lean is zero at rest and at half a turn, where the sway level is at its ends.
    RotateXDegrees(kwGetCurrentMatrix(), kwGetSine(static_cast<Angle>(t->shakeAngle)) * 3.0f);
    ALO_RaceTreeDrawModel(task);
    kwPopMatrixStack();
    kwPopMatrixStack();
    LightSelect(0);
}

namespace {

// Only the tree pointer is cleared. The entry's fruit and the registry's count stay, so readers of
// the registry must expect entries with a null tree.
void TreeDestructor(Task* task) {
    for (AL_RaceObjectEntry& e : AL_RaceObjects.entries)
        if (e.tree == task) e.tree = nullptr;
}

// ---- Logs, the crab and the guide robot ---------------------------------------------------------------

void LogDisp(Task* task) {
    const RaceCourseEntry* e = ALR_GetCourseEntry();
    const int kind = e && e->gardenKind >= 0 && e->gardenKind < 3 ? e->gardenKind : 0;
    char name[40];
    // Three log models per garden kind, numbered in a row: kind 2 with an angle of 4 gives 3 * 2 +
    // 1 = 7.
    std::snprintf(name, sizeof name, "object_al_race_log_%d", 3 * kind + ModelIndex(task->work->rotation[0], 3));
    DrawModelAt(name, task->work);
}
void ALO_RaceLogInit(Task* task) {
    task->exec = RangeCheckOnlyObject;
    task->display = LogDisp;
    task->destructor = EmptyFunc;
}

// The crab's own fields beside its work: the walking offset and its limits.
struct CrabView {
    // The offset runs along the crab's sideways axis from its placed position. Both limits are
    // kept as distances, so the left one is negated when compared: left 12 and right 8 allow
    // offsets from -12 to 8.
    float offset, left, right;
    std::int32_t tilt;
};
// The view is laid over the task's extra work, so a field added here must still fit in that block.
static_assert(sizeof(CrabView) <= sizeof(ExtraWork));
CrabView* CrabOf(Task* task) { return TaskWorkView<CrabView>(task->extraWork); }
const CollisionShape CrabShape = {0xC5, ColliFormSphere, 0x77, 0x0F, 0x8020, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};

void KaniExec(Task* task) {
    if (ObjectRangeCheck(task, task->setStatus ? task->setStatus->rangeSq : 168100.0f)) return;
    TaskWork* w = task->work;
    if (!task->extraWork) return;
    CrabView* c = CrabOf(task);
    ++w->timer;
    switch (w->mode) {
    case 0:
        // While the crab stands, it rolls once in 60 frames: 3 in 10 to start walking, then an
        // even choice between mode 1, right, and mode 2, left. The timer restarts so that the
        // 45-frame stopping rolls count from the first step.
        if (w->timer % 60 == 0 && PetRand() < 0.3f) {
            w->mode = PetRand() < 0.5f ? 1 : 2;
            w->timer = 0;
        }
        break;
    default: {
        const float step = w->mode == 1 ? 0.25f : -0.25f;
        c->offset += step;
        // The offset is pulled back to the limit before the crab stops. With right at 2 and a
        // start at 0, eight steps of 0.25 reach exactly 2 and the ninth, at 2.25, is clamped and
        // ends the walk.
        if (w->mode == 1 && c->offset > c->right) {
            c->offset = c->right;
            w->mode = 0;
        } else if (w->mode == 2 && c->offset < -c->left) {
            c->offset = -c->left;
            w->mode = 0;
        } else if (w->timer % 45 == 0 && PetRand() < 0.3f) {
            w->mode = 0;
        }
        break;
    }
    }
    // The work's position stays at the placed spot, so the walk is given to the collision sphere
    // as a centre offset, turned by the heading. KaniDisp uses the same formula; the two must
    // agree, or the crab is hit where it is not seen.
    if (w->collision && w->collision->shapeCount > 0) {
        const Angle h = static_cast<Angle>(w->rotation[1] & 0xFFFF);
        w->collision->shapes[0].centre = {kwGetCosine(h) * c->offset, 0.0f, -kwGetSine(h) * c->offset};
    }
    ColliRegister(task);
}
void KaniDisp(Task* task) {
    // The offset goes into a copy of the work. Adding it to the real position would pile up from
    // frame to frame.
    TaskWork at = *task->work;
    const Angle h = static_cast<Angle>(at.rotation[1] & 0xFFFF);
    const float offset = task->extraWork ? CrabOf(task)->offset : 0.0f;
    at.position.x += kwGetCosine(h) * offset;
    at.position.z -= kwGetSine(h) * offset;
    DrawModelAt("object_al_race_kani", &at);
}
void ALO_RaceKaniInit(Task* task) {
    task->exec = KaniExec;
    task->display = KaniDisp;
    task->destructor = EmptyFunc;
    // The placement data is packed into unrelated fields: scale.z is the starting offset, scale.x
    // the left limit and scale.y the right limit. They are read once here, in the order of the
    // view's fields.
    if (task->extraWork) *CrabOf(task) = {task->work->scale.z, task->work->scale.x, task->work->scale.y, task->work->rotation[2]};
    ColliInit(task, &CrabShape, 1, 4);
}

// The guide robot's motion row rides in the work's id byte.
void KibExec(Task* task) {
    TaskWork* w = task->work;
    ++w->timer;
    // The mode starts as the role set by ALO_RaceKibInit. Role 0 idles, role 5 follows the race
    // through modes 5, 6 and 7, and roles 1 to 4 have no case, so they keep their first motion
    // row.
    switch (w->mode) {
    case 0:
        // Every 60th frame, as the mode-8 wait does (not every other frame).
        if (w->timer % 60 == 0 && PetRand() < 0.3f) {
            w->id = 6;
            w->mode = 8;
        }
        break;
    case 8:
        if (w->timer % 60 == 0 && PetRand() < 0.3f) w->id = 0;
        break;
    case 5:
        if (ALR_RaceState() == RaceLineUp) {
            w->id = 4;
            w->mode = 6;
        }
        break;
    case 6:
        // Leaving the line-up changes the row once and restarts the timer, so mode 7 holds that
        // row for 121 frames before the robot goes back to waiting for the next line-up.
        if (ALR_RaceState() != RaceLineUp) {
            w->id = 5;
            w->mode = 7;
            w->timer = 0;
        }
        break;
    case 7:
        if (w->timer > 120) {
            w->id = 3;
            w->mode = 5;
        }
        break;
    default: break;
    }
}
// The robot's own copy of its model tree, on whose hands the props hang: the
// game data's tree is shared by every robot and is never written.
constexpr const char* KibSource = "Lumo\\stg_race\\alo_race_kibbito";
// The cap for both counting and copying. A larger tree is cut off in depth-first order, which
// leaves the low node numbers, and so the hands, unchanged.
constexpr int KibNodeMax = 32;
struct KibModel {
    KwObject* nodes;  // the copy, in the source's depth-first order
    int count;
    KwObject* hands[2];  // nodes 6 and 8 of the copy (null when the tree is smaller)
    KwObject* hung[2];   // the prop hung on each hand, null when none
};
// The task's auxWork slot carries the pointer to the robot's model. The cast is valid only for
// tasks set up by ALO_RaceKibInit.
KibModel* KibModelOf(Task* task) { return reinterpret_cast<KibModel*>(task->auxWork); }

// Counts siblings in the loop and children by recursion, passing down only what is left of the
// limit, so the total cannot exceed it. CopyNodes walks in the same order and fills exactly this
// many nodes.
int CountNodes(const KwObject* node, int limit) {
    int n = 0;
    for (; node && n < limit; node = node->sibling) n += 1 + CountNodes(node->child, limit - n - 1);
    return n;
}
// Copies the subtree at `node` into `out` from index `next` on; returns the copy of `node`.
KwObject* CopyNodes(const KwObject* node, KwObject* out, int& next, int count) {
    KwObject* first = nullptr;
    KwObject* previous = nullptr;
    for (; node && next < count; node = node->sibling) {
        // The index is taken before the children are copied, which gives the parent-first
        // numbering that the hand nodes 6 and 8 rely on.
        KwObject* copy = &out[next++];
        *copy = *node;
        // The child and sibling links are rebuilt inside the copy, since the plain assignment
        // brought over links into the shared tree. The model pointers are kept and stay shared, so
        // they are neither written nor freed here.
        copy->child = CopyNodes(node->child, out, next, count);
        copy->sibling = nullptr;
        if (previous) previous->sibling = copy;
        else first = copy;
        previous = copy;
    }
    return first;
}

// Hangs the prop on a hand as its last child; the prop's own tree stays shared.
void Hang(KibModel* m, int hand, KwObject* prop) {
    // Only links of the copied nodes are written, never the prop itself. That is why one prop
    // object can hang on both hands at once, as the two flags of role 0 do.
    KwObject* node = m->hands[hand];
    if (!node || !prop) return;
    if (!node->child) {
        node->child = prop;
    } else {
        KwObject* last = node->child;
        while (last->sibling) last = last->sibling;
        last->sibling = prop;
    }
    m->hung[hand] = prop;
}
void TakeOff(KibModel* m, int hand) {
    // Undoes Hang by cutting the link that leads to the prop. An empty hand, or one the tree does
    // not have, is left alone, so the call can be repeated.
    KwObject* node = m->hands[hand];
    KwObject* prop = m->hung[hand];
    if (!node || !prop) return;
    if (node->child == prop) {
        node->child = nullptr;
    } else {
        for (KwObject* c = node->child; c; c = c->sibling)
            if (c->sibling == prop) c->sibling = nullptr;
    }
    m->hung[hand] = nullptr;
}

void KibDisp(Task* task) {
    const KibModel* m = KibModelOf(task);
    if (!m || !m->count) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* mat = kwGetCurrentMatrix();
    kwTranslateMatrix(mat, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(mat, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    kwScaleCurrentMatrix(1.25f, 1.25f, 1.25f);
    kwDrawBasicTree(m->nodes);
    kwPopMatrixStack();
}
void KibDestructor(Task* task) {
    KibModel* m = KibModelOf(task);
    if (!m) return;
    // The props belong to the game data, so they are unhooked before the copy goes. The nodes are
    // one block and must be freed before the model that holds their pointer.
    TakeOff(m, 0);
    TakeOff(m, 1);
    MemFree(m->nodes, KibSource, 0);
    MemFree(m, KibSource, 0);
    task->auxWork = nullptr;
}

} // namespace

// Indexed by the role from ALO_RaceKibRole. The first name goes to node 6 and the second to node
// 8; null leaves that hand empty.
const ALO_RaceKibProps ALO_RaceKibPropTable[6] = {
    {"object_race_obj_hata_hata", "object_race_obj_hata_hata"},
    {nullptr, "object_race_obj_yajirushi_yajirushi"},
    {"object_race_obj_yajirushi_yajirushi", nullptr},
    {nullptr, "object_race_obj_batsu_batsu"},
    {"object_race_obj_batsu_batsu", nullptr},
    {"object_race_obj_pistol_pistol", nullptr},
};

// Folds a placed angle into a role from 0 to 5. Negative angles follow a rule of their own, not a
// plain wrapped remainder: 8 gives 2, -1 gives (10 - 1) % 6 = 3 and -6 gives 10 % 6 = 4. The
// smallest integer has no positive counterpart, so it is replaced before the negation would
// overflow.
int ALO_RaceKibRole(std::int32_t angle) {
    if (angle >= 0) return angle % 6;
    const std::int32_t a = angle == INT32_MIN ? INT32_MAX : -angle;
    return (10 - a % 6) % 6;
}

// Roles 3 and 4 share the rows of 1 and 2 and differ only in the hand that holds the prop. Role 5
// starts on row 3, the same row that KibExec returns to after a start.
int ALO_RaceKibFirstRow(int role) {
    static constexpr int rows[6] = {0, 1, 2, 1, 2, 3};
    return rows[role >= 0 && role < 6 ? role : 0];
}

void ALO_RaceKibInit(Task* task) {
    TaskWork* w = task->work;
    const int role = ALO_RaceKibRole(w->rotation[0]);
    const ALO_RaceKibProps& props = ALO_RaceKibPropTable[role];
    // The robot and its props are required data: without them there is no robot.
    const KwObject* original = DataDllLookupBasicObject("object_race_kib_original_original");
    KwObject* onHand[2] = {props.hand6 ? DataDllLookupBasicObject(props.hand6) : nullptr,
                           props.hand8 ? DataDllLookupBasicObject(props.hand8) : nullptr};
    if (!original || (props.hand6 && !onHand[0]) || (props.hand8 && !onHand[1])) {
        // Freeing is left to the task's next run, so the caller still holds a valid task when init
        // returns. The destructor is not yet installed on either failure path, which is why the
        // second one frees the model itself.
        task->exec = TaskFree;
        return;
    }
    auto* m = static_cast<KibModel*>(MemCalloc(1, sizeof(KibModel), KibSource, 0));
    const int count = CountNodes(original, KibNodeMax);
    if (m) m->nodes = static_cast<KwObject*>(MemCalloc(static_cast<std::size_t>(count), sizeof(KwObject), KibSource, 0));
    if (!m || !m->nodes) {
        if (m) MemFree(m, KibSource, 0);
        task->exec = TaskFree;
        return;
    }
    int next = 0;
    CopyNodes(original, m->nodes, next, count);
    m->count = next;
    // The hands are found by their place in the copy, so a tree of six nodes or fewer has none.
    // Hang accepts the null and the robot then stands without that prop.
    m->hands[0] = next > 6 ? &m->nodes[6] : nullptr;
    m->hands[1] = next > 8 ? &m->nodes[8] : nullptr;
    Hang(m, 0, onHand[0]);
    Hang(m, 1, onHand[1]);
    task->auxWork = reinterpret_cast<AuxWork*>(m);
    // The role is stored as the mode and from here on chooses the branch in KibExec. The row rides
    // in the id byte.
    w->mode = static_cast<std::uint8_t>(role);
    w->id = static_cast<std::uint8_t>(ALO_RaceKibFirstRow(role));
    task->exec = KibExec;
    task->display = KibDisp;
    task->destructor = KibDestructor;
}

// Gives read access to a node of the copied tree, or null for an index out of range. Pass only a
// guide robot's task, because the auxWork is read as its model without a check. The pointer dies
// with the robot.
const KwObject* ALO_RaceKibNode(Task* task, int node) {
    const KibModel* m = task ? KibModelOf(task) : nullptr;
    return m && node >= 0 && node < m->count ? &m->nodes[node] : nullptr;
}

namespace {

// ---- The surprise box ---------------------------------------------------------------------------------------

struct BoxView {
    // The frame is the opening clock, running from 0 to 24 and back. Height and speed belong to
    // the spring of the toy that may pop out.
    float frame, height, speed;
    std::int32_t wobble[2];
    std::int32_t pops;
};
static_assert(sizeof(BoxView) <= sizeof(ExtraWork));
BoxView* BoxOf(Task* task) { return TaskWorkView<BoxView>(task->extraWork); }
const CollisionShape BoxShapes[2] = {
    {0, ColliFormSphere, 0x77, 0x0C, 0, {0, 1.5f, 0}, 1.2f, 0, 0, 0, 0, 0, 0},
    {0xA3, ColliFormSphere, 0x70, 0x0C, 0, {0, 1.5f, 1.0f}, 1.5f, 0, 0, 0, 0, 0, 0},
};

// A damped spring that pulls the height towards 5. From 0.01 at rest the first step gives a speed
// of 4.99 * 0.15 * 0.96 = 0.719 and a height of about 0.729. The damping is light, so the toy
// shoots past 5 and bobs before it settles.
void BoxSpring(BoxView* b) {
    b->wobble[0] += 4096;
    b->wobble[1] += 4864;
    b->speed = (b->speed + (5.0f - b->height) * 0.15f) * 0.96f;
    b->height += b->speed;
}

void BoxExec(Task* task) {
    TaskWork* w = task->work;
    if (!task->extraWork) return;
    BoxView* b = BoxOf(task);
    switch (w->mode) {
    case 0: {
        // The search for hits goes on from a cursor, so it is rewound before looking for the pet's
        // call.
        ColliHitCursorReset();
        const CollisionHit* hit = ColliFindHitByCode(task, 0xAF);
        if (hit && hit->other && hit->other->parent) {
            b->pops = PetRand() < 0.35f ? 1 : 0;
            // This seed equals the limit that BoxDisp has to see exceeded, so the toy stays
            // undrawn until the spring has moved it, and in an opening without a toy it never
            // shows.
            b->height = 0.01f;
            b->speed = 0.0f;
            b->frame = 0.0f;
            ColliShapeDisable(task, 1);
            w->mode = 2;
        }
        break;
    }
    case 2: {
        // Catches the one frame in which the clock passes 1: it runs 0.3, 0.6, 0.9, 1.2, so the
        // fourth step creates the field and later ones do not. The field lies 2 units in front of
        // the box along its heading.
        const bool before = b->frame <= 1.0f;
        b->frame += 0.3f;
        if (before && b->frame > 1.0f && b->pops) {
            const Angle h = static_cast<Angle>(w->rotation[1] & 0xFFFF);
            const float at[3] = {w->position.x + kwGetSine(h) * 2.0f, w->position.y + 1.0f,
                                 w->position.z + kwGetCosine(h) * 2.0f};
            AL_FieldCreate(162, at, 2.0f, 2);
        }
        // At 0.3 a frame the lid needs about 80 frames to open. The clamp gives the closing in
        // mode 4 a fixed starting point after the 60-frame hold.
        if (b->frame > 24.0f) {
            b->frame = 24.0f;
            w->mode = 3;
            w->timer = 0;
        }
        if (b->pops) BoxSpring(b);
        break;
    }
    case 3:
        if (b->pops) BoxSpring(b);
        if (++w->timer > 60) w->mode = 4;
        break;
    case 4:
        // Closing runs at a third of the opening speed, about 240 frames.
        b->frame -= 0.1f;
        // The toy keeps its height until the clock falls below 10, then shrinks by a fifth per
        // frame. From 5 it reaches the 0.01 limit in 28 frames, well before the box has closed at
        // 0.
        if (b->pops && b->height > 0.01f && b->frame < 10.0f) {
            b->wobble[0] += 4096;
            b->wobble[1] += 4864;
            b->speed = 0.0f;
            b->height *= 0.8f;
        } else {
            b->wobble[0] += 4096;
            b->wobble[1] += 4864;
        }
        if (b->frame < 0.0f) {
            *b = {};
            w->mode = 0;
        }
        break;
    default: break;
    }
    ColliRegister(task);
}

void BoxDisp(Task* task) {
    if (!task->extraWork) return;
    const BoxView* b = BoxOf(task);
    DrawModelAt("object_al_toy_box", task->work);
    if (b->frame > 0.01f) {
        TaskWork lid = *task->work;
        // The lid starts 3.2 above the box's origin and rises with the clock, to 3.2 + 24 * 0.05 =
        // 4.4 when fully open.
        lid.position.y += 3.2f + b->frame * 0.05f;
        DrawModelAt("object_al_toy_box_lid", &lid);
    }
    if (b->height > 0.01f) {
        TaskWork pop = *task->work;
        pop.position.y += b->height;
        // The toy grows as it rises: at height 1 it is drawn at 1.0, and at 2 the sum reaches 1.5,
        // the fixed size used above that, so there is no jump.
        DrawModelAt("object_al_toy_box_popup", &pop, b->height > 2.0f ? 1.5f : 0.5f + b->height / 2.0f);
    }
}

} // namespace

void ALO_RaceBoxInit(Task* task) {
    task->exec = BoxExec;
    task->display = BoxDisp;
    task->destructor = EmptyFunc;
    if (task->extraWork) *BoxOf(task) = {};
    ColliInit(task, BoxShapes, 2, 4);
}

namespace {

// ---- Volumes ------------------------------------------------------------------------------------------------

// A volume carrying an attribute code is a trigger the racers run through: it
// keeps the common volume's shape and code but pushes nobody.
template <void (*Exec)(Task*)>
void TriggerVolume(Task* task) {
    // The common function runs first, so that the mask it sets up is overwritten afterwards and
    // not the other way round. A volume with code 0 is left solid.
    Exec(task);
    CollisionRecord* r = task->work ? task->work->collision : nullptr;
    if (r && r->shapeCount > 0 && r->shapes[0].code != 0) r->shapes[0].solidMask = 0;
}

// ---- The object list --------------------------------------------------------------------------------------

constexpr std::uint8_t W = TaskWithWork;
// The box, tree and crab rows ask for extra work because their views or tree work live there;
// without that flag their functions find no block and do little or nothing. The guide robot
// allocates its own model instead. The number of rows is repeated in ALR_ObjectList.
const ObjectListRow RaceRows[12] = {
    {W, 2, ObjectClipAlways, 0.0f, ALO_RaceEtcInit, "OBJ ETC"},
    {W, 2, ObjectClipAlways, 0.0f, ColliCubeExec, "K_CUBE"},
    {W, 2, ObjectClipAlways, 0.0f, ALO_RaceEtcInit, "KIBBITO"},
    {W | TaskWithExtraWork, 2, ObjectClipAlways, 0.0f, ALO_RaceBoxInit, "OBJ BOX"},
    {W | TaskWithExtraWork, 2, ObjectClipAlways, 0.0f, ALO_RaceTreeInit, "OBJ TREE"},
    {W, 2, ObjectClipAlways, 0.0f, ALO_RaceLogInit, "OBJ LOG"},
    {W | TaskWithExtraWork, 2, ObjectClipAlways, 0.0f, ALO_RaceKaniInit, "OBJ KANI"},
    {W, 2, ObjectClipAlways, 0.0f, ALO_RaceKibInit, "OBJ KIB"},
    {W, 2, ObjectClipAlways, 0.0f, TriggerVolume<ColliSphereExec>, "C_SPHERE"},
    {W, 2, ObjectClipAlways, 0.0f, TriggerVolume<ColliCylinderExec>, "C_CYL"},
    {W, 2, ObjectClipAlways, 0.0f, TriggerVolume<ColliCubeExec>, "C_CUBE"},
    {W, 2, ObjectClipAlways, 0.0f, TriggerVolume<ColliWallExec>, "WALL_PLANE"},
};

// ---- Pitfalls ---------------------------------------------------------------------------------------------

constexpr float PitfallZ[8] = {-543.0f, -550.6f, -558.1f, -565.9f, -573.4f, -581.0f, -588.5f, -596.0f};
// RacerTouching measures the racers' bodies against this sphere, so its radius of 3 and its centre
// 2 above the ground decide how close a racer must come to set the pitfall off.
const CollisionShape PitfallShape = {0, ColliFormSphere, 0x70, 0x0C, 0x8000, {0, 2.0f, 0}, 3.0f, 0, 0, 0, 0, 0, 0};

// Mode 2 is a pitfall that has been broken through and is no longer drawn. Mode 1, one that held,
// stays visible.
void PitfallDisplay(Task* task) {
    if (task->work->mode == 2) return;
    char name[40];
    std::snprintf(name, sizeof name, "object_al_race_pitfall_%d", task->work->id);
    DrawModelAt(name, task->work);
}

// ---- The borrowing puzzle ----------------------------------------------------------------------------------

constexpr float PanelZ[4] = {-152.5f, -164.0f, -175.5f, -187.0f};
const CollisionShape PanelShape = {0xC6, ColliFormSphere, 0x70, 0x0C, 0x8000, {0, 3.0f, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape FallShape = {0xC3, ColliFormSphere, 0x70, 0x0C, 0x8000, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape ToyShape = {0, ColliFormSphere, 0x06, 0x0C, 0, {0, 1.2f, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

void QuestionExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        w->id = 0;
        w->mode = 1;
    } else if (w->mode == 1 && w->timer > 300) {
        // Pictures 3 to 6 reveal the answer, so answer 2 shows "object_al_race_question_5". The
        // answer is read only now, after more than 300 frames, long after
        // ALO_RaceKarimonoCreateAll has drawn it.
        w->id = static_cast<std::uint8_t>(3 + ALO_RaceKarimonoAnswer);
        w->mode = 2;
    }
    ++w->timer;
}
void QuestionDisplay(Task* task) {
    // Blinks: shown for the first 30 frames of each 60. QuestionExec keeps the timer running in
    // all its modes for this.
    if (task->work->timer % 60 >= 30) return;
    char name[40];
    std::snprintf(name, sizeof name, "object_al_race_question_%d", task->work->id);
    DrawModelAt(name, task->work);
}

// The panel is hidden during its first wait and blinks only while it shows a verdict in mode 3.
// The picture comes from the shared record, which the panel's exec changes.
void AnswerDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode == 0 || (w->mode == 3 && w->timer % 60 >= 30)) return;
    char name[40];
    std::snprintf(name, sizeof name, "object_al_race_panel_%d", ALO_RacePanels[w->id & 3].picture);
    DrawModelAt(name, w);
}

void FallDisplay(Task* task) { DrawModelAt("object_race_kib_original_original", task->work); }

// A toy is dropped in mode 0, slides in mode 2, rests in mode 1 and is carried in mode 3. A
// resting toy skips the movement step until something pushes it.
void KariToyExec(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    const bool held = ALW_IsAttached(task) != 0;
    switch (w->mode) {
    case 0:
        MoveWorkStep(task);
        AL_MoveLandCollide(task);
        // The first 12 frames cannot end in rest, whatever the toy's speed, because only mode 2
        // tests for it.
        if (++w->timer > 11) w->mode = 2;
        break;
    case 1:
        if (w->collision && (w->collision->flags & ColliRecMoved)) w->mode = 2;
        break;
    case 2:
        MoveWorkStep(task);
        AL_MoveLandCollide(task);
        // Rest needs both ground contact and almost no sideways speed. At the top of a bounce the
        // speed may be small too, so the ground flag is what tells the two apart.
        if (move && (move->flags & MoveOnGround) && std::fabs(move->velocity.x) + std::fabs(move->velocity.z) < 0.01f)
            w->mode = 1;
        break;
    default:
        if (!held) {
            // Let go after being carried: a new toy takes the slot's place.
            const int slot = w->rotation[0] & 3;
            // The toy marks itself for freeing and leaves before ColliRegister, so the discarded
            // one is not registered for collision again.
            task->exec = TaskMarkFree;
            ALO_RaceKariToyRespawn(slot);
            return;
        }
        if (ALW_Entry* e = ALW_EntryOf(task)) e->message = 0;
        ALO_FollowHolder(task);
        break;
    }
    // Picking up is noticed at the end of the frame, from any of the free modes, and the toy
    // starts to follow its holder on the next one.
    if (w->mode < 3 && held) w->mode = 3;
    ColliRegister(task);
}
void KariToyDisplay(Task* task) {
    char name[40];
    std::snprintf(name, sizeof name, "object_al_race_karitoy_%d", task->work->id & 3);
    DrawModelAt(name, task->work);
}
// Clears the slot only if it still points to this toy. After a release the respawned toy is
// already stored there, and a blind clear would lose it.
void KariToyDestructor(Task* task) {
    ALW_Unregister(task);
    for (Task*& t : ALO_RaceKariToys)
        if (t == task) t = nullptr;
}

// Shared by the dropped fruit and the borrow toys. The allocation may fail, so callers that set a
// velocity afterwards must ask for the move work and check it.
void MoveSettings(Task* task) {
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.05f;
        move->flags = 0xD00;
        move->probeHeight = 3.0f;
        move->groundBounce = 0.8f;
        move->groundFriction = 0.7f;
    }
}

// ---- Introduction ----------------------------------------------------------------------------------------

void IntroExec(Task* task) {
    TaskWork* w = task->work;
    // The 150 frames match the length that AL_RacerIntroEffect gives the emotion mark, so the task
    // ends together with what it stands for.
    if (++w->timer >= 150) task->exec = TaskMarkFree;
}
} // namespace

// The count must equal the number of entries in RaceRows.
const ObjectList ALR_ObjectList = {12, RaceRows};

// More than eight trees would run past the registry: extras stand unregistered.
void ALO_RaceTreeInit(Task* task) {
    task->exec = ALO_RaceTreeExec;
    task->display = ALO_RaceTreeDisp;
    task->destructor = TreeDestructor;
    // This works only because the destructor was assigned just above: ALO_RaceTreeWorkOf returns
    // null for a task without it, and the fruit sizes would stay unset.
    if (ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(task)) {
        *t = {};
        t->fruitSize[0] = 0.85f;
        t->fruitSize[1] = 0.1f;
        t->fruitSize[2] = 0.85f;
    }
    // A registered tree starts with no fruit. The count only grows here, so the entry of a
    // destroyed tree is not handed to a new one.
    if (AL_RaceObjects.count < 8) {
        AL_RaceObjects.entries[AL_RaceObjects.count] = {task, nullptr, 0};
        ++AL_RaceObjects.count;
    }
    ColliInit(task, TreeShapes, 2, 4);
}

namespace {
const CollisionShape RaceFruitShapes[2] = {
    {0, ColliFormSphere, 0x06, 0x0C, 0, {0, 1.2f, 0}, 2.0f, 0, 0, 0, 0, 0, 0},
    {0x83, ColliFormCylinder, 0x70, 0x0C, 0, {0, -2.0f, 0}, 4.2f, 5.0f, 0, 0, 0, 0, 0},
};
} // namespace

// Draws a fruit that shrinks as it is eaten, and nothing at all once no bites are left, although
// the task may still exist.
void ALO_RaceFruitDisp(Task* task) {
    const ALO_RaceFruitWork* f = ALO_RaceFruitWorkOf(task);
    KwObject* model = DataDllLookupBasicObject("object_al_race_fruit");
    if (!f || !model) return;
    const TaskWork* w = &f->head;
    // Four bites give 0.3 * 5 = 1.5, the size of a full fruit on the tree, and the last bite gives
    // 0.6. The height offset uses the same scale, so a smaller fruit is drawn lower and does not
    // float.
    const float s = 0.3f * static_cast<float>(f->bites + 1);
    LightSelect(1);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.55f * s + 0.8f, w->position.z);
    if (f->bites > 0) {
        if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
        kwPushMatrixStack();
        kwScaleCurrentMatrix(s, s, s);
        // Lying in a tree's crown it takes the crown's shade.
        const std::uint32_t shade = ALO_CrownShadeBits(task);
        // The draw flags are global, so the shade bits are put in for this one model and taken out
        // again before anything else is drawn.
        kwDrawControlFlags |= shade;
        kwDrawBasicTree(model);
        kwDrawControlFlags &= ~shade;
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    LightSelect(0);
}

// Makes a loose, edible fruit that pets can also carry. Position and velocity may each be null,
// which leaves the task's own start values. Returns null on failure, and the tree's exec stores
// that as it is.
Task* ALO_RaceFruitCreate(const float* velocity, const float* position) {
    Task* task = TaskCreateWithWork(4, "ALO_RaceFruit", ALO_RaceFruitExec, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = ALO_RaceFruitDisp;
    ColliInit(task, RaceFruitShapes, 2, 5);
    if (position) task->work->position = {position[0], position[1], position[2]};
    MoveSettings(task);
    // Comes after MoveSettings, which allocates the move work that the velocity is written to.
    if (velocity)
        if (MoveWork* move = MoveWorkOf(task)) move->velocity = {velocity[0], velocity[1], velocity[2]};
    ALO_RaceFruitWorkOf(task)->bites = 4;
    ALW_Register(task, ALW_Fruit, 0, 0);
    if (ALW_Entry* e = ALW_EntryOf(task)) {
        e->size[0] = 2.0f;
        e->size[1] = 1.0f;
    }
    ObjectSetHoldClass(task->work, 10);
    return task;
}

void ALO_RacePitfallExecutor(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        if (Task* pet = RacerTouching(task)) {
            // A pitfall decides only once. Three times in four it gives way: the racer's flag bits
            // change, it is set idle for 180 frames with the run behaviour pushed after that, and
            // the hole disappears. Otherwise it goes to mode 1 and lets later racers pass.
            if (PetRand() < 0.75f) {
                if (PetWork* p = AL_PetWorkOf(pet)) p->flags = (p->flags & ~0x40u) | 0x80u;
                AL_SetBehavior(pet, AL_BehaviorIdle, 180);
                AL_PushBehavior(pet, ALR_BhvRun);
                w->mode = 2;
            } else {
                w->mode = 1;
            }
        }
    }
    ColliRegister(task);
}

void ALO_RacePitfallCreateAll() {
    ALR_FreeLanesReset();
    // Only courses 8 and 9 have working pitfalls. Elsewhere the eight tasks are still made and
    // drawn, but they run an empty function and have no collision.
    const bool live = ALR_CurrentCourse == 8 || ALR_CurrentCourse == 9;
    for (int i = 0; i < 8; ++i) {
        Task* task = TaskCreateWithWork(2, "ALO_RacePitfallExecutor", live ? ALO_RacePitfallExecutor : EmptyFunc,
                                        TaskWithWork);
        if (!task) continue;
        if (!task->work) {
            TaskFree(task);
            continue;
        }
        // The id picks the pitfall's own model in PitfallDisplay, so it must follow the order of
        // the positions.
        task->work->id = static_cast<std::uint8_t>(i);
        task->work->position = {-48.0f, -40.0f, PitfallZ[i]};
        task->display = PitfallDisplay;
        task->destructor = EmptyFunc;
        if (live) ColliInit(task, &PitfallShape, 1, 5);
    }
}

// Mode 0 is the long wait at the start, mode 1 an empty panel, mode 2 the pause before judging and
// mode 3 the verdict on show. A delivery is announced through the record's flag, which the panel
// clears as it takes it up.
void ALO_RaceKarimonoAnswerPanelExecutor(Task* task) {
    TaskWork* w = task->work;
    ALO_RacePanel& p = ALO_RacePanels[w->id & 3];
    ++w->timer;
    switch (w->mode) {
    case 0:
        if (w->timer > 1800) {
            w->mode = 1;
            w->timer = 0;
        }
        // Returns before ColliRegister, so for the first 1800 frames the panel is neither drawn
        // nor offered for collision.
        return;
    case 1:
        if (p.delivered) {
            p.delivered = 0;
            p.picture = 0;
            w->timer = 0;
            w->mode = 2;
        }
        break;
    case 2:
        if (w->timer > 60) {
            ALW_Entry* partner = p.pet ? ALW_GetPartner(p.pet) : nullptr;
            Task* held = partner ? partner->task : nullptr;
            // The held object counts as a borrow toy only if it runs KariToyExec. With empty hands
            // or another object there is no verdict: the picture stays 0 and the counter does not
            // move.
            if (held && held->exec == KariToyExec) {
                const float at[3] = {w->position.x, w->position.y, w->position.z};
                if ((held->work->id & 3) == ALO_RaceKarimonoAnswer) {
                    p.picture = 1;
                    AL_FieldCreate(200, at, 3.0f, 10);
                    if (GardenCurrentArea == GardenNextArea) SeRequest(3, nullptr, 0, 0);
                } else {
                    // The punishment starts 30 units above the panel, where the pet was sent by
                    // ALO_RaceKarimonoAssignPanel.
                    const float above[3] = {at[0], at[1] + 30.0f, at[2]};
                    FallObjectCreate(above);
                    p.picture = 2;
                    if (GardenCurrentArea == GardenNextArea) SeRequest(4, nullptr, 0, 0);
                }
                ++p.verdicts;
            }
            w->timer = 0;
            w->mode = 3;
        }
        break;
    default:
        // A new delivery cuts the running verdict short and starts the judging pause again, so
        // pets need not wait for the full 300 frames.
        if (p.delivered) {
            p.delivered = 0;
            p.picture = 0;
            w->timer = 0;
            w->mode = 2;
            break;
        }
        // Halfway through the verdict the waiting pet moves up and the waiting place is free
        // again. The test for equality makes this happen once per verdict; with >= a pet that
        // arrived later would be moved as well.
        if (w->timer == 150) {
            p.pet = p.waiting;
            p.waiting = nullptr;
        }
        if (w->timer >= 300) {
            w->timer = 0;
            w->mode = 1;
        }
        break;
    }
    ColliRegister(task);
}

void ALO_RaceKarimonoCreateAll() {
    if (Task* q = TaskCreateWithWork(2, "ALO_RaceKarimonoQuestionPanelExecutor", QuestionExec, TaskWithWork)) {
        if (!q->work) {
            TaskFree(q);
        } else {
            q->work->position = {298.0f, 40.0f, -170.0f};
            q->display = QuestionDisplay;
            q->destructor = EmptyFunc;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // The record is cleared before its task is made, so a panel that cannot be created is left
        // with a null task and no pets from an earlier race.
        ALO_RacePanels[i] = {};
        Task* t = TaskCreateWithWork(2, "ALO_RaceKarimonoAnswerPanelExecutor", ALO_RaceKarimonoAnswerPanelExecutor,
                                     TaskWithWork);
        if (!t) continue;
        if (!t->work) {
            TaskFree(t);
            continue;
        }
        t->work->id = static_cast<std::uint8_t>(i);
        t->work->position = {278.0f, 30.05f, PanelZ[i]};
        t->display = AnswerDisplay;
        t->destructor = EmptyFunc;
        ColliInit(t, &PanelShape, 1, 5);
        ALO_RacePanels[i].task = t;
    }
    // The factor just under 4 keeps the cut-off result within 0 to 3 even for a roll of 1; a roll
    // of 0.5 gives 1. This must stay ahead of the toy loop, which picks kinds by it.
    ALO_RaceKarimonoAnswer = static_cast<std::int32_t>(PetRand() * 3.9999f);
    for (int k = 0; k < 4; ++k) {
        const float at[3] = {318.0f, 70.05f, PanelZ[k]};
        ALO_RaceKariToys[k] = ALO_RaceKariToyCreate(static_cast<std::uint8_t>(k), at,
                                                    static_cast<std::int32_t>(PetRand() * 65536.0f), nullptr);
    }
}

// Puts a new toy at the slot's starting point, with a fresh random kind and heading. The table
// entry is overwritten even when creation fails, so it then reads null. A slot outside 0 to 3
// changes nothing.
Task* ALO_RaceKariToyRespawn(int slot) {
    if (slot < 0 || slot > 3) return nullptr;
    const float at[3] = {318.0f, 70.05f, PanelZ[slot]};
    Task* toy = ALO_RaceKariToyCreate(static_cast<std::uint8_t>(slot), at, static_cast<std::int32_t>(PetRand() * 65536.0f),
                                      nullptr);
    ALO_RaceKariToys[slot] = toy;
    return toy;
}

// Fills the four front places first and then the four waiting ones. The fifth pet therefore waits
// at panel 0 and the sixth at panel 1. Returns 1 for a front place, 0 for a waiting one and 4 when
// all eight are taken, in which case the pet's target is left as it was.
int ALO_RaceKarimonoAssignPanel(Task* pet) {
    PetWork* w = AL_PetWorkOf(pet);
    MoveWork* move = MoveWorkOf(pet);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            ALO_RacePanel& p = ALO_RacePanels[i];
            Task*& place = pass == 0 ? p.pet : p.waiting;
            if (place) continue;
            place = pet;
            // The panel's index is left in the pet's scratch words, so the pet can find its record
            // in ALO_RacePanels again.
            if (w) w->scratch[5] = i;
            if (move) move->target = {278.0f, 30.05f, PanelZ[i]};
            return pass == 0 ? 1 : 0;
        }
    }
    return 4;
}

Task* ALO_RaceKariToyCreate(std::uint8_t slot, const float* position, std::int32_t heading, const float* velocity) {
    Task* task = TaskCreateWithWork(4, "ALO_RaceKariToy", KariToyExec, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    // The toy is the right answer with chance 0.6, else one of the other three.
    int kind = ALO_RaceKarimonoAnswer;
    // Adding 1, 2 or 3 and wrapping with & 3 can never land on the answer again. For answer 2 and
    // a second roll of 0.5 the sum is 2 + 1 + 1 = 4, which wraps to kind 0.
    if (PetRand() >= 0.6f) kind = (ALO_RaceKarimonoAnswer + 1 + static_cast<int>(PetRand() * 2.9999f)) & 3;
    w->id = static_cast<std::uint8_t>(kind);
    // The slot is kept in a rotation word that drawing ignores. KariToyExec reads it when the toy
    // is let go, to refill the right place.
    w->rotation[0] = slot;
    w->rotation[1] = heading & 0xFFFF;
    if (position) w->position = {position[0], position[1], position[2]};
    MoveSettings(task);
    if (velocity)
        if (MoveWork* move = MoveWorkOf(task)) move->velocity = {velocity[0], velocity[1], velocity[2]};
    ALW_Register(task, ALW_Toy, static_cast<std::uint16_t>(kind), 0);
    if (ALW_Entry* e = ALW_EntryOf(task)) {
        e->size[0] = 1.1f;
        e->size[1] = 1.0f;
    }
    ObjectSetHoldClass(w, 10);
    ColliInit(task, &ToyShape, 1, 5);
    task->display = KariToyDisplay;
    task->destructor = KariToyDestructor;
    return task;
}

// Falls on its own until it meets a racer, then lives for 60 more frames. The touch is looked for
// before the movement step, so it uses the positions of the frame before.
void FallObjectExecutor(Task* task) {
    TaskWork* w = task->work;
    MoveWork* move = MoveWorkOf(task);
    if (w->mode == 0) {
        if (RacerTouching(task)) {
            // Only a falling object bounces off: a vertical speed of -1 becomes 0.6, with a
            // sideways speed of 0.5 in a random direction. A touch while it rises or lies still
            // just starts the countdown to its removal.
            if (move && move->velocity.y < 0.0f) {
                const Angle a = static_cast<Angle>(static_cast<std::int32_t>(PetRand() * 360.0f * 182.044f) & 0xFFFF);
                move->velocity.y *= -0.6f;
                move->velocity.x = kwGetSine(a) * 0.5f;
                move->velocity.z = kwGetCosine(a) * 0.5f;
            }
            w->mode = 1;
            w->timer = 0;
        } else if (move && (move->flags & MoveOnGround) && std::fabs(move->velocity.y) < 0.01f) {
            // One that lands untouched would lie there for the rest of the race.
            if (++w->timer > 600) task->exec = TaskMarkFree;
        }
    } else if (++w->timer > 60) {
        task->exec = TaskMarkFree;
        return;
    }
    MoveWorkStep(task);
    AL_MoveLandCollide(task);
    ColliRegister(task);
}

// The position is read without a test, so unlike the fruit and toy creators this one must not be
// given null.
Task* FallObjectCreate(const float* position) {
    Task* task = TaskCreateWithWork(4, "FallObjectExecutor", FallObjectExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {position[0], position[1], position[2]};
    task->work->rotation[1] = static_cast<std::int32_t>(PetRand() * 65535.0f);
    task->display = FallDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FallShape, 1, 4);
    // Its own settings instead of MoveSettings: a slightly weaker bounce off the ground, none off
    // walls, and no friction value set here. Without move work the object would have no velocity
    // to act on, so the executor checks for it.
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.05f;
        move->flags = 0xD00;
        move->probeHeight = 3.0f;
        move->wallBounce = 0.0f;
        move->groundBounce = 0.7f;
    }
    return task;
}

Task* AL_RacerIntroEffect(Task* pet) {
    // Created as a child of the pet, so the effect is tied to the pet's task. The task draws
    // nothing itself; it only measures the time for which the mark is shown.
    Task* task = TaskCreateChild(TaskWithWork, IntroExec, pet);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    // The pop-in: the pet's head mark springs up for the effect's 150 frames.
    task->display = EmptyFunc;
    AL_SetEmotionMark(pet, 2, 150);
    task->destructor = EmptyFunc;
    return task;
}
