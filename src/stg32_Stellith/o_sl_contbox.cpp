// Stage 32's spinning solid block, the tank that a player's attack breaks
// (and that stays broken), and the box container standing in the land that
// only the big meteor's strike blows apart.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

namespace {

// Runs three solid objects that differ in what breaks them: a block that only spins, a tank that a
// player's attack breaks, and a box container that gives way to a hit of code 0x13. Each set-up
// function installs the exec, display and destructor and then sets up the collision shapes that
// the exec enters on its calls. The tank carries its broken state across its own removal through
// the placement record. The container owns a land node, made before anything else is installed and
// given back by its destructor.
const CollisionShape Solid3Shape = {0, ColliFormSphere, 0x77, 0x04, 0x4400, {0, 0, 0}, 13.0f, 0, 10.0f, 0, 0, 0, 0};
const CollisionShape TankShapes[2] = {
    {0, ColliFormCylinder, 0x77, 0x00, 0x4000, {0, 33, 0}, 10.0f, 13.0f, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 10, -20}, 5.0f, 10.0f, 0, 0, 0, 0, 0}};
const CollisionShape ContBoxShape = {0, ColliFormBox, 0x70, 0x00, 0, {0, 20, 0}, 65.0f, 20.0f, 65.0f, 0, 0, 0, 0};

void Solid3Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 150.0f)) {
        // The child draws the silhouette. It exists only while a player is within 150 units, and
        // the test for an existing child keeps a second one from being made.
        if (!task->child) TaskCreateChild(0, TopSilhouetteChildCreate, task);
    } else if (task->child) {
        TaskFreeChildren(task);
    }
    ColliRegister(task);
    const float s = w->scale.x;
    // Scale x is the z turn in degrees per call, with y at 0.8 of it and x at a tenth. For a scale
    // of 1 the steps are 18, 145 and 182 angle units, each truncated.
    w->rotation[0] += Stage32Degrees(s * 0.1f);
    w->rotation[1] += Stage32Degrees(s * 0.8f);
    w->rotation[2] += Stage32Degrees(s);
}

void Solid3Display(Task* task) {
    Stage32PushPlace(task->work);
    kwDrawChunkModel(Stage32Models().solid3.model());
    kwPopMatrixStack();
}

void TankExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        // Only a hit on shape 0, the upper cylinder, can break the tank, and only if
        // ContainerAttackTest takes it for an attack. A plain touch does nothing.
        if (const CollisionHit* hit = ColliFindPlayerHitOnShape(task, 0);
            hit && hit->other && ContainerAttackTest(task, hit->other)) {
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            const KwVector up = {0.0f, 0.15f, 0.0f};
            EfCrash3DPart part = {nullptr, Stage32Models().tank.model(), {0, 0, 0}, {0, 0, 0}};
            EfCrash3DObjectEx(static_cast<Angle>(w->rotation[1]), &at, &part, 1, 1.2f, 1.3f, at.y - 0.1f, &up, 0x2010u,
                              0.0f);
            // Shuts the branch above for good, so the score, the sound and the debris come once.
            w->subMode = 1;
            ScoreAdd(20);
            ComObjPlaySe(7, &w->position.x);
        }
    }
    w->flags &= static_cast<std::uint16_t>(~0x4u);
    // Done on each call and not at the moment of breaking, because a tank may start out broken
    // from its placement's state. It has to come before the shapes are entered.
    if (w->subMode && w->collision && w->collision->shapeCount) w->collision->shapes[0].flags |= 0x10u;
    ColliRegister(task);
}

void TankDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    // Broken: drawn dark.
    Stage32DrawTinted(Stage32Models().tank.model(), w->subMode ? 0xFF404040u : 0xFFFFFFFFu);
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void TankDestruct(Task* task) {
    // ObjectSlTank reads this state back, so a tank that was broken and went out of range returns
    // broken.
    if (task->setStatus) task->setStatus->state = task->work->subMode;
}

// A reference into the user data, so that the removal can clear the owner's pointer.
KwObject*& ContBoxNode(Task* task) { return *reinterpret_cast<KwObject**>(&task->userData.pointer); }

void ContBoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The hit is looked up by its code alone. Player attacks are not asked about, so they leave
    // the container whole.
    if (const CollisionHit* hit = ColliFindHitByCode(task, 0x13); hit && hit->other) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector up = {0.0f, 0.8f, 0.0f};
        EfCrash3DPart part = {nullptr, Stage32Models().meteoBigPiece[0].model(), {0, 20, 0}, {0, 0, 0}};
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, &part, 1, 0.3f, 1.2f, -1000000.0f, &up, 0x2000u);
        ScoreAdd(20);
        // The placement is marked first so that the container is not spawned again. The task goes
        // on its next exec, and in this call the shape is no longer entered.
        Stage32PlacementDone(task);
        task->exec = TaskFree;
    } else {
        ColliRegister(task);
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 80.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void ContBoxDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Only the y turn is applied, matching the land node, which was made without the x and z
    // turns.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(&Stage32Models().contBox.model);
    // Taken off before the glow, so the draw flags hold for the box alone.
    kwDrawControlFlags &= ~0x2400u;
    EpDrawModelColor(&Stage32Models().contBoxGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, BlinkFadeRatio(16, 3, 12)));
    kwPopMatrixStack();
}

void ContBoxDestruct(Task* task) { Stage32LandNodeRemove(task, &ContBoxNode(task)); }

} // namespace

void ObjectSolid3(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = Solid3Exec;
    task->display = Solid3Display;
    task->destructor = EmptyFunc;
    task->work->subMode = 0;
    ColliInit(task, &Solid3Shape, 1, 4);
}

void ObjectSlTank(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = TankExec;
    task->display = TankDisplay;
    task->destructor = TankDestruct;
    // A nonzero state starts the tank broken. Without a placement record it starts whole.
    task->work->subMode = task->setStatus ? task->setStatus->state : 0;
    ColliInit(task, TankShapes, 2, 4);
}

void ObjectSlContBox(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The caller's bits stay clear of those Stage32SizeClass uses (0x60000000), so joining the two
    // loses nothing.
    KwObject* node = Stage32LandNodeAdd(task, Stage32Models().contBoxLand, 0x08000001u, false);
    if (!node) {
        // Without land the container is given up: it does nothing more, is not drawn, and the node
        // is not tried for again.
        task->exec = EmptyFunc;
        return;
    }
    ContBoxNode(task) = node;
    task->exec = ContBoxExec;
    task->display = ContBoxDisplay;
    task->destructor = ContBoxDestruct;
    ColliInit(task, &ContBoxShape, 1, 4);
}
