// The second fight's three armoured weak points on the Titanox's body: the
// closed armour takes the walkers' shots, bursts open at its hit count and
// shows a blinking machine with three small inner targets; the three shot
// destroy it with an explosion that takes a large part of the boss's health.
// Also the fight's piece bursts: hit sparks, armour fragments, body debris.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"

#include <cmath>
#include <cstdlib>

// Runs three weak points, each through three modes: closed armour, open machine, broken wreck.
// TitanoxWeakExec places the point on the body, applies a requested mode and calls that mode's
// step; a step never switches directly but leaves a request for the next run. Closed points wait
// for the boss's hit count, open ones for their three inner targets, and breaking one takes boss
// health. The boss code reads this array and each point's registered flag to find armour hits, and
// writes the flash that the display shows. WeakBurst supplies the sparks and armour pieces.
Task* TitanoxEWeakPoints[TitanoxEWeakCount] = {};

namespace {

constexpr const char* WeakSource = "titanox_e_weak";
// Angle units per degree, 65536 / 360.
constexpr float DegreeAngle = 182.04444f;

// Offset and angles in the body part's own frame; the angles are in degrees and are converted at
// creation.
struct WeakPlacement {
    KwVector offset;
    float angles[3];
};
constexpr WeakPlacement Placements[TitanoxEWeakCount] = {
    {{-50.0f, 60.6f, 55.5f}, {-16.0f, -26.0f, 0.0f}},
    {{16.0f, 57.5f, 66.5f}, {-5.0f, 11.5f, 0.0f}},
    {{77.0f, 47.0f, 37.0f}, {12.5f, 40.0f, -3.0f}}};
// Up, right and left of the point's centre; the index is also the target's id.
constexpr KwVector TargetOffsets[3] = {{0, 10, 0}, {10, 0, 0}, {-10, 0, 0}};

const CollisionShape ArmourShape = {0x00, ColliFormSphere, 0x00, 0x0c, 0x2000, {0, 0, 25.0f}, 35.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape TargetShape = {0x0c, ColliFormSphere, 0x00, 0x77, 0x00800000u, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

// Gives 0 up to just under 1 for a GameRand result from 0 to 32767.
float WeakFraction() { return static_cast<float>(GameRand()) / 32768.0f; }

std::int32_t BossFacing() { return TitanoxCurrentWork ? TitanoxCurrentWork->facing : 0; }

// The weak point's frame in body part 0's world matrix of this frame.
void WeakFrame(const TitanoxWeakWork& ww, KwMatrix* m) {
    // The translation comes first, so the offset lies along the body part's axes and the turns do
    // not move it.
    kwTranslateMatrix(m, ww.offset.x, ww.offset.y, ww.offset.z);
    if (ww.angles[2]) kwRotateMatrixZ(m, static_cast<Angle>(ww.angles[2]));
    if (ww.angles[1]) kwRotateMatrixY(m, static_cast<Angle>(ww.angles[1]));
    if (ww.angles[0]) kwRotateMatrixX(m, static_cast<Angle>(ww.angles[0]));
}

// A dust puff thrown out of the weak point's face.
void WeakDust(Task* weak, bool puff) {
    // The point's world angle already holds the boss's facing.
    const std::int32_t a = static_cast<std::int32_t>(WeakFraction() * 8192.0f) + weak->work->rotation[1] - 4096;
    // The angle spreads 4096 units, or 22.5 degrees, to either side of the point's yaw. Each
    // component draws its own factor of 0.8 to 1.2, so the upward speed is 0.48 to 0.72.
    const KwVector v = {kwGetSine(static_cast<Angle>(a)) * 0.9f * (WeakFraction() * 0.4f + 0.8f),
                        0.6f * (WeakFraction() * 0.4f + 0.8f),
                        kwGetCosine(static_cast<Angle>(a)) * 0.9f * (WeakFraction() * 0.4f + 0.8f)};
    const KwVector at = {weak->work->position.x, weak->work->position.y, weak->work->position.z};
    const float size = WeakFraction() * 3.0f + 12.0f;
    if (puff) DustPtclPuff(&at, &v, size);
    else DustPtclCreate(&at, &v, size);
}

// A request waits in requestedMode until TitanoxWeakExec picks it up; a later one in the same
// frame replaces it.
void WeakRequest(TitanoxWeakWork* ww, std::int32_t mode) { ww->requestedMode = mode; }

void InnerTargetExec(Task* t);

void InnerTargetInit(Task* t, Task* weak, int index) {
    t->exec = InnerTargetExec;
    // Releases what EnemyWorkInit set up in WeakOpen, so the two belong together.
    t->destructor = EnemyWorkRelease;
    t->work->id = static_cast<std::uint8_t>(index);
    // The scale field serves as storage for the target's offset; InnerTargetExec reads it back
    // each frame.
    t->work->scale = {TargetOffsets[index].x, TargetOffsets[index].y, TargetOffsets[index].z};
    t->work->position = {weak->work->position.x + TargetOffsets[index].x, weak->work->position.y + TargetOffsets[index].y,
                         weak->work->position.z + TargetOffsets[index].z};
    // The walkers lock on to it as to any enemy.
    if (ColliInit(t, &TargetShape, 1, 2) && t->work->collision) t->work->collision->flags |= ColliRecTarget;
}

void InnerTargetExec(Task* t) {
    Task* weak = t->parent;
    TitanoxWeakWork* ww = TitanoxWeakWorkOf(weak);
    // A point that is being freed yields no work, so its targets stop before they use it.
    if (!ww || !t->work) return;
    const TaskVector& o = t->work->scale;
    t->work->position = {weak->work->position.x + o.x, weak->work->position.y + o.y, weak->work->position.z + o.z};
    // Flag 0x4 marks the target as hit. It reports itself done to the point, ends on its next run
    // and returns before it can register again.
    if (t->work->flags & 0x4u) {
        WeakDust(weak, false);
        const float s = kwGetSine(static_cast<Angle>(weak->work->rotation[1]));
        const float c = kwGetCosine(static_cast<Angle>(weak->work->rotation[1]));
        const float x = s * (o.z + 15.0f) + c * o.x, z = c * (o.z + 15.0f) - s * o.x;
        FlashManagerCreate3(t->work->position.x + x, t->work->position.y, t->work->position.z + z, 25.0f);
        // The remainder keeps the index inside the three entries.
        ww->targetDone[t->work->id % 3] = 1;
        TitanoxSound(t, 13, 50);
        t->exec = TaskFree;
        return;
    }
    // The point's angle is read from its world matrix: the boss's facing is
    // taken out again to compare it with the player's angle from that facing.
    if (TitanoxEInnerTargetFacing(TitanoxAngleToPlayer(), weak->work->rotation[1] - BossFacing())) ColliRegister(t);
}

// ---- Modes -------------------------------------------------------------------------------

void WeakClosed(Task* weak, TitanoxWeakWork* ww) {
    const TitanoxWork* w = TitanoxCurrentWork;
    // The request acts on the next run, so the armour still registers once more in this frame.
    if (w && w->hitCounter >= ww->openCount) WeakRequest(ww, 1);
    ColliRegister(weak);
    // Lets TitanoxEPartDamage look for shots on this armour. TitanoxWeakExec clears it each frame,
    // so an open or broken point never has it set.
    ww->registered = 1;
}

// Runs once on entering mode 1, before that mode's step in the same frame; the done marks are
// therefore cleared before WeakOpenStep reads them.
void WeakOpen(Task* weak, TitanoxWeakWork* ww) {
    TitanoxEArmourBurst(weak);
    TitanoxSound(weak, 12, 25);
    for (int i = 0; i < 3; ++i) {
        ww->targetDone[i] = 0;
        // The point is made the parent because the target finds its position and its done marks
        // through t->parent. EmptyFunc stands in until InnerTargetInit sets the real exec.
        Task* t = TaskCreateChild(TaskWithWork, EmptyFunc, weak);
        if (!t) continue;
        if (!EnemyWorkInit(t)) {
            TaskFree(t);
            continue;
        }
        InnerTargetInit(t, weak, i);
    }
}

void WeakOpenStep(Task*, TitanoxWeakWork* ww) {
    if (ww->targetDone[0] && ww->targetDone[1] && ww->targetDone[2]) WeakRequest(ww, 2);
}

void WeakBreak(Task* weak, TitanoxWeakWork*) {
    const KwVector at = {weak->work->position.x, weak->work->position.y, weak->work->position.z};
    ExplosionCreate(&at, 3);
    TitanoxSound(weak, 13, 75, 1);
    // Three breaks take 4.503. With the 1.5 lost over the 60 counts that makes 6.003, so the
    // starting 6.0 ends just below zero instead of hanging on a rounding remainder.
    if (TitanoxCurrentWork) TitanoxCurrentWork->health -= 1.501f;
}

void WeakSmoke(Task* weak, TitanoxWeakWork*) {
    // About 7 frames in 100 give off a puff.
    if (WeakFraction() < 0.07f) WeakDust(weak, true);
}

using WeakStep = void (*)(Task*, TitanoxWeakWork*);
// Start functions run once on entering a mode; mode 0 has none, so the entry must be tested before
// the call.
constexpr WeakStep WeakStarts[3] = {nullptr, WeakOpen, WeakBreak};
// Step functions run each frame. All three entries are set, so a range check on the mode is
// enough.
constexpr WeakStep WeakSteps[3] = {WeakClosed, WeakOpenStep, WeakSmoke};

} // namespace

TitanoxWeakWork* TitanoxWeakWorkOf(Task* weak) {
    // Null for a missing point and for one already marked to be freed, whose memory must no longer
    // be relied on.
    return weak && weak->exec != TaskFree ? static_cast<TitanoxWeakWork*>(weak->userData.pointer) : nullptr;
}

bool TitanoxEInnerTargetFacing(std::int32_t angleToPlayer, std::int32_t weakAngleY) {
    // 11264 units are 61.875 degrees. With the point at 0, a player at 8192 (45 degrees) lets the
    // target register, while 16384 (90 degrees) does not.
    return std::abs(TitanoxSigned16(angleToPlayer) - TitanoxSigned16(weakAngleY)) < 11264;
}

void TitanoxEWeakPointsCreate() {
    for (int i = 0; i < TitanoxEWeakCount; ++i) {
        // Cleared first, so a point that cannot be created stays null for all the loops over the
        // array.
        TitanoxEWeakPoints[i] = nullptr;
        Task* t = TaskCreateWithWork(2, "TitanoxWeakExec", TitanoxWeakExec, TaskWithWork);
        if (!t) continue;
        // The memory comes zeroed, so registered, the done marks and the timer need no setting
        // here. The task owns it and TitanoxEWeakDestroy frees it.
        auto* ww = static_cast<TitanoxWeakWork*>(MemCalloc(1, sizeof(TitanoxWeakWork), WeakSource, 1));
        if (!ww) {
            TaskFree(t);
            continue;
        }
        t->userData.pointer = ww;
        t->destructor = TitanoxEWeakDestroy;
        t->display = TitanoxEWeakDisplay;
        ww->bodyPart = 0;
        ww->index = i;
        ww->mode = 0;
        ww->requestedMode = -1;
        TitanoxEWeakPoints[i] = t;
        ww->offset = Placements[i].offset;
        // The cast drops the fraction: 40 degrees become 7281.8 and are stored as 7281.
        for (int k = 0; k < 3; ++k) ww->angles[k] = static_cast<std::int32_t>(Placements[i].angles[k] * DegreeAngle);
        ww->flash = 0;
        // Gives 20, 40 and 60, so the points open one after another. The last threshold equals the
        // count at which TitanoxEDamageStep stops counting; a higher one might never be reached.
        ww->openCount = 20 * (i + 1);
        ColliInit(t, &ArmourShape, 1, 4);
    }
    static const char* const armour[3][2] = {
        {"model_weakpoint_weakp0_weakp0", "texlist_weakpoint_weakp0_boss_titanoxE"},
        {"model_weakpoint_weakp1_weakp1", "texlist_weakpoint_weakp1_boss_titanoxE"},
        {"model_weakpoint_weakp2_weakp2", "texlist_weakpoint_weakp2_boss_titanoxE"}};
    for (int i = 0; i < TitanoxEWeakCount; ++i) {
        if (TitanoxWeakWork* ww = TitanoxWeakWorkOf(TitanoxEWeakPoints[i])) {
            // A missing model or texture list is tolerated: the display tests both before use.
            ww->armourModel = DataDllLookupModel(armour[i][0]);
            ww->armourTexList = DataDllLookupTexList(armour[i][1]);
        }
    }
}

void TitanoxWeakExec(Task* t) {
    TitanoxWeakWork* ww = TitanoxWeakWorkOf(t);
    if (!ww || !t->work) return;
    // A copy, because WeakFrame changes the matrix and the body part still needs its own.
    KwMatrix m = TitanoxPartMatrix[ww->bodyPart];
    WeakFrame(*ww, &m);
    // Position and angles are written before the mode runs, since bursts, dust and inner targets
    // start from them.
    t->work->position = {m.m[3], m.m[7], m.m[11]};
    Angle ax = 0, ay = 0, az = 0;
    MatrixToAnglesZXY(&m, &ax, &ay, &az);
    t->work->rotation[0] = ax;
    t->work->rotation[1] = ay;
    t->work->rotation[2] = az;
    ww->registered = 0;
    if (ww->requestedMode >= 0) {
        ww->mode = ww->requestedMode;
        // Cleared before the start and step functions, so a request made by either of them
        // survives until the next run.
        ww->requestedMode = -1;
        ww->modeTimer = 0;
        if (ww->mode >= 0 && ww->mode < 3 && WeakStarts[ww->mode]) WeakStarts[ww->mode](t, ww);
    }
    if (ww->mode >= 0 && ww->mode < 3) WeakSteps[ww->mode](t, ww);
    ++ww->modeTimer;
}

void TitanoxEWeakDestroy(Task* t) {
    // The slot is emptied so that the boss's loops do not reach a freed task.
    for (Task*& slot : TitanoxEWeakPoints)
        if (slot == t) slot = nullptr;
    if (t->userData.pointer) MemFree(t->userData.pointer, WeakSource, 2);
    t->userData.pointer = nullptr;
}

void TitanoxEWeakDisplay(Task* t) {
    const auto* ww = static_cast<const TitanoxWeakWork*>(t->userData.pointer);
    const TitanoxWork* w = TitanoxCurrentWork;
    if (!ww) return;
    const std::uint32_t c = GameFrameCount % 60;
    // Rises from 0 to 1 in steps of 0.25 over frames 0 to 4, then falls evenly from 1 at frame 5
    // to 0 at frame 59; frame 32 gives 0.5.
    const float pulse = c < 5 ? static_cast<float>(c) * 0.25f : static_cast<float>(59 - c) / 54.0f;
    kwPushMatrixStack();
    KwMatrix* current = kwGetCurrentMatrix();
    if (current) {
        KwMatrix m;
        // The product goes through a temporary because the current matrix is both a source and the
        // target.
        kwMultiplyMatrix(current, &m, &TitanoxPartMatrix[ww->bodyPart]);
        *current = m;
    }
    if (ww->armourTexList) kwSetTextureList(ww->armourTexList);
    const std::uint32_t control = kwDrawControlFlags;
    // The closed armour: red while its own flash (or the boss's) runs.
    if (ww->mode == 0) {
        const bool lit = ww->flash > 0 || (w && w->hitWords[0]);
        if (lit) {
            // The point's own flash has priority over the boss's cooldown. At flash 3, tt is 0.5
            // and only green and blue drop, to 0.6; in a body flash red is dimmed a little as
            // well.
            const float tt = ww->flash > 0 ? static_cast<float>(ww->flash) / 6.0f
                                           : static_cast<float>(w ? w->hitWords[1] : 0) / 6.0f;
            const float g = ww->flash > 0 ? 1.0f : 1.0f - 0.2f * tt, b = 1.0f - 0.8f * tt;
            kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
            SetConstantMaterialColor(1.0f, g, b, b);
        }
        // Drawn in the body part's frame without the point's offset; WeakFrame is applied only for
        // the machine below.
        if (ww->armourModel) kwDrawChunkModel(ww->armourModel);
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
    }
    // A second level for the machine's frame; both pops at the end are needed to leave the stack
    // as it was.
    kwPushMatrixStack();
    if (KwMatrix* frame = kwGetCurrentMatrix()) WeakFrame(*ww, frame);
    KwTexList* mechList = DataDllLookupTexList("texlist_weakpoint_w_mech");
    KwModel* mech = DataDllLookupModel("model_weakpoint_w_mech_w_mech");
    if (ww->mode == 2) {
        if (mechList) kwSetTextureList(mechList);
        // One frame is 1024 units, so the glow repeats every 64 frames, and each index shifts it
        // by 16 frames, a quarter turn.
        const float a = kwGetCosine(static_cast<Angle>((ww->index * 16 + static_cast<std::int32_t>(GameFrameCount)) * 1024));
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x810u;
        // The cosine is brought to a range of 0 to 1 first, so red moves between 0.25 and 0.75 and
        // never goes out.
        SetConstantMaterialColor(1.0f, 0.5f * ((a + 1.0f) * 0.5f) + 0.25f, 0.3f, 0.25f);
        if (mech) kwDrawChunkModel(mech);
        kwDrawControlFlags = control;
    } else if (ww->mode == 1) {
        if (mechList) kwSetTextureList(mechList);
        if (mech) kwDrawChunkModel(mech);
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8810u;
        SetConstantMaterialColor(pulse, 1.0f, 1.0f, 1.0f);
        // The lamp changes colour every 30 frames, with 10 frames between points: point 0 turns
        // yellow at frame 30, point 1 at 20 and point 2 at 10.
        const bool yellow = ((GameFrameCount + static_cast<std::uint32_t>(ww->index) * 10u) / 30u) % 2 == 1;
        KwModel* lamp = DataDllLookupModel(yellow ? "model_weakpoint_w_mech_l_yell" : "model_weakpoint_w_mech_l_blue");
        if (lamp) kwDrawChunkModel(lamp);
        kwDrawControlFlags = control;
    }
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwPopMatrixStack();
    kwPopMatrixStack();
}

// ---- Piece bursts ------------------------------------------------------------------------

namespace {

// A burst of the family's pieces from `from` (the hit spark's and the armour's).
Task* WeakBurst(Task* boss, const KwVector& from, std::int32_t baseYaw, const char* modelName, const char* listName, int life,
            float spread) {
    TitanoxWork* w = TitanoxWorkOf(boss);
    // The limit is tested before adding: at 32 a burst of seven still starts and brings the count
    // to 39, and the next one is refused.
    if (!w || w->debrisCount > 32) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, TitanoxBurstExec, boss);
    if (!t) return nullptr;
    if (!TitanoxBurstPiecesAlloc(t)) return nullptr;
    constexpr int pieces = 7;
    KwModel* model = DataDllLookupModel(modelName);
    KwTexList* list = DataDllLookupTexList(listName);
    for (int i = 0; i < pieces; ++i) {
        // The sine keeps the yaw within 16384 units, 90 degrees, of baseYaw and favours the edges
        // of that range. The half turn added here is undone by the negative s2 below.
        const std::int32_t yaw =
            (baseYaw + static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(WeakFraction() * 32768.0f - 16384.0f)) * 16384.0f)) ^
            0x8000;
        const std::int32_t pitch = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(WeakFraction() * 32768.0f - 16384.0f)) * 8192.0f);
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, static_cast<Angle>(yaw));
        kwRotateMatrixX(&m, static_cast<Angle>(pitch));
        const KwVector along = {0.0f, 0.0f, 1.0f};
        KwVector dir;
        kwTransformVector(&along, &dir, &m);
        // Both factors are negative. s2 reverses dir, so the pieces fly around baseYaw, and
        // subtracting s1 lifts them by 0.225 to 0.275 times spread.
        const float s1 = (WeakFraction() * 0.2f + 0.9f) * -0.25f * spread, s2 = (WeakFraction() * 0.4f + 0.8f) * -0.75f * spread;
        const KwVector velocity = {dir.x * s2, dir.y * s2 - s1, dir.z * s2};
        const float size = (WeakFraction() * 0.5f + 0.75f) * 1.75f;
        TitanoxBurstPieceSet(t, i, model, list, from, velocity, size, life);
    }
    // Counts pieces, not bursts, matching the limit tested at the top.
    w->debrisCount += pieces;
    return t;
}

} // namespace

Task* TitanoxEHitSpark(Task* boss, const KwVector* position) {
    if (!position) return nullptr;
    // Without a camera task the sparks spread around yaw 0.
    const std::int32_t cameraYaw = CameraTaskWorkPtr ? CameraTaskWorkPtr->rotation[1] : 0;
    return WeakBurst(boss, *position, cameraYaw, "model_stand0_particle_particle_boss_titanoxE",
                 "texlist_stand0_particle_boss_titanoxE", 90, 1.0f);
}

Task* TitanoxEArmourBurst(Task* weak) {
    // Called while the point opens, after its position for this frame is set. Compared with hit
    // sparks, the pieces get twice the speed and a life of 150 instead of 90.
    if (!weak || !weak->work) return nullptr;
    // Thrown out of the armour's face, as the hit sparks are thrown back.
    const KwVector at = {weak->work->position.x, weak->work->position.y, weak->work->position.z};
    return WeakBurst(TitanoxBossTask, at, weak->work->rotation[1] ^ 0x8000, "model_weakpoint_weakcube_weakcube",
                 "texlist_weakpoint_weakcube", 150, 2.0f);
}

// Only chooses the piece model and textures, the same as for the hit sparks; the exec calls it
// each frame for parts 4, 7, 3 and 6.
Task* TitanoxEBodyDebris(int k, Task* boss) {
    return TitanoxBodyDebrisWith(k, boss, "model_stand0_particle_particle_boss_titanoxE",
                                 "texlist_stand0_particle_boss_titanoxE");
}
