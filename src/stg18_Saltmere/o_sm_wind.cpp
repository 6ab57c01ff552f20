// The lagoon's invisible winds. An updraft ("WIND") is an upright cylinder or
// cone that lifts the players inside it with a pulsing push and a knock on the
// pad as they enter; a side wind ("SIDEWIND") is a lying cylinder that pushes
// player 1 along it. Both can show their particles under water and make a
// wind sound that grows as the camera nears the axis.
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg16_Gorrack/WindLift.h"
#include "src/stg34_BastrelTavik/VibSlight.h"

#include <algorithm>
#include <cmath>

namespace {

// The updraft's fourth work record: the players' heights of the last update.
struct WindView {
    float spare0;
    float previousY1;
    float spare2;
    float previousY2;
};

// Null when the task has no fourth work record. ObjectSmWind does not allocate one, so the object
// list row must ask for it; without it WindExec returns before any push or sound.
WindView* WindViewOf(Task* task) { return task->auxWork ? TaskWorkView<WindView>(task->auxWork) : nullptr; }

int WindPlayerCount() { return TwoPlayerMode ? 2 : 1; }

// The player's knock test while in the wind: falling free (action 10) at the
// turn of its rise, the first of the pair above 0 and the next at most 0.
bool WindAtTurn(int p) {
    const TaskWork* w = PlayerTaskWorks[p];
    const CharacterWork* cw = PlayerCharacterWorks[p];
    return w && cw && w->mode == 10 && cw->localVelocity.y > 0.0f && cw->localVelocity.z <= 0.0f;
}

// The distance from a camera to the wind's axis segment, less the radius.
float WindCameraReach(const CameraView* view, const KwLine& axis, float radius) {
    // The result is negative once the camera is inside the radius, and WindSoundLevel then goes on
    // rising past its value at the surface.
    const KwVector eye = {view->pos.x, view->pos.y, view->pos.z};
    return std::sqrt(SegmentPointDistSq(&eye, &axis)) - radius;
}

// Serves both kinds of wind, since each keeps its particle task in userData.pointer. The slot is
// emptied first, so WindParticlesOf gives null from then on.
void WindDestruct(Task* task) {
    Task* child = WindParticlesOf(task);
    task->userData.pointer = nullptr;
    if (!child) return;
    // The child frees itself on its next update, no longer pointing back here.
    child->exec = TaskFree;
    SaltmereParticlesForget(child);
}

// The screens share one sound, so it takes the loudest of their levels. A screen out of hearing
// adds nothing, and if no screen hears the wind nothing is requested on this update.
void WindSound(Task* task, const KwLine& axis, float radius, int screens) {
    bool heard = false;
    int loudest = -75;
    for (int s = 0; s < screens; ++s) {
        if (s == 1 && !PlayerTaskWorks[1]) continue;
        const CameraView* view = CameraViews[s];
        if (!view) continue;
        int level = 0;
        const bool above = view->pos.y > SaltmereWaterLevel(s);
        if (!WindSoundLevel(WindCameraReach(view, axis, radius), above, &level)) continue;
        loudest = heard ? std::max(loudest, level) : level;
        heard = true;
    }
    if (!heard) return;
    SeRequestTimed(6, task, 0, 0, 10);
    // One volume call for every slot of the task, rather than writing the slots' flags.
    SeSetVolume(task, -1, loudest);
}

} // namespace

Task* WindParticlesOf(const Task* task) { return task ? static_cast<Task*>(task->userData.pointer) : nullptr; }

// Bit 0 stands for player 1 and bit 1 for player 2. WindExec keeps them in rotation[2], which is
// why the placed value there is cleared at the start.
std::uint32_t WindInsideBits(const Task* task) {
    return task && task->work ? static_cast<std::uint32_t>(task->work->rotation[2]) & 3u : 0u;
}

// The horizontal radius at height py: scale.x is the radius at the base, scale.z the one at the
// top, scale.y the height. With 10, 5 and 20 the tip lies 40 above the base, so the top gives 20 *
// 10 / 40 = 5. When the top is the wider end, k is negative and the tip falls below the base.
float WindRadiusAt(const Task* task, float py) {
    const TaskWork* w = task->work;
    const float r = w->scale.x, k = r - w->scale.z, by = w->position.y, h = w->scale.y;
    if (k == 0.0f) return r;
    // The cone through the base circle and the tip, wherever the base stands.
    const float tip = by + (h / k) * r;
    return (tip - py) * r / (tip - by);
}

// d is the horizontal distance from the axis. The height has 2 units of slack at both ends; the
// radius has none, and a player exactly on it is outside.
bool WindContains(const Task* task, float py, float d) {
    const TaskWork* w = task->work;
    const float by = w->position.y;
    if (py < by - 2.0f || py > by + w->scale.y + 2.0f) return false;
    return d < WindRadiusAt(task, py);
}

// Maps a reach of 75 to level -75 and a reach of 0 to 25, or to 0 with the camera above water (75
// * 0.75 * 4/3 - 75). The negated comparison also turns away a NaN. On false, level is left
// unwritten.
bool WindSoundLevel(float e, bool aboveWater, int* level) {
    if (!(e <= 75.0f)) return false;
    float v = 75.0f - e;
    if (aboveWater) v *= 0.75f;
    v *= 4.0f / 3.0f;
    if (level) *level = static_cast<int>(v - 75.0f);
    return true;
}

void ObjectSmWind(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = EmptyFunc;
    task->exec = WindExec;
    task->destructor = WindDestruct;
    task->userData.pointer = nullptr;
    // Bit 0 of the placed rotation turns on the particles here and the sound in WindExec. The
    // particle count follows the volume: a top radius of 20 and a height of 40 give 2 * 2 * 4 *
    // 0.5 = 8, with fractions cut off.
    if ((w->rotation[0] & 1) && PlayerTaskWorks[0]) {
        const float a = w->scale.z / 10.0f;
        WindBubblesCreate(task, static_cast<int>(a * a * (w->scale.y / 10.0f) * 0.5f),
                          reinterpret_cast<Task**>(&task->userData.pointer));
    }
    w->rotation[2] = 0;
    if (WindView* v = WindViewOf(task)) {
        // Starting from the real heights keeps the first update from seeing a false rise.
        v->previousY1 = PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.y : 0.0f;
        v->previousY2 = PlayerTaskWorks[1] ? PlayerTaskWorks[1]->position.y : 0.0f;
    }
}

void WindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    WindView* view = WindViewOf(task);
    if (!view) return;
    const float bx = w->position.x, by = w->position.y, bz = w->position.z;
    const float r = w->scale.x, h = w->scale.y, k = r - w->scale.z;
    for (int p = 0; p < WindPlayerCount(); ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const std::uint32_t bit = 1u << p;
        const float dx = pw->position.x - bx, dz = pw->position.z - bz;
        const float d = std::sqrt(std::max(0.0f, dx * dx + dz * dz));
        float& previous = p == 0 ? view->previousY1 : view->previousY2;
        if (!WindContains(task, pw->position.y, d)) {
            // Clearing the bit lets the pad knock again at the next entry.
            w->rotation[2] &= ~static_cast<std::int32_t>(bit);
        } else {
            // Must be tested before the bit is set: only the update that takes the player from
            // outside to inside knocks.
            if (!(w->rotation[2] & static_cast<std::int32_t>(bit))) VibRequest(p, 0, 20, 3);
            w->rotation[2] |= static_cast<std::int32_t>(bit);
            const float s = WindLift(task, p);
            KwVector push = {0.0f, s, 0.0f};
            if (k != 0.0f) {
                // In a cone the push follows the line through the tip. Dividing by m keeps the
                // vertical part at s, while the sideways part is 2.5 times the true slope: 3 units
                // off the axis, 30 below the tip and with s at 1, it is 0.25 inward. With the tip
                // below the player the signs turn it outward. Level with the tip, m is 0 and the
                // push stays straight up.
                const float tip = by + (h / k) * r;
                KwVector toward = {bx - pw->position.x, tip - pw->position.y, bz - pw->position.z};
                const float len = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
                if (len > 0.0f) {
                    const float m = toward.y / len;
                    if (m != 0.0f) push = {toward.x / len * s / m * 2.5f, s, toward.z / len * s / m * 2.5f};
                }
            }
            PlayerWindAction(p, &push);
            if (WindAtTurn(p) && pw->position.y - previous < 2.0f) VibSlightCreate(p);
        }
        // Stored for players outside as well, and only after the knock test, which needs the
        // height of the update before.
        previous = pw->position.y;
    }
    if (w->rotation[0] & 1) {
        const KwLine axis = {{bx, by, bz}, {0.0f, h, 0.0f}};
        WindSound(task, axis, w->scale.z, WindPlayerCount());
    }
}

// Projects player 1 onto the axis, which runs scale.y units from the position against the heading.
// t is the fraction of the way along and must lie strictly between 0 and 1; e is what remains
// across the axis. With heading 0, length 40 and a player 10 units towards negative z and 3 up, t
// is 0.25 and the distance across is 3.
int SideWindInside(const Task* task) {
    const TaskWork* w = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!w || !p) return 0;
    const float r = w->scale.x, len = w->scale.y;
    if (p->position.y < w->position.y - r || p->position.y > w->position.y + r) return 0;
    const Angle a = static_cast<Angle>(w->rotation[1]);
    const KwVector dir = {-kwGetSine(a) * len, 0.0f, -kwGetCosine(a) * len};
    const KwVector off = {p->position.x - w->position.x, p->position.y - w->position.y,
                          p->position.z - w->position.z};
    const float dd = dir.x * dir.x + dir.z * dir.z;
    // A wind of no length has no direction and would divide by zero below.
    if (!(dd > 0.0f)) return 0;
    const float t = (off.x * dir.x + off.z * dir.z) / dd;
    if (!(t > 0.0f && t < 1.0f)) return 0;
    const KwVector e = {off.x - t * dir.x, off.y, off.z - t * dir.z};
    return e.x * e.x + e.y * e.y + e.z * e.z < r * r ? 1 : 0;
}

// Strongest at the source and weaker with horizontal distance: at the pulse's peak 0.45 at the
// start and 0.15 one full length away.
float SideWindStrength(const Task* task) {
    const TaskWork* w = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!w || !p || !(w->scale.y != 0.0f)) return 0.0f;
    const float dx = p->position.x - w->position.x, dz = p->position.z - w->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Swings between 0.75 and 1.0; 1024 angle units a frame make a full turn of 65536 in 64
    // frames.
    const float pulse = (kwGetCosine(static_cast<Angle>(ClockFrameCount * 1024u)) + 1.0f) * 0.125f + 0.75f;
    return (1.5f - d / w->scale.y) * 0.3f * pulse;
}

void ObjectSmSideWind(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = EmptyFunc;
    task->exec = SideWindExec;
    task->destructor = WindDestruct;
    task->userData.pointer = nullptr;
    if (PlayerTaskWorks[0]) {
        // The same volume rule as the updraft's, but with scale.x as the radius, and no placement
        // bit is asked for.
        const float a = w->scale.x / 10.0f;
        SideWindSwirlCreate(task, static_cast<int>(a * a * (w->scale.y / 10.0f) * 0.5f),
                            reinterpret_cast<Task**>(&task->userData.pointer));
    }
}

void SideWindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    const Angle a = static_cast<Angle>(w->rotation[1]);
    // Riding the turtle (action 87) is not blown.
    if (p && p->mode != 87 && SideWindInside(task)) {
        const float s = SideWindStrength(task);
        PlayerForceAction(0, PlayerForceWind, 0);
        if (VelocityWork* v = PlayerVelocityWorks[0]) {
            // Added to the push already there rather than replacing it, along the same direction
            // SideWindInside measures.
            KwVector& push = PlayerVelocityOf(v)->push;
            push.x += -kwGetSine(a) * s;
            push.z += -kwGetCosine(a) * s;
        }
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity.y = 0.0f;
        if (WindAtTurn(0)) VibSlightCreate(0);
    }
    // A current screen outside the camera blocks falls back to screen 0, so the index into
    // CameraViews stays valid.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return;
    const KwLine axis = {{w->position.x, w->position.y, w->position.z},
                         {-kwGetSine(a) * w->scale.y, 0.0f, -kwGetCosine(a) * w->scale.y}};
    int level = 0;
    if (!WindSoundLevel(WindCameraReach(view, axis, w->scale.x), view->pos.y > SaltmereWaterLevel(0), &level)) return;
    SeRequestTimed(6, task, 0, 0, 10);
    SeSetVolume(task, -1, level);
}
