// Dynamite: a stick with a blinking fuse that a player's attack or a walker's
// explosive shot blows up (a blast sphere for the enemies around, score, a
// shake for the scenery); it stays away until the stage restarts. Stage
// modules count the unexploded sticks of a group through the dynamite table.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

DynamiteRow DynamiteTable[DynamiteTableSize];
std::uint32_t ExplosionShakeCount = 0;

namespace {

// Damageable, like any enemy's shape: without it no player attack could ever
// set the hurt flag that lights the fuse.
CollisionShape DynamiteShape = {0, ColliFormSphere, 0x77, 0, ColliShapeDamageable, {0, 0, 0}, 7.0f, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t DynamiteShotClass = 7;  // the walkers' explosive shots

const SetEntry* DynamiteKey(const Task* task) { return task->setStatus ? task->setStatus->entry : nullptr; }

void DynamiteTablePrepare() {
    if (DynamiteTableReady) return;
    DynamiteTableReady = 1;
    for (DynamiteRow& row : DynamiteTable) row = {};
}

void DynamiteRowRemove(const SetEntry* key) {
    if (!key || !DynamiteTableReady) return;
    for (DynamiteRow& row : DynamiteTable)
        if (row.key == key) row = {};
}

void DynamiteRegister(const Task* task) {
    const SetEntry* key = DynamiteKey(task);
    if (!key) return;
    DynamiteTablePrepare();
    for (const DynamiteRow& row : DynamiteTable)
        if (row.key == key) return;
    const TaskWork* w = task->work;
    for (DynamiteRow& row : DynamiteTable) {
        if (row.key) continue;
        row = {key, static_cast<std::uint32_t>(w->rotation[0] & 0xFF), {w->position.x, w->position.y, w->position.z}};
        return;
    }
}

// The player whose attack set the hurt flag, or -1. Any player's attack
// counts: the recorded attacker, else the player among this frame's hits.
int DynamiteAttacker(Task* task) {
    const EnemyWork* e = EnemyWorkOf(task);
    if (!(task->work->flags & 4) || !e) return -1;
    if (e->attackerPlayer >= 0 && e->attackerPlayer < 2) return e->attackerPlayer;
    for (int i = 0; i < ColliHitCount(task); ++i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        if (!hit || hit->otherShape < 0) break;
        if (const int p = PlayerIndexOfTask(hit->other); p == 0 || p == 1) return p;
    }
    return -1;
}

// A walker's explosive shot as the other task of the record's last hit.
const Task* DynamiteShotHit(Task* task) {
    const CollisionRecord* rec = task->work->collision;
    if (!rec || !ColliWasHit(task) || !rec->lastOther) return nullptr;
    const Task* other = rec->lastOther->owner;
    return other && other->work && other->work->objectClass == DynamiteShotClass ? other : nullptr;
}

void DynamiteExplode(Task* task, int player) {
    TaskWork* w = task->work;
    w->mode = 1;
    w->id = 1;
    ScoreAdd(100);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    ExplosionBlastAdd(&at, 100.0f);
    ExplosionCreate(&at, 6);
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAt(0x100C, sound, nullptr, 0, 127);
    DynamiteRowRemove(DynamiteKey(task));
    ++ExplosionShakeCount;
    if (player >= 0) VibRequest(player, 0, 20, 2);
    GimStatusRetire(task->setStatus);
}

void DynamiteTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0] & 0xFF00));
}

} // namespace

std::int32_t DynamiteGroupCount(std::uint32_t group) {
    if (!DynamiteTableReady) return 0;
    std::int32_t n = 0;
    for (const DynamiteRow& row : DynamiteTable)
        if (row.key && row.group == group) ++n;
    return n;
}

void ObjectDynamite(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    ExplosionTexLoad();
    DynamiteRegister(task);
    if (ObjectRangeCheckDefault(task)) return;
    GimmickModelsBuild();
    task->exec = DynamiteExec;
    task->display = DynamiteDisplay;
    task->displaySorted = DynamiteSortedDisplay;
    task->destructor = DynamiteDestruct;
    w->id = 0;
    ColliInit(task, &DynamiteShape, 1, 2);
    EnemyWorkInit(task);
}

void DynamiteExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    if (w->id > 0) {
        if (w->id > 20) ObjectDeletePermanent(task);
        ++w->id;
        return;
    }
    int player = DynamiteAttacker(task);
    const Task* shot = player < 0 ? DynamiteShotHit(task) : nullptr;
    if (player >= 0 || shot) {
        if (shot) player = PlayerIndexOfTask(shot->parent ? shot->parent : shot);
        DynamiteExplode(task, player);
        return;
    }
    ColliRegister(task);
}

void DynamiteDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    GimTexSet(GimTex::DynamiteBody);
    kwPushMatrixStack();
    DynamiteTransform(w);
    if (w->id == 0) GimDraw(GimCnk::Dynamite);
    EffFogSwitch(false);
    // The fuse light blinks: its vertex colours tinted into the scratch copy.
    GimTexSet(GimTex::DynamiteFuse);
    CnkModelDrawTint(ColorLerp(0xFF202020u, 0xFFFFFFFFu, BlinkFadeRatio(18, 5, 6)), GimChunk(GimCnk::DynamiteFuse));
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void DynamiteSortedDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    kwPushMatrixStack();
    DynamiteTransform(w);
    float f = 0.0f;
    if (w->id > 0) {
        // After the blast the body flashes red-white and fades over 20 frames.
        f = 1.0f - static_cast<float>(w->id) / 20.0f;
        GimTexSet(GimTex::DynamiteBody);
        GimOverride flash(0.5f + f, 1.0f, f, f, 0xFF, 0x900);
        GimDraw(GimCnk::Dynamite);
    }
    EffFogSwitch(false);
    // The spark at the fuse's tip: a 30 x 30 screen square, lower in the
    // first ten frames after the blast, added to what lies behind.
    const std::uint32_t spark = ColorLerp(0xFFFF0000u, 0xFFFFFFFFu, BlinkFadeRatio(22, 5, 8));
    const KwVector tip = {0.0f, 10.0f, 5.0f};
    KwVector screen;
    if (CalcScreenPos(&tip, &screen)) {
        const float o = f > 0.5f ? 6.0f : -6.0f;
        const float x = screen.x, y = screen.y + o;
        const float corners[8] = {x - 15, y - 15, x + 15, y - 15, x - 15, y + 15, x + 15, y + 15};
        const std::uint32_t colours[4] = {spark, spark, spark, spark};
        const std::int16_t uv[8] = {0, 0, 255, 0, 0, 255, 255, 255};
        const Quad2DRecord quad = {corners, colours, uv};
        GimTexSet(GimTex::DynamiteSpark);
        kwSetTextureIndex(0);
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        Quad2DDraw(&quad, -1.0f / screen.z, Quad2DTextured | Quad2DTranslucent);
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    }
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void DynamiteDestruct(Task* task) {
    EnemyDestructor(task);
    SeStopByOwner(task);
    SetStatus* status = task->setStatus;
    if (status && task->work && task->work->id == 0 && !(status->flags & (SetStatusActive | SetStatusAlive))) {
        // Removed by something else than its own blast: it counts as blown up.
        ScoreAdd(100);
        DynamiteRowRemove(status->entry);
    }
}
