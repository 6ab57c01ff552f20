/*
 * Runs a small flying robot that waits at its home, speaks the stage's text when a player touches
 * it, drops when hit, and chats while a player carries it. MessengerExec does the work of a frame
 * in a fixed order: mode switch, carried talk, timers, steering, force fields, then the physics
 * move. The MessengerWork record holds its home, target, counters and message window, and the
 * task's velocity work holds its motion. The display reports back through the drawn flag, which
 * the exec uses to judge whether the robot has been left behind. ObjectMessenger builds a placed
 * one and MessengerCreate one made during play; both go through MessengerBuild.
 */
#include "src/OBJECT/StageMessenger.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char MessengerSource[] = "..\\..\\src\\OBJECT\\o_messenger.c";

// The usual round is idle, greet, rise, speak, fly, idle. A hit from an enemy while idle, or any
// hit while flying or speaking, leads through one of the two hit modes to down, and from there to
// fly. One made during play starts at rise.
enum MessengerMode : std::uint8_t {
    MsgerIdle = 0,
    MsgerFly = 1,
    MsgerHitFlying = 2,
    MsgerHitByEnemy = 3,
    MsgerDown = 4,
    MsgerGreet = 5,
    MsgerRise = 6,
    MsgerSpeak = 7,
};

// Two cylinders in the players' touch list, and the sphere its child offers the enemies.
const CollisionShape MessengerShapes[2] = {
    {0, ColliFormCylinder, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 10.0f, 6.0f, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0.0f, 4.5f, 0.0f}, 3.0f, 6.0f, 0, 0, 0, 0, 0},
};
const CollisionShape MessengerChildShape = {0, ColliFormSphere, 0x77, 0, 0, {0.0f, 4.5f, 0.0f}, 5.0f, 0, 0, 0, 0, 0, 0};

// The light streaks of its four propeller tips: thin, fading, every second frame.
const ComObjTrailStyle MessengerTrailStyle = {8, 0.3f, 0.03f, 0x3E8080FFu, 0x08FF8080u, nullptr, 0};

// The robot's own models: a body, a head and its lamp, whose colour the
// display sets from the fade and the blink.
GcColourModel MessengerBody, MessengerHead, MessengerLamp;
bool MessengerModelsBuilt = false;

// The models are shared by all messengers and built at the first draw or shade.
void MessengerModelsBuild() {
    if (MessengerModelsBuilt) return;
    MessengerBody.Box(-2.5f, 1.0f, -2.0f, 2.5f, 5.0f, 2.0f, 0xE0E0F0FFu);
    MessengerHead.Box(-1.5f, 5.0f, -1.5f, 1.5f, 7.5f, 1.5f, 0x4060C0FFu);
    MessengerLamp.Box(-0.5f, 7.5f, -0.5f, 0.5f, 8.5f, 0.5f, 0x404040FFu);
    MessengerModelsBuilt = true;
}

// How far its cast outline reaches (the light's range).
constexpr float MessengerShadeReach = 20.0f;

float MessengerRand() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector MessengerPos(const TaskWork* tw) { return {tw->position.x, tw->position.y, tw->position.z}; }

// Views the velocity work as a vector without a null test; MessengerExec and MessengerBuild check
// the pointer first.
KwVector& MessengerVelocity(Task* task) { return *reinterpret_cast<KwVector*>(task->velocityWork); }

// Null before MessengerBuild has run and after MessengerDestruct, so callers test it.
MessengerWork* MessengerRecord(Task* task) { return static_cast<MessengerWork*>(task->userData.pointer); }

void MessengerFlyHome(MessengerWork* m) {
    // A placed one heads for a point 15 above its home, one made during play for a point 300 up.
    m->target = {m->home.x, m->home.y + (m->made ? 300.0f : 15.0f), m->home.z};
}

// A hit can come from three places: the flag on its own shapes, the flag on the child's sphere, or
// a kind 1 hit task on the child.
bool MessengerHit(Task* task, const MessengerWork* m) {
    const CollisionRecord* own = task->work->collision;
    const CollisionRecord* child = m->child && m->child->work ? m->child->work->collision : nullptr;
    return (own && (own->flags & 4)) || (child && (child->flags & 4)) || (m->child && ColliGetKind1HitTask(m->child));
}

// Clears the two flags MessengerHit looks at; the child's hit task is not touched.
void MessengerClearHits(Task* task, MessengerWork* m) {
    if (CollisionRecord* own = task->work->collision) own->flags &= ~4u;
    if (m->child && m->child->work && m->child->work->collision) m->child->work->collision->flags &= ~4u;
}

// The player whose body touched it this frame, or -1.
int MessengerToucher(Task* task) {
    Task* player = ColliGetPlayerHitTask(task);
    for (int p = 0; p < 2 && player; ++p)
        if (PlayerTasks[p] == player) return p;
    return -1;
}

void MessengerFaceNearest(TaskWork* tw) {
    const TaskWork* nearest = nullptr;
    float best = 0.0f;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const float dx = pw->position.x - tw->position.x, dz = pw->position.z - tw->position.z;
        const float d = dx * dx + dz * dz;
        // Compares squared distances on the ground plane, so height does not matter.
        if (!nearest || d < best) nearest = pw, best = d;
    }
    if (!nearest) return;
    const auto target = static_cast<std::int32_t>(
        std::atan2(nearest->position.x - tw->position.x, nearest->position.z - tw->position.z) * 10430.38f);
    // The 16-bit cast picks the shorter way round. Target 0x7000 from yaw -0x7000 differs by
    // 0xE000, which becomes -0x2000, so it turns across the back instead of through the front. The
    // turn is at most 0x400, about 5.6 degrees, a frame.
    const int diff = static_cast<std::int16_t>(target - tw->rotation[1]);
    tw->rotation[1] += std::clamp(diff, -0x400, 0x400);
}

// The direction `from` turned toward `to` by at most `limit` (both unit length).
KwVector MessengerTurnToward(const KwVector& from, const KwVector& to, float limit) {
    // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
    const float dot = std::clamp(from.x * to.x + from.y * to.y + from.z * to.z, -1.0f, 1.0f);
    const float angle = std::acos(dot);
    if (angle <= limit) return to;
    // Along the great circle from `from` toward `to`; straight back has no
    // circle, so it turns about the vertical.
    KwVector side = {to.x - from.x * dot, to.y - from.y * dot, to.z - from.z * dot};
    float length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    if (length < 1e-5f) {
        // Any level vector square to the heading will do. If the heading is vertical there is
        // none, and it takes the new direction at once.
        side = {from.z, 0.0f, -from.x};
        length = std::sqrt(side.x * side.x + side.z * side.z);
        if (length < 1e-5f) return to;
    }
    // Side has the length of the angle's sine, so dividing by it makes side a unit vector and the
    // result keeps unit length.
    const float c = std::cos(limit), sn = std::sin(limit) / length;
    return {from.x * c + side.x * sn, from.y * c + side.y * sn, from.z * c + side.z * sn};
}

// 157.5 degrees, so the limit shows just when it has to reverse almost completely.
constexpr float MessengerTurnLimit = 0x7000 * (6.2831853f / 65536.0f);

// Steers toward the target at the current speed while flying, turning at
// most 0x7000 a frame; hops of speed when it does not close in.
void MessengerSteer(Task* task, MessengerWork* m) {
    TaskWork* tw = task->work;
    KwVector& v = MessengerVelocity(task);
    const KwVector to = {m->target.x - tw->position.x, m->target.y - tw->position.y, m->target.z - tw->position.z};
    const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // The part of the velocity that points at the target; negative when it is moving away.
    const float closing = distance > 0.0001f ? (v.x * to.x + v.y * to.y + v.z * to.z) / distance : 0.0f;
    if (m->hop) {
        m->speed += 0.003f;
        --m->hop;
    } else if (closing < 0.1f && MessengerRand() < 0.1f) {
        // A hop lasts 6 to 13 frames and adds 0.003 to the speed in each.
        m->hop = static_cast<std::uint8_t>(6 + GameRand() % 8);
    }
    // At least enough speed to arrive, never more than a unit a frame.
    const float speed = std::clamp(std::max(m->speed, distance * 0.05f), 0.0f, 1.0f);
    if (distance > 0.0001f) {
        const KwVector want = {to.x / distance, to.y / distance, to.z / distance};
        const float now = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // From rest there is no heading to turn from, so it sets off straight at the target.
        const KwVector heading = now > 0.0001f ? KwVector{v.x / now, v.y / now, v.z / now} : want;
        const KwVector d = MessengerTurnToward(heading, want, MessengerTurnLimit);
        v = {d.x * speed, d.y * speed, d.z * speed};
    }
    m->speed *= 0.96f;
    // In nearly vertical flight the level part is too small to give a steady yaw, so the old one
    // is kept.
    if (v.x * v.x + v.z * v.z > 0.0001f)
        tw->rotation[1] = static_cast<std::int32_t>(std::atan2(v.x, v.z) * 10430.38f);
}

// Picks the players for whom MessengerHoverPick uses the wider and higher hover points.
bool MessengerWalker(int player) {
    const CharacterWork* cw = player >= 0 && player < 2 ? PlayerCharacterWorks[player] : nullptr;
    return cw && (cw->characterId == 6 || cw->characterId == 7);
}

// Following player p: a new hover point when it is far from or close to the
// last one or every 200th frame; otherwise it drifts along with the player,
// never more than 110 from where the player is heading.
void MessengerFollow(Task* task, MessengerWork* m, int p) {
    KwVector predicted;
    // Without enough history there is no prediction, and the old target stands.
    if (!MessengerPredict(p, &predicted)) return;
    TaskWork* tw = task->work;
    KwVector& v = MessengerVelocity(task);
    const float hx = m->hover.x - tw->position.x, hy = m->hover.y - tw->position.y, hz = m->hover.z - tw->position.z;
    const float toHover = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The frame counter moves just when both distance tests fail, and a new pick resets it. It
    // therefore counts frames spent between 8 and 28 units from the hover point.
    if (toHover > 28.0f || toHover < 8.0f || ++m->hoverFrames % 200 == 0) {
        MessengerHoverPick(m, p);
    } else {
        KwVector now{}, before{};
        PlayerGetHistory(p, 0, &now, nullptr);
        PlayerGetHistory(p, 1, &before, nullptr);
        const KwVector motion = {now.x - before.x, now.y - before.y, now.z - before.z};
        // Moving fast: more than two units a frame.
        const bool fast = motion.x * motion.x + motion.y * motion.y + motion.z * motion.z > 4.0f;
        // Near the point beside a fast player the velocity is cut by about 6 percent a frame
        // instead of 1.
        const float damp = toHover < 18.0f && fast ? 0.99f * 0.95f : 0.99f;
        v = {v.x * damp, v.y * damp, v.z * damp};
        // The position is moved directly by 87 percent of the player's step, on top of its own
        // velocity, so it keeps up without having to steer for it.
        tw->position.x += motion.x * 0.87f;
        tw->position.y += motion.y * 0.87f;
        tw->position.z += motion.z * 0.87f;
    }
    const KwVector off = {tw->position.x - predicted.x, tw->position.y - predicted.y, tw->position.z - predicted.z};
    const float far = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
    if (far > 110.0f) {
        // Pulls it back along the line to the predicted point: 220 away gives 0.5 and leaves it at
        // 110.
        const float k = 110.0f / far;
        tw->position = {predicted.x + off.x * k, predicted.y + off.y * k, predicted.z + off.z * k};
    }
    m->target = m->hover;
}

// Now and then a sparkle while it flies quickly.
void MessengerSparkle(Task* task) {
    const TaskWork* tw = task->work;
    const KwVector& v = MessengerVelocity(task);
    // Needs a speed above 0.4 and a scale.y below 1. MessengerCreate sets scale.y to 1, so those
    // messengers leave no sparkles.
    if (MessengerRand() >= 0.3f || v.x * v.x + v.y * v.y + v.z * v.z <= 0.16f || tw->scale.y >= 1.0f) return;
    const KwVector at = {tw->position.x, tw->position.y + 1.5f + 6.0f * MessengerRand(), tw->position.z};
    const KwVector drift = {(MessengerRand() - 0.5f) * 0.1f, (MessengerRand() - 0.5f) * 0.1f,
                            (MessengerRand() - 0.5f) * 0.1f};
    Particle* p = SparklePtclCreate(&at, &drift, 0.2f + 0.2f * MessengerRand());
    if (!p) return;
    std::uint32_t colour = 0xFF000000u;
    // Each channel is either 0xFF or 0xE0, which keeps the tint close to white.
    for (int shift : {16, 8, 0}) colour |= (MessengerRand() < 0.5f ? 0xFFu : 0xE0u) << shift;
    p->colour = colour;
}

// The callers return straight after this and do not touch the record again.
void MessengerEnd(Task* task) {
    if (task->setStatus) ObjectDeletePermanent(task);
    else TaskFree(task);
}

void MessengerSpeakStageText(Task* task, MessengerWork* m) {
    // The text number is the size of scale.x, where MessengerCreate stores its b. With no text for
    // it, the fallback is shown with language 0.
    const int n = static_cast<int>(std::fabs(task->work->scale.x));
    const char* text = MsgerStageText(n);
    const bool missing = !text || !*text;
    EfMsgWnd0CreateEx(1, missing ? MsgerMissingText : text, 600, missing ? 0 : TextLanguage, &m->window, 0);
}

// The talk of a carried messenger (step of the carrying player p).
void MessengerCarriedTalk(Task* task, MessengerWork* m, int p) {
    TaskWork* tw = task->work;
    if (const TaskWork* pw = PlayerTaskWorks[p]) tw->rotation[1] = pw->rotation[1];
    bool talked = false;
    // Carried is 0 just in the first frame in a player's hands, which gets its own remark.
    if (m->carried == 0) {
        MsgerSayRandom(8, &m->window);
        m->bounce += 9.0f;
        talked = true;
    } else {
        const std::int32_t request = MsgerEvent[p];
        if (request == 1) {
            MsgerSayRandom(78, &m->window);
        } else if (request == 2) {
            const int remark = MessengerGoalRemark(static_cast<std::int16_t>(StageNumber));
            if (remark >= 0) MsgerSay(remark, &m->window);
        } else if (request == 3) {
            MsgerSayRandom(82, &m->window);
        } else if (!EfMsgWndCurrent && m->quiet > 150 && MessengerRand() < 0.03f) {
            ++m->idleTalk;
            // The remarks go round in fours: base 12 twice, then 16, then 110, after which the
            // count starts again.
            const int base = m->idleTalk <= 2 ? 12 : m->idleTalk == 3 ? 16 : 110;
            if (m->idleTalk > 3) m->idleTalk = 0;
            MsgerSayRandom(base, &m->window);
            m->bounce += 9.0f;
        }
        // Answering a request counts as talk and resets the mode below; small talk does not. The
        // request is cleared so it is answered once.
        talked = request != 0;
        MsgerEvent[p] = 0;
    }
    if (talked) {
        // Stops whatever mode it was in. The 120 frames also hold off touches, and passing 110 on
        // the way triggers the remark in MessengerExec if it has been let go by then.
        m->stateTimer = 120;
        tw->mode = MsgerIdle;
    }
    m->carried = std::min(1000, m->carried + 1);
}

void MessengerExec(Task* task) {
    TaskWork* tw = task->work;
    MessengerWork* m = MessengerRecord(task);
    if (!tw || !m || !task->velocityWork) return;
    // One made during play has no range test and goes through MessengerEnd or with its parent.
    if (!m->made && ObjectRangeCheckDefault(task)) return;
    KwVector& v = MessengerVelocity(task);
    m->quiet = EfMsgWndCurrent ? 0 : std::min(600, m->quiet + 1);

    // Far from home for long, it gives up: turns, rises and goes.
    const float hx = tw->position.x - m->home.x, hy = tw->position.y - m->home.y, hz = tw->position.z - m->home.z;
    const float fromHome = std::sqrt(hx * hx + hy * hy + hz * hz);
    const int carrier = ComObjHeldByPlayer(task);
    // Counts toward leaving. Not drawn since the last call, it gains 3 a frame when more than 400
    // from home and 0 resets it otherwise. Drawn, it gains 2 a frame beyond 100, and nearer home 1
    // a frame while in the fly mode. Being carried stops the distance rules. Out of sight and far
    // off, it takes about 1000 frames to reach 3000.
    if (!m->drawn) m->leave = fromHome > 400.0f && carrier < 0 ? m->leave + 3 : 0;
    else if (fromHome > 100.0f && carrier < 0) m->leave += 2;
    else m->leave = tw->mode == MsgerFly ? m->leave + 1 : 0;
    // Cleared here and set again by MessengerDisplay, so next time it tells whether a draw came in
    // between.
    m->drawn = false;
    if (m->leave > 3000) {
        // 0x444 is six degrees a frame.
        tw->rotation[1] += 0x444;
        tw->position.y += 5.0f;
    }
    if (m->leave > 6000) {
        SeRequest(0x800C, task, 0, 0);
        const KwVector at = MessengerPos(tw), still = {0, 0, 0};
        BombPtclCreate(&at, &still, 2.0f);
        MessengerEnd(task);
        return;
    }
    // Near home it never sinks below its home height (rising and speaking
    // lift it up to 10 above home, which a snap to home height would undo).
    if (tw->mode != MsgerIdle && hx * hx + hz * hz < 400.0f && hy < 0.0f) tw->position.y = m->home.y;

    bool flying = false;
    switch (tw->mode) {
    case MsgerIdle: {
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Once it has come to rest the streaks are emptied, so they do not hang in the air.
        if (speed < 0.2f && tw->scale.y < 1.0f)
            for (ComObjTrail* t : m->trails)
                if (t) t->fill = 0;
        // Tested ahead of the timer, so an enemy can knock it over even during the wait after
        // landing.
        if (m->child && ColliGetEnemyHitTask(m->child)) {
            tw->mode = MsgerHitByEnemy;
        } else if (m->stateTimer == 0) {
            // At home means within 20 units on the ground plane; farther out it flies back.
            if (hx * hx + hz * hz < 400.0f) {
                if (hy > 0.5f && speed < 0.2f) tw->position.y -= 0.01f;
                else if (hy < 0.0f) tw->position.y = m->home.y;
                const int toucher = MessengerToucher(task);
                // Holds back while any message window is current or its own is still open, so two
                // texts do not overlap.
                if (toucher >= 0 && !EfMsgWndCurrent && !m->window) {
                    tw->mode = MsgerGreet;
                    m->toucher = toucher;
                    SeRequest(0x800B, task, 0, 0);
                } else {
                    MessengerFaceNearest(tw);
                }
            } else {
                tw->mode = MsgerFly;
                MessengerFlyHome(m);
            }
        }
        m->fade = std::max(0.0f, m->fade - 0.05f);
        break;
    }
    case MsgerFly: {
        SeRequestTimed(0x8017, task, 0, 0, 30);
        m->fade = std::min(1.0f, m->fade + 0.1f);
        flying = true;
        const float dx = m->target.x - tw->position.x, dz = m->target.z - tw->position.z;
        // Arrival is judged on the ground plane, within about 3.9 units, plus being above home
        // height. The height of the target is not tested.
        if (dx * dx + dz * dz < 15.0f && tw->position.y > m->home.y) {
            if (m->made) {
                MessengerEnd(task);
                return;
            }
            tw->mode = MsgerIdle;
            // Below 110 on purpose of the count: the remark tied to 110 in the frame's later part
            // does not follow an ordinary landing.
            m->stateTimer = 108;
            v = {0, 0, 0};
        } else if (MessengerHit(task, m)) {
            tw->mode = MsgerHitFlying;
        }
        break;
    }
    // Both hit modes last a single frame: they set off the burst, the kick upward and the remark,
    // then hand over to down.
    case MsgerHitFlying:
    case MsgerHitByEnemy: {
        const KwVector at = MessengerPos(tw), still = {0, 0, 0};
        BombPtclCreate(&at, &still, 1.0f);
        SeRequest(0x800C, task, 0, 0);
        m->flashGoal = 1.0f;
        v = {0.0f, 0.8f, 0.0f};
        MsgerSayRandom(0, &m->window);
        // Has to read the mode before the next line overwrites it: 300 frames down after a hit in
        // flight, 200 after an enemy ran into it.
        m->stateTimer = tw->mode == MsgerHitFlying ? 300 : 200;
        tw->mode = MsgerDown;
        break;
    }
    case MsgerDown:
        tw->rotation[2] = 0x4000;  // on its side
        if (MessengerRand() < 0.08f) {
            const KwVector at = MessengerPos(tw), up = {0.0f, 0.05f, 0.0f};
            DustPtclPuff(&at, &up, 1.0f);
        }
        // The timer is lowered later in the frame, so it leaves at 1 and the count is 0 when the
        // fly mode begins.
        if (m->stateTimer <= 1) {
            tw->rotation[2] = 0;
            tw->mode = MsgerFly;
            MessengerFlyHome(m);
            MsgerSayRandom(4, &m->window);
        }
        break;
    case MsgerGreet:
        tw->rotation[2] = static_cast<std::int32_t>(tw->rotation[2] * 0.97f);
        m->fade = std::min(1.0f, m->fade + 0.1f);
        // The lamp gains 0.1 a frame, so from dark the greeting takes about 10 frames, longer if a
        // window is still open.
        if (m->fade >= 1.0f && !EfMsgWndCurrent) {
            tw->mode = MsgerRise;
            // Makes the rise mode take its target from the position it has when it begins.
            m->targetSet = false;
            v.y += 0.235f;
        }
        break;
    case MsgerRise:
        SeRequestTimed(0x8017, task, 0, 0, 30);
        flying = true;
        if (!m->targetSet) {
            m->target = {tw->position.x, tw->position.y + 5.0f, tw->position.z};
            m->targetSet = true;
        }
        // Close enough counts: within 3 of a target 5 above its start, it begins to speak.
        if (std::fabs(tw->position.y - m->target.y) < 3.0f && !EfMsgWndCurrent) {
            tw->mode = MsgerSpeak;
            m->talkTimer = 300;
            // An old hit flag would otherwise end the speech on its first frame.
            MessengerClearHits(task, m);
            MessengerSpeakStageText(task, m);
        }
        break;
    case MsgerSpeak:
        SeRequestTimed(0x8017, task, 0, 0, 30);
        flying = true;
        --m->talkTimer;
        if (MessengerHit(task, m)) {
            tw->mode = MsgerHitFlying;
        } else if (m->talkTimer <= 0 && !m->window) {
            tw->mode = MsgerFly;
            MessengerFlyHome(m);
        }
        break;
    default: break;
    }

    if (carrier < 0) {
        m->carried = 0;
        m->idleTalk = 0;
        // The timer passes 110 in idle ten frames after a talk in a player's hands. If it has been
        // released by then, it comments, with a different set of lines when it is a unit or more
        // from home.
        if (m->stateTimer == 110 && tw->mode == MsgerIdle && !TwoPlayerMode)
            MsgerSayRandom(fromHome >= 1.0f ? 24 : 20, &m->window);
    } else {
        MessengerCarriedTalk(task, m, carrier);
    }
    m->carrier = carrier;
    if (m->stateTimer > 0) {
        // Hits are wiped while the timer runs, so flags set during the fall do not count once it
        // flies again.
        MessengerClearHits(task, m);
        --m->stateTimer;
    }
    // The flash closes half the gap to its goal each frame while the goal itself fades by 1
    // percent, giving a quick rise and a slow fall.
    m->flash += (m->flashGoal - m->flash) * 0.5f;
    m->flashGoal *= 0.99f;
    m->bounce *= 0.9f;

    // A carried messenger follows its carrier round hover points.
    if (carrier >= 0) {
        // Sets the target that MessengerSteer uses below, so it has to come first.
        MessengerFollow(task, m, carrier);
        flying = true;
    }
    if (flying) {
        MessengerSteer(task, m);
        MessengerSparkle(task);
    }
    const KwVector at = MessengerPos(tw);
    ForceFieldResult field{};
    ForceFieldSum(&at, &field);
    // A pushing field draws the velocity a fifth of the way toward its push each frame. It comes
    // after the steering, which would otherwise flatten it to the steering speed.
    if (field.flags & 2) {
        v.x += (field.push.x - v.x) * 0.2f;
        v.y += (field.push.y - v.y) * 0.2f;
        v.z += (field.push.z - v.z) * 0.2f;
    }
    // This kind of field removes the messenger, except while it is speaking.
    if ((field.flags & 8) && tw->mode != MsgerSpeak) {
        MessengerEnd(task);
        return;
    }
    // A flying messenger holds itself up; on the ground it falls and rests.
    if (ComObjWork* W = ComObjWorkOf(task)) {
        if (flying) W->flags |= ComObjNoGravity;
        else W->flags &= ~ComObjNoGravity;
    }
    ComObjPhysMove(task);
    // Copied after the physics move, so the sphere sits where the body is now. It is switched on
    // from a level speed of about 0.89, close to the top steering speed of 1.
    if (m->child && m->child->work) {
        m->child->work->position = tw->position;
        // Enemies only run into it while it flies about on its own.
        if (carrier < 0 && v.x * v.x + v.z * v.z >= 0.8f) ColliShapeEnable(m->child, 0);
        else ColliShapeDisable(m->child, 0);
    }
}

void MessengerChildExec(Task* task) {
    // A parent being freed takes its child with it.
    if (!task->parent || task->parent->exec == TaskFree) return;
    ColliRegister(task);
}

// The lamp is left out because its colour is set for each draw; the shade uses the body and head
// alone.
void MessengerBodyDraw() {
    kwDrawGcModel(&MessengerBody.model);
    kwDrawGcModel(&MessengerHead.model);
}

// Its outline seen from above, cast on the ground below as a shade light.
void MessengerShade(Task* task) {
    TaskWork* tw = task->work;
    MessengerWork* m = MessengerRecord(task);
    if (!tw || !m || !m->shade.target) return;
    MessengerModelsBuild();
    const KwVector at = MessengerPos(tw);
    // Everything drawn up to the matching end call goes into the shade's picture, which the light
    // below then uses. Just the yaw is applied, so roll does not change the outline.
    TopViewTexRenderBegin(&m->shade, 1.05f * MessengerShadeReach / 20.0f, 1.0f, 0.0f, &at);
    kwPushMatrixStack();
    KwMatrix* m44 = kwGetCurrentMatrix();
    kwTranslateMatrix(m44, at.x, at.y, at.z);
    kwRotateMatrixY(m44, static_cast<Angle>(tw->rotation[1] & 0xFFFF));
    MessengerBodyDraw();
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    PointLightAdd(&at, 2, MessengerShadeReach, &m->shade.light, 0, &m->shade.projection);
}

void MessengerDisplay(Task* task) {
    TaskWork* tw = task->work;
    MessengerWork* m = MessengerRecord(task);
    if (!tw || !m) return;
    m->drawn = true;
    MessengerModelsBuild();
    kwPushMatrixStack();
    KwMatrix* m44 = kwGetCurrentMatrix();
    // The bounce is for the eye alone: 9 lifts the model by 0.9 units, and the real position does
    // not move.
    kwTranslateMatrix(m44, tw->position.x, tw->position.y + m->bounce * 0.1f, tw->position.z);
    // Carried, it sits in the carrier's hand (where the carrier puts it) turned as the carrier is.
    const TaskWork* carrier = m->carrier >= 0 && m->carrier < 2 ? PlayerTaskWorks[m->carrier] : nullptr;
    const std::int32_t* angles = carrier ? carrier->rotation : tw->rotation;
    // Pitch is taken from a carrier but not from its own rotation.
    if (angles[2]) kwRotateMatrixZ(m44, static_cast<Angle>(angles[2] & 0xFFFF));
    if (carrier && angles[0]) kwRotateMatrixX(m44, static_cast<Angle>(angles[0] & 0xFFFF));
    kwRotateMatrixY(m44, static_cast<Angle>(angles[1] & 0xFFFF));
    MessengerBodyDraw();
    // The lamp blinks every 10 frames while it greets and rises, is lit while
    // it flies or lies down, and glows with the fade otherwise.
    const int mode = tw->mode;
    float glow = m->fade;
    if (mode == MsgerGreet || mode == MsgerRise) glow = (GameFrameCount / 10) % 2 ? 1.0f : 0.2f;
    else if (mode == MsgerFly || mode == MsgerDown) glow = 1.0f;
    glow = std::clamp(glow + m->flash, 0.0f, 1.0f);
    // Runs from 64 at glow 0 to 255 at glow 1; the dim blink of 0.2 gives 102. The lamp model is
    // shared, so its colour must be set right before it is drawn.
    const auto level = static_cast<std::uint32_t>(0x40 + glow * 0xBF);
    MessengerLamp.colours[0] = level << 24 | level << 16 | 0x40u << 8 | 0xFFu;
    kwDrawGcModel(&MessengerLamp.model);
    kwPopMatrixStack();
    // The streaks of the four propeller tips, drawn in the scene's view.
    for (int i = 0; i < 4; ++i) {
        // The two low bits of i pick the corner: 0 is (-3, -3), 1 is (3, -3), 2 is (-3, 3) and 3
        // is (3, 3). The offsets follow the world's axes and do not turn with the body.
        const float s = (i & 1) ? 3.0f : -3.0f, t = (i & 2) ? 3.0f : -3.0f;
        const KwVector tip = {tw->position.x + s, tw->position.y + 8.5f, tw->position.z + t};
        if (m->trails[i]) ComObjTrailDraw(&MessengerTrailStyle, m->trails[i], &tip);
    }
}

void MessengerDestruct(Task* task) {
    // A task whose build failed has no record and so nothing to give back.
    MessengerWork* m = MessengerRecord(task);
    if (!m) return;
    if (m->child) TaskFree(m->child);
    if (m->window) TaskFree(m->window);
    for (ComObjTrail*& t : m->trails) {
        ComObjTrailFree(&MessengerTrailStyle, t);
        t = nullptr;
    }
    ComObjWorkFree(task);
    TopViewTexRelease(&m->shade);
    MemFree(m, MessengerSource, 900);
    // Cleared last, so MessengerRecord gives null instead of freed memory.
    task->userData.pointer = nullptr;
}

// Builds a messenger on its task (placed, or made here when `made`).
bool MessengerBuild(Task* task, bool made) {
    TaskWork* tw = task->work;
    if (!tw || !task->velocityWork) return false;
    // Comes zeroed, and the code relies on it: counters, window and targetSet are not set here.
    auto* m = static_cast<MessengerWork*>(MemCalloc(1, sizeof(MessengerWork), MessengerSource, 700));
    if (!m) return false;  // without its record it does nothing
    task->userData.pointer = m;
    for (ComObjTrail*& t : m->trails) t = ComObjTrailAlloc(8);
    TopViewTexCreate(&m->shade, 32);
    task->exec = MessengerExec;
    task->display = MessengerDisplay;
    task->displayShade = MessengerShade;
    task->destructor = MessengerDestruct;
    m->made = made;
    // Home is wherever the task stands now, so its position must be set before this call.
    m->home = MessengerPos(tw);
    m->carrier = -1;
    m->toucher = -1;
    m->target = {m->home.x, m->home.y + 15.0f, m->home.z};
    MessengerHoverPick(m, 0);
    ColliInit(task, MessengerShapes, 2, 9);
    ComObjWorkAttach(task);
    if (ComObjWork* W = ComObjWorkOf(task)) W->flags |= ComObjMayRest;
    // If no child can be made, m->child stays null and the code that uses it tests for that; the
    // messenger then lacks its enemy sphere.
    if (Task* child = TaskCreateChild(TaskWithWork, MessengerChildExec, task)) {
        if (child->work) {
            child->work->position = tw->position;
            child->work->objectClass = 6;
            // Its own copy: the speed switch turns this messenger's sphere on and off.
            ColliInit(child, &MessengerChildShape, 1, 1);
        }
        m->child = child;
    }
    return true;
}

Task* MessengerCreate(Task* parent, const float* position, std::int32_t a, std::int32_t b) {
    Task* task = parent ? TaskCreateChild(TaskWithWork | TaskWithVelocityWork, ObjectMessenger, parent)
                        : TaskCreateWithWork(2, "MSGER", ObjectMessenger, TaskWithWork | TaskWithVelocityWork);
    if (!task || !task->work) return task;
    TaskWork* tw = task->work;
    if (position) tw->position = {position[0], position[1], position[2]};
    // Read back by MessengerSpeakStageText as the text number.
    tw->scale.x = static_cast<float>(b);
    tw->scale.y = 1.0f;
    tw->rotation[0] = tw->rotation[1] = tw->rotation[2] = 0;
    // Replaces the task's exec with MessengerExec, so ObjectMessenger does not run for a messenger
    // built here.
    if (!MessengerBuild(task, true)) return task;
    MessengerWork* m = MessengerRecord(task);
    m->a = a;
    m->fade = 1.0f;
    // Skips the greeting: the lamp starts lit and it rises to speak without being touched.
    tw->mode = MsgerRise;
    SeRequest(0x800B, task, 0, 0);
    return task;
}

} // namespace

// Stays the task's exec until MessengerBuild succeeds and puts MessengerExec in its place.
void ObjectMessenger(Task* task) {
    if (!task->work || ObjectRangeCheckDefault(task)) return;
    if (!MessengerBuild(task, false)) return;
    task->work->mode = MsgerIdle;
}

// Takes the speed from two samples 15 frames apart, damps its vertical part to 90 percent and runs
// it on for 21 frames. A steady 2 units a frame in x puts the point 42 beyond the newer sample.
// Out is written just on success.
bool MessengerPredict(int player, KwVector* out) {
    KwVector newer, older;
    if (!out || player < 0 || player >= 2 || !PlayerGetHistory(player, 3, &newer, nullptr) ||
        !PlayerGetHistory(player, 18, &older, nullptr))
        return false;
    const KwVector v = {(newer.x - older.x) / 15.0f, (newer.y - older.y) / 15.0f * 0.9f, (newer.z - older.z) / 15.0f};
    *out = {newer.x + v.x * 21.0f, newer.y + v.y * 21.0f, newer.z + v.z * 21.0f};
    return true;
}

// Picks a spot on a circle round the predicted point, measured from the player's yaw. Without a
// prediction the old hover point stays.
void MessengerHoverPick(MessengerWork* m, int player) {
    KwVector predicted;
    if (!m || !MessengerPredict(player, &predicted)) return;
    const bool walker = MessengerWalker(player);
    const float ahead = (walker ? 25.0f : 12.0f) + 5.0f * MessengerRand();
    const float up = (walker ? 30.0f : 13.0f) + MessengerRand();
    // 191.25 degrees, so each point lies almost opposite the last and the pair creeps round by
    // 11.25 degrees.
    m->hoverAngle += 0x8800;
    const TaskWork* pw = PlayerTaskWorks[player];
    const std::int32_t heading = (pw ? pw->rotation[1] : 0) + m->hoverAngle;
    const float a = static_cast<float>(heading & 0xFFFF) * (6.2831853f / 65536.0f);
    m->hover = {predicted.x + std::sin(a) * ahead, predicted.y + up, predicted.z + std::cos(a) * ahead};
    m->hoverFrames = 0;
}

MessengerWork* MessengerOf(Task* task) {
    // The exec tells a built messenger from other tasks, whose user data would be something else.
    return task && task->exec == MessengerExec ? MessengerRecord(task) : nullptr;
}

int MessengerGoalRemark(int stage) {
    static const struct {
        int stage, text;
    } remarks[] = {{3, 93},   {4, 105},  {6, 106}, {8, 104},  {10, 92}, {13, 90}, {14, 102}, {16, 91},
                   {18, 101}, {22, 99},  {25, 97}, {26, 103}, {28, 96}, {30, 100}, {32, 98}, {40, 108},
                   {44, 107}, {94, 5},   {95, 7}};
    // These five stages share one remark; the rest are looked up, and a stage that is not listed
    // gives -1, on which the caller stays silent.
    if (stage >= 34 && stage <= 38) return 109;
    for (const auto& r : remarks)
        if (r.stage == stage) return r.text;
    return -1;
}

// MessengerCreate is local to this source, so code elsewhere reaches it through this hook, which
// must be set before a messenger is asked for.
void StageMessengerConnect() { MsgerObjectHook = MessengerCreate; }
