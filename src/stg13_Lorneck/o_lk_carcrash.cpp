// Stage 13's car wrecks: a smashed car's body thrown into the air, spinning,
// bouncing off walls and the ground, settling flat, smoking, casting a drop
// shade and finally fading out (after 500 frames, or 100 under the truck; cut
// to 25 once it rests on its wheels, 5 on its roof).
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// A wreck is one task whose CarCrashWork hangs in the velocityWork slot. Creation places it at the
// world position of its pivot, gives it a spin and takes a first ground query. From then on the
// exec moves it, corrects it against the stored query, steers its spin and ages it. The life
// counter runs down first, then w->timer counts the fade, whose length sits in w->subMode (15 or
// 55) and also tells short-lived wrecks from long-lived ones. Display reports back through
// notDrawn, which the exec uses to slow the queries and to delete a wreck nobody sees.
constexpr const char* CrashSourceFile = "o_lk_carcrash";
constexpr std::uint32_t CrashShadeSize = 64;

float CrashRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector CrashAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// The remaining life is kept in the task's own user word, not in CarCrashWork, so the returned
// reference writes straight into the task.
std::int32_t& CrashLife(Task* task) { return *reinterpret_cast<std::int32_t*>(&task->userData.word); }

KwGcModel* CrashModel(const CarKindRow* row) {
    return row && row->bodyA ? static_cast<KwGcModel*>(kwNodeConsoleModel(row->bodyA)) : nullptr;
}

void CrashGroundQuery(Task* task, CarCrashWork* c) {
    const TaskWork* w = task->work;
    KwVector p = CrashAt(w);
    // Once the wreck has moved, the query looks one frame ahead, so a wall or floor is known
    // before the body reaches it. The very first query is taken at the spot itself.
    if (c->moved) {
        p.x += c->motion.velocity.x;
        p.z += c->motion.velocity.z;
    }
    c->query.point = {p.x, p.y + 15.0f, p.z};
    LandRaySixDir(&c->query);
    ++c->queries;
    const LandSurfaceHit& floor = c->query.side[GroundMinusY];
    // On the first query, or with no floor below, the tilt targets stay as they were, so the
    // values given at creation hold until a moving wreck finds ground.
    if (!c->moved || !floor.hit) return;
    // Turns the floor normal back by the body's pitch and roll, then reads the tilt from it as a
    // heading and an angle away from straight up. With the body unrotated on flat ground the
    // normal is (0, 1, 0) and both targets come out 0.
    KwMatrix back = kwIdentityMatrix();
    kwRotateMatrixX(&back, static_cast<Angle>(-w->rotation[0]));
    kwRotateMatrixZ(&back, static_cast<Angle>(-w->rotation[2]));
    KwVector n;
    kwTransformPoint(&back, &n, &floor.normal, 1);
    const float h = std::sqrt(n.x * n.x + n.z * n.z);
    // 10430.38 is 65536 / 2 pi, which turns radians into the 16-bit angles used here: a quarter
    // turn of 1.5708 gives 16384. With a nearly vertical normal the heading would be noise, so it
    // is set to 0.
    c->motion.tilt[1] = h > 0.01f ? static_cast<std::int32_t>(std::atan2(n.x, n.z) * 10430.38f) : 0;
    c->motion.tilt[0] = static_cast<std::int32_t>(std::atan2(h, n.y) * 10430.38f);
}

// One angle's step toward a target: +-2 when close, else a random share.
std::int32_t CrashSettleStep(std::int32_t current, std::int32_t target, int near) {
    // The cast to 16 bits takes the short way round the circle. From 65280 to 256 the plain
    // difference is -65024, which wraps to +512, so the step is forward by 5 to 15 percent of 512
    // instead of almost a full turn back.
    const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - current));
    if (d >= -near && d <= near) return d > 0 ? 2 : (d < 0 ? -2 : 0);
    return static_cast<std::int32_t>(static_cast<float>(d) * (0.05f + 0.1f * CrashRandom()));
}

} // namespace

CarCrashWork* CarCrashWorkOf(Task* task) { return task ? reinterpret_cast<CarCrashWork*>(task->velocityWork) : nullptr; }

// Falls in a straight line from 1 but stops short of zero and then cuts off: for a length of 55,
// counter 54 still gives about 0.10 and counter 55 gives 0.
float CarCrashFadeAlpha(int counter, int fadeLength) {
    if (fadeLength <= 0 || counter >= fadeLength) return 0.0f;
    const float share = fadeLength == 15 ? 0.9f : 0.92f;
    return 1.0f - (static_cast<float>(counter) / static_cast<float>(fadeLength)) * share;
}

Task* RoadCarCrashCreate(const CarKindRow* row, const KwVector& position, const std::int32_t rotation[3],
                         const KwVector& velocity, const KwVector& pivot, const std::int32_t tilt[3], int hitKind,
                         int life, const CarCrashStyle* style) {
    Task* task = TaskCreateWithWork(3, "ObjectCarCrashExec", ObjectCarCrashExec, TaskWithWork);
    if (!task || !task->work) return nullptr;
    auto* c = static_cast<CarCrashWork*>(MemCalloc(1, sizeof(CarCrashWork), CrashSourceFile, 1));
    if (!c) {
        // Without its work block the task is left to free itself on its next run. The caller still
        // gets a non-null task here, so CarCrashWorkOf must be checked before use.
        task->exec = TaskFree;
        return task;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(c);
    TaskWork* w = task->work;
    w->mode = static_cast<std::uint8_t>(hitKind);
    // A wreck born while the game is frozen keeps moving through the freeze; one that existed
    // before it stands still.
    c->frozenAtCreation = GameFreeze ? 1 : 0;
    const KwMatrix m = LorneckFrame(position, rotation);
    KwVector at;
    // The stored position is that of the pivot, not of the car's origin, so the body turns about
    // the pivot. Display subtracts the pivot again after rotating to put the model back in place.
    kwTransformPoint(&m, &at, &pivot, 0);
    w->position = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i) {
        w->rotation[i] = rotation[i];
        c->motion.tilt[i] = tilt[i];
    }
    c->motion.velocity = velocity;
    c->pivot = pivot;
    c->style = style;
    task->display = RoadCarCrashDisplay;
    task->displayShade = RoadCarCrashShade;
    task->destructor = RoadCarCrashDestructor;
    TopViewTexCreate(&c->shade, CrashShadeSize);
    c->row = row;
    CarCrashSpin(&c->motion, hitKind, row ? row->flags : 0);
    if (row && row->shapes && row->shapeCount > 0) {
        const bool list4 = life > 0 || (row->flags & CarKindList4);
        // The wreck's shapes are read from just behind the car's own, so the row's array must go
        // on past shapeCount: by one entry for a singleShape style, else by shapeCount more.
        ColliInit(task, row->shapes + row->shapeCount, style && style->singleShape ? 1 : row->shapeCount,
                  list4 ? 4 : 5);
        if (w->collision) ColliCalcRadius(task);
    }
    CrashLife(task) = life > 0 ? life : 500;
    // The fade length doubles as the kind of wreck: a caller's own life gives 15, the default of
    // 500 gives 55. Particles, query rate, sound and view distance all test this value.
    w->subMode = life > 0 ? 15 : 55;
    // Fills the query before the first exec, which reads its walls and floor even on frames that
    // take no new one.
    CrashGroundQuery(task, c);
    return task;
}

void ObjectCarCrashExec(Task* task) {
    TaskWork* w = task->work;
    CarCrashWork* c = CarCrashWorkOf(task);
    if (!c) {
        task->exec = TaskFree;
        return;
    }
    std::int32_t& life = CrashLife(task);
    const int fadeLength = w->subMode;
    KwVector& v = c->motion.velocity;
    // A freeze stops movement and ageing, but the truck push and the removal of unseen wrecks
    // further down still run.
    const bool frozen = GameFreeze && !c->frozenAtCreation;
    if (!frozen) {
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (speed > 0.39f && fadeLength == 55) {
            const KwVector at = CrashAt(w);
            // A falling wreck throws particles on about one frame in ten, scattered up to 5.5
            // units around it and slower than itself; a rising one does so more rarely, at its
            // exact position.
            if (v.y <= 0.0f && CrashRandom() < 0.1f) {
                const KwVector p = {at.x + 11.0f * (CrashRandom() - 0.5f), at.y + 11.0f * (CrashRandom() - 0.5f),
                                    at.z + 11.0f * (CrashRandom() - 0.5f)};
                const KwVector pv = {v.x * 0.7f, v.y * 0.7f, v.z * 0.7f};
                BombPtclCreate(&p, &pv, 10.0f);
            } else if (v.y > 0.0f && CrashRandom() < 0.03f) {
                BombPtclCreate(&at, &v, 15.0f);
            }
        }
        if (life > 0 && --life == 0 && w->timer == 0) w->timer = 1;
        const int period = fadeLength == 55 ? 4 : (c->notDrawn < 4 ? 8 : 32);
        // While the wreck lives, the timer is 0 and life falls; while it fades, life is 0 and the
        // timer rises. Their sum therefore shifts by one on nearly every frame and spaces the
        // queries in both phases. Walls and floor are up to one period old in between.
        if ((w->timer + life) % period == 0) CrashGroundQuery(task, c);
        v.y -= 0.1f;
        w->position.x += v.x;
        w->position.y += v.y;
        w->position.z += v.z;
        // From here on CrashGroundQuery looks ahead and updates the tilt targets.
        c->moved = 1;
        LorneckWallBounce(c->query, w, c->motion.velocity);
        for (int i = 0; i < 3; ++i) w->rotation[i] += c->motion.spin[i];
        // The body's up axis and how far it reaches below the pivot.
        KwMatrix r = kwIdentityMatrix();
        kwRotateMatrixY(&r, static_cast<Angle>(w->rotation[1]));
        kwRotateMatrixX(&r, static_cast<Angle>(w->rotation[0]));
        kwRotateMatrixZ(&r, static_cast<Angle>(w->rotation[2]));
        // The middle column of the matrix is where the body's y axis points: up.y is 1 on the
        // wheels, 0 on the side and -1 on the roof.
        const KwVector up = {r.m[1], r.m[5], r.m[9]};
        const float extent = std::fabs(up.y) + (c->row ? c->row->pushY : 10.0f);
        const LandSurfaceHit& floor = c->query.side[GroundMinusY];
        // With no floor known the height is made huge, so the landing code is skipped and the
        // wreck goes on falling.
        const float h = floor.hit ? w->position.y - floor.coordinate : 1.0e6f;
        if (h < extent) {
            const float impact = -v.y;
            w->position.y = floor.coordinate + extent;
            const CarCrashStyle* style = c->style;
            // The life is not cut during the first moments, so a wreck that starts out touching
            // the ground still gets its flight. A style can count ground queries instead of
            // frames.
            const bool cutDue = w->timer == 0 && (style && style->cutAfterQueries ? c->queries > 5 : c->alive > 5);
            if (cutDue && life > 25) life = 25;
            if (impact > 0.2f) {
                // The last argument grows with the impact and is capped. An impact of 5.3 gives
                // 10.2 - 20, cut to -9, so 21 for a long-lived wreck; from 12.7 upward n stays at
                // 5, giving 35.
                const int n = std::min(5, static_cast<int>(2.0f * (impact - 0.2f) - 20.0f));
                const float where[3] = {w->position.x, w->position.y, w->position.z};
                SeRequestAt(5, where, task, 0, (fadeLength == 55 ? 30 : 20) + n);
            }
            // Bodies reaching more than 20 units down take this bouncing branch even when upside
            // down.
            if (up.y >= 0.0f || extent > 20.0f) {
                const float floorUp = style ? (w->mode == 0 ? style->bounceMin : style->bounceMinHard)
                                            : (w->mode == 0 ? 0.3f : 0.8f);
                // The rebound has a lower limit, so a soft touch still hops: in mode 0 without a
                // style an impact of 0.2 would give 0.12 and is raised to 0.3.
                v.y = std::max(impact * 0.6f, floorUp);
                if (w->mode != 0) {
                    // The new spins steer pitch and roll toward the floor's tilt. The yaw is given
                    // its own angle as target, which makes its step 0 and stops it turning.
                    for (int i = 0; i < 3; ++i)
                        c->motion.spin[i] = CrashSettleStep(w->rotation[i], i == 1 ? w->rotation[1] : c->motion.tilt[i], 60);
                }
            } else {
                if (cutDue && life > (style ? 5 : 25)) life = 5;
                if (style) {
                    const float keep = w->mode == 2 ? style->roofKeepHard : style->roofKeep;
                    // A style damps the sideways speed as well as the rebound; without one, only
                    // the vertical speed is changed.
                    v = {v.x * keep, impact * keep, v.z * keep};
                } else {
                    v.y = impact * (w->mode == 2 ? 0.4f : 0.1f);
                }
            }
            const bool still = std::abs(c->motion.spin[0]) <= 128 && std::abs(c->motion.spin[1]) <= 128 &&
                               std::abs(c->motion.spin[2]) <= 128;
            if (h < 1.0f && still && std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 0.3f) v = {0.0f, 0.0f, 0.0f};
        }
        v = {v.x * 0.995f, v.y * 0.995f, v.z * 0.995f};
        const bool upsideDown = up.y < 0.0f;
        const bool close = w->mode == 0 ? ((h < extent + 1.0f && std::fabs(v.y) < 0.2f) || w->timer != 0)
                                        : h < extent + 8.0f;
        // Steers an overturned wreck flat while it is near the ground, replacing any spin chosen
        // by the landing code above. In mode 0 it must also have nearly stopped rising or falling,
        // unless it is already fading. Yaw again gets a step of 0.
        if (upsideDown && close) {
            c->motion.spin[0] = CrashSettleStep(w->rotation[0], c->motion.tilt[0], 160);
            c->motion.spin[1] = CrashSettleStep(w->rotation[1], w->rotation[1], 40);
            c->motion.spin[2] = CrashSettleStep(w->rotation[2], 0, 160);
        }
    }
    // Wrecks out of view for three or more displays are not tested against the truck. The truck
    // may shift a wreck sideways or raise it, but the height is not lowered here.
    if (c->notDrawn < 3 && CurrentTruck) {
        KwVector at = CrashAt(w);
        if (TruckBoxPush(*CurrentTruck, &at)) {
            w->position.x = at.x;
            w->position.z = at.z;
            if (at.y > w->position.y) w->position.y = at.y;
            if (CrashRandom() < 0.97f) {
                const float s = kwGetSine(static_cast<Angle>(w->rotation[1]));
                // Contact adds a small pitch spin that follows the heading: at yaw 0 the sine is 0
                // and the cosine 1, giving +3. Beyond a sine of 0.8 either way nothing is added.
                if (s > -0.8f && s < 0.8f)
                    c->motion.spin[0] += static_cast<std::int32_t>(3.0f * kwGetCosine(static_cast<Angle>(w->rotation[1])) * (s < 0 ? -1.0f : 1.0f));
            } else {
                c->motion.spin[1] = -c->motion.spin[1];
                c->motion.spin[2] = -c->motion.spin[2];
            }
        }
    }
    // Twenty displays in a row without a draw end the wreck, whatever life it has left. The return
    // matters, as the task must not be used after its deletion.
    if (c->notDrawn > 19) {
        ObjectDeletePermanent(task);
        return;
    }
    if (frozen) return;
    if (w->collision) ColliCalcRadius(task);
    if (w->timer != 0) {
        ++w->timer;
        if (w->timer > fadeLength) {
            ObjectDeletePermanent(task);
            return;
        }
    } else {
        // A wreck registers for collision anew on each frame it is alive; once the fade starts it
        // stops, so nothing runs into a vanishing car.
        ColliRegister(task);
    }
    ++c->alive;
}

void RoadCarCrashDisplay(Task* task) {
    const TaskWork* w = task->work;
    CarCrashWork* c = CarCrashWorkOf(task);
    KwGcModel* model = c ? CrashModel(c->row) : nullptr;
    if (!model) return;
    const int fadeLength = w->subMode;
    const KwVector at = CrashAt(w);
    float depth = 0.0f;
    ViewDepthGet(&at, model->radius + 30.0f, &depth);
    const float far = fadeLength == 55 ? 1000.0f : 700.0f;
    const bool shortFading = fadeLength == 15 && w->timer != 0 && depth < 15.0f;
    // The range test is written as a negation so that a depth that is not a number also counts as
    // out of view. A short-lived wreck that is fading is also dropped within 15 units of the view.
    if (!(depth >= -(model->radius + 30.0f) && depth <= far) || shortFading) {
        ++c->notDrawn;
        return;
    }
    c->notDrawn = 0;
    std::uint32_t colour = 0;
    if (w->timer != 0) {
        const float alpha = CarCrashFadeAlpha(w->timer, fadeLength);
        if (alpha <= 0.05f) return;
        const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
        // The second byte is kept above the others: an alpha of 0.5 gives a = 127 and 127 / 2 +
        // 128 = 191. As lower alphas have already returned, the colour cannot be 0 here, and 0 can
        // stand for "not fading" below.
        colour = a << 24 | (a / 2 + 128) << 16 | a << 8 | a;
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    // Yaw, pitch, roll must keep the same order as in the exec, or the drawn body would not match
    // the up axis used for landing.
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwSetTextureList(c->row->texA);
    kwTranslateMatrix(m, -c->pivot.x, -c->pivot.y, -c->pivot.z);
    if (!colour) {
        EpDrawModel(model);
    } else {
        EpDrawModelColor(model, colour);
        const KwObject* wheels = c->row->wheels;
        if (wheels && wheels->child) {
            // The wheels are drawn here only during the fade: the first child and its sibling,
            // either of which may be missing. They turn by 240 units per frame lived, about 1.3
            // degrees.
            for (const KwObject* axle : {wheels->child, wheels->child->sibling}) {
                auto* wheel = axle ? static_cast<KwGcModel*>(kwNodeConsoleModel(axle)) : nullptr;
                if (!wheel) continue;
                kwPushMatrixStack();
                kwTranslateMatrix(kwGetCurrentMatrix(), axle->position.x, axle->position.y, axle->position.z);
                kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(c->alive * 240));
                EpDrawModelColor(wheel, colour);
                kwPopMatrixStack();
            }
        }
    }
    kwPopMatrixStack();
}

void RoadCarCrashShade(Task* task) {
    const TaskWork* w = task->work;
    CarCrashWork* c = CarCrashWorkOf(task);
    KwGcModel* model = c ? CrashModel(c->row) : nullptr;
    if (!model || !c->shade.target) return;
    const KwVector at = CrashAt(w);
    TopViewTexRenderBegin(&c->shade, std::fmax(model->radius / 20.0f, 1.0f), 0.65f, 0.0f, &at);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    // The multiplier clears everything but the top byte, leaving a black silhouette in the shade
    // texture.
    GcModelDrawColorMul(model, 0xff000000u);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    // The finished texture is cast on the ground through a light, so this has to follow the end of
    // the texture rendering.
    PointLightAdd(&at, 2, model->radius + 10.0f, &c->shade.light, 0, &c->shade.projection);
}

void RoadCarCrashDestructor(Task* task) {
    if (CarCrashWork* c = CarCrashWorkOf(task)) {
        // Its shade's light goes with it.
        TopViewTexRelease(&c->shade);
        c->row = nullptr;
        MemFree(c, CrashSourceFile, 2);
        // Clearing the slot makes CarCrashWorkOf return null from now on, so a second call would
        // do nothing.
        task->velocityWork = nullptr;
    }
}
