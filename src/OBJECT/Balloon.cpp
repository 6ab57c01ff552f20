// Item balloons: a floating balloon with one item that inflates, bobs and
// pops when a player touches it (the item, a bounce for an airborne player, a
// puff and a swelling ghost), and the generator that keeps one balloon with a
// random small item alive at its spot.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

// Runs a balloon as a state machine in work->mode: ObjectItemBalloon sets it up, inflates it,
// waits for a touch, then swells and frees it. The size in scale.z links update and drawing: up to
// 1 the plain display draws the balloon, above 1 the sorted one does. The item kind arrives in
// scale.x, is settled at set-up into userData.word and is read back by BalloonPop. The generator
// passes a kind to its balloons the same way, and counts its delay only while it has no child.
const std::int32_t BalloonGeneratorKinds[BalloonGeneratorKindCount] = {0, 1, 3, 3, 3, 3, 4, 4, 4, 5, 5, 1};

namespace {

enum : std::uint8_t {
    BalloonSetUp = 0,
    BalloonInflating = 1,
    BalloonFloating = 2,
    BalloonPopped = 3,
    BalloonVanishing = 4,
    BalloonIdle = 5,
    BalloonRestart = 6,
};

CollisionShape BalloonShape = {0, ColliFormSphere, 0xB0, 0xE0, 0x800000, {0, -4.13f, 0}, 38.0f, 0, 0, 0, 0, 0, 0};

// The extra life comes once: a balloon whose life was taken (and that was not
// popped since) holds nothing.
std::int32_t BalloonOnceRule(const SetStatus* status, std::int32_t kind) {
    // The swap needs KeepRestart set and Object4 clear; every other case, a missing status
    // included, keeps the kind. A kind with code 10 then becomes the first kind with code 7, if
    // the table has one.
    if (!status || (status->flags & SetStatusObject4) || !(status->flags & SetStatusKeepRestart)) return kind;
    if (ItemTable[kind].code != 10) return kind;
    for (int k = 0; k < ItemKindCount; ++k)
        if (ItemTable[k].code == 7) return k;
    return kind;
}

// The player whose body touched the balloon this frame, or -1.
int BalloonToucher(Task* task) {
    for (int i = 0; i < ColliHitCount(task); ++i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        if (!hit || hit->otherShape < 0) break;
        const Task* other = hit->other;
        if (!other || !other->work || !other->work->collision) continue;
        const int kind = other->work->collision->kind;
        const int p = PlayerIndexOfTask(other);
        if ((kind == 0 || kind == 1) && p >= 0) return p;
    }
    return -1;
}

// A dead player still pops the balloon but gets neither the item nor the bounce. The mode change
// ends the touch tests, so one balloon gives its item once even with two players on it.
void BalloonPop(Task* task, int p) {
    TaskWork* w = task->work;
    const ItemRow& row = ItemTable[ItemBalloonKind(task)];
    if (!StagePlayerDead(p)) {
        ItemPanelAdd(p, static_cast<int>(row.code));
        row.effect(task, p);
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (pw && !(pw->flags & 1)) PlayerSetVelocity(p, 0.0f, 2.0f, 0.0f);
    }
    w->mode = BalloonPopped;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector up = {0.0f, 0.3f, 0.0f};
    SnowPtclCreate(&at, &up, 26.0f);
    SeRequest(0x800D, nullptr, 0, 0);
    VibRequest(p, 0, 48, 1);
    // Marks the set entry as popped: BalloonSetUpStep reads this bit and starts such a balloon in
    // BalloonPopped, past the touch test.
    if (task->setStatus) task->setStatus->flags |= SetStatusObject4;
}

// The balloon bobbing, swaying and breathing at its size, drawn in white
// through the material override with the given alpha, blend mask and word.
void BalloonDraw(Task* task, float alpha, std::uint32_t blendMask, std::uint32_t blendWord) {
    const TaskWork* w = task->work;
    const float s = w->scale.z;
    const auto t = static_cast<std::int32_t>(w->timer);
    GimTexSet(GimTex::Balloon);
    GimOverride look(alpha, 1.0f, 1.0f, 1.0f, blendMask, blendWord);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // A full turn is 65536 units, so 256 units a tick makes one bob, 4 units up and down, every
    // 256 ticks.
    kwTranslateMatrix(m, w->position.x, w->position.y + 4.0f * std::sin(GimRadians((t + 800) * 256)), w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // 3.5 is in degrees and 182.044 is 65536 / 360, so the sway peaks near 637 angle units.
    const auto sway = static_cast<Angle>(3.5f * std::sin(GimRadians(t * 640)) * 182.044f);
    if (sway) kwRotateMatrixX(m, sway);
    kwScaleCurrentMatrix(s + 0.01f * std::cos(GimRadians(t * 2304)), s + 0.01f * std::sin(GimRadians(t * 2048)),
                         s + 0.01f * std::cos(GimRadians((t + 4096) * 2128)));
    GimDraw(GimCnk::Balloon);
    kwPopMatrixStack();
}

void BalloonSetUpStep(Task* task) {
    TaskWork* w = task->work;
    task->destructor = ItemBalloonDestruct;
    w->mode = BalloonInflating;
    w->scale.z = 0.0f;
    task->userData.word = BalloonOnceRule(task->setStatus, ItemKindOfScale(w->scale.x));
    if (!w->collision) ColliInit(task, &BalloonShape, 1, 2);
    w->timer = 0;
    if (task->setStatus && (task->setStatus->flags & SetStatusObject4)) w->mode = BalloonPopped;
}

} // namespace

// A null balloon or a number outside the table counts as kind 0, so the result can index ItemTable
// directly.
std::int32_t ItemBalloonKind(Task* balloon) {
    const std::intptr_t kind = balloon ? balloon->userData.word : 0;
    return kind >= 0 && kind < ItemKindCount ? static_cast<std::int32_t>(kind) : 0;
}

void ObjectItemBalloon(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    if (w->mode <= BalloonFloating) {
        task->display = ItemBalloonDisplay;
        task->displaySorted = ItemBalloonSortedDisplay;
    }
    switch (w->mode) {
    case BalloonSetUp: BalloonSetUpStep(task); break;
    case BalloonInflating:
        // Nine steps reach 0.99 and the tenth passes 1, so the balloon is full after ten updates.
        // The clamp to exactly 1 keeps it with the plain display, which stops above 1.
        w->scale.z += 0.11f;
        if (w->scale.z > 1.0f) {
            w->scale.z = 1.0f;
            w->mode = BalloonFloating;
        }
        break;
    case BalloonFloating:
        if (const int p = BalloonToucher(task); p >= 0) BalloonPop(task, p);
        ColliRegister(task);
        break;
    case BalloonPopped:
        w->mode = BalloonVanishing;
        SeRequest(0x1006, nullptr, 0, 0);
        break;
    case BalloonVanishing:
        // From size 1 this takes about forty updates. At 3 the alpha has reached zero, so nothing
        // visible is cut off when TaskFree takes over as the update function.
        w->scale.z += 0.05f;
        if (w->scale.z > 3.0f) {
            w->scale.z = 3.0f;
            GimStatusRetire(task->setStatus);
            task->exec = TaskFree;
        }
        break;
    case BalloonIdle: ColliRegister(task); break;
    case BalloonRestart:
        task->userData.word = 0;
        w->mode = BalloonSetUp;
        break;
    default: w->mode = BalloonSetUp; break;
    }
    // The timer only feeds the movement in BalloonDraw, so GameFreeze holds the bobbing and
    // swaying still.
    if (!GameFreeze) ++w->timer;
}

void ItemBalloonDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w || w->scale.z > 1.0f) return;
    const bool fogOff = w->mode == BalloonVanishing || LampNoFog;
    if (fogOff) EffFogSwitch(false);
    BalloonDraw(task, 1.0f, 0xFFFFF7FFu, 0);
    if (fogOff) EffFogSwitch(true);
}

void ItemBalloonSortedDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Alpha falls from 0.7 just above size 1 through 0.35 at size 2 to 0 at size 3.
    if (!w || w->scale.z <= 1.0f) return;
    // The popped balloon swells from one to three times its size while it fades.
    const float alpha = 0.7f * std::fmax(0.0f, std::fmin(1.0f, 1.0f - (w->scale.z - 1.0f) * 0.5f));
    const bool fogOff = w->mode == BalloonVanishing || LampNoFog;
    if (fogOff) EffFogSwitch(false);
    BalloonDraw(task, alpha, 0xFF, 0x800);
    if (fogOff) EffFogSwitch(true);
}

void ItemBalloonDestruct(Task* task) { task->userData.word = 0; }

void ObjectBalloonGenerator(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // rotation[2] gives the timer a head start, so the first balloon can come sooner than later
    // ones.
    w->timer = static_cast<std::uint16_t>(w->timer + (w->rotation[2] & 0xFFFF));
    task->exec = BalloonGeneratorExec;
    task->display = EmptyFunc;
}

void BalloonGeneratorExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    if (task->child) {
        w->timer = 0;
        return;
    }
    // The old count must exceed rotation[0]: with 60 there, counts 0 to 60 wait and the 62nd
    // update makes the balloon.
    const std::int32_t before = w->timer++;
    if (before <= w->rotation[0]) return;
    const int i = static_cast<int>(12.0f * GimRandom());
    if (Task* balloon = TaskCreateChild(TaskWithWork, ObjectItemBalloon, task); balloon && balloon->work) {
        balloon->work->position = w->position;
        balloon->work->rotation[1] = w->rotation[1];
        // Four of the twelve entries are kind 3, three are kind 4, two each are 1 and 5, and one
        // is 0, so kind 3 comes in a third of the draws. The cap at 11 covers a random value of
        // exactly 1.
        balloon->work->scale.x = static_cast<float>(BalloonGeneratorKinds[i < 12 ? i : 11]);
    }
    w->timer = 0;
}
