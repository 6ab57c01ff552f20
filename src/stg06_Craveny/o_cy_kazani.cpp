// The swarm (KAZANI): up to 256 small flyers wandering in a box around the
// placement, each steering toward its own target (SwarmSteer), banking into
// its turns and bobbing as it flies. No collision, no effect on play.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SwarmSource = "o_cy_kazani";
constexpr double UnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The old angle moved 0.3 of the way to the goal, the step limited first.
std::int32_t Ease(std::int32_t from, std::int32_t to, std::int32_t limit, float share) {
    // The 16-bit difference turns the short way: from 0x7F00 to -0x7F00 is +0x200, and a share of
    // 0.3 moves 153 units to 0x7F99. The result is not wrapped, so angles may leave the 16-bit
    // range; SwarmDisplay cuts them down. Truncation drops small steps: with 0.3, a difference of
    // 3 moves nothing.
    const std::int32_t d = std::clamp<std::int32_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from)),
                                                    -limit, limit);
    return from + static_cast<std::int32_t>(share * static_cast<float>(d));
}

} // namespace

SwarmWork* SwarmWorkOf(Task* task) { return task ? static_cast<SwarmWork*>(task->userData.pointer) : nullptr; }

void SwarmRetarget(Task* task, SwarmMember* m) {
    const TaskWork* w = task->work;
    const float u0 = CravenyRandom();
    const float u1 = CravenyRandom();
    const float v[3] = {0.0f, 2.0f * (u1 - 0.5f), 1.9f * (u0 - 0.5f)};
    const Angle turn = static_cast<Angle>(static_cast<std::int32_t>(16.0f * CravenyRandom()) * 0x4000);
    const float s = kwGetSine(static_cast<Angle>(turn & 0xFFFF)), c = kwGetCosine(static_cast<Angle>(turn & 0xFFFF));
    m->target[0] = (v[0] * c + v[2] * s) * w->scale.x;
    m->target[1] = v[1] * w->scale.y;
    m->target[2] = (-v[0] * s + v[2] * c) * w->scale.z;
    // Added to what is left of the old pull, which SwarmMemberStep shrinks by 5% an update;
    // without this top-up the members would lose their drive.
    m->pull += 0.01f + 0.008f * CravenyRandom();
    m->retarget = 120 + static_cast<std::int32_t>(1000.0f * CravenyRandom());
}

void CravenySwarmInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* swarm = static_cast<SwarmWork*>(MemCalloc(1, sizeof(SwarmWork), SwarmSource, 1));
    if (!swarm) return;
    // The low byte of rotation x: at most 256 members.
    swarm->count = (w->rotation[0] & 0xFF) + 1;
    swarm->members = static_cast<SwarmMember*>(
        MemCalloc(static_cast<std::size_t>(swarm->count), sizeof(SwarmMember), SwarmSource, 2));
    // The two blocks stand or fall together: userData is set once both exist, so the other
    // callbacks never meet a swarm without its members.
    if (!swarm->members) {
        MemFree(swarm, SwarmSource, 3);
        return;
    }
    task->userData.pointer = swarm;
    for (int i = 0; i < swarm->count; ++i) {
        SwarmMember* m = &swarm->members[i];
        SwarmRetarget(task, m);
        const float scale[3] = {w->scale.x, w->scale.y, w->scale.z};
        // Members start up to 1.25 times the scale from the middle, a little outside the range of
        // the targets: with a scale of 100, a draw of 0.9 gives 100.
        for (int k = 0; k < 3; ++k) m->position[k] = 2.5f * (CravenyRandom() - 0.5f) * scale[k];
        for (float& v : m->velocity) v = 0.06f * (CravenyRandom() - 0.5f);
        m->burst = 20;
        m->pull += 0.1f * CravenyRandom();
    }
    CravenyModelsBind();
    task->display = SwarmDisplay;
    task->exec = SwarmExec;
    task->destructor = SwarmDestruct;
    w->timer = 0;
}

// The order matters: drag and burst come first, then SwarmSteer spends the pull before it fades,
// then the member moves. The angles are saved at the top because SwarmSteer overwrites the roll,
// which serves below as a goal to ease toward.
void SwarmMemberStep(Task* task, SwarmMember* m) {
    const std::int32_t oldPitch = m->pitch, oldYaw = m->yaw, oldRoll = m->roll;
    float ahead[3];
    for (int k = 0; k < 3; ++k) ahead[k] = m->position[k] + m->velocity[k];
    // How much nearer the target the next move would bring the member at its present velocity;
    // negative when it is flying away.
    const float closing = Distance(m->target, m->position) - Distance(m->target, ahead);
    if (m->burst != 0) {
        --m->burst;
        m->pull += 0.001f;
    }
    // A member gaining too little ground may start a new burst, which raises its pull over the
    // next updates. In the update that starts one, the drag is skipped.
    if (closing < 0.03f && CravenyRandom() < 0.1f && m->burst == 0) {
        m->burst = 6 + static_cast<std::int32_t>(12.0f * CravenyRandom());
    } else {
        m->velocity[0] *= 0.99f;
        m->velocity[2] *= 0.99f;
        m->velocity[1] *= 0.9801f;
    }
    SwarmSteer(m);
    m->pull *= 0.95f;
    for (int k = 0; k < 3; ++k) m->position[k] += m->velocity[k];
    const float speed = Length(m->velocity);
    // The cap comes after the move, so it limits the next update's velocity and not the step just
    // taken.
    if (speed > 3.0f)
        for (float& v : m->velocity) v *= 3.0f / speed;
    // Tested before it is lowered, and lowered on each update: a count of 120 runs out on the
    // 121st. Reaching within 70 units of the target ends it sooner.
    const bool expired = m->retarget-- <= 0;
    if (Distance(m->target, m->position) < 70.0f || expired) {
        SwarmRetarget(task, m);
        m->burst = static_cast<std::int32_t>(10.0f * CravenyRandom());
    }
    // A member that hardly moves has no usable direction, so it keeps its old pitch and yaw.
    // Otherwise the pitch goal stays within 30 degrees of level.
    std::int32_t pitchGoal = oldPitch, yawGoal = oldYaw;
    const float vx = m->velocity[0], vy = m->velocity[1], vz = m->velocity[2];
    if (Length(m->velocity) > 0.001f) {
        pitchGoal = std::clamp(static_cast<std::int32_t>(std::atan2(vy, std::sqrt(vx * vx + vz * vz)) * UnitsPerRadian),
                               -0x1555, 0x1555);
        yawGoal = static_cast<std::int32_t>(std::atan2(vx, vz) * UnitsPerRadian);
    }
    const std::int32_t rollGoal = m->roll;
    m->pitch = Ease(oldPitch, pitchGoal, 0x5B0, 0.3f);
    m->yaw = Ease(oldYaw, yawGoal, 0x444, 0.3f);
    // The full share lets the roll reach its goal, at up to 8 degrees an update, while pitch and
    // yaw close 0.3 of the limited gap.
    m->roll = Ease(oldRoll, rollGoal, 0x5B0, 1.0f);
}

void SwarmExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SwarmWork* swarm = SwarmWorkOf(task);
    if (!swarm || GameFreeze) return;
    for (int i = 0; i < swarm->count; ++i) SwarmMemberStep(task, &swarm->members[i]);
}

void SwarmDisplay(Task* task) {
    const SwarmWork* swarm = SwarmWorkOf(task);
    if (!swarm) return;
    const TaskWork* w = task->work;
    CravenyModelSet& models = CravenyModels();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwSetTextureList(CravenyObjectTexList());
    for (int i = 0; i < swarm->count; ++i) {
        const SwarmMember& m = swarm->members[i];
        const KwVector at = {m.position[0], m.position[1], m.position[2]};
        KwVector view{};
        kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
        // Tested before the member's own push, so skipping it leaves the matrix stack balanced.
        if (view.z > 25.0f) continue;
        // The bobbing comes from the shared clock, 55 frames apart from one member to the next,
        // and needs no stored state. Height and pitch repeat every 256 frames, with the height 64
        // frames, a quarter cycle, ahead. The roll's 224 units a frame repeat after about 293, so
        // the wobbles drift against each other.
        const std::uint32_t p = ClockFrameCount + 55u * static_cast<std::uint32_t>(i);
        kwPushMatrixStack();
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, at.x, at.y + 3.0f * kwGetSine(static_cast<Angle>((256u * (p + 64u)) & 0xFFFFu)), at.z);
        kwRotateMatrixY(mx, static_cast<Angle>(m.yaw));
        kwRotateMatrixX(mx, static_cast<Angle>(static_cast<std::int32_t>(3.0f * CravenyUnitsPerDegree *
                                                                         kwGetSine(static_cast<Angle>((256u * p) & 0xFFFFu))) -
                                               m.pitch - 0x200));
        kwRotateMatrixZ(mx, static_cast<Angle>(m.roll + static_cast<std::int32_t>(3.0f * CravenyUnitsPerDegree *
                                                                                  kwGetSine(static_cast<Angle>((224u * p) & 0xFFFFu)))));
        EpDrawModel(&models.member.model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void SwarmDestruct(Task* task) {
    SwarmWork* swarm = SwarmWorkOf(task);
    if (!swarm) return;
    // The members go first, because the pointer to them is in the block freed next.
    if (swarm->members) MemFree(swarm->members, SwarmSource, 4);
    MemFree(swarm, SwarmSource, 5);
    task->userData.pointer = nullptr;
}
