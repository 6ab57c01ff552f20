// The missile silo and the object link table. A missile rises out of its
// base; when a player steps onto the plate it turns to its target, flies there
// in a straight line and bursts, handing its position to every object that
// registered a link word under the silo's group (the cages break). By its
// firing type it then re-arms, is spent, or waits for a switch or for an enemy
// group to be defeated.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

// A null word marks a free row. The scans test the word before the key, so the -1 key of an empty
// row is never compared with a group.
ObjLinkRow ObjLinkTable[ObjLinkRows] = {
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
    {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr},
};

struct SiloWork {
    GimLandNode base;
    // Frame of the missile's own motion. It climbs from 0 to 7 once the missile stands at full
    // height, and firing waits for 7.
    float pose;
    float door;
    // Angles in 65536 units per turn, kept in 32 bits and cut down to Angle when a matrix is
    // built.
    std::int32_t roll, yaw, pitch;
    KwVector moving;  // linked words receive this field's address
    float glow;
    // 1 while the plate is free and 0 while pressed. It serves both as the firing condition and as
    // the plate's drawn height offset.
    float plateFree;
    std::int32_t presser;
};

namespace {

const char SiloSourceFile[] = "MissileSilo";
constexpr float SiloBaseRadius = 27.37f;
constexpr float SiloSpeed = 5.1f;

LandBoxModel SiloLandBox;
bool SiloLandBuilt = false;

const CollisionShape SiloMissileShape = {0, ColliFormCapsule, 0x77, 0xF6, 0x600, {4.7f, 0.4f, 0}, 2.4f, 6.0f, 5.0f,
                                         0, 0, 0, 0x4000};

SiloWork* SiloOf(Task* task) { return StageRecordOf<SiloWork>(task); }
// The low two bits of rotation[0] pick the type and bit 0x10 hangs the silo upside down, so 0x12
// is an inverted silo of type 2.
int SiloType(const TaskWork* w) { return w->rotation[0] & 3; }
bool SiloUpsideDown(const TaskWork* w) { return (w->rotation[0] & 0x10) != 0; }
// Five bits keep the group between 0 and 31. It indexes SwitchTable and EnemyGroupCounts as well
// as matching link keys.
int SiloGroup(const TaskWork* w) { return w->rotation[2] & 0x1F; }
float SiloStandY(const TaskWork* w) { return w->position.y + (SiloUpsideDown(w) ? -9.0f : 9.0f); }

bool SiloLinkExists(int group) {
    // Just the low 16 bits of a key take part in the match, so a registrant may keep other data in
    // the upper half.
    for (const ObjLinkRow& row : ObjLinkTable)
        if (row.word && (row.key & 0xFFFF) == group) return true;
    return false;
}

// Every word of the group receives the missile's position.
void SiloLinksInform(int group, const KwVector* position) {
    for (ObjLinkRow& row : ObjLinkTable)
        if (row.word && (row.key & 0xFFFF) == group) *row.word = position;
}

// Every word still holding the missile's position forgets it.
void SiloLinksForget(const KwVector* position) {
    // The match is by address, not by coordinates, so words that another silo of the same group
    // has filled are left alone.
    for (ObjLinkRow& row : ObjLinkTable)
        if (row.word && *row.word == position) *row.word = nullptr;
}

KwVector SiloTurn(const TaskWork* w, const KwVector& local) {
    // A turn about Y in the same sense as the yaw used for aiming: a quarter turn takes (1, 0, 0)
    // to (0, 0, -1).
    const float a = GimRadians(w->rotation[1]);
    return {local.x * std::cos(a) + local.z * std::sin(a), local.y, -local.x * std::sin(a) + local.z * std::cos(a)};
}

bool SiloPlatePressedBy(int p, const KwVector& plate) {
    const TaskWork* pw = PlayerTaskWorkAt(p);
    // A player whose low two flag bits are both clear cannot press the plate.
    if (!pw || !(pw->flags & 3)) return false;
    const float dx = pw->position.x - plate.x, dy = pw->position.y - plate.y, dz = pw->position.z - plate.z;
    return dx * dx + dy * dy + dz * dz < 6.5f * 6.5f;
}

void SiloPlateStep(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    // The inverted offset negates x and y, which equals the half turn about Z that the display
    // applies. The two must stay in step or the trigger leaves the drawn plate.
    const KwVector local = SiloUpsideDown(w) ? KwVector{15.1f, -2.6f, 0.0f} : KwVector{-15.1f, 2.6f, 0.0f};
    const KwVector turned = SiloTurn(w, local);
    const KwVector plate = {w->position.x + turned.x, w->position.y + turned.y, w->position.z + turned.z};
    bool pressed = false;
    s->presser = 0;
    // Player 0 is tested first and therefore counts as the presser when both players stand on the
    // plate.
    if (SiloPlatePressedBy(0, plate)) {
        pressed = true;
    } else {
        s->presser = 1;
        pressed = SiloPlatePressedBy(1, plate);
    }
    if (pressed) {
        // The press is caught on the change from free to pressed, so plateFree must be read here
        // before it is overwritten below. subMode then stays 1 until the reset step and keeps the
        // silo running through a game freeze.
        if (w->subMode == 0 && s->plateFree == 1.0f) w->subMode = 1;
        s->plateFree = 0.0f;
    } else {
        s->plateFree = 1.0f;
    }
}

// The nozzle frame: translate to the missile, turn by its yaw and pitch.
KwMatrix SiloMissileFrame(const SiloWork* s) {
    // Roll is left out because it turns about the X axis, and the points sent through this frame
    // lie on that axis.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, s->moving.x, s->moving.y, s->moving.z);
    kwRotateMatrixY(&m, static_cast<Angle>(s->yaw));
    kwRotateMatrixZ(&m, static_cast<Angle>(s->pitch));
    return m;
}

KwVector SiloNozzle(Task* task, const SiloWork* s, const KwMatrix& m) {
    const KwVector local = {-0.2f, 0.0f, 0.0f};
    KwVector n;
    kwTransformPoint(&m, &n, &local, 0);
    const float at[3] = {n.x, n.y, n.z};
    // Working out the nozzle position also requests the engine sound there, so call this once per
    // frame, while aiming or flying.
    SeRequestAtTimed(0x1019, at, task->work, 1, 0, 30);
    (void)s;
    return n;
}

void SiloRestore(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    s->moving = {w->position.x, w->position.y, w->position.z};
    s->pitch = 0;
    s->yaw = w->rotation[1];
    s->roll = 0;
}

void SiloWait(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    // Repeated on each waiting frame, which holds the missile in its base with the heading of the
    // base.
    SiloRestore(task, s);
    s->door = 0.0f;
    s->pose = 0.0f;
    // Rising is assumed first, and each unmet condition below puts the mode back to waiting.
    w->mode = SiloRising;
    const int g = SiloGroup(w);
    if (SiloType(w) == 2 && !(SwitchTable[g] & SwitchOn)) w->mode = SiloWaiting;
    if (SiloType(w) == 3) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // Type 3 needs both a player within 100 units and an enemy count of zero for its group.
        if (!PlayerInSphere(&at, 100.0f) || EnemyGroupCounts[g] != 0) w->mode = SiloWaiting;
    }
    // Whatever the type, a silo stays down while no object is linked to its group, as there would
    // be nothing to inform.
    if (!SiloLinkExists(g)) w->mode = SiloWaiting;
    if (w->mode == SiloRising) {
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x1005, at, nullptr, 0, 0);
    }
}

void SiloRise(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    // The stages run one after another: the doors take about 20 calls, the 9 units of lift at 0.05
    // about 180, and the pose about 24.
    s->door += 0.05f;
    if (s->door < 1.0f) return;
    s->door = 1.0f;
    const float stand = SiloStandY(w);
    if (s->moving.y != stand) {
        const float step = stand > s->moving.y ? 0.05f : -0.05f;
        s->moving.y += step;
        // Landing exactly on the stand height matters, because the test above compares floats for
        // equality and would otherwise step back and forth around it.
        if ((step > 0.0f && s->moving.y >= stand) || (step < 0.0f && s->moving.y <= stand)) s->moving.y = stand;
        return;
    }
    s->pose = std::fmin(7.0f, s->pose + 0.3f);
    // This looks at the current state of the plate, so a player already standing there fires the
    // missile as soon as the pose is complete.
    if (s->pose >= 7.0f && s->plateFree == 0.0f) {
        s->glow = 0.0f;
        w->mode = SiloAiming;
        // Sway and bob are sines of the timer, so starting from 0 lets them begin at no offset.
        w->timer = 0;
    }
}

void SiloAim(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    // The scale of the work holds the target point in world coordinates.
    const KwVector d = {w->scale.x - s->moving.x, w->scale.y - s->moving.y, w->scale.z - s->moving.z};
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    std::int32_t wantPitch, wantYaw;
    if (!SiloUpsideDown(w)) {
        // 10430.38 is 65536 / (2 * pi), which turns radians into angle units. A target straight
        // along +z gives atan2 = pi/2 and a yaw of about -16384.
        wantPitch = static_cast<std::int32_t>(std::atan2(d.y, h) * 10430.38f);
        wantYaw = static_cast<std::int32_t>(std::atan2(d.z, d.x) * -10430.38f);
    } else {
        // The inverted missile is drawn with an extra half turn about Z, so its frame must point
        // away from the target. For a level target along +x the yaw is 0x8000, and the half turn
        // brings the nose back to +x.
        wantPitch = static_cast<std::int32_t>(std::atan2(d.y, h) * -10430.38f);
        wantYaw = 0x8000 - static_cast<std::int32_t>(std::atan2(d.z, d.x) * 10430.38f);
    }
    // The heading comes first; the pitch moves only once the heading is right.
    std::int32_t e = GimAngleDelta(wantYaw, s->yaw), f = GimAngleDelta(wantPitch, s->pitch);
    if (e != 0) {
        // At most 320 units, about 1.8 degrees, per call: a heading that is 32768 units off takes
        // 103 calls.
        e = GimClamp(e, -320, 320);
        f = 0;
    } else {
        f = GimClamp(f, -320, 320);
    }
    s->yaw += e;
    s->pitch += f;
    // Sways 10 degrees to either side, 182.044 being the units in one degree. A step of 1024 per
    // frame closes the cycle in 64 frames, while the bob below takes about 43, so the two drift
    // apart.
    s->roll = static_cast<std::int32_t>(std::sin(GimRadians(w->timer * 1024)) * 10.0f * 182.044f);
    s->moving.y = SiloStandY(w) + 0.3f * std::sin(GimRadians(w->timer * 0x600));
    ++w->timer;
    // Built after the angles and the height have changed, so that the exhaust leaves the nozzle
    // where it stands this frame.
    const KwMatrix m = SiloMissileFrame(s);
    const KwVector n = SiloNozzle(task, s, m);
    const KwVector back = {-2.7f, 0.0f, 0.0f};
    KwVector v;
    kwTransformPoint(&m, &v, &back, 1);
    v.x += (GimRandom() - 0.5f) * 0.8f;
    v.y += (GimRandom() - 0.5f) * 0.8f;
    v.z += (GimRandom() - 0.5f) * 0.8f;
    const float size = 3.5f + 2.0f * GimRandom();
    ThrustPtclCreateFast(&n, &v, size, w->position.y + 1.5f + size);
    // The doors start to close once both angles are exact, and the glow builds once they are shut,
    // at 0.07 per call, reaching 1 on the 15th.
    if (GimAngleDelta(wantYaw, s->yaw) != 0 || GimAngleDelta(wantPitch, s->pitch) != 0) return;
    s->door -= 0.05f;
    if (s->door > 0.0f) return;
    s->door = 0.0f;
    // The cap makes the glow exactly 1, which the next test and the flame colour rely on.
    s->glow = std::fmin(1.0f, s->glow + 0.07f);
    if (s->glow < 1.0f) return;
    w->timer = 0;
    w->mode = SiloFlying;
    VibRequest(s->presser, 0, 50, 5);
}

bool SiloMissileHit(Task* task) {
    Task* child = task->child;
    // Each link is checked in turn, since the child may lack its work or its collision.
    return child && child->work && child->work->collision && ColliWasHit(child);
}

std::uintptr_t SiloFlightFrames(const Task* task) {
    // The count is kept by the collision child. Without a child it reads 0, so no hit is accepted
    // and the missile flies on to its target.
    return task->child ? static_cast<std::uintptr_t>(task->child->userData.word) : 0;
}

void SiloFly(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    const KwVector d = {w->scale.x - s->moving.x, w->scale.y - s->moving.y, w->scale.z - s->moving.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Hits count after the same 15-frame threshold at which the child changes its attack bits,
    // which gives the missile time to leave its base.
    const bool hit = SiloFlightFrames(task) > 15 && SiloMissileHit(task);
    KwVector v;
    // Less than one step from the target means arrival. This also catches a distance of 0 before
    // the division in the other branch.
    if (l < SiloSpeed || hit) {
        // Linked objects are informed on arrival alone: a missile that bursts on an obstacle
        // leaves them untouched. The words keep the address until the reset step clears them.
        if (!hit) {
            s->moving = {w->scale.x, w->scale.y, w->scale.z};
            SiloLinksInform(SiloGroup(w), &s->moving);
        }
        w->mode = SiloReset;
        const KwVector burst = EffScale(d, 0.2f);
        BombPtclCreate(&s->moving, &burst, 15.0f);
        v = d;
    } else {
        // Scales the remaining way to one step: at a distance of 51 the factor is 0.1. Taking the
        // direction afresh each frame keeps rounding from building up.
        v = EffScale(d, SiloSpeed / l);
        s->moving = EffAdd(s->moving, v);
    }
    const KwMatrix m = SiloMissileFrame(s);
    const KwVector n = SiloNozzle(task, s, m);
    // No exhaust over the last 10.2 units, the final two steps.
    if (l > 2.0f * SiloSpeed) {
        KwVector t = EffScale(v, 0.5f);
        t.x += (GimRandom() - 0.5f) * 0.3f;
        t.y += (GimRandom() - 0.5f) * 0.3f;
        t.z += (GimRandom() - 0.5f) * 0.3f;
        ThrustPtclCreate(&n, &t, 3.0f + 2.0f * GimRandom());
    }
}

void SiloResetStep(Task* task, SiloWork* s) {
    TaskWork* w = task->work;
    const int g = SiloGroup(w);
    switch (SiloType(w)) {
    case 0: w->mode = SiloWaiting; break;
    case 1: w->mode = SiloSpent; break;
    case 2:
        w->mode = SiloWaiting;
        // The switch bit has to be cleared here, or the waiting step would find it still on and
        // raise the missile again at once. The other bits of the entry survive.
        SwitchTable[g] = static_cast<std::uint8_t>((SwitchTable[g] & ~SwitchOn) | SwitchChanged);
        break;
    default: break;
    }
    SiloRestore(task, s);
    s->pose = s->door = s->glow = 0.0f;
    // Lets the next press be caught again, and makes the silo stop with a game freeze once more.
    w->subMode = 0;
    SiloLinksForget(&s->moving);
}

} // namespace

// ---- The link table ----------------------------------------------------------------------------

ObjLinkRow* ObjLinkAdd(std::int32_t key, const KwVector** word) {
    // Takes the first free row and empties the word. Null comes back for a null word or a full
    // table, so the caller must be ready for no link. Add a word once: a second call would fill a
    // second row, and ObjLinkRemove frees one per call.
    if (!word) return nullptr;
    for (ObjLinkRow& row : ObjLinkTable) {
        if (row.word) continue;
        row.key = key;
        row.word = word;
        *word = nullptr;
        return &row;
    }
    return nullptr;
}

void ObjLinkRemove(const KwVector** word) {
    // Must run before the owner of the word goes away, because the silos write through the stored
    // pointer. A word that is not in the table is ignored.
    if (!word) return;
    for (ObjLinkRow& row : ObjLinkTable) {
        if (row.word != word) continue;
        row = {-1, nullptr};
        *word = nullptr;
        return;
    }
}

void ObjLinkClear() {
    // Unlike ObjLinkRemove, this drops the rows without writing to the words.
    for (ObjLinkRow& row : ObjLinkTable) row = {-1, nullptr};
}

// ---- The silo -----------------------------------------------------------------------------------

const KwVector* RocketMissilePosition(Task* silo) {
    SiloWork* s = SiloOf(silo);
    // Points into the silo's record, so it is valid no longer than the record is and follows the
    // missile as it moves.
    return s ? &s->moving : nullptr;
}

SiloAngles RocketMissileAngles(Task* silo) {
    const SiloWork* s = SiloOf(silo);
    return s ? SiloAngles{s->roll, s->yaw, s->pitch} : SiloAngles{0, 0, 0};
}

void RocketMissileInit(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    SiloWork* s = StageRecordMake<SiloWork>(task, SiloSourceFile);
    if (!s) return;
    GimmickModelsBuild();
    task->exec = RocketMissileExec;
    task->display = RocketMissileDisplay;
    task->destructor = RocketMissileDestruct;
    w->mode = SiloWaiting;
    SiloRestore(task, s);
    s->pose = s->door = s->glow = s->plateFree = 0.0f;
    const bool upsideDown = SiloUpsideDown(w);
    // One box is shared by all silos and built by the first one to be set up.
    if (!SiloLandBuilt) {
        SiloLandBox.BuildCentred(12.0f, -9.0f, 0.0f, 12.0f, SiloBaseRadius);
        SiloLandBuilt = true;
    }
    s->base.Add(task, &SiloLandBox, 1u | GimLandSizeClass(SiloBaseRadius + 5.0f),
                {w->position.x, w->position.y, w->position.z}, static_cast<Angle>(w->rotation[1]),
                upsideDown ? 0x8000 : 0);
    // The group is read before rotation[2] is rewritten. Group 5 inverted becomes 0x8005, and the
    // five-bit mask still gives 5.
    const int g = SiloGroup(w);
    w->rotation[0] &= 0x1F;
    w->rotation[2] = upsideDown ? g + 0x8000 : g;
    // The child's init copies position and angles out of the silo's record, so the record has to
    // be filled by now.
    TaskCreateChild(TaskWithWork, RocketMissileColliInit, task);
    // The destructor stores a nonzero state for a spent silo, so one that is created again stays
    // spent.
    if (task->setStatus && task->setStatus->state != 0) w->mode = SiloSpent;
}

void RocketMissileExec(Task* task) {
    TaskWork* w = task->work;
    SiloWork* s = SiloOf(task);
    if (!s) return;
    // The range check is skipped from SiloFlying on, so a flight is not cut short when the base is
    // far away. The test depends on the order of the mode values.
    if (w->mode < SiloFlying && ObjectRangeCheckDefault(task)) return;
    // Runs ahead of the freeze test, so a press made during a freeze sets subMode and lets the
    // silo advance in the same call.
    SiloPlateStep(task, s);
    if (!GameFreeze || w->subMode != 0) {
        switch (w->mode) {
        case SiloWaiting: SiloWait(task, s); break;
        case SiloRising: SiloRise(task, s); break;
        case SiloAiming: SiloAim(task, s); break;
        case SiloFlying: SiloFly(task, s); break;
        case SiloReset: SiloResetStep(task, s); break;
        default: break;
        }
    }
    const KwVector base = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&base, SiloBaseRadius + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void RocketMissileDestruct(Task* task) {
    SiloWork* s = SiloOf(task);
    if (task->work && task->work->mode == SiloSpent && task->setStatus) task->setStatus->state = 1;
    if (s) {
        // The land node and the missile position both live in the record, so they must be unhooked
        // before StageRecordFree. The child reads the record too and goes first as well.
        s->base.Remove(task);
        // No linked object may follow the position of a missile that is gone.
        SiloLinksForget(&s->moving);
    }
    TaskFreeChildren(task);
    StageRecordFree(task, SiloSourceFile);
}

void RocketMissileDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SiloWork* s = SiloOf(task);
    if (!w || !s) return;
    const bool upsideDown = SiloUpsideDown(w);
    SetDrawControlFlags(0x2400);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (upsideDown) kwRotateMatrixZ(m, 0x8000);
    // The base, lit by the stage's point lights, its doors at the door frame.
    GimTexSet(GimTex::SiloBase);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), static_cast<Angle>(upsideDown ? 0x8000 : 0)};
    PointLightPick(&at, SiloBaseRadius);
    PointLightApply(&at, &angles);
    kwDrawGcMotion(GimTreeMotion(GimTree::SiloBase), GimTreeRoot(GimTree::SiloBase), s->door);
    PointLightEnd();
    // The plate: 2.6 up when free, 1.6 while pressed.
    const bool fogged = kwFogSettings().enable > 0;
    // Fog is switched off for the plate and back on only if it was on before.
    if (fogged) EffFogSwitch(false);
    GimTexSet(GimTex::SiloPlate);
    kwPushMatrixStack();
    // With the plate free this is the point (-15.1, 2.6, 0) that the press test measures from.
    kwTranslateMatrix(kwGetCurrentMatrix(), -15.1f, s->plateFree + 1.6f, 0.0f);
    GimDraw(GimCnk::SiloPlate);
    kwPopMatrixStack();
    if (fogged) EffFogSwitch(true);
    kwPopMatrixStack();
    ClearDrawControlFlags(0x2400);
    if (w->mode != SiloRising && w->mode != SiloAiming && w->mode != SiloFlying) return;
    // The missile gets its own matrix level because its position is in world coordinates, not
    // relative to the base.
    kwPushMatrixStack();
    m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, s->moving.x, s->moving.y, s->moving.z);
    kwRotateMatrixY(m, static_cast<Angle>(s->yaw));
    kwRotateMatrixZ(m, static_cast<Angle>(s->pitch));
    kwRotateMatrixX(m, static_cast<Angle>(s->roll));
    if (upsideDown) kwRotateMatrixZ(m, 0x8000);
    GimTexSet(GimTex::Missile);
    kwDrawMotion(GimTreeMotion(GimTree::Missile), GimTreeRoot(GimTree::Missile), s->pose);
    // The exhaust flame in the constant colour of its glow, dimmer on odd frames.
    const std::uint32_t control = kwDrawControlFlags;
    // The flags are saved above and put back after the flame, so the change does not reach later
    // drawing.
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
    const float glow = s->glow * ((GameFrameCount & 1) ? 0.6f : 1.0f);
    SetConstantMaterialColor(1.0f, glow, glow, glow);
    GimTexSet(GimTex::MissileFlame);
    GimDraw(GimCnk::MissileFlame);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

void RocketMissileColliInit(Task* child) {
    Task* silo = child->parent;
    const SiloWork* s = silo ? SiloOf(silo) : nullptr;
    if (!s || !child->work) return;
    ColliInit(child, &SiloMissileShape, 1, 4);
    child->exec = RocketMissileColliExec;
    child->destructor = EmptyFunc;
    child->userData.word = 0;
    const bool upsideDown = SiloUpsideDown(silo->work);
    child->work->position = {s->moving.x, s->moving.y, s->moving.z};
    child->work->rotation[0] = 0;
    // The capsule takes the half turn in its yaw, where the display turns the inverted model about
    // Z.
    child->work->rotation[1] = s->yaw + (upsideDown ? 0x8000 : 0);
    child->work->rotation[2] = s->pitch;
}

void RocketMissileColliExec(Task* child) {
    Task* silo = child->parent;
    const SiloWork* s = silo ? SiloOf(silo) : nullptr;
    if (!s || !child->work || !child->work->collision) return;
    const bool upsideDown = SiloUpsideDown(silo->work);
    child->work->position = {s->moving.x, s->moving.y, s->moving.z};
    child->work->rotation[1] = s->yaw + (upsideDown ? 0x8000 : 0);
    child->work->rotation[2] = s->pitch;
    CollisionShape& shape = child->work->collision->shapes[0];
    if (silo->work->mode == SiloFlying) {
        // After 15 flight frames the missile bursts on what it hits.
        if (child->userData.word > 15) shape.attack = static_cast<std::uint8_t>((shape.attack & ~1) | 2);
        else ++child->userData.word;
    } else {
        // Outside flight both bits are off and the count returns to 0, so a re-armed missile gets
        // the full delay again.
        shape.attack &= static_cast<std::uint8_t>(~3);
        child->userData.word = 0;
    }
    // Registered on each call, after the shape and position have been brought up to date.
    ColliRegister(child);
}
