// The AKAHIGE hovering bomber.
#include "src/Enemy/akahige/Akahige.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// Runs the flyer that hovers about its placed point and sets its rack of bombs going. AkahigeExec
// sets up on mode 0, then steps patrol or attack, and after a defeat passes through the remove
// mode before the task is deleted. Carrier and bombs talk through the carrier's TaskWork: the
// bombs watch for the attack mode and for AkahigeDown, and a bomb that starts homing sets
// AkahigeReleased, which sends the carrier back to patrol.
Task* AkahigeTexKeeper = nullptr;
// These three take the kind kept in subMode; 1 picks the second set and other values the first.
KwModel* AkahigeBodyModel(int kind);
KwObject* AkahigeBodyTree(int kind);
KwModel* const* AkahigePieces(int kind);

namespace {

const char AkahigeSourcePath[] = "..\\..\\src\\Enemy\\akahige\\e_akahige.c";

// Both spheres lie on the body's X axis, spanning -22 to 2 and -25 to -17, so they overlap.
const CollisionShape AkahigeShapes[2] = {
    {0, ColliFormSphere, 0x07, 0x21, 0x100400u, {-10.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x580400u, {-21.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

bool AkahigeFrozen() { return GameFreeze != 0; }

// Attacked once this spawn: the placement status keeps it (with a copy in the
// patrol record for a task without a status).
bool AkahigeAttacked(Task* task) {
    // With a status its bit alone decides; the box is read just for a task without one.
    if (task->setStatus) return (task->setStatus->flags & SetStatusObject4) != 0;
    const AkahigePatrolBox* box = AkahigeBoxOf(task);
    return box && box->attacked;
}
// Written to both places, so AkahigeAttacked finds it whichever one it reads.
void AkahigeMarkAttacked(Task* task) {
    if (task->setStatus) task->setStatus->flags |= SetStatusObject4;
    if (AkahigePatrolBox* box = AkahigeBoxOf(task)) box->attacked = 1;
}

void AkahigeJets(Task* task, EnemyWork* e, bool attacking) {
    TaskWork* w = task->work;
    // A carrier whose home range is under 10 trails no jets.
    if (AkahigeFrozen() || std::fabs(RobotHomeRange(e)) < 10.0f) return;
    const bool slow = attacking || (w->flags & (RobotReturning | RobotPlayerNear));
    const KwVector local = {slow ? -0.3f : -0.7f, 0.0f, 0.0f};
    KwVector v;
    OrpelBodyDirection(w, &local, &v);
    const float vel[3] = {v.x, v.y, v.z};
    const auto jet = [&](KwVector point, std::uint8_t kind) {
        KwVector at;
        OrpelBodyPoint(w, &point, &at);
        const float p[3] = {at.x, at.y, at.z};
        EnemyJetCreate(nullptr, p, kind, vel);
    };
    jet({attacking ? -27.0f : -30.0f, 0.0f, 0.0f}, 0);
    // Kind 1 has the tail jet alone; kind 0 adds three more spread around the body axis.
    if (w->subMode != 0) return;
    for (KwVector p : {KwVector{-15.0f, 14.0f, 0.0f}, KwVector{-15.0f, -7.0f, -13.0f}, KwVector{-15.0f, -7.0f, 13.0f}})
        jet(p, 1);
}

bool AkahigeDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // AkahigeDown passes this test without a hit on the carrier itself: a bomb struck on the rack
    // sets it, and the carrier is then defeated here.
    if (!EnemyCheckDamage(w, e) && !(w->flags & AkahigeDown)) return false;
    // A thrown object with nobody behind it does no harm.
    const Task* partner = ColliGetKind1HitTask(task);
    if (partner && partner->work && partner->work->objectClass == 6 && e->attackerPlayer == -1 && !(w->flags & AkahigeDown)) {
        // Both marks are cleared so that the ignored hit leaves no damage behind on the carrier.
        w->flags &= static_cast<std::uint16_t>(~0x4);
        e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
        return false;
    }
    w->mode = AkahigeDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    EnemyBreakApart(w, AkahigePieces(w->subMode), &AkahigeTexList);
    const std::uint32_t points = w->subMode == 1 ? 200 : 100;
    // Kind 0 scores 100 and kind 1 scores 200; an attack action hit makes that 200 and 400.
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? points * 2 : points);
    EnemyDefeat(w, e);
    // The bombs test this flag at the start of AkahigeBombExec and free themselves.
    w->flags |= AkahigeDown;
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.1f, 0.1f, 0.1f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, AkahigeBodyTree(w->subMode), &AkahigeTexList, &scale, &offset);
    }
    return true;
}

// The near flag is renewed early because the movement, the jets' speed and the attack test below
// read it. With a player near and the bombs unspent the carrier stops patrolling and just turns;
// once it has attacked it patrols on, player or not.
void AkahigePatrolStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OrpelHomeLeash(w, e);
    if (EnemyPlayerInRangeOfHome(e))
        w->flags |= RobotPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~RobotPlayerNear);
    EnemyTurnHomeOrPlayer(w, e);
    if (!(w->flags & RobotPlayerNear) || AkahigeAttacked(task)) EnemyHoverPatrolMove(e, w);
    if (!AkahigeFrozen()) {
        // The height is set from home each frame, not added up, so the bob cannot drift. With
        // 0x10000 to a full turn, steps of 0x200 give one bob of 2 up and down in 128 frames.
        w->position.y = e->home[1] + 2.0f * kwGetSine(e->kindAngle);
        e->kindAngle += 0x200;
    }
    AkahigeJets(task, e, false);
    if (AkahigeDamageCheck(task, e)) return;
    if (!AkahigeFrozen()) ++w->timer;
    if (AkahigeAttacked(task) || !(w->flags & RobotPlayerNear)) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(&at));
    // Stays zero without a player, or with one straight above or below; the facing test then
    // yields 0 and no attack starts.
    float dx = 0.0f, dz = 0.0f;
    if (pw) {
        dx = pw->position.x - at.x;
        dz = pw->position.z - at.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 0.0f) {
            dx /= len;
            dz /= len;
        }
    }
    // Facing the player: the bombs go.
    if (dx * kwGetCosine(w->rotation[1]) - dz * kwGetSine(w->rotation[1]) > 0.906f) {
        // The product of heading and unit direction is above 0.906, so the player is within about
        // 25 degrees of straight ahead. Height plays no part.
        w->mode = AkahigeAttack;
        w->timer = 0;
        AkahigeMarkAttacked(task);
    }
}

void AkahigeSetUp(Task* task) {
    TaskWork* w = task->work;
    if (task->setStatus) task->setStatus->flags = static_cast<std::uint16_t>(task->setStatus->flags & ~SetStatusObject4);
    auto* box = static_cast<AkahigePatrolBox*>(MemCalloc(1, sizeof(AkahigePatrolBox), AkahigeSourcePath, 206));
    if (!box) return;
    // The box must be decoded here: rotation X and Z and scale Y carry its parameters and are
    // overwritten further down.
    task->auxWork = reinterpret_cast<AuxWork*>(box);
    *box = AkahigeBoxFromPlacement(w);
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    const int kind = static_cast<int>(w->scale.x);
    w->subMode = static_cast<std::uint8_t>(kind == 1 ? 1 : 0);
    // A whole scale X turns the ground shade on, for the bombs too. So 1.0 is kind 1 with a shade
    // and 1.5 is kind 1 without.
    w->id = w->scale.x == std::trunc(w->scale.x) ? 1 : 0;
    ColliInit(task, AkahigeShapes, 2, 3);
    e->viewHalfAngle = 0x71C7;
    // Just the whole part counts here, as the fraction belongs to the patrol box: 40.25 gives a
    // sight of 100 and a box reaching 50 below the carrier.
    const float sight = std::trunc(w->scale.z) + 60.0f;
    e->sightRangeSq = e->nearRangeSq = sight * sight;
    RobotSetHomeRange(e, std::trunc(w->scale.y) + 60.0f);
    e->turnStep = 0x300;
    e->velocity[0] = 0.4f;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    if (w->id == 1) {
        e->shadeSize = 12.0f;
        e->shadeAspect = 1.8f;
    }
    w->rotation[0] = w->rotation[2] = 0;
    w->scale.y = 2.0f;
    EnemyTexKeep(&AkahigeTexKeeper, &AkahigeTexList, "E_AKAHIGETEX");
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    EnemyJetTexLoad();
    ExplosionTexLoad();
    task->display = AkahigeDisplay;
    task->destructor = OrpelDestructor;
    w->mode = AkahigePatrol;
    // Comes last because the bombs take their number from subMode and their places from the
    // carrier's finished position and rotation.
    AkahigeBombCreate(task);
}

} // namespace

AkahigePatrolBox AkahigeBoxFromPlacement(const TaskWork* w) {
    AkahigePatrolBox box{};
    const auto rx = static_cast<std::int16_t>(w->rotation[0]), rz = static_cast<std::int16_t>(w->rotation[2]);
    if (rx == 0 || rz == 0) return box;
    box.hasBox = 1;
    const auto span = [](std::int16_t word, float at, float* hi, float* lo) {
        // The signed high byte shifts the centre and the low byte gives the half width, both in
        // steps of 2. At X 100 the word 0x050A gives centre 110 and half 20, so 90 to 130; 0xFB0A
        // gives centre 90.
        const float centre = at + 2.0f * static_cast<float>(word >> 8);
        const float half = 2.0f * static_cast<float>(word & 0xFF);
        *hi = centre + half;
        *lo = centre - half;
    };
    span(rx, w->position.x, &box.xMax, &box.xMin);
    span(rz, w->position.z, &box.zMax, &box.zMin);
    // The fraction of scale Y is the reach upward and that of scale Z the reach downward: 0.25
    // means 50.
    box.yMax = w->position.y + std::fabs(w->scale.y - std::trunc(w->scale.y)) * 200.0f;
    box.yMin = w->position.y - std::fabs(w->scale.z - std::trunc(w->scale.z)) * 200.0f;
    return box;
}

void AkahigeExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == 0) {
        AkahigeSetUp(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    // A defeated carrier spends one run changing to the remove mode and is deleted on the
    // following one. A lost EnemyWork or box deletes it at once.
    if (!e || !task->auxWork || w->mode >= AkahigeDefeated) {
        if (e && task->auxWork && w->mode == AkahigeDefeated) {
            w->mode = AkahigeRemove;
            return;
        }
        ObjectDeletePermanent(task);
        return;
    }
    if (w->mode == AkahigePatrol) {
        AkahigePatrolStep(task, e);
    } else if (!AkahigeDamageCheck(task, e)) {
        if (!AkahigeFrozen()) ++w->timer;
        AkahigeJets(task, e, true);
        // The attack has no time limit of its own; it ends on the flag a bomb sets when it starts
        // homing. The flag is cleared here so that it is used up once.
        if (w->flags & AkahigeReleased) {
            w->flags &= static_cast<std::uint16_t>(~AkahigeReleased);
            w->mode = AkahigePatrol;
            w->timer = 0;
        }
    }
    // Read after the step, so a carrier defeated in this very run already drops its sound and its
    // collision.
    const bool down = w->mode >= AkahigeDefeated;
    if (!AkahigeFrozen()) {
        EnemyStorePosition(e, w);
        if (w->flags & RobotPlayerNear) {
            const KwVector eye = {2.7f, -1.5f, 0.0f};
            KwVector at;
            OrpelBodyPoint(w, &eye, &at);
            const float p[3] = {at.x, at.y, at.z};
            EnemyLightCreate(task, p, 2);
        }
        if (!down) {
            const float here[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtOrMove(0x4011, here, w, 50, 80);
        }
    }
    if (!down) ColliRegister(task);
}

void AkahigeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        // The model sits a quarter turn off the heading, hence the added 0x4000.
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(&AkahigeTexList);
        kwWalkObjectTree(AkahigeBodyTree(w->subMode), kwDrawChunkModelCallback);
        kwPopMatrixStack();
    }
    if (w->id == 1) EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
