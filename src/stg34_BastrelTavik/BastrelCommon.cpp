// The Bastrel objects' models and the land pieces they lend to the land code.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/misc/GameRand.h"
#include "src/set/SetObject.h"

#include <cmath>
#include <utility>

namespace {

// Holds the shared models of the Bastrel objects in one static store and offers the drawing, land
// and vector helpers built around them. The boxes are made from a table on first use, when an
// accessor or draw calls Build, while the glow face and the circle are ready from their
// constructors. Accessors return pointers into the store, so a change made through one shows in
// every object using that model; BzModelDrawTint therefore puts back what it alters. BzLandAdd
// places a land box by pointing a slot's node at the shared model.
struct BzModelRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};
// One row per BzModel, in its order.
constexpr BzModelRow BzModelRows[static_cast<int>(BzModel::Count)] = {
    {-20.0f, -16.0f, -20.0f, 20.0f, 0.0f, 20.0f, 0x707888FFu},      // Step
    {-25.0f, -10.0f, -25.0f, 25.0f, 0.0f, 25.0f, 0x808070FFu},      // StepB
    {-15.0f, -15.0f, -15.0f, 15.0f, 15.0f, 15.0f, 0x505868FFu},     // Block
    {-15.0f, -15.0f, -15.0f, 15.0f, 15.0f, 15.0f, 0x585060FFu},     // Block2
    {-15.0f, -15.0f, -0.2f, 15.0f, 15.0f, 0.2f, 0x40E040FFu},       // PoisonFace
    {-20.0f, -0.1f, -20.0f, 20.0f, 0.1f, 20.0f, 0x101010FFu},       // GroundPatch
    {-80.0f, 0.0f, -18.0f, -30.0f, 60.0f, 18.0f, 0x606870FFu},      // ShutterLeafL
    {-40.0f, 0.0f, -18.0f, 80.0f, 60.0f, 18.0f, 0x687060FFu},       // ShutterLeafR
    {-100.0f, 60.0f, -20.0f, 100.0f, 80.0f, 20.0f, 0x505050FFu},    // ShutterTop
    {-3.0f, 40.0f, 18.0f, 3.0f, 46.0f, 20.0f, 0xFFFFFFFFu},         // ShutterLamp
    {-5.0f, 0.0f, -5.0f, 5.0f, 2.0f, 5.0f, 0x404040FFu},            // SwitchBase
    {-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0xE0E0D0FFu},           // SwitchHead
    {-2.0f, -3.0f, -2.0f, 2.0f, 3.0f, 2.0f, 0x303030FFu},           // LazerPost
    {-5.0f, -0.5f, -0.5f, 5.0f, 0.5f, 0.5f, 0xFF2020FFu},           // LazerBeam (10 long)
    {-10.0f, 0.0f, -10.0f, 10.0f, 350.0f, 10.0f, 0x404858FFu},      // ElePil
    {-14.0f, 0.0f, -0.5f, 14.0f, 350.0f, 0.5f, 0x80C0FFFFu},        // ElePilGlow
    {-25.0f, 0.0f, -25.0f, 25.0f, 30.0f, 25.0f, 0x404858FFu},       // ElePil2
    {-27.5f, 0.0f, -27.5f, 27.5f, 700.0f, 27.5f, 0x60A0FFFFu},      // ElePil2Glow
    {-12.0f, 0.0f, -12.0f, 12.0f, 2.0f, 12.0f, 0x202020FFu},        // ClearSwBase
    {-8.0f, 2.0f, -8.0f, 8.0f, 5.0f, 8.0f, 0x40E0FFFFu},            // ClearSwButton
    {-40.0f, 0.0f, -4.0f, 40.0f, 80.0f, 4.0f, 0x808890FFu},         // GoalDoorLeaf
    {-25.0f, 0.0f, -7.0f, 25.0f, 50.0f, 7.0f, 0x9098A8FFu},         // DoorIntact
    {-25.0f, 0.0f, -6.0f, 25.0f, 45.0f, 6.0f, 0x807068FFu},         // DoorDamaged
    {-22.0f, 0.0f, -5.0f, 22.0f, 30.0f, 5.0f, 0x705048FFu},         // DoorBroken
    {-3.0f, -3.0f, 7.0f, 3.0f, 3.0f, 8.0f, 0xFF3030FFu},            // DoorLamp
    {-4.0f, -4.0f, -2.0f, 4.0f, 4.0f, 2.0f, 0x8088A0FFu},           // DoorDebris
    {-15.0f, -10.0f, -15.0f, 15.0f, 0.0f, 15.0f, 0x687080FFu},      // LastStepBody
    {-12.0f, -11.0f, -12.0f, 12.0f, -10.0f, 12.0f, 0x60E0FFFFu},    // LastStepGlow
    {-1.5f, 0.0f, -6.0f, 1.5f, 4.0f, 6.0f, 0xC0C0C0FFu},            // LastStepClamp
    {-5.0f, -15.0f, -5.0f, 5.0f, 15.0f, 5.0f, 0xE0E040FFu},         // Capsule
    {-5.0f, -7.5f, -5.0f, 5.0f, 7.5f, 5.0f, 0xC0C030FFu},           // CapsuleHalf
    {-8.0f, -1.0f, -8.0f, 8.0f, 1.0f, 8.0f, 0x40FF40FFu},           // CapsuleMarker
    {-10.0f, -6.0f, -6.0f, 10.0f, 6.0f, 6.0f, 0x404850FFu},         // Gun
    {-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f, 0xFF80FFFFu},           // Shot
};

// The switch's circle: a ring quad of side 16 lying flat on a hub that turns once
// about y over its 240 frames.
struct BzCircle {
    // The arm, hub, node table and lists hold addresses of sibling members, so a copied BzCircle
    // would still point into the original.
    CnkColourModel ring;
    KwObject arm{};
    KwObject hub{};
    // The last key is 0x10000 and not 0, although both are the same heading: interpolation then
    // runs on through the second half turn instead of going back.
    KwAngleKey keys[3] = {{0, 0, 0, 0}, {120, 0, 0x8000, 0}, {240, 0, 0x10000, 0}};
    struct Node {
        void* keys;
        std::uint32_t count;
        std::uint32_t padding;
    } nodes[2] = {};
    KwMotion motion{};
    KwTexName names[1] = {{"dz_bz_timeswitch_circle32", 0, nullptr}};
    TexList list = {{names, 1}};
    TexList* lists[2] = {&list, nullptr};
    BzCircle() {
        ring.Build({{-8.0f, 0.0f, -8.0f}, {-8.0f, 0.0f, 8.0f}, {8.0f, 0.0f, -8.0f}, {8.0f, 0.0f, 8.0f}}, 0xFF80E0FFu,
                   {{0, 1, 2, 3}}, 12.0f);
        arm = KwObject{0u, &ring.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        // The hub has no model and carries the ring's arm as its child, so the single motion node
        // turns the hub and the ring follows.
        hub = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &arm, nullptr, 0.0f};
        nodes[0] = {keys, 3, 0};
        motion = {nodes, 240, kKwMotionAngles, 1, 2};
    }
};
// Node stands in for the library's one-node table, so a difference in size must stop the build.
static_assert(sizeof(BzCircle::Node) == kwMotionNodeTableBytes(1));

// Points with normals (kind 41) and a material: a glow draw colours a model
// through its material, which points with colours of their own would override.
struct BzGlowFace {
    // Two header words, four points of six words each and an end word make 27, the count given to
    // the model below.
    std::uint32_t vertices[2 + 4 * 6 + 1] = {};
    // A white material, then one untextured strip over the four points.
    std::uint16_t polygons[13] = {17, 2, 0xFFFF, 0xFFFF, 64, 6, 1, 4, 0, 1, 2, 3, 0xFF};
    KwModel model{};
    BzGlowFace() {
        const float corners[4][2] = {{-14.0f, -14.0f}, {14.0f, -14.0f}, {-14.0f, 14.0f}, {14.0f, 14.0f}};
        // The upper half is the length of what follows: one count word and 24 point words. The
        // next word holds 4 points, starting at index 0.
        vertices[0] = 41u | (25u << 16);
        vertices[1] = 4u << 16;
        for (int i = 0; i < 4; ++i) {
            // Position first, then a normal along +z, stored as raw float bits. The plane at 15.3
            // lies 0.3 in front of the Block box's face at 15.
            const float v[6] = {corners[i][0], corners[i][1], 15.3f, 0.0f, 0.0f, 1.0f};
            for (int k = 0; k < 6; ++k) vertices[2 + 6 * i + k] = CnkColourModel::Word(v[k]);
        }
        vertices[26] = 0xFF;
        // A corner is about 19.8 from the centre (14 times the square root of 2), so radius 20
        // encloses the face.
        model = {vertices, polygons, {0.0f, 0.0f, 15.3f}, 20.0f, 27, 13};
    }
};

struct BzModels {
    GcColourModel models[static_cast<int>(BzModel::Count)];
    BzGlowFace glowFace;
    LandBoxModel step, block, clearSw, lastStep;
    BzCircle circle;
    bool built = false;
    // Later calls return at once, so each user can call this without caring who came first.
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < static_cast<int>(BzModel::Count); ++i) {
            const BzModelRow& r = BzModelRows[i];
            models[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
        // These extents repeat those of the drawn rows and are not derived from them: a box
        // resized in the table must be resized here too, or its land no longer fits what is seen.
        // The clear switch spans 0 to 5, its base and button together.
        step.BuildCentred(20.0f, -16.0f, 0.0f, 20.0f);
        block.BuildCentred(15.0f, -15.0f, 15.0f, 15.0f);
        clearSw.BuildCentred(12.0f, 0.0f, 5.0f, 12.0f);
        lastStep.BuildCentred(15.0f, -10.0f, 0.0f, 15.0f);
    }
};
BzModels BzModelStore;

} // namespace

// Builds the store if needed, so it can be called at any time. The index is not checked:
// BzModel::Count is no valid argument.
KwGcModel* BzModelOf(BzModel which) {
    BzModelStore.Build();
    return &BzModelStore.models[static_cast<int>(which)].model;
}

void BzModelDraw(BzModel which) { kwDrawGcModel(BzModelOf(which)); }

KwModel* BzGlowFaceModel() { return &BzModelStore.glowFace.model; }

// The model is shared, so the tint is written into it, drawn, and taken out again. This relies on
// the draw having read colour, parameters and mesh lists by the time it returns.
void BzModelDrawTint(BzModel which, std::uint32_t tint) {
    BzModelStore.Build();
    GcColourModel& m = BzModelStore.models[static_cast<int>(which)];
    const std::uint32_t own = m.colours[0];
    // RGBA colour times ARGB tint, byte by byte.
    const std::uint32_t t[4] = {(tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF, tint >> 24};
    // Adding 127 before dividing by 255 rounds to nearest, and a tint byte of 255 leaves the
    // colour as it was. CapsuleHalf's 0xC0C030FF under tint 0x80FFFFFF becomes 0xC0C03080.
    std::uint32_t tinted = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t c = (own >> (24 - 8 * i)) & 0xFF;
        tinted |= ((c * t[i] + 127) / 255) << (24 - 8 * i);
    }
    m.colours[0] = tinted;
    // A blend mode word asking for translucency blends the box, drawn with the
    // translucent meshes (the opaque ones draw without blending).
    KwGcParam& blend = m.params[4];
    const std::uint32_t opaque = blend.value;
    // Read once before the draw, so the swap and the swap back are decided by the same answer.
    const bool translucent = (kwGlowState().blendMode & 0x800u) != 0;
    if (translucent) {
        blend.value |= 1u << 14;
        std::swap(m.model.opaqueMeshes, m.model.translucentMeshes);
        std::swap(m.model.opaqueCount, m.model.translucentCount);
    }
    kwDrawGcModel(&m.model);
    // Swapping a second time restores the lists. Without it the next plain draw would find the box
    // among the translucent meshes.
    if (translucent) {
        std::swap(m.model.opaqueMeshes, m.model.translucentMeshes);
        std::swap(m.model.opaqueCount, m.model.translucentCount);
    }
    blend.value = opaque;
    m.colours[0] = own;
}

// The bits are cleared after the draw, not returned to their earlier state, so a caller that had
// set them itself must set them again.
void BzDrawWithBits(BzModel which, std::uint32_t bits) {
    SetDrawControlFlags(bits);
    BzModelDraw(which);
    ClearDrawControlFlags(bits);
}

// The circle is complete once the store is constructed, so these accessors need no Build.
KwObject* BzCircleObject() { return &BzModelStore.circle.hub; }
KwMotion* BzCircleMotion() { return &BzModelStore.circle.motion; }
KwTexList* BzCircleTexList() { return &BzModelStore.circle.list; }
TexList* const* BzTexLists() { return BzModelStore.circle.lists; }

// Placed objects share this box; position, yaw and scale belong to each slot's node.
LandBoxModel* BzStepLand() {
    BzModelStore.Build();
    return &BzModelStore.step;
}

LandBoxModel* BzBlockLand() {
    BzModelStore.Build();
    return &BzModelStore.block;
}

LandBoxModel* BzClearSwLand() {
    BzModelStore.Build();
    return &BzModelStore.clearSw;
}

LandBoxModel* BzLastStepLand() {
    BzModelStore.Build();
    return &BzModelStore.lastStep;
}

// The limits are exclusive: a reach of exactly 100 gives 0x40000000 and one of exactly 30 gives
// 0x60000000.
std::uint32_t BzLandSizeClass(float reach) {
    return reach > 200.0f ? 0u : reach > 100.0f ? 0x20000000u : reach > 30.0f ? 0x40000000u : 0x60000000u;
}

// Returns null when no slot is free, and then nothing has been registered. The node keeps a
// pointer to the box's model, so the box must outlive the slot.
MovableLandSlot* BzLandAdd(Task* owner, LandBoxModel* box, const KwVector& position, Angle yaw, float scale) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return nullptr;
    KwObject& node = slot->node;
    // Resets the node first, so nothing the slot held before remains in fields not set below.
    node = KwObject{};
    node.flags = 0x17u & ~3u;
    node.model = &box->model;
    node.form = KwModelForm::Basic;
    node.scale = {scale, scale, scale};
    node.position = position;
    node.angles[1] = yaw;
    // Registered only after the node is filled in. The size class comes from the scaled radius,
    // with the absolute value so that a mirrored box is not classed as tiny; a later change of
    // scale does not update it.
    DynamicLandAdd(0x08000001u | BzLandSizeClass(box->model.radius * std::fabs(scale)), &node, owner);
    return slot;
}

// Fields without a parameter here stay zero.
CollisionShape BzShape(std::uint8_t form, std::uint8_t solid, std::uint8_t attack, std::uint32_t flags, KwVector centre,
                       float a, float b, float c) {
    CollisionShape s = {};
    s.code = 0;
    s.form = form;
    s.solidMask = solid;
    s.attack = attack;
    s.flags = flags;
    s.centre = centre;
    s.a = a;
    s.b = b;
    s.c = c;
    return s;
}

// A positive angle turns +z toward +x: (0, 0, 1) by 0x4000 gives (1, 0, 0).
KwVector BzTurnY(const KwVector& v, Angle angle) {
    const float s = kwGetSine(angle), c = kwGetCosine(angle);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// A raw 16384 gives 0.5; the result stays below 1 as long as GameRand stays below 32768.
float BzRand01() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

// On true the capsule's init and exec return at once without touching the work.
bool BzOutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

// A positive angle turns +y toward +z.
KwVector BzTurnX(const KwVector& v, Angle angle) {
    const float s = kwGetSine(angle), c = kwGetCosine(angle);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// A positive angle turns +x toward +y.
KwVector BzTurnZ(const KwVector& v, Angle angle) {
    const float s = kwGetSine(angle), c = kwGetCosine(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Turns about z, then x, then y; another order gives another direction once two angles are
// nonzero. It only rotates, so the caller adds the object's position.
KwVector BzLocalToWorld(const KwVector& v, const std::int32_t rotation[3]) {
    return BzTurnY(BzTurnX(BzTurnZ(v, rotation[2]), rotation[0]), rotation[1]);
}

// Undoes BzLocalToWorld by taking the negated angles in the opposite order. With only yaw 0x4000
// set, (0, 0, 10) goes out as (10, 0, 0) and comes back as (0, 0, 10). For a point, subtract the
// object's position first.
KwVector BzWorldToLocal(const KwVector& v, const std::int32_t rotation[3]) {
    return BzTurnZ(BzTurnX(BzTurnY(v, -rotation[1]), -rotation[0]), -rotation[2]);
}
