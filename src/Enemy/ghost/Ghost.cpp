// The ghost's modes: floating, chasing, circling, hiding and scaring,
// grabbing and holding, turning, the big ghost's two shrinks and the trap.
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/ghost/GhostInternal.h"

#include "graphics/kw/KwMisc.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// GhostExec runs a ghost as a state machine: the first call builds it through GhostSetUpTask, and
// later calls run the step for w->mode, then update the deformers, the blink counters and the
// collision record. Steps change state by writing w->mode, mostly with w->timer reset, and the new
// mode's step runs on the next call. GhostDamageStep comes last in the steps that can be hit, so
// it can replace a mode chosen earlier in the same frame. Alpha runs from 0 (shown) to -1 (gone)
// and links the fading modes. EnemyWork's kindWord is the orbit countdown for one variant and the
// hit delay for another.
Task* GhostTexKeepers[3] = {};

namespace {

constexpr float GhostTwoPi = 6.2831853f;

// One row for each variant, indexed by the number GhostVariant returns, so the order of the rows
// must follow the variant numbers. A recordRadius of 0 leaves the collision record's radius as
// ColliInit set it.
struct GhostLook {
    std::uint8_t first, second;  // the shapes' flag bytes
    float radius, height, recordRadius;
    int set;
    std::uint8_t deformKind;
    float factor;
    Angle a, b;
    std::uint8_t mode;
};
const GhostLook GhostLooks[7] = {
    {0x01, 0x20, 4.0f, 4.0f, 6.0f, GhostSetA, 1, 0.9f, 0x4000, 0x1000, GhostCircle},
    {0, 0, 0.0f, 0.0f, 0.0f, GhostSetB, 0, 0.98f, 0x3000, 0x1400, GhostHide},
    {0x07, 0x21, 4.0f, 5.0f, 8.0f, GhostSetC, 0, 0.98f, 0x3000, 0x1400, GhostFloatHome},
    {0x01, 0x20, 4.0f, 4.0f, 8.0f, GhostSetC, 0, 0.98f, 0x3000, 0x1400, GhostFloatHome},
    {0x07, 0x21, 20.0f, 20.0f, 0.0f, GhostSetBig, 3, 0.95f, 0x6000, 0x280, GhostBigFloat},
    {0x07, 0x21, 4.0f, 5.0f, 8.0f, GhostSetC, 0, 0.98f, 0x3000, 0x1400, GhostTurner},
    {0x07, 0x21, 10.0f, 3.0f, 0.0f, GhostSetC, 0, 0.9f, 0x3000, 0xbcc, GhostTrap},
};

CollisionShape GhostSphere(std::uint8_t first, std::uint8_t second, float radius, float height, bool off) {
    return {0, ColliFormSphere, first, second, 0x400u | (off ? ColliShapeDisabled : 0u), {0.0f, height, 0.0f},
            radius, 0.0f, 0.0f, 0, 0, 0, 0};
}

void GhostShape(Task* task, int n, bool on) {
    if (on)
        ColliShapeEnable(task, n);
    else
        ColliShapeDisable(task, n);
}

float GhostRand() { return EnemyRandomUnit(); }

std::uint8_t GhostExpression(const EnemyWork* e) { return static_cast<std::uint8_t>(e->motion.request); }
// Leaving out the frame restarts the motion at 0. Steps that set an expression every frame pass
// the current frame back in, or the motion would never advance.
void GhostSetExpression(EnemyWork* e, int expression, float frame = 0.0f) {
    e->motion.request = static_cast<std::int8_t>(expression);
    e->motion.frame = frame;
}

} // namespace

// Clears the pointers as well as freeing the deformers, so a second call finds nothing to free and
// GhostMakeParts can start from an empty record.
void GhostFreeParts(GhostWork* g) {
    for (int i = 0; i < 3; ++i) {
        if (g->deformers[i]) FreeVertexDeformer(g->deformers[i]);
        g->deformers[i] = nullptr;
        g->parts[i].object = nullptr;
    }
}

// Makes the parts of a model set with their deformers and chains them for drawing.
void GhostMakeParts(GhostWork* g, int set, std::uint8_t kind, float factor, Angle a, Angle b) {
    // The big ghost comes through here again each time it shrinks, so the old set's deformers must
    // go first.
    GhostFreeParts(g);
    const int count = set == GhostSetBig ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        KwObject* node = GhostPartNode(set, i);
        VertexDeformerWork* d = CreateVertexDeformer(node);
        if (d) {
            d->kind = kind;
            d->amplitude = factor;
            d->frequency = a;
            d->phaseStep = b;
            // The copy's links are cut here and tied again below to the other parts' copies.
            d->copy->child = d->copy->sibling = nullptr;
        }
        g->deformers[i] = d;
        // Without a deformer the part is drawn from the model node itself, undeformed.
        g->parts[i].object = d ? d->copy : node;
    }
    // Links are written only into parts 0 and 1, and only when both are deformer copies, so the
    // model nodes keep their own links. Part 1 becomes the child of part 0, and part 2 the sibling
    // of part 1.
    if (count == 3 && g->deformers[0] && g->deformers[1]) {
        g->parts[0].object->child = g->parts[1].object;
        g->parts[1].object->sibling = g->parts[2].object;
    }
}

namespace {

int GhostNearestPlayer(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    return EnemyNearestLivePlayer(&at);
}

// The circler and the hidden ghost use the sight test, the others the range test. The answer is
// both returned and kept in the GhostSeen flag.
bool GhostSight(TaskWork* w, EnemyWork* e) {
    const std::uint8_t v = w->subMode;
    const int seen = (v == GhostCircler || v == GhostHidden) ? EnemyPlayerInSight(w, e) : EnemyPlayerInRange(e, w);
    if (seen)
        w->flags |= GhostSeen;
    else
        w->flags &= static_cast<std::uint16_t>(~GhostSeen);
    return seen != 0;
}

// Sets or clears GhostOutside by comparing squared distances. With scale.z at 50 the limit is 150
// units, so the flag is set once the squared distance from home passes 22500.
void GhostTerritory(TaskWork* w, const EnemyWork* e) {
    const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
    const float r = w->scale.z + 100.0f;
    if (dx * dx + dy * dy + dz * dz > r * r)
        w->flags |= GhostOutside;
    else
        w->flags &= static_cast<std::uint16_t>(~GhostOutside);
}

// Speed builds up by the acceleration each call and is then held between 0.2 and 1.0, or 2.5 for
// the grab chase; the big float ignores it and creeps at 0.1. The position moves first, because
// the land, ceiling, floor and wall steps work on the new place, and the hover settles last from
// the floor flag.
void GhostFloatMove(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    float& fwd = e->velocity[0];
    fwd += GhostDataOf(e)->acceleration;
    if (w->mode == GhostBigFloat)
        fwd = 0.1f;
    else
        fwd = std::clamp(fwd, 0.2f, w->mode == GhostGrabChase ? 2.5f : 1.0f);
    const KwVector local = {fwd, 0.0f, 0.0f};
    KwVector step;
    OrpelBodyDirection(w, &local, &step);
    w->position.x += step.x;
    w->position.z += step.z;
    w->position.y += e->velocity[1];
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    OrpelHoverSettle(e->velocity[1], (e->flags & EW_ON_FLOOR) != 0);
}

// Turns; answers how far the heading moved.
int GhostTurn(TaskWork* w, EnemyWork* e) {
    const Angle before = w->rotation[1];
    EnemyTurnHomeOrPlayer(w, e);
    return std::abs(GetAngleDifference(w->rotation[1], before));
}

// Jumps straight home instead of flying there. Callers do this once GhostFadeAway reports the
// ghost gone, so the jump is not seen.
void GhostGoHome(TaskWork* w, EnemyWork* e) {
    w->position = {e->home[0], e->home[1], e->home[2]};
    w->mode = GhostFloatHome;
    w->timer = 0;
    GhostSetExpression(e, 0);
}

// Starts the rush even when no player lives; the heading, the player's reaction and the vibration
// then drop out. The speed of 2.0 is only a starting push, which GhostRushStep wears down.
void GhostScare(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    w->mode = GhostScaredRush;
    w->timer = 0;
    GhostSetExpression(e, 3);
    const int p = GhostNearestPlayer(w);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (pw) w->rotation[1] = EnemyHeading(pw->position.x - w->position.x, pw->position.z - w->position.z);
    e->velocity[0] = 2.0f;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4014, at, nullptr, 0, 127);
    if (!pw) return;
    // Only a player with one of these flag bits set and a mode below 59 is forced into the action
    // and cries out. The vibration below comes either way.
    if ((pw->flags & 0x6) && pw->mode < 59) {
        PlayerTaskWorks[p]->flags |= 0x1000;
        PlayerForceAction(p, 33, 80);
        const float pat[3] = {pw->position.x, pw->position.y, pw->position.z};
        const auto* head = reinterpret_cast<const PlayerWorkHead*>(PlayerCharacterWorks[p]);
        switch (head ? head->characterId : -1) {
        case 0: SeRequestAt(0x300d, pat, nullptr, 0, 127); break;
        case 4: SeRequestAt(0x300c, pat, nullptr, 0, 127); break;
        case 5: SeRequestAt(0x301d, pat, nullptr, 0, 127); break;
        case 1: VoiceRequest(2, 0x622); break;
        case 6: VoiceRequest(2, 0x691); break;
        case 7: VoiceRequest(2, 0x690); break;
        default: break;
        }
    }
    VibRequestByTime(p, 7, 44, 64);
}

// Moves home to the place of defeat, so the old home is lost from here on. Points of 0 skip
// scoring altogether; otherwise an attack action doubles them, 300 becoming 600.
void GhostDefeat(Task* task, EnemyWork* e, std::uint32_t points) {
    TaskWork* w = task->work;
    w->mode = GhostFadeOut;
    w->timer = 0;
    e->home[0] = w->position.x;
    e->home[1] = w->position.y;
    e->home[2] = w->position.z;
    if (points) ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? points * 2 : points);
    EnemyDefeat(w, e);
}

// The caller sets the next mode and switches the spheres; this swaps the model set, restarts the
// timer and throws the dust. Loading kindWord starts the delay during which GhostDamageStep
// ignores further hits, so one blow cannot run through several stages.
void GhostShrink(Task* task, EnemyWork* e, int set, int puffs, float distance, float speed, float size) {
    TaskWork* w = task->work;
    GhostMakeParts(GhostWorkOf(task), set, 0, 0.98f, 0x3000, 0x1400);
    w->timer = 0;
    e->kindWord = GhostShrinkGuard;
    w->flags &= static_cast<std::uint16_t>(~0x4);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    for (int i = 0; i < puffs; ++i) DustPtclBurst(&at, distance, speed, size);
}

// The hold step: the grabber clings to the held player's first collision shape.
void GhostHoldStep(TaskWork* w, int player) {
    const TaskWork* pw = PlayerTaskWorkAt(player);
    if (!pw) return;
    w->rotation[0] = pw->rotation[0];
    w->rotation[1] = -pw->rotation[1];
    w->rotation[2] = pw->rotation[2];
    const auto* head = reinterpret_cast<const PlayerWorkHead*>(PlayerCharacterWorks[player]);
    // Characters 6 and 7 are held with a lower offset, -13.561 instead of -3.561, and a scale.x of
    // 7.0 instead of 2.1.
    const bool big = head && (head->characterId == 6 || head->characterId == 7);
    const KwVector offset = {-6.0253f, big ? -13.561f : -3.561f, 0.0f};
    KwVector centre;
    ColliShapeWorldPos(pw, 0, &centre);
    // The copy must be taken after the rotation is set above, so that the offset turns with the
    // player.
    TaskWork turned = *w;
    KwVector moved;
    OrpelBodyDirection(&turned, &offset, &moved);
    w->position = {centre.x + moved.x, centre.y + moved.y, centre.z + moved.z};
    w->scale.x = big ? 7.0f : 2.1f;
}

bool GhostGrab(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (w->subMode != GhostGrabber) return false;
    // The search for a player hit runs on a shared cursor, which has to go back to the start
    // before each search.
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindPlayerHit(task);
    const int p = hit ? PlayerIndexOfTask(hit->other) : -1;
    if (p < 0) return false;
    PlayerTaskWorks[p]->flags |= 0x1000;
    PlayerForceAction(p, 22, 0);
    w->mode = GhostHold;
    w->timer = 0;
    GhostSetExpression(e, 4);
    GhostShape(task, 0, false);
    // The held player's index is kept in w->id, where GhostHoldModeStep reads it on every later
    // frame.
    w->id = static_cast<std::uint8_t>(p);
    GhostHoldStep(w, p);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4016, at, nullptr, 0, 127);
    return true;
}

// The grab is tried before damage, so in the grab chase touching a player takes hold of them and
// the damage check is skipped. The big ghost falls through three stages, big, medium and small,
// and only a hit on the last defeats it.
void GhostDamageStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (w->mode == GhostGrabChase && GhostGrab(task, e)) return;
    if (!EnemyCheckDamage(w, e)) return;
    switch (w->mode) {
    case GhostBigFloat:
        w->mode = GhostMediumFloat;
        // The first stage has no delay check, as kindWord is first loaded here. The spheres then
        // switch from radius 20 to radius 12.
        GhostShrink(task, e, GhostSetD, 12, 20.0f, 1.4f, 10.0f);
        GhostShape(task, 0, false);
        GhostShape(task, 1, true);
        GhostShape(task, 2, false);
        return;
    case GhostMediumFloat:
        w->flags &= static_cast<std::uint16_t>(~0x4);
        // While the delay from the last shrink still runs, the hit is dropped and the stage stays.
        if (e->kindWord > 0) return;
        w->mode = GhostSmallChase;
        GhostShrink(task, e, GhostSetC, 6, 5.0f, 0.9f, 5.0f);
        GhostShape(task, 0, false);
        GhostShape(task, 1, false);
        GhostShape(task, 2, true);
        return;
    case GhostSmallChase:
        if (w->subMode == GhostBig) {
            w->flags &= static_cast<std::uint16_t>(~0x4);
            if (e->kindWord > 0) return;
            GhostShape(task, 2, false);
            GhostDefeat(task, e, 300);
            return;
        }
        break;
    default:
        break;
    }
    if (w->subMode == GhostBig && e->kindWord > 0) {
        w->flags &= static_cast<std::uint16_t>(~0x4);
        return;
    }
    GhostShape(task, 0, false);
    // Only the chaser scores here. The trap also passes through this line, and GhostExec then
    // turns its fade into a scare.
    GhostDefeat(task, e, w->subMode == GhostChaser ? 100 : 0);
}

// The fade while it goes home: sphere 0 off and the alpha falling; true once gone.
bool GhostFadeAway(Task* task, EnemyWork* e, float step) {
    // The sphere goes off on the first faded frame, so the ghost cannot be touched while it
    // vanishes. From alpha 0, a step of 0.02 takes about 50 calls to reach -1.
    GhostShape(task, 0, false);
    float& alpha = GhostAlpha(e);
    alpha = std::max(alpha - step, -1.0f);
    return alpha <= -1.0f;
}

void GhostFloatStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    GhostTerritory(w, e);
    if (GhostSight(w, e)) {
        if (w->subMode == GhostChaser) {
            w->mode = GhostChase;
        } else if (w->subMode == GhostGrabber) {
            w->mode = GhostGrabChase;
            GhostSetExpression(e, 2);
            w->timer = 0;
        }
    }
    float& alpha = GhostAlpha(e);
    // A ghost still fading in stays where it is: it neither turns nor moves until alpha is back at
    // 0.
    if (alpha >= 0.0f && !GameFreeze) {
        const int turned = GhostTurn(w, e);
        // A turn of more than 0x80 (about 0.7 degrees) in one frame costs a tenth of the speed, so
        // the ghost slows into bends.
        if (turned > 0x80 && e->velocity[0] > 0.2f) e->velocity[0] *= 0.9f;
        GhostFloatMove(task, e);
        GhostSetExpression(e, turned < 0x400 ? 1 : 0, e->motion.frame);
    }
    if (!GameFreeze) ++w->timer;
    // A ghost fading back in cannot be touched until it shows again.
    if (w->subMode != GhostGrabber && alpha < 0.0f) {
        GhostShape(task, 0, false);
        alpha = std::min(alpha + 0.02f, 0.0f);
        // For the big ghost sphere 0 belongs to the first stage only, so it is not switched on
        // here.
        if (alpha >= 0.0f && w->subMode != GhostBig) GhostShape(task, 0, true);
    }
    GhostDamageStep(task, e);
}

void GhostChaseStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // The chase forces both flags instead of testing range, so it does not end when the player
    // gets away; only the timer or a hit ends it.
    w->flags = static_cast<std::uint16_t>((w->flags & ~GhostOutside) | GhostSeen);
    if (!GameFreeze) {
        const int turned = GhostTurn(w, e);
        if (turned > 0x80 && e->velocity[0] > 0.2f) e->velocity[0] *= 0.9f;
        GhostDataOf(e)->acceleration = 0.1f;
        GhostFloatMove(task, e);
        if (w->mode != GhostGrabChase) GhostSetExpression(e, e->velocity[0] < 0.2f ? 0 : 1, e->motion.frame);
        ++w->timer;
        // After 600 frames the ghost starts to fade and, about 50 frames later, goes home. The
        // small stage of the big ghost never gives up. The return skips the damage step, since the
        // mode has already changed.
        if (w->mode != GhostSmallChase && w->timer > 600 && GhostFadeAway(task, e, 0.02f)) {
            if (w->mode == GhostChase) GhostDataOf(e)->acceleration = 0.0f;
            GhostGoHome(w, e);
            return;
        }
    }
    GhostDamageStep(task, e);
}

void GhostCircleStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    GhostData* d = GhostDataOf(e);
    const float r = w->scale.z + 100.0f;
    if (!GameFreeze) {
        // At zero a new choice is made: one way round, the other way, or standing still, for about
        // 300 frames. In this mode turnStep holds the wanted orbit speed, not a turning rate.
        if (e->kindWord == 0) {
            e->kindWord = static_cast<std::int16_t>(300 + GhostRand() * 10.0f);
            const int choice = static_cast<int>(GhostRand() * 3.0f);
            // 0.3 units a frame along the orbit; an orbit of radius 0 stands still.
            const Angle speed = r > 0.0f ? static_cast<Angle>(19660.8f / (GhostTwoPi * r)) : 0;
            // At radius 100 the speed is 19660.8 / 628.3, cut to 31 angle units a frame, which is
            // about 0.3 units of arc.
            e->turnStep = choice == 0 ? speed : choice == 1 ? -speed : 0;
            GhostSetExpression(e, choice == 2 ? 0 : 1, e->motion.frame);
        } else {
            --e->kindWord;
        }
        // Moves at most 0x40 towards the wanted speed and stops on it: from 0 towards 31, min(64,
        // 31) gives 31 at once.
        d->orbitSpeed = d->orbitSpeed < e->turnStep ? std::min(d->orbitSpeed + 0x40, e->turnStep)
                                                    : std::max(d->orbitSpeed - 0x40, e->turnStep);
        // A quarter turn from the orbit angle faces along the path, on the side that matches the
        // direction of travel. Standing still, the half turn faces the centre.
        const Angle facing = d->orbitSpeed > 0 ? 0x4000 : d->orbitSpeed < 0 ? 0xC000 : 0x8000;
        w->rotation[1] = StepAngleToward(d->orbit + facing, 0x400, w->rotation[1]);
        d->orbit += d->orbitSpeed;
        w->position.x = e->home[0] + kwGetCosine(d->orbit) * r;
        w->position.z = e->home[2] - kwGetSine(d->orbit) * r;
    }
    if (GhostSight(w, e)) GhostScare(task, e);
    if (!GameFreeze) ++w->timer;
    GhostDamageStep(task, e);
}

// Losing a tenth of its speed each frame from 2.0, the ghost glides about 18 units in all. It
// starts to fade after 20 frames and takes about 25 more from alpha 0. There is no damage step, so
// a rushing ghost cannot be defeated.
void GhostRushStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    e->velocity[0] *= 0.9f;
    const KwVector local = {e->velocity[0], 0.0f, 0.0f};
    KwVector step;
    OrpelBodyDirection(w, &local, &step);
    w->position.x += step.x;
    w->position.z += step.z;
    ++w->timer;
    if (w->timer > 20) {
        float& alpha = GhostAlpha(e);
        alpha = std::max(alpha - 0.04f, -1.0f);
        if (alpha <= -1.0f) {
            // The hidden ghost goes through GhostFadeOut with alpha already at -1, so that step
            // only clears its set status and removes it.
            w->mode = w->subMode == GhostTrapper ? GhostRemove : w->subMode == GhostHidden ? GhostFadeOut : GhostSpent;
            w->timer = 0;
        }
    }
}

void GhostHoldModeStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const TaskWork* pw = PlayerTaskWorkAt(w->id);
    // The hold lasts only while the player's mode is 38. Any other mode, or a missing player task,
    // lets go, and the release motion starts from the grab's last frame.
    if (pw && pw->mode == 38) {
        GhostHoldStep(w, w->id);
    } else {
        w->mode = GhostReleased;
        w->timer = 0;
        GhostDataOf(e)->acceleration = 0.0f;
        GhostSetExpression(e, 6, GhostGrabLastFrame());
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x4015, at, nullptr, 0, 127);
    }
    if (pw) VibRequestByTime(w->id, 2, 20, 48);
}

void GhostSetUpTask(Task* task) {
    TaskWork* w = task->work;
    auto* g = static_cast<GhostWork*>(MemCalloc(1, sizeof(GhostWork), "e_ghost", 351));
    if (!g) return;
    task->auxWork = reinterpret_cast<AuxWork*>(g);
    // On entry scale.x carries the variant, scale.y the extra range and scale.z the extra
    // territory or orbit radius. The first two must be read before they are reset to 1 below;
    // scale.z is never reset, because later steps still read it.
    const std::uint8_t variant = GhostVariant(w->scale.x);
    w->subMode = variant;
    const bool grouped = variant == GhostChaser || variant == GhostBig;
    EnemyWork* e = grouped ? EnemyWorkInitGroup(task) : EnemyWorkInit(task);
    if (!e) return;
    task->destructor = GhostDestructor;
    const GhostLook& look = GhostLooks[variant];
    if (variant == GhostBig) {
        // All three stages' spheres are made at once with only the first enabled, so shrinking
        // just switches them.
        const CollisionShape shapes[3] = {GhostSphere(0x07, 0x21, 20.0f, 20.0f, false),
                                          GhostSphere(0x07, 0x21, 12.0f, 12.0f, true),
                                          GhostSphere(0x07, 0x21, 4.0f, 5.0f, true)};
        ColliInit(task, shapes, 3, 2);
    } else if (variant != GhostHidden) {
        const CollisionShape shape = GhostSphere(look.first, look.second, look.radius, look.height, false);
        ColliInit(task, &shape, 1, variant == GhostTrapper ? 3 : 2);
        if (look.recordRadius > 0.0f) ColliSetRadius(task, look.recordRadius);
    }
    GhostMakeParts(g, look.set, look.deformKind, look.factor, look.a, look.b);
    w->rotation[0] = w->rotation[2] = 0;
    const float range = w->scale.y + 50.0f;
    // A scale.y of 30 gives a range of 80, stored squared as 6400 for both the sight and the near
    // test.
    e->sightRangeSq = e->nearRangeSq = range * range;
    w->scale.x = w->scale.y = 1.0f;
    e->velocity[0] = 1.0f;
    e->viewHalfAngle = 29127;
    e->turnStep = 0x300;
    e->probeBottom = -6.0f;
    w->mode = look.mode;
    GhostSetExpression(e, variant == GhostChaser ? 2 : 0);
    task->displayLate = GhostDisplay;
    GhostTexLoad();
}

} // namespace

void GhostTexLoad() {
    static const char* const archives[3] = {"E_GHOSTEX", "E_GHOSTEX2", "E_GHOSTEX3"};
    for (int i = 0; i < 3; ++i) EnemyTexKeep(&GhostTexKeepers[i], GhostTexList(i), archives[i]);
}

// The fraction is dropped, so 2.9 means variant 2. Negative values, NaN and 7 or more fall back to
// 0, which keeps the index inside GhostLooks.
std::uint8_t GhostVariant(float scaleX) {
    if (!(scaleX >= 0.0f) || scaleX >= 7.0f) return 0;
    return static_cast<std::uint8_t>(scaleX);
}

void GhostDestructor(Task* task) {
    // The parts are reached through the work record, so they are freed before OrpelDestructor gets
    // the task.
    if (GhostWork* g = GhostWorkOf(task)) GhostFreeParts(g);
    OrpelDestructor(task);
}

void GhostExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // Set-up always runs, and a ghost with a parent skips the range check.
    if (w->mode != GhostSetUp && !task->parent && ObjectRangeCheckDefault(task)) return;
    if (w->mode == GhostSetUp) {
        GhostSetUpTask(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    GhostWork* g = GhostWorkOf(task);
    // Removal takes one more call: the task only swaps its exec for TaskFree here and does nothing
    // else this frame.
    if (!e || !g || w->mode >= GhostRemove) {
        task->exec = TaskFree;
        return;
    }
    switch (w->mode) {
    case GhostFloat:
    case GhostFloatHome:
    case GhostBigFloat:
    case GhostMediumFloat: GhostFloatStep(task, e); break;
    case GhostChase:
    case GhostSmallChase:
    case GhostGrabChase: GhostChaseStep(task, e); break;
    case GhostCircle: GhostCircleStep(task, e); break;
    case GhostHide:
        if (EnemyPlayerInSight(w, e)) {
            w->flags |= GhostSeen;
            GhostScare(task, e);
        }
        if (!GameFreeze) ++w->timer;
        GhostDamageStep(task, e);
        break;
    case GhostScaredRush: GhostRushStep(task, e); break;
    case GhostHold: GhostHoldModeStep(task, e); break;
    case GhostReleased:
        if (!GameFreeze) ++w->timer;
        if (!GameFreeze && GhostFadeAway(task, e, 0.02f)) {
            GhostDataOf(e)->acceleration = 0.0f;
            GhostGoHome(w, e);
        }
        break;
    case GhostTurner:
        GhostSight(w, e);
        if (!GameFreeze) EnemyTurnHomeOrPlayer(w, e);
        if (!GameFreeze) ++w->timer;
        GhostDamageStep(task, e);
        break;
    case GhostTrap:
        if (!GameFreeze) ++w->timer;
        GhostDamageStep(task, e);
        // A hit springs the trap: the damage step has just set GhostFadeOut, and this turns it
        // into a scare in the same frame. GhostRushStep later removes the trap.
        if (w->mode == GhostFadeOut) GhostScare(task, e);
        break;
    // The ghost stretches as it fades: in about 50 calls scale.y grows from 1 to about 2.5. The
    // set status loses its active and alive bits only once the fade is done.
    case GhostFadeOut: {
        float& alpha = GhostAlpha(e);
        if (alpha > -1.0f) {
            alpha -= 0.02f;
            w->scale.y += 0.03f;
        } else {
            w->mode = GhostRemove;
            if (task->setStatus)
                task->setStatus->flags = static_cast<std::uint16_t>(task->setStatus->flags & ~(SetStatusActive | SetStatusAlive));
        }
        break;
    }
    default: break;
    }
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        // Only the big ghost's hit delay counts down here; the circler's kindWord is counted in
        // its own step.
        if (w->subMode == GhostBig && e->kindWord > 0) --e->kindWord;
        const std::uint8_t expression = GhostExpression(e);
        for (int i = 0; i < 3; ++i) {
            VertexDeformerWork* d = g->deformers[i];
            if (!d) continue;
            g->parts[i].expression = expression;
            if (w->subMode == GhostBig) {
                d->kind = expression == 1 ? 4 : 3;
            } else if (w->subMode == GhostCircler) {
                d->kind = expression == 1 ? 2 : 1;
                // The sound is requested when the phase passes a full turn. Keeping the low 16
                // bits carries the rest over, 0x10200 becoming 0x200, so the wave does not jump.
                if (d->phase >= 0x10000) {
                    const float at[3] = {w->position.x, w->position.y, w->position.z};
                    SeRequestAtTimed(0x4023, at, task, 1, 20, 15);
                    d->phase &= 0xFFFF;
                }
            }
            UpdateVertexDeformer(d);
        }
        // Blinking.
        if (e->uvU <= 0 && e->uvV <= 0) {
            if (w->mode == GhostBigFloat) {
                e->uvU = 16;
                e->uvV = static_cast<std::int16_t>(300 + GhostRand() * 120.0f);
            } else {
                // Clearing the low three bits makes the count a multiple of 8: 45 becomes 40.
                e->uvU = static_cast<std::int16_t>(static_cast<int>(20 + GhostRand() * 40.0f) & ~7);
                e->uvV = static_cast<std::int16_t>(4 + GhostRand() * 20.0f);
            }
        } else if (e->uvV > 0) {
            --e->uvV;
        } else {
            --e->uvU;
        }
        GhostAdvanceExpression(w, e);
    }
    e->flags &= static_cast<std::uint16_t>(~EW_NOT_LANDED);
    // Registered last, after the step has moved the ghost and switched its spheres.
    ColliRegister(task);
}
