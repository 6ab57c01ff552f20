// Stage 31's scenery: the palm, the flower whose head turns in bursts, the
// flower that bobs and rests, the spikes that only bite a player who comes
// down on them from above, and the grass, rock, shadow and totems.
#include "src/stg31_Mossval/Stage31.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg31_Mossval/Stage31Models.h"

namespace {

// The shapes, copied into each object's record.
const CollisionShape PalmShape = {0, ColliFormCapsule, 0x77, 0, 0, {0.0f, 36.0f, 0.0f}, 4.0f, 36.0f, 0.0f, 0, 0, 0, 0};
// Both flower kinds start from this one shape, so a change here alters the turning flower and the
// bobbing one together.
const CollisionShape FlowerShape = {0, ColliFormCapsule, 0x77, 0, 0, {0.0f, 11.0f, 0.0f}, 3.5f, 11.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape SpikeShape = {0, ColliFormBox, 0x77, 0x34, 0x400, {0.0f, 10.0f, 0.0f}, 20.0f, 10.0f, 10.0f, 0, 0, 0, 0};
// This shape and the two totem shapes are not const because ModelObject takes a plain
// CollisionShape pointer.
CollisionShape GrassShape = {0, ColliFormBox, 0x77, 0, 0, {0.0f, 4.845f, 0.0f}, 8.0f, 9.845f, 1.5f, 0, 0, 0, 0};
CollisionShape TotemTallShape = {0, ColliFormCylinder, 0x77, 0, 0, {0.0f, 11.0f, 0.0f}, 2.59f, 11.0f, 0.0f, 0, 0, 0, 0};
CollisionShape TotemShortShape = {0, ColliFormCylinder, 0x77, 0, 0, {0.0f, 8.25f, 0.0f}, 2.59f, 8.25f, 0.0f, 0, 0, 0, 0};

// Moves first and turns second, so the object turns about its own origin. It changes the current
// matrix in place, so callers push the stack beforehand and pop it when done.
void Place(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
}

void PalmDisplay(Task* task) {
    Stage31ModelSet& m = Stage31Models();
    kwPushMatrixStack();
    Place(task->work);
    EpDrawModel(&m.palmTrunk.model);
    EpDrawModel(&m.palmCrown.model);
    kwPopMatrixStack();
}

void PalmExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
}

void FlowerAExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    TaskWork* w = task->work;
    // The timer serves as the head's angle, not as a countdown; FlowerADisplay reads it back as
    // the roll.
    w->timer = Stage31FlowerSpin(w->timer, ClockFrameCount);
}

void FlowerADisplay(Task* task) {
    const TaskWork* w = task->work;
    const Stage31Flower& f = Stage31Models().flower[Stage31FlowerTree(w->scale.x)];
    kwPushMatrixStack();
    Place(w);
    EpDrawModel(const_cast<KwGcModel*>(&f.stem.model));
    // The head offset is applied inside the stem's turned frame, so it follows the flower's
    // heading. The roll comes after it and so spins the head about its own centre, not about the
    // root.
    kwTranslateMatrix(kwGetCurrentMatrix(), f.headAt.x, f.headAt.y, f.headAt.z);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->timer), nullptr);
    EpDrawModel(const_cast<KwGcModel*>(&f.head.model));
    kwPopMatrixStack();
}

void FlowerBExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    // Scale z is overwritten on each update as the head's current lift for FlowerBDisplay, so a
    // value placed there has no lasting effect.
    task->work->scale.z = Stage31BobHeight(ClockFrameCount);
}

void FlowerBDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage31Flower& f = Stage31Models().bobFlower;
    kwPushMatrixStack();
    Place(w);
    EpDrawModel(&f.stem.model);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, w->scale.z + f.headAt.y, 0.0f);
    EpDrawModel(&f.head.model);
    kwPopMatrixStack();
}

void SpikeDisplay(Task* task) {
    kwPushMatrixStack();
    Place(task->work);
    EpDrawModel(&Stage31Models().spikes.model);
    kwPopMatrixStack();
}

// A model object of the common kind: draw flags, model and texture list.
void ModelObject(Task* task, std::uint8_t flags, GcColourModel& model, CollisionShape* shape) {
    if (ObjectRangeCheckDefault(task)) return;
    ComObjColliChildSetup(task, flags, Stage31ObjectTexList(), &model.model, shape, shape ? 1 : 0);
}

} // namespace

// A scale of exactly 1 picks the first flower, 0.5 the second; a value that is not a number also
// falls to the second.
int Stage31FlowerTree(float scaleX) { return scaleX >= 1.0f ? 0 : 1; }

// Turns for ten frames, then holds for ten. A burst adds 10 x 0x500 = 0x3200, about 70 degrees,
// and the 16-bit wrap is simply a full turn. The frame is the shared clock, so these flowers turn
// and pause in step.
std::uint16_t Stage31FlowerSpin(std::uint16_t spin, std::uint32_t frame) {
    return frame % 20u < 10u ? static_cast<std::uint16_t>(spin + 0x500u) : spin;
}

// Climbs to 1.5 in 20 frames, sinks in 15 and rests for 5. Frame 10 gives 0.75, frame 20 the full
// 1.5, frame 30 gives (1 - 10/15) x 1.5 = 0.5, and frames 35 to 39 give 0, so the curve has no
// jump where it repeats.
float Stage31BobHeight(std::uint32_t frame) {
    const auto t = static_cast<float>(frame % 40u);
    if (t < 20.0f) return t / 20.0f * 1.5f;
    if (t < 35.0f) return (1.0f - (t - 20.0f) / 15.0f) * 1.5f;
    return 0.0f;
}

// Runs as the first exec: it sets up collision once, then puts PalmExec in its own place. Place
// draws only the y turn, so x and z are cleared to keep the record as upright as the drawn palm.
void ObjectYasi(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    w->mode = 0;
    w->rotation[0] = w->rotation[2] = 0;
    ColliInit(task, &PalmShape, 1, 4);
    task->exec = PalmExec;
    task->display = PalmDisplay;
    task->destructor = EmptyFunc;
}

void ObjectHana(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 0;
    ColliInit(task, &FlowerShape, 1, 4);
    task->exec = FlowerAExec;
    task->display = FlowerADisplay;
    task->destructor = EmptyFunc;
}

void ObjectHana2(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 0;
    ColliInit(task, &FlowerShape, 1, 4);
    task->exec = FlowerBExec;
    task->display = FlowerBDisplay;
    task->destructor = EmptyFunc;
}

void ObjectToge(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 0;
    // Starting unarmed keeps the first Stage31SpikeExec from looking for a hit before any update
    // has armed the spikes.
    task->work->subMode = 0;
    ColliInit(task, &SpikeShape, 1, 4);
    task->exec = Stage31SpikeExec;
    task->display = SpikeDisplay;
    task->destructor = EmptyFunc;
}

// The hit test comes first because subMode still tells whether the previous update armed the
// spikes. Arming for this update follows, and must come before ColliRegister so that the shape is
// registered with the new attack value.
void Stage31SpikeExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || !w->collision) return;
    if (w->subMode && ColliFindPlayerHit(task)) {
        // Only a ringless player 0 hears the spikes themselves; the hurt has its own sound.
        if (Rings[0] == 0 && w->timer == 0) SeRequest(0, nullptr, 0, 0);
        // Reloaded on every hit, with or without rings, so lasting contact keeps the sound quiet.
        // The countdown below already runs in the same update, so the sound can return 30 updates
        // after the last hit.
        w->timer = 30;
    }
    if (w->timer) --w->timer;
    // Armed only while player 0 is more than 15 above them (no player 0: unarmed).
    const TaskWork* p0 = PlayerTaskWorks[0];
    // The comparison is strict: for spikes at height 100, a player at 115 leaves them unarmed and
    // one at 115.5 arms them.
    const bool armed = p0 && w->position.y + 15.0f < p0->position.y;
    ColliShapeSetAttack(task, 0, armed ? 3 : 0);
    w->subMode = armed ? 1 : 0;
    ColliRegister(task);
}

void ObjectKusa(Task* task) { ModelObject(task, 6, Stage31Models().grass, &GrassShape); }
// The null shape makes ModelObject pass a shape count of 0, so the shadow is set up without
// collision.
void ObjectKage(Task* task) { ModelObject(task, 5, Stage31Models().shadow, nullptr); }
void ObjectTp1(Task* task) { ModelObject(task, 6, Stage31Models().totemTall, &TotemTallShape); }
void ObjectTp2(Task* task) { ModelObject(task, 6, Stage31Models().totemShort, &TotemShortShape); }

// Unlike the ModelObject kinds, the rock hands over a separate land node beside its drawn model
// instead of a collision shape.
void ObjectRock(Task* task) {
    Stage31ModelSet& m = Stage31Models();
    ComObjLandObjSetup(task, Stage31ObjectTexList(), &m.rock.model, nullptr, 0, &m.rockLand.node, 6);
}
