// Stage 31's platforms: ASHIBA stands still, swings to and fro or sinks once
// stepped on; FALLASHIBA breaks apart from the rim inwards after player 0 has
// stood on it a moment and comes back twenty seconds later. Both are moving
// land: a node of their own registered as a dynamic land entry, with the move
// of each update in their carry records for the players standing on them.
#include "src/stg31_Mossval/Stage31.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg31_Mossval/Stage31Models.h"

#include <cmath>

namespace {

constexpr const char* AshibaSource = "o_mv_ashiba";
constexpr const char* FallSource = "o_mv_fallashiba";
constexpr std::uint32_t DrawFlags = 0x2400u;

// A platform task keeps its land record in the velocity work slot; it is null before the record is
// made and after it is freed.
PlatformRecord* RecordOf(Task* task) { return reinterpret_cast<PlatformRecord*>(task->velocityWork); }

KwVector At(const TaskVector& p) { return {p.x, p.y, p.z}; }

// The record: a copy of the template node at the task's place, turned about Y only.
PlatformRecord* RecordMake(Task* task, const KwObject& templ, const char* source, std::uint32_t extraFlags) {
    auto* rec = static_cast<PlatformRecord*>(MemCalloc(1, sizeof(PlatformRecord), source, 1));
    if (!rec) return nullptr;
    const TaskWork* w = task->work;
    rec->node = templ;
    rec->node.flags &= ~3u;
    // The copy stands alone: the template's children and siblings are not taken along into the
    // land.
    rec->node.child = nullptr;
    rec->node.sibling = nullptr;
    rec->node.angles[0] = 0;
    rec->node.angles[1] = w->rotation[1];
    rec->node.angles[2] = 0;
    rec->node.position = At(w->position);
    task->velocityWork = reinterpret_cast<VelocityWork*>(rec);
    if (rec->node.model)
        DynamicLandAdd(1u | extraFlags | LandEntrySizeFlags(LandNodeRadius(rec->node) + 15.0f), &rec->node, task);
    return rec;
}

// The land entry points at the node inside the record, so it is removed before the memory is
// freed. The slot is then emptied, which makes a second call do nothing.
void RecordFree(Task* task, const char* source) {
    PlatformRecord* rec = RecordOf(task);
    if (!rec) return;
    if (rec->node.model) DynamicLandRemove(task, &rec->node);
    MemFree(rec, source, 2);
    task->velocityWork = nullptr;
}

// The move of this update to the carry records, the node to the new place and
// the land solid while a player is near.
void RecordStep(Task* task, const KwVector& old) {
    PlatformRecord* rec = RecordOf(task);
    if (!rec || !rec->node.model) return;
    TaskWork* w = task->work;
    const KwVector now = At(w->position);
    // The displacement is written on every update, also when it is zero; otherwise a platform that
    // has stopped would go on carrying its riders by the last move.
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& c : carry->player) c.displacement = {now.x - old.x, now.y - old.y, now.z - old.z};
    rec->node.position = now;
    rec->node.angles[1] = w->rotation[1];
    // Flag 0x100 makes the land solid. It is set or cleared afresh here, so a caller that wants it
    // off must clear it after this step.
    if (PlayerInSphere(&now, LandNodeRadius(rec->node) + 30.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void PlatformPlace(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
}

// ---- ASHIBA ----

void AshibaDisplay(Task* task) {
    kwSetTextureList(Stage31ObjectTexList());
    kwPushMatrixStack();
    PlatformPlace(task->work);
    SetDrawControlFlags(DrawFlags);
    EpDrawModel(&Stage31Models().ashiba.model);
    ClearDrawControlFlags(DrawFlags);
    kwPopMatrixStack();
}

void AshibaFree(Task* task) { RecordFree(task, AshibaSource); }

void AshibaFollow(TaskWork* w, const TaskWork* p) {
    w->position = p->position;
    w->rotation[1] = p->rotation[1];
}

// The parent task is the placement: its scale x picks the kind, y the swing's speed and z the
// travel. The platform's own work holds the moving position, whose old value is kept first to work
// out the carry.
void AshibaExec(Task* task) {
    TaskWork* w = task->work;
    const TaskWork* p = task->parent ? task->parent->work : nullptr;
    if (!w || !p) return;
    const KwVector old = At(w->position);
    switch (Stage31AshibaKind(p->scale.x)) {
    case 0:
    case 1: {
        // The swing runs along the platform's own x, so the offset is turned by the placement's Y
        // angle before it is added to the placement's position.
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, static_cast<Angle>(p->rotation[1]));
        const KwVector local = {Stage31SwingOffset(p->scale.y, std::fabs(p->scale.z), ClockFrameCount), 0.0f, 0.0f};
        KwVector off{};
        kwTransformPoint(&m, &off, &local, 0);
        w->position = {p->position.x + off.x, p->position.y + off.y, p->position.z + off.z};
        w->rotation[1] = p->rotation[1];
        break;
    }
    case 2: AshibaFollow(w, p); break;
    default:
        // The timer is the sinking platform's state. At 0 it follows the placement and waits for
        // either player; from 1 it counts up to 61 whether or not he stays; after that it drops
        // 0.8 an update.
        if (w->timer == 0) {
            AshibaFollow(w, p);
            if (PlayerOnObject(0, task) || PlayerOnObject(1, task)) w->timer = 1;
        } else if (w->timer <= 60) {
            ++w->timer;
        } else {
            w->position.y -= 0.8f;
        }
        break;
    }
    RecordStep(task, old);
}

void AshibaPlatformInit(Task* task) {
    const TaskWork* p = task->parent ? task->parent->work : nullptr;
    if (!task->work || !p) return;
    const int kind = Stage31AshibaKind(p->scale.x);
    // Only the still kind is registered without flag 0x08000000. If the record cannot be made, the
    // task's functions are left as they were.
    if (!RecordMake(task, Stage31Models().ashibaLand.node, AshibaSource, kind == 2 ? 0u : 0x08000000u)) return;
    task->exec = AshibaExec;
    task->display = AshibaDisplay;
    task->destructor = AshibaFree;
    // Runs one step at once, so that the node and the carry records already match the placement.
    AshibaExec(task);
}

// ---- FALLASHIBA ----

void FallFree(Task* task) { RecordFree(task, FallSource); }

void FallDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage31ModelSet& m = Stage31Models();
    SetDrawControlFlags(DrawFlags);
    kwSetTextureList(Stage31ObjectTexList());
    kwPushMatrixStack();
    PlatformPlace(w);
    // The timer stays 0 until the update after the break is triggered, so the whole model is shown
    // up to then.
    if (w->timer == 0) {
        EpDrawModel(&m.fallWhole.model);
    } else {
        for (const Stage31PlatformPiece& piece : m.fallPieces) {
            kwPushMatrixStack();
            KwMatrix* mx = kwGetCurrentMatrix();
            kwTranslateMatrix(mx, piece.at.x, Stage31PieceHeight(piece.at, w->timer), piece.at.z);
            kwRotateMatrixZOrCurrent(piece.angles[2], nullptr);
            kwRotateMatrixYOrCurrent(piece.angles[1], nullptr);
            kwRotateMatrixXOrCurrent(piece.angles[0], nullptr);
            EpDrawModel(&m.fallPiece.model);
            kwPopMatrixStack();
        }
    }
    kwPopMatrixStack();
    ClearDrawControlFlags(DrawFlags);
}

} // namespace

// The fraction is cut off and the low two bits kept: 2.7 gives 2, 5.0 gives 1 and -1.0 gives 3.
int Stage31AshibaKind(float scaleX) { return static_cast<int>(std::trunc(scaleX)) & 3; }

int Stage31SwingSpan(float speed, float travel) {
    // Moving 0.1 away from zero keeps s from ever being 0, so the division below is sound even for
    // a speed of 0.
    const float s = speed > 0.0f ? speed + 0.1f : speed - 0.1f;
    // Speed 1.9 and travel 91 give 101 / 2.0 = 50.5, so a span of 50 frames.
    const float n = std::trunc((travel + 10.0f) / std::fabs(s));
    // A span of no frames would leave nothing to swing over: at least one.
    if (!(n >= 1.0f)) return 1;
    // The cap comes before the cast, as a float too large for an int has no defined result.
    return n > 1.0e6f ? 1000000 : static_cast<int>(n);
}

float Stage31SwingOffset(float speed, float travel, std::uint32_t frame) {
    const float s = speed > 0.0f ? speed + 0.1f : speed - 0.1f;
    const auto n = static_cast<std::uint32_t>(Stage31SwingSpan(speed, travel));
    const std::uint32_t r = frame % (2u * n);
    // A triangle wave: with s = 2.0 and n = 50, frame 30 gives 60, frame 50 the far point 100,
    // frame 70 again 60 and frame 100 is back at 0. The platform swings to one side of its
    // placement, the side given by the sign of s.
    const std::uint32_t m = r < n ? r : 2u * n - r;
    return s * static_cast<float>(m);
}

float Stage31PieceDrop(const KwVector& at, std::uint32_t timer) {
    // The further a piece is from the centre, the sooner it goes. The centre piece starts after
    // 100 * 1.5 = 150 updates, the one at x = 24 after 114; a corner piece has d of about 107.3,
    // so its start already lies before 0.
    const float d = std::sqrt(at.x * at.x + at.y * at.y + 4.0f * at.z * at.z);
    return static_cast<float>(timer) - (100.0f - d) * 1.5f;
}

float Stage31PieceHeight(const KwVector& at, std::uint32_t timer) {
    const float dt = Stage31PieceDrop(at, timer);
    // The piece hops up slightly before it falls: 10 updates after its start it is at 5 - 15 = -10
    // from its place.
    return dt <= 0.0f ? at.y : at.y + 0.5f * dt - 0.15f * dt * dt;
}

void ObjectAshiba(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // One platform per placement: the placement stays as the parent, and its child does the moving
    // and drawing.
    if (task->child || !task->work) return;
    Task* platform = TaskCreateChild(TaskWithWork | TaskWithExtraWork, AshibaPlatformInit, task);
    if (!platform || !platform->work) return;
    platform->work->position = task->work->position;
    for (int i = 0; i < 3; ++i) platform->work->rotation[i] = task->work->rotation[i];
}

void ObjectFallAshiba(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Here the placement's own task becomes the platform. Its functions are replaced only once the
    // record exists.
    if (!task->work || !RecordMake(task, Stage31Models().fallLand.node, FallSource, 0)) return;
    task->work->mode = 0;
    task->work->id = 0;
    task->work->timer = 0;
    task->exec = Stage31FallAshibaExec;
    task->display = FallDisplay;
    task->destructor = FallFree;
}

void Stage31FallAshibaExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 1) {
        ++w->timer;
        // The timer passes 1200 on the 1201st update after the break, which at 60 updates a second
        // is twenty seconds.
        if (w->timer > 1200) {
            // Back to the placement, which may set the platform down again.
            if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
            // The task is gone after this, so the function must leave without touching its work or
            // record.
            TaskFree(task);
            return;
        }
    } else {
        // Only player 0 breaks it, and only while he exists and stands on it.
        if (PlayerOnObject(0, task)) {
            // Counts updates in a row: the eleventh with player 0 on the platform breaks it, and
            // stepping off before that starts the count again from 0.
            ++w->id;
            if (w->id > 10) {
                w->mode = 1;
                SeRequest(1, nullptr, 0, 0);
            }
        } else {
            w->id = 0;
        }
    }
    PlatformRecord* rec = RecordOf(task);
    if (!rec || !rec->node.model) return;
    const KwVector at = At(w->position);
    // The old place equals the present one, so the carry is zero; the call is needed for the
    // node's place and the solid flag.
    RecordStep(task, at);
    // Solid while whole (its far corners too, and without a player 0), then
    // while the piece under player 0 has not begun to fall.
    bool solid = w->timer == 0;
    if (const TaskWork* p0 = PlayerTaskWorks[0]; p0 && !solid) {
        KwMatrix m = kwIdentityMatrix();
        // Turning by the negative angle brings player 0's place into the platform's own frame,
        // where the pieces' places are given.
        kwRotateMatrixY(&m, static_cast<Angle>(-w->rotation[1]));
        const KwVector rel = {p0->position.x - at.x, p0->position.y - at.y, p0->position.z - at.z};
        KwVector v{};
        kwTransformPoint(&m, &v, &rel, 0);
        // The drop formula counts height as distance too, so it is removed: a player standing or
        // jumping above a spot gets the same answer for it.
        v.y = 0.0f;
        solid = Stage31PieceDrop(v, w->timer) <= 0.0f;
    }
    // This must follow the record step, which may just have set the flag for a player nearby. The
    // one flag covers the whole platform, so player 0's spot decides for everybody.
    if (!solid) w->flags &= static_cast<std::uint16_t>(~0x100u);
}
