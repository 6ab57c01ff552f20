// Stage 32's wooden container and its iron twin (which only a player with
// the breaking upgrade can break, and which is wooden in two-player play),
// the dark silhouette a container casts on the ground below it, and the rule
// by which a touch breaks the stage's breakable objects.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

namespace {

// Runs the wooden and iron containers through one set of functions, told apart by a word in the
// task's user data. A hit is first judged by ContainerAttackTest, which the tank uses too, and for
// iron also by HitterHasBreakUpgrade. Breaking then goes through subMode: whole, a short wait,
// pieces thrown, removed. While a player is near, a child task holds a silhouette record and draws
// from its parent's place, and the record is freed with the child's destructor.
CollisionShape ContainerShape[1] = {{0, ColliFormSphere, 0x77, 0x04, 0x4400, {0, 0, 0}, 13.0f, 0, 10.0f, 0, 0, 0, 0}};

bool IsIron(const Task* task) { return task->userData.word == 1; }

KwModel* ContainerModel(const Task* task) {
    return IsIron(task) ? Stage32Models().iron3.model() : Stage32Models().contWood.model();
}

// The child has nothing to do per frame. This replaces its set-up function, which would otherwise
// make a new record on each run.
void SilhouetteExec(Task*) {}

void SilhouetteDestruct(Task* task) {
    SilhouetteRecordFree(static_cast<SilhouetteRecord*>(task->userData.pointer));
    task->userData.pointer = nullptr;
}

void SilhouetteDisplay(Task* task) {
    Task* parent = task->parent;
    // The place comes from the parent's work, so there is nothing to draw without it. The wooden
    // model gives the outline for every parent, iron containers and the spinning block included.
    if (!parent || !parent->work) return;
    SilhouettePass(static_cast<SilhouetteRecord*>(task->userData.pointer), parent->work,
                   Stage32Models().contWood.model(), 1.0f, 1.25f);
}

void ContainerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const bool iron = IsIron(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The silhouette while a player is near.
    if (PlayerInSphere(&at, iron ? 150.0f : 200.0f)) {
        if (!task->child) TaskCreateChild(0, TopSilhouetteChildCreate, task);
    } else if (task->child) {
        TaskFreeChildren(task);
    }
    // Turned off only in the call that breaks the container, which leaves its shape out of the
    // collision for that call.
    bool registerRecord = true;
    switch (w->subMode) {
    case 0:
        // Iron asks for both an attack and the upgrade. A player without the upgrade can strike it
        // and it stays whole.
        if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other &&
                                                                ContainerAttackTest(task, hit->other) &&
                                                                (!iron || HitterHasBreakUpgrade(hit->other))) {
            const KwVector dust = {at.x, at.y + 10.0f, at.z};
            for (int i = 0; i < 14; ++i)
                DustPtclBurst(&dust, 2.5f + 4.0f * Stage32Random(), 0.5f + Stage32Random(), 7.0f + 3.0f * Stage32Random());
            w->timer = 0;
            w->subMode = 1;
            SeRequestAtTimed(iron ? 0x1011 : 0x1010, &w->position.x, task, 1, 127, 80);
            const Task* hitter = hit->other;
            if (hitter->work && hitter->work->objectClass == 1) {
                const int p = PlayerIndexOfTask(hitter);
                const CharacterWork* cw = p >= 0 ? PlayerCharacterWorks[p] : nullptr;
                // The blow stops the player who struck, except character 0 in mode 69, who keeps
                // moving through. The velocity is also cleared when the player has no character
                // work.
                if (p >= 0 && !(cw && cw->characterId == 0 && hitter->work->mode == 69)) PlayerSetVelocity(p, 0, 0, 0);
            }
            ScoreAdd(20);
            registerRecord = false;
        }
        break;
    case 1: {
        const int before = w->timer;
        w->timer = static_cast<std::uint16_t>(before + 1);
        // The timer was set to 0 at the break, so it reads 0, 1, 2 and then 3: the pieces fly on
        // the fourth call after the hit. The container is still drawn until then, behind the dust.
        if (before > 2) {
            Stage32ModelSet& m = Stage32Models();
            // Pieces thrown of each of the three models, 24 in all.
            constexpr int counts[3] = {16, 4, 4};
            const KwVector from = {at.x, iron ? at.y + 10.0f : at.y, at.z};
            const KwVector speed = {10.0f, 10.0f, 10.0f};
            for (int row = 0; row < 3; ++row)
                for (int n = 0; n < counts[row]; ++n)
                    EfCrash3DPiece(&from, 1, &speed, static_cast<Angle>(w->rotation[1]), 0.7f + 1.2f * Stage32Random(),
                                   -1000000.0f, m.woodPiece[row].model(), nullptr, iron ? 0u : 0x40000u);
            w->subMode = 2;
        }
        break;
    }
    default:
        // Reached with subMode 2, the call after the pieces were thrown. The placement is closed
        // before the task is freed, so a broken container does not come back.
        Stage32PlacementDone(task);
        task->exec = TaskFree;
        return;
    }
    if (registerRecord) ColliRegister(task);
    const float s = w->scale.x;
    w->rotation[0] += Stage32Degrees(s * 0.1f);
    w->rotation[1] += Stage32Degrees(s * 0.8f);
    w->rotation[2] += Stage32Degrees(s);
}

void ContainerDisplay(Task* task) {
    Stage32PushPlace(task->work);
    kwDrawChunkModel(ContainerModel(task));
    kwPopMatrixStack();
}

void ContainerSetUp(Task* task, bool iron) {
    task->exec = ContainerExec;
    task->display = ContainerDisplay;
    task->destructor = EmptyFunc;
    task->userData.word = iron ? 1 : 0;
    task->work->subMode = 0;
    ColliInitShared(task, ContainerShape, 1, 4);
}

} // namespace

// Returns 1 when the touch counts as an attack. A hitter of class 6 passes at once. Otherwise it
// must be player 0 or 1, and the answer depends on the character, the mode and how the two last
// touched. Both the character's work and the object's collision record are needed, and without
// either the answer is 0.
int ContainerAttackTest(Task* object, Task* hitter) {
    if (!hitter || !hitter->work) return 0;
    if (hitter->work->objectClass == 6) return 1;
    const int p = PlayerIndexOfTask(hitter);
    if (p < 0 || p >= 2 || !hitter->work->collision) return 0;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    const CollisionRecord* r = object && object->work ? object->work->collision : nullptr;
    if (!cw || !r) return 0;
    const int c = cw->characterId;
    const int a = hitter->work->mode;
    const bool stoodOn = (r->flags & 0x2) != 0;
    const bool linked = r->lastOther && r->lastOther->owner == hitter;
    // Modes 61 to 68 break nothing while the object's record has flag 0x2 set. Mode 69, tested
    // next, works for character 0 either way.
    if ((c == 0 || c == 1) && a >= 61 && a <= 68 && !stoodOn) return 1;
    if (c == 0 && a == 69) return 1;
    if (c == 4 || c == 5) {
        const PlayerMotionState& m = cw->motion;
        // For characters 4 and 5 the strike must be meant for this object: flag 0x2 set with this
        // hitter as the last one touched, or the object as their turn target.
        const bool aimed = (stoodOn && linked) || cw->turnTarget == object;
        // Rows 94 and 99 count only from frame 3 on. Row 115 counts as soon as it is current or
        // next, and row 127 only as the next row.
        const bool striking = ((m.currentRow == 94 || m.currentRow == 99) && m.frame >= 3.0f) || m.currentRow == 115 ||
                              m.nextRow == 115 || m.nextRow == 127;
        if (aimed && striking) return 1;
        if (!stoodOn && linked && a >= 71 && a <= 77) return 1;
    }
    return 0;
}

// Finds the player behind the hitter. A class 5 task without a parent carries the number in its
// subMode. Otherwise the parent, or the hitter itself if it has none, must be of class 1 to 4 and
// have character work. With no player found the answer is 0.
int HitterHasBreakUpgrade(Task* hitter) {
    if (!hitter || !hitter->work) return 0;
    int player = -1;
    const int cls = hitter->work->objectClass;
    if (!hitter->parent && cls == 5) {
        player = hitter->work->subMode;
    } else {
        Task* owner = hitter->parent ? hitter->parent : hitter;
        const int ownerClass = owner->work ? owner->work->objectClass : 0;
        if (ownerClass >= 1 && ownerClass <= 4 && CharacterWorkOf(owner)) player = CharacterWorkOf(owner)->playerNumber;
    }
    // The number comes from a byte of the hitting task: only players 0 and 1 exist.
    if (player < 0 || player > 1 || !PlayerTasks[player]) return 0;
    return PlayerCanBreakIron(PlayerTasks[player]);
}

void ObjectSlContWood(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ContainerSetUp(task, false);
}

void ObjectIron3(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (TwoPlayerMode) {
        // Wooden in two-player play, from the next frame.
        task->exec = ObjectSlContWood;
        return;
    }
    ContainerSetUp(task, true);
}

void TopSilhouetteChildCreate(Task* task) {
    SilhouetteRecord* record = SilhouetteRecordCreate();
    // Without a record the child keeps its exec and gets no display, so SilhouetteDisplay never
    // runs for it.
    if (!record) return;
    task->userData.pointer = record;
    task->exec = SilhouetteExec;
    // Set together with the record, so freeing the children when the players leave also frees the
    // record.
    task->destructor = SilhouetteDestruct;
    task->displayShade = SilhouetteDisplay;
}
