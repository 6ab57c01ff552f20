// The small ghost's controller: a child task of the boss that leads a placed
// GHOST (the trap ghost, scale 6.0) about the arena. It waits out the intro
// facing sideways, then keeps the small ghost a fixed angle round the circle
// from the boss, flies it to the boss and back when the lead comes close in
// bearing, and makes it bob. The arena's hourglass hangs over the small ghost
// until the lead beats it; then the hourglass drops and starts running.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/Enemy/Enemy.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include <cmath>

namespace {

// A full turn is 65536, so this is about 50.6 degrees round the circle.
constexpr std::int32_t CompanionAngle = 9216;
constexpr float CompanionRest = -35.0f;
constexpr float SmallGhostScale = 6.0f; // the trap ghost: beaten by one strike
// Set in the controller's own flags. The beaten mark on the small ghost and the boss's reverse
// flag share this bit, so it matters whose flags are tested.
constexpr std::uint16_t CompanionFleeing = 0x100;
// The enemy record marks a beaten enemy in its task's flags.
constexpr std::uint16_t EnemyBeaten = 0x100;

// The controller's modes. A change of mode must also put subMode back to 0, because 0 marks the
// first step of both the wait and the flight.
enum : std::uint8_t { CompanionFollow = 0, CompanionFlee = 1, CompanionIntroWait = 2 };

// The hover height H of the controller's move work.
float& CompanionHover(MoveWork* m) { return m->ownerValue0; }

KwVector CompanionPos(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

Task* ControllerOf(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    return w ? w->companion.controller : nullptr;
}

// The small ghost is found as the controller's first child. One that is dying or has no work
// counts as none, but a beaten one is still returned until it starts dying.
Task* SmallGhostOf(Task* controller) {
    Task* ghost = controller ? controller->child : nullptr;
    return ghost && !TaskIsDying(ghost) && ghost->work ? ghost : nullptr;
}

bool SmallGhostBeaten(const Task* ghost) { return (ghost->work->flags & EnemyBeaten) != 0; }

// Its place: the fixed angle round the circle from the boss, on the circling's side.
KwVector CompanionPlace(Task* boss) {
    // Callers use only x and z of the result; the height belongs to the bob.
    const KwVector p = CompanionPos(boss->work);
    KwVector at;
    GloombArenaRotate(&p, CompanionAngle, (boss->work->flags & GloombFlagReverse) != 0, &at);
    return at;
}

float CompanionFlat(const TaskWork* a, const KwVector& b) {
    const float dx = b.x - a->position.x, dz = b.z - a->position.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The small ghost turns by at most 512 a frame toward a bearing a quarter turn short.
void CompanionFace(TaskWork* g, const KwVector& at) {
    // CompanionFace keeps the angle a quarter turn below the true bearing, and the hourglass code
    // adds that quarter back. A bearing of 0x6000 gives a goal of 0x2000; from 0x1000 that takes 8
    // frames at 512 each.
    const Angle want = static_cast<Angle>(GloombAngleOf(at.x - g->position.x, at.z - g->position.z) - 0x4000);
    g->rotation[1] = StepAngleToward(want, 512, static_cast<Angle>(g->rotation[1]));
}

// A constant pull of 0.16 toward the target against a loss of a tenth of the speed each frame, so
// the speed levels out at 1.6 (1.6 * 0.9 + 0.16). On the target itself the pull is 0, which avoids
// dividing by zero. Only the velocity is set here; CompanionFly applies it.
void CompanionSteer(MoveWork* m, const TaskWork* g) {
    const float dx = m->target.x - g->position.x, dz = m->target.z - g->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    m->acceleration.x = d > 0.0f ? 0.16f * dx / d : 0.0f;
    m->acceleration.z = d > 0.0f ? 0.16f * dz / d : 0.0f;
    m->velocity.x = m->velocity.x * 0.9f + m->acceleration.x;
    m->velocity.z = m->velocity.z * 0.9f + m->acceleration.z;
}

// The first call copies the boss's timer, and the controller then counts its own copy down. The
// wait ends on the first call that finds fewer than 60 frames left: a copy of 360 ends on the
// 302nd call after the first, a copy already below 60 on the next one.
void CompanionWait(Task* controller, Task* boss, TaskWork* g) {
    TaskWork* c = controller->work;
    MoveWork* m = MoveWorkOf(controller);
    if (c->subMode == 0) {
        g->rotation[1] = boss->work->rotation[1] + 0x4000;
        c->timer = boss->work->timer;
        c->subMode = 1;
        return;
    }
    if (CompanionHover(m) < CompanionRest) CompanionHover(m) += 0.25f;
    const std::uint16_t before = c->timer;
    if (c->timer) --c->timer;
    if (before < 60) {
        // Takes back the quarter turn added on the first step, so that following starts from the
        // angle convention CompanionFace uses.
        g->rotation[1] -= 0x4000;
        CompanionHover(m) = CompanionRest;
        c->mode = CompanionFollow;
        c->subMode = 0;
    }
}

// No steering here: x and z are set straight to the place each frame, so the small ghost moves
// rigidly with the boss. The height is left to the bob.
void CompanionKeepPlace(Task* boss, TaskWork* g) {
    const KwVector at = CompanionPlace(boss);
    g->position.x = at.x;
    g->position.z = at.z;
    const TaskWork* p = PlayerTaskWorks[0];
    // In the boss's mode 9 the small ghost looks at the boss, otherwise at the lead. With no lead
    // its angle stays as it was.
    if (boss->work->mode == 9) CompanionFace(g, CompanionPos(boss->work));
    else if (p) CompanionFace(g, CompanionPos(p));
}

// The flight has two legs. The first heads for the point where the boss stood when
// GloombCompanionThreatTest started it, even if the boss has moved since. The second heads back to
// the place beside the boss.
void CompanionFly(Task* controller, Task* boss, Task* ghost) {
    TaskWork* c = controller->work;
    TaskWork* g = ghost->work;
    MoveWork* m = MoveWorkOf(controller);
    if (c->subMode == 0) {
        VoicePlay(2183);
        c->subMode = 1;
    }
    // Tested separately from the step above, so the frame that plays the voice already steers.
    if (c->subMode == 1) {
        if (CompanionFlat(g, m->target) < 50.0f) {
            m->target = CompanionPlace(boss);
            c->subMode = 2;
        } else {
            CompanionSteer(m, g);
        }
    } else if (c->subMode == 2) {
        // The boss keeps moving, so the goal of the way back is worked out again each frame.
        m->target = CompanionPlace(boss);
        if (CompanionFlat(g, m->target) < 40.0f) {
            c->flags &= static_cast<std::uint16_t>(~CompanionFleeing);
            // With the sideways velocity cleared, the additions at the end of the function leave
            // the small ghost exactly on its place this frame.
            m->velocity.x = m->velocity.z = 0.0f;
            g->position.x = m->target.x;
            g->position.z = m->target.z;
            VoicePlay(2184);
            c->mode = CompanionFollow;
            c->subMode = 0;
        } else {
            CompanionSteer(m, g);
        }
    }
    if (const TaskWork* p = PlayerTaskWorks[0]) CompanionFace(g, CompanionPos(p));
    g->position.x += m->velocity.x;
    g->position.y += m->velocity.y;
    g->position.z += m->velocity.z;
    m->acceleration = {0.0f, 0.0f, 0.0f};
}

} // namespace

// At or below the hover height the fall is cancelled and one kick given; after that only the pull
// acts. With kick 1.0 and pull 0.04 the velocity runs 0.96, 0.92 and so on, peaking about 12 up
// after 24 frames. With 1.4 and 0.08 the peak is about 11.6 after 17 frames, a quicker bounce.
void GloombCompanionBob(Task* controller, float kick, float pull) {
    Task* ghost = SmallGhostOf(controller);
    if (!ghost) return;
    MoveWork* m = MoveWorkOf(controller);
    TaskWork* g = ghost->work;
    if (g->position.y <= CompanionHover(m)) {
        m->acceleration.y = kick;
        m->velocity.y = 0.0f;
        const float at[3] = {g->position.x, g->position.y, g->position.z};
        SeRequestAt(0x4023, at, nullptr, 0, 127);
    }
    m->acceleration.y -= pull;
    m->velocity.y += m->acceleration.y;
    g->position.y += m->velocity.y;
    m->acceleration.y = 0.0f;
}

void GloombCompanionExec(Task* controller) {
    Task* boss = controller->parent;
    Task* ghost = SmallGhostOf(controller);
    MoveWork* m = MoveWorkOf(controller);
    // While any of these holds nothing advances, the intro countdown included; it goes on later
    // from where it stopped.
    if (GameFreeze || MiniEventRunning || !ghost || !boss || !m) return;
    TaskWork* c = controller->work;
    TaskWork* g = ghost->work;
    // The hover is chosen before the mode runs, so a flight that ends this frame still bobs at
    // -36. The intro wait has no case here and keeps its own value.
    if (c->mode == CompanionFlee) CompanionHover(m) = -36.0f;
    else if (c->mode == CompanionFollow) CompanionHover(m) = GloomsbyWorkOf(boss) ? GloomsbyWorkOf(boss)->hover + 5.0f : CompanionRest;
    switch (c->mode) {
    case CompanionIntroWait: CompanionWait(controller, boss, g); break;
    case CompanionFollow: CompanionKeepPlace(boss, g); break;
    case CompanionFlee: CompanionFly(controller, boss, ghost); break;
    default: break;
    }
    float kick = 1.0f, pull = 0.1f;
    // The mode is read again because the step above may have changed it. Fleeing keeps the
    // defaults; otherwise a lead within 400 brings the quicker bounce, and a missing lead counts
    // as 1000 away.
    if (c->mode != CompanionFlee) {
        const TaskWork* p = PlayerTaskWorks[0];
        const float d = p ? CompanionFlat(g, CompanionPos(p)) : 1000.0f;
        kick = d > 400.0f ? 1.0f : 1.4f;
        pull = d > 400.0f ? 0.04f : 0.08f;
    }
    GloombCompanionBob(controller, kick, pull);
    if ((GameFrameCount & 3) == 0) {
        // Scales the random number to an angle: 8192 becomes 16384, a quarter turn.
        const Angle r = static_cast<Angle>(static_cast<float>(GameRand()) / 32768.0f * 65536.0f);
        const KwVector at = CompanionPos(g);
        const KwVector v = {0.5f * kwGetSine(r), 0.5f, 0.5f * kwGetCosine(r)};
        RingPtclCreate(&at, &v, 1.5f);
    }
}

// GloombCompanionThreatTest compares this with a gap in bearing. The limit grows as health falls,
// from 13044 at health 4 or more to 26089 at health 1, so a weaker boss's small ghost flees from a
// wider gap. Health below 1 gives 0.
std::int32_t GloombThreatLimit(int health) {
    static const std::int32_t limits[4] = {26089, 20578, 15653, 13044};
    if (health < 1) return 0;
    return limits[health > 4 ? 3 : health - 1];
}

// The boss's work gets the link only once everything has been allocated, so a failure leaves it
// unchanged. The hover must be set here because GloombCompanionReset takes the first small ghost's
// height from it.
Task* GloombCompanionCreate(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w) return nullptr;
    Task* controller = TaskCreateChild(TaskWithWork, GloombCompanionExec, boss);
    if (!controller) return nullptr;
    MoveWork* m = MoveWorkAlloc(controller);
    if (!m || !controller->work) {
        TaskFree(controller);
        return nullptr;
    }
    controller->name = "GloombCompanion";
    controller->work->mode = CompanionIntroWait;
    CompanionHover(m) = CompanionRest;
    w->companion.controller = controller;
    return controller;
}

// Used for the first small ghost and for each replacement. The first keeps the intro wait that
// GloombCompanionCreate set; a replacement made after the intro goes straight to following, with
// any flight cancelled.
Task* GloombCompanionReset(Task* boss) {
    Task* controller = ControllerOf(boss);
    if (!controller) return nullptr;
    // One small ghost at a time: a beaten one still fading is let go.
    if (Task* old = controller->child) TaskFree(old);
    Task* ghost = TaskCreateChild(TaskWithWork, GhostExec, controller);
    if (!ghost || !ghost->work) return nullptr;
    ghost->name = "E GHOST";
    MoveWork* m = MoveWorkOf(controller);
    TaskWork* c = controller->work;
    TaskWork* g = ghost->work;
    g->scale.x = SmallGhostScale;
    const KwVector at = CompanionPlace(boss);
    g->position = {at.x, CompanionHover(m), at.z};
    if (c->mode != CompanionIntroWait) {
        c->mode = CompanionFollow;
        CompanionHover(m) = CompanionRest;
    }
    c->subMode = 0;
    g->timer = 0;
    m->velocity = m->acceleration = {0.0f, 0.0f, 0.0f};
    c->flags = 0;
    // A new small ghost takes the hourglass up again where it lies.
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    // During GloombCompanionStart no hourglass is linked yet, so this is skipped and
    // GloombSandglassStart makes one afterwards.
    if (Task* glass = SandglassFind(0); glass && w && w->companion.hourglass) {
        w->companion.hourglass = glass;
        const KwVector over = {g->position.x, g->position.y + 20.0f, g->position.z};
        SandglassAttach(glass, &over, 0x4000);
    }
    return ghost;
}

Task* GloombSandglassStart(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    Task* ghost = SmallGhostOf(ControllerOf(boss));
    if (!w || !ghost) return nullptr;
    const KwVector at = {ghost->work->position.x, ghost->work->position.y + 10.0f, ghost->work->position.z};
    w->companion.hourglass = SandglassCreate(0, &at, ghost->work->rotation[1], GloomsbyHourglassFrames);
    return w->companion.hourglass;
}

// The order matters: the small ghost is made as the controller's child, and the hourglass is
// placed from the small ghost's position. If no small ghost can be made, no hourglass is made
// either.
void GloombCompanionStart(Task* boss) {
    if (!GloombCompanionCreate(boss)) return;
    GloombCompanionReset(boss);
    GloombSandglassStart(boss);
}

Task* GloombSmallGhost(Task* boss) { return SmallGhostOf(ControllerOf(boss)); }

// More than a question: an answer of 1 has already started the flight, and another 1 during a
// flight starts it over from the first leg.
int GloombCompanionThreatTest(Task* boss) {
    Task* controller = ControllerOf(boss);
    Task* ghost = SmallGhostOf(controller);
    if (!ghost) return 255;
    const TaskWork* p = PlayerTaskWorks[0];
    const int health = GloomsbyHealthOf();
    if (!p || health < 0) return 0;
    const KwVector pp = CompanionPos(p);
    const KwVector gp = CompanionPos(ghost->work);
    const KwVector bp = CompanionPos(boss->work);
    const int g = GloombBearingGap(&gp, &pp);
    // The lead must be inside the limit and no further in bearing from the small ghost than from
    // the boss. At health 4, gaps of 9000 to the small ghost and 12000 to the boss start a flight;
    // the same gaps swapped do not.
    if (g >= GloombThreatLimit(health) || g > GloombBearingGap(&bp, &pp)) return 0;
    TaskWork* c = controller->work;
    c->flags |= CompanionFleeing;
    MoveWorkOf(controller)->target = bp;
    c->mode = CompanionFlee;
    c->subMode = 0;
    return 1;
}

// Gives 0 during the intro wait and the flight, so a caller can ask repeatedly until the small
// ghost is back.
int GloombCompanionSettle(Task* boss) {
    Task* controller = ControllerOf(boss);
    if (!controller || controller->work->mode != CompanionFollow) return 0;
    MoveWork* m = MoveWorkOf(controller);
    m->velocity.x = m->velocity.z = 0.0f;
    controller->work->flags &= static_cast<std::uint16_t>(~CompanionFleeing);
    return 1;
}

int GloombCompanionIsFleeing(Task* boss) {
    Task* controller = ControllerOf(boss);
    return controller && (controller->work->flags & CompanionFleeing) ? 1 : 0;
}

// The hourglass is looked up on each call because it can be gone while the boss's link still
// points to it; the link is then cleared.
int GloombSandglassFollow(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w || !w->companion.hourglass) return 0;
    Task* glass = SandglassFind(0);
    if (!glass) {
        w->companion.hourglass = nullptr;
        return 0;
    }
    Task* controller = ControllerOf(boss);
    Task* ghost = SmallGhostOf(controller);
    if (!ghost || SmallGhostBeaten(ghost)) {
        const KwVector at = ghost ? CompanionPos(ghost->work) : CompanionPos(glass->work);
        // The drop angle is the bearing from the arena's centre to the small ghost, or to the
        // hourglass itself when no small ghost is left. The link stays set, which lets
        // GloombCompanionReset hang the hourglass over a new small ghost.
        SandglassDrop(glass, GloombAngleOf(at.x - GloombCentreX, at.z - GloombCentreZ));
        return 0;
    }
    const TaskWork* g = ghost->work;
    KwVector at = {g->position.x, g->position.y + 20.0f, g->position.z};
    if (controller->work->flags & CompanionFleeing) {
        // In flight the hourglass is held 20 ahead at the small ghost's own height instead of 20
        // above. Adding the quarter turn gives the true facing: a rotation of 0 puts it 20 further
        // along x.
        const Angle a = static_cast<Angle>(g->rotation[1] + 0x4000);
        at = {g->position.x + 20.0f * kwGetSine(a), g->position.y, g->position.z + 20.0f * kwGetCosine(a)};
    }
    SandglassCarry(&at, glass, 0x4000);
    return 1;
}
