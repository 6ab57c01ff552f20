// Stage 22's control code: the gravity angles and index kept in step with the
// gravity direction, the control task (the tubes and the hint voices), the
// background task (texture scrolls, the pits, the floor spot under player 1)
// and its displays.
#include "src/stg22_Whirlix/Stage22.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg32_Stellith/LandTableDraw.h"

#include <algorithm>
#include <cmath>
#include <functional>

// WhirlixModuleExec sets this once the task has both its work and its destructor, and
// ControlDestruct clears it. Null therefore means that a new control task is due at the next call.
Task* WhirlixControlTask = nullptr;

namespace {

const char BgSource[] = "..\\..\\src\\stg22_Whirlix\\stg22.c";

// The two hint spheres are tested in WhirlixObjSetManExec, and each one answers to its own bit of
// the control task's id byte.
const KwVector HintSphereA = {-10645.0f, -1007.0f, -2908.0f};
const KwVector HintSphereB = {-9835.0f, -1027.0f, -2905.0f};
constexpr float HintRadius = 90.0f;

// Without a hook installed the screen counts as screen 0.
int ScreenDrawn() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Axes are numbered 0 for x and 1 for y, and any other value means z. AcrossAxes and the halved
// axis codes use the same numbering.
float Component(const KwVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void SetComponent(KwVector& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

// The pit volume's matrix: translate, rotate z, y, x, scale (sx, 1, sz).
KwMatrix PitMatrix(const KwObject& o) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, o.position.x, o.position.y, o.position.z);
    if (o.angles[2]) kwRotateMatrixZ(&m, static_cast<Angle>(o.angles[2]));
    if (o.angles[1]) kwRotateMatrixY(&m, static_cast<Angle>(o.angles[1]));
    if (o.angles[0]) kwRotateMatrixX(&m, static_cast<Angle>(o.angles[0]));
    // The y scale stays 1, so after inversion a point's local y is still in world units while x
    // and z are fractions of the pit's size. The limits in WhirlixPitAt depend on this.
    kwScaleMatrix(&m, o.scale.x, 1.0f, o.scale.z);
    return m;
}

// The comparison keeps the end of some other task from clearing the pointer to the control task
// that is current.
void ControlDestruct(Task* task) {
    if (WhirlixControlTask == task) WhirlixControlTask = nullptr;
}

// The enable flag is written even while the fog is locked, but the renderer is told only when it
// is not. Turning fog off passes mode 0 and leaves fog.mode itself alone, so a later Fog(true) can
// bring the same mode back.
void Fog(bool on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = on ? 1 : 0;
    if (!fog.lock) kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

} // namespace

// ---- Gravity ---------------------------------------------------------------------------------------

std::int32_t GravityIndexOf(const KwVector& d) {
    // Plain downward gravity (0, -1, 0) gives 3. A slanted direction such as (0.7, -0.7, 0) passes
    // no limit and ends at 0, the same value that +x gives.
    if (d.z < -0.9f) return 5;
    if (d.z > 0.9f) return 4;
    if (d.y < -0.9f) return 3;
    if (d.y > 0.9f) return 2;
    if (d.x < -0.9f) return 1;
    return 0;
}

// Gravity straight down gives 0 for both angles. Gravity (1, 0, 0) gives z = 0x4000, a quarter of
// the 65536-unit turn, and (0, 0, -1) gives x = 0x4000.
WhirlixGravityAngles WhirlixAnglesOf(const KwVector& g) {
    WhirlixGravityAngles a{};
    // Rounding can leave a unit vector's component slightly past 1, where asin would give NaN,
    // hence the clamp.
    a.x = static_cast<std::int32_t>(std::asin(std::clamp(static_cast<double>(-g.z), -1.0, 1.0)) * WhirlixAnglePerRadian);
    // Gravity lying wholly along z has no x or y part to take a heading from, so the z angle is
    // fixed at 0.
    if (g.x == 0.0f && g.y == 0.0f) a.z = 0;
    else
        a.z = static_cast<std::int32_t>(-std::atan2(static_cast<double>(-g.x), static_cast<double>(-g.y)) *
                                        WhirlixAnglePerRadian);
    return a;
}

// Direction, angles and index belong together, so a change of gravity made here leaves none of
// them stale. Passing Gravity.direction itself is fine, since it is then just assigned to itself.
void WhirlixGravitySet(const KwVector& g) {
    Gravity.direction = g;
    const WhirlixGravityAngles a = WhirlixAnglesOf(g);
    Gravity.angleX = static_cast<Angle>(a.x);
    Gravity.angleZ = static_cast<Angle>(a.z);
    CollisionUpAxis = GravityIndexOf(g);
}

// The code halved is the axis, and its low bit is set when gravity points to the positive side:
// (0, -1, 0) gives 2 and (0, 1, 0) gives 3. For a direction past 0.9 on an axis this is
// GravityIndexOf with the low bit flipped, so the two numbers must not be mixed.
std::int32_t WhirlixAxisCode(const KwVector& g) {
    std::int32_t a = 0;
    if (g.x > 0.9f) a = 1;
    if (g.x < -0.9f) a = 0;
    if (g.y > 0.9f) a = 3;
    if (g.y < -0.9f) a = 2;
    if (g.z > 0.9f) a = 5;
    if (g.z < -0.9f) a = 4;
    return a;
}

// The faces of the box do not count as inside, except the one at x = -8546.
int WhirlixRoomBoxTest(const KwVector& p) {
    return p.x > -10410.0f && p.x <= -8546.0f && p.y > -1442.0f && p.y < -475.0f && p.z > -3517.0f && p.z < -2292.0f
               ? 1
               : 0;
}

// ---- The per-frame function and the control task ---------------------------------------------

std::int32_t WhirlixModuleExec() {
    // Feeding the direction back in recomputes the angles and the index, so code that has written
    // only Gravity.direction is caught up here.
    WhirlixGravitySet(Gravity.direction);
    if (!WhirlixControlTask) {
        Task* t = TaskCreate(2, WhirlixObjSetManExec, "ObjSetManExec");
        if (t) {
            t->work = TaskAllocData1();
            // A task that gets no work is freed before it is recorded, so the pointer stays null
            // and the next call tries again.
            if (!t->work) {
                TaskFree(t);
            } else {
                t->destructor = ControlDestruct;
                WhirlixControlTask = t;
            }
        }
    }
    return 0;
}

void WhirlixObjSetManExec(Task* task) {
    // The tube controllers are made whenever the task has no child, which covers its first run
    // without a separate flag.
    if (!task->child) {
        for (const TubeRecord& tube : WhirlixTubes) {
            Task* c = TaskCreateChild(TaskWithWork, TubeCtrlInit, task);
            // The child carries a pointer to its row of the constant table. The cast only fits the
            // pointer into the user data, and the row must not be written through it.
            if (c) c->userData.pointer = const_cast<TubeRecord*>(&tube);
        }
    }
    // The tubes are needed in every mode, so they come before this test; the voices below belong
    // to story sequence 1 alone.
    if (StorySequence != 1) return;
    TaskWork* w = task->work;
    const PlayClock& t = PlayTime;
    if (t.minutes == 0 && t.seconds == 0 && t.frames == 5) VoiceRequest(0, 1735);
    if (!StageCleared && t.seconds == 0 && t.frames == 0) {
        // Voice 1736 comes at 2:00, and 1737 at 4:00, 6:00 and each further even minute until the
        // second sphere has been entered. Odd minutes match neither branch.
        if (t.minutes == 2) VoiceRequest(0, 1736);
        else if (!(w->id & 2) && t.minutes >= 4 && (t.minutes & 1) == 0) VoiceRequest(0, 1737);
    }
    // Bits 1 and 2 of the id byte record that a sphere's voice has been requested, so standing
    // inside does not repeat it. Bit 2 also silences the timed voice 1737 above.
    if (!(w->id & 1) && PlayerInSphere(&HintSphereA, HintRadius)) {
        VoiceRequest(0, 1738);
        w->id |= 1;
    }
    if (!(w->id & 2) && PlayerInSphere(&HintSphereB, HintRadius)) {
        VoiceRequest(0, 1739);
        w->id |= 2;
    }
}

// ---- Pits ------------------------------------------------------------------------------------------

namespace {
// An ax of 0x8000 is a half turn, so the 30 units of depth below the origin come to lie above it,
// as a ceiling needs.
constexpr KwObject Pit(float x, float y, float z, float sx, float sz, std::int32_t ax = 0) {
    KwObject o{};
    o.position = {x, y, z};
    o.angles[0] = ax;
    o.scale = {sx, 1.0f, sz};
    return o;
}
} // namespace

// Row 5 is the upturned room's ceiling pit; row 0 the pit of the entrance hall.
const KwObject WhirlixPits[WhirlixPitCount] = {
    Pit(0.0f, -200.0f, -1300.0f, 600.0f, 400.0f),      Pit(-9891.0f, -1380.0f, -6284.0f, 2700.0f, 1950.0f),
    Pit(-5455.0f, -1353.0f, -3205.0f, 600.0f, 390.0f),  Pit(-3010.0f, 50.0f, -550.0f, 454.5f, 390.0f),
    Pit(-9710.0f, -934.0f, -4855.0f, 340.9f, 340.0f),   Pit(-9230.0f, -360.0f, -2904.0f, 1400.0f, 1260.0f, 0x8000),
    Pit(-9710.0f, -648.0f, -4855.0f, 340.9f, 340.0f),   Pit(-1050.0f, -245.0f, -400.0f, 1350.0f, 390.0f),
    Pit(-3830.0f, 417.0f, -1030.0f, 303.0f, 340.0f),    Pit(-3830.0f, 131.0f, -1030.0f, 303.0f, 340.0f),
    Pit(-8655.0f, -1165.0f, -3805.0f, 303.0f, 390.0f),  Pit(-2500.0f, -400.0f, -900.0f, 300.0f, 300.0f),
    Pit(-2800.0f, -420.0f, -1400.0f, 300.0f, 300.0f),   Pit(-3300.0f, -300.0f, -1700.0f, 300.0f, 300.0f),
    Pit(-4200.0f, -200.0f, -1900.0f, 400.0f, 300.0f),   Pit(-4700.0f, -600.0f, -2400.0f, 400.0f, 300.0f),
    Pit(-5100.0f, -900.0f, -2800.0f, 300.0f, 300.0f),   Pit(-6100.0f, -1400.0f, -3500.0f, 300.0f, 300.0f),
    Pit(-6600.0f, -1450.0f, -3700.0f, 300.0f, 300.0f),  Pit(-7000.0f, -1500.0f, -3900.0f, 300.0f, 300.0f),
    Pit(-7400.0f, -1450.0f, -4000.0f, 300.0f, 300.0f),  Pit(-7800.0f, -1400.0f, -4100.0f, 300.0f, 300.0f),
    Pit(-8200.0f, -1350.0f, -4200.0f, 300.0f, 300.0f),  Pit(-8800.0f, -1500.0f, -4400.0f, 300.0f, 300.0f),
    Pit(-9300.0f, -1600.0f, -4600.0f, 300.0f, 300.0f),  Pit(-10100.0f, -1700.0f, -4800.0f, 300.0f, 300.0f),
    Pit(-10500.0f, -1750.0f, -5000.0f, 300.0f, 300.0f), Pit(-10950.0f, -1800.0f, -4375.0f, 300.0f, 300.0f),
    Pit(-11000.0f, -1700.0f, -3900.0f, 300.0f, 300.0f), Pit(-10800.0f, -1500.0f, -3300.0f, 300.0f, 300.0f),
    Pit(-10600.0f, -1400.0f, -2700.0f, 300.0f, 300.0f), Pit(-10200.0f, -1500.0f, -2000.0f, 300.0f, 300.0f),
    Pit(-9600.0f, -1450.0f, -1800.0f, 300.0f, 300.0f),  Pit(-9000.0f, -1400.0f, -1600.0f, 300.0f, 300.0f),
    Pit(-8400.0f, -1350.0f, -1700.0f, 300.0f, 300.0f),  Pit(-7800.0f, -1300.0f, -1900.0f, 300.0f, 300.0f),
    Pit(-7200.0f, -1250.0f, -2100.0f, 300.0f, 300.0f),  Pit(-6600.0f, -1200.0f, -2300.0f, 300.0f, 300.0f),
};

// Rows are tried in order, so where volumes overlap the lowest row is returned. The caller uses
// only whether some row matched.
int WhirlixPitAt(const KwVector& p, const KwVector& g) {
    for (int i = 0; i < WhirlixPitCount; ++i) {
        // The row is picked out by its index, so inserting or moving rows ahead of it in
        // WhirlixPits would make this skip a different pit.
        if (i == 5 && g.y <= -0.9f) continue;
        const KwMatrix m = PitMatrix(WhirlixPits[i]);
        KwMatrix inverse;
        kwInvertMatrix(&m, &inverse);
        KwVector local;
        kwTransformPoint(&inverse, &local, &p, 0);
        // The point is now in the pit's own space, where the box is one unit wide and 30 units
        // deep. For row 0, the point (150, -210, -1200) becomes (0.25, -10, 0.25) and lies inside.
        if (local.x > -0.5f && local.x < 0.5f && local.y > -30.0f && local.y < 0.0f && local.z > -0.5f &&
            local.z < 0.5f)
            return i;
    }
    return -1;
}

// ---- The floor spot ----------------------------------------------------------------------------

int WhirlixSpotSolve(std::int32_t a, WhirlixProbe probes[4], WhirlixSpotResult* out) {
    // One probe over a surface flagged against the spot is enough to fade it, however good the
    // other three are.
    for (int j = 0; j < 4; ++j)
        if (probes[j].noSpot) return 0;
    int missing = 0;
    for (int j = 0; j < 4; ++j) {
        if (probes[j].found) continue;
        // A single missing probe can be filled in below, while a second one gives up.
        if (++missing > 1) return 0;
        const WhirlixProbe& next = probes[(j + 1) % 4];
        const WhirlixProbe& prev = probes[(j + 3) % 4];
        // The gap is filled only if the look back met a surface less than 30 units from the centre
        // and both neighbours by index were found. Neighbours at 10 and 14 give 12. The value is
        // written into the caller's array.
        if (probes[j].backFound && probes[j].backDistance < 30.0f && next.found && prev.found) {
            probes[j].c = (next.c + prev.c) * 0.5f;
            probes[j].found = true;
        } else {
            return 0;  // the unset coordinate
        }
    }
    const float d1 = probes[0].c - probes[1].c, d2 = probes[2].c - probes[3].c;
    // The probes of a pair stand 18 units apart, so a difference of 18.9 allows slopes up to about
    // 46 degrees; a larger step counts as an edge.
    if (std::fabs(d1) > 18.9f || std::fabs(d2) > 18.9f) return 0;
    std::int32_t ax, az;
    // Only the steeper pair decides the tilt and the ground height, and the slope along the other
    // axis is dropped. On a tie the second pair is used.
    if (std::fabs(d1) > std::fabs(d2)) {
        out->ground = (probes[0].c + probes[1].c) * 0.5f;
        // A rise of 18 over the 18 units between the probes gives 0x2000, an eighth of a turn.
        const auto t = static_cast<std::int32_t>(std::atan2(static_cast<double>(d1), 18.0) * WhirlixAnglePerRadian);
        if (a == 2 || a == 3) {
            az = t;
            ax = 0;
        } else {
            ax = 0;
            az = 0x4000 + t;
        }
    } else {
        out->ground = (probes[2].c + probes[3].c) * 0.5f;
        const auto t = static_cast<std::int32_t>(std::atan2(static_cast<double>(-d2), 18.0) * WhirlixAnglePerRadian);
        if (a == 2 || a == 3) {
            ax = t;
            az = 0;
        } else if (a == 0 || a == 1) {
            // With gravity along x the quarter turn about z stands the flat disc up against the
            // wall, and the slope is then added about x. WhirlixBgSortedDisplay applies the angles
            // in that order.
            ax = t;
            az = 0x4000;
        } else {
            az = 0;
            ax = 0x4000 + t;
        }
    }
    // The result is written only after the last failing return, so on 0 the caller's struct is
    // unchanged.
    out->angleX = ax;
    out->angleZ = az;
    return 1;
}

// The extra work block is allocated by WhirlixBgExec and viewed here as a floor spot. It is null
// before the first update and after a failed allocation, so callers test it.
WhirlixFloorSpot* WhirlixFloorSpotOf(const Task* bg) {
    return bg ? reinterpret_cast<WhirlixFloorSpot*>(bg->extraWork) : nullptr;
}

namespace {

// The two axes across gravity for an axis code (first, second).
void AcrossAxes(int a, int* first, int* second) {
    if (a == 0 || a == 1) {
        *first = 1;
        *second = 2;
    } else if (a == 4 || a == 5) {
        *first = 0;
        *second = 1;
    } else {
        *first = 0;
        *second = 2;
    }
}

// Four rays are cast around the player, 9 units out on the two axes across gravity, and
// WhirlixSpotSolve turns them into a height and a tilt. Scale x of the task's work holds the shown
// strength and scale y the strength it moves toward.
void SpotStep(Task* task, WhirlixFloorSpot* spot, int a) {
    TaskWork* w = task->work;
    const TaskWork* pw = PlayerTaskWorks[0];
    KwVector p = {pw->position.x, pw->position.y, pw->position.z};
    // The centre of the first collision shape is preferred as the middle of the probes; the plain
    // position serves when the player has no shapes.
    if (pw->collision && pw->collision->shapes && pw->collision->shapeCount > 0) p = pw->collision->shapes[0].centre;
    int first, second;
    AcrossAxes(a, &first, &second);
    WhirlixProbe probes[4] = {};
    for (int j = 0; j < 4; ++j) {
        // Probes 0 and 1 are plus and minus on the first axis, 2 and 3 the same on the second.
        // WhirlixSpotSolve subtracts them in these pairs, so the order must hold.
        const int axis = j < 2 ? first : second;
        const float sign = (j & 1) ? -1.0f : 1.0f;
        GroundQuery q{};
        q.point = p;
        SetComponent(q.point, axis, Component(p, axis) + 9.0f * sign);
        LandRaySixDir(&q);
        // The sides are numbered like the axis code, so the code picks the surface that gravity
        // points at.
        const LandSurfaceHit& down = q.side[a];
        probes[j].found = down.hit != 0;
        probes[j].noSpot = down.hit && (down.flags & 0x800);
        probes[j].c = down.coordinate;
        // Looking back toward P along the offset axis.
        const LandSurfaceHit& back = q.side[2 * axis + ((j & 1) ? 1 : 0)];
        probes[j].backFound = back.hit != 0;
        // The distance is measured from the centre, not from the probe's own offset point.
        probes[j].backDistance = std::fabs(back.coordinate - Component(p, axis));
    }
    WhirlixSpotResult r{};
    if (!WhirlixSpotSolve(a, probes, &r)) {
        // A failed solve leaves the last position and angles in place, so the spot fades where it
        // last stood. From full strength it takes about 274 updates to fall below the 0.004 at
        // which it is no longer drawn.
        w->scale.x *= 0.98f;
        return;
    }
    spot->axis = a;
    spot->angleX = r.angleX;
    spot->angleZ = r.angleZ;
    spot->ground = r.ground;
    spot->position = p;
    // The target swings between 0.8 and 1.0, once in about 102 frames at 640 angle units per
    // frame.
    w->scale.y = 0.8f + 0.2f * (kwGetSine(static_cast<Angle>(ClockFrameCount * 640u)) + 1.0f) * 0.5f;
    // A fifth of the remaining gap is closed per update, so a spot starting from 0 toward 1 goes
    // to 0.2, then 0.36.
    w->scale.x += (w->scale.y - w->scale.x) * 0.2f;
}

} // namespace

int WhirlixUvStep(DataUvAnimRow* rows, std::int32_t count, std::uint32_t timer, std::uint32_t frame) {
    static constexpr std::int16_t FlipU[4] = {0, 128, 0, 128}, FlipV[4] = {0, 0, 128, 128};
    // The step changes every 53 ticks: 0 to 52 give 0, 53 gives 1, 159 gives 3 and 212 starts over
    // at 0.
    const std::uint32_t k = (timer / 53u) % 4u;
    int moved = 0;
    for (std::int32_t i = 0; rows && i < count; ++i) {
        const DataUvAnimRow& row = rows[i];
        auto* model = row.object ? static_cast<KwModel*>(kwNodeConsoleModel(row.object)) : nullptr;
        // Rows lacking a model or an animation are passed over and not counted in the result.
        if (!model || !row.anim) continue;
        if (row.mode == 0) ModelUvAnimate(row.anim, model, frame * 4u);
        else ModelUvScroll(row.anim, model, FlipU[k], FlipV[k]);
        ++moved;
    }
    return moved;
}

void WhirlixBgInit(Task* task) {
    task->exec = WhirlixBgExec;
    // Running the first update at once gives the displays a floor spot block without waiting for
    // another update.
    WhirlixBgExec(task);
}

void WhirlixBgExec(Task* task) {
    TaskWork* w = task->work;
    ++w->timer;
    // The block is made on first need, and a failed allocation is tried again at the next update.
    // It comes zeroed, so the spot has defined values before the first successful solve.
    if (!task->extraWork)
        task->extraWork = static_cast<ExtraWork*>(MemCalloc(1, sizeof(ExtraWork), BgSource, 1));
    static_assert(sizeof(WhirlixFloorSpot) <= sizeof(ExtraWork));
    // Texture coordinates: the rows' count is read and kept within reason, and
    // a table missing from the library skips the step.
    if (const std::int32_t* count = DataDllLookupInt32("uvcdCount_stg22")) {
        // The count comes from the library and is checked before it is used as a table length;
        // outside 0 to 256 no row is touched.
        if (*count < 0 || *count > WhirlixUvRowsMost)
            RuntimeDiagnostic("Stage 22: uvcdCount_stg22 holds %d rows; none animated.\n", static_cast<int>(*count));
        else if (DataUvAnimRow* rows = DataDllLookupUvAnimRows("uvcd_stg22", static_cast<std::uint32_t>(*count)))
            WhirlixUvStep(rows, *count, w->timer, ClockFrameCount);
    }
    // Pits.
    const TaskWork* pw = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // The pits are tested only while the watcher task exists without a child and the player is not
    // flagged dead. A missing character work does not block the test.
    if (pw && KillZoneWatcherTask && !KillZoneWatcherTask->child && !(cw && (cw->powerFlags & PlayerPowerDead))) {
        const KwVector p = {pw->position.x, pw->position.y, pw->position.z};
        if (WhirlixPitAt(p, Gravity.direction) >= 0) PlayerFallOutMiss(0);
    }
    const int a = WhirlixAxisCode(Gravity.direction);
    w->subMode = 0;
    WhirlixFloorSpot* spot = WhirlixFloorSpotOf(task);
    // The spot comes last, so a missing block stops only the spot and not the scrolling or the
    // pits above.
    if (!spot || !pw) return;
    SpotStep(task, spot, a);
}

void WhirlixBgDestruct(Task* task) {
    if (task->extraWork) MemFree(task->extraWork, BgSource, 2);
    // With the pointer cleared, WhirlixFloorSpotOf gives null instead of freed memory.
    task->extraWork = nullptr;
}

// ---- Displays ----------------------------------------------------------------------------------

float WhirlixStripStart(std::uint32_t frame, std::int32_t yAngle, float length) {
    // The offset runs from 100 at frame 0 through 0 at frame 150 to nearly -100 at frame 299. The
    // jump back is 200, exactly the spacing of the pieces, so the pattern appears to run on
    // without a break.
    const float s = 100.0f - static_cast<float>(frame % 300u) / 300.0f * 200.0f;
    return (yAngle != 0 ? s : -s) - length * 0.5f;
}

// At frame 40 lamp 2 has been lit for 2 frames and stands at 0.4, while lamp 3, lit before it, has
// faded to 0.8. The modulo makes lamp 0 the one that fades when lamp 3 comes round again.
float WhirlixLampBrightness(std::uint32_t frame, int lamp) {
    const std::uint32_t r = frame % 152u;
    const int lit = 3 - static_cast<int>(r / 38u);
    const float q = static_cast<float>(r % 38u);
    if (lamp == lit) return std::min(q / 5.0f, 1.0f);
    if (lamp == (lit + 1) % 4 && q < 10.0f) return (10.0f - q) / 10.0f;
    return 0.0f;
}

bool WhirlixPoolFrameSet(KwModel* model, std::uint32_t frame) {
    // The list must begin with a chunk of kind 8 and hold at least two words, because the id is in
    // the second. Other models are left untouched.
    if (!model || !model->polygonList || model->polygonWords < 2 || (model->polygonList[0] & 0xFF) != 8) return false;
    std::uint16_t& id = model->polygonList[1];
    // An id word of 0xC002 with frame 5 becomes 0xC005.
    id = static_cast<std::uint16_t>((id & 0xC000u) | (frame & 0x3FFFu));
    return true;
}

namespace {

struct LightStripRow {
    KwVector from, to;
    std::int32_t yAngle;
};
// The turned rows slide toward local -x and the others toward +x, so after the half turn all four
// patterns move toward world +x.
constexpr LightStripRow LightStrips[4] = {
    {{-5955.0f, -1187.9f, -3083.5f}, {-4955.0f, -1187.9f, -3083.5f}, 0x8000},
    {{-5955.0f, -1187.9f, -3326.5f}, {-4955.0f, -1187.9f, -3326.5f}, 0},
    {{-1550.0f, -80.0f, -277.5f}, {-550.0f, -80.0f, -277.5f}, 0x8000},
    {{-1550.0f, -80.0f, -522.5f}, {-550.0f, -80.0f, -522.5f}, 0},
};

// Gives the distance in front of the viewer. It reads the current matrix, so it must be called
// before an object's own transform is pushed, while that matrix still holds the view.
float Depth(const KwVector& p) {
    KwVector view;
    kwTransformPoint(kwGetCurrentMatrix(), &view, &p, 0);
    return -view.z;
}

void LightStripsDraw() {
    kwSetTextureList(WhirlixObjTexList());
    for (const LightStripRow& row : LightStrips) {
        const KwVector m = {(row.from.x + row.to.x) * 0.5f, (row.from.y + row.to.y) * 0.5f,
                            (row.from.z + row.to.z) * 0.5f};
        const float dx = row.to.x - row.from.x, dy = row.to.y - row.from.y, dz = row.to.z - row.from.z;
        const float l2 = dx * dx + dy * dy + dz * dz;
        // The extra 400 lets the row of pieces overrun both ends, so the slide of up to 100 either
        // way does not bare them. A strip of 1000 becomes 1400.
        const float length = (l2 < 0.025f ? 0.0f : std::sqrt(l2)) + 400.0f;
        const float d = Depth(m);
        // The centre may be up to one length behind the viewer, since the near end can still be in
        // sight then.
        if (!(-length < d && d < 2000.0f)) continue;
        const float o = WhirlixStripStart(ClockFrameCount, row.yAngle, length);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), m.x, m.y, m.z);
        if (row.yAngle) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(row.yAngle));
        int n = 0;
        do {
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), o + 200.0f * static_cast<float>(n), 0.0f, 0.0f);
            kwDrawChunkModel(WhirlixStripModel());
            // A length of 1400 draws seven pieces, n = 0 to 6. The test follows the drawing, so at
            // least one piece appears.
            kwPopMatrixStack();
        } while (static_cast<float>(++n) * 200.0f < length);
        kwPopMatrixStack();
    }
}

// Every vertex colour of a chunk model's first vertex chunk (kind 35).
void VertexColoursSet(KwModel* model, std::uint32_t argb) {
    if (!model || !model->vertexList || model->vertexWords < 2 || (model->vertexList[0] & 0xFF) != 35) return;
    std::uint32_t* v = model->vertexList;
    // The vertex count is in the upper half of the second word. Each vertex takes four words with
    // the colour last, so colours sit at words 5, 9, 13 and on, and the second loop test stops
    // short of the list's end.
    const std::uint32_t n = v[1] >> 16;
    for (std::uint32_t i = 0; i < n && 2 + 4 * i + 3 < model->vertexWords; ++i) v[2 + 4 * i + 3] = argb;
}

// Applies the node's position and rotation but not its scale. The callback runs inside the push
// and pop and must leave the matrix stack as it found it.
void NodeDraw(const KwObject* node, const std::function<void()>& draw) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
    if (node->angles[2]) kwRotateMatrixZ(m, static_cast<Angle>(node->angles[2]));
    if (node->angles[1]) kwRotateMatrixY(m, static_cast<Angle>(node->angles[1]));
    if (node->angles[0]) kwRotateMatrixX(m, static_cast<Angle>(node->angles[0]));
    draw();
    kwPopMatrixStack();
}

// The drawn entries of a land table that stand for the lamp chains: each shows
// its chain's four lamps at the entry's node.
void ChainEntriesDraw(const LandTable* land, const KwModel* const chains[2], std::uint32_t mask) {
    if (!land || !land->entries || !(chains[0] || chains[1])) return;
    for (int i = 0; i < land->entryCount; ++i) {
        const LandEntry& e = land->entries[i];
        // An entry with no block bits passes in every block.
        if (!(e.flags & LandFlagDrawn) || !e.object || (e.blockBits && !(e.blockBits & mask))) continue;
        const void* model = kwNodeConsoleModel(e.object);
        // The null test must come before the comparison below, because a null model would match a
        // chain that the library does not have.
        if (!model) continue;
        const int chain = model == chains[0] ? 0 : model == chains[1] ? 1 : -1;
        if (chain < 0) continue;
        const float d = Depth(e.centre);
        if (!(-50.0f < d && d < 800.0f)) continue;
        NodeDraw(e.object, [chain] {
            kwResetChunkDrawState();
            kwWalkObjectTree(WhirlixLampChain(chain), kwDrawChunkModel);
        });
    }
}

// The chain lamps' colours, the land's chain entries and the pools.
void LampsAndPoolsDraw() {
    for (int i = 0; i < 4; ++i) {
        // The colours are written into the shared lamp models, so this has to happen before the
        // entries are drawn. Both chains get the same brightness for a given lamp.
        const std::uint32_t c = ColorLerp(0xFF000000u, 0xFFFFFFFFu, WhirlixLampBrightness(ClockFrameCount, i));
        VertexColoursSet(WhirlixLampModel(0, i), c);
        VertexColoursSet(WhirlixLampModel(1, i), c);
    }
    const std::uint32_t mask = LandVisibleBlocks[0];
    kwSetTextureList(WhirlixObjTexList());
    const KwModel* const chains[2] = {DataDllLookupModel("model_whirlix_bk0607_nc_1ti"),
                                      DataDllLookupModel("model_whirlix_bk0607_nc_2ti")};
    // The main land holds the chains' entries where its entries are chunk
    // models; the library's basic-model main land keeps them in a table of
    // their own beside it.
    ChainEntriesDraw(LandCurrentTable, chains, mask);
    ChainEntriesDraw(DataDllLookupChunkLandTable(WhirlixChainLandName), chains, mask);
    // Each picture stays for two clock frames, so the cycle takes 26. The number is used as a
    // texture id, which is why the poison list has to be the current one.
    const std::uint32_t frame = (ClockFrameCount / 2u) % static_cast<std::uint32_t>(WhirlixPoisonFrames);
    kwSetTextureList(WhirlixPoisonTexList());
    const WhirlixPool* pools = WhirlixPools();
    for (int i = 0; i < WhirlixPoolCount; ++i) {
        // Unlike a land entry, a pool with no block bits is never drawn.
        if (!(pools[i].blocks & mask) || !pools[i].node) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(pools[i].node));
        if (!model) continue;
        WhirlixPoolFrameSet(model, frame);
        // The node's rotation is left out of this centre, which serves only the depth test.
        const KwVector c = {pools[i].node->position.x + model->centre.x, pools[i].node->position.y + model->centre.y,
                            pools[i].node->position.z + model->centre.z};
        const float d = Depth(c);
        if (!(-1000.0f < d && d < 1500.0f)) continue;
        NodeDraw(pools[i].node, [model] { kwDrawChunkModel(model); });
    }
}

void LayerDraw(const LandTable* table, std::uint32_t timer, bool pulse) {
    if (!table || !table->entries) return;
    // Screen 0 uses the first set of visible blocks and any other screen the second.
    const std::uint32_t mask = LandVisibleBlocks[ScreenDrawn() == 0 ? 0 : 1];
    for (int i = 0; i < table->entryCount; ++i) {
        const LandEntry& e = table->entries[i];
        KwObject* node = e.object;
        if (!node) continue;
        KwVector view;
        kwTransformPoint(kwGetCurrentMatrix(), &view, &e.centre, 0);
        if (!LandTableEntryShown(e, -view.z, 2000.0f, mask)) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(node));
        if (!model) continue;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        if (node->angles[2]) kwRotateMatrixZ(m, static_cast<Angle>(node->angles[2]));
        if (node->angles[1]) kwRotateMatrixY(m, static_cast<Angle>(node->angles[1]));
        if (node->angles[0]) kwRotateMatrixX(m, static_cast<Angle>(node->angles[0]));
        if (pulse) {
            // The phase is timer x 800 plus 15 per unit of the summed centre coordinates, so
            // pieces in different places pulse out of step. A sum of 1000 puts a piece 15000 angle
            // units ahead. The subtraction is unsigned, so a long-running timer wraps cleanly.
            const auto phase = static_cast<std::int32_t>(
                timer * 800u -
                static_cast<std::uint32_t>(static_cast<std::int32_t>(
                    (std::fabs(e.centre.x) + std::fabs(e.centre.y) + std::fabs(e.centre.z)) * -15.0f)));
            const float t = kwGetSine(static_cast<Angle>(phase)) * 0.5f + 0.5f;
            const std::uint32_t colour = ColorLerp(0xFF202020u, 0xFFFFFFFFu, t);
            CnkVListTint(colour, model);  // white or another block kind: drawn plainly
        } else {
            kwDrawChunkModel(model);
        }
        kwPopMatrixStack();
    }
}

} // namespace

void WhirlixBgDisplay(Task* task) {
    const TaskWork* w = task->work;
    Fog(false);
    if (KwTexList* uv = DataDllLookupTexList("texlist_landtx22_uv")) {
        const std::uint32_t n = (ClockFrameCount / 2) % 9;
        // The nine steps run 0 1 2 3 4 4 3 2 1, forward and back again, at two clock frames each.
        const std::uint32_t frame = n < 5 ? n : 9 - n;
        KwTexList one = {uv->textures + std::min<std::uint32_t>(frame, uv->count ? uv->count - 1 : 0), 1};
        if (uv->count) {
            kwSetTextureList(&one);
            LayerDraw(DataDllLookupChunkLandTable("objLandTable0022_uv"), w->timer, false);
        }
    }
    Fog(true);
    LightStripsDraw();
    const int screen = ScreenDrawn();
    // A screen number outside the camera table falls back to camera 0.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    if (camera && (LandVisibleBlocks[screen == 0 ? 0 : 1] & 0x36C30u)) {
        Fog(false);
        kwSetTextureList(WhirlixObjTexList());
        kwPushMatrixStack();
        // Placing the sky at the camera keeps it at the same distance wherever the view moves.
        kwTranslateMatrix(kwGetCurrentMatrix(), camera->pos.x, camera->pos.y, camera->pos.z);
        kwResetChunkDrawState();
        kwWalkObjectTree(WhirlixSky(), kwDrawChunkModel);
        kwPopMatrixStack();
        Fog(true);
    }
    if (KwTexList* x = DataDllLookupTexList("texlist_landtx22_x")) {
        Fog(false);
        kwSetTextureList(x);
        LayerDraw(DataDllLookupChunkLandTable("objLandTable0022_x"), w->timer, true);
    }
    // The fog is given back for the objects drawn after the background.
    Fog(true);
}

void WhirlixBgSortedDisplay(Task* task) {
    Fog(false);
    LampsAndPoolsDraw();
    const WhirlixFloorSpot* spot = WhirlixFloorSpotOf(task);
    const TaskWork* w = task->work;
    // At 0.004 the alpha below is just 1 of 255, so anything weaker would be invisible. The lamps
    // and pools have already been drawn, and this early way out has to give the fog back as well.
    if (!spot || !PlayerTaskWorks[0] || !(w->scale.x > 0.004f)) {
        Fog(true);
        return;
    }
    KwVector q = spot->position;
    const int axis = spot->axis / 2;
    // The spot sits at the player's position with the coordinate along gravity replaced by the
    // solved ground height.
    SetComponent(q, axis, spot->ground);
    // The remaining two axes in rising order: y and z for axis 0, x and z for axis 1, x and y for
    // axis 2.
    const int o1Axis = axis == 0 ? 1 : 0, o2Axis = axis == 2 ? 1 : 2;
    const float o1 = Component(q, o1Axis), o2 = Component(q, o2Axis);
    const auto alpha = static_cast<std::uint32_t>(std::clamp(static_cast<int>(w->scale.x * 255.0f), 0, 255));
    const std::uint32_t c = alpha << 24 | 0xFFFFFFu;
    const std::uint32_t centre = c, rim = ColorMul(c, 0x10FFFFFFu);
    // Room for 32 slices of three vertices and the closing centre. A finer circle needs a larger
    // array and a smaller angle step.
    KwTexturedVertex v[97];
    int n = 0;
    // Steps of 2048 make a full turn of 65536 after 32 slices. The centre is repeated before each
    // pair of rim points so that a single strip covers the disc.
    for (int k = 0; k < 32; ++k) {
        v[n++] = {0.0f, 0.0f, 0.0f, o1 * 0.2f, o2 * 0.2f, centre};
        for (int e = 0; e < 2; ++e) {
            const auto ang = static_cast<Angle>(2048 * (k + e));
            const float x = 8.1f * kwGetSine(ang), z = 9.0f * kwGetCosine(ang);
            // Texture coordinates come from the floor position plus the vertex offset, at 0.2 per
            // unit, so they follow the place on the floor and not only the disc.
            v[n++] = {x, 0.0f, z, (x + o1) * 0.2f, (z + o2) * 0.2f, rim};
        }
    }
    v[n++] = {0.0f, 0.0f, 0.0f, o1 * 0.2f, o2 * 0.2f, centre};
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    const KwVector g = Gravity.direction;
    // One unit off the floor toward the player, where the floor does not hide it.
    kwTranslateMatrix(m, q.x - g.x, q.y - g.y, q.z - g.z);
    // Z must be turned before x, as the angle pairs from WhirlixSpotSolve are made for this order.
    if (spot->angleZ) kwRotateMatrixZ(m, static_cast<Angle>(spot->angleZ));
    if (spot->angleX) kwRotateMatrixX(m, static_cast<Angle>(spot->angleX));
    kwSelectContextTexture(WhirlixSpotTexList(), WhirlixSpotTextureAt(q));
    // Source alpha onto the floor (source mode 4, destination 1), clamped addressing.
    const std::uint32_t blendWas = kwMaterialBlendWord;
    kwMaterialBlendWord = ((blendWas & 0x03FFFFFFu) | 0x84000000u | 0x60000u) & ~0x18000u;
    kwSetWorldMatrix(kwGetCurrentMatrix(), 0);
    kwSetShaderMode(1);
    kwApplyTextureBlendTranslucent();
    kwSetUnlitDrawState();
    kwBeginColoredPolygons(1);
    kwDrawTexturedStrip(v, n);
    kwBeginColoredPolygons(0);
    kwPopMatrixStack();
    // The saved word is not put back whole: the top six bits become source mode 4 and destination
    // 5, and the addressing bits are set the other way round. Only the remaining bits come from
    // before the draw.
    kwMaterialBlendWord = (((blendWas & 0x03FFFFFFu) | 0x94000000u) | 0x18000u) & ~0x60000u;
    Fog(true);
}
