// The enemies' senses and steering: noticing players 0 and 1, headings and
// turning, staying near home, target points, and the wobble after a hit.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

#include <cmath>
#include <cstdlib>

namespace {

// The players an enemy can notice.
constexpr int EnemyNoticedPlayers = 2;
// The squared distance given for a missing player, large enough to lose any comparison with a real
// one.
constexpr float EnemyFarAway = 1.0e30f;

// Mini events and a cleared stage hide the players from every enemy.
bool EnemyNoticeBlocked() { return MiniEventRunning || StageCleared; }

// The 16-bit difference measures the shorter way round: 0x0100 and 0xFF00 are 0x200 apart. The
// result is at most 0x8000.
int EnemyAngleGap(Angle a, Angle b) { return std::abs(static_cast<int>(static_cast<std::int16_t>(a - b))); }

// Whether a player counts as within the near range of (x, z).
int EnemyNearAround(const EnemyWork* e, float x, float z) {
    // Blocked senses give the same answer as nobody near.
    if (EnemyNoticeBlocked()) return 0;
    int answer = 0;
    for (int p = 0; p < EnemyNoticedPlayers; ++p) {
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (!pw) continue;
        const float dx = pw->position.x - x, dz = pw->position.z - z;
        // Measured flat, without height. The loop goes on after a hit, so with both players in
        // range the answer is 2.
        if (dx * dx + dz * dz < e->nearRangeSq) answer = p + 1;
    }
    return answer;
}

// Stores the heading toward (x, z) and answers how far rotation Y is from it.
int EnemyAngleToPoint(const TaskWork* work, EnemyWork* e, float x, float z) {
    // The stored heading is what EnemyTurn works from, so this must run before it.
    e->targetAngle = EnemyHeading(x - work->position.x, z - work->position.z);
    return EnemyAngleGap(work->rotation[1], e->targetAngle);
}

// Takes the shorter way round and lands exactly on the target once it is within a step; without
// that the enemy would swing to and fro across it. With a step of 0x200, a gap of 0x150 is closed
// at once.
void EnemyTurn(EnemyWork* e, TaskWork* work) {
    const int d = static_cast<std::int16_t>(e->targetAngle - work->rotation[1]);
    if (d >= -e->turnStep && d <= e->turnStep)
        work->rotation[1] = e->targetAngle & 0xFFFF;
    else
        work->rotation[1] = (work->rotation[1] + (d < 0 ? -e->turnStep : e->turnStep)) & 0xFFFF;
}

void EnemyClampAround(const float home[3], TaskWork* work, float radius, bool withHeight) {
    const float dx = work->position.x - home[0];
    const float dy = withHeight ? work->position.y - home[1] : 0.0f;
    const float dz = work->position.z - home[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Points inside the radius stay put, and a distance of 0 must not reach the divisions below.
    if (distance < radius || !(distance > 0.0f)) return;
    // Pulls the point straight back toward home: with radius 10, (12, 16) from home in x and z
    // becomes (6, 8). Height may count in the distance but is never changed.
    work->position.x = home[0] + dx / distance * radius;
    work->position.z = home[2] + dz / distance * radius;
}

// The parameter packs two values: the whole part of scale z remains as such, and the fraction
// times 1000 is the centre's distance from home. 2.05 gives a distance of about 50 and leaves 2.
// The fraction is then gone, so a second call would put the centre on home itself.
void EnemyCentreFromParam(TaskWork* work, EnemyWork* e, float sign) {
    const float z = work->scale.z;
    const float d = std::fabs(z - std::trunc(z)) * 1000.0f;
    KwMatrix m = kwIdentityMatrix();
    // The offset follows the facing at the time of this call; later turns do not move the centre.
    if (work->rotation[1]) kwRotateMatrixY(&m, work->rotation[1]);
    const KwVector offset{sign * d, 0.0f, 0.0f};
    KwVector out{};
    kwTransformPoint(&m, &out, &offset, 1);
    e->centreOffset[0] = out.x;
    e->centreOffset[1] = out.y;
    e->centreOffset[2] = out.z;
    work->scale.z = std::trunc(z);
}

} // namespace

// Subtracting a quarter turn makes +x heading 0 and +z heading -0x4000. The result is signed,
// while EnemyTurn stores 0 to 0xFFFF, so headings must be compared through EnemyAngleGap.
Angle EnemyHeading(float dx, float dz) {
    const Angle h = AngleFromUnits(std::atan2(dx, dz) * kKwAnglePerRadian) - 16384;
    return static_cast<std::int16_t>(h);
}

// Answers the player's number plus 1, or 0 for nobody. Player 0 is tested first and wins if both
// are seen. Unlike the range tests below, height counts here.
int EnemyPlayerInSight(const TaskWork* work, const EnemyWork* e) {
    if (!work || !e || EnemyNoticeBlocked()) return 0;
    for (int p = 0; p < EnemyNoticedPlayers; ++p) {
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (!pw) continue;
        const float dx = pw->position.x - work->position.x;
        const float dy = pw->position.y - work->position.y;
        const float dz = pw->position.z - work->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Within the near range a player is noticed from any side; beyond it only inside the view
        // angle.
        if (d2 < e->nearRangeSq) return p + 1;
        if (d2 < e->sightRangeSq && EnemyAngleGap(work->rotation[1], EnemyHeading(dx, dz)) < e->viewHalfAngle)
            return p + 1;
    }
    return 0;
}

int EnemyPlayerInRange(const EnemyWork* e, const TaskWork* work) {
    return e && work ? EnemyNearAround(e, work->position.x, work->position.z) : 0;
}

int EnemyPlayerInRangeOfHome(const EnemyWork* e) { return e ? EnemyNearAround(e, e->home[0], e->home[2]) : 0; }

// The centre is home plus the offset that the set-centre routines worked out.
int EnemyPlayerInRangeOfCentre(const EnemyWork* e) {
    return e ? EnemyNearAround(e, e->home[0] + e->centreOffset[0], e->home[2] + e->centreOffset[2]) : 0;
}

int EnemyAngleToTarget(const TaskWork* work, EnemyWork* e) { return EnemyAngleToPoint(work, e, e->target[0], e->target[2]); }

int EnemyAngleToHome(const TaskWork* work, EnemyWork* e) { return EnemyAngleToPoint(work, e, e->home[0], e->home[2]); }

int EnemyAngleToPlayer(const TaskWork* work, int player, EnemyWork* e) {
    const TaskWork* pw = PlayerTaskWorkAt(player);
    // An absent player leaves the heading as it is.
    if (!pw) return EnemyAngleGap(work->rotation[1], e->targetAngle);
    return EnemyAngleToPoint(work, e, pw->position.x, pw->position.z);
}

// The answer is the gap before this step's turn, so a caller sees 0 only if the enemy already
// faced the target on entry.
int EnemyTurnToTarget(EnemyWork* e, TaskWork* work) {
    const int gap = EnemyAngleToTarget(work, e);
    EnemyTurn(e, work);
    return gap;
}

int EnemyTurnToHome(EnemyWork* e, TaskWork* work) {
    const int gap = EnemyAngleToHome(work, e);
    EnemyTurn(e, work);
    return gap;
}

// With the player absent the enemy goes on turning toward the last stored heading.
int EnemyTurnToPlayer(EnemyWork* e, TaskWork* work, int player) {
    const int gap = EnemyAngleToPlayer(work, player, e);
    EnemyTurn(e, work);
    return gap;
}

float EnemyPlayerDistanceSq(int player, const TaskWork* work) {
    const TaskWork* pw = PlayerTaskWorkAt(player);
    if (!pw || !work) return EnemyFarAway;
    const float dx = pw->position.x - work->position.x;
    const float dy = pw->position.y - work->position.y;
    const float dz = pw->position.z - work->position.z;
    return dx * dx + dy * dy + dz * dz;
}

// Here height counts in the distance, so an enemy far above home is drawn in sideways even when it
// is close in x and z.
void EnemyClampToHome(const EnemyWork* e, TaskWork* work, float radius) {
    if (e && work) EnemyClampAround(e->home, work, radius, true);
}

void EnemyClampToHomeXZ(TaskWork* work, const EnemyWork* e, float radius) {
    if (e && work) EnemyClampAround(e->home, work, radius, false);
}

// Picks one of four spots about 45 units from the player and turns it by the camera's yaw, so a
// spot keeps its side as seen on screen. On false the old target stays.
bool EnemyTargetNearPlayer(int player, int spot, EnemyWork* e) {
    static constexpr KwVector spots[4] = {{40.0f, 0.0f, -20.0f}, {20.0f, 0.0f, -40.0f}, {-20.0f, 0.0f, -40.0f}, {-40.0f, 0.0f, -20.0f}};
    const TaskWork* pw = PlayerTaskWorkAt(player);
    if (!pw || !e || spot < 0 || spot > 3) return false;
    KwMatrix m = kwIdentityMatrix();
    // Without a camera the spots keep their world directions.
    const Angle yaw = CameraTask && CameraTask->work ? CameraTask->work->rotation[1] : 0;
    if (yaw) kwRotateMatrixY(&m, yaw);
    KwVector out{};
    kwTransformPoint(&m, &out, &spots[spot], 1);
    e->target[0] = pw->position.x + out.x;
    e->target[1] = pw->position.y + out.y;
    e->target[2] = pw->position.z + out.z;
    return true;
}

int EnemyPointOnScreen(const KwVector* point) {
    float screen[2] = {};
    if (!point) return 0;
    kwProjectToScreen(point, screen);
    // The borders themselves count as on screen.
    return screen[0] >= 0.0f && screen[0] <= 640.0f && screen[1] >= 0.0f && screen[1] <= 400.0f ? 1 : 0;
}

void EnemySetCentreFromParam(TaskWork* work, EnemyWork* e) {
    if (work && e) EnemyCentreFromParam(work, e, 1.0f);
}

// As above with the offset mirrored, which puts the centre on the opposite side of home.
void EnemySetCentreFromParamBack(TaskWork* work, EnemyWork* e) {
    if (work && e) EnemyCentreFromParam(work, e, -1.0f);
}

void EnemySquashWobble(EnemyWork* e, TaskWork* work) {
    if (!e || !work) return;
    float s = work->scale.y;
    float v = e->squashSpeed;
    // A damped spring around scale 1: at 1.5 and at rest the speed becomes -0.16 and the scale
    // 1.34. The 0.2 takes away a fifth of the speed each step, so the wobble dies out.
    v = v - (0.32f * (s - 1.0f) + 0.2f * v);
    e->squashSpeed = v;
    s += v;
    // The limits cut the scale but leave the speed as it is.
    if (s > 1.7f) s = 1.7f;
    if (s < 0.3f) s = 0.3f;
    work->scale.y = s;
    // The width moves against the height, so 1.34 tall is 0.66 wide. The limits above keep it
    // between 0.3 and 1.7 as well.
    work->scale.x = 2.0f - s;
}
