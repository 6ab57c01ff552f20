// Stage 03's simple objects: solid pieces players stand on (JO, TOBOKU and
// their far forms), plants drawn by type (JP), scaled decorations (YAJI,
// YAJI2, TESTWOOD), the static tree (TEST) and the pushable block (PIC).
#include "src/stg03_Tolvery/Stage03.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/land/LandBox.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <algorithm>
#include <cmath>

namespace {

// The ranges are squared distances, 1450 * 1450 = 2102500, so a new reach has to be squared before
// it goes in here.
constexpr float FarRange = 2102500.0f;      // 1450 units
constexpr float TobokuFarRange = 656100.0f; // 810 units
constexpr float TestwoodRange = 4202500.0f; // 2050 units

// Solid props keep their land slot in the velocityWork pointer. This cast fits only tasks started
// through SolidStart; JP stores a model in the same field.
KwObject* PropNode(const Task* task) {
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork);
    return slot ? &slot->node : nullptr;
}

// Push, translate, then the rotations about Z, Y and X.
void FrameZYX(const TaskWork* w) {
    // Only the current matrix changes here. Callers push before and pop after, and PropWorldCentre
    // must keep the same order of turns or the activation sphere would leave the drawn model.
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
}

// Turns about X before Y, unlike FrameZYX. The two give the same result only while the X or Y turn
// is zero, so they cannot be swapped for tilted placements.
void FrameZXY(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// The bounds are exclusive: exactly 20 falls into the second class. The margin counts too, so a
// radius of 19 is in the top class for JO with its margin of 2, but in the second for TOBOKU with
// none.
std::uint32_t PropSizeClass(float r) {
    if (r > 20.0f) return 0;
    if (r > 10.0f) return 0x20000000u;
    if (r > 3.0f) return 0x40000000u;
    return 0x60000000u;
}

// Claims a node, copies the template in with the placement's turn and place and
// registers it as land. False (and nothing built) without a free node.
bool SolidStart(Task* task, const KwObject* templ, float margin) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return false;
    const TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    KwObject& node = slot->node;
    // The template is shared, so each prop changes its own copy. The copy must come before the
    // flags, angles and position are set, as it overwrites the whole node.
    node = *templ;
    node.flags &= ~0x3u;
    for (int k = 0; k < 3; ++k) node.angles[k] = static_cast<Angle>(w->rotation[k]);
    node.position = {w->position.x, w->position.y, w->position.z};
    // The land system is given the node inside the slot, so the slot has to last as long as the
    // registration. Callers set LandObjectRelease as the destructor for this.
    DynamicLandAdd(1u | PropSizeClass(LandNodeRadius(node) + margin), &node, task);
    return true;
}

// The land model's centre in the world (through the placement's place and Z, Y, X turns).
KwVector PropWorldCentre(const TaskWork* w, const KwObject* node) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    // The node's model is read without a test, so it must be a land node that has one. The centre
    // is in model space, hence the transform.
    const auto* model = static_cast<const KwBasicModel*>(node->model);
    KwVector c = {};
    kwTransformPoint(&m, &c, &model->centre, 0);
    return c;
}

// Bit 0x100 is renewed on each update: set while a player is inside the sphere, cleared otherwise.
// The other flags stay as they are.
void PropLandActive(TaskWork* w, const KwVector& centre, float radius) {
    if (PlayerInSphere(&centre, radius)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

// ---- JO -----------------------------------------------------------------------------------------

int JoOf(const TaskWork* w) { return JoVariant(w->scale.x); }

// Works only after JoStart has put the world centre into scale; before that the fields hold the
// placement's values. The centre is not computed again, so a JO moved later would keep its old
// sphere.
void JoActive(Task* task) {
    TaskWork* w = task->work;
    const KwObject* node = PropNode(task);
    if (!node) return;
    // The centre computed at the start rides in the scale fields.
    const KwVector c = {w->scale.x, w->scale.y, w->scale.z};
    PropLandActive(w, c, LandNodeRadius(*node) + 5.0f);
}

void JoExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    JoActive(task);
}

void JoFarExec(Task* task) {
    if (ObjectRangeCheck(task, FarRange)) return;
    JoActive(task);
}

void JoDraw(Task* task, bool alpha) {
    const TaskWork* w = task->work;
    // The draw flags are global, so they are saved and put back to keep the added bits from
    // reaching later draws.
    const std::uint32_t saved = kwDrawControlFlags;
    if (alpha) kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZYX(w);
    // The lift of 0.5 follows the turns, so it runs along the model's own Y axis and leans with a
    // tilted piece.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.5f, 0.0f);
    // The variant is added to the first index, so the JO models must stay consecutive and in the
    // same order as the JO land entries.
    EpDrawModel(TolveryModel(TqJo0 + task->work->subMode));
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void JoDisplay(Task* task) { JoDraw(task, false); }
void JoDisplayAlpha(Task* task) { JoDraw(task, true); }

void JoStart(Task* task, float range, TaskFunc exec) {
    if (ObjectRangeCheck(task, range)) return;
    TaskWork* w = task->work;
    // The variant has to be read before scale is overwritten with the centre below; from then on
    // subMode is the only record of it.
    const int variant = JoOf(w);
    const KwObject* templ = TolveryLand(TqLandJo0 + variant);
    // Without a slot nothing was built or registered, so the task simply frees itself at its next
    // update.
    if (!SolidStart(task, templ, 2.0f)) {
        task->exec = TaskFree;
        return;
    }
    w->subMode = static_cast<std::uint8_t>(variant);
    const KwVector c = PropWorldCentre(w, templ);
    w->scale = {c.x, c.y, c.z};
    task->exec = exec;
    task->display = variant < 2 ? JoDisplayAlpha : JoDisplay;
    task->destructor = LandObjectRelease;
}

// ---- TOBOKU -------------------------------------------------------------------------------------

void TobokuDisplay(Task* task) {
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZYX(task->work);
    EpDrawModel(TolveryModel(TqToboku));
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

// The id stays in subMode and tells TobokuExec which range to use. Unlike JO, the scale fields are
// left alone.
void TobokuStart(Task* task, float range, std::uint8_t id) {
    if (ObjectRangeCheck(task, range)) return;
    if (!SolidStart(task, TolveryLand(TqLandToboku), 0.0f)) {
        task->exec = TaskFree;
        return;
    }
    task->work->subMode = id;
    task->exec = TobokuExec;
    task->display = TobokuDisplay;
    task->destructor = LandObjectRelease;
}

// ---- JP -----------------------------------------------------------------------------------------

void JpDisplay(Task* task) {
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZXY(task->work);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.5f, 0.0f);
    // velocityWork holds the model that JpStart chose by type, not velocity data.
    EpDrawModel(reinterpret_cast<KwGcModel*>(task->velocityWork));
    kwPopMatrixStack();
}

// The result can be ignored because nothing follows the check.
void JpFarExec(Task* task) { ObjectRangeCheck(task, FarRange); }

void JpStart(Task* task, float range, TaskFunc exec) {
    // A range of 0 stands for the default check, which is how JP and JP_FAR share this start.
    if (range > 0.0f ? ObjectRangeCheck(task, range) : ObjectRangeCheckDefault(task)) return;
    // The type's model and list are borrowed into the two work slots, cleared (not freed) at the end.
    task->velocityWork = reinterpret_cast<VelocityWork*>(TolveryModel(TqJp0 + JpType(task->work->scale.x)));
    task->extraWork = reinterpret_cast<ExtraWork*>(TolveryTexList());
    task->exec = exec;
    task->display = JpDisplay;
    task->destructor = ObjStaticWorkDestruct;
}

// ---- YAJI, TESTWOOD, TEST ------------------------------------------------------------------------

void YajiDraw(Task* task, int model, bool alpha) {
    const TaskWork* w = task->work;
    KwGcModel* m = TolveryModel(model);
    const std::uint32_t saved = kwDrawControlFlags;
    if (alpha) kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZYX(w);
    // Scale is stored as an addition to natural size: 0 draws the model unchanged, 0.5 half as
    // large again.
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
    // The culling sphere grows with the largest scale for the draw only.
    const float radius = m->radius;
    // A radius of 10 with scales 0.5, 0 and 2 becomes 30 for this draw. The model is shared, so
    // the old radius must be put back at once or it would grow with every draw.
    m->radius = radius * (std::max({w->scale.x, w->scale.y, w->scale.z}) + 1.0f);
    kwDrawGcModel(m);
    m->radius = radius;
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void YajiDisplay(Task* task) { YajiDraw(task, TqYaji, false); }
void Yaji2Display(Task* task) { YajiDraw(task, TqYaji2, true); }

void TestwoodExec(Task* task) { ObjectRangeCheck(task, TestwoodRange); }

void TestwoodDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZXY(w);
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
    kwDrawGcModel(TolveryModel(TqTestwood));
    kwPopMatrixStack();
}

void TestDisplay(Task* task) {
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    FrameZXY(task->work);
    kwDrawGcModel(TolveryModel(TqTest));
    kwPopMatrixStack();
}

// These props allocate nothing, so an empty destructor is enough and the update is just the range
// check.
void Decoration(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = display;
    task->destructor = EmptyFunc;
}

} // namespace

// Always gives 0 to 2. The fraction is dropped, then only the low byte counts: 1.9 gives 1, 7
// gives 2, 256 gives 0 and -1 becomes 255 and so 2.
int JoVariant(float scaleX) { return std::min(static_cast<int>(static_cast<std::uint8_t>(static_cast<std::int32_t>(scaleX))), 2); }

// Gives 0 to 17 for negative input too, since the remainder is taken unsigned: 20 gives 2 and -1
// gives 3.
int JpType(float scaleX) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaleX)) % 18u);
}

void JO(Task* task) { JoStart(task, 0.0f, JoExec); }
void JO_FAR(Task* task) { JoStart(task, FarRange, JoFarExec); }
void TOBOKU(Task* task) { TobokuStart(task, 0.0f, 0); }
void TOBOKU_FAR(Task* task) { TobokuStart(task, TobokuFarRange, 1); }

// Recomputes the world centre on every update and adds a margin of 10 to the land radius, so the
// flag is set shortly before a player touches the piece.
void TobokuExec(Task* task) {
    if (task->work->subMode == 1 ? ObjectRangeCheck(task, TobokuFarRange) : ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwObject* node = PropNode(task);
    if (!node) return;
    PropLandActive(w, PropWorldCentre(w, node), LandNodeRadius(*node) + 10.0f);
}

void JP(Task* task) { JpStart(task, 0.0f, RangeCheckOnlyObject); }
void JP_FAR(Task* task) { JpStart(task, FarRange, JpFarExec); }
void YAJI(Task* task) { Decoration(task, YajiDisplay); }
void YAJI2(Task* task) { Decoration(task, Yaji2Display); }
void TestTreeInit(Task* task) { Decoration(task, TestDisplay); }

void TESTWOOD(Task* task) {
    if (ObjectRangeCheck(task, TestwoodRange)) return;
    task->exec = TestwoodExec;
    task->display = TestwoodDisplay;
    task->destructor = EmptyFunc;
}

void PIC(Task* task) {
    // The block uses TOBOKU's visual model but not its land slot; everything else is left to the
    // shared physics setup.
    ComObjPhysSetup(task, TolveryTexList(), TolveryModel(TqToboku), 0x1800, ComObjModeDespawn | ComObjModeSecondTable);
}
