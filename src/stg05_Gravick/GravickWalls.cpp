// The stage's large solid wall pieces: each stands in the land as a dynamic
// entry from its spawn to its end, solid while a player is near. KORSASI is
// two parts, the second carried by a child task that only holds its land.
#include "src/stg05_Gravick/GravickModels.h"
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

namespace {

// Each wall keeps its state in a record hung on its task's userData. KorWallSetup allocates the
// record, places the land in the world and installs the exec, display and destructor callbacks.
// From then on KorWallExec switches the land's solid flag by player distance, and the draw reads
// the look and texture list from the same record. KorWallDestruct takes the land out again and
// frees the record. Placement comes from the task's work, so position and rotation must be filled
// in before setup.
struct WallRecord {
    KwObject node;
    KwVector centre;  // the land model's bounding centre in the world
    KwTexList* texList;
    KwGcModel* look;  // null: not drawn
};

WallRecord* WallOf(Task* task) { return static_cast<WallRecord*>(task->userData.pointer); }

void KorWallDraw(Task* task, bool translucent) {
    const WallRecord* wall = WallOf(task);
    const TaskWork* w = task->work;
    if (!wall || !wall->look) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], kwGetCurrentMatrix());
    kwSetTextureList(wall->texList);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    PointLightPick(&at, wall->look->radius);
    const KwAngles angles = {w->rotation[0], w->rotation[1], w->rotation[2]};
    PointLightApply(&at, &angles);
    // The extra bits hold for this one model and are cleared right after it, so later draws do not
    // inherit them.
    if (translucent) kwDrawControlFlags |= 0x2400u;
    kwDrawGcModel(wall->look);
    if (translucent) kwDrawControlFlags &= ~0x2400u;
    PointLightEnd();
    kwPopMatrixStack();
}

void KorWallDisplay(Task* task) { KorWallDraw(task, false); }
void KorWallDisplayTranslucent(Task* task) { KorWallDraw(task, true); }

void KorWallDestruct(Task* task) {
    WallRecord* wall = WallOf(task);
    if (!wall) return;
    // The land goes first, because its node lives inside the record freed next.
    if (wall->node.model) DynamicLandRemove(task, &wall->node);
    MemFree(wall, "o_gk_korwall", 1);
    task->userData.pointer = nullptr;
}

void KorWallSetup(Task* task, KwTexList* texList, KwGcModel* look, const KwObject& land, bool translucent,
                  std::uint32_t extraFlags) {
    TaskWork* w = task->work;
    // With subMode 0 the wall answers for its own range, and a true result ends setup before
    // anything is allocated. A nonzero subMode skips the test.
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    auto* wall = static_cast<WallRecord*>(MemCalloc(1, sizeof(WallRecord), "o_gk_korwall", 2));
    if (!wall) return;
    task->userData.pointer = wall;
    wall->texList = texList;
    wall->look = look;
    if (look) task->display = translucent ? KorWallDisplayTranslucent : KorWallDisplay;
    task->exec = KorWallExec;
    task->destructor = KorWallDestruct;
    const KwVector origin = {w->position.x, w->position.y, w->position.z};
    // The land's own offset is turned with the wall. The model's centre is then carried through
    // the same rotation from that point, so the sphere test follows the land and not the task's
    // origin.
    const KwVector at = GravickToWorld(origin, w->rotation, land.position);
    GravickLandAdd(&wall->node, land, at, w->rotation, extraFlags | 0x1u, 15.0f, task);
    const KwVector centre = land.model ? static_cast<const KwBasicModel*>(land.model)->centre : KwVector{0, 0, 0};
    wall->centre = GravickToWorld(at, w->rotation, centre);
}

} // namespace

KwObject* KorWallLandNode(Task* task) {
    WallRecord* wall = WallOf(task);
    return wall ? &wall->node : nullptr;
}

void KorWallExec(Task* task) {
    TaskWork* w = task->work;
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    const WallRecord* wall = WallOf(task);
    if (!wall || !wall->node.model) return;
    // The reach is the land's radius plus 15, so a radius of 40 reacts at 55. Flag 0x100 is
    // decided afresh on each run, and the land stays registered either way.
    if (PlayerInSphere(&wall->centre, GravickLandRadius(wall->node) + 15.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void KorWallInit(Task* task) {
    GravickModelSet& m = GravickModels();
    KorWallSetup(task, GravickObjectTexList(), &m.wall.look.model, m.wall.node, false, 0);
}

void KorSasiInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    GravickModelSet& m = GravickModels();
    // An existing child is kept, so a repeated init does not add a second one. If creation fails,
    // the first part is still set up.
    if (!task->child) {
        if (Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, KorWallExec, task)) {
            child->work->position = task->work->position;
            for (int i = 0; i < 3; ++i) child->work->rotation[i] = task->work->rotation[i];
            // This must precede KorWallSetup, which would otherwise range check the child by
            // itself. The null look leaves the child without a display callback.
            child->work->subMode = 1;
            KorWallSetup(child, GravickObjectTexList(), nullptr, m.sasiB.node, false, 0);
        }
    }
    KorWallSetup(task, GravickObjectTexList(), &m.sasiA.look.model, m.sasiA.node, true, 0x20);
}
