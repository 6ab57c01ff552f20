// The second fight's Titanox: the first fight's record, cameras, bob, waits
// and states, hurt by the walkers' shots. Its nine body parts are moving land
// with collision shapes of their own; armour hits and body hits from above
// count up the hit count that opens the three weak points, and a red flash
// follows a hit.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Kwutil/KwMotion.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

// Builds and runs the boss of this fight: body parts, hands and head, and the damage they take.
// BossTitanoxEExec steps the state, releases the hit lock, then lets the parts look for a shot
// among their contacts; TitanoxEDamageStep turns a shot into hit count and lost health and sets
// the lock again. The poses come from drawing: TitanoxEBossDisplay hands over a node callback that
// writes each part's position, angles and collision shape. The passes share TitanoxCurrentWork and
// PartTasks, so the code is built for one such boss at a time.
constexpr float PartRadii[TitanoxBodyParts] = {1000.0f, 400.0f, 500.0f, 500.0f, 400.0f, 500.0f, 500.0f, 400.0f, 1000.0f};
// One part's collision shape, copied into its record by TitanoxEPartShapeSet. The sphere rows need
// only a and leave b at 0.
struct PartShapeRow {
    std::uint8_t form;
    KwVector offset;
    float a, b;
};
constexpr PartShapeRow PartShapes[TitanoxBodyParts] = {
    {ColliFormSphere, {0, 50, 0}, 110.0f, 0.0f},     {ColliFormOrientedCylinder, {0, 50, 0}, 55.0f, 50.0f},
    {ColliFormOrientedCylinder, {0, -25, 0}, 30.0f, 40.0f}, {ColliFormOrientedCylinder, {0, -37, 0}, 42.0f, 60.0f},
    {ColliFormSphere, {10, -35, 5}, 57.0f, 0.0f},    {ColliFormOrientedCylinder, {0, -25, 0}, 30.0f, 40.0f},
    {ColliFormOrientedCylinder, {0, -37, 0}, 42.0f, 60.0f}, {ColliFormSphere, {-10, -35, 5}, 57.0f, 0.0f},
    {ColliFormCapsule, {0, 15, 0}, 75.0f, 95.0f}};
// The attribute byte (the shape's third) that keeps part 8 hittable after
// the count of 60.
constexpr std::uint8_t PartKeptAttribute = 'w';
const CollisionShape PartTemplate = {0x00, ColliFormCylinder, 0x70, 0x0c, 0x2000, {0, 0, 0}, 100.0f, 100.0f, 0, 0, 0, 0, 0};
const CollisionShape HandShape = {0x00, ColliFormCylinder, 0x70, 0x22, 0x400, {0, 0, 0}, 45.0f, 20.0f, 0, 0, 0, 0, 0};
const CollisionShape HeadShape = {0x00, ColliFormSphere, 0x70, 0x22, 0x400, {0, 0, 0}, 45.0f, 0, 0, 0, 0, 0, 0};


// Indexed like PartRadii, PartShapes and the record's land slots; an entry is null when its part
// could not be created or the boss is gone.
Task* PartTasks[TitanoxBodyParts] = {};
TitanoxBodyRecord EBody;
// Land models of the head and trunk, kept only so that TitanoxEPartCreate can recognise them and
// add a flag to their land.
const KwObject* HeadLand = nullptr;
const KwObject* BodyLand = nullptr;

// The hit lock and the body-hit cooldown in the record's hit words; the hit
// count in its hit counter.
std::int32_t& Lock(TitanoxWork* w) { return w->hitWords[0]; }
// Frames left after a body hit. It also drives the strength of the red flash, so changing its
// start value of 6 means changing the divisors in both display functions.
std::int32_t& Cooldown(TitanoxWork* w) { return w->hitWords[1]; }
std::int32_t& HitCount(TitanoxWork* w) { return w->hitCounter; }

void EHandExec(Task* task, int hand);
// A task's exec receives only the task, so these two wrappers fix the side: 0 is the right hand, 1
// the left.
void ERightHandExec(Task* task) { EHandExec(task, 0); }
void ELeftHandExec(Task* task) { EHandExec(task, 1); }
void EHeadExec(Task* task);

// The shot of class 6 among the record's contacts of the last pass, or null.
Task* ShotHitting(Task* task) {
    const CollisionRecord* rec = task && task->work ? task->work->collision : nullptr;
    if (!rec) return nullptr;
    // Bounded by the slot array as well as by hitCount, so a larger count cannot read past the
    // stored contacts.
    for (int i = 0; i < rec->hitCount && i < ColliHitSlots; ++i) {
        Task* other = rec->hits[i].other;
        // A negative shape index ends the list early; later slots are not looked at.
        if (rec->hits[i].otherShape < 0) break;
        if (other && other->work && other->work->objectClass == WalkerShotClass && !TaskIsDying(other)) return other;
    }
    return nullptr;
}

// Flags the shot with 0x4 and throws sparks from where it stood. The position is copied field by
// field because the task's vector and KwVector are different types.
void ShotSpent(Task* boss, Task* shot) {
    shot->work->flags |= 0x4u;
    const KwVector at = {shot->work->position.x, shot->work->position.y, shot->work->position.z};
    TitanoxEHitSpark(boss, &at);
}

} // namespace

Task* TitanoxEPartTask(int i) { return i >= 0 && i < TitanoxBodyParts ? PartTasks[i] : nullptr; }

// Tells whether a hand's wide, flat shape is active. Row 47 counts from frame 36 on; row 48 only
// strictly between 25 and 125, so frame 25 itself gives 0.
int TitanoxEHandTurnRow(std::int32_t row, float frame) {
    constexpr std::int32_t late[] = {44, 47, 50, 53, 56, 59};
    constexpr std::int32_t window[] = {45, 48, 51, 54, 57, 60};
    if (TitanoxRowIn(row, late, 6) && frame >= 36.0f) return 1;
    return TitanoxRowIn(row, window, 6) && frame > 25.0f && frame < 125.0f;
}

int TitanoxEDamageStep(TitanoxWork* w, TitanoxWeakWork* weak, bool bodyHit, float shotHeight) {
    // The count is tested before adding, so an armour hit at 59 may carry it to 62; after that
    // nothing is counted.
    if (!w || HitCount(w) >= 60 || Lock(w)) return 0;
    if (weak) {
        HitCount(w) += 3;
        w->health -= 0.075f;
        // An armour hit times its lock by the point's own flash and leaves Cooldown alone; a body
        // hit uses Cooldown instead.
        weak->flash = 6;
        Lock(w) = 1;
        return 1;
    }
    // The height is the shot's world y. At 180 or lower the hit is ignored and the caller does not
    // use up the shot.
    if (bodyHit && shotHeight > 180.0f) {
        HitCount(w) += 1;
        w->health -= 0.025f;
        Lock(w) = 1;
        Cooldown(w) = 6;
        return 2;
    }
    return 0;
}

// ---- Creation ----------------------------------------------------------------------------

Task* TitanoxEPartCreate(Task* boss, int i) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    if (!w || i < 0 || i >= TitanoxBodyParts) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork | TaskWithExtraWork, EmptyFunc, boss);
    if (!t) return nullptr;
    // Stored before the land is added, because TitanoxEBossDestroy needs this task to take the
    // land out again.
    PartTasks[i] = t;
    LandTable* colli = DataDllLookupLandTable("sTitanoxColiTbl_titanox_E");
    const KwObject* model = colli && colli->entries && i < colli->entryCount ? colli->entries[i].object : nullptr;
    // A part without its land model stays inert: no land, but its collision.
    if (model) {
        if (MovableLandSlot* slot = LandObjectAlloc()) {
            // The node is copied so that posing this part does not alter the library's shared
            // model.
            slot->node = *model;
            slot->node.flags &= ~3u;
            slot->node.scale = {1.0f, 1.0f, 1.0f};
            slot->node.position = {0, 0, 0};
            for (auto& a : slot->node.angles) a = 0;
            w->landSlots[i] = slot;
            std::uint32_t flags = TitanoxSizeFlags(PartRadii[i]) | 0x18000001u;
            // The null tests keep a failed lookup from matching.
            if ((HeadLand && model == HeadLand) || (BodyLand && model == BodyLand)) flags |= 0x400000u;
            DynamicLandAdd(flags, &slot->node, t);
        }
    }
    if (ColliInit(t, &PartTemplate, 1, 4)) ColliCalcRadius(t);
    return t;
}

// Creates the boss with all its helpers, or returns null if the boss, its work, a hand or the head
// cannot be made. Missing weak points or body parts do not stop it.
Task* TitanoxEBossCreate(const KwVector* position) {
    LandTable* colli = DataDllLookupLandTable("sTitanoxColiTbl_titanox_E");
    if (!colli) RuntimeDiagnostic("Titanox: the data library holds no \"sTitanoxColiTbl_titanox_E\"; the body parts stay inert.\n");
    Task* boss = TaskCreateWithWork(2, "BossTitanoxExec", BossTitanoxEExec, TaskWithWork | TaskWithExtraWork);
    if (!boss) return nullptr;
    BossWork* bw = BossWorkAlloc(boss, 1);
    auto* w = bw ? static_cast<TitanoxWork*>(BossWorkAllocExtra(bw, sizeof(TitanoxWork))) : nullptr;
    if (!w) {
        TaskMarkFree(boss);
        return nullptr;
    }
    TitanoxBossTask = boss;
    TitanoxCurrentWork = w;
    // Set before the weak points exist: they are not children of the boss, so this destructor is
    // what ends them.
    boss->destructor = TitanoxEBossDestroy;
    TitanoxEWeakPointsCreate();
    Task* right = TitanoxChildCreate(boss, ERightHandExec, &HandShape, 1, 4);
    Task* left = TitanoxChildCreate(boss, ELeftHandExec, &HandShape, 1, 4);
    Task* head = TitanoxChildCreate(boss, EHeadExec, &HeadShape, 1, 4);
    if (!right || !left || !head) {
        TaskMarkFree(boss);
        return nullptr;
    }
    static const TitanoxBodyNames names = {"object_weakpoint_titanox_titanox", "texlist_weakpoint_titanox",
                                           "sTitanoxColiCorrespondenceTbl_titanox_E", "object_weakpoint_titanox_head",
                                           "object_weakpoint_titanox_rhand", "object_weakpoint_titanox_lhand",
                                           "motion_weakpoint_titanox"};
    TitanoxBodyFind(names, &EBody);
    // Both lookups must come before the part loop below, which compares each part's model with
    // them.
    HeadLand = DataDllLookupBasicObject("object_kihon2_cl_titanox_cl_head_boss_titanoxE");
    BodyLand = DataDllLookupBasicObject("object_kihon2_cl_titanox_cl_body1_boss_titanoxE");
    TitanoxBossPlace(boss, bw, TitanoxEMotionTable(EBody.motion), position);
    for (int i = 0; i < TitanoxBodyParts; ++i) TitanoxEPartCreate(boss, i);
    boss->display = TitanoxEBossDisplay;
    w->fight = 1;
    TitanoxCameraStart(boss);
    w->state = 0;
    w->requestedState = -1;
    // Sixty counts take 1.5 of this 6.0; the three breaking weak points take the rest.
    w->health = w->startHealth = bw->health = 6.0f;
    w->threshold = 2.0f;
    w->referenceHeight = w->smoothedHeight = 200.0f;
    // The gauge gets the address of the health, which lies in the boss's work, so the starting
    // value is written first.
    bw->gauge = CreateBossPowerGuage(boss, &w->health);
    TitanoxTitleCreate(boss);
    return boss;
}

void TitanoxEBossDestroy(Task* boss) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    for (int i = 0; i < TitanoxBodyParts; ++i) {
        if (w && w->landSlots[i]) {
            // The land is unlinked before its slot is freed, and the part's task pointer is still
            // needed here, so it is cleared only afterwards.
            DynamicLandRemove(PartTasks[i], &w->landSlots[i]->node);
            LandObjectFree(w->landSlots[i]);
            w->landSlots[i] = nullptr;
        }
        PartTasks[i] = nullptr;
    }
    // The points end on their next run. From this moment TitanoxWeakWorkOf returns null for them,
    // so other code already treats them as gone.
    for (Task* weak : TitanoxEWeakPoints)
        if (weak) weak->exec = TaskFree;
    if (!TaskLevelsFreeing) TitanoxCameraRelease();
    // The extra work w was allocated through the boss work, so it must not be used after this
    // call.
    BossWorkFree(boss);
    // The globals are cleared only if they still name this boss; those of another one stay as they
    // are.
    if (TitanoxBossTask == boss) {
        TitanoxBossTask = nullptr;
        TitanoxCurrentWork = nullptr;
    }
}

// ---- Per frame ---------------------------------------------------------------------------

void BossTitanoxEExec(Task* task) {
    TitanoxWork* w = TitanoxStatesStep(task, TitanoxEStateTable);
    if (!w) return;
    BossWork* b = BossWorkOf(task);
    // Hits are booked later in the same frame. A Cooldown of 6 therefore runs down over the next
    // six frames, and on the seventh the lock opens just before the parts look for shots again.
    if (Cooldown(w) > 0) {
        --Cooldown(w);
    } else {
        bool flashing = false;
        for (Task* weak : TitanoxEWeakPoints) {
            TitanoxWeakWork* ww = TitanoxWeakWorkOf(weak);
            if (ww && ww->flash > 0) {
                --ww->flash;
                flashing = true;
                // One flash at most is counted down per frame; the lock keeps a second from
                // starting meanwhile.
                break;
            }
        }
        // Runs on every quiet frame, so the lock cannot outlast both counters.
        if (!flashing) Lock(w) = 0;
    }
    if (w->cameraMode != 0)
        for (int part : {4, 7, 3, 6}) TitanoxEBodyDebris(part, task);
    TitanoxHighPlayerCount(w);
    // Comes after the lock step, so a hit booked here keeps its full six frames.
    if (w->cameraMode != 0)
        for (Task* part : PartTasks)
            if (part) TitanoxEPartDamage(part);
    // Damage is taken from the Titanox record, by the weak points too, so the general boss record
    // is brought level here once a frame.
    if (b) b->health = w->health;
}

// Runs once per part, yet tests the weak points each time; the lock set by the first accepted hit
// keeps the others out. Armour comes before the body, so it wins when both are struck.
void TitanoxEPartDamage(Task* part) {
    TitanoxWork* w = TitanoxCurrentWork;
    if (!w || !part || !part->work || !part->work->collision) return;
    for (Task* weak : TitanoxEWeakPoints) {
        TitanoxWeakWork* ww = TitanoxWeakWorkOf(weak);
        if (!ww || !ww->registered) continue;
        Task* shot = ShotHitting(weak);
        // Repeats the guards of TitanoxEDamageStep, so the sound and sparks belong to a hit that
        // will count.
        if (!shot || HitCount(w) >= 60 || Lock(w)) continue;
        TitanoxSound(TitanoxBossTask, 11, 25);
        TitanoxEDamageStep(w, ww, false, 0.0f);
        ShotSpent(TitanoxBossTask, shot);
    }
    // Tested after the armour loop, so the hit that reaches 60 takes effect at once: from here
    // only a part carrying the kept attribute registers.
    if (HitCount(w) >= 60) {
        if (part->work->collision->shapes[0].solidMask == PartKeptAttribute) ColliRegister(part);
        return;
    }
    if (!Lock(w)) {
        Task* shot = ShotHitting(part);
        if (shot && TitanoxEDamageStep(w, nullptr, true, shot->work->position.y) == 2) {
            TitanoxSound(TitanoxBossTask, 11, 25);
            ShotSpent(TitanoxBossTask, shot);
            // The struck part skips its registration for this frame.
            return;
        }
    }
    ColliRegister(part);
}

// ---- Display -----------------------------------------------------------------------------

void TitanoxEPartUpdate(int i) {
    TitanoxWork* w = TitanoxCurrentWork;
    Task* part = TitanoxEPartTask(i);
    if (!w || !part || !part->work) return;
    TitanoxLandPartUpdate(part, w->landSlots[i], &TitanoxPartMatrix[i], &TitanoxPartMatrixLast[i], PartRadii[i]);
    const KwMatrix& m = TitanoxPartMatrix[i];
    // Elements 3, 7 and 11 hold the matrix's translation.
    part->work->position = {m.m[3], m.m[7], m.m[11]};
    Angle ax = 0, ay = 0, az = 0;
    MatrixToAnglesZXY(&m, &ax, &ay, &az);
    part->work->rotation[0] = ax;
    part->work->rotation[1] = ay;
    part->work->rotation[2] = az;
    // The real shape goes in only while flag 0x100 is set on the part.
    if (part->work->flags & 0x100u) TitanoxEPartShapeSet(part, i);
}

void TitanoxEPartShapeSet(Task* part, int i) {
    if (!part || !part->work || !part->work->collision || i < 0 || i >= TitanoxBodyParts) return;
    CollisionShape& shape = part->work->collision->shapes[0];
    shape.form = PartShapes[i].form;
    shape.centre = PartShapes[i].offset;
    shape.a = PartShapes[i].a;
    shape.b = PartShapes[i].b;
    if (i == 8) shape.solidMask = PartKeptAttribute;
    // The bounding radius depends on the sizes just written and has to be worked out again.
    ColliCalcRadius(part);
}

// Called for nodes as the body is drawn; a node that matches a part's entry moves that part.
void TitanoxENodeCallback(KwObject* node) {
    if (!node || !TitanoxCurrentWork) return;
    for (int i = 0; i < TitanoxBodyParts; ++i)
        if (node == EBody.parts[i]) TitanoxEPartUpdate(i);
    TitanoxPointsRecord(node, EBody, 100.0f);
}

void TitanoxEBossDisplay(Task* task) {
    TitanoxWork* w = TitanoxWorkOf(task);
    MotionCtrl* motion = TitanoxMotionOf(task);
    if (!w || !motion || !task->work) return;
    // The node callback receives only the node and finds the record through this global.
    TitanoxCurrentWork = w;
    const bool flash = Lock(w) != 0;
    const std::uint32_t control = kwDrawControlFlags;
    if (flash) {
        // A red flash after a body hit that fades over its six frames.
        const float c = static_cast<float>(Cooldown(w)) / 6.0f;
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
        // Right after a body hit c is 1 and the colour parts are 0.8, 0.2, 0.2; at Cooldown 3 they
        // are 0.9, 0.6, 0.6. An armour hit locks with Cooldown at 0, which gives plain white.
        SetConstantMaterialColor(1.0f, 1.0f - 0.2f * c, 1.0f - 0.8f * c, 1.0f - 0.8f * c);
    }
    TitanoxBodyDraw(task, w, motion, EBody, TitanoxENodeCallback);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The saved flags go back so that the flash does not spread to whatever is drawn next.
    if (flash) kwDrawControlFlags = control;
}

// ---- Hands and head ----------------------------------------------------------------------

namespace {

// The hand follows its recorded point every frame but registers its collision only in a strike or
// turn row.
void EHandExec(Task* task, int hand) {
    TaskWork* work = task->work;
    const MotionCtrl* m = TitanoxMotionOf(TitanoxBossTask);
    if (!work || !work->collision || !m) return;
    const KwVector& point = hand ? TitanoxLeftHandPoint : TitanoxRightHandPoint;
    work->position = {point.x, point.y, point.z};
    CollisionShape& shape = work->collision->shapes[0];
    if (TitanoxRowIn(m->currentRow, hand ? TitanoxLeftStrikeRows : TitanoxRightStrikeRows, 9)) {
        shape.a = 45.0f;
        shape.b = 20.0f;
        ColliCalcRadius(task);
        ColliRegister(task);
    } else if (TitanoxEHandTurnRow(m->currentRow, m->frame)) {
        // Wider and flatter than the strike shape. The turn rows make no difference between the
        // hands, so both register.
        shape.a = 65.0f;
        shape.b = 5.0f;
        ColliCalcRadius(task);
        ColliRegister(task);
    }
}

void EHeadExec(Task* task) {
    TaskWork* work = task->work;
    const MotionCtrl* m = TitanoxMotionOf(TitanoxBossTask);
    if (!work || !m) return;
    work->position = {TitanoxHeadPoint.x, TitanoxHeadPoint.y, TitanoxHeadPoint.z};
    // The head's record is made anew each frame from its one-shape template.
    ColliFree(task);
    if (!ColliInit(task, &HeadShape, 1, 4)) return;
    // The head follows its point in all rows but registers only in these three.
    if (m->currentRow == 34 || m->currentRow == 38 || m->currentRow == 42) ColliRegister(task);
}

} // namespace
