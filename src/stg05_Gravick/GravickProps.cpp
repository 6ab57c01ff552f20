// Barrels (DRMCN) and sheds (GKSHED) that break into fragments, and the
// gravestones that stand as solid ground with a swinging ornament.
#include "src/stg05_Gravick/GravickModels.h"
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

namespace {

float PropRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The offset of 9 is the middle of the 18-high drawn drum and 5 is its half width, so a change to
// that box needs one here.
CollisionShape DrumShape[1] = {{0, ColliFormCylinder, 0, 0x20, 0x400, {0, 9, 0}, 5.0f, 9.0f, 0, 0, 0, 0, 0}};
CollisionShape ShedShape[1] = {{0, ColliFormSphere, 0, 0x20, 0x400, {0, 10, 0}, 15.0f, 0, 0, 0, 0, 0, 0}};
CollisionShape StoneShape[1] = {{0, ColliFormSlope, 0, 0, 0, {0, 10, 0}, 7.0f, 10.0f, 1.0f, 0, 0, 0, 0}};

// The link word the link's owner writes, kept in the task's user slot.
const KwVector** PropLinkWord(Task* task) {
    // The slot itself, not what it points to, serves as the link word: its address goes to
    // ObjLinkAdd and ObjLinkRemove, so these tasks cannot also keep a record there.
    static_assert(sizeof(task->userData.pointer) == sizeof(const KwVector*));
    return reinterpret_cast<const KwVector**>(reinterpret_cast<void*>(&task->userData));
}

void DrumDisplay(Task* task);
void ShedDisplay(Task* task);
// The display function doubles as the kind mark, so PropInit has to set it before PropExec runs,
// and it cannot be swapped on a live prop.
bool PropIsDrum(const Task* task) { return task->display == DrumDisplay; }
GcColourModel* PropLook(const Task* task) { return PropIsDrum(task) ? &GravickModels().drum : &GravickModels().shed; }

void PropDraw(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwDrawGcModel(&PropLook(task)->model);
    kwPopMatrixStack();
}

// The shared destructor of the linked objects: the link word leaves the table.
void PropDestruct(Task* task) {
    if (task->work && task->work->collision) ObjLinkRemove(PropLinkWord(task));
}

void PropBreak(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    for (int i = 0; i < 17; ++i) {
        const float distance = PropRandom() * 4.0f + 3.0f;
        const float speed = PropRandom() * 0.7f + 1.0f;
        const float size = PropRandom() * 3.0f + 6.0f;
        DustPtclBurst(&at, distance, speed, size);
    }
    // Starts the count that PropExec steps through; the dust goes out on this frame, the fragments
    // two frames later.
    task->work->id = 1;
    EnemyBouncePlayer(0);
}

void PropCrash(Task* task, bool drum) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    GcColourModel* look = PropLook(task);
    // The fragments: pieces of the look, spread round the base.
    EfCrash3DPart parts[15];
    // The array holds 15, the larger count. Drum piece 1 stands at 60 degrees: x 2, z 3.46, height
    // 3 + 4 = 7. Heights cycle through 3, 7 and 11.
    const int count = drum ? 6 : 15;
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(count);
        parts[i] = {GravickObjectTexList(), &look->model, {std::cos(a) * 4.0f, 3.0f + static_cast<float>(i % 3) * 4.0f,
                                                           std::sin(a) * 4.0f}, {0, 0, 0}};
    }
    EfCrash3DObject(w->rotation[1], &at, parts, count, 0.9f, 0.5f, at.y - 10000.0f, nullptr, EfCrashGcModel);
}

void PropExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const bool drum = PropIsDrum(task);
    if (w->id == 0) {
        // A non-null link word or a non-zero scale.x breaks the prop with no hit at all.
        const bool linked = *PropLinkWord(task) != nullptr || w->scale.x != 0.0f;
        bool hit = linked;
        if (drum) {
            if (Task* other = ColliGetPlayerHitTask(task)) hit = hit || PlayerAttackHit(task, other) != 0;
        } else {
            hit = hit || (w->flags & 0x4) != 0;
        }
        if (hit) PropBreak(task);
        // Registered while the prop is whole, the breaking frame included; from id 1 on this call
        // is no longer reached.
        ColliRegister(task);
        return;
    }
    const float p[3] = {w->position.x, w->position.y, w->position.z};
    // From here id counts frames. A drum plays its sound and scores 20 on each of ids 1 to 5, 100
    // in all by the frame that removes it; a shed sounds once, at id 2, and scores nothing here.
    if (drum) {
        ComObjPlaySe(0, p);
        if (w->id == 2) PropCrash(task, true);
        ScoreAdd(20);
    } else if (w->id == 2) {
        ComObjPlaySe(0, p);
        PropCrash(task, false);
    }
    if (w->id > 4) {
        // A prop with a set entry is deleted through it; one without an entry just has its task
        // freed.
        if (task->setStatus) ObjectDeletePermanent(task);
        else task->exec = TaskFree;
    }
    ++w->id;
}

// Both bodies are the same, but PropIsDrum compares their addresses, so they must stay two
// functions.
void DrumDisplay(Task* task) { PropDraw(task); }
void ShedDisplay(Task* task) { PropDraw(task); }

void PropInit(Task* task, TaskFunc display, CollisionShape* shape) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = display;
    task->exec = PropExec;
    task->destructor = PropDestruct;
    w->subMode = 0;
    ColliInitShared(task, shape, 1, 4);
    // The low five bits of rotation[2] are a link number from 0 to 31, not an angle; PropDraw
    // turns by rotation[1] alone.
    ObjLinkAdd(w->rotation[2] & 0x1f, PropLinkWord(task));
    w->id = 0;
}

} // namespace

void DrumCanInit(Task* task) { PropInit(task, DrumDisplay, DrumShape); }
void ShedInit(Task* task) { PropInit(task, ShedDisplay, ShedShape); }

// ---- Gravestones ------------------------------------------------------------------------------

namespace {

// The stone's own copy of the land node. Dynamic land is added and removed by this address, so the
// record must stay in place until GraveStoneDestruct has taken the node out.
struct StoneRecord {
    KwObject node;
};

StoneRecord* StoneOf(Task* task) { return static_cast<StoneRecord*>(task->userData.pointer); }

const GravickBox& StoneBox(const TaskWork* w) {
    GravickModelSet& m = GravickModels();
    // Bit 0 of rotation[0] picks the stone's shape, so the land node is given only the yaw as its
    // angle.
    return (w->rotation[0] & 1) ? m.stoneB : m.stoneA;
}

void GraveStoneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const StoneRecord* stone = StoneOf(task);
    if (stone && stone->node.model) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // For stoneA the radius is sqrt(49 + 100 + 1) = 12.25, so the flag is up while a player is
        // within 17.25 of the stone's position and is cleared again outside.
        if (PlayerInSphere(&at, GravickLandRadius(stone->node) + 5.0f)) w->flags |= 0x100;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
    ColliRegister(task);
}

void GraveStoneDisplay(Task* task) {
    const TaskWork* w = task->work;
    GravickModelSet& m = GravickModels();
    const GravickBox& box = StoneBox(w);
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    PointLightPick(&at, box.land.radius);
    PointLightApplyMatrix(kwGetCurrentMatrix());
    kwDrawGcModel(const_cast<KwGcModel*>(&box.look.model));
    PointLightEnd();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 2.5f, 2.5f);
    // 2560 units of 65536 per frame make one swing in 25.6 frames, 3 degrees to each side. The
    // timer is a random offset set in GraveStoneInit, so neighbouring stones need not swing in
    // step.
    const Angle swing = AngleFromDegrees(kwGetSine(static_cast<Angle>((w->timer + ClockFrameCount) * 2560u)) * 3.0f);
    kwRotateMatrixZOrCurrent(swing, nullptr);
    kwDrawGcModel(&m.ornament.model);
    kwPopMatrixStack();
}

void GraveStoneDestruct(Task* task) {
    StoneRecord* stone = StoneOf(task);
    if (!stone) return;
    // The node has to leave the dynamic land before the memory that holds it is freed.
    if (stone->node.model) DynamicLandRemove(task, &stone->node);
    MemFree(stone, "o_gk_gravestone", 1);
    task->userData.pointer = nullptr;
}

} // namespace

void GraveStoneInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* stone = static_cast<StoneRecord*>(MemCalloc(1, sizeof(StoneRecord), "o_gk_gravestone", 2));
    if (!stone) return;
    TaskWork* w = task->work;
    task->userData.pointer = stone;
    task->display = GraveStoneDisplay;
    task->exec = GraveStoneExec;
    task->destructor = GraveStoneDestruct;
    w->subMode = 0;
    w->timer = static_cast<std::uint16_t>(PropRandom() * 60.0f);
    const std::int32_t angles[3] = {0, w->rotation[1], 0};
    GravickLandAdd(&stone->node, StoneBox(w).node, {w->position.x, w->position.y, w->position.z}, angles, 0x21u, 5.0f,
                   task);
    ColliInitShared(task, StoneShape, 1, 4);
}
