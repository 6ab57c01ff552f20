// The transport tubes: three fixed paths through the level. A controller per
// tube takes a player at the mouth, carries him along the path at a speed that
// grows to 15 a update and throws him out of the hatch at the far end; the
// mouth's glass cover must be smashed first, and the open mouth then sucks
// player 1 in. Rings along the tube glow as a player passes.
#include "src/stg22_Whirlix/Stage22.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg13_Lorneck/PathWalk.h"
#include "src/stg22_Whirlix/TubePath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// ---- The paths: ends and point counts as the stage has them, a gentle bow between ----

struct TubePathStore {
    // Backing storage for path.points, which is a raw pointer into this vector. No point may be
    // added after construction, and the store must outlive whoever follows the path, which is why
    // the stores below are function statics handed out by reference.
    std::vector<PathPoint0> points;
    PathData path{};
    TubePathStore(KwVector a, KwVector b, int n, float bow) {
        for (int i = 0; i < n; ++i) {
            // t runs from 0 at a to 1 at b, and the n > 1 test keeps a one-point path from
            // dividing by zero. Half a sine wave is added to the height, so the ends stay put:
            // tube 0 at i = 26 of 53 has t = 0.5 and y = 549 - 199.5 + 60 = 409.5.
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            const float lift = bow * std::sin(3.14159265f * t);
            points.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t + lift, a.z + (b.z - a.z) * t});
        }
        // The pointer is taken after the loop, because push_back may move the buffer while the
        // vector grows.
        path = {0, static_cast<std::int16_t>(n), 0.0f, points.data(), nullptr};
    }
};

const TubePathStore& Tube0() {
    static TubePathStore s({-2080, 549, -400}, {-2660, 150, -550}, 53, 60.0f);
    return s;
}
const TubePathStore& Tube1() {
    static TubePathStore s({-6035, -1168, -3205}, {-8305, -900, -3805}, 61, 120.0f);
    return s;
}
// Same point count and bow as Tube1, but 70 higher at the start and 100 higher at the end, so the
// rings follow a line of their own above the one the player is carried along.
const TubePathStore& Tube1Rings() {
    static TubePathStore s({-6035, -1098, -3205}, {-8305, -800, -3805}, 61, 120.0f);
    return s;
}
// With no bow this is a straight climb in steps of 115. Four points still clear the minimum of
// three that TubePathAdvance demands.
const TubePathStore& Tube2() {
    static TubePathStore s({-10950, -1412, -4375}, {-10950, -1067, -4375}, 4, 0.0f);
    return s;
}

const CollisionShape HatchShapes[2] = {
    {0, ColliFormAlignedBox, 0x77, 0, 0, {0, 0, 0}, 25.0f, 5.0f, 25.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 21.0f, 0}, 22.0f, 21.0f, 0, 0, 0, 0, 0}};
// The order matters: CoverChildEnable switches the first two shapes off and on with the glass and
// leaves the third as it is.
const CollisionShape CoverShapes[3] = {
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 21.0f, 0}, 22.0f, 21.0f, 0, 0, 0, 0, 0},
    {0, 3, 0x77, 0, 0, {0, 100.0f, 0}, 20.0f, 100.0f, 80.0f, 0, 0, 0, 0},
    {0, 3, 0x77, 0, 0, {0, 5.0f, 0}, 23.0f, 5.0f, 80.0f, 0, 0, 0, 0}};
CollisionShape CoverChildShape = {0, ColliFormSphere, 0x70, 0, 0, {-1.0f, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};

// The hatch's and the cover's land: the hatch's closed lid, and the plate
// at the cover's foot the player stands on at the open mouth.
struct TubeLandModels {
    LandBoxModel hatch, cover;
    TubeLandModels() {
        hatch.Build(-25.0f, -5.0f, -25.0f, 25.0f, 5.0f, 25.0f);
        cover.Build(-22.0f, -1.0f, -22.0f, 22.0f, 0.0f, 22.0f);
    }
};
const TubeLandModels& TubeLand() {
    static const TubeLandModels models;
    return models;
}

// A part's own copy of its land node, placed and turned as the part, in its
// task's word; the destructor takes it out of the land and frees it.
KwObject* PartLandOf(Task* task) { return static_cast<KwObject*>(task->userData.pointer); }

void PartLandFree(Task* task) {
    KwObject* node = PartLandOf(task);
    if (!node) return;
    // The node leaves the land before its memory goes, or the land would hold a dangling pointer.
    // Clearing the word afterwards makes a second call return at once.
    DynamicLandRemove(task, node);
    MemFree(node, "o_wx_tube", 1);
    task->userData.pointer = nullptr;
}

// Position and angles are copied once, so the part must already stand in its final place, and
// later changes do not reach the land: the lid's swing in rotation[2] leaves it unmoved. On false
// the task is untouched and the callers return before replacing their init as exec.
bool PartLandAdd(Task* task, const LandBoxModel& model) {
    auto* node = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), "o_wx_tube", 1));
    if (!node) return false;
    const TaskWork* w = task->work;
    *node = model.node;
    node->flags &= ~3u;
    // The links copied from the shared model node are dropped so that this copy stands alone in
    // the land.
    node->child = node->sibling = nullptr;
    node->position = {w->position.x, w->position.y, w->position.z};
    node->angles[0] = w->rotation[0];
    node->angles[1] = w->rotation[1];
    node->angles[2] = w->rotation[2];
    node->scale = {1.0f, 1.0f, 1.0f};
    task->userData.pointer = node;
    task->destructor = PartLandFree;
    DynamicLandAdd(1u | LandSizeClass(model.model.radius + 5.0f, LandSizeWide), node, task);
    return true;
}

// Flag 0x100 (the land takes part in collision) while `on` and a player is
// within the reach of the part's position.
void PartLandActive(TaskWork* w, bool on, float reach) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (on && PlayerInSphere(&at, reach)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

constexpr float MouthReach = 15.0f;
// Start value of the controller's countdown after a ride. It is set again while a player stays
// inside the mouth, so the mouth takes nobody until it has been empty long enough for the count to
// run out.
constexpr std::uint16_t MouthBlock = 50;

// The controller's travel: segment index and fraction in its second and
// third work slots (words, not records), the tube in its own word.
std::int32_t& CtrlIndex(Task* t) { return *reinterpret_cast<std::int32_t*>(&t->velocityWork); }
float& CtrlFraction(Task* t) { return *reinterpret_cast<float*>(&t->extraWork); }

float TubeRho() { return static_cast<float>(GameRand()) / 32768.0f; }

float TubeDistance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

KwVector TubeUnitOf(KwVector v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero length gives a zero vector instead of a division by zero; written as a negated test,
    // it catches a NaN length too.
    if (!(l > 0.0f)) return {0, 0, 0};
    return {v.x / l, v.y / l, v.z / l};
}

KwVector PointOf(const PathData* p, int i) {
    KwVector out{};
    TubePathPoint(i, p->pointCount, static_cast<const PathPoint0*>(p->points), &out);
    return out;
}

// The hatch is the controller's direct child, while the cover and the rings hang below the hatch.
// CtrlOfCover relies on the same tree when it climbs two parents.
Task* HatchOf(Task* ctrl) { return ctrl ? ctrl->child : nullptr; }

// The two slots hold a segment index and a fraction, so they are emptied before anything can take
// those bits for pointers to work records.
void CtrlClear(Task* task) {
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
}

// Only the low three bits of each mask change: 0x77 becomes 0x70 when the hatch is opened to the
// player and 0x77 again when it is closed. TubeCtrlExec clears them during a ride and HatchExec
// sets them back.
void HatchSolid(Task* hatch, bool solid) {
    if (!hatch || !hatch->work || !hatch->work->collision || !hatch->work->collision->shapes) return;
    for (int i = 0; i < hatch->work->collision->shapeCount; ++i) {
        std::uint8_t& f = hatch->work->collision->shapes[i].solidMask;
        f = solid ? static_cast<std::uint8_t>(f | 7) : static_cast<std::uint8_t>(f & ~7);
    }
}

void ThrowOut(Task* task, const TubeRecord* tube, int player, const KwVector& p) {
    const PathData* path = tube->path;
    const int n = path->pointCount;
    // Direction of the path's last segment at unit length. It places the burst 15 past the end
    // and, when there is no hatch to aim by, also gives the throw its direction.
    const KwVector ed = TubeUnitOf({PointOf(path, n - 1).x - PointOf(path, n - 2).x, PointOf(path, n - 1).y - PointOf(path, n - 2).y,
                              PointOf(path, n - 1).z - PointOf(path, n - 2).z});
    const KwVector x = {p.x + ed.x * 15.0f, p.y + ed.y * 15.0f, p.z + ed.z * 15.0f};
    Task* hatch = HatchOf(task);
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (hatch && hatch->work) {
        const TaskWork* hw = hatch->work;
        // The same place and turn that HatchDisplay draws, without the lid's swing, so the player
        // leaves along the hatch's own up axis. For a hatch turned over by 0x8000 the offset of 10
        // and the speed of 4.1 both point down.
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, hw->position.x, hw->position.y, hw->position.z);
        if (hw->rotation[0]) kwRotateMatrixX(&m, static_cast<Angle>(hw->rotation[0]));
        if (hw->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(hw->rotation[1]));
        const KwVector up = {0.0f, 10.0f, 0.0f}, push = {-0.41f, 4.1f, 0.0f};
        KwVector q, v;
        kwTransformPoint(&m, &q, &up, 0);
        // A velocity has to be turned without being moved, hence the different last argument from
        // the line before.
        kwTransformPoint(&m, &v, &push, 1);
        PlayerSetPosition(player, q.x, q.y, q.z);
        if (cw) cw->controlLockTimer = 10;
        PlayerForceAction(player, 15, 0);
        PlayerSetRotation(player, static_cast<Angle>(hw->rotation[0]), static_cast<Angle>(hw->rotation[1] - 0x4000), 0);
        PlayerSetVelocity(player, v.x, v.y, v.z);
    } else {
        PlayerSetPosition(player, x.x, x.y, x.z);
        if (cw) cw->controlLockTimer = 10;
        PlayerForceAction(player, 15, 0);
        PlayerSetVelocity(player, ed.x * 4.1f, ed.y * 4.1f, ed.z * 4.1f);
    }
    TaskWork* w = task->work;
    // Ending the ride here also makes the mode test at the end of TubeCtrlExec fail, so the hatch
    // settings are not reset in the update that throws the player out.
    w->mode = 0;
    w->timer = MouthBlock;
    BombPtclCreate(&x, nullptr, 25.0f);
    if (hatch && hatch->work) {
        SeRequest(5, task, 0, 0);
        VibRequest(player, 10, 5, 0);
        hatch->work->mode = 3;
    }
}

void RingDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwVector view;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    // Rings more than 50 behind the eye or 800 and further ahead are skipped before any fog or
    // matrix state is touched, so this return has nothing to restore.
    if (!(-view.z > -50.0f && -view.z < 800.0f)) return;
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    // scale.x is the ring's brightness, not its size. At the resting value 0.1 it gives 25, a dark
    // grey of 0xFF191919; the cap at 255 keeps one channel from spilling into the next.
    const auto b = static_cast<std::uint32_t>(std::min(static_cast<int>(w->scale.x * 255.0f), 255));
    EpDrawModelColor(WhirlixModel(WxRing), 0xFF000000u | b << 16 | b << 8 | b);
    kwPopMatrixStack();
    // Fog was off for the glowing ring alone and goes back on for whatever is drawn next.
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void PartDisplay(Task* task, WhirlixModelId id) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(WhirlixModel(id));
    kwPopMatrixStack();
}

void HatchExec(Task* task) {
    TaskWork* w = task->work;
    // Counts updates since the last ride, stopping at 100 so that it cannot wrap. TubeCtrlExec
    // zeroes it while carrying, which keeps the land and the solid bits from returning until the
    // count has passed 10.
    if (w->id < 100) ++w->id;
    switch (w->mode) {
    case 3:
        // At 0x300 an update the angle passes 0x4000 on the 22nd and is held there. The timer then
        // counts 11 such updates, the first included, before the lid starts to fall.
        w->rotation[2] += 0x300;
        if (w->rotation[2] > 0x4000) {
            w->rotation[2] = 0x4000;
            if (++w->timer > 10) w->mode = 4;
        }
        break;
    case 4:
        w->rotation[2] -= 0x180;
        // The lid closes at half the opening speed, but only down to 0x2000, reached on the 22nd
        // update; from there it slams shut with a sound.
        if (w->rotation[2] < 0x2000) {
            SeRequest(22, task, 0, 0);
            w->rotation[2] = 0;
            w->mode = 0;
        }
        break;
    default:
        w->timer = 0;
        w->rotation[2] = 0;
        break;
    }
    PartLandActive(w, w->mode == 0 && w->id > 10, TubeLand().hatch.model.radius + 15.0f);
    if (w->collision) {
        if (w->mode == 0 && w->id > 10) HatchSolid(task, true);
        ColliRegister(task);
    }
}

void HatchDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const float s = kwGetSine(static_cast<Angle>(w->rotation[2]));
    // The swing starts only once the sine passes 0.3, so the lid seems to hesitate. The factor
    // 1.4285714 is 1 / 0.7, which makes a sine of 1 come out at 110 degrees; 182.04444 turns
    // degrees into angle units, 65536 to the turn.
    if (s > 0.3f) kwRotateMatrixZ(m, static_cast<Angle>(static_cast<std::int32_t>((s - 0.3f) * 110.0f * 1.4285714626312256f * 182.04444885253906f)));
    EpDrawModel(WhirlixModel(WxHatch));
    kwPopMatrixStack();
}

Task* CtrlOfCover(Task* cover) { return cover && cover->parent ? cover->parent->parent : nullptr; }

// Switches the sensor child and the cover's first two shapes together. The child may not exist
// yet, so both halves check what they touch.
void CoverChildEnable(Task* task, bool on) {
    Task* c = task->child;
    if (c && c->work && c->work->collision) {
        CollisionRecord* r = c->work->collision;
        r->flags = on ? static_cast<std::uint16_t>(r->flags | 0x40) : static_cast<std::uint16_t>(r->flags & ~0x40);
        if (r->shapes)
            r->shapes[0].flags = on ? (r->shapes[0].flags & ~ColliShapeDisabled) : (r->shapes[0].flags | ColliShapeDisabled);
    }
    if (CollisionRecord* r = task->work->collision; r && r->shapes)
        for (int i = 0; i < 2 && i < r->shapeCount; ++i)
            r->shapes[i].flags = on ? (r->shapes[i].flags & ~ColliShapeDisabled) : (r->shapes[i].flags | ColliShapeDisabled);
}

void CoverSmash(Task* task) {
    TaskWork* w = task->work;
    ScoreAdd(20);
    SeRequest(3, task, 0, 0);
    w->mode = 5;
    w->timer = 0;
    // Six columns of six pieces. The columns fan out in steps of about 7.5 degrees from -11.25,
    // and the rows start between 15 and 30.5 above the foot; the lower rows fly down and the upper
    // ones up, each axis with its own random factor.
    for (int c = 0; c < 6; ++c) {
        const auto o = static_cast<Angle>(-0x800 + 0x555 * c);
        for (int r = 0; r < 6; ++r) {
            KwVector local = {2.0f * kwGetSine(o) + 5.0f * c - 15.0f, 3.1f * r + 15.0f, 2.0f * kwGetCosine(o) + 5.0f};
            KwVector vel = {kwGetCosine(o), 0.5f * (r - 2) + 0.3f * TubeRho(), kwGetSine(o)};
            vel.x *= 1.5f * TubeRho() + 0.8f;
            vel.y *= 1.5f * TubeRho() + 0.8f;
            vel.z *= 1.5f * TubeRho() + 0.8f;
            KwMatrix m = kwIdentityMatrix();
            if (w->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
            KwVector at, v;
            kwTransformPoint(&m, &at, &local, 1);
            kwTransformPoint(&m, &v, &vel, 1);
            // The matrix holds only the turn, so the cover's position is added by hand.
            at = {at.x + w->position.x, at.y + w->position.y, at.z + w->position.z};
            const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
            EfCrash3DModelPiece(&at, angles, -1000000.0f, &v, nullptr, WhirlixModel(WxFragment), nullptr, EfCrashGcModel);
        }
    }
    EnemyBouncePlayer(0);
}

void CoverExec(Task* task) {
    TaskWork* w = task->work;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (w->mode == 0) {
        if (w->timer < 100) ++w->timer;
        // The glass cannot be broken during the first 100 updates after creation or after closing.
        // The sensor child is created the first time this is reached and merely switched back on
        // in later rounds.
        if (w->timer >= 100) {
            if (!task->child) ComObjColliChildCreate(task, &CoverChildShape, 1, 2);
            else CoverChildEnable(task, true);
            if (task->child && task->child->work) {
                task->child->work->position = w->position;
                // The search for a hit starts from the cursor, so it is rewound before each
                // search.
                ColliHitCursorReset();
                const CollisionHit* hit = ColliFindPlayerHit(task->child);
                const auto* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
                const float speed = v ? std::sqrt(v->velocity.x * v->velocity.x + v->velocity.y * v->velocity.y +
                                                  v->velocity.z * v->velocity.z)
                                      : 0.0f;
                if (hit && p1 && TubeCoverSmashes(speed, p1->mode)) CoverSmash(task);
            }
        }
    } else if (w->mode == 5) {
        CoverChildEnable(task, false);
        ++w->timer;
        // If nobody goes in, the opening lasts 180 updates and then the glass returns, with mode
        // and timer back at the start of the waiting period.
        if (w->timer > 180) {
            w->mode = 0;
            w->timer = 0;
        } else if (p1) {
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            const KwVector pp = {p1->position.x, p1->position.y, p1->position.z};
            const float d = TubeDistance(at, pp);
            // The cover lies 70 or 240 below the path's first point, outside the controller's own
            // reach of 15, so the ride has to be started from here. This branch also keeps d at 5
            // or more where it is divided by below.
            if (d < 5.0f) {
                TubeCtrlStart(CtrlOfCover(task));
                w->mode = 0;
                w->timer = 0;
            } else if (w->timer == 35) {
                SeRequest(4, task, 0, 0);
                VibRequest(0, 10, 5, 0);
            } else if (w->timer > 35) {
                const float k = 0.8f / d;
                // The pull aims 15 above the cover's foot to lift the player in. From 20 away at
                // the same height k is 0.04, giving 0.8 sideways and 0.6 upwards.
                const KwVector push = {k * (at.x - pp.x), k * (at.y - pp.y + 15.0f), k * (at.z - pp.z)};
                PlayerWindAction(0, &push);
            }
        }
    }
    PartLandActive(w, w->mode == 5, TubeLand().cover.model.radius + 30.0f);
    if (w->collision) ColliRegister(task);
}

void CoverDisplay(Task* task) {
    PartDisplay(task, WxCover);
    const TaskWork* w = task->work;
    // The frame stays visible; only the glass vanishes, from the second update after the smash
    // until the cover closes.
    if (w->mode == 5 && w->timer > 1) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModelColor(WhirlixModel(WxCoverGlass),
                     ColorLerp(0xFF101010u, 0xFFFFFFFFu, std::fabs(kwGetSine(static_cast<Angle>(ClockFrameCount * 384u)))));
    kwPopMatrixStack();
}

// TubeCtrlExec calls this while the controller has no child, so a failed hatch is tried again next
// update, whereas a missing cover or ring is not.
void CreateParts(Task* task, const TubeRecord* tube) {
    const PathData* path = tube->path;
    const int n = path->pointCount;
    const KwVector e = PointOf(path, n - 1), e2 = PointOf(path, n - 2);
    Task* hatch = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TubeHatchInit, task);
    if (!hatch || !hatch->work) return;
    // The place and angles are written before the part's init runs, since PartLandAdd copies them
    // only once.
    hatch->work->position = {e.x, e.y, e.z};
    // The last step alone decides whether the hatch is turned over. Tube 1 ends higher than it
    // begins, yet its bow makes the last step drop: 268 / 60 is about 4.5 up against 6.3 down.
    hatch->work->rotation[0] = e.y - e2.y < 0.0f ? 0x8000 : 0;
    hatch->work->rotation[1] = tube->hatchAngleY;
    if (Task* cover = TaskCreateChild(TaskWithWork, TubeCoverInit, hatch); cover && cover->work) {
        cover->work->position = {tube->cover.x, tube->cover.y, tube->cover.z};
        cover->work->rotation[1] = tube->coverAngleY;
        const KwVector s = PointOf(path, 0);
        cover->work->scale = {s.x, s.y, s.z};
    }
    if (!(tube->ringSpacing > 1.0f) || !tube->ringPath) return;
    std::int32_t index = 1;
    float fraction = 0.01f;
    int rings = 0;
    KwVector at, d;
    while (rings < 500 && !TubePathAdvance(tube->ringPath, &index, &fraction, tube->ringSpacing, &at, &d)) {
        Task* ring = TaskCreateChild(TaskWithWork, TubeRingExec, hatch);
        if (!ring || !ring->work) break;
        ring->display = RingDisplay;
        ring->work->position = {at.x, at.y, at.z};
        // Pitch and yaw turn the ring's axis along the path. Each ring also starts 22.5 degrees
        // further round than the one before.
        ring->work->rotation[0] = static_cast<std::int32_t>(
            std::atan2(-d.y, std::sqrt(std::max(0.0f, d.x * d.x + d.z * d.z))) * WhirlixAnglePerRadian);
        ring->work->rotation[1] = static_cast<std::int32_t>(std::atan2(d.x, d.z) * WhirlixAnglePerRadian);
        ring->work->rotation[2] = 0x1000 * rings;
        ring->work->scale.x = 0.1f;
        ++rings;
    }
}

} // namespace

// The initialisers call the store functions, so the points exist before their addresses are kept.
// A ring spacing of 0, as in tube 2, means no rings.
const TubeRecord WhirlixTubes[WhirlixTubeCount] = {
    {&Tube0().path, &Tube0().path, 80.0f, 0, 0, {-2081.0f, 479.0f, -400.0f}},
    {&Tube1().path, &Tube1Rings().path, 120.0f, 0, 0, {-6035.0f, -1238.0f, -3205.0f}},
    {&Tube2().path, &Tube2().path, 0.0f, 0x4000, 0x4000, {-10950.0f, -1652.0f, -4374.0f}},
};

// Moves index and fraction on by d and returns nonzero once the path's end is passed. The
// direction is the current segment's difference, not a unit vector. An unusable path returns 0
// like a normal step but writes nothing, so callers must not pass one.
int TubePathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                    KwVector* direction) {
    if (!path || PathKind(path) != 0 || path->pointCount < 3 || !path->points) return 0;
    const int extended = PathMoveAlong(path, index, fraction, d, position);
    if (direction) {
        const KwVector a = PointOf(path, *index), b = PointOf(path, *index + 1);
        *direction = {b.x - a.x, b.y - a.y, b.z - a.z};
    }
    return extended;
}

// Walks the path just as CreateParts does. Start index, fraction, spacing test and limit of 500
// must stay the same in both, or the count will no longer match the rings.
int TubeRingCount(const TubeRecord& tube) {
    if (!(tube.ringSpacing > 1.0f) || !tube.ringPath) return 0;
    std::int32_t index = 1;
    float fraction = 0.01f;
    int rings = 0;
    KwVector at;
    while (rings < 500 && !TubePathAdvance(tube.ringPath, &index, &fraction, tube.ringSpacing, &at, nullptr)) ++rings;
    return rings;
}

const TubeRecord* TubeRecordOf(const Task* ctrl) {
    return ctrl ? static_cast<const TubeRecord*>(ctrl->userData.pointer) : nullptr;
}

void TubeCtrlInit(Task* task) {
    task->exec = TubeCtrlExec;
    task->display = nullptr;
    task->destructor = CtrlClear;
    CtrlIndex(task) = 0;
    CtrlFraction(task) = 0.0f;
    // scale.z is the travel speed for the controller, which has no size to draw.
    task->work->scale.z = 0.0f;
    TubeCtrlExec(task);
}

// Lets the cover start a ride for player 0. It refuses with 0 while a ride is on, while the
// mouth's countdown runs or when the task is not a running controller.
int TubeCtrlStart(Task* ctrl) {
    if (!ctrl || !ctrl->work || ctrl->exec != TubeCtrlExec) return 0;
    TaskWork* w = ctrl->work;
    if (w->mode != 0 || w->timer != 0 || !PlayerTaskWorks[0]) return 0;
    w->id = 0;
    w->mode = 1;
    CtrlIndex(ctrl) = 0;
    CtrlFraction(ctrl) = 0.0f;
    w->scale.z = 0.0f;
    PlayerForceAction(0, 10, 11);
    return 1;
}

void TubeCtrlExec(Task* task) {
    const TubeRecord* tube = TubeRecordOf(task);
    if (!tube || !tube->path) return;
    TaskWork* w = task->work;
    if (!task->child) CreateParts(task, tube);
    const KwVector s = PointOf(tube->path, 0);
    if (w->mode == 0) {
        if (const int inside = PlayerInSphere(&s, MouthReach)) {
            if (w->timer == 0) {
                // PlayerInSphere gives 0 for nobody and otherwise the player's number plus one, so
                // 1 means player 0.
                w->id = static_cast<std::uint8_t>(inside - 1);
                w->mode = 1;
                CtrlIndex(task) = 0;
                CtrlFraction(task) = 0.0f;
                w->scale.z = 0.0f;
                PlayerForceAction(w->id, 10, 11);
            } else {
                w->timer = MouthBlock;
            }
        }
        if (w->timer) --w->timer;
        return;
    }
    // Carrying: the player must still be there.
    const int player = w->id;
    // A player who vanished during the ride ends it without a throw, and the mouth is blocked as
    // after a normal one.
    if (player > 1 || !PlayerTaskWorks[player]) {
        w->mode = 0;
        w->timer = MouthBlock;
        return;
    }
    KwVector p;
    // The step uses the speed from before the increase. With speed 0 the first carrying update
    // therefore puts the player exactly on the path's first point.
    const int past = TubePathAdvance(tube->path, &CtrlIndex(task), &CtrlFraction(task), w->scale.z, &p, nullptr);
    w->scale.z = TubeSpeedStep(w->scale.z);
    if (!past) PlayerSetPosition(player, p.x, p.y, p.z);
    else ThrowOut(task, tube, player, p);
    if (Task* hatch = HatchOf(task); hatch && hatch->work && hatch->work->collision && w->mode == 1) {
        // Repeated throughout the ride, because HatchExec counts id up and would make the hatch
        // solid again in the player's way.
        hatch->work->id = 0;
        HatchSolid(hatch, false);
    }
}

void TubeHatchInit(Task* task) {
    // Without land the init stays in place and is tried again, so the exec never runs with a hatch
    // that has no land node.
    if (!PartLandAdd(task, TubeLand().hatch)) return;
    task->exec = HatchExec;
    task->display = HatchDisplay;
    ColliInit(task, HatchShapes, 2, 4);
    HatchExec(task);
}

void TubeCoverInit(Task* task) {
    if (!PartLandAdd(task, TubeLand().cover)) return;
    task->exec = CoverExec;
    task->display = CoverDisplay;
    ColliInit(task, CoverShapes, 3, 4);
    CoverExec(task);
}

void TubeRingExec(Task* task) {
    TaskWork* w = task->work;
    w->rotation[2] += 0x200;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Half the gap to full brightness is closed, then the fade applies: 0.1 becomes 0.55 and then
    // about 0.54. A player who stays near holds it at about 0.97; once he leaves it takes some 130
    // updates to sink back to 0.1.
    if (PlayerInSphere(&at, 35.0f)) w->scale.x += (1.0f - w->scale.x) * 0.5f;
    w->scale.x *= 0.983f;
    if (w->scale.x < 0.1f) w->scale.x = 0.1f;
}
