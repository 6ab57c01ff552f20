// The YOLM orb.
#include "src/Enemy/yolm/Yolm.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Runs a hovering orb enemy as a task whose behaviour is a small state machine on w->mode.
// YolmExec sends the first call to YolmSetUp, which unpacks the placement's rotation and scale
// into work fields, and later calls to one step per mode; a shared tail then plays sounds,
// advances the motion, makes lights and registers collision. The steps work through common helpers
// that sense, turn, move and test contact, and they talk to each other through w->timer, w->flags
// and the mode. Two display callbacks draw the body and the shock from models built once and
// shared by all orbs.
Task* YolmTexKeepers[5] = {};

namespace {

// The five texture sets: plain, gunner, bomber, spring, electric.
enum : int { YolmSetPlain = 0, YolmSetGun = 1, YolmSetBomb = 2, YolmSetSpring = 3, YolmSetElectric = 4 };
// The first index is a YolmSet value. YolmLists, YolmArchives and YolmTexKeepers use the same
// order, so a new set must be added at the same place in all of them.
KwTexName YolmNames[5][2] = {
    {{"yolm_body", 0, nullptr}, {"yolm_eye", 0, nullptr}},
    {{"yolm_g_body", 0, nullptr}, {"yolm_g_gun", 0, nullptr}},
    {{"yolm_b_body", 0, nullptr}, {"yolm_b_hatch", 0, nullptr}},
    {{"yolm_s_body", 0, nullptr}, {"yolm_s_spring", 0, nullptr}},
    {{"yolm_e_body", 0, nullptr}, {"yolm_e_coil", 0, nullptr}},
};
KwTexList YolmLists[5] = {{YolmNames[0], 2}, {YolmNames[1], 2}, {YolmNames[2], 2}, {YolmNames[3], 2}, {YolmNames[4], 2}};
const char* const YolmArchives[5] = {"E_YOLMTEX", "E_G_YOLMTEX", "E_B_YOLMTEX", "E_S_YOLMTEX", "E_E_YOLMTEX"};
// The shock's nine frames, one texture each, in the electric archive.
KwTexName YolmShockNames[9] = {{"pika01", 0, nullptr}, {"pika02", 0, nullptr}, {"pika03", 0, nullptr},
                               {"pika04", 0, nullptr}, {"pika05", 0, nullptr}, {"pika06", 0, nullptr},
                               {"pika07", 0, nullptr}, {"pika08", 0, nullptr}, {"pika09", 0, nullptr}};
// One list per picture lets the shock change its frame by choosing another list, with no change to
// the model. The index is e->kindByte0, which runs from 0 to 8.
KwTexList YolmShockLists[9] = {{&YolmShockNames[0], 1}, {&YolmShockNames[1], 1}, {&YolmShockNames[2], 1},
                               {&YolmShockNames[3], 1}, {&YolmShockNames[4], 1}, {&YolmShockNames[5], 1},
                               {&YolmShockNames[6], 1}, {&YolmShockNames[7], 1}, {&YolmShockNames[8], 1}};

// The plain, drifting and hidden orbs have no case of their own and share the plain set through
// the default.
int YolmTexSet(std::uint8_t v) {
    switch (v) {
    case YolmGun: return YolmSetGun;
    case YolmBombOrb: return YolmSetBomb;
    case YolmSpring: return YolmSetSpring;
    case YolmElectric:
    case YolmElectricDrifter: return YolmSetElectric;
    default: return YolmSetPlain;
    }
}

// Shape 0 is the body, shape 1 the shock, with the same radius of 15 as the shock model. Shape 1
// starts disabled and is registered only for the electric variants; the others pass a count of 1
// to ColliInit.
const CollisionShape YolmOrbShapes[2] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 6.0f, 6.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0x2E, 0x8010u | ColliShapeDisabled, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
// Here shape 1 is the part above the body that launches a player, not a shock, and it is enabled
// from the start. YolmContact asks for hits on index 1, so the order matters.
const CollisionShape YolmSpringShapes[2] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, -3.0f, 0.0f}, 6.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0xE8, 0u, {0.0f, 5.0f, 0.0f}, 12.0f, 5.0f, 0.0f, 0, 0, 0, 0},
};

// Motion entries.
enum : std::int8_t { YolmFloatLoop = 0, YolmBombLoop = 1, YolmGunLoop = 2, YolmGunFire = 3, YolmSpringIdle = 4,
                     YolmSpringBounce = 5 };

// Four bodies (orb, gun orb, spring orb, bomb orb), the shock, pieces and motions.
struct YolmModels {
    EnemyChunkModel bodies[4], shock, parts[2];
    KwObject roots[4]{}, shockRoot{};
    OrpelUvScroll shockScroll;
    // Only the first two entries are filled in; the third stays null.
    KwModel* pieces[3] = {};
    KwMotion motions[6]{};
    EnemyMotionEntry table[6]{};
};

// Builds the set on the first call and returns the same object afterwards, with the shock's vertex
// list as the mark that it is built. The nodes, the pieces and the motion table hold pointers into
// this static object, so it must not be copied or moved.
YolmModels& YolmModel() {
    static YolmModels m;
    if (m.shock.model.vertexList) return m;
    const KwVector one = {1.0f, 1.0f, 1.0f};
    // The order is that of YolmBodyOf: plain orb, gun orb, spring orb, bomb orb.
    static constexpr float radii[4] = {6.0f, 6.5f, 7.0f, 6.5f};
    for (int i = 0; i < 4; ++i) {
        EnemyBallModelBuild(m.bodies[i], radii[i], 5, 8, true);
        m.roots[i].model = &m.bodies[i].model;
        m.roots[i].scale = one;
    }
    EnemyBallModelBuild(m.shock, 15.0f, 4, 8, true);
    m.shockRoot.model = &m.shock.model;
    OrpelUvScrollBuild(m.shockScroll, &m.shock.model, 7, 13, 1);
    m.shockRoot.scale = one;
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 2.0f, 2.0f});
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    const std::uint32_t frames[6] = {4, 4, 4, 5, 2, 6};
    for (int i = 0; i < 6; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    // Row order must match the motion entry numbers. The two one-shot motions name the entry that
    // follows them: firing leads back to the gun loop, 2, and bouncing to the spring idle, 4.
    const EnemyMotionEntry rows[6] = {
        {&m.motions[0], EnemyMotionLoop, 0, 1.0f, 0.08f},      {&m.motions[1], EnemyMotionLoop, 1, 1.0f, 0.08f},
        {&m.motions[2], EnemyMotionLoop, 2, 1.0f, 0.08f},      {&m.motions[3], EnemyMotionOnceNext, 2, 1.0f, 0.2f},
        {&m.motions[4], EnemyMotionWrapOnly, 4, 1.0f, 0.1f},   {&m.motions[5], EnemyMotionOnceNext, 4, 1.0f, 0.2f},
    };
    std::copy(rows, rows + 6, m.table);
    return m;
}

// Body by variant: the gun orb, the spring orb, the bomb orb, else the plain orb.
int YolmBodyOf(std::uint8_t v) { return v == YolmGun ? 1 : v == YolmSpring ? 2 : v == YolmBombOrb ? 3 : 0; }
std::int8_t YolmFirstEntry(std::uint8_t v) {
    return v == YolmGun ? YolmGunLoop : v == YolmSpring ? YolmSpringIdle : v == YolmBombOrb ? YolmBombLoop : YolmFloatLoop;
}

// The kind's words beside the width (kindData word 1).
struct YolmData {
    // Set for the gunner from the placement's scale.y, before that field is reused as the bob
    // amplitude.
    float shotSpeed;
    // Has to stay the second float, the place the header gives for the appearing body's width.
    float width;
    // Upward speed given to a player by the spring orb, 0 to 255, from the low byte of rotation X.
    float launchSpeed;
    // Ground height minus orb height at the placement point, normally negative; used by the
    // drifting variants only.
    float feetOffset;
};
YolmData* YolmDataOf(EnemyWork* e) { return EnemyKindView<YolmData>(e->kindData); }

bool YolmElectricKind(std::uint8_t v) { return v == YolmElectric || v == YolmElectricDrifter; }
// The electric drifter answers true both here and in YolmElectricKind, so it moves like a drifter
// and discharges like an electric orb.
bool YolmDrifts(std::uint8_t v) { return v == YolmDrifter || v == YolmElectricDrifter; }

void YolmSetFlag(TaskWork* w, std::uint16_t flag, bool on) {
    w->flags = on ? static_cast<std::uint16_t>(w->flags | flag) : static_cast<std::uint16_t>(w->flags & ~flag);
}

// Any result other than player 0 or 1 becomes -1, which callers read as no target.
int YolmTarget(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    return p == 0 || p == 1 ? p : -1;
}

// Refreshes the two range flags and must run before YolmTurn, which reads them. Distances are
// compared squared: with scale.z at 40 the range is 100, so the orb counts as outside once the sum
// passes 10000. The gunner tests the player against its own centre, set from the placement during
// setup.
void YolmSense(TaskWork* w, EnemyWork* e) {
    const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
    YolmSetFlag(w, YolmOutside, dx * dx + dy * dy + dz * dz > e->nearRangeSq);
    const bool near = w->subMode == YolmGun ? EnemyPlayerInRangeOfCentre(e) : EnemyPlayerInRange(e, w);
    YolmSetFlag(w, YolmPlayerNear, near);
}

// Going home takes priority: an orb outside its range turns back even when a player is near. With
// neither flag set, or no live player, the heading stays as it is.
void YolmTurn(TaskWork* w, EnemyWork* e) {
    if (GameFreeze) return;
    const int p = YolmTarget(w);
    if (w->flags & YolmOutside)
        EnemyTurnToHome(e, w);
    else if ((w->flags & YolmPlayerNear) && p >= 0)
        EnemyTurnToPlayer(e, w, p);
}

// After setup scale.y is the bob height. The electric, gun and bomb variants receive another
// parameter in that field, so setup moves it out and stores 2 here.
float YolmAmplitude(const TaskWork* w) { return w->scale.y; }

// Height is computed afresh from home each time, so the bob never accumulates error. rotation[2]
// is the phase step per frame and the phase wraps at 0x10000: a step of 0x200 repeats after 128
// frames.
void YolmBob(TaskWork* w, EnemyWork* e) {
    if (GameFreeze) return;
    const Angle speed = static_cast<Angle>(w->rotation[2]);
    if (w->subMode == YolmHiddenOrb) {
        // Its own clock, from the moment it showed itself.
        const auto phase = static_cast<std::uint32_t>(w->rotation[2]) * static_cast<std::uint32_t>(e->kindAngle2) +
                           static_cast<std::uint32_t>(w->rotation[0]);
        w->position.y = e->home[1] + kwGetSine(static_cast<Angle>(phase & 0xFFFF)) * YolmAmplitude(w);
        e->kindAngle2 = static_cast<Angle>(e->kindAngle2 + 1);
        e->kindAngle = static_cast<Angle>(e->kindAngle + speed);
        return;
    }
    w->position.y = e->home[1] + kwGetSine(e->kindAngle) * YolmAmplitude(w);
    e->kindAngle = static_cast<Angle>(e->kindAngle + speed);
}

void YolmDrift(TaskWork* w, EnemyWork* e) {
    if (GameFreeze) return;
    float& speed = e->velocity[0];
    speed = std::clamp(speed, 0.1f, 0.4f);
    const auto z = static_cast<std::uint32_t>(w->rotation[2]);
    const auto n = ClockFrameCount;
    const float amp = YolmAmplitude(w);
    // Adds only the change in the sine since the previous frame, because the height also carries
    // the vertical velocity and an absolute value would wipe that out. Masking to 16 bits keeps
    // the phase right even when the product wraps at 32 bits.
    w->position.y += (kwGetSine(static_cast<Angle>((z * n) & 0xFFFF)) -
                      kwGetSine(static_cast<Angle>((z * (n - 1)) & 0xFFFF))) * amp;
    const Angle heading = static_cast<Angle>(w->rotation[1]);
    w->position.x += kwGetCosine(heading) * speed;
    w->position.z -= kwGetSine(heading) * speed;
    w->position.y += e->velocity[1];
    EnemyLandProbe(w, e);
    EnemyHitWall(e, w);
    const float floor = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    // -1000000 is treated as no ground found. Otherwise the orb counts as low when it is within
    // its placement clearance plus twice the amplitude: with feetOffset -20 and amplitude 2, that
    // is 24 units or less above the floor.
    OrpelHoverSettle(e->velocity[1],
                     floor != -1000000.0f && w->position.y + YolmDataOf(e)->feetOffset - 2.0f * amp <= floor);
    EnemyClampToHome(e, w, w->scale.z + 60.0f);
}

void YolmShock(Task* task, bool on) {
    if (on)
        ColliShapeEnable(task, 1);
    else
        ColliShapeDisable(task, 1);
}

// Sets the mode first, because the steps test it after YolmContact to skip the rest of their work.
// Only the body shape is disabled here; YolmExec stops registering the whole collision once the
// mode is YolmDefeated.
void YolmDefeat(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    w->mode = YolmDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    YolmModels& m = YolmModel();
    KwTexList* list = &YolmLists[YolmTexSet(w->subMode)];
    EnemyBreakApart(w, m.pieces, list);
    // A defeat is worth 100 points, or 200 when PlayerAttackActionHit reports true.
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? YolmPoints * 2 : YolmPoints);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.15f, 0.15f, 0.15f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.roots[YolmBodyOf(w->subMode)], list, &scale, &offset);
    }
}

// A touch of a player, a spring launch, or a hit.
void YolmContact(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    ColliHitCursorReset();
    // Only the non-electric drifter is defeated by merely touching a player.
    const bool touched = w->subMode == YolmDrifter && ColliFindPlayerHit(task);
    if (w->subMode == YolmSpring) {
        ColliHitCursorReset();
        if (CollisionHit* hit = ColliFindPlayerHitOnShape(task, 1)) {
            const int p = PlayerIndexOfTask(hit->other);
            if (p >= 0) {
                // A launch returns before the damage test, so the contact that throws the player
                // cannot also defeat the orb. If the other task is no player, the code falls
                // through to that test.
                PlayerLaunch(p, 0.0f, YolmDataOf(e)->launchSpeed, 0.0f);
                e->motion.request = YolmSpringBounce;
                SeRequest(0x1000, nullptr, 0, 0);
                VibRequest(p, 0, 15, 4);
                return;
            }
        }
    }
    if (EnemyCheckDamage(w, e) || touched) YolmDefeat(task, e);
}

// Fires a burst tied to the firing motion, with w->id counting its shots. The timer is cleared
// only after the last one, so the motion is requested again after each return to the loop. With a
// wait of 60 and a burst of 3, firing is requested at timer 61 and a new wait starts after the
// third shot. A burst of 0 never fires.
void YolmGunnerFire(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const auto burst = static_cast<std::uint8_t>(e->kindByte1);
    if (burst == 0) return;
    // Losing the player drops the rest of the burst and restarts the wait.
    if (!(w->flags & YolmPlayerNear)) {
        w->timer = 0;
        w->id = 0;
        return;
    }
    EnemyMotion& m = e->motion;
    if (w->timer > static_cast<std::uint16_t>(e->kindWord) && m.current != YolmGunFire) m.request = YolmGunFire;
    if (m.current != YolmGunFire || m.frame < 1.0f || m.frame > 1.2f) return;
    const KwVector local = {7.5f, -9.2f, 0.0f};
    KwVector muzzle;
    OrpelBodyPoint(w, &local, &muzzle);
    float v[3] = {YolmDataOf(e)->shotSpeed, 0.0f, 0.0f};
    // v goes in as the shot speed along x and comes back as the bullet's velocity. When the aim is
    // refused no bullet is made, yet the shot still counts towards the burst.
    if (OrpelAimLimited(&muzzle, w, v, 0x2400, 0xC00)) {
        const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
        EnemyBulletCreate(task, (w->flags & YolmShotsIgnoreLand) ? 0 : 1, at, v);
    }
    ++w->id;
    if (w->id >= burst) {
        w->id = 0;
        w->timer = 0;
    }
}

// Serves both the floating and the gunner modes. Contact comes before the timer logic, and the
// early return keeps a defeated orb from being put into discharge.
void YolmFloatStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t v = w->subMode;
    YolmSense(w, e);
    YolmTurn(w, e);
    if (YolmDrifts(v))
        YolmDrift(w, e);
    else
        YolmBob(w, e);
    YolmContact(task, e);
    if (w->mode == YolmDefeated) return;
    ++w->timer;
    // The cast makes a negative calm time a value near 65535, so such an orb stays calm for a very
    // long time. With a calm time of 120 the shock starts at timer 121.
    if (YolmElectricKind(v) && w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        w->mode = YolmDischarge;
        w->timer = 0;
        YolmShock(task, true);
    }
    if (v == YolmGun) YolmGunnerFire(task, e);
}

// Neither senses nor turns, so the range flags keep their last values while the shock lasts.
// Movement and contact go on as before, but a game freeze stops the timer and the animation.
void YolmDischargeStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (YolmDrifts(w->subMode))
        YolmDrift(w, e);
    else
        YolmBob(w, e);
    YolmContact(task, e);
    if (w->mode == YolmDefeated || GameFreeze) return;
    ++w->timer;
    e->kindByte0 = static_cast<std::int8_t>((e->kindByte0 + 1) % 9);
    ++e->uvU;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (w->timer & 1) TProminenceCreate(task, &at, 15.0f);
    const float pos[3] = {at.x, at.y, at.z};
    SeRequestAtOrMove(0x400E, pos, w, 60, 15);
    // With no calm time it discharges for ever.
    if (e->kindWord > 0 && w->timer >= YolmDischargeFrames) {
        w->mode = YolmFloat;
        w->timer = 0;
        YolmShock(task, false);
    }
}

void YolmHiddenStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    YolmSense(w, e);
    if (w->flags & YolmPlayerNear) {
        w->mode = YolmAppearing;
        YolmLook* look = YolmLookOf(e);
        look->alpha = -1.0f;
        look->red = look->green = look->blue = 1.0f;
        // Clears the flag at once so that YolmTurn below does not face the player and YolmExec
        // makes no light for the orb while it is still fading in.
        w->flags &= static_cast<std::uint16_t>(~YolmPlayerNear);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x400F, at, nullptr, 0, 127);
    }
    YolmTurn(w, e);
}

// Places the orb on a circle of radius scale.z around home, straight from the play clock, so
// nothing accumulates. With rotation[2] at 0x80 a lap takes 512 frames; kindAngle2 is the starting
// offset.
void YolmCircle(TaskWork* w, const EnemyWork* e) {
    const auto heading = static_cast<std::uint32_t>(w->rotation[2]) * ClockFrameCount +
                         static_cast<std::uint32_t>(static_cast<std::uint16_t>(e->kindAngle2));
    w->rotation[1] = static_cast<Angle>(heading & 0xFFFF);
    w->position.x = e->home[0] + kwGetCosine(static_cast<Angle>(w->rotation[1])) * w->scale.z;
    w->position.z = e->home[2] - kwGetSine(static_cast<Angle>(w->rotation[1])) * w->scale.z;
}

// YolmBob sets the height and YolmCircle the other two axes, so they do not disturb each other. A
// wait of 90 drops a bomb on every 91st step.
void YolmBomberStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    YolmBob(w, e);
    if (!GameFreeze) YolmCircle(w, e);
    YolmContact(task, e);
    if (w->mode == YolmDefeated) return;
    ++w->timer;
    if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        const KwVector local = {0.0f, -6.0f, 0.0f};
        KwVector at;
        OrpelBodyPoint(w, &local, &at);
        const float pos[3] = {at.x, at.y, at.z};
        EnemyBombCreate(nullptr, pos, e->kindByte1, 1);
        w->timer = 0;
    }
}

// The placement packs several parameters into rotation and scale, so each must be read before its
// field is masked or reused. Collision has to exist before YolmShock, and home before the first
// bob or circle. If no enemy work is obtained it returns without setting a new mode or the display
// callbacks.
void YolmSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    const std::uint8_t v = YolmVariant(w->scale.x);
    const bool inRange = std::trunc(w->scale.x) >= 0.0f && std::trunc(w->scale.x) <= 7.0f;
    w->subMode = v;
    YolmData* d = YolmDataOf(e);
    CollisionShape shapes[2];
    int count = 1;
    float radius = 9.0f;
    if (v == YolmSpring) {
        std::copy(YolmSpringShapes, YolmSpringShapes + 2, shapes);
        count = 2;
        radius = 18.0f;
    } else {
        std::copy(YolmOrbShapes, YolmOrbShapes + 2, shapes);
        if (YolmElectricKind(v)) {
            count = 2;
            radius = 15.0f;
        }
    }
    // The hidden orb cannot be hit until the appear step switches shape 0 on.
    if (v == YolmHiddenOrb) shapes[0].flags |= ColliShapeDisabled;
    ColliInit(task, shapes, count, 3);
    if (w->collision) w->collision->radius = radius;
    const int low = w->rotation[0] & 0xFF;
    switch (v) {
    case YolmElectric:
    case YolmElectricDrifter: {
        const int calm = static_cast<int>(std::trunc(w->scale.y));
        e->kindWord = static_cast<std::int16_t>(calm);
        w->timer = static_cast<std::uint16_t>(YolmElectricStartPhase(w->rotation[0], ClockFrameCount, calm));
        w->scale.y = 2.0f;
        EnemyTexKeep(&YolmTexKeepers[YolmSetPlain], &YolmLists[YolmSetPlain], YolmArchives[YolmSetPlain]);
        break;
    }
    case YolmGun:
        // The low four bits are the burst size and any higher bit sets the land flag: 0x13 gives
        // three shots and the flag.
        e->kindByte1 = static_cast<std::int8_t>(low & 0xF);
        if (low & 0xF0) w->flags |= YolmShotsIgnoreLand;
        // The low byte of rotation Z is the wait, at least 60 frames. It is cleared below so that
        // it does not add to the bob speed.
        e->kindWord = static_cast<std::int16_t>(std::max(w->rotation[2] & 0xFF, 60));
        d->shotSpeed = w->scale.y;
        w->scale.y = 2.0f;
        w->rotation[2] &= 0xFF00;
        EnemySetCentreFromParam(w, e);
        EnemyBulletTexLoad();
        break;
    case YolmHiddenOrb:
        w->rotation[2] &= ~1;
        d->width = 0.0f;
        break;
    case YolmSpring:
        d->launchSpeed = static_cast<float>(low);
        break;
    case YolmBombOrb:
        e->kindByte1 = static_cast<std::int8_t>(low <= 4 ? low : 0);
        e->kindWord = static_cast<std::int16_t>(std::trunc(w->scale.y));
        w->scale.y = 2.0f;
        // The heading offset is the placement's Y angle high byte (the group took the low one).
        e->kindAngle2 = static_cast<Angle>(w->rotation[1] & 0xFF00);
        EnemyBombTexLoad();
        break;
    default:
        break;
    }
    // The low byte held a parameter; what remains is the phase offset of the bob.
    w->rotation[0] &= 0xFF00;
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    const float range = w->scale.z + 60.0f;
    e->nearRangeSq = e->sightRangeSq = range * range;
    e->turnStep = 0x180;
    e->velocity[0] = 0.4f;
    if (YolmDrifts(v)) {
        const float ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
        d->feetOffset = ground != -1000000.0f ? ground - w->position.y : -20.0f;
    }
    // Starts the bob where the play clock puts it, so orbs with equal parameters move together
    // whenever they were created.
    e->kindAngle = static_cast<Angle>((static_cast<std::uint32_t>(w->rotation[2]) * ClockFrameCount +
                                       static_cast<std::uint32_t>(w->rotation[0])) & 0xFFFF);
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    if (inRange) w->position.y = e->home[1] + kwGetSine(e->kindAngle) * YolmAmplitude(w);
    if (v == YolmBombOrb) YolmCircle(w, e);
    YolmModels& m = YolmModel();
    EnemyMotionSetup(&e->motion, m.table, 6, &m.roots[YolmBodyOf(v)], YolmFirstEntry(v));
    // Indexed by variant; YolmVariant guarantees 0 to 7.
    static constexpr std::uint8_t firstModes[8] = {YolmFloat, YolmFloat,  YolmFloat,  YolmFloat,
                                                   YolmGunner, YolmHidden, YolmFloat, YolmBomber};
    w->mode = firstModes[v];
    // The standing electric orb may start in mid-shock. With a calm time of 120, a phase of 200
    // gives discharge at timer 200 - 121 = 79.
    if (v == YolmElectric && w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        w->mode = YolmDischarge;
        YolmShock(task, true);
        w->timer = static_cast<std::uint16_t>(w->timer - (e->kindWord + 1));
    }
    EnemyMotionStep(&e->motion);
    e->flags |= 0x14;
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.0f;
    task->display = YolmDisplay;
    task->displaySorted = YolmDisplayShock;
    task->destructor = EnemyDestructor;
    const int set = YolmTexSet(v);
    EnemyTexKeep(&YolmTexKeepers[set], &YolmLists[set], YolmArchives[set]);
}

} // namespace

// The fraction is cut off first, so 4.9 is variant 4, while 8 or -1 gives 0.
std::uint8_t YolmVariant(float parameterX) {
    const float v = std::trunc(parameterX);
    return v >= 0.0f && v <= 7.0f ? static_cast<std::uint8_t>(v) : 0;
}

// A negative calm time counts as 0, so the divisor is at least 302. Low byte 0x10, clock 1000 and
// calm time 120 give 1016 mod 422 = 172. The low byte must still be in rotation X, so setup calls
// this before clearing it.
int YolmElectricStartPhase(std::int32_t rotationX, std::uint32_t clock, int calm) {
    const std::uint32_t cycle = static_cast<std::uint32_t>(std::max(calm, 0)) + 302u;
    return static_cast<int>((static_cast<std::uint32_t>(rotationX & 0xFF) + clock) % cycle);
}

void YolmExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode != YolmInit && ObjectRangeCheckDefault(task)) return;
    if (w->mode == YolmInit) {
        YolmSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= YolmRemove) {
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case YolmFloat:
    case YolmGunner:
        YolmFloatStep(task, e);
        break;
    case YolmHidden:
        YolmHiddenStep(task, e);
        break;
    case YolmAppearing:
        YolmAppearStep(w, e);
        break;
    case YolmDischarge:
        YolmDischargeStep(task, e);
        break;
    case YolmBomber:
        YolmBomberStep(task, e);
        break;
    // The call that defeats the orb still runs the tail below; the next one comes here, skips the
    // tail and deletes the task.
    case YolmDefeated:
        w->mode = YolmRemove;
        break;
    default:
        break;
    }
    if (!GameFreeze && w->mode != YolmRemove) {
        EnemyStorePosition(e, w);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        // A hidden or defeated orb makes no hum. While appearing, the last argument grows with
        // alpha from 0 to the usual 10; the maximum with 0 is needed because alpha -1 would give
        // -117.
        const std::uint8_t mode = w->mode;
        if (mode == YolmFloat || mode == YolmDischarge || mode == YolmBomber || mode == YolmGunner)
            SeRequestAtOrMove(0x400D, at, w, 164, 10);
        else if (mode == YolmAppearing)
            SeRequestAtOrMove(0x400D, at, w, 164, std::max(0, static_cast<int>(YolmLookOf(e)->alpha * 127.0f + 10.0f)));
        EnemyMotionStep(&e->motion);
        const bool spring = w->subMode == YolmSpring;
        // Bit 0x10 of the timer makes the spring orb's pair of side lights alternate, 16 frames on
        // and 16 off.
        if (spring && (w->timer & 0x10)) {
            for (float side : {-6.78f, 6.78f}) {
                const KwVector local = {-3.35f, -8.32f, side};
                KwVector p;
                OrpelBodyPoint(w, &local, &p);
                const float pos[3] = {p.x, p.y, p.z};
                EnemyLightCreate(task, pos, 0);
            }
        }
        if (w->flags & YolmPlayerNear) {
            const KwVector local = spring ? KwVector{11.0f, 2.5f, 0.0f} : KwVector{10.0f, 4.6f, 0.0f};
            KwVector p;
            OrpelBodyPoint(w, &local, &p);
            const float pos[3] = {p.x, p.y, p.z};
            EnemyLightCreate(task, pos, 1);
        }
    }
    if (w->mode == YolmRemove) {
        ObjectDeletePermanent(task);
        return;
    }
    if (w->mode != YolmDefeated) ColliRegister(task);
}

void YolmDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e || w->mode == YolmHidden) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (CameraOutOfView(&at, 40.0f)) return;
    if (w->subMode == YolmBombOrb && ClockFrameCount <= 2) return;
    LightSelect(8);
    kwSetTextureList(&YolmLists[YolmTexSet(w->subMode)]);
    const bool fading = w->mode == YolmAppearing;
    // The fade must be closed by YolmFadeEnd after the draw, or the colour offset would stay on
    // the shared body model.
    if (fading) YolmFadeBegin(e);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, at.x, at.y, at.z);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        // Height is left at 1, so the hidden orb widens sideways from nothing while it appears.
        if (w->subMode == YolmHiddenOrb) kwScaleCurrentMatrix(YolmWidth(e), 1.0f, YolmWidth(e));
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    if (fading) YolmFadeEnd();
    LightSelect(LightObject);
}

// All early returns come before the fog is touched. Fog is global state, so the old setting is put
// back and refreshed at the end for whatever is drawn next.
void YolmDisplayShock(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e || w->mode != YolmDischarge) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (CameraOutOfView(&at, 40.0f)) return;
    YolmModels& m = YolmModel();
    // The shock glows through the fog.
    const std::int8_t fog = kwFogSettings().enable;
    kwFogSettings().enable = 0;
    kwRefreshFog();
    // The cast keeps the scroll count between 0 and 65535 instead of letting a negative value
    // through.
    OrpelUvScrollApply(m.shockScroll, &m.shock.model, static_cast<std::uint32_t>(static_cast<std::uint16_t>(e->uvU)));
    kwSetTextureList(&YolmShockLists[std::clamp<int>(e->kindByte0, 0, 8)]);
    if (kwPushMatrixStack()) {
        kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
        kwWalkObjectTree(&m.shockRoot, kwDrawChunkModel);
        kwPopMatrixStack();
    }
    kwFogSettings().enable = fog;
    kwRefreshFog();
}
