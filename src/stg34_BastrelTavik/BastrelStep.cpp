// "STEP" and "STEPB": floating platforms that bob, shuttle, swing a quarter turn
// about a pivot or work as lifts a player calls. Each is solid through its own
// land node, moved every frame, and hands standing players the frame's movement.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

constexpr const char* StepSource = "o_bz_asiba";
// The idle count stops here instead of running on while nobody stands on the lift.
constexpr std::uint8_t StepIdleMax = 125;
// A lift answers once its idle count is above this, so after a rider leaves it takes 31 frames.
constexpr std::uint8_t StepIdleCall = 30;

// The step's own block, hung at the second work slot.
struct StepWork {
    KwObject node;  // the land node, at the drawn position
    // The placed position. Modes 1 to 3 work out their place from fixed points, not from the last
    // frame, so no error builds up.
    KwVector home;
    KwVector pivot;
    Angle swing;
    // Kept apart from the task's position: drawing, the land node and the collider child each add
    // it themselves.
    float bob;
    bool withColliderChild;
    // Tells StepFree whether there is a land entry to take out.
    bool landAdded;
};

StepWork* StepWorkOf(Task* task) { return reinterpret_cast<StepWork*>(task->velocityWork); }

void StepDraw(Task* task, BzModel model, std::uint32_t bits) {
    const TaskWork* w = task->work;
    const StepWork* s = StepWorkOf(task);
    if (!s) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + s->bob, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    if (bits) BzDrawWithBits(model, bits);
    else BzModelDraw(model);
    kwPopMatrixStack();
}
void StepDisplay(Task* task) { StepDraw(task, BzModel::Step, 0); }
void StepBDisplay(Task* task) { StepDraw(task, BzModel::StepB, 0x2400u); }

// Looks at player one alone: the ground flag must be set and the ground object must be this very
// step.
bool StepStanding(Task* task) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return p1 && cw && (p1->flags & 0x1) && cw->groundObject == task;
}

void StepSound(Task* task, int id, int frames) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeOwner owner = task->child ? static_cast<SeOwner>(task->child) : static_cast<SeOwner>(task);
    SeRequestAtTimed(id, at, owner, 1, 50, frames);
}

// Runs modes 4 and 5, which differ here in that mode 4 makes sounds. The height goes through a
// local copy that StepLiftMove changes and that is then written back.
void StepLift(Task* task, StepWork* s, bool standing, int mode) {
    TaskWork* w = task->work;
    const bool sounds = mode == 4;
    if (sounds && !GameFreeze && (w->subMode & StepMoving)) StepSound(task, 17, 30);
    // The second byte of the first rotation sets the call radius around home: 0 gives 20 units, 3
    // gives 2 * (30 + 10) = 80.
    const std::int32_t p = (w->rotation[0] >> 8) & 0xFF;
    const float call = 2.0f * (10.0f * static_cast<float>(p) + 10.0f);
    // While a player stands on the lift the idle count is held at 0, so a ride does not start
    // again until the player has been off it for a while.
    const bool rested = w->id > StepIdleCall;
    const bool called = rested && (standing || PlayerInSphere(&s->home, call));
    float y = w->position.y;
    const StepLiftResult r =
        StepLiftMove(mode, w->subMode, y, s->home.y, w->scale.x, w->scale.y + 0.1f, standing && rested, called, false);
    w->position.y = y;
    if (sounds && r.arrived) {
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(18, at, task, 1, 50);
    }
    if (standing) w->id = 0;
    else if (w->id < StepIdleMax) ++w->id;
}

// Shared set-up of both kinds. Nothing on the task changes until the block is allocated.
void StepCreate(Task* task, bool withCollider) {
    if (BzOutOfRange(task)) return;
    auto* s = static_cast<StepWork*>(MemCalloc(1, sizeof(StepWork), StepSource, 1));
    if (!s) return;  // the init runs again next frame
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->exec = StepExec;
    task->display = withCollider ? StepDisplay : StepBDisplay;
    task->destructor = StepFree;
    w->mode = 0;
    s->home = BzPosition(w);
    s->pivot = s->home;
    // The pivot lies scale.x away from home in the direction of the third rotation; with almost no
    // arm it stays at home.
    if (w->scale.x >= 0.1f) {
        const KwVector arm = BzTurnY({w->scale.x, 0.0f, 0.0f}, w->rotation[2]);
        s->pivot = {s->home.x + arm.x, s->home.y + arm.y, s->home.z + arm.z};
    }
    LandBoxModel* box = BzStepLand();
    s->node.flags = 0x17u & ~3u;
    s->node.model = &box->model;
    s->node.form = KwModelForm::Basic;
    s->node.scale = {1.0f, 1.0f, 1.0f};
    s->node.angles[1] = w->rotation[1];
    s->node.position = s->home;
    // The land entry is given the address of a node inside the step's block, so the block must
    // outlive the entry.
    DynamicLandAdd(0x08000001u | BzLandSizeClass(box->model.radius), &s->node, task);
    s->landAdded = true;
    const int mode = StepMode(w->rotation[0]);
    // 120 is already above the call limit of 30, so a new lift can be called at once.
    if (mode == 4 || mode == 5) w->id = 120;
    if (!withCollider) return;
    Task* child = TaskCreateChild(TaskWithWork, StepColliExec, task);
    // Without the child the platform still moves and carries players on its land node; it just
    // lacks the extra box.
    if (!child) return;
    child->work->position = w->position;
    child->work->rotation[1] = w->rotation[1];
    const CollisionShape box2 = BzShape(3, 0x77, 0x0c, 0x2000u, {0.0f, -8.5f, 0.0f}, 20.0f, 7.5f, 20.0f);
    ColliInit(child, &box2, 1, 4);
    s->withColliderChild = true;
}

} // namespace

void StepInit(Task* task) { StepCreate(task, true); }
void StepBInit(Task* task) { StepCreate(task, false); }

void StepExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    StepWork* s = StepWorkOf(task);
    if (!s) return;
    if (!GameFreeze) StepSound(task, 10, 120);
    const bool standing = StepStanding(task);
    // Position and bob are taken before the move, so that the carry below can measure the whole
    // change of the frame.
    const KwVector old = BzPosition(w);
    const float oldBob = s->bob;
    const std::uint32_t f = ClockFrameCount;
    const int mode = StepMode(w->rotation[0]);
    switch (mode) {
    case 1:
        w->position.y = s->home.y + w->scale.x * StepFraction(f, StepShuttleTiming(w->scale.x, w->scale.y, w->scale.z));
        break;
    case 2: {
        const float fr = StepFraction(f, StepShuttleTiming(w->scale.x, w->scale.y, w->scale.z));
        const KwVector d = BzTurnY({w->scale.x * fr, 0.0f, 0.0f}, w->rotation[2]);
        w->position = {s->home.x + d.x, s->home.y + d.y, s->home.z + d.z};
        break;
    }
    case 3: {
        const float fr = StepFraction(f, StepSwingTiming(w->scale.x, w->scale.y, w->scale.z));
        // One degree is 182.044 angle units, so a fraction of 1 gives about 16384, a quarter of
        // the 65536 in a full turn.
        s->swing = static_cast<Angle>(fr * 90.0f * 182.044f);
        // The added half turn points the arm from the pivot back toward home, so a swing of 0 puts
        // the step exactly at its home.
        const KwVector d = BzTurnY({w->scale.x, 0.0f, 0.0f}, (s->swing + w->rotation[2] + 32768) & 0xFFFF);
        w->position = {s->pivot.x + d.x, s->pivot.y + d.y, s->pivot.z + d.z};
        break;
    }
    case 4:
    case 5:
        StepLift(task, s, standing, mode);
        break;
    default:
        break;
    }
    const float homeDistance = std::sqrt(s->home.x * s->home.x + s->home.y * s->home.y + s->home.z * s->home.z);
    s->bob = StepBob(homeDistance, f);
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        // The vertical part covers both the move and the bob. From y 100 with bob 1 to y 102 with
        // bob 0.5 it is (102 - 101) + 0.5 = 1.5, the true rise of the surface.
        const KwVector move = {w->position.x - old.x, (w->position.y - (old.y + oldBob)) + s->bob, w->position.z - old.z};
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) carry->player[p].displacement = move;
    }
    // Moves the solid surface to where StepDraw shows the platform.
    s->node.position = {w->position.x, w->position.y + s->bob, w->position.z};
    const KwVector at = BzPosition(w);
    const float reach = BzStepLand()->model.radius + 20.0f;
    if (PlayerInSphere(&at, reach)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void StepColliExec(Task* task) {
    Task* parent = task->parent;
    if (!parent || !parent->work) return;
    const StepWork* s = StepWorkOf(parent);
    task->work->position = parent->work->position;
    // The parent's position leaves the bob out, so it is added here to keep the box on the drawn
    // platform.
    if (s) task->work->position.y += s->bob;
    ColliRegister(task);
}

void StepFree(Task* task) {
    StepWork* s = StepWorkOf(task);
    if (!s) return;
    // The land entry points into the block, so it has to go before the block is freed.
    if (s->landAdded) DynamicLandRemove(task, &s->node);
    MemFree(s, StepSource, 2);
    task->velocityWork = nullptr;
}
