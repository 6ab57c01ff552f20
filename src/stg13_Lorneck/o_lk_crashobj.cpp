// Crash debris: one flying part of a wrecked car, tumbling, bouncing off the
// ground and walls, coming to rest and fading away. An obstacle (list kind 4)
// while it lives.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"

#include <algorithm>
#include <cmath>

namespace {

// A piece is a task that falls under gravity and is corrected first against walls in world space,
// then against the floor in a tilted frame where the ground is the plane y = 0. That frame and the
// walls come from a ground query taken at intervals and reused in between. Landing halves speed
// and spin and shortens the life; when the life runs out, a 15-frame fade begins and the piece
// stops registering for collision. Display counts the frames it was out of view, and the exec
// deletes the piece once there are 20. LorneckWallBounce is shared with the car wrecks.
constexpr const char* CrashObjSourceFile = "o_lk_crashobj";
// The radius of 1 is a starting value; CrashObjCreate overwrites it with one worked out from the
// piece's size.
const CollisionShape CrashObjShape = {0, ColliFormSphere, 0, 0, 0x5500, {0, 0, 0}, 1.0f, 0, 0, 0x400, 0, 0, 0};

KwVector PieceAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

KwGcModel* PieceModel(const CrashObjWork* c) {
    return c && c->node ? static_cast<KwGcModel*>(kwNodeConsoleModel(c->node)) : nullptr;
}

// Cutting toward zero makes small spins die out: 100 * 0.995 = 99.5 becomes 99, and 1 becomes 0,
// so repeated damping does reach rest.
std::int32_t Spin16(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }

// Builds the frame whose origin is the ground point and whose y axis is the floor's normal, from
// the heading and tilt found by PieceGroundQuery.
KwMatrix GroundFrame(const CrashObjWork* c) {
    KwMatrix g = kwIdentityMatrix();
    kwTranslateMatrix(&g, c->groundPoint.x, c->groundPoint.y, c->groundPoint.z);
    kwRotateMatrixY(&g, static_cast<Angle>(c->groundHeading));
    kwRotateMatrixX(&g, static_cast<Angle>(c->groundTilt));
    return g;
}

void PieceGroundQuery(Task* task, CrashObjWork* c) {
    const TaskWork* w = task->work;
    // Must be read before the new query overwrites it. With a floor already known the query looks
    // ten frames ahead along the velocity, as its result has to serve for many frames.
    const bool hadFloor = c->query.side[GroundMinusY].hit != 0;
    KwVector p = PieceAt(w);
    if (hadFloor) p = {p.x + c->velocity.x * 10.0f, p.y + c->velocity.y * 10.0f, p.z + c->velocity.z * 10.0f};
    c->query.point = {p.x, p.y + 15.0f, p.z};
    LandRaySixDir(&c->query);
    const LandSurfaceHit& floor = c->query.side[GroundMinusY];
    // If the new spot has no floor, the previous ground frame stays in force, while the walls come
    // from the new query.
    if (!floor.hit) return;
    // The height comes from the spot ahead, but the frame is anchored under the piece as it is
    // now.
    c->groundPoint = {w->position.x, floor.coordinate, w->position.z};
    KwMatrix r = kwIdentityMatrix();
    kwRotateMatrixZ(&r, floor.angleZ);
    kwRotateMatrixX(&r, floor.angleX);
    const KwVector up = {0.0f, 1.0f, 0.0f};
    KwVector n;
    kwTransformPoint(&r, &n, &up, 1);
    const float h = std::sqrt(n.x * n.x + n.z * n.z);
    c->groundHeading = h > 0.01f ? static_cast<std::int32_t>(std::atan2(n.x, n.z) * 10430.38f) : 0;
    c->groundTilt = static_cast<std::int32_t>(std::atan2(h, n.y) * 10430.38f);
    c->groundThird = 0;
}

// Surfaces with the 0x1000 flag set are ignored as walls.
bool WallUsable(const GroundQuery& q, int side) { return q.side[side].hit && !(q.side[side].flags & 0x1000u); }

// One axis's pair of walls: the low one faces +axis, the high one -axis.
void WallPair(const LandSurfaceHit& low, const LandSurfaceHit& high, bool lowUsable, bool highUsable, float lowNormal,
              float highNormal, float& position, float& velocity) {
    // The wall has to face almost straight along the axis (0.9 is about 26 degrees off). The speed
    // is forced away from the wall rather than flipped, so -2 and +2 both become +1.4 and a piece
    // already leaving is not pulled back.
    if (lowUsable && lowNormal > 0.9f && position < low.coordinate) {
        position = low.coordinate;
        velocity = std::fabs(velocity) * 0.7f;
    }
    if (highUsable && highNormal < -0.9f && position > high.coordinate) {
        position = high.coordinate;
        velocity = -std::fabs(velocity) * 0.7f;
    }
}

} // namespace

// Works on the x and z position and speed alone; floor contact is left to the caller. It uses the
// query as last taken, so call it after moving and before the position is used further. A zeroed
// query has no hits and changes nothing.
void LorneckWallBounce(const GroundQuery& q, TaskWork* w, KwVector& v) {
    const LandSurfaceHit* s = q.side;
    WallPair(s[GroundMinusX], s[GroundPlusX], WallUsable(q, GroundMinusX), WallUsable(q, GroundPlusX),
             s[GroundMinusX].normal.x, s[GroundPlusX].normal.x, w->position.x, v.x);
    WallPair(s[GroundMinusZ], s[GroundPlusZ], WallUsable(q, GroundMinusZ), WallUsable(q, GroundPlusZ),
             s[GroundMinusZ].normal.z, s[GroundPlusZ].normal.z, w->position.z, v.z);
}

CrashObjWork* CrashObjWorkOf(Task* task) { return task ? reinterpret_cast<CrashObjWork*>(task->velocityWork) : nullptr; }

Task* CrashObjCreate(KwTexList* texList, KwObject* node, const KwVector* size, const KwVector* position,
                     const std::int32_t* angles, const KwVector* velocity, std::int32_t life) {
    Task* task = TaskCreateWithWork(3, "ObjectCrashObjExec", ObjectCrashObjExec, TaskWithWork);
    if (!task || !task->work) return nullptr;
    auto* c = static_cast<CrashObjWork*>(MemCalloc(1, sizeof(CrashObjWork), CrashObjSourceFile, 125));
    if (!c) {
        task->exec = TaskFree;
        // Unlike RoadCarCrashCreate, a failed allocation returns null here, though the task still
        // exists until it frees itself.
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(c);
    task->display = ObjectCrashObjDisplay;
    task->destructor = ObjectCrashObjDestructor;
    TaskWork* w = task->work;
    const std::int32_t a[3] = {angles ? angles[0] : 0, angles ? angles[1] : 0, angles ? angles[2] : 0};
    const KwVector origin = position ? *position : KwVector{0.0f, 0.0f, 0.0f};
    const KwMatrix m = LorneckFrame(origin, a);
    // Has to be set before PieceModel, which reads the model from it.
    c->node = node;
    const KwGcModel* model = PieceModel(c);
    const KwVector centre = model ? model->centre : KwVector{0.0f, 0.0f, 0.0f};
    KwVector at;
    // The stored position is the model's centre in the world, so the piece tumbles about its
    // middle; display takes the centre off again.
    kwTransformPoint(&m, &at, &centre, 0);
    w->position = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i) {
        w->rotation[i] = a[i];
        // 182.04 is 65536 / 360, one degree. A random value of 0 gives -0.5 * 6 * 182.04, about
        // -546, so each axis spins at up to 3 degrees a frame either way.
        c->spin[i] = static_cast<std::int32_t>((static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 6.0f * 182.04f);
    }
    c->velocity = velocity ? *velocity : KwVector{0.0f, 0.0f, 0.0f};
    c->texList = texList;
    c->size = size ? *size : KwVector{1.0f, 1.0f, 1.0f};
    // Puts the ground far below until a query finds a real floor, so the piece does not land on an
    // unset plane at height 0.
    c->groundPoint = {at.x, at.y - 10000.0f, at.z};
    ColliInit(task, &CrashObjShape, 1, 4);
    if (w->collision && w->collision->shapeCount > 0) {
        const KwVector& s = c->size;
        w->collision->shapes[0].a = 0.7f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        ColliCalcRadius(task);
    }
    // A life of 0 means no countdown: such a piece does not start to fade and goes when it has
    // been out of view long enough.
    c->life = life;
    return task;
}

void ObjectCrashObjExec(Task* task) {
    TaskWork* w = task->work;
    CrashObjWork* c = CrashObjWorkOf(task);
    if (!c) {
        task->exec = TaskFree;
        return;
    }
    if (c->life != 0 && --c->life == 0 && w->timer == 0) w->timer = 1;
    // Life falls and then the timer rises, so the sum comes round to a multiple of 32 at
    // intervals. With life 100 the first query falls on the fourth frame, at 96; with life 0 there
    // is one on every frame.
    if ((w->timer + c->life) % 32 == 0) PieceGroundQuery(task, c);
    c->velocity.y -= 0.1f;
    w->position.x += c->velocity.x;
    w->position.y += c->velocity.y;
    w->position.z += c->velocity.z;
    LorneckWallBounce(c->query, w, c->velocity);
    for (int i = 0; i < 3; ++i) w->rotation[i] += c->spin[i];
    const KwMatrix g = GroundFrame(c);
    // In the ground frame p.y is the height above the floor and v.y the speed away from it, so
    // slopes need no special case. Positions are transformed with 0 as the last argument and
    // directions with 1.
    const KwMatrix gi = LorneckRigidInverse(g);
    {
        KwVector p, v, e;
        const KwVector at = PieceAt(w);
        kwTransformPoint(&gi, &p, &at, 0);
        kwTransformPoint(&gi, &v, &c->velocity, 1);
        KwMatrix turn = kwIdentityMatrix();
        kwRotateMatrixY(&turn, static_cast<Angle>(w->rotation[1]));
        kwRotateMatrixX(&turn, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixZ(&turn, static_cast<Angle>(w->rotation[2]));
        KwVector turned;
        kwTransformPoint(&turn, &turned, &c->size, 1);
        // The size vector is turned with the piece and then seen from the ground; its absolute y
        // is taken as how far the piece reaches down.
        kwTransformPoint(&gi, &e, &turned, 1);
        if (p.y < std::fabs(e.y)) {
            // The first frames are exempt, so a piece that starts out on the ground is not cut
            // short. A remaining life of 22 or less is left alone.
            if (w->timer == 0 && c->alive > 5 && c->life > 22) c->life = 22;
            p.y = std::fabs(e.y);
            // The absolute value sends the piece up whatever its direction was, at half speed.
            v = {v.x * 0.5f, std::fabs(v.y) * 0.5f, v.z * 0.5f};
            for (std::int32_t& s : c->spin) s = Spin16(static_cast<float>(s) * 0.5f);
        } else {
            for (std::int32_t& s : c->spin) s = Spin16(static_cast<float>(s) * 0.995f);
            v = {v.x * 0.995f, v.y * 0.995f, v.z * 0.995f};
        }
        const bool still = std::all_of(c->spin, c->spin + 3, [](std::int32_t s) { return s >= -127 && s <= 127; });
        // Stops the jitter that gravity and the bounce would keep up. It applies when the piece
        // lies within 1 unit of the floor and both spin and speed are small.
        if (p.y < 1.0f && still && std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 0.3f) v = {0.0f, 0.0f, 0.0f};
        KwVector back;
        kwTransformPoint(&g, &back, &p, 0);
        w->position = {back.x, back.y, back.z};
        kwTransformPoint(&g, &c->velocity, &v, 1);
    }
    if (c->offScreen >= 20) {
        ObjectDeletePermanent(task);
        return;
    }
    if (w->timer != 0) {
        // The timer was set to 1 earlier in the same call, so the first fading frame already ends
        // at 2, and the piece is deleted when it reaches 16.
        if (++w->timer > 15) {
            ObjectDeletePermanent(task);
            return;
        }
        ++c->alive;
        return;
    }
    ColliRegister(task);
    ++c->alive;
}

void ObjectCrashObjDisplay(Task* task) {
    const TaskWork* w = task->work;
    CrashObjWork* c = CrashObjWorkOf(task);
    KwGcModel* model = PieceModel(c);
    // A piece without a model returns before the out-of-view count, so that count cannot remove it
    // and its life has to.
    if (!model) return;
    const KwVector at = PieceAt(w);
    float d = 0.0f;
    ViewDepthGet(&at, model->radius + 30.0f, &d);
    // d == d fails for a value that is not a number, which then counts as out of view. A fading
    // piece is also dropped within 10 units of the view.
    if (d < -(model->radius + 30.0f) || d > 600.0f || (w->timer != 0 && d < 10.0f) || !(d == d)) {
        ++c->offScreen;
        return;
    }
    c->offScreen = 0;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwTranslateMatrix(m, -model->centre.x, -model->centre.y, -model->centre.z);
    kwSetTextureList(c->texList);
    if (w->timer == 0) {
        // The hide flag is tested only before the fade; a fading piece is drawn regardless.
        if (!c->hide) EpDrawModel(model);
    } else if (w->timer < 15) {
        // Fades to about a quarter and then stops: timer 14 gives 1 - 14 / 15 * 0.8 = 0.25, and at
        // 15 nothing is drawn.
        const float alpha = 1.0f - (static_cast<float>(w->timer) / 15.0f) * 0.8f;
        if (alpha > 0.01f) {
            const int a = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
            const int r = std::clamp(a / 2 + 128, 0, 255);
            EpDrawModelColor(model, static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
                                        static_cast<std::uint32_t>(a) << 8 | static_cast<std::uint32_t>(a));
        }
    }
    kwPopMatrixStack();
}

void ObjectCrashObjDestructor(Task* task) {
    if (CrashObjWork* c = CrashObjWorkOf(task)) {
        MemFree(c, CrashObjSourceFile, 582);
        // Leaves CrashObjWorkOf returning null, so later calls find no work to touch.
        task->velocityWork = nullptr;
    }
}
