// Stage 21's dynamite: a bundle that a walker's lock-on attack or its blast
// sets off, for 100 points and a blast that damages the enemies around it.
// Each bundle belongs to a group; the stage's own table counts the bundles of
// each group still standing, which the toppling pillars watch.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/Stage21.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg21_Dunavel/DunavelShared.h"

// A bundle enters this table when its object starts and leaves it the moment it explodes, so a
// group's count falls before the fade has finished. DnDynamiteExec drives the bundle through the
// work's id: 0 while it stands and can be hit, then a counter that times the fade until removal.
// Rows are keyed by placement and not by task, so a bundle whose task ends without a blast stays
// counted and is not entered twice when it comes back.
DunavelDynamiteRow DunavelDynamiteTable[DunavelDynamiteRows];

namespace {

constexpr const char* DynamiteSource = "o_dn_dynamite";

const CollisionShape DnDynamiteShape = {0, ColliFormSphere, 0x77, 0, ColliShapeDamageable, {0, 0, 0}, 7.0f, 0, 0, 0, 0, 0, 0};

// While this bit is clear the rows may be left over from an earlier run, so readers must check it
// before trusting them.
bool TableReady() { return (ObjectCommonWords[DunavelStageFlagsWord] & 1u) != 0; }

// The placement row of the task (index + 1), 0 without a placement status.
std::uint32_t DynamiteKey(const Task* task) {
    // The pointer must lie inside the placement table for the subtraction to give an index. One is
    // added because key 0 marks an empty row: entry 4 becomes key 5.
    const SetStatus* s = task->setStatus;
    if (!s || s < SetStatusTable || s >= SetStatusTable + SetStatusTableSize) return 0;
    return static_cast<std::uint32_t>(s - SetStatusTable) + 1u;
}

void DnDynamiteTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The low byte of rotation[0] carries the group number and is masked out of the tilt: 0x4003
    // means group 3 and an X angle of 0x4000.
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0] & 0xFF00));
}

bool LockOnHit(Task* task) {
    const EnemyWork* e = EnemyWorkOf(task);
    return (task->work->flags & 4) && e && (e->attackerPlayer == 0 || e->attackerPlayer == 1);
}

void DnDynamiteExplode(Task* task) {
    TaskWork* w = task->work;
    w->mode = 1;
    // A nonzero id starts the fade and ends the hit test in DnDynamiteExec, so the score and the
    // blast are given once.
    w->id = 1;
    ScoreAdd(100);
    const KwVector at = DnAt(w);
    ExplosionBlastAdd(&at, 100.0f);
    ExplosionCreate(&at, 6);
    SeRequest(0x100C, task, 0, 127);
    DunavelDynamiteUnregister(task);
}

void DnDynamiteDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    DnDynamiteTransform(w);
    if (w->id == 0) {
        kwDrawChunkModel(DunavelCnk(DnCnkDynBody));
    } else {
        // Reddens and fades over 20 updates.
        const float f = 1.0f - static_cast<float>(w->id) / 20.0f;
        // The ratio f weakens green and blue while red stays full: at id 10 it is 0.5, giving
        // colour values of 1.0, 1.0, 0.5 and 0.5. The flags and masks are saved first because
        // later draws share them.
        const std::uint32_t control = kwDrawControlFlags;
        SaveConstantAttrMasks();
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x810u;
        kwConstantAttrAndMask &= 0xFF;
        kwConstantAttrOrMask |= 0x900;
        SetConstantMaterialColor(f + 0.5f, 1.0f, f, f);
        kwDrawChunkModel(DunavelCnk(DnCnkDynBody));
        SetConstantMaterialColor(0, 0, 0, 0);
        RestoreConstantAttrMasks();
        kwDrawControlFlags = control;
    }
    EffFogSwitch(false);
    const std::uint32_t lamp = ColorLerp(0xFF202020u, 0xFFFFFFFFu, BlinkFadeRatio(18, 5, 6));
    // A pure white tint would change nothing, so the model is drawn directly without the tinted
    // copy.
    if (lamp == 0xFFFFFFFFu) kwDrawChunkModel(DunavelCnk(DnCnkDynLamp));
    else CnkModelDrawTintCopy(DunavelCnk(DnCnkDynLamp), lamp);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void DnDynamiteGlowDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    DnDynamiteTransform(w);
    const std::uint32_t c = ColorLerp(0xFFFF0000u, 0xFFFFFFFFu, BlinkFadeRatio(22, 5, 8));
    const KwVector tip = {0.0f, 10.0f, 5.0f};
    KwVector screen;
    // In front of the camera and nearer than 600.
    if (CalcScreenPos(&tip, &screen) && screen.z < 600.0f) {
        const float x = screen.x, y = screen.y;
        // The square is 30 wide on screen at any distance: a centre x of 320 spans 305 to 335.
        // Only the depth passed to the draw depends on screen.z.
        const float corners[8] = {x - 15, y - 15, x + 15, y - 15, x - 15, y + 15, x + 15, y + 15};
        const std::uint32_t colours[4] = {c, c, c, c};
        const std::int16_t uv[8] = {0, 0, 255, 0, 0, 255, 255, 255};
        const Quad2DRecord quad = {corners, colours, uv};
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        Quad2DDraw(&quad, -1.0f / screen.z, Quad2DTranslucent);
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    }
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void DnDynamiteDestruct(Task* task) {
    EnemyDestructor(task);
    SeStopByOwner(task);
    if (task->extraWork) {
        MemFree(task->extraWork, DynamiteSource, 395);
        task->extraWork = nullptr;
    }
}

} // namespace

void DunavelDynamiteRegister(Task* task) {
    // The first call after the bit was cleared wipes all rows, and this happens even for a null
    // task. Wiping on a later call would lose the bundles already entered.
    if (!TableReady()) {
        ObjectCommonWords[DunavelStageFlagsWord] |= 1u;
        for (DunavelDynamiteRow& row : DunavelDynamiteTable) row = {};
    }
    const std::uint32_t key = task ? DynamiteKey(task) : 0;
    if (!key || !task->work) return;
    for (const DunavelDynamiteRow& row : DunavelDynamiteTable)
        if (row.key == key) return;
    // Takes the first free row; when all 80 are in use the bundle is left out of the count without
    // any sign.
    for (DunavelDynamiteRow& row : DunavelDynamiteTable) {
        if (row.key) continue;
        row = {key, static_cast<std::uint32_t>(task->work->rotation[0] & 0xFF), DnAt(task->work)};
        return;
    }
}

void DunavelDynamiteUnregister(Task* task) {
    const std::uint32_t key = task ? DynamiteKey(task) : 0;
    if (!TableReady() || !key) return;
    // Clearing the key alone frees the row, since the count and the search for a free row both
    // test it first.
    for (DunavelDynamiteRow& row : DunavelDynamiteTable)
        if (row.key == key) row.key = 0;
}

std::int32_t DunavelDynamiteGroupCount(std::uint32_t group) {
    // A table not yet set up gives 0, just as a group with no bundles left does; the caller cannot
    // tell the two apart.
    if (!TableReady()) return 0;
    std::int32_t n = 0;
    for (const DunavelDynamiteRow& row : DunavelDynamiteTable)
        if (row.key && row.group == group) ++n;
    return n;
}

void ObjectDnDynamite(Task* task) {
    if (!task->work) return;
    // Registration comes before the range check, so a bundle that is dropped at once still counts
    // for its group.
    DunavelDynamiteRegister(task);
    if (DnRangeGone(task)) return;
    task->extraWork = static_cast<ExtraWork*>(MemCalloc(1, sizeof(ExtraWork), DynamiteSource, 362));
    if (!task->extraWork) return;
    task->display = DnDynamiteDisplay;
    task->displayLate = DnDynamiteGlowDisplay;
    task->exec = DnDynamiteExec;
    task->destructor = DnDynamiteDestruct;
    ColliInit(task, &DnDynamiteShape, 1, 2);
    EnemyWorkInit(task);
}

void DnDynamiteExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (w->id != 0) {
        // The counter runs from 1 to 21, one step per update, before removal. A placed bundle is
        // deleted permanently through its status; one without a status just frees its task.
        if (w->id > 20) {
            if (task->setStatus) ObjectDeletePermanent(task);
            else task->exec = TaskFree;
        }
        ++w->id;
        return;
    }
    const Task* hitter = DnLastHitter(task);
    // Either a hit credited to player 0 or 1 or contact with a blast task sets the bundle off. The
    // return leaves it unregistered for collision from then on.
    if (LockOnHit(task) || (hitter && hitter->work && hitter->work->objectClass == DunavelBlastClass)) {
        DnDynamiteExplode(task);
        return;
    }
    ColliRegister(task);
}
