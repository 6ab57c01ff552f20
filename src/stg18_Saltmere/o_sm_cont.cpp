// The lagoon's wooden crate and its pots. Crates stack: breaking one drops
// the crates above it a level; a broken crate bursts into its pieces, throws
// dust, scores, may free a small animal and never comes back. The large pot
// breaks only to a treasure hunter's attack and stays broken; the small pot
// is carried and thrown and may hold an animal.
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg25_Cryptel/Lionhead.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"

#include <cmath>

namespace {

CollisionShape SmContShape = {0, ColliFormBox, 0x77, 0x04, 0x4400, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};

// Held in subMode and run through in this order; nothing leads back to an earlier state.
enum : std::uint8_t { SmContIntact = 0, SmContBreaking = 1, SmContBroken = 2 };
constexpr int SmContPieces = 24;

KwTexName CrateNames[3] = {{"dz_sm_kanoe_blueline64", 0, nullptr}, {"dz_sm_kanoe_deck64", 0, nullptr},
                           {"dz_sm_kanoe_tri128", 0, nullptr}};
KwTexList CrateList = {CrateNames, 3};

// Picks one of two looks from the whole part of scale.x: 3.7 gives 1, -2.0 gives 0. Without fabs
// an odd negative scale would give -1.
int LookOf(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.x)) % 2; }

// Looks for a player's attack among the crate's hits, last to first, and acts on the first one
// found, so two attackers in one step still score and burst once. On true the crate is in the
// breaking state.
bool SmContBreakTest(Task* task) {
    TaskWork* w = task->work;
    for (int i = ColliHitCount(task) - 1; i >= 0; --i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        if (!hit || !hit->other || !PlayerAttackHit(task, hit->other)) continue;
        const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
        for (int k = 0; k < 14; ++k) {
            const float spin = 2.5f + 4.0f * SaltmereRandom();
            const float speed = 0.5f + SaltmereRandom();
            const float distance = 7.0f + 3.0f * SaltmereRandom();
            DustPtclBurst(&at, distance, speed, spin);
        }
        // The timer counted up while the crate was intact; the breaking state has to start from 0.
        w->timer = 0;
        w->subMode = SmContBreaking;
        const float here[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(0x1010, here, nullptr, 1, 127, 80);
        Task* other = hit->other;
        const int p = PlayerIndexOfTask(other);
        if (other->work && other->work->objectClass == 1 && (p == 0 || p == 1)) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            // In mode 69 character 0 goes through with its speed kept. Any other player body, or
            // one without character work, is stopped and its pad shaken.
            const bool spin = other->work->mode == 69 && cw && cw->characterId == 0;
            if (!spin) {
                PlayerSetVelocity(p, 0, 0, 0);
                VibRequest(p, 0, 7, 3);
            }
        }
        ScoreAdd(20);
        return true;
    }
    return false;
}

void SmContThrowPieces(Task* task) {
    const TaskWork* w = task->work;
    const StackBoxWork* s = StackBoxWorkOf(task);
    float floor = w->position.y;
    // Bit 0 of rotation[0] asks for pieces with no floor. Otherwise they get the ground found by
    // the stack code, and the crate's own height if none was found.
    if (w->rotation[0] & 1) floor = LandNoGround;
    else if (s && s->ground != LandNoGround) floor = s->ground;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector half = {10, 10, 10};
    const int look = LookOf(w);
    for (int k = 0; k < SmContPieces; ++k) {
        // Cycles the three piece models. The look only shifts the start, 0, 1, 2 or 1, 2, 0, so
        // the 24 pieces hold eight of each either way.
        KwModel* piece = SaltmereCnk(static_cast<SmCnkId>(SmCnkPiece0 + (k + look) % 3));
        EfCrash3DPiece(&at, 1, &half, static_cast<Angle>(w->rotation[1]), 0.4f + 0.8f * SaltmereRandom(), floor, piece,
                       &CrateList, 0);
    }
}

bool SmContNearCamera(const TaskWork* w, const KwVector& camera) {
    const float dx = w->position.x - camera.x, dy = w->position.y - camera.y, dz = w->position.z - camera.z;
    // Squared distance, so 900 means within 30 units.
    return dx * dx + dy * dy + dz * dz < 900.0f;
}

} // namespace

// Chance in percent up to 9, certain from 10 on, none at 0 or below: with n 3 a draw of 0.02 frees
// an animal and 0.05 does not.
bool SmContAnimalFreed(int n, float draw) { return n > 9 || (n > 0 && draw < static_cast<float>(n) * 0.01f); }

void ObjectSmCont(Task* task) {
    if (!StackBoxStart(task, SmContExec, &SmContShape)) return;
    TaskWork* w = task->work;
    task->display = SmContDisp;
    w->subMode = SmContIntact;
    // The high four bits are the animal chance, the low four its kind modulo 3. 0x52 gives n 5, a
    // five percent chance, and kind 2.
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
}

// One step of a crate: fall, then the work of its state, then registration for collision. The step
// that breaks the crate and the step that removes it return before registration.
void SmContExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    StackBoxFallStep(task, &SmContShape);
    if (w->subMode == SmContIntact) {
        if (SmContBreakTest(task)) return;
        ++w->timer;
        StackBoxFindGround(task);
    } else if (w->subMode == SmContBreaking) {
        if (StackBoxBreakingStep(task)) {
            SmContThrowPieces(task);
            // The crate lives one more step after bursting; the animal and the removal are left to
            // that step.
            w->subMode = SmContBroken;
        }
    } else {
        const int n = w->id >> 4;
        if (SmContAnimalFreed(n, SaltmereRandom()))
            MinimalPopOut((w->id & 15) % 3, w->position.x, w->position.y + 10.0f, w->position.z);
        // A crate with a set record is deleted for good so that it does not come back; one without
        // has nothing to mark and is simply freed.
        if (task->setStatus) ObjectDeletePermanent(task);
        else TaskMarkFree(task);
        return;
    }
    ColliRegister(task);
}

void SmContDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    bool faded = false;
    if (StageNumber >= 60 && StageNumber <= 62) {
        const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
        const CameraView* view = CameraViews[screen];
        if (view && SmContNearCamera(w, view->pos)) {
            // Of the crates close to the camera only the one nearest the
            // view's target is drawn, see-through.
            const Task* nearest = nullptr;
            // Squared, so a crate 100 units or more from the target is not a candidate. If no
            // close crate qualifies, nearest stays null and none of them is drawn. On equal
            // distances the earlier list entry wins.
            float best = 10000.0f;
            for (const Task* t : ComObjStackList) {
                if (!t || !t->work || t->exec != SmContExec || !SmContNearCamera(t->work, view->pos)) continue;
                const float dx = t->work->position.x - view->target.x, dy = t->work->position.y - view->target.y,
                            dz = t->work->position.z - view->target.z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < best) {
                    nearest = t;
                    best = d;
                }
            }
            if (nearest != task) return;
            faded = true;
        }
    }
    kwSetTextureList(&CrateList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    KwModel* model = SaltmereCnk(LookOf(w) ? SmCnkCrate1 : SmCnkCrate0);
    if (faded) CnkModelDrawTint(0x80FFFFFFu, model);
    else kwDrawChunkModel(model);
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

// ---- TSUBO ---------------------------------------------------------------------------------------

namespace {

const CollisionShape TsuboShapes[2] = {
    {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0, 20, 0}, 15, 15, 10, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0, 10, 0}, 10, 10, 0, 0, 0, 0, 0}};
KwTexName TsuboNames[2] = {{"dz_sm_kanoe_deck64", 0, nullptr}, {"dz_sm_palmetto_leaf128", 0, nullptr}};
KwTexList TsuboList = {TsuboNames, 2};
KwTexName MiniNames[1] = {{"dz_sm_tubo_small32", 0, nullptr}};
KwTexList MiniList = {MiniNames, 1};

void TsuboBreak(Task* task) {
    const TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector up = {0.0f, 0.3f, 0.0f};
    int parts = 0;
    const EfCrash3DPart* p = SaltmereTsuboParts(&parts);
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, p, parts, 0.7f, 0.35f, ground, &up, 80);
    // Remembered in the set status: ObjectSmTsubo reads it and starts the pot broken.
    if (task->setStatus) task->setStatus->state = 1;
}

// Registers for collision only while unbroken. The breaking step returns first, and from the next
// step on the mode keeps TsuboExec from calling this, so the pot is not registered again.
void TsuboIntact(Task* task) {
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliWasHit(task) ? ColliFindPlayerHit(task) : nullptr;
    if (hit && hit->other && HunterAttackTouch(hit->other)) {
        TsuboBreak(task);
        // A request, not the mode itself: TsuboExec takes it over at the start of its next step,
        // and until then TsuboDisp still sees an intact pot.
        w->subMode = 1;
        SeRequest(7, task, 0, 25);
        // Only a hit by the player's own body shakes its pad.
        const int p = PlayerIndexOfTask(hit->other);
        if (p >= 0 && !hit->other->parent) VibRequest(p, 0, 7, 3);
        return;
    }
    ColliRegister(task);
}

} // namespace

void ObjectSmTsubo(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = TsuboDisp;
    task->exec = TsuboExec;
    task->destructor = EmptyFunc;
    w->subMode = 0xFF;
    // A pot broken earlier gets mode 1 and no collision set-up; TsuboExec then has nothing to do
    // and TsuboDisp draws nothing.
    if (task->setStatus && task->setStatus->state != 0) {
        w->mode = 1;
        return;
    }
    ColliInit(task, TsuboShapes, 2, 4);
    w->mode = 0;
}

void TsuboExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // 0xFF means no change is waiting. Resetting it after the takeover makes each request count
    // once.
    if (w->subMode != 0xFF) {
        w->mode = w->subMode;
        w->subMode = 0xFF;
    }
    if (w->mode == 0) TsuboIntact(task);
}

void TsuboDisp(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(&TsuboList);
    kwDrawGcModel(SaltmereGc(SmGcTsubo));
    kwPopMatrixStack();
}

void ObjectSmMiniTsubo(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = MiniTsuboDisp;
    task->exec = LionheadExec;
    task->destructor = ComObjWorkFree;
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    static const CollisionShape shapes[3] = {
        {0, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x27, 0, 0x2000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 3.8f, 0, 0, 0, 0, 0, 0}};
    ColliInit(task, shapes, 3, 4);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // When the allocation fails the pot goes on without a physics record and extraWork keeps what
    // it held.
    if (ComObjWork* physics = ComObjWorkAlloc(&at)) {
        physics->groundBounce = 0.39f;
        physics->flags |= ComObjMayRest;
        // The generic extra work pointer carries a ComObjWork here, so readers must cast it back
        // to that type; ComObjWorkFree is the matching destructor.
        task->extraWork = reinterpret_cast<ExtraWork*>(physics);
    }
    w->subMode = 0;
    TaskSetCarryAngle(task, 0x1000);
}

void MiniTsuboDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(&MiniList);
    kwDrawChunkModel(SaltmereCnk(SmCnkMiniTsubo));
    kwPopMatrixStack();
}
