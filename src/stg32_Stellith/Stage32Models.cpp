// Stage 32's models (coloured boxes of the program's own until the stage's
// data exists) and the helpers its objects share: placement, tinted draws,
// the size class of dynamic land and the silhouette under a container.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/set/SetObject.h"

#include <algorithm>
#include <cmath>

// Supplies the stage's objects with shared box models and the routines that place, draw and ground
// them. The model set is built on the first request and every later request gets the same set. An
// object that can be stood on copies a land box's node, has it sized and entered as dynamic land
// under its task, and later gives back that same node with that same task. A silhouette goes from
// a record's top view to a point light, and the record belongs to whoever created it.
void Stage32Box::Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
    // The index of a corner is three bits: bit 0 picks x1 over x0, bit 1 picks y1, bit 2 picks z1.
    // Corner 5 (binary 101) is therefore x1, y0, z1. The face lists below depend on this order.
    const std::vector<KwVector> p = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                     {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                           {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        // Swapping each pair turns the winding around, so 0,1,2,3 becomes 1,0,3,2 and the face has
        // a strip for either side. Six faces give twelve strips.
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    float r = 0.0f;
    // The radius is measured from the model's origin, not from the middle of the box, so a box
    // standing on its origin still fits. The tank, 10 wide each way and 46 high, gets the root of
    // 100 + 2116 + 100, about 48.1.
    for (const KwVector& v : p) r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    cnk.Build(p, argb, strips, r);
}

Stage32ModelSet& Stage32Models() {
    static Stage32ModelSet set;
    set.Build();
    return set;
}

void Stage32ModelSet::Build() {
    // Each Stage32Models call comes through here, so this test keeps models that objects already
    // point to from being built again.
    if (built) return;
    built = true;
    meteo[0].Build(-18, -18, -18, 18, 18, 18, 0xFF806050u);
    meteo[1].Build(-24, -14, -20, 24, 14, 20, 0xFF705848u);
    for (int i = 0; i < 3; ++i) meteoPiece[i].Build(-3, -3, -3, 3, 3, 3, 0xFF907060u);
    meteoFall.Build(-20, -20, -20, 20, 20, 20, 0xFFFF7020u);
    fireBall.Build(-8, -8, -8, 8, 8, 8, 0xFFFFA030u);
    for (auto& p : firePiece) p.Build(-2, -2, -2, 2, 2, 2, 0xFFFF6020u);
    contWood.Build(-10, 0, -10, 10, 20, 10, 0xFFB07840u);
    iron3.Build(-10, 0, -10, 10, 20, 10, 0xFF8890A0u);
    for (auto& p : woodPiece) p.Build(-3, -1, -3, 3, 1, 3, 0xFFA06830u);
    solid3.Build(-10, -10, -10, 10, 10, 10, 0xFF6080C0u);
    tank.Build(-10, 0, -10, 10, 46, 10, 0xFF50A060u);
    meteoBig.Build(-30, -30, -30, 30, 30, 30, 0xFFA05030u);
    for (auto& p : meteoBigPiece) p.Build(-5, -5, -5, 5, 5, 5, 0xFFB06040u);
    hazBomb.Build(-5, -5, -5, 5, 5, 5, 0xFF202020u);
    meteoBigGlow.Box(-32, -5, -32, 32, 5, 32, 0xFF8040FFu);
    contBox.Box(-65, 0, -65, 65, 40, 65, 0x9098A8FFu);
    contBoxGlow.Box(-66, 40, -66, 66, 42, 66, 0x60E0FFFFu);
    airCont.Box(-40, -10, -40, 40, 10, 40, 0xA0A8B8FFu);
    airGlow.Box(-41, 10, -41, 41, 12, 41, 0x60FFA0FFu);
    shutFrame.Box(-40, 0, -6, 40, 80, 6, 0x707888FFu);
    shutLamp.Box(-3, -3, -3, 3, 3, 3, 0xFFFFFFFFu);
    shutClosed.Box(-30, 0, -5, 30, 80, 5, 0xC04040FFu);
    shutOpen.Box(-30, 78, -5, 30, 80, 5, 0xC04040FFu);
    fence.Box(-60, 0, -2.5f, 60, 20, 2.5f, 0x8088A0FFu);
    fenceGlow.Box(-60, 18, -3, 60, 20, 3, 0xFFFFFFFFu);
    pole.Box(-8, 0, -8, 8, 40, 8, 0x9090A0FFu);
    poleTop.Box(-10, 40, -10, 10, 44, 10, 0xC0C0D0FFu);
    poleGlow.Box(-4, 44, -4, 4, 52, 4, 0xFFFFFFFFu);
    dmark.Box(-8, 0, -8, 8, 16, 8, 0x807868FFu);
    dmarkGlow.Box(-3, 16, -3, 3, 20, 3, 0xFFFFFFFFu);
    bline.Box(-4, 0, -1, 4, 1, 1, 0xFFFFC0FFu);
    stage.Box(-50, -10, -50, 50, 0, 50, 0x607090FFu);
    boringBase.Box(-12, 0, -12, 12, 6, 12, 0x707070FFu);
    boringDrill.Box(-4, 0, -4, 4, 40, 4, 0xC0A040FFu);
    pic.Box(-1, 0, -1, 1, 8, 1, 0xB09070FFu);
    shutterPanel[0].Box(-30, -2, -30, 30, 2, 30, 0x8090A0FFu);
    shutterPanel[1].Box(-30, -2, -30, 30, 2, 30, 0x708090FFu);
    // The land boxes repeat the extents of the drawn boxes above (65, 0 to 40, 65 here, as in
    // contBox), so that what is seen and what is stood on agree. Change both together.
    contBoxLand.BuildCentred(65.0f, 0.0f, 40.0f, 65.0f);
    airLand.BuildCentred(40.0f, -10.0f, 10.0f, 40.0f);
    shutLand.BuildCentred(30.0f, 0.0f, 80.0f, 5.0f);
    shutOpenLand.BuildCentred(30.0f, 78.0f, 80.0f, 5.0f, 40.0f);
    stageLand.BuildCentred(50.0f, -10.0f, 0.0f, 50.0f);
    stageStep.Build(50.0f, -10.0f, -20.0f, 70.0f, -5.0f, 20.0f, 40.0f);
    dmarkLand.BuildCentred(8.0f, 0.0f, 16.0f, 8.0f);
    for (auto& l : shutterLand) l.BuildCentred(30.0f, -2.0f, 2.0f, 30.0f);
    // A slab 100 units thick far down the z axis, not a box around the stage.
    sky.Build(-3500, -3500, -3500, 3500, 3500, -3400, 0xFF080818u);
    body[0].Build(-300, -300, -300, 300, 300, 300, 0xFF3050A0u);
    body[1].Build(-900, -100, -900, 900, 100, 900, 0xFF402850u);
    body[2].Build(-200, -200, -200, 200, 200, 200, 0xFFA06040u);
}

void Stage32PlacementDone(Task* task) {
    // Cut to 16 bits the mask is 0x7FFE, so the other fourteen flags stay as they are. A task
    // without a placement record is left alone.
    if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
}

// Leaves one matrix on the stack, which the caller must pop after drawing. The turns come after
// the translation, so the model turns about its own place.
void Stage32PushPlace(const TaskWork* w) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), nullptr);
}

// The limits are exclusive: a radius of 15 makes exactly 30 and gives 0x60000000, while 16 makes
// 31 and gives 0x40000000. The class sits in the high bits so that it can be joined to the
// caller's land flags with an or.
std::uint32_t Stage32SizeClass(float radius) {
    const float r = radius + 15.0f;
    if (r > 200.0f) return 0;
    if (r > 100.0f) return 0x20000000u;
    if (r > 30.0f) return 0x40000000u;
    return 0x60000000u;
}

void Stage32DrawTinted(KwModel* model, std::uint32_t tint) {
    if (!model) return;
    CnkModelDrawTint(tint, model);
}

struct SilhouetteRecord {
    TopViewTexture view;
};

SilhouetteRecord* SilhouetteRecordCreate() {
    auto* r = static_cast<SilhouetteRecord*>(MemCalloc(1, sizeof(SilhouetteRecord), "o_sl_contwood", 207));
    if (r) TopViewTexCreate(&r->view, 64);
    return r;
}

void SilhouetteRecordFree(SilhouetteRecord* record) {
    if (!record) return;
    // The view lies inside the record, so it has to be released before the record's memory goes.
    TopViewTexRelease(&record->view);
    MemFree(record, "o_sl_contwood", 179);
}

void SilhouettePass(SilhouetteRecord* record, const TaskWork* place, KwModel* model, float h, float s) {
    if (!record || !record->view.target || !model) return;
    const KwVector at = {place->position.x, place->position.y, place->position.z};
    // The view's half size: the values scale the model's own size.
    TopViewTexRenderBegin(&record->view, h * model->radius, s, 0.0f, &at);
    // Drawn between the begin and end calls, so the black shape lands in the record's view and not
    // in the scene.
    Stage32PushPlace(place);
    CnkModelDrawTint(0xFF000000u, model);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    // The light gets pointers into the record, so it is added only once the view has been drawn.
    PointLightAdd(&at, 2, 90.0f, &record->view.light, 0, &record->view.projection);
}

KwObject* Stage32LandNodeAdd(Task* task, const LandBoxModel& box, std::uint32_t flags, bool allTurns) {
    auto* node = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), "o_sl_land", 115));
    if (!node) return nullptr;
    *node = box.node;
    node->flags &= ~3u;
    // The whole node was copied, links included. Left in place, they would tie every object's node
    // to the child and sibling of the shared box.
    node->child = nullptr;
    node->sibling = nullptr;
    const TaskWork* w = task->work;
    // Without allTurns only the y turn is taken, which suits an owner that also draws itself with
    // the y turn alone.
    node->angles[0] = allTurns ? static_cast<Angle>(w->rotation[0]) : 0;
    node->angles[1] = static_cast<Angle>(w->rotation[1]);
    node->angles[2] = allTurns ? static_cast<Angle>(w->rotation[2]) : 0;
    // The place is taken once, here. An owner that moves afterwards must move its node too.
    node->position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(flags | Stage32SizeClass(box.model.radius), node, task);
    return node;
}

void Stage32LandNodeRemove(Task* task, KwObject** node) {
    if (!*node) return;
    // The land has to let go of the node before it is freed, or it would keep a pointer to freed
    // memory. Clearing the owner's pointer at the end makes a second call harmless.
    if ((*node)->model) DynamicLandRemove(task, *node);
    MemFree(*node, "o_sl_land", 142);
    *node = nullptr;
}
