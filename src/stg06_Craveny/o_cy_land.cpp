// Stage 06's walkable pieces placed as objects: solid pieces (RAILOBJA,
// MOASIBA), pieces with turning parts (MOTOOL, and RAILOBJBL / RAILOBJBR that
// can be walked through) and fan pieces (MOVENT). Each solid piece copies its
// land node, places it in the world and enters it as dynamic land that counts
// only while a player is near.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"

// One zeroed block per task, owned through userData. The node is held by value because its address
// is handed to the dynamic land, so the block must not move or be freed while that entry stands.
struct CravenyLandWork {
    KwObject node;            // the placed copy of the land node (model null: none)
    KwVector centre;          // the node model's centre in the world
    KwTexList* texList;
    GcColourModel* look;      // o_cy_momocl's and the fan's body
    CravenyTree* tree;        // o_cy_rcc's
    std::int32_t fanSpeed;    // fan pieces: angle units per update
};

namespace {

constexpr const char* LandSource = "o_cy_momocl";
constexpr std::uint32_t DrawBits = 0x2400;

const CollisionShape MotoolShape[1] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 10.0f, 0}, 3.0f, 10.0f, 0, 0, 0, 0, 0}};

float NodeRadius(const KwObject& node) { return LandNodeRadius(node); }

// The piece's transform: translate to the position, turn Z, Y, X.
KwMatrix PiecePlacement(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), &m);
    return m;
}

// On failure userData is left alone, and the callers return before they install any callback.
CravenyLandWork* LandWorkMake(Task* task, KwTexList* texList) {
    auto* work = static_cast<CravenyLandWork*>(MemCalloc(1, sizeof(CravenyLandWork), LandSource, 1));
    if (!work) return nullptr;
    work->texList = texList;
    task->userData.pointer = work;
    return work;
}

// The node copied from its template, placed by the piece and entered as land.
void LandNodeEnter(Task* task, CravenyLandWork* work, const KwObject& from) {
    const TaskWork* w = task->work;
    work->node = from;
    work->node.flags &= ~3u;
    // The piece's angles replace the template's, while the template's position is kept as an
    // offset: with no rotation, a node at height 5 on a piece at x 100 ends up at (100, 5, 0).
    for (int i = 0; i < 3; ++i) work->node.angles[i] = static_cast<Angle>(w->rotation[i]);
    const KwMatrix m = PiecePlacement(w);
    KwVector at;
    kwTransformPoint(&m, &at, &from.position, 0);
    work->node.position = at;
    // The node has its final angles and position before it is entered. The pointer given here is
    // the one CravenyLandDestruct later uses to remove it.
    DynamicLandAdd(CravenyLandFlags(NodeRadius(work->node)), &work->node, task);
    // The template must have a model, as its centre is read without a test. The model's centre can
    // lie away from the node's origin, so the distance to the player is measured from this world
    // point instead.
    const KwVector centre = static_cast<const KwBasicModel*>(from.model)->centre;
    const KwVector local = {from.position.x + centre.x, from.position.y + centre.y, from.position.z + centre.z};
    kwTransformPoint(&m, &work->centre, &local, 0);
}

// The set-up of o_cy_momocl and o_cy_rcc; false while the init must run again.
bool LandPieceSetUp(Task* task, const KwObject* node, GcColourModel* look, CravenyTree* tree,
                    const CollisionShape* shape) {
    TaskWork* w = task->work;
    // With a subMode other than 0 the range check is skipped, here and in CravenyLandExec, so such
    // a piece does not go away with distance.
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return false;
    CravenyLandWork* work = LandWorkMake(task, CravenyObjectTexList());
    if (!work) return false;
    work->look = look;
    work->tree = tree;
    // The callers pass either a look or a tree, and that picks the display. The tree also makes
    // CravenyLandExec advance the timer.
    if (look) task->display = CravenyLandDisplay;
    if (tree) task->display = CravenyTurnDisplay;
    task->exec = CravenyLandExec;
    task->destructor = CravenyLandDestruct;
    // Pieces without land stop here. Their node.model stays null from the zeroed block, which
    // makes the exec skip the distance test and the destructor skip the removal.
    if (!node) return true;
    LandNodeEnter(task, work, *node);
    if (shape) ColliInit(task, shape, 1, 4);
    return true;
}

// The land-active flag follows a player within the radius + 15 of the point.
void NearFlag(TaskWork* w, const KwVector& at, float radius) {
    // A model radius of 40 sets the flag while a player is within 55 units. CravenyLandFlags adds
    // the same 15 when it picks the size class, so the two margins should change together.
    if (PlayerInSphere(&at, radius + 15.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

} // namespace

std::uint32_t CravenyLandFlags(float modelRadius) { return 1u | LandSizeClass(modelRadius + 15.0f, LandSizeNarrow); }

CravenyLandWork* CravenyLandWorkOf(Task* task) {
    return task ? static_cast<CravenyLandWork*>(task->userData.pointer) : nullptr;
}

// A model in the node shows that land was wanted, not that it is in the list, so the list is
// searched for an entry with this task as owner.
bool CravenyLandHasEntry(Task* task) {
    const CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work || !work->node.model) return false;
    for (int i = 0; i < DynamicLandCount; ++i)
        if (DynamicLandList[i].owner == task) return true;
    return false;
}

void RAILOBJA(Task* task) {
    CravenyModelSet& m = CravenyModels();
    LandPieceSetUp(task, &m.railALand.node, &m.railA, nullptr, nullptr);
}

void MOASIBA(Task* task) {
    CravenyModelSet& m = CravenyModels();
    LandPieceSetUp(task, &m.moasibaLand.node, &m.moasiba, nullptr, nullptr);
}

// The one piece here with everything: land to stand on, turning parts and a capsule of its own.
void MOTOOL(Task* task) {
    CravenyModelSet& m = CravenyModels();
    LandPieceSetUp(task, &m.motoolLand.node, nullptr, &m.motool, MotoolShape);
}

void RAILOBJBL(Task* task) { LandPieceSetUp(task, nullptr, nullptr, &CravenyModels().railBL, nullptr); }
void RAILOBJBR(Task* task) { LandPieceSetUp(task, nullptr, nullptr, &CravenyModels().railBR, nullptr); }

void CravenyLandExec(Task* task) {
    TaskWork* w = task->work;
    // The test must match the one in LandPieceSetUp, or a piece set up without the range check
    // would be dropped on its first update.
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work) return;
    if (work->node.model) NearFlag(w, work->centre, NodeRadius(work->node));
    if (w->collision) ColliRegister(task);
    // Scale x is the turning speed in degrees per update: 2 gives a full turn in about 180
    // updates, a negative value turns the other way and 0 stands still. The 16-bit timer wraps
    // without a jump in the angle.
    if (work->tree && GameFreeze == 0)
        w->timer = static_cast<std::uint16_t>(w->timer + static_cast<std::int32_t>(w->scale.x * CravenyUnitsPerDegree));
}

void CravenyLandDisplay(Task* task) {
    const CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work || !work->look) return;
    // The draw bits are raised for this piece and taken down again after it, so that they don't
    // carry over into what is drawn next.
    kwDrawControlFlags |= DrawBits;
    kwSetTextureList(work->texList);
    kwPushMatrixStack();
    CravenyPlace(task->work);
    EpDrawModel(&work->look->model);
    kwDrawControlFlags &= ~DrawBits;
    kwPopMatrixStack();
}

void CravenyTurnDisplay(Task* task) {
    const CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work || !work->tree) return;
    const TaskWork* w = task->work;
    kwDrawControlFlags |= DrawBits;
    kwSetTextureList(work->texList);
    kwPushMatrixStack();
    CravenyPlace(w);
    EpDrawModel(&work->tree->root.model);
    for (CravenyTree::Child& child : work->tree->children) {
        // Each child gets its own push, so its position is read from the root and the parts don't
        // move one another, unlike the chained lamps of CravenySwingDisplay. They share one timer
        // and turn together.
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), child.position.x, child.position.y, child.position.z);
        // Coming before the child's Y turn, this spins the part about the root's x axis, whichever
        // way the part itself faces. Swapping the two lines would tilt the axis with the part.
        kwRotateMatrixXOrCurrent(w->timer, nullptr);
        kwRotateMatrixYOrCurrent(child.turnY, nullptr);
        EpDrawModel(&child.look.model);
        kwPopMatrixStack();
    }
    kwDrawControlFlags &= ~DrawBits;
    kwPopMatrixStack();
}

void CravenyLandDestruct(Task* task) {
    CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work) return;
    // The land entry goes before the block is freed, because the node it was given lies inside
    // that block.
    if (work->node.model) DynamicLandRemove(task, &work->node);
    MemFree(work, LandSource, 2);
    task->userData.pointer = nullptr;
}

// ---- Fans (o_cy_movent) ------------------------------------------------------------------------

void MOVENT(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CravenyModelSet& m = CravenyModels();
    CravenyLandWork* work = LandWorkMake(task, CravenyObjectTexList());
    if (!work) return;
    TaskWork* w = task->work;
    work->look = &m.movent;
    task->display = CravenyFanDisplay;
    task->exec = CravenyFanExec;
    task->destructor = CravenyFanDestruct;
    w->subMode = 0;
    w->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(CravenyRandom() * 360.0f * CravenyUnitsPerDegree));
    // Subtracting a negative number adds: a draw of 0.5 gives 128 + 136 = 264 units an update, or
    // a turn in about 248 updates. The random speed and start angle keep fans from turning in
    // step.
    work->fanSpeed = 128 - static_cast<std::int32_t>(-273.07f * CravenyRandom());
    work->node = m.moventLand.node;
    work->node.flags &= ~3u;
    // Unlike LandNodeEnter, this drops the template's position and leaves out the x rotation; the
    // land sits right on the placement point.
    work->node.angles[0] = 0;
    work->node.angles[1] = static_cast<Angle>(w->rotation[1]);
    work->node.angles[2] = static_cast<Angle>(w->rotation[2]);
    work->node.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(0x80u | CravenyLandFlags(NodeRadius(work->node)), &work->node, task);
}

void CravenyFanExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work) return;
    TaskWork* w = task->work;
    if (GameFreeze == 0) w->timer = static_cast<std::uint16_t>(w->timer + work->fanSpeed);
    // Measured from the node's position, since a fan's set-up never fills in the centre field.
    if (work->node.model) NearFlag(w, work->node.position, NodeRadius(work->node));
}

void CravenyFanDisplay(Task* task) {
    const CravenyLandWork* work = CravenyLandWorkOf(task);
    if (!work) return;
    const TaskWork* w = task->work;
    CravenyModelSet& m = CravenyModels();
    kwSetTextureList(work->texList);
    kwPushMatrixStack();
    CravenyPlace(w);
    EpDrawModel(&work->look->model);
    kwTranslateMatrix(kwGetCurrentMatrix(), m.moventFanNode.x, m.moventFanNode.y, m.moventFanNode.z);
    // The turn comes after the move to the fan's hub, so the blades spin about their own middle.
    // The body is already drawn and stays still, as does the land.
    kwRotateMatrixZOrCurrent(w->timer, nullptr);
    EpDrawModel(&m.moventFan.model);
    kwPopMatrixStack();
}

// The shared destructor fits because MOVENT gets its block from LandWorkMake and enters the
// block's own node as land.
void CravenyFanDestruct(Task* task) { CravenyLandDestruct(task); }
