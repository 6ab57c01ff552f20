// The item box and the springs that exist only for a player wearing the
// treasure hunter's sunglasses: drawn only on such a player's screen and
// touched (by distance, they have no collision) only by such players.
// Otherwise they are the common item box and springs.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/OBJECT/StageObjectsInternal.h"
#include "src/Enemy/Enemy.h"
#include "src/c_colli/Collision.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Runs an item box and two kinds of spring as state machines driven by work->mode, one step per
// call. Set-up fills in the task's callbacks and starting state, the waiting state asks
// SunglassesToucher which player is within reach, and a hit moves the mode on to taking or
// launching. Drawing runs apart from this and returns at once unless SunglassesOnScreen holds. The
// box keeps its item index in the task's owner word, while a spring allocates a SpringWork record
// that its destructor frees.
constexpr std::uint8_t SgSetUp = 0, SgGrowing = 1, SgWaiting = 2, SgTaken = 3, SgReset = 4;
constexpr std::uint8_t SgIdle = 1, SgLaunching = 2, SgEnded = 3;
const char SgSpringSourceFile[] = "o_sgspring";

// The item index lives in the task's owner word as a plain number.
std::int32_t& SgIndexWord(Task* task) { return *reinterpret_cast<std::int32_t*>(&task->userData.word); }

// Gives the item at once but leaves the deletion to the next SgItemBoxExec call, which finds
// SgTaken. The mode change also stops a second player from taking the same box.
void SgBoxTake(Task* task, int p) {
    TaskWork* w = task->work;
    const ItemRow& row = ItemTable[SgItemBoxIndex(task)];
    ItemPanelAdd(p, static_cast<int>(row.code));
    row.effect(task, p);
    EnemyBouncePlayer(p);
    w->mode = SgTaken;
    SeRequest(0x800D, nullptr, 0, 0);
    VibRequest(p, 0, 48, 1);
    const KwVector puff = {w->position.x, w->position.y + 7.5f, w->position.z};
    const KwVector up = {0.0f, 0.1f, 0.0f};
    SnowPtclCreate(&puff, &up, 6.0f);
    // Marks the placement as used, so that a box set up again from the same status goes straight
    // to SgTaken without giving its item. A box with no status has nowhere to remember this.
    if (task->setStatus) task->setStatus->flags |= SetStatusObject4;
}

// Changes the current matrix in place, so the caller must push before and pop after. The size on
// all three axes is scale.z; scale.x holds the item choice and scale.y the icon's turn.
void SgBoxTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwScaleCurrentMatrix(w->scale.z, w->scale.z, w->scale.z);
}

SpringWork* SgSpringWork(Task* task) { return StageRecordOf<SpringWork>(task); }

void SgSpringDestruct(Task* task) { StageRecordFree(task, SgSpringSourceFile); }

void SgSpringRun(Task* task, bool b) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    switch (w->mode) {
    case SgSetUp: {
        // A failed allocation returns with the mode still SgSetUp, so the next call tries again.
        SpringWork* s = StageRecordMake<SpringWork>(task, SgSpringSourceFile);
        if (!s) return;
        task->destructor = SgSpringDestruct;
        task->display = SgSpringDisplay;
        s->phase = 180.0f;
        s->step = 0.0f;
        s->amplitude = 0.5f;
        // The counter must pass 10 before a touch counts. Starting at 10, this variant is live on
        // its first idle call, when the count becomes 11.
        if (b) w->id = 10;
        w->mode = SgIdle;
        return;
    }
    case SgIdle: {
        SpringWork* s = SgSpringWork(task);
        SpringWobble(w, s, b);
        ++w->id;
        if (w->id > 10) {
            const int p = SunglassesToucher({w->position.x, w->position.y, w->position.z}, SgSpringReach);
            if (p >= 0) {
                // Starts the squash for the launch. The toucher's number goes into subMode, since
                // the launch happens on a later call.
                s->compression = 0.1f;
                w->subMode = static_cast<std::uint8_t>(p);
                w->mode = SgLaunching;
                s->step = 20.0f;
                s->phase = 270.0f;
            }
        }
        // The cap stops the counter from growing without end; anything above 10 means the same.
        if (w->id > 50) w->id = 50;
        return;
    }
    case SgLaunching:
        if (!b) {
            SeRequest(0x1000, nullptr, 0, 0);
            // The count restarts before the launch: from 0 the spring needs 11 idle calls before
            // it can be touched again, while the other variant restarts from 5 and needs 6.
            w->id = 0;
            SgSpringLaunch(task, 0);
        } else {
            w->id = 5;
            SgSpringLaunch(task, 1);
            SeRequest(0x1000, nullptr, 0, 0);
        }
        return;
    case SgEnded: ObjectDeletePermanent(task); return;
    default: return;
    }
}

} // namespace

// Turns the placement's scale.x into a table row from 0 to 10: 3.7 gives 3, -2 gives 0 and 25
// gives 10. The limits are tested before the cast because converting a float too large for the
// integer is undefined.
std::int32_t SgItemIndexOfScale(float scaleX) {
    const float whole = std::trunc(scaleX);
    if (!(whole > 0.0f)) return 0;  // below 0 (or not a number) counts as the first row
    return whole >= 11.0f ? 10 : static_cast<std::int32_t>(whole);
}

std::int32_t SgItemBoxIndex(Task* task) {
    const std::int32_t i = SgIndexWord(task);
    return i >= 0 && i < ItemKindCount ? i : 0;
}

// Adds 0.11 per call, so a box starting at 0 reaches full size on the tenth call, where 1.1 is cut
// back to 1. During GameFreeze it skips the growth and is full size at once.
void ItemBoxGrow(Task*, TaskWork* work) {
    if (GameFreeze) {
        work->scale.z = 1.0f;
        work->mode = SgWaiting;
        return;
    }
    work->scale.z += 0.11f;
    if (work->scale.z >= 1.0f) {
        work->scale.z = 1.0f;
        work->mode = SgWaiting;
    }
    work->scale.y += 5.0f;
}

void SgItemBoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode <= SgWaiting) {
        task->display = SgItemBoxDisplay;
        task->displaySorted = SgItemBoxSortedDisplay;
    }
    switch (w->mode) {
    case SgSetUp: {
        task->destructor = SgItemBoxDestruct;
        w->mode = SgGrowing;
        w->scale.y = w->scale.z = 0.0f;
        std::int32_t index = SgItemIndexOfScale(w->scale.x);
        // With the KeepRestart flag set and Object4 still clear, a row of code 10 is replaced by
        // the row of code 7, the code for which the sorted display draws no icon. The row is
        // searched by code, so its place in the table may change.
        const SetStatus* status = task->setStatus;
        // The extra life comes once: a box whose life was given holds nothing.
        if (status && (status->flags & SetStatusKeepRestart) && !(status->flags & SetStatusObject4) &&
            ItemTable[index].code == 10)
            for (int k = 0; k < ItemKindCount; ++k)
                if (ItemTable[k].code == 7) index = k;
        SgIndexWord(task) = index;
        // A box already used is deleted on the next call. Its scale.z is still 0, so it has no
        // visible size until then.
        if (status && (status->flags & SetStatusObject4)) w->mode = SgTaken;
        return;
    }
    case SgGrowing: ItemBoxGrow(task, w); return;
    case SgWaiting: {
        const int p = SunglassesToucher({w->position.x, w->position.y + 5.0f, w->position.z}, SgItemBoxReach);
        if (p >= 0) SgBoxTake(task, p);
        // The icon turns 5 degrees per call, one full turn in 72 calls, and stands still during
        // GameFreeze.
        if (!GameFreeze) w->scale.y += 5.0f;
        return;
    }
    case SgTaken: ObjectDeletePermanent(task); return;
    case SgReset:
        SgIndexWord(task) = 0;
        w->mode = SgSetUp;
        return;
    default: w->mode = SgSetUp; return;
    }
}

void SgItemBoxDisplay(Task* task) {
    if (!SunglassesOnScreen()) return;
    kwPushMatrixStack();
    SgBoxTransform(task->work);
    {
        // The box shows through the stage's fog as the glasses see it.
        dressdraw::FogOff fog;
        StageModelDraw(StageModel::BoxBase);
        StageModelDraw(StageModel::BoxFrame);
    }
    kwPopMatrixStack();
}

void SgItemBoxSortedDisplay(Task* task) {
    if (!SunglassesOnScreen()) return;
    kwPushMatrixStack();
    SgBoxTransform(task->work);
    const std::uint32_t code = ItemTable[SgItemBoxIndex(task)].code;
    if (code != 7) {
        // The icon is drawn before the glass so that the glass blends over it. The factor
        // 182.04444 is 65536 / 360, from degrees to 16-bit angle units.
        const KwVector at = {0.0f, 7.5f, 0.0f};
        ItemPanelIconDraw(static_cast<std::int32_t>(code), &at, static_cast<Angle>(task->work->scale.y * 182.04444f),
                          6.0f);
    }
    StageModelDraw(StageModel::BoxGlass);
    kwPopMatrixStack();
}

// The word holds a plain number and owns no memory, so clearing it is enough.
void SgItemBoxDestruct(Task* task) { task->userData.word = 0; }

void SgSpringExec(Task* task) { SgSpringRun(task, false); }
void SgSpringBExec(Task* task) { SgSpringRun(task, true); }

void SgSpringDisplay(Task* task) {
    // The variant is told by the exec pointer, so a B spring must keep SgSpringBExec as its exec
    // to be drawn as one.
    if (SunglassesOnScreen()) SpringDisplayWide(task, task->exec == SgSpringBExec);
}

void SgSpringLaunch(Task* task, int variant) { SpringLaunchAs(task, variant == 1, false); }
