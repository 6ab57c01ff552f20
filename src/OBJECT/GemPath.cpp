// The gem piece that travels round one of the stage's closed paths at a
// constant speed, the path centred on its placement and turned by its
// angles. As a hunt target its stored position follows it. A despawned piece
// comes back at the segment it had reached.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

namespace {

const char GemPathSourceFile[] = "GemPath";

// Kind 6, centred on the piece's world position.
const CollisionShape GemPathShape = {0, ColliFormSphere, 0xF0, 0, 0x788020u, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};

// What a travelling piece keeps: where it is and how far along its path.
struct GemPathRecord {
    GemPathWork at;
    // Share of the current segment already covered, from 0 at its first point to 1 at its second.
    float fraction;
    // Index of the segment's first point; its low byte outlives the piece in the set status.
    std::int32_t segment;
};

// The cast holds only for tasks set up by GemPathInit. The result is null for an inert piece, so
// callers test it.
GemPathRecord* GemPathRecordOf(Task* task) {
    return task ? reinterpret_cast<GemPathRecord*>(task->auxWork) : nullptr;
}

// Heading 0 points along +z. The factor is 65536 / 2 pi, so a segment running along +x gives
// 16384.
Angle GemPathHeading(const float* a, const float* b) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(std::atan2(b[0] - a[0], b[2] - a[2]) * 10430.38f));
}

// The modulo joins the last point to the first, which closes the path.
float GemPathSegmentLength(const StagePath& path, int i) {
    const float* a = path.points[i];
    const float* b = path.points[(i + 1) % path.count];
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The local point on the path, turned and placed in the world.
KwVector GemPathWorld(const TaskWork* w, const KwVector& local, const KwVector& centre) {
    // The last rotation acts first: the path is turned about z, then about y.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixZ(&m, w->rotation[2]);
    // Taking the box centre off before turning makes the path rotate about its middle, and that
    // middle lands on the placement.
    const KwVector from = {local.x - centre.x, local.y - centre.y, local.z - centre.z};
    KwVector turned;
    kwTransformPoint(&m, &turned, &from, 1);
    return {w->position.x + turned.x, w->position.y + turned.y, w->position.z + turned.z};
}

// One move by the piece's speed; false when its path gives no position.
bool GemPathStep(Task* task, GemPathRecord* r, std::int32_t segment, float fraction) {
    KwVector local;
    Angle heading;
    r->segment = segment;
    r->fraction = fraction;
    // Leaves the world position as it was, though segment and fraction have already been stored.
    if (!GemPathOf(task->work)) return false;
    // Advances the record's own segment and fraction in place. The speed is scale.z + 3 per call;
    // the heading is asked for but not used.
    PathMoveAdvance(task->work, &r->segment, &r->fraction, task->work->scale.z + 3.0f, &local, &heading);
    r->at.world = GemPathWorld(task->work, local, r->at.centre);
    return true;
}

void GemPathCollision(Task* task, const GemPathRecord* r) {
    CollisionRecord* rec = task->work->collision;
    if (!rec) return;
    // The shape is centred in world space, so it has to be moved along after each step, before
    // ColliRegister.
    rec->shapes[0].centre = r->at.world;
    rec->shapes[0].a = task->work->scale.y + 1.0f;
    ColliCalcRadius(task);
}

bool GemStage18Lift(const TaskWork* w) {
    return static_cast<std::int16_t>(StageNumber) == 18 && w->position.x >= 200.0f && w->position.x <= 250.0f &&
           w->position.y >= 0.0f && w->position.y <= 60.0f && w->position.z >= 950.0f && w->position.z <= 1200.0f;
}

} // namespace

// A count of -1 stands for no table; GemPathOf takes zero or less as no path.
StagePathTableRecord StagePathTable = {-1, nullptr};

GemPathWork* GemPathWorkOf(Task* task) {
    GemPathRecord* r = GemPathRecordOf(task);
    return r ? &r->at : nullptr;
}

const StagePath* GemPathOf(const TaskWork* work) {
    if (!work || StagePathTable.count <= 0 || !StagePathTable.paths) return nullptr;
    // scale.x picks the path: with 3 paths, 4.7 becomes 4 and then path 1. The unsigned modulo
    // keeps a negative choice inside the table as well.
    const auto choice = static_cast<std::uint32_t>(static_cast<std::int32_t>(work->scale.x));
    const StagePath* path = StagePathTable.paths[choice % static_cast<std::uint32_t>(StagePathTable.count)];
    // A path that gets through has at least one point, which the modulos and the points[0] reads
    // elsewhere rely on.
    if (!path || path->flags != 0 || path->count <= 0 || !path->points) return nullptr;
    return path;
}

// Moves d along the path, backwards when d is negative, using up whole segments as it goes. With
// segments of 10 and 5, f = 0.8 and d = 4, the first takes 2 and the second ends at f = 0.4.
// Returns 1 if the move passed the join between last and first point, and 0 also when there is no
// path.
int PathMoveAdvance(const TaskWork* work, std::int32_t* segment, float* fraction, float d, KwVector* position,
                    Angle* heading) {
    const StagePath* path = GemPathOf(work);
    if (!path || !segment || !fraction) return 0;
    const int n = path->count;
    float lap = 0.0f;
    for (int i = 0; i < n; ++i) lap += GemPathSegmentLength(*path, i);
    std::int32_t s = *segment;
    float f = *fraction;
    // Brings any stored index into range, negative ones too: with n = 4, -1 becomes 3 and 9
    // becomes 1.
    int i = ((s % n) + n) % n;
    int wrapped = 0;
    // A path of no length anywhere would never use the distance up: the piece stays.
    if (lap > 0.0f) {
        if (d > 0.0f) {
            for (;;) {
                const float length = GemPathSegmentLength(*path, i);
                const float rest = std::max(length - f * length, 0.0f);
                // Landing exactly on a segment's end stays there with f = 1. Segments of no length
                // have no rest and are stepped over.
                if (d > rest) {
                    d -= rest;
                    f = 0.0f;
                    if (++i >= n) {
                        i = 0;
                        wrapped = 1;
                    }
                    continue;
                }
                if (length > 0.0f) f = std::max(f + d / length, 0.0f);
                break;
            }
        } else {
            // The mirror of the loop above: it enters each earlier segment at its end, f = 1. A d
            // of zero also comes here and moves nothing.
            for (;;) {
                const float length = GemPathSegmentLength(*path, i);
                const float done = std::min(f * length, length);
                if (-d > done) {
                    d += done;
                    f = 1.0f;
                    if (--i < 0) {
                        i = n - 1;
                        wrapped = 1;
                    }
                    continue;
                }
                if (length > 0.0f) f = std::min(f + d / length, 1.0f);
                break;
            }
        }
    }
    s = i;
    const int j = (i + 1) % n, k = (i + 2) % n;
    const float* a = path->points[i];
    const float* b = path->points[j];
    *segment = s;
    *fraction = f;
    if (position) *position = {a[0] * (1.0f - f) + b[0] * f, a[1] * (1.0f - f) + b[1] * f, a[2] * (1.0f - f) + b[2] * f};
    if (heading) {
        const Angle h1 = GemPathHeading(a, b);
        // The heading blends from this segment's direction to the next one's, so it arrives at
        // each corner already turned and doesn't jump.
        const Angle h2 = GemPathHeading(b, path->points[k]);
        // The 16-bit cast takes the short way round: from 30000 to -30000 the difference of -60000
        // becomes a turn of 5536.
        const auto turn = static_cast<std::int16_t>(h2 - h1);
        *heading = h1 + static_cast<Angle>(static_cast<float>(turn) * f);
    }
    return wrapped;
}

// Finds the middle of the extents, not the average of the points: x values 0, 0 and 10 give 5.
// Without a path the centre is left untouched.
void PathBoxCentre(const TaskWork* work, KwVector* centre) {
    const StagePath* path = GemPathOf(work);
    if (!path || !centre) return;
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = path->points[0][a];
    for (int i = 1; i < path->count; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], path->points[i][a]);
            hi[a] = std::max(hi[a], path->points[i][a]);
        }
    *centre = {(lo[0] + hi[0]) / 2.0f, (lo[1] + hi[1]) / 2.0f, (lo[2] + hi[2]) / 2.0f};
}

void GemPathInit(Task* task) {
    TaskWork* w = task->work;
    // Without a path it can travel (none in the stage, or one with flags) the
    // piece stays inert and hidden: it has no place to be shown at.
    if (StagePathTable.count < 0 || !GemPathOf(w)) return;
    auto* r = static_cast<GemPathRecord*>(MemCalloc(1, sizeof(GemPathRecord), GemPathSourceFile, 1));
    if (!r) return;
    // The task owns the record from here on; GemPathDestruct frees it.
    task->auxWork = reinterpret_cast<AuxWork*>(r);
    const std::int32_t saved = task->setStatus ? task->setStatus->state : 0;
    // Has to come before the first step, which subtracts this centre.
    PathBoxCentre(w, &r->at.centre);
    // Starts at the beginning of the saved segment, since the fraction isn't kept, and makes one
    // move so that the world position is valid for the hunt.
    GemPathStep(task, r, saved, 0.0f);
    const float at[3] = {r->at.world.x, r->at.world.y, r->at.world.z};
    // Comes before the range check, so a placed piece out of range is still offered as a
    // candidate.
    HuntCandidateRegister(GemKindOf(w), GemIdOf(w), at);
    if (w->mode == GemPlaced && ObjectRangeCheckDefault(task)) return;
    if (!w->collision && !ColliInit(task, &GemPathShape, 1, 6)) return;
    if (GemStage18Lift(w)) w->position.y = 50.0f;
    GemPathCollision(task, r);
}

void GemPathExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == GemPlaced && ObjectRangeCheckDefault(task)) return;
    GemPathRecord* r = GemPathRecordOf(task);
    if (!r) return;
    // The piece travels on while it waits for the hunt's choice; only a dormant one stands still.
    if (w->subMode != GemDormant) GemPathStep(task, r, r->segment, r->fraction);
    const int kind = GemKindOf(w);
    const std::uint8_t id = GemIdOf(w);
    GemPieceAwaitChoice(task, kind, id);
    // True means the piece has ended, so nothing below may run for it.
    if (GemPieceTake(task, kind, id, r->at.world, false)) return;
    if (w->subMode == GemTarget && w->mode != GemInactive) {
        GemPathCollision(task, r);
        float at[3] = {r->at.world.x, r->at.world.y, r->at.world.z};
        HuntTargetFind(kind, id, at);
        // Registered after GemPathCollision, so contacts are tested at this pass's position.
        ColliRegister(task);
        task->userData.word = static_cast<std::int32_t>(task->userData.word + GemStyle.spinStep);
    }
}

void GemPathQueuedDraw(Task* task) {
    const GemPathRecord* r = GemPathRecordOf(task);
    if (!r || !task->work) return;
    // A piece that is still waiting or dormant travels unseen.
    if (task->work->subMode != GemTarget || task->work->mode == GemInactive) return;
    GemDrawSpin(&r->at.world, static_cast<Angle>(task->userData.word), GemKinds[7].look);
}

void GemPathPass(Task* task) {
    const GemPathRecord* r = GemPathRecordOf(task);
    if (!r) return;
    if (task->display && EpQueueCapacity() > 0) {
        EpQueueTaskDrawFunc(task, &r->at.world, GemPathQueuedDraw, 20.0f);
        return;
    }
    GemPathQueuedDraw(task);
}

void GemPathDestruct(Task* task) {
    if (GemPathRecord* r = GemPathRecordOf(task)) {
        // The segment must be read before the record is freed. Only the low byte fits: segment 300
        // would come back as 44.
        if (task->setStatus) task->setStatus->state = static_cast<std::uint8_t>(r->segment & 0xFF);
        MemFree(r, GemPathSourceFile, 2);
    }
    // Runs for inert pieces too, and drops the auxWork pointer to the record just freed.
    ObjWorkSlotsClear(task);
}
