// The collapsing cliff (GAKE): six solid pieces of a cliff path. When a player
// comes near, the pieces shake one after another, throw up dust, rumble, and
// sink away under the players with falling earth until each rests at its own
// depth. The parent watches the trigger and rumbles the pads; one child task
// carries each piece as moving land.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/misc/Misc.h"
#include "src/land/LandBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GakeRange = 25000010.0f;

// One table per case of GakeTableFor, one row per piece: starting drop, final drop, terminal speed
// and delay in frames. In the first table piece 0 starts at once and sinks 1980 units, while piece
// 5 waits 144 frames and sinks 340.
const GakeFallRow FallTables[3][6] = {
    {{0, -1980, -1.3f, 0}, {0, -1810, -1.25f, 0}, {0, -1620, -1.12f, 0}, {0, -1270, -1.1f, 16}, {0, -400, -1.2f, 48},
     {0, -340, -1.01f, 144}},
    {{0, -1980, -1.75f, 0}, {0, -1810, -1.15f, 22}, {0, -1620, -1.08f, 48}, {0, -1270, -1.0f, 64}, {0, -400, -1.1f, 128},
     {0, -340, -0.91f, 176}},
    {{0, -400, -0.45f, 0}, {0, -370, -0.3f, 52}, {0, -330, -0.27f, 64}, {0, -300, -0.24f, 128}, {0, -260, -0.28f, 352},
     {0, -180, -0.24f, 400}},
};

using tolvery::Rand;
using tolvery::DegAngle;

// A nonzero latch keeps the cliff moving through a freeze.
bool CliffRuns(const GakeBlock* b) { return b->latch != 0 || !FrozenPlayersMask; }

Task* GakeCliff(const Task* piece) { return piece->parent; }

int GakePieceOf(const Task* piece) { return piece->work->id; }

// The piece's frame: the cliff's place lowered by the piece's drop and shake, turned by the cliff's heading.
KwMatrix GakePieceFrame(const TaskWork* w, float drop, float shake) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y + drop + shake, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    return m;
}

const KwObject* GakeTemplate(int piece) { return TolveryLand(TqLandGake0 + piece); }

// Draws at the cliff's place with the same drop and shake as GakePieceFrame, so the picture stays
// on the land the players stand on.
void GakePieceDisplay(Task* task) {
    Task* cliff = GakeCliff(task);
    const GakeBlock* b = cliff ? GakeBlockOf(cliff) : nullptr;
    if (!b) return;
    const int i = GakePieceOf(task);
    const GakePieceState& s = b->pieces[i];
    const TaskWork* w = task->work;
    const KwObject* t = GakeTemplate(i);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + s.drop + s.shake, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, t->position.x, t->position.y, t->position.z);
    EpDrawModel(TolveryModel(TqGake0 + i));
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

// Needs the parent's block to take the node out of the land, so the block has to outlive the
// pieces.
void GakePieceFree(Task* task) {
    Task* cliff = GakeCliff(task);
    if (GakeBlock* b = cliff ? GakeBlockOf(cliff) : nullptr) DynamicLandRemove(task, &b->nodes[GakePieceOf(task)]);
}

void GakePieceExec(Task* task) {
    Task* cliff = GakeCliff(task);
    GakeBlock* b = cliff ? GakeBlockOf(cliff) : nullptr;
    if (!b) return;
    TaskWork* w = task->work;
    const int i = GakePieceOf(task);
    const GakeFallRow& row = GakeFallTable(GakeTableFor(cliff->work))[i];
    GakePieceState& s = b->pieces[i];
    const bool runs = CliffRuns(b);
    enum { None, Shake, Fall } kind = None;
    const KwObject* t = GakeTemplate(i);
    KwVector point = {};
    {
        // The sound's place, 500 units above the piece's origin, is worked out from the drop
        // before this frame's step.
        const KwMatrix m = GakePieceFrame(w, s.drop, s.shake);
        kwTransformPoint(&m, &point, &t->position, 0);
        point.y += 500.0f;
    }
    // The cliff's timer stays at 0 until a player triggers it, so even a piece with delay 0 waits
    // for that.
    if (runs && cliff->work->timer > row.delay) {
        ++s.count;
        // The piece spends its first 90 frames shaking in place and only then begins to sink.
        if (s.count <= 90) {
            const float a = static_cast<float>(s.count) / 90.0f * 1.5f;
            s.shake = GakeShake(s.count);
            (void)a;
            if (s.count == 2) SeRequestAt(5, &point.x, task, 0, 0);
            kind = Shake;
        } else {
            s.drop += s.speed;
            // Drops are negative, so greater than finalDrop means still above the resting depth.
            if (s.drop > row.finalDrop) {
                SeRequestAtTimed(8, &point.x, task, 1, 30, 30);
                kind = Fall;
            } else {
                s.drop = row.finalDrop;
                // Each piece at rest sets its own bit, piece 2 adding 4; all six together make the
                // 63 that GakeExec looks for.
                cliff->work->subMode |= static_cast<std::uint8_t>(1u << i);
            }
            // Speeds are negative, so max is what limits the fall. Each frame adds 0.3 percent of
            // the terminal speed: for -1.3 that is -0.0039, and the limit is reached after about
            // 334 frames.
            s.speed = std::max(row.terminalSpeed, s.speed + row.terminalSpeed * 0.003f);
            // A slight tremble of at most 0.18 units while sinking, one cycle every 7.5 frames.
            s.shake = 0.18f * kwGetSine(DegAngle(48.0f * static_cast<float>(s.count - 90)));
        }
    }
    KwObject& node = b->nodes[i];
    const KwMatrix m = GakePieceFrame(w, s.drop, s.shake);
    KwVector at = {};
    kwTransformPoint(&m, &at, &t->position, 0);
    // This frame's height change, negative while sinking. It has to be taken before the node's
    // position is overwritten, and it goes into the carry records so that players move with the
    // land.
    const float rise = at.y - node.position.y;
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.displacement = {0.0f, rise, 0.0f};
    node.position = at;
    if (runs && kind != None) {
        int count = 0;
        const float* v = TolveryGakeVertices(i, &count);
        for (int k = 0; k < count; ++k) {
            // Only vertices at least 500 units up in the model give off dust and earth.
            if (v[3 * k + 1] < 500.0f) continue;
            KwMatrix vm = kwIdentityMatrix();
            kwTranslateMatrix(&vm, node.position.x, node.position.y, node.position.z);
            kwRotateMatrixY(&vm, node.angles[1]);
            const KwVector local = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
            KwVector p = {};
            kwTransformPoint(&vm, &p, &local, 0);
            p.y -= 10.0f;
            if (kind == Shake) {
                // Shaking gives one puff per upper vertex, on its first frame only.
                if (s.count != 1) continue;
                const KwVector vel = {0.1f * Rand(), 0.1f * Rand() + 0.02f + rise, 0.1f * Rand()};
                DustPtclCreate(&p, &vel, 18.0f + 3.0f * Rand());
            } else if (Rand() < 0.01f) {
                const KwVector vel = {0.01f * Rand(), 0.01f * Rand() + rise, 0.01f * Rand()};
                DustPtclCreate(&p, &vel, 6.0f + 0.4f * Rand());
            } else {
                const float r = Rand();
                if (r < 0.06f) {
                    const KwVector vel = {(r - 0.5f) * 1.5f, rise, (r - 0.5f) * 1.5f};
                    TsuchiPtclCreate(&p, &vel, 1.5f + 2.0f * r);
                }
            }
        }
    }
    const float radius = LandNodeRadius(node);
    const auto* model = static_cast<const KwBasicModel*>(node.model);
    KwMatrix nm = kwIdentityMatrix();
    kwTranslateMatrix(&nm, node.position.x, node.position.y, node.position.z);
    kwRotateMatrixY(&nm, node.angles[1]);
    KwVector centre = {};
    kwTransformPoint(&nm, &centre, &model->centre, 0);
    // Checked every frame, frozen or not, against the moved node: the flag is on while a player is
    // within 32 units of its bounding sphere.
    if (PlayerInSphere(&centre, radius + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

// First run of a piece. It relies on GAKE having stored the piece number in id after creating the
// child, and frees itself if the cliff has no block.
void GakePieceInit(Task* task) {
    Task* cliff = GakeCliff(task);
    GakeBlock* b = cliff ? GakeBlockOf(cliff) : nullptr;
    if (!b) {
        task->exec = TaskFree;
        return;
    }
    TaskWork* w = task->work;
    task->display = GakePieceDisplay;
    task->exec = GakePieceExec;
    task->destructor = GakePieceFree;
    w->position = cliff->work->position;
    for (int k = 0; k < 3; ++k) w->rotation[k] = cliff->work->rotation[k];
    const int i = GakePieceOf(task);
    const KwObject* t = GakeTemplate(i);
    KwObject& node = b->nodes[i];
    // The template is copied so that each cliff moves its own node; the template's position is
    // still used every frame as the offset from the cliff.
    node = *t;
    node.flags &= ~0x3u;
    const KwMatrix m = GakePieceFrame(w, 0.0f, 0.0f);
    kwTransformPoint(&m, &node.position, &t->position, 0);
    node.angles[1] = static_cast<Angle>(t->angles[1] + w->rotation[1]);
    const float r = LandNodeRadius(node);
    // Picks the land flags by size: a radius of 15 fails the first test, passes the second and
    // gets 0x28000001.
    const std::uint32_t flags = r > 20.0f ? 0x08000001u : r > 10.0f ? 0x28000001u : r > 3.0f ? 0x48000001u : 0x68000001u;
    DynamicLandAdd(flags, &node, task);
    const GakeFallRow& row = GakeFallTable(GakeTableFor(cliff->work))[i];
    b->pieces[i] = {row.initialDrop, 0.0f, 0.0f, 0};
}

void GakeFree(Task* task) {
    // The children go first, because their destructors still read the block freed on the next
    // line.
    TaskFreeChildren(task);
    MemFree(GakeBlockOf(task), __FILE__, __LINE__);
    task->auxWork = nullptr;
}

void GakeExec(Task* task) {
    if (ObjectRangeCheck(task, GakeRange)) return;
    if (task->setStatus && task->setStatus->state == 0) {
        task->exec = TaskFree;
        return;
    }
    TaskWork* w = task->work;
    GakeBlock* b = GakeBlockOf(task);
    if (w->mode == 0) {
        const KwVector top = {w->position.x, w->position.y + 520.0f, w->position.z};
        // The trigger sphere is centred 520 units above the cliff's origin, with its radius from
        // scale.x whatever the sign. Once set off, the cliff does not return to waiting here.
        if (PlayerInSphere(&top, std::fabs(w->scale.x))) {
            w->mode = 1;
            b->latch = 0;
        }
        return;
    }
    if (!CliffRuns(b)) return;
    ++w->timer;
    // Rumbles on every 13th game frame until all six pieces are at rest.
    if (GameFrameCount % 13u == 0 && w->subMode != 63) {
        const KwVector cliff = {w->position.x, w->position.y, w->position.z};
        for (int p = 0; p < 2; ++p) {
            const TaskWork* pw = PlayerTaskWorks[p];
            if (!pw) continue;
            const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
            if (GakeRumbleZone(at, cliff)) VibRequest(p, 1, 15, 1);
        }
    }
}

} // namespace

const GakeFallRow* GakeFallTable(int table) { return FallTables[std::clamp(table, 0, 2)]; }

// The low bit of the X rotation is used as a switch and wins over the rest: it picks table 2.
// Otherwise mission 4 with a single player gets table 1, and all else table 0.
int GakeTableFor(const TaskWork* w) {
    if (w->rotation[0] & 1) return 2;
    return !TwoPlayerMode && MissionNumber == 4 ? 1 : 0;
}

// A 9-frame wobble that fades from a height of 4 to nothing at count 60, then stays at 0. At count
// 30 the fade is the sine of 135 degrees, 0.707, and the wobble that of 1200, or 120, degrees,
// 0.866, giving about 2.45.
float GakeShake(std::int32_t count) {
    const float a = static_cast<float>(count) / 90.0f * 1.5f;
    const float amplitude = a <= 1.0f ? kwGetSine(DegAngle(90.0f + 135.0f * static_cast<float>(count) / 90.0f)) : 0.0f;
    return 4.0f * amplitude * kwGetSine(DegAngle(40.0f * static_cast<float>(count)));
}

// Tests level distance only, ignoring height, together with a fixed band of world x between 9900
// and 10790.
int GakeRumbleZone(const KwVector& player, const KwVector& cliff) {
    const float dx = player.x - cliff.x, dz = player.z - cliff.z;
    return std::sqrt(dx * dx + dz * dz) < 1000.0f && player.x > 9900.0f && player.x < 10790.0f ? 1 : 0;
}

GakeBlock* GakeBlockOf(const Task* cliff) { return cliff ? reinterpret_cast<GakeBlock*>(cliff->auxWork) : nullptr; }

// Sets up the cliff and its six pieces. If the block cannot be allocated it returns before
// changing the task.
void GAKE(Task* task) {
    if (ObjectRangeCheck(task, GakeRange)) return;
    auto* b = static_cast<GakeBlock*>(MemCalloc(1, sizeof(GakeBlock), __FILE__, __LINE__));
    if (!b) return;
    TaskWork* w = task->work;
    // The block is attached before any child is made, because the pieces find it through their
    // parent.
    task->auxWork = reinterpret_cast<AuxWork*>(b);
    task->exec = GakeExec;
    task->destructor = GakeFree;
    for (int i = 0; i < 6; ++i) {
        Task* piece = TaskCreateChild(TaskWithWork | TaskWithExtraWork, GakePieceInit, task);
        if (piece && piece->work) piece->work->id = static_cast<std::uint8_t>(i);
    }
    w->timer = 0;
    w->mode = 0;
    if (task->setStatus) task->setStatus->state = 1;
}
