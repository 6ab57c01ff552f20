// Shield bubbles, invincibility sparkles and the prominence: effect tasks that
// follow a player's body while its shield bit or its invincibility lasts,
// drawing short-lived sparkles around it.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

KwTexList* ItemEffectTexList = nullptr;

bool BarrierCentre(int slot, KwVector* centre, float* size) {
    const TaskWork* work = PlayerTaskWorkAt(slot);
    const CharacterWork* cw = slot >= 0 && slot < PlayerArraySize ? PlayerCharacterWorks[slot] : nullptr;
    if (!work || !cw) return false;
    const bool walker = cw->modelKind == 6 || cw->modelKind == 7;
    if (centre) *centre = cw->bodyPoints[walker ? 4 : 6];
    if (size) *size = work->scale.x * (walker ? 13.0f : 6.0f);
    return true;
}

namespace {

// The effect work of a shield, an invincibility and their sparkles.
//   subMode: the player slot; id: the sparkle's counter; rotation x, y: its
//   turn; timer: the frame or texture number; position: the centre;
//   scale x: the drawn scale, y: the size, z: the alpha.
std::uint8_t EffSlot(const Task* task) { return task->work->subMode; }

Angle RandomTurn() { return static_cast<Angle>(65536.0f * EffRandom()); }

Task* EffectTaskNew(int level, const char* name, TaskFunc exec, int slot) {
    Task* task = EffTaskNew(level, name, exec);
    if (!task) return nullptr;
    task->work->subMode = static_cast<std::uint8_t>(slot);
    task->work->scale.z = 1.0f;
    task->destructor = EmptyFunc;
    return task;
}

// Frees the sparkles that ended last update, before the child walk: a child
// freed during the walk as the ring's first ends that walk, and the sparkles
// behind it would miss their update.
void SweepEndedSparkles(Task* task) {
    for (bool again = true; again;) {
        again = false;
        for (Task* c = task->child; c; c = c->next == task->child ? nullptr : c->next) {
            if (TaskIsDying(c)) {
                TaskFree(c);
                again = true;
                break;
            }
        }
    }
}

// After the effect's end: the task goes once its sparkles have finished.
void EffectEnding(Task* task) {
    SweepEndedSparkles(task);
    if (!task->child) TaskMarkFree(task);
}

// The effect ends: no more sparkles; the task goes once those it made have
// finished their own lives. A shield keeps following its player meanwhile;
// the invincible ball goes at once.
void EffectTaskEnd(Task* task, bool follow) {
    task->exec = EffectEnding;
    if (!follow) task->displayLate = nullptr;
}

Task* SparkleNew(Task* parent, TaskFunc exec, TaskFunc draw) {
    Task* child = TaskCreateChild(TaskWithWork, exec, parent);
    if (!child) return nullptr;
    if (!child->work) {
        TaskFree(child);
        return nullptr;
    }
    child->work->subMode = EffSlot(parent);
    child->work->rotation[0] = RandomTurn();
    child->work->rotation[1] = RandomTurn();
    child->work->scale.z = 1.0f;
    child->displayLate = draw;
    child->destructor = EmptyFunc;
    return child;
}

// The shield's centre and scale, kept up to date by its late pass.
void ShieldFollow(Task* task) {
    KwVector centre;
    float size;
    if (!BarrierCentre(EffSlot(task), &centre, &size)) return;
    task->work->position = {centre.x, centre.y, centre.z};
    task->work->scale.y = size;
    task->work->scale.x = 0.2f * size;
}

// One model at the owner's centre, turned by the sparkle's rotations Y then X
// and scaled; in the item-effect list's texture.
void SparkleModelDraw(const Task* owner, const Task* sparkle, int model, int texture, float scale) {
    EffFogSwitch(false);
    kwSetTextureList(ItemEffectTexList);
    kwSetTextureIndex(texture);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        const TaskVector& c = owner->work->position;
        kwTranslateMatrix(m, c.x, c.y, c.z);
        kwRotateMatrixY(m, sparkle->work->rotation[1]);
        kwRotateMatrixX(m, sparkle->work->rotation[0]);
        kwScaleCurrentMatrix(scale, scale, scale);
        if (KwGcModel* gc = EffectModel(model)) kwDrawGcModel(gc);
        kwPopMatrixStack();
    }
    EffFogSwitch(true);
}

bool ParentGone(const Task* task) { return !task->parent || TaskIsDying(task->parent) || !task->parent->work; }

// ---- Normal shield ----

void NBarrierSparkleDraw(Task* task) {
    if (ParentGone(task)) return;
    // barria_n08 .. n01, then n01 .. n08: a 16-step ping-pong.
    const int step = (task->work->id / 2) % 16;
    const int texture = ItemTexShield + (step < 8 ? 7 - step : step - 8);
    SparkleModelDraw(task->parent, task, EffectModelShield, texture, task->parent->work->scale.x);
}

void NBarrierSparkle(Task* task) {
    if (ParentGone(task) || ++task->work->id > 30) TaskMarkFree(task);
}

// The thunder shield's sparkle and the prominence: a random frame for 11
// updates, then a fade from at most 0.5.
void FlickerStep(Task* task) {
    TaskWork* w = task->work;
    if (w->id < 11) {
        ++w->id;
        w->timer = static_cast<std::uint16_t>(16.0f * EffRandom());
        w->flags = static_cast<std::uint16_t>(3.0f * EffRandom());
        return;
    }
    w->scale.z = std::min(w->scale.z, 0.5f) - 0.025f;
    if (w->scale.z <= 0.0f) TaskMarkFree(task);
}

void TBarrierSparkle(Task* task) {
    if (ParentGone(task)) {
        TaskMarkFree(task);
        return;
    }
    FlickerStep(task);
}

// The flash quad: unlit, translucent, colour (255, a, a, a), texture
// barria_t01 + frame / 2, its left or right half by the frame's parity.
void FlashQuadDraw(const TaskVector& at, const Task* sparkle, int model, int texture) {
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(sparkle->work->scale.z * 255.0f, 0.0f, 255.0f));
    kwSetTextureList(ItemEffectTexList);
    kwSetTextureIndex(texture);
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, sparkle->work->rotation[1]);
    kwRotateMatrixX(m, sparkle->work->rotation[0]);
    if (KwGcModel* gc = EffectModel(model)) GcModelDrawTint(gc, 0xFF000000u | a << 16 | a << 8 | a);
    kwPopMatrixStack();
}

void TBarrierSparkleDraw(Task* task) {
    if (ParentGone(task)) return;
    const Task* shield = task->parent;
    SetConstantMaterialColor(task->work->scale.z - 1.0f, 0.0f, 0.0f, 0.0f);
    SparkleModelDraw(shield, task, EffectModelThunderShield, ItemTexThunder + 8 + task->work->flags,
                     shield->work->scale.x);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EffFogSwitch(false);
    FlashQuadDraw(shield->work->position, task, EffectModelFlashQuad, ItemTexThunder + task->work->timer / 2);
    EffFogSwitch(true);
}

// A shield of either kind: lives while its status bit does.
void ShieldUpdate(Task* task, std::uint16_t bit, TaskFunc sparkle, TaskFunc draw) {
    SweepEndedSparkles(task);
    const int slot = EffSlot(task);
    const CharacterWork* cw = slot < PlayerArraySize ? PlayerCharacterWorks[slot] : nullptr;
    if (!PlayerTaskAt(slot) || !cw || !(cw->powerFlags & bit)) {
        EffectTaskEnd(task, true);
        return;
    }
    if (EffRandom() > 0.8f) SparkleNew(task, sparkle, draw);
}

void NBarrier(Task* task) { ShieldUpdate(task, PlayerPowerBarrier, NBarrierSparkle, NBarrierSparkleDraw); }
void TBarrier(Task* task) { ShieldUpdate(task, PlayerPowerBarrier2, TBarrierSparkle, TBarrierSparkleDraw); }

Task* ShieldCreate(int slot, const char* name, TaskFunc exec) {
    Task* task = EffectTaskNew(3, name, exec, slot);
    if (!task) return nullptr;
    task->displayLate = ShieldFollow;
    ShieldFollow(task);
    SeRequest(0x801A, task, 0, 0);
    return task;
}

// ---- Invincibility ----

constexpr std::uint16_t InvincibleUpdates = 1261;

void MutekiSparkle(Task* task) {
    if (ParentGone(task) || ++task->work->id > 16) TaskMarkFree(task);
}

void MutekiSparkleDraw(Task* task) {
    if (ParentGone(task)) return;
    KwVector centre;
    float size;
    if (!BarrierCentre(EffSlot(task), &centre, &size)) return;
    task->work->position = {centre.x, centre.y, centre.z};
    SparkleModelDraw(task, task, EffectModelInvincibleSparkle, ItemTexInvincible + task->work->id % 8, 0.2f * size);
}

void MutekiDisplay(Task* task) {
    KwVector centre;
    float size;
    const int slot = EffSlot(task);
    if (!BarrierCentre(slot, &centre, &size)) return;
    task->work->position = {centre.x, centre.y, centre.z};
    EffFogSwitch(false);
    kwSetTextureList(ItemEffectTexList);
    kwSetTextureIndex(ItemTexInvincibleBall);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        const KwAngles eye = EffCameraAngles();
        kwTranslateMatrix(m, centre.x, centre.y, centre.z);
        kwRotateMatrixY(m, eye.y);
        kwRotateMatrixX(m, eye.x);
        const float s = PlayerTaskWorkAt(slot)->scale.x;
        kwScaleCurrentMatrix(s, s, s);
        if (KwGcModel* gc = EffectModel(EffectModelInvincibleBall)) kwDrawGcModel(gc);
        kwPopMatrixStack();
    }
    EffFogSwitch(true);
}

void Muteki(Task* task) {
    SweepEndedSparkles(task);
    TaskWork* w = task->work;
    const int slot = EffSlot(task);
    const std::uint16_t before = w->timer;
    w->timer = static_cast<std::uint16_t>(before + 1);
    CharacterWork* cw = slot < PlayerArraySize ? PlayerCharacterWorks[slot] : nullptr;
    if (PlayerTaskAt(slot) && cw && before < InvincibleUpdates && StageCleared != 1) {
        cw->powerFlags |= PlayerPowerInvincible;
        const int sparkles = (w->timer & 1) ? 2 : 1;
        for (int i = 0; i < sparkles; ++i) SparkleNew(task, MutekiSparkle, MutekiSparkleDraw);
        return;
    }
    if (cw) cw->powerFlags = static_cast<std::uint16_t>(cw->powerFlags & ~PlayerPowerInvincible);
    EffectTaskEnd(task, false);
}

// ---- Prominence ----

void TProminenceDraw(Task* task) {
    EffFogSwitch(false);
    FlashQuadDraw(task->work->position, task, EffectModelProminenceQuad,
                  ItemTexThunder + std::min(task->work->timer / 2, 7));
    EffFogSwitch(true);
}

void TProminence(Task* task) {
    if (task->parent && ParentGone(task)) {
        TaskMarkFree(task);
        return;
    }
    FlickerStep(task);
}

} // namespace

Task* NBarrierEffectCreate(int slot) { return ShieldCreate(slot, "NBarrier", NBarrier); }
Task* TBarrierEffectCreate(int slot) { return ShieldCreate(slot, "TBarrier", TBarrier); }

Task* MutekiEffectCreate(int slot) {
    Task* task = EffectTaskNew(3, "Muteki", Muteki, slot);
    if (task) task->displayLate = MutekiDisplay;
    return task;
}

Task* TProminenceCreate(Task* parent, const KwVector* centre, float radius) {
    Task* task = parent ? TaskCreateChild(TaskWithWork, TProminence, parent) : EffTaskNew(3, "TProminence", TProminence);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    Angle x = static_cast<Angle>(0x7000 * EffRandom());
    if (x > 0x3800) x = -x;
    const Angle y = RandomTurn();
    w->rotation[0] = x;
    w->rotation[1] = y;
    w->position = {centre->x + radius * kwGetSine(y) * kwGetCosine(x), centre->y - radius * kwGetSine(x),
                   centre->z + radius * kwGetCosine(y) * kwGetCosine(x)};
    w->scale.z = 1.0f;
    task->displayLate = TProminenceDraw;
    task->destructor = EmptyFunc;
    return task;
}
