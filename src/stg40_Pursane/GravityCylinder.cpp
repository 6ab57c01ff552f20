/*
 * Bends player 1's gravity toward the axis of a placed cylinder and carries him round it on
 * contact. GCylInit unpacks the placement values, makes sure the shared manager exists and hands
 * the task over to GCylExec and GCylDisplay. Each update takes the player's body centre into the
 * cylinder's own frame, tests the field there and enters a priority claim in the manager's word.
 * The winning cylinder writes the global Gravity and may add to the player's carry move. Scale x
 * is the radius, scale y the half height and scale z the field's radius.
 */
#include "src/stg40_Pursane/GravityCylinder.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg40_Pursane/Stage40.h"

#include <cmath>
#include <vector>

KwObject* UnitCylinderObject = nullptr;

namespace gcyl {

// The two sizes of 1 are placeholders; GCylInit writes the placed radius and half height into the
// task's shape.
const CollisionShape CylinderShape = {0x11, ColliFormOrientedCylinder, 0x77, 0xE0, 0x302200u, {0, 0, 0},
                                      1.0f, 1.0f, 0, 0, 0, 0, 0};

// The side wall is one strip of 17 point pairs for 16 sides: the last pair repeats the first
// position to close the ring. The bounding radius 1.12 just covers the rim, at sqrt(1 + 0.25) =
// 1.118. The node points at the model beside it, so a copy of this struct would still refer to the
// original.
struct UnitCylinderLook {
    CnkColourModel model;
    KwObject node{};
    UnitCylinderLook() {
        std::vector<KwVector> points;
        std::vector<std::uint16_t> strip;
        constexpr int Sides = 16;
        for (int i = 0; i <= Sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / Sides;
            points.push_back({std::cos(a), -0.5f, std::sin(a)});
            points.push_back({std::cos(a), 0.5f, std::sin(a)});
            strip.push_back(static_cast<std::uint16_t>(2 * i));
            strip.push_back(static_cast<std::uint16_t>(2 * i + 1));
        }
        model.Build(points, 0xFFFFFFFFu, {strip}, 1.12f);
        node.model = &model.model;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// Cylinder frame to world, without scale, so lengths survive the change of frame. Rotation x is
// left out because GCylInit takes it as the carry angle. GCylDisplay repeats this order of turns,
// and the two must agree.
KwMatrix Frame(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[2]) kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    return m;
}

// The low half of the word collects the lowest priority claimed in this update; the high half
// holds the previous update's result.
std::uint32_t& ClaimWord(Task* manager) { return *reinterpret_cast<std::uint32_t*>(&manager->userData.word); }

} // namespace gcyl

KwObject* UnitCylinder() {
    static gcyl::UnitCylinderLook look;
    UnitCylinderObject = &look.node;
    return UnitCylinderObject;
}

void GCylManagerCreate() { GCylManagerCreateFor(0); }

// The height limit is inclusive and the radius exclusive: with half height 50 and radius 30, (29,
// 50, 0) is inside and (30, 50, 0) is not. Negative placed sizes work like positive ones.
bool GCylInField(const KwVector& p, float halfHeight, float fieldRadius) {
    return std::fabs(p.y) <= std::fabs(halfHeight) && std::sqrt(p.x * p.x + p.z * p.z) < std::fabs(fieldRadius);
}

// Only the low byte of the earlier minimum is compared. No claim is 256, whose low byte is 0, so
// priority 0 wins at once while other priorities must first have claimed in the update before.
bool GCylWins(std::uint8_t priority, std::uint32_t previousMinimum, bool managerExists) {
    if (!managerExists) return priority == 0xFF;
    return priority == (previousMinimum & 0xFFu);
}

// The factor is 65536 / (2 pi), and the clamp keeps rounding from pushing asin out of its domain.
// Straight down, (0, -1, 0), gives 0 and 0; (1, 0, 0) gives angle z 16384, a quarter turn.
void GCylGravityAngles(const KwVector& g, std::int32_t* angleX, std::int32_t* angleZ) {
    *angleX = static_cast<std::int32_t>(std::asin(std::fmax(-1.0f, std::fmin(1.0f, -g.z))) * 10430.38f);
    *angleZ = static_cast<std::int32_t>(-std::atan2(-g.x, -g.y) * 10430.38f);
}

void GCylInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    GCylManagerCreate();
    TaskWork* w = task->work;
    // Rotation y carries two values: 0x4003 means priority 3 and a turn of 0x4000. Rotation x is
    // no turn at all but the angle the player is carried per update, so it is moved to the timer
    // and cleared.
    w->subMode = static_cast<std::uint8_t>(w->rotation[1] & 0xFF);
    w->timer = static_cast<std::uint16_t>(w->rotation[0] & 0xFFFF);
    w->rotation[0] = 0;
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    if (ColliInit(task, &gcyl::CylinderShape, 1, 4) && w->collision && w->collision->shapeCount > 0) {
        w->collision->shapes[0].a = w->scale.x;
        w->collision->shapes[0].b = w->scale.y;
        // The bounding radius depends on the sizes just written, so it is worked out again after
        // them.
        ColliCalcRadius(task);
    }
    task->exec = GCylExec;
    task->display = GCylDisplay;
    task->destructor = EmptyFunc;
    UnitCylinder();
}

void GCylExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Player 1 is looked for before his collision shape is read: a stage
    // without him keeps its cylinders solid and nothing more.
    const TaskWork* pw = PlayerTaskWorks[0];
    if (pw && pw->collision && pw->collision->shapes && pw->collision->shapeCount > 0) {
        const KwMatrix L = gcyl::Frame(w);
        KwMatrix M;
        kwInvertMatrix(&L, &M);
        const KwVector feet = {pw->position.x, pw->position.y, pw->position.z};
        KwVector centre = feet;
        ColliBodyCentre(&feet, &pw->collision->shapes[0], &centre);
        KwVector p;
        kwTransformPoint(&M, &p, &centre, 0);
        if (GCylInField(p, w->scale.y, w->scale.z)) {
            Task* manager = ManGCylTasks[0];
            bool wins;
            if (manager) {
                std::uint32_t& claim = gcyl::ClaimWord(manager);
                // Every cylinder whose field holds the player claims, winner or not, but the win
                // is judged on the previous update's half. The outcome therefore does not depend
                // on the order in which the cylinders run.
                if (w->subMode < (claim & 0xFFFFu)) claim = (claim & 0xFFFF0000u) | w->subMode;
                wins = GCylWins(w->subMode, claim >> 16, true);
            } else {
                wins = GCylWins(w->subMode, 0x100u, false);
            }
            // The nearest axis point has the same height in this frame, so the direction has no y
            // part.
            const KwVector toward = {-p.x, 0.0f, -p.z};
            KwVector g;
            kwTransformVector(&toward, &g, &L);
            const float len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
            // On the axis itself no direction is left to turn to.
            if (wins && len > 0.0f) {
                g = {g.x / len, g.y / len, g.z / len};
                Gravity.direction = g;
                std::int32_t ax = 0, az = 0;
                GCylGravityAngles(g, &ax, &az);
                Gravity.angleX = static_cast<Angle>(ax);
                Gravity.angleZ = static_cast<Angle>(az);
                CharacterWork* cw = PlayerCharacterWorks[0];
                // Carrying needs real contact with this cylinder; being in the field only turns
                // gravity.
                if (PlayerTasks[0] && cw && ColliGetPlayerHitTask(task) == PlayerTasks[0]) {
                    const auto t = static_cast<Angle>(w->timer);
                    const float c = kwGetCosine(t), s = kwGetSine(t);
                    // The turned position minus the present one. A quarter turn (c 0, s 1) at p
                    // (10, 0, 0) gives (-10, 0, 10), which ends at (0, 0, 10).
                    const KwVector v = {p.x * (c - 1.0f) - p.z * s, 0.0f, p.x * s + p.z * (c - 1.0f)};
                    KwVector m;
                    kwTransformVector(&v, &m, &L);
                    // Added to what is already there, so other carriers keep their share. The 0.1
                    // along gravity presses him onto the surface.
                    cw->carryMove = {cw->carryMove.x + m.x + 0.1f * g.x, cw->carryMove.y + m.y + 0.1f * g.y,
                                     cw->carryMove.z + m.z + 0.1f * g.z};
                }
            }
        }
    }
    if (w->collision) ColliRegister(task);
}

void GCylDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwObject* cylinder = UnitCylinder();
    const std::uint32_t flags = kwDrawControlFlags, andMask = kwConstantAttrAndMask, orMask = kwConstantAttrOrMask;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1] & 0xFF00) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] & 0xFF00));
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwPushMatrixStack();
    // The unit cylinder is 1 high, hence the doubled half height: scale (30, 50) draws radius 30
    // and height 100.
    kwScaleCurrentMatrix(w->scale.x, 2.0f * w->scale.y, w->scale.x);
    kwConstantAttrAndMask |= 0x800u;
    SetConstantMaterialColor(1.0f, 0.9f, 0.8f, 0.7f);
    kwDrawControlFlags = (flags & ~0x320u) | 0x810u;
    kwResetChunkDrawState();
    kwWalkObjectTree(cylinder, kwDrawChunkNodeCulled);
    kwPopMatrixStack();
    // The draw flags and attribute masks are global, so all three go back to their saved values
    // for whatever is drawn next.
    kwDrawControlFlags = flags;
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
    kwPopMatrixStack();
}
