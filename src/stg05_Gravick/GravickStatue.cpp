// The fire statue (FIRZIZ) opens its lid and breathes hurting flame puffs in
// burning periods, rests between them, and a strike puts it out for a while;
// the liftable ornament (PICKOR1) is carried and thrown, and its first lift may
// free a small animal.
#include "src/stg05_Gravick/GravickModels.h"
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"
#include "src/stg28_Tombrel/Pyramid.h"

namespace {

float StatueRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Kept in w->mode. Set-up starts at 0, which the exec handles like resting, because it tests for
// StatueBurning alone.
constexpr std::uint8_t StatueResting = 2, StatueBurning = 1;
// The mouth and lid nodes of the statue's model.
constexpr KwVector StatueMouthNode = {0.0f, 8.0f, 4.5f};
constexpr KwVector StatueLidNode = {0.0f, 11.0f, 3.0f};

// Order matters: the exec moves shape 1, the mouth sphere, by its index, so the centre given here
// is just a start value.
const CollisionShape StatueShapes[2] = {
    {0, ColliFormCapsule, 0, 0, 0, {0, 9.8f, 0}, 5.0f, 10.0f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, 0x20, 0x400, {0, 8, -4.5f}, 3.0f, 0, 0, 0, 0, 0, 0}};
const CollisionShape FlameShape[1] = {{0, ColliFormSphere, 0, 0xe2, 0x400, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0}};

std::uint16_t StatuePeriod(const TaskWork* w) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(w->scale.y) + 120);
}

void StatueDisplay(Task* task) {
    GravickModelSet& m = GravickModels();
    FireStatueDraw(task, GravickObjectTexList(), &m.statueBody.model, &m.statueMouth.model, &m.statueLid.model, false);
}

// No water test and, with sound -1, no fire sound. Records keep a pointer to this style, so it has
// to outlive the statues.
const FireStatueStyle GravickStatueStyle = {StatueDisplay, nullptr, -1, "o_gk_firejizoo"};

void StatueDestruct(Task* task) {
    if (auto* r = FireStatueRecordOf(task)) MemFree(r, r->style->source, 1);
    task->userData.pointer = nullptr;
}

// Sends one puff from the mouth along the statue's yaw. scale.x 0 gives speed 1.5 and 1 gives 3.0;
// each axis then gets a jitter of up to 0.05 either way. A puff that cannot be created is simply
// dropped.
void StatueEmit(const TaskWork* w, const FireStatueStyle* style) {
    const KwVector origin = {w->position.x, w->position.y, w->position.z};
    const std::int32_t facing[3] = {0, w->rotation[1], 0};
    const KwVector mouth = GravickToWorld(origin, facing, {0.0f, 9.0f, 6.0f});
    const KwVector dir = GravickTurn(facing, {0.0f, 0.0f, 1.5f});
    const float k = w->scale.x + 1.0f;
    KwVector velocity = {dir.x * k, dir.y * k, dir.z * k};
    velocity.x += (StatueRandom() - 0.5f) * 0.1f;
    velocity.y += (StatueRandom() - 0.5f) * 0.1f;
    velocity.z += (StatueRandom() - 0.5f) * 0.1f;
    // A mouth under water breathes nothing.
    if (style->waterHeight && !(mouth.y > style->waterHeight(&mouth) + 1.0f)) return;
    JizooFireCreate(&mouth, &velocity, StatueRandom() * 0.8f + 2.2f);
}

// ---- Flame puffs ------------------------------------------------------------------------------

struct FlameRecord {
    float size;
    float age;
    std::uint32_t colour;
};
FlameRecord* FlameOf(Task* task) { return static_cast<FlameRecord*>(task->userData.pointer); }

void FlameDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "o_gk_firejizoo", 3);
    task->userData.pointer = nullptr;
}

// Texture attributes and fog are shared drawing state. The top six attribute bits are replaced for
// the sprite and set to a fixed value afterwards, while the low 26 stay. Fog goes to mode 0 and is
// then set again from its settings, but is left alone while locked.
void FlameDisplay(Task* task) {
    const FlameRecord* f = FlameOf(task);
    if (!f) return;
    const TaskWork* w = task->work;
    KwTextureContext* c = kwCurrentTextureContext;
    if (c) c->attributes = (c->attributes & 0x03FFFFFFu) | 0x84000000u;
    kwSetTextureList(FlameTexList);
    KwFogSettings& fog = kwFogSettings();
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    SpriteDrawTex(static_cast<std::int32_t>(f->age), &at, w->rotation[2], f->size, f->size, f->colour, 0, 0.0f);
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    if (c) c->attributes = (c->attributes & 0x03FFFFFFu) | 0x94000000u;
}

} // namespace

FireStatueRecord* FireStatueRecordOf(Task* task) { return static_cast<FireStatueRecord*>(task->userData.pointer); }

// Nested matrices keep the parts apart: the mouth has its own push and pop, so its tilt and slide
// do not reach the lid, and the lid may alter the statue's matrix because it is drawn last.
void FireStatueDraw(Task* task, KwTexList* textures, KwGcModel* body, KwGcModel* mouth, KwGcModel* lid,
                    bool bodySorted) {
    const TaskWork* w = task->work;
    const FireStatueRecord* r = FireStatueRecordOf(task);
    if (!r) return;
    kwSetTextureList(textures);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    if (bodySorted) {
        EpDrawModel(body);
    } else {
        kwDrawGcModel(body);
    }
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), StatueMouthNode.x, StatueMouthNode.y, StatueMouthNode.z);
    // -4551 units are -25 degrees. The slide comes after the tilt, so the mouth moves along its
    // own tilted axis.
    kwRotateMatrixXOrCurrent(-4551, nullptr);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, r->mouthOffset);
    kwDrawGcModel(mouth);
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), StatueLidNode.x, StatueLidNode.y, StatueLidNode.z);
    kwRotateMatrixXOrCurrent(r->opening, nullptr);
    kwDrawGcModel(lid);
    kwPopMatrixStack();
}

void FireStatueInit(Task* task) { FireStatueSetUp(task, &GravickStatueStyle); }

// Entry for any style of statue. The zeroed record means lid shut, mouth home and no put-out time.
// The exec and the destructor both read r->style, so it is stored before they are installed.
void FireStatueSetUp(Task* task, const FireStatueStyle* style) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = static_cast<FireStatueRecord*>(MemCalloc(1, sizeof(FireStatueRecord), style->source, 2));
    if (!r) return;
    r->style = style;
    task->userData.pointer = r;
    task->display = style->display;
    task->exec = FireStatueExec;
    task->destructor = StatueDestruct;
    task->work->mode = 0;
    ColliInit(task, StatueShapes, 2, 4);
    task->work->id = 0;
}

// A strike or a set bit 0 in rotation[0] puts the statue out; while the bit is set this repeats
// each frame, so it cannot light. After a strike come 300 frames of waiting, then about ten in
// which the mouth slides home by 0.3 a frame, and then it lights. Otherwise burning and resting
// alternate through the timer.
void FireStatueExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    FireStatueRecord* r = FireStatueRecordOf(task);
    if (!r) return;
    // A strike is read once: the flag is cleared here, so only a new strike holds it out again.
    const bool struck = (w->flags & 0x4) != 0;
    w->flags &= static_cast<std::uint16_t>(~0x4u);
    const FireStatueStyle* style = r->style;
    if ((w->rotation[0] & 1) || struck) {
        r->mouthOffset = 3.0f;
        r->drowned = false;
        w->mode = StatueResting;
        w->timer = StatuePeriod(w);
        r->putOut = 300;
    } else {
        if (r->putOut) {
            --r->putOut;
        } else if (r->mouthOffset > 0.0f && !r->drowned) {
            r->mouthOffset -= 0.3f;
            // The mouth is home within a rounding step of 0; it lights again
            // only with the head above water.
            if (r->mouthOffset <= 0.001f) {
                const KwVector at = {w->position.x, w->position.y, w->position.z};
                if (!style->waterHeight || w->position.y + 10.0f > style->waterHeight(&at) + 1.0f) {
                    r->mouthOffset = 0.0f;
                    w->mode = StatueBurning;
                    w->id = 30;
                    w->timer = StatuePeriod(w);
                } else {
                    // Stops both the slide and the rest timer below; the strike branch is what
                    // clears it.
                    r->drowned = true;
                }
            }
        }
    }
    // The mouth sphere follows the mouth node and its offset.
    const KwVector mouth = {StatueMouthNode.x, StatueMouthNode.y, StatueMouthNode.z + r->mouthOffset};
    ColliShapeSetCentre(task, 1, &mouth);
    ColliRegister(task);
    if (w->mode == StatueBurning) {
        // 145 units, about 0.8 degree, a frame. No puff leaves until the lid is fully open, and
        // the timer stands still meanwhile.
        if (r->opening < FireStatueOpen) {
            r->opening = std::min(r->opening + 0x91, FireStatueOpen);
            return;
        }
        // Delay after opening. The end of a burning period loads it too, and resting does not
        // count it down, so the next burn also waits 30 frames.
        if (w->id) {
            --w->id;
            return;
        }
        // Low byte plus one, so the divisor cannot be zero: 0 emits each frame, 3 each fourth.
        const std::uint32_t interval = (static_cast<std::uint32_t>(w->rotation[2]) & 0xFFu) + 1u;
        if (ClockFrameCount % interval == 0) StatueEmit(w, style);
        if (style->fireSound >= 0) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(style->fireSound, at, task, 1, 10, 30);
        }
        // The check comes before the decrement, so a period of 120 lasts 121 frames.
        if (w->timer == 0) {
            w->mode = StatueResting;
            w->id = 30;
            w->timer = StatuePeriod(w);
        } else {
            --w->timer;
        }
        return;
    }
    // Closes by 182 units, about 1 degree, a frame; the rest timer runs once the lid is shut.
    if (r->opening > 0) {
        r->opening = std::max(r->opening - 0xb6, 0);
        return;
    }
    if (r->mouthOffset != 0.0f || r->drowned) return;
    if (w->timer == 0) {
        w->mode = StatueBurning;
        w->timer = StatuePeriod(w);
    } else {
        --w->timer;
    }
}

// The work fields get other roles here: scale is the velocity, rotation[2] the sprite's angle and
// rotation[0] its spin per frame, within 1.5 degrees either way. Returns null, with the task
// freed, if the record cannot be allocated.
Task* JizooFireCreate(const KwVector* position, const KwVector* velocity, float size) {
    Task* task = TaskCreateWithWork(3, "JizooFireExec", JizooFireExec, TaskWithWork);
    if (!task) return nullptr;
    auto* f = static_cast<FlameRecord*>(MemCalloc(1, sizeof(FlameRecord), "o_gk_firejizoo", 4));
    if (!f) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    task->userData.pointer = f;
    w->position = {position->x, position->y, position->z};
    w->scale = {velocity->x, velocity->y, velocity->z};
    w->rotation[2] = AngleFromDegrees((StatueRandom() - 0.5f) * 120.0f);
    w->rotation[0] = AngleFromDegrees((StatueRandom() - 0.5f) * 3.0f);
    w->rotation[1] = AngleFromDegrees(90.0f + (StatueRandom() - 0.5f) * 10.0f);
    task->destructor = FlameDestruct;
    task->displayLate = FlameDisplay;
    f->size = size;
    f->age = StatueRandom() * 0.5f;
    f->colour = 0xFFFFFF00u | (160u + static_cast<std::uint32_t>(StatueRandom() * 80.0f));
    ColliInit(task, FlameShape, 1, 4);
    return task;
}

// Starting below 0.5 and gaining 0.5 a frame, the age reaches 10 on the 20th run; a touch ends the
// puff earlier. After TaskFree the task must not be registered, hence the return.
void JizooFireExec(Task* task) {
    TaskWork* w = task->work;
    FlameRecord* f = FlameOf(task);
    if (!f) {
        task->exec = TaskFree;
        return;
    }
    w->rotation[2] += w->rotation[0];
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
    f->size += 0.22f;
    w->scale.x *= 0.96f;
    w->scale.z *= 0.96f;
    // Drag plus a steady lift: the vertical speed tends to 0.05 / 0.04 = 1.25, whatever it began
    // with.
    w->scale.y = w->scale.y * 0.96f + 0.05f;
    f->age += 0.5f;
    if (f->age >= 10.0f || (w->collision && (w->collision->flags & ColliRecTouched))) {
        TaskFree(task);
        return;
    }
    ColliRegister(task);
}

// ---- The liftable ornament --------------------------------------------------------------------

namespace {

const CollisionShape OrnamentShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x27, 0, 0x2000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 3.8f, 0, 0, 0, 0, 0, 0}};

void OrnamentDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwDrawGcModel(&GravickModels().pickor.model);
    kwPopMatrixStack();
}

} // namespace

void OrnamentInit(Task* task) { LiftableObjectSetUp(task, OrnamentDisplay); }

// Callers supply just the display; the behaviour is PyramidExec. If the physics block cannot be
// allocated, set-up still finishes, without setting extraWork.
void LiftableObjectSetUp(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = display;
    task->exec = PyramidExec;
    task->destructor = ComObjWorkFree;
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    ColliInit(task, OrnamentShapes, 3, 4);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (ComObjWork* physics = ComObjWorkAlloc(&at)) {
        physics->groundBounce = 0.39f;
        physics->flags |= ComObjMayRest;
        // The slot is declared as ExtraWork but holds a ComObjWork here, so code reading it for
        // this task has to cast it back.
        task->extraWork = reinterpret_cast<ExtraWork*>(physics);
    }
    w->subMode = 0;
}
