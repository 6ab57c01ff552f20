// Footsteps: a per-player task that plays a footstep sound whenever a foot is
// planted after having moved, on the stages whose modules want them (each
// passes ids of its own sound bank).
#include "src/OBJECT/EffectCommon.h"

#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

namespace {

// The body points the displays record: a foot's point and its axis, and the
// axis of the body that a planted foot lines up with.
struct FootPoints {
    int point;
    int axis;
};
constexpr FootPoints FirstFoot = {3, PlayerBodyVectorBase + 5};
constexpr FootPoints SecondFoot = {2, PlayerBodyVectorBase + 4};
constexpr int BodyAxis = PlayerBodyVectorBase + 8;

float FootDot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Only the lead's (model kind 0) and the hunter's (4) feet sound, each with
// its own idea of how upright a planted foot stands.
bool FootPlanted(int modelKind, float c) { return (modelKind == 0 && c > 0.97f) || (modelKind == 4 && c > 0.65f); }

void FootStep(const CharacterWork* cw, const FootPoints& foot, TaskVector& last, int sound) {
    if (!FootPlanted(cw->modelKind, FootDot(cw->bodyPoints[BodyAxis], cw->bodyPoints[foot.axis]))) return;
    const KwVector& now = cw->bodyPoints[foot.point];
    const float dx = now.x - last.x, dy = now.y - last.y, dz = now.z - last.z;
    if (dx * dx + dy * dy + dz * dz <= cw->physics.collisionRadius * cw->physics.collisionRadius) return;
    SeRequest(sound, nullptr, 0, 0);
    last = {now.x, now.y, now.z};
}

} // namespace

Task* ObjectAsiotoCreate(int player, Task* parent, std::int32_t firstSound, std::int32_t secondSound) {
    if (player < 0 || player >= PlayerArraySize || !PlayerTaskWorks[player]) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork, ObjectAsiotoExec, parent)
                        : TaskCreateWithWork(3, "ObjectAsiotoExec", ObjectAsiotoExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    TaskWork* w = task->work;
    w->rotation[0] = firstSound;
    w->rotation[1] = secondSound;
    w->rotation[2] = 0;
    if (const CharacterWork* cw = PlayerCharacterWorks[player]) {
        const KwVector& a = cw->bodyPoints[FirstFoot.point];
        const KwVector& b = cw->bodyPoints[SecondFoot.point];
        w->position = {a.x, a.y, a.z};
        w->scale = {b.x, b.y, b.z};
    }
    w->subMode = static_cast<std::uint8_t>(player);
    return task;
}

void ObjectAsiotoExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    const int p = w->subMode;
    const TaskWork* pw = p < PlayerArraySize ? PlayerTaskWorks[p] : nullptr;
    const CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    // A missing player leaves the task idle; it lives as long as its parent.
    if (!pw || !cw || !(pw->flags & 3) || !(cw->powerFlags & PlayerPowerFootprints)) return;
    FootStep(cw, FirstFoot, w->position, w->rotation[0]);
    FootStep(cw, SecondFoot, w->scale, w->rotation[1]);
}
