// Event, boss and recovery camera modes: MOTION, BOSSINIT, BOSSPOINT, TN, GAKUGAKU
// and the jitter check.
#include "src/Camera/CameraCollision.h"
#include "src/Camera/CameraInternal.h"
#include "src/c_colli/Collision.h"

#include <cstring>

// Drives the camera through scripted moments: recorded motions, a sweep around a point, views that
// hold a player and a boss point or two points together, and a way out of a trembling view. A
// start or push function copies the caller's record into the work storage of a mode entry; the
// mode function then reads it each update and writes the wished view into CameraWorking. Motions
// use entry 13, while the pushed modes go on top of the stack. Records keep pointers to points
// that are read again at each update, so those points must outlive the mode.
BossPointWork* CameraBossPointWork[CameraBlockCount] = {};

namespace {

struct CamMotionWork {
    float frame;
    // Copied at the start and refreshed only under flag 0x10, so a motion can stay where it began
    // or travel with a moving origin.
    KwVector origin;
    CameraMotionRecord record;
    CameraView saved;
};

struct CamBossInitWork {
    // Grows by the record's speed at each update; the phases change at 60, 240 and 360 in this
    // unit.
    float time;
    std::int32_t phase;
    std::int32_t player;
    BossInitRecord record;
};

// These structs are laid over the raw work bytes of an entry, so a larger one would overwrite
// whatever follows; adding too many fields stops the build here.
static_assert(sizeof(CamMotionWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamBossInitWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(BossPointWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(TnRecord) <= sizeof(CameraEntry::work));

CamMotionWork* CamEventMotion[CameraBlockCount] = {};
KwVector CamEventJitterRing[CameraBlockCount][10];
std::int32_t CamEventJitterSamples[CameraBlockCount] = {};

bool CamEventValid(int player) { return player >= 0 && player < CameraBlockCount; }

// Drops an INIT mode from the top so that the mode pushed next does not sit above it. An INIT
// deeper in the stack is left alone.
void CamEventReleaseInit(int player) {
    CameraBlock& b = CameraBlocks[player];
    if (b.modes[b.top].mode == CamInit) CameraReleaseMode(player, b.top);
}

KwVector CamEventTurnY(const KwVector& v, std::int32_t angle) { return CamRotateZXY(v, 0, angle, 0); }

} // namespace

// ---- MOTION ------------------------------------------------------------------------------

void CameraStartMotion(int player, const CameraMotionRecord& record) {
    if (!CamEventValid(player)) return;
    CameraEntry* e = CameraSetMode(player, 13, CamMotion);
    if (!e) return;
    CameraSetAdjust(player, 13, (record.flags & 4u) ? AdjRelative1 : AdjNone);
    CamMotionWork* mw = CameraWorkView<CamMotionWork>(e);
    CamEventMotion[player] = mw;
    mw->frame = 0.0f;
    // Must be taken before the motion writes anything, because a motion without flag 8 ends by
    // jumping back to this view.
    mw->saved = CameraBlocks[player].view;
    // The origin may be null; the motion then plays at its evaluated positions, with no shift and
    // no turn by yaw.
    if (record.origin) mw->origin = *record.origin;
    mw->record = record;
    CameraMotionFlag = 1;
}

void CameraEndMotion(int player) {
    if (!CamEventValid(player)) return;
    CameraBlock& b = CameraBlocks[player];
    // With another entry on top there is nothing to release here, so only the flag and the jitter
    // delay are reset.
    if (b.top != 13) {
        CameraMotionFlag = 0;
        CameraJitterCountdown[CameraCurrentScreen] = 60;
        return;
    }
    // Taken by value because the flags and the saved view are still needed after CameraReleaseMode
    // has given up the entry.
    const CamMotionWork mw = *CameraWorkView<CamMotionWork>(&b.modes[13]);
    if ((mw.record.flags & 0x20u) && mw.record.endCallback) mw.record.endCallback();
    CameraReleaseMode(player, 13);
    if (mw.record.flags & 8u) {
        CameraSetAdjust(player, b.top, AdjRelative1);
    } else {
        CameraSetAdjust(player, b.top, AdjNone);
        CameraWorking.pos = mw.saved.pos;
        CameraWorking.target = mw.saved.target;
    }
    CamEventMotion[player] = nullptr;
    CameraMotionFlag = 0;
    CameraJitterCountdown[CameraCurrentScreen] = 60;
}

const KwMotion* CameraMotionPlaying(int player) {
    if (!CamEventValid(player) || CameraBlocks[player].modes[13].mode != CamMotion) return nullptr;
    return CameraWorkView<CamMotionWork>(&CameraBlocks[player].modes[13])->record.motion;
}

void CameraModeMotion(CameraBlock*, CameraEntry* entry) {
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    CamMotionWork* mw = CameraWorkView<CamMotionWork>(entry);
    const CameraMotionRecord& r = mw->record;
    if ((r.flags & 0x10u) && r.origin) mw->origin = *r.origin;
    mw->frame += r.speed;
    const float last = static_cast<float>(CameraMotionFrameCount(r.motion) - 1);
    bool ended = false;
    // The test looks one step ahead: with last at 99 and speed 2, reaching frame 98 already
    // triggers it. Flag 1 then holds the last frame and wins over flag 2, which starts again at 0;
    // with neither, the motion ends.
    if (mw->frame + r.speed > last) {
        if (r.flags & 1u) mw->frame = last;
        else if (r.flags & 2u) mw->frame = 0.0f;
        else ended = true;
    }
    CameraWork& cw = CameraWorking;
    cw.calc = cw.collide = cw.manualAllowed = 0;
    CameraMotionEvaluate(r.motion, mw->frame, &cw.pos, &cw.dir, &cw.ang[2]);
    if (r.origin) {
        cw.pos = VecAdd(cw.pos, mw->origin);
        cw.target = VecAdd(cw.pos, cw.dir);
        // With flag 0x40 the whole motion turns about the origin, target included. Otherwise the
        // camera swings around its target, which stays in place.
        const KwVector pivot = (r.flags & 0x40u) ? mw->origin : cw.target;
        const std::int32_t yaw = static_cast<std::int32_t>(r.yaw);
        cw.pos = VecAdd(pivot, CamEventTurnY(VecSub(cw.pos, pivot), yaw));
        if (r.flags & 0x40u) cw.target = VecAdd(pivot, CamEventTurnY(VecSub(cw.target, pivot), yaw));
    }
    // Comes last because ending may put the saved view into CameraWorking, and that must win over
    // the frame just evaluated.
    if (ended) CameraEndMotion(CamScreen());
}

// ---- BOSSINIT ----------------------------------------------------------------------------

int CameraPushBossInit(int player, const BossInitRecord& record) {
    if (!CamEventValid(player)) return 0;
    CamEventReleaseInit(player);
    CameraEntry* e = CameraPushMode(player, CamBossInit);
    if (!e) return 0;
    CameraSetAdjust(player, CameraBlocks[player].top, AdjNone);
    CamBossInitWork* w = CameraWorkView<CamBossInitWork>(e);
    w->time = 0.0f;
    w->phase = 0;
    w->player = player;
    w->record = record;
    return 1;
}

void CameraModeBossInit(CameraBlock*, CameraEntry* entry) {
    CamBossInitWork* w = CameraWorkView<CamBossInitWork>(entry);
    const BossInitRecord& r = w->record;
    if (w->phase == 0) w->phase = 1;
    w->time += r.speed;
    if (w->time > 360.0f) w->phase = 4;
    else if (w->time > 240.0f) w->phase = 3;
    else if (w->time > 60.0f) w->phase = 2;
    float distance = r.endDistance;
    std::int32_t angle = r.yaw;
    if (w->phase == 1) {
        // With distances 200 and 80, time 15 gives 120 * 0.75 + 80 = 170. At 60 it arrives at
        // endDistance, so the sweep begins without a jump.
        distance = (r.startDistance - r.endDistance) * (1.0f - w->time / 60.0f) + r.endDistance;
    } else if (w->phase == 2) {
        // At time 150 the fraction is 90 / 180 = 0.5, so half the sweep has been added to yaw.
        angle = r.yaw + static_cast<std::int32_t>(static_cast<float>(r.sweep) * ((w->time - 60.0f) / 180.0f));
    } else if (w->phase == 3) {
        angle = r.yaw + r.sweep;
    }
    CameraWork& cw = CameraWorking;
    const KwVector point = r.point ? *r.point : KwVector{0.0f, 0.0f, 0.0f};
    cw.pos = VecAdd(point, CamEventTurnY({distance, 0.0f, 0.0f}, angle));
    cw.target = point;
    cw.calc = cw.collide = cw.manualAllowed = 0;
    cw.ang[2] = 0;
    if (w->phase == 4) CameraPopMode(CamScreen());
}

// ---- BOSSPOINT ---------------------------------------------------------------------------

int CameraPushBossPoint(int player, const BossPointRecord& record) {
    if (!CamEventValid(player)) return 0;
    CamEventReleaseInit(player);
    CameraEntry* e = CameraPushMode(player, CamBossPoint);
    if (!e) return 0;
    CameraSetAdjust(player, CameraBlocks[player].top, record.adjust);
    BossPointWork* w = CameraWorkView<BossPointWork>(e);
    w->record = record;
    w->screen = CameraCurrentScreen;
    // Goals start at the current values, whatever the caller put there, so nothing drifts until
    // CameraSetBossPointGoals changes them.
    w->record.heightGoal = record.height;
    w->record.distanceGoal = record.distance;
    w->record.approachGoal = record.approach;
    w->record.framing = 30;
    w->bossToPlayer = {0.0f, 0.0f, 0.0f};
    CameraBossPointWork[player] = w;
    return 1;
}

void CameraSetBossPointGoals(int player, float heightGoal, float distanceGoal, float approachGoal) {
    if (!CamEventValid(player) || !CameraBossPointWork[player]) return;
    BossPointRecord& r = CameraBossPointWork[player]->record;
    r.heightGoal = heightGoal;
    r.distanceGoal = distanceGoal;
    r.approachGoal = approachGoal;
}

// Puts the camera behind the player on the line from the boss point, so both lie ahead of it, and
// slides the target between them.
void CameraModeBossPoint(CameraBlock* block, CameraEntry* entry) {
    BossPointWork* w = CameraWorkView<BossPointWork>(entry);
    BossPointRecord& r = w->record;
    const int followed = w->screen >= 0 && w->screen < CameraBlockCount ? w->screen : 0;
    KwVector p;
    const TaskWork* pw = CamPlayer(followed);
    if (!pw || !r.point) return;
    p = CamToKw(pw->position);
    const KwVector bpt = *r.point;
    // Covers a tenth of the remaining way per update: from 100 toward 200 it goes to 110, then
    // 119.
    r.height += (r.heightGoal - r.height) * 0.1f;
    r.distance += (r.distanceGoal - r.distance) * 0.1f;
    r.approach += (r.approachGoal - r.approach) * 0.1f;
    KwVector away = VecSub(p, bpt);
    // A player exactly on the point gives no direction, so +x is taken before the vector is made a
    // unit.
    if (VecLengthSq(away) == 0.0f) away.x = 0.01f;
    KwVector c = VecAdd(p, VecScale(VecUnit(away), r.distance));
    if (!r.trackPlayer) c.y += r.height;
    KwVector t;
    if (VecLength(VecSub(p, bpt)) >= 10.0f) {
        // With framing 30 and approach 0.4, k is 0.6 and the target lies 60 percent of the way
        // from the boss point to the player. At framing 0 it is the player, lifted by raise.
        const float k = 1.0f - static_cast<float>(r.framing) * r.approach / 30.0f;
        t = VecAdd(bpt, VecScale(VecSub(p, bpt), k));
        t.y += (1.0f - static_cast<float>(r.framing) / 30.0f) * r.raise;
        w->bossToPlayer = VecSub(bpt, p);
    } else {
        // Within 10 units the direction to the point swings too easily, so the last offset
        // measured farther out is used.
        t = VecAdd(p, w->bossToPlayer);
    }
    // One step per update spreads a change of trackPlayer over 30 updates.
    if (r.trackPlayer == 0) {
        if (r.framing < 30) ++r.framing;
    } else if (r.framing > 0) {
        --r.framing;
    }
    // One unit ahead along the player's facing (its yaw turns +x toward -z).
    const std::int64_t yaw = pw->rotation[1];
    const KwVector front{p.x + CamCos(yaw), p.y, p.z - CamSin(yaw)};
    CameraCast cast{};
    cast.start = {front.x, front.y + 10.0f, front.z};
    cast.end = {front.x, front.y - 10.0f, front.z};
    cast.ignoreMask = 0;
    if (CameraCastNearest(&cast)) {
        const float floor = cast.result.y + PlayerHeight(followed);
        // The ray runs 20 units down just ahead of the player; the camera stays at least the
        // player's height above the land it finds.
        if (c.y < floor) c.y = floor;
    }
    CameraWork& cw = CameraWorking;
    // Frames 0 to 10 take the target at once; later ones move a fifth of the way.
    cw.target = entry->frames < 11 ? t : VecLerp(block->view.target, t, 0.2f);
    cw.pos = c;
    cw.calc = 0;
    cw.ang[2] = 0;
    cw.collide = r.collide;
    cw.manualAllowed = r.manualAllowed;
}

// ---- TN ----------------------------------------------------------------------------------

int CameraPushTN(const TnRecord& record) {
    CameraEntry* e = CameraPushMode(0, CamTn);
    if (!e) return 0;
    CameraSetAdjust(0, CameraBlocks[0].top, record.adjust);
    *CameraWorkView<TnRecord>(e) = record;
    return 1;
}

void CameraModeTn(CameraBlock* block, CameraEntry* entry) {
    const TnRecord* r = CameraWorkView<TnRecord>(entry);
    if (!r->pointA || !r->pointB) return;
    const KwVector a = *r->pointA, b = *r->pointB;
    CameraWork& cw = CameraWorking;
    cw.target = VecLerp(a, b, r->t);
    KwVector o = VecUnit(VecSub(block->view.pos, block->view.target));
    // Forcing y to 0.5 before the second unit step keeps the camera above the target while it
    // stays on its present side.
    o.y = 0.5f;
    o = VecUnit(o);
    const KwVector wish = VecAdd(cw.target, VecScale(o, VecLength(VecSub(a, b))));
    cw.pos = VecLerp(block->view.pos, wish, 0.2f);
    cw.ang[2] = 0;
    cw.calc = 0;
    cw.collide = 1;
    cw.manualAllowed = 0;
}

// ---- jitter ------------------------------------------------------------------------------

int CameraJitterCheck(int player) {
    if (!CamEventValid(player)) return 0;
    // Runs only with no motion playing and gravity pointing almost straight down.
    if (CameraMotionFlag || Gravity.direction.y > -0.999f) return 0;
    if (CameraJitterCountdown[player] > 0) {
        --CameraJitterCountdown[player];
        return 0;
    }
    if (CamPlayerAction(player) == 69) {
        CameraJitterCountdown[player] = 180;
        return 0;
    }
    // The newest position takes the oldest slot, which the loop below skips, so it is compared
    // with the nine others.
    const int slot = CamEventJitterSamples[player] % 10;
    const KwVector v = CameraBlocks[player].view.pos;
    CamEventJitterRing[player][slot] = v;
    ++CamEventJitterSamples[player];
    // The sample is stored before this test, so the ring is up to date when the player stops.
    if (!CameraBlocks[player].playerStill) return 0;
    KwVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 10; ++i) {
        if (i == slot) continue;
        const KwVector& r = CamEventJitterRing[player][i];
        lo = {std::fmin(lo.x, r.x), std::fmin(lo.y, r.y), std::fmin(lo.z, r.z)};
        hi = {std::fmax(hi.x, r.x), std::fmax(hi.y, r.y), std::fmax(hi.z, r.z)};
    }
    // Lying inside the box on all three axes means the camera goes back and forth. If the other x
    // values span 1 to 3, a new 2 is inside but 3.5 is not, as with a steady drift.
    return (v.x >= lo.x && v.x <= hi.x && v.y >= lo.y && v.y <= hi.y && v.z >= lo.z && v.z <= hi.z) ? 1 : 0;
}

// On its first update it sweeps from above the player toward the camera and may move the view to
// the swept result. Later updates only wait for a reason to leave.
void CameraModeGakugaku(CameraBlock* block, CameraEntry* entry) {
    const int p = CamScreen();
    if (entry->frames == 0) {
        KwVector pos;
        if (CamPlayerPos(p, &pos)) {
            CameraCast cast{};
            cast.start = {pos.x, pos.y + 10.0f, pos.z};
            cast.end = block->view.pos;
            cast.radius = 1.0f;
            cast.ignoreMask = 0;
            if (CameraSweepAll(&cast)) {
                const KwVector seg = VecSub(cast.end, cast.start);
                const float l = VecLength(seg) * VecLength(cast.passNormals[0]);
                const float c = l > 0.0f ? VecDot(seg, cast.passNormals[0]) / l : 1.0f;
                // 16384 is a quarter turn, so only a first contact normal leaning along the sweep
                // is accepted. The clamp keeps rounding from pushing acos out of its domain, which
                // would give NaN.
                if (CamAngleOf(std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)))) < 16384) {
                    block->view.pos = cast.result;
                    CameraWorking.pos = cast.result;
                }
            }
        }
    }
    if (!CameraJitterCheck(p)) CameraReleaseMode(p, block->top);
    if (!CamTriggerAbove30(p)) {
        CameraReleaseMode(p, block->top);
        if (CameraMotionFlag) CameraReleaseMode(p, block->top);
    }
}
