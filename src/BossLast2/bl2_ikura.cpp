// The boss's volleys: a group spawns a formation of energy balls on a sphere
// round the boss and, once launched, fires them one or two at a time every 30
// frames at the active player. A ball that reaches the player pushes it back
// and starts the boss's repel pause.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/texture/TexArchive.h"
#include "src/BossLast1/BossLast1.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>

// Balls still held in the formation, by slot. A ball leaves the table when it is sent off but
// lives on as a child of its group, so an empty table does not mean that no ball is left.
Task* LastBoss2BallTable[LB2BallSlots] = {};

namespace {

constexpr const char* IkuraSource = "BossLast2\\bl2_ikura";
constexpr float FormationRadius = 250.0f;

struct GroupWork {
    std::int16_t count;
    std::int16_t left;
    // State of the group's own random sequence, seeded from the frame counter when the group is
    // created.
    std::uint32_t random;
};
struct BallWork {
    KwVector offset;
    KwVector velocity;
    std::uint8_t index;
    std::int16_t age;
};

GroupWork* Group(Task* t) { return t ? reinterpret_cast<GroupWork*>(t->auxWork) : nullptr; }
BallWork* Ball(Task* t) { return t ? reinterpret_cast<BallWork*>(t->auxWork) : nullptr; }

void FreeRecord(Task* t) {
    if (t->auxWork) MemFree(t->auxWork, IkuraSource, 50);
    t->auxWork = nullptr;
}

void BallDestroy(Task* t) {
    if (BallWork* b = Ball(t))
        if (b->index < LB2BallSlots && LastBoss2BallTable[b->index] == t) LastBoss2BallTable[b->index] = nullptr;
    FreeRecord(t);
}

void GroupDestroy(Task* t) {
    if (LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask))
        if (e->projectiles == t) e->projectiles = nullptr;
    FreeRecord(t);
}

void BallDisplay(Task* t) {
    const TaskWork* w = t->work;
    if (!w || w->mode == 9) return;
    // The balls are the first last boss's energy eggs, drawn alike.
    BL1EnergyEggDraw({w->position.x, w->position.y, w->position.z}, w->rotation[1], 2.0f * w->scale.x);
}

// Ball modes: 0/1 held in the formation, 2 flying, 4-6 removed, 9 spent.
void BallExec(Task* t) {
    TaskWork* w = t->work;
    BallWork* b = Ball(t);
    // A freeze or a repel pause stops the whole step, so a flying ball neither moves nor ages
    // meanwhile.
    if (!w || !b || LB2Frozen() || LastBoss2GetRepelPause() == 1) return;
    const Task* boss = LastBoss2BossTask;
    switch (w->mode) {
    case 0:
    case 1:
        if (boss && boss->work)
            w->position = {boss->work->position.x + b->offset.x, boss->work->position.y + b->offset.y,
                           boss->work->position.z + b->offset.z};
        break;
    case 2: {
        const KwVector p = LB2ActivePosition();
        KwVector d = {p.x - w->position.x, p.y - w->position.y, p.z - w->position.z};
        // The distance is taken before this frame's move, and the hit test below uses this same
        // value.
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // At zero distance there is no direction to normalise, so the zero vector stays and adds
        // no pull.
        if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
        // The ball bends toward the player and keeps its speed.
        b->velocity = {b->velocity.x * 0.95f + d.x * 0.3f, b->velocity.y * 0.95f + d.y * 0.3f,
                       b->velocity.z * 0.95f + d.z * 0.3f};
        w->position.x += b->velocity.x;
        w->position.y += b->velocity.y;
        w->position.z += b->velocity.z;
        if (l < 12.0f) {
            const int a = LastBoss2ActivePlayer();
            const TaskWork* pw = PlayerTaskWorks[a];
            // With flag 0x4 set on the player there is no push and no pause, but the ball is still
            // spent.
            if (pw && !(pw->flags & 0x4)) {
                BossLast2PushPlayer(nullptr, 10.0f);
                if (LastBoss2IsLocked() == 0) LastBoss2StartRepelPause();
            }
            // Mode 9 hides the ball at once in BallDisplay; the next step falls to the default
            // case and hands the task to TaskFree.
            w->mode = 9;
        }
        if (++b->age > 400) w->mode = 9;
        break;
    }
    default:
        t->exec = TaskFree;
        break;
    }
}

// Balls in flight are in no table slot, so the group's children are searched instead. A child
// already set to TaskFree counts as gone.
bool HasBallChild(const Task* group) {
    for (const Task* c = group->child; c; c = c->next) {
        if (c->exec != TaskFree) return true;
        // Ends the walk when the sibling list closes into a ring; a null link ends it too.
        if (c->next == group->child) break;
    }
    return false;
}

// Up to n random balls still in the table go to a mode and leave it.
int SendRandom(Task* group, int n, int mode) {
    GroupWork* g = Group(group);
    int sent = 0;
    for (int k = 0; k < n; ++k) {
        // The upper 16 bits are used because the low bits of such a generator repeat quickly. If
        // the drawn slot is empty, the search moves on to the next filled one.
        const int slot = LastBoss2FindBall(static_cast<int>(LastBoss2GroupRandom(&g->random) >> 16) % LB2BallSlots);
        if (slot < 0) break;
        Task* ball = LastBoss2BallTable[slot];
        // Leaving the table here keeps the same ball from being picked twice.
        LastBoss2BallTable[slot] = nullptr;
        if (ball->work) ball->work->mode = static_cast<std::uint8_t>(mode);
        if (g->left > 0) --g->left;
        ++sent;
    }
    return sent;
}

Task* Spawn(Task* group, const KwVector& offset, int index) {
    Task* t = TaskCreateChild(TaskWithWork, BallExec, group);
    if (!t) return nullptr;
    // The zeroed age and velocity matter: the group recognises a newly fired ball by them.
    auto* b = static_cast<BallWork*>(MemCalloc(1, sizeof(BallWork), IkuraSource, 150));
    if (!b || !t->work) {
        if (b) MemFree(b, IkuraSource, 152);
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(b);
    t->display = BallDisplay;
    t->destructor = BallDestroy;
    b->offset = offset;
    b->index = static_cast<std::uint8_t>(index);
    t->work->scale = {1.0f, 1.0f, 1.0f};
    LastBoss2BallTable[index] = t;
    // One step at once puts the ball at its offset from the boss instead of leaving it where the
    // task was created. It needs the record and offset set above.
    BallExec(t);
    return t;
}

void SpawnFormation(Task* group) {
    GroupWork* g = Group(group);
    KwVector offsets[LB2BallSlots];
    const int n = LastBoss2Formation(g->count, offsets, LB2BallSlots);
    int made = 0;
    for (int k = 0; k < n; ++k) {
        if (!Spawn(group, offsets[k], k)) break;
        ++made;
    }
    // The count becomes the number really made, and a repeated volley builds its next formation
    // from it.
    g->count = g->left = static_cast<std::int16_t>(made);
}

} // namespace

int LastBoss2VolleyCount(int variant) { return variant == 0 ? 9 : variant == 1 ? 40 : 80; }

int LastBoss2Formation(int n, KwVector* out, int capacity) {
    if (n <= 0 || !out) return 0;
    n = std::min(n, capacity);
    // r rings of c places, with c rounded up so that all n fit. For 9 balls that is 3 by 3; for
    // 40, r is 6 and c is (4 + 5) / 6 + 6 = 7, giving 42 places of which the last two stay empty.
    const int r = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    const int c = (n - r * r + r - 1) / r + r;
    int k = 0;
    // With three rings the elevations are -0x2000, 0 and 0x2000, an eighth of a turn below and
    // above the level. A single ring lies level, which also avoids dividing by r - 1 = 0.
    for (int i = 0; i < r && k < n; ++i) {
        // Elevation from the ring, heading from the place in it.
        const auto elevation = static_cast<Angle>(-0x2000 + (r > 1 ? 0x4000 * i / (r - 1) : 0x2000));
        for (int j = 0; j < c && k < n; ++j) {
            const auto heading = static_cast<Angle>(0x10000 * j / c);
            const float ce = kwGetCosine(elevation);
            out[k++] = {FormationRadius * ce * kwGetCosine(heading), FormationRadius * kwGetSine(elevation),
                        FormationRadius * ce * kwGetSine(heading)};
        }
    }
    return k;
}

int LastBoss2FindBall(int start) {
    // At most one pass over the table: an empty table fires nothing.
    start = ((start % LB2BallSlots) + LB2BallSlots) % LB2BallSlots;
    for (int k = 0; k < LB2BallSlots; ++k) {
        const int slot = (start + k) % LB2BallSlots;
        if (LastBoss2BallTable[slot]) return slot;
    }
    return -1;
}

// A linear congruential step; the unsigned product wraps at 32 bits by design.
std::uint32_t LastBoss2GroupRandom(std::uint32_t* state) {
    *state = *state * 1103515245u + 12345u;
    return *state;
}

Task* LastBoss2IkuraCreate(Task* boss, int variant) {
    if (!boss) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, LastBoss2IkuraGroupExec, boss);
    if (!t) return nullptr;
    auto* g = static_cast<GroupWork*>(MemCalloc(1, sizeof(GroupWork), IkuraSource, 240));
    if (!g || !t->work) {
        if (g) MemFree(g, IkuraSource, 242);
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(g);
    t->destructor = GroupDestroy;
    t->name = "LastBoss2IkuraGroupExec";
    // The table is shared by all groups, so a new one starts by forgetting whatever balls an
    // earlier one left in it.
    for (Task*& slot : LastBoss2BallTable) slot = nullptr;
    g->count = static_cast<std::int16_t>(LastBoss2VolleyCount(variant));
    g->random = GameFrameCount;
    t->work->id = static_cast<std::uint8_t>(variant);
    return t;
}

// Polled by the owner: a missing group counts as done. Once mode 4 is reached, the call itself
// schedules the group's release, so the pointer should not be kept after a 1.
int LastBoss2IkuraDone(Task* group) {
    if (!group || !group->work) return 1;
    if (group->work->mode != 4) return 0;
    group->exec = TaskFree;
    return 1;
}

void LastBoss2IkuraGroupExec(Task* t) {
    TaskWork* w = t->work;
    GroupWork* g = Group(t);
    if (!w || !g || LB2Frozen() || LastBoss2GetRepelPause() == 1) return;
    if (LastBoss2HandingOver()) {
        t->exec = TaskFree;
        return;
    }
    // With this flag the group launches itself and repeats; without it, mode 1 holds the formation
    // until the mode is changed from outside.
    const bool keepFiring = (w->flags & 0x100) != 0;
    switch (w->mode) {
    case 0:
        SpawnFormation(t);
        if (keepFiring) w->timer = 60;
        w->mode = 1;
        break;
    case 1:
        if (keepFiring && --w->timer == 0) {
            w->timer = 30;
            w->mode = 2;
        }
        break;
    case 2:
        // Checked before the timer, so the volley ends as soon as its last flying ball is gone.
        if (!HasBallChild(t)) {
            if (keepFiring) {
                w->timer = 120;
                w->mode = 8;
            } else {
                w->mode = 4;
            }
            break;
        }
        if (w->timer > 0) {
            --w->timer;
            break;
        }
        for (int k = SendRandom(t, w->id == 0 ? 1 : 2, 2); k > 0; --k) {}
        for (Task* c = t->child; c; c = c->next) {
            BallWork* b = Ball(c);
            // Picks out balls sent but not yet flown. They start straight away from the boss at a
            // hundredth of their offset, 250 * 0.01 = 2.5 a frame. Steering then multiplies by
            // 0.95 and adds 0.3, which tends to 0.3 / 0.05 = 6 on a straight run.
            if (b && c->work && c->work->mode == 2 && b->age == 0 && b->velocity.x == 0.0f && b->velocity.z == 0.0f)
                b->velocity = {b->offset.x * 0.01f, b->offset.y * 0.01f, b->offset.z * 0.01f};
            if (c->next == t->child) break;
        }
        // The next 30 unfrozen steps count this down to 0, and the one after them fires.
        w->timer = 30;
        break;
    // Modes 5 to 7 clear the held balls without firing: two a step, two on each fifth frame, or
    // all at once. Balls already in flight are not touched, and only mode 7 waits for them.
    case 5:
        if (SendRandom(t, 2, 4) == 0) w->mode = 4;
        break;
    case 6:
        if (GameFrameCount % 5 == 0 && SendRandom(t, 2, 5) == 0) w->mode = 4;
        break;
    case 7:
        while (SendRandom(t, 1, 6) > 0) {}
        if (!HasBallChild(t)) w->mode = 4;
        break;
    case 8:
        if (w->timer > 0) --w->timer;
        // Back to mode 0, which spawns a fresh formation for the repeating volley.
        if (w->timer == 0) w->mode = 0;
        break;
    default: break;
    }
}
