// The floating rock: a boulder that bobs and tumbles in the wind. A treasure
// hunter's attack shatters it into eight fragments that drift in the wind and
// fade; a rock of an enemy group counts as a member, and breaking it defeats
// that member once. A rock whose fragments have faded is gone for good.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "src/Enemy/Enemy.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// One shard of the table below. The offset is measured from the centre of an unscaled rock and
// gets its size in Apply; area and volume matter just as a ratio, which RockBroken turns into wind
// lift.
struct RockFragment {
    KwVector offset;
    float area, volume;
};
// The order follows the shard models, since FragmentDraw draws entry k with model k + 1; entries
// and models must be reordered together.
constexpr RockFragment RockFragments[8] = {
    {{-13.0801f, 0.0f, -6.1572f}, 0.1369f, 0.0759795f}, {{9.7444f, -0.1597f, -10.2236f}, 0.1369f, 0.0759795f},
    {{-8.6358f, 0.0f, 10.2807f}, 0.1369f, 0.0759795f},  {{10.0639f, 0.0f, 7.9872f}, 0.1369f, 0.0759795f},
    {{0.0f, 0.0f, 0.0f}, 0.09f, 0.0405f},                {{0.0f, 6.0703f, -11.1821f}, 0.09f, 0.0405f},
    {{0.0f, 8.6262f, 11.0224f}, 0.04f, 0.012f},          {{10.2807f, 8.6262f, -0.6977f}, 0.04f, 0.012f}};

// Private state of one rock, zeroed on creation, held in the task's user data and freed by
// RockDestruct. The frag arrays mean nothing until RockBreak fills them, and spin is recomputed on
// each whole frame.
struct GorrackRockWork {
    KwVector spare[2];
    std::int32_t spin[3];
    KwVector rest;
    float tumble;
    std::uint32_t phase;
    KwVector fragPosition[8];
    std::int32_t fragAngles[8][3];
    KwVector fragVelocity[8];
    KwVector fragAccel[8];
    std::int32_t fragSpin[8][3];
    std::uint32_t previousValid;
    std::uint8_t pending;  // the requested mode, 0xFF none
    // Poses of the latest and the preceding frame. RockBreak subtracts one from the other to learn
    // how fast each shard was already moving.
    KwMatrix matrix, previousMatrix;
};

constexpr std::uint8_t RockNoPending = 0xFF;
GorrackRockWork* RockOf(const Task* task) { return static_cast<GorrackRockWork*>(task->userData.pointer); }
// The placement stores the size as tenths above 1: a scale.x of 0 gives 1.0 and 5 gives 1.5.
float RockSize(const TaskWork* w) { return 1.0f + w->scale.x / 10.0f; }

// Position and rotation only. The size stays out of the matrix, so users must apply RockSize
// themselves, as Apply does for points and GorrackDrawScaled for the model.
void RockMatrix(const TaskWork* w, KwMatrix* m) {
    *m = kwIdentityMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), m);
}

KwVector Apply(const KwMatrix& m, float s, const KwVector& offset) {
    const KwVector local = {offset.x * s, offset.y * s, offset.z * s};
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

// Releases the rock's own block first and clears the pointer, then lets the enemy code clean up,
// which concerns only rocks that were given enemy work through a group.
void RockDestruct(Task* task) {
    if (GorrackRockWork* r = RockOf(task)) MemFree(r, __FILE__, __LINE__);
    task->userData.pointer = nullptr;
    if (EnemyWorkOf(task)) EnemyDestructor(task);
}

// Turns the whole rock into eight moving shards. It reads both stored matrices and the current
// spin, so it must run before RockExec refreshes the matrices for this frame.
void RockBreak(Task* task, Task* hitter) {
    TaskWork* w = task->work;
    GorrackRockWork* r = RockOf(task);
    const float s = RockSize(w);
    const KwVector rp = {w->position.x, w->position.y, w->position.z};
    const int p = PlayerIndexOfTask(hitter);
    KwVector v = {};
    // The index is checked against the two player slots before use; with no usable hitter v stays
    // zero and the shards get no speed from the attack.
    if (p >= 0 && p < 2 && PlayerCharacterWorks[p] && hitter->work) {
        KwMatrix turn = kwIdentityMatrix();
        const TaskWork* hw = hitter->work;
        if (hw->rotation[2]) kwRotateMatrixZ(&turn, static_cast<Angle>(hw->rotation[2]));
        if (hw->rotation[0]) kwRotateMatrixX(&turn, static_cast<Angle>(hw->rotation[0]));
        if (hw->rotation[1]) kwRotateMatrixY(&turn, static_cast<Angle>(-hw->rotation[1]));
        // The player's speed is stored relative to its own facing, so it is turned by the hitter's
        // rotation into world axes before it is added to the shards.
        kwTransformPoint(&turn, &v, &PlayerCharacterWorks[p]->localVelocity, 1);
    }
    Angle a = 0;
    if (p >= 0 && p < 2 && PlayerTaskWorks[p]) {
        const TaskWork* pw = PlayerTaskWorks[p];
        // Heading from the rock to the player, with 65536 units to a full turn: a player straight
        // along +x gives 16384. It passes through a signed integer because a negative float must
        // not be converted straight to an unsigned angle.
        a = static_cast<Angle>(static_cast<std::int32_t>(std::atan2(pw->position.x - rp.x, pw->position.z - rp.z) *
                                                         65536.0f / 6.2831853f));
    }
    for (int i = 0; i < 8; ++i) {
        const float size = 8.0f * (1.0f + 0.25f * GorrackRandom()) * s;
        RockDustPuff(&rp, &v, 30.0f * s * (1.0f + 0.2f * GorrackRandom()), size);
    }
    // Common speed for all shards: nearly the hitter's full speed plus a shove of 0.25 away from
    // the player. With the player along +x the sine is 1, so x loses 0.25 and the shards fly
    // toward -x.
    const KwVector d = {0.975f * v.x - 0.25f * kwGetSine(a), 0.975f * v.y, 0.975f * v.z - 0.25f * kwGetCosine(a)};
    for (int k = 0; k < 8; ++k) {
        const KwVector c = Apply(r->matrix, s, RockFragments[k].offset);
        const KwVector q = Apply(r->previousMatrix, s, RockFragments[k].offset);
        r->fragPosition[k] = c;
        // Each axis adds an outward burst, the motion the shard had as part of the turning rock,
        // and d. A shard 10 units out that moved 1 unit in the last frame gets 0.75 + 0.9 = 1.65
        // before d and the random factor around 1.
        r->fragVelocity[k] = {((c.x - rp.x) * 0.075f + (c.x - q.x) * 0.9f + d.x) * (1.1f - 0.2f * GorrackRandom()),
                              ((c.y - rp.y) * 0.075f + (c.y - q.y) * 0.9f + d.y) * (1.1f - 0.2f * GorrackRandom()),
                              ((c.z - rp.z) * 0.075f + (c.z - q.z) * 0.9f + d.z) * (1.1f - 0.2f * GorrackRandom())};
        r->fragAccel[k] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            r->fragAngles[k][i] = w->rotation[i];
            // Shards spin faster than the rock did: 1.5 times a random factor near 1, so a spin of
            // 400 becomes about 480 to 720.
            r->fragSpin[k][i] = static_cast<std::int32_t>((1.2f - 0.4f * GorrackRandom()) * 1.5f * static_cast<float>(r->spin[i]));
        }
    }
}

// One frame of the unbroken rock: turn, bob, then look for a breaking hit. Collision is registered
// again at the end unless the rock broke in this frame.
void RockWhole(Task* task) {
    TaskWork* w = task->work;
    GorrackRockWork* r = RockOf(task);
    // The tumble: the product wraps as an unsigned 32-bit value.
    const std::uint32_t step = 16u * (r->phase + ClockFrameCount);
    // Taken through 64 bits: a negative or large product wraps instead of
    // overflowing the conversion.
    const auto product = static_cast<std::int64_t>(static_cast<double>(step) * r->tumble * 0.1);
    const auto angle = static_cast<std::uint32_t>(static_cast<std::uint64_t>(product));
    // The cosine swings f between 0.5 and 1.5, so the spin speeds up and slows down but never
    // reverses; the first axis runs from 192 to 576 units a frame.
    const float f = 1.0f + 0.5f * kwGetCosine(static_cast<Angle>(angle & 0xFFFFu));
    r->spin[0] = static_cast<std::int32_t>(384.0f * f);
    r->spin[1] = static_cast<std::int32_t>(32.0f * f);
    r->spin[2] = static_cast<std::int32_t>(64.0f * f);
    for (int i = 0; i < 3; ++i) w->rotation[i] += r->spin[i];
    float t = w->scale.z + 1.0f;
    // A placement scale.z of -1 would make t zero and with it the bob height, so a small value
    // replaces it before the bob helpers use it.
    if (t == 0.0f) t = 0.1f;
    const float h = 0.05f * (w->scale.y + 1.0f) * t;
    // The height is worked out from the saved rest height every frame instead of being added up,
    // so the bobbing cannot drift.
    w->position.y = r->rest.y + GorrackRockBob(h, t, GorrackRockBobStep(r->phase, ClockFrameCount, t));
    CollisionHit* hit = ColliWasHit(task) ? ColliFindPlayerHit(task) : nullptr;
    if (hit && hit->other && GorrackHunterAttackTouch(hit->other)) {
        SetStatus* status = task->setStatus;
        EnemyWork* e = EnemyWorkOf(task);
        // Defeated once: a rock back in range breaks again without it.
        if (e && (!status || status->state == 0)) EnemyDefeat(w, e);
        // Marks the placement as broken. The state outlives this task, and the test above reads it
        // when the rock is created again.
        if (status) status->state = 1;
        // The mode changes at the start of the next RockExec, so the rock is still drawn whole for
        // the rest of this frame, although the shards are already set up.
        r->pending = 1;
        // From here on id counts the frames since the break; RockBroken and both draw functions
        // depend on it starting at zero.
        w->id = 0;
        RockBreak(task, hit->other);
        SeRequest(7, task, 0, 0);
        SeSetVolume(task, -1, 127);
        const int p = PlayerIndexOfTask(hit->other);
        if (p >= 0 && p < 2) VibRequest(p, 0, 15, 6);
        return;
    }
    ColliRegister(task);
}

// Moves the shards by hand for the length of the fade. It registers no collision, so the shards
// cannot be hit.
void RockBroken(Task* task) {
    TaskWork* w = task->work;
    GorrackRockWork* r = RockOf(task);
    for (int k = 0; k < 8; ++k) {
        KwVector& v = r->fragVelocity[k];
        // Wind lift less weight. A large shard gets 0.06 * 0.1369 / 0.0759795 - 0.08, about 0.028,
        // and the smallest 0.06 * 0.04 / 0.012 - 0.08 = 0.12, so all of them are pushed upward,
        // the small ones hardest.
        r->fragAccel[k].y = 0.06f * RockFragments[k].area / RockFragments[k].volume - 0.08f;
        v = {(v.x + r->fragAccel[k].x) * 0.995f, (v.y + r->fragAccel[k].y) * 0.995f, (v.z + r->fragAccel[k].z) * 0.995f};
        r->fragPosition[k] = {r->fragPosition[k].x + v.x, r->fragPosition[k].y + v.y, r->fragPosition[k].z + v.z};
        for (int i = 0; i < 3; ++i) {
            // The cut to an integer slows small spins a little more than the factor says: 100
            // becomes 99.
            r->fragSpin[k][i] = static_cast<std::int32_t>(static_cast<float>(r->fragSpin[k][i]) * 0.995f);
            r->fragAngles[k][i] += r->fragSpin[k][i];
        }
    }
    // The count is tested before it is raised, so the rock is deleted on the call that finds 90
    // and id is 91 afterwards.
    if (w->id++ == 90) {
        // Gone for good: never placed again.
        ObjectDeletePermanent(task);
    }
}

void RockExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    GorrackRockWork* r = RockOf(task);
    if (!r) return;
    if (r->pending != RockNoPending) {
        w->mode = r->pending;
        r->pending = RockNoPending;
    }
    if (w->mode == 0) RockWhole(task);
    else RockBroken(task);
    // RockBroken may just have deleted the rock, in which case its pose and enemy position are no
    // longer updated.
    if (TaskIsDying(task)) return;
    // The old pose must be saved before the new one is built, otherwise the two would be equal and
    // shards would inherit no motion from the rock.
    r->previousMatrix = r->matrix;
    RockMatrix(w, &r->matrix);
    if (EnemyWork* e = EnemyWorkOf(task)) EnemyStorePosition(e, w);
}

void FragmentDraw(const GorrackRockWork* r, int k, float s, std::uint32_t tint) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), r->fragPosition[k].x, r->fragPosition[k].y, r->fragPosition[k].z);
    kwRotateMatrixZYX(static_cast<Angle>(r->fragAngles[k][2]), static_cast<Angle>(r->fragAngles[k][1]),
                      static_cast<Angle>(r->fragAngles[k][0]), nullptr);
    GorrackDrawScaledTint(GorrackModels().rock[k + 1].model(), tint, s);
    kwPopMatrixStack();
}

void RockDisp(Task* task) {
    const TaskWork* w = task->work;
    const GorrackRockWork* r = RockOf(task);
    if (!r) return;
    const float s = RockSize(w);
    kwSetTextureList(GorrackObjTexList());
    if (w->mode == 0) {
        kwPushMatrixStack();
        kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), &r->matrix);
        GorrackDrawScaled(GorrackModels().rock[0].model(), s);
        kwPopMatrixStack();
    } else if (w->id < 45) {
        // Shards are drawn solid for frames 0 to 44; from 45 on RockDispLate takes over, so the
        // two passes never draw them together.
        for (int k = 0; k < 8; ++k) FragmentDraw(r, k, s, 0xFFFFFFFFu);
    }
}

void RockDispLate(Task* task) {
    const TaskWork* w = task->work;
    const GorrackRockWork* r = RockOf(task);
    if (!r || w->mode != 1 || w->id < 45 || w->id > 90) return;
    // Fades from 1 at frame 45 through 0.5 at about frame 67 to 0 at frame 90.
    const float alpha = static_cast<float>(90 - w->id) / 45.0f;
    const KwGlowSaved saved = kwGlowStateEnter(0xA00u);
    kwSetTextureList(GorrackObjTexList());
    for (int k = 0; k < 8; ++k) FragmentDraw(r, k, RockSize(w), GorrackAlphaTint(alpha));
    kwGlowStateLeave(saved);
}

} // namespace

int GorrackRockBrokenFrames(const Task* task) { return task && task->work ? task->work->id : 0; }
int GorrackRockMode(const Task* task) { return task && task->work ? task->work->mode : 0; }

// Sets up a placed rock. On success the work block belongs to the task and RockDestruct frees it;
// if memory is short the task is dropped.
void ObjectGrRock(Task* task) {
    if (RockOf(task) && ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* r = static_cast<GorrackRockWork*>(MemCalloc(1, sizeof(GorrackRockWork), __FILE__, __LINE__));
    if (!r) {
        TaskMarkFree(task);
        return;
    }
    task->userData.pointer = r;
    task->exec = RockExec;
    task->display = RockDisp;
    task->displayLate = RockDispLate;
    task->destructor = RockDestruct;
    r->rest = {w->position.x, w->position.y, w->position.z};
    r->tumble = (0.9f + 0.2f * GorrackRandom()) * (w->scale.z + 1.0f);
    // A random start keeps neighbouring rocks from bobbing and tumbling in step.
    r->phase = static_cast<std::uint32_t>(GorrackRandom() * 65536.0f);
    RockMatrix(w, &r->matrix);
    // Equal matrices mean no motion yet, so a hit on the first frame reads no false speed from an
    // empty matrix.
    r->previousMatrix = r->matrix;
    r->previousValid = 1;
    // The hit sphere grows with the rock: radius 30 at size 1.0 and 45 at size 1.5.
    const CollisionShape shape = {0, ColliFormSphere, 0x77, 0x0C, 0, {0.0f, 0.0f, 0.0f}, 30.0f * RockSize(w), 0.0f, 0.0f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    // The low byte of the placement's y rotation doubles as the enemy group number; 0xFF means the
    // rock belongs to none and gets no enemy work.
    const std::uint8_t group = static_cast<std::uint8_t>(w->rotation[1] & 0xFF);
    w->timer = group;
    if (group != 0xFF) EnemyWorkInitGroup(task);
    w->mode = 0;
    r->pending = RockNoPending;
}
