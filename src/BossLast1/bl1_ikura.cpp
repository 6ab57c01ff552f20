// The ikura pods: the manager that scatters them in four rings around the
// arena, releases them a few at a time toward the player's side and pops or
// launches the rest once half are gone; the projectiles' smoke segments; the
// glows with their expanding rings; the boss's offset turn.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Pods still held by the manager, one per slot. BL1IkuraCreate fills a slot as its last step,
// BL1IkuraRelease empties it, and BL1IkuraManagerCreate clears the whole table, so it serves one
// manager at a time. A null entry means the pod was let go or was not made, not that its task has
// ended.
Task* BL1IkuraTable[BL1IkuraSlots];

namespace {

// The private generator: each draw reseeds the shared one from it, so the
// scatter repeats whatever else draws from the shared generator in between.
std::uint32_t BL1IkuraSeedValue = 1;

// The multiply and add wrap at 32 bits. Each call leaves the shared generator reseeded, so whoever
// draws from it next is affected too.
float BL1IkuraRandom() {
    BL1IkuraSeedValue = BL1IkuraSeedValue * 1103515245u + 12345u;
    GameRandSeed(BL1IkuraSeedValue);
    return static_cast<float>(GameRand()) / 32768.0f;
}

// The radius limits, the height and the share of the pods for one ring.
struct BL1RingRow {
    float minimum, maximum, height, share;
};
constexpr BL1RingRow BL1Rings[2][4] = {
    {{150, 220, 30, 0.2f}, {150, 220, 80, 0.3f}, {95, 180, 130, 0.3f}, {45, 130, 175, 0.1f}},
    {{215, 220, 30, 0.2f}, {165, 200, 80, 0.3f}, {115, 150, 130, 0.3f}, {85, 100, 170, 0.1f}},
};

// Exclusive upper bounds of the eight sectors, which are not equally wide; 0x10000 would be a full
// turn.
constexpr std::uint32_t BL1SectorBounds[8] = {0x2C00, 0x4000, 0x5400, 0x7FFF, 0xAC00, 0xC000, 0xD400, 0xFFFF};

// The pod shape: one sphere, collision kind 3.
const CollisionShape BL1PodShape = {0, ColliFormSphere, 0x71, 0x21, 0x8400, {0.0f, 0.0f, 0.0f}, 6.0f, 0, 0, 0, 0, 0, 0};

BL1IkuraManagerWork* BL1Manager(Task* task) { return BL1Record<BL1IkuraManagerWork>(task); }

// The slot is emptied before the pod gets its new state, so a released pod cannot be drawn a
// second time. The pod itself goes on running as a child of the manager.
void BL1IkuraRelease(int slot, std::uint8_t podState) {
    Task* pod = BL1IkuraTable[slot];
    BL1IkuraTable[slot] = nullptr;
    if (pod && pod->work) pod->work->mode = podState;
}

// Starts at a random slot and walks round to the first one still filled. With a count of 80 and a
// draw of 0.5 the walk starts at 40; if 40 and 41 are empty it returns 42. An empty table gives
// -1.
int BL1IkuraRandomSlot(int count) {
    const int start = static_cast<int>(BL1IkuraRandom() * static_cast<float>(count));
    for (int i = 0; i < count; ++i) {
        const int s = (start + i) % count;
        if (BL1IkuraTable[s]) return s;
    }
    return -1;
}

// Up to two random pods take the pod state and leave the table; with none
// left the manager is done.
void BL1IkuraTakeTwo(TaskWork* w, const BL1IkuraManagerWork* m, std::uint8_t podState) {
    for (int i = 0; i < 2; ++i) {
        const int s = BL1IkuraRandomSlot(m->count);
        if (s < 0) {
            // Mode 4 is the state BL1IkuraManagerDone waits for. If exactly two pods were left,
            // both go now and only the next call comes here.
            w->mode = 4;
            return;
        }
        BL1IkuraRelease(s, podState);
    }
}

// Each ring is laid in four fans: two open to either side of the line behind the base heading, two
// to either side of the heading itself. Slots are handed out in the order the pods are made,
// without gaps from 0.
void BL1IkuraScatter(Task* task, BL1IkuraManagerWork* m) {
    const int n = m->count;
    const BL1RingRow* rings = BL1Rings[m->kind ? 1 : 0];
    int perRing[4];
    // The outer figures come from the shares and the two middle rings halve the rest: for 80 pods
    // that is 16, 28, 28 and 8.
    perRing[0] = static_cast<int>(static_cast<float>(n) * rings[0].share);
    perRing[3] = static_cast<int>(static_cast<float>(n) * rings[3].share);
    perRing[1] = perRing[2] = (n - perRing[0] - perRing[3]) / 2;
    // The width of one fan: 0x2800 is 56.25 degrees, 0x3C00 about 84.4. Two fans meet at each
    // line, so the scatter covers twice this on each side.
    const std::int32_t spread = m->kind ? 0x3C00 : 0x2800;
    const std::uint32_t baseAngle = LastBoss1GetPointHeading();
    int made = 0;
    for (int ring = 0; ring < 4 && made < n; ++ring) {
        const BL1RingRow& row = rings[ring];
        for (int quarter = 0; quarter < 4 && made < n; ++quarter) {
            // The remainder goes to the first quarters, one each: 19 pods give 5, 5, 5 and 4.
            const int pods = perRing[ring] / 4 + (quarter < perRing[ring] % 4 ? 1 : 0);
            // A ring with fewer pods than quarters leaves some empty: nothing
            // to share there (and no step to divide by).
            if (pods == 0) continue;
            const std::int32_t base = static_cast<std::int32_t>(baseAngle) + (quarter < 2 ? 0x8000 : 0);
            std::int32_t step = spread / pods;
            if (quarter == 1 || quarter == 3) step = -step;
            // The half step keeps the two fans of a pair from both putting a pod on the line they
            // share: one starts half a step to one side, the other half a step to the other. With
            // 7 pods over 0x2800 the step is 1462 and the first pod stands 731 off the line.
            std::int32_t angle = base + step / 2;
            for (int p = 0; p < pods && made < n; ++p, angle += step) {
                const float radius = row.minimum + BL1IkuraRandom() * (row.maximum - row.minimum);
                const float c = kwGetCosine(angle), s = kwGetSine(angle);
                KwVector at = {c * radius, row.height, -s * radius};
                for (int o = 0; o < m->obstacleCount && m->obstacles; ++o) {
                    const BL1FollowRow& ob = m->obstacles[o];
                    const KwVector d = EffSub(at, ob.result);
                    const float distance = EffLength(d);
                    // A pod inside an obstacle's radius moves outward by the depth of the overlap,
                    // so at distance 20 from an obstacle of radius 30 it moves 10. It moves along
                    // its own ray, so its angle, and the sector worked out from it below, still
                    // hold. Later obstacles are tested against the moved position.
                    if (distance < ob.radius) {
                        at.x += c * (ob.radius - distance);
                        at.z += -s * (ob.radius - distance);
                    }
                }
                // The angle may have run below 0 or past a full turn, so it is cut to 16 bits
                // before the sector lookup. A pod that cannot be made ends the scatter; those
                // already made stay.
                if (!BL1IkuraCreate(task, &at, BL1IkuraSector(static_cast<std::uint32_t>(angle) & 0xFFFFu), made))
                    return;
                ++made;
            }
        }
    }
}

// The pod's angle as seen from the arena centre, as the scatter measures it.
std::uint32_t BL1PointAngle(const KwVector& p) {
    const double x = p.x - BL1ArenaCentre.x, z = p.z - BL1ArenaCentre.z;
    // Negative z is used because the scatter places pods at -s * radius. The mask turns a negative
    // angle into its positive equal, so -0x4000 becomes 0xC000.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::atan2(-z, x) * 65536.0 / 6.283185307179586)) &
           0xFFFFu;
}

// Releases one pod for kind 0 and two for the other kind. Kind 0 prefers a pod in the player's
// sector or one next to it, and falls back to any pod still held; the other kind takes whichever
// filled slot comes first after a random start.
void BL1IkuraPick(BL1IkuraManagerWork* m, const KwVector& player) {
    const int n = m->count;
    const int sector = BL1IkuraSector(BL1PointAngle(player));
    const auto inSectors = [&](Task* pod) {
        if (m->kind) return true;
        const BL1PodWork* p = BL1Record<BL1PodWork>(pod);
        if (!p) return false;
        // Adding 8 before the remainder keeps the difference from going negative across the wrap:
        // pod sector 7 against player sector 0 gives 7, and 0 against 7 gives 1, both neighbours.
        const int d = (p->sector - sector + 8) % 8;
        return d == 0 || d == 1 || d == 7;
    };
    const int want = m->kind ? 2 : 1;
    int released = 0;
    int start = static_cast<int>(BL1IkuraRandom() * static_cast<float>(n));
    while (released < want) {
        int last = -1, hit = -1;
        for (int i = 0; i < n; ++i) {
            const int s = (start + i) % n;
            if (!BL1IkuraTable[s]) continue;
            last = s;
            if (inSectors(BL1IkuraTable[s])) {
                hit = s;
                break;
            }
        }
        // No pod stood near the player, so the last filled slot passed on the way round is taken
        // instead.
        if (hit < 0) hit = last;
        if (hit < 0) return;
        BL1IkuraRelease(hit, 2);
        // Only releases made here lower the count. The manager compares it with half of the pods
        // to decide when to let go of the rest.
        --m->remaining;
        ++released;
        start = static_cast<int>(BL1IkuraRandom() * static_cast<float>(n));
    }
}

// Mode 0 scatters and goes to 1, which idles until the mode is set from outside this function.
// Mode 2 releases pods on a timer until half are gone, then goes to 6 (kind 0) or 7. Modes 5, 6
// and 7 empty the table in their different ways and end in 4, where nothing more happens here.
void BL1IkuraManagerExec(Task* task) {
    TaskWork* w = task->work;
    BL1IkuraManagerWork* m = BL1Manager(task);
    if (!w || !m || BL1Frozen()) return;
    switch (w->mode) {
    case 0:
        BL1IkuraScatter(task, m);
        w->mode = 1;
        break;
    case 2: {
        // While held, the release timer stands still as well.
        if (BL1HoldWord == 1) return;
        // With 80 pods this runs until 40 remain; with 55, taken in pairs, until 27 remain after
        // 14 picks.
        if (m->remaining > m->count / 2) {
            const TaskWork* player = PlayerTaskWorks[0];
            bool near = false;
            if (m->kind && player) {
                const KwVector* target = BL1BossWorkOf(BL1BossTask) && BL1BossWorkOf(BL1BossTask)->targetPart
                                             ? BL1BossWorkOf(BL1BossTask)->targetPart
                                             : &BL1ArenaCentre;
                const float dx = player->position.x - target->x, dz = player->position.z - target->z;
                // Measured on the ground plane only. While the player is within 80 of the target,
                // no pod is released and the timer does not run down.
                near = dx * dx + dz * dz < 80.0f * 80.0f;
            }
            if (!near) {
                if (w->timer == 0) {
                    // Without a player the arena centre stands in, which gives angle 0 and so
                    // sector 0.
                    const KwVector at = player ? KwVector{player->position.x, player->position.y, player->position.z}
                                               : BL1ArenaCentre;
                    BL1IkuraPick(m, at);
                    // Sixty turns of counting down plus the turn that releases make 61 turns
                    // between picks.
                    w->timer = 60;
                } else {
                    --w->timer;
                }
            }
            // Rises by 4 a turn and stops at 64, so going from 0 to the top takes 16 turns.
            if (m->kind) m->ramp = m->ramp + 4 > 64 ? 64 : m->ramp + 4;
        }
        // Tested again rather than as an else, so the change of mode comes in the same turn as the
        // pick that reaches half.
        if (m->remaining <= m->count / 2) {
            if (!m->kind) {
                w->mode = 6;
            } else {
                w->mode = 7;
                if (BL1Liquid && BL1Liquid->work) {
                    BL1Liquid->work->timer = 20;
                    BL1Liquid->work->mode = 3;
                }
                VibRequest(0, 30, 5, 2);
            }
            // Both must be zero for the next mode: mode 6 then lets its first pair go at once, and
            // mode 7 takes subMode 0 as its cue to release.
            w->timer = 0;
            w->subMode = 0;
        }
        break;
    }
    case 5:
        // Two pods every turn, with no wait between the pairs.
        BL1IkuraTakeTwo(w, m, 4);
        break;
    case 6:
        if (w->timer > 0) {
            --w->timer;
            break;
        }
        // Four turns of waiting follow each pair, so pairs go every fifth turn. Forty pods take 20
        // pairs, and one more draw finds the table empty and ends the mode.
        w->timer = 4;
        BL1IkuraTakeTwo(w, m, 5);
        break;
    case 7:
        if (w->subMode == 0) {
            // All the remaining pods go in a single turn. Mode 7 then waits until the manager has
            // no child task left, whereas modes 5 and 6 end as soon as the table is empty.
            for (int s = 0; s < BL1IkuraSlots; ++s)
                if (BL1IkuraTable[s]) BL1IkuraRelease(s, 6);
            w->subMode = 1;
        } else if (!task->child) {
            w->mode = 4;
        }
        break;
    default:
        break;
    }
}

void BL1IkuraManagerDestruct(Task* task) {
    // The boss's link is dropped only if it still names this manager, so the link to a later one
    // survives.
    if (BL1BossWork* boss = BL1BossWorkOf(BL1BossTask))
        if (boss->spawnTask == task) boss->spawnTask = nullptr;
    SeStopByOwner(task);
}

// ---- Smoke segments ----

struct BL1SmokeView {
    float length;
};

// The segment starts at its position, is turned along its direction and stretched in z by scale.x,
// which holds its length. The early return comes before the fog is switched off, so each switch
// off is matched by one on.
void BL1IkuraSmokeDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    // Additive while drawing (blend field 0x84000000), the usual one after.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwScaleCurrentMatrix(1.2f, 1.2f, w->scale.x);
    KwColorVertex strip[8];
    // The strip's two colours are one turn of age apart, so the smoke shades along its length.
    BL1PrismStrip(BL1SmokeColour(w->timer), BL1SmokeColour(w->timer + 1), strip);
    kwBeginColoredPolygons(1);
    kwDrawColoredStrip(strip, 8);
    // The second prism, a quarter turn about the segment's axis.
    kwRotateMatrixZ(m, 0x4000);
    kwDrawColoredStrip(strip, 8);
    kwPopMatrixStack();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}

// ---- Glows ----

struct BL1GlowRow {
    // Life and period count turns. The ring's start, maximum and growth are sizes, while the two
    // fades are taken from colour values each turn.
    std::uint16_t life, period;
    std::uint32_t rings;
    float ringStart, ringMax, ringGrowth, ringFade, glowFade;
};
// In row 0 a ring grows from 0.25 to 0.65 in 8 turns, then fades from 1 to 0.04 in 16.
constexpr BL1GlowRow BL1GlowTable[2] = {{30, 10, 1, 0.25f, 0.625f, 0.05f, 0.06f, 0.0f},
                                        {60, 6, 2, 0.1f, 0.42f, 0.02f, 0.1f, 0.008f}};


void BL1GlowExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || BL1Frozen()) return;
    const BL1GlowRow& row = BL1GlowTable[w->id & 1];
    if (const KwVector* f = BL1Followed(task)) w->position = {f->x, f->y, f->z};
    w->scale.x -= row.glowFade;
    if (w->timer > 0) --w->timer;
    // Row 1 takes off 0.008 a turn, about 0.48 over its 60 turns, so there the timer ends the glow
    // well before the -1 limit.
    if (w->scale.x <= -1.0f || w->timer == 0) TaskMarkFree(task);
}

void BL1GlowDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    const BL1GlowRow& row = BL1GlowTable[w->id & 1];
    // Blinks with the time left: for period 10 the remainders 0 to 5 are drawn and 6 to 9 are not.
    // It returns before any draw state is touched.
    if (w->timer % row.period > row.period / 2) return;
    if (!kwPushMatrixStack()) return;
    LightSelect(9);
    const KwGlowSaved saved = kwGlowStateEnter(0xb00);
    SaveDrawControlFlags();
    SetDrawControlFlags(0x20);
    SetConstantMaterialColor(w->scale.x, w->scale.x, w->scale.x, w->scale.x);
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwResetChunkDrawState();
    kwDrawChunkModelLists(BL1GlowModel());
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreDrawControlFlags();
    kwGlowStateLeave(saved);
    LightSelect(0);
    kwPopMatrixStack();
}

// A ring first grows to its maximum, then fades, then makes its successor and frees itself. Here
// timer holds the number of rings left, this one included, not a time.
void BL1GlowRingExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || BL1Frozen()) return;
    const BL1GlowRow& row = BL1GlowTable[w->id & 1];
    if (w->scale.x < row.ringMax) {
        w->scale.x += row.ringGrowth;
    } else {
        w->scale.y -= row.ringFade;
        if (w->scale.y < 0.05f) {
            // At 0 rings left BL1GlowRingCreate makes nothing, and that ends the chain. The
            // successor hangs on the glow, not on this ring, which is about to go.
            BL1GlowRingCreate(task->parent, BL1Followed(task), w->timer - 1, w->id);
            TaskMarkFree(task);
        }
    }
    if (const KwVector* f = BL1Followed(task)) w->position = {f->x, f->y, f->z};
}

void BL1GlowRingDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    const KwAngles view = EffCameraAngles();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The camera's own angles turn the ring to face the viewer. A scale of 0.25 gives a size of
    // 10.
    kwRotateMatrixY(m, view.y);
    kwRotateMatrixX(m, view.x);
    const float size = w->scale.x * 40.0f;
    kwScaleCurrentMatrix(size, size, size);
    const KwGlowSaved saved = kwGlowStateEnter(0xb00);
    SaveDrawControlFlags();
    SetDrawControlFlags(0x10);
    SetConstantMaterialColor(w->scale.y, 1.0f, 1.0f, 1.0f);
    kwResetChunkDrawState();
    kwDrawChunkModelLists(BL1RingModel());
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreDrawControlFlags();
    kwGlowStateLeave(saved);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

// Set before the scatter, the same seed gives the same draws. Each pod takes two of them, one for
// its radius and one for its spin, so an added draw would shift the layout.
void BL1IkuraSeed(std::uint32_t seed) { BL1IkuraSeedValue = seed; }

// The first bound above the angle names the sector: 0x2BFF is in sector 0, 0x2C00 in sector 1. The
// angle 0xFFFF lies below none of them and falls to 7.
int BL1IkuraSector(std::uint32_t angle) {
    for (int i = 0; i < 8; ++i)
        if (angle < BL1SectorBounds[i]) return i;
    return 7;
}

// Only sets up the record; the pods appear when the manager first runs. The obstacle rows are kept
// by pointer, so they must still be there then.
Task* BL1IkuraManagerCreate(Task* parent, int kind, int obstacleCount, const BL1FollowRow* obstacles) {
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1IkuraManagerExec, parent);
    if (!task) return nullptr;
    task->name = "BL1IkuraManager";
    auto* m = static_cast<BL1IkuraManagerWork*>(BL1RecordAlloc(task, sizeof(BL1IkuraManagerWork), BL1IkuraSource, 1613));
    if (!m) return nullptr;
    task->destructor = BL1IkuraManagerDestruct;
    m->count = static_cast<std::int16_t>(kind ? 55 : 80);
    m->remaining = m->count;
    if (obstacleCount > 0 && obstacles) {
        m->obstacleCount = static_cast<std::int16_t>(obstacleCount);
        m->obstacles = obstacles;
    }
    m->kind = static_cast<std::uint32_t>(kind);
    // Pods an earlier manager still had in the table are forgotten here.
    std::memset(BL1IkuraTable, 0, sizeof(BL1IkuraTable));
    return task;
}

// In mode 1 the manager gets no obstacles and the boss is put on attack 7; otherwise the mode word
// is passed on as the kind, with the obstacles, and the attack is 6.
Task* BL1IkuraSpawn(Task* parent) {
    Task* manager;
    if (BL1ModeWord != 1) {
        manager = BL1IkuraManagerCreate(parent, BL1ModeWord, BL1ObstacleCount, BL1Obstacles);
        LastBoss1ForceAttack(6);
    } else {
        manager = BL1IkuraManagerCreate(parent, 1, 0, nullptr);
        LastBoss1ForceAttack(7);
    }
    if (BL1BossWork* boss = BL1BossWorkOf(BL1BossTask))
        if (manager) boss->spawnTask = manager;
    return manager;
}

// Polled until it returns 1, which a null manager gives at once. It also frees the manager, so the
// caller must not use the pointer after that.
int BL1IkuraManagerDone(Task* manager) {
    if (!manager) return 1;
    if (!manager->work || manager->work->mode != 4) return 0;
    const BL1IkuraManagerWork* m = BL1Manager(manager);
    // Read before TaskFree, since the record belongs to the task.
    const bool second = m && m->kind;
    TaskFree(manager);
    if (second && BL1Liquid && BL1Liquid->work) BL1Liquid->work->mode = 2;
    return 1;
}

Task* BL1IkuraCreate(Task* manager, const KwVector* position, int sector, int slot) {
    if (!manager || !position || slot < 0 || slot >= BL1IkuraSlots) return nullptr;
    Task* pod = TaskCreateChild(TaskWithWork, BL1EnergyEggExec, manager);
    if (!pod) return nullptr;
    pod->name = "BL1Pod";
    auto* p = static_cast<BL1PodWork*>(BL1RecordAlloc(pod, sizeof(BL1PodWork), BL1IkuraSource, 867));
    if (!p) return nullptr;
    const BL1IkuraManagerWork* m = BL1Manager(manager);
    p->sector = static_cast<std::uint8_t>(sector);
    p->slot = static_cast<std::uint8_t>(slot);
    p->spin = 256 + static_cast<std::int32_t>(BL1IkuraRandom() * 256.0f);
    p->kind = m ? m->kind : 0;
    p->height = position->y;
    for (float& s : p->scale) s = 1.0f;
    // The pod starts at -10; the height the ring gave it is kept in its record.
    pod->work->position = {position->x, -10.0f, position->z};
    pod->work->scale = {1.0f, 1.0f, 1.0f};
    if (!ColliInit(pod, &BL1PodShape, 1, 3)) {
        TaskFree(pod);
        return nullptr;
    }
    pod->display = BL1EnergyEggDisplay;
    pod->destructor = BL1EnergyEggDestroy;
    BL1IkuraTable[slot] = pod;
    return pod;
}

void BL1OffsetTurnY(Task* object, KwVector* offset) {
    if (!object || !offset) return;
    const Task* parent = object->parent;
    const Angle a = parent && parent->work ? parent->work->rotation[1] : 0;
    const float c = kwGetCosine(a), s = kwGetSine(a);
    offset->x = c * offset->x + s * offset->z;
    offset->z = c * offset->z - s * offset->x;
}

// The alpha is full at age 0, 0xE0 up to age 6, then drops 0x10 a turn: 0xD0 at 7, 0x10 at 19. The
// cut at 20 keeps later ages from going negative and wrapping round to a strong alpha.
std::uint32_t BL1SmokeColour(int age) {
    if (age <= 0) return 0xFF330011u;
    if (age <= 6) return 0xE0330011u;
    if (age >= 20) return 0;
    return static_cast<std::uint32_t>(0xE0 - 0x10 * (age - 6)) << 24 | 0x330011u;
}

void BL1IkuraSmokeExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || BL1Frozen()) return;
    ++w->timer;
    // Ends at 20, the age at which BL1SmokeColour reaches zero.
    if (w->timer > 19) TaskMarkFree(task);
}

// Both ends are copied into the task as a start, two angles and a length, so the caller's vectors
// need not last. Without a parent the segment becomes a task of its own.
Task* BL1IkuraSmokeCreate(Task* parent, const KwVector* from, const KwVector* to) {
    if (!from || !to) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork, BL1IkuraSmokeExec, parent)
                        : TaskCreateWithWork(3, "BL1IkuraSmokeExec", BL1IkuraSmokeExec, TaskWithWork);
    if (!task) return nullptr;
    const KwVector d = EffSub(*to, *from);
    KwAngles angles = {0, 0, 0};
    DirectionToAngles(&d, &angles);
    TaskWork* w = task->work;
    w->position = {from->x, from->y, from->z};
    w->rotation[0] = angles.x;
    w->rotation[1] = angles.y;
    w->scale.x = EffLength(d);
    task->display = BL1IkuraSmokeDisp;
    task->destructor = EmptyFunc;
    return task;
}

// The followed pointer itself is kept, here and in the rings, so its target must outlive them;
// with null the glow keeps the position it has.
Task* BL1GlowCreate(Task* parent, int type, const KwVector* followed) {
    // The type picks a table row: only the two rows there are.
    if (!parent || type < 0 || type > 1) {
        if (type < 0 || type > 1) RuntimeDiagnostic("BL1GlowCreate: glow type %d is not 0 or 1", type);
        return nullptr;
    }
    Task* task = TaskCreateChild(TaskWithWork, BL1GlowExec, parent);
    if (!task) return nullptr;
    const BL1GlowRow& row = BL1GlowTable[type];
    TaskWork* w = task->work;
    w->id = static_cast<std::uint8_t>(type);
    if (followed) w->position = {followed->x, followed->y, followed->z};
    w->timer = row.life;
    // Used as a colour value by the display, not as a size; it starts at 0 and only goes down.
    w->scale.x = 0.0f;
    task->userData.pointer = const_cast<KwVector*>(followed);
    task->displayLate = BL1GlowDisp;
    task->destructor = EmptyFunc;
    BL1GlowRingCreate(task, followed, static_cast<int>(row.rings), type);
    return task;
}

// With fewer than one ring left it returns null, which is how a chain of rings stops.
Task* BL1GlowRingCreate(Task* parent, const KwVector* followed, int ringsLeft, int type) {
    if (!parent || ringsLeft < 1 || type < 0 || type > 1) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1GlowRingExec, parent);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->id = static_cast<std::uint8_t>(type);
    w->timer = static_cast<std::uint16_t>(ringsLeft);
    w->scale.x = BL1GlowTable[type].ringStart;
    w->scale.y = 1.0f;
    if (followed) w->position = {followed->x, followed->y, followed->z};
    task->userData.pointer = const_cast<KwVector*>(followed);
    task->displayLate = BL1GlowRingDisp;
    task->destructor = EmptyFunc;
    return task;
}
