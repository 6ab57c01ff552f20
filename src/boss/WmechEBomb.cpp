// The guard robots' energy weapons: the charge that grows in front of the
// energy gun's muzzle with sparks streaming into it and a rising hum, the
// homing shot it is fired as with the beam it trails, and the energy bomb the
// shot bursts into with its torus wave and light pillar.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwSprite.h"
#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* BombSource = "b_wmech_ebomb";

// The energy list's shot textures (after the three lock-on frames).
constexpr int ShotTexture = 3;

const CollisionShape ShotShape = {0, ColliFormSphere, 0x70, 0xA0, 0x400, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape BombShape = {0, ColliFormSphere, 0x70, 0xAF, 0x400, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0};

// The gun's position and angles are borrowed from the gun's work. The offset is the charge's own
// copy, because it is shifted as the ball grows. The age drives size, colour and texture together.
struct ChargeWork {
    std::int16_t age;
    const TaskVector* gunPosition;
    const std::int32_t* gunAngles;
    KwVector offset;
    Task* hum;
};
ChargeWork* ChargeOf(Task* task) { return reinterpret_cast<ChargeWork*>(task->velocityWork); }

struct ParticleWork {
    KwVector velocity;
    float alpha;
    float pull;
    // Both pointers lead into the charge's work, the radius being its scale.x. Particles therefore
    // chase a moving ball, and the distance at which they are absorbed changes with its size.
    const TaskVector* centre;
    const float* radius;
};
ParticleWork* ParticleOf(Task* task) { return reinterpret_cast<ParticleWork*>(task->velocityWork); }

struct ShotWork {
    const TaskVector* target;
    float weight;
    // A serial number in place of a pointer to the cursor's flag: the bomb that inherits it may
    // outlive the cursor, and WmechTargetFlag then finds no match and writes nothing.
    std::uint32_t handle;
    KwVector velocity;
};
ShotWork* ShotOf(Task* task) { return reinterpret_cast<ShotWork*>(task->velocityWork); }

// The effects' models: one textured ball serves the charge, the bomb, the
// torus (flattened) and the pillar (stretched).
struct EnergyModels {
    EnemyChunkModel ball, beam;
    EnergyModels() {
        EnemyBallModelBuild(ball, 1.0f, 6, 10, true);
        // The box is shifted along z, so it lies ahead of its origin. Stretching z in BeamDisp
        // then lengthens a segment away from its start point instead of to both sides.
        EnemyBoxModelBuild(beam, {0.4f, 0.4f, 0.5f}, {0.0f, 0.0f, 0.5f});
    }
};
EnergyModels& EnergyModelSet() {
    // Built on the first call and shared by the effects from then on. A change made to a model for
    // one draw is still there for the next.
    static EnergyModels models;
    return models;
}

// The spark sprite: one frame on the shot texture.
KwTexAnim SparkFrame = {32, 32, 16, 16, 0, 0, 255, 255, ShotTexture, 0};

// The ball at a point and scale, on shot texture 0..2, with an added colour.
void DrawBall(const TaskVector& at, const KwVector& scale, int texture, const float colour[4]) {
    if (!kwPushMatrixStack()) return;
    KwModel* model = &EnergyModelSet().ball.model;
    std::uint16_t& word = model->polygonList[EnemyBallTextureWord];
    // Because the ball is shared, its texture must be written before each draw. The top two bits
    // of the word are kept and the rest replaced: texture 7 gives 3 + 7 % 3 = 4.
    word = static_cast<std::uint16_t>((word & 0xC000u) | static_cast<std::uint16_t>(ShotTexture + texture % 3));
    EffFogSwitch(false);
    kwSetTextureList(&WmechEff2TexList);
    // Saved so that the extra draw flags last for this ball only; the flags, the constant colour
    // and the fog are put back before the matrix is popped.
    const std::uint32_t control = kwDrawControlFlags;
    SetConstantMaterialColor(colour[0], colour[1], colour[2], colour[3]);
    kwDrawControlFlags |= 0x800u | kKwDrawAddColour;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwScaleCurrentMatrix(scale.x, scale.y, scale.z);
    kwResetChunkDrawState();
    kwDrawChunkModel(model);
    kwDrawControlFlags = control;
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EffFogSwitch(true);
    kwPopMatrixStack();
}

void DrawSprite(const TaskVector& at, float size, std::uint32_t flags) {
    EffFogSwitch(false);
    // Only the top six bits are exchanged. After the sprite they are set to 0x94000000 and not to
    // what they held before, so later draws start from that blend.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    kwSetTextureList(&WmechEff2TexList);
    KwSprite sprite = {{at.x, at.y, at.z}, size, size, 0, &WmechEff2TexList, &SparkFrame};
    kwDrawSprite3D(0, &sprite, flags);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}

// Makes a task without a parent, so beams, bombs and waves go on after the shot that caused them
// has ended. A task without work is freed here, which lets callers use task->work after checking
// the task alone.
Task* TopLevel(TaskFunc exec, const char* name) {
    Task* task = TaskCreateWithWork(3, name, exec, TaskWithWork);
    if (task && !task->work) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

// ---- Charge particles and hum ----

void ParticleExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    ParticleWork* p = ParticleOf(task);
    if (w->mode == 0) {
        // The scale's fields are reused: x is the sprite size, y its growth per frame and z the
        // flying speed. From 0.002 in steps of 0.002 the size stops at about 0.046, once it is
        // past 0.045.
        if (w->scale.x < 0.045f) w->scale.x += w->scale.y;
        // The pull is added on each run, so after n runs the speed is n times the pull. The
        // direction is taken afresh each time, which keeps the particle on course for a ball that
        // moves.
        w->scale.z += p->pull;
        const KwVector to = {p->centre->x - w->position.x, p->centre->y - w->position.y, p->centre->z - w->position.z};
        const float before = EffLength(to);
        p->velocity = EffToLength(to, w->scale.z);
        w->position = {w->position.x + p->velocity.x, w->position.y + p->velocity.y, w->position.z + p->velocity.z};
        // The distance is the one before this frame's move. A particle is absorbed inside 0.8 of
        // the ball's radius; the limit of 180 frames ends those that do not get there.
        if (before < 0.8f * *p->radius || ++w->timer >= 180) w->mode = 1;
    } else {
        p->alpha -= 0.08f;
        // From an alpha of 1 the twelfth fading step gives 0.04, below the limit, and the particle
        // goes.
        if (p->alpha < 0.05f) task->exec = TaskFree;
    }
}

void ParticleDisp(Task* task) {
    const TaskWork* w = task->work;
    SetConstantMaterialColor(ParticleOf(task)->alpha, 1.0f, 1.0f, 1.0f);
    DrawSprite(w->position, w->scale.x * 32.0f, 0x32u);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void ParticleCreate(Task* charge) {
    Task* task = WmechChildWithRecord(charge, ParticleExec, sizeof(ParticleWork), BombSource, 160);
    if (!task) return;
    ParticleWork* p = ParticleOf(task);
    p->alpha = 1.0f;
    p->pull = 0.02f + 0.05f * WmechRandUnit();
    p->centre = &charge->work->position;
    p->radius = &charge->work->scale.x;
    // Particles with a stronger pull start farther out. The pull runs from 0.02 to 0.07, so k runs
    // from 1 to 3.5; a pull of 0.04 gives k = 2 and a start within 48 of the ball on each axis.
    const float k = 50.0f * p->pull;
    const TaskVector& c = charge->work->position;
    const float ux = WmechRandUnit(), uy = WmechRandUnit(), uz = WmechRandUnit();
    task->work->position = {c.x + (24.0f - 48.0f * ux) * k, c.y + (24.0f - 48.0f * uy) * k, c.z + (24.0f - 48.0f * uz) * k};
    task->work->scale = {0.002f, 0.002f, 0.0f};
    task->displayLate = ParticleDisp;
}

// The hum is two loops of one sound, and the sound calls tell them apart by owner. The address one
// byte into the task serves as the second owner; it is a key and must not be dereferenced.
const void* HumSecond(const Task* hum) { return reinterpret_cast<const char*>(hum) + 1; }

void HumExec(Task* task) {
    TaskWork* w = task->work;
    // Counted before the freeze test, so the 40 frame rhythm runs on while the game is frozen. A
    // step that falls due during a freeze is skipped and waits another 40 frames.
    if (w->timer > 0) --w->timer;
    if (w->timer != 0) return;
    w->timer = 40;
    if (GameFreeze) return;
    // Eight steps of 0x100 raise the pitch to 0x800, about 320 frames in all. The two loops keep a
    // distance of 128 in pitch, one 64 below and one 64 above the common value.
    if (w->rotation[0] < 0x800) {
        w->rotation[0] += 0x100;
        SeSetPitch(task, 12, -64 + w->rotation[0]);
        SeSetPitch(HumSecond(task), 12, 64 + w->rotation[0]);
    }
    if (w->rotation[1] < 127) {
        w->rotation[1] += 10;
        SeSetVolume(task, 12, w->rotation[1]);
        SeSetVolume(HumSecond(task), 12, w->rotation[1]);
    }
}

void HumDestruct(Task* task) {
    // Both owners must be stopped; leaving one out would let its loop sound on after the task is
    // gone.
    SeStopByOwner(task);
    SeStopByOwner(HumSecond(task));
}

Task* HumCreate(Task* charge) {
    Task* task = TaskCreateChild(TaskWithWork, HumExec, charge);
    if (!task) return nullptr;
    if (!task->work) {
        // Here the new child is not freed on the spot but given TaskFree as its next exec, and the
        // caller gets null as if nothing had been made.
        task->exec = TaskFree;
        return nullptr;
    }
    task->destructor = HumDestruct;
    TaskWork* w = task->work;
    w->timer = 40;
    w->rotation[0] = 0;
    w->rotation[1] = -20;
    for (const void* owner : {static_cast<const void*>(task), HumSecond(task)}) SeLoop(12, owner, -20);
    SeSetPitch(task, 12, -64);
    SeSetPitch(HumSecond(task), 12, 64);
    SeSetVolume(task, 12, -20);
    SeSetVolume(HumSecond(task), 12, -20);
    return task;
}

// ---- Beam segments ----

void BeamDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!kwPushMatrixStack()) return;
    EffFogSwitch(false);
    kwSetTextureList(&WmechEff2TexList);
    // Falls from 1 to 1/16 while the timer goes from 0 to 15. It dims the colour and also thins
    // the beam in x and y: at timer 8 both are at half. The length in z is left alone.
    const float fade = 1.0f - static_cast<float>(w->timer) / 16.0f;
    SetConstantMaterialColor(fade, 0.2f * fade, 0.6f * fade, fade);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x800u | kKwDrawAddColour;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwScaleCurrentMatrix(fade, fade, w->scale.x);
    kwResetChunkDrawState();
    kwDrawChunkModel(&EnergyModelSet().beam.model);
    kwDrawControlFlags = control;
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EffFogSwitch(true);
    kwPopMatrixStack();
}

void TorusDisp(Task* task) {
    const TaskWork* w = task->work;
    // Faded lets the alpha run down to -1, so it is cut off at 0 here; a negative value would
    // otherwise reach the colour.
    const float a = std::max(0.0f, w->scale.y);
    const float colour[4] = {a, 0.3f * a, 0.6f * a, a};
    // At the starting scale of 0.8 this is 12, which gives the flattened ball a scale of 24 by 1.2
    // by 24. The pillar below gets 3.6 by 48 by 3.6 from the same figure.
    const float s = 15.0f * w->scale.x;
    DrawBall(w->position, {2.0f * s, 0.1f * s, 2.0f * s}, 1, colour);
}

void PillarDisp(Task* task) {
    const TaskWork* w = task->work;
    const float a = std::max(0.0f, w->scale.y);
    const float colour[4] = {a, 0.4f * a, 0.7f * a, a};
    const float s = 15.0f * w->scale.x;
    DrawBall(w->position, {0.3f * s, 4.0f * s, 0.3f * s}, 2, colour);
}

void BombDisp(Task* task) {
    const TaskWork* w = task->work;
    const float a = std::max(0.0f, w->scale.y);
    const float colour[4] = {a, 0.5f * a, 0.8f * a, a};
    const float s = 15.0f * w->scale.x;
    // rotation[1] is no angle here but a counter raised on each run, so the bomb changes its
    // texture each frame in a cycle of three.
    DrawBall(w->position, {s, s, s}, w->rotation[1], colour);
}

// Fading effects lose alpha by a step and end below -1.
bool Faded(Task* task, float step) {
    task->work->scale.y -= step;
    if (task->work->scale.y >= -1.0f) return false;
    task->exec = TaskFree;
    return true;
}

} // namespace

// ---- Charge ----

Task* WmechEChargeCreate(Task* gun, const TaskVector* gunPosition, const KwVector* offset, const std::int32_t* gunAngles) {
    if (!gun || !gunPosition || !offset || !gunAngles) return nullptr;
    Task* task = WmechChildWithRecord(gun, WmechEChargeExec, sizeof(ChargeWork), BombSource, 120);
    if (!task) return nullptr;
    ChargeWork* c = ChargeOf(task);
    c->gunPosition = gunPosition;
    c->gunAngles = gunAngles;
    c->offset = *offset;
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 120;
    w->position = *gunPosition;
    w->scale.x = WmechChargeStart;
    task->display = WmechEChargeDisp;
    c->hum = HumCreate(task);
    return task;
}

// Sizes the ball first, then places it, since growth also moves the offset. WmechEgunFire switches
// it to mode 2, where it shrinks by WmechChargeFade per frame until it is removed.
void WmechEChargeExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    ChargeWork* c = ChargeOf(task);
    if (w->mode == 0) {
        // Counted in hundredths, so that the ball is full on its 295th frame.
        const int hundredths = static_cast<int>(WmechChargeStart * 100.0f + 0.5f) + c->age + 1;
        w->scale.x = static_cast<float>(hundredths) / 100.0f;
        // The offset moves only while the ball still grows. At full size both stop, so a held
        // charge rests at one point in front of the muzzle.
        if (w->scale.x <= WmechChargeMax) c->offset = {c->offset.x - 0.012f, c->offset.y - 0.005f, c->offset.z};
        else w->scale.x = WmechChargeMax;
    } else if (w->mode == 2) {
        w->scale.x -= WmechChargeFade;
        if (w->scale.x < WmechChargeRemove) {
            task->exec = TaskFree;
            return;
        }
    }
    // The turned offset is added to the gun's position after the gun's yaw, its other two angles
    // and a fixed quarter turn. Rotations do not commute, so another order would swing the ball
    // away from the muzzle when the gun tilts.
    for (int i = 0; i < 3; ++i) w->rotation[i] = c->gunAngles[i];
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, 0x4000);
    KwVector turned;
    kwTransformPoint(&m, &turned, &c->offset, 1);
    w->position = {c->gunPosition->x + turned.x, c->gunPosition->y + turned.y, c->gunPosition->z + turned.z};
    // One new particle per frame until the charge is fired. Those already flying go on chasing the
    // shrinking ball.
    if (w->mode != 2) ParticleCreate(task);
    ++c->age;
}

void WmechEChargeDisp(Task* task) {
    const TaskWork* w = task->work;
    // Reaches its cap of -0.2 at age 40, long before the ball is full. By then the last two colour
    // parts have risen from 0.35 to 0.59 and from 0.6 to 0.84.
    const float f = std::min(-0.2f, 0.02f * ChargeOf(task)->age - 1.0f);
    // The added colour brightens the ball toward cyan as it charges (f rises
    // from -1 to -0.2).
    const float colour[4] = {1.0f, 0.0f, 0.35f + 0.3f * (f + 1.0f), 0.6f + 0.3f * (f + 1.0f)};
    // The ball's model is three times its charge radius across.
    const float r = 3.0f * w->scale.x;
    DrawBall(w->position, {r, r, r}, ChargeOf(task)->age / 4, colour);
}

// ---- Shot ----

Task* WmechEShotCreate(Task* gun, const TaskVector* start, const TaskVector* target, std::int32_t* inFlight) {
    if (!gun || !gun->work || !start || !target) return nullptr;
    Task* task = WmechChildWithRecord(gun, WmechEShotExec, sizeof(ShotWork), BombSource, 300);
    if (!task) return nullptr;
    ShotWork* s = ShotOf(task);
    s->target = target;
    // Zero when the flag passed in is not that of the current cursor; the bomb then clears no flag
    // at its end.
    s->handle = WmechTargetHandle(inFlight);
    TaskWork* w = task->work;
    w->position = *start;
    w->objectClass = 6;
    const KwVector d = {target->x - start->x, target->y - start->y, target->z - start->z};
    // A near target gets a first step of half the way, at most 5. Otherwise the shot leaves at 10
    // per frame along the gun's heading, whatever the direction of the target.
    if (EffLength(d) <= 10.0f) s->velocity = EffScale(d, 0.5f);
    else s->velocity = EffScale(WmechTurnY({-1.0f, 0.0f, 0.0f}, gun->work->rotation[1] + 0x4000), 10.0f);
    if (ColliInit(task, &ShotShape, 1, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    task->displayLate = [](Task* t) {
        SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
        DrawSprite(t->work->position, 0.5f, 0x30u);
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    };
    return task;
}

void WmechEShotExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    ShotWork* s = ShotOf(task);
    const KwVector d = {s->target->x - w->position.x, s->target->y - w->position.y, s->target->z - w->position.z};
    // This default stands when the target is within 10 after the first step: the shot then moves
    // exactly onto it and cannot circle or overshoot.
    KwVector v = d;
    // The first step flies with the launch velocity: half the way for a
    // target within 10, straight out of the muzzle otherwise.
    if (w->timer++ == 0) {
        v = s->velocity;
    } else if (EffLength(d) > 10.0f) {
        const float k = std::min(1.0f, s->weight);
        const KwVector a = EffToLength(d, 1.0f), b = EffToLength(s->velocity, 1.0f);
        // The new course mixes the direction to the target with the old one, and the share k grows
        // by 0.05 a frame up to 1. The mix is not brought back to unit length, so sharp turns are
        // slower: at k = 0.5 and a right angle the speed is about 7.1 instead of 10.
        v = EffScale({k * a.x + (1.0f - k) * b.x, k * a.y + (1.0f - k) * b.y, k * a.z + (1.0f - k) * b.z}, 10.0f);
    }
    const KwVector from = WmechKw(w->position);
    w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
    const KwVector to = WmechKw(w->position);
    // A shot resting on its target has no movement and so no direction to lay a segment along.
    if (EffLength(v) > 0.0f) WmechEBeamCreate(&from, &to);
    s->velocity = v;
    s->weight = std::min(1.0f, s->weight + 0.05f);
    if (ColliGetPlayerHitTask(task) || ColliGetObjectHitTask(task)) {
        // The handle passes to the bomb, so the cursor's flag stays set through the explosion and
        // not just through the flight.
        WmechEBombCreate(&w->position, s->handle);
        task->exec = TaskFree;
        return;
    }
    ColliRegister(task);
}

// ---- Beam segment ----

Task* WmechEBeamCreate(const KwVector* start, const KwVector* end) {
    if (!start || !end) return nullptr;
    Task* task = TopLevel(BossWmechEBeamCExec, "BossWmechEBeamCExec");
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->timer = 0;
    w->position = WmechTv(*start);
    const KwVector d = EffSub(*end, *start);
    KwAngles angles = {0, 0, 0};
    DirectionToAngles(&d, &angles);
    w->rotation[0] = angles.x;
    w->rotation[1] = angles.y;
    // A tenth longer than the step, so that segments overlap where the shot changes course: a step
    // of 10 is drawn 11 long.
    w->scale.x = 1.1f * EffLength(d);
    task->display = BeamDisp;
    return task;
}

void BossWmechEBeamCExec(Task* task) {
    if (GameFreeze) return;
    if (++task->work->timer > 15) task->exec = TaskFree;
}

// ---- Bomb, torus, pillar ----

Task* WmechEBombCreate(const TaskVector* position, std::uint32_t handle) {
    if (!position) return nullptr;
    Task* task = TopLevel(BossWmechEBombExec, "BossWmechEBombExec");
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->objectClass = 6;
    w->position = *position;
    // Here scale.x is the size, starting at nothing, and scale.y the alpha that Faded takes down.
    w->scale = {0.0f, 1.0f, 0.0f};
    // The rotation fields are free for other use because BombDisp draws the ball unturned: the
    // first carries the cursor's handle for the destructor, the second counts texture frames.
    w->rotation[0] = static_cast<std::int32_t>(handle);
    w->rotation[1] = 0;
    w->timer = 0;
    if (ColliInit(task, &BombShape, 1, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    task->destructor = WmechEBombDestruct;
    task->display = BombDisp;
    const float at[3] = {position->x, position->y, position->z};
    SeRequestAt(14, at, nullptr, 0, 100);
    return task;
}

void BossWmechEBombExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        // The bomb swells for about eight frames to 0.8 and releases pillar and torus once, on the
        // change to mode 1. It then holds its alpha for 30 frames while growing by 0.04 each, to
        // about 2.0, before it fades.
        w->scale.x += 0.1f;
        if (w->scale.x >= 0.8f) {
            w->scale.x = 0.8f;
            w->timer = 30;
            w->mode = 1;
            WmechEHasiraCreate(&w->position, 0.8f);
            WmechETorusCreate(&w->position, 0.8f);
        }
    } else {
        w->scale.x += 0.04f;
        if (w->timer > 0) --w->timer;
        else if (Faded(task, 0.1f)) return;
    }
    ++w->rotation[1];
    ColliRegister(task);
}

void WmechEBombDestruct(Task* task) {
    // Releases the target cursor, which stands still while its flag is set. Done in the
    // destructor, so it also holds when the bomb is removed before its fade is over. A cursor that
    // has been replaced gives null and is left alone.
    if (std::int32_t* flag = WmechTargetFlag(static_cast<std::uint32_t>(task->work->rotation[0]))) *flag = 0;
}

Task* WmechETorusCreate(const TaskVector* position, float scale) {
    if (!position) return nullptr;
    Task* task = TopLevel(BossWmechETorusExec, "BossWmechETorusExec");
    if (!task) return nullptr;
    task->work->position = *position;
    task->work->scale = {scale, 1.0f, 0.0f};
    task->display = TorusDisp;
    const float at[3] = {position->x, position->y, position->z};
    SeRequestAt(14, at, nullptr, 0, 120);
    // Set after the request above, as it is meant for the sound just started. The pitch is drawn
    // between 256 and 512, which makes it differ from the bomb's own use of sound 14.
    SeSetPitch(nullptr, 14, static_cast<int>(256.0f + 256.0f * WmechRandUnit()));
    return task;
}

void BossWmechETorusExec(Task* task) {
    // The freeze test comes first, so a frozen game does not use up the fade.
    if (GameFreeze || Faded(task, 0.07f)) return;
    task->work->scale.x += 0.04f;
}

Task* WmechEHasiraCreate(const TaskVector* position, float scale) {
    if (!position) return nullptr;
    Task* task = TopLevel(BossWmechEHasiraExec, "BossWmechEHasiraExec");
    if (!task) return nullptr;
    task->work->position = *position;
    task->work->scale = {scale, 1.0f, 0.0f};
    task->display = PillarDisp;
    return task;
}

void BossWmechEHasiraExec(Task* task) {
    if (GameFreeze || Faded(task, 0.07f)) return;
    // Unlike the torus the pillar does not grow; it climbs, by 28 steps of 0.08 or about 2.2 in
    // all before it ends.
    task->work->position.y += 0.08f;
}
