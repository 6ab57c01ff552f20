// Stage 23's stone platforms: the cube that swings along a line, bobs and
// rolls about its own X axis (squaring itself up while a player stands level
// on any cube), the bobbing pillar-topped platform with its ground shade, and
// the fixed platform of five heights. The moving ones are dynamic land whose
// movement this update goes into their ride records.
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float UgokiLightRadius[6] = {71, 71, 87, 71, 71, 87};
constexpr float KoteiHeights[5] = {10, 60, 110, 160, 210};
constexpr float KoteiRadius[5] = {63.0617f, 83.2949f, 95.1475f, 111.436f, 130.511f};

// auxWork holds the spot where the platform was placed. The create methods check that it exists
// before the first use; movement is worked out from here, not from the last position.
KwVector& Home(Task* t) { return *TaskWorkView<KwVector>(t->auxWork); }
MovableLandSlot* PlatformSlot(Task* t) { return reinterpret_cast<MovableLandSlot*>(t->velocityWork); }

// A slot from the template at the position, turned by the angles; without a
// free slot the platform stands without land.
void SlotClaim(Task* task, CnLandId id, KwVector scale, Angle ax, Angle ay, std::uint32_t flags) {
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) return;
    KwObject& n = slot->node;
    // Copied by value, so turning and scaling this node leaves the shared template as it was.
    n = *CloakrinLand(id);
    n.flags &= ~7u;
    n.scale = scale;
    n.angles[0] = ax;
    n.angles[1] = ay;
    n.angles[2] = 0;
    n.position = CnAt(task->work);
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    // The node is filled in before it is handed over, and the execs later move the land by writing
    // to this same node.
    DynamicLandAdd(flags, &n, task);
}

void NearFlag(TaskWork* w, float radius) {
    const KwVector at = CnAt(w);
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}

// The low byte is dropped because UgokiBob uses it as the phase: 0x4020 means heading 0x4000 and
// phase 0x2000.
Angle Heading(const TaskWork* w) { return static_cast<Angle>(w->rotation[1] & 0xFF00); }

// ---- KAITEN --------------------------------------------------------------------------------

bool PlayerLevelOnCube(bool* hold) {
    const TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* c = PlayerCharacterWorks[0];
    *hold = false;
    if (!p || !c || !(p->flags & 1) || !c->groundObject || !c->groundObject->work) return false;
    if (c->groundObject->work->objectClass != CnKaitenClass) return false;
    const int ax = std::abs(static_cast<int>(static_cast<Angle>(p->rotation[0])));
    const int az = std::abs(static_cast<int>(static_cast<Angle>(p->rotation[2])));
    if (ax >= 4096 || az >= 4096) return false;
    *hold = ax <= 64 && az <= 64;
    return !*hold;
}

void KaitenExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    // The old position and roll are taken before anything changes, since the carry below needs
    // both ends of the movement.
    const KwVector old = CnAt(w);
    const Angle r0 = static_cast<Angle>(w->timer);
    bool hold = false;
    const bool square = PlayerLevelOnCube(&hold);
    const Angle r1 = CnKaitenRoll(r0, w->rotation[2], square, hold);
    w->timer = static_cast<std::uint16_t>(r1);
    const KwVector next = CnKaitenPath(w, Home(task), GameFrameCount);
    const Angle h = Heading(w);
    // The carry: player 1 taken into the cube's last frame and out of its new one.
    KwVector move = {0, 0, 0};
    Angle ax = 0, ay = 0, az = 0;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        // The calls act on a point in reverse order: out of the old place, heading and roll, then
        // into the new ones. With no change of roll the result is just a shift by next - old.
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, next.x, next.y, next.z);
        kwRotateMatrixY(&m, h);
        kwRotateMatrixX(&m, r1);
        kwRotateMatrixX(&m, static_cast<Angle>(-r0));
        kwRotateMatrixY(&m, static_cast<Angle>(-h));
        kwTranslateMatrix(&m, -old.x, -old.y, -old.z);
        const KwVector at = CnAt(p);
        KwVector out;
        kwTransformPoint(&m, &out, &at, 0);
        move = {out.x - at.x, out.y - at.y, out.z - at.z};
        KwMatrix turn = kwIdentityMatrix();
        kwRotateMatrixX(&turn, static_cast<Angle>(-r0));
        kwRotateMatrixY(&turn, static_cast<Angle>(-h));
        kwRotateMatrixY(&turn, h);
        kwRotateMatrixX(&turn, r1);
        MatrixToAnglesZXY(&turn, &ax, &ay, &az);
    }
    if (CarryRecords* c = CarryRecordsOf(task)) {
        CarryRecord& r = c->player[0];
        // In player mode 51 the cube passes on no movement. Zeros are written rather than skipping
        // the record, so no earlier movement stays in it.
        const bool still = PlayerTaskWorks[0] && PlayerTaskWorks[0]->mode == 51;
        r.rotationDelta[0] = still ? 0 : ax;
        r.rotationDelta[1] = still ? 0 : static_cast<Angle>(-ay);
        r.rotationDelta[2] = still ? 0 : az;
        r.displacement = still ? KwVector{0, 0, 0} : move;
    }
    w->position = {next.x, next.y, next.z};
    if (MovableLandSlot* slot = PlatformSlot(task)) {
        slot->node.position = next;
        slot->node.angles[0] = r1;
        slot->node.angles[1] = h;
        slot->node.angles[2] = 0;
    }
    NearFlag(w, 86.0f);
}

void KaitenDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Place, heading and roll come in the order KaitenExec uses, so the player is carried the way
    // the cube is seen to turn.
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (Heading(w)) kwRotateMatrixY(m, Heading(w));
    if (w->timer) kwRotateMatrixX(m, static_cast<Angle>(w->timer));
    const KwVector at = CnAt(w);
    const KwAngles angles = {static_cast<Angle>(w->timer), Heading(w), 0};
    PointLightPick(&at, 71.0f);
    PointLightApply(&at, &angles);
    kwDrawGcModel(CloakrinGc(CnGcKaiten));
    PointLightEnd();
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// ---- UGOKIDAI ------------------------------------------------------------------------------

int UgokiKind(const TaskWork* w) { return (w->rotation[2] & 0xFF) % 6; }

// Cosine minus one runs from 0 to -2, so with scale.y = 10 the platform moves between its home
// height and 20 below it. With rotation[0] = 0x100 a cycle takes 256 frames. The height comes from
// the frame count alone, so no error builds up.
float UgokiBob(const TaskWork* w, std::uint32_t f) {
    const std::uint32_t a = static_cast<std::uint32_t>(w->rotation[0]) * f + (static_cast<std::uint32_t>(w->rotation[1]) & 0xFF) * 256u;
    return (kwGetCosine(static_cast<Angle>(a)) - 1.0f) * w->scale.y;
}

void UgokiExec(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    const KwVector& home = Home(task);
    const KwVector next = {home.x, home.y + UgokiBob(w, GameFrameCount), home.z};
    // The difference from the position of the last update, so it has to be taken before
    // w->position is replaced.
    const KwVector move = {0.0f, next.y - w->position.y, 0.0f};
    if (CarryRecords* c = CarryRecordsOf(task))
        for (CarryRecord& r : c->player) {
            r.rotationDelta[0] = r.rotationDelta[1] = r.rotationDelta[2] = 0;
            r.displacement = move;
        }
    w->position = {next.x, next.y, next.z};
    if (MovableLandSlot* slot = PlatformSlot(task)) slot->node.position = next;
    NearFlag(w, UgokiLightRadius[UgokiKind(w)] + 15.0f);
}

void UgokiDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int k = UgokiKind(w);
    const float s = 1.0f + w->scale.x;
    const KwVector scale = {s, 1.0f, s};
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (Heading(w)) kwRotateMatrixY(m, Heading(w));
    kwPushMatrixStack();
    const KwVector at = CnAt(w);
    const KwAngles angles = {0, Heading(w), 0};
    PointLightPick(&at, UgokiLightRadius[k]);
    PointLightApply(&at, &angles);
    DrawGcModelScaledXYZ(CloakrinGc(static_cast<CnGcId>(CnGcUgoki0 + k)), &scale);
    PointLightEnd();
    kwPopMatrixStack();
    // The matrix is still at the platform's place, so home minus position undoes the bob: 20 below
    // home gives +20.2, and the shade stays still, 0.2 over the home height.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, Home(task).y - w->position.y + 0.2f, 0.0f);
    DrawChunkModelScaledXYZ(CloakrinCnk(CnCnkUgokiShade), &scale);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

// ---- KOTEIDAI ------------------------------------------------------------------------------

int KoteiKind(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) % 5; }

void KoteiDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int k = KoteiKind(w);
    const float s = 1.0f + w->scale.x;
    const KwVector scale = {s, 1.0f, s};
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    CnPushAt(w);
    const KwVector at = CnAt(w);
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, KoteiRadius[k]);
    PointLightApply(&at, &angles);
    DrawGcModelScaledXYZ(CloakrinGc(static_cast<CnGcId>(CnGcKotei0 + k)), &scale);
    PointLightEnd();
    kwPopMatrixStack();
    kwDrawControlFlags = control;
}

} // namespace

Angle CnKaitenRoll(Angle roll, std::int32_t rotationZ, bool square, bool hold) {
    if (square) {
        // The nearest quarter turn: 0x5000 + 0x2000 = 0x7000 gives quarter 1, 0x4000, while 0x6800
        // gives quarter 2, 0x8000. The mask brings a roll just under a full turn back to 0.
        const auto q = static_cast<Angle>(((((static_cast<std::int32_t>(roll) + 0x2000) >> 14) & 3) << 14));
        return AngleInterpolate(roll, q, 32, 1);
    }
    if (hold) return roll;
    // The step follows the change in sine, so the cube turns fast near 0 and 0x8000 and slowly
    // near 0x4000 and 0xC000. From roll 0 with rotationZ 0x400 it is 0.098 * 4096, about 401
    // units. Where the two sines are equal, the floor of 0.001, about 4 units, keeps the cube from
    // stopping for good. With rotationZ 0 it does not roll.
    float d = std::fabs(kwGetSine(static_cast<Angle>(roll + rotationZ)) - kwGetSine(roll));
    if (rotationZ != 0 && d < 0.001f) d = 0.001f;
    return static_cast<Angle>(static_cast<std::int32_t>(static_cast<float>(roll) + d * 4096.0f));
}

KwVector CnKaitenPath(const TaskWork* w, const KwVector& home, std::uint32_t f) {
    // Stage 21's platform path: the same swing and bob from the rotation bytes,
    // in unsigned 32-bit phases.
    return AshibaPathPoint(w, home, f);
}

Angle CnKaitenRollOf(const Task* task) { return static_cast<Angle>(task->work->timer); }

float CnKoteidaiHeight(float scaleZ) { return KoteiHeights[static_cast<int>(std::fabs(scaleZ)) % 5]; }

void ObjectCnKaiten(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (!task->auxWork || !task->extraWork) {
        task->exec = TaskFree;
        return;
    }
    // This has to come first, as CnKaitenPath works from it.
    Home(task) = CnAt(w);
    // The start places it with the bob's full cosine; the first exec moves it
    // onto its path.
    KwVector at = CnKaitenPath(w, Home(task), GameFrameCount);
    at.y += w->scale.y;
    w->position = {at.x, at.y, at.z};
    task->display = KaitenDisplay;
    task->exec = KaitenExec;
    task->destructor = LandObjectRelease;
    // SlotClaim copies the task's position into the land, so the position must be set by now.
    SlotClaim(task, CnLandKaiten, {1.0f, 1.0f, 1.0f}, 0, Heading(w), 0x38000001u);
    w->timer = 0;
    // PlayerLevelOnCube knows a cube by this class.
    w->objectClass = CnKaitenClass;
}

void ObjectCnUgokidai(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    if (!task->auxWork || !task->extraWork) {
        task->exec = TaskFree;
        return;
    }
    // Home is stored before the bob is added; otherwise the starting offset would become part of
    // it and count twice.
    Home(task) = CnAt(w);
    w->position.y += UgokiBob(w, GameFrameCount);
    task->display = UgokiDisplay;
    task->exec = UgokiExec;
    task->destructor = LandObjectRelease;
    const float s = 1.0f + w->scale.x;
    constexpr CnLandId Heights[3] = {CnLandUgoki30, CnLandUgoki50, CnLandUgoki70};
    SlotClaim(task, Heights[UgokiKind(w) % 3], {s, 1.0f, s}, 0, static_cast<Angle>(w->rotation[1]), 0x28000001u);
}

void ObjectCnKoteidai(Task* task) {
    if (CnRangeGone(task)) return;
    TaskWork* w = task->work;
    const float t = CnKoteidaiHeight(w->scale.z), s = 1.0f + w->scale.x;
    // The centre lies at half the height, so the box stands on the platform's base: kind 1 with
    // scale.x 0 gives centre 30 and half height 30, covering 0 to 60.
    const CollisionShape box = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, t * s * 0.5f, 0.0f}, 25.0f * s, t * s * 0.5f,
                                25.0f * s, 0, 0, 0, 0};
    task->display = KoteiDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &box, 1, 4);
}
