// The canyon's rules that the module and its objects share: the two halves of
// the land, the clip's low flag and block masks, the player light under the
// shaft, the hunter's attack test, the screen projection and the scaled and
// tinted draws, the rock dust, and the geometry of winds, stone heads and
// floating rocks.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"

#include <algorithm>
#include <cmath>

// ---- Halves, clip and light --------------------------------------------------------------------

int GorrackOtherHalfOf(float y, float first, const float* second) {
    // A height of exactly 600 counts as upper. One player in the same half is enough for 0: with y
    // 650, heights 100 and 700 give 0, while 100 alone gives 1.
    const bool upper = y >= GorrackHalfHeight;
    if (upper == (first >= GorrackHalfHeight)) return 0;
    if (second && upper == (*second >= GorrackHalfHeight)) return 0;
    return 1;
}

// A null point or an absent player 1 answers 0, so GorrackHalfAndRange doesn't free an object for
// its half while there is no player to compare with.
int GorrackOtherHalf(const KwVector* point) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!point || !p1) return 0;
    // Slot 1 is read only in two-player play. When it is empty the rule gets null and player 1
    // alone decides; the 0.0 in second is then just a filler.
    const TaskWork* p2 = TwoPlayerMode ? PlayerTaskWorks[1] : nullptr;
    const float second = p2 ? p2->position.y : 0.0f;
    return GorrackOtherHalfOf(point->y, p1->position.y, p2 ? &second : nullptr);
}

// Between 570 and 600 the flag turns as soon as the band is entered: rising from 565 to 575 gives
// false, falling from 605 to 595 gives true. Later steps inside the band keep it, as does a
// previous height of exactly 570 or 600.
bool GorrackLowFlag(bool low, float y, float previousY) {
    if (y <= 570.0f) return true;
    if (y >= 600.0f) return false;
    if (previousY < 570.0f) return false;
    if (previousY > 600.0f) return true;
    return low;
}

std::uint32_t GorrackClipMask(bool lowOrNear, float x) {
    if (lowOrNear) return x < 580.0f ? 0x1Eu : 0x100000u;
    // The bounds belong to the range on their right: x -275 gives 0x1400 and x 900 gives 0x1C00,
    // which is the other two upper masks joined.
    if (x < -275.0f) return 0xC00u;
    if (x < 900.0f) return 0x1400u;
    return 0x1C00u;
}

bool GorrackNearShaft(const KwVector& player, const KwVector& camera) {
    const float px = player.x - GorrackShaftX, cx = camera.x - GorrackShaftX;
    // Squared distances save the roots: 4225 is 65 squared and 1600 is 40 squared. The plain z
    // works as the distance from the axis only because GorrackShaftZ is 0. The player's height is
    // not tested.
    return camera.y < 550.0f && px * px + player.z * player.z < 4225.0f && cx * cx + camera.z * camera.z > 1600.0f;
}

// Falls off linearly from 1 on the axis to 0 at 300 and beyond, so a player 150 away gets 0.5.
// Height plays no part.
float GorrackLightStrength(float x, float z) {
    const float dx = x - GorrackShaftX, dz = z - GorrackShaftZ;
    const float sum = dx * dx + dz * dz;
    const float d = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    return std::max((300.0f - d) / 300.0f, 0.0f);
}

void GorrackLightFill(LightEntry* light, const KwVector& player) {
    const float t = GorrackLightStrength(player.x, player.z);
    KwVector dir = {player.x - GorrackShaftX, player.y - GorrackHalfHeight, player.z - GorrackShaftZ};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A player exactly at the light's point keeps the last direction.
    if (len > 0.0f) light->direction = {dir.x / len, dir.y / len, dir.z / len};
    light->intensity = 1.0f;
    // Each value blends from its far setting (t 0) to its setting on the axis (t 1). At t 0.5
    // ambient is 0.275, red and green 0.625 and blue 0.75, so nearing the shaft lowers ambient
    // while the colour brightens.
    light->ambient = 0.1f * t + 0.45f * (1.0f - t);
    light->red = light->green = 0.85f * t + 0.4f * (1.0f - t);
    light->blue = t + 0.5f * (1.0f - t);
}

int GorrackHunterAttackTouch(const Task* task) { return HunterAttackTouchKinds(task, HunterKindsCanyon); }

// ---- Screen and drawing ------------------------------------------------------------------------------

int ViewPointProject(KwVector* point, float* outX, float* outY) {
    // A current screen outside the camera blocks falls back to block 0 rather than indexing past
    // the array.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const Angle fov = static_cast<Angle>(CameraBlocks[screen].fov);
    // Angles run 65536 to the turn, so multiplying by pi / 65536 gives half the field of view in
    // radians. A fov of 16384 (90 degrees) has a tangent of 1 and f 320.
    const float half = std::tan(static_cast<float>(fov) * 3.14159265f / 65536.0f);
    const float f = half != 0.0f ? 320.0f / half : 0.0f;
    // The nudge is written to the caller's own point and avoids a division by zero. As 0.001 is
    // positive, such a point returns 0.
    if (point->z == 0.0f) point->z = 0.001f;
    // Both outputs are filled for points behind the view as well, so the return value has to be
    // checked before they are used.
    if (outX) *outX = f * point->x / point->z;
    if (outY) *outY = -f * point->y / point->z;
    return point->z < 0.0f ? 1 : 0;
}

int GorrackPointOnScreen(const KwVector* point) {
    KwVector v = {};
    // The current matrix must already lead from the point's space to view space. Working on the
    // copy v keeps the z nudge of ViewPointProject out of the caller's point.
    kwApplyCurrentMatrixToPoint(point, &v);
    float x = 0.0f, y = 0.0f;
    if (!ViewPointProject(&v, &x, &y)) return 0;
    return v.z > -450.0f && v.z < -15.0f && std::fabs(x) < 280.0f && y >= -200.0f && y < 160.0f ? 1 : 0;
}

void GorrackDrawScaled(KwModel* model, float s) {
    if (!model) return;
    const float radius = model->radius;
    // The radius is changed in the model itself, which other draws share. It must be put back
    // after the draw, or every call would multiply it by s again.
    model->radius = radius * s;
    kwScaleCurrentMatrix(s, s, s);
    kwDrawChunkModel(model);
    model->radius = radius;
}

void GorrackDrawScaledTint(KwModel* model, std::uint32_t tint, float s) {
    if (!model) return;
    const float radius = model->radius;
    model->radius = radius * s;
    kwScaleCurrentMatrix(s, s, s);
    // CnkModelDrawTint draws plainly for the full tint or a block of another kind.
    CnkModelDrawTint(tint, model);
    model->radius = radius;
}

namespace {
void RockDustPuffWith(Particle* (*create)(const KwVector*, const KwVector*, float), const KwVector* position,
                      const KwVector* velocity, float r, float size) {
    const float h = 120.0f + 120.0f * GorrackRandom();
    const float p = 60.0f * GorrackRandom();
    KwMatrix m = kwIdentityMatrix();
    // Degrees become angle units here: a heading of 180 gives 32768.
    kwRotateMatrixY(&m, static_cast<Angle>(static_cast<std::int32_t>(h * 65536.0f / 360.0f)));
    kwRotateMatrixX(&m, static_cast<Angle>(static_cast<std::int32_t>(p * 65536.0f / 360.0f)));
    Angle ax = 0, ay = 0, az = 0;
    // The rotation is taken apart into angles and rebuilt in ZYX order; r3, not m, turns the
    // offset (0, 0, r). The velocity is passed on unturned.
    MatrixToAnglesZYX(&m, &ax, &ay, &az);
    KwMatrix r3 = kwIdentityMatrix();
    kwRotateMatrixZYX(az, ay, ax, &r3);
    const KwVector out = {0.0f, 0.0f, r};
    KwVector d = {};
    kwTransformPoint(&r3, &d, &out, 1);
    const KwVector at = {position->x + d.x, position->y + d.y, position->z + d.z};
    create(&at, velocity, size);
}
} // namespace

void RockDustPuff(const KwVector* position, const KwVector* velocity, float r, float size) {
    RockDustPuffWith(DustPtclCreate, position, velocity, r, size);
}

void RockDustPuffTint(const KwVector* position, const KwVector* velocity, float r, float size) {
    RockDustPuffWith(DustPtclCreateLight, position, velocity, r, size);
}

// ---- Winds ----------------------------------------------------------------------------------------------

bool GorrackWindIsCone(const GorrackWindShape& s, float y) {
    // Equal radii rule out a cone. Otherwise a fixed column is a cone at any height, and one that
    // isn't fixed only for a player below 600.
    return s.r0 - s.r1 != 0.0f && (s.fixed || y < GorrackHalfHeight);
}

float GorrackWindApex(const GorrackWindShape& s) {
    const float l = s.r0 - s.r1;
    if (l == 0.0f) return 0.0f;
    // Heights over the foot: a column whose top reaches above 600 is steeper
    // below, its apex taken from the foot's distance to 600.
    const float top = s.footY + s.height;
    const float reach = top > GorrackHalfHeight ? GorrackHalfHeight - s.footY : s.height;
    // Similar triangles: the radius goes from r0 to r1 over reach and would hit 0 at the apex.
    // With r0 60, r1 30 and height 100 from foot 0 the apex is 200; with foot 400 and height 300,
    // reach is cut to 200 and the apex is 400. A widening column gets a negative apex, below its
    // foot.
    return s.r0 * reach / l;
}

bool GorrackWindInCone(const GorrackWindShape& s, float y, float d) {
    if (y < s.footY - 2.0f || y > s.footY + s.height + 2.0f) return false;
    const float a = GorrackWindApex(s);
    if (!(a != 0.0f)) return false;
    // The radius at this height, in proportion to what is left up to the apex: r0 60 and apex 200
    // leave 45 at 50 over the foot. A negative apex works too, the radius then growing with
    // height.
    return d < (a - (y - s.footY)) * s.r0 / a;
}

bool GorrackWindInCylinder(const GorrackWindShape& s, float y, float d) {
    if (y < s.footY - 2.0f || y > s.footY + s.height + 2.0f) return false;
    // A column that isn't fixed holds the player 20 further in: r0 60 reaches only to 40, and an
    // r0 of 20 or less holds nobody.
    return d < (s.fixed ? s.r0 : s.r0 - 20.0f);
}

// ---- Stone heads ---------------------------------------------------------------------------------------

StoneHeadTrack StoneHeadTrackOf(const KwVector& position, Angle heading, float k, float scaleY) {
    const float s = kwGetSine(heading), c = kwGetCosine(heading);
    const KwVector centre = {position.x + 12.0f * k * s, position.y, position.z + 12.0f * k * c};
    // Half the groove's length. With k 1, scaleY 1 and heading 0, e is 30 and the centre lies 12
    // ahead, so a is at z + 42 and b at z - 18. The groove is level, which is why ab.y is 0.
    const float e = k * (20.0f * (scaleY + 1.0f) - 10.0f);
    StoneHeadTrack t;
    t.a = {centre.x + e * s, position.y, centre.z + e * c};
    t.b = {centre.x - e * s, position.y, centre.z - e * c};
    t.ab = {t.b.x - t.a.x, 0.0f, t.b.z - t.a.z};
    return t;
}

KwVector StoneHeadPlace(const StoneHeadTrack& t, int v) {
    const float f = static_cast<float>(v) / 255.0f;
    return {t.a.x + t.ab.x * f, t.a.y, t.a.z + t.ab.z * f};
}

std::uint8_t StoneHeadSave(const StoneHeadTrack& t, float x, float z) {
    float f = 0.0f;
    // One axis is enough for the fraction, provided the head already lies on the groove; z serves
    // when the groove has no x extent.
    if (t.ab.x != 0.0f) f = (x - t.a.x) / t.ab.x;
    else if (t.ab.z != 0.0f) f = (z - t.a.z) / t.ab.z;
    // A groove of no length keeps the head at its first place.
    const float byte = std::clamp(std::trunc(255.0f * f), 1.0f, 255.0f);
    return static_cast<std::uint8_t>(byte);
}

KwVector StoneHeadConstrain(const StoneHeadTrack& t, const KwVector& head) {
    // Projects the head on the groove; s / l2 is the fraction along it, so a head 15 along a
    // groove of 60 has 900 / 3600, a quarter.
    const float s = (head.x - t.a.x) * t.ab.x + (head.z - t.a.z) * t.ab.z;
    const float l2 = t.ab.x * t.ab.x + t.ab.z * t.ab.z;
    // Also catches a groove of no length, where s is 0, before the division by l2. The head's own
    // height is kept.
    if (s <= 0.0f) return {t.a.x, head.y, t.a.z};
    if (l2 <= s) return {t.b.x, head.y, t.b.z};
    return {t.a.x + t.ab.x * s / l2, head.y, t.a.z + t.ab.z * s / l2};
}

// ---- Floating rocks -----------------------------------------------------------------------------------

int GorrackRockBobStep(std::uint32_t phase, std::uint32_t frame, float t) {
    const int period = static_cast<int>(std::trunc(4.0f * t));
    // A period below one frame has no steps: the rock rests.
    if (period <= 0) return 0;
    return static_cast<int>((phase + frame) % static_cast<std::uint32_t>(period));
}

float GorrackRockBob(float h, float t, int step) {
    if (!(t > 0.0f)) return 0.0f;
    const float x = static_cast<float>(step);
    // Four parabolic quarters, meeting in height and speed. With h 10 and t 30 the rock is at 2.5
    // on step 15, 10 on 30, 17.5 on 45, 20 on 60 and back at 10 on 90. It is slowest at the bottom
    // and top and fastest at h.
    if (x < t) return h * (x / t) * (x / t);
    if (x < 2.0f * t) return 2.0f * h - h * ((2.0f * t - x) / t) * ((2.0f * t - x) / t);
    if (x < 3.0f * t) return 2.0f * h - h * ((x - 2.0f * t) / t) * ((x - 2.0f * t) / t);
    return h * ((4.0f * t - x) / t) * ((4.0f * t - x) / t);
}
