// The speed family on rails and boards: the grind's pull, drag and balance
// motion, the hang ride below a path, the trick jump off a rail switch and
// the board's spray, carve sound and lean motion.
#include "src/figure/tavik/TavikInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// The trick-switch cameras, data of the program: one camera node each with a
// position, target, roll and view-angle track, in the jumper's own frame (the
// camera request turns them by the heading round the take-off point). Motion I
// for the highest band swings from beside the rail up over the jump, II rises
// behind it, III (the metal double's second band) pulls back wider.
struct TavikTrickCameraNode {
    // The same index in both arrays names one track, and the slots must stay in the order
    // TavikTrickNode fills them: position, target, roll, view angle.
    const void* keys[4];
    std::uint32_t counts[4];
};
// A node is handed to KwMotion as a plain table, so padding or an added field would shift what is
// read. The assert stops the build instead.
static_assert(sizeof(TavikTrickCameraNode) == kwMotionNodeTableBytes(4), "one camera node table");

// A key is a frame number followed by a vector. The last key of each list must be one below the
// frame count of its motion, as 35 is for the 36 frames of TrickCameraI.
const KwVectorKey TrickEyeI[] = {{0, -20.0f, 8.0f, 30.0f}, {18, 10.0f, 30.0f, 40.0f}, {35, 40.0f, 36.0f, 20.0f}};
const KwVectorKey TrickTargetI[] = {{0, 0.0f, 6.0f, 0.0f}, {18, 30.0f, 20.0f, 0.0f}, {35, 60.0f, 16.0f, 0.0f}};
const KwVectorKey TrickEyeII[] = {{0, -30.0f, 12.0f, 6.0f}, {27, -10.0f, 30.0f, 10.0f}};
const KwVectorKey TrickTargetII[] = {{0, 0.0f, 8.0f, 0.0f}, {27, 40.0f, 16.0f, 0.0f}};
const KwVectorKey TrickEyeIII[] = {{0, -30.0f, 14.0f, 20.0f}, {29, -20.0f, 36.0f, 50.0f}};
const KwVectorKey TrickTargetIII[] = {{0, 0.0f, 8.0f, 0.0f}, {29, 40.0f, 18.0f, 0.0f}};
// One key at frame 0 holds a track constant for the whole motion. The view angle 0x2AAA is just
// under 60 degrees, since a quarter turn is 0x4000.
const KwSingleAngleKey TrickRollLevel[] = {{0, 0}};
const KwSingleAngleKey TrickViewAngle[] = {{0, 0x2AAA}};

// The eye and target counts come from the array sizes, so they follow when keys are added. The two
// 1s are written by hand and must change if the roll or view angle list grows.
template <std::size_t E, std::size_t T>
constexpr TavikTrickCameraNode TavikTrickNode(const KwVectorKey (&eye)[E], const KwVectorKey (&target)[T]) {
    return {{eye, target, TrickRollLevel, TrickViewAngle},
            {static_cast<std::uint32_t>(E), static_cast<std::uint32_t>(T), 1, 1}};
}

TavikTrickCameraNode TrickNodeI = TavikTrickNode(TrickEyeI, TrickTargetI);
TavikTrickCameraNode TrickNodeII = TavikTrickNode(TrickEyeII, TrickTargetII);
TavikTrickCameraNode TrickNodeIII = TavikTrickNode(TrickEyeIII, TrickTargetIII);

constexpr std::uint16_t TrickCameraTracks =
    kKwMotionPosition | kKwMotionTarget | kKwMotionRoll | kKwMotionViewAngle;
// The frame counts are the last key's frame plus one: 35 gives 36, 27 gives 28 and 29 gives 30.
KwMotion TrickCameraI = {&TrickNodeI, 36, TrickCameraTracks, 4, 1};
KwMotion TrickCameraII = {&TrickNodeII, 28, TrickCameraTracks, 4, 1};
KwMotion TrickCameraIII = {&TrickNodeIII, 30, TrickCameraTracks, 4, 1};

// Speeds past which a ride adds forwardDrag. The hang ride uses the crouched one at all times.
constexpr float TavikRailTop = 6.44f;
constexpr float TavikRailTopCrouched = 15.64f;

int TavikTrunc(float v) { return static_cast<int>(v); }

const PathData* TavikRidden(const CharacterWork* cw) { return static_cast<const PathData*>(cw->carrierObject); }

Angle TavikPathAim(const KwVector& d) {
    return static_cast<Angle>(std::atan2(d.z, d.x) * kAnglePerRadian);
}

// Keeps the direction of travel: an aim more than a quarter turn from the heading is turned round.
Angle TavikTravelAim(Angle aim, Angle heading) {
    // The 16-bit cast wraps the difference into -0x8000 to 0x7FFF, so headings on either side of
    // zero compare correctly. Aim 0x0100 against heading 0xFF00 differs by 0x0200 and stays. Aim
    // 0x9000 against heading 0x1000 wraps to -0x8000 and is turned round, which is heading 0x1000
    // again after a full turn.
    const auto diff = static_cast<std::int16_t>(aim - heading);
    return (diff >= 0x4000 || diff <= -0x4000) ? aim + 0x8000 : aim;
}

// The heading is held in two places, and both are written here so that they agree.
void TavikSetHeading(TaskWork* work, VelocityWork* velocity, Angle heading) {
    work->rotation[1] = heading;
    PlayerVelocityOf(velocity)->angles[1] = heading;
}

// Moves pathDistance to the point nearest the player and reads the path there.
bool TavikPathFollow(TaskWork* work, CharacterWork* cw, PathPosition* at) {
    const PathData* path = TavikRidden(cw);
    if (!path) return false;
    const KwVector pos = TavikPos(work);
    KwVector point{};
    // The old distance goes in and the nearest one comes out through the same variable, so the
    // ride carries on from where it stood. The result is stored before the path is read, because
    // the position is looked up by that distance.
    float along = cw->pathDistance;
    PathNearestPoint(path, &pos, &point, &along);
    cw->pathDistance = along;
    *at = {};
    at->distance = cw->pathDistance;
    return PathCalcPosition(path, at) != 0;
}

void TavikGrindFollow(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PathPosition at{};
    if (!TavikPathFollow(work, cw, &at)) return;
    // The path's angleY goes into the roll, rotation[2]. The heading does not come from the path's
    // angles but is worked out from its direction below.
    work->rotation[0] = at.angleX;
    work->rotation[2] = at.angleY;
    KwMatrix m = kwIdentityMatrix();
    // These are the turns of TavikHangFollow in reverse order with opposite signs, which undoes
    // the path's tilt. The heading is then measured in the level frame and not skewed by the
    // slope.
    kwRotateMatrixX(&m, -at.angleX);
    kwRotateMatrixZ(&m, -at.angleY);
    KwVector d{};
    kwTransformVector(&at.direction, &d, &m);
    TavikSetHeading(work, velocity, TavikTravelAim(TavikPathAim(d), work->rotation[1]));
}

void TavikHangFollow(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PathPosition at{};
    if (!TavikPathFollow(work, cw, &at)) return;
    KwMatrix m = kwIdentityMatrix();
    // The path's tilt is applied to the up vector and the player's angles are read back from the
    // result. On a level path u is (0, 1, 0), which gives a pitch of 0 and a roll of half a turn.
    kwRotateMatrixZ(&m, at.angleY);
    kwRotateMatrixX(&m, at.angleX);
    const KwVector up = {0.0f, 1.0f, 0.0f};
    KwVector u{};
    kwTransformVector(&up, &u, &m);
    // Rounding can push the component slightly past 1, where asin has no result, hence the clamp.
    work->rotation[0] = static_cast<Angle>(std::asin(std::clamp(-u.z, -1.0f, 1.0f)) * kAnglePerRadian);
    work->rotation[2] = static_cast<Angle>(-std::atan2(-u.x, -u.y) * kAnglePerRadian);
    TavikSetHeading(work, velocity, TavikTravelAim(TavikPathAim(at.direction), work->rotation[1]));
}

// The rail's scrape: louder the faster, pitched up with the speed, a second
// ring above half pitch.
void TavikGrindSounds(const TaskWork* work, const CharacterWork* cw, bool held) {
    const float speed = std::fabs(cw->localVelocity.x);
    if (speed <= 0.2f) return;
    const int stage = TavikStage();
    const int a = stage == 3 ? 7 : stage == 4 ? 3 : 0x101B;
    const int b = stage == 3 ? 7 : stage == 4 ? 3 : 0x101C;
    // At speed 6 the standing ride gives 22 and the crouched one 30, for levels of 92 and 110. The
    // cap of 40 limits them to 110 and 120.
    const int v = std::min(TavikTrunc((held ? 5.0f : 3.75f) * speed), 40);
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAtTimed(a, at, work, 1, (held ? 80 : 70) + v, 2);
    // The cap is reached at speed 4, and the second ring starts just above speed 2.
    const int pitch = std::min(TavikTrunc(512.0f * speed), 2048);
    SeSetPitch(work, a, pitch);
    if (pitch > 1024) {
        SeRequestTimed(b, work, 1, 0, 10);
        SeSetVolume(work, b, v + 10);
    }
}

// Even rows lean to the negative side and the row one higher is the positive partner. The
// off-balance rows 112 and 113 are left out, so TavikBalanceMotion never swaps them.
bool TavikNegativeSide(int row) { return row == 104 || row == 106 || row == 108 || row == 110; }

// The balance lean: the frame follows the sideways push; crossing sides goes through frame 0.
void TavikBalanceMotion(CharacterWork* cw, float q) {
    PlayerMotionState& m = cw->motion;
    const MotionLinkRow* link = PlayerMotionRow(&m, m.currentRow);
    const float frames = link ? static_cast<float>(PlayerMotionFrames(link)) : 0.0f;
    const int row = m.currentRow;
    const bool negative = TavikNegativeSide(row);
    const bool positive = row == 105 || row == 107 || row == 109 || row == 111;
    // The motion is used as a scale of lean, not played through: with 21 frames a push of 0.5 aims
    // at frame 10, and a full push at the last frame.
    float target = (frames - 1.0f) * std::fabs(q);
    if ((q > 0.0f && negative) || (q < 0.0f && positive)) {
        target = 0.0f;
        // The swap waits until the frame is exactly 0, so the pose never jumps from one leaning
        // side to the other. The target remains 0 on that update and the new side starts to lean
        // on the next.
        if (m.frame == 0.0f) {
            const int partner = negative ? row + 1 : row - 1;
            m.currentRow = static_cast<std::int16_t>(partner);
            m.requestedRow = static_cast<std::uint16_t>(partner);
        }
    }
    // The step is a fifth of the gap but at least 0.2: a gap of 10 moves by 2, a gap of 0.5 by
    // 0.2. Without the floor the frame would only creep toward 0 and the exact test above would
    // hold up the swap.
    m.frame = StepFloatToward(m.frame, target, std::max(0.2f * std::fabs(m.frame - target), 0.2f));
}

// Balance lost on a lean too far (the machine throws the player off after 120 updates of it).
void TavikBalanceLoss(CharacterWork* cw, TavikWork* tw, float sideways, bool held) {
    PlayerMotionState& m = cw->motion;
    const int row = m.currentRow;
    const MotionLinkRow* link = PlayerMotionRow(&m, row);
    const float frames = link ? static_cast<float>(PlayerMotionFrames(link)) : 0.0f;
    const float speed = cw->localVelocity.x;
    // Entering row 112 or 113 counts as the first off-balance update. The normal rows keep the
    // counter at 0, so the count covers one unbroken loss of balance.
    const auto offBalance = [&](bool negative) {
        TavikRow(cw, negative ? 112 : 113);
        ++tw->chargeFrames;
    };
    switch (row) {
    case 112: case 113:
        // The sideways value includes five times the stick lean, so with no other push the stick
        // has to come back under 0.12 to recover.
        if (std::fabs(sideways) < 0.6f) {
            tw->chargeFrames = 0;
            // Recovery always lands in rows 104 to 107, also when the balance was lost from 108 to
            // 111. Row 112 with the button held goes to 106.
            const int back = (row == 112 ? 104 : 105) + (held ? 2 : 0);
            TavikRow(cw, back);
            const MotionLinkRow* backLink = PlayerMotionRow(&m, back);
            // Restarting halfway keeps the player visibly leaning, yet below the 0.8 and 0.9
            // limits that would throw the balance off again at once.
            m.carryFrame = backLink ? 0.5f * static_cast<float>(PlayerMotionFrames(backLink)) : 0.0f;
        } else {
            ++tw->chargeFrames;
            // This replaces the forward acceleration that TavikGrindMove has just stored, so it
            // must run after that store. At walking speed or below the stored value stands.
            if (std::fabs(speed) > cw->physics.walkSpeed)
                cw->localAccel.x = speed >= 0.0f ? cw->physics.brakeAccel : -cw->physics.brakeAccel;
        }
        break;
    case 106: case 107: case 110: case 111:
        // Crouched rows lose balance at any speed once the lean passes 80% of the frames, frame 16
        // of 20.
        if (m.frame >= 0.8f * frames) offBalance(row == 106 || row == 110);
        else tw->chargeFrames = 0;
        break;
    case 104: case 105: case 108: case 109:
        // Standing rows lose it only when nearly stopped and past 90%, frame 18 of 20.
        if (std::fabs(speed) < 1.0f && m.frame >= 0.9f * frames) offBalance(row == 104 || row == 108);
        else tw->chargeFrames = 0;
        break;
    default:
        tw->chargeFrames = 0;
        break;
    }
}

// The crouched stance while the button is held, at the same frame.
int TavikStanceRow(int row, bool held) {
    // The crouched partner of a standing row is two higher, so 105 becomes 107 and 109 becomes
    // 111. A row outside these pairs comes back unchanged, which keeps the off-balance rows in
    // place.
    static constexpr int Standing[4] = {104, 105, 108, 109};
    for (int i = 0; i < 4; ++i) {
        if (held && row == Standing[i]) return Standing[i] + 2;
        if (!held && row == Standing[i] + 2) return Standing[i];
    }
    return row;
}

} // namespace

void TavikGrindMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikWork* tw = TavikOf(cw);
    // The angles have to match the rail before any world vector is turned into the player's frame
    // below.
    TavikGrindFollow(work, velocity, cw);
    const KwVector& v = PlayerVelocityOf(velocity)->velocity;
    // Level travel counts as downhill, because a dot product of zero passes.
    const bool downhill = VecDot(Gravity.direction, VecUnit(v)) >= 0.0f;
    const bool held = TavikActionHeld(cw);
    PlayerMotionState& m = cw->motion;
    if (const int stance = TavikStanceRow(m.currentRow, held); stance != m.currentRow) {
        // The frame is saved before the row changes, so the new stance takes over at the same
        // lean.
        m.carryFrame = m.frame;
        TavikRow(cw, stance);
    }
    const float weight = cw->physics.weight;
    const float top = held ? TavikRailTopCrouched : TavikRailTop;
    // Crouching raises the pull downhill from 0.6 to 1.4 of the weight and lowers the one uphill
    // from 1.0 to 0.8, so it gains speed on a descent and loses less on a climb.
    const float k = held ? (downhill ? weight * 1.4f : weight * 0.8f) : (downhill ? weight * 0.6f : weight);
    TavikGrindSounds(work, cw, held);

    // Push and gravity are summed in world space and then turned, after which a.x lies along the
    // rail and a.z across it.
    KwVector a = VecAdd(PlayerVelocityOf(velocity)->push, VecScale(Gravity.direction, k));
    CalcVectorWorldToLocal(work, &a);
    Angle stick = 0;
    float strength = 0.0f;
    // The sine keeps only the sideways part of the stick: straight ahead gives 0, a right angle
    // gives the full strength.
    const float lean = PlayerGetStickInput(work, cw, &stick, &strength)
                           ? std::sin((stick - work->rotation[1]) / static_cast<float>(kAnglePerRadian)) * strength
                           : 0.0f;
    const float speed = cw->localVelocity.x;
    const PathData* path = TavikRidden(cw);
    std::int32_t segment = 0;
    // The first updates of a ride are skipped, and the segment needs a neighbour on both sides
    // because the points before and after it are read. On a path of 5 points only segments 1 to 3
    // qualify.
    if (path && tw->actionTimer > 2 && std::fabs(speed) >= cw->physics.walkSpeed &&
        PathFindSegment(path, cw->pathDistance, &segment) && segment > 0 && segment < path->pointCount - 1) {
        // The rail's bend pushes the grinder outward.
        KwVector p0{}, p1{}, p2{};
        PathGetPoint(path, segment - 1, &p0);
        PathGetPoint(path, segment, &p1);
        PathGetPoint(path, segment + 1, &p2);
        if (VecLength(VecSub(p1, p0)) < 100.0f) {
            // The difference of the two steps points away from the bend. Points (0,0,0), (10,0,0)
            // and (20,0,5) give (0,0,-5), opposite to the turn. A straight rail gives zero, which
            // cannot be made a unit vector and is skipped.
            KwVector c = VecSub(VecSub(p1, p0), VecSub(p2, p1));
            if (VecLength(c) > 0.0f) {
                c = VecUnit(c);
                CalcVectorWorldToLocal(work, &c);
                // The fourth root makes the push grow slowly: speed 6.25 gives 1, and sixteen
                // times that speed gives only 2.
                a.z += std::pow(0.16f * std::fabs(speed), 0.25f) * c.z;
            }
        }
    }
    if (speed > top || speed < -top) a.x += cw->physics.forwardDrag * speed;
    a.z += 5.0f * lean;
    // Leaning costs speed on a descent: a sideways value of 0.4 leaves 60% of the forward one, and
    // 1 or more leaves none. The drag is already in a.x and is scaled with it.
    if (downhill) a.x *= std::max(0.0f, 1.0f - std::fabs(a.z));
    if (m.playState == 13) {
        // At walking speed or below the pose shows the stick alone. Above it the pose shows
        // everything that pushes sideways, limited to the range of the motion.
        const float q = std::fabs(speed) <= cw->physics.walkSpeed ? lean : std::clamp(a.z, -1.0f, 1.0f);
        TavikBalanceMotion(cw, q);
    }
    cw->localAccel = a;
    // The count stops at the top of a signed 16-bit value, so a long ride cannot wrap round and
    // look newly started.
    if (tw->actionTimer < 32767) ++tw->actionTimer;
    // The unclamped sideways value is passed on, and the call comes last because it may overwrite
    // localAccel.x.
    TavikBalanceLoss(cw, tw, a.z, held);
}

void TavikSlideMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const int stage = TavikStage();
    const float speed = std::fabs(cw->localVelocity.x);
    if ((stage == 22 || stage == 34) && speed > 0.2f) {
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        SeRequestAtTimed(2, at, work, 1, 80 + std::min(TavikTrunc(5.0f * speed), 40), 2);
        SeSetPitch(work, 2, std::min(TavikTrunc(512.0f * speed), 2048));
    }
    TavikHangFollow(work, velocity, cw);
    // The hang ride has neither stance nor stick lean, so the factor is fixed at the grind's
    // crouched downhill 1.4.
    KwVector a = VecAdd(PlayerVelocityOf(velocity)->push, VecScale(Gravity.direction, cw->physics.weight * 1.4f));
    CalcVectorWorldToLocal(work, &a);
    const float forward = cw->localVelocity.x;
    if (forward > TavikRailTopCrouched || forward < -TavikRailTopCrouched) a.x += cw->physics.forwardDrag * forward;
    cw->localAccel = a;
}

void TavikShiftDown(TaskWork* work) {
    // The offset is turned by the player's own angles, so it follows the tilt and is not always
    // straight down in the world.
    KwVector down = {0.0f, -10.0f, 0.0f};
    CalcVectorLocalToWorld(work, &down);
    TavikPlace(work, VecAdd(TavikPos(work), down));
}

int TavikRampJump(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    Task* sw = TavikTouchedTask(work);
    const float s = cw->localVelocity.x;
    if (!sw || !sw->work || sw->work->objectClass != 20 || std::fabs(s) <= cw->physics.walkSpeed ||
        (work->flags & PlayerStatusNoControl) || !TavikJumpPressed(cw))
        return 0;
    TavikSetAction(work, 73);
    work->rotation[0] = work->rotation[2] = 0;
    struct Band {
        float from, exit, up;
        int row;
        int lead, rival, pink;
    };
    // The rows run from fastest to slowest and the last starts at 0, so a band is always found.
    // Speed 10 leaves at 11.96, speed 7 at 9.2, and speed 4 keeps its own with a lift of 3. The
    // last band is the plain jump with jumpSpeed and no voice.
    static constexpr Band Bands[4] = {{9.2f, 11.96f, 5.0f, 114, 0x609, 0x608, 0xA72},
                                      {6.44f, 9.2f, 4.0f, 115, 0x607, 0x606, 0xA72},
                                      {3.68f, 0.0f, 3.0f, 116, 0x605, 0x604, 0xA72},
                                      {0.0f, 0.0f, 0.0f, 15, 0, 0, 0}};
    int band = 0;
    while (band < 3 && std::fabs(s) < Bands[band].from) ++band;
    const Band& b = Bands[band];
    // Someone riding backward keeps going backward at the band's speed.
    const float sign = s >= 0.0f ? 1.0f : -1.0f;
    if (b.exit > 0.0f) cw->localVelocity.x = sign * b.exit;
    cw->localVelocity.y = band == 3 ? cw->physics.jumpSpeed : b.up;
    TavikRow(cw, b.row);
    if (const int voice = TavikByKind(cw, b.lead, b.rival, b.pink, 0)) VoiceRequest(2, voice);
    tw->rampJumpKind = static_cast<std::int8_t>(band);
    // A switch used before gives the jump but no bonus (and no score).
    if (sw->setStatus && sw->setStatus->state) tw->rampJumpKind = -1;
    if (tw->rampJumpKind == 0 || tw->rampJumpKind == 1) {
        const float carried = tw->rampJumpKind == 0 ? sw->work->scale.z : sw->work->scale.y;
        // The decimals of the switch's scale carry a speed change for the two fastest bands. A
        // scale of 1.25 reads as 25 and adds 5, while 1.75 reads as 75 and takes 5 away. A whole
        // number changes nothing.
        const float fraction = carried - std::trunc(carried);
        const int x = TavikTrunc(std::fabs(fraction * 100.0f));
        if (x >= 1 && x <= 50) cw->localVelocity.x += 0.2f * static_cast<float>(x);
        else if (x >= 51 && x <= 99) cw->localVelocity.x += 0.2f * static_cast<float>(x - 100);
    }
    // The band's camera, unless the switch's id byte asks for none.
    const KwMotion* camera = band == 0   ? &TrickCameraI
                             : band == 1 ? (cw->modelKind == TavikKindMetal ? &TrickCameraIII : &TrickCameraII)
                                         : nullptr;
    if (camera && sw->work->id == 0)
        PlayerEventCameraStart(cw->playerNumber, 0.2f, 0x8000 - work->rotation[1], camera, TavikPos(work), 24);
    cw->motion.nextRow = 15;
    work->flags &= ~0x2500;
    cw->jumpHoldCounter = 0;
    TavikSound(work, cw->modelKind == TavikKindPink    ? 0x2014
                     : cw->modelKind == TavikKindMetal ? 0x2017
                     : cw->characterId == 0            ? 0x2001
                                                       : 0x2000);
    // The switch itself sets how long the control lock lasts.
    cw->controlLockTimer = sw->work->timer;
    return 1;
}

void TavikBoardStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const float moving = VecLength(cw->localVelocity);
    const int player = cw->playerNumber;
    const float drive = cw->driveAccel;
    if (!(cw->contactFlags & 0x203E) && moving > 2.0f) {
        // Spray off both board edges, more on the side the rider leans to.
        const KwVector v = PlayerVelocityOf(velocity)->velocity;
        const KwVector g = Gravity.direction;
        const bool stage52 = TavikStage() == 52;
        // Part of the rider's velocity less a share of gravity throws the powder along and upward.
        const KwVector w = VecSub(VecScale(v, stage52 ? 0.8f : 0.7f), VecScale(g, stage52 ? 0.34f : 0.4f));
        const KwVector* bp = cw->bodyPoints;
        KwVector p = VecAdd(VecAdd(VecSub(bp[3], VecScale(VecUnit(v), 4.0f)), VecScale(g, 0.5f)), VecScale(bp[15], 2.0f));
        // A random point on the line from one body point toward the other spreads the spray, up to
        // 1.3 times their distance.
        p = VecAdd(p, VecScale(VecSub(bp[2], bp[3]), 1.3f * (GameRand() / 32768.0f)));
        // At speed 6 and drive 0.4 this side gets 5 and the other 1. At drive 1 the other count is
        // negative and its side makes none.
        if (const int c1 = TavikTrunc(0.5f * moving + 5.0f * drive); c1 > 0) PowderCreate(c1, &p, &w, player);
        // Going back 4 from an offset of 2 puts the second spray the same distance out on the
        // other side.
        p = VecSub(p, VecScale(bp[15], 4.0f));
        if (const int c2 = TavikTrunc(0.5f * moving - 5.0f * drive); c2 > 0) PowderCreate(c2, &p, &w, player);
        const int stage = TavikStage();
        if ((stage == 13 || stage == 52) && std::fabs(5.0f * drive) > 2.0f) {
            const float at[3] = {work->position.x, work->position.y, work->position.z};
            SeRequestAtTimed(2, at, work, 1, 80, 2);
            SeSetPan(work, 2, std::clamp(TavikTrunc(50.0f * drive), -127, 127));
        }
    }
    PlayerMotionState& m = cw->motion;
    int row = m.currentRow;
    // Rows 121 and 122 are the upright negative and positive lean, 123 and 124 the crouched pair.
    // Another row or play state is left alone.
    if (row < 121 || row > 124 || m.playState != 13) return;
    const bool crouched = work->mode == 77;
    if (crouched && row <= 122) row += 2;
    if (!crouched && row >= 123) row -= 2;
    const auto setRow = [&](int r) {
        m.currentRow = static_cast<std::int16_t>(r);
        m.requestedRow = static_cast<std::uint16_t>(r);
    };
    setRow(row);
    const bool free = !(work->flags & PlayerStatusNoControl) && PlayerGetStickInput(work, cw, nullptr) &&
                      ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
    if (!free || drive == 0.0f) {
        // Without steering the pose eases back to frame 0 but keeps its side.
        m.frame = std::max(0.0f, m.frame - 1.0f);
        return;
    }
    const int negativeRow = crouched ? 123 : 121;
    const bool onNegative = row == negativeRow;
    const bool wantsNegative = drive < 0.0f;
    // Drive 0.5 aims at frame 10 and drive 1 at frame 16, so steering starts from at least frame
    // 4.
    float target = 4.0f + 12.0f * std::fabs(drive);
    if (onNegative != wantsNegative) {
        if (m.frame != 0.0f) {
            target = 0.0f;
        } else {
            // Unlike the grind's swap the target is kept here, so the new side starts to lean on
            // this same update.
            setRow(wantsNegative ? negativeRow : negativeRow + 1);
        }
    }
    const float step = std::fabs(drive) > 0.5f ? std::fabs(drive) : 0.5f;
    if (m.frame < target) {
        m.frame = target - m.frame > 1.0f ? m.frame + step : target;
    } else if (m.frame > target) {
        // Going back to 0 is quicker, and the floor makes it land exactly there, which the side
        // change above waits for.
        if (target == 0.0f) m.frame = std::max(0.0f, m.frame - 2.0f);
        else m.frame = m.frame - target > 1.0f ? m.frame - step : target;
    }
}
