// Stage 30's platforms, light bars, spinning rings, arrows, signs and the tunnel's
// sound marker: a range check, a shape or a land entry, and an animated look.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg30_Orbitane/Stage30Models.h"
#include "src/stg43_Starvane/LandNearActive.h"

#include <cmath>

namespace {

// Sets up and animates the stage's scenery objects. An init function runs the range check and
// installs the task's functions; exec then registers collision, requests sounds or marks nearness,
// and display draws. Much of the motion and colour comes from ClockFrameCount through shared
// helpers, so objects of a kind move in step, while the ring's spin comes from its own timer. The
// platform owns a land block in velocityWork that its destructor gives back; the other objects
// install EmptyFunc there.
constexpr const char* ScenerySourceFile = "o_ob_stage";

// The sine is moved from -1..1 to 0..1 for the blend. The caller's factor on the frame count sets
// the pace: 768 gives a cycle of about 85 frames, 4096 one of 16.
std::uint32_t SceneryPulse(std::uint32_t angle) {
    return ColorLerp(0xffffffffu, 0xff101010u, (kwGetSine(static_cast<Angle>(angle)) + 1.0f) * 0.5f);
}
std::int16_t SceneryShift(std::uint32_t value) { return static_cast<std::int16_t>(value & 0x1ffu); }
// Swings 5 units either way in about 171 frames. LightBarExec and LightBarDisplay both use it,
// which keeps the collision shape on the drawn bar.
float SceneryBob() { return 5.0f * kwGetSine(static_cast<Angle>(ClockFrameCount * 384u)); }
KwVector SceneryAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// The lift is added to the world y before the rotation, so a tilted object still bobs straight up
// and down.
void SceneryPlace(const TaskWork* w, float lift = 0.0f) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + lift, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
}

// The set-up every object here shares; false when the range check ended it.
bool ScenerySetUp(Task* task, TaskFunc exec, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return false;
    task->exec = exec;
    task->display = display;
    task->destructor = EmptyFunc;
    return true;
}

// ---- OBSTAGE ----------------------------------------------------------------------------------

struct PlatformLand {
    KwObject node;
    KwBasicModel model;
};
PlatformLand* PlatformLandOf(Task* task) { return reinterpret_cast<PlatformLand*>(task->velocityWork); }

// ---- Light bar --------------------------------------------------------------------------------

const CollisionShape LightBarShape = {0, ColliFormOrientedCylinder, 0x77, 0x00, 0, {0, 19.5f, 0}, 10.0f, 70.0f, 0, 0x4000,
                                      0, 0, 0};
const CollisionShape SignEndShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 20.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape SignShipShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 0, 0}, 20.0f, 40.0f, 0, 0, 0, 0x4000, 0};

void SceneryDraw(KwGcModel* model) { EpDrawModel(model); }

} // namespace

// Each of the four low hex digits stands for one attachment, and a nonzero digit means present:
// 0x1030 has digits 1 and 3 set and gives 2 + 8 = 10. ObStageInit and ObStageDisplay both decode
// rotation[0] with this, so lands and models agree.
int ObStageAttachments(std::int32_t rotationX) {
    int present = 0;
    for (int i = 0; i < 4; ++i)
        if ((rotationX >> (4 * i)) & 0xF) present |= 1 << i;
    return present;
}

void ObStageInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* land = static_cast<PlatformLand*>(MemCalloc(1, sizeof(PlatformLand), ScenerySourceFile, 1));
    if (!land) return;
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(land);
    task->exec = LandNearActiveExec;
    task->display = ObStageDisplay;
    task->destructor = ObStageFree;
    w->mode = 0;
    Stage30ModelSet& models = Stage30Models();
    // Only the yaw is passed on, because rotation[0] holds the attachment digits and is no tilt.
    const Angle turn[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    Stage30LandEnter(task, &land->node, &land->model, models.obstageLand.model, SceneryAt(w), turn, 1u, 15.0f);
    const int present = ObStageAttachments(w->rotation[0]);
    for (int i = 0; i < 4; ++i) {
        if (!(present & (1 << i))) continue;
        if (Task* child = ComObjLandChildCreate2(task, &models.attachNode[i], 0)) {
            if (child->work) {
                child->work->position = w->position;
                // The platform's yaw plus the node's own is the same sum ObStageDisplay reaches by
                // two successive turns, so the attachment's land lines up with its model.
                child->work->rotation[1] = models.attachNode[i].angles[1] + w->rotation[1];
            }
        }
    }
}

void ObStageDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    SceneryDraw(&models.obstage.model);
    EpDrawModelColor(&models.obstagePulse.model, SceneryPulse(ClockFrameCount * 768u));
    const int present = ObStageAttachments(w->rotation[0]);
    for (int i = 0; i < 4; ++i) {
        if (!(present & (1 << i))) continue;
        kwPushMatrixStack();
        kwRotateMatrixYOrCurrent(models.attachNode[i].angles[1], nullptr);
        SceneryDraw(&models.obstageAttach[i].model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void ObStageFree(Task* task) {
    if (PlatformLand* land = PlatformLandOf(task)) {
        // The node is part of the land block, so it has to leave the dynamic lands before the
        // memory is freed.
        DynamicLandRemove(task, &land->node);
        MemFree(land, ScenerySourceFile, 2);
        task->velocityWork = nullptr;
    }
}

// The lamps share a cycle of 7 slots of 16 frames, 112 in all. At frame 20 lit is 1, next is 2 and
// phase is 4, so lamp 1 blends at f = 0.5, lamp 2 is white and the rest are dark. f falls by an
// eighth a frame and stays at 0 for the second half of the slot. Reversing mirrors the numbering,
// so lamp 0 acts as 6.
std::uint32_t LightBarLampColour(std::uint32_t frame, int lamp, bool reversed) {
    const int index = reversed ? 6 - lamp : lamp;
    const int lit = static_cast<int>((frame / 16u) % 7u);
    const int next = (lit + 1) % 7;
    const std::uint32_t phase = frame % 16u;
    const float f = phase < 8u ? 1.0f - static_cast<float>(phase) * 0.125f : 0.0f;
    if (index == lit) return ColorLerp(0xff303030u, 0xffffffffu, f);
    if (index == next) return 0xffffffffu;
    return 0xff303030u;
}

void LightBarInit(Task* task) {
    if (!ScenerySetUp(task, LightBarExec, LightBarDisplay)) return;
    ColliInit(task, &LightBarShape, 1, 4);
}

void LightBarExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The centre is moved before ColliRegister so that the registered shape has this frame's
    // height; 19.5 is the resting height in LightBarShape.
    const KwVector centre = {0.0f, 19.5f + SceneryBob(), 0.0f};
    ColliShapeSetCentre(task, 0, &centre);
    ColliRegister(task);
}

void LightBarDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + SceneryBob(), w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    SceneryDraw(&models.lightBar.model);
    const bool reversed = !(w->scale.x < 1.0f);
    for (int i = 0; i < 7; ++i) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), Stage30LampPlaces[i].x, Stage30LampPlaces[i].y, Stage30LampPlaces[i].z);
        const std::uint32_t colour = LightBarLampColour(ClockFrameCount, i, reversed);
        if (colour == 0xffffffffu) EpDrawModel(&models.lamp.model);
        else EpDrawModelColor(&models.lamp.model, colour);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void RingKazInit(Task* task) { ScenerySetUp(task, RingKazExec, RingKazDisplay); }

void RingKazExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // 0x90 is 144 of 65536 angle units, so a full turn takes about 455 unfrozen frames.
    if (!GameFreeze) w->timer = static_cast<std::uint16_t>(w->timer + 0x90);
    const KwVector at = SceneryAt(w);
    if (PlayerInSphere(&at, 30.0f) && !GameFreeze) {
        // id remembers recent nearness: it is held at 3 within 30 units and counts down outside or
        // during GameFreeze. The sound thus plays on entry and not again until id has run down to
        // 0, three frames later; otherwise it would be requested on every frame inside.
        if (w->id == 0) SeRequest(8, nullptr, 0, 0);
        w->id = 3;
    } else if (w->id > 0) {
        --w->id;
    }
    if (PlayerInSphere(&at, 400.0f) && !GameFreeze) {
        const float where[3] = {at.x, at.y, at.z};
        // The function's address is the owner, so the rings share one owner for sound 7 instead of
        // having one per task, and SeSetPosition is called with the position of whichever ring is
        // running.
        const SeOwner owner = reinterpret_cast<SeOwner>(&RingKazExec);
        SeRequestAtTimed(7, where, owner, 1, 80, 120);
        SeSetPosition(owner, 7, where);
    }
}

void RingKazDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    SceneryPlace(w);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->timer), nullptr);
    // The two offsets move at different rates: after 256 frames the first is back at 0 but the
    // second stands at 256, so the pattern repeats every 512 frames.
    EpDrawModelUV(&models.ringKaz.model, SceneryShift(ClockFrameCount * 6u), SceneryShift(ClockFrameCount * 7u));
    kwPopMatrixStack();
}

void ArrowInit(Task* task) { ScenerySetUp(task, RangeCheckOnlyObject, ArrowDisplay); }

void ArrowDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    SceneryPlace(w);
    SceneryDraw(&models.arrow.model);
    const float f = BlinkFadeRatio(50, 8, 25);
    kwPushMatrixStack();
    // The translations add up within this push, placing the chevrons 10 and 20 units up. Their
    // colour ends are swapped, so one brightens as the other darkens.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 10.0f, 0.0f);
    EpDrawModelColor(&models.chevron.model, ColorLerp(0xffffffffu, 0xff303030u, f));
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 10.0f, 0.0f);
    EpDrawModelColor(&models.chevron.model, ColorLerp(0xff303030u, 0xffffffffu, f));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

namespace {
void SignScrollDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    SceneryPlace(w);
    EpDrawModelUV(&Stage30Models().sign.model, SceneryShift(ClockFrameCount * 8u), 0);
    kwPopMatrixStack();
}

void SignEndDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    SceneryPlace(w, SceneryBob());
    SceneryDraw(&models.sign.model);
    EpDrawModelColor(&models.signPart.model, SceneryPulse(ClockFrameCount * 4096u));
    kwPopMatrixStack();
}

void SignShipDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage30ModelSet& models = Stage30Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Turns about z, then x, then y, an order SceneryPlace does not give, so the placement is
    // written out here.
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    SceneryDraw(&models.sign.model);
    // The part is drawn twice in the same place, once with the pulsing colour and once with a
    // scrolling texture.
    EpDrawModelColor(&models.signPart.model, SceneryPulse(ClockFrameCount * 4096u));
    EpDrawModelUV(&models.signPart.model, 0, SceneryShift(ClockFrameCount * 5u));
    kwPopMatrixStack();
}
} // namespace

void SignTrickInit(Task* task) { ScenerySetUp(task, RangeCheckOnlyObject, SignScrollDisplay); }
void SignEndeInit(Task* task) { ScenerySetUp(task, RangeCheckOnlyObject, SignScrollDisplay); }

void SignEndInit(Task* task) {
    if (!ScenerySetUp(task, SignEndExec, SignEndDisplay)) return;
    ColliInit(task, &SignEndShape, 1, 4);
}

void SignEndExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Registration comes before the freeze test, so the sign keeps its collision while its sound
    // timer stands still.
    ColliRegister(task);
    TaskWork* w = task->work;
    const int id = w->scale.x >= 1.0f ? 3 : 2;
    if (GameFreeze) return;
    const std::uint16_t before = w->timer;
    w->timer = static_cast<std::uint16_t>(before + 1);
    // The timer counts from 0 and fires when it held 31, so the sound is requested on every 32nd
    // unfrozen frame.
    if (before > 30) {
        const float where[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(id, where, task, 1, 0, 20);
        w->timer = 0;
    }
}

void SignShipInit(Task* task) {
    if (!ScenerySetUp(task, ObjectRangeColliExec, SignShipDisplay)) return;
    ColliInit(task, &SignShipShape, 1, 4);
}

void SeTunnelInit(Task* task) {
    if (!ScenerySetUp(task, SeTunnelExec, EmptyFunc)) return;
    // Replaces the EmptyFunc that ScenerySetUp installed; the marker has nothing to draw.
    task->display = nullptr;
    task->work->mode = 0;
}

void SeTunnelExec(Task* task) {
    if (ObjectRangeCheckDefault(task) || GameFreeze) return;
    const KwVector at = SceneryAt(task->work);
    // A player counts when both works are present, the distance is at most 15 and velocity.y is
    // below 0. The first match ends the search, so two players falling together still make one
    // request a frame.
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        if (!player || !PlayerVelocityWorks[p]) continue;
        const float dx = player->position.x - at.x, dy = player->position.y - at.y, dz = player->position.z - at.z;
        if (dx * dx + dy * dy + dz * dz > 15.0f * 15.0f) continue;
        if (!(PlayerVelocityOf(PlayerVelocityWorks[p])->velocity.y < 0.0f)) continue;
        SeRequestTimed(1, reinterpret_cast<SeOwner>(&SeTunnelExec), 1, 0, 70);
        return;
    }
}
