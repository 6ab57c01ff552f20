// The ghost boss's body: its task and work, creation and release, the frame
// dispatch into the states, the movement step and the geometry about the
// arena centre that every other part of the fight uses.
#include "src/BossGloomsby/BossGloomsby.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/texture/TexArchive.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <algorithm>
#include <cmath>

// Set by GloomsbyCreate before the eyes, glow and tails are made, and cleared by GloomsbyDestroy.
// The query functions below answer -1 while it is null.
Task* GloomsbyCurrent = nullptr;

// Indexed by health less one, so the fight opens on the last row (health 4) and ends on the first
// (health 1).
const GloomsbyLevelRow GloomsbyLevels[4] = {
    {10, 8, 10, 2, 0.97f, 1.2f},
    {10, 6, 10, 2, 0.9f, 0.8f},
    {0, 4, 10, 1, 0.0f, 0.8f},
    {0, 4, 15, 0, 0.5f, 0.0f},
};

const GloomsbyLevelRow& GloomsbyLevelFor(float health) {
    // The fraction is dropped before the lookup: health 4.0 gives row 3 and 2.5 gives row 1.
    // Health 0.5 gives -1, which the clamp lifts to row 0, and anything above 4 stays on row 3.
    int row = static_cast<int>(health) - 1;
    row = std::clamp(row, 0, 3);
    return GloomsbyLevels[row];
}

GloomsbyWork* GloomsbyWorkOf(Task* task) {
    BossWork* bw = BossWorkOf(task);
    return bw ? static_cast<GloomsbyWork*>(bw->extra) : nullptr;
}

// ---- Geometry ------------------------------------------------------------------------------

std::int32_t GloombAngleOf(float x, float z) {
    // Without this a negative zero in z would make atan2 answer half a turn instead of 0.
    if (x == 0.0f && z == 0.0f) return 0;
    // x goes first, so angle 0 points along +z and 0x4000 along +x, matching the sine-for-x,
    // cosine-for-z use elsewhere here. A full turn is 65536 units. The mask wraps negatives: x =
    // -1, z = 0 gives -16384, returned as 0xC000.
    const double a = std::atan2(static_cast<double>(x), static_cast<double>(z)) * 65536.0 / (2.0 * 3.14159265358979);
    return static_cast<std::int32_t>(std::lround(a)) & 0xFFFF;
}

// Distance is measured flat, with height ignored. The offset runs from the centre to p with y
// zeroed, and out may be null.
float GloombArenaOffset(const KwVector* p, KwVector* out) {
    const float dx = p->x - GloombCentreX, dz = p->z - GloombCentreZ;
    if (out) *out = {dx, 0.0f, dz};
    return std::sqrt(dx * dx + dz * dz);
}

// The inverse of GloombArenaOffset except for height: the offset's y is ignored and the result
// lies at floor level.
KwVector GloombArenaPoint(const KwVector* offset) {
    return {GloombCentreX + offset->x, GloombFloor, GloombCentreZ + offset->z};
}

KwVector GloombArenaRayPoint(const KwVector* direction, float r) {
    const float len = std::sqrt(direction->x * direction->x + direction->z * direction->z);
    // A direction of no length has no bearing: the centre itself.
    if (len <= 0.0f) return {GloombCentreX, GloombFloor, GloombCentreZ};
    // Dividing by the flat length makes r the true distance whatever the direction's size: a
    // direction of x 3, z 4 with r 10 lands 6 and 8 from the centre.
    return {GloombCentreX + direction->x / len * r, GloombFloor, GloombCentreZ + direction->z / len * r};
}

KwVector GloombArenaAnglePoint(std::int32_t a, float r) {
    return {GloombCentreX + kwGetSine(static_cast<Angle>(a)) * r, GloombFloor,
            GloombCentreZ + kwGetCosine(static_cast<Angle>(a)) * r};
}

// Slides p along its own bearing to distance r, at floor height. A p exactly at the centre stays
// there, through the zero-length case of GloombArenaRayPoint.
KwVector GloombArenaRadialPoint(const KwVector* p, float r) {
    KwVector off;
    GloombArenaOffset(p, &off);
    return GloombArenaRayPoint(&off, r);
}

// The direction of travel round the circle at p: a quarter turn on from the outward bearing, or
// three quarters when reversed. For p due +z of the centre the bearing is 0, so the result is
// 0x4000 (+x), or 0xC000 (-x) reversed.
std::int32_t GloombArenaTangent(const KwVector* p, bool reversed) {
    std::int32_t a = GloombAngleOf(p->x - GloombCentreX, p->z - GloombCentreZ) + 0x4000;
    if (reversed) a += 0x8000;
    return a & 0xFFFF;
}

// Pulls in only points beyond the orbit. One inside it comes back unchanged, so the result is not
// always on the circle.
KwVector GloombArenaClamp(const KwVector* p) {
    KwVector off;
    const float d = GloombArenaOffset(p, &off);
    if (d <= GloombOrbit) return *p;
    KwVector q = GloombArenaRayPoint(&off, GloombOrbit);
    // GloombArenaRayPoint returns floor height, so the caller's own height is put back.
    q.y = p->y;
    return q;
}

std::int32_t GloombArenaRotate(const KwVector* p, std::int32_t a, bool reversed, KwVector* out) {
    const KwVector c = GloombArenaClamp(p);
    // The sign makes a positive angle mean behind the direction of circling and a negative one
    // ahead, whichever way the boss goes round.
    const std::int32_t turn = reversed ? a : -a;
    const float s = kwGetSine(static_cast<Angle>(turn)), k = kwGetCosine(static_cast<Angle>(turn));
    const float dx = c.x - GloombCentreX, dz = c.z - GloombCentreZ;
    // A turn of the bearing by +turn: the offset rotates in the (x, z) plane.
    const float rx = dx * k + dz * s, rz = -dx * s + dz * k;
    if (out) *out = {GloombCentreX + rx, GloombFloor, GloombCentreZ + rz};
    // The travel direction at the turned point, since tangent and bearing turn together. It is not
    // masked, so it may be negative or above 0xFFFF until cast to Angle.
    return GloombArenaTangent(p, reversed) + turn;
}

// Compares the two points as seen from the arena centre; their heights and distances from it do
// not count.
int GloombBearingGap(const KwVector* p, const KwVector* q) {
    const std::int32_t a = GloombAngleOf(p->x - GloombCentreX, p->z - GloombCentreZ);
    const std::int32_t b = GloombAngleOf(q->x - GloombCentreX, q->z - GloombCentreZ);
    return GetAngleDistance(static_cast<Angle>(a), static_cast<Angle>(b));
}

// The move per step that carries a to b in n equal steps, height included. n must not be zero.
KwVector GloombStepVector(const KwVector* a, const KwVector* b, float n) {
    return {(b->x - a->x) / n, (b->y - a->y) / n, (b->z - a->z) / n};
}

float GloombFlatDistance(const KwVector* p, const KwVector* q, KwVector* out) {
    const float dx = q->x - p->x, dz = q->z - p->z;
    // The vector keeps the height difference, although the returned distance leaves it out.
    if (out) *out = {dx, q->y - p->y, dz};
    return std::sqrt(dx * dx + dz * dz);
}

// ---- Queries --------------------------------------------------------------------------------

int GloomsbyIsReversed() {
    if (!GloomsbyCurrent || !GloomsbyCurrent->work) return -1;
    return (GloomsbyCurrent->work->flags & GloombFlagReverse) ? 1 : 0;
}
int GloomsbyStateOf() { return GloomsbyCurrent && GloomsbyCurrent->work ? GloomsbyCurrent->work->mode : -1; }
// Health is truncated, so a boss with less than one point left already reads 0.
int GloomsbyHealthOf() {
    BossWork* bw = BossWorkOf(GloomsbyCurrent);
    return bw ? static_cast<int>(bw->health) : -1;
}
void GloomsbyToggleCircling() {
    // Only the flag changes here. The next movement step reads it and takes the opposite tangent,
    // so the turn shows in the boss's path from then on.
    if (GloomsbyCurrent && GloomsbyCurrent->work) GloomsbyCurrent->work->flags ^= GloombFlagReverse;
}

void GloomsbyLightMode(Task* task, int mode) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    if (!w || (mode != 0 && mode != 1)) return;
    w->lightMode = static_cast<std::uint8_t>(mode);
}

bool GloomsbyKnocksBack(float leadFromCentre) { return leadFromCentre >= 130.0f; }

// Asking for state 4 with no bowls left gives 6 instead, but only in move mode 0: (4, 0, 0) gives
// 6, while (4, 0, 1) and (4, 1, 0) stay 4.
int GloomsbyRequestedState(int state, int moveMode, int bowlsLeft) {
    return state == 4 && moveMode == 0 && bowlsLeft <= 0 ? 6 : state;
}

void GloomsbySetState(Task* task, int state) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    BossWork* bw = BossWorkOf(task);
    // A valid w already proves bw valid, because GloomsbyWorkOf reaches it through the same boss
    // work.
    if (!w || !task->work) return;
    // The count is read as a signed byte, so 0xFF is -1 and counts as no bowls left.
    state = GloomsbyRequestedState(state, w->moveMode, static_cast<std::int8_t>(bw->bytes[1]));
    // A held attack does not outlive the state that made it.
    if (w->attack) TaskFree(w->attack);
    // A caller that wants the attack to outlast the change must clear this pointer first, as the
    // draw-back in GloomsbyMoveStep does.
    w->attack = nullptr;
    // Only the two tilts are levelled; the yaw in rotation[1] is kept, so the boss does not snap
    // round between states.
    task->work->rotation[0] = task->work->rotation[2] = 0;
    // Steering straight at a target ends with the state, so a new state that wants it must set the
    // flag after this call.
    task->work->flags &= static_cast<std::uint16_t>(~GloombFlagDirect);
    w->spin = 0;
    task->work->mode = static_cast<std::uint8_t>(state);
    task->work->subMode = 0;
}

// This and GloomsbyTouch leave a mark that lasts until the end of the boss's next
// GloomsbyMainExec, which clears both.
void GloomsbyStrike(Task* task) {
    if (GloomsbyWork* w = GloomsbyWorkOf(task)) w->struck = 1;
}
void GloomsbyTouch(Task* task) {
    if (GloomsbyWork* w = GloomsbyWorkOf(task)) w->touched = 1;
}

// ---- Creation and release -----------------------------------------------------------------------

namespace {

// Shapes 0..7 the dangerous body, 8..10 the small hittable body of states 10 and 11.
constexpr std::uint8_t Atk(int attack, int defence) {
    // Attack fills bits 0-1 and defence bits 2-3, each cut to 0..3: Atk(2, 3) is 2 + 12 = 14.
    return static_cast<std::uint8_t>((attack & 3) | ((defence & 3) << 2));
}
// The array's length must agree with the 11 given to ColliInit in GloomsbyCreate.
const CollisionShape GloomsbyShapes[11] = {
    {0, ColliFormSphere, 0, Atk(3, 3), 0x400, {0, 50, -12}, 48, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(2, 3), 0x400, {0, 70, -12}, 48, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(3, 3), 0x400, {0, 30, -12}, 50, 0, 0, 0, 0, 0, 0},
    {0, ColliFormBox, 0, Atk(2, 3), 0x400, {0, 10, 0}, 110, 40, 5, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0, Atk(0, 3), 0x400, {0, 25, -75}, 30, 8, 0, 0, 0x4000, 0x4000, 0},
    {0, ColliFormSphere, 0, Atk(3, 3), 0x420, {0, 0, 0}, 20, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(3, 3), 0x420, {0, 0, 0}, 20, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(3, 3), 0x420, {0, 0, 0}, 40, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(0, 0), 0x100400, {0, 10, 0}, 20, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(0, 3), 0x100400, {0, 10, 0}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, Atk(0, 3), 0x100400, {0, 0, 0}, 20, 0, 0, 0, 0, 0, 0},
};

// The name's eight letters (the two O's one picture), one every six frames.
const BossTitleGlyph GloomsbyTitleGlyphs[8] = {
    {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {2, 32, 40, 6, 64, 64, 0},
    {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}};
// Not const, because GloomsbyTitle writes the texture list into it before handing it out.
BossTitleDesc GloomsbyTitleDesc = {GloomsbyTitleGlyphs, 8, 2, 6, nullptr, 0, BossTitleUseLifetime, 240, nullptr,
                                   320.0f, 240.0f, 1.0f, 0xFFFFFF};

const BossTitleDesc* GloomsbyTitle() {
    GloomsbyTitleDesc.texList = &GloomsbyTitleTexList;
    return &GloomsbyTitleDesc;
}

} // namespace

Task* GloomsbyCreate(const KwVector* position, std::int32_t angle, const float* arena) {
    Task* boss = TaskCreateWithWork(2, "BossGloombExec", GloomsbyMainExec, TaskWithWork);
    if (!boss) return nullptr;
    BossWork* bw = BossWorkAllocWithMove(boss);
    auto* w = bw ? static_cast<GloomsbyWork*>(BossWorkAllocExtra(bw, sizeof(GloomsbyWork))) : nullptr;
    // Either allocation may have failed. The destructor is not yet set, so GloomsbyDestroy does
    // not run for this half-built task.
    if (!w) {
        TaskMarkFree(boss);
        return nullptr;
    }
    *w = GloomsbyWork{};
    boss->destructor = GloomsbyDestroy;
    boss->display = GloomsbyDisplay;
    // Drawn before the land, so the land takes the silhouette's light this frame.
    boss->displayShade = GloomsbySilhouettePass;
    TopViewTexCreate(&w->silhouette, 256);
    GloomsbyCurrent = boss;
    TaskWork* tw = boss->work;
    tw->position = {position->x, position->y, position->z};
    tw->rotation[1] = angle;
    tw->scale = {1.0f, 1.0f, 1.0f};
    // Only the second float of the arena data is used, as the hover height; without that data the
    // boss hovers at the floor level.
    w->hover = arena ? arena[1] : GloombFloor;
    w->gravity = -0.02f;
    w->lightLevel = 0.6f;
    // The stage's light must be saved before GloomsbyRoomLight overwrites it below, or
    // GloomsbyDestroy would restore the boss's own 0.6.
    w->savedAmbient[0] = LightTable[2].ambient;
    w->savedAmbient[1] = LightTableEx[2].ambient.x;
    GloomsbyRoomLight(w);
    w->moveMode = 0;
    w->form = 2;
    bw->health = 4.0f;
    if (bw->motion) {
        InitMotionCtrl(bw->motion, GloomsbyMotionTable(), GloombMotionRows);
        SetMotionCtrlRow(bw->motion, 0);
    }
    GloombCompanionStart(boss);
    GloombCameraAnchorsBuild(w->anchors);
    for (int side = 0; side < 2; ++side) w->eyes[side] = GloombEyeCreate(boss, side);
    GloombGlowCreate(boss, nullptr);
    for (const int tail : GloombTailNodes) GloombTailCreate(boss, tail);
    // The lead starts a little way round the circle from the boss.
    KwVector start;
    const KwVector p = *position;
    // The negative angle means ahead: -20480 becomes a turn of +20480, or 112.5 degrees, in the
    // direction the boss circles. The point comes out at floor height.
    GloombArenaRotate(&p, -20480, false, &start);
    PlayerSetPosition(0, start.x, start.y, start.z);
    if (ColliInit(boss, GloomsbyShapes, 11, 3) && tw->collision) {
        tw->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        ColliSetRadius(boss, 400.0f);
    }
    GloombColliCreate();
    if (const BossTitleDesc* title = GloomsbyTitle()) CreateBossTitle(boss, title);
    GloomsbyLightMode(boss, 0);
    // Written directly rather than through GloomsbySetState: there is no earlier state to clean
    // up, and state 0 is the intro.
    tw->mode = 0;
    tw->subMode = 0;
    return boss;
}

// Called every frame from GloomsbyMainExec, so changing lightLevel is enough to dim or brighten
// the room. The extended table is written only where its flag bit 0 is set.
void GloomsbyRoomLight(const GloomsbyWork* w) {
    if (!w) return;
    LightTable[2].ambient = w->lightLevel;
    if (LightTableEx[2].flags & 1) LightTableEx[2].ambient = {w->lightLevel, w->lightLevel, w->lightLevel};
}

void GloomsbyDestroy(Task* task) {
    if (GloomsbyWork* w = GloomsbyWorkOf(task)) {
        TopViewTexRelease(&w->silhouette);
        // The room's light is the stage's again.
        LightTable[2].ambient = w->savedAmbient[0];
        if (LightTableEx[2].flags & 1)
            LightTableEx[2].ambient = {w->savedAmbient[1], w->savedAmbient[1], w->savedAmbient[1]};
    }
    // Comes after the light is restored, because the saved values live in the work released here.
    BossWorkFree(task);
    // If a newer boss has already taken the pointer, releasing the old one must not clear it.
    if (GloomsbyCurrent == task) GloomsbyCurrent = nullptr;
}

// ---- Per frame ------------------------------------------------------------------------------------

namespace {

// Move modes 0 and 3 circle the arena, 1 and 4 only fall, and the others leave the position to
// other code. Each then sets the look point, outside the intro.
void GloomsbyMoveStep(Task* task, GloomsbyWork* w) {
    TaskWork* tw = task->work;
    // Taken before the move, so steering and the knock-back direction work from where the boss
    // stood at the start of the step.
    const KwVector pos = {tw->position.x, tw->position.y, tw->position.z};
    const bool reversed = (tw->flags & GloombFlagReverse) != 0;
    if (w->moveMode == 0 || w->moveMode == 3) {
        w->heading = GloombArenaTangent(&pos, reversed);
        w->velocity.y += w->gravity;
        tw->position.y += w->velocity.y;
        // Only the flat speed carries over from last frame. Its direction is rebuilt from the
        // bearing below, so the boss turns at once without drifting sideways.
        float s = std::sqrt(w->velocity.x * w->velocity.x + w->velocity.z * w->velocity.z) + w->thrust;
        s = std::min(s, w->maxSpeed);
        std::int32_t b;
        if (tw->flags & GloombFlagDirect) {
            b = GloombAngleOf(w->target.x - pos.x, w->target.z - pos.z);
        } else {
            // Along the heading from the nearest point of the circle: a boss
            // outside it is steered back on.
            const KwVector c = GloombArenaClamp(&pos);
            // On or inside the circle c is the boss itself, so it simply follows the heading.
            // Standing 10 outside with s = 10, the aim point is 10 inward and 10 along, so it
            // moves at 45 degrees back towards the circle, still at speed s.
            const KwVector q = {c.x + kwGetSine(static_cast<Angle>(w->heading)) * s, 0.0f,
                                c.z + kwGetCosine(static_cast<Angle>(w->heading)) * s};
            b = GloombAngleOf(q.x - pos.x, q.z - pos.z);
        }
        w->velocity.x = kwGetSine(static_cast<Angle>(b)) * s;
        w->velocity.z = kwGetCosine(static_cast<Angle>(b)) * s;
        tw->position.x += w->velocity.x;
        tw->position.z += w->velocity.z;
        // The resting height: the floor itself in move mode 3, 20 above it during the intro,
        // otherwise 4 below it.
        const float floor = w->moveMode == 3 ? GloombFloor : (tw->mode == 0 ? GloombFloor + 20.0f : GloombFloor - 4.0f);
        // Only a falling boss is stopped, so one rising from below the floor is not snapped up to
        // it.
        if (tw->position.y < floor && w->velocity.y < 0.0f) {
            w->velocity.y = 0.0f;
            tw->position.y = floor;
        }
        // A touch knocks the lead back, except near the column where it could be pinned.
        if (w->moveMode == 0 && w->touched && PlayerTaskWorks[0]) {
            const TaskWork* lead = PlayerTaskWorks[0];
            const KwVector lp = {lead->position.x, lead->position.y, lead->position.z};
            if (GloomsbyKnocksBack(GloombArenaOffset(&lp, nullptr))) {
                const KwVector v = {3.0f, lead->position.y < -25.0f ? 2.0f : 0.0f, 0.0f};
                const std::int32_t toLead = GloombAngleOf(lp.x - pos.x, lp.z - pos.z);
                // Ahead means less than a quarter turn from the boss's facing. Such a lead is sent
                // along the heading, any other the opposite way, so the push is away from the
                // boss's path.
                const bool ahead = GetAngleDistance(static_cast<Angle>(tw->rotation[1]), static_cast<Angle>(toLead)) < 16384;
                const Angle angles[3] = {0, static_cast<Angle>(ahead ? w->heading : w->heading + 0x8000), 0};
                PlayerKnockBack(0, &v, angles, 60);
            }
        }
        // A lead reeling from a hit makes the boss draw back (not in the intro, retreat or floor fire).
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (w->moveMode == 0 && !w->touched && p1 && p1->mode == 15 && tw->mode != 0 && tw->mode != 5 &&
            tw->mode != 6) {
            // The attack in hand fades away rather than vanishing.
            if (w->attack) GloombFireFadeOut(w->attack);
            // Cleared before the state change, since GloomsbySetState frees any attack still held
            // and would cut the fade short.
            w->attack = nullptr;
            // The hourglass check follows this one, so if both apply in the same frame the boss
            // ends in state 8.
            GloomsbySetState(task, 5);
        }
        // The hourglass follows the small ghost; once it is beaten or gone the boss shrinks.
        if (w->moveMode == 0 && w->companion.hourglass && !GloombSandglassFollow(task) && tw->mode != 8)
            GloomsbySetState(task, 8);
    } else if (w->moveMode == 1 || w->moveMode == 4) {
        // Only height changes in these modes; the flat velocity is kept but not applied.
        w->velocity.y += w->gravity;
        tw->position.y += w->velocity.y;
        if (tw->position.y < GloombFloor - 4.0f && w->velocity.y < 0.0f) {
            w->velocity.y = 0.0f;
            tw->position.y = GloombFloor - 4.0f;
        }
    }
    BossWork* bw = BossWorkOf(task);
    // The intro keeps the look point it set.
    if (tw->mode == 0) return;
    const float raise = w->moveMode == 2 ? 0.0f : (w->moveMode == 3 ? 7.0f : (w->moveMode == 5 ? 12.0f : 40.0f));
    // Built from the position after this frame's move, so the look point does not lag a frame
    // behind the body.
    bw->lookPoint = {tw->position.x, tw->position.y + raise, tw->position.z};
}

} // namespace

void GloomsbyMainExec(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    if (!w) return;
    // While an event runs, the states and collision registration stop, but animation, room light
    // and movement carry on.
    const bool inEvent = MiniEvent.task != nullptr;
    TaskWork* tw = task->work;
    // Hits are added to marks already left by GloomsbyStrike or GloomsbyTouch, never clearing
    // them, and are gathered before the state code runs so it can answer this frame.
    if (tw->collision && ColliWasDamaged(task)) w->struck = 1;
    if (tw->collision && ColliGetPlayerHitTask(task)) w->touched = 1;
    if (!inEvent) GloomsbyStateRun(task);
    if (BossWork* bw = BossWorkOf(task); bw && bw->motion) UpdateMotionCtrl(bw->motion);
    GloomsbyRoomLight(w);
    GloomsbyMoveStep(task, w);
    // Must follow both the state and movement steps, as the latter still reads touched. Each hit
    // therefore counts for one frame, and one landing during an event is dropped without the
    // states seeing it.
    w->touched = 0;
    w->struck = 0;
    // The intro neither touches nor is touched.
    if (tw->mode != 0 && tw->collision && !inEvent) ColliRegister(task);
}
