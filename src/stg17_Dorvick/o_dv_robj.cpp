// Stage 17's road objects (o_dv_robj): table-driven posts, blinkers, signals
// and breakables (ROBJ, POLEOBJ and the pole's piece) whose broken state
// outlives a despawn, and the smaller road-side objects: signs, panels,
// warning lamps, barriers with their sand cloud, and two sound points.
#include "src/stg17_Dorvick/Stage17Internal.h"

#include "src/Kwutil/KwMotion.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/PaperScrap.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <algorithm>
#include <cmath>

using dorvick::At;
using dorvick::DegToAngle;
using dorvick::NodeModel;
using dorvick::Rand01;

namespace {

// Passed to each allocation and free in this code together with a number that tells the calls
// apart: 1 and 2 allocate the record and its matrix, 3 and 4 free the matrix and the record.
constexpr const char* RobjSource = "o_dv_robj";



// The row is looked up afresh from scale.x on each call, so nothing caches it. The result is null
// until RoadObjSetup has stored a record with a table, and callers test for that before drawing or
// running a hook.
const RoadObjKindRow* RowOf(Task* task) {
    const RoadObjRecord* r = RoadObjRecordOf(task);
    if (!r || !r->table || !r->table->rows) return nullptr;
    const int k = std::clamp(static_cast<int>(task->work->scale.x), 0, r->table->count - 1);
    return &r->table->rows[k];
}

// An object without collision data counts as not hit. The hit search moves a cursor, so the cursor
// is reset after the search whether or not something was found. A hit that names no other task, or
// names this one, does not count.
bool HitByOther(Task* task) {
    if (!task->work->collision) return false;
    const CollisionHit* hit = ColliFindKind1Hit(task);
    ColliHitCursorReset();
    return hit && hit->other && hit->other != task;
}

// Rows without shapes skip ColliInit in RoadObjSetup, so the hooks can call this without knowing
// whether their row collides.
void Register(Task* task) {
    if (task->work->collision) ColliRegister(task);
}

// Height of the root model's centre above the object's origin, or 0 when the row or its model is
// missing. The hit child and the thrown papers are placed by it.
float RootCentreY(const RoadObjKindRow* row) {
    const KwGcModel* m = row ? NodeModel(row->object) : nullptr;
    return m ? m->centre.y : 0.0f;
}

// Shared by posts, poles and pieces; the table decides which rows scale.x can name. The record is
// stored in the task's velocityWork slot, so that slot must not be used as velocity data for these
// tasks. The piece flag picks the exec without a range check.
void RoadObjSetup(Task* task, const RoadObjKindTable* table, bool piece) {
    auto* r = static_cast<RoadObjRecord*>(MemCalloc(1, sizeof(RoadObjRecord), RobjSource, 1));
    // Exec is replaced further down, so leaving here keeps the init function in place and no
    // half-built object ever runs.
    if (!r) return;  // the init runs again next update
    task->velocityWork = reinterpret_cast<VelocityWork*>(r);
    r->table = table;
    TaskWork* w = task->work;
    task->exec = piece ? RoadObjPieceExec : RoadObjExec;
    task->destructor = RoadObjDestructor;
    // This also writes a corrected kind back into scale.x, so the later lookups through RowOf land
    // on the same row as this one.
    const int kind = RoadObjKindOf(w, table->count);
    const RoadObjKindRow& row = table->rows[kind];
    if (row.shapes && row.shapeCount > 0) ColliInit(task, row.shapes, row.shapeCount, 4);
    task->display = row.display;
    // The world placement is built once for such rows instead of on each draw. If the allocation
    // fails, matrix stays null and DrawBegin places the object from its position and yaw as it
    // does for the other rows.
    if (row.flags & RoadObjFixedMatrix) {
        if (auto* m = static_cast<KwMatrix*>(MemCalloc(1, sizeof(KwMatrix), RobjSource, 2))) {
            *m = kwIdentityMatrix();
            kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
            r->matrix = m;
        }
    }
    // The destructor saved this value. Restoring it before the first exec lets a broken object
    // come back as a wreck or go away at once, without score, sound or fragments a second time.
    if (task->setStatus) w->subMode = task->setStatus->state;
}

// The break's fragments (and scraps), flying off with that start velocity.
void BreakEffects(Task* task, const RoadObjKindRow* row, const KwVector& velocity) {
    // A row without a crash record throws nothing at all: this return also comes before the
    // papers, whatever the row's flags say.
    const RoadObjCrashRecord* crash = row->crash;
    if (!crash) return;
    const TaskWork* w = task->work;
    const KwVector at = At(w);
    // The ground is looked for from one unit above the origin, so that an object standing exactly
    // on the surface, or sunk slightly into it, still finds it.
    const float ground = LandGroundHeight(at.x, at.y + 1.0f, at.z, nullptr);
    EfCrash3DObjectEx(static_cast<Angle>(w->rotation[1]), &at, crash->fragments, crash->fragmentCount, 0.7f, 1.0f,
                      ground, &velocity, 0x8070u, 0.0f);
    if (!(row->flags & RoadObjPaper)) return;
    const float lift = 0.38f * RootCentreY(row);
    for (int i = 0; i < 8; ++i) {
        std::int32_t spin[3];
        for (std::int32_t& s : spin) s = static_cast<std::int32_t>((Rand01() - 0.5f) * 0.17f * DegToAngle);
        // Each paper gets a sideways speed within 0.19 either way and an upward speed of 1.01 to
        // 1.39. The start point is shifted by three times the same sideways speed, up to 0.57, so
        // the papers begin already spread in the directions they fly.
        KwVector v;
        v.x = (Rand01() - 0.5f) * 0.38f;
        v.y = (Rand01() - 0.5f) * 0.38f + 1.2f;
        v.z = (Rand01() - 0.5f) * 0.38f;
        const KwVector start = {at.x + 3.0f * v.x, at.y + lift, at.z + 3.0f * v.z};
        EfDvPaper3DCreate(&start, w->rotation, at.y, &v, spin, DorvickPaperModel(), DorvickObjectTexList());
    }
}

// Steps 2 and 3 of the break hooks: the break frame's effects within the
// first eight frames, then a standing wreck or the end. True when the frame
// is done (nothing more to register).
bool BreakFollow(Task* task, TaskWork* w, const RoadObjKindRow* row, const KwVector& velocity, int secondSound,
                 int pieceSound) {
    // With the hit bit set, the first call does everything and sets the broken bit, so the second
    // call passes this test by. The timer matters when subMode is nonzero without the hit bit: the
    // object then waits through timer values 0 to 7 before it moves on. A state restored with the
    // broken bit skips the block entirely.
    if (w->timer < 8 && !(w->subMode & RoadObjBroken)) {
        if (w->subMode & RoadObjHit) {
            ScoreAdd(20);
            SeRequest(0x8, nullptr, 0, 0);
            if (secondSound) SeRequest(secondSound, nullptr, 0, 0);
            if (pieceSound) SeRequest(pieceSound, nullptr, 0, 0);
            BreakEffects(task, row, velocity);
            w->subMode |= RoadObjBroken;
        }
        ++w->timer;
        return true;
    }
    // A wreck keeps the collision shapes of the intact object and comes through here on each
    // update, so setting its bit again changes nothing. Without a wreck model the object is
    // removed for good.
    if (row->crash && row->crash->wreck) {
        Register(task);
        w->subMode |= RoadObjWreck;
    } else {
        ObjectDeletePermanent(task);
    }
    return true;
}

// 0.6 of the way from the object to the hitting player, and up.
KwVector TowardHitter(const TaskWork* w) {
    // The hit bits in subMode also record which player struck, so the velocity must be worked out
    // while that bit is still there.
    const TaskWork* p = PlayerTaskWorks[(w->subMode & RoadObjHitSecond) ? 1 : 0];
    KwVector v = {0.0f, 0.8f, 0.0f};
    if (!p) return v;
    KwVector d = {p->position.x - w->position.x, p->position.y - w->position.y, p->position.z - w->position.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The direction is scaled to length 0.6 before 0.8 is added upward. A player 30 units away
    // along x at the same height gives (0.6, 0.8, 0). At zero distance the straight-up default
    // stands, which avoids a division by zero.
    if (l > 0.0f) v = {0.6f * d.x / l, 0.6f * d.y / l + 0.8f, 0.6f * d.z / l};
    return v;
}

// Leaves one matrix pushed on the stack, so each caller must pop it once on every path after this
// call.
void DrawBegin(Task* task, KwTexList* tex, Angle extraY = 0) {
    const TaskWork* w = task->work;
    const RoadObjRecord* r = RoadObjRecordOf(task);
    kwSetTextureList(tex);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The stored matrix already holds position and yaw, so it is multiplied onto the current
    // matrix as it is. extraY has no effect on this path.
    if (r && r->matrix) {
        kwMultiplyMatrix(m, m, r->matrix);
    } else {
        kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] + extraY));
    }
}

// Expects the parent's matrix to be current. Just the node's offset is applied; its own angles and
// scale are left out.
void DrawNodeColour(const KwObject* node, std::uint32_t colour) {
    KwGcModel* model = NodeModel(node);
    if (!model) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
    EpDrawModelColor(model, colour);
    kwPopMatrixStack();
}

// A true result tells the caller to draw nothing more, even when noDraw means nothing was drawn.
// The test is for any nonzero subMode, so the wreck replaces the body from the first hit and not
// just once the fragments have flown.
bool DrawWreck(Task* task, const RoadObjKindRow* row) {
    if (task->work->subMode == 0 || !row->crash || !row->crash->wreck) return false;
    if (row->crash->noDraw) return true;
    DrawBegin(task, row->crash->wreckTexList);
    if (KwGcModel* m = NodeModel(row->crash->wreck)) EpDrawModel(m);
    kwPopMatrixStack();
    return true;
}

// Without the whole-tree flag the root model alone is drawn, which leaves child nodes such as
// lamps to the display function that called this.
void DrawIntact(const RoadObjKindRow* row) {
    if (row->flags & RoadObjHidden) return;
    if (row->flags & RoadObjWholeTree) EpDrawObject(row->object);
    else if (KwGcModel* m = NodeModel(row->object)) EpDrawModel(m);
}

// Turns the blink ratio into a whole alpha value; 0.5 gives 127. The clamp matters because callers
// shift the result into the top byte of a colour, and one of them also subtracts it from 255.
std::uint32_t BlinkAlpha() {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(BlinkFadeRatio(50, 5, 25) * 255.0f), 0, 255));
}

// Replaces the top six bits of the blend word, keeps the rest, and turns fog off. Each use must be
// followed by GlowOff, which writes a fixed pair of settings and does not bring back whatever was
// there before.
void GlowOn() {
    EffFogSwitch(false);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
}
void GlowOff() {
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}

} // namespace

// The cast holds just for tasks set up by RoadObjSetup, since other tasks may keep something else
// in this slot. Null before setup and after the destructor.
RoadObjRecord* RoadObjRecordOf(Task* task) {
    return task ? reinterpret_cast<RoadObjRecord*>(task->velocityWork) : nullptr;
}

// Reads the kind from scale.x and stores the corrected value back. With a count of 10, -1 and a
// value that is not a number become 0, 3.7 picks row 3 and stays 3.7, and 1e12 becomes 9. The
// count must be at least 1.
int RoadObjKindOf(TaskWork* w, std::int32_t count) {
    // Compared as floats first: a set file's value too large for an integer
    // (or not a number) still lands on a row.
    if (!(w->scale.x >= 0.0f)) w->scale.x = 0.0f;
    if (w->scale.x >= static_cast<float>(count)) w->scale.x = static_cast<float>(count - 1);
    return static_cast<int>(w->scale.x);
}

// The cycle lasts 90 frames in three phases of 30. Lamps light in the order 2, 1, 0, each rising
// over the first eight frames of its phase while the lamp of the phase before falls. At frame 34
// the phase is 1 and s is 4, so lamp 1 and lamp 2 both stand at 0.5 and lamp 0 is dark.
float RoadObjSignalBrightness(std::uint32_t frame, int lamp) {
    const std::uint32_t t = frame % 90u;
    const int phase = static_cast<int>(t / 30u);
    const int s = static_cast<int>(t % 30u);
    if (lamp == 2 - phase) return s < 8 ? static_cast<float>(s) * 0.125f : 1.0f;
    if (lamp == (3 - phase) % 3 && s < 8) return static_cast<float>(8 - s) * 0.125f;
    return 0.0f;
}

void ROBJ(Task* task) {
    // The range check comes first so that no record is allocated for an object that it turns away.
    if (ObjectRangeCheckDefault(task)) return;
    RoadObjSetup(task, &RoadObjTable, false);
}

void POLEOBJ(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    RoadObjSetup(task, &PoleObjTable, false);
}

// No range check here. The pole fills in position, scale and id after creating the piece, and the
// setup needs that scale to choose the row, so it must not run before the pole is done.
void RoadObjPieceInit(Task* task) { RoadObjSetup(task, &RoadObjPieceTable, true); }

void RoadObjExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    RoadObjPieceExec(task);
}

// Also the shared body of RoadObjExec, which adds the range check in front. A row without a hook
// still has to register its collision, and so does a task whose row cannot be found.
void RoadObjPieceExec(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (row && row->hook) row->hook(task, task->work, row);
    else Register(task);
}

// The matrix hangs from the record, so it is freed first, and the slot is cleared so the freed
// record cannot be reached through it. Saving subMode at the end is what lets RoadObjSetup restore
// the broken state.
void RoadObjDestructor(Task* task) {
    if (RoadObjRecord* r = RoadObjRecordOf(task)) {
        if (r->matrix) MemFree(r->matrix, RobjSource, 3);
        MemFree(r, RobjSource, 4);
        task->velocityWork = nullptr;
    }
    if (task->setStatus) task->setStatus->state = task->work->subMode;
}

void RoadObjHookCollide(Task* task, TaskWork*, const RoadObjKindRow*) { Register(task); }

// Here subMode is a counter and not a set of bits: 0 is standing, 1 to 59 is knocked over and
// still dusty, and it stops at 60. The saved count brings the object back knocked over, but the
// new record is zeroed, so the swing starts again from upright.
void RoadObjHookKnockOver(Task* task, TaskWork* w, const RoadObjKindRow*) {
    RoadObjRecord* r = RoadObjRecordOf(task);
    if (w->subMode == 0) {
        if (HitByOther(task)) {
            w->subMode = 1;
            ScoreAdd(20);
            SeRequest(0x9, nullptr, 0, 0);
        }
    } else if (r) {
        // Speed loses one percent and gains 0.008 per update, so the fall starts at 0.008, then
        // 0.01592. The swing is held between 0 (upright) and 1 (fully tilted), and at either end
        // the speed turns round with 0.7 of its size, so the bounces die down.
        r->swingSpeed = r->swingSpeed * 0.99f + 0.008f;
        r->swing += r->swingSpeed;
        if (r->swing > 1.0f) {
            r->swing = 1.0f;
            r->swingSpeed = -std::fabs(r->swingSpeed) * 0.7f;
        }
        if (r->swing < 0.0f) {
            r->swing = 0.0f;
            r->swingSpeed = std::fabs(r->swingSpeed) * 0.7f;
        }
        if (w->subMode < 60) {
            // About three updates in ten make a puff, which comes to some 18 over the 59 counted
            // updates. The point lies 26 units above the origin and does not follow the tilt.
            if (Rand01() < 0.3f) {
                KwMatrix m = kwIdentityMatrix();
                kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
                kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
                const KwVector local = {0.0f, 26.0f, 0.0f};
                KwVector at;
                kwTransformPoint(&m, &at, &local, 0);
                const KwVector up = {0.0f, 1.0f, 0.0f};
                DustPtclCreateDepth(&at, &up, 2.0f + Rand01() * 6.0f, 3.0f);
            }
            ++w->subMode;
        }
    }
    Register(task);
}

// Nothing in this hook detects a hit itself. It keeps a hit child at the height of the model's
// centre and waits for subMode to become nonzero; from then on BreakFollow runs the break.
void RoadObjHookChildBreak(Task* task, TaskWork* w, const RoadObjKindRow* row) {
    if (w->subMode == 0) {
        if (!task->child) {
            const KwVector at = {w->position.x, w->position.y + RootCentreY(row), w->position.z};
            ComObjHitChildCreate(task, &at);
        }
        Register(task);
        return;
    }
    BreakFollow(task, w, row, TowardHitter(w), 0, 0);
}

// Finds the hit through its own collision, and then falls through to BreakFollow in the same
// update. No player is identified on this path, so the fragments go straight up.
void RoadObjHookDirectBreak(Task* task, TaskWork* w, const RoadObjKindRow* row) {
    if (w->subMode == 0) {
        if (HitByOther(task)) w->subMode |= RoadObjHit;
        else {
            Register(task);
            return;
        }
    }
    BreakFollow(task, w, row, {0.0f, 0.8f, 0.0f}, (row->flags & RoadObjSecondSound) ? 0xA : 0, 0);
}

// The pole remembers its broken pieces as bits in its own subMode, one per id: piece 3 uses 0x08.
// Ids are taken modulo 8, so a pole can tell eight pieces apart. The pole's destructor saves the
// bits, and so a piece stays broken when pole and pieces are created again.
void RoadObjHookPieceBreak(Task* task, TaskWork* w, const RoadObjKindRow* row) {
    TaskWork* pole = task->parent ? task->parent->work : nullptr;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (w->id & 7));
    if (w->subMode == 0) {
        if (pole && (pole->subMode & bit)) {
            // Setting both bits makes BreakFollow skip score, sounds and fragments and go directly
            // to the wreck or the removal.
            w->subMode = RoadObjHit | RoadObjBroken;
        } else {
            if (!task->child) {
                const KwVector at = {w->position.x, w->position.y + RootCentreY(row), w->position.z};
                ComObjHitChildCreate(task, &at);
            }
            Register(task);
            return;
        }
    }
    // Read before the call because BreakFollow sets the broken bit itself. The pole is told in
    // just the one update where the bit changes.
    const bool wasBroken = (w->subMode & RoadObjBroken) != 0;
    BreakFollow(task, w, row, TowardHitter(w), 0, 0xB);
    if (!wasBroken && (w->subMode & RoadObjBroken) && pole) pole->subMode |= bit;
}

void RoadObjHookSpawnPieces(Task* task, TaskWork* w, const RoadObjKindRow* row) {
    // The child test keeps this from making a new set on each update. An entry whose task cannot
    // be created is passed over and the others still appear.
    if (!task->child && row->pieces) {
        for (int i = 0; i < row->entryCount; ++i) {
            const RoadObjPieceEntry& e = row->pieces[i];
            Task* piece = TaskCreateChild(TaskWithWork, e.init, task);
            if (!piece || !piece->work) continue;
            KwMatrix m = kwIdentityMatrix();
            kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
            const KwVector local = {e.offset[0], e.offset[1], e.offset[2]};
            KwVector at;
            // The offset is given in the pole's own axes, so it turns with the pole. At yaw 0 a
            // pole at (100, 0, 50) puts an entry offset by (0, 30, 5) at (100, 30, 55).
            kwTransformPoint(&m, &at, &local, 0);
            TaskWork* pw = piece->work;
            pw->position = {at.x, at.y, at.z};
            for (int k = 0; k < 3; ++k) pw->rotation[k] = w->rotation[k];
            // scale.x of the entry is the row number in the piece table, and the id below is the
            // piece's bit in the pole's subMode.
            pw->scale = {e.scale[0], e.scale[1], e.scale[2]};
            pw->id = static_cast<std::uint8_t>(i);
        }
    }
    Register(task);
}

void RoadObjDisplayTilt(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    const RoadObjRecord* r = RoadObjRecordOf(task);
    if (!row || !r) return;
    const TaskWork* w = task->work;
    DrawBegin(task, row->texList);
    if (w->subMode != 0) {
        // A full swing of 1 leans the object 25 degrees about x and 12.5 about z; half a swing
        // gives half of each. Both turns come after the yaw, so the object falls in its own
        // direction.
        kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(-25.0f * r->swing * DegToAngle));
        kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(-12.5f * r->swing * DegToAngle));
    }
    if (!(row->flags & RoadObjHidden))
        if (KwGcModel* m = NodeModel(row->object)) EpDrawModel(m);
    const KwObject* lamp = row->object ? row->object->child : nullptr;
    // The two lamps take turns: when the first has alpha 200 the second has 55. They go out once
    // the object is knocked over. The hidden flag above affects the body alone.
    if (lamp && w->subMode == 0) {
        const std::uint32_t a = BlinkAlpha();
        DrawNodeColour(lamp, a << 24 | 0x00FFFFFFu);
        if (lamp->sibling) DrawNodeColour(lamp->sibling, (255u - a) << 24 | 0x00FFFFFFu);
    }
    kwPopMatrixStack();
}

void RoadObjDisplayModel(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (!row) return;
    // The root node's own yaw is added to the object's, because drawing the bare model would leave
    // it out.
    DrawBegin(task, row->texList, row->object ? row->object->angles[1] : 0);
    if (!(row->flags & RoadObjHidden))
        if (KwGcModel* m = NodeModel(row->object)) EpDrawModel(m);
    kwPopMatrixStack();
}

void RoadObjDisplayStretched(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (!row) return;
    const TaskWork* w = task->work;
    DrawBegin(task, row->texList);
    // scale.x is taken by the kind, so y carries the stretch in width and z the stretch in height.
    // A stored matrix is used without stretching. The record can be read without a test because
    // RowOf found a row through it.
    if (!RoadObjRecordOf(task)->matrix) kwScaleCurrentMatrix(w->scale.y, w->scale.z, 1.0f);
    if (!(row->flags & RoadObjHidden))
        if (KwGcModel* m = NodeModel(row->object)) EpDrawModel(m);
    kwPopMatrixStack();
}

void RoadObjDisplayBreakable(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (!row || DrawWreck(task, row)) return;
    DrawBegin(task, row->texList);
    DrawIntact(row);
    kwPopMatrixStack();
}

void RoadObjDisplayPiece(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (!row || DrawWreck(task, row)) return;
    DrawBegin(task, row->texList);
    if (!(row->flags & RoadObjHidden))
        if (KwGcModel* m = NodeModel(row->object)) EpDrawModel(m);
    // The first child blinks on top of the body, and it is drawn even when the body is hidden.
    if (const KwObject* lamp = row->object ? row->object->child : nullptr)
        DrawNodeColour(lamp, BlinkAlpha() << 24 | 0x00FFFFFFu);
    kwPopMatrixStack();
}

void RoadObjDisplaySignal(Task* task) {
    const RoadObjKindRow* row = RowOf(task);
    if (!row || DrawWreck(task, row)) return;
    DrawBegin(task, row->texList);
    DrawIntact(row);
    int i = 0;
    // The lamps are the first three children in sibling order, which must match the lamp numbers
    // of RoadObjSignalBrightness. The shared frame counter keeps all the signals in step.
    for (const KwObject* lamp = row->object ? row->object->child : nullptr; lamp && i < 3; lamp = lamp->sibling, ++i) {
        const float bright = RoadObjSignalBrightness(GameFrameCount, i);
        if (bright <= 0.001f) continue;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), lamp->position.x, lamp->position.y, lamp->position.z);
        KwGcModel* model = NodeModel(lamp);
        // The second-sound flag also chooses the kind of lamp. Without it the lamp model is tinted
        // by brightness; with it the model appears above half brightness and a glow sprite fades
        // over it.
        if (!(row->flags & RoadObjSecondSound)) {
            if (model) EpDrawModelColor(model, ColorLerp(0xFF000000u, 0xFFFFFFFFu, bright));
        } else {
            if (model && bright > 0.5f) EpDrawModel(model);
            GlowOn();
            kwSetTextureList(DorvickGlowTexList());
            const KwVector origin = {0.0f, 0.0f, 0.0f};
            SpriteDrawTex(0, &origin, 0, 6.0f, 6.0f, ColorLerp(0xFF000000u, 0x90FFFFFFu, bright), 1, 8.0f);
            GlowOff();
            // The glow switched the texture list, and the next lamp's model needs the row's own
            // list again.
            kwSetTextureList(row->texList);
        }
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

// ---- Road-side objects ----------------------------------------------------------------------------

void SE_KAZE17(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = ObjectWindBoxExec;
    task->work->mode = 0;
}

void ObjectWindBoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* p = PlayerTaskWorks[0];
    // Three updates in a hundred pass, so inside the box a gust comes about once in 33 updates.
    // Only the first player is looked at.
    if (!p || Rand01() >= 0.03f) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    if (!WindBoxContains(task->work, at)) return;
    float gust[3];
    // Each axis is moved by up to 265 units either way, so the gusts come from changing directions
    // round the player. The indexing relies on x, y and z lying next to each other.
    for (int i = 0; i < 3; ++i) gust[i] = (&at.x)[i] + (Rand01() - 0.5f) * 530.0f;
    SeRequestAt(15, gust, nullptr, 0, 0);
}

void SE_TOPPU(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = ObjectAmbientSeExec;
}

void ObjectAmbientSeExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SeRequestAtTimed(16, &task->work->position.x, task, 1, 0, 120);
}

void SB_S(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = ObjectSignBoardDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void ObjectSignBoardDisplay(Task* task) {
    const TaskWork* w = task->work;
    std::uint16_t* word = dorvick::SignBoardTextureWord();
    if (!word) return;
    kwSetTextureList(DorvickSignTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // Every sign shares the model: its face is written just before each draw.
    *word = SignBoardTextureNumber(*word, w->rotation[0]);
    kwDrawChunkModel(dorvick::SignBoardModel());
    kwPopMatrixStack();
}

namespace {
// The mode is what tells the two objects apart later: 6 draws the panel with extra draw flags, and
// 4 draws the large sign.
void ModelObjectSetup(Task* task, std::uint8_t mode) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = mode;
    task->exec = DvModelExec;
    task->display = DvModelDisplay;
    task->destructor = EmptyFunc;
}
} // namespace

void SB_L(Task* task) { ModelObjectSetup(task, 4); }
void PANEL(Task* task) { ModelObjectSetup(task, 6); }
void DvModelExec(Task* task) { ObjectRangeCheckDefault(task); }

void DvModelDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    if (w->mode == 6) kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(DorvickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    EpDrawModel(w->mode == 6 ? dorvick::PanelModel() : dorvick::SignLargeModel());
    kwPopMatrixStack();
    kwDrawControlFlags = saved;
}

void RLIGHT(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = ObjectRLightExec;
    task->display = ObjectRLightDisplay;
    task->destructor = EmptyFunc;
}

void ObjectRLightExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The timer is a 16-bit angle that wraps by itself. At 0x180 per update a full turn, and so
    // one pulse of the glow, takes about 171 updates.
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x180);
}

void ObjectRLightDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = At(w);
    KwVector view;
    // Must run before the lamp's own matrix is pushed, while the current matrix still takes world
    // points to view space. Positive z lies behind the eye, so a lamp more than 25 units behind is
    // skipped along with its glow.
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    if (view.z > 25.0f) return;
    kwSetTextureList(DorvickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[2]));
    EpDrawModel(dorvick::LampModel());
    const KwVector local = {0.0f, 11.5f, 0.0f};
    // Queued before the pop because the point is given in the lamp's own axes, 11.5 units above
    // its base.
    EpQueueDrawFunc(&local, task, ObjectRLightGlow, 18.0f);
    kwPopMatrixStack();
}

void ObjectRLightGlow(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = At(w);
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    // The sprite turns as the view moves: three degrees per unit of distance from the view axis. x
    // 3, y 4 and z 0 give 5 and so 15 degrees. Depth hardly counts; 1000 units of it alone give 3
    // degrees.
    const Angle roll = static_cast<Angle>(std::sqrt(v.x * v.x + v.y * v.y + 0.000001f * v.z * v.z) * 3.0f * DegToAngle);
    GlowOn();
    kwSetTextureList(DorvickGlowTexList());
    const KwVector local = {0.0f, 11.5f, 0.0f};
    const float t = (kwGetSine(static_cast<Angle>(w->timer)) + 1.0f) * 0.5f;
    SpriteDrawTex(0, &local, roll, 6.0f, 6.0f, ColorLerp(0xFFFFFFFFu, 0x50FFFFFFu, t), 1, 0.0f);
    GlowOff();
}

// ---- The barrier and its sand ---------------------------------------------------------------------

namespace {
const CollisionShape BarrierShape = {0, ColliFormCylinder, 0x77, 0x14, 0x400, {0.0f, 12.5f, 0.0f}, 10.0f, 14.5f, 0.0f,
                                     0, 0, 0, 0};
// The cloud's size (its placement's scale is not used).
float& SandSize(Task* task) { return task->work->scale.x; }
} // namespace

void BUFFER(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = ObjectBufferDisplay;
    task->exec = ObjectBufferExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &BarrierShape, 1, 4);
}

void ObjectBufferExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Flag bit 4 breaks the barrier as well, without a collision. Until either happens the shape
    // is registered again on each update.
    if (!HitByOther(task) && !(w->flags & 4)) {
        Register(task);
        return;
    }
    // The lines below still read the position and rotation through w, so this call must leave the
    // work in place until the update is over.
    ObjectDeletePermanent(task);
    const KwVector at = At(w);
    const float ground = LandGroundHeight(at.x, at.y + 1.0f, at.z, nullptr);
    const KwVector up = {0.0f, 0.7f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, dorvick::BarrierFragments(), 5, 0.5f, 0.8f, ground, &up,
                    0x2010u);
    ScoreAdd(20);
    SeRequest(0xC, nullptr, 0, 0);
    // The cloud is a task of its own and not a child, so that it outlives the barrier. A task that
    // came without work is freed at once, since its init would write into the missing work.
    Task* sand = TaskCreateWithWork(2, "ObjectSand", ObjectSand, TaskWithWork);
    if (sand && !sand->work) {
        TaskFree(sand);
        return;
    }
    if (sand) {
        sand->work->position = w->position;
        for (int i = 0; i < 3; ++i) sand->work->rotation[i] = w->rotation[i];
    }
}

void ObjectBufferDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwGcModel* model = dorvick::BarrierModel();
    const float r = model->radius + 15.0f;
    const KwVector at = At(w);
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    if (v.z > r) return;
    kwSetTextureList(DorvickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // Closer than the model's radius plus 15, the barrier is drawn from a separate model with
    // alpha 0x60, so it does not block the view. Squared lengths are compared to avoid a root.
    if (v.x * v.x + v.y * v.y + v.z * v.z < r * r) EpDrawModelColor(dorvick::BarrierNearModel(), 0x60FFFFFFu);
    else EpDrawModel(model);
    kwPopMatrixStack();
}

void ObjectSand(Task* task) {
    task->exec = ObjectSandExec;
    task->display = ObjectSandDisplay;
    task->destructor = EmptyFunc;
    SandSize(task) = 0.0f;
}

// From a zero timer the mound stays flat for two updates and then grows by 0.3 each. After 24
// steps it would be 7.2, so update 26 holds it at 7 and starts the fade. The fade counts its timer
// from 1 to 30 and removes the task on the next update.
void ObjectSandExec(Task* task) {
    TaskWork* w = task->work;
    if (Rand01() < 0.3f) {
        const float y = Rand01() * 9.0f, x = (Rand01() - 0.5f) * 24.0f, z = (Rand01() - 0.5f) * 24.0f;
        const KwVector at = {w->position.x + x, w->position.y + y, w->position.z + z};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        DustPtclCreateDepth(&at, &still, 3.0f + Rand01() * 5.0f, 15.0f);
    }
    ++w->timer;
    float& size = SandSize(task);
    if (w->mode == 0) {
        if (w->timer > 2) size += 0.3f;
        if (size >= 7.0f) {
            size = 7.0f;
            w->mode = 1;
            w->timer = 0;
        }
    } else if (w->timer > 30) {
        ObjectDeletePermanent(task);
        return;
    }
    // Exactly one of the two display slots is filled, so the mound is not drawn twice. The
    // condition must stay the same as in ObjectSandDisplay: the solid mound goes through the plain
    // slot and the fading one through the sorted slot.
    if (w->mode == 1 && w->timer != 0) {
        task->display = nullptr;
        task->displaySorted = ObjectSandDisplay;
    } else {
        task->display = ObjectSandDisplay;
        task->displaySorted = nullptr;
    }
}

// Maps size 0 to 7 onto motion frames 0 to 7 along the second quarter of a sine wave, slow at
// first and faster towards the end. Size 3.5 gives an angle of 135 degrees and a frame of about
// 2.05.
float SandMorphFrame(float size) {
    return (1.0f - kwGetSine(static_cast<Angle>(static_cast<std::int32_t>((size / 7.0f + 1.0f) * 16384.0f)))) * 7.0f;
}

void ObjectSandDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(DorvickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    if (w->mode == 1 && w->timer != 0) {
        // Falls evenly with the timer: 15 gives 127 and 30 gives 0, the last value drawn before
        // the task goes.
        const auto alpha = static_cast<std::uint32_t>(
            std::clamp(static_cast<int>((1.0f - static_cast<float>(w->timer) / 30.0f) * 255.0f), 0, 255));
        // Blended over what lies behind as it thins: the draw flag, the
        // blend word and the constant alpha, each given back after.
        KwGlowState& glow = kwGlowState();
        const std::uint32_t savedFlags = kwDrawControlFlags, savedBlend = glow.blendMode;
        const std::uint8_t savedAlpha = glow.constantAlpha;
        kwDrawControlFlags |= 0x800u;
        kwSetBlendModeWord(0xA00u);
        glow.constantAlpha = 255;
        CnkModelDrawTint(alpha << 24 | 0x00FFFFFFu, dorvick::SandModel());
        kwDrawControlFlags = savedFlags;
        kwSetBlendModeWord(savedBlend);
        glow.constantAlpha = savedAlpha;
    } else {
        // The mound rises by its shape motion as the cloud grows.
        kwResetChunkDrawState();
        kwDrawShapeMotion(dorvick::SandMotion(), dorvick::SandTree(), dorvick::SandShape(), SandMorphFrame(SandSize(task)),
                          kwDrawChunkModelCallback, 0);
    }
    kwPopMatrixStack();
}
