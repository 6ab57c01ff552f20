// The stage's own models and the land objects its solid objects register.
// The models are data of the program: coloured boxes with a box-shaped land
// model beside each solid one.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>

namespace {

// A box-shaped land model: eight corners, six faces seen from both sides.
struct SvLandBox {
    // The corners are numbered by bits: 1 picks z1 over z0, 2 picks x1 over x0, and 4 picks the
    // lower y0 over y1. Corner 6 is therefore (x1, y0, z0).
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet;
    KwBasicMaterial material;
    KwBasicModel model;
    KwObject node;

    // Fills the box from two opposite corners given relative to the node's own origin; `at`
    // becomes the node's local position. The mesh set, model and node then point into this same
    // struct, so a built box must not be copied or moved.
    void Build(float x0, float y0, float z0, float x1, float y1, float z1, const KwVector& at) {
        const KwVector p[8] = {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}, {x1, y1, z1},
                               {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z0}, {x1, y0, z1}};
        for (int i = 0; i < 8; ++i) points[i] = p[i];
        // Four indices a face, in the order top, bottom, x0, x1, z0, z1. Each four run in zigzag
        // and not around the edge: the top goes (x0,z0), (x0,z1), (x1,z0), (x1,z1). The counts 6
        // and 24 in the mesh set must follow this table.
        const std::uint16_t q[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
        std::memcpy(indices, q, sizeof q);
        meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
        material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
        const KwVector c = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
        const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
        // The radius is half the box's diagonal, measured from its centre. The kiln has half sizes
        // 12, 20 and 15, which gives the square root of 769, about 27.7.
        model = {points, nullptr, 8, &meshSet, &material, 1, 1, c, std::sqrt(dx * dx + dy * dy + dz * dz)};
        node = {};
        // The template keeps its two lowest bits set; SulvaneLandPlace clears them in each copy,
        // leaving 0x14.
        node.flags = 0x17u;
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.position = at;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// One row for each SulvaneModelId, in the order of that enum, because the id is used directly as
// the index. The corners are those of the drawn box, the lower value first on each axis.
struct SvModelRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
    bool solid;
    KwVector landAt;  // the land template's local position
};

// Sizes follow the collision shapes and land radii the objects rely on.
constexpr SvModelRow SvModelRows[SvModelCount] = {
    {-30, 0, -5, 30, 40, 5, 0x806040FFu, true, {0, 0, 0}},            // timber frame
    {-25, -3, -25, 25, 0, 25, 0x906848FFu, true, {0, 0, 0}},          // lift platform
    {-40, -2, -2, 40, 2, 2, 0x705030FFu, true, {0, 0, 0}},            // bar
    {-20, -1, -8, 20, 1, 8, 0xA07850FFu, true, {0, 0, 0}},            // planks
    {-8, -1, -20, 8, 1, 20, 0xA07850FFu, true, {0, 0, 0}},            // planks, second form
    {-15, -18, 30, 15, 18, 70, 0x606060FFu, true, {0, -18.07f, 49.5f}}, // machine frame
    {-3, -20, -20, 3, 20, 20, 0x808080FFu, true, {0, 1.5f, 64}},      // machine wheel
    {-15, 0, -10, 15, 8, 10, 0x705040FFu, true, {0, 0, 0}},           // cart
    {-12, 0, -12, 12, 40, 18, 0x604030FFu, true, {0, 0, 0}},          // kiln
    {-11, -15, -1, 11, 0, 1, 0x402010FFu, false, {0, 0, 0}},          // kiln door
    {-36, -36, -5, 36, 36, 5, 0x505060FFu, true, {0, 0, 0}},          // fan housing
    {-30, -4, -1, 30, 4, 1, 0xA0A0B0FFu, false, {0, 0, 0}},           // rotor
    {-15, -10, -1, 15, 10, 1, 0x806040FFu, true, {0, 13.4f, -2.3f}},  // signboard
    {-12, 5, -1.5f, 12, 21, -1.2f, 0xE0E0C0FFu, false, {0, 0, 0}},    // board picture
    {-25, -2, -15, 25, 2, 15, 0xB08860FFu, true, {0, 0, 0}},          // scaffold
    {-4, -8, -4, 4, 4, 4, 0x404040FFu, false, {0, 0, 0}},             // lamp
    {-5, 0, -5, 5, 18, 5, 0x806030FFu, false, {0, 0, 0}},             // barrel
    {-1.5f, -31, -25, 4.5f, 5, 25, 0x503020FFu, false, {0, 0, 0}},    // door
    {-8, 0, -1, 8, 12, 1, 0x907050FFu, false, {0, 0, 0}},             // sign
    {-4, -4, -4, 4, 4, 4, 0x705040FFu, false, {0, 0, 0}},             // cart piece
    {-3, 0, -3, 3, 6, 3, 0x40A040FFu, false, {0, 0, 0}},              // grass
    {-27, -30, -1, 27, 30, 1, 0x705030FFu, false, {0, 0, 0}},         // lattice
    {-2, 0, -40, 2, 1, 40, 0x606060FFu, false, {0, 0, 0}},            // rail
    {-30, 0, -3, 30, 60, 3, 0x806040FFu, false, {0, 0, 0}},           // ring frame
    {-43.5f, 0, -0.5f, 43.5f, 19, 0.5f, 0x806040FFu, false, {0, 0, 0}}, // fence
    {-2, 0, -2, 2, 20, 2, 0x30A050FFu, false, {0, 0, 0}},             // weed
    {-5, 0, -5, 5, 8, 5, 0xE0E0D0FFu, false, {0, 0, 0}},              // skull
    {-5, 0, -5, 5, 15, 5, 0x707078FFu, false, {0, 0, 0}},             // fire statue body
    {-3, -2, -1, 3, 2, 2, 0x505058FFu, false, {0, 0, 0}},             // its mouth
    {-4, 0, -3, 4, 2, 1, 0x606068FFu, false, {0, 0, 0}},              // its lid
    {-4, 0, -4, 4, 6, 4, 0xC09050FFu, false, {0, 0, 0}},              // liftable pot
};

// Builds all the models together on the first request and hands out pointers to them from then on.
// The land box of a row that is not solid stays unbuilt, which is why SulvaneModel returns null
// for it.
struct SvModels {
    GcColourModel drawn[SvModelCount];
    SvLandBox land[SvModelCount];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < SvModelCount; ++i) {
            const SvModelRow& r = SvModelRows[i];
            drawn[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
            if (!r.solid) continue;
            // The land box is given about its template position, as the objects place it.
            const KwVector a = r.landAt;
            // Taking landAt off the corners here cancels the position the node gets, so land and
            // drawn box coincide. For the machine frame, y runs from -18 + 18.07 = 0.07 to 36.07,
            // and the node at -18.07 brings it back to -18 to 18.
            land[i].Build(r.x0 - a.x, r.y0 - a.y, r.z0 - a.z, r.x1 - a.x, r.y1 - a.y, r.z1 - a.z, a);
        }
    }
};
// Placed land objects copy only the node and go on pointing at the models in here, so this set has
// to outlive them all.
SvModels SvModelSet;

TexListEntry SvObjectEntries[47] = {};
// The count is written twice, here and in the array above, and the two must stay equal.
TexList SvObjectList = {{SvObjectEntries, 47}};

// The surface animation: the body's 15 frames, then the sheets' 14.
TexListEntry SvSurfaceEntries[29] = {
    {"tx_mine001", 0, nullptr},     {"tx_mine002", 0, nullptr},     {"tx_mine003", 0, nullptr},
    {"tx_mine004", 0, nullptr},     {"tx_mine005", 0, nullptr},     {"tx_mine006", 0, nullptr},
    {"tx_mine007", 0, nullptr},     {"tx_mine008", 0, nullptr},     {"tx_mine009", 0, nullptr},
    {"tx_mine010", 0, nullptr},     {"tx_mine011", 0, nullptr},     {"tx_mine012", 0, nullptr},
    {"tx_mine013", 0, nullptr},     {"tx_mine014", 0, nullptr},     {"tx_mine015", 0, nullptr},
    {"tx_minemizu001", 0, nullptr}, {"tx_minemizu002", 0, nullptr}, {"tx_minemizu003", 0, nullptr},
    {"tx_minemizu004", 0, nullptr}, {"tx_minemizu005", 0, nullptr}, {"tx_minemizu006", 0, nullptr},
    {"tx_minemizu007", 0, nullptr}, {"tx_minemizu008", 0, nullptr}, {"tx_minemizu009", 0, nullptr},
    {"tx_minemizu010", 0, nullptr}, {"tx_minemizu011", 0, nullptr}, {"tx_minemizu012", 0, nullptr},
    {"tx_minemizu013", 0, nullptr}, {"tx_minemizu014", 0, nullptr}};
// The count 29 is the 15 body frames plus the 14 sheet frames. The body comes first, so the sheets
// start at index 15.
TexList SvSurfaceList = {{SvSurfaceEntries, 29}};

} // namespace

// The id is not checked and must lie below SvModelCount. What comes back belongs to the shared
// set: callers neither free it nor change it, as every object of that kind uses the same model.
SulvaneSolid SulvaneModel(SulvaneModelId id) {
    SvModelSet.Build();
    const bool solid = SvModelRows[id].solid;
    return {&SvModelSet.drawn[id].model, solid ? &SvModelSet.land[id].node : nullptr};
}

// These four functions give two views of the same two lists: KwTexList for setting the textures
// when drawing, and the full TexList for code that needs that type.
KwTexList* SulvaneObjectTexList() { return &SvObjectList; }
KwTexList* SulvaneSurfaceTexList() { return &SvSurfaceList; }
TexList* SulvaneObjectTexListEntry() { return &SvObjectList; }
TexList* SulvaneSurfaceTexListEntry() { return &SvSurfaceList; }

// The radius is widened by 15, the same margin SulvaneLandNearFlag uses, before it is classed. A
// radius of 5 gives exactly 20 and so still 0x20000000, while the planks' 21.6 gives 36.6 and no
// size bits. A node without a basic model counts as radius 0 and gets 0x20000000.
std::uint32_t SulvaneLandSizeFlags(float radius) {
    const float r = radius + 15.0f;
    if (r > 20.0f) return 0;
    if (r > 10.0f) return 0x20000000u;
    if (r > 3.0f) return 0x40000000u;
    return 0x60000000u;
}

// The cast comes before the division, since an integer division would lose the fraction.
float SulvaneRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Starts from the identity and not from the current matrix, so it can be called outside drawing.
// The angles are stored X, Y, Z but passed Z, Y, X. With zero angles the result is simply position
// plus local point.
KwVector SulvanePlace(const TaskWork* w, const std::int32_t angles[3], const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(angles[2]), static_cast<Angle>(angles[1]), static_cast<Angle>(angles[0]), &m);
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

KwVector SulvaneLandModelCentre(const KwObject* node) {
    // The form has to be tested before the cast below, because `model` is read as a KwBasicModel
    // only when the node says it is one.
    if (!node || !node->model || node->form != KwModelForm::Basic) return {0.0f, 0.0f, 0.0f};
    return static_cast<const KwBasicModel*>(node->model)->centre;
}

// Zero stands for "no basic model"; SulvaneLandNearFlag then still tests a sphere of 15.
float SulvaneLandRadius(const KwObject* node) {
    if (!node || !node->model || node->form != KwModelForm::Basic) return 0.0f;
    return static_cast<const KwBasicModel*>(node->model)->radius;
}

namespace {

// Tests for room before adding, so a refusal changes nothing and can simply be tried again. The
// list is given the address of the node inside `land`, and removal passes that same address, so
// the record must stay where it is while registered.
bool SvLandEnter(SulvaneLand* land, Task* owner, std::uint32_t extraFlags) {
    if (!DynamicLandList || DynamicLandCount >= DynamicLandMax) return false;
    DynamicLandAdd(LandFlagSolid | extraFlags | SulvaneLandSizeFlags(SulvaneLandRadius(&land->node)), &land->node, owner);
    return true;
}

} // namespace

// Works from the template and the task's placement at the moment of the call. Nothing here follows
// the object afterwards, so an object that moves must update its land itself.
void SulvaneLandPlace(SulvaneLand* land, const KwObject* tmpl, const TaskWork* w, const std::int32_t angles[3],
                      Task* owner, std::uint32_t extraFlags) {
    land->node = *tmpl;
    land->node.flags &= ~3u;
    for (int i = 0; i < 3; ++i) land->node.angles[i] = static_cast<Angle>(angles[i]);
    // The template's own offset turns with the object. The machine wheel's (0, 1.5, 64) on an
    // unturned object at (100, 0, 0) ends at (100, 1.5, 64).
    land->node.position = SulvanePlace(w, angles, tmpl->position);
    const KwVector c = SulvaneLandModelCentre(tmpl);
    // The model centre is relative to the node, so the node's position is added before placing.
    // For the machine frame (0, 18.07, 0.5) plus (0, -18.07, 49.5) gives (0, 0, 50), the middle of
    // the drawn box.
    const KwVector local = {tmpl->position.x + c.x, tmpl->position.y + c.y, tmpl->position.z + c.z};
    land->centre = SulvanePlace(w, angles, local);
    land->registered = SvLandEnter(land, owner, extraFlags);
    // The message is given here and not in SulvaneLandRetry, which may run every frame.
    if (!land->registered)
        RuntimeDiagnostic("Stage 07: the dynamic land list is full; %s stays drawn but not solid until it has room.\n",
                          owner && owner->name ? owner->name : "an object");
}

// Meant to be called from the object's exec each frame: it costs one test once the land is in. It
// enters the land as first placed, so the extra flags should match those given to
// SulvaneLandPlace.
void SulvaneLandRetry(SulvaneLand* land, Task* owner, std::uint32_t extraFlags) {
    if (!land->registered) land->registered = SvLandEnter(land, owner, extraFlags);
}

void SulvaneLandRemove(SulvaneLand* land, Task* owner) {
    // The model test covers records whose kind has no land: they come zeroed from
    // SulvaneWorkCreate, with no model and not registered.
    if (land->node.model && land->registered) DynamicLandRemove(owner, &land->node);
    // Clearing the mark makes a second call harmless and lets SulvaneLandRetry enter the land
    // again.
    land->registered = false;
}

// Measures from the model's centre and not the node's origin, which for a kiln lies at its foot.
// The flag is set or cleared on every call, so it tells only about the latest one. The kiln's
// reach is 27.7 + 15 = 42.7.
void SulvaneLandNearFlag(Task* task, const SulvaneLand* land) {
    TaskWork* w = task->work;
    if (PlayerInSphere(&land->centre, SulvaneLandRadius(&land->node) + 15.0f)) {
        w->flags |= 0x100u;
    } else {
        w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
}

// After true the caller must return at once and not touch the task or its work again.
bool SulvaneOutOfRange(Task* task) {
    // A task created by code (no placement status) keeps the default distance.
    return ObjectRangeCheckDefault(task) != 0;
}

// Leaves the matrix pushed: each call needs a matching kwPopMatrixStack once the caller has drawn.
void SulvaneMatrixPlace(const TaskVector& p, const std::int32_t angles[3]) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y, p.z);
    kwRotateMatrixZYX(static_cast<Angle>(angles[2]), static_cast<Angle>(angles[1]), static_cast<Angle>(angles[0]),
                      kwGetCurrentMatrix());
}

// The option bits are raised only around this one draw, so that later draws do not inherit them.
// They are cleared afterwards, not put back to an earlier value.
void SulvaneDrawModel(KwGcModel* model, bool bits) {
    if (bits) kwDrawControlFlags |= 0x2400u;
    EpDrawModel(model);
    if (bits) kwDrawControlFlags &= ~0x2400u;
}

// Bit 1 of DisplayHide hides screen 0 and bit 2 any other screen. With DisplayHide at 2, screen 0
// is still drawn and screen 1 is not. Without a screen hook the screen counts as 0.
bool SulvaneScreenExcluded() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    return (DisplayHide & (screen == 0 ? 1 : 2)) != 0;
}

// The cast is right only for tasks set up by SulvaneWorkCreate, as nothing in the record tells its
// kind. The result is null before creation and after the destructor, so callers test it.
SulvaneObjectWork* SulvaneWorkOf(const Task* task) {
    return task ? reinterpret_cast<SulvaneObjectWork*>(task->auxWork) : nullptr;
}

SulvaneObjectWork* SulvaneWorkCreate(Task* task, SulvaneModelId model, const std::int32_t angles[3],
                                     std::uint32_t landFlags) {
    // The record must come zeroed: a null `link` means an intact barrel, and an unregistered land
    // with no model is what SulvaneLandRemove expects of kinds without land.
    auto* work = static_cast<SulvaneObjectWork*>(MemCalloc(1, sizeof(SulvaneObjectWork), "stg07", 1));
    if (!work) return nullptr;
    work->model = model;
    task->auxWork = reinterpret_cast<AuxWork*>(work);
    // Record and destructor are attached before the land is registered, so whatever enters the
    // list already has its removal in place.
    task->destructor = SulvaneWorkDestroy;
    const SulvaneSolid solid = SulvaneModel(model);
    if (solid.land) SulvaneLandPlace(&work->land, solid.land, task->work, angles, task, landFlags);
    return work;
}

void SulvaneWorkDestroy(Task* task) {
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    // The land goes first, because the registered node lies inside the record that is freed next.
    SulvaneLandRemove(&work->land, task);
    MemFree(work, "stg07", 2);
    // With the pointer cleared, SulvaneWorkOf gives null and a second call ends at the test above.
    task->auxWork = nullptr;
}
