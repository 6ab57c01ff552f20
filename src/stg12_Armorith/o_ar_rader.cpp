// Stage 12's radar dishes (RADER, scenery; RADERS, whose dish can be shot
// off) and signal posts (SIGNAL, which topples when struck; SIGNL, a mast
// whose head follows a near player and can be knocked off and whose arm drops
// when struck). The breakable ones give 20 points once and keep their damage
// in the placement's saved sub-state across respawns.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// For the upright shapes y is the middle and b half the height: the signal post's 22 and 22 reach
// from 0 to 44.
constexpr CollisionShape ArShape(std::uint8_t form, float x, float y, float a, float b, std::int32_t last = 0) {
    return {0, form, 0x77, 0, 0, {x, y, 0.0f}, a, b, 0.0f, 0, 0, 0, last};
}

// Per-task copies: a broken dish switches its shape off.
struct RadersRecord {
    CollisionShape shapes[2];
};
// Templates that ObjectArRaders copies into each record. Entry 1 is the dish, the one switched off
// after a hit.
const CollisionShape RadersShapes[2] = {ArShape(ColliFormCapsule, 0, 7.5f, 10, 7.5f),
                                        ArShape(ColliFormCylinder, 0, 70, 30, 50)};
const CollisionShape SignalShape[1] = {ArShape(ColliFormCylinder, 0, 22, 10, 22)};
// The second capsule is the arm: 0x4000 is a quarter turn, laying it along X from -70 to 0.
const CollisionShape SignlShapes[2] = {ArShape(ColliFormCapsule, 0, 30, 5, 30),
                                       ArShape(ColliFormCapsule, -35, 60, 5, 35, 0x4000)};
CollisionShape SignlChildBox[1] = {{0, ColliFormBox, 0x77, 0, 0, {-33, 55, 0}, 15, 15, 0, 0, 0, 0, 0}};
CollisionShape SignlHeadSphere[1] = {{0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 5, 0, 0, 0, 0, 0, 0}};

constexpr KwVector RaderDishAt = {0.0f, 74.5f, 0.0f};
constexpr KwVector SignalLampAt = {0.0f, 33.749f, 3.02f};
constexpr KwVector SignlHeadAt = {-60.2542f, 50.75f, -0.2f};
constexpr KwVector SignlArmAt = {-38.0375f, 58.5f, 1.2f};

float RaderRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Turns a local point by the task's yaw and adds its position, matching PlaceMatrix, so effects
// and hit children sit where the model is drawn. At a quarter turn the signal head's (-60.25,
// 50.75, -0.2) becomes an offset of (-0.2, 50.75, 60.25).
KwVector TurnedFrom(const TaskWork* w, const KwVector& local) {
    const Angle y = static_cast<Angle>(w->rotation[1]);
    const float s = kwGetSine(y), c = kwGetCosine(y);
    return {w->position.x + local.x * c + local.z * s, w->position.y + local.y, w->position.z - local.x * s + local.z * c};
}

// Passes the position as a run of three floats, which needs x, y and z to lie together in that
// order.
const float* At(const TaskWork* w) { return &w->position.x; }

// Pushes a matrix and leaves it there; each display routine pops it at its end.
void PlaceMatrix(const TaskWork* w) {
    kwSetTextureList(ArmorithObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// Pushes and pops its own matrix, so the caller's placement is unchanged for the next part.
void DrawAt(ArmorithModelId id, const KwVector& at, Angle yaw) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), yaw);
    EpDrawModel(ArmorithModel(id));
    kwPopMatrixStack();
}

// ---- RADER ----

void RaderExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // A full turn takes 65536 / 144, about 455 updates, and the 16-bit timer wraps without a jump.
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x90);
    SeRequestAtTimed(6, At(task->work), task, 1, 0, 10);
}

void RaderDisplay(Task* task) {
    PlaceMatrix(task->work);
    EpDrawModel(ArmorithModel(ArRaderBase));
    DrawAt(ArRaderDish, RaderDishAt, static_cast<Angle>(task->work->timer));
    kwPopMatrixStack();
}

// ---- RADERS ----

RadersRecord* RadersOf(const Task* task) { return static_cast<RadersRecord*>(task->userData.pointer); }

void RadersExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    w->timer = static_cast<std::uint16_t>(w->timer + 0x100);
    RadersRecord* r = RadersOf(task);
    // id tracks the damage: 0 is whole, 1 is the update in which the hit is noticed, and higher
    // values count the updates since then. subMode is the signal that a hit has come.
    if (w->id == 0) {
        if (w->subMode) {
            if (r) r->shapes[1].flags |= ColliShapeDisabled;
            w->id = 1;
        }
        SeRequestAtTimed(7, At(w), task, 1, 0, 10);
    }
    if (w->id == 1) {
        // Static, so the list outlives this call. It is refilled before each use, with fragments
        // at -20, 0 and 20 across the dish at height 70.
        static EfCrash3DPart parts[3];
        for (int i = 0; i < 3; ++i)
            parts[i] = {ArmorithObjTexList(), ArmorithModel(ArFragment),
                        {static_cast<float>(i - 1) * 20.0f, 70.0f, 0.0f}, {0, 0, 0}};
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector v = {0.0f, 0.8f, 0.0f};
        // The display turns the model only by rotation[1], which leaves rotation[0] free to carry
        // a switch: when its low bit is set, the pieces fall far past the base instead of stopping
        // at its height.
        const float floor = (w->rotation[0] & 1) ? -100000.0f : w->position.y;
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 3, 0.8f, 1.0f, floor, &v,
                        0x2020u | EfCrashGcModel);
        ScoreAdd(20);
    }
    // Moves id from 1 to 2 in the same update, so the pieces and the score come once. The count
    // stops at 100.
    if (w->id >= 1 && w->id < 100) ++w->id;
    ColliRegister(task);
}

void RadersDisplay(Task* task) {
    const TaskWork* w = task->work;
    PlaceMatrix(w);
    const bool intact = w->subMode == 0;
    EpDrawModel(ArmorithModel(intact ? ArRaderBase : ArRadersWreck));
    // id is already 2 after the update that notices the hit, so the dish stays for ids 2, 3 and 4
    // above the wreck, then goes. A dish restored as broken starts at 10 and is not drawn.
    if (intact || w->id < 5) DrawAt(ArRaderDish, RaderDishAt, static_cast<Angle>(w->timer));
    kwPopMatrixStack();
}

void RadersDestructor(Task* task) {
    // Saves the damage for ObjectArRaders to read when the placement comes back.
    if (task->setStatus && task->work && task->work->id != 0) task->setStatus->state = 1;
    if (RadersRecord* r = RadersOf(task)) MemFree(r, "o_ar_rader", 1);
    task->userData.pointer = nullptr;
}

// ---- SIGNAL and SIGNL ----

bool OwnedKind1Hit(Task* task) {
    if (!task || !task->work || !task->work->collision) return false;
    // The hit search works from a shared cursor, so it is set back before each search; otherwise
    // the search for one task could begin where another's ended.
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindKind1Hit(task);
    return hit && hit->other;
}

void Puff(const TaskWork* w, const KwVector& local, float rise) {
    const KwVector at = TurnedFrom(w, local);
    const KwVector v = {0.0f, rise, 0.0f};
    DustPtclCreate(&at, &v, 2.0f + 6.0f * RaderRandom());
}

void SignalExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    SignalFall* f = SignalFallOf(task);
    // mode is 0 while the post stands. The hit makes it nonzero, which keeps the score to one time
    // and starts the fall in this same update.
    if (w->mode == 0 && OwnedKind1Hit(task)) {
        w->mode = 1;
        ScoreAdd(20);
        SeRequestAt(3, At(w), task, 0, 0);
    }
    if (w->mode != 0 && f) {
        SignalFallStep(f);
        // Dust can rise while mode runs from 1 to 59, on about three updates in ten. The fall
        // itself goes on being stepped after that.
        if (w->mode < 60) {
            if (RaderRandom() < 0.3f) Puff(w, {0.0f, 26.0f, 0.0f}, 1.0f);
            ++w->mode;
        }
    }
    ColliRegister(task);
}

void SignalDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SignalFall* f = SignalFallOf(task);
    PlaceMatrix(w);
    if (w->mode != 0 && f) {
        // 182.0444 is 65536 / 360, turning degrees into angle units. Full tilt gives -25 degrees
        // about X, about -4551 units, and half as much about Z.
        const float a = -25.0f * f->tilt * 182.0444f;
        kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(a));
        kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(a * 0.5f));
    }
    EpDrawModel(ArmorithModel(ArSignalPost));
    kwTranslateMatrix(kwGetCurrentMatrix(), SignalLampAt.x, SignalLampAt.y, SignalLampAt.z);
    const bool lit = w->mode == 0 && (ClockFrameCount % 40u) < 20u;
    EpDrawModelColor(ArmorithModel(ArSignalLamp), lit ? 0xFFFFFFFFu : 0xFF808080u);
    kwPopMatrixStack();
}

void SignalFallFree(Task* task) {
    if (SignalFall* f = SignalFallOf(task)) MemFree(f, "o_ar_rader", 2);
    task->userData.pointer = nullptr;
}

void SignalDestructor(Task* task) {
    // The whole mode is saved, so a post that comes back resumes its dust count where it stopped.
    if (task->setStatus && task->work) task->setStatus->state = task->work->mode;
    SignalFallFree(task);
}

struct SignlRecord {
    SignalFall fall;
    // Child tasks used for their hits. head is null once the head is off, so it must be tested
    // before use.
    Task* head;
    Task* box;
};
SignlRecord* SignlOf(const Task* task) { return static_cast<SignlRecord*>(task->userData.pointer); }

void SignlExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    SignlRecord* r = SignlOf(task);
    if (!r) return;
    // The head and the arm break separately: id and subMode follow the head, mode and fall the
    // arm.
    if (w->id == 0) {
        const KwVector centre = {w->position.x, w->position.y, w->position.z};
        // PlayerInSphere gives the player's number counted from 1, or 0 for nobody, hence p - 1.
        if (const int p = PlayerInSphere(&centre, 300.0f); p > 0 && PlayerTaskWorks[p - 1]) {
            const KwVector h = TurnedFrom(w, SignlHeadAt);
            const TaskVector& at = PlayerTaskWorks[p - 1]->position;
            const float dx = at.x - h.x, dz = at.z - h.z;
            // Yaw 0 faces along +Z, so dx comes first: a player straight along +X gives a quarter
            // turn, 16384.
            const auto target = static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831853f);
            w->timer = SignlHeadTurn(w->timer, target);
        }
        if (w->subMode) {
            w->id = 1;
            const KwVector h = TurnedFrom(w, SignlHeadAt);
            const Angle angles[3] = {0, static_cast<Angle>(w->timer), 0};
            const KwVector v = {0.0f, 0.2f, 0.0f};
            EfCrash3DModelPiece(&h, angles, LandGroundHeight(h.x, h.y, h.z, nullptr), &v, nullptr,
                                ArmorithModel(ArSignlHead), ArmorithObjTexList(), 0x8070u);
            ScoreAdd(20);
            SeRequestAt(5, At(w), task, 0, 0);
            r->head = nullptr;  // the part ends itself once it is struck
        }
    } else if (w->id < 100) {
        ++w->id;
    }
    if (w->mode == 0) {
        bool struck = false;
        // A hit on either child drops the arm. A dying child is passed over before its work is
        // looked at.
        for (Task* child : {r->box, r->head})
            if (child && !TaskIsDying(child) && OwnedKind1Hit(child)) struck = true;
        if (struck) {
            w->mode = 1;
            // Gives the arm a push, where the signal post starts from rest. The return below
            // leaves the first step of the fall to the next update.
            r->fall.speed = 0.1f;
            ScoreAdd(20);
            SeRequestAt(5, At(w), task, 0, 0);
            ColliRegister(task);
            return;
        }
    } else {
        SignalFallStep(&r->fall);
        if (w->mode < 60) {
            if (RaderRandom() < 0.5f) Puff(w, {-47.0f, 45.0f, 0.0f}, 0.8f);
            ++w->mode;
        }
    }
    ColliRegister(task);
}

void SignlDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SignlRecord* r = SignlOf(task);
    PlaceMatrix(w);
    EpDrawModel(ArmorithModel(ArSignlMast));
    // timer holds the head's yaw in the world, and PlaceMatrix has already turned by the mast's
    // yaw, so that is taken off again. The head stays drawn for ids 1 and 2 after it is struck.
    if (w->id < 3) DrawAt(ArSignlHead, SignlHeadAt, static_cast<Angle>(w->timer - w->rotation[1]));
    kwTranslateMatrix(kwGetCurrentMatrix(), SignlArmAt.x, SignlArmAt.y, SignlArmAt.z);
    if (w->mode != 0 && r) kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(r->fall.tilt * 20.0f * 182.0444f));
    EpDrawModel(ArmorithModel(ArSignlArm));
    kwPopMatrixStack();
}

void SignlDestructor(Task* task) {
    if (task->setStatus && task->work)
        task->setStatus->state = static_cast<std::uint8_t>((task->work->id ? 1 : 0) + (task->work->mode ? 2 : 0));
    if (SignlRecord* r = SignlOf(task)) MemFree(r, "o_ar_rader", 3);
    task->userData.pointer = nullptr;
}

} // namespace

SignalFall* SignalFallOf(const Task* task) { return static_cast<SignalFall*>(task->userData.pointer); }

// One update of the fall. The speed loses 1 percent and gains 0.008, so from rest the tilt goes
// 0.008, then about 0.024. At either end the tilt is held within 0 to 1 and the speed turns back
// at 70 percent, so the part bounces less and less against full tilt.
void SignalFallStep(SignalFall* f) {
    f->speed = f->speed * 0.99f + 0.008f;
    f->tilt += f->speed;
    if (f->tilt > 1.0f) {
        f->tilt = 1.0f;
        f->speed = -std::fabs(f->speed) * 0.7f;
    }
    if (f->tilt < 0.0f) {
        f->tilt = 0.0f;
        f->speed = std::fabs(f->speed) * 0.7f;
    }
}

std::uint16_t SignlHeadTurn(std::uint16_t yaw, std::int32_t target) {
    // Cutting the difference to a signed 16-bit value picks the shorter way round, even across the
    // wrap. From yaw 65280 to target 256 it is +512, not -65024, and the clamp lets 160 of it
    // through in this update.
    const auto d = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - yaw));
    const int step = std::clamp<int>(d, -160, 160);
    return static_cast<std::uint16_t>(yaw + step);
}

void ObjectArRader(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RaderExec;
    task->display = RaderDisplay;
    task->destructor = EmptyFunc;
}

void ObjectArRaders(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = static_cast<RadersRecord*>(MemCalloc(1, sizeof(RadersRecord), "o_ar_rader", 1));
    if (!r) return;
    task->userData.pointer = r;
    r->shapes[0] = RadersShapes[0];
    r->shapes[1] = RadersShapes[1];
    task->exec = RadersExec;
    task->display = RadersDisplay;
    task->destructor = RadersDestructor;
    // Follows the copying, so that collision starts with filled shapes.
    ColliInit(task, r->shapes, 2, 4);
    TaskWork* w = task->work;
    if (task->setStatus && task->setStatus->state) {
        r->shapes[1].flags |= ColliShapeDisabled;
        w->subMode |= 1;
        // Starts past both the throw at id 1 and the last drawing of the dish at id 4, so a dish
        // broken earlier comes back as a wreck with no new pieces or score. It also gets no hit
        // child.
        w->id = 10;
        return;
    }
    const KwVector at = {w->position.x, w->position.y + 30.0f, w->position.z};
    ComObjHitChildCreate(task, &at);
}

void ObjectArSignal(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* f = static_cast<SignalFall*>(MemCalloc(1, sizeof(SignalFall), "o_ar_rader", 2));
    if (!f) return;
    task->userData.pointer = f;
    task->exec = SignalExec;
    task->display = SignalDisplay;
    task->destructor = SignalDestructor;
    ColliInit(task, SignalShape, 1, 4);
    // The fall record starts at zero, so a post struck earlier returns upright and topples again,
    // but a nonzero mode gives no second score.
    if (task->setStatus) task->work->mode = task->setStatus->state;
}

void ObjectArSignl(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = static_cast<SignlRecord*>(MemCalloc(1, sizeof(SignlRecord), "o_ar_rader", 3));
    if (!r) return;
    task->userData.pointer = r;
    task->exec = SignlExec;
    task->display = SignlDisplay;
    task->destructor = SignlDestructor;
    TaskWork* w = task->work;
    if (task->setStatus) {
        // 100 is the end of the head's count, past the ids at which it is drawn; 60 is past the
        // dust, though the arm still falls from zero tilt.
        if (task->setStatus->state & 1) w->id = 100;
        if (task->setStatus->state & 2) w->mode = 60;
    }
    // The head starts out facing with the mast, as its yaw is kept in world terms.
    w->timer = static_cast<std::uint16_t>(w->rotation[1]);
    const KwVector head = TurnedFrom(w, SignlHeadAt);
    ColliInit(task, SignlShapes, 2, 4);
    r->box = ComObjColliChildCreate(task, SignlChildBox, 1, 0);
    if (r->box && r->box->work) {
        // The box is given relative to the mast, so the child needs the mast's position and
        // rotation to put it in the right place.
        r->box->work->position = w->position;
        for (int i = 0; i < 3; ++i) r->box->work->rotation[i] = w->rotation[i];
    }
    // A head already lost gets no child, and r->head stays null from the zeroed allocation.
    if (w->id == 0) r->head = ComObjHitChildCreateIdx(task, &head, 0, SignlHeadSphere);
}
