/*
 * Moves, draws and sounds a door whose panel follows the counter of a sandglass.
 * SandglassDoorSetUp fixes the closed position, the land and the collision child; after that each
 * SandglassDoorStep takes over the requested mode, lets DoorMode turn the counter into an open
 * offset, and places the panel at the closed position plus that offset. The timing functions are
 * pure and work from the counter alone, so the offset never accumulates error. The two draw passes
 * share one sight test, which decides whether the panel is drawn solid or see-through.
 */
#include "src/stg25_Cryptel/SandglassDoor.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/Stage28.h"

#include <algorithm>
#include <cmath>

namespace {
float DoorCos(std::int32_t a) { return kwGetCosine(static_cast<Angle>(a)); }
} // namespace

// The ease covers a quarter turn: 20 counts of 0x333 or 12 of 0x555 both give 16380, just short of
// 16384, so the cosine falls to about 0 and the offset reaches about 48 s. Halfway, at count 10 of
// 20 with s = 1, the panel is only about 14 open.
float SandglassDoorOpening(const SandglassDoorTiming& t, std::int32_t counter, float s) {
    return (1.0f - DoorCos(counter * t.openStep)) * 48.0f * s;
}

// A run time of 1800 with 20 open counts gives 120.06 + 20, so closing starts at about count 140.
float SandglassDoorCloseStart(const SandglassDoorTiming& t, float runTime) {
    return runTime * 0.0667f + static_cast<float>(t.openCounts);
}

// Each count adds half a turn, so the cosine alternates between 1 and -1: with s = 1 and amplitude
// 0.2 the offset flips between 48.2 and 47.8.
float SandglassDoorRattle(const SandglassDoorTiming& t, std::int32_t counter, float s, float amplitude) {
    return 48.0f * s + DoorCos((counter - t.openCounts) * 0x8000) * amplitude;
}

// The closing span is cut into sixteen equal steps. For a run time of 1800 and 20 open counts the
// start is 140.06, the span 1659 and a step about 103.7 counts, so steps is 103.
SandglassDoorClosing SandglassDoorClose(const SandglassDoorTiming& t, std::int32_t counter, float runTime, float s) {
    SandglassDoorClosing c = {};
    const float start = SandglassDoorCloseStart(t, runTime);
    const float span = std::trunc(runTime - start);
    c.step = span / 16.0f;
    c.into = static_cast<std::int32_t>(static_cast<float>(counter) - start);
    c.steps = static_cast<std::int32_t>(c.step);
    std::int32_t period = c.steps;
    // Short steps would raise dust too often, so the period is doubled and kept at 15 or more: a
    // step of 10 counts gives 20, a step of 4.5 gives 15. The lower bound also keeps the remainder
    // below from dividing by 0.
    if (period < 15) period = std::max(static_cast<std::int32_t>(2.0f * c.step), 15);
    c.dust = c.into % period == 0;
    // A run too short to leave a closing span (a step of 0 or less) has no
    // steps to sink through: the door is shut rather than divided by 0.
    if (!(c.step > 0.0f)) {
        // A full drop with offset 0 is the same result the last step would reach.
        c.drop = 48.0f * s;
        c.offset = 0.0f;
        return c;
    }
    // Whole steps sink 3 s each and the remainder is eased over a quarter turn. With s = 1, a step
    // of 100 and 250 counts in, q is 2 and r is 50, so the drop is 6 + 3 x (1 - cos 45 degrees),
    // about 6.88, and the offset about 41.12.
    const float e = static_cast<float>(c.into);
    const float q = std::trunc(e / c.step);
    const float r = e - std::floor(e / c.step) * c.step;
    c.drop = 3.0f * s * q + 3.0f * s * (1.0f - DoorCos(static_cast<std::int32_t>(r / c.step * 16384.0f)));
    // Counts beyond the sixteenth step push the drop past 48 s; the clamp keeps the panel from
    // going through its closed position.
    c.offset = std::max(48.0f * s - c.drop, 0.0f);
    return c;
}

// ---- Sight tests ------------------------------------------------------------------------------

int DoorSightCrossesUprightLocal(const KwVector& p, const KwVector& c, float s) {
    // The points must lie strictly on opposite sides, which also keeps the divisor below from
    // being 0. A point exactly on the door's plane counts as no crossing.
    if (!((p.z < 0.0f && c.z > 0.0f) || (p.z > 0.0f && c.z < 0.0f))) return 0;
    // t runs from the camera (0) to the player (1). With c.z = -30 and p.z = 10 it is 0.75, so a
    // camera height of 20 and a player height of 0 cross the plane at 5.
    const float t = -c.z / (p.z - c.z);
    const float x = c.x + (p.x - c.x) * t, y = c.y + (p.y - c.y) * t;
    const float half = 25.0f * s + 5.0f;
    return x > -half && x < half && y > -10.0f && y < 50.0f * s ? 1 : 0;
}

// The same crossing as for an upright panel, taken through the plane y = 0 with a square opening
// centred on the door's position.
int DoorSightCrossesFlatLocal(const KwVector& p, const KwVector& c, float s) {
    if (!((p.y < 0.0f && c.y > 0.0f) || (p.y > 0.0f && c.y < 0.0f))) return 0;
    const float t = -c.y / (p.y - c.y);
    const float x = c.x + (p.x - c.x) * t, z = c.z + (p.z - c.z) * t;
    const float half = 25.0f * s + 5.0f;
    return x > -half && x < half && z > -half && z < half ? 1 : 0;
}

int KeyDoorSightLocal(const KwVector& p, const KwVector& c) {
    // Equal z values are refused first because they would divide by 0. Unlike the upright test, a
    // single point lying on the plane still goes on to the bounds test.
    if (c.z == p.z || c.z * p.z > 0.0f) return 0;
    const float t = -c.z / (p.z - c.z);
    const float x = c.x + (p.x - c.x) * t, y = c.y + (p.y - c.y) * t;
    return x > -30.0f && x < 30.0f && y > -10.0f && y < 50.0f ? 1 : 0;
}

KwVector DoorLocalPoint(const KwVector& world, const KwVector& at, std::int32_t yaw) {
    // The offset is taken first, so the turn is about the object and not the world's origin. A
    // point one unit ahead along the yaw, at (sin yaw, 0, cos yaw), comes out at (0, 0, 1).
    const float dx = world.x - at.x, dy = world.y - at.y, dz = world.z - at.z;
    // Turn by minus the yaw about y.
    const float sn = kwGetSine(static_cast<Angle>(-yaw)), cs = kwGetCosine(static_cast<Angle>(-yaw));
    return {dx * cs + dz * sn, dy, -dx * sn + dz * cs};
}

namespace {
// The player and camera of the screen being drawn, in the door's frame.
bool DoorSightPoints(Task* door, KwVector& p, KwVector& c) {
    // On false p and c are left unset, so callers must test the result before reading them. A
    // screen number other than 0 or 1 falls back to screen 0.
    if (!door || !door->work) return false;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const TaskWork* pw = PlayerTaskWorks[screen];
    const CameraView* view = CameraViews[screen];
    if (!pw || !view) return false;
    const TaskWork* w = door->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    p = DoorLocalPoint({pw->position.x, pw->position.y, pw->position.z}, at, w->rotation[1]);
    c = DoorLocalPoint(view->pos, at, w->rotation[1]);
    return true;
}
} // namespace

int DoorSightCrossesUpright(Task* door) {
    KwVector p, c;
    // The door is dereferenced for its size only after DoorSightPoints has succeeded, which covers
    // a null door or missing work.
    return DoorSightPoints(door, p, c) ? DoorSightCrossesUprightLocal(p, c, door->work->scale.x) : 0;
}

int DoorSightCrossesFlat(Task* door) {
    KwVector p, c;
    return DoorSightPoints(door, p, c) ? DoorSightCrossesFlatLocal(p, c, door->work->scale.x) : 0;
}

int KeyDoorSeeThrough(Task* door) {
    KwVector p, c;
    return DoorSightPoints(door, p, c) ? KeyDoorSightLocal(p, c) : 0;
}

// ---- Collision child, shake, loudness ---------------------------------------------------------

void DoorChildExec(Task* child) {
    // Only the Y angle is copied; the X and Z angles stay as the set-up left them. The copy comes
    // before the registration so that the child is registered at the parent's current place.
    const Task* parent = child ? child->parent : nullptr;
    if (!parent || !parent->work || !child->work) return;
    child->work->position = parent->work->position;
    child->work->rotation[1] = parent->work->rotation[1];
    ColliRegister(child);
}

float DoorShakeStrength(float d) { return d > 1.0f ? 8.0f / d : 8.0f; }

namespace {
float DoorDistanceTo(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DoorShakeCamera(int player, float s) {
    CameraBlock& camera = CameraBlocks[player];
    // A stronger shake still running is kept; an equal or stronger request replaces it and
    // restarts the timer.
    if (camera.shakeMode != 0 && camera.shakeTimer > 0 && s < camera.shakeAmplitude) return;
    camera.shakeAmplitude = s;
    camera.shakeMode = 1;
    camera.shakeTimer = 2;
}
} // namespace

void DoorShake(Task* door) {
    // Player 0 must exist even in two-player play, since its distance is the one player 1 has to
    // beat. At equal distances player 0's camera shakes.
    if (!door || !door->work || !PlayerTaskWorks[0]) return;
    int player = 0;
    float d = DoorDistanceTo(door->work, PlayerTaskWorks[0]);
    if (TwoPlayerMode && PlayerTaskWorks[1]) {
        const float d1 = DoorDistanceTo(door->work, PlayerTaskWorks[1]);
        if (d1 < d) {
            d = d1;
            player = 1;
        }
    }
    DoorShakeCamera(player, DoorShakeStrength(d));
}

void KeyDoorShake(Task* door) {
    if (!door || !door->work || !PlayerTaskWorks[0]) return;
    DoorShakeCamera(0, DoorShakeStrength(DoorDistanceTo(door->work, PlayerTaskWorks[0])));
}

int NearestPlayerLoudness(const Task* task, float range, int* volume) {
    if (!task || !task->work || range <= 0.0f) return 0;
    // The volume can be negative, so found is kept apart from best: otherwise the initial 0 would
    // win over a real -40.
    int found = 0, best = 0;
    for (int p = 0; p < (TwoPlayerMode ? 2 : 1); ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const float d = DoorDistanceTo(task->work, pw);
        if (d > range) continue;
        // The volume falls from 60 at the task to -90 at the edge of the range. With range 200 and
        // distance 50 it is 112.5 - 90, cut to 22.
        const int v = static_cast<int>((range - d) * 150.0f / range - 90.0f);
        if (!found || v > best) best = v;
        found = 1;
    }
    if (found && volume) *volume = best;
    return found;
}

void LoudnessSe(Task* owner, float range) {
    int v = 0;
    if (!NearestPlayerLoudness(owner, range, &v)) return;
    SeRequest(2, owner, 0, 0);
    SeSetVolume(owner, -1, v);
}

// The owner supplies only the position; the sound is requested under the token, so the volume must
// be set through the same token.
void LoudnessSeTimed(Task* owner, const void* token, int frames, float range) {
    int v = 0;
    if (!NearestPlayerLoudness(owner, range, &v)) return;
    SeRequestTimed(0x1016, token, 1, 0, frames);
    SeSetVolume(token, -1, v);
}

// ---- The door itself ------------------------------------------------------------------------

namespace {

float DoorSin(std::int32_t a) { return kwGetSine(static_cast<Angle>(a)); }
float DoorRandom01() { return static_cast<float>(GameRand()) / 32768.0f; }
// Scale x holds the door's size and scale y the rattle's amplitude, so neither is free for other
// use.
float DoorSize(const TaskWork* w) { return w->scale.x; }

std::int32_t GlassCounter(const Task* g) {
    const SandglassHead* h = SandglassHeadOf(g);
    return h ? h->counter : 0;
}
bool GlassRunning(const Task* g) { return g->work->mode == SandglassStateRunning; }
// The request only takes effect at the start of the next SandglassDoorStep. A later request in the
// same step replaces an earlier one.
void Request(Task* door, int mode) { door->work->subMode = static_cast<std::uint8_t>(mode); }

// Shuts the panel at once from whatever offset it had, without the sinking steps.
void Slam(Task* door, SandglassDoorRecord* d, const SandglassDoorStyle& style) {
    d->offset = 0.0f;
    style.thud(door);
    Request(door, 0);
}

// Modes run 0 shut, 1 opening, 2 open and rattling, 3 closing. From 1, 2 or 3 a glass that has
// stopped running sends the door back to 0.
void DoorMode(Task* door, SandglassDoorRecord* d, Task* g, const SandglassDoorStyle& style) {
    TaskWork* w = door->work;
    const float s = DoorSize(w);
    const SandglassDoorTiming& t = style.timing;
    switch (w->mode) {
    case 0:
        if (GlassRunning(g)) Request(door, 1);
        break;
    case 1:
        d->offset = SandglassDoorOpening(t, GlassCounter(g), s);
        if (GlassCounter(g) >= t.openCounts) {
            style.shake(door);
            // The ease ends slightly short of 48 s, so the exact value is set here; scale y then
            // starts the rattle at 0.2.
            d->offset = 48.0f * s;
            w->scale.y = 0.2f;
            style.thud(door);
            Request(door, 2);
        }
        // Tested last, so that if the glass stops on the very count the panel finishes opening,
        // the slam's request for mode 0 replaces the one for mode 2.
        if (!GlassRunning(g)) Slam(door, d, style);
        break;
    case 2:
        d->offset = SandglassDoorRattle(t, GlassCounter(g), s, w->scale.y);
        // Fades the rattle by a tenth each step: 0.2, 0.18, 0.162 and so on.
        w->scale.y *= 0.9f;
        // The glass keeps its run time in scale x, the value from which the start and the steps of
        // the closing are both worked out.
        if (static_cast<float>(GlassCounter(g)) >= SandglassDoorCloseStart(t, g->work->scale.x)) {
            d->offset = 48.0f * s;
            Request(door, 3);
        }
        if (!GlassRunning(g)) Slam(door, d, style);
        break;
    case 3: {
        const SandglassDoorClosing c = SandglassDoorClose(t, GlassCounter(g), g->work->scale.x, s);
        style.sinking(door, c.steps);
        d->offset = c.offset;
        if (c.dust) SandglassDoorDustRing(door, c.drop, style);
        if (!GlassRunning(g)) {
            // Kind 3 alone ends its closing with a dust ring at the panel's foot and a camera
            // shake; the other kinds get just the thud.
            if (SandglassDoorKind(w, style) == 3) {
                const std::int32_t h = w->rotation[1];
                const float H = 10.0f * s, W = 50.0f * s;
                const KwVector centre = {w->position.x + DoorSin(h) * H / 2, w->position.y + 2.0f,
                                         w->position.z + DoorCos(h) * H / 2};
                const Angle angles[3] = {0, static_cast<Angle>(h), 0};
                DustPtclBoxRingBrown(&centre, (W + 4) / 2, (H + 4) / 2, angles, 1.0f + DoorRandom01(), 0.1f, 4.0f);
                style.shake(door);
            }
            Slam(door, d, style);
        }
        break;
    }
    default: break;
    }
}

// Both draw passes ask this same question and act on opposite answers, so the panel appears in one
// pass and not in both.
bool DoorSeesThrough(Task* door, const SandglassDoorStyle& style) {
    return SandglassDoorUpright(SandglassDoorKind(door->work, style)) ? DoorSightCrossesUpright(door) != 0
                                                                        : DoorSightCrossesFlat(door) != 0;
}

KwModel* PanelOf(int k) { return TombrelModel(SandglassDoorUpright(k) ? TrDoorPanel : TrHatchPanel); }

// Works on the current matrix, so callers push the stack first and pop it afterwards.
void PanelTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

} // namespace

SandglassDoorRecord* SandglassDoorRecordOf(const Task* task) {
    return task && task->velocityWork ? TaskWorkView<SandglassDoorRecord>(task->velocityWork) : nullptr;
}

// The absolute value keeps the kind from being negative: an X angle of -7 with 5 kinds gives 2.
// The style's kinds must not be 0.
int SandglassDoorKind(const TaskWork* w, const SandglassDoorStyle& style) { return std::abs(w->rotation[0]) % style.kinds; }

bool SandglassDoorUpright(int kind) { return kind == 0 || kind == 3; }

void SandglassDoorFree(Task* door) {
    if (SandglassDoorRecord* d = SandglassDoorRecordOf(door)) LandObjectTaskRelease(door, d->land);
}

void SandglassDoorSetUp(Task* task, const SandglassDoorStyle& style, TaskFunc exec, TaskFunc display,
                        TaskFunc late) {
    SandglassDoorRecord* d = SandglassDoorRecordOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    const int k = SandglassDoorKind(w, style);
    CollisionShape shapes[2];
    const int count = style.shapes(k, shapes);
    Task* child = nullptr;
    if (count > 0) {
        // The child is created before the task is touched, so a failure here leaves the callbacks
        // and the record unchanged.
        child = TaskCreateChild(TaskWithWork, DoorChildExec, task);
        if (!child) return;
    }
    task->exec = exec;
    task->display = display;
    task->displayLate = late;
    task->destructor = SandglassDoorFree;
    // Bit 0x100 of the Z angle picks the smaller door; the low byte of the same angle names the
    // governing sandglass in SandglassDoorStep.
    const float s = (w->rotation[2] & 0x100) ? 0.8f : 1.0f;
    w->scale.x = s;
    const std::int32_t h = w->rotation[1];
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The frame point is fixed here and does not move with the panel: 50 s above the position for
    // upright kinds, 25 s along the heading for hatches.
    d->frame = SandglassDoorUpright(k) ? KwVector{at.x, at.y + 50.0f * s, at.z}
                                       : KwVector{at.x + 25.0f * s * DoorSin(h), at.y, at.z + 25.0f * s * DoorCos(h)};
    d->land = LandObjectAlloc();
    if (d->land) {
        KwObject& n = d->land->node;
        // The shared node is copied whole and only the copy is changed, so each door can have its
        // own place, heading and size.
        n = *TombrelLandNode(SandglassDoorUpright(k) ? TrLandUpright : (k == 1 ? TrLandHatchB : TrLandHatchC));
        n.flags &= ~7u;
        n.angles[0] = n.angles[2] = 0;
        n.angles[1] = static_cast<Angle>(h);
        n.scale = {s, s, s};
        n.position = at;
        DynamicLandAdd(0x48000001u, &n, task);
    } else {
        // The flag is shared by all doors, so the message appears once however many go without a
        // slot.
        static bool told = false;
        if (!told) {
            told = true;
            RuntimeDiagnostic("%s: no movable land slot is free; the door is drawn only.\n", style.name);
        }
    }
    if (child) {
        // The style returns unscaled shapes, so centres and sizes are brought to the door's size
        // before the collision is set up from them.
        for (int i = 0; i < count; ++i) {
            CollisionShape& c = shapes[i];
            c.centre = {c.centre.x * s, c.centre.y * s, c.centre.z * s};
            c.a *= s;
            c.b *= s;
            c.c *= s;
        }
        ColliInit(child, shapes, count, 4);
        child->work->position = w->position;
        child->work->rotation[0] = child->work->rotation[2] = 0;
        child->work->rotation[1] = h;
    }
    d->offset = 0.0f;
    w->mode = 0;
    // 255 means that no mode is requested.
    w->subMode = 255;
    d->closed = at;
}

void SandglassDoorStep(Task* task, const SandglassDoorStyle& style) {
    SandglassDoorRecord* d = SandglassDoorRecordOf(task);
    if (!d) return;
    TaskWork* w = task->work;
    // The request is taken before DoorMode runs and then cleared, so one request changes the mode
    // once.
    if (w->subMode != 255) {
        w->mode = w->subMode;
        w->subMode = 255;
    }
    // Without a governing glass the mode and offset stay as they are, and the panel holds its
    // place.
    if (Task* g = SandglassGoverning(w->rotation[2] & 0xFF); g && w->mode < 4) DoorMode(task, d, g, style);
    // Kept before the panel moves, because the difference is this step's movement, stored further
    // down.
    const KwVector old = {w->position.x, w->position.y, w->position.z};
    const std::int32_t h = w->rotation[1];
    // Upright panels rise along y; hatches slide along their heading. Both start from the closed
    // position, so an offset of 0 brings the panel back exactly.
    if (SandglassDoorUpright(SandglassDoorKind(w, style))) w->position.y = d->closed.y + d->offset;
    else {
        w->position.x = d->closed.x + DoorSin(h) * d->offset;
        w->position.z = d->closed.z + DoorCos(h) * d->offset;
    }
    if (task->extraWork) {
        auto* words = reinterpret_cast<float*>(task->extraWork->storage);
        const float move[3] = {w->position.x - old.x, w->position.y - old.y, w->position.z - old.z};
        // The step's movement goes into two places of the extra work, words 4 to 6 and words 11 to
        // 13.
        for (int i = 0; i < 3; ++i) words[4 + i] = words[11 + i] = move[i];
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (d->land) d->land->node.position = at;
    // The radius grows with the door: 81 at size 1 and 66.8 at size 0.8. The flag is set or
    // cleared anew in each step.
    if (PlayerInSphere(&at, 71.0f * DoorSize(w) + 10.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void SandglassDoorDustRing(Task* door, float drop, const SandglassDoorStyle& style) {
    const SandglassDoorRecord* d = SandglassDoorRecordOf(door);
    if (!d) return;
    const TaskWork* w = door->work;
    const float s = DoorSize(w), W = 50.0f * s, H = 10.0f * s;
    const std::int32_t h = w->rotation[1];
    // DoorMode calls this before the step moves the panel, so P is still the position of the step
    // before.
    const KwVector F = d->frame, P = {w->position.x, w->position.y, w->position.z};
    auto ring = [](KwVector c, Angle ax, Angle ay, float a, float b, float speed) {
        const Angle angles[3] = {ax, ay, 0};
        DustPtclBoxRingBrown(&c, a, b, angles, 0.5f + 0.5f * DoorRandom01(), 0.1f, speed);
    };
    const Angle ay = static_cast<Angle>(h);
    switch (SandglassDoorKind(w, style)) {
    case 0: ring({F.x + DoorSin(h) * H / 2, F.y - 4.0f, F.z + DoorCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    case 1: ring({P.x, P.y + 2.0f, P.z}, 0, ay, (W + 4) / 2, (W + 4) / 2, 3.0f); break;
    case 3: {
        // Kind 3 raises three rings. With s = 1 and a drop of 6, P.y is about 42 above the closed
        // position, so this ring lies near 48 and the two side rings span about 42 to 48, growing
        // taller as the panel sinks.
        ring({P.x + DoorSin(h) * H / 2, P.y + drop, P.z + DoorCos(h) * H / 2}, 0, ay, (W + 4) / 2, (H + 4) / 2, 4.0f);
        KwVector side = {};
        RotateXZByAngle(static_cast<Angle>(h + 0x4000), -H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + drop / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h + 0x4000), (H + 4) / 2, drop / 2, 4.0f);
        RotateXZByAngle(static_cast<Angle>(h - 0x4000), H / 2, -(W - 4) / 2, &side);
        ring({P.x + side.x, P.y + drop / 2, P.z + side.z}, 0x4000, static_cast<Angle>(h - 0x4000), (H + 4) / 2, drop / 2, 4.0f);
        break;
    }
    default: ring({F.x - 4.0f * DoorSin(h), F.y + H / 2, F.z - 4.0f * DoorCos(h)}, 0x4000, ay, (W + 4) / 2, (H + 4) / 2, 4.0f); break;
    }
}

void SandglassDoorDraw(Task* task, const SandglassDoorStyle& style) {
    const SandglassDoorRecord* d = SandglassDoorRecordOf(task);
    if (!d) return;
    const TaskWork* w = task->work;
    const int k = SandglassDoorKind(w, style);
    const float s = DoorSize(w);
    // The control flags are shared drawing state, so they are saved here and put back after the
    // last model.
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    if (k % 2 == 0) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, d->frame.x, d->frame.y, d->frame.z);
        // Kind 2 has its frame turned half round from the panel's heading.
        const std::int32_t turn = w->rotation[1] + (k == 2 ? 0x8000 : 0);
        if (turn) kwRotateMatrixY(m, static_cast<Angle>(turn));
        DrawChunkModelScaled(TombrelModel(TrDoorFrame), s);
        kwPopMatrixStack();
    }
    if (!DoorSeesThrough(task, style)) {
        kwPushMatrixStack();
        PanelTransform(w);
        DrawChunkModelScaled(PanelOf(k), s);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = control;
}

void SandglassDoorLateDraw(Task* task, const SandglassDoorStyle& style) {
    // Draws the tinted panel when SandglassDoorDraw has left it out; the frame belongs to the
    // earlier pass alone.
    if (!SandglassDoorRecordOf(task) || !DoorSeesThrough(task, style)) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    PanelTransform(w);
    DrawModelScaledTinted(PanelOf(SandglassDoorKind(w, style)), DoorSize(w));
    kwPopMatrixStack();
}
